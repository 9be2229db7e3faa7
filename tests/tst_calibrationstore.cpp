/*
 * Drives CalibrationStore against real SQLite files in temporary folders, and
 * CalibrationRecordFile against text held in memory. sample() builds the records, Raw opens the
 * same database as a second program would, digest() shows whether the file's bytes changed, and
 * AsUser drops root for the permission cases. A typical failure test fills a file through one
 * store, lets it close, changes the file or its surroundings, then checks the Status a new store
 * returns. The closing matters: SQLite folds the write-ahead log into the main file when the last
 * connection closes, and digest() reads the main file alone.
 */
#include "features/calibration/calibrationstore.h"
#include "fixtures/filesizelimit.h"
#include "fixtures/oldstore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a record that differs between calls just in tag, address, time and coefficient, so a test
// can rebuild an expected record by calling it again with the same arguments. The id and the
// fields the store fills in (storedBy, enteredUtcMs and the hashes) are left at their defaults.
CalibrationRecord sample(const QString &tag, int address, const char *utc, double coefficient)
{
    CalibrationRecord r;
    r.utcMs =
        QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODateWithMs).toMSecsSinceEpoch();
    r.programVersion = QStringLiteral("0.1.0");
    r.port = QStringLiteral("COM4");
    r.baud = 19200;
    r.address = address;
    r.tag = tag;
    r.operatorName = QStringLiteral("王工");
    r.bufferPair = QStringLiteral("9.18/4.01");
    // Both points are filled by position, so a change in the member order of the point type must
    // be followed here. The alkaline point has its optional values set and the acid point leaves
    // several at nullopt, which lets one record show that known and unknown values both survive.
    r.alkaline = {9.18, 9.18, 25.0, false, 2000, 31.5, 0, 0.25, false, 9.2, "L-918", "2027-06-30"};
    r.acid = {4.01, std::nullopt, std::nullopt, false,        1000, std::nullopt,
              2,    -1.5,         true,         std::nullopt, {},   {}};
    // QString::number keeps six significant digits by default, so 2.004008 is stored as the text
    // "2.00401".
    r.coefficient = QString::number(coefficient);
    // Adding 0.5 before the cut to int rounds a positive value to the nearest whole: 1.98 gives
    // 198.5 and so 198, 2.004008 gives 200.9008 and so 200.
    r.wordWritten = int(coefficient * 100 + 0.5);
    r.wordReadBack = r.wordWritten;
    r.verified = true;
    r.note = QStringLiteral("new probe, \"rinsed\", twice");
    return r;
}

// An unopenable or missing file gives an empty array, so two digests of a missing file compare
// equal. A test that may have no file has to check for its existence as well.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A plain connection of the test's own, as another program would open the file.
struct Raw {
    // The name is kept rather than a QSqlDatabase handle, because removeDatabase() needs every
    // handle to the connection gone. Two Raw objects alive together need different names: adding a
    // connection under a name in use replaces the earlier one.
    QString name;
    explicit Raw(const QString &path, const QString &connection = QStringLiteral("raw"))
        : name(connection)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
    }
    // The temporary handle dies at the end of the close() statement, so none is left when the
    // connection is removed.
    ~Raw()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    // The query is local, so its statement is finished on return and holds no read lock on the
    // file between calls.
    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        const bool ok = q.exec(sql);
        if (!ok)
            qWarning() << sql << q.lastError().text();
        return ok;
    }
    // Gives the first column of the first row, or an invalid QVariant when the statement fails or
    // returns no row. toInt() turns that into 0 and toString() into an empty text.
    QVariant value(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
};

