// phcal-cli poll --csv: the window's data log from the command line, as a whole process
// against the simulator: its rows, on standard output, on a full disk, and after kill -9; and
// the data log's fields in poll's JSON lines.
#include "fixtures/locale.h"
#include "fixtures/simprocess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

const QString kHeader = QStringLiteral(
    "time,address,function,ph,temperature,humidity,pressure,verdict,reply,port,baud");

struct Run {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// phcal-cli poll on the simulator; fileLimit: the largest file the process may write.
Run poll(const SimProcess &sim, const QStringList &args, qint64 fileLimit = -1)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys())
        if (key.startsWith(QLatin1String("PHCAL_COM")))
            env.remove(key);
    p.setProcessEnvironment(withLocale(env, QStringLiteral("en_US.UTF-8")));
    if (fileLimit >= 0)
        p.setChildProcessModifier([fileLimit] {
            // A disk that fills up: writes past the limit fail with EFBIG, not a signal.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small{rlim_t(fileLimit), rlim_t(fileLimit)};
            setrlimit(RLIMIT_FSIZE, &small);
        });
    p.start(QStringLiteral(PHCAL_CLI), QStringList{"poll", "--device", sim.devicePath(), "--baud",
                                                   "19200", "--period", "300"} +
                                           args);
    Run r;
    r.finished = p.waitForFinished(60000);
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString describe(const Run &r)
{
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err);
}

// The rows of a log's text: the header first, eleven fields a row, times increasing; the
// verdict of each row. Fails the test otherwise.
QStringList verdictsOf(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    QStringList verdicts;
    [&] {
        QCOMPARE(lines.takeLast(), QString()); // every line ends with its line end
        QCOMPARE(lines.value(0), kHeader);
        QDateTime before;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList fields = lines[i].split(QLatin1Char(','));
            QCOMPARE(fields.size(), 11);
            const QDateTime t = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
            QVERIFY2(t.isValid() && (!before.isValid() || t > before), qPrintable(lines[i]));
            before = t;
            verdicts << fields[7];
        }
    }();
    return verdicts;
}

QString contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TstCliLog : public QObject {
    Q_OBJECT
private slots:
    void rowsOfAFaultyLine_data();
    void rowsOfAFaultyLine();
    void jsonLinesCarryTheLogsFields();
    void fileThatCannotBeWritten();
    void fullDiskStopsTheLogNotThePoll();
    void killedWhileLogging();
};

void TstCliLog::rowsOfAFaultyLine_data()
{
    QTest::addColumn<QString>("to"); // a file, or "-"
    QTest::newRow("file") << QStringLiteral("log.csv");
    QTest::newRow("standard output") << QStringLiteral("-");
}

void TstCliLog::rowsOfAFaultyLine()
{
    QFETCH(QString, to);
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--seed", "1"}));
    // The first two replies dropped, the third garbled.
    QVERIFY(sim.command("fault drop-count 2"));
    QVERIFY(sim.command("fault garble-count 1"));
    QTemporaryDir dir;
    const QString path = to == QLatin1String("-") ? to : dir.filePath(to);
    const Run r =
        poll(sim, {"--count", "12", "--timeout", "250", "--registers", "4", "--csv", path});
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(describe(r)));
    const QString log = to == QLatin1String("-") ? r.out : contents(path);
    QCOMPARE(verdictsOf(log),
             QStringList({"none", "none", "crc"}) + QStringList(9, QStringLiteral("ok")));
    QVERIFY(log.contains(QStringLiteral(",1,3,7.00,25.00,,,ok,01 03 08 02 BC ")));
    QVERIFY(log.contains(QStringLiteral(",1,3,,,,,none,,COM4,19200\n")));
    // Beside a file, the result lines as without --csv.
    if (to != QLatin1String("-"))
        QCOMPARE(r.out.count(QLatin1Char('\n')), 9);
}

void TstCliLog::jsonLinesCarryTheLogsFields()
{
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--seed", "1"}));
    const Run r = poll(sim, {"--count", "2", "--json", "--registers", "4"});
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(describe(r)));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QJsonObject o = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    QCOMPARE(o.value("address").toInt(), 1);
    QCOMPARE(o.value("function").toInt(), 3);
    QCOMPARE(o.value("ph").toDouble(), 7.0);
    QCOMPARE(o.value("temperature").toDouble(), 25.0);
    QVERIFY(o.value("humidity").isNull());
    QVERIFY(o.value("pressure").isNull());
    QCOMPARE(o.value("verdict").toString(), QStringLiteral("ok"));
    QVERIFY(o.value("reply").toString().contains(QStringLiteral("01 03 08 02 BC")));
    QVERIFY(QDateTime::fromString(o.value("time").toString(), Qt::ISODateWithMs).isValid());
}

void TstCliLog::fileThatCannotBeWritten()
{
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/log.csv"));
    const Run r = poll(sim, {"--count", "3", "--csv", path});
    QVERIFY2(r.finished && r.exitCode == 4, qPrintable(describe(r)));
    QVERIFY2(r.err.contains(path), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TstCliLog::fullDiskStopsTheLogNotThePoll()
{
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    const Run r = poll(sim, {"--count", "30", "--csv", path}, 700);
    // Every query went out and was answered; the log stopped, and the run says so with exit 4.
    QVERIFY2(r.finished && r.exitCode == 4, qPrintable(describe(r)));
    QVERIFY2(r.err.contains(QStringLiteral("cannot write %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG)))),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("poll: 30 queries: 30 sound")), qPrintable(r.err));
    QCOMPARE(r.out.count(QLatin1Char('\n')), 30);
    // The rows written before stay whole.
    const QStringList verdicts = verdictsOf(contents(path));
    QVERIFY(!verdicts.isEmpty() && verdicts.size() < 30);
    QCOMPARE(verdicts, QStringList(verdicts.size(), QStringLiteral("ok")));
}

void TstCliLog::killedWhileLogging()
{
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "2"}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    QProcess p;
    p.start(QStringLiteral(PHCAL_CLI), {"poll", "--device", sim.devicePath(), "--baud", "19200",
                                        "--period", "50", "--csv", path});
    QVERIFY(p.waitForStarted());
    // Rows reach the file as they come.
    QTRY_VERIFY_WITH_TIMEOUT(contents(path).count(QLatin1Char('\n')) >= 20, 20000);
    p.kill(); // SIGKILL: no chance to finish a line or close the file
    QVERIFY(p.waitForFinished());
    QString log = contents(path);
    // Every line but possibly the last is whole.
    if (!log.endsWith(QLatin1Char('\n')))
        log.truncate(log.lastIndexOf(QLatin1Char('\n')) + 1);
    QVERIFY(verdictsOf(log).size() >= 19);
}

QTEST_GUILESS_MAIN(TstCliLog)
#include "tst_clilog.moc"
