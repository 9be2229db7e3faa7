// The line relay the monitor's tests and benchmarks play their lines on: what the tap and the
// master's side hear is what went on the line, in its order.
#include "fixtures/hexbytes.h"
#include "fixtures/rawline.h"
#include "fixtures/relayprocess.h"
#include "fixtures/simprocess.h"

#include <QtTest>

#include <thread>

namespace {

QByteArray joined(const QList<RelayProcess::Frame> &frames, bool withRequests)
{
    QByteArray all;
    for (const RelayProcess::Frame &f : frames)
        if (withRequests || f.source != QLatin1String("master"))
            all.append(f.bytes);
    return all;
}

int countOf(const QList<RelayProcess::Frame> &frames, const QString &source)
{
    int n = 0;
    for (const RelayProcess::Frame &f : frames)
        n += f.source == source ? 1 : 0;
    return n;
}

} // namespace

class TestLineRelay : public QObject {
    Q_OBJECT
private slots:
    void heardInWireOrder_data();
    void heardInWireOrder();
    void listenerBytesCountedNotRelayed();
    void twoSensorsAnswerTogether();
    void masterSideIsALine();
};

void TestLineRelay::heardInWireOrder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<int>("noise");
    QTest::addColumn<int>("flips");
    QTest::addColumn<bool>("chunked");
    QTest::newRow("each byte as it crossed") << QStringList{} << false << 0 << 0 << false;
    QTest::newRow("16 ms chunks") << QStringList{"--chunk-ms", "16"} << false << 0 << 0 << true;
    QTest::newRow("adapter echo") << QStringList{"--adapter-echo", "--chunk-ms", "16"} << true << 0
                                  << 0 << true;
    QTest::newRow("noise between frames")
        << QStringList{"--noise-count", "5", "--noise-gap-ms", "3"} << false << 5 << 0 << false;
    QTest::newRow("flipped bytes")
        << QStringList{"--flip-count", "4", "--seed", "7"} << false << 0 << 4 << false;
}

// The played master's requests, the sensor's replies, the noise: the tap hears all of it in
// the log's order, the master's side all but its own requests (unless the adapter echoes).
void TestLineRelay::heardInWireOrder()
{
    QFETCH(QStringList, options);
    QFETCH(bool, echo);
    QFETCH(int, noise);
    QFETCH(int, flips);
    QFETCH(bool, chunked);
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0", "--seed", "1"}));
    RelayProcess relay;
    QVERIFY(relay.start(QStringList{"--sensor", sim.devicePath(), "--play-addresses", "1,9",
                                    "--play-gap-ms", "10-40"} +
                        options));
    RawLine tap(relay.tapPath());
    RawLine master(relay.masterPath());
    QVERIFY(tap.ok() && master.ok());
    QList<QByteArray> tapChunks;
    QByteArray masterHeard;
    std::thread reader([&] { tapChunks = tap.readChunks(3000); });
    std::thread masterReader([&] { masterHeard = master.readAll(3000); });
    QVERIFY(relay.command("play 30"));
    QVERIFY(relay.waitPlayed());
    reader.join();
    masterReader.join();
    const QList<RelayProcess::Frame> frames = relay.finish();

    QCOMPARE(countOf(frames, "master"), 30);
    QVERIFY(countOf(frames, "sensor1") > 0);
    QCOMPARE(countOf(frames, "noise"), noise);
    int flipped = 0;
    for (const RelayProcess::Frame &f : frames)
        flipped += f.flipped >= 0 ? 1 : 0;
    QCOMPARE(flipped, flips);
    QByteArray tapHeard;
    for (const QByteArray &c : tapChunks)
        tapHeard.append(c);
    QCOMPARE(tapHeard.toHex(' '), joined(frames, true).toHex(' '));
    QCOMPARE(masterHeard.toHex(' '), joined(frames, echo).toHex(' '));
    if (chunked) {
        // A 16 ms latency timer hands a request on together with (a part of) its reply.
        bool together = false;
        for (const QByteArray &c : tapChunks)
            for (const RelayProcess::Frame &f : frames)
                together =
                    together || (f.source == QLatin1String("master") && c.contains(f.bytes) &&
                                 c.size() > f.bytes.size() && !c.endsWith(f.bytes));
        QVERIFY(together);
    }
}

// What the tap's user writes is counted and reaches nobody: the sensor answers nothing.
void TestLineRelay::listenerBytesCountedNotRelayed()
{
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    RelayProcess relay;
    QVERIFY(relay.start({"--sensor", sim.devicePath()}));
    RawLine tap(relay.tapPath());
    RawLine master(relay.masterPath());
    QCOMPARE(relay.stats().value("listener-bytes", -1), 0);
    QVERIFY(tap.write(hex("01 03 00 00 00 02 C4 0B")));
    QTRY_COMPARE_WITH_TIMEOUT(relay.stats().value("listener-bytes"), 8, 10000);
    QVERIFY(master.readAll(500).isEmpty());
    sim.command("stats");
    QVERIFY2(sim.lastAnswer().startsWith("requests 0 "), qPrintable(sim.lastAnswer()));
}

// Two sensors at one address: both hear the request and both answers reach the master.
void TestLineRelay::twoSensorsAnswerTogether()
{
    SimProcess one;
    SimProcess two;
    QVERIFY(one.start({"--noise", "0"}));
    QVERIFY(two.start({"--noise", "0", "--ph", "4.00"}));
    RelayProcess relay;
    QVERIFY(relay.start({"--sensor", one.devicePath(), "--sensor", two.devicePath()}));
    RawLine master(relay.masterPath());
    QVERIFY(master.write(hex("01 03 00 00 00 01 84 0A")));
    const QByteArray heard = master.readAll(1000);
    const QList<RelayProcess::Frame> frames = relay.finish();
    QCOMPARE(countOf(frames, "sensor1"), 1);
    QCOMPARE(countOf(frames, "sensor2"), 1);
    QCOMPARE(heard.size(), 14);
    QByteArray sorted = heard;
    std::sort(sorted.begin(), sorted.end());
    QByteArray both = hex("01 03 02 02 BC B8 95") + hex("01 03 02 01 90 B9 B8");
    std::sort(both.begin(), both.end());
    QCOMPARE(sorted.toHex(' '), both.toHex(' '));
}

// A master of the test's own (as mbpoll would be) on the master's side: request and reply.
void TestLineRelay::masterSideIsALine()
{
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    RelayProcess relay;
    QVERIFY(relay.start({"--sensor", sim.devicePath()}));
    RawLine master(relay.masterPath());
    RawLine tap(relay.tapPath());
    QVERIFY(master.write(hex("01 03 00 00 00 02 C4 0B")));
    // pH 7.00 and the raw reading of a sample, pH x 100 + 600.
    QCOMPARE(spaced(master.readAll(1000)), QString("01 03 04 02 BC 05 14 39 30"));
    QCOMPARE(spaced(tap.readAll(500)),
             QString("01 03 00 00 00 02 C4 0B 01 03 04 02 BC 05 14 39 30"));
}

QTEST_GUILESS_MAIN(TestLineRelay)
#include "tst_linerelay.moc"
