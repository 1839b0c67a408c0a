/*
 * Gathers bursts of firings into one delayed call on the main thread. Each object runs its own
 * signal thread, which waits for the signal, sits out the delay and then has the main thread run
 * the handlers.
 */
#include "gui/grids/ClassDelayedEvent.h"

namespace bcv {

TDelayedEvent::TDelayedEvent(const TProcedureOfObject &AEventHandler, int ADelayMsec)
    : FEventHandler1(AEventHandler), FDelayMsec(ADelayMsec)
{
    Start();
}

TDelayedEvent::TDelayedEvent(const TReferenceToProcedure &AEventHandler, int ADelayMsec)
    : FEventHandler2(AEventHandler), FDelayMsec(ADelayMsec)
{
    Start();
}

TDelayedEvent::~TDelayedEvent()
{
    // Aborts the signal thread and waits for it; a call it handed over is dropped with the pool.
    FThreadPool.reset();
}

void TDelayedEvent::Start()
{
    FThreadPool = std::make_unique<TStdThreadPool>(nullptr);
    (new TSignalThread(FThreadPool.get(), this))->Resume();
}

void TDelayedEvent::FireHandlers()
{
    if (!FEventHandler1.IsEmpty())
        FEventHandler1();
    if (FEventHandler2)
        FEventHandler2();
    // The reset comes after the handlers, so a firing made by a handler itself does not start
    // another round.
    FSignal.ResetEvent();
}

void TSignalThread::Execute()
{
    for (;;) {
        const TEventWaitResult result = WaitForAbortOrEvent(1000, &FDelayedEvent->FSignal);
        if (result == ewrAbort)
            return;
        // The wait can also end with neither abort nor signal; the loop then waits again.
        if (result != ewrEvent)
            continue;
        if (IsAborted(FDelayedEvent->FDelayMsec))
            return;
        TDelayedEvent *event = FDelayedEvent;
        Synchronize([event] { event->FireHandlers(); }, false, true);
    }
}

} // namespace bcv
