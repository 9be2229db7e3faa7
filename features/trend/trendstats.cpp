/*
 * Turns the two times into a range of rows, takes count, extremes and spread from the ring's
 * summary of them, and fits a line to the last minute's readings for the drift.
 */
#include "features/trend/trendstats.h"

#include <cmath>

namespace {

std::optional<double> driftPerMinute(const TrendRing &ring, int column, qint64 lastRow)
{
    const qint64 endMs = ring.time(lastRow);
    // The window is counted back from the last reading, so it may begin before the times asked
    // for.
    const qint64 from = ring.lowerBound(endMs - kDriftWindowMs);
    // Times in minutes before the last reading, so the sums stay small and exact.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (qint64 row = from; row <= lastRow; ++row) {
        const float v = ring.value(row, column);
        if (std::isnan(v))
            continue;
        const double x = double(ring.time(row) - endMs) / 60000.0;
        n += 1;
        sx += x;
        sy += v;
        sxx += x * x;
        sxy += x * v;
    }
    // Zero when the readings share one time. Readings of 7.0 a minute before the end and 7.2 at
    // the end give 2 * 1 - 1 = 1 here and a drift of 2 * -7 + 14.2 = 0.2.
    const double denominator = n * sxx - sx * sx;
    if (n < 2 || denominator <= 0)
        return std::nullopt;
    return (n * sxy - sx * sy) / denominator;
}

} // namespace

std::optional<TrendStats> trendStats(const TrendRing &ring, int column, qint64 fromMs, qint64 toMs)
{
    const qint64 from = ring.lowerBound(fromMs);
    const qint64 to = ring.lowerBoundFrom(from, toMs);
    const qint64 last = ring.lastReading(from, to, column);
    if (last < 0)
        return std::nullopt;
    const TrendSummary s = ring.summary(from, to, column);
    TrendStats stats;
    stats.count = s.count;
    stats.current = ring.value(last, column);
    stats.min = s.min;
    stats.max = s.max;
    stats.mean = s.mean();
    stats.standardDeviation = s.standardDeviation();
    stats.driftPerMinute = driftPerMinute(ring, column, last);
    return stats;
}
