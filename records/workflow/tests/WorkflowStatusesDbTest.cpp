// Task and project statuses against the real server: the MySQL-dialect SELECTs with their correlated
// counts, computed for batches, future projects answered without a query, and the controllers' answers
// with caching off.
#include "datacache/tests/DataCacheTestSupport.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "records/workflow/ClassDBC_ProjectStatuses.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/WorkflowRegistration.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <map>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Keeps a copy of every status delivered to it and counts the finished loads. Main thread.
struct StatusCollector {
    // Keyed by entity id, so a second delivery of the same id replaces the earlier copy. The map's
    // size therefore counts distinct entities, while Events keeps the deliveries in their order.
    std::map<qint64, std::unique_ptr<TSQL_Record>> Records;
    int Finished = 0;
    QStringList Events; ///< "start", "item <id>", "finish"
    // Stores its own copy through GetCopy, so the tests can read the values after the callback has
    // returned. An item that arrives without a record is left out of both Records and Events, and
    // transaction types other than start, item and finish are ignored.
    void OnTransaction(const TDBC_MonitorTransaction &AMt)
    {
        if (AMt.TransactionType == ttLoadItem && AMt.DatabaseRecord) {
            Records[AMt.EntityID] = AMt.DatabaseRecord->GetCopy();
            Events << QStringLiteral("item %1").arg(AMt.EntityID);
        } else if (AMt.TransactionType == ttLoadStart) {
            Events << QStringLiteral("start");
        } else if (AMt.TransactionType == ttLoadFinish) {
            ++Finished;
            Events << QStringLiteral("finish");
        }
    }
    // The listener is bound to this object's address, so a collector must stay in place and alive
    // until the loads it was passed to have finished.
    TDBC_MonitorListener Listener() { return TDBC_MonitorListener(this, &StatusCollector::OnTransaction); }
    // Throws std::out_of_range for an id that was not delivered. The cast is unchecked, so this
    // operator is for collectors handed to the task statuses; those handed to the project statuses
    // go through Project().
    const TDBC_TaskStatusRecord &operator[](qint64 AID) const
    {
        return static_cast<const TDBC_TaskStatusRecord &>(*Records.at(AID));
    }
    const TDBC_ProjectStatusRecord &Project(qint64 AID) const
    {
        return static_cast<const TDBC_ProjectStatusRecord &>(*Records.at(AID));
    }
};

