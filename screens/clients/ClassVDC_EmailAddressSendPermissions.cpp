/*
 * Fills a combo box with the e-mail send permissions and converts between its item ids and the
 * permission enumeration. The control data supplies the captions through a callback, the view adds
 * a typed getter and setter, and Link creates both and hands the view to the manager.
 */
#include "screens/clients/ClassVDC_EmailAddressSendPermissions.h"

namespace bcv {

namespace {

QList<QString> SendPermissionCaptions()
{
    TStringObjectList items;
    TEmailAddressSendPermissionsHelper::FillStrings(items);
    QList<QString> captions;
    // Only the caption is kept and the paired value dropped. An item's id is its position, so
    // FillStrings has to list the permissions in ordinal order.
    for (const auto &item : items)
        captions << item.first;
    return captions;
}

} // namespace

TInputControlData_EmailAddressSendPermissions::TInputControlData_EmailAddressSendPermissions()
    : TInputControlData_CaptionList(ctSelectControl, QString(), &SendPermissionCaptions, -1, QString())
{ }

TComboBoxView_EmailAddressSendPermissions *TInputControlData_EmailAddressSendPermissions::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_EmailAddressSendPermissions>(
        AForm, std::make_unique<TInputControlData_EmailAddressSendPermissions>(), AComboBox, AInputControlManager));
}

TComboBoxView_EmailAddressSendPermissions::TComboBoxView_EmailAddressSendPermissions(QWidget *AForm,
    std::unique_ptr<TInputControlData_EmailAddressSendPermissions> AControlData, TComboBoxEdit *AComboBox,
    TInputControlManager *AInputControlManager)
    : TComboBoxView(AForm, AInputControlManager, AComboBox, std::move(AControlData))
{
    SetAllowUnselectedID(false);
    ControlData()->SetToBeSelectedID(TEmailAddressSendPermissionsHelper::GetDefault());
}

TEmailAddressSendPermissions TComboBoxView_EmailAddressSendPermissions::GetPersonEmailSend()
{
    const qint64 ordinal = GetID();
    // With no selection the id is -1, which is no ordinal, so the default is returned before
    // FromInt could see it.
    return ordinal < 0 ? TEmailAddressSendPermissionsHelper::GetDefault()
                       : TEmailAddressSendPermissionsHelper::FromInt(ordinal);
}

void TComboBoxView_EmailAddressSendPermissions::SetPersonEmailSend(
    TEmailAddressSendPermissions AValue, bool ATriggerEvents)
{
    SetID(TEmailAddressSendPermissionsHelper::ToInt(AValue), ATriggerEvents);
}

} // namespace bcv
