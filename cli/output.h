#pragma once

#include "cli/recordingform.h"

#include <QJsonObject>
#include <QString>

#include <cstdio>

// What phcal-cli prints: results on stdout, its notes, hints and the line's traffic on
// stderr. Each line is flushed as it is written, so a script reading a pipe sees it at once.

void writeLine(FILE *stream, const QString &line);
// "phcal-cli: " and the line, on stderr.
void note(const QString &line);

// One result line: with --json the object, compact, else the plain text.
void emitResult(bool json, const QJsonObject &object, const QString &plain);

// The request and reply texts of the form's last exchange, as the window shows them.
QJsonObject exchangeObject(const WindowFields &form);
// The display slots a reply wrote: {"0": "7.00", ...} and "pH=7.00 temperature=...".
QJsonObject valuesObject(const RecordingForm::SlotWrites &values);
QString valuesLine(const RecordingForm::SlotWrites &values);

// deviceLabel: "COM4 (/dev/ttyUSB0)".
void reportDeviceLost(const QString &deviceLabel);
