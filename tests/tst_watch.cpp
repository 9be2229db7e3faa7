// The watch of several sensors against the simulator playing two on one bus: each read in
// turn, its values in the stream as a measurement of its address, a silent address counted as
// failing; a sensor at another rate than the port's read at its own; as fast as the line
// allows, each round begun as the last ends; and the window's polling held off while the watch
// or a scan has the line, and running again after; another request to a watched address is
// not the watch's read.
#include "features/bus/sensorbus.h"
#include "features/bus/sensorprobe.h"
#include "features/calibration/recordtags.h"
#include "fixtures/linkrig.h"
#include "fixtures/simprocess.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Waits until every watched sensor has at least n sound replies or failures in all. In an event
// loop of its own, woken by the watch: QTest::qWaitFor sleeps 10 ms between its passes, which
// would hold back a watch as fast as the line allows.
bool waitReads(const Watch &watch, quint64 n)
{
    const auto done = [&] {
        for (const WatchedSensor &s : watch.sensors())
            if (s.replies + s.failures < n)
                return false;
        return true;
    };
    QEventLoop loop;
    QObject::connect(&watch, &Watch::sensorUpdated, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

} // namespace

class TstWatch : public QObject {
    Q_OBJECT
private slots:
    void sensorsReadInTurn_data();
    void sensorsReadInTurn();
    void asFastAsTheLineAllows_data();
    void asFastAsTheLineAllows();
    void windowPollingHeldOff_data();
    void windowPollingHeldOff();
    void tagsFromTheRecords();
    void staleMarkFollowsTheLastRead();
    void asFastWithNoSensorOnThePortDoesNotSpin();
    void anotherRequestLeavesTheRowAlone_data();
    void anotherRequestLeavesTheRowAlone();
};

void TstWatch::sensorsReadInTurn_data()
{
    QTest::addColumn<int>("portBaud"); // the window's rate; the sensors are at 9600
    QTest::newRow("at the port's rate") << 9600;
    QTest::newRow("at another rate than the port's") << 19200;
}

void TstWatch::sensorsReadInTurn()
{
    QFETCH(int, portBaud);
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "9600", "--address", "3,17", "--noise", "0"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    const QString portSettings = QString::number(portBaud) + QStringLiteral(",N,8,1");
    QCOMPARE(rig.port().setSettings(portSettings), CommError::None);
    const QString valueBefore = rig.text(Control("txtValue", 0));
    QList<Exchange> readings; // sound measurement replies in the stream
    connect(&rig.c().transport(), &Transport::exchanged, this, [&](const Exchange &e) {
        if (!e.isTx() && e.cmdType == ReplyKind::Measurement && e.verdict && e.verdict->sound())
            readings.append(e);
    });
    Watch watch(rig.c().transport(), rig.port());
    watch.setPeriod(std::chrono::milliseconds(100));
    watch.setTagLookup(
        [](const SensorId &s) { return s.address == 17 ? QStringLiteral("PH-17") : QString(); });
    const auto on = [](int port, int baud, int address) {
        return SensorId{SensorLine{port, baud}, quint8(address)};
    };
    watch.add(on(4, 9600, 3));
    watch.add(on(4, 9600, 17));
    watch.add(on(4, 9600, 5));                  // nobody answers there
    QCOMPARE(watch.add(on(4, 9600, 17)), 1);    // already watched: the same row
    QCOMPARE(watch.add(on(5, 9600, 17)), 3);    // another port: another sensor
    QVERIFY(!watch.onPort(watch.sensors()[3])); // not read while the window is on COM4

    QVERIFY(watch.start());
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const WatchedSensor &w : watch.sensors())
                if (watch.onPort(w) && w.replies + w.failures < 3)
                    return false;
            return true;
        },
        30000));
    watch.stop();

    const QList<WatchedSensor> &s = watch.sensors();
    QCOMPARE(s.size(), 4);
    for (int row : {0, 1}) {
        QVERIFY2(s[row].replies >= 3, qPrintable(QString::number(s[row].sensor.address)));
        QCOMPARE(s[row].failures, quint64(0));
        QCOMPARE(textOf(s[row].ph), QStringLiteral("7.00"));
        QCOMPARE(textOf(s[row].temperature), QStringLiteral("25.00"));
        QVERIFY(s[row].lastSound.isValid());
    }
    QCOMPARE(s[1].tag, QStringLiteral("PH-17"));
    QCOMPARE(s[0].tag, QString());
    QCOMPARE(s[2].replies, quint64(0));
    QVERIFY(s[2].failures >= 3);
    QCOMPARE(s[3].replies + s[3].failures, quint64(0));
    // Each reading is in the stream with its sensor's address; the window's fields stay.
    QSet<int> addresses;
    for (const Exchange &e : readings) {
        addresses.insert(e.request[0]);
        QCOMPARE(textOf(e.reading(Reading::Quantity::Temperature)), QStringLiteral("25.00"));
    }
    QCOMPARE(addresses, (QSet<int>{3, 17}));
    QCOMPARE(rig.text(Control("txtValue", 0)), valueBefore);
    QCOMPARE(rig.port().settings(), portSettings);
}

