// The combo box that picks which e-mails may be sent to one e-mail address of a client or associate.
#pragma once

#include "datacache/ClassEmailAddressSendPermissions.h"
#include "gui/inputs/ClassVDC_EmailAuthMethod.h"

namespace bcv {

class TComboBoxView_EmailAddressSendPermissions;

/// The three permissions in ordinal order, the ordinal as the item's ID; no selection reads as -1.
class TInputControlData_EmailAddressSendPermissions : public TInputControlData_CaptionList
{
public:
    TInputControlData_EmailAddressSendPermissions();
    /// A select view over the combo box, added to (and owned by) the manager. The caller builds it.
    static TComboBoxView_EmailAddressSendPermissions *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);
};

/// Main thread. An empty selection is not allowed; a new list starts on pesSendExceptEmailCampaign.
class TComboBoxView_EmailAddressSendPermissions : public TComboBoxView
{
public:
    TComboBoxView_EmailAddressSendPermissions(QWidget *AForm,
        std::unique_ptr<TInputControlData_EmailAddressSendPermissions> AControlData, TComboBoxEdit *AComboBox,
        TInputControlManager *AInputControlManager);

    /// The chosen permission; pesSendExceptEmailCampaign while nothing is chosen. Waits for the build.
    TEmailAddressSendPermissions GetPersonEmailSend();
    void SetPersonEmailSend(TEmailAddressSendPermissions AValue, bool ATriggerEvents);
};

} // namespace bcv
