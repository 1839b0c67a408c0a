// The writer with which the upgrade steps put their schema changes and statements into the builder,
// in the builder's dialect, taking columns, tables and indexes from the schema description. Used
// only by the step files.
#pragma once

#include "foundation/core/Exception.h"
#include "sql/driver/SQL_Core.h"
#include "sql/schema/ClassDBC_FactoryUpgradeScriptBuilder.h"
#include "sql/schema/SchemaCreation.h"
#include "sql/schema/SchemaDescription.h"
#include "sql/schema/SchemaSeedRows.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace bcv::upgradesteps {

// A column the step defines itself: one the description does not hold under this name or with
// this form at the step's version.
inline TSchemaColumn Column(const char *name, TSchemaType type, int length = 0,
    TSchemaNull null = TSchemaNull::Nullable, const char *def = nullptr)
{
    return {name, type, length, null, def, 0, nullptr, nullptr};
}

inline TSchemaColumn Renamed(TSchemaColumn column, const char *name)
{
    column.Name = name;
    column.MySqlName = nullptr;
    return column;
}

// What a step writes, in one dialect, into the builder.
class TStepWriter
{
public:
    TStepWriter(TDBC_FactoryUpgradeScriptBuilder &ABuilder, int AVersion)
        : B(ABuilder), D(ABuilder.Dialect()), V(AVersion)
    { }

    bool MSSQL() const { return D == TSchemaDialect::MSSQL; }

    static const TSchemaTable &Table(const char *table)
    {
        const TSchemaTable *described = FindSchemaTable(QString::fromLatin1(table));
        if (!described)
            throw Exception(QStringLiteral("Table %1 is not described").arg(QLatin1String(table)));
        return *described;
    }
    static TSchemaColumn Described(const char *table, const char *column)
    {
        const TSchemaColumn *described = Table(table).FindColumn(QString::fromLatin1(column));
        if (!described)
            throw Exception(
                QStringLiteral("Column %1.%2 is not described").arg(QLatin1String(table), QLatin1String(column)));
        return *described;
    }

