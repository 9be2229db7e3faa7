/*
 * Builds the JSON object for one sensor out of its counters since the start, its last-minute ratio
 * and a diagnosis made beforehand. healthJson() sets the fields, with counters() for the tally and
 * orNull() for figures that may be missing. Nothing is judged here, so the caller must pass a
 * diagnosis that belongs to the same sensor.
 */
#include "features/health/healthjson.h"

#include "features/health/healthtext.h"
#include "modbus/hex.h"

#include <QJsonArray>

namespace {

// Null keeps a figure that could not be measured apart from a real 0, and keeps the field present.
QJsonValue orNull(std::optional<double> v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonObject counters(const HealthTally &t)
{
    QJsonObject o;
    o.insert(QStringLiteral("requests"), t.requests);
    // The verdict words of replies (a connection's own events are no sensor's).
    for (VerdictKind kind :
         {VerdictKind::Sound, VerdictKind::Crc, VerdictKind::Address, VerdictKind::Function,
          VerdictKind::Length, VerdictKind::Exception, VerdictKind::Unexpected, VerdictKind::Echo,
          VerdictKind::Noise, VerdictKind::Early, VerdictKind::Late, VerdictKind::NoReply,
          VerdictKind::MbapProtocol, VerdictKind::MbapLength, VerdictKind::OtherTransaction}) {
        // Exceptions share one field whatever their code: two of one code and one of another give
        // 3 here, and are split in the object below.
        const QString word =
            kind == VerdictKind::Exception ? QStringLiteral("exception") : Verdict{kind}.word();
        // Kinds that never occurred are written as 0, so a reader finds the same fields for every
        // sensor.
        o.insert(word, t.count(kind));
    }
    QJsonObject exceptions;
    for (auto it = t.exceptions.cbegin(); it != t.exceptions.cend(); ++it)
        exceptions.insert(FormatHex(it.key()), it.value());
    o.insert(QStringLiteral("exceptions"), exceptions);
    return o;
}

} // namespace

QJsonObject healthJson(const SensorKey &key, const SensorHealth &health, const Diagnosis &diagnosis,
                       qint64 nowNs, const QString &device)
{
    const HealthTally &t = health.total();
    QJsonObject o;
    o.insert(QStringLiteral("port"), key.port);
    // An empty device becomes null and the field stays, whereas a rate of 0 leaves its field out
    // altogether.
    o.insert(QStringLiteral("device"), device.isEmpty() ? QJsonValue() : QJsonValue(device));
    if (key.baud) // a network port's rate is the device's own
        o.insert(QStringLiteral("baud"), key.baud);
    o.insert(QStringLiteral("address"), int(key.address));
    o.insert(QStringLiteral("counters"), counters(t));
    QJsonObject latency;
    latency.insert(QStringLiteral("p50"), orNull(t.latency.percentile(0.50)));
    latency.insert(QStringLiteral("p95"), orNull(t.latency.percentile(0.95)));
    latency.insert(QStringLiteral("p99"), orNull(t.latency.percentile(0.99)));
    latency.insert(QStringLiteral("max"), orNull(t.latency.max()));
    o.insert(QStringLiteral("latency_ms"), latency);
    o.insert(QStringLiteral("sound_ratio"), orNull(t.soundRatio()));
    o.insert(QStringLiteral("sound_ratio_last_minute"),
             orNull(health.lastMinute(nowNs).soundRatio()));
    o.insert(QStringLiteral("window_s"), qint64(health.window().count()));
    // False does not have to mean a fault: 4 requests without a finding give false beside an empty
    // diagnosis list, since 5 are needed to judge.
    o.insert(QStringLiteral("healthy"), diagnosis.healthy());
    QJsonArray findings;
    for (const Finding &f : diagnosis.findings) {
        QJsonObject j;
        j.insert(QStringLiteral("rule"), ruleName(f.rule));
        // The window is the one stored in the diagnosis, so the text speaks of the stretch that
        // was really judged.
        j.insert(QStringLiteral("evidence"), HealthText::evidence(f, diagnosis.window));
        j.insert(QStringLiteral("remedy"), HealthText::remedy(f));
        findings.append(j);
    }
    o.insert(QStringLiteral("diagnosis"), findings);
    return o;
}
