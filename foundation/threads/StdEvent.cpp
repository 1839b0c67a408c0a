/*
 * Implements events on a mutex and a condition variable, plus waits that span several events. A
 * single wait sleeps on the event's own condition; a multi-event wait registers one TWaiter with
 * each event, checks the states, and sleeps on the waiter until a SetEvent wakes it to check
 * again. The waiter carries only a hint: FState, read under FMutex, decides who gets through.
 */
#include "foundation/threads/StdEvent.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace bcv {

using Clock = std::chrono::steady_clock;

namespace {

Clock::time_point DeadlineOf(quint32 ATimeOutMsec)
{
    // The maximum time point marks a wait without limit; WaitForEvents tests for it and then waits
    // untimed.
    return ATimeOutMsec == INFINITE ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(ATimeOutMsec);
}

} // namespace

// One multi-event wait. Lock order: an event's mutex, then the waiter's; a waiter never holds its own
// mutex while it takes an event's.
struct TStdEvent::TWaiter {
    std::mutex Mutex;
    std::condition_variable Condition;
    bool Signalled = false;
};

TStdEvent::TStdEvent(bool AManualReset, bool AInitialState) : FManualReset(AManualReset), FState(AInitialState) { }

TStdEvent::~TStdEvent() = default;

void TStdEvent::SetEvent()
{
    std::lock_guard guard(FMutex);
    FState = true;
    if (FManualReset)
        FCondition.notify_all();
    else
        FCondition.notify_one();
    // Every registered waiter is woken, even for an auto-reset event: the first to check takes the
    // signal and the others sleep again.
    for (TWaiter *waiter : FWaiters) {
        std::lock_guard waiterGuard(waiter->Mutex);
        waiter->Signalled = true;
        waiter->Condition.notify_one();
    }
}

void TStdEvent::ResetEvent()
{
    std::lock_guard guard(FMutex);
    FState = false;
}

bool TStdEvent::IsSet() const
{
    std::lock_guard guard(FMutex);
    return FState;
}

bool TStdEvent::WaitFor(quint32 ATimeOutMsec)
{
    std::unique_lock lock(FMutex);
    // A state already set passes at once, even with a zero time-out, which makes that a poll.
    if (!FState) {
        if (ATimeOutMsec == 0)
            return false;
        if (ATimeOutMsec == INFINITE)
            FCondition.wait(lock, [this] { return FState; });
        else if (!FCondition.wait_until(lock, DeadlineOf(ATimeOutMsec), [this] { return FState; }))
            return false;
    }
    if (!FManualReset)
        FState = false;
    return true;
}

void TStdEvent::AddWaiter(TWaiter *AWaiter)
{
    std::lock_guard guard(FMutex);
    FWaiters.push_back(AWaiter);
}

void TStdEvent::RemoveWaiter(TWaiter *AWaiter)
{
    std::lock_guard guard(FMutex);
    std::erase(FWaiters, AWaiter);
}

int TStdEvent::WaitForAny(std::initializer_list<TStdEvent *> AEvents, quint32 ATimeOutMsec)
{
    return WaitForEvents(std::vector<TStdEvent *>(AEvents), false, ATimeOutMsec);
}

int TStdEvent::WaitForAny(const std::vector<TStdEvent *> &AEvents, quint32 ATimeOutMsec)
{
    return WaitForEvents(AEvents, false, ATimeOutMsec);
}

bool TStdEvent::WaitForAll(std::initializer_list<TStdEvent *> AEvents, quint32 ATimeOutMsec)
{
    return WaitForEvents(std::vector<TStdEvent *>(AEvents), true, ATimeOutMsec) >= 0;
}

bool TStdEvent::WaitForAll(const std::vector<TStdEvent *> &AEvents, quint32 ATimeOutMsec)
{
    return WaitForEvents(AEvents, true, ATimeOutMsec) >= 0;
}

int TStdEvent::WaitForEvents(const std::vector<TStdEvent *> &AEvents, bool AWaitAll, quint32 ATimeOutMsec)
{
    // With no events, wait-all succeeds and wait-any returns -1 at once, even for INFINITE.
    if (AEvents.empty())
        return AWaitAll ? 0 : -1;
    if (AEvents.size() == 1)
        return AEvents.front()->WaitFor(ATimeOutMsec) ? 0 : -1;

    // Wait-all takes every event's mutex at once, in address order so that two such waits cannot deadlock.
    std::vector<TStdEvent *> ordered(AEvents);
    std::sort(ordered.begin(), ordered.end());
    // A repeated event must appear once here, since locking its std::mutex twice on one thread is
    // undefined.
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());

    const Clock::time_point deadline = DeadlineOf(ATimeOutMsec);
    TWaiter waiter;
    for (TStdEvent *event : ordered)
        event->AddWaiter(&waiter);

    int result = -1;
    for (;;) {
        {
            std::lock_guard guard(waiter.Mutex);
            // Cleared before the states are read: clearing afterwards could wipe out a SetEvent
            // that came in between, and the wait would sleep through it.
            waiter.Signalled = false;
        }
        if (AWaitAll) {
            for (TStdEvent *event : ordered)
                event->FMutex.lock();
            const bool all = std::all_of(ordered.begin(), ordered.end(), [](TStdEvent *e) { return e->FState; });
            if (all) {
                // Signals are consumed with every mutex still held, so no other wait can take one
                // in between. If one event is missing, the set ones keep their signal.
                for (TStdEvent *event : ordered)
                    if (!event->FManualReset)
                        event->FState = false;
                result = 0;
            }
            for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
                (*it)->FMutex.unlock();
        } else {
            // Goes through the caller's list, not the sorted one, so the index fits the call. If
            // events 1 and 2 are both set, 1 is returned and 2 stays signalled.
            for (std::size_t i = 0; i < AEvents.size() && result < 0; ++i) {
                TStdEvent *event = AEvents[i];
                std::lock_guard guard(event->FMutex);
                if (event->FState) {
                    if (!event->FManualReset)
                        event->FState = false;
                    result = static_cast<int>(i);
                }
            }
        }
        if (result >= 0)
            break;
        // A SetEvent after the check above has set Signalled, so this wait cannot miss it.
        std::unique_lock lock(waiter.Mutex);
        if (deadline == Clock::time_point::max())
            waiter.Condition.wait(lock, [&] { return waiter.Signalled; });
        else if (!waiter.Condition.wait_until(lock, deadline, [&] { return waiter.Signalled; }))
            break;
    }
    // The waiter lives on this stack frame. RemoveWaiter takes the mutex under which SetEvent
    // walks FWaiters, so after it no SetEvent can still reach the waiter.
    for (TStdEvent *event : ordered)
        event->RemoveWaiter(&waiter);
    return result;
}

void SleepMsecs(quint32 AMsecs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(AMsecs));
}

} // namespace bcv
