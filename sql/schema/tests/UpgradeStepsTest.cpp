// The step routine's scripts as text: the version line, the versions without a step, every step of
// both dialects split into statements, and the failures.
#include "foundation/core/Exception.h"
#include "platform/dataaccess/SqlTokenizer.h"
#include "sql/driver/SQL_Core.h"
#include "sql/schema/ClassDBC_FactoryUpgradeHelper.h"
#include "sql/schema/SchemaDescription.h"
#include "sql/schema/SchemaIndexStep.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace bcv {
namespace {

// Builds steps as text without connecting to a server. The core keeps a pointer to the settings,
// so changing the driver there redirects the next build and one fixture serves both dialects.
class UpgradeSteps : public ::testing::Test
{
protected:
    // Builds one step for one driver in a new builder and returns its lines. The driver must be
    // set before the build, because the step reads it through the core.
    QStringList Script(TSqlDriverType ADriver, quint32 AVersion)
    {
        FSettings.DBDriver = ADriver;
        TDBC_FactoryUpgradeScriptBuilder builder;
        BuildUpgradeStep(FCore, AVersion, builder);
        // A step has to leave the update count balanced. This is an EXPECT because an ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_EQ(builder.UpdateCount(), 0);
        return builder.Lines();
    }
    static QString VersionLine(quint32 AVersion)
    {
        // The row that records the schema version. It closes each step, so a script that stops
        // halfway does not reach it and leaves the old version in place.
        return QStringLiteral("UPDATE Settings SET Value='%1' WHERE Name='Tables';").arg(AVersion);
    }

