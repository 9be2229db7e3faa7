#pragma once

#include "cli/clitext.h"
#include "features/calibration/calibrationrecord.h"
#include "features/form/windowfields.h"
#include "files/writeerror.h"
#include "modbus/exchange.h"

#include <QJsonObject>
#include <QString>

#include <chrono>

#include <cstdio>

// What phcal-cli prints: results on stdout, its notes, hints and the line's traffic on
// stderr. Each line is flushed as it is written, so a script reading a pipe sees it at once.
// Standard output is written by its descriptor, a line in one write(2), and every write is
// checked: a result that did not reach it is a failure of the run (exit 4).

// Bytes on standard output, all of them.
WriteError writeOut(const QByteArray &bytes);
// Text for a person on stderr, in the locale's encoding, flushed: a question, a line that is
// rewritten in place.
void writeText(FILE *stream, const QString &text);
// A line on stderr (where a failure has nowhere else to be told).
void writeLine(FILE *stream, const QString &line);
// "phcal-cli: " and the line, on stderr.
void note(const QString &line);
// "hint: " and the line, on stderr.
void hint(const QString &line);
// The last note written: what a failure said, for its JSON object.
QString lastNote();

// One result line on stdout: with --json the object, compact, else the plain text.
WriteError emitResult(bool json, const QJsonObject &object, const QString &plain);
// The exit status of a write: Ok, or IoFailed (the code of a file that cannot be written)
// after a note of what failed.
int reported(const WriteError &error);
// With --json, a run that failed ends with {"error": its last note, "exit": status}.
void emitFailure(bool json, int status);

// The request and reply of an exchange: the texts the window shows in txtCommand and
// txtState, the reply's time (ISO 8601, ms, UTC offset) and its verdict.
QJsonObject exchangeObject(const WindowFields &form, const Exchange &reply);
// A number the window shows ("2.000") as a JSON number; null for a text that is none.
QJsonValue jsonNumber(const QString &shown);
// The JSON key of a display slot's quantity ("ph"), as the data log's column names it; empty for
// another.
QString valueKey(Reading::Quantity quantity);

// What came instead of a sound reply: "a reply with a wrong CRC", "a reply from address 7",
// "only 3 bytes came: 01 03 04".
QString unsoundText(const Exchange &reply);
// Sound replies came after their wait had ended: say so, and that a longer --timeout (now
// timeout) would hear them.
QString lateRepliesHint(qint64 count, std::chrono::milliseconds timeout);

// The whole wait of a request, beyond its time on the line: the allowance given, and what
// the port adds ("400 ms (300 ms and 100 ms for the network)", "300 ms").
QString waitText(std::chrono::milliseconds allowance, std::chrono::milliseconds added,
                 bool network);

// deviceLabel: "COM4 (/dev/ttyUSB0)".
void reportDeviceLost(const QString &deviceLabel);
// "the sensor answered with exception 02 (illegal data address)" and a hint.
void reportException(const Exchange &reply);

// A calibration record on one line, as calibrate and records print it: "record 1: PH-101
// address 1, 9.18/4.01, raw 2000/1000, coefficient 2.004008, word 200 read back 200, verified".
QString recordLine(const CalibrationRecord &record);
// The text with every control character and line separator written as an escape (\n, \t,
// \x7F), so a line stays one line whatever a stored text holds.
QString oneLine(const QString &text);
