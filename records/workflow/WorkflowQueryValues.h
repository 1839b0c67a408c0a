// Reading the columns of a result row as the workflow queries do: Null ids, counts and dates read 0.
#pragma once

#include "foundation/core/DateTime.h"
#include "sql/driver/SQL_Driver.h"

#include <QString>

namespace bcv {

inline qint64 IdOrZero(const Variant &AValue)
{
    return AValue.IsNull() ? 0 : AValue.ToInt64();
}

inline qint64 FieldID(TSQL_Query &ARow, const char *AName)
{
    return IdOrZero(ARow.FieldByName(QLatin1String(AName)).Value());
}

inline TDateTime FieldDate(TSQL_Query &ARow, const char *AName)
{
    const Variant value = ARow.FieldByName(QLatin1String(AName)).Value();
    return value.IsNull() ? 0 : value.ToDateTime();
}

inline QString FieldText(TSQL_Query &ARow, const char *AName)
{
    const Variant value = ARow.FieldByName(QLatin1String(AName)).Value();
    return value.IsNull() ? QString() : value.ToString();
}

} // namespace bcv
