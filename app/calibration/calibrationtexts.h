#pragma once

#include "features/calibration/buffertable.h"
#include "features/calibration/calibrationassistant.h"
#include "features/calibration/calibrationstore.h"
#include "features/form/windowrequest.h"

#include <QCoreApplication>
#include <QString>

// The calibration window's words for the values its pages show, in the interface's language.
class CalibrationTexts {
    Q_DECLARE_TR_FUNCTIONS(CalibrationTexts)
public:
    static QString bufferName(BufferTable::Buffer buffer);
    static QString result(WindowRequest::Result result);
    static QString storeProblem(CalibrationStore::Problem problem);
    static QString refusal(CalibrationAssistant::Refusal refusal);
};
