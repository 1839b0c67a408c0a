/*
 * Turns schema changes into guarded SQL script lines for SQL Server and MySQL; nothing is executed
 * here. The SQL_ methods choose the dialect from the framework's driver code, while the MSSQL_ and
 * MySQL_ methods have it fixed, and both end in the same helpers. Column definitions are made
 * first, as plain text, and then handed to the methods that create or alter a table. Those methods
 * put a catalog condition in front of their statement and append the lines to FLines, so a
 * repeated script skips work already done. The order of the calls is the order of the script, so a
 * table or column must be written before whatever uses it.
 */
#include "sql/schema/ClassDBC_FactoryUpgradeScriptBuilder.h"

#include "foundation/core/Exception.h"
#include "sql/schema/ChangeLogTriggers.h"
#include "sql/schema/SchemaDescription.h"

namespace bcv {

namespace {

constexpr TSchemaDialect MSSQL = TSchemaDialect::MSSQL;
constexpr TSchemaDialect MySQL = TSchemaDialect::MySQL;

QString Bracketed(const QString &name)
{
    return QuoteName(MSSQL, name);
}

QString Backticked(const QString &name)
{
    return QuoteName(MySQL, name);
}

// Maps in two stages, from the field type to a schema type and from there to the dialect's SQL
// text. A field type without a schema type throws, so no definition is made with a gap where its
// type belongs.
QString ColumnTypeOf(TSchemaDialect dialect, TFieldType type)
{
    const std::optional<TSchemaType> schemaType = SchemaTypeOfFieldType(type);
    if (!schemaType)
        throw Exception(dialect == MSSQL ? QStringLiteral("Unknown field type in MSSQL_ColumnType")
                                         : QStringLiteral("Unknown field type in MySQL_ColumnType"));
    return ColumnType(dialect, *schemaType);
}

// SQL Server refuses to add a NOT NULL column without a default to a table that already has rows.
// This form therefore suits new tables, and the forms with a default suit columns added later.
QString NotNullColumn(TSchemaDialect dialect, const QString &name, TFieldType type)
{
    return QuoteName(dialect, name) + QLatin1Char(' ') + ColumnTypeOf(dialect, type) + QStringLiteral(" NOT NULL");
}

QString NullColumn(TSchemaDialect dialect, const QString &name, TFieldType type)
{
    return QuoteName(dialect, name) + QLatin1Char(' ') + ColumnTypeOf(dialect, type) + QStringLiteral(" NULL");
}

// Tells which field types may carry a numeric default. Despite the name, the real types ftFloat,
// ftCurrency, ftExtended and ftSingle pass as well. ftBoolean does not, so a flag has to go
// through FlagDefaultColumn.
bool IsIntegerFieldType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftSingle:
        return true;
    default:
        return false;
    }
}

// Builds a NOT NULL column whose default also fills the existing rows when ALTER TABLE adds it.
// With the value 5 the text ends in DEFAULT ((5)) for SQL Server and in DEFAULT 5 for MySQL. The
// doubled parentheses are the form in which SQL Server keeps a numeric default in its own catalog.
QString IntegerDefaultColumn(TSchemaDialect dialect, const QString &name, TFieldType type, qint32 value)
{
    // The column type is mapped first, so a type without one reports the unknown-type error.
    const QString typeText = ColumnTypeOf(dialect, type);
    if (!IsIntegerFieldType(type))
        throw Exception(QStringLiteral("Default integer value does not match column type of \"%1\"").arg(typeText));
    return NotNullColumn(dialect, name, type)
        + (dialect == MSSQL ? QStringLiteral(" DEFAULT ((%1))").arg(value) : QStringLiteral(" DEFAULT %1").arg(value));
}

QString FlagDefaultColumn(TSchemaDialect dialect, const QString &name, TFieldType type, bool value)
{
    // Mapped before the check, as in IntegerDefaultColumn, so that an unmapped type is reported as
    // unknown and not as a mismatch.
    const QString typeText = ColumnTypeOf(dialect, type);
    if (type != ftBoolean)
        throw Exception(QStringLiteral("Default boolean value does not match column type of \"%1\"").arg(typeText));
    // MySQL stores a true flag as -1, as the program has always written it.
    const QString literal = dialect == MSSQL ? (value ? QStringLiteral("((1))") : QStringLiteral("((0))"))
                                             : (value ? QStringLiteral("-1") : QStringLiteral("0"));
    return NotNullColumn(dialect, name, type) + QStringLiteral(" DEFAULT ") + literal;
}

// Takes the length as a number because ColumnTypeOf has no way to pass one. The caller must give a
// length the server accepts, for nvarchar 1 to 4000.
QString NullCharColumn(TSchemaDialect dialect, const QString &name, int length)
{
    return dialect == MSSQL ? QStringLiteral("%1 nvarchar(%2) NULL").arg(Bracketed(name)).arg(length)
                            : QStringLiteral("%1 varchar(%2) NULL").arg(Backticked(name)).arg(length);
}

