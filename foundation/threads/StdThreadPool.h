// Worker threads and the thread pool: forks of closures with a cap on how many run at once, child counts,
// aborts, and workers handing calls to the synchroniser's thread (normally the main thread).
#pragma once

#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdMethodTypes.h"
#include "foundation/threads/StdThread.h"
#include "foundation/threads/StdWinSynchronizer.h"

#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bcv {

class TStdPooledThread;
class TStdThreadPool;

/// A job closure; receives the worker running it.
using TStdForkProcedure1 = std::function<void(TStdPooledThread *AThread)>;
/// A job method; receives the worker running it.
using TStdForkProcedure2 = TMethod<TStdPooledThread *>;

/// One job.
struct TStdForkInfo {
    TStdForkProcedure1 ForkProcedure1;
    TStdForkProcedure2 ForkProcedure2;
    /// Kept for the callers that pass it; there is no COM to initialise on this platform.
    bool NeedCoInitialize = false;

    static TStdForkInfo Create(TStdForkProcedure1 AProc1, TStdForkProcedure2 AProc2, bool ANeedCoInitialize)
    {
        return TStdForkInfo {std::move(AProc1), std::move(AProc2), ANeedCoInitialize};
    }
};

enum TEventWaitResult { ewrTimeOut = 0, ewrAbort = 1, ewrEvent = 2 };

/// A worker of exactly one pool. Create it (on any thread), then Resume it; it is freed by its own OS
/// thread when Execute returns, never by its creator. Subclasses override Execute, test IsAborted or wait
/// with the abortable waits wherever they may stop, and override AbortThread when aborting must also
/// wake something of their own. The pool outlives its workers.
class TStdPooledThread : public TStdThread
{
public:
    /// Registers with the pool (counted as its child) without running. Throws what TStdThread throws.
    explicit TStdPooledThread(TStdThreadPool *AThreadPool);
    ~TStdPooledThread() override;

    TStdThreadPool *GetThreadPool() const { return FWinThreadPool; }

    /// The pool or this worker was asked to stop. Any thread.
    bool IsAborted() const;
    /// An abortable sleep: true as soon as the pool or this worker is aborted, false after the time-out.
    bool IsAborted(int ATimeOutMsec) const;
    /// Asks this worker to stop (signals its own abort event, which stays set). Any thread; called by the
    /// pool with its list lock held, so overrides only signal.
    virtual void AbortThread();

    /// Waits for an abort or AAnotherEvent, up to ATimeOutMsec (INFINITE: no limit).
    TEventWaitResult WaitForAbortOrEvent(quint32 ATimeOutMsec, TStdEvent *AAnotherEvent);
    /// Waits until all given events are signalled at the same time, an abort, or the time-out.
    TEventWaitResult WaitForAbortOrEvents(quint32 ATimeOutMsec, TStdEvent *AAnotherEvent1, TStdEvent *AAnotherEvent2);
    TEventWaitResult WaitForAbortOrEvents(
        quint32 ATimeOutMsec, TStdEvent *AAnotherEvent1, TStdEvent *AAnotherEvent2, TStdEvent *AAnotherEvent3);

    /// Runs the handler on the synchroniser's thread and waits for it: at once and inline when called on
    /// that thread. True when it ran (also when it threw there), false when it was dropped (queue aborted,
    /// or an idle call superseded by a later identical one). AEnsureCompletion: it runs even then.
    bool Synchronize(const TProcedureOfObject &AMethod, bool AEnsureCompletion = false, bool AIsIdle = false);
    bool Synchronize(const TReferenceToProcedure &AProc, bool AEnsureCompletion = false, bool AIsIdle = false);
    bool Synchronize(
        const TProcedureOfObject &AMethod, const QString &AName, bool AEnsureCompletion = false, bool AIsIdle = false);
    bool Synchronize(
        const TReferenceToProcedure &AProc, const QString &AName, bool AEnsureCompletion = false, bool AIsIdle = false);
    /// Hands the closure over without waiting (inline on the synchroniser's thread). The next
    /// Synchronize, CoSynchronize or CoWait, and the end of the worker, wait for it first.
    void CoSynchronize(const TReferenceToProcedure &AProc, bool AEnsureCompletion = false, bool AIsIdle = false);
    /// Waits until the last CoSynchronize call has run or was dropped.
    void CoWait();
    /// A CoSynchronize call is handed over and has not run yet.
    bool CoBusy() const;

protected:
    /// Waits for an outstanding CoSynchronize call, then leaves the pool. Subclasses that override it
    /// call this last.
    void BeforeDestruction() override;

private:
    friend class TStdThreadPool;
    bool SynchronizeRecord(TSynchronizedCallRecord &ARecord);
    void Unregister();

    TStdThreadPool *FWinThreadPool;
    TStdEvent FWaitEvent {true, false};
    TStdEvent FAbortedEvent {true, false};
    bool FASyncMode = false;
    bool FRegistered = false;
};

/// The worker that runs forked jobs: it runs its job, then takes queued jobs while the fork limit allows.
class TWinThreadPoolForkThread final : public TStdPooledThread
{
public:
    /// Each constructor counts a running fork and resumes the worker at once; the caller must not touch
    /// the object afterwards (it frees itself when done).
    TWinThreadPoolForkThread(TStdThreadPool *AThreadPool, TStdForkProcedure1 AProc, bool ANeedCoInitialize);
    TWinThreadPoolForkThread(TStdThreadPool *AThreadPool, TStdForkProcedure2 AProc, bool ANeedCoInitialize);
    TWinThreadPoolForkThread(TStdThreadPool *AThreadPool, const TStdForkInfo &AForkInfo);

protected:
    void Execute() override;
    void BeforeDestruction() override;

private:
    friend class TStdThreadPool;
    struct TSlotReserved {
    };
    // The pool has already counted the fork under its list lock, which keeps the fork limit exact.
    TWinThreadPoolForkThread(TStdThreadPool *AThreadPool, const TStdForkInfo &AForkInfo, TSlotReserved);

