// The re-entrant lock of shared tables and caches; a thread waiting for it keeps serving its
// synchronisers, so a worker that holds it and waits in Synchronize is not left hanging.
#pragma once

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
    void Acquire();
    /// Throws Exception "Lock released by a thread that does not own it in
    /// TStdSynchronizableCriticalSection.Release" when another thread owns the lock.
    void Release();

    /// The owning thread's id, 0 when free; the nesting depth.
    quint32 GetOwnerThreadID() const;
    int GetNestedCount() const;

    /// Waits between two rounds of queue serving; a setting for tests.
    void SetServeIntervalMsecs(int AMsecs) { FServeIntervalMsecs = AMsecs; }

private:
    std::timed_mutex FMutex; // the lock itself, held by the owner from its first Acquire to its last Release
    std::atomic<quint32> FThreadID {0}; // the owner, written by the owner only
    std::atomic<int> FNestedCount {0}; // written by the owner only
    int FServeIntervalMsecs = 5000;
};

} // namespace bcv
