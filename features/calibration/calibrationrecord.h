#pragma once

#include <QDate>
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
    // As found: the pH the sensor showed in the buffer when the point was taken, before any
    // adjustment; none when no measurement brought it.
    std::optional<double> shownPh;
    QString lot;       // the buffer's lot; empty: not recorded
    QString lotExpiry; // its expiry date, "2027-06-30"; empty: not recorded

    // What the sensor showed minus the buffer at its temperature (its bottle value without
    // one); none without a shown pH.
    std::optional<double> error() const;

    bool operator==(const CalibrationPoint &other) const = default;
};

// The acceptance of a calibration against its limit: as found (the points before the write)
// and as left (the check after it).
enum class Acceptance {
    None,     // not judged: a record from before acceptance was kept
    Pass,     // found inside, left inside (whether the coefficient was written or not)
    Adjusted, // found outside, left inside
    Fail,     // left outside, or not checked
};
// "pass", "adjusted", "fail", or empty: the record's word, in every file and store.
QString acceptanceWord(Acceptance verdict);
Acceptance acceptanceOf(const QString &word);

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

    // As found and as left, judged against the acceptance limit.
    std::optional<int> foundWord; // the coefficient word the sensor held before the write
    // As left: a reading in a buffer after the write and read-back (nominal 0: none taken).
    CalibrationPoint check;
    double acceptLimit = 0.05; // pH, either side
    Acceptance verdict = Acceptance::None;
    int intervalDays = 180;  // until the next calibration is due
    QString expiredReason;   // why a buffer past its expiry was used anyway
    QString storedBy;        // who stored it: the login (SQLite), the database role (PostgreSQL)
    qint64 enteredUtcMs = 0; // when the store took this entry (a correction's own time)
    // A correction names the record it corrects and why; it is a record of its own.
    std::optional<qint64> corrects;
    QString correctionReason;

    // The chain that proves the store: this record's SHA-256 over its canonical content,
    // which holds the hash of the record before it.
    QString hash;         // hex, lower case
    QString previousHash; // empty for the first record of a store
    // Records from before the chain: when they were chained (the chain proves nothing about
    // them before that time); 0 for records chained as they were stored.
    qint64 chainedUtcMs = 0;
    QString provenanceHash; // an imported record: the hash it carried in the store it came from

    // As found inside the limit: every point has a shown pH within it.
    bool foundInside() const;
    // As left inside the limit: the check's error within it.
    bool leftInside() const;
    // The verdict these readings give.
    Acceptance judge() const;
    // When the next calibration is due: the calibration's time plus the interval.
    qint64 dueUtcMs() const;

    // The coefficient as a number; none for a text that is not one.
    std::optional<double> coefficientValue() const;

    bool operator==(const CalibrationRecord &other) const = default;
};

namespace CalibrationRecordFile {

// "2026-12-31T10:04:05.123+00:00": the record's time, UTC.
QString utcText(qint64 utcMs);
// The content a record's hash is taken over: every field of the files in their order (the
// hash itself left out), then previous_hash, as one JSON object without spaces in UTF-8;
// numbers in their shortest decimal form that reads back as the same number, times in UTC as
// "2026-12-31T10:04:05.123Z", unknown values as null.
QByteArray canonical(const CalibrationRecord &record);
// SHA-256 of canonical(record), hex.
QString hashOf(const CalibrationRecord &record);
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
