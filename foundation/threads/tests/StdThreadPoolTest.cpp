/*
 * Runs jobs and workers on a thread pool and checks how the fork limit queues jobs, how aborts
 * reach them, how calls are handed to the main thread and what the count events report. Events
 * serve as gates that hold jobs in place while the test looks at the counts. Calls handed over are
 * served while the main thread is in WaitServing or WaitForThreads; a plain wait on an event
 * serves none, which some cases need. Jobs use the locals of the test by reference, so the pool's
 * threads must have ended before those locals go.
 */
#include "foundation/threads/StdThreadPool.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/tests/ThreadTestSupport.h"

#include <gmock/gmock.h>
#include <set>
#include <thread>

using namespace bcv;
using bcv::test::StartWorker;
using bcv::test::TLambdaThread;
using bcv::test::WaitServing;

namespace {

// Counts jobs running at once.
struct TConcurrency {
    std::atomic<int> Running {0};
    std::atomic<int> Max {0};
    std::atomic<int> Done {0};
    void Enter()
    {
        const int now = ++Running;
        int seen = Max.load();
        // Raises Max without a lock. A failed exchange reloads seen with the current Max, so the
        // loop ends once another thread has stored an equal or higher value: with now = 2 and seen
        // reloaded as 3, nothing is written.
        while (now > seen && !Max.compare_exchange_weak(seen, now)) { }
    }
    void Leave()
    {
        // Running falls before Done rises, so whoever sees the new Done no longer finds this job
        // in Running.
        --Running;
        ++Done;
    }
};

class StdThreadPoolTest : public bcv::test::ThreadTest
{
protected:
    TStdWinSynchronizer Sync {QStringLiteral("pool test")};
};

TEST_F(StdThreadPoolTest, FiveForksAtLimitTwoRunTwoAtATimeOnTheSameTwoThreads)
{
    TStdThreadPool pool(&Sync);
    pool.SetForkLimit(2);
    TConcurrency jobs;
    TStdEvent gate;
    // A std::set takes no concurrent inserts, and two jobs run at once.
    std::mutex workersLock;
    std::set<TStdPooledThread *> workers;
    for (int i = 0; i < 5; ++i)
        pool.Fork([&](TStdPooledThread *AThread) {
            jobs.Enter();
            {
                std::lock_guard guard(workersLock);
                workers.insert(AThread);
            }
            gate.WaitFor(10000);
            // Keeps the job running a little after the gate has opened, so that a third job let in
            // too early would overlap and show in Max.
            SleepMsecs(2);
            jobs.Leave();
        });
    // Queued jobs count as children too: two that may run plus three that wait.
    EXPECT_EQ(pool.GetChildThreadCount(), 5);
    ASSERT_TRUE(WaitServing([&] { return jobs.Running == 2; }));
    EXPECT_EQ(pool.GetChildThreadCount(), 5);
    gate.SetEvent();
    pool.WaitForThreads();
    EXPECT_EQ(jobs.Done, 5);
    EXPECT_EQ(jobs.Max, 2);
    // Five jobs on two thread objects: a thread that ends a job takes the next one from the queue.
    EXPECT_EQ(workers.size(), 2u);
    EXPECT_EQ(pool.GetChildThreadCount(), 0);
}

TEST_F(StdThreadPoolTest, WithoutALimitEveryForkStartsAtOnce)
{
    TStdThreadPool pool(&Sync);
    TConcurrency jobs;
    TStdEvent gate;
    for (int i = 0; i < 5; ++i)
        pool.Fork([&](TStdPooledThread *) {
            jobs.Enter();
            gate.WaitFor(10000);
            jobs.Leave();
        });
    // Every job stops at the gate, so a count of 5 shows that none had to wait for another to end.
    EXPECT_TRUE(WaitServing([&] { return jobs.Running == 5; }));
    gate.SetEvent();
    pool.WaitForThreads();
}

TEST_F(StdThreadPoolTest, RaisingTheLimitToNoneStartsTheQueuedJobs)
{
    TStdThreadPool pool(&Sync);
    pool.SetForkLimit(1);
    TConcurrency jobs;
    TStdEvent gate;
    for (int i = 0; i < 4; ++i)
        pool.Fork([&](TStdPooledThread *) {
            jobs.Enter();
            gate.WaitFor(10000);
            jobs.Leave();
        });
    ASSERT_TRUE(WaitServing([&] { return jobs.Running == 1; }));
    // Zero means no limit. The three queued jobs must start now, although the first one is still
    // at the gate and frees no thread.
    pool.SetForkLimit(0);
    EXPECT_TRUE(WaitServing([&] { return jobs.Running == 4; }));
    gate.SetEvent();
    pool.WaitForThreads();
}

TEST_F(StdThreadPoolTest, LoweringTheLimitStopsNoJobAndSurplusThreadsEndAsTheirJobsEnd)
{
    TStdThreadPool pool(&Sync);
    pool.SetForkLimit(4);
    TConcurrency jobs;
    TStdEvent step(false, false); // lets one job finish per signal
    std::vector<int> runningAtStart(6, 0);
    for (int i = 0; i < 6; ++i)
        pool.Fork([&, i](TStdPooledThread *) {
            jobs.Enter();
            // Read after Enter, so the job counts itself: 1 means that it started alone.
            runningAtStart[i] = jobs.Running;
            step.WaitFor(10000);
            jobs.Leave();
        });
    ASSERT_TRUE(WaitServing([&] { return jobs.Running == 4; }));
    pool.SetForkLimit(1);
    EXPECT_EQ(jobs.Running, 4);
    // The first three ends take the running jobs from 4 to 1 and start nothing, as the limit of 1
    // is still used up. The fourth end lets job 4 start alone, the fifth job 5.
    for (int finished = 1; finished <= 6; ++finished) {
        step.SetEvent();
        // Needed before the next signal: two signals with no wait consumed in between would merge
        // into one, and a job would sit out its timeout.
        ASSERT_TRUE(WaitServing([&] { return jobs.Done == finished; }));
    }
    pool.WaitForThreads();
    EXPECT_EQ(runningAtStart[4], 1);
    EXPECT_EQ(runningAtStart[5], 1);
}

TEST_F(StdThreadPoolTest, TheLimitHoldsWhenSeveralThreadsForkAtOnce)
{
    TStdThreadPool pool(&Sync);
    pool.SetForkLimit(3);
    TConcurrency jobs;
    std::vector<std::thread> forkers;
    for (int t = 0; t < 4; ++t)
        forkers.emplace_back([&] {
            // Four threads with 25 forks each give the 100 jobs counted below. The forks race with
            // each other and with ending jobs, where a limit check made apart from the start would
            // let a fourth job in.
            for (int i = 0; i < 25; ++i)
                pool.Fork([&](TStdPooledThread *AThread) {
                    jobs.Enter();
                    SleepMsecs(1);
                    if (AThread->IsAborted())
                        ADD_FAILURE();
                    jobs.Leave();
                });
        });
    // Joined before the pool is waited for, since WaitForThreads could otherwise find the pool
    // empty between two forks.
    for (auto &t : forkers)
        t.join();
    pool.WaitForThreads();
    EXPECT_EQ(jobs.Done, 100);
    EXPECT_LE(jobs.Max, 3);
}

TEST_F(StdThreadPoolTest, AJobThatThrowsIsReportedAndTheQueuedJobsStillRun)
{
    TStdThreadPool pool(&Sync);
    pool.SetForkLimit(1);
    std::atomic<int> ran {0};
    // With a limit of 1, the three jobs behind this one can run only if the exception ends the job
    // and not the processing of the queue.
    pool.Fork([&](TStdPooledThread *) { throw Exception(QStringLiteral("job failed")); });
    for (int i = 0; i < 3; ++i)
        pool.Fork([&](TStdPooledThread *) { ++ran; });
    pool.WaitForThreads();
    EXPECT_EQ(ran, 3);
    const QStringList errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("TWinThreadPoolForkThread")));
    EXPECT_TRUE(errors.front().endsWith(QStringLiteral("job failed")));
}

