/*
 * Presses the calibration buttons of a headless form and checks what leaves the serial line, what
 * a reply does to the fields, and how the coefficient is worked out from two readings. Most tests
 * are table-driven: a function ending in _data fills the rows, and the function of the same name
 * runs once per row on a LinkRig of its own, so no state passes between rows. In those tests the
 * test itself plays the sensor, taking the request with sent() and answering with feed(). The last
 * test runs a simulator process instead and goes through the whole procedure. A request has to be
 * drained with sent() before a later check that nothing more was sent can mean anything.
 */
#include "fixtures/linkrig.h"
#include "fixtures/simprocess.h"
#include "modbus/hex.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>

// Expected frames and words below were worked out apart from this code: the CRCs with a
// bitwise CRC-16/MODBUS, the words with IEEE single-precision arithmetic step by step.

namespace {
// Both message texts are compared in full, so a change of wording in the form fails these tests.
const QString kBadValue = QStringLiteral("你输入的值有误!");
const QString kPortClosed = QStringLiteral("打开串口出错，请确定串口是否已被占用");

// "txtsetValue(0)" -> {"txtsetValue", 0}
Control controlOf(const QString &spelled)
{
    // Anchored at both ends, so a name without a numeric index, such as txtStartID, does not match
    // and becomes a plain Control.
    static const QRegularExpression indexed(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = indexed.match(spelled);
    return m.hasMatch() ? Control(m.captured(1), m.captured(2).toInt()) : Control(spelled);
}

// Types "control=text" entries into the form.
void type(HeadlessForm &form, const QStringList &entries)
{
    for (const QString &e : entries) {
        // Splits at the first equals sign: "txtsetValue(0)=" types an empty text. Every entry
        // needs the sign, because with an index of -1 both left() and mid() would return the whole
        // entry.
        const qsizetype eq = e.indexOf(QLatin1Char('='));
        form.setText(controlOf(e.left(eq)), e.mid(eq + 1));
    }
}

QByteArray frameOf(const QString &echo)
{
    // fromHex skips the blanks, so the echo "01 03 00 04 00 01 C5 CB " turns into the eight bytes
    // expected on the line.
    return QByteArray::fromHex(echo.toLatin1());
}

// A parameter reply of one register, with its CRC.
QByteArray registerReply(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// One exchange, logged; waiting for the whole reply matters: a request sent while the write's
// echo still arrives would take its last bytes for the start of its own reply.
bool exchange(LinkRig &rig, const Control &button, const QString &shownField, int replyLength)
{
    // The result is kept until the fields are logged, so a missing reply still leaves its field
    // contents in the test output.
    const bool answered = rig.exchange(button, replyLength);
    qInfo().noquote() << button.objectName() << "| txtCommand:" << rig.text("txtCommand")
                      << "| txtState:" << rig.text("txtState") << "|" << shownField
                      << rig.text(controlOf(shownField));
    return answered;
}
} // namespace

// Qt Test finds the private slots by name and pairs each _data slot with the test it feeds.
class TstCalibration : public QObject {
    Q_OBJECT
private slots:
    void requestFrames_data();
    void requestFrames();
    void refusedWrites_data();
    void refusedWrites();
    void paramIndex_data();
    void paramIndex();
    void replyDecoding_data();
    void replyDecoding();
    void coefficient_data();
    void coefficient();
    void writtenFormIgnoresLocale();
    void calibrationWalk_data();
    void calibrationWalk();
};

void TstCalibration::requestFrames_data()
{
    // Columns are matched by position: the row lambda below must stream button, typed and echo in
    // this order.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("echo");

    const QString coef = QStringLiteral("cmdREADS");
    const QString point1 = QStringLiteral("cmdREAD(1)");
    const QString point2 = QStringLiteral("cmdREAD(2)");
    const QString write = QStringLiteral("cmdSet(0)");
    const auto row = [](const char *name, const QString &button, const QStringList &typed,
                        const char *echo) {
        QTest::newRow(name) << button << typed << QString::fromLatin1(echo);
    };
    // Start-up fields: address 1, function 3, start 0, row 0 "1.0000".
    row("coefficient read", coef, {}, "01 03 00 04 00 01 C5 CB ");
    // Both point reads ask for register 1, the start plus 1, so their frames are identical. Only
    // the remembered ParamIndex decides which row takes the reply.
    row("point read, row 1", point1, {}, "01 03 00 01 00 01 D5 CA ");
    row("point read, row 2", point2, {}, "01 03 00 01 00 01 D5 CA ");
    // 1.0000 x 100 = 100 = 0x64, written with function 6 to register 0A 04.
    row("write 1.0000", write, {}, "01 06 0A 04 00 64 CA 38 ");
    // The start register moves the reads, never the write.
    row("coefficient read, start 10", coef, {"txtStartID=10"}, "01 03 00 0E 00 01 E5 C9 ");
    // The fraction is cut off, not rounded: 10.9 counts as 10, and 10 + 4 = 14 = 0x0E.
    row("coefficient read, start 10.9", coef, {"txtStartID=10.9"}, "01 03 00 0E 00 01 E5 C9 ");
    row("write, start 10", write, {"txtStartID=10"}, "01 06 0A 04 00 64 CA 38 ");
    // 254 + 1 = 255 still fits the low byte of the register.
    row("point read, start 254", point1, {"txtStartID=254"}, "01 03 00 FF 00 01 B4 3A ");
    // 255 + 1 = 256 leaves 00 in the low byte, and nothing is carried into the high byte.
    row("point read, start 255", point1, {"txtStartID=255"}, "01 03 00 00 00 01 84 0A ");
    row("coefficient read, start 251", coef, {"txtStartID=251"}, "01 03 00 FF 00 01 B4 3A ");
    // The same wrap for the coefficient register: 252 + 4 = 256 goes out as 00 00.
    row("coefficient read, start 252", coef, {"txtStartID=252"}, "01 03 00 00 00 01 84 0A ");
    // Text that is no number gives register 0 itself, not 0 + 4.
    row("coefficient read, start not a number", coef, {"txtStartID=x"}, "01 03 00 00 00 01 84 0A ");
    // The reads take the typed function code, nearest with ties to even; the write uses 6.
    row("coefficient read, function 4", coef, {"txtFunID=4"}, "01 04 00 04 00 01 70 0B ");
    row("point read, function 4", point2, {"txtFunID=4"}, "01 04 00 01 00 01 60 0A ");
    row("write, function 4", write, {"txtFunID=4"}, "01 06 0A 04 00 64 CA 38 ");
    // The two halves show the tie rule: 3.5 goes up to 4, while 2.5 goes down to 2.
    row("function 3.5", coef, {"txtFunID=3.5"}, "01 04 00 04 00 01 70 0B ");
    row("function 2.5", coef, {"txtFunID=2.5"}, "01 02 00 04 00 01 F8 0B ");
    // A read with an unreadable address still goes out, to address 0. A write refuses the same
    // text, as refusedWrites_data expects.
    row("read, address not a number", coef, {"txtStationID=ab"}, "00 03 00 04 00 01 C4 1A ");
    row("read, address 5", coef, {"txtStationID=5"}, "05 03 00 04 00 01 C4 4F ");
    // Write words: v as single, v x 100 as single, + 65536 as single, ties to even.
    row("write 1.125 (112.5 to 112)", write, {"txtsetValue(0)=1.125"}, "01 06 0A 04 00 70 CA 37 ");
    // 137.5 lies midway between 137 and 138 and goes to the even 138 = 0x8A. Rounding halves down
    // would give 137.
    row("write 1.375 (137.5 to 138)", write, {"txtsetValue(0)=1.375"}, "01 06 0A 04 00 8A 4A 74 ");
    row("write 10", write, {"txtsetValue(0)=10"}, "01 06 0A 04 03 E8 CB 6D ");
    // Negative values have 65536 added: -0.01 x 100 = -1, and 65536 - 1 = 65535 = FF FF.
    row("write -0.01", write, {"txtsetValue(0)=-0.01"}, "01 06 0A 04 FF FF CA 63 ");
    // -0.51 + 65536 = 65535.49, just under the tie, so it still rounds down to a word that fits.
    // The refused -0.005 is its neighbour.
    row("write -0.0051", write, {"txtsetValue(0)=-0.0051"}, "01 06 0A 04 FF FF CA 63 ");
    // 65535 is the largest word, reached here from a positive value and above from a negative one.
    row("write 655.35", write, {"txtsetValue(0)=655.35"}, "01 06 0A 04 FF FF CA 63 ");
    // -65536 + 65536 = 0, the lowest word a negative value can give and still be sent.
    row("write -655.36 (wraps to 0)", write, {"txtsetValue(0)=-655.36"},
        "01 06 0A 04 00 00 CB D3 ");
    row("write with blanks around", write, {"txtsetValue(0)= 1.125 "}, "01 06 0A 04 00 70 CA 37 ");
    // Single precision tells these apart from double: 0.545 x 100 is 54.5 in single
    // (double: 54.500000000000007), 0.295 x 100 is 29.499998 (double: 29.5).
    row("write 0.545 (single 54.5 to 54)", write, {"txtsetValue(0)=0.545"},
        "01 06 0A 04 00 36 4B C5 ");
    row("write 0.575 (single 57.5 to 58)", write, {"txtsetValue(0)=0.575"},
        "01 06 0A 04 00 3A 4B C0 ");
    row("write 0.295 (single 29.499998 to 29)", write, {"txtsetValue(0)=0.295"},
        "01 06 0A 04 00 1D 0B DA ");
    row("write 1.015 (single 101.5 to 102)", write, {"txtsetValue(0)=1.015"},
        "01 06 0A 04 00 66 4B F9 ");
    // -655.325 x 100 = -65532.5, and adding 65536 gives 3.5, which goes to the even 4.
    row("write -655.325 (single sum 3.5 to 4)", write, {"txtsetValue(0)=-655.325"},
        "01 06 0A 04 00 04 CA 10 ");
    // The address is cut like the start register: 255.9 becomes 255 = FF, whereas 300 is refused.
    row("write, address 255.9", write, {"txtStationID=255.9"}, "FF 06 0A 04 00 64 DF E6 ");
}

void TstCalibration::requestFrames()
{
    QFETCH(QString, button);
    QFETCH(QStringList, typed);
    QFETCH(QString, echo);

    LinkRig rig;
    QVERIFY(rig.load());
    type(rig.form, typed);
    // The button's name alone selects the expected state below; the table has no column for it.
    const bool write = button.startsWith(QLatin1String("cmdSet"));

    QVERIFY(rig.c().click(controlOf(button)));

    QCOMPARE(rig.form.takeMessages(), QStringList());
    QCOMPARE(rig.text("txtCommand"), echo);
    // The bytes are compared as well as the echo field, so a display that differs from the line
    // would be noticed.
    QCOMPARE(rig.sent(8), frameOf(echo));
    QCOMPARE(rig.state().CmdType, qint16(write ? 3 : 2));
    // A reply of one register has seven bytes: address, function, byte count, two data bytes and
    // two of CRC. A write waits for six bytes of its echo.
    QCOMPARE(rig.state().RecvLength, qint16(write ? 6 : 7));
    QCOMPARE(rig.port().rThreshold(), write ? 6 : 7);
    // No reply has been fed yet: a read stays yellow until one is decoded, while a write shows
    // Connected as soon as it is sent.
    QCOMPARE(rig.form.indicator(), write ? Indicator::Connected : Indicator::Yellow);
}

void TstCalibration::refusedWrites_data()
{
    QTest::addColumn<QStringList>("typed");
    const auto row = [](const char *name, const QStringList &typed) {
        QTest::newRow(name) << typed;
    };
    // Beyond the range check.
    row("70000", {"txtsetValue(0)=70000"});
    // Refused by the range check although it is negative, so the check works on both sides.
    row("-70000", {"txtsetValue(0)=-70000"});
    row("1e39, beyond single precision", {"txtsetValue(0)=1e39"});
    row("65535.5", {"txtsetValue(0)=65535.5"});
    // Within it, but the word falls outside 0..65535.
    row("65535 (word 6553500)", {"txtsetValue(0)=65535"});
    // 700 passes the range check, but 700 x 100 = 70000 is more than a 16-bit word holds.
    row("700 (word 70000)", {"txtsetValue(0)=700"});
    // -70000 + 65536 = -4464: one added turn does not bring the word back to zero or above.
    row("-700 (word -4464)", {"txtsetValue(0)=-700"});
    // -0.1 + 65536 = 65535.9 rounds to 65536, one above the largest word, so a tiny negative value
    // is refused rather than sent as 0.
    row("-0.001 (word 65536)", {"txtsetValue(0)=-0.001"});
    row("-0.005 (65535.5 ties to 65536)", {"txtsetValue(0)=-0.005"});
    row("655.355 (65535.5 ties to 65536)", {"txtsetValue(0)=655.355"});
    // Not a number.
    row("letters", {"txtsetValue(0)=abc"});
    row("empty", {"txtsetValue(0)="});
    // Only a decimal point is understood, whatever the desktop's locale; writtenFormIgnoresLocale
    // covers the output side.
    row("decimal comma", {"txtsetValue(0)=1,5"});
    // An address field that gives no byte.
    row("address letters", {"txtStationID=ab"});
    // 300 does not fit the address byte and is not wrapped to 44.
    row("address 300", {"txtStationID=300"});
    row("address -1", {"txtStationID=-1"});
}

void TstCalibration::refusedWrites()
{
    QFETCH(QStringList, typed);

    LinkRig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.c().click("cmdREADS")); // a previous request whose state must stay
    // Takes the read's eight bytes off the line, so that the last check sees only what the refused
    // write might send.
    QCOMPARE(rig.sent(8).size(), 8);
    // Planted text: a refusal that cleared or rewrote the reply field would be noticed.
    rig.form.setText("txtState", QStringLiteral(" 01 03 02"));
    const QString echo = rig.text("txtCommand");
    const QString sendText = rig.state().SendText;
    const int threshold = rig.port().rThreshold();
    type(rig.form, typed);

    QVERIFY(rig.c().click(Control("cmdSet", 0)));

    QCOMPARE(rig.form.takeMessages(), QStringList{kBadValue});
    // From here on, each value must be the one the earlier read left. A refused write that had
    // already set CmdType 3 or a threshold of 6 would spoil the decoding of a reply still to come.
    QCOMPARE(rig.text("txtCommand"), echo);
    QCOMPARE(rig.text("txtState"), QStringLiteral(" 01 03 02"));
    QCOMPARE(rig.state().SendText, sendText);
    QCOMPARE(rig.state().CmdType, qint16(2));
    QCOMPARE(rig.state().RecvLength, qint16(7));
    QCOMPARE(rig.port().rThreshold(), threshold);
    QCOMPARE(rig.form.indicator(), Indicator::Yellow);
    // One byte is asked for and none may come.
    QCOMPARE(rig.sent(1, 300), QByteArray());
}

void TstCalibration::paramIndex_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("open");
    // ParamIndex names the row that receives the next reply, 0 for the coefficient and 1 or 2 for
    // the points.
    QTest::addColumn<int>("paramIndex"); // after the click; row 2 was read before

