/*
 * Exercises three kinds of lock: a re-entrant critical section, a signal that is set or reset when
 * a block ends, and mutexes taken by id. The tests cover exclusion between threads, nesting within
 * one thread, and what the main thread does while it waits, which is to go on serving the calls
 * that workers hand over with Synchronize. Without that serving, the worker would hold the lock
 * and wait for the main thread while the main thread waits for the lock. Events and short sleeps
 * bring the threads into the order a case needs.
 */
#include "foundation/core/Exception.h"
#include "foundation/threads/AtomicMutexes.h"
#include "foundation/threads/LockedSignal.h"
#include "foundation/threads/SynchronizableCriticalSection.h"
#include "foundation/threads/ThreadID.h"
#include "foundation/threads/tests/ThreadTestSupport.h"

#include <thread>
#include <vector>

using namespace bcv;
using bcv::test::StartWorker;
using bcv::test::TLambdaThread;
using bcv::test::WaitServing;

namespace {

class LocksTest : public bcv::test::ThreadTest
{
protected:
    // Lives as long as the fixture, so it outlasts the pools and mutex sets in the test bodies
    // that keep using it.
    TStdWinSynchronizer Sync {QStringLiteral("locks test")};
};

TEST_F(LocksTest, CriticalSectionIsReentrantAndFreeOnlyAfterTheLastRelease)
{
    TStdSynchronizableCriticalSection lock;
    lock.Release(); // unbalanced: ignored
    EXPECT_EQ(lock.GetNestedCount(), 0);
    lock.Acquire();
    lock.Acquire();
    EXPECT_EQ(lock.GetNestedCount(), 2);

    std::atomic<bool> otherHasIt {false};
    std::thread other([&] {
        lock.Acquire();
        otherHasIt = true;
        lock.Release();
    });
    // The count falls from 2 to 1, so the other thread must still be blocked after the sleep; only
    // the second release brings it to 0 and lets that thread in.
    lock.Release();
    SleepMsecs(20);
    EXPECT_FALSE(otherHasIt);
    lock.Release();
    other.join();
    EXPECT_TRUE(otherHasIt);
    EXPECT_EQ(lock.GetOwnerThreadID(), 0u);
}

TEST_F(LocksTest, CriticalSectionRefusesAReleaseByAThreadThatDoesNotOwnIt)
{
    TStdSynchronizableCriticalSection lock;
    lock.Acquire();
    std::thread other([&] {
        // Caught inside the thread, because an exception that leaves the function of a std::thread
        // terminates the process.
        try {
            lock.Release();
            ADD_FAILURE() << "a foreign release was accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                QStringLiteral("Lock released by a thread that does not own it in "
                               "TStdSynchronizableCriticalSection.Release"));
        }
    });
    other.join();
    // The refused release must leave count and owner as they were, so that the owner can still
    // release the lock itself.
    EXPECT_EQ(lock.GetNestedCount(), 1);
    EXPECT_EQ(lock.GetOwnerThreadID(), GetCurrentThreadID());
    lock.Release();
}

TEST_F(LocksTest, ContendingThreadsLoseNoUpdateAndEveryWaiterIsWoken)
{
    TStdSynchronizableCriticalSection lock;
    // A waiter whose wake-up got lost would sleep this long, far past the bound below.
    lock.SetServeIntervalMsecs(60000);
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    // Read and written apart, not as one atomic step: only the lock keeps updates from being lost.
    std::atomic<qint64> counter {0};
    std::atomic<int> finished {0};
    std::atomic<int> wrongOwner {0};
    std::atomic<int> ready {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            const quint32 me = GetCurrentThreadID();
            // All start together, so that they do contend.
            ++ready;
            while (ready < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                lock.Acquire();
                // Rounds 0, 8, 16 and so on, 2500 of the 20000, lock twice, so that nested levels
                // are taken and given back under contention too.
                const bool nested = i % 8 == 0;
                if (nested)
                    lock.Acquire();
                if (lock.GetOwnerThreadID() != me)
                    ++wrongOwner;
                const qint64 seen = counter.load(std::memory_order_relaxed);
                // Widens the gap between load and store: a second holder would read the same value
                // here, and one of the two additions would be lost.
                std::this_thread::yield();
                counter.store(seen + 1, std::memory_order_relaxed);
                if (nested)
                    lock.Release();
                lock.Release();
            }
            ++finished;
        });
    EXPECT_TRUE(bcv::test::WaitWithoutServing([&] { return finished == kThreads; }, 30000)) << "a waiter was not woken";
    for (std::thread &thread : threads)
        thread.join();
    // 8 threads times 20000 rounds give 160000; anything less means that two holders overlapped.
    EXPECT_EQ(counter, qint64(kThreads) * kRounds);
    EXPECT_EQ(wrongOwner, 0);
    EXPECT_EQ(lock.GetOwnerThreadID(), 0u);
    EXPECT_EQ(lock.GetNestedCount(), 0);
}

TEST_F(LocksTest, TheMainThreadWaitingForACriticalSectionServesTheWorkerHoldingIt)
{
    TStdSynchronizableCriticalSection lock;
    // A short interval, so that the blocked Acquire below soon turns to the worker's call.
    lock.SetServeIntervalMsecs(10);
    TStdThreadPool pool(&Sync);
    TStdEvent holding;
    StartWorker(pool, [&](TLambdaThread *self) {
        lock.Acquire();
        holding.SetEvent();
        self->Synchronize([] {}); // needs the main thread
        lock.Release();
    });
    // Once the worker owns the lock, Acquire has to wait, and it can return only if the worker's
    // Synchronize is served during that wait.
    ASSERT_TRUE(holding.WaitFor(10000));
    lock.Acquire();
    lock.Release();
    pool.WaitForThreads();
}