// The effective user of the process, for as long as it lives: root passes every file
// permission, so a read-only file is only read-only to another user.
struct AsUser {
    bool switched = false;
    // The group goes first: once the effective user is no longer root, setegid() would be refused.
    // A process that is not root to begin with is left as it is, since file permissions already
    // bind it.
    AsUser()
    {
        if (geteuid() == 0)
            switched = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    // The user comes back first, as changing the group needs root again. This works because
    // seteuid() changed just the effective id, and the real one is still root's.
    ~AsUser()
    {
        if (switched) {
            (void)seteuid(0);
            (void)setegid(0);
        }
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is no test
// itself: it fills the table, and the slot of the same name without the ending runs once per row.
class TstCalibrationStore : public QObject {
    Q_OBJECT
private slots:
    void freshFileKeepsAndFilters();
    void sameTimeNewestFirst();
    void oldSchemaIsBroughtUpToDate();
    void unusableFileIsLeftAlone_data();
    void unusableFileIsLeftAlone();
    void lockedFileRefusesTheRecordOnly_data();
    void lockedFileRefusesTheRecordOnly();
    void readOnly_data();
    void readOnly();
    void fullDiskRefusesTheRecordOnly_data();
    void fullDiskRefusesTheRecordOnly();
    void filesReadBack_data();
    void filesReadBack();
    void notAFileOfRecords_data();
    void notAFileOfRecords();
};

void TstCalibrationStore::freshFileKeepsAndFilters()
{
    QTemporaryDir dir;
    // Neither sub nor folder exists yet, so the store has to make the folders before SQLite can
    // create the file.
    const QString path = dir.filePath(QStringLiteral("sub/folder/calibration.sqlite"));
    {
        CalibrationStore store(path);
        QVERIFY(store.open().ok());
        // SQLite gives a new file the user_version 0, so 0 stands for a file that had no schema
        // before this open.
        QCOMPARE(store.foundVersion(), 0);
        qint64 first = 0;
        qint64 second = 0;
        qint64 third = 0;
        QVERIFY(store.add(sample("PH-101", 1, "2026-03-01T08:00:00.000Z", 2.004008), &first).ok());
        // Texts left empty are kept as empty, not refused as missing.
        CalibrationRecord plain = sample("PH-102", 7, "2026-03-02T08:00:00.000Z", 1.0);
        plain.operatorName = QString();
        plain.note = QString();
        QVERIFY(store.add(plain, &second).ok());
        QVERIFY(store.add(sample("PH-101", 1, "2026-03-03T23:59:59.999Z", 1.98), &third).ok());
        QVERIFY(first > 0 && second > first && third > second);

        QList<CalibrationRecord> all;
        QVERIFY(store.list({}, &all).ok());
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].id, third); // newest first
        QCOMPARE(all[2].id, first);

        // Every field as it went in, unknown values still unknown; the store's own beside.
        CalibrationRecord expected = sample("PH-101", 1, "2026-03-01T08:00:00.000Z", 2.004008);
        const CalibrationRecord &got = all[2];
        QVERIFY(!got.storedBy.isEmpty());
        QVERIFY(got.enteredUtcMs > 0);
        // The records form a chain: the first has no predecessor, and the second's previousHash is
        // the first's hash. Recomputing the hash from the record as read back also shows that what
        // was hashed is what was stored.
        QCOMPARE(got.previousHash, QString());
        QCOMPARE(got.hash, CalibrationRecordFile::hashOf(got));
        QCOMPARE(all[1].previousHash, got.hash);
        expected.storedBy = got.storedBy;
        expected.enteredUtcMs = got.enteredUtcMs;
        expected.hash = got.hash;
        // section() from field 1 drops the leading id, which the store assigned and the expected
        // record lacks. The fields filled by the store were copied over just above, so the
        // remaining text must agree column by column.
        QCOMPARE(CalibrationRecordFile::csvRow(got).section(QLatin1Char(','), 1),
                 CalibrationRecordFile::csvRow(expected).section(QLatin1Char(','), 1));
        QCOMPARE(got.acid.temperature, std::nullopt);
        QCOMPARE(got.alkaline.settleSeconds, std::optional<double>(31.5));
        QCOMPARE(got.operatorName, QStringLiteral("王工"));

        struct Case {
            RecordFilter filter;
            QList<qint64> ids;
        };
        // An empty tag or a missing address leaves that part of the filter open, and two given
        // parts must both hold. PH-101 has address 1 and PH-102 has 7, so asking for PH-101 at 7
        // finds nothing and is still a success.
        const Case cases[] = {
            {{QStringLiteral("PH-101"), {}}, {third, first}},
            {{{}, 7}, {second}},
            {{QStringLiteral("PH-101"), 7}, {}},
        };
        for (const Case &c : cases) {
            QList<CalibrationRecord> got;
            QVERIFY(store.list(c.filter, &got).ok());
            QList<qint64> ids;
            for (const CalibrationRecord &r : got)
                ids << r.id;
            QCOMPARE(ids, c.ids);
        }
        std::optional<CalibrationRecord> one;
        QVERIFY(store.record(second, &one).ok());
        QVERIFY(one);
        QCOMPARE(one->tag, QStringLiteral("PH-102"));
        QCOMPARE(one->operatorName, QString());
        QCOMPARE(one->note, QString());
        // An unknown id is no error. The optional still holds the record of the call before, so
        // the store must clear it for the next check to pass.
        QVERIFY(store.record(9999, &one).ok());
        QVERIFY(!one);
    }
    // Opened after the store's block has ended, so these values come from the file and not from
    // the store's connection. WAL mode is kept in the file itself, which is why another connection
    // sees it.
    Raw raw(path);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(),
             CalibrationStore::kSchemaVersion);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // Three records with an alkaline and an acid point each make six rows.
    QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM point")).toInt(), 6);
    // A point belongs to its record: the schema says so to every connection that enforces it.
    QVERIFY(raw.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
    // A query of its own, because Raw::exec would print a warning for a failure that is wanted
    // here. Declared after raw, it is destroyed before raw removes the connection.
    QSqlQuery orphan(QSqlDatabase::database(raw.name, false));
    QVERIFY(!orphan.exec(QStringLiteral("INSERT INTO point (calibration_id, kind, nominal, raw,"
                                        " before_stable) VALUES (999, 'acid', 4.01, 1, 0)")));
}

void TstCalibrationStore::oldSchemaIsBroughtUpToDate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibration.sqlite"));
    {
        // A file of schema 1, with one record, as the first layout wrote it.
        Raw raw(path);
        for (const char *sql : kSchemaOne)
            QVERIFY(raw.exec(QString::fromLatin1(sql)));
    }
    CalibrationStore store(path);
    QVERIFY(store.open().ok());
    // The version met in the file, not the one it was raised to: 1 here, while user_version below
    // already reads kSchemaVersion.
    QCOMPARE(store.foundVersion(), 1);
    QVERIFY(store.add(sample("PH-7", 3, "2026-01-01T00:00:00.000Z", 1.01)).ok());
    QList<CalibrationRecord> all;
    QVERIFY(store.list({QStringLiteral("PH-7"), {}}, &all).ok());
    QCOMPARE(all.size(), 2);
    // The newest record is listed first, so the one just added is at 0 and the old one follows.
    const CalibrationRecord &old = all[1];
    QCOMPARE(old.id, 1);
    QCOMPARE(old.programVersion, QStringLiteral("0.0.9"));
    QCOMPARE(old.wordReadBack, std::optional<int>(99));
    QCOMPARE(old.acid.valueAtTemperature, std::optional<double>(4.006));
    QCOMPARE(old.note, QString());
    QCOMPARE(old.alkaline.outOfTable, false);
    // Just the note of this sample is used, and it is the same for any arguments; the empty tag
    // and time play no part.
    QCOMPARE(all[0].note, sample("", 0, "", 0).note);
    Raw raw(path, QStringLiteral("after"));
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(),
             CalibrationStore::kSchemaVersion);
}

