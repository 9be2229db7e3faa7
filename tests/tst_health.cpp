// The counters of a sensor's line and the diagnosis drawn from them, fed with the records of
// the stream of exchanges as the transport gives them, on a clock the test sets.
#include "features/health/diagnosis.h"
#include "features/health/healthboard.h"
#include "features/health/healthjson.h"
#include "features/health/healthtext.h"
#include "features/health/latencyhistogram.h"
#include "features/health/sensorhealth.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// Times here are nanoseconds that each test makes up, so no result hangs on the real clock. Two
// small notations drive the larger tests: tallyOf turns a spec text into a HealthTally, which goes
// straight to diagnose or serves as the expected count, while board scripts become tx and rx
// records for HealthBoard::observe. The board files each record under port, baud and address, and
// its tallies are then read back through find. The remaining tests work one layer at a time: the
// histogram's percentiles, the sliding window of SensorHealth, the wording of findings and the
// JSON. Each test builds its own objects, so none relies on another having run.
constexpr qint64 kSecond = 1'000'000'000;

using Sign = HealthTally::Sign;

// "ok=95 late=3 silent=2 latency=4.5*20": verdict words and signs counted, latencies added,
// requests as given.
HealthTally tallyOf(qint64 requests, const QString &spec)
{
    // These words are the ones the rows of board_data, rules_data and texts_data may use. A name
    // found neither here nor among the signs stops the run through qFatal once its count is above
    // 0.
    static const QMap<QString, VerdictKind> kinds = {
        {"ok", VerdictKind::Sound},        {"crc", VerdictKind::Crc},
        {"address", VerdictKind::Address}, {"function", VerdictKind::Function},
        {"length", VerdictKind::Length},   {"unexpected", VerdictKind::Unexpected},
        {"echo", VerdictKind::Echo},       {"noise", VerdictKind::Noise},
        {"early", VerdictKind::Early},     {"late", VerdictKind::Late},
        {"none", VerdictKind::NoReply},    {"exception", VerdictKind::Exception}};
    static const QMap<QString, Sign> signs = {{"silent", Sign::Silent},
                                              {"echo-taken", Sign::EchoTaken},
                                              {"echo-spoilt", Sign::EchoSpoilt},
                                              {"doubled", Sign::Doubled},
                                              {"stray", Sign::Stray},
                                              {"address-read", Sign::AddressRead},
                                              {"address-read-hurt", Sign::AddressReadHurt}};
    HealthTally t;
    t.requests = requests;
    for (const QString &item : spec.split(' ', Qt::SkipEmptyParts)) {
        const QString name = item.section('=', 0, 0);
        const QString value = item.section('=', 1);
        // A latency is added beside the verdicts and counts no reply by itself, so a row gives
        // both, as in "ok=200 latency=3*200". Here "3*200" splits at the star into the value 3 and
        // 200 repeats; without a star the repeat count reads as 0 and nothing is added.
        if (name == "latency") {
            const int n = value.section('*', 1).toInt();
            for (int i = 0; i < n; ++i)
                t.latency.add(value.section('*', 0, 0).toDouble());
            continue;
        }
        // A count of 0, as in "silent=0", runs the loop no times. It changes nothing in the tally
        // and just tells the reader of the row that the sign is expected to be absent.
        const int n = value.toInt();
        for (int i = 0; i < n; ++i) {
            if (kinds.contains(name))
                t.countVerdict(Verdict{kinds[name], 0x02});
            else if (signs.contains(name))
                t.countSign(signs[name]);
            else
                qFatal("unknown count %s", qPrintable(name));
        }
    }
    return t;
}

// Keeps the order of the findings, so a comparison with the result checks their order as well as
// their names. A finding that is not recent gets a suffix, which lets a row tell "crc-faults" from
// "crc-faults (since start)".
QStringList rulesOf(const Diagnosis &d)
{
    QStringList names;
    for (const Finding &f : d.findings)
        names.append(ruleName(f.rule) + (f.recent ? "" : " (since start)"));
    return names;
}

// The hex text must not hold more bytes than SendBuf has room for, since std::copy does not check
// the target's end. Bytes a shorter text leaves out stay 0 through the value initialisation.
SendBuf frame(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    SendBuf f{};
    std::copy(b.begin(), b.end(), f.begin());
    return f;
}

