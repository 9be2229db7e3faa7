// What real lines do, played by the simulator on a pseudo-terminal, and what phcal-cli makes of
// each: an adapter's echo, a noise byte before the reply, a CRC late and wrong, a stale reply,
// a reply cut short, an adapter that holds bytes back. The simulator paces its bytes as a line
// at its rate does, so line timing is on for every case.
#include "fixtures/cliprocess.h"
#include "fixtures/simprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The verdicts of the trace's RX rows, in order.
QStringList traceVerdicts(const QString &path)
{
    QFile f(path);
    QStringList verdicts;
    if (!f.open(QIODevice::ReadOnly))
        return verdicts;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList cells = line.split(QLatin1Char(','));
        if (cells.size() == 5 && cells[1] == QLatin1String("RX"))
            verdicts << cells[4];
    }
    return verdicts;
}

// A sysfs of its own where the device shows a USB adapter's latency timer.
bool layOutLatencyTimer(const QTemporaryDir &root, const QString &device, int ms)
{
    const QString tty = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    const QString dir = root.filePath(QStringLiteral("bus/usb-serial/devices/") + tty);
    QFile f(dir + QStringLiteral("/latency_timer"));
    return QDir().mkpath(dir) && f.open(QIODevice::WriteOnly) &&
           f.write(QByteArray::number(ms) + '\n') > 0;
}

} // namespace

class TstLineFaults : public QObject {
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
    void outputsAgreeOnALateReply_data();
    void outputsAgreeOnALateReply();
    void staleReplyWaitedOutWithoutLineTiming();
};

