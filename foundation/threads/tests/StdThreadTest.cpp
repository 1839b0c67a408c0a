/*
 * Drives the thread manager with real OS threads to check how thread objects take one, park it for
 * reuse and let it go. The fixture swaps in a manual clock, so that parked threads expire when a
 * test advances it, and logs the UIDs from the create and destroy notifications. A thread object
 * takes its OS thread in its constructor, runs its body after Resume, and the OS thread then parks
 * or ends on its own time. The manager's counts are static and shared by all tests, so the tests
 * poll them with WaitServing and the fixture brings them to zero between tests.
 */
#include "foundation/threads/StdThread.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/ThreadID.h"
#include "foundation/threads/tests/ThreadTestSupport.h"

#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace bcv;
using bcv::test::WaitServing;

namespace {

// Hands itself to the body, so that a closure can read the IDs of its own thread object. Bodies
// often capture a test's locals by reference, so the test has to wait for the body before those
// locals go.
class TBodyThread : public TStdThread
{
public:
    explicit TBodyThread(std::function<void(TBodyThread *)> ABody) : FBody(std::move(ABody)) { }

protected:
    void Execute() override { FBody(this); }

private:
    std::function<void(TBodyThread *)> FBody;
};

struct TThreadEventLog {
    std::mutex Lock;
    // Both lists are guarded by Lock; a test that reads them directly has to take it first.
    std::vector<quint32> Created, Destroyed;
    void OnCreate(quint32 AUID)
    {
        std::lock_guard guard(Lock);
        Created.push_back(AUID);
    }
    void OnDestroy(quint32 AUID)
    {
        std::lock_guard guard(Lock);
        Destroyed.push_back(AUID);
    }
    // Takes Lock itself, so it must not be called with Lock held: std::mutex is not recursive.
    bool WasDestroyed(quint32 AUID)
    {
        std::lock_guard guard(Lock);
        return std::find(Destroyed.begin(), Destroyed.end(), AUID) != Destroyed.end();
    }
};

// Each test starts with no parked OS threads and a manual clock for the sleeping queue.
class StdThreadManagerTest : public bcv::test::ThreadTest
{
protected:
    void SetUp() override
    {
        ThreadTest::SetUp();
        TStdThreadManager::SetClock(&Clock);
        // Log belongs to the fixture, so TearDown has to end these subscriptions with the same
        // object and method pairs before the fixture is destroyed.
        TStdThreadManager::SubscribeForThreadCreate(TMethod<quint32>(&Log, &TThreadEventLog::OnCreate));
        TStdThreadManager::SubscribeForThreadDestroy(TMethod<quint32>(&Log, &TThreadEventLog::OnDestroy));
        ASSERT_TRUE(WaitServing([] { return TStdThreadManager::GetActiveThreadCount() == 0; }));
    }
    void TearDown() override
    {
        // Every OS thread parked first, so that replacing the queue ends them all.
        EXPECT_TRUE(WaitServing([] { return TStdThreadManager::GetActiveThreadCount() == 0; }));
        TStdThreadManager::SetClock(nullptr);
        ASSERT_TRUE(WaitServing([] { return TStdThreadManager::GetTotalThreadCount() == 0; }));
        // Unsubscribing waits until no OS thread is left, so that Log can still record those that
        // end during the teardown.
        TStdThreadManager::UnsubscribeForThreadCreate(TMethod<quint32>(&Log, &TThreadEventLog::OnCreate));
        TStdThreadManager::UnsubscribeForThreadDestroy(TMethod<quint32>(&Log, &TThreadEventLog::OnDestroy));
        // Comes last, so that a failure reported while the threads were ending still fails the
        // test.
        ThreadTest::TearDown();
    }

