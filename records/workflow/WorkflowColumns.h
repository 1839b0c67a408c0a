// The column table both workflow template caches declare their rows from: one entry per column with its
// type, initial value, index field and the schema version from which it exists.
#pragma once

#include "foundation/core/Variant.h"
#include "platform/dataaccess/FieldType.h"
#include "sql/rows/ClassSQL_Record.h"

#include <QLatin1String>

namespace bcv {

template<class C> struct TWF_CachedColumn {
    const char *Name;
    TFieldType Type;
    Variant Initial;
    int C::*Index;
    int FromVersion; ///< 0: every version
};

/// Declares the columns the schema version has, in table order, fixing the controller's index fields.
template<class C, std::size_t N>
void DeclareColumns(TSQL_Record &ARecord, C &AController, const TWF_CachedColumn<C> (&AColumns)[N], int AVersion)
{
    for (const TWF_CachedColumn<C> &column : AColumns)
        if (AVersion >= column.FromVersion)
            ARecord.AddField(QLatin1String(column.Name), column.Type, column.Initial, AController.*column.Index);
}

/// Sets every index field of the table to -1.
template<class C, std::size_t N> void ClearColumnIndexes(C &AController, const TWF_CachedColumn<C> (&AColumns)[N])
{
    for (const TWF_CachedColumn<C> &column : AColumns)
        AController.*column.Index = -1;
}

} // namespace bcv
