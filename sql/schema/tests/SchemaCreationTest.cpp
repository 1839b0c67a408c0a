/*
 * Checks the text of the schema creation script for SQL Server and MySQL without a database.
 * SchemaCreationScript returns a list with one statement per entry; the tests look up whole
 * entries, count entries by their beginning and check the order where it matters, as with the
 * marker row written near the start and turned into the version row at the end. ColumnDefinition
 * is tested on its own, with columns found through FindSchemaTable and FindColumn. The counts 59
 * and 39 belong to schema version 205 and change with the described tables.
 */
#include "sql/schema/SchemaCreation.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

// Compares the beginning of each entry, case included, so a name that merely occurs later in a
// statement is not counted.
int CountStarting(const QStringList &script, const QString &start)
{
    int count = 0;
    for (const QString &statement : script)
        count += statement.startsWith(start) ? 1 : 0;
    return count;
}

TEST(SchemaCreation, WritesTheSqlServerStatements)
{
    const QStringList script = SchemaCreationScript(TSchemaDialect::MSSQL);
    const QString services = QStringLiteral("CREATE TABLE [TT_SERVICES_PROVIDED] (\n"
                                            "[SP_ID] bigint IDENTITY(1,1) NOT NULL,\n"
                                            "[SP_NAME] nvarchar(200) NOT NULL,\n"
                                            "[SP_DELETED] bit NOT NULL DEFAULT ((0)),\n"
                                            "[SP_DBCMT_ID] bigint NULL,\n"
                                            "[SP_CREATED_TIMESTAMP_UTC] datetime NULL,\n"
                                            "[SP_UPDATED_TIMESTAMP_UTC] datetime NULL,\n"
                                            "CONSTRAINT [PK_TT_SERVICES_PROVIDED] PRIMARY KEY CLUSTERED ([SP_ID] ASC)\n"
                                            ") ON [PRIMARY]");
    const QString servicesIndex = QStringLiteral("CREATE INDEX [IDX_TT_SERVICES_PROVIDED_SP_CREATED_TIMESTAMP_UTC] ON "
                                                 "[TT_SERVICES_PROVIDED] ([SP_CREATED_TIMESTAMP_UTC])");
    // The index has to follow its table directly. Without the assertion, a missing table would
    // give -1 and the next check would look at entry 0.
    const qsizetype at = script.indexOf(services);
    ASSERT_GE(at, 0);
    EXPECT_EQ(script.value(at + 1), servicesIndex);

    // Here contains() compares whole entries, not parts of them. The index names are listed
    // literally because they follow no single pattern: one holds a comma and a space, another
    // leaves out its table's name.
    for (const char *statement : {
             "CREATE INDEX [IDX_TT_TASKS_TASK_UPDATED_TIMESTAMP_UTC, TASK_CREATOR] ON [TT_TASKS] "
             "([TASK_UPDATED_TIMESTAMP_UTC], [TASK_CREATOR])",
             "CREATE INDEX [IDX_RST_TEMPLATE_CREATED_TIMESTAMP_UTC] ON [TT_RIGHTSIGNATURE_TEMPLATES] "
             "([RST_TEMPLATE_CREATED_TIMESTAMP_UTC])",
             "CREATE INDEX [IDX_TT_DOCS_CATEGORY_COMPOUND] ON [TT_DOCS] ([CATEGORY_ID], [DOC_SUBCATEGORY], "
             "[DOC_DELETED])",
             "CREATE INDEX [IDX_TT_DOCS_PAYMENT_ID] ON [TT_DOCS] ([PAYMENT_ID])",
             "ALTER TABLE [RADAR_SCRIPTS] ADD CONSTRAINT [UC_TT_RADAR_SCRIPTS_SCRIPT_NAME] UNIQUE ([SCRIPT_NAME])",
             "CREATE TABLE [TT_COMPANY_SETTINGS] (\n[Name] nvarchar(100) NOT NULL,\n[Value] nvarchar(100) NULL\n) ON "
             "[PRIMARY]",
         })
        EXPECT_TRUE(script.contains(QString::fromUtf8(statement))) << statement;
    // The index on PAYMENT_ID is called IDX_ on SQL Server and IX_ on MySQL. Counting the other
    // dialect's name makes sure that it is not created twice under both.
    EXPECT_EQ(CountStarting(script, QStringLiteral("CREATE INDEX [IX_TT_DOCS_PAYMENT_ID]")), 0);
    EXPECT_TRUE(script.first().startsWith(QStringLiteral("CREATE TABLE [Settings] ("))) << "the marker's table first";
    // This row marks the creation as unfinished from the second statement on. The last statement
    // turns the same row into the version entry in a single UPDATE, so a script that stops
    // anywhere before it leaves no 'Tables' row behind.
    EXPECT_EQ(script.value(1),
        QStringLiteral("INSERT INTO [Settings] ([Name], [VALUE]) VALUES ('SchemaCreation', 'unfinished')"));
    EXPECT_EQ(script.last(),
        QStringLiteral("UPDATE [Settings] SET [Name] = 'Tables', [VALUE] = '205' WHERE [Name] = 'SchemaCreation'"));
}

