// The list queries and status caches of a large office on a real server: 50,000 clients, 20,000
// projects, 200,000 tasks, 50,000 problems, 100,000 notes, 100,000 documents and 50,000 e-mails.
// Each list window's statement is timed to its first row and its full load beside the plain SELECT of
// the same rows, and each status cache beside the plain SELECT of its rows, first on the tables as a
// database created before the index step has them, then after the index step. The ratio printed is
// the window's (or cache's) full time over the plain SELECT's.
#include "bench/datacache/DataCacheBenchDatabase.h"
#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "gui/customfields/ClassDBC_CustomersGuiHelper.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClientRecordsRegistration.h"
#include "records/documents/ClassDBC_Documents.h"
#include "records/documents/DocumentRecordsRegistration.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/workflow/ClassDBC_ProjectStatuses.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/WorkflowRegistration.h"
#include "sql/driver/SQL_Driver.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"
#include "sql/schema/SchemaDescription.h"
#include "sql/schema/SchemaIndexStep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bcv;

// These counts drive the fill, and the id formulas depend on them. Several SQL texts below spell
// the number of projects as 20000, so kProjects and those literals must change together.
constexpr int kClients = 50000;
constexpr int kProjects = 20000;
constexpr int kTasks = 200000;
constexpr int kProblems = 50000;
constexpr int kNotes = 100000;
constexpr int kDocuments = 100000;
constexpr int kEmails = 50000;
// The project whose own lists are timed, and its client.
constexpr qint64 kProjectID = 778;
// Works out to 1 + (778 * 7) % 50000 = 5447 and must stay the same formula as ClientOfProject.
// Project 778 is the one project of this client, and it is not a multiple of 50, so the fill does
// not mark it deleted. The plain SELECTs for its tasks do not look at the deleted flag and match
// their windows for that reason.
constexpr qint64 kClientID = 1 + (kProjectID * 7) % kClients;

// A task's project and a project's client, as the fill gives them.
const char *const kProjectOfTask = "(1 + n MOD 20000)";
// Takes an SQL expression for a project id and returns one for its client id; the inner brackets
// let the argument be a sum. As 7 shares no factor with 50,000, the 20,000 projects get 20,000
// different clients.
QString ClientOfProject(const QString &AProject)
{
    return QStringLiteral("(1 + ((%1) * 7) MOD %2)").arg(AProject).arg(kClients);
}

/// Every table of the current version with the indexes a database created before the index step has,
/// without change-log triggers (the fill would only write the change log).
void CreateTables(TDbConnection &AConnection)
{
    TDbSchemaConnection schema(AConnection);
    for (const TSchemaTable &table : SchemaTables()) {
        if (!table.ExistsAt(kSchemaVersion)
            || QString::fromLatin1(table.Name).compare(u"Settings", Qt::CaseInsensitive) == 0)
            continue;
        schema.Execute(CreateTableStatement(TSchemaDialect::MySQL, table, kSchemaVersion));
        // Indexes flagged ixIndexStep are held back here. That is what makes the first round of
        // benchmarks measure the tables as they are before RunIndexStep.
        for (const TSchemaIndex &index : table.Indexes)
            if (index.ExistsIn(TSchemaDialect::MySQL) && !(index.Flags & ixIndexStep)
                && table.IndexExistsAt(index, kSchemaVersion))
                schema.Execute(CreateIndexStatement(TSchemaDialect::MySQL, table, index));
    }
}

