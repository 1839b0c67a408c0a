// Task statuses against the real server: the MySQL-dialect SELECT with its correlated counts, computed
// for a batch of tasks, and the controller's answers with caching off.
#include "datacache/tests/DataCacheTestSupport.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "records/workflow/WorkflowRegistration.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <map>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Keeps a copy of every status delivered to it and counts the finished loads. Main thread.
struct StatusCollector {
    // Keyed by task id and owning its copies. A second delivery for the same id replaces the
    // first, so the size counts distinct tasks.
    std::map<qint64, std::unique_ptr<TSQL_Record>> Records;
    int Finished = 0;
    void OnTransaction(const TDBC_MonitorTransaction &AMt)
    {
        // A load item without a record is skipped before GetCopy could be called on it.
        if (AMt.TransactionType == ttLoadItem && AMt.DatabaseRecord)
            Records[AMt.EntityID] = AMt.DatabaseRecord->GetCopy();
        else if (AMt.TransactionType == ttLoadFinish)
            ++Finished;
    }
    // The listener points at this object, so the collector has to outlive the request it is passed
    // to.
    TDBC_MonitorListener Listener() { return TDBC_MonitorListener(this, &StatusCollector::OnTransaction); }
    const TDBC_TaskStatusRecord &operator[](qint64 AID) const
    {
        // The cast holds because the collector listens to the task-status controller, which
        // delivers records of this type. An id that was not delivered makes at() throw.
        return static_cast<const TDBC_TaskStatusRecord &>(*Records.at(AID));
    }
};

class TaskStatusesDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterWorkflowRecords(); }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_TICKETS"),
            QStringLiteral("TT_TASKS"), QStringLiteral("TT_EXCEPTIONS"),
            QStringLiteral("TT_DOCS"), QStringLiteral("EE_EMAILS")};
    }

    // Reads the first value of the answer. No row gives -1, which stays distinct from a stored 0.
    qint64 Value(const QString &ASql) const
    {
        const QStringList values = QueryColumn(ASql);
        return values.isEmpty() ? -1 : values.first().toLongLong();
    }
    /// A project due on ADueBy (SQL, NULL for none).
    qint64 InsertProject(const QString &ADueBy)
    {
        // ADueBy goes in as SQL text, so an expression such as CURDATE() is evaluated by the
        // server and the deadlines follow the server's own date.
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_TYPE_ID, TICKET_OWNER, TICKET_CREATOR, TICKET_CLOSED, "
                            "TICKET_CREATED, TICKET_DUEBY) VALUES (1, 7, 7, 0, NOW(), %1)")
                 .arg(ADueBy));
        return Value(QStringLiteral("SELECT MAX(TICKET_ID) FROM TT_TICKETS"));
    }
    /// A task of the project; AState is "new", "changed", "active" or "completed".
    qint64 InsertTask(qint64 AProjectID, const QString &ADueBy, const QString &AState)
    {
        const bool completed = AState == QLatin1String("completed");
        // NOW() is fixed within one statement, so a new task gets equal creation and update times,
        // both two hours back. In the other states the update lies one hour after the creation,
        // and that difference is what makes an idle task inactive instead of new.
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
    void InsertProblem(qint64 ATaskID, const QString &AInfo, bool ASolved)
    {
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (TASK_ID, EX_INFO, EX_CLEARED, EX_TIMESTAMP) VALUES (%1, '%2', "
                            "%3, NOW())")
                 .arg(ATaskID)
                 .arg(AInfo)
                 .arg(ASolved ? 1 : 0));
    }
    // A deleted note keeps its row, which lets a test check that the count leaves it out.
    void InsertNote(qint64 ATaskID, bool ADeleted = false)
    {
        Exec(QStringLiteral("INSERT INTO TT_NOTES (TASK_ID, NOTE_TEXT, NOTE_DELETED) VALUES (%1, 'n', %2)")
                 .arg(ATaskID)
                 .arg(ADeleted ? 1 : 0));
    }
    void InsertDocument(qint64 ATaskID)
    {
        Exec(QStringLiteral("INSERT INTO TT_DOCS (TASK_ID, DOC_DELETED) VALUES (%1, 0)").arg(ATaskID));
    }
    void InsertEmail(qint64 ATaskID)
    {
        Exec(QStringLiteral("INSERT INTO EE_EMAILS (EE_TASK_ID, EE_DELETED) VALUES (%1, 0)").arg(ATaskID));
    }

    TDBC_TaskStatuses &Statuses() { return *FA->GetDBC<TDBC_TaskStatuses>(); }
};

using TaskStatuses = TaskStatusesDatabase;

