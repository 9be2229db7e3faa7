/*
 * Follows one measurement query from the form's text fields to the line and its reply back into
 * the value boxes. A click either shows one message and sends nothing, or writes an 8-byte request
 * and sets the reply length to wait for. The reply's values are then placed by the start field as
 * it reads at that moment, not by the request. Each test that needs a form builds its own LinkRig
 * and loads it first, so no state passes between rows. Cut replies go straight to the decoder, and
 * the last test runs the whole way against a simulator process.
 */
#include "fixtures/linkrig.h"
#include "fixtures/simprocess.h"
#include "modbus/hex.h"

#include <QLocale>
#include <QTest>

namespace {
// These texts are compared whole, punctuation included. The first four say that the address, the
// function code, the data length or the start address is badly formatted.
const QString kAddress = QStringLiteral("你输入的设备地址格式有误!");
const QString kFunction = QStringLiteral("你输入的功能码格式有误!");
const QString kCount = QStringLiteral("你输入的数据长度格式有误!");
const QString kStart = QStringLiteral("你输入的起始地址格式有误!");
// Says that the right count is 1 to 7. It is for a count that is a number but out of range; one
// that is no number gets kCount.
const QString kCountRange = QStringLiteral("你输入的数据长度格式有误,正确的值应该为1-7!");
// The reply to the start-up query for two registers: four data bytes, 02 BC (700) and 00 00, then
// the CRC.
const QByteArray kStartupReply = QByteArray::fromHex("01030402BC00003A6F");
constexpr Rgb kRed = rgb(255, 0, 0);
constexpr Rgb kBlack = rgb(0, 0, 0);
} // namespace

class TstMeasurement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void query_data();
    void query();
    void decode_data();
    void decode();
    void slotText_data();
    void slotText();
    void replyPlacedByTheStartFieldAsItReadsThen();
    void oneQueryAgainstTheSimulator_data();
    void oneQueryAgainstTheSimulator();
};

// Qt Test calls this by its name before the first test, so the comma locale also holds while typed
// numbers such as 7.9 are read.
void TstMeasurement::initTestCase()
{
    // The displayed values keep a point whatever the system's number format.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TstMeasurement::query_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message"); // empty: the query is sent
    QTest::addColumn<QString>("frame");   // the echo, as written to the line

    // An empty message marks a row whose query must go out; its frame is spelled as the form shows
    // it, with a space after each byte.
    auto row = [](const char *name, const char *a, const char *f, const char *s, const char *n,
                  const QString &message, const char *frame) {
        QTest::newRow(name) << QString::fromUtf8(a) << QString::fromUtf8(f) << QString::fromUtf8(s)
                            << QString::fromUtf8(n) << message << QString::fromLatin1(frame);
    };
    row("start-up values", "1", "3", "0", "2", {}, "01 03 00 00 00 02 C4 0B ");
    row("count 8", "1", "3", "0", "8", kCountRange, "");
    row("count 0", "1", "3", "0", "0", kCountRange, "");
    row("count -1", "1", "3", "0", "-1", kCountRange, "");
    row("count 0.5 truncates to 0", "1", "3", "0", "0.5", kCountRange, "");
    // The count is cut, not rounded: 7.9 becomes 7 and passes, just as 0.5 becomes 0 and is
    // refused.
    row("count 7.9 is 7", "1", "3", "0", "7.9", {}, "01 03 00 00 00 07 04 08 ");
    row("count 1", "1", "3", "0", " 1 ", {}, "01 03 00 00 00 01 84 0A ");
    row("count letters", "1", "3", "0", "abc", kCount, "");
    // With several bad fields only the first in the order of checking is reported: address,
    // function, count, start, and the count's range last. The row with start "s" and count 9 pins
    // that last step.
    row("address and count not numbers", "x", "3", "0", "y", kAddress, "");
    row("function not a number", "1", "0x3", "0", "2", kFunction, "");
    row("function and start not numbers", "1", "f", "s", "2", kFunction, "");
    row("count and start not numbers", "1", "3", "s", "n", kCount, "");
    row("start not a number, count 9", "1", "3", "s", "9", kStart, "");
    row("start not a number", "1", "3", "", "2", kStart, "");
    // The function is rounded, with halves going to the even number: 3.5 gives 4 and 2.5 gives 2.
    // The address below is cut instead, so 2.9 gives 2.
    row("function 3.5 is 4", "1", "3.5", "0", "2", {}, "01 04 00 00 00 02 71 CB ");
    row("function 2.5 is 2", "1", "2.5", "0", "2", {}, "01 02 00 00 00 02 F9 CB ");
    row("address 2.9 is 2", "2.9", "3", "0", "2", {}, "02 03 00 00 00 02 C4 38 ");
    // An address too large for a byte becomes 0; it is not wrapped, which would give 44 (2C).
    row("address 300 is sent as 0", "300", "3", "0", "2", {}, "00 03 00 00 00 02 C5 DA ");
    row("address -0.5 is sent as 0", "-0.5", "3", "0", "2", {}, "00 03 00 00 00 02 C5 DA ");
    row("start 2, count 4", "1", "3", "2", "4", {}, "01 03 00 02 00 04 E5 C9 ");
    row("start 5", "1", "3", "5", "2", {}, "01 03 00 05 00 02 D4 0A ");
}

