// This tool against independent Modbus peers: a libmodbus RTU slave on the far end of the
// pseudo-terminal must accept the tool's request frames (layout and CRC) and its replies must
// be read and decoded; the frames a libmodbus master builds must equal ours field for field;
// pymodbus's RTU server, as the sensor on a pseudo-terminal of its own, is read and written
// through the transaction as any sensor.
#include "fixtures/linkrig.h"
#include "modbus/crc16.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <modbus.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

constexpr int kSlave = 1;
constexpr int kMapSize = 0x0C00; // up to the address register 0B00 and beyond

// A libmodbus RTU slave serving a register map on the master end of the rig's pseudo-terminal.
class PeerSlave {
public:
    explicit PeerSlave(Pty &pty)
        : m_ctx(modbus_new_rtu(pty.slavePath().toLocal8Bit().constData(), 19200, 'N', 8, 1)),
          m_map(modbus_mapping_new(0, 0, kMapSize, kMapSize))
    {
        if (!m_ctx || !m_map)
            return;
        // The pseudo-terminal's master end stands for the line; libmodbus only reads and writes it.
        modbus_set_socket(m_ctx, pty.masterFd());
        modbus_set_slave(m_ctx, kSlave);
        modbus_set_indication_timeout(m_ctx, 0, 50'000);
        m_thread = std::thread([this] { serve(); });
    }
    ~PeerSlave()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_map)
            modbus_mapping_free(m_map);
        if (m_ctx)
            modbus_free(m_ctx); // the descriptor belongs to the Pty
    }
    PeerSlave(const PeerSlave &) = delete;
    PeerSlave &operator=(const PeerSlave &) = delete;

    bool ok() const { return m_thread.joinable(); }

    void setHolding(int reg, uint16_t value)
    {
        std::lock_guard lock(m_mutex);
        m_map->tab_registers[reg] = value;
    }
    void setInput(int reg, uint16_t value)
    {
        std::lock_guard lock(m_mutex);
        m_map->tab_input_registers[reg] = value;
    }
    uint16_t holding(int reg)
    {
        std::lock_guard lock(m_mutex);
        return m_map->tab_registers[reg];
    }
    // The requests libmodbus took in, CRC included, and the replies it sent.
    QList<QByteArray> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    int replies() const { return m_replies; }

private:
    void serve()
    {
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!m_stop) {
            const int n = modbus_receive(m_ctx, query);
            if (n <= 0)
                continue; // a timeout, or a frame for another address
            std::lock_guard lock(m_mutex);
            m_requests.append(QByteArray(reinterpret_cast<const char *>(query), n));
            if (modbus_reply(m_ctx, query, n, m_map) > 0)
                ++m_replies;
        }
    }

    modbus_t *m_ctx = nullptr;
    modbus_mapping_t *m_map = nullptr;
    std::mutex m_mutex;
    QList<QByteArray> m_requests;
    std::atomic<int> m_replies{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QByteArray fromEcho(const QString &echo)
{
    return QByteArray::fromHex(echo.toLatin1().replace(' ', ""));
}

QString dumpOf(const QByteArray &bytes)
{
    QString out;
    for (char b : bytes)
        out += QLatin1Char(' ') + QString::asprintf("%02X", quint8(b));
    return out;
}

struct PeerRig {
    LinkRig rig;
    std::unique_ptr<PeerSlave> peer;

    bool start()
    {
        if (!rig.load())
            return false;
        peer = std::make_unique<PeerSlave>(rig.pty);
        return peer->ok();
    }
    // Clicks and waits until libmodbus has answered and the tool has handled the reply.
    bool clickAndWaitForReply(const Control &button)
    {
        const qsizetype before = rig.events->size();
        const int replied = peer->replies();
        if (!rig.c().click(button))
            return false;
        return QTest::qWaitFor([&] { return peer->replies() > replied; }, 5000) &&
               QTest::qWaitFor([&] { return rig.events->size() > before; }, 5000);
    }
};

} // namespace

