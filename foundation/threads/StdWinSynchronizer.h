// A queue of calls that other threads hand to the thread that created it (normally the main thread), with
// idle calls, coalesced delayed calls and throttled calls; and the waits of that thread keep serving it.
#pragma once

#include "foundation/threads/StdClock.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdMethodTypes.h"
#include "foundation/threads/StdWinTimer.h"

#include <QString>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class QObject;

namespace bcv {

/// One queued call. Copied into the queue.
struct TSynchronizedCallRecord {
    TProcedureOfObject Handler1; ///< a method, or empty
    TReferenceToProcedure Handler2; ///< a closure, or empty
    QString Name; ///< diagnostics only
    TStdEvent *WaitEvent = nullptr; ///< signalled when the call has run or was dropped
    bool MustCall = false; ///< runs even when the queue is aborted or the call superseded
    bool IsIdle = false; ///< may wait until the thread is idle; a later identical idle call supersedes it
    bool *ResultPtr = nullptr; ///< set to true when the call starts, to false when it is dropped

    /// Both records are the same method of the same object, without a closure. Closures never match.
    bool SameHandler(const TSynchronizedCallRecord &R) const
    {
        return !Handler2 && !R.Handler2 && !Handler1.IsEmpty() && Handler1 == R.Handler1;
    }

private:
    friend class TStdWinSynchronizer;
    quint64 CallId = 0;
};

/// Calls run strictly on the synchroniser's thread, in queue order, except that non-idle calls overtake
/// idle ones while an idle pass is pending and a superseded idle method call is dropped. The thread serves
/// the queue from its Qt event loop (one posted event wakes it however many calls are queued; idle calls
/// run when the loop is about to block) and from the serving waits of the threads library (ProcessQueue,
/// ProcessThreadQueues, pool waits, locks). Sync, Idle and HasQueue: any thread. Everything else: the
/// synchroniser's thread, which also creates and frees it. An exception of a call served from the event
/// loop is reported to the thread error hook; served from ProcessQueue it propagates to the caller (the
/// call's waiter is released first). Not copyable.
class TStdWinSynchronizer
{
public:
    /// AClock (default: the system clock) times Delay and Throttle; it must outlive the synchroniser.
    explicit TStdWinSynchronizer(const QString &AName = QString(), TStdClock *AClock = nullptr);
    /// Leaves the registry, drops every queued call (must-call calls still run, waiters get false).
    ~TStdWinSynchronizer();
    TStdWinSynchronizer(const TStdWinSynchronizer &) = delete;
    TStdWinSynchronizer &operator=(const TStdWinSynchronizer &) = delete;

    /// Queues a copy of the record and wakes the thread. Returns at once; once the call is queued
    /// (HasQueue) it no longer touches the synchroniser, which may then be freed.
    void Sync(const TSynchronizedCallRecord &ACallRecord);
    void Sync(const TProcedureOfObject &AHandler);
    void Sync(const TReferenceToProcedure &AHandler);
    /// Queues an idle call.
    void Idle(const TProcedureOfObject &AHandler);
    void Idle(const TReferenceToProcedure &AHandler);

    /// Runs the latest handler once, ADelayPeriodMsec after the last Delay call.
    void Delay(int ADelayPeriodMsec, TReferenceToProcedure AHandler);
    /// After a quiet period the first two calls run at once (as idle calls); further calls within the
    /// period are merged into one call of the latest handler a full period after the last of them.
    void Throttle(int AThrottlePeriodMsec, TReferenceToProcedure AHandler);
    /// Runs the pending delayed handler now, if any.
    void FireDelayedHandler();

    /// Serves the queue from a waiting routine (on the synchroniser's thread; does nothing elsewhere).
    /// With AMultiSync also the thread's other synchronisers, and as a last resort releases the only
    /// worker waiting on the call now running on this thread. True when anything ran or was released.
    bool ProcessQueue(bool AMultiSync);
    /// Serves the first synchroniser of the calling thread that has work. True when one had.
    static bool ProcessThreadQueues();
    /// True when the calling thread created any synchroniser still alive.
    static bool ThreadHasSynchronizers();
    bool HasQueue() const;
    /// Drops every queued call in order; must-call calls still run.
    void AbortQueue();

    /// Workers bound to this synchroniser (maintained by the thread pool).
    void IncreaseThreadCount() { ++FThreadCount; }
    void DecreaseThreadCount() { --FThreadCount; }
    static int GetGlobalSynchronizerCount();

    const QString &GetName() const { return FName; }
    quint32 GetThreadID() const { return FThreadID; }
    bool IsOwnThread() const;

private:
    struct TShared;
    class TWindow;
    friend class TWindow;

    void ExecuteCall(const TSynchronizedCallRecord &R);
    static void FinishCall(TStdWinSynchronizer *ASelf, TShared &AShared, const TSynchronizedCallRecord &R);
    void CancelCall(const TSynchronizedCallRecord &R);
    bool HasLaterSameHandler(const TSynchronizedCallRecord &R) const; // under FLock
    void PostWakeUp();
    void OnWakeUp();
    void OnAboutToBlock();
    void ProcessQueueFromWindow(bool AFromIdleTimer);
    bool ProcessOwnQueue(bool AReleaseWaiter);
    static bool ProcessQueuesOfThread(quint32 AThreadID, TStdWinSynchronizer *AExclude, bool AReleaseWaiter);
    bool SetIdleTimer();
    void SetSignal(TReferenceToProcedure AHandler, int APeriodMsec);
    void ClearSignal();
    void OnSignalTimer();

    QString FName;
    std::deque<TSynchronizedCallRecord> FQueue;
    mutable std::mutex FLock;
    bool FIsIdleTimerSet = false;
    bool FIsSignalTimerSet = false;
    TStdEvent *FWaitEvent = nullptr;
    quint64 FWaitCallId = 0;
    std::unique_ptr<TWindow> FWindow;
    TReferenceToProcedure FSignalHandler;
    TStdStopwatch FSignalStopwatch;
    int FSignalCount = 0;
    quint32 FThreadID;
    std::atomic<int> FPostedSyncMessageCount {0};
    std::atomic<int> FThreadCount {0};
    std::atomic<quint64> FNextCallId {0};
    bool FHasEventLoop = false;
    TStdWinTimer FSignalTimer;
    std::shared_ptr<TShared> FShared;
};

} // namespace bcv
