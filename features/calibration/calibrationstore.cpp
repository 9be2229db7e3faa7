/*
 * Stores calibration records as a hash chain in a SQLite file or a PostgreSQL database, the choice
 * made once from the form of the location. The store opens itself on first use: it checks the
 * schema version, migrates an older schema where that is allowed, and only then counts as open. A
 * write takes the write lock, reads the last id and hash, links and hashes the new record, inserts
 * it with its two points and commits. Reads share one SELECT whose aliased columns are turned back
 * into records by name, so the column lists and the row readers must change together. Driver
 * errors are sorted into a small set of problems, which are worded for the operator at the end.
 */
#include "features/calibration/calibrationstore.h"

#include "features/calibration/recordsschema.h"
#include "files/filemodes.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// A text column is never NULL: Qt binds a null QString as NULL.
QVariant text(const QString &s)
{
    // A null QString becomes an empty string here, so on reading back the two cannot be told
    // apart.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// An unknown value is bound as SQL NULL and not as 0, because 0 can be a real reading.
// optionalDouble() and optionalInt() are the way back.
template <typename T> QVariant nullable(const std::optional<T> &v)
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

// The reverse of timeText(): NULL or an empty text is 0, the records' mark for "no time". The
// stored text carries its UTC offset, so "1970-01-01T00:00:01.500+00:00" reads back as 1500
// whatever the machine's time zone.
qint64 timeOf(const QVariant &v)
{
    const QString t = v.toString();
    return t.isEmpty() ? 0 : QDateTime::fromString(t, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// 0 means "not set" and becomes NULL, where utcText(0) would store a real looking time in 1970.
// Used for chained_utc, which stays NULL for a record that was chained as it was stored.
QVariant timeText(qint64 ms)
{
    return ms == 0 ? QVariant() : QVariant(CalibrationRecordFile::utcText(ms));
}

using Columns = QList<QPair<const char *, QVariant>>;

// A point's columns, in the point table (prefix empty) or as the check's in the record's.
Columns pointColumns(const CalibrationPoint &p, bool taken)
{
    // With taken false every value turns into NULL, texts and flags included, while the names stay
    // the same. That lets callers that need only the names pass an empty point.
    const auto v = [taken](const QVariant &value) { return taken ? value : QVariant(); };
    // These names serve the INSERT, the SELECT and, with "check_" in front, the check's columns in
    // the calibration table. pointAt() spells them out again, so a column added here needs a line
    // there and a step in the schema.
    return {{"nominal", v(p.nominal)},
            {"value_at_temperature", v(nullable(p.valueAtTemperature))},
            {"temperature", v(nullable(p.temperature))},
            {"out_of_table", v(p.outOfTable)},
            {"raw", v(p.raw)},
            {"settle_s", v(nullable(p.settleSeconds))},
            {"spread", v(nullable(p.spread))},
            {"slope_per_min", v(nullable(p.slopePerMinute))},
            {"before_stable", v(p.beforeStable)},
            {"shown_ph", v(nullable(p.shownPh))},
            {"lot", v(text(p.lot))},
            {"lot_expiry", v(text(p.lotExpiry))}};
}

// The record's own columns (the points of the pair go into the point table).
Columns recordColumns(const CalibrationRecord &r)
{
    // Names and values stay in pairs, so the INSERT built from this list cannot bind a value to
    // the wrong column. recordAt() reads the same names back one by one.
    Columns c{{"id", r.id},
              {"utc", CalibrationRecordFile::utcText(r.utcMs)},
              {"program_version", text(r.programVersion)},
              {"port", text(r.port)},
              {"device", text(r.device)},
              {"baud", r.baud},
              {"address", r.address},
              {"tag", text(r.tag)},
              {"operator", text(r.operatorName)},
              {"buffer_pair", text(r.bufferPair)},
              {"coefficient", text(r.coefficient)},
              {"word_written", nullable(r.wordWritten)},
              {"word_read_back", nullable(r.wordReadBack)},
              {"verified", r.verified},
              {"outside_hint", r.outsideHint},
              {"note", text(r.note)},
              {"found_word", nullable(r.foundWord)}};
    // Columns holds bare char pointers, so the prefixed names need storage that outlives this
    // call. The static list is built once and keeps the bytes behind constData() alive.
    static const QByteArrayList checkNames = [] {
        QByteArrayList names;
        for (const auto &[name, value] : pointColumns({}, false))
            names << QByteArray("check_") + name;
        return names;
    }();
    // A nominal of 0 means no check was taken, and then all of its columns are NULL. A check in a
    // 6.86 buffer stores 6.86 in check_nominal, the column recordAt() tests to tell the two cases
    // apart.
    const Columns check = pointColumns(r.check, r.check.nominal > 0);
    for (qsizetype i = 0; i < check.size(); ++i)
        c.append({checkNames[i].constData(), check[i].second});
    c.append({{"accept_limit", r.acceptLimit},
              {"acceptance", text(acceptanceWord(r.verdict))},
              {"interval_days", r.intervalDays},
              {"expired_reason", text(r.expiredReason)},
              {"stored_by", text(r.storedBy)},
              {"entered_utc", text(CalibrationRecordFile::utcText(r.enteredUtcMs))},
              {"corrects", nullable(r.corrects)},
              {"correction_reason", text(r.correctionReason)},
              {"chained_utc", timeText(r.chainedUtcMs)},
              {"provenance_hash", text(r.provenanceHash)},
              {"previous_hash", text(r.previousHash)},
              {"hash", text(r.hash)}});
    return c;
}

// Builds the SELECT from the same column lists the INSERT uses, with an alias for each table:
// "lot" of the alkaline point comes back as a_lot, that of the acid point as b_lot, and the
// check's as c_check_lot. The left joins keep a calibration in the result even when a point row is
// absent. Callers append their own WHERE and ORDER BY, in terms of c.
QString selectSql()
{
    QStringList cols;
    for (const auto &[name, value] : recordColumns({}))
        cols << QStringLiteral("c.%1 AS c_%1").arg(QLatin1String(name));
    for (const char *p : {"a", "b"})
        for (const auto &[name, value] : pointColumns({}, false))
            cols << QStringLiteral("%1.%2 AS %1_%2").arg(QLatin1String(p), QLatin1String(name));
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM calibration c"
                          " LEFT JOIN point a ON a.calibration_id = c.id AND a.kind = 'alkaline'"
                          " LEFT JOIN point b ON b.calibration_id = c.id AND b.kind = 'acid'");
}

// The rows of a query of selectSql(), their columns found by name in the query's record taken
// once: QSqlQuery::value(name) builds the driver's whole record at each call (QPSQL), which
// made a list or a walk of 100,000 records take minutes.
class Row {
public:
    // Make it after the query has been executed, since the result's columns are looked up here. It
    // holds a reference to the query, which must outlive it, and value() reads whatever row the
    // query stands on.
    explicit Row(const QSqlQuery &q) : m_q(q), m_columns(q.record()) {}
    // A name that is not in the result gives index -1 and so an invalid QVariant, which reads as
    // NULL, 0 or an empty text. A misspelled column therefore shows up as a missing value and not
    // as an error.
    QVariant value(const QString &name) const { return m_q.value(m_columns.indexOf(name)); }

private:
    const QSqlQuery &m_q;
    QSqlRecord m_columns;
};

// Reads one point from the current row; the prefix picks which of the three: "a_" alkaline, "b_"
// acid, "c_check_" the check. NULL in a plain number or flag becomes 0 or false, and in an
// optional it stays unknown.
CalibrationPoint pointAt(const Row &q, const QString &prefix)
{
    const auto v = [&](const char *name) { return q.value(prefix + QLatin1String(name)); };
    CalibrationPoint p;
    p.nominal = v("nominal").toDouble();
    p.valueAtTemperature = optionalDouble(v("value_at_temperature"));
    p.temperature = optionalDouble(v("temperature"));
    p.outOfTable = v("out_of_table").toBool();
    p.raw = v("raw").toInt();
    p.settleSeconds = optionalDouble(v("settle_s"));
    p.spread = optionalDouble(v("spread"));
    p.slopePerMinute = optionalDouble(v("slope_per_min"));
    p.beforeStable = v("before_stable").toBool();
    p.shownPh = optionalDouble(v("shown_ph"));
    p.lot = v("lot").toString();
    p.lotExpiry = v("lot_expiry").toString();
    return p;
}

// Rebuilds a whole record from the current row. The hash is taken as stored and not computed
// again, so a caller who wants to prove the chain has to compare it with hashOf() itself.
CalibrationRecord recordAt(const Row &q)
{
    const auto v = [&](const char *name) {
        return q.value(QLatin1String("c_") + QLatin1String(name));
    };
    CalibrationRecord r;
    r.id = v("id").toLongLong();
    r.utcMs = timeOf(v("utc"));
    r.programVersion = v("program_version").toString();
    r.port = v("port").toString();
    r.device = v("device").toString();
    r.baud = v("baud").toInt();
    r.address = v("address").toInt();
    r.tag = v("tag").toString();
    r.operatorName = v("operator").toString();
    r.bufferPair = v("buffer_pair").toString();
    r.coefficient = v("coefficient").toString();
    r.wordWritten = optionalInt(v("word_written"));
    r.wordReadBack = optionalInt(v("word_read_back"));
    r.verified = v("verified").toBool();
    r.outsideHint = v("outside_hint").toBool();
    r.note = v("note").toString();
    r.alkaline = pointAt(q, QStringLiteral("a_"));
    r.acid = pointAt(q, QStringLiteral("b_"));
    r.foundWord = optionalInt(v("found_word"));
    // Without a check the default point stays in place, with nominal 0, so a record reads back as
    // it was given to recordColumns().
    if (!v("check_nominal").isNull())
        r.check = pointAt(q, QStringLiteral("c_check_"));
    r.acceptLimit = v("accept_limit").toDouble();
    r.verdict = acceptanceOf(v("acceptance").toString());
    r.intervalDays = v("interval_days").toInt();
    r.expiredReason = v("expired_reason").toString();
    r.storedBy = v("stored_by").toString();
    r.enteredUtcMs = timeOf(v("entered_utc"));
    // Record ids are 64 bits wide, so this does not go through optionalInt(), which would cut them
    // to an int.
    if (!v("corrects").isNull())
        r.corrects = v("corrects").toLongLong();
    r.correctionReason = v("correction_reason").toString();
    r.chainedUtcMs = timeOf(v("chained_utc"));
    r.provenanceHash = v("provenance_hash").toString();
    r.previousHash = v("previous_hash").toString();
    r.hash = v("hash").toString();
    return r;
}

} // namespace

// On a Linux desktop this is usually ~/.local/share/phcal/calibration.sqlite. The generic location
// contains no application name, which is why two programs with different names arrive at the same
// file. openSqlite() compares the path with this one to decide on private permissions.
QString CalibrationStore::defaultPath()
{
    // The window's application data folder (its AppDataLocation, as the application "phcal"),
    // whichever program asks: phcal-cli keeps its records in the same database.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/phcal/calibration.sqlite");
}

// Both schemes that libpq accepts count, in lower case. Any other text, even one that looks like a
// URL, is taken as the path of a SQLite file.
bool CalibrationStore::isPostgresUrl(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

// Opens nothing; the first open(), add() or query does. The dialect is read from m_path because
// path has been moved from by then, so m_path must stay declared before m_dialect: members are
// initialised in the order of their declaration.
CalibrationStore::CalibrationStore(QString path, int busyTimeoutMs)
    : m_path(std::move(path)), m_busyTimeoutMs(busyTimeoutMs),
      m_dialect(isPostgresUrl(m_path) ? Dialect::PostgreSQL : Dialect::SQLite)
{
    static QAtomicInt next;
    // Qt keeps connections in one registry for the whole process, and adding a name twice replaces
    // the first connection. The counter gives each store its own name, so several can be open side
    // by side.
    m_connection = QStringLiteral("calibrationstore-%1").arg(next.fetchAndAddRelaxed(1));
}

CalibrationStore::~CalibrationStore()
{
    // A store that was never opened has no connection to remove. The false argument fetches the
    // handle without opening the database just to close it.
    if (QSqlDatabase::contains(m_connection)) {
        // The handle is a temporary that is gone at the end of this statement. removeDatabase()
        // needs that: a QSqlDatabase or query still alive would leave the connection in use.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString CalibrationStore::shownLocation() const
{
    if (m_dialect == Dialect::SQLite)
        return m_path;
    // Never a password in a message.
    QUrl url(m_path);
    url.setPassword({});
    return url.toString();
}

// Turns a driver error into a Problem the operator can act on, with the driver's own words as the
// detail. The fallback is what the caller was attempting; it stays when the code says nothing more
// specific.
CalibrationStore::Status CalibrationStore::fail(Problem fallback, const QSqlError &error) const
{
    if (m_dialect == Dialect::PostgreSQL)
        return failPostgres(fallback, error);
    // QSQLITE reports SQLite's extended result codes; the primary code is the low byte.
    enum : int {
        Busy = 5,
        LockedTable = 6,
        ReadOnly = 8,
        IoError = 10,
        Corrupt = 11,
        Full = 13,
        CantOpen = 14,
        Constraint = 19,
        NotADb = 26
    };
    Problem p = fallback;
    // Masking with 0xFF folds the extended codes into their family: 517 (a busy snapshot) is 2 *
    // 256 + 5 and gives 5, Busy; 778 (a failed write) is 3 * 256 + 10 and gives 10, IoError.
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
        // SQLite gives the same code for a file it may not open and for one that is not there. If
        // the file exists the trouble is put down to permissions, otherwise to the path.
        p = QFileInfo::exists(m_path) ? Problem::ReadOnly : Problem::CannotOpen;
        break;
    case Constraint:
        // The message is what separates a refused change to a stored record from other constraint
        // failures, such as a duplicate id, which keep the fallback. The schema's guards must keep
        // the words "append-only" in their message for this to work.
        if (error.text().contains(QLatin1String("append-only")))
            p = Problem::AppendOnly;
        break;
    default:
        break;
    }
    return {p, error.text()};
}

// Sorts by SQLSTATE where there is one and by libpq's phrases where there is not. The order of the
// tests matters: a missing role and a missing database both say "does not exist", so each is
// matched together with its own opening word.
CalibrationStore::Status CalibrationStore::failPostgres(Problem fallback,
                                                        const QSqlError &error) const
{
    // The server's SQLSTATE for a statement; a connection that failed has only libpq's words.
    const QString state = error.nativeErrorCode();
    // The same phrase can mean two things: "Connection refused" before the store was open means
    // the server cannot be reached, while after m_open is set it means a working connection was
    // lost.
    const QString words = error.text();
    Problem p = fallback;
    if (state == QLatin1String("P0001") && words.contains(QLatin1String("append-only")))
        p = Problem::AppendOnly;
    else if (state == QLatin1String("42501"))
        p = Problem::NoRights;
    else if (state == QLatin1String("42P01"))
        p = Problem::NoSchema;
    else if (state.startsWith(QLatin1String("28")) ||
             words.contains(QLatin1String("authentication failed")) ||
             words.contains(QLatin1String("no password supplied")) ||
             (words.contains(QLatin1String("role \"")) &&
              words.contains(QLatin1String("does not exist"))))
        p = Problem::Authentication;
    else if (state == QLatin1String("3D000") || (words.contains(QLatin1String("database \"")) &&
                                                 words.contains(QLatin1String("does not exist"))))
        p = Problem::NoSchema;
    else if (words.contains(QLatin1String("Connection refused")) ||
             words.contains(QLatin1String("No such file or directory")) ||
             words.contains(QLatin1String("could not translate host name")) ||
             words.contains(QLatin1String("timeout expired")))
        p = m_open ? Problem::ConnectionLost : Problem::Unreachable;
    else if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")) ||
             words.contains(QLatin1String("server closed the connection")) ||
             words.contains(QLatin1String("no connection to the server")) ||
             words.contains(QLatin1String("terminating connection")))
        p = Problem::ConnectionLost;
    // Server messages can run over several lines; simplified() folds them into one, so that
    // describe() can put them in brackets after its sentence.
    return {p, words.simplified()};
}

namespace {

// Whether this process, as the user it acts for now, may write there.
bool writable(const QString &path)
{
    // AT_EACCESS asks for the effective user and not the real one, so the answer fits what the
    // process can do when the two differ. A path that does not exist also gives false.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// The operating system's login of the process: who stored a record in a file of records.
QString login()
{
    // A user id without an entry in the password database, as happens in containers, gives null;
    // the number itself is then recorded, so that the name is not left empty.
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::geteuid());
}

// One key for the chain and the schema of a PostgreSQL store: "phcal" in ASCII.
constexpr qint64 kAdvisoryKey = 0x706863616C;

} // namespace

CalibrationStore::Status CalibrationStore::open()
{
    // m_open is set only at the very end of a successful open, so after a failure the next call
    // tries again from the start. Each public operation calls this first, and on an open store it
    // costs nothing.
    if (m_open)
        return {};
    return m_dialect == Dialect::SQLite ? openSqlite() : openPostgres();
}

// Steps in order: make the file if allowed, choose read-write or read-only, check the content,
// read the version, then change anything. Each refusal after the connection is up goes through
// closeWith, so a failed open leaves no open handle behind.
CalibrationStore::Status CalibrationStore::openSqlite()
{
    const QFileInfo file(m_path);
    const QString folder = file.absolutePath();
    if (!file.exists()) {
        // SQLite would silently create an empty database for a mistyped name; a caller who only
        // wants to read can have that reported as Missing.
        if (!m_makeWhenMissing)
            return {Problem::Missing, {}};
        // The default store is in the program's own data folder: made 0700, the file 0600
        // (SQLite would make it 0644). A store named elsewhere follows the umask.
        const bool own = m_path == defaultPath();
        if (!(own ? FileModes::makeOwnFolder(folder) : QDir().mkpath(folder)))
            return {Problem::CannotOpen, QStringLiteral("cannot make the folder %1").arg(folder)};
        // The file is made before SQLite touches it, because SQLite keeps the mode of a file that
        // exists already.
        if (own)
            FileModes::makeOwnFile(m_path);
    }
    // A connection left over from an earlier failed attempt is reused, since adding its name again
    // would replace it. Qt ties a connection to the thread that created it, so use a store from
    // the thread that first opens it.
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
        // With a writable folder mode=ro is enough. Otherwise immutable=1 is added: SQLite then
        // treats the file as unchanging and needs no lock or side files next to it.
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
    // quick_check answers with the single row "ok", or else with a description of the first
    // damage, which becomes the detail shown to the operator.
    if (q.value(0).toString() != QLatin1String("ok"))
        return closeWith({Problem::Corrupt, q.value(0).toString()});
    // Ends the check's statement, which may still have rows to give and would otherwise keep a
    // read open during the changes below.
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return closeWith(fail(Problem::CannotOpen, q.lastError()));
    // Comes before the journal mode is touched: switching to WAL is written into the file itself,
    // and a file with a newer schema must stay as it was.
    if (const Status s = readVersion(); !s.ok())
        return closeWith(s);
    if (!m_readOnly) {
        // Readers go on while a record is written; a file that cannot be written keeps its
        // journal mode, and its writes are refused later with the reason.
        (void)q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        q.finish();
    }
    // A newly made file has user_version 0 and takes this same path, so creating a store and
    // upgrading one are the same code.
    if (m_foundVersion < kSchemaVersion) {
        if (m_readOnly)
            return closeWith(
                {Problem::OlderSchema,
                 QStringLiteral("schema version %1, read-only here").arg(m_foundVersion)});
        const Status s = migrate();
        if (!s.ok())
            return closeWith(s);
    }
    m_storedBy = login();
    m_open = true;
    return {};
}

// Connects and checks the version like openSqlite(), but changes the schema only when
// m_migrateAllowed is set. The parts of the URI are handed to Qt one by one, since its driver does
// not take the URI whole.
CalibrationStore::Status CalibrationStore::openPostgres()
{
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid())
        return {Problem::CannotOpen,
                QStringLiteral("the Qt SQL driver QPSQL is not installed (libqt6sql6-psql)")};
    // libpq's URI: postgresql://[user[:password]@][host][:port][/database][?param=value&...];
    // every parameter (host=/socket/folder, sslmode=, connect_timeout= ...) passed through.
    const QUrl url(m_path);
    if (!url.isValid())
        return {Problem::CannotOpen,
                QStringLiteral("not a PostgreSQL URI: %1").arg(url.errorString())};
    if (!url.host().isEmpty())
        db.setHostName(url.host());
    // port() is -1 when the URI names none; the driver's default then stays in force.
    if (url.port() > 0)
        db.setPort(url.port());
    // The path starts with a slash: "/records" names the database "records". An empty path leaves
    // the name empty.
    db.setDatabaseName(url.path().mid(1));
    if (!url.userName().isEmpty())
        db.setUserName(url.userName());
    // Without one, libpq takes it from PGPASSWORD or ~/.pgpass; the tool keeps none.
    if (!url.password().isEmpty())
        db.setPassword(url.password());
    // Set after the URI's password, so one given to the store separately wins.
    if (!m_password.isEmpty())
        db.setPassword(m_password);
    QStringList options;
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else
            options << key + QLatin1Char('=') + value;
    }
    // A server that does not answer is named, not waited for without end.
    if (!query.hasQueryItem(QStringLiteral("connect_timeout")))
        options << QStringLiteral("connect_timeout=10");
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        return fail(Problem::Unreachable, db.lastError());
    const auto closeWith = [&db](Status s) {
        db.close();
        return s;
    };
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT current_user")) || !q.next())
        return closeWith(fail(Problem::CannotOpen, q.lastError()));
    // The server's own view of the login, which may differ from the name in the URI or come from a
    // default. add() writes it into each record as storedBy.
    m_storedBy = q.value(0).toString();
    if (const Status s = readVersion(); !s.ok()) {
        // A new database: its owner makes the schema with --migrate; anyone else is told.
        if (s.problem != Problem::NoSchema || !m_migrateAllowed)
            return closeWith(s);
        // Version 0 stands for a database without the version table. It makes the test below true,
        // and migrate() then runs the steps from 1 on.
        m_foundVersion = 0;
    }
    if (m_foundVersion < kSchemaVersion) {
        // A technician's tool never upgrades a shared store: its administrator does.
        if (!m_migrateAllowed)
            return closeWith(
                {Problem::OlderSchema, QStringLiteral("schema version %1, this program needs %2")
                                           .arg(m_foundVersion)
                                           .arg(kSchemaVersion)});
        if (const Status s = migrate(); !s.ok())
            return closeWith(s);
    }
    m_open = true;
    return {};
}

