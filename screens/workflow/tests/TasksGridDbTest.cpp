// The tasks grid against the real server with two workstations: the rows and their status columns
// load with one status batch, a task completed on workstation A changes its row on B after a poll (and
// leaves B's list of open tasks), and the show-closed toggle.
#include "app/dashboard/FrameDashboardHosted.h"
#include "app/dashboard/FrameDashboardShortcuts.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/InputControlManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewComputedWorkflowStatuses.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "gui/inputs/ClassVDC_User.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/InputEditors.h"
#include "records/WorkflowServices.h"
#include "records/WorkflowWriteOperation.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"
#include "records/customfields/CustomFieldsRegistration.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/WorkflowRegistration.h"
#include "screens/DashboardScreensRegistration.h"
#include "screens/workflow/ClassDBC_ProjectsGuiHelper.h"
#include "screens/workflow/FormReassignTask.h"
#include "screens/workflow/FormSelectDeadline.h"
#include "screens/workflow/FormSelectTaskToJump.h"
#include "screens/workflow/FrameTasks.h"
#include "screens/workflow/FrameTasks_Project.h"
#include "screens/workflow/tests/WorkflowTestSupport.h"
#include "security/DBC_UserActionRecord.h"
#include "security/PermissionFacts.h"
#include "security/tests/UserActionTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QDate>
#include <QElapsedTimer>
#include <QLabel>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Ann (1), an administrator, is logged in.
struct TFacts : IPermissionFacts {
    qint64 GetCurrentUserID() const override { return 1; }
    // Sets each bit except the sign bit, so a test of a role bit below it succeeds.
    qint32 GetCurrentUserRoles() const override { return 0x7fffffff; }
    int GetTablesVersionDB() const override { return 205; }
    // Finds a user for whatever ID is asked, so no permission check in these tests meets an
    // unknown user.
    std::optional<TPermissionUserFacts> FindUser(qint64 AUserID) const override
    {
        return TPermissionUserFacts {QStringLiteral("User %1").arg(AUserID)};
    }
    QString GetUserNameByID(qint64 AUserID) const override { return QStringLiteral("User %1").arg(AUserID); }
    // No template asks for a manager to close a task or project, so refusals in these tests come
    // from the state of the task itself.
    bool GetTaskTemplateRequireManagerToClose(qint64) const override { return false; }
    bool CanContinueWorkflowOnFailure(qint64) const override { return true; }
    bool GetProjectTemplateRequireManagerToClose(qint64) const override { return false; }
};

/// The inputs fixture (open tasks 11 to 13 of Ann, completed 14) with the workflow and problem records,
/// a second workstation B whose grid columns read B's status cache, and a session of Ann on A.
class TasksGrid : public WorkflowInputsDatabase
{
protected:
    void RegisterMore() override
    {
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        RegisterWorkflowRecords();
        RegisterNoteAndProblemRecords();
        RegisterOfficeRecords();
        RegisterCustomFieldRecords();
        TestUsers::Set({{1, {QStringLiteral("Ann")}}});
    }
    // Names the extra tables the records registered above work with. ProjectTasks appends one more
    // to this list.
    QStringList MoreTables() const override
    {
        return QStringList {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"),
                   QStringLiteral("TT_TICKETS"), QStringLiteral("TT_TICKET_INSTRUCTIONS"), QStringLiteral("TT_ACTIONS"),
                   QStringLiteral("TT_EXCEPTIONS"), QStringLiteral("EE_EMAILS"), QStringLiteral("TT_EXCEPTION_TYPES"),
                   QStringLiteral("TT_EXCEPTION_CATEGORIES"), QStringLiteral("CF_TEMPLATES"),
                   QStringLiteral("CF_INSTANCES")}
        + OfficeAndClientTables();
    }
    void SetUp() override
    {
        WorkflowInputsDatabase::SetUp();
        // A skip or a fatal failure in the base leaves only the base's own SetUp, so it has to be
        // asked for here before the workstations are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The fixture keeps a plain pointer to B and does not delete it.
        FB = &NewWorkstation();
        FB->Connect();
        // Each workstation gets a framework and a session of its own, both for user 1, so that
        // writes on A and on B run under separate session mutexes.
        FFrameWork = std::make_unique<TestFrameWork>(*FA);
        FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
        FSession->SetCurrentUser(1);
        FFrameWorkB = std::make_unique<TestFrameWork>(*FB);
        FSessionB = std::make_unique<TSQL_FrameWorkSession>(*FFrameWorkB, uioService);
        FSessionB->SetCurrentUser(1);
        SetPermissionFacts(std::make_shared<TFacts>());
        // The columns find their factory and status cache through a context set outside the
        // fixture. It holds a plain pointer to FStatusesB, so TearDown must reset the context
        // before it destroys the cache.
        FStatusesB = std::make_unique<TGridViewComputedWorkflowStatuses>(FB);
        TGridViewColumnValueContext context;
        context.Factory = FB;
        context.WorkflowStatuses = FStatusesB.get();
        SetGridViewColumnValueContext(context);
    }
    // Takes things down against the order of their use: background work first, then the frames,
    // the contexts that point into the fixture, the sessions, and at last the base.
    void TearDown() override
    {
        if (FA) {
            // Writes started by a test may still be running on the thread pools. They are waited
            // for while the sessions and factories they work with exist.
            FA->WaitForAtomicMutexes();
            FA->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
            FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
            FB->WaitForAtomicMutexes();
            FB->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
            FB->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
        }
        // The frames ask FSessionB for its mutex through a callback, so they go before the session
        // does.
        FFrames.clear();
        SetPermissionFacts(nullptr);
        SetGridViewColumnValueContext({});
        FStatusesB.reset();
        // A session was built on a reference to its framework, so it is destroyed before it.
        FSessionB.reset();
        FFrameWorkB.reset();
        FSession.reset();
        FFrameWork.reset();
        WorkflowInputsDatabase::TearDown();
        TWF_Services::InstallNotesAndProblems(nullptr);
    }

