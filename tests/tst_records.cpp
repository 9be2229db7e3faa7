/*
 * Runs phcal-cli as a separate process against a SQLite file or a PostgreSQL database, and judges
 * it by exit code, output and what the store holds afterwards. A test that covers both kinds gets
 * its rows with a kind column, turns the kind into a ready Target through the TARGET macro, runs
 * the tool on it with onStore() and goes around the tool with behind(). One PostgreSQL server,
 * started in initTestCase(), serves these rows, and each row has a database of its own on it. If
 * that server does not start, the reason is kept and reported by the rows that need it, so the
 * SQLite rows still run.
 */
#include "cli/arguments.h"
#include "features/calibration/calibrationrecord.h"
#include "fixtures/cliprocess.h"
#include "fixtures/oldstore.h"
#include "fixtures/postgresserver.h"
#include "fixtures/samplerecord.h"
#include "fixtures/simprocess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The records store through phcal-cli as whole processes: where the store is, who may read
// it, and several programs at it at once.

namespace {

// Gives back the path, or an empty string if the file could not be opened or was written short.
// The file is closed, and so flushed, when the function returns, before a caller starts a program
// that reads it.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// One object for each line that is not empty. A line that is not JSON becomes an empty object and
// still counts, so a check of the size alone does not show that the lines were valid. Empty output
// gives an empty list, on which first() must not be called.
QList<QJsonObject> jsonLines(const QString &out)
{
    QList<QJsonObject> objects;
    // The output's last newline would otherwise add an empty part, and the count would be one too
    // high.
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    return objects;
}

// Another user than root, who passes every permission: nobody, through setpriv.
QStringList asNobody()
{
    // The ids are given as numbers, so they do not depend on an account's name. The groups are
    // cleared too, or the process would keep the supplementary groups of root and the access they
    // give.
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
            QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
}

// A store of the first schema with its one record.
bool makeOlderStore(const QString &path)
{
    bool made = true;
    {
        // The connection and the query live in a block of their own: removeDatabase() below needs
        // every object that uses the connection to be gone first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "old");
        db.setDatabaseName(path);
        made = db.open();
        QSqlQuery q(db);
        // The first statement that fails turns made false, and the short circuit then skips the
        // rest.
        for (const char *sql : kSchemaOne)
            made = made && q.exec(QString::fromLatin1(sql));
        q.finish();
        db.close();
    }
    // Frees the connection name, so that the next call in the same process can add "old" again.
    QSqlDatabase::removeDatabase("old");
    return made;
}

} // namespace

// The tests share the PostgreSQL server, its roles and the database counter, and nothing else:
// folders, SQLite files and databases are made anew for each row, so rows may run alone or in a
// different order.
class TstRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void missingStoreIsSaidSo_data();
    void missingStoreIsSaidSo();
    void readOnlyStoreIsReadByAnotherUser();
    void olderStoreReadOnlyNamesTheMigration();
    void manyProgramsOpenOneStoreAtOnce_data();
    void manyProgramsOpenOneStoreAtOnce();
    void hashComputedByHand_data();
    void hashComputedByHand();
    void verifyFindsARecordChangedBehindItsBack_data();
    void verifyFindsARecordChangedBehindItsBack();
    void storeRefusesChanges_data();
    void storeRefusesChanges();
    void correctionIsARecordOfItsOwn_data();
    void correctionIsARecordOfItsOwn();
    void upgradeChainsTheRecordsBefore();
    void dueListsOverdueFirst_data();
    void dueListsOverdueFirst();
    void twoCalibrationsAtOnce_data();
    void twoCalibrationsAtOnce();
    void sharedStoreErrorsNamed_data();
    void sharedStoreErrorsNamed();
    void passwordFromPgpass();
    void lostConnectionKeepsTheRecord();

private:
    // Where a row's store is and how the tool reaches it. Either error is set and the rest is not
    // to be used, or error is empty and location and options are ready for onStore(). For SQLite,
    // database and options stay as they were made.
    struct Target {
        QString kind;     // sqlite or postgresql
        QString location; // --store
        QString database; // PostgreSQL: its name on the server
        CliOptions options;
        QString error; // why it could not be made
    };
    static void bothStores();
    // Not const, because it counts up m_databases for each PostgreSQL database it makes.
    Target target(const QString &kind, const QTemporaryDir &dir);
    QPair<int, QString> behind(const Target &t, const QString &sql) const;
    CliRun onStore(const Target &t, QStringList args) const;
    bool storeIn(const Target &t, const QTemporaryDir &dir,
                 const QList<CalibrationRecord> &records) const;

    // Made in initTestCase() and present for all tests, even when the server did not start;
    // m_pgError tells the two apart, and is empty only if the server runs and its roles were
    // created.
    std::unique_ptr<PostgresServer> m_pg;
    QString m_pgError;
    // Numbers the databases on the shared server, which outlives the rows: phcal_1, phcal_2 and so
    // on. Two rows with one name would collide at CREATE DATABASE.
    int m_databases = 0;
};

// Commands that only read or export, which therefore have no business making a store.
void TstRecords::missingStoreIsSaidSo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("records") << QStringList{"records"};
    QTest::newRow("records --json") << QStringList{"records", "--json"};
    QTest::newRow("certificate") << QStringList{"records", "--certificate", "1", "--out", "x.pdf"};
}

// A mistyped path must end in an error that names the path, with the exit code for records that
// could not be had.
void TstRecords::missingStoreIsSaidSo()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("calibraton.sqlite")); // a typo
    CliOptions options;
    options.dataHome = dir.path();
    const CliRun r = runCli(args + QStringList{"--store", store}, options);
    QVERIFY2(r.finished && r.exitCode == ExitCode::NotStored, qPrintable(r.describe()));
    QVERIFY2(r.err.contains(QLatin1String("there is no records database there")) &&
                 r.err.contains(store),
             qPrintable(r.err));
    // SQLite by default creates the file it is asked to open, so a reading command could leave an
    // empty store under the mistyped name and find it there the next time.
    QVERIFY(!QFile::exists(store));
    // With --json the failure is an object on stdout that carries the exit code; without it stdout
    // stays empty and only stderr speaks.
    if (args.contains(QLatin1String("--json")))
        QCOMPARE(jsonLines(r.out).first().value(QStringLiteral("exit")).toInt(),
                 ExitCode::NotStored);
    else
        QVERIFY(r.out.isEmpty());
}

