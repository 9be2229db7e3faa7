// phcal-cli monitor on the line relay: a foreign master, a simulated sensor and the listener's
// tap. What the monitor tells is checked against what went on the line; that it wrote nothing
// against the relay's count; its capture against what tshark decodes.
#include "fixtures/cliprocess.h"
#include "fixtures/hexbytes.h"
#include "fixtures/rawline.h"
#include "fixtures/relayprocess.h"
#include "fixtures/simprocess.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// phcal-cli monitor running while the test plays the line; SIGTERM ends it.
class Monitor {
public:
    // Starts the process and drains both of its channels until standard error holds "listening
    // on". False if the process does not start, ends early or stays silent for 30 s. Frames played
    // before this returns true could cross the tap unheard.
    bool start(const QStringList &args)
    {
        m_p.setProcessEnvironment(cliEnvironment({}));
        m_p.start(QStringLiteral(PHCAL_CLI), QStringList{"monitor", "--verbose"} + args);
        if (!m_p.waitForStarted(10000))
            return false;
        // --verbose says when it listens.
        QElapsedTimer clock;
        clock.start();
        while (!m_err.contains("listening on") && clock.elapsed() < 30000) {
            // A monitor that refused its arguments or its device ends at once; leaving here spares
            // the rest of the 30 s and lets deviceServerStream try again soon.
            if (m_p.state() != QProcess::Running)
                return false;
            // This waits on standard output, the current read channel, so text on standard error
            // alone need not end it; the 100 ms limit makes the loop look there regularly. m_err
            // grows over the passes, so a note split between two reads is still found.
            m_p.waitForReadyRead(100);
            m_err += QString::fromUtf8(m_p.readAllStandardError());
            // Output can come before the listening note, and wait() only adds to m_out: what is
            // read here must be kept, or a capture would lose its beginning.
            m_out += m_p.readAllStandardOutput();
        }
        return m_err.contains("listening on");
    }
    CliRun stop()
    {
        // A monitor that has ended by itself gets no signal; its output and exit code are
        // collected all the same.
        if (m_p.state() == QProcess::Running)
            m_p.terminate();
        return wait();
    }
    // Collects a run that ends by itself, as with --count, or after stop(). The output read here
    // is joined to what start() has already taken.
    CliRun wait()
    {
        CliRun run;
        run.finished = m_p.waitForFinished(60000);
        // exitCode() means nothing after a crash, so a monitor that dies of a signal is given -1
        // and cannot pass for a 0.
        run.exitCode = m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
        m_out += m_p.readAllStandardOutput();
        run.out = QString::fromUtf8(m_out);
        run.err = m_err + QString::fromUtf8(m_p.readAllStandardError());
        return run;
    }
    // The bytes as they came. CliRun::out has been decoded as UTF-8, which would spoil a binary
    // capture. Complete only after stop() or wait().
    QByteArray rawOut() const { return m_out; }

private:
    QProcess m_p;
    QString m_err;
    QByteArray m_out;
};

// The sensor and the line: a simulator behind the relay, the master played by the relay.
struct Line {
    // Members are destroyed in reverse order, so the relay goes before the simulator whose device
    // it uses.
    SimProcess sim;
    RelayProcess relay;
    // The simulator comes first because the relay needs its device path. The played master asks
    // addresses 1 and 9; nobody answers at 9, so the line also carries requests without a reply.
    bool start(const QStringList &relayOptions)
    {
        return sim.start({"--noise", "0", "--seed", "3"}) &&
               relay.start(QStringList{"--sensor", sim.devicePath(), "--play-addresses", "1,9",
                                       "--play-gap-ms", "0-40"} +
                           relayOptions);
    }
    // Plays n transactions, and lets the last reply reach the tap.
    bool play(int n)
    {
        if (!relay.command(QString("play %1").arg(n)) || !relay.waitPlayed())
            return false;
        // SIGTERM sent right after the last transaction could overtake its reply, and the monitor
        // would then tell one frame fewer than the relay counts.
        QTest::qWait(500);
        return true;
    }
};

// A master of the test's own on the relay's master side: each request written, then the line
// left to fall quiet (the reply, or none, has crossed).
struct Master {
    RawLine line;
    explicit Master(const QString &path) : line(path) {}
    bool send(const QByteArray &request)
    {
        if (!line.write(request))
            return false;
        // What comes back is dropped, since the tests judge the monitor's account of it. A request
        // that nobody answers therefore gives true as well.
        line.readAll(400, 10000);
        return true;
    }
};

