// Events with manual or automatic reset and waits for any or all of several events: the signalling
// primitive of the threads, the pool and the locks.
#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace bcv {

/// A wait without a time-out.
inline constexpr quint32 INFINITE = 0xFFFFFFFFu;

/// An event: signalled or not. A manual-reset event stays signalled until ResetEvent; an auto-reset event
/// lets exactly one wait through and resets itself. Any thread; not copyable. An event must outlive every
/// wait on it.
class TStdEvent
{
public:
    explicit TStdEvent(bool AManualReset = true, bool AInitialState = false);
    ~TStdEvent();
    TStdEvent(const TStdEvent &) = delete;
    TStdEvent &operator=(const TStdEvent &) = delete;

    void SetEvent();
    void ResetEvent();
    /// Reads the state without waiting and without consuming an auto-reset signal.
    bool IsSet() const;
    /// Waits up to ATimeOutMsec (INFINITE: no limit); true when signalled (an auto-reset event is consumed).
    bool WaitFor(quint32 ATimeOutMsec);

    /// Waits until any event is signalled; returns its index (the first signalled in list order, consumed
    /// when auto-reset), or -1 on time-out.
    static int WaitForAny(std::initializer_list<TStdEvent *> AEvents, quint32 ATimeOutMsec);
    static int WaitForAny(const std::vector<TStdEvent *> &AEvents, quint32 ATimeOutMsec);
    /// Waits until all events are signalled at the same moment; auto-reset events are consumed only then.
    /// False on time-out.
    static bool WaitForAll(std::initializer_list<TStdEvent *> AEvents, quint32 ATimeOutMsec);
    static bool WaitForAll(const std::vector<TStdEvent *> &AEvents, quint32 ATimeOutMsec);

private:
    struct TWaiter;
    static int WaitForEvents(const std::vector<TStdEvent *> &AEvents, bool AWaitAll, quint32 ATimeOutMsec);
    void AddWaiter(TWaiter *AWaiter);
    void RemoveWaiter(TWaiter *AWaiter);

    mutable std::mutex FMutex;
    std::condition_variable FCondition;
    const bool FManualReset;
    bool FState;
    std::vector<TWaiter *> FWaiters; // multi-event waits registered on this event
};

/// Sleeps the calling thread.
void SleepMsecs(quint32 AMsecs);

} // namespace bcv
