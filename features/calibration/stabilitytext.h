#pragma once

#include "features/calibration/calibrationassistant.h"

#include <QCoreApplication>
#include <QString>

// Why a point is not stable yet: each criterion it does not meet (the last read, the time
// watched, the spread, the slope) with its figures, in the interface's language. The
// calibration window and phcal-cli calibrate say it alike.
class StabilityText {
    Q_DECLARE_TR_FUNCTIONS(StabilityText)
public:
    static QString notStable(const CalibrationAssistant::Live &live,
                             const AssistantSettings &settings);
};
