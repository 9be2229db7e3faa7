// The Modbus TCP reader: however the stream is cut, every byte comes out once and in order,
// and a frame taken as sound is one a header and its PDU agree on.
#include "modbus/crc16.h"
#include "modbus/mbap.h"

#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: the side, and how the rest is cut into TCP segments.
    const auto side = (data[0] & 1) ? MbapReader::Side::Requests : MbapReader::Side::Replies;
    const qsizetype cut = 1 + (data[0] >> 1);
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    MbapReader reader(side);
    QByteArray out;
    for (qsizetype at = 0; at < stream.size(); at += cut) {
        reader.append(QByteArrayView(stream).sliced(at, qMin(cut, stream.size() - at)));
        while (const auto f = reader.take()) {
            FUZZ_CHECK(!f->bytes.isEmpty());
            out += f->bytes;
            if (f->fault != MbapFrame::Fault::None) {
                FUZZ_CHECK(f->rtuFrame().isEmpty());
                continue;
            }
            FUZZ_CHECK(f->protocolId == 0);
            FUZZ_CHECK(f->length >= 2 && f->length <= Mbap::kMaxPduLength + 1);
            FUZZ_CHECK(f->bytes.size() == 6 + f->length && f->pdu.size() == f->length - 1);
            const QByteArray rtu = f->rtuFrame();
            FUZZ_CHECK(rtu.size() == f->length + 2 && quint8(rtu[0]) == f->unitId);
            const quint16 crc = crc16Modbus(reinterpret_cast<const quint8 *>(rtu.constData()),
                                            std::size_t(rtu.size() - 2));
            FUZZ_CHECK(quint8(rtu[rtu.size() - 2]) == (crc & 0xFF) &&
                       quint8(rtu[rtu.size() - 1]) == (crc >> 8));
            FUZZ_CHECK(Mbap::encode(f->transactionId, rtu) == f->bytes);
        }
    }
    FUZZ_CHECK(out + stream.right(reader.buffered()) == stream);
    FUZZ_CHECK(out.size() + reader.buffered() == stream.size());
    return 0;
}
