#include "features/form/measurement.h"

#include "features/form/fieldvalues.h"
#include "features/form/windowtexts.h"
#include "modbus/requestcycle.h"

#include <cmath>

Measurement::Measurement(WindowFields &fields, RequestCycle &cycle)
    : m_fields(fields), m_cycle(cycle)
{
    m_cycle.receiver().registerDecoder(ReplyKind::Measurement,
                                       [this](const SendBuf &request, const QByteArray &b,
                                              Readings &r) { decode(request, b, r); });
}

std::optional<Request> Measurement::build()
{
    // Checked in this order; each number is read once.
    const struct {
        const char *field;
        const WindowTexts::Text *message;
    } checks[] = {
        {Controls::txtStationID, &WindowTexts::kAddressFormat},
        {Controls::txtFunID, &WindowTexts::kFunctionFormat},
        {Controls::txtDataLength, &WindowTexts::kLengthFormat},
        {Controls::txtStartID, &WindowTexts::kStartFormat},
    };
    double typed[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto number = numberIn(m_fields, checks[i].field);
        if (!number) {
            m_fields.messageBox(*checks[i].message);
            return std::nullopt;
        }
        typed[i] = *number;
    }
    const auto [address, function, length, start] = typed;
    const double count = floorOf(length);
    if (count < 1 || count > 7) {
        m_fields.messageBox(WindowTexts::kLengthRange);
        return std::nullopt;
    }
    const auto readFunction = readFunctionCode(function);
    if (!readFunction) {
        m_fields.messageBox(WindowTexts::kFunctionFormat);
        return std::nullopt;
    }
    Request request;
    request.cmdType = ReplyKind::Measurement;
    // A field that gives no byte leaves its byte 0.
    request.frame[0] = fitsByte(floorOf(address)).value_or(0);
    request.frame[1] = *readFunction;
    request.frame[3] = fitsByte(floorOf(start)).value_or(0);
    request.frame[5] = quint8(count);
    return request;
}

void Measurement::query(std::optional<Allowance> allowance)
{
    m_fields.showPictureShow();
    // The echo of the last request is forgotten even when a field is refused.
    m_cycle.state().SendText.clear();
    if (const auto request = build())
        m_cycle.sendIfOpen(*request, allowance);
}

namespace {

// Slot 2, humidity, in thousandths; slot 6, which has no box, whole; the others hundredths.
int slotDecimals(int slot)
{
    return slot == 2 ? 3 : slot == 6 ? 0 : 2;
}

// The first register of every pair, as many as byte 2 names. A byte the reply does not hold
// leaves its holder with the byte it held before, 0 at first.
QList<quint16> pairValues(const QByteArray &reply)
{
    QList<quint16> values;
    if (reply.size() < 3)
        return values; // no byte count: nothing to walk
    const int count = quint8(reply[2]);
    quint8 hi = 0;
    quint8 lo = 0;
    // A step of 4 bytes: registers 0, 2, 4 ... of the block.
    for (int i = 3; i <= count + 1; i += 4) {
        if (i < reply.size())
            hi = quint8(reply[i]);
        if (i + 1 < reply.size())
            lo = quint8(reply[i + 1]);
        values.append(quint16(256 * hi + lo));
    }
    return values;
}

} // namespace

QString Measurement::slotText(int slot, quint16 value)
{
    return Reading::fixedPoint(value, slotDecimals(slot));
}

Reading Measurement::slotReading(int slot, quint16 value, int registerNumber)
{
    return Reading{Reading::kMeasured[slot], value, slotDecimals(slot), registerNumber};
}

int Measurement::slotOf(const Reading &r)
{
    for (int slot = 0; slot < kBoxes; ++slot)
        if (Reading::kMeasured[slot] == r.quantity)
            return slot;
    return -1;
}

Readings Measurement::readingsOf(const SendBuf &request, const QByteArray &reply, double slotOffset)
{
    return placed(request, pairValues(reply), slotOffset);
}

Readings Measurement::placed(const SendBuf &request, const QList<quint16> &values,
                             double slotOffset)
{
    const int start = 256 * request[2] + request[3];
    Readings readings;
    for (int k = 0; k < values.size(); ++k) {
        const double slot = k + slotOffset;
        if (slot >= 0 && slot < kBoxes)
            readings.append(slotReading(int(slot), values[k], start + 2 * k));
    }
    return readings;
}

void Measurement::decode(const SendBuf &request, const QByteArray &RecvBuf, Readings &readings)
{
    // The window places a reply by its start field as it reads now, not as it was sent.
    const auto start = numberIn(m_fields, Controls::txtStartID);
    const QList<quint16> values = pairValues(RecvBuf);
    for (const Reading &r : placed(request, values, start ? slotOffset(floorOf(*start)) : 0))
        putDecoded(m_fields, readings, box(slotOf(r)), r);
    // The colour goes by the value's place in the reply, not by its slot.
    for (int k = 0; k < kBoxes && k < values.size(); ++k)
        m_fields.setTextColour(box(k), rgb(0, 0, 0));
}
