// phcal-cli on a sensor behind a serial device server (rtu+tcp://) and a Modbus TCP gateway
// (tcp://): the same results as on the pseudo-terminal, and the faults of the network, each
// with its outcome. Loopback only, free ports.
#include "fixtures/cliprocess.h"
#include "fixtures/loopback.h"
#include "fixtures/simprocess.h"
#include "serial/portdevice.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList kListen{"--listen", "tcp://127.0.0.1:0", "--listen", "rtu+tcp://127.0.0.1:0"};

// The device of each form the simulator serves.
QString deviceOf(const SimProcess &sim, const QString &form)
{
    if (form == QLatin1String("pty"))
        return sim.devicePath();
    return QStringLiteral("%1://127.0.0.1:%2").arg(form).arg(sim.listeningPort(form));
}

// The most memory a process held (VmHWM), in kB; -1 when it cannot be read.
qint64 peakMemoryKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression hwm(QStringLiteral("\\nVmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch m = hwm.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// A poll of phcal-cli to its end, with the most memory it held near its end.
struct PollRun {
    bool finished = false;
    int exitCode = -1;
    QString err;
    qint64 peakKb = -1;
};

PollRun pollOn(const QString &device, int count)
{
    QProcess p;
    // Under AddressSanitizer freed memory waits in its quarantine (256 MB by default) before it
    // is used again: what is measured is what the program holds, not what the sanitizer keeps.
    QProcessEnvironment env = cliEnvironment({});
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=4"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PHCAL_CLI),
            {"poll", "--device", device, "--count", QString::number(count), "--period", "200",
             "--timeout", "100"});
    PollRun run;
    if (!p.waitForStarted())
        return run;
    const qint64 pid = p.processId();
    // 60 s: far beyond what the queries take at their period on a loaded machine.
    for (int i = 0; i < 600 && !run.finished; ++i) {
        if (const qint64 kb = peakMemoryKb(pid); kb > run.peakKb)
            run.peakKb = kb;
        run.finished = p.waitForFinished(100);
    }
    if (!run.finished) {
        p.kill();
        p.waitForFinished();
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

QString withoutTime(QString out)
{
    static const QRegularExpression time(QStringLiteral("\"time\":\"[^\"]*\","));
    return out.remove(time);
}

} // namespace

class TstNetCli : public QObject {
    Q_OBJECT
private slots:
    void sameAsThePty_data();
    void sameAsThePty();
    void independentPeers_data();
    void independentPeers();
    void faults_data();
    void faults();
    void pollGoesOnAcrossAReconnect();
    void pollRidesOutAGatewayRestart_data();
    void pollRidesOutAGatewayRestart();
    void scanNamesAGatewayRefusingEveryAddress();
    void scanTriesAddresses_data();
    void scanTriesAddresses();
    void junkFromTheNetwork_data();
    void junkFromTheNetwork();
};

void TstNetCli::sameAsThePty_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("measure, 7 registers") << QStringList{"measure", "--registers", "7", "--json"};
    QTest::newRow("read-coef") << QStringList{"read-coef"};
    QTest::newRow("read-point 1") << QStringList{"read-point", "1"};
    QTest::newRow("read-address") << QStringList{"read-address", "--json"};
    QTest::newRow("write-coef, read back") << QStringList{"write-coef", "1.25"};
    QTest::newRow("an exception of the sensor")
        << QStringList{"measure", "--start", "250", "--registers", "7"};
    QTest::newRow("poll") << QStringList{"poll", "--count", "3", "--period", "300"};
}

void TstNetCli::sameAsThePty()
{
    QFETCH(QStringList, command);
    SimProcess sim;
    QVERIFY(sim.start(QStringList{"--noise", "0"} + kListen));
    QString reference;
    for (const QString &form :
         {QStringLiteral("pty"), QStringLiteral("rtu+tcp"), QStringLiteral("tcp")}) {
        QVERIFY(sim.command("coef 1.00"));
        const CliRun r = runCli(command + QStringList{"--device", deviceOf(sim, form)});
        QVERIFY2(r.finished, qPrintable(r.describe()));
        // Exit status and every result line; the messages name the device, which differs.
        const QString seen = QString::number(r.exitCode) + '\n' + withoutTime(r.out);
        if (form == QLatin1String("pty"))
            reference = seen;
        else
            QVERIFY2(seen == reference, qPrintable(form + ":\n" + seen + "\npty:\n" + reference));
    }
    QVERIFY(!reference.isEmpty());
}

void TstNetCli::independentPeers_data()
{
    QTest::addColumn<QString>("peer");
    QTest::newRow("socat: TCP to the simulator's pty, a device server in raw mode") << "socat";
    QTest::newRow("pymodbus: a Modbus TCP server") << "pymodbus";
}

void TstNetCli::independentPeers()
{
    QFETCH(QString, peer);
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    const QStringList command{"measure", "--registers", "7", "--json"};
    const CliRun onPty = runCli(command + QStringList{"--device", sim.devicePath()});
    QCOMPARE(onPty.exitCode, 0);

    QProcess p;
    QString device;
    if (peer == QLatin1String("socat")) {
        // socat names the port it listens at when it logs (-d -d).
        p.start(QStringLiteral("socat"),
                {"-d", "-d", "TCP-LISTEN:0,bind=127.0.0.1,reuseaddr",
                 QStringLiteral("OPEN:%1,raw,echo=0").arg(sim.devicePath())});
        const QRegularExpression listening(QStringLiteral("listening on [^\\n]*:(\\d+)"));
        QString log;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         log += QString::fromUtf8(p.readAllStandardError());
                         return listening.match(log).hasMatch();
                     },
                     10000),
                 qPrintable("socat (scripts/deps.sh installs it): " + log));
        device = QStringLiteral("rtu+tcp://127.0.0.1:") + listening.match(log).captured(1);
    } else {
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(PHCAL_PEERS "/modbustcpserver.py")});
        QVERIFY2(p.waitForReadyRead(20000),
                 qPrintable("python3-pymodbus (scripts/deps.sh installs it): " +
                            QString::fromUtf8(p.readAllStandardError())));
        device = QStringLiteral("tcp://127.0.0.1:") + QString::fromUtf8(p.readLine()).trimmed();
    }
    CliRun r;
    // The server may take a moment to listen after it named its port.
    for (int attempt = 0; attempt < 50; ++attempt) {
        r = runCli(command + QStringList{"--device", device});
        if (r.exitCode != 4)
            break;
        QTest::qWait(100);
    }
    p.kill();
    p.waitForFinished();
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(withoutTime(r.out), withoutTime(onPty.out));
}

