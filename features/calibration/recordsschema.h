#pragma once

#include <QStringList>

// The records' tables, one definition for both stores: each version a list of statements in
// which the kinds of column are named, spelled by each database as its own (a flag is an
// INTEGER in SQLite and a BOOLEAN in PostgreSQL). A new store runs every version in turn, an
// older one the versions it lacks: the same migrations in both.
namespace RecordsSchema {

enum class Dialect { SQLite, PostgreSQL };

constexpr int kVersion = 4;
// The version whose upgrade chains the records stored before it (hash and link each).
constexpr int kChainVersion = 4;

// The statements that take the schema from version - 1 to version (1 to kVersion). The
// records before the chain are chained between a version's tables and its guards: steps()
// gives the tables, guards() what is created once the records are whole (the triggers that
// refuse a change).
QStringList steps(Dialect dialect, int version);
QStringList guards(Dialect dialect, int version);

// PostgreSQL: the schema's version lives in a table of its own.
constexpr const char *kVersionTable = "phcal_schema";

// The SQL an administrator runs once on a new PostgreSQL database: the tables, the version,
// the role phcal_technician that may insert and read only, the triggers that refuse an
// UPDATE or DELETE for everyone and set who stored each record.
QString postgresqlScript();
// Its statements for the technicians' role: made where missing, granted insert and read.
QStringList postgresqlRoles();

} // namespace RecordsSchema