// Root stores a record, then the user 65534 lists it, makes a certificate of it and tries to add
// another. The reads have to work with neither the file nor its folder writable; the import has to
// fail and leave the file alone.
void TstRecords::readOnlyStoreIsReadByAnotherUser()
{
    // Only root may switch to another user id, and root itself could not show the effect, as file
    // permissions do not stop it.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("needs root and setpriv to read the store as another user");
    QTemporaryDir dir;
    // QTemporaryDir makes a folder that its owner alone can enter. 0755 lets the other user in to
    // read and still keeps that user from creating files there.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString store = dir.filePath(QStringLiteral("calibration.sqlite"));
    const QString file = writeFile(dir.filePath(QStringLiteral("one.csv")),
                                   CalibrationRecordFile::csv({sampleRecord()}).toUtf8());
    const CliRun stored = runCli({"records", "--import", file, "--store", store});
    QVERIFY2(stored.exitCode == 0, qPrintable(stored.describe()));
    // The owner's file, readable by all; a folder nobody cannot write (no -shm beside it).
    QVERIFY(::chmod(QFile::encodeName(store).constData(), 0644) == 0);
    // A second folder that anyone can write to, for the certificate, the other import file and the
    // data home of the process that runs as nobody.
    QTemporaryDir out;
    QVERIFY(::chmod(QFile::encodeName(out.path()).constData(), 0777) == 0);
    CliOptions options;
    options.runAs = asNobody();
    options.dataHome = out.path();
    const CliRun listed = runCli({"records", "--json", "--store", store}, options);
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.describe()));
    const QList<QJsonObject> records = jsonLines(listed.out);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value(QStringLiteral("tag")).toString(), QStringLiteral("PH-101"));
    const QString pdf = out.filePath(QStringLiteral("c.pdf"));
    const CliRun certificate =
        runCli({"records", "--certificate", "1", "--out", pdf, "--store", store}, options);
    QVERIFY2(certificate.exitCode == 0, qPrintable(certificate.describe()));
    // A rough check that a document was written: the size of a missing file is 0. Its contents are
    // not looked at here.
    QVERIFY(QFile(pdf).size() > 1000);
    // A write is refused with the reason, and the file stays as it was.
    QFile f(store);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole file before the refused import, compared byte for byte with the file after it.
    const QByteArray bytes = f.readAll();
    // Another tag than the stored record's, so that the import is a real addition and not the same
    // record again.
    const QString other =
        writeFile(out.filePath(QStringLiteral("other.csv")),
                  CalibrationRecordFile::csv({sampleRecord(QStringLiteral("PH-202"))}).toUtf8());
    const CliRun imported = runCli({"records", "--import", other, "--store", store}, options);
    QVERIFY2(imported.exitCode == ExitCode::NotStored, qPrintable(imported.describe()));
    QVERIFY2(imported.err.contains(QLatin1String("cannot be written")), qPrintable(imported.err));
    QFile again(store);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), bytes);
}

// A store of the first schema needs an upgrade, and a user who cannot write the file cannot make
// it. The order matters: nobody is refused and told the command, root runs that command, then
// nobody reads the same file without trouble.
void TstRecords::olderStoreReadOnlyNamesTheMigration()
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("needs root and setpriv to read the store as another user");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString store = dir.filePath(QStringLiteral("calibration.sqlite"));
    QVERIFY(makeOlderStore(store));
    QVERIFY(::chmod(QFile::encodeName(store).constData(), 0644) == 0);
    CliOptions nobody;
    nobody.runAs = asNobody();
    const CliRun refused = runCli({"records", "--store", store}, nobody);
    QVERIFY2(refused.exitCode == ExitCode::NotStored, qPrintable(refused.describe()));
    QVERIFY2(refused.err.contains(QLatin1String("older schema")) &&
                 refused.err.contains(QLatin1String("records --migrate")),
             qPrintable(refused.err));
    // Run as root, who owns the file. The check leaves out the version reached, so it still holds
    // when the schema moves on; lostConnectionKeepsTheRecord() does name the number.
    const CliRun migrated = runCli({"records", "--migrate", "--store", store});
    QVERIFY2(migrated.exitCode == 0 &&
                 migrated.err.contains(QStringLiteral("schema version 1 brought up to")),
             qPrintable(migrated.describe()));
    const CliRun listed = runCli({"records", "--json", "--store", store}, nobody);
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.describe()));
    // The one record made under the first schema has come through the migration.
    QCOMPARE(jsonLines(listed.out).size(), 1);
}

void TstRecords::manyProgramsOpenOneStoreAtOnce_data()
{
    QTest::addColumn<int>("programs");
    QTest::addColumn<bool>("older"); // the store is of the first schema, else not there yet
    QTest::newRow("2 on a new store") << 2 << false;
    QTest::newRow("4 on a new store") << 4 << false;
    QTest::newRow("3 on an older store") << 3 << true;
}

