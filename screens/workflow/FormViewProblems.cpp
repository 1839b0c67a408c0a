/*
 * Shows the problem list in its own window, optionally narrowed to one task, project, problem
 * template or problem trigger. Four hidden filters hold that scope; the window's opener sets one
 * of them before the first load, and the menu commands for widening reset them one at a time.
 * Visible filters for owners, status, scope and dates work beside them, with owner presets that
 * depend on the user's roles. The title, the info text and the enabled state of the widening
 * commands are all derived from the current filter values.
 */
#include "screens/workflow/FormViewProblems.h"

#include "app/FormMainWindow.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "gui/InfoPanel.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/inputs/ClassVDC_User.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "screens/workflow/ClassVDC_ProblemStatusScope.h"
#include "screens/workflow/FormWizardCreateProblem.h"
#include "security/ClassDBC_Users.h"
#include "security/PermissionFacts.h"

#include <QGuiApplication>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Roles are bits. The value 6 covers two of them, so a user with either one matches.
constexpr qint32 kRoleOutsourcer = 8;
constexpr qint32 kRolesManagerOrAdministrator = 6;

// True when the user has at least one of the roles in ARoles: roles 10 against 6 leave 2, a match,
// while 8 against 6 leaves 0. Without permission facts the answer is false for every role, so the
// constructor then falls back to the preset for the user's own tasks.
bool CurrentUserHasRole(qint32 ARoles)
{
    const std::shared_ptr<const IPermissionFacts> facts = GetPermissionFacts();
    return facts && (facts->GetCurrentUserRoles() & ARoles) != 0;
}

} // namespace