// A record of the stream, as the transport publishes it.
Exchange tx(const SendBuf &request, qint64 ns)
{
    // No verdict is set on a sent record; rx is the one that attaches it.
    Exchange e;
    e.direction = Exchange::Direction::Tx;
    e.bytes = QByteArray(reinterpret_cast<const char *>(request.data()), 8);
    e.request = request;
    e.steadyNs = ns;
    return e;
}

// The verdict is the caller's word and is not worked out from the bytes, so a row must keep the
// hex and the kind in agreement by hand. The request passed in is the one this reply is meant to
// answer.
Exchange rx(const SendBuf &request, qint64 ns, const char *hex, VerdictKind kind)
{
    Exchange e;
    e.direction = Exchange::Direction::Rx;
    e.bytes = QByteArray::fromHex(hex);
    e.request = request;
    e.steadyNs = ns;
    e.verdict = Verdict{kind};
    // An exception reply carries its code in the third byte: 01 83 02 gives code 2. The hex given
    // with this kind must therefore hold at least three bytes.
    if (kind == VerdictKind::Exception)
        e.verdict->exceptionCode = quint8(e.bytes[2]);
    return e;
}

// A Modbus read from address 1: function 3, start 0, two registers, then the CRC. The sound reply
// below it has 9 bytes: address, function, a byte count of 4, the words 02BC and 0000, and the
// CRC. The latency tests depend on these lengths of 8 and 9.
const SendBuf kMeasure = frame("010300000002C40B");
const char *kSound = "01030402BC00003A6F";

} // namespace

// Qt Test finds the tests by the private slots. A slot ending in _data runs first and fills the
// table for the slot of the same name, which then runs once per row and fetches its columns by
// name, so a renamed column must change in both.
class TstHealth : public QObject {
    Q_OBJECT
private slots:
    void percentiles_data();
    void percentiles();
    void spans();
    void windowSetAndReset();
    void board_data();
    void board();
    void latencyFromLastByteToFirst();
    void rules_data();
    void rules();
    void texts_data();
    void texts();
    void json();
};

void TstHealth::percentiles_data()
{
    QTest::addColumn<QList<double>>("latencies");
    QList<double> uniform;
    for (int i = 1; i <= 1000; ++i)
        uniform.append(i * 0.05);
    // Of 1000 values 990 lie between 3.0 and 3.6 ms and 10 between 120 and 129 ms. The 99th
    // percentile is rank 990, the last of the fast ones, so it must stay near 3.6 while the
    // maximum is 129: an error of one rank shows at once.
    QList<double> tail;
    for (int i = 0; i < 990; ++i)
        tail.append(3.0 + (i % 7) * 0.1);
    for (int i = 0; i < 10; ++i)
        tail.append(120.0 + i);
    QList<double> random;
    // The fixed seed gives the same 20000 values on each run. Multiplying two uniform numbers
    // crowds the results towards the low end, between 0.5 and 400.5 ms.
    QRandomGenerator rng(7);
    for (int i = 0; i < 20000; ++i)
        random.append(0.5 + rng.generateDouble() * rng.generateDouble() * 400);
    QTest::newRow("one") << QList<double>{4.2};
    QTest::newRow("uniform 0.05 to 50 ms") << uniform;
    QTest::newRow("a slow tail of 1 %") << tail;
    QTest::newRow("20000 skewed") << random;
    // The median is rank 2, the value 0.02, and both higher percentiles are rank 4, the value
    // 15000. One row thus tries both ends of the range.
    QTest::newRow("below 0.1 ms and above 10 s") << QList<double>{0.01, 0.02, 0.03, 15000.0};
}

