// Projects and tasks against the real server: creation with the first task, task changes and the
// owners' priorities, project completion, deletion and reassignment, the recurrent successors of the
// workflow job, and a project's task list.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "records/WorkflowServices.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "records/offices/ClassDBC_OrgLinkUsers.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskInstructions.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/WorkflowRegistration.h"
#include "security/DBC_UserActionRecord.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Records what the workflow asked of notes, problems and billing.
struct ServiceCalls {
    // Guards Calls, because workflow writes may reach the services from worker threads while the
    // test thread takes the list.
    std::mutex Lock;
    QStringList Calls;
    void Add(const QString &ACall)
    {
        std::lock_guard guard(Lock);
        Calls << ACall;
    }
    // Hands over the list and empties it under one lock, so the next check sees just the calls
    // made since. With a copy and a separate clear, a call arriving between the two would be lost.
    QStringList Take()
    {
        std::lock_guard guard(Lock);
        return std::exchange(Calls, {});
    }
};

// One list shared by both recording services and the tests, since the services themselves are
// handed over to TWF_Services. Being static, it outlives a single test, which is why SetUp empties
// it.
ServiceCalls &Calls()
{
    static ServiceCalls calls;
    return calls;
}

// Notes down the call and writes no row, so tests can check what the workflow asked for without
// note or problem tables. Creating a note answers 0 instead of an id.
class RecordingNotesAndProblems : public IWF_NotesAndProblems
{
public:
    void SolveProblemsByTask(TDBC_Factory *, qint64 ATaskID, const TWF_WriteFrame &) override
    {
        Calls().Add(QStringLiteral("solve %1").arg(ATaskID));
    }
    qint64 CreateNewNoteForTask(TDBC_Factory *, const TExtRichText &ANote, qint64, qint64 ATaskID, qint64, qint64,
        qint64, const TWF_WriteFrame &) override
    {
        // The text is recorded as passed, surrounding blanks included, so a test can tell whether
        // the workflow trimmed it.
        Calls().Add(QStringLiteral("task note %1 %2").arg(ATaskID).arg(ANote.PlainText));
        return 0;
    }
    qint64 CreateNewNoteForProject(
        TDBC_Factory *, const TExtRichText &ANote, qint64, qint64 AProjectID, qint64, const TWF_WriteFrame &) override
    {
        Calls().Add(QStringLiteral("project note %1 %2").arg(AProjectID).arg(ANote.PlainText));
        return 0;
    }
};

class RecordingBilling : public IWF_Billing
{
public:
    void CreateInvoiceOnCreateProject(TDBC_Factory *, qint64 AProjectID, qint64, qint64, qint64, qint64, qint64, qint64,
        qint64, const TWF_WriteFrame &) override
    {
        Calls().Add(QStringLiteral("invoice %1").arg(AProjectID));
    }
};

/// Project templates 1 "Annual review" (first task; steps 7, 4, 9, 5 in that order, step 7 owned by
/// user 7), 2 "Payroll" (helper task) and 3 "Empty" (first task, no steps). Users 7 (the session) and 9.
class WorkflowProjectsDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterWorkflowRecords(); }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_TICKETS"),
            QStringLiteral("TT_TASKS"), QStringLiteral("TT_TICKET_INSTRUCTIONS"), QStringLiteral("TT_ACTIONS")};
    }
    void PrepareTables() override
    {
        Exec(QStringLiteral(
            "INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_CREATE_FIRST_TASK, "
            "TICKET_TYPE_AUTOCREATE_HELPER_TASK, TICKET_TYPE_DISABLED, TICKET_TYPE_DELETED) VALUES "
            "(1, 'Annual review', 1, 0, 0, 0), (2, 'Payroll', 1, 1, 0, 0), (3, 'Empty', 1, 0, 0, 0)"));
        // The step ids 7, 4, 9, 5 do not rise with TASK_TYPE_ORDER, so code that sorted the steps
        // by id would be caught. Step 9 has no default manager, which the task list test shows as
        // owner 0.
        Exec(QStringLiteral("INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
                            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED, TASK_TYPE_OWNER_TYPE, TASK_TYPE_DEFAULT_MANAGER) "
                            "VALUES (7, 1, 'Collect', 1, 0, 0, 0, 7), (4, 1, 'Prepare', 2, 0, 0, 0, 7), "
                            "(9, 1, 'Review', 3, 0, 0, 1, NULL), (5, 1, 'File', 4, 0, 0, 0, 9), "
                            "(20, 2, 'Pay', 1, 0, 0, 0, 7)"));
        // Step 4 goes back to step 7 on failure. The template test needs this link twice: it
        // blocks the deletion of step 7, and in a copy of the template it must lead to the copied
        // step.
        Exec(QStringLiteral("UPDATE TT_TASK_TYPES SET TASK_TYPE_ON_FAILURE=7 WHERE TASK_TYPE_ID=4"));
    }
    void SetUp() override
    {
        // The recorders are in place before the base sets up the database, so work started there
        // already meets them. Calls left over from an earlier test are dropped first.
        TWF_Services::InstallNotesAndProblems(std::make_unique<RecordingNotesAndProblems>());
        TWF_Services::InstallBilling(std::make_unique<RecordingBilling>());
        Calls().Take();
        RecordsDatabase::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the recorders go last, so whatever the base still finishes while
        // tearing down finds them installed.
        RecordsDatabase::TearDown();
        TWF_Services::InstallNotesAndProblems(nullptr);
        TWF_Services::InstallBilling(nullptr);
    }
    void WaitForWrites() override
    {
        // Waits from cause to effect: first for the workflow locks, then for the thread pools of
        // projects and tasks, then for whatever the base waits for. Looking at the pools first
        // could find them idle while an operation holding the lock had yet to queue its work.
        FA->WaitForAtomicMutexes();
        FA->GetDBC<TDBC_Projects>()->ThreadPool()->WaitForThreads();
        FA->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
        RecordsDatabase::WaitForWrites();
    }

    /// Runs a workflow write as a screen does: under the workflow lock, without a worker; returns when
    /// the whole cascade and its audit records are written.
    void Run(const std::function<void(const TWF_WriteFrame &AFrame)> &AOperation)
    {
        // The frame takes the workflow lock for the whole operation and passes it down, so nested
        // writes run under the lock already held.
        TWF_WriteFrame frame {Session(), this, nullptr, FA->GetWorkFlowAtomicMutex()};
        AOperation(frame);
        // The frame's hold on the lock must end before the wait, because WaitForWrites waits for
        // the atomic mutexes and would otherwise wait for this very frame.
        frame.AtomicMutex.reset();
        WaitForWrites();
    }

    // Sorted by id, so the codes come in the order in which the audit rows were inserted.
    QStringList ActionTypes() const
    {
        return QueryColumn(QStringLiteral("SELECT ACTION_TYPE FROM TT_ACTIONS ORDER BY ACTION_ID"));
    }
    /// "id:owner:priority" of the open tasks of the owner, by priority.
    QStringList Priorities(qint64 AOwnerID) const
    {
        // The id breaks ties, so two tasks sharing a place still come out in a fixed order.
        // Completed tasks are left out, as they hold no place in the list.
        return QueryColumn(QStringLiteral("SELECT CONCAT(TASK_ID, ':', TASK_SEQ) FROM TT_TASKS WHERE TASK_OWNER=%1 "
                                          "AND TASK_COMPLETED=0 ORDER BY TASK_SEQ, TASK_ID")
                               .arg(AOwnerID));
    }
    // Gives the first value as a number, or -1 when the query finds no row, so a missing row is
    // not mistaken for a count of 0.
    qint64 Value(const QString &ASql) const
    {
        const QStringList values = QueryColumn(ASql);
        return values.isEmpty() ? -1 : values.first().toLongLong();
    }
    // The extra columns and values are pasted straight behind the fixed ones, so both must start
    // with a comma and match in number and order, as in ", CUSTOMER_ID" with ", 50". The owner is
    // stored as the creator too.
    qint64 InsertProject(qint64 ATemplateID, qint64 AOwnerID, const QString &AExtraColumns = QString(),
        const QString &AExtraValues = QString())
    {
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_TYPE_ID, TICKET_OWNER, TICKET_CREATOR, TICKET_CLOSED, "
                            "TICKET_CREATED%1) VALUES (%2, %3, %3, 0, NOW()%4)")
                 .arg(AExtraColumns)
                 .arg(ATemplateID)
                 .arg(AOwnerID)
                 .arg(AExtraValues));
        return Value(QStringLiteral("SELECT MAX(TICKET_ID) FROM TT_TICKETS"));
    }
    // Template 0 is stored as NULL and makes a custom task that belongs to no step. The due date
    // is SQL text, so a literal date needs its own quotes. APriority is written as given, which
    // lets tests build lists with gaps.
    qint64 InsertTask(qint64 AProjectID, qint64 ATemplateID, qint64 AOwnerID, qint64 APriority, bool ACompleted = false,
        const QString &ADueBy = QStringLiteral("NULL"))
    {
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TICKET_ID, TICKET_TYPE_ID, TASK_TYPE_ID, TASK_OWNER, TASK_SEQ, "
                            "TASK_COMPLETED, TASK_CREATED, TASK_DUEBY) VALUES (%1, 1, %2, %3, %4, %5, NOW(), %6)")
                 .arg(AProjectID)
                 .arg(ATemplateID == 0 ? QStringLiteral("NULL") : QString::number(ATemplateID))
                 .arg(AOwnerID)
                 .arg(APriority)
                 .arg(ACompleted ? 1 : 0)
                 .arg(ADueBy));
        return Value(QStringLiteral("SELECT MAX(TASK_ID) FROM TT_TASKS"));
    }
};

