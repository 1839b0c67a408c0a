// The script of one schema upgrade step: its lines, and the schema operations the steps use, each
// written out in the dialect of the connection and guarded by an existence test so that a step can
// run again after it ran in part.
#pragma once

#include "platform/dataaccess/FieldType.h"
#include "sql/schema/SchemaDialect.h"

#include <QString>
#include <QStringList>

namespace bcv {

/// A list of script lines (one statement or a piece of one each), run in order as one script by the
/// upgrade runner: the lines are joined by line breaks and split into statements at ";", with
/// "DELIMITER $$" … "DELIMITER ;" around MySQL bodies. The SQL_ operations write the dialect of
/// `FSqlDriverType`; the MSSQL_ and MySQL_ ones their own. Table, column and index names must be
/// plain identifiers (an index column text may join them with ", "); column definitions are the
/// caller's own program text and are inserted unchanged. Used by one thread at a time; not copyable.
/// Every operation throws bcv::Exception before it appends anything: "Invalid SQL driver code: " with
/// the code as a signed 8-bit number (an unset builder reports -1), "Unknown field type in
/// MSSQL_ColumnType" / "… MySQL_ColumnType", the default-type mismatches, an invalid identifier, or an
/// empty list.
class TDBC_FactoryUpgradeScriptBuilder
{
public:
    /// The driver code of a builder whose dialect was never set.
    static constexpr quint8 kNoDriver = 255;

    TDBC_FactoryUpgradeScriptBuilder() = default;
    /// The flag is accepted for the callers that pass it; the lines hold no objects.
    explicit TDBC_FactoryUpgradeScriptBuilder(bool AOwnsObjects) { Q_UNUSED(AOwnsObjects); }
    TDBC_FactoryUpgradeScriptBuilder(const TDBC_FactoryUpgradeScriptBuilder &) = delete;
    TDBC_FactoryUpgradeScriptBuilder &operator=(const TDBC_FactoryUpgradeScriptBuilder &) = delete;

    // ---- The string list.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() { FUpdateCount = qMax(0, FUpdateCount - 1); }
    int UpdateCount() const { return FUpdateCount; }
    void Add(const QString &ALine) { FLines.append(ALine); }
    void Clear() { FLines.clear(); }
    qsizetype Count() const { return FLines.size(); }
    const QStringList &Lines() const { return FLines; }
    /// The lines joined by CR LF.
    QString Text() const { return FLines.join(QStringLiteral("\r\n")); }

    /// 0 SQL Server, 1 MySQL, anything else no dialect.
    quint8 FSqlDriverType = kNoDriver;

    // ---- Column types and definitions; they read no builder state.
    static QString MSSQL_ColumnType(TFieldType AFieldType);
    static QString MySQL_ColumnType(TFieldType AFieldType);

    static QString MSSQL_NotNullColumn(const QString &AName, TFieldType AFieldType);
    static QString MySQL_NotNullColumn(const QString &AName, TFieldType AFieldType);
    static QString MSSQL_NullColumn(const QString &AName, TFieldType AFieldType);
    static QString MySQL_NullColumn(const QString &AName, TFieldType AFieldType);
    /// The integer form: the not-null definition with the value as default.
    static QString MSSQL_DefaultColumn(const QString &AName, TFieldType AFieldType, qint32 AValue);
    static QString MySQL_DefaultColumn(const QString &AName, TFieldType AFieldType, qint32 AValue);
    /// The flag form: "((1))"/"((0))" on SQL Server, "-1"/"0" on MySQL.
    static QString MSSQL_DefaultColumn(const QString &AName, TFieldType AFieldType, bool AValue);
    static QString MySQL_DefaultColumn(const QString &AName, TFieldType AFieldType, bool AValue);
    static QString MSSQL_NullCharColumn(const QString &AName, int ALength);
    static QString MySQL_NullCharColumn(const QString &AName, int ALength);

    QString SQL_NotNullColumn(const QString &AName, TFieldType AFieldType) const;
    QString SQL_NullColumn(const QString &AName, TFieldType AFieldType) const;
    QString SQL_DefaultColumn(const QString &AName, TFieldType AFieldType, qint32 AValue) const;
    QString SQL_DefaultColumn(const QString &AName, TFieldType AFieldType, bool AValue) const;
    QString SQL_NullCharColumn(const QString &AName, int ALength) const;

    /// The column name of a definition: the text before its first blank, without the surrounding
    /// backticks or square brackets; a definition without a blank is taken whole.
    static QString ColumnNameOfDefinition(const QString &ADefinition);

    // ---- Schema operations; each appends its guarded statements.
    void SQL_DropTable(const QString &ATable);
    void MSSQL_DropTable(const QString &ATable);
    void MySQL_DropTable(const QString &ATable);

