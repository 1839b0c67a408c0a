/*
 * Builds a grid of users and ties its rows and commands to the user cache. The constructor makes
 * the columns first, then links each command to an action view, and last creates the binding that
 * receives records. A reload runs LoadUsers, which sends records to that binding, whose record
 * filter is AcceptUser. Commands that act on a record index turn it into a user id through
 * RowUserID, where 0 means no user, and then open a window or call a hook. In the permit and
 * execute handlers an empty text means no objection, and any other text is the reason for
 * refusing.
 */
#include "screens/admin/FrameUsers.h"

#include "app/dashboard/FormViewPermissions.h"
#include "datacache/DBC_Factory.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridDataController.h"
#include "screens/admin/AdminScreensContext.h"
#include "screens/admin/FormEditUser.h"
#include "screens/admin/FormWizardBulkReassignUser.h"
#include "security/ClassDBC_Users.h"
#include "security/UnitPermissions.h"
#include "sql/session/SQL_FrameWorkSession.h"

#include <QApplication>
#include <QClipboard>

namespace bcv {

namespace {

// The caption given here is only the starting text, because the linked view builds its own from
// the verb and noun passed to SetActionInfo.
TAction *NewAction(QObject *AOwner, const char *AName, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->setObjectName(QLatin1String(AName));
    action->SetCaption(ACaption);
    return action;
}

/// The permission rules answer with a reason; the views take an empty text as allowed.
template<class FCan, class FReason> QString Refusal(FCan ACan, FReason AReason)
{
    // AReason runs only after ACan has refused, so a reason is never asked for a permission that
    // was granted.
    return ACan() ? QString() : AReason();
}

} // namespace

// Built on the first call and shared by reference afterwards. The two first-symbol names at its
// end match the system columns that the constructor creates one by one, so renaming a column means
// changing both places.
const QStringList &UsersFrameColumns()
{
    static const QStringList names {QStringLiteral("USER_ID"), QStringLiteral("UserStatus"),
        QStringLiteral("USER_LOGIN"), QStringLiteral("USER_PASSWORD"), QStringLiteral("UserConsolidatedName"),
        QStringLiteral("USER_FIRST_NAME"), QStringLiteral("USER_LAST_NAME"), QStringLiteral("USER_SUFFIX"),
        QStringLiteral("USER_TITLE"), QStringLiteral("UserOfficeName"), QStringLiteral("UserRoleMask"),
        QStringLiteral("USER_EMAIL"), QStringLiteral("USER_ACTIVE"), QStringLiteral("UserActiveStatus"),
        QStringLiteral("USER_HIDDEN"), QStringLiteral("UserHiddenStatus"), QStringLiteral("USER_PUBLIC"),
        QStringLiteral("UserPublicStatus"), QStringLiteral("DISABLE_TICKETS_TASKS_COMPLETION"),
        QStringLiteral("UserProjectTaskCompletionDisabledStatus"), QStringLiteral("USER_SUBSCRIBE_NOTIFICATIONS"),
        QStringLiteral("UserEmailNotificationsSubscriptionStatus"), QStringLiteral("USER_CELL_PHONE"),
        QStringLiteral("USER_WORK_PHONE"), QStringLiteral("USER_HOME_PHONE"), QStringLiteral("USER_OTHER_PHONE"),
        QStringLiteral("USER_FAX"), QStringLiteral("UserAddressLines"), QStringLiteral("USER_ADDRESS_CITY"),
        QStringLiteral("USER_ADDRESS_STATE"), QStringLiteral("USER_ADDRESS_ZIP"),
        QStringLiteral("USER_ADDRESS_COUNTRY"), QStringLiteral("USER_IPHONE_UUID"),
        QStringLiteral("UserFirstNameFirstSymbol"), QStringLiteral("UserLastNameFirstSymbol")};
    return names;
}

// One set of hooks for the whole program, returned by reference so that its members can be
// assigned. The invite command reads it at each enable check and again on execution, so a hook set
// after the frame was built still counts.
TUserScreenHooks &UserScreenHooks()
{
    static TUserScreenHooks hooks;
    return hooks;
}

// FDBC_Factory is a reference bound here, so a frame can't change its workstation later; the
// administration context is asked for one only when AFactory is null. The body depends on its
// order: the action manager has to exist before the links, and the column dependencies before the
// binding that takes them.
TfraUsers::TfraUsers(QWidget *AOwner, TDBC_Factory *AFactory)
    : TfraCheckedGridViewFrame(AOwner), FDBC_Factory(AFactory ? *AFactory : AdminScreensFactory())
{
    setObjectName(QStringLiteral("fraUsers"));

    CreateColumnManager(GetGridViewColumnBehaviorManager(), GetGridViewColumnGroupManager(), 28);
    CreateColumns(kColumnGroup);
    // Kept because RowUserID finds the cell through this column's ItemIndex on each call instead
    // of assuming a fixed position.
    FPGVCColumnID = GetColumnBehavior(QStringLiteral("USER_ID"));
    SetColumnID(FPGVCColumnID->GridColumn);
    FPGVCColumnConsolidatedName = GetColumnBehavior(QStringLiteral("UserConsolidatedName"));
    FPGVCColumnIsActive = GetColumnBehavior(QStringLiteral("USER_ACTIVE"));
    FPGVCColumnIsHidden = GetColumnBehavior(QStringLiteral("USER_HIDDEN"));
    // These two are created by name as system columns, and this has to happen before the lookups
    // below ask for them.
    CreateColumn(QStringLiteral("UserFirstNameFirstSymbol"), gvcvSystem);
    CreateColumn(QStringLiteral("UserLastNameFirstSymbol"), gvcvSystem);
    FPGVCColumnFirstNameFirstSymbol = GetColumnBehavior(QStringLiteral("UserFirstNameFirstSymbol"));
    FPGVCColumnLastNameFirstSymbol = GetColumnBehavior(QStringLiteral("UserLastNameFirstSymbol"));

    SetStandardGridViewBehavior(QStringLiteral("users"));
    SetPopupMenuItemVisibleExport(true, QStringLiteral("users"));
    SetPopupMenuItemVisiblePrint(true);
    SetCheckedMode(false, false);
    SetPopupMenuItemCaptionCheckedMode(QStringLiteral("Select multiple users"));
    SetPopupMenuItemImageIndexCheckedMode(99);
    SetPopupMenuItemEnabledCheckedMode(false);

    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    TGridViewFrameActionManager *actions = FActionManager.get();

    a_GridViewCreate = NewAction(this, "a_GridViewCreate", QStringLiteral("New User"));
    // Creating needs no row, so this uses the view type whose handlers take no record index. The
    // id 0 passed to the editor stands for a new user.
    TVdcActionView::Link(actions, a_GridViewCreate, {})
        .SetActionInfo(
            QStringLiteral("create"), QStringLiteral("created"), QStringLiteral("users"), QStringLiteral("user"))
        .SetActionSmallImageIndex(150)
        .SetActionLargeImageIndex(159)
        .AddOnPermit([] { return Refusal(&CanManageUsers, &CanManageUsersReason); })
        .SetOnExecute([] { ShowFormEditUser(0); });

    a_GridViewDelete = NewAction(this, "a_GridViewDelete", QStringLiteral("Delete User"));
    FDeleteView = &TGridViewFrameActionView::Link(actions, a_GridViewDelete, {});
    FDeleteView
        ->SetActionInfo(QStringLiteral("hide and disable"), QStringLiteral("hidden and disabled"),
            QStringLiteral("users"), QStringLiteral("user"))
        .SetActionSmallImageIndex(151);
    FDeleteView->SetActionLargeImageIndex(160);
    // Only a user who is both inactive and hidden counts as deleted. With active 0 and hidden 0
    // the text is empty and the command can still hide the user; with active 0 and hidden 1 the
    // row is refused. An empty cell reads as false for either flag.
    FDeleteView->AddOnValidate([this](int ARecordIndex) {
        const Variant active = GetDataController()->GetValue(ARecordIndex, FPGVCColumnIsActive->GridColumn->ItemIndex);
        const Variant hidden = GetDataController()->GetValue(ARecordIndex, FPGVCColumnIsHidden->GridColumn->ItemIndex);
        const bool isActive = !active.IsEmptyOrNull() && active.ToBool();
        const bool isHidden = !hidden.IsEmptyOrNull() && hidden.ToBool();
        return !isActive && isHidden ? QStringLiteral("The user has already been deleted") : QString();
    });
    // The right depends on the target user as well as on the session, so it is asked with the id
    // of the row in question.
    FDeleteView->AddOnPermit([this](int ARecordIndex) {
        const qint64 id = RowUserID(ARecordIndex);
        return CanHideAndDisableUser(id) ? QString() : CanHideAndDisableUserReason(id);
    });
    // The braces choose wording by the number of rows: one row gives "Are you sure to hide and
    // disable the selected user?", while several take the last part with their count in place of
    // %d.
    FDeleteView->SetOnBatchConfirm(true,
        QStringLiteral("Are you sure to hide and disable {|the selected user|%d selected users}?"),
        QStringLiteral("Cancel"), QStringLiteral("Hide and disable {|this user|these users}"));
    FDeleteView->SetOnExecute([this](int ARecordIndex, TStdPooledThread *) { return HideAndDisable(ARecordIndex); });

    a_GridViewEdit = NewAction(this, "a_GridViewEdit", QStringLiteral("Edit User"));
    TGridViewFrameActionView &edit = TGridViewFrameActionView::Link(actions, a_GridViewEdit, {});
    edit.SetActionInfo(
            QStringLiteral("view"), QStringLiteral("viewed"), QStringLiteral("users"), QStringLiteral("user"))
        .SetActionSmallImageIndex(153);
    edit.SetActionLargeImageIndex(135);
    // Administrators see the command as "edit" and others keep the "view" wording set above. Both
    // go through the same execute handler and open the same form.
    edit.AddCustomActionInfo(
        QStringLiteral("edit"), QStringLiteral("edited"), [](int) { return HasAdministratorPrivileges(); }, 161, 152,
        QStringLiteral("users"), QStringLiteral("user"));
    edit.AddOnEnableSingleRecord();
    // The rule follows the wording: an administrator must be able to manage users, while anyone
    // else only needs to be more than an outsourcer to view one.
    edit.AddOnPermit([](int) {
        if (HasAdministratorPrivileges())
            return Refusal(&CanManageUsers, &CanManageUsersReason);
        return Refusal(&HasNonOutsourcerPrivileges, &HasNonOutsourcerPrivilegesReason);
    });
    // The id must not be 0 here, because ShowFormEditUser(0) is the call that starts a new user.
    edit.SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        if (const qint64 id = RowUserID(ARecordIndex))
            ShowFormEditUser(id);
        return QString();
    });
    SetEditActionForDoubleClick(a_GridViewEdit);

    a_UsersBulkReassign = NewAction(this, "a_UsersBulkReassign", QStringLiteral("Bulk Reassign User"));
    TGridViewFrameActionView &reassign = TGridViewFrameActionView::Link(actions, a_UsersBulkReassign, {});
    reassign
        .SetActionInfo(QStringLiteral("bulk reassign"), QStringLiteral("bulk reassigned"), QStringLiteral("users"),
            QStringLiteral("user"))
        .SetActionSmallImageIndex(131);
    reassign.SetActionLargeImageIndex(56);
    reassign.AddOnEnableSingleRecord();
    reassign.AddOnPermit([](int) { return Refusal(&CanBulkReassignUsers, &CanBulkReassignUsersReason); });
    // Passes true where HideAndDisable passes false: a user without dependencies then gets a
    // message instead of passing silently. The result is dropped because no step follows the
    // wizard.
    reassign.SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        if (const qint64 id = RowUserID(ARecordIndex))
            ShowWizardBulkReassignUser(true, id);
        return QString();
    });

    a_UsersImpersonate = NewAction(this, "a_UsersImpersonate", QStringLiteral("Impersonate User"));
    TGridViewFrameActionView &impersonate = TGridViewFrameActionView::Link(actions, a_UsersImpersonate, {});
    impersonate
        .SetActionInfo(QStringLiteral("impersonate"), QStringLiteral("impersonated"), QStringLiteral("users"),
            QStringLiteral("user"))
        .SetActionSmallImageIndex(186);
    impersonate.SetActionLargeImageIndex(163);
    impersonate.AddOnEnableSingleRecord();
    // The context is read at each check, so the command follows an impersonation function that is
    // supplied or taken away later.
    impersonate.AddOnEnable([](int) { return bool(AdminScreensContext().ImpersonateUser); });
    impersonate.AddOnPermit([this](int ARecordIndex) {
        const qint64 id = RowUserID(ARecordIndex);
        return CanImpersonateUser(id) ? QString() : CanImpersonateUserReason(id);
    });
    impersonate.SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        // Works on a local copy, so the function that is tested is also the one that is called,
        // even if the context changes in between.
        const TAdminScreensContext context = AdminScreensContext();
        if (const qint64 id = RowUserID(ARecordIndex); id != 0 && context.ImpersonateUser)
            context.ImpersonateUser(id, this);
        return QString();
    });

    a_UsersInvite = NewAction(this, "a_UsersInvite", QStringLiteral("Invite User To Brindlecove"));
    TGridViewFrameActionView &invite = TGridViewFrameActionView::Link(actions, a_UsersInvite, {});
    invite
        .SetActionInfo(
            QStringLiteral("Invite user to Brindlecove"), QStringLiteral("Invite %d {users|user|users} to Brindlecove"))
        .SetActionSmallImageIndex(568);
    invite.SetActionLargeImageIndex(355);
    invite.AddOnEnableSingleRecord();
    invite.AddOnEnable([](int) { return bool(UserScreenHooks().InviteUser); });
    invite.AddOnPermit([this](int ARecordIndex) {
        const qint64 id = RowUserID(ARecordIndex);
        return CanInviteUser(id) ? QString() : CanInviteUserReason(id);
    });
    invite.SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        // The hook is tested again here, since calling an empty std::function would throw.
        if (const qint64 id = RowUserID(ARecordIndex); id != 0 && UserScreenHooks().InviteUser)
            UserScreenHooks().InviteUser(id);
        return QString();
    });

    a_UsersCopyInvitation
        = NewAction(this, "a_UsersCopyInvitation", QStringLiteral("Copy Invitation String To Clipboard"));
    TGridViewFrameActionView &copy = TGridViewFrameActionView::Link(actions, a_UsersCopyInvitation, {});
    copy.SetActionInfo(QStringLiteral("copy"), QStringLiteral("copied"),
            QStringLiteral("invitation string to clipboard"), QStringLiteral("invitation string to clipboard"))
        .SetActionSmallImageIndex(190);
    copy.SetActionLargeImageIndex(98);
    copy.AddOnEnableSingleRecord();
    copy.AddOnEnable([](int) { return bool(AdminScreensContext().CreateInvitationString); });
    // Copying the invitation asks the same rule as sending it, so the two commands refuse the same
    // users.
    copy.AddOnPermit([this](int ARecordIndex) {
        const qint64 id = RowUserID(ARecordIndex);
        return CanInviteUser(id) ? QString() : CanInviteUserReason(id);
    });
    copy.SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        const TAdminScreensContext context = AdminScreensContext();
        // The clipboard keeps its old content when there is no user or no function to create the
        // string.
        if (const qint64 id = RowUserID(ARecordIndex); id != 0 && context.CreateInvitationString)
            QApplication::clipboard()->setText(context.CreateInvitationString(id));
        return QString();
    });

    a_UsersViewPermissions = NewAction(this, "a_UsersViewPermissions", QStringLiteral("View Permissions"));
    // Takes the id of the focused row instead of a record index, which is why the plain view type
    // is enough.
    TVdcActionView::Link(actions, a_UsersViewPermissions, {})
        .SetActionInfo(QStringLiteral("view"), QStringLiteral("viewed"), QStringLiteral("permissions"),
            QStringLiteral("permissions"))
        .SetActionSmallImageIndex(133)
        .SetActionLargeImageIndex(108)
        .SetOnExecute([this] { ShowFormViewPermissionsForUser(GetFocusedDataRowID()); });

    SetOnReload([this](QObject *) { LoadUsers(); });

    // The frame owns the dictionary and hands the binding a plain pointer. FDependencies is
    // declared before FReloadDBCMT, so it is also destroyed after it; keep that order.
    FDependencies = GetGridViewColumnBehaviorManager()->CreateColumnDependencyDictionary(&FDBC_Factory);
    FReloadDBCMT = std::make_unique<TGridViewFrameDBCMT>(
        this, FDBC_Factory.GetDBC<TDBC_Users>(), nullptr, UsersFrameColumns(), FDependencies.get());
    // The filter members are still null at this point. A window sets them through the SetFilter_
    // or SetFilterValue_ methods once the frame exists, and before its first reload.
    FReloadDBCMT->Filters().Add(f_UserIsActive, QStringLiteral("USER_ACTIVE"));
    FReloadDBCMT->Filters().Add(f_UserIsHidden, QStringLiteral("USER_HIDDEN"));
    FReloadDBCMT->Filters().Add(f_UserIsPublic, QStringLiteral("USER_PUBLIC"));
    FReloadDBCMT->SetOnRecordFilter([this](const TSQL_Record &ARecord) { return AcceptUser(ARecord); });
    FReloadDBCMT->AddDependentSystemColumns();
}