using WorkflowProjects = WorkflowProjectsDatabase;

TEST_F(WorkflowProjects, CreatingAProjectStoresItsChainBaseInstructionsFirstTaskAndInvoice)
{
    // The saved list names user 9 for step 7, while the template names user 7. The owner of the
    // created task therefore tells which of the two was used.
    auto saved = std::make_unique<TWF_TaskOwnerAndInstructionsList>();
    TWF_TaskOwnerAndInstructions step;
    step.TaskTemplateID = 7;
    step.TaskOwner = {totUser, 9};
    step.TaskInstructions.PlainText = QStringLiteral("Call the client");
    saved->Set(step);
    TWF_NewProjectValues values;
    values.ProjectTemplateID = 1;
    values.ProjectOwnerID = values.ProjectCreatorID = 7;
    values.ProjectYear = 2024;
    values.ProjectRecurrencyType = prtWeekly;
    // A date in the past, so the audit text "dated as of 2024-01-05" can come from this value and
    // not from the day of the run.
    values.CreatedTimeStampServerTz = QDateToDateTime(QDate(2024, 1, 5));
    Run([&](const TWF_WriteFrame &AFrame) {
        // The project creation takes over the saved list, so saved is empty afterwards. Capturing
        // it by reference works because the operation runs before Run returns.
        TDBC_ProjectRecord::CreateCustomProject(FA, values, oamManual, std::move(saved), nullptr, 0, AFrame);
    });
    const qint64 project = Value(QStringLiteral("SELECT MAX(TICKET_ID) FROM TT_TICKETS"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT TICKET_RECURRENT_BASE FROM TT_TICKETS WHERE TICKET_ID=%1").arg(project)), project)
        << "a recurrent project is its own chain base";
    // The instruction row repeats the saved step for this project: step 7, user 9 and the text.
    // Later steps and recurrent successors read such rows before they turn to the template.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TT_TICKET_ID, TT_TASK_TYPE_ID, TT_TASK_OWNER, "
                                         "TT_TASK_INSTRUCTIONS) FROM TT_TICKET_INSTRUCTIONS")),
        QStringList({QStringLiteral("%1|7|9|Call the client").arg(project)}));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TASK_TYPE_ID, TASK_OWNER, TASK_SEQ, TASK_INFO) FROM "
                                         "TT_TASKS WHERE TICKET_ID=%1")
                              .arg(project)),
        QStringList({"7|9|1|Call the client"}))
        << "the first task takes the stored owner and instructions and the owner's first place";
    EXPECT_EQ(Calls().Take(), QStringList({QStringLiteral("invoice %1").arg(project)}));
    // An audit row reads code, entity type, entity id and text, separated by bars. The first
    // task's 309 comes before the project's 327.
    const QStringList actions = Actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0].startsWith(QStringLiteral("309|"))) << (actions[0]).toStdString();
    EXPECT_TRUE(actions[1].startsWith(QStringLiteral("327|%1|%2|").arg(int(taeProject)).arg(project)))
        << (actions[1]).toStdString();
    EXPECT_TRUE(actions[1].contains(QStringLiteral("without deadline reoccurring dated as of 2024-01-05 weekly")))
        << (actions[1]).toStdString();

    // A project that does not recur keeps no chain base; a template without steps gives no first task.
    values = TWF_NewProjectValues();
    values.ProjectTemplateID = 3;
    values.ProjectOwnerID = 7;
    // The added 0.75 is 18:00, since times are fractions of a day. The stored deadline reads
    // 00:00, so creation keeps the date and drops the time.
    values.ProjectDeadline = QDateToDateTime(QDate(2024, 4, 15)) + 0.75;
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_ProjectRecord::CreateCustomProject(FA, values, oamManual, nullptr, nullptr, 0, AFrame);
    });
    const qint64 plain = Value(QStringLiteral("SELECT MAX(TICKET_ID) FROM TT_TICKETS"));
    // CONCAT_WS leaves out NULL values, so COALESCE writes the word null to keep a missing chain
    // base visible and the fields in place.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(TICKET_RECURRENT_BASE, 'null'), "
                                   "DATE_FORMAT(TICKET_DUEBY, '%Y-%m-%d %H:%i')) FROM TT_TICKETS WHERE TICKET_ID=%1")
                        .arg(plain)),
        QStringList({"null|2024-04-15 00:00"}));
    // Template 3 asks for a first task but has no step to make it from, so the project is created
    // without one.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_TASKS WHERE TICKET_ID=%1").arg(plain)), 0);
    EXPECT_EQ(Actions().last().section(QLatin1Char('|'), 0, 0), "327");
    EXPECT_TRUE(Actions().last().contains(QStringLiteral("due by 2024-04-15"))) << (Actions().last()).toStdString();
}

