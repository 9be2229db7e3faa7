#include "features/calibration/calibrationrecord.h"

#include "features/stream/exchangecsv.h"
#include "text/fieldnumber.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPair>
#include <QStringList>

#include <cmath>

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
    // Added since the first files: at the end, so a reader by position reads on as it did.
    f.append({QStringLiteral("device"), r.device});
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

namespace {

// What the reader's trouble is, in the locale's language.
class ReadText {
    Q_DECLARE_TR_FUNCTIONS(ReadText)
};

// One record's fields, from a CSV row under its header or from a JSON object, each taken as
// its column's kind; the first that is not becomes the error.
class Row {
public:
    Row(const QStringList &header, const QStringList &cells)
    {
        for (qsizetype i = 0; i < header.size(); ++i)
            m_cells.insert(header[i], cells.value(i));
    }
    explicit Row(QJsonObject object) : m_json(std::move(object)), m_isJson(true) {}

    QString error() const { return m_error; }

    QString text(const QString &name)
    {
        if (!m_isJson)
            return m_cells.value(name);
        const QJsonValue v = m_json.value(name);
        if (!v.isString() && !v.isNull() && !v.isUndefined())
            fail(name, ReadText::tr("is not a text"));
        return v.toString();
    }
    // None for an empty field, or null.
    std::optional<double> number(const QString &name)
    {
        if (m_isJson) {
            const QJsonValue v = m_json.value(name);
            if (v.isDouble())
                return v.toDouble();
            if (!v.isNull() && !v.isUndefined())
                fail(name, ReadText::tr("is not a number"));
            return std::nullopt;
        }
        const QString cell = m_cells.value(name);
        if (cell.isEmpty())
            return std::nullopt;
        const std::optional<double> v = fieldNumber(cell);
        if (!v)
            fail(name, ReadText::tr("is not a number"));
        return v;
    }
    std::optional<int> whole(const QString &name)
    {
        const std::optional<double> v = number(name);
        if (v && (*v != std::floor(*v) || std::abs(*v) > 2147483647.0)) {
            fail(name, ReadText::tr("is not a whole number"));
            return std::nullopt;
        }
        return v ? std::optional<int>(int(*v)) : std::nullopt;
    }
    int required(const QString &name)
    {
        const std::optional<int> v = whole(name);
        if (!v)
            fail(name, ReadText::tr("is missing"));
        return v.value_or(0);
    }
    bool flag(const QString &name)
    {
        if (m_isJson) {
            const QJsonValue v = m_json.value(name);
            if (!v.isBool())
                fail(name, ReadText::tr("is not true or false"));
            return v.toBool();
        }
        const QString cell = m_cells.value(name);
        if (cell != QLatin1String("yes") && cell != QLatin1String("no"))
            fail(name, ReadText::tr("is not yes or no"));
        return cell == QLatin1String("yes");
    }
    // As the computation wrote it (a float's 7 digits): in JSON it is its number.
    QString coefficient()
    {
        const QString name = QStringLiteral("coefficient");
        if (!m_isJson)
            return text(name);
        const std::optional<double> v = number(name);
        return v ? QString::number(double(float(*v)), 'g', 7) : QString();
    }
    qint64 utc()
    {
        const QDateTime t = QDateTime::fromString(text(QStringLiteral("utc")), Qt::ISODateWithMs);
        if (!t.isValid())
            fail(QStringLiteral("utc"), ReadText::tr("is not an ISO 8601 time"));
        return t.toMSecsSinceEpoch();
    }

private:
    void fail(const QString &name, const QString &what)
    {
        if (m_error.isEmpty())
            m_error = name + QLatin1Char(' ') + what;
    }

