/*
 * Drives a closure periodically from one of two sources. Start offers the timer to its clock first
 * and falls back to a QTimer, made on first use and kept for later starts, when the clock
 * declines. FOnClock remembers which source was chosen so that Stop undoes the right one, and
 * ticks end in Fire.
 */
#include "foundation/threads/StdWinTimer.h"

#include "foundation/threads/ThreadErrorHook.h"

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <QtDebug>

namespace bcv {

TStdWinTimer::TStdWinTimer(TTimerHandler ATimerHandler, TStdClock *AClock)
    : FClock(AClock ? AClock : TStdClock::System()), FTimerHandler(std::move(ATimerHandler))
{ }

TStdWinTimer::~TStdWinTimer()
{
    Stop();
}

void TStdWinTimer::Start(int AIntervalMsecs)
{
    // Ends the previous run first, so a restart on a clock is detached before it is attached
    // again.
    Stop();
    FIsRunning = true;
    if (FClock->AttachTimer(this, AIntervalMsecs)) {
        FOnClock = true;
        return;
    }
    if (!QAbstractEventDispatcher::instance()) {
        qWarning("TStdWinTimer: the creating thread has no event loop, the timer cannot fire");
        return;
    }
    if (!FTimer) {
        FTimer = std::make_unique<QTimer>();
        FTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { Fire(); });
    }
    FTimer->start(AIntervalMsecs);
}

void TStdWinTimer::Stop()
{
    if (!FIsRunning)
        return;
    FIsRunning = false;
    if (FOnClock) {
        FClock->DetachTimer(this);
        FOnClock = false;
    } else if (FTimer) {
        FTimer->stop();
    }
}

void TStdWinTimer::Fire()
{
    if (!FIsRunning || !FTimerHandler)
        return;
    // A copy: the handler may free this timer.
    const TTimerHandler handler = FTimerHandler;
    RunReportingErrors(QStringLiteral("Timer"), handler);
}

} // namespace bcv
