// The "View Problems" list window: the problems of the office, or of one task, project, problem
// template or problem trigger, in the problems grid under the list ribbon, with the owner, status,
// scope, occurrence and deadline filters.
#pragma once

#include "gui/grids/FormGridViewBase.h"
#include "screens/workflow/FrameProblems.h"

namespace bcv {

class TBarMenuFilterView_ProblemScope;
class TBarMenuFilterView_ProblemStatus;
class TBarMenuFilterView_User;

/// Main thread. A non-modal child window of the main window, freed when closed.
class TfrmViewProblems : public TfrmGridViewBase
{
    Q_OBJECT

public:
    explicit TfrmViewProblems(const TWorkflowScreensContext &AContext, QWidget *AParent = nullptr);
    ~TfrmViewProblems() override;

    TfraCheckedGridViewFrame *GetFrameGridView() override { return fraProblems; }
    TfraProblems *Problems() const { return fraProblems; }
    void InitializeForm() override;
    bool UpdateAllControls() override;

    TBarMenuFilterView_User *ProjectOwnerFilter() const { return f_ProjectOwnerID; }
    TBarMenuFilterView_User *TaskOwnerFilter() const { return f_TaskOwnerID; }
    TBarMenuFilterView_ProblemStatus *StatusFilter() const { return f_ProblemStatus; }
    TBarMenuFilterView_ProblemScope *ScopeFilter() const { return f_ProblemScope; }
    TBarMenuFilterView_TaskID *TaskScope() const { return f_TaskID; }
    TBarMenuFilterView_ProjectID *ProjectScope() const { return f_ProjectID; }
    TBarMenuFilterView_ProblemTemplateID *ProblemTemplateScope() const { return f_ProblemTemplateID; }
    TBarMenuFilterView_ProblemTriggerID *ProblemTriggerScope() const { return f_ProblemTriggerID; }
    /// The widening commands of the grid's menu; each is enabled while its scope holds a value and
    /// resets it.
    TBarButton *ShowForOtherTasksButton() const { return FShowForOtherTasks; }
    TBarButton *ShowForOtherProjectsButton() const { return FShowForOtherProjects; }
    TBarButton *ShowForOtherTemplatesButton() const { return FShowForOtherTemplates; }
    TBarButton *ShowForOtherTriggersButton() const { return FShowForOtherTriggers; }
    /// "problems for …", "problems owned by …" or "problems for all users".
    QString SubjectText() const;

protected:
    void LoadInternal() override;

private:
    void UpdateInfo(QString &ADescription, QString &AEntityNameTemplate);

    TWorkflowScreensContext FContext;
    TfraProblems *fraProblems;
    QString FProjectInfo;
    TBarMenuFilterView_User *f_ProjectOwnerID = nullptr;
    TBarMenuFilterView_User *f_TaskOwnerID = nullptr;
    TBarMenuFilterView_ProblemStatus *f_ProblemStatus = nullptr;
    TBarMenuFilterView_ProblemScope *f_ProblemScope = nullptr;
    TBarMenuFilterView_RelativeDateRange *f_ProblemOccurred = nullptr;
    TBarMenuFilterView_Deadline *f_TaskDeadline = nullptr;
    TBarMenuFilterView_ProblemTemplateID *f_ProblemTemplateID = nullptr;
    TBarMenuFilterView_ProblemTriggerID *f_ProblemTriggerID = nullptr;
    TBarMenuFilterView_TaskID *f_TaskID = nullptr;
    TBarMenuFilterView_ProjectID *f_ProjectID = nullptr;
    TBarButton *FShowForOtherTasks = nullptr;
    TBarButton *FShowForOtherProjects = nullptr;
    TBarButton *FShowForOtherTemplates = nullptr;
    TBarButton *FShowForOtherTriggers = nullptr;
    QList<TBarLargeButton *> FActionButtons;
    TBarSubItem *barsiViewOptionsGrouping = nullptr;
};

/// Opens "View Problems" over all problems (column group 26), or over one scope; each raises
/// "The problems cannot be listed: no database is connected." without a workstation.
TfrmViewProblems *ShowFormViewProblems(const TWorkflowScreensContext &AContext);
TfrmViewProblems *ShowFormViewProblemsForTask(const TWorkflowScreensContext &AContext, qint64 ATaskID);
TfrmViewProblems *ShowFormViewProblemsForProject(const TWorkflowScreensContext &AContext, qint64 AProjectID);
TfrmViewProblems *ShowFormViewProblemsForProblemTemplate(
    const TWorkflowScreensContext &AContext, qint64 AProblemTemplateID);
TfrmViewProblems *ShowFormViewProblemsForProblemTrigger(
    const TWorkflowScreensContext &AContext, qint64 AProblemTriggerID);

} // namespace bcv