// One object for each line that is not empty. A line that is not JSON becomes an empty object, so
// it still counts and fails the comparisons that follow.
QList<QJsonObject> jsonLines(const QString &out)
{
    QList<QJsonObject> lines;
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
        lines << QJsonDocument::fromJson(line.toUtf8()).object();
    return lines;
}

// The role a frame on the line has: the master's requests (41 hex: a function no table
// names), the sensor's replies and exceptions, the noise.
QString roleOf(const RelayProcess::Frame &f)
{
    // Noise is sorted out first, because only in a frame is the second byte a function code.
    if (f.source == "noise")
        return "noise";
    if (f.source == "master")
        return quint8(f.bytes[1]) == 0x41 ? "unknown" : "request";
    // An exception reply repeats the request's function code with the top bit set: 03 comes back
    // as 83 hex.
    return (quint8(f.bytes[1]) & 0x80) ? "exception" : "reply";
}

} // namespace

// Each test that listens brings up the simulator, the relay and then the monitor, and puts
// requests on the line last, since the monitor can tell only what passes while it listens. The
// _data slots supply the rows for the test of the same name.
class TestCliMonitor : public QObject {
    Q_OBJECT
private slots:
    void everyFrameFoundWhole_data();
    void everyFrameFoundWhole();
    void garbledFramesNeverSound();
    void textLinesAndSummary();
    void pcapDecodedByTshark();
    void pcapStreamsToStdout();
    void csvAppendedAcrossRuns();
    void countStops();
    void deviceServerStream();
    void refusals_data();
    void refusals();
};

void TestCliMonitor::everyFrameFoundWhole_data()
{
    // Options given to the relay after Line's own. With gaps from 0 to 40 ms and chunks of 16 ms,
    // the end of one frame and the start of the next can reach the tap together, so arrival times
    // alone do not part them.
    QTest::addColumn<QStringList>("relay");
    QTest::newRow("bytes on time") << QStringList{};
    QTest::newRow("16 ms adapter") << QStringList{"--chunk-ms", "16"};
    QTest::newRow("16 ms adapter, noise between frames")
        << QStringList{"--chunk-ms", "16", "--noise", "0.3"};
}

// Every frame on the line is told once, whole, with its role, replies paired with their
// request; and the monitor wrote nothing toward the line.
void TestCliMonitor::everyFrameFoundWhole()
{
    QFETCH(QStringList, relay);
    Line line;
    QVERIFY(line.start(relay));
    Monitor monitor;
    QVERIFY(monitor.start({"--device", line.relay.tapPath(), "--json"}));
    QVERIFY(line.play(60));
    const CliRun run = monitor.stop();
    QVERIFY2(run.exitCode == 0, qPrintable(run.describe()));
    // The default of -1 makes a missing counter fail instead of passing for silence.
    QCOMPARE(line.relay.stats().value("listener-bytes", -1), 0);
    const QList<RelayProcess::Frame> truth = line.relay.finish();
    const QList<QJsonObject> heard = jsonLines(run.out);
    // Sixty transactions put at least sixty requests on the line; replies and noise come on top.
    // Without this check two empty lists would match.
    QVERIFY(truth.size() >= 60);
    QStringList want;
    QStringList got;
    for (const RelayProcess::Frame &f : truth)
        want << roleOf(f) + ' ' + spaced(f.bytes);
    for (const QJsonObject &o : heard)
        got << o["role"].toString() + ' ' + o["hex"].toString();
    // Frames are compared one by one before the counts, so that a failure shows the first frame
    // that differs. qMin keeps the index inside the shorter list.
    for (qsizetype i = 0; i < qMin(got.size(), want.size()); ++i)
        QCOMPARE(got[i], want[i]);
    QCOMPARE(got.size(), want.size());
    qint64 lastRequest = 0;
    for (const QJsonObject &o : heard) {
        const QString role = o["role"].toString();
        // "unknown" is the master's 41 hex request. The sensor can answer it with an exception, so
        // it has to count as the last request too.
        if (role == "request" || role == "unknown")
            lastRequest = o["seq"].toInteger();
        if (role == "reply" || role == "exception") {
            // Its request is the last one before it, from the same address.
            QCOMPARE(o["answers"].toInteger(), lastRequest);
            QVERIFY(o["latency_ms"].toDouble() >= 0);
            // seq counts the frames from 1 without a gap, so the request with seq 5 is heard[4].
            QCOMPARE(heard[lastRequest - 1]["address"].toInt(), o["address"].toInt());
        }
        if (role == "noise")
            QCOMPARE(o["verdict"].toString(), QString("noise"));
        else if (role == "exception")
            QVERIFY(o["verdict"].toString().startsWith("exception:"));
        else
            QCOMPARE(o["verdict"].toString(), QString("ok"));
    }
}

