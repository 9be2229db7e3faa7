/*
 * Builds the probe requests, decodes their replies and works out how long a probe can occupy the
 * line. Nothing is kept between calls: a measurement request carries its own decoder.
 */
#include "features/bus/sensorprobe.h"

#include "features/form/measurement.h"

#include <algorithm>

namespace SensorProbe {

namespace {
constexpr quint8 kReadAddressFunction = 0x25;
} // namespace

LineRequest addressRead()
{
    LineRequest p;
    p.cmdType = ReplyKind::Probe;
    p.frame = {kAnyAddress, kReadAddressFunction, 0x02, 0x00, 0x00, 0x01};
    return p;
}

LineRequest measurementRead(quint8 address, quint8 count, qint16 cmdType)
{
    LineRequest p;
    p.cmdType = cmdType;
    p.frame = {address, kReadHolding, 0x00, 0x00, 0x00, count};
    // A reply that is not sound gives empty readings, so damaged bytes are not decoded.
    p.read = [](const SendBuf &request, const QByteArray &reply, const Verdict &verdict) {
        return verdict.sound() ? measurementReadings(request, reply) : Readings();
    };
    return p;
}

Readings measurementReadings(const SendBuf &request, const QByteArray &reply)
{
    // The start register is sent high byte first: bytes 0x01 and 0x02 give 258.
    return Measurement::readingsOf(request, reply,
                                   Measurement::slotOffset(256 * request[2] + request[3]));
}

quint8 repliedAddress(const QByteArray &reply)
{
    // A reply of three bytes or fewer gives 0.
    return reply.size() > 3 ? quint8(reply[3]) : 0;
}

std::chrono::microseconds lineWait(const SendBuf &request, int baud,
                                   std::chrono::milliseconds allowance)
{
    const int bytes = int(request.size()) + awaitedLength(request);
    // Rounded up so the wait does not fall short by part of a microsecond; a baud rate below 1
    // counts as 1.
    return std::chrono::ceil<std::chrono::microseconds>(lineTime(bytes, std::max(baud, 1))) +
           allowance;
}

} // namespace SensorProbe
