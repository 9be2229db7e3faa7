// A reply is believed only when sound, on a real pseudo-terminal: the decoders run for the
// sound reply alone, an exception is found by the line's silence, a write is confirmed only by
// its whole echo, a short frame ends at its own bytes at every rate, every frame is in the stream
// of exchanges, and the commands refuse a write to the broadcast address and a read button's
// non-read function code before anything is sent.
#include "features/bus/sensorprobe.h"
#include "fixtures/linkrig.h"
#include "fixtures/simprocess.h"
#include "fixtures/windowreplies.h"
#include "modbus/hex.h"
#include "modbus/silencewatch.h"

#include <QTest>

#include <thread>
#include <time.h>

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// Everything the stream published during a rig's life.
struct StreamLog {
    QList<Exchange> records;
    QObject context; // the log may end before the rig's transport
    void attach(Transport &t)
    {
        QObject::connect(&t, &Transport::exchanged, &context,
                         [this](const Exchange &e) { records.append(e); });
    }
    QList<Exchange> received() const
    {
        QList<Exchange> rx;
        for (const Exchange &e : records)
            if (!e.isTx())
                rx.append(e);
        return rx;
    }
};

void typeFields(HeadlessForm &form, const QStringList &typed)
{
    for (const QString &t : typed) {
        const QString name = t.section(QLatin1Char('='), 0, 0);
        const QString text = t.section(QLatin1Char('='), 1);
        const int open = name.indexOf(QLatin1Char('('));
        form.setText(open < 0 ? Control(name)
                              : Control(name.left(open), name.mid(open + 1).chopped(1).toInt()),
                     text);
    }
}

// Writes bytes to the line one at a time from a thread of its own, so the tool's event loop
// runs meanwhile, pausing between them; keeps the longest pause it achieved (a loaded machine
// may stretch one).
class PacedWriter {
public:
    PacedWriter(Pty &pty, const QByteArray &bytes, std::chrono::microseconds pause)
        : m_thread([this, &pty, bytes, pause] {
              qint64 last = 0;
              for (qsizetype i = 0; i < bytes.size(); ++i) {
                  if (i > 0) {
                      const qint64 due = last + qint64(pause.count()) * 1000;
                      const timespec until{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
                      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
                      m_longestNs = std::max(m_longestNs, nowNs() - last);
                  }
                  pty.write(bytes.mid(i, 1));
                  last = nowNs();
              }
          })
    {
    }
    ~PacedWriter() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Read once joined.
    std::chrono::nanoseconds longestPause() const { return std::chrono::nanoseconds(m_longestNs); }

private:
    static qint64 nowNs()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    qint64 m_longestNs = 0;
    std::thread m_thread;
};

} // namespace

class TstReplyTrust : public QObject {
    Q_OBJECT
private slots:
    void measurementReplies_data();
    void measurementReplies();
    void exceptionFoundBySilence();
    void exceptionTimedByItsOwnBytes_data();
    void exceptionTimedByItsOwnBytes();
    void pausesWithinAFrame_data();
    void pausesWithinAFrame();
    void heldBytesWaitedForPastTheDeadline();
    void shortFramesEndOnTheirOwnBytes_data();
    void shortFramesEndOnTheirOwnBytes();
    void writeConfirmedByTheWholeEcho_data();
    void writeConfirmedByTheWholeEcho();
    void streamOfAnExchange();
    void readingsOnTheExchange_data();
    void readingsOnTheExchange();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
};

void TstReplyTrust::measurementReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("shown"); // the tooltip of txtState
    // The start-up query: 01 03 00 00 00 02, awaiting nine bytes.
    QTest::newRow("sound") << hex("01030402BC00003A6F") << "ok"
                           << "正常";
    QTest::newRow("wrong CRC (garbled)") << hex("01030428BC00003A6F") << "crc"
                                         << "CRC 错误";
    QTest::newRow("from address 7") << hex("07030402BC00005C6F") << "address"
                                    << "地址不符";
    QTest::newRow("function 4") << hex("01040402BC00003BD8") << "function"
                                << "功能码不符";
    QTest::newRow("byte count 6") << hex("01030602BC00003A6F") << "crc"
                                  << "CRC 错误";
    QTest::newRow("sound, then stray bytes") << hex("01030402BC00003A6F01") << "length"
                                             << "长度不符";
}

