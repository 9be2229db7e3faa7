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
    StaleLock, // a lock file left by a process that is gone, which this user may not remove
    PermissionDenied,
    Io,
    // A network device (the text given is its host and port)
    BadDevice,         // not a device form that parses
    HostNotFound,      // the name does not resolve
    ConnectionRefused, // nothing listens at that port
    ConnectTimeout,    // the host did not answer the connect in time
    NetworkError,      // unreachable, or another failure of the connection
    ClosedByPeer,      // the device server or gateway closed or reset the connection
};

// English text for logs, tooltips and the command-line tool; says what to do where it can.
// device: the path, or the network device as written (rtu+tcp://HOST:PORT, tcp://HOST), which
// is then named by its host and port and by what it is (a device server, a gateway).
QString commErrorText(CommError error, const QString &device = {});
// "device server" for rtu+tcp://, "gateway" for tcp://, in the locale's language; empty for a
// path.
QString networkRole(const QString &device);
