/*
 * Exercises the timed poll: a click on cmdOneM resets the counters and starts Timer2, each tick
 * checks the count box and sends a query, and replies move a second counter. A LinkRig supplies
 * the form, the controller and a line on which the test reads queries and feeds replies by hand;
 * two tests put a simulator process there instead. Many tests call tick() themselves, so that the
 * number of ticks is exact. CommReady ties the cases together: a failed send clears it, ticks then
 * stay idle, and choosing a port sets it again.
 */
#include "fixtures/linkrig.h"
#include "fixtures/simprocess.h"

#include <QTest>

namespace {
// Says that the period is malformed and must be a number from 50 to 60000. The tests compare these
// messages whole, so a change of wording in the program must be made here too.
const QString kPeriod = QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为50-60000!");
// Says that the data length is malformed and must be 1 to 7.
const QString kCountRange = QStringLiteral("你输入的数据长度格式有误,正确的值应该为1-7!");
// Says that opening the serial port failed and asks whether something else is using it.
const QString kPortClosed = QStringLiteral("打开串口出错，请确定串口是否已被占用");
// Modbus RTU request: station 1, function 3, start register 0, two registers, then the CRC with
// its low byte first.
const QByteArray kQuery = QByteArray::fromHex("010300000002C40B");
// The answer to kQuery: four data bytes, of which the first register, 02BC, is 700 and is shown as
// 7.00.
const QByteArray kReply = QByteArray::fromHex("01030402BC00003A6F");
} // namespace

// Every test builds its own LinkRig, so counters, messages and CommReady do not carry over from
// one to the next.
class TstPolling : public QObject {
    Q_OBJECT
private slots:
    void start_data();
    void start();
    void refusedPeriodKeepsThePollRunning();
    void firstQueryOnePeriodAfterTheStart();
    void tickRepairsOnlyACountThatIsNoNumber_data();
    void tickRepairsOnlyACountThatIsNoNumber();
    void counter_data();
    void counter();
    void ticksWhileATicksBoxIsOpenSendNothing();
    void portClosedWhilePolling();
    void stopThenStart();
    void repliesKeepUpWithQueriesAgainstTheSimulator();
    void simulatorGoneWhilePolling();
};

void TstPolling::start_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("interval"); // 0: refused
    // Rounding first would turn this into 50 and let it in; the lower limit must hold for the
    // value as typed.
    QTest::newRow("49.9") << "49.9" << 0;
    QTest::newRow("60001") << "60001" << 0;
    QTest::newRow("-50") << "-50" << 0;
    QTest::newRow("not a number") << "1s" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("50") << "50" << 50;
    QTest::newRow("60000") << "60000" << 60000;
    // Accepted although 60001 itself is refused. The rows fit a range check on the value rounded
    // down (49.9 counts as 49, 60000.7 as 60000), with the interval then rounded to nearest.
    QTest::newRow("60000.7 rounds to 60001") << "60000.7" << 60001;
    QTest::newRow("50.5 ties to even 50") << "50.5" << 50;
    QTest::newRow("51.5 ties to even 52") << "51.5" << 52;
    QTest::newRow("1000 with blanks") << " 1000 " << 1000;
    QTest::newRow("1e3") << "1e3" << 1000;
}

void TstPolling::start()
{
    QFETCH(QString, period);
    QFETCH(int, interval);

    LinkRig rig;
    QVERIFY(rig.load());
    // Values other than 1, and different in the two labels, make the reset visible.
    rig.form.setText("lblCounter", QStringLiteral("77"));
    rig.state().RecvCount = 55;
    rig.form.setText("lblErrCounter", QStringLiteral("55"));
    rig.form.setText("txtTimerSet", period);

    QVERIFY(rig.c().click("cmdOneM"));

    // The counters restart before the period is looked at.
    QCOMPARE(rig.text("lblCounter"), QStringLiteral("1"));
    QCOMPARE(rig.text("lblErrCounter"), QStringLiteral("1"));
    QCOMPARE(rig.state().RecvCount, 1);
    QVERIFY(rig.form.pictureShowVisible());
    QTimer &timer = rig.c().polling().Timer2();
    // Qt's default coarse timer may be off by 5 percent, which is 3 seconds at the longest period.
    QCOMPARE(timer.timerType(), Qt::PreciseTimer);
    if (interval == 0) {
        QCOMPARE(rig.form.takeMessages(), QStringList{kPeriod});
        QVERIFY(!timer.isActive());
    } else {
        QCOMPARE(rig.form.takeMessages(), QStringList());
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), interval);
    }
}

