/*
 * Looks up tags in the stored records, for one sensor or as a list of recent ones. Both functions
 * check that the file exists before they read the store.
 */
#include "features/calibration/recordtags.h"

#include <QFileInfo>

#include <memory>

Watch::TagLookup recordTags(const QString &path)
{
    // The look-up may be copied, and its copies share this one store, opened at the first call
    // that finds the file.
    auto store = std::make_shared<std::unique_ptr<CalibrationStore>>();
    return [store, path](const SensorId &sensor) -> QString {
        if (!QFileInfo::exists(path))
            return {};
        if (!*store)
            *store = std::make_unique<CalibrationStore>(path);
        RecordFilter filter;
        filter.address = sensor.address;
        QList<CalibrationRecord> records;
        if (!(*store)->list(filter, &records).ok())
            return {};
        // The filter narrows by address alone, so port and rate are compared here; commPort 3
        // matches "COM3".
        const QString port = QStringLiteral("COM%1").arg(sensor.line.commPort);
        for (const CalibrationRecord &r : std::as_const(records)) // newest first
            if (!r.tag.isEmpty() && r.port == port && r.baud == sensor.line.baud)
                return r.tag;
        return {};
    };
}

QStringList recentTags(CalibrationStore &store, int count)
{
    QStringList tags;
    QList<CalibrationRecord> records;
    if (!QFileInfo::exists(store.path()) || !store.list(RecordFilter(), &records).ok())
        return tags;
    for (const CalibrationRecord &r : std::as_const(records)) { // newest first
        // A count of 0 or less gives an empty list.
        if (tags.size() >= count)
            break;
        if (!r.tag.isEmpty() && !tags.contains(r.tag))
            tags.append(r.tag);
    }
    return tags;
}
