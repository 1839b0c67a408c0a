/*
 * Runs a modal user list and hands back the chosen user's id only when the picker ends with OK.
 * The form wraps a users grid frame: its constructor connects ribbon, popup menu, filters,
 * reports, grouping and export to that frame, which does the actual work. The entry routine sets
 * the description and the users to leave out, initializes the form, loads the grid and only then
 * shows it. Readiness and loading are joint states of form and frame, and control updates pass
 * from the form to the frame. The setup of the three status filters is a separate function that
 * works on whatever manager and frame it is given.
 */
#include "screens/admin/FormSelectUser.h"

#include "foundation/text/TextRoutines.h"
#include "gui/InfoPanel.h"
#include "gui/VdcActionView.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "screens/admin/AdminCommandIcons.h"
#include "screens/admin/AdminScreensContext.h"
#include "screens/admin/UsersFilterViews.h"

#include <QFrame>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Takes the item links instead of a bar, so the same helper fills both ribbon bars and submenus.
TBarLargeButton *AddButton(TBarManager *ABars, TBarItemLinks &ALinks, const char *AName, const char *ACaption)
{
    auto *button = new TBarLargeButton(ABars);
    button->setObjectName(QLatin1String(AName));
    button->SetCaption(QLatin1String(ACaption));
    ALinks.Add(button);
    return button;
}

TBarSubItem *AddSubItem(TBarManager *ABars, TBarItemLinks &ALinks, const char *AName, const char *ACaption)
{
    auto *item = new TBarSubItem(ABars);
    item->setObjectName(QLatin1String(AName));
    item->SetCaption(QLatin1String(ACaption));
    ALinks.Add(item);
    return item;
}

} // namespace

// Each view is registered with the manager and then handed to the frame, so the menu the user sees
// and the filter the grid applies are the same object. Active is set to yes and the other two to
// all: inactive users are left out at first, while hidden and public ones are not singled out. The
// views are returned so that the caller can keep pointers to them.
TUsersFilterViews AddUsersFilterViews(TBarMenuFilterManager *AManager, TfraUsers &AFrame)
{
    TUsersFilterViews views;
    views.Active = TBarMenuFilterView_YesNoStatus::AddVisible(
        AManager, 2, QStringLiteral("Active"), nullptr, ynfYes, ynfYes, QStringLiteral("-- All Items --"));
    views.Hidden = TBarMenuFilterView_YesNoStatus::AddVisible(
        AManager, 3, QStringLiteral("Hidden"), nullptr, ynfAll, ynfAll, QStringLiteral("-- All Items --"));
    views.Public = TBarMenuFilterView_YesNoStatus::AddVisible(
        AManager, 4, QStringLiteral("Public"), nullptr, ynfAll, ynfAll, QStringLiteral("-- All Items --"));
    AFrame.SetFilter_UserIsActive(views.Active);
    AFrame.SetFilter_UserIsHidden(views.Hidden);
    AFrame.SetFilter_UserIsPublic(views.Public);
    return views;
}

