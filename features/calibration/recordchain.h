#pragma once

#include "features/calibration/calibrationrecord.h"

#include <QList>

// What a walk along a store's chain found: that it is whole and each record matches its hash,
// or the first record that does not.
struct ChainCheck {
    enum class Fault {
        None,
        Changed,   // its content is not what its hash was taken over
        Broken,    // its link is not the hash of the record before it: one removed or reordered
        Unchained, // it has no hash at all
    };
    Fault fault = Fault::None;
    qint64 records = 0; // walked
    qint64 at = 0;      // the first record at fault
    QString head;       // the last record's hash: the chain's head
    qint64 headId = 0;
    qint64 chainedBefore = 0; // records chained after they were made (from before the chain)

    bool ok() const { return fault == Fault::None; }
};

// records: the whole store, in the order stored (CalibrationStore::chain).
ChainCheck checkChain(const QList<CalibrationRecord> &records);
