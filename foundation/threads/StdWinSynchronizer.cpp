#include "foundation/threads/StdWinSynchronizer.h"

#include "foundation/threads/ThreadErrorHook.h"
#include "foundation/threads/ThreadID.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <exception>
#include <unordered_map>
#include <vector>

namespace bcv {

namespace {

// Every synchroniser by the thread that created it. Never freed: synchronisers of static lifetime may
// leave it at exit. The lock is never held while a call runs.
struct TRegistry {
    std::mutex Lock;
    std::unordered_map<quint32, std::vector<TStdWinSynchronizer *>> ByThread;
    int Count = 0;
};

TRegistry &Registry()
{
    static auto *registry = new TRegistry;
    return *registry;
}

QEvent::Type WakeUpEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

// State that outlives the synchroniser for the frames still running one of its calls when a call frees it.
struct TStdWinSynchronizer::TShared {
    bool Registered = true; // false once the destructor started: processing loops stop
    bool Destroyed = false; // true once the destructor finished: nothing may touch the object
    int DispatchDepth = 0; // event-loop callbacks of the window now running
    std::vector<quint64> ReleasedCalls; // calls whose waiter was released early
};

// The receiver of the wake-up events, living in the synchroniser's thread.
class TStdWinSynchronizer::TWindow : public QObject
{
public:
    explicit TWindow(TStdWinSynchronizer *AOwner) : Owner(AOwner) { }

    bool event(QEvent *AEvent) override
    {
        if (AEvent->type() != WakeUpEventType())
            return QObject::event(AEvent);
        if (Owner)
            Owner->OnWakeUp(); // may free the owner and, later, this window
        return true;
    }

    TStdWinSynchronizer *Owner;
};

TStdWinSynchronizer::TStdWinSynchronizer(const QString &AName, TStdClock *AClock)
    : FName(AName),
      FSignalStopwatch(AClock),
      FThreadID(GetCurrentThreadID()),
      FSignalTimer([this] { OnSignalTimer(); }, AClock),
      FShared(std::make_shared<TShared>())
{
    FWindow = std::make_unique<TWindow>(this);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        FHasEventLoop = true;
        TWindow *window = FWindow.get();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, window, [window] {
            if (window->Owner)
                window->Owner->OnAboutToBlock();
        });
    }
    TRegistry &registry = Registry();
    std::lock_guard guard(registry.Lock);
    registry.ByThread[FThreadID].push_back(this);
    ++registry.Count;
}

TStdWinSynchronizer::~TStdWinSynchronizer()
{
    {
        TRegistry &registry = Registry();
        std::lock_guard guard(registry.Lock);
        auto it = registry.ByThread.find(FThreadID);
        if (it != registry.ByThread.end()) {
            std::erase(it->second, this);
            if (it->second.empty())
                registry.ByThread.erase(it);
        }
        --registry.Count;
    }
    FShared->Registered = false;
    try {
        AbortQueue();
    } catch (...) {
        ReportThreadError(QStringLiteral("Synchronizer \"%1\"").arg(FName), std::current_exception());
    }
    FSignalTimer.Stop();
    FIsSignalTimerSet = false;
    FIsIdleTimerSet = false;
    FWindow->Owner = nullptr;
    if (FShared->DispatchDepth > 0) {
        // Freed from inside one of the window's own event-loop callbacks: let Qt free it afterwards.
        QCoreApplication::removePostedEvents(FWindow.get(), WakeUpEventType());
        FWindow.release()->deleteLater();
    }
    FShared->Destroyed = true;
}

bool TStdWinSynchronizer::IsOwnThread() const
{
    return GetCurrentThreadID() == FThreadID;
}

// ---- queueing ----------------------------------------------------------------------------------------

void TStdWinSynchronizer::Sync(const TSynchronizedCallRecord &ACallRecord)
{
    TSynchronizedCallRecord record = ACallRecord;
    // The wake-up is posted under the lock: once the call can be seen queued, Sync touches the
    // synchroniser no more, so that its owner may free it then (the freeing releases the waiter).
    std::lock_guard guard(FLock);
    record.CallId = ++FNextCallId;
    FQueue.push_back(std::move(record));
    PostWakeUp();
}