// Shared fixture of both suites below, which are aliases of it. The Insert helpers write rows
// straight to the server and the project and task ones return the new id, so a test first builds
// its rows and then asks the status controllers to compute from them.
class TaskStatusesDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterWorkflowRecords(); }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_TICKETS"),
            QStringLiteral("TT_TASKS"), QStringLiteral("TT_EXCEPTIONS"), QStringLiteral("TT_DOCS"),
            QStringLiteral("EE_EMAILS")};
    }
    /// Project template 1 with the steps 11, 12 and 13 in that order (and a disabled one).
    void PrepareTables() override
    {
        Exec(QStringLiteral(
            "INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_CREATE_FIRST_TASK, "
            "TICKET_TYPE_AUTOCREATE_HELPER_TASK, TICKET_TYPE_DISABLED, TICKET_TYPE_DELETED) VALUES "
            "(1, 'Annual review', 1, 0, 0, 0)"));
        // Step 14 is disabled and sits between 12 and 13. The live steps therefore have the orders
        // 1, 2 and 4 but the positions 1, 2 and 3, which lets the project tests tell a position
        // from a stored order.
        Exec(QStringLiteral(
            "INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED, TASK_TYPE_OWNER_TYPE) VALUES (11, 1, 'Collect', 1, 0, "
            "0, 0), (12, 1, 'Prepare', 2, 0, 0, 0), (14, 1, 'Old', 3, 1, 0, 0), (13, 1, 'File', 4, 0, 0, 0)"));
    }

    qint64 Value(const QString &ASql) const
    {
        // An empty result gives -1, which cannot be mistaken for a generated id. Text that is not
        // a number gives 0, as toLongLong does.
        const QStringList values = QueryColumn(ASql);
        return values.isEmpty() ? -1 : values.first().toLongLong();
    }
    /// A project due on ADueBy (SQL, NULL for none).
    qint64 InsertProject(const QString &ADueBy, bool AClosed = false, bool ADeleted = false)
    {
        // ADueBy goes into the statement unquoted so that the server evaluates expressions such as
        // CURDATE() - INTERVAL 1 DAY against its own date. The first arg() fills %1, which stands
        // last in the text.
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_TYPE_ID, TICKET_OWNER, TICKET_CREATOR, TICKET_CLOSED, "
                            "TICKET_DELETED, TICKET_CREATED, TICKET_DUEBY) VALUES (1, 7, 7, %2, %3, NOW(), %1)")
                 .arg(ADueBy)
                 .arg(AClosed ? 1 : 0)
                 .arg(ADeleted ? 1 : 0));
        // Taking the highest id as the new row's relies on ascending ids and on no one else
        // inserting into the table during the test.
        return Value(QStringLiteral("SELECT MAX(TICKET_ID) FROM TT_TICKETS"));
    }
    /// A task of the project; AState is "new", "changed", "active" or "completed".
    qint64 InsertTask(qint64 AProjectID, const QString &ADueBy, const QString &AState)
    {
        const bool completed = AState == QLatin1String("completed");
        // A task counts as new while its update time equals its creation time. "new" puts both two
        // hours back, and the other states move the update to one hour back. NOW() is constant
        // within a statement, so the two values for "new" are exactly equal. No template is set,
        // so these are custom tasks.
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TICKET_ID, TICKET_TYPE_ID, TASK_OWNER, TASK_SEQ, TASK_COMPLETED, "
                            "TASK_ACTIVE, TASK_CREATED, TASK_UPDATED, TASK_COMPLETED_TIMESTAMP_UTC, TASK_DUEBY) "
                            "VALUES (%1, 1, 7, 1, %2, %3, NOW() - INTERVAL 2 HOUR, NOW() - INTERVAL %4 HOUR, %5, %6)")
                 .arg(AProjectID)
                 .arg(completed ? 1 : 0)
                 .arg(AState == QLatin1String("active") ? 1 : 0)
                 .arg(AState == QLatin1String("new") ? 2 : 1)
                 .arg(completed ? QStringLiteral("UTC_TIMESTAMP()") : QStringLiteral("NULL"))
                 .arg(ADueBy));
        return Value(QStringLiteral("SELECT MAX(TASK_ID) FROM TT_TASKS"));
    }
    /// A task of the template (0: custom) created at ACreated and last changed at AUpdated (SQL).
    qint64 InsertTemplateTask(qint64 AProjectID, qint64 ATemplateID, bool ACompleted, bool AActive,
        const QString &AUpdated = QStringLiteral("'2026-01-05 10:00:00'"))
    {
        // The creation time is fixed and AUpdated defaults to the same instant, so a task is
        // unchanged unless the caller passes a later time. Template 0 is stored as NULL, which is
        // how a custom task is recognised.
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TICKET_ID, TICKET_TYPE_ID, TASK_TYPE_ID, TASK_OWNER, TASK_SEQ, "
                            "TASK_COMPLETED, TASK_ACTIVE, TASK_CREATED, TASK_UPDATED) VALUES (%1, 1, %2, 7, 1, %3, %4, "
                            "'2026-01-05 10:00:00', %5)")
                 .arg(AProjectID)
                 .arg(ATemplateID == 0 ? QStringLiteral("NULL") : QString::number(ATemplateID))
                 .arg(ACompleted ? 1 : 0)
                 .arg(AActive ? 1 : 0)
                 .arg(AUpdated));
        return Value(QStringLiteral("SELECT MAX(TASK_ID) FROM TT_TASKS"));
    }
    void InsertProblem(qint64 ATaskID, const QString &AInfo, bool ASolved)
    {
        // ASolved decides between the two counts: an uncleared row is a pending problem and a
        // cleared one is a solved problem.
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (TASK_ID, EX_INFO, EX_CLEARED, EX_TIMESTAMP) VALUES (%1, '%2', "
                            "%3, NOW())")
                 .arg(ATaskID)
                 .arg(AInfo)
                 .arg(ASolved ? 1 : 0));
    }
    void InsertNote(qint64 ATaskID, bool ADeleted = false, const char *AColumn = "TASK_ID")
    {
        // AColumn names the owning column: TASK_ID attaches the note to a task, TICKET_ID to the
        // project itself. It is filled in as %3 because a column name has to be part of the
        // statement's text.
        Exec(QStringLiteral("INSERT INTO TT_NOTES (%3, NOTE_TEXT, NOTE_DELETED) VALUES (%1, 'n', %2)")
                 .arg(ATaskID)
                 .arg(ADeleted ? 1 : 0)
                 .arg(QLatin1String(AColumn)));
    }
    void InsertDocument(qint64 ATaskID)
    {
        Exec(QStringLiteral("INSERT INTO TT_DOCS (TASK_ID, DOC_DELETED) VALUES (%1, 0)").arg(ATaskID));
    }
    void InsertEmail(qint64 ATaskID, const char *AColumn = "EE_TASK_ID")
    {
        // The same choice as for notes: EE_TASK_ID ties the e-mail to a task and EE_TICKET_ID to a
        // project, where the project's own count finds it.
        Exec(QStringLiteral("INSERT INTO EE_EMAILS (%2, EE_DELETED) VALUES (%1, 0)")
                 .arg(ATaskID)
                 .arg(QLatin1String(AColumn)));
    }

    TDBC_TaskStatuses &Statuses() { return *FA->GetDBC<TDBC_TaskStatuses>(); }
    TDBC_ProjectStatuses &ProjectStatuses() { return *FA->GetDBC<TDBC_ProjectStatuses>(); }
};