    QHash<QString, QString> m_cells;
    QJsonObject m_json;
    bool m_isJson = false;
    QString m_error;
};

CalibrationPoint pointOf(Row &row, const QString &prefix)
{
    CalibrationPoint p;
    p.nominal = row.number(prefix + QStringLiteral("nominal")).value_or(0);
    p.valueAtTemperature = row.number(prefix + QStringLiteral("value_at_temperature"));
    p.temperature = row.number(prefix + QStringLiteral("temperature"));
    p.outOfTable = row.flag(prefix + QStringLiteral("out_of_table"));
    p.raw = row.required(prefix + QStringLiteral("raw"));
    p.settleSeconds = row.number(prefix + QStringLiteral("settle_s"));
    p.spread = row.number(prefix + QStringLiteral("spread"));
    p.slopePerMinute = row.number(prefix + QStringLiteral("slope_per_min"));
    p.beforeStable = row.flag(prefix + QStringLiteral("before_stable"));
    return p;
}

// The record of a row; the line's error when a field is not of its kind, or the tag is none.
ReadError recordOf(Row &row, qsizetype line, QList<CalibrationRecord> *records)
{
    CalibrationRecord r;
    r.utcMs = row.utc();
    r.programVersion = row.text(QStringLiteral("program_version"));
    r.port = row.text(QStringLiteral("port"));
    r.device = row.text(QStringLiteral("device"));
    r.baud = row.required(QStringLiteral("baud"));
    r.address = row.required(QStringLiteral("address"));
    r.tag = row.text(QStringLiteral("tag"));
    r.operatorName = row.text(QStringLiteral("operator"));
    r.bufferPair = row.text(QStringLiteral("buffer_pair"));
    r.alkaline = pointOf(row, QStringLiteral("alkaline_"));
    r.acid = pointOf(row, QStringLiteral("acid_"));
    r.coefficient = row.coefficient();
    r.wordWritten = row.whole(QStringLiteral("word_written"));
    r.wordReadBack = row.whole(QStringLiteral("word_read_back"));
    r.verified = row.flag(QStringLiteral("verified"));
    r.outsideHint = row.flag(QStringLiteral("outside_hint"));
    r.note = row.text(QStringLiteral("note"));
    if (!row.error().isEmpty())
        return {line, row.error()};
    if (r.tag.isEmpty())
        return {line, ReadText::tr("tag is missing")};
    records->append(r);
    return {};
}

// The header of this version, or of an earlier one: the columns added since may be missing,
// and read as none (an empty text, no value, no).
bool knownHeader(const QStringList &header)
{
    static const QStringList added{QStringLiteral("device")};
    const QStringList all = csvHeader().split(QLatin1Char(','));
    QStringList expected;
    for (const QString &name : all)
        if (header.contains(name) || !added.contains(name))
            expected << name;
    return header == expected;
}

ReadError readInto(const QByteArray &file, QList<CalibrationRecord> *records)
{
    const QString text = QString::fromUtf8(file);
    if (text.trimmed().isEmpty())
        return {0, ReadText::tr("holds no record")};
    // JSON: one object a line, as records --json and calibrate --json give them.
    if (text.trimmed().startsWith(QLatin1Char('{'))) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            QJsonParseError parsed;
            const QJsonDocument doc = QJsonDocument::fromJson(lines[i].toUtf8(), &parsed);
            if (!doc.isObject())
                return {i + 1, ReadText::tr("is not a JSON object (%1)").arg(parsed.errorString())};
            // A failure's own line, {"error": ..., "exit": N}, is no record.
            if (doc.object().contains(QStringLiteral("error")))
                continue;
            Row row(doc.object());
            if (const ReadError e = recordOf(row, i + 1, records); !e.ok())
                return e;
        }
        if (records->isEmpty())
            return {0, ReadText::tr("holds no record")};
    } else {
        qsizetype open = 0;
        const QList<ExchangeCsv::CsvRow> rows = ExchangeCsv::parseRows(text, &open);
        if (open > 0)
            return {open, ReadText::tr("a quote is not closed")};
        if (rows.isEmpty() || !knownHeader(rows.first().fields))
            return {1, ReadText::tr("is not the header of the records' CSV (%1)").arg(csvHeader())};
        const QStringList header = rows.first().fields;
        for (const ExchangeCsv::CsvRow &csvRow : rows.mid(1)) {
            if (csvRow.fields.size() != header.size())
                return {csvRow.line, ReadText::tr("has %1 fields, not %2")
                                         .arg(csvRow.fields.size())
                                         .arg(header.size())};
            Row row(header, csvRow.fields);
            if (const ReadError e = recordOf(row, csvRow.line, records); !e.ok())
                return e;
        }
        // The header alone is an export of no records: nothing to take in, and no fault.
    }
    return {};
}

} // namespace

QString ReadError::describe() const
{
    return line > 0 ? ReadText::tr("line %1: %2").arg(line).arg(what) : what;
}

ReadError read(const QByteArray &file, QList<CalibrationRecord> *records)
{
    records->clear();
    const ReadError e = readInto(file, records);
    // All or none: a file with a fault is not half taken in.
    if (!e.ok())
        records->clear();
    return e;
}

} // namespace CalibrationRecordFile
