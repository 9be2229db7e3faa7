// One request's transaction fed with what a line gives, and when: which bytes are its reply.
// Frames and CRCs come from a reference CRC-16/MODBUS, times from the line's 10 bits a byte at
// 19200 baud (0.52 ms a byte; a request and a two-register reply take 8.85 ms).
#include "modbus/linetransaction.h"

#include <QTest>

namespace {

SendBuf frame(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    SendBuf f{};
    std::copy(b.begin(), b.begin() + qsizetype(f.size()), f.begin());
    return f;
}

const char *const kMeasure = "010300000002C40B";
const char *const kReply = "01030402BC00003A6F";
const char *const kWrite = "01060A040064CA38";

} // namespace

class TstLineTransaction : public QObject {
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
    void deadline();
    void firstLookAtAnExceptionsLength();
};

void TstLineTransaction::pieces_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("timing");
    QTest::addColumn<int>("echo");         // LineSetting
    QTest::addColumn<QString>("previous"); // a request that got no answer; empty: none
    // What came, a look each: "HEX@MS" the owed count came, "HEX@MS/s" the line fell silent,
    // "@MS/d" the deadline (with what came last).
    QTest::addColumn<QStringList>("looks");
    QTest::addColumn<QStringList>("words"); // the pieces' verdicts, in order
    QTest::addColumn<int>("end");           // LineTransaction::End

    using E = LineTransaction::End;
    const int autoEcho = int(LineSetting::Auto);
    const int echoOn = int(LineSetting::On);
    const int echoOff = int(LineSetting::Off);
    const QString reply = QString::fromLatin1(kReply);
    const QString measure = QString::fromLatin1(kMeasure);
    const QString write = QString::fromLatin1(kWrite);
    const auto row = [](const char *name, const QString &req, bool timing, int echo,
                        const QStringList &looks, const QStringList &words, E end,
                        const QString &previous = {}) {
        QTest::newRow(name) << req << timing << echo << previous << looks << words << int(end);
    };
    row("sound", measure, true, autoEcho, {reply + "@11"}, {"ok"}, E::Sound);
    row("sooner than the line: not believed, the real one is", measure, true, autoEcho,
        {reply + "@3", reply + "@12"}, {"early", "ok"}, E::Sound);
    // A frame came, though not believed: the wait ends unsound, with that frame, not as none.
    row("only a frame sooner than the line: unsound at the deadline", measure, true, autoEcho,
        {reply + "@3", "@300/d"}, {"early"}, E::Unsound);
    row("sooner than the line, without line timing: believed", measure, false, autoEcho,
        {reply + "@3"}, {"ok"}, E::Sound);
    row("the adapter's echo of a read, by its content", measure, false, autoEcho,
        {measure + "@4", reply + "@11"}, {"echo", "ok"}, E::Sound);
    row("echo and reply in one read", measure, false, autoEcho, {measure + reply + "@11"},
        {"echo", "ok"}, E::Sound);
    row("the adapter's echo of a write, by its time", write, true, autoEcho,
        {write + "@4.2", write + "@10.5"}, {"echo", "ok"}, E::Sound);
    row("a write's one copy, without line timing: the reply", write, false, autoEcho,
        {write + "@4.2"}, {"ok"}, E::Sound);
    row("both copies of a write in one read", write, false, autoEcho, {write + write + "@11"},
        {"echo", "ok"}, E::Sound);
    row("echo expected, no sensor: the write is not confirmed", write, false, echoOn,
        {write + "@4.2", "@300/d"}, {"echo"}, E::NoReply);
    row("echo not looked for: it breaks the read", measure, false, echoOff,
        {measure + "01@5", "030402BC00003A6F@11/s", "@300/d"}, {"crc", "length"}, E::Unsound);
    row("a noise byte before the reply", measure, true, autoEcho, {"00" + reply + "@12"},
        {"noise", "ok"}, E::Sound);
    row("a noise byte, then the reply after a pause", measure, true, autoEcho,
        {"FF@6/s", reply + "@13"}, {"noise", "ok"}, E::Sound);
    row("three noise bytes", measure, true, autoEcho, {"00FF00" + reply + "@13"}, {"noise", "ok"},
        E::Sound);
    row("four noise bytes: garbled", measure, true, autoEcho,
        {"00FF00FF" + reply + "@13", "@300/d"}, {"crc"}, E::Unsound);
    row("cut short: shown at the deadline", measure, true, autoEcho, {"010304@7/s", "@300/d"},
        {"length"}, E::Unsound);
    row("an exception, by the silence", measure, true, autoEcho, {"018302C0F1@9/s"},
        {"exception:02"}, E::Exception);
    row("a short frame of another function, by the silence", measure, true, autoEcho,
        {"012501075041@9/s", "@300/d"}, {"function"}, E::Unsound);
    row("a write's echo without its CRC is no confirmation", write, true, autoEcho,
        {"01060A040064@10", "@300/d"}, {"length"}, E::Unsound);
    row("a write's echo with its CRC late and wrong", write, true, autoEcho,
        {"01060A040064@10", "CA39@11.5", "@300/d"}, {"crc"}, E::Unsound);
    row("the last request's reply, late", "020300000002C438", true, autoEcho,
        {reply + "@12", "@300/d"}, {"late"}, E::NoReply, measure);
    row("nothing came", measure, true, autoEcho, {"@300/d"}, {}, E::NoReply);
    // Frames whose length their first bytes give end at it, their CRC sound: no silence.
    row("an exception ends at its five bytes", measure, true, autoEcho, {"018302C0F1@9"},
        {"exception:02"}, E::Exception);
    row("an exception sooner than the line: not believed", measure, true, autoEcho,
        {"018302C0F1@3", "@300/d"}, {"early"}, E::Unsound);
    row("a reply of another byte count ends at its own length", measure, true, autoEcho,
        {"0103020064B9AF@9", "@300/d"}, {"length"}, E::Unsound);
    row("the address change's own 6-byte answer", "01060B0000054BED", true, autoEcho,
        {"01250105D180@8"}, {"ok"}, E::Sound);
    row("the address change's answer sooner than the line", "01060B0000054BED", true, autoEcho,
        {"01250105D180@3", "@300/d"}, {"early"}, E::Unsound);
    row("the adapter's echo in two chunks, a silence between", measure, false, autoEcho,
        {"0103000000@16/s", "02C40B" + reply + "@32"}, {"echo", "ok"}, E::Sound);
}