    QTest::newRow("point read 1, open") << "cmdREAD(1)" << true << 1;
    // A point read moves the index even when the port is closed.
    QTest::newRow("point read 1, closed") << "cmdREAD(1)" << false << 1;
    QTest::newRow("point read 2 after 1, closed") << "cmdREAD(2)" << false << 2;
    QTest::newRow("coefficient read, open") << "cmdREADS" << true << 0;
    // A coefficient read sets the index to 0 only with the port open; closed, it leaves the
    // earlier 2 standing.
    QTest::newRow("coefficient read, closed") << "cmdREADS" << false << 2;
    // A write has no reply to place in a row, so it leaves the index alone in both cases.
    QTest::newRow("write, open") << "cmdSet(0)" << true << 2;
    QTest::newRow("write, closed") << "cmdSet(0)" << false << 2;
}

void TstCalibration::paramIndex()
{
    QFETCH(QString, button);
    QFETCH(bool, open);
    QFETCH(int, paramIndex);

    LinkRig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.c().click(Control("cmdREAD", 2)));
    const QString previousEcho = rig.text("txtCommand");
    QCOMPARE(rig.sent(8), frameOf(previousEcho));
    // The index is already 2 at this point. Reading row 1 first moves it away, otherwise a click
    // that did nothing would pass. Both point frames are equal, so previousEcho stays valid.
    if (button == QLatin1String("cmdREAD(2)"))
        QVERIFY(rig.c().click(Control("cmdREAD", 1)) && rig.sent(8).size() == 8);
    // Closed on the port object and not with a form button, so the click below meets a port that
    // is already shut.
    if (!open)
        QCOMPARE(rig.port().setPortOpen(false), CommError::None);
    const bool write = button.startsWith(QLatin1String("cmdSet"));

    QVERIFY(rig.c().click(controlOf(button)));

    QCOMPARE(rig.state().ParamIndex, qint16(paramIndex));
    if (open) {
        QCOMPARE(rig.form.takeMessages(), QStringList());
        QCOMPARE(rig.sent(8), frameOf(rig.text("txtCommand")));
        return;
    }
    if (write) {
        // Sequence B: built and echoed, red, no message, nothing sent, CommReady kept.
        QCOMPARE(rig.form.takeMessages(), QStringList());
        QCOMPARE(rig.text("txtCommand"), QStringLiteral("01 06 0A 04 00 64 CA 38 "));
        QCOMPARE(rig.state().CmdType, qint16(3));
        QVERIFY(rig.state().CommReady);
    } else {
        // A closed read differs from a closed write in three ways: it shows a message, keeps the
        // previous echo and clears CommReady.
        QCOMPARE(rig.form.takeMessages(), QStringList{kPortClosed});
        QCOMPARE(rig.text("txtCommand"), previousEcho);
        QCOMPARE(rig.state().CmdType, qint16(2));
        QVERIFY(!rig.state().CommReady);
    }
    QCOMPARE(rig.form.indicator(), Indicator::NotConnected);
}

