// The upgrade against the throwaway MariaDB: the builder's guarded operations run twice, the
// change-log triggers, steps 2 to 99 from a version-1 database, a failing step, two runners at once,
// the GUI entry and the invoice migration.
#include "foundation/core/Exception.h"
#include "foundation/text/Convert.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "sql/schema/ClassDBC_FactoryUpgradeHelper.h"
#include "sql/schema/SchemaComparison.h"
#include "sql/schema/SchemaCreation.h"
#include "testsupport/TestDatabaseRows.h"

#include <QSet>
#include <atomic>
#include <mutex>
#include <thread>

namespace bcv {
namespace {

using test::TestConnection;

// The runner's services for a test: audit records are kept, the clock agrees with the server.
class TestUpgradeServices : public IDatabaseUpgradeServices
{
public:
    void LoadUserActions() override { ++FLoads; }
    void PostUserAction(const TUpgradeUserAction &AAction) override
    {
        std::lock_guard lock(FMutex);
        FActions.push_back(AAction);
    }
    double ServerTimeUtcDelta() override { return 0; }
    QString ComputerName() override { return QStringLiteral("WS-TEST"); }

    QList<int> Types() const
    {
        std::lock_guard lock(FMutex);
        QList<int> types;
        for (const TUpgradeUserAction &action : FActions)
            types << action.ActionType;
        return types;
    }
    TUpgradeUserAction Action(TUpgradeUserActionType AType) const
    {
        std::lock_guard lock(FMutex);
        for (const TUpgradeUserAction &action : FActions)
            if (action.ActionType == AType)
                return action;
        return {};
    }

    int FLoads = 0;

private:
    mutable std::mutex FMutex;
    std::vector<TUpgradeUserAction> FActions;
};

class TestSchemaConnection : public ISchemaConnection
{
public:
    explicit TestSchemaConnection(TestConnection &connection) : FConnection(connection) { }
    void Execute(const QString &statement) override { FConnection.Exec(statement); }
    std::vector<TSchemaRow> Query(const QString &sql) override { return FConnection.QueryRows(sql); }

private:
    TestConnection &FConnection;
};

class UpgradeDatabaseTest : public test::DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FConnection = std::make_unique<TestConnection>(Server(), DatabaseName());
        FSchema = std::make_unique<TestSchemaConnection>(*FConnection);
    }
    void TearDown() override
    {
        FSchema.reset();
        FConnection.reset();
        DriverDatabase::TearDown();
    }

    // A database as the program of version 1 left it: the description's tables of version 1 with the
    // names and columns that steps 2 to 99 rename, drop or convert.
    void CreateVersion1Database()
    {
        CreateSchema(*FSchema, TSchemaDialect::MySQL, 1);
        for (const char *sql : {
                 "CREATE TABLE TT_EMAILS (EMAIL_ID bigint NOT NULL AUTO_INCREMENT PRIMARY KEY)",
                 "ALTER TABLE TT_USERS CHANGE COLUMN DISABLE_TICKETS_TASKS_COMPLETION "
                 "USER_REQUIRE_ADMIN_TO_COMPLETE_TASKS tinyint(1) NULL",
                 "ALTER TABLE TT_TICKET_TYPES CHANGE COLUMN TICKET_TYPE_EMAIL_ON_CREATE_BODY "
                 "TICKET_TYPE_EMAIL_ON_CREATE "
                 "longtext NULL",
                 "ALTER TABLE TT_CATEGORIES CHANGE COLUMN CUSTOMER_AUTOPUBLISH CATEGORY_AUTOPUBLISH tinyint(1) NULL, "
                 "CHANGE COLUMN CUSTOMER_AUTOPUBLISHNOTIFY CATEGORY_CUSTOMERNOTIFY tinyint(1) NULL",
                 "RENAME TABLE TT_CUSTOMER_ASSOCIATES TO TT_CUSTOMER_EMAILS",
                 "ALTER TABLE TT_CUSTOMER_EMAILS CHANGE COLUMN ASSOC_ID E_ID bigint NOT NULL AUTO_INCREMENT, "
                 "CHANGE COLUMN ASSOC_EMAIL E_EMAIL longtext NULL",
                 "ALTER TABLE TT_CUSTOMERS ADD COLUMN CUSTOMER_SALES_TAX tinyint(1) NULL, ADD COLUMN CUSTOMER_RETAIL "
                 "tinyint(1) NULL",
                 "ALTER TABLE GL_ACCOUNTS ADD COLUMN A_COST decimal(19,4) NULL",
                 "ALTER TABLE GL_INVOICES ADD COLUMN I_PAID decimal(19,4) NULL",
                 "ALTER TABLE GL_INVOICE_ITEMS ADD COLUMN II_RATE decimal(19,4) NULL, ADD COLUMN II_QTY decimal(19,4) "
                 "NULL",
                 "CREATE TABLE GL_TRANSACTIONS (T_ID bigint NOT NULL AUTO_INCREMENT PRIMARY KEY, T_COST decimal(19,4) "
                 "NULL)",
             })
            Run(QString::fromLatin1(sql));
    }

