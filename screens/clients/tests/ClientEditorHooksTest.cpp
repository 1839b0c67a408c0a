// The shell's client commands reach the client editor once the client screens are registered.
#include "app/CommandLineParameters.h"
#include "app/MainMenuCommands.h"
#include "screens/clients/ClientScreensRegistration.h"

#include <gtest/gtest.h>

using namespace bcv;

TEST(ClientEditorHooks, TheNewClientCommandAndClientLinksOpenTheEditor)
{
    RegisterClientScreens();
    EXPECT_TRUE(MainWindowOpenHooks().contains(QStringLiteral("aCustomersCreateCustomer")));
    EXPECT_TRUE(bool(CommandLineOpenHooks().OpenClient));
}