void TstHealth::percentiles()
{
    QFETCH(QList<double>, latencies);
    LatencyHistogram h;
    for (double v : latencies)
        h.add(v);
    QList<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(h.count(), quint64(sorted.size()));
    // The maximum must be the added value itself, not the edge or middle of a bucket.
    QCOMPARE(*h.max(), sorted.last());
    // For the 1000 uniform values, 0.95 gives rank 950, which is index 949 in the sorted list and
    // the latency 47.5 ms.
    for (double p : {0.5, 0.95, 0.99}) {
        // Nearest rank, from the sorted latencies themselves.
        const double exact = sorted[qsizetype(std::ceil(p * sorted.size())) - 1];
        // For an exact 47.5 ms the result may be off by 1.235 ms. Below about 3.8 ms the fixed 0.1
        // ms is the wider of the two bounds and applies instead.
        const double got = *h.percentile(p);
        // Within the bucket's 2.5 %, or the one bucket below 0.1 ms.
        QVERIFY2(std::abs(got - exact) <= std::max(exact * 0.026, 0.1),
                 qPrintable(QString("p%1: %2 against %3").arg(p * 100).arg(got).arg(exact)));
    }
    // Values at even positions go to one histogram and those at odd positions to the other, and
    // the merged pair must agree with the one that took them all. In the row "one" the single
    // value goes to other, so the merge into an empty histogram is tried too.
    LatencyHistogram halves;
    LatencyHistogram other;
    for (qsizetype i = 0; i < latencies.size(); ++i)
        (i % 2 ? halves : other).add(latencies[i]);
    halves.merge(other);
    QCOMPARE(halves.percentile(0.99), h.percentile(0.99));
    QCOMPARE(halves.max(), h.max());
    // With nothing added there is no percentile at all, which is not the same as a latency of 0.
    QVERIFY(!LatencyHistogram().percentile(0.5));
}

void TstHealth::spans()
{
    // A request a second for ten minutes: sound for the first five, then none.
    SensorHealth health(0);
    for (qint64 s = 0; s < 600; ++s) {
        const qint64 ns = s * kSecond;
        health.countRequest(ns, false);
        if (s < 300)
            health.countVerdict(ns + kSecond / 10, Verdict{VerdictKind::Sound}, 2.0);
        else
            health.countVerdict(ns + kSecond / 2, Verdict{VerdictKind::NoReply}, std::nullopt);
    }
    // The last nanosecond of the ten minutes: the final request at 599 s and its verdict at 599.5
    // s both lie before it, and no new slot has begun.
    const qint64 now = 600 * kSecond - 1;
    QCOMPARE(health.total().requests, 600);
    QCOMPARE(health.total().count(VerdictKind::Sound), 300);
    QCOMPARE(*health.total().soundRatio(), 0.5);
    // The window of five minutes holds the last 300 requests, to a slot's 10 s.
    const HealthTally recent = health.recent(now);
    QVERIFY2(recent.requests >= 290 && recent.requests <= 300,
             qPrintable(QString::number(recent.requests)));
    // The slack of one slot may drop requests but must not let older ones in. A single sound reply
    // from the first five minutes would make this fail.
    QCOMPARE(recent.count(VerdictKind::Sound), 0);
    // The ratio is present and 0 here, because 60 requests went out and none had a sound reply.
    // Further down, with no requests in the minute, there must be no ratio at all.
    QCOMPARE(*health.lastMinute(now).soundRatio(), 0.0);
    QCOMPARE(health.lastMinute(now).requests, 60);
    // Six minutes later with nothing sent, the window is empty; the total is not.
    QCOMPARE(health.recent(now + 360 * kSecond).requests, 0);
    QVERIFY(!health.lastMinute(now + 360 * kSecond).soundRatio());
    QCOMPARE(health.total().requests, 600);
}

