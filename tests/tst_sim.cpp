// The simulated sensor: its model driven directly, its faults, and the running simulator read
// and written by an independent Modbus master (libmodbus) through its pseudo-terminal, at the
// line rate the master sets on its end.
#include "buildinfo.h"
#include "fixtures/locale.h"
#include "fixtures/simprocess.h"
#include "sim/controls.h"
#include "sim/faults.h"
#include "sim/linebaud.h"
#include "sim/sensormodel.h"

#include <QTest>

#include <modbus.h>

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Spaces are for reading only. An empty text gives an empty array, which the reply tables use for
// silence. fromHex skips characters that are not hex digits, so a typing error in a frame is not
// reported here.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Applies "cmd a; cmd b" to a model, as the simulator's start options do.
bool setUp(SensorModel &model, Faults &faults, const QString &commands)
{
    // An empty string holds no commands and succeeds. Commands run from left to right, and those
    // before a failing one stay applied.
    for (const QString &c : commands.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // simplified() removes the blank that may follow a semicolon, so "address 1,7" always
        // arrives as the two words "address" and "1,7".
        const ControlResult r = applyControl(model, faults, c.simplified().split(QLatin1Char(' ')));
        // A name that is not known and a known name with a bad value are reported separately; both
        // end the setup.
        if (!r.known || !r.error.isEmpty())
            return false;
    }
    return true;
}

// The number after a name in the simulator's statistics line ("requests 3 replies 2 ...").
long long statistic(const QString &stats, const QString &name)
{
    const QStringList words = stats.split(QLatin1Char(' '));
    const qsizetype i = words.indexOf(name);
    // For "requests 3 replies 2" and the name "replies" the index is 2 and the result is words[3],
    // 2. A missing name gives -1, which cannot equal an expected count; a word that is not a
    // number gives 0.
    return i >= 0 && i + 1 < words.size() ? words[i + 1].toLongLong() : -1;
}

// A libmodbus RTU master on the simulator's pseudo-terminal; libmodbus sets the rate on its end.
class Master {
public:
    // On failure the context stays null. The tests check ctx() straight after construction,
    // because the other methods use it unchecked.
    explicit Master(const QString &device, int slave = 1, int baud = 19200)
        : m_ctx(modbus_new_rtu(device.toLocal8Bit().constData(), baud, 'N', 8, 1))
    {
        if (!m_ctx)
            return;
        modbus_set_slave(m_ctx, slave);
        // One second and no microseconds. Tests that expect silence shorten this to keep the wait
        // small.
        modbus_set_response_timeout(m_ctx, 1, 0);
        // An unconnected context is freed and cleared here, so that ctx() reports the failure and
        // the destructor leaves it alone.
        if (modbus_connect(m_ctx) != 0) {
            modbus_free(m_ctx);
            m_ctx = nullptr;
        }
    }
    ~Master()
    {
        // Close before free: closing needs the context.
        if (m_ctx) {
            modbus_close(m_ctx);
            modbus_free(m_ctx);
        }
    }
    // The object owns the context; a copy would free it a second time.
    Master(const Master &) = delete;
    Master &operator=(const Master &) = delete;

    // Lent to the caller and still owned by this object. Null means that no connection was made.
    modbus_t *ctx() const { return m_ctx; }

    // Sets its end of the line to another rate, as a tool does between two requests; a rate
    // termios does not name (14400) as the custom rate QSerialPort sets.
    bool setRate(int baud) { return setLineBaud(modbus_get_socket(m_ctx), baud); }

    // Raw bytes past libmodbus, for frames it would never send.
    bool writeRaw(const QByteArray &bytes)
    {
        // True only when a single write took all the bytes; a partial write counts as a failure
        // and is not continued.
        return ::write(modbus_get_socket(m_ctx), bytes.constData(), size_t(bytes.size())) ==
               bytes.size();
    }
    // Reads until atLeast bytes have come or nothing more comes for quietMs.
    QByteArray readRaw(int atLeast, int quietMs = 1000)
    {
        // The quiet time starts anew with each chunk, so the total wait can be longer than
        // quietMs. A test that must show that nothing follows a reply asks for more bytes than it
        // expects, which makes the loop run until the line is quiet. A test that asks for the
        // exact length returns at once and does not look for more.
        QByteArray out;
        while (out.size() < atLeast) {
            pollfd p{modbus_get_socket(m_ctx), POLLIN, 0};
            // A timeout and an error end the loop alike, and what has come so far is returned.
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            char buf[256];
            // Takes up to 256 bytes whatever atLeast says, so the result can be longer than asked
            // for.
            const ssize_t n = ::read(p.fd, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, n);
        }
        return out;
    }

    // Whatever else comes: waits up to firstMs for a first byte, then reads until quiet.
    QByteArray drain(int firstMs)
    {
        QByteArray out = readRaw(1, firstMs);
        // 1 << 20 bytes is far more than a reply has, so this second read ends after 200 ms of
        // quiet and not by its length.
        if (!out.isEmpty())
            out += readRaw(1 << 20, 200);
        return out;
    }

private:
    // Null until the constructor succeeds; released by the destructor.
    modbus_t *m_ctx = nullptr;
};

// One command per piece, usable by setUp() and startOptions() alike. Without noise the registers
// hold exact values: pH 6.86 is read as 686, 21.5 degrees as 2150, coefficient 1.25 as 125.
const char kValues[] = "noise 0;ph 6.86;temp 21.5;raw 1234;coef 1.25";

// Rewrites run-time commands as start options: "ph 6.86" becomes "--ph" and "6.86". The fixed seed
// makes runs repeatable.
QStringList startOptions(const QString &commands)
{
    QStringList options{QStringLiteral("--seed"), QStringLiteral("7")};
    for (const QString &c : commands.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = c.simplified().split(QLatin1Char(' '));
        options << QStringLiteral("--") + words[0] << words.mid(1);
    }
    return options;
}

} // namespace

// The tests down to modelCollisionIsNeverSound call SensorModel and Faults inside this process.
// Those after it start the simulator as a program of its own, so they also cover its option
// parsing, line handling and statistics. The class has no fields: a test row builds its own model
// or simulator, and no state passes from one to the next.
class TstSim : public QObject {
    Q_OBJECT
private slots:
    void modelReply_data();
    void modelReply();
    void modelKeepsWrites();
    void modelNoiseIsSeeded();
    void faultOutcome_data();
    void faultOutcome();
    void faultCountsComeFirst();
    void controlErrors_data();
    void controlErrors();
    void modelCollisionIsNeverSound();

