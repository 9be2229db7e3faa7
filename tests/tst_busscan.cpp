// The bus scan against the simulator, which answers only at its own rate: one sensor at each
// rate found by the address read alone, several found by the address sweep (a collision of the
// address read, or a thorough scan), and the port's settings back after the scan, whether it
// ends, is cancelled or loses its device.
#include "features/bus/busscan.h"
#include "features/bus/sensorprobe.h"
#include "fixtures/linkrig.h"
#include "fixtures/simprocess.h"
#include "sim/linebaud.h"

#include <QTest>

namespace {

constexpr auto kWindowSettings = "19200,N,8,1"; // what LinkRig's comm.set gives

// A scan run to its end, with everything it published.
struct ScanRun {
    QList<ScanFind> found;
    QList<ScanProgress> progress;
    QList<Exchange> stream;
    std::optional<BusScan::End> end;

    // Build this before start() so that no early signal is missed. The slots write into this
    // object, so it must stay alive and in place while the scan runs.
    explicit ScanRun(BusScan &scan, Transport &transport)
    {
        QObject::connect(&scan, &BusScan::sensorFound, &scan,
                         [this](const ScanFind &f) { found.append(f); });
        QObject::connect(&scan, &BusScan::progressed, &scan,
                         [this](const ScanProgress &p) { progress.append(p); });
        QObject::connect(&scan, &BusScan::finished, &scan, [this](BusScan::End e) { end = e; });
        QObject::connect(&transport, &Transport::exchanged, &scan,
                         [this](const Exchange &e) { stream.append(e); });
    }
    bool waitEnd()
    {
        // Runs the event loop until the end arrives or 60 seconds pass. On a timeout it returns
        // false and end stays empty, so check the result before reading *end.
        return QTest::qWaitFor([this] { return end.has_value(); }, 60000);
    }
    // Requests sent with this function code and count (byte 5).
    int sent(quint8 function, quint8 count) const
    {
        int n = 0;
        // Byte 5 is the low byte of the register count, which tells a sweep probe from a full
        // reading, both sent with function 3.
        for (const Exchange &e : stream)
            n += e.isTx() && e.request[1] == function && e.request[5] == count;
        return n;
    }
    QStringList replyWords(quint8 function) const
    {
        QStringList words;
        // Requests and no-reply marks are passed over, so a rate at which nobody answers adds no
        // word to the list.
        for (const Exchange &e : stream)
            if (!e.isTx() && !e.isNoReplyMark() && e.request[1] == function)
                words << e.verdict->word();
        return words;
    }
};

QStringList described(const QList<ScanFind> &found)
{
    QStringList d;
    // Gives one line per sensor, such as "9600 17 pH 7.00 21.50", so a whole result can be
    // compared as a list of strings.
    for (const ScanFind &f : found)
        d << QStringLiteral("%1 %2 pH %3 %4")
                 .arg(f.baud)
                 .arg(f.address)
                 .arg(textOf(f.ph), textOf(f.temperature));
    return d;
}

} // namespace

// Each test builds its own rig and scan, so a port left at another rate by one case cannot affect
// the next. Qt Test runs each slot once per row of the _data slot that shares its name.
class TstBusScan : public QObject {
    Q_OBJECT
private slots:
    void oneSensorFoundByTheAddressRead_data();
    void oneSensorFoundByTheAddressRead();
    void severalSensors_data();
    void severalSensors();
    void settingsBackWhateverEndsIt_data();
    void settingsBackWhateverEndsIt();
    void refusedStart_data();
    void refusedStart();
};

void TstBusScan::oneSensorFoundByTheAddressRead_data()
{
    QTest::addColumn<int>("baud");
    for (int baud : {4800, 9600, 14400, 19200})
        QTest::addRow("%d baud", baud) << baud;
}