// Running reports are stopped first, while the grid and its data are still whole. The binding goes
// next, because its record filter captures this frame and its dependencies belong to it.
TfraUsers::~TfraUsers()
{
    if (GetBarReportManager())
        GetBarReportManager()->AbortAndWaitForControls();
    FReloadDBCMT.reset();
}

QString TfraUsers::GetConsolidatedName(int ARecordIndex) const
{
    if (ARecordIndex < 0)
        return QString();
    const Variant value
        = GetDataController()->GetValue(ARecordIndex, FPGVCColumnConsolidatedName->GridColumn->ItemIndex);
    return value.IsEmptyOrNull() ? QString() : value.ToString();
}

// A negative index and an empty id cell both give 0, so callers need a single test for "no user".
qint64 TfraUsers::RowUserID(int ARecordIndex) const
{
    if (ARecordIndex < 0)
        return 0;
    const Variant value = GetDataController()->GetValue(ARecordIndex, FPGVCColumnID->GridColumn->ItemIndex);
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

// Replaces any filter handed over earlier. The member is set before the value, so a change event
// fired by SetFilterValue already finds the new filter in place.
void TfraUsers::SetFilterValue_UserIsActive(TYesNoStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    f_UserIsActive = TBarMenuFilterView_YesNoStatus::AddHidden(GetBarReportManager());
    f_UserIsActive->SetFilterValue(AValue, AFire);
}

void TfraUsers::SetFilterValue_UserIsHidden(TYesNoStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    f_UserIsHidden = TBarMenuFilterView_YesNoStatus::AddHidden(GetBarReportManager());
    f_UserIsHidden->SetFilterValue(AValue, AFire);
}

void TfraUsers::SetFilterValue_UserIsPublic(TYesNoStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    f_UserIsPublic = TBarMenuFilterView_YesNoStatus::AddHidden(GetBarReportManager());
    f_UserIsPublic->SetFilterValue(AValue, AFire);
}

// Must run after the constructor, which creates the binding used here. The system columns are
// added again because the column set has just changed, while the filters still need USER_ACTIVE,
// USER_HIDDEN and USER_PUBLIC.
void TfraUsers::AdjustUserColumns(int AGroupCode)
{
    AdjustColumns(AGroupCode);
    FReloadDBCMT->AddDependentSystemColumns();
}

// When the base class declines the update, the actions are left alone too and the caller gets the
// same false.
bool TfraUsers::UpdateAllControls()
{
    if (!TfraCheckedGridViewFrame::UpdateAllControls())
        return false;
    FActionManager->UpdateAllControls(true, true);
    return true;
}

// Drops only records marked as deleted. Hidden or inactive users still go to the binding, where
// the filter views decide about them.
void TfraUsers::LoadUsers()
{
    FDBC_Factory.GetDBC<TDBC_Users>()->SendToListener(
        FReloadDBCMT->Listener(), [](TSQL_Record *ARecord) { return !ARecord->GetDeletedValue(); }, {});
}

// Both exclusions can apply at once. With FNotShowUserID at 21, user 21 is refused and user 7
// passes; at 0 this exclusion is off. If the context has no CurrentUserID function, the session's
// user stays in the list even when FNotShowCurrentUser is set.
bool TfraUsers::AcceptUser(const TSQL_Record &ARecord) const
{
    const qint64 id = ARecord.GetIdentityValue();
    if (FNotShowCurrentUser) {
        const TAdminScreensContext context = AdminScreensContext();
        if (context.CurrentUserID && id == context.CurrentUserID())
            return false;
    }
    return FNotShowUserID == 0 || id != FNotShowUserID;
}

// Handles one row and returns the text for the action view. A row without an id returns empty and
// writes nothing.
QString TfraUsers::HideAndDisable(int ARecordIndex)
{
    const qint64 id = RowUserID(ARecordIndex);
    if (id == 0)
        return QString();
    // The wizard comes before the write, so cancelling it leaves the user active and visible. With
    // false it also returns true, without a message, for a user on whom nothing depends.
    if (!ShowWizardBulkReassignUser(false, id))
        return QStringLiteral("You cancelled the deletion of this user");
    TDBC_UserRecord::HideAndInactivate(&FDBC_Factory, id, AdminSessionMutex(), this, nullptr);
    return QString();
}

} // namespace bcv
