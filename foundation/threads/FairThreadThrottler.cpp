/*
 * Hands out up to FLimit slots to named threads. AcquireThrottle takes a free slot or resets the
 * name's WakeEvent and sleeps on it with FLock released; ReleaseThrottle frees the slot and
 * signals the sleepers through WakeUpNextThread. A signal is only an invitation: the woken thread
 * must take the lock and find a free slot itself. The scans recognise waiting threads by their
 * unsignalled events.
 */
#include "foundation/threads/FairThreadThrottler.h"

#include <algorithm>
#include <climits>

namespace bcv {

QString TStdFairThreadThrottler::TThreadRecord::GetStatusText() const
{
    if (IsActive)
        return QStringLiteral("active");
    if (!WakeEvent->IsSet())
        return QStringLiteral("waiting");
    // Also the answer for a name that has so far only timed out.
    return QStringLiteral("released");
}

TStdFairThreadThrottler::TStdFairThreadThrottler(int ALimit) : FLimit(ALimit)
{
    // A negative limit would turn into a huge unsigned size, hence the lower bound of 0.
    FThreadRecords.reserve(std::max(0, 10 * ALimit));
}

TStdFairThreadThrottler::~TStdFairThreadThrottler() = default;

void TStdFairThreadThrottler::SetLimit(int ALimit)
{
    std::lock_guard guard(FLock);
    FLimit = ALimit;
}

int TStdFairThreadThrottler::GetLimit() const
{
    std::lock_guard guard(FLock);
    return FLimit;
}

int TStdFairThreadThrottler::GetActiveCount() const
{
    std::lock_guard guard(FLock);
    return FActiveCount;
}

int TStdFairThreadThrottler::GetWaitingCount() const
{
    std::lock_guard guard(FLock);
    return FWaitingCount;
}

TStdFairThreadThrottler::TThreadRecord *TStdFairThreadThrottler::FindRecord(const QString &AThreadName)
{
    // The index maps to positions and not pointers, because a growing vector moves its records;
    // records are never removed, so positions stay valid.
    const auto it = FRecordIndex.constFind(AThreadName);
    return it == FRecordIndex.constEnd() ? nullptr : &FThreadRecords[*it].second;
}

int TStdFairThreadThrottler::GetMaxWaitingWakeCount()
{
    // Stays -1 when no event is unsignalled. With waiting counts 3 and 7 a newcomer starts at 7.
    int result = -1;
    for (const auto &[name, record] : FThreadRecords)
        if (!record.WakeEvent->IsSet())
            result = std::max(result, record.WakeCount);
    if (result >= 0)
        return result;
    // Nobody waits: everybody starts equal again.
    for (auto &[name, record] : FThreadRecords)
        record.WakeCount = 1;
    return 1;
}

bool TStdFairThreadThrottler::AcquireThrottle(const QString &AThreadName, int ATimeOutMsec)
{
    std::unique_lock lock(FLock);
    ++FWaitingCount;
    bool result = false;
    TThreadRecord *record = nullptr;
    for (int attempt = 1;; ++attempt) {
        record = FindRecord(AThreadName);
        if (!record) {
            // A newcomer starts level with the waiting threads, so it does not overtake them.
            const int wakeCount = GetMaxWaitingWakeCount();
            // Must precede emplace_back, while the size still equals the position of the new
            // record.
            FRecordIndex.insert(AThreadName, static_cast<int>(FThreadRecords.size()));
            FThreadRecords.emplace_back(
                AThreadName, TThreadRecord {std::make_shared<TStdEvent>(true, true), wakeCount, false});
            record = &FThreadRecords.back().second;
        }
        // A free slot goes to whoever holds the lock now, even if other threads are waiting.
        if (FActiveCount < FLimit) {
            ++FActiveCount;
            ++record->WakeCount;
            record->IsActive = true;
            record->WakeEvent->SetEvent();
            result = true;
            break;
        }
        if (attempt > 1)
            break;
        // The copy stays usable during the unlocked wait, when another newcomer may move the
        // record.
        std::shared_ptr<TStdEvent> event = record->WakeEvent;
        // Reset before the lock is released, so a slot given back right afterwards finds this
        // thread marked as waiting and wakes it.
        event->ResetEvent();
        lock.unlock();
        const bool woken = event->WaitFor(ATimeOutMsec < 0 ? INFINITE : quint32(ATimeOutMsec));
        lock.lock();
        if (!woken) {
            // Looked up again because the vector may have grown during the wait, leaving the old
            // pointer dangling.
            record = FindRecord(AThreadName);
            break;
        }
    }
    --FWaitingCount;
    // Its own event is set before the others are woken, or WakeUpNextThread would still count this
    // thread among the waiting.
    if (!result) {
        record->WakeEvent->SetEvent(); // no longer waiting
        // The turn this thread declines may go to another.
        WakeUpNextThread();
    }
    return result;
}

void TStdFairThreadThrottler::ReleaseThrottle(const QString &AThreadName)
{
    std::lock_guard guard(FLock);
    TThreadRecord *record = FindRecord(AThreadName);
    // Only a name that holds a slot gives one back.
    if (!record || !record->IsActive)
        return;
    --FActiveCount;
    record->IsActive = false;
    record->WakeEvent->SetEvent();
    WakeUpNextThread();
}

void TStdFairThreadThrottler::WakeUpNextThread()
{
    if (FActiveCount >= FLimit)
        return;
    // Wakes every waiting thread, fewest turns first; the first to get the lock takes the slot and the
    // others return false and try again.
    for (;;) {
        // Each round signals one thread, which drops it from the next scan, so the loop ends.
        // Counts 4, 2, 2 are woken as second, third, first.
        int minWakeCount = INT_MAX;
        for (const auto &[name, record] : FThreadRecords)
            if (!record.WakeEvent->IsSet())
                minWakeCount = std::min(minWakeCount, record.WakeCount);
        if (minWakeCount == INT_MAX)
            return;
        for (auto &[name, record] : FThreadRecords)
            if (!record.WakeEvent->IsSet() && record.WakeCount <= minWakeCount) {
                record.WakeEvent->SetEvent();
                break;
            }
    }
}

void TStdFairThreadThrottler::WakeUpAllThreads()
{
    std::lock_guard guard(FLock);
    for (auto &[name, record] : FThreadRecords)
        record.WakeEvent->SetEvent();
}

void TStdFairThreadThrottler::Iterate(const TIterateHandler &AIterateHandler) const
{
    // Copying lets the handler call the throttler without deadlock. The copies share their
    // WakeEvent, so its state is live while IsActive and WakeCount are from the snapshot.
    std::vector<std::pair<QString, TThreadRecord>> snapshot;
    {
        std::lock_guard guard(FLock);
        snapshot = FThreadRecords;
    }
    for (const auto &[name, record] : snapshot)
        AIterateHandler(name, record);
}

} // namespace bcv