// Builds the frame, commands and filters, but loads nothing. The order counts, because the frame's
// info callback can run while filters are still being created.
TfrmViewProblems::TfrmViewProblems(const TWorkflowScreensContext &AContext, QWidget *AParent)
    : TfrmGridViewBase(AParent), FContext(AContext)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmViewProblems.BarManager");
    FReportFormName = QStringLiteral("View Problems");
    setWindowTitle(QStringLiteral("View Problems"));
    SetHelpContext(601);
    resize(1100, 700);

    fraProblems = new TfraProblems(AContext, lgFrame);
    fraProblems->setObjectName(QStringLiteral("fraProblems"));
    liFrame->addWidget(fraProblems);
    fraProblems->SetStandardGridViewBehavior(
        QStringLiteral("View Problems"), QStringLiteral("problem"), QStringLiteral("problems"));
    fraProblems->SetGridPath(QStringLiteral("TfrmViewProblems.fraProblems"));

    // The widening commands in the grid's menu.
    TBarManager *frameBars = fraProblems->BarManager();
    const auto widen = [frameBars](const char *ACaption) {
        auto *button = new TBarButton(frameBars);
        button->SetCaption(QLatin1String(ACaption));
        return button;
    };
    FShowForOtherTasks = widen("Show problems for other tasks");
    FShowForOtherProjects = widen("Show problems for other projects");
    FShowForOtherTemplates = widen("Show problems for other templates");
    FShowForOtherTriggers = widen("Show for other problem triggers");
    fraProblems->AddPopupMenuItem(FShowForOtherTasks, 6, true, false);
    fraProblems->AddPopupMenuItem(FShowForOtherProjects, 7, false, false);
    fraProblems->AddPopupMenuItem(FShowForOtherTemplates, 8, false, true);
    fraProblems->AddPopupMenuItem(FShowForOtherTriggers, 9, false, true);

    // From here on UpdateInfo can be called before the filters below exist, so it and SubjectText
    // test the filter pointers first.
    fraProblems->SetInfoPanel(InfoPanel(),
        [this](QString &ADescription, QString &AEntityNameTemplate) { UpdateInfo(ADescription, AEntityNameTemplate); });
    SetupSelectMultiple(QStringLiteral("Select Multiple Problems"), 101, 7);
    fraProblems->SetPopupMenuItemEnabledCheckedMode(true);

    // The problem commands before the inherited Select Multiple.
    ActionsBar()->SetCaption(QStringLiteral("Problem Actions"));
    // The wizard gets 0 for each argument, so the scope this window is narrowed to is not passed
    // on to a new problem.
    fraProblems->a_GridViewCreate()->SetOnExecute([](int, TStdPooledThread *) {
        ShowWizardCreateProblem(0, 0, 0, 0, 0);
        return QString();
    });
    // The order of this table is the order of the buttons on the bar.
    const std::pair<const char *, TGridViewFrameActionView *> commands[] = {
        {"Create Problem", fraProblems->a_GridViewCreate()},
        {"Solve Problem", fraProblems->a_SolveProblem()},
        {"Recreate Problem", fraProblems->a_RecreateProblem()},
        {"Reassign Problem", fraProblems->a_ReassignProblem()},
        {"Edit Customer", fraProblems->a_EditCustomer()},
        {"Edit Task", fraProblems->a_EditTask()},
        {"Edit Project", fraProblems->a_EditProject()},
        {"Email Reminder", fraProblems->a_EmailReminder()},
    };
    int position = 0;
    for (const auto &[caption, view] : commands) {
        auto *button = new TBarLargeButton(BarManager());
        button->SetCaption(QLatin1String(caption));
        // The button borrows an action that belongs to the frame. The button is remembered below
        // so that the destructor can take the link away again.
        button->SetAction(view->Action());
        ActionsBar()->ItemLinks().Insert(position++, button);
        FActionButtons << button;
    }
    // After the loop position is 8, the index of the first item behind the eight inserted buttons,
    // so the new group starts there.
    ActionsBar()->ItemLinks().SetBeginGroup(position, true);

    // Grouping.
    barsiViewOptionsGrouping = new TBarSubItem(BarManager());
    barsiViewOptionsGrouping->setObjectName(QStringLiteral("barsiViewOptionsGrouping"));
    barsiViewOptionsGrouping->SetCaption(QStringLiteral("Grouping"));
    ViewOptionsBar()->ItemLinks().Insert(1, barsiViewOptionsGrouping);

    // Visible filters, then the owner presets by role.
    TBarMenuReportManager *manager = GetBarReportManager();
    f_ProjectOwnerID = TBarMenuFilterView_User::AddVisible(
        manager, 2, QStringLiteral("Project owners"), nullptr, QStringLiteral("-- All Project Owners --"));
    f_TaskOwnerID = TBarMenuFilterView_User::AddVisible(
        manager, 3, QStringLiteral("Task owners"), nullptr, QStringLiteral("-- All Task Owners --"));
    f_ProblemStatus = TBarMenuFilterView_ProblemStatus::AddVisible(manager, QStringLiteral("Problem status"),
        fraProblems->GetColumn(QStringLiteral("ProblemStatus")), QString(), 4);
    f_ProblemScope = TBarMenuFilterView_ProblemScope::AddVisible(
        manager, QStringLiteral("Problem scope"), fraProblems->GetColumn(QStringLiteral("ProblemScope")), QString(), 5);
    f_ProblemOccurred = TBarMenuFilterView_RelativeDateRange::AddVisible(manager, 6, QStringLiteral("Problem occurred"),
        QStringLiteral("-- Any Time --"),
        {potBeginOfToday, potLastRollingWeek, potLastRollingMonth, potLastRollingQuarter, potLastRollingYear});
    f_TaskDeadline = TBarMenuFilterView_Deadline::AddVisible(manager, 7, QStringLiteral("Task"));
    // The outsourcer test comes first, so a user with roles 8 and 2 still gets both owner filters.
    // Users who are neither outsourcer, manager nor administrator start with their own tasks, and
    // managers and administrators start without an owner preset.
    if (CurrentUserHasRole(kRoleOutsourcer)) {
        f_TaskOwnerID->SetFilterValue(FContext.CurrentUserID, TBarMenuFilterView::fceNo);
        f_ProjectOwnerID->SetFilterValue(FContext.CurrentUserID, TBarMenuFilterView::fceNo);
    } else if (!CurrentUserHasRole(kRolesManagerOrAdministrator)) {
        f_TaskOwnerID->SetFilterValue(FContext.CurrentUserID, TBarMenuFilterView::fceNo);
    }
    // The frame takes these filters through setters. Problem status and problem scope were tied to
    // their grid columns when they were added, so they have no call here.
    fraProblems->SetFilter_ProjectOwnerID(f_ProjectOwnerID);
    fraProblems->SetFilter_TaskOwnerID(f_TaskOwnerID);
    fraProblems->SetFilter_TaskDeadline(f_TaskDeadline);
    fraProblems->SetFilter_Occurred(f_ProblemOccurred);
    // These hidden filters carry the scope the window was opened for; the value 0 means that the
    // scope is not set.
    f_ProblemTemplateID = TBarMenuFilterView_ProblemTemplateID::AddHidden(manager);
    f_TaskID = TBarMenuFilterView_TaskID::AddHidden(manager);
    f_ProjectID = TBarMenuFilterView_ProjectID::AddHidden(manager);
    // Keep this filter the last one created: UpdateAllControls and UpdateInfo take a non-null
    // f_ProblemTriggerID as the sign that the other scope filters exist too.
    f_ProblemTriggerID = TBarMenuFilterView_ProblemTriggerID::AddHidden(manager);
    fraProblems->SetFilter_ProblemTemplateID(f_ProblemTemplateID);
    fraProblems->SetFilter_TaskID(f_TaskID);
    fraProblems->SetFilter_ProjectID(f_ProjectID);
    fraProblems->SetFilter_ProblemTriggerID(f_ProblemTriggerID);

    // Resetting a scope reloads the list without it.
    const auto connectWiden = [this](TBarButton *AButton, TBarMenuFilterView_ID *AScope, bool AProject) {
        // Each command drops its own scope and leaves the other filters alone. With nothing to
        // drop it returns early and spares a reload.
        AButton->SetOnClick(TNotifyEventHandler::Create(this, [this, AScope, AProject](QObject *) {
            if (AScope->GetFilterValue() == 0)
                return;
            if (AProject)
                FProjectInfo.clear();
            // The filter must be reset before the reload, which reads the wider list.
            // UpdateAllControls comes last and disables the command, as its scope is now 0.
            AScope->SetFilterValue(0, TBarMenuFilterView::fceNo);
            fraProblems->Reload();
            UpdateAllControls();
        }));
    };
    connectWiden(FShowForOtherTasks, f_TaskID, false);
    connectWiden(FShowForOtherProjects, f_ProjectID, true);
    connectWiden(FShowForOtherTemplates, f_ProblemTemplateID, false);
    connectWiden(FShowForOtherTriggers, f_ProblemTriggerID, false);
}

