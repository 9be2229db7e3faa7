// The listener's frame split, given any bytes in any reads at any times.
//
// Input layout (the seed corpus follows it): reads until the end, each [gap][length][bytes]:
// the read comes gap x 250 us after the one before (gap 255: an idle look at that time, no
// bytes), with length bytes.
#include "modbus/framesplitter.h"
#include "modbus/verdict.h"

#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FrameSplitter splitter({19200, std::chrono::microseconds(0)});
    QByteArray in;
    QList<BusFrame> frames;
    qint64 t = 1'000'000;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t gap = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        at += 2;
        t += qint64(gap) * 250;
        if (gap == 255) {
            frames += splitter.idle(t);
            continue;
        }
        const QByteArray read(reinterpret_cast<const char *>(data + at), qsizetype(length));
        at += length;
        in += read;
        frames += splitter.feed(read, t);
    }
    frames += splitter.finish();
    QByteArray out;
    qint64 seq = 0;
    for (const BusFrame &f : frames) {
        FUZZ_CHECK(f.seq == ++seq);
        FUZZ_CHECK(!f.bytes.isEmpty());
        FUZZ_CHECK(f.firstUs < f.lastUs);
        if (f.verdict.sound() || f.verdict.kind == VerdictKind::Exception)
            FUZZ_CHECK(frameCrcSound(f.bytes));
        if (f.answers)
            FUZZ_CHECK(*f.answers < f.seq && f.latencyMs && *f.latencyMs >= 0);
        out += f.bytes;
    }
    // Every byte in one frame, in order; the work bounded by the bytes.
    FUZZ_CHECK(out == in);
    FUZZ_CHECK(splitter.startsTried() <= 64 * qint64(in.size()) + 64);
    for (const BusTransaction &tr : splitter.takeTransactions())
        FUZZ_CHECK(tr.reply.has_value() == tr.latencyMs.has_value());
    return 0;
}
