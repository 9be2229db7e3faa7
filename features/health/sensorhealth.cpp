/*
 * Keeps one sensor's counts in three places at once: a total, a ring for the judging window and a
 * ring for the last minute. Each event passes through count, which keeps the three in step.
 */
#include "features/health/sensorhealth.h"

#include <algorithm>

namespace {

constexpr int kWindowSlots = 30;
constexpr int kMinuteSlots = 12;

TallyRing windowRing(std::chrono::seconds window)
{
    // Divided in nanoseconds, since whole seconds would cut 100 s / 30 from 3.33 s to 3 s and
    // shorten the ring to 90 s.
    return TallyRing(kWindowSlots, std::chrono::nanoseconds(window) / kWindowSlots);
}

} // namespace

SensorHealth::SensorHealth(qint64 startNs, std::chrono::seconds window)
    : m_sinceNs(startNs), m_window(std::clamp(window, kShortestWindow, kLongestWindow)),
      m_recent(windowRing(m_window)),
      m_minute(kMinuteSlots, std::chrono::nanoseconds(std::chrono::seconds(60)) / kMinuteSlots)
{
}

void SensorHealth::setWindow(std::chrono::seconds window)
{
    // Clamped before comparing: asking for 30 s while the window is 60 s changes nothing and keeps
    // the counts.
    window = std::clamp(window, kShortestWindow, kLongestWindow);
    if (window == m_window)
        return;
    m_window = window;
    m_recent = windowRing(window);
}

void SensorHealth::reset(qint64 nowNs)
{
    m_sinceNs = nowNs;
    m_total = HealthTally();
    m_recent.clear();
    m_minute.clear();
}

template <typename F> void SensorHealth::count(qint64 ns, F &&f)
{
    // f runs three times, so it should change nothing but the tally it is given.
    f(m_total);
    f(m_recent.at(ns));
    f(m_minute.at(ns));
}

void SensorHealth::countRequest(qint64 ns, bool addressRead)
{
    count(ns, [addressRead](HealthTally &t) {
        ++t.requests;
        if (addressRead)
            t.countSign(HealthTally::Sign::AddressRead);
    });
}

void SensorHealth::countVerdict(qint64 ns, const Verdict &verdict, std::optional<double> latencyMs)
{
    count(ns, [&](HealthTally &t) {
        t.countVerdict(verdict);
        // Without a latency the verdict still counts, but the histogram gets no entry.
        if (latencyMs)
            t.latency.add(*latencyMs);
    });
}

void SensorHealth::countSign(qint64 ns, HealthTally::Sign sign)
{
    count(ns, [sign](HealthTally &t) { t.countSign(sign); });
}