TfrmViewProblems::~TfrmViewProblems()
{
    // The ribbon buttons run the frame's actions: unlink them before the frame goes.
    for (TBarLargeButton *button : FActionButtons)
        button->SetAction(nullptr);
}

// Adds the grouping items before the base class initializes the form, so they are already
// registered with the frame at that point.
void TfrmViewProblems::InitializeForm()
{
    const auto grouping = [this](const char *AName, const char *ACaption, const char *AColumn) {
        auto *item = new TBarLargeButton(BarManager());
        item->setObjectName(QLatin1String(AName));
        item->SetCaption(QLatin1String(ACaption));
        // The checked style and the shared group index make the five items alternatives to each
        // other.
        item->SetButtonStyle(bsChecked);
        item->SetGroupIndex(1);
        barsiViewOptionsGrouping->ItemLinks().Add(item);
        // A null column stands for the plain list without grouping.
        fraProblems->AddGroupingButton(item, AColumn ? fraProblems->GetColumn(QLatin1String(AColumn)) : nullptr, true);
    };
    grouping("barlbGroupingList", "List", nullptr);
    grouping("barlbGroupingByTaskTemplate", "By Task Template", "TaskTemplateName");
    grouping("barlbGroupingByProjectTemplate", "By Project Template", "ProjectTemplateName");
    grouping("barlbGroupingByReturnType", "By Return Type", "CUSTOMER_RETURN_TYPE");
    grouping("barlbGroupingByProblemStatus", "By Problem Status", "ProblemStatus");
    TfrmGridViewBase::InitializeForm();
}

