/*
 * Builds and runs one parameterized COUNT query, with the false-column conditions first and the id
 * condition last, all joined by AND.
 */
#include "records/workflow/WorkflowQueryValues.h"

namespace bcv {

qint64 CountRowsWhere(TSQL_Core &ACore, const QString &ATable, const QString &AIdColumn,
    const QStringList &AFalseColumns, const QString &AColumn, qint64 AID)
{
    if (AID <= 0)
        return 0;
    TSQL_SelectQueryBuilder builder;
    // COUNT over a column skips rows where it is NULL, so AIdColumn has to be a column that holds
    // a value in each row to be counted.
    builder.SelectSQL = QStringLiteral("SELECT COUNT([%1].[%2]) AS [RESULT]").arg(ATable, AIdColumn);
    builder.FromSQL = QStringLiteral("FROM [%1]").arg(ATable);
    const auto add = [&](const QString &AName, const Variant &AValue, TFieldType AType) {
        builder.AddCondition(
            QStringLiteral("[%1].[%2]").arg(ATable, AName), AValue, AType, QStringLiteral("="), QStringLiteral("AND"));
    };
    for (const QString &column : AFalseColumns)
        add(column, Variant(false), ftBoolean);
    add(AColumn, Variant(AID), ftLargeint);
    TSQL_Parameters parameters;
    builder.GetParameters(parameters);
    return IdOrZero(ACore.sqlGetValue(parameters));
}

} // namespace bcv
