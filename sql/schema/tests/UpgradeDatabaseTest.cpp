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
    // Only counts the calls, so that a test can tell that an upgrade with nothing to do did not
    // even load the actions.
    void LoadUserActions() override { ++FLoads; }
    void PostUserAction(const TUpgradeUserAction &AAction) override
    {
        // Guards the list, since an upgrade may post from another thread than the one that reads;
        // Types and Action take the same lock.
        std::lock_guard lock(FMutex);
        FActions.push_back(AAction);
    }
    double ServerTimeUtcDelta() override { return 0; }
    QString ComputerName() override { return QStringLiteral("WS-TEST"); }

    // The action types in the order they were posted, which the tests compare as a whole list: a
    // missing, extra or misplaced record shows at once.
    QList<int> Types() const
    {
        std::lock_guard lock(FMutex);
        QList<int> types;
        for (const TUpgradeUserAction &action : FActions)
            types << action.ActionType;
        return types;
    }
    // Returns the first record of the type, or a default one if there is none. A test on its
    // fields then fails on the comparison and does not crash.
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
    // Mutable because the const readers have to lock it too.
    mutable std::mutex FMutex;
    std::vector<TUpgradeUserAction> FActions;
};

class TestSchemaConnection : public ISchemaConnection
{
public:
    // Lets the schema functions work over a test connection. It keeps only a reference, so the
    // connection has to outlive it.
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
        // The base class prepares the server and the database. A skip or a fatal failure there
        // only leaves the base method, so this one has to look for it before it connects.
        DriverDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A connection apart from those the upgrades open through TSQL_Core, so the tests see what
        // an upgrade has committed and not what it merely holds in its own transaction.
        FConnection = std::make_unique<TestConnection>(Server(), DatabaseName());
        FSchema = std::make_unique<TestSchemaConnection>(*FConnection);
    }
    void TearDown() override
    {
        // The adapter refers to the connection and goes first; both are gone before the base class
        // cleans up.
        FSchema.reset();
        FConnection.reset();
        DriverDatabase::TearDown();
    }

    // A database as the program of version 1 left it: the description's tables of version 1 with the
    // names and columns that steps 2 to 99 rename, drop or convert.
    void CreateVersion1Database()
    {
        // The description gives version-1 columns their present names, while the steps expect the
        // old ones. The statements below therefore turn names back, for example
        // DISABLE_TICKETS_TASKS_COMPLETION to USER_REQUIRE_ADMIN_TO_COMPLETE_TASKS, and add what
        // later steps drop or convert.
        CreateSchema(*FSchema, TSchemaDialect::MySQL, 1);
        // The order matters where statements build on each other: TT_CUSTOMER_ASSOCIATES gets its
        // old name before its columns are changed under that name. The decimal(19,4) columns are
        // the old form of the amounts that the steps turn into whole numbers.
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
    // No row, no column and a NULL all give "<null>", which keeps them apart from an empty string.
    // Queries that accept either NULL or empty wrap the value in COALESCE.
    QString Value(const QString &sql)
    {
        const auto rows = FConnection->QueryRows(sql);
        return rows.empty() || rows[0].empty() || !rows[0][0] ? QStringLiteral("<null>") : *rows[0][0];
    }
    // The first value of the query in a database of its own, created at 205.
    QString ValueInNewDatabase(const QString &sql)
    {
        const QString name = DatabaseName() + QStringLiteral("_created");
        // Clears what an earlier call under the same name may have left when it failed before its
        // own cleanup.
        Run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        Run(QStringLiteral("CREATE DATABASE %1").arg(name));
        QString value;
        {
            // The block ends the connection before the database is dropped below it.
            TestConnection created(Server(), name);
            TestSchemaConnection createdSchema(created);
            CreateSchema(createdSchema, TSchemaDialect::MySQL, 205);
            const auto rows = created.QueryRows(sql);
            // The same "<null>" convention as Value, so that results of both can be compared
            // directly.
            value = rows.empty() || rows[0].empty() || !rows[0][0] ? QStringLiteral("<null>") : *rows[0][0];
        }
        DropTestDatabase(Server(), name);
        return value;
    }
    // The upgraded database against the description at 99, without the column order of TT_CATEGORIES:
    // the description lists the column step 48 added before the two it renamed, which a rename in
    // place leaves where they were.
    QStringList SchemaDifferencesAt99()
    {
        QStringList differences = CompareSchema(*FSchema, 99);
        // The count that removeIf returns is checked as well: exactly one such line is expected,
        // so the allowance fails the test once the order agrees.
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
        // Compared as an ordered list, so the lines stand in the order in which CompareSchema
        // reports them. A step that comes to cover one of these differences needs its line taken
        // out.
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
    // The version is kept as text under the name Tables. Without that row the text "<null>"
    // converts to 0.
    int StoredVersion() { return Value(QStringLiteral("SELECT Value FROM Settings WHERE Name='Tables'")).toInt(); }

    std::unique_ptr<TestConnection> FConnection;
    std::unique_ptr<TestSchemaConnection> FSchema;
};

// Returns the message so that a test can compare it as text and show it on failure. Only the
// program's own Exception is caught; other exceptions pass through to the test framework.
QString MessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Each step's statements twice, as when a step that ran in part is repeated, then its version.
TDatabaseUpgradeOptions StatementsTwice()
{
    TDatabaseUpgradeOptions twice;
    // Replaces the step routine but still builds the real step first. If a step writes A, B and
    // the version statement V, the builder ends up with A, B, V, A, B, V.
    twice.StepRoutine = [](TSQL_Core &AFramework, quint32 AVersion, TDBC_FactoryUpgradeScriptBuilder &ABuilder) {
        BuildUpgradeStep(AFramework, AVersion, ABuilder);
        QStringList statements = ABuilder.Lines();
        // Relies on the version statement being the last line of a step. It is taken off the copy,
        // so the loop repeats only the work, and then it is added once more at the end.
        const QString version = statements.takeLast();
        for (const QString &line : statements)
            ABuilder.Add(line);
        ABuilder.Add(version);
    };
    return twice;
}

TEST_F(UpgradeDatabaseTest, BuilderScriptsRunTwiceAndTheTriggersFeedTheChangeLog)
{
    // The full schema is needed although the test makes its own table: the triggers write to
    // DBCMT, and one of the indexes goes on TT_DOCS.
    CreateSchema(*FSchema, TSchemaDialect::MySQL, 205);
    TSQL_Core core(&FSettings, 205);
    TDBC_FactoryUpgradeScriptBuilder b;
    b.FSqlDriverType = 1;
    const QString t = QStringLiteral("TT_PROBES");
    b.SQL_CreateTable(t, QStringLiteral("PROBE_ID"),
        {b.SQL_NullCharColumn(QStringLiteral("PROBE_NAME"), 100),
            b.SQL_DefaultColumn(QStringLiteral("PROBE_FLAG"), ftBoolean, true)});
    // PROBE_OLD exists only to be renamed further down. PROBE_COUNT is added by the same call and
    // later serves a combined index as well as one that is dropped again.
    b.SQL_AddTableColumns(t,
        {b.SQL_NullColumn(QStringLiteral("PROBE_OLD"), ftInteger),
            b.SQL_DefaultColumn(QStringLiteral("PROBE_COUNT"), ftInteger, qint32(7))});
    b.SQL_CreateIndexes(t, {QStringLiteral("PROBE_NAME"), QStringLiteral("PROBE_FLAG, PROBE_COUNT")});
    b.SQL_CreateIndex(QStringLiteral("TT_DOCS"), QStringLiteral("DOC_TITLE")); // a longtext: indexed by its prefix
    b.SQL_RenameColumn(t, QStringLiteral("PROBE_OLD"), QStringLiteral("PROBE_NEW"), QStringLiteral("int NULL"));
    // Added and dropped within the script, so the column is absent when the second run starts and
    // both operations have to cope with that.
    b.SQL_AddTableColumns(t, {b.SQL_NullColumn(QStringLiteral("PROBE_GONE"), ftDateTime)});
    b.SQL_DropTableColumns(t, {QStringLiteral("PROBE_GONE")});
    b.SQL_CreateIndex(t, QStringLiteral("PROBE_NEW"));
    // The index is dropped by its full name, which must match the one that SQL_CreateIndex derives
    // from table and column.
    b.SQL_DropIndexes(t, {QStringLiteral("IDX_TT_PROBES_PROBE_NEW")});
    b.SQL_CreateIndex(t, QStringLiteral("PROBE_COUNT"));
    b.SQL_DropIndex(t, QStringLiteral("IDX_TT_PROBES_PROBE_COUNT"));
    // 42 is the entity type the change-log rows must carry; the rows checked below show it again.
    b.SQL_AddDbcmtTriggers(t, QStringLiteral("PROBE_ID"), QStringLiteral("PROBE_DBCMT_ID"), 42, true);
    b.SQL_CreateTable(
        QStringLiteral("TT_DROPPED"), QStringLiteral("D_ID"), {b.SQL_NullColumn(QStringLiteral("D"), ftGuid)});
    b.SQL_DropTable(QStringLiteral("TT_DROPPED"));
    // The same lines run twice without a cleanup between, as after an upgrade that broke off. A
    // statement that is not guarded against its own earlier result fails in the second run.
    for (int run = 1; run <= 2; ++run)
        ASSERT_NO_THROW(core.ExecuteStatements(b.Lines(), true, true, false)) << "run " << run;

    // After both runs PROBE_OLD and PROBE_GONE are absent and PROBE_NEW stands once, in the place
    // of the renamed column. PROBE_DBCMT_ID was not created by the column calls: it comes with the
    // triggers.
    EXPECT_EQ(FConnection->QueryRows(QStringLiteral(
                  "SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                  "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'TT_PROBES'"))[0][0],
        QStringLiteral("PROBE_ID,PROBE_NAME,PROBE_FLAG,PROBE_NEW,PROBE_COUNT,PROBE_DBCMT_ID"));
    // STATISTICS has a row for each column of an index, hence the DISTINCT. The text holds four
    // names, as the comma after PROBE_FLAG belongs to the name of the combined index.
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT INDEX_NAME ORDER BY INDEX_NAME) FROM "
                                   "INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                   "'TT_PROBES'")),
        QStringLiteral(
            "IDX_TT_PROBES_PROBE_FLAG, PROBE_COUNT,IDX_TT_PROBES_PROBE_ID,IDX_TT_PROBES_PROBE_NAME,PRIMARY"));
    // SUB_PART is the number of indexed characters; it would be NULL if the whole column were
    // indexed.
    EXPECT_EQ(Value(QStringLiteral("SELECT SUB_PART FROM INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA = "
                                   "DATABASE() AND INDEX_NAME = 'IDX_TT_DOCS_DOC_TITLE'")),
        QStringLiteral("255"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                   "AND TABLE_NAME IN ('TT_DROPPED')")),
        QStringLiteral("0"));
    // Still four after two runs: the triggers are replaced or skipped and not added a second time.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                                   "AND EVENT_OBJECT_TABLE = 'TT_PROBES'")),
        QStringLiteral("4"));
    // The guard blocks run through a temporary stored procedure, which must not stay in the
    // database.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
                                   "AND ROUTINE_NAME = 'TT_TEMP_IF_THEN_PROC'")),
        QStringLiteral("0"));

    // Insert, update and delete each write their change-log row; inserted and updated rows carry it.
    Run(QStringLiteral("INSERT INTO TT_PROBES (PROBE_NAME) VALUES ('a'), ('b')"));
    // The statements leave a trail that can be told apart: 'a' gets id 1 and 'b' id 2, then only
    // 'b' is updated and only 'a' is deleted.
    Run(QStringLiteral("UPDATE TT_PROBES SET PROBE_COUNT = 8 WHERE PROBE_NAME = 'b'"));
    Run(QStringLiteral("DELETE FROM TT_PROBES WHERE PROBE_NAME = 'a'"));
    const auto rows = FConnection->QueryRows(
        QStringLiteral("SELECT DBCMT_ID, DBCMT_TRANSACTION_TYPE, DBCMT_ENTITY_TYPE, DBCMT_ENTITY_ID, "
                       "TIMESTAMPDIFF(SECOND, DBCMT_TIMESTAMP_UTC, UTC_TIMESTAMP()) FROM DBCMT ORDER BY DBCMT_ID"));
    ASSERT_EQ(rows.size(), 4u);
    // Each text is transaction type, entity type and entity id. The types are 1 for insert, 2 for
    // update and 3 for delete, so "3 42 1" is the deletion of probe 1. The insert of two values
    // writes two rows.
    const QStringList expected {
        QStringLiteral("1 42 1"), QStringLiteral("1 42 2"), QStringLiteral("2 42 2"), QStringLiteral("3 42 1")};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(*rows[i][1], *rows[i][2], *rows[i][3]), expected[qsizetype(i)]);
        // The log time is compared with the server's own UTC clock, allowing five seconds; a local
        // time would be off by the zone's hours wherever the zone is not UTC.
        EXPECT_LE(rows[i][4]->toInt(), 5);
    }
    // rows[2] is the entry of the update, so the row carries its latest change and no longer the
    // one of its insert.
    EXPECT_EQ(Value(QStringLiteral("SELECT PROBE_DBCMT_ID FROM TT_PROBES WHERE PROBE_ID = 2")), *rows[2][0]);
}

