/*
 * Answers questions about the constant table data: names and defaults per dialect, and what exists
 * at a version. SchemaTables joins the family arrays into one list on first use, and
 * FindSchemaTable searches it; the member functions work on the entries' own pointers and keep no
 * state.
 */
#include "sql/schema/SchemaDescription.h"

#include "sql/schema/SchemaTableData.h"

#include <vector>

namespace bcv {

QString TSchemaColumn::NameIn(TSchemaDialect dialect) const
{
    return QString::fromLatin1(dialect == TSchemaDialect::MySQL && MySqlName ? MySqlName : Name);
}

QString TSchemaColumn::DefaultIn(TSchemaDialect dialect) const
{
    return QString::fromLatin1(dialect == TSchemaDialect::MySQL && MySqlDefault ? MySqlDefault : Default);
}

// NotNull and Identity both fall to the default branch.
bool TSchemaColumn::NotNullIn(TSchemaDialect dialect) const
{
    switch (Null) {
    case TSchemaNull::Nullable:
        return false;
    case TSchemaNull::NullableOnMSSQL:
        return dialect == TSchemaDialect::MySQL;
    default:
        return true;
    }
}

QString TSchemaIndex::NameOn(const char *table) const
{
    return Name ? QString::fromLatin1(Name) : IndexName(QString::fromLatin1(table), QString::fromLatin1(Columns));
}

bool TSchemaIndex::ExistsIn(TSchemaDialect dialect) const
{
    // Tests the flag of the opposite dialect: ixMySQLOnly rules an index out on SQL Server, and an
    // index with neither flag exists on both.
    return !(Flags & (dialect == TSchemaDialect::MSSQL ? ixMySQLOnly : ixMSSQLOnly));
}

const TSchemaColumn *TSchemaTable::Identity() const
{
    for (const TSchemaColumn &column : Columns)
        if (column.Null == TSchemaNull::Identity)
            return &column;
    return nullptr;
}

const TSchemaColumn *TSchemaTable::FindColumn(const QString &name) const
{
    // Either dialect's name matches, whichever database the caller works on.
    for (const TSchemaColumn &column : Columns)
        if (name.compare(QLatin1String(column.Name), Qt::CaseInsensitive) == 0
            || (column.MySqlName && name.compare(QLatin1String(column.MySqlName), Qt::CaseInsensitive) == 0))
            return &column;
    return nullptr;
}

QString TSchemaTable::PrimaryKeyConstraint() const
{
    return PrimaryKeyName ? QString::fromLatin1(PrimaryKeyName) : QStringLiteral("PK_") + QLatin1String(Name);
}

// An ixIndexStep index is absent at 204 even if all its columns exist; at 205 the columns decide.
bool TSchemaTable::IndexExistsAt(const TSchemaIndex &index, int version) const
{
    if (!ExistsAt(version))
        return false;
    // The index step runs once a database is at the program's version; older versions never had these.
    if ((index.Flags & ixIndexStep) && version < kSchemaVersion)
        return false;
    for (const QString &name : IndexColumnNames(QString::fromLatin1(index.Columns))) {
        const TSchemaColumn *column = FindColumn(name);
        if (!column || column->Since > version)
            return false;
    }
    return true;
}

std::span<const TSchemaTable> SchemaTables()
{
    // Built once; the family arrays are constant-initialised, so no order of start-up matters.
    static const std::vector<TSchemaTable> tables = [] {
        // The list is never changed after this, so pointers and references to its entries stay
        // valid; IsSettingsTable relies on their addresses.
        std::vector<TSchemaTable> all;
        for (auto family :
            {ClientSchemaTables, WorkflowSchemaTables, DocumentSchemaTables, EmailSchemaTables, CalendarSchemaTables,
                BillingSchemaTables, CustomFieldSchemaTables, SystemSchemaTables, UnreachedSchemaTables})
            for (const TSchemaTable &table : family())
                all.push_back(table);
        return all;
    }();
    return tables;
}

const TSchemaTable *FindSchemaTable(const QString &name)
{
    for (const TSchemaTable &table : SchemaTables())
        if (name.compare(QLatin1String(table.Name), Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

} // namespace bcv
