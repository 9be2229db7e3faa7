// A probe on a real pseudo-terminal: its reply is judged and published with the values its
// own decoder gives, and the window's fields, counters and decoders never see it; a probe waits
// for the window's transaction to end, and the window's next request takes the line back. The
// probe's decoder is checked against the window's own.
#include "features/bus/sensorprobe.h"
#include "features/form/measurement.h"
#include "fixtures/linkrig.h"

#include <QTest>

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

} // namespace

class TstProbe : public QObject {
    Q_OBJECT
private slots:
    void replyJudgedAndPublished_data();
    void replyJudgedAndPublished();
    void windowRequestTakesTheLine();
    void valuesAsTheWindowDecodes_data();
    void valuesAsTheWindowDecodes();
    void lineWait_data();
    void lineWait();
};

void TstProbe::replyJudgedAndPublished_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("ph");  // the value published; empty for none
    QTest::addColumn<int>("outcome"); // TransactionResult::Outcome
    // The probe: 11 03 00 00 00 02, awaiting nine bytes (CRCs from a bitwise CRC-16/MODBUS).
    using O = TransactionResult::Outcome;
    QTest::newRow("sound") << hex("110304030200004A76") << "ok"
                           << "7.70" << int(O::Sound);
    QTest::newRow("garbled") << hex("110304031200004A76") << "crc"
                             << "" << int(O::Unsound);
    QTest::newRow("from another address") << hex("010304030200005BB7") << "address"
                                          << "" << int(O::Unsound);
    QTest::newRow("exception, found by silence") << hex("118302C134") << "exception:02"
                                                 << "" << int(O::Exception);
}

void TstProbe::replyJudgedAndPublished()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, word);
    QFETCH(QString, ph);
    QFETCH(int, outcome);

    LinkRig rig;
    QVERIFY(rig.load());
    QList<Exchange> stream;
    QList<TransactionResult> results;
    connect(&rig.c().transport(), &Transport::exchanged, this,
            [&](const Exchange &e) { stream.append(e); });
    const QStringList before = rig.lineView();
    const qsizetype eventsBefore = rig.events->size();

    Reply *probe = rig.c().transport().send(
        SensorProbe::measurementRead(0x11, SensorProbe::kSweepCount, ReplyKind::Probe),
        Allowance{std::chrono::milliseconds(100), 0}, this);
    connect(probe, &Reply::finished, this, [&] { results.append(probe->result()); });
    QCOMPARE(rig.sent(8), hex("110300000002C69B"));
    QVERIFY(rig.pty.write(reply));
    QVERIFY(QTest::qWaitFor([&] { return !results.isEmpty(); }, 5000));

    QCOMPARE(results.size(), 1);
    QCOMPARE(int(results[0].outcome), outcome);
    QCOMPARE(results[0].reply.bytes, reply);
    // An unsound reply keeps the probe waiting to its deadline, which marks it.
    const bool answered = results[0].answered();
    QCOMPARE(stream.size(), answered ? 2 : 3);
    QCOMPARE(stream.last().isNoReplyMark(), !answered);
    QVERIFY(stream[0].isTx());
    QCOMPARE(stream[0].cmdType, qint16(ReplyKind::Probe));
    const Exchange &rx = stream[1];
    QCOMPARE(rx.bytes, reply);
    QCOMPARE(rx.verdict->word(), word);
    QCOMPARE(rx.cmdType, qint16(ReplyKind::Probe));
    QCOMPARE(rx.request[0], quint8(0x11));
    QVERIFY(rx.latencyMs.has_value());
    QCOMPARE(textOf(rx.reading(Reading::Quantity::Ph)), ph);
    // Neither the window's fields nor its receive handler saw any of it.
    QCOMPARE(rig.lineView(), before);
    QCOMPARE(rig.events->size(), eventsBefore);
}

