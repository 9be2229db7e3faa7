/*
 * Runs the command-line tool as a child process and checks what a shell would see: stdout, stderr
 * and the exit status. Most tests open a pseudo-terminal, put a libmodbus slave, the simulator or
 * nobody on its far end, pass its path with --device and compare the finished run. Slots ending in
 * _data fill a table, and the test of the same name then runs once per row. The statuses expected
 * throughout are 0 for success, 2 for refused input, 3 for no sound or confirmed answer, 4 for a
 * port or file that cannot be used and 5 for an exception reply. Tests that must act while the
 * tool is still running, or that start the simulator for its messages, drive a QProcess
 * themselves.
 */
#include "fixtures/cliprocess.h"
#include "fixtures/locale.h"
#include "fixtures/pty.h"
#include "fixtures/simprocess.h"

#include "buildinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <modbus/modbus.h>

#include <atomic>
#include <csignal>
#include <grp.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// phcal-cli as a whole process: its output and exit status against the simulated sensor and
// against a libmodbus slave, each on a real pseudo-terminal.
class TstCli : public QObject {
    Q_OBJECT
private slots:
    void libmodbusSlave_data();
    void libmodbusSlave();
    void writesReachTheSlave_data();
    void writesReachTheSlave();

    void simulator_data();
    void simulator();
    void calibrateAndReaddress();
    void writeCoefNotTakenBySensor_data();
    void writeCoefNotTakenBySensor();
    void silentSensorTimesOut();
    void unsoundReplies_data();
    void unsoundReplies();
    void traceOfARun();
    void retryAfterDroppedRequest();
    void scan_data();
    void scan();
    void scanJson();
    void pollSeveralAddressesInTurn();
    void pollCountsQueriesAndTimeouts();
    void interruptStopsPoll();
    void pollEndsWhenTheDeviceGoesAway();
    void verboseShowsTheLine();
    void settingsFile_data();
    void settingsFile();

    void refusedFields_data();
    void refusedFields();
    void badOptions_data();
    void badOptions();
    void version();
    void computeCoef_data();
    void computeCoef();
    void portCannotOpen_data();
    void portCannotOpen();
    void staleLock_data();
    void staleLock();
    void speaksTheLocale_data();
    void speaksTheLocale();
};

namespace {

// Options for tests that compare the window's Chinese texts: the language is chosen for the child
// process and does not depend on the machine running the suite.
CliOptions inChinese()
{
    CliOptions options;
    options.lang = QStringLiteral("zh_CN.UTF-8");
    return options;
}

// A JSON result's "time" changes from run to run: checked for its form (ISO 8601 with ms and
// UTC offset) and taken out, so the rest compares as a whole.
QString withoutTime(const QString &out)
{
    // Static, so the pattern is compiled once for all rows. It takes the comma after the value
    // along, which leaves the neighbouring fields joined as in the expected strings.
    static const QRegularExpression time(
        QStringLiteral(R"re("time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d",)re"));
    // A time in another form is not matched and stays in the text, so the caller's comparison
    // fails: removing it is also the check of its format. Output without a time passes through
    // unchanged.
    QString rest = out;
    return rest.remove(time);
}

// A Modbus RTU slave from libmodbus on the master end of a pseudo-terminal: the field's
// reference implementation answering the tool's requests.
class ModbusSlave {
public:
    // Sets up context, register map and pseudo-terminal, and starts the serving thread last, when
    // all it uses is ready. If one of the three failed, no thread starts and ok() says false; a
    // test has to ask ok() before it touches registers, since the map may be null.
    explicit ModbusSlave(int address)
    {
        m_ctx = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1); // the line is set below
        // Holding registers alone, numbered 0 to 0B00 hex. The size is one more than the highest
        // register used, the one change-address writes.
        m_map = modbus_mapping_new(0, 0, 0x0B01, 0);
        if (!m_ctx || !m_map || !m_pty.ok())
            return;
        modbus_set_slave(m_ctx, address);
        // The context is never connected, so the device name and line settings given to
        // modbus_new_rtu open nothing; requests and replies go over the master end handed in here.
        modbus_set_socket(m_ctx, m_pty.masterFd());
        modbus_set_indication_timeout(m_ctx, 0, 50000); // so the thread sees the stop flag
        m_thread = std::thread([this] { serve(); });
    }
    // The order matters: the flag is raised, the thread is waited for, and then the context and
    // map it was using are freed. The wait lasts about 50 ms at most on a quiet line, the
    // indication timeout after which serve() looks at the flag again.
    ~ModbusSlave()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_ctx) {
            modbus_set_socket(m_ctx, -1); // the descriptor is the pseudo-terminal's
            modbus_free(m_ctx);
        }
        if (m_map)
            modbus_mapping_free(m_map);
    }
    // A joinable thread stands for the whole setup, because the constructor starts it just when
    // context, map and pseudo-terminal are all good.
    bool ok() const { return m_thread.joinable(); }
    QString device() const { return m_pty.slavePath(); }
    // Takes the same lock under which serve() answers, so a reply never carries a half-changed
    // map. The register number is not checked against the map: it has to be from 0 to 0B00 hex,
    // and ok() has to be true.
    void setRegister(int r, quint16 v)
    {
        std::lock_guard lock(m_mutex);
        m_map->tab_registers[r] = v;
    }
    quint16 reg(int r)
    {
        std::lock_guard lock(m_mutex);
        return m_map->tab_registers[r];
    }

private:
    // Waits for one request at a time and answers it from the map. modbus_receive gives -1 on a
    // timeout or a bad frame and 0 for a request to another address; in both cases nothing is
    // sent, which is what a tool asking the wrong address should meet.
    void serve()
    {
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!m_stop) {
            const int rc = modbus_receive(m_ctx, query);
            if (rc > 0) {
                // The lock is taken after the wait and not around it, so a test setting a register
                // is held up by a reply at most, never by a silent line. A write request changes
                // the map inside modbus_reply, under this lock too.
                std::lock_guard lock(m_mutex);
                modbus_reply(m_ctx, query, rc, m_map);
            }
        }
    }

    // Declared first and so destroyed last: the descriptor lent to libmodbus stays open until the
    // destructor has joined the thread and freed the context.
    Pty m_pty;
    modbus_t *m_ctx = nullptr;
    modbus_mapping_t *m_map = nullptr;
    std::mutex m_mutex;
    // Written by the test's thread and read by the serving one without the mutex, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Registers of the libmodbus slave: pH 7.00, raw reading 1234, 25.50, coefficient 2.000.
void fillSlave(ModbusSlave &slave)
{
    slave.setRegister(0, 700);
    slave.setRegister(1, 1234);
    slave.setRegister(2, 2550);
    slave.setRegister(4, 200);
}

} // namespace

void TstCli::libmodbusSlave_data()
{
    // Expected JSON is compared as text, with its blanks: the request has one after each byte, the
    // reply one before each. The keys stand in alphabetical order, as QJsonObject keeps them.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("exitCode");
    // Reply frames as libmodbus builds them, CRC included.
    QTest::newRow("measure") << QStringList{"measure"} << "pH=7.00\n" << 0;
    QTest::newRow("measure json")
        << QStringList{"measure", "--json"}
        << R"({"reply":" 01 03 04 02 BC 04 D2 B8 F2","request":"01 03 00 00 00 02 C4 0B ","values":{"ph":7},"verdict":"ok"})"
           "\n"
        << 0;
    // Four registers reach from 0 to 3, so the temperature in register 2 comes along and is
    // printed. The raw reading in register 1 is in the reply as 04 D2 but not in the output.
    QTest::newRow("measure four registers")
        << QStringList{"measure", "--registers", "4"} << "pH=7.00 temperature=25.50\n"
        << 0;
    QTest::newRow("measure four registers json")
        << QStringList{"--json", "measure", "--registers", "4"}
        << R"({"reply":" 01 03 08 02 BC 04 D2 09 F6 00 00 33 FD","request":"01 03 00 00 00 04 44 09 ","values":{"ph":7,"temperature":25.5},"verdict":"ok"})"
           "\n"
        << 0;
    QTest::newRow("read-coef") << QStringList{"read-coef"} << "2.000\n" << 0;
    QTest::newRow("read-coef json")
        << QStringList{"read-coef", "--json"}
        << R"({"coefficient":2,"reply":" 01 03 02 00 C8 B9 D2","request":"01 03 00 04 00 01 C5 CB ","verdict":"ok","word":200})"
           "\n"
        << 0;
    // Point 1 and point 2 send the same request, for register 1: the number tells which buffer the
    // sensor stands in and is echoed in the JSON, but does not choose another register.
    QTest::newRow("read-point 2") << QStringList{"read-point", "2"} << "1234\n" << 0;
    QTest::newRow("read-point 1 json")
        << QStringList{"read-point", "1", "--json"}
        << R"({"point":1,"reading":1234,"reply":" 01 03 02 04 D2 3A D9","request":"01 03 00 01 00 01 D5 CA ","verdict":"ok"})"
           "\n"
        << 0;
    // The slave answers for address 1, so this request runs into the timeout. The rows ending in 3
    // have to use 300 ms, because the test looks for that figure in the message.
    QTest::newRow("another address gets no answer")
        << QStringList{"measure", "--address", "2", "--timeout", "300"} << "" << 3;
    // libmodbus knows no address read (function 25 hex to FA hex) and stays silent.
    QTest::newRow("read-address unknown to libmodbus")
        << QStringList{"read-address", "--timeout", "300"} << "" << 3;
}

