/*
 * Tracks one listener's load as a small state machine of idle, loading, and loaded or failed. Load
 * returns it to idle, subscribes once and starts the request; the resulting transactions come back
 * through AllowTransaction, which moves the state on and decides what the listener sees. The
 * load-ended signal and the failure flag carry the outcome to threads blocked in Wait, while the
 * other flags are plain fields for the listener's own thread.
 */
#include "datacache/ClassDBC_Loader.h"

#include "datacache/DBC_Factory.h"
#include "foundation/threads/StdThreadPool.h"

namespace bcv {

TDBC_Loader::TDBC_Loader(
    const TDBC_MonitorListener &AListener, TDBC_Base *ABaseDBC, TComponentBusyTest AIsComponentBusy)
    : FListener(AListener),
      FListenerObject(AListener.Object()),
      FIsComponentBusy(std::move(AIsComponentBusy)),
      FBaseDBC(ABaseDBC)
{ }

TDBC_Loader::~TDBC_Loader()
{
    if (FSubscribedFactory)
        UnsubscribeListener(FSubscribedFactory);
    else if (FBaseDBC && FListenerObject)
        UnsubscribeListener(FBaseDBC->DBC_Factory());
}

// AFactory is a copy of the pointer, so callers may pass FSubscribedFactory itself although it is
// cleared here. FIsSubscribed is left to the caller.
void TDBC_Loader::UnsubscribeListener(TDBC_Factory *AFactory)
{
    AFactory->Unsubscribe(FListenerObject);
    FSubscribedFactory = nullptr;
}

bool TDBC_Loader::CanWork() const
{
    return FBaseDBC && FListenerObject && !(FIsComponentBusy && FIsComponentBusy());
}

void TDBC_Loader::Load(const TLoader &ALoader)
{
    if (!CanWork())
        return;
    // Must come before the reset: AllowTransaction recognises own events by listener object, not
    // by load, so a late finish of the old load would mark the new one complete.
    FBaseDBC->AbortAndWaitForListener(FListener);
    FIsLoaded = false;
    FIsLoading = false;
    FLoadFailed = false;
    FLoadEndedSignal.ResetEvent();
    if (!FIsSubscribed) {
        T128BitMask mask;
        mask.Include(int(FBaseDBC->EntityType()));
        FSubscribedFactory = FBaseDBC->DBC_Factory();
        FSubscribedFactory->Subscribe(FListener, mask);
        FIsSubscribed = true;
    }
    ALoader(FListener);
}

void TDBC_Loader::Load(const TDBC_Base::TFilterFunction &AFilterFunction, const TDBC_OnFinishHandler &AOnFinishHandler)
{
    // Capturing the handlers by reference is enough, because the other Load runs this lambda
    // before it returns.
    Load([this, &AFilterFunction, &AOnFinishHandler](const TDBC_MonitorListener &AListener) {
        FBaseDBC->SendToListener(AListener, AFilterFunction, AOnFinishHandler);
    });
}

bool TDBC_Loader::AllowTransaction(const TDBC_MonitorTransaction &ATransaction)
{
    if (!CanWork() || ATransaction.EntityType != FBaseDBC->EntityType())
        return false;
    const bool own = ATransaction.Broadcaster == FListenerObject;
    switch (ATransaction.TransactionType) {
    case ttInsert:
    case ttUpdate:
        return FIsLoaded && !FIsLoading && ATransaction.DatabaseRecord;
    case ttDelete:
        return FIsLoaded && !FIsLoading;
    case ttLoadStart:
        if (!own)
            return false;
        FIsLoading = true;
        FLoadFailed = false;
        FLoadEndedSignal.ResetEvent();
        FIsLoaded = false;
        return true;
    case ttLoadItem:
        return own && ATransaction.DatabaseRecord;
    case ttLoadFinish:
        if (!own)
            return false;
        // A failed load delivered only part of the rows: the list stays unloaded, so that no change is
        // applied to it as if it were whole and the next Load starts over. The listener still receives
        // the finish to end what its ttLoadStart began, and a waiting thread is released with false.
        FLoadFailed = !ATransaction.LoadError.isEmpty();
        // With an empty LoadError the list becomes loaded; with any text it stays unloaded and
        // later inserts, updates and deletes are refused.
        FIsLoaded = !FLoadFailed;
        FIsLoading = false;
        // Signalled last, so that a thread released from Wait already reads this load's
        // FLoadFailed.
        FLoadEndedSignal.SetEvent();
        return true;
    default:
        return false;
    }
}

void TDBC_Loader::Wait_()
{
    if (FBaseDBC)
        FBaseDBC->WaitForListener(FListener);
}

bool TDBC_Loader::Wait(TStdPooledThread *AWorker)
{
    if (!FBaseDBC)
        return true;
    // The finish is accepted on this thread, so blocking it on the signal would hold up the very
    // event it waits for.
    if (FBaseDBC->ThreadPool()->GetSynchronizer()->IsOwnThread()) {
        Wait_();
        return !FLoadFailed;
    }
    if (AWorker)
        return AWorker->WaitForAbortOrEvent(INFINITE, &FLoadEndedSignal) == ewrEvent && !FLoadFailed;
    return FLoadEndedSignal.WaitFor(INFINITE) && !FLoadFailed;
}

void TDBC_Loader::Unload()
{
    if (FIsLoaded)
        Wait_();
    if (FIsSubscribed) {
        UnsubscribeListener(FSubscribedFactory);
        FIsSubscribed = false;
    }
    FIsLoaded = false;
    FIsLoading = false;
    FLoadFailed = false;
    FLoadEndedSignal.ResetEvent();
}

} // namespace bcv
