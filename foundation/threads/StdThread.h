// Thread objects and the process-wide thread manager that binds each one to an OS thread, parks finished
// OS threads for reuse and gives every OS thread a process-unique thread UID.
#pragma once

#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdMethodTypes.h"

#include <QString>
#include <pthread.h>

namespace bcv {

class TStdClock;
class TStdThread;

/// One managed OS thread, kept by the manager for the OS thread's whole life.
struct TStdThreadInfo {
    TStdThread *ThreadObject = nullptr; ///< the bound thread object; null while parked
    pthread_t ThreadHandle {};
    quint32 ThreadID = 0; ///< kernel thread id
    quint32 ThreadUID = 0; ///< never given twice while the process runs
    TStdEvent WakeEvent {true, false}; ///< the OS thread sleeps on it between thread objects
    TStdEvent StartedEvent {true, false}; ///< set once the OS thread has reported its id
};
using PStdThreadInfo = TStdThreadInfo *;

/// The base of every thread object. Construction binds an OS thread (a parked one when available), which
/// waits until Resume and then runs Execute. After Execute returns the OS thread frees the object itself:
/// nobody else frees a resumed thread object. What Execute throws is reported to the thread error hook and
/// that OS thread ends instead of being parked. The constructor throws Exception "Failed to create a
/// thread" or "Failed to add thread to the thread queue". Not copyable.
class TStdThread
{
public:
    TStdThread();
    /// Freeing an object that was never resumed (a failed constructor of a subclass) lets its OS thread go.
    virtual ~TStdThread();
    TStdThread(const TStdThread &) = delete;
    TStdThread &operator=(const TStdThread &) = delete;

    /// Lets the OS thread run Execute. Call once; any thread.
    void Resume();

    /// Priority of the OS thread, best effort (a nice value per thread); it stays with the OS thread when
    /// it is reused. On failure throws "Could not set thread priority in TWinThread.SetPriority" when
    /// ARaiseException, else returns false. Any thread, while the object lives.
    bool SetLowestPriority(bool ARaiseException);
    bool SetLowPriority(bool ARaiseException);
    bool SetNormalPriority(bool ARaiseException);
    bool SetHighPriority(bool ARaiseException);
    bool SetHighestPriority(bool ARaiseException);

    quint32 GetThreadID() const { return FThreadID; }
    quint32 GetThreadUID() const { return FThreadUID; }

protected:
    /// The work, on the bound OS thread.
    virtual void Execute() = 0;
    /// Runs on the OS thread after Execute (also when it threw), while the object is still whole, just
    /// before it is freed: subclasses unregister here what other threads may still reach through them.
    virtual void BeforeDestruction() { }

    PStdThreadInfo FThreadInfo;
    pthread_t FThreadHandle;
    quint32 FThreadID;
    quint32 FThreadUID;

private:
    friend class TStdThreadManager;
    bool SetPriority(int APriority, bool ARaiseException);

    bool FResumed = false;
};

/// The process-wide registry of OS threads: class operations only, all callable from any thread. The main
/// thread has UID 1. Parked OS threads expire after five minutes of sleep, on the sleeping queue's timer
/// (which runs on the thread that first created a thread object, normally the main thread) and whenever a
/// thread object is created.
class TStdThreadManager
{
public:
    using TThreadEventHandler = TMethod<quint32>;

    TStdThreadManager() = delete;

    /// Prepares the manager on the calling thread (call on the main thread at start-up, after the Qt
    /// application object exists, so that the expiry timer runs in its event loop). Later calls do nothing.
    static void Initialize();

    /// The UID of an OS thread id; 0 when the id is not registered.
    static quint32 GetThreadUID(quint32 AThreadID);
    static int GetTotalThreadCount();
    static int GetSleepingThreadCount();
    static int GetActiveThreadCount();
    /// "Reused = …, Expired = …, Total = …, Max = …, Total Created: …", or "N/A" with reuse off.
    static QString GetUsageStatistics();

    /// Handlers run outside the manager's lock: create handlers on the thread creating the thread object,
    /// destroy handlers on the ending OS thread. Both receive the UID.
    static void SubscribeForThreadCreate(const TThreadEventHandler &AEventHandler);
    static void UnsubscribeForThreadCreate(const TThreadEventHandler &AEventHandler);
    static void SubscribeForThreadDestroy(const TThreadEventHandler &AEventHandler);
    static void UnsubscribeForThreadDestroy(const TThreadEventHandler &AEventHandler);

    /// Gives an OS thread id a new UID.
    static void RegisterThread(quint32 AThreadID);
    static void UnregisterThread(quint32 AThreadID);

    /// Process end: stops parking, wakes the parked OS threads and waits up to ATimeOutMsec for every
    /// managed OS thread to end. Reports the threads still running to the thread error hook and returns
    /// false when the time is up. Runs at exit by itself; a program may call it earlier.
    static bool Shutdown(quint32 ATimeOutMsec = 10000);

    /// Replaces the clock of the sleeping queue (tests of the expiry). Parked OS threads end. Call on the
    /// thread that created the queue.
    static void SetClock(TStdClock *AClock);

private:
    friend class TStdThread;
    static PStdThreadInfo AcquireThreadInfo(TStdThread *AThread);
    static void ThreadStartRoutine(PStdThreadInfo AInfo);
    static bool ReturnThreadToSleep(PStdThreadInfo AInfo);
    static void ReleaseThreadInfo(PStdThreadInfo AInfo);
};

} // namespace bcv