// Sets m_foundVersion even when it refuses a newer schema. It uses the store's one connection, so
// when migrate() calls it inside a transaction the value is the one seen under the lock.
CalibrationStore::Status CalibrationStore::readVersion()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    const QString sql = m_dialect == Dialect::SQLite
                            ? QStringLiteral("PRAGMA user_version")
                            : QStringLiteral("SELECT max(version) FROM %1")
                                  .arg(QLatin1String(RecordsSchema::kVersionTable));
    if (!q.exec(sql) || !q.next())
        return fail(Problem::CannotOpen, q.lastError());
    // A new SQLite file gives 0, and max() over an empty version table gives NULL, which toInt()
    // also makes 0.
    m_foundVersion = q.value(0).toInt();
    if (m_foundVersion > kSchemaVersion)
        return {Problem::NewerSchema,
                QStringLiteral("schema version %1, this program knows up to %2")
                    .arg(m_foundVersion)
                    .arg(kSchemaVersion)};
    return {};
}

// On success the connection is inside an open transaction, which the caller has to end with COMMIT
// or ROLLBACK on every path; until then other writers wait.
CalibrationStore::Status CalibrationStore::lockForWriting(QSqlQuery &q)
{
    if (m_dialect == Dialect::SQLite) {
        // IMMEDIATE: the write lock is taken at once, so a busy database waits here, not
        // midway.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return fail(Problem::Locked, q.lastError());
        return {};
    }
    // A technician's role cannot lock a table; every program takes the same advisory lock,
    // held to the transaction's end.
    if (!q.exec(QStringLiteral("BEGIN")) ||
        !q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kAdvisoryKey)))
        return fail(Problem::Locked, q.lastError());
    return {};
}