    void Run(const QString &sql) { FConnection->Exec(sql); }
    QString Value(const QString &sql)
    {
        const auto rows = FConnection->QueryRows(sql);
        return rows.empty() || rows[0].empty() || !rows[0][0] ? QStringLiteral("<null>") : *rows[0][0];
    }
    // The upgraded database against the description at 99, without the column order of TT_CATEGORIES:
    // the description lists the column step 48 added before the two it renamed, which a rename in
    // place leaves where they were.
    QStringList SchemaDifferencesAt99()
    {
        QStringList differences = CompareSchema(*FSchema, 99);
        EXPECT_EQ(differences.removeIf([](const QString &line) {
            return line.startsWith(QStringLiteral("TT_CATEGORIES: columns are in the order"));
        }),
            1);
        return differences;
    }
    // What later steps change: renames (100, 192), the drop of DBC_TRANSACTIONS (190) and indexes
    // on older columns (103 to 171); and the keys the fixture gives the two version-1 tables whose
    // version-1 columns are not described.
    static QStringList KnownDifferencesAt99()
    {
        return {
            QStringLiteral("TT_TICKETS: missing column TICKET_SERVICED_BY_OFFICE_ID"),
            QStringLiteral("TT_TICKETS: unexpected column CO_ID"),
            QStringLiteral("TT_TICKETS: missing index IDX_TT_TICKETS_TICKET_RECURRENCY_TYPE"),
            QStringLiteral("TT_TICKETS: missing index IDX_TT_TICKETS_TICKET_RECURRENT_SEQN"),
            QStringLiteral("TT_TICKETS: missing index IDX_TT_TICKETS_TICKET_RECURRENT_PREV"),
            QStringLiteral("TT_TICKETS: missing index IDX_TT_TICKETS_TICKET_RECURRENT_NEXT"),
            QStringLiteral("TT_TICKETS: missing index IDX_TT_TICKETS_TICKET_RECURRENT_BASE"),
            QStringLiteral("TT_TICKETS: missing index IDX_TT_TICKETS_TICKET_SERVICED_BY_OFFICE_ID"),
            QStringLiteral("TT_TASKS: missing column TASK_SERVICED_BY_OFFICE_ID"),
            QStringLiteral("TT_TASKS: unexpected column CO_ID"),
            QStringLiteral("TT_TASKS: missing index IDX_TT_TASKS_TASK_CLOSER"),
            QStringLiteral("TT_TASKS: missing index IDX_TT_TASKS_TASK_SERVICED_BY_OFFICE_ID"),
            QStringLiteral("TT_EXCEPTION_TYPES: missing index IDX_TT_EXCEPTION_TYPES_ET_DELETED"),
            QStringLiteral("TT_EXCEPTION_CATEGORIES: missing index IDX_TT_EXCEPTION_CATEGORIES_EC_DELETED"),
            QStringLiteral("TT_INTERRUPTS: missing index IDX_TT_INTERRUPTS_EXPIRATION_YEAR"),
            QStringLiteral("TT_INTERRUPTS: missing index IDX_TT_INTERRUPTS_INT_DELETED"),
            QStringLiteral("TT_DOCS: missing index IDX_TT_DOCS_TYPE"),
            QStringLiteral("TT_DOCS: missing index IDX_TT_DOCS_IMPORT_SESSION_GUID"),
            QStringLiteral("TT_CATEGORIES: missing index IDX_TT_CATEGORIES_DELETED"),
            QStringLiteral("EE_EMAILS: missing column EE_MAIL_ZIPPED_SIZE"),
            QStringLiteral("EE_EMAILS: unexpected column EE_MAIL_ZIPED_SIZE"),
            QStringLiteral("EE_EMAILS: missing index IDX_EE_EMAILS_EE_EXCEPTION_ID"),
            QStringLiteral("EE_EMAILS: missing index IDX_EE_EMAILS_EE_TICKET_ID"),
            QStringLiteral("EE_EMAILS: missing index IDX_EE_EMAILS_EE_TASK_ID"),
            QStringLiteral("TT_EMAILS: unexpected column EMAIL_ID"),
            QStringLiteral("TT_EMAILS: unexpected index PRIMARY"),
            QStringLiteral("GL_ACCOUNTS: missing index IDX_GL_ACCOUNTS_DELETED"),
            QStringLiteral("GL_TRANSACTIONS: unexpected column T_ID"),
            QStringLiteral("GL_TRANSACTIONS: unexpected index PRIMARY"),
            QStringLiteral("Unexpected table dbc_transactions"),
        };
    }
    int StoredVersion() { return Value(QStringLiteral("SELECT Value FROM Settings WHERE Name='Tables'")).toInt(); }

