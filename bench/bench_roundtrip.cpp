// Round trip of the measurement query through the window's logic: from just before the click
// of comDoOnce to the decoded reply, back to back.
//   bench_roundtrip --device PATH --baud 19200 [--count 500] [--warmup 10]
#include "benchstats.h"
#include "headlessrig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"device", "serial device", "path"},
                       {"baud", "line rate", "baud", "19200"},
                       {"count", "transactions measured", "n", "500"},
                       {"warmup", "transactions run first and not measured", "n", "10"}});
    parser.process(app);
    const int count = parser.value("count").toInt();
    const int warmup = parser.value("warmup").toInt();

    HeadlessRig rig;
    if (const QString error = rig.open(parser.value("device"), parser.value("baud").toInt());
        !error.isEmpty()) {
        std::fprintf(stderr, "bench_roundtrip: %s\n", qPrintable(error));
        return 1;
    }
    Controller &c = rig.controller();

    std::vector<double> micros;
    micros.reserve(std::size_t(count));
    // Where the time beyond the line goes: from the click to the request's record (taken once it
    // is written), and from the reply's record (taken as the receive event is handled) to the end.
    std::vector<double> beforeWrite;
    std::vector<double> afterEvent;
    qint64 txNs = 0;
    qint64 rxNs = 0;
    QObject::connect(&c.transport(), &Transport::exchanged,
                     [&](const Exchange &e) { (e.isTx() ? txNs : rxNs) = e.steadyNs; });
    const auto steadyNs = [](bench::Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    };
    int done = 0;
    int lost = 0;
    bench::Clock::time_point start;
    QTimer watchdog; // a reply that never comes is counted, and the next query goes out
    watchdog.setSingleShot(true);
    watchdog.setInterval(2000);

    auto next = [&] {
        if (done >= warmup + count) {
            QCoreApplication::quit();
            return;
        }
        watchdog.start();
        start = bench::Clock::now();
        c.click("comDoOnce");
    };
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ++lost;
        ++done;
        next();
    });
    QObject::connect(&c.cycle(), &RequestCycle::eventHandled,
                     [&](int event, const QByteArray &RecvBuf) {
                         const auto end = bench::Clock::now();
                         if (event != CommPort::kEvReceive || !watchdog.isActive())
                             return;
                         watchdog.stop();
                         if (RecvBuf.size() != c.state().RecvLength)
                             ++lost;
                         else if (done >= warmup) {
                             micros.push_back(bench::microsSince(start, end));
                             beforeWrite.push_back(double(txNs - steadyNs(start)) / 1000.0);
                             afterEvent.push_back(double(steadyNs(end) - rxNs) / 1000.0);
                         }
                         ++done;
                         // Let the receive event finish before the next click.
                         QTimer::singleShot(0, next);
                     });
    QTimer::singleShot(0, next);
    app.exec();

    if (!rig.form().messages().isEmpty())
        std::fprintf(stderr, "bench_roundtrip: message box: %s\n",
                     qPrintable(rig.form().messages().first().text));
    bench::figure("count", double(micros.size()));
    bench::figure("lost", lost);
    bench::figure("median_us", bench::median(micros));
    bench::figure("p99_us", bench::percentile(micros, 0.99));
    bench::figure("max_us", bench::percentile(micros, 1.0));
    bench::figure("before_write_median_us", bench::median(beforeWrite));
    bench::figure("after_event_median_us", bench::median(afterEvent));
    std::printf("value %s\n", qPrintable(rig.form().text(Control{"txtValue", 0})));
    return micros.empty() ? 1 : 0;
}
