#include "fixtures/linkrig.h"
#include "fixtures/simprocess.h"
#include "modbus/hex.h"

#include <QTest>

// Expected frames were worked out apart from this code, with a bitwise CRC-16/MODBUS.

namespace {
const QString kReadAddressEcho = QStringLiteral("FA 25 02 00 00 01 99 FE ");
const QString kRange = QStringLiteral("请指定正确的设备地址，正确值范围为1-35");
const QString kRangeNew = QStringLiteral("请指定正确的设备地址，正确值范围为1-35!");
const QString kBadCurrent = QStringLiteral("你输入的原设备地址格式有误!");
const QString kBadNew = QStringLiteral("你输入的目标设备地址格式有误!");

QByteArray frameOf(const QString &echo)
{
    return QByteArray::fromHex(echo.toLatin1());
}

// One exchange, logged.
bool exchange(LinkRig &rig, const Control &button, int replyLength)
{
    const bool answered = rig.exchange(button, replyLength);
    qInfo().noquote() << button.objectName() << "| txtCommand:" << rig.text("txtCommand")
                      << "| txtState:" << rig.text("txtState")
                      << "| txtStationID:" << rig.text("txtStationID")
                      << "| txtSetID(0):" << rig.text(Control("txtSetID", 0));
    return answered;
}
} // namespace

class TstDeviceAddress : public QObject {
    Q_OBJECT
private slots:
    void readAddress_data();
    void readAddress();
    void changeAddress_data();
    void changeAddress();
    void replyDecoding_data();
    void replyDecoding();
    void addressWalk_data();
    void addressWalk();
};

void TstDeviceAddress::readAddress_data()
{
    QTest::addColumn<QString>("station");
    QTest::newRow("station 1") << "1";
    QTest::newRow("station 7") << "7";
    QTest::newRow("station letters") << "abc";
    QTest::newRow("station empty") << "";
}

void TstDeviceAddress::readAddress()
{
    QFETCH(QString, station);

    LinkRig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.c().click("cmdREADS")); // leaves RecvLength 7, which the read must keep
    QCOMPARE(rig.sent(8).size(), 8);
    rig.form.setText("txtStationID", station);

    QVERIFY(rig.c().click("cmdReadAdd"));

    QCOMPARE(rig.form.takeMessages(), QStringList());
    QCOMPARE(rig.text("txtCommand"), kReadAddressEcho);
    QCOMPARE(rig.sent(8), frameOf(kReadAddressEcho));
    QCOMPARE(rig.state().CmdType, qint16(5));
    QCOMPARE(rig.port().rThreshold(), 6);
    QCOMPARE(rig.state().RecvLength, qint16(7));
    QCOMPARE(rig.form.indicator(), Indicator::Connected);
    QCOMPARE(rig.text("txtStationID"), station);
}

void TstDeviceAddress::changeAddress_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("echo");    // empty: refused
    QTest::addColumn<QString>("message"); // the refusal's text

    const auto sent = [](const char *name, const char *cur, const char *to, const char *echo) {
        QTest::newRow(name) << QString::fromLatin1(cur) << QString::fromLatin1(to)
                            << QString::fromLatin1(echo) << QString();
    };
    const auto refused = [](const char *name, const char *cur, const char *to, const QString &m) {
        QTest::newRow(name) << QString::fromLatin1(cur) << QString::fromLatin1(to) << QString()
                            << m;
    };
    sent("1 to 5", "1", "5", "01 06 0B 00 00 05 4B ED ");
    sent("2 to 10", "2", "10", "02 06 0B 00 00 0A 0B DA ");
    sent("new 1.9 sent as 1", "1", "1.9", "01 06 0B 00 00 01 4A 2E ");
    sent("new 35", "1", "35", "01 06 0B 00 00 23 CA 37 ");
    sent("current 5.7 sent as 5", "5.7", "7", "05 06 0B 00 00 07 CB A8 ");
    sent("current 200", "200", "5", "C8 06 0B 00 00 05 5A 74 ");
    sent("current 255.9", "255.9", "5", "FF 06 0B 00 00 05 5E 33 ");
    sent("blanks around", " 1 ", "5 ", "01 06 0B 00 00 05 4B ED ");
    refused("new 0.5", "1", "0.5", kRange);
    refused("new -3", "1", "-3", kRange);
    refused("new 36", "1", "36", kRangeNew);
    refused("current 0, new 40", "0", "40", kRange);
    refused("both letters", "ab", "cd", kBadCurrent);
    refused("current empty", "", "5", kBadCurrent);
    refused("new letters", "1", "cd", kBadNew);
    refused("current 300", "300", "5", kRange);
    refused("current 256", "256", "5", kRange);
    refused("current 300, new 36", "300", "36", kRangeNew);
}

