/*
 * Runs the GUI start-up registrations one by one behind a flag, so repeated calls have no effect.
 * The main form services come first, then the behaviours of the individual windows, and last the
 * handler that passes the message of a failed command to ShowErrorMessage.
 */
#include "gui/session/GuiFoundation.h"

#include "gui/FormEnterLoginPassword.h"
#include "gui/FormInputText.h"
#include "gui/FormWizardBase.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/customfields/FormCustomFieldEditInstance.h"
#include "gui/grids/FormEditGUIReport.h"
#include "gui/grids/FormGridViewBase.h"
#include "gui/grids/VdcDlgListBox.h"
#include "gui/grids/frmLongOperation.h"
#include "gui/orglinks/FormOrgEditLinkToUser.h"
#include "gui/orglinks/FormSelectCustomer2.h"
#include "platform/widgets/Action.h"

namespace bcv {

void RegisterGuiFoundation()
{
    static bool registered = false;
    if (registered)
        return;
    // The flag is set before the first registration, so a call made from inside one of them
    // returns at once. For the same reason, a registration that throws is not tried again by a
    // later call.
    registered = true;
    TVdcMainForm::RegisterMainFormServices();
    RegisterMessageBoxBehavior();
    RegisterWizardBaseBehavior();
    RegisterInputTextBehavior();
    RegisterCustomFieldEditInstanceBehavior();
    RegisterGridViewBaseBehavior();
    RegisterBarManagerBaseBehaviors();
    RegisterEnterLoginPasswordBehavior();
    RegisterListBoxFormBehavior();
    RegisterEditGUIReportBehavior();
    RegisterOrgEditLinkToUserBehavior();
    RegisterSelectCustomer2Behavior();
    // Exceptions of clicked commands end in the error box.
    SetCommandErrorHandler([](const QString &AMessage) { ShowErrorMessage(AMessage); });
}

} // namespace bcv
