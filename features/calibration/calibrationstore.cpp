#include "features/calibration/calibrationstore.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Each step takes the schema from the version before it to its own; a fresh file runs them
// all, an older one those it lacks.
const char *const kSteps[][4] = {
    // 1: the records and their two points.
    {"CREATE TABLE calibration ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " utc TEXT NOT NULL,"
     " program_version TEXT NOT NULL,"
     " port TEXT NOT NULL,"
     " baud INTEGER NOT NULL,"
     " address INTEGER NOT NULL,"
     " tag TEXT NOT NULL,"
     " operator TEXT NOT NULL,"
     " buffer_pair TEXT NOT NULL,"
     " coefficient TEXT NOT NULL,"
     " word_written INTEGER,"
     " word_read_back INTEGER,"
     " verified INTEGER NOT NULL,"
     " outside_hint INTEGER NOT NULL)",
     "CREATE TABLE point ("
     " calibration_id INTEGER NOT NULL REFERENCES calibration (id),"
     " kind TEXT NOT NULL CHECK (kind IN ('alkaline', 'acid')),"
     " nominal REAL NOT NULL,"
     " value_at_temperature REAL,"
     " temperature REAL,"
     " raw INTEGER NOT NULL,"
     " settle_s REAL,"
     " spread REAL,"
     " slope_per_min REAL,"
     " before_stable INTEGER NOT NULL,"
     " PRIMARY KEY (calibration_id, kind))",
     nullptr, nullptr},
    // 2: a note per record, the out-of-table mark per point, the list by tag.
    {"ALTER TABLE calibration ADD COLUMN note TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE point ADD COLUMN out_of_table INTEGER NOT NULL DEFAULT 0",
     "CREATE INDEX calibration_by_tag ON calibration (tag, utc)", nullptr},
    // 3: the device the COM label stood for.
    {"ALTER TABLE calibration ADD COLUMN device TEXT NOT NULL DEFAULT ''", nullptr, nullptr,
     nullptr},
};
static_assert(std::size(kSteps) == CalibrationStore::kSchemaVersion);