// A refused restart still sets the counter back to 1 but leaves the running timer and its interval
// alone. In start() the timer had never run, so that test cannot show this.
void TstPolling::refusedPeriodKeepsThePollRunning()
{
    LinkRig rig;
    QVERIFY(rig.load());
    // The longest period keeps real ticks out of the test; one would move lblCounter and send a
    // query.
    rig.form.setText("txtTimerSet", QStringLiteral("60000"));
    QVERIFY(rig.c().click("cmdOneM"));
    QTimer &timer = rig.c().polling().Timer2();
    QVERIFY(timer.isActive());
    for (const char *period : {"49.9", "60001"}) {
        rig.form.setText("lblCounter", QStringLiteral("9"));
        rig.form.setText("txtTimerSet", QString::fromLatin1(period));
        QVERIFY(rig.c().click("cmdOneM"));
        QCOMPARE(rig.form.takeMessages(), QStringList{kPeriod});
        QCOMPARE(rig.text("lblCounter"), QStringLiteral("1"));
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 60000);
    }
}

void TstPolling::firstQueryOnePeriodAfterTheStart()
{
    LinkRig rig;
    QVERIFY(rig.load());
    // The spy is in place before the click, so a query sent at once would be caught.
    QSignalSpy written(&rig.c().transport(), &Transport::requestWritten);
    rig.form.setText("txtTimerSet", QStringLiteral("50"));
    QVERIFY(rig.c().click("cmdOneM"));
    QCOMPARE(written.size(), 0); // nothing at once
    QCOMPARE(rig.text("lblCounter"), QStringLiteral("1"));

    QVERIFY(written.wait(5000));
    QCOMPARE(rig.sent(8), kQuery);
    QVERIFY(rig.c().click("cmdStopOnce"));
    // The counter starts at 1 and gains one per query. More ticks may come before the stop, so the
    // expected value is taken from the spy and not fixed at 2.
    QCOMPARE(rig.text("lblCounter"), QString::number(written.size() + 1));
}

void TstPolling::tickRepairsOnlyACountThatIsNoNumber_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message"); // at every tick; empty: the query goes out
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("letters become 1")
        << "abc"
        << "1" << QString() << QByteArray::fromHex("010300000001840A");
    QTest::newRow("empty becomes 1") << ""
                                     << "1" << QString() << QByteArray::fromHex("010300000001840A");
    // 9 is a number, only out of range, so it is left for the operator to correct and the tick
    // complains instead.
    QTest::newRow("9 stays") << "9"
                             << "9" << kCountRange << QByteArray();
    QTest::newRow("0 stays") << "0"
                             << "0" << kCountRange << QByteArray();
    QTest::newRow("2 stays") << "2"
                             << "2" << QString() << kQuery;
}

// Two ticks are run because a repaired count has to stay repaired, and a refused one has to bring
// its message again each time. The counter moves in both cases, even when no query goes out.
void TstPolling::tickRepairsOnlyACountThatIsNoNumber()
{
    QFETCH(QString, count);
    QFETCH(QString, after);
    QFETCH(QString, message);
    QFETCH(QByteArray, frame);

    LinkRig rig;
    QVERIFY(rig.load());
    rig.form.setText("txtDataLength", count);
    rig.form.setText("lblCounter", QStringLiteral("1"));
    for (int tick = 1; tick <= 2; ++tick) {
        rig.c().polling().tick();
        QCOMPARE(rig.text("txtDataLength"), after);
        QCOMPARE(rig.text("lblCounter"), QString::number(tick + 1));
        if (message.isEmpty()) {
            QCOMPARE(rig.form.takeMessages(), QStringList());
            QCOMPARE(rig.sent(8), frame);
        } else {
            QCOMPARE(rig.form.takeMessages(), QStringList{message});
        }
    }
    // Asking for a single byte is enough: nothing may have been written by either tick.
    if (!message.isEmpty())
        QCOMPARE(rig.sent(1, 300), QByteArray());
}

