// Timed events of the jobs: a schedule plan, its next event time and a callback that one scheduler
// thread fires when the time comes. The clock is injectable, so tests move time by hand.
#pragma once

#include "service/jobs/SchedulePlan.h"

#include <QDateTime>
#include <QTimeZone>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bcv {

/// The wall clock of the scheduler: the current instant and the zone whose local time plans use.
/// Any thread may read it.
class TScheduleClock
{
public:
    virtual ~TScheduleClock();
    virtual QDateTime Now() const = 0;
    virtual QTimeZone Zone() const = 0;
    /// The system clock in the system's zone (process-wide, never freed).
    static TScheduleClock *System();
};

/// A clock that stands still until Set moves it. Thread-safe.
class TManualScheduleClock : public TScheduleClock
{
public:
    TManualScheduleClock(const QDateTime &ANow, const QTimeZone &AZone);
    QDateTime Now() const override;
    QTimeZone Zone() const override { return FZone; }
    void Set(const QDateTime &ANow);
    void AdvanceSecs(qint64 ASecs);

private:
    mutable std::mutex FLock;
    QDateTime FNow;
    QTimeZone FZone;
};

class TScheduledEvent;

/// Fires the due events of the scheduled-event objects registered with it. With Start it runs one
/// thread that fires them as they fall due; without it, Poll fires them on the calling thread (tests
/// with a manual clock). The clock is borrowed and must outlive the scheduler.
class TScheduler
{
public:
    explicit TScheduler(TScheduleClock *AClock);
    ~TScheduler();
    TScheduler(const TScheduler &) = delete;
    TScheduler &operator=(const TScheduler &) = delete;

    TScheduleClock *Clock() const { return FClock; }
    /// Starts the scheduler thread (once).
    void Start();
    /// Fires every running event whose next event time has come, once each even when several of its
    /// times passed; its next time becomes the first after now. Any thread.
    void Poll();

    /// The scheduler of the service, on the system clock with its thread started.
    static TScheduler &Default();

private:
    friend class TScheduledEvent;
    struct TEntry;
    void Register(const std::shared_ptr<TEntry> &AEntry);
    void Unregister(const std::shared_ptr<TEntry> &AEntry);
    void Wake();
    void ThreadMain();

    TScheduleClock *FClock;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<std::shared_ptr<TEntry>> FEntries;
    bool FTerminated = false;
    std::thread FThread;
};

/// One job's timed event. Configure and run it on one thread (the service's main thread); the
/// callback runs on the scheduler's thread (or Poll's caller) and must not destroy the event.
class TScheduledEvent
{
public:
    explicit TScheduledEvent(TScheduler &AScheduler = TScheduler::Default());
    /// Stops the event and waits until a callback in progress has returned.
    ~TScheduledEvent();
    TScheduledEvent(const TScheduledEvent &) = delete;
    TScheduledEvent &operator=(const TScheduledEvent &) = delete;

    void SetOnScheduledEvent(std::function<void()> AHandler);
    /// The time from which the plan counts; invalid means "now" when the plan is set.
    void SetStartTime(const QDateTime &AStart);
    /// Parses APlan and computes the next event time from the start time. Throws Exception
    /// "Schedule is not in valid CRON format" and leaves the event unchanged when it is not a plan.
    void SetSchedule(const QString &APlan);
    /// Starts and stops firing. Run without a plan set does nothing.
    void Run();
    void Stop();
    bool IsRunning() const;
    /// The next time the event fires, in the clock's zone; invalid when there is none.
    QDateTime NextEventTime() const;

private:
    TScheduler &FScheduler;
    std::shared_ptr<TScheduler::TEntry> FEntry;
    QDateTime FStartTime;
};

} // namespace bcv
