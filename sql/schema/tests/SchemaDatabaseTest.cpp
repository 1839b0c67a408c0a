/*
 * Runs the schema code against a real MySQL server. The fixtures build on each other:
 * SchemaConnectionDatabase opens one session and wraps it as an ISchemaConnection, SchemaDatabase
 * also creates the schema in it, and SchemaCreationInterrupted leaves the database empty so that a
 * test can replay part of the script. Tests then change the database with plain SQL and check it
 * through CompareSchema, whose empty result means that database and description agree, through
 * SchemaCreationState, or by reading rows. Since wrapper and tests share one session, a USE
 * statement or a session variable set by one holds for the other.
 */
#include "foundation/core/Exception.h"
#include "sql/schema/SchemaComparison.h"
#include "sql/schema/SchemaCreation.h"
#include "testsupport/TestDatabaseRows.h"

#include <gtest/gtest.h>
#include <thread>

namespace bcv {
namespace {

using test::TestConnection;
using test::TestRow;

// The schema code's connection over the test fixture's client-library connection.
class TestSchemaConnection : public ISchemaConnection
{
public:
    explicit TestSchemaConnection(TestConnection &connection) : FConnection(connection) { }
    void Execute(const QString &statement) override { FConnection.Exec(statement); }
    std::vector<TSchemaRow> Query(const QString &sql) override { return FConnection.QueryRows(sql); }

private:
    // Not owned: the connection has to outlive this object.
    TestConnection &FConnection;
};

// A test database with the schema code's connection to it.
class SchemaConnectionDatabase : public test::TestDatabase
{
protected:
    void SetUp() override
    {
        TestDatabase::SetUp();
        // GTEST_SKIP and fatal assertions leave just the function they stand in, so each SetUp has
        // to ask for itself whether the one before it stopped early.
        if (IsSkipped() || HasFatalFailure())
            return;
        FConnection = std::make_unique<TestConnection>(Server(), DatabaseName());
        FSchema = std::make_unique<TestSchemaConnection>(*FConnection);
    }
    void TearDown() override
    {
        // The wrapper refers to the connection and so goes first. GoogleTest calls TearDown after
        // a SetUp that stopped early as well; both pointers are null then, and resetting them does
        // nothing.
        FSchema.reset();
        FConnection.reset();
        test::DropTestDatabase(Server(), DatabaseName());
        TestDatabase::TearDown();
    }

    // Declared before FSchema, so that it is also destroyed after it.
    std::unique_ptr<TestConnection> FConnection;
    std::unique_ptr<TestSchemaConnection> FSchema;
};

// Each test starts from a new database created by the creation script.
class SchemaDatabase : public SchemaConnectionDatabase
{
protected:
    void SetUp() override
    {
        SchemaConnectionDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Creates the whole schema anew for each test, so tests may drop tables or empty them
        // without affecting one another.
        CreateSchema(*FSchema, TSchemaDialect::MySQL);
    }

    void Run(const QString &sql) { FConnection->Exec(sql); }
    std::vector<TestRow> Rows(const QString &sql) { return FConnection->QueryRows(sql); }
    QString Value(const QString &sql)
    {
        // No row, an empty row and an SQL NULL all give "<null>", so a test that must tell them
        // apart has to use Rows.
        const auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() || !rows[0][0] ? QStringLiteral("<null>") : *rows[0][0];
    }
    // Text that is not a number, "<null>" included, becomes 0. A check for 0 therefore needs a
    // query that surely returns a row, such as COUNT(*).
    qint64 Number(const QString &sql) { return Value(sql).toLongLong(); }

