// The re-entrant lock of shared tables and caches; a thread waiting for it keeps serving its
// synchronisers, so a worker that holds it and waits in Synchronize is not left hanging.
#pragma once

#include <QtGlobal>
#include <mutex>
#include <semaphore>

namespace bcv {

/// Any thread. The owner may acquire again; each Acquire needs one Release by the owner. A release by a
/// thread that does not own the lock is refused with an Exception; a release of a free lock is ignored.
/// Not copyable.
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
    mutable std::mutex FLock; // guards the two fields below, held for a few instructions
    int FNestedCount = 0;
    quint32 FThreadID = 0;
    std::binary_semaphore FSemaphore {1}; // the lock itself
    int FServeIntervalMsecs = 5000;
};

} // namespace bcv