/// One INSERT … SELECT per table over a generated sequence.
void Fill(TDbConnection &AConnection)
{
    // MariaDB ends a recursive query at this many steps, and the longest sequence, the one for the
    // tasks, needs 200,000. It is a session setting, so the inserts must use the same connection.
    AConnection.ExecSql(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(kTasks + 1));
    // ASelect is a SELECT list over the row number n, without its FROM, which is added here. It is
    // put in last, so its text is not searched for placeholders again.
    const auto insert = [&](const char *AInto, int ACount, const QString &ASelect) {
        AConnection.ExecSql(QStringLiteral("INSERT INTO %1 WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                           "FROM seq WHERE n < %2) %3 FROM seq")
                                .arg(QLatin1String(AInto))
                                .arg(ACount)
                                .arg(ASelect));
    };
    // The small lookup tables have as many rows as the MOD in the later statements can reach: 5
    // project types for 1 + n MOD 5, 15 task types, 3 categories and 10 problem types. With a
    // larger MOD some problems would point to a missing type, and the INNER JOINs of the problems
    // window would drop them.
    insert("TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_CREATE_FIRST_TASK, TICKET_TYPE_DISABLED, "
           "TICKET_TYPE_DELETED)",
        5, QStringLiteral("SELECT n, CONCAT('Return ', n), 1, 0, 0"));
    insert("TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, TASK_TYPE_DISABLED, "
           "TASK_TYPE_DELETED, TASK_TYPE_OWNER_TYPE)",
        15, QStringLiteral("SELECT n, 1 + n MOD 5, CONCAT('Step ', n), n, 0, 0, 0"));
    insert("TT_EXCEPTION_CATEGORIES (EC_ID, EC_NAME, EC_DELETED)", 3,
        QStringLiteral("SELECT n, CONCAT('Category ', n), 0"));
    insert("TT_EXCEPTION_TYPES (ET_ID, ET_CATEGORY, ET_NAME, ET_DELETED)", 10,
        QStringLiteral("SELECT n, 1 + n MOD 3, CONCAT('Missing form ', n), 0"));
    // A comparison yields 1 or 0 in SQL, so the flags come straight from n: every 10th client is a
    // prospect, every 40th deleted and every 7th not active.
    insert(
        "TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME, CUSTOMER_TP_FIRST_NAME, CUSTOMER_TP_LAST_NAME, CUSTOMER_PROSPECT, "
        "CUSTOMER_DELETED, CUSTOMER_ACTIVE, CUSTOMER_CREATED_TIMESTAMP_UTC, CUSTOMER_UPDATED_TIMESTAMP_UTC)",
        kClients,
        QStringLiteral("SELECT n, CONCAT('Client ', n), CONCAT('First', n MOD 97), CONCAT('Last', n), n MOD 10 = 0, "
                       "n MOD 40 = 0, n MOD 7 <> 0, NOW() - INTERVAL n MINUTE, NOW()"));
    // Every 50th project is deleted, 400 in all, which leaves 19,600 for the project list. Every
    // 4th is closed, and due dates run from 20 days ago to 39 days ahead.
    insert("TT_TICKETS (TICKET_ID, TICKET_INFO, TICKET_TYPE_ID, CUSTOMER_ID, TICKET_OWNER, TICKET_CLOSED, "
           "TICKET_DELETED, TICKET_CREATED, TICKET_UPDATED, TICKET_DUEBY, TICKET_YEAR)",
        kProjects,
        QStringLiteral("SELECT n, CONCAT('Project ', n), 1 + n MOD 5, %1, 1 + n MOD 20, n MOD 4 = 0, n MOD 50 = 0, "
                       "NOW() - INTERVAL n MINUTE, NOW(), CURDATE() + INTERVAL (n MOD 60) - 20 DAY, 2026")
            .arg(ClientOfProject(QStringLiteral("n"))));
    // Ten tasks fall to each project, 20,000 ids apart: project 778 has 777, 20777 and so on up to
    // 180777.
    const QString project = QLatin1String(kProjectOfTask);
    // Client and project type are derived from the task's project by the formulas of the project
    // insert, so the copies in TT_TASKS agree with TT_TICKETS. A last digit of 0 to 6 means
    // completed, 7 active, 8 or 9 neither; the ten tasks of a project share their last digit and
    // so their state.
    insert("TT_TASKS (TASK_ID, TASK_INFO, TICKET_ID, CUSTOMER_ID, TICKET_TYPE_ID, TASK_TYPE_ID, TASK_OWNER, TASK_SEQ, "
           "TASK_COMPLETED, TASK_ACTIVE, TASK_CREATED, TASK_UPDATED, TASK_DUEBY)",
        kTasks,
        QStringLiteral(
            "SELECT n, CONCAT('Task ', n), %1, %2, 1 + %1 MOD 5, 1 + n MOD 15, 1 + n MOD 20, n, n MOD 10 < 7, "
            "n MOD 10 = 7, NOW() - INTERVAL n MINUTE, NOW(), CURDATE() + INTERVAL (n MOD 40) - 10 DAY")
            .arg(project, ClientOfProject(project)));
    // A problem on every third of the first 150,000 tasks; its client is the task's.
    const QString problemTask = QStringLiteral("(1 + (n * 3) MOD %1)").arg(kTasks);
    // The rule of kProjectOfTask applied to the problem's task. Problem 13592 is on task 40777,
    // which is in project 778, so its client is 5447.
    const QString problemProject = QStringLiteral("(1 + %1 MOD 20000)").arg(problemTask);
    insert("TT_EXCEPTIONS (EX_ID, EX_INFO, EX_TYPE, EX_TIMESTAMP, CUSTOMER_ID, TASK_ID, OWNER_ID, EX_CLEARED)",
        kProblems,
        QStringLiteral("SELECT n, CONCAT('Missing form ', n), 1 + n MOD 10, NOW() - INTERVAL n MINUTE, %1, %2, "
                       "1 + n MOD 20, n MOD 3 = 0")
            .arg(ClientOfProject(problemProject), problemTask));
    // Every second note and every third document belongs to a task; the others to the client alone.
    const QString noteTask = QStringLiteral("(1 + (n * 3) MOD %1)").arg(kTasks);
    // The client comes from n alone, while the project follows from the note's task. Client 5447
    // gets notes 5446 and 55446; project 778 gets 13592 and each 20,000th after it up to 93592,
    // five in all.
    insert("TT_NOTES (NOTE_ID, NOTE_TEXT, NOTE_CREATED_TIMESTAMP_UTC, NOTE_UPDATED_TIMESTAMP_UTC, NOTE_DELETED, "
           "NOTE_ENTITY_TYPE, OWNER_ID, CUSTOMER_ID, TASK_ID, TICKET_ID)",
        kNotes,
        QStringLiteral(
            "SELECT n, CONCAT('Called about the return ', n), NOW() - INTERVAL n MINUTE, NOW(), n MOD 20 = 0, "
            "IF(n MOD 2 = 0, 2, 1), 1 + n MOD 20, 1 + n MOD %1, IF(n MOD 2 = 0, %2, NULL), IF(n MOD 2 = 0, "
            "1 + %2 MOD 20000, NULL)")
            .arg(kClients)
            .arg(noteTask));
    const QString documentTask = QStringLiteral("(1 + (n * 3) MOD %1)").arg(kTasks);
    // DOC_SIZE is at least 1001, so the size condition of the document window drops nothing and
    // just the deleted flag, set on every 25th document, thins the list.
    insert("TT_DOCS (DOC_ID, DOC_TITLE, DOC_FILENAME, DOC_EXTENSION, DOC_SIZE, DOC_DELETED, DOC_TIMESTAMP, OWNER_ID, "
           "CUSTOMER_ID, CATEGORY_ID, TASK_ID, TICKET_ID)",
        kDocuments,
        QStringLiteral("SELECT n, CONCAT('W-2 ', n), CONCAT('w2-', n, '.pdf'), 'pdf', 1000 + n, n MOD 25 = 0, "
                       "NOW() - INTERVAL n MINUTE, 1 + n MOD 20, 1 + (n * 3) MOD %1, 1 + n MOD 8, IF(n MOD 3 = 0, %2, "
                       "NULL), IF(n MOD 3 = 0, 1 + %2 MOD 20000, NULL)")
            .arg(kClients)
            .arg(documentTask));
    // 4n reaches 200,000 just at the last row, so no two e-mails share a task: e-mail 1 goes to
    // task 5, e-mail 2 to task 9 and e-mail 50,000 to task 1.
    insert("EE_EMAILS (EE_ID, EE_TASK_ID, EE_TICKET_ID, EE_DELETED)", kEmails,
        QStringLiteral("SELECT n, 1 + (n * 4) MOD %1, 1 + ((n * 4) MOD %1) MOD 20000, 0").arg(kTasks));
    // Refreshes the optimizer's statistics after the bulk inserts, so that it plans the queries
    // for the real table sizes.
    for (const char *table :
        {"TT_CUSTOMERS", "TT_TICKETS", "TT_TASKS", "TT_EXCEPTIONS", "TT_NOTES", "TT_DOCS", "EE_EMAILS"})
        AConnection.ExecSql(QStringLiteral("ANALYZE TABLE %1").arg(QLatin1String(table)));
}