TfrmSelectUser::TfrmSelectUser(QWidget *AParent) : TfrmBarManagerModalBase(AParent)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmSelectUser.BarManager");
    setWindowTitle(QStringLiteral("Select User"));
    SetHelpContext(306);

    auto *layout = new QVBoxLayout(ContentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    lgDescription = new QFrame(ContentPanel());
    lgDescription->setObjectName(QStringLiteral("lgDescription"));
    layout->addWidget(lgDescription);
    FFrame = new TfraUsers(ContentPanel());
    layout->addWidget(FFrame, 1);
    // The form owns the panel and the frame gets a plain pointer to it, so the panel has to exist
    // before SetInfoPanel is called.
    FInfoPanel = std::make_unique<TInfoPanel>(this, lgDescription);
    FFrame->SetGridPath(QStringLiteral("TfrmSelectUser.fraUsers"));
    FFrame->SetStandardGridViewBehavior(QStringLiteral("Select User"), QStringLiteral("user"), QStringLiteral("users"));
    // The text is put together when the panel asks for it, not here. That is why a description set
    // after construction, as SelectUser does, still appears. An empty description leaves only the
    // fixed words, without a leading space.
    FFrame->SetInfoPanel(FInfoPanel.get(), [this](QString &ADescription, QString &AEntityNameTemplate) {
        const QString description = FDescription.isEmpty() ? QString() : EnsureSentenceEnd(FDescription);
        ADescription = description + (description.isEmpty() ? QString() : QStringLiteral(" "))
            + QStringLiteral("You are viewing all users");
        AEntityNameTemplate = QStringLiteral("{users|user|users}");
    });
    // The frame uses these callbacks to ask whether the form is ready and to have the whole form
    // refresh its controls.
    FFrame->SetFrameOwnerReady([this] { return IsFormReady(); });
    FFrame->SetFrameOwnerUAC(
        TProcedureOfObject(static_cast<TfrmBarManagerBase *>(this), &TfrmBarManagerBase::FireUpdateAllControls));
    // The picker offers create and edit but not deletion, so the frame's delete command is hidden.
    FFrame->DeleteActionView()->Hide();

    TBarManager *bars = BarManager();
    TBar *barActions = bars->AddBar(QStringLiteral("User Actions"), QStringLiteral("barUserActions"));
    barActions->SetLargeItems(true);
    barlbUsersSelect = AddButton(bars, barActions->ItemLinks(), "barlbUsersSelect", "Select User");
    barlbUsersCreate = AddButton(bars, barActions->ItemLinks(), "barlbUsersCreate", "New User");
    // Create and edit run the frame's own actions. The destructor must undo these links, and the
    // caption is given again once the action is linked.
    barlbUsersCreate->SetAction(FFrame->a_GridViewCreate);
    KeepAdminCommandCaption(barlbUsersCreate, QStringLiteral("New User"));
    barlbUsersEdit = AddButton(bars, barActions->ItemLinks(), "barlbUsersEdit", "Edit User");
    barlbUsersEdit->SetAction(FFrame->a_GridViewEdit);
    KeepAdminCommandCaption(barlbUsersEdit, QStringLiteral("Edit User"));
    SetAdminCommandIcon(barlbUsersSelect, TAdminCommand::Select);
    SetAdminCommandIcon(barlbUsersCreate, TAdminCommand::CreateUser);
    SetAdminCommandIcon(barlbUsersEdit, TAdminCommand::EditUser);

    TBar *barViewOptions = bars->AddBar(QStringLiteral("View Options"), QStringLiteral("barViewOptions"));
    barViewOptions->SetLargeItems(true);
    barsiViewOptionsFilters = AddSubItem(bars, barViewOptions->ItemLinks(), "barsiViewOptionsFilters", "Filters");
    barsiViewOptionsGrouping = AddSubItem(bars, barViewOptions->ItemLinks(), "barsiViewOptionsGrouping", "Grouping");
    barsiViewOptionsReports = AddSubItem(bars, barViewOptions->ItemLinks(), "barsiViewOptionsReports", "Reports");

    TBar *barExport = bars->AddBar(QStringLiteral("Export"), QStringLiteral("barExport"));
    barExport->SetLargeItems(true);
    barsiExport = AddSubItem(bars, barExport->ItemLinks(), "barsiExport", "Export");
    SetAdminCommandIcon(barsiExport, TAdminCommand::Export);
    SetAdminCommandIcon(barsiViewOptionsGrouping, TAdminCommand::Grouping);
    const char *exports[] = {"Export to XLSX", "Export to XLS", "Export to XML", "Export to TXT", "Export to HTML"};
    const char *names[] = {"barlbExportXLSX", "barlbExportXLS", "barlbExportXML", "barlbExportTXT", "barlbExportHTML"};
    // The position in the two arrays is also the export kind passed to the frame: index 0 is XLSX
    // and index 4 is HTML. Reordering one array without the other, or without regard to
    // ExportGrid, would make a button export a different format from its caption. The lambda
    // copies the index, so each button keeps its own.
    for (int kind = 0; kind < 5; ++kind) {
        TBarLargeButton *button = AddButton(bars, barsiExport->ItemLinks(), names[kind], exports[kind]);
        button->SetTag(kind);
        SetAdminCommandIcon(button, TAdminCommand::Export);
        button->SetOnClick(TNotifyEvent::Keyed(button, this, [this, kind](QObject *) {
            // The submenu is disabled while the form is not ready. Testing it again here stops an
            // export that reaches the button in that state.
            if (barsiExport->Enabled())
                FFrame->ExportGrid(kind);
        }));
    }
    RibbonTab()->InsertGroup(0, barActions);
    RibbonTab()->InsertGroup(1, barViewOptions);
    RibbonTab()->InsertGroup(2, barExport);

    // The frame's report manager is given this form's bar and submenus before the filter views are
    // added to it.
    TBarMenuReportManager *reports = FFrame->GetBarReportManager();
    reports->SetFiltersBar(barViewOptions);
    reports->SetFiltersBarSubItem(barsiViewOptionsFilters);
    reports->SetReportsBarSubItem(barsiViewOptionsReports);
    reports->SetReportFormName(QStringLiteral("Select User"));
    const TUsersFilterViews filters = AddUsersFilterViews(reports, *FFrame);
    f_UserIsActive = filters.Active;
    f_UserIsHidden = filters.Hidden;
    f_UserIsPublic = filters.Public;

    actUsersSelect = new TAction(this);
    actUsersSelect->setObjectName(QStringLiteral("actUsersSelect"));
    actUsersSelect->SetCaption(QStringLiteral("Select User"));
    TVdcActionView::Link(&ActionManager(), actUsersSelect, {barlbUsersSelect})
        .SetActionInfo(
            QStringLiteral("select"), QStringLiteral("selected"), QStringLiteral("users"), QStringLiteral("user"))
        .SetActionSmallImageIndex(11)
        .SetActionLargeImageIndex(19)
        .SetOnExecute([this] {
            // The id is taken from the focused row before the modal result ends the dialog;
            // SelectUser reads it afterwards.
            FSelectedUserID = FFrame->GetFocusedDataRowID();
            SetModalResult(mrOk);
        });
    // The popup item shares the ribbon button's action and is the default entry of the menu.
    auto *popupSelect = new TBarButton(FFrame->BarManager());
    popupSelect->SetCaption(QStringLiteral("Select User"));
    popupSelect->SetAction(actUsersSelect);
    SetAdminCommandIcon(popupSelect, TAdminCommand::Select);
    FFrame->AddPopupMenuItem(popupSelect, 0, false, true);
    FFrame->SetPopupMenuItemDefault(popupSelect);
    // A double click on a row picks the user instead of opening the editor.
    FFrame->SetEditActionForDoubleClick(actUsersSelect);

    // All four grouping buttons get the same group index, also those inside the nested submenu, so
    // they act as one set of alternatives with a single button down.
    const auto grouping = [bars](TBarSubItem *AParent, const char *AName, const char *ACaption) {
        TBarLargeButton *item = AddButton(bars, AParent->ItemLinks(), AName, ACaption);
        item->SetButtonStyle(bsChecked);
        item->SetGroupIndex(1);
        return item;
    };
    barlbViewOptionsGroupingByNone = grouping(barsiViewOptionsGrouping, "barlbViewOptionsGroupingByNone", "List");
    TBarSubItem *alphabetical = AddSubItem(
        bars, barsiViewOptionsGrouping->ItemLinks(), "barsiViewOptionsGroupingAlphabetical", "Alphabetical");
    barlbViewOptionsGroupingAlphabeticalByUserID
        = grouping(alphabetical, "barlbViewOptionsGroupingAlphabeticalByUserID", "By User ID");
    barlbViewOptionsGroupingAlphabeticalByFirstName
        = grouping(alphabetical, "barlbViewOptionsGroupingAlphabeticalByFirstName", "By First Name");
    barlbViewOptionsGroupingAlphabeticalByLastName
        = grouping(alphabetical, "barlbViewOptionsGroupingAlphabeticalByLastName", "By Last Name");
    // No column means no grouping, which gives the flat list. The user id button groups by the id
    // column itself.
    FFrame->AddGroupingButton(barlbViewOptionsGroupingByNone, nullptr, true);
    FFrame->AddGroupingButton(barlbViewOptionsGroupingAlphabeticalByUserID, FFrame->FPGVCColumnID->GridColumn, true);
    // The two name groupings use columns that hold only the first symbol. By last name, Adams and
    // Allen therefore share the group A instead of forming one group each.
    FFrame->AddGroupingButton(
        barlbViewOptionsGroupingAlphabeticalByFirstName, FFrame->FPGVCColumnFirstNameFirstSymbol->GridColumn, true);
    FFrame->AddGroupingButton(
        barlbViewOptionsGroupingAlphabeticalByLastName, FFrame->FPGVCColumnLastNameFirstSymbol->GridColumn, true);
}

