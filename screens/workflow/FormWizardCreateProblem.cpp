/*
 * Guides the user through six pages that pick a client, a task and problem templates, let each
 * template's solution be edited, show a total and then write one problem per template. Hidden
 * filters hold the chosen client, project and task, and the page logic reads its state from them.
 * The checked templates become a list of solutions when the template page is left; the solution
 * page walks through that list by index, the total page displays it and the creation step consumes
 * it. Button handlers do the work of a step before the page changes and can hold the page.
 */
#include "screens/workflow/FormWizardCreateProblem.h"

#include "app/MainMenuCommands.h"
#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InfoPanel.h"
#include "gui/VdcActionView.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/ModalResult.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "screens/workflow/FrameProblemTemplates.h"
#include "screens/workflow/ProblemScreensContext.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

constexpr int kHelpContext = 704;
// Sizes both step tables below and bounds their index checks, so a new page needs a new entry in
// each table.
constexpr int kPageCount = 6;

// Shared by NextPageAction and PrevPageAction, so the text names the Prev handler even when Next
// raised it.
const QString InvalidPage = QStringLiteral("Invalid ActivePageIndex in TfrmWizardCreateProblem.IsManualActionBtnPrev.");

// A function-local static is built on first use, so installation does not depend on the
// initialization order of other static objects. Until something is installed the struct is
// default-made.
TProblemWizardGrids &InstalledGrids()
{
    static TProblemWizardGrids grids;
    return grids;
}

// Gives 0 for a filter that is not set yet, the same value the wizard uses for "nothing chosen".
qint64 ValueOf(const TBarMenuFilterView_ID *AFilter)
{
    return AFilter ? AFilter->GetFilterValue() : 0;
}

/// A page of the stacked pages with a vertical layout.
QWidget *NewPage(QStackedWidget *APages, const char *AName)
{
    auto *page = new QWidget(APages);
    page->setObjectName(QLatin1String(AName));
    // Constructing the layout with the page as its parent installs it, which is why the
    // constructor can call page->layout() without a null check.
    new QVBoxLayout(page);
    APages->addWidget(page);
    return page;
}

} // namespace

void InstallProblemWizardGrids(TProblemWizardGrids AGrids)
{
    // Replaces the whole set. Passing a struct that lacks either grid creator therefore withdraws
    // the wizard and removes its menu command.
    InstalledGrids() = std::move(AGrids);
    // The main window's "Create problem..." command is available exactly while the wizard can be shown.
    const QString command = QStringLiteral("aWorkflowCreateProblem");
    if (InstalledGrids().CreateCustomersGrid && InstalledGrids().CreateTasksGrid)
        MainWindowOpenHooks().insert(command, [] { ShowWizardCreateProblem(0, 0, 0, 0, 0); });
    else
        MainWindowOpenHooks().remove(command);
}

// A reference to the live set, not a copy: a later InstallProblemWizardGrids shows through it.
const TProblemWizardGrids &ProblemWizardGrids()
{
    return InstalledGrids();
}

