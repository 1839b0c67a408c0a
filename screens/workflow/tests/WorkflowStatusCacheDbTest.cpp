// The task and project status caches against the real server with two workstations: switched on by
// their consumers, batches, counts following notes, task, project and problem changes (through the
// recompute thread), a change made on one workstation reaching the statuses cached on the other, the
// updater and the screen tips.
#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/grids/GridViewComputedWorkflowStatuses.h"
#include "records/WorkflowServices.h"
#include "records/notes/ClassDBC_NoteRecord.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/WorkflowRegistration.h"
#include "screens/workflow/ClassDBC_ProjectStatusesGuiHelper.h"
#include "testsupport/PrintQt.h"

#include "foundation/core/DateTime.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>

using namespace bcv;
using namespace bcv::test;

namespace {

// Fixture for two workstations, FA and FB, on one database. Tests insert rows by plain SQL, wait
// until both have polled them, switch caching on and then change records through FA, so whatever
// shows up in FB's caches has travelled through the database.
class TaskStatusCacheDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override
    {
        RegisterWorkflowRecords();
        RegisterNoteAndProblemRecords();
    }
    QStringList Tables() const override
    {
        // Projects live in TT_TICKETS, tasks in TT_TASKS and problems in TT_EXCEPTIONS, as the
        // insert helpers below show.
        return {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_TICKETS"),
            QStringLiteral("TT_TASKS"), QStringLiteral("TT_EXCEPTIONS"), QStringLiteral("TT_DOCS"),
            QStringLiteral("EE_EMAILS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_EXCEPTION_TYPES"),
            QStringLiteral("TT_EXCEPTION_CATEGORIES")};
    }
    void SetUp() override
    {
        RecordsDatabase::SetUp();
        // Subscribed before a test inserts anything, since WaitUntilPolled searches these
        // listeners for the insert and would time out on one that was delivered earlier.
        FA->Subscribe(FPolledOnA.Listener(), Mask({etTask, etProblem}));
        FB->Subscribe(FPolledOnB.Listener(), Mask({etTask, etProblem}));
    }
    void TearDown() override
    {
        // A workstation is null when the base set-up stopped before creating it.
        for (TDBC_Factory *workstation : {FA, FB})
            if (workstation) {
                // One StopCaching removes one consumer and the cache stays on until the last is
                // gone, so a test that ended early with several StartCaching calls open needs the
                // loop.
                while (workstation->GetDBC<TDBC_TaskStatuses>()->IsCaching())
                    TDBC_TaskStatusesGuiHelper::StopCaching(*workstation->GetDBC<TDBC_TaskStatuses>());
                while (workstation->GetDBC<TDBC_ProjectStatuses>()->IsCaching())
                    TDBC_ProjectStatusesGuiHelper::StopCaching(*workstation->GetDBC<TDBC_ProjectStatuses>());
            }
        RecordsDatabase::TearDown();
        TWF_Services::InstallNotesAndProblems(nullptr);
    }
    void WaitForWrites() override
    {
        // Only FA's pools are drained here because the tests write their records through FA; FB
        // just reads what it polls.
        FA->GetDBC<TDBC_Notes>()->ThreadPool()->WaitForThreads();
        FA->GetDBC<TDBC_Problems>()->ThreadPool()->WaitForThreads();
        FA->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
        RecordsDatabase::WaitForWrites();
    }