void TstCalibration::replyDecoding_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("threshold"); // 0: as the read armed it
    QTest::addColumn<QString>("shown"); // empty: an unsound reply, every row unchanged

    // A threshold of 0 leaves the value the click armed. Only the replies cut short need another
    // one.
    const auto row = [](const char *name, int r, const char *hex, const char *shown,
                        int threshold = 0) {
        QTest::newRow(name) << r << registerReply(hex) << threshold << QString::fromUtf8(shown);
    };
    // 01F4 = 500, divided by 100 and shown with three decimals.
    row("row 0, 500", 0, "01030201F4B853", "5.000");
    row("row 0, 100", 0, "0103020064B9AF", "1.000");
    row("row 0, 20", 0, "0103020014B84B", "0.200");
    row("row 0, 0", 0, "0103020000B844", "0.000");
    row("row 0, 65535", 0, "010302FFFFB9F4", "655.350");
    // Words 12 to 15 are not shown as numbers: the rows here and below expect 1, 2, 4 and 8 for
    // them. By the usual scaling 12 would read 0.120.
    row("row 0, 12", 0, "010302000CB841", "1");
    row("row 0, 15", 0, "010302000FF840", "8");
    // Only the awaited one register is believed.
    row("row 0, two registers", 0, "01030401F4000CBA38", "");
    // Rows 1 and 2 show the word unscaled: 04D2 = 1234.
    row("row 1, 1234", 1, "01030204D23AD9", "1234");
    row("row 1, 0", 1, "0103020000B844", "0");
    row("row 1, 13", 1, "010302000D7981", "2");
    row("row 1, 65535", 1, "010302FFFFB9F4", "65535");
    row("row 2, 1234", 2, "01030204D23AD9", "1234");
    row("row 2, 14", 2, "010302000E3980", "4");
    row("row 2, 12", 2, "010302000CB841", "1");
    // A reply cut short is not decoded.
    row("row 1, four bytes", 1, "01030205", "", 4);
    row("row 1, three bytes", 1, "010302", "", 3);
    // The sound reply for 500 with its last byte changed from 53 to 54.
    row("row 0, wrong CRC", 0, "01030201F4B854", "");
}