TfrmWizardCreateProblem::TfrmWizardCreateProblem(TProblemWizardResult *AResult, QWidget *AParent)
    : TfrmWizardBase(AParent), FResult(AResult)
{
    // Stays false until the last line of the constructor. The grids ask IsInitialized through
    // their owner-ready callback, and GetDescription returns an empty text meanwhile, so neither
    // works on half-built pages.
    FInitialized = false;
    setObjectName(QStringLiteral("frmWizardCreateProblem"));
    setWindowTitle(QStringLiteral("Create problem"));
    SetHelpContext(kHelpContext);
    const TProblemWizardGrids &grids = InstalledGrids();
    // Both creators are called unconditionally further down, so their absence has to end
    // construction here.
    if (!grids.CreateCustomersGrid || !grids.CreateTasksGrid)
        throw Exception(QStringLiteral("Creating problems is not available in this version of Brindlecove."));

    // The filters must exist before the pages: CreateTasksGrid receives the customer and project
    // filters as arguments.
    TBarMenuFilterManager *filters = &BarFilterManager();
    SetFilter_CustomerID(TBarMenuFilterView_CustomerID::AddHidden(filters));
    SetFilter_ProjectID(TBarMenuFilterView_ProjectID::AddHidden(filters));
    SetFilter_TaskID(TBarMenuFilterView_TaskID::AddHidden(filters));
    SetFilter_ProblemTemplateID(TBarMenuFilterView_ProblemTemplateID::AddHidden(filters));

    QStackedWidget *pages = PageControl();
    // Ties a selection grid to its page: it counts as visible only while that page is active, and
    // its control updates refresh the wizard's buttons. The page number is captured by value
    // because the lambda outlives this call.
    const auto bindGrid = [this](TfraGridViewFrame *AGrid, int APage) {
        AGrid->SetFrameActuallyVisible([this, APage] { return ActivePageIndex() == APage; });
        AGrid->SetFrameOwnerReady([this] { return IsInitialized(); });
        AGrid->SetFrameOwnerUAC([this](bool) { FireUpdateWizardControls(); });
    };

    // The pages are added in the order the step tables rely on: customers, tasks, templates,
    // solutions, total, finish.
    QWidget *page = NewPage(pages, "tsCustomers");
    fraCustomers = grids.CreateCustomersGrid(page, QStringLiteral("TfrmWizardCreateProblem.fraCustomers"));
    page->layout()->addWidget(fraCustomers);
    bindGrid(fraCustomers, tsCustomers);
    fraCustomers->SetOnDataRowFocus([this](const QModelIndex &) { CustomerFocused(); });

    page = NewPage(pages, "tsTasks");
    fraTasks
        = grids.CreateTasksGrid(page, QStringLiteral("TfrmWizardCreateProblem.fraTasks"), f_CustomerID, f_ProjectID);
    page->layout()->addWidget(fraTasks);
    bindGrid(fraTasks, tsTasks);
    fraTasks->SetOnDataRowFocus([this](const QModelIndex &) { TaskFocused(); });

    page = NewPage(pages, "tsProblemTemplates");
    fraProblemTemplates = new TfraProblemTemplates(page);
    page->layout()->addWidget(fraProblemTemplates);
    fraProblemTemplates->SetGridPath(QStringLiteral("TfrmWizardCreateProblem.fraProblemTemplates"));
    // A problem is never raised from a deleted template.
    fraProblemTemplates->SetFilterValue_DeletedStatus(dnfNonDeleted, TBarMenuFilterView::fceNo);
    // Only a starting value; PrepareProblemTemplates sets this filter again from the chosen client
    // before each reload.
    fraProblemTemplates->SetFilterValue_InternalOnly(ynfAll, TBarMenuFilterView::fceNo);
    // The checked rows, not the focused one, are the selection here: IsNextEnabled and
    // LoadProblemSolutions both read GetCheckedIDs.
    fraProblemTemplates->SetCheckedMode(true, false);
    // Templates can be picked here but not maintained, so the three editing actions are held
    // disabled. The casts give the braced list a single element type.
    for (TVdcActionView *action : {static_cast<TVdcActionView *>(fraProblemTemplates->CreateAction()),
             static_cast<TVdcActionView *>(fraProblemTemplates->EditAction()),
             static_cast<TVdcActionView *>(fraProblemTemplates->DeleteAction())})
        action->AddOnEnable([] { return false; });
    bindGrid(fraProblemTemplates, tsProblemTemplates);
    fraProblemTemplates->SetOnChecked(
        [this](const TStdUniqueIdList &, const TStdUniqueIdList &) { FireUpdateWizardControls(); });

    page = NewPage(pages, "tsProblemSolution");
    fraProblemSolution = new TfraRichTextEditor(page);
    fraProblemSolution->setObjectName(QStringLiteral("fraProblemSolution"));
    page->layout()->addWidget(fraProblemSolution);
    // ShowSolution also changes the text, so the loading flag keeps a program-made change from
    // counting as a user edit. Without it ConfirmLostChanges would ask about changes nobody made.
    fraProblemSolution->SetOnTextChange([this] {
        if (!FIsLoadingProblemSolutions)
            FIsChangedProblemSolutions = true;
    });

    page = NewPage(pages, "tsTotal");
    fraTotal = new TfraGridViewFrame(page);
    fraTotal->setObjectName(QStringLiteral("fraTotal"));
    page->layout()->addWidget(fraTotal);
    fraTotal->HideSearchControls();
    fraTotal->HideGrouping();
    FColumnTotalProblemTemplateName
        = fraTotal->AddColumn(TGridValueType::String, QStringLiteral("Problem Template"), true, true, 200);
    FColumnTotalProblemSolution
        = fraTotal->AddColumn(TGridValueType::String, QStringLiteral("Problem Solution"), true, true, 550);
    // Unlike the selection grids, this one always reports itself visible, because FillTotal fills
    // it while the solution page is still the active one.
    fraTotal->SetFrameActuallyVisible([] { return true; });
    fraTotal->SetFrameOwnerReady([this] { return IsInitialized(); });

    page = NewPage(pages, "tsFinish");
    lvFinish = new QListWidget(page);
    lvFinish->setObjectName(QStringLiteral("lvFinish"));
    // The list is a plain report of what was created, so it takes no input.
    lvFinish->setEnabled(false);
    page->layout()->addWidget(lvFinish);

    // Must stay last: from here on the grids' owner-ready callbacks answer true.
    SetInitialized();
}

