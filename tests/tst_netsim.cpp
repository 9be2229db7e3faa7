// The simulator on the network: as a serial device server (RTU over TCP) and as a Modbus TCP
// gateway, read by independent masters (libmodbus, mbpoll, pymodbus), and its faults of the
// connection as they come on the wire. Loopback only, free ports.
#include "fixtures/hexbytes.h"
#include "fixtures/simprocess.h"
#include "sim/faults.h"
#include "sim/sensormodel.h"

#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

#include <modbus.h>

#include <cerrno>

namespace {

// Registers 0 to 2 of the simulator with --noise 0: pH 7.00, raw 1300, 25.00 degC.
const QList<int> kRegisters{700, 1300, 2500};

} // namespace

// Drives one simulator process, started once in initTestCase and shared by most slots, through its
// two TCP listeners, and compares the bytes or register values that come back. Raw requests go
// through ask, a fresh connection each time, while three slots let libmodbus, mbpoll and pymodbus
// do the asking. Two slots leave the shared process alone: one calls Faults directly, the other
// starts processes of its own. The simulator's state outlives a slot, so a changed pH is set back
// to 7.00 and faults are armed for one shot or switched off.
class TstNetSim : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void connectionFaultsOnlyOnTheirCarrier_data();
    void connectionFaultsOnlyOnTheirCarrier();
    void onTheWire_data();
    void onTheWire();
    void libmodbusMaster();
    void mbpollMaster();
    void pymodbusOverRtuFraming();
    void samePtyAndNetwork();
    void everyInterfaceWarns_data();
    void everyInterfaceWarns();

private:
    // One request on a fresh connection; what came until the peer closed or nothing more
    // came, and whether the connection is still up.
    struct Wire {
        QByteArray bytes;
        bool closed = false;
    };
    // quietMs is the silence, in milliseconds, that ends the reading; with the default of 400 the
    // first bytes get 1200.
    Wire ask(quint16 port, const QByteArray &request, int quietMs = 400);

    SimProcess m_sim;
};

void TstNetSim::initTestCase()
{
    // Without noise the readings are exact, so whole frames can be compared byte for byte. Port 0
    // lets the system pick free ports; the tests look them up later by scheme.
    QVERIFY(m_sim.start({"--noise", "0", "--seed", "7", "--listen", "tcp://127.0.0.1:0", "--listen",
                         "rtu+tcp://127.0.0.1:0"}));
    QCOMPARE(m_sim.listening().size(), 2);
    QVERIFY(m_sim.listeningPort("tcp") > 0);
    QVERIFY(m_sim.listeningPort("rtu+tcp") > 0);
}

// A row pairs one armed fault with the carrier a reply goes over. Closing needs a connection,
// which the serial line lacks; a wrong MBAP length needs the header that RTU frames lack; a
// gateway's exception needs a gateway.
void TstNetSim::connectionFaultsOnlyOnTheirCarrier_data()
{
    using F = Faults;
    QTest::addColumn<F::Kind>("kind");
    QTest::addColumn<F::Carrier>("carrier");
    QTest::addColumn<bool>("fires");
    QTest::newRow("close on the line") << F::Kind::Close << F::Carrier::Line << false;
    QTest::newRow("close over RTU") << F::Kind::Close << F::Carrier::RtuOverTcp << true;
    QTest::newRow("half-open over Modbus TCP")
        << F::Kind::HalfOpen << F::Carrier::ModbusTcp << true;
    QTest::newRow("MBAP header over RTU") << F::Kind::MbapLength << F::Carrier::RtuOverTcp << false;
    QTest::newRow("gateway over Modbus TCP") << F::Kind::Gateway0B << F::Carrier::ModbusTcp << true;
    QTest::newRow("gateway on the line") << F::Kind::Gateway0A << F::Carrier::Line << false;
    QTest::newRow("drop over Modbus TCP") << F::Kind::Drop << F::Carrier::ModbusTcp << true;
}

