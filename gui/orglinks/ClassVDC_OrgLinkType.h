// The relationship-type combo box: the live relationship types of one link kind, in table order.
#pragma once

#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "gui/inputs/ComboBoxView.h"

namespace bcv {

class TComboBoxView_OrgLinkType;

/// A fixed, unsorted list of the relationship types of FOrgEntityLinkKind (none for elkUnknown), read
/// from the workstation's relationship-type cache when the view builds. Owned by its view.
class TInputControlData_OrgLinkType : public TInputControlData
{
public:
    TInputControlData_OrgLinkType();

    /// A select-target view over the combo box, added to (and owned by) the manager.
    static TComboBoxView_OrgLinkType *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);

    TDBC_OrgEntityLinkKind OrgEntityLinkKind() const { return FOrgEntityLinkKind; }
    void SetOrgEntityLinkKind(TDBC_OrgEntityLinkKind AValue) { FOrgEntityLinkKind = AValue; }
    void AddListItems() override;

private:
    TDBC_OrgEntityLinkKind FOrgEntityLinkKind = elkUnknown;
};

class TComboBoxView_OrgLinkType : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;

    /// The kind whose types the list offers; set before the view is built.
    void SetOrgEntityLinkKind(TDBC_OrgEntityLinkKind AValue);
    /// The selected type's id; -1 when none is selected or input is pending.
    qint64 SelectedLinkTypeID();
};

} // namespace bcv
