#pragma once

#include <QtGlobal>

#include <chrono>
#include <deque>

// When a raw reading has settled: over the last window (30 s) its spread, highest minus lowest,
// is at most maxSpread counts and the slope of a least-squares line through it is at most
// maxSlopePerMinute counts a minute either way. A drift too slow to show in the spread shows
// in the slope; a noisy but level reading shows in the spread.
struct StabilitySettings {
    std::chrono::milliseconds window{30000};
    double maxSpread = 3;
    double maxSlopePerMinute = 2;
};

struct StabilityVerdict {
    bool stable = false;
    // The readings cover the whole window (the first one is at least a window old) and are
    // enough to tell a slope (three).
    bool covered = false;
    int samples = 0;       // readings inside the window
    qint64 observedMs = 0; // from the first reading since the last reset to the newest
    double spread = 0;     // counts
    double slopePerMinute = 0;
    // Each criterion on its own: the spread and the slope within their limits.
    bool spreadWithin = false;
    bool slopeWithin = false;
};

class StabilityRule {
public:
    explicit StabilityRule(StabilitySettings settings = {}) : m_settings(settings) {}

    const StabilitySettings &settings() const { return m_settings; }
    // Forgets every reading: a new point, or the probe moved.
    void reset();
    // A reading at a steady time in milliseconds; times never go back.
    void add(qint64 timeMs, double value);
    // The verdict over the window that ends at the newest reading.
    StabilityVerdict verdict() const;

private:
    struct Sample {
        qint64 timeMs;
        double value;
    };
    StabilitySettings m_settings;
    std::deque<Sample> m_samples; // the window's readings, oldest first
    qint64 m_firstMs = 0;         // the first reading since the last reset
    bool m_any = false;
};