void TstHealth::windowSetAndReset()
{
    SensorHealth health(0);
    // 180 requests, one every 10 s over half an hour, each with a corrupt reply, so that the later
    // checks have something to clear.
    for (qint64 s = 0; s < 1800; s += 10) {
        health.countRequest(s * kSecond, false);
        health.countVerdict(s * kSecond, Verdict{VerdictKind::Crc}, std::nullopt);
    }
    QCOMPARE(health.window(), SensorHealth::kDefaultWindow);
    health.setWindow(std::chrono::seconds(1200));
    QCOMPARE(health.window(), std::chrono::seconds(1200));
    // A window of another length starts empty, and counts from then on.
    QCOMPARE(health.recent(1800 * kSecond).requests, 0);
    for (qint64 s = 1800; s < 3600; s += 10)
        health.countRequest(s * kSecond, false);
    // The 1200 s before this moment hold 120 of the new requests, those from 2400 to 3590 s. The
    // lower bound of 116 allows the oldest 40 s, or 4 requests, to be missing where slots are
    // dropped whole.
    const qint64 inWindow = health.recent(3600 * kSecond - 1).requests;
    QVERIFY2(inWindow >= 116 && inWindow <= 120, qPrintable(QString::number(inWindow)));
    // Held within its limits.
    health.setWindow(std::chrono::seconds(5));
    // Five seconds is too short a window and is raised to the shortest one rather than refused.
    QCOMPARE(health.window(), SensorHealth::kShortestWindow);
    // The time passed in becomes the new start of counting, and the totals and the window are
    // emptied together.
    health.reset(3600 * kSecond);
    QCOMPARE(health.sinceNs(), 3600 * kSecond);
    QCOMPARE(health.total().requests, 0);
    QCOMPARE(health.total().count(VerdictKind::Crc), 0);
    QCOMPARE(health.recent(3600 * kSecond).requests, 0);
    QVERIFY(!health.total().latency.max());
}

void TstHealth::board_data()
{
    // The counts column must begin with requests, because board() cuts off the first item and
    // compares it separately. The rest is a spec for tallyOf.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("counts");
    // script: a request "tx", then replies as verdict:hexbytes, "mark" for the end mark.
    QTest::newRow("sound") << "tx ok:01030402BC00003A6F"
                           << "requests=1 ok=1 silent=0";
    QTest::newRow("nothing heard") << "tx mark"
                                   << "requests=1 none=1 silent=1";
    // Hearing one's own request back is no sign of life from the sensor, so the request still
    // counts as silent.
    QTest::newRow("only the echo heard") << "tx echo:010300000002C40B mark"
                                         << "requests=1 echo=1 none=1 silent=1";
    // The last CRC byte is 6E in place of 6F. The request ends without a good reply, yet it is not
    // silent, since something did answer.
    QTest::newRow("a corrupt reply, then nothing") << "tx crc:01030402BC00003A6E mark"
                                                   << "requests=1 crc=1 none=1 silent=0";
    // The first reply has the same bytes as the request, although its verdict says length. It must
    // be recognised as the echo, and the sound reply after it is still counted.
    QTest::newRow("the echo judged as the reply")
        << "tx length:010300000002C40B ok:01030402BC00003A6F"
        << "requests=1 length=1 ok=1 echo-taken=1 echo-spoilt=1";
    // The first record is the echo with 01 stuck to its end, and the second starts at 03. Put
    // together, 01 and the second record are the sound reply, so the echo spoilt both and no sound
    // reply is counted.
    QTest::newRow("the echo and the reply's first byte, then the rest")
        << "tx crc:010300000002C40B01 length:030402BC00003A6F mark"
        << "requests=1 crc=1 length=1 none=1 echo-taken=1 echo-spoilt=2 silent=0";
    QTest::newRow("noise, then sound") << "tx noise:00 ok:01030402BC00003A6F"
                                       << "requests=1 noise=1 ok=1";
    // The second reply repeats the first byte for byte, which counts as doubled. In the next row
    // the extra bytes are no such frame and count as stray.
    QTest::newRow("a second sound reply after the first")
        << "tx ok:01030402BC00003A6F unexpected:01030402BC00003A6F"
        << "requests=1 ok=1 unexpected=1 doubled=1 stray=0";
    QTest::newRow("stray bytes after a sound reply")
        << "tx ok:01030402BC00003A6F unexpected:0000"
        << "requests=1 ok=1 unexpected=1 doubled=0 stray=1";
    // The late reply is counted, but the request stays marked as silent; the two are weighed
    // against each other later, in the diagnosis.
    QTest::newRow("late after the mark") << "tx mark late:01030402BC00003A6F"
                                         << "requests=1 none=1 late=1 silent=1";
    QTest::newRow("address read, corrupt")
        << "txfa crc:07250107D0CB mark"
        << "requests=1 crc=1 none=1 address-read=1 address-read-hurt=1";
}

