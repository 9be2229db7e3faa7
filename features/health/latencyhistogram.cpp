#include "features/health/latencyhistogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kFirstEdgeMs = 0.1;
const double kStep = std::log(1.05);

} // namespace

int LatencyHistogram::bucketOf(double ms)
{
    if (!(ms >= kFirstEdgeMs))
        return 0;
    const double index = 1 + std::floor(std::log(ms / kFirstEdgeMs) / kStep);
    return int(std::min<double>(index, kBuckets - 1));
}

double LatencyHistogram::middleOf(int bucket)
{
    if (bucket == 0)
        return kFirstEdgeMs / 2;
    // The geometric middle of [0.1 x 1.05^(b-1), 0.1 x 1.05^b).
    return kFirstEdgeMs * std::exp((bucket - 0.5) * kStep);
}

void LatencyHistogram::add(double ms)
{
    ms = std::max(ms, 0.0);
    quint32 &bucket = m_buckets[std::size_t(bucketOf(ms))];
    // A bucket that would overflow stays full: four thousand million replies in one.
    if (bucket < std::numeric_limits<quint32>::max())
        ++bucket;
    m_min = m_count ? std::min(m_min, ms) : ms;
    m_max = m_count ? std::max(m_max, ms) : ms;
    ++m_count;
}

void LatencyHistogram::merge(const LatencyHistogram &other)
{
    if (!other.m_count)
        return;
    for (std::size_t i = 0; i < m_buckets.size(); ++i)
        m_buckets[i] = quint32(std::min<quint64>(quint64(m_buckets[i]) + other.m_buckets[i],
                                                 std::numeric_limits<quint32>::max()));
    m_min = m_count ? std::min(m_min, other.m_min) : other.m_min;
    m_max = m_count ? std::max(m_max, other.m_max) : other.m_max;
    m_count += other.m_count;
}

std::optional<double> LatencyHistogram::percentile(double p) const
{
    if (!m_count)
        return std::nullopt;
    // The rank of the latency asked for, counted from 1 (nearest rank).
    const quint64 rank =
        std::max<quint64>(1, quint64(std::ceil(std::clamp(p, 0.0, 1.0) * double(m_count))));
    quint64 seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += m_buckets[std::size_t(b)];
        // The last bucket has no upper edge: what is in it is told by the greatest.
        if (seen >= rank)
            return b == kBuckets - 1 ? m_max : std::clamp(middleOf(b), m_min, m_max);
    }
    return m_max;
}

std::optional<double> LatencyHistogram::max() const
{
    if (!m_count)
        return std::nullopt;
    return m_max;
}