// Calls Faults::apply on its own, with no process or socket, so only the choice of fault by
// carrier is tested here. How a chosen fault looks on the wire is left to onTheWire.
void TstNetSim::connectionFaultsOnlyOnTheirCarrier()
{
    QFETCH(Faults::Kind, kind);
    QFETCH(Faults::Carrier, carrier);
    QFETCH(bool, fires);
    // The reply to a read of two registers: 04 data bytes, 02 BC (700) and 00 00.
    const QByteArray reply = hex("01 03 04 02 BC 00 00 3A 6F");
    Faults faults(1);
    // Armed for a single shot, so the injected count below can only be 1 or 0.
    faults.setCount(kind, 1);
    const Faults::Outcome out = faults.apply(reply, carrier);
    QCOMPARE(out.kind.has_value(), fires);
    // The counter must agree with the outcome: a fault that does not belong to the carrier is not
    // counted as injected.
    QCOMPARE(faults.injected(kind), fires ? 1u : 0u);
    if (fires && kind != Faults::Kind::Drop)
        QCOMPARE(out.bytes, reply); // played by the listener, not on the bytes
    if (!fires)
        QCOMPARE(out.bytes, reply);
}

// The end of a reply is told by a close or by silence, not by a length, because the cases include
// cut replies, wrong lengths and no reply. A case that expects nothing on an open connection
// therefore takes the whole first wait.
TstNetSim::Wire TstNetSim::ask(quint16 port, const QByteArray &request, int quietMs)
{
    Wire w;
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(5000))
        return w;
    s.write(request);
    s.waitForBytesWritten(5000);
    // Until the peer closes, or nothing more comes for a while (longer before the first
    // bytes: the simulator answers within milliseconds, a loaded machine later).
    while (s.waitForReadyRead(w.bytes.isEmpty() ? 3 * quietMs : quietMs))
        w.bytes += s.readAll();
    // waitForReadyRead also returns false when the peer closes, and bytes that came with the close
    // may still be buffered.
    w.bytes += s.readAll();
    // Silence leaves the socket connected and a close by the peer does not, so this tells a
    // half-open connection from a closed one.
    w.closed = s.state() != QAbstractSocket::ConnectedState;
    return w;
}