    std::unique_ptr<TestConnection> FConnection;
    std::unique_ptr<TestSchemaConnection> FSchema;
};

QString MessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

TEST_F(UpgradeDatabaseTest, BuilderScriptsRunTwiceAndTheTriggersFeedTheChangeLog)
{
    CreateSchema(*FSchema, TSchemaDialect::MySQL, 205);
    TSQL_Core core(&FSettings, 205);
    TDBC_FactoryUpgradeScriptBuilder b;
    b.FSqlDriverType = 1;
    const QString t = QStringLiteral("TT_PROBES");
    b.SQL_CreateTable(t, QStringLiteral("PROBE_ID"),
        {b.SQL_NullCharColumn(QStringLiteral("PROBE_NAME"), 100),
            b.SQL_DefaultColumn(QStringLiteral("PROBE_FLAG"), ftBoolean, true)});
    b.SQL_AddTableColumns(t,
        {b.SQL_NullColumn(QStringLiteral("PROBE_OLD"), ftInteger),
            b.SQL_DefaultColumn(QStringLiteral("PROBE_COUNT"), ftInteger, qint32(7))});
    b.SQL_CreateIndexes(t, {QStringLiteral("PROBE_NAME"), QStringLiteral("PROBE_FLAG, PROBE_COUNT")});
    b.SQL_CreateIndex(QStringLiteral("TT_DOCS"), QStringLiteral("DOC_TITLE")); // a longtext: indexed by its prefix
    b.SQL_RenameColumn(t, QStringLiteral("PROBE_OLD"), QStringLiteral("PROBE_NEW"), QStringLiteral("int NULL"));
    b.SQL_AddTableColumns(t, {b.SQL_NullColumn(QStringLiteral("PROBE_GONE"), ftDateTime)});
    b.SQL_DropTableColumns(t, {QStringLiteral("PROBE_GONE")});
    b.SQL_CreateIndex(t, QStringLiteral("PROBE_NEW"));
    b.SQL_DropIndexes(t, {QStringLiteral("IDX_TT_PROBES_PROBE_NEW")});
    b.SQL_CreateIndex(t, QStringLiteral("PROBE_COUNT"));
    b.SQL_DropIndex(t, QStringLiteral("IDX_TT_PROBES_PROBE_COUNT"));
    b.SQL_AddDbcmtTriggers(t, QStringLiteral("PROBE_ID"), QStringLiteral("PROBE_DBCMT_ID"), 42, true);
    b.SQL_CreateTable(
        QStringLiteral("TT_DROPPED"), QStringLiteral("D_ID"), {b.SQL_NullColumn(QStringLiteral("D"), ftGuid)});
    b.SQL_DropTable(QStringLiteral("TT_DROPPED"));
    for (int run = 1; run <= 2; ++run)
        ASSERT_NO_THROW(core.ExecuteStatements(b.Lines(), true, true, false)) << "run " << run;

    EXPECT_EQ(FConnection->QueryRows(QStringLiteral(
                  "SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                  "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'TT_PROBES'"))[0][0],
        QStringLiteral("PROBE_ID,PROBE_NAME,PROBE_FLAG,PROBE_NEW,PROBE_COUNT,PROBE_DBCMT_ID"));
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT INDEX_NAME ORDER BY INDEX_NAME) FROM "
                                   "INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                   "'TT_PROBES'")),
        QStringLiteral(
            "IDX_TT_PROBES_PROBE_FLAG, PROBE_COUNT,IDX_TT_PROBES_PROBE_ID,IDX_TT_PROBES_PROBE_NAME,PRIMARY"));
    EXPECT_EQ(Value(QStringLiteral("SELECT SUB_PART FROM INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA = "
                                   "DATABASE() AND INDEX_NAME = 'IDX_TT_DOCS_DOC_TITLE'")),
        QStringLiteral("255"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                   "AND TABLE_NAME IN ('TT_DROPPED')")),
        QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                                   "AND EVENT_OBJECT_TABLE = 'TT_PROBES'")),
        QStringLiteral("4"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
                                   "AND ROUTINE_NAME = 'TT_TEMP_IF_THEN_PROC'")),
        QStringLiteral("0"));

    // Insert, update and delete each write their change-log row; inserted and updated rows carry it.
    Run(QStringLiteral("INSERT INTO TT_PROBES (PROBE_NAME) VALUES ('a'), ('b')"));
    Run(QStringLiteral("UPDATE TT_PROBES SET PROBE_COUNT = 8 WHERE PROBE_NAME = 'b'"));
    Run(QStringLiteral("DELETE FROM TT_PROBES WHERE PROBE_NAME = 'a'"));
    const auto rows = FConnection->QueryRows(
        QStringLiteral("SELECT DBCMT_ID, DBCMT_TRANSACTION_TYPE, DBCMT_ENTITY_TYPE, DBCMT_ENTITY_ID, "
                       "TIMESTAMPDIFF(SECOND, DBCMT_TIMESTAMP_UTC, UTC_TIMESTAMP()) FROM DBCMT ORDER BY DBCMT_ID"));
    ASSERT_EQ(rows.size(), 4u);
    const QStringList expected {
        QStringLiteral("1 42 1"), QStringLiteral("1 42 2"), QStringLiteral("2 42 2"), QStringLiteral("3 42 1")};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(*rows[i][1], *rows[i][2], *rows[i][3]), expected[qsizetype(i)]);
        EXPECT_LE(rows[i][4]->toInt(), 5);
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT PROBE_DBCMT_ID FROM TT_PROBES WHERE PROBE_ID = 2")), *rows[2][0]);
}