TEST_F(StdThreadPoolTest, AbortingOneWorkerLeavesTheOthersRunning)
{
    TStdThreadPool pool(&Sync);
    std::atomic<TStdPooledThread *> first {nullptr};
    std::atomic<bool> firstEnded {false}, secondEnded {false};
    StartWorker(pool, [&](TLambdaThread *self) {
        first = self;
        while (!self->IsAborted(10000)) { }
        firstEnded = true;
    });
    StartWorker(pool, [&](TLambdaThread *self) {
        while (!self->IsAborted(5)) { }
        secondEnded = true;
    });
    // The worker publishes its own address, so the pointer is null until it runs. It stays valid
    // because the worker loops until the abort below.
    ASSERT_TRUE(WaitServing([&] { return first.load() != nullptr; }));
    first.load()->AbortThread();
    // The count falls to 1 only after the worker's function has ended, so firstEnded needs no wait
    // of its own.
    ASSERT_TRUE(WaitServing([&] { return pool.GetChildThreadCount() == 1; }));
    EXPECT_TRUE(firstEnded);
    EXPECT_FALSE(secondEnded);
    pool.AbortAndWaitForThreads();
    EXPECT_TRUE(secondEnded);
    // The abort was meant for the children; with them gone, the pool itself is not left aborted.
    EXPECT_FALSE(pool.IsAborted());
}