    void masterReadsBlocks_data();
    void masterReadsBlocks();
    void masterWritesCoefficient();
    void masterSeesExceptions_data();
    void masterSeesExceptions();
    void unknownFunctionException();
    void silentOnBadCrcAndOtherAddress();
    void addressReadAndChange();
    void severalAddressesAnswer_data();
    void severalAddressesAnswer();
    void collisionOnTheLine();
    void answersOnlyAtItsRate_data();
    void answersOnlyAtItsRate();
    void baudAtRunTime();
    void commandsMoveTheProbe();
    void keepsServingWhenInputEnds();
    void masterSeesFaults_data();
    void masterSeesFaults();
    void commandLine_data();
    void commandLine();
};

void TstSim::modelReply_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // empty: silence

    // Turns one line of the table into a row; the frames are written out with their CRC, so the
    // model's own CRC code is not used to make the expectation.
    auto row = [](const char *name, const char *setup, const char *request, const char *reply) {
        QTest::newRow(name) << QString::fromLatin1(setup) << hex(request) << hex(reply);
    };
    // The request reads as address 01, function 03, start 0000, count 0002, CRC. The reply has a
    // byte count of 04 and then the two registers: 02 BC is 700, pH 7.00 in hundredths, and 00 00
    // is the raw value.
    row("pH and raw 0", "noise 0;raw 0", "01 03 00 00 00 02 C4 0B", "01 03 04 02 BC 00 00 3A 6F");
    row("sample raw follows pH", "noise 0", "01 03 00 00 00 02 C4 0B",
        "01 03 04 02 BC 05 14 39 30");
    row("function 4", "noise 0", "01 04 00 00 00 02 71 CB", "01 04 04 02 BC 05 14 38 87");
    // Among the seven words, 05 14 is raw 1300, 09 C4 is 2500 for 25.00 degrees and 00 64 is 100
    // for coefficient 1.00.
    row("block of 7", "noise 0", "01 03 00 00 00 07 04 08",
        "01 03 0E 02 BC 05 14 09 C4 00 00 00 64 00 01 27 94 86 6B");
    row("coefficient 1.00", "noise 0", "01 03 00 04 00 01 C5 CB", "01 03 02 00 64 B9 AF");
    // Register 1 is the raw value: 05 DC is 1500 in the alkaline buffer, and 03 E9 in the next row
    // is 1001 in the acid one.
    row("alkaline buffer", "noise 0;point alkaline", "01 03 00 01 00 01 D5 CA",
        "01 03 02 05 DC BA 8D");
    row("acid buffer", "noise 0;point acid", "01 03 00 01 00 01 D5 CA", "01 03 02 03 E9 79 3A");
    // Negative temperatures are sent as two's complement: -5.25 is -525 hundredths, 65536 - 525 =
    // 65011, which is FD F3.
    row("temperature below zero", "noise 0;temp -5.25", "01 03 00 02 00 01 25 CA",
        "01 03 02 FD F3 B8 91");
    row("last register alone", "noise 0", "01 03 00 FF 00 01 B4 3A", "01 03 02 00 00 B8 44");
    // Function 25 sent to address FA asks for the sensor's address. The answer carries it twice,
    // as the sender in the first byte and as the data in the fourth.
    row("address read", "", "FA 25 02 00 00 01 99 FE", "01 25 01 01 D0 43");
    row("address read, first of several", "address 7,3", "FA 25 02 00 00 01 99 FE",
        "07 25 01 07 50 C9");
    row("address read to the second of several", "address 1,7", "07 25 02 00 00 01 8C 13",
        "07 25 01 07 50 C9");
    // Both drive the line: 01 25 01 01 D0 43 OR 07 25 01 07 50 C9, bit by bit.
    row("collision of 1 and 7", "collide on;address 1,7", "FA 25 02 00 00 01 99 FE",
        "07 25 01 07 D0 CB");
    // 01 OR 11 is 11, so the address bytes look like a plain answer from 17. The last two bytes
    // must therefore not form the right CRC for them, or a master would believe that 17 is alone
    // on the line.
    row("collision of 1 and 17, which would OR into 17's reply", "collide on;address 1,17",
        "FA 25 02 00 00 01 99 FE", "11 25 01 11 D5 B0");
    row("collide on, one address", "collide on", "FA 25 02 00 00 01 99 FE", "01 25 01 01 D0 43");
    // The same address listed twice counts as one sensor, so the reply stays sound.
    row("collide on, one address twice", "collide on;address 7,7", "FA 25 02 00 00 01 99 FE",
        "07 25 01 07 50 C9");
    // Collisions concern the read sent to FA; a request to one address has one sender even with
    // the switch on.
    row("collide on, a read to one of several", "noise 0;collide on;address 1,7",
        "07 03 00 00 00 01 84 6C", "07 03 02 02 BC 30 95");
    row("second of several addresses", "noise 0;address 1,7", "07 03 00 00 00 01 84 6C",
        "07 03 02 02 BC 30 95");
    row("other address", "", "02 03 00 00 00 02 C4 38", "");
    // The right CRC ends in 0B. A request damaged on the line gets silence and not an exception,
    // since its address byte cannot be relied on either.
    row("bad CRC", "", "01 03 00 00 00 02 C4 0C", "");
    // Address 0 is the Modbus broadcast, which is not answered even though this write would
    // otherwise be accepted.
    row("broadcast", "", "00 06 0A 04 00 64 CB E9", "");
    row("too short", "", "01 03", "");
    // An exception repeats the function with its top bit set, 41 becoming C1, followed by the
    // code, here 01 for an unknown function.
    row("unknown function", "", "01 41 00 00 00 01 FC 05", "01 C1 01 B0 50");
    row("write multiple not supported", "", "01 10 00 00 00 01 02 00 01 67 90", "01 90 01 8D C0");
    // 254 + 2 = 256 ends exactly at register 255 and is allowed. One more register, in the next
    // row, gives exception 02.
    row("last two registers", "noise 0", "01 03 00 FE 00 02 A5 FB", "01 03 04 00 00 00 00 FA 33");
    row("block past register 255", "", "01 03 00 FE 00 03 64 3B", "01 83 02 C0 F1");
    row("count 0", "", "01 03 00 00 00 00 45 CA", "01 83 03 01 31");
    // A Modbus read may ask for 1 to 125 registers; 0 and 126 both give exception 03, illegal
    // value, and not 02.
    row("count 126", "", "01 03 00 00 00 7E C5 EA", "01 83 03 01 31");
    // A successful write is answered with an exact copy of the request. 00 89 is 137, coefficient
    // 1.37.
    row("write coefficient", "", "01 06 0A 04 00 89 0A 75", "01 06 0A 04 00 89 0A 75");
    row("address change", "", "01 06 0B 00 00 05 4B ED", "01 06 0B 00 00 05 4B ED");
    // Hex 24 is 36, which a write over the line may not set; the value is at fault, so the code is
    // 03. The address option is wider and takes 247 in severalAddressesAnswer.
    row("address change to 36", "", "01 06 0B 00 00 24 8B F5", "01 86 03 02 61");
    row("write a measurement register", "", "01 06 00 00 00 01 48 0A", "01 86 02 C3 A1");
}