    /// A frame on B, loaded; AOpenOnly gives it the task-state view "open".
    TfraTasks *Open(bool AOpenOnly)
    {
        // The callback reads FSessionB when it is called, not now. FFrames owns the frame, and the
        // returned pointer stays valid when further frames are added, because the vector moves the
        // owners and not the frames.
        FFrames.push_back(std::make_unique<TfraTasks>(
            TWorkflowScreensContext {FB, [this] { return FSessionB->GetSessionMutex(); }, 1}));
        TfraTasks *frame = FFrames.back().get();
        if (AOpenOnly)
            frame->SetFilterValue_TaskState(ttsOpen, TBarMenuFilterView::fceNo, 0);
        // The filter is set before the load, so the first rows to arrive are already the filtered
        // ones.
        frame->Reload();
        // The four rows are tasks 11 to 14; the open view lacks the completed 14. ASSERT cannot be
        // used in a function that returns a value, so callers check HasFailure before they use the
        // frame.
        EXPECT_TRUE(Poll(*FB, [&] { return frame->GetDataController()->RecordCount() == (AOpenOnly ? 3 : 4); }));
        return frame;
    }
    /// Wakes the workstation's polling and runs the event loop (which serves the workstations'
    /// synchronisers) until the predicate holds.
    static bool Poll(TDBC_Factory &AWorkstation, const std::function<bool()> &APredicate)
    {
        QElapsedTimer timer;
        timer.start();
        // The time is checked after a round, so the predicate gets at least one. A wait that fails
        // ends with the first round that finishes at or after 20000 ms.
        do {
            AWorkstation.WakeUpPolling();
            if (RunEventLoopUntil(APredicate, 200))
                return true;
        } while (timer.elapsed() < 20000);
        return false;
    }
    // Reads a cell by task ID. The row is looked up on every call because a reload can move it. A
    // missing row or column gives null, the same as a value that has not arrived, so predicates
    // may call this while the grid is still loading.
    static Variant Cell(TfraTasks *AFrame, qint64 ATaskID, const char *AColumn)
    {
        const int row = AFrame->GetRecordIndexByID(ATaskID);
        TGridColumn *column = AFrame->GetColumn(QLatin1String(AColumn));
        if (row < 0 || !column)
            return Variant::Null();
        return AFrame->GetDataController()->GetValue(row, column->ItemIndex);
    }

    // Workstation B, whose grids are under test. The base's FA plays the other user's machine.
    TDBC_Factory *FB = nullptr;
    std::unique_ptr<TestFrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
    std::unique_ptr<TestFrameWork> FFrameWorkB;
    std::unique_ptr<TSQL_FrameWorkSession> FSessionB;
    // The status cache that the grid columns read through the value context.
    std::unique_ptr<TGridViewComputedWorkflowStatuses> FStatusesB;
    // Frames opened by a test, kept until TearDown so that the pointers handed out stay usable.
    std::vector<std::unique_ptr<TfraTasks>> FFrames;
};

// The write is made on A and the test passes nothing on to B, so what the two grids show
// afterwards has come through B's own polling.
TEST_F(TasksGrid, ATaskCompletedOnOneWorkstationChangesTheOtherWorkstationsGridAfterAPoll)
{
    TfraTasks *all = Open(false);
    TfraTasks *open = Open(true);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(FB->GetDBC<TDBC_TaskStatuses>()->IsCaching()) << "the frames keep the status cache on";
    // Rows arrive before their statuses, so a loaded grid can still have an empty icon cell.
    EXPECT_TRUE(Poll(*FB, [&] { return !Cell(all, 11, "TaskStatusIcon").IsNull(); }))
        << "a status arrives after the batch and its cells are computed again";
    // Kept for comparison: the test asks that the icon changes, not that it becomes a particular
    // one.
    const QString before = Cell(all, 11, "TaskStatusIcon").ToString();
    EXPECT_EQ(Cell(all, 11, "TaskOwnerName").ToString(), QStringLiteral("Ann"));
    EXPECT_FALSE(Cell(all, 11, "TASK_COMPLETED").ToBool());

    {
        // The frame carries A's session mutex and workflow mutex into the write. The block ends
        // its life before the waits below begin.
        const TWF_WriteFrame frame {FSession->GetSessionMutex(), this, nullptr, FA->GetWorkFlowAtomicMutex()};
        TDBC_TaskRecord::CompleteTask(FA, 11, upmUpgrade, QString(), true, true, frame);
    }
    FA->WaitForAtomicMutexes();
    FA->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
    // Checks the server first, so that a failed write is told apart from a change that B did not
    // pick up.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT TASK_COMPLETED FROM TT_TASKS WHERE TASK_ID=11")),
        QStringList {QStringLiteral("1")});

    // The completed flag and the icon may arrive at different times, so both are asked for in one
    // predicate.
    EXPECT_TRUE(Poll(*FB,
        [&] {
            return Cell(all, 11, "TASK_COMPLETED").ToBool() && Cell(all, 11, "TaskStatusIcon").ToString() != before;
        }))
        << "status before: " << before.toStdString()
        << ", after: " << Cell(all, 11, "TaskStatusIcon").ToString().toStdString();
    // Completing the task takes it out of the "open" filter, which leaves 12 and 13.
    EXPECT_TRUE(Poll(*FB, [&] { return open->GetRecordIndexByID(11) < 0; })) << "it left the list of open tasks";
    EXPECT_EQ(open->GetDataController()->RecordCount(), 2);
}

