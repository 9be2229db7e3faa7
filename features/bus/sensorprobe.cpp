#include "features/bus/sensorprobe.h"

#include "features/form/control.h"
#include "features/form/measurement.h"

#include <algorithm>

namespace SensorProbe {

namespace {
constexpr quint8 kReadAddressFunction = 0x25;
constexpr int kBitsPerByte = 10; // start, 8 data, stop
} // namespace

Probe addressRead()
{
    Probe p;
    p.cmdType = ReplyKind::Probe;
    p.frame = {kAnyAddress, kReadAddressFunction, 0x02, 0x00, 0x00, 0x01};
    return p;
}

Probe measurementRead(quint8 address, quint8 count, qint16 cmdType)
{
    Probe p;
    p.cmdType = cmdType;
    p.frame = {address, kReadHolding, 0x00, 0x00, 0x00, count};
    p.decode = measurementValues;
    return p;
}

DecodedValues measurementValues(const SendBuf &request, const QByteArray &reply)
{
    DecodedValues values;
    if (reply.size() < 3)
        return values;
    // The window's slot offset: start register 0 or 1 fills slot 0, each further one 2 more.
    const int start = 256 * request[2] + request[3];
    const int offset = start == 0 ? 0 : 2 * (start - 1);
    const int count = quint8(reply[2]);
    int k = 0;
    for (int i = 3; i + 1 < reply.size() && i <= count + 1; i += 4, ++k) {
        const quint16 value = quint16(256 * quint8(reply[i]) + quint8(reply[i + 1]));
        const int slot = k + offset;
        if (slot >= 0 && slot < Measurement::kBoxes)
            values.append(
                {Control("txtValue", slot).objectName(), Measurement::slotText(slot, value)});
    }
    return values;
}

quint8 repliedAddress(const QByteArray &reply)
{
    return reply.size() > 3 ? quint8(reply[3]) : 0;
}

std::chrono::microseconds lineWait(const SendBuf &request, int baud,
                                   std::chrono::milliseconds allowance)
{
    const qint64 bytes = qint64(request.size()) + awaitedLength(request);
    const qint64 lineUs = (bytes * kBitsPerByte * 1'000'000 + baud - 1) / std::max(baud, 1);
    return std::chrono::microseconds(lineUs) + allowance;
}

} // namespace SensorProbe
