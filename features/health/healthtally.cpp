/*
 * Keeps the sums behind a sensor's health: verdicts are counted one at a time, tallies are added
 * together, and totals and ratios are worked out from the counts on request.
 */
#include "features/health/healthtally.h"

QString counterName(VerdictKind kind)
{
    return kind == VerdictKind::Exception ? QStringLiteral("exception") : Verdict{kind}.word();
}

void HealthTally::countVerdict(const Verdict &verdict)
{
    // The verdict's enum value is the index, so the array's size must follow the last enumerator.
    ++m_verdicts[std::size_t(verdict.kind)];
    if (verdict.kind == VerdictKind::Exception)
        ++exceptions[verdict.exceptionCode];
}

void HealthTally::merge(const HealthTally &other)
{
    requests += other.requests;
    // A code not yet in this map starts from 0.
    for (auto it = other.exceptions.cbegin(); it != other.exceptions.cend(); ++it)
        exceptions[it.key()] += it.value();
    latency.merge(other.latency);
    for (std::size_t i = 0; i < kKinds; ++i)
        m_verdicts[i] += other.m_verdicts[i];
    for (std::size_t i = 0; i < kSigns; ++i)
        m_signs[i] += other.m_signs[i];
}

qint64 HealthTally::frames() const
{
    qint64 n = 0;
    // Noise, echoes and waits without a reply are left out; noAnswer() relies on that to call a
    // line dead.
    for (VerdictKind kind : {VerdictKind::Sound, VerdictKind::Crc, VerdictKind::Address,
                             VerdictKind::Function, VerdictKind::Length, VerdictKind::Exception,
                             VerdictKind::Unexpected, VerdictKind::Early, VerdictKind::Late})
        n += count(kind);
    return n;
}

qint64 HealthTally::answered() const
{
    return count(VerdictKind::Sound) + count(VerdictKind::Exception) + count(VerdictKind::Late);
}

std::optional<double> HealthTally::soundRatio() const
{
    // No requests gives no ratio rather than 0, which would read as total failure. Late replies
    // are not sound: 90 sound and 10 late of 100 requests give 0.9.
    if (requests <= 0)
        return std::nullopt;
    return double(count(VerdictKind::Sound)) / double(requests);
}