TfrmWizardCreateProblem::~TfrmWizardCreateProblem() = default;

// ---- Filters --------------------------------------------------------------------------------------------

void TfrmWizardCreateProblem::SetFilter_CustomerID(TBarMenuFilterView_ID *AFilter)
{
    f_CustomerID = AFilter;
}

void TfrmWizardCreateProblem::SetFilter_ProjectID(TBarMenuFilterView_ID *AFilter)
{
    f_ProjectID = AFilter;
}

void TfrmWizardCreateProblem::SetFilter_TaskID(TBarMenuFilterView_ID *AFilter)
{
    f_TaskID = AFilter;
}

void TfrmWizardCreateProblem::SetFilter_ProblemTemplateID(TBarMenuFilterView_ID *AFilter)
{
    f_ProblemTemplateID = AFilter;
}

// This setter and the three after it use their filter without a null check, unlike the getters, so
// the constructor must have assigned the filters first.
void TfrmWizardCreateProblem::SetFilterValue_CustomerID(
    TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue)
{
    f_CustomerID->SetFilterValue(AValue, AFireChangedEvent);
}

void TfrmWizardCreateProblem::SetFilterValue_ProjectID(
    TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue)
{
    f_ProjectID->SetFilterValue(AValue, AFireChangedEvent);
}

void TfrmWizardCreateProblem::SetFilterValue_TaskID(
    TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue)
{
    f_TaskID->SetFilterValue(AValue, AFireChangedEvent);
}

void TfrmWizardCreateProblem::SetFilterValue_ProblemTemplateID(
    TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue)
{
    f_ProblemTemplateID->SetFilterValue(AValue, AFireChangedEvent);
}

qint64 TfrmWizardCreateProblem::CustomerID() const
{
    return ValueOf(f_CustomerID);
}

qint64 TfrmWizardCreateProblem::ProjectID() const
{
    return ValueOf(f_ProjectID);
}

qint64 TfrmWizardCreateProblem::TaskID() const
{
    return ValueOf(f_TaskID);
}

// Stores the focused client and drops the project, since a project kept from the previous client
// would go on narrowing the tasks grid, which was built with both filters.
void TfrmWizardCreateProblem::CustomerFocused()
{
    TBarMenuFilterManager &filters = BarFilterManager();
    // Groups the two filter changes into one loading section. The section has to be closed on the
    // exception path as well, hence the catch that rethrows.
    filters.BeginLoadingFilters();
    try {
        f_CustomerID->SetFilterValue(fraCustomers->GetFocusedDataRowID(), TBarMenuFilterView::fceAuto);
        f_ProjectID->SetFilterValue(0, TBarMenuFilterView::fceAuto);
    } catch (...) {
        filters.EndLoadingFilters(false);
        throw;
    }
    filters.EndLoadingFilters(false);
    FireUpdateWizardControls();
}

void TfrmWizardCreateProblem::TaskFocused()
{
    f_TaskID->SetFilterValue(fraTasks->GetFocusedDataRowID(), TBarMenuFilterView::fceAuto);
    FireUpdateWizardControls();
}

// ---- Start and steps ------------------------------------------------------------------------------------

void TfrmWizardCreateProblem::Start(int AStep)
{
    // Opens the wizard at one of its first four pages, so a caller that already knows the client
    // or the task can skip those steps. Selection grids are reloaded here because no Next click
    // has prepared them.
    switch (AStep) {
    case tsCustomers:
        SetActivePageIndex(tsCustomers);
        fraCustomers->Reload();
        break;
    case tsTasks:
        SetActivePageIndex(tsTasks);
        fraTasks->Reload();
        break;
    case tsProblemTemplates:
        SetActivePageIndex(tsProblemTemplates);
        PrepareProblemTemplates();
        break;
    case tsProblemSolution:
        SetActivePageIndex(tsProblemSolution);
        break;
    // The total and finish pages are refused as a first step, along with any number outside the
    // pages.
    default:
        throw Exception(QStringLiteral("Invalid type step in ShowWizardCreateProblem."));
    }
    UpdateWizardControls();
}