void TstNetCli::faults_data()
{
    // tcp, rtu+tcp; refused, unanswered, 502: no simulator; resetting: a peer that resets
    // every connection
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("setup"); // simulator options
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("err");   // a part of stderr
    QTest::addColumn<QString>("trace"); // a row the trace holds (direction,...,verdict); or empty

    QTest::newRow("connection refused: the port named")
        << "refused" << QStringList{} << 4 << "refused the connection: is the gateway on, and is "
        << "";
    QTest::newRow("tcp:// without a port: 502 named")
        << "502" << QStringList{} << 4
        << "127.0.0.1:502 refused the connection: is the gateway on, and is 502 its port?"
        << "";
    QTest::newRow("a gateway that resets every connection")
        << "resetting" << QStringList{} << 4
        << "the gateway at 127.0.0.1:%1 closed the connection: another client may hold it"
        << "LINK,,,link-down";
    QTest::newRow("the host does not answer the connect")
        << "unanswered" << QStringList{} << 4 << "did not answer the connection in time"
        << "";
    QTest::newRow("gateway closes mid-reply: unsound, as far as it came")
        << "tcp" << QStringList{"--close-count", "1"} << 3 << ", only 4 bytes came: 01 03 04 02"
        << "LINK,,,link-down";
    QTest::newRow("device server closes mid-reply")
        << "rtu+tcp" << QStringList{"--close-count", "1"} << 3 << ", only 4 bytes came: 01 03 04 02"
        << "LINK,,,link-down";
    QTest::newRow("half-open: no reply, the whole wait")
        << "tcp" << QStringList{"--half-open-count", "1"} << 3
        << "no reply within 400 ms (300 ms and 100 ms for the network) from address 1 behind the "
           "gateway at 127.0.0.1:%1\nhint: check the gateway's serial settings"
        << "RX,*,,none";
    QTest::newRow("device server: no reply, named")
        << "rtu+tcp" << QStringList{"--address", "7"} << 3
        << "no reply within 400 ms (300 ms and 100 ms for the network) from address 1 behind the "
           "device server at 127.0.0.1:%1\nhint: check the device server's serial settings"
        << "RX,*,,none";
    QTest::newRow("gateway: path unavailable")
        << "tcp" << QStringList{"--gateway-0a-count", "1"} << 3
        << "no reply from the sensor on COM4 (tcp://127.0.0.1:"
        << "RX,*,01 83 0A C1 37,exception:0A";
    QTest::newRow("gateway: target failed to respond")
        << "tcp" << QStringList{"--gateway-0b-count", "1"} << 3
        << "the gateway's exception 0B (gateway target device failed to respond)"
        << "RX,*,01 83 0B 00 F7,exception:0B";
    QTest::newRow("gateway: a sensor absent behind it")
        << "tcp" << QStringList{"--address", "7"} << 3 << "the gateway's exception 0B"
        << "RX,*,01 83 0B 00 F7,exception:0B";
    QTest::newRow("MBAP protocol id not 0: refused, kept, named")
        << "tcp" << QStringList{"--mbap-protocol-count", "1"} << 3
        << "no sound reply within 400 ms (300 ms and 100 ms for the network) from address 1 "
           "behind the gateway at 127.0.0.1:%1, only a Modbus TCP header with another protocol id"
        << "RX,*,00 01 00 01 00 07 01 03 04 02 BC 05 14,mbap-protocol";
    QTest::newRow("MBAP length wrong: refused, kept, named")
        << "tcp" << QStringList{"--mbap-length-count", "1"} << 3
        << ", only a Modbus TCP header whose length the frame does not have"
        << "RX,*,00 01 00 00 00 08 01 03 04 02 BC 05 14,mbap-length";
}

