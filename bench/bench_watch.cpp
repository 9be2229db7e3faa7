// A line full of sensors: the watch of --sensors sensors (addresses 1, 2, ...) on one line,
// as fast as the line allows, for a while. Prints the reads a second, the replies and failures,
// and the CPU and wake-ups a read; the line's own limit is for bench/run.sh to work out.
//   bench_watch --device PATH [--baud 19200] [--sensors 16] [--seconds 30]
#include "benchstats.h"
#include "features/bus/sensorprobe.h"
#include "features/bus/watch.h"
#include "headlessrig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>

namespace {

struct Usage {
    double cpuMicros = 0;
    double wakeups = 0;
};

Usage usageNow()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto us = [](const timeval &t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    return {us(u.ru_utime) + us(u.ru_stime), double(u.ru_nvcsw + u.ru_nivcsw)};
}

struct Reads {
    quint64 replies = 0;
    quint64 failures = 0;
    quint64 all() const { return replies + failures; }
};

Reads readsOf(const Watch &watch)
{
    Reads n;
    for (const WatchedSensor &s : watch.sensors()) {
        n.replies += s.replies;
        n.failures += s.failures;
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"device", "serial device, or a network device", "path"},
                       {"baud", "line rate", "baud", "19200"},
                       {"sensors", "sensors on the line, addresses 1 up", "n", "16"},
                       {"seconds", "how long to watch", "s", "30"}});
    parser.process(app);

    HeadlessRig rig;
    if (const QString error = rig.open(parser.value("device"), parser.value("baud").toInt());
        !error.isEmpty()) {
        std::fprintf(stderr, "bench_watch: %s\n", qPrintable(error));
        return 1;
    }
    Controller &c = rig.controller();
    Watch watch(c.transport(), c.MSComm1());
    const SensorLine line{HeadlessRig::kComNumber, parser.value("baud").toInt()};
    for (int address = 1; address <= parser.value("sensors").toInt(); ++address)
        watch.add(SensorId{line, quint8(address)});
    watch.setPeriod(Watch::kAsFastAsTheLineAllows);

    // A second of warm-up, then the measured span.
    quint64 readsBefore = 0;
    Usage before;
    bench::Clock::time_point start;
    QTimer::singleShot(1000, [&] {
        readsBefore = readsOf(watch).all();
        before = usageNow();
        start = bench::Clock::now();
    });
    QTimer::singleShot(1000 + parser.value("seconds").toInt() * 1000, Qt::PreciseTimer, [&] {
        const double seconds = bench::microsSince(start, bench::Clock::now()) / 1e6;
        const Usage after = usageNow();
        const Reads total = readsOf(watch);
        const double reads = double(total.all() - readsBefore);
        watch.stop();
        bench::figure("reads", reads);
        bench::figure("per_second", reads / seconds);
        bench::figure("replies", double(total.replies));
        bench::figure("failures", double(total.failures));
        bench::figure("reply_bytes", 5 + 2 * SensorProbe::kReadingCount);
        bench::figure("cpu_us_per_read",
                      reads > 0 ? (after.cpuMicros - before.cpuMicros) / reads : 0);
        bench::figure("wakeups_per_read", reads > 0 ? (after.wakeups - before.wakeups) / reads : 0);
        QCoreApplication::quit();
    });
    if (!watch.start()) {
        std::fprintf(stderr, "bench_watch: the watch did not start\n");
        return 1;
    }
    return app.exec();
}
