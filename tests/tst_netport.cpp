// The network port: replies through a device server and a Modbus TCP gateway (the
// simulator's listeners), and against a peer the test plays: transaction ids, unsound
// headers, the connection's faults. Loopback only, free ports.
#include "fixtures/hexbytes.h"
#include "fixtures/loopback.h"
#include "fixtures/simprocess.h"
#include "net/netport.h"
#include "sim/sensormodel.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

Q_DECLARE_METATYPE(LinePort::Refusal)
Q_DECLARE_METATYPE(LinePort::Link)
Q_DECLARE_METATYPE(CommError)

namespace {

PortDevice device(PortDevice::Kind kind, quint16 port)
{
    PortDevice d;
    d.kind = kind;
    d.host = QStringLiteral("127.0.0.1");
    d.port = port;
    return d;
}

// A peer the test plays: takes one connection at a time and hands the test what came.
struct Peer {
    QTcpServer server;
    QTcpSocket *conn = nullptr;
    int accepted = 0;

    bool listen()
    {
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                conn = s;
                ++accepted;
            }
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return server.serverPort(); }
    // What the port wrote, at least n bytes.
    QByteArray read(int n)
    {
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                if (conn)
                    got += conn->readAll();
                return got.size() >= n;
            },
            5000);
        return got;
    }
    void send(const QByteArray &bytes)
    {
        conn->write(bytes);
        conn->flush();
    }
};

const QByteArray kRead = hex("01 03 00 00 00 02 C4 0B");

// A network port on a Modbus TCP gateway the test plays, a read written and awaited (9 bytes):
// the test answers it behind the read's transaction id.
struct GatewayRead {
    Peer peer;
    NetPort port;
    std::unique_ptr<QSignalSpy> arrived;
    std::unique_ptr<QSignalSpy> refused;
    QByteArray id; // the read's transaction id as the gateway got it

    bool start()
    {
        if (!peer.listen() ||
            port.open(device(PortDevice::Kind::ModbusTcp, peer.port())) != CommError::None)
            return false;
        arrived = std::make_unique<QSignalSpy>(&port, &LinePort::bytesArrived);
        refused = std::make_unique<QSignalSpy>(&port, &LinePort::refused);
        port.setBytesOwed(9);
        if (!port.writeFrame(kRead))
            return false;
        id = peer.read(12).left(2);
        return id.size() == 2;
    }
};

} // namespace

class TestNetPort : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsAsThePtyDoes_data();
    void readsAsThePtyDoes();
    void openFails_data();
    void openFails();
    void lateReplyIsNeverTheNextRequests();
    void unsoundHeadersRefused_data();
    void unsoundHeadersRefused();
    void exceptionComesAsAWholeFrame();
    void peerClosesThenOneReconnect_data();
    void peerClosesThenOneReconnect();
    void partialSendsGoOnWhereTheyStopped_data();
    void partialSendsGoOnWhereTheyStopped();

private:
    SimProcess m_sim;
};

void TestNetPort::initTestCase()
{
    qRegisterMetaType<LinePort::Refusal>();
    qRegisterMetaType<LinePort::Link>();
    QVERIFY(m_sim.start(
        {"--noise", "0", "--listen", "tcp://127.0.0.1:0", "--listen", "rtu+tcp://127.0.0.1:0"}));
}

void TestNetPort::readsAsThePtyDoes_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("owed");
    QTest::addColumn<QString>("reply");
    const QString read = spaced(SensorModel::withCrc(hex("01 03 04 02 BC 05 14")));
    const QString address = spaced(SensorModel::withCrc(hex("01 25 01 01")));
    for (const char *scheme : {"rtu+tcp", "tcp"}) {
        QTest::addRow("%s: a read", scheme) << scheme << kRead << 9 << read;
        QTest::addRow("%s: the address read", scheme)
            << scheme << hex("FA 25 02 00 00 01 99 FE") << 6 << address;
        QTest::addRow("%s: a write's echo", scheme)
            << scheme << SensorModel::withCrc(hex("01 06 0A 04 00 64")) << 6
            << spaced(SensorModel::withCrc(hex("01 06 0A 04 00 64")));
    }
}

void TestNetPort::readsAsThePtyDoes()
{
    QFETCH(QString, scheme);
    QFETCH(QByteArray, request);
    QFETCH(int, owed);
    QFETCH(QString, reply);
    NetPort port;
    const auto kind = scheme == "tcp" ? PortDevice::Kind::ModbusTcp : PortDevice::Kind::RtuOverTcp;
    QCOMPARE(port.open(device(kind, m_sim.listeningPort(scheme))), CommError::None);
    QVERIFY(port.isOpen());
    QVERIFY(!port.lineRate() && !port.hasLineTiming());
    QVERIFY(port.addedLatency() > std::chrono::microseconds(0));
    QSignalSpy arrived(&port, &LinePort::bytesArrived);
    QSignalSpy refused(&port, &LinePort::refused);
    port.setBytesOwed(owed);
    QVERIFY(port.writeFrame(request));
    QVERIFY(arrived.wait(5000));
    // The whole reply, in RTU form whatever the framing on the wire.
    QTRY_COMPARE_WITH_TIMEOUT(spaced(port.peekReceived()), reply, 5000);
    QCOMPARE(spaced(port.takeReceived()), reply);
    QCOMPARE(port.available(), 0);
    QCOMPARE(refused.size(), 0);
}

