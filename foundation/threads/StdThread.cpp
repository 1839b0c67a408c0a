/*
 * Binds each thread object to a detached OS thread that outlives it and can serve further objects.
 * The constructor takes a parked OS thread or starts a new one, Resume signals its wake event, and
 * the OS thread then runs Execute, frees the object and parks itself or ends. An OS thread woken
 * without an object leaves its loop, which is how expiry, shutdown and a never-resumed object get
 * rid of it. The records and counters live in one shared state under a single lock, which is
 * released before subscribers' handlers are called.
 */
#include "foundation/threads/StdThread.h"

#include "foundation/core/ClassName.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/StdAgingQueue.h"
#include "foundation/threads/StdMulticastEvent.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "foundation/threads/ThreadID.h"

#include <QStringList>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unordered_map>

namespace bcv {

namespace {

// 300000 ms is 300 s, or five minutes; the sleeping queue receives it when it is built.
constexpr int SleepingThreadExpirationMsecs = 300000;

using TSleepingQueue = TStdAgingQueue<PStdThreadInfo>;

// The manager's process-wide state. Allocated once and never freed: OS threads that outlive a bounded
// shutdown must still find it.
struct TManagerState {
    // Guards the counter, the flags, both maps, the clock and the queue pointer. The two events
    // have a lock of their own.
    std::mutex Lock;
    std::condition_variable AllThreadsEnded; // notified whenever an info goes
    // The last UID given. It is incremented before use, so the first UID is 1 and 0 stays free to
    // mean "not registered".
    quint32 UIDCounter = 0;
    // While false, a finishing OS thread ends instead of parking and new thread objects get fresh
    // OS threads. Shutdown turns it off.
    bool Reuse = false;
    // Set by Shutdown and not cleared again; it keeps Initialize and SetClock from building a new
    // sleeping queue.
    bool ShutDown = false;
    std::unordered_map<quint32, quint32> ThreadUIDs; // OS thread id -> UID
    // Owns the infos. They are held by pointer, so a PStdThreadInfo stays valid when the map
    // rehashes, until its own entry is erased.
    std::unordered_map<quint32, std::unique_ptr<TStdThreadInfo>> Infos; // UID -> info
    TStdMulticastEvent<quint32> ThreadCreateEvent;
    TStdMulticastEvent<quint32> ThreadDestroyEvent;
    TStdClock *Clock = nullptr;
    std::unique_ptr<TSleepingQueue> SleepingQueue; // created on first need, on that thread
};

TManagerState &State()
{
    // A function-local static is initialised once even when several threads arrive together, so no
    // lock is needed here.
    static TManagerState *state = [] {
        auto *s = new TManagerState;
        // The main thread is registered first, whichever thread gets here first: it gets UID 1.
        s->ThreadUIDs.emplace(GetMainThreadID(), ++s->UIDCounter);
        s->Reuse = true;
        return s;
    }();
    return *state;
}

// Tells the finalizer whether the manager was ever used, so that a program without threads does
// not build the state at exit just to shut it down.
std::atomic<bool> StateCreated {false};

TManagerState &CreatedState()
{
    TManagerState &s = State();
    StateCreated.store(true, std::memory_order_release);
    return s;
}

// Under the manager lock.
TSleepingQueue &SleepingQueue(TManagerState &s)
{
    // The queue takes the clock at construction only, which is why SetClock replaces the whole
    // queue rather than just the pointer.
    if (!s.SleepingQueue)
        s.SleepingQueue = std::make_unique<TSleepingQueue>(
            SleepingThreadExpirationMsecs, true,
            // An expired parked thread wakes without a thread object and ends.
            [](const PStdThreadInfo &AInfo) { AInfo->WakeEvent.SetEvent(); }, s.Clock);
    return *s.SleepingQueue;
}

// Runs the shutdown when the program ends, after main() has returned.
struct TManagerFinalizer {
    ~TManagerFinalizer()
    {
        if (StateCreated.load(std::memory_order_acquire))
            TStdThreadManager::Shutdown();
    }
} ManagerFinalizer;

} // namespace

// ---- TStdThread --------------------------------------------------------------------------------------

TStdThread::TStdThread()
    : FThreadInfo(TStdThreadManager::AcquireThreadInfo(this)),
      FThreadHandle(FThreadInfo->ThreadHandle),
      FThreadID(FThreadInfo->ThreadID),
      FThreadUID(FThreadInfo->ThreadUID)
{ }

// A resumed object is deleted by its own OS thread, which goes on using the info afterwards, so in
// that case nothing is signalled here.
TStdThread::~TStdThread()
{
    if (!FResumed) {
        // Never ran: the OS thread still waits for this object; send it away empty.
        FThreadInfo->ThreadObject = nullptr;
        FThreadInfo->WakeEvent.SetEvent();
    }
}

void TStdThread::Resume()
{
    if (FResumed)
        return;
    // Written before the event is set: from then on the OS thread may run Execute and free this
    // object, so no member may be touched after the signal.
    FResumed = true;
    FThreadInfo->WakeEvent.SetEvent();
}

// APriority + 2 is the index: -2 picks nice 10, 0 picks 0 and 2 picks -10. Values outside -2 to 2
// would read past the table. Linux usually refuses to lower a nice value without extra privileges,
// so the higher levels can fail in an ordinary process.
bool TStdThread::SetPriority(int APriority, bool ARaiseException)
{
    // Windows' relative levels -2 … 2 as nice values of the OS thread.
    static constexpr int NiceOf[] = {10, 5, 0, -5, -10};
    errno = 0;
    if (::setpriority(PRIO_PROCESS, FThreadID, NiceOf[APriority + 2]) == 0)
        return true;
    if (ARaiseException)
        throw Exception(QStringLiteral("Could not set thread priority in TWinThread.SetPriority"));
    return false;
}

bool TStdThread::SetLowestPriority(bool ARaiseException)
{
    return SetPriority(-2, ARaiseException);
}

bool TStdThread::SetLowPriority(bool ARaiseException)
{
    return SetPriority(-1, ARaiseException);
}

bool TStdThread::SetNormalPriority(bool ARaiseException)
{
    return SetPriority(0, ARaiseException);
}

bool TStdThread::SetHighPriority(bool ARaiseException)
{
    return SetPriority(1, ARaiseException);
}

bool TStdThread::SetHighestPriority(bool ARaiseException)
{
    return SetPriority(2, ARaiseException);
}

// ---- TStdThreadManager -------------------------------------------------------------------------------

void TStdThreadManager::Initialize()
{
    TManagerState &s = CreatedState();
    std::lock_guard guard(s.Lock);
    if (!s.ShutDown)
        SleepingQueue(s);
}

quint32 TStdThreadManager::GetThreadUID(quint32 AThreadID)
{
    TManagerState &s = CreatedState();
    std::lock_guard guard(s.Lock);
    const auto it = s.ThreadUIDs.find(AThreadID);
    return it == s.ThreadUIDs.end() ? 0 : it->second;
}

int TStdThreadManager::GetTotalThreadCount()
{
    TManagerState &s = CreatedState();
    std::lock_guard guard(s.Lock);
    return static_cast<int>(s.Infos.size());
}

int TStdThreadManager::GetSleepingThreadCount()
{
    TManagerState &s = CreatedState();
    std::lock_guard guard(s.Lock);
    return s.SleepingQueue ? s.SleepingQueue->GetCount() : 0;
}

int TStdThreadManager::GetActiveThreadCount()
{
    TManagerState &s = CreatedState();
    std::lock_guard guard(s.Lock);
    // Infos holds managed OS threads only, so the main thread is not counted. With 5 infos and 2
    // of them parked the result is 3.
    return static_cast<int>(s.Infos.size()) - (s.SleepingQueue ? s.SleepingQueue->GetCount() : 0);
}

QString TStdThreadManager::GetUsageStatistics()
{
    TManagerState &s = CreatedState();
    std::lock_guard guard(s.Lock);
    if (!s.Reuse)
        return QStringLiteral("N/A");
    const QString queueText = s.SleepingQueue ? s.SleepingQueue->GetUsageStatistics()
                                              : QStringLiteral("Reused = 0, Expired = 0, Total = 0, Max = 0");
    // UID 1 belongs to the main thread, hence the minus one: a counter of 4 shows 3. UIDs given by
    // RegisterThread are included.
    return QStringLiteral("%1, Total Created: %2").arg(queueText).arg(s.UIDCounter - 1);
}

void TStdThreadManager::SubscribeForThreadCreate(const TThreadEventHandler &AEventHandler)
{
    // The event locks its own list, so the manager lock is not taken for subscribing or
    // unsubscribing.
    CreatedState().ThreadCreateEvent.Add(AEventHandler);
}

void TStdThreadManager::UnsubscribeForThreadCreate(const TThreadEventHandler &AEventHandler)
{
    CreatedState().ThreadCreateEvent.Remove(AEventHandler);
}

void TStdThreadManager::SubscribeForThreadDestroy(const TThreadEventHandler &AEventHandler)
{
    CreatedState().ThreadDestroyEvent.Add(AEventHandler);
}

void TStdThreadManager::UnsubscribeForThreadDestroy(const TThreadEventHandler &AEventHandler)
{
    CreatedState().ThreadDestroyEvent.Remove(AEventHandler);
}

void TStdThreadManager::RegisterThread(quint32 AThreadID)
{
    TManagerState &s = CreatedState();
    std::lock_guard guard(s.Lock);
    // Registering an id again replaces its UID with a new number.
    s.ThreadUIDs[AThreadID] = ++s.UIDCounter;
}

void TStdThreadManager::UnregisterThread(quint32 AThreadID)
{
    TManagerState &s = CreatedState();
    std::lock_guard guard(s.Lock);
    s.ThreadUIDs.erase(AThreadID);
}

// Returns an info already bound to AThread whose OS thread sleeps until Resume. A reused OS thread
// keeps its UID and fires no create event; only a newly started one does.
PStdThreadInfo TStdThreadManager::AcquireThreadInfo(TStdThread *AThread)
{
    TManagerState &s = CreatedState();
    std::unique_lock lock(s.Lock);
    if (s.Reuse) {
        PStdThreadInfo info = nullptr;
        // Pop also retires stale parked threads on the way.
        if (SleepingQueue(s).Pop(info, 0)) {
            info->ThreadObject = AThread;
            return info;
        }
    }
    // A UID is used up even when starting the thread fails below.
    const quint32 uid = ++s.UIDCounter;
    auto owned = std::make_unique<TStdThreadInfo>();
    PStdThreadInfo info = owned.get();
    info->ThreadUID = uid;
    info->ThreadObject = AThread;
    // Entered before the OS thread exists, so that a concurrent Shutdown waits for it too.
    if (!s.Infos.emplace(uid, std::move(owned)).second)
        throw Exception(QStringLiteral("Failed to add thread to the thread queue"));
    lock.unlock();

    try {
        std::thread thread(&TStdThreadManager::ThreadStartRoutine, info);
        // Read before detach, after which the std::thread object no longer refers to the OS
        // thread.
        info->ThreadHandle = thread.native_handle();
        thread.detach();
    } catch (...) {
        lock.lock();
        // No OS thread will release this info, and Shutdown would wait for it until its time is
        // up.
        s.Infos.erase(uid);
        s.AllThreadsEnded.notify_all();
        throw Exception(QStringLiteral("Failed to create a thread"));
    }
    // The new thread reports its kernel id first thing; it needs no lock for that.
    info->StartedEvent.WaitFor(INFINITE);
    lock.lock();
    s.ThreadUIDs[info->ThreadID] = uid;
    lock.unlock();

    try {
        s.ThreadCreateEvent.FireEvents(uid);
    } catch (...) {
        // The constructor fails, so no destructor will release the OS thread: send it away here.
        info->ThreadObject = nullptr;
        info->WakeEvent.SetEvent();
        throw;
    }
    return info;
}

void TStdThreadManager::ThreadStartRoutine(PStdThreadInfo AInfo)
{
    // Must precede the signal, because AcquireThreadInfo reads the id as soon as StartedEvent is
    // set.
    AInfo->ThreadID = GetCurrentThreadID();
    AInfo->StartedEvent.SetEvent();
    for (;;) {
        AInfo->WakeEvent.WaitFor(INFINITE);
        TStdThread *thread = AInfo->ThreadObject;
        if (!thread)
            break;
        // Dereferences the object to name its actual class, so it may only be called before the
        // delete below.
        auto where = [thread, AInfo] {
            return QStringLiteral("Thread %1 (UID %2)").arg(ClassNameOf(typeid(*thread))).arg(AInfo->ThreadUID);
        };
        bool failed = !RunReportingErrors(where, [thread] { thread->Execute(); });
        // The call stands left of the "or", so BeforeDestruction runs even when Execute has
        // failed.
        failed = !RunReportingErrors(where, [thread] { thread->BeforeDestruction(); }) || failed;
        delete thread;
        // An OS thread whose object failed is not reused: its state is not to be trusted.
        if (failed || !ReturnThreadToSleep(AInfo))
            break;
    }
    ReleaseThreadInfo(AInfo);
}

bool TStdThreadManager::ReturnThreadToSleep(PStdThreadInfo AInfo)
{
    AInfo->ThreadObject = nullptr;
    TManagerState &s = State();
    std::lock_guard guard(s.Lock);
    if (!s.Reuse)
        return false;
    // Reset before the push: once the info is in the queue, an expiry or a new owner may set the
    // event, and a later reset would lose that wake-up.
    AInfo->WakeEvent.ResetEvent();
    SleepingQueue(s).Push(AInfo, 0);
    return true;
}

void TStdThreadManager::ReleaseThreadInfo(PStdThreadInfo AInfo)
{
    TManagerState &s = State();
    const quint32 uid = AInfo->ThreadUID;
    // Fired while the info is still listed, so Shutdown also waits for the destroy handlers to
    // finish.
    RunReportingErrors(
        QStringLiteral("Thread destroy event (UID %1)").arg(uid), [&] { s.ThreadDestroyEvent.FireEvents(uid); });
    std::lock_guard guard(s.Lock);
    // Uses AInfo, so it must come before the next erase, which frees the info.
    s.ThreadUIDs.erase(AInfo->ThreadID);
    s.Infos.erase(uid);
    s.AllThreadsEnded.notify_all();
}

bool TStdThreadManager::Shutdown(quint32 ATimeOutMsec)
{
    TManagerState &s = CreatedState();
    std::unique_lock lock(s.Lock);
    // ReturnThreadToSleep tests this flag under the same lock, so no OS thread can park itself
    // once the flag is off.
    s.Reuse = false;
    s.ShutDown = true;
    if (s.SleepingQueue) {
        // Clear hands every parked thread to WakeExpiredThread, which only signals its event.
        lock.unlock();
        s.SleepingQueue->Clear();
        lock.lock();
    }
    // An absolute deadline: each ending thread wakes the wait below, but none of them extends it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeOutMsec);
    if (s.AllThreadsEnded.wait_until(lock, deadline, [&] { return s.Infos.empty(); }))
        return true;
    QStringList running;
    for (const auto &[uid, info] : s.Infos)
        running << QString::number(uid);
    const QString message = QStringLiteral("%1 thread(s) still running after %2 ms at shutdown (UID %3)")
                                .arg(s.Infos.size())
                                .arg(ATimeOutMsec)
                                .arg(running.join(QStringLiteral(", ")));
    // The error hook is called without the lock, so it may call the manager itself.
    lock.unlock();
    ReportThreadError(QStringLiteral("TStdThreadManager.Shutdown"), message);
    return false;
}

void TStdThreadManager::SetClock(TStdClock *AClock)
{
    TManagerState &s = CreatedState();
    std::unique_ptr<TSleepingQueue> old;
    {
        std::lock_guard guard(s.Lock);
        // Set before the new queue is built, since SleepingQueue passes it on.
        s.Clock = AClock;
        old = std::move(s.SleepingQueue);
        if (!s.ShutDown)
            SleepingQueue(s);
    }
    // Freed outside the lock: its Clear wakes the threads parked in it, which then end.
}

} // namespace bcv