void TstCalibration::replyDecoding()
{
    QFETCH(int, row);
    QFETCH(QByteArray, reply);
    QFETCH(int, threshold);
    QFETCH(QString, shown);

    LinkRig rig;
    QVERIFY(rig.load());
    QVERIFY(rig.c().click(row == 0 ? Control("cmdREADS") : Control("cmdREAD", row)));
    QCOMPARE(rig.sent(8).size(), 8);
    // Has to follow the click, which arms seven bytes and would overwrite it. With seven armed, a
    // reply of three or four bytes would raise no receive event and the wait below would time out.
    if (threshold > 0) // a receive event that reads fewer bytes than a whole reply
        QCOMPARE(rig.port().setRThreshold(threshold), CommError::None);
    QStringList before;
    for (int r = 0; r <= 2; ++r)
        before << rig.text(Control("txtsetValue", r));

    QVERIFY(rig.feed(reply));
    QTRY_COMPARE_WITH_TIMEOUT(rig.events->size(), 1, 5000);

    QCOMPARE(rig.eventBytes(0), reply);
    // The received bytes are displayed even when they are not decoded.
    QCOMPARE(rig.text("txtState"), dumpText(reply));
    // Only the awaited row may change. After an unsound reply all three must still hold their
    // earlier texts.
    for (int r = 0; r <= 2; ++r)
        QCOMPARE(rig.text(Control("txtsetValue", r)),
                 r == row && !shown.isEmpty() ? shown : before[r]);
    QCOMPARE(rig.state().ParamIndex, qint16(row));
    QCOMPARE(rig.state().CmdType, qint16(2));
    // An unsound reply leaves the indicator yellow, as the request had set it.
    QCOMPARE(rig.form.indicator(), shown.isEmpty() ? Indicator::Yellow : Indicator::Connected);
}