TEST_F(WorkflowProjects, TaskChangesPostTheirCodesAndKeepEveryOwnersPrioritiesGapFree)
{
    const qint64 project = InsertProject(1, 7);
    const qint64 a = InsertTask(project, 7, 7, 1);
    const qint64 b = InsertTask(project, 0, 7, 2);
    // No priority is set, so it stays 0, the request for the end of the list. Tasks a and b hold
    // places 1 and 2, so this one gets 3.
    TWF_NewTaskValues custom;
    custom.TaskOwnerID = 7;
    custom.ProjectID = project;
    custom.ProjectTemplateID = 1;
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_TaskRecord::CreateCustomTask(FA, custom, oamManual, nullptr, 0, AFrame);
    });
    const qint64 c = Value(QStringLiteral("SELECT MAX(TASK_ID) FROM TT_TASKS"));
    EXPECT_EQ(Priorities(7),
        QStringList({QStringLiteral("%1:1").arg(a), QStringLiteral("%1:2").arg(b), QStringLiteral("%1:3").arg(c)}))
        << "a task created with priority 0 goes to the end";

    // Moving c from place 3 to 1 pushes the others down by one: a goes from 1 to 2 and b from 2 to
    // 3.
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_TaskRecordTable::ChangeTaskPriority(FA, 7, c, 1, AFrame); });
    EXPECT_EQ(Priorities(7),
        QStringList({QStringLiteral("%1:1").arg(c), QStringLiteral("%1:2").arg(a), QStringLiteral("%1:3").arg(b)}));

    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_TaskRecord::CompleteTask(FA, a, upmUpgrade, QStringLiteral("on time"), true, true, AFrame);
    });
    EXPECT_EQ(Calls().Take(), QStringList({QStringLiteral("solve %1").arg(a)}));
    // Completing a stores the session's user 7 as the closer, gives up its place by setting it to
    // 0 and stamps the UTC time. Task b then moves from 3 to 2.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TASK_COMPLETED, TASK_CLOSER, TASK_SEQ, "
                                         "TASK_COMPLETED_TIMESTAMP_UTC IS NOT NULL) FROM TT_TASKS WHERE TASK_ID=%1")
                              .arg(a)),
        QStringList({"1|7|0|1"}));
    EXPECT_EQ(Priorities(7), QStringList({QStringLiteral("%1:1").arg(c), QStringLiteral("%1:2").arg(b)}));
    EXPECT_TRUE(Actions().last().contains(QStringLiteral("as part of the project upgrade, explained as: \"on time\"")))
        << (Actions().last()).toStdString();

    Run([&](const TWF_WriteFrame &AFrame) { TDBC_TaskRecord::ReopenTask(FA, a, AFrame); });
    EXPECT_EQ(Priorities(7),
        QStringList({QStringLiteral("%1:1").arg(c), QStringLiteral("%1:2").arg(b), QStringLiteral("%1:3").arg(a)}))
        << "a reopened task goes to the end of its owner's list";

    // The blanks around the text separate two paths: the note service receives them unchanged,
    // while the audit text quotes the note trimmed.
    TExtRichText note;
    note.PlainText = QStringLiteral("  over to you ");
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_TaskRecord::ReassignTask(FA, c, 9, 0, note, true, oamManual, true, AFrame);
    });
    EXPECT_EQ(Priorities(7), QStringList({QStringLiteral("%1:1").arg(b), QStringLiteral("%1:2").arg(a)}))
        << "the previous owner's list closes the gap";
    EXPECT_EQ(Priorities(9), QStringList({QStringLiteral("%1:1").arg(c)}));
    EXPECT_EQ(Calls().Take(), QStringList({QStringLiteral("task note %1   over to you ").arg(c)}));
    EXPECT_TRUE(Actions().last().contains(QStringLiteral(" with the following note: \"over to you\"")))
        << (Actions().last()).toStdString();

    // Reassigning to the owner it has writes nothing and posts nothing.
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_TaskRecord::ReassignTask(FA, c, 9, 0, TExtRichText(), true, oamManual, true, AFrame);
    });
    // Four codes for six operations: the change of priority posts none, and neither does the
    // second reassignment. Creation, completion, reopening and the first reassignment give one
    // each.
    EXPECT_EQ(ActionTypes(), QStringList({"309", "107", "306", "311"}));
}

TEST_F(WorkflowProjects, AFailedRenumberingIsReportedAndTheNextOneMendsTheList)
{
    const qint64 project = InsertProject(1, 7);
    // Places 1, 5 and 9 must become 1, 2 and 3, so a needs no write while b and c do.
    const qint64 a = InsertTask(project, 7, 7, 1);
    const qint64 b = InsertTask(project, 4, 7, 5);
    const qint64 c = InsertTask(project, 9, 7, 9);
    // Refuses a write that changes the place of c and lets others through, so the renumbering
    // fails at a known row, the step from 9 to 3.
    Exec(
        QStringLiteral("CREATE TRIGGER refuse_priority BEFORE UPDATE ON TT_TASKS FOR EACH ROW IF NEW.TASK_ID=%1 AND "
                       "NEW.TASK_SEQ<>OLD.TASK_SEQ THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='seq refused'; END IF")
            .arg(c));
    QStringList reported;
    // Both handlers may be called from a worker thread, so one lock guards the two lists they
    // fill.
    std::mutex lock;
    QStringList hooked;
    // The handler is global and captures locals of this test by reference. The previous one is
    // kept and put back before those locals go out of scope, as is the failure log registered
    // under this.
    const TThreadErrorHandler previous = SetThreadErrorHandler([&](const QString &AWhere, const QString &) {
        std::lock_guard guard(lock);
        hooked << AWhere;
    });
    TWF_WriteFailureLogs::Register(this, [&](const QString &AWhat, const QString &AMessage) {
        std::lock_guard guard(lock);
        // Keeps the first line of the message, so further lines do not matter to the comparison.
        reported << AWhat + QStringLiteral(": ") + AMessage.section(QLatin1Char('\n'), 0, 0).trimmed();
    });
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_TaskRecordTable::NormalizeTaskPriorities(FA, 7, AFrame); });
    TWF_WriteFailureLogs::Unregister(this);
    SetThreadErrorHandler(previous);
    EXPECT_EQ(hooked, QStringList({"Renumbering the task priorities of user #7"})) << "and logged";
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith(QStringLiteral("Renumbering the task priorities of user #7: ")))
        << reported[0].toStdString();
    EXPECT_TRUE(reported[0].contains(QStringLiteral("seq refused"))) << reported[0].toStdString();

    Exec(QStringLiteral("DROP TRIGGER refuse_priority"));
    // With the trigger gone, the same call brings the list to 1, 2, 3 whatever state the failed
    // run left, so no separate repair is needed.
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_TaskRecordTable::NormalizeTaskPriorities(FA, 7, AFrame); });
    EXPECT_EQ(Priorities(7),
        QStringList({QStringLiteral("%1:1").arg(a), QStringLiteral("%1:2").arg(b), QStringLiteral("%1:3").arg(c)}));
}

TEST_F(WorkflowProjects, NextJumpedAndBlockedTasksFollowTheProjectsStoredOwners)
{
    const qint64 project = InsertProject(1, 7, QStringLiteral(", CUSTOMER_ID"), QStringLiteral(", 0"));
    const qint64 open = InsertTask(project, 7, 7, 1);
    // The project stores user 9 and its own text for step 4, whereas the template names user 7.
    // The created task shows that the stored row is used.
    Exec(QStringLiteral("INSERT INTO TT_TICKET_INSTRUCTIONS (TT_TICKET_ID, TT_TASK_TYPE_ID, TT_TASK_OWNER, "
                        "TT_TASK_INSTRUCTIONS, TT_TASK_OWNER_TYPE) VALUES (%1, 4, 9, 'Prepare it', 0)")
             .arg(project));
    // Empty here, so no open task is exempt and the one on step 7 counts as open in the second
    // call.
    TStdUniqueIdList completed(4, true);
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_TaskRecord::CreateTaskOnProjectUpgradeOrDowngrade(FA, project, 1, 7, 0, 0, 0, 4, completed, AFrame);
    });
    Run([&](const TWF_WriteFrame &AFrame) {
        // Step 7 already has an open task, so no second one is created. The call leaves an audit
        // row with code 321 and the reason instead of raising.
        TDBC_TaskRecord::CreateTaskOnProjectUpgradeOrDowngrade(FA, project, 1, 7, 0, 0, 0, 7, completed, AFrame);
    });
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TASK_TYPE_ID, TASK_OWNER, TASK_INFO, TASK_CREATOR) "
                                         "FROM TT_TASKS WHERE TICKET_ID=%1 AND TASK_ID<>%2")
                              .arg(project)
                              .arg(open)),
        QStringList({"4|9|Prepare it|7"}))
        << "step 4 from the project's stored owner; step 7 is open already";
    QStringList actions = Actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[1].startsWith(QStringLiteral("321|"))) << (actions[1]).toStdString();
    EXPECT_TRUE(actions[1].contains(QStringLiteral("because a task based on this template is already open")));

    // The task listed as just completed does not block its own template.
    completed.TryAdd(open);
    // The jump names its owner directly: user 9 for step 9, which has no default manager in its
    // template.
    TWF_TaskOwner named {totUser, 9};
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_TaskRecord::CompleteTask(FA, open, upmJumpToAnotherTask, QString(), true, true, AFrame);
    });
    // A jump creates the task for the chosen step, here 9, although step 5 and others may still
    // lie ahead. It asks for place 1 instead of the end of the list.
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_TaskRecord::CreateTaskOnProjectJump(FA, project, 1, 7, 0, 0, 9, named, 1, 0, TExtRichText(), AFrame);
    });
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM TT_TASKS WHERE TICKET_ID=%1 AND TASK_TYPE_ID=9").arg(project)), 1);
    EXPECT_EQ(ActionTypes(), QStringList({"309", "321", "326", "309"}));
    // User 9 now has two open tasks, the one for step 4 and the one for step 9. The newcomer takes
    // place 1.
    EXPECT_EQ(Priorities(9).size(), 2);
    EXPECT_TRUE(Priorities(9).first().endsWith(QStringLiteral(":1"))) << "the jumped-to task takes place 1";
}

