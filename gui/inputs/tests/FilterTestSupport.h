// Shared pieces of the filter-view tests: the rows a condition selects on the real server, and the
// stored value of a view after its common header.
#pragma once

#include "gui/BarMenuFilterManager.h"
#include "sql/driver/SQL_Core.h"
#include "sql/driver/SQL_Parameters.h"

#include <QBuffer>
#include <functional>

namespace bcv::test {

/// The ROW_NO values, in order, of the rows of ATable that the conditions AAddConditions adds select.
inline QList<int> SelectedRows(
    TSQL_Core &ACore, const QString &ATable, const std::function<void(TSQL_SelectQueryBuilder &)> &AAddConditions)
{
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral("SELECT [ROW_NO]");
    builder.FromSQL = QStringLiteral("FROM [") + ATable + QLatin1Char(']');
    builder.OrderBySQL = QStringLiteral("[ROW_NO]");
    AAddConditions(builder);
    TSQL_Parameters statement;
    builder.GetParameters(statement);
    TSQL_QueryPtr query = ACore.CreateQuery();
    ACore.sqlOpen(*query, statement);
    QList<int> rows;
    for (; !query->Eof(); query->Next())
        rows << query->FieldByName(QStringLiteral("ROW_NO")).Value().ToInt32();
    return rows;
}

/// The numbers of the rows 0 .. ACount-1 that AAccept accepts.
inline QList<int> AcceptedRows(int ACount, const std::function<bool(int)> &AAccept)
{
    QList<int> rows;
    for (int i = 0; i < ACount; ++i)
        if (AAccept(i))
            rows << i;
    return rows;
}

/// What the view stores after the common header (version, filter ID, type: 13 bytes).
inline QByteArray StoredValue(TBarMenuFilterView *AView)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    AView->SaveToStream(buffer);
    return buffer.data().mid(13);
}

inline void LoadValue(TBarMenuFilterView *AView, const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    AView->LoadFromStream(buffer);
}

} // namespace bcv::test