// The gateway rows are MBAP frames: transaction id, protocol id and length, two bytes each, then
// the unit address and the PDU, without a CRC. The length counts what follows it. The device
// server rows are plain RTU frames with their CRC.
void TstNetSim::onTheWire_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("fault"); // a sim command, or empty
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply"); // what came; a trailing "..." means a prefix of it
    QTest::addColumn<bool>("closed");

    // Transaction 7, length 6: unit 01, function 03, start 00 00, count 00 03.
    const QString read = QStringLiteral("00 07 00 00 00 06 01 03 00 00 00 03");
    // The id 7 comes back, and length 9 is unit, function, byte count and six data bytes: 02 BC is
    // 700, 05 14 is 1300, 09 C4 is 2500.
    const QString readReply = QStringLiteral("00 07 00 00 00 09 01 03 06 02 BC 05 14 09 C4");
    QTest::newRow("gateway: a read") << "tcp"
                                     << "" << read << readReply << false;
    // Asked at FA, the sensor answers from its own address 01. The four bytes after the header
    // give length 4.
    QTest::newRow("gateway: the address read, in PDU form")
        << "tcp"
        << ""
        << "12 34 00 00 00 06 FA 25 02 00 00 01"
        << "12 34 00 00 00 04 01 25 01 01" << false;
    // No sensor has address 5, so the gateway answers for it: 83 is function 03 with the high bit
    // set, 0B the exception code, length 3.
    QTest::newRow("gateway: a sensor absent behind it") << "tcp"
                                                        << ""
                                                        << "00 08 00 00 00 06 05 03 00 00 00 03"
                                                        << "00 08 00 00 00 03 05 83 0B" << false;
    QTest::newRow("gateway: path unavailable")
        << "tcp"
        << "fault gateway-0a-count 1" << read << "00 07 00 00 00 03 01 83 0A" << false;
    QTest::newRow("gateway: target failed to respond")
        << "tcp"
        << "fault gateway-0b-count 1" << read << "00 07 00 00 00 03 01 83 0B" << false;
    // A garbled reply is not passed on to the master. It gives the same exception 0B as a silent
    // sensor in the next row.
    QTest::newRow("gateway: a garbled reply behind it")
        << "tcp"
        << "fault garble-count 1" << read << "00 07 00 00 00 03 01 83 0B" << false;
    QTest::newRow("gateway: the sensor silent behind it")
        << "tcp"
        << "fault drop-count 1" << read << "00 07 00 00 00 03 01 83 0B" << false;
    // Unit 0 addresses every sensor and none replies, so the gateway sends no exception either and
    // keeps the connection.
    QTest::newRow("gateway: a broadcast") << "tcp"
                                          << ""
                                          << "00 09 00 00 00 06 00 03 00 00 00 03"
                                          << "" << false;
    QTest::newRow("gateway: protocol id 1")
        << "tcp"
        << "fault mbap-protocol-count 1" << read << "00 07 00 01 00 09 01 03 06 02 BC 05 14 09 C4"
        << false;
    // The length says 0A, ten bytes, while nine follow it; the rest of the frame is as in
    // readReply.
    QTest::newRow("gateway: length one too many")
        << "tcp"
        << "fault mbap-length-count 1" << read << "00 07 00 00 00 0A 01 03 06 02 BC 05 14 09 C4"
        << false;
    // The header still promises nine bytes, fifteen for the whole frame, but the connection closes
    // before they have all come.
    QTest::newRow("gateway: closes mid-reply")
        << "tcp"
        << "fault close-count 1" << read << "00 07 00 00 00 09 01..." << true;
    // Nothing comes, yet the connection stays up: only the missing reply shows the fault.
    QTest::newRow("gateway: half-open") << "tcp"
                                        << "fault half-open-count 1" << read << "" << false;
    // Here the request itself is unsound, with protocol id 5. It gets no exception, and the
    // connection is kept.
    QTest::newRow("gateway: a header not Modbus is dropped")
        << "tcp"
        << ""
        << "00 07 00 05 00 06 01 03 00 00 00 03"
        << "" << false;

    // The same read of three registers as an RTU frame: no header, and the CRC 05 CB at the end.
    const QString rtuRead = QStringLiteral("01 03 00 00 00 03 05 CB");
    QTest::newRow("device server: a read")
        << "rtu+tcp"
        << "" << rtuRead << "01 03 06 02 BC 05 14 09 C4 36 47" << false;
    // The fault is armed but has no header to change here, so the reply comes whole.
    QTest::newRow("device server: the MBAP faults are not its")
        << "rtu+tcp"
        << "fault mbap-length-count 1" << rtuRead << "01 03 06 02 BC 05 14 09 C4 36 47" << false;
    QTest::newRow("device server: closes mid-reply")
        << "rtu+tcp"
        << "fault close-count 1" << rtuRead << "01 03 06 02 BC..." << true;
    // Four of the eight bytes of a read. RTU has no length field to wait on, so a pause in the
    // bytes ends the frame.
    QTest::newRow("device server: a short frame ends by its pause, unanswered") << "rtu+tcp"
                                                                                << ""
                                                                                << "01 03 00 00"
                                                                                << "" << false;
}