TfrmSelectUser::~TfrmSelectUser()
{
    // The ribbon's buttons run the frame's actions: unlink them before the frame goes.
    barlbUsersCreate->SetAction(nullptr);
    barlbUsersEdit->SetAction(nullptr);
    // Freed by hand while the description frame it was built on still exists; that frame is a
    // child widget and goes later, with the base class.
    FInfoPanel.reset();
}

void TfrmSelectUser::LoadInternal()
{
    FFrame->Reload();
}

// A reload of the grid counts as loading of the form, so the form is busy until both are done.
bool TfrmSelectUser::IsLoading() const
{
    return TfrmBarManagerModalBase::IsLoading() || FFrame->IsReloading();
}

// The counterpart of IsLoading: the form's own load must be complete and the grid must not be
// reloading.
bool TfrmSelectUser::IsFormLoaded() const
{
    return TfrmBarManagerModalBase::IsFormLoaded() && !FFrame->IsReloading();
}

bool TfrmSelectUser::UpdateAllControls()
{
    // When the base class declines, neither the menus nor the frame are touched.
    if (!TfrmBarManagerModalBase::UpdateAllControls())
        return false;
    const bool ready = IsFormReady();
    // The four menus have no action that could enable them, so their state is set here from the
    // form's readiness. The export buttons look at this state when clicked.
    for (TBarItem *item :
        {static_cast<TBarItem *>(barsiViewOptionsFilters), static_cast<TBarItem *>(barsiViewOptionsGrouping),
            static_cast<TBarItem *>(barsiViewOptionsReports), static_cast<TBarItem *>(barsiExport)})
        item->SetEnabled(ready);
    FFrame->FireUpdateAllControls();
    return true;
}

