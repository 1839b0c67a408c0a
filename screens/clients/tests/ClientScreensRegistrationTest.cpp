/*
 * Checks that RegisterScreens fills the process-wide hook and service tables through which the
 * client screens reach one another, and that it can run again without throwing. The entries are
 * tested for being set; none is called.
 */
#include "screens/ScreensRegistration.h"

#include "screens/clients/ClientEditorHooks.h"
#include "screens/clients/ClientEditorServices.h"
#include "screens/clients/FormEditNote.h"
#include "screens/clients/FrameUserActions.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

TEST(ClientScreensRegistration, ASecondCallDoesNothing)
{
    // Both tests register for themselves, so either can run alone or first.
    RegisterScreens();
    EXPECT_NO_THROW(RegisterScreens());
}

TEST(ClientScreensRegistration, JoinsTheListsTheEditorTheNotesAndTheHistory)
{
    RegisterScreens();
    const TClientEditorHooks &lists = ClientEditorHooks();
    EXPECT_TRUE(lists.CreateCustomer && lists.EditCustomer && lists.CreateCustomerModal && lists.EditCustomerModal);
    const TClientEditorServices &editor = ClientEditorServices();
    EXPECT_TRUE(editor.SelectCustomer && editor.ShowSecondaryCustomers);
    // A missing key gives an empty entry here, which fails the check.
    EXPECT_TRUE(editor.ListTabs.value(QStringLiteral("History")));
    EXPECT_TRUE(editor.ListTabs.value(QStringLiteral("Notes")));
    EXPECT_TRUE(NoteRelatedHooks().EditClient);
    EXPECT_TRUE(UserActionOpenHooks().EditNote);
}

} // namespace
} // namespace bcv