void TstLineFaults::cases_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QStringList>("simCommands");
    QTest::addColumn<QStringList>("args"); // the device, its rate and line timing follow
    QTest::addColumn<int>("latencyMs");    // the adapter's latency timer in sysfs; 0: none
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");          // stderr holds it; empty: anything
    QTest::addColumn<QStringList>("verdicts"); // the trace's RX rows hold these, in order

    const QStringList none;
    const QStringList echo{"--adapter-echo"};
    QTest::newRow("sound reply") << none << none << QStringList{"measure"} << 0 << 0 << "pH=7.00\n"
                                 << QString() << QStringList{"ok"};
    QTest::newRow("adapter echo before a read: skipped by its content")
        << echo << none << QStringList{"measure"} << 0 << 0 << "pH=7.00\n"
        << QString() << QStringList{"echo", "ok"};
    // The first 9 bytes the reply's length asks for are one frame, the rest another: at 4800
    // baud the rest takes 17 ms to come, so a read a loaded machine makes late still takes the
    // first frame alone.
    QTest::newRow("adapter echo before a read, not looked for: no sound reply")
        << QStringList{"--adapter-echo", "--baud", "4800"} << none
        << QStringList{"measure", "--adapter-echo", "off", "--timeout", "200", "--baud", "4800"}
        << 0 << 3 << QString() << "no sound reply" << QStringList{"crc", "length", "none"};
    QTest::newRow("adapter echo and no sensor: the write is not confirmed")
        << echo << QStringList{"silent on"}
        << QStringList{"change-address", "1", "5", "--adapter-echo", "on", "--timeout", "200"} << 0
        << 3 << QString() << "no sensor answers at address 5 or 1"
        << QStringList{"echo", "none", "echo", "none", "echo", "none"};
    QTest::newRow("adapter echo before the write's echo")
        << echo << none << QStringList{"write-coef", "1.00", "--no-verify", "--adapter-echo", "on"}
        << 0 << 0 << "1.00\n"
        << QString() << QStringList{"echo", "ok"};
    QTest::newRow("a noise byte before the reply")
        << none << QStringList{"fault lead-byte-count 1"} << QStringList{"measure"} << 0 << 0
        << "pH=7.00\n"
        << QString() << QStringList{"noise", "ok"};
    // An address change whose confirmation did not come is never sent again: the new address
    // is asked, then the old.
    QTest::newRow("the address change's CRC late and wrong: the sensor found at the new address")
        << none << QStringList{"fault crc-late-count 1"}
        << QStringList{"change-address", "1",  "5", "--timeout", "200", "--retries", "2",
                       "--adapter-echo", "off"}
        << 0 << 0 << "5\n"
        << "only a reply with a wrong CRC" << QStringList{"crc", "none", "ok"};
    QTest::newRow("the address change's confirmation lost: the sensor found at the new address")
        << none << QStringList{"fault drop-count 1"}
        << QStringList{"change-address", "1",  "5", "--timeout", "200", "--retries", "2",
                       "--adapter-echo", "off"}
        << 0 << 0 << "5\n"
        << "the sensor answers at address 5: the change took, its confirmation was lost"
        << QStringList{"none", "ok"};
    QTest::newRow("the address change unanswered, no sensor at either address")
        << QStringList{"--address", "9"} << none
        << QStringList{"change-address", "1", "5", "--timeout", "200"} << 0 << 3 << QString()
        << "no sensor answers at address 5 or 1" << QStringList{"none", "none", "none"};
    QTest::newRow("the sensor's own 6-byte answer to the address change")
        << QStringList{"--address-answer", "short"} << none
        << QStringList{"change-address", "1", "5", "--json"} << 0 << 0
        << "{\"address\":5,\"reply\":\" 01 25 01 05 D1 80\"" << QString()
        << QStringList{"ok", "ok"}; // the read that learns the port does not echo, the answer
    QTest::newRow("the coefficient's CRC late and wrong")
        << none << QStringList{"fault crc-late-count 1"}
        << QStringList{"write-coef", "1.00",           "--no-verify", "--timeout",
                       "200",        "--adapter-echo", "off"}
        << 0 << 3 << QString() << "only a reply with a wrong CRC" << QStringList{"crc", "none"};
    QTest::newRow("a reply cut short shows what came")
        << none << QStringList{"fault truncate-length 3", "fault truncate-count 1"}
        << QStringList{"measure", "--timeout", "200"} << 0 << 3 << QString()
        << "only 3 bytes came: 01 03 04" << QStringList{"length", "none"};
    // The adapter holds every reply back 100 ms, the sensor answers at 9600 baud only. With an
    // allowance of 60 ms the address read's wait at 9600 is some 75 ms, the next probe's some
    // 70 ms more: the reply comes in the middle of the next wait, well clear of both ends when
    // a loaded machine's timer or simulator runs late. A latency timer of 100 ms known gives
    // the reply some 55 ms to spare in its own wait.
    const QStringList slow{"--baud", "9600"};
    const QStringList held{"fault delay-ms 100", "fault delay 1"};
    const QStringList scan{"scan", "--baud", "9600,14400", "--to", "3", "--allowance", "60"};
    QTest::newRow("a slow adapter whose latency timer is known")
        << slow << held << scan << 100 << 0 << "baud=9600 address=1 pH=7.00 temperature=25.00\n"
        << QString() << QStringList{};
    QTest::newRow("a slow adapter whose latency is not known: found at no rate, and said")
        << slow << held << scan << 0 << 3 << QString() << "give a longer --allowance"
        << QStringList{};
    // At the last rate tried no probe follows to hear the late reply: the scan listens on.
    QTest::newRow("a slow adapter at the last rate tried: said all the same")
        << QStringList{"--baud", "14400"} << held << scan << 0 << 3 << QString()
        << "(1 late, 0 sensors heard once and not again); give a longer --allowance (now 60 ms)"
        << QStringList{};
}

void TstLineFaults::cases()
{
    QFETCH(QStringList, simOptions);
    QFETCH(QStringList, simCommands);
    QFETCH(QStringList, args);
    QFETCH(int, latencyMs);
    QFETCH(int, exit);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QStringList, verdicts);

    SimProcess sim;
    QVERIFY(sim.start(QStringList{"--noise", "0"} + simOptions));
    for (const QString &c : std::as_const(simCommands))
        QVERIFY2(sim.command(c), qPrintable(c + QStringLiteral(": ") + sim.lastAnswer()));
    QTemporaryDir dir;
    CliOptions options;
    if (latencyMs > 0) {
        QVERIFY(layOutLatencyTimer(dir, sim.devicePath(), latencyMs));
        options.environment.insert(QStringLiteral("PHCAL_SYSFS_ROOT"), dir.path());
    }
    const QString trace = dir.filePath(QStringLiteral("trace.csv"));
    QStringList line{"--device", sim.devicePath(), "--line-timing", "on", "--trace", trace};
    if (!args.contains(QLatin1String("--baud")))
        line << QStringLiteral("--baud") << QStringLiteral("19200");

    const CliRun r = runCli(args + line, options);
    QVERIFY2(r.finished && r.exitCode == exit, qPrintable(r.describe()));
    if (exit == 0 && args.contains(QLatin1String("--json")))
        QVERIFY2(r.out.startsWith(out), qPrintable(r.out));
    else if (exit == 0)
        QCOMPARE(r.out, out);
    else
        QVERIFY2(r.out.isEmpty(), qPrintable(r.describe()));
    QVERIFY2(err.isEmpty() || r.err.contains(err), qPrintable(r.describe()));
    if (!verdicts.isEmpty())
        QCOMPARE(traceVerdicts(trace), verdicts);
}

