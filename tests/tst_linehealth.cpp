// phcal-cli health on a real pseudo-terminal: each fault the simulator plays, and those the
// line relay plays that it cannot (two sensors at one address, noise between frames, a slow
// USB adapter), named by the diagnosis; a healthy line called healthy; the counters the same as
// the run's own trace; the RS-485 mode a pseudo-terminal refuses, named while the port opens.
#include "fixtures/cliprocess.h"
#include "fixtures/relayprocess.h"
#include "fixtures/simprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the trace of a run says, per address: requests, and each verdict word of the replies
// (an exception by its word only).
using Counts = QMap<QString, qint64>;
QMap<int, Counts> traceCounts(const QString &path)
{
    QMap<int, Counts> by;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return by;
    f.readLine(); // the header
    int address = -1;
    while (!f.atEnd()) {
        const QStringList cols = QString::fromUtf8(f.readLine()).trimmed().split(',');
        if (cols.size() < 5)
            continue;
        if (cols[1] == "TX") {
            address = cols[3].section(' ', 0, 0).toInt(nullptr, 16);
            ++by[address]["requests"];
        } else if (cols[1] == "RX" && address >= 0) {
            ++by[address][cols[4].section(':', 0, 0)];
        }
    }
    return by;
}

} // namespace

class TstLineHealth : public QObject {
    Q_OBJECT
private slots:
    void diagnosis_data();
    void diagnosis();
};

void TstLineHealth::diagnosis_data()
{
    QTest::addColumn<QStringList>("sim");    // the simulator's options (--noise 0, 9600 baud)
    QTest::addColumn<bool>("relayed");       // the line relay between the tool and the sensor
    QTest::addColumn<QStringList>("relay");  // and its options
    QTest::addColumn<bool>("twoSensors");    // a second simulator at address 1 behind it
    QTest::addColumn<int>("latencyTimerMs"); // the adapter's latency timer, in a sysfs laid out
    QTest::addColumn<QStringList>("cli");    // health's options beside the line's
    QTest::addColumn<int>("address");        // the sensor whose diagnosis is read
    QTest::addColumn<QStringList>("fired");  // the rules that must fire
    QTest::addColumn<bool>("only");          // and no other
    const QStringList none;
    const QStringList fast{"--period", "100", "--duration", "3"};
    // Replies late against a wait of 30 ms beyond the line's time, the next request 500 ms on.
    const QStringList slowPoll{"--period", "500", "--duration", "5", "--timeout", "30"};
    struct Line {
        QStringList sim;
        bool relayed = false;
        QStringList relay;
        bool twoSensors = false;
        int latencyTimerMs = 0;
    };
    const auto sensor = [](const QStringList &sim) { return Line{sim, false, {}, false, 0}; };
    const auto relay = [](const QStringList &options, bool twoSensors = false, int timerMs = 0) {
        return Line{{}, true, options, twoSensors, timerMs};
    };
    const auto row = [](const char *name, const Line &line, const QStringList &cli, int address,
                        const QStringList &fired, bool only) {
        QTest::newRow(name) << line.sim << line.relayed << line.relay << line.twoSensors
                            << line.latencyTimerMs << cli << address << fired << only;
    };
    row("healthy", sensor({}), fast, 1, none, true);
    row("healthy, its echo learnt", sensor({"--adapter-echo"}), fast, 1, none, true);
    row("healthy through the relay", relay({}), fast, 1, none, true);
    row("no sensor at the address", sensor({}), fast + QStringList{"--address", "7"}, 7,
        {"no-answer"}, true);
    row("drop", sensor({"--drop", "0.3"}), fast, 1, {"intermittent"}, true);
    row("silent", sensor({"--silent-count", "1", "--silent-length", "8"}), fast, 1,
        {"intermittent"}, true);
    row("truncate", sensor({"--truncate", "0.3"}), fast, 1, {"crc-faults"}, true);
    row("garble", sensor({"--garble", "0.3"}), fast, 1, {"crc-faults"}, true);
    row("crc-late", sensor({"--crc-late", "0.3"}), fast, 1, {"crc-faults"}, true);
    row("extra", sensor({"--extra", "0.3"}), fast, 1, {"noise-between-frames"}, true);
    row("lead-byte", sensor({"--lead-byte", "0.3"}), fast, 1, {"noise-before-replies"}, true);
    row("delay", sensor({"--delay-count", "1000", "--delay-ms", "300"}), slowPoll, 1,
        {"late-replies"}, true);
    row("turnaround", sensor({"--turnaround", "200"}), slowPoll, 1, {"late-replies"}, true);
    row("adapter echo forced off", sensor({"--adapter-echo"}),
        fast + QStringList{"--adapter-echo", "off"}, 1, {"adapter-echo"}, true);
    row("collide: the address read", sensor({"--address", "1,7", "--collide"}),
        fast + QStringList{"--address-read"}, 0xFA, {"shared-address"}, true);
    // Every reply corrupt is also the cable's, which may fire beside it.
    row("two sensors at one address", relay({}, true), fast, 1, {"shared-address"}, false);
    // Noise right after a request may come before the reply, or amid it.
    row("noise between frames", relay({"--noise", "0.5"}), fast, 1, {"noise-between-frames"},
        false);
    row("a slow USB adapter", relay({"--chunk-ms", "16"}, false, 16), fast, 1, {"usb-latency"},
        true);
    row("the adapter's echo through the relay, forced off", relay({"--adapter-echo"}),
        fast + QStringList{"--adapter-echo", "off"}, 1, {"adapter-echo"}, true);
    // A pseudo-terminal has no RS-485 mode: said once, and the line is judged as any other.
    row("rs485 refused by a pty", sensor({}), fast + QStringList{"--rs485", "rts-on-send,1,1"}, 1,
        none, true);
}

