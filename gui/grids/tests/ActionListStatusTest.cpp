// The state menus of the editors, offscreen: nothing runs before a state is shown, the command for the
// shown state is off, a state changes only after its write succeeded, a failed write keeps it, and the
// state codes reach the editors' handlers as their kinds.
#include "gui/grids/ClassBarMenuView_ActionList.h"

#include "datacache/UserRoleMask.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/grids/tests/GridsTestFakes.h"
#include "platform/widgets/Action.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace bcv;
using namespace bcv::test;

namespace {

// Links a two-state menu to real menu and action managers but replaces the database writes with
// lambdas, so that writes and error messages end up in lists the tests can compare.
class ActionListStatus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        FPrevious = SetCommandErrorHandler([this](const QString &AMessage) { Errors << AMessage; });
    }
    void TearDown() override { SetCommandErrorHandler(FPrevious); }

    /// Undelete (state 0) and delete (state 1); each write records the id and the state shown, and the
    /// delete fails while Fail is set.
    TBarMenuView_RecordStatus *NewView()
    {
        // Makes one write handler per command. ADelete is captured by value because the handler is
        // called long after this lambda has returned.
        const auto write = [this](bool ADelete) {
            return [this, ADelete](qint64 AID, qint32 AShown, TStdPooledThread *AThread) {
                EXPECT_NE(AThread, nullptr) << "writes run on a worker";
                // Recorded before the failure is raised, so a failed delete also appears in
                // Writes.
                Writes << QStringLiteral("%1 %2 from %3").arg(ADelete ? "delete" : "undelete").arg(AID).arg(AShown);
                if (ADelete && Fail)
                    throw Exception(QStringLiteral("The report could not be deleted"));
            };
        };
        Sub = new TBarSubItem(&Bars);
        // The default icons, which the menu falls back to for a state that has none of its own.
        Sub->SetImageIndex(3);
        Sub->SetLargeImageIndex(4);
        // The last three numbers of each entry are the state code, the small icon and the large
        // icon: state 0 shows 574 and 443, state 1 shows 573 and 442.
        TBarMenuView_RecordStatus *view = TBarMenuView_RecordStatus::Link(&Manager, Sub, &Actions, "report", "reports",
            {{{"undelete", "undeleted", 60, 416, 0, 574, 443}, write(false), {}},
                {{"delete", "deleted", 58, 418, 1, 573, 442}, write(true), {}}});
        view->Build();
        return view;
    }
    void Update() { Actions.UpdateAllControls(true, true); }
    // The enabled flag is brought up to date by Update, so it is refreshed before it is read;
    // otherwise the test could see the flag of an earlier state.
    bool Enabled(TBarMenuView_RecordStatus *AView, int ACommand)
    {
        Update();
        return AView->Command(ACommand)->Action()->isEnabled();
    }
    // Takes a command through its whole course: execute it, wait for the worker's write, then
    // process the synchronizer's queue on the test's thread so that the outcome reaches the view.
    // The answer is taken from Execute before the wait, so it does not tell whether the write
    // succeeded.
    bool Run(TBarMenuView_RecordStatus *AView, int ACommand)
    {
        Update();
        const bool ran = AView->Command(ACommand)->Action()->Execute();
        AView->WaitForWrites();
        Manager.Synchronizer()->ProcessQueue(false);
        return ran;
    }

    // Members are destroyed in reverse order, so the bars outlive the menu manager and the actions
    // linked to their items.
    TBarManager Bars;
    TBarMenuManager Manager;
    TVdcActionManager Actions;
    TBarSubItem *Sub = nullptr;
    QStringList Writes;
    QStringList Errors;
    // Read by the worker without a lock, so set it before Run and leave it alone until Run
    // returns.
    bool Fail = false;
    TCommandErrorHandler FPrevious;
};

} // namespace

