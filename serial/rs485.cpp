/*
 * Reads and writes the text form of an RS-485 setting and hands the setting to the device.
 * rs485From() and rs485Name() are inverses for valid settings and share directionName(), so each
 * spelling stands in one place. applyRs485() builds the kernel's request and passes it through a
 * replaceable call, whose error number becomes the refusal.
 */
#include "serial/rs485.h"

#include <QStringList>

#include <cerrno>
#include <cstring>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace {

QString directionName(Rs485Setting::Direction direction)
{
    switch (direction) {
    case Rs485Setting::Direction::RtsOnSend:
        return QStringLiteral("rts-on-send");
    case Rs485Setting::Direction::RtsAfterSend:
        return QStringLiteral("rts-after-send");
    case Rs485Setting::Direction::Off:
        break;
    }
    return QStringLiteral("off");
}

std::optional<int> delayFrom(const QString &text)
{
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
    if (!ok || ms < 0 || ms > Rs485Setting::kLongestDelayMs)
        return std::nullopt;
    return ms;
}

} // namespace

std::optional<Rs485Setting> rs485From(const QString &text)
{
    // split() gives at least one part even for an empty text, so parts[0] is there to compare.
    const QStringList parts = text.trimmed().toLower().split(QLatin1Char(','));
    Rs485Setting s;
    bool named = false;
    for (Rs485Setting::Direction d :
         {Rs485Setting::Direction::Off, Rs485Setting::Direction::RtsOnSend,
          Rs485Setting::Direction::RtsAfterSend})
        if (parts[0].trimmed() == directionName(d)) {
            s.direction = d;
            named = true;
        }
    // Off takes no delays, so even "off,0" is refused.
    if (!named || parts.size() > 3 || (!s.on() && parts.size() > 1))
        return std::nullopt;
    if (parts.size() > 1) {
        const auto before = delayFrom(parts[1]);
        // A single delay is the one before sending: "rts-on-send,2" gives 2 and 0.
        const auto after = parts.size() > 2 ? delayFrom(parts[2]) : std::optional<int>(0);
        if (!before || !after)
            return std::nullopt;
        s.beforeSendMs = *before;
        s.afterSendMs = *after;
    }
    return s;
}

QString rs485Name(const Rs485Setting &setting)
{
    if (!setting.on())
        return directionName(setting.direction);
    if (setting.beforeSendMs == 0 && setting.afterSendMs == 0)
        return directionName(setting.direction);
    // Both delays are written even when one is 0, since a delay is known by its place: 0 and 1
    // give "rts-on-send,0,1".
    return QStringLiteral("%1,%2,%3")
        .arg(directionName(setting.direction))
        .arg(setting.beforeSendMs)
        .arg(setting.afterSendMs);
}

void fillRs485Request(const Rs485Setting &setting, serial_rs485 &request)
{
    // The flags and reserved fields must not hold stray bytes. For Off the zeroed request is the
    // whole answer: without the enabled flag it clears the mode.
    std::memset(&request, 0, sizeof request);
    switch (setting.direction) {
    case Rs485Setting::Direction::RtsOnSend:
        request.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
        break;
    case Rs485Setting::Direction::RtsAfterSend:
        request.flags = SER_RS485_ENABLED | SER_RS485_RTS_AFTER_SEND;
        break;
    case Rs485Setting::Direction::Off:
        return;
    }
    request.delay_rts_before_send = quint32(setting.beforeSendMs);
    request.delay_rts_after_send = quint32(setting.afterSendMs);
}

int kernelRs485(int fd, const serial_rs485 &request)
{
    // The kernel may write the settings it took back into the struct, so it gets a copy and the
    // caller's request stays as it was.
    serial_rs485 r = request;
    return ::ioctl(fd, TIOCSRS485, &r) == 0 ? 0 : errno;
}

Rs485Refusal applyRs485(int fd, const Rs485Setting &setting, const Rs485Call &call)
{
    serial_rs485 request;
    fillRs485Request(setting, request);
    // Off is sent too, so a device can refuse that as well.
    return Rs485Refusal{call(fd, request)};
}

QString Rs485Refusal::describe(const QString &port) const
{
    return tr("RS-485 direction control refused by %1: %2; the port is open without it (an "
              "adapter that switches direction itself needs none)")
        .arg(port, QString::fromLocal8Bit(std::strerror(error)));
}