TEST_F(LocksTest, LockedSignalOperationsDecideAtTheOutermostEnd)
{
    TLockedSignal signal(true, QStringLiteral("cache"));
    {
        // The destructor of the returned object ends the operation, so it needs a named variable
        // that lives to the end of the block; a discarded result would end at once.
        auto set = signal.SetOnExit();
        {
            auto inner = signal.SetOnExit();
        }
        EXPECT_FALSE(signal.IsSet()) << "an inner block must not decide";
        auto read = signal.BeSet(); // inside this thread's set block: no wait
        EXPECT_FALSE(signal.IsSet());
    }
    EXPECT_TRUE(signal.IsSet());
    {
        auto set = signal.SetOnExit();
        // Locals are destroyed in reverse order, so the reset ends first and counts as the inner
        // operation. The set is the outermost one and decides: the signal stays set.
        auto reset = signal.ResetOnExit();
    }
    EXPECT_TRUE(signal.IsSet());
    {
        auto reset = signal.ResetOnExit();
    }
    EXPECT_FALSE(signal.IsSet());
}

TEST_F(LocksTest, AReaderWaitsUntilTheLoaderSetsTheSignal)
{
    TLockedSignal signal(true, QStringLiteral("cache"));
    std::atomic<bool> readerPassed {false};
    std::thread reader([&] {
        auto read = signal.BeSet();
        readerPassed = true;
    });
    // The signal starts unset, so the reader must not have passed however long this takes; the
    // sleep gives a faulty BeSet time to show itself.
    SleepMsecs(20);
    EXPECT_FALSE(readerPassed);
    {
        auto load = signal.SetOnExit(); // the waiting reader has given the lock up
        SleepMsecs(10);
        // The signal changes only when load goes out of scope, so the reader stays blocked
        // throughout the block.
        EXPECT_FALSE(readerPassed);
    }
    reader.join();
    EXPECT_TRUE(readerPassed);
}

TEST_F(LocksTest, ADisabledSignalNeverWaits)
{
    TLockedSignal signal(false, QStringLiteral("off"));
    // A disabled signal hands out null instead of an object, so code that uses the result must
    // allow for that.
    EXPECT_EQ(signal.BeSet(), nullptr);
    EXPECT_EQ(signal.SetOnExit(), nullptr);
    EXPECT_EQ(signal.ResetOnExit(), nullptr);
}

TEST_F(LocksTest, TheMainThreadWaitingForAReadySignalServesTheLoader)
{
    TLockedSignal signal(true, QStringLiteral("cache"));
    TStdThreadPool pool(&Sync);
    StartWorker(pool, [&](TLambdaThread *self) {
        self->Synchronize([] {}); // the loader needs the main thread before it can finish
        auto load = signal.SetOnExit();
    });
    {
        // The worker reaches SetOnExit only after its Synchronize has been served, so a BeSet that
        // merely blocked would never return.
        auto read = signal.BeSet();
        EXPECT_TRUE(signal.IsSet());
    }
    pool.WaitForThreads();
}

TEST_F(LocksTest, AtomicMutexWaitsForTheHolderAndTheIdleSignalFollows)
{
    TAtomicMutexes mutexes(&Sync);
    mutexes.WaitForAtomicMutexes(); // none taken: at once
    EXPECT_TRUE(mutexes.FIdleSignal.IsSet());

    // The mutex is held for as long as this object lives, and reset() gives it back. The idle
    // signal is off while at least one id is taken.
    auto held = mutexes.GetAtomicMutex(1);
    EXPECT_FALSE(mutexes.FIdleSignal.IsSet());
    std::atomic<bool> otherHasIt {false};
    TStdEvent releaseOther;
    std::thread other([&] {
        auto mine = mutexes.GetAtomicMutex(1);
        otherHasIt = true;
        releaseOther.WaitFor(10000);
    });
    auto unrelated = mutexes.GetAtomicMutex(2); // another id is free
    unrelated.reset();
    SleepMsecs(20);
    EXPECT_FALSE(otherHasIt);
    held.reset();
    ASSERT_TRUE(WaitServing([&] { return otherHasIt.load(); }));
    // The id has passed to the other thread, which keeps the idle signal off until releaseOther
    // lets it go.
    EXPECT_FALSE(mutexes.FIdleSignal.IsSet());
    releaseOther.SetEvent();
    other.join();
    EXPECT_TRUE(mutexes.FIdleSignal.IsSet());
}

TEST_F(LocksTest, TheMainThreadWaitingForAnAtomicMutexServesTheWorkerHoldingIt)
{
    TAtomicMutexes mutexes(&Sync);
    TStdThreadPool pool(&Sync);
    TStdEvent holding;
    StartWorker(pool, [&](TLambdaThread *self) {
        auto mutex = mutexes.GetAtomicMutex(7);
        holding.SetEvent();
        // Two calls in a row: a wait that served one and then just blocked would leave the worker
        // stuck with the mutex held.
        self->Synchronize([] {});
        self->Synchronize([] {});
    });
    ASSERT_TRUE(holding.WaitFor(10000));
    {
        auto mine = mutexes.GetAtomicMutex(7);
    }
    StartWorker(pool, [&](TLambdaThread *self) {
        auto mutex = mutexes.GetAtomicMutex(8);
        self->Synchronize([] {});
    });
    // If the worker already holds id 8, its call has to be served during this wait before the
    // mutex can come free.
    mutexes.WaitForAtomicMutexes();
    pool.WaitForThreads();
}

} // namespace
