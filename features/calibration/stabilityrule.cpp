#include "features/calibration/stabilityrule.h"

#include <algorithm>
#include <cmath>

void StabilityRule::reset()
{
    m_samples.clear();
    m_any = false;
}

void StabilityRule::add(qint64 timeMs, double value)
{
    if (!m_any) {
        m_firstMs = timeMs;
        m_any = true;
    }
    m_samples.push_back({timeMs, value});
    // The reading exactly one window old still counts: 31 readings a second apart span 30 s.
    const qint64 oldest = timeMs - qint64(m_settings.window.count());
    while (!m_samples.empty() && m_samples.front().timeMs < oldest)
        m_samples.pop_front();
}

StabilityVerdict StabilityRule::verdict() const
{
    StabilityVerdict v;
    v.samples = int(m_samples.size());
    if (m_samples.empty())
        return v;
    const qint64 newest = m_samples.back().timeMs;
    v.observedMs = newest - m_firstMs;
    // A line needs three readings to say anything about a slope.
    v.covered = v.observedMs >= qint64(m_settings.window.count()) && v.samples >= 3;
    const auto [low, high] =
        std::minmax_element(m_samples.begin(), m_samples.end(),
                            [](const Sample &a, const Sample &b) { return a.value < b.value; });
    v.spread = high->value - low->value;
    // Least squares on minutes from the window's first reading: slope = Sxy / Sxx.
    double meanX = 0;
    double meanY = 0;
    for (const Sample &s : m_samples) {
        meanX += double(s.timeMs - m_samples.front().timeMs) / 60000.0;
        meanY += s.value;
    }
    meanX /= v.samples;
    meanY /= v.samples;
    double sxx = 0;
    double sxy = 0;
    for (const Sample &s : m_samples) {
        const double dx = double(s.timeMs - m_samples.front().timeMs) / 60000.0 - meanX;
        sxx += dx * dx;
        sxy += dx * (s.value - meanY);
    }
    v.slopePerMinute = sxx > 0 ? sxy / sxx : 0;
    // The slope's rounding error must not turn a drift of exactly the limit into one above it.
    constexpr double kRoundingSlack = 1e-9;
    v.spreadWithin = v.spread <= m_settings.maxSpread;
    v.slopeWithin = std::fabs(v.slopePerMinute) <= m_settings.maxSlopePerMinute + kRoundingSlack;
    v.stable = v.covered && v.spreadWithin && v.slopeWithin;
    return v;
}
