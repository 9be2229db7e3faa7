// Soak: the window's cyclic polling (headless form, cmdOneM at 50 ms) against the simulated
// sensor misbehaving on purpose, for a long time.
//   soak [--minutes 30] [--seed 1] [--period 50] [--drop 0.02] [--truncate 0.02]
//        [--garble 0.02] [--extra 0.02] [--delay 0.01] [--silent 0.002] [--silent-length 10]
// Prints queries, transactions, replies, RSS and CPU, and what the simulator counted; exits
// non-zero when polling stopped, memory grew by more than 5 % after the warm-up, or a counter
// disagrees with what the simulator sent. The line's bytes end a frame at the awaited length,
// or by the line's silence (a reply cut short, bytes after a reply), or at the deadline. The
// checks:
//  - every query the window counted was written, and the simulator took exactly that many
//    requests off the line, none of them malformed;
//  - the simulator's own books balance: requests = replies + drops + silenced requests;
//  - every request's transaction ended, once;
//  - the bytes of every frame and burst received add up to no more than the simulator put on
//    the line (9 bytes a reply, at most 8 for a truncated one, at most 13 with extra bytes),
//    so no byte is seen twice;
//  - no whole reply is lost: transactions ended by a sound reply >= replies neither truncated
//    nor garbled, less an allowance of 2 for each delayed reply and each stall of either side
//    (a late reply is the late one of its request, not the next one's); and no more of them
//    than such replies;
//  - every sound reply is decoded, and shows its pH register in txtValue(0), checked by this
//    program's own CRC and arithmetic; no more frames with a holding CRC than replies sent
//    with one;
//  - lblErrCounter shows every receive event and lblCounter every query.
#include "headlessrig.h"

#include "modbus/hex.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <optional>
#include <sys/resource.h>

namespace {

constexpr int kRegisters = 2;
constexpr int kThreshold = 2 * kRegisters + 5;
constexpr double kStallMs = 25; // a reply takes about 11 ms of a 50 ms period at 19200 baud

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

qint64 rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// CRC-16/MODBUS, bit by bit, so the soak does not trust the code it checks.
bool crcHolds(const QByteArray &frame)
{
    if (frame.size() < 3)
        return false;
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < frame.size() - 2; ++i) {
        crc ^= quint8(frame[i]);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return quint8(frame[frame.size() - 2]) == (crc & 0xFF) &&
           quint8(frame[frame.size() - 1]) == (crc >> 8);
}

// The simulator as a child process: its device path first, then one answer line a command.
class Sim {
public:
    // What failed, or empty once it printed its device.
    QString start(const QString &program, const QStringList &args)
    {
        m_process.setProgram(program);
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString());
        m_device = readLine(5000);
        return m_device.isEmpty() ? QStringLiteral("%1 printed no device").arg(program) : QString();
    }
    QString device() const { return m_device; }
    bool running() const { return m_process.state() == QProcess::Running; }

    // "stats" -> {"requests": n, "replies": n, "drop": n, ...}; empty when it did not answer.
    QMap<QString, qint64> stats()
    {
        m_process.write("stats\n");
        const QStringList words = readLine(5000).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QMap<QString, qint64> out;
        for (qsizetype i = 0; i + 1 < words.size(); i += 2)
            out.insert(words[i], words[i + 1].toLongLong());
        return out;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000)) {
            m_process.terminate();
            m_process.waitForFinished(3000);
        }
    }
    ~Sim() { stop(); }

private:
    QString readLine(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < timeoutMs)
            m_process.waitForReadyRead(int(timeoutMs - clock.elapsed()));
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    QString m_device;
};

