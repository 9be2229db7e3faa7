#include "app/calibration/calibrationsettings.h"

#include <QSettings>

namespace {

QString key(const char *name)
{
    return QStringLiteral("calibration/") + QLatin1String(name);
}

} // namespace

namespace CalibrationSettings {

AssistantSettings assistant()
{
    // A setting edited by hand to nothing or less keeps the line and the rule usable.
    const QSettings s;
    const auto ms = [&s](const char *name, std::chrono::milliseconds fallback, qint64 least) {
        return std::chrono::milliseconds(
            qMax(least, s.value(key(name), qint64(fallback.count())).toLongLong()));
    };
    AssistantSettings a;
    a.samplingPeriod = ms("samplingMs", a.samplingPeriod, 50);
    a.replyTimeout = ms("replyTimeoutMs", a.replyTimeout, 50);
    a.stability.window = ms("stableWindowMs", a.stability.window, 1000);
    a.stability.maxSpread = qMax(0.0, s.value(key("maxSpread"), a.stability.maxSpread).toDouble());
    a.stability.maxSlopePerMinute =
        qMax(0.0, s.value(key("maxSlopePerMinute"), a.stability.maxSlopePerMinute).toDouble());
    a.minPointDistance = qMax(0, s.value(key("minPointDistance"), a.minPointDistance).toInt());
    return a;
}

QString rememberedOperator()
{
    return QSettings().value(key("operator")).toString();
}

QString rememberedPair()
{
    return QSettings().value(key("pair")).toString();
}

void remember(const CalibrationAssistant::Sensor &sensor)
{
    QSettings s;
    s.setValue(key("operator"), sensor.operatorName);
    s.setValue(key("pair"), sensor.pair.text());
}

} // namespace CalibrationSettings