void TstNetSim::onTheWire()
{
    QFETCH(QString, scheme);
    QFETCH(QString, fault);
    QFETCH(QString, request);
    QFETCH(QString, reply);
    QFETCH(bool, closed);
    // Clears what an earlier row may have left armed, as a row that fails stops before its own
    // last command.
    QVERIFY(m_sim.command("fault off"));
    // A refused command must fail the row here, or the plain reply would be compared as if the
    // fault had been armed.
    if (!fault.isEmpty())
        QVERIFY2(m_sim.command(fault), qPrintable(m_sim.lastAnswer()));
    const Wire w = ask(m_sim.listeningPort(scheme), hex(request));
    if (reply.endsWith("...")) {
        // Takes off the three dots: "01 03 06 02 BC..." becomes "01 03 06 02 BC", the form spaced
        // gives.
        const QString prefix = reply.chopped(3).trimmed();
        QVERIFY2(spaced(w.bytes).startsWith(prefix), qPrintable(spaced(w.bytes)));
        QVERIFY2(w.bytes.size() < 15, qPrintable(spaced(w.bytes))); // never the whole reply
    } else {
        QCOMPARE(spaced(w.bytes), reply);
    }
    QCOMPARE(w.closed, closed);
    QVERIFY(m_sim.command("fault off"));
}

void TstNetSim::libmodbusMaster()
{
    // The field's C master over Modbus TCP: the registers, the gateway's exception for an
    // absent sensor.
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", m_sim.listeningPort("tcp"));
    // modbus_new_tcp only makes the context; the connection opens in modbus_connect.
    QVERIFY(ctx);
    QCOMPARE(modbus_connect(ctx), 0);
    modbus_set_response_timeout(ctx, 2, 0);
    uint16_t regs[3] = {};
    modbus_set_slave(ctx, 1);
    QCOMPARE(modbus_read_registers(ctx, 0, 3, regs), 3);
    QCOMPARE((QList<int>{regs[0], regs[1], regs[2]}), kRegisters);
    // No sensor has address 9. The read returns -1 and errno holds libmodbus's name for exception
    // 0B.
    modbus_set_slave(ctx, 9);
    QCOMPARE(modbus_read_registers(ctx, 0, 3, regs), -1);
    QCOMPARE(errno, int(EMBXGTAR));
    QVERIFY(m_sim.command("fault gateway-0a-count 1"));
    // Back to the sensor that is there, so that the exception can only come from the armed fault.
    // It is 0A this time, hence another errno.
    modbus_set_slave(ctx, 1);
    QCOMPARE(modbus_read_registers(ctx, 0, 3, regs), -1);
    QCOMPARE(errno, int(EMBXGPATH));
    modbus_close(ctx);
    modbus_free(ctx);
}

void TstNetSim::mbpollMaster()
{
    QProcess p;
    // mbpoll numbers registers from 1, so -r 1 with -c 3 reads registers 0 to 2; -1 polls once and
    // ends.
    p.start(QStringLiteral("mbpoll"),
            {"-m", "tcp", "-p", QString::number(m_sim.listeningPort("tcp")), "-a", "1", "-r", "1",
             "-c", "3", "-1", "127.0.0.1"});
    QVERIFY2(p.waitForStarted(5000), "mbpoll is not installed (scripts/deps.sh installs it)");
    QVERIFY(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 0);
    // The printed numbers start at 1 too: the first line looked for is "[1]: \t700".
    for (int i = 0; i < kRegisters.size(); ++i)
        QVERIFY2(out.contains(QStringLiteral("[%1]: \t%2").arg(i + 1).arg(kRegisters[i])),
                 qPrintable(out));
}

