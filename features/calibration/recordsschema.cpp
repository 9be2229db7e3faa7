/*
 * Builds the SQL text that creates and upgrades the record tables, as lists of statements for a
 * caller to run; nothing here opens a database. Each step is kept once with placeholders, which
 * spelled() turns into the dialect asked for. steps() gives a version's tables and guards() the
 * triggers that follow, so the older records can still be given their hashes in between. For
 * PostgreSQL, postgresqlScript() joins every version, the version table and the role's grants into
 * one transaction.
 */
#include "features/calibration/recordsschema.h"

#include <initializer_list>
#include <iterator>

namespace RecordsSchema {

namespace {

// The statements of each version with the kinds of column as {id} (the record's number),
// {flag}, {real}, {ref} (a record's number elsewhere) and {no} (a flag's false).
const std::initializer_list<const char *> kSteps[] = {
    // 1: the records and their two points.
    {"CREATE TABLE calibration ("
     " id {id},"
     " utc TEXT NOT NULL,"
     " program_version TEXT NOT NULL,"
     " port TEXT NOT NULL,"
     " baud INTEGER NOT NULL,"
     " address INTEGER NOT NULL,"
     " tag TEXT NOT NULL,"
     " operator TEXT NOT NULL,"
     " buffer_pair TEXT NOT NULL,"
     " coefficient TEXT NOT NULL,"
     " word_written INTEGER,"
     " word_read_back INTEGER,"
     " verified {flag} NOT NULL,"
     " outside_hint {flag} NOT NULL)",
     "CREATE TABLE point ("
     " calibration_id {ref} NOT NULL REFERENCES calibration (id),"
     " kind TEXT NOT NULL CHECK (kind IN ('alkaline', 'acid')),"
     " nominal {real} NOT NULL,"
     " value_at_temperature {real},"
     " temperature {real},"
     " raw INTEGER NOT NULL,"
     " settle_s {real},"
     " spread {real},"
     " slope_per_min {real},"
     " before_stable {flag} NOT NULL,"
     " PRIMARY KEY (calibration_id, kind))"},
    // 2: a note per record, the out-of-table mark per point, the list by tag.
    {"ALTER TABLE calibration ADD COLUMN note TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE point ADD COLUMN out_of_table {flag} NOT NULL DEFAULT {no}",
     "CREATE INDEX calibration_by_tag ON calibration (tag, utc)"},
    // 3: the device the COM label stood for.
    {"ALTER TABLE calibration ADD COLUMN device TEXT NOT NULL DEFAULT ''"},
    // 4: as found and as left with their verdict, buffer lots, the interval, who stored it,
    // corrections, and the chain of hashes.
    {"ALTER TABLE point ADD COLUMN shown_ph {real}",
     "ALTER TABLE point ADD COLUMN lot TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE point ADD COLUMN lot_expiry TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE calibration ADD COLUMN found_word INTEGER",
     // The check after the write; none of it for a record without one.
     "ALTER TABLE calibration ADD COLUMN check_nominal {real}",
     "ALTER TABLE calibration ADD COLUMN check_value_at_temperature {real}",
     "ALTER TABLE calibration ADD COLUMN check_temperature {real}",
     "ALTER TABLE calibration ADD COLUMN check_out_of_table {flag}",
     "ALTER TABLE calibration ADD COLUMN check_raw INTEGER",
     "ALTER TABLE calibration ADD COLUMN check_settle_s {real}",
     "ALTER TABLE calibration ADD COLUMN check_spread {real}",
     "ALTER TABLE calibration ADD COLUMN check_slope_per_min {real}",
     "ALTER TABLE calibration ADD COLUMN check_before_stable {flag}",
     "ALTER TABLE calibration ADD COLUMN check_shown_ph {real}",
     "ALTER TABLE calibration ADD COLUMN check_lot TEXT",
     "ALTER TABLE calibration ADD COLUMN check_lot_expiry TEXT",
     "ALTER TABLE calibration ADD COLUMN accept_limit {real} NOT NULL DEFAULT 0.05",
     "ALTER TABLE calibration ADD COLUMN acceptance TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE calibration ADD COLUMN interval_days INTEGER NOT NULL DEFAULT 180",
     "ALTER TABLE calibration ADD COLUMN expired_reason TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE calibration ADD COLUMN stored_by TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE calibration ADD COLUMN entered_utc TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE calibration ADD COLUMN corrects {ref} REFERENCES calibration (id)",
     "ALTER TABLE calibration ADD COLUMN correction_reason TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE calibration ADD COLUMN chained_utc TEXT",
     "ALTER TABLE calibration ADD COLUMN provenance_hash TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE calibration ADD COLUMN previous_hash TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE calibration ADD COLUMN hash TEXT",
     // Records from before were entered when they were made.
     "UPDATE calibration SET entered_utc = utc WHERE entered_utc = ''"},
};
// Ties the list to kVersion, so a step added without raising the version does not compile. A
// change of schema belongs in a new step: a database already at a version does not run that
// version's statements again.
static_assert(std::size(kSteps) == kVersion);

// Fills in the placeholders by plain text replacement: " verified {flag} NOT NULL" becomes "
// verified BOOLEAN NOT NULL" in PostgreSQL. A new kind of column needs its own line here, or its
// braces reach the database as they stand.
QString spelled(Dialect dialect, const char *statement)
{
    const bool pg = dialect == Dialect::PostgreSQL;
    QString s = QString::fromLatin1(statement);
    // SQLite numbers the records itself and does not reuse a number. The PostgreSQL column has no
    // default, so an insert there must bring its id, which phcal_follow_chain() then checks.
    s.replace(QLatin1String("{id}"), pg ? QLatin1String("BIGINT PRIMARY KEY")
                                        : QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
    // Has to match the type of {id} without its key, since these columns refer to calibration
    // (id).
    s.replace(QLatin1String("{ref}"), pg ? QLatin1String("BIGINT") : QLatin1String("INTEGER"));
    s.replace(QLatin1String("{flag}"), pg ? QLatin1String("BOOLEAN") : QLatin1String("INTEGER"));
    // PostgreSQL does not accept the integer 0 as the default of a BOOLEAN column.
    s.replace(QLatin1String("{no}"), pg ? QLatin1String("false") : QLatin1String("0"));
    s.replace(QLatin1String("{real}"),
              pg ? QLatin1String("DOUBLE PRECISION") : QLatin1String("REAL"));
    return s;
}

// Nothing stored is ever changed or removed, whoever asks: a correction is a record of its own.
const char kRefusal[] = "phcal records are append-only: store a correction instead";

} // namespace

// Versions count from 1 and the list from 0, so version 2 reads kSteps[1] and gives three
// statements. A version outside 1 to kVersion gives an empty list. The order matters: point refers
// to calibration, which must exist first.
QStringList steps(Dialect dialect, int version)
{
    QStringList out;
    if (version < 1 || version > kVersion)
        return out;
    for (const char *statement : kSteps[version - 1])
        out << spelled(dialect, statement);
    return out;
}

// Gives triggers for the chain version alone and an empty list for the others. They must be
// created after that version's steps and after the older records are chained: both update rows of
// calibration, which these triggers refuse.
QStringList guards(Dialect dialect, int version)
{
    if (version != kChainVersion)
        return {};
    QStringList out;
    if (dialect == Dialect::SQLite) {
        // A SQLite trigger takes one kind of change, so two tables and two changes make four
        // triggers, such as calibration_no_update and point_no_delete. RAISE(ABORT) undoes the
        // statement that fired it and reports the refusal as its error.
        for (const char *table : {"calibration", "point"})
            for (const char *change : {"UPDATE", "DELETE"})
                out << QStringLiteral("CREATE TRIGGER %1_no_%2 BEFORE %3 ON %1 BEGIN"
                                      " SELECT RAISE(ABORT, '%4'); END")
                           .arg(QLatin1String(table), QString::fromLatin1(change).toLower(),
                                QLatin1String(change), QLatin1String(kRefusal));
        return out;
    }
    // A PostgreSQL trigger calls a function, so the functions come before the triggers that name
    // them. This one serves both tables and raises whatever the change, so it needs no RETURN.
    out << QStringLiteral("CREATE FUNCTION phcal_refuse_change() RETURNS trigger LANGUAGE plpgsql"
                          " AS $$ BEGIN RAISE EXCEPTION '%1' USING ERRCODE = 'P0001'; END $$")
               .arg(QLatin1String(kRefusal));
    // A record follows the last one, whatever a client sends (one that took no lock cannot
    // fork the chain), and the role that inserted it is the server's word, never the client's.
    out << QStringLiteral(
               "CREATE FUNCTION phcal_follow_chain() RETURNS trigger LANGUAGE plpgsql AS $$"
               " DECLARE last_id BIGINT; last_hash TEXT; BEGIN"
               " SELECT id, hash INTO last_id, last_hash FROM calibration ORDER BY id DESC LIMIT 1;"
               " IF NEW.id <> coalesce(last_id, 0) + 1"
               " OR NEW.previous_hash IS DISTINCT FROM coalesce(last_hash, '') THEN"
               " RAISE EXCEPTION '%1: record % does not follow the chain', NEW.id"
               " USING ERRCODE = 'P0001'; END IF;"
               " NEW.stored_by := current_user; RETURN NEW; END $$")
               .arg(QLatin1String(kRefusal));
    // Replaces the empty default of version 4. The insert trigger sets the same value over
    // anything the client sent.
    out << QStringLiteral("ALTER TABLE calibration ALTER COLUMN stored_by SET DEFAULT "
                          "current_user");
    // After record 7, the next insert must have id 8 and the hash of 7 as its previous_hash; in an
    // empty table it must have id 1 and an empty one. IS DISTINCT FROM in the function makes a
    // NULL previous_hash fail too, where <> would yield NULL and let it pass.
    out << QStringLiteral("CREATE TRIGGER calibration_follows_chain BEFORE INSERT ON calibration"
                          " FOR EACH ROW EXECUTE FUNCTION phcal_follow_chain()");
    for (const char *table : {"calibration", "point"}) {
        out << QStringLiteral("CREATE TRIGGER %1_append_only BEFORE UPDATE OR DELETE ON %1"
                              " FOR EACH ROW EXECUTE FUNCTION phcal_refuse_change()")
                   .arg(QLatin1String(table));
        // TRUNCATE fires no row triggers, so the one above would not stop it; it needs a trigger
        // for the whole statement.
        out << QStringLiteral("CREATE TRIGGER %1_no_truncate BEFORE TRUNCATE ON %1"
                              " FOR EACH STATEMENT EXECUTE FUNCTION phcal_refuse_change()")
                   .arg(QLatin1String(table));
    }
    return out;
}

// The tables and the version table must exist before these statements run, as the grants name
// them. The revoke comes first, then the role gets back just what it needs.
QStringList postgresqlRoles()
{
    const QString version = QLatin1String(kVersionTable);
    // CREATE ROLE has no IF NOT EXISTS, hence the block. Roles are shared by all databases of a
    // server, so another database may already have made this one.
    return {QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                           "'phcal_technician') THEN CREATE ROLE phcal_technician NOLOGIN; END "
                           "IF; END $$"),
            QStringLiteral("REVOKE ALL ON calibration, point, %1 FROM PUBLIC").arg(version),
            QStringLiteral("GRANT SELECT, INSERT ON calibration, point TO phcal_technician"),
            QStringLiteral("GRANT SELECT ON %1 TO phcal_technician").arg(version)};
}

QString postgresqlScript()
{
    QStringList out;
    out << QStringLiteral("-- phcal records, schema version %1: run once, as the database's "
                          "owner, on a new database")
               .arg(kVersion);
    // PostgreSQL can roll back created tables, triggers and roles, so a statement that fails
    // leaves no half-made schema behind.
    out << QStringLiteral("BEGIN;");
    // The same order as an upgrade, version by version and tables before guards. A new database
    // has no records to chain in between. The statements come without a closing semicolon, which
    // is added here.
    for (int v = 1; v <= kVersion; ++v)
        for (const QStringList &list :
             {steps(Dialect::PostgreSQL, v), guards(Dialect::PostgreSQL, v)})
            for (const QString &s : list)
                out << s + QLatin1Char(';');
    out << QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL);")
               .arg(QLatin1String(kVersionTable));
    out << QStringLiteral("INSERT INTO %1 VALUES (%2);")
               .arg(QLatin1String(kVersionTable))
               .arg(kVersion);
    out << QStringLiteral("-- Technicians insert and read, nothing else; give each a login of "
                          "their own in the role:");
    // Stays a comment in the script, so no login is made. The role itself is NOLOGIN and only
    // carries the grants.
    out << QStringLiteral("--   CREATE ROLE li LOGIN PASSWORD '...' IN ROLE phcal_technician;");
    for (const QString &s : postgresqlRoles())
        out << s + QLatin1Char(';');
    out << QStringLiteral("COMMIT;");
    // The line breaks are needed: an SQL comment runs to the end of its line and would swallow the
    // statement after it.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace RecordsSchema