// The toggle swaps the two sets instead of adding one to the other: with closed tasks shown, the
// grid has 1 row, task 14, and not all 4.
TEST_F(TasksGrid, ShowClosedTogglesBetweenOpenAndClosedTasks)
{
    TfraTasks *open = Open(true);
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(open->IsShowClosed());
    open->ShowClosedToggle();
    EXPECT_TRUE(open->IsShowClosed());
    EXPECT_TRUE(Poll(*FB, [&] { return open->GetDataController()->RecordCount() == 1; }));
    EXPECT_GE(open->GetRecordIndexByID(14), 0);
    open->ShowClosedToggle();
    EXPECT_TRUE(Poll(*FB, [&] { return open->GetDataController()->RecordCount() == 3; }));
}

TEST_F(TasksGrid, CompleteAndFailRunOnTheFocusedTaskUnlessTheRowForbidsIt)
{
    // Gives task 13 an uncleared problem before the grid is opened.
    Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (TASK_ID, EX_INFO, EX_CLEARED, EX_TIMESTAMP) VALUES (13, 'Missing "
                        "W-2', 0, NOW())"));
    TfraTasks *all = Open(false);
    ASSERT_FALSE(HasFailure());
    // The refusal of task 13 depends on this count, so the grid must have it before the action is
    // run.
    ASSERT_TRUE(Poll(*FB, [&] { return Cell(all, 13, "TaskProblemPendingCount").ToInt64() == 1; }));
    QStringList questions;
    // Answers the message boxes in code, since nobody is there to press a button. The hook refers
    // to local variables, so the previous one is put back before the test ends.
    const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        questions << ADialog.QuestionLabel()->text();
        ADialog.PressButton(mrNo);
    });
    // The order matters. The refused cases come first and expect one completed task in the whole
    // table, which is 14; completing 12 any earlier would make that 2.
    const struct {
        const char *Name;
        qint64 Task;
        bool Fail;
        QString Reason; ///< empty: the task is completed
    } cases[] = {
        {"a custom task cannot fail", 12, true,
            QStringLiteral("This task cannot be failed because this is not a project "
                           "workflow task")},
        {"pending problems", 13, false,
            QStringLiteral("This task cannot be completed because it has pending problems")},
        {"a completed task", 14, false,
            QStringLiteral("This task cannot be completed because it is already completed")},
        {"an open custom task completes", 12, false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The actions work on the focused row, so the focus is moved before the action is fired.
        ASSERT_TRUE(all->SetFocusedRecordID(c.Task));
        TGridViewFrameActionView *action = c.Fail ? all->a_TasksFail() : all->a_TasksComplete();
        action->FireExecuteEvent();
        FB->WaitForAtomicMutexes();
        FB->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
        const int row = all->GetRecordIndexByID(c.Task);
        // Without a reason the task must be completed on the server. With one, the reason has to
        // stand on the row as its strike-out text, and the number of completed tasks must not have
        // grown.
        if (c.Reason.isEmpty()) {
            EXPECT_EQ(QueryColumn(QStringLiteral("SELECT TASK_COMPLETED FROM TT_TASKS WHERE TASK_ID=%1").arg(c.Task)),
                QStringList {QStringLiteral("1")});
        } else {
            EXPECT_EQ(all->StrikeOutText(row), c.Reason);
            EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_TASKS WHERE TASK_COMPLETED=1")),
                QStringList {QStringLiteral("1")})
                << "nothing more was completed";
        }
    }
    TdlgMessageBox::SetHook(previous);
}

