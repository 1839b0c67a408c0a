/*
 * Builds two list windows on a common grid base: the users with their commands and filters, and
 * the history of user actions. Each constructor puts a grid frame into the base window, gives it
 * its texts and info panel, and connects filters to it. In the users window the buttons run the
 * frame's own actions, so the frame does the work and the window has to unlink the buttons before
 * it goes. The two Show functions take the same steps: create, initialise, load, show.
 */
#include "screens/admin/FormViewUsers.h"

#include "datacache/DBC_Factory.h"
#include "gui/InfoPanel.h"
#include "gui/UnitDataModule.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/inputs/ClassRelativeDateRangeFilter.h"
#include "gui/inputs/ClassVDC_RelativeDateRange.h"
#include "gui/inputs/ClassVDC_User.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "screens/admin/AdminCommandIcons.h"
#include "screens/admin/AdminScreensContext.h"
#include "screens/clients/ClassVDC_UserActionHistoryFilters.h"
#include "screens/clients/FrameUserActions.h"

#include <QVBoxLayout>

namespace bcv {

namespace {

// Compared with >, so the origin and issue filters appear from schema version 196 on.
constexpr int kHistoryOriginVersion = 195;

} // namespace

TfrmViewUsers::TfrmViewUsers(QWidget *AParent) : TfrmGridViewBase(AParent)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmViewUsers.BarManager");
    FReportFormName = QStringLiteral("View Users");
    setWindowTitle(QStringLiteral("View Users"));
    SetHelpContext(205);
    // The icon comes from the data module, so the window keeps its default icon when there is
    // none.
    if (DM())
        setWindowIcon(DM()->ilToolbarsSmall.GetIcon(99));
    resize(950, 650);

    fraUsers = new TfraUsers(lgFrame);
    liFrame->addWidget(fraUsers);
    fraUsers->SetGridPath(QStringLiteral("TfrmViewUsers.fraUsers"));
    fraUsers->SetStandardGridViewBehavior(
        QStringLiteral("View Users"), QStringLiteral("user"), QStringLiteral("users"));
    fraUsers->SetInfoPanel(
        InfoPanel(), QStringLiteral("You are viewing all users"), QStringLiteral("{users|user|users}"));

    TBarManager *bars = BarManager();
    ActionsBar()->SetCaption(QStringLiteral("User Actions"));
    int position = 0;
    // Inserts the button at the next position and counts up, so the eight calls below fill places
    // 0 to 7 in the order they are written. A new button shifts those after it without any
    // renumbering.
    const auto large = [&](const char *AName, const char *ACaption, TAction *AAction, TAdminCommand ACommand) {
        auto *button = new TBarLargeButton(bars);
        button->setObjectName(QLatin1String(AName));
        button->SetAction(AAction);
        KeepAdminCommandCaption(button, QLatin1String(ACaption));
        SetAdminCommandIcon(button, ACommand);
        ActionsBar()->ItemLinks().Insert(position++, button);
        FLinkedItems << button;
        return button;
    };
    barlbUsersCreate = large("barlbUsersCreate", "New User", fraUsers->a_GridViewCreate, TAdminCommand::CreateUser);
    barlbUsersDelete = large("barlbUsersDelete", "Delete User", fraUsers->a_GridViewDelete, TAdminCommand::DeleteUser);
    barlbUsersEdit = large("barlbUsersEdit", "Edit User", fraUsers->a_GridViewEdit, TAdminCommand::EditUser);
    barlbUsersBulkReassign = large(
        "barlbUsersBulkReassign", "Bulk Reassign User", fraUsers->a_UsersBulkReassign, TAdminCommand::BulkReassign);
    barlbUsersImpersonate
        = large("barlbUsersImpersonate", "Impersonate User", fraUsers->a_UsersImpersonate, TAdminCommand::Impersonate);
    barlbUsersInvite
        = large("barlbUsersInvite", "Invite User To Brindlecove", fraUsers->a_UsersInvite, TAdminCommand::Invite);
    barlbUsersCopyInvitation = large("barlbUsersCopyInvitation", "Copy Invitation String To Clipboard",
        fraUsers->a_UsersCopyInvitation, TAdminCommand::CopyInvitation);
    barlbUsersViewPermissions = large("barlbUsersViewPermissions", "View Permissions", fraUsers->a_UsersViewPermissions,
        TAdminCommand::ViewPermissions);

    // Unlike the ribbon helper, this one makes the button on the frame's bar manager and takes its
    // place in the popup menu from the caller. The three commands added here use the same TAction
    // as their ribbon buttons, so one action serves both places.
    const auto popup = [&](const char *AName, const char *ACaption, TAction *AAction, TAdminCommand ACommand,
                           int AIndex, bool ABefore, bool AAfter) {
        auto *button = new TBarButton(fraUsers->BarManager());
        button->setObjectName(QLatin1String(AName));
        button->SetAction(AAction);
        KeepAdminCommandCaption(button, QLatin1String(ACaption));
        SetAdminCommandIcon(button, ACommand);
        fraUsers->AddPopupMenuItem(button, AIndex, ABefore, AAfter);
        FLinkedItems << button;
        return button;
    };
    barbUsersImpersonate = popup("barbUsersImpersonate", "Impersonate User", fraUsers->a_UsersImpersonate,
        TAdminCommand::Impersonate, 3, true, false);
    barbUsersInvite = popup("barbUsersInvite", "Invite User To Brindlecove", fraUsers->a_UsersInvite,
        TAdminCommand::Invite, 4, true, false);
    barbUsersCopyInvitation = popup("barbUsersCopyInvitation", "Copy Invitation String To Clipboard",
        fraUsers->a_UsersCopyInvitation, TAdminCommand::CopyInvitation, 5, false, true);