void TstSim::modelReply()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    SensorModel model;
    Faults faults;
    // Checked so that a mistyped setup fails here and does not show up as a puzzling reply.
    QVERIFY(setUp(model, faults, setup));
    // Compared as spaced hex text, so that a failure prints readable frames. Silence is an empty
    // text on both sides.
    QCOMPARE(model.reply(request).toHex(' '), reply.toHex(' '));
}

void TstSim::modelKeepsWrites()
{
    SensorModel model;
    model.setNoise(0);
    // The coefficient is written at 0A04 but read back at register 4; both stand for the same
    // value.
    model.reply(hex("01 06 0A 04 00 89 0A 75"));
    QCOMPARE(model.reply(hex("01 03 00 04 00 01 C5 CB")), hex("01 03 02 00 89 79 E2"));

    // After the change the old address is silent and the new one answers.
    QCOMPARE(model.reply(hex("01 06 0B 00 00 05 4B ED")), hex("01 06 0B 00 00 05 4B ED"));
    QVERIFY(model.reply(hex("01 03 00 04 00 01 C5 CB")).isEmpty());
    QCOMPARE(model.reply(hex("05 03 00 04 00 01 C4 4F")), hex("05 03 02 00 89 88 22"));
    // The address read must report the new address too, in both places of the frame.
    QCOMPARE(model.reply(hex("FA 25 02 00 00 01 99 FE")), hex("05 25 01 05 D0 B0"));
}

void TstSim::modelNoiseIsSeeded()
{
    const QByteArray read = hex("01 03 00 00 00 03 05 CB");
    // Equal seeds give equal sequences only while both models get the same requests in the same
    // order, hence the paired calls in the loop.
    SensorModel a(42), b(42);
    a.setNoise(5);
    b.setNoise(5);
    QList<QByteArray> seenA, seenB;
    for (int i = 0; i < 20; ++i) {
        seenA << a.reply(read);
        seenB << b.reply(read);
    }
    QCOMPARE(seenA, seenB);
    // It does drift, within its amplitude.
    QVERIFY(std::any_of(seenA.begin(), seenA.end(),
                        [&](const QByteArray &r) { return r != seenA[0]; }));
    for (const QByteArray &r : std::as_const(seenA)) {
        // The pH follows the address, function and byte count, high byte first. The casts keep
        // bytes from 0x80 up from being sign-extended where char is signed.
        const int ph = (quint8(r[3]) << 8) | quint8(r[4]);
        // Noise 5 means five hundredths to either side of pH 7.00, so 695 to 705.
        QVERIFY2(ph >= 695 && ph <= 705, qPrintable(QString::number(ph)));
    }
}

void TstSim::faultOutcome_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("drop") << "drop";
    QTest::newRow("truncate") << "truncate";
    QTest::newRow("garble") << "garble";
    QTest::newRow("extra") << "extra";
    QTest::newRow("delay") << "delay";
    QTest::newRow("silent") << "silent";
}

void TstSim::faultOutcome()
{
    QFETCH(QString, kind);
    const QByteArray reply = hex("01 03 04 02 BC 00 00 3A 6F");
    // The place of the damage is drawn at random, so the rules below are tried with 30 seeds and
    // not with one lucky one.
    for (quint32 seed = 1; seed <= 30; ++seed) {
        Faults faults(seed);
        const auto k = Faults::kindFromName(kind);
        QVERIFY(k);
        // One pending fault of this kind: the next apply() uses it up. The silent length and the
        // delay set below matter only to their own kinds.
        faults.setCount(*k, 1);
        faults.setSilentLength(3);
        faults.setDelayMs(40);
        const Faults::Outcome out = faults.apply(reply);
        QCOMPARE(out.kind, k);
        QCOMPARE(faults.injected(*k), 1u);
        switch (*k) {
        case Faults::Kind::Drop:
            QVERIFY(out.bytes.isEmpty());
            break;
        case Faults::Kind::Truncate:
            // At least one byte is kept, or it would be a drop, and at least one is missing, or it
            // would be no fault.
            QVERIFY(!out.bytes.isEmpty() && out.bytes.size() < reply.size());
            QVERIFY(reply.startsWith(out.bytes));
            break;
        case Faults::Kind::Garble: {
            // Exactly one byte differs, and it lies after the address, function and byte count.
            // With those intact a master still works out the right length, reads the whole frame
            // and meets a CRC error, where a damaged header could end in a timeout.
            QCOMPARE(out.bytes.size(), reply.size());
            QCOMPARE(out.bytes.left(3), reply.left(3));
            int differing = 0;
            for (qsizetype i = 0; i < reply.size(); ++i)
                differing += out.bytes[i] != reply[i];
            QCOMPARE(differing, 1);
            QVERIFY(!SensorModel::crcOk(out.bytes));
            break;
        }
        case Faults::Kind::Extra:
            // One to four bytes follow an otherwise whole reply.
            QVERIFY(out.bytes.size() > reply.size() && out.bytes.size() <= reply.size() + 4);
            QVERIFY(out.bytes.startsWith(reply));
            break;
        case Faults::Kind::Delay:
            // The bytes are unchanged; the delay is handed over in the outcome for the caller to
            // carry out.
            QCOMPARE(out.bytes, reply);
            QCOMPARE(out.extraDelayMs, 40);
            break;
        case Faults::Kind::Silent:
            // The silence lasts three requests in all, then replies come back.
            QVERIFY(out.bytes.isEmpty());
            QVERIFY(faults.apply(reply).bytes.isEmpty());
            QVERIFY(faults.apply(reply).bytes.isEmpty());
            // Each silenced request is counted, so a single count with length 3 ends at 3 injected
            // faults.
            QCOMPARE(faults.injected(*k), 3u);
            break;
        default: // the connection's kinds: a listener plays them (tst_netsim)
            // Reached only if a data row names a kind that is not handled above.
            QFAIL("not a fault of the line");
        }
        // The count is used up, so the reply after the fault comes through whole.
        QCOMPARE(faults.apply(reply).bytes, reply);
    }
}