    // An insert that fills every not-null column without default of the table.
    static QString MinimalInsert(const TSchemaTable &table)
    {
        QStringList names, values;
        for (const TSchemaColumn &column : table.Columns) {
            // Left out are columns of later schema versions, the identity, which the server fills,
            // and columns that are nullable on MySQL or have a default. What remains is exactly
            // what the server would refuse to do without.
            if (column.Since > kSchemaVersion || column.Null == TSchemaNull::Identity
                || !column.NotNullIn(TSchemaDialect::MySQL) || column.Default)
                continue;
            names << column.NameIn(TSchemaDialect::MySQL);
            switch (column.Type) {
            case TSchemaType::DateTime:
                values << QStringLiteral("UTC_TIMESTAMP()");
                break;
            case TSchemaType::Blob:
            case TSchemaType::WideString:
            case TSchemaType::Text:
            case TSchemaType::AnsiText:
            case TSchemaType::NText:
            case TSchemaType::NVarChar:
            // A Guid column is a varchar on MySQL, so any short text will do.
            case TSchemaType::Guid:
                values << QStringLiteral("'x'");
                break;
            default:
                values << QStringLiteral("0");
            }
        }
        // A table without such columns gives "INSERT INTO t () VALUES ()", which MySQL accepts and
        // fills with defaults.
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(QLatin1String(table.Name), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }
};

TEST_F(SchemaDatabase, NewDatabaseMatchesTheDescriptionWithAllTablesOfItsVersion)
{
    EXPECT_EQ(CompareSchema(*FSchema), QStringList());

    // Counted from the description first, then compared with the server, so that a failure shows
    // which side has the wrong number.
    int described = 0;
    for (const TSchemaTable &table : SchemaTables())
        described += table.ExistsAt(kSchemaVersion) ? 1 : 0;
    EXPECT_EQ(described, 59);
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()")),
        described);
    // None of the unreached steps' tables or columns.
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                    "AND (TABLE_NAME LIKE 'org\\_c%' OR TABLE_NAME LIKE 'org\\_p%' "
                                    "OR TABLE_NAME LIKE 'geo\\_%' OR TABLE_NAME = 'cf_checklists')")),
        0);
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                    "AND COLUMN_NAME IN ('INVOICE_PUBLISHED', 'P_PUBLISHED', 'CFT_CHECKLIST_ID', "
                                    "'REFERRAL_COMMENTS_RTF', 'USER_DISABLE_ACCESS_CLIENTS')")),
        0);

    // This is the marker row in its final form; its value is the schema version as text.
    const auto version = Rows(QStringLiteral("SELECT Value FROM Settings WHERE Name = 'Tables'"));
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0][0], QStringLiteral("205"));
}

