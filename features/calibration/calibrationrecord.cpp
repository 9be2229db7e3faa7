#include "features/calibration/calibrationrecord.h"

#include "files/exchangecsv.h"
#include "text/fieldnumber.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPair>
#include <QStringList>
#include <QTimeZone>

#include <cmath>

std::optional<double> CalibrationRecord::coefficientValue() const
{
    return fieldNumber(coefficient);
}

std::optional<double> CalibrationPoint::error() const
{
    if (!shownPh)
        return std::nullopt;
    // Rounded as the readings are kept: 4.02 shown in 4.006 is 0.014, not 0.01399999.
    return std::round((*shownPh - valueAtTemperature.value_or(nominal)) * 1000) / 1000;
}

QString acceptanceWord(Acceptance verdict)
{
    switch (verdict) {
    case Acceptance::None:
        return {};
    case Acceptance::Pass:
        return QStringLiteral("pass");
    case Acceptance::Adjusted:
        return QStringLiteral("adjusted");
    case Acceptance::Fail:
        return QStringLiteral("fail");
    }
    return {};
}

Acceptance acceptanceOf(const QString &word)
{
    for (const Acceptance v : {Acceptance::Pass, Acceptance::Adjusted, Acceptance::Fail})
        if (word == acceptanceWord(v))
            return v;
    return Acceptance::None;
}

namespace {

bool within(const std::optional<double> &error, double limit)
{
    // A hair of rounding at the limit itself counts as inside: 0.05 off at 0.05 passes.
    return error && std::abs(*error) <= limit + 1e-9;
}

} // namespace

bool CalibrationRecord::foundInside() const
{
    return within(alkaline.error(), acceptLimit) && within(acid.error(), acceptLimit);
}

bool CalibrationRecord::leftInside() const
{
    return check.nominal > 0 && within(check.error(), acceptLimit);
}

Acceptance CalibrationRecord::judge() const
{
    if (!leftInside())
        return Acceptance::Fail;
    return foundInside() ? Acceptance::Pass : Acceptance::Adjusted;
}

qint64 CalibrationRecord::dueUtcMs() const
{
    return utcMs + qint64(intervalDays) * 24 * 3600 * 1000;
}