TEST(SchemaCreation, WritesTheMySqlStatements)
{
    const QStringList script = SchemaCreationScript(TSchemaDialect::MySQL);
    // MySQL takes a long text column into an index by a prefix, hence the (255). Its forms differ
    // from SQL Server's in more than quoting: SCRIPT_NAME gets a unique index instead of a
    // constraint, and Value in TT_COMPANY_SETTINGS is not null here but nullable there.
    for (const char *statement : {
             "CREATE INDEX `IDX_TT_DOCS_CATEGORY_COMPOUND` ON `TT_DOCS` (`CATEGORY_ID`, `DOC_SUBCATEGORY`(255), "
             "`DOC_DELETED`)",
             "CREATE INDEX `IX_TT_DOCS_PAYMENT_ID` ON `TT_DOCS` (`PAYMENT_ID`)",
             "CREATE INDEX `IDX_TT_DOCS_TITLE` ON `TT_DOCS` (`DOC_TITLE`(255))",
             "CREATE UNIQUE INDEX `SCRIPT_NAME` ON `RADAR_SCRIPTS` (`SCRIPT_NAME`)",
             "CREATE TABLE `TT_COMPANY_SETTINGS` (\n`Name` varchar(100) NOT NULL,\n`Value` varchar(100) NOT NULL\n)",
         })
        EXPECT_TRUE(script.contains(QString::fromUtf8(statement))) << statement;
    EXPECT_EQ(CountStarting(script, QStringLiteral("CREATE INDEX `IDX_TT_DOCS_PAYMENT_ID`")), 0);
    EXPECT_EQ(script.value(1),
        QStringLiteral("INSERT INTO `Settings` (`Name`, `VALUE`) VALUES ('SchemaCreation', 'unfinished')"));
    EXPECT_EQ(script.last(),
        QStringLiteral("UPDATE `Settings` SET `Name` = 'Tables', `VALUE` = '205' WHERE `Name` = 'SchemaCreation'"));
}

