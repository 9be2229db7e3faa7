#include "modbus/mbap.h"

#include "modbus/crc16.h"

namespace {

constexpr quint8 kExceptionFlag = 0x80;
constexpr quint8 kReadAddressFunction = 0x25;

quint16 be16(const QByteArray &b, qsizetype at)
{
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

void appendBe16(QByteArray &b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

// What the PDU's own bytes say its length is.
constexpr int kNeedMore = -1; // not enough of it yet to tell
constexpr int kUntold = 0;    // a function whose PDU does not tell: the header is believed

int pduLength(MbapReader::Side side, QByteArrayView pdu)
{
    if (pdu.isEmpty())
        return kNeedMore;
    const quint8 function = quint8(pdu[0]);
    if (side == MbapReader::Side::Replies) {
        if (function & kExceptionFlag)
            return 2; // function | 80, code
        switch (function) {
        case 1:
        case 2:
        case 3:
        case 4:
        case kReadAddressFunction: // 25 01 address: a byte count like a register read
            return pdu.size() < 2 ? kNeedMore : 2 + quint8(pdu[1]);
        case 5:
        case 6:
        case 15:
        case 16:
            return 5; // the echo of the address and the value (or the count)
        default:
            return kUntold;
        }
    }
    switch (function) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case kReadAddressFunction:
        return 5;
    case 15:
    case 16: // start, count, byte count, the values
        return pdu.size() < 6 ? kNeedMore : 6 + quint8(pdu[5]);
    default:
        return kUntold;
    }
}

} // namespace

QByteArray Mbap::encode(quint16 transactionId, QByteArrayView rtuFrame)
{
    // Unit id and PDU: the RTU frame without its two CRC bytes.
    const qsizetype unitAndPdu = qMax<qsizetype>(0, rtuFrame.size() - 2);
    QByteArray adu;
    adu.reserve(6 + unitAndPdu);
    appendBe16(adu, transactionId);
    appendBe16(adu, 0);
    appendBe16(adu, quint16(unitAndPdu));
    adu.append(rtuFrame.data(), unitAndPdu);
    return adu;
}

QByteArray MbapFrame::rtuFrame() const
{
    if (fault != Fault::None)
        return {};
    QByteArray rtu;
    rtu.reserve(pdu.size() + 3);
    rtu.append(char(unitId));
    rtu.append(pdu);
    const quint16 crc =
        crc16Modbus(reinterpret_cast<const quint8 *>(rtu.constData()), std::size_t(rtu.size()));
    rtu.append(char(crc & 0xFF));
    rtu.append(char(crc >> 8));
    return rtu;
}

MbapFrame MbapReader::refuse(MbapFrame::Fault fault, qsizetype count)
{
    MbapFrame f;
    f.fault = fault;
    f.transactionId = be16(m_buffer, 0);
    f.protocolId = be16(m_buffer, 2);
    f.length = be16(m_buffer, 4);
    f.unitId = quint8(m_buffer[6]);
    f.bytes = m_buffer.left(count);
    m_buffer.remove(0, count);
    return f;
}

std::optional<MbapFrame> MbapReader::take()
{
    if (m_buffer.size() < Mbap::kHeaderLength)
        return std::nullopt;
    const quint16 length = be16(m_buffer, 4);
    if (length < 2 || length > Mbap::kMaxPduLength + 1)
        return refuse(MbapFrame::Fault::Length, m_buffer.size());
    const qsizetype whole = 6 + qsizetype(length);
    if (be16(m_buffer, 2) != 0) {
        // Not Modbus; its length still tells where the next frame starts.
        if (m_buffer.size() < whole)
            return std::nullopt;
        return refuse(MbapFrame::Fault::ProtocolId, whole);
    }
    const QByteArrayView pdu = QByteArrayView(m_buffer)
                                   .sliced(Mbap::kHeaderLength)
                                   .first(qMin(whole, m_buffer.size()) - Mbap::kHeaderLength);
    const int own = pduLength(m_side, pdu);
    if (own == kNeedMore && m_buffer.size() < whole)
        return std::nullopt;
    // The whole frame as the header counts it is in and still too short to tell its length, or
    // the PDU tells another length: the header is wrong, and the stream cannot be followed.
    if (own == kNeedMore || (own != kUntold && own != length - 1))
        return refuse(MbapFrame::Fault::Length, m_buffer.size());
    if (m_buffer.size() < whole)
        return std::nullopt;
    MbapFrame f;
    f.transactionId = be16(m_buffer, 0);
    f.length = length;
    f.unitId = quint8(m_buffer[6]);
    f.bytes = m_buffer.left(whole);
    f.pdu = f.bytes.mid(Mbap::kHeaderLength);
    m_buffer.remove(0, whole);
    return f;
}

std::optional<MbapFrame> MbapReader::takeRest()
{
    if (m_buffer.isEmpty())
        return std::nullopt;
    if (m_buffer.size() < Mbap::kHeaderLength) {
        MbapFrame f;
        f.fault = MbapFrame::Fault::Length;
        f.bytes = m_buffer;
        m_buffer.clear();
        return f;
    }
    MbapFrame f = refuse(MbapFrame::Fault::None, m_buffer.size());
    f.pdu = f.bytes.mid(Mbap::kHeaderLength);
    if (f.protocolId != 0)
        f.fault = MbapFrame::Fault::ProtocolId;
    return f;
}