void TstWatch::asFastAsTheLineAllows_data()
{
    QTest::addColumn<int>("sensors"); // on the line, addresses 1 up
    QTest::newRow("one sensor: a round a read") << 1;
    QTest::newRow("three sensors") << 3;
}

void TstWatch::asFastAsTheLineAllows()
{
    // Each round begins as the one before it ends, not at the next tick of a period: the gap
    // between a round's last reply and the next round's request is far shorter than the
    // shortest period leaves (50 ms less the 13 ms a read takes at 19200, for one sensor). The
    // median, so that a loaded machine's stall here and there does not count.
    QFETCH(int, sensors);
    QStringList addresses;
    for (int a = 1; a <= sensors; ++a)
        addresses << QString::number(a);
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "19200", "--address", addresses.join(','), "--noise", "0"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    QCOMPARE(rig.port().setSettings(QStringLiteral("19200,N,8,1")), CommError::None);
    Watch watch(rig.c().transport(), rig.port());
    watch.setPeriod(Watch::kAsFastAsTheLineAllows);
    QCOMPARE(watch.period(), Watch::kAsFastAsTheLineAllows);
    for (int a = 1; a <= sensors; ++a)
        watch.add(SensorId{SensorLine{4, 19200}, quint8(a)});
    QList<double> gapsMs; // from the last reply of a round to the next round's request
    qint64 lastReplyNs = 0;
    bool roundStarted = false;
    connect(&watch, &Watch::roundStarting, this, [&] { roundStarted = true; });
    connect(&rig.c().transport(), &Transport::exchanged, this, [&](const Exchange &e) {
        if (e.isTx() && roundStarted && lastReplyNs != 0)
            gapsMs.append(double(e.steadyNs - lastReplyNs) / 1e6);
        if (e.isTx())
            roundStarted = false;
        lastReplyNs = !e.isTx() && e.verdict && e.verdict->sound() ? e.steadyNs : 0;
    });
    QVERIFY(watch.start());
    QVERIFY(waitReads(watch, 12));
    watch.stop();
    for (const WatchedSensor &s : watch.sensors())
        QCOMPARE(s.failures, quint64(0));
    QVERIFY(gapsMs.size() >= 10);
    std::sort(gapsMs.begin(), gapsMs.end());
    const double median = gapsMs[gapsMs.size() / 2];
    QVERIFY2(median < 20, qPrintable(QStringLiteral("median gap %1 ms").arg(median)));
    // A period is still no shorter than the shortest.
    watch.setPeriod(std::chrono::milliseconds(1));
    QCOMPARE(watch.period(), Watch::kShortestPeriod);
}

void TstWatch::windowPollingHeldOff_data()
{
    QTest::addColumn<bool>("byScan"); // a scan has the line while the watch runs
    QTest::newRow("by the watch") << false;
    QTest::newRow("by a scan during the watch") << true;
}