void TstCalibrationStore::sameTimeNewestFirst()
{
    // Records of one time (a clock's step, an import of records made at once): the one stored
    // last comes first, filtered or not.
    QTemporaryDir dir;
    CalibrationStore store(dir.filePath(QStringLiteral("calibration.sqlite")));
    QList<qint64> ids;
    for (const char *tag : {"PH-101", "PH-102", "PH-101"}) {
        qint64 id = 0;
        QVERIFY(store.add(sample(tag, 1, "2026-03-01T08:00:00.000Z", 2.0), &id).ok());
        // Prepending builds the expected order while adding: after three adds ids holds third,
        // second, first. The two PH-101 records are then ids[0] and ids[2].
        ids.prepend(id);
    }
    QList<CalibrationRecord> all;
    QVERIFY(store.list({}, &all).ok());
    QList<qint64> listed;
    for (const CalibrationRecord &r : all)
        listed << r.id;
    QCOMPARE(listed, ids);
    // The list from the call before is passed in again with three records in it, so a size of 2
    // also shows that list() replaces the content and does not append.
    QVERIFY(store.list({QStringLiteral("PH-101"), std::nullopt}, &all).ok());
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].id, ids[0]);
    QCOMPARE(all[1].id, ids[2]);
}

void TstCalibrationStore::unusableFileIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a database of a newer schema
    QTest::addColumn<int>("problem");

    // The text is 16 bytes repeated 300 times, 4800 bytes, so the file is longer than SQLite's
    // 100-byte header and is refused for its content, not for being short.
    QTest::newRow("not a database") << QByteArray("id,tag\n1,PH-101\n").repeated(300)
                                    << int(CalibrationStore::Problem::Corrupt);
    QTest::newRow("newer schema") << QByteArray() << int(CalibrationStore::Problem::NewerSchema);
    QTest::newRow("damaged pages")
        << QByteArray("damaged") << int(CalibrationStore::Problem::Corrupt);
    // The header and the schema read; a page of the records does not: SQLite's quick_check
    // says so, and its words are the detail.
    QTest::newRow("a damaged page after the schema")
        << QByteArray("damaged page") << int(CalibrationStore::Problem::Corrupt);
}

