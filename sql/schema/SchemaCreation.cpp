/*
 * Builds the creation of a database as a list of SQL statements and runs it, with a marker row in
 * the settings table recording that the work is still open. CreateOrRecreateSchema takes the
 * creation lock, asks SchemaCreationState what the database holds, clears away an unfinished
 * creation and calls CreateSchema, which executes SchemaCreationScript one statement at a time.
 * Building the script needs no connection. The order of the script and the order of the drops both
 * matter: they keep the marker present for as long as other tables may be half made.
 */
#include "sql/schema/SchemaCreation.h"

#include "foundation/core/Exception.h"
#include "sql/schema/ChangeLogTriggers.h"
#include "sql/schema/SchemaSeedRows.h"

#include <algorithm>

namespace bcv {

namespace {

QString Quote(TSchemaDialect dialect, const QString &name)
{
    return QuoteName(dialect, name);
}

// The default text must parse as a whole 64-bit number, so "1.5" or a word throws instead of
// reaching the SQL. "0" becomes " DEFAULT ((0))" on SQL Server, the form in which that server
// itself stores a numeric default, and " DEFAULT 0" on MySQL.
QString DefaultClause(TSchemaDialect dialect, const TSchemaColumn &column)
{
    const QString value = column.DefaultIn(dialect);
    if (value.isEmpty())
        return QString();
    bool numeric = false;
    value.toLongLong(&numeric);
    if (!numeric) // defaults are numeric literals; anything else is a fault in the description
        throw Exception(QStringLiteral("Invalid default in schema SQL: ") + value);
    return dialect == TSchemaDialect::MSSQL ? QStringLiteral(" DEFAULT ((%1))").arg(value)
                                            : QStringLiteral(" DEFAULT ") + value;
}

} // namespace

QString CreateTableStatement(TSchemaDialect dialect, const TSchemaTable &table, int version)
{
    const QString name = QString::fromLatin1(table.Name);
    QStringList lines {QStringLiteral("CREATE TABLE %1 (").arg(Quote(dialect, name))};
    QStringList definitions;
    // Columns keep the order of the description, less those of later versions: CF_TEMPLATES gets
    // eight columns at version 168 and eleven at 196.
    for (const TSchemaColumn &column : table.Columns)
        if (column.Since <= version)
            definitions << ColumnDefinition(dialect, column);
    // A table without an identity column gets no key. The constraint name goes to SQL Server
    // alone, because MySQL calls every primary key PRIMARY.
    if (const TSchemaColumn *identity = table.Identity()) {
        const QString id = Quote(dialect, identity->NameIn(dialect));
        definitions << (dialect == TSchemaDialect::MSSQL
                ? QStringLiteral("CONSTRAINT %1 PRIMARY KEY CLUSTERED (%2 ASC)")
                      .arg(Quote(dialect, table.PrimaryKeyConstraint()), id)
                : QStringLiteral("PRIMARY KEY (%1)").arg(id));
    }
    lines << definitions.join(QStringLiteral(",\n"));
    lines << (dialect == TSchemaDialect::MSSQL ? QStringLiteral(") ON [PRIMARY]") : QStringLiteral(")"));
    return lines.join(QLatin1Char('\n'));
}

QString CreateIndexStatement(TSchemaDialect dialect, const TSchemaTable &table, const TSchemaIndex &index)
{
    const QString tableName = Quote(dialect, QString::fromLatin1(table.Name));
    QStringList columns;
    for (const QString &name : IndexColumnNames(QString::fromLatin1(index.Columns))) {
        // The column text may use either dialect's name; FindColumn accepts both, and NameIn then
        // yields the one this dialect's table was created with.
        const TSchemaColumn *column = table.FindColumn(name);
        if (!column)
            throw Exception(QStringLiteral("Index column %1 not in table %2").arg(name, tableName));
        QString text = Quote(dialect, column->NameIn(dialect));
        // MySQL limits the length of an index key and refuses a text or blob column without a
        // prefix length, so such columns are indexed by their first kMySqlIndexPrefix characters.
        if (dialect == TSchemaDialect::MySQL && NeedsMySqlIndexPrefix(column->Type, column->Length))
            text += QStringLiteral("(%1)").arg(kMySqlIndexPrefix);
        columns << text;
    }
    const QString indexName = QuoteName(dialect, index.NameOn(table.Name), true);
    // Tested before ixUnique, so an index with both flags becomes a constraint. MySQL accepts the
    // same statement and makes a unique index of it.
    if (index.Flags & ixConstraint)
        return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 UNIQUE (%3)")
            .arg(tableName, indexName, columns.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg((index.Flags & ixUnique) ? QStringLiteral("UNIQUE ") : QString(), indexName, tableName,
            columns.join(QStringLiteral(", ")));
}

QString ColumnDefinition(TSchemaDialect dialect, const TSchemaColumn &column)
{
    const QString name = Quote(dialect, column.NameIn(dialect));
    const QString type = ColumnType(dialect, column.Type, column.Length);
    // An identity column takes no default clause. MySQL accepts AUTO_INCREMENT only on a key
    // column, which holds because CreateTableStatement puts the primary key into the same
    // statement.
    if (column.Null == TSchemaNull::Identity)
        return dialect == TSchemaDialect::MSSQL ? QStringLiteral("%1 %2 IDENTITY(1,1) NOT NULL").arg(name, type)
                                                : QStringLiteral("%1 %2 NOT NULL AUTO_INCREMENT").arg(name, type);
    // NULL is spelled out because SQL Server otherwise lets session settings decide whether the
    // column takes nulls.
    return name + QLatin1Char(' ') + type
        + (column.NotNullIn(dialect) ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL"))
        + DefaultClause(dialect, column);
}

namespace {

// The description must hold a table named Settings, as the result is dereferenced directly. The
// reference stays valid because SchemaTables keeps its list for the whole program.
const TSchemaTable &SettingsTable()
{
    return *FindSchemaTable(QStringLiteral("Settings"));
}

// The settings table's name and its name and value columns, quoted.
struct TSettingsNames {
    QString Table, Name, Value;
};

// Taken by position: the first described column of the settings table must be the name and the
// second the value.
TSettingsNames SettingsNames(TSchemaDialect dialect)
{
    const TSchemaTable &settings = SettingsTable();
    return {Quote(dialect, QString::fromLatin1(settings.Name)), Quote(dialect, settings.Columns[0].NameIn(dialect)),
        Quote(dialect, settings.Columns[1].NameIn(dialect))};
}

// Compares addresses, so it works only for a reference into the list of SchemaTables; a copy of
// the settings table would not be recognised.
bool IsSettingsTable(const TSchemaTable &table)
{
    return &table == &SettingsTable();
}

} // namespace

// The one settings row carries the state throughout: for version 205 it starts as
// ('SchemaCreation', 'unfinished') and the closing UPDATE makes it ('Tables', '205'). A statement
// added after that UPDATE would run on a database already taken for finished.
QStringList SchemaCreationScript(TSchemaDialect dialect, int version)
{
    // The settings table and the marker first, so that an interrupted creation is known as one.
    const TSettingsNames names = SettingsNames(dialect);
    QStringList script {CreateTableStatement(dialect, SettingsTable(), version),
        QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('%4', 'unfinished')")
            .arg(names.Table, names.Name, names.Value, QLatin1String(kSchemaCreationMarker))};
    for (const TSchemaTable &table : SchemaTables()) {
        if (!table.ExistsAt(version) || IsSettingsTable(table))
            continue;
        // A table none of whose columns of that version is described (the old mail table before step
        // 10) cannot be created from the description; it is left out.
        if (std::none_of(table.Columns.begin(), table.Columns.end(),
                [&](const TSchemaColumn &column) { return column.Since <= version; }))
            continue;
        script << CreateTableStatement(dialect, table, version);
        // Indexes follow their own table at once. At version 168 CF_TEMPLATES comes without its
        // two timestamp indexes, whose columns arrive only with 196.
        for (const TSchemaIndex &index : table.Indexes)
            if (index.ExistsIn(dialect) && table.IndexExistsAt(index, version))
                script << CreateIndexStatement(dialect, table, index);
    }
    // The rows the steps up to this version bring; before the triggers, so that a new database starts
    // with an empty change log.
    script << SeedRowStatements(dialect, 0, version);
    // The triggers write into DBCMT, which comes late among the tables.
    for (const TSchemaTable &table : SchemaTables()) {
        // Tracking may start later than the table: CF_TEMPLATES exists from 168 but gets triggers
        // only from 196. A tracked table must have an identity column, whose name goes into the
        // triggers.
        if (!table.ExistsAt(version) || !table.TrackedAt(version))
            continue;
        const TChangeLogTarget target {QString::fromLatin1(table.Name), table.Identity()->NameIn(dialect),
            QString::fromLatin1(table.ChangeLog.ChangeIdColumn), table.ChangeLog.EntityType};
        for (const TChangeLogTrigger &trigger : ChangeLogTriggers(dialect, target))
            script << trigger.Create;
    }
    script << TicketStatusProcedure(dialect, version);
    // One statement ends the creation: there is never a database with both rows or neither. The
    // version is the program's own number, not outside input.
    script << QStringLiteral("UPDATE %1 SET %2 = 'Tables', %3 = '%4' WHERE %2 = '%5'")
                  .arg(names.Table, names.Name, names.Value)
                  .arg(version)
                  .arg(QLatin1String(kSchemaCreationMarker));
    return script;
}

void CreateSchema(ISchemaConnection &connection, TSchemaDialect dialect, int version)
{
    // The whole script is built before the first statement runs, so a fault in the description
    // throws while the database is still untouched.
    const QStringList script = SchemaCreationScript(dialect, version);
    for (qsizetype i = 0; i < script.size(); ++i) {
        try {
            connection.Execute(script.at(i));
        } catch (const Exception &e) {
            // Statements are counted from 1. The server's message and the statement go in together
            // and last, so that a percent sign followed by a digit in either is not taken for a
            // placeholder.
            throw Exception(QStringLiteral("Creating the database failed at statement %1 of %2: %3\n%4")
                                .arg(i + 1)
                                .arg(script.size())
                                .arg(e.Message(), script.at(i)));
        }
    }
}

namespace {

// Lists the tables of the current database only, in whatever order the server returns them. Views
// are left out, so a database holding nothing but views counts as Empty.
QStringList TableNames(ISchemaConnection &connection, TSchemaDialect dialect)
{
    QStringList names;
    for (const TSchemaRow &row : connection.Query(dialect == TSchemaDialect::MSSQL
                 ? QStringLiteral("SELECT name FROM sys.tables")
                 : QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                  "AND TABLE_TYPE = 'BASE TABLE'")))
        if (!row.empty() && row[0])
            names << *row[0];
    return names;
}

} // namespace

TSchemaCreationState SchemaCreationState(ISchemaConnection &connection, TSchemaDialect dialect)
{
    const QStringList tables = TableNames(connection, dialect);
    if (tables.isEmpty())
        return TSchemaCreationState::Empty;
    const QString settingsName = QString::fromLatin1(SettingsTable().Name);
    // Case is ignored because a MySQL server may store table names in lower case.
    if (!tables.contains(settingsName, Qt::CaseInsensitive))
        return TSchemaCreationState::Foreign;
    const TSettingsNames names = SettingsNames(dialect);
    // The flag any separates an empty settings table from one with unrelated rows. With no rows, a
    // lone settings table is Unfinished, while a settings table beside one other table is Foreign.
    bool marker = false, version = false, any = false;
    for (const TSchemaRow &row : connection.Query(QStringLiteral("SELECT %1 FROM %2").arg(names.Name, names.Table))) {
        any = true;
        // A Null name counts as a row but matches neither marker nor version.
        const QString name = row.empty() || !row[0] ? QString() : *row[0];
        marker = marker || name.compare(QLatin1String(kSchemaCreationMarker), Qt::CaseInsensitive) == 0;
        version = version || name.compare(QLatin1String("Tables"), Qt::CaseInsensitive) == 0;
    }
    // The marker outranks the version row: a database showing both would be treated as unfinished,
    // and CreateOrRecreateSchema would drop its tables.
    if (marker)
        return TSchemaCreationState::Unfinished;
    if (version)
        return TSchemaCreationState::Created;
    // Interrupted between the settings table and its marker row.
    return !any && tables.size() == 1 ? TSchemaCreationState::Unfinished : TSchemaCreationState::Foreign;
}

namespace {

// The creation lock of the connection's database, held by the session: two workstations that find the
// same empty or unfinished database create it one after the other. Released when the object goes.
class TCreationLock
{
public:
    // Blocks until the lock is granted or the wait runs out. When it throws, the destructor does
    // not run, so a lock that was never obtained is not released.
    TCreationLock(ISchemaConnection &connection, TSchemaDialect dialect) : FConnection(connection), FDialect(dialect)
    {
        bool taken = false;
        if (FDialect == TSchemaDialect::MSSQL) {
            // sp_getapplock returns 0 or 1 when the lock is granted and a negative number on
            // timeout or error. Its timeout is in milliseconds, here 600 * 1000 = 600000. The
            // resource name needs no database name, as these locks belong to the current database.
            const auto rows = FConnection.Query(QStringLiteral(
                "DECLARE @Result int; EXEC @Result = sp_getapplock @Resource = 'BrindlecoveSchemaCreation', "
                "@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = %1; SELECT @Result")
                                                    .arg(kWaitSecs * 1000));
            taken = !rows.empty() && rows[0][0] && rows[0][0]->toInt() >= 0;
        } else {
            // GET_LOCK names are shared by the whole server, hence DATABASE() in the name; without
            // it, creations of different databases would wait for each other. It returns 1 when
            // granted, 0 on timeout and Null on error.
            const auto rows = FConnection.Query(
                QStringLiteral("SELECT GET_LOCK(CONCAT('BrindlecoveSchemaCreation.', DATABASE()), %1)").arg(kWaitSecs));
            taken = !rows.empty() && rows[0][0] && *rows[0][0] == QLatin1String("1");
        }
        if (!taken)
            throw Exception(QStringLiteral("The database could not be created because another workstation has been "
                                           "creating it for %1 minutes. Please try again when it has finished.")
                                .arg(kWaitSecs / 60));
    }
    // Must run on the same session, and on MySQL with the same current database, since the lock's
    // name is worked out again. Exceptions stop here because one leaving a destructor ends the
    // program.
    ~TCreationLock()
    {
        try {
            if (FDialect == TSchemaDialect::MSSQL)
                FConnection.Execute(QStringLiteral(
                    "EXEC sp_releaseapplock @Resource = 'BrindlecoveSchemaCreation', @LockOwner = 'Session'"));
            else
                FConnection.Query(
                    QStringLiteral("SELECT RELEASE_LOCK(CONCAT('BrindlecoveSchemaCreation.', DATABASE()))"));
        } catch (const Exception &) {
            // The session's end releases it as well.
        }
    }
    // A copy would release the lock while the first object still relies on it.
    TCreationLock(const TCreationLock &) = delete;
    TCreationLock &operator=(const TCreationLock &) = delete;

private:
    static constexpr int kWaitSecs = 600;
    // Borrowed: the connection must outlive the lock object.
    ISchemaConnection &FConnection;
    const TSchemaDialect FDialect;
};

} // namespace

void CreateOrRecreateSchema(ISchemaConnection &connection, TSchemaDialect dialect, int version)
{
    // Held until the function returns or throws, so it covers the drops and CreateSchema as well
    // as the check.
    const TCreationLock lock(connection, dialect);
    // Looked at under the lock: a workstation that waited finds the work done.
    switch (SchemaCreationState(connection, dialect)) {
    // Any finished version ends here, an older one than `version` included; nothing is upgraded.
    case TSchemaCreationState::Created:
        return;
    case TSchemaCreationState::Foreign:
        throw Exception(QStringLiteral(
            "The database is not empty and was not left unfinished by the program; it is left as it is."));
    case TSchemaCreationState::Empty:
        break;
    case TSchemaCreationState::Unfinished: {
        // The procedure first: it is the one object that outlives the tables.
        connection.Execute(dialect == TSchemaDialect::MSSQL
                ? QStringLiteral("IF OBJECT_ID(N'%1', N'P') IS NOT NULL DROP PROCEDURE %2")
                      .arg(QLatin1String(kTicketStatusProcedureName),
                          Quote(dialect, QLatin1String(kTicketStatusProcedureName)))
                : QStringLiteral("DROP PROCEDURE IF EXISTS %1")
                      .arg(Quote(dialect, QLatin1String(kTicketStatusProcedureName))));
        // The settings table, with its marker, goes last, so that a second interruption still finds the
        // database unfinished.
        QStringList tables = TableNames(connection, dialect);
        const QString settingsName = QString::fromLatin1(SettingsTable().Name);
        // Moves the settings table to the end and keeps the others in order: settings, a, b
        // becomes a, b, settings.
        std::stable_partition(tables.begin(), tables.end(),
            [&](const QString &name) { return name.compare(settingsName, Qt::CaseInsensitive) != 0; });
        // Indexes and triggers go with their tables. The creation script's tables declare no
        // foreign keys, so the rest may go in any order. An interruption after the last drop
        // leaves an Empty database, which the next call simply creates.
        for (const QString &table : tables)
            connection.Execute(QStringLiteral("DROP TABLE %1").arg(Quote(dialect, table)));
        break;
    }
    }
    CreateSchema(connection, dialect, version);
}

} // namespace bcv
