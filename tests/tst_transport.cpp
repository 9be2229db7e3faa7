#include "features/form/fieldslinkview.h"
#include "fixtures/linkrig.h"
#include "modbus/hex.h"

#include <QElapsedTimer>
#include <QTest>

#include <unistd.h>
#include <utility>

namespace {
const QString kPortClosed = QStringLiteral("打开串口出错，请确定串口是否已被占用");
const QString kStartupEcho = QStringLiteral("01 03 00 00 00 02 C4 0B ");
const QByteArray kStartupReply = QByteArray::fromHex("01030402BC00003A6F");
constexpr int kNoPreviousValue = -1;

QByteArray frameOf(const QString &echo)
{
    return QByteArray::fromHex(echo.toLatin1());
}

// What a reply could have changed besides txtState, the counter and the indicator.
QStringList decodedFields(const HeadlessForm &form)
{
    QStringList texts;
    for (const Control &c :
         {Control("txtValue", 0), Control("txtValue", 1), Control("txtValue", 2),
          Control("txtValue", 3), Control("txtStationID"), Control("txtSetID", 0),
          Control("txtsetValue", 0), Control("txtsetValue", 1), Control("txtsetValue", 2)})
        texts << form.text(c);
    return texts;
}

// COM4 on a pseudo-terminal where the next bytes of a reply reach the driver right after a
// read took the first ones, as they do when a loaded machine reads late in the reply.
class ReadRacingPort : public CommPort {
public:
    Pty pty;
    QByteArray arrivingAfterRead; // written to the line once, after the next read that took any

    bool open()
    {
        PortNames names;
        names.setDevice(4, pty.slavePath());
        setPortNames(names);
        return setCommPort(4) == CommError::None &&
               setSettings(QStringLiteral("19200,N,8,1")) == CommError::None &&
               setPortOpen(true) == CommError::None;
    }

    QByteArray takeReceived() override
    {
        QByteArray taken = CommPort::takeReceived();
        if (taken.isEmpty() || arrivingAfterRead.isEmpty())
            return taken;
        const QByteArray late = std::exchange(arrivingAfterRead, QByteArray());
        // Not the event loop: the read has not returned yet. The driver takes the bytes from
        // the master end on a kernel worker of its own.
        if (pty.write(late)) {
            QElapsedTimer waited;
            waited.start();
            while (available() < late.size() && waited.elapsed() < 10000)
                ::usleep(1000);
        }
        return taken;
    }
};
} // namespace

class TstTransport : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void startupQueryAndItsReply();
    void replyWithoutDecoder_data();
    void replyWithoutDecoder();
    void eventChangingNothingButTheCount_data();
    void eventChangingNothingButTheCount();
    void thresholds_data();
    void thresholds();
    void readAddressWhileMeasurementReplyOnItsWay();
    void bytesArrivingRightAfterTheReadAreTheReplys();
};

void TstTransport::sequences_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("sequenceA");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("echo");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("recvLength"); // kNoPreviousValue: the command leaves it

    struct Command {
        const char *name;
        const char *button;
        int index;
        bool a;
        const char *echo;
        int kind;
        int threshold;
        int recvLength;
    };
    const Command commands[] = {
        {"measurement query", "comDoOnce", -1, true, "01 03 00 00 00 02 C4 0B ", 1, 9, 9},
        {"coefficient read", "cmdREADS", -1, true, "01 03 00 04 00 01 C5 CB ", 2, 7, 7},
        {"calibration-point read", "cmdREAD", 1, true, "01 03 00 01 00 01 D5 CA ", 2, 7, 7},
        {"parameter write", "cmdSet", 0, false, "01 06 0A 04 00 64 CA 38 ", 3, 6, 6},
        {"read address", "cmdReadAdd", -1, false, "FA 25 02 00 00 01 99 FE ", 5, 6,
         kNoPreviousValue},
        {"change address", "cmdChangeID", -1, false, "01 06 0B 00 00 05 4B ED ", 5, 6, 6},
    };
    for (const Command &c : commands) {
        for (bool open : {true, false}) {
            QTest::addRow("%s, port %s", c.name, open ? "open" : "closed")
                << QString::fromLatin1(c.button) << c.index << c.a << open
                << QString::fromLatin1(c.echo) << c.kind << c.threshold << c.recvLength;
        }
    }
}