void TstCalibration::coefficient_data()
{
    // The result is (A - B) / (VH - VL). VH counts with its whole part times 100, VL as VL x 100
    // with the fraction cut off.
    QTest::addColumn<QStringList>("inputs"); // A, B, VH, VL
    QTest::addColumn<QString>("shown");      // empty: refused, row 0 unchanged

    const auto row = [](const char *name, const QStringList &in, const char *shown) {
        QTest::newRow(name) << in << QString::fromLatin1(shown);
    };
    // 9.18 counts as 900 and 4.01 as 401, so 1000 / 499 = 2.004008.
    row("worked example", {"2000", "1000", "9.18", "4.01"}, "2.004008");
    // 65000 - 65535 = -535, and (300 + 535) / 499 = 1.673347.
    row("B above 32768 wraps by 65535", {"300", "65000", "9.18", "4.01"}, "1.673347");
    // 32768 is the last B taken as it stands: (1000 - 32768) / 499 = -63.66333. One more and it
    // wraps, which turns the sign of the result.
    row("B 32768 does not wrap", {"1000", "32768", "9.18", "4.01"}, "-63.66333");
    row("B 32769 wraps", {"0", "32769", "9.18", "4.01"}, "65.66333");
    row("A is never wrapped", {"40000", "1000", "9.18", "4.01"}, "78.15631");
    // 4.1 x 100 falls just below 410 in binary arithmetic and is cut to 409: 1000 / 491 = 2.03666.
    row("VL 4.1 counts as 409", {"2000", "1000", "9.18", "4.1"}, "2.03666");
    // 2500 / (900 - 400) = 5, shown without trailing zeros.
    row("VH 9.99 counts as 900, whole result", {"3000", "500", "9.99", "4.00"}, "5");
    row("initial texts", {"0.00", "1", "9.18", "4.01"}, "-0.002004008");
    row("negative denominator", {"1000", "0", "4", "9.18"}, "-1.930502");
    // 0 / -518 is a negative zero in floating point; it has to appear as "0", not "-0".
    row("zero over a negative denominator", {"5", "5", "4", "9.18"}, "0");
    row("blanks around", {" 2000 ", "1000 ", " 9.18", "4.01"}, "2.004008");
    row("exponent input", {"2e3", "1E3", "9.18", "4.01"}, "2.004008");
    // Outside the usual range: seven significant digits in exponent form.
    row("below 0.0001", {"1000.005", "1000", "9.18", "4.01"}, "1.002004e-05");
    row("eight integer digits", {"1e10", "0", "9.18", "4.01"}, "2.004008e+07");
    // 2469133 / (900 - 898) = 1234566.5. Rounding the tie to even would show 1234566.
    row("seven integer digits, tie rounds away from zero", {"2469133", "0", "9.18", "8.98"},
        "1234567");
    // 2147483600 - 401 still fits a signed 32-bit integer; the 3e7 row further down does not.
    row("largest denominator", {"2e15", "0", "21474836", "4.01"}, "931322.8");
    row("near the single-precision limit", {"1.6e41", "0", "9.18", "4.01"}, "3.206413e+38");
    // No defined result.
    row("A not a number", {"abc", "1000", "9.18", "4.01"}, "");
    row("B empty", {"2000", "", "9.18", "4.01"}, "");
    row("VH with a decimal comma", {"2000", "1000", "9,18", "4.01"}, "");
    row("VL not a number", {"2000", "1000", "9.18", "x"}, "");
    // 4.5 and 4.0 both count as 400, so two different texts can still give a zero denominator.
    row("denominator 0", {"2000", "1000", "4.5", "4.0"}, "");
    row("denominator above 32 bits", {"2000", "1000", "3e7", "4.01"}, "");
    row("denominator below 32 bits", {"2000", "1000", "-3e7", "4.01"}, "");
    // 1e307 x 100 overflows even double precision.
    row("denominator infinite", {"2000", "1000", "9.18", "1e307"}, "");
    // 1.7e41 / 499 is about 3.407e38, just over the single-precision maximum of about 3.403e38;
    // the 1.6e41 row stays below it.
    row("quotient beyond single precision", {"1.7e41", "0", "9.18", "4.01"}, "");
    row("difference infinite", {"1e308", "-1e308", "9.18", "4.01"}, "");
}