void TstHealth::board()
{
    QFETCH(QString, script);
    QFETCH(QString, counts);
    HealthBoard board;
    SendBuf request = kMeasure;
    qint64 ns = kSecond;
    for (const QString &step : script.split(' ')) {
        // Each step falls 10 ms after the one before, so the records reach the board in rising
        // time order.
        ns += kSecond / 100;
        // The request is kept across steps because the replies that follow must name it. "txfa"
        // sends the address read to FA instead of the measuring request.
        if (step.startsWith("tx")) {
            request = step == "txfa" ? frame("FA250200000199FE") : kMeasure;
            board.observe("COM1", 9600, tx(request, ns));
            continue;
        }
        if (step == "mark") {
            // The end mark is a received record with no bytes and the verdict NoReply.
            board.observe("COM1", 9600, rx(request, ns, "", VerdictKind::NoReply));
            continue;
        }
        // A verdict word new to the scripts must be added here too: reading a missing key from a
        // const QMap gives a default value and no error.
        static const QMap<QString, VerdictKind> kinds = {{"ok", VerdictKind::Sound},
                                                         {"crc", VerdictKind::Crc},
                                                         {"length", VerdictKind::Length},
                                                         {"echo", VerdictKind::Echo},
                                                         {"noise", VerdictKind::Noise},
                                                         {"late", VerdictKind::Late},
                                                         {"unexpected", VerdictKind::Unexpected}};
        // The Latin-1 copy is a temporary that lives until the end of this statement, so the
        // pointer into it stays valid while rx reads the hex.
        board.observe("COM1", 9600,
                      rx(request, ns, step.section(':', 1).toLatin1().constData(),
                         kinds[step.section(':', 0, 0)]));
    }
    // The address in the key is the first byte of the request. For "txfa" that is FA, although the
    // reply itself starts with 07, so the reply must be filed under the request's address and no
    // second sensor may appear.
    const SensorKey key{"COM1", 9600, request[0]};
    QCOMPARE(board.sensors(), QList<SensorKey>{key});
    const HealthTally &t = board.find(key)->total();
    // The number of requests is copied from the result, as the next line compares it with the
    // row's own figure.
    const HealthTally expected = tallyOf(t.requests, counts.section(' ', 1));
    QCOMPARE(t.requests, counts.section(' ', 0, 0).section('=', 1).toLongLong());
    // A kind in this list that the row does not name is expected to be 0, so a verdict counted
    // under the wrong kind fails the row.
    for (VerdictKind kind :
         {VerdictKind::Sound, VerdictKind::Crc, VerdictKind::Length, VerdictKind::Echo,
          VerdictKind::Noise, VerdictKind::Late, VerdictKind::Unexpected, VerdictKind::NoReply})
        QCOMPARE(t.count(kind), expected.count(kind));
    for (Sign sign :
         {Sign::Silent, Sign::EchoTaken, Sign::Doubled, Sign::AddressRead, Sign::AddressReadHurt})
        QCOMPARE(t.count(sign), expected.count(sign));
}

void TstHealth::latencyFromLastByteToFirst()
{
    // At 9600 baud the request's 8 bytes take 8.333 ms and the reply's 9 bytes 9.375 ms: a
    // reply taken 20 ms after the write began 2.3 ms after the request's last byte.
    HealthBoard board;
    board.observe("COM2", 9600, tx(kMeasure, 0));
    board.observe("COM2", 9600, rx(kMeasure, 20'000'000, kSound, VerdictKind::Sound));
    // On a network port there is no line to take off.
    board.observe("tcp://127.0.0.1:502", std::nullopt, tx(kMeasure, 0));
    board.observe("tcp://127.0.0.1:502", std::nullopt,
                  rx(kMeasure, 20'000'000, kSound, VerdictKind::Sound));
    // Just one latency has been added under each key, so the maximum is that latency. The key of
    // the network port below has 0 where the serial key has the baud rate.
    const double serial = *board.find({"COM2", 9600, 1})->total().latency.max();
    QVERIFY2(std::abs(serial - (20.0 - 8.3333 - 9.375)) < 0.01,
             qPrintable(QString::number(serial)));
    QCOMPARE(*board.find({"tcp://127.0.0.1:502", 0, 1})->total().latency.max(), 20.0);
    // A reset forgets the request on its way: a reply to it is counted, with no latency.
    board.observe("COM2", 9600, tx(kMeasure, kSecond));
    // The reset falls one nanosecond after the request was written, while its reply is still to
    // come.
    board.reset(kSecond + 1);
    board.observe("COM2", 9600, rx(kMeasure, kSecond + 20'000'000, kSound, VerdictKind::Sound));
    QCOMPARE(board.find({"COM2", 9600, 1})->total().count(VerdictKind::Sound), 1);
    QVERIFY(!board.find({"COM2", 9600, 1})->total().latency.max());
}

