/*
 * Takes a sensor's line from a port's present number and baud rate, and words a sensor for
 * display, by address alone when the port number is 0.
 */
#include "features/bus/sensorid.h"

#include "features/form/linerate.h"
#include "serial/commport.h"

SensorLine SensorNames::lineOf(const CommPort &port)
{
    return SensorLine{port.commPort(), port.baudRate()};
}

QString SensorNames::text(const SensorId &s)
{
    if (s.line.commPort == 0)
        return tr("地址 %1").arg(s.address);
    return tr("%1，地址 %2").arg(LineRate::line(s.line.commPort, s.line.baud)).arg(s.address);
}
