// The problem editor: one problem's summary and solution, and the commands that solve, reopen and
// reassign it or open its task and project; also the window in which a problem is made from a stored
// e-mail.
#pragma once

#include "gui/grids/FormBarManagerInputBase.h"
#include "platform/richtext/ExtRichText.h"

#include <QPointer>
#include <memory>

class QLabel;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class QTreeWidget;

namespace bcv {

class TBarMenuFilterManager;
class TBarMenuFilterView_ProblemID;
class TDBC_ProblemCategoryRecord;
class TDBC_ProblemRecord;
class TDBC_ProblemTemplateRecord;
class TDBC_ProjectRecord;
class TDBC_Record;
class TDBC_TaskRecord;
class TExtEmailMessage;
class TGridViewFrameManager;
class TRichViewFrameView;
class TSummaryReport;
class TfraRichTextEditor;
class TfraUserActions;

/// Main thread. Created with the problem's ID (0: a new problem, whose values default-value setters
/// fill), then InitializeForm and Load; the show routines below do that and show it as a child of the
/// main window. Every write goes through the problem record's operations with the GUI session's guard
/// (ProblemScreensContext) and the window as broadcaster, on the main thread without a worker.
class TfrmEditProblem : public TfrmBarManagerInputBase
{
    Q_OBJECT

public:
    explicit TfrmEditProblem(qint64 AProblemID, QWidget *AParent = nullptr);
    ~TfrmEditProblem() override;

    /// The stored e-mail a new problem is made from (0: none).
    void SetEmailID(qint64 AEmailID) { FEmailID = AEmailID; }

    void SetActiveControl() override;
    bool UpdateAllControls() override;
    /// "Please enter problem soltion" for an empty solution.
    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    bool Save() override;
    void FormLoaded(bool AFirstLoad) override;
    void SaveLayout() override;

    TDBC_ProblemRecord *ProblemRecord() const;
    TRichViewFrameView *SolutionView() const { return v_fraDetailInstructions; }
    QLabel *SolutionCaption() const { return liDetailInstructions; }
    QTextEdit *SummaryViewer() const { return rveSummary; }
    QWidget *SummaryLayout() const { return lcSummary; }
    TfraUserActions *HistoryFrame() const { return fraHistory; }
    QLabel *SummaryPanel() const { return pnlSummary; }
    TSummaryReport *SummaryReport() const { return FSummaryReport.get(); }
    TInfoPanel *SummaryInfoPanel() const { return FSummaryInfoPanel.get(); }
    TVdcActionView *SolveAction() const { return a_ProblemsSolve; }
    TVdcActionView *RecreateAction() const { return a_ProblemsRecreate; }
    TVdcActionView *EditTaskAction() const { return a_EditTask; }
    TVdcActionView *EditProjectAction() const { return a_EditProject; }
    TVdcActionView *ReassignAction() const { return a_ReassignProblem; }
    QTabWidget *PageControl() const { return pcBase; }

private:
    bool IsPending() const;
    void Solve();
    void Recreate();
    void Reassign();
    void BuildDetailInfoPanel(TInfoPanel *AInfoPanel);
    void SummaryBuilt(bool AIsEmpty);

    std::unique_ptr<TDBC_Record> FProblemRecord;
    std::unique_ptr<TDBC_Record> FProblemTemplateRecord;
    std::unique_ptr<TDBC_Record> FProblemCategoryRecord;
    std::unique_ptr<TDBC_Record> FTaskRecord;
    std::unique_ptr<TDBC_Record> FProjectRecord;
    std::unique_ptr<TBarMenuFilterManager> FBarFilterManager;
    std::unique_ptr<TGridViewFrameManager> FGridViewFrameManager;
    std::unique_ptr<TInfoPanel> FSummaryInfoPanel;
    std::unique_ptr<TSummaryReport> FSummaryReport;
    qint64 FEmailID = 0;
    QString FSummaryDescription;

    QTreeWidget *tvTabs = nullptr;
    QTabWidget *pcBase = nullptr;
    QWidget *tsSummary = nullptr;
    QWidget *tsEdit = nullptr;
    TfraUserActions *fraHistory = nullptr;
    QLabel *pnlSummary = nullptr;
    QWidget *lcSummary = nullptr;
    QFrame *lgSummaryInfoPanel = nullptr;
    QTextEdit *rveSummary = nullptr;
    QFrame *lgDetailDescription = nullptr;
    QLabel *liDetailInstructions = nullptr;
    TfraRichTextEditor *fraDetailInstructions = nullptr;
    TVdcActionView *a_ProblemsSolve = nullptr;
    TVdcActionView *a_ProblemsRecreate = nullptr;
    TVdcActionView *a_EditTask = nullptr;
    TVdcActionView *a_EditProject = nullptr;
    TVdcActionView *a_ReassignProblem = nullptr;
    TBarMenuFilterView_ProblemID *f_ProblemID = nullptr;
    TRichViewFrameView *v_fraDetailInstructions = nullptr;
};

/// Opens the editor of an existing problem; returns the window, which frees itself when closed.
TfrmEditProblem *ShowFormEditProblem(qint64 AProblemID);
/// Opens the editor for a new problem made from a stored e-mail: the message becomes the solution, and
/// the template, owner, client and task (each Null for 0) its other values. Returns the window.
TfrmEditProblem *ShowFormCreateProblemFromEmail(const TExtEmailMessage &AEmailMessage, qint64 AEmailID, qint64 ATaskID,
    qint64 ACustomerID, qint64 AOwnerUserID, qint64 AProblemTemplateID);
/// The solution a stored e-mail gives: the message rendered as rich text and its plain-text body.
TExtRichText EmailMessageToSolution(const TExtEmailMessage &AEmailMessage);
/// Size 1000 × 750 scaled; the solution editor at least 300 × 250. Once, at start-up.
void RegisterEditProblemBehavior();

} // namespace bcv