void TstHealth::rules_data()
{
    QTest::addColumn<qint64>("requests");
    QTest::addColumn<QString>("recent");
    QTest::addColumn<QString>("total"); // counted beside the recent ones, before them
    QTest::addColumn<int>("timerMs");
    QTest::addColumn<QStringList>("fired");
    QTest::addColumn<bool>("healthy");
    // A row's values must have exactly the type of their column, hence this typed empty list and
    // the LL on the request numbers.
    const QStringList none;
    QTest::newRow("healthy") << 200LL << "ok=200 latency=3*200"
                             << "" << 0 << none << true;
    // No finding does not mean healthy: with three requests there is too little to judge, and both
    // answers stay negative.
    QTest::newRow("too few to judge") << 3LL << "ok=3"
                                      << "" << 0 << none << false;
    QTest::newRow("one of each fault fires nothing")
        << 200LL
        << "ok=194 crc=1 noise=1 late=1 silent=1 echo-taken=1 doubled=1 stray=1 latency=3*195"
        << "" << 0 << none << true;
    QTest::newRow("no answer") << 10LL << "none=10 silent=10"
                               << "" << 0 << QStringList{"no-answer"} << false;
    QTest::newRow("no answer, only the echo heard") << 10LL << "echo=10 none=10 silent=10"
                                                    << "" << 0 << QStringList{"no-answer"} << false;
    QTest::newRow("four requests unanswered are too few") << 4LL << "none=4 silent=4"
                                                          << "" << 0 << none << false;
    QTest::newRow("intermittent") << 100LL << "ok=90 none=10 silent=10 latency=3*90"
                                  << "" << 0 << QStringList{"intermittent"} << false;
    // As many replies came late as requests seemed silent, so the sensor did answer each time and
    // "intermittent" must not fire beside "late-replies".
    QTest::newRow("unanswered ones that came late are late")
        << 100LL << "ok=90 none=10 silent=10 late=10 latency=3*90 latency=80*10"
        << "" << 0 << QStringList{"late-replies"} << false;
    QTest::newRow("late replies") << 100LL << "ok=95 late=5 none=5 latency=3*95 latency=70*5"
                                  << "" << 0 << QStringList{"late-replies"} << false;
    QTest::newRow("late replies, below 1 %") << 1000LL << "ok=997 late=3 latency=3*997 latency=70*3"
                                             << "" << 0 << none << true;
    // The rule needs both a long timer and latencies that show it: 17 ms with a timer of 16 ms
    // fires, while the next two rows each take away one half.
    QTest::newRow("usb latency") << 50LL << "ok=50 latency=17*50"
                                 << "" << 16 << QStringList{"usb-latency"} << false;
    QTest::newRow("a latency timer that does not show") << 50LL << "ok=50 latency=3*50"
                                                        << "" << 16 << none << true;
    QTest::newRow("a timer of 1 ms") << 50LL << "ok=50 latency=17*50"
                                     << "" << 1 << none << true;
    QTest::newRow("noise") << 100LL << "ok=100 noise=10 latency=3*100"
                           << "" << 0 << QStringList{"noise-before-replies"} << false;
    QTest::newRow("noise between frames")
        << 100LL << "ok=100 unexpected=8 stray=8 latency=3*100"
        << "" << 0 << QStringList{"noise-between-frames"} << false;
    QTest::newRow("crc faults") << 100LL << "ok=90 crc=6 length=4 none=10 latency=3*90"
                                << "" << 0 << QStringList{"crc-faults"} << false;
    // 3 of 300 is exactly 1 %, and the rule fires above that share, not at it.
    QTest::newRow("crc faults at 1 % are not over it")
        << 300LL << "ok=297 crc=3 none=3 latency=3*297"
        << "" << 0 << none << true;
    // Corrupt answers to address reads point to several sensors speaking at once, so the rule
    // about faulty frames stays quiet here.
    QTest::newRow("address read corrupt")
        << 10LL << "crc=10 none=10 address-read=10 address-read-hurt=10"
        << "" << 0 << QStringList{"shared-address"} << false;
    QTest::newRow("address read, one corrupt in ten")
        << 10LL << "ok=9 crc=1 none=1 address-read=10 address-read-hurt=1 latency=3*9"
        << "" << 0 << none << true;
    QTest::newRow("answered twice") << 50LL << "ok=50 unexpected=5 doubled=5 latency=3*50"
                                    << "" << 0 << QStringList{"shared-address"} << false;
    QTest::newRow("every reply corrupt")
        << 20LL << "crc=20 none=20"
        << "" << 0 << QStringList{"crc-faults", "shared-address"} << false;
    // 18 of 20 is 90 % and still suggests two sensors on one address. The next row, with 16 of 20
    // or 80 %, leaves just the CRC finding, so the limit lies between them.
    QTest::newRow("nine in ten corrupt: two replies that missed once")
        << 20LL << "crc=18 ok=2 none=18 latency=3*2"
        << "" << 0 << QStringList{"crc-faults", "shared-address"} << false;
    QTest::newRow("eight in ten corrupt") << 20LL << "crc=16 ok=4 none=16 latency=3*4"
                                          << "" << 0 << QStringList{"crc-faults"} << false;
    QTest::newRow("adapter echo taken for replies")
        << 20LL << "length=20 ok=20 echo-taken=20 latency=3*20"
        << "" << 0 << QStringList{"crc-faults", "adapter-echo"} << false;
    // The total is 20 corrupt replies from before plus the 200 sound ones, 20 of 220. The recent
    // tally has no fault, so the finding is marked as since the start, and it still keeps the line
    // from being healthy.
    QTest::newRow("mended: faults since the start only")
        << 200LL << "ok=200 latency=3*200"
        << "crc=20" << 0 << QStringList{"crc-faults (since start)"} << false;
}