namespace CalibrationRecordFile {

namespace {

// A column of the files: its name and the record's value; a time keeps its instant too, for
// the canonical form's own spelling of it.
struct Field {
    QString name;
    QJsonValue value;
    std::optional<qint64> timeMs;
};
using Fields = QList<Field>;

QJsonValue opt(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue opt(const std::optional<int> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue opt(const std::optional<qint64> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}
// A date or a text that may be unknown: empty is none.
QJsonValue optText(const QString &v)
{
    return v.isEmpty() ? QJsonValue() : QJsonValue(v);
}

Field time(const QString &name, qint64 ms)
{
    return {name, utcText(ms), ms};
}
Field optTime(const QString &name, qint64 ms)
{
    return ms == 0 ? Field{name, QJsonValue(), std::nullopt} : time(name, ms);
}

// A point's columns under its prefix; all none for a point not taken (the check of a record
// from before it was kept).
void appendPoint(Fields &f, const QString &prefix, const CalibrationPoint &p, bool taken,
                 bool first)
{
    const auto add = [&](const char *name, const QJsonValue &v) {
        f.append({prefix + QLatin1String(name), taken ? v : QJsonValue(), std::nullopt});
    };
    if (first) {
        add("nominal", p.nominal);
        add("value_at_temperature", opt(p.valueAtTemperature));
        add("temperature", opt(p.temperature));
        add("out_of_table", p.outOfTable);
        add("raw", p.raw);
        add("settle_s", opt(p.settleSeconds));
        add("spread", opt(p.spread));
        add("slope_per_min", opt(p.slopePerMinute));
        add("before_stable", p.beforeStable);
    } else {
        add("shown_ph", opt(p.shownPh));
        add("lot", optText(p.lot));
        add("lot_expiry", optText(p.lotExpiry));
    }
}

// Every column of the files in their order, with the record's value; one list for the CSV
// header, its rows, the JSON and the canonical content, so they never disagree. Columns added
// since the first files come at the end, so a reader by position reads on as it did.
Fields fields(const CalibrationRecord &r)
{
    const auto field = [](const char *name, const QJsonValue &v) {
        return Field{QLatin1String(name), v, std::nullopt};
    };
    Fields f{
        // A record not stored has no number: none, never 0.
        field("id", r.id > 0 ? QJsonValue(r.id) : QJsonValue()),
        time(QStringLiteral("utc"), r.utcMs),
        field("program_version", r.programVersion),
        field("port", r.port),
        field("baud", r.baud),
        field("address", r.address),
        field("tag", r.tag),
        field("operator", r.operatorName),
        field("buffer_pair", r.bufferPair),
    };
    appendPoint(f, QStringLiteral("alkaline_"), r.alkaline, true, true);
    appendPoint(f, QStringLiteral("acid_"), r.acid, true, true);
    f.append(field("coefficient", r.coefficient));
    f.append(field("word_written", opt(r.wordWritten)));
    f.append(field("word_read_back", opt(r.wordReadBack)));
    f.append(field("verified", r.verified));
    f.append(field("outside_hint", r.outsideHint));
    f.append(field("note", r.note));
    f.append(field("device", r.device));
    appendPoint(f, QStringLiteral("alkaline_"), r.alkaline, true, false);
    appendPoint(f, QStringLiteral("acid_"), r.acid, true, false);
    f.append(field("found_word", opt(r.foundWord)));
    const bool checked = r.check.nominal > 0;
    appendPoint(f, QStringLiteral("check_"), r.check, checked, true);
    appendPoint(f, QStringLiteral("check_"), r.check, checked, false);
    f.append(field("accept_limit", r.acceptLimit));
    f.append(field("acceptance", optText(acceptanceWord(r.verdict))));
    f.append(field("interval_days", r.intervalDays));
    f.append(field("expired_reason", r.expiredReason));
    f.append(field("stored_by", r.storedBy));
    f.append(optTime(QStringLiteral("entered_utc"), r.enteredUtcMs));
    f.append(field("corrects", opt(r.corrects)));
    f.append(field("correction_reason", r.correctionReason));
    f.append(optTime(QStringLiteral("chained_utc"), r.chainedUtcMs));
    f.append(field("provenance_hash", r.provenanceHash));
    f.append(field("previous_hash", r.previousHash));
    f.append(field("hash", optText(r.hash)));
    return f;
}

// The columns that are not a record's content but its place in the chain.
bool isHash(const QString &name)
{
    return name == QLatin1String("hash");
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
    for (const Field &f : fields(CalibrationRecord{}))
        names << f.name;
    return names.join(QLatin1Char(','));
}

QString csvRow(const CalibrationRecord &record)
{
    QStringList cells;
    for (const Field &f : fields(record))
        cells << csvText(f.value);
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
    for (const Field &f : fields(record))
        o.insert(f.name, f.value);
    // A number like every other: the files keep the coefficient's text as it was computed.
    o.insert(QStringLiteral("coefficient"), opt(record.coefficientValue()));
    // What the fields give, for a reader's convenience: not read back, not in the hash.
    o.insert(QStringLiteral("alkaline_error"), opt(record.alkaline.error()));
    o.insert(QStringLiteral("acid_error"), opt(record.acid.error()));
    o.insert(QStringLiteral("check_error"), opt(record.check.error()));
    o.insert(QStringLiteral("due"),
             QDateTime::fromMSecsSinceEpoch(record.dueUtcMs(), QTimeZone::utc())
                 .date()
                 .toString(Qt::ISODate));
    return o;
}

namespace {

// RFC 8259's text with the least escaping: the quotation mark, the reverse solidus and
// control characters (\b \f \n \r \t, the others \u00XX); everything else as it is.
QByteArray canonicalText(const QString &text)
{
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uchar(c) < 0x20)
                out +=
                    QStringLiteral("\\u%1").arg(int(uchar(c)), 4, 16, QLatin1Char('0')).toLatin1();
            else
                out += c;
        }
    }
    return out + '"';
}

QByteArray canonicalValue(const Field &f)
{
    if (f.timeMs)
        return canonicalText(QDateTime::fromMSecsSinceEpoch(*f.timeMs, QTimeZone::utc())
                                 .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
    switch (f.value.type()) {
    case QJsonValue::Bool:
        return f.value.toBool() ? "true" : "false";
    case QJsonValue::Double:
        return QString::number(f.value.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
    case QJsonValue::String:
        return canonicalText(f.value.toString());
    default:
        return "null";
    }
}

} // namespace

QByteArray canonical(const CalibrationRecord &record)
{
    QByteArray out = "{";
    for (const Field &f : fields(record)) {
        if (isHash(f.name))
            continue;
        if (out.size() > 1)
            out += ',';
        out += canonicalText(f.name) + ':' + canonicalValue(f);
    }
    return out + '}';
}

QString hashOf(const CalibrationRecord &record)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(canonical(record), QCryptographicHash::Sha256).toHex());
}

namespace {

// What the reader's trouble is, in the locale's language.
class ReadText {
    Q_DECLARE_TR_FUNCTIONS(ReadText)
};

// A column added after the first files: from "device" on.
bool laterColumn(const QString &name)
{
    static const QStringList later = [] {
        const QStringList all = csvHeader().split(QLatin1Char(','));
        return all.mid(all.indexOf(QStringLiteral("device")));
    }();
    return later.contains(name);
}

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
    // A column of a later version than the file: none.
    bool has(const QString &name) const
    {
        return m_isJson ? m_json.contains(name) : m_cells.contains(name);
    }
    bool flag(const QString &name)
    {
        if (!has(name) && laterColumn(name))
            return false;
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
    // None (0) for an empty field.
    qint64 time(const QString &name)
    {
        const QString t = text(name);
        if (t.isEmpty())
            return 0;
        const QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!d.isValid())
            fail(name, ReadText::tr("is not an ISO 8601 time"));
        return d.toMSecsSinceEpoch();
    }
    qint64 utc()
    {
        const QDateTime t = QDateTime::fromString(text(QStringLiteral("utc")), Qt::ISODateWithMs);
        if (!t.isValid())
            fail(QStringLiteral("utc"), ReadText::tr("is not an ISO 8601 time"));
        return t.toMSecsSinceEpoch();
    }

