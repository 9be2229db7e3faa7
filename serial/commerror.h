#pragma once

#include <QString>

// What a member of the serial port can fail with. One table turns each into text.
enum class CommError {
    None,
    PortNumberOutOfRange,
    BadSettings,
    PortAlreadyOpen,
    PortClosed,
    DeviceMissing,
    DeviceBusy,
    PermissionDenied,
    Io,
};

// English text for logs, tooltips and the command-line tool; says what to do where it can.
QString commErrorText(CommError error, const QString &device = {});
