/*
 * Fills a grid with one row per task, joined with its project, and offers commands that complete,
 * fail, reassign, reschedule or move the work behind the rows. The constructor builds columns and
 * buttons, then actions, then the table listeners, their filters and their links; LoadTasks sends
 * a query whose rows reach the grid through FReloadDBCMT. A command reads its row through RowValue
 * and RowID, and hands choices from its confirm step to its execute step in the FSafe members and
 * FNeedToStopRecurrentProjects. Filters live in f_ slots that a host or the SetFilterValue methods
 * may fill, and LoadTasks does nothing until FInitialized is set.
 */
#include "screens/workflow/FrameTasks.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/InfoPanel.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/ClassBarMenuFilterViewDBCMT.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewFrameActionViewValidators.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/GridDataController.h"
#include "records/WorkflowWriteOperation.h"
#include "records/notes/ClassDBC_NoteRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/ClassWF_RecurrentProjectsSeqInfo.h"
#include "screens/workflow/ClassDBC_ProjectsGuiHelper.h"
#include "screens/workflow/ClassDBC_TaskStatusesGuiHelper.h"
#include "screens/workflow/ClassVDC_ProjectTaskTemplate.h"
#include "screens/workflow/FormReassignTask.h"
#include "screens/workflow/FormSelectDeadline.h"
#include "screens/workflow/FormSelectTaskToJump.h"
#include "security/ClassDBC_Users.h"
#include "security/UnitPermissions.h"
#include "sql/driver/SQL_Parameters.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <cmath>

