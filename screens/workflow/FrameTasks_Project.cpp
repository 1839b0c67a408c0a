/*
 * Loads one project's rows into the tasks grid and turns a chosen row into a workflow jump. The
 * constructor sets up the jump command and subscribes to change notifications; matching ones go
 * through a delayed event to a reload, which passes the project id and the reload controller's
 * listener to a replaceable sender. On a jump, the row is checked, copied into a plain value
 * record, confirmed if a problem counter is set, and then written under the session and workflow
 * locks carried by the write frame. The project id is read afresh from the filter at each load and
 * notification, so the host may assign it after construction.
 */
#include "screens/workflow/FrameTasks_Project.h"

#include "datacache/DBC_Factory.h"
#include "gui/grids/ClassBarMenuFilterViewDBCMT.h"
#include "gui/grids/ClassDelayedEvent.h"
#include "gui/grids/ClassGridViewFrameActionViewValidators.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/inputs/ProblemCounts.h"
#include "records/WorkflowWriteOperation.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "screens/workflow/ProjectTasksLoader.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UnitPermissions.h"
#include "sql/driver/SQL_Parameters.h"

#include <cmath>

namespace bcv {

namespace {

constexpr int kProjectTasksColumnGroup = 43;
constexpr int kReloadDelayMsecs = 250;
/// The codes whose sentence is "set project and task owners and instructions for %s".
constexpr int kOwnersAndInstructionsActions[] = {317, 319};

} // namespace

TDateTime ProjectTaskJumpDeadline(qint64 ATaskID, TDateTime ATaskDeadline, TDateTime AProjectDeadline)
{
    // A zero deadline means none. With both set, a stored task due on day 100 in a project due on
    // day 90 gets 90; with task id -3 the task's own deadline is ignored and the result is also
    // 90.
    if (ATaskID <= 0 || ATaskDeadline == 0)
        return AProjectDeadline;
    if (AProjectDeadline == 0)
        return ATaskDeadline;
    return std::min(ATaskDeadline, AProjectDeadline);
}

void JumpToProjectTask(TDBC_Factory *AFactory, const TProjectTaskJump &AJump, const TWF_WriteFrame &AFrame)
{
    const TDateTime deadline = ProjectTaskJumpDeadline(AJump.TaskID, AJump.TaskDeadline, AJump.ProjectDeadline);
    // The lambda captures the jump record and the deadline by value, so the write does not depend
    // on the caller's variables or on grid rows that may have been reloaded.
    ForkOrRunWrite(AFactory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame,
        QStringLiteral("Jumping project #%1 to another task").arg(AJump.ProjectID),
        [AFactory, AJump, deadline](const TWF_WriteFrame &AWorkerFrame) {
            TDBC_TaskRecordTable open(AFactory);
            TSQL_WhereQueryBuilder where;
            where.AddCondition(QStringLiteral("TASK_COMPLETED"), Variant(false), ftBoolean, QStringLiteral("="),
                QStringLiteral("AND"));
            where.AddCondition(QStringLiteral("TICKET_ID"), Variant(AJump.ProjectID), ftLargeint, QStringLiteral("="),
                QStringLiteral("AND"));
            // The open tasks are read and closed before the new one is created. In the opposite
            // order this query could pick up the new task and close it as well.
            open.LoadTable(where, QString(), {});
            open.Iterate([&](TDBC_TaskRecord *ATask, bool &) {
                ATask->CompleteTask(upmJumpToAnotherTask, QString(), true, false, AWorkerFrame);
            });
            TDBC_TaskRecord::CreateTaskOnProjectJump(AFactory, AJump.ProjectID, AJump.ProjectTemplateID,
                AJump.ProjectOwnerID, AJump.CustomerID, AJump.ProjectOfficeID, AJump.TaskTemplateID, AJump.TaskOwner, 0,
                deadline, AJump.Instructions, AWorkerFrame);
        });
}

TfraTasks_Project::TfraTasks_Project(const TWorkflowScreensContext &AContext, QWidget *AOwner)
    : TfraTasks(AContext, AOwner),
      FProjectTasksSender([](TDBC_Factory *AFactory, qint64 AProjectID, const TDBC_MonitorListener &AListener) {
          SendToTaskFrame_Project(*AFactory->GetDBC<TDBC_Tasks>(), AProjectID, AListener);
      })
{
    namespace V = TGridViewFrameActionViewValidators;
    FDelayedEvent = std::make_unique<TDelayedEvent>(TReferenceToProcedure([this] { Reload(); }), kReloadDelayMsecs);
    AdjustColumns(kProjectTasksColumnGroup);
    SetPopupMenuItemVisibleTasksShowClosed(ivNever);
    // The project slot is still null here; the controllers read it at every call, so a view
    // assigned later filters this list too.
    TaskDBCMT()->Filters().Add(f_ProjectID, QStringLiteral("TICKET_ID"));
    TaskDBCMT()->AddDependentSystemColumns();

    // The project's own list jumps by its rows; the tasks grid's commands on the project stay out.
    HideProjectCommands();
    TGridViewFrameActionView &jump = TGridViewFrameActionView::Link(GridActionManager(), {});
    jump.SetActionInfo(QStringLiteral("jump to"), QStringLiteral("jumped to"), QStringLiteral("these tasks"),
        QStringLiteral("this task"));
    jump.SetActionSmallImageIndex(118).SetActionLargeImageIndex(123);
    jump.AddOnEnableSingleRecord();
    // Offers the jump for rows with a project template that are either unstored steps (negative
    // task id) or completed tasks. Row -3 qualifies, while row 57 with TASK_COMPLETED false or
    // Null does not.
    jump.AddOnEnable([this](int ARecordIndex) {
        const Variant completed = RowValue(ARecordIndex, "TASK_COMPLETED");
        return RowID(ARecordIndex, "TICKET_TYPE_ID") != 0
            && (RowID(ARecordIndex, "TASK_ID") < 0 || (!completed.IsNull() && completed.ToBool()));
    });
    V::InvalidateIfTrue(jump, GetColumn(QStringLiteral("TICKET_DELETED")), QStringLiteral("deleted"));
    V::InvalidateIfTrue(jump, GetColumn(QStringLiteral("TICKET_CLOSED")), QStringLiteral("completed"));
    V::InvalidateIfZeroID(
        jump, GetColumn(QStringLiteral("TICKET_ID")), QStringLiteral("there is no project associated with it"));
    // An empty string permits the jump and any other text is the reason for refusal. Null flags
    // count as false, and both calls get the same values so that the reason matches the decision.
    jump.AddOnPermit([this](int ARecordIndex) {
        const Variant closed = RowValue(ARecordIndex, "TICKET_CLOSED");
        const Variant deleted = RowValue(ARecordIndex, "TICKET_DELETED");
        const bool isClosed = !closed.IsNull() && closed.ToBool();
        const bool isDeleted = !deleted.IsNull() && deleted.ToBool();
        const qint64 projectTemplate = RowID(ARecordIndex, "TICKET_TYPE_ID");
        const qint64 owner = RowID(ARecordIndex, "TICKET_OWNER");
        const qint64 project = RowID(ARecordIndex, "TICKET_ID");
        return CanJumpToAnotherTask(isClosed, isDeleted, projectTemplate, owner, project)
            ? QString()
            : CanJumpToAnotherTaskReason(isClosed, isDeleted, projectTemplate, owner, project);
    });
    jump.SetOnExecute([this](int ARecordIndex, TStdPooledThread *AThread) { return JumpRow(ARecordIndex, AThread); });
    FJumpToAnotherTask = &jump;

    T128BitMask mask;
    mask.Init({etUserAction, etProjectStatus});
    // Subscribing comes last because the handler uses the delayed event without a null check.
    Factory()->Subscribe(TDBC_MonitorListener(this, &TfraTasks_Project::HandleDBCMT), mask);
}

TfraTasks_Project::~TfraTasks_Project()
{
    // Notifications must stop before the delayed event is destroyed, or the handler could reach a
    // null pointer.
    Factory()->Unsubscribe(this);
    FDelayedEvent.reset();
}

void TfraTasks_Project::LoadTasks()
{
    // Without a project the loading bracket still opens and closes, but no rows are requested.
    if (GetProjectID() == 0) {
        BeginLoadingFrame(false);
        EndLoadingFrame(false);
        return;
    }
    if (FProjectTasksSender)
        FProjectTasksSender(Factory(), GetProjectID(), ReloadDBCMT()->Listener());
    else
        TfraTasks::LoadTasks();
}

void TfraTasks_Project::HandleDBCMT(const TDBC_MonitorTransaction &AMt)
{
    const qint64 project = GetProjectID();
    if (project == 0 || !AMt.DatabaseRecord)
        return;
    // For a project status the entity id is compared with the project id directly; a user action
    // carries the project inside its record.
    if (AMt.EntityType == etProjectStatus) {
        if (AMt.EntityID == project)
            FDelayedEvent->FireEvent();
        return;
    }
    const auto *action = dynamic_cast<const TDBC_UserActionRecord *>(AMt.DatabaseRecord);
    if (!action || action->GetUserActionEntityType() != taeProject
        || action->GetEntityFieldValue(taeProject) != project)
        return;
    // Codes 317 and 319 trigger a reload; 318, for example, is ignored.
    const int code = int(action->GetUserActionType());
    for (int watched : kOwnersAndInstructionsActions)
        if (code == watched) {
            FDelayedEvent->FireEvent();
            return;
        }
}

QString TfraTasks_Project::JumpRow(int ARecordIndex, TStdPooledThread *AThread)
{
    if (ARecordIndex < 0)
        return QStringLiteral("The task is no longer listed.");
    TProjectTaskJump jump;
    jump.ProjectID = RowID(ARecordIndex, "TICKET_ID");
    jump.ProjectTemplateID = RowID(ARecordIndex, "TICKET_TYPE_ID");
    jump.ProjectOwnerID = RowID(ARecordIndex, "TICKET_OWNER");
    jump.ProjectOfficeID = RowID(ARecordIndex, "TICKET_SERVICED_BY_OFFICE_ID");
    jump.CustomerID = RowID(ARecordIndex, "CUSTOMER_ID");
    jump.TaskID = RowID(ARecordIndex, "TASK_ID");
    jump.TaskTemplateID = RowID(ARecordIndex, "TASK_TYPE_ID");
    jump.TaskOwner
        = {TWF_TaskOwnerTypeHelper::FromInt(RowID(ARecordIndex, "TaskOwnerType")), RowID(ARecordIndex, "TASK_OWNER")};
    const Variant info = RowValue(ARecordIndex, "TASK_INFO");
    jump.Instructions.PlainText = info.IsNull() ? QString() : info.ToString();
    jump.Instructions.RichTextZip = RowValue(ARecordIndex, "TASK_INFO_RTF");
    const Variant taskDue = RowValue(ARecordIndex, "TASK_DUEBY");
    const Variant projectDue = RowValue(ARecordIndex, "TICKET_DUEBY");
    // The whole part of the value is the day, so the time is dropped and deadlines compare by day:
    // 45000.75 becomes 45000. Null becomes 0, which ProjectTaskJumpDeadline takes as no deadline.
    jump.TaskDeadline = taskDue.IsNull() ? 0 : std::floor(taskDue.ToDateTime());
    jump.ProjectDeadline = projectDue.IsNull() ? 0 : std::floor(projectDue.ToDateTime());

    // The cancellation text is set before the question, so a refusal can return it as it stands;
    // it is cleared once the jump goes ahead. With no problem counter nothing is asked.
    FJumpResultText = QStringLiteral("You cancelled the jumping to another task");
    if (FProjectProblemCounter
        && !ConfirmSolveProjectProblems(FProjectProblemCounter, QStringLiteral("jump to another task"), jump.ProjectID))
        return FJumpResultText;
    FJumpResultText.clear();
    // The session mutex provider is optional and a null mutex is passed without it. The worker
    // thread comes from the grid command.
    const TWF_WriteFrame frame {Context().SessionMutex ? Context().SessionMutex() : nullptr, this, AThread,
        Factory()->GetWorkFlowAtomicMutex()};
    JumpToProjectTask(Factory(), jump, frame);
    return QString();
}

} // namespace bcv