void TstTransport::sequences()
{
    QFETCH(QString, button);
    QFETCH(int, index);
    QFETCH(bool, sequenceA);
    QFETCH(bool, portOpen);
    QFETCH(QString, echo);
    QFETCH(int, kind);
    QFETCH(int, threshold);
    QFETCH(int, recvLength);

    LinkRig rig;
    QVERIFY(rig.load());
    rig.form.setText(Control("txtSetID", 1), QStringLiteral("5"));
    // A previous request of the other sequence, so that what a command keeps is told apart
    // from what it sets.
    QVERIFY(rig.c().click(sequenceA ? "cmdReadAdd" : "comDoOnce"));
    const QString previousEcho = rig.text("txtCommand");
    QCOMPARE(rig.sent(8), frameOf(previousEcho));
    const qint16 previousKind = rig.state().CmdType;
    const qint16 previousLength = rig.state().RecvLength;
    const int previousThreshold = rig.port().rThreshold();
    QVERIFY(previousKind != kind);

    if (!portOpen)
        QCOMPARE(rig.port().setPortOpen(false), CommError::None);
    rig.form.setText("txtState", QStringLiteral(" 01 02"));
    QVERIFY(rig.form.takeMessages().isEmpty());

    QVERIFY(rig.c().click(Control(button, index)));

    QCOMPARE(rig.text("txtState"), QString());
    if (portOpen) {
        QCOMPARE(rig.form.takeMessages(), QStringList());
        QCOMPARE(rig.form.indicator(), sequenceA ? Indicator::Yellow : Indicator::Connected);
        QVERIFY(rig.state().CommReady);
        QCOMPARE(rig.text("txtCommand"), echo);
        QCOMPARE(rig.state().CmdType, qint16(kind));
        QCOMPARE(rig.port().rThreshold(), threshold);
        QCOMPARE(rig.sent(8), frameOf(echo));
    } else if (sequenceA) {
        QCOMPARE(rig.form.takeMessages(), QStringList{kPortClosed});
        QCOMPARE(rig.form.indicator(), Indicator::NotConnected);
        QVERIFY(!rig.state().CommReady);
        QCOMPARE(rig.text("txtCommand"), previousEcho);
        QCOMPARE(rig.state().CmdType, previousKind);
        QCOMPARE(rig.state().RecvLength, previousLength);
        QCOMPARE(rig.port().rThreshold(), previousThreshold);
    } else {
        QCOMPARE(rig.form.takeMessages(), QStringList());
        QCOMPARE(rig.form.indicator(), Indicator::NotConnected);
        QVERIFY(rig.state().CommReady);
        QCOMPARE(rig.text("txtCommand"), echo);
        QCOMPARE(rig.state().CmdType, qint16(kind));
        QCOMPARE(rig.port().rThreshold(), threshold);
    }
    if (portOpen || !sequenceA) {
        QCOMPARE(rig.state().RecvLength,
                 qint16(recvLength == kNoPreviousValue ? previousLength : recvLength));
        QCOMPARE(rig.state().SendText, echo);
    }
    if (!portOpen)
        QCOMPARE(rig.sent(1, 300), QByteArray());
}

void TstTransport::startupQueryAndItsReply()
{
    LinkRig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.c().click("comDoOnce"));
    QCOMPARE(rig.state().CmdType, qint16(1));
    QCOMPARE(rig.port().rThreshold(), 9);
    QCOMPARE(rig.form.indicator(), Indicator::Yellow);
    QCOMPARE(rig.text("txtCommand"), kStartupEcho);
    QCOMPARE(rig.sent(8), frameOf(kStartupEcho));

    // The same nine bytes, arriving twice without a new request: the first answer is
    // decoded, the second is shown and counted as stray bytes, and changes no field. The
    // transaction over, any byte wakes the port: stray bytes are published a burst at a time.
    for (int round = 1; round <= 2; ++round) {
        const int count = rig.text("lblErrCounter").toInt();
        rig.form.setText(Control("txtValue", 0), QStringLiteral("-"));
        rig.form.showIndicator(Indicator::Yellow);
        QVERIFY(rig.feed(kStartupReply));
        QCOMPARE(rig.events->size(), round);
        QCOMPARE(rig.text("lblErrCounter"), QString::number(count + 1));
        QCOMPARE(rig.text("txtState"), QStringLiteral(" 01 03 04 02 BC 00 00 3A 6F"));
        QCOMPARE(rig.text(Control("txtValue", 0)),
                 round == 1 ? QStringLiteral("7.00") : QStringLiteral("-"));
        QCOMPARE(rig.form.indicator(), round == 1 ? Indicator::Connected : Indicator::Yellow);
        QCOMPARE(rig.form.toolTip("txtState"),
                 round == 1 ? QStringLiteral("正常") : QStringLiteral("多余数据"));
        QCOMPARE(rig.state().CmdType, qint16(1));
        QCOMPARE(rig.port().rThreshold(), 1);
    }
}

