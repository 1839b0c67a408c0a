/*
 * Shows one problem in an editor window with a summary, a solution editor and a history tab, and
 * offers to solve, recreate or reassign it. The constructor builds five linked records, the tabs
 * and the ribbon actions; Load then fills them for the ID held in the hidden filter f_ProblemID,
 * where 0 stands for a new problem. Changes to the data or the form lead to UpdateAllControls,
 * which refreshes captions and rebuilds the summary. Many callbacks hold the form or the raw
 * problem record, so the destructor stops the binding and the report before the records go.
 */
#include "screens/workflow/FormEditProblem.h"

#include "app/CommandLineParameters.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/TextRoutines.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InfoPanelSentenceBuilder.h"
#include "gui/RedrawLock.h"
#include "gui/SummaryReport.h"
#include "gui/UnitDataModule.h"
#include "gui/VdcActionView.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/ClassBarManagerInputFormDBCMT.h"
#include "gui/grids/ClassBarMenuFilterViewCounterHelpers.h"
#include "gui/grids/ClassGridViewFrameManager.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "gui/inputs/RichViewFrameView.h"
#include "mail/engine/ExtEmailMessage.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/Ribbon.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "screens/clients/ClassDBC_UserActionRecordSummaryReport.h"
#include "screens/clients/FrameUserActions.h"
#include "screens/workflow/ClassDBC_ProblemRecordSummaryReport.h"
#include "screens/workflow/ClassVDC_ProblemID.h"
#include "screens/workflow/ProblemScreensContext.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/UnitPermissions.h"

#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

constexpr int kHelpContext = 505;
constexpr int kCreateAlertIcon = 103;
constexpr int kEditIcon = 197;
constexpr int kCreateIcon = 135;

// One ribbon button as data, which addButton in the constructor turns into a button, its action
// and the action's view. An image index of -1 means that addButton sets no image of that size.
struct TActionInfo {
    const char *Caption, *Name, *Active, *Passive, *Plural, *Single;
    int SmallImage, LargeImage;
};

const TActionInfo kSolve {"Solve Problem", "barlbProblemsSolve", "solve", "solved", "problems", "problem", 198, 102};
const TActionInfo kRecreate {
    "Recreate Problem", "barlbProblemsRecreate", "recreate", "recreated", "problems", "problem", 135, 103};
const TActionInfo kReassign {
    "Reassign Problem", "barlbReassignProblem", "reassign", "reassigned", "problems", "problem", -1, -1};
const TActionInfo kEditTask {"Edit Task", "barlbRelatedEditTask", "edit", "edited", "tasks", "task", -1, -1};
const TActionInfo kEditProject {
    "Edit Project", "barlbRelatedEditProject", "edit", "edited", "projects", "project", -1, -1};

// The cast is unchecked: T must be the record class that the table behind this record creates. The
// pointer is borrowed; the unique_ptr keeps ownership.
template<class T> T *As(const std::unique_ptr<TDBC_Record> &ARecord)
{
    return static_cast<T *>(ARecord.get());
}

// An ID of 0 means "none" in this code, so it is stored as null and not as a reference to a row 0.
// For example, a task ID of 0 leaves TASK_ID null, while 42 is stored as 42.
void SetIdOrNull(TDBC_Record &ARecord, const QString &AFieldName, qint64 AID)
{
    ARecord.SetValueByName(AFieldName, AID == 0 ? Variant::Null() : Variant(AID));
}

} // namespace

