#pragma once

#include <QString>
#include <QtGlobal>

#include <tuple>

// One sensor as its counters are kept: the port it is heard on, the rate, its address (the
// request's: FA hex is the address read every sensor answers).
struct SensorKey {
    QString port;    // as the tool names it: "COM4", a device, a network URL
    qint32 baud = 0; // 0 on a network port
    quint8 address = 0;

    bool operator==(const SensorKey &o) const
    {
        return port == o.port && baud == o.baud && address == o.address;
    }
    bool operator<(const SensorKey &o) const
    {
        return std::tie(port, baud, address) < std::tie(o.port, o.baud, o.address);
    }
};