void TstTransport::replyWithoutDecoder_data()
{
    QTest::addColumn<QString>("request"); // empty: none since start-up
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Indicator>("indicator"); // after the reply, from yellow
    QTest::newRow("parameter write reply")
        << "cmdSet" << 0 << 3 << QByteArray::fromHex("01060A040064CA38") << Indicator::Connected;
    // Nothing awaits it: stray bytes, shown and counted, and the lamp says nothing new.
    QTest::newRow("byte before any request")
        << QString() << -1 << 0 << QByteArray::fromHex("01") << Indicator::Yellow;
}

void TstTransport::replyWithoutDecoder()
{
    QFETCH(QString, request);
    QFETCH(int, index);
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(Indicator, indicator);

    LinkRig rig;
    QVERIFY(rig.load());
    if (!request.isEmpty()) {
        QVERIFY(rig.c().click(Control(request, index)));
        QCOMPARE(rig.sent(8).size(), 8);
    } else {
        QCOMPARE(rig.port().rThreshold(), 1); // armed for single bytes at start-up
    }
    QCOMPARE(rig.state().CmdType, qint16(kind));
    const QStringList before = decodedFields(rig.form);
    const int count = rig.text("lblErrCounter").toInt();
    rig.form.showIndicator(Indicator::Yellow);

    QVERIFY(rig.feed(reply));

    QCOMPARE(rig.events->size(), 1);
    QCOMPARE(rig.text("lblErrCounter"), QString::number(count + 1));
    QCOMPARE(rig.text("txtState"), dumpText(reply));
    QCOMPARE(rig.c().cycle().receiver().decoded(), quint64(0));
    QCOMPARE(decodedFields(rig.form), before);
    QCOMPARE(rig.form.indicator(), indicator);
    QCOMPARE(rig.form.takeMessages(), QStringList());
}

void TstTransport::eventChangingNothingButTheCount_data()
{
    QTest::addColumn<int>("event");
    QTest::addRow("send event") << 1;
    QTest::addRow("break") << 1001;
    QTest::addRow("device lost") << int(CommPort::kEvDeviceLost);
    QTest::addRow("receive event whose read gave no byte") << int(CommPort::kEvReceive);
}

void TstTransport::eventChangingNothingButTheCount()
{
    QFETCH(int, event);
    LinkRig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.c().click("comDoOnce"));
    rig.form.setText("txtState", QStringLiteral(" 01 03"));
    rig.form.setText(Control("txtValue", 0), QStringLiteral("-"));
    const QStringList before = decodedFields(rig.form);
    const qint32 count = rig.state().RecvCount;

    rig.c().cycle().receiver().handle(event, QByteArray());

    QCOMPARE(rig.state().RecvCount, count + 1);
    QCOMPARE(rig.text("lblErrCounter"), QString::number(count + 1));
    QCOMPARE(rig.text("txtState"), QStringLiteral(" 01 03"));
    QCOMPARE(rig.form.indicator(), Indicator::Yellow);
    QCOMPARE(rig.state().CmdType, qint16(1));
    QCOMPARE(rig.port().rThreshold(), 9);
    QCOMPARE(decodedFields(rig.form), before);
    QCOMPARE(rig.form.takeMessages(), QStringList());
}

void TstTransport::thresholds_data()
{
    QTest::addColumn<QString>("registers");
    QTest::addColumn<QList<QByteArray>>("pieces");   // written one after the other
    QTest::addColumn<QList<QByteArray>>("expected"); // what each receive event read

    const QByteArray seven = QByteArray::fromHex("01030E02BC09E61B71000101F40002FFFF0EEB");
    const QByteArray extra = QByteArray::fromHex("AABBCC");
    const QByteArray more = QByteArray::fromHex("010203040506");
    QTest::newRow("7 registers, 19 bytes") << "7" << QList{seven} << QList{seven};
    QTest::newRow("7 registers, 18 bytes") << "7" << QList{seven.left(18)} << QList<QByteArray>{};
    QTest::newRow("short reply waits for more bytes")
        << "2" << QList{kStartupReply.left(5), kStartupReply.mid(5)} << QList{kStartupReply};
    QTest::newRow("long reply read whole when buffered at once")
        << "2" << QList{kStartupReply + extra} << QList{kStartupReply + extra};
    // Once the reply is taken, stray bytes are a receive event of their own, a burst at a time.
    QTest::newRow("stray bytes after the reply, a burst at a time")
        << "2" << QList{kStartupReply, extra, more} << QList{kStartupReply, extra, more};
}

