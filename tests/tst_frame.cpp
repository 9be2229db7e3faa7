#include "modbus/crc16.h"
#include "modbus/hex.h"

#include <QTest>

Q_DECLARE_METATYPE(SendBuf)

class TstFrame : public QObject {
    Q_OBJECT
private slots:
    void formatHex_data();
    void formatHex();
    void crc_data();
    void crc();
    void crcCoversNothingForMinusOne();
    void crcIgnoresBytesSixAndSeven();
    void echoAndDump();
};

void TstFrame::formatHex_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("hex");
    for (auto [v, h] : {std::pair{0, "00"},
                        {9, "09"},
                        {10, "0A"},
                        {15, "0F"},
                        {16, "10"},
                        {171, "AB"},
                        {255, "FF"}})
        QTest::newRow(h) << v << QString::fromLatin1(h);
}

void TstFrame::formatHex()
{
    QFETCH(int, value);
    QFETCH(QString, hex);
    QCOMPARE(FormatHex(quint8(value)), hex);
}

void TstFrame::crc_data()
{
    // Requests of this sensor with their known CRCs.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("frame");
    QTest::newRow("read 1") << QByteArray::fromHex("010300000001") << "01 03 00 00 00 01 84 0A ";
    QTest::newRow("read 2") << QByteArray::fromHex("010300000002") << "01 03 00 00 00 02 C4 0B ";
    QTest::newRow("address read") << QByteArray::fromHex("FA2502000001")
                                  << "FA 25 02 00 00 01 99 FE ";
    QTest::newRow("coef read") << QByteArray::fromHex("010300040001") << "01 03 00 04 00 01 C5 CB ";
    QTest::newRow("coef write") << QByteArray::fromHex("01060A040064")
                                << "01 06 0A 04 00 64 CA 38 ";
    QTest::newRow("address 1 to 5")
        << QByteArray::fromHex("01060B000005") << "01 06 0B 00 00 05 4B ED ";
    QTest::newRow("address 2 to 10")
        << QByteArray::fromHex("02060B00000A") << "02 06 0B 00 00 0A 0B DA ";
}

void TstFrame::crc()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, frame);
    SendBuf buf{};
    for (int i = 0; i < 6; ++i)
        buf[i] = quint8(head[i]);
    CrcRegister crc;
    sealFrame(buf, crc);
    QCOMPARE(echoText(buf), frame);
    QCOMPARE(crc.HiByte, buf[6]);
    QCOMPARE(crc.LoByte, buf[7]);
}

void TstFrame::crcCoversNothingForMinusOne()
{
    SendBuf buf{1, 3, 0, 0, 0, 2, 0, 0};
    CrcRegister crc;
    crc.Crc16(buf, -1);
    QCOMPARE(crc.HiByte, quint8(0xFF));
    QCOMPARE(crc.LoByte, quint8(0xFF));
}

void TstFrame::crcIgnoresBytesSixAndSeven()
{
    SendBuf a{1, 3, 0, 0, 0, 2, 0x00, 0x00};
    SendBuf b{1, 3, 0, 0, 0, 2, 0x55, 0xAA};
    CrcRegister ca, cb;
    ca.Crc16(a, 5);
    cb.Crc16(b, 5);
    QCOMPARE(ca.HiByte, quint8(0xC4));
    QCOMPARE(ca.LoByte, quint8(0x0B));
    QCOMPARE(cb.HiByte, ca.HiByte);
    QCOMPARE(cb.LoByte, ca.LoByte);
}

void TstFrame::echoAndDump()
{
    const SendBuf frame{1, 3, 0, 0, 0, 2, 0xC4, 0x0B};
    const QString echo = echoText(frame);
    QCOMPARE(echo.size(), 24);
    QVERIFY(echo.endsWith(QLatin1Char(' ')));
    QCOMPARE(dumpText(QByteArray::fromHex("010304")), QStringLiteral(" 01 03 04"));
    QCOMPARE(dumpText(QByteArray()), QString());
}

QTEST_GUILESS_MAIN(TstFrame)
#include "tst_frame.moc"