void TstNetCli::faults()
{
    QFETCH(QString, form);
    QFETCH(QStringList, setup);
    QFETCH(int, exit);
    QFETCH(QString, err);
    QFETCH(QString, trace);
    SimProcess sim;
    UnansweringPort unanswering;
    QProcess peer;
    QString device;
    if (form == QLatin1String("refused")) {
        device = QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort());
    } else if (form == QLatin1String("502")) {
        QTcpServer taken; // where something listens at 502, this case says nothing
        if (!taken.listen(QHostAddress::LocalHost, PortDevice::kModbusTcpPort))
            QFAIL("something listens at 127.0.0.1:502: stop it, so that a refused connect to "
                  "the default Modbus TCP port can be told");
        taken.close();
        device = QStringLiteral("tcp://127.0.0.1");
    } else if (form == QLatin1String("resetting")) {
        peer.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(PHCAL_PEERS "/resettinggateway.py")});
        QVERIFY2(peer.waitForReadyRead(20000), qPrintable(peer.readAllStandardError()));
        device = QStringLiteral("tcp://127.0.0.1:") + QString::fromUtf8(peer.readLine()).trimmed();
    } else if (form == QLatin1String("unanswered")) {
        QVERIFY(unanswering.port != 0);
        device = QStringLiteral("tcp://127.0.0.1:%1").arg(unanswering.port);
    } else {
        QVERIFY(sim.start(QStringList{"--noise", "0"} + setup + kListen));
        device = deviceOf(sim, form);
    }
    QTemporaryDir dir;
    const QString traceFile = dir.filePath("trace.csv");
    const CliRun r =
        runCli({"measure", "--device", device, "--timeout", "300", "--trace", traceFile});
    QVERIFY2(r.finished, qPrintable(r.describe()));
    peer.kill();
    peer.waitForFinished();
    QCOMPARE(r.exitCode, exit);
    // %1: the device's port.
    if (err.contains(QLatin1String("%1")))
        err = err.arg(device.section(':', -1));
    QVERIFY2(r.err.contains(err), qPrintable(r.describe()));
    // A failure to connect names the host and the port.
    if (exit == 4 && form != QLatin1String("502"))
        QVERIFY2(r.err.contains(device.mid(device.indexOf("//") + 2)), qPrintable(r.err));
    QVERIFY2(r.out.isEmpty(), qPrintable(r.describe())); // nothing unsound is believed
    if (trace.isEmpty())
        return;
    QFile f(traceFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString rows = QString::fromUtf8(f.readAll());
    // time,direction,latency_ms,bytes,verdict: the latency (*) varies.
    QStringList parts = trace.split(',');
    QString pattern = QStringLiteral("\\n[^,]+");
    for (const QString &p : parts)
        pattern += ',' + (p == "*" ? QStringLiteral("[0-9.]+") : QRegularExpression::escape(p));
    QVERIFY2(QRegularExpression(pattern + "\\n").match(rows).hasMatch(), qPrintable(rows));
}