// Starts several imports on one store without waiting in between, so that creating or upgrading
// the schema and adding records may overlap. Each program must succeed, and each record must be
// there at the end.
void TstRecords::manyProgramsOpenOneStoreAtOnce()
{
    QFETCH(int, programs);
    QFETCH(bool, older);
    QTemporaryDir dir;
    // The folder "new" does not exist for a new store, so the programs have to make it as well as
    // the file.
    const QString store = dir.filePath(QStringLiteral("new/calibration.sqlite"));
    if (older) {
        // SQLite does not create folders, so makeOlderStore() needs this one to be there.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("new"))));
        QVERIFY(makeOlderStore(store));
    }
    // A QProcess can be neither copied nor moved, hence the pointers. They also keep the processes
    // alive after the loop that starts them.
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < programs; ++i) {
        // One file and one tag for each program: PH-0, PH-1 and so on.
        const QString file = writeFile(
            dir.filePath(QStringLiteral("%1.csv").arg(i)),
            CalibrationRecordFile::csv({sampleRecord(QStringLiteral("PH-%1").arg(i))}).toUtf8());
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(cliEnvironment({}));
        p->start(QStringLiteral(PHCAL_CLI), {"records", "--import", file, "--store", store});
        running.push_back(std::move(p));
    }
    // Waiting begins only once all programs have been started; a wait inside the loop above would
    // run them one after another and test nothing of the overlap. A program that finds the store
    // busy may not give up with an error.
    for (auto &p : running) {
        QVERIFY(p->waitForFinished(60000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    const CliRun listed = runCli({"records", "--json", "--store", store});
    // With 3 programs on an older store this is 3 + 1 = 4, the older store's own record included.
    QCOMPARE(jsonLines(listed.out).size(), programs + (older ? 1 : 0));
}

namespace {

// SQL run on a SQLite store as another program would, with sqlite3: its exit status, and
// what it said.
QPair<int, QString> sqlite3(const QString &store, const QString &sql)
{
    QProcess p;
    // Errors and results arrive in one text, so a caller can look for a trigger's message without
    // knowing which channel it came by.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {store, sql});
    // Also false if sqlite3 could not be started at all. The -1 makes the callers' checks for
    // status 0 fail, and the text says why.
    if (!p.waitForFinished(30000))
        return {-1, QStringLiteral("sqlite3 did not finish")};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// The login that target() puts in the store's URL. The name is also written out as li in the
// .pgpass line and in two of the fault URLs below, so a change here has to be made there too.
constexpr const char *kTechnician = "li";
constexpr const char *kTechnicianPassword = "li-secret";

} // namespace

// The store a row runs on: a SQLite file in a folder of its own, or a database of its own on
// the test's PostgreSQL server, made by its administrator with the SQL of records --schema-sql,
// the tool run as the technician li (password from PGPASSWORD).
TstRecords::Target TstRecords::target(const QString &kind, const QTemporaryDir &dir)
{
    Target t;
    t.kind = kind;
    // Only the path is settled here; the file itself comes into being with the first import.
    if (kind == QLatin1String("sqlite")) {
        t.location = dir.filePath(QStringLiteral("calibration.sqlite"));
        return t;
    }
    // The failure of the shared server is handed on as this row's error, so the row fails with the
    // reason while SQLite rows have already returned above.
    if (!m_pgError.isEmpty()) {
        t.error = QStringLiteral("PostgreSQL could not be started: ") + m_pgError;
        return t;
    }
    t.database = QStringLiteral("phcal_%1").arg(++m_databases);
    // The new database cannot be connected to before it exists, so the statement is run from the
    // database named postgres.
    const auto [made, said] = m_pg->psql(
        QStringLiteral("CREATE DATABASE %1").arg(t.database), QLatin1String("phcal_admin"),
        QLatin1String(PostgresServer::kAdminPassword), QStringLiteral("postgres"));
    if (made != 0) {
        t.error = said;
        return t;
    }
    // The tables come from the tool's own --schema-sql output, so every PostgreSQL row also tests
    // that this SQL can be applied with psql.
    const CliRun script = runCli({"records", "--schema-sql"});
    const auto [applied, words] =
        m_pg->psql(script.out, QLatin1String(PostgresServer::kAdmin),
                   QLatin1String(PostgresServer::kAdminPassword), t.database);
    // Either step may fail: the tool that prints the SQL, or psql that applies it. Both end in the
    // same message, with psql's words.
    if (script.exitCode != 0 || applied != 0) {
        t.error = QStringLiteral("the schema SQL did not apply: ") + words;
        return t;
    }
    t.location = m_pg->url(QLatin1String(kTechnician), t.database);
    // The password travels in the environment and not in the URL; onStore() passes these options
    // to each run.
    t.options.environment.insert(QStringLiteral("PGPASSWORD"), QLatin1String(kTechnicianPassword));
    return t;
}

// SQL behind the tool's back, as the store's owner: sqlite3 on the file, psql as the
// database's owner.
QPair<int, QString> TstRecords::behind(const Target &t, const QString &sql) const
{
    // Both branches give an exit status and the text said, so a test can hand in SQL without
    // asking which store it has, as long as the SQL is valid for both.
    if (t.kind == QLatin1String("sqlite"))
        return sqlite3(t.location, sql);
    return m_pg->psql(sql, QLatin1String(PostgresServer::kAdmin),
                      QLatin1String(PostgresServer::kAdminPassword), t.database);
}

// The arguments are taken by value because the store's location is appended to them; a caller's
// list stays as it was.
CliRun TstRecords::onStore(const Target &t, QStringList args) const
{
    return runCli(args << QStringLiteral("--store") << t.location, t.options);
}

// The records stored in turn, by import.
bool TstRecords::storeIn(const Target &t, const QTemporaryDir &dir,
                         const QList<CalibrationRecord> &records) const
{
    // All records go into one file and one import, in the order of the list. Tests count on that
    // order for the ids: with three records, the second gets id 2. A second call with the same
    // folder overwrites the file.
    const QString file = writeFile(dir.filePath(QStringLiteral("records.csv")),
                                   CalibrationRecordFile::csv(records).toUtf8());
    const CliRun r = onStore(t, {"records", "--import", file});
    // The caller learns only true or false, so the tool's output goes to the test log.
    if (r.exitCode != 0)
        qWarning() << r.describe();
    return r.exitCode == 0;
}

// Records a failure and returns without failing a check: if initTestCase() failed, Qt Test would
// skip all tests, those on SQLite too.
void TstRecords::initTestCase()
{
    m_pg = std::make_unique<PostgresServer>();
    m_pgError = m_pg->start();
    if (!m_pgError.isEmpty())
        return;
    // Roles belong to the whole server and not to one database, so they are made once. The login
    // li is a member of phcal_technician; stranger can log in but is no member, and
    // sharedStoreErrorsNamed() uses it for the login that may not read or store.
    const auto [status, said] = m_pg->psql(
        QStringLiteral("CREATE ROLE phcal_technician NOLOGIN; CREATE ROLE %1 LOGIN PASSWORD '%2' "
                       "IN ROLE phcal_technician; CREATE ROLE stranger LOGIN PASSWORD 'x'")
            .arg(QLatin1String(kTechnician), QLatin1String(kTechnicianPassword)),
        QLatin1String(PostgresServer::kAdmin), QLatin1String(PostgresServer::kAdminPassword),
        QStringLiteral("postgres"));
    if (status != 0)
        m_pgError = said;
}

// Lets go of the shared server as soon as the last test is over.
void TstRecords::cleanupTestCase()
{
    m_pg.reset();
}

// The rows for a test that does the same on both stores. The column has to be called kind, the
// name that TARGET fetches.
void TstRecords::bothStores()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgresql") << "postgresql";
}

// Declares kind, the folder and the target in the test function itself. It has to be a macro: on
// failure QVERIFY2 returns from the function it stands in, and the folder must live as long as the
// test uses the store. A test with columns of its own needs a kind column as well, and may not
// declare another variable of that name.
#define TARGET(t, dir)                                                                             \
    QFETCH(QString, kind);                                                                         \
    QTemporaryDir dir;                                                                             \
    const Target t = target(kind, dir);                                                            \
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error))

