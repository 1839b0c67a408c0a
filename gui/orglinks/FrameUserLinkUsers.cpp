/*
 * Shows who stands above and below one user. In a user-user link the first entity is the superior
 * and the second the subordinate; the name columns, the commands and the dialog texts all follow
 * that order. A reload sends the cached links through the change-log handler of the base frame, so
 * loaded and later changed rows reach the grid by one path and get their names in UpdateLinkCells.
 * The commands ask through the dialog, validate and then write through the link record class; they
 * do not touch grid rows themselves. SetUserID must come before a reload.
 */
#include "gui/orglinks/FrameUserLinkUsers.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "gui/InfoPanel.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/orglinks/FormOrgEditLinkToUser.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "records/CachedRecordHelpers.h"
#include "records/offices/ClassDBC_OrgLinkUsers.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"

#include <QSet>

namespace bcv {

namespace {

// The role words stand in the middle of captions and messages, so they are lower case. AddLink and
// EditFocusedLink hold references to them, which stay valid because the strings live as long as
// the program.
const QString kSuperior = QStringLiteral("superior");
const QString kSubordinate = QStringLiteral("subordinate");
const QString kNounPlural = QStringLiteral("superiors or subordinates");
const QString kNounSingle = QStringLiteral("superior or subordinate");

} // namespace

// Builds the columns, the popup menu and the actions, and leaves the grid empty until a reload. A
// null factory skips the subscription, and SetUserID then leaves the description empty.
TfraUserLinkUsers::TfraUserLinkUsers(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : TfraOrgEntityLinkGridView(AOwner), FDBC_Factory(ADBC_Factory)
{
    if (FDBC_Factory)
        SetLinkInfo(FDBC_Factory->GetDBC<TDBC_OrgLinkUsers>());
    // The name columns are added by this frame because the link row carries ids only;
    // UpdateLinkCells fills them.
    FColumnUserSuperiorName = AddColumn(TGridValueType::String, QStringLiteral("Superior Name"), true, true, 150);
    FColumnUserSubordinateName = AddColumn(TGridValueType::String, QStringLiteral("Subordinate Name"), true, true, 150);
    SetStandardGridViewBehavior(QStringLiteral("users"));
    SetCheckedMode(false, false);
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Users"));
    SetPopupMenuItemVisiblePrint(true);
    SetPopupMenuItemEnabledCheckedMode(false);
    SetPopupMenuItemImageIndexCheckedMode(99);
    SetOnAddLikeFilterColumns([this](const std::function<void(TGridColumn *)> &AAddColumn) {
        AAddColumn(ColumnLinkType());
        AAddColumn(FColumnUserSuperiorName);
        AAddColumn(FColumnUserSubordinateName);
    });
    // Used twice: directly below for the first display, and in the handler that restores the
    // default columns. The handler takes a copy of the lambda, which captures nothing but the
    // frame, so it stays usable after the constructor returns.
    const auto showDefaultColumns = [this] {
        for (TGridColumn *column : {ColumnLinkType(), ColumnLinkValidityFromDate(), ColumnLinkValidityToDate()})
            column->Visible = false;
        FColumnUserSuperiorName->Visible = true;
        FColumnUserSubordinateName->Visible = true;
    };
    showDefaultColumns();
    SetOnSetDefaultGridColumns([this, showDefaultColumns](TfraGridViewFrame *) {
        showDefaultColumns();
        // The Visible flags are plain assignments here, so the view is told afterwards that its
        // columns changed.
        GetTableView()->NotifyColumnsChanged();
    });
    SetOnReload([this](QObject *) { LoadLinks(); });

    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    int popupIndex = 0;
    // Each call takes the next menu position, so the order of the Link statements below is the
    // order of the menu: superior 0, subordinate 1, edit 2, delete 3. The test for 3 ties the
    // separator to the last command and must move when a command is added. Capturing the counter
    // by reference works because the lambda is used only inside the constructor.
    const auto popupButton = [this, &popupIndex](const QString &AName) {
        auto *button = new TBarButton(BarManager());
        button->setObjectName(AName);
        // The four commands lead the menu, a separator after the last.
        const int index = popupIndex++;
        AddPopupMenuItem(button, index, false, index == 3);
        return button;
    };
    // A new link needs the listed user as its fixed side, so both add commands stay disabled while
    // the user id is 0.
    const auto canAdd = TVdcActionView::TEnabler([this] { return CanEnableFrameOwnerControls() && UserID() != 0; });
    actUserLinkUsersCreateSuperior = new TAction(this);
    actUserLinkUsersCreateSuperior->SetCaption(QStringLiteral("Add Superior..."));
    TVdcActionView::Link(FActionManager.get(), actUserLinkUsersCreateSuperior, {popupButton("barbCreateSuperior")})
        .AddOnEnable(canAdd)
        .SetOnExecute([this] { AddLink(rlSuperior); });
    actUserLinkUsersCreateSubordinate = new TAction(this);
    actUserLinkUsersCreateSubordinate->SetCaption(QStringLiteral("Add Subordinate..."));
    TVdcActionView::Link(
        FActionManager.get(), actUserLinkUsersCreateSubordinate, {popupButton("barbCreateSubordinate")})
        .AddOnEnable(canAdd)
        .SetOnExecute([this] { AddLink(rlSubordinate); });

    FEditAction = &TGridViewFrameActionView::Link(FActionManager.get(), {popupButton("barbEditLink")});
    FEditAction->SetActionInfo(QStringLiteral("edit"), QStringLiteral("edited"), kNounPlural, kNounSingle);
    FEditAction->SetActionSmallImageIndex(152);
    FEditAction->SetActionLargeImageIndex(161);
    FEditAction->AddOnEnableSingleRecord();
    // The record index is ignored: editing works on the focused row, and the action is limited to
    // a single record. Deleting, below, uses the index it is given.
    FEditAction->SetOnExecute([this](int, TStdPooledThread *) {
        EditFocusedLink();
        return QString();
    });
    FDeleteAction = &TGridViewFrameActionView::Link(FActionManager.get(), {popupButton("barbDeleteLink")});
    FDeleteAction->SetActionInfo(QStringLiteral("delete"), QStringLiteral("deleted"), kNounPlural, kNounSingle);
    FDeleteAction->SetActionSmallImageIndex(151);
    FDeleteAction->SetActionLargeImageIndex(160);
    FDeleteAction->SetOnBatchConfirm(true);
    FDeleteAction->SetOnExecute([this](int ARecordIndex, TStdPooledThread *) { return DeleteLink(ARecordIndex); });
    // Moving the focus to another row updates the controls, so that the enabled state of the
    // actions follows the row.
    SetOnDataRowFocus([this](const QModelIndex &) { UpdateAllControls(); });
    // Set last on purpose. SetLinkInfo has already subscribed the frame, and a change-log row
    // handled earlier could reach UpdateLinkCells before the name columns exist.
    FInitialized = true;
}

// The action manager goes first, while the actions and buttons it links are still alive: they are
// children of Qt objects and are deleted later, by the base destructors.
TfraUserLinkUsers::~TfraUserLinkUsers()
{
    FActionManager.reset();
    FOwnInfoPanel.reset();
}

void TfraUserLinkUsers::SetUserID(qint64 AUserID)
{
    // The id is kept only as the base frame's dual id, which matches either side of a link, so
    // superiors and subordinates are listed together. UserID reads it back from there.
    SetDualID(AUserID);
    // The description is a text taken at this moment for captions and messages. It does not follow
    // a later rename until SetUserID is called again.
    FUserDescription = AUserID == 0 || !FDBC_Factory
        ? QString()
        : TDBC_UserRecord::GetUserDescription(FDBC_Factory, AUserID, true, false);
}

void TfraUserLinkUsers::CreateInfoPanel(QWidget *AForm, QFrame *AGroup, const QString &AEntityName)
{
    // Detaches the base frame from the current panel first, because on a second call the
    // assignment below deletes that panel.
    SetInfoPanel(nullptr, QString(), QString());
    FOwnInfoPanel = std::make_unique<TInfoPanel>(AForm, AGroup);
    FInfoPanel = FOwnInfoPanel.get();
    SetInfoPanel(FInfoPanel, QStringLiteral("You are viewing the superiors and subordinates for this ") + AEntityName,
        QStringLiteral("{superiors and subordinates|superiors and subordinates|superiors and subordinates}"));
}

bool TfraUserLinkUsers::UpdateAllControls()
{
    const bool result = TfraOrgEntityLinkGridView::UpdateAllControls();
    // The manager is null until the constructor has created it and again once the destructor has
    // reset it, and the controls may be updated at those times too.
    if (FActionManager)
        FActionManager->UpdateAllControls(CanEnableFrameOwnerControls(), IsFrameActuallyVisible());
    return result;
}

// Turns the two ids of the link row into names from the users cache. An id column that is missing
// from the row counts as 0, and an id without a name gives an empty cell.
void TfraUserLinkUsers::UpdateLinkCells(int ARecordIndex, const IGridViewColumnRow &ARow)
{
    TDBC_Users &users = *FDBC_Factory->GetDBC<TDBC_Users>();
    TGridDataController *data = GetDataController();
    data->SetValue(ARecordIndex, FColumnUserSuperiorName->ItemIndex,
        Variant(users.GetNameOrEmptyByID(ARow.TryIdByName(QStringLiteral("ORG_ENTITY1_ID"), 0))));
    data->SetValue(ARecordIndex, FColumnUserSubordinateName->ItemIndex,
        Variant(users.GetNameOrEmptyByID(ARow.TryIdByName(QStringLiteral("ORG_ENTITY2_ID"), 0))));
}

void TfraUserLinkUsers::LoadLinks()
{
    if (UserID() == 0)
        throw Exception(QStringLiteral("Frame TfraUserLinkUsers was not initialized. Call method SetUserID."));
    // The live users are read first, so that the filter running under the links' lock takes no other lock.
    QSet<qint64> liveUsers;
    TDBC_Users &users = *FDBC_Factory->GetDBC<TDBC_Users>();
    // Without this wait the set could miss users still being loaded, and the filter below would
    // drop their links.
    users.WaitForLoadingToComplete();
    users.Iterate([&](TDBC_UserRecord *AUser) {
        if (!AUser->GetIsDeleted())
            liveUsers.insert(AUser->GetIdentityValue());
    });
    auto &links = *FDBC_Factory->GetDBC<TDBC_OrgLinkUsers>();
    // The handler is a method of the base frame, so the object is cast to the same class as the
    // member pointer.
    links.SendToListener(TDBC_MonitorListener(static_cast<TfraOrgEntityLinkGridView *>(this),
                             &TfraOrgEntityLinkGridView::HandleLinkTransaction),
        [liveUsers](TSQL_Record *ARecord) {
            auto *link = dynamic_cast<TDBC_OrgLinkUsersRecord *>(ARecord);
            return link && !link->GetDeletedValue() && link->GetEntity1_ID() != 0 && link->GetEntity2_ID() != 0
                && liveUsers.contains(link->GetEntity1_ID()) && liveUsers.contains(link->GetEntity2_ID());
        },
        {});
}

// With "user A" listed, "user B" chosen and the role superior, a duplicate reads "The user A
// already has this superior user B." and a mirrored one "The superior user B is already a
// subordinate." The function is static and uses only its arguments.
QString TfraUserLinkUsers::ValidationMessage(int AErrorType, const QString &AUserDescription, const QString &ARole,
    const QString &AOther, const QString &AChosenUser)
{
    switch (AErrorType) {
    case TDBC_OrgLinkUsers::etDuplicate:
        return QStringLiteral("The ") + AUserDescription + QStringLiteral(" already has this ") + ARole
            + QLatin1Char(' ') + AChosenUser + QLatin1Char('.');
    case TDBC_OrgLinkUsers::etMirrorDuplicate:
        return QStringLiteral("The ") + ARole + QLatin1Char(' ') + AChosenUser + QStringLiteral(" is already a ")
            + AOther + QLatin1Char('.');
    case TDBC_OrgLinkUsers::etHasSuperior:
        return QStringLiteral("The ") + AUserDescription + QStringLiteral("  already has a superior.");
    case TDBC_OrgLinkUsers::etShortCircuit:
        return QStringLiteral("The ") + AUserDescription
            + QStringLiteral(" cannot be a subordinate and superior at the same time.");
    default:
        return QString();
    }
}

// AFirst and ASecond are in stored order, superior first, and go to the check; the role words and
// the chosen user serve only the message. When this answers false the message has already been
// shown, so callers just return.
bool TfraUserLinkUsers::ValidateLink(qint64 AOrgLinkID, qint64 ALinkTypeID, TDateTime AFromDate, TDateTime AToDate,
    qint64 AFirst, qint64 ASecond, const QString &ARole, const QString &AOther, qint64 AChosenUserID)
{
    TDBC_OrgLinkUsers::TErrorType error = TDBC_OrgLinkUsers::etNone;
    if (FDBC_Factory->GetDBC<TDBC_OrgLinkUsers>()->ValidateNewLink(
            AOrgLinkID, ALinkTypeID, AFromDate, AToDate, AFirst, ASecond, error))
        return true;
    const QString message = ValidationMessage(error, FUserDescription, ARole, AOther,
        TDBC_UserRecord::GetUserDescription(FDBC_Factory, AChosenUserID, true, false));
    if (message.isEmpty())
        return true;
    ShowErrorMessage(message);
    return false;
}

// The listed user takes the side opposite to the role. With user 7 listed and 9 chosen, adding a
// superior stores 9 as first and 7 as second; adding a subordinate stores 7 first and 9 second.
void TfraUserLinkUsers::AddLink(TRole ARole)
{
    const QString &role = ARole == rlSuperior ? kSuperior : kSubordinate;
    const QString &other = ARole == rlSuperior ? kSubordinate : kSuperior;
    qint64 chosenUserID = 0;
    qint64 linkTypeID = 0;
    TDateTime fromDate = 0;
    TDateTime toDate = 0;
    // The dialog fills the chosen user, the type and the dates in place. When it answers false,
    // nothing is validated or written.
    if (!EditOrgLinkToUser(*FDBC_Factory,
            QStringLiteral("Create the ") + role + QStringLiteral(" for ") + FUserDescription,
            QStringLiteral("You are creating the ") + role + QStringLiteral(" for ") + FUserDescription
                + QLatin1Char('.'),
            elkUsers, chosenUserID, linkTypeID, UserID(), fromDate, toDate))
        return;
    const qint64 first = ARole == rlSuperior ? chosenUserID : UserID();
    const qint64 second = ARole == rlSuperior ? UserID() : chosenUserID;
    // Link id 0 tells the validation that no stored link is being edited.
    if (!ValidateLink(0, linkTypeID, fromDate, toDate, first, second, role, other, chosenUserID))
        return;
    TDBC_OrgLinkUsersRecord::CreateNewLink(FDBC_Factory, linkTypeID, fromDate, toDate, first, second, this);
}

void TfraUserLinkUsers::EditFocusedLink()
{
    const qint64 linkID = GetFocusedDataRowID();
    // Works on a copy, so the cached record is not held while the dialog is open. There is nothing
    // to edit when the focused id has no cached record.
    std::unique_ptr<TDBC_OrgLinkUsersRecord> link
        = CopyOfCachedRecord<TDBC_OrgLinkUsersRecord>(*FDBC_Factory->GetDBC<TDBC_OrgLinkUsers>(), linkID);
    if (!link)
        return;
    // The side of the listed user decides the role of the other one. For a link from 7 to 9 with 7
    // listed, 9 is edited as the subordinate; with 9 listed, 7 is edited as the superior.
    const bool isFirst = link->GetEntity1_ID() == UserID();
    if (isFirst && link->GetEntity2_ID() == 0)
        return;
    qint64 otherUserID = isFirst ? link->GetEntity2_ID() : link->GetEntity1_ID();
    const QString &role = isFirst ? kSubordinate : kSuperior;
    const QString &other = isFirst ? kSuperior : kSubordinate;
    // Includes the word "for", so that captions end cleanly when there is no description.
    const QString forUser = FUserDescription.isEmpty() ? QString() : QStringLiteral(" for ") + FUserDescription;
    qint64 linkTypeID = link->GetLinkTypeID();
    TDateTime fromDate = link->GetValidityFromDate();
    TDateTime toDate = link->GetValidityToDate();
    if (!EditOrgLinkToUser(*FDBC_Factory, QStringLiteral("Edit the ") + role + forUser,
            QStringLiteral("You are editing the ") + role + forUser + QLatin1Char('.'), elkUsers, otherUserID,
            linkTypeID, UserID(), fromDate, toDate))
        return;
    // Puts the pair back in stored order, because the dialog may have replaced the other user. If
    // 7 is listed first and 9 is changed to 12, the link becomes 7 to 12.
    const qint64 first = isFirst ? UserID() : otherUserID;
    const qint64 second = isFirst ? otherUserID : UserID();
    if (!ValidateLink(linkID, linkTypeID, fromDate, toDate, first, second, role, other, otherUserID))
        return;
    TDBC_OrgLinkUsersRecord::Update(FDBC_Factory, linkID, linkTypeID, fromDate, toDate, first, second, this);
}

// Runs for the row index supplied by the delete action. A negative index or a link no longer in
// the cache is passed over, and the result is an empty string in each case.
QString TfraUserLinkUsers::DeleteLink(int ARecordIndex)
{
    if (ARecordIndex < 0)
        return QString();
    std::unique_ptr<TDBC_OrgLinkUsersRecord> link = CopyOfCachedRecord<TDBC_OrgLinkUsersRecord>(
        *FDBC_Factory->GetDBC<TDBC_OrgLinkUsers>(), RecordID(ARecordIndex));
    if (link)
        link->NotifyDBC_Delete(this);
    return QString();
}

} // namespace bcv
