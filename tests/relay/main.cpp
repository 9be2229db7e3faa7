// linerelay: a shared line for tests and benchmarks. A master's side (a pseudo-terminal of its
// own, or a foreign master it plays), one or more sensors behind it, and a listener's tap that
// hears every byte of both directions in the order they crossed.
#include "player.h"
#include "sim/linespeed.h"
#include "wire.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Goes to standard output for --help, and to standard error after an unknown option or a missing
// value.
const char kUsage[] =
    "usage: linerelay [--sensor PATH]... [--baud 19200] [options]\n"
    "Makes the master's side of a line (a pseudo-terminal: its path is the first line printed)\n"
    "and a listener's tap (a pseudo-terminal: its path is the second line), and relays between\n"
    "the master and the sensors. Every sensor hears every request; what they send is merged\n"
    "onto the master's side (two sensors at one address answer together). The tap hears every\n"
    "byte of both directions in the order they crossed, 10 bits a byte at --baud.\n"
    "  --sensor PATH          a sensor's device (a simulator's pseudo-terminal); repeatable\n"
    "  --baud N               the line's rate (default 19200), set on the sensors' devices\n"
    "  --chunk-ms N           hands bytes on to the master and the tap every N ms, as a USB\n"
    "                         adapter's latency timer does (default 0: each as it crossed)\n"
    "  --adapter-echo         the master hears every request back, as a two-wire adapter\n"
    "  --noise P              after a frame, once the line is quiet for --noise-gap-ms, 1 to 4\n"
    "                         random bytes with probability P (heard by the master and the tap)\n"
    "  --noise-count N        the same for the next N quiet spells\n"
    "  --noise-gap-ms N       quiet before noise may come (default 3)\n"
    "  --flip P               a bit of one of a frame's first five bytes flipped, with\n"
    "                         probability P a frame (requests too: the sensors hear it)\n"
    "  --flip-count N         the same for the next N frames\n"
    "  --seed N               makes noise, flips and the played master repeatable (default 1)\n"
    "  --play N               plays a foreign master of N transactions at start (see play)\n"
    "  --play-addresses A,B   the addresses it asks (default 1; one nobody has goes unanswered)\n"
    "  --play-gap-ms MIN-MAX  the pause after each transaction (default 0-40)\n"
    "  --play-quiet-ms N      the silence after which it gives up on a reply (default 50)\n"
    "  --log FILE             at the end, every frame that went on the line, a line each:\n"
    "                         NS SOURCE HEX FLIPPED (ns since start; master, sensor1..,\n"
    "                         noise; the bytes as they crossed; the flipped byte's index or -1)\n"
    "  --help, -h             this text\n"
    "Commands on standard input, one per line, each answered with one line:\n"
    "  stats    listener-bytes N (what the tap's user wrote toward the line, never relayed)\n"
    "           master-bytes N sensor-bytes N noise-bytes N flipped N played N playing 0|1\n"
    "  play N   plays N more transactions of the foreign master; ok\n"
    "  quit     ends the relay (the log is written)\n"
    "SIGTERM and SIGINT end it too.\n";

// Written by the signal handler and read by the main loop, hence volatile and sig_atomic_t.
volatile std::sig_atomic_t g_stop = 0;

// Only sets the flag. A signal that interrupts ppoll makes it return -1, the loop starts its next
// round and its condition sees the flag.
void onSignal(int)
{
    g_stop = 1;
}

constexpr qint64 kNsPerMs = 1'000'000;

// The one clock for the wire, the player and the log. It is monotonic, so setting the system's
// time moves no deadline.
qint64 nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Returns the exit status, so that main and parse can both return the call itself. The text goes
// to standard error because standard output carries the paths and the answers to commands.
int fail(const QString &text)
{
    std::fprintf(stderr, "linerelay: %s\n", qPrintable(text));
    return 2;
}

// A pty's rate only marks what it plays; one termios does not name (14400) runs as 19200.
speed_t speedOf(int baud)
{
    const speed_t named = termiosSpeed(baud);
    return named != B0 ? named : B19200;
}

// The wire's and the player's settings are handed on as they are. Those for noise stay here, since
// the main loop decides when noise falls.
struct Options {
    QStringList sensors;
    QString logPath;
    Wire::Options wire;
    Player::Options player;
    double noiseProbability = 0;
    int noiseCount = 0;
    int noiseGapMs = 3;
    int play = 0;
};