void TstLineHealth::diagnosis()
{
    QFETCH(QStringList, sim);
    QFETCH(bool, relayed);
    QFETCH(QStringList, relay);
    QFETCH(bool, twoSensors);
    QFETCH(int, latencyTimerMs);
    QFETCH(QStringList, cli);
    QFETCH(int, address);
    QFETCH(QStringList, fired);
    QFETCH(bool, only);
    SimProcess first;
    QVERIFY(first.start(QStringList{"--baud", "9600", "--noise", "0"} + sim));
    SimProcess second;
    RelayProcess line;
    QString device = first.devicePath();
    if (relayed) {
        QStringList options{"--baud", "9600", "--sensor", first.devicePath()};
        if (twoSensors) {
            QVERIFY(second.start({"--baud", "9600", "--noise", "0", "--seed", "7"}));
            options << "--sensor" << second.devicePath();
        }
        QVERIFY(line.start(options + relay));
        device = line.masterPath();
    }
    QTemporaryDir dir;
    CliOptions options;
    if (latencyTimerMs) {
        // The adapter as the kernel shows a USB serial one.
        const QString tty = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
        const QString folder = dir.filePath("sys/bus/usb-serial/devices/" + tty);
        QVERIFY(QDir().mkpath(folder));
        QFile timer(folder + "/latency_timer");
        QVERIFY(timer.open(QIODevice::WriteOnly));
        timer.write(QByteArray::number(latencyTimerMs) + "\n");
        timer.close();
        options.environment["PHCAL_SYSFS_ROOT"] = dir.filePath("sys");
    }
    const QString trace = dir.filePath("trace.csv");
    const CliRun r = runCli(QStringList{"health", "--port", "COM3", "--device", device, "--baud",
                                        "9600", "--json", "--trace", trace} +
                                cli,
                            options);
    QVERIFY2(r.finished, qPrintable(r.describe()));
    QCOMPARE(r.exitCode, fired.isEmpty() ? 0 : 8);
    const bool rs485 = cli.contains("--rs485");
    QCOMPARE(r.err.count("RS-485 direction control refused by COM3 (" + device +
                         "): Inappropriate ioctl for device; the port is open without it"),
             rs485 ? 1 : 0);

    // One object a sensor; the one asked for holds the diagnosis.
    QMap<int, QJsonObject> sensors;
    for (const QString &l : r.out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
        QVERIFY2(o.contains("counters"), qPrintable(l));
        QCOMPARE(o["port"].toString(), "COM3");
        QCOMPARE(o["device"].toString(), device);
        QCOMPARE(o["baud"].toInt(), 9600);
        sensors[o["address"].toInt()] = o;
    }
    QVERIFY2(sensors.contains(address), qPrintable(r.describe()));
    QStringList rules;
    for (const QJsonValue v : sensors[address]["diagnosis"].toArray()) {
        const QJsonObject f = v.toObject();
        rules << f["rule"].toString();
        QVERIFY(!f["evidence"].toString().isEmpty());
        QVERIFY(!f["remedy"].toString().isEmpty());
    }
    for (const QString &rule : fired)
        QVERIFY2(rules.contains(rule), qPrintable(rules.join(", ") + "\n" + r.describe()));
    if (only)
        QVERIFY2(rules.size() == fired.size(), qPrintable(rules.join(", ") + "\n" + r.describe()));
    QCOMPARE(sensors[address]["healthy"].toBool(), fired.isEmpty());

    // Every counter as the run's own trace counts it.
    const QMap<int, Counts> traced = traceCounts(trace);
    QCOMPARE(QSet<int>(sensors.keyBegin(), sensors.keyEnd()),
             QSet<int>(traced.keyBegin(), traced.keyEnd()));
    for (auto it = sensors.cbegin(); it != sensors.cend(); ++it) {
        const QJsonObject counters = it.value()["counters"].toObject();
        for (const QString &word : counters.keys()) {
            if (word == "exceptions")
                continue;
            QVERIFY2(counters[word].toInteger() == traced[it.key()].value(word),
                     qPrintable(QString("address %1, %2: %3 counted, %4 in the trace")
                                    .arg(it.key())
                                    .arg(word)
                                    .arg(counters[word].toInteger())
                                    .arg(traced[it.key()].value(word))));
        }
    }
}

QTEST_GUILESS_MAIN(TstLineHealth)
#include "tst_linehealth.moc"