TfrmEditProblem::TfrmEditProblem(qint64 AProblemID, QWidget *AParent) : TfrmBarManagerInputBase(AParent)
{
    // 1. Layout path, save mode, help.
    setObjectName(QStringLiteral("frmEditProblem"));
    FLayoutBarManagerPath = QStringLiteral("TfrmEditProblem.BarManager");
    SetSaveMode();
    SetHelpContext(kHelpContext);
    HideSaveAndNew();

    // 2. The five records.
    TDBC_Factory &factory = ProblemScreensFactory();
    // The records have to exist before the callbacks and bindings below take pointers to them.
    // Step 10 links them: the problem leads to its task and the task to the project, and likewise
    // the problem leads to its template and the template to the category. The project is thus
    // reached through the task, not from the problem itself.
    FProblemRecord = factory.GetDBC<TDBC_Problems>()->CreateDatabaseRecord();
    FProblemTemplateRecord = factory.GetDBC<TDBC_ProblemTemplates>()->CreateDatabaseRecord();
    FProblemCategoryRecord = factory.GetDBC<TDBC_ProblemCategories>()->CreateDatabaseRecord();
    FTaskRecord = factory.GetDBC<TDBC_Tasks>()->CreateDatabaseRecord();
    FProjectRecord = factory.GetDBC<TDBC_Projects>()->CreateDatabaseRecord();

    // Controls: the tab tree beside the pages.
    CreateProblemEditorTabs(ContentPanel(), tvTabs, pcBase);

    // Created without a parent; addTab below hands the page to the tab widget, which then owns it.
    // The same holds for tsEdit.
    tsSummary = new QWidget();
    tsSummary->setObjectName(QStringLiteral("tsSummary"));
    auto *summaryLayout = new QVBoxLayout(tsSummary);
    pnlSummary = new QLabel(QStringLiteral("Please wait while the summary is loading..."), tsSummary);
    pnlSummary->setObjectName(QStringLiteral("pnlSummary"));
    pnlSummary->setAlignment(Qt::AlignCenter);
    summaryLayout->addWidget(pnlSummary);
    lcSummary = new QWidget(tsSummary);
    lcSummary->setObjectName(QStringLiteral("lcSummary"));
    auto *summaryContent = new QVBoxLayout(lcSummary);
    summaryContent->setContentsMargins(0, 0, 0, 0);
    lgSummaryInfoPanel = new QFrame(lcSummary);
    summaryContent->addWidget(lgSummaryInfoPanel);
    rveSummary = new QTextEdit(lcSummary);
    rveSummary->setObjectName(QStringLiteral("rveSummary"));
    summaryContent->addWidget(rveSummary, 1);
    summaryLayout->addWidget(lcSummary, 1);
    // The page starts with the waiting label in view; SummaryBuilt swaps the label and this
    // content according to the result of the build.
    lcSummary->hide();
    pcBase->addTab(tsSummary, QStringLiteral("Summary"));

    tsEdit = new QWidget();
    tsEdit->setObjectName(QStringLiteral("tsEdit"));
    auto *editLayout = new QVBoxLayout(tsEdit);
    lgDetailDescription = new QFrame(tsEdit);
    editLayout->addWidget(lgDetailDescription);
    liDetailInstructions = new QLabel(QStringLiteral("Problem solution:"), tsEdit);
    liDetailInstructions->setObjectName(QStringLiteral("liDetailInstructions"));
    editLayout->addWidget(liDetailInstructions);
    fraDetailInstructions = new TfraRichTextEditor(tsEdit);
    fraDetailInstructions->setObjectName(QStringLiteral("fraDetailInstructions"));
    editLayout->addWidget(fraDetailInstructions, 1);
    pcBase->addTab(tsEdit, QStringLiteral("Edit"));

    // 3. Filter manager, frame manager and the problem-ID filter.
    FBarFilterManager = std::make_unique<TBarMenuFilterManager>(Synchronizer());
    // Both managers get the same two callbacks: one asks the form to refresh its controls, the
    // other tells them whether the form is ready.
    FBarFilterManager->SetOwnerUAC([this] { FireUpdateAllControls(); });
    FBarFilterManager->SetOwnerReady([this] { return IsFormReady(); });
    FGridViewFrameManager = std::make_unique<TGridViewFrameManager>(
        this, Synchronizer(), pcBase, pcBase, tsSummary, BarManager(), tvTabs);
    FGridViewFrameManager->SetFrameOwnerReady([this] { return IsFormReady(); });
    FGridViewFrameManager->SetFrameOwnerUAC([this] { FireUpdateAllControls(); });
    f_ProblemID = TBarMenuFilterView_ProblemID::AddHidden(FBarFilterManager.get());
    f_ProblemID->SetFilterValue(AProblemID, TBarMenuFilterView::fceNo);
    // The hidden filter is the shared key of the window: the frame manager, the history tab and
    // the record binding all take the problem from it.
    FGridViewFrameManager->SetEntityFilter(f_ProblemID);

    // 4. The solution editor and the two fixed tabs.
    TDBC_ProblemRecord *problem = ProblemRecord();
    // The editor reads and writes the solution directly in the problem record. Capturing the raw
    // pointer requires the record to outlive the view's use of it, which is why FProblemRecord
    // must not be replaced while the form lives.
    v_fraDetailInstructions = TRichViewFrameView::Link(
        this, &InputControlManager(), fraDetailInstructions->Editor(),
        [problem] { return problem->GetProblemSolution(); },
        [problem](const TExtRichText &ASolution) { problem->SetProblemSolution(ASolution); });
    v_fraDetailInstructions->SetContentName(QStringLiteral("Default problem instructions"));
    FGridViewFrameManager->Add(tsSummary).SetAlwaysVisible();
    FGridViewFrameManager->Add(tsEdit).SetAlwaysVisible();

    // 6. The problem's history.
    fraHistory = AddProblemEditorHistoryTab(*this, *FGridViewFrameManager, pcBase, f_ProblemID, taeProblem,
        AddUserActionCounter(f_ProblemID, taeProblem, 0), QStringLiteral("TfrmEditProblem.fraHistory"));

    // 7. The ribbon: problem actions and related records.
    const auto addButton = [this](TBar *ABar, const TActionInfo &AInfo) {
        // The names in the table are plain Latin-1 literals; the object name identifies the
        // button, while the caption belongs to the action.
        auto *button = new TBarLargeButton(BarManager());
        button->setObjectName(QString::fromLatin1(AInfo.Name));
        auto *action = new TAction(this);
        action->SetCaption(QString::fromLatin1(AInfo.Caption));
        button->SetAction(action);
        ABar->ItemLinks().Add(button);
        TVdcActionView &view = TVdcActionView::Link(&ActionManager(), action, {button});
        view.SetActionInfo(QString::fromLatin1(AInfo.Active), QString::fromLatin1(AInfo.Passive),
            QString::fromLatin1(AInfo.Plural), QString::fromLatin1(AInfo.Single));
        // Index 0 would count as an image, so the test is for a negative value and not for zero.
        if (AInfo.SmallImage >= 0)
            view.SetActionSmallImageIndex(AInfo.SmallImage);
        if (AInfo.LargeImage >= 0)
            view.SetActionLargeImageIndex(AInfo.LargeImage);
        return &view;
    };
    TBar *barProblems = BarManager()->AddBar(QStringLiteral("Problem Actions"), QStringLiteral("barProblems"));
    barProblems->SetLargeItems(true);
    a_ProblemsSolve = addButton(barProblems, kSolve);
    a_ProblemsRecreate = addButton(barProblems, kRecreate);
    a_ReassignProblem = addButton(barProblems, kReassign);
    RibbonTab()->AddGroup(barProblems);
    TBar *barRelated = BarManager()->AddBar(QStringLiteral("Related"), QStringLiteral("barRelated"));
    barRelated->SetLargeItems(true);
    a_EditTask = addButton(barRelated, kEditTask);
    a_EditProject = addButton(barRelated, kEditProject);
    RibbonTab()->AddGroup(barRelated);

    // Solve and Recreate exclude each other through IsPending: an existing unsolved problem
    // enables the first condition, a solved one the second. A new problem meets neither.
    a_ProblemsSolve->AddOnEnable([this] { return IsExistingEntity() && IsPending(); });
    a_ProblemsSolve->SetOnExecute([this] { Solve(); });
    a_ProblemsRecreate->AddOnEnable([this] { return IsExistingEntity() && !IsPending(); });
    a_ProblemsRecreate->SetOnExecute([this] { Recreate(); });
    // The editor for tasks is reached through a hook. The button needs both a loaded task and a
    // hook that is set, since calling an empty std::function throws. The project button below
    // follows the same rule.
    a_EditTask->AddOnEnable([this] {
        return IsExistingEntity() && FTaskRecord->GetIdentityValue() != 0 && CommandLineOpenHooks().OpenTask;
    });
    a_EditTask->SetOnExecute([this] { CommandLineOpenHooks().OpenTask(FTaskRecord->GetIdentityValue()); });
    a_EditProject->AddOnEnable([this] {
        return IsExistingEntity() && FProjectRecord->GetIdentityValue() != 0 && CommandLineOpenHooks().OpenProject;
    });
    a_EditProject->SetOnExecute([this] { CommandLineOpenHooks().OpenProject(FProjectRecord->GetIdentityValue()); });
    a_ReassignProblem->AddOnEnable(
        [this] { return IsExistingEntity() && ProblemRecord()->GetProblemID() != 0 && IsPending(); });
    // The permit callback returns the reason for a refusal, and an empty string when reassigning
    // is allowed. It reads the record on every call, so a change of owner or of the solved state
    // is taken into account.
    a_ReassignProblem->AddOnPermit([this] {
        TDBC_ProblemRecord *record = ProblemRecord();
        return CanReassignProblem(record->GetIsSolved(), record->GetProblemOwnerID())
            ? QString()
            : CanReassignProblemReason(record->GetIsSolved(), record->GetProblemOwnerID());
    });
    a_ReassignProblem->SetOnExecute([this] { Reassign(); });

    // 8. The summary: its panel, viewer and report.
    FSummaryInfoPanel = std::make_unique<TInfoPanel>(this, lgSummaryInfoPanel);
    rveSummary->setReadOnly(true);
    rveSummary->setStyleSheet(QStringLiteral("QTextEdit { background: white; }"));
    // Created this late on purpose of order: UpdateAllControls returns early while this pointer is
    // null, so a refresh requested during construction cannot touch the summary before its parts
    // exist.
    FSummaryReport = std::make_unique<TSummaryReport>(rveSummary, Synchronizer());
    FSummaryReport->OnBuild([this](bool AIsEmpty) { SummaryBuilt(AIsEmpty); });
    // Two sources feed the same report: the problem itself and its user actions. The second takes
    // the ID through a callback, because the record has not been loaded yet at this point.
    AddProblemRecordSummaryReport(*FSummaryReport, problem, true);
    AddUserActionRecordTableSummaryReport(
        *FSummaryReport, &factory, taeProblem, [problem] { return problem->GetProblemID(); });

    // 9. Messages and the edit tab's panel.
    ActionDescription().Init(
        QStringLiteral("update"), QStringLiteral("updated"), QStringLiteral("problems"), QStringLiteral("problem"));
    CreateInfoPanel(lgDetailDescription);
    // The first callback collects the values that describe the panel's state, the second writes
    // the text. Whatever the text starts to depend on should therefore also be among the values
    // collected here.
    AddInfoPanelBuilder(
        [this] {
            TDBC_ProblemRecord *record = ProblemRecord();
            auto *problemTemplate = As<TDBC_ProblemTemplateRecord>(FProblemTemplateRecord);
            return TInfoPanelState::Create(record->GetIsSolved(), record->GetProblemOwnerID(),
                As<TDBC_ProblemCategoryRecord>(FProblemCategoryRecord)->GetProblemCategoryName(),
                problemTemplate->GetIsInternal(), problemTemplate->GetProblemTemplateName(),
                As<TDBC_ProjectRecord>(FProjectRecord)->GetProjectDescription(true, false),
                As<TDBC_TaskRecord>(FTaskRecord)->GetTaskDescription(true, false));
        },
        [this](TInfoPanel *AInfoPanel) { BuildDetailInfoPanel(AInfoPanel); });

    // 10. The record binding with the task, project, template and category it points to.
    CreateFormDBCMT()
        .SetCreateAlertIconIndex(kCreateAlertIcon)
        .SetRecord(
            problem,
            [problem](bool APartOfSentence, bool AShowDeleted) {
                return problem->GetProblemDescription(APartOfSentence, AShowDeleted);
            },
            f_ProblemID)
        .Link(problem, FTaskRecord.get(), QStringLiteral("TASK_ID"))
        .Link(FTaskRecord.get(), FProjectRecord.get(), QStringLiteral("TICKET_ID"))
        .Link(problem, FProblemTemplateRecord.get(), QStringLiteral("EX_TYPE"))
        .Link(FProblemTemplateRecord.get(), FProblemCategoryRecord.get(), QStringLiteral("ET_CATEGORY"))
        .Subscribe();
    // Comes last, when the views and the record binding they work with are in place.
    InputControlManager().BuildControls();
}

