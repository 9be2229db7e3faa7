#include "pollprobe.h"

#include "features/form/polling.h"
#include "modbus/requestcycle.h"
#include "modbus/transport.h"
#include "port/commport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>

#include <sys/resource.h>

namespace {
double cpuMicros()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto us = [](const timeval &t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    return us(u.ru_utime) + us(u.ru_stime);
}

// Times the process went to sleep and was woken (its context switches, voluntary or not).
double wakeups()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_nvcsw + u.ru_nivcsw);
}

// Time a reply in flight when polling stops needs to arrive (the slowest line with margin).
constexpr int kDrainMs = 300;
} // namespace

PollProbe::PollProbe(Polling &polling, Transport &transport, RequestCycle &cycle,
                     std::function<void()> start, std::function<void()> stop)
    : m_polling(polling), m_transport(transport), m_start(std::move(start)), m_stop(std::move(stop))
{
    QObject::connect(&m_polling, &Polling::ticked, [this] {
        if (m_running)
            m_ticks.push_back(bench::Clock::now());
    });
    QObject::connect(&cycle, &RequestCycle::eventHandled, [this](int event, const QByteArray &) {
        if (event == CommPort::kEvReceive)
            ++m_replies;
    });
    // Exchange::steadyNs is std::chrono::steady_clock, CLOCK_MONOTONIC on Linux: the clock the
    // simulator stamps its bytes on.
    QObject::connect(&m_transport, &Transport::exchanged, [this](const Exchange &e) {
        if (m_running && !e.isTx())
            m_replyNs.push_back(e.steadyNs);
    });
}

void PollProbe::run(int seconds)
{
    const quint64 queriesBefore = m_polling.queriesSent();
    m_replies = 0;
    m_ticks.clear();
    m_replyNs.clear();
    QTimer::singleShot(0, [&] {
        m_running = true;
        m_cpuMicros = cpuMicros();
        m_wakeups = wakeups();
        m_start();
    });
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [&] {
        m_stop();
        m_running = false;
        m_cpuMicros = cpuMicros() - m_cpuMicros;
        m_wakeups = wakeups() - m_wakeups;
        m_queries = m_polling.queriesSent() - queriesBefore;
        QTimer::singleShot(kDrainMs, [] { QCoreApplication::quit(); });
    });
    QCoreApplication::exec();
    m_processCpuMicros = cpuMicros();
    print();
}

void PollProbe::print() const
{
    std::vector<double> intervals;
    for (std::size_t i = 1; i < m_ticks.size(); ++i)
        intervals.push_back(bench::microsSince(m_ticks[i - 1], m_ticks[i]) / 1000.0);
    // The rate the ticks kept: queries between the first and the last over the time between.
    const double span =
        m_ticks.size() > 1 ? bench::microsSince(m_ticks.front(), m_ticks.back()) / 1e6 : 0;
    bench::figure("queries", double(m_queries));
    bench::figure("replies", double(m_replies));
    bench::figure("per_second", span > 0 ? double(m_ticks.size() - 1) / span : 0);
    bench::figure("replies_per_query", m_queries ? double(m_replies) / double(m_queries) : 0);
    bench::figure("tick_p50_ms", bench::median(intervals));
    bench::figure("tick_p99_ms", bench::percentile(intervals, 0.99));
    bench::figure("tick_max_ms", bench::percentile(intervals, 1.0));
    bench::figure("cpu_us_per_query", m_queries ? m_cpuMicros / double(m_queries) : 0);
    bench::figure("wakeups_per_query", m_queries ? m_wakeups / double(m_queries) : 0);
    bench::figure("process_cpu_us_per_query",
                  m_queries ? m_processCpuMicros / double(m_queries) : 0);
    if (!m_lineStamps.isEmpty())
        printReplyEvents();
}

void PollProbe::printReplyEvents() const
{
    QFile file(m_lineStamps);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "pollprobe: cannot read %s\n", qPrintable(m_lineStamps));
        return;
    }
    std::vector<qint64> sent;
    while (!file.atEnd())
        sent.push_back(file.readLine().trimmed().toLongLong());
    std::sort(sent.begin(), sent.end());
    // Each reply's record against the last byte that left before it: its own reply's, as the
    // next reply only starts after the next request.
    std::vector<double> delays;
    auto last = sent.begin();
    for (const qint64 at : m_replyNs) {
        last = std::upper_bound(last, sent.end(), at);
        if (last != sent.begin())
            delays.push_back(double(at - *(last - 1)) / 1000.0);
    }
    bench::figure("reply_events", double(delays.size()));
    bench::figure("reply_event_p50_us", bench::median(delays));
    bench::figure("reply_event_p99_us", bench::percentile(delays, 0.99));
    bench::figure("reply_event_max_us", bench::percentile(delays, 1.0));
}