TEST_F(UpgradeDatabaseTest, StepsTwoToNinetyNineBringAVersion1DatabaseToTheDescription)
{
    CreateVersion1Database();
    // Three combinations of the two old flags. Both set become the services "<7><4>", retail alone
    // "<7>", and neither leaves NULL, which the query further down shows as "-".
    Run(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_NAME, CUSTOMER_RETAIL, CUSTOMER_SALES_TAX) VALUES "
                       "('both', 1, 1), ('retail', 1, 0), ('none', 0, 0)"));
    Run(QStringLiteral("INSERT INTO TT_CATEGORIES (CATEGORY_NAME) VALUES ('Folder')"));
    // Chosen with decimals so that the conversion shows: 12.34 * 10000 = 123400 and 1.5 * 10000 =
    // 15000.
    Run(QStringLiteral("INSERT INTO GL_INVOICE_ITEMS (II_RATE, II_QTY) VALUES (12.34, 1.5)"));
    Run(QStringLiteral("INSERT INTO TT_CUSTOMER_EMAILS (E_EMAIL, CUSTOMER_ID) VALUES ('a@example.com', 1)"));

    TestUpgradeServices services;
    TSQL_Core core(&FSettings, 99);
    QStringList log;
    // The text after the macro is evaluated only when it fails. The upgrade is then run a second
    // time just to get its message, so log and services hold the records of both runs in that
    // case.
    ASSERT_NO_THROW(UpgradeDatabase(core, &log, services, 7))
        << MessageOf([&] { UpgradeDatabase(core, &log, services, 7); }).toStdString();
    EXPECT_EQ(StoredVersion(), 99);
    EXPECT_EQ(core.TablesVersionDB(), 0); // cleared afterwards

    // A successful run posts three records in this order; the test of the failing step expects 234
    // in the place of 233.
    EXPECT_EQ(services.Types(), (QList<int> {232, 233, 235}));
    EXPECT_EQ(services.Action(uatUpgradeStarted).ObjectDescription, QStringLiteral("WS-TEST"));
    EXPECT_EQ(services.Action(uatUpgradeStarted).UserID, 7);
    // The whole log of the run is stored as the description of a single audit record, with its
    // lines joined by line breaks.
    const QString runLog = services.Action(uatUpgradeLog).ObjectDescription;
    EXPECT_TRUE(runLog.contains(QStringLiteral("Current version: 1. Target version: 99.\r\n")));
    EXPECT_TRUE(
        runLog.contains(QStringLiteral("Successfully upgraded to version 99.\r\nDatabase upgrade finished at ")));
    // Each run closes its log with this ruler, so that several runs can follow one another in one
    // list.
    EXPECT_EQ(log.last(), QString(47, QLatin1Char('=')) + QStringLiteral("\r\n\r\n"));
    // Ties the caller's log to the audit text: the list has one entry more than the text has
    // pieces between line breaks.
    EXPECT_EQ(log.size(), runLog.split(QStringLiteral("\r\n")).size() + 1);
    // The marker must be emptied at the end but its row must exist, since a missing row would give
    // "<null>" and not an empty string.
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
    // Amounts are whole numbers in units of 1/10000: 500000 stands for 50 and 1000000 for 100.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT A_COST FROM GL_ACCOUNTS WHERE A_NAME = 'Filing Fees'")), QStringLiteral("500000"));
    EXPECT_EQ(Value(QStringLiteral("SELECT A_COST FROM GL_ACCOUNTS WHERE A_NAME = 'Hourly rate'")),
        QStringLiteral("1000000"));
    // The accounts table was empty before, so all 42 rows were seeded by the steps. The test that
    // runs the statements twice expects the same number.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GL_ACCOUNTS")), QStringLiteral("42"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT Value FROM Settings WHERE Name = 'iPhoneMinVersion'")), QStringLiteral("413"));
    // Adding 0 turns the flag into a number, so a bit value prints as a digit and not as a raw
    // byte.
    EXPECT_EQ(Value(QStringLiteral("SELECT CONCAT(CATEGORY_HIDDEN + 0, CUSTOMER_AUTOPUBLISH) FROM TT_CATEGORIES")),
        QStringLiteral("00"));
    // The associates' ids stay generated by the server.
    Run(QStringLiteral("INSERT INTO TT_CUSTOMER_ASSOCIATES (ASSOC_EMAIL, CUSTOMER_ID) VALUES ('b@example.com', 1)"));
    // A rename that restated ASSOC_ID without AUTO_INCREMENT would lose the attribute, and the
    // second associate would not get id 2.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT GROUP_CONCAT(ASSOC_ID) FROM TT_CUSTOMER_ASSOCIATES")), QStringLiteral("1,2"));

    // An exact comparison, so a difference that disappears fails the test just as a new one does.
    EXPECT_EQ(SchemaDifferencesAt99(), KnownDifferencesAt99());
}