// A flipped byte never gives a sound frame; the frames around it are found whole.
void TestCliMonitor::garbledFramesNeverSound()
{
    Line line;
    QVERIFY(line.start({"--chunk-ms", "16", "--flip", "0.15", "--seed", "11"}));
    Monitor monitor;
    QVERIFY(monitor.start({"--device", line.relay.tapPath(), "--json"}));
    QVERIFY(line.play(60));
    const CliRun run = monitor.stop();
    QVERIFY2(run.exitCode == 0, qPrintable(run.describe()));
    const QList<RelayProcess::Frame> truth = line.relay.finish();
    QSet<QString> sound;
    // An exception counts as sound: it is a whole frame, only its content is a refusal. A set is
    // enough here, because the same request crosses the line many times and order is the concern
    // of everyFrameFoundWhole.
    for (const QJsonObject &o : jsonLines(run.out))
        if (o["verdict"].toString() == "ok" || o["verdict"].toString().startsWith("exception:"))
            sound << o["hex"].toString();
    int flipped = 0;
    for (const RelayProcess::Frame &f : truth) {
        // Zero or more marks a garbled frame. The check relies on f.bytes holding the frame as it
        // crossed, flip included, since the intact form may be in the set from another
        // transaction.
        if (f.flipped >= 0) {
            ++flipped;
            QVERIFY2(!sound.contains(spaced(f.bytes)), qPrintable(spaced(f.bytes)));
        } else if (f.source != "noise") {
            // Intact frames must all be there, or a monitor that threw away everything near a flip
            // would pass. Noise is held to neither rule.
            QVERIFY2(sound.contains(spaced(f.bytes)), qPrintable(spaced(f.bytes)));
        }
    }
    // The loop proves nothing unless a frame was garbled, so a change of seed or rate must still
    // give at least one.
    QVERIFY(flipped > 0);
}

// Text lines, the values of a read by register, and the summary by address on SIGTERM.
void TestCliMonitor::textLinesAndSummary()
{
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    RelayProcess relay;
    QVERIFY(relay.start({"--sensor", sim.devicePath(), "--chunk-ms", "16"}));
    Monitor monitor;
    QVERIFY(monitor.start({"--device", relay.tapPath()}));
    Master master(relay.masterPath());
    QVERIFY(master.send(hex("01 03 00 00 00 05 85 C9"))); // pH, raw, temperature, 3, coefficient
    QVERIFY(master.send(hex("09 03 00 00 00 01 85 42"))); // nobody there
    const CliRun run = monitor.stop();
    QVERIFY2(run.exitCode == 0, qPrintable(run.describe()));
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Two requests and one reply: address 9 stays silent and adds no line.
    QCOMPARE(lines.size(), 3);
    // The sequence number, the local time with milliseconds and offset from UTC, the role, the
    // verdict, then the bytes.
    QVERIFY2(
        QRegularExpression("^1 \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d "
                           "request ok 01 03 00 00 00 05 85 C9$")
            .match(lines[0])
            .hasMatch(),
        qPrintable(lines[0]));
    // 0A announces ten bytes, five registers: 02 BC is 700 and told as 7.00, 05 14 is 1300, 09 C4
    // is 2500 and told as 25.00, then 0, and 00 64 is 100, told as 1.00.
    QVERIFY2(lines[1].contains(" reply ok 01 03 0A 02 BC 05 14 09 C4 00 00 00 64 ") &&
                 lines[1].contains(" answers=1 latency_ms=") &&
                 lines[1].endsWith(" ph=7.00 raw=1300 temperature=25.00 register_3=0 "
                                   "coefficient=1.00"),
             qPrintable(lines[1]));
    QVERIFY(lines[2].endsWith(" request ok 09 03 00 00 00 01 85 42"));
    // The summary goes to standard error, which leaves standard output to the frames.
    QVERIFY2(run.err.contains("monitor: address 1: 1 requests, 1 answered, 0 exceptions, 0 faulty, "
                              "0 unanswered; turnaround"),
             qPrintable(run.err));
    QVERIFY2(run.err.contains("monitor: address 9: 1 requests, 0 answered, 0 exceptions, 0 faulty, "
                              "1 unanswered"),
             qPrintable(run.err));
}

