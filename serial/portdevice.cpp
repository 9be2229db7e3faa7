/*
 * Splits the text of a port into a device path or a network host and port, and writes such a
 * device back as text. parsePortDevice() works from left to right, scheme, host, then port, and
 * stops at the first part that is wrong, so a text with several faults reports the leftmost.
 * describe() turns that error into a sentence that ends with the accepted forms. A parsed network
 * device always carries a port, which lets endpoint() and text() write one without asking.
 */
#include "serial/portdevice.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <optional>

namespace {

class PortDeviceText {
    Q_DECLARE_TR_FUNCTIONS(PortDeviceText)
};

const QLatin1String kSeparator("://");

QString schemeOf(PortDevice::Kind kind)
{
    return kind == PortDevice::Kind::RtuOverTcp ? QStringLiteral("rtu+tcp") : QStringLiteral("tcp");
}

// Checks the characters only; whether the name or address leads anywhere is not decided here.
bool validHost(const QString &host, bool bracketed)
{
    // A name or an IPv4 address; an IPv6 address only in brackets, where its colons cannot be
    // taken for the port's.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]+$"));
    static const QRegularExpression v6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    return (bracketed ? v6 : name).match(host).hasMatch();
}

std::optional<quint16> portNumber(const QString &text, PortDeviceUse use)
{
    // Five digits at most keep toInt() from overflowing, and the pattern refuses the signs and
    // spaces toInt() would accept. 99999 passes here and fails the range test below.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int n = text.toInt();
    if (n < (use == PortDeviceUse::Listen ? 0 : 1) || n > 65535)
        return std::nullopt;
    return quint16(n);
}

} // namespace

QString PortDevice::text() const
{
    if (!isNetwork())
        return path;
    return schemeOf(kind) + kSeparator + endpoint();
}

QString PortDevice::endpoint() const
{
    if (!isNetwork())
        return {};
    // validHost() lets a colon through only in a bracketed host, so a colon here means IPv6.
    // Without the brackets put back, ::1 and port 502 would read ::1:502 and not parse again.
    const QString h =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return h + QLatin1Char(':') + QString::number(port);
}

PortDeviceParse parsePortDevice(const QString &text, PortDeviceUse use)
{
    PortDeviceParse r;
    const qsizetype sep = text.indexOf(kSeparator);
    // Anything without the separator is a path and succeeds, even an empty text; whether the
    // device exists is not looked at.
    if (sep < 0) {
        r.device.path = text;
        return r;
    }
    const QString scheme = text.left(sep).toLower();
    if (scheme == QLatin1String("rtu+tcp"))
        r.device.kind = PortDevice::Kind::RtuOverTcp;
    else if (scheme == QLatin1String("tcp"))
        r.device.kind = PortDevice::Kind::ModbusTcp;
    else
        return {{}, PortDeviceError::UnknownScheme};

    const QString rest = text.mid(sep + kSeparator.size());
    QString host;
    QString after; // what follows the host: empty, or ":PORT"
    const bool bracketed = rest.startsWith(QLatin1Char('['));
    if (bracketed) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return {{}, PortDeviceError::BadHost};
        // For [::1]:502 the closing bracket is at 4, so the host is the 3 characters ::1 and the
        // rest is :502.
        host = rest.mid(1, close - 1);
        after = rest.mid(close + 1);
    } else {
        // The first colon ends the host, so an IPv6 address without brackets fails: fe80::1 gives
        // host fe80 and port text :1, a BadPort.
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        host = colon < 0 ? rest : rest.left(colon);
        after = colon < 0 ? QString() : rest.mid(colon);
    }
    if (host.isEmpty())
        return {{}, PortDeviceError::NoHost};
    if (!validHost(host, bracketed))
        return {{}, PortDeviceError::BadHost};
    r.device.host = host;

    // Only a missing port gets the default. A colon with nothing after it goes on to portNumber()
    // and is a BadPort.
    if (after.isEmpty()) {
        if (r.device.kind == PortDevice::Kind::RtuOverTcp)
            return {{}, PortDeviceError::NoPort};
        r.device.port = PortDevice::kModbusTcpPort;
        return r;
    }
    const auto port =
        after.startsWith(QLatin1Char(':')) ? portNumber(after.mid(1), use) : std::nullopt;
    if (!port)
        return {{}, PortDeviceError::BadPort};
    r.device.port = *port;
    return r;
}

QString describe(PortDeviceError error, const QString &text)
{
    const QString forms =
        PortDeviceText::tr("write rtu+tcp://HOST:PORT for a serial device server, "
                           "tcp://HOST[:PORT] for a Modbus TCP gateway");
    QString what;
    switch (error) {
    case PortDeviceError::None:
        return {};
    case PortDeviceError::UnknownScheme:
        what = PortDeviceText::tr("\"%1\" is no network device phcal knows").arg(text);
        break;
    case PortDeviceError::NoHost:
        what = PortDeviceText::tr("\"%1\" names no host").arg(text);
        break;
    case PortDeviceError::NoPort:
        what = PortDeviceText::tr("\"%1\" names no port (a device server has no standard one)")
                   .arg(text);
        break;
    case PortDeviceError::BadPort:
        what = PortDeviceText::tr("\"%1\": the port must be a number from 1 to 65535").arg(text);
        break;
    case PortDeviceError::BadHost:
        what = PortDeviceText::tr("\"%1\" names no valid host (an IPv6 address goes in brackets)")
                   .arg(text);
        break;
    }
    return what + QStringLiteral("; ") + forms;
}
