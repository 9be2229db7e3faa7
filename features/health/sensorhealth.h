#pragma once

#include "features/health/healthtally.h"
#include "features/health/tallyring.h"
#include "modbus/verdict.h"

#include <QtGlobal>

#include <chrono>
#include <optional>

// The counters of one sensor (a port, a rate, an address): since the start (or the last
// reset), over the judging window (the last five minutes unless set, in 30 slots), and over
// the last minute (in 12 slots of 5 s). Fed with moments of the steady clock (ns); its memory
// is the same after a minute or a month.
class SensorHealth {
public:
    static constexpr std::chrono::seconds kDefaultWindow{300};
    static constexpr std::chrono::seconds kShortestWindow{60};
    static constexpr std::chrono::seconds kLongestWindow{24 * 3600};

    explicit SensorHealth(qint64 startNs = 0, std::chrono::seconds window = kDefaultWindow);

    // The judging window, kept within 1 min to 24 h; one of another length starts empty.
    void setWindow(std::chrono::seconds window);
    std::chrono::seconds window() const { return m_window; }
    // Every counter back to zero: a mended line is judged from now on.
    void reset(qint64 nowNs);
    // When the counting began: the start, or the last reset.
    qint64 sinceNs() const { return m_sinceNs; }

    void countRequest(qint64 ns, bool addressRead);
    // A reply's verdict; latencyMs for a reply the sensor gave, from the request's last byte
    // to the reply's first.
    void countVerdict(qint64 ns, const Verdict &verdict, std::optional<double> latencyMs);
    void countSign(qint64 ns, HealthTally::Sign sign);

    const HealthTally &total() const { return m_total; }
    HealthTally recent(qint64 nowNs) const { return m_recent.sum(nowNs); }
    HealthTally lastMinute(qint64 nowNs) const { return m_minute.sum(nowNs); }

private:
    template <typename F> void count(qint64 ns, F &&f);

    qint64 m_sinceNs = 0;
    std::chrono::seconds m_window = kDefaultWindow;
    HealthTally m_total;
    TallyRing m_recent;
    TallyRing m_minute;
};
