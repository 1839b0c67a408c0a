// "View Clients" opened through the shell's command: active clients at first, the status filter
// changed on its menu, and the secondary-accounts list of a master client with its sentence.
#include "screens/clients/FormViewCustomers.h"

#include "app/MainMenuCommands.h"
#include "gui/InfoPanel.h"
#include "screens/ScreensRegistration.h"
#include "screens/clients/tests/ClientScreensTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Opens the clients window by the two ways the program offers, a main menu command and the routine
// for secondary accounts, and compares the rows and the panel sentence with the clients inserted
// before. New clients reach the shared records by polling, so a test first waits for its records,
// then opens the window, then polls again until the rows match. The windows belong to no test and
// are removed in TearDown.
class ViewClients : public ClientScreensDatabase
{
protected:
    void TearDown() override
    {
        // The windows are collected before any is deleted, because deleting changes the list being
        // walked. If one goes away together with another, its guarded pointer is null and the
        // delete does nothing.
        QList<QPointer<TfrmViewCustomers>> windows;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<TfrmViewCustomers *>(widget))
                windows << window;
        for (const QPointer<TfrmViewCustomers> &window : windows)
            delete window.data();
        ClientScreensDatabase::TearDown();
    }
    static QString Panel(TfrmViewCustomers &AWindow)
    {
        // Rebuilds the panel first, so the text belongs to the current filter and not to an
        // earlier state.
        AWindow.Customers()->UpdateInfoPanel();
        QStringList words;
        for (const QLabel *label : AWindow.InfoPanel()->Labels())
            words << label->text();
        return words.join(QLatin1Char(' '));
    }
    static QList<qint64> Ids(TfrmViewCustomers &AWindow)
    {
        QList<qint64> ids;
        AWindow.Customers()->GetDataIDs(ids);
        // Sorted by id, so the expected lists can be written in the order of insertion whatever
        // order the grid shows.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(ViewClients, OpensOnActiveClientsAndFollowsTheStatusFilter)
{
    const qint64 acme
        = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
    const qint64 idle
        = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Idle"))}, {"CUSTOMER_ACTIVE", Variant(false)}});
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Customers(FB).GetRecordIntf(idle)); }));
    RegisterScreens();
    ASSERT_TRUE(MainWindowOpenHooks().contains(QStringLiteral("aCustomersViewCustomers")));
    // Calls the hook the menu command would run, so the wiring is tested together with the window.
    // The window is then searched for among the top-level widgets.
    MainWindowOpenHooks()[QStringLiteral("aCustomersViewCustomers")]();
    TfrmViewCustomers *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<TfrmViewCustomers *>(widget))
            window = found;
    ASSERT_NE(window, nullptr);
    // Readiness alone is not enough, as rows may still be arriving, so the wait also asks for
    // exactly the active client.
    ASSERT_TRUE(PollUntil(*FB, [&] { return window->IsFormReady() && Ids(*window) == QList<qint64> {acme}; }))
        << Ids(*window).size();
    EXPECT_EQ(window->FFilters.CustomerStatus->GetFilterValue(), csfActive);
    EXPECT_TRUE(Panel(*window).startsWith(QStringLiteral("You are viewing all clients")))
        << Panel(*window).toStdString();

    // Widening the filter must bring in the inactive client without reopening the window.
    window->FFilters.CustomerStatus->SetFilterValue(csfAll, TBarMenuFilterView::fceYes);
    EXPECT_TRUE(PollUntil(*FB, [&] { return Ids(*window) == (QList<qint64> {acme, idle}); })) << Ids(*window).size();
}

TEST_F(ViewClients, SecondaryAccountsOfAMasterClient)
{
    const qint64 master
        = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
    // The link to the master is what puts this client on the list.
    const qint64 branch = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme North"))},
        {"CUSTOMER_ACTIVE", Variant(true)}, {"PRIMARY_CUSTOMER_ID", Variant(master)}});
    // An active client without that link: it would appear if the window listed all active clients.
    NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Other"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Customers(FB).GetRecordIntf(branch)); }));
    TfrmViewCustomers *window = ShowFormViewSecondaryCustomers(master);
    ASSERT_TRUE(PollUntil(*FB, [&] {
        // The master is listed together with its secondary account.
        return window->IsFormReady() && Ids(*window) == (QList<qint64> {master, branch});
    }));
    EXPECT_TRUE(Panel(*window).startsWith(
        QStringLiteral("You are viewing all secondary client accounts for client #%1: \"Acme\"").arg(master)))
        << Panel(*window).toStdString();
}

} // namespace