TfrmEditProblem::~TfrmEditProblem()
{
    // A visible window's closing would post the editor's pending edit to a view already freed by then.
    delete fraDetailInstructions;
    fraDetailInstructions = nullptr;
    // Ends the subscription made in the constructor before the running work is stopped, so that no
    // data change starts a new refresh while the form is being taken apart.
    FormDBCMT()->Unsubscribe();
    FSummaryReport->AbortBuild();
    FBarFilterManager->AbortAndWaitForControls();
    // The report reads the problem record: it goes before the records.
    FSummaryReport.reset();
    FSummaryInfoPanel.reset();
}

// The record is created in the constructor and kept for the form's whole life, so callers may use
// the pointer without a null check. It stays owned by the form.
TDBC_ProblemRecord *TfrmEditProblem::ProblemRecord() const
{
    return As<TDBC_ProblemRecord>(FProblemRecord);
}

bool TfrmEditProblem::IsPending() const
{
    return !ProblemRecord()->GetIsSolved();
}

void TfrmEditProblem::SetActiveControl()
{
    // Only the first call sets the focus; a later one would take it from the control the user has
    // moved to.
    if (FIsActiveControlSet)
        return;
    FIsActiveControlSet = true;
    fraDetailInstructions->Editor()->setFocus();
}