void TstCalibration::coefficient()
{
    QFETCH(QStringList, inputs);
    QFETCH(QString, shown);

    LinkRig rig;
    QVERIFY(rig.load());
    // Starts a read that is never answered, which gives the button a pending transaction it must
    // not disturb.
    QVERIFY(rig.c().click("cmdREADS"));
    QCOMPARE(rig.sent(8).size(), 8);
    const QString echo = rig.text("txtCommand");
    rig.form.setText(Control("txtsetValue", 1), inputs[0]);
    rig.form.setText(Control("txtsetValue", 2), inputs[1]);
    rig.form.setText("txtVH", inputs[2]);
    rig.form.setText("TXTVL", inputs[3]);
    // No row expects this text as its result, so finding it afterwards proves that row 0 was not
    // written.
    const QString unchanged = QStringLiteral("0.5000");
    rig.form.setText(Control("txtsetValue", 0), unchanged);

    QVERIFY(rig.c().click("cmdCuaF"));

    QCOMPARE(rig.text(Control("txtsetValue", 0)), shown.isEmpty() ? unchanged : shown);
    QCOMPARE(rig.form.takeMessages(), shown.isEmpty() ? QStringList{kBadValue} : QStringList());
    // Arithmetic on the fields alone: inputs, the transaction and the line are untouched.
    QCOMPARE(rig.text(Control("txtsetValue", 1)), inputs[0]);
    QCOMPARE(rig.text("TXTVL"), inputs[3]);
    QCOMPARE(rig.text("txtCommand"), echo);
    QCOMPARE(rig.state().CmdType, qint16(2));
    QCOMPARE(rig.sent(1, 100), QByteArray());
}