void TestNetPort::openFails_data()
{
    QTest::addColumn<int>("what"); // 0 refused, 1 no answer
    QTest::addColumn<CommError>("error");
    QTest::newRow("nothing listens") << 0 << CommError::ConnectionRefused;
    QTest::newRow("the host does not answer the connect") << 1 << CommError::ConnectTimeout;
}

void TestNetPort::openFails()
{
    QFETCH(int, what);
    QFETCH(CommError, error);
    UnansweringPort unanswering;
    const quint16 port = what == 0 ? closedPort() : unanswering.port;
    QVERIFY(port != 0);
    NetPort net;
    net.setConnectTimeout(std::chrono::milliseconds(300));
    const PortDevice d = device(PortDevice::Kind::ModbusTcp, port);
    QCOMPARE(net.open(d), error);
    QVERIFY(!net.isOpen());
    QVERIFY(!net.writeFrame(kRead));
    // The text names the host and the port.
    QVERIFY(commErrorText(error, d.endpoint()).contains(QStringLiteral("127.0.0.1:%1").arg(port)));
}

void TestNetPort::lateReplyIsNeverTheNextRequests()
{
    GatewayRead g;
    QVERIFY(g.start());
    QVERIFY(g.port.writeFrame(kRead)); // the first got no answer in time; the same read again
    const QByteArray second = g.peer.read(12).left(2);
    QVERIFY(g.id != second);
    // The answer to the first comes now, late, then the second's, then the second's again.
    const QByteArray pdu = hex("00 00 00 07 01 03 04 02 BC 05 14");
    g.peer.send(g.id + pdu);
    g.peer.send(second + pdu);
    g.peer.send(second + pdu);
    QVERIFY(g.arrived->wait(5000));
    QTRY_COMPARE_WITH_TIMEOUT(g.refused->size(), 2, 5000);
    QCOMPARE(spaced(g.refused->at(0).at(0).toByteArray()), spaced(g.id + pdu));
    QCOMPARE(g.refused->at(0).at(1).value<LinePort::Refusal>(),
             LinePort::Refusal::OtherTransaction);
    QCOMPARE(g.refused->at(1).at(1).value<LinePort::Refusal>(),
             LinePort::Refusal::OtherTransaction);
    // Only the second's answer, once.
    QCOMPARE(spaced(g.port.takeReceived()),
             spaced(SensorModel::withCrc(hex("01 03 04 02 BC 05 14"))));
}

void TestNetPort::unsoundHeadersRefused_data()
{
    QTest::addColumn<QString>("reply"); // after the transaction id
    QTest::addColumn<LinePort::Refusal>("why");
    QTest::addColumn<bool>("inStep"); // a sound frame after it is still taken
    QTest::newRow("protocol id 1")
        << "00 01 00 07 01 03 04 02 BC 05 14" << LinePort::Refusal::ProtocolId << true;
    QTest::newRow("length one too many")
        << "00 00 00 08 01 03 04 02 BC 05 14" << LinePort::Refusal::Length << false;
    QTest::newRow("length one too few")
        << "00 00 00 06 01 03 04 02 BC 05 14" << LinePort::Refusal::Length << false;
}

void TestNetPort::unsoundHeadersRefused()
{
    QFETCH(QString, reply);
    QFETCH(LinePort::Refusal, why);
    QFETCH(bool, inStep);
    GatewayRead g;
    QVERIFY(g.start());
    g.peer.send(g.id + hex(reply));
    QVERIFY(g.refused->wait(5000));
    QCOMPARE(g.refused->at(0).at(1).value<LinePort::Refusal>(), why);
    QCOMPARE(spaced(g.refused->at(0).at(0).toByteArray()), spaced(g.id + hex(reply)));
    QCOMPARE(g.port.available(), 0);
    if (!inStep)
        return;
    g.peer.send(g.id + hex("00 00 00 07 01 03 04 02 BC 05 14"));
    QVERIFY(g.arrived->wait(5000));
    QCOMPARE(g.port.available(), 9);
}

void TestNetPort::exceptionComesAsAWholeFrame()
{
    // Shorter than the read's 9 bytes, and all that will come: no wait for more.
    GatewayRead g;
    QVERIFY(g.start());
    g.peer.send(g.id + hex("00 00 00 03 01 83 0B"));
    QVERIFY(g.arrived->wait(5000));
    QCOMPARE(spaced(g.port.takeReceived()), spaced(SensorModel::withCrc(hex("01 83 0B"))));
}

void TestNetPort::peerClosesThenOneReconnect_data()
{
    QTest::addColumn<bool>("modbusTcp");
    QTest::addColumn<bool>("peerStays"); // the peer listens again for the reconnect
    QTest::newRow("device server, the reconnect taken") << false << true;
    QTest::newRow("device server, nobody takes the reconnect") << false << false;
    QTest::newRow("gateway, the reconnect taken") << true << true;
}

