/*
 * Compares a live MySQL or MariaDB database with the table descriptions for one schema version and
 * returns the differences as readable lines. CompareSchema runs a TComparison, which first reads
 * tables, columns, indexes, triggers and procedures from information_schema into hashes and then
 * checks the descriptions against that snapshot. Names are matched through upper-case keys, so a
 * difference in case is not reported. Types, defaults and trigger bodies are brought to a common
 * spelling before they are compared. The checks share the loaded hashes and append to one list, so
 * loading has to come first; an empty list means that no difference was found.
 */
#include "sql/schema/SchemaComparison.h"

#include "sql/schema/ChangeLogTriggers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace bcv {

namespace {

// Names, defaults, nullability and index presence can depend on the dialect, so the descriptions
// are always asked for their MySQL form here.
constexpr TSchemaDialect kMySQL = TSchemaDialect::MySQL;

// A missing field and a database null both come back as an empty string. Callers that must tell
// null from empty text ask IsNull first.
QString Field(const TSchemaRow &row, size_t index)
{
    return index < row.size() && row[index] ? *row[index] : QString();
}

bool IsNull(const TSchemaRow &row, size_t index)
{
    return index >= row.size() || !row[index];
}

// Whatever goes into or is looked up in the live hashes passes through here; a raw name in mixed
// case would miss its entry.
QString Key(const QString &name)
{
    return name.toUpper();
}

struct TLiveColumn {
    QString Name;
    QString Type;
    bool Nullable = true;
    QString Default; // empty for none
    bool Identity = false;
};

struct TLiveIndex {
    QString Name;
    bool Unique = false;
    QStringList Columns; // "NAME" or "NAME(255)"
};

// Timing and Event are held in upper case, because they are compared directly with the words
// captured from the CREATE TRIGGER text.
struct TLiveTrigger {
    QString Name;
    QString Table;
    QString Timing;
    QString Event;
    QString Statement;
};

// MariaDB reports a column without default as Null and one whose default is null as the text NULL;
// text and date defaults are quoted.
QString LiveDefault(const TSchemaRow &row, size_t index)
{
    if (IsNull(row, index))
        return QString();
    QString value = Field(row, index);
    // This test comes before the quotes are removed, so a default that is the quoted text 'NULL'
    // stays a real default and only the bare word counts as none.
    if (value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QString();
    // The length check keeps a lone quote from being taken as both the opening and the closing
    // one. 'abc' becomes abc, and '' becomes empty, which equals having no default.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

QString ExpectedDefault(const TSchemaColumn &column)
{
    const QString value = column.DefaultIn(kMySQL);
    // A zero date and time default is stored as the zero date.
    if (column.Type == TSchemaType::DateTime && value == QLatin1String("0"))
        return QStringLiteral("0000-00-00 00:00:00");
    return value;
}

// Trims the text and turns each run of white space into one space, so line breaks and indentation
// do not make two trigger bodies differ.
QString Collapse(const QString &text)
{
    return text.simplified();
}

QString DescribeDefault(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("none") : value;
}

// Meant for a single Run: the hashes and the difference list are not cleared, so a second call
// would append each live column again and repeat findings. The connection is held by reference and
// must outlive the object.
class TComparison
{
public:
    TComparison(ISchemaConnection &connection, int version) : FConnection(connection), FVersion(version) { }

    QStringList Run()
    {
        Load();
        for (const TSchemaTable &table : SchemaTables())
            CompareTable(table);
        // Catches live tables that have no description at all. Tables that are described but too
        // new for the version are reported by CompareTable, so none is listed twice. The set has
        // no fixed order, so neither do these lines.
        for (const QString &key : FLiveTables) {
            const TSchemaTable *table = FindSchemaTable(key);
            if (!table)
                FDifferences << QStringLiteral("Unexpected table %1").arg(FLiveTableNames.value(key));
        }
        CompareTriggers();
        CompareProcedure();
        return FDifferences;
    }

private:
    void Load()
    {
        // The BASE TABLE filter leaves out views, so a view with the name of a described table
        // still counts as a missing table.
        for (const TSchemaRow &row :
            FConnection.Query(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'"))) {
            FLiveTables.insert(Key(Field(row, 0)));
            FLiveTableNames.insert(Key(Field(row, 0)), Field(row, 0));
        }
        // The sort by ORDINAL_POSITION matters: columns are appended as they arrive, and
        // CompareColumns takes the list order as the order in the table.
        for (const TSchemaRow &row : FConnection.Query(
                 QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA "
                                "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                "ORDER BY TABLE_NAME, ORDINAL_POSITION"))) {
            TLiveColumn column;
            column.Name = Field(row, 1);
            column.Type = NormalizeMySqlType(Field(row, 2));
            column.Nullable = Field(row, 3).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
            column.Default = LiveDefault(row, 4);
            column.Identity = Field(row, 5).contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
            FLiveColumns[Key(Field(row, 0))].append(column);
        }
        for (const TSchemaRow &row :
            FConnection.Query(QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME, SUB_PART "
                                             "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                             "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"))) {
            QList<TLiveIndex> &indexes = FLiveIndexes[Key(Field(row, 0))];
            const QString name = Field(row, 1);
            // The query gives one row per index column, sorted so that the rows of an index follow
            // each other; a change of name therefore starts a new index. An index on A and B
            // yields two rows and one entry with the columns A, B. NON_UNIQUE is 0 for a unique
            // index.
            if (indexes.isEmpty() || indexes.last().Name != name)
                indexes.append({name, Field(row, 2) == QLatin1String("0"), {}});
            QString column = Field(row, 3).toUpper();
            // SUB_PART is null when the whole column is indexed. Otherwise it is the prefix
            // length, so NAME with 255 becomes NAME(255), the form CompareIndexes builds for its
            // expected columns.
            if (!IsNull(row, 4))
                column += QStringLiteral("(%1)").arg(Field(row, 4));
            indexes.last().Columns << column;
        }
        for (const TSchemaRow &row : FConnection.Query(QStringLiteral(
                 "SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT "
                 "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()")))
            FLiveTriggers.insert(Key(Field(row, 0)),
                {Field(row, 0), Field(row, 1), Field(row, 2).toUpper(), Field(row, 3).toUpper(), Field(row, 4)});
        for (const TSchemaRow &row :
            FConnection.Query(QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES "
                                             "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE = 'PROCEDURE'")))
            FLiveProcedures.insert(Key(Field(row, 0)));
    }

    void CompareTable(const TSchemaTable &table)
    {
        const QString name = QString::fromLatin1(table.Name);
        const bool live = FLiveTables.contains(Key(name));
        // A table newer than the checked version should be absent. With CAL_EVENTS, introduced at
        // 190, and version 150, a live table is reported as unexpected and an absent one is fine;
        // either way its columns and indexes are not looked at.
        if (!table.ExistsAt(FVersion)) {
            if (live)
                FDifferences << QStringLiteral("Unexpected table %1 (schema version %2)").arg(name).arg(table.Since);
            return;
        }
        // One line for the missing table is enough; going on would report each of its columns and
        // indexes as well.
        if (!live) {
            FDifferences << QStringLiteral("Missing table %1").arg(name);
            return;
        }
        CompareColumns(table);
        CompareIndexes(table);
    }

    void CompareColumns(const TSchemaTable &table)
    {
        const QString tableName = QString::fromLatin1(table.Name);
        // liveByName points into this list, so the list must stay unchanged until the method ends.
        const QList<TLiveColumn> liveColumns = FLiveColumns.value(Key(tableName));
        QHash<QString, const TLiveColumn *> liveByName;
        for (const TLiveColumn &column : liveColumns)
            liveByName.insert(Key(column.Name), &column);

        QStringList expectedOrder;
        for (const TSchemaColumn &column : table.Columns) {
            const QString name = column.NameIn(kMySQL);
            const TLiveColumn *live = liveByName.value(Key(name));
            // A column from a later version may not be there yet. CA_OWNER, from version 167, is
            // reported at version 150 if it is live, and it takes no part in the order check.
            if (column.Since > FVersion) {
                if (live)
                    FDifferences << QStringLiteral("%1: unexpected column %2 (schema version %3)")
                                        .arg(tableName, name)
                                        .arg(column.Since);
                continue;
            }
            if (!live) {
                FDifferences << QStringLiteral("%1: missing column %2").arg(tableName, name);
                continue;
            }
            // Only columns present on both sides get this far, so a missing column is not reported
            // a second time as a wrong order.
            expectedOrder << Key(name);
            const QString where = tableName + QLatin1Char('.') + name;
            // The expected type goes through the same normalization as the live one did in Load;
            // without it, a different spelling of the same type would be a difference.
            const QString type = NormalizeMySqlType(MySQL_ColumnType(column.Type, column.Length));
            if (live->Type != type)
                FDifferences << QStringLiteral("%1: type is %2, expected %3").arg(where, live->Type, type);
            const bool notNull = column.NotNullIn(kMySQL);
            // The two flags have opposite meanings, so equal values are the mismatch: nullable
            // true with not null true, or both false.
            if (live->Nullable == notNull)
                FDifferences << QStringLiteral("%1: %2, expected %3")
                                    .arg(where,
                                        live->Nullable ? QStringLiteral("null allowed") : QStringLiteral("not null"),
                                        notNull ? QStringLiteral("not null") : QStringLiteral("null allowed"));
            const QString expectedDefault = ExpectedDefault(column);
            if (live->Default != expectedDefault)
                FDifferences << QStringLiteral("%1: default is %2, expected %3")
                                    .arg(where, DescribeDefault(live->Default), DescribeDefault(expectedDefault));
            const bool identity = column.Null == TSchemaNull::Identity;
            if (live->Identity != identity)
                FDifferences << QStringLiteral("%1: %2").arg(where,
                    identity ? QStringLiteral("not an identity column, expected auto-increment")
                             : QStringLiteral("auto-increment, expected none"));
        }
        // Collects the live order of the expected columns only, so extra columns do not disturb
        // the check. With A, B, C expected and A, X, C, B live, X is reported as unexpected and
        // the order as A, C, B instead of A, B, C.
        QStringList liveOrder;
        for (const TLiveColumn &column : liveColumns) {
            const TSchemaColumn *described = table.FindColumn(column.Name);
            if (!described)
                FDifferences << QStringLiteral("%1: unexpected column %2").arg(tableName, column.Name);
            else if (expectedOrder.contains(Key(column.Name)))
                liveOrder << Key(column.Name);
        }
        if (liveOrder != expectedOrder)
            FDifferences << QStringLiteral("%1: columns are in the order %2, expected %3")
                                .arg(tableName, liveOrder.join(QStringLiteral(", ")),
                                    expectedOrder.join(QStringLiteral(", ")));
    }

    // Turns the descriptions into the same TLiveIndex form that Load produces, so both sides can
    // be compared field by field, and then looks for leftovers on the live side.
    void CompareIndexes(const TSchemaTable &table)
    {
        const QString tableName = QString::fromLatin1(table.Name);
        QList<TLiveIndex> expected;
        // The primary key is not listed among a table's indexes; it is derived from the identity
        // column under MySQL's fixed name PRIMARY. Without this entry each primary key would be
        // reported as unexpected.
        if (const TSchemaColumn *identity = table.Identity())
            expected.append({QStringLiteral("PRIMARY"), true, {Key(identity->NameIn(kMySQL))}});
        for (const TSchemaIndex &index : table.Indexes) {
            // An index skipped here does not enter the expected names either, so if it is live
            // after all, the last loop reports it as unexpected.
            if (!index.ExistsIn(kMySQL) || !table.IndexExistsAt(index, FVersion))
                continue;
            TLiveIndex described {index.NameOn(table.Name), (index.Flags & ixUnique) != 0, {}};
            for (const QString &name : IndexColumnNames(QString::fromLatin1(index.Columns))) {
                const TSchemaColumn *column = table.FindColumn(name);
                // A name that matches no described column is used as written, without a prefix
                // length.
                QString text = Key(column ? column->NameIn(kMySQL) : name);
                if (column && NeedsMySqlIndexPrefix(column->Type, column->Length))
                    text += QStringLiteral("(%1)").arg(kMySqlIndexPrefix);
                described.Columns << text;
            }
            expected.append(described);
        }
        const QList<TLiveIndex> liveIndexes = FLiveIndexes.value(Key(tableName));
        QHash<QString, const TLiveIndex *> liveByName;
        for (const TLiveIndex &index : liveIndexes)
            liveByName.insert(Key(index.Name), &index);
        QSet<QString> expectedNames;
        for (const TLiveIndex &index : expected) {
            // Recorded before the live lookup, so the set holds the expected indexes whether or
            // not they were found.
            expectedNames.insert(Key(index.Name));
            const TLiveIndex *live = liveByName.value(Key(index.Name));
            if (!live) {
                FDifferences << QStringLiteral("%1: missing index %2").arg(tableName, index.Name);
                continue;
            }
            // The lists are compared in order, since an index on A, B serves other queries than
            // one on B, A. A different prefix length also counts as a difference.
            if (live->Columns != index.Columns)
                FDifferences << QStringLiteral("%1: index %2 is on (%3), expected (%4)")
                                    .arg(tableName, index.Name, live->Columns.join(QStringLiteral(", ")),
                                        index.Columns.join(QStringLiteral(", ")));
            if (live->Unique != index.Unique)
                FDifferences << QStringLiteral("%1: index %2 is %3, expected %4")
                                    .arg(tableName, index.Name,
                                        live->Unique ? QStringLiteral("unique") : QStringLiteral("not unique"),
                                        index.Unique ? QStringLiteral("unique") : QStringLiteral("not unique"));
        }
        for (const TLiveIndex &index : liveIndexes)
            if (!expectedNames.contains(Key(index.Name)))
                FDifferences << QStringLiteral("%1: unexpected index %2").arg(tableName, index.Name);
    }

    void CompareTriggers()
    {
        QSet<QString> expectedNames;
        for (const TSchemaTable &table : SchemaTables()) {
            // Missing tables have already been reported, so their triggers are passed over. A
            // table that is not tracked yet adds no expected names, so a change log trigger found
            // on CAL_ACCOUNTS at version 150 ends up as unexpected below.
            if (!table.ExistsAt(FVersion) || !table.TrackedAt(FVersion) || !FLiveTables.contains(Key(table.Name)))
                continue;
            const QString tableName = QString::fromLatin1(table.Name);
            // A tracked table must have an identity column, because its name goes straight into
            // the trigger target.
            const TChangeLogTarget target {tableName, table.Identity()->NameIn(kMySQL),
                QString::fromLatin1(table.ChangeLog.ChangeIdColumn), table.ChangeLog.EntityType};
            for (const TChangeLogTrigger &trigger : ChangeLogTriggers(kMySQL, target)) {
                expectedNames.insert(Key(trigger.Name));
                const TLiveTrigger live = FLiveTriggers.value(Key(trigger.Name));
                // The lookup returns a default-built trigger when the key is absent, and its empty
                // name marks that case.
                if (live.Name.isEmpty()) {
                    FDifferences << QStringLiteral("%1: missing trigger %2").arg(tableName, trigger.Name);
                    continue;
                }
                // "CREATE TRIGGER name BEFORE INSERT ON table FOR EACH ROW body"
                static const QRegularExpression form(
                    QStringLiteral(
                        "^CREATE TRIGGER \\S+ (BEFORE|AFTER) (INSERT|UPDATE|DELETE) ON \\S+ FOR EACH ROW (.*)$"),
                    QRegularExpression::DotMatchesEverythingOption);
                // Takes the generated statement apart into timing, event and body, since
                // information_schema reports these separately. The dot also matches line breaks,
                // so a body of several lines is captured whole. If the statement does not fit the
                // pattern, the captures are empty and the trigger is reported as different.
                const QRegularExpressionMatch match = form.match(trigger.Create);
                if (Key(live.Table) != Key(tableName) || live.Timing != match.captured(1)
                    || live.Event != match.captured(2) || Collapse(live.Statement) != Collapse(match.captured(3)))
                    FDifferences
                        << QStringLiteral("%1: trigger %2 differs from the description").arg(tableName, trigger.Name);
            }
        }
        // Covers the triggers of the whole database, so one on a table without a description is
        // reported too.
        for (const TLiveTrigger &live : FLiveTriggers)
            if (!expectedNames.contains(Key(live.Name)))
                FDifferences << QStringLiteral("Unexpected trigger %1 on %2").arg(live.Name, live.Table);
    }

    // Only the presence of the procedure is checked, at whatever version; its body and parameters
    // are not compared.
    void CompareProcedure()
    {
        const QString name = QString::fromLatin1(kTicketStatusProcedureName);
        if (!FLiveProcedures.contains(Key(name)))
            FDifferences << QStringLiteral("Missing stored procedure %1").arg(name);
    }

    ISchemaConnection &FConnection;
    const int FVersion;
    QSet<QString> FLiveTables;
    // Maps the upper-case key back to the spelling in the database, for use in messages.
    QHash<QString, QString> FLiveTableNames;
    QHash<QString, QList<TLiveColumn>> FLiveColumns;
    QHash<QString, QList<TLiveIndex>> FLiveIndexes;
    QHash<QString, TLiveTrigger> FLiveTriggers;
    QSet<QString> FLiveProcedures;
    QStringList FDifferences;
};

} // namespace

// Used on both live and expected types, so a new rule here affects both sides alike.
QString NormalizeMySqlType(const QString &type)
{
    // Some servers report int(11) where others report int. The pattern is anchored at the start
    // and drops the width only for int and bigint: int(11) unsigned becomes int unsigned, while
    // tinyint(1) and varchar(64) keep their numbers.
    static const QRegularExpression displayWidth(QStringLiteral("^(int|bigint)\\(\\d+\\)"));
    QString text = type.trimmed().toLower();
    text.replace(displayWidth, QStringLiteral("\\1"));
    // Dropping the first letter turns nvarchar(64) into varchar(64), the type name under which the
    // server reports such a column.
    if (text.startsWith(QLatin1String("nvarchar(")))
        text.remove(0, 1);
    // A bit type without a length means one bit, and the server reports it as bit(1).
    if (text == QLatin1String("bit"))
        text = QStringLiteral("bit(1)");
    return text;
}

QStringList CompareSchema(ISchemaConnection &connection, int version)
{
    return TComparison(connection, version).Run();
}

} // namespace bcv