// What the soak counted of the window's side.
struct Tally {
    qint64 written = 0;       // requestWritten
    qint64 ended = 0;         // transactions of the window's requests that ended
    qint64 soundEnds = 0;     // of those, ended by a sound reply
    qint64 receiveEvents = 0; // events of kind 2
    qint64 otherEvents = 0;   // any other kind (a lost device, ...)
    qint64 rxBytes = 0;       // every frame, burst and piece received
    qint64 soundFrames = 0;   // frames judged sound
    qint64 crcGood = 0;       // frames of the reply's length whose CRC holds (our own CRC)
    qint64 wrongValue = 0;    // sound frames whose pH txtValue(0) does not show
    qint64 ourStalls = 0;     // ticks later than the period + kStallMs
    double longestGapMs = 0;  // between two queries
    QElapsedTimer sinceQuery;
    bool lastSound = false; // the last frame received was judged sound

    // Counts what the controller writes, receives and shows from now on.
    void attach(Controller &c, const HeadlessForm &form, int period)
    {
        QObject::connect(&c.transport(), &Transport::requestWritten,
                         [this, period](const SendBuf &) {
                             ++written;
                             if (sinceQuery.isValid()) {
                                 const double gap = double(sinceQuery.nsecsElapsed()) / 1e6;
                                 longestGapMs = std::max(longestGapMs, gap);
                                 if (gap > period + kStallMs)
                                     ++ourStalls;
                             }
                             sinceQuery.start();
                         });
        QObject::connect(&c.transport(), &Transport::exchanged, [this](const Exchange &e) {
            if (e.isTx() || e.isLink())
                return;
            rxBytes += e.bytes.size();
            lastSound = e.verdict && e.verdict->sound();
            if (lastSound)
                ++soundFrames;
            if (e.bytes.size() == kThreshold && crcHolds(e.bytes))
                ++crcGood;
        });
        QObject::connect(&c.cycle(), &RequestCycle::sent, [this](Reply *reply) {
            QObject::connect(reply, &Reply::finished, [this, reply] {
                ++ended;
                if (reply->result().sound())
                    ++soundEnds;
            });
        });
        QObject::connect(
            &c.cycle(), &RequestCycle::eventHandled,
            [this, &form](int event, const QByteArray &bytes) { received(form, event, bytes); });
    }

    void received(const HeadlessForm &form, int event, const QByteArray &bytes)
    {
        if (event != CommPort::kEvReceive) {
            ++otherEvents;
            return;
        }
        ++receiveEvents;
        // The frame the event showed, when it was judged sound: its pH must be shown.
        if (!lastSound || bytes.size() != kThreshold || !crcHolds(bytes))
            return;
        const quint16 ph = quint16(quint8(bytes[3]) << 8 | quint8(bytes[4]));
        const QString shown =
            QStringLiteral("%1.%2").arg(ph / 100).arg(ph % 100, 2, 10, QLatin1Char('0'));
        if (form.text(Controls::txtValue(0)) != shown)
            ++wrongValue;
    }
};

struct Options {
    double minutes = 30;
    int period = 50;
    int baud = 19200;
    QString sim;
    QStringList simArgs;
};

// The options, or none with the reason said.
std::optional<Options> parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Polling against a faulty simulated sensor."));
    parser.addHelpOption();
    parser.addOptions({
        {"minutes", "how long to poll", "min", "30"},
        {"seed", "makes the simulator's faults repeatable", "n", "1"},
        {"period", "polling period typed into txtTimerSet", "ms", "50"},
        {"baud", "line rate", "baud", "19200"},
        {"drop", "probability of no reply", "p", "0.02"},
        {"truncate", "probability of a reply cut short", "p", "0.02"},
        {"garble", "probability of a reply with a flipped byte", "p", "0.02"},
        {"extra", "probability of bytes after a reply", "p", "0.02"},
        {"delay", "probability of a reply 50 ms late", "p", "0.01"},
        {"silent", "probability of a silence", "p", "0.002"},
        {"silent-length", "requests a silence lasts", "n", "10"},
        {"sim", "the simulator", "path", QStringLiteral(PHCAL_SIM_PATH)},
    });
    parser.process(app);
    Options o;
    o.minutes = parser.value("minutes").toDouble();
    o.period = parser.value("period").toInt();
    o.baud = parser.value("baud").toInt();
    o.sim = parser.value("sim");
    if (!(o.minutes > 0) || o.period < 50 || o.period > 60000) {
        std::fprintf(stderr, "soak: --minutes must be above 0 and --period from 50 to 60000\n");
        return std::nullopt;
    }
    o.simArgs = QStringList{"--seed", parser.value("seed"), "--baud", parser.value("baud")};
    for (const char *kind : {"drop", "truncate", "garble", "extra", "delay", "silent"})
        o.simArgs << QStringLiteral("--") + QLatin1String(kind) << parser.value(kind);
    o.simArgs << "--silent-length" << parser.value("silent-length");
    return o;
}