void TstRecords::hashComputedByHand_data()
{
    bothStores();
}

// Writes out the text that the hash is taken over and has sha256sum compute the digest, with none
// of the tool's own code involved. A change in the order of the fields, the form of a number or
// the use of null thus shows up as another hash, which would also break the chain of stores
// already in use.
void TstRecords::hashComputedByHand()
{
    TARGET(t, dir);
    QVERIFY(storeIn(t, dir, {sampleRecord()}));
    const QList<QJsonObject> listed = jsonLines(onStore(t, {"records", "--json"}).out);
    QCOMPARE(listed.size(), 1);
    const QJsonObject &r = listed.first();
    // The server's role, the login for a file.
    if (kind == QLatin1String("postgresql"))
        QCOMPARE(r.value("stored_by").toString(), QLatin1String(kTechnician));
    // The record's fields in the files' order, compact, UTC times with Z, unknown as null,
    // the hash before it (none: the first) last; only who stored it and when are the store's.
    QString entered = r.value("entered_utc").toString();
    // The listing gives the time with an offset of +00:00, the hashed text with Z. The first check
    // makes sure that the replacement below finds something to replace.
    QVERIFY(entered.endsWith(QLatin1String("+00:00")));
    entered.replace(QLatin1String("+00:00"), QLatin1String("Z"));
    // Only who stored the record and when are taken from the listing, as they differ from run to
    // run. All else is spelled out from sampleRecord(), so a change to that record has to be
    // repeated here.
    const QString canonical =
        QStringLiteral(
            R"({"id":1,"utc":"2026-12-31T10:49:48.043Z","program_version":"0.1.0","port":"COM4",)"
            R"("baud":19200,"address":1,"tag":"PH-101","operator":"Li","buffer_pair":"9.18/4.01",)"
            R"("alkaline_nominal":9.18,"alkaline_value_at_temperature":null,)"
            R"("alkaline_temperature":null,"alkaline_out_of_table":false,"alkaline_raw":2000,)"
            R"("alkaline_settle_s":null,"alkaline_spread":null,"alkaline_slope_per_min":null,)"
            R"("alkaline_before_stable":false,"acid_nominal":4.01,)"
            R"("acid_value_at_temperature":null,"acid_temperature":null,)"
            R"("acid_out_of_table":false,"acid_raw":1000,"acid_settle_s":null,"acid_spread":null,)"
            R"("acid_slope_per_min":null,"acid_before_stable":false,"coefficient":"2.004008",)"
            R"("word_written":200,"word_read_back":200,"verified":true,"outside_hint":false,)"
            R"("note":"","device":"","alkaline_shown_ph":null,"alkaline_lot":null,)"
            R"("alkaline_lot_expiry":null,"acid_shown_ph":null,"acid_lot":null,)"
            R"("acid_lot_expiry":null,"found_word":null,"check_nominal":null,)"
            R"("check_value_at_temperature":null,"check_temperature":null,)"
            R"("check_out_of_table":null,"check_raw":null,"check_settle_s":null,)"
            R"("check_spread":null,"check_slope_per_min":null,"check_before_stable":null,)"
            R"("check_shown_ph":null,"check_lot":null,"check_lot_expiry":null,)"
            R"("accept_limit":0.05,"acceptance":null,"interval_days":180,"expired_reason":"",)"
            R"("stored_by":"%1","entered_utc":"%2","corrects":null,"correction_reason":"",)"
            R"("chained_utc":null,"provenance_hash":"","previous_hash":""})")
            .arg(r.value("stored_by").toString(), entered);
    QProcess sum;
    // With no file named, sha256sum reads its standard input.
    sum.start(QStringLiteral("sha256sum"), {});
    QVERIFY(sum.waitForStarted());
    sum.write(canonical.toUtf8());
    // Marks the end of the input. Without it sha256sum would go on waiting for more, and the wait
    // below would run out.
    sum.closeWriteChannel();
    QVERIFY(sum.waitForFinished(30000));
    // The digest comes first in the output, followed by a mark for standard input. SHA-256 has 256
    // bits, at 4 bits a hex digit 64 characters.
    QCOMPARE(QString::fromLatin1(sum.readAll().left(64)), r.value("hash").toString());
}

