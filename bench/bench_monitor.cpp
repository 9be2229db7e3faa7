// The listener's frame split on a line another master drives: a foreign master played by the
// line relay (reads of 1 to 7 registers, writes, exceptions, requests nobody answers, gaps of
// 0 to 40 ms), a simulated sensor behind it, the listener's tap handed on in chunks as a USB
// adapter does. What the tap gave, read by read with its time, is split three ways: ours, and
// at a silence of 3.5 characters and of 10 ms as timeout splitters do; each against the frames
// the relay put on the line.
//   bench_monitor --transactions 2000 --chunk-ms 16 [--seed N]
//   bench_monitor --transactions 2000 --chunk-ms 16 --cli PATH --faults   (phcal-cli monitor
//       reads the tap, on a line with noise and flipped bytes; its CPU a frame)
#include "modbus/framesplitter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Read {
    QByteArray bytes;
    qint64 us = 0;
};

struct Truth {
    QString source;
    QByteArray bytes;
    int flipped = -1;
};

struct Heard {
    QString role;
    QString verdict;
    QByteArray bytes;
    qint64 seq = 0;
    qint64 answers = 0;
};

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool readLine(QProcess &p, QString &line, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine()) {
        if (t.elapsed() > timeoutMs || p.state() != QProcess::Running)
            return false;
        p.waitForReadyRead(50);
    }
    line = QString::fromUtf8(p.readLine()).trimmed();
    return true;
}

QString ask(QProcess &p, const QString &command)
{
    p.write(command.toUtf8() + '\n');
    p.waitForBytesWritten(5000);
    QString answer;
    readLine(p, answer);
    return answer;
}

// What the relay says about its played master: true once it is done.
bool played(QProcess &relay)
{
    return ask(relay, "stats").contains(" playing 0");
}

QList<Truth> readLog(const QString &path)
{
    QList<Truth> frames;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return frames;
    while (!f.atEnd()) {
        const QList<QByteArray> w = f.readLine().trimmed().split(' ');
        if (w.size() == 4)
            frames.append({QString::fromLatin1(w[1]), QByteArray::fromHex(w[2]), w[3].toInt()});
    }
    return frames;
}

QString roleOf(const Truth &t)
{
    if (t.source == "noise")
        return "noise";
    if (t.source == "master")
        return quint8(t.bytes[1]) == 0x41 ? "unknown" : "request";
    return (quint8(t.bytes[1]) & 0x80) ? "exception" : "reply";
}

bool soundWord(const QString &verdict)
{
    return verdict == "ok" || verdict.startsWith("exception:");
}

// A timeout splitter: a frame ends where the gap before a read exceeds gapUs (the read's
// bytes taken as having come at once, as such tools see them).
QList<QByteArray> splitAtSilence(const QList<Read> &reads, qint64 gapUs)
{
    QList<QByteArray> frames;
    QByteArray current;
    qint64 last = 0;
    for (const Read &r : reads) {
        if (!current.isEmpty() && r.us - last > gapUs) {
            frames << current;
            current.clear();
        }
        current += r.bytes;
        last = r.us;
    }
    if (!current.isEmpty())
        frames << current;
    return frames;
}

// The figures of one split against the line: frames found whole (in order, each within a few
// frames of where it belongs), those also with the right role and verdict (a flipped frame:
// never sound), frames invented (called sound and on no line), flipped frames called sound,
// and replies not paired with their request.
struct Score {
    int frames = 0, whole = 0, right = 0, invented = 0, garbledSound = 0, unpaired = 0;
};

Score score(const QList<Truth> &truth, const QList<Heard> &heard, bool roles)
{
    Score s;
    s.frames = int(truth.size());
    QList<bool> matched(heard.size(), false);
    qsizetype at = 0;
    qsizetype since = 0; // frames of the line since the last one found
    qint64 lastRequestSeq = 0;
    for (const Truth &t : truth) {
        qsizetype found = -1;
        ++since;
        for (qsizetype k = at; k < heard.size() && k < at + since + 8; ++k)
            if (heard[k].bytes == t.bytes) {
                found = k;
                break;
            }
        if (found < 0)
            continue;
        matched[found] = true;
        at = found + 1;
        since = 0;
        ++s.whole;
        const Heard &h = heard[found];
        if (!roles) {
            ++s.right;
            continue;
        }
        if (t.flipped >= 0) {
            if (soundWord(h.verdict))
                ++s.garbledSound;
            else
                ++s.right;
            continue;
        }
        const bool ok = h.role == roleOf(t) && (t.source == "noise" || soundWord(h.verdict));
        s.right += ok ? 1 : 0;
        if (t.source == "master")
            lastRequestSeq = h.seq;
        else if (t.source != "noise" && h.answers != lastRequestSeq)
            ++s.unpaired;
    }
    for (qsizetype k = 0; k < heard.size(); ++k)
        if (!matched[k] && roles && soundWord(heard[k].verdict))
            ++s.invented;
    return s;
}

void print(const char *name, const Score &s)
{
    std::printf("%s_frames %d\n%s_whole %d\n%s_right %d\n%s_invented %d\n%s_garbled_sound %d\n"
                "%s_unpaired %d\n%s_ratio %.4f\n",
                name, s.frames, name, s.whole, name, s.right, name, s.invented, name,
                s.garbledSound, name, s.unpaired, name,
                s.frames > 0 ? double(s.right) / s.frames : 0.0);
}