TEST_F(UpgradeDatabaseTest, AFailureInsideAGuardBlockFailsTheScript)
{
    // Inside a stored program MariaDB reports a truncating ALTER only as a warning.
    Run(QStringLiteral("CREATE TABLE TT_X (ID bigint NOT NULL AUTO_INCREMENT PRIMARY KEY, A tinyint(1) NULL)"));
    // The NULL is what the change to NOT NULL below cannot keep; with an empty table the statement
    // would simply succeed.
    Run(QStringLiteral("INSERT INTO TT_X (A) VALUES (NULL)"));
    TSQL_Core core(&FSettings, 205);
    TDBC_FactoryUpgradeScriptBuilder b;
    b.FSqlDriverType = 1;
    // The guard asks that TT_X exists, which it does, so the statement really runs inside the
    // block and is not skipped.
    b.SQL_Guarded({{TDBC_FactoryUpgradeScriptBuilder::goTable, true, QStringLiteral("TT_X"), {}}},
        {QStringLiteral("ALTER TABLE TT_X MODIFY COLUMN A tinyint(1) NOT NULL;")});
    // The warning has to come out as an exception carrying the server's text, or a step could
    // record its version over a change that did not take effect.
    EXPECT_TRUE(MessageOf([&] {
        core.ExecuteStatements(b.Lines(), true, true, false);
    }).startsWith(QStringLiteral("Data truncated for column 'A'")));
}

TEST_F(UpgradeDatabaseTest, EveryStepRunsAgainAfterItRan)
{
    CreateVersion1Database();
    TestUpgradeServices services;
    TSQL_Core core(&FSettings, 99);
    // No log list is passed here, which the runner accepts. Comparing the message shows its text
    // if a step fails.
    const QString error = MessageOf([&] { UpgradeDatabase(core, nullptr, services, 7, StatementsTwice()); });
    ASSERT_EQ(error, QStringLiteral("<no exception>"));
    EXPECT_EQ(StoredVersion(), 99);
    EXPECT_EQ(SchemaDifferencesAt99(), KnownDifferencesAt99());
    // The same counts as after a single pass, so the repeated seed statements have added no
    // duplicates.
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
        // Brings the database to 5 first, so that step 6 is the first step the failing run has to
        // do.
        TSQL_Core core(&FSettings, 5);
        UpgradeDatabase(core, nullptr, services, 7);
    }
    // Step 6 sets two columns; the second is gone, so the first change must not stay.
    Run(QStringLiteral("ALTER TABLE TT_CATEGORIES DROP COLUMN USE_DEFAULT_EMAIL_TEMPLATE"));
    // The category still has its old column name CATEGORY_AUTOPUBLISH, as the step that renames it
    // comes after version 5.
    Run(QStringLiteral("INSERT INTO TT_CATEGORIES (CATEGORY_NAME, CATEGORY_AUTOPUBLISH) VALUES ('Folder', 0)"));
    // A fresh recorder, so the records of the successful run to 5 do not mix with those of the
    // failure.
    TestUpgradeServices failing;
    TSQL_Core core(&FSettings, 8);
    QStringList log;
    const QString error = MessageOf([&] { UpgradeDatabase(core, &log, failing, 7); });
    // The server's message reaches the caller as one line that ends in a full stop, the form in
    // which it also goes into the audit record and the log.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unknown column 'USE_DEFAULT_EMAIL_TEMPLATE'"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1Char('\n')));
    EXPECT_TRUE(error.endsWith(QLatin1Char('.')));
    // The version belongs to the steps that were completed, so the next run begins again with step
    // 6.
    EXPECT_EQ(StoredVersion(), 5);
    // The first of the two changes in step 6 was rolled back: the flag is still NULL, which the
    // query shows as 'null'.
    EXPECT_EQ(Value(QStringLiteral("SELECT COALESCE(CATEGORY_HIDDEN + 0, 'null') FROM TT_CATEGORIES")),
        QStringLiteral("null"));

    // A failure still posts the closing log record, after the one with the error.
    EXPECT_EQ(failing.Types(), (QList<int> {232, 234, 235}));
    EXPECT_EQ(failing.Action(uatUpgradeFailed).ErrorIndicator, error);
    const QString runLog = failing.Action(uatUpgradeLog).ObjectDescription;
    EXPECT_TRUE(runLog.contains(QStringLiteral("Upgrade to version 6 FAILED with the following error(s): ") + error));
    // The run stops at the first failing step, although the target was 8.
    EXPECT_FALSE(runLog.contains(QStringLiteral("version 7")));
    EXPECT_EQ(log.last(), QString(47, QLatin1Char('=')) + QStringLiteral("\r\n\r\n"));
    // The marker is cleared after a failure too, so the next start does not take this run for one
    // that is still going on.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COALESCE(Value, '') FROM Settings WHERE Name = 'UpgradeWorkstation'")), QString());

    // Nothing to do: no marker, no audit record; an open connection is refused.
    TestUpgradeServices idle;
    // The target equals the stored version, so no step is due.
    TSQL_Core current(&FSettings, 5);
    UpgradeDatabase(current, nullptr, idle, 7);
    EXPECT_TRUE(idle.Types().isEmpty());
    EXPECT_EQ(idle.FLoads, 0);
    // The runner refuses a core that is already connected, even though there would be no step to
    // run.
    current.Connect();
    EXPECT_EQ(MessageOf([&] { UpgradeDatabase(current, nullptr, idle, 7); }),
        QStringLiteral("Cannot perform the database upgrade on the open connection"));
    current.Disconnect();
}

