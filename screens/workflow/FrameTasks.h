// The grid frame that lists tasks with their project columns: the tasks, users, task templates,
// projects, project templates and computed task statuses bound to one grid, kept current from the
// change log, filtered by the views its host hands it.
#pragma once

#include "datacache/ClassCustomerStatus.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/customfields/ClassGridViewFrameCustomFieldDBCMT.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "gui/inputs/ClassVDC_Deadline.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "gui/inputs/ClassVDC_ProjectState.h"
#include "platform/richtext/ExtRichText.h"
#include "platform/widgets/BarManager.h"
#include "screens/workflow/WorkflowScreensContext.h"

#include <QFrame>
#include <memory>

namespace bcv {

class TBarMenuFilterManagerDBCMT;
class TBarMenuFilterView_ProjectTaskTemplate;
class TBarMenuFilterView_ProjectTaskTemplateOrderedAfter;
class TBarMenuFilterView_ProjectTaskTemplateOrderedBefore;
class TDBC_Factory;
class TInfoPanel;
class TDBC_TaskStatuses;
class TStdPooledThread;
class TGridViewFrameActionManager;
class TGridViewFrameActionView;
class TGridViewFrameDBCMT;
struct TGridColumn;

/// Main thread. The context's workstation outlives the frame. The filter views stay the host's; a view assigned after
/// construction takes effect at once (the controllers read the slots at every call). While the frame
/// lives the task status cache of the factory is on.
class TfraTasks : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    explicit TfraTasks(const TWorkflowScreensContext &AContext, QWidget *AOwner = nullptr);
    ~TfraTasks() override;

    void SetFilter_TaskOwnerID(TBarMenuFilterView_UserID *AValue) { f_TaskOwnerID = AValue; }
    void SetFilter_TaskOfficeID(TBarMenuFilterView_OfficeID *AValue) { f_TaskOfficeID = AValue; }
    void SetFilter_TaskState(TBarMenuFilterView_TaskState *AValue) { f_TaskState = AValue; }
    void SetFilter_TaskDeadline(TBarMenuFilterView_Deadline *AValue) { f_TaskDeadline = AValue; }
    void SetFilter_TaskCustomerID(TBarMenuFilterView_CustomerID *AValue) { f_TaskCustomerID = AValue; }
    void SetFilter_ProjectID(TBarMenuFilterView_ProjectID *AValue) { f_ProjectID = AValue; }
    void SetFilter_ProjectTemplateID(TBarMenuFilterView_ProjectTemplateID *AValue) { f_ProjectTemplateID = AValue; }
    void SetFilter_ProjectOwnerID(TBarMenuFilterView_UserID *AValue) { f_ProjectOwnerID = AValue; }
    void SetFilter_ProjectDeadline(TBarMenuFilterView_Deadline *AValue) { f_ProjectDeadline = AValue; }
    void SetFilter_ProjectTaskTemplate(TBarMenuFilterView_ProjectTaskTemplate *AValue)
    {
        f_ProjectTaskTemplate = AValue;
    }
    void SetFilter_ProjectTaskTemplateOrderedAfter(TBarMenuFilterView_ProjectTaskTemplateOrderedAfter *AValue)
    {
        f_ProjectTaskTemplateOrderedAfter = AValue;
    }
    void SetFilter_ProjectTaskTemplateOrderedBefore(TBarMenuFilterView_ProjectTaskTemplateOrderedBefore *AValue)
    {
        f_ProjectTaskTemplateOrderedBefore = AValue;
    }
    void SetFilter_TaskCustomerOfficeID(TBarMenuFilterView_OfficeID *AValue) { f_TaskCustomerOfficeID = AValue; }