namespace bcv {

namespace {

constexpr int kTasksColumnGroup = 17;
constexpr int kEstimatedColumnCount = 72;

// Names the grid columns that FTaskDBCMT fills from the tasks table. The list is built on the
// first call and returned by reference, which stays valid because the static lives until the
// program ends.
const QStringList &TaskColumns()
{
    static const QStringList columns {QStringLiteral("TASK_ID"), QStringLiteral("TASK_TYPE_ID"),
        QStringLiteral("TASK_SEQ"), QStringLiteral("TASK_OWNER"), QStringLiteral("TASK_MANAGER"),
        QStringLiteral("TASK_CLOSER"), QStringLiteral("TASK_CREATOR"), QStringLiteral("TASK_SERVICED_BY_OFFICE_ID"),
        QStringLiteral("CUSTOMER_ID"), QStringLiteral("TICKET_ID"), QStringLiteral("TASK_ACTIVE"),
        QStringLiteral("TASK_COMPLETED"), QStringLiteral("TaskInfo"), QStringLiteral("TASK_INFO"),
        QStringLiteral("TASK_INFO_RTF"), QStringLiteral("TaskDescription"), QStringLiteral("TaskDeadline"),
        QStringLiteral("TaskOwnerName"), QStringLiteral("TASK_CREATED"), QStringLiteral("TaskCreatedDaysAgo"),
        QStringLiteral("TaskCreatedDate"), QStringLiteral("TaskCreatedTimestamp"), QStringLiteral("TASK_UPDATED"),
        QStringLiteral("TaskUpdatedDaysAgo"), QStringLiteral("TaskUpdatedDate"), QStringLiteral("TaskUpdatedTimestamp"),
        QStringLiteral("ProjectTemplateName"), QStringLiteral("TASK_COMPLETED_TIMESTAMP_UTC"),
        QStringLiteral("TaskCompletedDaysAgo"), QStringLiteral("TaskCompletedDate"),
        QStringLiteral("TaskCompletedTimestamp"), QStringLiteral("TaskTense"), QStringLiteral("TaskInstructionID"),
        QStringLiteral("ProjectTaskOrder"), QStringLiteral("TaskOwnerType"), QStringLiteral("ProjectTaskTemplate"),
        QStringLiteral("ProjectTemplateOrderTaskTemplate")};
    return columns;
}

// Columns for the project listener. Some names are shared: ProjectTemplateName is also listed for
// the task and project template listeners, so renaming a column means changing it in all of those
// lists.
const QStringList &ProjectColumns()
{
    static const QStringList columns {QStringLiteral("TICKET_ID"), QStringLiteral("TICKET_TYPE_ID"),
        QStringLiteral("TICKET_OWNER"), QStringLiteral("TICKET_SERVICED_BY_OFFICE_ID"),
        QStringLiteral("TICKET_DELETED"), QStringLiteral("TICKET_CLOSED"), QStringLiteral("TICKET_DUEBY"),
        QStringLiteral("ProjectDeadline"), QStringLiteral("ProjectTemplateName"), QStringLiteral("TICKET_YEAR"),
        QStringLiteral("TICKET_QUARTER"), QStringLiteral("TICKET_MONTH"), QStringLiteral("TICKET_WEEK"),
        QStringLiteral("ProjectYear"), QStringLiteral("ProjectQuarter"), QStringLiteral("ProjectMonth"),
        QStringLiteral("ProjectWeek")};
    return columns;
}

// Columns for the listener on the status table. TaskProblemPendingCount matters beyond display:
// the complete and fail actions read it from the grid to decide whether they may run.
const QStringList &StatusColumns()
{
    static const QStringList columns {QStringLiteral("TASK_ID"), QStringLiteral("TaskStatus"),
        QStringLiteral("TaskStatusIcon"), QStringLiteral("TaskAlert"), QStringLiteral("TaskProblems"),
        QStringLiteral("TaskStatusIconForProject"), QStringLiteral("TaskProblemPendingCount"),
        QStringLiteral("TaskProblemSolvedCount"), QStringLiteral("TaskProblemPendingSolutions")};
    return columns;
}

} // namespace

// The order of the steps matters. Columns must exist before they are looked up, buttons and cached
// columns before CreateActions, and listeners before their filters and links. FInitialized comes
// near the end because a load uses members that are created late.
TfraTasks::TfraTasks(const TWorkflowScreensContext &AContext, QWidget *AOwner)
    : TfraCheckedGridViewFrame(AOwner), FContext(AContext), FFactory(AContext.Factory)
{
    // The manager has to be in place before the next line adds columns, and the lookups below find
    // nothing until both have run.
    CreateColumnManager(GetGridViewColumnBehaviorManager(), GetGridViewColumnGroupManager(), kEstimatedColumnCount);
    CreateColumns(kTasksColumnGroup);
    SetColumnID(GetColumn(QStringLiteral("TASK_ID")));
    // These four pointers are kept because the validators and listener links use them again. Other
    // columns are looked up by name when needed.
    FPGVCColumnTaskID = Column("TASK_ID");
    FPGVCColumnTaskTemplateID = Column("TASK_TYPE_ID");
    FPGVCColumnTaskOwnerID = Column("TASK_OWNER");
    FPGVCColumnTaskDeadlineDateTime = Column("TASK_DUEBY");
    // The status texts are short sentences: the column starts as wide as the longest of them.
    if (TGridColumn *status = GetColumn(QStringLiteral("TaskStatus"))) {
        // Measures with the grid's own font, so the width follows the font in use. The zeros stand
        // for the digits of a real date, which gives the texts a realistic length.
        const QFontMetrics metrics(GetGrid()->font());
        int widest = 0;
        for (const char *text : {"NEW: Task has not yet been worked on", "INACTIVE: since 0000-00-00 00:00:00",
                 "COMPLETE: on 0000-00-00 at 00:00:00"})
            widest = qMax(widest, metrics.horizontalAdvance(QLatin1String(text)));
        // The 16 extra pixels leave room around the text. If the widest text measures 240, the
        // column becomes at least 256 wide, while a column that is already wider keeps its width.
        status->Width = qMax(status->Width, widest + 16);
    }

    SetStandardGridViewBehavior(QStringLiteral("tasks"));
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Tasks"));
    SetPopupMenuItemVisiblePrint(true);
    // The buttons are created here without click handlers and are bound to action views in
    // CreateActions and CreateProjectActions. The exception is the show closed button, which gets
    // its own handler below.
    FTasksCompleteButton = new TBarButton(BarManager());
    FTasksCompleteButton->SetCaption(QStringLiteral("Complete task"));
    AddPopupMenuItem(FTasksCompleteButton, 3, true, true);
    FTasksReassignButton = new TBarButton(BarManager());
    FTasksReassignButton->SetCaption(QStringLiteral("Reassign tasks..."));
    AddPopupMenuItem(FTasksReassignButton, 3, false, false);
    FTasksChangeDeadlineButton = new TBarButton(BarManager());
    FTasksChangeDeadlineButton->SetCaption(QStringLiteral("Change task deadline..."));
    AddPopupMenuItem(FTasksChangeDeadlineButton, 3, false, false);
    FProjectsCompleteButton = new TBarButton(BarManager());
    FProjectsCompleteButton->SetCaption(QStringLiteral("Complete project"));
    AddPopupMenuItem(FProjectsCompleteButton, 3, true, false);
    FProjectsDeleteButton = new TBarButton(BarManager());
    FProjectsDeleteButton->SetCaption(QStringLiteral("Delete project"));
    AddPopupMenuItem(FProjectsDeleteButton, 3, false, false);
    FProjectJumpButton = new TBarButton(BarManager());
    FProjectJumpButton->SetCaption(QStringLiteral("Jump project to another task..."));
    AddPopupMenuItem(FProjectJumpButton, 3, false, true);
    FTasksShowClosedButton = new TBarButton(BarManager());
    FTasksShowClosedButton->SetCaption(QStringLiteral("Show closed tasks"));
    // The checked style lets the button hold a pressed state, which IsShowClosed reads and
    // ShowClosedToggle sets.
    FTasksShowClosedButton->SetButtonStyle(bsChecked);
    AddPopupMenuItem(FTasksShowClosedButton, 4, true, true);
    FTasksShowClosedButton->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { ShowClosedToggle(); }));
    SetCheckedMode(false, false);
    if (CheckedModeBarButton())
        CheckedModeBarButton()->SetCaption(QStringLiteral("Select multiple tasks"));

    // Ties the frame's reload to LoadTasks. ShowClosedToggle depends on this when it calls Reload
    // after changing the filter.
    SetOnReload([this](QObject *) { LoadTasks(); });
    // Must follow the buttons and the cached column pointers, since both are passed to the action
    // views.
    CreateActions();

    // One users table serves five listeners below, one for each role: owner, closer, manager and
    // creator of the task, and owner of the project. They differ in the name column they fill and
    // in the key they are linked by.
    TDBC_Users *users = FFactory->GetDBC<TDBC_Users>();
    // Also adds the hidden task custom-field columns and follows their templates and values.
    FReloadDBCMT = std::make_unique<TGridViewFrameCustomFieldDBCMT>(
        enTasks, QStringLiteral("TASK_ID"), this, FFactory, etTask, nullptr);
    FTaskDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, FFactory->GetDBC<TDBC_Tasks>(), nullptr, TaskColumns());
    FTaskOwnerDBCMT
        = std::make_unique<TGridViewFrameDBCMT>(this, users, nullptr, QStringList {QStringLiteral("TaskOwnerName")});
    FTaskCloserDBCMT
        = std::make_unique<TGridViewFrameDBCMT>(this, users, nullptr, QStringList {QStringLiteral("TaskCloserName")});
    FTaskManagerDBCMT
        = std::make_unique<TGridViewFrameDBCMT>(this, users, nullptr, QStringList {QStringLiteral("TaskManagerName")});
    FTaskCreatorDBCMT
        = std::make_unique<TGridViewFrameDBCMT>(this, users, nullptr, QStringList {QStringLiteral("TaskCreatorName")});
    // The texts listed here depend on the task template. TaskDescription also appears in the lists
    // of the task and project template listeners, because it can change with a record of either
    // kind.
    FTaskTemplateDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, FFactory->GetDBC<TDBC_TaskTemplates>(), nullptr,
        QStringList {QStringLiteral("TaskTemplateName"), QStringLiteral("ProjectTaskOrder"),
            QStringLiteral("TaskDescription"), QStringLiteral("ProjectTaskTemplate"),
            QStringLiteral("ProjectTemplateOrderTaskTemplate")});
    FProjectDBCMT
        = std::make_unique<TGridViewFrameDBCMT>(this, FFactory->GetDBC<TDBC_Projects>(), nullptr, ProjectColumns());
    FProjectTemplateDBCMT
        = std::make_unique<TGridViewFrameDBCMT>(this, FFactory->GetDBC<TDBC_ProjectTemplates>(), nullptr,
            QStringList {QStringLiteral("ProjectTemplateName"), QStringLiteral("TaskDescription"),
                QStringLiteral("ProjectTaskTemplate"), QStringLiteral("ProjectTemplateOrderTaskTemplate")});
    FProjectOwnerDBCMT
        = std::make_unique<TGridViewFrameDBCMT>(this, users, nullptr, QStringList {QStringLiteral("ProjectOwnerName")});
    FTaskStatusDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, &Statuses(), nullptr, StatusColumns());

    // The filters read their slots at every call: a view a host assigns later takes effect at once.
    const auto addTaskFilters = [this](TBarMenuFilterManagerDBCMT &AFilters) {
        // Three slots deal with the project task template: this one tests the template itself, and
        // the next two use the ordered variant for the before and after choices.
        AFilters.AddProjectTaskTemplate(f_ProjectTaskTemplate);
        AFilters.AddProjectTaskTemplateOrdered(f_ProjectTaskTemplateOrderedBefore);
        AFilters.AddProjectTaskTemplateOrdered(f_ProjectTaskTemplateOrderedAfter);
        AFilters.Add(f_TaskOwnerID, QStringLiteral("TASK_OWNER"));
        AFilters.Add(f_TaskOfficeID, QStringLiteral("TASK_SERVICED_BY_OFFICE_ID"));
        // Deadlines are compared as stored, without a time zone conversion, so a due date does not
        // move to a neighbouring day. TASK_COMPLETED goes along because the deadline filter takes
        // the completion flag into account. The project deadline filter below follows the same
        // rule.
        AFilters.Add(f_TaskDeadline, QStringLiteral("TASK_COMPLETED"), QString(), QStringLiteral("TASK_DUEBY"),
            TServerTimeManager::tzcDoNotConvert);
        AFilters.Add(f_TaskState);
        AFilters.Add(f_TaskCustomerID, QStringLiteral("CUSTOMER_ID"));
    };
    const auto addProjectFilters = [this](TBarMenuFilterManagerDBCMT &AFilters) {
        AFilters.Add(f_ProjectTemplateID, QStringLiteral("TICKET_TYPE_ID"));
        AFilters.Add(f_ProjectOwnerID, QStringLiteral("TICKET_OWNER"));
        AFilters.Add(f_ProjectDeadline, QStringLiteral("TICKET_CLOSED"), QStringLiteral("TICKET_DELETED"),
            QStringLiteral("TICKET_DUEBY"), TServerTimeManager::tzcDoNotConvert);
    };
    // The reload listener receives whole joined rows, so it needs both sets of filters. The task
    // and project listeners receive records of one table and get just the set whose columns they
    // have.
    addTaskFilters(FReloadDBCMT->Filters());
    addProjectFilters(FReloadDBCMT->Filters());
    addTaskFilters(FTaskDBCMT->Filters());
    addProjectFilters(FProjectDBCMT->Filters());
    // A separate set that LoadTasks turns into SQL conditions, so it limits what is fetched.
    // Customer and task state are also checked on incoming records by the sets above, but
    // f_ProjectID is applied only here: a new project value shows its effect after a reload.
    FReloadQueryFilters = std::make_unique<TBarMenuFilterManagerDBCMT>(FFactory->ServerTimeManager());
    FReloadQueryFilters->Add(f_TaskCustomerID, QStringLiteral("CUSTOMER_ID"));
    FReloadQueryFilters->Add(f_TaskState);
    FReloadQueryFilters->Add(f_ProjectID, QStringLiteral("TICKET_ID"));

    // A link gives the key field in the task record and the grid column that holds the same key.
    // That lets a change in a linked table, such as a renamed user, find the task rows that refer
    // to it.
    FTaskDBCMT->Link(FTaskStatusDBCMT.get(), QStringLiteral("TASK_ID"), FPGVCColumnTaskID);
    FTaskDBCMT->Link(FTaskOwnerDBCMT.get(), QStringLiteral("TASK_OWNER"), FPGVCColumnTaskOwnerID);
    FTaskDBCMT->Link(FTaskCloserDBCMT.get(), QStringLiteral("TASK_CLOSER"), Column("TASK_CLOSER"));
    FTaskDBCMT->Link(FTaskCreatorDBCMT.get(), QStringLiteral("TASK_CREATOR"), Column("TASK_CREATOR"));
    FTaskDBCMT->Link(FTaskManagerDBCMT.get(), QStringLiteral("TASK_MANAGER"), Column("TASK_MANAGER"));
    FTaskDBCMT->Link(FTaskTemplateDBCMT.get(), QStringLiteral("TASK_TYPE_ID"), FPGVCColumnTaskTemplateID);
    FTaskDBCMT->Link(FProjectDBCMT.get(), QStringLiteral("TICKET_ID"), Column("TICKET_ID"));
    // These two hang on the project listener rather than the task listener, because their keys are
    // project fields. The path is task to project by TICKET_ID, then project to template by
    // TICKET_TYPE_ID.
    FProjectDBCMT->Link(FProjectTemplateDBCMT.get(), QStringLiteral("TICKET_TYPE_ID"), Column("TICKET_TYPE_ID"));
    FProjectDBCMT->Link(FProjectOwnerDBCMT.get(), QStringLiteral("TICKET_OWNER"), Column("TICKET_OWNER"));
    FTaskDBCMT->AddDependentSystemColumns();

    // From here on LoadTasks may run. It dereferences FReloadQueryFilters and FReloadDBCMT, which
    // did not exist earlier in the constructor.
    FInitialized = true;
    // Paired with DetachFrame in the destructor, so that the status table does not keep a pointer
    // to a destroyed frame.
    TDBC_TaskStatusesGuiHelper::AttachFrame(Statuses(), this);
}

