#pragma once

#include <QString>

class QWidget;
struct CalibrationRecord;

// Asks where to save a record's certificate (the documents folder by default) and in which
// language (the window's first, the other offered as a type of file), writes the PDF and opens
// it with the desktop's viewer; a failure says so in a box over parent. The path written, empty
// when none was.
QString saveAndOpenCertificate(QWidget *parent, const CalibrationRecord &record);