// Runs before a list is used, because the callers take last() for their guard, and last() must not
// be called on an empty list. The operation text completes the message, as in "The list of index
// names is empty".
void CheckNotEmpty(const QStringList &list, const char *operation)
{
    if (list.isEmpty())
        throw Exception(QStringLiteral("The list of %1 is empty").arg(QLatin1String(operation)));
}

// The guard conditions; `first` chooses between "IF" and "AND" in front of a SQL Server condition.
QStringList MSSQL_Condition(const TDBC_FactoryUpgradeScriptBuilder::TGuard &guard, bool first)
{
    // Conditions are lines of one IF statement: the first opens it and the later ones extend it
    // with AND. Passing true for a second guard would start a nested IF instead.
    const QString lead = first ? QStringLiteral("IF ") : QStringLiteral("AND ");
    const QString exists = guard.Exists ? QStringLiteral("EXISTS(") : QStringLiteral("NOT EXISTS(");
    CheckIdentifier(guard.Table);
    switch (guard.Object) {
    case TDBC_FactoryUpgradeScriptBuilder::goTable:
        // For a table X this gives "(OBJECT_ID(N'X') IS NOT NULL)" when the table must exist and
        // "(OBJECT_ID(N'X') IS NULL)" when it must not.
        return {lead
            + QStringLiteral("(OBJECT_ID(N'%1') IS %2NULL)")
                  .arg(guard.Table, guard.Exists ? QStringLiteral("NOT ") : QString())};
    case TDBC_FactoryUpgradeScriptBuilder::goColumn:
        CheckIdentifier(guard.Name);
        // The parenthesis opened by EXISTS( is closed by the last one of the WHERE line, so the
        // two lines must stay together and in this order.
        return {lead + exists + QStringLiteral("SELECT 1 FROM INFORMATION_SCHEMA.COLUMNS"),
            QStringLiteral("WHERE (TABLE_NAME = N'%1') AND (COLUMN_NAME = N'%2'))").arg(guard.Table, guard.Name)};
    case TDBC_FactoryUpgradeScriptBuilder::goIndex:
        CheckIndexName(guard.Name);
        return {lead + exists + QStringLiteral("SELECT 1 FROM sys.indexes"),
            QStringLiteral("WHERE (name = N'%1') AND (object_id = OBJECT_ID('%2')))").arg(guard.Name, guard.Table)};
    }
    // An object kind without a case ends here with no condition. A new kind therefore needs a case
    // in this function and in MySQL_Condition, or its statements lose their guard.
    return {};
}

QString MySQL_Condition(const TDBC_FactoryUpgradeScriptBuilder::TGuard &guard)
{
    // Returns one line without IF or AND, since Guarded joins the conditions itself.
    // INFORMATION_SCHEMA covers all databases of a MySQL server, so each query is limited to
    // DATABASE(); otherwise a table of the same name in another database would satisfy the guard.
    const QString exists = guard.Exists ? QStringLiteral("EXISTS(") : QStringLiteral("NOT EXISTS(");
    CheckIdentifier(guard.Table);
    switch (guard.Object) {
    case TDBC_FactoryUpgradeScriptBuilder::goTable:
        return exists
            + QStringLiteral("SELECT NULL FROM INFORMATION_SCHEMA.TABLES WHERE (TABLE_SCHEMA = DATABASE()) AND "
                             "(TABLE_NAME='%1'))")
                  .arg(guard.Table);
    case TDBC_FactoryUpgradeScriptBuilder::goColumn:
        CheckIdentifier(guard.Name);
        return exists
            + QStringLiteral("SELECT NULL FROM INFORMATION_SCHEMA.COLUMNS WHERE (TABLE_SCHEMA = DATABASE())  AND "
                             "(TABLE_NAME='%1')  AND (COLUMN_NAME='%2'))")
                  .arg(guard.Table, guard.Name);
    case TDBC_FactoryUpgradeScriptBuilder::goIndex:
        CheckIndexName(guard.Name);
        // STATISTICS has one row for each column of an index, so an index on three columns matches
        // three times. EXISTS makes that one answer.
        return exists
            + QStringLiteral("SELECT NULL FROM INFORMATION_SCHEMA.STATISTICS WHERE (INDEX_SCHEMA = DATABASE())  AND "
                             "(TABLE_NAME='%1')  AND (INDEX_NAME='%2'))")
                  .arg(guard.Table, guard.Name);
    }
    return {};
}

using TGuard = TDBC_FactoryUpgradeScriptBuilder::TGuard;