void TstWatch::windowPollingHeldOff()
{
    QFETCH(bool, byScan);
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "19200", "--address", "1", "--noise", "0"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    SensorBus &bus = *new SensorBus(rig.c());
    QTimer &timer2 = rig.c().polling().Timer2();
    QVERIFY(rig.c().click("cmdOneM"));
    QVERIFY(timer2.isActive());

    bus.watch().setPeriod(std::chrono::milliseconds(200));
    bus.watch().add(SensorId{SensorLine{4, 19200}, 1});
    QVERIFY(bus.watch().start());
    QVERIFY(!timer2.isActive());
    QVERIFY(rig.c().polling().heldOff());
    // Started again by the operator meanwhile, it is held off again at the next round.
    QVERIFY(rig.c().click("cmdOneM"));
    QVERIFY(QTest::qWaitFor([&] { return !timer2.isActive(); }, 5000));
    QVERIFY(waitReads(bus.watch(), 2));

    if (byScan) {
        ScanOptions o;
        o.rates = {19200};
        QSignalSpy finished(&bus.scan(), &BusScan::finished);
        QVERIFY(bus.scan().start(o));
        QVERIFY(bus.watch().suspended());
        QVERIFY(finished.wait(30000));
        QCOMPARE(bus.scan().found().size(), 1);
        // The scan over, the watch goes on and the window's polling is still held off.
        QVERIFY(!bus.watch().suspended());
        QVERIFY(!timer2.isActive());
        const quint64 replies = bus.watch().sensors().first().replies;
        QVERIFY(
            QTest::qWaitFor([&] { return bus.watch().sensors().first().replies > replies; }, 5000));
    }
    bus.watch().stop();
    QVERIFY(timer2.isActive());
    QVERIFY(!rig.c().polling().heldOff());
    timer2.stop();
}