// The run's own figures: time, CPU, memory, and why it stopped early, if it did.
struct Run {
    QString failure;
    qint64 warmupMs = 0;
    double wallSeconds = 0;
    double cpuStart = 0, cpuWarm = 0, cpuEnd = 0;
    qint64 rssStart = 0, rssWarm = 0, rssEnd = 0, rssPeak = 0;
};

// Polling started (cmdOneM): false, with the reason said, when the window refused it.
bool startPolling(Controller &c, const HeadlessForm &form)
{
    c.click(Controls::cmdOneM);
    if (form.messages().isEmpty())
        return true;
    std::fprintf(stderr, "soak: cmdOneM: %s\n", qPrintable(form.messages().first().text));
    return false;
}

// Lets polling run for the given time or until it stops, a box shows or the simulator ends,
// with a line on stderr every minute; then cmdStopOnce.
Run pollFor(double minutes, Controller &c, const HeadlessForm &form, const Sim &sim, const Tally &t)
{
    const qint64 durationMs = qint64(minutes * 60000);
    Run run;
    run.warmupMs = std::min<qint64>(60000, durationMs / 5);
    run.rssStart = rssKiB();
    run.rssPeak = run.rssStart;
    QElapsedTimer clock;
    clock.start();
    run.cpuStart = cpuSeconds();
    run.cpuWarm = run.cpuStart;
    QEventLoop loop;
    QTimer watch;
    qint64 lastMinute = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        run.rssPeak = std::max(run.rssPeak, rssKiB());
        if (run.rssWarm == 0 && now >= run.warmupMs) {
            run.rssWarm = rssKiB();
            run.cpuWarm = cpuSeconds();
        }
        if (!t.sinceQuery.isValid() || t.sinceQuery.elapsed() > 2000)
            run.failure = QStringLiteral("polling stopped: no query for 2 s");
        else if (!form.messages().isEmpty())
            run.failure = QStringLiteral("a message box: ") + form.messages().first().text;
        else if (!sim.running())
            run.failure = QStringLiteral("the simulator ended");
        if (now / 60000 > lastMinute) {
            lastMinute = now / 60000;
            std::fprintf(stderr, "soak: %lld min: %lld queries, %lld events, RSS %lld KiB\n",
                         lastMinute, t.written, t.receiveEvents, rssKiB());
        }
        if (!run.failure.isEmpty() || now >= durationMs)
            loop.quit();
    });
    watch.start(1000);
    loop.exec();
    watch.stop();
    c.click(Controls::cmdStopOnce);
    run.wallSeconds = double(clock.elapsed()) / 1000;
    run.cpuEnd = cpuSeconds();
    run.rssEnd = rssKiB();
    return run;
}

// The simulator's statistics once the last request and its reply have crossed the line.
QMap<QString, qint64> drainedStats(Sim &sim, qint64 written)
{
    QMap<QString, qint64> s;
    QElapsedTimer drain;
    drain.start();
    do {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        s = sim.stats();
    } while (s.value("requests") != written && drain.elapsed() < 5000);
    sim.stop();
    return s;
}