// The two owner filters are built before the base class loads the list. Qt keeps override cursors
// on a stack, so the one set here has to be restored on the failing path too, or the wait cursor
// would stay.
void TfrmViewProblems::LoadInternal()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        f_ProjectOwnerID->Build();
        f_TaskOwnerID->Build();
        TfrmGridViewBase::LoadInternal();
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
}

bool TfrmViewProblems::UpdateAllControls()
{
    if (!TfrmGridViewBase::UpdateAllControls())
        return false;
    // The frame's action manager can be missing, so it is tested before use.
    if (fraProblems->GridActionManager())
        fraProblems->GridActionManager()->UpdateAllControls(IsFormReady(), isVisible());
    // A refresh during construction stops here, before the scope filters are read.
    if (!f_ProblemTriggerID)
        return true;
    // A widening command is enabled while its own scope is set, for example the one for other
    // tasks while the list is limited to a task.
    FShowForOtherTasks->SetEnabled(f_TaskID->GetFilterValue() != 0);
    FShowForOtherProjects->SetEnabled(f_ProjectID->GetFilterValue() != 0);
    FShowForOtherTemplates->SetEnabled(f_ProblemTemplateID->GetFilterValue() != 0);
    FShowForOtherTriggers->SetEnabled(f_ProblemTriggerID->GetFilterValue() != 0);
    return true;
}

// Names what the list is about, for the title and the info panel. The narrowest scope is tried
// first and the first filter that is not 0 decides: with both a task and a project set, the text
// describes the task. The task owner is used when no scope is set, and without that the text
// speaks of all users.
QString TfrmViewProblems::SubjectText() const
{
    TDBC_Factory *factory = FContext.Factory;
    // The panel may update while the constructor still creates the filters.
    if (!f_TaskID || !f_ProjectID || !f_ProblemTemplateID || !f_ProblemTriggerID || !f_TaskOwnerID)
        return QStringLiteral("problems for all users");
    const QString problemsFor = QStringLiteral("problems for ");
    if (const qint64 task = f_TaskID->GetFilterValue())
        return problemsFor + TDBC_TaskRecord::GetTaskProjectDescription(factory, task, true);
    if (const qint64 project = f_ProjectID->GetFilterValue())
        return problemsFor + TDBC_ProjectRecord::GetProjectDescription(factory, project, true, false);
    if (const qint64 problemTemplate = f_ProblemTemplateID->GetFilterValue())
        return problemsFor
            + TDBC_ProblemTemplateRecord::GetProblemTemplateDescription(factory, problemTemplate, true, false);
    if (const qint64 trigger = f_ProblemTriggerID->GetFilterValue())
        return problemsFor + TDBC_ProblemTriggerRecord::GetProblemTriggerDescription(factory, trigger, true, false);
    // This branch uses the factory directly, which relies on OpenProblems refusing to create the
    // window without one.
    if (const qint64 owner = f_TaskOwnerID->GetFilterValue())
        return QStringLiteral("problems owned by ") + factory->GetDBC<TDBC_Users>()->GetUserNameByID(owner);
    return QStringLiteral("problems for all users");
}