void TstDeviceAddress::changeAddress()
{
    QFETCH(QString, current);
    QFETCH(QString, target);
    QFETCH(QString, echo);
    QFETCH(QString, message);

    LinkRig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.c().click("cmdREADS")); // a previous request whose state a refusal keeps
    QCOMPARE(rig.sent(8).size(), 8);
    const QString previousEcho = rig.text("txtCommand");
    rig.form.setText(Control("txtSetID", 0), current);
    rig.form.setText(Control("txtSetID", 1), target);

    QVERIFY(rig.c().click("cmdChangeID"));

    if (echo.isEmpty()) {
        QCOMPARE(rig.form.takeMessages(), QStringList{message});
        QCOMPARE(rig.text("txtCommand"), previousEcho);
        QCOMPARE(rig.state().CmdType, qint16(2));
        QCOMPARE(rig.state().RecvLength, qint16(7));
        QCOMPARE(rig.port().rThreshold(), 7);
        QCOMPARE(rig.form.indicator(), Indicator::Yellow);
        QCOMPARE(rig.sent(1, 300), QByteArray());
    } else {
        QCOMPARE(rig.form.takeMessages(), QStringList());
        QCOMPARE(rig.text("txtCommand"), echo);
        QCOMPARE(rig.sent(8), frameOf(echo));
        QCOMPARE(rig.state().CmdType, qint16(5));
        QCOMPARE(rig.state().RecvLength, qint16(6));
        QCOMPARE(rig.port().rThreshold(), 6);
        QCOMPARE(rig.form.indicator(), Indicator::Connected);
    }
    // The command itself writes neither box; only a reply does.
    QCOMPARE(rig.text(Control("txtSetID", 0)), current);
    QCOMPARE(rig.text("txtStationID"), QStringLiteral("1"));
}

void TstDeviceAddress::replyDecoding_data()
{
    QTest::addColumn<QString>("request"); // "read", or the new address of a change from 1
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("threshold");   // 0: as the request armed it
    QTest::addColumn<QString>("address"); // empty: both boxes keep their text

    const auto row = [](const char *name, const char *request, const char *hex, const char *address,
                        int threshold = 0) {
        QTest::newRow(name) << QString::fromLatin1(request) << QByteArray::fromHex(hex) << threshold
                            << QString::fromLatin1(address);
    };
    row("read reply, byte 3 07", "read", "0125020750B1", "7");
    row("read reply, byte 3 00", "read", "012502001173", "0");
    row("read reply, byte 3 FF", "read", "012502FF5133", "255");
    // Only a sound reply re-points the tool; anything else leaves both boxes alone.
    row("read answered with another function", "read", "01060B0000054BED", "");
    row("read reply with a wrong CRC", "read", "0125020750B2", "");
    // The sensor answers a change with the echo of the request: the new address is byte 5.
    row("change echo 1 to 5", "5", "01060B0000054BED", "5");
    row("change echo 1 to 35", "35", "01060B000023CA37", "35");
    // Not confirmed before the echo's CRC came.
    row("change echo, first six bytes", "5", "01060B000005", "");
    row("change echo with a wrong CRC", "5", "01060B0000054BEE", "");
    row("change answered otherwise", "5", "01060B0100051A2D", "");
    row("fewer than 4 bytes", "read", "FA2502", "", 3);
    row("change echo without byte 5", "5", "01060B0000", "", 5);
    row("change reply of 4 bytes, not an echo", "5", "01060B07", "", 4);
}

