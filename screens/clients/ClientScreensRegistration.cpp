#include "screens/clients/ClientScreensRegistration.h"

#include "app/MainMenuCommands.h"
#include "screens/clients/ClassVDC_UserActionHistoryFilters.h"
#include "screens/clients/FormViewCustomers.h"

namespace bcv {

void RegisterClientScreens()
{
    RegisterUserActionHistoryFilterViews();
    MainWindowOpenHooks()[QStringLiteral("aCustomersViewCustomers")] = [] { ShowFormViewCustomers(); };
}

} // namespace bcv
