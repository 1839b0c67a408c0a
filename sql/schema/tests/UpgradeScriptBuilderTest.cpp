// The upgrade script builder's text: every operation in SQL Server form statement by statement, the
// MySQL guard blocks, the column definitions and the failures.
#include "foundation/core/Exception.h"
#include "platform/dataaccess/SqlTokenizer.h"
#include "sql/schema/ChangeLogTriggers.h"
#include "sql/schema/ClassDBC_FactoryUpgradeScriptBuilder.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

using TBuilder = TDBC_FactoryUpgradeScriptBuilder;

// Builds an expected list from literals. Neighbouring literals without a comma between them join
// into one element, so a missing comma in a case below changes the number of lines compared.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list << QString::fromLatin1(line);
    return list;
}

// Lives at namespace scope so that the captureless lambdas in the case tables can use it without
// capturing anything.
const QString T = QStringLiteral("TT_CUSTOMERS");

// The statements the SQL Server script runner sends, one by one.
QStringList MSSQL_Statements(const TBuilder &builder)
{
    // Splits the joined text rather than taking Lines(), because one statement may run over
    // several lines: a guarded CREATE INDEX is three lines and one statement.
    return SplitSqlScript(builder.Text(), TDbProvider::SqlServer);
}

TEST(UpgradeScriptBuilder, WritesEverySqlServerOperationStatementByStatement)
{
    // A case holds an operation, the exact lines it must append and the number of statements the
    // splitter must find in them. The two are checked apart because a line break and a statement
    // end are different things.
    struct Case {
        const char *name;
        std::function<void(TBuilder &)> operation;
        QStringList lines;
        int statements;
    } cases[] = {
        {"drop table", [](TBuilder &b) { b.MSSQL_DropTable(T); },
            L({"IF (OBJECT_ID(N'TT_CUSTOMERS') IS NOT NULL) DROP TABLE [TT_CUSTOMERS];"}), 1},
        {"create table",
            [](TBuilder &b) {
                // One call gives two statements, the guarded table and a guarded index on the
                // identity column. The identity definition comes first without a comma, so each
                // further column and the constraint bring a leading one.
                b.MSSQL_CreateTable(QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"),
                    {TBuilder::MSSQL_NullColumn(QStringLiteral("NOTE_TEXT"), ftWideString),
                        TBuilder::MSSQL_DefaultColumn(QStringLiteral("NOTE_DELETED"), ftBoolean, false)});
            },
            L({"IF (OBJECT_ID(N'TT_NOTES') IS NULL)", "CREATE TABLE [TT_NOTES] (",
                "[NOTE_ID] bigint IDENTITY(1,1) NOT NULL", ",[NOTE_TEXT] nvarchar(max) NULL",
                ",[NOTE_DELETED] bit NOT NULL DEFAULT ((0))",
                ", CONSTRAINT [PK_TT_NOTES] PRIMARY KEY CLUSTERED ([NOTE_ID] ASC)", ") ON [PRIMARY];",
                "IF NOT EXISTS(SELECT 1 FROM sys.indexes",
                "WHERE (name = N'IDX_TT_NOTES_NOTE_ID') AND (object_id = OBJECT_ID('TT_NOTES')))",
                "CREATE INDEX [IDX_TT_NOTES_NOTE_ID] ON [TT_NOTES] (NOTE_ID);"}),
            2},
        {"add columns",
            [](TBuilder &b) {
                // The guard looks for the last column of the list only, here B, and covers the
                // whole ALTER TABLE. Columns passed in one call are therefore added together or
                // not at all: when B exists, A is not added either.
                b.MSSQL_AddTableColumns(T, {QStringLiteral("[A] int NULL"), QStringLiteral("[B] bit NULL")});
            },
            L({"IF NOT EXISTS(SELECT 1 FROM INFORMATION_SCHEMA.COLUMNS",
                "WHERE (TABLE_NAME = N'TT_CUSTOMERS') AND (COLUMN_NAME = N'B'))", "ALTER TABLE [TT_CUSTOMERS] ADD ",
                "[A] int NULL,", "[B] bit NULL", ";"}),
            1},
        {"drop columns",
            [](TBuilder &b) {
                // The same rule in reverse: the presence of the last column, B, decides whether
                // the whole list is dropped.
                b.MSSQL_DropTableColumns(T, {QStringLiteral("A"), QStringLiteral("B")});
            },
            L({"IF EXISTS(SELECT 1 FROM INFORMATION_SCHEMA.COLUMNS",
                "WHERE (TABLE_NAME = N'TT_CUSTOMERS') AND (COLUMN_NAME = N'B'))",
                "ALTER TABLE [TT_CUSTOMERS] DROP COLUMN ", "A,", "B", ";"}),
            1},
        {"create index", [](TBuilder &b) { b.MSSQL_CreateIndex(T, QStringLiteral("CUSTOMER_ID")); },
            L({"IF NOT EXISTS(SELECT 1 FROM sys.indexes",
                "WHERE (name = N'IDX_TT_CUSTOMERS_CUSTOMER_ID') AND (object_id = OBJECT_ID('TT_CUSTOMERS')))",
                "CREATE INDEX [IDX_TT_CUSTOMERS_CUSTOMER_ID] ON [TT_CUSTOMERS] (CUSTOMER_ID);"}),
            1},
        {"create indexes",
            [](TBuilder &b) {
                // Each entry becomes a guarded index of its own, so two entries give two
                // statements. "B, C" is a single index over two columns, and its text goes
                // unchanged into the name, comma and space included, which only a quoted name can
                // hold.
                b.MSSQL_CreateIndexes(T, {QStringLiteral("A"), QStringLiteral("B, C")});
            },
            L({"IF NOT EXISTS(SELECT 1 FROM sys.indexes",
                "WHERE (name = N'IDX_TT_CUSTOMERS_A') AND (object_id = OBJECT_ID('TT_CUSTOMERS')))",
                "CREATE INDEX [IDX_TT_CUSTOMERS_A] ON [TT_CUSTOMERS] (A);", "IF NOT EXISTS(SELECT 1 FROM sys.indexes",
                "WHERE (name = N'IDX_TT_CUSTOMERS_B, C') AND (object_id = OBJECT_ID('TT_CUSTOMERS')))",
                "CREATE INDEX [IDX_TT_CUSTOMERS_B, C] ON [TT_CUSTOMERS] (B, C);"}),
            2},
        {"drop indexes",
            [](TBuilder &b) {
                // Both indexes go in one DROP INDEX guarded by the last name, IX_2. This form
                // writes the index names without brackets, whereas the single drop in the next
                // case brackets its name.
                b.MSSQL_DropIndexes(T, {QStringLiteral("IX_1"), QStringLiteral("IX_2")});
            },
            L({"IF EXISTS(SELECT 1 FROM sys.indexes",
                "WHERE (name = N'IX_2') AND (object_id = OBJECT_ID('TT_CUSTOMERS')))", "DROP INDEX ",
                "IX_1 ON [TT_CUSTOMERS],", "IX_2 ON [TT_CUSTOMERS]", ";"}),
            1},
        {"drop index", [](TBuilder &b) { b.MSSQL_DropIndex(T, QStringLiteral("IX_1")); },
            L({"IF EXISTS(SELECT 1 FROM sys.indexes",
                "WHERE (name = N'IX_1') AND (object_id = OBJECT_ID('TT_CUSTOMERS')))",
                "DROP INDEX [IX_1] ON [TT_CUSTOMERS];"}),
            1},
        {"rename column",
            [](TBuilder &b) { b.MSSQL_RenameColumn(T, QStringLiteral("CO_ID"), QStringLiteral("OFFICE_ID")); },
            L({"IF EXISTS(SELECT 1 FROM INFORMATION_SCHEMA.COLUMNS",
                "WHERE (TABLE_NAME = N'TT_CUSTOMERS') AND (COLUMN_NAME = N'CO_ID'))",
                "AND NOT EXISTS(SELECT 1 FROM INFORMATION_SCHEMA.COLUMNS",
                "WHERE (TABLE_NAME = N'TT_CUSTOMERS') AND (COLUMN_NAME = N'OFFICE_ID'))",
                "EXEC SP_RENAME '[TT_CUSTOMERS].[CO_ID]', 'OFFICE_ID', 'COLUMN';"}),
            1},
    };
    // Each case gets a fresh builder, since a builder keeps appending and the lines of one case
    // would otherwise show up in the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBuilder builder;
        c.operation(builder);
        EXPECT_EQ(builder.Lines(), c.lines);
        // Counting statements also checks where the semicolons stand. The guard lines have none,
        // so a condition stays in one statement with the command it protects.
        EXPECT_EQ(MSSQL_Statements(builder).size(), c.statements);
    }
}