    /// A hidden task-state view of the frame's own, put in the slot, with the value.
    void SetFilterValue_TaskState(
        TTaskStateFilter AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, TDateTime ADateLocal);
    /// A hidden project view of the frame's own, put in the slot, with the project id.
    void SetFilterValue_ProjectID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue);
    qint64 GetTaskCustomerID() const;
    qint64 GetProjectID() const;
    /// True while "Show closed tasks" is pressed.
    bool IsShowClosed() const;
    void SetTaskCustomerStatus(TCustomerStatus AValue) { FTaskCustomerStatus = AValue; }
    TCustomerStatus TaskCustomerStatus() const { return FTaskCustomerStatus; }
    void SetPopupMenuItemVisibleTasksComplete(TBarItemVisible AValue);
    void SetPopupMenuItemVisibleTasksShowClosed(TBarItemVisible AValue);
    /// Open becomes closed, anything else open; set silently, then the frame reloads.
    void ShowClosedToggle();
    /// Replaces an information panel made earlier by a new one in AInfoPanelLayoutGroup of AForm, owned by
    /// the frame: "You are viewing all tasks for this " and AForEntityName, with the task count.
    void CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup, const QString &AForEntityName);

    TBarButton *barbTasksComplete() const { return FTasksCompleteButton; }
    TBarButton *barbTasksShowClosed() const { return FTasksShowClosedButton; }
    TGridColumn *PGVCColumnTaskID() const { return FPGVCColumnTaskID; }
    TGridColumn *PGVCColumnTaskTemplateID() const { return FPGVCColumnTaskTemplateID; }
    TGridColumn *PGVCColumnTaskOwnerID() const { return FPGVCColumnTaskOwnerID; }
    TGridColumn *PGVCColumnTaskDeadlineDateTime() const { return FPGVCColumnTaskDeadlineDateTime; }
    TGridViewFrameDBCMT *TaskDBCMT() const { return FTaskDBCMT.get(); }
    TGridViewFrameActionManager *GridActionManager() const { return FActionManager.get(); }
    /// Completes (fails) the selected tasks: the workflow moves on (back) from each.
    TGridViewFrameActionView *a_TasksComplete() const { return FTasksComplete; }
    TGridViewFrameActionView *a_TasksFail() const { return FTasksFail; }
    /// Jumps the focused task's project to a step chosen in the jump dialog.
    TGridViewFrameActionView *a_ProjectJumpToAnotherTask() const { return FProjectJump; }
    TBarButton *barbProjectJumpToAnotherTask() const { return FProjectJumpButton; }
    /// Reassigns the selected tasks to the owner chosen in the reassignment dialog.
    TGridViewFrameActionView *a_TasksReassign() const { return FTasksReassign; }
    /// Moves the selected tasks' deadline, with a note, within their projects' deadlines.
    TGridViewFrameActionView *a_TasksChangeDeadline() const { return FTasksChangeDeadline; }
    /// Completes the focused task's project with everything its template asks for.
    TGridViewFrameActionView *a_ProjectsComplete() const { return FProjectsComplete; }
    /// Deletes the focused task's project, asking whether a recurrent one stops recurring.
    TGridViewFrameActionView *a_ProjectsDelete() const { return FProjectsDelete; }

    /// The outermost loading is bracketed by the status cache's loading, so that the statuses the rows
    /// miss are fetched with one query.
    void BeginLoadingFrame(bool AIsBatchLoading = false) override;
    void EndLoadingFrame(bool AIsBatchLoading = false) override;