TEST_F(TasksGrid, ReassigningATaskThroughTheDialogGivesItToTheChosenUser)
{
    TfraTasks *all = Open(false);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(all->SetFocusedRecordID(11));
    QStringList users;
    QString caption, missing;
    // The hook plays the user inside the dialog. What it reads is stored in locals and checked
    // after the dialog has closed.
    const auto previous = TfrmReassignTask::SetHook([&](TfrmReassignTask &AForm) {
        // The user list has to be loaded before its rows are read.
        AForm.InputControlManager().WaitForControls();
        caption = AForm.windowTitle();
        for (int row = 0; row < AForm.lbUsers()->count(); ++row)
            users << AForm.lbUsers()->item(row)->text();
        TfrmBarManagerInputBase::TFocusHandler focus;
        // Validates while no user is chosen, to obtain the message for a missing selection.
        AForm.Validate(focus, missing);
        AForm.UsersView()->SetID(2, true);
        // Choosing a user can set off further loading in the dialog, so it is waited for before
        // saving.
        AForm.InputControlManager().WaitForControls();
        AForm.SaveAndClose();
    });
    all->a_TasksReassign()->FireExecuteEvent();
    TfrmReassignTask::SetHook(previous);
    // The change is written in the background; reading the table without these waits could still
    // find the old owner.
    FB->WaitForAtomicMutexes();
    FB->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
    FB->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    EXPECT_EQ(caption, QStringLiteral("Reassign one task to another user"));
    EXPECT_FALSE(users.contains(QStringLiteral("Ann"))) << "the current owner is left out";
    EXPECT_TRUE(users.contains(QStringLiteral("Zed")));
    EXPECT_EQ(missing, QStringLiteral("Please select the user who will become the new owner of the task"));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT TASK_OWNER FROM TT_TASKS WHERE TASK_ID=11")),
        QStringList {QStringLiteral("2")});
}

TEST_F(TasksGrid, ATaskCustomFieldIsAHiddenColumnShowingTheValueSetOnAnotherWorkstation)
{
    const qint64 templateId = FA->GetDBC<TDBC_CustomFieldTemplates>()->AddTemplateIfNotExists(
        QStringLiteral("Binder"), 4, cftText, Variant(QStringLiteral("none")), QString());
    // The template is added on A. B must have received it before the grid is opened, so that the
    // grid has a column for it.
    ASSERT_TRUE(Poll(*FB, [&] { return bool(FB->GetDBC<TDBC_CustomFieldTemplates>()->GetRecordIntf(templateId)); }));
    TfraTasks *all = Open(false);
    ASSERT_FALSE(HasFailure());
    // The column name contains the template's ID, which the server assigns. The bytes are kept in
    // a variable because Cell takes a plain character pointer.
    const QByteArray column = QStringLiteral("CF_%1_Task_TASK_ID").arg(templateId).toLatin1();
    ASSERT_TRUE(all->HasColumn(QLatin1String(column)));
    EXPECT_FALSE(all->GetColumn(QLatin1String(column))->Visible) << "custom fields are offered, not shown";
    // Task 11 has no value of its own yet, so the cell falls back to the default given with the
    // template.
    EXPECT_TRUE(Poll(*FB, [&] { return Cell(all, 11, column.constData()).ToString() == QStringLiteral("none"); }))
        << "the template's default";

    // Written on A and read on B, so the new value has to arrive by polling.
    FA->GetDBC<TDBC_CustomFieldInstances>()->WriteInstanceValue(
        enTasks, 11, templateId, Variant(QStringLiteral("Blue")), nullptr);
    EXPECT_TRUE(Poll(*FB, [&] { return Cell(all, 11, column.constData()).ToString() == QStringLiteral("Blue"); }));
    // The value belongs to task 11 alone; task 12 still shows the default.
    EXPECT_EQ(Cell(all, 12, column.constData()).ToString(), QStringLiteral("none"));
}

TEST_F(TasksGrid, TheDashboardTasksPageShowsTheTasksGrid)
{
    // The page is made without a screens context, so B is set as the factory beforehand for it to
    // work on.
    SetValueDescriptorFactory(FB);
    RegisterDashboardScreens();
    {
        // The page lives in a block of its own so that it is destroyed before the registrations
        // are cleared.
        TfraDashboardTasks page(nullptr);
        // The cast gives null when the page hosts another kind of frame, and the check below then
        // stops the test.
        auto *grid = dynamic_cast<TfraTasks *>(page.GetBaseFrame());
        ASSERT_NE(grid, nullptr) << "the page hosts the tasks grid";
        page.SetInitialized(true);
        page.Reload();
        EXPECT_TRUE(Poll(*FB, [&] { return grid->IsFrameLoaded() && grid->GetDataController()->RecordCount() == 4; }));
        EXPECT_EQ(page.GetItemCountInfo(), QStringLiteral("Items: 4"));
    }
    // The registrations are held outside the fixture and would otherwise remain for the tests that
    // follow.
    DashboardInnerFrameFactories().clear();
    DashboardShortcutHooks().clear();
}

