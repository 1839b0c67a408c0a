// The time source of every timing rule (expiry, delays, throttles): the monotonic system clock, or a
// manual clock that tests move forward so that timing runs in no time and deterministically.
#pragma once

#include <QtGlobal>
#include <mutex>
#include <vector>

namespace bcv {

class TStdWinTimer;

/// A monotonic clock. Any thread may read it. Clocks are borrowed by their users and must outlive them.
class TStdClock
{
public:
    virtual ~TStdClock();

    /// Monotonic nanoseconds from an arbitrary origin.
    virtual qint64 NowNsecs() const = 0;
    qint64 NowMsecs() const { return NowNsecs() / 1000000; }

    /// The steady system clock (process-wide, never freed).
    static TStdClock *System();

protected:
    friend class TStdWinTimer;
    /// A clock that drives timers itself takes the timer and returns true; the system clock returns
    /// false and the timer runs on its thread's event loop.
    virtual bool AttachTimer(TStdWinTimer *ATimer, int AIntervalMsecs);
    virtual void DetachTimer(TStdWinTimer *ATimer);
};

/// A clock that stands still until Advance moves it; Advance fires the timers that fall due on the
/// way, in time order, on the calling thread (tests call it on the timers' thread). Thread-safe.
class TStdManualClock : public TStdClock
{
public:
    explicit TStdManualClock(qint64 AStartMsecs = 1000000);
    ~TStdManualClock() override;
    TStdManualClock(const TStdManualClock &) = delete;
    TStdManualClock &operator=(const TStdManualClock &) = delete;

    qint64 NowNsecs() const override;
    /// Moves the clock forward by AMsecs, firing every timer due up to the new time.
    void Advance(qint64 AMsecs);
    /// Moves the clock backwards without firing anything (a clock that went back).
    void SetBack(qint64 AMsecs);
    /// Timers attached and running.
    int GetTimerCount() const;

protected:
    bool AttachTimer(TStdWinTimer *ATimer, int AIntervalMsecs) override;
    void DetachTimer(TStdWinTimer *ATimer) override;

private:
    struct TTimerEntry {
        TStdWinTimer *Timer;
        qint64 DueNsecs;
        qint64 IntervalNsecs;
    };
    mutable std::mutex FLock;
    qint64 FNowNsecs;
    std::vector<TTimerEntry> FTimers;
};

/// Elapsed time measured on a clock, with a running flag. One thread at a time.
class TStdStopwatch
{
public:
    explicit TStdStopwatch(TStdClock *AClock = nullptr);

    /// Starts, or goes on, adding time from now.
    void Start();
    /// Stops and sets the elapsed time to 0.
    void Reset();
    /// Reset, then Start.
    void Restart();
    bool IsRunning() const { return FIsRunning; }
    qint64 ElapsedMsecs() const;

private:
    TStdClock *FClock;
    bool FIsRunning = false;
    qint64 FStartNsecs = 0;
    qint64 FElapsedNsecs = 0;
};

} // namespace bcv
