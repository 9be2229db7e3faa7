#pragma once

#include "modbus/exchange.h"
#include "modbus/transport.h"

#include <QByteArray>

#include <chrono>

// The probes the bus scan and the watch send on their own, and what their replies give.
namespace SensorProbe {

constexpr quint8 kAnyAddress = 0xFA; // the address read every sensor of this kind answers
constexpr quint8 kReadHolding = 0x03;
// The sweep's read: pH only, the shortest reply that proves a sensor is there.
constexpr quint8 kSweepCount = 2;
// A reading: pH and temperature, the first register of each pair (registers 0 and 2).
constexpr quint8 kReadingCount = 4;

// FA 25 02 00 00 01: every sensor answers [address, 25, 01, address, CRC].
LineRequest addressRead();
// Function 3 from register 0 at address, its sound reply decoded as the window's measurement
// decoder would decode it; its exchanges carry cmdType.
LineRequest measurementRead(quint8 address, quint8 count, qint16 cmdType);

// The readings of a sound measurement reply, as the window's decoder gives them, in the slots
// the start register sent gives.
Readings measurementReadings(const SendBuf &request, const QByteArray &reply);
// The address a sound address-read reply names (byte 3).
quint8 repliedAddress(const QByteArray &reply);

// The longest a probe takes on the line at baud: the request and its longest reply, 10 bits a
// byte (8N1), and the sensor's allowance to turn round.
std::chrono::microseconds lineWait(const SendBuf &request, int baud,
                                   std::chrono::milliseconds allowance);

} // namespace SensorProbe