int TfrmWizardCreateProblem::GetPrevPageIndex()
{
    // Indexed by the current page: from page 3 (solutions) the entry is 2 (templates), and page 0
    // maps to itself. An index outside the table is returned unchanged.
    static const int previous[kPageCount] = {0, 0, 1, 2, 3, 4};
    const int page = ActivePageIndex();
    return page >= 0 && page < kPageCount ? previous[page] : page;
}

int TfrmWizardCreateProblem::GetNextPageIndex()
{
    // The counterpart for Next: page 3 leads to 4, and the last page, 5, stays at 5.
    static const int next[kPageCount] = {1, 2, 3, 4, 5, 5};
    const int page = ActivePageIndex();
    return page >= 0 && page < kPageCount ? next[page] : page;
}

bool TfrmWizardCreateProblem::IsPrevEnabled()
{
    const int page = ActivePageIndex();
    // There is no way back from the finish page, because the problems are already written by then.
    return page != tsCustomers && page != tsFinish;
}

bool TfrmWizardCreateProblem::IsNextEnabled()
{
    // Each selection page needs its choice before Next is offered: a client, a task, or at least
    // one checked template. The later pages need no further input.
    switch (ActivePageIndex()) {
    case tsCustomers:
        return CustomerID() != 0;
    case tsTasks:
        return TaskID() != 0;
    case tsProblemTemplates: {
        QList<qint64> ids;
        fraProblemTemplates->GetCheckedIDs(ids);
        return !ids.isEmpty();
    }
    default:
        return true;
    }
}

bool TfrmWizardCreateProblem::IsCancelEnabled()
{
    // After the finish page is reached there is nothing left to cancel.
    return ActivePageIndex() != tsFinish;
}

bool TfrmWizardCreateProblem::NextPageAction()
{
    // Does the work of the page being left. False lets the wizard move on to the page from
    // GetNextPageIndex; true means the click was handled here and the page stays.
    switch (ActivePageIndex()) {
    case tsCustomers:
        fraTasks->Reload();
        return false;
    case tsTasks:
        PrepareProblemTemplates();
        return false;
    case tsProblemTemplates:
        LoadProblemSolutions();
        return false;
    // One page serves all solutions. With three templates, Next at index 0 and 1 shows the
    // following solution and stays, while at index 2 the test 2 + 1 >= 3 holds, so the total is
    // filled and the page changes.
    case tsProblemSolution:
        StoreSolution();
        if (FCurrentProblemTemplateIndex + 1 >= int(FProblemSolutions.size())) {
            FillTotal();
            return false;
        }
        ShowSolution(FCurrentProblemTemplateIndex + 1);
        UpdateWizardControls();
        return true;
    case tsTotal:
        // The problems are written before the finish page appears. An exception here is caught by
        // IsManualActionBtnNext, which keeps the total page open.
        CreateProblems();
        return false;
    case tsFinish:
        return false;
    default:
        throw Exception(InvalidPage);
    }
}

bool TfrmWizardCreateProblem::PrevPageAction()
{
    // Mirrors NextPageAction with the same meaning of the result. Going back from the total needs
    // no preparation, since the editor still holds the last solution shown.
    switch (ActivePageIndex()) {
    case tsCustomers:
    case tsTotal:
    case tsFinish:
        return false;
    case tsTasks:
        fraCustomers->Reload();
        return false;
    case tsProblemTemplates:
        fraTasks->Reload();
        return false;
    case tsProblemSolution:
        // Steps back inside the solution list first; only from index 0 does Prev leave the page.
        // The current text is stored before ShowSolution overwrites the editor.
        if (FCurrentProblemTemplateIndex > 0) {
            StoreSolution();
            ShowSolution(FCurrentProblemTemplateIndex - 1);
            UpdateWizardControls();
            return true;
        }
        // Returning to the templates discards the edits, because the next pass through
        // LoadProblemSolutions reads every solution afresh. A refusal returns true and so keeps
        // the page.
        if (!ConfirmLostChanges(QStringLiteral("problem templates"), QStringLiteral("editing of problem solutions")))
            return true;
        PrepareProblemTemplates();
        return false;
    default:
        throw Exception(InvalidPage);
    }
}