TEST_F(SchemaDatabase, ComparisonReportsEveryKindOfDifference)
{
    // All changes are made to the same database and compared once at the end, so each one must
    // cause exactly one difference and must not hide another. A new case should touch a column,
    // index or table that no other case relies on.
    struct Case {
        const char *change;
        // The exact message. A column or table known from a later version is reported with that
        // version, as USER_DISABLE_ACCESS_CLIENTS with 1005, while an unknown one such as
        // CUSTOMER_EXTRA is just unexpected.
        const char *difference;
    } cases[] = {
        {"ALTER TABLE TT_NOTES DROP COLUMN NOTE_TEXT", "TT_NOTES: missing column NOTE_TEXT"},
        {"ALTER TABLE TT_USERS MODIFY USER_INITIALIZED int NOT NULL DEFAULT 0",
            "TT_USERS.USER_INITIALIZED: type is int, expected tinyint(1)"},
        {"ALTER TABLE TT_WORK_TIME MODIFY WT_BILLING_DESCRIPTION longtext NOT NULL",
            "TT_WORK_TIME.WT_BILLING_DESCRIPTION: not null, expected null allowed"},
        {"ALTER TABLE GL_INVOICE_ITEMS MODIFY II_QTY bigint NOT NULL DEFAULT 1",
            "GL_INVOICE_ITEMS.II_QTY: default is 1, expected 10000"},
        {"ALTER TABLE TT_GUI_LAYOUTS MODIFY LT_ID bigint NOT NULL",
            "TT_GUI_LAYOUTS.LT_ID: not an identity column, expected auto-increment"},
        {"ALTER TABLE RADAR_EVENTS MODIFY EVENT_IS_OFFLINE tinyint(1) NULL AFTER EVENT_ID",
            "RADAR_EVENTS: columns are in the order EVENT_ID, EVENT_IS_OFFLINE, USER_ID, IBEACON_ID, CO_ID, "
            "EVENT_IN_TIMESTAMP, EVENT_OUT_TIMESTAMP, EVENT_CREATED_TIMESTAMP, expected EVENT_ID, USER_ID, IBEACON_ID, "
            "CO_ID, EVENT_IN_TIMESTAMP, EVENT_OUT_TIMESTAMP, EVENT_CREATED_TIMESTAMP, EVENT_IS_OFFLINE"},
        {"ALTER TABLE TT_USERS ADD USER_DISABLE_ACCESS_CLIENTS tinyint(1) NOT NULL DEFAULT 0",
            "TT_USERS: unexpected column USER_DISABLE_ACCESS_CLIENTS (schema version 1005)"},
        {"ALTER TABLE TT_CUSTOMERS ADD CUSTOMER_EXTRA int NULL", "TT_CUSTOMERS: unexpected column CUSTOMER_EXTRA"},
        {"DROP INDEX IDX_TT_DOCS_SUBCATEGORY ON TT_DOCS", "TT_DOCS: missing index IDX_TT_DOCS_SUBCATEGORY"},
        {"DROP INDEX IDX_EE_EMAILS_EE_MESSAGE_ID ON EE_EMAILS; "
         "CREATE INDEX IDX_EE_EMAILS_EE_MESSAGE_ID ON EE_EMAILS (EE_MESSAGE_ID(100))",
            "EE_EMAILS: index IDX_EE_EMAILS_EE_MESSAGE_ID is on (EE_MESSAGE_ID(100)), expected (EE_MESSAGE_ID(255))"},
        {"CREATE INDEX IDX_EXTRA ON TT_TASKS (TASK_OWNER)", "TT_TASKS: unexpected index IDX_EXTRA"},
        {"DROP TRIGGER TG_DBCMT_TT_CUSTOMERS_AFTER_DELETE",
            "TT_CUSTOMERS: missing trigger TG_DBCMT_TT_CUSTOMERS_AFTER_DELETE"},
        {"DROP TRIGGER TG_DBCMT_TT_NOTES_AFTER_DELETE; CREATE TRIGGER TG_DBCMT_TT_NOTES_AFTER_DELETE AFTER DELETE ON "
         "TT_NOTES FOR EACH ROW BEGIN INSERT INTO DBCMT (DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,"
         "DBCMT_ENTITY_TYPE,DBCMT_ENTITY_ID) VALUES(UTC_TIMESTAMP(),3,99,OLD.NOTE_ID); END",
            "TT_NOTES: trigger TG_DBCMT_TT_NOTES_AFTER_DELETE differs from the description"},
        {"CREATE TABLE ORG_CLIENTS (ID bigint NOT NULL)", "Unexpected table ORG_CLIENTS (schema version 1001)"},
        {"DROP TABLE TT_RETURN_TYPES", "Missing table TT_RETURN_TYPES"},
        {"DROP PROCEDURE TT_GetTicketStatus", "Missing stored procedure TT_GetTicketStatus"},
    };
    QStringList expected;
    for (const Case &c : cases) {
        Run(QString::fromUtf8(c.change));
        expected << QString::fromUtf8(c.difference);
    }
    QStringList differences = CompareSchema(*FSchema);
    // Sorting both sides keeps the test independent of the order in which the comparison reports.
    differences.sort();
    expected.sort();
    EXPECT_EQ(differences, expected);
}