// Takes things down in an explicit order instead of leaving it to member order: first what uses
// the grid and listeners, then the linked listeners, and last the task and reload listeners.
TfraTasks::~TfraTasks()
{
    // The actions go first, because their handlers capture this frame and their validators hold
    // its columns.
    FActionManager.reset();
    // Clears the panel known to the base class. FOwnInfoPanel is a member of this class and is
    // destroyed before the base destructor runs, so the base would otherwise be left with a
    // dangling pointer.
    SetInfoPanel(nullptr, QString(), QString());
    TDBC_TaskStatusesGuiHelper::DetachFrame(Statuses(), this);
    // The listeners that were linked to FTaskDBCMT and FProjectDBCMT are released before the ones
    // they were linked to.
    FTaskStatusDBCMT.reset();
    FProjectOwnerDBCMT.reset();
    FProjectTemplateDBCMT.reset();
    FProjectDBCMT.reset();
    FTaskTemplateDBCMT.reset();
    FTaskCloserDBCMT.reset();
    FTaskOwnerDBCMT.reset();
    FTaskManagerDBCMT.reset();
    FTaskCreatorDBCMT.reset();
    FTaskDBCMT.reset();
    FReloadDBCMT.reset();
}

// Builds the complete, fail, reassign and jump actions, then calls CreateProjectActions for the
// rest. A permit handler returns an empty string when the user may act and otherwise the reason to
// show. The Can function and its Reason twin must get the same arguments, or the text would not
// match the decision.
void TfraTasks::CreateActions()
{
    namespace V = TGridViewFrameActionViewValidators;
    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    // These helpers are copied into handlers that run long after this method has returned, so they
    // capture only the frame pointer and no local variables.
    const auto rowValue = [this](int ARecordIndex, const char *AColumn) { return RowValue(ARecordIndex, AColumn); };
    const auto id = [this](int ARecordIndex, const char *AColumn) { return RowID(ARecordIndex, AColumn); };
    // Returns a permit handler for either completing or failing, so both read the same row values.
    // The inner lambda copies what it needs, because it outlives this method.
    const auto permit = [this, id, rowValue](bool AFail) {
        return [this, id, rowValue, AFail](int ARecordIndex) {
            const qint32 problems = qint32(id(ARecordIndex, "TaskProblemPendingCount"));
            const Variant closedValue = rowValue(ARecordIndex, "TASK_COMPLETED");
            // An empty TASK_COMPLETED counts as open. Testing for null first keeps ToBool away
            // from null values.
            const bool closed = !closedValue.IsNull() && closedValue.ToBool();
            const qint64 templateID = id(ARecordIndex, "TASK_TYPE_ID");
            const qint64 owner = id(ARecordIndex, "TASK_OWNER");
            const qint64 manager = id(ARecordIndex, "TASK_MANAGER");
            if (AFail)
                return CanFailTask(problems, closed, templateID, owner, manager)
                    ? QString()
                    : CanFailTaskReason(problems, closed, templateID, owner, manager);
            return CanCompleteTask(problems, closed, templateID, owner, manager)
                ? QString()
                : CanCompleteTaskReason(problems, closed, templateID, owner, manager);
        };
    };
    // The first pass builds the complete action and the second the fail action. Failing gets an
    // empty button list, so it has no menu item in this frame and is reached through FTasksFail.
    for (const bool fail : {false, true}) {
        TGridViewFrameActionView &view = TGridViewFrameActionView::Link(
            FActionManager.get(), fail ? QList<QObject *> {} : QList<QObject *> {FTasksCompleteButton});
        view.SetActionInfo(fail ? QStringLiteral("fail") : QStringLiteral("complete"),
            fail ? QStringLiteral("failed") : QStringLiteral("completed"), QStringLiteral("tasks"),
            QStringLiteral("task"));
        view.SetActionSmallImageIndex(fail ? 5 : 11).SetActionLargeImageIndex(fail ? 1 : 19);
        V::InvalidateIfTrue(view, Column("TASK_COMPLETED"), QStringLiteral("completed"));
        // Failing moves a project workflow back, so a task without a template is refused.
        // Completing such a task is allowed.
        if (fail)
            V::InvalidateIfZeroID(view, Column("TASK_TYPE_ID"), QStringLiteral("this is not a project workflow task"));
        // The sign of the id carries meaning: -12 is reported as a future or skipped task, 0 as a
        // non-existent one, and a positive id passes both checks.
        V::InvalidateIfNegativeID(view, FPGVCColumnTaskID, QStringLiteral("it is a future or skipped task"));
        V::InvalidateIfZeroID(view, FPGVCColumnTaskID, QStringLiteral("it is a non-existent task"));
        // The column holds a count, not an id, but the non-zero test fits: 0 pending problems lets
        // the action through and 2 blocks it.
        V::InvalidateIfNonZeroID(view, Column("TaskProblemPendingCount"), QStringLiteral("it has pending problems"));
        view.AddOnPermit(permit(fail));
        view.SetOnBatchConfirm(false);
        // The flag is captured by value, since the loop variable is gone by the time the handler
        // runs.
        view.SetOnExecute([this, fail](int ARecordIndex, TStdPooledThread *AThread) {
            return CompleteRow(ARecordIndex, AThread, fail);
        });
        (fail ? FTasksFail : FTasksComplete) = &view;
    }

    TGridViewFrameActionView &reassign = TGridViewFrameActionView::Link(FActionManager.get(), {FTasksReassignButton});
    reassign.SetActionInfo(
        QStringLiteral("reassign"), QStringLiteral("reassigned"), QStringLiteral("tasks"), QStringLiteral("task"));
    reassign.SetActionSmallImageIndex(12).SetActionLargeImageIndex(20);
    V::InvalidateIfTrue(reassign, Column("TASK_COMPLETED"), QStringLiteral("completed"));
    V::InvalidateIfNegativeID(reassign, FPGVCColumnTaskID, QStringLiteral("it is a future or skipped task"));
    reassign.AddOnPermit([id, rowValue](int ARecordIndex) {
        const Variant closedValue = rowValue(ARecordIndex, "TASK_COMPLETED");
        const bool closed = !closedValue.IsNull() && closedValue.ToBool();
        const qint64 owner = id(ARecordIndex, "TASK_OWNER");
        const qint64 manager = id(ARecordIndex, "TASK_MANAGER");
        return CanReassignTask(closed, owner, manager) ? QString() : CanReassignTaskReason(closed, owner, manager);
    });
    // The list holds task ids here, so the row is found with GetRecordIndexByID. The deadline and
    // delete confirmations work with record indexes instead.
    reassign.SetOnBatchConfirm(true, [this](const QList<qint64> &ATaskIDs) {
        QString description;
        // Stays -1 when several tasks are selected, since they may have different owners. With a
        // single task it becomes that task's TASK_OWNER, or 0 if the cell is empty.
        qint64 oldOwner = -1;
        if (ATaskIDs.size() == 1) {
            const int record = GetRecordIndexByID(ATaskIDs.first());
            const Variant info = RowValue(record, "TASK_INFO");
            description = TDBC_TaskRecord::GetTaskProjectDescriptionForCustomer(FFactory, RowID(record, "CUSTOMER_ID"),
                ATaskIDs.first(), RowID(record, "TASK_TYPE_ID"), RowID(record, "TICKET_ID"),
                RowID(record, "TICKET_TYPE_ID"), info.IsNull() ? QString() : info.ToString(), true);
            oldOwner = RowID(record, "TASK_OWNER");
        } else {
            description = QStringLiteral("%1 selected tasks").arg(ATaskIDs.size());
        }
        // The choices made in the dialog are kept in the FSafe members, where the batch execute
        // handler below picks them up. The result tells whether to go on.
        return ShowFormReassignTask(
            description, int(ATaskIDs.size()), FSafeNewTaskOwnerID, oldOwner, FSafeNewTaskPriority, FSafeNote);
    });
    reassign.SetOnBatchExecute([this](const QList<qint64> &ATaskIDs) {
        // The size passed is at least 1, even for an empty list: 0 tasks gives 1, and 5 tasks
        // gives 5.
        TStdUniqueIdList ids(qMax<qsizetype>(ATaskIDs.size(), 1), true);
        for (qint64 taskID : ATaskIDs)
            ids.TryAdd(taskID);
        // All selected tasks go into one call with the same owner, priority and note, instead of
        // one call per row. The session mutex is optional: if the context supplies no function for
        // it, nullptr is passed.
        TDBC_TaskRecordTable::ReassignTasksByIDs(FFactory, ids, FSafeNewTaskOwnerID, FSafeNewTaskPriority, FSafeNote,
            true,
            {FContext.SessionMutex ? FContext.SessionMutex() : nullptr, this, nullptr,
                FFactory->GetWorkFlowAtomicMutex()});
    });
    FTasksReassign = &reassign;

    TGridViewFrameActionView &jump = TGridViewFrameActionView::Link(FActionManager.get(), {FProjectJumpButton});
    jump.SetActionInfo(QStringLiteral("jump to"), QStringLiteral("jumped to"), QStringLiteral("these projects"),
        QStringLiteral("this project"));
    jump.SetActionSmallImageIndex(118).SetActionLargeImageIndex(123);
    jump.AddOnEnableSingleRecord();
    // Jumping needs a project template, because the target is one of its tasks. A TICKET_TYPE_ID
    // of 0, which RowID also returns for an empty cell, disables the command.
    jump.AddOnEnable([id](int ARecordIndex) { return id(ARecordIndex, "TICKET_TYPE_ID") != 0; });
    V::InvalidateIfZeroID(jump, Column("TICKET_ID"), QStringLiteral("there is no project associated with it"));
    V::InvalidateIfNegativeID(jump, Column("TICKET_ID"), QStringLiteral("it is a future project"));
    // The closed and deleted flags are passed separately so that the reason can tell the two cases
    // apart. Empty flags, as on a row without a project, count as false.
    jump.AddOnPermit([id, rowValue](int ARecordIndex) {
        const Variant closed = rowValue(ARecordIndex, "TICKET_CLOSED");
        const Variant deleted = rowValue(ARecordIndex, "TICKET_DELETED");
        const bool isClosed = !closed.IsNull() && closed.ToBool();
        const bool isDeleted = !deleted.IsNull() && deleted.ToBool();
        const qint64 projectTemplate = id(ARecordIndex, "TICKET_TYPE_ID");
        const qint64 owner = id(ARecordIndex, "TICKET_OWNER");
        const qint64 project = id(ARecordIndex, "TICKET_ID");
        return CanJumpToAnotherTask(isClosed, isDeleted, projectTemplate, owner, project)
            ? QString()
            : CanJumpToAnotherTaskReason(isClosed, isDeleted, projectTemplate, owner, project);
    });
    // The dialog is modal: the command runs on the main thread (one row, no long operation).
    jump.SetOnExecute([this](int ARecordIndex, TStdPooledThread *) { return JumpProjectRow(ARecordIndex); });
    FProjectJump = &jump;
    // Uses FActionManager, so it has to come after the manager was created at the top of this
    // method.
    CreateProjectActions();
}