// A text column is never NULL: Qt binds a null QString as NULL.
QVariant text(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QVariant nullable(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}
QVariant nullable(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}

std::optional<double> optionalDouble(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

std::optional<int> optionalInt(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

const char kSelect[] =
    "SELECT c.id, c.utc, c.program_version, c.port, c.device, c.baud, c.address, c.tag, c.operator,"
    " c.buffer_pair, c.coefficient, c.word_written, c.word_read_back, c.verified,"
    " c.outside_hint, c.note,"
    " a.nominal, a.value_at_temperature, a.temperature, a.out_of_table, a.raw, a.settle_s,"
    " a.spread, a.slope_per_min, a.before_stable,"
    " b.nominal, b.value_at_temperature, b.temperature, b.out_of_table, b.raw, b.settle_s,"
    " b.spread, b.slope_per_min, b.before_stable"
    " FROM calibration c"
    " LEFT JOIN point a ON a.calibration_id = c.id AND a.kind = 'alkaline'"
    " LEFT JOIN point b ON b.calibration_id = c.id AND b.kind = 'acid'";

CalibrationPoint pointAt(const QSqlQuery &q, int at)
{
    CalibrationPoint p;
    p.nominal = q.value(at).toDouble();
    p.valueAtTemperature = optionalDouble(q.value(at + 1));
    p.temperature = optionalDouble(q.value(at + 2));
    p.outOfTable = q.value(at + 3).toBool();
    p.raw = q.value(at + 4).toInt();
    p.settleSeconds = optionalDouble(q.value(at + 5));
    p.spread = optionalDouble(q.value(at + 6));
    p.slopePerMinute = optionalDouble(q.value(at + 7));
    p.beforeStable = q.value(at + 8).toBool();
    return p;
}

CalibrationRecord recordAt(const QSqlQuery &q)
{
    CalibrationRecord r;
    r.id = q.value(0).toLongLong();
    r.utcMs = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
    r.programVersion = q.value(2).toString();
    r.port = q.value(3).toString();
    r.device = q.value(4).toString();
    r.baud = q.value(5).toInt();
    r.address = q.value(6).toInt();
    r.tag = q.value(7).toString();
    r.operatorName = q.value(8).toString();
    r.bufferPair = q.value(9).toString();
    r.coefficient = q.value(10).toString();
    r.wordWritten = optionalInt(q.value(11));
    r.wordReadBack = optionalInt(q.value(12));
    r.verified = q.value(13).toBool();
    r.outsideHint = q.value(14).toBool();
    r.note = q.value(15).toString();
    r.alkaline = pointAt(q, 16);
    r.acid = pointAt(q, 25);
    return r;
}

} // namespace

QString CalibrationStore::defaultPath()
{
    // The window's application data folder (its AppDataLocation, as the application "phcal"),
    // whichever program asks: phcal-cli keeps its records in the same database.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/phcal/calibration.sqlite");
}

CalibrationStore::CalibrationStore(QString path, int busyTimeoutMs)
    : m_path(std::move(path)), m_busyTimeoutMs(busyTimeoutMs)
{
    static QAtomicInt next;
    m_connection = QStringLiteral("calibrationstore-%1").arg(next.fetchAndAddRelaxed(1));
}

CalibrationStore::~CalibrationStore()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

CalibrationStore::Status CalibrationStore::fail(Problem fallback, const QSqlError &error) const
{
    // QSQLITE reports SQLite's extended result codes; the primary code is the low byte.
    enum : int {
        Busy = 5,
        LockedTable = 6,
        ReadOnly = 8,
        IoError = 10,
        Corrupt = 11,
        Full = 13,
        CantOpen = 14,
        NotADb = 26
    };
    Problem p = fallback;
    switch (error.nativeErrorCode().toInt() & 0xFF) {
    case Busy:
    case LockedTable:
        p = Problem::Locked;
        break;
    case ReadOnly:
        p = Problem::ReadOnly;
        break;
    // A write the disk did not take (ENOSPC gives FULL, a write or read refused IOERR): SQLite
    // rolls the transaction back, and the file is as it was.
    case IoError:
    case Full:
        p = Problem::DiskFull;
        break;
    case Corrupt:
    case NotADb:
        p = Problem::Corrupt;
        break;
    case CantOpen:
        p = QFileInfo::exists(m_path) ? Problem::ReadOnly : Problem::CannotOpen;
        break;
    default:
        break;
    }
    return {p, error.text()};
}

namespace {

// Whether this process, as the user it acts for now, may write there.
bool writable(const QString &path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace

CalibrationStore::Status CalibrationStore::open()
{
    if (m_open)
        return {};
    const QFileInfo file(m_path);
    const QString folder = file.absolutePath();
    if (!file.exists()) {
        if (!m_makeWhenMissing)
            return {Problem::Missing, {}};
        if (!QDir().mkpath(folder))
            return {Problem::CannotOpen, QStringLiteral("cannot make the folder %1").arg(folder)};
    }
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        return {Problem::CannotOpen, QStringLiteral("the Qt SQL driver QSQLITE is not installed")};
    // A file another user keeps, or one in a folder this user cannot write, is still read:
    // read-only, and without the WAL's shared-memory file when the folder cannot hold one.
    m_readOnly = file.exists() && (!writable(m_path) || !writable(folder));
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    if (m_readOnly) {
        QUrl uri = QUrl::fromLocalFile(file.absoluteFilePath());
        uri.setQuery(writable(folder) ? QStringLiteral("mode=ro")
                                      : QStringLiteral("mode=ro&immutable=1"));
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        options += QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
    } else {
        db.setDatabaseName(m_path);
    }
    db.setConnectOptions(options);
    if (!db.open())
        return fail(Problem::CannotOpen, db.lastError());

    // Whatever goes wrong from here closes the file again, untouched.
    const auto closeWith = [&db](Status s) {
        db.close();
        return s;
    };
    QSqlQuery q(db);
    // Only SQLite's own word, or the check below, calls a file damaged.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
        return closeWith(fail(Problem::CannotOpen, q.lastError()));
    if (q.value(0).toString() != QLatin1String("ok"))
        return closeWith({Problem::Corrupt, q.value(0).toString()});
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return closeWith(fail(Problem::CannotOpen, q.lastError()));
    if (const Status s = readVersion(); !s.ok())
        return closeWith(s);
    if (!m_readOnly) {
        // Readers go on while a record is written; a file that cannot be written keeps its
        // journal mode, and its writes are refused later with the reason.
        (void)q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        q.finish();
    }
    if (m_foundVersion < kSchemaVersion) {
        if (m_readOnly)
            return closeWith(
                {Problem::OlderSchema,
                 QStringLiteral("schema version %1, read-only here").arg(m_foundVersion)});
        const Status s = migrate();
        if (!s.ok())
            return closeWith(s);
    }
    m_open = true;
    return {};
}

CalibrationStore::Status CalibrationStore::readVersion()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(Problem::CannotOpen, q.lastError());
    m_foundVersion = q.value(0).toInt();
    if (m_foundVersion > kSchemaVersion)
        return {Problem::NewerSchema,
                QStringLiteral("schema version %1, this program knows up to %2")
                    .arg(m_foundVersion)
                    .arg(kSchemaVersion)};
    return {};
}

CalibrationStore::Status CalibrationStore::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // The version is read again under the write lock: another program may have made or
    // upgraded the file since, and then there is nothing left to do.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(Problem::Locked, q.lastError());
    const auto rollBack = [&q](const Status &s) {
        (void)q.exec(QStringLiteral("ROLLBACK"));
        return s;
    };
    const int seen = m_foundVersion;
    if (const Status s = readVersion(); !s.ok())
        return rollBack(s);
    const int from = m_foundVersion;
    // What this program found is what it reports, even when another one upgraded it first.
    m_foundVersion = seen;
    for (int version = from + 1; version <= kSchemaVersion; ++version) {
        for (const char *statement : kSteps[version - 1]) {
            if (statement && !q.exec(QString::fromLatin1(statement)))
                return rollBack(fail(Problem::Refused, q.lastError()));
        }
    }
    if (from < kSchemaVersion &&
        !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)))
        return rollBack(fail(Problem::CannotOpen, q.lastError()));
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollBack(fail(Problem::CannotOpen, q.lastError()));
    return {};
}