bool TfrmEditProblem::UpdateAllControls()
{
    if (!TfrmBarManagerInputBase::UpdateAllControls())
        return false;
    // The base part has already run here, and the result is still true: a missing report only
    // means that the summary is not there yet, or no longer.
    if (!FSummaryReport)
        return true;
    FGridViewFrameManager->UpdateAllControls();
    liDetailInstructions->setText(
        ProblemInstructionsCaption(As<TDBC_ProblemTemplateRecord>(FProblemTemplateRecord)->GetIsInternal()));
    const QString description = ProblemRecord()->GetProblemDescription(true, true);
    // The description is remembered so that the panel is rewritten only when the text differs from
    // the one shown; the report below is built on every refresh.
    if (description != FSummaryDescription) {
        FSummaryDescription = description;
        FSummaryInfoPanel->SetTextAndGlyph(
            QStringLiteral("You are viewing the summary of the ") + description + QLatin1Char('.'), TInfoPanel::gtInfo);
    }
    FSummaryReport->Build();
    return true;
}

void TfrmEditProblem::SummaryBuilt(bool AIsEmpty)
{
    if (AIsEmpty) {
        pnlSummary->setText(QStringLiteral("There is no summary to display"));
        pnlSummary->show();
        lcSummary->hide();
        return;
    }
    // isHidden() looks at the widget's own state, whereas isVisible() would also be false while
    // another tab is in front. The swap, with its redraw lock, is thus done only when the content
    // really was hidden, not after each build.
    if (lcSummary->isHidden()) {
        const std::shared_ptr<ILockRedraw> lock = LockRedraw(this);
        pnlSummary->hide();
        lcSummary->show();
    }
}

