/*
 * Builds a modal list of permission answers and draws it as a flat or grouped tree. A Show routine
 * wraps its arguments in a loader lambda and hands it to Run, which stores it and starts the first
 * load. LoadInternal empties FRows and calls the loader, whose Load method asks the permission
 * rules and appends the answers through AddPermissionRow. RebuildGrid then redraws the whole tree
 * from FRows, so FRows is the data and the tree a disposable view of it. A change of grouping
 * redraws the same rows, while a reload asks the rules again with the arguments captured at the
 * start.
 */
#include "app/dashboard/FormViewPermissions.h"

#include "foundation/text/TextRoutines.h"
#include "gui/GuiLayoutManager.h"
#include "gui/InfoPanel.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "security/UnitPermissions.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

// The order must match the header labels set in the constructor. Group headings are written to
// column 0, which is colAllowed, where permission rows have an icon but no text. colCount serves
// as the column count and as the loop limit in FixColumnWidths.
enum TColumn { colAllowed, colCategory, colAction, colExplanation, colCount };

// Stands in as the explanation for rows that have no rule function to supply a reason.
const QString kAlwaysAllowed = QStringLiteral("Allowed for your privileges");

} // namespace

// Builds the bar, the info panel and an empty tree. No rows exist yet: they arrive when Run stores
// a loader and reloads.
TfrmViewPermissions::TfrmViewPermissions(QWidget *AOwner) : TfrmBarManagerBase(AOwner)
{
    setObjectName(QStringLiteral("frmViewPermissions"));
    setWindowFlag(Qt::Dialog);
    // Closing the window deletes the object, so the form has to be created with new. Run also
    // relies on this deletion to end its event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("View permissions"));
    FLayoutBarManagerPath = QStringLiteral("TfrmViewPermissions.BarManager");

    TBar *grouping = BarManager()->AddBar(QStringLiteral("Grouping Options"), QStringLiteral("barGroupingOptions"));
    // The position in this table is the tag, and the tags equal the TGrouping values: 0 is grNone,
    // 1 is grCategory, 2 is grAllowed. Reordering the entries would make a button apply another
    // grouping than its caption says.
    static const char *const groupings[][2] = {{"actPermissionsViewByNone", "List"},
        {"actPermissionsViewByCategory", "By category"}, {"actPermissionsViewByAllowed", "By permissions"}};
    for (int tag = 0; tag < 3; ++tag) {
        auto *action = new TAction(this);
        action->setObjectName(QString::fromLatin1(groupings[tag][0]));
        action->SetCaption(QString::fromLatin1(groupings[tag][1]));
        action->setCheckable(true);
        // The tag is captured by value because the loop variable is gone by the time the action
        // runs.
        action->SetOnExecute([this, tag] { SetGrouping(tag); }, this);
        auto *button = new TBarButton(BarManager());
        // Dropping the three letters "act" gives the button's own name: "actPermissionsViewByNone"
        // becomes "barbPermissionsViewByNone".
        button->setObjectName(QStringLiteral("barb") + QString::fromLatin1(groupings[tag][0]).mid(3));
        button->SetAction(action);
        button->SetButtonStyle(bsChecked);
        button->SetGroupIndex(1);
        grouping->ItemLinks().Add(button);
        // Kept so that RebuildGrid can make the checked state follow FGrouping.
        FGroupingActions[tag] = action;
    }
    RibbonTab()->InsertGroup(0, grouping);

    auto *layout = new QVBoxLayout(ContentPanel());
    FInfoFrame = new QFrame(ContentPanel());
    FInfoFrame->setObjectName(QStringLiteral("lgDescription"));
    layout->addWidget(FInfoFrame);
    // FInfoFrame is declared as a QWidget pointer but was created as a QFrame just above, so this
    // cast is valid. Creating it as another type would break it.
    FInfoPanel = std::make_unique<TInfoPanel>(this, static_cast<QFrame *>(FInfoFrame));
    tvPermissions = new QTreeWidget(ContentPanel());
    tvPermissions->setObjectName(QStringLiteral("tvPermissions"));
    tvPermissions->setColumnCount(colCount);
    tvPermissions->setHeaderLabels({QStringLiteral("Allowed?"), QStringLiteral("Permissions category"),
        QStringLiteral("Action"), QStringLiteral("Explanation")});
    tvPermissions->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvPermissions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPermissions->setRootIsDecorated(true);
    tvPermissions->header()->setSectionsMovable(false);
    tvPermissions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvPermissions, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Reload"), this, [this] { Reload(); });
        menu.addAction(QStringLiteral("Fix column widths"), this, [this] { FixColumnWidths(); });
        menu.addAction(QStringLiteral("Expand all"), this, [this] { ExpandAll(); });
        menu.addAction(QStringLiteral("Collapse all"), this, [this] { CollapseAll(); });
        // A scroll area reports the menu position in viewport coordinates, so the viewport does
        // the mapping. Mapping through the tree itself would shift the menu by the height of the
        // header.
        menu.exec(tvPermissions->viewport()->mapToGlobal(APos));
    });
    layout->addWidget(tvPermissions, 1);
    HideHelpButton();
}