/// Project 100 (template 7 "Annual", due 2024-05-01) with its step 71 done (task 21, due 2024-05-10) and
/// step 72 open (task 22); project 101 without template with a closed task 23; project 102 (template 8
/// "Quarterly") with step 81 open (task 20) and steps 82 and 83 still to come.
class ProjectTasks : public TasksGrid
{
protected:
    /// Creating a task runs the problem triggers.
    QStringList MoreTables() const override { return TasksGrid::MoreTables() << QStringLiteral("TT_INTERRUPTS"); }
    // Fills the tables with the projects described above. The highest task ID is 23, so the tests
    // find a newly created task with TASK_ID > 23.
    void PrepareMore() override
    {
        Exec(QStringLiteral("INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, "
                            "TICKET_TYPE_DELETED) VALUES (7, 'Annual', 0, 0)"));
        // TASK_TYPE_ORDER gives the sequence of the steps within a template. Project 102 is at the
        // first of three, which leaves two to come.
        Exec(QStringLiteral("INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
                            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED, TASK_TYPE_OWNER_TYPE) VALUES "
                            "(71, 7, 'Collect', 1, 0, 0, 0), (72, 7, 'Prepare', 2, 0, 0, 0), (81, 8, 'Gather', 1, 0, "
                            "0, 0), (82, 8, 'Review', 2, 0, 0, 0), (83, 8, 'Send', 3, 0, 0, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, "
                            "TICKET_TYPE_DELETED) VALUES (8, 'Quarterly', 0, 0)"));
        // Project 100 alone has a deadline. It is earlier than that of task 21, so a test can tell
        // which of the two a new task was given.
        Exec(QStringLiteral(
            "INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_OWNER, TICKET_CLOSED, TICKET_DELETED, "
            "TICKET_CREATED, TICKET_DUEBY, CUSTOMER_ID) VALUES (100, 7, 1, 0, 0, NOW(), '2024-05-01', 5), "
            "(101, NULL, 1, 0, 0, NOW(), NULL, 5), (102, 8, 1, 0, 0, NOW(), NULL, 5)"));
        Exec(QStringLiteral(
            "INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TICKET_TYPE_ID, TASK_TYPE_ID, TASK_OWNER, TASK_SEQ, "
            "TASK_COMPLETED, TASK_INFO, CUSTOMER_ID, TASK_DUEBY, TASK_CREATED) VALUES "
            "(21, 100, 7, 71, 2, NULL, 1, 'Collect the forms', 5, '2024-05-10', NOW()), "
            "(22, 100, 7, 72, 1, 4, 0, 'Prepare', 5, NULL, NOW()), "
            "(23, 101, NULL, NULL, 1, NULL, 1, 'Custom', 5, NULL, NOW()), "
            "(20, 102, 8, 81, 1, NULL, 0, 'Gather', 5, NULL, NOW())"));
    }
    TfraTasks_Project *OpenProject(qint64 AProjectID, int ARows)
    {
        // Like Open, but for the grid of one project. Project 0 sets no filter, and ARows is the
        // number of rows to wait for, steps still to come included.
        FProjectFrames.push_back(std::make_unique<TfraTasks_Project>(
            TWorkflowScreensContext {FB, [this] { return FSessionB->GetSessionMutex(); }, 1}));
        TfraTasks_Project *frame = FProjectFrames.back().get();
        if (AProjectID != 0)
            frame->SetFilterValue_ProjectID(TBarMenuFilterView::fceNo, AProjectID);
        frame->Reload();
        EXPECT_TRUE(Poll(*FB, [&] { return frame->GetDataController()->RecordCount() == ARows; }));
        return frame;
    }
    // Whether the action is enabled depends on the focused row, so its state is refreshed after
    // the focus has moved and before it is read.
    bool JumpEnabled(TfraTasks_Project *AFrame, qint64 ATaskID)
    {
        EXPECT_TRUE(AFrame->SetFocusedRecordID(ATaskID));
        AFrame->GridActionManager()->UpdateAllControls(true, true);
        return AFrame->a_JumpToAnotherTask()->Action()->isEnabled();
    }
    // These frames use FSessionB through their callback just as the ones in FFrames do, so they
    // are destroyed before the base fixture resets the session. FB is null when SetUp ended early.
    void TearDown() override
    {
        if (FB) {
            FB->WaitForAtomicMutexes();
            FB->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
        }
        FProjectFrames.clear();
        TasksGrid::TearDown();
    }

    // Kept apart from FFrames because the element type differs; the ownership rule is the same.
    std::vector<std::unique_ptr<TfraTasks_Project>> FProjectFrames;
};

TEST_F(ProjectTasks, AClosedTaskOfAWorkflowCanBeJumpedToAndGetsTheEarlierDeadline)
{
    EXPECT_EQ(OpenProject(0, 0)->GetDataController()->RecordCount(), 0) << "no project, no rows";
    TfraTasks_Project *custom = OpenProject(101, 1);
    TfraTasks_Project *annual = OpenProject(100, 2);
    ASSERT_FALSE(HasFailure());
    // Task 23 is closed, as a jump requires, so what rules it out is the missing template.
    EXPECT_FALSE(JumpEnabled(custom, 23)) << "a project without template never jumps";
    EXPECT_FALSE(JumpEnabled(annual, 22)) << "an open task cannot be jumped to";
    ASSERT_TRUE(JumpEnabled(annual, 21));

    // Jumping back to step 71 closes the open task 22 and adds a new task for the step. Task 21
    // itself is not reopened.
    annual->a_JumpToAnotherTask()->FireExecuteEvent();
    FB->WaitForAtomicMutexes();
    FB->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
    FB->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT TASK_COMPLETED FROM TT_TASKS WHERE TASK_ID=22")),
        QStringList {QStringLiteral("1")})
        << "the open task was closed";
    // Step, project, deadline, text and completed flag of the new task. The text is that of task
    // 21; the deadline is the earlier of 2024-05-10 and 2024-05-01.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS(':', TASK_TYPE_ID, TICKET_ID, DATE(TASK_DUEBY), TASK_INFO, "
                                         "TASK_COMPLETED) FROM TT_TASKS WHERE TASK_ID > 23")),
        QStringList {QStringLiteral("71:100:2024-05-01:Collect the forms:0")})
        << "a new task of the step, due at the project's earlier deadline";
    // The jump leaves exactly one action of this type in the log.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_ACTIONS WHERE ACTION_TYPE=326")),
        QStringList {QStringLiteral("1")});
    // Tasks 21 and 22 stay in the list and the new one joins them.
    EXPECT_TRUE(Poll(*FB, [&] { return annual->GetDataController()->RecordCount() == 3; }))
        << "the new task arrives in the project's list";
}

