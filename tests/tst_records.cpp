#include "cli/arguments.h"
#include "features/calibration/calibrationrecord.h"
#include "fixtures/cliprocess.h"
#include "fixtures/oldstore.h"
#include "fixtures/samplerecord.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

QList<QJsonObject> jsonLines(const QString &out)
{
    QList<QJsonObject> objects;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    return objects;
}

// Another user than root, who passes every permission: nobody, through setpriv.
QStringList asNobody()
{
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
            QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
}

// A store of the first schema with its one record.
bool makeOlderStore(const QString &path)
{
    bool made = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "old");
        db.setDatabaseName(path);
        made = db.open();
        QSqlQuery q(db);
        for (const char *sql : kSchemaOne)
            made = made && q.exec(QString::fromLatin1(sql));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("old");
    return made;
}

} // namespace

class TstRecords : public QObject {
    Q_OBJECT
private slots:
    void missingStoreIsSaidSo_data();
    void missingStoreIsSaidSo();
    void readOnlyStoreIsReadByAnotherUser();
    void olderStoreReadOnlyNamesTheMigration();
    void manyProgramsOpenOneStoreAtOnce_data();
    void manyProgramsOpenOneStoreAtOnce();
};

void TstRecords::missingStoreIsSaidSo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("records") << QStringList{"records"};
    QTest::newRow("records --json") << QStringList{"records", "--json"};
    QTest::newRow("certificate") << QStringList{"records", "--certificate", "1", "--out", "x.pdf"};
}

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
    QVERIFY(!QFile::exists(store));
    if (args.contains(QLatin1String("--json")))
        QCOMPARE(jsonLines(r.out).first().value(QStringLiteral("exit")).toInt(),
                 ExitCode::NotStored);
    else
        QVERIFY(r.out.isEmpty());
}

void TstRecords::readOnlyStoreIsReadByAnotherUser()
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("needs root and setpriv to read the store as another user");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString store = dir.filePath(QStringLiteral("calibration.sqlite"));
    const QString file = writeFile(dir.filePath(QStringLiteral("one.csv")),
                                   CalibrationRecordFile::csv({sampleRecord()}).toUtf8());
    const CliRun stored = runCli({"records", "--import", file, "--store", store});
    QVERIFY2(stored.exitCode == 0, qPrintable(stored.describe()));
    // The owner's file, readable by all; a folder nobody cannot write (no -shm beside it).
    QVERIFY(::chmod(QFile::encodeName(store).constData(), 0644) == 0);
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
    QVERIFY(QFile(pdf).size() > 1000);
    // A write is refused with the reason, and the file stays as it was.
    QFile f(store);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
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
    const CliRun migrated = runCli({"records", "--migrate", "--store", store});
    QVERIFY2(migrated.exitCode == 0 &&
                 migrated.err.contains(QStringLiteral("schema version 1 brought up to")),
             qPrintable(migrated.describe()));
    const CliRun listed = runCli({"records", "--json", "--store", store}, nobody);
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.describe()));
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

void TstRecords::manyProgramsOpenOneStoreAtOnce()
{
    QFETCH(int, programs);
    QFETCH(bool, older);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("new/calibration.sqlite"));
    if (older) {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("new"))));
        QVERIFY(makeOlderStore(store));
    }
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < programs; ++i) {
        const QString file = writeFile(
            dir.filePath(QStringLiteral("%1.csv").arg(i)),
            CalibrationRecordFile::csv({sampleRecord(QStringLiteral("PH-%1").arg(i))}).toUtf8());
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(cliEnvironment({}));
        p->start(QStringLiteral(PHCAL_CLI), {"records", "--import", file, "--store", store});
        running.push_back(std::move(p));
    }
    for (auto &p : running) {
        QVERIFY(p->waitForFinished(60000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    const CliRun listed = runCli({"records", "--json", "--store", store});
    QCOMPARE(jsonLines(listed.out).size(), programs + (older ? 1 : 0));
}

QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