    // Must be declared before FCore, which takes its address when it is initialised. Members are
    // built in declaration order.
    TSQL_DatabaseConnectionSettings FSettings;
    TSQL_Core FCore {&FSettings, 205};
};

TEST_F(UpgradeSteps, VersionsWithoutAStepWriteOnlyTheVersion)
{
    // The list mixes gaps in the numbering with values past the end of each range. The invalid
    // driver passes too, because no dialect method is called when there is no step.
    for (const quint32 version : {0u, 1u, 3u, 123u, 207u, 1000u, 1500u})
        for (const TSqlDriverType driver : {sdtSqlServer, sdtMySql, sdtInvalid})
            EXPECT_EQ(Script(driver, version), QStringList {VersionLine(version)}) << version;
}

TEST_F(UpgradeSteps, EveryStepEndsWithItsVersionAndSplitsIntoStatements)
{
    // 170 and 186 run their migrations on the database while the script is built; the database
    // tests cover them.
    QList<quint32> versions;
    // Versions 3 and 123 stay in the list although they have no step. They must still end with
    // their version line and are exempted only from the statement count below.
    for (quint32 version = 2; version <= 206; ++version)
        if (version != 170 && version != 186)
            versions << version;
    versions << 1001 << 1002 << 1003 << 1004 << 1005;
    for (const quint32 version : versions) {
        SCOPED_TRACE(version);
        for (const TSqlDriverType driver : {sdtSqlServer, sdtMySql}) {
            QStringList lines;
            ASSERT_NO_THROW(lines = Script(driver, version));
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_EQ(lines.last(), VersionLine(version));
            // The version appears once and last, so it cannot be recorded before the statements of
            // the step have been written.
            EXPECT_EQ(lines.count(VersionLine(version)), 1);
            const QStringList statements = SplitSqlScript(lines.join(QStringLiteral("\r\n")),
                driver == sdtSqlServer ? TDbProvider::SqlServer : TDbProvider::MySql);
            // The splitter returns statements without their terminator, so the final semicolon is
            // cut from the expected line.
            EXPECT_EQ(statements.last(), VersionLine(version).chopped(1));
            // 128 only drops a SQL Server default constraint.
            if (version != 3 && version != 123 && !(version == 128 && driver == sdtMySql)) {
                EXPECT_GT(statements.size(), 1);
            }
            // Each dialect quotes names its own way only.
            const QString text = lines.join(QLatin1Char('\n'));
            // Looks for the quote of the other dialect: a backtick in SQL Server text or an
            // opening bracket in MySQL text shows that a step called the wrong form.
            EXPECT_FALSE(text.contains(driver == sdtSqlServer ? QLatin1Char('`') : QLatin1Char('[')));
        }
    }
}

TEST_F(UpgradeSteps, BodiesAndBlocksStayWholeStatements)
{
    // Procedure bodies and guard blocks contain semicolons of their own. Exact counts show that
    // the splitter does not cut at those and still separates what must be sent apart.
    struct Case {
        quint32 version;
        TSqlDriverType driver;
        int statements;
    } cases[] = {
        {42, sdtSqlServer, 2}, // ALTER PROCEDURE with its body, the version
        {42, sdtMySql, 3}, // DROP PROCEDURE, CREATE PROCEDURE, the version
        {56, sdtSqlServer, 4}, // the guarded batch with its variable, a constraint, the columns, the version
        {56, sdtMySql, 9}, // two guard procedures of four statements each, the version
    };
    for (const Case &c : cases) {
        const QStringList statements = SplitSqlScript(Script(c.driver, c.version).join(QStringLiteral("\r\n")),
            c.driver == sdtSqlServer ? TDbProvider::SqlServer : TDbProvider::MySql);
        // On failure the statements are printed with a separator between them, which shows where a
        // split went wrong.
        EXPECT_EQ(statements.size(), c.statements) << c.version << " " << int(c.driver) << "\n"
                                                   << statements.join(QStringLiteral("\n---\n")).toStdString();
    }
}

TEST_F(UpgradeSteps, DataStepsWithoutDialectFormsAreTheSameForBoth)
{
    for (const quint32 version : {6u, 8u, 13u, 27u, 80u, 90u})
        EXPECT_EQ(Script(sdtSqlServer, version), Script(sdtMySql, version)) << version;
    // Step 24 does have dialect forms. It shows that the comparison above can tell the two scripts
    // apart.
    EXPECT_NE(Script(sdtSqlServer, 24), Script(sdtMySql, 24));
}

TEST_F(UpgradeSteps, InvalidDriversAndAnInvoiceMigrationAtTheWrongVersionRaise)
{
    // Returns an empty string when nothing was raised, which matches none of the expected
    // messages.
    const auto message = [&](TSqlDriverType driver, quint32 version) {
        try {
            Script(driver, version);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message(sdtInvalid, 2), QStringLiteral("Invalid SQL driver code: -1"));
    for (const quint32 version : {100u, 190u, 205u, 1004u})
        EXPECT_EQ(message(sdtInvalid, version), QStringLiteral("Invalid SQL driver code: -1")) << version;
    // The framework here has never read a database: version 0.
    EXPECT_EQ(message(sdtMySql, 170), QStringLiteral("Invalid database version: 0"));
    // Step 1005 has statements for the two servers only and writes nothing for another.
    EXPECT_EQ(Script(sdtInvalid, 1005), QStringList {VersionLine(1005)});
}

TEST_F(UpgradeSteps, LaterStepsWriteEachServersForm)
{
    // A fragment may stand anywhere in the script, so a case fixes the one form that matters and
    // leaves the rest of the step free to change.
    struct Case {
        quint32 version;
        TSqlDriverType driver;
        const char *fragment;
    } cases[] = {
        {101, sdtSqlServer, "DROP INDEX [IX_EE_EMAILS_2] ON [EE_EMAILS]"},
        {101, sdtMySql, "PREPARE BCV_STATEMENT FROM @BCV_SQL;"},
        {106, sdtSqlServer, "ALTER TABLE [TT_CUSTOMERS] DROP CONSTRAINT [DF_TT_CUSTOMERS_REFERRAL_CREDIT];"},
        {129, sdtSqlServer, "ADD CONSTRAINT [DF_TT_TICKET_TYPES_TICKET_TYPE_AUTOCREATE_HELPER_TASK] DEFAULT ((0))"},
        {172, sdtSqlServer, "'Superior oversees and reviews the work of the subordinate', GETDATE(), GETDATE() WHERE"},
        {172, sdtMySql, "'The superior oversees and reviews the work of the subordinate', NOW(), NOW() FROM DUAL"},
        {174, sdtSqlServer, "DATEADD(hh, DATEDIFF(hh, GETDATE(), GETUTCDATE()), TASK_UPDATED)"},
        {174, sdtMySql, "CONVERT_TZ(TICKET_UPDATED, 'SYSTEM', '+00:00')"},
        {176, sdtSqlServer, "SET IDENTITY_INSERT TT_NOTES ON;"},
        {176, sdtSqlServer, "DELETE FROM TT_DOCS WHERE (DOC_BODY IS NULL);"},
        {176, sdtMySql, "DELETE FROM TT_DOCS WHERE (DOC_SIZE = 0);"},
        {182, sdtSqlServer, "SET IDENTITY_INSERT TT_BILLING_CATEGORIES ON;"},
        {182, sdtSqlServer, "ALTER TABLE [TT_WORK_TIME] ALTER COLUMN [WT_BILLING_CATEGORY] bigint NOT NULL;"},
        {182, sdtSqlServer,
            "ADD CONSTRAINT [DF_GL_ACCOUNTS_A_BILLING_CATEGORY] DEFAULT ((0)) FOR [A_BILLING_CATEGORY]"},
        {188, sdtSqlServer, "EXEC sp_rename"},
        {196, sdtSqlServer, "CREATE INDEX [IDX_TT_TASKS_TASK_UPDATED_TIMESTAMP_UTC, TASK_CREATOR] ON [TT_TASKS]"},
        {196, sdtMySql, "CREATE INDEX `IDX_TT_TASKS_TASK_UPDATED_TIMESTAMP_UTC, TASK_CREATOR` ON `TT_TASKS`"},
    };
    for (const Case &c : cases) {
        const QString text = Script(c.driver, c.version).join(QLatin1Char('\n'));
        // Case is ignored because procedure names may be written either way: the builder writes
        // SP_RENAME, while the fragment for step 188 has sp_rename.
        EXPECT_TRUE(text.contains(QLatin1String(c.fragment), Qt::CaseInsensitive))
            << c.version << " " << int(c.driver) << ": " << c.fragment;
    }
    // Step 196 installs the change log of every table it names on SQL Server too.
    EXPECT_EQ(Script(sdtSqlServer, 196).join(QLatin1Char('\n')).count(QStringLiteral("CREATE TRIGGER")), 19 * 3);
}

TEST_F(UpgradeSteps, Step52TakesANewGuidEachTime)
{
    // Captures the quoted value with its braces. Only uppercase hex digits match, so a GUID in
    // lowercase fails the test.
    static const QRegularExpression guid(
        QStringLiteral("'(\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\})'"));
    const QRegularExpressionMatch first = guid.match(Script(sdtMySql, 52).join(QLatin1Char('\n')));
    const QRegularExpressionMatch second = guid.match(Script(sdtMySql, 52).join(QLatin1Char('\n')));
    ASSERT_TRUE(first.hasMatch());
    ASSERT_TRUE(second.hasMatch());
    EXPECT_NE(first.captured(1), second.captured(1));
}

TEST_F(UpgradeSteps, SeedRowsAreInsertedOnlyWhereMissing)
{
    // The condition is part of the INSERT, so running the step again adds no second row and leaves
    // a changed value alone.
    EXPECT_EQ(Script(sdtSqlServer, 4).first(),
        QStringLiteral("INSERT INTO Settings (Name, Value) SELECT 'UserAuthenticationMode', '0' WHERE NOT EXISTS "
                       "(SELECT 1 FROM Settings WHERE (Name = 'UserAuthenticationMode'));"));
    // MySQL takes FROM DUAL where SQL Server has no FROM at all. The row is recognised by name and
    // type only, so one whose cost was edited still counts as present.
    EXPECT_EQ(Script(sdtMySql, 99).first(),
        QStringLiteral("INSERT INTO GL_ACCOUNTS (A_NAME, A_TYPE, A_COST, A_INVOICEABLE) SELECT 'Hourly rate', 3, "
                       "1000000, 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM GL_ACCOUNTS WHERE (A_NAME = 'Hourly "
                       "rate') AND (A_TYPE = 3));"));
}

TEST(IndexStep, GuardsEachListIndexInBothDialectsAtTheCurrentVersionOnly)
{
    // The expected indexes come from the schema description, so an index newly flagged with
    // ixIndexStep is covered without a change here.
    QList<std::pair<QString, QString>> stepIndexes;
    for (const TSchemaTable &table : SchemaTables())
        for (const TSchemaIndex &index : table.Indexes)
            if (index.Flags & ixIndexStep)
                stepIndexes.append({QString::fromLatin1(table.Name), index.NameOn(table.Name)});
    // With an empty list the loops below would pass without checking anything.
    ASSERT_FALSE(stepIndexes.isEmpty());
    for (const TSqlDriverType driver : {sdtSqlServer, sdtMySql}) {
        SCOPED_TRACE(int(driver));
        const bool mssql = driver == sdtSqlServer;
        TDBC_FactoryUpgradeScriptBuilder builder;
        builder.FSqlDriverType = quint8(driver);
        BuildIndexStep(builder, kSchemaVersion);
        const QString text = builder.Text();
        const auto quoted = [&](const QString &name) { return mssql ? u'[' + name + u']' : u'`' + name + u'`'; };
        for (const auto &[table, index] : stepIndexes) {
            EXPECT_TRUE(text.contains(QStringLiteral("CREATE INDEX %1 ON %2").arg(quoted(index), quoted(table))))
                << index.toStdString();
        }
        // One guard per index: it checks the table, the columns and the index before it creates it.
        EXPECT_EQ(text.count(QStringLiteral("CREATE INDEX")), stepIndexes.size());
        // Counts something each guard contains exactly once: the sys.indexes lookup on SQL Server,
        // the procedure call on MySQL.
        EXPECT_EQ(text.count(mssql ? QStringLiteral("sys.indexes") : QStringLiteral("CALL TT_TEMP_IF_THEN_PROC")),
            stepIndexes.size());
        EXPECT_FALSE(text.contains(mssql ? QLatin1Char('`') : QLatin1Char('[')));
        // A lower bound only, because a MySQL guard splits into several statements.
        EXPECT_GE(SplitSqlScript(text, mssql ? TDbProvider::SqlServer : TDbProvider::MySql).size(), stepIndexes.size());

        // The builder is emptied first, so a count of zero shows that an older version writes
        // nothing.
        builder.Clear();
        BuildIndexStep(builder, kSchemaVersion - 1);
        EXPECT_EQ(builder.Count(), 0);
    }
    TDBC_FactoryUpgradeScriptBuilder invalid;
    EXPECT_THROW(BuildIndexStep(invalid, kSchemaVersion), Exception);
}

TEST(UpgradeLock, IsTakenWithoutWaitingOnTheServer)
{
    // MySQL lock names apply to the whole server, so the database name is part of this one.
    // Hashing it gives a fixed 32 characters, and with the prefix of 19 the name has 51, within
    // the limit of 64. The timeout of 0 returns at once if another session holds the lock.
    EXPECT_EQ(UpgradeLockStatement(TSchemaDialect::MySQL, true),
        QStringLiteral("SELECT GET_LOCK(CONCAT('BrindlecoveUpgrade.', MD5(DATABASE())), 0)"));
    // Application locks on SQL Server belong to the current database, so a fixed name is enough.
    // The session owns the lock, which therefore outlasts single transactions. The result is
    // selected so that the caller can read it as a row: negative means not granted.
    EXPECT_EQ(UpgradeLockStatement(TSchemaDialect::MSSQL, true),
        QStringLiteral("SET NOCOUNT ON; DECLARE @Result int; EXEC @Result = sp_getapplock @Resource = "
                       "N'BrindlecoveUpgrade', @LockMode = N'Exclusive', @LockOwner = N'Session', @LockTimeout = 0; "
                       "SELECT @Result;"));
    // The release must name the same resource and owner as the request, or it does not find the
    // lock.
    EXPECT_EQ(UpgradeLockStatement(TSchemaDialect::MSSQL, false),
        QStringLiteral("SET NOCOUNT ON; DECLARE @Result int; EXEC @Result = sp_releaseapplock @Resource = "
                       "N'BrindlecoveUpgrade', @LockOwner = N'Session'; SELECT @Result;"));
}

} // namespace
} // namespace bcv