TEST_F(WorkflowProjects, CompletingDeletingAndReassigningAProjectCascadeToItsTasks)
{
    const qint64 project = InsertProject(1, 7);
    // One deadline lies after the new project deadline of 31 May and one before it. The first is
    // pulled back to 31 May, while the second, 1 May, already fits and stays.
    const qint64 late = InsertTask(project, 7, 7, 1, false, QStringLiteral("'2024-06-30'"));
    const qint64 early = InsertTask(project, 4, 9, 1, false, QStringLiteral("'2024-05-01'"));
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_ProjectRecord::ChangeProjectDeadline(
            FA, project, QDateToDateTime(QDate(2024, 5, 31)), QStringLiteral("client asked"), AFrame);
    });
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT DATE_FORMAT(TASK_DUEBY, '%Y-%m-%d') FROM TT_TASKS ORDER BY TASK_ID")),
        QStringList({"2024-05-31", "2024-05-01"}));
    // The task's row comes before the project's, both with code 304. The task's explanation quotes
    // the project's change, which in turn quotes the caller's words, hence the nested quotation
    // marks.
    QStringList actions = Actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(
        actions[0].contains(QStringLiteral("to 2024-05-31 explained as: \"Project deadline changed to 2024-05-31 "
                                           "explained as: \"client asked\"\"")))
        << (actions[0]).toStdString();
    EXPECT_TRUE(actions[1].startsWith(QStringLiteral("304|"))
        && actions[1].endsWith(QStringLiteral("to 2024-05-31 explained as: \"client asked\"")))
        << (actions[1]).toStdString();

    TExtRichText note;
    note.PlainText = QStringLiteral("yours now");
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_ProjectRecord::ReassignProject(FA, project, 9, note, oamManual, AFrame);
    });
    // The explanation is empty, so the tasks closed along with the project get the default one,
    // "project is completed".
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProjectRecord::CompleteProject(FA, project, QString(), AFrame); });
    // The owner is now user 9, but the closer is user 7, the user of the session.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TICKET_OWNER, TICKET_CLOSED, TICKET_CLOSER, "
                                         "TICKET_DELETED) FROM TT_TICKETS WHERE TICKET_ID=%1")
                              .arg(project)),
        QStringList({"9|1|7|0"}));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_TASKS WHERE TASK_COMPLETED=0")), 0);
    // The reassignment passes its note on once, for the project. The completion asks for the
    // problems of both tasks to be solved, one call each.
    EXPECT_EQ(Calls().Take(),
        QStringList({QStringLiteral("project note %1 yours now").arg(project), QStringLiteral("solve %1").arg(late),
            QStringLiteral("solve %1").arg(early)}));
    // The two 304 rows come from the deadline change and 316 from the reassignment. Completion
    // then adds three rows with code 107: two tasks and the project itself.
    EXPECT_EQ(ActionTypes(), QStringList({"304", "304", "316", "107", "107", "107"}));
    EXPECT_TRUE(Actions()[3].contains(
        QStringLiteral("as part of the project completion, explained as: \"project is completed\"")))
        << (Actions()[3]).toStdString();

    // Deleting a chain member with the stop flag stops the whole chain, logged once on its last project.
    const qint64 base = InsertProject(1, 7, QStringLiteral(", TICKET_RECURRENCY_TYPE"), QStringLiteral(", 1"));
    // The base has to point to itself, and its id is known only after the insert, so this takes a
    // second statement.
    Exec(QStringLiteral("UPDATE TT_TICKETS SET TICKET_RECURRENT_BASE=%1 WHERE TICKET_ID=%1").arg(base));
    const qint64 second = InsertProject(1, 7,
        QStringLiteral(", TICKET_RECURRENCY_TYPE, TICKET_RECURRENT_BASE, "
                       "TICKET_RECURRENT_PREV, TICKET_RECURRENT_SEQN"),
        QStringLiteral(", 1, %1, %1, 1").arg(base));
    // Completes the two-way link: the second project already names the base as its predecessor,
    // and now the base names its successor.
    Exec(QStringLiteral("UPDATE TT_TICKETS SET TICKET_RECURRENT_NEXT=%1 WHERE TICKET_ID=%2").arg(second).arg(base));
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProjectRecord::DeleteProject(FA, base, QString(), true, AFrame); });
    // The recurrence type becomes -1 in both rows, but just the base is deleted and closed. The
    // second project stays open and merely stops recurring.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TICKET_ID, TICKET_RECURRENCY_TYPE, TICKET_DELETED, "
                                   "TICKET_CLOSED) FROM TT_TICKETS WHERE TICKET_RECURRENT_BASE=%1 ORDER BY TICKET_ID")
                        .arg(base)),
        QStringList({QStringLiteral("%1|-1|1|1").arg(base), QStringLiteral("%1|-1|0|0").arg(second)}));
    // Skips the six codes posted by the first half of the test. The deletion gives 103, and the
    // stop of the chain gives 310 on the second project, not on the deleted one.
    EXPECT_EQ(ActionTypes().mid(6), QStringList({"103", "310"}));
    EXPECT_TRUE(Actions().last().startsWith(QStringLiteral("310|%1|%2|").arg(int(taeProject)).arg(second)));
}

/// The workflow job's run over three weekly chains: one due today (with a step its successor copies),
/// one due tomorrow, and one whose stored copy rules are broken.
class WorkflowRecurrence : public WorkflowProjectsDatabase
{
protected:
    void PrepareTables() override
    {
        WorkflowProjectsDatabase::PrepareTables();
        // Adds the first project of a weekly chain. The update that follows makes it its own base
        // and touches no earlier chain, because those already have theirs.
        const auto chain = [&](const QString &AStart, int ACopyRules) {
            Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_TYPE_ID, TICKET_OWNER, TICKET_CLOSED, TICKET_CREATED, "
                                "TICKET_RECURRENCY_TYPE, TICKET_RECURRENCY_INSTRUCTIONS_RULES, TICKET_YEAR) VALUES "
                                "(1, 7, 0, %1, 1, %2, 2024)")
                     .arg(AStart)
                     .arg(ACopyRules));
            Exec(QStringLiteral(
                "UPDATE TT_TICKETS SET TICKET_RECURRENT_BASE=TICKET_ID WHERE TICKET_RECURRENT_BASE IS NULL"));
        };
        // Weekly means seven days after the start: a start seven days ago makes the successor due
        // today, while one six days ago makes it due tomorrow. The third chain is due today as
        // well, but its copy rules value 5 is refused.
        chain(QStringLiteral("DATE_SUB(CURDATE(), INTERVAL 7 DAY)"), 0);
        chain(QStringLiteral("DATE_SUB(CURDATE(), INTERVAL 6 DAY)"), 1);
        chain(QStringLiteral("DATE_SUB(CURDATE(), INTERVAL 7 DAY)"), 5);
        // A completed task on step 7 of project 1, with user 9 instead of the template's user 7.
        // The successor can get this owner and text from here alone. The fixed ids need tables
        // that number from 1.
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TICKET_ID, TICKET_TYPE_ID, TASK_TYPE_ID, TASK_OWNER, TASK_INFO, "
                            "TASK_COMPLETED, TASK_SEQ) VALUES (1, 1, 7, 9, 'As last week', 1, 0)"));
    }

    bool RunJob(QStringList &AErrors, QStringList &AStatus)
    {
        bool created = false;
        // Run passes its frame as const, so the job gets a copy without a broadcaster. The copy
        // ends with the lambda, before Run waits for the workflow lock, so it does not prolong the
        // hold.
        Run([&](const TWF_WriteFrame &AFrame) {
            TWF_WriteFrame frame = AFrame;
            frame.Broadcaster = nullptr;
            created = TDBC_ProjectRecordTable::CreateRecurrentProjects(
                FA, [&](const QString &AText) { AStatus << AText; }, [&](const QString &AText) { AErrors << AText; },
                frame);
        });
        return created;
    }
    QStringList Chains() const
    {
        // The dashes stand for NULL, which CONCAT_WS would leave out and so shift the fields. The
        // last field is 1 for a project dated today and 0 otherwise.
        return QueryColumn(
            QStringLiteral("SELECT CONCAT_WS('|', TICKET_ID, TICKET_RECURRENT_BASE, TICKET_RECURRENT_SEQN, "
                           "COALESCE(TICKET_RECURRENT_PREV, '-'), COALESCE(TICKET_RECURRENT_NEXT, '-'), "
                           "TICKET_CREATED = CURDATE()) FROM TT_TICKETS ORDER BY TICKET_ID"));
    }
};

