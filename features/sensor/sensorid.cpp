#include "features/sensor/sensorid.h"

#include "features/form/linerate.h"
#include "port/commport.h"

SensorLine SensorNames::lineOf(const CommPort &port)
{
    // A network port's rate is the device server's own, which the port does not know.
    return SensorLine{port.commPort(), port.mapsToNetwork() ? 0 : port.baudRate()};
}

QString SensorNames::text(const SensorId &s)
{
    if (s.line.commPort == 0)
        return tr("地址 %1").arg(s.address);
    return tr("%1，地址 %2").arg(LineRate::line(s.line.commPort, s.line.baud)).arg(s.address);
}
