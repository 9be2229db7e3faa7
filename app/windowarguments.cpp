/*
 * Reads the window's command line in separate passes over one argument list. immediateAnswer only
 * looks; the take functions edit the list in place, removing each option they accept and leaving
 * the rest for the next reader. Each of them returns an empty string on success and stops at the
 * first bad value with a text for the operator, so whatever was accepted before it has already
 * left the list and reached the output.
 */
#include "app/windowarguments.h"

#include "buildinfo.h"
#include "serial/portdevice.h"

#include <QRegularExpression>

namespace {

// "COMn=PATH" with n on the window's list.
bool addListedMapping(PortNames &names, const QString &mapping)
{
    // One or two digits without a leading zero, in either case: "com4=" matches, "COM0=" and
    // "COM04=" do not.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]?)="),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(mapping);
    // The pattern lets numbers up to 99 through, so the list's bound is checked here; names is not
    // touched unless both tests pass.
    return m.hasMatch() && m.captured(1).toInt() <= PortNames::kListedPorts &&
           names.addMapping(mapping);
}

} // namespace

WindowAnswer immediateAnswer(const QStringList &args)
{
    // The earliest match decides, so "--version --help" answers Version. A word standing as
    // another option's value counts too: "--open -h" answers Help.
    for (const QString &arg : args) {
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return WindowAnswer::Help;
        if (arg == QLatin1String("--version"))
            return WindowAnswer::Version;
    }
    return WindowAnswer::None;
}

QString windowUsage()
{
    return QStringLiteral(
        "usage: phcal [--port COMn=DEVICE]... [--lang zh|en] [--open WINDOW[,WINDOW]]\n"
        "  --port COMn=DEVICE  open DEVICE for port COMn, COM1 to COM16 (repeatable),\n"
        "                      e.g. --port COM4=/dev/ttyUSB0; a sensor on the network:\n"
        "                      COM4=rtu+tcp://HOST:PORT (a serial device server) or\n"
        "                      COM4=tcp://HOST[:PORT] (a Modbus TCP gateway, port 502)\n"
        "  --lang zh|en        show the window in Chinese or English this time; by default\n"
        "                      the language last chosen in the Help menu, else the locale's\n"
        "  --open WINDOW,...   open windows of the menu bar at start: frmTraffic, frmTrend,\n"
        "                      frmWatch, frmMonitor, frmScan, frmCalibration, frmRecords\n"
        "  --version           print the name and version, and exit\n"
        "  --help, -h          print this text, and exit\n"
        "The environment variable PHCAL_COMn=DEVICE maps a port as --port does; by default "
        "COMn is /dev/ttyS<n-1>.\n");
}

QString windowVersion()
{
    // The two literals are joined at compile time, so PHCAL_VERSION has to be a string literal.
    return QStringLiteral("phcal " PHCAL_VERSION);
}

QString takePortMappings(QStringList &args, PortNames &names)
{
    // No step in the loop head: after a removal the next argument has moved to i, and stepping
    // would skip it.
    for (qsizetype i = 0; i < args.size();) {
        QString value;
        int take = 0;
        if (args[i] == QLatin1String("--port") && i + 1 < args.size()) {
            value = args[i + 1];
            take = 2;
        } else if (args[i].startsWith(QLatin1String("--port="))) {
            // 7 is the length of "--port=": "--port=COM4=/dev/ttyUSB0" leaves "COM4=/dev/ttyUSB0".
            value = args[i].mid(7);
            take = 1;
        }
        if (take == 0 || !value.contains(QLatin1Char('='))) {
            ++i; // not a mapping: left to the caller
            continue;
        }
        // Split at the first "=", so a device may itself contain one.
        const QString device = value.mid(value.indexOf(QLatin1Char('=')) + 1);
        // The device is parsed before the COM name, so a mapping wrong in both is reported for its
        // device.
        if (const PortDeviceParse parsed = parsePortDevice(device); !parsed.ok())
            return QStringLiteral("invalid port mapping \"%1\": ").arg(value) +
                   describe(parsed.error, device);
        if (!addListedMapping(names, value))
            return QStringLiteral("invalid port mapping \"%1\" (expected COMn=/dev/DEVICE, "
                                  "COM1 to COM16)")
                .arg(value);
        args.remove(i, take);
    }
    return {};
}

QString takeWindowsToOpen(QStringList &args, QStringList &windows)
{
    for (qsizetype i = 0; i < args.size();) {
        QString value;
        int take = 0;
        if (args[i] == QLatin1String("--open")) {
            // Only a missing argument is an error; the next word is taken as the value even if it
            // looks like an option.
            if (i + 1 >= args.size())
                return QStringLiteral("--open needs a window name, e.g. frmTraffic");
            value = args[i + 1];
            take = 2;
        } else if (args[i].startsWith(QLatin1String("--open="))) {
            value = args[i].mid(7);
            take = 1;
        } else {
            ++i;
            continue;
        }
        // Empty names are dropped, so "frmTrend,,frmScan" gives two; repeated options append,
        // duplicates included.
        windows << value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        args.remove(i, take);
    }
    return {};
}

QString takeLanguage(QStringList &args, std::optional<Language> &language)
{
    for (qsizetype i = 0; i < args.size();) {
        QString value;
        int take = 0;
        if (args[i] == QLatin1String("--lang")) {
            if (i + 1 >= args.size())
                return QStringLiteral("--lang needs a value: zh or en");
            value = args[i + 1];
            take = 2;
        } else if (args[i].startsWith(QLatin1String("--lang="))) {
            value = args[i].mid(7);
            take = 1;
        } else {
            ++i;
            continue;
        }
        const std::optional<Language> chosen = InterfaceLanguage::fromCode(value);
        if (!chosen)
            return QStringLiteral("invalid language \"%1\" (expected zh or en)").arg(value);
        // A later option overwrites an earlier one, while an invalid one returns before this and
        // leaves the earlier choice set.
        language = chosen;
        args.remove(i, take);
    }
    return {};
}
