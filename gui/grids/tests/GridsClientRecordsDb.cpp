// The client records seen from the grids, against the server: the client state menu writes through the
// client record (a deleted client is undeleted with the state chosen) and follows the written state; a
// status counter counts a cache and follows the other workstation's writes.
#include "gui/grids/ClassBarMenuFilterViewCounterHelpers.h"
#include "gui/grids/ClassBarMenuView_ActionList.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/ValueDescriptorCaches.h"
#include "platform/widgets/Action.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Holds the menu, bar and action managers for a client state menu, and the helpers that run one
// command to its end and read back what the server stored.
class ClientStateMenu : public ClientRecordsDatabase
{
protected:
    QString Stored() const
    {
        // Gives "active|deleted" of the first customer, for example "1|0" for a live active one.
        // The tests rely on there being a single client.
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CUSTOMER_ACTIVE, CUSTOMER_DELETED) FROM TT_CUSTOMERS"))
            .value(0);
    }
    // The order counts: the actions are refreshed before their enabled state is checked, both
    // waits let the writes finish, and the queue is then processed so that what was posted to this
    // thread has run before the caller looks. A failed ASSERT leaves only this helper, not the
    // calling test.
    void Run(TBarMenuView_RecordStatus *AView, int ACommand)
    {
        Actions.UpdateAllControls(true, true);
        ASSERT_TRUE(AView->Command(ACommand)->Action()->isEnabled()) << ACommand;
        AView->Command(ACommand)->Action()->Execute();
        AView->WaitForWrites();
        WaitForWrites();
        Bars.Synchronizer()->ProcessQueue(false);
    }

    TBarManager BarItems;
    TBarMenuManager Bars;
    TVdcActionManager Actions;
};

} // namespace

TEST_F(ClientStateMenu, CommandsWriteTheClientAndUndeleteWithTheChosenState)
{
    const qint64 id = NewClient({{"CUSTOMER_TP_LAST_NAME", Variant(QStringLiteral("Smith"))}});
    ASSERT_GT(id, 0);
    QStringList errors;
    // The handler writes into a local list, so the previous one has to be back in place before the
    // test ends.
    const TCommandErrorHandler previous
        = SetCommandErrorHandler([&errors](const QString &AMessage) { errors << AMessage; });
    TRecordStatusContext context {FA, [this] { return Session(); }, this};
    TBarMenuView_RecordStatus *view
        = TBarMenuView_CustomerStatus::Link(&Bars, new TBarSubItem(&BarItems), &Actions, context);
    view->Build();
    QList<int> shown;
    // Only the commands are recorded: the ShowStatus call below sets the starting state without
    // adding an entry, so five commands give exactly five states.
    TBarMenuView_CustomerStatus::SetOnStatusChange(view, [&](TCustomerStatus AStatus) { shown << int(AStatus); });
    view->SetRecordID(id);
    view->ShowStatus(csActive);

    // The steps build on each other, each starting from the row the one before left. Deleting also
    // clears the active flag: the fourth step turns "1|0" into "0|1".
    const struct {
        int Command;
        const char *Stored;
    } steps[] = {
        {1, "0|0"}, // inactivate
        {2, "0|1"}, // delete
        {0, "1|0"}, // activate a deleted client: undeleted as active
        {2, "0|1"}, {1, "0|0"}, // inactivate a deleted client: undeleted as inactive
    };
    for (const auto &s : steps) {
        Run(view, s.Command);
        EXPECT_EQ(Stored(), QLatin1String(s.Stored)) << "command " << s.Command;
    }
    EXPECT_EQ(shown, QList<int>({1, 2, 0, 2, 1}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    SetCommandErrorHandler(previous);
}

TEST_F(ClientStateMenu, ServicesCounterCountsTheCacheAndFollowsTheOtherWorkstation)
{
    const ISQL_FrameWorkSessionMutexPtr session = Session();
    const qint64 books = TDBC_ServicesProvidedRecord::CreateNewServicesProvided(
        FA, QStringLiteral("Bookkeeping"), session, this, nullptr);
    WaitForWrites();
    // The service has to reach B's cache first, since the counter counts that cache and not the
    // server's table.
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Services(FB).GetRecordIntf(books)); }));

    // The counter lives on workstation B; A writes.
    SetValueDescriptorFactory(FB);
    TBarMenuFilterManager filters;
    auto *status = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&filters);
    // With fceNo the filter is set without starting a count; the single entry in shown comes from
    // RunCounter.
    status->SetFilterValue(dnfNonDeleted, TBarMenuFilterView::fceNo);
    QList<int> shown;
    TCounterDBCMT *counter = TBarMenuFilterView_DeletedNonDeletedStatusCounterHelper::AddServicesProvidedCounter(
        status, [&shown](int ACount) { shown << ACount; });
    EXPECT_TRUE(counter->IsDBCMTEnabled()) << "from schema 201";
    counter->RunCounter();
    EXPECT_EQ(shown, QList<int>({1})) << "counted over the cache at once";

    const qint64 payroll
        = TDBC_ServicesProvidedRecord::CreateNewServicesProvided(FA, QStringLiteral("Payroll"), session, this, nullptr);
    WaitForWrites();
    // RunCounter is not called again: polling B brings in A's write, and the counter reports by
    // itself, first 2 with Payroll and then 1 after its deletion.
    ASSERT_TRUE(PollUntil(*FB, [&] { return shown.last() == 2; }));
    // The record is only marked as deleted and stays in the cache, which is why the filter for
    // deleted services finds it below.
    TDBC_ServicesProvidedRecord::DeleteServicesProvided(FA, payroll, false, session, this, nullptr);
    WaitForWrites();
    ASSERT_TRUE(PollUntil(*FB, [&] { return shown.last() == 1; })) << "a service marked deleted leaves the live count";

    status->SetFilterValue(dnfDeleted, TBarMenuFilterView::fceNo);
    counter->RunCounter();
    EXPECT_EQ(shown.last(), 1) << "the deleted one";

    // The office list's feed filters a cache the same way (here the services' cache).
    TRecordingListener listener;
    // The filter still asks for deleted services, so Payroll is the only item between start and
    // finish, and Bookkeeping is passed over.
    SendOfficesToListener(&Services(FB), status, listener.Listener());
    EXPECT_EQ(listener.Lines(),
        QStringList(
            {QStringLiteral("load-start"), QStringLiteral("item %1").arg(payroll), QStringLiteral("load-finish")}));
    // The factory was set globally for B; it is taken back here so that it does not carry over
    // into other tests.
    SetValueDescriptorFactory(nullptr);
}