void TstCli::libmodbusSlave()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(int, exitCode);
    // A new slave and pseudo-terminal for each row, so no register value or unread byte is carried
    // from one row to the next.
    ModbusSlave slave(1);
    QVERIFY(slave.ok());
    fillSlave(slave);
    const CliRun r = runCli(args + QStringList{"--device", slave.device(), "--baud", "19200"});
    QVERIFY2(r.finished, qPrintable(r.describe()));
    QCOMPARE(withoutTime(r.out), out);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.describe()));
    if (exitCode == 3)
        QVERIFY2(r.err.contains(QLatin1String("no reply within 300 ms")), qPrintable(r.err));
}

// Checks the write from both sides: the frame the tool reports and the word that arrived in the
// slave's map. A single-register write is answered by its own echo, so request and reply are the
// same bytes apart from the blanks.
void TstCli::writesReachTheSlave_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("word");
    // libmodbus keeps register 0A04 apart from register 4: no read-back here. What the sensor
    // holds is the word / 100.
    QTest::newRow("write-coef")
        << QStringList{"write-coef", "2.004008", "--json", "--no-verify"}
        << R"({"coefficient":2,"reply":" 01 06 0A 04 00 C8 CA 45","request":"01 06 0A 04 00 C8 CA 45 ","verdict":"ok","verified":false,"word":200})"
           "\n"
        << 0x0A04 << 200;
    // The lowest step of a register in hundredths: 0.01 * 100 = 1.
    QTest::newRow("write-coef smallest")
        << QStringList{"write-coef", "0.01", "--no-verify"} << "0.01\n"
        << 0x0A04 << 0x0001;
    QTest::newRow("change-address")
        << QStringList{"change-address", "1", "7", "--json"}
        << R"({"address":7,"reply":" 01 06 0B 00 00 07 CA 2C","request":"01 06 0B 00 00 07 CA 2C ","verdict":"ok"})"
           "\n"
        << 0x0B00 << 7;
}

void TstCli::writesReachTheSlave()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(int, reg);
    QFETCH(int, word);
    ModbusSlave slave(1);
    QVERIFY(slave.ok());
    fillSlave(slave);
    // No --baud here: a pseudo-terminal passes the bytes on whatever rate is set on it.
    const CliRun r = runCli(args + QStringList{"--device", slave.device()});
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.describe()));
    QCOMPARE(withoutTime(r.out), out);
    // The tool has ended by now, and it printed the echo that the slave sends after storing the
    // word, so the map already holds the new value; reg() takes the lock to read it.
    QCOMPARE(int(slave.reg(reg)), word);
}

namespace {

// The simulated sensor with no drift, so every reply is known to the byte.
bool startSimulator(SimProcess &sim, const QStringList &extra = {})
{
    return sim.start(QStringList{"--address", "1", "--noise", "0", "--seed", "1"} + extra);
}

// The simulator started as above, then given these commands on its standard input.
bool startSimulator(SimProcess &sim, const QStringList &extra, const QStringList &commands)
{
    if (!startSimulator(sim, extra))
        return false;
    for (const QString &c : commands) {
        if (!sim.command(c)) {
            qWarning("simulator command %s: %s", qPrintable(c), qPrintable(sim.lastAnswer()));
            return false;
        }
    }
    return true;
}

// Takes the arguments by value and adds device and rate after them, so the subcommand stays in
// front. The simulator's path is known once it has started, so call this after the start.
QStringList onSim(const SimProcess &sim, QStringList args)
{
    return args << QStringLiteral("--device") << sim.devicePath() << QStringLiteral("--baud")
                << QStringLiteral("19200");
}

} // namespace

void TstCli::simulator_data()
{
    // The commands put the simulated sensor into a state before the tool runs; most rows need none
    // and use the state it starts in.
    QTest::addColumn<QStringList>("commands"); // to the simulator first
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("exitCode");
    const QStringList none;
    // The simulator: pH 7.00, raw reading 1300 in a sample, 25.00 degrees, coefficient 1.00,
    // pressure 101.32 in register 6. Reply CRCs computed independently of our code.
    QTest::newRow("measure") << none << QStringList{"measure"} << "pH=7.00\n" << 0;
    QTest::newRow("measure json")
        << none << QStringList{"measure", "--json"}
        << R"({"reply":" 01 03 04 02 BC 05 14 39 30","request":"01 03 00 00 00 02 C4 0B ","values":{"ph":7},"verdict":"ok"})"
           "\n"
        << 0;
    QTest::newRow("measure after a pH change")
        << QStringList{"ph 4.01"} << QStringList{"measure"} << "pH=4.01\n"
        << 0;
    // Named by register, not by the window's display slot each lands in.
    QTest::newRow("seven registers, four values by register")
        << none << QStringList{"measure", "--registers", "7"}
        << "pH=7.00 temperature=25.00 coefficient=1.00 register_6=10132\n"
        << 0;
    // Asked from register 2, the first word of the reply, 09 C4 = 2500, is the temperature and the
    // third, 00 64 = 100, from register 4, the coefficient 1. Values have to be named by start
    // plus position, not by position alone; pH, in register 0, is absent.
    QTest::newRow("start 2 reads the temperature")
        << none << QStringList{"measure", "--start", "2", "--registers", "4", "--json"}
        << R"({"reply":" 01 03 08 09 C4 00 00 00 64 00 01 50 6E","request":"01 03 00 02 00 04 E5 C9 ","values":{"coefficient":1,"temperature":25},"verdict":"ok"})"
           "\n"
        << 0;
    QTest::newRow("read-coef") << none << QStringList{"read-coef"} << "1.000\n" << 0;
    QTest::newRow("read-coef json")
        << none << QStringList{"--json", "read-coef"}
        << R"({"coefficient":1,"reply":" 01 03 02 00 64 B9 AF","request":"01 03 00 04 00 01 C5 CB ","verdict":"ok","word":100})"
           "\n"
        << 0;
    QTest::newRow("read-point in a sample") << none << QStringList{"read-point", "1"} << "1300\n"
                                            << 0;
    // The buffer changes the raw reading and nothing in the request: 1500 in the alkaline one
    // here, 1001 = 03 E9 hex in the acid one below.
    QTest::newRow("read-point alkaline buffer")
        << QStringList{"point alkaline"} << QStringList{"read-point", "1"} << "1500\n"
        << 0;
    QTest::newRow("read-point acid buffer json")
        << QStringList{"point acid"} << QStringList{"read-point", "2", "--json"}
        << R"({"point":2,"reading":1001,"reply":" 01 03 02 03 E9 79 3A","request":"01 03 00 01 00 01 D5 CA ","verdict":"ok"})"
           "\n"
        << 0;
    // The write, then its proof: the coefficient read back is the word written. The echo is
    // the whole frame, CRC included: only that confirms the write.
    QTest::newRow("write-coef")
        << none << QStringList{"write-coef", "2.004008", "--json"}
        << R"({"coefficient":2,"read_back":200,"reply":" 01 06 0A 04 00 C8 CA 45","request":"01 06 0A 04 00 C8 CA 45 ","verdict":"ok","verified":true,"word":200})"
           "\n"
        << 0;
    // The request goes to FA hex, not to the sensor's address, so it finds a sensor whose address
    // is unknown; the reply starts with the sensor's own address and carries it as data. The next
    // row shows this after a move to 7.
    QTest::newRow("read-address")
        << none << QStringList{"read-address", "--json"}
        << R"({"address":1,"reply":" 01 25 01 01 D0 43","request":"FA 25 02 00 00 01 99 FE ","verdict":"ok"})"
           "\n"
        << 0;
    QTest::newRow("read-address of a moved sensor")
        << QStringList{"address 7"} << QStringList{"read-address"} << "7\n"
        << 0;
    QTest::newRow("change-address") << none << QStringList{"change-address", "1", "7"} << "7\n"
                                    << 0;
    QTest::newRow("nobody at address 2")
        << none << QStringList{"measure", "--address", "2", "--timeout", "200"} << "" << 3;
}

