/*
 * Reduces a list of records to the versions in force, then derives the due list and one tag's
 * drift from those. Both start from latestVersions(), so a record that another one corrects counts
 * in neither, and each sorts its own result.
 */
#include "features/calibration/recordhistory.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

QList<RecordVersion> latestVersions(const QList<CalibrationRecord> &records)
{
    // Points into the caller's list, which stays unchanged during the call.
    QHash<qint64, const CalibrationRecord *> byId;
    QHash<qint64, qint64> correctedBy; // a record's id -> the correction's
    for (const CalibrationRecord &r : records) {
        byId.insert(r.id, &r);
        // The latest correction wins where two correct one record.
        if (r.corrects && (!correctedBy.contains(*r.corrects) || correctedBy[*r.corrects] < r.id))
            correctedBy.insert(*r.corrects, r.id);
    }
    QList<RecordVersion> out;
    for (const CalibrationRecord &r : records) {
        if (correctedBy.contains(r.id))
            continue;
        RecordVersion v{r, {}};
        // Ends the walk if corrections form a loop; an id not in the list ends it too. With 3
        // correcting 2 and 2 correcting 1, only 3 is listed, its history 2, then 1.
        QSet<qint64> seen{r.id};
        for (auto before = r.corrects; before && byId.contains(*before) && !seen.contains(*before);
             before = byId[*before]->corrects) {
            seen.insert(*before);
            v.history.append(*byId[*before]);
        }
        out.append(v);
    }
    return out;
}

QList<DueTag> dueList(const QList<CalibrationRecord> &records, const QDate &today)
{
    QHash<QString, CalibrationRecord> last;
    for (const RecordVersion &v : latestVersions(records)) {
        // The later time wins for a tag; at equal times the higher id does.
        const auto it = last.constFind(v.record.tag);
        if (it == last.cend() || it->utcMs < v.record.utcMs ||
            (it->utcMs == v.record.utcMs && it->id < v.record.id))
            last.insert(v.record.tag, v.record);
    }
    QList<DueTag> out;
    for (const CalibrationRecord &r : std::as_const(last)) {
        DueTag d;
        d.last = r;
        d.dueUtcMs = r.dueUtcMs();
        // Counts calendar days, not spans of 24 hours: due at any hour tomorrow gives 1, due
        // yesterday gives -1.
        d.daysLeft = today.daysTo(QDateTime::fromMSecsSinceEpoch(d.dueUtcMs).date());
        out.append(d);
    }
    // The hash yields tags in no fixed order, so equal due times are ordered by tag.
    std::sort(out.begin(), out.end(), [](const DueTag &a, const DueTag &b) {
        return a.dueUtcMs != b.dueUtcMs ? a.dueUtcMs < b.dueUtcMs : a.last.tag < b.last.tag;
    });
    return out;
}

QList<DriftPoint> driftOf(const QList<CalibrationRecord> &records, const QString &tag)
{
    QList<DriftPoint> out;
    for (const RecordVersion &v : latestVersions(records)) {
        const CalibrationRecord &r = v.record;
        if (r.tag != tag)
            continue;
        DriftPoint p;
        p.utcMs = r.utcMs;
        p.coefficient = r.coefficientValue();
        p.acceptLimit = r.acceptLimit;
        // Compares sizes but keeps the sign: 0.03 and -0.05 give -0.05. A point without an error
        // is passed over.
        for (const auto &e : {r.alkaline.error(), r.acid.error()})
            if (e && (!p.foundError || std::abs(*e) > std::abs(*p.foundError)))
                p.foundError = e;
        out.append(p);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const DriftPoint &a, const DriftPoint &b) { return a.utcMs < b.utcMs; });
    return out;
}
