// The creation of a new database at the program's schema version, written out from the schema
// description in either dialect.
#pragma once

#include "sql/schema/SchemaConnection.h"
#include "sql/schema/SchemaDescription.h"

#include <QStringList>

namespace bcv {

/// The statements that turn an empty database into one at `version`, in order: each table with its
/// primary key and its indexes, the seed rows of the steps up to `version` (SchemaSeedRows.h), the
/// change-log triggers, the stored procedure, and the settings row "Tables" = version. Each entry is one statement to be sent on its own (a CREATE TRIGGER or CREATE
/// PROCEDURE with its body included), without DELIMITER lines. Tables and columns of later versions
/// are left out, and so is a table none of whose columns of `version` is described. Pure; any thread. Throws
/// bcv::Exception when a described name is not a plain identifier.
QStringList SchemaCreationScript(TSchemaDialect dialect, int version = kSchemaVersion);

/// Runs the creation script on an empty database, statement by statement. Throws bcv::Exception
/// "Creating the database failed at statement N of M: <server message>" followed by the statement
/// when one fails; the statements before it stay applied (DDL is not transactional on MySQL), so
/// the caller drops the database and starts again.
void CreateSchema(ISchemaConnection &connection, TSchemaDialect dialect, int version = kSchemaVersion);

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
