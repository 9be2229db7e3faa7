/*
 * Keeps each port's RS-485 setting as text; a missing or unreadable entry gives a default
 * Rs485Setting, and switching a port off removes its key instead of storing an off value.
 */
#include "features/form/rs485settings.h"

#include "port/commport.h"

#include <QSettings>

namespace {

QString keyOf(int commPort)
{
    return QStringLiteral("rs485/COM%1").arg(commPort);
}

} // namespace

Rs485Setting rs485SettingOf(const QSettings &settings, int commPort)
{
    return rs485From(settings.value(keyOf(commPort)).toString()).value_or(Rs485Setting{});
}

void keepRs485Setting(QSettings &settings, int commPort, const Rs485Setting &setting)
{
    if (setting.on())
        settings.setValue(keyOf(commPort), rs485Name(setting));
    else
        settings.remove(keyOf(commPort));
}

void followRs485Settings(CommPort &port)
{
    // QSettings is built anew on each lookup, so a later change is seen at the next one.
    port.setRs485Lookup([](int commPort) { return rs485SettingOf(QSettings(), commPort); });
}
