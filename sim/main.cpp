// phcal-sim: a simulated pH sensor on a serial line or a pseudo-terminal of its own.
#include "buildinfo.h"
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
    "                         address it listens at, a line each, after the path\n"
    "  --turnaround MS        pause between request and reply (default 2)\n"
    "  --seed N               makes noise and faults repeatable\n"
    "  --collide              several addresses answer the broadcast address read at once\n"
    "  --noise N              drift of pH, raw reading and temperature in counts (default 2)\n"
    "  --ph X --temp X --point alkaline|acid|sample --raw N --coef X\n"
    "  --KIND P, --KIND-count N  faults: drop truncate garble extra delay silent; of a\n"
    "                         listener's connection: close half-open, and on tcp://\n"
    "                         mbap-protocol mbap-length gateway-0a gateway-0b\n"
    "  --delay-ms N --silent-length N\n"
    "  --stamps PATH          writes when each reply's last byte left, a line each\n"
    "                         (CLOCK_MONOTONIC in nanoseconds), for benchmarks\n"
    "  --help, -h             this text\n"
    "  --version              the name and version, then exit\n"
    "Commands on standard input, one per line, each answered with one line:\n"
    "  ph 7.00 | temp 25.0 | point alkaline|acid|sample | raw N|off | address N[,M] |\n"
    "  coef 1.00 | noise N | fault KIND P | fault KIND-count N | fault off | silent on|off |\n"
    "  collide on|off | baud N | turnaround MS | stats | quit\n";

// --drop, --drop-count ... --delay-ms, --silent-length: the "fault" controls.
bool isFaultOption(const QString &name)
{
    if (name == QLatin1String("delay-ms") || name == QLatin1String("silent-length"))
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

} // namespace

int main(int argc, char **argv)
{
    // Its messages in the locale's language.
    QCoreApplication app(argc, argv);
    InterfaceLanguage::apply(InterfaceLanguage::ofLocale());
    QString device;
    QString stampsPath;
    QStringList listens;
    int baud = 19200;
    double turnaroundMs = 2;
    quint32 seed = std::random_device{}();
    QList<QStringList> controls;

    const QStringList lineOptions = {"device", "baud", "turnaround", "seed", "stamps", "listen"};
    const QStringList valueOptions = {"ph", "temp", "point", "raw", "address", "coef", "noise"};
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
            controls.append({QStringLiteral("collide"), QStringLiteral("on")});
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
            device = value;
        } else if (name == QLatin1String("baud")) {
            baud = value.toInt(&good);
            good = good && servedRate(baud);
        } else if (name == QLatin1String("turnaround")) {
            turnaroundMs = value.toDouble(&good);
            good = good && turnaroundMs >= 0 && turnaroundMs <= 10000;
        } else if (name == QLatin1String("seed")) {
            seed = value.toUInt(&good);
        } else if (name == QLatin1String("stamps")) {
            stampsPath = value;
        } else if (name == QLatin1String("listen")) {
            const PortDeviceParse where = parsePortDevice(value, PortDeviceUse::Listen);
            if (!where.ok())
                return fail(describe(where.error, value));
            if (!where.device.isNetwork())
                return fail(Sim::tr("--listen takes rtu+tcp://HOST:PORT or tcp://HOST[:PORT], "
                                    "not %1")
                                .arg(value));
            listens << value;
        } else if (valueOptions.contains(name)) {
            controls.append({name, value});
        } else {
            controls.append({QStringLiteral("fault"), name, value});
        }
        if (!good)
            return fail(Sim::tr("bad value '%1' for %2").arg(value, opt));
    }

    SensorModel model(seed);
    Faults faults(seed ^ 0x5EEDu);
    for (const QStringList &words : controls) {
        const ControlResult r = applyControl(model, faults, words);
        if (!r.known || !r.error.isEmpty())
            return fail(r.error);
    }

    int stampFd = -1;
    if (!stampsPath.isEmpty()) {
        stampFd = ::open(stampsPath.toLocal8Bit().constData(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (stampFd < 0)
            return fail(Sim::tr("cannot open %1").arg(stampsPath));
    }

    int fd = -1;
    int slave = -1;
    if (device.isEmpty()) {
        char name[256] = {};
        termios tio{};
        cfmakeraw(&tio);
        cfsetspeed(&tio, termiosSpeed(baud));
        if (openpty(&fd, &slave, name, &tio, nullptr) != 0)
            return fail(Sim::tr("cannot make a pseudo-terminal"));
        setLineBaud(fd, baud); // a rate termios does not name (14400) as well
        // Our own slave descriptor stays open so the line stays up between the tool's opens.
        device = QString::fromLocal8Bit(name);
        std::printf("%s\n", name);
    } else {
        fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return fail(Sim::tr("cannot open %1").arg(device));
        termios tio{};
        if (tcgetattr(fd, &tio) == 0) {
            cfmakeraw(&tio);
            if (termiosSpeed(baud) != B0) // B0 would hang the line up
                cfsetspeed(&tio, termiosSpeed(baud));
            tio.c_cflag |= CLOCAL | CREAD;
            tcsetattr(fd, TCSANOW, &tio);
        }
        if (!setLineBaud(fd, baud))
            return fail(Sim::tr("cannot set %1 to %2 baud").arg(device).arg(baud));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

    NetListener net(model, faults);
    for (const QString &url : std::as_const(listens)) {
        QString error;
        const QString at = net.listen(parsePortDevice(url, PortDeviceUse::Listen).device, &error);
        if (at.isEmpty())
            return fail(error);
        std::printf("%s\n", qPrintable(at));
    }
    std::fflush(stdout);

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // The default timer slack (50 us) would make every paced byte late by about that much.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);

    LineServer server(fd, baud, model, faults);
    server.setTurnaroundMs(turnaroundMs);
    server.setStampFd(stampFd);
    // A port of its own is set to the simulator's rate; its own pseudo-terminal keeps the rate
    // the tool sets on its end.
    server.setOwnsLineRate(slave < 0);
    if (!listens.isEmpty())
        server.setSide(&net);
    const int rc = server.run();
    ::close(fd);
    if (stampFd >= 0)
        ::close(stampFd);
    if (slave >= 0)
        ::close(slave);
    return rc;
}