TEST(UpgradeScriptBuilder, InstallsTheChangeLogTriggersAfterTheChangeIdColumn)
{
    // The target carries the same table, columns and number that the builder receives as separate
    // arguments below. Both sides of the comparison must use the same values.
    const TChangeLogTarget target {T, QStringLiteral("CUSTOMER_ID"), QStringLiteral("CUSTOMER_DBCMT_ID"), 14};
    for (const TSchemaDialect dialect : {TSchemaDialect::MSSQL, TSchemaDialect::MySQL}) {
        TBuilder builder;
        // The SQL_ methods choose their dialect from this field, so it has to be set before the
        // first of them is called. Code 0 selects SQL Server and 1 MySQL.
        builder.FSqlDriverType = quint8(dialect);
        builder.SQL_AddDbcmtTriggers(T, target.IdentityColumn, target.ChangeIdColumn, 14, true);
        // A second builder writes the column part alone, and the expected text is that part
        // followed by the trigger script. This checks the order as well as the content without
        // spelling out the trigger bodies here.
        TBuilder column;
        column.FSqlDriverType = quint8(dialect);
        column.SQL_AddTableColumns(T, {column.SQL_NullColumn(target.ChangeIdColumn, ftLargeint)});
        EXPECT_EQ(builder.Lines(), column.Lines() + ChangeLogTriggerScript(dialect, target));

        TBuilder withoutColumn;
        withoutColumn.FSqlDriverType = quint8(dialect);
        // With false as the last argument the column is left out and the trigger script stands
        // alone.
        withoutColumn.SQL_AddDbcmtTriggers(T, target.IdentityColumn, target.ChangeIdColumn, 14, false);
        EXPECT_EQ(withoutColumn.Lines(), ChangeLogTriggerScript(dialect, target));
    }
    // On SQL Server each drop and each trigger is a statement of its own.
    TBuilder mssql;
    // The MSSQL_ form is called directly, so no driver code is needed. Six statements are three
    // drops and three triggers.
    mssql.MSSQL_AddDbcmtTriggers(T, target.IdentityColumn, target.ChangeIdColumn, 14, false);
    EXPECT_EQ(MSSQL_Statements(mssql).size(), 6);
}