TEST_F(UpgradeDatabaseTest, ASecondRunnerWaitsForTheFirst)
{
    CreateVersion1Database();
    // The release event has to stay set once it is set: the first runner waits on it in each of
    // the steps 2, 3 and 4.
    TStdEvent entered(true, false);
    TStdEvent release(true, false);
    std::atomic<int> secondSteps {0};
    std::atomic<bool> firstDone {false}, secondDone {false}, impatientDone {false};
    QString firstError, secondError, impatientError;

    TestUpgradeServices firstServices, secondServices, impatientServices;
    // One core for each thread, so the three runners meet only in the database and its lock, as
    // separate programs would.
    TSQL_Core first(&FSettings, 4), second(&FSettings, 4), impatient(&FSettings, 4);
    TDatabaseUpgradeOptions holding;
    holding.StepRoutine = [&](TSQL_Core &AFramework, quint32 AVersion, TDBC_FactoryUpgradeScriptBuilder &ABuilder) {
        // Signalled from inside a step, when the runner already holds the upgrade lock.
        entered.SetEvent();
        release.WaitFor(20000);
        BuildUpgradeStep(AFramework, AVersion, ABuilder);
    };
    TDatabaseUpgradeOptions counting;
    counting.StepRoutine = [&](TSQL_Core &AFramework, quint32 AVersion, TDBC_FactoryUpgradeScriptBuilder &ABuilder) {
        ++secondSteps;
        BuildUpgradeStep(AFramework, AVersion, ABuilder);
    };
    // Copied from the counting options, so a step run by the impatient runner would also raise
    // secondSteps and fail the checks on it.
    TDatabaseUpgradeOptions shortWait = counting;
    // One second is far below the time the first runner holds the lock, so this runner has to give
    // up.
    shortWait.LockTimeoutSecs = 1;

    std::thread firstRunner([&] {
        firstError = MessageOf([&] { UpgradeDatabase(first, nullptr, firstServices, 1, holding); });
        firstDone = true;
    });
    // The other two start only after the first is known to hold the lock; otherwise one of them
    // might win it and run the steps itself.
    ASSERT_TRUE(entered.WaitFor(20000));
    std::thread impatientRunner([&] {
        impatientError = MessageOf([&] { UpgradeDatabase(impatient, nullptr, impatientServices, 3, shortWait); });
        impatientDone = true;
    });
    std::thread secondRunner([&] {
        secondError = MessageOf([&] { UpgradeDatabase(second, nullptr, secondServices, 2, counting); });
        secondDone = true;
    });
    // The impatient runner must return while the lock is still held, since the first is not
    // released until further down.
    EXPECT_TRUE(test::WaitUntil([&] { return impatientDone.load(); }, 20000));
    // Gives the second runner time to go wrong: if it did not wait for the lock, it would have
    // finished or counted a step by now.
    SleepMsecs(500);
    EXPECT_FALSE(secondDone);
    EXPECT_EQ(secondSteps, 0);
    release.SetEvent();
    EXPECT_TRUE(test::WaitUntil([&] { return firstDone && secondDone; }, 60000));
    // The error texts are plain strings written by the threads, so they are read only after the
    // joins.
    firstRunner.join();
    secondRunner.join();
    impatientRunner.join();

    EXPECT_EQ(firstError, QStringLiteral("<no exception>"));
    // The wait for the lock ends with its own message and not with a database error.
    EXPECT_EQ(impatientError, UpgradeLockTimeoutMessage());
    EXPECT_EQ(secondError, QStringLiteral("<no exception>"));
    // The second found the database upgraded once it had the lock.
    EXPECT_EQ(secondSteps, 0);
    EXPECT_TRUE(secondServices.Types().isEmpty());
    // A runner that never got the lock has not started an upgrade, so it leaves no audit record.
    EXPECT_TRUE(impatientServices.Types().isEmpty());
    EXPECT_EQ(firstServices.Types(), (QList<int> {232, 233, 235}));
    EXPECT_EQ(StoredVersion(), 4);
}

// The desktop program's side, answering as a test wants.
class TestGuiSession : public IDatabaseUpgradeGuiSession
{
public:
    // Keeps references only; the core and the services must live as long as the session.
    TestGuiSession(TSQL_Core &ACore, TestUpgradeServices &AServices) : FCore(ACore), FServices(AServices) { }
    TSQL_Core &Framework() override { return FCore; }
    IDatabaseUpgradeServices &UpgradeServices() override { return FServices; }
    // A different id from the 7 that the direct calls pass, so the audit record shows that the id
    // came from the session.
    qint64 CurrentUserID() override { return 11; }
    void Logoff() override { ++FLogoffs; }
    // Local time is taken as one hour ahead of UTC. TDateTime counts in days, so an hour is 1.0 /
    // 24.
    TDateTime ServerTimeUtcToLocalTime(TDateTime AServerTimeUTC) override { return AServerTimeUTC + 1.0 / 24; }
    bool AskContinue(const QString &AQuestion) override
    {
        // The question is kept and the prepared answer returned; the default answer is no.
        FQuestions << AQuestion;
        return FAnswer;
    }
    void ShowInformation(const QString &AText) override { FShown << QStringLiteral("info: ") + AText; }
    void ShowError(const QString &AText) override { FShown << QStringLiteral("error: ") + AText; }
    // Keeps the whole sequence, which shows whether the hourglass was switched off again after it
    // was switched on.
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
    // Sets the marker by hand, as a run that broke off would have left it. The time is in UTC:
    // 09:08:07 here appears as 10:08:07 in the question.
    core.DatabaseSettings().SetUpgradeValues(EncodeDate(2024, 3, 5) + EncodeTime(9, 8, 7, 0), QStringLiteral("WS1"));

    GUI_UpgradeDatabase(session);
    EXPECT_EQ(session.FQuestions,
        QStringList {QStringLiteral("The database upgrade is already in progress since 2024-03-05 10:08:07 from "
                                    "workstation \"WS1\". You can continue if the previous upgrade failed, otherwise "
                                    "please wait until the already running upgrade process is finished.")});
    // After a refusal nothing has happened yet: the user is not logged off and the version stays
    // at 1.
    EXPECT_EQ(session.FLogoffs, 0);
    EXPECT_EQ(StoredVersion(), 1);

    session.FAnswer = true;
    // A marker without a workstation: the question then leaves out the "from workstation" part.
    // Midnight UTC appears as 01:00:00.
    core.DatabaseSettings().SetUpgradeValues(EncodeDate(2024, 3, 5), QString());
    GUI_UpgradeDatabase(session);
    EXPECT_TRUE(session.FQuestions.last().startsWith(
        QStringLiteral("The database upgrade is already in progress since 2024-03-05 01:00:00. You can continue")));
    // One logoff in all, for the run that was allowed to continue.
    EXPECT_EQ(session.FLogoffs, 1);
    EXPECT_EQ(session.FShown, QStringList {QStringLiteral("info: The database update was successful.")});
    EXPECT_EQ(session.FHourglass, (QList<bool> {true, false}));
    EXPECT_EQ(services.Action(uatUpgradeStarted).UserID, 11);
    EXPECT_EQ(StoredVersion(), 2);

    // No marker: no question. A failure is shown on one line after the heading.
    Run(QStringLiteral("DROP TABLE TT_CATEGORIES"));
    // A new core for the higher target. The database is at 2, so steps 3 and 4 run before step 5
    // meets the dropped table.
    TSQL_Core behind(&FSettings, 5);
    TestGuiSession failing(behind, services);
    GUI_UpgradeDatabase(failing);
    EXPECT_TRUE(failing.FQuestions.isEmpty());
    ASSERT_EQ(failing.FShown.size(), 1);
    EXPECT_TRUE(
        failing.FShown[0].startsWith(QStringLiteral("error: The database upgrade failed with the following error:\r")))
        << failing.FShown[0].toStdString();
    // The server names the table in lower case in its message.
    EXPECT_TRUE(failing.FShown[0].contains(QStringLiteral("tt_categories")));
    // Steps 3 and 4 were completed one by one and remain, so only the work of step 5 is undone.
    EXPECT_EQ(StoredVersion(), 4);
}

// The invoice-item table as the billing records will give it: here the items are kept as text.
class TestItemTable : public IGlInvoiceItemTable
{
public:
    // Writes an item as "name=value" pairs in the order they arrive, with "null" for a null value.
    // The tests can then compare the start of an item, which also pins the order of the fields.
    void AddItem(const TFieldValues &AValues) override
    {
        QStringList fields;
        for (const auto &[name, value] : AValues)
            fields << name + QLatin1Char('=') + (value.IsNull() ? QStringLiteral("null") : value.ToString());
        FItems << fields.join(QLatin1Char(' '));
    }
    // Items are separated by "|" and returned as UTF-8 bytes; with no items the bytes are empty.
    Variant SaveToVariant() override { return Variant(FItems.join(QLatin1Char('|')).toUtf8()); }

    QStringList FItems;
};

