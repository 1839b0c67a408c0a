// Small query helpers shared by the problem and trigger records: equality conditions and the ids a
// condition selects.
#pragma once

#include "datacache/DBC_Factory.h"
#include "records/WorkflowWriteOperation.h"
#include "sql/driver/SQL_Parameters.h"

#include <QList>
#include <functional>

namespace bcv {

/// Appends "(field = :wN)" joined with AND.
inline void AddEquals(TSQL_WhereQueryBuilder &AWhere, const QString &AField, const Variant &AValue, TFieldType AType)
{
    AWhere.AddCondition(AField, AValue, AType, QStringLiteral("="), QStringLiteral("AND"));
}

/// The statement of the select builder made of the parts.
inline TSQL_Parameters SelectStatement(
    const QString &ASelect, const QString &AFrom, const TSQL_WhereQueryBuilder &AWhere)
{
    TSQL_SelectQueryBuilder builder;
    static_cast<TSQL_WhereQueryBuilder &>(builder) = AWhere;
    builder.SelectSQL = ASelect;
    builder.FromSQL = AFrom;
    TSQL_Parameters parameters;
    builder.GetParameters(parameters);
    return parameters;
}

/// The non-zero values of the id column AField over AFrom (with its joins) where AWhere holds, ascending.
inline QList<qint64> SelectIDs(
    TDBC_Factory *ADBC_Factory, const QString &AField, const QString &AFrom, const TSQL_WhereQueryBuilder &AWhere)
{
    TSQL_SelectQueryBuilder builder;
    static_cast<TSQL_WhereQueryBuilder &>(builder) = AWhere;
    builder.SelectSQL = QStringLiteral("SELECT ") + AField;
    builder.FromSQL = AFrom;
    builder.OrderBySQL = AField;
    TSQL_Parameters statement;
    builder.GetParameters(statement);
    QList<qint64> ids;
    ADBC_Factory->sqlIterate(statement, [&](TSQL_Query &AQuery) {
        const Variant value = AQuery.Field(0).Value();
        if (!value.IsNull() && value.ToInt64() != 0)
            ids.append(value.ToInt64());
    });
    return ids;
}

/// Runs AOperation for every id AIDs gives, in order, on the frame's worker (forking onto APool without
/// one); the ids are read on the worker.
inline void ForEachID(TStdThreadPool *APool, const QString &AWhat, const TWF_WriteFrame &AFrame,
    std::function<QList<qint64>()> AIDs, std::function<void(qint64 AID, const TWF_WriteFrame &AFrame)> AOperation)
{
    ForkOrRunWrite(APool, AFrame, AWhat,
        [ids = std::move(AIDs), operation = std::move(AOperation)](const TWF_WriteFrame &AWorkerFrame) {
            for (qint64 id : ids())
                operation(id, AWorkerFrame);
        });
}

} // namespace bcv
