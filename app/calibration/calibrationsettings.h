#pragma once

#include "features/calibration/calibrationassistant.h"

#include <QString>

// What the calibration window keeps in the program's settings, under calibration/.
namespace CalibrationSettings {

// The assistant's settings: samplingMs, replyTimeoutMs, stableWindowMs, maxSpread,
// maxSlopePerMinute, minPointDistance.
AssistantSettings assistant();

// The sensor page's last choices: the operator and the buffer pair. A tag is not one of them:
// each sensor has its own.
QString rememberedOperator();
QString rememberedPair();
void remember(const CalibrationAssistant::Sensor &sensor);

} // namespace CalibrationSettings