    qint64 Value(const QString &ASql) const
    {
        // A query without rows gives -1, which cannot be mistaken for a count or a generated key.
        // Text that is not a number gives 0, as toLongLong does.
        const QStringList values = QueryColumn(ASql);
        return values.isEmpty() ? -1 : values.first().toLongLong();
    }
    // Creates a new project with exactly one open task and returns the task's id. Two calls
    // therefore give two tasks in two projects, which is why the project texts expected below
    // speak of "1 open task" or "1 completed task".
    qint64 InsertTask()
    {
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_TYPE_ID, TICKET_OWNER, TICKET_CREATOR, TICKET_CLOSED, "
                            "TICKET_CREATED) VALUES (1, 7, 7, 0, NOW())"));
        // The new key is read back as the highest one, which holds only while nothing else inserts
        // into the table between the two statements.
        const qint64 project = Value(QStringLiteral("SELECT MAX(TICKET_ID) FROM TT_TICKETS"));
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TICKET_ID, TICKET_TYPE_ID, TASK_OWNER, TASK_SEQ, TASK_COMPLETED, "
                            "TASK_ACTIVE, TASK_CREATED, TASK_UPDATED) VALUES (%1, 1, 7, 1, 0, 0, NOW(), NOW())")
                 .arg(project));
        const qint64 task = Value(QStringLiteral("SELECT MAX(TASK_ID) FROM TT_TASKS"));
        WaitUntilPolled(etTask, task);
        return task;
    }
    /// Rows inserted by statements reach both workstations by polling; the tests start once they have,
    /// so that a late delivery does not fall into what they count.
    void WaitUntilPolled(TDBC_EntityType AEntityType, qint64 AID)
    {
        // Type, id and transaction kind must all match, so an update of the same row or an equal
        // id of another entity type does not end the wait.
        const auto seen = [&](const TRecordingListener &AListener) {
            for (const TDBC_MonitorTransaction &mt : AListener.Transactions())
                if (mt.EntityType == AEntityType && mt.EntityID == AID && mt.TransactionType == ttInsert)
                    return true;
            return false;
        };
        EXPECT_TRUE(PollUntil(*FA, [&] { return seen(FPolledOnA); }));
        EXPECT_TRUE(PollUntil(*FB, [&] { return seen(FPolledOnB); }));
    }
    qint64 ProjectOf(qint64 ATaskID) const
    {
        return Value(QStringLiteral("SELECT TICKET_ID FROM TT_TASKS WHERE TASK_ID=%1").arg(ATaskID));
    }
    /// Switches project caching on at the workstation and waits until the project's status is cached.
    static void CacheProjectStatus(TDBC_Factory *AWorkstation, qint64 AProjectID)
    {
        TDBC_ProjectStatuses &statuses = *AWorkstation->GetDBC<TDBC_ProjectStatuses>();
        // Starting only when caching is off keeps this helper to a single consumer, however many
        // projects a test caches.
        if (!statuses.IsCaching())
            TDBC_ProjectStatusesGuiHelper::StartCaching(statuses);
        // The returned handle is dropped at once; the call is made for its side effect, the
        // background load that a miss requests. A failed ASSERT below leaves only this helper, and
        // the calling test goes on.
        statuses.GetRecordIntf(AProjectID, false);
        ASSERT_TRUE(PollUntil(*AWorkstation, [&] { return statuses.HasRecord(AProjectID); }));
    }
    /// The cached project's status text and icon mask, "-" when it is not cached.
    static QString CachedProject(TDBC_Factory *AWorkstation, qint64 AProjectID)
    {
        // The handle lives only for this call and the text is copied out of it, so the cache is
        // not kept locked between two polls. Text and mask are taken from the same handle and so
        // belong to the same state of the record.
        IDBC_ComputedRecord<TDBC_ProjectStatusRecord> handle
            = AWorkstation->GetDBC<TDBC_ProjectStatuses>()->GetRecordIntf(AProjectID, false);
        return handle ? QStringLiteral("%1|%2").arg(handle->GetProjectStatus()).arg(handle->GetIconMask())
                      : QStringLiteral("-");
    }
    qint64 InsertProblem(qint64 ATaskID)
    {
        // EX_CLEARED 0 makes the problem a pending one, so a status loaded afterwards carries the
        // pending-problems icon.
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (TASK_ID, EX_INFO, EX_CLEARED, EX_TIMESTAMP) VALUES (%1, "
                            "'Missing W-2', 0, NOW())")
                 .arg(ATaskID));
        const qint64 problem = Value(QStringLiteral("SELECT MAX(EX_ID) FROM TT_EXCEPTIONS"));
        WaitUntilPolled(etProblem, problem);
        return problem;
    }

    static TDBC_TaskStatuses &Statuses(TDBC_Factory *AWorkstation)
    {
        return *AWorkstation->GetDBC<TDBC_TaskStatuses>();
    }
    /// Switches caching on at the workstation and waits until the task's status is cached.
    void CacheStatus(TDBC_Factory *AWorkstation, qint64 ATaskID)
    {
        TDBC_TaskStatuses &statuses = Statuses(AWorkstation);
        // A second call for another task finds caching on and adds no consumer. It must be another
        // task, because the next check expects a miss.
        if (!statuses.IsCaching())
            TDBC_TaskStatusesGuiHelper::StartCaching(statuses);
        EXPECT_FALSE(statuses.GetRecordIntf(ATaskID, false)) << "a status not cached yet is loaded in the background";
        ASSERT_TRUE(PollUntil(*AWorkstation, [&] { return statuses.HasRecord(ATaskID); }));
    }
    /// A field of the cached status; -1 when it is not cached.
    static qint32 Cached(TDBC_Factory *AWorkstation, qint64 ATaskID, qint32 (TDBC_TaskStatusRecord::*AGet)() const)
    {
        // AGet picks the getter, so one helper serves the counts and the icon mask. The -1 for a
        // missing record matters to callers that wait for a count of 0: a status that is not
        // cached does not satisfy them.
        IDBC_ComputedRecord<TDBC_TaskStatusRecord> handle = Statuses(AWorkstation).GetRecordIntf(ATaskID, false);
        return handle ? (handle.Record()->*AGet)() : -1;
    }
    static qint32 CachedStatus(TDBC_Factory *AWorkstation, qint64 ATaskID)
    {
        // Separate from Cached because this getter returns an enumeration, which does not fit the
        // qint32 member pointer taken there.
        IDBC_ComputedRecord<TDBC_TaskStatusRecord> handle = Statuses(AWorkstation).GetRecordIntf(ATaskID, false);
        return handle ? qint32(handle->GetProjectTaskStatus()) : -1;
    }
    // Kept apart from FOnA and FOnB, which the tests subscribe themselves, so that the inserts
    // awaited here do not mix with the announcements a test counts.
    TRecordingListener FPolledOnA, FPolledOnB;

    int StatusUpdates(const TRecordingListener &AListener, qint64 ATaskID) const
    {
        // Each comparison adds 0 or 1, so only updates of this one task's status are counted.
        int count = 0;
        for (const TDBC_MonitorTransaction &mt : AListener.Transactions())
            count += mt.TransactionType == ttUpdate && mt.EntityType == etTaskStatus && mt.EntityID == ATaskID;
        return count;
    }
};