// Brings the schema up to kSchemaVersion in a single transaction. Both databases roll back schema
// changes as they do data, so a step that fails leaves the old schema with its old version number.
CalibrationStore::Status CalibrationStore::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // The version is read again under the write lock: another program may have made or
    // upgraded the store since, and then there is nothing left to do.
    if (const Status s = lockForWriting(q); !s.ok())
        return s;
    const auto rollBack = [&q](const Status &s) {
        (void)q.exec(QStringLiteral("ROLLBACK"));
        return s;
    };
    // Two versions are kept apart: seen is what open found before the lock, from is what the store
    // holds under it. If another program upgraded the store in between, from equals
    // kSchemaVersion, the loop does not run and the COMMIT ends an empty transaction.
    const int seen = m_foundVersion;
    int from = 0;
    // to_regclass answers NULL for a table that does not exist. Selecting from it and letting that
    // fail would not do here: in PostgreSQL an error aborts the transaction, and each later
    // statement would be refused.
    if (m_dialect == Dialect::PostgreSQL &&
        !q.exec(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL")
                    .arg(QLatin1String(RecordsSchema::kVersionTable))))
        return rollBack(fail(Problem::Refused, q.lastError()));
    // SQLite's user_version is there in any file, so no query was run for it; the short circuit
    // keeps q.next() from being called without a result.
    const bool hasVersionTable = m_dialect == Dialect::SQLite || (q.next() && q.value(0).toBool());
    q.finish();
    if (hasVersionTable) {
        if (const Status s = readVersion(); !s.ok())
            return rollBack(s);
        from = m_foundVersion;
    } else if (!q.exec(QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL)")
                           .arg(QLatin1String(RecordsSchema::kVersionTable)))) {
        return rollBack(fail(Problem::Refused, q.lastError()));
    }
    // What this program found is what it reports, even when another one upgraded it first.
    m_foundVersion = seen;
    const RecordsSchema::Dialect dialect = m_dialect == Dialect::SQLite
                                               ? RecordsSchema::Dialect::SQLite
                                               : RecordsSchema::Dialect::PostgreSQL;
    // Versions are applied one at a time: from 0 every step runs, from 1 the run begins with step
    // 2. Skipping to the last would miss the changes in between.
    for (int version = from + 1; version <= kSchemaVersion; ++version) {
        for (const QString &statement : RecordsSchema::steps(dialect, version))
            if (!q.exec(statement))
                return rollBack(fail(Problem::Refused, q.lastError()));
        // Stands between the steps and the guards of its version on purpose: it needs the chain's
        // columns to exist, and it updates stored rows, so the guards come after it.
        if (version == RecordsSchema::kChainVersion)
            if (const Status s = chainUnchained(); !s.ok())
                return rollBack(s);
        for (const QString &statement : RecordsSchema::guards(dialect, version))
            if (!q.exec(statement))
                return rollBack(fail(Problem::Refused, q.lastError()));
    }
    // The new version is written in the same transaction as the steps, so no other program can see
    // the new tables with the old number or the reverse.
    if (from < kSchemaVersion) {
        QStringList mark;
        if (m_dialect == Dialect::SQLite) {
            // user_version lives in the file's header and is rolled back with the transaction like
            // any other write.
            mark << QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion);
        } else {
            mark
                << QStringLiteral("DELETE FROM %1").arg(QLatin1String(RecordsSchema::kVersionTable))
                << QStringLiteral("INSERT INTO %1 VALUES (%2)")
                       .arg(QLatin1String(RecordsSchema::kVersionTable))
                       .arg(kSchemaVersion);
            // A new shared store gets its technicians' role as the script makes it.
            if (from == 0)
                mark << RecordsSchema::postgresqlRoles();
        }
        for (const QString &statement : std::as_const(mark))
            if (!q.exec(statement))
                return rollBack(fail(Problem::Refused, q.lastError()));
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollBack(fail(Problem::CannotOpen, q.lastError()));
    return {};
}