void TstCalibration::writtenFormIgnoresLocale()
{
    // A German desktop writes decimal commas; the tool must not, or it could not read its
    // own coefficient back when writing it.
    const QLocale saved;
    // The default locale is set before the rig is built, because a default QLocale takes its value
    // when it is constructed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LinkRig rig;
    QVERIFY(rig.load());
    rig.form.setText(Control("txtsetValue", 1), QStringLiteral("2000"));
    rig.form.setText(Control("txtsetValue", 2), QStringLiteral("1000"));

    QVERIFY(rig.c().click("cmdCuaF"));
    // The two buffer fields keep their start-up texts 9.18 and 4.01, which gives the worked
    // example with a decimal point.
    QCOMPARE(rig.text(Control("txtsetValue", 0)), QStringLiteral("2.004008"));
    // The write parses the text the calculation has just produced: 200.4008 rounds to 200 = 00 C8.
    QVERIFY(rig.c().click(Control("cmdSet", 0)));
    QCOMPARE(rig.sent(8), frameOf(QStringLiteral("01 06 0A 04 00 C8 CA 45 ")));

    QVERIFY(rig.c().click("cmdREADS"));
    QCOMPARE(rig.sent(8).size(), 8);
    QVERIFY(rig.feed(registerReply("01030200C8B9D2")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.events->size(), 1, 5000);
    // The decoding of a reply is a second place where a decimal comma could slip in.
    QCOMPARE(rig.text(Control("txtsetValue", 0)), QStringLiteral("2.000"));
    // The default locale belongs to the whole process, and calibrationWalk still runs after this
    // test.
    QLocale::setDefault(saved);
    QCOMPARE(rig.form.takeMessages(), QStringList());
}

void TstCalibration::calibrationWalk_data()
{
    QTest::addColumn<QString>("alkalineRaw"); // empty: the simulated probe's own reading
    QTest::addColumn<QString>("acidRaw");
    QTest::addColumn<QString>("shownA");
    QTest::addColumn<QString>("shownB");
    QTest::addColumn<QString>("coefficient");
    QTest::addColumn<QString>("writeEcho");
    QTest::addColumn<QString>("readBack");

    // (1500 - 1001) / 499 is exactly 1, which the calculation shows as "1" and the read-back as
    // "1.000".
    QTest::newRow("the probe's buffer readings") << ""
                                                 << ""
                                                 << "1500"
                                                 << "1001"
                                                 << "1"
                                                 << "01 06 0A 04 00 64 CA 38 "
                                                 << "1.000";
    QTest::newRow("worked example readings") << "2000"
                                             << "1000"
                                             << "2000"
                                             << "1000"
                                             << "2.004008"
                                             << "01 06 0A 04 00 C8 CA 45 "
                                             << "2.000";
    // 1.673347 x 100 rounds to 167 = 00 A7, so the sensor gives back 1.670: only two decimals
    // survive the write.
    QTest::newRow("acid reading above 32768") << "300"
                                              << "65000"
                                              << "300"
                                              << "65000"
                                              << "1.673347"
                                              << "01 06 0A 04 00 A7 8A 69 "
                                              << "1.670";
}

void TstCalibration::calibrationWalk()
{
    QFETCH(QString, alkalineRaw);
    QFETCH(QString, acidRaw);
    QFETCH(QString, shownA);
    QFETCH(QString, shownB);
    QFETCH(QString, coefficient);
    QFETCH(QString, writeEcho);
    QFETCH(QString, readBack);

    SimProcess sim;
    // Without noise the readings are exact. The starting coefficient 0.5 differs from every value
    // read back at the end, so an old value cannot pass for a new one.
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--seed", "1", "--coef", "0.5"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    const QString readCoefficient = QStringLiteral("01 03 00 04 00 01 C5 CB ");
    const QString readPoint = QStringLiteral("01 03 00 01 00 01 D5 CA ");

    // What the sensor holds before the calibration.
    QVERIFY(exchange(rig, "cmdREADS", "txtsetValue(0)", 7));
    QCOMPARE(rig.text("txtCommand"), readCoefficient);
    QCOMPARE(rig.text(Control("txtsetValue", 0)), QStringLiteral("0.500"));

    // The point comes first, then the raw value that replaces the probe's own reading there.
    QVERIFY(sim.command(QStringLiteral("point alkaline")));
    if (!alkalineRaw.isEmpty())
        QVERIFY(sim.command(QStringLiteral("raw ") + alkalineRaw));
    QVERIFY(exchange(rig, Control("cmdREAD", 1), "txtsetValue(1)", 7));
    QCOMPARE(rig.text("txtCommand"), readPoint);
    QCOMPARE(rig.text(Control("txtsetValue", 1)), shownA);

    QVERIFY(sim.command(QStringLiteral("point acid")));
    if (!acidRaw.isEmpty())
        QVERIFY(sim.command(QStringLiteral("raw ") + acidRaw));
    QVERIFY(exchange(rig, Control("cmdREAD", 2), "txtsetValue(2)", 7));
    QCOMPARE(rig.text("txtCommand"), readPoint);
    QCOMPARE(rig.text(Control("txtsetValue", 2)), shownB);
    // The second point read must leave the first reading in place, since the coefficient needs
    // both.
    QCOMPARE(rig.text(Control("txtsetValue", 1)), shownA);

    QVERIFY(rig.c().click("cmdCuaF"));
    qInfo().noquote() << "cmdCuaF | txtsetValue(0)" << rig.text(Control("txtsetValue", 0));
    QCOMPARE(rig.text(Control("txtsetValue", 0)), coefficient);

    // The sensor answers the write with its echo; only the first six bytes are awaited.
    QVERIFY(exchange(rig, Control("cmdSet", 0), "txtsetValue(0)", 8));
    QCOMPARE(rig.text("txtCommand"), writeEcho);
    // The read took over the last event: its first six bytes must be the front of the written
    // frame, however many arrived with them.
    QVERIFY(frameOf(writeEcho).startsWith(rig.eventBytes(rig.events->size() - 1).left(6)));
    // The echo of a write is not decoded as a value, so row 0 keeps the full computed text.
    QCOMPARE(rig.text(Control("txtsetValue", 0)), coefficient);

    QVERIFY(exchange(rig, "cmdREADS", "txtsetValue(0)", 7));
    QCOMPARE(rig.text("txtCommand"), readCoefficient);
    // This text comes from the sensor's word, which is why it is coarser than the computed
    // coefficient.
    QCOMPARE(rig.text(Control("txtsetValue", 0)), readBack);
    QCOMPARE(rig.form.takeMessages(), QStringList());
    QCOMPARE(rig.form.indicator(), Indicator::Connected);
}

// Runs on a QCoreApplication, without a display. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstCalibration)
#include "tst_calibration.moc"