// Adds the deadline, complete project and delete project actions to the existing FActionManager.
// Like the task actions, their permit handlers answer with an empty string or a reason.
void TfraTasks::CreateProjectActions()
{
    namespace V = TGridViewFrameActionViewValidators;
    const auto rowValue = [this](int ARecordIndex, const char *AColumn) { return RowValue(ARecordIndex, AColumn); };
    // Reads a yes or no column and treats an empty cell as no.
    const auto flag = [rowValue](int ARecordIndex, const char *AColumn) {
        const Variant value = rowValue(ARecordIndex, AColumn);
        return !value.IsNull() && value.ToBool();
    };
    const auto id = [this](int ARecordIndex, const char *AColumn) { return RowID(ARecordIndex, AColumn); };

    TGridViewFrameActionView &deadline
        = TGridViewFrameActionView::Link(FActionManager.get(), {FTasksChangeDeadlineButton});
    deadline.SetActionInfo(QStringLiteral("change"), QStringLiteral("changed"), QStringLiteral("task deadlines"),
        QStringLiteral("task deadline"));
    deadline.SetActionSmallImageIndex(14).SetActionLargeImageIndex(22);
    V::InvalidateIfTrue(deadline, Column("TASK_COMPLETED"), QStringLiteral("completed"));
    V::InvalidateIfNegativeID(deadline, FPGVCColumnTaskID, QStringLiteral("it is a future or skipped task"));
    deadline.AddOnPermit([flag, id](int ARecordIndex) {
        const bool closed = flag(ARecordIndex, "TASK_COMPLETED");
        const qint64 manager = id(ARecordIndex, "TASK_MANAGER");
        return CanChangeTaskDeadline(closed, manager) ? QString() : CanChangeTaskDeadlineReason(closed, manager);
    });
    // Runs once for the whole selection, before any row is changed. It collects the new deadline
    // and one shared note, which ChangeDeadlineRow then applies to each row.
    deadline.SetOnBatchConfirm(false, [this, rowValue](const QList<qint64> &ARecordIndexes) {
        const Variant first
            = ARecordIndexes.isEmpty() ? Variant::Null() : rowValue(int(ARecordIndexes.first()), "TASK_DUEBY");
        // Suggests the deadline of the first selected row, cut to the whole day: 45000.75 becomes
        // 45000. An empty selection or an empty deadline gives 0.
        FSafeNewDeadline = first.IsNull() ? 0 : std::floor(first.ToDateTime());
        // Cancelling the date dialog stops here, before the user is asked for a note.
        if (!SelectDeadline(FSafeNewDeadline))
            return false;
        // The wording follows the number of rows: one row asks about "this task", three rows about
        // "these 3 tasks". Leaving the note blank does not cancel the change.
        FSafeDeadlineNote = TDBC_ProjectsGuiHelper::AskNote(
            QStringLiteral("Please enter a note why you are changing the deadline for ")
                + FormatPlural(QStringLiteral("{|this task|these %d tasks}"), ARecordIndexes.size())
                + QStringLiteral("."),
            0, 0, 0, 0, 0);
        return true;
    });
    deadline.SetOnLongOperation(2, [this](int ARecordIndex) {
        return TDBC_TaskRecord::GetTaskProjectDescription(FFactory, RowID(ARecordIndex, "TASK_ID"), false);
    });
    deadline.SetOnExecute(
        [this](int ARecordIndex, TStdPooledThread *AThread) { return ChangeDeadlineRow(ARecordIndex, AThread); });
    FTasksChangeDeadline = &deadline;

    // Makes the permit handler for both project actions. The closed flag is passed on only for
    // completing; deleting looks at the deleted flag alone, so a project that is already completed
    // can still be deleted.
    const auto projectPermit = [flag, id](bool ADelete) {
        return [flag, id, ADelete](int ARecordIndex) {
            const bool closed = flag(ARecordIndex, "TICKET_CLOSED");
            const bool deleted = flag(ARecordIndex, "TICKET_DELETED");
            const qint64 projectTemplate = id(ARecordIndex, "TICKET_TYPE_ID");
            const qint64 owner = id(ARecordIndex, "TICKET_OWNER");
            const qint64 project = id(ARecordIndex, "TICKET_ID");
            if (ADelete)
                return CanDeleteProject(deleted, projectTemplate, owner, project)
                    ? QString()
                    : CanDeleteProjectReason(deleted, projectTemplate, owner, project);
            return CanCompleteProject(closed, deleted, projectTemplate, owner, project)
                ? QString()
                : CanCompleteProjectReason(closed, deleted, projectTemplate, owner, project);
        };
    };
    // A function rather than a stored value, so the session mutex is requested when a command runs
    // and not when the actions are built.
    const auto frame = [this] {
        return TWF_WriteFrame {FContext.SessionMutex ? FContext.SessionMutex() : nullptr, this, nullptr,
            FFactory->GetWorkFlowAtomicMutex()};
    };
    for (const bool remove : {false, true}) {
        TGridViewFrameActionView &view = TGridViewFrameActionView::Link(
            FActionManager.get(), {remove ? FProjectsDeleteButton : FProjectsCompleteButton});
        view.SetActionInfo(remove ? QStringLiteral("delete") : QStringLiteral("complete"),
            remove ? QStringLiteral("deleted") : QStringLiteral("completed"), QStringLiteral("projects"),
            QStringLiteral("project"));
        view.SetActionSmallImageIndex(remove ? 2 : 11).SetActionLargeImageIndex(remove ? 2 : 19);
        // Both project actions work on one row at a time. The delete confirmation relies on this
        // when it looks only at the first record index.
        view.AddOnEnableSingleRecord();
        V::InvalidateIfTrue(view, Column("TICKET_DELETED"), QStringLiteral("deleted"));
        if (!remove)
            V::InvalidateIfTrue(view, Column("TICKET_CLOSED"), QStringLiteral("completed"));
        V::InvalidateIfZeroID(view, Column("TICKET_ID"), QStringLiteral("there is no project associated with it"));
        V::InvalidateIfNegativeID(view, Column("TICKET_ID"), QStringLiteral("it is a future project"));
        view.AddOnPermit(projectPermit(remove));
        if (remove) {
            // ConfirmDeleteProject also sets FNeedToStopRecurrentProjects, which the execute
            // handler passes on, so the confirmation has to run first. An empty selection returns
            // false before first() is called, which must not be used on an empty list.
            view.SetOnBatchConfirm(false, [this](const QList<qint64> &ARecordIndexes) {
                return !ARecordIndexes.isEmpty() && ConfirmDeleteProject(int(ARecordIndexes.first()));
            });
            view.SetOnExecute([this, frame](int ARecordIndex, TStdPooledThread *) {
                // A negative index means the row has left the grid. The text is returned as the
                // error; an empty string means success.
                if (ARecordIndex < 0)
                    return QStringLiteral("The task is no longer listed.");
                TDBC_ProjectsGuiHelper(FFactory, frame())
                    .GUI_DeleteProject(FNeedToStopRecurrentProjects, RowID(ARecordIndex, "CUSTOMER_ID"),
                        RowID(ARecordIndex, "TICKET_TYPE_ID"), RowID(ARecordIndex, "TICKET_ID"));
                return QString();
            });
            FProjectsDelete = &view;
        } else {
            view.SetOnBatchConfirm(true);
            view.SetOnExecute([this, frame](int ARecordIndex, TStdPooledThread *) {
                if (ARecordIndex < 0)
                    return QStringLiteral("The task is no longer listed.");
                // Only the project id is taken from the grid. The other project values are
                // obtained by that id when the command runs, so they do not depend on which
                // columns the row has filled.
                TDBC_ProjectsGuiHelper(FFactory, frame())
                    .GUI_CompleteProject(
                        TDBC_ProjectsGuiHelper::ReadProjectValues(FFactory, RowID(ARecordIndex, "TICKET_ID")));
                return QString();
            });
            FProjectsComplete = &view;
        }
    }
}

