/*
 * Reads the line settings and hands them to the transport and the request cycle, replacing what it
 * cannot use with defaults.
 */
#include "features/form/linesettings.h"

#include "modbus/requestcycle.h"
#include "modbus/transport.h"

#include <QSettings>

void applyLineSettings(const QSettings &settings, Transport &transport, RequestCycle &cycle)
{
    constexpr int kLongestAllowanceMs = 60000;
    // Case and outer spaces do not matter: " On " is looked up as "on".
    const auto setting = [&settings](const char *key) {
        return lineSettingFrom(settings.value(QLatin1String(key)).toString().trimmed().toLower())
            .value_or(LineSetting::Auto);
    };
    transport.setLineTiming(setting("line/timing"));
    transport.setAdapterEcho(setting("line/adapterEcho"));
    bool ok = false;
    // Missing or non-numeric text clears ok. 0 and 60000 are accepted; -1 and 60001 give the
    // default.
    const int ms = settings.value(QStringLiteral("line/allowanceMs")).toInt(&ok);
    cycle.setAllowance(ok && ms >= 0 && ms <= kLongestAllowanceMs
                           ? std::chrono::milliseconds(ms)
                           : RequestCycle::kDefaultAllowance);
}