class TstPeer : public QObject {
    Q_OBJECT
private slots:
    void measurement_data();
    void measurement();
    void parameterReads();
    void parameterWrite_data();
    void parameterWrite();
    void addressChange();
    void framesAsLibmodbusBuildsThem_data();
    void framesAsLibmodbusBuildsThem();
    void pymodbusSensor();
};

void TstPeer::measurement_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("values"); // txtValue(0..3) afterwards
    QTest::addColumn<QString>("dump");       // txtState, when known from outside

    QTest::newRow("start-up fields")
        << "3"
        << "0"
        << "2" << QStringList{"7.00", "", "", ""}
        << " 01 03 04 02 BC 00 00 3A 6F"; // the reply every reader of this protocol knows
    QTest::newRow("seven registers")
        << "3"
        << "0"
        << "7" << QStringList{"7.00", "21.50", "0.125", "101.32"} << "";
    QTest::newRow("function 4 reads the input registers")
        << "4"
        << "0"
        << "3" << QStringList{"6.50", "19.75", "", ""} << "";
    QTest::newRow("start 2, four registers") << "3"
                                             << "2"
                                             << "4" << QStringList{"", "", "2.150", "1.25"} << "";
}

void TstPeer::measurement()
{
    QFETCH(QString, function);
    QFETCH(QString, start);
    QFETCH(QString, count);
    QFETCH(QStringList, values);
    QFETCH(QString, dump);

    PeerRig p;
    QVERIFY(p.start());
    const uint16_t holding[] = {700, 0, 2150, 0, 125, 1, 10132};
    const uint16_t input[] = {650, 0, 1975};
    for (int r = 0; r < 7; ++r)
        p.peer->setHolding(r, holding[r]);
    for (int r = 0; r < 3; ++r)
        p.peer->setInput(r, input[r]);

    // Boxes the reply must not reach keep a mark.
    for (int k = 0; k < 4; ++k)
        p.rig.form.setText(Control("txtValue", k), QStringLiteral("-"));
    p.rig.form.setText("txtFunID", function);
    p.rig.form.setText("txtStartID", start);
    p.rig.form.setText("txtDataLength", count);
    QVERIFY(p.clickAndWaitForReply("comDoOnce"));

    // libmodbus took exactly the frame the tool echoed, CRC included.
    const QList<QByteArray> requests = p.peer->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].toHex(' '), fromEcho(p.rig.text("txtCommand")).toHex(' '));

    const int n = count.toInt();
    QTRY_COMPARE_WITH_TIMEOUT(p.rig.eventBytes(p.rig.events->size() - 1).size(), 5 + 2 * n, 5000);
    if (!dump.isEmpty())
        QCOMPARE(p.rig.text("txtState"), dump);
    else
        QCOMPARE(p.rig.text("txtState"), dumpOf(p.rig.eventBytes(p.rig.events->size() - 1)));
    for (int k = 0; k < 4; ++k)
        QCOMPARE(p.rig.text(Control("txtValue", k)),
                 values[k].isEmpty() ? QStringLiteral("-") : values[k]);
    QCOMPARE(p.rig.form.indicator(), Indicator::Connected);
}

void TstPeer::parameterReads()
{
    PeerRig p;
    QVERIFY(p.start());
    p.peer->setHolding(4, 125);
    p.peer->setHolding(1, 1500);
    QVERIFY(p.clickAndWaitForReply("cmdREADS"));
    QTRY_COMPARE_WITH_TIMEOUT(p.rig.text(Control("txtsetValue", 0)), QStringLiteral("1.250"), 5000);
    QVERIFY(p.clickAndWaitForReply(Control("cmdREAD", 1)));
    QTRY_COMPARE_WITH_TIMEOUT(p.rig.text(Control("txtsetValue", 1)), QStringLiteral("1500"), 5000);
    p.peer->setHolding(1, 1001);
    QVERIFY(p.clickAndWaitForReply(Control("cmdREAD", 2)));
    QTRY_COMPARE_WITH_TIMEOUT(p.rig.text(Control("txtsetValue", 2)), QStringLiteral("1001"), 5000);
    QCOMPARE(p.rig.text(Control("txtsetValue", 1)), QStringLiteral("1500"));

    // The coefficient from the two readings goes back into the register libmodbus holds.
    QVERIFY(p.rig.c().click("cmdCuaF"));
    const QString coefficient = p.rig.text(Control("txtsetValue", 0));
    QVERIFY(p.clickAndWaitForReply(Control("cmdSet", 0)));
    QCOMPARE(p.peer->holding(0x0A04), uint16_t(qRound(coefficient.toDouble() * 100)));
    QCOMPARE(p.peer->holding(0x0A04), uint16_t(100)); // (1500 - 1001) / 499
}