// For hosts where project commands make no sense. Hiding the buttons alone would leave the actions
// reachable through their views, so each of the three also gets an enable handler that says no.
// Nothing in this class turns them on again.
void TfraTasks::HideProjectCommands()
{
    for (TBarButton *button : {FProjectJumpButton, FProjectsCompleteButton, FProjectsDeleteButton})
        button->SetVisible(ivNever);
    for (TGridViewFrameActionView *view : {FProjectJump, FProjectsComplete, FProjectsDelete})
        view->AddOnEnable([](int) { return false; });
}

// Asks before a project is deleted and returns whether to go on. A recurrent project gets a
// question with three outcomes, others a plain confirmation.
bool TfraTasks::ConfirmDeleteProject(int ARecordIndex)
{
    // Cleared first, so that an answer given for an earlier project does not carry over when the
    // plain question is asked this time.
    FNeedToStopRecurrentProjects = false;
    const qint64 projectID = RowID(ARecordIndex, "TICKET_ID");
    TWF_RecurrentProjectsSeqInfoList list;
    FFactory->sqlIterate(QStringLiteral("SELECT [TICKET_TYPE_ID], [TICKET_RECURRENT_BASE], [CUSTOMER_ID], "
                                        "[TICKET_RECURRENCY_TYPE] FROM [TT_TICKETS] WHERE [TICKET_ID]=%1")
                             .arg(projectID),
        [&](TSQL_Query &ARow) {
            // Reads a number by column name, with null as 0, so a project without recurrence
            // values can still be passed to the list.
            const auto value = [&](const char *AName) {
                const Variant v = ARow.FieldByName(QLatin1String(AName)).Value();
                return v.IsNull() ? qint64(0) : v.ToInt64();
            };
            list.AddProjectInfo(projectID, value("TICKET_TYPE_ID"), value("TICKET_RECURRENT_BASE"),
                value("CUSTOMER_ID"), value("TICKET_RECURRENCY_TYPE"));
        });
    if (list.GetProjectCount() > 0) {
        // Yes deletes and also stops the recurrence, No deletes and leaves the recurrence running,
        // and another answer cancels. That is why both Yes and No return true while only Yes sets
        // the flag.
        const TModalResult answer = TDBC_ProjectsGuiHelper::AskDeleteRecurrentProjects(list);
        FNeedToStopRecurrentProjects = answer == mrYes;
        return answer == mrYes || answer == mrNo;
    }
    return AskConfirmation(QStringLiteral("Are you sure to delete the selected project?"),
               QStringLiteral("Delete the project"), QStringLiteral("Keep the project"))
        == mrYes;
}

