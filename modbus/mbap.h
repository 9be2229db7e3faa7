#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// Modbus TCP framing. A frame is a 7-byte MBAP header (transaction id, protocol id 0, the
// length of what follows it: the unit id and the PDU, and the unit id, which carries the
// sensor's address) and the PDU unchanged (function code and data, the RTU frame without its
// address and CRC). TCP checks the bytes: there is no CRC. All big-endian.
namespace Mbap {
constexpr int kHeaderLength = 7;
constexpr int kMaxPduLength = 253;

// The Modbus TCP form of an RTU frame (address first, CRC last, which is left out).
QByteArray encode(quint16 transactionId, QByteArrayView rtuFrame);
} // namespace Mbap

// One frame taken off the stream, or bytes refused: a header that is not Modbus (protocol id
// other than 0), or a length the frame cannot have (below 2, above 254, or other than its PDU
// has for a function whose PDU tells its own length).
struct MbapFrame {
    enum class Fault { None, ProtocolId, Length };

    Fault fault = Fault::None;
    QByteArray bytes; // as they came: the header and the PDU, or every byte refused
    quint16 transactionId = 0;
    quint16 protocolId = 0;
    quint16 length = 0; // the header's: unit id and PDU
    quint8 unitId = 0;
    QByteArray pdu;

    // The RTU form a serial line would have carried: unit id, PDU and its CRC (low byte first),
    // so that the frame is judged as every reply is. Empty for refused bytes.
    QByteArray rtuFrame() const;
};

// Takes frames off a TCP stream as its bytes come, however TCP cuts them. A header whose
// protocol id is wrong but whose length is plausible is refused as one frame, so the stream
// stays in step; a length that cannot be trusted refuses everything buffered, as nothing tells
// where the next frame starts.
class MbapReader {
public:
    // Which way the frames go: the PDU lengths of requests and replies differ.
    enum class Side { Requests, Replies };

    explicit MbapReader(Side side) : m_side(side) {}

    void append(QByteArrayView bytes) { m_buffer.append(bytes.data(), bytes.size()); }
    // The next whole frame or refusal, in the order of the stream; none while more bytes are
    // needed to tell.
    std::optional<MbapFrame> take();
    qsizetype buffered() const { return m_buffer.size(); }
    void clear() { m_buffer.clear(); }
    // The stream ended: what it held of a frame, its header's fields when they came (bytes
    // shorter than a header are refused as Length) and the PDU so far.
    std::optional<MbapFrame> takeRest();

private:
    MbapFrame refuse(MbapFrame::Fault fault, qsizetype count);

    Side m_side;
    QByteArray m_buffer;
};