void TstNetSim::pymodbusOverRtuFraming()
{
    // A master that speaks RTU frames over a TCP connection, as to a device server.
    const QString script = QStringLiteral(
        "import sys\n"
        "from pymodbus.client import ModbusTcpClient\n"
        "from pymodbus.transaction import ModbusRtuFramer\n"
        "c = ModbusTcpClient('127.0.0.1', port=int(sys.argv[1]), framer=ModbusRtuFramer,"
        " timeout=3)\n"
        "if not c.connect(): sys.exit(2)\n"
        "r = c.read_holding_registers(0, 3, slave=1)\n"
        "print(' '.join(str(v) for v in r.registers))\n");
    QProcess p;
    // With -c the first argument after the script is sys.argv[1], the port.
    p.start(QStringLiteral("/usr/bin/python3"),
            {"-c", script, QString::number(m_sim.listeningPort("rtu+tcp"))});
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // A failed connect exits with 2; a Python exception exits with 1 and leaves its traceback in
    // err.
    QVERIFY2(p.exitCode() == 0, qPrintable(err));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
             QStringLiteral("700 1300 2500"));
}

void TstNetSim::samePtyAndNetwork()
{
    // One sensor behind both: a value set once reads the same through the network.
    QVERIFY(m_sim.command("ph 6.50"));
    // Register 0 holds the pH times 100: 6.50 is 650, or 02 8A in the reply.
    const Wire w = ask(m_sim.listeningPort("rtu+tcp"), hex("01 03 00 00 00 01 84 0A"));
    QCOMPARE(spaced(w.bytes), spaced(SensorModel::withCrc(hex("01 03 02 02 8A"))));
    QVERIFY(m_sim.command("ph 7.00"));
    m_sim.command("stats");
    // The first digit may not be 0, so at least one connection must have been counted.
    QVERIFY2(m_sim.lastAnswer().contains(QRegularExpression("connections [1-9]")),
             qPrintable(m_sim.lastAnswer()));
}

void TstNetSim::everyInterfaceWarns_data()
{
    QTest::addColumn<QString>("listen");
    QTest::addColumn<bool>("warns");
    QTest::newRow("0.0.0.0") << "tcp://0.0.0.0:0" << true;
    QTest::newRow("[::]") << "rtu+tcp://[::]:0" << true;
    QTest::newRow("loopback") << "tcp://127.0.0.1:0" << false;
    QTest::newRow("IPv6 loopback") << "rtu+tcp://[::1]:0" << false;
}

void TstNetSim::everyInterfaceWarns()
{
    // A sensor whose coefficient and address anyone can write, reachable from the plant's
    // network, is said on stderr; the help says what a wildcard address means.
    QFETCH(QString, listen);
    QFETCH(bool, warns);
    QProcess p;
    p.start(QStringLiteral(PHCAL_SIM_PATH), {"--noise", "0", "--listen", listen});
    QByteArray out;
    // Each try drains stdout, so the pieces are added up until two lines are there.
    QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).count('\n') >= 2, 10000);
    // The second line is taken as the listener's address, and the warning must repeat it exactly.
    const QString address = QString::fromUtf8(out).split(QLatin1Char('\n')).value(1);
    // The process ends before stderr is read, so the comparison sees all it wrote.
    p.write("quit\n");
    QVERIFY(p.waitForFinished(10000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString warning =
        QStringLiteral("phcal-sim: warning: %1 listens on every interface of this machine: "
                       "anyone on its networks can reach the simulated sensor and write its "
                       "coefficient and address; give 127.0.0.1 to keep it on this machine\n")
            .arg(address);
    // The whole of stderr is compared: a loopback listener must print nothing at all.
    QCOMPARE(err, warns ? warning : QString());

    QProcess help;
    help.start(QStringLiteral(PHCAL_SIM_PATH), {"--help"});
    QVERIFY(help.waitForFinished(10000));
    // simplified turns line breaks and indents into single spaces, so the wrapping of the help
    // text does not matter.
    QVERIFY(QString::fromUtf8(help.readAllStandardOutput())
                .simplified()
                .contains(QLatin1String("HOST 0.0.0.0 or [::] is every interface: anyone on the "
                                        "machine's networks may then write the simulated "
                                        "sensor's coefficient and address")));
}

// Sockets and QProcess need only a core application, so no display is required.
QTEST_GUILESS_MAIN(TstNetSim)
#include "tst_netsim.moc"