using TaskStatuses = TaskStatusesDatabase;

// Seven tasks with different deadlines, states and attachments go through one batch, so a count
// that leaked from one row into another would show up as a wrong number in the table of cases.
TEST_F(TaskStatuses, ABatchComputesCountsIconMasksTextsAndStatuses)
{
    // Dates are SQL expressions relative to the server's day, which keeps the deadline cases valid
    // whenever the test runs.
    const QString today = QStringLiteral("CURDATE()");
    const QString yesterday = QStringLiteral("CURDATE() - INTERVAL 1 DAY");
    const QString soon = QStringLiteral("CURDATE() + INTERVAL 5 DAY");
    const QString later = QStringLiteral("CURDATE() + INTERVAL 9 DAY");
    const QString none = QStringLiteral("NULL");

    // Past both its own and its project's deadline, yet completed: the expected mask has no
    // deadline bit and the problem text is empty, although its two unsolved problems are still
    // counted.
    const qint64 completedLate = InsertTask(InsertProject(yesterday), yesterday, QStringLiteral("completed"));
    InsertProblem(completedLate, QStringLiteral("Missing W-2"), false);
    InsertProblem(completedLate, QStringLiteral("Unsigned"), false);
    InsertNote(completedLate);
    // Due today in a project that was due yesterday. The task's own deadline decides the icon, so
    // the mask is 16 (due today) and not 32 (past).
    const qint64 dueTodayProjectPast = InsertTask(InsertProject(yesterday), today, QStringLiteral("changed"));
    // Without a deadline of its own, the task takes the past-deadline bit 32 from its project's
    // due date.
    const qint64 projectPast = InsertTask(InsertProject(yesterday), none, QStringLiteral("active"));
    // Neither date has been reached, so no icon bit is set. The text still reports the conflict,
    // because day 9 for the task lies after day 5 for the project.
    const qint64 pastProjectDeadline = InsertTask(InsertProject(soon), later, QStringLiteral("changed"));
    // Collects one of each kind of attachment, plus a solved problem and a deleted note. The
    // solved problem must go to the other count, and the deleted note must count nowhere, which is
    // why bit 1 is missing from its mask.
    const qint64 onePending = InsertTask(InsertProject(none), yesterday, QStringLiteral("new"));
    InsertProblem(onePending, QStringLiteral("Missing W-2"), false);
    InsertProblem(onePending, QStringLiteral("Old"), true);
    InsertEmail(onePending);
    InsertDocument(onePending);
    InsertNote(onePending, true);
    // Three pending problems check the plural wording and the joining of several texts, where the
    // previous task has the singular wording.
    const qint64 threePending = InsertTask(InsertProject(none), none, QStringLiteral("new"));
    for (const char *info : {"A", "B", "C"})
        InsertProblem(threePending, QLatin1String(info), false);
    const qint64 untouched = InsertTask(InsertProject(none), none, QStringLiteral("new"));

    StatusCollector collector;
    auto ids = std::make_unique<TStdUniqueIdList>(16, true);
    for (qint64 id :
        {completedLate, dueTodayProjectPast, projectPast, pastProjectDeadline, onePending, threePending, untouched})
        ids->Add(id);
    // The id list is moved into the request and must not be used afterwards. The answers arrive
    // while FA is being polled, so the test has to poll before it reads the collector.
    Statuses().SendToListener(collector.Listener(), std::move(ids), true, {}, QString(), {}, false);
    ASSERT_TRUE(PollUntil(*FA, [&] { return collector.Finished == 1; }));
    // Has to be an ASSERT: the lookups below throw for a task that was not delivered.
    ASSERT_EQ(collector.Records.size(), 7u);

    // Mask bits as these rows show them: 1 for notes, 8 for pending problems, 16 for due today and
    // 32 for past the deadline; 4 and 2 stand for the e-mail and the document together.
    // completedLate has notes and pending problems, hence 8 + 1 = 9.
    const struct {
        qint64 Task;
        qint32 Mask;
        const char *Problems;
        TWF_ProjectTaskStatus Status;
        const char *StatusPrefix;
        qint32 Pending, Solved, Emails, Documents, Notes;
    } cases[] = {
        {completedLate, 9, "", ptsCompletedTask, "COMPLETE: on ", 2, 0, 0, 0, 1},
        {dueTodayProjectPast, 16, "This task is due today. The task deadline is set past the project deadline.",
            ptsInactiveTask, "INACTIVE: since ", 0, 0, 0, 0, 0},
        {projectPast, 32, "The task is past its project deadline. The task deadline is set past the project deadline.",
            ptsActiveTask, "ACTIVE: since ", 0, 0, 0, 0, 0},
        {pastProjectDeadline, 0, "The task deadline is set past the project deadline.", ptsInactiveTask,
            "INACTIVE: since ", 0, 0, 0, 0, 0},
        {onePending, 8 + 4 + 2 + 32, "The task is past its deadline. The task has one pending problem.", ptsNewTask,
            "NEW: Task has not yet been worked on", 1, 1, 1, 1, 0},
        {threePending, 8, "The task has 3 pending problems.", ptsNewTask, "NEW: Task has not yet been worked on", 3, 0,
            0, 0, 0},
        {untouched, 0, "", ptsNewTask, "NEW: Task has not yet been worked on", 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Task);
        const TDBC_TaskStatusRecord &status = collector[c.Task];
        EXPECT_EQ(status.GetIconMask(), c.Mask);
        EXPECT_EQ(status.GetTaskProblems(), QLatin1String(c.Problems));
        EXPECT_EQ(status.GetProjectTaskStatus(), c.Status);
        // Only the start is compared, because the "on" and "since" texts go on with a time that
        // differs from run to run.
        EXPECT_TRUE(status.GetProjectTaskStatusDescription().startsWith(QLatin1String(c.StatusPrefix)))
            << status.GetProjectTaskStatusDescription().toStdString();
        EXPECT_EQ(status.GetProblemPendingCount(), c.Pending);
        EXPECT_EQ(status.GetProblemSolvedCount(), c.Solved);
        EXPECT_EQ(status.GetEmailCount(), c.Emails);
        EXPECT_EQ(status.GetDocumentCount(), c.Documents);
        EXPECT_EQ(status.GetNoteCount(), c.Notes);
    }
    // The solved problem "Old" is missing here: the list holds the texts of the pending problems
    // alone.
    EXPECT_EQ(collector[onePending].GetPendingProblemSolutions(), QStringLiteral("Missing W-2"));
    // The texts come in one string separated by " | ". They are sorted before the comparison so
    // that the test does not depend on the order in which the server joined them.
    QStringList three = collector[threePending].GetPendingProblemSolutions().split(QStringLiteral(" | "));
    three.sort();
    EXPECT_EQ(three, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

// Without a cache a change in the database shows in the next request, with no polling in between.
// The price is that a task without a row surfaces as an exception in the caller.
TEST_F(TaskStatuses, WithCachingOffEveryRequestReadsTheDatabaseAndAMissingTaskRaises)
{
    const qint64 task
        = InsertTask(InsertProject(QStringLiteral("NULL")), QStringLiteral("NULL"), QStringLiteral("new"));
    InsertNote(task);
    // A precondition of the whole test: with caching on, the second count could come from a stored
    // record rather than from the table.
    ASSERT_FALSE(Statuses().IsCaching());
    {
        IDBC_ComputedRecord<TDBC_TaskStatusRecord> handle = Statuses().GetRecordIntf(task, false);
        ASSERT_TRUE(handle);
        EXPECT_FALSE(handle.RequiresUnlock()) << "a record read for the request is the handle's own";
        EXPECT_EQ(handle->GetNoteCount(), 1);
        EXPECT_EQ(handle->GetIconMask(), kTaskIconNotes);
    }
    // The second note changes the count from 1 to 2 but leaves the mask alone, since a bit says
    // whether there are notes and not how many.
    InsertNote(task);
    EXPECT_EQ(TDBC_TaskStatusRecord::GetIconMask(FA, ttPresent, false, task), kTaskIconNotes);
    Statuses().WithRecord(task, false, [](TDBC_TaskStatusRecord *ARecord) { EXPECT_EQ(ARecord->GetNoteCount(), 2); });

    // A try block rather than EXPECT_THROW, because the message is part of the contract: the
    // caller sees that the query found no rows.
    try {
        Statuses().GetRecordIntf(task + 1000, false);
        ADD_FAILURE() << "a task without a row";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Query returned no rows"));
    }
}

// The static helpers look at the tense and the id before they read. Future and skipped tasks have
// fixed answers, and id 0 stands for a task not saved yet, which is new and has no problems.
TEST_F(TaskStatuses, FutureSkippedAndUnsavedTasksAnswerWithoutTheDatabase)
{
    // Ids that have no row would raise if they were read.
    EXPECT_EQ(
        TDBC_TaskStatusRecord::GetProjectTaskStatusDescription(FA, ttFuture, true, 999), QStringLiteral("FUTURE TASK"));
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProjectTaskStatusDescription(FA, ttSkipped, true, 999),
        QStringLiteral("SKIPPED TASK"));
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProjectTaskStatus(FA, ttFuture, true, 999), ptsFutureTask);
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProjectTaskStatus(FA, ttSkipped, true, 999), ptsSkippedTask);
    // Present tense with id 0: no row can exist, so the task is reported as new instead of raising
    // as an unknown id would.
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProjectTaskStatus(FA, ttPresent, true, 0), ptsNewTask);
    EXPECT_EQ(TDBC_TaskStatusRecord::GetIconMask(FA, ttFuture, true, 999), 0);
    EXPECT_EQ(TDBC_TaskStatusRecord::GetTaskProblems(FA, ttSkipped, true, 999), QString());
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProblemPendingCount(FA, ttPresent, true, 0), 0);

    // Id 0 as a request delivers one blank computed status.
    StatusCollector collector;
    // The assertions follow without polling because this request is answered within the call. The
    // blank record is filed under id 0 and a finish is still sent, so a listener that waits for
    // the end is not left waiting.
    Statuses().SendToListener(collector.Listener(), 0, {}, {}, false);
    ASSERT_EQ(collector.Records.size(), 1u);
    EXPECT_EQ(collector[0].GetProjectTaskStatusDescription(), QStringLiteral("NEW: Task has not yet been worked on"));
    EXPECT_EQ(collector.Finished, 1);
}