void TstMeasurement::query()
{
    QFETCH(QString, address);
    QFETCH(QString, function);
    QFETCH(QString, start);
    QFETCH(QString, count);
    QFETCH(QString, message);
    QFETCH(QString, frame);

    LinkRig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.form.takeMessages().isEmpty());
    rig.form.setText("txtStationID", address);
    rig.form.setText("txtFunID", function);
    rig.form.setText("txtStartID", start);
    rig.form.setText("txtDataLength", count);
    // The fields and SendText get marker values, so the checks below can tell what the click
    // cleared from what it left alone.
    rig.form.setText("txtState", QStringLiteral(" 01"));
    rig.form.setText("txtCommand", QStringLiteral("before"));
    rig.state().SendText = QStringLiteral("before");
    const Indicator indicator = rig.form.indicator();

    QVERIFY(rig.c().click("comDoOnce"));

    QVERIFY(rig.form.pictureShowVisible());
    if (!message.isEmpty()) {
        QCOMPARE(rig.form.takeMessages(), QStringList{message});
        // SendText is emptied even when the query is refused, while the command and state fields
        // keep their markers.
        QCOMPARE(rig.state().SendText, QString());
        QCOMPARE(rig.text("txtCommand"), QStringLiteral("before"));
        QCOMPARE(rig.text("txtState"), QStringLiteral(" 01"));
        QCOMPARE(rig.state().CmdType, qint16(0));
        QCOMPARE(rig.state().RecvLength, qint16(0));
        // A refused query leaves the port's threshold at 1 and sets no reply length.
        QCOMPARE(rig.port().rThreshold(), 1);
        QCOMPARE(rig.form.indicator(), indicator);
        QCOMPARE(rig.sent(1, 300), QByteArray());
        return;
    }
    const QByteArray bytes = QByteArray::fromHex(frame.toLatin1());
    QCOMPARE(rig.form.takeMessages(), QStringList());
    QCOMPARE(rig.sent(8), bytes);
    QCOMPARE(rig.text("txtCommand"), frame);
    QCOMPARE(rig.state().SendText, frame);
    QCOMPARE(rig.text("txtState"), QString());
    QCOMPARE(rig.state().CmdType, qint16(1));
    // Two bytes a register plus address, function, byte count and two CRC bytes: 9 for count 2, 19
    // for count 7. The count's low byte is enough, as no count above 7 is sent.
    const int length = 2 * quint8(bytes[5]) + 5;
    QCOMPARE(rig.state().RecvLength, qint16(length));
    QCOMPARE(rig.port().rThreshold(), length);
    QCOMPARE(rig.form.indicator(), Indicator::Yellow);
}