// The capture read back by Wireshark's decoder: a packet a frame, with the unit id and the
// function code the monitor told.
void TestCliMonitor::pcapDecodedByTshark()
{
    if (QStandardPaths::findExecutable("tshark").isEmpty())
        QFAIL("tshark is not installed (scripts/deps.sh installs it)");
    QTemporaryDir dir;
    const QString pcap = dir.filePath("line.pcap");
    Line line;
    QVERIFY(line.start({"--chunk-ms", "16"}));
    Monitor monitor;
    QVERIFY(monitor.start({"--device", line.relay.tapPath(), "--json", "--pcap", pcap}));
    QVERIFY(line.play(30));
    const CliRun run = monitor.stop();
    QVERIFY2(run.exitCode == 0, qPrintable(run.describe()));
    QProcess tshark;
    // Link type 147 is reserved for private use and has no decoder of its own; the preference
    // hands its packets to tshark's Modbus RTU decoder. Without it the two fields would come out
    // empty.
    tshark.start("tshark", {"-r", pcap, "-o",
                            "uat:user_dlts:\"User 0 (DLT=147)\",\"mbrtu\",\"0\",\"\",\"0\",\"\"",
                            "-T", "fields", "-e", "mbrtu.unit_id", "-e", "modbus.func_code"});
    QVERIFY(tshark.waitForFinished(120000));
    QCOMPARE(tshark.exitCode(), 0);
    // A packet that tshark could not decode still prints the tab between two empty fields, so its
    // line is kept and fails the comparison below.
    const QStringList decoded =
        QString::fromUtf8(tshark.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList told;
    // tshark reports the function code without the exception bit, so the monitor's is masked to
    // match: 83 hex & 7F hex is 3.
    for (const QJsonObject &o : jsonLines(run.out))
        told << QString("%1\t%2").arg(o["address"].toInt()).arg(o["function"].toInt() & 0x7F);
    QVERIFY(told.size() >= 30);
    QCOMPARE(decoded.join('\n'), told.join('\n'));
}

// --pcap -: standard output is the capture alone, a whole packet a frame as it comes.
void TestCliMonitor::pcapStreamsToStdout()
{
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    RelayProcess relay;
    QVERIFY(relay.start({"--sensor", sim.devicePath()}));
    Monitor monitor;
    QVERIFY(monitor.start({"--device", relay.tapPath(), "--pcap", "-"}));
    Master master(relay.masterPath());
    QVERIFY(master.send(hex("01 03 00 00 00 02 C4 0B")));
    const CliRun run = monitor.stop();
    QCOMPARE(run.exitCode, 0);
    const QByteArray out = monitor.rawOut();
    // A file header of 24 bytes, then a packet header of 16 before each frame: 8 bytes of request
    // and 9 of reply make 73. One stray byte of text on standard output would break the sum.
    QCOMPARE(out.size(), 24 + 16 + 8 + 16 + 9);
    // The magic number of a classic pcap file, here in little-endian order; the link type is the
    // last field of the file header, at offset 20.
    QCOMPARE(qFromLittleEndian<quint32>(out.constData()), 0xA1B2C3D4u);
    QCOMPARE(qFromLittleEndian<quint32>(out.constData() + 20), 147u);
    QCOMPARE(spaced(out.mid(24 + 16, 8)), QString("01 03 00 00 00 02 C4 0B"));
    QCOMPARE(spaced(out.mid(24 + 16 + 8 + 16, 9)), QString("01 03 04 02 BC 05 14 39 30"));
    QVERIFY(run.err.contains("monitor: address 1: 1 requests, 1 answered"));
}

// A second run appends to the first's CSV under the one header.
void TestCliMonitor::csvAppendedAcrossRuns()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath("line.csv");
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    RelayProcess relay;
    QVERIFY(relay.start({"--sensor", sim.devicePath()}));
    // The simulator and the relay stay up; the monitor and the master are new in each pass and
    // gone before the next one opens the same tap.
    for (int run = 0; run < 2; ++run) {
        Monitor monitor;
        QVERIFY(monitor.start({"--device", relay.tapPath(), "--csv", csv}));
        Master master(relay.masterPath());
        QVERIFY(master.send(hex("01 03 00 00 00 01 84 0A")));
        QCOMPARE(monitor.stop().exitCode, 0);
    }
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // One header, then a request and a reply from each of the two runs.
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[0],
             QString("seq,time,role,address,function,hex,verdict,answers,latency_ms,values"));
    // The sequence starts at 1 again in each run, so the second run's request is row 3 with seq 1.
    // A request leaves answers, latency_ms and values empty.
    for (int i : {1, 3})
        QVERIFY2(rows[i].startsWith("1,") &&
                     rows[i].endsWith(",request,1,3,01 03 00 00 00 01 84 0A,ok,,,"),
                 qPrintable(rows[i]));
    // The 1 after ok is the request this reply answers, counted within its own run.
    for (int i : {2, 4})
        QVERIFY2(rows[i].startsWith("2,") &&
                     rows[i].contains(",reply,1,3,01 03 02 02 BC B8 95,ok,1,") &&
                     rows[i].endsWith(",ph=7.00"),
                 qPrintable(rows[i]));
}