// Defined here and not in the header because the header merely forward-declares TInfoPanel, and
// the unique_ptr needs the complete type to delete it.
TfrmViewPermissions::~TfrmViewPermissions() = default;

// Without a hook this blocks until the window has been closed and deleted, so the caller must not
// use the form afterwards. With a hook set, the hook receives the loaded form and Run returns
// without showing it or waiting.
void TfrmViewPermissions::Run(int AHelpContext, const QString &AInfoText, TLoader ALoader)
{
    SetHelpContext(AHelpContext);
    FInfoText = AInfoText;
    FInfoPanel->SetTextAndGlyph(AInfoText, TInfoPanel::gtInfo);
    // Must be stored before Reload, because LoadInternal returns at once when there is no loader.
    FLoader = std::move(ALoader);
    InitializeForm();
    Reload();
    if (TDialogHook<TfrmViewPermissions>::Get()) {
        TDialogHook<TfrmViewPermissions>::Get()(*this);
        return;
    }
    // Becomes null if the form is deleted while it is being shown, which lets the check before the
    // loop avoid touching a dead object.
    QPointer<TfrmViewPermissions> self(this);
    // Modality has to be set before show; changing it on a visible window has no effect until the
    // window is hidden and shown again.
    setWindowModality(Qt::ApplicationModal);
    resize(730, 600);
    show();
    QEventLoop loop;
    // The loop ends on destruction, not on hiding. When exec returns, this object is already gone,
    // so no member may be used after that point.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // If the form has already gone or was never visible, entering the loop could wait for a close
    // that does not come. The pointer is tested first because isVisible needs a living object.
    if (self && isVisible())
        loop.exec(QEventLoop::DialogExec);
}

// Replaces the rows by running the stored loader. With no loader it returns before clearing, so
// rows added by hand survive a reload; a nested call during a load is ignored in the same way.
void TfrmViewPermissions::LoadInternal()
{
    if (!FLoader || FLoading)
        return;
    // Stops AddPermissionRow from redrawing after each row. The project loader adds 15 rows, which
    // now cost one redraw instead of 15.
    FLoading = true;
    try {
        FRows.clear();
        FLoader(*this);
    } catch (...) {
        // The flag must be reset on failure too, or later loads would return at the guard above
        // and rows added by hand would no longer be drawn. The rows gathered before the exception
        // are shown, and the exception then goes on to the caller.
        FLoading = false;
        RebuildGrid();
        throw;
    }
    FLoading = false;
    RebuildGrid();
    // Widths depend on the cell contents, so they are measured after the tree has been filled.
    FixColumnWidths();
}

// Appends without looking for duplicates: the same category and action added twice give two rows.
// During a load the redraw is left to LoadInternal; at other times the tree is rebuilt at once.
void TfrmViewPermissions::AddPermissionRow(
    const QString &ACategory, const QString &AAction, bool AAllowed, const QString &AExplanation)
{
    FRows.push_back({ACategory, AAction, AAllowed, AExplanation});
    if (!FLoading)
        RebuildGrid();
}

void TfrmViewPermissions::AddAlwaysRow(const QString &ACategory, const QString &AAction)
{
    AddPermissionRow(ACategory, AAction, true, kAlwaysAllowed);
}

void TfrmViewPermissions::ClearRows()
{
    FRows.clear();
    RebuildGrid();
}

