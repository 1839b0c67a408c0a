/*
 * Lists the users linked to one client and lets them be created, edited and deleted. The base grid
 * holds the master client's id, which must be set before a reload; DoReload then streams that
 * client's links to the base's transaction handler, and PassesFilter and UpdateLinkCells judge and
 * fill the rows. Create and edit run a dialog, check the result with ValidateLink and write;
 * delete hands a copy of the record to the write. The frame passes itself along with each write as
 * its origin.
 */
#include "screens/clients/FrameCustomerLinkUsers.h"

#include "datacache/DBC_Factory.h"
#include "gui/InfoPanel.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/orglinks/FormOrgEditLinkToUser.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"

namespace bcv {

namespace {

TAction *NewAction(QObject *AOwner, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    action->SetHint(ACaption);
    return action;
}

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

} // namespace

TfraCustomerLinkUsers::TfraCustomerLinkUsers(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : TfraOrgEntityLinkGridView(AOwner), FDBC_Factory(ADBC_Factory)
{
    setObjectName(QStringLiteral("fraCustomerLinkUsers"));
    SetLinkInfo(ADBC_Factory->GetDBC<TDBC_OrgLinkClientUser>());
    FInitialized = true;
    FColumnUserName = AddColumn(TGridValueType::String, QStringLiteral("User Name"), true, true, 150);

    SetStandardGridViewBehavior(QStringLiteral("client relationships"));
    SetCheckedMode(false, false);
    SetPopupMenuItemEnabledCheckedMode(false);
    SetPopupMenuItemCaptionCheckedMode(QStringLiteral("Select multiple users"));
    SetPopupMenuItemImageIndexCheckedMode(99);
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Client relationships"));
    SetPopupMenuItemVisiblePrint(true);

    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    FActCreate = NewAction(this, QStringLiteral("Create"));
    TVdcActionView::Link(FActionManager.get(), FActCreate, {})
        .SetActionInfo(QStringLiteral("create"), QStringLiteral("created"), QStringLiteral("client relationships"),
            QStringLiteral("client relationship"))
        .SetActionSmallImageIndex(150)
        .SetActionLargeImageIndex(159)
        .AddOnEnable([this] { return MasterID() != 0; })
        .SetOnExecute([this] { CreateLink(); });
    FActEdit = NewAction(this, QStringLiteral("Edit"));
    TGridViewFrameActionView::Link(FActionManager.get(), FActEdit, {})
        .SetActionInfo(QStringLiteral("edit"), QStringLiteral("edited"), QStringLiteral("client relationships"),
            QStringLiteral("client relationship"))
        .AddOnEnableSingleRecord()
        .SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
            EditLink(LinkIDOf(ARecordIndex));
            return QString();
        })
        .SetActionSmallImageIndex(152)
        .SetActionLargeImageIndex(161);
    FActDelete = NewAction(this, QStringLiteral("Delete"));
    TGridViewFrameActionView::Link(FActionManager.get(), FActDelete, {})
        .SetActionInfo(QStringLiteral("delete"), QStringLiteral("deleted"), QStringLiteral("client relationships"),
            QStringLiteral("client relationship"))
        .SetOnBatchConfirm(true)
        .SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
            DeleteLink(LinkIDOf(ARecordIndex));
            return QString();
        })
        .SetActionSmallImageIndex(151)
        .SetActionLargeImageIndex(160);

    SetOnReload([this](QObject *) { DoReload(); });
    SetOnAddLikeFilterColumns([this](const std::function<void(TGridColumn *)> &AAddColumn) {
        AAddColumn(ColumnLinkType());
        AAddColumn(FColumnUserName);
    });
}

TfraCustomerLinkUsers::~TfraCustomerLinkUsers() = default;

// ORG_ENTITY2_ID is the user side of the link; the client is the first side. A row without the
// field counts as user 0.
void TfraCustomerLinkUsers::UpdateLinkCells(int ARecordIndex, const IGridViewColumnRow &ARow)
{
    const qint64 user = ARow.TryIdByName(QStringLiteral("ORG_ENTITY2_ID"), 0);
    GetDataController()->SetValue(
        ARecordIndex, FColumnUserName->ItemIndex, Variant(Factory()->GetDBC<TDBC_Users>()->GetNameOrEmptyByID(user)));
}

