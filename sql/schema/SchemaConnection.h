// What the schema code needs of a database connection: run a statement, read the rows of a query.
// The database driver implements it; so do the tests, over the client library.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace bcv {

/// One row of a query: each field as text, std::nullopt for Null.
using TSchemaRow = std::vector<std::optional<QString>>;

/// A connection to one database that the schema code borrows for the length of a call. Used by one
/// thread at a time. Both methods throw bcv::Exception (or a subclass) with the server's message
/// when the statement fails.
class ISchemaConnection
{
public:
    virtual ~ISchemaConnection() = default;

    /// Runs one statement, which may be a CREATE TRIGGER or CREATE PROCEDURE with a body.
    virtual void Execute(const QString &statement) = 0;
    /// The rows of a query, fields in the order of its select list.
    virtual std::vector<TSchemaRow> Query(const QString &sql) = 0;
};

} // namespace bcv