TEST_F(SchemaDatabase, EveryTrackedTableWritesItsChangesToTheChangeLog)
{
    int tracked = 0;
    for (const TSchemaTable &table : SchemaTables()) {
        // Existing and being tracked are asked separately, both for the current version.
        if (!table.ExistsAt(kSchemaVersion) || !table.TrackedAt(kSchemaVersion))
            continue;
        ++tracked;
        SCOPED_TRACE(table.Name);
        const QString name = QString::fromLatin1(table.Name);
        // The change log refers to a row by its identity value, so a tracked table must have an
        // identity column.
        const QString id = table.Identity()->NameIn(TSchemaDialect::MySQL);
        const QString changeId = QString::fromLatin1(table.ChangeLog.ChangeIdColumn);
        // The row with the highest DBCMT_ID is the change logged last, as no other session writes
        // to this database.
        const QString lastChange = QStringLiteral("SELECT DBCMT_ID, DBCMT_TRANSACTION_TYPE, DBCMT_ENTITY_TYPE, "
                                                  "DBCMT_ENTITY_ID FROM DBCMT ORDER BY DBCMT_ID DESC LIMIT 1");

        Run(MinimalInsert(table));
        // The table may already hold seed rows; the largest id is that of the row just inserted.
        const qint64 rowId = Number(QStringLiteral("SELECT MAX(%1) FROM %2").arg(id, name));
        auto change = Rows(lastChange);
        ASSERT_EQ(change.size(), 1u);
        EXPECT_EQ(change[0][1], QStringLiteral("1"));
        EXPECT_EQ(change[0][2], QString::number(table.ChangeLog.EntityType));
        EXPECT_EQ(change[0][3], QString::number(rowId));
        // The row must carry the id of its own log entry: insert trigger and log have to agree on
        // DBCMT_ID, not just on the entity.
        EXPECT_EQ(
            Value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(changeId, name, id).arg(rowId)), *change[0][0]);

        // Writes the change id back unchanged, which works for each tracked table whatever its
        // other columns are. MySQL fires the BEFORE UPDATE trigger even when no value changes, and
        // the trigger then replaces the change id with that of the new log entry.
        Run(QStringLiteral("UPDATE %1 SET %2 = %2 + 0 WHERE %3 = %4").arg(name, changeId, id).arg(rowId));
        change = Rows(lastChange);
        EXPECT_EQ(change[0][1], QStringLiteral("2"));
        EXPECT_EQ(change[0][2], QString::number(table.ChangeLog.EntityType));
        EXPECT_EQ(change[0][3], QString::number(rowId));
        EXPECT_EQ(
            Value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(changeId, name, id).arg(rowId)), *change[0][0]);

        Run(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(name, id).arg(rowId));
        // The row is gone, so this time the log entry is all there is to check.
        change = Rows(lastChange);
        EXPECT_EQ(change[0][1], QStringLiteral("3"));
        EXPECT_EQ(change[0][2], QString::number(table.ChangeLog.EntityType));
        EXPECT_EQ(change[0][3], QString::number(rowId));
    }
    EXPECT_EQ(tracked, 39);
    // One entry for each insert, update and delete, 3 * 39 = 117. An entry left by the seed rows,
    // or a second one written for the same change, would raise the number.
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM DBCMT")), 3 * tracked);
}

TEST_F(SchemaDatabase, ChangeLogCountsRowsAndIgnoresUntrackedTables)
{
    const QString insert = MinimalInsert(*FindSchemaTable(QStringLiteral("GL_DEPOSITS")));
    // Three rows are removed below by a single DELETE; they must give three log entries, one per
    // row and not one per statement. The log is cleared in between so that the inserts don't
    // count.
    Run(insert + QStringLiteral("; ") + insert + QStringLiteral("; ") + insert);
    Run(QStringLiteral("DELETE FROM DBCMT"));
    Run(QStringLiteral("DELETE FROM GL_DEPOSITS"));
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM DBCMT WHERE DBCMT_TRANSACTION_TYPE = 3 "
                                    "AND DBCMT_ENTITY_TYPE = 32")),
        3);

    Run(QStringLiteral("DELETE FROM DBCMT"));
    for (const TSchemaTable &table : SchemaTables()) {
        // An entity type of 0 stands for a table without change log.
        if (!table.ExistsAt(kSchemaVersion) || table.ChangeLog.EntityType != 0)
            continue;
        SCOPED_TRACE(table.Name);
        Run(MinimalInsert(table));
        // Empties the table, seed rows included, which is fine in a database made for this test.
        Run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table.Name)));
    }
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM DBCMT")), 0);
}