// Rewrites the window title with the current subject and row count each time the info panel asks
// for its text.
void TfrmViewProblems::UpdateInfo(QString &ADescription, QString &AEntityNameTemplate)
{
    AEntityNameTemplate = QStringLiteral("{problems|problem|problems}");
    const QString subject = SubjectText();
    setWindowTitle(TVdcMainForm::BuildFormCaption(
        QStringLiteral("View ") + subject, fraProblems->GetDataRowCount(), QStringLiteral("problem")));
    // An owner filter is not a scope here. With an owner alone, the title names that owner while
    // the panel speaks of all problems. The pointer test comes first because the filters may not
    // exist yet.
    const bool scoped = f_ProblemTriggerID
        && (f_TaskID->GetFilterValue() != 0 || f_ProjectID->GetFilterValue() != 0
            || f_ProblemTemplateID->GetFilterValue() != 0 || f_ProblemTriggerID->GetFilterValue() != 0);
    ADescription = QStringLiteral("You are viewing all ") + (scoped ? subject : QStringLiteral("problems"));
}

namespace {

// Creates, scopes, loads and shows one window. AScope is a function because the filter it picks
// does not exist until the window does; a null one leaves the list unscoped. The returned pointer
// is valid until the window is closed, since closing deletes it.
TfrmViewProblems *OpenProblems(const TWorkflowScreensContext &AContext, int AColumnGroup,
    const std::function<TBarMenuFilterView_ID *(TfrmViewProblems &)> &AScope, qint64 AValue)
{
    if (!AContext.Factory)
        throw Exception(QStringLiteral("The problems cannot be listed: no database is connected."));
    auto *window = new TfrmViewProblems(AContext, TVdcMainForm::MainForm());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The scope is set before Load, so the first load already reads the narrowed list.
    if (AScope)
        AScope(*window)->SetFilterValue(AValue, TBarMenuFilterView::fceNo);
    window->Problems()->AdjustColumns(AColumnGroup);
    window->InitializeForm();
    window->Load();
    // The cast gives null when there is no main form or it is of another class; the window is then
    // shown on its own.
    if (auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm()))
        main->ShowChildWindow(window);
    else
        window->show();
    return window;
}

} // namespace

// No scope is set, but the owner presets from the constructor still apply, so users other than
// managers and administrators start with a list limited by owner.
TfrmViewProblems *ShowFormViewProblems(const TWorkflowScreensContext &AContext)
{
    return OpenProblems(AContext, 26, nullptr, 0);
}

// The task scope is added to the owner presets and does not replace them.
TfrmViewProblems *ShowFormViewProblemsForTask(const TWorkflowScreensContext &AContext, qint64 ATaskID)
{
    return OpenProblems(
        AContext, 24, [](TfrmViewProblems &AForm) { return AForm.TaskScope(); }, ATaskID);
}

// An ID of 0 would be the same as no project scope, and the unscoped list would open.
TfrmViewProblems *ShowFormViewProblemsForProject(const TWorkflowScreensContext &AContext, qint64 AProjectID)
{
    return OpenProblems(
        AContext, 25, [](TfrmViewProblems &AForm) { return AForm.ProjectScope(); }, AProjectID);
}

// Differs from the other openers in the filter that gets the value and in the column group passed
// to AdjustColumns.
TfrmViewProblems *ShowFormViewProblemsForProblemTemplate(
    const TWorkflowScreensContext &AContext, qint64 AProblemTemplateID)
{
    return OpenProblems(
        AContext, 40, [](TfrmViewProblems &AForm) { return AForm.ProblemTemplateScope(); }, AProblemTemplateID);
}

TfrmViewProblems *ShowFormViewProblemsForProblemTrigger(
    const TWorkflowScreensContext &AContext, qint64 AProblemTriggerID)
{
    return OpenProblems(
        AContext, 44, [](TfrmViewProblems &AForm) { return AForm.ProblemTriggerScope(); }, AProblemTriggerID);
}

} // namespace bcv
