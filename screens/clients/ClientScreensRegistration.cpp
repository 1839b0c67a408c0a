#include "screens/clients/ClientScreensRegistration.h"

#include "app/CommandLineParameters.h"
#include "app/MainMenuCommands.h"
#include "screens/clients/FormEditCustomer.h"

namespace bcv {

void RegisterClientScreens()
{
    // The client editor over the client table: the main window's new-client command and client links.
    MainWindowOpenHooks().insert(QStringLiteral("aCustomersCreateCustomer"), [] { ShowFormTicketsCreateCustomer(); });
    CommandLineOpenHooks().OpenClient = [](qint64 AID) { ShowFormTicketsEditCustomer(AID); };
}

} // namespace bcv