bench::TDataCacheBenchDatabase &Database()
{
    // Being static, one database serves all benchmarks of the run, so the indexes that IndexStep
    // adds are there for those that come after it.
    static bench::TDataCacheBenchDatabase database("officescale_bench", [](TDbConnection &AConnection) {
        QElapsedTimer timer;
        timer.start();
        CreateTables(AConnection);
        Fill(AConnection);
        qInfo("office-scale database built in %.1f s", double(timer.elapsed()) / 1000);
    });
    return database;
}

void RegisterOnce()
{
    static const bool registered = [] {
        RegisterClientRecords();
        RegisterWorkflowRecords();
        RegisterDocumentRecords();
        RegisterNoteAndProblemRecords();
        return true;
    }();
    Q_UNUSED(registered);
}

/// The factory every benchmark of the program reads through, connected once.
TDBC_Factory *Factory(benchmark::State &AState)
{
    // Null means that the database is not ready; the callers then return before their loop.
    bench::TDataCacheBenchDatabase &db = Database();
    if (!db.IsReady(AState))
        return nullptr;
    RegisterOnce();
    // Ties Connect and Disconnect to the lifetime of the static below. That static is completed
    // after the one in Database(), and statics are destroyed in reverse order, so the factory
    // disconnects while the database object still exists.
    struct TConnected {
        TDBC_Factory Factory;
        explicit TConnected(TSQL_DatabaseConnectionSettings *ASettings) : Factory(ASettings, kSchemaVersion)
        {
            Factory.Connect();
        }
        ~TConnected() { Factory.Disconnect(); }
    };
    static TConnected connected(&db.Settings);
    return &connected.Factory;
}