void TstNetCli::junkFromTheNetwork_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("device server (rtu+tcp)") << "rtu+tcp";
    QTest::newRow("gateway (tcp)") << "tcp";
}

void TstNetCli::junkFromTheNetwork()
{
    // A peer that sends junk without end: the poll keeps its period (every query of the count
    // is made, none believed) and holds no more memory than a poll of a sound sensor.
    QFETCH(QString, form);
    SimProcess sim;
    QVERIFY(sim.start(QStringList{"--noise", "0"} + kListen));
    const PollRun sound = pollOn(deviceOf(sim, form), 5);
    QVERIFY2(sound.finished && sound.exitCode == 0, qPrintable(sound.err));

    JunkServer junk;
    QVERIFY(junk.port != 0);
    constexpr int kQueries = 40;
    const PollRun r =
        pollOn(QStringLiteral("%1://127.0.0.1:%2").arg(form).arg(junk.port), kQueries);
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(QStringLiteral("poll: %1 queries: 0 sound").arg(kQueries)),
             qPrintable(r.err));
    QVERIFY(sound.peakKb > 0 && r.peakKb > 0);
    QVERIFY2(r.peakKb < sound.peakKb + 64 * 1024,
             qPrintable(QStringLiteral("%1 kB against %2 kB").arg(r.peakKb).arg(sound.peakKb)));
}

void TstNetCli::pollGoesOnAcrossAReconnect()
{
    // The gateway closes the connection in the middle of the first reply: that query fails,
    // the next one reconnects, and the poll goes on.
    SimProcess sim;
    QVERIFY(sim.start(QStringList{"--noise", "0"} + kListen));
    QTemporaryDir dir;
    const QString traceFile = dir.filePath("trace.csv");
    QVERIFY(sim.command("fault close-count 1"));
    const CliRun r = runCli({"poll", "--device", deviceOf(sim, "tcp"), "--count", "4", "--period",
                             "100", "--timeout", "300", "--trace", traceFile});
    QVERIFY2(r.finished, qPrintable(r.describe()));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("pH=7.00\npH=7.00\npH=7.00\n"));
    QVERIFY2(r.err.contains("poll: 4 queries: 3 sound, 1 length"), qPrintable(r.err));
    QFile f(traceFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList links;
    for (const QString &row : QString::fromUtf8(f.readAll()).split('\n'))
        if (row.contains(",LINK,"))
            links << row.section(',', -1);
    QCOMPARE(links, (QStringList{"link-up", "link-down", "link-up"}));
    sim.command("stats");
    QVERIFY2(sim.lastAnswer().contains("connections 2"), qPrintable(sim.lastAnswer()));
}

void TstNetCli::pollRidesOutAGatewayRestart_data()
{
    QTest::addColumn<bool>("back"); // the gateway starts again
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("err");
    QTest::newRow("restarted: the poll goes on")
        << true << 0 << "reconnected to COM4 (tcp://127.0.0.1:";
    QTest::newRow("not back within --reconnect-for")
        << false << 4
        << "no connection to COM4 (tcp://127.0.0.1:%1) for 2 s: 127.0.0.1:%1 "
           "refused the connection";
}

