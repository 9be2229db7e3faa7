// One request's transaction fed with any bytes at any times.
//
// Input layout (the seed corpus follows it):
//   byte 0   the request: 0 measurement (byte 1's low 3 bits + 1 registers), 1 address read,
//            2 coefficient write, 3 address change
//   byte 1   bit 3: line timing on; bits 4-5: the adapter's echo (0 auto, 1 on, 2 off);
//            bit 6: the last request got no answer (two registers from address 2)
//   looks    until the end: [time][kind][length][length bytes]: time in tenths of a ms since
//            the last look; kind % 3: the owed count came, the line fell silent, the deadline
//            (the last look, whatever follows); a kind with bit 80 hex set gets the CRC of its
//            bytes appended
// Properties: a frame is believed only when sound for the request and, with line timing on,
// not whole sooner than it can cross the line; the transaction ends once, with its deadline's
// look at the latest; every byte taken is in one piece, in order.
#include "modbus/crc16.h"
#include "modbus/linetransaction.h"

#include "fuzzcheck.h"

#include <cstdint>

namespace {

SendBuf requestOf(quint8 which, quint8 registers)
{
    SendBuf f{};
    switch (which % 4) {
    case 1:
        f = {0xFA, 0x25, 0x02, 0x00, 0x00, 0x01};
        break;
    case 2:
        f = {0x01, 0x06, 0x0A, 0x04, 0x00, 0x64};
        break;
    case 3:
        f = {0x01, 0x06, 0x0B, 0x00, 0x00, 0x05};
        break;
    default:
        f = {0x01, 0x03, 0x00, 0x00, 0x00, quint8(registers % 7 + 1)};
        break;
    }
    CrcRegister crc;
    sealFrame(f, crc);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    const SendBuf request = requestOf(quint8(in[0]), quint8(in[1]) & 0x07);
    LineRules rules;
    rules.rate = 19200;
    rules.lineTiming = (quint8(in[1]) & 0x08) != 0;
    const int echo = (quint8(in[1]) >> 4) & 0x03;
    rules.adapterEcho = echo == 1   ? LineSetting::On
                        : echo == 2 ? LineSetting::Off
                                    : LineSetting::Auto;
    std::optional<SendBuf> previous;
    if (quint8(in[1]) & 0x40) {
        SendBuf other = {0x02, 0x03, 0x00, 0x00, 0x00, 0x02};
        CrcRegister crc;
        sealFrame(other, crc);
        previous = other;
    }
    LineTransaction t(request, rules, std::chrono::milliseconds(100), previous);

    QByteArray taken;
    QByteArray pieces;
    qint64 atUs = 0;
    qsizetype pos = 2;
    bool ended = false;
    while (pos + 3 <= in.size() && !ended) {
        atUs += qint64(quint8(in[pos])) * 100;
        const quint8 kind = quint8(in[pos + 1]);
        QByteArray bytes = in.mid(pos + 3, quint8(in[pos + 2]));
        pos += 3 + quint8(in[pos + 2]);
        if (kind & 0x80) {
            const quint16 crc = crc16Modbus(reinterpret_cast<const quint8 *>(bytes.constData()),
                                            std::size_t(bytes.size()));
            bytes.append(char(crc & 0xFF)).append(char(crc >> 8));
        }
        const auto look = LineTransaction::Look((kind & 0x7F) % 3);
        FUZZ_CHECK(!t.end());
        taken += bytes;
        const auto at = std::chrono::microseconds(atUs);
        for (const LineTransaction::Piece &p : t.take(bytes, at, look)) {
            pieces += p.bytes;
            if (p.verdict.sound() || p.verdict.kind == VerdictKind::Exception) {
                // Believed: sound for this request, and on a line with timing, not too soon.
                FUZZ_CHECK(p.frame);
                FUZZ_CHECK(judgeReply(request, p.bytes) == p.verdict);
                FUZZ_CHECK(!rules.lineTiming || at >= t.earliest(int(p.bytes.size())));
                FUZZ_CHECK(t.end().has_value());
            }
        }
        ended = t.end().has_value();
        FUZZ_CHECK(ended || look != LineTransaction::Look::Deadline);
        FUZZ_CHECK(ended == (t.owed() == 0));
    }
    // What the transaction took is in its pieces, in order, and what it holds besides.
    FUZZ_CHECK(taken.startsWith(pieces));
    FUZZ_CHECK(taken.size() == pieces.size() + t.held());
    if (ended)
        FUZZ_CHECK(t.held() == 0);
    return 0;
}
