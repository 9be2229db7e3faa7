#include "serial/usblatency.h"

#include <QFile>
#include <QFileInfo>

std::chrono::milliseconds usbLatencyTimer(const QString &device)
{
    // The longest a latency timer can be set to.
    constexpr int kLongestMs = 255;
    const QString root = qEnvironmentVariable("PHCAL_SYSFS_ROOT", QStringLiteral("/sys"));
    // A link such as /dev/serial/by-id/... names the tty it points to.
    const QString target = QFileInfo(device).canonicalFilePath();
    const QString tty = QFileInfo(target.isEmpty() ? device : target).fileName();
    QFile file(root + QStringLiteral("/bus/usb-serial/devices/") + tty +
               QStringLiteral("/latency_timer"));
    if (tty.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    bool ok = false;
    const int ms = file.readLine(16).trimmed().toInt(&ok);
    if (!ok || ms < 0 || ms > kLongestMs)
        return {};
    return std::chrono::milliseconds(ms);
}
