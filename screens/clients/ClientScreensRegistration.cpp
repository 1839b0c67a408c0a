#include "screens/clients/ClientScreensRegistration.h"

#include "app/CommandLineParameters.h"
#include "app/MainMenuCommands.h"
#include "gui/VdcMainForm.h"
#include "screens/clients/ClassVDC_UserActionHistoryFilters.h"
#include "screens/clients/FormEditNote.h"
#include "screens/clients/FormEditNoteModal.h"
#include "screens/clients/FormSelectCustomers.h"
#include "screens/clients/FormViewCustomers.h"
#include "screens/clients/FormEditCustomer.h"

namespace bcv {

void RegisterClientScreens()
{
    RegisterEditNoteModalBehavior();
    CommandLineOpenHooks().OpenNote = [](qint64 AID) { ShowFormEditNote(AID); };
    RegisterUserActionHistoryFilterViews();
    TVdcMainForm::RegisterStandardFormBehavior<TfrmSelectCustomers>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
    MainWindowOpenHooks()[QStringLiteral("aCustomersViewCustomers")] = [] { ShowFormViewCustomers(); };
    // The client editor over the client table: the main window's new-client command and client links.
    MainWindowOpenHooks().insert(QStringLiteral("aCustomersCreateCustomer"), [] { ShowFormTicketsCreateCustomer(); });
    CommandLineOpenHooks().OpenClient = [](qint64 AID) { ShowFormTicketsEditCustomer(AID); };
}

} // namespace bcv
