#pragma once

#include "features/calibration/buffertable.h"
#include "features/calibration/calibrationassistant.h"

#include <QCoreApplication>
#include <QString>

// The calibration window's words for the values its pages show, in the interface's language
// (a request's result and the store's problems have theirs beside their enums: describe()).
class CalibrationTexts {
    Q_DECLARE_TR_FUNCTIONS(CalibrationTexts)
public:
    static QString bufferName(BufferTable::Buffer buffer);
    static QString refusal(CalibrationAssistant::Refusal refusal);
};
