#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

// Reply latencies in milliseconds, in a fixed number of buckets whatever how many are added:
// below 0.1 ms one bucket, then each 5 % wider than the last up to 11 s, and one above. A
// percentile is the middle of its bucket, within 2.5 % of the latency it stands for, kept
// inside the least and the greatest latency added, which are exact (above 11 s: the greatest).
class LatencyHistogram {
public:
    void add(double ms);
    void merge(const LatencyHistogram &other);

    quint64 count() const { return m_count; }
    // The latency below which the share p (0 to 1) of those added lie; none when empty.
    std::optional<double> percentile(double p) const;
    std::optional<double> max() const;

private:
    static constexpr int kBuckets = 240;
    static int bucketOf(double ms);
    static double middleOf(int bucket);

    std::array<quint32, kBuckets> m_buckets{};
    quint64 m_count = 0;
    double m_min = 0;
    double m_max = 0;
};