void TstRecords::verifyFindsARecordChangedBehindItsBack_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sql"); // run behind the tool's back, its guards set aside first
    QTest::addColumn<QString>("said");
    // The same damage in both dialects; the leading statements drop or disable the trigger that
    // would refuse it. A changed point counts against its calibration's hash, so readings are
    // covered too. A removed record is noticed at the next one: with 2 gone, record 3 still
    // carries the hash of 2 and does not follow record 1. An added row fails for having no hash.
    const struct {
        const char *name;
        const char *sqlite;
        const char *postgresql;
        const char *said;
    } rows[] = {
        {"a raw reading changed",
         "DROP TRIGGER point_no_update; UPDATE point SET raw = 2001 WHERE calibration_id = 2 AND "
         "kind = 'alkaline'",
         "ALTER TABLE point DISABLE TRIGGER point_append_only; UPDATE point SET raw = 2001 WHERE "
         "calibration_id = 2 AND kind = 'alkaline'",
         "record 2 does not match its hash"},
        {"a tag changed",
         "DROP TRIGGER calibration_no_update; UPDATE calibration SET tag = 'PH-9' WHERE id = 1",
         "ALTER TABLE calibration DISABLE TRIGGER calibration_append_only; UPDATE calibration SET "
         "tag = 'PH-9' WHERE id = 1",
         "record 1 does not match its hash"},
        {"a record removed",
         "DROP TRIGGER calibration_no_delete; DROP TRIGGER point_no_delete; DELETE FROM point "
         "WHERE calibration_id = 2; DELETE FROM calibration WHERE id = 2",
         "ALTER TABLE calibration DISABLE TRIGGER calibration_append_only; ALTER TABLE point "
         "DISABLE TRIGGER point_append_only; DELETE FROM point WHERE calibration_id = 2; DELETE "
         "FROM calibration WHERE id = 2",
         "record 3 does not follow the record before it"},
        {"a record put in",
         "INSERT INTO calibration (id, utc, program_version, port, baud, address, tag, operator,"
         " buffer_pair, coefficient, verified, outside_hint) VALUES (4, "
         "'2027-01-01T00:00:00.000+00:00', '', 'COM1', 9600, 1, 'PH-X', '', '', '1', 1, 0)",
         "ALTER TABLE calibration DISABLE TRIGGER calibration_follows_chain; INSERT INTO "
         "calibration (id, utc, program_version, port, baud, address, tag, operator, buffer_pair,"
         " coefficient, verified, outside_hint) VALUES (4, '2027-01-01T00:00:00.000+00:00', '', "
         "'COM1', 9600, 1, 'PH-X', '', '', '1', true, false)",
         "record 4 has no hash"},
    };
    // Each entry gives two rows, one for each store, and both must lead to the same message.
    for (const auto &r : rows) {
        QTest::addRow("sqlite: %s", r.name) << "sqlite" << r.sqlite << r.said;
        QTest::addRow("postgresql: %s", r.name) << "postgresql" << r.postgresql << r.said;
    }
}

// Stores three records, damages the store with the row's SQL, and expects --verify to name the
// record where the chain breaks, in words and as JSON.
void TstRecords::verifyFindsARecordChangedBehindItsBack()
{
    QFETCH(QString, sql);
    QFETCH(QString, said);
    TARGET(t, dir);
    QVERIFY(
        storeIn(t, dir, {sampleRecord("PH-101"), sampleRecord("PH-102"), sampleRecord("PH-103")}));
    // The chain is checked before the damage, so that what is found afterwards can only come from
    // the row's SQL.
    const CliRun whole = onStore(t, {"records", "--verify"});
    QVERIFY2(whole.exitCode == 0 &&
                 whole.out.startsWith(QLatin1String("3 records: the chain is whole")),
             qPrintable(whole.describe()));
    // SQL that failed to run would leave the store whole, so its status is checked before the tool
    // is asked.
    const auto [status, words] = behind(t, sql);
    QVERIFY2(status == 0, qPrintable(words));
    const CliRun found = onStore(t, {"records", "--verify"});
    QVERIFY2(found.exitCode == ExitCode::NotStored && found.err.contains(said),
             qPrintable(found.describe()));
    const QJsonObject o = jsonLines(onStore(t, {"records", "--verify", "--json"}).out).first();
    QCOMPARE(o.value("whole").toBool(), false);
    // Takes the number from the expected message: the second word of "record 2 does not match its
    // hash" is 2. A new row's message therefore has to begin with "record" and the number.
    QCOMPARE(QString::number(o.value("at").toInteger()), said.section(QLatin1Char(' '), 1, 1));
}

void TstRecords::storeRefusesChanges_data()
{
    bothStores();
}

// Here the triggers stay in place, unlike in the test above, and the SQL runs with the owner's
// rights: the database itself has to refuse, whatever program asks.
void TstRecords::storeRefusesChanges()
{
    TARGET(t, dir);
    QVERIFY(storeIn(t, dir, {sampleRecord()}));
    // Valid in both dialects. Each statement reaches the stored record, so that a trigger working
    // row by row has a row to refuse.
    QStringList refused{"UPDATE calibration SET tag = 'PH-9'", "DELETE FROM point",
                        "UPDATE point SET raw = 1", "DELETE FROM calibration"};
    // SQLite has no TRUNCATE statement, and for PostgreSQL it is a case apart, since row triggers
    // do not fire on it.
    if (kind == QLatin1String("postgresql"))
        refused << QStringLiteral("TRUNCATE point, calibration")
                // A record that does not follow the chain, from a client that took no lock.
                << QStringLiteral("INSERT INTO calibration (id, utc, program_version, port, baud,"
                                  " address, tag, operator, buffer_pair, coefficient, verified,"
                                  " outside_hint, previous_hash) VALUES (2, '', '', '', 1, 1, "
                                  "'X', '', '', '1', true, false, 'forked')");
    for (const QString &sql : std::as_const(refused)) {
        const auto [status, words] = behind(t, sql);
        // The message is checked as well as the status, so that a mere mistake in the SQL does not
        // pass for a refusal.
        QVERIFY2(status != 0 && words.contains(QLatin1String("append-only")), qPrintable(words));
    }
    // None of the refused statements has left a trace that breaks the chain.
    QCOMPARE(onStore(t, {"records", "--verify"}).exitCode, 0);
}

void TstRecords::correctionIsARecordOfItsOwn_data()
{
    bothStores();
}