// The content column is a marker as well as data: empty raises user_version in a real store, the
// two texts starting with "damaged" pick a way of spoiling one, and other content becomes the file
// itself. After that, open, add and list must report the same problem, and the bytes must stay as
// they were.
void TstCalibrationStore::unusableFileIsLeftAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(int, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibration.sqlite"));
    const bool damaged = content.startsWith("damaged");
    if (content.isEmpty() || damaged) {
        {
            CalibrationStore store(path);
            // One record is enough for the other cases; 200 spread the records over many pages, so
            // the last page can be spoiled while the schema stays readable.
            for (int i = 0; i < (content == "damaged page" ? 200 : 1); ++i)
                QVERIFY(store.add(sample("PH-101", 1, "2026-03-01T08:00:00.000Z", 2.0)).ok());
        }
        Raw raw(path);
        if (content.isEmpty()) {
            QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version = 99")));
        } else {
            // Leaving WAL mode moves the content into the main file and removes the log, so the
            // bytes overwritten below are the ones the store will read.
            QVERIFY(raw.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        }
    }
    QString quickCheck; // SQLite's own words on the damage, as its shell prints them
    if (content == "damaged") {
        // The header stays a database's; the pages after it are overwritten.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // SQLite's file header is 100 bytes long and the schema's page content starts right behind
        // it. Sparing it makes the file still pass as a database until the first page is read.
        QVERIFY(f.seek(100));
        f.write(QByteArray(int(f.size()) - 100, '\xA5'));
    } else if (content == "damaged page") {
        // The cell pointers of the last page, a leaf of the records, overwritten.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() >= 8 * 4096);
        // A leaf page begins with an 8-byte header, followed by cell pointers of 2 bytes, so 64
        // bytes cover up to 32 of them. Each becomes 0xA5A5, 42405, which lies beyond a page of
        // 4096 bytes. The offsets hold for that page size.
        QVERIFY(f.seek(f.size() - 4096 + 8));
        f.write(QByteArray(64, '\xA5'));
        f.close();
        QProcess sqlite;
        // Needs the sqlite3 shell on the PATH; without it waitForFinished() fails and so does the
        // test. chopped(1) below takes off the last line break, and an answer of "ok" would mean
        // the damage had missed.
        sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("PRAGMA quick_check")});
        QVERIFY(sqlite.waitForFinished());
        quickCheck = QString::fromUtf8(sqlite.readAllStandardOutput()).chopped(1);
        QVERIFY2(!quickCheck.isEmpty() && quickCheck != QLatin1String("ok"),
                 qPrintable(quickCheck));
    } else if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Taken after the damage is done and before the store under test opens, so a difference at the
    // end is the store's doing.
    const QByteArray before = digest(path);

    CalibrationStore store(path);
    const CalibrationStore::Status opened = store.open();
    QCOMPARE(int(opened.problem), problem);
    QVERIFY(!opened.detail.isEmpty());
    // Its first row (the shell prints every row of it, a line each).
    if (!quickCheck.isEmpty())
        QVERIFY2(opened.detail.startsWith(QLatin1String("*** in database main ***\n")) &&
                     quickCheck.startsWith(opened.detail),
                 qPrintable(opened.detail));
    QCOMPARE(int(store.add(sample("PH-101", 1, "2026-03-02T08:00:00.000Z", 2.0)).problem), problem);
    QList<CalibrationRecord> all;
    QCOMPARE(int(store.list({}, &all).problem), problem);
    QVERIFY(!describe(CalibrationStore::Problem(problem)).isEmpty());
    QCOMPARE(digest(path), before);
    // Digesting the main file would miss a write still waiting in the log, so the log must be
    // absent or empty too.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")) ||
            QFile(path + QStringLiteral("-wal")).size() == 0);
}