TEST_F(WorkflowRecurrence, TheJobCreatesExactlyTheDueSuccessorsOnceEvenAfterAFailedLink)
{
    // A failure between the successor's insert and its link leaves nothing behind.
    Exec(QStringLiteral("CREATE TRIGGER refuse_chain_link BEFORE UPDATE ON TT_TICKETS FOR EACH ROW "
                        "IF NEW.TICKET_RECURRENT_NEXT IS NOT NULL AND OLD.TICKET_RECURRENT_NEXT IS NULL THEN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'link refused'; END IF"));
    QStringList errors, status;
    EXPECT_FALSE(RunJob(errors, status));
    // Still the three projects of the set-up: the successor inserted for chain 1 was undone
    // together with the refused link.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_TICKETS")), 3);
    // Chain 1 fails at the link and chain 3 at its copy rules. Chain 2 is not due yet and reports
    // nothing.
    ASSERT_EQ(errors.size(), 2) << (errors.join(QLatin1Char('\n'))).toStdString();
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("An error occurred when creating the project for Base Project ID=1: ")))
        << (errors[0]).toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("link refused"))) << (errors[0]).toStdString();
    EXPECT_TRUE(
        errors[1].startsWith(QStringLiteral("An error occurred when creating the project for Base Project ID=3")))
        << "one failing chain does not stop the others: " << (errors[1]).toStdString();
    Exec(QStringLiteral("DROP TRIGGER refuse_chain_link"));

    errors.clear();
    status.clear();
    EXPECT_TRUE(RunJob(errors, status));
    EXPECT_EQ(status.first(), "Found 3 active recurrent projects");
    // One line for the number of chains found and one for the single project created.
    EXPECT_EQ(status.size(), 2);
    const qint64 created = Value(QStringLiteral("SELECT MAX(TICKET_ID) FROM TT_TICKETS"));
    EXPECT_TRUE(status[1].startsWith(QStringLiteral("Created a new instance of dated as of "))
        && status[1].contains(QStringLiteral("weekly project #%1, sequence #1 for date ").arg(created)))
        << (status[1]).toStdString();
    EXPECT_EQ(errors.size(), 1) << "the broken chain is reported again";
    // Chain 1 now names the new project as its next. The new one has base 1, sequence 1,
    // predecessor 1 and today's date. Chains 2 and 3 are as before.
    EXPECT_EQ(Chains(),
        QStringList({QStringLiteral("1|1|0|-|%1|0").arg(created), "2|2|0|-|-|0", "3|3|0|-|-|0",
            QStringLiteral("%1|1|1|1|-|1").arg(created)}))
        << "due today: created and linked; due tomorrow: not yet";
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TASK_TYPE_ID, TASK_OWNER, TASK_INFO, TASK_SEQ) FROM "
                                         "TT_TASKS WHERE TICKET_ID=%1")
                              .arg(created)),
        QStringList({"7|9|As last week|1"}))
        << "the first step takes the previous project's owner and instructions";
    // The copied owner is also stored as an instruction of the new project, so it is at hand if
    // the step is reached again.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TT_TASK_TYPE_ID, TT_TASK_OWNER) FROM TT_TICKET_INSTRUCTIONS "
                                   "WHERE TT_TICKET_ID=%1")
                        .arg(created)),
        QStringList({"7|9"}));
    // Calls were not taken after the failed run, so a single entry also shows that the undone
    // project asked for no invoice.
    EXPECT_EQ(Calls().Take(), QStringList({QStringLiteral("invoice %1").arg(created)}));
    EXPECT_EQ(ActionTypes(), QStringList({"327", "309"}));

    // Chain 1 now has a successor dated today, whose own follower is due in seven days, so a
    // second run on the same day adds no project.
    EXPECT_FALSE(RunJob(errors, status)) << "run again, nothing more is due";
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_TICKETS")), 4);
}

TEST_F(WorkflowProjects, TheTaskListShowsFutureRealAndSkippedSteps)
{
    const qint64 project = InsertProject(1, 7);
    // Step 4 is second in the order 7, 4, 9, 5, so step 7 lies behind the open task and steps 9
    // and 5 lie ahead of it.
    const qint64 prepare = InsertTask(project, 4, 9, 1);
    // User 12 is stored for step 5, where the template names user 9, so the row for that step
    // shows which source comes first.
    Exec(QStringLiteral("INSERT INTO TT_TICKET_INSTRUCTIONS (TT_TICKET_ID, TT_TASK_TYPE_ID, TT_TASK_OWNER, "
                        "TT_TASK_INSTRUCTIONS, TT_TASK_OWNER_TYPE) VALUES (%1, 5, 12, 'File it', 0)")
             .arg(project));
    TDBC_TaskRecordTable list(FA);
    list.LoadProjectTasks(project, {});
    QStringList rows;
    // The fields are task id, tense, owner, instructions and the project's owner. The last is read
    // by column name, because it comes from the project and not from the task.
    list.Iterate([&](TDBC_TaskRecord *ARecord, bool &) {
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(ARecord->GetTaskID())
                    .arg(int(ARecord->GetTaskTense()))
                    .arg(ARecord->GetTaskOwnerID())
                    .arg(ARecord->GetTaskInstructions().PlainText)
                    .arg(ARecord->GetValueByName(QStringLiteral("TICKET_OWNER")).ToInt64());
    });
    // Steps without a task carry the negated step id, so -5 is step 5. The tense is 1 for future,
    // 0 for present and 2 for skipped. Step 9 has neither a stored owner nor a default one and
    // shows 0.
    EXPECT_EQ(
        rows, QStringList({"-5|1|12|File it|7", "-9|1|0||7", QStringLiteral("%1|0|9||7").arg(prepare), "-7|2|7||7"}))
        << "future steps from the last back (stored owner first, else the template's), the real task, then the "
           "step passed over; each row carries the project's fields";

    TDBC_TaskRecordTable aborted(FA);
    // The callback answers true at once, which asks the load to stop, and the list stays empty
    // instead of half filled.
    aborted.LoadProjectTasks(project, [] { return true; });
    EXPECT_EQ(aborted.GetCount(), 0);
    QStringList hooked;
    // The handler captures a local list, so the previous one is put back right after the load.
    const TThreadErrorHandler previous = SetThreadErrorHandler(
        [&](const QString &AWhere, const QString &AMessage) { hooked << AWhere + QStringLiteral(": ") + AMessage; });
    TDBC_TaskRecordTable missing(FA);
    missing.LoadProjectTasks(999, {});
    SetThreadErrorHandler(previous);
    EXPECT_EQ(missing.GetCount(), 0);
    EXPECT_EQ(hooked, QStringList({"Loading the tasks of project #999: Query returned no rows"}))
        << "a project that cannot be read leaves the list empty and is logged";
}

