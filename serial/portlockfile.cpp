#include "serial/portlockfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

namespace {

// QSerialPort's choice: the first folder that can be read and either holds the file or can be
// written.
QString lockPathOf(const QString &device)
{
    static const char *const kFolders[] = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                           "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                           "/var/lock/lockdev", "/run/lock"};
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *folder : kFolders) {
        const QString path = QLatin1String(folder) + QStringLiteral("/LCK..") + name;
        const QFileInfo info{QLatin1String(folder)};
        if (info.isReadable() && (QFileInfo::exists(path) || info.isWritable()))
            return path;
    }
    return {};
}

} // namespace

PortLockFile PortLockFile::of(const QString &device)
{
    PortLockFile lock;
    const QString path = lockPathOf(device);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return lock;
    lock.path = QFileInfo(path).canonicalFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lock;
    // Its first line is the number, in Qt's form ("1234") or the UUCP one ("      1234").
    bool ok = false;
    const qint64 pid = file.readLine(64).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return lock;
    lock.pid = pid;
    lock.processGone = ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    return lock;
}
