/*
 * Runs schema statements and queries on the borrowed connection, copying each result set whole
 * into text rows before the caller sees any of it.
 */
#include "sql/schema/DbSchemaConnection.h"

#include "platform/dataaccess/DbConnection.h"
#include "platform/dataaccess/DbQuery.h"

namespace bcv {

void TDbSchemaConnection::Execute(const QString &statement)
{
    FConnection.ExecSql(statement);
}

std::vector<TSchemaRow> TDbSchemaConnection::Query(const QString &sql)
{
    TDbQuery query(&FConnection);
    query.SetSql(sql);
    std::vector<TSchemaRow> rows;
    for (query.Open(); !query.Eof(); query.Next()) {
        TSchemaRow row;
        row.reserve(query.FieldCount());
        for (int i = 0; i < query.FieldCount(); ++i) {
            const Variant value = query.Field(i).Value();
            // NULL becomes an empty optional, so callers can tell it from an empty string.
            row.push_back(value.IsNull() ? std::nullopt : std::optional<QString>(value.ToString()));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace bcv
