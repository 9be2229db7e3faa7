#include "features/calibration/calibrationrecord.h"

#include "features/stream/exchangecsv.h"
#include "text/fieldnumber.h"

#include <QJsonValue>
#include <QPair>
#include <QStringList>

std::optional<double> CalibrationRecord::coefficientValue() const
{
    return fieldNumber(coefficient);
}

namespace CalibrationRecordFile {

namespace {

using Fields = QList<QPair<QString, QJsonValue>>;

QJsonValue opt(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue opt(const std::optional<int> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

// Every column of the files in their order, with the record's value; one list for the CSV
// header, its rows and the JSON, so they never disagree.
Fields fields(const CalibrationRecord &r)
{
    Fields f{
        // A record not stored has no number: none, never 0.
        {QStringLiteral("id"), r.id > 0 ? QJsonValue(r.id) : QJsonValue()},
        {QStringLiteral("utc"), utcText(r.utcMs)},
        {QStringLiteral("program_version"), r.programVersion},
        {QStringLiteral("port"), r.port},
        {QStringLiteral("baud"), r.baud},
        {QStringLiteral("address"), r.address},
        {QStringLiteral("tag"), r.tag},
        {QStringLiteral("operator"), r.operatorName},
        {QStringLiteral("buffer_pair"), r.bufferPair},
    };
    const QPair<QString, const CalibrationPoint *> points[] = {
        {QStringLiteral("alkaline_"), &r.alkaline}, {QStringLiteral("acid_"), &r.acid}};
    for (const auto &[prefix, p] : points) {
        f.append({prefix + QStringLiteral("nominal"), p->nominal});
        f.append({prefix + QStringLiteral("value_at_temperature"), opt(p->valueAtTemperature)});
        f.append({prefix + QStringLiteral("temperature"), opt(p->temperature)});
        f.append({prefix + QStringLiteral("out_of_table"), p->outOfTable});
        f.append({prefix + QStringLiteral("raw"), p->raw});
        f.append({prefix + QStringLiteral("settle_s"), opt(p->settleSeconds)});
        f.append({prefix + QStringLiteral("spread"), opt(p->spread)});
        f.append({prefix + QStringLiteral("slope_per_min"), opt(p->slopePerMinute)});
        f.append({prefix + QStringLiteral("before_stable"), p->beforeStable});
    }
    f.append({QStringLiteral("coefficient"), r.coefficient});
    f.append({QStringLiteral("word_written"), opt(r.wordWritten)});
    f.append({QStringLiteral("word_read_back"), opt(r.wordReadBack)});
    f.append({QStringLiteral("verified"), r.verified});
    f.append({QStringLiteral("outside_hint"), r.outsideHint});
    f.append({QStringLiteral("note"), r.note});
    return f;
}

QString csvText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case QJsonValue::Double:
        // The shortest form that reads back as the same number; never a locale's comma.
        return QString::number(v.toDouble(), 'g', 15);
    case QJsonValue::String:
        return ExchangeCsv::field(v.toString());
    default:
        return {};
    }
}

} // namespace

QString utcText(qint64 utcMs)
{
    return ExchangeCsv::isoTime(utcMs, 0);
}

QString csvHeader()
{
    QStringList names;
    for (const auto &[name, value] : fields(CalibrationRecord{}))
        names << name;
    return names.join(QLatin1Char(','));
}

QString csvRow(const CalibrationRecord &record)
{
    QStringList cells;
    for (const auto &[name, value] : fields(record))
        cells << csvText(value);
    return cells.join(QLatin1Char(','));
}

QString csv(const QList<CalibrationRecord> &records)
{
    QString out = csvHeader() + QLatin1Char('\n');
    for (const CalibrationRecord &r : records)
        out += csvRow(r) + QLatin1Char('\n');
    return out;
}

QJsonObject json(const CalibrationRecord &record)
{
    QJsonObject o;
    for (const auto &[name, value] : fields(record))
        o.insert(name, value);
    // A number like every other: the files keep the coefficient's text as it was computed.
    o.insert(QStringLiteral("coefficient"), opt(record.coefficientValue()));
    return o;
}

} // namespace CalibrationRecordFile