// A correction adds record 2, which points at record 1, and changes nothing in record 1. The plain
// listing shows only the record in force, --history both.
void TstRecords::correctionIsARecordOfItsOwn()
{
    TARGET(t, dir);
    QVERIFY(storeIn(t, dir, {sampleRecord("PH-101", "Li")}));
    const CliRun corrected = onStore(
        t, {"records", "--correct", "1", "--reason", "operator misspelt", "--operator", "Li Na"});
    QVERIFY2(corrected.exitCode == 0 &&
                 corrected.out.contains(QLatin1String("(corrects record 1: operator misspelt)")),
             qPrintable(corrected.describe()));
    // The list shows the latest; the history the record it replaced, as it was.
    const QList<QJsonObject> latest = jsonLines(onStore(t, {"records", "--json"}).out);
    QCOMPARE(latest.size(), 1);
    QCOMPARE(latest.first().value("id").toInt(), 2);
    QCOMPARE(latest.first().value("operator").toString(), QStringLiteral("Li Na"));
    QCOMPARE(latest.first().value("corrects").toInt(), 1);
    QCOMPARE(latest.first().value("correction_reason").toString(),
             QStringLiteral("operator misspelt"));
    const QList<QJsonObject> all = jsonLines(onStore(t, {"records", "--json", "--history"}).out);
    QCOMPARE(all.size(), 2);
    // The history has the newest record first, so index 1 is the original, still with the operator
    // as first entered.
    QCOMPARE(all[1].value("operator").toString(), QStringLiteral("Li"));
    // The correction is a link of the chain like any other record.
    QCOMPARE(onStore(t, {"records", "--verify"}).exitCode, 0);
    // Without a reason, nothing is stored.
    QCOMPARE(onStore(t, {"records", "--correct", "1", "--operator", "X"}).exitCode,
             ExitCode::Usage);
    // Still two: the refused correction added none.
    QCOMPARE(jsonLines(onStore(t, {"records", "--json", "--history"}).out).size(), 2);
}

// Opens a store from before the hash chain. The first command, run by a user who can write the
// file, upgrades it without --migrate and chains the record already there; later records then link
// to that one.
void TstRecords::upgradeChainsTheRecordsBefore()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("calibration.sqlite"));
    QVERIFY(makeOlderStore(store));
    const CliRun verified = runCli({"records", "--verify", "--store", store});
    QVERIFY2(verified.exitCode == 0 &&
                 verified.out.contains(QLatin1String("1 records from before the chain were "
                                                     "chained at the upgrade")),
             qPrintable(verified.describe()));
    const QJsonObject old = jsonLines(runCli({"records", "--json", "--store", store}).out).first();
    // The time of chaining is set only on a record that was chained after it had been stored; the
    // record imported further down has null there.
    QVERIFY(!old.value("chained_utc").toString().isEmpty());
    QCOMPARE(old.value("hash").toString().size(), 64);
    // A record stored since links to it.
    const QString file = writeFile(dir.filePath(QStringLiteral("new.csv")),
                                   CalibrationRecordFile::csv({sampleRecord()}).toUtf8());
    QCOMPARE(runCli({"records", "--import", file, "--store", store}).exitCode, 0);
    const QList<QJsonObject> both = jsonLines(runCli({"records", "--json", "--store", store}).out);
    // The listing is newest first, so first() is the record just imported, and its previous hash
    // must be the upgraded record's hash.
    QCOMPARE(both.first().value("previous_hash").toString(), old.value("hash").toString());
    QVERIFY(both.first().value("chained_utc").isNull());
    QCOMPARE(runCli({"records", "--verify", "--store", store}).exitCode, 0);
}

void TstRecords::dueListsOverdueFirst_data()
{
    bothStores();
}

// The sample record's interval is 180 days. The days left are then 180 - 200 = -20 for PH-LATE,
// 180 - 170 = 10 for PH-SOON and, with an interval of its own, 30 - 10 = 20 for PH-FRESH, which is
// the order expected.
void TstRecords::dueListsOverdueFirst()
{
    // 64 bits wide because of the products below: 400 days are 34,560,000,000 ms, more than a
    // 32-bit int holds.
    const qint64 day = 24 * 3600 * 1000LL;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    CalibrationRecord soon = sampleRecord(QStringLiteral("PH-SOON"));
    soon.utcMs = now - 170 * day; // due in about 10 days
    CalibrationRecord late = sampleRecord(QStringLiteral("PH-LATE"));
    late.utcMs = now - 200 * day; // 20 days overdue
    CalibrationRecord fresh = sampleRecord(QStringLiteral("PH-FRESH"));
    fresh.utcMs = now - 10 * day;
    fresh.intervalDays = 30; // due in about 20 days
    // The same tag as the fresh record and 220 days past due on its own. If old records counted,
    // it would head the list.
    CalibrationRecord older = sampleRecord(QStringLiteral("PH-FRESH"));
    older.utcMs = now - 400 * day; // superseded by the fresh one
    TARGET(t, dir);
    QVERIFY(storeIn(t, dir, {older, soon, late, fresh}));
    const CliRun r = onStore(t, {"records", "--due", "--json"});
    QCOMPARE(r.exitCode, 0);
    const QList<QJsonObject> due = jsonLines(r.out);
    QStringList tags;
    for (const QJsonObject &o : due)
        tags << o.value("tag").toString();
    // Three tags from four records, by days left from the fewest up; the older PH-FRESH does not
    // appear.
    QCOMPARE(tags, (QStringList{"PH-LATE", "PH-SOON", "PH-FRESH"}));
    QVERIFY(due[0].value("overdue").toBool());
    QVERIFY(due[0].value("days_left").toInt() < 0);
    QVERIFY(!due[1].value("overdue").toBool());
    // A limit of 15 days keeps PH-SOON with its 10 and drops PH-FRESH with its 20. What is already
    // overdue stays in, however far back it lies.
    const CliRun within = onStore(t, {"records", "--due", "--within", "15"});
    QCOMPARE(within.exitCode, 0);
    // The plain listing has a line for each tag and no heading, so two newlines mean two entries.
    QCOMPARE(within.out.count('\n'), 2);
    QVERIFY(within.out.startsWith(QLatin1String("PH-LATE due ")));
    QVERIFY(within.out.contains(QLatin1String("OVERDUE by ")));
}

