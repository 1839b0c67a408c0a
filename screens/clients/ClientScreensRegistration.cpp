#include "screens/clients/ClientScreensRegistration.h"

#include "app/MainMenuCommands.h"
#include "foundation/core/Exception.h"
#include "screens/clients/FormViewCustomers.h"

namespace bcv {

void RegisterClientScreens()
{
    MainWindowOpenHooks()[QStringLiteral("aCustomersViewCustomers")] = [] { ShowFormViewCustomers(); };
}

} // namespace bcv
