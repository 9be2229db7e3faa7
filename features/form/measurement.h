#pragma once

#include "features/form/windowfields.h"
#include "modbus/transport.h"

#include <QByteArray>

#include <optional>

// The measurement query (comDoOnce and every polling tick) and its decoder.
class Measurement {
public:
    static constexpr int kBoxes = 4; // txtValue(0) to txtValue(3)

    Measurement(WindowFields &fields, Transport &transport);

    void query();
    void decode(const QByteArray &RecvBuf, DecodedValues &values);

    // The text a display slot shows for a register value ("#0.00", "#0.000" or whole).
    static QString slotText(int slot, quint16 value);

private:
    // The whole request from the fields; shows the message of a refused field and gives none.
    std::optional<Request> build();

    WindowFields &m_fields;
    Transport &m_transport;
};