namespace {

// phcal-cli calibrate on a simulator, its Enters typed ahead: each point and the check.
QStringList calibrateOn(const SimProcess &sim, const QString &tag)
{
    // The simulator's path is mapped to COM4, and a short sample time and stable window keep the
    // run brief. The store is not named here; the callers append it.
    return {"calibrate",   "--port",    "COM4=" + sim.devicePath(),
            "--baud",      "19200",     "--tag",
            tag,           "--no-wait", "--yes",
            "--sample-ms", "20",        "--stable-window",
            "0.2"};
}

// Answers calibrate's prompts as a technician does: the first point at raw 2000, then the
// probe moved to the second buffer (raw 1000), then the check's Enter. Both points in one buffer
// give no coefficient the sensor can hold, and nothing is written.
bool movesTheProbe(QProcess &p, SimProcess &sim, QString &err)
{
    // Answers the prompt for the first buffer. It may be written before the prompt has appeared,
    // as the pipe holds it until the program reads.
    p.write("\n");
    if (!QTest::qWaitFor(
            [&] {
                // The text is gathered over the calls, because a prompt may arrive in pieces. It
                // goes into the caller's string, so that a failure can show all that was said.
                err += QString::fromUtf8(p.readAllStandardError());
                return err.contains(QLatin1String("put the probe in the 4.01 buffer"));
            },
            30000))
        return false;
    // The reading is changed between the two prompts: after the first point has been taken at
    // 2000, and before the Enter that starts the second.
    if (!sim.command(QStringLiteral("raw 1000")))
        return false;
    // One Enter for the second point and one for the check. Closing the channel then gives end of
    // input, so any further question cannot leave the program waiting.
    p.write("\n\n");
    p.closeWriteChannel();
    return true;
}

} // namespace

void TstRecords::twoCalibrationsAtOnce_data()
{
    bothStores();
}

// Two calibrations run on simulators of their own and share one store. Both must end with exit
// code 0, and the chain must hold both records, whichever was stored first.
void TstRecords::twoCalibrationsAtOnce()
{
    TARGET(t, dir);
    SimProcess a;
    SimProcess b;
    QVERIFY(a.start({"--noise", "0"}) && b.start({"--noise", "0"}));
    QVERIFY(a.command("raw 2000") && b.command("raw 2000"));
    // Each program stores its record while the other may: the chain does not fork.
    std::vector<std::unique_ptr<QProcess>> running;
    // The first pair spells out its type, from which the type of the whole list follows; the
    // simulators are passed by pointer because each program needs its own, not a copy.
    for (const auto &[sim, tag] :
         {std::pair<SimProcess *, const char *>{&a, "PH-A"}, {&b, "PH-B"}}) {
        auto p = std::make_unique<QProcess>();
        // Brings in PGPASSWORD for the PostgreSQL row; for SQLite the options are empty.
        p->setProcessEnvironment(cliEnvironment(t.options));
        p->start(QStringLiteral(PHCAL_CLI),
                 calibrateOn(*sim, QLatin1String(tag)) + QStringList{"--store", t.location});
        running.push_back(std::move(p));
    }
    QString errs[2];
    // Both programs are already running. The second waits at its prompt while the first is led
    // through, and the first then finishes by itself while the second is answered.
    QVERIFY2(movesTheProbe(*running[0], a, errs[0]), qPrintable(errs[0]));
    QVERIFY2(movesTheProbe(*running[1], b, errs[1]), qPrintable(errs[1]));
    for (int i = 0; i < 2; ++i) {
        QVERIFY(running[i]->waitForFinished(60000));
        // Adds what was said after movesTheProbe() stopped reading, so that a failure shows the
        // whole run.
        errs[i] += QString::fromUtf8(running[i]->readAllStandardError());
        QVERIFY2(running[i]->exitCode() == 0, qPrintable(errs[i]));
    }
    // Were both records linked to the same one before them, --verify would find a break here.
    const CliRun verified = onStore(t, {"records", "--verify", "--json"});
    QVERIFY2(verified.exitCode == 0, qPrintable(verified.describe()));
    QCOMPARE(jsonLines(verified.out).first().value("records").toInt(), 2);
    const QList<QJsonObject> all = jsonLines(onStore(t, {"records", "--json"}).out);
    QCOMPARE(all.size(), 2);
    // A set, since either program may have stored its record first.
    QSet<QString> tags;
    for (const QJsonObject &o : all)
        tags << o.value("tag").toString();
    QCOMPARE(tags, (QSet<QString>{"PH-A", "PH-B"}));
}

// The fault column is a key that sharedStoreErrorsNamed() turns into a change of the target. A new
// row needs a branch there; with none the store works, and the row fails because the commands
// succeed.
void TstRecords::sharedStoreErrorsNamed_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("refused connection") << "no server"
                                        << "refused the connection";
    QTest::newRow("authentication") << "wrong password"
                                    << "did not accept the login";
    QTest::newRow("missing schema") << "no schema"
                                    << "has no records schema";
    QTest::newRow("a role without rights") << "stranger"
                                           << "may not read or store records";
    QTest::newRow("an older schema") << "older"
                                     << "older schema";
}

// Starts from a target that works and spoils one thing, so that the message can be tied to that
// fault. Listing, import and --verify must each fail with the same words.
void TstRecords::sharedStoreErrorsNamed()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    QVERIFY2(m_pgError.isEmpty(),
             qPrintable(QStringLiteral("PostgreSQL could not be started: ") + m_pgError));
    QTemporaryDir dir;
    Target t = target(QStringLiteral("postgresql"), dir);
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    if (fault == QLatin1String("no server")) {
        // In a PostgreSQL URL a host that is a path means the folder of the server's socket. The
        // temporary folder has no socket in it, so nothing answers.
        t.location = QStringLiteral("postgresql:///phcal?host=%1&user=li").arg(dir.path());
    } else if (fault == QLatin1String("wrong password")) {
        t.options.environment.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("guess"));
    } else if (fault == QLatin1String("no schema")) {
        // A database with no tables. Its name takes the number that target() has just counted up,
        // so it is not used twice.
        QCOMPARE(m_pg->psql(QStringLiteral("CREATE DATABASE phcal_empty_%1").arg(m_databases),
                            QLatin1String(PostgresServer::kAdmin),
                            QLatin1String(PostgresServer::kAdminPassword),
                            QStringLiteral("postgres"))
                     .first,
                 0);
        t.location =
            m_pg->url(QStringLiteral("li"), QStringLiteral("phcal_empty_%1").arg(m_databases));
    } else if (fault == QLatin1String("stranger")) {
        // The database and its schema are good; only the login changes, to a role outside
        // phcal_technician.
        t.location = m_pg->url(QStringLiteral("stranger"), t.database);
        t.options.environment.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("x"));
    } else if (fault == QLatin1String("older")) {
        // One below version 4, which the tool brings a store up to in
        // lostConnectionKeepsTheRecord(). The tables stay as they are; only the number says older.
        QCOMPARE(behind(t, QStringLiteral("UPDATE phcal_schema SET version = 3")).first, 0);
    }
    const QString file = writeFile(dir.filePath(QStringLiteral("one.csv")),
                                   CalibrationRecordFile::csv({sampleRecord()}).toUtf8());
    for (const QStringList &args :
         {QStringList{"records"}, QStringList{"records", "--import", file},
          QStringList{"records", "--verify"}}) {
        const CliRun r = onStore(t, args);
        QVERIFY2(r.exitCode == ExitCode::NotStored && r.err.contains(said),
                 qPrintable(r.describe()));
        // A password is never shown.
        QVERIFY(!r.err.contains(QLatin1String(kTechnicianPassword)));
    }
    if (fault == QLatin1String("older")) {
        // The technician is told whose command it is, and nothing was migrated.
        QVERIFY(onStore(t, {"records"}).err.contains(QLatin1String("records --migrate")));
        // The version is read as the owner. A 3 shows that none of the commands above upgraded the
        // shared store of their own accord.
        QCOMPARE(behind(t, QStringLiteral("SELECT version FROM phcal_schema")).second.trimmed(),
                 QStringLiteral("3"));
    }
    // Nothing half-written.
    if (fault != QLatin1String("no server") && fault != QLatin1String("no schema"))
        QCOMPARE(behind(t, QStringLiteral("SELECT count(*) FROM calibration")).second.trimmed(),
                 QStringLiteral("0"));
}

