// The reply object of a request: one result, one finished(), retries after each try's end,
// given up as aborted, and a write the port refuses finished at once as not written.
#include "features/bus/sensorprobe.h"
#include "fixtures/linkrig.h"
#include "fixtures/simprocess.h"
#include "fixtures/windowreplies.h"
#include "modbus/reply.h"

#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// What the stream published, in short: T a request written, M the end mark of one that got no
// sound reply, R a frame received, N a request not written.
struct StreamShape {
    QString shape;
    QObject context; // the record may end before the rig's transport
    void attach(Transport &t)
    {
        QObject::connect(&t, &Transport::exchanged, &context, [this](const Exchange &e) {
            if (e.isTx())
                shape += QLatin1Char('T');
            else if (e.verdict && e.verdict->kind == VerdictKind::NotWritten)
                shape += QLatin1Char('N');
            else if (e.isNoReplyMark())
                shape += QLatin1Char('M');
            else if (!e.isLink())
                shape += QLatin1Char('R');
        });
    }
};

LineRequest measurementOf(quint8 address)
{
    return SensorProbe::measurementRead(address, SensorProbe::kSweepCount, ReplyKind::Measurement);
}

// The simulated sensor at address 1, a fault given, and the tool on its line.
struct SimulatedLine {
    SimProcess sim;
    LinkRig rig;
    StreamShape stream;

    bool up(const QString &fault)
    {
        if (!sim.start({"--address", "1", "--noise", "0"}) ||
            (!fault.isEmpty() && !sim.command(fault)) || !rig.load(sim.devicePath()))
            return false;
        stream.attach(rig.c().transport());
        return true;
    }
    Transport &transport() { return rig.c().transport(); }
};

// Waits for the reply's end; how many times finished() came by then and a while after.
int finishedOnce(Reply &reply)
{
    int finished = 0;
    QObject::connect(&reply, &Reply::finished, &reply, [&finished] { ++finished; });
    if (!QTest::qWaitFor([&] { return finished > 0; }, 30000))
        return 0;
    QTest::qWait(50);
    return finished;
}

} // namespace

class TstReply : public QObject {
    Q_OBJECT
private slots:
    void endsOnceWithItsResult_data();
    void endsOnceWithItsResult();
    void abortGivesItUp();
    void ownerGoneGivesItUp();
    void refusedWriteIsNotSent();
};

void TstReply::endsOnceWithItsResult_data()
{
    QTest::addColumn<QString>("fault"); // a simulator command, or none
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("outcome"); // TransactionResult::Outcome
    QTest::addColumn<QString>("shape");
    using O = TransactionResult::Outcome;
    QTest::newRow("answered") << "" << 2 << int(O::Sound) << "TR";
    QTest::newRow("silent: each try once the last ended")
        << "silent on" << 2 << int(O::NoReply) << "TMTMTM";
    QTest::newRow("silent, no retries") << "silent on" << 0 << int(O::NoReply) << "TM";
}

void TstReply::endsOnceWithItsResult()
{
    QFETCH(QString, fault);
    QFETCH(int, retries);
    QFETCH(int, outcome);
    QFETCH(QString, shape);
    SimulatedLine line;
    QVERIFY(line.up(fault));
    QObject owner;
    Reply *reply = line.transport().send(measurementOf(1), Allowance{200ms, retries}, &owner);
    QVERIFY(!reply->isFinished());
    QCOMPARE(finishedOnce(*reply), 1);
    QCOMPARE(int(reply->result().outcome), outcome);
    QCOMPARE(reply->result().tries, shape.count(QLatin1Char('T')));
    QCOMPARE(line.stream.shape, shape);
    QCOMPARE(reply->result().request, reply->request());
}

