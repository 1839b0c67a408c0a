// The wizard in which staff raise problems by hand on one open task: a client, one of its open tasks,
// one or more problem templates, then each template's solution, a review, and the problems written.
#pragma once

#include "gui/BarMenuFilterManager.h"
#include "gui/FormWizardBase.h"
#include "platform/richtext/ExtRichText.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

class QListWidget;

namespace bcv {

class TBarMenuFilterView_ID;
class TfraGridViewFrame;
class TfraProblemTemplates;
class TfraRichTextEditor;
struct TGridColumn;

/// The client and task grids of the wizard's first two pages, which the owners of those grids install
/// at start-up. Each creates a frame under the page with an ID column (CUSTOMER_ID, TASK_ID): the clients
/// of the active status; the open tasks of the client and project filters given (borrowed, 0: any).
/// Without them the wizard cannot be shown.
struct TProblemWizardGrids {
    std::function<TfraGridViewFrame *(QWidget *APage, const QString &AGridPath)> CreateCustomersGrid;
    std::function<TfraGridViewFrame *(QWidget *APage, const QString &AGridPath, TBarMenuFilterView_ID *ACustomerID,
        TBarMenuFilterView_ID *AProjectID)>
        CreateTasksGrid;
};
/// Installs (or, with empty members, removes) the grids, and with both the main window's "Create
/// problem..." command (open hook "aWorkflowCreateProblem"). Main thread.
void InstallProblemWizardGrids(TProblemWizardGrids AGrids);
const TProblemWizardGrids &ProblemWizardGrids();

/// One chosen template: its description and the solution the problem will carry.
struct TProblemTemplateInfo {
    QString ProblemTemplateName;
    TExtRichText ProblemSolution;
};

/// What a run of the wizard created: the client-related problems, for the client's notification.
struct TProblemWizardResult {
    QList<qint64> ProblemIdList;
    qint64 CustomerID = 0;
};

/// Modal; frees itself when closed (ShowWizardCreateProblem runs it). Main thread. Writes through the
/// problem record's creation with the GUI session's guard (ProblemScreensContext) and itself as
/// broadcaster. The internal guards raise their exceptions; ordinary use cannot reach them.
class TfrmWizardCreateProblem : public TfrmWizardBase
{
    Q_OBJECT

public:
    enum TPage { tsCustomers, tsTasks, tsProblemTemplates, tsProblemSolution, tsTotal, tsFinish };

    /// AResult (borrowed, may be null) receives what the run created.
    explicit TfrmWizardCreateProblem(TProblemWizardResult *AResult = nullptr, QWidget *AParent = nullptr);
    ~TfrmWizardCreateProblem() override;

    void SetFilter_CustomerID(TBarMenuFilterView_ID *AFilter);
    void SetFilter_ProjectID(TBarMenuFilterView_ID *AFilter);
    void SetFilter_TaskID(TBarMenuFilterView_ID *AFilter);
    void SetFilter_ProblemTemplateID(TBarMenuFilterView_ID *AFilter);
    void SetFilterValue_CustomerID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue);
    void SetFilterValue_ProjectID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue);
    void SetFilterValue_TaskID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue);
    void SetFilterValue_ProblemTemplateID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue);

    /// Opens the start page (0 clients, 1 tasks, 2 templates, 3 solution); raises "Invalid type step in
    /// ShowWizardCreateProblem." for another step.
    void Start(int AStep);

    QString GetDescription() override;
    int GetPrevPageIndex() override;
    int GetNextPageIndex() override;
    bool IsPrevEnabled() override;
    bool IsNextEnabled() override;
    bool IsCancelEnabled() override;
    bool IsManualActionBtnPrev() override;
    bool IsManualActionBtnNext() override;
    void SaveLayout() override;

    TfraGridViewFrame *CustomersGrid() const { return fraCustomers; }
    TfraGridViewFrame *TasksGrid() const { return fraTasks; }
    TfraProblemTemplates *ProblemTemplatesGrid() const { return fraProblemTemplates; }
    TfraRichTextEditor *SolutionEditor() const { return fraProblemSolution; }
    TfraGridViewFrame *TotalGrid() const { return fraTotal; }
    QListWidget *FinishList() const { return lvFinish; }
    int CurrentPage() const { return ActivePageIndex(); }
    /// Follows a link of the review page's panel ("change client", "change task.").
    void ChangeClient();
    void ChangeTask();

private:
    /// The page's step before the base moves: true stays on the page. Raises what the step raises.
    bool NextPageAction();
    bool PrevPageAction();
    qint64 CustomerID() const;
    qint64 ProjectID() const;
    qint64 TaskID() const;
    void CustomerFocused();
    void TaskFocused();
    void PrepareProblemTemplates();
    void LoadProblemSolutions();
    void ShowSolution(int AIndex);
    void StoreSolution();
    void FillTotal();
    void CreateProblems();
    QString StartText();
    void BuildTotalPanel();
    /// The lost-changes question; true at once when no solution was changed.
    bool ConfirmLostChanges(const QString &AWhat, const QString &AActivity);
    void GoBackTo(int APage, TfraGridViewFrame *AGrid);

    TProblemWizardResult *FResult;
    bool FIsLoadingProblemSolutions = false;
    bool FIsChangedProblemSolutions = false;
    int FCurrentProblemTemplateIndex = 0;
    QList<qint64> FProblemIdList;
    std::vector<std::pair<qint64, TProblemTemplateInfo>> FProblemSolutions;
    TBarMenuFilterView_ID *f_CustomerID = nullptr;
    TBarMenuFilterView_ID *f_ProjectID = nullptr;
    TBarMenuFilterView_ID *f_TaskID = nullptr;
    TBarMenuFilterView_ID *f_ProblemTemplateID = nullptr;

    TfraGridViewFrame *fraCustomers = nullptr;
    TfraGridViewFrame *fraTasks = nullptr;
    TfraProblemTemplates *fraProblemTemplates = nullptr;
    TfraRichTextEditor *fraProblemSolution = nullptr;
    TfraGridViewFrame *fraTotal = nullptr;
    TGridColumn *FColumnTotalProblemTemplateName = nullptr;
    TGridColumn *FColumnTotalProblemSolution = nullptr;
    QListWidget *lvFinish = nullptr;
};

/// Runs the wizard from the step with the given client, project, task and template (0: none). True
/// when it ended with OK; then, when a client was chosen and client-related problems were created,
/// opens the client's notification e-mail of them. Without installed grids shows why and answers false.
bool ShowWizardCreateProblem(
    int AStep, qint64 ACustomerID, qint64 AProjectID, qint64 ATaskID, qint64 AProblemTemplateID);

} // namespace bcv