TEST_F(WorkflowProjects, WorkInProgressAndEditorSavesPostOnlyWhatChanged)
{
    const qint64 project = InsertProject(1, 7);
    const qint64 a = InsertTask(project, 7, 7, 1);
    const qint64 b = InsertTask(project, 4, 7, 2);
    // Times are days with fractions, so nine o'clock is the date plus 9/24, and one more hour adds
    // 1/24.
    const TDateTime nine = QDateToDateTime(QDate(2024, 3, 4)) + 9.0 / 24;
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_TaskRecord::BeginWork(FA, a, nine, AFrame); });
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_TaskRecord::BeginWork(FA, b, nine + 1.0 / 24, AFrame); });
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_TaskRecord::EndWork(FA, b, nine + 2.5 / 24, AFrame); });
    // Task a runs from 9:00 until b begins at 10:00, which is one hour. Task b runs from 10:00 to
    // 11:30, which is one and a half. The factor 24 turns the stored days into hours.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TASK_ACTIVE, ROUND(TASK_PROGRESS * 24, 3)) FROM TT_TASKS "
                                   "ORDER BY TASK_ID")),
        QStringList({"0|1.000", "0|1.500"}))
        << "beginning one task ends the owner's other work; the spans are added in days";
    // Beginning b posts its own 307 first and then 308 for the task it ends. The last 308 belongs
    // to the explicit end of b.
    EXPECT_EQ(ActionTypes(), QStringList({"307", "307", "308", "308"}));

    std::unique_ptr<TDBC_TaskRecord> edited = FA->GetDBC<TDBC_Tasks>()->GetByTaskID(a);
    // Clears the change marks, so the new priority is the one change that this save sees.
    edited->ResetModified();
    edited->SetTaskPriority(2);
    // No workflow lock is passed, unlike in Run, so there is nothing to release before waiting and
    // WaitForWrites can be called directly.
    TWF_WriteFrame frame {Session(), this, nullptr, nullptr};
    edited->UpdateTask(false, true, false, QString(), false, false, TExtRichText(), false, frame);
    WaitForWrites();
    EXPECT_EQ(Priorities(7), QStringList({QStringLiteral("%1:1").arg(b), QStringLiteral("%1:2").arg(a)}));
    EXPECT_EQ(ActionTypes().size(), 4) << "a change of priority alone posts nothing";
    // The same record is saved again with no field changed, this time with false as the second
    // argument. It posts 102, whereas the save for the priority posted nothing.
    edited->ResetModified();
    edited->UpdateTask(false, false, false, QString(), false, false, TExtRichText(), false, frame);
    WaitForWrites();
    EXPECT_EQ(ActionTypes().last(), "102");
}

TEST_F(WorkflowProjects, TemplateOperationsKeepStepOrdersAndCloseTheProjectsOfADisabledTemplate)
{
    // Three operations under one lock. Step 99 does not exist: enabling it raises no error and
    // posts nothing, so just two codes follow.
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_TaskTemplateRecord::DisableTaskTemplate(FA, 4, AFrame);
        TDBC_TaskTemplateRecord::DeleteTaskTemplate(FA, 5, AFrame);
        TDBC_TaskTemplateRecord::EnableTaskTemplate(FA, 99, AFrame);
    });
    // Disabling step 4 renumbers 7, 9, 5 to 1, 2, 3, and deleting step 5 then leaves 7 and 9 as 1
    // and 2. Steps 4 and 5 keep the numbers they last had. Adding 0 makes the server return the
    // flag as a number.
    EXPECT_EQ(QueryColumn(QStringLiteral(
                  "SELECT CONCAT_WS('|', TASK_TYPE_ID, TASK_TYPE_ORDER, TASK_TYPE_DISABLED, "
                  "TASK_TYPE_DELETED + 0) FROM TT_TASK_TYPES WHERE TICKET_TYPE_ID=1 ORDER BY TASK_TYPE_ID")),
        QStringList({"4|2|1|0", "5|3|1|1", "7|1|0|0", "9|2|0|0"}))
        << "the live steps stay numbered 1..n";
    EXPECT_EQ(ActionTypes(), QStringList({"105", "103"}));
    // The check answers with a text naming the step and the field that hold the link. Step 4 has
    // been disabled by now, and its link still counts.
    EXPECT_EQ(TDBC_TaskTemplateRecord::ValidateTaskTemplateDeleteOrDisable(FA, QStringLiteral("delete"), 7),
        QStringLiteral("This task is assigned to task template \"Annual review >> Prepare\" by field \"Move to the "
                       "following task upon task failure\". Please remove the link to this task template from "
                       "\"Annual review >> Prepare\" to be able to delete it."));
    // A step needs a default owner, so 0 is refused with an exception.
    EXPECT_THROW(TDBC_TaskTemplateRecord::ChangeDefaultTaskOwner(FA, 7, 0, TWF_WriteFrame()), Exception);

    Run([&](const TWF_WriteFrame &AFrame) {
        // The blanks around the name are there to be trimmed. The true asks for disabled steps to
        // be copied as well.
        TDBC_ProjectTemplateRecord::DuplicateProjectTemplate(FA, 1, QStringLiteral(" Annual copy "), true, AFrame);
    });
    const qint64 copy = Value(QStringLiteral("SELECT MAX(TICKET_TYPE_ID) FROM TT_TICKET_TYPES"));
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT TICKET_TYPE_NAME FROM TT_TICKET_TYPES WHERE TICKET_TYPE_ID=%1").arg(copy)),
        QStringList({"Annual copy"}));
    // The join looks up the follow-up step's name and its template. Prepare must lead to Collect
    // with the id of the copy; the original's id, 1, would mean that the copied step still points
    // into the old template.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', C.TASK_TYPE_NAME, COALESCE(F.TASK_TYPE_NAME, '-'), "
                                   "COALESCE(F.TICKET_TYPE_ID, '-')) FROM TT_TASK_TYPES C LEFT JOIN TT_TASK_TYPES F "
                                   "ON F.TASK_TYPE_ID=C.TASK_TYPE_ON_FAILURE WHERE C.TICKET_TYPE_ID=%1 "
                                   "ORDER BY C.TASK_TYPE_NAME")
                        .arg(copy)),
        QStringList({"Collect|-|-", "Prepare|Collect|" + QString::number(copy), "Review|-|-"}))
        << "disabled steps copied on request, deleted ones never; the follow-up points to the copy";

    // An open weekly project of the template about to be disabled, so the test can see both
    // effects: the project is closed, and its recurrence type turns to -1.
    const qint64 open = InsertProject(1, 7, QStringLiteral(", TICKET_RECURRENCY_TYPE"), QStringLiteral(", 1"));
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProjectTemplateRecord::DisableProjectTemplate(FA, 1, AFrame); });
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TICKET_CLOSED, TICKET_RECURRENCY_TYPE) FROM TT_TICKETS "
                                         "WHERE TICKET_ID=%1")
                              .arg(open)),
        QStringList({"1|-1"}));
    EXPECT_TRUE(FA->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(1)->GetIsDisabled());
    EXPECT_TRUE(
        Actions().contains(QStringLiteral("107|%1|%2|User #7: \"Jane\" completed project #%2: \"Annual review\" "
                                          "explained as: \"project template was disabled\"")
                               .arg(int(taeProject))
                               .arg(open)))
        << Actions().join(QLatin1Char('\n')).toStdString();
}

