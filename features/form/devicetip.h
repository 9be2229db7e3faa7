#pragma once

#include <QCoreApplication>
#include <QString>

// What a COM port stands for, as the tooltip of its 串口号 entry says it: the device path, or a
// network device and what it is (a serial device server, a Modbus TCP gateway).
class DeviceTip {
    Q_DECLARE_TR_FUNCTIONS(DeviceTip)
public:
    static QString of(const QString &device);
};