void TStdWinSynchronizer::Sync(const TProcedureOfObject &AHandler)
{
    TSynchronizedCallRecord record;
    record.Handler1 = AHandler;
    Sync(record);
}

void TStdWinSynchronizer::Sync(const TReferenceToProcedure &AHandler)
{
    TSynchronizedCallRecord record;
    record.Handler2 = AHandler;
    Sync(record);
}

void TStdWinSynchronizer::Idle(const TProcedureOfObject &AHandler)
{
    TSynchronizedCallRecord record;
    record.Handler1 = AHandler;
    record.IsIdle = true;
    Sync(record);
}

void TStdWinSynchronizer::Idle(const TReferenceToProcedure &AHandler)
{
    TSynchronizedCallRecord record;
    record.Handler2 = AHandler;
    record.IsIdle = true;
    Sync(record);
}

void TStdWinSynchronizer::PostWakeUp()
{
    // At most one wake-up is outstanding, however many calls are queued.
    int expected = 0;
    if (FPostedSyncMessageCount.compare_exchange_strong(expected, 1))
        QCoreApplication::postEvent(FWindow.get(), new QEvent(WakeUpEventType()));
}

bool TStdWinSynchronizer::HasQueue() const
{
    std::lock_guard guard(FLock);
    return !FQueue.empty();
}

bool TStdWinSynchronizer::HasLaterSameHandler(const TSynchronizedCallRecord &R) const
{
    return std::any_of(
        FQueue.begin(), FQueue.end(), [&R](const TSynchronizedCallRecord &q) { return q.SameHandler(R); });
}

// ---- running calls -----------------------------------------------------------------------------------

void TStdWinSynchronizer::ExecuteCall(const TSynchronizedCallRecord &R)
{
    std::shared_ptr<TShared> shared = FShared;
    FWaitEvent = R.WaitEvent;
    FWaitCallId = R.CallId;
    if (R.ResultPtr)
        *R.ResultPtr = true;
    try {
        if (R.Handler1)
            R.Handler1();
        if (R.Handler2)
            R.Handler2();
    } catch (...) {
        FinishCall(this, *shared, R);
        throw;
    }
    FinishCall(this, *shared, R);
}

void TStdWinSynchronizer::FinishCall(TStdWinSynchronizer *ASelf, TShared &AShared, const TSynchronizedCallRecord &R)
{
    auto released = std::find(AShared.ReleasedCalls.begin(), AShared.ReleasedCalls.end(), R.CallId);
    if (released != AShared.ReleasedCalls.end())
        AShared.ReleasedCalls.erase(released); // its waiter went on long ago and may be gone
    else if (R.WaitEvent)
        R.WaitEvent->SetEvent();
    if (!AShared.Destroyed) {
        ASelf->FWaitEvent = nullptr;
        ASelf->FWaitCallId = 0;
    }
}

void TStdWinSynchronizer::CancelCall(const TSynchronizedCallRecord &R)
{
    if (R.MustCall) {
        ExecuteCall(R);
        return;
    }
    if (R.ResultPtr)
        *R.ResultPtr = false;
    if (R.WaitEvent)
        R.WaitEvent->SetEvent();
}

