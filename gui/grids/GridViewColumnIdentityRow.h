// A result row as grid columns read it, answering its identity as well.
#pragma once

#include "gui/columns/GridViewColumnSqlRow.h"

namespace bcv {

/// The row's identity (TSQL_Fields::GetIdentityValue); 0 for Null or a row whose identity field is
/// missing. The fields are borrowed and must outlive the row.
class TGridViewColumnIdentityRow : public TGridViewColumnSqlRow
{
public:
    explicit TGridViewColumnIdentityRow(const TSQL_Fields &AFields)
        : TGridViewColumnSqlRow(AFields), FIdentityFields(AFields)
    { }

    qint64 GetIdentityValue() const override { return IdentityOf(FIdentityFields); }

    static qint64 IdentityOf(const TSQL_Fields &AFields)
    {
        if (AFields.IdentityIndex() < 0
            && (AFields.IdentityName().isEmpty() || !AFields.HasField(AFields.IdentityName())))
            return 0;
        return AFields.GetIdentityValue();
    }

private:
    const TSQL_Fields &FIdentityFields;
};

} // namespace bcv
