// RS-485 direction control: the setting's text, the request TIOCSRS485 is given (the flags and
// delays of linux/serial.h, seen through the call's seam), and a pseudo-terminal's refusal,
// which leaves the port open.
#include "fixtures/pty.h"
#include "port/commport.h"
#include "serial/rs485.h"

#include <QTest>

#include <cerrno>
#include <linux/serial.h>

// Checks the RS-485 setting at three depths. Data rows take a text through rs485From,
// fillRs485Request and rs485Name, and a second table holds texts that must yield no setting.
// applyRs485 is then run with a lambda in place of the system call, so both its success and its
// failure can be chosen. Last, a CommPort is opened twice on one pseudo-terminal, first with the
// default setting and then with direction control on. Each test builds its own objects, so their
// order does not matter.
class TstRs485 : public QObject {
    Q_OBJECT
private slots:
    void request_data();
    void request();
    void refusedTexts_data();
    void refusedTexts();
    void callSeam();
    void refusedByPty();
};

void TstRs485::request_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<uint>("before");
    QTest::addColumn<uint>("after");
    QTest::addColumn<QString>("name");
    const uint onSend = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    const uint afterSend = SER_RS485_ENABLED | SER_RS485_RTS_AFTER_SEND;
    QTest::newRow("off") << "off" << 0u << 0u << 0u << "off";
    // With both delays 0 the name leaves them out.
    QTest::newRow("rts on send") << "rts-on-send" << onSend << 0u << 0u << "rts-on-send";
    QTest::newRow("with delays") << "rts-on-send,2,1" << onSend << 2u << 1u << "rts-on-send,2,1";
    // A missing second delay counts as 0, and the name then writes both: "rts-on-send,5" comes
    // back as "rts-on-send,5,0".
    QTest::newRow("before only") << "rts-on-send,5" << onSend << 5u << 0u << "rts-on-send,5,0";
    // 100 is accepted here while refusedTexts turns down 101, so the two rows pin the limit from
    // both sides.
    QTest::newRow("after send, upper case, blanks")
        << " RTS-After-Send, 0 ,100" << afterSend << 0u << 100u << "rts-after-send,0,100";
}

void TstRs485::request()
{
    QFETCH(QString, text);
    QFETCH(uint, flags);
    QFETCH(uint, before);
    QFETCH(uint, after);
    QFETCH(QString, name);
    const auto setting = rs485From(text);
    // QVERIFY returns from the test on failure, so the dereferences below never meet an empty
    // optional.
    QVERIFY(setting);
    serial_rs485 r;
    // Filled with junk so that a field fillRs485Request left unset would show: flags would read
    // 0xABABABAB rather than 0.
    std::memset(&r, 0xAB, sizeof r);
    fillRs485Request(*setting, r);
    QCOMPARE(uint(r.flags), flags);
    QCOMPARE(uint(r.delay_rts_before_send), before);
    QCOMPARE(uint(r.delay_rts_after_send), after);
    QCOMPARE(rs485Name(*setting), name);
    // The name must parse back to an equal setting, even where it differs from the text first
    // given.
    QCOMPARE(rs485From(name), setting);
}

void TstRs485::refusedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("unknown") << "auto";
    QTest::newRow("delay past 100 ms") << "rts-on-send,101";
    QTest::newRow("negative") << "rts-on-send,-1,0";
    QTest::newRow("three delays") << "rts-on-send,1,2,3";
    QTest::newRow("off with delays") << "off,1,1";
    QTest::newRow("not a number") << "rts-on-send,x";
}

void TstRs485::refusedTexts()
{
    QFETCH(QString, text);
    QVERIFY(!rs485From(text));
}

void TstRs485::callSeam()
{
    serial_rs485 seen{};
    int fdSeen = -1;
    const auto record = [&](int error) {
        // error is captured by value because record's parameter is gone once it returns; fdSeen
        // and seen outlive the lambda.
        return [&, error](int fd, const serial_rs485 &r) {
            fdSeen = fd;
            seen = r;
            return error;
        };
    };
    const Rs485Setting setting = *rs485From("rts-on-send,3,4");
    // Descriptor 7 is just a number to recognise, since the recorder makes no system call.
    QVERIFY(!applyRs485(7, setting, record(0)).refused());
    QCOMPARE(fdSeen, 7);
    QCOMPARE(uint(seen.flags), uint(SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND));
    QCOMPARE(uint(seen.delay_rts_before_send), 3u);
    QCOMPARE(uint(seen.delay_rts_after_send), 4u);
    const Rs485Refusal refusal = applyRs485(7, setting, record(ENOTTY));
    QCOMPARE(refusal.error, ENOTTY);
    QVERIFY2(refusal.describe("COM1 (/dev/x)")
                 .contains("COM1 (/dev/x): " + QString::fromLocal8Bit(strerror(ENOTTY))),
             qPrintable(refusal.describe("COM1 (/dev/x)")));
}

void TstRs485::refusedByPty()
{
    Pty pty;
    QVERIFY(pty.ok());
    CommPort port;
    PortNames names;
    names.setDevice(2, pty.slavePath());
    port.setPortNames(names);
    QCOMPARE(port.setCommPort(2), CommError::None);
    QCOMPARE(port.setSettings("9600,N,8,1"), CommError::None);
    // Off asks the device nothing.
    QCOMPARE(port.setPortOpen(true), CommError::None);
    QVERIFY(!port.rs485Refusal().refused());
    // Closed before the setting changes, so that the next open is what meets the refusal.
    QCOMPARE(port.setPortOpen(false), CommError::None);
    // A pseudo-terminal has no RS-485 mode: the port opens, and the refusal says why.
    port.setRs485(*rs485From("rts-on-send,1,1"));
    QCOMPARE(port.setPortOpen(true), CommError::None);
    QVERIFY(port.portOpen());
    QCOMPARE(port.rs485Refusal().error, ENOTTY);
    QVERIFY(port.rs485Refusal().describe("COM2").contains("Inappropriate ioctl for device"));
    // The line still carries bytes.
    QCOMPARE(port.output(QByteArray::fromHex("010300000002C40B")), CommError::None);
    QCOMPARE(pty.read(8), QByteArray::fromHex("010300000002C40B"));
}

QTEST_GUILESS_MAIN(TstRs485)
#include "tst_rs485.moc"