using TaskStatusCache = TaskStatusCacheDatabase;

TEST_F(TaskStatusCache, CachingIsOnWhileAConsumerIsAttachedAndAMissingStatusIsRequestedOnce)
{
    const qint64 task = InsertTask();
    TDBC_TaskStatuses &statuses = Statuses(FA);
    auto *frame1 = reinterpret_cast<TfraBase *>(0x10);
    auto *frame2 = reinterpret_cast<TfraBase *>(0x20);
    EXPECT_FALSE(statuses.IsCaching());
    // Three consumers now hold the cache: two frames and one plain StartCaching. They are taken
    // off one by one at the end of the test.
    TDBC_TaskStatusesGuiHelper::AttachFrame(statuses, frame1);
    TDBC_TaskStatusesGuiHelper::AttachFrame(statuses, frame2);
    TDBC_TaskStatusesGuiHelper::StartCaching(statuses);
    ASSERT_TRUE(statuses.IsCaching());

    // Subscribed before the first miss, so the single load that follows is sure to be recorded.
    FA->Subscribe(FOnA.Listener(), Mask({etTaskStatus}));
    EXPECT_FALSE(statuses.GetRecordIntf(task, false));
    EXPECT_FALSE(statuses.GetRecordIntf(task, false)) << "the second miss requests nothing more";
    ASSERT_TRUE(PollUntil(*FA, [&] { return statuses.HasRecord(task); }));
    // Lets outstanding work finish before counting; without it, a second announcement still on its
    // way would go unnoticed and the count of 1 would prove nothing.
    FA->WaitForDBCs();
    EXPECT_EQ(StatusUpdates(FOnA, task), 1) << "one load, announced once in this process";
    {
        // The inner block releases the handle, and with it the cache lock, before the test calls
        // into the cache again.
        IDBC_ComputedRecord<TDBC_TaskStatusRecord> handle = statuses.GetRecordIntf(task, false);
        ASSERT_TRUE(handle);
        EXPECT_TRUE(handle.RequiresUnlock()) << "a cached record is handed out under the cache lock";
    }
    // An editor asking with loading gets a record read now, which stays out of the cache.
    const qint64 other = InsertTask();
    IDBC_ComputedRecord<TDBC_TaskStatusRecord> loaded = statuses.GetRecordIntf(other, true);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded.RequiresUnlock());
    EXPECT_FALSE(statuses.HasRecord(other));

    // After these two removals frame2 alone is left, which has to be enough to keep both the
    // caching and the loaded record.
    TDBC_TaskStatusesGuiHelper::DetachFrame(statuses, frame1);
    TDBC_TaskStatusesGuiHelper::StopCaching(statuses);
    EXPECT_TRUE(statuses.IsCaching());
    EXPECT_TRUE(statuses.HasRecord(task));
    TDBC_TaskStatusesGuiHelper::DetachFrame(statuses, frame2);
    EXPECT_FALSE(statuses.IsCaching()) << "the last consumer frees the cache";
    EXPECT_FALSE(statuses.HasRecord(task));
}

