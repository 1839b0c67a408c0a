/*
 * Runs jobs on worker threads and lets those workers hand calls back to the pool's synchronizer. A
 * forked job gets a worker at once or, when the fork limit is reached, waits in a queue from which
 * finishing workers and the pool's wait loops take it. Each worker registers on construction and
 * unregisters as its last use of the pool, which may be freed after that. Waiting for the pool
 * also serves the workers' synchronised calls, since a worker blocked in such a call could
 * otherwise never end. One lock guards the worker list, the job queue, the limit and the handlers.
 */
#include "foundation/threads/StdThreadPool.h"

#include "foundation/threads/StdClock.h"
#include "foundation/threads/ThreadErrorHook.h"

#include <algorithm>

namespace bcv {

namespace {

// Without progress for this long, the pool's waits also serve the thread's other synchronisers and may
// release a worker that waits on the call this thread is running.
constexpr qint64 MultiSyncAfterMsecs = 250;

} // namespace

// ---- TStdPooledThread --------------------------------------------------------------------------------

TStdPooledThread::TStdPooledThread(TStdThreadPool *AThreadPool) : FWinThreadPool(AThreadPool)
{
    // Done in the base constructor, before the worker is resumed, so a wait on the pool already
    // counts a worker that has not started running.
    FWinThreadPool->IncreaseChildThreadCount(this);
    FRegistered = true;
}

TStdPooledThread::~TStdPooledThread()
{
    // Only a worker that never ran gets here registered (a subclass constructor failed).
    if (FRegistered)
        RunReportingErrors(QStringLiteral("TStdPooledThread"), [this] { Unregister(); });
}

void TStdPooledThread::BeforeDestruction()
{
    Unregister();
}

void TStdPooledThread::Unregister()
{
    // A pending asynchronous call still points at this worker's FWaitEvent, so it must finish
    // before the worker can be freed.
    CoWait();
    if (!FRegistered)
        return;
    // Cleared first, so the destructor that follows BeforeDestruction does not unregister a second
    // time.
    FRegistered = false;
    // The last touch of the pool: once it has let go, the pool may be freed.
    FWinThreadPool->DecreaseChildThreadCount(this);
}

bool TStdPooledThread::IsAborted() const
{
    return FWinThreadPool->FAborted.load() || FAbortedEvent.IsSet() || FWinThreadPool->FAbortedEvent.IsSet();
}

bool TStdPooledThread::IsAborted(int ATimeOutMsec) const
{
    if (FWinThreadPool->FAborted.load())
        return true;
    auto *self = const_cast<TStdPooledThread *>(this);
    // A negative timeout waits without limit. WaitForAny gives the index of a signalled event, or
    // a negative number when the time is up, hence the comparison with zero.
    return TStdEvent::WaitForAny({&FWinThreadPool->FAbortedEvent, &self->FAbortedEvent},
               ATimeOutMsec < 0 ? INFINITE : quint32(ATimeOutMsec))
        >= 0;
}

void TStdPooledThread::AbortThread()
{
    // Affects this worker only; ClearAbort resets the pool's event, not this one.
    FAbortedEvent.SetEvent();
}

TEventWaitResult TStdPooledThread::WaitForAbortOrEvent(quint32 ATimeOutMsec, TStdEvent *AAnotherEvent)
{
    if (FWinThreadPool->FAborted.load())
        return ewrAbort;
    // Without another event this is an abortable sleep.
    const int signalled = AAnotherEvent
        ? TStdEvent::WaitForAny({&FWinThreadPool->FAbortedEvent, &FAbortedEvent, AAnotherEvent}, ATimeOutMsec)
        : TStdEvent::WaitForAny({&FWinThreadPool->FAbortedEvent, &FAbortedEvent}, ATimeOutMsec);
    if (signalled < 0)
        return ewrTimeOut;
    // An abort takes precedence: when the other event and an abort are both set, the caller gets
    // ewrAbort.
    return IsAborted() ? ewrAbort : ewrEvent;
}

TEventWaitResult TStdPooledThread::WaitForAbortOrEvents(
    quint32 ATimeOutMsec, TStdEvent *AAnotherEvent1, TStdEvent *AAnotherEvent2)
{
    return WaitForAbortOrEvents(ATimeOutMsec, AAnotherEvent1, AAnotherEvent2, nullptr);
}

TEventWaitResult TStdPooledThread::WaitForAbortOrEvents(
    quint32 ATimeOutMsec, TStdEvent *AAnotherEvent1, TStdEvent *AAnotherEvent2, TStdEvent *AAnotherEvent3)
{
    if (FWinThreadPool->FAborted.load())
        return ewrAbort;
    // Only the third event is optional; the first two go into the list without a null test.
    std::vector<TStdEvent *> events {AAnotherEvent1, AAnotherEvent2};
    if (AAnotherEvent3)
        events.push_back(AAnotherEvent3);
    // All events together, in 1-ms slices so that an abort is seen between them.
    TStdStopwatch stopwatch;
    stopwatch.Start();
    while (ATimeOutMsec == INFINITE || stopwatch.ElapsedMsecs() < qint64(ATimeOutMsec)) {
        if (TStdEvent::WaitForAll(events, 1))
            return IsAborted() ? ewrAbort : ewrEvent;
        if (IsAborted())
            return ewrAbort;
    }
    return ewrTimeOut;
}

// Queues the call and blocks until it has been served. The record points at a local variable and
// at this worker's event, which is sound only because the method does not return before the event
// is set.
bool TStdPooledThread::SynchronizeRecord(TSynchronizedCallRecord &ARecord)
{
    bool result = false;
    ARecord.WaitEvent = &FWaitEvent;
    ARecord.ResultPtr = &result;
    // The worker has one wait event for both kinds of call, so an earlier CoSynchronize must be
    // finished before the event is reused.
    CoWait();
    // Must come before Sync: the call may be served immediately, and a reset after that would
    // erase the signal and leave the wait below hanging.
    FWaitEvent.ResetEvent();
    FWinThreadPool->FSynchronizer->Sync(ARecord);
    // Wakes a thread sleeping in WaitForThreads or CheckForThreads, so it serves the call without
    // waiting out its time slice.
    FWinThreadPool->FWaitEvents.NewSyncRequired.SetEvent();
    FWaitEvent.WaitFor(INFINITE);
    return result;
}

bool TStdPooledThread::Synchronize(const TProcedureOfObject &AMethod, bool AEnsureCompletion, bool AIsIdle)
{
    return Synchronize(AMethod, QString(), AEnsureCompletion, AIsIdle);
}

bool TStdPooledThread::Synchronize(const TReferenceToProcedure &AProc, bool AEnsureCompletion, bool AIsIdle)
{
    return Synchronize(AProc, QString(), AEnsureCompletion, AIsIdle);
}

bool TStdPooledThread::Synchronize(
    const TProcedureOfObject &AMethod, const QString &AName, bool AEnsureCompletion, bool AIsIdle)
{
    // On the synchronizer's own thread the call runs directly, because queueing it would make the
    // thread wait for itself. An empty method is skipped and still gives true.
    if (FWinThreadPool->FSynchronizer->IsOwnThread()) {
        if (AMethod)
            AMethod();
        return true;
    }
    TSynchronizedCallRecord record;
    record.Handler1 = AMethod;
    record.Name = AName;
    record.MustCall = AEnsureCompletion;
    record.IsIdle = AIsIdle;
    return SynchronizeRecord(record);
}

bool TStdPooledThread::Synchronize(
    const TReferenceToProcedure &AProc, const QString &AName, bool AEnsureCompletion, bool AIsIdle)
{
    if (FWinThreadPool->FSynchronizer->IsOwnThread()) {
        if (AProc)
            AProc();
        return true;
    }
    TSynchronizedCallRecord record;
    record.Handler2 = AProc;
    record.Name = AName;
    record.MustCall = AEnsureCompletion;
    record.IsIdle = AIsIdle;
    return SynchronizeRecord(record);
}

// Queues the call and returns without waiting, so the worker can go on in parallel. No result
// pointer is set, so the outcome is not handed back. At most one call is pending per worker,
// because a second one first waits for the first.
void TStdPooledThread::CoSynchronize(const TReferenceToProcedure &AProc, bool AEnsureCompletion, bool AIsIdle)
{
    if (FWinThreadPool->FSynchronizer->IsOwnThread()) {
        if (AProc)
            AProc();
        return;
    }
    TSynchronizedCallRecord record;
    record.Handler2 = AProc;
    record.MustCall = AEnsureCompletion;
    record.IsIdle = AIsIdle;
    record.WaitEvent = &FWaitEvent;
    CoWait();
    FWaitEvent.ResetEvent();
    FWinThreadPool->FSynchronizer->Sync(record);
    FWinThreadPool->FWaitEvents.NewSyncRequired.SetEvent();
    // Set last: if Sync throws, a later CoWait must not wait for a call that was not queued.
    FASyncMode = true;
}

void TStdPooledThread::CoWait()
{
    if (!FASyncMode)
        return;
    FWaitEvent.WaitFor(INFINITE);
    FASyncMode = false;
}

bool TStdPooledThread::CoBusy() const
{
    // FASyncMode stays on until CoWait, even after the call has been served, so the event has to
    // be tested as well.
    return FASyncMode && !FWaitEvent.IsSet();
}

// ---- TWinThreadPoolForkThread ------------------------------------------------------------------------

TWinThreadPoolForkThread::TWinThreadPoolForkThread(
    TStdThreadPool *AThreadPool, TStdForkProcedure1 AProc, bool ANeedCoInitialize)
    : TWinThreadPoolForkThread(AThreadPool, TStdForkInfo::Create(std::move(AProc), {}, ANeedCoInitialize))
{ }

TWinThreadPoolForkThread::TWinThreadPoolForkThread(
    TStdThreadPool *AThreadPool, TStdForkProcedure2 AProc, bool ANeedCoInitialize)
    : TWinThreadPoolForkThread(AThreadPool, TStdForkInfo::Create({}, std::move(AProc), ANeedCoInitialize))
{ }

TWinThreadPoolForkThread::TWinThreadPoolForkThread(TStdThreadPool *AThreadPool, const TStdForkInfo &AForkInfo)
    : TStdPooledThread(AThreadPool), FForkInfo(AForkInfo)
{
    // Takes a slot without looking at the fork limit. BeforeDestruction gives it back.
    ++AThreadPool->FForkCount;
    // Has to be the last statement: from here on the worker may run, finish and free itself.
    Resume();
}

// For StartForkThread, whose callers have already counted the slot; counting it here again would
// use up two slots for one job.
TWinThreadPoolForkThread::TWinThreadPoolForkThread(
    TStdThreadPool *AThreadPool, const TStdForkInfo &AForkInfo, TSlotReserved)
    : TStdPooledThread(AThreadPool), FForkInfo(AForkInfo)
{
    Resume();
}

// Runs its own job, then keeps taking queued ones in the same slot, so FForkCount does not change
// between jobs. An exception from a job leaves the loop and ends the worker; the queued jobs are
// then picked up by the WakeUpForks call made while it unregisters.
void TWinThreadPoolForkThread::Execute()
{
    TStdThreadPool *pool = GetThreadPool();
    for (;;) {
        if (FForkInfo.ForkProcedure1)
            FForkInfo.ForkProcedure1(this);
        if (FForkInfo.ForkProcedure2)
            FForkInfo.ForkProcedure2(this);
        // Frees the job's captures now, before the worker looks for another job.
        FForkInfo = {};

        bool mayStartMore = false;
        {
            std::lock_guard guard(pool->FThreadListLock);
            // Ends when nothing is queued, or when the limit was lowered below the running forks.
            if (pool->FForkList.empty() || (pool->FForkLimit > 0 && pool->FForkLimit < pool->FForkCount.load()))
                return;
            // True when there is room for further workers, for example after the limit was raised
            // from 2 to 4 while 2 are running. A limit of 0 means no limit.
            mayStartMore = pool->FForkLimit == 0 || pool->FForkCount.load() < pool->FForkLimit;
            FForkInfo = std::move(pool->FForkList.front());
            pool->FForkList.pop_front();
        }
        if (mayStartMore)
            pool->WakeUpForks(true);
    }
}

void TWinThreadPoolForkThread::BeforeDestruction()
{
    // The job's captures go before the pool learns that the job is done.
    FForkInfo = {};
    // The slot is free before unregistering starts queued jobs.
    --GetThreadPool()->FForkCount;
    TStdPooledThread::BeforeDestruction();
}

// ---- TStdThreadPool ----------------------------------------------------------------------------------

TStdThreadPool::TStdThreadPool(TStdWinSynchronizer *ASynchronizer) : FSynchronizer(ASynchronizer)
{
    // The given synchronizer is used only if it belongs to the constructing thread. For null or
    // another thread's synchronizer the pool makes its own.
    if (!FSynchronizer || !FSynchronizer->IsOwnThread()) {
        FOwnSynchronizer = std::make_unique<TStdWinSynchronizer>();
        FSynchronizer = FOwnSynchronizer.get();
    }
}

TStdThreadPool::TStdThreadPool(const QString &AName)
    : FSynchronizer(nullptr), FOwnSynchronizer(std::make_unique<TStdWinSynchronizer>(AName))
{
    FSynchronizer = FOwnSynchronizer.get();
}

TStdThreadPool::~TStdThreadPool()
{
    // A failing call served meanwhile must not end the wait early: a pool never goes under a running worker.
    while (!RunReportingErrors([this] { return QStringLiteral("Thread pool \"%1\"").arg(FSynchronizer->GetName()); },
        [this] {
            // Jobs still in the queue are not dropped: they are started and run with the abort
            // set, so they end early only if they check for it.
            AbortAndWaitForThreads();
            WaitForThreadsAndQueue();
        })) { }
}

void TStdThreadPool::Fork(TStdForkProcedure1 AForkProc)
{
    Fork(TStdForkInfo::Create(std::move(AForkProc), {}, true), false);
}

void TStdThreadPool::Fork(TStdForkProcedure2 AForkProc)
{
    Fork(TStdForkInfo::Create({}, std::move(AForkProc), true), false);
}

// Testing the limit and taking the slot happen under one lock, so two callers cannot both take the
// last slot. With a limit of 4 and 4 forks counted the job is queued; ARunImmediately starts it
// anyway and raises the count to 5.
void TStdThreadPool::Fork(const TStdForkInfo &AForkInfo, bool ARunImmediately)
{
    {
        std::lock_guard guard(FThreadListLock);
        if (!ARunImmediately && FForkLimit > 0 && FForkCount.load() >= FForkLimit) {
            FForkList.push_back(AForkInfo);
            return;
        }
        ++FForkCount;
    }
    // Outside the lock, because the worker's constructor registers itself under that lock and may
    // have to wait for a handler on the synchronizer's thread.
    StartForkThread(AForkInfo);
}

void TStdThreadPool::StartForkThread(const TStdForkInfo &AForkInfo)
{
    // The fork is already counted; the worker frees itself when done.
    try {
        new TWinThreadPoolForkThread(this, AForkInfo, TWinThreadPoolForkThread::TSlotReserved {});
    } catch (...) {
        // The worker's BeforeDestruction, which normally returns the slot, does not run when its
        // constructor fails.
        --FForkCount;
        throw;
    }
}

void TStdThreadPool::SetForkLimit(int ALimit)
{
    bool wake = false;
    {
        std::lock_guard guard(FThreadListLock);
        // Lowering the limit interrupts no job; surplus workers end in Execute after their current
        // one.
        FForkLimit = ALimit;
        wake = ALimit == 0 || (!FForkList.empty() && FForkCount.load() < ALimit);
    }
    if (wake)
        WakeUpForks(true);
}

int TStdThreadPool::GetForkLimit() const
{
    std::lock_guard guard(FThreadListLock);
    return FForkLimit;
}

// Starts queued jobs in order until the queue is empty or, with ACheckForLimit, the limit is
// reached. Returns true if it started at least one.
bool TStdThreadPool::WakeUpForks(bool ACheckForLimit)
{
    bool started = false;
    for (;;) {
        TStdForkInfo job;
        {
            std::lock_guard guard(FThreadListLock);
            if (FForkList.empty() || (ACheckForLimit && FForkLimit > 0 && FForkCount.load() >= FForkLimit))
                break;
            job = std::move(FForkList.front());
            FForkList.pop_front();
            ++FForkCount; // the slot is taken under the lock, so concurrent wake-ups cannot overshoot
        }
        try {
            StartForkThread(job);
        } catch (...) {
            // No OS thread: the job stays queued for a later wake-up instead of being lost.
            std::lock_guard guard(FThreadListLock);
            // Put back at the front so that it keeps its turn. StartForkThread has already
            // returned the slot.
            FForkList.push_front(std::move(job));
            throw;
        }
        started = true;
    }
    return started;
}

int TStdThreadPool::GetChildThreadCount() const
{
    std::lock_guard guard(FThreadListLock);
    // Queued jobs count as well: 3 workers and 2 waiting jobs give 5, so WaitForThreads does not
    // stop while jobs are still to be started.
    return static_cast<int>(FThreadList.size() + FForkList.size());
}

void TStdThreadPool::IncreaseChildThreadCount(TStdPooledThread *AFromPooledThread)
{
    TOnThreadCountChangeEvent onChange;
    TOnThreadsStartEvent onStart;
    {
        std::lock_guard guard(FThreadListLock);
        FThreadList.push_back(AFromPooledThread);
        FSynchronizer->IncreaseThreadCount();
        FWaitEvents.NoThreads.ResetEvent();
        // The handlers are copied under the lock and called after it is released, so they may use
        // the pool's locked methods.
        onChange = FOnThreadCountChange;
        onStart = FOnThreadsStart;
    }
    const int count = ++FThreadCount;
    // The start handler is called only on the step from 0 to 1. Off the synchronizer's thread, the
    // constructor blocks here until that thread serves the call.
    if (onChange || (onStart && count == 1)) {
        // Reported, not thrown: a failing handler must not leave a half-made worker registered.
        AFromPooledThread->Synchronize(
            [onChange, onStart, count] {
                RunReportingErrors(QStringLiteral("OnThreadCountChange"), [&] {
                    if (onChange)
                        onChange(count);
                    if (onStart && count == 1)
                        onStart();
                });
            },
            true, false);
    }
}

void TStdThreadPool::DecreaseChildThreadCount(TStdPooledThread *AFromPooledThread)
{
    // Lowered before the handlers run, while the worker stays in FThreadList until the end. A
    // finish handler therefore still finds this worker in GetChildThreadCount and must not wait
    // for the pool to empty.
    const int count = --FThreadCount;
    TOnThreadCountChangeEvent onChange;
    TOnThreadsFinishEvent onFinish;
    {
        std::lock_guard guard(FThreadListLock);
        onChange = FOnThreadCountChange;
        onFinish = FOnThreadsFinish;
    }
    if (onChange || (onFinish && count == 0)) {
        AFromPooledThread->Synchronize(
            [onChange, onFinish, count] {
                RunReportingErrors(QStringLiteral("OnThreadCountChange"), [&] {
                    if (onChange)
                        onChange(count);
                    if (onFinish && count == 0)
                        onFinish();
                });
            },
            true, false);
    }
    // Before the worker leaves the list: once it has, the pool may be freed under it.
    RunReportingErrors(
        QStringLiteral("Thread pool \"%1\"").arg(FSynchronizer->GetName()), [this] { WakeUpForks(true); });
    // Removal and signal share one lock with GetChildThreadCount, so a waiting owner cannot see an
    // empty pool, and free it, before the event has been set.
    std::lock_guard guard(FThreadListLock);
    std::erase(FThreadList, AFromPooledThread);
    FSynchronizer->DecreaseThreadCount();
    if (FThreadList.empty() && FForkList.empty())
        FWaitEvents.NoThreads.SetEvent();
}

void TStdThreadPool::WaitForThreads()
{
    TStdStopwatch stopwatch;
    stopwatch.Start();
    while (GetChildThreadCount() > 0) {
        // Also retries jobs that went back to the queue because no thread could be started.
        WakeUpForks(true);
        // Reset before serving: a call queued after this point sets it again and ends the wait below.
        FWaitEvents.NewSyncRequired.ResetEvent();
        // Each served call restarts the stopwatch, so the wider processing begins only after more
        // than 250 ms without one.
        if (FSynchronizer->ProcessQueue(stopwatch.ElapsedMsecs() > MultiSyncAfterMsecs)) {
            stopwatch.Restart();
            continue;
        }
        // The 1 ms limit makes the loop look again even when neither event is set.
        TStdEvent::WaitForAny({&FWaitEvents.NoThreads, &FWaitEvents.NewSyncRequired}, 1);
    }
}

// One round of WaitForThreads for callers with a loop of their own: it serves waiting calls,
// sleeps for at most about 1 ms and tells whether the pool is empty.
bool TStdThreadPool::CheckForThreads()
{
    if (GetChildThreadCount() == 0)
        return true;
    WakeUpForks(true);
    FWaitEvents.NewSyncRequired.ResetEvent();
    FSynchronizer->ProcessQueue(false);
    TStdEvent::WaitForAny({&FWaitEvents.NoThreads, &FWaitEvents.NewSyncRequired}, 1);
    return GetChildThreadCount() == 0;
}

void TStdThreadPool::WaitForThreadsAndQueue()
{
    WaitForThreads();
    if (!FSynchronizer->IsOwnThread())
        return;
    // Serves calls that are still queued after the workers have gone. The short sleep keeps the
    // loop from spinning when nothing could be served.
    while (FSynchronizer->HasQueue())
        if (!FSynchronizer->ProcessQueue(true))
            SleepMsecs(1);
}

bool TStdThreadPool::ProcessQueue(bool AMultiSync)
{
    return FSynchronizer->ProcessQueue(AMultiSync);
}

void TStdThreadPool::AbortAndWaitForThreads()
{
    FAborted = true;
    FAbortedEvent.SetEvent();
    try {
        WaitForThreads();
    } catch (...) {
        // The abort is lifted on failure too; otherwise jobs forked later would see themselves as
        // aborted.
        ClearAbort();
        throw;
    }
    ClearAbort();
}

// Signals the abort and returns once the job queue is empty, without waiting for running workers
// to end. With AAbortEntirePool the abort stays in force until ClearAbort, so later workers see it
// too.
void TStdThreadPool::AbortThreads(bool AAbortEntirePool, bool AClearForkList)
{
    if (AAbortEntirePool) {
        FAborted = true;
        FAbortedEvent.SetEvent();
    }
    for (;;) {
        std::deque<TStdForkInfo> dropped; // freed after the lock: a job's captures may do anything
        std::size_t queued = 0;
        {
            std::lock_guard guard(FThreadListLock);
            // Repeated in every round, so jobs started from the queue by the previous round are
            // aborted as well.
            if (!AAbortEntirePool)
                for (TStdPooledThread *thread : FThreadList)
                    thread->AbortThread();
            if (AClearForkList) {
                // These jobs are discarded without being run.
                dropped.swap(FForkList);
                // With no worker left, nobody else would signal that dropping the queue has
                // emptied the pool.
                if (FThreadList.empty())
                    FWaitEvents.NoThreads.SetEvent();
            }
            queued = FForkList.size();
        }
        if (queued == 0)
            break;
        // Queued jobs wait for running ones to end; those may be waiting for this thread.
        if (!WakeUpForks(true) && !FSynchronizer->ProcessQueue(false))
            SleepMsecs(1);
    }
}

void TStdThreadPool::ClearAbort()
{
    FAbortedEvent.ResetEvent();
    FAborted = false;
}

void TStdThreadPool::Iterate(const TIterateHandler &AIterateHandler)
{
    // Starts the queued jobs regardless of the fork limit, so that the handler sees them as
    // workers.
    WakeUpForks(false);
    std::lock_guard guard(FThreadListLock);
    // The handler runs under the lock, so no worker can leave the list meanwhile. It must not wait
    // for a worker to end, because unregistering needs the same lock.
    for (TStdPooledThread *thread : FThreadList)
        AIterateHandler(thread);
}

void TStdThreadPool::SetOnThreadCountChange(TOnThreadCountChangeEvent AHandler)
{
    // Blocks until the pool is empty, so handlers are not exchanged under running workers. A
    // worker of this pool must not call it, since it would wait for itself.
    WaitForThreadsAndQueue();
    std::lock_guard guard(FThreadListLock);
    FOnThreadCountChange = std::move(AHandler);
}

void TStdThreadPool::SetOnThreadsStart(TOnThreadsStartEvent AHandler)
{
    WaitForThreadsAndQueue();
    std::lock_guard guard(FThreadListLock);
    // IncreaseChildThreadCount copies the handler under this lock, so it sees either the old
    // handler or the new one whole.
    FOnThreadsStart = std::move(AHandler);
}

void TStdThreadPool::SetOnThreadsFinish(TOnThreadsFinishEvent AHandler)
{
    // Waiting first lets the old finish handler be called for the workers still running.
    WaitForThreadsAndQueue();
    std::lock_guard guard(FThreadListLock);
    FOnThreadsFinish = std::move(AHandler);
}

} // namespace bcv
