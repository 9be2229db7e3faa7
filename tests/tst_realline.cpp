// phcal-cli on a line as real adapters make it: the relay hears every request back (a two-wire
// RS-485 adapter) and hands bytes on in 16 ms chunks (a USB adapter's latency timer), with the
// simulated sensor behind it or nobody. Reached as a pseudo-terminal, as a device server
// (socat: rtu+tcp://) and as a pseudo-terminal with line timing forced on. A write is
// confirmed only by the sensor, never by the echo, and no request goes while the sensor answers.
#include "fixtures/cliprocess.h"
#include "fixtures/relayprocess.h"
#include "fixtures/simprocess.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// socat: a device server in raw mode in front of the relay's master side.
bool startDeviceServer(QProcess &p, const QString &device, QString &url)
{
    p.start(QStringLiteral("socat"), {"-d", "-d", "TCP-LISTEN:0,bind=127.0.0.1,reuseaddr",
                                      QStringLiteral("OPEN:%1,raw,echo=0").arg(device)});
    const QRegularExpression listening(QStringLiteral("listening on [^\\n]*:(\\d+)"));
    QString log;
    if (!QTest::qWaitFor(
            [&] {
                log += QString::fromUtf8(p.readAllStandardError());
                return listening.match(log).hasMatch();
            },
            10000))
        return false;
    url = QStringLiteral("rtu+tcp://127.0.0.1:") + listening.match(log).captured(1);
    return true;
}

} // namespace

class TstRealLine : public QObject {
    Q_OBJECT
private slots:
    void echoingAdapter_data();
    void echoingAdapter();
};

void TstRealLine::echoingAdapter_data()
{
    QTest::addColumn<QString>("form"); // pty, rtu+tcp, timing: the pty with --line-timing on
    QTest::addColumn<bool>("sensor");  // the simulator behind the adapter
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("out");

    const QList<std::pair<QStringList, QString>> commands{
        {{"measure"}, "pH=7.00\n"},
        {{"write-coef", "1.50", "--no-verify"}, "1.50\n"},
        {{"write-coef", "1.25"}, "1.25\n"},
        {{"change-address", "1", "5"}, "5\n"},
    };
    for (const QString form : {"pty", "rtu+tcp", "timing"})
        for (const bool sensor : {true, false})
            for (const auto &[command, out] : commands)
                QTest::addRow("%s, %s, %s", qPrintable(form),
                              sensor ? "the sensor behind" : "nobody behind",
                              qPrintable(command.join(' ')))
                    << form << sensor << command << (sensor ? 0 : 3) << (sensor ? out : QString());
}

void TstRealLine::echoingAdapter()
{
    QFETCH(QString, form);
    QFETCH(bool, sensor);
    QFETCH(QStringList, command);
    QFETCH(int, exit);
    QFETCH(QString, out);

    SimProcess sim;
    QStringList relayOptions{"--adapter-echo", "--chunk-ms", "16"};
    if (sensor) {
        QVERIFY(sim.start({"--noise", "0"}));
        relayOptions << "--sensor" << sim.devicePath();
    }
    RelayProcess relay;
    QVERIFY(relay.start(relayOptions));
    QProcess server;
    QString device = relay.masterPath();
    if (form == QLatin1String("rtu+tcp"))
        QVERIFY2(startDeviceServer(server, relay.masterPath(), device),
                 "socat (scripts/deps.sh installs it)");
    // The default allowance, 1000 ms: a loaded machine's sensor and relay are slow to answer.
    QStringList args = command + QStringList{"--device", device, "--verbose"};
    if (form == QLatin1String("timing"))
        args << "--line-timing"
             << "on";

    const CliRun r = runCli(args);
    server.kill();
    server.waitForFinished();
    QVERIFY2(r.finished && r.exitCode == exit, qPrintable(r.describe()));
    // Nothing the echo alone said is reported as the sensor's.
    QCOMPARE(r.out, out);

    const QList<RelayProcess::Frame> frames = relay.finish();
    if (!sensor)
        return;
    // One request at a time: every request the sensor's answer, before the next goes.
    QString order;
    for (const RelayProcess::Frame &f : frames)
        order += f.source == QLatin1String("master") ? QLatin1Char('m') : QLatin1Char('s');
    QVERIFY2(QRegularExpression(QStringLiteral("^(ms)+$")).match(order).hasMatch(),
             qPrintable(order + QLatin1Char('\n') + r.describe()));
}

QTEST_GUILESS_MAIN(TstRealLine)
#include "tst_realline.moc"
