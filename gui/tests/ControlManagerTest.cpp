// Managed controls built on the manager's pool: the ready event, Build and posts refused while a build
// runs, setters queued during a build and run after its post, the loading bracket, aborts, a build that
// ends without posting, and deleting a view.
#include "gui/ControlManager.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "foundation/threads/ThreadID.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/tests/PostHookedView.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

/// Data whose build waits on a gate on its worker (abortably) before AddListItems runs there.
class TGatedData : public TControlData
{
public:
    explicit TGatedData(TStdEvent *AGate, int *AFreed = nullptr) : FGate(AGate), FFreed(AFreed) { }
    ~TGatedData() override
    {
        if (FFreed)
            ++*FFreed;
    }
    /// Loadable answers on the worker only, so that the build always starts.
    bool CanLoad() override { return GetCurrentThreadID() == GetMainThreadID() || Loadable; }
    bool LaunchBuildThread(TControlView *AControlView) override
    {
        return StartBuild(
            AControlView, false,
            [this](TControlBuildThread *AThread) { AThread->WaitForAbortOrEvent(INFINITE, FGate); }, nullptr);
    }
    void AddListItems() override
    {
        AddListItem(QStringLiteral("b"), 2);
        AddListItem(QStringLiteral("a"), 1);
    }

    std::atomic<bool> Loadable {true};

private:
    TStdEvent *FGate;
    int *FFreed;
};

/// Records what reaches the control, and a setter that follows the delayed-post pattern.
class TLogView : public TControlView
{
public:
    TLogView(TControlManager *AManager, std::unique_ptr<TControlData> AData, QStringList *ALog)
        : TControlView(AManager, std::move(AData), this), FLog(ALog)
    { }
    void BeforeBuild() override { *FLog << QStringLiteral("before"); }
    void AfterBuild() override { *FLog << QStringLiteral("after"); }
    void PostDataToControl() override
    {
        QStringList items;
        for (int i = 0; i < ControlData()->ItemList().Count(); ++i)
            items << ControlData()->ItemList().Text(i);
        *FLog << QStringLiteral("post ") + items.join(QLatin1Char(','));
        RunDelayedPostToControlProcs();
    }
    void Select(qint64 AID)
    {
        const auto apply = [this, AID] { *FLog << QStringLiteral("select %1").arg(AID); };
        if (AddDelayedPostToControl(apply))
            return;
        WaitForControl();
        apply();
    }

private:
    QStringList *FLog;
};

/// Gated data whose items are read from Source by each load.
class TSourcedData : public TGatedData
{
public:
    using TGatedData::TGatedData;
    void AddListItems() override
    {
        for (const auto &[text, id] : Source)
            AddListItem(text, id);
    }

    QList<QPair<QString, qint64>> Source;
};

class ControlManagerTest : public ::testing::Test
{
protected:
    ControlManagerTest()
    {
        Manager.SetOwnerUAC([this] { Log << QStringLiteral("uac loading=%1").arg(Manager.IsLoadingControls()); });
    }

    TLogView *AddView(TControlData *AData)
    {
        return Manager.Add(std::make_unique<TLogView>(&Manager, std::unique_ptr<TControlData>(AData), &Log));
    }

    TStdWinSynchronizer Synchronizer {QStringLiteral("Main")};
    TControlManager Manager {&Synchronizer};
    TStdEvent Gate {true, false};
    QStringList Log;
};

