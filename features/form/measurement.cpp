#include "features/form/measurement.h"

#include "features/form/fieldvalues.h"
#include "features/form/windowtexts.h"
#include "modbus/transport.h"

#include <cmath>

Measurement::Measurement(WindowFields &fields, Transport &transport)
    : m_fields(fields), m_transport(transport)
{
    m_transport.receiver().registerDecoder(
        ReplyKind::Measurement, [this](const QByteArray &b, DecodedValues &v) { decode(b, v); });
}

std::optional<Request> Measurement::build()
{
    // Checked in this order; each number is read once.
    const struct {
        const char *field;
        WindowTexts::Text message;
    } checks[] = {
        {"txtStationID", WindowTexts::kAddressFormat},
        {"txtFunID", WindowTexts::kFunctionFormat},
        {"txtDataLength", WindowTexts::kLengthFormat},
        {"txtStartID", WindowTexts::kStartFormat},
    };
    double typed[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto number = numberIn(m_fields, checks[i].field);
        if (!number) {
            m_fields.messageBox(checks[i].message());
            return std::nullopt;
        }
        typed[i] = *number;
    }
    const auto [address, function, length, start] = typed;
    const double count = floorOf(length);
    if (count < 1 || count > 7) {
        m_fields.messageBox(WindowTexts::kLengthRange());
        return std::nullopt;
    }
    const auto readFunction = readFunctionCode(function);
    if (!readFunction) {
        m_fields.messageBox(WindowTexts::kFunctionFormat());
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

void Measurement::query()
{
    m_fields.showPictureShow();
    // The echo of the last request is forgotten even when a field is refused.
    m_transport.state().SendText.clear();
    if (const auto request = build())
        m_transport.sendIfOpen(*request);
}

QString Measurement::slotText(int slot, quint16 value)
{
    switch (slot) {
    case 2: // humidity: thousandths
        return QStringLiteral("%1.%2").arg(value / 1000).arg(value % 1000, 3, 10, QLatin1Char('0'));
    case 6:
        return QString::number(value);
    default: // hundredths
        return QStringLiteral("%1.%2").arg(value / 100).arg(value % 100, 2, 10, QLatin1Char('0'));
    }
}

void Measurement::decode(const QByteArray &RecvBuf, DecodedValues &values)
{
    // The slot offset follows the start field as it reads now, not as it was sent.
    double offset = 0;
    if (const auto start = numberIn(m_fields, "txtStartID")) {
        const double s = floorOf(*start);
        offset = s == 0 ? 0 : 2 * (s - 1);
    }
    if (RecvBuf.size() < 3)
        return; // no byte count: nothing to walk
    const int count = quint8(RecvBuf[2]);
    quint8 hi = 0;
    quint8 lo = 0;
    int k = 0;
    // The first register of every pair: a step of 4 bytes.
    for (int i = 3; i <= count + 1; i += 4, ++k) {
        // A byte the reply does not hold leaves its holder as it was.
        if (i < RecvBuf.size())
            hi = quint8(RecvBuf[i]);
        if (i + 1 < RecvBuf.size())
            lo = quint8(RecvBuf[i + 1]);
        const quint16 value = quint16(256 * hi + lo);
        const double slot = k + offset;
        if (slot >= 0 && slot < kBoxes)
            putDecoded(m_fields, values, Control("txtValue", int(slot)),
                       slotText(int(slot), value));
        if (k < kBoxes)
            m_fields.setTextColour(Control("txtValue", k), rgb(0, 0, 0));
    }
}
