/*
 * Turns a CommError, and the device text it concerns, into one translated sentence for the
 * operator. commErrorText() parses the device text first, so that a network device is shown as
 * host and port and any other text as it was given, and then picks the sentence by the error. Two
 * cases look beyond the text: a refused permission reads the device's mode, group and owner from
 * the file system, and a stale lock has its lock file read again. Both see the state at the moment
 * the text is made, which may differ from what the failed open met.
 */
#include "serial/commerror.h"

#include "serial/portdevice.h"
#include "serial/portlockfile.h"

#include <QCoreApplication>
#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

// What went wrong, said to the operator in the locale's language.
class CommErrorText {
    // Gives the free functions below a tr() without a QObject. The class name is the translation
    // context, so renaming it detaches the existing translations.
    Q_DECLARE_TR_FUNCTIONS(CommErrorText)
};

namespace {

// Joining the device's group helps only where its group may read and write it: a device of
// root's alone (mode 0600, 0000) is opened by no group, and saying "dialout" would mislead.
QString permissionText(const QString &device)
{
    struct stat st {};
    // 060 is the group's read and write bits, and both must be set: mode 0660 leaves 060 and gets
    // the group advice, mode 0640 leaves 040 and gets the text about the mode.
    if (device.isEmpty() || ::stat(QFile::encodeName(device).constData(), &st) != 0 ||
        (st.st_mode & 060) == 060) {
        const group *g = device.isEmpty() ? nullptr : ::getgrgid(st.st_gid);
        const QString name = g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("dialout");
        return CommErrorText::tr("no permission to open %1; add the user to the %2 group "
                                 "(sudo usermod -aG %2 $USER) and log in again")
            .arg(device.isEmpty() ? CommErrorText::tr("the serial device") : device, name);
    }
    const passwd *owner = ::getpwuid(st.st_uid);
    // The mask drops the file type and keeps the permission bits; padding to four digits shows
    // mode 0 as 0000 and 0600 with its leading zero. An owner without a passwd entry is shown by
    // number.
    return CommErrorText::tr("no permission to open %1: its mode %2 (owner %3) lets no group "
                             "open it, so no group membership helps; have its permissions set "
                             "(a udev rule giving it a group such as dialout, mode 0660)")
        .arg(device, QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')),
             owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(st.st_uid));
}

} // namespace

QString networkRole(const QString &device)
{
    const PortDeviceParse parsed = parsePortDevice(device);
    // A network form that does not parse has no role either, so the result is empty for it as for
    // a path.
    if (!parsed.ok() || !parsed.device.isNetwork())
        return {};
    return parsed.device.kind == PortDevice::Kind::ModbusTcp ? CommErrorText::tr("gateway")
                                                             : CommErrorText::tr("device server");
}

QString commErrorText(CommError error, const QString &device)
{
    // A network device by its host and port (502 where tcp:// names none), and what it is.
    const PortDeviceParse parsed = parsePortDevice(device);
    // False for a network form that fails to parse, so dev then stays as the operator wrote it,
    // which is what BadDevice has to quote.
    const bool network = parsed.ok() && parsed.device.isNetwork();
    const QString role = networkRole(device);
    const QString dev = device.isEmpty() ? CommErrorText::tr("the serial device")
                        : network        ? parsed.device.endpoint()
                                         : device;
    // There is no default, so that a compiler can warn when a new CommError has no text here. Each
    // present value returns from its case; the last line serves only a value outside the enum.
    switch (error) {
    case CommError::None:
        return CommErrorText::tr("no error");
    case CommError::PortNumberOutOfRange:
        return CommErrorText::tr("port number out of range (1-255)");
    case CommError::BadSettings:
        return CommErrorText::tr("invalid line settings (expected e.g. \"19200,N,8,1\")");
    case CommError::PortAlreadyOpen:
        return CommErrorText::tr("the port is open; close it first");
    case CommError::PortClosed:
        return CommErrorText::tr("the port is not open");
    case CommError::DeviceMissing:
        return CommErrorText::tr("%1 does not exist; check the cable or the port mapping").arg(dev);
    case CommError::DeviceBusy:
        return CommErrorText::tr("%1 is in use by another program; close it and try again")
            .arg(dev);
    case CommError::StaleLock: {
        // The pid is empty when the file cannot be read or holds no positive number, and the text
        // then shows a question mark.
        const PortLockFile lock = PortLockFile::of(device);
        return CommErrorText::tr("%1 is locked by %2, which names process %3; that process is "
                                 "gone, but this user may not remove its lock file: remove it as "
                                 "its owner or as root (sudo rm %2)")
            .arg(dev, lock.path, lock.pid ? QString::number(*lock.pid) : QStringLiteral("?"));
    }
    case CommError::PermissionDenied:
        return permissionText(device);
    case CommError::Io:
        return CommErrorText::tr("input/output error on %1").arg(dev);
    case CommError::BadDevice:
        return CommErrorText::tr("\"%1\" is no device (rtu+tcp://HOST:PORT, tcp://HOST[:PORT] "
                                 "or a path)")
            .arg(dev);
    case CommError::HostNotFound:
        return CommErrorText::tr("the host of %1 is not known; check its name or give its "
                                 "address")
            .arg(dev);
    case CommError::ConnectionRefused:
        // Only a parsed network device has a role and a port to name. The port goes in by a second
        // arg(), which fills the lowest marker left, %3; a parsed host can hold no percent sign
        // that would pass for one.
        if (network)
            return CommErrorText::tr("%1 refused the connection: is the %2 on, and is %3 its port?")
                .arg(dev, role)
                .arg(parsed.device.port);
        return CommErrorText::tr("%1 refused the connection; check the port and that the "
                                 "device server or gateway is on")
            .arg(dev);
    case CommError::ConnectTimeout:
        return CommErrorText::tr("%1 did not answer the connection in time; check the address "
                                 "and the network")
            .arg(dev);
    case CommError::NetworkError:
        return CommErrorText::tr("cannot reach %1; check the network").arg(dev);
    case CommError::ClosedByPeer:
        if (network)
            return CommErrorText::tr("the %1 at %2 closed the connection: another client may "
                                     "hold it")
                .arg(role, dev);
        return CommErrorText::tr("%1 closed the connection").arg(dev);
    }
    return CommErrorText::tr("unknown error");
}
