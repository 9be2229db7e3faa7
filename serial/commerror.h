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
    // A network device (the text given is its host and port)
    BadDevice,         // not a device form that parses
    HostNotFound,      // the name does not resolve
    ConnectionRefused, // nothing listens at that port
    ConnectTimeout,    // the host did not answer the connect in time
    NetworkError,      // unreachable, or another failure of the connection
};

// English text for logs, tooltips and the command-line tool; says what to do where it can.
QString commErrorText(CommError error, const QString &device = {});
