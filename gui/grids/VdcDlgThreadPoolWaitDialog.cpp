/*
 * Holds the caller in a modal dialog until a thread pool or a custom counter has nothing left to
 * do. WaitForThreadPoolWithDialog reads the counts first and returns without a window when there
 * is nothing to wait for. Otherwise Setup starts a timer, and inside exec() each tick rereads the
 * counts, moves the bar and closes the dialog once the work is gone.
 */
#include "gui/grids/VdcDlgThreadPoolWaitDialog.h"

#include "foundation/threads/StdThreadPool.h"

#include <QTimer>

namespace bcv {

namespace {

constexpr int kPollIntervalMsec = 125;

void ReadCounts(TStdThreadPool *AThreadPool, const TCustomThreadCounter &ACustomCounter, int &ARemaining, int &AInitial)
{
    if (ACustomCounter) {
        ACustomCounter(ARemaining, AInitial);
        return;
    }
    ARemaining = AInitial = AThreadPool ? AThreadPool->GetChildThreadCount() : 0;
}

bool HasNoChildren(TStdThreadPool *AThreadPool)
{
    return !AThreadPool || AThreadPool->GetChildThreadCount() == 0;
}

} // namespace

TdlgThreadPoolWaitDialog::TdlgThreadPoolWaitDialog(QWidget *AOwner) : TdlgWaitDialogBase(AOwner)
{
    Timer1 = new QTimer(this);
    Timer1->setInterval(kPollIntervalMsec);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TdlgThreadPoolWaitDialog::Setup(
    TStdThreadPool *AThreadPool, TCustomThreadCounter ACustomCounter, int AInitialCount)
{
    FThreadPool = AThreadPool;
    FCustomCounter = std::move(ACustomCounter);
    FInitialCount = AInitialCount;
    Timer1->start();
    // Without this call the bar would stay at 0 % until the first tick.
    ShowProgress(RemainingCount());
}

int TdlgThreadPoolWaitDialog::RemainingCount() const
{
    int remaining = 0;
    int initial = 0;
    ReadCounts(FThreadPool, FCustomCounter, remaining, initial);
    return remaining;
}

void TdlgThreadPoolWaitDialog::ShowProgress(int ARemainingCount)
{
    // Raising the mark keeps the done count from going negative: with a mark of 8, 10 remaining
    // moves it to 10 and shows 0 %, and 5 remaining then shows 50 %.
    if (ARemainingCount > FInitialCount)
        FInitialCount = ARemainingCount;
    SetProgress(FInitialCount - ARemainingCount, FInitialCount);
}

void TdlgThreadPoolWaitDialog::Timer1Timer()
{
    const int remaining = RemainingCount();
    ShowProgress(remaining);
    if (remaining == 0 || HasNoChildren(FThreadPool)) {
        Timer1->stop();
        done(QDialog::Accepted);
    }
}

bool WaitForThreadPoolWithDialog(
    TStdThreadPool *AThreadPool, const QString &ACaption, const TCustomThreadCounter &ACustomCounter)
{
    int remaining = 0;
    int initial = 0;
    ReadCounts(AThreadPool, ACustomCounter, remaining, initial);
    // Either condition ends the wait, here and in Timer1Timer, so a counter that still reports
    // work does not hold the caller once the pool has no child threads.
    if (remaining == 0 || HasNoChildren(AThreadPool))
        return true;
    TdlgThreadPoolWaitDialog dialog;
    dialog.SetCaption(ACaption);
    dialog.Setup(AThreadPool, ACustomCounter, initial);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace bcv
