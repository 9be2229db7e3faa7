// The data log: one CSV row per measurement query, written as it comes, and a full disk that
// stops the log but not the polling.
#include "features/form/measurement.h"
#include "features/stream/datalog.h"
#include "features/stream/queryrows.h"
#include "files/exchangecsv.h"
#include "fixtures/linkrig.h"
#include "fixtures/results.h"
#include "fixtures/simprocess.h"
#include "modbus/transactionstate.h"

#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

const QString kHeader = QStringLiteral(
    "time,address,function,ph,temperature,humidity,pressure,verdict,reply,port,baud");

Exchange query(qint16 cmdType, qint64 ms)
{
    Exchange e;
    e.cmdType = cmdType;
    e.request = {1, 3, 0, 0, 0, 4, 0, 0};
    e.wallMs = ms;
    return e;
}

// The end of the query written at writtenMs to address 1 (or another): a reply of that
// verdict at ms, none for no reply.
TransactionResult ended(VerdictKind kind, const Readings &readings, qint64 ms, qint64 writtenMs,
                        qint16 cmdType = ReplyKind::Measurement, quint8 address = 1)
{
    TransactionResult r = resultOf(address, kind, readings, ms, writtenMs, cmdType);
    r.request = {address, 3, 0, 0, 0, 4, 0, 0};
    r.reply.request = r.request;
    return r;
}

Exchange queryTo(quint8 address, qint64 ms)
{
    Exchange e = query(ReplyKind::Measurement, ms);
    e.request[0] = address;
    return e;
}

// A sound reply of address's query after its wait had ended, at ms.
Exchange late(quint8 address, qint64 ms)
{
    Exchange e = queryTo(address, ms);
    e.direction = Exchange::Direction::Rx;
    e.verdict = Verdict{VerdictKind::Late};
    e.bytes = QByteArray::fromHex("0103");
    return e;
}

// What the log is given, in order: exchanges (a query written, a late reply) and results.
using Stream = QList<QVariant>;
template <typename... T> Stream stream(const T &...items)
{
    return Stream{QVariant::fromValue(items)...};
}
void feed(DataLog &log, const QVariant &item)
{
    if (item.metaType() == QMetaType::fromType<Exchange>())
        log.take(item.value<Exchange>());
    else
        log.take(item.value<TransactionResult>());
}

// The lines of a file, each with its line end, and whether the last one was cut short.
QStringList linesOf(const QString &path, bool *cut = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    if (cut)
        *cut = !all.isEmpty() && !all.endsWith('\n');
    QStringList lines = QString::fromUtf8(all).split(QLatin1Char('\n'));
    lines.removeLast(); // after the last line end, or the cut line
    return lines;
}

// The rows of a log parsed back: the header, nine fields a row, times in ISO 8601 with
// milliseconds and offset, increasing. Fails the test otherwise.
QList<QStringList> parseLog(const QString &path)
{
    bool cut = true;
    const QStringList lines = linesOf(path, &cut);
    [&] {
        QVERIFY(!cut);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), kHeader);
    }();
    static const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
    QList<QStringList> rows;
    QDateTime before;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(','));
        [&] {
            QCOMPARE(fields.size(), 11);
            QVERIFY2(iso.match(fields[0]).hasMatch(), qPrintable(fields[0]));
            const QDateTime t = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
            QVERIFY(t.isValid());
            QVERIFY2(!before.isValid() || t > before, qPrintable(lines[i]));
            before = t;
        }();
        rows << fields;
    }
    return rows;
}

// A counter of the simulator's stats line ("requests 12 replies 10 ... drop 2 ...").
int simCount(const QString &stats, const QString &key)
{
    const QStringList words = stats.split(QLatin1Char(' '));
    const qsizetype i = words.indexOf(key);
    return i >= 0 && i + 1 < words.size() ? words[i + 1].toInt() : -1;
}

