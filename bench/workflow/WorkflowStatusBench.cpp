// Task and project statuses of a large office on a real server: 10,000 tasks in 1,000 projects, with
// problems, notes, documents and e-mails, requested as one id list, read in batches (one SELECT per 500
// ids) and computed on the loader's thread, until the listener has every status on the main thread.
#include "bench/datacache/DataCacheBenchDatabase.h"
#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "records/workflow/ClassDBC_ProjectStatuses.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "records/workflow/WorkflowRegistration.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"
#include "sql/schema/SchemaDescription.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

using namespace bcv;

// Ids run from 1 to these counts. Task n goes to project 1 + n MOD 1000, so each project gets ten
// tasks.
constexpr int kTasks = 10000;
constexpr int kProjects = 1000;

// The static local gives the benchmarks one shared database object, so what one of them changes in
// the tables is still there for those that run after it.
bench::TDataCacheBenchDatabase &Database()
{
    static bench::TDataCacheBenchDatabase database("workflow_status_bench", [](TDbConnection &AConnection) {
        TDbSchemaConnection schema(AConnection);
        for (const char *name : {"DBCMT", "TT_TICKET_TYPES", "TT_TASK_TYPES", "TT_TICKET_INSTRUCTIONS", "TT_TICKETS",
                 "TT_TASKS", "TT_EXCEPTIONS", "TT_NOTES", "TT_DOCS", "EE_EMAILS"})
            schema.Execute(
                CreateTableStatement(TSchemaDialect::MySQL, *FindSchemaTable(QLatin1String(name)), kSchemaVersion));
        // The sequence below recurses once per row, up to kTasks; a lower session limit would cut
        // it short and leave tables with too few rows.
        AConnection.ExecSql(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(kTasks + 1));
        AConnection.ExecSql(QStringLiteral(
            "INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_CREATE_FIRST_TASK, "
            "TICKET_TYPE_AUTOCREATE_HELPER_TASK, TICKET_TYPE_DISABLED, TICKET_TYPE_DELETED) VALUES (1, 'Review', 1, 0, "
            "0, 0)"));
        AConnection.ExecSql(QStringLiteral(
            "INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED, TASK_TYPE_OWNER_TYPE) VALUES (1, 1, 'Collect', 1, 0, 0, 0), "
            "(2, 1, 'Prepare', 2, 0, 0, 0), (3, 1, 'File', 3, 0, 0, 0)"));
        // Yields the numbers 1 to %1, one per row; each insert below puts in its own row count and
        // derives its columns from n.
        const QString seq = QStringLiteral("WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE "
                                           "n < %1) ");
        // Due dates run from 10 days ago (n = 30) to 19 days ahead (n = 29), so the projects mix
        // overdue and upcoming ones.
        AConnection.ExecSql(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_OWNER, "
                                           "TICKET_CLOSED, TICKET_DELETED, TICKET_CREATED, TICKET_DUEBY) ")
            + seq.arg(kProjects)
            + QStringLiteral("SELECT n, 1, 7, 0, 0, NOW(), CURDATE() + INTERVAL (n MOD 30) - 10 DAY FROM seq"));
        // Task 12, for example, lands in project 13 with type 1, is completed (12 MOD 4 = 0), not
        // active (12 MOD 7 = 5) and due in 7 days. The last arg applies to the SELECT text only,
        // as seq has already had its own limit put in.
        AConnection.ExecSql(QStringLiteral("INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TICKET_TYPE_ID, TASK_TYPE_ID, "
                                           "TASK_OWNER, TASK_SEQ, TASK_COMPLETED, TASK_ACTIVE, TASK_CREATED, "
                                           "TASK_UPDATED, TASK_DUEBY) ")
            + seq.arg(kTasks)
            + QStringLiteral("SELECT n, 1 + n MOD %1, 1, 1 + n MOD 3, 7, n, n MOD 4 = 0, n MOD 7 = 0, NOW() - INTERVAL "
                             "1 DAY, NOW(), CURDATE() + INTERVAL (n MOD 20) - 5 DAY FROM seq")
                  .arg(kProjects));
        // 5,000 problems, one on each even task id; every third is cleared, the first being that
        // of task 6.
        AConnection.ExecSql(QStringLiteral("INSERT INTO TT_EXCEPTIONS (TASK_ID, EX_INFO, EX_CLEARED, EX_TIMESTAMP) ")
            + seq.arg(kTasks / 2)
            + QStringLiteral("SELECT n * 2, CONCAT('Missing form ', n), n MOD 3 = 0, NOW() FROM seq"));
        // The division rounds down to 3,333 rows, so the highest id, 9,999, still names an
        // existing task.
        AConnection.ExecSql(QStringLiteral("INSERT INTO TT_NOTES (TASK_ID, TICKET_ID, NOTE_TEXT, NOTE_DELETED) ")
            + seq.arg(kTasks / 3) + QStringLiteral("SELECT n * 3, 1 + n MOD %1, 'Called', 0 FROM seq").arg(kProjects));
        // One document on each fifth task, 2,000 rows in all.
        AConnection.ExecSql(QStringLiteral("INSERT INTO TT_DOCS (TASK_ID, TICKET_ID, DOC_DELETED) ")
            + seq.arg(kTasks / 5) + QStringLiteral("SELECT n * 5, 1 + n MOD %1, 0 FROM seq").arg(kProjects));
        // One e-mail on each fourth task, 2,500 rows in all.
        AConnection.ExecSql(QStringLiteral("INSERT INTO EE_EMAILS (EE_TASK_ID, EE_TICKET_ID, EE_DELETED) ")
            + seq.arg(kTasks / 4) + QStringLiteral("SELECT n * 4, 1 + n MOD %1, 0 FROM seq").arg(kProjects));
    });
    return database;
}

