#pragma once

#include "features/calibration/calibrationrecord.h"
#include "features/stream/writeerror.h"

#include <QCoreApplication>
#include <QString>

// The calibration certificate of one record: an A4 PDF with the record's fields, its two
// points, the verdict and lines to sign. Needs a QGuiApplication (it draws text).
class Certificate {
    Q_DECLARE_TR_FUNCTIONS(Certificate)
public:
    // The page drawn in memory, then the whole file written at once (writeWholeFile): a
    // full disk leaves no part of a PDF.
    static WriteError write(const CalibrationRecord &record, const QString &path);
    // The certificate's PDF.
    static QByteArray pdf(const CalibrationRecord &record);
    // "phcal-certificate-PH-101-20261231-1004.pdf": the default name of a record's file.
    static QString fileName(const CalibrationRecord &record);
};