// Runs inside migrate()'s transaction and neither commits nor rolls back itself. All old records
// are held in memory while they are linked.
CalibrationStore::Status CalibrationStore::chainUnchained()
{
    // The records from before the chain, in the order they were stored: each gets the hash of
    // the one before it and its own, marked with the time it was chained.
    QList<CalibrationRecord> records;
    {
        // The block ends this query before the updates begin, so the rows are not changed while
        // they are still being read.
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.setForwardOnly(true);
        if (!q.exec(selectSql() + QStringLiteral(" ORDER BY c.id")))
            return fail(Problem::Refused, q.lastError());
        const Row row(q);
        while (q.next())
            records.append(recordAt(row));
    }
    // Taken once, so all records chained in this run carry the same time.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QString previous;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // For three old records, the first gets an empty previous hash and its own hash H1, the second
    // gets H1 and H2, the third H2 and H3. Order by id is also the order chain() reads in and
    // add() continues from.
    for (CalibrationRecord &r : records) {
        r.previousHash = previous;
        r.chainedUtcMs = now;
        // The link is set before this call because the hash covers it; changing the record
        // afterwards would make its stored hash wrong.
        r.hash = CalibrationRecordFile::hashOf(r);
        q.prepare(QStringLiteral("UPDATE calibration SET previous_hash = ?, chained_utc = ?,"
                                 " hash = ? WHERE id = ?"));
        for (const QVariant &v :
             {text(r.previousHash), timeText(r.chainedUtcMs), QVariant(r.hash), QVariant(r.id)})
            q.addBindValue(v);
        if (!q.exec())
            return fail(Problem::Refused, q.lastError());
        previous = r.hash;
    }
    return {};
}