TEST_F(StdThreadPoolTest, AbortThreadsWithClearingDropsTheQueuedJobs)
{
    TStdThreadPool pool(&Sync);
    pool.SetForkLimit(1);
    std::atomic<int> started {0};
    std::atomic<bool> sawAbort {false};
    for (int i = 0; i < 3; ++i)
        pool.Fork([&](TStdPooledThread *AThread) {
            ++started;
            sawAbort = AThread->IsAborted(10000);
        });
    ASSERT_TRUE(WaitServing([&] { return started == 1; }));
    // The second argument drops the two queued jobs, while the running one gets the abort it is
    // waiting for.
    pool.AbortThreads(false, true);
    // The running job may or may not have ended by now, hence at most 1; with the queued jobs kept
    // it could still be 3.
    EXPECT_EQ(pool.GetChildThreadCount() <= 1, true);
    pool.WaitForThreads();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(sawAbort);
    EXPECT_FALSE(pool.IsAborted());
}

TEST_F(StdThreadPoolTest, APoolWideAbortStaysUntilClearAbort)
{
    TStdThreadPool pool(&Sync);
    pool.AbortAndWaitForThreads(); // no children: returns at once, not aborted
    EXPECT_FALSE(pool.IsAborted());

    pool.AbortThreads(true, false);
    std::atomic<bool> laterSawAbort {false};
    // The pool itself is aborted by now, so a job forked later finds the abort already in force
    // when it starts.
    pool.Fork([&](TStdPooledThread *AThread) { laterSawAbort = AThread->IsAborted(); });
    pool.WaitForThreads();
    EXPECT_TRUE(laterSawAbort);

    pool.ClearAbort();
    pool.Fork([&](TStdPooledThread *AThread) { laterSawAbort = AThread->IsAborted(); });
    pool.WaitForThreads();
    EXPECT_FALSE(laterSawAbort);
}

TEST_F(StdThreadPoolTest, AbortThreadsWithoutClearingStartsAndAbortsEveryQueuedJob)
{
    TStdThreadPool pool(&Sync);
    pool.SetForkLimit(1);
    std::atomic<int> aborted {0};
    for (int i = 0; i < 3; ++i)
        pool.Fork([&](TStdPooledThread *AThread) {
            // Each job also hands a call to the main thread, which AbortThreads must keep serving.
            AThread->Synchronize([] {});
            if (AThread->IsAborted(10000))
                ++aborted;
        });
    // With a limit of 1 a queued job starts only when the one before it ends, so this call has to
    // abort, serve and wait in turn until the third job is running.
    pool.AbortThreads(false, false); // returns once every queued job has started
    EXPECT_EQ(pool.GetChildThreadCount() <= 1, true);
    // A job that is still running gets the abort once more. Each job adds at most 1 to aborted, so
    // the repeat cannot push the count past 3.
    pool.AbortThreads(false, false);
    pool.WaitForThreads();
    EXPECT_EQ(aborted, 3);
}

TEST_F(StdThreadPoolTest, FreeingThePoolWhileAWorkerWaitsInSynchronizeCompletes)
{
    // On the heap, so that the test can pick the moment of destruction.
    auto pool = std::make_unique<TStdThreadPool>(QStringLiteral("own"));
    std::atomic<int> calls {0};
    std::atomic<bool> lastResult {false};
    StartWorker(*pool, [&](TLambdaThread *self) {
        while (!self->IsAborted())
            lastResult = self->Synchronize([&] { ++calls; });
    });
    // Waits without serving, so that the worker is blocked in Synchronize when the pool goes.
    EXPECT_TRUE(bcv::test::WaitWithoutServing([&] { return pool->GetSynchronizer()->HasQueue(); }));
    // The worker cannot leave Synchronize by itself, so a destructor that merely waited for it
    // would hang; the pending call has to be served here.
    pool.reset();
    // The pending call was carried out and not dropped: it ran at least once, and the last
    // Synchronize reported success.
    EXPECT_GE(calls, 1);
    EXPECT_TRUE(lastResult);
}

TEST_F(StdThreadPoolTest, SynchronizeOnTheSynchronizersThreadRunsInline)
{
    TStdThreadPool pool(&Sync);
    // Filled only by calls that run on the main thread, hence without a lock.
    std::vector<QString> log;
    bool innerResult = false;
    StartWorker(pool, [&](TLambdaThread *self) {
        self->Synchronize([&] {
            log.push_back(QStringLiteral("outer"));
            // This already runs on the main thread. A call that queued itself would wait for the
            // very thread it is on, so it runs in place and "inner" lands between "outer" and
            // "after".
            innerResult = self->Synchronize([&] { log.push_back(QStringLiteral("inner")); });
            log.push_back(QStringLiteral("after"));
        });
    });
    pool.WaitForThreads();
    EXPECT_TRUE(innerResult);
    EXPECT_THAT(log, ::testing::ElementsAre(QStringLiteral("outer"), QStringLiteral("inner"), QStringLiteral("after")));

    // A worker that never ran, called from the main thread.
    auto *idle = new TLambdaThread(&pool, [](TLambdaThread *) {});
    bool ran = false;
    EXPECT_TRUE(idle->Synchronize([&] { ran = true; }, true, true));
    EXPECT_TRUE(ran);
    // It was never resumed and so cannot end by itself; deleting it also takes it off the pool's
    // child count.
    delete idle;
    EXPECT_EQ(pool.GetChildThreadCount(), 0);
}

