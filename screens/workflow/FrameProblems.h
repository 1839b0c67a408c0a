// The grid frame that lists problems with their template, category, client, task and project columns,
// kept current from the change log, narrowed by the views its host hands it, with the problem commands.
#pragma once

#include "gui/grids/FrameCheckedGridView.h"
#include "gui/inputs/ClassVDC_Deadline.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "gui/inputs/ClassVDC_RelativeDateRange.h"
#include "platform/richtext/ExtRichText.h"
#include "platform/widgets/BarManager.h"
#include "records/WorkflowWriteOperation.h"
#include "screens/workflow/WorkflowScreensContext.h"

#include <QFrame>
#include <memory>

namespace bcv {

class TAction;
class TDBC_TaskStatuses;
class TGridViewFrameActionManager;
class TGridViewFrameActionView;
class TGridViewFrameDBCMT;
class TInfoPanel;
struct TGridColumn;

/// Main thread. The context's workstation outlives the frame. The filter views stay the host's (the
/// frame reads the slots at every reload); the hidden ones made by SetFilterValue_… are the frame's.
/// While the frame lives the task status cache of the factory is on.
class TfraProblems : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    explicit TfraProblems(const TWorkflowScreensContext &AContext, QWidget *AOwner = nullptr);
    ~TfraProblems() override;

    void SetFilter_CustomerID(TBarMenuFilterView_CustomerID *AValue) { f_CustomerID = AValue; }
    void SetFilter_ProjectOwnerID(TBarMenuFilterView_UserID *AValue) { f_ProjectOwnerID = AValue; }
    void SetFilter_TaskOwnerID(TBarMenuFilterView_UserID *AValue) { f_TaskOwnerID = AValue; }
    void SetFilter_TaskID(TBarMenuFilterView_TaskID *AValue) { f_TaskID = AValue; }
    void SetFilter_ProjectID(TBarMenuFilterView_ProjectID *AValue) { f_ProjectID = AValue; }
    void SetFilter_ProblemTemplateID(TBarMenuFilterView_ProblemTemplateID *AValue) { f_ProblemTemplateID = AValue; }
    void SetFilter_ProblemTriggerID(TBarMenuFilterView_ProblemTriggerID *AValue) { f_ProblemTriggerID = AValue; }
    void SetFilter_TaskDeadline(TBarMenuFilterView_Deadline *AValue) { f_TaskDeadline = AValue; }
    void SetFilter_Occurred(TBarMenuFilterView_RelativeDateRange *AValue) { f_Occurred = AValue; }

    /// A hidden view of the frame's own, put in the slot, with the value.
    void SetFilterValue_TaskOwnerID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue);
    void SetFilterValue_TaskID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue);
    void SetFilterValue_ProjectID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue);
    /// The slot's value, 0 without a view or value.
    qint64 GetFilterValue_TaskOwnerID() const;
    qint64 GetFilterValue_TaskID() const;
    qint64 GetFilterValue_ProjectID() const;
    qint64 GetFilterValue_ProblemTemplateID() const;

    /// The column adjustment of the group (24 a task, 25 a project, 26 all problems, 40 a problem
    /// template, 44 a problem trigger), then the hidden columns the joined sources need.
    void AdjustColumns(int AGroupCode);
    /// Replaces an information panel made earlier by a new one in AInfoPanelLayoutGroup of AForm, owned by
    /// the frame: AStaticText as a sentence with the problem count.
    void CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup, const QString &AStaticText);

    TGridViewFrameActionManager *GridActionManager() const { return FActionManager.get(); }
    /// Has no execution of its own: the host supplies it.
    TGridViewFrameActionView *a_GridViewCreate() const { return FCreate; }
    TGridViewFrameActionView *a_GridViewEdit() const { return FEdit; }
    TGridViewFrameActionView *a_SolveProblem() const { return FSolve; }
    TGridViewFrameActionView *a_RecreateProblem() const { return FRecreate; }
    TGridViewFrameActionView *a_ReassignProblem() const { return FReassign; }
    TGridViewFrameActionView *a_EditCustomer() const { return FEditCustomer; }
    TGridViewFrameActionView *a_EditTask() const { return FEditTask; }
    TGridViewFrameActionView *a_EditProject() const { return FEditProject; }
    TGridViewFrameActionView *a_EmailReminder() const { return FEmailReminder; }

    void BeginLoadingFrame(bool AIsBatchLoading = false) override;
    void EndLoadingFrame(bool AIsBatchLoading = false) override;

private:
    TGridColumn *Column(const char *AName) const;
    Variant RowValue(int ARecordIndex, const char *AColumn) const;
    qint64 RowID(int ARecordIndex, const char *AColumn) const;
    QString RowText(int ARecordIndex, const char *AColumn) const;
    TExtRichText RowSolution(int ARecordIndex) const;
    TDBC_TaskStatuses &Statuses() const;
    TWF_WriteFrame WriteFrame(bool AWithWorkflowLock) const;
    void CreateActions();
    void LoadProblems();

    TWorkflowScreensContext FContext;
    TDBC_Factory *FFactory;
    bool FInitialized = false;
    int FLoadingLockCount = 0;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    TGridViewFrameActionView *FCreate = nullptr;
    TGridViewFrameActionView *FEdit = nullptr;
    TGridViewFrameActionView *FSolve = nullptr;
    TGridViewFrameActionView *FRecreate = nullptr;
    TGridViewFrameActionView *FReassign = nullptr;
    TGridViewFrameActionView *FEditCustomer = nullptr;
    TGridViewFrameActionView *FEditTask = nullptr;
    TGridViewFrameActionView *FEditProject = nullptr;
    TGridViewFrameActionView *FEmailReminder = nullptr;
    TBarButton *barbProblemsSolve = nullptr;
    TBarButton *barbProblemsRecreate = nullptr;
    TBarButton *barbProblemsReassign = nullptr;
    TBarButton *barbProblemsEmailReminder = nullptr;
    qint64 FSafeNewOwnerID = 0;
    std::unique_ptr<TInfoPanel> FOwnInfoPanel;

    TBarMenuFilterView_CustomerID *f_CustomerID = nullptr;
    TBarMenuFilterView_UserID *f_ProjectOwnerID = nullptr;
    TBarMenuFilterView_UserID *f_TaskOwnerID = nullptr;
    TBarMenuFilterView_Deadline *f_TaskDeadline = nullptr;
    TBarMenuFilterView_RelativeDateRange *f_Occurred = nullptr;
    TBarMenuFilterView_TaskID *f_TaskID = nullptr;
    TBarMenuFilterView_ProjectID *f_ProjectID = nullptr;
    TBarMenuFilterView_ProblemTemplateID *f_ProblemTemplateID = nullptr;
    TBarMenuFilterView_ProblemTriggerID *f_ProblemTriggerID = nullptr;
    TBarMenuFilterView_YesNoStatus *f_TaskCompleted = nullptr;

    std::unique_ptr<TGridViewFrameDBCMT> FReloadDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProblemDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProblemOwnerDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProblemTemplateDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProblemCategoryDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FCustomerDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskTemplateDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskOwnerDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FTaskStatusDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProjectDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProjectTemplateDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FProjectOwnerDBCMT;
};

} // namespace bcv