TEST_F(SchemaDatabase, TicketStatusCountsTasksAndSkipsTasksWithoutTemplate)
{
    // The procedure returns its results in session variables, so the CALL and the SELECT that
    // reads them must run on the same connection. The expected rows below follow the order of this
    // SELECT.
    const QString call = QStringLiteral(
        "CALL TT_GetTicketStatus(%1, @type, @open, @closed, @active, @isClosed, @last, @lastType, @created, "
        "@updated, @lastClosed); SELECT @type, @open, @closed, @active, @isClosed, @last, @lastType, @created, "
        "@updated, @lastClosed");
    Run(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_CLOSED) VALUES (7, 3, 0)"));
    const TestRow none = Rows(call.arg(7)).at(0);
    // A ticket without tasks still gives a row: its type, zeros for the counts and null for all
    // that comes from a last task.
    EXPECT_EQ(none,
        (TestRow {QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("0"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));

    // Tasks 10 and 11 belong to ticket 7 and have a type. Task 12 has type 0, and task 13 belongs
    // to ticket 8. So the last task is 11 with its type 6 and creation time, although 12 has the
    // higher id, and one task is active, not two.
    Run(QStringLiteral(
        "INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TASK_TYPE_ID, TASK_COMPLETED, TASK_ACTIVE, TASK_CREATED) VALUES "
        "(10, 7, 5, 1, 0, '2024-01-02 03:04:05'), (11, 7, 6, 0, 1, '2024-02-03 04:05:06'), (12, 7, 0, 0, 0, NULL), "
        "(13, 8, 9, 0, 1, NULL)"));
    const TestRow tasks = Rows(call.arg(7)).at(0);
    EXPECT_EQ(tasks,
        (TestRow {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"),
            QStringLiteral("0"), QStringLiteral("11"), QStringLiteral("6"), QStringLiteral("2024-02-03 04:05:06"),
            std::nullopt, QStringLiteral("0")}));
}

TEST_F(SchemaDatabase, DefaultsAndLimitsOfColumns)
{
    // Associates are inserted without an id and get one each.
    Run(QStringLiteral("INSERT INTO TT_CUSTOMER_ASSOCIATES (CUSTOMER_ID) VALUES (1); "
                       "INSERT INTO TT_CUSTOMER_ASSOCIATES (CUSTOMER_ID) VALUES (1)"));
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(DISTINCT ASSOC_ID) FROM TT_CUSTOMER_ASSOCIATES")), 2);

    for (const char *table : {"TT_RIGHTSIGNATURE_TEMPLATES", "TT_DOCUSIGN_TEMPLATES"}) {
        SCOPED_TRACE(table);
        // The column names of the two tables differ in this prefix alone.
        const QString prefix = QLatin1String(table) == QLatin1String("TT_DOCUSIGN_TEMPLATES") ? QStringLiteral("DST")
                                                                                              : QStringLiteral("RST");
        Run(MinimalInsert(*FindSchemaTable(QString::fromLatin1(table))));
        // Compared with 0 because the default for enabled is -1 in the RST table on MySQL; the
        // comparison turns any nonzero value into 1.
        const TestRow flags = Rows(QStringLiteral("SELECT %1_TEMPLATE_ENABLED <> 0, %1_TEMPLATE_DELETED, "
                                                  "%1_TEMPLATE_IS_DEFAULT FROM %2")
                                       .arg(prefix, QLatin1String(table)))
                                  .at(0);
        EXPECT_EQ(flags, (TestRow {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")}));
    }

    Run(QStringLiteral("INSERT INTO GL_INVOICE_ITEMS (I_ID) VALUES (1)"));
    EXPECT_EQ(Value(QStringLiteral("SELECT II_QTY FROM GL_INVOICE_ITEMS")), QStringLiteral("10000"));

    // Exactly 4000 characters must fit, and one more must be refused, not cut off. LENGTH counts
    // bytes, which equals characters here because 'p' takes one byte.
    const QString path(4000, QLatin1Char('p'));
    Run(QStringLiteral("INSERT INTO TT_DOCS (DOC_SUBCATEGORY) VALUES ('%1')").arg(path));
    EXPECT_EQ(Number(QStringLiteral("SELECT LENGTH(DOC_SUBCATEGORY) FROM TT_DOCS")), 4000);
    EXPECT_THROW(Run(QStringLiteral("INSERT INTO TT_DOCS (DOC_SUBCATEGORY) VALUES ('%1p')").arg(path)), Exception);
}

// A creation interrupted after each of several statements is found unfinished and completed by
// CreateOrRecreateSchema into a database equal to one created in one go.
class SchemaCreationInterrupted : public SchemaConnectionDatabase
{
protected:
    void EmptyDatabase()
    {
        // The session leaves the database before it is dropped and enters the new one of the same
        // name at the end. FSchema runs on this session too, so without the last USE its
        // unqualified names and DATABASE() would have no database to refer to.
        FConnection->Exec(QStringLiteral("USE mysql"));
        test::DropTestDatabase(Server(), DatabaseName());
        FConnection->Exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(DatabaseName()));
        FConnection->Exec(QStringLiteral("USE %1").arg(DatabaseName()));
    }
    // What a creation leaves besides the described shape: settings and seed rows, triggers, the
    // procedure, an empty change log.
    QStringList Contents()
    {
        QStringList contents;
        // The ORDER BY clauses make two results comparable entry by entry. COALESCE is needed
        // because CONCAT gives NULL as soon as one part is NULL, which would hide the setting's
        // name.
        for (const char *sql : {
                 "SELECT CONCAT(Name, '=', COALESCE(VALUE, '')) FROM Settings ORDER BY Name",
                 "SELECT CONCAT(LINK_KIND, LINK_TYPE_TEXT) FROM ORG_LINK_TYPES ORDER BY ID",
                 "SELECT BC_CATEGORY_NAME FROM TT_BILLING_CATEGORIES ORDER BY BC_ID",
                 "SELECT COUNT(*) FROM DBCMT",
                 "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()",
                 "SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()",
             })
            for (const TestRow &row : FConnection->QueryRows(QString::fromLatin1(sql)))
                contents << row[0].value_or(QStringLiteral("<null>"));
        return contents;
    }
};

// Where the creation stops: after the settings table alone, after its marker, among the tables, among
// the triggers, before the last statement. One test each, so none runs long on a loaded server.
enum class TInterruption { SettingsTable, SettingsMarker, Tables, Triggers, BeforeLast };

std::string InterruptionName(const testing::TestParamInfo<TInterruption> &AInfo)
{
    // Indexed by the enum's value, so the order must match that of TInterruption. GoogleTest
    // accepts letters and digits in these names, not spaces.
    static const char *const names[]
        = {"AfterTheSettingsTable", "AfterItsMarker", "AmongTheTables", "AmongTheTriggers", "BeforeTheLast"};
    return names[int(AInfo.param)];
}

// Uses WithParamInterface, not TestWithParam, because the fixture already derives from
// testing::Test and must not get it as a base twice.
class SchemaCreationInterruptedAt : public SchemaCreationInterrupted, public testing::WithParamInterface<TInterruption>
{
};

TEST_P(SchemaCreationInterruptedAt, IsFoundUnfinishedAndCompleted)
{
    const QStringList script = SchemaCreationScript(TSchemaDialect::MySQL);
    EXPECT_EQ(SchemaCreationState(*FSchema, TSchemaDialect::MySQL), TSchemaCreationState::Empty);
    CreateOrRecreateSchema(*FSchema, TSchemaDialect::MySQL);
    EXPECT_EQ(SchemaCreationState(*FSchema, TSchemaDialect::MySQL), TSchemaCreationState::Created);
    // The result of an uninterrupted creation, kept for comparison with the completed one at the
    // end.
    const QStringList whole = Contents();
    ASSERT_TRUE(whole.contains(QStringLiteral("Tables=205")));

    const qsizetype firstTrigger = std::find_if(script.begin(), script.end(), [](const QString &s) {
        return s.startsWith("CREATE TRIGGER");
    }) - script.begin();
    // The number of statements to run from the start of the script: 1 creates the Settings table,
    // 2 adds its marker row, and firstTrigger + 3 runs all before the triggers plus three more.
    // With size() - 1 just the final UPDATE is left out, so the database has its full shape but
    // still carries the marker.
    const qsizetype done = [&]() -> qsizetype {
        switch (GetParam()) {
        case TInterruption::SettingsTable:
            return 1;
        case TInterruption::SettingsMarker:
            return 2;
        case TInterruption::Tables:
            return script.size() / 3;
        case TInterruption::Triggers:
            return firstTrigger + 3;
        case TInterruption::BeforeLast:
            return script.size() - 1;
        }
        // Not reached for the five values above; it gives the lambda a result on every path.
        return 0;
    }();
    EmptyDatabase();
    for (qsizetype i = 0; i < done; ++i)
        FSchema->Execute(script.at(i));
    // Holds for a Settings table without any row as well, the case in which the creation stopped
    // before it could write the marker.
    EXPECT_EQ(SchemaCreationState(*FSchema, TSchemaDialect::MySQL), TSchemaCreationState::Unfinished);
    CreateOrRecreateSchema(*FSchema, TSchemaDialect::MySQL);
    EXPECT_EQ(SchemaCreationState(*FSchema, TSchemaDialect::MySQL), TSchemaCreationState::Created);
    EXPECT_EQ(CompareSchema(*FSchema), QStringList());
    // CompareSchema covers the shape and this the rest: seed rows inserted a second time, for
    // example, would make the list longer.
    EXPECT_EQ(Contents(), whole);
}

INSTANTIATE_TEST_SUITE_P(EveryPoint, SchemaCreationInterruptedAt,
    testing::Values(TInterruption::SettingsTable, TInterruption::SettingsMarker, TInterruption::Tables,
        TInterruption::Triggers, TInterruption::BeforeLast),
    InterruptionName);

TEST_F(SchemaCreationInterrupted, TwoWorkstationsCreatingAtOnceLeaveOneWholeDatabase)
{
    // The second thread needs a connection of its own, as a MySQL connection can't be used by two
    // threads at the same time.
    TestConnection other(Server(), DatabaseName());
    TestSchemaConnection otherSchema(other);
    // Written by the second thread and read after join(), so it needs no lock.
    QString failure;
    std::thread second([&] {
        // An exception that leaves a thread's function ends the whole process, so it is turned
        // into text and checked in the main thread.
        try {
            CreateOrRecreateSchema(otherSchema, TSchemaDialect::MySQL);
        } catch (const Exception &e) {
            failure = e.Message();
        }
    });
    CreateOrRecreateSchema(*FSchema, TSchemaDialect::MySQL);
    second.join();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(SchemaCreationState(*FSchema, TSchemaDialect::MySQL), TSchemaCreationState::Created);
    EXPECT_EQ(CompareSchema(*FSchema), QStringList());
    // The creation seeds 11 rows; if both threads had filled the table, there would be more.
    EXPECT_EQ(FConnection->QueryRows(QStringLiteral("SELECT COUNT(*) FROM TT_SERVICES_PROVIDED"))[0][0],
        QStringLiteral("11"));
}

TEST_F(SchemaCreationInterrupted, AFinishedOrForeignDatabaseIsNeverTouched)
{
    // A 'Tables' row counts as a finished creation even if its value is no number. A Settings
    // table without that row is foreign once another table stands beside it, while alone it counts
    // as unfinished, as the interruption test shows.
    struct Case {
        const char *setup;
        TSchemaCreationState state;
    } cases[] = {
        {"CREATE TABLE Settings (Name varchar(100), VALUE varchar(100)); "
         "INSERT INTO Settings VALUES ('Tables', 'abc')",
            TSchemaCreationState::Created},
        {"CREATE TABLE Other (ID int); INSERT INTO Other VALUES (1)", TSchemaCreationState::Foreign},
        {"CREATE TABLE Settings (Name varchar(100), VALUE varchar(100)); CREATE TABLE Other (ID int)",
            TSchemaCreationState::Foreign},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setup);
        EmptyDatabase();
        FConnection->Exec(QString::fromLatin1(c.setup));
        const QString tables = QStringLiteral(
            "SELECT GROUP_CONCAT(TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()");
        const auto before = FConnection->QueryRows(tables);
        EXPECT_EQ(SchemaCreationState(*FSchema, TSchemaDialect::MySQL), c.state);
        // A foreign database is refused with an exception, whereas for a finished one the call
        // returns quietly; in both cases the list of tables must stay as it was.
        if (c.state == TSchemaCreationState::Foreign)
            EXPECT_THROW(CreateOrRecreateSchema(*FSchema, TSchemaDialect::MySQL), Exception);
        else
            EXPECT_NO_THROW(CreateOrRecreateSchema(*FSchema, TSchemaDialect::MySQL));
        EXPECT_EQ(FConnection->QueryRows(tables), before);
    }
}

} // namespace
} // namespace bcv