    FFilters = AddUsersFilterViews(GetBarReportManager(), *fraUsers);
    HideSelectMultiple(); // after the user buttons: an empty actions bar would be hidden
}

// Covers ribbon and popup buttons alike, as both helpers in the constructor fill FLinkedItems. A
// linked button made in another way would have to be added to that list too.
TfrmViewUsers::~TfrmViewUsers()
{
    // The buttons run the frame's actions: unlink them before the frame goes.
    for (TBarItem *item : FLinkedItems)
        item->SetAction(nullptr);
}

bool TfrmViewUsers::UpdateAllControls()
{
    if (!TfrmGridViewBase::UpdateAllControls())
        return false;
    // The frame keeps its actions in a manager of its own, which is given the window's ready and
    // visible state here. This is skipped when the base update answers false.
    fraUsers->GridActionManager().UpdateAllControls(IsFormReady(), isVisible());
    return true;
}

TfrmViewUserActivity::TfrmViewUserActivity(QWidget *AParent) : TfrmGridViewBase(AParent)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmViewUserActivity.BarManager");
    FReportFormName = QStringLiteral("View User Activity");
    setWindowTitle(QStringLiteral("User activity"));
    SetHelpContext(206);
    TDBC_Factory &factory = AdminScreensFactory();

    fraUserActions = new TfraUserActions(factory, lgFrame);
    fraUserActions->setObjectName(QStringLiteral("fraActions"));
    liFrame->addWidget(fraUserActions);
    fraUserActions->SetGridPath(QStringLiteral("TfrmViewUserActivity.fraActions"));
    fraUserActions->SetInfoPanel(
        InfoPanel(), QStringLiteral("You are viewing all events"), QStringLiteral("{events|event|events}"));
    fraUserActions->SetStandardGridViewBehavior(
        QStringLiteral("User Activity"), QStringLiteral("event"), QStringLiteral("events"));
    HideSelectMultiple();

    TBarMenuFilterManager *manager = GetBarReportManager();
    const TAdminScreensContext context = AdminScreensContext();
    // The context may come without this callback, and the id is then 0; the frame is told to allow
    // a zero primary id at the end of the constructor.
    const qint64 current = context.CurrentUserID ? context.CurrentUserID() : 0;
    f_UserID = TBarMenuFilterView_User::AddVisible(
        manager, 2, QStringLiteral("Events for user"), nullptr, current, current, QString());
    f_RelativeDateRange = TBarMenuFilterView_RelativeDateRange::AddVisible(manager, 3,
        QStringLiteral("Events for period"), QStringLiteral("-- All history --"),
        {potBeginOfToday, potLastRollingWeek, potLastRollingMonth, potLastRollingQuarter, potLastRollingYear},
        potLastRollingWeek, potLastRollingWeek);
    f_SecondaryEntityType = TBarMenuFilterView_UserActionEntityType::AddVisible(
        manager, 4, QStringLiteral("Events applying to"), nullptr, QString());
    // The primary entity type is fixed to users further down, so users are not offered again as
    // the second entity.
    f_SecondaryEntityType->ExcludeEntityType(taeUser);
    // At version 195 or lower neither filter is created, yet both members are still passed to the
    // frame below, so its setters have to cope with the members' initial values.
    if (factory.TablesVersionDB() > kHistoryOriginVersion) {
        f_UserInputOrigin = TBarMenuFilterView_UserInputOrigin::AddVisible(
            manager, 5, QStringLiteral("Events originating from"), nullptr, QString());
        f_ErrorIndicator = TBarMenuFilterView_ErrorIndicator::AddVisible(
            manager, 6, QStringLiteral("Events with issues"), nullptr, QString());
    }

    // Limits the history to events whose primary entity is a user, and the next call lets the user
    // filter choose which one. The filters must exist by now, because the frame is handed their
    // pointers.
    fraUserActions->SetFilterValue_PrimaryEntityType(taeUser, TBarMenuFilterView::fceNo);
    fraUserActions->SetFilter_PrimaryEntityID(f_UserID);
    fraUserActions->SetFilter_RelativeDateRange(f_RelativeDateRange);
    fraUserActions->SetFilter_SecondaryEntityType(f_SecondaryEntityType);
    fraUserActions->SetFilter_UserInputOrigin(f_UserInputOrigin);
    fraUserActions->SetFilter_ErrorIndicator(f_ErrorIndicator);
    fraUserActions->AllowZeroPrimaryEntityID();
    resize(950, 650);
}

// Gives the base class access to the grid frame. The constructor assigns fraUserActions before it
// calls base helpers such as HideSelectMultiple, so one that asks for the frame gets it.
TfraCheckedGridViewFrame *TfrmViewUserActivity::GetFrameGridView()
{
    return fraUserActions;
}

TfrmViewUsers *ShowFormViewUsers()
{
    AdminScreensFactory();
    auto *window = new TfrmViewUsers(AdminOwnerWindow());
    window->InitializeForm();
    window->Load();
    ShowAdminWindow(window);
    return window;
}

// Follows the same order as ShowFormViewUsers; the user and period filters are already in place
// when Load runs, because the constructor sets them up.
TfrmViewUserActivity *ShowFormViewUserActivity()
{
    AdminScreensFactory();
    auto *window = new TfrmViewUserActivity(AdminOwnerWindow());
    window->InitializeForm();
    window->Load();
    ShowAdminWindow(window);
    return window;
}

} // namespace bcv
