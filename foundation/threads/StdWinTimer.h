// A periodic timer that calls a closure on the thread that created it, inside that thread's event loop
// (or inside TStdManualClock::Advance when it runs on a manual clock).
#pragma once

#include "foundation/threads/StdClock.h"

#include <functional>
#include <memory>

class QTimer;

namespace bcv {

/// The closure a timer calls.
using TTimerHandler = std::function<void()>;

/// Create, start, stop and free it on one thread, which must run a Qt event loop (on the system clock).
/// What the closure throws is reported to the thread error hook. Not copyable.
class TStdWinTimer
{
public:
    /// Not running. AClock defaults to the system clock; it must outlive the timer.
    explicit TStdWinTimer(TTimerHandler ATimerHandler, TStdClock *AClock = nullptr);
    ~TStdWinTimer();
    TStdWinTimer(const TStdWinTimer &) = delete;
    TStdWinTimer &operator=(const TStdWinTimer &) = delete;

    /// Stop, then runs every AIntervalMsecs.
    void Start(int AIntervalMsecs);
    /// Stops a running timer; harmless when stopped.
    void Stop();
    bool IsRunning() const { return FIsRunning; }

private:
    friend class TStdManualClock;
    void Fire();

    TStdClock *FClock;
    TTimerHandler FTimerHandler;
    bool FIsRunning = false;
    bool FOnClock = false;
    std::unique_ptr<QTimer> FTimer;
};

} // namespace bcv