TEST_F(ProjectTasks, TheStepsStillToComeAreListedWithNegativeIds)
{
    // Three rows although the project has one stored task: 20, and a row for each of the steps 82
    // and 83.
    TfraTasks_Project *quarterly = OpenProject(102, 3);
    ASSERT_FALSE(HasFailure());
    QStringList rows;
    // Keeps the ID of the last future row met. Either of the two will do for the jump check below.
    qint64 future = 0;
    // GetValue takes the index of a column, so the columns are looked up by name once before the
    // loop.
    TGridColumn *id = quarterly->GetColumn(QStringLiteral("TASK_ID"));
    TGridColumn *step = quarterly->GetColumn(QStringLiteral("TASK_TYPE_ID"));
    ASSERT_TRUE(id && step);
    for (int row = 0; row < quarterly->GetDataController()->RecordCount(); ++row) {
        const qint64 task = quarterly->GetDataController()->GetValue(row, id->ItemIndex).ToInt64();
        if (task < 0)
            future = task;
        // The word stands in for the negative ID, whose exact value is not part of the
        // expectation.
        rows << QStringLiteral("%1:%2")
                    .arg(task < 0 ? QStringLiteral("future") : QString::number(task))
                    .arg(quarterly->GetDataController()->GetValue(row, step->ItemIndex).ToInt64());
    }
    // Makes the comparison independent of the row order in the grid. Digits sort before letters,
    // so the stored task comes first.
    rows.sort();
    EXPECT_EQ(rows, QStringList({QStringLiteral("20:81"), QStringLiteral("future:82"), QStringLiteral("future:83")}));
    EXPECT_TRUE(JumpEnabled(quarterly, future)) << "a future step can be jumped to";
}

TEST_F(ProjectTasks, TheTasksGridJumpsAProjectToTheStepChosenInTheJumpDialog)
{
    FFrames.push_back(
        std::make_unique<TfraTasks>(TWorkflowScreensContext {FB, [this] { return FSessionB->GetSessionMutex(); }, 1}));
    TfraTasks *grid = FFrames.back().get();
    grid->Reload();
    ASSERT_TRUE(Poll(*FB, [&] { return grid->GetRecordIndexByID(22) >= 0; }));
    // The focused task determines the project: 22 belongs to project 100.
    ASSERT_TRUE(grid->SetFocusedRecordID(22));
    QStringList boxes;
    const auto previousBox = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        boxes << ADialog.QuestionLabel()->text();
        ADialog.PressButton(1);
    });
    // The deadline hook reads this variable when it runs, so the dialog below can choose a
    // different date for each click.
    TDateTime picked = QDateToDateTime(QDate(2024, 5, 2));
    const auto previousDeadline = TfrmSelectDeadline::SetHook([&](TfrmSelectDeadline &ADialog) {
        ADialog.SetDeadline(picked);
        ADialog.btnOKClick();
    });
    // Returns the dialog's complaint, or an empty string when the input is accepted.
    const auto validation = [](TfrmSelectTaskToJump &AForm) {
        TfrmBarManagerInputBase::TFocusHandler focus;
        QString message;
        AForm.Validate(focus, message);
        return message;
    };
    // The expectations on the dialog sit inside the hook. Without this flag the test could pass
    // though the dialog had not been opened.
    bool shown = false;
    const auto previous = TfrmSelectTaskToJump::SetHook([&](TfrmSelectTaskToJump &AForm) {
        shown = true;
        // An ASSERT in the hook leaves the hook and not the test, so the checks after the dialog
        // still run.
        ASSERT_TRUE(Poll(*FB, [&] { return AForm.fraTasks()->GetDataController()->RecordCount() == 2; }));
        AForm.InputControlManager().WaitForControls();
        // Row -1 stands for no selection, which the validation must refuse.
        AForm.RowFocused(-1);
        EXPECT_EQ(validation(AForm), QStringLiteral("Please select task you want to move the project to."));
        ASSERT_TRUE(AForm.fraTasks()->SetFocusedRecordID(21));
        // Selecting the row fills the deadline and the owner: the earlier of 2024-05-10 and
        // 2024-05-01, and user 2, who owned task 21, instead of the logged-in user 1.
        AForm.RowFocused(AForm.fraTasks()->GetRecordIndexByID(21));
        EXPECT_EQ(AForm.edtTaskDeadline()->text(), QStringLiteral("2024-05-01")) << "the earlier of the two deadlines";
        EXPECT_EQ(AForm.OwnerGroup()->GetID(), 2) << "the row's own owner";
        // Picks 2024-05-02, a day past the project's deadline. A message box reports it and the
        // field keeps its date.
        AForm.btnTaskDeadlineClick();
        EXPECT_EQ(AForm.edtTaskDeadline()->text(), QStringLiteral("2024-05-01")) << "a refused date changes nothing";
        // 0 means no deadline. As the project has one, this is refused too, and the earlier date
        // remains for the save.
        picked = 0;
        AForm.btnTaskDeadlineClick();
        AForm.InputControlManager().WaitForControls();
        EXPECT_EQ(validation(AForm), QString());
        AForm.SaveAndClose();
    });
    grid->a_ProjectJumpToAnotherTask()->FireExecuteEvent();
    TfrmSelectTaskToJump::SetHook(previous);
    TfrmSelectDeadline::SetHook(previousDeadline);
    TdlgMessageBox::SetHook(previousBox);
    ASSERT_TRUE(shown);
    FB->WaitForAtomicMutexes();
    FB->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
    FB->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    // One message for each refused pick, in the order of the clicks.
    EXPECT_EQ(boxes,
        (QStringList {QStringLiteral("Your task deadline 2024-05-02 is past the project deadline 2024-05-01.\rPlease "
                                     "make sure that the task is due before the project is due."),
            QStringLiteral(
                "Can not set no deadline for the task contained in the project with an assigned deadline.")}));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT TASK_COMPLETED FROM TT_TASKS WHERE TASK_ID=22")),
        QStringList {QStringLiteral("1")});
    // The new task has step 71, owner 2 and the date that stood in the dialog after both refusals.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS(':', TASK_TYPE_ID, TASK_OWNER, DATE(TASK_DUEBY), "
                                         "TASK_COMPLETED) FROM TT_TASKS WHERE TICKET_ID=100 AND TASK_ID > 23")),
        QStringList {QStringLiteral("71:2:2024-05-01:0")});
}