    // ---- Columns.
    void Add(const char *table, std::initializer_list<TSchemaColumn> columns)
    {
        QStringList definitions;
        for (const TSchemaColumn &column : columns)
            definitions << ColumnDefinition(D, column);
        B.SQL_AddTableColumns(QString::fromLatin1(table), definitions);
    }
    void AddDescribed(const char *table, std::initializer_list<const char *> names)
    {
        QStringList definitions;
        for (const char *name : names)
            definitions << ColumnDefinition(D, Described(table, name));
        B.SQL_AddTableColumns(QString::fromLatin1(table), definitions);
    }
    void Drop(const char *table, std::initializer_list<const char *> names)
    {
        QStringList list;
        for (const char *name : names)
            list << QString::fromLatin1(name);
        B.SQL_DropTableColumns(QString::fromLatin1(table), list);
    }
    // The column's MySQL definition after its name, which a rename restates.
    static QString MySqlForm(const TSchemaColumn &column)
    {
        const QString definition = ColumnDefinition(TSchemaDialect::MySQL, Renamed(column, "X"));
        return definition.mid(definition.indexOf(QLatin1Char(' ')) + 1);
    }
    void Rename(const char *table, const char *oldName, const TSchemaColumn &column)
    {
        B.SQL_RenameColumn(QString::fromLatin1(table), QString::fromLatin1(oldName), QString::fromLatin1(column.Name),
            MySqlForm(column));
    }
    // Changes the type and nullability of existing columns (and on MySQL the default). SQL Server
    // alters one column per statement and keeps defaults in constraints of their own.
    void Alter(const char *table, const QList<TSchemaColumn> &columns)
    {
        const QString name = QString::fromLatin1(table);
        if (MSSQL()) {
            for (const TSchemaColumn &column : columns)
                B.Add(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3%4;")
                          .arg(QuoteName(D, name), QuoteName(D, QString::fromLatin1(column.Name)),
                              ColumnType(D, column.Type, column.Length),
                              column.NotNullIn(D) ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL")));
            return;
        }
        QStringList changes;
        for (const TSchemaColumn &column : columns)
            changes << QStringLiteral("MODIFY COLUMN ") + ColumnDefinition(D, column);
        B.Add(QStringLiteral("ALTER TABLE %1 %2;").arg(QuoteName(D, name), changes.join(QStringLiteral(", "))));
    }
    void AlterDescribed(const char *table, std::initializer_list<const char *> names)
    {
        QList<TSchemaColumn> columns;
        for (const char *name : names)
            columns << Described(table, name);
        Alter(table, columns);
    }
    // SQL Server keeps a column's default in a named constraint, which must go before the column
    // changes or goes.
    void DropDefaultConstraint(const char *table, const char *constraint)
    {
        if (!MSSQL())
            return;
        CheckIdentifier(QString::fromLatin1(constraint));
        B.Add(QStringLiteral("IF (OBJECT_ID(N'%1') IS NOT NULL) ALTER TABLE %2 DROP CONSTRAINT %3;")
                  .arg(QLatin1String(constraint), QuoteName(D, QString::fromLatin1(table)),
                      QuoteName(D, QString::fromLatin1(constraint))));
    }

    // ---- Tables and indexes.
    // The described table with its columns and indexes of this version; `adjusted` replaces or adds
    // columns whose form at this version differs from the description's.
    void CreateTable(const char *table, std::initializer_list<TSchemaColumn> adjusted = {})
    {
        const TSchemaTable &described = Table(table);
        std::vector<TSchemaColumn> columns(described.Columns.begin(), described.Columns.end());
        for (TSchemaColumn change : adjusted) {
            change.Since = V;
            auto same = std::find_if(columns.begin(), columns.end(),
                [&](const TSchemaColumn &c) { return qstrcmp(c.Name, change.Name) == 0; });
            if (same != columns.end())
                *same = change;
            else
                columns.push_back(change);
        }
        TSchemaTable atVersion = described;
        atVersion.Columns = columns;
        B.SQL_Guarded({{TDBC_FactoryUpgradeScriptBuilder::goTable, false, QString::fromLatin1(table), QString()}},
            {CreateTableStatement(D, atVersion, V) + QLatin1Char(';')});
        for (const TSchemaIndex &index : described.Indexes) {
            if (!index.ExistsIn(D) || !described.IndexExistsAt(index, V))
                continue;
            B.SQL_Guarded({{TDBC_FactoryUpgradeScriptBuilder::goIndex, false, QString::fromLatin1(table),
                              index.NameOn(described.Name)}},
                {CreateIndexStatement(D, atVersion, index) + QLatin1Char(';')});
        }
    }
    // Indexes on the column texts, each under its described name and form where the description
    // holds one for this dialect (the builder's name otherwise: an index that a later step drops).
    void Index(const char *table, std::initializer_list<const char *> columnTexts)
    {
        const TSchemaTable &described = Table(table);
        for (const char *text : columnTexts) {
            const QString wanted = QString::fromLatin1(text).simplified();
            const auto same
                = std::find_if(described.Indexes.begin(), described.Indexes.end(), [&](const TSchemaIndex &i) {
                      return i.ExistsIn(D)
                          && QString::fromLatin1(i.Columns).simplified().compare(wanted, Qt::CaseInsensitive) == 0;
                  });
            if (same == described.Indexes.end()) {
                B.SQL_CreateIndex(QString::fromLatin1(table), wanted);
                continue;
            }
            B.SQL_Guarded({{TDBC_FactoryUpgradeScriptBuilder::goIndex, false, QString::fromLatin1(table),
                              same->NameOn(described.Name)}},
                {CreateIndexStatement(D, described, *same) + QLatin1Char(';')});
        }
    }
    // An index on a column that a later step renames (and whose index it drops): only where the
    // column still has the old name, as a database created from the description has the new one.
    void IndexOnOldColumn(const char *table, const char *column)
    {
        const QString name = QString::fromLatin1(table);
        const QString index = IndexName(name, QString::fromLatin1(column));
        B.SQL_Guarded({{TDBC_FactoryUpgradeScriptBuilder::goColumn, true, name, QString::fromLatin1(column)},
                          {TDBC_FactoryUpgradeScriptBuilder::goIndex, false, name, index}},
            {QStringLiteral("CREATE INDEX %1 ON %2 (%3);")
                    .arg(QuoteName(D, index), QuoteName(D, name), QuoteName(D, QString::fromLatin1(column)))});
    }
    // The change-log column and triggers the description gives the table.
    void Track(const char *table)
    {
        const TSchemaTable &described = Table(table);
        B.SQL_AddDbcmtTriggers(QString::fromLatin1(table), described.Identity()->NameIn(D),
            QString::fromLatin1(described.ChangeLog.ChangeIdColumn), described.ChangeLog.EntityType, true);
    }
    void DropIndex(const char *table, const char *index)
    {
        B.SQL_DropIndex(QString::fromLatin1(table), QString::fromLatin1(index));
    }

    // ---- Rows.
    void Exec(const QString &statement) { B.Add(statement); }
    void Exec(const QString &mssql, const QString &mysql) { B.Add(MSSQL() ? mssql : mysql); }
    // An UPDATE of `table` (as `alias`) over joined tables: UPDATE … FROM on SQL Server, UPDATE … JOIN
    // on MySQL.
    void JoinUpdate(
        const char *table, const char *alias, const QString &set, const QString &joins, const QString &where)
    {
        const QString a = QString::fromLatin1(alias);
        const QString t = QString::fromLatin1(table);
        if (MSSQL())
            B.Add(QStringLiteral("UPDATE %1 SET %2 FROM %3 %1 %4 WHERE %5;").arg(a, set, t, joins, where));
        else
            B.Add(QStringLiteral("UPDATE %3 %1 %4 SET %2 WHERE %5;").arg(a, set, t, joins, where));
    }
    // Inserts the row unless a row with the same key values exists. The values are the program's
    // own literals (texts quoted, numbers as they are).
    void InsertMissing(const char *table, const QList<std::pair<const char *, QString>> &values, int keyCount)
    {
        QList<std::pair<QString, QString>> named;
        for (const auto &value : values)
            named.append({QString::fromLatin1(value.first), value.second});
        B.Add(InsertMissingStatement(D, QString::fromLatin1(table), named, keyCount) + QLatin1Char(';'));
    }
    static QString Text(const QString &text) { return SqlTextLiteral(text); }
    // The seed rows the description's data gives this version.
    void SeedRows()
    {
        for (const QString &statement : SeedRowStatements(D, V, V))
            B.Add(statement + QLatin1Char(';'));
    }
    void Setting(const char *name, const QString &value)
    {
        InsertMissing("Settings", {{"Name", Text(QString::fromLatin1(name))}, {"Value", Text(value)}}, 1);
    }
    void DeleteLayouts(std::initializer_list<const char *> paths)
    {
        QStringList texts;
        for (const char *path : paths)
            texts << Text(QString::fromLatin1(path));
        B.Add(
            QStringLiteral("DELETE FROM TT_GUI_LAYOUTS WHERE LT_PATH IN (%1);").arg(texts.join(QStringLiteral(", "))));
    }
    // The described procedure as it stands at this version, replacing the one in place.
    void ReplaceTicketStatusProcedure()
    {
        QString text = TicketStatusProcedure(D, V);
        if (MSSQL()) {
            text.replace(0, 6, QStringLiteral("ALTER"));
            B.Add(text + QLatin1Char(';'));
            return;
        }
        B.Add(QStringLiteral("DROP PROCEDURE IF EXISTS `%1`;").arg(QLatin1String(kTicketStatusProcedureName)));
        B.Add(QStringLiteral("DELIMITER $$"));
        B.Add(text + QStringLiteral(" $$"));
        B.Add(QStringLiteral("DELIMITER ;"));
    }

    TDBC_FactoryUpgradeScriptBuilder &B;
    const TSchemaDialect D;
    const int V;
};

using enum TSchemaType;
inline constexpr TSchemaNull NotNull = TSchemaNull::NotNull;

void BuildSteps2To99(TStepWriter &w, int version);
void BuildSteps100To169(TStepWriter &w, int version);
/// Steps 170 to 205 and the unreached ones; 170 and 186 run their migrations on the framework.
void BuildSteps170To1005(TSQL_Core &framework, TStepWriter &w, int version);

} // namespace bcv::upgradesteps
