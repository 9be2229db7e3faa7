/*
 * Reads and writes the calibration window's choices through QSettings, without a cache, so each
 * call sees the settings as they are then. Keys lie under calibration/, except the store's
 * location. tagKey() and lotKey() build the names for both the readers and remember(), so a change
 * of scheme moves both sides together but leaves values stored under the old names behind.
 */
#include "app/calibration/calibrationsettings.h"

#include <QSettings>
#include <QUrl>

namespace {

QString key(const char *name)
{
    return QStringLiteral("calibration/") + QLatin1String(name);
}

} // namespace

namespace CalibrationSettings {

QString storeLocation()
{
    const QString set = QSettings().value(QStringLiteral("records/store")).toString().trimmed();
    return set.isEmpty() ? CalibrationStore::defaultPath() : set;
}

AssistantSettings assistant()
{
    // A setting edited by hand to nothing or less keeps the line and the rule usable.
    const QSettings s;
    // A missing key gives the built-in default, while a value that is no number converts to 0 and
    // is raised to the least allowed: "abc" or 10 for samplingMs both give 50.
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

// The buffer is stored as its nominal pH, not as its enum number, so reordering the enum does not
// change what a stored setting means. With nothing stored, the result is empty.
std::optional<BufferTable::Buffer> rememberedCheck()
{
    const QVariant v = QSettings().value(key("check"));
    return v.isValid() ? BufferTable::ofNominal(v.toDouble()) : std::nullopt;
}

// Per tag, and per buffer by its bottle value: a tag or value is one key of its group.
QString tagKey(const QString &tag, const char *name)
{
    // A "/" in a tag would open a subgroup of the settings, so the tag is percent-encoded: "A/1"
    // becomes "A%2F1". The encoded form is plain ASCII, so Latin-1 loses nothing.
    return key("tags/") + QString::fromLatin1(QUrl::toPercentEncoding(tag)) + QLatin1Char('/') +
           QLatin1String(name);
}
QString lotKey(BufferTable::Buffer buffer, const char *name)
{
    return key("lots/") + BufferTable::shown(BufferTable::nominal(buffer)) + QLatin1Char('/') +
           QLatin1String(name);
}

TagSettings tagSettings(const QString &tag)
{
    const QSettings s;
    TagSettings t;
    // A blank tag has no group of its own and gets the defaults, a limit of 0.05 and 180 days.
    if (tag.trimmed().isEmpty())
        return t;
    t.acceptLimit = s.value(tagKey(tag.trimmed(), "acceptLimit"), t.acceptLimit).toDouble();
    t.intervalDays = s.value(tagKey(tag.trimmed(), "intervalDays"), t.intervalDays).toInt();
    return t;
}

CalibrationAssistant::Sensor::Lot rememberedLot(BufferTable::Buffer buffer)
{
    const QSettings s;
    return {s.value(lotKey(buffer, "lot")).toString(),
            s.value(lotKey(buffer, "expiry")).toString()};
}

// Overwrites the last choices with this sensor's. The limit and the interval go under its tag, so
// other tags keep theirs, and only the lots present in sensor.lots are replaced.
void remember(const CalibrationAssistant::Sensor &sensor)
{
    QSettings s;
    s.setValue(key("operator"), sensor.operatorName);
    s.setValue(key("pair"), sensor.pair.text());
    s.setValue(key("check"), BufferTable::nominal(sensor.check));
    s.setValue(tagKey(sensor.tag, "acceptLimit"), sensor.acceptLimit);
    s.setValue(tagKey(sensor.tag, "intervalDays"), sensor.intervalDays);
    for (const auto &[buffer, lot] : sensor.lots) {
        s.setValue(lotKey(buffer, "lot"), lot.lot);
        s.setValue(lotKey(buffer, "expiry"), lot.expiry);
    }
}

} // namespace CalibrationSettings
