/*
 * Asks a sensor for its measured values and shows the reply in the window's boxes. query hands the
 * transport a check and a fill step that read the form's fields; the reply comes back through the
 * decoder registered in the constructor. decode reads the start field again to place the values,
 * so the form is shared state between request and reply.
 */
#include "features/measurement.h"

#include "features/fieldvalues.h"
#include "modbus/transport.h"

#include <cmath>

Measurement::Measurement(WindowFields &fields, Transport &transport)
    : m_fields(fields), m_transport(transport)
{
    // The decoder holds this, so the object must outlive its use by the receiver.
    m_transport.receiver().registerDecoder(ReplyKind::Measurement,
                                           [this](const QByteArray &b) { decode(b); });
}

bool Measurement::validate()
{
    const struct {
        const char *field;
        const char *message;
    } checks[] = {
        {"txtStationID", "你输入的设备地址格式有误!"},
        {"txtFunID", "你输入的功能码格式有误!"},
        {"txtDataLength", "你输入的数据长度格式有误!"},
        {"txtStartID", "你输入的起始地址格式有误!"},
    };
    // Stops at the first bad field, so the user sees one message at a time.
    for (const auto &check : checks) {
        if (!numberIn(m_fields, check.field)) {
            m_fields.messageBox(QString::fromUtf8(check.message));
            return false;
        }
    }
    // The loop has shown that this field holds a number, so the optional can be dereferenced.
    const double count = floorOf(*numberIn(m_fields, "txtDataLength"));
    if (count < 1 || count > 7) {
        m_fields.messageBox(QStringLiteral("你输入的数据长度格式有误,正确的值应该为1-7!"));
        return false;
    }
    return true;
}

void Measurement::query()
{
    m_fields.showPictureShow();
    RequestA request;
    request.cmdType = ReplyKind::Measurement;
    request.validate = [this] { return validate(); };
    // Bytes 2 and 4 are not set here; start and length fill one byte each.
    request.fill = [this](SendBuf &b) {
        b[0] = byteFloorOr0(m_fields, "txtStationID");
        b[1] = byteNearestOr0(m_fields, "txtFunID");
        b[3] = byteFloorOr0(m_fields, "txtStartID");
        b[5] = byteFloorOr0(m_fields, "txtDataLength");
    };
    m_transport.sequenceA(request);
}

QString Measurement::slotText(int slot, quint16 value)
{
    // The remainder is padded with zeros: 2305 gives "23.05" in hundredths, and 45067 gives
    // "45.067" in slot 2.
    switch (slot) {
    case 2: // humidity: thousandths
        return QStringLiteral("%1.%2").arg(value / 1000).arg(value % 1000, 3, 10, QLatin1Char('0'));
    case 6:
        return QString::number(value);
    default: // hundredths
        return QStringLiteral("%1.%2").arg(value / 100).arg(value % 100, 2, 10, QLatin1Char('0'));
    }
}

void Measurement::decode(const QByteArray &RecvBuf)
{
    // The slot offset follows the start field as it reads now, not as it was sent.
    double offset = 0;
    if (const auto start = numberIn(m_fields, "txtStartID")) {
        // Starts 0 and 1 both give offset 0; start 3 gives 4, so its first value goes to slot 4.
        const double s = floorOf(*start);
        offset = s == 0 ? 0 : 2 * (s - 1);
    }
    if (RecvBuf.size() < 3)
        return; // no byte count: nothing to walk
    // With a count of 14 the loop visits bytes 3, 7, 11 and 15, giving four values.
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
        // Compared as a double before the cast, so a huge or negative start is skipped instead of
        // overflowing int.
        if (slot >= 0 && slot < kBoxes)
            m_fields.setText(Control("txtValue", int(slot)), slotText(int(slot), value));
        if (k < kBoxes)
            m_fields.setTextColour(Control("txtValue", k), rgb(0, 0, 0));
    }
}
