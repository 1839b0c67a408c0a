// The schema code's view of one data-access connection: creation and comparison of a database
// through the program's own connection layer.
#pragma once

#include "sql/schema/SchemaConnection.h"

namespace bcv {

class TDbConnection;

/// Borrows a connection for the length of the schema call. One thread at a time. Throws EDbError
/// with the server's message when a statement fails.
class TDbSchemaConnection : public ISchemaConnection
{
public:
    explicit TDbSchemaConnection(TDbConnection &connection) : FConnection(connection) { }

    void Execute(const QString &statement) override;
    std::vector<TSchemaRow> Query(const QString &sql) override;

private:
    TDbConnection &FConnection;
};

} // namespace bcv
