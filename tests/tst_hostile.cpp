// Hostile texts in every field the commands read, with every command, on a real
// pseudo-terminal: each gives the command's own message, or the frame its fields define
// (a byte that cannot be formed is 0), or the defined result, and never a crash.
#include "fixtures/linkrig.h"

#include <QTest>

#include <QDeadlineTimer>

#include <poll.h>
#include <unistd.h>

namespace {

const QString kStation = QStringLiteral("你输入的设备地址格式有误!");
const QString kFunction = QStringLiteral("你输入的功能码格式有误!");
const QString kCountText = QStringLiteral("你输入的数据长度格式有误!");
const QString kStart = QStringLiteral("你输入的起始地址格式有误!");
const QString kCountRange = QStringLiteral("你输入的数据长度格式有误,正确的值应该为1-7!");
const QString kPeriod = QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为50-60000!");
const QString kBadValue = QStringLiteral("你输入的值有误!");
const QString kFromAddress = QStringLiteral("你输入的原设备地址格式有误!");
const QString kToAddress = QStringLiteral("你输入的目标设备地址格式有误!");
const QString kAddressRange = QStringLiteral("请指定正确的设备地址，正确值范围为1-35");

const QString kMillionNines = QStringLiteral("<10^6 nines>");
const QString kMillionZeros = QStringLiteral("<10^6 zeros>");

struct Hostile {
    const char *name;
    QString text;
    bool zero; // a number, and that number is 0; every other text holds no number
};

const Hostile kTexts[] = {
    {"empty", QString(), false},
    {"blanks", QStringLiteral("   "), false},
    {"tabs", QStringLiteral("\t\t"), false},
    {"letters", QStringLiteral("abc"), false},
    {"hex", QStringLiteral("0x10"), false},
    {"1e309", QStringLiteral("1e309"), false},
    {"minus_zero", QStringLiteral("-0"), true},
    {"blank_minus_zero", QStringLiteral(" -0 "), true},
    {"nan", QStringLiteral("nan"), false},
    {"inf", QStringLiteral("inf"), false},
    {"minus_inf", QStringLiteral("-inf"), false},
    {"million_nines", kMillionNines, false},
    {"million_zeros", kMillionZeros, true},
    {"cjk", QStringLiteral("五"), false},
    {"fullwidth_digits", QStringLiteral("１２"), false},
    {"control", QStringLiteral("\x01\x7f"), false},
    {"line_break", QStringLiteral("1\n"), false},
    {"nul", QStringLiteral("1") + QChar(0), false},
};

const Control kFields[] = {
    "txtStationID",     "txtFunID",         "txtStartID",       "txtDataLength", "txtTimerSet",
    {"txtsetValue", 0}, {"txtsetValue", 1}, {"txtsetValue", 2}, "txtVH",         "TXTVL",
    {"txtSetID", 0},    {"txtSetID", 1},
};

// cmdOneM stands for the click and then one tick of Timer2.
const Control kCommands[] = {
    "comDoOnce",   "cmdOneM", "cmdREADS",   {"cmdREAD", 1}, {"cmdREAD", 2},
    {"cmdSet", 0}, "cmdCuaF", "cmdReadAdd", "cmdChangeID",
};

// CRC-16/MODBUS written out bit by bit, low byte first on the line.
QByteArray frame(std::initializer_list<int> bytes)
{
    QByteArray f;
    quint16 crc = 0xFFFF;
    for (int b : bytes) {
        f.append(char(b));
        crc ^= quint16(b);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    f.append(char(crc & 0xFF));
    f.append(char(crc >> 8));
    return f;
}

struct Outcome {
    QStringList messages;
    QByteArray frame;    // empty: nothing written
    QString coefficient; // cmdCuaF: the text of txtsetValue(0) afterwards
    bool countRepaired = false;
};

Outcome sent(const QByteArray &f)
{
    return Outcome{{}, f, {}, false};
}
Outcome refused(const QString &message)
{
    return Outcome{{message}, {}, {}, false};
}

// What the command does with the window's start-up texts and one field holding a hostile
// text: no number at all, or a number that is 0.
Outcome expected(const Control &command, const Control &field, bool zero)
{
    const QString &c = command.name;
    const QString f = field.objectName();
    if (c == QLatin1String("comDoOnce") || c == QLatin1String("cmdOneM")) {
        const bool tick = c == QLatin1String("cmdOneM");
        if (tick && f == QLatin1String("txtTimerSet"))
            return refused(kPeriod); // no timer, so no tick
        if (f == QLatin1String("txtStationID"))
            return zero ? sent(frame({0, 3, 0, 0, 0, 2})) : refused(kStation);
        if (f == QLatin1String("txtFunID"))
            return refused(kFunction); // function 0 reads nothing: refused like no number
        if (f == QLatin1String("txtStartID"))
            return zero ? sent(frame({1, 3, 0, 0, 0, 2})) : refused(kStart);
        if (f == QLatin1String("txtDataLength")) {
            if (zero)
                return refused(kCountRange);
            if (!tick)
                return refused(kCountText);
            Outcome o = sent(frame({1, 3, 0, 0, 0, 1})); // the tick repairs the count to "1"
            o.countRepaired = true;
            return o;
        }
        return sent(frame({1, 3, 0, 0, 0, 2}));
    }
    if (c == QLatin1String("cmdREADS") || c == QLatin1String("cmdREAD")) {
        // Only a read function code is checked; another field that gives no byte leaves it 0.
        const int offset = c == QLatin1String("cmdREADS") ? 4 : 1;
        if (f == QLatin1String("txtStationID"))
            return sent(frame({0, 3, 0, offset, 0, 1}));
        if (f == QLatin1String("txtFunID"))
            return refused(kFunction);
        if (f == QLatin1String("txtStartID"))
            return sent(frame({1, 3, 0, zero ? offset : 0, 0, 1}));
        return sent(frame({1, 3, 0, offset, 0, 1}));
    }
    if (c == QLatin1String("cmdSet")) {
        if (f == QLatin1String("txtsetValue(0)"))
            return zero ? sent(frame({1, 6, 0x0A, 0x04, 0, 0})) : refused(kBadValue);
        if (f == QLatin1String("txtStationID")) // never to the broadcast address 0
            return refused(zero ? kAddressRange : kBadValue);
        return sent(frame({1, 6, 0x0A, 0x04, 0, 0x64})); // 1.0000 is the word 100
    }
    if (c == QLatin1String("cmdCuaF")) {
        // Start-up texts: (0 - 1) / (900 - 401).
        Outcome o;
        o.coefficient = QStringLiteral("-0.002004008");
        const bool input = f == QLatin1String("txtsetValue(1)") ||
                           f == QLatin1String("txtsetValue(2)") || f == QLatin1String("txtVH") ||
                           f == QLatin1String("TXTVL");
        if (input && !zero) {
            o.messages = {kBadValue};
            o.coefficient = QStringLiteral("1.0000"); // left as it was
        } else if (input && f == QLatin1String("txtsetValue(2)")) {
            o.coefficient = QStringLiteral("0"); // (0 - 0) / 499
        } else if (input && f == QLatin1String("txtVH")) {
            o.coefficient = QStringLiteral("0.002493766"); // -1 / (0 - 401)
        } else if (input && f == QLatin1String("TXTVL")) {
            o.coefficient = QStringLiteral("-0.001111111"); // -1 / (900 - 0)
        }
        return o;
    }
    if (c == QLatin1String("cmdReadAdd"))
        return sent(frame({0xFA, 0x25, 0x02, 0x00, 0x00, 0x01}));
    // cmdChangeID
    if (f == QLatin1String("txtSetID(0)"))
        return refused(zero ? kAddressRange : kFromAddress);
    if (f == QLatin1String("txtSetID(1)"))
        return refused(zero ? kAddressRange : kToAddress);
    return sent(frame({1, 6, 0x0B, 0, 0, 1}));
}

// The bytes that reached the far end of the line, waiting up to 5 s for atLeast of them. The
// port writes from the event loop, so it runs here; poll() wakes as soon as bytes arrive.
QByteArray lineBytes(Pty &pty, int atLeast)
{
    QByteArray out;
    QDeadlineTimer deadline(5000);
    while (out.size() < atLeast && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        pollfd p{pty.masterFd(), POLLIN, 0};
        if (::poll(&p, 1, 1) > 0 && (p.revents & POLLIN)) {
            char buf[64];
            const ssize_t n = ::read(pty.masterFd(), buf, sizeof buf);
            if (n > 0)
                out.append(buf, n);
        }
    }
    return out;
}

QString realText(const QString &text)
{
    if (text == kMillionNines)
        return QString(1000000, QLatin1Char('9'));
    if (text == kMillionZeros)
        return QString(1000000, QLatin1Char('0'));
    return text;
}

} // namespace

class TstHostile : public QObject {
    Q_OBJECT
private slots:
    void fieldTexts_data();
    void fieldTexts();
};

void TstHostile::fieldTexts_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("text");
    for (int c = 0; c < int(std::size(kCommands)); ++c)
        for (int f = 0; f < int(std::size(kFields)); ++f)
            for (int t = 0; t < int(std::size(kTexts)); ++t)
                QTest::addRow("%s %s %s", qPrintable(kCommands[c].objectName()),
                              qPrintable(kFields[f].objectName()), kTexts[t].name)
                    << c << f << t;
}