// The tool on the simulator with a data log listening, polling every 200 ms: a reply takes
// some 12 ms at 19200 baud, and a loaded machine may hold it back many times that before the
// next query ends its wait (its row would then be "none", as a drop's is).
struct LogRig {
    SimProcess sim;
    LinkRig link;
    DataLog log;
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("log.csv")); }

    bool start(const QStringList &simCommands, const QString &registers)
    {
        if (!sim.start({"--address", "1", "--noise", "0", "--seed", "5"}) ||
            !sim.command(QStringLiteral("ph 7.00")) || !sim.command(QStringLiteral("temp 25.0")))
            return false;
        for (const QString &c : simCommands)
            if (!sim.command(c))
                return false;
        if (!link.load(sim.devicePath()))
            return false;
        log.listen(link.c().transport());
        QObject::connect(&link.c().transport(), &Transport::exchanged, &log,
                         [this](const Exchange &e) { replies += !e.isTx(); });
        link.form.setText("txtDataLength", registers);
        link.form.setText("txtTimerSet", QStringLiteral("200"));
        return log.start(path()).ok() && link.c().click("cmdOneM");
    }

    // Stops polling and waits until every reply the simulator sent has been taken.
    bool stopPolling(QString *stats)
    {
        link.c().click("cmdStopOnce");
        const auto queries = qint64(link.c().polling().queriesSent());
        const bool asked = QTest::qWaitFor(
            [&] {
                sim.command(QStringLiteral("stats"));
                return simCount(sim.lastAnswer(), QStringLiteral("requests")) == queries;
            },
            5000);
        *stats = sim.lastAnswer();
        const int sent = simCount(*stats, QStringLiteral("replies"));
        // Every reply in, and the last query's wait over: its row is written.
        return asked && QTest::qWaitFor([&] { return replies >= sent; }, 5000) &&
               QTest::qWaitFor([&] { return !link.c().transport().busy(); }, 5000);
    }
    int replies = 0; // receive events judged
};

} // namespace

class TstDataLog : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void restartAfterAFailedWrite();
    void rowsAgainstTheSimulator_data();
    void rowsAgainstTheSimulator();
    void fullDiskStopsTheLogNotThePolling();
};

void TstDataLog::rows_data()
{
    QTest::addColumn<Stream>("stream");
    QTest::addColumn<QStringList>("rows"); // time ms, then the fields after the time
    const qint16 m = ReplyKind::Measurement;
    const Readings both{Measurement::slotReading(0, 700, 0), Measurement::slotReading(1, 2500, 2)};
    const Readings slots23{Measurement::slotReading(2, 25, 0),
                           Measurement::slotReading(3, 10132, 2)};
    using V = VerdictKind;

    QTest::newRow("sound reply") << stream(query(m, 0), ended(V::Sound, both, 12, 0))
                                 << QStringList{"12,1,3,7.00,25.00,,,ok,01 03,COM4,9600"};
    QTest::newRow("values where the reply reached")
        << stream(query(m, 0), ended(V::Sound, slots23, 12, 0))
        << QStringList{"12,1,3,,,0.025,101.32,ok,01 03,COM4,9600"};
    QTest::newRow("no reply: none at the query's time; an unsound one: its verdict")
        << stream(query(m, 0), ended(V::NoReply, {}, 0, 0), query(m, 50), ended(V::Crc, {}, 61, 50))
        << QStringList{"0,1,3,,,,,none,,COM4,9600", "61,1,3,,,,,crc,01 03,COM4,9600"};
    // Its only frame came sooner than the line carries one: that frame and its verdict.
    QTest::newRow("only an early frame") << stream(query(m, 0), ended(V::Early, {}, 3, 0))
                                         << QStringList{"3,1,3,,,,,early,01 03,COM4,9600"};
    QTest::newRow("an exception") << stream(query(m, 0), ended(V::Exception, {}, 9, 0))
                                  << QStringList{"9,1,3,,,,,exception:02,01 03,COM4,9600"};
    QTest::newRow("another request's end is no row")
        << stream(query(m, 0), ended(V::NoReply, {}, 0, 0), query(ReplyKind::ParameterRead, 50),
                  ended(V::Sound, both, 60, 50, ReplyKind::ParameterRead))
        << QStringList{"0,1,3,,,,,none,,COM4,9600"};
    QTest::newRow("the query still waiting when the log stops")
        << stream(query(m, 0)) << QStringList{"0,1,3,,,,,none,,COM4,9600"};
    TransactionResult tryAgain = ended(V::NoReply, {}, 0, 0);
    tryAgain.retried = true;
    QTest::newRow("a retried query: one row, with its last try's end")
        << stream(query(m, 0), tryAgain, query(m, 300), ended(V::Sound, both, 312, 300))
        << QStringList{"312,1,3,7.00,25.00,,,ok,01 03,COM4,9600"};
    TransactionResult refused = ended(V::NoReply, {}, 0, 0);
    refused.outcome = TransactionResult::Outcome::NotWritten;
    QTest::newRow("a query the port refused went nowhere: no row")
        << stream(refused) << QStringList{};
    QTest::newRow("a late reply: its own row, after the row of the query whose wait it crossed")
        << stream(queryTo(1, 0), ended(V::NoReply, {}, 0, 0, m, 1), queryTo(2, 200), late(1, 250),
                  ended(V::Sound, both, 260, 200, m, 2))
        << QStringList{"0,1,3,,,,,none,,COM4,9600", "260,2,3,7.00,25.00,,,ok,01 03,COM4,9600",
                       "250,1,3,,,,,late,01 03,COM4,9600"};
    QTest::newRow("a late reply while no query waits: its row at once")
        << stream(queryTo(1, 0), ended(V::NoReply, {}, 0, 0, m, 1), late(1, 250))
        << QStringList{"0,1,3,,,,,none,,COM4,9600", "250,1,3,,,,,late,01 03,COM4,9600"};
}

