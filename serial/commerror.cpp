#include "serial/commerror.h"

QString commErrorText(CommError error, const QString &device)
{
    const QString dev = device.isEmpty() ? QStringLiteral("the serial device") : device;
    switch (error) {
    case CommError::None:
        return QStringLiteral("no error");
    case CommError::PortNumberOutOfRange:
        return QStringLiteral("port number out of range (1-255)");
    case CommError::BadSettings:
        return QStringLiteral("invalid line settings (expected e.g. \"19200,N,8,1\")");
    case CommError::PortAlreadyOpen:
        return QStringLiteral("the port is open; close it first");
    case CommError::PortClosed:
        return QStringLiteral("the port is not open");
    case CommError::DeviceMissing:
        return QStringLiteral("%1 does not exist; check the cable or the port mapping").arg(dev);
    case CommError::DeviceBusy:
        return QStringLiteral("%1 is in use by another program; close it and try again").arg(dev);
    case CommError::PermissionDenied:
        return QStringLiteral("no permission to open %1; add the user to the dialout group "
                              "(sudo usermod -aG dialout $USER) and log in again")
            .arg(dev);
    case CommError::Io:
        return QStringLiteral("input/output error on %1").arg(dev);
    }
    return QStringLiteral("unknown error");
}