// Set by IndexStep and read by InPhase. It never goes back to false, as nothing here removes the
// indexes again.
bool gIndexStepApplied = false;

// ---- The list windows ----------------------------------------------------------------------------

/// One list window's statement and the plain SELECT of the same rows.
struct TListQuery {
    // Window is a function because the list of queries is built while the benchmarks are
    // registered, before there is a connected factory to build statements with. Plain is fixed
    // text and must select the same rows; ListQuery compares the counts.
    const char *Name;
    std::function<TSQL_Parameters(TDBC_Factory &)> Window;
    QString Plain;
};

TSQL_Parameters Statement(const TSQL_SelectQueryBuilder &ABuilder)
{
    TSQL_Parameters parameters;
    ABuilder.GetParameters(parameters);
    return parameters;
}

TSQL_Parameters Statement(const QString &AText)
{
    TSQL_Parameters parameters;
    parameters.SetSqlAndParameters(AText, {});
    return parameters;
}

// The client list, all clients.
TSQL_Parameters ClientsWindow(TDBC_Factory &)
{
    TSQL_SelectQueryBuilder builder;
    TDBC_CustomersGuiHelper::BuildCustomersSelect(kSchemaVersion, builder);
    return Statement(builder);
}

// The tasks window: tasks with their projects' columns, deleted projects left out, by task id.
TSQL_SelectQueryBuilder TasksWindow(TDBC_Factory &AFactory)
{
    TSQL_SelectQueryBuilder builder;
    AFactory.GetDBC<TDBC_Tasks>()->MergeDatabaseRecords(builder, {AFactory.GetDBC<TDBC_Projects>()});
    // The LEFT JOIN together with the IS NULL test keeps tasks that have no project. In this data
    // the condition removes the 4,000 tasks of the 400 deleted projects and leaves 196,000.
    builder.SelectSQL += QStringLiteral(" LEFT JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID] = [TT_TASKS].[TICKET_ID]");
    // The outer brackets hold the OR together when TasksWindowFiltered adds its condition with
    // AND.
    builder.WhereSQL
        = QStringLiteral("(([TT_TICKETS].[TICKET_DELETED] IS NULL) OR ([TT_TICKETS].[TICKET_DELETED] = 0))");
    builder.OrderBySQL = QStringLiteral("[TT_TASKS].[TASK_ID]");
    return builder;
}