// One run changes three tasks, a second is refused. The two share the hooks and the lists of
// messages, so the final checks cover both runs.
TEST_F(ProjectTasks, ChangingThreeTaskDeadlinesWritesANoteEachAndRefusesADayPastTheProject)
{
    FFrames.push_back(
        std::make_unique<TfraTasks>(TWorkflowScreensContext {FB, [this] { return FSessionB->GetSessionMutex(); }, 1}));
    TfraTasks *grid = FFrames.back().get();
    grid->Reload();
    ASSERT_TRUE(Poll(*FB, [&] { return grid->GetRecordIndexByID(22) >= 0 && grid->GetRecordIndexByID(20) >= 0; }));
    QStringList boxes;
    const auto previousBox = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        boxes << ADialog.QuestionLabel()->text();
        ADialog.PressButton(1);
    });
    // Set by each run before the action is fired; the deadline hook takes the date from here.
    TDateTime picked = 0;
    const auto previousDeadline = TfrmSelectDeadline::SetHook([&](TfrmSelectDeadline &ADialog) {
        ADialog.SetDeadline(picked);
        ADialog.btnOKClick();
    });
    QStringList prompts;
    // Supplies the note in place of the note dialog and records the question that would have been
    // shown.
    WorkflowCommandHooks().CreateNote = [&](const QString &APrompt, qint64, qint64, qint64, qint64, qint64) {
        prompts << APrompt;
        TExtRichText note;
        note.PlainText = QStringLiteral("Client asked for more time");
        return note;
    };
    // Held until the end of the test, since the deadline changes run as a long operation whose
    // window has to be closed.
    const auto closer = CloseLongOperationsWhenDone();
    // Checks the given tasks in the grid and runs the action on them. The checked mode is turned
    // on before the IDs are set, and the background writes are finished when it returns.
    const auto run = [&](std::initializer_list<qint64> ATasks, const QDate &ADay) {
        picked = QDateToDateTime(ADay);
        TStdUniqueIdList ids(4, true);
        for (qint64 task : ATasks)
            ids.TryAdd(task);
        grid->SetCheckedMode(true, false);
        grid->SetCheckedIDs(ids);
        grid->a_TasksChangeDeadline()->FireExecuteEvent();
        FB->WaitForAtomicMutexes();
        FB->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
        FB->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    };
    // 2024-04-20 is before the deadline of project 100, and project 102 has none, so no task of
    // this run is refused.
    run({22, 20, 11}, QDate(2024, 4, 20));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(TASK_ID, ':', DATE(TASK_DUEBY)) FROM TT_TASKS WHERE TASK_ID IN "
                                         "(11, 20, 22) ORDER BY TASK_ID")),
        (QStringList {
            QStringLiteral("11:2024-04-20"), QStringLiteral("20:2024-04-20"), QStringLiteral("22:2024-04-20")}));
    // The user is asked once for the three tasks, but the text is stored as a note on each of
    // them.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT TASK_ID FROM TT_NOTES WHERE NOTE_TEXT='Client asked for more time' "
                                         "ORDER BY TASK_ID")),
        (QStringList {QStringLiteral("11"), QStringLiteral("20"), QStringLiteral("22")}));
    EXPECT_EQ(prompts,
        QStringList {QStringLiteral("Please enter a note why you are changing the deadline for these 3 tasks.")});
    // A run without refusals shows no message box, so the single one counted further down belongs
    // to the second run.
    EXPECT_EQ(boxes, QStringList {});

    // Task 22 belongs to project 100, due 2024-05-01, so 2024-05-03 is too late for it.
    run({22}, QDate(2024, 5, 3));
    // The hook refers to local variables of this test, so it is removed before they go.
    WorkflowCommandHooks().CreateNote = nullptr;
    TfrmSelectDeadline::SetHook(previousDeadline);
    TdlgMessageBox::SetHook(previousBox);
    // The date of the first run is still there: the refused change wrote nothing.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT DATE(TASK_DUEBY) FROM TT_TASKS WHERE TASK_ID=22")),
        QStringList {QStringLiteral("2024-04-20")})
        << "a day past the project's deadline is refused";
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().endsWith(
        QStringLiteral(" because the new deadline 2024-05-03 is past its project deadline 2024-05-01.")))
        << boxes.first().toStdString();
    // The failure is marked on the row as well as reported in the box.
    EXPECT_EQ(grid->StrikeOutText(grid->GetRecordIndexByID(22)), QStringLiteral("Failed to change the task deadline"));
}