TEST(UpgradeScriptBuilder, WrapsEveryMySqlOperationInItsGuardBlock)
{
    TBuilder builder;
    // MySQL accepts IF blocks only inside a stored program, so the guarded statement is wrapped in
    // a procedure that is created, called once and dropped. The leading DROP PROCEDURE IF EXISTS
    // clears away one left by an interrupted run, and the changed delimiter lets the body contain
    // semicolons. The handler saves the text of a warning and signals it again as an error, so a
    // warning stops the script.
    builder.MySQL_AddTableColumns(T, {QStringLiteral("`A` int NULL"), QStringLiteral("`B` bit NULL")});
    EXPECT_EQ(builder.Lines(),
        L({"DELIMITER $$", "DROP PROCEDURE IF EXISTS TT_TEMP_IF_THEN_PROC $$",
            "CREATE PROCEDURE TT_TEMP_IF_THEN_PROC()", "BEGIN",
            "DECLARE EXIT HANDLER FOR SQLWARNING BEGIN GET DIAGNOSTICS CONDITION 1 @TT_TEMP_IF_THEN_MESSAGE = "
            "MESSAGE_TEXT; SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = @TT_TEMP_IF_THEN_MESSAGE; END;",
            "IF NOT EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.COLUMNS WHERE (TABLE_SCHEMA = DATABASE())  AND "
            "(TABLE_NAME='TT_CUSTOMERS')  AND (COLUMN_NAME='B')) THEN",
            "ALTER TABLE `TT_CUSTOMERS` ", "ADD COLUMN `A` int NULL,", "ADD COLUMN `B` bit NULL", ";", "END IF;",
            "END $$", "CALL TT_TEMP_IF_THEN_PROC() $$", "DROP PROCEDURE TT_TEMP_IF_THEN_PROC $$", "DELIMITER ;"}));
    // drop, create, call, drop: four statements per block
    EXPECT_EQ(SplitSqlScript(builder.Text(), TDbProvider::MySql).size(), 4);

    // These cases leave out the frame that every block shares. Where an operation writes several
    // blocks, body holds the inner lines of all of them, one after another.
    struct Case {
        const char *name;
        std::function<void(TBuilder &)> operation;
        QStringList body; ///< the condition and the statement lines inside each block
    } cases[] = {
        {"drop table", [](TBuilder &b) { b.MySQL_DropTable(T); },
            L({"IF EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.TABLES WHERE (TABLE_SCHEMA = DATABASE()) AND "
               "(TABLE_NAME='TT_CUSTOMERS')) THEN",
                "DROP TABLE `TT_CUSTOMERS`;"})},
        {"create table (two blocks: the table and its identity's index)",
            [](TBuilder &b) {
                // The table and the index have different conditions, one on TABLES and one on
                // STATISTICS, so each gets its own block and a table that already exists can still
                // receive the index.
                b.MySQL_CreateTable(QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"),
                    {TBuilder::MySQL_NullColumn(QStringLiteral("NOTE_TEXT"), ftWideString)});
            },
            L({"IF NOT EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.TABLES WHERE (TABLE_SCHEMA = DATABASE()) AND "
               "(TABLE_NAME='TT_NOTES')) THEN",
                "CREATE TABLE `TT_NOTES` (", "`NOTE_ID` bigint NOT NULL AUTO_INCREMENT", ",`NOTE_TEXT` longtext NULL",
                ", PRIMARY KEY (`NOTE_ID`)", ");",
                "IF NOT EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.STATISTICS WHERE (INDEX_SCHEMA = DATABASE())  AND "
                "(TABLE_NAME='TT_NOTES')  AND (INDEX_NAME='IDX_TT_NOTES_NOTE_ID')) THEN",
                "CREATE INDEX `IDX_TT_NOTES_NOTE_ID` ON `TT_NOTES` (NOTE_ID);"})},
        {"drop columns",
            [](TBuilder &b) {
                b.MySQL_DropTableColumns(T, {QStringLiteral("A"), QStringLiteral("B")});
            },
            L({"IF EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.COLUMNS WHERE (TABLE_SCHEMA = DATABASE())  AND "
               "(TABLE_NAME='TT_CUSTOMERS')  AND (COLUMN_NAME='B')) THEN",
                "ALTER TABLE `TT_CUSTOMERS` ", "DROP COLUMN A,", "DROP COLUMN B", ";"})},
        {"drop indexes",
            [](TBuilder &b) {
                // MySQL drops several indexes as clauses of one ALTER TABLE, so the block needs a
                // single condition, again on the last name.
                b.MySQL_DropIndexes(T, {QStringLiteral("IX_1"), QStringLiteral("IX_2")});
            },
            L({"IF EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.STATISTICS WHERE (INDEX_SCHEMA = DATABASE())  AND "
               "(TABLE_NAME='TT_CUSTOMERS')  AND (INDEX_NAME='IX_2')) THEN",
                "ALTER TABLE `TT_CUSTOMERS`", " DROP INDEX `IX_1`,", " DROP INDEX `IX_2`", ";"})},
        {"drop index", [](TBuilder &b) { b.MySQL_DropIndex(T, QStringLiteral("IX_1")); },
            L({"IF EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.STATISTICS WHERE (INDEX_SCHEMA = DATABASE())  AND "
               "(TABLE_NAME='TT_CUSTOMERS')  AND (INDEX_NAME='IX_1')) THEN",
                "ALTER TABLE `TT_CUSTOMERS` DROP INDEX `IX_1`;"})},
        {"rename column, guarded by the old name present and the new one missing",
            [](TBuilder &b) {
                // CHANGE COLUMN requires the full definition of the column, so the MySQL rename
                // takes a fourth argument. SP_RENAME on SQL Server keeps the existing type and
                // needs none.
                b.MySQL_RenameColumn(
                    T, QStringLiteral("CO_ID"), QStringLiteral("OFFICE_ID"), QStringLiteral("bigint NULL"));
            },
            L({"IF EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.COLUMNS WHERE (TABLE_SCHEMA = DATABASE())  AND "
               "(TABLE_NAME='TT_CUSTOMERS')  AND (COLUMN_NAME='CO_ID')) AND NOT EXISTS(SELECT NULL FROM "
               "INFORMATION_SCHEMA.COLUMNS WHERE (TABLE_SCHEMA = DATABASE())  AND (TABLE_NAME='TT_CUSTOMERS')  AND "
               "(COLUMN_NAME='OFFICE_ID')) THEN",
                "ALTER TABLE `TT_CUSTOMERS` CHANGE COLUMN `CO_ID` `OFFICE_ID` bigint NULL;"})},
        {"an index over a long text of the described table takes a prefix",
            [](TBuilder &b) { b.MySQL_CreateIndex(QStringLiteral("TT_DOCS"), QStringLiteral("DOC_TITLE")); },
            L({"IF NOT EXISTS(SELECT NULL FROM INFORMATION_SCHEMA.STATISTICS WHERE (INDEX_SCHEMA = DATABASE())  AND "
               "(TABLE_NAME='TT_DOCS')  AND (INDEX_NAME='IDX_TT_DOCS_DOC_TITLE')) THEN",
                "CREATE INDEX `IDX_TT_DOCS_DOC_TITLE` ON `TT_DOCS` (`DOC_TITLE`(255));"})},
    };
    // The first five lines, up to and including the warning handler, are taken from the block
    // compared in full above. A change to the frame therefore needs editing only there and in the
    // tail below.
    const QStringList frameHead = builder.Lines().mid(0, 5);
    const QStringList frameTail = L({"END IF;", "END $$", "CALL TT_TEMP_IF_THEN_PROC() $$",
        "DROP PROCEDURE TT_TEMP_IF_THEN_PROC $$", "DELIMITER ;"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBuilder b;
        c.operation(b);
        QStringList body;
        QStringList lines = b.Lines();
        // Takes one block off the front per pass, checks its frame and collects what lies between
        // head and tail, until no line is left.
        while (!lines.isEmpty()) {
            // Head and tail take five lines each, so fewer than ten cannot be a whole block. The
            // assertion ends the test before the slices below are cut from too short a list.
            ASSERT_GE(lines.size(), frameHead.size() + frameTail.size());
            EXPECT_EQ(lines.mid(0, frameHead.size()), frameHead);
            // Finds the end of the first block. The opening "DELIMITER $$" does not match, because
            // indexOf compares whole elements.
            const qsizetype end = lines.indexOf(QStringLiteral("DELIMITER ;"));
            // Without a closing line indexOf gives -1, and the list would then be cut at 0 and
            // never get shorter. The assertion ends the test instead of looping forever.
            ASSERT_GT(end, 0);
            EXPECT_EQ(lines.mid(end + 1 - frameTail.size(), frameTail.size()), frameTail);
            // The body starts after the head and is what remains of the block without its frame.
            // For the table drop, end is 11, so 11 + 1 - 5 - 5 = 2 lines are taken from index 5:
            // the condition and the DROP TABLE.
            body << lines.mid(frameHead.size(), end + 1 - frameTail.size() - frameHead.size());
            lines = lines.mid(end + 1);
        }
        EXPECT_EQ(body, c.body);
    }
}

TEST(UpgradeScriptBuilder, DefinesColumnsInBothDialects)
{
    // The definition methods are static and name their dialect, so they work without a builder or
    // a driver code.
    EXPECT_EQ(
        TBuilder::MSSQL_NotNullColumn(QStringLiteral("A_ID"), ftLargeint), QStringLiteral("[A_ID] bigint NOT NULL"));
    // MySQL has no GUID type, so the value is kept as text. The 38 characters are 32 hex digits,
    // four hyphens and two braces.
    EXPECT_EQ(
        TBuilder::MySQL_NotNullColumn(QStringLiteral("A_ID"), ftGuid), QStringLiteral("`A_ID` varchar(38) NOT NULL"));
    EXPECT_EQ(TBuilder::MSSQL_NullColumn(QStringLiteral("A"), ftBlob), QStringLiteral("[A] image NULL"));
    EXPECT_EQ(TBuilder::MySQL_NullColumn(QStringLiteral("A"), ftDateTime), QStringLiteral("`A` datetime NULL"));
    // SQL Server defaults are written in double parentheses and MySQL defaults bare. The minus
    // sign stays inside: -7 becomes ((-7)).
    EXPECT_EQ(TBuilder::MSSQL_DefaultColumn(QStringLiteral("A"), ftInteger, qint32(-7)),
        QStringLiteral("[A] int NOT NULL DEFAULT ((-7))"));
    EXPECT_EQ(TBuilder::MySQL_DefaultColumn(QStringLiteral("A"), ftLargeint, qint32(10000)),
        QStringLiteral("`A` bigint NOT NULL DEFAULT 10000"));
    EXPECT_EQ(TBuilder::MSSQL_DefaultColumn(QStringLiteral("F"), ftBoolean, true),
        QStringLiteral("[F] bit NOT NULL DEFAULT ((1))"));
    // True is written as -1 for MySQL but as 1 for the SQL Server bit column above. False is 0 in
    // both.
    EXPECT_EQ(TBuilder::MySQL_DefaultColumn(QStringLiteral("F"), ftBoolean, true),
        QStringLiteral("`F` tinyint(1) NOT NULL DEFAULT -1"));
    EXPECT_EQ(TBuilder::MySQL_DefaultColumn(QStringLiteral("F"), ftBoolean, false),
        QStringLiteral("`F` tinyint(1) NOT NULL DEFAULT 0"));
    EXPECT_EQ(TBuilder::MSSQL_NullCharColumn(QStringLiteral("S"), 100), QStringLiteral("[S] nvarchar(100) NULL"));
    EXPECT_EQ(TBuilder::MySQL_NullCharColumn(QStringLiteral("S"), 100), QStringLiteral("`S` varchar(100) NULL"));

    // The name is read from the start of a definition and returned without its quotes, whichever
    // dialect wrote them. This lets a guard name the column when the caller passed only the
    // definition.
    EXPECT_EQ(
        TBuilder::ColumnNameOfDefinition(QStringLiteral("`CE_DBCMT_ID` bigint NULL")), QStringLiteral("CE_DBCMT_ID"));
    EXPECT_EQ(
        TBuilder::ColumnNameOfDefinition(QStringLiteral("[A_NAME] nvarchar(max) NULL")), QStringLiteral("A_NAME"));
    // With no type after the name, the text is not taken for a definition and comes back
    // unchanged, brackets included.
    EXPECT_EQ(TBuilder::ColumnNameOfDefinition(QStringLiteral("[A_NAME]")), QStringLiteral("[A_NAME]"));

    TBuilder builder;
    // The usual name would be IDX_, the 34 characters of the table, an underscore and the 35 of
    // the column, 74 in all and above the 64 that MySQL allows. The table part is left out, which
    // makes it 39. Only the last line is checked, since the guard precedes it.
    builder.MSSQL_CreateIndex(
        QStringLiteral("TT_A_TABLE_WITH_A_RATHER_LONG_NAME"), QStringLiteral("A_COLUMN_WITH_AN_EVEN_LONGER_NAME_X"));
    EXPECT_TRUE(
        builder.Lines().last().startsWith(QStringLiteral("CREATE INDEX [IDX_A_COLUMN_WITH_AN_EVEN_LONGER_NAME_X]")));
}

TEST(UpgradeScriptBuilder, RaisesBeforeItAppendsAnything)
{
    // Returns the message of the exception, or a marker text when none was raised. The marker lets
    // the EXPECT_NE checks below ask for a failure without fixing its wording. Other exception
    // types pass through and fail the test.
    const auto message = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("<no exception>");
    };
    // No driver code is set here, and the initial one is reported as -1. Each SQL_ method called
    // on this builder must refuse it, including the one that only returns a definition.
    TBuilder unset;
    const QString invalid = QStringLiteral("Invalid SQL driver code: -1");
    EXPECT_EQ(message([&] { unset.SQL_DropTable(T); }), invalid);
    EXPECT_EQ(message([&] { unset.SQL_CreateIndex(T, QStringLiteral("A")); }), invalid);
    EXPECT_EQ(
        message([&] { unset.SQL_AddDbcmtTriggers(T, QStringLiteral("A"), QStringLiteral("B"), 1, true); }), invalid);
    EXPECT_EQ(message([&] { unset.SQL_NullColumn(QStringLiteral("A"), ftInteger); }), invalid);
    TBuilder two;
    // Only 0 and 1 are valid codes, so 2 is the first value past the range. The empty definition
    // in the call below does not matter, because the driver code is what gets reported.
    two.FSqlDriverType = 2;
    EXPECT_EQ(message([&] { two.SQL_RenameColumn(T, QStringLiteral("A"), QStringLiteral("B"), QString()); }),
        QStringLiteral("Invalid SQL driver code: 2"));

    TBuilder mssql;
    mssql.FSqlDriverType = 0;
    // A field type without a mapping in the dialect raises instead of falling back to a default
    // type. A new type therefore has to be added to the column type method of each dialect.
    EXPECT_EQ(message([&] { mssql.SQL_DefaultColumn(QStringLiteral("A"), ftSmallint, qint32(1)); }),
        QStringLiteral("Unknown field type in MSSQL_ColumnType"));
    // A string column needs a length, which this method cannot take. MySQL_NullCharColumn is the
    // form for it.
    EXPECT_EQ(message([&] { TBuilder::MySQL_NullColumn(QStringLiteral("A"), ftString); }),
        QStringLiteral("Unknown field type in MySQL_ColumnType"));
    // The C++ type of the default must fit the column: a qint32 is refused for a bit column even
    // when it is 1, and a bool for an int column. The casts and the plain true in these calls are
    // therefore significant.
    EXPECT_EQ(message([&] { mssql.SQL_DefaultColumn(QStringLiteral("A"), ftBoolean, qint32(1)); }),
        QStringLiteral("Default integer value does not match column type of \"bit\""));
    EXPECT_EQ(message([&] { mssql.SQL_DefaultColumn(QStringLiteral("A"), ftInteger, true); }),
        QStringLiteral("Default boolean value does not match column type of \"int\""));
    // Names formatted into the script are checked.
    EXPECT_NE(
        message([&] { mssql.SQL_DropTable(QStringLiteral("T; DROP TABLE X")); }), QStringLiteral("<no exception>"));
    EXPECT_NE(
        message([&] { mssql.SQL_DropTableColumns(T, {QStringLiteral("A'")}); }), QStringLiteral("<no exception>"));
    // An empty list has no last column for the guard to name and would leave ALTER TABLE ADD
    // without a definition, so it raises.
    EXPECT_NE(message([&] { mssql.SQL_AddTableColumns(T, {}); }), QStringLiteral("<no exception>"));
    // Counts cannot be negative, so a sum of zero proves that none of the failed calls left part
    // of a statement in its builder.
    EXPECT_EQ(unset.Count() + two.Count() + mssql.Count(), 0);
}