TEST_F(UpgradeDatabaseTest, TheInvoiceMigrationCopiesInvoicesItemsAndAccountParents)
{
    CreateSchema(*FSchema, TSchemaDialect::MySQL, 169);
    // The factory is shared by the whole program and not held by the core, so it is registered
    // before the migration and emptied at the end of the test.
    RegisterGlInvoiceItemTableFactory([](TSQL_Core &) { return std::make_unique<TestItemTable>(); });
    // Invoices 5 and 6 are to be copied, while 7 is marked deleted. The old status 0 of invoice 5
    // becomes 1, and the 2 of invoice 6 becomes 3.
    Run(QStringLiteral(
        "INSERT INTO GL_INVOICES (I_ID, CUSTOMER_ID, CO_ID, I_TYPE, I_STATUS, I_PAID, I_COMMENTS, I_DELETED, "
        "I_CREATED, "
        "I_UPDATED) VALUES (5, 70, 3, 1, 0, 15000, 'first', 0, NOW(), NOW()), (6, 71, 3, 0, 2, 0, 'empty', 0, NOW(), "
        "NOW()), (7, 72, 3, 0, 1, 0, 'gone', 1, NOW(), NOW())"));
    // Item 50 has account 0, which must turn into a null account, and item 52 is deleted and must
    // not appear. Rates and quantities are in units of 1/10000, so 15000 and 20000 come out as 1.5
    // and 2.
    Run(QStringLiteral(
        "INSERT INTO GL_INVOICE_ITEMS (II_ID, I_ID, A_ID, II_RATE, II_QTY, II_COMMENTS, II_DELETED) VALUES "
        "(50, 5, 0, 15000, 20000, 'work', 0), (51, 5, 9, 10000, 10000, 'other', 0), "
        "(52, 5, 9, 1, 1, 'deleted', 1)"));
    // The work time points to item 51 through II_ID; the migration turns the link round and stores
    // WT_ID 80 in the item.
    Run(QStringLiteral("INSERT INTO TT_WORK_TIME (WT_ID, WT_ENTITY_TYPE, WT_BILLING_STATUS, WT_CREATED_TIMESTAMP_UTC, "
                       "WT_OWNER, II_ID, WT_DELETED) VALUES (80, 0, 2, UTC_TIMESTAMP(), 1, 51, 0)"));
    Run(QStringLiteral("DELETE FROM GL_ACCOUNTS")); // the seeded accounts
    // Account 2 has the same name as account 1, which belongs to no company, and so gets it as its
    // parent. 'Lonely' has no such namesake and stays without one.
    Run(QStringLiteral("INSERT INTO GL_ACCOUNTS (A_ID, A_NAME, CO_ID, A_DELETED) VALUES (1, 'Fees', 0, 0), "
                       "(2, 'Fees', 3, 0), (3, 'Lonely', 3, 0)"));
    // One version too low, to show that the items are not read from a database that is not at 169.
    Run(QStringLiteral("UPDATE Settings SET Value = '168' WHERE Name = 'Tables'"));

    TSQL_Core core(&FSettings, 205);
    core.LoadDatabaseSettings();
    Variant items;
    EXPECT_EQ(
        MessageOf([&] { GetMigratedInvoiceItems(core, items, 5); }), QStringLiteral("Invalid database version: 168"));
    // The refusal comes before the result is touched.
    EXPECT_TRUE(items.IsNull());

    Run(QStringLiteral("UPDATE Settings SET Value = '169' WHERE Name = 'Tables'"));
    // The core works with the settings it has loaded, so the changed version has to be read again
    // before the migration.
    core.LoadDatabaseSettings();
    MigrateGlInvoices(core);
    // The items are stored as binary data; the cast gives back the text that the item table of
    // this test wrote.
    const auto rows = FConnection->QueryRows(
        QStringLiteral("SELECT INVOICE_ID, CUSTOMER_ID, INVOICE_CURRENCY_ID, INVOICE_STATUS, INVOICE_PAID, "
                       "CAST(INVOICE_ITEMS AS CHAR), INVOICE_COMMENTS FROM GL_INVOICES2 ORDER BY INVOICE_ID"));
    // Invoice 7 is not copied because it is marked deleted.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(*rows[0][0] + QLatin1Char(' ') + *rows[0][1] + QLatin1Char(' ') + *rows[0][2] + QLatin1Char(' ')
            + *rows[0][3] + QLatin1Char(' ') + *rows[0][4] + QLatin1Char(' ') + *rows[0][6],
        QStringLiteral("5 70 1 1 15000 first"));
    // Two items: the deleted item 52 was left out.
    const QStringList firstItems = rows[0][5]->split(QLatin1Char('|'));
    ASSERT_EQ(firstItems.size(), 2);
    EXPECT_TRUE(firstItems[0].startsWith(QStringLiteral("II_ID=50 ACCOUNT_ID=null II_RATE=1.5 II_QTY=2 ")))
        << firstItems[0].toStdString();
    // The one old comment fills both the billing description and the comments. Item 50 has no work
    // time, so its WT_ID is null.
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
    // Called directly and not through the steps, after the columns it fills have been added by
    // hand.
    NumberMigratedInvoices(core, serverTime);
    const auto numbered = FConnection->QueryRows(
        QStringLiteral("SELECT INVOICE_NUMBER, INVOICE_FOR FROM GL_INVOICES2 ORDER BY INVOICE_ID"));
    ASSERT_EQ(numbered.size(), 2u);
    // The numbers themselves are not pinned, only that the two invoices do not share one.
    EXPECT_NE(*numbered[0][0], *numbered[1][0]);
    EXPECT_EQ(*numbered[0][1], QStringLiteral("Services Provided"));
    // Empties the shared factory so that the tests after this one do not find it registered.
    RegisterGlInvoiceItemTableFactory({});
}