// Answers from the snapshot while DoReload holds one, and otherwise from the users' cache. Id 0 is
// refused before either is asked. A user that is missing from the cache counts as not live, just
// like a deleted one.
bool TfraCustomerLinkUsers::IsLiveUser(qint64 AUserID) const
{
    if (AUserID == 0)
        return false;
    if (FLiveUsers)
        return FLiveUsers->contains(AUserID);
    IDBC_CacheRecord<TDBC_UserRecord> record = Factory()->GetDBC<TDBC_Users>()->GetRecordIntf(AUserID);
    return record && !record->GetDeletedValue();
}

// The tests run from left to right and stop at the first failure, so the user lookup comes last. A
// missing IS_DELETED field lets the row through, whereas a missing user id becomes 0 and
// IsLiveUser rejects it.
bool TfraCustomerLinkUsers::PassesFilter(const IGridViewColumnRow &ARow) const
{
    return MasterID() != 0 && TfraOrgEntityLinkGridView::PassesFilter(ARow)
        && !ARow.TryBoolByName(QStringLiteral("IS_DELETED"), false)
        && IsLiveUser(ARow.TryIdByName(QStringLiteral("ORG_ENTITY2_ID"), 0));
}

void TfraCustomerLinkUsers::CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup)
{
    // The old panel is destroyed before the new one is built, so two panels never exist side by
    // side. This frame owns the panel; SetInfoPanel receives just a plain pointer to it.
    FInfoPanel.reset();
    FInfoPanel = std::make_unique<TInfoPanel>(AForm, AInfoPanelLayoutGroup);
    SetInfoPanel(FInfoPanel.get(), QStringLiteral("You are viewing all user relationships."),
        QStringLiteral("{user relationships|user relationship|user relationships}"));
    FInfoPanel->SetGlyphType(TInfoPanel::gtInfo);
}

void TfraCustomerLinkUsers::DoReload()
{
    // A reload without a client is a mistake in the order of calls, so it throws instead of
    // showing an empty list.
    if (MasterID() == 0)
        throw Exception(QStringLiteral("Frame not initialized. Call method UpdateMasterID."));
    QSet<qint64> liveUsers;
    TDBC_Users &users = *Factory()->GetDBC<TDBC_Users>();
    // A snapshot taken while users are still loading would lack some of them, and their links
    // would be filtered out of the list.
    users.WaitForLoadingToComplete();
    users.Iterate([&](TDBC_UserRecord *AUser) {
        if (!AUser->GetDeletedValue())
            liveUsers.insert(AUser->GetIdentityValue());
    });
    FLiveUsers = std::move(liveUsers);
    // Clears the snapshot however the method ends, by return or by exception. If it stayed set,
    // IsLiveUser would go on answering from old data and would miss users added or deleted after
    // this reload.
    struct TReset {
        std::optional<QSet<qint64>> &Users;
        ~TReset() { Users.reset(); }
    } reset {FLiveUsers};
    const qint64 master = MasterID();
    // The snapshot must be set before this call and last until it returns, because rows are
    // filtered while the links are sent. The predicate does the coarse selection: records of this
    // client that are not deleted. It captures the id by value and touches nothing of the frame.
    Factory()->GetDBC<TDBC_OrgLinkClientUser>()->SendToListener(
        TDBC_MonitorListener(
            static_cast<TfraOrgEntityLinkGridView *>(this), &TfraOrgEntityLinkGridView::HandleLinkTransaction),
        [master](TSQL_Record *ARecord) {
            auto *link = dynamic_cast<TDBC_OrgLinkClientUserRecord *>(ARecord);
            return link && !link->GetDeletedValue() && link->GetClientID() == master;
        },
        {});
}