void TfrmEditProblem::BuildDetailInfoPanel(TInfoPanel *AInfoPanel)
{
    TDBC_Factory &factory = ProblemScreensFactory();
    TDBC_ProblemRecord *record = ProblemRecord();
    // The pieces form one running sentence, such as "It is assigned to [user] and related to
    // [task] and [project]". The user, task and project are links that fire the matching ribbon
    // actions.
    AInfoPanel->AddText(QStringLiteral("It is assigned to"));
    AInfoPanel->AddText(TDBC_UserRecord::GetUserDescription(&factory, record->GetProblemOwnerID(), true, false),
        TReferenceToProcedure([this] { a_ReassignProblem->FireExecuteEvent(); }));
    TInfoPanelSentenceBuilder sentence = CreateInfoPanelSentenceBuilder(AInfoPanel, QStringLiteral("and related to"));
    sentence.SetSeparator(QStringLiteral("and"));
    sentence.Add([this](QString &AText, TReferenceToProcedure &AHandler) {
        // Returning without setting a text or handler leaves this part out for a problem without a
        // task; the project part does the same.
        if (FTaskRecord->GetIdentityValue() == 0)
            return;
        AText = As<TDBC_TaskRecord>(FTaskRecord)->GetTaskDescription(true, false);
        AHandler = [this] { a_EditTask->FireExecuteEvent(); };
    });
    sentence.Add([this](QString &AText, TReferenceToProcedure &AHandler) {
        if (FProjectRecord->GetIdentityValue() == 0)
            return;
        AText = As<TDBC_ProjectRecord>(FProjectRecord)->GetProjectDescription(true, false);
        AHandler = [this] { a_EditProject->FireExecuteEvent(); };
    });
    // With neither a task nor a project there is nothing to follow "and related to", so the
    // sentence is closed right after the user and the builder is not posted.
    if (FTaskRecord->GetIdentityValue() == 0 && FProjectRecord->GetIdentityValue() == 0)
        AInfoPanel->AddText(QStringLiteral("."));
    else
        sentence.Post();
}