    // The same thread seen from two sides: as the thread object reports it and as the running code
    // finds it. Tests compare the two pairs.
    struct TRun {
        quint32 ObjectID = 0, ObjectUID = 0, OSThreadID = 0, OSThreadUID = 0;
    };
    // Runs one thread object to its end and until its OS thread has parked or ended.
    TRun RunOnce(std::function<void()> AExtra = {})
    {
        // Shared with the body, because a run with AExtra is not waited for to its end and the
        // body may outlast this call.
        auto run = std::make_shared<TRun>();
        TStdEvent done;
        auto *thread = new TBodyThread([run, &done, AExtra](TBodyThread *self) {
            run->OSThreadID = GetCurrentThreadID();
            run->OSThreadUID = TStdThreadManager::GetThreadUID(run->OSThreadID);
            run->ObjectID = self->GetThreadID();
            run->ObjectUID = self->GetThreadUID();
            // The IDs are written before the event is set, so the caller reads them complete.
            // AExtra runs after it, so that even an extra that throws leaves a usable result.
            done.SetEvent();
            if (AExtra)
                AExtra();
        });
        // Read after the constructor, which may have taken a parked OS thread.
        const int sleepingBefore = TStdThreadManager::GetSleepingThreadCount();
        thread->Resume();
        EXPECT_TRUE(done.WaitFor(10000));
        // A run with AExtra may end its OS thread instead of parking it, so no rise is awaited. On
        // a second plain run the constructor takes the one parked thread, sleepingBefore is 0, and
        // the wait is for 1 again.
        if (!AExtra) {
            EXPECT_TRUE(WaitServing([&] { return TStdThreadManager::GetSleepingThreadCount() == sleepingBefore + 1; }));
        }
        return *run;
    }

    TStdManualClock Clock;
    TThreadEventLog Log;
};

TEST_F(StdThreadManagerTest, TheMainThreadIsUIDOneAndForeignThreadsHaveNone)
{
    EXPECT_EQ(GetCurrentThreadID(), GetMainThreadID());
    EXPECT_EQ(TStdThreadManager::GetThreadUID(GetCurrentThreadID()), 1u);
    // Starts at a value that is neither 0 nor 1, so the 0 checked below must come from the lookup.
    quint32 foreignUID = 99;
    std::thread foreign([&] { foreignUID = TStdThreadManager::GetThreadUID(GetCurrentThreadID()); });
    foreign.join();
    EXPECT_EQ(foreignUID, 0u);
}

TEST_F(StdThreadManagerTest, AFinishedThreadsOSThreadIsReusedByTheNextObject)
{
    const TRun first = RunOnce();
    const TRun second = RunOnce();
    EXPECT_EQ(first.ObjectID, first.OSThreadID);
    EXPECT_EQ(first.ObjectUID, first.OSThreadUID);
    EXPECT_GT(first.ObjectUID, 1u);
    EXPECT_EQ(second.ObjectID, first.ObjectID);
    // An equal UID says more than an equal ID: the system may give a dead thread's ID to a new
    // one.
    EXPECT_EQ(second.ObjectUID, first.ObjectUID);
    std::lock_guard guard(Log.Lock);
    // One creation and no destruction for two runs: both objects used the same OS thread.
    EXPECT_EQ(Log.Created, std::vector<quint32> {first.ObjectUID});
    EXPECT_TRUE(Log.Destroyed.empty());
}

TEST_F(StdThreadManagerTest, AThreadWhoseExecuteThrowsIsReportedAndItsOSThreadEnds)
{
    const TRun failed = RunOnce([] { throw Exception(QStringLiteral("worker broke")); });
    ASSERT_TRUE(WaitServing([&] { return Log.WasDestroyed(failed.ObjectUID); }));
    // Compared with the old UID and not with 0, since the system may already have given this
    // thread ID to another thread.
    EXPECT_NE(TStdThreadManager::GetThreadUID(failed.ObjectID), failed.ObjectUID);
    // Taking the errors also empties the list; left there, the expected failure would fail the
    // test in TearDown.
    const QStringList errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("TBodyThread"))) << errors.front().toStdString();
    EXPECT_TRUE(errors.front().endsWith(QStringLiteral("worker broke")));

    const TRun next = RunOnce();
    EXPECT_NE(next.ObjectUID, failed.ObjectUID);
}

