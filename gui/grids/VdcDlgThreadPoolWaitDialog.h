// A modal dialog that waits, polling every 125 ms, until a thread pool (or a custom counter) has no
// work left, showing how much of it is done.
#pragma once

#include "gui/grids/VdcDlgWaitDialogBase.h"

#include <QString>
#include <functional>

class QTimer;

namespace bcv {

class TStdThreadPool;

/// Reports the remaining count and the initial count, used instead of the pool's thread count.
using TCustomThreadCounter = std::function<void(int &ARemainingCount, int &AInitialCount)>;

/// Main thread. Never owns or stops the pool it watches.
class TdlgThreadPoolWaitDialog : public TdlgWaitDialogBase
{
    Q_OBJECT

public:
    explicit TdlgThreadPoolWaitDialog(QWidget *AOwner = nullptr);

    /// Starts the 125 ms polling and shows the progress of the counts at hand.
    void Setup(TStdThreadPool *AThreadPool, TCustomThreadCounter ACustomCounter, int AInitialCount);
    /// A remaining count above the 0 % mark becomes the new mark.
    void ShowProgress(int ARemainingCount);
    int InitialCount() const { return FInitialCount; }

protected:
    /// Closes with Cancel; the pool's threads keep running.
    void CancelRequested() override { done(QDialog::Rejected); }

private:
    int RemainingCount() const;
    void Timer1Timer();

    QTimer *Timer1;
    TStdThreadPool *FThreadPool = nullptr;
    int FInitialCount = 0;
    TCustomThreadCounter FCustomCounter;
};

/// Waits with the dialog until the pool (or the counter) reports no work left. True when there was
/// nothing to wait for or the work finished, false when the user cancelled (Cancel or ESC); the
/// pool's threads keep running then and the caller decides. An empty caption keeps the designed text.
bool WaitForThreadPoolWithDialog(
    TStdThreadPool *AThreadPool, const QString &ACaption, const TCustomThreadCounter &ACustomCounter = {});

} // namespace bcv