void TStdWinSynchronizer::AbortQueue()
{
    // Every call is dropped even when a must-call call throws, so that no waiter is left hanging.
    std::exception_ptr first;
    for (;;) {
        TSynchronizedCallRecord record;
        {
            std::lock_guard guard(FLock);
            if (FQueue.empty())
                break;
            record = std::move(FQueue.front());
            FQueue.pop_front();
        }
        try {
            CancelCall(record);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

bool TStdWinSynchronizer::SetIdleTimer()
{
    if (FIsIdleTimerSet)
        return true;
    if (!FHasEventLoop)
        return false;
    FIsIdleTimerSet = true;
    return true;
}

void TStdWinSynchronizer::OnWakeUp()
{
    --FPostedSyncMessageCount;
    std::shared_ptr<TShared> shared = FShared;
    ++shared->DispatchDepth;
    const bool ok = RunReportingErrors(
        QStringLiteral("Synchronizer \"%1\"").arg(FName), [this] { ProcessQueueFromWindow(false); });
    --shared->DispatchDepth;
    // After a failed call the rest of the queue must not wait for an unrelated wake-up.
    if (!ok && !shared->Destroyed && HasQueue())
        PostWakeUp();
}

void TStdWinSynchronizer::OnAboutToBlock()
{
    if (!FIsIdleTimerSet)
        return;
    FIsIdleTimerSet = false;
    std::shared_ptr<TShared> shared = FShared;
    ++shared->DispatchDepth;
    const bool ok = RunReportingErrors(
        QStringLiteral("Synchronizer \"%1\"").arg(FName), [this] { ProcessQueueFromWindow(true); });
    --shared->DispatchDepth;
    if (!ok && !shared->Destroyed && HasQueue())
        SetIdleTimer();
}

void TStdWinSynchronizer::ProcessQueueFromWindow(bool AFromIdleTimer)
{
    std::shared_ptr<TShared> shared = FShared;
    for (;;) {
        TSynchronizedCallRecord record;
        bool superseded = false;
        {
            std::lock_guard guard(FLock);
            if (FQueue.empty())
                return;
            record = std::move(FQueue.front());
            FQueue.pop_front();
            if (record.IsIdle) {
                if (!record.MustCall && HasLaterSameHandler(record)) {
                    superseded = true;
                } else if (!AFromIdleTimer && SetIdleTimer()) {
                    // Idle calls wait for the idle pass; non-idle calls behind them overtake them.
                    FQueue.push_front(std::move(record));
                    auto next = std::find_if(
                        FQueue.begin(), FQueue.end(), [](const TSynchronizedCallRecord &q) { return !q.IsIdle; });
                    if (next == FQueue.end())
                        return;
                    record = std::move(*next);
                    FQueue.erase(next);
                }
            }
        }
        if (superseded) {
            CancelCall(record);
            continue;
        }
        ExecuteCall(record);
        if (!shared->Registered)
            return; // a call freed this synchroniser
    }
}

bool TStdWinSynchronizer::ProcessOwnQueue(bool AReleaseWaiter)
{
    if (!IsOwnThread())
        return false;
    std::shared_ptr<TShared> shared = FShared;
    bool result = false;
    for (;;) {
        if (AReleaseWaiter && FWaitEvent && FThreadCount.load() == 1) {
            // The only worker waits on the call running below us on this thread, and that call waits for
            // the worker: let the worker go on.
            shared->ReleasedCalls.push_back(FWaitCallId);
            FWaitEvent->SetEvent();
            FWaitEvent = nullptr;
            FWaitCallId = 0;
            result = true;
        }
        TSynchronizedCallRecord record;
        bool superseded = false;
        {
            std::lock_guard guard(FLock);
            if (FQueue.empty())
                break;
            record = std::move(FQueue.front());
            FQueue.pop_front();
            superseded = record.IsIdle && !record.MustCall && HasLaterSameHandler(record);
        }
        result = true;
        if (superseded) {
            CancelCall(record);
            continue;
        }
        ExecuteCall(record);
        if (!shared->Registered)
            return true;
    }
    return result;
}

bool TStdWinSynchronizer::ProcessQueue(bool AMultiSync)
{
    if (!IsOwnThread())
        return false;
    if (ProcessOwnQueue(false))
        return true;
    if (!AMultiSync)
        return false;
    if (ProcessQueuesOfThread(FThreadID, this, false))
        return true;
    {
        TRegistry &registry = Registry();
        std::lock_guard guard(registry.Lock);
        for (TStdWinSynchronizer *sync : registry.ByThread[FThreadID]) {
            if (sync == this) {
                if (FThreadCount.load() > 1 || !FWaitEvent)
                    return false;
            } else if (sync->FWaitEvent || sync->FThreadCount.load() > 0) {
                return false;
            }
        }
    }
    return ProcessOwnQueue(true);
}

bool TStdWinSynchronizer::ProcessQueuesOfThread(quint32 AThreadID, TStdWinSynchronizer *AExclude, bool AReleaseWaiter)
{
    // Only the thread itself creates and frees its synchronisers, so the one picked cannot go away
    // between the registry look-up and serving it; the registry lock is not held while calls run.
    std::vector<TStdWinSynchronizer *> served;
    if (AExclude)
        served.push_back(AExclude);
    TRegistry &registry = Registry();
    for (;;) {
        TStdWinSynchronizer *next = nullptr;
        {
            std::lock_guard guard(registry.Lock);
            auto it = registry.ByThread.find(AThreadID);
            if (it != registry.ByThread.end())
                for (TStdWinSynchronizer *sync : it->second)
                    if (std::find(served.begin(), served.end(), sync) == served.end()) {
                        next = sync;
                        break;
                    }
        }
        if (!next)
            return false;
        if (next->ProcessOwnQueue(AReleaseWaiter))
            return true;
        served.push_back(next);
    }
}

bool TStdWinSynchronizer::ProcessThreadQueues()
{
    return ProcessQueuesOfThread(GetCurrentThreadID(), nullptr, false);
}

bool TStdWinSynchronizer::ThreadHasSynchronizers()
{
    TRegistry &registry = Registry();
    std::lock_guard guard(registry.Lock);
    return registry.ByThread.count(GetCurrentThreadID()) > 0;
}

int TStdWinSynchronizer::GetGlobalSynchronizerCount()
{
    TRegistry &registry = Registry();
    std::lock_guard guard(registry.Lock);
    return registry.Count;
}

// ---- delayed and throttled calls ---------------------------------------------------------------------

void TStdWinSynchronizer::SetSignal(TReferenceToProcedure AHandler, int APeriodMsec)
{
    FSignalHandler = std::move(AHandler);
    if (!FIsSignalTimerSet) {
        FSignalTimer.Start(APeriodMsec);
        FIsSignalTimerSet = true;
    }
}

void TStdWinSynchronizer::ClearSignal()
{
    if (FIsSignalTimerSet) {
        FSignalTimer.Stop();
        FIsSignalTimerSet = false;
    }
    FSignalHandler = nullptr;
    FSignalStopwatch.Reset();
}

void TStdWinSynchronizer::Delay(int ADelayPeriodMsec, TReferenceToProcedure AHandler)
{
    if (FSignalHandler) {
        ClearSignal();
        ++FSignalCount;
    } else {
        FSignalCount = 1;
        if (FSignalStopwatch.IsRunning())
            FSignalStopwatch.Reset();
        else
            FSignalStopwatch.Start();
    }
    SetSignal(std::move(AHandler), ADelayPeriodMsec);
}

void TStdWinSynchronizer::Throttle(int AThrottlePeriodMsec, TReferenceToProcedure AHandler)
{
    if (FSignalHandler) {
        ClearSignal();
        ++FSignalCount;
        SetSignal(std::move(AHandler), AThrottlePeriodMsec);
        return;
    }
    if (!FSignalStopwatch.IsRunning()) {
        FSignalStopwatch.Start();
        FSignalCount = 1;
        Idle(AHandler);
        return;
    }
    const qint64 remaining = AThrottlePeriodMsec - FSignalStopwatch.ElapsedMsecs();
    if (remaining > 0 && FSignalCount >= 2) {
        FSignalStopwatch.Reset();
        ++FSignalCount;
        SetSignal(std::move(AHandler), AThrottlePeriodMsec);
        return;
    }
    if (remaining <= 0) {
        FSignalStopwatch.Restart();
        FSignalCount = 0;
    }
    ++FSignalCount;
    Idle(AHandler);
}

void TStdWinSynchronizer::FireDelayedHandler()
{
    if (!FSignalHandler)
        return;
    TReferenceToProcedure handler = std::move(FSignalHandler);
    ClearSignal();
    handler();
}

void TStdWinSynchronizer::OnSignalTimer()
{
    if (!FSignalHandler)
        return;
    // Cleared before the call, so that a Delay or Throttle made by the handler itself is kept.
    TReferenceToProcedure handler = std::move(FSignalHandler);
    ClearSignal();
    std::shared_ptr<TShared> shared = FShared;
    try {
        handler();
    } catch (...) {
        if (!shared->Destroyed)
            FSignalStopwatch.Start();
        throw;
    }
    if (!shared->Destroyed)
        FSignalStopwatch.Start();
}

} // namespace bcv