void TstCli::simulator()
{
    QFETCH(QStringList, commands);
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(int, exitCode);
    SimProcess sim;
    // Each row starts its own simulator, since rows such as write-coef and change-address leave
    // the sensor altered.
    QVERIFY(startSimulator(sim, {}, commands));
    const CliRun r = runCli(onSim(sim, args));
    QVERIFY2(r.finished && r.exitCode == exitCode, qPrintable(r.describe()));
    QCOMPARE(withoutTime(r.out), out);
}

void TstCli::calibrateAndReaddress()
{
    // The README's session: two buffer readings, the coefficient from them, written and read
    // back; then the sensor moved to another address and found there.
    SimProcess sim;
    QVERIFY(startSimulator(sim));
    // Success for the steps below is a run that ended by itself with status 0; each step adds its
    // own check of the output.
    const auto ok = [](const CliRun &r) { return r.finished && r.exitCode == 0; };

    QVERIFY(sim.command("raw 2000"));
    CliRun r = runCli(onSim(sim, {"read-point", "1"}));
    QVERIFY2(ok(r) && r.out == "2000\n", qPrintable(r.describe()));
    QVERIFY(sim.command("raw 1000"));
    r = runCli(onSim(sim, {"read-point", "2"}));
    QVERIFY2(ok(r) && r.out == "1000\n", qPrintable(r.describe()));
    r = runCli({"compute-coef", "2000", "1000"});
    QVERIFY2(ok(r) && r.out == "2.004008\n", qPrintable(r.describe()));
    // 2.004008 is sent as the word 200, so the coefficient read back is 2.000: the digits beyond
    // hundredths do not reach the sensor. Without --no-verify the tool also reads the word back
    // before it ends with 0.
    r = runCli(onSim(sim, {"write-coef", "2.004008"}));
    QVERIFY2(ok(r), qPrintable(r.describe()));
    r = runCli(onSim(sim, {"read-coef"}));
    QVERIFY2(ok(r) && r.out == "2.000\n", qPrintable(r.describe()));

    r = runCli(onSim(sim, {"change-address", "1", "12"}));
    QVERIFY2(ok(r) && r.out == "12\n", qPrintable(r.describe()));
    // The old address has to fall silent as well: a sensor answering at both 1 and 12 would pass
    // the other checks. The short timeout keeps this expected failure quick.
    r = runCli(onSim(sim, {"measure", "--address", "1", "--timeout", "200"}));
    QVERIFY2(r.finished && r.exitCode == 3, qPrintable(r.describe()));
    r = runCli(onSim(sim, {"measure", "--address", "12"}));
    QVERIFY2(ok(r) && r.out == "pH=7.00\n", qPrintable(r.describe()));
    r = runCli(onSim(sim, {"read-address"}));
    QVERIFY2(ok(r) && r.out == "12\n", qPrintable(r.describe()));
}

// Each row gives the coefficient as text and as the word in the register: 1.00 is 100, 2.004008 is
// 200, 1.51 is 151. The written column is the value after rounding to hundredths, as it appears in
// the note, 2.00 for 2.004008.
void TstCli::writeCoefNotTakenBySensor_data()
{
    QTest::addColumn<QString>("held"); // the sensor's coefficient, which it keeps
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("heldWord");
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("written"); // as the note says it
    QTest::newRow("far off") << "1.00"
                             << "2.004008" << 100 << 200 << "2.00";
    // However close, another word is not the one written.
    QTest::newRow("one word off") << "1.50"
                                  << "1.51" << 150 << 151 << "1.51";
}

void TstCli::writeCoefNotTakenBySensor()
{
    // The sensor echoes the write but keeps its coefficient: the read-back shows it.
    QFETCH(QString, held);
    QFETCH(QString, value);
    QFETCH(int, heldWord);
    QFETCH(int, word);
    QFETCH(QString, written);
    SimProcess sim;
    // The coefficient is set first and then locked, so the sensor holds a known value that the
    // tool's write cannot change.
    QVERIFY(startSimulator(sim, {}, {"coef " + held, "coef-lock on"}));
    CliRun r = runCli(onSim(sim, {"write-coef", value}));
    QVERIFY2(r.finished && r.exitCode == 3, qPrintable(r.describe()));
    // What it prints is what the sensor holds, not what was written.
    QCOMPARE(r.out, held + QLatin1Char('\n'));
    // A note names what the sensor holds against what was written.
    QVERIFY2(r.err.startsWith(QLatin1String("phcal-cli: ")) && r.err.contains(held) &&
                 r.err.contains(written),
             qPrintable(r.describe()));
    // The same write again in JSON. The failed write left the sensor as it was, so both runs meet
    // the same state.
    r = runCli(onSim(sim, {"write-coef", value, "--json"}));
    QVERIFY2(r.finished && r.exitCode == 3, qPrintable(r.describe()));
    // The reading's line, then the failure's.
    const QJsonObject o =
        QJsonDocument::fromJson(r.out.section(QLatin1Char('\n'), 0, 0).toUtf8()).object();
    QCOMPARE(o.value("verified"), QJsonValue(false));
    QCOMPARE(o.value("word").toInt(), word);
    QCOMPARE(o.value("read_back").toInt(), heldWord);
}

// Two retries make three requests in all, which the verbose lines on stderr let the test count.
// The second half turns the silence off and measures again, to show that it was the silence that
// failed the run and not the setup.
void TstCli::silentSensorTimesOut()
{
    SimProcess sim;
    QVERIFY(startSimulator(sim));
    QVERIFY(sim.command("silent on"));
    const CliRun r =
        runCli(onSim(sim, {"measure", "--timeout", "200", "--retries", "2", "--verbose"}));
    QVERIFY2(r.finished && r.exitCode == 3, qPrintable(r.describe()));
    QVERIFY(r.out.isEmpty());
    // The request went out three times, and the message says how long it waited.
    QCOMPARE(r.err.count(QLatin1String("TX: 01 03 00 00 00 02 C4 0B \n")), 3);
    QVERIFY2(r.err.contains(QLatin1String("no reply within 200 ms")) &&
                 r.err.contains(QLatin1String("after 2 retries")),
             qPrintable(r.err));

    QVERIFY(sim.command("silent off"));
    const CliRun again = runCli(onSim(sim, {"measure", "--timeout", "200"}));
    QVERIFY2(again.exitCode == 0 && again.out == "pH=7.00\n", qPrintable(again.describe()));
}