void TstSim::faultCountsComeFirst()
{
    // A count fires for exactly the next N replies, whatever the probabilities; "off" ends all.
    Faults faults(3);
    faults.setCount(Faults::Kind::Drop, 2);
    // apply() takes any bytes; they need not be a Modbus frame.
    QVERIFY(faults.apply("x1234").bytes.isEmpty());
    QVERIFY(faults.apply("x1234").bytes.isEmpty());
    QCOMPARE(faults.apply("x1234").bytes, QByteArray("x1234"));

    faults.setProbability(Faults::Kind::Garble, 1.0);
    QVERIFY(faults.apply("x1234").bytes != QByteArray("x1234"));
    // Ends the probabilities as well as pending counts, but the injected() totals survive, as the
    // two comparisons further down show.
    faults.off();
    QCOMPARE(faults.apply("x1234").bytes, QByteArray("x1234"));
    QCOMPARE(faults.injected(Faults::Kind::Drop), 2u);
    QCOMPARE(faults.injected(Faults::Kind::Garble), 1u);

    // A probability of a half touches about half of many replies.
    faults.setProbability(Faults::Kind::Drop, 0.5);
    int dropped = 0;
    for (int i = 0; i < 1000; ++i)
        dropped += faults.apply("x1234").bytes.isEmpty();
    // The expected number is 500 with a standard deviation of about 16, so the limits lie more
    // than six deviations away. The seed is fixed, so the outcome does not change between runs.
    QVERIFY2(dropped > 400 && dropped < 600, qPrintable(QString::number(dropped)));
}

// All these commands have a name that exists and a value that is missing or refused. 70000, for
// example, does not fit the 16 bits of a register, whose highest value is 65535.
void TstSim::controlErrors_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("pH not a number") << "ph seven";
    QTest::newRow("pH missing") << "ph";
    QTest::newRow("unknown point") << "point neutral";
    QTest::newRow("address 0") << "address 0";
    QTest::newRow("address list with a gap") << "address 1,,7";
    QTest::newRow("raw above a word") << "raw 70000";
    QTest::newRow("unknown fault") << "fault flood 0.5";
    QTest::newRow("probability above 1") << "fault drop 1.5";
    QTest::newRow("negative count") << "fault drop-count -1";
    QTest::newRow("silent maybe") << "silent maybe";
    QTest::newRow("collide maybe") << "collide maybe";
}

void TstSim::controlErrors()
{
    QFETCH(QString, command);
    SensorModel model;
    Faults faults;
    // Split at single spaces without simplified(), so the commands in the table must have exactly
    // one space between words.
    const ControlResult r = applyControl(model, faults, command.split(QLatin1Char(' ')));
    // The name has to be recognised, otherwise the row would pass for the wrong reason.
    QVERIFY(r.known);
    QVERIFY(!r.error.isEmpty());
    // Nothing changed.
    QCOMPARE(model.addresses(), QList<quint8>{1});
    // Address 1 and pH 7.0 are what a new model starts with; a refused command must not leave half
    // of its change behind.
    QCOMPARE(model.ph(), 7.0);
}

void TstSim::modelCollisionIsNeverSound()
{
    // Whatever the addresses, a receiver sees one address-read frame with a wrong CRC, never a
    // reply it could take for one sensor's.
    const QByteArray broadcast = hex("FA 25 02 00 00 01 99 FE");
    // Returns false also when the model refuses the address list, so a rejected list cannot pass
    // as a good collision.
    auto check = [&](const QList<quint8> &addresses) {
        SensorModel model;
        model.setCollide(true);
        if (!model.setAddresses(addresses))
            return false;
        const QByteArray r = model.reply(broadcast);
        // Six bytes are address, function, count, address and the two of the CRC.
        return r.size() == 6 && quint8(r[1]) == 0x25 && !SensorModel::crcOk(r);
    };
    // Covers the 30381 pairs of different addresses from 1 to 247. b starts above a because equal
    // addresses do not collide. Triples are limited to addresses up to 20, 1140 of them.
    for (int a = 1; a <= 247; ++a)
        for (int b = a + 1; b <= 247; ++b)
            QVERIFY2(check({quint8(a), quint8(b)}),
                     qPrintable(QStringLiteral("%1,%2").arg(a).arg(b)));
    for (int a = 1; a <= 20; ++a)
        for (int b = a + 1; b <= 20; ++b)
            for (int c = b + 1; c <= 20; ++c)
                QVERIFY2(check({quint8(a), quint8(b), quint8(c)}),
                         qPrintable(QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c)));
}

void TstSim::masterReadsBlocks_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("values");

    // The map with pH 6.86, raw 1234, 21.5 degrees, coefficient 1.25.
    const QList<int> map{686, 1234, 2150, 0, 125, 1, 10132, 0, 0};
    for (int count = 1; count <= 7; ++count) {
        QTest::addRow("function 3, %d at 0", count) << 3 << 0 << map.mid(0, count);
        QTest::addRow("function 4, %d at 0", count) << 4 << 0 << map.mid(0, count);
    }
    QTest::newRow("function 3, 5 at 2") << 3 << 2 << map.mid(2, 5);
    QTest::newRow("function 4, 7 at 1") << 4 << 1 << map.mid(1, 7);
    // 253 + 3 = 256, a block that ends exactly at the last register.
    QTest::newRow("function 3, 3 at 253") << 3 << 253 << QList<int>{0, 0, 0};
}