void TstDataLog::rows()
{
    QFETCH(Stream, stream);
    QFETCH(QStringList, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    DataLog log;
    log.setLine([] { return SensorLine{4, 9600}; });
    QSignalSpy written(&log, &DataLog::row);
    // A query before the log started is not the log's.
    log.take(query(ReplyKind::Measurement, -50));
    QVERIFY(log.start(path).ok());
    QVERIFY(log.isLogging());
    for (const QVariant &item : std::as_const(stream))
        feed(log, item);
    log.stop();
    QVERIFY(!log.isLogging());
    QStringList want{kHeader};
    for (const QString &r : rows) {
        const qsizetype comma = r.indexOf(QLatin1Char(','));
        want << ExchangeCsv::isoTime(r.left(comma).toLongLong(), 0) + r.mid(comma);
    }
    QCOMPARE(linesOf(path), want);
    QCOMPARE(written.size(), rows.size());
    QCOMPARE(log.rowsWritten(), quint64(rows.size()));
}

void TstDataLog::restartAfterAFailedWrite()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.csv"));
    const QString second = dir.filePath(QStringLiteral("second.csv"));
    const qint16 m = ReplyKind::Measurement;
    DataLog log;
    QSignalSpy failed(&log, &DataLog::failed);
    QVERIFY(log.start(first).ok());
    // The disk fills after the header: the first query's row cannot be written, and the
    // second is left waiting when the log stops.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &was) == 0);
    rlimit full = was;
    full.rlim_cur = rlim_t(kHeader.size() + 1);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &full) == 0);
    log.take(query(m, 0));
    log.take(ended(VerdictKind::NoReply, {}, 0, 0));
    log.take(query(m, 50));
    QVERIFY(setrlimit(RLIMIT_FSIZE, &was) == 0);
    QCOMPARE(failed.size(), 1);
    QVERIFY(!log.isLogging());
    QCOMPARE(linesOf(first), QStringList{kHeader});

    // Started again, the log's first row is the first query after the start.
    QVERIFY(log.start(second).ok());
    log.take(query(m, 100));
    log.take(ended(VerdictKind::Sound, {Measurement::slotReading(0, 700, 0)}, 112, 100));
    log.stop();
    QCOMPARE(linesOf(second),
             (QStringList{kHeader, ExchangeCsv::isoTime(112, 0) + ",1,3,7.00,,,,ok,01 03,,"}));
    QCOMPARE(log.rowsWritten(), quint64(1));
}

void TstDataLog::rowsAgainstTheSimulator_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("registers");
    QTest::addColumn<QString>("temperature"); // as a sound reply shows it
    QTest::newRow("clean line, pH only") << QStringList{} << "2"
                                         << "";
    QTest::newRow("drops and garbles, pH and temperature")
        << QStringList{"fault drop 0.2", "fault garble 0.2"} << "4"
        << "25.00";
}