void TstCli::unsoundReplies_data()
{
    // In the expected text %1 stands for the device path, which is not known until the simulator
    // runs. The garbled rows end in 3 like a timeout; the exception rows end in 5, because the
    // sensor did give a sound answer, a refusal.
    QTest::addColumn<QStringList>("commands"); // for the simulator first
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // on stderr
    // Every reply garbled: retried like a timeout, and never printed as a reading.
    QTest::newRow("garbled") << QStringList{"fault garble 1"}
                             << QStringList{"measure", "--timeout", "200", "--retries", "1"} << 3
                             << "no sound reply within 200 ms on COM4 (%1) after 1 retries, "
                                "only a reply with a wrong CRC";
    QTest::newRow("garbled, json")
        << QStringList{"fault garble 1"} << QStringList{"measure", "--timeout", "200", "--json"}
        << 3 << "only a reply with a wrong CRC";
    QTest::newRow("garbled coefficient read")
        << QStringList{"fault garble 1"} << QStringList{"read-coef", "--timeout", "200"} << 3
        << "only a reply with a wrong CRC";
    // Registers 250 to 256 run past the map: the sensor's own refusal, not asked again.
    QTest::newRow("exception 02")
        << QStringList{} << QStringList{"measure", "--start", "250", "--registers", "7"} << 5
        << "phcal-cli: the sensor answered with exception 02 (illegal data address)\nhint: ";
    QTest::newRow("exception 02, json")
        << QStringList{} << QStringList{"measure", "--start", "250", "--registers", "7", "--json"}
        << 5 << "exception 02 (illegal data address)";
}

void TstCli::unsoundReplies()
{
    QFETCH(QStringList, commands);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    SimProcess sim;
    QVERIFY(startSimulator(sim, {}, commands));
    const CliRun r = runCli(onSim(sim, args));
    QVERIFY2(r.finished && r.exitCode == exitCode, qPrintable(r.describe()));
    // arg() is called just where there is a %1 to fill; without one it would warn of a missing
    // argument. The JSON rows have none, so the check of the error field can use the text as it
    // is.
    QVERIFY2(r.err.contains(said.contains(QLatin1String("%1")) ? said.arg(sim.devicePath()) : said),
             qPrintable(r.err));
    // In plain text a failed reading must leave stdout empty, so a script does not take it for a
    // value. With --json stdout carries the failure as an object, checked below, while stderr
    // still has the message.
    if (!args.contains(QLatin1String("--json"))) {
        QVERIFY(r.out.isEmpty());
        return;
    }
    // A failure in JSON too: one object, what failed and the status.
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(o.value("exit").toInt(), exitCode);
    QVERIFY2(o.value("error").toString().contains(said), qPrintable(r.out));
}

// One measurement gives three lines: the header, the request and the reply. The time and the
// latency differ from run to run, so lines are compared by their end. A request has no latency and
// no verdict, hence the empty fields in its line; the bytes carry no blank at either end.
void TstCli::traceOfARun()
{
    SimProcess sim;
    QVERIFY(startSimulator(sim));
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.csv"));
    const CliRun r = runCli(onSim(sim, {"measure", "--trace", trace}));
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.describe()));
    QFile f(trace);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("time,direction,latency_ms,bytes,verdict"));
    QVERIFY2(lines[1].endsWith(QLatin1String(",TX,,01 03 00 00 00 02 C4 0B,")),
             qPrintable(lines[1]));
    QVERIFY2(lines[2].contains(QLatin1String(",RX,")) &&
                 lines[2].endsWith(QLatin1String(",01 03 04 02 BC 05 14 39 30,ok")),
             qPrintable(lines[2]));

    // The folder "no" does not exist, so the trace cannot be created. The run ends with 4 although
    // the sensor would have answered.
    const CliRun nowhere = runCli(onSim(sim, {"measure", "--trace", dir.filePath("no/such.csv")}));
    QVERIFY2(nowhere.finished && nowhere.exitCode == 4, qPrintable(nowhere.describe()));
    QVERIFY2(
        nowhere.err.contains(QLatin1String("--trace: cannot write ") + dir.filePath("no/such.csv")),
        qPrintable(nowhere.err));
}

// The same fault twice: one dropped request without a retry fails the run, with one retry it costs
// a second request and the reading still comes. Two TX lines and one RX line show that the first
// request got nothing back.
void TstCli::retryAfterDroppedRequest()
{
    SimProcess sim;
    QVERIFY(startSimulator(sim, {"--drop-count", "1"}));
    const CliRun once = runCli(onSim(sim, {"measure", "--timeout", "300"}));
    QVERIFY2(once.finished && once.exitCode == 3 && once.out.isEmpty(),
             qPrintable(once.describe()));

    // The drop given at the start was used up by the first run, so another is ordered for the
    // second.
    QVERIFY(sim.command("fault drop-count 1"));
    const CliRun retried =
        runCli(onSim(sim, {"measure", "--timeout", "300", "--retries", "1", "--verbose"}));
    QVERIFY2(retried.finished && retried.exitCode == 0, qPrintable(retried.describe()));
    QCOMPARE(retried.out, QStringLiteral("pH=7.00\n"));
    QCOMPARE(retried.err.count(QLatin1String("TX: ")), 2);
    QCOMPARE(retried.err.count(QLatin1String("RX: ")), 1);
}

void TstCli::scan_data()
{
    // The simulator's options and the scan's are separate columns, since several rows set them
    // apart on purpose: rates or addresses that the scan has to find, or has to miss.
    QTest::addColumn<QStringList>("sensors"); // the simulator's options
    QTest::addColumn<QStringList>("options"); // scan's
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    const QString at9600 = QStringLiteral("baud=9600 address=17 pH=7.00 temperature=25.00\n");
    QTest::newRow("one sensor, every rate tried")
        << QStringList{"--baud", "9600", "--address", "17"} << QStringList{"--baud", "all"} << 0
        << at9600;
    QTest::newRow("one sensor at 14400, the default rates")
        << QStringList{"--baud", "14400", "--address", "17"} << QStringList{} << 0
        << "baud=14400 address=17 pH=7.00 temperature=25.00\n";
    // Both sensors answer the address read at the same time and spoil each other's reply, so they
    // can be found just by asking the addresses one by one; --to 20 ends that walk soon after 17.
    QTest::newRow("two sensors colliding on the address read")
        << QStringList{"--baud", "19200", "--address", "3,17", "--collide"}
        << QStringList{"--baud", "19200", "--to", "20"} << 0
        << "baud=19200 address=3 pH=7.00 temperature=25.00\n"
           "baud=19200 address=17 pH=7.00 temperature=25.00\n";
    // Without --collide the two sensors do not spoil the address read, yet it does not show both;
    // --thorough asks each address from 2 to 17 all the same, and so finds 3 and 17.
    QTest::newRow("thorough: one the address read does not show")
        << QStringList{"--baud", "4800", "--address", "3,17"}
        << QStringList{"--baud", "4800", "--thorough", "--from", "2", "--to", "17"} << 0
        << "baud=4800 address=3 pH=7.00 temperature=25.00\n"
           "baud=4800 address=17 pH=7.00 temperature=25.00\n";
    QTest::newRow("nobody at the rates tried") << QStringList{"--baud", "9600", "--address", "17"}
                                               << QStringList{"--baud", "4800,19200"} << 3 << "";
}

void TstCli::scan()
{
    QFETCH(QStringList, sensors);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    SimProcess sim;
    QVERIFY(sim.start(sensors + QStringList{"--noise", "0"}));
    const CliRun r = runCli(QStringList{"scan", "--device", sim.devicePath()} + options);
    QVERIFY2(r.finished && r.exitCode == exitCode, qPrintable(r.describe()));
    QCOMPARE(r.out, out);
    // No progress where stderr is no terminal.
    QVERIFY2(!r.err.contains(QLatin1String("scan:")), qPrintable(r.err));
    // The wording is that of the one row that finds nobody: rates 4800 and 19200 with the default
    // range of addresses. A new row ending in 3 with other rates or addresses would need its own
    // text here.
    if (exitCode == 3)
        QVERIFY2(r.err.contains(QLatin1String("no sensor answered at 4800 and 19200 baud, "
                                              "addresses 1 to 35")),
                 qPrintable(r.err));
}

// With --json a find is one object per line and an empty search is one object with error and exit,
// as for the other subcommands. The pH is set to 6.50 first, so the value cannot be a fixed
// default.
void TstCli::scanJson()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "9600", "--address", "17", "--noise", "0"}));
    QVERIFY(sim.command("ph 6.50"));
    const CliRun r = runCli({"scan", "--device", sim.devicePath(), "--json", "--baud", "9600"});
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.describe()));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    const QJsonObject o = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    // The reply time depends on the machine, so below it is just checked to be above zero; rate,
    // address and values are exact.
    QCOMPARE(o.value("baud").toInt(), 9600);
    QCOMPARE(o.value("address").toInt(), 17);
    QCOMPARE(o.value("values").toObject().value("ph").toDouble(), 6.5);
    QCOMPARE(o.value("values").toObject().value("temperature").toDouble(), 25.0);
    QVERIFY(o.value("reply_ms").toDouble() > 0);

    QVERIFY(sim.command("silent on"));
    const CliRun nobody =
        runCli({"scan", "--device", sim.devicePath(), "--json", "--baud", "9600"});
    QCOMPARE(nobody.exitCode, 3);
    const QJsonObject failure = QJsonDocument::fromJson(nobody.out.toUtf8()).object();
    QCOMPARE(failure.value("exit").toInt(), 3);
    QVERIFY(failure.value("error").toString().contains(QLatin1String("no sensor answered")));
}