void TstReply::abortGivesItUp()
{
    SimulatedLine line;
    QVERIFY(line.up(QStringLiteral("silent on")));
    const StreamShape &stream = line.stream;
    QObject owner;
    Reply *onLine = line.transport().send(measurementOf(1), Allowance{60s, 0}, &owner);
    Reply *waiting = line.transport().send(measurementOf(2), Allowance{60s, 0}, &owner);
    QVERIFY(QTest::qWaitFor([&] { return stream.shape == QLatin1String("T"); }, 10000));

    // The one waiting for the line never goes; the one on the line ends its wait now.
    QSignalSpy waitingEnded(waiting, &Reply::finished);
    waiting->abort();
    QCOMPARE(waitingEnded.size(), 1);
    QCOMPARE(waiting->result().outcome, TransactionResult::Outcome::Aborted);
    QCOMPARE(waiting->result().tries, 0);
    QSignalSpy onLineEnded(onLine, &Reply::finished);
    onLine->abort();
    onLine->abort();
    QCOMPARE(onLineEnded.size(), 1);
    QCOMPARE(onLine->result().outcome, TransactionResult::Outcome::Aborted);
    QVERIFY(onLine->result().cutShort);
    // Never silently: the stream marks its end. The line is free for the next.
    QCOMPARE(stream.shape, QStringLiteral("TM"));
    Reply *next = line.transport().send(measurementOf(1), Allowance{100ms, 0}, &owner);
    QCOMPARE(finishedOnce(*next), 1);
    QCOMPARE(next->result().outcome, TransactionResult::Outcome::NoReply);
    QCOMPARE(stream.shape, QStringLiteral("TMTM"));
}

void TstReply::ownerGoneGivesItUp()
{
    SimulatedLine line;
    QVERIFY(line.up(QStringLiteral("silent on")));
    StreamShape &stream = line.stream;
    auto owner = std::make_unique<QObject>();
    Reply *reply = line.transport().send(measurementOf(1), Allowance{60s, 0}, owner.get());
    std::optional<TransactionResult> ended;
    QObject::connect(reply, &Reply::finished, &stream.context,
                     [&ended, reply] { ended = reply->result(); });
    QVERIFY(QTest::qWaitFor([&] { return stream.shape == QLatin1String("T"); }, 10000));
    owner.reset();
    QVERIFY(ended.has_value());
    QCOMPARE(ended->outcome, TransactionResult::Outcome::Aborted);
    QCOMPARE(stream.shape, QStringLiteral("TM"));
    QVERIFY(!line.transport().busy());
}

void TstReply::refusedWriteIsNotSent()
{
    // A device server that went away since the port opened: the window's query cannot be
    // written. Its reply says so at once, with the port's reason; nothing is recorded as sent.
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0", "--listen", "rtu+tcp://127.0.0.1:0"}));
    LinkRig rig;
    QVERIFY(rig.load(QStringLiteral("rtu+tcp://127.0.0.1:%1").arg(sim.listeningPort("rtu+tcp"))));
    StreamShape stream;
    stream.attach(rig.c().transport());
    QList<Exchange> links;
    QObject::connect(&rig.c().transport(), &Transport::exchanged, &stream.context,
                     [&links](const Exchange &e) {
                         if (e.isLink())
                             links << e;
                     });
    WindowReplies replies;
    replies.attach(rig.c().cycle());
    const QString device = rig.port().deviceName();
    sim.stop();
    // The peer's close is seen before the click.
    QVERIFY(QTest::qWaitFor([&] { return !links.isEmpty(); }, 10000));

    QVERIFY(rig.c().click("comDoOnce"));
    QVERIFY(QTest::qWaitFor([&] { return !replies.isEmpty(); }, 10000));
    const TransactionResult &r = replies.results.first();
    QCOMPARE(r.outcome, TransactionResult::Outcome::NotWritten);
    QVERIFY2(r.reason.contains(QLatin1String("refused the connection")), qPrintable(r.reason));
    QCOMPARE(r.tries, 0);
    QVERIFY2(!stream.shape.contains(QLatin1Char('T')), qPrintable(stream.shape));
    QVERIFY2(stream.shape.contains(QLatin1Char('N')), qPrintable(stream.shape));
    bool named = false;
    for (const Exchange &e : std::as_const(links))
        named = named || (e.verdict->kind == VerdictKind::NotWritten && e.note == r.reason);
    QVERIFY(named);
    // The window keeps its steps (the echo after the write), and the lamp's tooltip says why;
    // the device server could not be reached again, so the port is gone and the lamp red.
    QCOMPARE(rig.text("txtCommand"), QStringLiteral("01 03 00 00 00 02 C4 0B "));
    QTRY_COMPARE(rig.form.indicator(), Indicator::NotConnected);
    QVERIFY2(rig.form.toolTip("ImgYellow").contains(device),
             qPrintable(rig.form.toolTip("ImgYellow")));
}

QTEST_GUILESS_MAIN(TstReply)
#include "tst_reply.moc"