TEST_F(TaskStatuses, ABatchComputesCountsIconMasksTextsAndStatuses)
{
    const QString today = QStringLiteral("CURDATE()");
    const QString yesterday = QStringLiteral("CURDATE() - INTERVAL 1 DAY");
    const QString soon = QStringLiteral("CURDATE() + INTERVAL 5 DAY");
    const QString later = QStringLiteral("CURDATE() + INTERVAL 9 DAY");
    const QString none = QStringLiteral("NULL");

    // Overdue but completed, so neither the overdue bit nor a deadline text appears. The mask is 8
    // for pending problems plus 1 for the note, 9 in all.
    const qint64 completedLate = InsertTask(InsertProject(yesterday), yesterday, QStringLiteral("completed"));
    InsertProblem(completedLate, QStringLiteral("Missing W-2"), false);
    InsertProblem(completedLate, QStringLiteral("Unsigned"), false);
    InsertNote(completedLate);
    // Due today gives 16, not the overdue 32, although the project's deadline was yesterday.
    const qint64 dueTodayProjectPast = InsertTask(InsertProject(yesterday), today, QStringLiteral("changed"));
    // Without a deadline of its own the task is judged by its project's, which passed yesterday,
    // hence 32.
    const qint64 projectPast = InsertTask(InsertProject(yesterday), none, QStringLiteral("active"));
    // Due in nine days while the project is due in five: the conflict shows up in the text, but
    // nothing is overdue and the mask stays 0.
    const qint64 pastProjectDeadline = InsertTask(InsertProject(soon), later, QStringLiteral("changed"));
    // The unsolved problem gives 8, the email and the document give 4 and 2 between them, and
    // yesterday's deadline gives 32, so the mask is 46. The solved problem raises the solved count
    // alone, and the deleted note adds neither bit nor count.
    const qint64 onePending = InsertTask(InsertProject(none), yesterday, QStringLiteral("new"));
    InsertProblem(onePending, QStringLiteral("Missing W-2"), false);
    InsertProblem(onePending, QStringLiteral("Old"), true);
    InsertEmail(onePending);
    InsertDocument(onePending);
    InsertNote(onePending, true);
    const qint64 threePending = InsertTask(InsertProject(none), none, QStringLiteral("new"));
    for (const char *info : {"A", "B", "C"})
        InsertProblem(threePending, QLatin1String(info), false);
    const qint64 untouched = InsertTask(InsertProject(none), none, QStringLiteral("new"));

    StatusCollector collector;
    auto ids = std::make_unique<TStdUniqueIdList>(16, true);
    for (qint64 id : {completedLate, dueTodayProjectPast, projectPast, pastProjectDeadline, onePending, threePending,
             untouched})
        ids->Add(id);
    // The request takes over the id list, so ids must not be used after this call.
    Statuses().SendToListener(collector.Listener(), std::move(ids), true, {}, QString(), {}, false);
    // Results arrive while the factory is polled, so the test waits for the finish notice before
    // reading the map. The size check that follows keeps a missing task from surfacing later as an
    // exception from at().
    ASSERT_TRUE(PollUntil(*FA, [&] { return collector.Finished == 1; }));
    ASSERT_EQ(collector.Records.size(), 7u);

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
        {projectPast, 32,
            "The task is past its project deadline. The task deadline is set past the project deadline.",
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
        // Adds the task id to a failure message, which tells the rows of the table apart.
        SCOPED_TRACE(c.Task);
        const TDBC_TaskStatusRecord &status = collector[c.Task];
        EXPECT_EQ(status.GetIconMask(), c.Mask);
        EXPECT_EQ(status.GetTaskProblems(), QLatin1String(c.Problems));
        EXPECT_EQ(status.GetProjectTaskStatus(), c.Status);
        // The text goes on with a time that depends on the run, so just its start is compared.
        EXPECT_TRUE(status.GetProjectTaskStatusDescription().startsWith(QLatin1String(c.StatusPrefix)))
            << status.GetProjectTaskStatusDescription().toStdString();
        EXPECT_EQ(status.GetProblemPendingCount(), c.Pending);
        EXPECT_EQ(status.GetProblemSolvedCount(), c.Solved);
        EXPECT_EQ(status.GetEmailCount(), c.Emails);
        EXPECT_EQ(status.GetDocumentCount(), c.Documents);
        EXPECT_EQ(status.GetNoteCount(), c.Notes);
    }
    EXPECT_EQ(collector[onePending].GetPendingProblemSolutions(), QStringLiteral("Missing W-2"));
    // The test does not rely on the order in which the server joins the problems: it splits the
    // text at the separator and sorts the parts.
    QStringList three = collector[threePending].GetPendingProblemSolutions().split(QStringLiteral(" | "));
    three.sort();
    EXPECT_EQ(three, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

TEST_F(TaskStatuses, WithCachingOffEveryRequestReadsTheDatabaseAndAMissingTaskRaises)
{
    const qint64 task = InsertTask(InsertProject(QStringLiteral("NULL")), QStringLiteral("NULL"), QStringLiteral("new"));
    InsertNote(task);
    // With caching on, a later request could answer from memory with the old count, and the test
    // would prove nothing about reading again.
    ASSERT_FALSE(Statuses().IsCaching());
    {
        // The handle is confined to this block, so the record with one note is released before the
        // second note is inserted.
        IDBC_ComputedRecord<TDBC_TaskStatusRecord> handle = Statuses().GetRecordIntf(task, false);
        ASSERT_TRUE(handle);
        EXPECT_FALSE(handle.RequiresUnlock()) << "a record read for the request is the handle's own";
        EXPECT_EQ(handle->GetNoteCount(), 1);
        EXPECT_EQ(handle->GetIconMask(), kTaskIconNotes);
    }
    InsertNote(task);
    // The mask tells whether there are notes, not how many, so the second note leaves it
    // unchanged. The count of 2 in the next check shows that the row was read anew.
    EXPECT_EQ(TDBC_TaskStatusRecord::GetIconMask(FA, ttPresent, false, task), kTaskIconNotes);
    Statuses().WithRecord(task, false, [](TDBC_TaskStatusRecord *ARecord) { EXPECT_EQ(ARecord->GetNoteCount(), 2); });

    try {
        // An id 1000 above the one just inserted has no row. The failure line after it is reached
        // if the call returns instead of raising.
        Statuses().GetRecordIntf(task + 1000, false);
        ADD_FAILURE() << "a task without a row";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Query returned no rows"));
    }
}

TEST_F(TaskStatuses, FutureSkippedAndUnsavedTasksAnswerWithoutTheDatabase)
{
    // Ids that have no row would raise if they were read.
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProjectTaskStatusDescription(FA, ttFuture, true, 999), QStringLiteral("FUTURE TASK"));
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProjectTaskStatusDescription(FA, ttSkipped, true, 999), QStringLiteral("SKIPPED TASK"));
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProjectTaskStatus(FA, ttFuture, true, 999), ptsFutureTask);
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProjectTaskStatus(FA, ttSkipped, true, 999), ptsSkippedTask);
    // A present task with id 0 has not been saved yet. It counts as new, and no row is looked up
    // for it.
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProjectTaskStatus(FA, ttPresent, true, 0), ptsNewTask);
    EXPECT_EQ(TDBC_TaskStatusRecord::GetIconMask(FA, ttFuture, true, 999), 0);
    EXPECT_EQ(TDBC_TaskStatusRecord::GetTaskProblems(FA, ttSkipped, true, 999), QString());
    EXPECT_EQ(TDBC_TaskStatusRecord::GetProblemPendingCount(FA, ttPresent, true, 0), 0);

    // Id 0 as a request delivers one blank computed status.
    StatusCollector collector;
    // No polling follows this call: the blank status and the finish notice have both been
    // delivered by the time it returns.
    Statuses().SendToListener(collector.Listener(), 0, {}, {}, false);
    ASSERT_EQ(collector.Records.size(), 1u);
    EXPECT_EQ(collector[0].GetProjectTaskStatusDescription(), QStringLiteral("NEW: Task has not yet been worked on"));
    EXPECT_EQ(collector.Finished, 1);
}

TEST_F(TaskStatuses, ComputedRecordsCannotBeWritten)
{
    std::unique_ptr<TDBC_Record> record = Statuses().CreateDatabaseRecord();
    auto &status = static_cast<TDBC_TaskStatusRecord &>(*record);
    // The lambdas hold status by reference, and record keeps it alive through the loop. The
    // expected message names the operation, so a refusal raised by a different method would fail
    // the comparison.
    for (const auto &[name, write] : std::vector<std::pair<const char *, std::function<void()>>> {
             {"TDBC_ComputedRecord.NotifyDBC_Insert is not allowed", [&] { status.NotifyDBC_Insert(this, false); }},
             {"TDBC_ComputedRecord.NotifyDBC_Update is not allowed", [&] { status.NotifyDBC_Update(this, true); }},
             {"TDBC_ComputedRecord.NotifyDBC_Delete is not allowed", [&] { status.NotifyDBC_Delete(this, false); }}}) {
        try {
            write();
            ADD_FAILURE() << name;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QLatin1String(name));
        }
    }
}

} // namespace