void TstMeasurement::decode_data()
{
    QTest::addColumn<QString>("start"); // txtStartID when the reply is decoded
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("texts");   // txtValue(0) to (3) afterwards; "old" kept
    // Black is counted from box 0 by the number of values decoded, wherever their texts go: with
    // start 2 and count 4 the texts land in boxes 2 and 3, but boxes 0 and 1 turn black.
    QTest::addColumn<QList<bool>>("blacked"); // which of them were set black

    const QStringList none{"old", "old", "old", "old"};
    const QList<bool> first{true, false, false, false};
    const QList<bool> two{true, true, false, false};
    const QList<bool> all{true, true, true, true};
    // Every other register is shown: 02BC, 1B71, 01F4 and FFFF give 7.00, 70.25, 0.500 and 655.35,
    // while 09E6, 0001 and 0002 are passed over.
    const QByteArray seven = QByteArray::fromHex("01030E02BC09E61B71000101F40002FFFF0EEB");
    const QByteArray four = QByteArray::fromHex("0103081B71000500190003E9A9");

    QTest::newRow("count 2, start 0")
        << "0" << kStartupReply << QStringList{"7.00", "old", "old", "old"} << first;
    QTest::newRow("count 7, start 0")
        << "0" << seven << QStringList{"7.00", "70.25", "0.500", "655.35"} << all;
    QTest::newRow("count 7, start 1 places like 0")
        << "1" << seven << QStringList{"7.00", "70.25", "0.500", "655.35"} << all;
    // Four registers give two values, 1B71 (7025) and 0019 (25). Slot 2 has three decimals and
    // slot 3 two, hence 7.025 and 0.25.
    QTest::newRow("count 4, start 2")
        << "2" << four << QStringList{"old", "old", "7.025", "0.25"} << two;
    QTest::newRow("count 7, start 3: slots 4 to 7 have no box") << "3" << seven << none << all;
    // A value that falls on no box writes no text, yet box 0 still turns black for it.
    QTest::newRow("count 2, start 5: no slot written") << "5" << kStartupReply << none << first;
    QTest::newRow("count 7, start -1: negative slots") << "-1" << seven << none << all;
    QTest::newRow("start not a number places like 0")
        << "x" << kStartupReply << QStringList{"7.00", "old", "old", "old"} << first;
    QTest::newRow("start 2.9 places like 2")
        << "2.9" << four << QStringList{"old", "old", "7.025", "0.25"} << two;
    // Byte 2 claims 8 bytes; a byte not received leaves its holder with the byte it held.
    QTest::newRow("second pair missing: holders keep 02 BC")
        << "0" << QByteArray::fromHex("01030802BC0000") << QStringList{"7.00", "7.00", "old", "old"}
        << two;
    // Only the high byte of the second value came: 12 joins the BC left from the first to make
    // 12BC, 4796, shown as 47.96.
    QTest::newRow("second pair half there: hi 12, lo keeps BC")
        << "0" << QByteArray::fromHex("01030802BC000012")
        << QStringList{"7.00", "47.96", "old", "old"} << two;
    QTest::newRow("no register at all: holders 0")
        << "0" << QByteArray::fromHex("010304") << QStringList{"0.00", "old", "old", "old"}
        << first;
    QTest::newRow("byte count 0: nothing")
        << "0" << QByteArray::fromHex("010300") << none << QList<bool>{false, false, false, false};
}

void TstMeasurement::decode()
{
    QFETCH(QString, start);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, blacked);

    LinkRig rig;
    QVERIFY(rig.load());
    for (int k = 0; k < 4; ++k) {
        // The text "old" and the colour red show afterwards which boxes were written and which
        // only recoloured.
        rig.form.setText(Control("txtValue", k), QStringLiteral("old"));
        rig.form.setTextColour(Control("txtValue", k), kRed);
    }
    rig.form.setText("txtStartID", start);

    Readings readings;
    // The request is the same in all rows, start 0 and count 7. What varies is the start field,
    // which places the values, and the reply's byte 2, which tells how many there are.
    rig.c().measurement().decode(SendBuf{1, 3, 0, 0, 0, 7}, reply, readings);

    for (int k = 0; k < 4; ++k) {
        QCOMPARE(rig.text(Control("txtValue", k)), texts[k]);
        // The reply's readings are the slots it wrote, each shown as its text.
        const auto r = readingOf(readings, Reading::kMeasured[k]);
        // A slot without a reading must have kept "old", so the readings and the boxes are held to
        // agree both ways.
        QCOMPARE(r ? r->text() : QStringLiteral("old"), texts[k]);
        QCOMPARE(rig.form.textColour(Control("txtValue", k)), blacked[k] ? kBlack : kRed);
    }
    QCOMPARE(rig.form.takeMessages(), QStringList());
}

