#include "features/health/tallyring.h"

#include <algorithm>
#include <cstddef>

TallyRing::TallyRing(int count, std::chrono::nanoseconds width)
    : m_slots(std::size_t(std::max(count, 1))), m_width(std::max<qint64>(width.count(), 1))
{
}

HealthTally &TallyRing::at(qint64 ns)
{
    const qint64 epoch = epochOf(ns);
    Slot &slot = m_slots[std::size_t(epoch % qint64(m_slots.size()))];
    // A slot of an older round is emptied; a moment older than its slot's (a listener that
    // came late) is counted there, close enough.
    if (slot.epoch < epoch) {
        slot.epoch = epoch;
        slot.tally = HealthTally();
    }
    return slot.tally;
}

HealthTally TallyRing::sum(qint64 nowNs) const
{
    const qint64 now = epochOf(nowNs);
    const qint64 first = now - qint64(m_slots.size()) + 1;
    HealthTally out;
    for (const Slot &slot : m_slots)
        if (slot.epoch >= first && slot.epoch <= now)
            out.merge(slot.tally);
    return out;
}

void TallyRing::clear()
{
    for (Slot &slot : m_slots)
        slot = Slot();
}