// Six queries over three addresses are two rounds, 3, 5, 17, 3, 5, 17. Address 5 misses both of
// its turns: 4 sound and 2 none, and the run ends with 3, since one address never answered, though
// the others did.
void TstCli::pollSeveralAddressesInTurn()
{
    SimProcess sim;
    QVERIFY(sim.start({"--address", "3,17", "--noise", "0"}));
    // 5 is silent: its queries time out, and the turn goes on; the run ends naming it.
    // Each wait well within the period, and long enough for a reply a loaded machine holds
    // back.
    const CliRun r = runCli(onSim(sim, {"poll", "--address", "3,5,17", "--period", "300",
                                        "--timeout", "250", "--count", "6"}));
    QVERIFY2(r.finished && r.exitCode == 3, qPrintable(r.describe()));
    QCOMPARE(r.out, QStringLiteral("address=3 pH=7.00\naddress=17 pH=7.00\n"
                                   "address=3 pH=7.00\naddress=17 pH=7.00\n"));
    QVERIFY2(r.err.contains(QLatin1String("poll: 6 queries: 4 sound, 2 none\n"
                                          "poll: address 3: 2 queries: 2 sound\n"
                                          "poll: address 5: 2 queries: 0 sound, 2 none\n"
                                          "poll: address 17: 2 queries: 2 sound\n")),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("no sound reply from address 5 in 6 queries")),
             qPrintable(r.err));

    // The addresses are asked in the order given, not sorted: 17 comes before 3. Both answer, so
    // this run ends with 0.
    const CliRun json = runCli(
        onSim(sim, {"poll", "--address", "17,3", "--period", "300", "--count", "2", "--json"}));
    QVERIFY2(json.finished && json.exitCode == 0, qPrintable(json.describe()));
    const QStringList lines = json.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(QJsonDocument::fromJson(lines[0].toUtf8()).object().value("address").toInt(), 17);
    QCOMPARE(QJsonDocument::fromJson(lines[1].toUtf8()).object().value("address").toInt(), 3);
}

// Three polls of one sensor: all replies sound, one missing, none at all. A single miss does not
// fail the run, since the address has answered at other times; with no sound reply the status is
// 3.
void TstCli::pollCountsQueriesAndTimeouts()
{
    SimProcess sim;
    QVERIFY(startSimulator(sim));
    CliRun r = runCli(onSim(sim, {"poll", "--period", "300", "--count", "3", "--json"}));
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.describe()));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = QJsonDocument::fromJson(lines[i].toUtf8()).object();
        // Queries are numbered from 1, so the number in the last line is the count asked for.
        QCOMPARE(o.value("query").toInt(), i + 1);
        QCOMPARE(o.value("request").toString(), QStringLiteral("01 03 00 00 00 02 C4 0B "));
        QCOMPARE(o.value("reply").toString(), QStringLiteral(" 01 03 04 02 BC 05 14 39 30"));
        QCOMPARE(o.value("values").toObject().value("ph").toDouble(), 7.0);
        QCOMPARE(o.value("verdict").toString(), QStringLiteral("ok"));
    }
    QVERIFY2(r.err.contains(QLatin1String("poll: 3 queries: 3 sound")), qPrintable(r.err));

    // The second reply is dropped: one line fewer, and the summary says so.
    QVERIFY(sim.command("fault drop-count 1"));
    r = runCli(onSim(sim, {"poll", "--period", "300", "--count", "3", "--timeout", "250"}));
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.describe()));
    QCOMPARE(r.out, QStringLiteral("pH=7.00\npH=7.00\n"));
    QVERIFY2(r.err.contains(QLatin1String("poll: 3 queries: 2 sound, 1 none")), qPrintable(r.err));

    QVERIFY(sim.command("silent on"));
    // The timeout of 40 ms is below the period of 50 ms, so a silent query is over before the next
    // is due.
    r = runCli(onSim(sim, {"poll", "--period", "50", "--count", "2", "--timeout", "40"}));
    QVERIFY2(r.finished && r.exitCode == 3 && r.out.isEmpty(), qPrintable(r.describe()));
    QVERIFY2(r.err.contains(QLatin1String("poll: 2 queries: 0 sound, 2 none")), qPrintable(r.err));
}

namespace {
// Starts `poll --period 50` on the simulator and waits for its first reply lines.
bool startPolling(QProcess &p, SimProcess &sim, int lines, QByteArray &out)
{
    p.setProcessEnvironment(cliEnvironment({}));
    p.start(QStringLiteral(PHCAL_CLI), onSim(sim, {"poll", "--period", "50"}));
    return p.waitForStarted() && QTest::qWaitFor(
                                     [&] {
                                         // Pieces are added up as they arrive, since one read may
                                         // end in the middle of a line; the count of newlines
                                         // tells how many lines are complete. After 20 seconds the
                                         // wait gives up and the caller's QVERIFY fails.
                                         p.waitForReadyRead(50);
                                         out += p.readAllStandardOutput();
                                         return out.count('\n') >= lines;
                                     },
                                     20000);
}
} // namespace

// Ctrl-C is the ordinary way to end an open poll, so it has to exit normally with 0 and still
// print its summary. The test waits for two lines first, so the signal arrives while polling is
// under way.
void TstCli::interruptStopsPoll()
{
    SimProcess sim;
    QVERIFY(startSimulator(sim));
    QProcess p;
    QByteArray out;
    QVERIFY(startPolling(p, sim, 2, out));
    QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    out += p.readAllStandardOutput();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Anchored at both ends: the summary has to be all that is on stderr. The part about missing
    // replies is optional, and its number is the fourth group.
    const QRegularExpression summary(
        QStringLiteral("^poll: (\\d+) queries: (\\d+) sound(, (\\d+) none)?\n$"));
    const QRegularExpressionMatch m = summary.match(err);
    QVERIFY2(m.hasMatch(), qPrintable(err));
    const int queries = m.captured(1).toInt();
    const int replies = m.captured(2).toInt();
    QVERIFY(replies >= 2);
    // The signal may cut off a query that is still waiting, so a missing reply is allowed for.
    // When the optional part is absent its group is empty and counts as 0: with 5 queries and 5
    // sound, 5 = 5 + 0.
    QCOMPARE(queries, replies + m.captured(4).toInt());
    // Lines read before the signal and after it together must match the sound replies, so no
    // reading was lost or left half written.
    QCOMPARE(int(out.count('\n')), replies);
}

// Losing the device is a failure of the port, status 4, and not a row of timeouts. The summary has
// to come last on stderr, after the message; it may be singular here, as the poll can end after
// one query.
void TstCli::pollEndsWhenTheDeviceGoesAway()
{
    SimProcess sim;
    QVERIFY(startSimulator(sim));
    QProcess p;
    QByteArray out;
    QVERIFY(startPolling(p, sim, 1, out));
    sim.stop(); // the far end of the pseudo-terminal closes
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 4);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QLatin1String("went away")), qPrintable(err));
    QVERIFY2(err.contains(QRegularExpression(
                 QStringLiteral("poll: \\d+ quer(y|ies): \\d+ sound(, \\d+ none)?\n$"))),
             qPrintable(err));
}

// Here stderr shows the frames and the opened port, while stdout still has just the reading, so
// --verbose can be added to a script without changing what it parses.
void TstCli::verboseShowsTheLine()
{
    SimProcess sim;
    QVERIFY(startSimulator(sim));
    const CliRun r = runCli(onSim(sim, {"measure", "--verbose"}));
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.describe()));
    QCOMPARE(r.out, QStringLiteral("pH=7.00\n"));
    // The window's echo (a blank after each byte) and dump (a blank before each byte).
    QVERIFY2(r.err.contains(
                 QLatin1String("\nTX: 01 03 00 00 00 02 C4 0B \nRX: 01 03 04 02 BC 05 14 39 30\n")),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("COM4 (%1) open at 19200 baud").arg(sim.devicePath())),
             qPrintable(r.err));
}

