// The bus scan through the window's logic, timed, and the same sweep as a user would do it
// with mbpoll, one process per probe.
//   bench_scan --device PATH --mode sweep    a thorough scan of the four rates, addresses 1 to
//                                            35: its time, the line's floor, the probes sent
//   bench_scan --device PATH --mode find     the default scan (the address read at the four
//                                            rates): the time to the sensor and to the end
//   bench_scan --device PATH --mode mbpoll [--mbpoll PATH] [--timeout min|line]
//                                            mbpoll -1 at each rate and address, its timeout
//                                            at its minimum (-o 0.01) or, with line, the
//                                            shortest of its steps of 10 ms that hears a
//                                            reply at that rate
#include "benchstats.h"
#include "headlessrig.h"

#include "features/bus/busscan.h"
#include "features/bus/sensorprobe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

int sweepWithMbpoll(const QString &mbpoll, const QString &device, bool lineTimeout)
{
    const ScanOptions o;
    const SendBuf probe = SensorProbe::measurementRead(1, SensorProbe::kSweepCount, 0).frame;
    int answered = 0;
    int runs = 0;
    const auto start = bench::Clock::now();
    for (int baud : o.rates) {
        // mbpoll takes the timeout in seconds, 0.01 to 10; it cannot send the address read.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            SensorProbe::lineWait(probe, baud, o.allowance));
        const double seconds = lineTimeout ? std::ceil(double(wait.count()) / 10) / 100 : 0.01;
        for (int address = o.from; address <= o.to; ++address) {
            QProcess p;
            p.start(mbpoll, {"-m", "rtu", "-b", QString::number(baud), "-P", "none", "-a",
                             QString::number(address), "-r", "1", "-c", "2", "-1", "-o",
                             QString::number(seconds, 'f', 2), device});
            p.waitForFinished(10000);
            ++runs;
            answered += p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        }
    }
    bench::figure("mbpoll_ms", bench::microsSince(start, bench::Clock::now()) / 1000);
    bench::figure("mbpoll_runs", runs);
    bench::figure("mbpoll_answered", answered);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"device", "serial device", "path"},
                       {"mode", "sweep, find or mbpoll", "mode", "sweep"},
                       {"mbpoll", "the mbpoll program", "path", "mbpoll"},
                       {"timeout", "mbpoll's timeout: min or line", "kind", "min"}});
    parser.process(app);
    const QString mode = parser.value("mode");
    if (mode == QLatin1String("mbpoll"))
        return sweepWithMbpoll(parser.value("mbpoll"), parser.value("device"),
                               parser.value("timeout") == QLatin1String("line"));

    HeadlessRig rig;
    if (const QString error = rig.open(parser.value("device"), 19200); !error.isEmpty()) {
        std::fprintf(stderr, "bench_scan: %s\n", qPrintable(error));
        return 1;
    }
    Controller &c = rig.controller();
    BusScan scan(c.transport(), c.MSComm1());
    ScanOptions options;
    options.thorough = mode == QLatin1String("sweep");
    int probes = 0;
    QObject::connect(&c.transport(), &Transport::exchanged,
                     [&](const Exchange &e) { probes += e.isTx(); });
    double foundMs = 0;
    ScanFind first;
    const auto start = bench::Clock::now();
    QObject::connect(&scan, &BusScan::sensorFound, [&](const ScanFind &f) {
        if (foundMs == 0) {
            foundMs = bench::microsSince(start, bench::Clock::now()) / 1000;
            first = f;
        }
    });
    double totalMs = 0;
    BusScan::End end = BusScan::End::Done;
    QObject::connect(&scan, &BusScan::finished, [&](BusScan::End e) {
        totalMs = bench::microsSince(start, bench::Clock::now()) / 1000;
        end = e;
        QCoreApplication::quit();
    });
    if (!scan.start(options)) {
        std::fprintf(stderr, "bench_scan: the scan did not start\n");
        return 1;
    }
    app.exec();

    bench::figure("scan_ms", totalMs);
    bench::figure("floor_ms", double(BusScan::emptyLineTime(options).count()) / 1000);
    bench::figure("probes", probes);
    bench::figure("found", double(scan.found().size()));
    bench::figure("found_ms", foundMs);
    bench::figure("found_baud", first.baud);
    bench::figure("found_address", first.address);
    return end == BusScan::End::Done ? 0 : 1;
}
