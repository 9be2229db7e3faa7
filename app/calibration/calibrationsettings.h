#pragma once

#include "features/calibration/calibrationassistant.h"

#include <QString>

// What the calibration window keeps in the program's settings, under calibration/.
namespace CalibrationSettings {

// The records store both windows use: records/store, a file or a postgresql:// URI (its
// password from PGPASSWORD or ~/.pgpass); the program's own file when not set.
QString storeLocation();

// The assistant's settings: samplingMs, replyTimeoutMs, stableWindowMs, maxSpread,
// maxSlopePerMinute, minPointDistance.
AssistantSettings assistant();

// The sensor page's last choices: the operator and the buffer pair. A tag is not one of them:
// each sensor has its own.
QString rememberedOperator();
QString rememberedPair();
std::optional<BufferTable::Buffer> rememberedCheck();
// Per tag (tags/TAG/): its acceptance limit and calibration interval.
struct TagSettings {
    double acceptLimit = 0.05;
    int intervalDays = 180;
};
TagSettings tagSettings(const QString &tag);
// Per buffer (lots/9.18/): the lot last used and its expiry date.
CalibrationAssistant::Sensor::Lot rememberedLot(BufferTable::Buffer buffer);
// The choices, the tag's limit and interval, and each buffer's lot.
void remember(const CalibrationAssistant::Sensor &sensor);

} // namespace CalibrationSettings