// Appends one record with its two points, or nothing at all. Id, link, storing login, entry time
// and hash are decided here, whatever the given record holds in those fields. The given record
// itself is not changed; *id and m_lastStored are set only after the commit.
CalibrationStore::Status CalibrationStore::add(const CalibrationRecord &given, qint64 *id)
{
    if (const Status s = open(); !s.ok())
        return s;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (const Status s = lockForWriting(q); !s.ok())
        return s;
    // The error is turned into a status before ROLLBACK runs, as that statement replaces the
    // query's last error.
    const auto rollBack = [this, &q](const QSqlError &error) {
        const Status s = fail(Problem::Refused, error);
        (void)q.exec(QStringLiteral("ROLLBACK"));
        return s;
    };
    // The link and the number are taken under the lock: two programs storing at once never
    // fork the chain.
    if (!q.exec(QStringLiteral("SELECT id, hash FROM calibration ORDER BY id DESC LIMIT 1")))
        return rollBack(q.lastError());
    // The values for an empty store come first: id 1 and no previous hash. If the last row is id
    // 41 with hash H, they become 42 and H.
    CalibrationRecord record = given;
    record.id = 1;
    record.previousHash.clear();
    if (q.next()) {
        record.id = q.value(0).toLongLong() + 1;
        record.previousHash = q.value(1).toString();
    }
    q.finish();
    // The hash an imported record carried is kept as where it came from.
    if (!given.hash.isEmpty() && given.provenanceHash.isEmpty())
        record.provenanceHash = given.hash;
    // This and the next fields are part of the stored record, so they are filled in before
    // hashOf() is called. A record that came from elsewhere gets this store's login and time, and
    // chainedUtcMs goes back to 0 because it is chained as it is stored.
    record.storedBy = m_storedBy;
    record.enteredUtcMs = QDateTime::currentMSecsSinceEpoch();
    record.chainedUtcMs = 0;
    record.hash = CalibrationRecordFile::hashOf(record);

    // Names and values come from one list walked twice in the same order, so the positional
    // placeholders match their columns.
    const Columns columns = recordColumns(record);
    QStringList names;
    for (const auto &[name, value] : columns)
        names << QLatin1String(name);
    q.prepare(QStringLiteral("INSERT INTO calibration (%1) VALUES (%2)")
                  .arg(names.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    for (const auto &[name, value] : columns)
        q.addBindValue(value);
    if (!q.exec())
        return rollBack(q.lastError());
    const QPair<const char *, const CalibrationPoint *> points[] = {{"alkaline", &record.alkaline},
                                                                    {"acid", &record.acid}};
    // The points follow the calibration row whose id they carry. Unlike the check they are written
    // as taken in any case, so a point with nominal 0 is stored as 0 and not as NULL.
    for (const auto &[kind, p] : points) {
        const Columns point = pointColumns(*p, true);
        QStringList pointNames{QStringLiteral("calibration_id"), QStringLiteral("kind")};
        for (const auto &[name, value] : point)
            pointNames << QLatin1String(name);
        q.prepare(QStringLiteral("INSERT INTO point (%1) VALUES (%2)")
                      .arg(pointNames.join(QStringLiteral(", ")),
                           QStringList(pointNames.size(), QStringLiteral("?"))
                               .join(QStringLiteral(", "))));
        q.addBindValue(record.id);
        q.addBindValue(QString::fromLatin1(kind));
        for (const auto &[name, value] : point)
            q.addBindValue(value);
        if (!q.exec())
            return rollBack(q.lastError());
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollBack(q.lastError());
    // Kept only once the commit went through, so it never describes a record the database rolled
    // back. It holds the final id and hash, which the given record does not.
    m_lastStored = record;
    if (id)
        *id = record.id;
    return {};
}

// Shared by list(), record() and chain(). The where and order texts go into the SQL as they are,
// so they must be fixed fragments; anything that comes from a user belongs in values, one for each
// "?" in order.
CalibrationStore::Status CalibrationStore::query(const QString &where, const QVariantList &values,
                                                 const QString &order,
                                                 QList<CalibrationRecord> *records)
{
    // Cleared before the store is opened, so after a failed open or a refused statement the caller
    // holds an empty list and not the previous result.
    records->clear();
    if (const Status s = open(); !s.ok())
        return s;
    QString sql = selectSql();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + order;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Rows are read once from first to last, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return fail(Problem::Refused, q.lastError());
    const Row row(q);
    while (q.next())
        records->append(recordAt(row));
    return {};
}

CalibrationStore::Status CalibrationStore::list(const RecordFilter &filter,
                                                QList<CalibrationRecord> *records)
{
    // Condition and value are added together, which keeps the placeholders and the values in step.
    // With both filters the two are joined by AND; with none the list stays empty and all records
    // are returned.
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
    // Every time is UTC in one fixed form, so the text sorts as the time does.
    return query(where.join(QStringLiteral(" AND ")), values,
                 QStringLiteral("c.utc DESC, c.id DESC"), records);
}

// An id that is not in the store is not an error: the status is ok and the optional stays empty,
// so callers have to test both.
CalibrationStore::Status CalibrationStore::record(qint64 id,
                                                  std::optional<CalibrationRecord> *record)
{
    record->reset();
    QList<CalibrationRecord> found;
    const Status s = query(QStringLiteral("c.id = ?"), {id}, QStringLiteral("c.id"), &found);
    if (s.ok() && !found.isEmpty())
        *record = found.first();
    return s;
}

// Oldest first, the opposite of list(): each record comes right after the one whose hash it holds,
// so a walk can compare previousHash with the hash before it.
CalibrationStore::Status CalibrationStore::chain(QList<CalibrationRecord> *records)
{
    return query({}, {}, QStringLiteral("c.id"), records);
}

// What the store's trouble is, said to the operator in the locale's language.
class ProblemText {
    // Gives the free functions below a static tr() under the context "ProblemText". Translations
    // are filed under that name, so renaming the class would lose them.
    Q_DECLARE_TR_FUNCTIONS(ProblemText)
};

QString describe(CalibrationStore::Problem problem)
{
    // There is no default case; a Problem without one falls through to the empty text after the
    // switch, so a new value needs its sentence here.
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
    case CalibrationStore::Problem::AppendOnly:
        return ProblemText::tr("the records database refused the change: its records are "
                               "append-only (a correction is a new record)");
    case CalibrationStore::Problem::Unreachable:
        return ProblemText::tr("the records server refused the connection or cannot be "
                               "reached; check the address and that the server runs");
    case CalibrationStore::Problem::Authentication:
        return ProblemText::tr("the records server did not accept the login; check the user "
                               "and the password (PGPASSWORD or ~/.pgpass)");
    case CalibrationStore::Problem::NoSchema:
        return ProblemText::tr("the records database has no records schema; its administrator "
                               "runs the SQL of phcal-cli records --schema-sql (or records "
                               "--migrate as its owner)");
    case CalibrationStore::Problem::NoRights:
        return ProblemText::tr("this login may not read or store records there; its "
                               "administrator grants it the role phcal_technician");
    case CalibrationStore::Problem::ConnectionLost:
        return ProblemText::tr("the connection to the records server was lost; nothing was "
                               "half-stored");
    }
    return {};
}

QString describe(const CalibrationStore::Status &status)
{
    if (status.detail.isEmpty())
        return describe(status.problem);
    // Both texts are filled in by one arg() call, so a "%1" or "%2" inside the driver's message is
    // left as it is. The pattern itself goes through tr(), which lets a language order the two
    // differently.
    return ProblemText::tr("%1 (%2)").arg(describe(status.problem), status.detail);
}