void TstPeer::parameterWrite_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("word");
    QTest::newRow("1.0000") << "1.0000" << 100;
    QTest::newRow("1.125 to even") << "1.125" << 112;
    QTest::newRow("1.375 to even") << "1.375" << 138;
    QTest::newRow("10, outside the hint") << "10" << 1000;
    QTest::newRow("-0.01 as a word") << "-0.01" << 65535;
}

void TstPeer::parameterWrite()
{
    QFETCH(QString, value);
    QFETCH(int, word);
    PeerRig p;
    QVERIFY(p.start());
    p.rig.form.setText(Control("txtsetValue", 0), value);
    QVERIFY(p.clickAndWaitForReply(Control("cmdSet", 0)));
    QCOMPARE(p.peer->holding(0x0A04), uint16_t(word));
    // libmodbus answers a single write with its echo; the tool shows it as received.
    QTRY_COMPARE_WITH_TIMEOUT(p.rig.text("txtState"), dumpOf(fromEcho(p.rig.text("txtCommand"))),
                              5000);
}

void TstPeer::addressChange()
{
    PeerRig p;
    QVERIFY(p.start());
    p.rig.form.setText(Control("txtSetID", 0), QStringLiteral("1"));
    p.rig.form.setText(Control("txtSetID", 1), QStringLiteral("5"));
    QVERIFY(p.clickAndWaitForReply("cmdChangeID"));
    QCOMPARE(p.peer->holding(0x0B00), uint16_t(5));
    QCOMPARE(p.peer->requests().value(0).toHex(' '), QByteArray("01 06 0b 00 00 05 4b ed"));
    // libmodbus answers with the standard echo; the tool takes the new address from it, so
    // later requests go to the sensor where it now is.
    QTRY_COMPARE_WITH_TIMEOUT(p.rig.text(Control("txtSetID", 0)), QStringLiteral("5"), 5000);
    QCOMPARE(p.rig.text("txtStationID"), QStringLiteral("5"));
}

void TstPeer::framesAsLibmodbusBuildsThem_data()
{
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("field1"); // register
    QTest::addColumn<int>("field2"); // count or value

    QTest::newRow("read 2 at 0") << 1 << 3 << 0 << 2;
    QTest::newRow("read 7 at 0") << 1 << 3 << 0 << 7;
    QTest::newRow("read 1 at 255, slave 247") << 247 << 3 << 255 << 1;
    QTest::newRow("input read 2 at 14, slave 2") << 2 << 4 << 14 << 2;
    QTest::newRow("write coefficient 100") << 1 << 6 << 0x0A04 << 100;
    QTest::newRow("write coefficient FFFF") << 1 << 6 << 0x0A04 << 0xFFFF;
    QTest::newRow("address 2 to 10") << 2 << 6 << 0x0B00 << 10;
    QTest::newRow("address 35 to 1") << 35 << 6 << 0x0B00 << 1;
}

