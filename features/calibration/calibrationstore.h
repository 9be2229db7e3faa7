#pragma once

#include "features/calibration/calibrationrecord.h"
#include "features/calibration/recordsschema.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// What the records list is narrowed to; an empty member does not narrow.
struct RecordFilter {
    QString tag;                // exactly this tag
    std::optional<int> address; // exactly this address
};

// The calibration records: one SQLite database (Qt SQL, QSQLITE) in the application data
// folder, or a PostgreSQL database a team shares (QPSQL), named by a libpq URI
// (postgresql://user@host:port/database?host=/socket/folder&sslmode=...), with the same
// schema and migrations (RecordsSchema). Records are appended, never changed: each carries
// the SHA-256 of its canonical content and the hash of the one before it, taken under the
// store's write lock (BEGIN IMMEDIATE; in PostgreSQL an advisory lock) so two programs
// storing at once never fork the chain. PRAGMA user_version is the schema version; an older file is
// brought up to date in one transaction, step by step; a newer one is left untouched. WAL journal,
// foreign keys on, each record written in one transaction. A file that cannot be used is never
// rewritten: the store says why and keeps away from it.
class CalibrationStore {
public:
    static constexpr int kSchemaVersion = RecordsSchema::kVersion;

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
        AppendOnly,  // a change or removal refused: records are only ever added
        // PostgreSQL
        Unreachable,    // the server refused the connection, or is not there
        Authentication, // the login was not accepted
        NoSchema,       // the database has no records tables (or is not there)
        NoRights,       // the login may not read or insert records
        ConnectionLost, // the connection broke: nothing was half-stored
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

    static bool isPostgresUrl(const QString &location);
    bool shared() const { return m_dialect == Dialect::PostgreSQL; }
    QString path() const { return m_path; }
    // The location for a message: a URL without its password.
    QString shownLocation() const;
    // PostgreSQL: the owner's --migrate may make or upgrade the schema; anyone else is told.
    void setMigrateAllowed(bool allowed) { m_migrateAllowed = allowed; }
    // PostgreSQL: a password typed by the operator (else libpq's PGPASSWORD or ~/.pgpass).
    void setPassword(const QString &password) { m_password = password; }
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

    // Stores one record with its two points in one transaction, linked to the last one; its
    // new id in *id. Its number, link, hash, who stored it and when are the store's.
    Status add(const CalibrationRecord &record, qint64 *id = nullptr);
    // The record the last add() stored, as the store holds it (its hash too).
    const CalibrationRecord &lastStored() const { return m_lastStored; }
    // The records the filter lets through, newest first.
    Status list(const RecordFilter &filter, QList<CalibrationRecord> *records);
    Status record(qint64 id, std::optional<CalibrationRecord> *record);
    // Every record in the order stored: the chain.
    Status chain(QList<CalibrationRecord> *records);

private:
    enum class Dialect { SQLite, PostgreSQL };
    Status fail(Problem fallback, const class QSqlError &error) const;
    Status failPostgres(Problem fallback, const class QSqlError &error) const;
    Status openSqlite();
    Status openPostgres();
    // Begins a transaction that holds the store's write lock to its end.
    Status lockForWriting(class QSqlQuery &q);
    Status chainUnchained();
    Status query(const QString &where, const QVariantList &values, const QString &order,
                 QList<CalibrationRecord> *records);
    Status readVersion();
    // Under one write lock: the version read again, and every step it lacks.
    Status migrate();

    QString m_path;
    QString m_connection;
    int m_busyTimeoutMs;
    Dialect m_dialect;
    bool m_migrateAllowed = false;
    QString m_password;
    QString m_storedBy;
    CalibrationRecord m_lastStored;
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