void TstWatch::tagsFromTheRecords()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibration.sqlite"));
    // Without a store there is no tag, and a look-up makes none.
    const auto on = [](int port, int baud, int address) {
        return SensorId{SensorLine{port, baud}, quint8(address)};
    };
    QCOMPARE(recordTags(path)(on(4, 9600, 17)), QString());
    QVERIFY(!QFileInfo::exists(path));
    {
        CalibrationStore store(path);
        QVERIFY(store.open().ok());
        const auto record = [](int address, const QString &tag, qint64 utcMs,
                               const QString &port = QStringLiteral("COM4")) {
            CalibrationRecord r;
            r.utcMs = utcMs;
            r.address = address;
            r.tag = tag;
            r.programVersion = QStringLiteral("0.1.0");
            r.port = port;
            r.operatorName = QStringLiteral("王工");
            r.baud = 9600;
            r.bufferPair = QStringLiteral("9.18/4.01");
            r.alkaline = {9.18, 9.18, 25.0, false, 1500, 30.0, 0, 0, false, std::nullopt, {}, {}};
            r.acid = {4.01, 4.01, 25.0, false, 1001, 30.0, 0, 0, false, std::nullopt, {}, {}};
            r.coefficient = QStringLiteral("1.00");
            r.note = QStringLiteral("-");
            return r;
        };
        const CalibrationStore::Status added =
            store.add(record(17, QStringLiteral("PH-OLD"), 1'000));
        QVERIFY2(added.ok(), qPrintable(added.detail));
        QVERIFY(store.add(record(17, QStringLiteral("PH-101"), 2'000)).ok());
        QVERIFY(store.add(record(3, QStringLiteral("PH-3"), 1'500)).ok());
        // Newer, but another sensor at the same address: on COM5.
        QVERIFY(store.add(record(17, QStringLiteral("PH-OTHER"), 3'000, "COM5")).ok());
    }
    const Watch::TagLookup tags = recordTags(path);
    QCOMPARE(tags(on(4, 9600, 17)), QStringLiteral("PH-101"));
    QCOMPARE(tags(on(5, 9600, 17)), QStringLiteral("PH-OTHER"));
    QCOMPARE(tags(on(4, 19200, 17)), QString()); // at another rate: not the same sensor
    QCOMPARE(tags(on(4, 9600, 3)), QStringLiteral("PH-3"));
    QCOMPARE(tags(on(4, 9600, 5)), QString());
}

void TstWatch::staleMarkFollowsTheLastRead()
{
    // A read without a sound reply marks the row's values as older; the next sound read
    // clears the mark.
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "19200", "--address", "3", "--noise", "0"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    QCOMPARE(rig.port().setSettings(QStringLiteral("19200,N,8,1")), CommError::None);
    Watch watch(rig.c().transport(), rig.port());
    watch.setPeriod(std::chrono::milliseconds(100));
    watch.add(SensorId{SensorLine{4, 19200}, 3});
    QVERIFY(watch.start());
    const WatchedSensor &row = watch.sensors()[0];
    QVERIFY(QTest::qWaitFor([&] { return row.replies >= 1; }, 30000));
    QVERIFY(!row.stale);
    QVERIFY(sim.command("silent on"));
    QVERIFY(QTest::qWaitFor([&] { return row.failures >= 1; }, 30000));
    QVERIFY(row.stale);
    QCOMPARE(textOf(row.ph), QStringLiteral("7.00")); // the last one read, still shown
    const quint64 before = row.replies;
    QVERIFY(sim.command("silent off"));
    QVERIFY(QTest::qWaitFor([&] { return row.replies > before; }, 30000));
    QVERIFY(!row.stale);
    watch.stop();
}

void TstWatch::asFastWithNoSensorOnThePortDoesNotSpin()
{
    // As fast as the line allows, but every sensor watched is on another port: no round reads
    // anything, so none begins the next; the round timer does, no more often than a timer of
    // the shortest period ticks beside it.
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "19200", "--address", "3", "--noise", "0"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    Watch watch(rig.c().transport(), rig.port());
    watch.setPeriod(Watch::kAsFastAsTheLineAllows);
    watch.add(SensorId{SensorLine{5, 19200}, 3});
    int rounds = 0;
    connect(&watch, &Watch::roundStarting, this, [&] { ++rounds; });
    int ticks = 0;
    QTimer beside;
    beside.setInterval(Watch::kShortestPeriod);
    connect(&beside, &QTimer::timeout, this, [&] { ++ticks; });
    QVERIFY(watch.start());
    beside.start();
    QVERIFY(QTest::qWaitFor([&] { return ticks >= 20; }, 60000));
    watch.stop();
    QVERIFY2(rounds <= ticks + 2,
             qPrintable(QStringLiteral("%1 rounds in %2 ticks").arg(rounds).arg(ticks)));
    QCOMPARE(watch.sensors()[0].replies + watch.sensors()[0].failures, quint64(0));
}

void TstWatch::anotherRequestLeavesTheRowAlone_data()
{
    QTest::addColumn<quint8>("count"); // registers the other request reads
    QTest::addColumn<bool>("sound");   // whether it is answered with a sound reply
    QTest::newRow("a sound reading") << quint8(SensorProbe::kReadingCount) << true;
    QTest::newRow("an exception") << quint8(0) << false;
}

void TstWatch::anotherRequestLeavesTheRowAlone()
{
    // Another request to the watched address has the line; the watch's read waits behind it.
    // Its ending, sound or not, is not the watch's read: the row stays as it was until the
    // watch's own read ends.
    QFETCH(quint8, count);
    QFETCH(bool, sound);
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "19200", "--address", "3", "--noise", "0"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    QCOMPARE(rig.port().setSettings(QStringLiteral("19200,N,8,1")), CommError::None);
    Transport &transport = rig.c().transport();
    Watch watch(transport, rig.port());
    watch.setPeriod(std::chrono::minutes(10)); // one round in the test's time
    watch.add(SensorId{SensorLine{4, 19200}, 3});
    int updates = 0;
    connect(&watch, &Watch::sensorUpdated, this, [&] { ++updates; });

    Reply *other = transport.send(SensorProbe::measurementRead(3, count, ReplyKind::Measurement),
                                  Allowance{}, this);
    QVERIFY(watch.start());
    const WatchedSensor &row = watch.sensors()[0];
    bool otherSound = false;
    quint64 readsAtOther = 99;
    int updatesAtOther = -1;
    connect(other, &Reply::finished, this, [&] {
        otherSound = other->result().sound();
        readsAtOther = row.replies + row.failures;
        updatesAtOther = updates;
    });
    QVERIFY(QTest::qWaitFor([&] { return updatesAtOther >= 0; }, 30000));
    QCOMPARE(otherSound, sound);
    QCOMPARE(readsAtOther, quint64(0));
    QCOMPARE(updatesAtOther, 0);

    // The watch's own read, once it has the line, is the row's only one.
    QVERIFY(QTest::qWaitFor([&] { return updates >= 1; }, 30000));
    QTest::qWait(300);
    watch.stop();
    QCOMPARE(updates, 1);
    QCOMPARE(row.replies, quint64(1));
    QCOMPARE(row.failures, quint64(0));
    QVERIFY(!row.stale);
    QCOMPARE(textOf(row.ph), QStringLiteral("7.00"));
    other->deleteLater();
}

QTEST_GUILESS_MAIN(TstWatch)
#include "tst_watch.moc"
