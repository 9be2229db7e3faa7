#pragma once

#include <QString>
#include <QtGlobal>

// What a COM port stands for: a serial device of this machine, or a sensor line on the plant
// network, reached through a serial device server that passes the RTU frames through unchanged
// (rtu+tcp://HOST:PORT) or through a Modbus TCP gateway (tcp://HOST[:PORT], port 502 by
// default). A text with "://" is a network form and must be one of the two; any other text is
// a device path.
struct PortDevice {
    enum class Kind { Serial, RtuOverTcp, ModbusTcp };
    static constexpr quint16 kModbusTcpPort = 502;

    Kind kind = Kind::Serial;
    QString path; // Serial: the device path as given
    QString host; // network: a name or an address, an IPv6 one without its brackets
    quint16 port = 0;

    bool isNetwork() const { return kind != Kind::Serial; }
    // As it is written: the path, or rtu+tcp://HOST:PORT, tcp://HOST:PORT.
    QString text() const;
    // HOST:PORT, [HOST]:PORT for IPv6; empty for a serial device.
    QString endpoint() const;
};

enum class PortDeviceError {
    None,
    UnknownScheme, // neither rtu+tcp:// nor tcp://
    NoHost,
    NoPort,  // rtu+tcp:// names no port: a device server has no standard one
    BadPort, // not a number from 1 to 65535
    BadHost, // characters no host name or address has
};

struct PortDeviceParse {
    PortDevice device;
    PortDeviceError error = PortDeviceError::None;
    bool ok() const { return error == PortDeviceError::None; }
};

// Listen: port 0 is taken too, for a listener that picks a free one.
enum class PortDeviceUse { Connect, Listen };
PortDeviceParse parsePortDevice(const QString &text, PortDeviceUse use = PortDeviceUse::Connect);
// What is wrong with text, and the forms to write instead, in the locale's language.
QString describe(PortDeviceError error, const QString &text);
