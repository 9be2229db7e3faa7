#pragma once

#include "features/health/healthtally.h"

#include <QtGlobal>

#include <chrono>
#include <vector>

// The tallies of the last span of time, in slots: a moment's counts go to its slot, and a slot
// is emptied when its time comes round again. The span is the slots' count times their width,
// judged to a slot's width.
class TallyRing {
public:
    TallyRing(int count, std::chrono::nanoseconds width);

    // The tally of the slot the moment ns (steady clock) falls in.
    HealthTally &at(qint64 ns);
    // The slots of the span that ends at nowNs, merged.
    HealthTally sum(qint64 nowNs) const;
    void clear();

    std::chrono::nanoseconds span() const
    {
        return std::chrono::nanoseconds(m_width * qint64(m_slots.size()));
    }

private:
    struct Slot {
        qint64 epoch = -1; // the moment's number, ns / width; -1 empty
        HealthTally tally;
    };
    qint64 epochOf(qint64 ns) const { return ns >= 0 ? ns / m_width : 0; }

    std::vector<Slot> m_slots;
    qint64 m_width = 1;
};
