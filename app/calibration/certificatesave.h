#pragma once

class QWidget;
struct CalibrationRecord;

// Asks where to save a record's certificate (the documents folder by default), writes the PDF
// and opens it with the desktop's viewer; a failure says so in a box over parent.
void saveAndOpenCertificate(QWidget *parent, const CalibrationRecord &record);
