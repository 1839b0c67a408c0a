// The step routine's scripts as text: the version line, the versions without a step, every step of
// both dialects split into statements, and the failures.
#include "foundation/core/Exception.h"
#include "platform/dataaccess/SqlTokenizer.h"
#include "sql/driver/SQL_Core.h"
#include "sql/schema/ClassDBC_FactoryUpgradeHelper.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace bcv {
namespace {

class UpgradeSteps : public ::testing::Test
{
protected:
    QStringList Script(TSqlDriverType ADriver, quint32 AVersion)
    {
        FSettings.DBDriver = ADriver;
        TDBC_FactoryUpgradeScriptBuilder builder;
        BuildUpgradeStep(FCore, AVersion, builder);
        EXPECT_EQ(builder.UpdateCount(), 0);
        return builder.Lines();
    }
    static QString VersionLine(quint32 AVersion)
    {
        return QStringLiteral("UPDATE Settings SET Value='%1' WHERE Name='Tables';").arg(AVersion);
    }

    TSQL_DatabaseConnectionSettings FSettings;
    TSQL_Core FCore {&FSettings, 205};
};

TEST_F(UpgradeSteps, VersionsWithoutAStepWriteOnlyTheVersion)
{
    for (const quint32 version : {0u, 1u, 3u, 123u, 207u, 1000u, 1500u})
        for (const TSqlDriverType driver : {sdtSqlServer, sdtMySql, sdtInvalid})
            EXPECT_EQ(Script(driver, version), QStringList {VersionLine(version)}) << version;
}

TEST_F(UpgradeSteps, EveryStepEndsWithItsVersionAndSplitsIntoStatements)
{
    for (quint32 version = 2; version <= 99; ++version) {
        SCOPED_TRACE(version);
        for (const TSqlDriverType driver : {sdtSqlServer, sdtMySql}) {
            QStringList lines;
            ASSERT_NO_THROW(lines = Script(driver, version));
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_EQ(lines.last(), VersionLine(version));
            EXPECT_EQ(lines.count(VersionLine(version)), 1);
            const QStringList statements = SplitSqlScript(lines.join(QStringLiteral("\r\n")),
                driver == sdtSqlServer ? TDbProvider::SqlServer : TDbProvider::MySql);
            EXPECT_EQ(statements.last(), VersionLine(version).chopped(1));
            if (version != 3)
                EXPECT_GT(statements.size(), 1);
            // Each dialect quotes names its own way only.
            const QString text = lines.join(QLatin1Char('\n'));
            EXPECT_FALSE(text.contains(driver == sdtSqlServer ? QLatin1Char('`') : QLatin1Char('[')));
        }
    }
}

TEST_F(UpgradeSteps, BodiesAndBlocksStayWholeStatements)
{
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
        EXPECT_EQ(statements.size(), c.statements) << c.version << " " << int(c.driver) << "\n"
                                                   << statements.join(QStringLiteral("\n---\n")).toStdString();
    }
}

TEST_F(UpgradeSteps, DataStepsWithoutDialectFormsAreTheSameForBoth)
{
    for (const quint32 version : {6u, 8u, 13u, 27u, 80u, 90u})
        EXPECT_EQ(Script(sdtSqlServer, version), Script(sdtMySql, version)) << version;
    EXPECT_NE(Script(sdtSqlServer, 24), Script(sdtMySql, 24));
}

TEST_F(UpgradeSteps, StepsAfterThoseOfThisBuildAndInvalidDriversRaise)
{
    const auto message = [&](TSqlDriverType driver, quint32 version) {
        try {
            Script(driver, version);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message(sdtInvalid, 2), QStringLiteral("Invalid SQL driver code: -1"));
    EXPECT_EQ(message(sdtMySql, 100), QStringLiteral("Upgrade step 100 is not available in this build."));
    EXPECT_EQ(message(sdtSqlServer, 205), QStringLiteral("Upgrade step 205 is not available in this build."));
    EXPECT_EQ(message(sdtSqlServer, 1003), QStringLiteral("Upgrade step 1003 is not available in this build."));
}

TEST_F(UpgradeSteps, Step52TakesANewGuidEachTime)
{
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
    EXPECT_EQ(Script(sdtSqlServer, 4).first(),
        QStringLiteral("INSERT INTO Settings (Name, Value) SELECT 'UserAuthenticationMode', '0' WHERE NOT EXISTS "
                       "(SELECT 1 FROM Settings WHERE (Name = 'UserAuthenticationMode'));"));
    EXPECT_EQ(Script(sdtMySql, 99).first(),
        QStringLiteral("INSERT INTO GL_ACCOUNTS (A_NAME, A_TYPE, A_COST, A_INVOICEABLE) SELECT 'Hourly rate', 3, "
                       "1000000, 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM GL_ACCOUNTS WHERE (A_NAME = 'Hourly "
                       "rate') AND (A_TYPE = 3));"));
}

TEST(UpgradeLock, IsTakenWithoutWaitingOnTheServer)
{
    EXPECT_EQ(UpgradeLockStatement(TSchemaDialect::MySQL, true),
        QStringLiteral("SELECT GET_LOCK(CONCAT('BrindlecoveUpgrade.', MD5(DATABASE())), 0)"));
    EXPECT_EQ(UpgradeLockStatement(TSchemaDialect::MSSQL, true),
        QStringLiteral("SET NOCOUNT ON; DECLARE @Result int; EXEC @Result = sp_getapplock @Resource = "
                       "N'BrindlecoveUpgrade', @LockMode = N'Exclusive', @LockOwner = N'Session', @LockTimeout = 0; "
                       "SELECT @Result;"));
    EXPECT_EQ(UpgradeLockStatement(TSchemaDialect::MSSQL, false),
        QStringLiteral("SET NOCOUNT ON; DECLARE @Result int; EXEC @Result = sp_releaseapplock @Resource = "
                       "N'BrindlecoveUpgrade', @LockOwner = N'Session'; SELECT @Result;"));
}

} // namespace
} // namespace bcv