TEST_F(StdThreadPoolTest, CoSynchronizeTwiceWaitsForTheFirstCall)
{
    TStdThreadPool pool(&Sync);
    TStdEvent handedFirst;
    std::atomic<bool> firstRan {false}, secondRan {false};
    // Plain variables will do, as the worker writes them and the test reads them only after
    // WaitForThreads has seen the worker end.
    bool busyAfterFirst = false, firstRanBeforeSecondHandOver = false, busyAfterWait = true;
    StartWorker(pool, [&](TLambdaThread *self) {
        self->CoSynchronize([&] { firstRan = true; });
        busyAfterFirst = self->CoBusy();
        handedFirst.SetEvent();
        // One call can be pending at a time, so this hand-over blocks until the first call has
        // run; firstRan is therefore true on the next line.
        self->CoSynchronize([&] { secondRan = true; });
        firstRanBeforeSecondHandOver = firstRan;
        // The second call may still be pending when CoSynchronize returns; without this wait
        // CoBusy could still say true.
        self->CoWait();
        busyAfterWait = self->CoBusy();
    });
    ASSERT_TRUE(handedFirst.WaitFor(10000)); // the main thread serves nothing meanwhile
    pool.WaitForThreads();
    EXPECT_TRUE(busyAfterFirst);
    EXPECT_TRUE(firstRanBeforeSecondHandOver);
    EXPECT_TRUE(secondRan);
    EXPECT_FALSE(busyAfterWait);
}

TEST_F(StdThreadPoolTest, CountEventsReportEveryCountAndTheStartAndFinishOnce)
{
    TStdThreadPool pool(&Sync);
    std::vector<int> counts;
    int starts = 0, finishes = 0;
    pool.SetOnThreadCountChange([&](int ACount) { counts.push_back(ACount); });
    pool.SetOnThreadsStart([&] { ++starts; });
    pool.SetOnThreadsFinish([&] { ++finishes; });
    TStdEvent gate;
    // The jobs are held until all three are forked, so the count climbs 1, 2, 3 before it falls.
    for (int i = 0; i < 3; ++i)
        pool.Fork([&](TStdPooledThread *) { gate.WaitFor(10000); });
    gate.SetEvent();
    pool.WaitForThreads();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(finishes, 1);
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(std::vector<int>(counts.begin(), counts.begin() + 3), (std::vector<int> {1, 2, 3}));
    // The threads end together and may report in a varying order, such as 1, 2, 0, so the falling
    // counts are compared without regard to order.
    std::multiset<int> downs(counts.begin() + 3, counts.end());
    EXPECT_EQ(downs, (std::multiset<int> {0, 1, 2}));
}

TEST_F(StdThreadPoolTest, AbortableWaitsTellTheirCause)
{
    TStdThreadPool pool(&Sync);
    // The first argument keeps an event set after a wait, the second is its starting state: "one"
    // is set for both waits that use it, "other" never is.
    TStdEvent one(true, true), other(true, false), abortNow;
    std::atomic<int> allResult {-1}, anyResult {-1}, sleepResult {-1}, abortResult {-1};
    StartWorker(pool, [&](TLambdaThread *self) {
        // Waits for both events together; "other" stays unset, so the 20 ms run out although "one"
        // is set.
        allResult = self->WaitForAbortOrEvents(20, &one, &other);
        anyResult = self->WaitForAbortOrEvent(10000, &one);
        sleepResult = self->WaitForAbortOrEvent(20, nullptr); // an abortable sleep
        abortNow.SetEvent();
        // With no event and no time limit, only an abort can end this wait.
        abortResult = self->WaitForAbortOrEvent(INFINITE, nullptr);
    });
    // The abort must come after the three timed waits, or it would turn their results into
    // ewrAbort.
    ASSERT_TRUE(abortNow.WaitFor(10000));
    pool.AbortThreads(false, false);
    pool.WaitForThreads();
    EXPECT_EQ(allResult, ewrTimeOut);
    EXPECT_EQ(anyResult, ewrEvent);
    EXPECT_EQ(sleepResult, ewrTimeOut);
    EXPECT_EQ(abortResult, ewrAbort);
}

} // namespace