bool TfrmWizardCreateProblem::IsManualActionBtnNext()
{
    // The buttons' clicks come from Qt's event dispatch: a failing step is reported and the page stays.
    try {
        return NextPageAction();
    } catch (...) {
        // Has to be called inside the handler, where std::current_exception still refers to the
        // failure.
        HandleCommandException(std::current_exception());
        // The step may have changed state before it failed, for instance the solution list in
        // CreateProblems, so the buttons and description are refreshed.
        UpdateWizardControls();
        return true;
    }
}

bool TfrmWizardCreateProblem::IsManualActionBtnPrev()
{
    try {
        return PrevPageAction();
    } catch (...) {
        HandleCommandException(std::current_exception());
        UpdateWizardControls();
        return true;
    }
}

void TfrmWizardCreateProblem::PrepareProblemTemplates()
{
    // With a client chosen both internal and other templates are offered; without one the list is
    // limited to internal templates. The filter is set silently because the reload follows
    // directly.
    fraProblemTemplates->GetFilter_InternalOnly()->SetFilterValue(
        CustomerID() != 0 ? ynfAll : ynfYes, TBarMenuFilterView::fceNo);
    fraProblemTemplates->Reload();
}

void TfrmWizardCreateProblem::LoadProblemSolutions()
{
    // Turns the checked templates into the list that the solution, total and creation steps share,
    // in the order GetCheckedIDs returns them. Edits and position of an earlier pass are reset
    // first.
    FIsChangedProblemSolutions = false;
    FCurrentProblemTemplateIndex = 0;
    QList<qint64> ids;
    fraProblemTemplates->GetCheckedIDs(ids);
    if (ids.isEmpty())
        return;
    TDBC_Factory &factory = ProblemScreensFactory();
    // Filled locally and moved into the member only when every template has been read, so a
    // failing read leaves the previous list in place.
    std::vector<std::pair<qint64, TProblemTemplateInfo>> solutions;
    solutions.reserve(size_t(ids.size()));
    for (const qint64 id : ids) {
        // A template may appear only once. A repeated ID raises an exception instead of producing
        // two problems.
        for (const auto &entry : solutions)
            if (entry.first == id)
                throw Exception(
                    QStringLiteral("Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"));
        TProblemTemplateInfo info;
        info.ProblemTemplateName = TDBC_ProblemTemplateRecord::GetProblemTemplateDescription(&factory, id, false, true);
        info.ProblemSolution = TDBC_ProblemTemplateRecord::GetProblemSolution(&factory, id);
        solutions.emplace_back(id, std::move(info));
    }
    FProblemSolutions = std::move(solutions);
    // A new set of templates starts a new run: nothing of it is written yet.
    FProblemIdList.clear();
    if (FResult)
        *FResult = TProblemWizardResult();
    fraProblemSolution->ClearModified();
    ShowSolution(0);
}

void TfrmWizardCreateProblem::ShowSolution(int AIndex)
{
    // The index and the editor must change together, since StoreSolution writes the editor's text
    // back to the entry at this index.
    FCurrentProblemTemplateIndex = AIndex;
    FIsLoadingProblemSolutions = true;
    try {
        // The at() call raises an exception for an index outside the list. The flag is cleared on
        // that path too; otherwise later user edits would go unnoticed.
        fraProblemSolution->SetRichText(FProblemSolutions.at(size_t(AIndex)).second.ProblemSolution);
    } catch (...) {
        FIsLoadingProblemSolutions = false;
        throw;
    }
    FIsLoadingProblemSolutions = false;
}

void TfrmWizardCreateProblem::StoreSolution()
{
    // Copies the editor's text into the current entry, so it must run before ShowSolution loads
    // another one. With an empty list, or an index past its end, it does nothing.
    if (FCurrentProblemTemplateIndex < int(FProblemSolutions.size()))
        FProblemSolutions[size_t(FCurrentProblemTemplateIndex)].second.ProblemSolution
            = fraProblemSolution->GetRichText();
}

