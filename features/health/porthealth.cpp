/*
 * Translates a port into the names and facts the health counters use, and connects a transport's
 * records to a board under those names.
 */
#include "features/health/porthealth.h"

#include "modbus/transport.h"
#include "port/commport.h"
#include "serial/usblatency.h"

QString PortHealth::portName(const CommPort &port)
{
    if (port.mapsToNetwork())
        return port.deviceName();
    return QStringLiteral("COM%1").arg(port.commPort());
}

LineFacts PortHealth::lineFacts(const CommPort &port)
{
    LineFacts facts;
    // A network port keeps the default facts: no USB latency timer is looked up for it.
    if (port.mapsToNetwork())
        return facts;
    facts.device = port.deviceName();
    facts.latencyTimer = usbLatencyTimer(facts.device);
    return facts;
}

SensorKey PortHealth::sensorAt(const CommPort &port, quint8 address)
{
    return SensorKey{portName(port), port.lineRate().value_or(0), address};
}

QMetaObject::Connection PortHealth::feed(Transport &transport, const CommPort &port,
                                         HealthBoard &board, QObject *context)
{
    // The lambda holds port and board by reference, so both must live as long as the connection.
    return QObject::connect(&transport, &Transport::exchanged, context,
                            [&port, &board](const Exchange &record) {
                                board.observe(portName(port), port.lineRate(), record);
                            });
}
