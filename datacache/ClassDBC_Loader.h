// Ties one listener to one entity controller for the life of a view: subscribes it to the controller's
// changes, starts its loads, tracks whether a load is running or complete and lets only the
// transactions through that the listener's list can take.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "foundation/threads/StdEvent.h"

#include <atomic>
#include <functional>

namespace bcv {

class TStdPooledThread;

/// Load, Unload, SetDBC, AllowTransaction and the destructor run on the thread that starts the
/// listener's loads and receives its events (the main thread, where the controller's pool has its
/// synchroniser); Wait may be called from any thread. The controller is borrowed and may be none.
/// Raises what the controller's requests raise, and "Value greater than 127 is not supported in
/// T128BitMask.Include" for an entity type that cannot be subscribed. Not copyable.
class TDBC_Loader
{
public:
    /// Starts a load for the listener, for example through one of the controller's SendToListener.
    using TLoader = std::function<void(const TDBC_MonitorListener &AListener)>;
    /// Answers true while the listener's object is a component that is being loaded or destroyed.
    using TComponentBusyTest = std::function<bool()>;

    /// AIsComponentBusy is given only when the listener's object is a component.
    TDBC_Loader(const TDBC_MonitorListener &AListener, TDBC_Base *ABaseDBC, TComponentBusyTest AIsComponentBusy = {});
    /// Unsubscribes the listener's object from the controller's factory (changes and requests).
    ~TDBC_Loader();
    TDBC_Loader(const TDBC_Loader &) = delete;
    TDBC_Loader &operator=(const TDBC_Loader &) = delete;

    TDBC_Base *DBC() const { return FBaseDBC; }
    /// Replaces the controller; nothing else changes.
    void SetDBC(TDBC_Base *ABaseDBC) { FBaseDBC = ABaseDBC; }
    bool IsLoading() const { return FIsLoading; }
    bool IsLoaded() const { return FIsLoaded; }
    bool IsSubscribed() const { return FIsSubscribed; }

    /// Aborts and waits for the listener's running load, returns to idle, subscribes the listener to
    /// the controller's entity type once, then runs ALoader with the listener. Nothing without a
    /// controller or listener, or while the component is busy.
    void Load(const TLoader &ALoader);
    /// The same, loading every row through the controller's filter request.
    void Load(const TDBC_Base::TFilterFunction &AFilterFunction, const TDBC_OnFinishHandler &AOnFinishHandler);

    /// The listener calls it first for every transaction and acts only on true: changes only once the
    /// list is completely loaded, load events only of the listener's own loads. Tracks the load state;
    /// a ttLoadFinish carrying a LoadError is let through but leaves the list not loaded.
    bool AllowTransaction(const TDBC_MonitorTransaction &ATransaction);

    /// Waits until the controller has no worker left for the listener, serving the synchroniser.
    /// Nothing without a controller.
    void Wait_();
    /// On the controller's synchroniser thread as Wait_. On another thread blocks until the listener's
    /// own ttLoadFinish has been accepted, or until AWorker (when given) or its pool is aborted; false
    /// then, and false when the load failed. Without a worker that wait has no time-out.
    bool Wait(TStdPooledThread *AWorker = nullptr);
    /// Waits for the listener's workers when loaded, drops the subscription when subscribed, and
    /// returns to idle.
    void Unload();

private:
    bool CanWork() const;
    void UnsubscribeListener(TDBC_Factory *AFactory);

    bool FIsLoading = false;
    bool FIsLoaded = false;
    bool FIsSubscribed = false;
    TDBC_MonitorListener FListener;
    const void *FListenerObject;
    TComponentBusyTest FIsComponentBusy;
    TDBC_Base *FBaseDBC;
    /// The factory the subscription was made on, so that it is dropped there even after SetDBC.
    TDBC_Factory *FSubscribedFactory = nullptr;
    /// Set by a ttLoadFinish with a LoadError; read by Wait on other threads.
    std::atomic<bool> FLoadFailed = false;
    /// Signalled from the listener's own ttLoadFinish (a load that ended, well or not) until the next
    /// load or Unload.
    TStdEvent FLoadEndedSignal {true, false};
};

} // namespace bcv