void TfrmWizardCreateProblem::FillTotal()
{
    // Both conditions are required for creating problems, so they are checked before the display
    // is rebuilt.
    if (TaskID() == 0)
        throw Exception(QStringLiteral("FTaskID = 0 in TfrmWizardCreateProblem.tsTotalShow."));
    if (FProblemSolutions.empty())
        throw Exception(QStringLiteral("Count problem solution = 0 in TfrmWizardCreateProblem.tsTotalShow."));
    TDBC_Factory &factory = ProblemScreensFactory();
    lvFinish->setUpdatesEnabled(false);
    lvFinish->clear();
    std::unique_ptr<TDBC_Record> row = factory.GetDBC<TDBC_Tasks>()->CreateDatabaseRecord();
    auto &task = static_cast<TDBC_TaskRecord &>(*row);
    task.SetIdentityValue(TaskID());
    task.ExecSelect();
    // Stays 0 for a task without a project; the project row is read only when the task refers to
    // one.
    qint64 projectTemplateID = 0;
    if (task.GetProjectID() != 0) {
        std::unique_ptr<TDBC_Record> projectRow = factory.GetDBC<TDBC_Projects>()->CreateDatabaseRecord();
        projectRow->SetIdentityValue(task.GetProjectID());
        projectRow->ExecSelect();
        projectTemplateID = static_cast<TDBC_ProjectRecord &>(*projectRow).GetProjectTemplateID();
    }
    // The finish page's text is composed here, before anything is written, so that it matches the
    // total the user confirms.
    lvFinish->addItem(QStringLiteral("The problems created for ")
        + TDBC_TaskRecord::GetTaskProjectDescriptionForCustomer(&factory, CustomerID(), TaskID(),
            task.GetTaskTemplateID(), task.GetProjectID(), projectTemplateID, task.GetTaskInstructionsPlainText(), true)
        + QLatin1Char('.'));

    // Begin and end of loading must pair up, so the catch block closes the section and turns list
    // painting back on before rethrowing.
    fraTotal->BeginLoadingFrame(false);
    try {
        TGridDataController *data = fraTotal->GetDataController();
        for (size_t i = 0; i < FProblemSolutions.size(); ++i) {
            const TProblemTemplateInfo &info = FProblemSolutions[i].second;
            // The record carries the template's ID, while the grid and the finish list take the
            // name and the plain text of the solution, including the user's edits.
            const int record = fraTotal->AppendRecord(FProblemSolutions[i].first);
            data->SetValue(record, FColumnTotalProblemTemplateName->ItemIndex, Variant(info.ProblemTemplateName));
            data->SetValue(record, FColumnTotalProblemSolution->ItemIndex, Variant(info.ProblemSolution.PlainText));
            lvFinish->addItems({QString(), QStringLiteral("----- Problem -----"),
                QStringLiteral("Problem template: ") + info.ProblemTemplateName, QStringLiteral("Problem solution:"),
                info.ProblemSolution.PlainText});
        }
    } catch (...) {
        fraTotal->EndLoadingFrame(false);
        lvFinish->setUpdatesEnabled(true);
        throw;
    }
    fraTotal->EndLoadingFrame(false);
    lvFinish->setUpdatesEnabled(true);
}

void TfrmWizardCreateProblem::CreateProblems()
{
    TDBC_Factory &factory = ProblemScreensFactory();
    std::unique_ptr<TDBC_Record> row = factory.GetDBC<TDBC_Tasks>()->CreateDatabaseRecord();
    auto &task = static_cast<TDBC_TaskRecord &>(*row);
    task.SetIdentityValue(TaskID());
    task.ExecSelect();
    const qint64 owner = task.GetTaskOwnerID();
    // Counts the problems created so far, so the error path knows how many leading entries of the
    // list are done.
    size_t written = 0;
    try {
        for (const auto &[templateID, info] : FProblemSolutions) {
            // Every problem goes to the same client and task and receives the task's owner, read
            // once above. The solution is the possibly edited text from the list, not the
            // template's own.
            std::unique_ptr<TDBC_ProblemRecord> problem
                = TDBC_ProblemRecord::CreateNewProblem(&factory, templateID, CustomerID(), TaskID(), owner, 0,
                    info.ProblemSolution, oamFromCurrentTask, ProblemWriteFrame(this, false));
            ++written;
            // Problems from internal templates are written but left out of the ID list, which
            // later feeds the email to the client.
            if (!TDBC_ProblemTemplateRecord::GetIsInternal(&factory, templateID))
                FProblemIdList << problem->GetProblemID();
            // Updated after each problem, so the result already names the earlier ones when a
            // later one fails. IDs also accumulate over a retry, because only LoadProblemSolutions
            // clears the list.
            if (FResult) {
                FResult->ProblemIdList = FProblemIdList;
                FResult->CustomerID = CustomerID();
            }
        }
    } catch (...) {
        // The problems written stay; a second Next writes only the others.
        FProblemSolutions.erase(FProblemSolutions.begin(), FProblemSolutions.begin() + std::ptrdiff_t(written));
        // If the second of three fails, one entry is erased and the total is rebuilt with the
        // remaining two. FillTotal raises its own exception on an empty list, which would replace
        // the original error, hence the check.
        if (!FProblemSolutions.empty())
            FillTotal();
        throw;
    }
}

