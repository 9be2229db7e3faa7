#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <functional>

class CommPort;

// The line a sensor is read on: the window's port (COMn) and its rate. 0: not known (a network
// port's rate is its device server's).
struct SensorLine {
    int commPort = 0;
    qint32 baud = 0;

    auto operator<=>(const SensorLine &) const = default;
};

// A sensor as every window names it: two sensors at one address on two ports, or at two rates
// on one port, are two sensors.
struct SensorId {
    SensorLine line;
    quint8 address = 0;

    auto operator<=>(const SensorId &) const = default;
};

// Where a listener learns the line a request goes out on, at the moment it is written.
using LineNow = std::function<SensorLine()>;

class SensorNames {
    Q_DECLARE_TR_FUNCTIONS(SensorNames)
public:
    // The port's line now.
    static SensorLine lineOf(const CommPort &port);
    // "COM4，9600 波特，地址 1"; the address alone when the line is not known.
    static QString text(const SensorId &sensor);
};
