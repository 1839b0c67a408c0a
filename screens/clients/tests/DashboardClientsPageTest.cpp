// The dashboard's clients page as the screens registration fills it: the clients grid of the active
// clients, loaded through the page, and the "New Referral" shortcut.
#include "app/dashboard/FrameDashboardHosted.h"
#include "app/dashboard/FrameDashboardShortcuts.h"
#include "screens/DashboardScreensRegistration.h"
#include "screens/clients/FrameCustomers.h"
#include "screens/clients/tests/ClientScreensTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

using DashboardClientsPage = ClientScreensDatabase;

// The registration runs before the page is built, because it supplies the frame that the page
// hosts. The page is then initialized and reloaded, and the grid is read back through its data
// ids.
TEST_F(DashboardClientsPage, TheClientsPageShowsTheActiveClientsGrid)
{
    const qint64 acme
        = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
    const qint64 idle
        = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Idle"))}, {"CUSTOMER_ACTIVE", Variant(false)}});
    // Once the inactive client is known to the shared records, its absence from the grid comes
    // from the filter and not from a late arrival.
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Customers(FB).GetRecordIntf(idle)); }));
    RegisterDashboardScreens();
    EXPECT_TRUE(DashboardShortcutHooks().contains(QStringLiteral("actActionsNewReferral")));

    TfraDashboardCustomers page(nullptr);
    // Empties the shared registries on leaving the test, also when an ASSERT returns early, so
    // that the registration made here does not leak into later tests.
    const struct TClear {
        ~TClear() { DashboardInnerFrameFactories().clear(), DashboardShortcutHooks().clear(); }
    } clear;
    auto *grid = dynamic_cast<TfraCustomers *>(page.GetBaseFrame());
    ASSERT_NE(grid, nullptr) << "the page hosts the clients grid";
    EXPECT_EQ(page.UnavailableLabel(), nullptr);
    page.SetInitialized(true);
    page.Reload();
    const auto ids = [&] {
        QList<qint64> values;
        grid->GetDataIDs(values);
        return values;
    };
    // The whole list is compared: a second row, or the inactive client in place of the active one,
    // would keep the wait from succeeding.
    ASSERT_TRUE(PollUntil(*FB, [&] { return grid->IsFrameLoaded() && ids() == QList<qint64> {acme}; })) << ids().size();
    EXPECT_EQ(page.GetItemCountInfo(), QStringLiteral("Items: 1"));
}

} // namespace