void TstProbe::windowRequestTakesTheLine()
{
    LinkRig rig;
    QVERIFY(rig.load());
    rig.c().cycle().setAllowance(std::chrono::milliseconds(200));
    QList<Exchange> stream;
    connect(&rig.c().transport(), &Transport::exchanged, this,
            [&](const Exchange &e) { stream.append(e); });
    const LineRequest probe =
        SensorProbe::measurementRead(0x11, SensorProbe::kSweepCount, ReplyKind::Probe);

    // The window's query awaits its reply; a probe sent meanwhile waits for the line until
    // that query's wait is over, and goes then.
    rig.form.setText("txtStationID", QStringLiteral("1"));
    QVERIFY(rig.c().click("comDoOnce"));
    QCOMPARE(rig.sent(8).size(), 8);
    Reply *reply = rig.c().transport().send(probe, Allowance{std::chrono::seconds(60), 0}, this);
    QCOMPARE(rig.sent(8), hex("110300000002C69B"));
    QCOMPARE(stream.size(), 3);
    QVERIFY(stream[1].isNoReplyMark());
    QCOMPARE(stream[1].cmdType, qint16(ReplyKind::Measurement));
    QVERIFY(!rig.state().awaitedRequest.has_value());
    // The reply to the window's query, coming during the probe, is late: not the probe's, nor
    // shown by the window.
    QVERIFY(rig.pty.write(hex("01030402BC00003A6F")));
    QVERIFY(QTest::qWaitFor([&] { return stream.size() == 4; }, 5000));
    QCOMPARE(stream[3].verdict->word(), QStringLiteral("late"));
    QCOMPARE(rig.text(Control("txtValue", 0)), QStringLiteral("0")); // as the window started

    // The probe given up, its own reply coming after that is late: published, still not shown.
    QSignalSpy finished(reply, &Reply::finished);
    reply->abort();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(reply->result().outcome, TransactionResult::Outcome::Aborted);
    QVERIFY(stream[4].isNoReplyMark());
    QVERIFY(rig.pty.write(hex("110304030200004A76")));
    QVERIFY(QTest::qWaitFor([&] { return stream.size() == 6; }, 5000));
    QCOMPARE(stream[5].verdict->word(), QStringLiteral("late"));
    QVERIFY(stream[5].readings.isEmpty());
    QCOMPARE(rig.text("txtState"), QString());
    // The same reply again: late once, then bytes nothing awaits.
    QVERIFY(rig.pty.write(hex("110304030200004A76")));
    QVERIFY(QTest::qWaitFor([&] { return stream.size() == 7; }, 5000));
    QCOMPARE(stream[6].verdict->word(), QStringLiteral("unexpected"));
    QCOMPARE(rig.text("txtState"), QString());

    // The window's next query has the line again: its reply is decoded as always.
    QVERIFY(rig.c().click("comDoOnce"));
    QCOMPARE(rig.sent(8), hex("010300000002C40B"));
    QVERIFY(rig.feed(hex("01030402BC00003A6F")));
    QVERIFY(QTest::qWaitFor([&] { return rig.text(Control("txtValue", 0)) == "7.00"; }, 5000));
    QCOMPARE(stream.last().cmdType, qint16(ReplyKind::Measurement));
    QCOMPARE(stream.last().verdict->word(), QStringLiteral("ok"));
}

void TstProbe::valuesAsTheWindowDecodes_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QByteArray>("reply"); // CRC not looked at by either decoder
    QTest::newRow("two registers") << 0 << hex("010304030C00000000");
    QTest::newRow("pH and temperature") << 0 << hex("010308030C05DC09C400000000");
    QTest::newRow("start 1 fills slot 0") << 1 << hex("010308030C05DC09C400000000");
    QTest::newRow("start 2 shifts two slots") << 2 << hex("01030C030C05DC09C40000000100000000");
    QTest::newRow("seven registers") << 0 << hex("01030E0001000200030004000500060007FFFF");
}

void TstProbe::valuesAsTheWindowDecodes()
{
    QFETCH(int, start);
    QFETCH(QByteArray, reply);

    // The window's decoder, run on a headless form with the start field as the probe sent it.
    HeadlessForm form;
    PortNames names;
    Controller c(form, SettingsFile(QStringLiteral("unused")), names);
    form.setText("txtStartID", QString::number(start));
    const SendBuf request{1, 3, 0, quint8(start), 0, quint8(reply[2] / 2)};
    Readings window;
    c.measurement().decode(request, reply, window);

    QCOMPARE(SensorProbe::measurementReadings(request, reply), window);
}

void TstProbe::lineWait_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("addressRead");
    QTest::addColumn<qint64>("micros");
    // 10 bits a byte: the request's 8 bytes and the reply's (6 for the address read, 9 for
    // two registers), then the 20 ms allowance.
    QTest::newRow("address read 4800") << 4800 << true << qint64(29167 + 20000);
    QTest::newRow("address read 14400") << 14400 << true << qint64(9723 + 20000);
    QTest::newRow("two registers 9600") << 9600 << false << qint64(17709 + 20000);
    QTest::newRow("two registers 19200") << 19200 << false << qint64(8855 + 20000);
}

void TstProbe::lineWait()
{
    QFETCH(int, baud);
    QFETCH(bool, addressRead);
    QFETCH(qint64, micros);
    const LineRequest p = addressRead
                              ? SensorProbe::addressRead()
                              : SensorProbe::measurementRead(1, SensorProbe::kSweepCount, 0);
    QCOMPARE(SensorProbe::lineWait(p.frame, baud, std::chrono::milliseconds(20)).count(), micros);
}

QTEST_GUILESS_MAIN(TstProbe)
#include "tst_probe.moc"
