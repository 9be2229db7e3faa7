// The listener's port: opened to drive nothing, read whole with each read's time, held under
// the device's lock while it listens.
#include "features/form/controller.h"
#include "features/form/headlessform.h"
#include "features/form/windowtexts.h"
#include "fixtures/hexbytes.h"
#include "fixtures/pty.h"
#include "port/listenport.h"
#include "serial/settingsfile.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

class TestListenPort : public QObject {
    Q_OBJECT
private slots:
    void drivesNothing();
    void readsWithTheirTime();
    void holdsTheLock();
    void modbusTcpRefused();
    void rawStreamOfADeviceServer();
    void lostWhenTheLineHangsUp();
};

// No relay sees RTS, DTR or the driver's modes: the settings the port opens with are held
// here, and the open port is read only (a write cannot reach the line).
void TestListenPort::drivesNothing()
{
    QCOMPARE(ListenPort::kSettings.mode, QIODevice::OpenMode(QIODevice::ReadOnly));
    QVERIFY(!ListenPort::kSettings.requestToSend);
    QVERIFY(!ListenPort::kSettings.dataTerminalReady);
    QCOMPARE(ListenPort::kSettings.flowControl, QSerialPort::NoFlowControl);
    QVERIFY(!ListenPort::kSettings.rs485);
    Pty pty;
    ListenPort port;
    QVERIFY(port.open(pty.slavePath(), 9600).ok());
    QCOMPARE(port.serialPort().openMode(), QIODevice::OpenMode(QIODevice::ReadOnly));
    QCOMPARE(port.serialPort().flowControl(), QSerialPort::NoFlowControl);
    QCOMPARE(pty.lineSpeed(), speed_t(B9600));
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QSerialPort): ReadOnly device");
    QCOMPARE(const_cast<QSerialPort &>(port.serialPort()).write("\x01", 1), qint64(-1));
    QVERIFY(pty.read(1, 300).isEmpty());
}

void TestListenPort::readsWithTheirTime()
{
    Pty pty;
    ListenPort port;
    QVERIFY(port.open(pty.slavePath(), 19200).ok());
    QSignalSpy spy(&port, &ListenPort::received);
    const qint64 before = ListenPort::nowUs();
    QVERIFY(pty.write(hex("01 03 00 00 00 02 C4 0B")));
    QByteArray all;
    while (all.size() < 8 && (!spy.isEmpty() || spy.wait(10000))) {
        const QList<QVariant> args = spy.takeFirst();
        all += args[0].toByteArray();
        QVERIFY(args[1].toLongLong() >= before);
    }
    QCOMPARE(spaced(all), QString("01 03 00 00 00 02 C4 0B"));
}

// While it listens no port of this machine opens the device; the window's port action says so
// with its own message.
void TestListenPort::holdsTheLock()
{
    Pty pty;
    ListenPort port;
    QVERIFY(port.open(pty.slavePath(), 19200).ok());
    QTemporaryDir dir;
    PortNames names;
    names.setDevice(4, pty.slavePath());
    HeadlessForm form;
    const QString settings = dir.filePath(QString::fromLatin1(SettingsFile::kFileName));
    QVERIFY(SettingsFile(settings).write(CommSettings{4, 19200}).ok());
    Controller controller(form, SettingsFile(settings), names);
    controller.load();
    QVERIFY(!controller.MSComm1().portOpen());
    QCOMPARE(controller.MSComm1().lastOpenError(), CommError::DeviceBusy);
    form.selectEntry(Controls::Combo1, 3);
    controller.click(Controls::cmdCom);
    QVERIFY(!form.messages().isEmpty());
    QCOMPARE(form.messages().last().id, &WindowTexts::kPortInUse);
    port.close();
    controller.click(Controls::cmdCom);
    QVERIFY(controller.MSComm1().portOpen());
}

void TestListenPort::modbusTcpRefused()
{
    ListenPort port;
    const ListenOpenError e = port.open("tcp://127.0.0.1:502", 19200);
    QVERIFY(e.modbusTcp);
    QVERIFY(!e.ok());
    QVERIFY2(e.describe().contains("rtu+tcp://"), qPrintable(e.describe()));
    QVERIFY(!port.isOpen());
}

// A device server in raw mode: its stream is the line's, read the same way; nothing is sent.
void TestListenPort::rawStreamOfADeviceServer()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    ListenPort port;
    QVERIFY(port.open(QString("rtu+tcp://127.0.0.1:%1").arg(server.serverPort()), 19200).ok());
    QVERIFY(server.waitForNewConnection(10000));
    QTcpSocket *peer = server.nextPendingConnection();
    QSignalSpy spy(&port, &ListenPort::received);
    peer->write(hex("01 03 04 02 BC 00 00 3A 6F"));
    QVERIFY(spy.wait(10000));
    QByteArray all;
    for (const QList<QVariant> &args : spy)
        all += args[0].toByteArray();
    QCOMPARE(spaced(all), QString("01 03 04 02 BC 00 00 3A 6F"));
    QVERIFY(!peer->waitForReadyRead(300));
    QSignalSpy lost(&port, &ListenPort::lost);
    peer->close();
    QVERIFY(lost.wait(10000));
    QVERIFY(!port.isOpen());
}

void TestListenPort::lostWhenTheLineHangsUp()
{
    Pty pty;
    ListenPort port;
    QVERIFY(port.open(pty.slavePath(), 19200).ok());
    QSignalSpy lost(&port, &ListenPort::lost);
    pty.closeMaster();
    QVERIFY(lost.wait(10000));
    QVERIFY(!port.isOpen());
}

QTEST_GUILESS_MAIN(TestListenPort)
#include "tst_listenport.moc"
