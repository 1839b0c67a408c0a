// The creation of a new database at the program's schema version, written out from the schema
// description in either dialect.
#pragma once

#include "sql/schema/SchemaConnection.h"
#include "sql/schema/SchemaDescription.h"

#include <QStringList>

namespace bcv {

/// The settings row that marks a database whose creation has not finished: the creation script writes
/// it right after the settings table and turns it into the row "Tables" = version as its last statement.
inline constexpr const char *kSchemaCreationMarker = "SchemaCreation";

/// The statements that turn an empty database into one at `version`, in order: the settings table
/// with the row kSchemaCreationMarker, each other table with its primary key and its indexes, the seed
/// rows of the steps up to `version` (SchemaSeedRows.h), the change-log triggers, the stored procedure,
/// and the one UPDATE that turns the marker into the settings row "Tables" = version. Each entry is one
/// statement to be sent on its own (a CREATE TRIGGER or CREATE PROCEDURE with its body included),
/// without DELIMITER lines. Tables and columns of later versions
/// are left out, and so is a table none of whose columns of `version` is described. Pure; any thread. Throws
/// bcv::Exception when a described name is not a plain identifier.
QStringList SchemaCreationScript(TSchemaDialect dialect, int version = kSchemaVersion);

/// Runs the creation script on an empty database, statement by statement. Throws bcv::Exception
/// "Creating the database failed at statement N of M: <server message>" followed by the statement
/// when one fails; the statements before it stay applied (DDL is not transactional on MySQL), and
/// the database stays marked unfinished until the last statement has run.
void CreateSchema(ISchemaConnection &connection, TSchemaDialect dialect, int version = kSchemaVersion);

/// What a database holds, as far as the program's creation of it goes.
enum class TSchemaCreationState {
    Empty, ///< no tables: CreateSchema makes it the program's database
    Unfinished, ///< a creation that did not finish (the marker row, or an empty settings table alone)
    Created, ///< the settings row "Tables" and no marker: a finished database of some version
    Foreign, ///< tables, but neither the marker nor "Tables": not one of the program's databases
};

/// Looks at the tables of the connection's database and its settings rows; changes nothing. Throws
/// bcv::Exception with the server's message when a query fails.
TSchemaCreationState SchemaCreationState(ISchemaConnection &connection, TSchemaDialect dialect);

/// Brings an Empty or Unfinished database to `version` under the database's creation lock (MySQL
/// GET_LOCK, SQL Server sp_getapplock, held by the session; waits up to 10 minutes for another
/// workstation's creation): drops every table and the stored procedure an unfinished creation left,
/// then runs CreateSchema. Returns at once for a database that is Created by the time the lock is held,
/// which it never touches. Safe to interrupt and to call again. Throws bcv::Exception "The database is
/// not empty and was not left unfinished by the program; it is left as it is." for a Foreign database,
/// a message naming the other workstation's creation when the lock does not come, otherwise as
/// CreateSchema.
void CreateOrRecreateSchema(ISchemaConnection &connection, TSchemaDialect dialect, int version = kSchemaVersion);

/// The CREATE TABLE statement of a described table with its columns of `version` and its primary
/// key, without indexes. Pure; throws as SchemaCreationScript.
QString CreateTableStatement(TSchemaDialect dialect, const TSchemaTable &table, int version);
/// The statement that creates a described index (a unique constraint where the description says
/// so); long MySQL text columns are indexed by their prefix. Pure; throws as SchemaCreationScript.
QString CreateIndexStatement(TSchemaDialect dialect, const TSchemaTable &table, const TSchemaIndex &index);

/// The column definition as a CREATE TABLE lists it: name, type, NULL or NOT NULL, default, and the
/// identity clause.
QString ColumnDefinition(TSchemaDialect dialect, const TSchemaColumn &column);

} // namespace bcv