// Returns nothing when the relay should run, else the exit status: 0 after the help text, 2 after
// an error. A repeated option replaces its earlier value, except --sensor, which adds to the list.
std::optional<int> parse(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const QString opt = QString::fromLocal8Bit(argv[i]);
        if (opt == QLatin1String("--help") || opt == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An option without a value has to be matched before the check for a next argument, or it
        // would be refused as the last one on the command line.
        if (opt == QLatin1String("--adapter-echo")) {
            o.wire.adapterEcho = true;
            continue;
        }
        if (i + 1 >= argc)
            return fail(QStringLiteral("unknown option or missing value: %1\n%2").arg(opt, kUsage));
        const QString v = QString::fromLocal8Bit(argv[++i]);
        bool good = true;
        if (opt == QLatin1String("--sensor")) {
            o.sensors << v;
        } else if (opt == QLatin1String("--baud")) {
            o.wire.baud = v.toInt(&good);
        } else if (opt == QLatin1String("--chunk-ms")) {
            // Read as a fraction: 0.5 ms becomes 500000 ns.
            o.wire.chunkNs = qint64(v.toDouble(&good) * kNsPerMs);
        } else if (opt == QLatin1String("--noise")) {
            o.noiseProbability = v.toDouble(&good);
        } else if (opt == QLatin1String("--noise-count")) {
            o.noiseCount = v.toInt(&good);
        } else if (opt == QLatin1String("--noise-gap-ms")) {
            o.noiseGapMs = v.toInt(&good);
        } else if (opt == QLatin1String("--flip")) {
            o.wire.flipProbability = v.toDouble(&good);
        } else if (opt == QLatin1String("--flip-count")) {
            o.wire.flipCount = v.toInt(&good);
        } else if (opt == QLatin1String("--seed")) {
            o.wire.seed = v.toUInt(&good);
            // The XOR makes the player's seed differ from the wire's whatever --seed is, while one
            // number still fixes both.
            o.player.seed = o.wire.seed ^ 0x9E3779B9u;
        } else if (opt == QLatin1String("--play")) {
            o.play = v.toInt(&good);
        } else if (opt == QLatin1String("--play-addresses")) {
            o.player.addresses.clear();
            for (const QString &a : v.split(QLatin1Char(','))) {
                const uint n = a.toUInt(&good);
                if (!good || n > 255)
                    break;
                o.player.addresses << quint8(n);
            }
            good = good && !o.player.addresses.isEmpty();
        } else if (opt == QLatin1String("--play-gap-ms")) {
            const QStringList r = v.split(QLatin1Char('-'));
            bool g2 = true;
            // A single number is both ends of the range: 20 gives 20 to 20, 5-40 gives 5 to 40,
            // and 40-5 is refused. The second number has its own flag, so that a good one cannot
            // hide a bad first one.
            o.player.gapMinMs = r.value(0).toInt(&good);
            o.player.gapMaxMs = r.size() == 2 ? r[1].toInt(&g2) : o.player.gapMinMs;
            good = good && g2 && o.player.gapMinMs >= 0 && o.player.gapMaxMs >= o.player.gapMinMs;
        } else if (opt == QLatin1String("--play-quiet-ms")) {
            o.player.quietMs = v.toInt(&good);
        } else if (opt == QLatin1String("--log")) {
            o.logPath = v;
        } else {
            return fail(QStringLiteral("unknown option %1\n%2").arg(opt, kUsage));
        }
        if (!good)
            return fail(QStringLiteral("bad value '%1' for %2").arg(v, opt));
    }
    return std::nullopt;
}

// A pseudo-terminal whose slave path is printed; the relay holds both ends, so the line stays
// up between the opens of whoever uses it.
struct OwnPty {
    int master = -1;
    int slave = -1;
    // Raw mode is set as the pair is made, so the terminal neither echoes nor translates a byte.
    // The path is printed here, so the order of the calls in main decides which line is the
    // master's and which the tap's.
    bool open(int baud)
    {
        char name[256] = {};
        termios tio{};
        cfmakeraw(&tio);
        cfsetspeed(&tio, speedOf(baud));
        if (openpty(&master, &slave, name, &tio, nullptr) != 0)
            return false;
        // readSome reads until nothing is left, which would block on a descriptor in blocking
        // mode.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        std::printf("%s\n", name);
        return true;
    }
};

// On failure errno is left for the caller's message. O_NOCTTY keeps the device from becoming the
// relay's controlling terminal, and CLOCAL makes it ignore the modem lines. A path that is not a
// terminal is used without any settings.
int openSensor(const QString &path, int baud)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetspeed(&tio, speedOf(baud));
        tio.c_cflag |= CLOCAL | CREAD;
        tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

// Needs a non-blocking descriptor. Nothing to read, the end of input and an error all end the loop
// alike, so a caller that must tell them apart looks at the poll events.
QByteArray readSome(int fd)
{
    QByteArray out;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}