void TstSim::masterReadsBlocks()
{
    QFETCH(int, function);
    QFETCH(int, start);
    QFETCH(QList<int>, values);
    SimProcess sim;
    // A new simulator for each row, so no row sees the writes or settings of another.
    QVERIFY(sim.start(startOptions(QString::fromLatin1(kValues))));
    Master master(sim.devicePath());
    QVERIFY(master.ctx());

    // Must hold the longest block in the table, seven registers.
    uint16_t regs[8] = {};
    // The two calls differ in the function code they send, 3 or 4; the simulator has to answer
    // both from the same map.
    const int n = function == 3
                      ? modbus_read_registers(master.ctx(), start, int(values.size()), regs)
                      : modbus_read_input_registers(master.ctx(), start, int(values.size()), regs);
    // libmodbus returns the number of registers, or -1 with the reason in errno.
    QVERIFY2(n == values.size(), modbus_strerror(errno));
    QList<int> got;
    for (int i = 0; i < n; ++i)
        got << regs[i];
    QCOMPARE(got, values);
}

void TstSim::masterWritesCoefficient()
{
    SimProcess sim;
    // Noise off, as in the other tests that compare exact register values.
    QVERIFY(sim.start({"--noise", "0"}));
    Master master(sim.devicePath());
    QVERIFY(master.ctx());
    // libmodbus checks the echo of the write.
    QVERIFY2(modbus_write_register(master.ctx(), 0x0A04, 137) == 1, modbus_strerror(errno));
    uint16_t reg = 0;
    QVERIFY2(modbus_read_registers(master.ctx(), 4, 1, &reg) == 1, modbus_strerror(errno));
    QCOMPARE(reg, uint16_t(137));
    // As well the coefficient set by command.
    QVERIFY(sim.command("coef 0.5"));
    QVERIFY2(modbus_read_registers(master.ctx(), 4, 1, &reg) == 1, modbus_strerror(errno));
    // Commands and writes over the line change one and the same value: 0.5 replaces 1.37 and is
    // read as 50.
    QCOMPARE(reg, uint16_t(50));
}

void TstSim::masterSeesExceptions_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value"); // count for reads
    QTest::addColumn<int>("error");
    // 250 + 7 = 257 and, in the next row, 200 + 60 = 260: both run past the end at 256. libmodbus
    // reports exception 02 as EMBXILADD and 03 as EMBXILVAL.
    QTest::newRow("read past 255") << "read" << 250 << 7 << int(EMBXILADD);
    QTest::newRow("input read past 255") << "input" << 200 << 60 << int(EMBXILADD);
    QTest::newRow("read at 256") << "read" << 256 << 1 << int(EMBXILADD);
    QTest::newRow("write register 0") << "write" << 0 << 1 << int(EMBXILADD);
    // Register 0B00 exists, so a bad address is an illegal value and not an illegal register.
    QTest::newRow("address 36") << "write" << 0x0B00 << 36 << int(EMBXILVAL);
    QTest::newRow("address 0") << "write" << 0x0B00 << 0 << int(EMBXILVAL);
}

void TstSim::masterSeesExceptions()
{
    QFETCH(QString, call);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(int, error);
    SimProcess sim;
    QVERIFY(sim.start());
    Master master(sim.devicePath());
    QVERIFY(master.ctx());
    // Room for 125 registers, the Modbus limit for one read.
    uint16_t regs[125] = {};
    int rc = 0;
    if (call == QLatin1String("read"))
        rc = modbus_read_registers(master.ctx(), address, value, regs);
    else if (call == QLatin1String("input"))
        rc = modbus_read_input_registers(master.ctx(), address, value, regs);
    else
        rc = modbus_write_register(master.ctx(), address, uint16_t(value));
    QCOMPARE(rc, -1);
    // The exact code tells an exception from a timeout, which would also give -1.
    QCOMPARE(errno, error);
    // The sensor answered (an exception), and still serves.
    QVERIFY2(modbus_read_registers(master.ctx(), 0, 2, regs) == 2, modbus_strerror(errno));
}

void TstSim::unknownFunctionException()
{
    SimProcess sim;
    QVERIFY(sim.start());
    Master master(sim.devicePath());
    QVERIFY(master.ctx());
    // Given without a CRC: libmodbus appends it when sending a raw request.
    const uint8_t request[] = {1, 0x41, 0, 0, 0, 1};
    QVERIFY(modbus_send_raw_request(master.ctx(), request, sizeof request) > 0);
    uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH] = {};
    const int n = modbus_receive_confirmation(master.ctx(), reply);
    // Five bytes: address, function, exception code and two of CRC.
    QVERIFY2(n == 5, modbus_strerror(errno)); // libmodbus checked its CRC
    // 0x41 with the top bit set.
    QCOMPARE(reply[1], uint8_t(0xC1));
    QCOMPARE(reply[2], uint8_t(MODBUS_EXCEPTION_ILLEGAL_FUNCTION));
}

void TstSim::silentOnBadCrcAndOtherAddress()
{
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0", "--raw", "0"}));
    Master master(sim.devicePath());
    QVERIFY(master.ctx());
    // The three requests are sent without waiting for answers, so the two unanswered ones must not
    // swallow or spoil the third.
    QVERIFY(master.writeRaw(hex("01 03 00 00 00 02 C4 0C"))); // CRC off by one
    QVERIFY(master.writeRaw(hex("02 03 00 00 00 02 C4 38"))); // not its address
    QVERIFY(master.writeRaw(hex("01 03 00 00 00 02 C4 0B")));
    // Only the good request is answered: nothing comes before or after its reply.
    QCOMPARE(master.readRaw(20, 500).toHex(' '), hex("01 03 04 02 BC 00 00 3A 6F").toHex(' '));
    sim.command("stats");
    // "requests" counts the unanswered ones too: 2 ignored + 1 answered = 3.
    QCOMPARE(statistic(sim.lastAnswer(), "requests"), 3);
    QCOMPARE(statistic(sim.lastAnswer(), "ignored"), 2);
    QCOMPARE(statistic(sim.lastAnswer(), "replies"), 1);
}