// Applies the deadline and note from the confirm step to one row. It first reads and checks on the
// main thread, then writes on the calling thread; the return value is an error text, or empty on
// success.
QString TfraTasks::ChangeDeadlineRow(int ARecordIndex, TStdPooledThread *AThread)
{
    if (ARecordIndex < 0)
        return QStringLiteral("The task is no longer listed.");
    // Filled inside the check below and used afterwards for the writes, so the worker thread does
    // not have to touch the grid itself.
    qint64 task = 0, taskTemplate = 0, project = 0, projectTemplate = 0, customer = 0;
    bool allowed = false;
    // The grid and the error box belong to the main thread.
    const auto check = [&] {
        task = RowID(ARecordIndex, "TASK_ID");
        taskTemplate = RowID(ARecordIndex, "TASK_TYPE_ID");
        project = RowID(ARecordIndex, "TICKET_ID");
        projectTemplate = RowID(ARecordIndex, "TICKET_TYPE_ID");
        customer = RowID(ARecordIndex, "CUSTOMER_ID");
        const Variant projectDue = RowValue(ARecordIndex, "TICKET_DUEBY");
        // The helper only checks here and writes nothing, so it gets an empty write frame.
        TDBC_ProjectsGuiHelper helper(FFactory, {});
        // The project's due date is cut to the day like the new deadline, so that time of day does
        // not affect the comparison. 0 stands for a project without a due date, or no project.
        allowed = helper.CanSetTaskDeadline(
            true, FSafeNewDeadline, projectDue.IsNull() ? 0 : std::floor(projectDue.ToDateTime()), project, task);
    };
    // The check captures local variables by reference and its result is read right after, so this
    // relies on Synchronize returning only when the check has finished. Without a worker thread
    // the check is called directly.
    if (AThread)
        AThread->Synchronize(TReferenceToProcedure(check));
    else
        check();
    if (!allowed)
        return QStringLiteral("Failed to change the task deadline");
    // Fetched once and shared by both writes below, so the note and the deadline change use the
    // same session mutex.
    const ISQL_FrameWorkSessionMutexPtr session = FContext.SessionMutex ? FContext.SessionMutex() : nullptr;
    // A blank note creates no note record. The deadline change below runs either way and receives
    // the plain text of the note.
    if (!FSafeDeadlineNote.IsBlank())
        TDBC_NoteRecord::CreateNewNoteForTask(FFactory, FSafeDeadlineNote, customer, task, taskTemplate, project,
            projectTemplate, session, this, AThread);
    TDBC_TaskRecord::ChangeTaskDeadline(FFactory, task, FSafeNewDeadline, FSafeDeadlineNote.PlainText, true,
        {session, this, AThread, FFactory->GetWorkFlowAtomicMutex()});
    return QString();
}