TSQL_Parameters TasksWindowFiltered(TDBC_Factory &AFactory, const char *AColumn, qint64 AID)
{
    TSQL_SelectQueryBuilder builder = TasksWindow(AFactory);
    builder.AddCondition(QLatin1String(AColumn), Variant(AID), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
    return Statement(builder);
}

// The problems window without a filter: problems of open tasks in projects not deleted, with their
// template's, category's, client's, task's and project's columns.
TSQL_Parameters ProblemsWindow(TDBC_Factory &AFactory, qint64 AClientID)
{
    TSQL_SelectQueryBuilder builder;
    AFactory.GetDBC<TDBC_Problems>()->MergeDatabaseRecords(builder,
        {AFactory.GetDBC<TDBC_ProblemTemplates>(), AFactory.GetDBC<TDBC_ProblemCategories>(),
            AFactory.GetDBC<TDBC_Customers>(), AFactory.GetDBC<TDBC_Tasks>(), AFactory.GetDBC<TDBC_Projects>()});
    // The order matters: a join may refer only to tables named before it, so the types come before
    // the categories and the tasks before the projects.
    for (const char *join :
        {"INNER JOIN [TT_EXCEPTION_TYPES] ON [TT_EXCEPTION_TYPES].[ET_ID] = [TT_EXCEPTIONS].[EX_TYPE]",
            "INNER JOIN [TT_EXCEPTION_CATEGORIES] ON [TT_EXCEPTION_CATEGORIES].[EC_ID] = "
            "[TT_EXCEPTION_TYPES].[ET_CATEGORY]",
            "INNER JOIN [TT_TASKS] ON [TT_TASKS].[TASK_ID] = [TT_EXCEPTIONS].[TASK_ID]",
            "LEFT JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID] = [TT_TASKS].[TICKET_ID]",
            "LEFT JOIN [TT_CUSTOMERS] ON [TT_CUSTOMERS].[CUSTOMER_ID] = [TT_EXCEPTIONS].[CUSTOMER_ID]"})
        builder.FromSQL += QStringLiteral("\r\n") + QLatin1String(join);
    builder.AddCondition(QStringLiteral("[TT_TASKS].[TASK_COMPLETED]"), Variant(false), ftBoolean, QStringLiteral("="),
        QStringLiteral("AND"));
    // This text starts with AND and is appended as it stands, so the condition on TASK_COMPLETED
    // must already be there. Of the 50,000 problems 15,000 are on open tasks, 1,000 of them in
    // deleted projects, so the window without a client reads 14,000.
    builder.WhereSQL
        += QStringLiteral(" AND (([TT_TICKETS].[TICKET_DELETED] IS NULL) OR ([TT_TICKETS].[TICKET_DELETED]=0))");
    // 0 stands for all clients; the ids of the fill start at 1.
    if (AClientID != 0)
        builder.AddCondition(QStringLiteral("[TT_EXCEPTIONS].[CUSTOMER_ID]"), Variant(AClientID), ftLargeint,
            QStringLiteral("="), QStringLiteral("AND"));
    return Statement(builder);
}

TSQL_Parameters NotesWindow(const QString &ACondition)
{
    TSQL_SelectQueryBuilder builder = TDBC_Notes::InitNotesQuery(false);
    // Replaces whatever condition the builder came with. ACondition is appended without brackets,
    // so callers bring their own.
    builder.WhereSQL = QStringLiteral("([TT_NOTES].[NOTE_DELETED]=0) AND ") + ACondition;
    return Statement(builder);
}

// The documents of an entity, newest first, as the document lists read them.
TSQL_Parameters DocumentsWindow(TDBC_Factory &AFactory, const QString &ACondition)
{
    // The record is made just to ask it for its column list, so the statement reads the columns
    // that the record class names.
    const std::unique_ptr<TDBC_Record> row = AFactory.GetDBC<TDBC_Documents>()->CreateDatabaseRecord();
    return Statement(QStringLiteral("SELECT ") + row->GetSelectFields(true)
        + QStringLiteral(
            " FROM [TT_DOCS] WHERE ([DOC_DELETED]=0) AND ([DOC_SIZE]<>0) AND (%1) ORDER BY [DOC_TIMESTAMP] DESC")
              .arg(ACondition));
}

TSQL_Parameters ProjectsWindow(TDBC_Factory &AFactory, const QString &ACondition)
{
    // ACondition goes between brackets and must not be empty, which is why the list of all
    // projects passes 1=1.
    const std::unique_ptr<TDBC_Record> row = AFactory.GetDBC<TDBC_Projects>()->CreateDatabaseRecord();
    return Statement(QStringLiteral("SELECT ") + row->GetSelectFields(true)
        + QStringLiteral(" FROM [TT_TICKETS] WHERE ([TICKET_DELETED]=0) AND (%1)").arg(ACondition));
}

// Both strings must stay above kRegistered. Its initializer calls ListQueries(), which builds
// query texts from them, and globals of one source file are initialized in the order they are
// written.
const QString kClient = QString::number(kClientID);
const QString kProject = QString::number(kProjectID);

const std::vector<TListQuery> &ListQueries()
{
    // Static because the registered benchmarks keep references to these elements until they run.
    static const std::vector<TListQuery> queries {
        {"Clients", ClientsWindow, QStringLiteral("SELECT * FROM TT_CUSTOMERS")},
        {"Projects", [](TDBC_Factory &f) { return ProjectsWindow(f, QStringLiteral("1=1")); },
            QStringLiteral("SELECT * FROM TT_TICKETS WHERE TICKET_DELETED=0")},
        {"ProjectsOfAClient",
            [](TDBC_Factory &f) { return ProjectsWindow(f, QStringLiteral("[CUSTOMER_ID]=") + kClient); },
            QStringLiteral("SELECT * FROM TT_TICKETS WHERE TICKET_DELETED=0 AND CUSTOMER_ID=") + kClient},
        {"Tasks", [](TDBC_Factory &f) { return Statement(TasksWindow(f)); },
            QStringLiteral(
                "SELECT TT_TASKS.* FROM TT_TASKS LEFT JOIN TT_TICKETS ON TT_TICKETS.TICKET_ID = "
                "TT_TASKS.TICKET_ID WHERE TT_TICKETS.TICKET_DELETED IS NULL OR TT_TICKETS.TICKET_DELETED = 0")},
        {"TasksOfAClient",
            [](TDBC_Factory &f) { return TasksWindowFiltered(f, "[TT_TASKS].[CUSTOMER_ID]", kClientID); },
            QStringLiteral("SELECT * FROM TT_TASKS WHERE CUSTOMER_ID=") + kClient},
        {"TasksOfAProject",
            [](TDBC_Factory &f) { return TasksWindowFiltered(f, "[TT_TASKS].[TICKET_ID]", kProjectID); },
            QStringLiteral("SELECT * FROM TT_TASKS WHERE TICKET_ID=") + kProject},
        {"Problems", [](TDBC_Factory &f) { return ProblemsWindow(f, 0); },
            QStringLiteral("SELECT TT_EXCEPTIONS.* FROM TT_EXCEPTIONS INNER JOIN TT_TASKS ON TT_TASKS.TASK_ID = "
                           "TT_EXCEPTIONS.TASK_ID LEFT JOIN TT_TICKETS ON TT_TICKETS.TICKET_ID = TT_TASKS.TICKET_ID "
                           "WHERE TT_TASKS.TASK_COMPLETED = 0 AND (TT_TICKETS.TICKET_DELETED IS NULL OR "
                           "TT_TICKETS.TICKET_DELETED = 0)")},
        {"ProblemsOfAClient", [](TDBC_Factory &f) { return ProblemsWindow(f, kClientID); },
            QStringLiteral("SELECT TT_EXCEPTIONS.* FROM TT_EXCEPTIONS INNER JOIN TT_TASKS ON TT_TASKS.TASK_ID = "
                           "TT_EXCEPTIONS.TASK_ID LEFT JOIN TT_TICKETS ON TT_TICKETS.TICKET_ID = TT_TASKS.TICKET_ID "
                           "WHERE TT_TASKS.TASK_COMPLETED = 0 AND (TT_TICKETS.TICKET_DELETED IS NULL OR "
                           "TT_TICKETS.TICKET_DELETED = 0) AND TT_EXCEPTIONS.CUSTOMER_ID=")
                + kClient},
        {"NotesOfAClient",
            [](TDBC_Factory &) { return NotesWindow(QStringLiteral("([TT_NOTES].[CUSTOMER_ID]=") + kClient + u')'); },
            QStringLiteral("SELECT * FROM TT_NOTES WHERE NOTE_DELETED=0 AND CUSTOMER_ID=") + kClient},
        {"NotesOfAProject",
            [](TDBC_Factory &) { return NotesWindow(QStringLiteral("([TT_NOTES].[TICKET_ID]=") + kProject + u')'); },
            QStringLiteral("SELECT * FROM TT_NOTES WHERE NOTE_DELETED=0 AND TICKET_ID=") + kProject},
        {"DocumentsOfAClient",
            [](TDBC_Factory &f) { return DocumentsWindow(f, QStringLiteral("[CUSTOMER_ID]=") + kClient); },
            QStringLiteral("SELECT * FROM TT_DOCS WHERE DOC_DELETED=0 AND DOC_SIZE<>0 AND CUSTOMER_ID=") + kClient},
        {"DocumentsOfAProject",
            [](TDBC_Factory &f) { return DocumentsWindow(f, QStringLiteral("[TICKET_ID]=") + kProject); },
            QStringLiteral("SELECT * FROM TT_DOCS WHERE DOC_DELETED=0 AND DOC_SIZE<>0 AND TICKET_ID=") + kProject},
    };
    return queries;
}

struct TTiming {
    double FirstMs = 0;
    double FullMs = 0;
    qint64 Rows = 0;
};

TTiming Read(TDBC_Factory &AFactory, const TSQL_Parameters &AStatement)
{
    TTiming timing;
    QElapsedTimer timer;
    timer.start();
    // The callback runs for each row; the first one takes the time to the first row, and the
    // post-increment counts that row as well.
    AFactory.sqlIterate(AStatement, [&](TSQL_Query &) {
        if (timing.Rows++ == 0)
            timing.FirstMs = double(timer.nsecsElapsed()) / 1e6;
    });
    timing.FullMs = double(timer.nsecsElapsed()) / 1e6;
    // Without this an empty result would report 0 ms to its first row, and ListQuery would keep
    // that as the best time.
    if (timing.Rows == 0)
        timing.FirstMs = timing.FullMs;
    return timing;
}

// Guards against a filter on the command line that picks benchmarks of one phase without the step,
// or leaves the tables in the other phase. Such a benchmark is skipped with a message instead of
// being measured on the wrong indexes.
bool InPhase(benchmark::State &AState, bool AWithIndexStep)
{
    if (gIndexStepApplied == AWithIndexStep)
        return true;
    AState.SkipWithError(AWithIndexStep ? "the index step has not run (filter it in)" : "the index step already ran");
    return false;
}

void ListQuery(benchmark::State &AState, const TListQuery &AQuery, bool AWithIndexStep)
{
    TDBC_Factory *factory = Factory(AState);
    if (!factory || !InPhase(AState, AWithIndexStep))
        return;
    // Both statements are built once before the loop, so building them is not part of any measured
    // time.
    const TSQL_Parameters window = AQuery.Window(*factory);
    const TSQL_Parameters plain = Statement(AQuery.Plain);
    // The best of the runs: a list window is read warm as often as cold.
    TTiming list {1e300, 1e300, 0}, bare {1e300, 1e300, 0};
    for (auto _ : AState) {
        const TTiming l = Read(*factory, window);
        const TTiming b = Read(*factory, plain);
        // The two minimums are taken separately and may come from different runs.
        list = {qMin(list.FirstMs, l.FirstMs), qMin(list.FullMs, l.FullMs), l.Rows};
        bare = {qMin(bare.FirstMs, b.FirstMs), qMin(bare.FullMs, b.FullMs), b.Rows};
        // The library expects seconds. It reports the mean of these times, while the counters
        // below show the best run.
        AState.SetIterationTime(l.FullMs / 1000);
    }
    // A ratio between reads of different rows would say nothing, so differing counts end the
    // benchmark as an error. A change to a window's conditions or to the fill needs the plain
    // SELECT adjusted to match.
    if (list.Rows != bare.Rows) {
        AState.SkipWithError(
            qPrintable(QStringLiteral("the plain SELECT read %1 rows, the window %2").arg(bare.Rows).arg(list.Rows)));
        return;
    }
    AState.counters["rows"] = double(list.Rows);
    AState.counters["first_ms"] = list.FirstMs;
    AState.counters["full_ms"] = list.FullMs;
    AState.counters["plain_ms"] = bare.FullMs;
    AState.counters["ratio"] = bare.FullMs > 0 ? list.FullMs / bare.FullMs : 0;
}

// ---- The status caches ---------------------------------------------------------------------------

/// Counts the computed statuses a load delivers. Main thread.
struct TStatusCounter {
    int Items = 0;
    bool Finished = false;
    // Load items are counted and the end of the load is noted; other transaction types pass
    // without effect.
    void OnTransaction(const TDBC_MonitorTransaction &AMt)
    {
        if (AMt.TransactionType == ttLoadItem)
            ++Items;
        else if (AMt.TransactionType == ttLoadFinish)
            Finished = true;
    }
};

/// Every step-th id from 1: the rows of a long list window.
std::unique_ptr<TStdUniqueIdList> Ids(int ACount, int AStep)
{
    // For 1,000 tasks at step 200 the ids are 1, 201 and so on up to 199801. The caller picks the
    // step so that the last id, 1 + (ACount - 1) * AStep, is still in the table.
    auto ids = std::make_unique<TStdUniqueIdList>(ACount, true);
    for (qint64 i = 0; i < ACount; ++i)
        ids->Add(1 + i * AStep);
    return ids;
}

/// The plain SELECT of the same rows, read in the batches of 500 ids the status loader uses.
double PlainBatches(TDBC_Factory &AFactory, const QString &ASelect, const QString &AIdColumn, int ACount, int AStep)
{
    // Adds up the read times alone; putting the id lists together happens outside Read's clock.
    // 1,000 ids take 2 statements and 10,000 take 20.
    double total = 0;
    for (int first = 0; first < ACount; first += 500) {
        QStringList ids;
        for (int i = first; i < qMin(ACount, first + 500); ++i)
            ids << QString::number(1 + qint64(i) * AStep);
        // WHERE is appended here, so ASelect must end before any WHERE of its own.
        total += Read(AFactory, Statement(ASelect + QStringLiteral(" WHERE %1 IN (%2)").arg(AIdColumn, ids.join(u','))))
                     .FullMs;
    }
    return total;
}

// Works for a status class that GetDBC can deliver and that has SendToListener. It times a load
// from the request to the finish message, then reads the plain rows for the same ids, made with
// the same count and step.
template<class TStatuses>
void StatusCache(benchmark::State &AState, bool AWithIndexStep, int ACount, int AStep, const QString &APlainSelect,
    const QString &AIdColumn)
{
    TDBC_Factory *factory = Factory(AState);
    if (!factory || !InPhase(AState, AWithIndexStep))
        return;
    TStatuses &statuses = *factory->GetDBC<TStatuses>();
    double statusMs = 0;
    double plainMs = 0;
    for (auto _ : AState) {
        TStatusCounter counter;
        QElapsedTimer timer;
        timer.start();
        statuses.SendToListener(TDBC_MonitorListener(&counter, &TStatusCounter::OnTransaction), Ids(ACount, AStep),
            true, {}, QString(), {}, false);
        // The load reports to the counter while this thread processes events, so the loop has to
        // keep them running. After 15 minutes it stops waiting, and a load that has delivered too
        // few statuses by then ends in the error below.
        while (!counter.Finished && timer.elapsed() < 900000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        statusMs = double(timer.nsecsElapsed()) / 1e6;
        if (counter.Items != ACount) {
            AState.SkipWithError("not every status arrived");
            return;
        }
        AState.SetIterationTime(statusMs / 1000);
        // Read after the status time was taken, so it does not add to it.
        plainMs = PlainBatches(*factory, APlainSelect, AIdColumn, ACount, AStep);
    }
    AState.counters["rows"] = ACount;
    AState.counters["full_ms"] = statusMs;
    AState.counters["plain_ms"] = plainMs;
    AState.counters["ratio"] = plainMs > 0 ? statusMs / plainMs : 0;
}

// The select list names its columns and joins the project for TICKET_DUEBY. The LEFT JOIN keeps a
// task whose project is missing, so the rows stay one to a task.
const QString kTaskRows = QStringLiteral(
    "SELECT TASK_ID, TT_TASKS.TICKET_ID, TASK_TYPE_ID, TASK_COMPLETED, TASK_ACTIVE, TASK_CREATED, TASK_UPDATED, "
    "TASK_COMPLETED_TIMESTAMP_UTC, TASK_DUEBY, TICKET_DUEBY FROM TT_TASKS LEFT JOIN TT_TICKETS ON "
    "TT_TICKETS.TICKET_ID = TT_TASKS.TICKET_ID");
const QString kProjectRows
    = QStringLiteral("SELECT TICKET_ID, TICKET_TYPE_ID, TICKET_DELETED, TICKET_CLOSED, TICKET_DUEBY FROM TT_TICKETS");

// The statuses of tasks spread over the office (every 20th task of 10,000, every 200th of 1,000) and
// of 1,000 projects (every 20th).
void TaskStatuses(benchmark::State &AState, bool AWithIndexStep, int ACount)
{
    // The division spreads the chosen tasks over the whole table and keeps the last id within it:
    // 200,000 / 10,000 = 20 gives 199981.
    StatusCache<TDBC_TaskStatuses>(
        AState, AWithIndexStep, ACount, kTasks / ACount, kTaskRows, QStringLiteral("TASK_ID"));
}

void ProjectStatuses(benchmark::State &AState, bool AWithIndexStep)
{
    // 1,000 ids at step 20 end at 19981, within the 20,000 projects. Fewer projects in the fill
    // would need a smaller step, or some statuses would have no row behind them.
    StatusCache<TDBC_ProjectStatuses>(AState, AWithIndexStep, 1000, 20, kProjectRows, QStringLiteral("TICKET_ID"));
}

// ---- The index step ------------------------------------------------------------------------------

void IndexStep(benchmark::State &AState)
{
    TDBC_Factory *factory = Factory(AState);
    if (!factory)
        return;
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        RunIndexStep(*factory);
        AState.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    // Not reached when there is no factory, so the benchmarks of the second phase are then
    // skipped.
    gIndexStepApplied = true;
}

/// Every list query and status cache without the step's indexes, the step, then all of them again.
const bool kRegistered = [] {
    // The library runs benchmarks in the order they were registered, so the order of these loops
    // is the order of the phases. The indexes cannot be taken away again, which is why the round
    // without them has to come first.
    for (const bool withStep : {false, true}) {
        const std::string phase = withStep ? "WithIndexStep/" : "WithoutIndexStep/";
        // The lambda may hold query by reference because ListQueries() returns a static list.
        // withStep is a loop variable and is copied.
        for (const TListQuery &query : ListQueries())
            benchmark::RegisterBenchmark((phase + query.Name).c_str(),
                [&query, withStep](benchmark::State &s) { ListQuery(s, query, withStep); })
                ->Iterations(3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        // Without the index step 10,000 task statuses take several minutes; 1,000 show the difference.
        for (const int count : withStep ? std::vector<int> {1000, 10000} : std::vector<int> {1000})
            benchmark::RegisterBenchmark((phase + "TaskStatusesOf" + std::to_string(count) + "Tasks").c_str(),
                [withStep, count](benchmark::State &s) { TaskStatuses(s, withStep, count); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((phase + "ProjectStatusesOf1000Projects").c_str(),
            [withStep](benchmark::State &s) { ProjectStatuses(s, withStep); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        // Registered at the end of the first round, which places the step between the two phases.
        // It runs one iteration, as a second would find the indexes already there.
        if (!withStep)
            benchmark::RegisterBenchmark("IndexStep", IndexStep)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    // The value itself is not used; initializing the constant is what registers the benchmarks,
    // before main starts.
    return true;
}();

} // namespace
