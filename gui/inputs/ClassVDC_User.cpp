/*
 * Feeds user records from the TDBC_Users cache to combo boxes, list boxes and the user filter
 * menu. The Link functions build a view together with its control data and hand both to the
 * manager; the data then answers which records are listed and under which text. Input controls can
 * narrow the list by a role mask and add an unlisted user on request, while the menu's data leaves
 * out hidden users. A hidden filter view gets no control data.
 */
#include "gui/inputs/ClassVDC_User.h"

#include "security/ClassDBC_UserRecord.h"

namespace bcv {

namespace {

using TUserOf = TCachedRecordOf<TDBC_UserRecord, TDBC_Users>;

} // namespace

TInputControlData_User::TInputControlData_User(TControlTarget AControlTarget, const QString &ASelectText)
    : TCacheBoundData(AControlTarget, ASelectText)
{ }

TComboBoxView_User *TInputControlData_User::Link(QWidget *AForm, TInputControlManager *AInputControlManager,
    TComboBoxEdit *AComboBox, TControlTarget AControlTarget, const QString &ASelectText)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_User>(
        AForm, AInputControlManager, AComboBox, std::make_unique<TInputControlData_User>(AControlTarget, ASelectText)));
}

TListBoxView_User *TInputControlData_User::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TListBox *AListBox)
{
    return AInputControlManager->Add(std::make_unique<TListBoxView_User>(
        AForm, AInputControlManager, AListBox, std::make_unique<TInputControlData_User>(ctListControl, QString())));
}

QString TInputControlData_User::GetRecordItemText(const TSQL_Fields *ARecord)
{
    // TUserOf tests false when it holds no user for the row; the text then comes from the base
    // class.
    const TUserOf user(ARecord);
    return user ? user->GetName() : TControlData::GetRecordItemText(ARecord);
}

bool TInputControlData_User::AcceptRecord(const TSQL_Fields *ARecord)
{
    const qint64 id = RecordID(ARecord);
    // Tested before the hidden and role checks, so the user to be selected stays listed even when
    // hidden or outside the role mask. A ToBeSelectedID of 0 skips this shortcut.
    if (ToBeSelectedID() != 0 && id == ToBeSelectedID())
        return true;
    const TUserOf user(ARecord);
    if (!user || user->GetIsHidden())
        return false;
    // One shared bit is enough: with mask 6 a user of role mask 4 passes (4 & 6 = 4), one of role
    // mask 1 does not (1 & 6 = 0).
    return FUserRoleMask == 0 || (user->GetRoleMask() & FUserRoleMask) != 0;
}

int TInputControlData_User::AddMissingListItem(qint64 AID)
{
    IDBC_CacheRecord<TDBC_UserRecord> user = ValueDescriptorCache<TDBC_Users>()->GetRecordIntf(AID);
    if (!user)
        return -1;
    QString text = user->GetName();
    if (text.isEmpty())
        text = QStringLiteral("(unnamed)");
    if (user->GetIsHidden())
        text = QStringLiteral("*HIDDEN* ") + text;
    // Prepended last and so read first: a user with both marks shows as "*NOT ACTIVE* *HIDDEN*
    // Name".
    if (!user->GetIsActive())
        text = QStringLiteral("*NOT ACTIVE* ") + text;
    return AddListItem(text, AID);
}

QString TControlData_User::GetRecordItemText(const TSQL_Fields *ARecord)
{
    const TUserOf user(ARecord);
    return user ? user->GetName() : TControlData::GetRecordItemText(ARecord);
}

bool TControlData_User::AcceptRecord(const TSQL_Fields *ARecord)
{
    // A refusal by the base class stands, whatever the user record says.
    if (!TControlData::AcceptRecord(ARecord))
        return false;
    const TUserOf user(ARecord);
    return user && !user->GetIsHidden();
}

void TComboBoxView_User::SetUserRoleMask(qint32 AUserRoleMask)
{
    // Without control data of this type the mask is dropped and the list stays as it is.
    if (auto *data = dynamic_cast<TInputControlData_User *>(ControlData()))
        data->SetUserRoleMask(AUserRoleMask);
}

TBarMenuFilterView_User::TBarMenuFilterView_User(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_UserID(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    if (!IsHidden())
        SetControlData(std::make_unique<TControlData_User>());
    FMenuCaption = QStringLiteral("User");
}

TBarMenuFilterViewClass TBarMenuFilterView_User::ViewClass()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays valid
    // between calls.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_User>(
        QStringLiteral("TBarMenuFilterView_User"), TBarMenuFilterView_UserID::ViewClass());
    return info.get();
}

TBarMenuFilterView_User *TBarMenuFilterView_User::AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
    const QString &ANameFilter, TGridColumn *AColumn, qint64 AValueDefault, qint64 AValue, const QString &AAllItemsText)
{
    return AddEntityFilterView<TBarMenuFilterView_User>(
        ABarFilterManager, tbgmfUserID, ANameFilter, AFilterID, AColumn, true, AValueDefault, AValue, AAllItemsText);
}

TBarMenuFilterView_User *TBarMenuFilterView_User::AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
    const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText)
{
    return AddEntityFilterView<TBarMenuFilterView_User>(
        ABarFilterManager, tbgmfUserID, ANameFilter, AFilterID, AColumn, false, 0, 0, AAllItemsText);
}

TBarMenuFilterView_User *TBarMenuFilterView_User::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(
        std::make_unique<TBarMenuFilterView_User>(0, tbgmfUserID, ABarManager, nullptr, 0, nullptr, nullptr));
}

} // namespace bcv