TEST_F(UpgradeDatabaseTest, StepsTwoToNinetyNineBringAVersion1DatabaseToTheDescription)
{
    CreateVersion1Database();
    Run(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_NAME, CUSTOMER_RETAIL, CUSTOMER_SALES_TAX) VALUES "
                       "('both', 1, 1), ('retail', 1, 0), ('none', 0, 0)"));
    Run(QStringLiteral("INSERT INTO TT_CATEGORIES (CATEGORY_NAME) VALUES ('Folder')"));
    Run(QStringLiteral("INSERT INTO GL_INVOICE_ITEMS (II_RATE, II_QTY) VALUES (12.34, 1.5)"));
    Run(QStringLiteral("INSERT INTO TT_CUSTOMER_EMAILS (E_EMAIL, CUSTOMER_ID) VALUES ('a@example.com', 1)"));

    TestUpgradeServices services;
    TSQL_Core core(&FSettings, 99);
    QStringList log;
    ASSERT_NO_THROW(UpgradeDatabase(core, &log, services, 7))
        << MessageOf([&] { UpgradeDatabase(core, &log, services, 7); }).toStdString();
    EXPECT_EQ(StoredVersion(), 99);
    EXPECT_EQ(core.TablesVersionDB(), 0); // cleared afterwards

    EXPECT_EQ(services.Types(), (QList<int> {232, 233, 235}));
    EXPECT_EQ(services.Action(uatUpgradeStarted).ObjectDescription, QStringLiteral("WS-TEST"));
    EXPECT_EQ(services.Action(uatUpgradeStarted).UserID, 7);
    const QString runLog = services.Action(uatUpgradeLog).ObjectDescription;
    EXPECT_TRUE(runLog.contains(QStringLiteral("Current version: 1. Target version: 99.\r\n")));
    EXPECT_TRUE(
        runLog.contains(QStringLiteral("Successfully upgraded to version 99.\r\nDatabase upgrade finished at ")));
    EXPECT_EQ(log.last(), QString(47, QLatin1Char('=')) + QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(log.size(), runLog.split(QStringLiteral("\r\n")).size() + 1);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COALESCE(Value, '') FROM Settings WHERE Name = 'UpgradeInProgress'")), QString());

    // What the steps did to the rows.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT GROUP_CONCAT(COALESCE(CUSTOMER_SERVICES_PROVIDED, '-') ORDER BY CUSTOMER_ID) "
                             "FROM TT_CUSTOMERS")),
        QStringLiteral("<7><4>,<7>,-"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_SERVICES_PROVIDED")), QStringLiteral("11"));
    EXPECT_EQ(Value(QStringLiteral("SELECT CONCAT(II_RATE, '/', II_QTY) FROM GL_INVOICE_ITEMS")),
        QStringLiteral("123400/15000"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT A_COST FROM GL_ACCOUNTS WHERE A_NAME = 'Filing Fees'")), QStringLiteral("500000"));
    EXPECT_EQ(Value(QStringLiteral("SELECT A_COST FROM GL_ACCOUNTS WHERE A_NAME = 'Hourly rate'")),
        QStringLiteral("1000000"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GL_ACCOUNTS")), QStringLiteral("42"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT Value FROM Settings WHERE Name = 'iPhoneMinVersion'")), QStringLiteral("413"));
    EXPECT_EQ(Value(QStringLiteral("SELECT CONCAT(CATEGORY_HIDDEN + 0, CUSTOMER_AUTOPUBLISH) FROM TT_CATEGORIES")),
        QStringLiteral("00"));
    // The associates' ids stay generated by the server.
    Run(QStringLiteral("INSERT INTO TT_CUSTOMER_ASSOCIATES (ASSOC_EMAIL, CUSTOMER_ID) VALUES ('b@example.com', 1)"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT GROUP_CONCAT(ASSOC_ID) FROM TT_CUSTOMER_ASSOCIATES")), QStringLiteral("1,2"));

    EXPECT_EQ(SchemaDifferencesAt99(), KnownDifferencesAt99());
}

TEST_F(UpgradeDatabaseTest, AFailureInsideAGuardBlockFailsTheScript)
{
    // Inside a stored program MariaDB reports a truncating ALTER only as a warning.
    Run(QStringLiteral("CREATE TABLE TT_X (ID bigint NOT NULL AUTO_INCREMENT PRIMARY KEY, A tinyint(1) NULL)"));
    Run(QStringLiteral("INSERT INTO TT_X (A) VALUES (NULL)"));
    TSQL_Core core(&FSettings, 205);
    TDBC_FactoryUpgradeScriptBuilder b;
    b.FSqlDriverType = 1;
    b.SQL_Guarded({{TDBC_FactoryUpgradeScriptBuilder::goTable, true, QStringLiteral("TT_X"), {}}},
        {QStringLiteral("ALTER TABLE TT_X MODIFY COLUMN A tinyint(1) NOT NULL;")});
    EXPECT_TRUE(MessageOf([&] {
        core.ExecuteStatements(b.Lines(), true, true, false);
    }).startsWith(QStringLiteral("Data truncated for column 'A'")));
}

TEST_F(UpgradeDatabaseTest, EveryStepRunsAgainAfterItRan)
{
    CreateVersion1Database();
    TestUpgradeServices services;
    TSQL_Core core(&FSettings, 99);
    // Each step's statements twice, as when a step that ran in part is repeated, then its version.
    TDatabaseUpgradeOptions twice;
    twice.StepRoutine = [](TSQL_Core &AFramework, quint32 AVersion, TDBC_FactoryUpgradeScriptBuilder &ABuilder) {
        BuildUpgradeStep(AFramework, AVersion, ABuilder);
        QStringList statements = ABuilder.Lines();
        const QString version = statements.takeLast();
        for (const QString &line : statements)
            ABuilder.Add(line);
        ABuilder.Add(version);
    };
    const QString error = MessageOf([&] { UpgradeDatabase(core, nullptr, services, 7, twice); });
    ASSERT_EQ(error, QStringLiteral("<no exception>"));
    EXPECT_EQ(StoredVersion(), 99);
    EXPECT_EQ(SchemaDifferencesAt99(), KnownDifferencesAt99());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_SERVICES_PROVIDED")), QStringLiteral("11"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GL_ACCOUNTS")), QStringLiteral("42"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Settings WHERE Name = 'UserAuthenticationMode'")),
        QStringLiteral("1"));
}

TEST_F(UpgradeDatabaseTest, AFailingStepRollsBackAndKeepsTheVersion)
{
    CreateVersion1Database();
    TestUpgradeServices services;
    {
        TSQL_Core core(&FSettings, 5);
        UpgradeDatabase(core, nullptr, services, 7);
    }
    // Step 6 sets two columns; the second is gone, so the first change must not stay.
    Run(QStringLiteral("ALTER TABLE TT_CATEGORIES DROP COLUMN USE_DEFAULT_EMAIL_TEMPLATE"));
    Run(QStringLiteral("INSERT INTO TT_CATEGORIES (CATEGORY_NAME, CATEGORY_AUTOPUBLISH) VALUES ('Folder', 0)"));
    TestUpgradeServices failing;
    TSQL_Core core(&FSettings, 8);
    QStringList log;
    const QString error = MessageOf([&] { UpgradeDatabase(core, &log, failing, 7); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unknown column 'USE_DEFAULT_EMAIL_TEMPLATE'"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1Char('\n')));
    EXPECT_TRUE(error.endsWith(QLatin1Char('.')));
    EXPECT_EQ(StoredVersion(), 5);
    EXPECT_EQ(Value(QStringLiteral("SELECT COALESCE(CATEGORY_HIDDEN + 0, 'null') FROM TT_CATEGORIES")),
        QStringLiteral("null"));

    EXPECT_EQ(failing.Types(), (QList<int> {232, 234, 235}));
    EXPECT_EQ(failing.Action(uatUpgradeFailed).ErrorIndicator, error);
    const QString runLog = failing.Action(uatUpgradeLog).ObjectDescription;
    EXPECT_TRUE(runLog.contains(QStringLiteral("Upgrade to version 6 FAILED with the following error(s): ") + error));
    EXPECT_FALSE(runLog.contains(QStringLiteral("version 7")));
    EXPECT_EQ(log.last(), QString(47, QLatin1Char('=')) + QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COALESCE(Value, '') FROM Settings WHERE Name = 'UpgradeWorkstation'")), QString());

    // Nothing to do: no marker, no audit record; an open connection is refused.
    TestUpgradeServices idle;
    TSQL_Core current(&FSettings, 5);
    UpgradeDatabase(current, nullptr, idle, 7);
    EXPECT_TRUE(idle.Types().isEmpty());
    EXPECT_EQ(idle.FLoads, 0);
    current.Connect();
    EXPECT_EQ(MessageOf([&] { UpgradeDatabase(current, nullptr, idle, 7); }),
        QStringLiteral("Cannot perform the database upgrade on the open connection"));
    current.Disconnect();
}

TEST_F(UpgradeDatabaseTest, ASecondRunnerWaitsForTheFirst)
{
    CreateVersion1Database();
    TStdEvent entered(true, false);
    TStdEvent release(true, false);
    std::atomic<int> secondSteps {0};
    std::atomic<bool> firstDone {false}, secondDone {false}, impatientDone {false};
    QString firstError, secondError, impatientError;

    TestUpgradeServices firstServices, secondServices, impatientServices;
    TSQL_Core first(&FSettings, 4), second(&FSettings, 4), impatient(&FSettings, 4);
    TDatabaseUpgradeOptions holding;
    holding.StepRoutine = [&](TSQL_Core &AFramework, quint32 AVersion, TDBC_FactoryUpgradeScriptBuilder &ABuilder) {
        entered.SetEvent();
        release.WaitFor(20000);
        BuildUpgradeStep(AFramework, AVersion, ABuilder);
    };
    TDatabaseUpgradeOptions counting;
    counting.StepRoutine = [&](TSQL_Core &AFramework, quint32 AVersion, TDBC_FactoryUpgradeScriptBuilder &ABuilder) {
        ++secondSteps;
        BuildUpgradeStep(AFramework, AVersion, ABuilder);
    };
    TDatabaseUpgradeOptions shortWait = counting;
    shortWait.LockTimeoutSecs = 1;

    std::thread firstRunner([&] {
        firstError = MessageOf([&] { UpgradeDatabase(first, nullptr, firstServices, 1, holding); });
        firstDone = true;
    });
    ASSERT_TRUE(entered.WaitFor(20000));
    std::thread impatientRunner([&] {
        impatientError = MessageOf([&] { UpgradeDatabase(impatient, nullptr, impatientServices, 3, shortWait); });
        impatientDone = true;
    });
    std::thread secondRunner([&] {
        secondError = MessageOf([&] { UpgradeDatabase(second, nullptr, secondServices, 2, counting); });
        secondDone = true;
    });
    EXPECT_TRUE(test::WaitUntil([&] { return impatientDone.load(); }, 20000));
    SleepMsecs(500);
    EXPECT_FALSE(secondDone);
    EXPECT_EQ(secondSteps, 0);
    release.SetEvent();
    EXPECT_TRUE(test::WaitUntil([&] { return firstDone && secondDone; }, 60000));
    firstRunner.join();
    secondRunner.join();
    impatientRunner.join();

    EXPECT_EQ(firstError, QStringLiteral("<no exception>"));
    EXPECT_EQ(impatientError, UpgradeLockTimeoutMessage());
    EXPECT_EQ(secondError, QStringLiteral("<no exception>"));
    // The second found the database upgraded once it had the lock.
    EXPECT_EQ(secondSteps, 0);
    EXPECT_TRUE(secondServices.Types().isEmpty());
    EXPECT_TRUE(impatientServices.Types().isEmpty());
    EXPECT_EQ(firstServices.Types(), (QList<int> {232, 233, 235}));
    EXPECT_EQ(StoredVersion(), 4);
}

// The desktop program's side, answering as a test wants.
class TestGuiSession : public IDatabaseUpgradeGuiSession
{
public:
    TestGuiSession(TSQL_Core &ACore, TestUpgradeServices &AServices) : FCore(ACore), FServices(AServices) { }
    TSQL_Core &Framework() override { return FCore; }
    IDatabaseUpgradeServices &UpgradeServices() override { return FServices; }
    qint64 CurrentUserID() override { return 11; }
    void Logoff() override { ++FLogoffs; }
    TDateTime ServerTimeUtcToLocalTime(TDateTime AServerTimeUTC) override { return AServerTimeUTC + 1.0 / 24; }
    bool AskContinue(const QString &AQuestion) override
    {
        FQuestions << AQuestion;
        return FAnswer;
    }
    void ShowInformation(const QString &AText) override { FShown << QStringLiteral("info: ") + AText; }
    void ShowError(const QString &AText) override { FShown << QStringLiteral("error: ") + AText; }
    void SetHourglass(bool AOn) override { FHourglass << AOn; }

    TSQL_Core &FCore;
    TestUpgradeServices &FServices;
    bool FAnswer = false;
    int FLogoffs = 0;
    QStringList FQuestions, FShown;
    QList<bool> FHourglass;
};

TEST_F(UpgradeDatabaseTest, TheGuiEntryAsksBeforeItContinuesAMarkedUpgrade)
{
    CreateVersion1Database();
    TestUpgradeServices services;
    TSQL_Core core(&FSettings, 2);
    TestGuiSession session(core, services);
    core.DatabaseSettings().SetUpgradeValues(EncodeDate(2024, 3, 5) + EncodeTime(9, 8, 7, 0), QStringLiteral("WS1"));

    GUI_UpgradeDatabase(session);
    EXPECT_EQ(session.FQuestions,
        QStringList {QStringLiteral("The database upgrade is already in progress since 2024-03-05 10:08:07 from "
                                    "workstation \"WS1\". You can continue if the previous upgrade failed, otherwise "
                                    "please wait until the already running upgrade process is finished.")});
    EXPECT_EQ(session.FLogoffs, 0);
    EXPECT_EQ(StoredVersion(), 1);

    session.FAnswer = true;
    core.DatabaseSettings().SetUpgradeValues(EncodeDate(2024, 3, 5), QString());
    GUI_UpgradeDatabase(session);
    EXPECT_TRUE(session.FQuestions.last().startsWith(
        QStringLiteral("The database upgrade is already in progress since 2024-03-05 01:00:00. You can continue")));
    EXPECT_EQ(session.FLogoffs, 1);
    EXPECT_EQ(session.FShown, QStringList {QStringLiteral("info: The database update was successful.")});
    EXPECT_EQ(session.FHourglass, (QList<bool> {true, false}));
    EXPECT_EQ(services.Action(uatUpgradeStarted).UserID, 11);
    EXPECT_EQ(StoredVersion(), 2);

    // No marker: no question. A failure is shown on one line after the heading.
    Run(QStringLiteral("DROP TABLE TT_CATEGORIES"));
    TSQL_Core behind(&FSettings, 5);
    TestGuiSession failing(behind, services);
    GUI_UpgradeDatabase(failing);
    EXPECT_TRUE(failing.FQuestions.isEmpty());
    ASSERT_EQ(failing.FShown.size(), 1);
    EXPECT_TRUE(
        failing.FShown[0].startsWith(QStringLiteral("error: The database upgrade failed with the following error:\r")))
        << failing.FShown[0].toStdString();
    EXPECT_TRUE(failing.FShown[0].contains(QStringLiteral("tt_categories")));
    EXPECT_EQ(StoredVersion(), 4);
}

// The invoice-item table as the billing records will give it: here the items are kept as text.
class TestItemTable : public IGlInvoiceItemTable
{
public:
    void AddItem(const TFieldValues &AValues) override
    {
        QStringList fields;
        for (const auto &[name, value] : AValues)
            fields << name + QLatin1Char('=') + (value.IsNull() ? QStringLiteral("null") : value.ToString());
        FItems << fields.join(QLatin1Char(' '));
    }
    Variant SaveToVariant() override { return Variant(FItems.join(QLatin1Char('|')).toUtf8()); }

    QStringList FItems;
};

TEST_F(UpgradeDatabaseTest, TheInvoiceMigrationCopiesInvoicesItemsAndAccountParents)
{
    CreateSchema(*FSchema, TSchemaDialect::MySQL, 169);
    RegisterGlInvoiceItemTableFactory([](TSQL_Core &) { return std::make_unique<TestItemTable>(); });
    Run(QStringLiteral(
        "INSERT INTO GL_INVOICES (I_ID, CUSTOMER_ID, CO_ID, I_TYPE, I_STATUS, I_PAID, I_COMMENTS, I_DELETED, "
        "I_CREATED, "
        "I_UPDATED) VALUES (5, 70, 3, 1, 0, 15000, 'first', 0, NOW(), NOW()), (6, 71, 3, 0, 2, 0, 'empty', 0, NOW(), "
        "NOW()), (7, 72, 3, 0, 1, 0, 'gone', 1, NOW(), NOW())"));
    Run(QStringLiteral(
        "INSERT INTO GL_INVOICE_ITEMS (II_ID, I_ID, A_ID, II_RATE, II_QTY, II_COMMENTS, II_DELETED) VALUES "
        "(50, 5, 0, 15000, 20000, 'work', 0), (51, 5, 9, 10000, 10000, 'other', 0), "
        "(52, 5, 9, 1, 1, 'deleted', 1)"));
    Run(QStringLiteral("INSERT INTO TT_WORK_TIME (WT_ID, WT_ENTITY_TYPE, WT_BILLING_STATUS, WT_CREATED_TIMESTAMP_UTC, "
                       "WT_OWNER, II_ID, WT_DELETED) VALUES (80, 0, 2, UTC_TIMESTAMP(), 1, 51, 0)"));
    Run(QStringLiteral("INSERT INTO GL_ACCOUNTS (A_ID, A_NAME, CO_ID, A_DELETED) VALUES (1, 'Fees', 0, 0), "
                       "(2, 'Fees', 3, 0), (3, 'Lonely', 3, 0)"));
    Run(QStringLiteral("UPDATE Settings SET Value = '168' WHERE Name = 'Tables'"));

    TSQL_Core core(&FSettings, 205);
    core.LoadDatabaseSettings();
    Variant items;
    EXPECT_EQ(
        MessageOf([&] { GetMigratedInvoiceItems(core, items, 5); }), QStringLiteral("Invalid database version: 168"));
    EXPECT_TRUE(items.IsNull());

    Run(QStringLiteral("UPDATE Settings SET Value = '169' WHERE Name = 'Tables'"));
    core.LoadDatabaseSettings();
    MigrateGlInvoices(core);
    const auto rows = FConnection->QueryRows(
        QStringLiteral("SELECT INVOICE_ID, CUSTOMER_ID, INVOICE_CURRENCY_ID, INVOICE_STATUS, INVOICE_PAID, "
                       "CAST(INVOICE_ITEMS AS CHAR), INVOICE_COMMENTS FROM GL_INVOICES2 ORDER BY INVOICE_ID"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(*rows[0][0] + QLatin1Char(' ') + *rows[0][1] + QLatin1Char(' ') + *rows[0][2] + QLatin1Char(' ')
            + *rows[0][3] + QLatin1Char(' ') + *rows[0][4] + QLatin1Char(' ') + *rows[0][6],
        QStringLiteral("5 70 1 1 15000 first"));
    const QStringList firstItems = rows[0][5]->split(QLatin1Char('|'));
    ASSERT_EQ(firstItems.size(), 2);
    EXPECT_TRUE(firstItems[0].startsWith(QStringLiteral("II_ID=50 ACCOUNT_ID=null II_RATE=1.5 II_QTY=2 ")))
        << firstItems[0].toStdString();
    EXPECT_TRUE(firstItems[0].contains(
        QStringLiteral("II_BILLING_DESCRIPTION=work II_COMMENTS=work II_COMMENTS_RTF=null WT_ID=null")));
    EXPECT_TRUE(firstItems[1].startsWith(QStringLiteral("II_ID=51 ACCOUNT_ID=9 II_RATE=1 II_QTY=1 ")));
    EXPECT_TRUE(firstItems[1].endsWith(QStringLiteral("WT_ID=80")));
    EXPECT_EQ(*rows[1][3], QStringLiteral("3"));
    EXPECT_EQ(rows[1][5].value_or(QString()), QString()); // an invoice without items: an empty stream
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(COALESCE(A_PARENT_ID, 0) ORDER BY A_ID) FROM GL_ACCOUNTS")),
        QStringLiteral("0,1,0"));

    // Step 185 adds the columns that step 186 fills.
    Run(QStringLiteral("ALTER TABLE GL_INVOICES2 ADD COLUMN INVOICE_NUMBER varchar(100) NULL, ADD COLUMN INVOICE_FOR "
                       "longtext NULL"));
    TStdWinSynchronizer sync;
    TServerTimeManager serverTime(&sync);
    NumberMigratedInvoices(core, serverTime);
    const auto numbered = FConnection->QueryRows(
        QStringLiteral("SELECT INVOICE_NUMBER, INVOICE_FOR FROM GL_INVOICES2 ORDER BY INVOICE_ID"));
    ASSERT_EQ(numbered.size(), 2u);
    EXPECT_NE(*numbered[0][0], *numbered[1][0]);
    EXPECT_EQ(*numbered[0][1], QStringLiteral("Services Provided"));
    RegisterGlInvoiceItemTableFactory({});
}

} // namespace
} // namespace bcv
