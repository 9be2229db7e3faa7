// phcal-sim: a simulated pH sensor on a serial line or a pseudo-terminal of its own.
#include "buildinfo.h"
#include "files/descriptorwrite.h"
#include "sim/controls.h"
#include "sim/faults.h"
#include "sim/linebaud.h"
#include "sim/lineserver.h"
#include "sim/linespeed.h"
#include "sim/netlistener.h"
#include "sim/sensormodel.h"
#include "sim/simtext.h"
#include "translations/language.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <pty.h>
#include <random>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: phcal-sim [--device PATH] [--listen URL]... [--baud 19200] [--address 1[,7...]]\n"
    "                 [options]\n"
    "Without --device it makes a pseudo-terminal and prints the path to open as its first\n"
    "line. Options:\n"
    "  --listen URL           serves the sensor on the network too, as a serial device server\n"
    "                         (rtu+tcp://127.0.0.1:PORT) or a Modbus TCP gateway\n"
    "                         (tcp://127.0.0.1:PORT); port 0 takes a free one. Prints the\n"
    "                         address it listens at, a line each, after the path. HOST\n"
    "                         0.0.0.0 or [::] is every interface: anyone on the machine's\n"
    "                         networks may then write the simulated sensor's coefficient\n"
    "                         and address (a warning says so)\n"
    "  --turnaround MS        pause between request and reply (default 2)\n"
    "  --seed N               makes noise and faults repeatable\n"
    "  --collide              several addresses answer the broadcast address read at once\n"
    "  --adapter-echo         every request heard back as it crosses the line, before any\n"
    "                         reply, as a two-wire RS-485 adapter hears itself\n"
    "  --noise N              drift of pH, raw reading and temperature in counts (default 2)\n"
    "  --ph X --temp X --point alkaline|acid|sample --raw N --coef X\n"
    "  --address-answer echo|short  the address change answered with the write's echo\n"
    "                         (default) or ADDR 25 01 NEW CRC, as some sensors answer it\n"
    "  --KIND P, --KIND-count N  faults: drop truncate garble extra delay silent lead-byte\n"
    "                         crc-late busy acknowledge (exceptions 06, 05); of a\n"
    "                         listener's connection: close half-open, and on tcp://\n"
    "                         mbap-protocol mbap-length gateway-0a gateway-0b\n"
    "  --delay-ms N --silent-length N --truncate-length N\n"
    "  --stamps PATH          writes when each reply's last byte left, a line each\n"
    "                         (CLOCK_MONOTONIC in nanoseconds), for benchmarks\n"
    "  --help, -h             this text\n"
    "  --version              the name and version, then exit\n"
    "Commands on standard input, one per line, each answered with one line:\n"
    "  ph 7.00 | temp 25.0 | point alkaline|acid|sample | raw N|off | address N[,M] |\n"
    "  coef 1.00 | noise N | fault KIND P | fault KIND-count N | fault off | silent on|off |\n"
    "  collide on|off | address-answer echo|short | adapter-echo on|off | baud N |\n"
    "  turnaround MS | stats | quit\n";

// --drop, --drop-count ... --delay-ms, --silent-length: the "fault" controls.
bool isFaultOption(const QString &name)
{
    if (name == QLatin1String("delay-ms") || name == QLatin1String("silent-length") ||
        name == QLatin1String("truncate-length"))
        return true;
    const QString kind = name.endsWith(QLatin1String("-count")) ? name.chopped(6) : name;
    return Faults::kindFromName(kind).has_value();
}

void onSignal(int)
{
    LineServer::requestStop();
}

int fail(const QString &text)
{
    std::fprintf(stderr, "phcal-sim: %s\n", qPrintable(text));
    return 2;
}

// What the command line asks for.
struct Options {
    QString device; // empty: a pseudo-terminal of its own
    QString stampsPath;
    QStringList listens;
    int baud = 19200;
    double turnaroundMs = 2;
    bool adapterEcho = false;
    quint32 seed = std::random_device{}();
    QList<QStringList> controls; // as standard input's commands say them
};

