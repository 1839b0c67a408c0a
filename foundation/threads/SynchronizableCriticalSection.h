// The re-entrant lock of shared tables and caches; a thread waiting for it keeps serving its
// synchronisers, so a worker that holds it and waits in Synchronize is not left hanging.
#pragma once

#include "foundation/threads/ThreadID.h"

#include <QtGlobal>
#include <atomic>
#include <mutex>

namespace bcv {

/// Any thread. The owner may acquire again; each Acquire needs one Release by the owner. A release by a
/// thread that does not own the lock is refused with an Exception; a release of a free lock is ignored.
/// Not copyable.
///
/// Taking a free lock or leaving one nobody waits for costs what an uncontended std::mutex costs (no
/// system call); only a thread that has to wait sleeps in the kernel, woken by the release or after
/// the serve interval.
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
        if (!FMutex.try_lock())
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
            FMutex.unlock();
        }
    }

    /// The owning thread's id, 0 when free; the nesting depth.
    quint32 GetOwnerThreadID() const;
    int GetNestedCount() const;

    /// Waits between two rounds of queue serving; a setting for tests.
    void SetServeIntervalMsecs(int AMsecs) { FServeIntervalMsecs = AMsecs; }

private:
    /// Sleeps until the mutex is taken, serving the thread's synchroniser queues meanwhile.
    void WaitForLock();
    [[noreturn]] static void RaiseNotOwner();

    std::timed_mutex FMutex; // the lock itself, held by the owner from its first Acquire to its last Release
    std::atomic<quint32> FThreadID {0}; // the owner, written by the owner only
    std::atomic<int> FNestedCount {0}; // written by the owner only
    int FServeIntervalMsecs = 5000;
};

} // namespace bcv