// ---- Descriptions ---------------------------------------------------------------------------------------

QString TfrmWizardCreateProblem::StartText()
{
    // Names the task and client as far as they are known: both, the task "without client", the
    // client alone, or neither, which leaves just "You are creating problems." Task and client
    // details are looked up on each call.
    TDBC_Factory &factory = ProblemScreensFactory();
    QString text = QStringLiteral("You are creating problems");
    if (TaskID() != 0 && CustomerID() != 0) {
        std::unique_ptr<TDBC_Record> row = factory.GetDBC<TDBC_Tasks>()->CreateDatabaseRecord();
        row->SetIdentityValue(TaskID());
        row->ExecSelect();
        const auto &task = static_cast<const TDBC_TaskRecord &>(*row);
        text += QStringLiteral(" for ")
            + TDBC_TaskRecord::GetTaskProjectDescriptionForCustomer(&factory, CustomerID(), TaskID(),
                task.GetTaskTemplateID(), task.GetProjectID(), task.GetProjectTemplateID(),
                task.GetTaskInstructionsPlainText(), true);
    } else if (TaskID() != 0) {
        text += QStringLiteral(" for ") + TDBC_TaskRecord::GetTaskProjectDescription(&factory, TaskID(), true)
            + QStringLiteral(" without client");
    } else if (CustomerID() != 0) {
        text += QStringLiteral(" for ") + TDBC_Customers::GetCustomerDescription(&factory, CustomerID(), true, false);
    }
    return text + QLatin1Char('.');
}

QString TfrmWizardCreateProblem::GetDescription()
{
    // The description can be asked for before the constructor is done, when the filters and pages
    // may not exist yet.
    if (!IsInitialized())
        return QString();
    const QString pressNext = QStringLiteral(" Please press \"Next\".");
    switch (ActivePageIndex()) {
    case tsCustomers:
        return StartText() + (CustomerID() != 0 ? pressNext : QStringLiteral(" Please select a client."));
    case tsTasks:
        return StartText() + (TaskID() != 0 ? pressNext : QStringLiteral(" Please select a task."));
    case tsProblemTemplates:
        return StartText() + (IsNextEnabled() ? pressNext : QStringLiteral(" Please select problem templates."));
    case tsProblemSolution: {
        QString text = StartText() + QStringLiteral(" You can change the problem solution");
        if (FCurrentProblemTemplateIndex < int(FProblemSolutions.size()))
            text += QStringLiteral(" based on problem template ")
                + FProblemSolutions[size_t(FCurrentProblemTemplateIndex)].second.ProblemTemplateName;
        return text + QLatin1Char('.');
    }
    case tsTotal:
        // This page needs clickable words, which a plain string cannot carry, so the panel is
        // filled directly and the returned text is empty.
        BuildTotalPanel();
        return QString();
    case tsFinish:
        return QStringLiteral("Finished.");
    default:
        return QString();
    }
}

void TfrmWizardCreateProblem::BuildTotalPanel()
{
    TInfoPanel &panel = InfoPanel();
    panel.BeginUpdate();
    panel.Clear(false);
    panel.SetGlyphType(TInfoPanel::gtInfo);
    panel.AddText(StartText() + QStringLiteral(" You can "));
    // Text added with a procedure acts as a link. These two let the user jump back over several
    // pages at once, which Prev cannot do.
    panel.AddText(QStringLiteral("change client"), TReferenceToProcedure([this] { ChangeClient(); }));
    panel.AddText(QStringLiteral(" or "));
    panel.AddText(QStringLiteral("change task."), TReferenceToProcedure([this] { ChangeTask(); }));
    panel.EndUpdate();
}