void TstDataLog::rowsAgainstTheSimulator()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, registers);
    QFETCH(QString, temperature);
    LogRig rig;
    QVERIFY(rig.start(faults, registers));
    QTRY_VERIFY_WITH_TIMEOUT(rig.link.c().polling().queriesSent() >= 60, 60000);
    QString stats;
    QVERIFY(rig.stopPolling(&stats));
    rig.log.stop();

    const QList<QStringList> rows = parseLog(rig.path());
    QCOMPARE(rows.size(), qsizetype(rig.link.c().polling().queriesSent()));
    QMap<QString, int> verdicts;
    for (const QStringList &r : rows) {
        ++verdicts[r[7]];
        QCOMPARE(r[1], QStringLiteral("1"));
        QCOMPARE(r[2], QStringLiteral("3"));
        const bool ok = r[7] == QLatin1String("ok");
        // Values only from a sound reply, as the window shows them.
        QCOMPARE(r[3], ok ? QStringLiteral("7.00") : QString());
        QCOMPARE(r[4], ok ? temperature : QString());
        QCOMPARE(r[5], QString());
        QCOMPARE(r[6], QString());
        if (r[7] == QLatin1String("none"))
            QCOMPARE(r[8], QString());
        else
            QVERIFY2(r[8].startsWith(QStringLiteral("01 03 0%1 ").arg(2 * registers.toInt())),
                     qPrintable(r[8]));
    }
    // Every query the simulator dropped is a row without a reply, every reply it garbled one
    // whose CRC failed.
    const int drops = simCount(stats, QStringLiteral("drop"));
    const int garbles = simCount(stats, QStringLiteral("garble"));
    QCOMPARE(verdicts.value(QStringLiteral("none")), drops);
    QCOMPARE(verdicts.value(QStringLiteral("crc")), garbles);
    QCOMPARE(verdicts.value(QStringLiteral("ok")),
             simCount(stats, QStringLiteral("replies")) - garbles);
    QCOMPARE(verdicts.size(), 1 + (drops > 0) + (garbles > 0));
    if (!faults.isEmpty())
        QVERIFY(drops > 0 && garbles > 0);
}

void TstDataLog::fullDiskStopsTheLogNotThePolling()
{
    LogRig rig;
    QVERIFY(rig.start({}, QStringLiteral("4")));
    QSignalSpy failed(&rig.log, &DataLog::failed);
    // The file may grow to the header and a few rows, as on a disk that fills up.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &was) == 0);
    const rlim_t limit = 600;
    rlimit small = was;
    small.rlim_cur = limit;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool stopped = QTest::qWaitFor([&] { return !failed.isEmpty(); }, 20000);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &was) == 0);
    QVERIFY(stopped);

    const WriteError e = failed.first().at(0).value<WriteError>();
    QCOMPARE(e.kind, WriteError::Kind::Write);
    QCOMPARE(e.path, rig.path());
    QCOMPARE(e.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QVERIFY(!rig.log.isLogging());
    // Every row written before stays whole; the one cut short is cut off.
    const QList<QStringList> rows = parseLog(rig.path());
    QVERIFY(!rows.isEmpty());
    QCOMPARE(quint64(rows.size()), rig.log.rowsWritten());
    const qint64 size = QFileInfo(rig.path()).size();
    QVERIFY(size <= qint64(limit));

    // The polling goes on and the window still shows every reply.
    QVERIFY(rig.link.c().polling().Timer2().isActive());
    const quint64 queries = rig.link.c().polling().queriesSent();
    const int replies = rig.link.text("lblErrCounter").toInt();
    QTRY_VERIFY_WITH_TIMEOUT(rig.link.c().polling().queriesSent() >= queries + 10, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.link.text("lblErrCounter").toInt() >= replies + 10, 30000);
    QCOMPARE(rig.link.form.takeMessages(), QStringList());
    QCOMPARE(QFileInfo(rig.path()).size(), size);
    rig.link.c().click("cmdStopOnce");
}

QTEST_GUILESS_MAIN(TstDataLog)
#include "tst_datalog.moc"
