#include "foundation/threads/SynchronizableCriticalSection.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/StdWinSynchronizer.h"

#include <chrono>

namespace bcv {

TStdSynchronizableCriticalSection::TStdSynchronizableCriticalSection() = default;

void TStdSynchronizableCriticalSection::WaitForLock()
{
    int waitMsecs = FServeIntervalMsecs;
    while (!FMutex.try_lock_for(std::chrono::milliseconds(waitMsecs)))
        // Keep serving without pause while there is work, else wait the full interval again.
        waitMsecs = TStdWinSynchronizer::ProcessThreadQueues() ? 0 : FServeIntervalMsecs;
}

void TStdSynchronizableCriticalSection::RaiseNotOwner()
{
    throw Exception(
        QStringLiteral("Lock released by a thread that does not own it in TStdSynchronizableCriticalSection.Release"));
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