// A status is derived from other tables and has no row of its own to write. The three write calls
// therefore raise, and the message names the base class TDBC_ComputedRecord, where the refusal is
// shared.
TEST_F(TaskStatuses, ComputedRecordsCannotBeWritten)
{
    std::unique_ptr<TDBC_Record> record = Statuses().CreateDatabaseRecord();
    auto &status = static_cast<TDBC_TaskStatusRecord &>(*record);
    // The lambdas refer to status, so record has to outlive the loop. The text in each pair serves
    // both as the expected message and as the label of the failure.
    for (const auto &[name, write] : std::vector<std::pair<const char *, std::function<void()>>> {
             {"TDBC_ComputedRecord.NotifyDBC_Insert is not allowed", [&] { status.NotifyDBC_Insert(this); }},
             {"TDBC_ComputedRecord.NotifyDBC_Update is not allowed", [&] { status.NotifyDBC_Update(this); }},
             {"TDBC_ComputedRecord.NotifyDBC_Delete is not allowed", [&] { status.NotifyDBC_Delete(this); }}}) {
        try {
            write();
            ADD_FAILURE() << name;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QLatin1String(name));
        }
    }
}

using ProjectStatusRecords = TaskStatusesDatabase;

// The progress is counted in thirds of a step over the live steps, so three steps make 9 units.
// Steps before the last template task give 3 units each; the last one gives 1 if unchanged, 2 if
// in progress and 3 if completed.
TEST_F(ProjectStatusRecords, ABatchComputesProgressStepsTextsAndIconMasks)
{
    const QString yesterday = QStringLiteral("CURDATE() - INTERVAL 1 DAY");
    const QString today = QStringLiteral("CURDATE()");
    const QString nextMonth = QStringLiteral("CURDATE() + INTERVAL 1 MONTH");
    const QString none = QStringLiteral("NULL");
    // One day after the fixed creation time of InsertTemplateTask, so a task updated then counts
    // as changed.
    const QString later = QStringLiteral("'2026-01-06 09:00:00'");

    const qint64 closedThree = InsertProject(yesterday, true);
    for (qint64 step : {11, 12, 13})
        InsertTemplateTask(closedThree, step, true, false, later);
    // Both closed and deleted: the text must say DELETED. One completed step out of three still
    // gives 100%, because a closed project is not measured by its steps.
    const qint64 deletedClosed = InsertProject(none, true, true);
    InsertTemplateTask(deletedClosed, 11, true, false, later);
    // Mixes a completed step, a step in progress and a custom task. The custom task adds to the
    // open count but has no place among the steps, so it does not affect progress, downgrade or
    // upgrade.
    const qint64 activeMixed = InsertProject(none);
    InsertTemplateTask(activeMixed, 11, true, false, later);
    const qint64 inProgress = InsertTemplateTask(activeMixed, 12, false, true, later);
    InsertTemplateTask(activeMixed, 0, false, false);
    // Problems hang on the task and are counted for its project, whereas the note and the e-mail
    // below belong to the project directly.
    InsertProblem(inProgress, QStringLiteral("Missing W-2"), false);
    InsertProblem(inProgress, QStringLiteral("Old"), true);
    InsertNote(activeMixed, false, "TICKET_ID");
    InsertEmail(activeMixed, "EE_TICKET_ID");
    const qint64 inactiveOne = InsertProject(none);
    InsertTemplateTask(inactiveOne, 12, false, false);
    const qint64 idleNextMonth = InsertProject(nextMonth);
    InsertTemplateTask(idleNextMonth, 11, true, false, later);
    InsertTemplateTask(idleNextMonth, 12, true, false, later);
    // The same tasks as the project due next month, so the deadline alone turns the idle icon into
    // the due-today one. The two bits are not combined.
    const qint64 idleToday = InsertProject(today);
    InsertTemplateTask(idleToday, 11, true, false, later);
    InsertTemplateTask(idleToday, 12, true, false, later);
    const qint64 noTasks = InsertProject(yesterday);

    StatusCollector collector;
    auto ids = std::make_unique<TStdUniqueIdList>(16, true);
    for (qint64 id : {closedThree, deletedClosed, activeMixed, inactiveOne, idleNextMonth, idleToday, noTasks})
        ids->Add(id);
    ProjectStatuses().SendToListener(collector.Listener(), std::move(ids), true, {}, QString(), {}, false);
    ASSERT_TRUE(PollUntil(*FA, [&] { return collector.Finished == 1; }));
    ASSERT_EQ(collector.Records.size(), 7u);

    // Downgrade and Upgrade are the template steps to go back or on to, 0 for none. From step 12
    // the next is 13, since 14 is disabled. A project without tasks can only go up, to the first
    // step 11, and a closed one has neither.
    const struct {
        qint64 Project;
        const char *Status;
        const char *Progress;
        qint32 Mask;
        qint64 Downgrade, Upgrade;
        qint32 Open, Closed, Active, Pending, Solved;
    } cases[] = {
        {closedThree, "CLOSED: 3 tasks completed", "100%", 0, 0, 0, 0, 3, 0, 0, 0},
        {deletedClosed, "DELETED: 1 task completed", "100%", 0, 0, 0, 0, 1, 0, 0, 0},
        // The last template task (step 2 of 3) is in progress: 100 * (3 + 2) / 9.
        {activeMixed, "ACTIVE: 2 open, 1 completed task", "56%", 8 + 4 + 1, 11, 13, 2, 1, 1, 1, 1},
        // Never changed since it was created: 100 * (3 + 1) / 9.
        {inactiveOne, "INACTIVE: 1 open task", "44%", 0, 11, 13, 1, 0, 0, 0, 0},
        // Completed: 100 * (3 + 3) / 9; the last task's own step is the one to go back to.
        {idleNextMonth, "IDLE: 2 completed tasks", "67%", kProjectIconIdle, 12, 13, 0, 2, 0, 0, 0},
        {idleToday, "IDLE: 2 completed tasks", "67%", kProjectIconDueToday, 12, 13, 0, 2, 0, 0, 0},
        {noTasks, "NEW: there are no open/complete tasks", "0%", kProjectIconPastDeadline, 0, 11, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Project);
        const TDBC_ProjectStatusRecord &status = collector.Project(c.Project);
        EXPECT_EQ(status.GetProjectStatus(), QLatin1String(c.Status));
        EXPECT_EQ(status.GetProgress(), QLatin1String(c.Progress));
        EXPECT_EQ(status.GetIconMask(), c.Mask);
        EXPECT_EQ(status.GetDowngradeTaskTemplateID(), c.Downgrade);
        EXPECT_EQ(status.GetUpgradeTaskTemplateID(), c.Upgrade);
        EXPECT_EQ(status.GetOpenTasks(), c.Open);
        EXPECT_EQ(status.GetClosedTasks(), c.Closed);
        EXPECT_EQ(status.GetActiveTasks(), c.Active);
        EXPECT_EQ(status.GetIsActive(), c.Active > 0);
        EXPECT_EQ(status.GetProblemPendingCount(), c.Pending);
        EXPECT_EQ(status.GetProblemSolvedCount(), c.Solved);
    }
    // The custom task was inserted later and has the higher id, yet the last task is the one on
    // the furthest template step.
    EXPECT_EQ(collector.Project(activeMixed).GetLastTaskID(), inProgress);
    EXPECT_EQ(collector.Project(activeMixed).GetNoteCount(), 1);
    EXPECT_EQ(collector.Project(activeMixed).GetEmailCount(), 1);
}

