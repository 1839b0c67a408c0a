#include "screens/clients/ClientScreensRegistration.h"

#include "app/CommandLineParameters.h"
#include "app/MainMenuCommands.h"
#include "gui/VdcMainForm.h"
#include "screens/clients/ClassVDC_UserActionHistoryFilters.h"
#include "screens/clients/FormEditNote.h"
#include "screens/clients/FormEditNoteModal.h"
#include "screens/clients/FormSelectCustomers.h"
#include "screens/clients/FormViewCustomers.h"

namespace bcv {

void RegisterClientScreens()
{
    RegisterEditNoteModalBehavior();
    CommandLineOpenHooks().OpenNote = [](qint64 AID) { ShowFormEditNote(AID); };
    RegisterUserActionHistoryFilterViews();
    TVdcMainForm::RegisterStandardFormBehavior<TfrmSelectCustomers>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
    MainWindowOpenHooks()[QStringLiteral("aCustomersViewCustomers")] = [] { ShowFormViewCustomers(); };
}

} // namespace bcv