/// Counts the computed statuses a load delivers. Main thread.
struct TStatusCounter {
    int Items = 0;
    bool Finished = false;
    // Transactions of other types are ignored. Finished alone does not prove a full load, so the
    // caller also compares Items with the number of ids it asked for.
    void OnTransaction(const TDBC_MonitorTransaction &AMt)
    {
        if (AMt.TransactionType == ttLoadItem)
            ++Items;
        else if (AMt.TransactionType == ttLoadFinish)
            Finished = true;
    }
};

// The comma expression gives the call a value, which lets it initialise a static: registration
// runs on the first call and is skipped by the later benchmarks.
void RegisterOnce()
{
    static const bool registered = (RegisterWorkflowRecords(), true);
    Q_UNUSED(registered);
}

/// One request for the statuses of every id, served on the main thread until the listener has them all.
template<class TStatuses> void ComputeStatuses(benchmark::State &state, int ACount)
{
    bench::TDataCacheBenchDatabase &db = Database();
    if (!db.IsReady(state))
        return;
    RegisterOnce();
    TDBC_Factory factory(&db.Settings, kSchemaVersion);
    factory.Connect();
    TStatuses &statuses = *factory.GetDBC<TStatuses>();
    for (auto _ : state) {
        TStatusCounter counter;
        // The request takes ownership of the list, so each iteration builds a new one, and
        // building it counts towards the measured time. The ids match the seeded rows, which also
        // start at 1.
        auto ids = std::make_unique<TStdUniqueIdList>(ACount, true);
        for (qint64 id = 1; id <= ACount; ++id)
            ids->Add(id);
        statuses.SendToListener(TDBC_MonitorListener(&counter, &TStatusCounter::OnTransaction), std::move(ids), true,
            {}, QString(), {}, false);
        QElapsedTimer timer;
        timer.start();
        // The statuses arrive through the main thread's event loop, so it has to be run here. The
        // wait ends at the finish transaction or after 300,000 ms, five minutes.
        while (!counter.Finished && timer.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // A timeout and a load that finished short both end here. After SkipWithError the loop
        // must be left by hand.
        if (counter.Items != ACount) {
            state.SkipWithError("not every status arrived");
            break;
        }
    }
    state.counters["statuses"] = ACount;
    factory.Disconnect();
}

void TaskStatusesOf10000Tasks(benchmark::State &state)
{
    ComputeStatuses<TDBC_TaskStatuses>(state, kTasks);
}
BENCHMARK(TaskStatusesOf10000Tasks)->Iterations(1)->Unit(benchmark::kMillisecond);

void ProjectStatusesOf1000Projects(benchmark::State &state)
{
    ComputeStatuses<TDBC_ProjectStatuses>(state, kProjects);
}
BENCHMARK(ProjectStatusesOf1000Projects)->Iterations(1)->Unit(benchmark::kMillisecond);

// The schema has no index on the problems' task column, so every correlated count scans the problems.
// The same requests with such an index show what the statements cost apart from those scans.
void TaskStatusesOf10000TasksWithProblemTaskIndex(benchmark::State &state)
{
    if (!Database().IsReady(state))
        return;
    // Created before the timed loop, so its cost is not measured. The index stays in the shared
    // database, which is why this benchmark is registered after the two that measure without it.
    Database()
        .Connection(Database().DatabaseName())
        ->ExecSql(QStringLiteral("CREATE INDEX IF NOT EXISTS BENCH_EX_TASK_ID ON TT_EXCEPTIONS (TASK_ID)"));
    ComputeStatuses<TDBC_TaskStatuses>(state, kTasks);
}
BENCHMARK(TaskStatusesOf10000TasksWithProblemTaskIndex)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