void TstNetCli::pollRidesOutAGatewayRestart()
{
    // The gateway goes away in the middle of a poll and (or not) comes back at its port: every
    // query has its row meanwhile, none while it is down.
    QFETCH(bool, back);
    QFETCH(int, exit);
    QFETCH(QString, err);
    const quint16 port = closedPort();
    const QString listen = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0", "--listen", listen}));
    QTemporaryDir dir;
    const QString csv = dir.filePath("log.csv");
    const int count = back ? 30 : 1000;
    QProcess cli;
    cli.setProcessEnvironment(cliEnvironment({}));
    cli.start(QStringLiteral(PHCAL_CLI),
              {"poll", "--device", listen, "--count", QString::number(count), "--period", "200",
               "--timeout", "300", "--reconnect-for", "2", "--csv", csv});
    QString out;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     out += QString::fromUtf8(cli.readAllStandardOutput());
                     return out.count(QLatin1String("pH=7.00")) >= 2;
                 },
                 20000),
             qPrintable(out));
    sim.stop();
    QString errSeen;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     errSeen += QString::fromUtf8(cli.readAllStandardError());
                     return errSeen.contains(QLatin1String("reconnecting to COM4"));
                 },
                 20000),
             qPrintable(errSeen));
    if (back)
        QVERIFY(sim.start({"--noise", "0", "--listen", listen}));
    QVERIFY(cli.waitForFinished(60000));
    errSeen += QString::fromUtf8(cli.readAllStandardError());
    out += QString::fromUtf8(cli.readAllStandardOutput());
    QCOMPARE(cli.exitCode(), exit);
    QVERIFY2(errSeen.contains(err.arg(port)), qPrintable(errSeen));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList verdicts;
    for (const QString &row :
         QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts).mid(1)) {
        verdicts << row.section(',', 7, 7);
        // The rate is the gateway's: the port's own is no part of the row.
        QCOMPARE(row.section(',', 9), QStringLiteral("COM4,"));
    }
    // Sound rows, then none rows while it was down, then (back) sound rows again.
    const QString shape = verdicts.join(' ');
    const QRegularExpression expected(back ? QStringLiteral("^(ok )+(none )+(ok ?)+$")
                                           : QStringLiteral("^(ok )+(none ?)+$"));
    QVERIFY2(expected.match(shape).hasMatch(), qPrintable(shape));
    // Every query a row: the summary counts the same.
    QVERIFY2(errSeen.contains(QStringLiteral("poll: %1 queries: %2 sound, %3 none")
                                  .arg(verdicts.size())
                                  .arg(verdicts.count("ok"))
                                  .arg(verdicts.count("none"))),
             qPrintable(errSeen + shape));
    if (back)
        QCOMPARE(verdicts.size(), count);
}

void TstNetCli::scanNamesAGatewayRefusingEveryAddress()
{
    // The gateway answers each address, the address read too, with its own exception: it is
    // there, and no sensor answers it.
    SimProcess sim;
    QVERIFY(sim.start(QStringList{"--noise", "0", "--gateway-0b-count", "100"} + kListen));
    const CliRun r = runCli({"scan", "--device", deviceOf(sim, "tcp"), "--to", "3"});
    QVERIFY2(r.finished, qPrintable(r.describe()));
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.contains(QStringLiteral("the gateway at 127.0.0.1:%1 answered every address "
                                           "from 1 to 3 with its exception 0B")
                                .arg(sim.listeningPort("tcp"))),
             qPrintable(r.describe()));
}

void TstNetCli::scanTriesAddresses_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("device server") << "rtu+tcp";
    QTest::newRow("gateway") << "tcp";
}

void TstNetCli::scanTriesAddresses()
{
    // Two sensors behind one line: each found by its address, once, at no rate of ours.
    QFETCH(QString, form);
    SimProcess sim;
    QVERIFY(sim.start(QStringList{"--noise", "0", "--address", "3,12"} + kListen));
    const CliRun r = runCli({"scan", "--device", deviceOf(sim, form), "--to", "20"});
    QVERIFY2(r.finished, qPrintable(r.describe()));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("address=3 pH=7.00 temperature=25.00\n"
                                   "address=12 pH=7.00 temperature=25.00\n"));
}

QTEST_GUILESS_MAIN(TstNetCli)
#include "tst_netcli.moc"