bool TfrmWizardCreateProblem::ConfirmLostChanges(const QString &AWhat, const QString &AActivity)
{
    // Without user edits since the last load there is nothing to lose, so the answer is yes
    // without asking.
    if (!FIsChangedProblemSolutions)
        return true;
    // The arguments complete both the question and its two choices: "problem templates" and
    // "editing of problem solutions" give "Change problem templates." and "Continue editing of
    // problem solutions." Only mrYes lets the caller proceed.
    return AskConfirmation(QStringLiteral("You have changed one of problem solutions. You will lose these changes if "
                                          "you proceed to changing the ")
                   + AWhat + QStringLiteral(". Do you want to proceed?"),
               QStringLiteral("Change ") + AWhat + QLatin1Char('.'),
               QStringLiteral("Continue ") + AActivity + QLatin1Char('.'))
        == mrYes;
}

void TfrmWizardCreateProblem::GoBackTo(int APage, TfraGridViewFrame *AGrid)
{
    // The reload comes first, so if it raises an exception the active page has not changed.
    AGrid->Reload();
    SetActivePageIndex(APage);
    UpdateWizardControls();
}

void TfrmWizardCreateProblem::ChangeClient()
{
    if (ConfirmLostChanges(QStringLiteral("client"), QStringLiteral("creating problems")))
        GoBackTo(tsCustomers, fraCustomers);
}

void TfrmWizardCreateProblem::ChangeTask()
{
    if (ConfirmLostChanges(QStringLiteral("task"), QStringLiteral("creating problems")))
        GoBackTo(tsTasks, fraTasks);
}

void TfrmWizardCreateProblem::SaveLayout()
{
    // Covers the three selection grids; the total grid's layout is not saved. The cast is needed
    // because a braced list must have one element type.
    for (TfraGridViewFrame *grid : {fraCustomers, fraTasks, static_cast<TfraGridViewFrame *>(fraProblemTemplates)})
        grid->SaveGridLayout(false);
}

// ---- Show routine ---------------------------------------------------------------------------------------

bool ShowWizardCreateProblem(
    int AStep, qint64 ACustomerID, qint64 AProjectID, qint64 ATaskID, qint64 AProblemTemplateID)
{
    const TProblemWizardGrids &grids = InstalledGrids();
    // The constructor makes the same check but throws; testing it here gives the user a message
    // and the caller a plain false.
    if (!grids.CreateCustomersGrid || !grids.CreateTasksGrid) {
        ShowErrorMessage(QStringLiteral("Creating problems is not available in this version of Brindlecove."));
        return false;
    }
    // The wizard writes into this local through FResult, so it must stay alive for as long as the
    // dialog runs.
    TProblemWizardResult result;
    QPointer<TfrmWizardCreateProblem> wizard = new TfrmWizardCreateProblem(&result, TVdcMainForm::MainForm());
    // The presets are set without change events, before Start loads the first grid. A value of 0
    // means no preset.
    wizard->SetFilterValue_CustomerID(TBarMenuFilterView::fceNo, ACustomerID);
    if (ACustomerID != 0)
        if (auto *checked = dynamic_cast<TfraCheckedGridViewFrame *>(wizard->CustomersGrid()))
            checked->SetToBeCheckedID(ACustomerID);
    wizard->SetFilterValue_ProjectID(TBarMenuFilterView::fceNo, AProjectID);
    wizard->SetFilterValue_TaskID(TBarMenuFilterView::fceNo, ATaskID);
    if (ATaskID != 0)
        if (auto *checked = dynamic_cast<TfraCheckedGridViewFrame *>(wizard->TasksGrid()))
            checked->SetToBeCheckedID(ATaskID);
    wizard->SetFilterValue_ProblemTemplateID(TBarMenuFilterView::fceNo, AProblemTemplateID);
    try {
        wizard->Start(AStep);
    } catch (...) {
        // The dialog has not run yet when Start fails, so it is deleted here before the error goes
        // on to the caller.
        delete wizard.data();
        throw;
    }
    const bool ok = wizard->exec() == QDialog::Accepted;
    const TProblemScreenHooks &hooks = ProblemScreensContext().Hooks;
    // The email is offered only after an accepted run with a client and at least one problem from
    // a non-internal template, and only if the hook is installed. The return value reports
    // acceptance alone, whether or not an email followed.
    if (ok && result.CustomerID != 0 && !result.ProblemIdList.isEmpty() && hooks.EditProblemListEmail)
        hooks.EditProblemListEmail(result.ProblemIdList,
            QStringLiteral("You are editing the email notification for a problem list to a client."),
            result.CustomerID);
    return ok;
}

} // namespace bcv