void TstCalibrationStore::lockedFileRefusesTheRecordOnly_data()
{
    QTest::addColumn<bool>("wal");
    // In WAL the stored records stay readable while another program writes.
    QTest::newRow("WAL: the records stay listed") << true;
    // A rollback journal (the file as another program left it) keeps even the store's first
    // read out: that is busy too, not damage.
    QTest::newRow("rollback journal: busy from the first read") << false;
}

void TstCalibrationStore::lockedFileRefusesTheRecordOnly()
{
    QFETCH(bool, wal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibration.sqlite"));
    {
        CalibrationStore first(path);
        QVERIFY(first.add(sample("PH-101", 1, "2026-03-01T08:00:00.000Z", 2.0)).ok());
    }
    if (!wal) {
        Raw raw(path);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA journal_mode = DELETE")).toString(),
                 QStringLiteral("delete"));
    }
    CalibrationStore store(path, 50);
    // In WAL mode the store opens before the lock is taken, and the lock meets just its write. In
    // the other case it stays unopened, so that its first read falls under the lock.
    if (wal)
        QVERIFY(store.open().ok());

    Raw other(path, QStringLiteral("other"));
    // In WAL mode this keeps out other writers but lets readers go on; with a rollback journal it
    // shuts out readers too. That is why the expected result of list() depends on the mode.
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    const CalibrationStore::Status s =
        store.add(sample("PH-101", 1, "2026-03-02T08:00:00.000Z", 2.1));
    QCOMPARE(int(s.problem), int(CalibrationStore::Problem::Locked));
    QList<CalibrationRecord> all;
    const CalibrationStore::Status listed = store.list({}, &all);
    QCOMPARE(int(listed.problem),
             int(wal ? CalibrationStore::Problem::None : CalibrationStore::Problem::Locked));
    QCOMPARE(all.size(), wal ? 1 : 0);
    QVERIFY(other.exec(QStringLiteral("COMMIT")));
    // The same store object must work again once the lock is gone, including the one that could
    // not even open: a busy file must not leave it in a failed state.
    QVERIFY(store.add(sample("PH-101", 1, "2026-03-02T08:00:00.000Z", 2.1)).ok());
    QVERIFY(store.list({}, &all).ok());
    QCOMPARE(all.size(), 2);
}

void TstCalibrationStore::readOnly_data()
{
    QTest::addColumn<QString>("file"); // read-only, writable or missing
    QTest::addColumn<bool>("folderToo");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("problem");
    const int readOnly = int(CalibrationStore::Problem::ReadOnly);
    // The file alone: SQLite opens it for reading, the records stay listed.
    QTest::newRow("read-only file") << "read-only" << false << true << readOnly;
    // Its folder too: no shared-memory file can be made beside it, and the file is read as
    // it lies (immutable), still listed.
    QTest::newRow("read-only file and folder") << "read-only" << true << true << readOnly;
    QTest::newRow("writable file in a read-only folder") << "writable" << true << true << readOnly;
    // Nothing there to be read-only: the store cannot be made.
    QTest::newRow("no file in a read-only folder")
        << "missing" << true << false << int(CalibrationStore::Problem::CannotOpen);
}

void TstCalibrationStore::readOnly()
{
    QFETCH(QString, file);
    QFETCH(bool, folderToo);
    QFETCH(bool, readable);
    QFETCH(int, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibration.sqlite"));
    if (file != QLatin1String("missing")) {
        CalibrationStore store(path);
        QVERIFY(store.add(sample("PH-101", 1, "2026-03-01T08:00:00.000Z", 2.0)).ok());
    }
    if (file == QLatin1String("read-only"))
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    else if (file == QLatin1String("writable"))
        QVERIFY(chmod(QFile::encodeName(path).constData(), 0666) == 0);
    // QTemporaryDir makes its folder for the owner alone, so even the cases with a writable folder
    // need it opened to the other user. It comes after the file is made, since 0555 would stop a
    // process without root from creating it.
    QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), folderToo ? 0555 : 0777) == 0);
    const QByteArray before = digest(path);
    // The results are kept outside the block, so that they are compared after the process is its
    // old user again.
    CalibrationStore::Status added;
    CalibrationStore::Status listed;
    QList<CalibrationRecord> all;
    {
        // Declared before the store, so it is destroyed after it: the store also closes the file
        // as the unprivileged user.
        const AsUser nobody;
        QVERIFY(geteuid() != 0);
        CalibrationStore store(path, 50);
        added = store.add(sample("PH-101", 1, "2026-03-02T08:00:00.000Z", 2.1));
        listed = store.list({}, &all);
    }
    // The folder must be writable again for QTemporaryDir to remove its content, so this precedes
    // the checks that may end the test early.
    QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), 0700) == 0);
    QCOMPARE(int(added.problem), problem);
    QCOMPARE(listed.ok(), readable);
    QCOMPARE(all.size(), readable ? 1 : 0);
    QCOMPARE(digest(path), before);
    // For the missing file both digests are empty and agree regardless; this is the check that the
    // failed store left no file behind.
    QCOMPARE(QFile::exists(path), file != QLatin1String("missing"));
}