CalibrationStore::Status CalibrationStore::add(const CalibrationRecord &record, qint64 *id)
{
    if (const Status s = open(); !s.ok())
        return s;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // IMMEDIATE: the write lock is taken at once, so a busy database waits here, not midway.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(Problem::Locked, q.lastError());
    const auto rollBack = [this, &q](const QSqlError &error) {
        const Status s = fail(Problem::Refused, error);
        (void)q.exec(QStringLiteral("ROLLBACK"));
        return s;
    };
    q.prepare(QStringLiteral(
        "INSERT INTO calibration (utc, program_version, port, device, baud, address, tag,"
        " operator, buffer_pair, coefficient, word_written, word_read_back, verified,"
        " outside_hint, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v :
         {QVariant(CalibrationRecordFile::utcText(record.utcMs)), text(record.programVersion),
          text(record.port), text(record.device), QVariant(record.baud), QVariant(record.address),
          text(record.tag), text(record.operatorName), text(record.bufferPair),
          text(record.coefficient), nullable(record.wordWritten), nullable(record.wordReadBack),
          QVariant(record.verified), QVariant(record.outsideHint), text(record.note)})
        q.addBindValue(v);
    if (!q.exec())
        return rollBack(q.lastError());
    const qint64 newId = q.lastInsertId().toLongLong();
    const QPair<const char *, const CalibrationPoint *> points[] = {{"alkaline", &record.alkaline},
                                                                    {"acid", &record.acid}};
    for (const auto &[kind, p] : points) {
        q.prepare(QStringLiteral(
            "INSERT INTO point (calibration_id, kind, nominal, value_at_temperature, temperature,"
            " out_of_table, raw, settle_s, spread, slope_per_min, before_stable)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v :
             {QVariant(newId), QVariant(QString::fromLatin1(kind)), QVariant(p->nominal),
              nullable(p->valueAtTemperature), nullable(p->temperature), QVariant(p->outOfTable),
              QVariant(p->raw), nullable(p->settleSeconds), nullable(p->spread),
              nullable(p->slopePerMinute), QVariant(p->beforeStable)})
            q.addBindValue(v);
        if (!q.exec())
            return rollBack(q.lastError());
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollBack(q.lastError());
    if (id)
        *id = newId;
    return {};
}

CalibrationStore::Status CalibrationStore::list(const RecordFilter &filter,
                                                QList<CalibrationRecord> *records)
{
    records->clear();
    if (const Status s = open(); !s.ok())
        return s;
    QStringList where;
    QVariantList values;
    if (!filter.tag.isEmpty()) {
        where << QStringLiteral("c.tag = ?");
        values << filter.tag;
    }
    if (filter.address) {
        where << QStringLiteral("c.address = ?");
        values << *filter.address;
    }
    QString sql = QString::fromLatin1(kSelect);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Every time is UTC in one fixed form, so the text sorts as the time does.
    sql += QStringLiteral(" ORDER BY c.utc DESC, c.id DESC");
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!q.exec())
        return fail(Problem::Refused, q.lastError());
    while (q.next())
        records->append(recordAt(q));
    return {};
}

CalibrationStore::Status CalibrationStore::record(qint64 id,
                                                  std::optional<CalibrationRecord> *record)
{
    record->reset();
    if (const Status s = open(); !s.ok())
        return s;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QString::fromLatin1(kSelect) + QStringLiteral(" WHERE c.id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return fail(Problem::Refused, q.lastError());
    if (q.next())
        *record = recordAt(q);
    return {};
}

// What the store's trouble is, said to the operator in the locale's language.
class ProblemText {
    Q_DECLARE_TR_FUNCTIONS(ProblemText)
};

QString describe(CalibrationStore::Problem problem)
{
    switch (problem) {
    case CalibrationStore::Problem::None:
        return ProblemText::tr("no problem");
    case CalibrationStore::Problem::Locked:
        return ProblemText::tr("the records database is in use by another program; close it and "
                               "try again");
    case CalibrationStore::Problem::ReadOnly:
        return ProblemText::tr("the records database cannot be written (read-only file or "
                               "folder); check its permissions");
    case CalibrationStore::Problem::Corrupt:
        return ProblemText::tr("the records database is damaged or not a database; it was left "
                               "as it is, restore it from a backup or move it away");
    case CalibrationStore::Problem::NewerSchema:
        return ProblemText::tr("the records database was written by a newer version of phcal; "
                               "it was left as it is, use that version");
    case CalibrationStore::Problem::CannotOpen:
        return ProblemText::tr("the records database cannot be opened or made; check the folder");
    case CalibrationStore::Problem::DiskFull:
        return ProblemText::tr("the disk of the records database is full or failed a write; the "
                               "database is intact: free some space or check the disk, then try "
                               "again");
    case CalibrationStore::Problem::Refused:
        return ProblemText::tr("the records database refused the record");
    case CalibrationStore::Problem::Missing:
        return ProblemText::tr("there is no records database there; check the name (a "
                               "calibration makes it)");
    case CalibrationStore::Problem::OlderSchema:
        return ProblemText::tr("the records database has an older schema and cannot be brought "
                               "up to date here; its owner runs phcal-cli records --migrate");
    }
    return {};
}

QString describe(const CalibrationStore::Status &status)
{
    if (status.detail.isEmpty())
        return describe(status.problem);
    return ProblemText::tr("%1 (%2)").arg(describe(status.problem), status.detail);
}
