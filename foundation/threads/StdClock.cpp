/*
 * Supplies time to timers and stopwatches, either from the steady clock or from a counter that
 * moves only on request. The base class declines a timer passed to AttachTimer, while the manual
 * clock records it with a due time and fires it from Advance. FLock guards the manual clock's time
 * and timer list, and is released around each Fire.
 */
#include "foundation/threads/StdClock.h"

#include "foundation/threads/StdWinTimer.h"

#include <algorithm>
#include <chrono>

namespace bcv {

namespace {

class TStdSystemClock final : public TStdClock
{
public:
    qint64 NowNsecs() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace

TStdClock::~TStdClock() = default;

TStdClock *TStdClock::System()
{
    // Never freed: timers and queues of static lifetime may still read it during shutdown.
    static TStdClock *clock = new TStdSystemClock;
    return clock;
}

bool TStdClock::AttachTimer(TStdWinTimer *, int)
{
    return false;
}

void TStdClock::DetachTimer(TStdWinTimer *) { }

TStdManualClock::TStdManualClock(qint64 AStartMsecs) : FNowNsecs(AStartMsecs * 1000000) { }

TStdManualClock::~TStdManualClock() = default;

qint64 TStdManualClock::NowNsecs() const
{
    std::lock_guard guard(FLock);
    return FNowNsecs;
}

void TStdManualClock::Advance(qint64 AMsecs)
{
    std::unique_lock lock(FLock);
    const qint64 target = FNowNsecs + AMsecs * 1000000;
    // Each pass searches again from scratch, because a handler may have changed FTimers while the
    // lock was open. A 10 ms timer attached at 0 and advanced by 25 fires at 10 and 20, then the
    // clock stops at 25 with 30 as the next due time.
    for (;;) {
        auto due = std::min_element(FTimers.begin(), FTimers.end(),
            [](const TTimerEntry &a, const TTimerEntry &b) { return a.DueNsecs < b.DueNsecs; });
        if (due == FTimers.end() || due->DueNsecs > target)
            break;
        FNowNsecs = std::max(FNowNsecs, due->DueNsecs);
        // The next due time is set before firing, while the iterator is still valid; the minimum
        // step of 1 ns lets the loop end for a zero interval.
        due->DueNsecs += std::max<qint64>(due->IntervalNsecs, 1);
        TStdWinTimer *timer = due->Timer;
        // The handler may stop, restart or free its timer; it runs without the clock's lock.
        lock.unlock();
        timer->Fire();
        lock.lock();
    }
    FNowNsecs = std::max(FNowNsecs, target);
}

void TStdManualClock::SetBack(qint64 AMsecs)
{
    std::lock_guard guard(FLock);
    // Due times stay put, so a timer due in 10 ms needs an advance of 15 after going back 5.
    FNowNsecs -= AMsecs * 1000000;
}

int TStdManualClock::GetTimerCount() const
{
    std::lock_guard guard(FLock);
    return static_cast<int>(FTimers.size());
}

bool TStdManualClock::AttachTimer(TStdWinTimer *ATimer, int AIntervalMsecs)
{
    std::lock_guard guard(FLock);
    const qint64 interval = qint64(AIntervalMsecs) * 1000000;
    FTimers.push_back({ATimer, FNowNsecs + interval, interval});
    return true;
}

void TStdManualClock::DetachTimer(TStdWinTimer *ATimer)
{
    std::lock_guard guard(FLock);
    std::erase_if(FTimers, [ATimer](const TTimerEntry &e) { return e.Timer == ATimer; });
}

TStdStopwatch::TStdStopwatch(TStdClock *AClock) : FClock(AClock ? AClock : TStdClock::System()) { }

void TStdStopwatch::Start()
{
    // A second Start keeps the first start time, so a running measurement is not cut short.
    if (FIsRunning)
        return;
    FStartNsecs = FClock->NowNsecs();
    FIsRunning = true;
}

void TStdStopwatch::Reset()
{
    FIsRunning = false;
    FElapsedNsecs = 0;
}

void TStdStopwatch::Restart()
{
    Reset();
    Start();
}

qint64 TStdStopwatch::ElapsedMsecs() const
{
    qint64 elapsed = FElapsedNsecs;
    if (FIsRunning)
        elapsed += FClock->NowNsecs() - FStartNsecs;
    return elapsed / 1000000;
}

} // namespace bcv