// The bar layout is saved by the base class and the grid layout by the frame, so both calls are
// needed.
void TfrmSelectUser::SaveLayout()
{
    TfrmBarManagerModalBase::SaveLayout();
    FFrame->SaveGridLayout(false);
}

// AUserID is written only on success. After a cancel it keeps the caller's value, so the return
// value must be checked before it is used.
bool SelectUser(qint64 &AUserID, const QString &ADescription, bool ANotShowCurrentUser, qint64 ANotShowUserID)
{
    AdminScreensFactory(); // a clear error without a database, before any window exists
    auto picker = std::make_unique<TfrmSelectUser>(AdminOwnerWindow());
    // With a parent, a Qt widget is drawn inside it unless it carries the window flag, so the flag
    // is set whenever there is an owner.
    if (AdminOwnerWindow())
        picker->setWindowFlag(Qt::Window);
    picker->SetDescription(ADescription);
    // Both exclusions are in place before Reload, so the load that fills the grid can already take
    // them into account.
    picker->fraUsers()->SetNotShowCurrentUser(ANotShowCurrentUser);
    picker->fraUsers()->SetNotShowUserID(ANotShowUserID);
    picker->InitializeForm();
    picker->Reload(); // loaded before it shows: a close never meets a running load
    if (picker->ShowModal() != mrOk)
        return false;
    AUserID = picker->SelectedUserID();
    return true;
}

} // namespace bcv