// Steps 100 to 169 on the version-1 database with the old decimal amounts of steps 104 to 107.
TEST_F(UpgradeDatabaseTest, StepsToVersion169ConvertAmountsAndFillTheNewColumns)
{
    CreateVersion1Database();
    Run(QStringLiteral("ALTER TABLE TT_CUSTOMERS ADD COLUMN REFERRAL_CREDIT decimal(19,4) NULL"));
    Run(QStringLiteral("ALTER TABLE TT_TICKET_TYPES ADD COLUMN TICKET_DEFAULT_INVOICE_ITEM_COST decimal(19,4) NULL"));
    // The first credit uses all four decimals, 12.3456 * 10000 = 123456, and would show any
    // rounding. The NULL of the second customer becomes 0.
    Run(QStringLiteral(
        "INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME, REFERRAL_CREDIT) VALUES (1, 'a', 12.3456), "
        "(2, 'b', NULL)"));
    // 2.5 becomes 25000 by the same factor of 10000.
    Run(QStringLiteral(
        "INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_DEFAULT_INVOICE_ITEM_COST) "
        "VALUES (1, 'monthly', 2.5)"));
    // A NULL sender must become an empty text.
    Run(QStringLiteral("INSERT INTO EE_EMAILS (EE_FROM, EE_SUBJECT) VALUES (NULL, 'no sender')"));
    Run(QStringLiteral("INSERT INTO Settings (Name, Value) VALUES ('DatabaseGUID', "
                       "'{7189ABFE-05A8-4DBE-B56F-F213BCC968BB}')"));
    TestUpgradeServices services;
    {
        // Stops at 162, so that rows can be put in place for step 163; rows inserted earlier would
        // also have gone through the steps in between.
        TSQL_Core core(&FSettings, 162);
        ASSERT_EQ(MessageOf([&] { UpgradeDatabase(core, nullptr, services, 7); }), QStringLiteral("<no exception>"));
    }
    // Step 163: templates of every recurrence get -1, projects only those of recurrence 6.
    Run(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_RECURRENCY_TYPE = 2"));
    // One ticket for each case of step 163. Recurrence 2 gives period 1 with increment 0,
    // recurrence 6 gives 1 with -1, and recurrence 0 gives 0 with 0.
    Run(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_RECURRENCY_TYPE) VALUES (1, 1, 2), "
                       "(2, 1, 6), (3, 1, 0)"));
    // A second core, because the target version is fixed when the core is made.
    TSQL_Core core(&FSettings, 169);
    ASSERT_EQ(MessageOf([&] { UpgradeDatabase(core, nullptr, services, 7); }), QStringLiteral("<no exception>"));
    EXPECT_EQ(StoredVersion(), 169);

    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(REFERRAL_CREDIT ORDER BY CUSTOMER_ID) FROM TT_CUSTOMERS")),
        QStringLiteral("123456,0"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT TICKET_DEFAULT_INVOICE_ITEM_COST FROM TT_TICKET_TYPES")), QStringLiteral("25000"));
    // The ticket type has recurrence 2 like the first ticket, but as a template it gets the
    // increment -1.
    EXPECT_EQ(Value(QStringLiteral("SELECT CONCAT(TICKET_TYPE_PERIOD_TYPE, '/', TICKET_TYPE_PERIOD_INCREMENT) FROM "
                                   "TT_TICKET_TYPES")),
        QStringLiteral("1/-1"));
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(TICKET_PERIOD_TYPE, '/', TICKET_PERIOD_INCREMENT) ORDER "
                                   "BY TICKET_ID) FROM TT_TICKETS")),
        QStringLiteral("1/0,1/-1,0/0"));
    // CONCAT gives NULL if one part is NULL, so "[]" proves an empty text and not a missing one.
    EXPECT_EQ(Value(QStringLiteral("SELECT CONCAT('[', EE_FROM, ']') FROM EE_EMAILS")), QStringLiteral("[]"));
    const QString guid = Value(QStringLiteral("SELECT Value FROM Settings WHERE Name = 'DatabaseGUID'"));
    // The id entered above must have been replaced by another one. Its length is 38: 36 characters
    // and two braces.
    EXPECT_NE(guid, QStringLiteral("{7189ABFE-05A8-4DBE-B56F-F213BCC968BB}"));
    EXPECT_EQ(guid.size(), 38);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Settings WHERE Name IN ('EnableClientPortal', "
                                   "'ClientPortalURL', 'ClientPortalUploadCategoryID')")),
        QStringLiteral("3"));
    // What remains for later steps: the indexes of steps 171 and 193 and the renames of step 192,
    // beside what the version-1 fixture differs in.
    QStringList differences = CompareSchema(*FSchema, 169);
    // Removes the differences that steps after 169 settle, leaving only those that have to be
    // explained below.
    differences.removeIf([](const QString &line) {
        return line.contains(QStringLiteral(": missing index "))
            || line.contains(QStringLiteral("SERVICED_BY_OFFICE_ID"))
            || line.contains(QStringLiteral("unexpected column CO_ID"));
    });
    QStringList known = KnownDifferencesAt99();
    // Keeps of the known differences only those still present. If all differences are known, they
    // outnumber this list by one, the line on the column order of TT_CATEGORIES; a new difference
    // makes it two.
    known.removeIf([&](const QString &line) { return !differences.contains(line); });
    EXPECT_EQ(differences.size(), known.size() + 1) << differences.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(differences.filter(QStringLiteral("TT_CATEGORIES: columns are in the order")).size(), 1);
}

// A version-169 database with invoices, accounts, work time and documents to move, upgraded by the
// runner to 205: the schema and the seed rows equal those of a database created at 205.
// Every seed row the steps insert, in one text: a created database against an upgraded one. The
// settings the connection and the runner write (identity, upgrade marker) are not seed rows.
const QString kAllSeedRows = QStringLiteral(
    "SELECT CONCAT_WS(' | ', "
    "(SELECT GROUP_CONCAT(CONCAT_WS(':', Name, VALUE) ORDER BY Name) FROM Settings "
    "WHERE Name NOT IN ('DatabaseGUID', 'UpgradeInProgress', 'UpgradeWorkstation')), "
    "(SELECT GROUP_CONCAT(CONCAT_WS(':', Name, Value) ORDER BY Name) FROM TT_COMPANY_SETTINGS), "
    "(SELECT GROUP_CONCAT(SP_NAME ORDER BY SP_ID) FROM TT_SERVICES_PROVIDED), "
    "(SELECT GROUP_CONCAT(CONCAT_WS(':', A_ID, A_NAME, A_TYPE, A_COST, A_INVOICEABLE, A_DELETED, "
    "COALESCE(A_BILLING_DESCRIPTION, '-')) ORDER BY A_ID) "
    "FROM GL_ACCOUNTS), "
    "(SELECT GROUP_CONCAT(CONCAT_WS(':', ID, LINK_KIND, LINK_TYPE_TEXT, LINK_TYPE_DESCRIPTION) ORDER BY ID) "
    "FROM ORG_LINK_TYPES), "
    "(SELECT GROUP_CONCAT(CONCAT_WS(':', BC_ID, BC_CATEGORY_NAME, BC_BILLING_STATUS_MASK) ORDER BY BC_ID) "
    "FROM TT_BILLING_CATEGORIES))");

TEST_F(UpgradeDatabaseTest, ADatabaseCreatedAt99AndUpgradedEqualsOneCreatedAt205)
{
    CreateSchema(*FSchema, TSchemaDialect::MySQL, 99);
    // A database created at 99 gets its seeds in whole numbers from the start, so the upgrade must
    // not scale them a second time.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT CONCAT_WS(':', A_TYPE, A_COST) FROM GL_ACCOUNTS WHERE A_NAME = 'Hourly rate'")),
        QStringLiteral("3:1000000"));
    // The run passes step 170, the invoice migration, which takes its item tables from this
    // factory.
    RegisterGlInvoiceItemTableFactory([](TSQL_Core &) { return std::make_unique<TestItemTable>(); });
    TestUpgradeServices services;
    TSQL_Core core(&FSettings, 205);
    const QString error = MessageOf([&] { UpgradeDatabase(core, nullptr, services, 7); });
    // Emptied before the ASSERT below, since a failing ASSERT leaves the test at once and the
    // factory would stay registered.
    RegisterGlInvoiceItemTableFactory({});
    ASSERT_EQ(error, QStringLiteral("<no exception>")) << error.toStdString();
    EXPECT_EQ(StoredVersion(), 205);
    // The description lists TICKET_SERVICED_BY_OFFICE_ID (version 64) after columns of later versions, so
    // a database created at 99 has it earlier than one created at 205; nothing reads columns by position.
    QStringList differences = CompareSchema(*FSchema, 205);
    differences.removeIf(
        [](const QString &line) { return line.startsWith(QStringLiteral("TT_TICKETS: columns are in the order")); });
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();

    // Read from the upgraded database before the comparison with a new one at the end.
    const QString upgraded = Value(kAllSeedRows);
    // Samples from several of the seeded tables. They guard the comparison below, which would also
    // hold if both texts were "<null>".
    for (const char *row : {"AllowEmptyUserPassword:0", "iPhoneMinVersion:413", "UserAuthenticationMode:0",
             "AllowOnlyServicedReturnTypes:0", "AllowOptionalReturnType:1", "Financial Planning",
             ":Filing Fees:0:500000:1:", ":Number Of W2s:11:100000:1:"})
        EXPECT_TRUE(upgraded.contains(QLatin1String(row))) << row;
    // The ids are part of the text, so the steps have to seed the rows in the same order as a
    // creation does.
    EXPECT_EQ(ValueInNewDatabase(kAllSeedRows).toStdString(), upgraded.toStdString());
}