void TstSim::addressReadAndChange()
{
    SimProcess sim;
    QVERIFY(sim.start());
    Master master(sim.devicePath());
    QVERIFY(master.ctx());
    // Sent raw, with its CRC, because libmodbus has no call for function 25.
    QVERIFY(master.writeRaw(hex("FA 25 02 00 00 01 99 FE")));
    QCOMPARE(master.readRaw(6).toHex(' '), hex("01 25 01 01 D0 43").toHex(' '));

    // libmodbus accepts the echo, which comes from the old address.
    QVERIFY2(modbus_write_register(master.ctx(), 0x0B00, 5) == 1, modbus_strerror(errno));
    uint16_t regs[2] = {};
    // 300 ms is enough here because silence is the expected result.
    modbus_set_response_timeout(master.ctx(), 0, 300'000);
    QCOMPARE(modbus_read_registers(master.ctx(), 0, 2, regs), -1);
    // A timeout, and not an exception: nobody at the old address answers.
    QCOMPARE(errno, ETIMEDOUT);
    // Changes only whom the master asks; the simulator took address 5 with the write above.
    modbus_set_slave(master.ctx(), 5);
    QVERIFY2(modbus_read_registers(master.ctx(), 0, 2, regs) == 2, modbus_strerror(errno));
    QVERIFY(master.writeRaw(hex("FA 25 02 00 00 01 99 FE")));
    QCOMPARE(master.readRaw(6).toHex(' '), hex("05 25 01 05 D0 B0").toHex(' '));

    // Several sensors on one line: each address answers for itself.
    QVERIFY(sim.command("address 3,9"));
    // The list replaces address 5, and one simulator now answers for both.
    for (int slave : {3, 9}) {
        modbus_set_slave(master.ctx(), slave);
        QVERIFY2(modbus_read_registers(master.ctx(), 0, 2, regs) == 2, modbus_strerror(errno));
    }
}

void TstSim::severalAddressesAnswer_data()
{
    QTest::addColumn<QString>("addresses");
    QTest::addColumn<QList<int>>("others"); // no sensor there
    // Addresses beside the used ones, to show that a near match is not answered.
    QTest::newRow("1 and 7") << "1,7" << QList<int>{2, 8};
    QTest::newRow("three, 247 the highest") << "2,5,247" << QList<int>{1, 246};
}

void TstSim::severalAddressesAnswer()
{
    QFETCH(QString, addresses);
    QFETCH(QList<int>, others);
    SimProcess sim;
    // Collide on: it touches the broadcast read alone.
    QVERIFY(sim.start({"--address", addresses, "--noise", "0", "--collide"}));
    Master master(sim.devicePath());
    QVERIFY(master.ctx());
    uint16_t regs[2] = {};
    // The same text serves as the start option and as the list of addresses to ask.
    for (const QString &text : addresses.split(QLatin1Char(','))) {
        const int address = text.toInt();
        // libmodbus refuses a reply from another address than the one asked.
        modbus_set_slave(master.ctx(), address);
        QVERIFY2(modbus_read_registers(master.ctx(), 0, 2, regs) == 2, modbus_strerror(errno));
        // The starting values 700 and 1300, the same at each address.
        QCOMPARE(regs[0], uint16_t(700));
        QCOMPARE(regs[1], uint16_t(1300));
        // The address read sent to one of them is answered by that one alone.
        const uint8_t read[] = {uint8_t(address), 0x25, 0x02, 0x00, 0x00, 0x01};
        QVERIFY(modbus_send_raw_request(master.ctx(), read, sizeof read) > 0);
        // Seven bytes are asked for and six expected, so the read waits out 300 ms and would catch
        // a byte from a second sensor.
        const QByteArray reply = master.readRaw(7, 300);
        QCOMPARE(reply.size(), 6);
        // The address must be right both as sender and as data.
        QCOMPARE(quint8(reply[0]), quint8(address));
        QCOMPARE(quint8(reply[3]), quint8(address));
        QVERIFY(SensorModel::crcOk(reply));
    }
    // Shortened only now, since the reads below are meant to time out.
    modbus_set_response_timeout(master.ctx(), 0, 300'000);
    for (int address : others) {
        modbus_set_slave(master.ctx(), address);
        QCOMPARE(modbus_read_registers(master.ctx(), 0, 2, regs), -1);
        QCOMPARE(errno, ETIMEDOUT);
    }
}

void TstSim::collisionOnTheLine()
{
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1,7", "--collide"}));
    Master master(sim.devicePath());
    QVERIFY(master.ctx());
    const QByteArray broadcast = hex("FA 25 02 00 00 01 99 FE");
    // The OR of the replies from 1 and 7, byte by byte: 01 | 07 = 07, D0 | 50 = D0, 43 | C9 = CB.
    const QByteArray collision = hex("07 25 01 07 D0 CB");
    // One frame of six bytes, and nothing after it: both sensors sent at once.
    QVERIFY(master.writeRaw(broadcast));
    // 12 bytes would be two whole replies, so a second one sent after the first would show up.
    QByteArray got = master.readRaw(12, 300);
    QCOMPARE(got.toHex(' '), collision.toHex(' '));
    QVERIFY(!SensorModel::crcOk(got));

    // Switched off, the first sensor alone answers; on again, both do.
    QVERIFY(sim.command("collide off"));
    QVERIFY(master.writeRaw(broadcast));
    QCOMPARE(master.readRaw(12, 300).toHex(' '), hex("01 25 01 01 D0 43").toHex(' '));
    QVERIFY(sim.command("collide on"));
    QVERIFY(master.writeRaw(broadcast));
    QCOMPARE(master.readRaw(12, 300).toHex(' '), collision.toHex(' '));
    // A refused value makes command() return false, and the reason is kept in lastAnswer().
    QVERIFY(!sim.command("collide maybe"));
    QVERIFY(sim.lastAnswer().startsWith("error: "));
}

void TstSim::answersOnlyAtItsRate_data()
{
    QTest::addColumn<int>("sensorBaud");
    QTest::addColumn<int>("toolBaud");
    QTest::newRow("19200 both") << 19200 << 19200;
    QTest::newRow("9600 both") << 9600 << 9600;
    QTest::newRow("115200 both") << 115200 << 115200;
    QTest::newRow("tool 9600, sensor 19200") << 19200 << 9600;
    QTest::newRow("tool 19200, sensor 9600") << 9600 << 19200;
    QTest::newRow("tool 4800, sensor 115200") << 115200 << 4800;
}

// A pseudo-terminal passes bytes on whatever rates are set, so a mismatch does not garble anything
// by itself. The simulator has to compare the rate set on the line with its own and stay silent
// when they differ.
void TstSim::answersOnlyAtItsRate()
{
    QFETCH(int, sensorBaud);
    QFETCH(int, toolBaud);
    const bool answered = sensorBaud == toolBaud;
    SimProcess sim;
    QVERIFY(sim.start({"--baud", QString::number(sensorBaud), "--noise", "0"}));
    Master master(sim.devicePath(), 1, toolBaud);
    QVERIFY(master.ctx());
    // Half a second, as the mismatched rows wait for this timeout twice.
    modbus_set_response_timeout(master.ctx(), 0, 500'000);
    uint16_t regs[2] = {};
    // A write is not acted on either: the coefficient stays what it was.
    const int written = modbus_write_register(master.ctx(), 0x0A04, 137);
    const int read = modbus_read_registers(master.ctx(), 4, 1, regs);
    if (answered) {
        QVERIFY2(written == 1 && read == 1, modbus_strerror(errno));
        QCOMPARE(regs[0], uint16_t(137));
    } else {
        QCOMPARE(written, -1);
        QCOMPARE(read, -1);
        QCOMPARE(errno, ETIMEDOUT);
        // Brings the simulator to the tool's rate, after which the same read succeeds.
        QVERIFY(sim.command("baud " + QString::number(toolBaud)));
        QVERIFY2(modbus_read_registers(master.ctx(), 4, 1, regs) == 1, modbus_strerror(errno));
        // Still 100, the starting coefficient: the write of 137 sent at the wrong rate was dropped
        // and not kept for later.
        QCOMPARE(regs[0], uint16_t(100));
    }
    sim.command("stats");
    // With equal rates there are a write and a read, both answered. Otherwise there are three
    // requests, two at the wrong rate and one answered after the change.
    QCOMPARE(statistic(sim.lastAnswer(), "requests"), answered ? 2 : 3);
    QCOMPARE(statistic(sim.lastAnswer(), "wrong-rate"), answered ? 0 : 2);
    QCOMPARE(statistic(sim.lastAnswer(), "replies"), answered ? 2 : 1);
    // Requests at the wrong rate have their own counter and do not add to this one.
    QCOMPARE(statistic(sim.lastAnswer(), "ignored"), 0);
}

void TstSim::baudAtRunTime()
{
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    // Starts at 9600 against the simulator's 19200, so the first step fails without changing
    // anything.
    Master master(sim.devicePath(), 1, 9600);
    QVERIFY(master.ctx());
    modbus_set_response_timeout(master.ctx(), 0, 500'000);
    uint16_t regs[2] = {};
    struct Step {
        const char *command; // to the simulator first, when set
        int toolBaud;        // the rate the tool's end is set to, when not 0
        bool answered;
    };
    // The rate of the line is read back for every request, not once at the start.
    const Step steps[] = {{nullptr, 0, false},           {"baud 9600", 0, true},
                          {nullptr, 19200, false},       {"baud 19200", 0, true},
                          {"baud 115200", 115200, true}, {"baud 14400", 0, false},
                          {nullptr, 14400, true},        {nullptr, 4800, false}};
    // The rates carry over from step to step. "baud 14400", for example, goes unanswered because
    // the tool is still at 115200, and the next step answers once the tool has 14400 too.
    for (const Step &s : steps) {
        if (s.command)
            QVERIFY2(sim.command(QString::fromLatin1(s.command)), qPrintable(sim.lastAnswer()));
        // Changes the rate on the open line, without a new connection.
        if (s.toolBaud)
            QVERIFY(master.setRate(s.toolBaud));
        const int rc = modbus_read_registers(master.ctx(), 0, 2, regs);
        QVERIFY2((rc == 2) == s.answered, s.command ? s.command : "rate changed");
    }
    // A rate that is not offered, a word, a missing value and a surplus word are all refused.
    for (const char *bad : {"baud 14401", "baud fast", "baud", "baud 9600 8"}) {
        QVERIFY(!sim.command(QString::fromLatin1(bad)));
        QVERIFY2(sim.lastAnswer().startsWith("error: "), bad);
    }
    sim.command("stats");
    // The four steps marked false above; the refused commands sent no request.
    QCOMPARE(statistic(sim.lastAnswer(), "wrong-rate"), 4);
}

void TstSim::commandsMoveTheProbe()
{
    SimProcess sim;
    QVERIFY(sim.start({"--noise", "0"}));
    Master master(sim.devicePath());
    QVERIFY(master.ctx());
    uint16_t regs[3] = {};
    // A command and the three registers it must leave behind, including those it does not touch.
    struct Step {
        const char *command;
        uint16_t ph, raw, temp;
    };
    // Each step builds on the last. "ph 7.5" moves the pH but leaves raw at 1001, as the probe is
    // still in the acid buffer; only "point sample" lets raw follow the pH, 1350 at 7.50 against
    // 1300 at 7.00. "raw 4321" then fixes raw by hand.
    const Step steps[] = {{"point alkaline", 918, 1500, 2500}, {"point acid", 401, 1001, 2500},
                          {"ph 7.5", 750, 1001, 2500},         {"point sample", 750, 1350, 2500},
                          {"raw 4321", 750, 4321, 2500},       {"temp 30.25", 750, 4321, 3025}};
    for (const Step &s : steps) {
        QVERIFY2(sim.command(QString::fromLatin1(s.command)), qPrintable(sim.lastAnswer()));
        QVERIFY2(modbus_read_registers(master.ctx(), 0, 3, regs) == 3, modbus_strerror(errno));
        QCOMPARE(regs[0], s.ph);
        QCOMPARE(regs[1], s.raw);
        QCOMPARE(regs[2], s.temp);
    }
    // A bad value and, below, an unknown command get the same kind of answer.
    QVERIFY(!sim.command("ph acid"));
    QVERIFY(sim.lastAnswer().startsWith("error: "));
    QVERIFY(!sim.command("dance"));
    QVERIFY(sim.lastAnswer().startsWith("error: "));
}

void TstSim::keepsServingWhenInputEnds()
{
    // As under CI, where the simulator gets no input at all.
    QProcess p;
    p.start(QStringLiteral(PHCAL_SIM_PATH), {"--noise", "0", "--raw", "0"});
    QVERIFY(p.waitForStarted());
    // The simulator sees the end of its input at once and must not take it as a request to stop.
    p.closeWriteChannel();
    // Waits through the event loop, which QProcess needs to take in output; the first line is the
    // path of the device.
    QVERIFY(QTest::qWaitFor([&] { return p.canReadLine(); }, 10000));
    // trimmed() removes the line end, which would otherwise become part of the path.
    const QString device = QString::fromUtf8(p.readLine()).trimmed();
    Master master(device);
    QVERIFY(master.ctx());
    uint16_t regs[2] = {};
    QVERIFY2(modbus_read_registers(master.ctx(), 0, 2, regs) == 2, modbus_strerror(errno));
    QCOMPARE(regs[0], uint16_t(700));
    // Still running after a served read, so the end of input did not merely delay an exit.
    QCOMPARE(p.state(), QProcess::Running);
    p.terminate();
    QVERIFY(p.waitForFinished(5000));
    // terminate() sends SIGTERM on Unix. A process killed by it would be reported as a crash, so a
    // normal exit with code 0 means the simulator handled the signal.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

void TstSim::masterSeesFaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error"); // 0: the read succeeds
    QTest::addColumn<bool>("leftover");
    QTest::newRow("drop: timeout") << "drop" << int(ETIMEDOUT) << false;
    QTest::newRow("truncate: short, times out") << "truncate" << int(ETIMEDOUT) << false;
    QTest::newRow("garble: CRC error") << "garble" << int(EMBBADCRC) << false;
    // libmodbus takes as many bytes as the reply should have, so the read succeeds and the surplus
    // waits on the line.
    QTest::newRow("extra: read, bytes left over") << "extra" << 0 << true;
    // The whole reply arrives after the master has given up, so all of it is left over.
    QTest::newRow("delay: later than the timeout") << "delay" << int(ETIMEDOUT) << true;
    QTest::newRow("silent: timeout") << "silent" << int(ETIMEDOUT) << false;
}

void TstSim::masterSeesFaults()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QFETCH(bool, leftover);
    SimProcess sim;
    // The delay and the silent length are given in every row, but only the kind whose count is 1
    // fires. The delay of 600 ms is twice the response timeout set below and shorter than the 1000
    // ms that drain() waits.
    QVERIFY(sim.start({"--seed", "5", "--noise", "0", "--delay-ms", "600", "--silent-length", "1",
                       "--" + kind + "-count", "1"}));
    Master master(sim.devicePath());
    QVERIFY(master.ctx());
    modbus_set_response_timeout(master.ctx(), 0, 300'000);
    // The longest gap between two bytes: a truncated reply is given up after 100 ms without the
    // next one.
    modbus_set_byte_timeout(master.ctx(), 0, 100'000);
    uint16_t regs[2] = {};
    const int rc = modbus_read_registers(master.ctx(), 0, 2, regs);
    QCOMPARE(rc, error == 0 ? 2 : -1);
    if (error != 0)
        QCOMPARE(errno, error);
    // What libmodbus did not take of the reply stays on the line.
    QCOMPARE(!master.drain(1000).isEmpty(), leftover);

    sim.command("stats");
    // The statistics line names its counters by fault kind, so the row's own word finds the
    // number.
    QCOMPARE(statistic(sim.lastAnswer(), kind), 1);
    // The fault was one reply only.
    modbus_set_response_timeout(master.ctx(), 1, 0);
    // Relies on the line having been emptied by drain() above; a late or surplus reply still
    // waiting there would be read as the answer to this request.
    QVERIFY2(modbus_read_registers(master.ctx(), 0, 2, regs) == 2, modbus_strerror(errno));
    QCOMPARE(regs[0], uint16_t(700));
}

void TstSim::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");          // the whole of stdout, when not empty
    QTest::addColumn<QStringList>("contains"); // on stdout, or stderr when the exit code is not 0
    QTest::newRow("--version: name and version")
        << QStringList{"--version"} << 0 << QStringLiteral("phcal-sim " PHCAL_VERSION "\n")
        << QStringList{};
    // "--baud 1" is a bad value, as the last row shows, yet it does no harm here: the options are
    // handled from left to right and --version ends the run first.
    QTest::newRow("--version wins over the options after it")
        << QStringList{"--version", "--baud", "1"} << 0
        << QStringLiteral("phcal-sim " PHCAL_VERSION "\n") << QStringList{};
    const QStringList options{"--device", "--baud", "--address", "--seed", "--help", "--version"};
    // The empty text means that stdout is not compared as a whole, only searched for the option
    // names.
    QTest::newRow("--help: the options") << QStringList{"--help"} << 0 << QString() << options;
    QTest::newRow("-h: the options") << QStringList{"-h"} << 0 << QString() << options;
    // One letter too many is not taken for --version. Errors in the options end with exit code 2.
    QTest::newRow("unknown option: usage on stderr")
        << QStringList{"--versions"} << 2 << QString()
        << QStringList{"unknown option --versions", "--version"};
    QTest::newRow("known option at the end without a value")
        << QStringList{"--noise", "0", "--seed"} << 2 << QString()
        << QStringList{"--seed needs a value"};
    // The reverse of the second row: the bad value comes first, so the error wins.
    QTest::newRow("bad value before --version")
        << QStringList{"--baud", "1", "--version"} << 2 << QString()
        << QStringList{"bad value '1' for --baud"};
}

void TstSim::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QStringList, contains);
    QProcess p;
    // Run under a named locale, so the expected texts do not depend on the settings of the
    // machine.
    p.setProcessEnvironment(
        withLocale(QProcessEnvironment::systemEnvironment(), QStringLiteral("en_US.UTF-8")));
    p.start(QStringLiteral(PHCAL_SIM_PATH), arguments);
    QVERIFY(p.waitForFinished(10000));
    // Checked before the exit code, which has no meaning after a crash.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(p.readAllStandardError());
    if (!out.isEmpty())
        QCOMPARE(stdoutText, out);
    // A failed start has its message on stderr and a successful one on stdout, so the exit code
    // decides where to look.
    for (const QString &text : contains)
        QVERIFY2((exitCode == 0 ? stdoutText : stderrText).contains(text), qPrintable(text));
    // Only the answer: no pseudo-terminal is made, so no device path comes first on stdout.
    QVERIFY(exitCode == 0 ? stderrText.isEmpty() : stdoutText.isEmpty());
}

// Makes an application object without a GUI: QProcess and the event loop work, and no display is
// needed.
QTEST_GUILESS_MAIN(TstSim)
#include "tst_sim.moc"
