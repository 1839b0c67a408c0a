// A notification that any thread may fire and that reaches the main thread once, a fixed delay after the
// first firing, however many firings arrive meanwhile.
#pragma once

#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdMethodTypes.h"
#include "foundation/threads/StdThreadPool.h"

#include <memory>

namespace bcv {

/// Create and free on the main thread; FireEvent from any thread. The handlers run on the main thread,
/// at most once per delay window; firings during the window or the handlers are dropped. Freeing the
/// event stops its thread and drops a firing still in its delay.
class TDelayedEvent
{
public:
    TDelayedEvent(const TProcedureOfObject &AEventHandler, int ADelayMsec);
    TDelayedEvent(const TReferenceToProcedure &AEventHandler, int ADelayMsec);
    ~TDelayedEvent();
    TDelayedEvent(const TDelayedEvent &) = delete;
    TDelayedEvent &operator=(const TDelayedEvent &) = delete;

    void FireEvent() { FSignal.SetEvent(); }
    int DelayMsec() const { return FDelayMsec; }

private:
    friend class TSignalThread;
    void Start();
    void FireHandlers();

    TProcedureOfObject FEventHandler1;
    TReferenceToProcedure FEventHandler2;
    TStdEvent FSignal {false, false};
    int FDelayMsec;
    std::unique_ptr<TStdThreadPool> FThreadPool;
};

/// The worker of one delayed event: waits for its signal, lets the delay pass, hands the handlers to the
/// main thread as an idle call.
class TSignalThread : public TStdPooledThread
{
public:
    TSignalThread(TStdThreadPool *APool, TDelayedEvent *ADelayedEvent)
        : TStdPooledThread(APool), FDelayedEvent(ADelayedEvent)
    { }

protected:
    void Execute() override;

private:
    TDelayedEvent *FDelayedEvent;
};

} // namespace bcv