void TstPolling::counter_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("commReady");
    QTest::addColumn<QString>("after");
    QTest::newRow("sending, 1") << "1" << true << "2";
    QTest::newRow("sending, 65535") << "65535" << true << "65536";
    // The rows fit a tick that first turns 65536 into 0 and then adds 1 only if CommReady is set:
    // 0 + 1 = 1 when sending, a plain 0 when idle. 65535 is below the wrap, so it still goes on to
    // 65536.
    QTest::newRow("sending, 65536 wraps to 1") << "65536" << true << "1";
    QTest::newRow("idle, 5 stays") << "5" << false << "5";
    QTest::newRow("idle, 65535 stays") << "65535" << false << "65535";
    QTest::newRow("idle, 65536 still wraps to 0") << "65536" << false << "0";
}

void TstPolling::counter()
{
    QFETCH(QString, before);
    QFETCH(bool, commReady);
    QFETCH(QString, after);

    LinkRig rig;
    QVERIFY(rig.load());
    // Only the flag is changed and the port stays as load() left it, so the idle rows depend on
    // CommReady alone.
    rig.state().CommReady = commReady;
    rig.form.setText("lblCounter", before);
    rig.form.setText("txtDataLength", QStringLiteral("x"));

    rig.c().polling().tick();

    QCOMPARE(rig.text("lblCounter"), after);
    QCOMPARE(rig.text("txtDataLength"), QStringLiteral("1")); // repaired, idle or not
    QCOMPARE(rig.form.takeMessages(), QStringList());
    if (commReady) {
        QCOMPARE(rig.sent(8), QByteArray::fromHex("010300000001840A"));
    } else {
        // An idle tick leaves no trace of a request: CmdType stays 0, no frame is echoed and no
        // byte reaches the line.
        QCOMPARE(rig.state().CmdType, qint16(0));
        QCOMPARE(rig.text("txtCommand"), QString());
        QCOMPARE(rig.sent(1, 300), QByteArray());
    }
}

// A tick that opens a message box is still running while the box is open. Further ticks in that
// time must neither send, count nor open a second box, and polling must resume by itself
// afterwards.
void TstPolling::ticksWhileATicksBoxIsOpenSendNothing()
{
    LinkRig rig;
    QVERIFY(rig.load());
    QSignalSpy written(&rig.c().transport(), &Transport::requestWritten);
    Polling &polling = rig.c().polling();
    int boxes = 0;
    QString counterInside;
    // Starts at -1 so that the later check for 0 fails if the answerer never ran.
    qsizetype writtenInside = -1;
    // While the first box is open, ticks arrive (run directly here: Qt itself does not re-enter
    // the slot of a timer whose tick is still running) and the box's event loop spins with the
    // timer enabled; then the operator corrects the count and closes the box.
    rig.form.setMessageAnswerer([&](const HeadlessForm::Message &) {
        // Only the first box is answered with ticks and a correction; a further one would just be
        // counted and fail the check on boxes.
        if (++boxes > 1)
            return;
        const QString counter = rig.text("lblCounter");
        polling.tick();
        // Runs the event loop for about eight periods of the 50 ms timer, with a direct tick
        // before and after it.
        QTest::qWait(400);
        polling.tick();
        writtenInside = written.size();
        // One string carries two checks: that the counter did not move while the box was open, and
        // which value it had.
        counterInside = rig.text("lblCounter") == counter ? counter : QStringLiteral("changed");
        rig.form.setText("txtDataLength", QStringLiteral("2"));
    });
    rig.form.setText("txtDataLength", QStringLiteral("9"));
    rig.form.setText("txtTimerSet", QStringLiteral("50"));
    QVERIFY(rig.c().click("cmdOneM"));

    QTRY_COMPARE_WITH_TIMEOUT(boxes, 1, 5000);
    // wait() needs a signal emitted after the call; the repeating poll supplies one even if a
    // query has already gone out.
    QVERIFY(written.wait(5000)); // polling goes on once the box is closed
    QCOMPARE(writtenInside, 0);
    // 1 from the start plus 1 from the tick that opened the box, so a tick counts before it
    // complains.
    QCOMPARE(counterInside, QStringLiteral("2"));
    QCOMPARE(rig.form.takeMessages(), QStringList{kCountRange});
    QCOMPARE(boxes, 1);
    QCOMPARE(rig.sent(8), kQuery);
    QVERIFY(rig.c().click("cmdStopOnce"));
}