TEST(SchemaCreation, WritesColumnsInTheFormOfEachDialect)
{
    // MySQL's form can't be worked out from SQL Server's alone. A bit becomes tinyint(1),
    // tinyint(3) unsigned or stays bit, and a default of 1 becomes -1 for RST_TEMPLATE_ENABLED, so
    // code that reads such a flag has to test for nonzero, not for 1.
    struct Case {
        const char *table;
        // The name passed to FindColumn, in these rows the one SQL Server uses; SCRIPT_DECRIPTION
        // has a different name on MySQL.
        const char *column;
        const char *mssql;
        const char *mysql;
    } cases[] = {
        {"TT_RIGHTSIGNATURE_TEMPLATES", "RST_TEMPLATE_ENABLED", "[RST_TEMPLATE_ENABLED] bit NOT NULL DEFAULT ((1))",
            "`RST_TEMPLATE_ENABLED` tinyint(1) NOT NULL DEFAULT -1"},
        {"TT_CUSTOMERS", "CUSTOMER_ID", "[CUSTOMER_ID] bigint IDENTITY(1,1) NOT NULL",
            "`CUSTOMER_ID` bigint NOT NULL AUTO_INCREMENT"},
        {"RADAR_SCRIPTS", "SCRIPT_DECRIPTION", "[SCRIPT_DECRIPTION] nvarchar(max) NULL",
            "`SCRIPT_DESCRIPTION` longtext NULL"},
        {"RADAR_SCRIPTS", "SCRIPT_STATE", "[SCRIPT_STATE] bit NOT NULL DEFAULT ((0))",
            "`SCRIPT_STATE` tinyint(3) unsigned NOT NULL DEFAULT 0"},
        {"TT_COMPANIES", "CO_PHONE1", "[CO_PHONE1] nvarchar(50) NULL", "`CO_PHONE1` nvarchar(50) NULL"},
        {"TT_COMPANIES", "CO_DELETED", "[CO_DELETED] bit NULL", "`CO_DELETED` bit NULL"},
        {"TT_USERS", "USER_PRIMARY_ACCOUNT_HOLDER", "[USER_PRIMARY_ACCOUNT_HOLDER] bit NULL DEFAULT ((0))",
            "`USER_PRIMARY_ACCOUNT_HOLDER` tinyint(1) NULL DEFAULT 0"},
        {"TT_WORK_TIME", "WT_DATE", "[WT_DATE] datetime NOT NULL DEFAULT ((0))",
            "`WT_DATE` datetime NOT NULL DEFAULT 0"},
        {"RADAR_USER_LOCATIONS", "UL_LATITUDE", "[UL_LATITUDE] float NOT NULL", "`UL_LATITUDE` double NOT NULL"},
        {"TT_DOCS", "DOC_NTFS_ID", "[DOC_NTFS_ID] uniqueidentifier NULL", "`DOC_NTFS_ID` varchar(38) NULL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        const TSchemaTable *table = FindSchemaTable(QLatin1String(c.table));
        // An assertion rather than an expectation, as the pointer is used right after; a failure
        // ends the test and leaves out the remaining cases.
        ASSERT_NE(table, nullptr);
        const TSchemaColumn *column = table->FindColumn(QLatin1String(c.column));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(ColumnDefinition(TSchemaDialect::MSSQL, *column), QLatin1String(c.mssql));
        EXPECT_EQ(ColumnDefinition(TSchemaDialect::MySQL, *column), QLatin1String(c.mysql));
    }
}

TEST(SchemaCreation, ScriptsHoldEveryTableOfTheVersionAndNothingLater)
{
    struct Case {
        TSchemaDialect dialect;
        // With 39 tracked tables this gives 39 * 3 = 117 triggers on SQL Server and 39 * 4 = 156
        // on MySQL, where an insert takes two.
        int triggersPerTable;
        // The quote character of the other dialect, which shows up if a name is quoted for the
        // wrong server.
        const char *foreignQuote;
    } cases[] = {{TSchemaDialect::MSSQL, 3, "`"}, {TSchemaDialect::MySQL, 4, "["}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.dialect));
        const QStringList script = SchemaCreationScript(c.dialect);
        EXPECT_EQ(CountStarting(script, QStringLiteral("CREATE TABLE ")), 59);
        EXPECT_EQ(CountStarting(script, QStringLiteral("CREATE TRIGGER ")), 39 * c.triggersPerTable);
        EXPECT_EQ(CountStarting(script, QStringLiteral("CREATE PROCEDURE ")), 1);
        for (const QString &statement : script) {
            // One statement per entry: no script separators, and a body only inside triggers and the procedure.
            EXPECT_FALSE(statement.contains(QLatin1String("DELIMITER")));
            EXPECT_FALSE(statement.contains(QLatin1String("$$")));
            // The space after CREATE matters: column names with CREATED in them must not count as
            // a second statement.
            EXPECT_LE(statement.count(QStringLiteral("CREATE ")), 1) << statement.left(80).toStdString();
            EXPECT_FALSE(statement.contains(QLatin1String(c.foreignQuote))) << statement.left(80).toStdString();
            // Searched as parts of a statement, so USER_DISABLE_ACCESS_ covers all columns that
            // start with it.
            for (const char *later :
                {"ORG_CLIENTS", "ORG_LINK_CLIENT_PERSON", "GEO_PERSON_TRIPS", "CF_CHECKLISTS", "CFT_CHECKLIST_ID",
                    "INVOICE_PUBLISHED", "P_PUBLISHED", "REFERRAL_COMMENTS_RTF", "USER_DISABLE_ACCESS_"})
                EXPECT_FALSE(statement.contains(QLatin1String(later))) << later;
        }
    }
}

} // namespace
} // namespace bcv