TEST_F(TaskStatusCache, ABatchLoadsTheMissingStatusesOfAGridTogetherAndTheColumnsReadThem)
{
    const qint64 t1 = InsertTask(), t2 = InsertTask(), t3 = InsertTask();
    TDBC_TaskStatuses &statuses = Statuses(FA);
    TGridViewComputedWorkflowStatuses columns(FA);
    EXPECT_FALSE(columns.FindTaskStatus(t1)) << "with caching off the columns read nothing";

    TDBC_TaskStatusesGuiHelper::StartCaching(statuses);
    // The counter may already be above zero from earlier lookups, so the test compares against
    // this starting value.
    const quint64 pending = ColumnValues::PendingFallbackCount();
    // Opened twice to test nesting: the depth goes 1, 2, then back to 1 at the first end and 0 at
    // the second, and only the last step may send the collected requests.
    statuses.BeginLoadingFromCache();
    statuses.BeginLoadingFromCache();
    for (qint64 id : {t1, t2, t3})
        EXPECT_FALSE(columns.FindTaskStatus(id));
    statuses.EndLoadingFromCache();
    EXPECT_EQ(ColumnValues::PendingFallbackCount(), pending + 3) << "each miss counts as a pending cell";
    // Gives a request sent too early the time to finish, so that the record's absence really shows
    // nothing was asked for.
    FA->WaitForDBCs();
    EXPECT_FALSE(statuses.HasRecord(t1)) << "nothing is requested before the outermost end";
    statuses.EndLoadingFromCache();
    ASSERT_TRUE(
        PollUntil(*FA, [&] { return statuses.HasRecord(t1) && statuses.HasRecord(t2) && statuses.HasRecord(t3); }));

    std::optional<TGridViewTaskStatus> status = columns.FindTaskStatus(t2);
    ASSERT_TRUE(status);
    // The task has no notes, documents, emails, problems or deadline, hence the plain new-task
    // status and an empty icon mask.
    EXPECT_EQ(status->ProjectTaskStatus, qint32(ptsNewTask));
    EXPECT_EQ(status->ProjectTaskStatusDescription, QStringLiteral("NEW: Task has not yet been worked on"));
    EXPECT_EQ(status->IconMask, 0);
}