void TstPolling::portClosedWhilePolling()
{
    LinkRig rig;
    QVERIFY(rig.load());
    Polling &polling = rig.c().polling();
    rig.form.setText("lblCounter", QStringLiteral("1"));
    polling.tick();
    QCOMPARE(rig.sent(8), kQuery);
    QCOMPARE(rig.text("lblCounter"), QStringLiteral("2"));

    // Closing the port directly leaves CommReady set, so the next tick still tries to send and is
    // the one that finds the port closed.
    QCOMPARE(rig.port().setPortOpen(false), CommError::None);
    polling.tick();
    QCOMPARE(rig.form.takeMessages(), QStringList{kPortClosed});
    QCOMPARE(rig.form.indicator(), Indicator::NotConnected);
    QVERIFY(!rig.state().CommReady);
    // The failed tick counted as well, from 2 to 3, because the link was still taken as ready when
    // it began.
    QCOMPARE(rig.text("lblCounter"), QStringLiteral("3"));

    // With CommReady now cleared, further ticks do not repeat the message or move the counter;
    // otherwise a running timer would open a box every period.
    for (int i = 0; i < 3; ++i)
        polling.tick();
    QCOMPARE(rig.form.takeMessages(), QStringList());
    QCOMPARE(rig.text("lblCounter"), QStringLiteral("3"));
    QCOMPARE(rig.form.indicator(), Indicator::NotConnected);

    // A port action makes the link ready again; the next tick sends without a new start.
    rig.c().listSelected("Combo1");
    QVERIFY(rig.state().CommReady);
    QVERIFY(rig.port().portOpen());
    polling.tick();
    QCOMPARE(rig.sent(8), kQuery);
    QCOMPARE(rig.text("lblCounter"), QStringLiteral("4"));
    // The query is out but no reply has been fed, so the indicator is not yet Connected.
    QCOMPARE(rig.form.indicator(), Indicator::Yellow);
    QCOMPARE(rig.form.takeMessages(), QStringList());
}

void TstPolling::stopThenStart()
{
    LinkRig rig;
    QVERIFY(rig.load());
    // Long enough that only the ticks made by hand happen.
    rig.form.setText("txtTimerSet", QStringLiteral("60000"));
    QVERIFY(rig.c().click("cmdOneM"));
    // Each round is one query and one reply, which takes both counters from 1 to 3.
    for (int i = 0; i < 2; ++i) {
        rig.c().polling().tick();
        QCOMPARE(rig.sent(8), kQuery);
        QVERIFY(rig.feed(kReply));
    }
    QCOMPARE(rig.text("lblCounter"), QStringLiteral("3"));
    QCOMPARE(rig.text("lblErrCounter"), QStringLiteral("3"));

    // A third query is left unanswered at the stop, so that its reply arrives when the timer is no
    // longer running.
    rig.c().polling().tick();
    QCOMPARE(rig.sent(8), kQuery);
    QVERIFY(rig.c().click("cmdStopOnce"));
    QVERIFY(!rig.c().polling().Timer2().isActive());
    // The reply on its way is still decoded after the stop; the counters keep their values.
    rig.form.setText(Control("txtValue", 0), QStringLiteral("-"));
    QVERIFY(rig.feed(kReply));
    QCOMPARE(rig.text(Control("txtValue", 0)), QStringLiteral("7.00"));
    QCOMPARE(rig.text("lblCounter"), QStringLiteral("4"));
    QCOMPARE(rig.text("lblErrCounter"), QStringLiteral("4"));

    QVERIFY(rig.c().click("cmdOneM"));
    QVERIFY(rig.c().polling().Timer2().isActive());
    QCOMPARE(rig.text("lblCounter"), QStringLiteral("1"));
    QCOMPARE(rig.text("lblErrCounter"), QStringLiteral("1"));
    QCOMPARE(rig.state().RecvCount, 1);
    QVERIFY(rig.c().click("cmdStopOnce"));
}

