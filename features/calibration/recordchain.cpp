/*
 * Walks the records once in the order given, carrying the hash of the one before, and stops at the
 * first that has no hash, links to another hash or no longer matches its own content.
 */
#include "features/calibration/recordchain.h"

ChainCheck checkChain(const QList<CalibrationRecord> &records)
{
    ChainCheck c;
    // Empty at the start, so the first record passes only with an empty previousHash.
    QString previous;
    for (const CalibrationRecord &r : records) {
        ++c.records;
        if (r.chainedUtcMs != 0)
            ++c.chainedBefore;
        const auto stop = [&](ChainCheck::Fault fault) {
            c.fault = fault;
            c.at = r.id;
            return c;
        };
        if (r.hash.isEmpty())
            return stop(ChainCheck::Fault::Unchained);
        if (r.previousHash != previous)
            return stop(ChainCheck::Fault::Broken);
        if (CalibrationRecordFile::hashOf(r) != r.hash)
            return stop(ChainCheck::Fault::Changed);
        previous = r.hash;
        c.head = r.hash;
        c.headId = r.id;
    }
    return c;
}