void TestCliMonitor::countStops()
{
    Line line;
    QVERIFY(line.start({}));
    Monitor monitor;
    QVERIFY(monitor.start({"--device", line.relay.tapPath(), "--json", "--count", "5"}));
    // The test does not wait for the play to finish: thirty transactions give far more than five
    // frames, so the monitor has to stop while the line is still busy.
    QVERIFY(line.relay.command("play 30"));
    // wait(), not stop(): a SIGTERM would hide a --count that does not end the run.
    const CliRun run = monitor.wait();
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(jsonLines(run.out).size(), 5);
    QCOMPARE(jsonLines(run.out).last()["seq"].toInt(), 5);
}

// rtu+tcp://: a device server's raw stream (socat serving the tap) is heard as the line is.
void TestCliMonitor::deviceServerStream()
{
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    RelayProcess relay;
    QVERIFY(relay.start({"--sensor", sim.devicePath()}));
    QTcpServer probe;
    // With no port given the system picks a free one. The probe is closed before socat starts,
    // because socat has to bind that port itself.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess socat;
    socat.start("socat", {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                          QString("FILE:%1,raw,echo=0").arg(relay.tapPath())});
    QVERIFY(socat.waitForStarted(10000));
    Monitor monitor;
    bool started = false;
    // waitForStarted says that socat runs, not that it listens yet. A monitor that comes too early
    // cannot connect and ends, start() returns false, and the same object is started again.
    for (int attempt = 0; attempt < 50 && !started; ++attempt) {
        started =
            monitor.start({"--device", QString("rtu+tcp://127.0.0.1:%1").arg(port), "--json"});
        if (!started)
            QTest::qWait(100);
    }
    QVERIFY(started);
    Master master(relay.masterPath());
    QVERIFY(master.send(hex("01 03 00 00 00 02 C4 0B")));
    const CliRun run = monitor.stop();
    socat.terminate();
    socat.waitForFinished(10000);
    QCOMPARE(run.exitCode, 0);
    const QList<QJsonObject> heard = jsonLines(run.out);
    // The count is checked first, since the lines below index both frames.
    QVERIFY2(heard.size() == 2, qPrintable(run.out));
    QCOMPARE(heard[0]["hex"].toString(), QString("01 03 00 00 00 02 C4 0B"));
    QCOMPARE(heard[1]["role"].toString(), QString("reply"));
    QCOMPARE(heard[1]["answers"].toInt(), 1);
}

void TestCliMonitor::refusals_data()
{
    // Exit code 2 stands for options that cannot be used as given, 4 for a device that cannot be
    // opened.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("said");
    QTest::newRow("pcap on stdout with json")
        << QStringList{"--pcap", "-", "--json"} << 2 << "--pcap - writes the capture alone";
    QTest::newRow("pcap and csv both on stdout")
        << QStringList{"--pcap", "-", "--csv", "-"} << 2 << "both want standard output";
    QTest::newRow("modbus tcp gateway")
        << QStringList{"--device", "tcp://127.0.0.1:1502"} << 2 << "Modbus TCP gateway";
    QTest::newRow("a device that is not there")
        << QStringList{"--device", "/dev/phcal-no-such-tty"} << 4 << "does not exist";
    QTest::newRow("trace") << QStringList{"--trace", "t.csv"} << 2 << "the monitor sends nothing";
}

void TestCliMonitor::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit);
    QFETCH(QString, said);
    const CliRun run = runCli(QStringList{"monitor"} + args);
    QVERIFY2(run.exitCode == exit, qPrintable(run.describe()));
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // A refusal leaves standard output empty, so a reader of it never takes an error for data.
    QVERIFY(run.out.isEmpty());
}

// A main with QCoreApplication: the processes need Qt's event handling but no display.
QTEST_GUILESS_MAIN(TestCliMonitor)
#include "tst_climonitor.moc"
