/*
 * Fills a combo box with the relationship types of one link kind. The view passes the kind to its
 * data object, which reads the matching types from a shared cache when the items are added, so the
 * kind has to be set before that.
 */
#include "gui/orglinks/ClassVDC_OrgLinkType.h"

#include "gui/ValueDescriptorCaches.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"

namespace bcv {

TInputControlData_OrgLinkType::TInputControlData_OrgLinkType() : TInputControlData(ctSelectControl)
{
    FSortItemList = false;
}

TComboBoxView_OrgLinkType *TInputControlData_OrgLinkType::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_OrgLinkType>(
        AForm, AInputControlManager, AComboBox, std::make_unique<TInputControlData_OrgLinkType>()));
}

void TInputControlData_OrgLinkType::AddListItems()
{
    // With no kind chosen the list stays empty and the cache is not touched.
    if (FOrgEntityLinkKind == elkUnknown)
        return;
    TStringObjectList types;
    ValueDescriptorCache<TDBC_OrgEntityLinkTypes>()->Populate(types, FOrgEntityLinkKind);
    for (const auto &[text, id] : types)
        AddListItem(text, id);
}

void TComboBoxView_OrgLinkType::SetOrgEntityLinkKind(TDBC_OrgEntityLinkKind AValue)
{
    // The cast is unchecked: the view must hold the data type that Link gives it. Only the kind is
    // stored; existing items are not refilled.
    static_cast<TInputControlData_OrgLinkType *>(ControlData())->SetOrgEntityLinkKind(AValue);
}

qint64 TComboBoxView_OrgLinkType::SelectedLinkTypeID()
{
    // While input is pending the id is not read, even if one is present.
    if (IsInputPending() || !HasID())
        return -1;
    return GetID();
}

} // namespace bcv