// The slot alone sets the decimals: two for slots 0, 1 and 3, three for slot 2, none for slot 6.
// Small values are padded with zeros, so 5 reads 0.05.
void TstMeasurement::slotText_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("pH 700") << 0 << 700 << "7.00";
    QTest::newRow("pH 5") << 0 << 5 << "0.05";
    QTest::newRow("pH 0") << 0 << 0 << "0.00";
    // The largest register value stays positive: it is read as unsigned.
    QTest::newRow("pH 65535") << 0 << 65535 << "655.35";
    QTest::newRow("temperature 2534") << 1 << 2534 << "25.34";
    QTest::newRow("slot 2: 25") << 2 << 25 << "0.025";
    QTest::newRow("slot 2: 7025") << 2 << 7025 << "7.025";
    QTest::newRow("slot 2: 65535") << 2 << 65535 << "65.535";
    QTest::newRow("slot 3: 10132") << 3 << 10132 << "101.32";
    QTest::newRow("slot 6: whole") << 6 << 65535 << "65535";
}

void TstMeasurement::slotText()
{
    QFETCH(int, slot);
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(Measurement::slotText(slot, quint16(value)), text);
}

void TstMeasurement::replyPlacedByTheStartFieldAsItReadsThen()
{
    LinkRig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.c().click("comDoOnce"));
    QCOMPARE(rig.sent(8), QByteArray::fromHex("010300000002C40B"));
    // The query went out with start 0, and the field changes before the reply is fed. The value
    // 700 must then go to slot 2 with that slot's three decimals, as 0.700, and box 0 must stay as
    // it was.
    rig.form.setText("txtStartID", QStringLiteral("2"));
    const QString zero = rig.text(Control("txtValue", 0));

    QVERIFY(rig.feed(kStartupReply));

    QCOMPARE(rig.events->size(), 1);
    QCOMPARE(rig.text(Control("txtValue", 2)), QStringLiteral("0.700"));
    QCOMPARE(rig.text(Control("txtValue", 0)), zero);
    QCOMPARE(rig.form.indicator(), Indicator::Connected);
}

void TstMeasurement::oneQueryAgainstTheSimulator_data()
{
    QTest::addColumn<QString>("ph");
    QTest::addColumn<QString>("register0"); // as the reply carries it, high byte first
    // The register holds the pH times 100: 700 is 02BC, 401 is 0191 and 918 is 0396.
    QTest::newRow("neutral") << "7.00"
                             << " 02 BC";
    QTest::newRow("acid buffer") << "4.01"
                                 << " 01 91";
    QTest::newRow("alkaline buffer") << "9.18"
                                     << " 03 96";
}

void TstMeasurement::oneQueryAgainstTheSimulator()
{
    QFETCH(QString, ph);
    QFETCH(QString, register0);

    SimProcess sim;
    // Noise is set to 0 so that the pH shown can be compared exactly with the one set.
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--seed", "1"}));
    QVERIFY(sim.command(QStringLiteral("ph ") + ph));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    // Read after loading, so the check below needs only the difference and no particular starting
    // value.
    const int count = rig.text("lblErrCounter").toInt();

    QVERIFY(rig.c().click("comDoOnce"));
    QCOMPARE(rig.text("txtCommand"), QStringLiteral("01 03 00 00 00 02 C4 0B "));
    // Checked before the wait below, while the query is still unanswered.
    QCOMPARE(rig.form.indicator(), Indicator::Yellow);

    QVERIFY(rig.events->wait(5000));
    QCOMPARE(rig.events->size(), 1);
    QCOMPARE(rig.eventBytes(0).size(), 9);
    // Only the start of the reply is pinned, up to register 0; the second register and the CRC are
    // left open.
    QVERIFY(rig.text("txtState").startsWith(QStringLiteral(" 01 03 04") + register0));
    QCOMPARE(rig.text(Control("txtValue", 0)), ph);
    // Despite its name, this counter goes up by one here for a query that was answered and shown
    // without a message.
    QCOMPARE(rig.text("lblErrCounter"), QString::number(count + 1));
    QCOMPARE(rig.form.indicator(), Indicator::Connected);
    QCOMPARE(rig.form.takeMessages(), QStringList());
}

QTEST_GUILESS_MAIN(TstMeasurement)
#include "tst_measurement.moc"
