#include "foundation/threads/SynchronizableCriticalSection.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/StdWinSynchronizer.h"

#include <chrono>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace bcv {

namespace {

static_assert(sizeof(std::atomic<quint32>) == sizeof(quint32) && std::atomic<quint32>::is_always_lock_free,
    "the futex needs the lock word as a plain 32-bit integer");

quint32 *FutexWord(std::atomic<quint32> &AWord)
{
    return reinterpret_cast<quint32 *>(&AWord);
}

/// Sleeps while the word holds AExpected, at most ATimeout; returns at once when it holds another value.
/// Wake-ups, signals and time-outs all just return: the caller looks at the word again.
void FutexWait(std::atomic<quint32> &AWord, quint32 AExpected, std::chrono::nanoseconds ATimeout)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(ATimeout);
    const timespec timeout {time_t(seconds.count()), long((ATimeout - seconds).count())};
    syscall(SYS_futex, FutexWord(AWord), FUTEX_WAIT_PRIVATE, AExpected, &timeout, nullptr, 0);
}

} // namespace

TStdSynchronizableCriticalSection::TStdSynchronizableCriticalSection() = default;

void TStdSynchronizableCriticalSection::WaitForLock()
{
    using Clock = std::chrono::steady_clock;
    auto serveAt = Clock::now() + std::chrono::milliseconds(FServeIntervalMsecs);
    // Whoever finds the word free here owns the lock; the mark stays, see kHeldWithWaiters.
    while (FState.exchange(kHeldWithWaiters, std::memory_order_acquire) != kFree) {
        const auto now = Clock::now();
        if (now < serveAt) {
            FutexWait(FState, kHeldWithWaiters, serveAt - now);
            continue;
        }
        // Keep serving without pause while there is work, else wait the full interval again.
        const bool served = TStdWinSynchronizer::ProcessThreadQueues();
        serveAt = Clock::now() + std::chrono::milliseconds(served ? 0 : FServeIntervalMsecs);
    }
}

void TStdSynchronizableCriticalSection::WakeWaiter()
{
    syscall(SYS_futex, FutexWord(FState), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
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