void TstBusScan::oneSensorFoundByTheAddressRead()
{
    QFETCH(int, baud);
    SimProcess sim;
    QVERIFY(sim.start(
        {"--baud", QString::number(baud), "--address", "17", "--noise", "0", "--temp", "21.5"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    // Taken before the scan, so that the comparison at the end shows whether the scan's own
    // traffic changed it.
    const QStringList before = rig.lineView();
    BusScan scan(rig.c().transport(), rig.port());
    ScanRun run(scan, rig.c().transport());

    QVERIFY(scan.start(ScanOptions{}));
    QVERIFY(run.waitEnd());

    QCOMPARE(*run.end, BusScan::End::Done);
    QCOMPARE(described(run.found), QStringList{QStringLiteral("%1 17 pH 7.00 21.50").arg(baud)});
    // The address read at each rate, one reading of the sensor, and no sweep.
    QCOMPARE(run.sent(0x25, 1), 4);
    QCOMPARE(run.sent(0x03, SensorProbe::kSweepCount), 0);
    QCOMPARE(run.sent(0x03, SensorProbe::kReadingCount), 1);
    // Four address reads go out but only one word comes back: the sensor answers at its own rate
    // and is silent at the other three.
    QCOMPARE(run.replyWords(0x25), QStringList{"ok"});
    QCOMPARE(rig.port().settings(), QString::fromLatin1(kWindowSettings));
    QCOMPARE(rig.lineView(), before);
    QVERIFY(run.progress.size() >= 5);
    // The scan begins at 4800 whatever rate the sensor uses.
    QCOMPARE(run.progress.first().baud, 4800);
}

// The same two sensors, 3 and 17, are on the line in every row; only the collision and the
// thorough option change what should be found.
void TstBusScan::severalSensors_data()
{
    QTest::addColumn<bool>("collide");
    QTest::addColumn<bool>("thorough");
    QTest::addColumn<QString>("addressRead"); // the verdict of its reply
    QTest::addColumn<QList<int>>("found");
    // Overlapping replies spoil the CRC, which tells the scan that somebody is there and makes it
    // sweep the addresses.
    QTest::newRow("collision: each found by its own address")
        << true << false << "crc" << QList<int>{3, 17};
    QTest::newRow("thorough: a sensor the address read does not show")
        << false << true << "ok" << QList<int>{3, 17};
    // Sensor 17 is missed here by design: a sound reply to the address read ends the search at
    // that rate.
    QTest::newRow("no collision: the address read's sensor alone")
        << false << false << "ok" << QList<int>{3};
}

void TstBusScan::severalSensors()
{
    QFETCH(bool, collide);
    QFETCH(bool, thorough);
    QFETCH(QString, addressRead);
    QFETCH(QList<int>, found);
    SimProcess sim;
    QStringList options{"--baud", "9600", "--address", "3,17", "--noise", "0"};
    if (collide)
        options << "--collide";
    QVERIFY(sim.start(options));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    BusScan scan(rig.c().transport(), rig.port());
    ScanRun run(scan, rig.c().transport());
    ScanOptions o;
    // Nobody answers at 4800, so that rate shows whether an unneeded sweep is made. The upper
    // address of 20 keeps the sweep short and still takes in both sensors.
    o.rates = {4800, 9600};
    o.to = 20;
    o.thorough = thorough;

    QVERIFY(scan.start(o));
    QVERIFY(run.waitEnd());

    QCOMPARE(*run.end, BusScan::End::Done);
    // One word is expected although two rates are tried, because the read at 4800 gets no reply.
    QCOMPARE(run.replyWords(0x25), QStringList{addressRead});
    QList<int> addresses;
    for (const ScanFind &f : run.found) {
        QCOMPARE(f.baud, 9600);
        QCOMPARE(textOf(f.ph), QStringLiteral("7.00"));
        QCOMPARE(textOf(f.temperature), QStringLiteral("25.00"));
        QVERIFY(f.replyMs.has_value());
        addresses << f.address;
    }
    QCOMPARE(addresses, found);
    // The scan's own list must agree with what its signals reported.
    QCOMPARE(scan.found().size(), found.size());
    // Swept: every address of the range at the rates that needed it, and nothing else.
    const int sweeps = (thorough ? 2 : collide ? 1 : 0) * 20;
    // Twenty addresses per swept rate: thorough sweeps both rates for 40, a collision sweeps only
    // 9600 for 20, and the plain case sweeps none.
    QCOMPARE(run.sent(0x03, SensorProbe::kSweepCount), sweeps);
    QCOMPARE(rig.port().settings(), QString::fromLatin1(kWindowSettings));
}

void TstBusScan::settingsBackWhateverEndsIt_data()
{
    QTest::addColumn<int>("atBaud");  // what happens, once the scan probes at this rate
    QTest::addColumn<bool>("unplug"); // the device goes away, instead of a cancel
    QTest::addColumn<int>("end");
    QTest::newRow("cancelled at 4800") << 4800 << false << int(BusScan::End::Cancelled);
    QTest::newRow("cancelled at 14400") << 14400 << false << int(BusScan::End::Cancelled);
    QTest::newRow("device gone at 9600") << 9600 << true << int(BusScan::End::PortClosed);
}

void TstBusScan::settingsBackWhateverEndsIt()
{
    QFETCH(int, atBaud);
    QFETCH(bool, unplug);
    QFETCH(int, end);
    LinkRig rig; // nobody on the line: a thorough scan sweeps every rate
    QVERIFY(rig.load());
    BusScan scan(rig.c().transport(), rig.port());
    ScanRun run(scan, rig.c().transport());
    bool acted = false;
    int lineRateThen = 0;
    connect(&scan, &BusScan::progressed, this, [&](const ScanProgress &p) {
        // A step without an address counts as 0, so this waits for the sweep to reach address 5.
        // The range ends at 8, so the scan is interrupted midway, and acted keeps later steps from
        // doing it again.
        if (acted || p.baud != atBaud || p.address.value_or(0) < 5)
            return;
        acted = true;
        // The rate has to be read before the unplug, which closes the descriptor it is read from.
        lineRateThen = lineBaud(rig.pty.masterFd());
        if (unplug)
            rig.pty.closeMaster();
        else
            scan.cancel();
    });
    ScanOptions o;
    o.to = 8;
    o.thorough = true;

    QVERIFY(scan.start(o));
    QVERIFY(run.waitEnd());

    QVERIFY(acted);
    QCOMPARE(lineRateThen, atBaud); // the line itself was at the scan's rate
    QCOMPARE(int(*run.end), end);
    QVERIFY(!scan.running());
    // The port's settings must be restored even when the device is gone and the line can no longer
    // be asked.
    QCOMPARE(rig.port().settings(), QString::fromLatin1(kWindowSettings));
    // Only a cancelled scan leaves the master side open, so the line's real rate can be checked
    // only here.
    if (!unplug) {
        QCOMPARE(lineBaud(rig.pty.masterFd()), 19200);
        // Nothing more goes out once cancelled.
        const int sent = run.sent(0x03, SensorProbe::kSweepCount);
        QTest::qWait(200);
        // The count is taken after the end and again 200 ms later; a probe still queued at the
        // cancel would raise it.
        QCOMPARE(run.sent(0x03, SensorProbe::kSweepCount), sent);
    }
    QVERIFY(run.found.isEmpty());
}

// Each row breaks one condition and keeps the rest valid. Modbus unit addresses run from 1 to 247,
// so 0 and 248 are the nearest values outside; in the last row both addresses are valid and only
// their order is wrong.
void TstBusScan::refusedStart_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QList<int>>("rates");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("port closed") << false << QList<int>{9600} << 1 << 35;
    QTest::newRow("no rate") << true << QList<int>{} << 1 << 35;
    QTest::newRow("address 0") << true << QList<int>{9600} << 0 << 35;
    QTest::newRow("address 248") << true << QList<int>{9600} << 1 << 248;
    QTest::newRow("from after to") << true << QList<int>{9600} << 20 << 10;
}

void TstBusScan::refusedStart()
{
    QFETCH(bool, open);
    QFETCH(QList<int>, rates);
    QFETCH(int, from);
    QFETCH(int, to);
    LinkRig rig;
    QVERIFY(rig.load());
    // The port is closed after a successful load, so the closed state is the only difference from
    // a working rig.
    if (!open)
        rig.port().setPortOpen(false);
    BusScan scan(rig.c().transport(), rig.port());
    // Watching from before the call shows that a refused start does not announce itself first.
    QSignalSpy started(&scan, &BusScan::started);
    ScanOptions o;
    o.rates = rates;
    o.from = from;
    o.to = to;
    QVERIFY(!scan.start(o));
    QVERIFY(!scan.running());
    QCOMPARE(started.size(), 0);
    // A refusal must also leave the line untouched, with no request sent.
    QVERIFY(rig.sent(1, 200).isEmpty());
}

QTEST_GUILESS_MAIN(TstBusScan)
#include "tst_busscan.moc"