void TstHealth::rules()
{
    QFETCH(qint64, requests);
    QFETCH(QString, recent);
    QFETCH(QString, total);
    QFETCH(int, timerMs);
    QFETCH(QStringList, fired);
    QFETCH(bool, healthy);
    const HealthTally r = tallyOf(requests, recent);
    // The total must contain the recent tally, so this one starts with what came earlier and
    // merges the recent one in. An empty text means no earlier requests.
    HealthTally t = tallyOf(total.isEmpty() ? 0 : requests, total);
    t.merge(r);
    LineFacts facts;
    facts.device = "/dev/ttyUSB0";
    facts.latencyTimer = std::chrono::milliseconds(timerMs);
    const Diagnosis d = diagnose(r, t, std::chrono::seconds(300), facts);
    QCOMPARE(rulesOf(d), fired);
    QCOMPARE(d.healthy(), healthy);
}

void TstHealth::texts_data()
{
    // Each row must fire exactly one rule, as texts() looks at the first finding and requires that
    // there be no other. The expected texts are fragments to be found within the full ones.
    QTest::addColumn<QString>("recent");
    QTest::addColumn<int>("timerMs");
    QTest::addColumn<QString>("evidence");
    QTest::addColumn<QString>("remedy");
    // 95 sound and 5 late replies make the 100. The 99th percentile is rank 99, which already
    // falls among the five latencies of 70 ms.
    QTest::newRow("late replies")
        << "ok=95 late=5 latency=3*95 latency=70*5" << 0
        << "5 of 100 replies came after their wait (latency p99 70.0 ms, max 70.0 ms) (in the "
           "last 5 min)"
        << "--timeout 110";
    QTest::newRow("usb latency") << "ok=100 latency=17*100" << 16
                                 << "latency timer); the replies' latency p50 17.0 ms"
                                 << "echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSB0/"
                                    "latency_timer";
    QTest::newRow("crc") << "ok=90 crc=6 length=4" << 0
                         << "10 of 100 replies with a wrong CRC or length (6 CRC, 4 length)"
                         << "the cable";
    QTest::newRow("two sensors") << "crc=10 address-read=10 address-read-hurt=10" << 0
                                 << "10 of 10 address reads (to FA"
                                 << "scan --from N --to N";
}