void TstCli::settingsFile_data()
{
    // The user's comm.set (none beside the tool in the build tree, nor a package default).
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("standing");   // what stands where the file should be, if not one
    QTest::addColumn<int>("exitCode");       // nobody answers: 3
    QTest::addColumn<QString>("opened");     // the verbose line of the port opened
    QTest::addColumn<QString>("warning");    // how stderr starts; empty: nothing of comm.set
    const QString cannotUse = QStringLiteral("; using COM4 at 19200 baud\n");
    QTest::newRow("no file") << QByteArray() << QString() << 3 << "COM4 (%1) open at 19200 baud"
                             << QString();
    // A saved line is the port number and the rate: 7,4800 opens COM7 at 4800 baud. The device
    // itself still comes from --device; the settings change the name shown and the rate.
    QTest::newRow("saved line") << QByteArray("7,4800\r\n") << QString() << 3
                                << "COM7 (%1) open at 4800 baud" << QString();
    // A rate of 0 falls back to 9600, not to the 19200 used when there is no file, and the saved
    // port number, 3, is kept.
    QTest::newRow("saved rate 0") << QByteArray("3,0\r\n") << QString() << 3
                                  << "COM3 (%1) open at 9600 baud" << QString();
    // A field that is not a number makes the tool drop the whole line, warn, and go on with COM4
    // at 19200 baud; the status is then 3 from the silent line, not 2.
    QTest::newRow("not a number")
        << QByteArray("x,y\r\n") << QString() << 3 << "COM4 (%1) open at 19200 baud"
        << "phcal-cli: comm.set field \"x\" is not a number from -32768 to 32767" + cannotUse;
    QTest::newRow("cannot be read")
        << QByteArray() << "folder" << 3 << "COM4 (%1) open at 19200 baud"
        << QStringLiteral("phcal-cli: cannot read ");
    // Never opened (a FIFO would hold the open for ever): refused at once, the port untouched.
    QTest::newRow("a FIFO") << QByteArray() << "fifo" << 2 << QString()
                            << QStringLiteral("phcal-cli: %2 is a FIFO, not a regular file; put "
                                              "a file there or remove it\n");
    QTest::newRow("a link to a device")
        << QByteArray() << "device" << 2 << QString()
        << QStringLiteral("phcal-cli: %2 is a device, not a regular file; put a file there or "
                          "remove it\n");
}

void TstCli::settingsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, standing);
    QFETCH(int, exitCode);
    QFETCH(QString, opened);
    QFETCH(QString, warning);
    // XDG_CONFIG_HOME is pointed at this folder below, so the run reads this row's comm.set and
    // not that of the user running the tests.
    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("phcal/comm.set"));
    if (!standing.isEmpty())
        QVERIFY(QDir(config.path()).mkpath(QStringLiteral("phcal")));
    if (standing == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    if (standing == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    // A link, not a device node, which would need root to make. The tool has to look at what the
    // link leads to in order to call it a device.
    if (standing == QLatin1String("device"))
        QCOMPARE(::symlink("/dev/null", QFile::encodeName(path).constData()), 0);
    if (!content.isEmpty()) {
        QVERIFY(QDir(config.path()).mkpath(QStringLiteral("phcal")));
        QFile file(config.filePath(QStringLiteral("phcal/comm.set")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    CliOptions options;
    options.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    Pty line; // nobody answers on it
    const CliRun r =
        runCli({"measure", "--verbose", "--timeout", "50", "--device", line.slavePath()}, options);
    QVERIFY2(r.finished && r.exitCode == exitCode, qPrintable(r.describe()));
    // An empty text means the port must not have been opened at all, which is what sets the
    // refused rows apart from those that warn and carry on.
    if (opened.isEmpty())
        QVERIFY2(!r.err.contains(QLatin1String(" open at ")), qPrintable(r.err));
    else
        QVERIFY2(r.err.contains(opened.arg(line.slavePath())), qPrintable(r.err));
    // With no warning due, the name comm.set must not occur anywhere on stderr; otherwise the
    // warning has to be the first thing there. Texts without %2 pass through replace unchanged.
    if (warning.isEmpty())
        QVERIFY2(!r.err.contains(QLatin1String("comm.set")), qPrintable(r.err));
    else
        QVERIFY2(r.err.startsWith(QString(warning).replace(QLatin1String("%2"), path)),
                 qPrintable(r.err));
}

void TstCli::refusedFields_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // the window's own text
    QTest::addColumn<QString>("hint");
    // Just below the lower limit of 50, so the fraction has to be looked at: a value rounded to 50
    // first would be let through.
    QTest::newRow("period") << QStringList{"poll", "--period", "49.9"}
                            << QString::fromUtf8(
                                   "你输入的定时时长格式有误，应该为数字，值范围为50-60000!")
                            << "--period";
    QTest::newRow("coefficient too big")
        << QStringList{"write-coef", "70000"} << QString::fromUtf8("你输入的值有误!") << "VALUE";
    // Both fields are wrong here and the message names the first, so FROM is checked before TO.
    // The address 0 row does the same with 0 and 40.
    QTest::newRow("from not a number")
        << QStringList{"change-address", "a", "b"}
        << QString::fromUtf8("你输入的原设备地址格式有误!") << "FROM";
    QTest::newRow("to not a number") << QStringList{"change-address", "1", "b"}
                                     << QString::fromUtf8("你输入的目标设备地址格式有误!") << "TO";
    QTest::newRow("address 0") << QStringList{"change-address", "0", "40"}
                               << QString::fromUtf8("请指定正确的设备地址，正确值范围为1-35")
                               << "1 or more";
    QTest::newRow("to 36") << QStringList{"change-address", "1", "36"}
                           << QString::fromUtf8("请指定正确的设备地址，正确值范围为1-35!")
                           << "TO must be";
}

void TstCli::refusedFields()
{
    // The window's checks, with the port open: the message and a hint, exit 2, and not a
    // byte on the line.
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(QString, hint);
    // The port is a working one, so a refusal cannot be put down to the line, and its far end
    // shows whether something was sent.
    Pty pty;
    QVERIFY(pty.ok());
    // In Chinese: the window's texts as it shows them.
    const CliRun r = runCli(args + QStringList{"--device", pty.slavePath()}, inChinese());
    QVERIFY2(r.finished && r.exitCode == 2, qPrintable(r.describe()));
    QVERIFY(r.out.isEmpty());
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2, qPrintable(r.err));
    QCOMPARE(lines[0], QStringLiteral("phcal-cli: ") + message);
    QVERIFY2(lines[1].startsWith(QLatin1String("hint: ")) && lines[1].contains(hint),
             qPrintable(lines[1]));
    // A poll that a tick's query refused still ends with its summary, and nothing else.
    const QStringList rest = lines.mid(2);
    QCOMPARE(rest, QStringList{});
    // Asks for a single byte and waits 200 ms for it; an empty result means the refused command
    // sent nothing.
    QCOMPARE(pty.read(1, 200), QByteArray());
}

// No row names a device, so these refusals have to come from reading the arguments, before a port
// is opened. The words are the part of the message that tells the user what would be accepted.
void TstCli::badOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("words");
    QTest::newRow("nothing") << QStringList{} << "no subcommand";
    QTest::newRow("unknown subcommand") << QStringList{"recalibrate"} << "unknown subcommand";
    QTest::newRow("unknown option")
        << QStringList{"measure", "--fast"} << "unknown option \"--fast\"";
    QTest::newRow("baud") << QStringList{"measure", "--baud", "115200"}
                          << "4800, 9600, 14400 or 19200";
    QTest::newRow("timeout") << QStringList{"--timeout", "soon", "measure"} << "--timeout";
    QTest::newRow("port") << QStringList{"measure", "--port", "COM40"} << "COM1 to COM16";
    QTest::newRow("operand missing") << QStringList{"write-coef"} << "usage: write-coef VALUE";
    QTest::newRow("point") << QStringList{"read-point", "3"} << "1 (alkaline) or 2 (acid)";
}

void TstCli::badOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, words);
    const CliRun r = runCli(args);
    QVERIFY2(r.finished && r.exitCode == 2, qPrintable(r.describe()));
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.startsWith(QLatin1String("phcal-cli: ")) && r.err.contains(words),
             qPrintable(r.err));

    // --help wins over the mistake in the same command line: each refused row, even the empty one,
    // then prints the help and ends with 0.
    const CliRun help = runCli(args + QStringList{"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains(QLatin1String("Exit status:")));
}

// The device does not exist, so a run that went on to measure would end in 4. Besides the build's
// version string, the test checks its form, three numbers with dots between them.
void TstCli::version()
{
    // NAME VERSION on stdout, as the window prints it; nothing else happens.
    const CliRun r = runCli({"measure", "--device", "/nonexistent", "--version"});
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.describe()));
    QCOMPARE(r.out, QStringLiteral("phcal-cli " PHCAL_VERSION "\n"));
    QVERIFY(r.err.isEmpty());
    QVERIFY(QRegularExpression(QStringLiteral("^phcal-cli \\d+\\.\\d+\\.\\d+\n$"))
                .match(r.out)
                .hasMatch());
}

