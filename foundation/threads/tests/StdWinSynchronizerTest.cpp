/*
 * Checks how calls queued on a synchroniser reach the thread that owns it, in which order, and
 * what their waiters are told. A call is queued with Sync or Idle and served by a posted wake-up
 * event, by ProcessQueue or by ProcessThreadQueues; WaitEvent and ResultPtr then report whether it
 * ran. The tests pick the way of serving on purpose: sendPostedEvents delivers the wake-up,
 * RunEventLoopUntil also reaches the idle pass, and ProcessQueue(false) runs idle calls directly.
 * Delay and Throttle are tested on a manual clock, so their times are exact.
 */
#include "foundation/threads/StdWinSynchronizer.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/StdThreadPool.h"
#include "foundation/threads/tests/ThreadTestSupport.h"

#include <gmock/gmock.h>
#include <thread>

using namespace bcv;
using bcv::test::RunEventLoopUntil;
using bcv::test::StartWorker;
using bcv::test::WaitServing;
using ::testing::ElementsAre;

namespace {

// Offers methods as handlers, since two calls of the same method on the same object can be
// recognised as identical, which closures cannot.
struct TRecorder {
    std::vector<QString> Log;
    void M() { Log.push_back(QStringLiteral("M")); }
    void N() { Log.push_back(QStringLiteral("N")); }
};

// Counts the wake-up events the application delivers on this thread.
class TUserEventCounter : public QObject
{
public:
    // A filter on the application object sees the events of all objects in the main thread, so the
    // synchroniser's internal receiver need not be known.
    TUserEventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~TUserEventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        // Qt's own event types lie below QEvent::User and are not counted. Returning false lets
        // the event go on to its receiver.
        if (AEvent->type() >= QEvent::User)
            ++Count;
        return false;
    }
    int Count = 0;
};

class StdWinSynchronizerTest : public bcv::test::ThreadTest
{
};