void TstTransport::thresholds()
{
    QFETCH(QString, registers);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, expected);

    LinkRig rig;
    QVERIFY(rig.load());
    // No reply comes short of the threshold before the wait is over.
    rig.c().cycle().setAllowance(std::chrono::minutes(1));
    rig.form.setText("txtDataLength", registers);
    QVERIFY(rig.c().click("comDoOnce"));
    QCOMPARE(rig.port().rThreshold(), 2 * registers.toInt() + 5);
    QCOMPARE(rig.sent(8).size(), 8);
    for (const QByteArray &piece : std::as_const(pieces))
        QVERIFY(rig.feed(piece));

    QCOMPARE(rig.events->size(), expected.size());
    for (qsizetype k = 0; k < expected.size(); ++k)
        QCOMPARE(rig.eventBytes(k), expected[k]);
    if (!expected.isEmpty())
        QCOMPARE(rig.text("txtState"), dumpText(expected.last()));
    else
        QCOMPARE(rig.form.indicator(), Indicator::Yellow);
}

void TstTransport::readAddressWhileMeasurementReplyOnItsWay()
{
    LinkRig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.c().click("comDoOnce"));
    QCOMPARE(rig.sent(8).size(), 8);
    rig.form.setText(Control("txtValue", 0), QStringLiteral("-"));
    QVERIFY(rig.feed(kStartupReply.left(4)));
    QCOMPARE(rig.port().inBufferCount() + rig.c().transport().held(), 4);

    // The read address ends the query's wait: what had arrived of its reply is shown as what
    // came, cut short, and the line is the read address's.
    QVERIFY(rig.c().click("cmdReadAdd"));
    QCOMPARE(rig.sent(8), frameOf(QStringLiteral("FA 25 02 00 00 01 99 FE ")));
    QCOMPARE(rig.events->size(), 1);
    QCOMPARE(rig.eventBytes(0), kStartupReply.left(4));
    QCOMPARE(rig.port().inBufferCount() + rig.c().transport().held(), 0);
    QCOMPARE(rig.text("txtState"), QString()); // cleared by the read address, as always

    // The rest of the measurement reply, then the address reply: the first six bytes to
    // gather are read with everything buffered, judged unsound (the stale bytes break the
    // CRC), and the address boxes keep their text: a stale reply cannot re-point the tool.
    const QByteArray rest = kStartupReply.mid(4);
    const QByteArray addressReply = QByteArray::fromHex("0125020700B1");
    QVERIFY(rig.feed(rest));
    QCOMPARE(rig.events->size(), 1);
    QVERIFY(rig.feed(addressReply));

    QCOMPARE(rig.events->size(), 2);
    const QByteArray read = rig.eventBytes(1);
    QVERIFY(read.startsWith(rest + addressReply.left(1)));
    QCOMPARE(rig.text("txtState"), dumpText(read));
    QCOMPARE(rig.form.toolTip("txtState"), QStringLiteral("CRC 错误"));
    QCOMPARE(rig.text("txtStationID"), QStringLiteral("1"));
    QCOMPARE(rig.text(Control("txtSetID", 0)), QStringLiteral("1"));
    QCOMPARE(rig.text(Control("txtValue", 0)), QStringLiteral("-"));
    QCOMPARE(rig.form.indicator(), Indicator::Yellow);
}

void TstTransport::bytesArrivingRightAfterTheReadAreTheReplys()
{
    // A write's echo: the receive event comes at its sixth byte, and its CRC reaches the
    // driver while that event still reads. The echo is whole all the same, and confirmed.
    ReadRacingPort port;
    QVERIFY(port.open());
    HeadlessForm form;
    FieldsLinkView view(form);
    Transport transport(port);
    RequestCycle cycle(transport, port, view);
    std::optional<TransactionResult> ended;
    QObject::connect(&cycle, &RequestCycle::sent, &cycle, [&](Reply *reply) {
        QObject::connect(reply, &Reply::finished, reply, [&, reply] { ended = reply->result(); });
    });
    Request write;
    write.cmdType = ReplyKind::ParameterWrite;
    write.frame = {0x01, 0x06, 0x0A, 0x04, 0x00, 0xC8};
    cycle.echoThenSendIfOpen(write);
    const QByteArray echo = port.pty.read(8);
    QCOMPARE(echo, QByteArray::fromHex("01060A0400C8CA45"));

    port.arrivingAfterRead = echo.mid(6);
    QVERIFY(port.pty.write(echo.left(6)));
    QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
    QVERIFY(port.arrivingAfterRead.isEmpty()); // the race was played
    QCOMPARE(ended->outcome, TransactionResult::Outcome::Sound);
    QCOMPARE(ended->reply.bytes, echo);
    QCOMPARE(port.available(), 0);
}

QTEST_GUILESS_MAIN(TstTransport)
#include "tst_transport.moc"