// Makes main() with a QCoreApplication, so the tests run without a display. The macro needs the
// class declared above, but not the bodies of the slots that follow.
QTEST_GUILESS_MAIN(TstCalibrationStore)
void TstCalibrationStore::fullDiskRefusesTheRecordOnly_data()
{
    QTest::addColumn<bool>("pageLimit"); // SQLite's own limit (SQLITE_FULL), else the system's
    QTest::newRow("SQLite finds the database full") << true;
    QTest::newRow("the system refuses the write (an I/O error)") << false;
}

void TstCalibrationStore::fullDiskRefusesTheRecordOnly()
{
    // Neither is damage: the file is as it was, and takes the record once there is room.
    QFETCH(bool, pageLimit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibration.sqlite"));
    {
        CalibrationStore first(path);
        QVERIFY(first.add(sample("PH-101", 1, "2026-03-01T08:00:00.000Z", 2.0)).ok());
    }
    // The first store has closed, so its record is in the main file and this digest covers it.
    const QByteArray before = digest(path);
    CalibrationStore store(path);
    QVERIFY(store.open().ok());
    CalibrationStore::Status s;
    if (pageLimit) {
        // The store's own connection may grow by no page: what a full disk gives SQLite.
        QString connection;
        // The page limit belongs to a connection and not to the file, so it has to be set through
        // the store's own. That is found by the prefix of its name; no other store is alive at
        // this point.
        for (const QString &name : QSqlDatabase::connectionNames())
            if (name.startsWith(QLatin1String("calibrationstore-")))
                connection = name;
        QSqlQuery q(QSqlDatabase::database(connection, false));
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
        const int pages = q.value(0).toInt();
        QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        // A record that needs pages of its own: a long note.
        CalibrationRecord big = sample("PH-102", 1, "2026-03-02T08:00:00.000Z", 2.1);
        // 20000 letters take 20000 bytes, more than four pages of 4096. A short record might fit
        // into the free space of pages already there and never meet the limit.
        big.note = QString(20000, QLatin1Char('n'));
        s = store.add(big);
        // Lifts the limit again on the same connection, as the last add of the test must succeed.
        QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
    } else {
        // Lives for this block alone, so that the later add through the same store finds room.
        const FileSizeLimit full(1024);
        QVERIFY(full.set());
        s = store.add(sample("PH-102", 1, "2026-03-02T08:00:00.000Z", 2.1));
    }
    QCOMPARE(int(s.problem), int(CalibrationStore::Problem::DiskFull));
    // A full disk loses nothing that was stored, so the message must not speak of restoring.
    QVERIFY(!describe(s).contains(QLatin1String("restore")));
    QCOMPARE(digest(path), before);
    QList<CalibrationRecord> all;
    QVERIFY(store.list({}, &all).ok());
    QCOMPARE(all.size(), 1);
    QVERIFY(store.add(sample("PH-102", 1, "2026-03-02T08:00:00.000Z", 2.1)).ok());
    QVERIFY(store.list({}, &all).ok());
    QCOMPARE(all.size(), 2);
}

void TstCalibrationStore::filesReadBack_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("CSV") << false;
    QTest::newRow("JSON lines") << true;
}