protected:
    /// The reload: every task whose project is not deleted, narrowed by the client, task-state and
    /// project views in SQL and by the other views in memory, delivered to the reload controller.
    virtual void LoadTasks();
    /// The row's value in the named column (Null for a missing column), and the same read as an id.
    Variant RowValue(int ARecordIndex, const char *AColumn) const;
    qint64 RowID(int ARecordIndex, const char *AColumn) const;
    /// Hides and disables the commands on the row's project (jump, complete, delete): a list of one
    /// project's tasks has its own.
    void HideProjectCommands();
    TDBC_Factory *Factory() const { return FContext.Factory; }
    const TWorkflowScreensContext &Context() const { return FContext; }
    TGridViewFrameDBCMT *ReloadDBCMT() const { return FReloadDBCMT.get(); }

    TBarMenuFilterView_UserID *f_TaskOwnerID = nullptr;
    TBarMenuFilterView_OfficeID *f_TaskOfficeID = nullptr;
    TBarMenuFilterView_TaskState *f_TaskState = nullptr;
    TBarMenuFilterView_Deadline *f_TaskDeadline = nullptr;
    TBarMenuFilterView_CustomerID *f_TaskCustomerID = nullptr;
    TBarMenuFilterView_ProjectID *f_ProjectID = nullptr;
    TBarMenuFilterView_UserID *f_ProjectOwnerID = nullptr;
    TBarMenuFilterView_ProjectTemplateID *f_ProjectTemplateID = nullptr;
    TBarMenuFilterView_Deadline *f_ProjectDeadline = nullptr;
    TBarMenuFilterView_ProjectTaskTemplate *f_ProjectTaskTemplate = nullptr;
    TBarMenuFilterView_ProjectTaskTemplateOrderedAfter *f_ProjectTaskTemplateOrderedAfter = nullptr;
    TBarMenuFilterView_ProjectTaskTemplateOrderedBefore *f_ProjectTaskTemplateOrderedBefore = nullptr;
    TBarMenuFilterView_OfficeID *f_TaskCustomerOfficeID = nullptr;

private:
    TGridColumn *Column(const char *AName) const;
    TDBC_TaskStatuses &Statuses() const;
    void CreateActions();
    /// The completion or failure of the row's task under the workflow lock; AThread is the long
    /// operation's worker, or none.
    QString CompleteRow(int ARecordIndex, TStdPooledThread *AThread, bool AFail);
    QString JumpProjectRow(int ARecordIndex);
    QString ChangeDeadlineRow(int ARecordIndex, TStdPooledThread *AThread);
    bool ConfirmDeleteProject(int ARecordIndex);
    void CreateProjectActions();

    TWorkflowScreensContext FContext;
    TDBC_Factory *FFactory;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    TGridViewFrameActionView *FTasksComplete = nullptr;
    TGridViewFrameActionView *FTasksFail = nullptr;
    TGridViewFrameActionView *FProjectJump = nullptr;
    TGridViewFrameActionView *FTasksReassign = nullptr;
    TBarButton *FTasksReassignButton = nullptr;
    TGridViewFrameActionView *FTasksChangeDeadline = nullptr;
    TGridViewFrameActionView *FProjectsComplete = nullptr;
    TGridViewFrameActionView *FProjectsDelete = nullptr;
    TBarButton *FTasksChangeDeadlineButton = nullptr;
    TBarButton *FProjectsCompleteButton = nullptr;
    TBarButton *FProjectsDeleteButton = nullptr;
    TDateTime FSafeNewDeadline = 0;
    TExtRichText FSafeDeadlineNote;
    bool FNeedToStopRecurrentProjects = false;
    qint64 FSafeNewTaskOwnerID = 0;
    qint64 FSafeNewTaskPriority = 0;
    TExtRichText FSafeNote;
    TBarButton *FProjectJumpButton = nullptr;
    bool FInitialized = false;
    TCustomerStatus FTaskCustomerStatus = csActive;
    int FLoadingLockCount = 0;
    TBarButton *FTasksCompleteButton = nullptr;
    TBarButton *FTasksShowClosedButton = nullptr;
    TBarMenuFilterManager FOwnFilters;
    TBarMenuFilterView_TaskState *FOwnTaskState = nullptr;
    TBarMenuFilterView_ProjectID *FOwnProjectID = nullptr;
    std::unique_ptr<TInfoPanel> FOwnInfoPanel;

    TGridColumn *FPGVCColumnTaskID = nullptr;
    TGridColumn *FPGVCColumnTaskTemplateID = nullptr;
    TGridColumn *FPGVCColumnTaskOwnerID = nullptr;
    TGridColumn *FPGVCColumnTaskDeadlineDateTime = nullptr;

    std::unique_ptr<TBarMenuFilterManagerDBCMT> FReloadQueryFilters;
    std::unique_ptr<TGridViewFrameCustomFieldDBCMT> FReloadDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskOwnerDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskCloserDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskManagerDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskCreatorDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskTemplateDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskStatusDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProjectDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProjectTemplateDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProjectOwnerDBCMT;
};

} // namespace bcv