void TstCli::computeCoef_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // on stderr, for a refusal
    const QString badValue = QString::fromUtf8("你输入的值有误!");
    // 2.004008 is 1000/499, the difference of the two readings over 499 for the default buffers.
    // Numbers are printed without trailing zeros, as the whole result 5 further down shows.
    QTest::newRow("buffer defaults") << QStringList{"compute-coef", "2000", "1000"} << "2.004008\n"
                                     << 0 << QString();
    QTest::newRow("json") << QStringList{"compute-coef", "2000", "1000", "--json"}
                          << "{\"coefficient\":2.004008}\n"
                          << 0 << QString();
    // 1.673347 is 835/499, so the acid reading 65000 counts as -535: 300 + 535 = 835. The next row
    // keeps 32768 as it is, and (1000 - 32768)/499 gives the refused -63.66333.
    QTest::newRow("acid reading wraps")
        << QStringList{"compute-coef", "300", "65000"} << "1.673347\n"
        << 0 << QString();
    // The sensor's rule wraps only above 32768: -63.66333, which no sensor can hold.
    QTest::newRow("no wrap at 32768")
        << QStringList{"compute-coef", "1000", "32768"} << "" << 2 << "-63.66333";
    QTest::newRow("acid buffer 4.1")
        << QStringList{"compute-coef", "2000", "1000", "--vl", "4.1"} << "2.03666\n"
        << 0 << QString();
    QTest::newRow("whole result") << QStringList{"compute-coef", "--vh", "9.99", "--vl",
                                                 "4.00",         "3000", "500"}
                                  << "5\n"
                                  << 0 << QString();
    QTest::newRow("no port needed")
        << QStringList{"compute-coef", "2000", "1000", "--device", "/nonexistent"} << "2.004008\n"
        << 0 << QString();
    QTest::newRow("not a number") << QStringList{"compute-coef", "abc", "1000"} << "" << 2
                                  << badValue;
    QTest::newRow("zero denominator")
        << QStringList{"compute-coef", "1", "2", "--vh", "4.5", "--vl", "4.0"} << "" << 2
        << badValue;
}

void TstCli::computeCoef()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    const CliRun r = runCli(args, inChinese());
    QVERIFY2(r.finished && r.exitCode == exitCode, qPrintable(r.describe()));
    QCOMPARE(withoutTime(r.out), out);
    // For the rows that succeed the text is empty, and contains() is true for an empty string;
    // their check is the output and the status.
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
}

void TstCli::portCannotOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words");
    QTest::newRow("missing") << "missing"
                             << "does not exist";
    QTest::newRow("busy") << "busy"
                          << "in use by another program";
    // Only its owner may open it: no group helps, so none is advised.
    QTest::newRow("no permission, the owner's alone")
        << "permission"
        << "lets no group open it, so no group membership helps";
    QTest::newRow("no permission, the dialout group's")
        << "dialout"
        << "add the user to the dialout group (sudo usermod -aG dialout $USER)";
}

// Builds a device that fails to open in the way the row names, then expects status 4 and a message
// with the port, the path and the cause. How a permission failure is made depends on who runs the
// suite, since root is not stopped by file modes.
void TstCli::portCannotOpen()
{
    QFETCH(QString, kind);
    QFETCH(QString, words);
    QTemporaryDir dir;
    Pty pty;
    // Declared out here so that the port stays held until the tool has run; in the branch below it
    // would be closed again before that.
    QSerialPort holder;
    QString device;
    QStringList runAs;
    if (kind == QLatin1String("missing")) {
        device = dir.filePath(QStringLiteral("ttyUSB9"));
    } else if (kind == QLatin1String("busy")) {
        // Another program holds the port (QSerialPort takes its lock and TIOCEXCL).
        device = pty.slavePath();
        holder.setPortName(device);
        QVERIFY(holder.open(QIODevice::ReadWrite));
    } else if (kind == QLatin1String("dialout")) {
        // A terminal of the dialout group, as udev gives a USB adapter: only root can make one.
        const group *dialout = ::getgrnam("dialout");
        if (::geteuid() != 0 || !dialout ||
            QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs root, the dialout group and setpriv to give a device to the group");
        device = pty.slavePath();
        QCOMPARE(::chown(QFile::encodeName(device).constData(), 0, dialout->gr_gid), 0);
        QCOMPARE(::chmod(QFile::encodeName(device).constData(), 0660), 0);
        // The supplementary groups are cleared too: with the groups of the caller the child might
        // still be allowed to open the device.
        runAs = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    } else {
        if (::geteuid() == 0) {
            // Root opens anything: run the tool as nobody on a terminal only root may open.
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("running as root without setpriv to drop to another user");
            device = pty.slavePath();
            QVERIFY(
                QFile::setPermissions(device, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            runAs = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        } else {
            // Without root an ordinary file stands in for the terminal: its owner may read but not
            // write it, and opening it for both is refused. It is created and closed first, then
            // its mode is cut down.
            device = dir.filePath(QStringLiteral("ttyS9"));
            QFile f(device);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner));
        }
    }
    CliOptions options;
    options.runAs = runAs;
    const CliRun r = runCli({"measure", "--device", device}, options);
    QVERIFY2(r.finished && r.exitCode == 4, qPrintable(r.describe()));
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(QLatin1String("cannot open COM")) && r.err.contains(device) &&
                 r.err.contains(words),
             qPrintable(r.err));
}

void TstCli::staleLock_data()
{
    // A serial lock file (as QSerialPort and other programs keep them in /var/lock) naming a
    // process that is gone, left by a run that was killed.
    QTest::addColumn<bool>("ownLock"); // left by this user's run, else by another user's (root)
    QTest::addColumn<int>("exitCode");
    QTest::newRow("this user's: taken over") << true << 0;
    // In the sticky lock folder only its owner or root may remove it: it is named, and why.
    QTest::newRow("another user's: named") << false << 4;
}

