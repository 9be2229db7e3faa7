#pragma once

#include "features/calibration/calibrationrecord.h"

#include <QList>

// Records as their latest versions: a correction replaces the record it corrects in a list,
// and the record stays in the store, in its history.
struct RecordVersion {
    CalibrationRecord record;         // the latest version
    QList<CalibrationRecord> history; // the versions it replaced, newest first
};

// records: any order. The latest versions, in the order of the records given.
QList<RecordVersion> latestVersions(const QList<CalibrationRecord> &records);

// One line of the due list: a tag's last calibration and when the next is due.
struct DueTag {
    CalibrationRecord last;
    qint64 dueUtcMs = 0;
    qint64 daysLeft = 0; // whole days from today to the due date; below 0 when overdue
    bool overdue() const { return daysLeft < 0; }
};

// Each tag's last calibration (its latest version), the soonest due first: overdue ones
// lead. today: the local day the days are counted from.
QList<DueTag> dueList(const QList<CalibrationRecord> &records, const QDate &today);

// One calibration of a tag in its drift: the coefficient it was given and the error it was
// found with (the larger of its two points), as an ageing electrode shows across calibrations.
struct DriftPoint {
    qint64 utcMs = 0;
    std::optional<double> coefficient;
    std::optional<double> foundError; // pH; none for a record from before as found was kept
    double acceptLimit = 0.05;
};
// The tag's calibrations (latest versions), oldest first.
QList<DriftPoint> driftOf(const QList<CalibrationRecord> &records, const QString &tag);
