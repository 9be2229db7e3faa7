#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

// Small helpers the benchmark programs share: order statistics and one output form.
namespace bench {

using Clock = std::chrono::steady_clock;

inline double microsSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// Nearest-rank percentile (q in 0..1) of the samples; 0 for none.
inline double percentile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = std::size_t(std::ceil(q * double(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

inline double median(const std::vector<double> &samples)
{
    return percentile(samples, 0.5);
}

// Every figure is printed as "key value" on a line of its own, for bench/run.sh to pick.
inline void figure(const char *key, double value)
{
    std::printf("%s %.3f\n", key, value);
}

} // namespace bench