void TstHealth::texts()
{
    QFETCH(QString, recent);
    QFETCH(int, timerMs);
    QFETCH(QString, evidence);
    QFETCH(QString, remedy);
    // The expected command names a path under /sys, so a different root set in the environment of
    // the test run must not reach it.
    qunsetenv("PHCAL_SYSFS_ROOT");
    // The same tally serves as recent and as total, so the findings count as recent and the
    // evidence speaks of the last 5 min.
    const HealthTally r = tallyOf(100, recent);
    LineFacts facts{"/dev/ttyUSB0", std::chrono::milliseconds(timerMs)};
    const Diagnosis d = diagnose(r, r, std::chrono::seconds(300), facts);
    QCOMPARE(d.findings.size(), 1);
    QVERIFY2(HealthText::evidence(d.findings[0], d.window).contains(evidence),
             qPrintable(HealthText::evidence(d.findings[0], d.window)));
    QVERIFY2(HealthText::remedy(d.findings[0]).contains(remedy),
             qPrintable(HealthText::remedy(d.findings[0])));
    QVERIFY(HealthText::summary(d).startsWith("not healthy: " + ruleName(d.findings[0].rule)));
}

void TstHealth::json()
{
    HealthBoard board;
    for (int i = 0; i < 10; ++i) {
        const qint64 ns = i * kSecond;
        board.observe("COM3", 19200, tx(kMeasure, ns));
        // The fifth request gets an exception reply 9 ms after the write. Less 8 + 5 bytes on the
        // line that is about 2.2 ms, below the latency of the sound replies, so the maximum
        // checked further down comes from those.
        if (i == 4)
            board.observe("COM3", 19200,
                          rx(kMeasure, ns + 9'000'000, "018302C0F1", VerdictKind::Exception));
        else
            board.observe("COM3", 19200, rx(kMeasure, ns + 12'000'000, kSound, VerdictKind::Sound));
    }
    const SensorKey key{"COM3", 19200, 1};
    // One second after the last request, so the ten requests lie within both the last minute and
    // the window, and the two ratios are both 9 of 10.
    const qint64 now = 10 * kSecond;
    const SensorHealth &health = *board.find(key);
    const Diagnosis d = diagnose(health, now, LineFacts{});
    const QJsonObject o = healthJson(key, health, d, now);
    QCOMPARE(o["port"].toString(), "COM3");
    QCOMPARE(o["baud"].toInt(), 19200);
    QCOMPARE(o["address"].toInt(), 1);
    const QJsonObject c = o["counters"].toObject();
    QCOMPARE(c["requests"].toInt(), 10);
    QCOMPARE(c["ok"].toInt(), 9);
    QCOMPARE(c["exception"].toInt(), 1);
    // The exceptions are keyed by their code as a two-digit text.
    QCOMPARE(c["exceptions"].toObject()["02"].toInt(), 1);
    QCOMPARE(c["none"].toInt(), 0);
    QCOMPARE(o["sound_ratio"].toDouble(), 0.9);
    QCOMPARE(o["sound_ratio_last_minute"].toDouble(), 0.9);
    QCOMPARE(o["window_s"].toInt(), 300);
    // 12 ms less 8 + 9 bytes at 19200 baud (8.854 ms).
    QVERIFY(std::abs(o["latency_ms"].toObject()["max"].toDouble() - 3.146) < 0.01);
    QVERIFY(o["latency_ms"].toObject()["p50"].isDouble());
    // An exception is an answer from the sensor: it lowers the sound ratio but fires no rule.
    QCOMPARE(o["healthy"].toBool(), true);
    QCOMPARE(o["diagnosis"].toArray().size(), 0);
}

// Runs the tests on a QCoreApplication, with no display needed. The moc file has to be included
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstHealth)
#include "tst_health.moc"