    /// The table with its identity primary key and the definitions, then the index on the identity.
    void SQL_CreateTable(const QString &ATable, const QString &AIdentityColumn, const QStringList &AColumns);
    void MSSQL_CreateTable(const QString &ATable, const QString &AIdentityColumn, const QStringList &AColumns);
    void MySQL_CreateTable(const QString &ATable, const QString &AIdentityColumn, const QStringList &AColumns);

    /// Guarded by the last definition's column only: a list whose last column exists adds nothing.
    void SQL_AddTableColumns(const QString &ATable, const QStringList &AColumns);
    void MSSQL_AddTableColumns(const QString &ATable, const QStringList &AColumns);
    void MySQL_AddTableColumns(const QString &ATable, const QStringList &AColumns);

    /// Guarded by the last name only.
    void SQL_DropTableColumns(const QString &ATable, const QStringList &AColumns);
    void MSSQL_DropTableColumns(const QString &ATable, const QStringList &AColumns);
    void MySQL_DropTableColumns(const QString &ATable, const QStringList &AColumns);

    /// An index named by IndexName(table, columns). On MySQL a long text column of the described
    /// table is indexed by its first kMySqlIndexPrefix characters, which MariaDB requires.
    void SQL_CreateIndex(const QString &ATable, const QString &AColumns);
    void MSSQL_CreateIndex(const QString &ATable, const QString &AColumns);
    void MySQL_CreateIndex(const QString &ATable, const QString &AColumns);
    void SQL_CreateIndexes(const QString &ATable, const QStringList &AColumnTexts);
    void MSSQL_CreateIndexes(const QString &ATable, const QStringList &AColumnTexts);
    void MySQL_CreateIndexes(const QString &ATable, const QStringList &AColumnTexts);

    /// Guarded by the last name only.
    void SQL_DropIndexes(const QString &ATable, const QStringList &AIndexNames);
    void MSSQL_DropIndexes(const QString &ATable, const QStringList &AIndexNames);
    void MySQL_DropIndexes(const QString &ATable, const QStringList &AIndexNames);
    void SQL_DropIndex(const QString &ATable, const QString &AIndexName);
    void MSSQL_DropIndex(const QString &ATable, const QString &AIndexName);
    void MySQL_DropIndex(const QString &ATable, const QString &AIndexName);

    /// Runs only while the old column exists and the new one does not, so a repeated step skips it.
    /// AMySqlType is the column's full MySQL definition after the name ("longtext NULL").
    void SQL_RenameColumn(
        const QString &ATable, const QString &AOldName, const QString &ANewName, const QString &AMySqlType);
    void MSSQL_RenameColumn(const QString &ATable, const QString &AOldName, const QString &ANewName);
    void MySQL_RenameColumn(
        const QString &ATable, const QString &AOldName, const QString &ANewName, const QString &AMySqlType);

    /// The change-log triggers of the table (and first, with AAddChangeIdColumn, its nullable 64-bit
    /// change-id column); each trigger is dropped before it is created.
    void SQL_AddDbcmtTriggers(const QString &ATable, const QString &AIdentityColumn, const QString &AChangeIdColumn,
        int AEntityType, bool AAddChangeIdColumn);
    void MSSQL_AddDbcmtTriggers(const QString &ATable, const QString &AIdentityColumn, const QString &AChangeIdColumn,
        int AEntityType, bool AAddChangeIdColumn);
    void MySQL_AddDbcmtTriggers(const QString &ATable, const QString &AIdentityColumn, const QString &AChangeIdColumn,
        int AEntityType, bool AAddChangeIdColumn);

    /// The statement that fills the UTC column from the server-time column where it is null; appends
    /// nothing.
    QString SQL_ConvertServerTzToUtc(
        const QString &ATable, const QString &AServerColumn, const QString &AUtcColumn) const;

    // ---- Guards around statements of a step's own; each appends the guard and the statements.
    /// What a guard tests.
    enum TGuardObject : quint8 { goTable, goColumn, goIndex };
    struct TGuard {
        TGuardObject Object;
        bool Exists; ///< the statements run when the object exists (true) or is missing (false)
        QString Table;
        QString Name; ///< the column or index; empty for a table
    };
    /// The statements run only when every guard holds. On SQL Server the guard is an IF before one
    /// statement (several are wrapped in BEGIN … END); on MySQL a temporary procedure holds the test
    /// and the statements.
    void SQL_Guarded(const QList<TGuard> &AGuards, const QStringList &AStatements);

    /// The dialect of FSqlDriverType; throws "Invalid SQL driver code: " for another code.
    TSchemaDialect Dialect() const;

private:
    void Guarded(TSchemaDialect ADialect, const QList<TGuard> &AGuards, const QStringList &AStatements);
    void AddDbcmtTriggers(TSchemaDialect ADialect, const QString &ATable, const QString &AIdentityColumn,
        const QString &AChangeIdColumn, int AEntityType, bool AAddChangeIdColumn);

    QStringList FLines;
    int FUpdateCount = 0;
};

} // namespace bcv