double schedMicros(qint64 pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int transactions = 2000;
    int chunkMs = 16;
    QString seed = "1";
    QString cli;
    bool faults = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "--transactions" && i + 1 < args.size())
            transactions = args[++i].toInt();
        else if (a == "--chunk-ms" && i + 1 < args.size())
            chunkMs = args[++i].toInt();
        else if (a == "--seed" && i + 1 < args.size())
            seed = args[++i];
        else if (a == "--cli" && i + 1 < args.size())
            cli = args[++i];
        else if (a == "--faults")
            faults = true;
    }
    QTemporaryDir dir;
    const QString log = dir.filePath("line.log");
    QProcess sim;
    sim.start(PHCAL_SIM_PATH, {"--noise", "0", "--turnaround", "2", "--seed", seed});
    QString simDevice;
    if (!sim.waitForStarted(10000) || !readLine(sim, simDevice))
        return 1;
    QStringList relayOptions{
        "--sensor",         simDevice, "--chunk-ms",    QString::number(chunkMs),
        "--play-addresses", "1,9",     "--play-gap-ms", "0-40",
        "--seed",           seed,      "--log",         log};
    if (faults)
        relayOptions << "--noise"
                     << "0.02"
                     << "--flip"
                     << "0.01";
    QProcess relay;
    relay.start(PHCAL_RELAY_PATH, relayOptions);
    QString masterPath, tapPath;
    if (!relay.waitForStarted(10000) || !readLine(relay, masterPath) || !readLine(relay, tapPath))
        return 1;

    QList<Read> reads;
    QProcess monitor;
    QByteArray cliOut;
    qint64 cpuStart = 0;
    if (cli.isEmpty()) {
        const int fd = ::open(tapPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
        ask(relay, QString("play %1").arg(transactions));
        qint64 quietSince = nowUs();
        bool done = false;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
                char buf[4096];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) {
                    reads.append({QByteArray(buf, n), nowUs()});
                    quietSince = nowUs();
                }
            }
            if (nowUs() - quietSince > 300'000) {
                if (done)
                    break;
                done = played(relay);
                quietSince = nowUs();
            }
        }
        ::close(fd);
    } else {
        monitor.start(cli, {"monitor", "--device", tapPath, "--json", "--verbose"});
        monitor.waitForStarted(10000);
        QString line;
        while (!line.contains("listening on")) {
            monitor.waitForReadyRead(100);
            line += QString::fromUtf8(monitor.readAllStandardError());
            if (monitor.state() != QProcess::Running)
                return 1;
        }
        cpuStart = qint64(schedMicros(monitor.processId()));
        ask(relay, QString("play %1").arg(transactions));
        // Its lines read as they come: a full pipe would hold the monitor up.
        while (!played(relay)) {
            monitor.waitForReadyRead(200);
            cliOut += monitor.readAllStandardOutput();
        }
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500) {
            monitor.waitForReadyRead(100);
            cliOut += monitor.readAllStandardOutput();
        }
    }
    const double cpu = cli.isEmpty() ? 0 : schedMicros(monitor.processId()) - double(cpuStart);
    if (!cli.isEmpty()) {
        monitor.terminate();
        monitor.waitForFinished(30000);
        cliOut += monitor.readAllStandardOutput();
    }
    ask(relay, "quit");
    relay.waitForFinished(30000);
    sim.terminate();
    sim.waitForFinished(10000);
    const QList<Truth> truth = readLog(log);

    std::printf("transactions %d\nchunk_ms %d\nline_frames %lld\n", transactions, chunkMs,
                qlonglong(truth.size()));
    if (!cli.isEmpty()) {
        QList<Heard> heard;
        for (const QByteArray &line : cliOut.split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.isEmpty())
                continue;
            heard.append({o["role"].toString(), o["verdict"].toString(),
                          QByteArray::fromHex(o["hex"].toString().toLatin1().replace(' ', "")),
                          o["seq"].toInteger(), o["answers"].toInteger()});
        }
        print("cli", score(truth, heard, true));
        std::printf("cli_cpu_us_per_frame %.3f\n", heard.isEmpty() ? 0 : cpu / heard.size());
        return 0;
    }
    // Ours, as the monitor splits it; its own CPU a frame beside it.
    FrameSplitter splitter({19200, std::chrono::microseconds(0)});
    QList<BusFrame> frames;
    QElapsedTimer clock;
    clock.start();
    for (const Read &r : reads)
        frames += splitter.feed(r.bytes, r.us);
    frames += splitter.finish();
    const double splitUs = double(clock.nsecsElapsed()) / 1000.0;
    QList<Heard> ours;
    for (const BusFrame &f : frames)
        ours.append({roleWord(f.role), f.verdict.word(), f.bytes, f.seq, f.answers.value_or(0)});
    print("ours", score(truth, ours, true));
    std::printf("reads %lld\n", qlonglong(reads.size()));
    std::printf("ours_split_us_per_frame %.3f\n", frames.isEmpty() ? 0 : splitUs / frames.size());
    // 3.5 characters at 19200 baud (1.823 ms), and 10 ms.
    for (const auto &[name, gap] : {std::pair{"silence35", qint64(35'000'000 / 19200)},
                                    std::pair{"silence10ms", qint64(10'000)}}) {
        QList<Heard> cut;
        for (const QByteArray &b : splitAtSilence(reads, gap))
            cut.append({QString(), QString(), b, 0, 0});
        print(name, score(truth, cut, false));
    }
    return 0;
}
