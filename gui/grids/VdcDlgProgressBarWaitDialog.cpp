/*
 * Runs a counted job, one handler call per index, behind a modal progress dialog. Execute stores
 * the job, starts a pooled worker and blocks in the modal loop until the worker or a cancel calls
 * done. The worker calls the handler itself when async calls are allowed, and otherwise passes
 * each step to the main thread. FBroken and FError carry the outcome between the two threads, and
 * Execute derives its result from them.
 */
#include "gui/grids/VdcDlgProgressBarWaitDialog.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/StdThreadPool.h"
#include "gui/VdcDlgMessageBox.h"

#include <QElapsedTimer>

namespace bcv {

namespace {

// Progress reaches the main thread at most this often, so that many fast steps do not flood it.
constexpr qint64 kProgressIntervalMsec = 50;

QString MessageOf(const std::exception &AError)
{
    if (const auto *error = dynamic_cast<const Exception *>(&AError))
        return error->Message();
    return QString::fromUtf8(AError.what());
}

} // namespace

TdlgProgressBarWaitDialog::TdlgProgressBarWaitDialog(QWidget *AOwner) : TdlgWaitDialogBase(AOwner)
{
    FThreadPool = std::make_unique<TStdThreadPool>(QStringLiteral("FormProgressBarDialog"));
}

TdlgProgressBarWaitDialog::~TdlgProgressBarWaitDialog()
{
    // The worker's lambda captures this, so it must have ended before the members are destroyed.
    FThreadPool->AbortAndWaitForThreads();
}

bool TdlgProgressBarWaitDialog::Execute(int ATotalCount, bool AAllowAsyncCalls, TProgressBarHandler AProgressHandler)
{
    FTotalCount = ATotalCount;
    FAllowAsyncCalls = AAllowAsyncCalls;
    FProgressHandler = std::move(AProgressHandler);
    FBroken = false;
    FError.clear();
    Launch();
    exec();
    // After a cancel the modal loop ends while a step may still be running; waiting here settles
    // FBroken and FError before they are read.
    FThreadPool->AbortAndWaitForThreads();
    return !FBroken && FError.isEmpty();
}

void TdlgProgressBarWaitDialog::RunHandler(int AIndex)
{
    // The handler gets a copy, and only true is written back, so it cannot clear a cancel that
    // arrived during its step.
    bool broken = FBroken;
    try {
        FProgressHandler(AIndex, broken);
    } catch (const std::exception &e) {
        FError = MessageOf(e);
        broken = true;
    }
    if (broken)
        FBroken = true;
}

void TdlgProgressBarWaitDialog::ShowProgress(int AIndex)
{
    if (AIndex > FTotalCount)
        FTotalCount = AIndex;
    SetProgress(AIndex, FTotalCount);
}

void TdlgProgressBarWaitDialog::Launch()
{
    FThreadPool->Fork([this](TStdPooledThread *AThread) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        try {
            // Read once, because ShowProgress may raise FTotalCount while the loop runs.
            const int total = FTotalCount;
            for (int i = 0; i < total; ++i) {
                if (FAllowAsyncCalls) {
                    RunHandler(i);
                    if (FBroken)
                        break;
                }
                // With async calls and steps of 20 ms, indexes 0 and 1 (20 and 40 ms) skip the
                // main thread and index 2 (60 ms) reports.
                if (!FAllowAsyncCalls || stopwatch.elapsed() > kProgressIntervalMsec) {
                    const bool ran = AThread->Synchronize(
                        [this, i, &stopwatch] {
                            if (FBroken) // cancelled: no step runs after the modal loop
                                return;
                            if (stopwatch.elapsed() > kProgressIntervalMsec) {
                                ShowProgress(i);
                                stopwatch.restart();
                            }
                            if (!FAllowAsyncCalls)
                                RunHandler(i);
                        },
                        true, true);
                    if (FBroken)
                        break;
                    // The step was not run, so the job counts as broken rather than complete.
                    if (!ran) {
                        FBroken = true;
                        break;
                    }
                }
                if (AThread->IsAborted()) {
                    FBroken = true;
                    break;
                }
            }
        } catch (const std::exception &e) {
            FError = MessageOf(e);
            FBroken = true;
        }
        AThread->Synchronize([this] { done(QDialog::Accepted); }, true);
    });
}

void TdlgProgressBarWaitDialog::CancelRequested()
{
    // Set before the abort, so a step still queued for the main thread returns without calling the
    // handler.
    FBroken = true;
    FThreadPool->AbortThreads(true, true);
    done(QDialog::Rejected);
}

bool ExecuteProgressBarWaitDialog(QWidget *AOwner, const QString &ACaption, int ATotalCount, bool AAllowAsyncCalls,
    QString &AError, const TProgressBarHandler &AProgressHandler)
{
    AError.clear();
    // An empty job succeeds without a dialog or a handler call.
    if (ATotalCount == 0)
        return true;
    TdlgProgressBarWaitDialog dialog(AOwner);
    dialog.SetCaption(ACaption);
    const bool result = dialog.Execute(ATotalCount, AAllowAsyncCalls, AProgressHandler);
    AError = dialog.Error();
    return result;
}

bool ExecuteProgressBarWaitDialog(QWidget *AOwner, const QString &ACaption, int ATotalCount, bool AAllowAsyncCalls,
    const TProgressBarHandler &AProgressHandler)
{
    QString error;
    const bool result
        = ExecuteProgressBarWaitDialog(AOwner, ACaption, ATotalCount, AAllowAsyncCalls, error, AProgressHandler);
    // A cancel without an exception leaves the error empty: the result is false, but no message
    // appears.
    if (!error.isEmpty())
        ShowErrorMessage(error);
    return result;
}

} // namespace bcv