void TstCalibrationStore::filesReadBack()
{
    // What the files say is what is read back, field for field; only the number is the store's.
    QFETCH(bool, json);
    // Collects what a format can lose: a comma and quotes in the tag, a line break in the note,
    // milliseconds, an unknown value, and a coefficient text that must return letter for letter
    // and not as a reformatted number.
    CalibrationRecord odd = sample("TANK-3, \"north\"", 7, "2026-03-02T08:00:00.250Z", 0.5);
    odd.verified = false;
    odd.wordReadBack = std::nullopt;
    odd.outsideHint = true;
    odd.alkaline.outOfTable = true;
    odd.note = QStringLiteral("two\nlines");
    odd.coefficient = QStringLiteral("1.234568e+07");
    const QList<CalibrationRecord> records{
        sample("PH-101", 1, "2026-03-01T08:00:00.000Z", 2.004008), odd};
    QByteArray file;
    if (json) {
        // Compact JSON writes the line break of the note as an escape, so a real line break can
        // mark the end of a record.
        for (const CalibrationRecord &r : records)
            file +=
                QJsonDocument(CalibrationRecordFile::json(r)).toJson(QJsonDocument::Compact) + '\n';
        // An object reporting an error may stand among the records. The reader has to pass over
        // it, as two records are still expected.
        file += "{\"error\":\"the record was not stored\",\"exit\":6}\n";
    } else {
        file = CalibrationRecordFile::csv(records).toUtf8();
    }
    QList<CalibrationRecord> read;
    // The format is not passed in, so the reader must tell CSV from JSON lines by the content.
    const CalibrationRecordFile::ReadError e = CalibrationRecordFile::read(file, &read);
    QVERIFY2(e.ok(), qPrintable(e.describe()));
    QCOMPARE(read, records);
}

void TstCalibrationStore::notAFileOfRecords_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("said");
    const QByteArray header = CalibrationRecordFile::csvHeader().toUtf8() + '\n';
    const QByteArray row =
        CalibrationRecordFile::csvRow(sample("PH-101", 1, "2026-03-01T08:00:00.000Z", 2.0))
            .toUtf8() +
        '\n';
    QTest::newRow("empty") << QByteArray() << "holds no record";
    QTest::newRow("another CSV") << QByteArray("time,address\n1,2\n")
                                 << "line 1: is not the header of the records' CSV";
    QTest::newRow("a row short of fields")
        << header + row + "3,2026-03-01T08:00:00.000Z\n"
        << QStringLiteral("line 3: has 2 fields, not %1").arg(header.count(',') + 1);
    // The row is copied because replace() works in place. It depends on the exact text csvRow
    // writes: with no match the file would stay valid and the test would fail for want of an
    // error. 2000 is the alkaline raw reading; the acid one is 1000.
    QTest::newRow("a raw reading that is no number")
        << header + QByteArray(row).replace(",2000,", ",20x0,")
        << "line 2: alkaline_raw is not a number";
    QTest::newRow("a flag that is neither yes nor no")
        << header + QByteArray(row).replace(",yes,no,", ",maybe,no,")
        << "line 2: verified is not yes or no";
    // The CSV writes the time with the offset +00:00, not with the Z that sample() was given, so
    // that form has to be matched.
    QTest::newRow("a time that is none")
        << header + QByteArray(row).replace("2026-03-01T08:00:00.000+00:00", "yesterday")
        << "line 2: utc is not an ISO 8601 time";
    // The open quote takes in the line break after it, and the error names the line where the
    // quote began.
    QTest::newRow("a quote left open") << header + "\"PH-101\n"
                                       << "line 2: a quote is not closed";
    QTest::newRow("JSON cut short")
        << QByteArray("{\"tag\":\"PH-1\"") << "line 1: is not a JSON object";
    QTest::newRow("JSON without a time")
        << QByteArray("{\"tag\":\"PH-1\"}\n") << "line 1: utc is not an ISO 8601 time";
    // The time is valid here so that the reader gets as far as baud.
    QTest::newRow("JSON of the wrong kinds")
        << QByteArray("{\"utc\":\"2026-03-01T08:00:00.000Z\",\"baud\":\"fast\"}\n")
        << "line 1: baud is not a number";
}

void TstCalibrationStore::notAFileOfRecords()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, said);
    QList<CalibrationRecord> read;
    const CalibrationRecordFile::ReadError e = CalibrationRecordFile::read(file, &read);
    QVERIFY(!e.ok());
    // Compares just the start, so that describe() may add words after the expected ones.
    QVERIFY2(e.describe().startsWith(said), qPrintable(e.describe()));
    QVERIFY(read.isEmpty());
}

#include "tst_calibrationstore.moc"