TEST_F(ProjectTasks, TheTasksGridCompletesAndDeletesTheFocusedTasksProjectAfterItsQuestion)
{
    FFrames.push_back(
        std::make_unique<TfraTasks>(TWorkflowScreensContext {FB, [this] { return FSessionB->GetSessionMutex(); }, 1}));
    TfraTasks *grid = FFrames.back().get();
    grid->Reload();
    ASSERT_TRUE(Poll(*FB, [&] { return grid->GetRecordIndexByID(22) >= 0 && grid->GetRecordIndexByID(20) >= 0; }));
    QStringList questions;
    // The answer to the next question: 2 declines and 1 accepts. The hook reads it when it is
    // called, so it can be changed between runs.
    int button = 2;
    const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        questions << ADialog.QuestionLabel()->text();
        ADialog.PressButton(button);
    });
    // Runs a project action through a task of that project. Closing a project also writes its
    // tasks and the action log, so three thread pools are waited for.
    const auto run = [&](TGridViewFrameActionView *AAction, qint64 ATask) {
        ASSERT_TRUE(grid->SetFocusedRecordID(ATask));
        AAction->FireExecuteEvent();
        FB->WaitForAtomicMutexes();
        FB->GetDBC<TDBC_Projects>()->ThreadPool()->WaitForThreads();
        FB->GetDBC<TDBC_Tasks>()->ThreadPool()->WaitForThreads();
        FB->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    };
    // The closed and deleted flags of a project as one text: "0:0" is open, "1:0" completed, "1:1"
    // deleted.
    const auto state = [&](qint64 AProject) {
        return QueryColumn(QStringLiteral("SELECT CONCAT(TICKET_CLOSED, ':', TICKET_DELETED) FROM TT_TICKETS WHERE "
                                          "TICKET_ID=%1")
                               .arg(AProject));
    };
    run(grid->a_ProjectsDelete(), 22);
    EXPECT_EQ(state(100), QStringList {QStringLiteral("0:0")}) << "the question was declined";
    // The same action on the same task, now accepted. It works because the declined run left the
    // project untouched.
    button = 1;
    run(grid->a_ProjectsDelete(), 22);
    EXPECT_EQ(state(100), QStringList {QStringLiteral("1:1")}) << "deleted (and so closed)";
    // Completing sets the closed flag and leaves the deleted flag at 0. Task 20 is the focused row
    // and the open task of project 102.
    run(grid->a_ProjectsComplete(), 20);
    EXPECT_EQ(state(102), QStringList {QStringLiteral("1:0")});
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT TASK_COMPLETED FROM TT_TASKS WHERE TASK_ID=20")),
        QStringList {QStringLiteral("1")})
        << "completing the project closes its open task";
    TdlgMessageBox::SetHook(previous);
    // Each of the three runs asked exactly one question, the declined one included.
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions[0], QStringLiteral("Are you sure to delete the selected project?"));
}

// The arguments are the ID of the row, the deadline of its task and that of the project. With two
// dates the earlier one wins, whichever side it is on.
TEST(ProjectTaskJump, DeadlineOfTheNewTask)
{
    const TDateTime may1 = QDateToDateTime(QDate(2024, 5, 1)), may10 = QDateToDateTime(QDate(2024, 5, 10));
    EXPECT_EQ(ProjectTaskJumpDeadline(-3, may10, may1), may1) << "a future step takes the project's";
    EXPECT_EQ(ProjectTaskJumpDeadline(21, may10, may1), may1);
    EXPECT_EQ(ProjectTaskJumpDeadline(21, may1, may10), may1);
    // 0 means that there is no deadline and must not count as the earliest date; the other
    // deadline is then taken.
    EXPECT_EQ(ProjectTaskJumpDeadline(21, 0, may1), may1);
    EXPECT_EQ(ProjectTaskJumpDeadline(21, may10, 0), may10);
}

} // namespace