// Negative ids stand for projects that do not exist yet. They are split off from the batch and
// answered as a second load with a start and finish of its own.
TEST_F(ProjectStatusRecords, FutureProjectsAreComputedWithoutAQueryAfterTheRealOnes)
{
    const qint64 p1 = InsertProject(QStringLiteral("NULL"));
    const qint64 p2 = InsertProject(QStringLiteral("NULL"));
    StatusCollector collector;
    auto ids = std::make_unique<TStdUniqueIdList>(4, true);
    // The future id is placed between the real ones on purpose: the expected events show it
    // delivered last, in its own load, and not in the position where it was requested.
    for (qint64 id : {p1, qint64(-5), p2})
        ids->Add(id);
    ProjectStatuses().SendToListener(collector.Listener(), std::move(ids), true, {}, QString(), {}, false);
    // Waits for two finishes, one per load. Stopping at the first could leave the future project
    // undelivered.
    ASSERT_TRUE(PollUntil(*FA, [&] { return collector.Finished == 2; }));
    EXPECT_EQ(collector.Events,
        QStringList({QStringLiteral("start"), QStringLiteral("item %1").arg(p1), QStringLiteral("item %1").arg(p2),
            QStringLiteral("finish"), QStringLiteral("start"), QStringLiteral("item -5"), QStringLiteral("finish")}));
    const TDBC_ProjectStatusRecord &future = collector.Project(-5);
    EXPECT_EQ(future.GetProjectStatus(), QStringLiteral("FUTURE: Not started yet"));
    // The progress is empty and not "0%", which is what a real project without tasks answers.
    EXPECT_EQ(future.GetProgress(), QString());
    EXPECT_EQ(future.GetIconMask(), kProjectIconFuture);

    // Alone, by id and with caching off, a future project is answered at once.
    StatusCollector single;
    ProjectStatuses().SendToListener(single.Listener(), -7, {}, {}, true);
    // No start or finish surrounds the item in this form of the request, unlike in the batch
    // above, so a listener must not count on them here.
    EXPECT_EQ(single.Events, QStringList({QStringLiteral("item -7")}));
    IDBC_ComputedRecord<TDBC_ProjectStatusRecord> handle = ProjectStatuses().GetRecordIntf(-7, true);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->GetIconMask(), kProjectIconFuture);
    EXPECT_EQ(TDBC_ProjectStatusRecord::GetProjectStatusDescription(FA, true, p1),
        QStringLiteral("NEW: there are no open/complete tasks"));
    // Id 0 gives an empty description without raising, while p1 was read from its row just before.
    EXPECT_EQ(TDBC_ProjectStatusRecord::GetProjectStatusDescription(FA, true, 0), QString());
}

} // namespace
