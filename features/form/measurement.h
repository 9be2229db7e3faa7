#pragma once

#include "features/form/windowfields.h"
#include "modbus/requestcycle.h"

#include <QByteArray>

#include <optional>

// The measurement query (comDoOnce and every polling tick) and its decoder.
class Measurement {
public:
    static constexpr int kBoxes = 4; // txtValue(0) to txtValue(3)

    Measurement(WindowFields &fields, RequestCycle &cycle);

    // allowance: the request's own; the window's 应答余量 without one.
    void query(std::optional<Allowance> allowance = {});
    void decode(const SendBuf &request, const QByteArray &RecvBuf, Readings &readings);

    // The readings of a measurement reply to request: the first register of every pair, the
    // first in slot slotOffset, then one slot further each; a slot without a box gives none.
    static Readings readingsOf(const SendBuf &request, const QByteArray &reply, double slotOffset);
    // The slot of the first value for start register s: 0 for 0 and 1, then 2 more a register.
    static double slotOffset(double s) { return s == 0 ? 0 : 2 * (s - 1); }
    // The reading display slot 0 to 3 shows for a register value.
    static Reading slotReading(int slot, quint16 value, int registerNumber);
    // The slot a measured reading shows in; -1 for another quantity.
    static int slotOf(const Reading &r);
    static Control box(int slot) { return Controls::txtValue(slot); }
    // The text a display slot shows for a register value ("#0.00", "#0.000" or whole).
    static QString slotText(int slot, quint16 value);

private:
    static Readings placed(const SendBuf &request, const QList<quint16> &values, double slotOffset);
    // The whole request from the fields; shows the message of a refused field and gives none.
    std::optional<Request> build();

    WindowFields &m_fields;
    RequestCycle &m_cycle;
};
