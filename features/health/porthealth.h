#pragma once

#include "features/health/diagnosis.h"
#include "features/health/healthboard.h"

#include <QMetaObject>
#include <QString>

class CommPort;
class Transport;

// The window's line as the health counters name it, and what its port tells the diagnosis.
namespace PortHealth {
// "COM4": the port as the window's list names it, or the network device it maps to.
QString portName(const CommPort &port);
// The device and, for a USB adapter, its latency timer.
LineFacts lineFacts(const CommPort &port);
// Feeds the board with every record of the transport's stream, named by the port and rate the
// line has at that moment. The connection ends with context (the board's owner), or when
// disconnected.
QMetaObject::Connection feed(Transport &transport, const CommPort &port, HealthBoard &board,
                             QObject *context);
// The sensor at address on the line as it is now.
SensorKey sensorAt(const CommPort &port, quint8 address);
} // namespace PortHealth
