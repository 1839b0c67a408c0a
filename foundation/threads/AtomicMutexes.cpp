/*
 * Each id has an event that is signalled while its mutex is free. GetAtomicMutex claims an id by
 * resetting that event under FLock, and the handle's destructor signals it and then refreshes
 * FIdleSignal. Waiting is done in 1 ms steps outside the lock, so the synchroniser's own thread
 * can serve queued work in between.
 */
#include "foundation/threads/AtomicMutexes.h"

#include "foundation/threads/StdClock.h"
#include "foundation/threads/StdWinSynchronizer.h"

#include <algorithm>

namespace bcv {

namespace {

constexpr qint64 ServeQueueAfterMsecs = 250;

} // namespace

class TAtomicMutexes::TAtomicMutex : public IAtomicMutex
{
public:
    TAtomicMutex(TStdEvent *AWaitEvent, TAtomicMutexes *AAtomicMutexes)
        : FWaitEvent(AWaitEvent), FAtomicMutexes(AAtomicMutexes)
    { }
    ~TAtomicMutex() override
    {
        // The event must be signalled first, because UpdateIdleSignal counts this mutex as held
        // until then.
        FWaitEvent->SetEvent();
        FAtomicMutexes->UpdateIdleSignal();
    }

private:
    TStdEvent *FWaitEvent;
    TAtomicMutexes *FAtomicMutexes;
};

TAtomicMutexes::TAtomicMutexes(TStdWinSynchronizer *ASynchronizer) : FSynchronizer(ASynchronizer) { }

TAtomicMutexes::~TAtomicMutexes()
{
    ClearMutexEvents();
}

bool TAtomicMutexes::IsSynchronizerThread() const
{
    return FSynchronizer && FSynchronizer->IsOwnThread();
}

std::shared_ptr<IAtomicMutex> TAtomicMutexes::GetAtomicMutex(qint64 AAtomicMutexID)
{
    TStdStopwatch stopwatch;
    stopwatch.Start();
    for (;;) {
        TStdEvent *event = nullptr;
        {
            std::lock_guard guard(FLock);
            auto &slot = FWaitEvents[AAtomicMutexID];
            if (!slot) {
                FIdleSignal.ResetEvent();
                // A new event starts unsignalled, so the mutex is already taken by this caller
                // when it appears in the map.
                slot = std::make_unique<TStdEvent>(true, false);
                return std::make_shared<TAtomicMutex>(slot.get(), this);
            }
            if (slot->IsSet()) {
                FIdleSignal.ResetEvent();
                slot->ResetEvent();
                return std::make_shared<TAtomicMutex>(slot.get(), this);
            }
            event = slot.get(); // entries are never removed while the set lives
        }
        if (stopwatch.ElapsedMsecs() >= ServeQueueAfterMsecs && IsSynchronizerThread()
            && FSynchronizer->ProcessQueue(true)) {
            stopwatch.Restart();
            continue;
        }
        // A wake-up grants nothing: another thread may claim the id first, so the loop tests it
        // again under the lock.
        event->WaitFor(1);
    }
}

void TAtomicMutexes::UpdateIdleSignal()
{
    // Scan and signal share one lock; otherwise a mutex taken between them would be held while
    // FIdleSignal is set.
    std::lock_guard guard(FLock);
    const bool allFree
        = std::all_of(FWaitEvents.begin(), FWaitEvents.end(), [](const auto &entry) { return entry.second->IsSet(); });
    if (allFree)
        FIdleSignal.SetEvent();
}

void TAtomicMutexes::WaitForAtomicMutexes()
{
    TStdStopwatch stopwatch;
    stopwatch.Start();
    for (;;) {
        TStdEvent *held = nullptr;
        {
            std::lock_guard guard(FLock);
            for (const auto &entry : FWaitEvents)
                if (!entry.second->IsSet())
                    held = entry.second.get();
        }
        if (!held)
            return;
        // The queue is served on every pass here; the elapsed time only decides the argument,
        // unlike in GetAtomicMutex.
        if (IsSynchronizerThread() && FSynchronizer->ProcessQueue(stopwatch.ElapsedMsecs() > ServeQueueAfterMsecs)) {
            stopwatch.Restart();
            continue;
        }
        held->WaitFor(1);
    }
}

void TAtomicMutexes::ClearMutexEvents()
{
    // The pointers are copied so that the wait runs without FLock, which a handle being released
    // needs in UpdateIdleSignal.
    std::vector<TStdEvent *> events;
    {
        std::lock_guard guard(FLock);
        for (const auto &entry : FWaitEvents)
            events.push_back(entry.second.get());
    }
    for (TStdEvent *event : events) {
        while (!event->IsSet()) {
            if (!(IsSynchronizerThread() && FSynchronizer->ProcessQueue(true)))
                event->WaitFor(1);
        }
    }
    std::lock_guard guard(FLock);
    FWaitEvents.clear();
    FIdleSignal.SetEvent();
}

} // namespace bcv
