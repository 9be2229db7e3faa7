#pragma once

#include "features/trend/trendring.h"

#include <optional>

// What a technician reads off a trend: the newest reading and the spread of the readings over
// the times shown, and how fast the reading still moves.
struct TrendStats {
    quint32 count = 0;
    double current = 0; // the last reading shown
    double min = 0;
    double max = 0;
    double mean = 0;
    double standardDeviation = 0;
    // The least-squares slope of the readings in the minute up to the last one shown, per
    // minute; none with fewer than two readings in that minute.
    std::optional<double> driftPerMinute;
};

// The statistics of one column over the times [fromMs, toMs); none without a reading there.
std::optional<TrendStats> trendStats(const TrendRing &ring, int column, qint64 fromMs, qint64 toMs);

// The drift is taken over this much time.
inline constexpr qint64 kDriftWindowMs = 60 * 1000;
