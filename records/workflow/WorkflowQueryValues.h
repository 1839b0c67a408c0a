// Reading the columns of a result row as the workflow queries do: Null ids, counts and dates read 0.
#pragma once

#include "foundation/core/DateTime.h"
#include "sql/driver/SQL_Core.h"

#include <QString>
#include <QStringList>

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

/// COUNT of the rows of ATable whose AFalseColumns are all 0 and whose AColumn equals AID, every value a
/// parameter; 0 without a query for an id not above 0. Names are the program's own.
qint64 CountRowsWhere(TSQL_Core &ACore, const QString &ATable, const QString &AIdColumn,
    const QStringList &AFalseColumns, const QString &AColumn, qint64 AID);

} // namespace bcv