// What the simulator's statistics let the window's side count.
struct Expected {
    qint64 replies, truncated, extra, delayed, garbled;
    double simLateMs;
    qint64 maxBytes;     // the bytes the simulator put on the line, at most
    qint64 goodReplies;  // replies sent whole with a holding CRC
    qint64 minSoundEnds; // the transactions ended by a sound reply, no fewer than
};

Expected expectedOf(const QMap<QString, qint64> &s, const Tally &t)
{
    Expected e{};
    e.replies = s.value("replies");
    e.truncated = s.value("truncate");
    e.extra = s.value("extra");
    e.delayed = s.value("delay");
    e.garbled = s.value("garble");
    e.simLateMs = double(s.value("late-max-us")) / 1000;
    const qint64 simLateAllowance = e.simLateMs > kStallMs ? e.replies / 50 + 1 : 0;
    e.maxBytes = kThreshold * e.replies - e.truncated + 4 * e.extra;
    e.goodReplies = e.replies - e.truncated - e.garbled;
    e.minSoundEnds = e.goodReplies - 2 * (e.delayed + t.ourStalls) - simLateAllowance;
    return e;
}

void printFigures(const Run &run, const Tally &t, const QMap<QString, qint64> &s, const Expected &e,
                  qint64 queries, qint64 decoded)
{
    const double wall = run.wallSeconds;
    std::printf("minutes %.2f\n", wall / 60);
    std::printf("queries %lld (written %lld, per second %.2f, longest gap %.1f ms, stalls %lld)\n",
                queries, t.written, double(queries) / wall, t.longestGapMs, t.ourStalls);
    std::printf("transactions %lld ended, %lld by a sound reply; events %lld receive + %lld "
                "other; bytes %lld; sound frames %lld, decoded %lld; CRC good %lld\n",
                t.ended, t.soundEnds, t.receiveEvents, t.otherEvents, t.rxBytes, t.soundFrames,
                decoded, t.crcGood);
    std::printf("simulator: requests %lld replies %lld ignored %lld drop %lld truncate %lld "
                "garble %lld extra %lld delay %lld silent %lld late-max %.1f ms\n",
                s.value("requests"), e.replies, s.value("ignored"), s.value("drop"), e.truncated,
                e.garbled, e.extra, e.delayed, s.value("silent"), e.simLateMs);
    std::printf("sound replies expected from %lld to %lld\n", e.minSoundEnds, e.goodReplies);
    std::printf("RSS KiB start %lld after warm-up %lld end %lld peak %lld\n", run.rssStart,
                run.rssWarm, run.rssEnd, run.rssPeak);
    std::printf("CPU %.1f %% of one core (%.1f s in %.1f s; after warm-up %.1f %%)\n",
                100 * (run.cpuEnd - run.cpuStart) / wall, run.cpuEnd - run.cpuStart, wall,
                100 * (run.cpuEnd - run.cpuWarm) /
                    std::max(1.0, wall - double(run.warmupMs) / 1000));
}