// The tag is clamped first, then compared with the grouping in force. Tag 5 becomes 2; if
// FGrouping is already grAllowed, the result is grNone. Tag 0 gives the plain list whatever was in
// force before.
void TfrmViewPermissions::SetGrouping(int ATag)
{
    TGrouping grouping = TGrouping(qBound(0, ATag, 2));
    if (grouping != grNone && grouping == FGrouping)
        grouping = grNone;
    FGrouping = grouping;
    RebuildGrid();
}

// Discards the tree items and creates them anew from FRows, so selection and collapsed groups are
// lost. FRows itself keeps the order in which the loader added the rows.
void TfrmViewPermissions::RebuildGrid()
{
    tvPermissions->setUpdatesEnabled(false);
    tvPermissions->clear();
    // Pointers are sorted to leave FRows untouched. They stay valid because nothing in this method
    // changes that vector.
    std::vector<const TPermissionRow *> rows;
    for (const TPermissionRow &row : FRows)
        rows.push_back(&row);
    // Orders by category, then action. Being stable, it keeps rows with equal category and action
    // in the order they were added.
    std::stable_sort(rows.begin(), rows.end(), [](const TPermissionRow *A, const TPermissionRow *B) {
        if (A->Category != B->Category)
            return A->Category < B->Category;
        return A->Action < B->Action;
    });
    const QIcon yes = QIcon::fromTheme(QStringLiteral("dialog-ok-apply"));
    const QIcon no = QIcon::fromTheme(QStringLiteral("dialog-cancel"));
    // The caller must put the returned item into the tree, which then owns it and deletes it on
    // the next clear.
    auto makeItem = [&](const TPermissionRow &ARow) {
        auto *item = new QTreeWidgetItem;
        item->setIcon(colAllowed, ARow.Allowed ? yes : no);
        // Keeps the answer readable as a plain bool, since the cell otherwise shows just an icon.
        item->setData(colAllowed, Qt::UserRole, ARow.Allowed);
        item->setToolTip(colAllowed, ARow.Allowed ? QStringLiteral("Yes") : QStringLiteral("No"));
        item->setText(colCategory, ARow.Category);
        item->setText(colAction, ARow.Action);
        item->setText(colExplanation, ARow.Explanation);
        return item;
    };
    if (FGrouping == grNone) {
        for (const TPermissionRow *row : rows)
            tvPermissions->addTopLevelItem(makeItem(*row));
    } else {
        // Finds the group for a key, so rows with the same key share one heading even when they
        // are not neighbours. That happens when grouping by permission, because the rows are
        // sorted by category and action and Yes and No alternate freely.
        QHash<QString, QTreeWidgetItem *> groups;
        for (const TPermissionRow *row : rows) {
            const QString key = FGrouping == grCategory
                ? row->Category
                : (row->Allowed ? QStringLiteral("Allowed?: Yes") : QStringLiteral("Allowed?: No"));
            QTreeWidgetItem *group = groups.value(key);
            if (!group) {
                group = new QTreeWidgetItem;
                group->setText(0, FGrouping == grCategory ? QStringLiteral("Permissions category: ") + key : key);
                group->setFirstColumnSpanned(true);
                groups.insert(key, group);
                tvPermissions->addTopLevelItem(group);
                // Spanning is a property of the view, so it takes effect once the group belongs to
                // the tree.
                group->setFirstColumnSpanned(true);
            }
            group->addChild(makeItem(*row));
        }
        // Groups are created in the order their first row turns up. Sorting by the heading gives a
        // fixed order: "Allowed?: No" comes before "Allowed?: Yes", whichever answer came first.
        tvPermissions->sortItems(0, Qt::AscendingOrder);
    }
    // The category is already in the group heading, so its column would repeat the same text on
    // each row of the group.
    tvPermissions->setColumnHidden(colCategory, FGrouping == grCategory);
    tvPermissions->setColumnHidden(colAllowed, FGrouping == grAllowed);
    // The buttons are set from FGrouping and not from the click. Choosing "By category" while it
    // is in force makes FGrouping 0, so "List" ends up checked and the clicked button does not.
    for (int tag = 0; tag < 3; ++tag)
        FGroupingActions[tag]->setChecked(tag == FGrouping);
    ExpandAll();
    tvPermissions->setUpdatesEnabled(true);
    UpdateCaption();
}