TEST_F(StdThreadManagerTest, ParkedThreadsEndFiveMinutesAfterTheLastOneParked)
{
    // Both bodies must be running at once. If the first ended early, the second object could take
    // its parked OS thread and only one thread would ever be parked.
    TStdEvent bothStarted, release;
    std::atomic<int> started {0};
    for (int i = 0; i < 2; ++i)
        (new TBodyThread([&](TBodyThread *) {
            if (++started == 2)
                bothStarted.SetEvent();
            release.WaitFor(10000);
        }))->Resume();
    ASSERT_TRUE(bothStarted.WaitFor(10000));
    release.SetEvent();
    ASSERT_TRUE(WaitServing([] { return TStdThreadManager::GetSleepingThreadCount() == 2; }));
    EXPECT_EQ(TStdThreadManager::GetTotalThreadCount(), 2);
    EXPECT_EQ(TStdThreadManager::GetActiveThreadCount(), 0);

    // 299999 + 1 = 300000 ms, which is five minutes: one millisecond short both threads are still
    // parked, at the full time both leave the queue.
    Clock.Advance(299999);
    EXPECT_EQ(TStdThreadManager::GetSleepingThreadCount(), 2);
    Clock.Advance(1);
    EXPECT_EQ(TStdThreadManager::GetSleepingThreadCount(), 0);
    // The sleeping count drops within Advance, but the OS threads need real time to end, so the
    // total is polled.
    EXPECT_TRUE(WaitServing([] { return TStdThreadManager::GetTotalThreadCount() == 0; }));
    EXPECT_TRUE(TStdThreadManager::GetUsageStatistics().startsWith(
        QStringLiteral("Reused = 0, Expired = 2, Total = 2, Max = 2, Total Created: ")));
}

TEST_F(StdThreadManagerTest, PrioritiesApplyToTheBoundOSThread)
{
    int niceInside = 0;
    TStdEvent done;
    auto *thread = new TBodyThread([&](TBodyThread *self) {
        // On Linux the nice value belongs to the single thread, and PRIO_PROCESS accepts a thread
        // ID. The priority was set before Resume, on the OS thread already bound.
        niceInside = ::getpriority(PRIO_PROCESS, GetCurrentThreadID());
        self->SetNormalPriority(false); // the priority stays with the OS thread otherwise
        done.SetEvent();
    });
    EXPECT_TRUE(thread->SetLowestPriority(true));
    thread->Resume();
    ASSERT_TRUE(done.WaitFor(10000));
    EXPECT_EQ(niceInside, 10);
}

TEST_F(StdThreadManagerTest, FreeingAnObjectThatNeverRanLetsItsOSThreadGo)
{
    const int before = TStdThreadManager::GetTotalThreadCount();
    auto *thread = new TBodyThread([](TBodyThread *) { ADD_FAILURE() << "must not run"; });
    // The constructor alone adds an OS thread. This needs none to be parked, since a parked one
    // would be taken and the total would stay the same.
    EXPECT_EQ(TStdThreadManager::GetTotalThreadCount(), before + 1);
    delete thread;
    EXPECT_TRUE(WaitServing([&] { return TStdThreadManager::GetTotalThreadCount() == before; }));
}

TEST_F(StdThreadManagerTest, RegisterThreadGivesAnotherUID)
{
    quint32 uid = 0;
    std::thread foreign([&] {
        TStdThreadManager::RegisterThread(GetCurrentThreadID());
        uid = TStdThreadManager::GetThreadUID(GetCurrentThreadID());
        TStdThreadManager::UnregisterThread(GetCurrentThreadID());
    });
    foreign.join();
    // Neither 0, which an unregistered thread gets, nor 1, which is the main thread's.
    EXPECT_GT(uid, 1u);
}

} // namespace