TEST_F(UpgradeDatabaseTest, TheRunnerAddsTheListIndexesToACurrentDatabaseThatLacksThem)
{
    CreateSchema(*FSchema, TSchemaDialect::MySQL, 205);
    const QString allIndexes = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT_WS('.', TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME) ORDER BY TABLE_NAME, "
        "INDEX_NAME, SEQ_IN_INDEX SEPARATOR ' ') FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()");
    // Taken before the indexes are dropped: it is the state that the runner has to restore,
    // including the order of columns within an index.
    const QString created = Value(allIndexes);
    // A database of this version created before the index step.
    QStringList names;
    for (const TSchemaTable &table : SchemaTables())
        for (const TSchemaIndex &index : table.Indexes)
            if (index.Flags & ixIndexStep) {
                // The names are quoted here as they go straight into the IN list of the query
                // below.
                names << QLatin1Char('\'') + index.NameOn(table.Name) + QLatin1Char('\'');
                // The backticks are needed because the name of an index over several columns
                // contains a comma and a blank.
                Run(QStringLiteral("DROP INDEX `%1` ON %2").arg(index.NameOn(table.Name), QLatin1String(table.Name)));
            }
    // Without a flagged index the test would show nothing, and the empty IN list would be invalid
    // SQL.
    ASSERT_FALSE(names.isEmpty());
    const QString stepIndexes = QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA "
                                               "= DATABASE() AND INDEX_NAME IN (%1)")
                                    .arg(names.join(QLatin1Char(',')));
    // Confirms that all of them are gone, or the run below could pass without adding any.
    ASSERT_EQ(Value(stepIndexes), QStringLiteral("0"));

    TestUpgradeServices services;
    TSQL_Core core(&FSettings, 205);
    // The first run adds the indexes; the second finds them in place and must neither fail nor add
    // more.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const QString error = MessageOf([&] { UpgradeDatabase(core, nullptr, services, 7); });
        ASSERT_EQ(error, QStringLiteral("<no exception>")) << error.toStdString();
        // STATISTICS has a row for each column of an index, so this equals the number of names
        // only as long as the step's indexes cover one column each.
        EXPECT_EQ(Value(stepIndexes), QString::number(names.size()));
        EXPECT_EQ(Value(allIndexes).toStdString(), created.toStdString());
    }
    EXPECT_EQ(StoredVersion(), 205);
    // No version step ran, so no upgrade was recorded.
    EXPECT_TRUE(services.Types().isEmpty());
    EXPECT_EQ(CompareSchema(*FSchema), QStringList());
}

TEST_F(UpgradeDatabaseTest, StepsFrom169To205MatchACreatedDatabaseAndMoveTheData)
{
    CreateSchema(*FSchema, TSchemaDialect::MySQL, 169);
    RegisterGlInvoiceItemTableFactory([](TSQL_Core &) { return std::make_unique<TestItemTable>(); });
    // Invoices 5 and 6 give the sums checked below: 15000 + 25000 = 40000 paid, and the statuses 0
    // and 2 become 1 and 3, together 4. The deleted invoice 7 would change both the count and the
    // list of ids.
    Run(QStringLiteral("INSERT INTO GL_INVOICES (I_ID, CUSTOMER_ID, CO_ID, I_TYPE, I_STATUS, I_PAID, I_COMMENTS, "
                       "I_DELETED, I_CREATED, I_UPDATED) VALUES (5, 70, 3, 1, 0, 15000, 'first', 0, NOW(), NOW()), "
                       "(6, 71, 3, 0, 2, 25000, 'second', 0, NOW(), NOW()), (7, 72, 3, 0, 1, 0, 'gone', 1, NOW(), "
                       "NOW())"));
    Run(QStringLiteral("INSERT INTO GL_INVOICE_ITEMS (II_ID, I_ID, A_ID, II_RATE, II_QTY, II_COMMENTS, II_DELETED) "
                       "VALUES (50, 5, 0, 15000, 20000, 'work', 0), (51, 6, 9, 10000, 10000, 'other', 0)"));
    Run(QStringLiteral("DELETE FROM GL_ACCOUNTS")); // the seeded accounts
    Run(QStringLiteral("INSERT INTO GL_ACCOUNTS (A_ID, A_NAME, CO_ID, A_DELETED) VALUES (1, 'Fees', 0, 0), "
                       "(2, 'Fees', 3, 0)"));
    // Row 80 runs from 08:00 to 09:30 and must get 90 minutes and its date. Row 81 has no times
    // and shows that the step gets past such a row.
    Run(QStringLiteral("INSERT INTO TT_WORK_TIME (WT_ID, WT_ENTITY_TYPE, WT_BILLING_STATUS, WT_CREATED_TIMESTAMP_UTC, "
                       "WT_BEGIN_TIMESTAMP_UTC, WT_END_TIMESTAMP_UTC, WT_OWNER, WT_DELETED) VALUES (80, 0, 2, "
                       "UTC_TIMESTAMP(), '2020-01-02 08:00:00', '2020-01-02 09:30:00', 1, 0), (81, 0, 2, "
                       "UTC_TIMESTAMP(), NULL, NULL, 1, 0)"));
    // Two text-only documents (one deleted) and one with content; audit rows of both kinds.
    Run(QStringLiteral("INSERT INTO TT_DOCS (DOC_ID, DOC_TITLE, DOC_SIZE, DOC_BODY, DOC_TIMESTAMP, OWNER_ID, "
                       "CUSTOMER_ID, TICKET_ID, DOC_DELETED) VALUES (10, 'call the client', 0, NULL, '2020-03-04 "
                       "10:00:00', 4, 70, 8, 0), (11, 'old note', 0, NULL, '2020-03-05 10:00:00', 4, 71, NULL, 1), "
                       "(12, 'scan.pdf', 3, 'abc', '2020-03-06 10:00:00', 4, 70, NULL, 0)"));
    // Actions 15 belong to the two text-only documents and have to follow them to the notes;
    // action 3 belongs to the real document and keeps its link.
    Run(QStringLiteral("INSERT INTO TT_ACTIONS (ACTION_TYPE, DOC_ID) VALUES (15, 10), (15, 11), (3, 12)"));
    // User 1 must go from role mask 16 to 48, as 32 is added to it; user 2 with mask 1 stays as it
    // is.
    Run(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_ROLE_MASK) VALUES (1, 16), (2, 1)"));

    TestUpgradeServices services;
    TSQL_Core core(&FSettings, 205);
    const QString error = MessageOf([&] { UpgradeDatabase(core, nullptr, services, 7); });
    // Emptied before the ASSERT, which would otherwise leave the factory registered on a failure.
    RegisterGlInvoiceItemTableFactory({});
    ASSERT_EQ(error, QStringLiteral("<no exception>")) << error.toStdString();
    EXPECT_EQ(StoredVersion(), 205);
    // No allowance for the column order is needed here, unlike for a database created at 99.
    const QStringList differences = CompareSchema(*FSchema, 205);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();

    // Invoices: the two not deleted ones under their ids, numbered, with their amounts and items.
    EXPECT_EQ(Value(QStringLiteral("SELECT CONCAT(COUNT(*), '/', SUM(INVOICE_PAID), '/', GROUP_CONCAT(INVOICE_ID "
                                   "ORDER BY INVOICE_ID), '/', SUM(INVOICE_STATUS), '/', COUNT(DISTINCT "
                                   "INVOICE_NUMBER), '/', MIN(INVOICE_FOR)) FROM GL_INVOICES2")),
        QStringLiteral("2/40000/5,6/4/2/Services Provided"));
    // The item moved with its invoice: 51 belonged to invoice 6.
    EXPECT_TRUE(Value(QStringLiteral("SELECT CAST(INVOICE_ITEMS AS CHAR) FROM GL_INVOICES2 WHERE INVOICE_ID = 6"))
                    .startsWith(QStringLiteral("II_ID=51 ACCOUNT_ID=9 ")));
    // The 'Fees' account of company 3 is put under the one of the same name without a company.
    EXPECT_EQ(Value(QStringLiteral("SELECT A_PARENT_ID FROM GL_ACCOUNTS WHERE A_ID = 2")), QStringLiteral("1"));
    // Documents to notes: the text-only ones moved with their links, their audit rows follow them.
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', NOTE_ID, NOTE_TEXT, OWNER_ID, CUSTOMER_ID, "
                                   "COALESCE(TICKET_ID, '-'), NOTE_DELETED) ORDER BY NOTE_ID) FROM TT_NOTES")),
        QStringLiteral("10:call the client:4:70:8:0,11:old note:4:71:-:1"));
    // Moved documents are removed from their old table, the deleted one included; only the one
    // with content stays.
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(DOC_ID) FROM TT_DOCS")), QStringLiteral("12"));
    // The notes keep the ids of their documents, so an action's DOC_ID simply becomes its NOTE_ID:
    // document 10 is now note 10.
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', ACTION_TYPE, COALESCE(DOC_ID, '-'), "
                                   "COALESCE(NOTE_ID, '-')) ORDER BY ACTION_ID) FROM TT_ACTIONS")),
        QStringLiteral("15:-:10,15:-:11,3:12:-"));
    // Checks that both moved notes have a creation time, though the query does not compare it with
    // the document's.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_NOTES WHERE NOTE_CREATED_TIMESTAMP_UTC IS NULL")),
        QStringLiteral("0"));
    // Work time: minutes and date where there are times; billing adds work time to the roles.
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(WT_DURATION, ' ', DATE(WT_DATE)) ORDER BY WT_ID) "
                                   "FROM TT_WORK_TIME WHERE WT_ID = 80")),
        QStringLiteral("90 2020-01-02"));
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(USER_ROLE_MASK ORDER BY USER_ID) FROM TT_USERS")),
        QStringLiteral("48,1"));

    // The seed rows equal those of a database created at 205.
    const QString seeds = QStringLiteral(
        "SELECT CONCAT((SELECT GROUP_CONCAT(CONCAT_WS(':', LINK_KIND, LINK_TYPE_TEXT, LINK_TYPE_DESCRIPTION, "
        "CREATED_TIMESTAMP_UTC IS NOT NULL) ORDER BY ID) FROM ORG_LINK_TYPES), '|', (SELECT "
        "GROUP_CONCAT(CONCAT_WS(':', BC_ID, BC_CATEGORY_NAME, BC_BILLING_STATUS_MASK, BC_DELETED) ORDER BY BC_ID) "
        "FROM TT_BILLING_CATEGORIES), '|', (SELECT GROUP_CONCAT(CONCAT_WS(':', Name, Value) ORDER BY Name) FROM "
        "Settings WHERE Name LIKE 'ClientPortal%' OR Name = 'EnableClientPortal'))");
    const QString upgraded = Value(seeds);
    // Each link type ends in 1 if its creation time is set. Nine of the ten are followed by a
    // comma and the last by "|", hence the + 1.
    EXPECT_EQ(upgraded.count(QStringLiteral(":1,")) + 1, 10) << upgraded.toStdString();
    // The creation times enter the text only as set or not set, because the two databases were
    // seeded at different moments.
    EXPECT_EQ(ValueInNewDatabase(seeds), upgraded);
}