void TstReplyTrust::measurementReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, word);
    QFETCH(QString, shown);

    LinkRig rig;
    QVERIFY(rig.load());
    StreamLog stream;
    stream.attach(rig.c().transport());
    rig.form.setText(Control("txtValue", 0), QStringLiteral("-"));
    QVERIFY(rig.c().click("comDoOnce"));
    QCOMPARE(rig.sent(8).size(), 8);
    const int count = rig.text("lblErrCounter").toInt();

    QVERIFY(rig.feed(reply));
    QTRY_COMPARE_WITH_TIMEOUT(stream.received().size(), 1, 5000);

    const bool sound = word == QLatin1String("ok");
    // Counted and shown whatever it is; decoded, and green, only when sound.
    QCOMPARE(rig.text("lblErrCounter"), QString::number(count + 1));
    QCOMPARE(rig.text("txtState"), dumpText(rig.eventBytes(0)));
    QCOMPARE(rig.text(Control("txtValue", 0)),
             sound ? QStringLiteral("7.00") : QStringLiteral("-"));
    QCOMPARE(rig.form.indicator(), sound ? Indicator::Connected : Indicator::Yellow);
    QCOMPARE(rig.form.toolTip("txtState"), shown);
    QVERIFY(rig.form.toolTip("imgConnected").endsWith(shown));
    const Exchange rx = stream.received().first();
    QCOMPARE(rx.verdict->word(), word);
    QCOMPARE(rx.readings.isEmpty(), !sound);
}

