// The rows the schema brings with it (settings, company settings, services, accounts, organisation
// link types, billing categories): the upgrade step that introduces each inserts it, and a database
// created at a later version gets the same rows from the same data.
#pragma once

#include "sql/schema/SchemaDialect.h"

#include <QList>
#include <QStringList>
#include <utility>

namespace bcv {

/// The INSERT that adds the row unless a row with the same values in the first AKeyCount columns
/// exists. The values are the program's own SQL literals (quoted texts, numbers, the server's clock
/// function); names must be plain identifiers. No closing ";". Pure; throws bcv::Exception for an
/// invalid identifier.
QString InsertMissingStatement(
    TSchemaDialect ADialect, const QString &ATable, const QList<std::pair<QString, QString>> &AValues, int AKeyCount);

/// A text as an SQL literal with its quotes doubled.
QString SqlTextLiteral(const QString &AText);

/// The statements that insert the missing seed rows of the versions AFrom to ATo, table by table and
/// in version order within a table, each without a closing ";". Account costs take the form of the
/// column at ATo (a decimal amount before 97, ten-thousandths from 97 on). Pure; any thread.
QStringList SeedRowStatements(TSchemaDialect ADialect, int AFrom, int ATo);

} // namespace bcv