// Runs the same import twice with no password in the environment: first with an empty home folder,
// where it must be refused, then with a .pgpass file there, where it must succeed.
void TstRecords::passwordFromPgpass()
{
    QVERIFY2(m_pgError.isEmpty(),
             qPrintable(QStringLiteral("PostgreSQL could not be started: ") + m_pgError));
    QTemporaryDir dir;
    Target t = target(QStringLiteral("postgresql"), dir);
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    // libpq prefers PGPASSWORD to the password file, so the file would not be put to the test
    // while it is set.
    t.options.environment.remove(QStringLiteral("PGPASSWORD"));
    QTemporaryDir home;
    // An empty home folder, so that a .pgpass of the user who runs the tests is not picked up.
    t.options.environment.insert(QStringLiteral("HOME"), home.path());
    const QString file = writeFile(dir.filePath(QStringLiteral("one.csv")),
                                   CalibrationRecordFile::csv({sampleRecord()}).toUtf8());
    // No password anywhere: the login is refused, and said so.
    const CliRun refused = onStore(t, {"records", "--import", file});
    QVERIFY2(refused.exitCode == ExitCode::NotStored &&
                 refused.err.contains(QLatin1String("did not accept the login")),
             qPrintable(refused.describe()));
    // libpq's own file, as psql reads it.
    const QString pgpass = writeFile(home.filePath(QStringLiteral(".pgpass")),
                                     QByteArray("*:*:*:li:") + kTechnicianPassword + '\n');
    // libpq ignores the file if group or others have any access to it, and the login would be
    // refused as before.
    QVERIFY(QFile::setPermissions(pgpass, QFile::ReadOwner | QFile::WriteOwner));
    const CliRun stored = onStore(t, {"records", "--import", file});
    QVERIFY2(stored.exitCode == 0, qPrintable(stored.describe()));
    // The name comes from the login on the server, which shows that the password found was used
    // for li.
    QCOMPARE(jsonLines(onStore(t, {"records", "--json"}).out).first().value("stored_by").toString(),
             QLatin1String(kTechnician));
}

// Takes the server away in the middle of a calibration. The calibration still runs to its end, the
// exit code says that the record was not stored, and the record comes out on stdout so that it is
// not lost.
void TstRecords::lostConnectionKeepsTheRecord()
{
    // A server of its own, made by --migrate as its owner: this one goes away.
    PostgresServer server;
    const QString why = server.start();
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("PostgreSQL could not be started: ") + why));
    CliOptions owner;
    owner.environment.insert(QStringLiteral("PGPASSWORD"),
                             QLatin1String(PostgresServer::kAdminPassword));
    const QString url = server.url(QLatin1String(PostgresServer::kAdmin));
    const CliRun migrated = runCli({"records", "--migrate", "--store", url}, owner);
    // Version 0 stands for a database with no records schema yet. The version reached is named
    // here, so this line changes with the schema.
    QVERIFY2(migrated.exitCode == 0 &&
                 migrated.err.contains(QLatin1String("schema version 0 brought up to 4")),
             qPrintable(migrated.describe()));
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    QVERIFY(sim.command("raw 2000"));
    QProcess p;
    p.setProcessEnvironment(cliEnvironment(owner));
    p.start(QStringLiteral(PHCAL_CLI),
            calibrateOn(sim, QStringLiteral("PH-101")) + QStringList{"--store", url});
    QString err;
    // The server may go only once the program asks for the first buffer. Stopped sooner, it could
    // be missing at the start, which is a refused connection and not a lost one.
    QVERIFY(QTest::qWaitFor(
        [&] {
            err += QString::fromUtf8(p.readAllStandardError());
            return err.contains(QLatin1String("put the probe in the 9.18 buffer"));
        },
        30000));
    server.stop();
    // The Enters are given as if nothing had happened, and err goes on growing from the first
    // prompt.
    QVERIFY2(movesTheProbe(p, sim, err), qPrintable(err));
    QVERIFY(p.waitForFinished(60000));
    err += QString::fromUtf8(p.readAllStandardError());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == ExitCode::NotStored, qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("the connection to the records server was lost")),
             qPrintable(err));
    // The record is on stdout, whole, for records --import.
    QList<CalibrationRecord> offered;
    // Read back with the class that writes the import files in these tests, so stdout has to hold
    // a complete file. The prompts are on stderr and do not mix with it.
    QVERIFY(CalibrationRecordFile::read(out.toUtf8(), &offered).ok());
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first().tag, QStringLiteral("PH-101"));
}

// The tests need an event loop but no display, so the main function sets up an application without
// a GUI.
QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