void TstReplyTrust::exceptionFoundBySilence()
{
    LinkRig rig;
    QVERIFY(rig.load());
    StreamLog stream;
    stream.attach(rig.c().transport());
    QVERIFY(rig.c().click("cmdREADS"));
    QCOMPARE(rig.port().rThreshold(), 7);
    QCOMPARE(rig.sent(8).size(), 8);
    const QString row0 = rig.text(Control("txtsetValue", 0));

    // Five bytes never reach the threshold of seven: the silence after them ends the frame.
    QVERIFY(rig.pty.write(hex("018302C0F1")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.text("txtState"), QStringLiteral(" 01 83 02 C0 F1"), 5000);
    QCOMPARE(rig.form.toolTip("txtState"), QStringLiteral("异常响应 02 非法数据地址"));
    QCOMPARE(rig.text(Control("txtsetValue", 0)), row0);
    QCOMPARE(rig.form.indicator(), Indicator::Yellow);
    QCOMPARE(stream.received().size(), 1);
    QCOMPARE(stream.received().first().verdict->word(), QStringLiteral("exception:02"));

    // A short frame that is no exception keeps waiting, as any reply cut short does, and is
    // shown with its bytes when the wait ends.
    rig.c().cycle().setAllowance(std::chrono::milliseconds(300));
    QVERIFY(rig.c().click("cmdREADS"));
    QCOMPARE(rig.sent(8).size(), 8);
    QVERIFY(rig.pty.write(hex("0103020064")));
    QTest::qWait(100);
    QCOMPARE(stream.received().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(stream.received().size(), 3, 5000);
    QCOMPARE(stream.received()[1].bytes, hex("0103020064"));
    QCOMPARE(stream.received()[1].verdict->word(), QStringLiteral("length"));
    QVERIFY(stream.received()[2].isNoReplyMark());
    QCOMPARE(rig.text(Control("txtsetValue", 0)), row0);
}

void TstReplyTrust::exceptionTimedByItsOwnBytes_data()
{
    QTest::addColumn<int>("delayMs"); // after the request, before the exception is written
    QTest::addColumn<QString>("verdict");
    // The request and an exception take 27 ms at 4800 baud.
    QTest::newRow("at once: sooner than the line allows") << 0 << "early";
    QTest::newRow("after the line's time") << 60 << "exception:02";
}

void TstReplyTrust::exceptionTimedByItsOwnBytes()
{
    // The line's rules, as phcal-cli follows them: the exception ends at its five bytes, at
    // once, and is judged by when they came, not by when a silence after them was noticed.
    QFETCH(int, delayMs);
    QFETCH(QString, verdict);
    LinkRig rig;
    QVERIFY(rig.load({}, 4800));
    rig.c().transport().setLineTiming(LineSetting::On);
    rig.c().transport().setDisciplined(true);
    StreamLog stream;
    stream.attach(rig.c().transport());
    QVERIFY(rig.c().click("cmdREADS"));
    QCOMPARE(rig.sent(8).size(), 8);
    if (delayMs > 0)
        QTest::qWait(delayMs);
    QVERIFY(rig.pty.write(hex("018302C0F1")));
    QTRY_VERIFY_WITH_TIMEOUT(!stream.received().isEmpty(), 5000);
    const Exchange first = stream.received().first();
    QCOMPARE(first.verdict->word(), verdict);
    QVERIFY(first.latencyMs);
    if (delayMs > 0)
        QVERIFY2(*first.latencyMs >= delayMs, qPrintable(QString::number(*first.latencyMs)));
    else // its own time, well before the silence after it could have been noticed
        QVERIFY2(*first.latencyMs < 27.0, qPrintable(QString::number(*first.latencyMs)));
}

void TstReplyTrust::pausesWithinAFrame_data()
{
    QTest::addColumn<QString>("registers"); // txtDataLength
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("allowanceMs");
    const QByteArray seven = hex("01030E02BC7896000000000000000000000000");
    const int sound = int(TransactionResult::Outcome::Sound);
    // Found by the line falling silent, long before the request's own deadline.
    QTest::newRow("exception") << "2"
                               << "cmdREADS" << hex("018302C0F1") << "exception:02"
                               << int(TransactionResult::Outcome::Exception) << 60000;
    // From its seventh byte on, every stretch of it from the front ends in its own CRC: cut
    // anywhere there, it would give a frame of its own.
    QTest::newRow("seven registers") << "7"
                                     << "comDoOnce" << seven << "ok" << sound << 60000;
    // No allowance: the deadline, the line's time of the request and the reply, comes while
    // its tenth byte does. The frame still coming then is not cut: it ends at its silence.
    QTest::newRow("seven registers, the deadline amid them")
        << "7"
        << "comDoOnce" << seven << "ok" << sound << 0;
}

void TstReplyTrust::pausesWithinAFrame()
{
    // At 300 baud a character is 33 ms, so a pause a loaded machine stretches by a few
    // milliseconds stays short of 3.5 characters. A frame that comes a byte at a time,
    // 3 characters apart, is one frame: only 3.5 characters of silence end it.
    QFETCH(QString, registers);
    QFETCH(QString, button);
    QFETCH(QByteArray, reply);
    QFETCH(QString, word);
    QFETCH(int, outcome);
    QFETCH(int, allowanceMs);
    constexpr qint16 kRate = 300;
    const std::chrono::microseconds character(10'000'000 / kRate);
    for (int attempt = 1;; ++attempt) {
        LinkRig rig;
        QVERIFY(rig.load({}, kRate));
        rig.form.setText("txtDataLength", registers);
        rig.c().cycle().setAllowance(std::chrono::milliseconds(allowanceMs));
        StreamLog stream;
        stream.attach(rig.c().transport());
        WindowReplies ended;
        ended.attach(rig.c().cycle());
        QVERIFY(rig.c().click(button));
        QCOMPARE(rig.sent(8).size(), 8);
        PacedWriter writer(rig.pty, reply, 3 * character);
        const bool done = QTest::qWaitFor([&] { return !ended.isEmpty(); }, 20000);
        writer.join();
        // A pause the machine stretched to a frame's end proves nothing: try again.
        const bool paced = writer.longestPause() < 7 * character / 2;
        if (!paced && attempt < 5)
            continue;
        QVERIFY2(paced, "every try had a pause stretched to 3.5 characters");
        QVERIFY(!stream.received().isEmpty());
        QCOMPARE(stream.received().first().bytes, reply);
        QCOMPARE(stream.received().first().verdict->word(), word);
        QCOMPARE(stream.received().size(), 1);
        QVERIFY(done);
        QCOMPARE(int(ended.results.first().outcome), outcome);
        break;
    }
}

void TstReplyTrust::heldBytesWaitedForPastTheDeadline()
{
    // The reply still coming at the request's deadline (no allowance: the line's time of the
    // request and the reply, 1.55 s at 110 baud), its bytes less than a frame's silence apart
    // (3.5 characters, 318 ms). A noise byte before it made the owed count come early: the
    // transaction took what came and waits for one more byte, the port empty at the deadline.
    // What it holds is waited for: one sound reply after the noise, not a cut one.
    constexpr qint16 kRate = 110;
    constexpr qint64 kDeadlineMs = 17 * 10'000 / kRate; // 8 bytes out, 9 back
    const QByteArray reply = hex("01030402BC00003A6F");
    for (int attempt = 1;; ++attempt) {
        LinkRig rig;
        QVERIFY(rig.load({}, kRate));
        rig.c().cycle().setAllowance(std::chrono::milliseconds(0));
        StreamLog stream;
        stream.attach(rig.c().transport());
        WindowReplies ended;
        ended.attach(rig.c().cycle());
        QElapsedTimer sent;
        sent.start();
        QVERIFY(rig.c().click("comDoOnce"));
        QCOMPARE(rig.sent(8).size(), 8);
        const auto until = [&](qint64 ms) {
            while (sent.elapsed() < ms)
                QTest::qWait(2);
            return sent.elapsed();
        };
        const qint64 firstAt = until(kDeadlineMs - 150);
        QVERIFY(rig.pty.write(hex("00") + reply.chopped(1)));
        const qint64 lastAt = until(kDeadlineMs + 60);
        QVERIFY(rig.pty.write(reply.right(1)));
        QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 20000));
        // A machine that held this test back (the first bytes after the deadline, or the last
        // one a silence after them) proves nothing: again.
        const bool inTime = firstAt < kDeadlineMs - 80 && lastAt < kDeadlineMs + 200;
        if (!inTime && attempt < 5)
            continue;
        QVERIFY2(inTime, "every try wrote too late");
        QCOMPARE(int(ended.results.first().outcome), int(TransactionResult::Outcome::Sound));
        QCOMPARE(stream.received().last().bytes, reply);
        QCOMPARE(stream.received().last().verdict->word(), QStringLiteral("ok"));
        break;
    }
}

