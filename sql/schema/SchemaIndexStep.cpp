/*
 * Selects the flagged indexes that fit the dialect and schema version, writes a guarded CREATE
 * INDEX for each, and runs the resulting script.
 */
#include "sql/schema/SchemaIndexStep.h"

#include "foundation/core/Exception.h"
#include "sql/driver/SQL_Core.h"
#include "sql/schema/SchemaCreation.h"
#include "sql/schema/SchemaDescription.h"

namespace bcv {

void BuildIndexStep(TDBC_FactoryUpgradeScriptBuilder &ABuilder, int AVersion)
{
    const TSchemaDialect dialect = ABuilder.Dialect();
    using TGuard = TDBC_FactoryUpgradeScriptBuilder::TGuard;
    for (const TSchemaTable &table : SchemaTables()) {
        const QString tableName = QString::fromLatin1(table.Name);
        for (const TSchemaIndex &index : table.Indexes) {
            if (!(index.Flags & ixIndexStep) || !index.ExistsIn(dialect) || !table.IndexExistsAt(index, AVersion))
                continue;
            // An index on TASK_ID of TT_DOCS gets three guards: table present, column present,
            // index absent. A compound index adds one per column. Index columns must be described
            // in the table, since the FindColumn result is used directly.
            QList<TGuard> guards {{TDBC_FactoryUpgradeScriptBuilder::goTable, true, tableName, QString()}};
            for (const QString &column : IndexColumnNames(QString::fromLatin1(index.Columns)))
                guards.append({TDBC_FactoryUpgradeScriptBuilder::goColumn, true, tableName,
                    table.FindColumn(column)->NameIn(dialect)});
            guards.append({TDBC_FactoryUpgradeScriptBuilder::goIndex, false, tableName, index.NameOn(table.Name)});
            ABuilder.SQL_Guarded(guards, {CreateIndexStatement(dialect, table, index) + QLatin1Char(';')});
        }
    }
}

void RunIndexStep(TSQL_Core &AFramework)
{
    TDBC_FactoryUpgradeScriptBuilder builder;
    // Must be set before BuildIndexStep, which takes its dialect from the builder.
    builder.FSqlDriverType = static_cast<quint8>(AFramework.GetSqlDriverType());
    BuildIndexStep(builder, AFramework.TablesVersionDB());
    if (builder.Count() == 0)
        return;
    try {
        AFramework.ExecuteStatements(builder.Lines(), true, true, false);
    } catch (const std::exception &e) {
        // Errors from building the script arise outside the try and keep their own message.
        throw Exception(QStringLiteral("The indexes of the list queries could not be created: ")
            + QString::fromUtf8(e.what()).simplified());
    }
}

} // namespace bcv