// Every check of the file's head that failed, said.
QStringList failedChecks(const Run &run, const Tally &t, const QMap<QString, qint64> &s,
                         const Expected &e, qint64 queries, qint64 decoded,
                         const HeadlessForm &form)
{
    QStringList bad;
    if (!run.failure.isEmpty())
        bad << run.failure;
    if (s.isEmpty())
        bad << QStringLiteral("the simulator gave no statistics");
    if (queries != t.written)
        bad << QStringLiteral("%1 queries counted, %2 written").arg(queries).arg(t.written);
    if (s.value("requests") != t.written)
        bad << QStringLiteral("%1 requests written, the simulator took %2")
                   .arg(t.written)
                   .arg(s.value("requests"));
    if (s.value("ignored") != 0)
        bad << QStringLiteral("the simulator ignored %1 requests").arg(s.value("ignored"));
    if (s.value("requests") != e.replies + s.value("drop") + s.value("silent"))
        bad << QStringLiteral("the simulator's requests are not replies + drops + silences");
    // The last request may still wait for its deadline when polling stopped.
    if (t.ended < t.written - 1 || t.ended > t.written)
        bad << QStringLiteral("%1 requests written, %2 transactions ended")
                   .arg(t.written)
                   .arg(t.ended);
    if (t.rxBytes > e.maxBytes)
        bad << QStringLiteral("%1 bytes received, the simulator sent at most %2")
                   .arg(t.rxBytes)
                   .arg(e.maxBytes);
    if (t.soundEnds < e.minSoundEnds || t.soundEnds > e.goodReplies)
        bad << QStringLiteral("%1 transactions ended by a sound reply, from %2 to %3 expected")
                   .arg(t.soundEnds)
                   .arg(e.minSoundEnds)
                   .arg(e.goodReplies);
    if (t.otherEvents != 0)
        bad << QStringLiteral("%1 events other than receive").arg(t.otherEvents);
    if (decoded != t.soundFrames)
        bad << QStringLiteral("%1 sound frames, %2 decoded").arg(t.soundFrames).arg(decoded);
    if (t.wrongValue != 0)
        bad << QStringLiteral("%1 sound replies not shown in txtValue(0)").arg(t.wrongValue);
    if (t.crcGood > e.goodReplies)
        bad << QStringLiteral("%1 frames with a good CRC, the simulator sent %2")
                   .arg(t.crcGood)
                   .arg(e.goodReplies);
    const QString events = form.text(Controls::lblErrCounter);
    if (events != QString::number(1 + t.receiveEvents + t.otherEvents))
        bad << QStringLiteral("lblErrCounter shows %1").arg(events);
    if (queries < 65535 && form.text(Controls::lblCounter) != QString::number(queries + 1))
        bad << QStringLiteral("lblCounter shows %1 after %2 queries")
                   .arg(form.text(Controls::lblCounter))
                   .arg(queries);
#if defined(__SANITIZE_ADDRESS__)
    // Freed memory waits in AddressSanitizer's quarantine, so RSS grows whatever the code does.
    std::printf("RSS check skipped: built with AddressSanitizer\n");
    const bool checkRss = false;
#else
    const bool checkRss = true;
#endif
    if (checkRss && run.rssWarm > 0 && double(run.rssEnd) > 1.05 * double(run.rssWarm))
        bad << QStringLiteral("RSS grew from %1 to %2 KiB after the warm-up")
                   .arg(run.rssWarm)
                   .arg(run.rssEnd);
    if (run.rssWarm == 0)
        bad << QStringLiteral("the run ended before the warm-up did");
    return bad;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parseOptions(app);
    if (!options)
        return 2;
    Sim sim;
    if (const QString error = sim.start(options->sim, options->simArgs); !error.isEmpty()) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(error));
        return 1;
    }
    HeadlessRig rig;
    if (const QString error = rig.open(sim.device(), options->baud); !error.isEmpty()) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(error));
        return 1;
    }
    Controller &c = rig.controller();
    HeadlessForm &form = rig.form();
    form.setText(Controls::txtDataLength, QString::number(kRegisters));
    form.setText(Controls::txtTimerSet, QString::number(options->period));
    Tally t;
    t.attach(c, form, options->period);

    if (!startPolling(c, form))
        return 1;
    const Run run = pollFor(options->minutes, c, form, sim, t);
    const QMap<QString, qint64> stats = drainedStats(sim, t.written);
    const Expected expected = expectedOf(stats, t);
    const qint64 queries = qint64(c.polling().queriesSent());
    const qint64 decoded = qint64(c.cycle().receiver().decoded());
    printFigures(run, t, stats, expected, queries, decoded);
    const QStringList bad = failedChecks(run, t, stats, expected, queries, decoded, form);
    for (const QString &b : bad)
        std::printf("FAIL %s\n", qPrintable(b));
    std::printf("%s\n", bad.isEmpty() ? "soak passed" : "soak failed");
    return bad.isEmpty() ? 0 : 1;
}