void TstReplyTrust::shortFramesEndOnTheirOwnBytes_data()
{
    QTest::addColumn<qint16>("rate");
    QTest::addColumn<bool>("exception"); // an exception (5 bytes), or the address answer (6)
    for (const qint16 rate : {4800, 9600, 14400, 19200}) {
        QTest::addRow("an exception at %d", int(rate)) << rate << true;
        QTest::addRow("the address answer at %d", int(rate)) << rate << false;
    }
}

void TstReplyTrust::shortFramesEndOnTheirOwnBytes()
{
    // A frame shorter than the port's threshold ends at the receive event of its last byte,
    // not at a silence noticed after it: its transaction ends as its bytes are taken, well
    // within one frame's gap of them (a silence always ends a gap or more after the line was
    // last seen growing, and a look that waits 125 ms comes later still).
    QFETCH(qint16, rate);
    QFETCH(bool, exception);
    SimProcess sim;
    QVERIFY(sim.start({"--baud", QString::number(rate), "--address", "3", "--noise", "0"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath(), rate));
    Transport &transport = rig.c().transport();
    const LineRequest request = exception
                                    ? SensorProbe::measurementRead(3, 0, ReplyKind::Measurement)
                                    : SensorProbe::addressRead();
    const double halfGapMs = double(SilenceWatch::frameGap(rig.port()).count()) / 2000.0;
    double afterBytesMs = 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Reply *reply = transport.send(request, Allowance{std::chrono::milliseconds(1000), 0}, this);
        QSignalSpy finished(reply, &Reply::finished);
        QVERIFY(finished.wait(30000));
        const TransactionResult result = reply->result();
        delete reply;
        QCOMPARE(int(result.outcome), int(exception ? TransactionResult::Outcome::Exception
                                                    : TransactionResult::Outcome::Sound));
        QCOMPARE(result.reply.bytes.size(), exception ? 5 : 6);
        QVERIFY(result.reply.latencyMs);
        // From its last byte to the transaction's end. A machine that held the tool back
        // between the two may stretch it once: again, up to three times.
        afterBytesMs = result.waitedMs - *result.reply.latencyMs;
        QVERIFY(afterBytesMs >= 0);
        if (afterBytesMs < halfGapMs)
            break;
    }
    QVERIFY2(afterBytesMs < halfGapMs,
             qPrintable(QStringLiteral("ended %1 ms after its bytes").arg(afterBytesMs)));
}

void TstReplyTrust::writeConfirmedByTheWholeEcho_data()
{
    QTest::addColumn<QByteArray>("crc");
    QTest::addColumn<QString>("word");
    QTest::newRow("its own CRC") << hex("CA38") << "ok";
    QTest::newRow("a wrong CRC") << hex("CA39") << "crc";
}