// Must stand at the start of the procedure body, because MySQL allows DECLARE only before the
// other statements of a block. The handler copies the warning's text and raises it again under
// SQLSTATE 45000, the state for user-defined errors, so the CALL fails with the original message.
const QString kMySqlWarningHandler = QStringLiteral(
    "DECLARE EXIT HANDLER FOR SQLWARNING BEGIN GET DIAGNOSTICS CONDITION 1 @TT_TEMP_IF_THEN_MESSAGE = MESSAGE_TEXT; "
    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = @TT_TEMP_IF_THEN_MESSAGE; END;");

TGuard TableGuard(const QString &table, bool exists)
{
    return {TDBC_FactoryUpgradeScriptBuilder::goTable, exists, table, QString()};
}

TGuard ColumnGuard(const QString &table, const QString &column, bool exists)
{
    return {TDBC_FactoryUpgradeScriptBuilder::goColumn, exists, table, column};
}

TGuard IndexGuard(const QString &table, const QString &index, bool exists)
{
    return {TDBC_FactoryUpgradeScriptBuilder::goIndex, exists, table, index};
}

// The index columns for MySQL: unchanged, unless a column of the described table is a long text,
// which MariaDB indexes only by a prefix.
QString MySqlIndexColumns(const QString &table, const QString &columns)
{
    // A table or column that the schema description does not know cannot be judged, so its text
    // stays as the caller wrote it.
    const TSchemaTable *described = FindSchemaTable(table);
    if (!described)
        return columns;
    QStringList parts;
    bool prefixed = false;
    for (const QString &name : IndexColumnNames(columns)) {
        const TSchemaColumn *column = described->FindColumn(name);
        // For the columns "A, B" with only B a long text, the result is A followed by B in
        // backticks with the prefix length in parentheses. Only the column list changes;
        // MySQL_CreateIndex takes the index name from the text without prefixes.
        if (column && NeedsMySqlIndexPrefix(column->Type, column->Length)) {
            parts << QStringLiteral("%1(%2)").arg(Backticked(name)).arg(kMySqlIndexPrefix);
            prefixed = true;
        } else {
            parts << name;
        }
    }
    // The caller's own text is returned when nothing was prefixed. A rebuilt list holds just the
    // names that IndexColumnNames found, so anything else in the text is not carried over.
    return prefixed ? parts.join(QStringLiteral(", ")) : columns;
}

} // namespace

// ---- Column types and definitions ----------------------------------------------------------------

QString TDBC_FactoryUpgradeScriptBuilder::MSSQL_ColumnType(TFieldType AFieldType)
{
    return ColumnTypeOf(MSSQL, AFieldType);
}

QString TDBC_FactoryUpgradeScriptBuilder::MySQL_ColumnType(TFieldType AFieldType)
{
    return ColumnTypeOf(MySQL, AFieldType);
}

QString TDBC_FactoryUpgradeScriptBuilder::MSSQL_NotNullColumn(const QString &AName, TFieldType AFieldType)
{
    return NotNullColumn(MSSQL, AName, AFieldType);
}

QString TDBC_FactoryUpgradeScriptBuilder::MySQL_NotNullColumn(const QString &AName, TFieldType AFieldType)
{
    return NotNullColumn(MySQL, AName, AFieldType);
}

QString TDBC_FactoryUpgradeScriptBuilder::MSSQL_NullColumn(const QString &AName, TFieldType AFieldType)
{
    return NullColumn(MSSQL, AName, AFieldType);
}

QString TDBC_FactoryUpgradeScriptBuilder::MySQL_NullColumn(const QString &AName, TFieldType AFieldType)
{
    return NullColumn(MySQL, AName, AFieldType);
}

// The type of the last argument selects the overload: 0 comes here and false goes to the flag
// version. A numeric default for ftBoolean throws, and so does a flag default for ftInteger.
QString TDBC_FactoryUpgradeScriptBuilder::MSSQL_DefaultColumn(
    const QString &AName, TFieldType AFieldType, qint32 AValue)
{
    return IntegerDefaultColumn(MSSQL, AName, AFieldType, AValue);
}

QString TDBC_FactoryUpgradeScriptBuilder::MySQL_DefaultColumn(
    const QString &AName, TFieldType AFieldType, qint32 AValue)
{
    return IntegerDefaultColumn(MySQL, AName, AFieldType, AValue);
}

QString TDBC_FactoryUpgradeScriptBuilder::MSSQL_DefaultColumn(const QString &AName, TFieldType AFieldType, bool AValue)
{
    return FlagDefaultColumn(MSSQL, AName, AFieldType, AValue);
}

QString TDBC_FactoryUpgradeScriptBuilder::MySQL_DefaultColumn(const QString &AName, TFieldType AFieldType, bool AValue)
{
    return FlagDefaultColumn(MySQL, AName, AFieldType, AValue);
}

QString TDBC_FactoryUpgradeScriptBuilder::MSSQL_NullCharColumn(const QString &AName, int ALength)
{
    return NullCharColumn(MSSQL, AName, ALength);
}

QString TDBC_FactoryUpgradeScriptBuilder::MySQL_NullCharColumn(const QString &AName, int ALength)
{
    return NullCharColumn(MySQL, AName, ALength);
}

QString TDBC_FactoryUpgradeScriptBuilder::SQL_NotNullColumn(const QString &AName, TFieldType AFieldType) const
{
    return NotNullColumn(Dialect(), AName, AFieldType);
}

