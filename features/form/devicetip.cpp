/*
 * Turns a device string into tooltip text: the two network kinds get a translated description
 * around the parsed device's text, while a serial or unparsable device comes back as given.
 */
#include "features/form/devicetip.h"

#include "serial/portdevice.h"

QString DeviceTip::of(const QString &device)
{
    const PortDeviceParse parsed = parsePortDevice(device);
    if (!parsed.ok())
        return device; // opening it says what is wrong
    switch (parsed.device.kind) {
    case PortDevice::Kind::Serial:
        break;
    case PortDevice::Kind::RtuOverTcp:
        return tr("%1（网络上的串口服务器，RTU over TCP）").arg(parsed.device.text());
    case PortDevice::Kind::ModbusTcp:
        return tr("%1（网络上的 Modbus TCP 网关）").arg(parsed.device.text());
    }
    return device;
}