    void fail(const QString &name, const QString &what)
    {
        if (m_error.isEmpty())
            m_error = name + QLatin1Char(' ') + what;
    }

private:
    QHash<QString, QString> m_cells;
    QJsonObject m_json;
    bool m_isJson = false;
    QString m_error;
};

void pointAddedOf(Row &row, const QString &prefix, CalibrationPoint *p)
{
    p->shownPh = row.number(prefix + QStringLiteral("shown_ph"));
    p->lot = row.text(prefix + QStringLiteral("lot"));
    p->lotExpiry = row.text(prefix + QStringLiteral("lot_expiry"));
    if (!p->lotExpiry.isEmpty() && !QDate::fromString(p->lotExpiry, Qt::ISODate).isValid())
        row.fail(prefix + QStringLiteral("lot_expiry"), ReadText::tr("is not a date (YYYY-MM-DD)"));
}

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
    pointAddedOf(row, prefix, &p);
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
    r.foundWord = row.whole(QStringLiteral("found_word"));
    if (row.number(QStringLiteral("check_nominal")))
        r.check = pointOf(row, QStringLiteral("check_"));
    if (const auto limit = row.number(QStringLiteral("accept_limit")))
        r.acceptLimit = *limit;
    r.verdict = acceptanceOf(row.text(QStringLiteral("acceptance")));
    if (const auto days = row.whole(QStringLiteral("interval_days")))
        r.intervalDays = *days;
    r.expiredReason = row.text(QStringLiteral("expired_reason"));
    r.storedBy = row.text(QStringLiteral("stored_by"));
    r.enteredUtcMs = row.time(QStringLiteral("entered_utc"));
    r.corrects = row.whole(QStringLiteral("corrects"));
    r.correctionReason = row.text(QStringLiteral("correction_reason"));
    r.chainedUtcMs = row.time(QStringLiteral("chained_utc"));
    r.provenanceHash = row.text(QStringLiteral("provenance_hash"));
    // The links a record had are those of the store it came from: the store it enters gives
    // it its own, and keeps the hash it carried as its provenance.
    r.previousHash = row.text(QStringLiteral("previous_hash"));
    r.hash = row.text(QStringLiteral("hash"));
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
    const QStringList all = csvHeader().split(QLatin1Char(','));
    QStringList expected;
    for (const QString &name : all)
        if (header.contains(name) || !laterColumn(name))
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