void TstCli::staleLock()
{
    QFETCH(bool, ownLock);
    QFETCH(int, exitCode);
    // Fails and does not skip: unlike the dialout case, a run without these rights counts as a
    // broken setup here.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QFAIL("needs root and setpriv (util-linux), to leave a lock of another user: run the "
              "suite as root, as ./test.sh and CI do");
    if (!QFileInfo(QStringLiteral("/var/lock")).isWritable())
        QFAIL("no writable lock folder /var/lock here, where serial locks are kept");
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    const QString device = sim.devicePath();
    // The pseudo-terminal belongs to root, and the tool runs as another user below. Opened to all,
    // the device itself is no obstacle and the lock alone decides the result.
    QCOMPARE(::chmod(QFile::encodeName(device).constData(), 0666), 0);
    // The name is the path without "/dev/", with slashes turned into underscores: /dev/pts/3 gives
    // LCK..pts_3. It has to match the name the tool looks for, or the lock would go unnoticed.
    const QString lock = QStringLiteral("/var/lock/LCK..") +
                         QString(device).remove(0, 5).replace(QLatin1Char('/'), QLatin1Char('_'));
    // Runs however the test ends, also after a failed check. In the second row the tool leaves the
    // lock in place, and it would otherwise stay in the shared folder.
    auto removeLock = qScopeGuard([lock] { QFile::remove(lock); });
    // The number of a process that has ended.
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList{});
    QVERIFY(gone.waitForStarted());
    // Read while QProcess still knows it, since the number is 0 once the end has been noticed.
    // Waiting for the end also collects the child, so that the number no longer names a process.
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    {
        // Three lines: process number, program, host name. The host is this one, so the process
        // can be looked up here and found gone. The braces close the file, and with that write it
        // out, before the tool reads it.
        QFile f(lock);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(pid) + "\nphcal-cli\n" + QSysInfo::machineHostName().toUtf8() +
                '\n');
    }
    // The owner is the user the tool runs as below, so in this row it may remove the file;
    // otherwise the lock stays root's.
    if (ownLock)
        QCOMPARE(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
    CliOptions options;
    options.runAs = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const CliRun r = runCli({"measure", "--device", device, "--baud", "19200"}, options);
    QVERIFY2(r.finished && r.exitCode == exitCode, qPrintable(r.describe()));
    if (ownLock) {
        QVERIFY2(r.out.startsWith(QLatin1String("pH=7.00")), qPrintable(r.out));
        // Taken and given back at the end of the run.
        QVERIFY(!QFileInfo::exists(lock));
    } else {
        // /var/lock is a link on many systems, and the message names the file where it really is,
        // so the expected path is resolved the same way before it is compared.
        const QString real = QFileInfo(lock).canonicalFilePath();
        QVERIFY2(r.err.contains(QStringLiteral("%1 is locked by %2, which names process %3; that "
                                               "process is gone")
                                    .arg(device, real)
                                    .arg(pid)),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("sudo rm ") + real), qPrintable(r.err));
        // The tool may neither remove the foreign lock nor pretend to: it stays until the user
        // acts on the advice.
        QVERIFY(QFileInfo::exists(lock));
    }
}

void TstCli::speaksTheLocale_data()
{
    // Most rows use one of two failures: a missing device, whose message is the tool's own, and a
    // bad number, whose message is the window's. Together they show that both sets of texts follow
    // the same choice of language.
    QTest::addColumn<QString>("program");    // cli or sim
    QTest::addColumn<QStringList>("locale"); // VAR=value, over a shell without a locale
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said"); // on stderr, each
    const QString missing = QStringLiteral("/nonexistent/ttyUSB9");
    const QStringList open{"measure", "--device", missing};
    // The path occurs twice in the message, and one arg() call fills both places, as it replaces
    // each occurrence of the marker.
    const QString en =
        QStringLiteral("phcal-cli: cannot open COM4 (%1): %1 does not exist").arg(missing);
    const QString zh = QStringLiteral("phcal-cli: 无法打开 COM4 (%1)：%1 不存在").arg(missing);
    const QStringList badValue{"compute-coef", "abc", "1000"};
    const QString hint = QStringLiteral("hint: A, B, --vh and --vl must be numbers");

    QTest::newRow("English: its own note")
        << "cli" << QStringList{"LANG=en_US.UTF-8"} << open << 4 << QStringList{en};
    QTest::newRow("Chinese: its own note")
        << "cli" << QStringList{"LANG=zh_CN.UTF-8"} << open << 4 << QStringList{zh};
    QTest::newRow("English: the window's text, and the hint")
        << "cli" << QStringList{"LANG=en_US.UTF-8"} << badValue << 2
        << QStringList{"phcal-cli: The value you entered is not valid!\n" + hint};
    QTest::newRow("Chinese: the window's text as it is, the hint in English")
        << "cli" << QStringList{"LANG=zh_CN.UTF-8"} << badValue << 2
        << QStringList{QStringLiteral("phcal-cli: 你输入的值有误!\n") + hint};
    QTest::newRow("Chinese: a refused option")
        << "cli" << QStringList{"LANG=zh_CN.UTF-8"} << QStringList{"measure", "--baud", "1"} << 2
        << QStringList{QStringLiteral("phcal-cli: --baud “1”：应为 4800、9600、14400 或 19200")};
    QTest::newRow("Taiwan: Chinese")
        << "cli" << QStringList{"LANG=zh_TW.UTF-8"} << open << 4 << QStringList{zh};
    // C and POSIX ask for a program's own, untranslated texts: the tool's are English.
    QTest::newRow("C: English") << "cli" << QStringList{"LANG=C"} << open << 4 << QStringList{en};
    QTest::newRow("C.UTF-8: English")
        << "cli" << QStringList{"LANG=C.UTF-8"} << open << 4 << QStringList{en};
    QTest::newRow("POSIX: English")
        << "cli" << QStringList{"LANG=POSIX"} << open << 4 << QStringList{en};
    QTest::newRow("no locale at all: English")
        << "cli" << QStringList{} << open << 4 << QStringList{en};
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. This row and the two "over LANG" rows
    // below set two variables to different languages, so reading the wrong one shows.
    QTest::newRow("LC_ALL=C over a Chinese LANG: English")
        << "cli" << QStringList{"LANG=zh_CN.UTF-8", "LC_ALL=C"} << open << 4 << QStringList{en};
    QTest::newRow("C: the window's text in English too")
        << "cli" << QStringList{"LC_ALL=C"} << badValue << 2
        << QStringList{"phcal-cli: The value you entered is not valid!\n" + hint};
    QTest::newRow("German: English")
        << "cli" << QStringList{"LANG=de_DE.UTF-8"} << open << 4 << QStringList{en};
    QTest::newRow("LC_ALL over LANG")
        << "cli" << QStringList{"LANG=en_US.UTF-8", "LC_ALL=zh_CN.UTF-8"} << open << 4
        << QStringList{zh};
    QTest::newRow("LC_MESSAGES over LANG")
        << "cli" << QStringList{"LANG=zh_CN.UTF-8", "LC_MESSAGES=en_US.UTF-8"} << open << 4
        << QStringList{en};
    QTest::newRow("simulator, English")
        << "sim" << QStringList{"LANG=en_US.UTF-8"} << QStringList{"--bogus"} << 2
        << QStringList{"phcal-sim: unknown option --bogus\nusage: phcal-sim "};
    QTest::newRow("simulator, Chinese, its usage as written")
        << "sim" << QStringList{"LANG=zh_CN.UTF-8"} << QStringList{"--bogus"} << 2
        << QStringList{QStringLiteral("phcal-sim: 未知选项 --bogus\nusage: phcal-sim ")};
    QTest::newRow("simulator under C: English")
        << "sim" << QStringList{"LC_ALL=C"} << QStringList{"--bogus"} << 2
        << QStringList{"phcal-sim: unknown option --bogus\nusage: phcal-sim "};
    QTest::newRow("simulator, Chinese value")
        << "sim" << QStringList{"LANG=zh_CN.UTF-8"} << QStringList{"--baud", "1"} << 2
        << QStringList{QStringLiteral("phcal-sim: --baud 的值“1”无效")};
}

void TstCli::speaksTheLocale()
{
    // The language comes from the environment alone: no locale is generated for it.
    QFETCH(QString, program);
    QFETCH(QStringList, locale);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    // The variables that could carry a language are taken out first, so the row's settings are the
    // only ones in force and the machine's own locale does not leak in.
    QProcessEnvironment env = cliEnvironment({});
    for (const char *var : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QLatin1String(var));
    // Split at the first equals sign: "LC_ALL=C" gives the name LC_ALL and the value C. A second
    // such sign would stay in the value.
    for (const QString &setting : locale)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program == QLatin1String("sim") ? QStringLiteral(PHCAL_SIM_PATH)
                                            : QStringLiteral(PHCAL_CLI),
            args);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), exitCode);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    for (const QString &words : said)
        QVERIFY2(err.contains(words), qPrintable(err));
    // The hints are English in every language.
    for (const QString &line : err.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("hint: ")))
            for (const QChar c : line)
                QVERIFY2(c.unicode() < 0x2000, qPrintable(line));
}

// Without a GUI: the tests start processes and read files, so the suite needs no display.
QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
