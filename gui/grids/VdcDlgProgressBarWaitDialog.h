// A modal wait dialog that runs a counted job step by step on a thread pool of its own while it shows
// a progress bar and a Cancel button.
#pragma once

#include "gui/grids/VdcDlgWaitDialogBase.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace bcv {

class TStdThreadPool;

/// One step of a counted job: the step index (0-based) and a flag the step sets to stop the job.
using TProgressBarHandler = std::function<void(int AIndex, bool &ABroken)>;

/// Main thread. Created, shown and freed by ExecuteProgressBarWaitDialog; the pool lives exactly as
/// long as the dialog, and no step runs after its modal loop has ended.
class TdlgProgressBarWaitDialog : public TdlgWaitDialogBase
{
    Q_OBJECT

public:
    explicit TdlgProgressBarWaitDialog(QWidget *AOwner = nullptr);
    ~TdlgProgressBarWaitDialog() override;

    /// Runs the job (see ExecuteProgressBarWaitDialog) and answers whether it ran to its end.
    bool Execute(int ATotalCount, bool AAllowAsyncCalls, TProgressBarHandler AProgressHandler);
    const QString &Error() const { return FError; }

protected:
    /// Aborts the pool and ends the modal loop; the running step ends, no further step runs.
    void CancelRequested() override;

private:
    void Launch();
    /// Runs a step's handler and records what stopped the job.
    void RunHandler(int AIndex);
    void ShowProgress(int AIndex);

    std::unique_ptr<TStdThreadPool> FThreadPool;
    int FTotalCount = 0;
    TProgressBarHandler FProgressHandler;
    std::atomic<bool> FBroken {false};
    QString FError;
    bool FAllowAsyncCalls = false;
};

/// Runs AProgressHandler for the steps 0 to ATotalCount − 1, on a worker (AAllowAsyncCalls; the
/// handler must not touch windows then) or on the main thread step by step, while a modal dialog
/// owned by AOwner shows the progress. Cancel or ESC stops the job after the running step. A total of
/// 0 shows nothing and answers true. Answers true when the job ran to its end without being stopped
/// and without error; the message of an exception that stopped it is shown in the error box afterwards.
bool ExecuteProgressBarWaitDialog(QWidget *AOwner, const QString &ACaption, int ATotalCount, bool AAllowAsyncCalls,
    const TProgressBarHandler &AProgressHandler);
/// The same, returning the error message in AError (cleared first) instead of showing it.
bool ExecuteProgressBarWaitDialog(QWidget *AOwner, const QString &ACaption, int ATotalCount, bool AAllowAsyncCalls,
    QString &AError, const TProgressBarHandler &AProgressHandler);

} // namespace bcv