// Lets the user pick another task of the project and moves the project there. It opens a dialog
// and passes no thread on, so it must be called on the main thread.
QString TfraTasks::JumpProjectRow(int ARecordIndex)
{
    if (ARecordIndex < 0)
        return QStringLiteral("The task is no longer listed.");
    const qint64 projectID = RowID(ARecordIndex, "TICKET_ID");
    TTaskToJump choice;
    // Cancelling is not an error, so it returns an empty string just as success does.
    if (!ShowFormSelectTaskToJump(FContext, projectID, choice))
        return QString();
    TDBC_ProjectsGuiHelper helper(FFactory,
        {FContext.SessionMutex ? FContext.SessionMutex() : nullptr, this, nullptr, FFactory->GetWorkFlowAtomicMutex()});
    // The project values are read after the dialog has closed, so they are as fresh as possible
    // when the jump starts. The chosen owner is passed as a user.
    helper.GUI_JumpToAnotherTask(TDBC_ProjectsGuiHelper::ReadProjectValues(FFactory, projectID), choice.TaskTemplateID,
        {totUser, choice.TaskOwnerID}, choice.TaskSeq, choice.TaskDeadline, choice.TaskInstructions);
    return QString();
}

// Completes or fails one task and returns an error text, or an empty string on success. Both the
// complete and the fail action end up here and differ only in AFail.
QString TfraTasks::CompleteRow(int ARecordIndex, TStdPooledThread *AThread, bool AFail)
{
    if (ARecordIndex < 0)
        return QStringLiteral("The task is no longer listed.");
    // The completion may ask for a note, files, an invoice, work time or an e-mail: it runs on the main
    // thread, and its writes fork from there.
    QString error;
    // The error variable is captured by reference and read after the call, so the code must be
    // done before Synchronize returns.
    const auto run = [this, ARecordIndex, AFail, &error] {
        try {
            const qint64 taskID = RowID(ARecordIndex, "TASK_ID");
            TDBC_ProjectsGuiHelper helper(FFactory,
                {FContext.SessionMutex ? FContext.SessionMutex() : nullptr, this, nullptr,
                    FFactory->GetWorkFlowAtomicMutex()});
            // Only the task id comes from the grid. Failing moves the project down its workflow
            // and completing moves it up.
            helper.GUI_CompleteStoredTask(taskID, AFail ? upmDowngrade : upmUpgrade);
        } catch (...) {
            // Turns an exception into the returned text, so that it does not escape from the
            // synchronized call and the action can report it for this row.
            error = ExceptionMessage(std::current_exception());
        }
    };
    if (AThread)
        AThread->Synchronize(TReferenceToProcedure(run));
    else
        run();
    return error;
}

// Returns null for a negative record index or a column the grid does not have, so callers can ask
// without checking first.
Variant TfraTasks::RowValue(int ARecordIndex, const char *AColumn) const
{
    TGridColumn *column = Column(AColumn);
    return column && ARecordIndex >= 0 ? GetDataController()->GetValue(ARecordIndex, column->ItemIndex)
                                       : Variant::Null();
}

// Turns an empty cell, a missing column or a negative index into 0. Callers therefore cannot tell
// "no value" from a stored 0, and the validators treat both as no id.
qint64 TfraTasks::RowID(int ARecordIndex, const char *AColumn) const
{
    const Variant value = RowValue(ARecordIndex, AColumn);
    return value.IsNull() ? 0 : value.ToInt64();
}

