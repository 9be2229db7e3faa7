#include "pollprobe.h"

#include "features/polling.h"
#include "modbus/transport.h"
#include "serial/commport.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/resource.h>

namespace {
double cpuMicros()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto us = [](const timeval &t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    return us(u.ru_utime) + us(u.ru_stime);
}

// Time a reply in flight when polling stops needs to arrive (the slowest line with margin).
constexpr int kDrainMs = 300;
} // namespace

PollProbe::PollProbe(Polling &polling, Transport &transport, std::function<void()> start,
                     std::function<void()> stop)
    : m_polling(polling), m_transport(transport), m_start(std::move(start)), m_stop(std::move(stop))
{
    QObject::connect(&m_polling, &Polling::ticked, [this] {
        if (m_running)
            m_ticks.push_back(bench::Clock::now());
    });
    QObject::connect(&m_transport, &Transport::eventHandled, [this](int event, const QByteArray &) {
        if (event == CommPort::kEvReceive)
            ++m_replies;
    });
}

void PollProbe::run(int seconds)
{
    const quint64 queriesBefore = m_polling.queriesSent();
    m_replies = 0;
    m_ticks.clear();
    QTimer::singleShot(0, [&] {
        m_running = true;
        m_cpuMicros = cpuMicros();
        m_start();
    });
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [&] {
        m_stop();
        m_running = false;
        m_cpuMicros = cpuMicros() - m_cpuMicros;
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
    bench::figure("process_cpu_us_per_query",
                  m_queries ? m_processCpuMicros / double(m_queries) : 0);
}