void TestNetPort::peerClosesThenOneReconnect()
{
    QFETCH(bool, modbusTcp);
    QFETCH(bool, peerStays);
    Peer peer;
    QVERIFY(peer.listen());
    NetPort port;
    const auto kind = modbusTcp ? PortDevice::Kind::ModbusTcp : PortDevice::Kind::RtuOverTcp;
    QCOMPARE(port.open(device(kind, peer.port())), CommError::None);
    QSignalSpy interrupted(&port, &LinePort::interrupted);
    QSignalSpy links(&port, &LinePort::linkChanged);
    QSignalSpy lost(&port, &LinePort::lost);
    QSignalSpy arrived(&port, &LinePort::bytesArrived);
    port.setBytesOwed(9);
    QVERIFY(port.writeFrame(kRead));
    const QByteArray request = peer.read(modbusTcp ? 12 : 8);
    // Three bytes of the reply, then the peer closes.
    peer.send(modbusTcp ? request.left(2) + hex("00 00 00 07 01 03 04") : hex("01 03 04"));
    peer.conn->disconnectFromHost();
    QVERIFY(interrupted.wait(5000));
    // What came is there to be judged, in RTU form, and nothing more comes.
    QCOMPARE(spaced(port.peekReceived()), QStringLiteral("01 03 04"));
    QVERIFY(port.isOpen()); // open still: the next transaction reconnects
    QCOMPARE(links.last().at(0).value<LinePort::Link>(), LinePort::Link::ClosedByPeer);
    QVERIFY(interrupted.at(0).at(0).toString().contains(QStringLiteral("127.0.0.1")));

    port.discardInput();
    if (!peerStays)
        peer.server.close();
    const bool written = port.writeFrame(kRead);
    QCOMPARE(written, peerStays);
    if (!peerStays) {
        QVERIFY(lost.wait(5000));
        QVERIFY(!port.isOpen());
        QCOMPARE(links.last().at(0).value<LinePort::Link>(), LinePort::Link::Lost);
        QVERIFY2(lost.at(0).at(0).toString().contains(QStringLiteral("refused")),
                 qPrintable(lost.at(0).at(0).toString()));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(peer.accepted, 2, 5000);
    const QByteArray again = peer.read(modbusTcp ? 12 : 8);
    peer.send(modbusTcp ? again.left(2) + hex("00 00 00 07 01 03 04 02 BC 05 14")
                        : SensorModel::withCrc(hex("01 03 04 02 BC 05 14")));
    QVERIFY(arrived.wait(5000));
    QCOMPARE(port.available(), 9);
    QTRY_COMPARE_WITH_TIMEOUT(links.last().at(0).value<LinePort::Link>(),
                              LinePort::Link::Reconnected, 5000);
    QCOMPARE(lost.size(), 0);
}

void TestNetPort::partialSendsGoOnWhereTheyStopped_data()
{
    QTest::addColumn<int>("kind"); // PortDevice::Kind
    QTest::newRow("Modbus TCP gateway") << int(PortDevice::Kind::ModbusTcp);
    QTest::newRow("device server") << int(PortDevice::Kind::RtuOverTcp);
}

void TestNetPort::partialSendsGoOnWhereTheyStopped()
{
    // A peer that reads nothing for a while, with a small receive buffer: the port's sends fill
    // the connection and stop part way through a frame. What went is never sent again: once
    // the peer reads, it gets every frame once, whole, in the order written.
    QFETCH(int, kind);
    quint16 at = 0;
    const int listener = loopbackListener(1, &at, 4096);
    QVERIFY(listener >= 0);
    auto closeListener = qScopeGuard([listener] { ::close(listener); });
    NetPort port;
    QCOMPARE(port.open(device(PortDevice::Kind(kind), at)), CommError::None);
    const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    QVERIFY(peer >= 0);
    auto closePeer = qScopeGuard([peer] { ::close(peer); });

    // Megabytes, far more than the connection's buffers hold, in frames near the longest an
    // RTU line carries (a buffer's room ends within one), each frame its own.
    constexpr int kFrames = 40000;
    QByteArray want;
    for (int i = 0; i < kFrames; ++i) {
        QByteArray frame = hex("01 10") + QByteArray::number(i).rightJustified(8, '0');
        frame += QByteArray(240 - frame.size(), char('a' + i % 26));
        QVERIFY(port.writeFrame(frame));
        want += PortDevice::Kind(kind) == PortDevice::Kind::ModbusTcp
                    ? Mbap::encode(quint16(i + 1), frame)
                    : frame;
    }
    QByteArray got;
    char buffer[65536];
    (void)QTest::qWaitFor(
        [&] {
            for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;)
                got.append(buffer, n);
            return got.size() >= want.size();
        },
        60000);
    QCOMPARE(got.size(), want.size());
    QVERIFY(got == want);
}

QTEST_GUILESS_MAIN(TestNetPort)
#include "tst_netport.moc"