TEST_F(ControlManagerTest, ABuildOnThePoolQueuesSettersAndPostsOnceWhenItEnds)
{
    TLogView *view = AddView(new TGatedData(&Gate));
    EXPECT_TRUE(Manager.WaitForControl(view, 0)) << "never built";
    EXPECT_FALSE(view->NeedToWaitForControl());

    view->Build();
    EXPECT_TRUE(view->NeedToWaitForControl());
    view->Select(2);
    view->Select(1);
    view->Build();
    EXPECT_FALSE(view->TryPostDataToControl());
    EXPECT_FALSE(Manager.WaitForControl(view, 50)) << "the build is held at its gate";
    EXPECT_EQ(Log, (QStringList {QStringLiteral("uac loading=1"), QStringLiteral("before")}))
        << "a second Build and the posts did nothing meanwhile";

    Gate.SetEvent();
    ASSERT_TRUE(Manager.WaitForControl(view, 10000));
    EXPECT_FALSE(view->NeedToWaitForControl());
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !Manager.IsLoadingControls(); }));
    EXPECT_EQ(Log,
        (QStringList {QStringLiteral("uac loading=1"), QStringLiteral("before"), QStringLiteral("after"),
            QStringLiteral("post a,b"), QStringLiteral("select 2"), QStringLiteral("select 1"),
            QStringLiteral("uac loading=0")}));

    Log.clear();
    view->Select(3);
    EXPECT_TRUE(view->TryPostDataToControl());
    EXPECT_EQ(Log, (QStringList {QStringLiteral("select 3"), QStringLiteral("post a,b")}))
        << "after the build a setter runs at once";
}

TEST_F(ControlManagerTest, ABuildAskedForOnceThePostHasBegunLoadsAndPostsAgainOnTheSameWorker)
{
    auto *data = new TSourcedData(&Gate);
    data->Source = {{QStringLiteral("a"), 1}};
    auto *view = Manager.Add(
        std::make_unique<test::TPostHookedView<TLogView>>(&Manager, std::unique_ptr<TControlData>(data), &Log));
    // The request comes after the post has read the data and before the worker has ended: the control
    // still counts as building, and only another load and post can show what changed.
    view->AfterPost = [&] {
        data->Source << QPair<QString, qint64>(QStringLiteral("b"), 2);
        view->Build();
    };
    Gate.SetEvent();
    view->Build();
    ASSERT_TRUE(Manager.WaitForControl(view, 10000));
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !Manager.IsLoadingControls(); }));
    EXPECT_EQ(Log,
        (QStringList {QStringLiteral("uac loading=1"), QStringLiteral("before"), QStringLiteral("after"),
            QStringLiteral("post a"), QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("post a,b"),
            QStringLiteral("uac loading=0")}));

    Log.clear();
    data->Source << QPair<QString, qint64>(QStringLiteral("c"), 3);
    view->Build();
    Manager.WaitForControls();
    EXPECT_EQ(Log.filter(QStringLiteral("post")), QStringList {QStringLiteral("post a,b,c")})
        << "a build after the end starts anew";
}

TEST_F(ControlManagerTest, ABuildThatCannotLoadEndsAtOnceAndStillRunsWhatWasQueued)
{
    auto *data = new TGatedData(&Gate);
    TLogView *view = AddView(data);
    // The worker asks CanLoad again; refused there, it ends without posting data.
    data->Loadable = false;
    view->Build();
    view->Select(5);
    Gate.SetEvent();
    ASSERT_TRUE(Manager.WaitForControl(view, 10000));
    EXPECT_FALSE(view->IsDelayedPostToControlAllowed());
    EXPECT_TRUE(Log.contains(QStringLiteral("select 5"))) << Log.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(Log.join(QLatin1Char('|')).contains(QLatin1String("post")));
}

TEST_F(ControlManagerTest, AbortEndsBuildsHeldInTheirWaitsAndDeleteWaitsThenFreesTheData)
{
    int freed = 0;
    TLogView *first = AddView(new TGatedData(&Gate, &freed));
    TLogView *second = AddView(new TGatedData(&Gate, &freed));
    first->Build();
    second->Build();
    Manager.AbortAndWaitForControls();
    EXPECT_FALSE(Manager.NeedToWaitForControl(first));
    EXPECT_FALSE(Manager.NeedToWaitForControl(second));
    EXPECT_EQ(Log.count(QStringLiteral("post a,b")), 2) << "an aborted build still posts what it has";

    // The pool takes builds again after the abort.
    Gate.SetEvent();
    first->Build();
    Manager.Delete(first);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(Manager.ViewCount(), 1);
    EXPECT_EQ(Manager.FindView(first), nullptr);
}

} // namespace