// Counts the permission rows in FRows; group headings are not included.
void TfrmViewPermissions::UpdateCaption()
{
    setWindowTitle(
        TVdcMainForm::BuildFormCaption(QStringLiteral("View permissions"), RowCount(), QStringLiteral("permission")));
}

void TfrmViewPermissions::ExpandAll()
{
    tvPermissions->expandAll();
}

void TfrmViewPermissions::CollapseAll()
{
    tvPermissions->collapseAll();
}

// Fits the columns to their contents, then gives the explanation what is left of the viewport.
// With a viewport of 700 and columns of 60, 150 and 200, the rest is 290: an explanation of 250
// grows to 290, while one of 400 keeps its width and the tree scrolls sideways.
void TfrmViewPermissions::FixColumnWidths()
{
    for (int col = 0; col < colCount; ++col)
        tvPermissions->resizeColumnToContents(col);
    const int rest = tvPermissions->viewport()->width() - tvPermissions->columnWidth(colAllowed)
        - tvPermissions->columnWidth(colAction)
        - (tvPermissions->isColumnHidden(colCategory) ? 0 : tvPermissions->columnWidth(colCategory));
    if (rest > tvPermissions->columnWidth(colExplanation))
        tvPermissions->setColumnWidth(colExplanation, rest);
}

// Saves the bar layout before the base class handles the close, and skips this when there is no
// layout manager or it does not permit automatic saving.
void TfrmViewPermissions::closeEvent(QCloseEvent *AEvent)
{
    TGuiLayoutManager *manager = GuiLayoutManager();
    if (manager && manager->CanAutoSaveLayout())
        SaveMenuLayout();
    TfrmBarManagerBase::closeEvent(AEvent);
}

// ---- Loaders -------------------------------------------------------------------------------------