void TfrmEditProblem::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    // An earlier message from the base is kept together with its focus handler; the solution is
    // checked only when there is none.
    if (!AMessage.isEmpty())
        return;
    if (v_fraDetailInstructions->IsEmpty()) {
        AMessage = QStringLiteral("Please enter problem soltion");
        AFocusHandler = [this] { fraDetailInstructions->Editor()->setFocus(); };
    }
}

bool TfrmEditProblem::Save()
{
    if (!TfrmBarManagerInputBase::Save())
        return false;
    // The write is passed as a callback, so that SaveProblemEditor decides when it runs. A new
    // problem is created together with the e-mail ID given to SetEmailID; an existing one only has
    // its solution updated.
    SaveProblemEditor(*this, [this] {
        if (IsNewEntity())
            ProblemRecord()->CreateNewProblemWithEmail(oamFromCurrentTask, FEmailID, ProblemWriteFrame(this, false));
        else
            ProblemRecord()->UpdateProblemSolution(ProblemWriteFrame(this, false));
    });
    return true;
}

void TfrmEditProblem::FormLoaded(bool AFirstLoad)
{
    TfrmBarManagerInputBase::FormLoaded(AFirstLoad);
    // The tree beside the pages and the window caption are redone after each load, since both can
    // depend on the record just loaded: the caption shows the problem's description, or the create
    // text for a new one.
    FGridViewFrameManager->BuildTreeView();
    SetProblemEditorCaption(*this, IsNewEntity(), QStringLiteral("Create New Problem"), kCreateIcon,
        ProblemRecord()->GetProblemDescription(false, false), kEditIcon);
}

void TfrmEditProblem::SaveLayout()
{
    TfrmBarManagerInputBase::SaveLayout();
    FGridViewFrameManager->SaveGridLayout(false);
}

void TfrmEditProblem::Solve()
{
    BeginSaving();
    try {
        // The text comes from the editor and not from the record, so what the user typed without
        // saving is part of the solution.
        ProblemRecord()->SolveProblemWithSolution(
            v_fraDetailInstructions->GetRichText(), ProblemWriteFrame(this, true));
    } catch (...) {
        // Saving mode must be left on failure as well, before the exception goes on.
        EndSaving();
        throw;
    }
    EndSaving();
}

void TfrmEditProblem::Recreate()
{
    // Copied before the record is changed, so the recreated problem and the e-mail below get the
    // same text even if the write refreshes the editor.
    const TExtRichText solution = v_fraDetailInstructions->GetRichText();
    TDBC_ProblemRecord *record = ProblemRecord();
    record->RecreateProblemWithSolution(solution, ProblemWriteFrame(this, false));
    auto *problemTemplate = As<TDBC_ProblemTemplateRecord>(FProblemTemplateRecord);
    const TProblemScreenHooks &hooks = ProblemScreensContext().Hooks;
    // An e-mail is offered only for a problem whose template is not internal and which has a
    // customer to write to, and only when the hook is set.
    if (!problemTemplate->GetIsInternal() && record->GetCustomerID() != 0 && hooks.EditProblemEmail)
        hooks.EditProblemEmail(
            problemTemplate->GetProblemTemplateName(), solution, record->GetProblemID(), record->GetCustomerID());
}

