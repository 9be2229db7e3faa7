#pragma once

#include "features/calibration/calibrationrecord.h"
#include "files/writeerror.h"
#include "translations/language.h"

#include <QString>

// The calibration certificate of one record: an A4 PDF with the record's fields, its two
// points, the verdict and lines to sign, in Chinese (the reference) or English, whatever the
// interface speaks. Needs a QGuiApplication (it draws text).
class Certificate {
public:
    // The page drawn in memory, then the whole file written at once (writeWholeFile): a
    // full disk leaves no part of a PDF.
    static WriteError write(const CalibrationRecord &record, const QString &path,
                            Language language = Language::Chinese);
    // The certificate's PDF.
    static QByteArray pdf(const CalibrationRecord &record, Language language = Language::Chinese);
    // A text of the certificate in the language of the one being drawn.
    static QString tr(const char *source, const char *disambiguation = nullptr, int n = -1);
    // "phcal-certificate-PH-101-20261231-1004.pdf": the default name of a record's file.
    static QString fileName(const CalibrationRecord &record);
};