#define BCV_RULE_ROW(ACategory, AAction, ARule, ...)                                                                   \
    AddPermissionRow(ACategory, QStringLiteral(AAction), ARule(__VA_ARGS__), ARule##Reason(__VA_ARGS__))

// BCV_RULE_ROW calls a rule and its namesake ending in Reason with the same arguments, so "Add
// client" uses HasNonOutsourcerPrivileges and HasNonOutsourcerPrivilegesReason. A new rule needs
// both functions with matching parameters. Tab 0 yields 20 rows and tab 1 yields 22; another index
// adds none and leaves the list empty.
void TfrmViewPermissions::LoadShortcutsPermissions(int ATabIndex)
{
    const QString c = QStringLiteral("Shortcuts Management");
    if (ATabIndex == 0) {
        BCV_RULE_ROW(c, "Add client", HasNonOutsourcerPrivileges);
        BCV_RULE_ROW(c, "Import clients from Excel", CanImportClientsFromExcel);
        BCV_RULE_ROW(c, "Import clients from QuickBooks", CanImportClientsFromQuickBooks);
        BCV_RULE_ROW(c, "Import documents", CanImportDocuments);
        // The macro puts the action name into QStringLiteral, which needs a literal, so loops over
        // names call AddPermissionRow directly.
        for (const char *action :
            {"Add document", "View documents", "Export documents", "Add referral", "View referrals"})
            AddPermissionRow(
                c, QString::fromLatin1(action), HasNonOutsourcerPrivileges(), HasNonOutsourcerPrivilegesReason());
        BCV_RULE_ROW(c, "Mail campaign", HasManagerPrivileges);
        BCV_RULE_ROW(c, "Email campaign", HasManagerPrivileges);
        for (const char *action : {"Create project", "View projects activity", "Create task", "View clients"})
            AddPermissionRow(
                c, QString::fromLatin1(action), HasNonOutsourcerPrivileges(), HasNonOutsourcerPrivilegesReason());
        for (const char *action : {"View projects", "View tasks", "View problems"})
            AddAlwaysRow(c, QString::fromLatin1(action));
        BCV_RULE_ROW(c, "Create account", CanCreateGlAccount);
        // Work time outside any client's work.
        BCV_RULE_ROW(c, "Add work time", CanAddWorkTime);
    } else if (ATabIndex == 1) {
        for (const char *action : {"Add user", "View users", "View user activity", "Impersonate user",
                 "Project templates", "Project template", "Task templates", "Task template", "Problem categories",
                 "Problem templates", "ProblemTriggers", "Document folders"})
            AddPermissionRow(
                c, QString::fromLatin1(action), HasAdministratorPrivileges(), HasAdministratorPrivilegesReason());
        // These actions are listed as allowed without asking a rule.
        for (const char *action : {"Office settings", "Update application", "Add connection", "Accept invitation",
                 "Select connection", "Edit connections", "Edit current connection", "Export all connections",
                 "Export current connection", "Import connection"})
            AddAlwaysRow(c, QString::fromLatin1(action));
    }
}

// An id of 0 means no user is selected. The list then has the three general rows; a real id adds
// three more whose rules judge that particular user.
void TfrmViewPermissions::LoadUsersPermissions(qint64 AUserID)
{
    const QString c = QStringLiteral("Users Management");
    BCV_RULE_ROW(c, "Add users", HasAdministratorPrivileges);
    BCV_RULE_ROW(c, "Edit users", HasAdministratorPrivileges);
    BCV_RULE_ROW(c, "View users", HasNonOutsourcerPrivileges);
    if (AUserID != 0) {
        BCV_RULE_ROW(c, "Hide and disable user", CanHideAndDisableUser, AUserID);
        BCV_RULE_ROW(c, "Impersonate user", CanImpersonateUser, AUserID);
        BCV_RULE_ROW(c, "Invite user", CanInviteUser, AUserID);
    }
}

void TfrmViewPermissions::LoadOfficesPermissions()
{
    const QString c = QStringLiteral("Offices Management");
    BCV_RULE_ROW(c, "Add offices", CanEditOffices);
    BCV_RULE_ROW(c, "Edit offices", CanEditOffices);
}

// Gives 12 task rows, plus 4 project rows when the task belongs to a project. The rules take their
// flags and ids in differing orders, and bools and integers convert silently, so a swapped pair
// would still compile: compare each call with the rule's declaration.
void TfrmViewPermissions::LoadTaskPermissions(const TTaskPermissionState &S)
{
    const QString c = QStringLiteral("Tasks Management");
    BCV_RULE_ROW(c, "Complete task", CanCompleteTask, S.PendingProblems, S.TaskClosed, S.TaskTemplateID, S.TaskOwnerID,
        S.TaskManagerID);
    BCV_RULE_ROW(
        c, "Fail task", CanFailTask, S.PendingProblems, S.TaskClosed, S.TaskTemplateID, S.TaskOwnerID, S.TaskManagerID);
    BCV_RULE_ROW(c, "Reopen task", CanReopenTask, S.TaskClosed, S.ProjectClosed, S.ProjectDeleted, S.TaskTemplateID,
        S.ProjectID, S.TaskOwnerID, S.TaskManagerID);
    BCV_RULE_ROW(c, "Create task problem", CanCreateTaskProblem, S.TaskClosed, S.TaskOwnerID, S.TaskManagerID);
    BCV_RULE_ROW(c, "Reassign task", CanReassignTask, S.TaskClosed, S.TaskOwnerID, S.TaskManagerID);
    BCV_RULE_ROW(c, "Add work time", CanAddTaskWorkTime, S.TaskOwnerID);
    BCV_RULE_ROW(c, "Begin task work", CanBeginTaskWork, S.TaskActive, S.TaskClosed, S.TaskOwnerID);
    BCV_RULE_ROW(c, "End task work", CanEndTaskWork, S.TaskActive, S.TaskClosed, S.TaskOwnerID);
    BCV_RULE_ROW(c, "Change task deadline", CanChangeTaskDeadline, S.TaskClosed, S.TaskManagerID);
    BCV_RULE_ROW(c, "Change task priority", CanChangeTaskPriority, S.TaskClosed, S.TaskManagerID);
    BCV_RULE_ROW(c, "Change task office", CanChangeTaskOffice, S.TaskClosed, S.ProjectOfficeID, S.TaskManagerID);
    BCV_RULE_ROW(
        c, "Change task instructions", CanChangeTaskInstructions, S.TaskClosed, S.TaskOwnerID, S.TaskManagerID);
    // A task without a project has no project actions to judge. The return ends this method alone,
    // so the priority row that the list variant adds afterwards still appears.
    if (S.ProjectID == 0)
        return;
    // A second category, so grouping by category shows these rows under their own heading.
    const QString p = QStringLiteral("Projects Management");
    BCV_RULE_ROW(p, "Complete project", CanCompleteProject, S.ProjectClosed, S.ProjectDeleted, S.ProjectTemplateID,
        S.ProjectOwnerID, S.ProjectID);
    BCV_RULE_ROW(
        p, "Reassign project", CanReassignProject, S.ProjectClosed, S.ProjectDeleted, S.ProjectOwnerID, S.ProjectID);
    BCV_RULE_ROW(p, "Jump to another task", CanJumpToAnotherTask, S.ProjectClosed, S.ProjectDeleted,
        S.ProjectTemplateID, S.ProjectOwnerID, S.ProjectID);
    BCV_RULE_ROW(
        p, "Delete project", CanDeleteProject, S.ProjectDeleted, S.ProjectTemplateID, S.ProjectOwnerID, S.ProjectID);
}

// Separate from LoadTaskPermissions because it concerns a user's priorities and not one task.
// Using the same category text places the row in the same group as the task rows.
void TfrmViewPermissions::AddPermissionChangeTaskPriorities(bool AAllOpenTasks, qint64 AUserID)
{
    const QString c = QStringLiteral("Tasks Management");
    BCV_RULE_ROW(c, "Change user task priorities", CanChangeUserTaskPriorities, AAllOpenTasks, AUserID);
}

// These rules receive the project's state and owner, with no task state at all, yet the rows are
// filed under the task category.
void TfrmViewPermissions::LoadFutureTaskPermissions(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID)
{
    const QString c = QStringLiteral("Tasks Management");
    BCV_RULE_ROW(c, "Change task owner", CanChangeFutureTaskOwner, AProjectClosed, AProjectDeleted, AProjectOwnerID);
    BCV_RULE_ROW(c, "Change task instructions", CanChangeFutureTaskInstructions, AProjectClosed, AProjectDeleted,
        AProjectOwnerID);
}

// The downgrade and upgrade rules are passed the deleted flag before the closed flag, while the
// completion rule gets closed first. Keep each call's own order when editing, since the compiler
// does not notice exchanged bools.
void TfrmViewPermissions::LoadProjectPermissions(const TProjectPermissionState &S)
{
    const QString c = QStringLiteral("Projects Management");
    BCV_RULE_ROW(c, "Complete project", CanCompleteProject, S.ProjectClosed, S.ProjectDeleted, S.ProjectTemplateID,
        S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Delete project", CanDeleteProject, S.ProjectDeleted, S.ProjectTemplateID, S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Reassign project", CanReassignProject, S.ProjectClosed, S.ProjectDeleted, S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Downgrade project", CanDowngradeProject, S.ProjectDeleted, S.ProjectClosed, S.LastTaskClosed,
        S.DowngradeTaskTemplateID, S.LastTaskID, S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Upgrade project", CanUpgradeProject, S.ProjectDeleted, S.ProjectClosed, S.LastTaskClosed,
        S.UpgradeTaskTemplateID, S.LastTaskID, S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(
        c, "Create custom task", CanCreateCustomTask, S.ProjectClosed, S.ProjectDeleted, S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Jump to another task", CanJumpToAnotherTask, S.ProjectClosed, S.ProjectDeleted,
        S.ProjectTemplateID, S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Stop recurrent project", CanStopRecurrentProject, S.RecurrenceType, S.ProjectDeleted,
        S.ProjectTemplateID, S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Add work time", CanAddProjectWorkTime, S.ProjectDeleted, S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Change project deadline", CanChangeProjectDeadline, S.ProjectClosed, S.ProjectDeleted, S.OwnerID,
        S.ProjectID);
    BCV_RULE_ROW(c, "Change project instructions", CanChangeProjectInstructions, S.ProjectClosed, S.ProjectDeleted,
        S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Change project autodeadline", CanChangeProjectAutoDeadline, S.ProjectDeleted, S.RecurrenceType,
        S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Change owners and instructions initialization rule",
        CanChangeOwnersAndInstructionsInitializationRule, S.ProjectDeleted, S.RecurrenceType, S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Copy owners and instructions from previous project",
        CanCopyOwnersAndInstructionsFromPreviousProject, S.ProjectClosed, S.ProjectDeleted, S.RecurrenceType,
        S.PreviousProjectID, S.OwnerID, S.ProjectID);
    BCV_RULE_ROW(c, "Copy owners and instructions from template", CanCopyOwnersAndInstructionsFromTemplate,
        S.ProjectClosed, S.ProjectDeleted, S.OwnerID, S.ProjectID);
}

void TfrmViewPermissions::LoadNotesPermissions(qint64 ANoteOwnerID)
{
    const QString c = QStringLiteral("Notes Management");
    BCV_RULE_ROW(c, "Edit quick note", CanEditQuickNote, ANoteOwnerID);
    BCV_RULE_ROW(c, "Delete quick note", CanDeleteQuickNote, ANoteOwnerID);
}

#undef BCV_RULE_ROW

// ---- Routines ------------------------------------------------------------------------------------

namespace {

// The form is not deleted here: it frees itself on closing, which normally has happened by the
// time Run returns. The pointer must therefore not be used after that call.
void RunPermissionsView(int AHelpContext, const QString &AInfoText, TfrmViewPermissions::TLoader ALoader)
{
    auto *form = new TfrmViewPermissions(TVdcMainForm::MainForm());
    form->Run(AHelpContext, AInfoText, std::move(ALoader));
}

} // namespace

void ShowFormViewPermissionsForShortcuts(int ATabIndex)
{
    RunPermissionsView(802, QStringLiteral("Your shortcuts permissions:"),
        [ATabIndex](TfrmViewPermissions &AForm) { AForm.LoadShortcutsPermissions(ATabIndex); });
}

void ShowFormViewPermissionsForUser(qint64 AUserID)
{
    RunPermissionsView(205, QStringLiteral("Your permissions for the current selection:"),
        [AUserID](TfrmViewPermissions &AForm) { AForm.LoadUsersPermissions(AUserID); });
}

void ShowFormViewPermissionsForOffice()
{
    RunPermissionsView(507, QStringLiteral("Your permissions for offices management:"),
        [](TfrmViewPermissions &AForm) { AForm.LoadOfficesPermissions(); });
}

// The state is captured by copy because the form keeps the loader and runs it again on Reload. A
// reload therefore judges the same snapshot of the task, even if the caller's object has changed
// since.
void ShowFormViewPermissionsForTask(const TTaskPermissionState &AState, bool AAllOpenTasks, qint64 APriorityUserID)
{
    RunPermissionsView(502, QStringLiteral("Your permissions for ") + AState.ObjectText,
        [AState, AAllOpenTasks, APriorityUserID](TfrmViewPermissions &AForm) {
            AForm.LoadTaskPermissions(AState);
            AForm.AddPermissionChangeTaskPriorities(AAllOpenTasks, APriorityUserID);
        });
}

void ShowFormViewPermissionsForTask(const TTaskPermissionState &AState)
{
    RunPermissionsView(502, QStringLiteral("Your permissions for ") + AState.ObjectText,
        [AState](TfrmViewPermissions &AForm) { AForm.LoadTaskPermissions(AState); });
}

void ShowFormViewPermissionsForFutureTask(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID)
{
    RunPermissionsView(502, QStringLiteral("Your permissions for the task:"),
        [AProjectClosed, AProjectDeleted, AProjectOwnerID](TfrmViewPermissions &AForm) {
            AForm.LoadFutureTaskPermissions(AProjectClosed, AProjectDeleted, AProjectOwnerID);
        });
}

void ShowFormViewPermissionsForProject(const TProjectPermissionState &AState)
{
    RunPermissionsView(504, QStringLiteral("Your permissions for the ") + AState.ObjectText,
        [AState](TfrmViewPermissions &AForm) { AForm.LoadProjectPermissions(AState); });
}

// The object text comes from the caller and may lack closing punctuation, so the finished sentence
// goes through EnsureSentenceEnd.
void ShowFormViewPermissionsForNote(const QString &AObjectText, qint64 ANoteOwnerID)
{
    RunPermissionsView(0, EnsureSentenceEnd(QStringLiteral("Your permissions for ") + AObjectText),
        [ANoteOwnerID](TfrmViewPermissions &AForm) { AForm.LoadNotesPermissions(ANoteOwnerID); });
}

} // namespace bcv