// Flushed at once: standard output into a pipe is buffered in blocks, and whoever sent the command
// would wait for its answer.
void answer(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void writeLog(const QString &path, const QList<Wire::Frame> &frames, qint64 startNs)
{
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // Times count from the relay's start and sensors from 1: a frame of sensor index 0 that began
    // 2.5 ms in starts its line with "2500000 sensor1".
    for (const Wire::Frame &fr : frames) {
        const QString source = fr.source == Wire::Source::Master ? QStringLiteral("master")
                               : fr.source == Wire::Source::Noise
                                   ? QStringLiteral("noise")
                                   : QStringLiteral("sensor%1").arg(fr.sensor + 1);
        f.write(QStringLiteral("%1 %2 %3 %4\n")
                    .arg(fr.startNs - startNs)
                    .arg(source, QString::fromLatin1(fr.bytes.toHex()))
                    .arg(fr.flipped)
                    .toLatin1());
    }
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (const auto status = parse(argc, argv, o))
        return *status;
    QList<int> sensors;
    // The sensors are opened before the pseudo-terminals, so when one is missing the relay ends
    // without having printed a path.
    for (const QString &path : o.sensors) {
        const int fd = openSensor(path, o.wire.baud);
        if (fd < 0)
            return fail(QStringLiteral("cannot open %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        sensors << fd;
    }
    OwnPty master;
    OwnPty tap;
    if (!master.open(o.wire.baud) || !tap.open(o.wire.baud))
        return fail(QStringLiteral("cannot make a pseudo-terminal"));
    // Whoever started the relay waits for the two paths, and the loop below may sleep for long
    // before anything else is flushed.
    std::fflush(stdout);

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // A write to a pipe whose reader has gone then fails with an error instead of ending the relay
    // before its log is written.
    std::signal(SIGPIPE, SIG_IGN);
    // Paced bytes: the default timer slack (50 us) would make each late by that much.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);

    const qint64 start = nowNs();
    Wire wire(o.wire, master.master, tap.master, sensors, start);
    Player player(o.player);
    player.play(o.play);
    std::mt19937 noiseRandom(o.wire.seed ^ 0x51u);
    int noiseCount = o.noiseCount;
    bool noiseArmed = false;
    qint64 heardBytes = 0; // bytes of frames, to arm the noise after each
    qint64 listenerBytes = 0;
    QByteArray commandLine;
    bool stdinOpen = true;
    bool quit = false;

    // Each round first does what is due (the player's request, noise, delivery), then sleeps until
    // the next deadline or until input comes, and last takes the input in. What was read goes
    // through deliver in the next round.
    while (!quit && !g_stop) {
        const qint64 now = nowNs();
        if (const QByteArray request = player.next(now, wire.freeAtNs()); !request.isEmpty())
            wire.sendFromMaster(request, now);
        // Noise bytes are left out of the sum, so a burst does not arm the next one.
        const qint64 framed = wire.masterBytes() + wire.sensorBytes();
        if (framed != heardBytes) {
            heardBytes = framed;
            noiseArmed = o.noiseProbability > 0 || noiseCount > 0;
        }
        // With the line free at 100 ms and the default gap, noise is due at 103 ms. While a
        // sensor's frame is unfinished it waits, but from 153 ms on it goes ahead, so a sensor
        // that stopped midway does not hold it up for good.
        const qint64 noiseAt = wire.freeAtNs() + o.noiseGapMs * kNsPerMs;
        // Noise falls between frames, never into a reply a busy machine paused.
        const qint64 givenUpAt = noiseAt + 50 * kNsPerMs;
        if (noiseArmed && now >= noiseAt && (!wire.sensorMidFrame() || now >= givenUpAt)) {
            // Disarmed whether or not noise follows, for one draw per quiet spell. Otherwise every
            // round of the loop would draw again, and noise would come almost surely at any
            // probability.
            noiseArmed = false;
            bool hit = false;
            // Counted noise goes first; the probability applies once the count is used up.
            if (noiseCount > 0) {
                --noiseCount;
                hit = true;
            } else {
                hit =
                    std::uniform_real_distribution<double>(0, 1)(noiseRandom) < o.noiseProbability;
            }
            if (hit) {
                QByteArray noise;
                const int n = std::uniform_int_distribution<int>(1, 4)(noiseRandom);
                for (int k = 0; k < n; ++k)
                    noise.append(char(std::uniform_int_distribution<int>(0, 255)(noiseRandom)));
                wire.sendNoise(noise, now);
            }
        }
        // The time of the next delivery, negative when none is pending. The player's and the
        // noise's deadlines then only ever move it earlier.
        qint64 wake = wire.deliver(now);
        const auto sooner = [&wake](qint64 t) {
            if (t >= 0 && (wake < 0 || t < wake))
                wake = t;
        };
        sooner(player.wakeAtNs(now, wire.freeAtNs()));
        // Once noiseAt has passed with a frame unfinished, waking for it again would make the
        // timeout zero and the loop spin, so the later limit is used.
        if (noiseArmed)
            sooner(wire.sensorMidFrame() && now >= noiseAt ? givenUpAt : noiseAt);

        QList<pollfd> fds;
        // The order matters below: 0 is the master, 1 the tap, 2 standard input, and sensor k is
        // at 3 + k. A descriptor of -1 keeps its place and is ignored, so a closed input, which
        // would report its hang-up in every round, no longer wakes the loop.
        fds.append({master.master, POLLIN, 0});
        fds.append({tap.master, POLLIN, 0});
        fds.append({stdinOpen ? STDIN_FILENO : -1, POLLIN, 0});
        for (int fd : sensors)
            fds.append({fd, POLLIN, 0});
        timespec timeout{};
        timespec *t = nullptr;
        if (wake >= 0) {
            // The clock is read again because the work above took time, and a deadline already
            // passed becomes 0, since ppoll refuses a negative timeout. Nanoseconds are needed: a
            // byte of 10 bits at 19200 baud lasts about 521 us, less than the one millisecond poll
            // can count.
            const qint64 left = std::max<qint64>(0, wake - nowNs());
            timeout.tv_sec = time_t(left / 1'000'000'000);
            timeout.tv_nsec = long(left % 1'000'000'000);
            t = &timeout;
        }
        // A timeout and a signal both lead back to the top, where due bytes are delivered and the
        // stop flag is checked.
        if (ppoll(fds.data(), nfds_t(fds.size()), t, nullptr) <= 0)
            continue;
        const qint64 at = nowNs();
        if (fds[0].revents & POLLIN)
            wire.sendFromMaster(readSome(master.master), at);
        // Has to be read although nobody gets it: bytes left waiting would end each ppoll at once.
        if (fds[1].revents & POLLIN)
            listenerBytes += readSome(tap.master).size(); // never relayed: a listener is silent
        for (int k = 0; k < sensors.size(); ++k) {
            const short ev = fds[3 + k].revents;
            if (ev & POLLIN) {
                const QByteArray bytes = readSome(sensors[k]);
                player.heard(k, bytes, at);
                wire.sendFromSensor(k, bytes, at);
            } else if (ev & (POLLHUP | POLLERR)) {
                ::close(sensors[k]);
                sensors[k] = -1; // a sensor gone: poll ignores a negative descriptor
            }
        }
        if (fds[2].revents & (POLLIN | POLLHUP)) {
            const QByteArray in = readSome(STDIN_FILENO);
            // A hang-up can come while bytes are still waiting, so the input counts as ended only
            // when the read gave nothing.
            if (in.isEmpty() && (fds[2].revents & POLLHUP))
                stdinOpen = false; // the end of input does not stop the relay
            // A command may come in pieces, or several in one read. The rest after the last
            // newline stays for the next round.
            commandLine.append(in);
            qsizetype nl;
            while ((nl = commandLine.indexOf('\n')) >= 0) {
                const QStringList words = QString::fromUtf8(commandLine.left(nl))
                                              .simplified()
                                              .split(QLatin1Char(' '), Qt::SkipEmptyParts);
                commandLine.remove(0, nl + 1);
                const QString cmd = words.value(0);
                if (cmd == QLatin1String("stats")) {
                    answer(QStringLiteral("listener-bytes %1 master-bytes %2 sensor-bytes %3 "
                                          "noise-bytes %4 flipped %5 played %6 playing %7")
                               .arg(listenerBytes)
                               .arg(wire.masterBytes())
                               .arg(wire.sensorBytes())
                               .arg(wire.noiseBytes())
                               .arg(wire.flippedFrames())
                               .arg(player.played())
                               .arg(player.playing() ? 1 : 0));
                } else if (cmd == QLatin1String("play") && words.size() == 2 &&
                           words[1].toInt() > 0) {
                    // Reached only with a count above 0. "play 0" and "play x" get the error
                    // answer, as toInt gives 0 for text that is not a number.
                    player.play(words[1].toInt());
                    answer(QStringLiteral("ok"));
                } else if (cmd == QLatin1String("quit")) {
                    answer(QStringLiteral("ok"));
                    // Ends the outer loop only after the other complete lines already read have
                    // been answered.
                    quit = true;
                } else if (!cmd.isEmpty()) {
                    answer(QStringLiteral("error: unknown command '%1'").arg(cmd));
                }
            }
        }
    }
    // What is still on its way reaches the tap before the end.
    for (qint64 next = wire.deliver(nowNs()); next >= 0; next = wire.deliver(nowNs()))
        usleep(1000);
    // Comes after the wire has nothing more to deliver, and takes the same start time the wire was
    // given.
    writeLog(o.logPath, wire.frames(), start);
    return 0;
}