void TstPolling::repliesKeepUpWithQueriesAgainstTheSimulator()
{
    SimProcess sim;
    // With the noise at 0 the reading is exactly the pH set below, so it can be compared as text.
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--seed", "1"}));
    QVERIFY(sim.command(QStringLiteral("ph 7.00")));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    // A reply takes some 12 ms; a loaded machine may hold it back past a 50 ms tick, which
    // would end its wait before it came.
    rig.form.setText("txtTimerSet", QStringLiteral("200"));

    // Whenever a query goes out or a reply comes in, the replies trail the queries by at
    // most the one in flight.
    QStringList out;
    // Both counters start at 1, so their difference is the number of queries without a reply: 4/3
    // is fine, 5/3 is noted. Bad pairs are collected and compared later, because a QCOMPARE in
    // here would only leave the lambda and not the test.
    auto check = [&] {
        const int behind = rig.text("lblCounter").toInt() - rig.text("lblErrCounter").toInt();
        if (behind != 0 && behind != 1)
            out << rig.text("lblCounter") + QLatin1Char('/') + rig.text("lblErrCounter");
    };
    connect(&rig.c().transport(), &Transport::requestWritten, this, check);
    connect(&rig.c().cycle(), &RequestCycle::eventHandled, this, check);
    QSignalSpy written(&rig.c().transport(), &Transport::requestWritten);
    QVERIFY(rig.c().click("cmdOneM"));
    // Time for about ten queries at 200 ms. Asking for just two below leaves room for a slow
    // machine.
    QTest::qWait(2000);
    disconnect(&rig.c().transport(), nullptr, this, nullptr);
    QVERIFY(written.size() >= 2);
    QCOMPARE(out, QStringList());
    QVERIFY(rig.c().click("cmdStopOnce"));

    // Once the last reply is in, every query has its reply.
    QTRY_COMPARE_WITH_TIMEOUT(rig.text("lblErrCounter"), rig.text("lblCounter"), 5000);
    QCOMPARE(rig.text(Control("txtValue", 0)), QStringLiteral("7.00"));
    QCOMPARE(rig.form.indicator(), Indicator::Connected);
    QCOMPARE(rig.form.takeMessages(), QStringList());
}

// The device disappears under a running poll: one message, then silence, and a new choice of port
// picks the poll up again without a click on cmdOneM.
void TstPolling::simulatorGoneWhilePolling()
{
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--seed", "1"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    rig.form.setText("txtTimerSet", QStringLiteral("50"));
    QVERIFY(rig.c().click("cmdOneM"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.text(Control("txtValue", 0)), QStringLiteral("7.00"), 5000);

    sim.stop();
    // Nothing here calls tick(); it is a timer tick that has to run into the lost line and clear
    // CommReady.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.state().CommReady, 5000);
    QCOMPARE(rig.form.takeMessages(), QStringList{kPortClosed});
    QCOMPARE(rig.form.indicator(), Indicator::NotConnected);
    QVERIFY(!rig.port().portOpen());

    // Idle: the timer goes on ticking, and the ticks send, show and count nothing.
    const QString counter = rig.text("lblCounter");
    const QString command = rig.text("txtCommand");
    // Counting timeouts proves that the timer is still alive; without that, unchanged labels could
    // just mean that it had stopped.
    QSignalSpy ticks(&rig.c().polling().Timer2(), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 5, 5000);
    QCOMPARE(rig.text("lblCounter"), counter);
    QCOMPARE(rig.text("txtCommand"), command);
    QCOMPARE(rig.form.takeMessages(), QStringList());
    QCOMPARE(rig.form.indicator(), Indicator::NotConnected);

    // The sensor is back on another line; choosing the port resumes the poll.
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--seed", "1"}));
    // A value other than the earlier 7.00, so that seeing it proves the reading comes from the new
    // process.
    QVERIFY(sim.command(QStringLiteral("ph 4.01")));
    // The restarted simulator may have another device path, so the name table is updated and given
    // to the port before the port is chosen.
    rig.names.setDevice(4, sim.devicePath());
    rig.port().setPortNames(rig.names);
    rig.c().listSelected("Combo1");
    QVERIFY(rig.state().CommReady);
    QTRY_COMPARE_WITH_TIMEOUT(rig.text(Control("txtValue", 0)), QStringLiteral("4.01"), 5000);
    // Resuming goes on from the old count; a new start would have set it back to 1.
    QVERIFY(rig.text("lblCounter").toInt() > counter.toInt());
    QVERIFY(rig.c().click("cmdStopOnce"));
    QCOMPARE(rig.form.takeMessages(), QStringList());
}

// Sets up a core application without a GUI, which gives the timers and signal waits their event
// loop.
QTEST_GUILESS_MAIN(TstPolling)
#include "tst_polling.moc"