// One long scenario in which every step starts from the state the previous one left: the note
// count goes 0, 1, 0, the pending problem becomes a solved one, the task is completed and finally
// the project gets a deadline. Steps cannot be reordered without changing the expected masks and
// texts. FA and FB are polled separately since each has a cache of its own.
TEST_F(TaskStatusCache, NotesProblemsAndTaskChangesOnOneWorkstationReachTheStatusesCachedOnTheOther)
{
    const qint64 task = InsertTask();
    // Inserted before caching starts, so the first load already includes the problem and the note
    // step begins from a known mask.
    const qint64 problem = InsertProblem(task);
    const qint64 project = ProjectOf(task);
    CacheStatus(FA, task);
    CacheStatus(FB, task);
    CacheProjectStatus(FB, project);
    EXPECT_EQ(CachedProject(FB, project), QStringLiteral("INACTIVE: 1 open task|%1").arg(kProjectIconPendingProblems));
    ASSERT_EQ(Cached(FB, task, &TDBC_TaskStatusRecord::GetIconMask), kTaskIconPendingProblems);

    // This subscription serves the failure messages: when a wait on FB times out, they list the
    // note transactions that did arrive.
    FB->Subscribe(FOnB.Listener(), Mask({etNote}));
    // A note on A: both counts move from the notification alone.
    TExtRichText text;
    text.PlainText = QStringLiteral("Called the client");
    const qint64 note = TDBC_NoteRecord::CreateNewNoteForTask(FA, text, 0, task, 0, 0, 0, Session(), this, nullptr);
    ASSERT_TRUE(PollUntil(*FA, [&] { return Cached(FA, task, &TDBC_TaskStatusRecord::GetNoteCount) == 1; }));
    EXPECT_EQ(Cached(FA, task, &TDBC_TaskStatusRecord::GetIconMask), kTaskIconPendingProblems | kTaskIconNotes);
    ASSERT_TRUE(PollUntil(*FB, [&] { return Cached(FB, task, &TDBC_TaskStatusRecord::GetNoteCount) == 1; }))
        << FOnB.Lines().join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(Cached(FB, task, &TDBC_TaskStatusRecord::GetIconMask), kTaskIconPendingProblems | kTaskIconNotes);

    // Editing the note's text changes no count; deleting it lowers it again.
    {
        // SetIdentityValue names the row and ExecSelect reads its stored values before one is
        // changed. If the text edit were wrongly counted as another note, the count would run 1,
        // 2, 1 and the waits for 0 below would time out.
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_Notes>()->CreateDatabaseRecord();
        row->SetIdentityValue(note);
        row->ExecSelect();
        row->SetStringByName(QStringLiteral("NOTE_TEXT"), QStringLiteral("Called twice"));
        row->NotifyDBC_Update(this);
        row->NotifyDBC_Delete(this);
    }
    ASSERT_TRUE(PollUntil(*FA, [&] { return Cached(FA, task, &TDBC_TaskStatusRecord::GetNoteCount) == 0; }));
    ASSERT_TRUE(PollUntil(*FB, [&] { return Cached(FB, task, &TDBC_TaskStatusRecord::GetNoteCount) == 0; }))
        << FOnB.Lines().join(QStringLiteral("; ")).toStdString();

    // Solving the problem on A reloads the status through the recompute thread on both.
    {
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_Problems>()->CreateDatabaseRecord();
        row->SetIdentityValue(problem);
        row->ExecSelect();
        static_cast<TDBC_ProblemRecord &>(*row).SetProblemStatus(true);
        row->NotifyDBC_Update(this);
    }
    ASSERT_TRUE(PollUntil(*FA, [&] { return Cached(FA, task, &TDBC_TaskStatusRecord::GetProblemPendingCount) == 0; }));
    // Checked without a further wait because one reload brings both counts: pending 1 to 0 and
    // solved 0 to 1. With the note deleted as well, no icon bit is left.
    EXPECT_EQ(Cached(FA, task, &TDBC_TaskStatusRecord::GetProblemSolvedCount), 1);
    EXPECT_EQ(Cached(FA, task, &TDBC_TaskStatusRecord::GetIconMask), 0);
    ASSERT_TRUE(PollUntil(*FB, [&] { return Cached(FB, task, &TDBC_TaskStatusRecord::GetProblemPendingCount) == 0; }));

    // The task completed on A: B's status follows the polled task row without a status query.
    {
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_Tasks>()->CreateDatabaseRecord();
        row->SetIdentityValue(task);
        row->ExecSelect();
        auto &taskRow = static_cast<TDBC_TaskRecord &>(*row);
        taskRow.SetTaskIsCompleted(true);
        taskRow.SetTaskCompletedTimeStampUtc(FA->ServerTimeManager()->GetServerTimeNowUTC());
        row->NotifyDBC_Update(this);
    }
    ASSERT_TRUE(PollUntil(*FB, [&] { return CachedStatus(FB, task) == qint32(ptsCompletedTask); }));
    // The project's status is read again once the recompute thread runs.
    ASSERT_TRUE(PollUntil(*FB, [&] {
        return CachedProject(FB, project) == QStringLiteral("IDLE: 1 completed task|%1").arg(kProjectIconIdle);
    })) << CachedProject(FB, project).toStdString();

    // The result is a value of its own, so it stays usable after the temporary column object is
    // gone. The solved count of 1 comes from the problem solved earlier in this test.
    std::optional<TGridViewProjectStatus> column = TGridViewComputedWorkflowStatuses(FB).FindProjectStatus(project);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->ProjectStatus, QStringLiteral("IDLE: 1 completed task"));
    EXPECT_EQ(column->ProjectProblemSolvedCount, 1);

    // A deadline set on A reaches B's project status from the polled project row.
    {
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_Projects>()->CreateDatabaseRecord();
        row->SetIdentityValue(project);
        row->ExecSelect();
        // Rounding down removes the time of day, for example 45000.75 becomes 45000.0, so the
        // deadline is today's date at midnight.
        row->SetDateTimeOrZeroByIndex(FA->GetDBC<TDBC_Projects>()->IDX_TICKET_DUEBY,
            std::floor(QDateTimeToDateTime(QDateTime::currentDateTime())));
        row->NotifyDBC_Update(this);
    }
    // The text stays the same and only the mask changes: the due-today icon is expected in place
    // of the idle one, not beside it.
    ASSERT_TRUE(PollUntil(*FB, [&] {
        return CachedProject(FB, project) == QStringLiteral("IDLE: 1 completed task|%1").arg(kProjectIconDueToday);
    })) << CachedProject(FB, project).toStdString();
    IDBC_ComputedRecord<TDBC_TaskStatusRecord> onB = Statuses(FB).GetRecordIntf(task, false);
    ASSERT_TRUE(onB);
    EXPECT_TRUE(onB->GetProjectTaskStatusDescription().startsWith(QStringLiteral("COMPLETE: on ")))
        << onB->GetProjectTaskStatusDescription().toStdString();
}