// The options of the command line; an exit status instead when the program ends here (--help,
// --version, or a bad option, said on stderr).
std::optional<int> parseArguments(int argc, char **argv, Options &o)
{
    const QStringList lineOptions = {"device", "baud", "turnaround", "seed", "stamps", "listen"};
    const QStringList valueOptions = {"ph",      "temp", "point", "raw",
                                      "address", "coef", "noise", "address-answer"};
    for (int i = 1; i < argc; ++i) {
        QString opt = QString::fromLocal8Bit(argv[i]);
        if (opt == QLatin1String("--help") || opt == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (opt == QLatin1String("--version")) {
            std::puts("phcal-sim " PHCAL_VERSION);
            return 0;
        }
        if (opt == QLatin1String("--collide")) { // a switch, without a value
            o.controls.append({QStringLiteral("collide"), QStringLiteral("on")});
            continue;
        }
        if (opt == QLatin1String("--adapter-echo")) {
            o.adapterEcho = true;
            continue;
        }
        if (!opt.startsWith(QLatin1String("--")))
            return fail(Sim::tr("unexpected argument '%1'").arg(opt) + QLatin1Char('\n') + kUsage);
        QString value;
        const qsizetype eq = opt.indexOf(QLatin1Char('='));
        if (eq > 0) {
            value = opt.mid(eq + 1);
            opt = opt.left(eq);
        }
        const QString name = opt.mid(2);
        // The name first: a misspelt option at the end is unknown, not short of a value.
        if (!lineOptions.contains(name) && !valueOptions.contains(name) && !isFaultOption(name))
            return fail(Sim::tr("unknown option %1").arg(opt) + QLatin1Char('\n') + kUsage);
        if (eq <= 0) {
            if (i + 1 >= argc)
                return fail(Sim::tr("%1 needs a value").arg(opt));
            value = QString::fromLocal8Bit(argv[++i]);
        }
        bool good = true;
        if (name == QLatin1String("device")) {
            o.device = value;
        } else if (name == QLatin1String("baud")) {
            o.baud = value.toInt(&good);
            good = good && servedRate(o.baud);
        } else if (name == QLatin1String("turnaround")) {
            o.turnaroundMs = value.toDouble(&good);
            good = good && o.turnaroundMs >= 0 && o.turnaroundMs <= 10000;
        } else if (name == QLatin1String("seed")) {
            o.seed = value.toUInt(&good);
        } else if (name == QLatin1String("stamps")) {
            o.stampsPath = value;
        } else if (name == QLatin1String("listen")) {
            const PortDeviceParse where = parsePortDevice(value, PortDeviceUse::Listen);
            if (!where.ok())
                return fail(describe(where.error, value));
            if (!where.device.isNetwork())
                return fail(Sim::tr("--listen takes rtu+tcp://HOST:PORT or tcp://HOST[:PORT], "
                                    "not %1")
                                .arg(value));
            o.listens << value;
        } else if (valueOptions.contains(name)) {
            o.controls.append({name, value});
        } else {
            o.controls.append({QStringLiteral("fault"), name, value});
        }
        if (!good)
            return fail(Sim::tr("bad value '%1' for %2").arg(value, opt));
    }
    return std::nullopt;
}

// The sensor as the options set it up; the first refusal, if one.
std::optional<QString> applyControls(SensorModel &model, Faults &faults,
                                     const QList<QStringList> &controls)
{
    for (const QStringList &words : controls) {
        const ControlResult r = applyControl(model, faults, words);
        if (!r.known || !r.error.isEmpty())
            return r.error;
    }
    return std::nullopt;
}

// The descriptors the simulator serves on, closed when it ends.
struct Line {
    int fd = -1;     // the line, non-blocking
    int slave = -1;  // its own pseudo-terminal's other end, held open; -1 on a device
    int stamps = -1; // --stamps
    ~Line()
    {
        for (int d : {fd, stamps, slave})
            if (d >= 0)
                ::close(d);
    }
};

std::optional<QString> openStamps(const QString &path, Line &line)
{
    if (path.isEmpty())
        return std::nullopt;
    line.stamps =
        ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (line.stamps < 0)
        return Sim::tr("cannot open %1").arg(path);
    return std::nullopt;
}

// A pseudo-terminal of its own, its path printed as the first line, or the device named.
std::optional<QString> openLine(const QString &device, int baud, Line &line)
{
    if (device.isEmpty()) {
        char name[256] = {};
        termios tio{};
        cfmakeraw(&tio);
        cfsetspeed(&tio, termiosSpeed(baud));
        if (openpty(&line.fd, &line.slave, name, &tio, nullptr) != 0)
            return Sim::tr("cannot make a pseudo-terminal");
        setLineBaud(line.fd, baud); // a rate termios does not name (14400) as well
        // Our own slave descriptor stays open so the line stays up between the tool's opens.
        std::printf("%s\n", name);
    } else {
        line.fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (line.fd < 0)
            return Sim::tr("cannot open %1").arg(device);
        termios tio{};
        if (tcgetattr(line.fd, &tio) == 0) {
            cfmakeraw(&tio);
            if (termiosSpeed(baud) != B0) // B0 would hang the line up
                cfsetspeed(&tio, termiosSpeed(baud));
            tio.c_cflag |= CLOCAL | CREAD;
            tcsetattr(line.fd, TCSANOW, &tio);
        }
        if (!setLineBaud(line.fd, baud))
            return Sim::tr("cannot set %1 to %2 baud").arg(device).arg(baud);
    }
    fcntl(line.fd, F_SETFL, fcntl(line.fd, F_GETFL) | O_NONBLOCK);
    return std::nullopt;
}

// The network listeners, each address printed on a line of its own.
std::optional<QString> listen(NetListener &net, const QStringList &listens)
{
    for (const QString &url : listens) {
        const NetListener::Listening at =
            net.listen(parsePortDevice(url, PortDeviceUse::Listen).device);
        if (at.address.isEmpty())
            return at.error;
        // A sensor whose coefficient and address anyone may write, on the plant's network.
        if (at.everyInterface)
            std::fprintf(stderr, "phcal-sim: %s\n",
                         qPrintable(Sim::tr("warning: %1 listens on every interface of this "
                                            "machine: anyone on its networks can reach the "
                                            "simulated sensor and write its coefficient and "
                                            "address; give 127.0.0.1 to keep it on this machine")
                                        .arg(at.address)));
        std::printf("%s\n", qPrintable(at.address));
    }
    return std::nullopt;
}

// SIGTERM and SIGINT end the run; a peer that hangs up is no reason to die.
void handleSignals()
{
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int serve(const Line &line, const Options &o, SensorModel &model, Faults &faults, NetListener &net)
{
    // The default timer slack (50 us) would make every paced byte late by about that much.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    LineServer server(line.fd, o.baud, model, faults);
    server.setTurnaroundMs(o.turnaroundMs);
    server.setAdapterEcho(o.adapterEcho);
    server.setStampFd(line.stamps);
    // A port of its own is set to the simulator's rate; its own pseudo-terminal keeps the rate
    // the tool sets on its end.
    server.setOwnsLineRate(line.slave < 0);
    if (!o.listens.isEmpty())
        server.setSide(&net);
    return server.run();
}

} // namespace

int main(int argc, char **argv)
{
    // A descriptor closed by the caller is held on /dev/null before anything opens its number.
    holdStandardDescriptors();
    // Its messages in the locale's language.
    QCoreApplication app(argc, argv);
    InterfaceLanguage::apply(InterfaceLanguage::ofLocale(QLocale::system(), Language::English));
    Options options;
    if (const auto status = parseArguments(argc, argv, options))
        return *status;
    SensorModel model(options.seed);
    Faults faults(options.seed ^ 0x5EEDu);
    if (const auto error = applyControls(model, faults, options.controls))
        return fail(*error);
    Line line;
    if (const auto error = openStamps(options.stampsPath, line))
        return fail(*error);
    if (const auto error = openLine(options.device, options.baud, line))
        return fail(*error);
    NetListener net(model, faults);
    if (const auto error = listen(net, options.listens))
        return fail(*error);
    std::fflush(stdout);
    handleSignals();
    return serve(line, options, model, faults, net);
}