    TStdForkInfo FForkInfo;
};

/// A set of workers with one synchroniser through which they reach its thread. Create, wait for and free
/// the pool on the synchroniser's thread (its waits serve that thread's queue while they wait); any
/// thread may fork, abort and read counts. Freeing it aborts and waits for every child. Exceptions of
/// jobs go to the thread error hook. Not copyable.
class TStdThreadPool
{
public:
    using TOnThreadCountChangeEvent = std::function<void(int AThreadCount)>;
    using TOnThreadsStartEvent = std::function<void()>;
    using TOnThreadsFinishEvent = std::function<void()>;
    using TIterateHandler = std::function<void(TStdPooledThread *AThread)>;

    /// Uses ASynchronizer when called on its thread, else creates an unnamed one of its own here.
    explicit TStdThreadPool(TStdWinSynchronizer *ASynchronizer);
    /// Always creates its own synchroniser, named AName, on the calling thread.
    explicit TStdThreadPool(const QString &AName);
    virtual ~TStdThreadPool();
    TStdThreadPool(const TStdThreadPool &) = delete;
    TStdThreadPool &operator=(const TStdThreadPool &) = delete;

    /// Runs the job on a worker, or queues it while the fork limit is reached. Returns at once. Throws
    /// what TStdThread throws when no OS thread can be had (the job is then not run).
    void Fork(TStdForkProcedure1 AForkProc);
    void Fork(TStdForkProcedure2 AForkProc);
    /// ARunImmediately starts a worker whatever the limit.
    void Fork(const TStdForkInfo &AForkInfo, bool ARunImmediately);

    /// 0: no limit. Raising the limit starts queued jobs; lowering it stops no running job.
    void SetForkLimit(int ALimit);
    int GetForkLimit() const;
    /// Starts queued jobs (within the limit when ACheckForLimit); true when one was started.
    bool WakeUpForks(bool ACheckForLimit);

    /// Workers plus queued jobs.
    int GetChildThreadCount() const;
    /// Returns when no child is left, serving the synchroniser meanwhile (its other synchronisers too, and
    /// as a last resort releasing a worker that waits on the very call this thread is running, once 250 ms
    /// pass without progress).
    void WaitForThreads();
    /// One pass of that wait; true when no child remains.
    bool CheckForThreads();
    /// WaitForThreads, then serves the synchroniser until its queue is empty.
    void WaitForThreadsAndQueue();
    bool ProcessQueue(bool AMultiSync);

    /// Aborts the whole pool, waits for every child, then clears the abort.
    void AbortAndWaitForThreads();
    /// AAbortEntirePool: the pool stays aborted (every IsAborted true) until ClearAbort; otherwise every
    /// worker is aborted. AClearForkList drops the queued jobs; without it returns once every queued job
    /// has started. Does not wait for the workers.
    void AbortThreads(bool AAbortEntirePool, bool AClearForkList);
    void ClearAbort();
    bool IsAborted() const { return FAborted.load(); }

    /// Starts every queued job whatever the limit, then calls the handler for each worker in list order
    /// with the list lock held: the handler must not fork, create or free workers of this pool.
    void Iterate(const TIterateHandler &AIterateHandler);

    /// Handlers run on the synchroniser's thread. Setting one first waits for every child.
    void SetOnThreadCountChange(TOnThreadCountChangeEvent AHandler);
    void SetOnThreadsStart(TOnThreadsStartEvent AHandler);
    void SetOnThreadsFinish(TOnThreadsFinishEvent AHandler);

    TStdWinSynchronizer *GetSynchronizer() const { return FSynchronizer; }

protected:
    friend class TStdPooledThread;
    friend class TWinThreadPoolForkThread;

    void IncreaseChildThreadCount(TStdPooledThread *AFromPooledThread);
    void DecreaseChildThreadCount(TStdPooledThread *AFromPooledThread);
    void StartForkThread(const TStdForkInfo &AForkInfo);

    TStdWinSynchronizer *FSynchronizer;
    std::unique_ptr<TStdWinSynchronizer> FOwnSynchronizer;
    std::atomic<int> FThreadCount {0};
    std::atomic<bool> FAborted {false};
    TStdEvent FAbortedEvent {true, false};
    mutable std::mutex FThreadListLock;
    std::vector<TStdPooledThread *> FThreadList; // guarded by FThreadListLock
    std::deque<TStdForkInfo> FForkList; // guarded by FThreadListLock
    std::atomic<int> FForkCount {0};
    int FForkLimit = 0; // guarded by FThreadListLock
    struct {
        TStdEvent NoThreads {true, true};
        TStdEvent NewSyncRequired {true, false};
    } FWaitEvents;
    // Guarded by FThreadListLock; copied before they are called.
    TOnThreadCountChangeEvent FOnThreadCountChange;
    TOnThreadsStartEvent FOnThreadsStart;
    TOnThreadsFinishEvent FOnThreadsFinish;
};

} // namespace bcv
