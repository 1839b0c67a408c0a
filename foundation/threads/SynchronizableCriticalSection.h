// The re-entrant lock of shared tables and caches; a thread waiting for it keeps serving its
// synchronisers, so a worker that holds it and waits in Synchronize is not left hanging.
#pragma once

#include "foundation/threads/ThreadID.h"

#include <QtGlobal>
#include <atomic>

namespace bcv {

/// Any thread. The owner may acquire again; each Acquire needs one Release by the owner. A release by a
/// thread that does not own the lock is refused with an Exception; a release of a free lock is ignored.
/// Not copyable.
///
/// Taking a free lock is one compare-exchange and leaving one nobody waits for one exchange, both inline
/// (no system call); only a thread that has to wait sleeps in the kernel on the lock word (a futex),
/// woken by the release or after the serve interval.
class TStdSynchronizableCriticalSection
{
public:
    TStdSynchronizableCriticalSection();
    TStdSynchronizableCriticalSection(const TStdSynchronizableCriticalSection &) = delete;
    TStdSynchronizableCriticalSection &operator=(const TStdSynchronizableCriticalSection &) = delete;

    /// Waits for the lock; every 5 s of waiting (and then without pause while there is work) it runs the
    /// calling thread's synchroniser queues.
    void Acquire()
    {
        const quint32 me = GetCurrentThreadID();
        // Only the owner writes the owner field while it holds the lock, so this test is exact.
        if (FThreadID.load(std::memory_order_relaxed) == me) {
            FNestedCount.store(FNestedCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            return;
        }
        quint32 state = kFree;
        if (Q_UNLIKELY(
                !FState.compare_exchange_strong(state, kHeld, std::memory_order_acquire, std::memory_order_relaxed)))
            WaitForLock();
        FThreadID.store(me, std::memory_order_relaxed);
        FNestedCount.store(1, std::memory_order_relaxed);
    }
    /// Throws Exception "Lock released by a thread that does not own it in
    /// TStdSynchronizableCriticalSection.Release" when another thread owns the lock.
    void Release()
    {
        const quint32 owner = FThreadID.load(std::memory_order_relaxed);
        if (owner == 0)
            return;
        if (owner != GetCurrentThreadID())
            RaiseNotOwner();
        const int nested = FNestedCount.load(std::memory_order_relaxed) - 1;
        FNestedCount.store(nested, std::memory_order_relaxed);
        if (nested == 0) {
            FThreadID.store(0, std::memory_order_relaxed);
            if (Q_UNLIKELY(FState.exchange(kFree, std::memory_order_release) == kHeldWithWaiters))
                WakeWaiter();
        }
    }

    /// The owning thread's id, 0 when free; the nesting depth.
    quint32 GetOwnerThreadID() const;
    int GetNestedCount() const;

    /// Waits between two rounds of queue serving; a setting for tests.
    void SetServeIntervalMsecs(int AMsecs) { FServeIntervalMsecs = AMsecs; }

private:
    // The lock word. A thread that must wait marks it kHeldWithWaiters before it sleeps, so the release
    // that finds that mark wakes one sleeper; a woken thread takes the lock with the mark again, since
    // it cannot know whether others still sleep.
    static constexpr quint32 kFree = 0;
    static constexpr quint32 kHeld = 1;
    static constexpr quint32 kHeldWithWaiters = 2;

    /// Sleeps until the lock is taken, serving the thread's synchroniser queues meanwhile.
    void WaitForLock();
    void WakeWaiter();
    [[noreturn]] static void RaiseNotOwner();

    std::atomic<quint32> FState {kFree}; // held by the owner from its first Acquire to its last Release
    std::atomic<quint32> FThreadID {0}; // the owner, written by the owner only
    std::atomic<int> FNestedCount {0}; // written by the owner only
    int FServeIntervalMsecs = 5000;
};

} // namespace bcv