QString TDBC_FactoryUpgradeScriptBuilder::SQL_NullColumn(const QString &AName, TFieldType AFieldType) const
{
    return NullColumn(Dialect(), AName, AFieldType);
}

QString TDBC_FactoryUpgradeScriptBuilder::SQL_DefaultColumn(
    const QString &AName, TFieldType AFieldType, qint32 AValue) const
{
    return IntegerDefaultColumn(Dialect(), AName, AFieldType, AValue);
}

QString TDBC_FactoryUpgradeScriptBuilder::SQL_DefaultColumn(
    const QString &AName, TFieldType AFieldType, bool AValue) const
{
    return FlagDefaultColumn(Dialect(), AName, AFieldType, AValue);
}

QString TDBC_FactoryUpgradeScriptBuilder::SQL_NullCharColumn(const QString &AName, int ALength) const
{
    return NullCharColumn(Dialect(), AName, ALength);
}

// Recovers the bare column name from a finished definition, for use in a column guard. From
// "[NAME] int NULL" the blank at position 6 leaves "[NAME]", and dropping the first and last
// character leaves "NAME". The name itself must hold no blank, since the text is cut at the first
// one.
QString TDBC_FactoryUpgradeScriptBuilder::ColumnNameOfDefinition(const QString &ADefinition)
{
    const qsizetype blank = ADefinition.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return ADefinition;
    QString name = ADefinition.left(blank);
    // The quotes have to go, because the guards compare the name as a string with the catalog,
    // which stores it without them. Only a matching pair of the same kind is removed.
    if (name.size() >= 2
        && ((name.startsWith(QLatin1Char('`')) && name.endsWith(QLatin1Char('`')))
            || (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Translates the framework's driver code, 0 for SQL Server and 1 for MySQL. The SQL_ methods ask
// here before they append anything, so an unsupported driver throws and leaves the script as it
// was.
TSchemaDialect TDBC_FactoryUpgradeScriptBuilder::Dialect() const
{
    switch (FSqlDriverType) {
    case 0:
        return MSSQL;
    case 1:
        return MySQL;
    default:
        // The cast makes the message show a signed number: a code of 255 appears as -1.
        throw Exception(QStringLiteral("Invalid SQL driver code: %1").arg(static_cast<qint8>(FSqlDriverType)));
    }
}

// ---- Guards ------------------------------------------------------------------------------------------

void TDBC_FactoryUpgradeScriptBuilder::Guarded(
    TSchemaDialect ADialect, const QList<TGuard> &AGuards, const QStringList &AStatements)
{
    // Lines are collected locally and appended in one go at the end, so a name rejected while a
    // condition is built leaves no half-written block in the script. AGuards must not be empty,
    // because the MySQL IF would then have no condition.
    QStringList lines;
    if (ADialect == MSSQL) {
        for (qsizetype i = 0; i < AGuards.size(); ++i)
            lines << MSSQL_Condition(AGuards.at(i), i == 0);
        // A SQL Server IF governs just the next statement, so several need BEGIN and END. The test
        // counts list entries: a single entry that holds two statements would have only its first
        // one guarded.
        if (AStatements.size() > 1)
            lines << QStringLiteral("BEGIN") << AStatements << QStringLiteral("END;");
        else
            lines << AStatements;
    } else {
        // MySQL commits implicitly around DDL, so a step that stops halfway keeps what it has
        // already changed, and the guards let the repeated step pass over it. The DROP in front of
        // the CREATE removes a procedure left behind when the script stopped at a failing CALL.
        // DELIMITER is a client command and not server SQL, so whatever runs the script has to
        // understand it.
        QStringList conditions;
        for (const TGuard &guard : AGuards)
            conditions << MySQL_Condition(guard);
        // A temporary procedure, because MySQL has IF only inside a stored program. Inside one, a
        // statement that fails with a warning-class state (an ALTER that would truncate data) only
        // warns and the CALL succeeds: the handler turns such a failure into an error.
        lines << QStringLiteral("DELIMITER $$") << QStringLiteral("DROP PROCEDURE IF EXISTS TT_TEMP_IF_THEN_PROC $$")
              << QStringLiteral("CREATE PROCEDURE TT_TEMP_IF_THEN_PROC()") << QStringLiteral("BEGIN")
              << kMySqlWarningHandler
              << QStringLiteral("IF ") + conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" THEN")
              << AStatements << QStringLiteral("END IF;") << QStringLiteral("END $$")
              << QStringLiteral("CALL TT_TEMP_IF_THEN_PROC() $$")
              << QStringLiteral("DROP PROCEDURE TT_TEMP_IF_THEN_PROC $$") << QStringLiteral("DELIMITER ;");
    }
    FLines << lines;
}

void TDBC_FactoryUpgradeScriptBuilder::SQL_Guarded(const QList<TGuard> &AGuards, const QStringList &AStatements)
{
    // Resolved first, so an unsupported driver is reported even when the statement list is empty
    // too.
    const TSchemaDialect dialect = Dialect();
    CheckNotEmpty(AStatements, "guarded statements");
    Guarded(dialect, AGuards, AStatements);
}

// ---- Tables ------------------------------------------------------------------------------------------

void TDBC_FactoryUpgradeScriptBuilder::SQL_DropTable(const QString &ATable)
{
    Dialect() == MSSQL ? MSSQL_DropTable(ATable) : MySQL_DropTable(ATable);
}

// The name is needed in two forms: bare inside the string for OBJECT_ID, and bracketed as the
// identifier in DROP TABLE. Condition and statement fit on one line here, so Guarded is not used.
void TDBC_FactoryUpgradeScriptBuilder::MSSQL_DropTable(const QString &ATable)
{
    const QString table = Bracketed(ATable);
    Add(QStringLiteral("IF (OBJECT_ID(N'%1') IS NOT NULL) DROP TABLE %2;").arg(ATable, table));
}

void TDBC_FactoryUpgradeScriptBuilder::MySQL_DropTable(const QString &ATable)
{
    Guarded(MySQL, {TableGuard(ATable, true)}, {QStringLiteral("DROP TABLE %1;").arg(Backticked(ATable))});
}

void TDBC_FactoryUpgradeScriptBuilder::SQL_CreateTable(
    const QString &ATable, const QString &AIdentityColumn, const QStringList &AColumns)
{
    Dialect() == MSSQL ? MSSQL_CreateTable(ATable, AIdentityColumn, AColumns)
                       : MySQL_CreateTable(ATable, AIdentityColumn, AColumns);
}

// The identity column is written here as the first column, a bigint counting from 1, and becomes
// the clustered primary key PK_ plus the table name. It must not appear again in AColumns, and
// neither may a primary key.
void TDBC_FactoryUpgradeScriptBuilder::MSSQL_CreateTable(
    const QString &ATable, const QString &AIdentityColumn, const QStringList &AColumns)
{
    CheckNotEmpty(AColumns, "column definitions");
    const QString table = Bracketed(ATable);
    const QString id = Bracketed(AIdentityColumn);
    QStringList lines {QStringLiteral("IF (OBJECT_ID(N'%1') IS NULL)").arg(ATable),
        QStringLiteral("CREATE TABLE %1 (").arg(table), id + QStringLiteral(" bigint IDENTITY(1,1) NOT NULL")};
    // Each definition brings its own leading comma. That works because the identity column always
    // stands in front of them.
    for (const QString &definition : AColumns)
        lines << QLatin1Char(',') + definition;
    lines << QStringLiteral(", CONSTRAINT %1 PRIMARY KEY CLUSTERED (%2 ASC)")
                 .arg(Bracketed(QStringLiteral("PK_") + ATable), id)
          << QStringLiteral(") ON [PRIMARY];");
    FLines << lines;
    // The index has a guard of its own, separate from the table's. If the table exists but lacks
    // this index, CREATE TABLE is skipped and the index is still created.
    MSSQL_CreateIndex(ATable, AIdentityColumn);
}

// As on SQL Server, the identity column is written here and must not be repeated in AColumns.
// MySQL requires an AUTO_INCREMENT column to be a key, which the PRIMARY KEY line provides in the
// same statement.
void TDBC_FactoryUpgradeScriptBuilder::MySQL_CreateTable(
    const QString &ATable, const QString &AIdentityColumn, const QStringList &AColumns)
{
    CheckNotEmpty(AColumns, "column definitions");
    const QString id = Backticked(AIdentityColumn);
    QStringList statement {QStringLiteral("CREATE TABLE %1 (").arg(Backticked(ATable)),
        id + QStringLiteral(" bigint NOT NULL AUTO_INCREMENT")};
    for (const QString &definition : AColumns)
        statement << QLatin1Char(',') + definition;
    statement << QStringLiteral(", PRIMARY KEY (%1)").arg(id) << QStringLiteral(");");
    // The list is one statement spread over several lines. Only its last line carries the
    // semicolon, which ends the statement inside the procedure body.
    Guarded(MySQL, {TableGuard(ATable, false)}, statement);
    MySQL_CreateIndex(ATable, AIdentityColumn);
}

// ---- Columns -----------------------------------------------------------------------------------------

void TDBC_FactoryUpgradeScriptBuilder::SQL_AddTableColumns(const QString &ATable, const QStringList &AColumns)
{
    Dialect() == MSSQL ? MSSQL_AddTableColumns(ATable, AColumns) : MySQL_AddTableColumns(ATable, AColumns);
}

// Adds all the columns in one ALTER TABLE, and the last column alone decides whether it runs. For
// A, B and C the guard looks for C: if C is there, A and B are taken to be there as well. Columns
// that may be present independently need separate calls.
void TDBC_FactoryUpgradeScriptBuilder::MSSQL_AddTableColumns(const QString &ATable, const QStringList &AColumns)
{
    CheckNotEmpty(AColumns, "column definitions");
    QStringList lines = MSSQL_Condition(ColumnGuard(ATable, ColumnNameOfDefinition(AColumns.last()), false), true);
    lines << QStringLiteral("ALTER TABLE %1 ADD ").arg(Bracketed(ATable));
    for (qsizetype i = 0; i < AColumns.size(); ++i)
        lines << AColumns.at(i) + (i + 1 < AColumns.size() ? QStringLiteral(",") : QString());
    lines << QStringLiteral(";");
    FLines << lines;
}

void TDBC_FactoryUpgradeScriptBuilder::MySQL_AddTableColumns(const QString &ATable, const QStringList &AColumns)
{
    CheckNotEmpty(AColumns, "column definitions");
    QStringList statement {QStringLiteral("ALTER TABLE %1 ").arg(Backticked(ATable))};
    for (qsizetype i = 0; i < AColumns.size(); ++i)
        statement << QStringLiteral("ADD COLUMN ") + AColumns.at(i)
                + (i + 1 < AColumns.size() ? QStringLiteral(",") : QString());
    statement << QStringLiteral(";");
    // The last column stands for the whole list, as on SQL Server. The definitions must be in
    // MySQL form, because they are inserted unchanged.
    Guarded(MySQL, {ColumnGuard(ATable, ColumnNameOfDefinition(AColumns.last()), false)}, statement);
}

void TDBC_FactoryUpgradeScriptBuilder::SQL_DropTableColumns(const QString &ATable, const QStringList &AColumns)
{
    Dialect() == MSSQL ? MSSQL_DropTableColumns(ATable, AColumns) : MySQL_DropTableColumns(ATable, AColumns);
}

// The last name again decides for the whole list, this time by being present. SQL Server refuses
// to drop a column that an index or a default constraint still uses, so those have to be dropped
// earlier in the script.
void TDBC_FactoryUpgradeScriptBuilder::MSSQL_DropTableColumns(const QString &ATable, const QStringList &AColumns)
{
    CheckNotEmpty(AColumns, "column names");
    QStringList lines = MSSQL_Condition(ColumnGuard(ATable, AColumns.last(), true), true);
    lines << QStringLiteral("ALTER TABLE %1 DROP COLUMN ").arg(Bracketed(ATable));
    for (qsizetype i = 0; i < AColumns.size(); ++i) {
        CheckIdentifier(AColumns.at(i));
        lines << AColumns.at(i) + (i + 1 < AColumns.size() ? QStringLiteral(",") : QString());
    }
    lines << QStringLiteral(";");
    FLines << lines;
}

// MySQL wants DROP COLUMN repeated for each name, where SQL Server takes a single one followed by
// the list.
void TDBC_FactoryUpgradeScriptBuilder::MySQL_DropTableColumns(const QString &ATable, const QStringList &AColumns)
{
    CheckNotEmpty(AColumns, "column names");
    QStringList statement {QStringLiteral("ALTER TABLE %1 ").arg(Backticked(ATable))};
    for (qsizetype i = 0; i < AColumns.size(); ++i) {
        CheckIdentifier(AColumns.at(i));
        statement << QStringLiteral("DROP COLUMN ") + AColumns.at(i)
                + (i + 1 < AColumns.size() ? QStringLiteral(",") : QString());
    }
    statement << QStringLiteral(";");
    Guarded(MySQL, {ColumnGuard(ATable, AColumns.last(), true)}, statement);
}

// AMySqlType matters only for MySQL and is ignored on SQL Server, where a rename does not restate
// the type.
void TDBC_FactoryUpgradeScriptBuilder::SQL_RenameColumn(
    const QString &ATable, const QString &AOldName, const QString &ANewName, const QString &AMySqlType)
{
    Dialect() == MSSQL ? MSSQL_RenameColumn(ATable, AOldName, ANewName)
                       : MySQL_RenameColumn(ATable, AOldName, ANewName, AMySqlType);
}

void TDBC_FactoryUpgradeScriptBuilder::MSSQL_RenameColumn(
    const QString &ATable, const QString &AOldName, const QString &ANewName)
{
    // The new name goes in without brackets, because SP_RENAME takes it literally and brackets
    // would become part of the column's name. The old name is parsed as an identifier and may have
    // them.
    const QString statement = QStringLiteral("EXEC SP_RENAME '%1.%2', '%3', 'COLUMN';")
                                  .arg(Bracketed(ATable), Bracketed(AOldName), ANewName);
    // Both guards are needed. After a completed rename the old name is gone and the statement is
    // skipped, and if both names exist nothing is touched, where the rename would fail on the
    // duplicate.
    Guarded(MSSQL, {ColumnGuard(ATable, AOldName, true), ColumnGuard(ATable, ANewName, false)}, {statement});
}

// CHANGE COLUMN redefines the column completely, so AMySqlType has to carry the full definition. A
// NOT NULL or DEFAULT that is left out of it is lost with the rename.
void TDBC_FactoryUpgradeScriptBuilder::MySQL_RenameColumn(
    const QString &ATable, const QString &AOldName, const QString &ANewName, const QString &AMySqlType)
{
    const QString statement = QStringLiteral("ALTER TABLE %1 CHANGE COLUMN %2 %3 %4;")
                                  .arg(Backticked(ATable), Backticked(AOldName), Backticked(ANewName), AMySqlType);
    Guarded(MySQL, {ColumnGuard(ATable, AOldName, true), ColumnGuard(ATable, ANewName, false)}, {statement});
}

// ---- Indexes -----------------------------------------------------------------------------------------

void TDBC_FactoryUpgradeScriptBuilder::SQL_CreateIndex(const QString &ATable, const QString &AColumns)
{
    Dialect() == MSSQL ? MSSQL_CreateIndex(ATable, AColumns) : MySQL_CreateIndex(ATable, AColumns);
}

// The name is derived from the table and the column text, and the guard looks for that name alone.
// An index on the same columns under another name does not stop this one from being created.
void TDBC_FactoryUpgradeScriptBuilder::MSSQL_CreateIndex(const QString &ATable, const QString &AColumns)
{
    const QString name = IndexName(ATable, AColumns);
    const QString statement
        = QStringLiteral("CREATE INDEX %1 ON %2 (%3);").arg(QuoteName(MSSQL, name, true), Bracketed(ATable), AColumns);
    // The column text enters the statement unquoted, so it is checked here, before Guarded appends
    // anything.
    CheckIndexName(AColumns);
    Guarded(MSSQL, {IndexGuard(ATable, name, false)}, {statement});
}

// Name and guard use the column text as given, and only the statement gets the prefixed columns,
// so the name does not depend on whether a prefix was needed.
void TDBC_FactoryUpgradeScriptBuilder::MySQL_CreateIndex(const QString &ATable, const QString &AColumns)
{
    const QString name = IndexName(ATable, AColumns);
    CheckIndexName(AColumns);
    const QString statement
        = QStringLiteral("CREATE INDEX %1 ON %2 (%3);")
              .arg(QuoteName(MySQL, name, true), Backticked(ATable), MySqlIndexColumns(ATable, AColumns));
    Guarded(MySQL, {IndexGuard(ATable, name, false)}, {statement});
}

void TDBC_FactoryUpgradeScriptBuilder::SQL_CreateIndexes(const QString &ATable, const QStringList &AColumnTexts)
{
    Dialect() == MSSQL ? MSSQL_CreateIndexes(ATable, AColumnTexts) : MySQL_CreateIndexes(ATable, AColumnTexts);
}

// Each index gets its own guard, so a list that was only partly created is completed on the next
// run. The drop methods differ: they put one guard in front of the whole list.
void TDBC_FactoryUpgradeScriptBuilder::MSSQL_CreateIndexes(const QString &ATable, const QStringList &AColumnTexts)
{
    CheckNotEmpty(AColumnTexts, "indexed columns");
    for (const QString &columns : AColumnTexts)
        MSSQL_CreateIndex(ATable, columns);
}

void TDBC_FactoryUpgradeScriptBuilder::MySQL_CreateIndexes(const QString &ATable, const QStringList &AColumnTexts)
{
    CheckNotEmpty(AColumnTexts, "indexed columns");
    for (const QString &columns : AColumnTexts)
        MySQL_CreateIndex(ATable, columns);
}

void TDBC_FactoryUpgradeScriptBuilder::SQL_DropIndexes(const QString &ATable, const QStringList &AIndexNames)
{
    Dialect() == MSSQL ? MSSQL_DropIndexes(ATable, AIndexNames) : MySQL_DropIndexes(ATable, AIndexNames);
}

// Writes one DROP INDEX with a "name ON table" part for each index. The guard tests only the last
// name, so the indexes of a list are expected to be present or absent together; use
// MSSQL_DropIndex where that is uncertain.
void TDBC_FactoryUpgradeScriptBuilder::MSSQL_DropIndexes(const QString &ATable, const QStringList &AIndexNames)
{
    CheckNotEmpty(AIndexNames, "index names");
    const QString table = Bracketed(ATable);
    QStringList lines = MSSQL_Condition(IndexGuard(ATable, AIndexNames.last(), true), true);
    lines << QStringLiteral("DROP INDEX ");
    for (qsizetype i = 0; i < AIndexNames.size(); ++i) {
        CheckIndexName(AIndexNames.at(i));
        lines << AIndexNames.at(i) + QStringLiteral(" ON ") + table
                + (i + 1 < AIndexNames.size() ? QStringLiteral(",") : QString());
    }
    lines << QStringLiteral(";");
    FLines << lines;
}

// Puts all the drops into one ALTER TABLE under a guard on the last index. MySQL rejects the whole
// statement if one of the named indexes is missing, so the list must hold indexes that exist
// together.
void TDBC_FactoryUpgradeScriptBuilder::MySQL_DropIndexes(const QString &ATable, const QStringList &AIndexNames)
{
    CheckNotEmpty(AIndexNames, "index names");
    QStringList statement {QStringLiteral("ALTER TABLE %1").arg(Backticked(ATable))};
    for (qsizetype i = 0; i < AIndexNames.size(); ++i)
        statement << QStringLiteral(" DROP INDEX ") + QuoteName(MySQL, AIndexNames.at(i), true)
                + (i + 1 < AIndexNames.size() ? QStringLiteral(",") : QString());
    statement << QStringLiteral(";");
    Guarded(MySQL, {IndexGuard(ATable, AIndexNames.last(), true)}, statement);
}

void TDBC_FactoryUpgradeScriptBuilder::SQL_DropIndex(const QString &ATable, const QString &AIndexName)
{
    Dialect() == MSSQL ? MSSQL_DropIndex(ATable, AIndexName) : MySQL_DropIndex(ATable, AIndexName);
}

void TDBC_FactoryUpgradeScriptBuilder::MSSQL_DropIndex(const QString &ATable, const QString &AIndexName)
{
    const QString statement
        = QStringLiteral("DROP INDEX %1 ON %2;").arg(QuoteName(MSSQL, AIndexName, true), Bracketed(ATable));
    Guarded(MSSQL, {IndexGuard(ATable, AIndexName, true)}, {statement});
}

void TDBC_FactoryUpgradeScriptBuilder::MySQL_DropIndex(const QString &ATable, const QString &AIndexName)
{
    const QString statement
        = QStringLiteral("ALTER TABLE %1 DROP INDEX %2;").arg(Backticked(ATable), QuoteName(MySQL, AIndexName, true));
    Guarded(MySQL, {IndexGuard(ATable, AIndexName, true)}, {statement});
}

// ---- Change-log triggers -----------------------------------------------------------------------------

void TDBC_FactoryUpgradeScriptBuilder::AddDbcmtTriggers(TSchemaDialect ADialect, const QString &ATable,
    const QString &AIdentityColumn, const QString &AChangeIdColumn, int AEntityType, bool AAddChangeIdColumn)
{
    // Every text is made before anything is appended.
    const QStringList triggers
        = ChangeLogTriggerScript(ADialect, {ATable, AIdentityColumn, AChangeIdColumn, AEntityType});
    // The column goes in front of the triggers, which are built with its name. Its guard skips the
    // ALTER when the column is already there, so passing true for such a table does no harm. It
    // allows NULL, so existing rows need no value.
    if (AAddChangeIdColumn) {
        if (ADialect == MSSQL)
            MSSQL_AddTableColumns(ATable, {MSSQL_NullColumn(AChangeIdColumn, ftLargeint)});
        else
            MySQL_AddTableColumns(ATable, {MySQL_NullColumn(AChangeIdColumn, ftLargeint)});
    }
    FLines << triggers;
}

void TDBC_FactoryUpgradeScriptBuilder::SQL_AddDbcmtTriggers(const QString &ATable, const QString &AIdentityColumn,
    const QString &AChangeIdColumn, int AEntityType, bool AAddChangeIdColumn)
{
    AddDbcmtTriggers(Dialect(), ATable, AIdentityColumn, AChangeIdColumn, AEntityType, AAddChangeIdColumn);
}

void TDBC_FactoryUpgradeScriptBuilder::MSSQL_AddDbcmtTriggers(const QString &ATable, const QString &AIdentityColumn,
    const QString &AChangeIdColumn, int AEntityType, bool AAddChangeIdColumn)
{
    AddDbcmtTriggers(MSSQL, ATable, AIdentityColumn, AChangeIdColumn, AEntityType, AAddChangeIdColumn);
}

void TDBC_FactoryUpgradeScriptBuilder::MySQL_AddDbcmtTriggers(const QString &ATable, const QString &AIdentityColumn,
    const QString &AChangeIdColumn, int AEntityType, bool AAddChangeIdColumn)
{
    AddDbcmtTriggers(MySQL, ATable, AIdentityColumn, AChangeIdColumn, AEntityType, AAddChangeIdColumn);
}

// Returns the statement and appends nothing; the caller adds it to the script, after the UTC
// column has been created. Only rows whose UTC value is still NULL are changed, so a second run
// does not shift a time twice. On a SQL Server at UTC+2 the hour difference is -2, and a stored
// 10:00 becomes 08:00. A NULL server time stays NULL. The MySQL form gives its target as an
// offset, which works without the server's time zone tables being loaded.
QString TDBC_FactoryUpgradeScriptBuilder::SQL_ConvertServerTzToUtc(
    const QString &ATable, const QString &AServerColumn, const QString &AUtcColumn) const
{
    if (Dialect() == MSSQL)
        return QStringLiteral(
            "UPDATE %1 SET %2=DATEADD(hh, DATEDIFF(hh, GETDATE(), GETUTCDATE()), %3) WHERE %2 IS NULL;")
            .arg(Bracketed(ATable), Bracketed(AUtcColumn), Bracketed(AServerColumn));
    return QStringLiteral("UPDATE %1SET %2=CONVERT_TZ(%3,'SYSTEM','+00:00') WHERE %2 IS NULL;")
        .arg(Backticked(ATable), Backticked(AUtcColumn), Backticked(AServerColumn));
}

} // namespace bcv
