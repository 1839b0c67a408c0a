#include "foundation/threads/SynchronizableCriticalSection.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "foundation/threads/ThreadID.h"

#include <chrono>

namespace bcv {

TStdSynchronizableCriticalSection::TStdSynchronizableCriticalSection() = default;

void TStdSynchronizableCriticalSection::Acquire()
{
    const quint32 me = GetCurrentThreadID();
    if (FThreadID.load(std::memory_order_relaxed) == me) {
        // Only this thread writes the owner while it holds the lock, so the test above is exact.
        FNestedCount.store(FNestedCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return;
    }
    if (!FMutex.try_lock()) {
        int waitMsecs = FServeIntervalMsecs;
        while (!FMutex.try_lock_for(std::chrono::milliseconds(waitMsecs)))
            // Keep serving without pause while there is work, else wait the full interval again.
            waitMsecs = TStdWinSynchronizer::ProcessThreadQueues() ? 0 : FServeIntervalMsecs;
    }
    FThreadID.store(me, std::memory_order_relaxed);
    FNestedCount.store(1, std::memory_order_relaxed);
}

void TStdSynchronizableCriticalSection::Release()
{
    const quint32 owner = FThreadID.load(std::memory_order_relaxed);
    if (owner == 0)
        return;
    if (owner != GetCurrentThreadID())
        throw Exception(QStringLiteral(
            "Lock released by a thread that does not own it in TStdSynchronizableCriticalSection.Release"));
    const int nested = FNestedCount.load(std::memory_order_relaxed) - 1;
    FNestedCount.store(nested, std::memory_order_relaxed);
    if (nested == 0) {
        FThreadID.store(0, std::memory_order_relaxed);
        FMutex.unlock();
    }
}

quint32 TStdSynchronizableCriticalSection::GetOwnerThreadID() const
{
    return FThreadID.load(std::memory_order_acquire);
}

int TStdSynchronizableCriticalSection::GetNestedCount() const
{
    return FNestedCount.load(std::memory_order_acquire);
}

} // namespace bcv