TEST_F(WorkflowProjects, DirectQueriesAnswerCountsChainsAndDeadlineConflicts)
{
    auto &projects = *FA->GetDBC<TDBC_Projects>();
    auto &tasks = *FA->GetDBC<TDBC_Tasks>();
    const qint64 project = InsertProject(1, 7);
    // Three deadline cases: an open task due at 18:00 on the deadline day, an open custom task
    // without a deadline, and a completed one due months later.
    InsertTask(project, 7, 7, 1, false, QStringLiteral("'2024-05-31 18:00'"));
    const qint64 custom = InsertTask(project, 0, 7, 2);
    InsertTask(project, 4, 7, 0, true, QStringLiteral("'2024-09-01'"));
    const TDateTime may31 = QDateToDateTime(QDate(2024, 5, 31));
    // The answer is the reason in words, or an empty text if no task conflicts.
    EXPECT_EQ(projects.DB_NeedToSynchronizeTaskDeadlines(project, may31), "at least one task without a deadline")
        << "a task due later on the deadline day is not after it; a completed one does not count";
    Exec(QStringLiteral("UPDATE TT_TASKS SET TASK_DUEBY='2024-06-02' WHERE TASK_ID=%1").arg(custom));
    EXPECT_EQ(projects.DB_NeedToSynchronizeTaskDeadlines(project, may31),
        "a task with the deadline 2024-06-02 which is after the new deadline 2024-05-31");
    // A deadline of 0 means none, so no task can lie after it and the answer is empty.
    EXPECT_EQ(projects.DB_NeedToSynchronizeTaskDeadlines(project, 0), "");

    TSQL_QueryPtr query = FA->CreateQuery();
    EXPECT_EQ(projects.GetProjectCountByOwner(7), 1);
    EXPECT_EQ(projects.GetProjectCountByOwner(0), 0);
    // The flag decides whether custom tasks count: one open task is based on step 7 and one is
    // custom, so the answers are 1 and 2.
    EXPECT_EQ(projects.DB_GetOpenTaskCountForProjectID(*query, project, false, nullptr), 1) << "custom tasks left out";
    EXPECT_EQ(projects.DB_GetOpenTaskCountForProjectID(*query, project, true, nullptr), 2);
    // The completed task is not counted. It is also the one task on step 4, which is why the next
    // check gives 0.
    EXPECT_EQ(tasks.GetTaskCountByOwner(7), 2);
    EXPECT_EQ(tasks.DB_GetOpenTaskCountByTaskTemplate(4), 0);

    // A broken chain (every member has a successor) answers its highest member; an empty one raises.
    const qint64 base = InsertProject(
        1, 7, QStringLiteral(", TICKET_RECURRENCY_TYPE, TICKET_RECURRENT_SEQN"), QStringLiteral(", 1, 0"));
    const qint64 second = InsertProject(
        1, 7, QStringLiteral(", TICKET_RECURRENCY_TYPE, TICKET_RECURRENT_SEQN"), QStringLiteral(", 1, 1"));
    // Both rows name the second project as their next, so no member is left without a successor to
    // mark the end of the chain.
    Exec(QStringLiteral(
        "UPDATE TT_TICKETS SET TICKET_RECURRENT_BASE=%1, TICKET_RECURRENT_NEXT=%2 WHERE TICKET_ID IN (%1, %2)")
             .arg(base)
             .arg(second));
    // The query argument may be null, in which case the call manages without one from the caller.
    EXPECT_EQ(projects.DB_GetLastOccurredProjectForBaseProject(nullptr, base), second);
    EXPECT_THROW(projects.DB_GetLastOccurredProjectForBaseProject(query.get(), 999), Exception);

    EXPECT_EQ(TDBC_ProjectRecord::GetProjectOwnerID(FA, project), 7);
    EXPECT_EQ(TDBC_ProjectRecord::GetProjectOwnerID(FA, 999), 0) << "a missing row reads 0";
    EXPECT_EQ(TDBC_TaskRecord::GetTaskProjectDescription(FA, custom, false),
        QStringLiteral("Task #%1 for project #%2: \"Annual review\"").arg(custom).arg(project));

    // A task with project 0 and no template, so the lookup has to cope with a missing project as
    // well as a missing step.
    const qint64 loose = InsertTask(0, 0, 9, 1);
    TExtRichText info;
    // Set to -1 beforehand, so a value the call does not write would show up instead of passing
    // for 0.
    qint64 type = -1, owner = -1, manager = -1, projectID = -1, projectTemplate = -1, projectOwner = -1, client = -1,
           priority = -1;
    TDateTime due = -1, projectDue = -1;
    tasks.DB_GetTaskInfo(*query, loose, info, type, owner, manager, due, projectID, projectTemplate, projectOwner,
        projectDue, client, priority);
    // The missing step and project read as 0, while the owner 9 and priority 1 come from the task
    // itself.
    EXPECT_EQ(QList<qint64>({type, owner, projectID, projectOwner, priority}), QList<qint64>({0, 9, 0, 0, 1}));
    EXPECT_EQ(projectDue, 0);
}

/// The same tables as at schema 191: the office column is CO_ID, no change-log or UTC stamp columns.
class WorkflowProjectsOld : public WorkflowProjectsDatabase
{
protected:
    int TablesVersion() const override { return 191; }
    void PrepareTables() override
    {
        // The rename follows the base's inserts and has to come before any test statement that
        // names CO_ID.
        WorkflowProjectsDatabase::PrepareTables();
        // The created tables carry the office column under its later name; below 192 it was CO_ID.
        Exec(QStringLiteral("ALTER TABLE TT_TICKETS CHANGE TICKET_SERVICED_BY_OFFICE_ID CO_ID BIGINT NULL"));
        Exec(QStringLiteral("ALTER TABLE TT_TASKS CHANGE TASK_SERVICED_BY_OFFICE_ID CO_ID BIGINT NULL"));
    }
};

TEST_F(WorkflowProjectsOld, OlderTablesUseTheirColumnsAndRenumberWithoutUtcStamps)
{
    auto &tasks = *FA->GetDBC<TDBC_Tasks>();
    auto &projects = *FA->GetDBC<TDBC_Projects>();
    // An index of -1 marks a column that this table version does not have.
    EXPECT_EQ(tasks.IDX_TASK_CREATOR, -1);
    EXPECT_EQ(tasks.IDX_TASK_UPDATED_TIMESTAMP_UTC, -1);
    EXPECT_EQ(projects.IDX_TICKET_MANAGER, -1);
    // The index keeps its later name in code but resolves to the old column, so callers need not
    // know the version.
    EXPECT_EQ(tasks.CreateDatabaseRecord()->GetNameByIndex(tasks.IDX_TASK_SERVICED_BY_OFFICE_ID), "CO_ID");
    EXPECT_FALSE(tasks.IsPolling());
    EXPECT_FALSE(projects.IsPolling());

    const qint64 project = InsertProject(1, 7);
    Exec(QStringLiteral("UPDATE TT_TICKETS SET CO_ID=3 WHERE TICKET_ID=%1").arg(project));
    EXPECT_EQ(projects.GetProjectCountByOffice(3), 1);
    // The places 3, 0 and 7 become 1, 3 and 2: a and c keep their relative order, and b, which had
    // no place, goes to the end.
    const qint64 a = InsertTask(project, 7, 7, 3);
    const qint64 b = InsertTask(project, 4, 7, 0);
    const qint64 c = InsertTask(project, 9, 7, 7);
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_TaskRecordTable::NormalizeTaskPriorities(FA, 7, AFrame); });
    EXPECT_EQ(Priorities(7),
        QStringList({QStringLiteral("%1:1").arg(a), QStringLiteral("%1:2").arg(c), QStringLiteral("%1:3").arg(b)}))
        << "numbered tasks first, then the unnumbered ones";

    std::unique_ptr<TDBC_TaskRecord> task = tasks.GetByTaskID(a);
    EXPECT_EQ(task->GetTaskCreatorID(), 0) << "below 196 the creator reads the manager";
    task->SetTaskManagerID(5);
    // There is no creator column at this version, so the value 6 has nowhere to go and the creator
    // still reads the manager, 5.
    task->SetTaskCreatorID(6);
    EXPECT_EQ(task->GetTaskCreatorID(), 5);
}

