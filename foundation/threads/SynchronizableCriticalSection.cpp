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
    int waitMsecs = FServeIntervalMsecs;
    for (;;) {
        {
            std::unique_lock lock(FLock);
            if (FNestedCount == 0) {
                if (FSemaphore.try_acquire()) {
                    FNestedCount = 1;
                    FThreadID = me;
                    return;
                }
                // A release is half done: the count is 0 but the semaphore not yet given back.
                continue;
            }
            if (FThreadID == me) {
                ++FNestedCount;
                return;
            }
        }
        if (FSemaphore.try_acquire_for(std::chrono::milliseconds(waitMsecs))) {
            std::lock_guard guard(FLock);
            ++FNestedCount;
            FThreadID = me;
            return;
        }
        // Keep serving without pause while there is work, else wait the full interval again.
        waitMsecs = TStdWinSynchronizer::ProcessThreadQueues() ? 0 : FServeIntervalMsecs;
    }
}

void TStdSynchronizableCriticalSection::Release()
{
    std::lock_guard guard(FLock);
    if (FNestedCount <= 0) {
        FNestedCount = 0;
        return;
    }
    if (FThreadID != GetCurrentThreadID())
        throw Exception(QStringLiteral(
            "Lock released by a thread that does not own it in TStdSynchronizableCriticalSection.Release"));
    if (--FNestedCount == 0) {
        FThreadID = 0;
        FSemaphore.release();
    }
}

quint32 TStdSynchronizableCriticalSection::GetOwnerThreadID() const
{
    std::lock_guard guard(FLock);
    return FThreadID;
}

int TStdSynchronizableCriticalSection::GetNestedCount() const
{
    std::lock_guard guard(FLock);
    return FNestedCount;
}

} // namespace bcv