// CreateLink passes link id 0 and EditLink the id of the link being changed. The cache decides
// whether there is a conflict; this method only turns a refusal into a message and answers false,
// so the caller must not write.
bool TfraCustomerLinkUsers::ValidateLink(
    qint64 ALinkID, qint64 ALinkTypeID, TDateTime AFrom, TDateTime ATo, qint64 AUserID)
{
    TDBC_OrgLinkClientUser::TErrorType error = TDBC_OrgLinkClientUser::etNone;
    if (Factory()->GetDBC<TDBC_OrgLinkClientUser>()->ValidateNewLink(
            ALinkID, ALinkTypeID, AFrom, ATo, MasterID(), AUserID, error))
        return true;
    const QString opening = QStringLiteral("This client already has the relationship ")
        + Quoted(Factory()->GetDBC<TDBC_OrgEntityLinkTypes>()->GetLinkTypeText(ALinkTypeID));
    // An exact duplicate concerns the chosen user, who can therefore be named. Other refusals are
    // reported as a relationship held by a different user, without a name.
    if (error == TDBC_OrgLinkClientUser::etExactDuplicate)
        ShowErrorMessage(opening + QStringLiteral(" assigned to ")
            + Quoted(Factory()->GetDBC<TDBC_Users>()->GetNameOrEmptyByID(AUserID)) + QLatin1Char('.'));
    else
        ShowErrorMessage(opening + QStringLiteral(" assigned to another user."));
    return false;
}

void TfraCustomerLinkUsers::CreateLink()
{
    if (MasterID() == 0)
        return;
    TDateTime from = 0;
    TDateTime to = 0;
    qint64 type = 0;
    qint64 user = 0;
    // The dialog fills user, type and the two dates through references. Cancel leaves before
    // validation, so nothing is checked or written.
    if (!EditOrgLinkToUser(*Factory(), QStringLiteral("Create relationship to a user"),
            QStringLiteral("You are creating a relationship between the client and your users."), elkClientUser, user,
            type, 0, from, to))
        return;
    if (!ValidateLink(0, type, from, to, user))
        return;
    TDBC_OrgLinkClientUserRecord::CreateNewLink(Factory(), type, from, to, MasterID(), user, this);
}

void TfraCustomerLinkUsers::EditLink(qint64 ALinkID)
{
    IDBC_CacheRecord<TDBC_OrgLinkClientUserRecord> link
        = Factory()->GetDBC<TDBC_OrgLinkClientUser>()->GetRecordIntf(ALinkID);
    // The link may have gone since the grid row was drawn, or lack one of its two sides; in either
    // case the command quietly does nothing.
    if (!link || link->GetClientID() == 0 || link->GetUserID() == 0)
        return;
    // The values are copied out while the record is held, because it is released before the dialog
    // opens. The client is kept as well and written back unchanged, as the dialog offers no choice
    // of client.
    TDateTime from = link->GetValidityFromDate();
    TDateTime to = link->GetValidityToDate();
    qint64 type = link->GetLinkTypeID();
    qint64 user = link->GetUserID();
    const qint64 client = link->GetClientID();
    link = {}; // the dialog must not hold the cache's lock
    if (!EditOrgLinkToUser(*Factory(), QStringLiteral("Edit relationship to a user"),
            QStringLiteral("You are editing an existing relationship between the client and your users."),
            elkClientUser, user, type, 0, from, to))
        return;
    if (!ValidateLink(ALinkID, type, from, to, user))
        return;
    TDBC_OrgLinkClientUserRecord::Update(Factory(), ALinkID, type, from, to, client, user, this);
}

void TfraCustomerLinkUsers::DeleteLink(qint64 ALinkID)
{
    IDBC_CacheRecord<TDBC_OrgLinkClientUserRecord> link
        = Factory()->GetDBC<TDBC_OrgLinkClientUser>()->GetRecordIntf(ALinkID);
    if (!link)
        return;
    // The write needs a record of its own that outlives the cache reference, which is given up on
    // the next line. Ownership moves from the copy's own pointer into this one, and from there
    // into the delete.
    std::unique_ptr<TDBC_Record> copy(static_cast<TDBC_Record *>(link->GetCopy().release()));
    link = {};
    // Forked: the write's job takes the row over.
    TDBC_Record::NotifyDBC_Delete(std::move(copy), this);
}

} // namespace bcv