void TstDeviceAddress::replyDecoding()
{
    QFETCH(QString, request);
    QFETCH(QByteArray, reply);
    QFETCH(int, threshold);
    QFETCH(QString, address);

    LinkRig rig;
    QVERIFY(rig.load());
    if (request == QLatin1String("read")) {
        QVERIFY(rig.c().click("cmdReadAdd"));
    } else {
        rig.form.setText(Control("txtSetID", 1), request);
        QVERIFY(rig.c().click("cmdChangeID"));
    }
    QCOMPARE(rig.sent(8).size(), 8);
    QCOMPARE(rig.form.takeMessages(), QStringList());
    if (threshold > 0) // a receive event that reads fewer bytes than a whole reply
        QCOMPARE(rig.port().setRThreshold(threshold), CommError::None);
    rig.form.setText(Control("txtSetID", 0), QStringLiteral("8"));
    rig.form.setText("txtStationID", QStringLiteral("9"));

    QVERIFY(rig.feed(reply));
    QTRY_COMPARE_WITH_TIMEOUT(rig.events->size(), 1, 5000);

    QCOMPARE(rig.eventBytes(0), reply);
    QCOMPARE(rig.text("txtState"), dumpText(reply));
    QCOMPARE(rig.text(Control("txtSetID", 0)), address.isEmpty() ? QStringLiteral("8") : address);
    QCOMPARE(rig.text("txtStationID"), address.isEmpty() ? QStringLiteral("9") : address);
    QCOMPARE(rig.state().CmdType, qint16(5));
    // Green only for a sound reply; an unsound one leaves the request waiting.
    QCOMPARE(rig.form.indicator(), address.isEmpty() ? Indicator::Yellow : Indicator::Connected);
}

void TstDeviceAddress::addressWalk_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("1 to 5") << 1 << 5;
    QTest::newRow("7 to 35") << 7 << 35;
}

void TstDeviceAddress::addressWalk()
{
    QFETCH(int, from);
    QFETCH(int, to);
    const QString oldAddress = QString::number(from);
    const QString newAddress = QString::number(to);

    SimProcess sim;
    QVERIFY(sim.start({"--address", oldAddress, "--noise", "0", "--seed", "1"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    rig.form.setText("txtStationID", QStringLiteral("9")); // no sensor there

    // The address read finds the sensor whatever txtStationID holds.
    QVERIFY(exchange(rig, "cmdReadAdd", 6));
    QCOMPARE(rig.text("txtCommand"), kReadAddressEcho);
    QCOMPARE(rig.text("txtStationID"), oldAddress);
    QCOMPARE(rig.text(Control("txtSetID", 0)), oldAddress);

    // The sensor answers the change with the echo of the request, from its old address.
    rig.form.setText(Control("txtSetID", 1), newAddress);
    QVERIFY(exchange(rig, "cmdChangeID", 8));
    const char change[] = {char(from), 0x06, 0x0B, 0x00, 0x00, char(to)};
    QCOMPARE(frameOf(rig.text("txtCommand")).left(6), QByteArray(change, sizeof change));
    QCOMPARE(rig.text("txtStationID"), newAddress);
    QCOMPARE(rig.text(Control("txtSetID", 0)), newAddress);

    // Measurement and calibration follow the new address without retyping it.
    rig.form.setText(Control("txtValue", 0), QStringLiteral("-"));
    QVERIFY(exchange(rig, "comDoOnce", 9));
    QCOMPARE(quint8(frameOf(rig.text("txtCommand"))[0]), quint8(to));
    QCOMPARE(rig.text(Control("txtValue", 0)), QStringLiteral("7.00"));

    QVERIFY(sim.command(QStringLiteral("point alkaline")));
    QVERIFY(exchange(rig, Control("cmdREAD", 1), 7));
    QCOMPARE(quint8(frameOf(rig.text("txtCommand"))[0]), quint8(to));
    QCOMPARE(rig.text(Control("txtsetValue", 1)), QStringLiteral("1500"));

    QVERIFY(exchange(rig, "cmdReadAdd", 6));
    QCOMPARE(rig.text("txtStationID"), newAddress);
    QCOMPARE(rig.form.takeMessages(), QStringList());
}

QTEST_GUILESS_MAIN(TstDeviceAddress)
#include "tst_deviceaddress.moc"
