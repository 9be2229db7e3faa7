#include "serial/usblatency.h"

#include <QFile>
#include <QFileInfo>

QString usbLatencyTimerPath(const QString &device)
{
    const QString root = qEnvironmentVariable("PHCAL_SYSFS_ROOT", QStringLiteral("/sys"));
    // A link such as /dev/serial/by-id/... names the tty it points to.
    const QString target = QFileInfo(device).canonicalFilePath();
    const QString tty = QFileInfo(target.isEmpty() ? device : target).fileName();
    if (tty.isEmpty())
        return {};
    return root + QStringLiteral("/bus/usb-serial/devices/") + tty +
           QStringLiteral("/latency_timer");
}

std::chrono::milliseconds usbLatencyTimer(const QString &device)
{
    // The longest a latency timer can be set to.
    constexpr int kLongestMs = 255;
    const QString path = usbLatencyTimerPath(device);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    bool ok = false;
    const int ms = file.readLine(16).trimmed().toInt(&ok);
    if (!ok || ms < 0 || ms > kLongestMs)
        return {};
    return std::chrono::milliseconds(ms);
}