TEST_F(ActionListStatus, CommandsFollowTheShownState)
{
    TBarMenuView_RecordStatus *view = NewView();
    QStringList captions;
    for (const TBarItemLink &link : Sub->ItemLinks().Links())
        captions << link.Item->Caption();
    EXPECT_EQ(captions, QStringList({QStringLiteral("Undelete report"), QStringLiteral("Delete report")}));
    EXPECT_EQ(view->Command(1)->SmallImageIndex(), 573);

    EXPECT_FALSE(Enabled(view, 0));
    EXPECT_FALSE(Enabled(view, 1)) << "nothing before a record is bound";
    view->SetRecordID(42);
    EXPECT_FALSE(Enabled(view, 1)) << "nothing before a state is shown";

    // Record and state are now both known, which is what the commands were waiting for.
    view->ShowStatus(0);
    EXPECT_EQ(Sub->ImageIndex(), 574);
    EXPECT_EQ(Sub->LargeImageIndex(), 443);
    EXPECT_FALSE(Enabled(view, 0)) << "the shown state's own command";
    EXPECT_TRUE(Enabled(view, 1));

    QList<qint32> notified;
    view->SetOnStatusChange([&](qint32 ACode) { notified << ACode; });
    // One successful delete has to show in four places: the recorded write, the state code, the
    // icon and a single notification.
    EXPECT_TRUE(Run(view, 1));
    EXPECT_EQ(Writes, QStringList({QStringLiteral("delete 42 from 0")}));
    EXPECT_EQ(view->StatusCode(), 1);
    EXPECT_EQ(Sub->ImageIndex(), 573);
    EXPECT_EQ(notified, QList<qint32>({1}));
    EXPECT_FALSE(Enabled(view, 1));

    // Binding another record replaces the commands' executors: the new id is written.
    view->SetRecordID(43);
    // Binding record 43 did not reset the shown state, which is still 1 from the delete. That is
    // why undelete is enabled and the write reports "from 1".
    EXPECT_TRUE(Run(view, 0));
    EXPECT_EQ(Writes.last(), QStringLiteral("undelete 43 from 1"));
    EXPECT_EQ(view->StatusCode(), 0);

    // Neither command has the code 9, so the icon goes back to the 3 set in NewView.
    view->ShowStatus(9);
    EXPECT_EQ(Sub->ImageIndex(), 3) << "a state without icons shows the default ones";
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(ActionListStatus, AFailedWriteKeepsTheState)
{
    TBarMenuView_RecordStatus *view = NewView();
    view->SetRecordID(42);
    view->ShowStatus(0);
    int notified = 0;
    view->SetOnStatusChange([&](qint32) { ++notified; });
    Fail = true;
    // The write raises its exception on the worker; the message must still arrive at the command
    // error handler, while state, icon and notification count stay as they were.
    Run(view, 1);
    EXPECT_EQ(Errors, QStringList({QStringLiteral("The report could not be deleted")}));
    EXPECT_EQ(view->StatusCode(), 0);
    EXPECT_EQ(Sub->ImageIndex(), 574);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(Enabled(view, 1)) << "the command can be tried again";
}

TEST_F(ActionListStatus, StateCodesReachTheHandlersAsTheirKinds)
{
    TBarMenuView_RecordStatus *view = NewView();
    // Shows a code and notifies directly, without a command or a write, so codes that the
    // two-state menu does not have can be tried as well.
    const auto notify = [view](qint32 ACode) {
        view->ShowStatus(ACode);
        view->NotifyStatusChange();
    };

    QList<int> customers;
    TBarMenuView_CustomerStatus::SetOnStatusChange(view, [&](TCustomerStatus AStatus) { customers << int(AStatus); });
    // 3 and -1 lie outside the known customer states and must arrive as 0, not as an error.
    for (qint32 code : {0, 1, 2, 3, -1})
        notify(code);
    EXPECT_EQ(customers, QList<int>({0, 1, 2, 0, 0})) << "other codes read as active";

    QList<int> states;
    TBarMenuView_ProblemTriggerStatus::SetOnStatusChange(
        view, [&](TEnabledOrDeletedStatus AStatus) { states << int(AStatus); });
    notify(2);
    EXPECT_EQ(states, QList<int>({2}));
    // Unlike the customer state, an unknown code is refused here. The exception passes through
    // NotifyStatusChange to the caller, and ADD_FAILURE is reached only when none was thrown.
    try {
        notify(3);
        ADD_FAILURE() << "no error for code 3";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid TEnabledOrDeletedStatus code: 3"));
    }

    QList<bool> deleted;
    TBarMenuView_GuiReportStatus::SetOnStatusChange(view, [&](bool ADeleted) { deleted << ADeleted; });
    // A code other than 0 and 1 is no error for a report: 5 arrives as deleted.
    for (qint32 code : {0, 1, 5})
        notify(code);
    EXPECT_EQ(deleted, QList<bool>({false, true, true}));

    TBarMenuView_GuiReportStatus::SetOnStatusChange(view, nullptr);
    notify(0);
    EXPECT_EQ(deleted.size(), 3) << "no handler, no call";
}

TEST_F(ActionListStatus, TemplateCommandsAreForAdministratorsWhateverTheRecord)
{
    // The test keeps its own pointer to the shared facts so that it can change the role after they
    // are installed.
    auto facts = std::make_shared<TestPermissionFacts>();
    SetPermissionFacts(facts);
    TBarMenuView_RecordStatus *view = TBarMenuView_TaskTemplateStatus::Link(
        &Manager, new TBarSubItem(&Bars), &Actions, TRecordStatusContext {}, nullptr);
    view->Build();
    // Binds several records in turn, since each binding replaces the executors and the permission
    // rule must survive that.
    for (qint64 id : {1, 2, 3})
        view->SetRecordID(id);
    view->ShowStatus(edDisabled);
    // The role changes twice per command on the same view, so an answer remembered from an earlier
    // check would fail here.
    for (int command = 0; command < 3; ++command) {
        facts->Roles = urUser;
        EXPECT_FALSE(view->Command(command)->IsPermitted()) << command;
        facts->Roles = urAdministrator;
        EXPECT_TRUE(view->Command(command)->IsPermitted()) << command;
    }
    EXPECT_EQ(view->Command(2)->SmallImageIndex(), 498) << "the deleted state's icon";
    // The facts are set globally; left in place, they would decide permissions in later tests too.
    SetPermissionFacts(nullptr);
}

TEST_F(ActionListStatus, AnEmptyListSaysSo)
{
    TBarMenuView_RecordStatus *view
        = TBarMenuView_RecordStatus::Link(&Manager, new TBarSubItem(&Bars), &Actions, "report", "reports", {});
    view->Build();
    // Stops the test when the count is wrong, because the next check reads the first link.
    ASSERT_EQ(view->MenuBarSubItem()->ItemLinks().Count(), 1);
    EXPECT_EQ(view->MenuBarSubItem()->ItemLinks().Item(0)->Caption(),
        QStringLiteral("<<< There are no available actions >>>"));
}