void TstLineTransaction::pieces()
{
    QFETCH(QString, request);
    QFETCH(bool, timing);
    QFETCH(int, echo);
    QFETCH(QString, previous);
    QFETCH(QStringList, looks);
    QFETCH(QStringList, words);
    QFETCH(int, end);

    LineRules rules;
    rules.rate = 19200;
    rules.lineTiming = timing;
    rules.adapterEcho = LineSetting(echo);
    std::optional<SendBuf> before;
    if (!previous.isEmpty())
        before = frame(previous.toLatin1().constData());
    LineTransaction t(frame(request.toLatin1().constData()), rules, std::chrono::milliseconds(100),
                      before);
    QStringList got;
    QByteArray came;
    QByteArray pieces;
    for (const QString &look : std::as_const(looks)) {
        const QStringList parts = look.split(QLatin1Char('@'));
        const QByteArray bytes = QByteArray::fromHex(parts[0].toLatin1());
        const QString when = parts[1];
        const auto why = when.endsWith(QLatin1String("/s"))   ? LineTransaction::Look::Silence
                         : when.endsWith(QLatin1String("/d")) ? LineTransaction::Look::Deadline
                                                              : LineTransaction::Look::Count;
        const double ms = when.section(QLatin1Char('/'), 0, 0).toDouble();
        came += bytes;
        for (const auto &p : t.take(bytes, std::chrono::microseconds(qint64(ms * 1000)), why)) {
            got << p.verdict.word();
            pieces += p.bytes;
        }
    }
    QCOMPARE(got, words);
    QVERIFY(t.end().has_value());
    QCOMPARE(int(*t.end()), end);
    // Every byte that came is in exactly one piece, in order.
    QCOMPARE(pieces, came);
    QCOMPARE(t.owed(), 0);
}

void TstLineTransaction::deadline()
{
    LineRules rules;
    rules.rate = 9600;
    rules.latency = std::chrono::milliseconds(16);
    // 8 + 9 bytes of 10 bits at 9600 baud, the allowance, the adapter's latency.
    const LineTransaction t(frame(kMeasure), rules, std::chrono::milliseconds(20));
    QCOMPARE(t.deadline(), std::chrono::nanoseconds(17708333 + 20000000 + 16000000));
    rules.rate.reset(); // a network port: no line time
    QCOMPARE(LineTransaction(frame(kMeasure), rules, std::chrono::milliseconds(20)).deadline(),
             std::chrono::nanoseconds(36000000));
}

void TstLineTransaction::firstLookAtAnExceptionsLength()
{
    // The port gathers an exception's five bytes before the first look, never more than the
    // reply awaited.
    QCOMPARE(LineTransaction::firstOwed(frame(kMeasure)), 5);
    QCOMPARE(LineTransaction::firstOwed(frame(kWrite)), 5);
    LineTransaction t(frame(kMeasure), LineRules{}, std::chrono::milliseconds(100));
    QCOMPARE(t.owed(), 5);
    // A read's reply: its byte count then gives the rest.
    QVERIFY(t.take(QByteArray::fromHex("01030402BC"), std::chrono::milliseconds(5),
                   LineTransaction::Look::Count)
                .isEmpty());
    QCOMPARE(t.owed(), 4);
}

QTEST_GUILESS_MAIN(TstLineTransaction)
#include "tst_linetransaction.moc"