TEST_F(TaskStatusCache, RecomputationsOfOneTaskCoalesceAndWaitForTheWorkflowLock)
{
    const qint64 task = InsertTask();
    CacheStatus(FA, task);
    // Lets the announcement of the first load pass before the listener is attached; otherwise it
    // could be counted as a recomputation.
    FA->WaitForDBCs();
    FA->Subscribe(FOnA.Listener(), Mask({etTaskStatus}));
    // The test reaches the manager through the consumer routine that hands it over.
    TDBC_ComputedRecordsManager *manager = nullptr;
    // This also adds a consumer, which the EndCaching at the end of the test takes off again. The
    // manager pointer is used only between the two.
    Statuses(FA).BeginCaching({}, [&](TDBC_ComputedRecordsManager &AManager) { manager = &AManager; });
    ASSERT_TRUE(manager);
    const int batches = manager->RecomputeBatchCount();
    {
        // Held until the end of the block; leaving it releases the workflow lock and lets the
        // waiting recomputation go ahead.
        std::shared_ptr<IAtomicMutex> workflow = FA->GetWorkFlowAtomicMutex();
        for (int i = 0; i < 10; ++i)
            manager->Recompute(task);
        // Here running out of time is the passing result, so this step takes the whole time limit
        // on every good run.
        EXPECT_FALSE(PollUntil(
            *FA, [&] { return manager->RecomputeBatchCount() > batches; }, 2500))
            << "no recomputation while a workflow operation runs";
    }
    ASSERT_TRUE(PollUntil(*FA, [&] { return StatusUpdates(FOnA, task) >= 1; }));
    FA->WaitForDBCs();
    // Relative to the count taken before the requests: from 0 it must be 1, not 10. The wait just
    // above ensures that a second batch would have been seen.
    EXPECT_EQ(manager->RecomputeBatchCount(), batches + 1);
    EXPECT_EQ(StatusUpdates(FOnA, task), 1) << "ten requests, one reload";
    Statuses(FA).EndCaching();
}