TGridColumn *TfraTasks::Column(const char *AName) const
{
    return GetColumn(QLatin1String(AName));
}

TDBC_TaskStatuses &TfraTasks::Statuses() const
{
    return *FFactory->GetDBC<TDBC_TaskStatuses>();
}

// Sets the task state from code, for hosts without a filter control of their own. The hidden view
// is created on first use and reused later. It takes over the f_TaskState slot, replacing a view
// that a host put there.
void TfraTasks::SetFilterValue_TaskState(
    TTaskStateFilter AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, TDateTime ADateLocal)
{
    if (!FOwnTaskState)
        FOwnTaskState = TBarMenuFilterView_TaskState::AddHidden(&FOwnFilters);
    // The slot is set before the value, so that whoever reacts to the change event already finds
    // the new view in it.
    f_TaskState = FOwnTaskState;
    f_TaskState->SetFilterValue(AValue, ADateLocal, AFireChangedEvent);
}

// Works like the task state setter, with its own hidden view. The project only limits the query in
// LoadTasks, so rows that are already loaded stay until the next reload.
void TfraTasks::SetFilterValue_ProjectID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue)
{
    if (!FOwnProjectID)
        FOwnProjectID = TBarMenuFilterView_ProjectID::AddHidden(&FOwnFilters);
    f_ProjectID = FOwnProjectID;
    f_ProjectID->SetFilterValue(AValue, AFireChangedEvent);
}

// Gives 0 when no customer filter is assigned. GetProjectID follows the same rule.
qint64 TfraTasks::GetTaskCustomerID() const
{
    return f_TaskCustomerID ? f_TaskCustomerID->GetFilterValue() : 0;
}

qint64 TfraTasks::GetProjectID() const
{
    return f_ProjectID ? f_ProjectID->GetFilterValue() : 0;
}

bool TfraTasks::IsShowClosed() const
{
    return FTasksShowClosedButton && FTasksShowClosedButton->Down();
}

void TfraTasks::SetPopupMenuItemVisibleTasksComplete(TBarItemVisible AValue)
{
    FTasksCompleteButton->SetVisible(AValue);
}

void TfraTasks::SetPopupMenuItemVisibleTasksShowClosed(TBarItemVisible AValue)
{
    FTasksShowClosedButton->SetVisible(AValue);
}

// Switches between open and closed tasks. Any state other than ttsOpen goes back to ttsOpen, so
// the first click in a third state shows the open tasks. Without a state filter there is nothing
// to switch, and the click is ignored.
void TfraTasks::ShowClosedToggle()
{
    if (!f_TaskState)
        return;
    const TTaskStateFilter next = f_TaskState->GetFilterValue() == ttsOpen ? ttsClosed : ttsOpen;
    // Sent without a change event, because the Reload below already refreshes the grid and an
    // event could cause a second load.
    f_TaskState->SetFilterValue(next, 0, TBarMenuFilterView::fceNo);
    // Set from the new filter value rather than left to the click, so the button and the filter
    // agree.
    FTasksShowClosedButton->SetDown(next == ttsClosed);
    // A reload is needed because the state is part of the query: tasks in the other state may
    // never have been fetched.
    Reload();
}

// Puts a panel on the host form that says which tasks are shown. Passing "customer" gives "You are
// viewing all tasks for this customer".
void TfraTasks::CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup, const QString &AForEntityName)
{
    // The base class must let go of the old panel first, because the assignment below destroys it.
    SetInfoPanel(nullptr, QString(), QString());
    FOwnInfoPanel = std::make_unique<TInfoPanel>(AForm, AInfoPanelLayoutGroup);
    SetInfoPanel(FOwnInfoPanel.get(), QStringLiteral("You are viewing all tasks for this ") + AForEntityName,
        QStringLiteral("{tasks|task|tasks}"));
}

// Loads can be nested, so only the outermost one tells the status table. Two calls raise the count
// from 0 to 2, and BeginLoadingFromCache runs on the first. It comes before the base call, so the
// statuses are ready when the frame starts loading.
void TfraTasks::BeginLoadingFrame(bool AIsBatchLoading)
{
    if (FLoadingLockCount++ == 0)
        Statuses().BeginLoadingFromCache();
    TfraCheckedGridViewFrame::BeginLoadingFrame(AIsBatchLoading);
}

// Mirrors BeginLoadingFrame in reverse order: the base finishes first, then the status table is
// released when the count returns to 0. Each begin needs exactly one end, or the status table
// stays in loading mode.
void TfraTasks::EndLoadingFrame(bool AIsBatchLoading)
{
    TfraCheckedGridViewFrame::EndLoadingFrame(AIsBatchLoading);
    if (--FLoadingLockCount == 0)
        Statuses().EndLoadingFromCache();
}

// Builds one query for tasks and their projects and sends it to the reload listener, which fills
// the grid.
void TfraTasks::LoadTasks()
{
    if (!FInitialized)
        return;
    TDBC_Tasks *tasks = FFactory->GetDBC<TDBC_Tasks>();
    TSQL_SelectQueryBuilder builder;
    // Merges the project fields into the task record, so one result row carries both. The builder
    // is filled by this call, so the join and conditions have to be added after it.
    std::unique_ptr<TSQL_Record> record = tasks->MergeDatabaseRecords(builder, {FFactory->GetDBC<TDBC_Projects>()});
    // A left join keeps tasks that belong to no project; an inner join would drop them.
    builder.SelectSQL += QStringLiteral(" LEFT JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID] = [TT_TASKS].[TICKET_ID]");
    // For a task without a project the joined TICKET_DELETED is null, and a plain comparison with
    // 0 would lose the row. The outer parentheses keep the OR together when more conditions are
    // added.
    builder.WhereSQL
        = QStringLiteral("(([TT_TICKETS].[TICKET_DELETED] IS NULL) OR ([TT_TICKETS].[TICKET_DELETED] = 0))");
    // Must come after the assignment above, which would overwrite conditions added earlier. The
    // table name is given because both joined tables have columns such as TICKET_ID and
    // CUSTOMER_ID.
    FReloadQueryFilters->AddWhereConditions(builder, QStringLiteral("TT_TASKS"));
    builder.OrderBySQL = QStringLiteral("[TT_TASKS].[TASK_ID]");
    // Ownership of the record moves to the call, so it must not be used here afterwards.
    tasks->SendToListener(FReloadDBCMT->Listener(), builder, std::move(record), true, {});
}

} // namespace bcv