void TstReplyTrust::writeConfirmedByTheWholeEcho()
{
    QFETCH(QByteArray, crc);
    QFETCH(QString, word);

    LinkRig rig;
    QVERIFY(rig.load());
    rig.c().cycle().setAllowance(std::chrono::milliseconds(300));
    StreamLog stream;
    stream.attach(rig.c().transport());
    WindowReplies ended;
    ended.attach(rig.c().cycle());
    QVERIFY(rig.c().click(Control("cmdSet", 0)));
    QCOMPARE(rig.sent(8), hex("01060A040064CA38"));
    // The echo's six bytes reach the threshold; nothing is confirmed before its CRC comes.
    QVERIFY(rig.feed(hex("01060A040064")));
    QTest::qWait(50);
    QVERIFY(stream.received().isEmpty());
    QVERIFY(ended.isEmpty());
    QVERIFY(rig.pty.write(crc));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);

    const Exchange echo = stream.received().first();
    QCOMPARE(echo.bytes, hex("01060A040064") + crc);
    QCOMPARE(echo.verdict->word(), word);
    QCOMPARE(rig.text("txtState"), dumpText(echo.bytes));
    const auto result = ended.results.first();
    QCOMPARE(result.sound(), word == QLatin1String("ok"));
    // Refused, the wait went on to its end: the request is marked as unanswered.
    QCOMPARE(stream.received().last().isNoReplyMark(), !result.sound());
}

void TstReplyTrust::streamOfAnExchange()
{
    LinkRig rig;
    QVERIFY(rig.load());
    StreamLog stream;
    stream.attach(rig.c().transport());
    QVERIFY(rig.c().click("comDoOnce"));
    QCOMPARE(rig.sent(8).size(), 8);
    QVERIFY(rig.feed(hex("01030402BC00003A6F")));
    QTRY_COMPARE_WITH_TIMEOUT(stream.records.size(), 2, 5000);
    // Late bytes after the reply was taken: stray, and nothing awaits them.
    QVERIFY(rig.feed(hex("01030402BC00003A6F")));
    QTRY_COMPARE_WITH_TIMEOUT(stream.records.size(), 3, 5000);

    const Exchange tx = stream.records[0];
    const Exchange rx = stream.records[1];
    QVERIFY(tx.isTx());
    QCOMPARE(tx.bytes, hex("010300000002C40B"));
    QVERIFY(!tx.verdict);
    QCOMPARE(tx.cmdType, qint16(ReplyKind::Measurement));
    QVERIFY(!rx.isTx());
    QCOMPARE(rx.request, tx.request);
    QVERIFY(rx.steadyNs >= tx.steadyNs);
    QVERIFY(rx.latencyMs && *rx.latencyMs >= 0);
    QCOMPARE(rx.readings, (Readings{Reading{Reading::Quantity::Ph, 700, 2, 0}}));
    QCOMPARE(stream.records[2].verdict->word(), QStringLiteral("unexpected"));
    QVERIFY(stream.records[2].readings.isEmpty());
}

void TstReplyTrust::readingsOnTheExchange_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("reply");
    // Each reading: quantity, its text, the register it came from (-1 none).
    QTest::addColumn<QStringList>("readings");

    QTest::newRow("measurement, seven registers")
        << QStringList{"txtDataLength=7"} << "comDoOnce" << -1
        << hex("01030E02BC09E61B71000101F40002FFFF0EEB")
        << QStringList{"pH 7.00 0", "temperature 70.25 2", "humidity 0.500 4", "pressure 655.35 6"};
    QTest::newRow("measurement from register 2: slots 2 and 3")
        << QStringList{"txtStartID=2", "txtDataLength=4"} << "comDoOnce" << -1
        << hex("0103081B71000500190003E9A9") << QStringList{"humidity 7.025 2", "pressure 0.25 4"};
    QTest::newRow("coefficient") << QStringList{} << "cmdREADS" << -1 << hex("01030200C8B9D2")
                                 << QStringList{"coefficient 2.000 4"};
    QTest::newRow("coefficient word 12, a flag")
        << QStringList{} << "cmdREADS" << -1 << hex("010302000CB841")
        << QStringList{"coefficient 1 4"};
    QTest::newRow("acid point") << QStringList{"txtStartID=3"} << "cmdREAD" << 2
                                << hex("01030204D23AD9") << QStringList{"acid 1234 4"};
    QTest::newRow("address read") << QStringList{} << "cmdReadAdd" << -1 << hex("0725010750C9")
                                  << QStringList{"address 7 -1"};
    QTest::newRow("address change: the value written")
        << QStringList{"txtSetID(0)=1", "txtSetID(1)=5"} << "cmdChangeID" << -1
        << hex("01060B0000054BED") << QStringList{"address 5 2816"};
}