void TstPeer::framesAsLibmodbusBuildsThem()
{
    QFETCH(int, slave);
    QFETCH(int, function);
    QFETCH(int, field1);
    QFETCH(int, field2);

    // A libmodbus master on the slave end; nobody answers, the test reads what it sent.
    Pty pty;
    QVERIFY(pty.ok());
    modbus_t *ctx = modbus_new_rtu(pty.slavePath().toLocal8Bit().constData(), 19200, 'N', 8, 1);
    QVERIFY(ctx);
    QCOMPARE(modbus_connect(ctx), 0);
    modbus_set_slave(ctx, slave);
    modbus_set_response_timeout(ctx, 0, 20'000);
    uint16_t regs[8] = {};
    if (function == 3)
        modbus_read_registers(ctx, field1, field2, regs);
    else if (function == 4)
        modbus_read_input_registers(ctx, field1, field2, regs);
    else
        modbus_write_register(ctx, field1, uint16_t(field2));
    modbus_close(ctx);
    modbus_free(ctx);
    const QByteArray theirs = pty.read(8);

    SendBuf frame{quint8(slave),         quint8(function),    quint8(field1 >> 8),
                  quint8(field1 & 0xFF), quint8(field2 >> 8), quint8(field2 & 0xFF)};
    CrcRegister crc;
    sealFrame(frame, crc);
    const QByteArray ours(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
    QCOMPARE(theirs.toHex(' '), ours.toHex(' '));
}

void TstPeer::pymodbusSensor()
{
    // socat joins two pseudo-terminals as one line: the tool on one end, pymodbus on the other.
    QTemporaryDir dir;
    const QString tool = dir.filePath(QStringLiteral("tool"));
    const QString sensor = dir.filePath(QStringLiteral("sensor"));
    QProcess line;
    line.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + tool,
                                         QStringLiteral("pty,raw,echo=0,link=") + sensor});
    QVERIFY(line.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(tool) && QFile::exists(sensor); }, 10000));
    const QString script = QStringLiteral(
        "import sys\n"
        "from pymodbus.server import StartSerialServer\n"
        "from pymodbus.datastore import ModbusSlaveContext, ModbusServerContext, "
        "ModbusSequentialDataBlock\n"
        "from pymodbus.transaction import ModbusRtuFramer\n"
        "regs = [700, 1300, 2500, 0, 100, 1, 10132] + [0] * 3000\n"
        "block = lambda: ModbusSequentialDataBlock(0, list(regs))\n"
        "store = ModbusSlaveContext(hr=block(), ir=block(), zero_mode=True)\n"
        "print('serving', flush=True)\n"
        "StartSerialServer(context=ModbusServerContext(slaves={1: store}, single=False),"
        " framer=ModbusRtuFramer, port=sys.argv[1], baudrate=19200, timeout=0.005)\n");
    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, sensor});
    QVERIFY(server.waitForReadyRead(60000));
    QVERIFY2(server.readLine().startsWith("serving"), qPrintable(server.readAllStandardError()));

    LinkRig rig;
    QVERIFY(rig.load(tool));
    QList<TransactionResult> results;
    QObject::connect(&rig.c().cycle(), &RequestCycle::sent, &rig.c().cycle(), [&](Reply *reply) {
        QObject::connect(reply, &Reply::finished, reply,
                         [&, reply] { results.append(reply->result()); });
    });
    const auto result = [&] { return results.last(); };
    // pH and temperature, decoded from pymodbus's reply; asked again while the server may
    // still be opening its end.
    rig.form.setText("txtDataLength", QStringLiteral("3"));
    for (int attempt = 0; attempt < 10 && (results.isEmpty() || !result().sound()); ++attempt) {
        const qsizetype before = results.size();
        QVERIFY(rig.c().click("comDoOnce"));
        QVERIFY(QTest::qWaitFor([&] { return results.size() > before; }, 10000));
    }
    QVERIFY2(result().sound(), qPrintable(server.readAllStandardError()));
    QCOMPARE(rig.text(Control("txtValue", 0)), QStringLiteral("7.00"));
    QCOMPARE(rig.text(Control("txtValue", 1)), QStringLiteral("25.00"));
    // The address change, confirmed by pymodbus's whole echo of it.
    rig.form.setText(Control("txtSetID", 0), QStringLiteral("1"));
    rig.form.setText(Control("txtSetID", 1), QStringLiteral("1"));
    const qsizetype before = results.size();
    QVERIFY(rig.c().click("cmdChangeID"));
    QVERIFY(QTest::qWaitFor([&] { return results.size() > before; }, 10000));
    QVERIFY(result().sound());
    QCOMPARE(result().reply.bytes, fromEcho(rig.text("txtCommand")));
    server.kill();
    server.waitForFinished();
    line.kill();
    line.waitForFinished();
}

QTEST_GUILESS_MAIN(TstPeer)
#include "tst_peer.moc"