TEST_F(StdWinSynchronizerTest, TenCallsFromAWorkerRunInOrderOnOneWakeUp)
{
    TStdWinSynchronizer sync(QStringLiteral("test"));
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i)
            sync.Sync([&order, i] { order.push_back(i); });
    });
    // Joined before any event is served, so all ten calls are in the queue together and a single
    // wake-up has to run them all.
    worker.join();
    EXPECT_TRUE(sync.HasQueue());
    TUserEventCounter counter;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(counter.Count, 1);
    EXPECT_EQ(order, (std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(sync.HasQueue());
}

TEST_F(StdWinSynchronizerTest, IdenticalIdleMethodCallsCoalesceAndNonIdleCallsOvertakeThem)
{
    TStdWinSynchronizer sync;
    TRecorder recorder;
    const TProcedureOfObject m(&recorder, &TRecorder::M);
    TStdEvent dropped1, dropped2;
    // Both start as true, so the false checked below must have been written when the calls were
    // dropped.
    bool result1 = true, result2 = true;
    TSynchronizedCallRecord waited;
    waited.Handler1 = m;
    waited.IsIdle = true;
    waited.WaitEvent = &dropped1;
    waited.ResultPtr = &result1;
    sync.Sync(waited);
    waited.WaitEvent = &dropped2;
    waited.ResultPtr = &result2;
    // Replaces the first M, which sets dropped1 and writes false to result1. The Idle call below
    // replaces this one in turn and does the same for dropped2 and result2, so one M remains.
    sync.Sync(waited);
    sync.Idle(m);
    sync.Sync(TProcedureOfObject(&recorder, &TRecorder::N));

    QCoreApplication::sendPostedEvents(); // the wake-up: only N runs, M waits for the idle pass
    EXPECT_THAT(recorder.Log, ElementsAre(QStringLiteral("N")));
    EXPECT_TRUE(dropped1.IsSet() && dropped2.IsSet());
    EXPECT_FALSE(result1);
    EXPECT_FALSE(result2);
    EXPECT_TRUE(RunEventLoopUntil([&] { return recorder.Log.size() == 2; }));
    EXPECT_THAT(recorder.Log, ElementsAre(QStringLiteral("N"), QStringLiteral("M")));
    EXPECT_FALSE(sync.HasQueue());
}

TEST_F(StdWinSynchronizerTest, IdleClosuresAreNeverSuperseded)
{
    TStdWinSynchronizer sync;
    int runs = 0;
    for (int i = 0; i < 3; ++i)
        sync.Idle([&] { ++runs; });
    // The three closures come from the same line, yet each is kept; dropping one would leave runs
    // below 3 until the time is up.
    EXPECT_TRUE(RunEventLoopUntil([&] { return runs == 3; }));
}

TEST_F(StdWinSynchronizerTest, AMustCallIdleCallIsNeverSupersededAndSurvivesAnAbort)
{
    TStdWinSynchronizer sync;
    TRecorder recorder;
    TSynchronizedCallRecord mustCall;
    mustCall.Handler1 = TProcedureOfObject(&recorder, &TRecorder::M);
    mustCall.IsIdle = true;
    mustCall.MustCall = true;
    sync.Sync(mustCall);
    // The same method as the queued must-call, but it may not take its place, so M runs twice.
    sync.Idle(TProcedureOfObject(&recorder, &TRecorder::M));
    EXPECT_TRUE(sync.ProcessQueue(false));
    EXPECT_THAT(recorder.Log, ElementsAre(QStringLiteral("M"), QStringLiteral("M")));

    recorder.Log.clear();
    bool mustResult = false, plainResult = true;
    mustCall.ResultPtr = &mustResult;
    TSynchronizedCallRecord plain;
    plain.Handler1 = TProcedureOfObject(&recorder, &TRecorder::N);
    plain.ResultPtr = &plainResult;
    // The abort treats the two differently: the must-call still runs and reports true, the plain
    // call is dropped and reports false.
    sync.Sync(mustCall);
    sync.Sync(plain);
    sync.AbortQueue();
    EXPECT_THAT(recorder.Log, ElementsAre(QStringLiteral("M")));
    EXPECT_TRUE(mustResult);
    EXPECT_FALSE(plainResult);
}

TEST_F(StdWinSynchronizerTest, AbortQueueReleasesEveryWaiterEvenWhenAMustCallCallThrows)
{
    TStdWinSynchronizer sync;
    TSynchronizedCallRecord failing;
    failing.Handler2 = [] { throw Exception(QStringLiteral("must-call failed")); };
    failing.MustCall = true;
    TStdEvent laterDone;
    bool laterResult = true;
    TSynchronizedCallRecord later;
    later.Handler2 = [] {};
    later.WaitEvent = &laterDone;
    later.ResultPtr = &laterResult;
    // The failing call goes in first, so that it throws while the later one still has a waiter to
    // release.
    sync.Sync(failing);
    sync.Sync(later);
    // The exception reaches the caller only after the rest of the queue is settled: later is
    // released with false and nothing stays queued.
    EXPECT_THROW(sync.AbortQueue(), Exception);
    EXPECT_TRUE(laterDone.IsSet());
    EXPECT_FALSE(laterResult);
    EXPECT_FALSE(sync.HasQueue());
}

TEST_F(StdWinSynchronizerTest, ServingAnotherSynchronizerDoesNotBlockSynchronizersOfOtherThreads)
{
    // A call of B, served from A's wait, waits for another thread that creates a synchroniser.
    TStdWinSynchronizer a, b;
    bool created = false;
    b.Sync([&] {
        TStdEvent done;
        std::thread other([&] {
            TStdWinSynchronizer elsewhere;
            done.SetEvent();
        });
        // Stays false if the other thread cannot get through the constructor within five seconds,
        // for instance because serving holds something that the constructor needs.
        created = done.WaitFor(5000);
        other.join();
    });
    // The call was queued on b but is served through a: with true, ProcessQueue also serves the
    // thread's other synchronisers.
    EXPECT_TRUE(a.ProcessQueue(true));
    EXPECT_TRUE(created);
}

TEST_F(StdWinSynchronizerTest, DelayRunsTheLastHandlerOnceAPeriodAfterTheLastCall)
{
    TStdManualClock clock;
    TStdWinSynchronizer sync(QString(), &clock);
    std::vector<int> runs;
    for (int i = 0; i < 10; ++i) {
        // Each call replaces the handler and restarts the period. The last comes at 900 ms after
        // the start, so it is due at 1150; the loop leaves the clock at 1000, and 149 + 1 ms reach
        // the due time exactly.
        sync.Delay(250, [&runs, i] { runs.push_back(i); });
        clock.Advance(100);
    }
    EXPECT_TRUE(runs.empty());
    clock.Advance(149);
    EXPECT_TRUE(runs.empty());
    clock.Advance(1);
    EXPECT_EQ(runs, std::vector<int> {9});
    // A long further wait shows that the delay fires once and does not repeat.
    clock.Advance(10000);
    EXPECT_EQ(runs, std::vector<int> {9});
}

TEST_F(StdWinSynchronizerTest, ThrottleRunsTwoCallsAtOnceThenOneAPeriodAfterTheLastCall)
{
    TStdManualClock clock(0);
    TStdWinSynchronizer sync(QString(), &clock);
    std::vector<qint64> runTimes;
    for (int i = 0; i < 20; ++i) {
        sync.Throttle(500, [&] { runTimes.push_back(clock.NowMsecs()); });
        // The two immediate runs are queued as idle calls, so they must be served before the clock
        // moves on to record 0 and 100.
        sync.ProcessQueue(false); // serves the idle calls
        clock.Advance(100);
    }
    EXPECT_EQ(runTimes, (std::vector<qint64> {0, 100}));
    // The last of the 20 calls comes at 1900, so the pending one is due at 1900 + 500 = 2400. The
    // clock stands at 2000 here and moves by 399 to 2399, one short of it.
    clock.Advance(2400 - clock.NowMsecs() - 1);
    EXPECT_EQ(runTimes.size(), 2u);
    clock.Advance(1);
    EXPECT_EQ(runTimes, (std::vector<qint64> {0, 100, 2400}));

    // After a quiet period the first call runs at once again.
    clock.Advance(1000);
    // The time is now 3400, 1000 ms after the last run and so well past the 500 ms period.
    sync.Throttle(500, [&] { runTimes.push_back(clock.NowMsecs()); });
    sync.ProcessQueue(false);
    EXPECT_EQ(runTimes.back(), 3400);
}

TEST_F(StdWinSynchronizerTest, FireDelayedHandlerRunsThePendingHandlerOnce)
{
    TStdManualClock clock;
    TStdWinSynchronizer sync(QString(), &clock);
    sync.FireDelayedHandler(); // nothing pending: nothing happens
    int runs = 0;
    sync.Delay(100, [&] { ++runs; });
    // Runs the handler without waiting for the clock and clears it, so passing the due time
    // afterwards does not run it again.
    sync.FireDelayedHandler();
    EXPECT_EQ(runs, 1);
    clock.Advance(1000);
    EXPECT_EQ(runs, 1);
}

TEST_F(StdWinSynchronizerTest, ADelayRequestedByTheDelayedHandlerItselfIsKept)
{
    TStdManualClock clock;
    TStdWinSynchronizer sync(QString(), &clock);
    int runs = 0;
    // Asks for a new delay while it is itself being run. If the pending handler were cleared only
    // after the call returned, the new request would be lost. The runs come 100 and 200 ms after
    // the start, and the second asks for no more.
    std::function<void()> refresh = [&] {
        if (++runs == 1)
            sync.Delay(100, refresh);
    };
    sync.Delay(100, refresh);
    clock.Advance(100);
    EXPECT_EQ(runs, 1);
    clock.Advance(100);
    EXPECT_EQ(runs, 2);
}

TEST_F(StdWinSynchronizerTest, ACallThatFreesItsSynchronizerEndsTheProcessingAndReleasesTheWaiters)
{
    // Both ways of serving are tried, since each has to stop using the synchroniser once the call
    // has freed it.
    for (const bool fromEventLoop : {true, false}) {
        auto *sync = new TStdWinSynchronizer;
        bool laterRan = false, laterResult = true;
        TStdEvent laterDone;
        // Frees the synchroniser from inside its own call. The later call can then no longer run,
        // but its waiter must still be released, with false.
        sync->Sync([&] { delete sync; });
        TSynchronizedCallRecord later;
        later.Handler2 = [&] { laterRan = true; };
        later.WaitEvent = &laterDone;
        later.ResultPtr = &laterResult;
        sync->Sync(later);
        if (fromEventLoop)
            QCoreApplication::sendPostedEvents();
        else
            sync->ProcessQueue(false);
        EXPECT_FALSE(laterRan);
        EXPECT_TRUE(laterDone.IsSet());
        EXPECT_FALSE(laterResult);
        // No event loop runs here to carry out deferred deletions, so they are asked for by type,
        // before the next round starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(StdWinSynchronizerTest, FreeingTheSynchronizerReleasesAWaitingWorker)
{
    struct Case {
        bool MustCall;
        bool ExpectedResult;
    } cases[] = {{false, false}, {true, true}};
    for (const Case &c : cases) {
        auto sync = std::make_unique<TStdWinSynchronizer>();
        std::atomic<bool> ran {false};
        // Starts as the opposite of the expected value, so the check passes only if a result was
        // written.
        bool result = !c.ExpectedResult;
        std::thread worker([&] {
            TStdEvent done;
            TSynchronizedCallRecord record;
            record.Handler2 = [&] { ran = true; };
            record.MustCall = c.MustCall;
            record.WaitEvent = &done;
            record.ResultPtr = &result;
            sync->Sync(record);
            // Waits without a limit: only the freeing of the synchroniser can release the worker,
            // and the join below would hang if it did not.
            done.WaitFor(INFINITE);
        });
        // Waits without serving, because serving would run the call before the synchroniser is
        // freed.
        const bool queued = bcv::test::WaitWithoutServing([&] { return sync->HasQueue(); });
        EXPECT_TRUE(queued);
        // A plain call is dropped with false; a must-call is run first and reports true.
        sync.reset();
        worker.join();
        EXPECT_EQ(result, c.ExpectedResult);
        EXPECT_EQ(ran.load(), c.MustCall);
    }
}

TEST_F(StdWinSynchronizerTest, AFailingCallIsReportedFromTheEventLoopAndTheRestStillRun)
{
    TStdWinSynchronizer sync(QStringLiteral("reports"));
    bool secondRan = false;
    sync.Sync([] { throw Exception(QStringLiteral("call failed")); });
    sync.Sync([&] { secondRan = true; });
    EXPECT_TRUE(RunEventLoopUntil([&] { return secondRan; }));
    const QStringList errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    // The synchroniser's name comes from its constructor; the fixture joins place and message with
    // a colon.
    EXPECT_EQ(errors.front(), QStringLiteral("Synchronizer \"reports\": call failed"));
}

TEST_F(StdWinSynchronizerTest, ProcessQueueLetsAFailingCallPropagateAfterReleasingItsWaiter)
{
    TStdWinSynchronizer sync;
    TStdEvent done;
    TSynchronizedCallRecord record;
    record.Handler2 = [] { throw Exception(QStringLiteral("call failed")); };
    record.WaitEvent = &done;
    sync.Sync(record);
    // Called directly, ProcessQueue passes the exception to its caller instead of the error hook,
    // and the waiter has been released by then.
    EXPECT_THROW(sync.ProcessQueue(false), Exception);
    EXPECT_TRUE(done.IsSet());
}

TEST_F(StdWinSynchronizerTest, ProcessQueueDoesNothingOnAnotherThread)
{
    TStdWinSynchronizer sync;
    bool ran = false;
    sync.Sync([&] { ran = true; });
    // Starts as true, so the false below is the refusal of the other thread's call. The call stays
    // queued until the owning thread serves it.
    bool served = true;
    std::thread other([&] { served = sync.ProcessQueue(true); });
    other.join();
    EXPECT_FALSE(served);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(TStdWinSynchronizer::ProcessThreadQueues());
    EXPECT_TRUE(ran);
}

TEST_F(StdWinSynchronizerTest, AWaitInsideACallReleasesTheOnlyWorkerWaitingOnThatCall)
{
    // The call runs on the main thread and waits for the pool; the pool's only worker waits for the call.
    TStdWinSynchronizer sync;
    // Taken before the pool exists and compared after its scope has closed, to show that the pool
    // and its worker leave no synchroniser behind.
    const int before = TStdWinSynchronizer::GetGlobalSynchronizerCount();
    {
        TStdThreadPool pool(&sync);
        std::atomic<bool> workerReturned {false};
        bool synchronizeResult = false;
        bool callFinished = false;
        StartWorker(pool, [&](bcv::test::TLambdaThread *self) {
            synchronizeResult = self->Synchronize([&] {
                // Waits for the worker to end while the worker waits for this very call. It can
                // return only if the wait releases the worker before the call has finished.
                pool.WaitForThreads(); // needs the worker to end
                callFinished = true;
            });
            workerReturned = true;
        });
        EXPECT_TRUE(WaitServing([&] { return callFinished; }));
        EXPECT_TRUE(workerReturned.load());
        // The worker was released early, yet Synchronize still reports true, because its call did
        // run.
        EXPECT_TRUE(synchronizeResult);
    }
    EXPECT_EQ(TStdWinSynchronizer::GetGlobalSynchronizerCount(), before);
}

} // namespace