// An item table that refuses one item, as a broken invoice would make the migration fail.
class FailingItemTable : public TestItemTable
{
public:
    // Refuses item 51 and passes the others on, so the items of an invoice handled earlier are
    // stored normally.
    void AddItem(const TFieldValues &AValues) override
    {
        // The null check comes before the conversion, as the fields of an item can be null.
        for (const auto &[name, value] : AValues)
            if (name == QStringLiteral("II_ID") && !value.IsNull() && value.ToInt64() == 51)
                throw Exception(QStringLiteral("Item 51 cannot be read."));
        TestItemTable::AddItem(AValues);
    }
};

// Step 170 fails on its second invoice: the version stays, and the next run copies the rest, then
// every later step runs its statements twice and still ends at the description.
TEST_F(UpgradeDatabaseTest, AnInterruptedInvoiceMigrationCompletesOnTheNextRunAndLaterStepsRepeat)
{
    CreateSchema(*FSchema, TSchemaDialect::MySQL, 169);
    // Two invoices with one item each: 5 with item 50 is copied first, and 6 with item 51 is the
    // one that breaks off.
    Run(QStringLiteral("INSERT INTO GL_INVOICES (I_ID, CUSTOMER_ID, I_TYPE, I_STATUS, I_PAID, I_DELETED, I_CREATED, "
                       "I_UPDATED) VALUES (5, 70, 0, 0, 100, 0, NOW(), NOW()), (6, 71, 0, 1, 200, 0, NOW(), NOW())"));
    Run(QStringLiteral("INSERT INTO GL_INVOICE_ITEMS (II_ID, I_ID, II_RATE, II_QTY, II_DELETED) VALUES (50, 5, 1, 1, "
                       "0), (51, 6, 1, 1, 0)"));
    // A document without content, which a later step turns into a note; its action must follow it
    // even when the statements are repeated.
    Run(QStringLiteral(
        "INSERT INTO TT_DOCS (DOC_ID, DOC_TITLE, DOC_SIZE, DOC_TIMESTAMP) VALUES (10, 'note', 0, NOW())"));
    Run(QStringLiteral("INSERT INTO TT_ACTIONS (ACTION_TYPE, DOC_ID) VALUES (15, 10)"));
    TestUpgradeServices services;
    TSQL_Core core(&FSettings, 205);

    RegisterGlInvoiceItemTableFactory([](TSQL_Core &) { return std::make_unique<FailingItemTable>(); });
    EXPECT_EQ(
        MessageOf([&] { UpgradeDatabase(core, nullptr, services, 7); }), QStringLiteral("Item 51 cannot be read."));
    // Step 170 did not finish, so the version stays and the next run starts with it again.
    EXPECT_EQ(StoredVersion(), 169);
    // Invoice 5 stays although the step failed: the migration keeps the invoices it has copied,
    // and the next run has to recognise them.
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(INVOICE_ID) FROM GL_INVOICES2")), QStringLiteral("5"));

    RegisterGlInvoiceItemTableFactory([](TSQL_Core &) { return std::make_unique<TestItemTable>(); });
    // The same core serves again after the failure. This time step 170 copies what is left, and
    // the steps repeat their statements.
    const QString error = MessageOf([&] { UpgradeDatabase(core, nullptr, services, 7, StatementsTwice()); });
    RegisterGlInvoiceItemTableFactory({});
    ASSERT_EQ(error, QStringLiteral("<no exception>")) << error.toStdString();
    EXPECT_EQ(StoredVersion(), 205);
    // Paid amounts of 100 + 200 = 300 over two rows: invoice 5 was not copied a second time, and
    // both invoices have a number.
    EXPECT_EQ(Value(QStringLiteral("SELECT CONCAT(COUNT(*), '/', SUM(INVOICE_PAID), '/', COUNT(INVOICE_NUMBER)) FROM "
                                   "GL_INVOICES2")),
        QStringLiteral("2/300/2"));
    // The repeated note statements keep the note and its audit link.
    EXPECT_EQ(Value(QStringLiteral("SELECT CONCAT((SELECT COUNT(*) FROM TT_NOTES), '/', (SELECT COUNT(*) FROM "
                                   "TT_DOCS), '/', (SELECT NOTE_ID FROM TT_ACTIONS))")),
        QStringLiteral("1/0/10"));
    // Ten and six rows are the seeds of a single pass, so repeating the statements has doubled
    // neither table.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ORG_LINK_TYPES")), QStringLiteral("10"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_BILLING_CATEGORIES")), QStringLiteral("6"));
    const QStringList differences = CompareSchema(*FSchema, 205);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();

    // The change log of step 200: deposits and payments each write their own entity type.
    Run(QStringLiteral("DELETE FROM DBCMT"));
    Run(QStringLiteral("INSERT INTO GL_PAYMENTS (P_ID, P_DATE, CUSTOMER_ID, P_CREATED_TIMESTAMP_UTC, "
                       "P_UPDATED_TIMESTAMP_UTC) VALUES (3, NOW(), 70, NOW(), NOW())"));
    // The deposit refers to payment 3 and has id 4, so the two ids cannot be mistaken for each
    // other in the result.
    Run(QStringLiteral("INSERT INTO GL_DEPOSITS (DEPOSIT_ID, DEPOSIT_DATE, PAYMENT_ID, CUSTOMER_ID, "
                       "DEPOSIT_CREATED_TIMESTAMP_UTC, DEPOSIT_UPDATED_TIMESTAMP_UTC) VALUES (4, NOW(), 3, 70, NOW(), "
                       "NOW())"));
    // The inserts wrote entries of their own; they are cleared so that only the two updates below
    // remain.
    Run(QStringLiteral("DELETE FROM DBCMT"));
    // Without a WHERE, as each table holds a single row. The deposit is updated first and so comes
    // first in the log, as 32:4 before 13:3.
    Run(QStringLiteral("UPDATE GL_DEPOSITS SET DEPOSIT_AMOUNT = 5"));
    Run(QStringLiteral("UPDATE GL_PAYMENTS SET P_NET_PAYMENT = 5"));
    EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(DBCMT_ENTITY_TYPE, ':', DBCMT_ENTITY_ID) ORDER BY "
                                   "DBCMT_ID) FROM DBCMT")),
        QStringLiteral("32:4,13:3"));
}

} // namespace
} // namespace bcv