void TstLineFaults::outputsAgreeOnALateReply_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QStringList>("rows"); // what each row of the log holds, in order
    // Address 1's query goes at 0 and waits some 310 ms; address 2's at 500, until some 810.
    QTest::newRow("before the next query")
        << 400 << QStringList{",1,3,,,,,none,", ",1,3,,,,,late,01 03 04", ",2,3,7.00,,,,ok,"};
    QTest::newRow("during the next query's wait")
        << 650 << QStringList{",1,3,,,,,none,", ",2,3,7.00,,,,ok,", ",1,3,,,,,late,01 03 04"};
}

void TstLineFaults::outputsAgreeOnALateReply()
{
    // The first sensor's reply comes late, after its query's wait: no output takes it for a
    // reading, and every output counts it for its own address, never for the query during
    // whose wait it came.
    QFETCH(int, delayMs);
    QFETCH(QStringList, rows);
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0", "--address", "1,2"}));
    QVERIFY(sim.command(QStringLiteral("fault delay-ms %1").arg(delayMs)));
    QVERIFY(sim.command("fault delay-count 1"));
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.csv"));
    const QString log = dir.filePath(QStringLiteral("log.csv"));
    const CliRun r = runCli({"poll",
                             "--address",
                             "1,2",
                             "--period",
                             "500",
                             "--count",
                             "2",
                             "--timeout",
                             "300",
                             "--device",
                             sim.devicePath(),
                             "--baud",
                             "19200",
                             "--line-timing",
                             "on",
                             "--trace",
                             trace,
                             "--csv",
                             log,
                             "--verbose"});
    // Address 1 never answered in time: the run says so, and counts its reply late, for it.
    QVERIFY2(r.finished && r.exitCode == 3, qPrintable(r.describe()));
    QCOMPARE(r.out, QStringLiteral("address=2 pH=7.00\n"));
    QVERIFY2(r.err.contains(QLatin1String("poll: 2 queries: 1 sound, 1 late")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("poll: address 1: 1 query: 0 sound, 1 late")),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("poll: address 2: 1 query: 1 sound\n")),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("give a longer --timeout")), qPrintable(r.err));
    // --verbose names it for what it is.
    QVERIFY2(r.err.contains(QLatin1String("a late reply to address 1, ")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QLatin1String("stray bytes")), qPrintable(r.err));
    // The trace: the late row's latency is from its own query's write.
    const QStringList verdicts = traceVerdicts(trace);
    QCOMPARE(verdicts.size(), 3);
    QVERIFY(verdicts.contains(QStringLiteral("late")));
    QFile t(trace);
    QVERIFY(t.open(QIODevice::ReadOnly));
    for (const QString &line : QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char(','));
        if (cells.size() == 5 && cells[4] == QLatin1String("late"))
            QVERIFY2(cells[2].toDouble() >= delayMs, qPrintable(line));
    }
    // The log: the late reply a row of its own, address 1's own row still none.
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), rows.size() + 1);
    for (qsizetype i = 0; i < rows.size(); ++i)
        QVERIFY2(lines[i + 1].contains(rows[i]), qPrintable(lines[i + 1]));
}

void TstLineFaults::staleReplyWaitedOutWithoutLineTiming()
{
    // On a pseudo-terminal nothing tells a reply's time: the first reply comes 600 ms late,
    // after the next query's tick. That query waits for the line to stay silent for one
    // allowance first, so the stale reply is the first query's, late, and every later query
    // gets its own reply.
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    QVERIFY(sim.command("fault delay-ms 600"));
    QVERIFY(sim.command("fault delay-count 1"));
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.csv"));
    const CliRun r = runCli({"poll", "--period", "500", "--count", "3", "--timeout", "300",
                             "--device", sim.devicePath(), "--trace", trace});
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.describe()));
    QCOMPARE(r.out, QStringLiteral("pH=7.00\npH=7.00\n"));
    QVERIFY2(r.err.contains(QLatin1String("poll: 3 queries: 2 sound, 1 late")), qPrintable(r.err));
    QCOMPARE(traceVerdicts(trace), (QStringList{"none", "late", "ok", "ok"}));
}

QTEST_GUILESS_MAIN(TstLineFaults)
#include "tst_linefaults.moc"
