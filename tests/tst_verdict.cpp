// The verdict of a receive event against the request it answers. Frames and their CRCs are
// vectors computed outside this program (the sensor's documented frames, and a reference
// CRC-16/MODBUS), never by the code under test.
#include "modbus/verdict.h"

#include <QTest>

namespace {

// The buffer starts zeroed, so a short hex string leaves its tail at zero. The copy does not check
// for room: the frame given must fit a SendBuf. The requests used here are 16 hex digits, thus 8
// bytes with their CRC.
SendBuf request(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    SendBuf f{};
    std::copy(b.begin(), b.end(), f.begin());
    return f;
}

} // namespace

class TstVerdict : public QObject {
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void exceptionBySilence_data();
    void exceptionBySilence();
    void exceptionNames();
};

void TstVerdict::judge_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("word");

    const char *measure = "010300000002C40B";
    const char *coefRead = "010300040001C5CB";
    const char *addressRead = "FA250200000199FE";
    const char *write = "01060A040064CA38";
    const char *change = "01060B0000054BED";
    // The frame is turned into bytes here, while the request stays text until judge() builds its
    // SendBuf from it.
    const auto row = [](const char *name, const char *req, const char *reply, const char *word) {
        QTest::newRow(name) << QString::fromLatin1(req) << QByteArray::fromHex(reply)
                            << QString::fromLatin1(word);
    };
    // Two registers asked for, so the sound reply is 3 + 4 + 2 = 9 bytes: address, function, byte
    // count 04, the data 02BC 0000, and the CRC.
    row("measurement, sound", measure, "01030402BC00003A6F", "ok");
    row("measurement, CRC wrong", measure, "01030402BC00003A6E", "crc");
    row("measurement, a byte flipped", measure, "01030428BC00003A6F", "crc");
    row("measurement, cut short", measure, "01030402BC", "length");
    row("measurement, three bytes", measure, "010304", "length");
    // Seven bytes where nine are due, yet the word is "function", not "length": a frame of another
    // function is told by its function byte before its length counts against it.
    row("measurement, another function's frame, shorter", measure, "012501075041", "function");
    row("measurement, from address 7", measure, "07030402BC00005C6F", "address");
    row("measurement, function 4", measure, "01040402BC00003BD8", "function");
    row("measurement, one register", measure, "0103020064B9AF", "length");
    row("measurement, sound then stray bytes", measure, "01030402BC00003A6F0000", "length");
    row("measurement, its length but byte count 2", measure, "01030202BC0000B26F", "length");
    row("coefficient, sound", coefRead, "0103020064B9AF", "ok");
    row("coefficient, two registers", coefRead, "01030401F4000CBA38", "length");
    // An exception is five bytes, its function the request's with the top bit set: 03 becomes 83.
    // The code 02 follows and ends up in the word.
    row("exception 02", coefRead, "018302C0F1", "exception:02");
    row("exception with a wrong CRC", coefRead, "018302C0F2", "crc");
    row("exception from another address", coefRead, "07830220F0", "address");
    // The request goes to FA, yet replies from 01 and from 11 (17) are both sound: the replying
    // address is what is being asked, so it is not compared with the request's.
    row("address read, any address", addressRead, "012501075041", "ok");
    row("address read, address 17", addressRead, "11250111D54F", "ok");
    row("address read, wrong CRC", addressRead, "012501075042", "crc");
    row("write, echo with CRC", write, "01060A040064CA38", "ok");
    // Nothing confirms a write before its CRC came and is sound.
    row("write, echo without CRC", write, "01060A040064", "length");
    row("write, echo and half its CRC", write, "01060A040064CA", "length");
    row("write, echo with a wrong CRC", write, "01060A040064CA39", "crc");
    // Eight bytes, as an echo should be, but with 0065 where 0064 was written. An echo that
    // differs from its request is reported by the same word as one of the wrong length.
    row("write, another value", write, "01060A0400650BF8", "length");
    row("write, from the broadcast address", write, "00060A040064CBE9", "address");
    row("change, echo", change, "01060B0000054BED", "ok");
    // As long as an exception, but the function is 06 and not 86, so it counts as an echo cut
    // short.
    row("change, five bytes", change, "01060B0000", "length");
    row("change, exception 03", change, "0186030261", "exception:03");
}

void TstVerdict::judge()
{
    QFETCH(QString, request);
    QFETCH(QByteArray, reply);
    QFETCH(QString, word);
    // The fetched variable hides the helper of the same name in this scope, hence the leading
    // colons.
    QCOMPARE(judgeReply(::request(request.toLatin1().constData()), reply).word(), word);
}

void TstVerdict::exceptionBySilence_data()
{
    QTest::addColumn<QByteArray>("buffered");
    QTest::addColumn<bool>("exception");
    QTest::newRow("exception 02") << QByteArray::fromHex("018302C0F1") << true;
    QTest::newRow("exception 01") << QByteArray::fromHex("01830180F0") << true;
    QTest::newRow("a wrong CRC") << QByteArray::fromHex("018302C0F0") << false;
    QTest::newRow("another function's") << QByteArray::fromHex("018402C2C1") << false;
    QTest::newRow("a reply cut short") << QByteArray::fromHex("01030402BC") << false;
    // A sound exception with one byte more is refused: the frame must be the five bytes and
    // nothing else.
    QTest::newRow("six bytes") << QByteArray::fromHex("018302C0F100") << false;
}

void TstVerdict::exceptionBySilence()
{
    QFETCH(QByteArray, buffered);
    QFETCH(bool, exception);
    // The request is a function 03 read, so 83 is the one function byte that can make an exception
    // of it; the row with 84 shows the comparison.
    QCOMPARE(isExceptionReply(request("010300000002C40B"), buffered), exception);
}

void TstVerdict::exceptionNames()
{
    QCOMPARE(exceptionName(0x02), QStringLiteral("illegal data address"));
    // A gateway's own codes are named, and said to be no answer of the sensor behind it.
    QCOMPARE(exceptionName(0x0B), QStringLiteral("gateway target device failed to respond"));
    QVERIFY(isGatewayException(0x0A) && isGatewayException(0x0B) && !isGatewayException(0x04));
    // A code without a name is given in decimal: 0x0C reads "code 12".
    QCOMPARE(exceptionName(0x0C), QStringLiteral("code 12"));
}

// No widgets are involved, so the test runs on a core application and needs no display.
QTEST_GUILESS_MAIN(TstVerdict)
#include "tst_verdict.moc"
