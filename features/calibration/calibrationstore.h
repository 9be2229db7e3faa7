#pragma once

#include "features/calibration/calibrationrecord.h"

#include <QList>
#include <QString>

#include <optional>

// What the records list is narrowed to; an empty member does not narrow.
struct RecordFilter {
    QString tag;                // exactly this tag
    std::optional<int> address; // exactly this address
};

// The calibration records: one SQLite database (Qt SQL, QSQLITE) in the application data
// folder. PRAGMA user_version is the schema version; an older file is brought up to date in
// one transaction, step by step; a newer one is left untouched. WAL journal, foreign keys on,
// each record written in one transaction. A file that cannot be used is never rewritten: the
// store says why and keeps away from it.
class CalibrationStore {
public:
    static constexpr int kSchemaVersion = 3;

    enum class Problem {
        None,
        Locked,      // another program holds the database
        ReadOnly,    // the file or its folder cannot be written
        Corrupt,     // not a database, or a damaged one
        NewerSchema, // written by a newer version of this program
        CannotOpen,  // the folder cannot be made, or the file not opened
        DiskFull,    // the disk took no more, or failed a read or write: the file is intact
        Refused,     // the record was refused for another reason
        Missing,     // there is no store to read (only a calibration or an import makes one)
        OlderSchema, // an older schema that this program may not bring up to date
    };
    struct Status {
        Problem problem = Problem::None;
        QString detail; // SQLite's own words, for the message
        bool ok() const { return problem == Problem::None; }
    };

    // The database of phcal and phcal-cli: calibration.sqlite in phcal's application data
    // folder.
    static QString defaultPath();

    // busyTimeoutMs: how long a write waits for another program's lock before it gives up.
    explicit CalibrationStore(QString path = defaultPath(), int busyTimeoutMs = 3000);
    ~CalibrationStore();
    CalibrationStore(const CalibrationStore &) = delete;
    CalibrationStore &operator=(const CalibrationStore &) = delete;

    QString path() const { return m_path; }
    // Reading a store that is not there is an error rather than an empty store made on the spot
    // (a mistyped name would look like no calibrations).
    void setMakeWhenMissing(bool make) { m_makeWhenMissing = make; }
    // Opened read-only: the file or its folder cannot be written by this user.
    bool readOnly() const { return m_readOnly; }
    // Opens the file (making it and its folder when missing) and brings an older schema up to
    // date. Any later call opens it first when needed.
    Status open();
    // The schema version found when opened; 0 before.
    int foundVersion() const { return m_foundVersion; }

    // Stores one record with its two points in one transaction; its new id in *id.
    Status add(const CalibrationRecord &record, qint64 *id = nullptr);
    // The records the filter lets through, newest first.
    Status list(const RecordFilter &filter, QList<CalibrationRecord> *records);
    Status record(qint64 id, std::optional<CalibrationRecord> *record);

private:
    Status fail(Problem fallback, const class QSqlError &error) const;
    Status readVersion();
    // Under one write lock: the version read again, and every step it lacks.
    Status migrate();

    QString m_path;
    QString m_connection;
    int m_busyTimeoutMs;
    bool m_open = false;
    bool m_makeWhenMissing = true;
    bool m_readOnly = false;
    int m_foundVersion = 0;
};

// The problem in a sentence for the operator, in the interface's language: the one text of the
// windows and the command-line tool. Only damage gets the advice to restore the file.
QString describe(CalibrationStore::Problem problem);
// The problem and SQLite's own words after it, when there are any.
QString describe(const CalibrationStore::Status &status);