TEST_F(TaskStatusCache, TheUpdaterRefreshesItsEditorOnceForABurstOfItsTasksChanges)
{
    const qint64 task = InsertTask(), other = InsertTask();
    CacheStatus(FA, task);
    CacheStatus(FA, other);
    int updates = 0;
    // The first function tells the updater which task its editor shows, the second stands for the
    // editor's refresh and only counts.
    TDBC_TaskStatusUpdater updater(
        FA, [task] { return task; }, [&] { ++updates; });
    TDBC_ComputedRecordsManager *manager = nullptr;
    Statuses(FA).BeginCaching({}, [&](TDBC_ComputedRecordsManager &AManager) { manager = &AManager; });
    // Three notifications for the watched task and one for another in between. Exactly one refresh
    // is expected, so the three must merge despite the interruption and the other task must add
    // none.
    for (qint64 id : {task, task, other, task}) {
        // The handle goes out of scope on each pass, releasing the cache lock before the next
        // lookup. It is used without a null check because CacheStatus has already waited for both
        // tasks.
        IDBC_ComputedRecord<TDBC_TaskStatusRecord> handle = Statuses(FA).GetRecordIntf(id, false);
        manager->NotifyRecordUpdated(handle.Record());
    }
    ASSERT_TRUE(PollUntil(*FA, [&] { return updates > 0; }));
    FA->WaitForDBCs();
    EXPECT_EQ(updates, 1);
    Statuses(FA).EndCaching();
}

TEST(TaskStatusTips, OneTipPerIconMaskWithTheDeadlineFirst)
{
    TdmTaskStatus *tips = TScreenTipRepositoryDataModule::GetDataModule<TdmTaskStatus>();
    // Masks 0 to 47: the four low bits give 16 combinations, each with no deadline icon, due today
    // (16 to 31) or past deadline (32 to 47). Mask 13 is 8 + 4 + 1 and so names three things; 47
    // is 32 + 15, the past deadline with all four.
    EXPECT_EQ(tips->strRepository.Count(), 48);
    EXPECT_EQ(TdmTaskStatus::TipText(0), QString());
    EXPECT_EQ(TdmTaskStatus::TipText(13), QStringLiteral("This task has pending problems, has emails, has notes"));
    EXPECT_EQ(TdmTaskStatus::TipText(2), QStringLiteral("This task has documents"));
    for (int mask = 16; mask < 48; ++mask)
        EXPECT_TRUE(TdmTaskStatus::TipText(mask).startsWith(
            mask < 32 ? QStringLiteral("This task is due today") : QStringLiteral("This task is past deadline")))
            << mask;
    EXPECT_EQ(TdmTaskStatus::TipText(47),
        QStringLiteral("This task is past deadline, has pending problems, has emails, has documents, has notes"));
    // The 5 is a task status value and not an icon mask; this module looks its hint up by status.
    EXPECT_EQ(TScreenTipRepositoryDataModule::GetDataModule<TdmProjectTaskStatus>()->GetHintText(Variant(qint32(5))),
        QStringLiteral("This task has been completed"));
}

TEST(ProjectStatusTips, OneTipPerProjectIconMask)
{
    EXPECT_EQ(TScreenTipRepositoryDataModule::GetDataModule<TdmProjectStatus>()->strRepository.Count(), 192);
    EXPECT_EQ(TdmProjectStatus::TipText(0), QString());
    EXPECT_EQ(TdmProjectStatus::TipText(kProjectIconFuture), QStringLiteral("This project has not yet occurred"));
    // The parts of a tip have a fixed order, whatever order the bits are combined in: the deadline
    // comes before the missing active tasks, and the notes come last.
    EXPECT_EQ(TdmProjectStatus::TipText(kProjectIconIdle | kProjectIconDueToday | kProjectIconNotes),
        QStringLiteral("This project is due today, has no active tasks, has notes"));
}

} // namespace