void TstReplyTrust::readingsOnTheExchange()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, button);
    QFETCH(int, index);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, readings);

    LinkRig rig;
    QVERIFY(rig.load());
    StreamLog stream;
    stream.attach(rig.c().transport());
    typeFields(rig.form, typed);
    QVERIFY(rig.c().click(Control(button, index)));
    QCOMPARE(rig.sent(8).size(), 8);
    QVERIFY(rig.feed(reply));
    QTRY_VERIFY_WITH_TIMEOUT(!stream.received().isEmpty(), 5000);

    const Exchange rx = stream.received().first();
    QCOMPARE(rx.verdict->word(), QStringLiteral("ok"));
    const QMap<Reading::Quantity, QString> names{{Reading::Quantity::Ph, "pH"},
                                                 {Reading::Quantity::Temperature, "temperature"},
                                                 {Reading::Quantity::Humidity, "humidity"},
                                                 {Reading::Quantity::Pressure, "pressure"},
                                                 {Reading::Quantity::Coefficient, "coefficient"},
                                                 {Reading::Quantity::AlkalineRaw, "alkaline"},
                                                 {Reading::Quantity::AcidRaw, "acid"},
                                                 {Reading::Quantity::Address, "address"}};
    QStringList got;
    for (const Reading &r : rx.readings) {
        got << QStringLiteral("%1 %2 %3").arg(names[r.quantity], r.text()).arg(r.registerNumber);
        // The number is the one its text shows.
        QCOMPARE(r.value(), r.text().toDouble());
    }
    QCOMPARE(got, readings);
}

void TstReplyTrust::refusedBeforeSending_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("message");
    const QString function = QStringLiteral("你输入的功能码格式有误!");
    const QString address = QStringLiteral("请指定正确的设备地址，正确值范围为1-35");
    // The read buttons only read.
    QTest::newRow("query, function 6")
        << "comDoOnce" << -1 << QStringList{"txtFunID=6"} << function;
    QTest::newRow("query, function 16")
        << "comDoOnce" << -1 << QStringList{"txtFunID=16"} << function;
    QTest::newRow("query, function 4.5 (to 4)")
        << "comDoOnce" << -1 << QStringList{"txtFunID=4.5", "txtStationID=x"}
        << QStringLiteral("你输入的设备地址格式有误!");
    QTest::newRow("coefficient read, function 6")
        << "cmdREADS" << -1 << QStringList{"txtFunID=6"} << function;
    QTest::newRow("point read, function 5")
        << "cmdREAD" << 1 << QStringList{"txtFunID=5"} << function;
    QTest::newRow("point read, no function")
        << "cmdREAD" << 2 << QStringList{"txtFunID=a"} << function;
    // No write reaches every sensor on the bus.
    QTest::newRow("write, address 0") << "cmdSet" << 0 << QStringList{"txtStationID=0"} << address;
    QTest::newRow("write, address 0.9")
        << "cmdSet" << 0 << QStringList{"txtStationID=0.9"} << address;
    QTest::newRow("change from address 0")
        << "cmdChangeID" << -1 << QStringList{"txtSetID(0)=0"} << address;
}

void TstReplyTrust::refusedBeforeSending()
{
    QFETCH(QString, button);
    QFETCH(int, index);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);

    LinkRig rig;
    QVERIFY(rig.load());
    StreamLog stream;
    stream.attach(rig.c().transport());
    typeFields(rig.form, typed);
    const QString echo = rig.text("txtCommand");

    QVERIFY(rig.c().click(Control(button, index)));

    QCOMPARE(rig.form.takeMessages(), QStringList{message});
    QCOMPARE(rig.sent(1, 300), QByteArray());
    QVERIFY(stream.records.isEmpty());
    QCOMPARE(rig.text("txtCommand"), echo);
}

QTEST_GUILESS_MAIN(TstReplyTrust)
#include "tst_replytrust.moc"
