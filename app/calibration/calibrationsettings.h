#pragma once

#include "features/calibration/calibrationassistant.h"

#include <QString>

// What the calibration window keeps in the program's settings, under calibration/.
namespace CalibrationSettings {

// The assistant's settings: samplingMs, replyTimeoutMs, stableWindowMs, maxSpread,
// maxSlopePerMinute, minPointDistance.
AssistantSettings assistant();

// The sensor page's last choices: the operator, the buffer pair, the tag of each address.
QString rememberedOperator();
QString rememberedPair();
QString rememberedTag(const QString &address);
void remember(const CalibrationAssistant::Sensor &sensor);

} // namespace CalibrationSettings
