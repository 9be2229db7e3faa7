#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One point of a two-point calibration as it was taken.
struct CalibrationPoint {
    double nominal = 0;                       // the buffer's bottle value (9.18)
    std::optional<double> valueAtTemperature; // the buffer at the measured temperature (9.180)
    std::optional<double> temperature;        // degC, as the sensor read it
    bool outOfTable = false;                  // temperature outside 0-50 degC: the nearest end
    int raw = 0;                              // the raw reading taken
    std::optional<double> settleSeconds;      // from the start of the point to the first stable
    std::optional<double> spread;             // counts, over the window when taken
    std::optional<double> slopePerMinute;     // counts a minute, likewise
    bool beforeStable = false;                // taken, after a confirmation, while still moving

    bool operator==(const CalibrationPoint &other) const = default;
};

// One calibration of one sensor, as the records store and their files keep it.
struct CalibrationRecord {
    qint64 id = 0;    // the store's number; 0 until stored
    qint64 utcMs = 0; // when it was recorded, ms since the epoch
    QString programVersion;
    QString port;   // "COM4"
    QString device; // what COM4 stood for: "/dev/ttyUSB0", "tcp://10.0.0.5:502"
    int baud = 0;
    int address = 0;
    QString tag; // the sensor's tag on the plant ("PH-101")
    QString operatorName;
    QString bufferPair; // "9.18/4.01"
    CalibrationPoint alkaline;
    CalibrationPoint acid;
    QString coefficient; // as the computation wrote it ("2.004008")
    std::optional<int> wordWritten;
    std::optional<int> wordReadBack;
    bool verified = false;    // the word read back is the word written
    bool outsideHint = false; // the coefficient lies outside 0.2-5.0
    QString note;

    // The coefficient as a number; none for a text that is not one.
    std::optional<double> coefficientValue() const;

    bool operator==(const CalibrationRecord &other) const = default;
};

namespace CalibrationRecordFile {

// "2026-12-31T10:04:05.123+00:00": the record's time, UTC.
QString utcText(qint64 utcMs);
// One header row and one row per record: comma separated, a point as decimal separator,
// empty for a value not known, yes/no for flags.
QString csvHeader();
QString csvRow(const CalibrationRecord &record);
// Header and rows, each line ended.
QString csv(const QList<CalibrationRecord> &records);
// The record as a JSON object with the CSV's names, numbers as numbers (the coefficient too),
// null for a value not known.
QJsonObject json(const CalibrationRecord &record);

// Why a file is not records as csv() or json() wrote them.
struct ReadError {
    qsizetype line = 0; // where, from 1; 0 for the file as a whole
    QString what;       // in the interface's language; empty when it read

    bool ok() const { return what.isEmpty(); }
    // "line 3: alkaline_raw is not a whole number".
    QString describe() const;
};
// Records back from a file of csv() (its header and rows) or of json() objects, a line each:
// every field as it was written, the time and flags included; the id is the store's and is
// not read.
ReadError read(const QByteArray &file, QList<CalibrationRecord> *records);

} // namespace CalibrationRecordFile