/// Clients with their representatives and the relationship links the owner rules read.
class TaskOwnerRules : public WorkflowProjectsDatabase
{
protected:
    void RegisterRecords() override
    {
        // The owner rules read clients and both kinds of link, so their controllers join those of
        // the workflow before a factory can serve them.
        WorkflowProjectsDatabase::RegisterRecords();
        TDBC_Factory::RegisterClass<TDBC_Customers>();
        TDBC_Factory::RegisterClass<TDBC_OrgLinkUsers>();
        TDBC_Factory::RegisterClass<TDBC_OrgLinkClientUser>();
    }
    QStringList Tables() const override
    {
        return WorkflowProjectsDatabase::Tables()
            + QStringList {QStringLiteral("TT_CUSTOMERS"), QStringLiteral("ORG_LINK_USER_USER"),
                QStringLiteral("ORG_LINK_CLIENT_USER")};
    }
    void PrepareTables() override
    {
        WorkflowProjectsDatabase::PrepareTables();
        // Client 50 is served by user 11; client 51 by nobody.
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME, CUSTOMER_SERVICED_BY_USER_ID) "
                            "VALUES (50, 'Acme', 11), (51, 'Nobody''s', NULL)"));
        // Superiors of user 11: type 3 user 12; type 4 two (13, 14); type 5 one whose link has ended; type 9
        // one deleted.
        Exec(QStringLiteral("INSERT INTO ORG_LINK_USER_USER (ORG_ENTITY1_ID, ORG_ENTITY2_ID, LINK_TYPE_ID, "
                            "VALIDITY_FROM_DATE, VALIDITY_TO_DATE, IS_DELETED) VALUES (12, 11, 3, NULL, NULL, 0), "
                            "(13, 11, 4, NULL, NULL, 0), (14, 11, 4, NULL, NULL, 0), "
                            "(15, 11, 5, '2001-01-01', '2001-12-31', 0), (17, 11, 9, NULL, NULL, 1)"));
        // Users of client 50: type 6 user 16; type 7 two (17, 18).
        Exec(QStringLiteral("INSERT INTO ORG_LINK_CLIENT_USER (ORG_ENTITY1_ID, ORG_ENTITY2_ID, LINK_TYPE_ID, "
                            "IS_DELETED) VALUES (50, 16, 6, 0), (50, 17, 7, 0), (50, 18, 7, 0)"));
    }
};

TEST_F(TaskOwnerRules, EachRuleResolvesItsUserOrFallsBackToTheProjectOwner)
{
    constexpr qint64 kProjectOwner = 7;
    const qint64 project = InsertProject(1, kProjectOwner);
    // Has no tasks, so it has no previous employee to find.
    const qint64 fresh = InsertProject(1, kProjectOwner);
    // The latest completed task with a template was closed by user 19; a later one without a template by 20.
    Exec(QStringLiteral("UPDATE TT_TASKS SET TASK_CLOSER=19 WHERE TASK_ID=%1").arg(InsertTask(project, 7, 7, 0, true)));
    Exec(QStringLiteral("UPDATE TT_TASKS SET TASK_CLOSER=20 WHERE TASK_ID=%1").arg(InsertTask(project, 0, 7, 0, true)));

    // A closer passed in wins over the stored one, so the first case gives 21 and not 19. The
    // superior rule falls back in stages: if there is not exactly one valid superior, the
    // representative 11 is taken, and without a representative the project owner 7. The rule for a
    // client's user goes straight to the project owner.
    const struct {
        const char *Name;
        TWF_TaskOwner Owner;
        qint64 Closer, Project, Client, Expected;
    } cases[] = {
        {"previous employee passed in", {totPreviousTaskEmployee, 0}, 21, project, 50, 21},
        {"previous employee from the project", {totPreviousTaskEmployee, 0}, 0, project, 50, 19},
        {"no previous employee", {totPreviousTaskEmployee, 0}, 0, fresh, 50, kProjectOwner},
        {"representative", {totClientRepresentative, 0}, 0, project, 50, 11},
        {"no representative", {totClientRepresentative, 0}, 0, project, 51, kProjectOwner},
        {"no client", {totClientRepresentative, 0}, 0, project, 0, kProjectOwner},
        {"the representative's superior", {totRelationshipSuperior, 3}, 0, project, 50, 12},
        {"two superiors", {totRelationshipSuperior, 4}, 0, project, 50, 11},
        {"a superior no longer", {totRelationshipSuperior, 5}, 0, project, 50, 11},
        {"a deleted superior", {totRelationshipSuperior, 9}, 0, project, 50, 11},
        {"a superior without representative", {totRelationshipSuperior, 3}, 0, project, 51, kProjectOwner},
        {"the client's user", {totRelationshipUser, 6}, 0, project, 50, 16},
        {"two users of the client", {totRelationshipUser, 7}, 0, project, 50, kProjectOwner},
        {"no user of that type", {totRelationshipUser, 3}, 0, project, 50, kProjectOwner},
        {"a user of no client", {totRelationshipUser, 6}, 0, project, 0, kProjectOwner},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            TDBC_TaskRecord::GetDefaultTaskOwnerID(FA, nullptr, c.Owner, c.Closer, c.Project, kProjectOwner, c.Client),
            c.Expected)
            << c.Name;

    // The project's rule for a step decides the owner of the task the project moves to.
    const qint64 clientProject
        = InsertProject(1, kProjectOwner, QStringLiteral(", CUSTOMER_ID"), QStringLiteral(", 50"));
    // With owner type 5, the owner column holds a link type and not a user: the 6 leads to user 16
    // of client 50. Taken as a user id it would give owner 6.
    Exec(QStringLiteral("INSERT INTO TT_TICKET_INSTRUCTIONS (TT_TICKET_ID, TT_TASK_TYPE_ID, TT_TASK_OWNER, "
                        "TT_TASK_INSTRUCTIONS, TT_TASK_OWNER_TYPE) VALUES (%1, 4, 6, 'Prepare it', 5)")
             .arg(clientProject));
    TStdUniqueIdList completed(4, true);
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_TaskRecord::CreateTaskOnProjectUpgradeOrDowngrade(
            FA, clientProject, 1, kProjectOwner, 50, 0, 0, 4, completed, AFrame);
    });
    EXPECT_EQ(Value(QStringLiteral("SELECT TASK_OWNER FROM TT_TASKS WHERE TICKET_ID=%1").arg(clientProject)), 16);
}

TEST(WorkflowTexts, DescriptionsFollowTheirFullForm)
{
    // Exactly fifty characters, the length to which a long text is cut.
    const QString fifty(50, QLatin1Char('x'));
    // A text of 53 characters stays whole, while one of 54 is cut to 50 plus three dots, so the
    // result never exceeds 53. Line breaks and indentation shrink to one blank. Id 0 gives "New
    // task" whatever the name, and Part selects the lower-case form.
    struct Case {
        qint64 ID;
        QString Name, Info;
        bool Part;
        QString Expected;
    } cases[] = {
        {0, QStringLiteral("Review"), QString(), false, QStringLiteral("New task")},
        {42, QStringLiteral("Review"), QStringLiteral("Call the client\n  about the letter"), false,
            QStringLiteral("Task #42: \"Review >> Call the client about the letter\"")},
        {42, QStringLiteral("Review"), QString(), true, QStringLiteral("task #42: \"Review\"")},
        {42, QString(), QString(), false, QStringLiteral("Task #42")},
        {7, QString(), fifty + QStringLiteral("abc"), true, QStringLiteral("task #7: \"%1abc\"").arg(fifty)},
        {7, QString(), fifty + QStringLiteral("abcd"), true, QStringLiteral("task #7: \"%1...\"").arg(fifty)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDBC_TaskRecord::GetTaskDescription(c.ID, c.Name, c.Info, c.Part), c.Expected);
    // The negative id marks a project that does not exist yet and names the one it follows, #57.
    // In the period, 1 is the quarter and 3 the month, giving "1st Quarter, March".
    EXPECT_EQ(TDBC_ProjectRecord::GetProjectDescription(QStringLiteral("Payroll"), QString(), prtMonthly, -57,
                  TPeriodInstance::Create(2024, 1, 3, 0), true, false, true),
        QStringLiteral(
            "*DELETED* Future project occurring after #57: \"Payroll\" for monthly period \"2024, 1st Quarter, "
            "March\""));
}

} // namespace