void TfrmEditProblem::Reassign()
{
    // Asked first, so that pending edits are dealt with before the owner changes; a refusal ends
    // the action before the user list appears.
    if (!ConfirmSave(QStringLiteral("reassign problem")))
        return;
    TDBC_ProblemRecord *record = ProblemRecord();
    const qint64 owner = record->GetProblemOwnerID();
    const QString question = QStringLiteral("You are reassigning ") + record->GetProblemDescription(true, false)
        + QStringLiteral(" to another user.");
    qint64 userID = 0;
    // Choosing the present owner counts as no change. With owner 7, picking 7 writes nothing,
    // while picking 9 reassigns the problem to 9.
    if (!SelectUser(this, question, userID) || userID == owner)
        return;
    record->ReassignProblem(userID, oamManual, ProblemWriteFrame(this, true));
}

// ---- Show routines ----------------------------------------------------------------------------------------

TfrmEditProblem *ShowFormEditProblem(qint64 AProblemID)
{
    // An editor already open for this problem is brought forward and returned, so two windows do
    // not edit the same record.
    if (TfrmEditProblem *open = FocusOpenEditor<TfrmEditProblem>(&ProblemScreensFactory(), AProblemID))
        return open;
    auto *form = new TfrmEditProblem(AProblemID, TVdcMainForm::MainForm());
    // The form is set up first, then loaded, and shown last. It is created on the heap with the
    // main form as parent, because it stays open after this function returns.
    form->InitializeForm();
    form->Load();
    ShowProblemScreenWindow(form);
    return form;
}

TExtRichText EmailMessageToSolution(const TExtEmailMessage &AEmailMessage)
{
    QTextDocument document;
    document.setHtml(AEmailMessage.GetHtmlBody(true));
    TExtRichText solution;
    solution.Assign(document);
    // The formatted text comes from the HTML body, but the message's own text body is preferred as
    // plain text. If that is empty or only blanks, the plain text stays as Assign left it.
    const QString body = AEmailMessage.GetTextBody().trimmed();
    if (!body.isEmpty())
        solution.PlainText = body;
    return solution;
}

TfrmEditProblem *ShowFormCreateProblemFromEmail(const TExtEmailMessage &AEmailMessage, qint64 AEmailID, qint64 ATaskID,
    qint64 ACustomerID, qint64 AOwnerUserID, qint64 AProblemTemplateID)
{
    const TExtRichText solution = EmailMessageToSolution(AEmailMessage);
    auto *form = new TfrmEditProblem(0, TVdcMainForm::MainForm());
    // Kept on the form until Save, which passes it on when the new problem is created.
    form->SetEmailID(AEmailID);
    TfrmEditProblem *target = form;
    // Must be registered before InitializeForm and Load, so that the defaults are there when the
    // new record is set up. The values are captured by copy because the setter stays with the form
    // after this function has returned.
    form->AddDefaultEntityValueSetter([target, solution, ATaskID, ACustomerID, AOwnerUserID, AProblemTemplateID] {
        TDBC_ProblemRecord &record = *target->ProblemRecord();
        SetIdOrNull(record, QStringLiteral("EX_TYPE"), AProblemTemplateID);
        SetIdOrNull(record, QStringLiteral("OWNER_ID"), AOwnerUserID);
        SetIdOrNull(record, QStringLiteral("CUSTOMER_ID"), ACustomerID);
        SetIdOrNull(record, QStringLiteral("TASK_ID"), ATaskID);
        // The solution fills two fields, the plain text and the compressed rich text, which have
        // to be set together to stay in step.
        record.SetValueByName(QStringLiteral("EX_INFO"), Variant(solution.PlainText));
        record.SetValueByName(QStringLiteral("EX_INFO_RTF"), solution.RichTextZip);
    });
    form->InitializeForm();
    form->Load();
    ShowProblemScreenWindow(form);
    return form;
}

void RegisterEditProblemBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmEditProblem>([](QWidget *AForm) {
        TVdcMainForm::SetFormSize(AForm, 1000, 750);
        // The cast gives null for another kind of widget, in which case only the size is applied.
        // The constraints keep the solution editor usable when the window is made smaller.
        if (auto *form = qobject_cast<TfrmEditProblem *>(AForm))
            TVdcMainForm::SetLayoutConstraints(form->SolutionView()->Editor(), 250, 300);
    });
}

} // namespace bcv