void TstHostile::fieldTexts()
{
    QFETCH(int, command);
    QFETCH(int, field);
    QFETCH(int, text);
    const Control &button = kCommands[command];
    const Control &input = kFields[field];
    const Hostile &hostile = kTexts[text];
    const Outcome want = expected(button, input, hostile.zero);

    LinkRig rig;
    QVERIFY(rig.pty.ok());
    QVERIFY(rig.load());
    QVERIFY(rig.form.takeMessages().isEmpty());
    QList<QByteArray> written;
    connect(&rig.c().transport(), &Transport::requestWritten, this, [&written](const SendBuf &f) {
        written << QByteArray(reinterpret_cast<const char *>(f.data()), qsizetype(f.size()));
    });
    const QString typed = realText(hostile.text);
    rig.form.setText(input, typed);

    if (button.name == QLatin1String("cmdOneM")) {
        QVERIFY(rig.c().click(button));
        Polling &polling = rig.c().polling();
        const bool running = polling.Timer2().isActive();
        QCOMPARE(running, want.messages != QStringList{kPeriod});
        // One tick, delivered here rather than by the clock.
        polling.Timer2().stop();
        if (running) {
            QCOMPARE(polling.Timer2().interval(), 1000);
            polling.tick();
        }
    } else {
        QVERIFY(rig.c().click(button));
    }

    QCOMPARE(rig.form.takeMessages(), want.messages);
    if (want.frame.isEmpty()) {
        QVERIFY(written.isEmpty());
    } else {
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.first().toHex(' '), want.frame.toHex(' '));
        QCOMPARE(lineBytes(rig.pty, 8).toHex(' '), want.frame.toHex(' '));
    }
    if (button.name == QLatin1String("cmdCuaF"))
        QCOMPARE(rig.text({"txtsetValue", 0}), want.coefficient);
    // The command reads its fields and leaves them as typed, but for its defined outputs.
    const bool output =
        (want.countRepaired && input.name == QLatin1String("txtDataLength")) ||
        (button.name == QLatin1String("cmdCuaF") && input == Control("txtsetValue", 0));
    if (want.countRepaired)
        QCOMPARE(rig.text("txtDataLength"), QStringLiteral("1"));
    else if (!output)
        QVERIFY(rig.text(input) == typed);
}

QTEST_GUILESS_MAIN(TstHostile)
#include "tst_hostile.moc"