TEST(UpgradeScriptBuilder, ConvertsServerTimesToUtc)
{
    TBuilder builder;
    builder.FSqlDriverType = 0;
    // The offset is the hour difference between local and UTC time when the statement runs. On a
    // server five hours behind UTC it is 5, and 10:00 is stored as 15:00. The IS NULL condition
    // skips rows already filled, so a second run does not shift them again.
    EXPECT_EQ(builder.SQL_ConvertServerTzToUtc(QStringLiteral("TT_TASKS"), QStringLiteral("TASK_UPDATED"),
                  QStringLiteral("TASK_COMPLETED_TIMESTAMP_UTC")),
        QStringLiteral("UPDATE [TT_TASKS] SET [TASK_COMPLETED_TIMESTAMP_UTC]=DATEADD(hh, DATEDIFF(hh, GETDATE(), "
                       "GETUTCDATE()), [TASK_UPDATED]) WHERE [TASK_COMPLETED_TIMESTAMP_UTC] IS NULL;"));
    builder.FSqlDriverType = 1;
    // MySQL converts from the server's own zone. SYSTEM and a numeric offset work without the time
    // zone tables being loaded, which zone names would require.
    EXPECT_EQ(builder.SQL_ConvertServerTzToUtc(QStringLiteral("TT_TASKS"), QStringLiteral("TASK_UPDATED"),
                  QStringLiteral("TASK_COMPLETED_TIMESTAMP_UTC")),
        QStringLiteral(
            "UPDATE `TT_TASKS`SET `TASK_COMPLETED_TIMESTAMP_UTC`=CONVERT_TZ(`TASK_UPDATED`,'SYSTEM','+00:00') "
            "WHERE `TASK_COMPLETED_TIMESTAMP_UTC` IS NULL;"));
    // The method returns the statement and appends nothing, so a caller has to add it to the
    // script itself.
    EXPECT_EQ(builder.Count(), 0);
}

} // namespace
} // namespace bcv
