/*
 * Runs a batch of items with a progress bar, a coloured event log and an info panel, pacing it
 * from a worker thread while each item is processed on the main thread. IterateThreaded ends any
 * earlier run, builds a thread object and calls Start, which prepares the widgets and then lets
 * the worker go. The worker's loop passes progress and items to the main thread one by one and
 * always closes with a finish report, even after an abort. The threads hold a plain pointer to the
 * frame, so its destructor empties the pool before the widgets go.
 */
#include "gui/fraLog.h"

#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/ThemeIcons.h"

#include <QFrame>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Size at zoom factor 1. New lines and the rezooming of old ones both multiply this value, which
// keeps the log uniform.
constexpr double LogFontSize = 8.0;
const char *const LogFontFace = "Tahoma";

} // namespace

// ---- The pacing loop -------------------------------------------------------------------------------

/// Paces the items of one run: created and started on the main thread, runs on a worker of the frame's
/// pool and hands every item to the main thread. Frees itself when done (TStdThread).
class TIterateThread : public TStdPooledThread
{
public:
    // The frame is not owned and has to outlive the thread. Its pool is taken from the parameter
    // because the base class is built before FfraLog is set.
    TIterateThread(TfraLog *AfraLog, const TVdcActionDescription &AActionDescription, int ATotalCount,
        TfraLog::TThreadedResultGetter AStart, TfraLog::TThreadedResultGetter AFinish,
        TfraLog::TThreadedStopHandler AStop, TfraLog::TThreadedCloseHandler AClose)
        : TStdPooledThread(&AfraLog->ThreadPool()),
          FfraLog(AfraLog),
          FActionDescription(AActionDescription),
          FTotalCount(ATotalCount),
          FThreadedStartResultGetter(std::move(AStart)),
          FThreadedFinishResultGetter(std::move(AFinish)),
          FThreadedStopHandler(std::move(AStop)),
          FThreadedCloseHandler(std::move(AClose))
    { }

    /// The start of a run, on the main thread; then the worker runs the loop.
    void Start()
    {
        TfraLog *frame = FfraLog;
        frame->SetProgressMax(FTotalCount);
        frame->ShowProgress();
        frame->LogSuccess(QStringLiteral("Started to ")
            + FActionDescription.GetActiveActionName(
                FTotalCount, QStringLiteral("process"), QStringLiteral("item"), QStringLiteral("items"))
            + QStringLiteral("..."));
        // Cleared for each run; only the finish report of an aborted run sets it again.
        frame->FIsAborted = false;
        // The start getter is called once, here on the main thread, and its text goes to both the
        // log and the panel. An empty text is left out of both.
        const QString startText
            = FThreadedStartResultGetter ? EnsureSentenceEnd(FThreadedStartResultGetter()) : QString();
        if (!startText.isEmpty())
            frame->LogStatus(startText);
        // There is a panel only after CreateInfoPanel; without one the log carries the messages
        // alone.
        if (TInfoPanel *panel = frame->InfoPanel()) {
            panel->BeginUpdate();
            panel->Clear(false);
            panel->SetGlyphType(TInfoPanel::gtHourglass);
            if (FActionDescription.IsCustom())
                panel->AddText(EnsureSentenceEnd(FActionDescription.CustomActionName));
            if (!startText.isEmpty())
                panel->AddText(startText);
            panel->AddText(FActionDescription.GetPleaseWaitSentence(
                FTotalCount, QStringLiteral("processed"), QStringLiteral("item"), QStringLiteral("items")));
            panel->EndUpdate();
        }
        // Must come last: from here on the worker may send its own updates, which would mix with
        // the preparation above.
        Resume();
    }

protected:
    // Called on the worker, outside any hand-over, so a name getter must not touch widgets. An
    // empty name asks for a generated one.
    virtual QString ItemName(int AIndex) = 0;
    // Called on the main thread. AMsg may stay empty; otherwise it is logged as the item's closing
    // status.
    virtual void ProcessItem(int AIndex, QString &AMsg) = 0;

    void Execute() override
    {
        try {
            for (int i = 0; i < FTotalCount; ++i) {
                // A caller's name may hold proper names ("Miller & Sons"), so only its first letter is
                // raised; the generated "client #1 of 5" goes into sentence case.
                QString name = ItemName(i);
                if (name.isEmpty())
                    name = TStdStringCutter::ToSentenceCase(
                        FActionDescription.GetObjectName(i + 1, FTotalCount, QStringLiteral("item")), true);
                else
                    name[0] = name.at(0).toUpper();
                name += QStringLiteral("...");
                // The position counts finished items: the first of 5 starts at 0/5 and, if it
                // leaves a message, goes to 1/5. Without a message the bar moves on when the next
                // item starts.
                if (!SafeUpdateProgress(i, name))
                    break;
                QString msg;
                bool processed = false;
                // The lambda writes to locals of this loop, which works because the worker waits
                // for the hand-over to return.
                const bool ran = SynchronizeUnlessAborted([&] {
                    try {
                        ProcessItem(i, msg);
                        processed = true;
                        if (!msg.isEmpty())
                            msg = EnsureSentenceEnd(msg);
                    } catch (const EAbort &) {
                        // Has to stand before the general handler, which would log an abort as an
                        // ordinary error and go on with the next item.
                        throw;
                    } catch (const Exception &e) {
                        // The item may have set a message before it failed; it is dropped so that
                        // no status line follows the error. The loop then continues, and the item
                        // does not count as processed.
                        msg.clear();
                        FfraLog->LogError(e.Message());
                    }
                });
                if (!ran)
                    break;
                if (processed)
                    ++FProcessedCount;
                if (!msg.isEmpty() && !SafeUpdateProgress(i + 1, msg))
                    break;
                // An abort during an item lets that item complete and count, but no further one
                // starts.
                if (IsAborted())
                    break;
            }
        } catch (...) {
            // An exception that leaves the loop still gets its finish report before it is passed
            // on. The call below lies outside the try block, so Finish runs once on either path.
            Finish();
            throw;
        }
        Finish();
    }

private:
    // An idle call on the main thread, not forced. The pool runs hand-overs of aborted workers too, so a
    // call that finds the worker aborted counts as dropped: after an abort no further item runs.
    bool SynchronizeUnlessAborted(const std::function<void()> &AProc)
    {
        bool dropped = false;
        const bool ran = Synchronize(TReferenceToProcedure([&] {
            if (IsAborted())
                dropped = true;
            else
                AProc();
        }),
            false, true);
        return ran && !dropped;
    }

    // Bar and log line change in one hand-over, so they stay in step. False tells the loop that
    // the run was aborted.
    bool SafeUpdateProgress(int APosition, const QString &AMsg)
    {
        return SynchronizeUnlessAborted([this, APosition, &AMsg] {
            FfraLog->SetProgressPosition(APosition);
            FfraLog->LogStatus(AMsg);
        });
    }

    // Runs even when the run was aborted, so the frame never stays in its running state.
    void Finish()
    {
        // Read once, before the hand-over, so the log, the panel and the stop handler report the
        // same outcome even if an abort arrives while the finish is waiting.
        const bool aborted = IsAborted();
        Synchronize(TReferenceToProcedure([this, aborted] { FinishOnMainThread(aborted); }), true, true);
    }

    void FinishOnMainThread(bool AAborted)
    {
        TfraLog *frame = FfraLog;
        // The finish getter is called after an abort too.
        const QString finishText
            = FThreadedFinishResultGetter ? EnsureSentenceEnd(FThreadedFinishResultGetter()) : QString();
        if (!finishText.isEmpty())
            frame->LogStatus(finishText);
        const QString item = QStringLiteral("item");
        const QString items = QStringLiteral("items");
        const QString processed = QStringLiteral("processed");
        // With every item processed the sentence needs one number; otherwise it gets both, such as
        // 4 and 5 when one of five items failed. An empty run has 0 equal to 0 and takes the first
        // form.
        const QString summary = FProcessedCount == FTotalCount
            ? FActionDescription.GetPassiveActionSentence(FProcessedCount, processed, item, items)
            : FActionDescription.GetPassiveActionSentence(FProcessedCount, FTotalCount, processed, item, items);
        const QString abortedText = QStringLiteral("The operation was aborted by user.");
        // After an abort the summary appears only if something was processed, and the abort
        // message comes last.
        if (AAborted) {
            if (FProcessedCount > 0)
                frame->LogSuccess(summary);
            frame->LogError(abortedText);
            frame->FIsAborted = true;
        } else {
            frame->LogSuccess(summary);
        }
        if (TInfoPanel *panel = frame->InfoPanel()) {
            panel->BeginUpdate();
            panel->Clear(false);
            // Only an abort gives the error glyph; a run in which single items failed still ends
            // with gtDone, and its errors stand in the log.
            panel->SetGlyphType(AAborted ? TInfoPanel::gtError : TInfoPanel::gtDone);
            if (!finishText.isEmpty())
                panel->AddText(finishText);
            if (!AAborted || FProcessedCount > 0)
                panel->AddText(summary);
            if (AAborted)
                panel->AddText(abortedText);
            panel->EndUpdate();
        }
        // Called while the progress group is still shown and after FIsAborted has been set, so the
        // handler can already read the outcome from the frame.
        if (FThreadedStopHandler)
            FThreadedStopHandler(AAborted);
        // HideProgress also hides the button row, which ShowCloseButton shows again; painting is
        // held back so the change appears as one step. Without a close handler the row stays
        // hidden.
        frame->setUpdatesEnabled(false);
        frame->HideProgress();
        if (FThreadedCloseHandler)
            frame->ShowCloseButton(FThreadedCloseHandler);
        frame->setUpdatesEnabled(true);
    }

    TfraLog *FfraLog;
    TVdcActionDescription FActionDescription;
    int FTotalCount;
    // Counted on the worker and read on the main thread only while the worker waits in the finish
    // hand-over, so it needs no lock.
    int FProcessedCount = 0;
    TfraLog::TThreadedResultGetter FThreadedStartResultGetter;
    TfraLog::TThreadedResultGetter FThreadedFinishResultGetter;
    TfraLog::TThreadedStopHandler FThreadedStopHandler;
    TfraLog::TThreadedCloseHandler FThreadedCloseHandler;
};

namespace {

class TIterateByCounterThread final : public TIterateThread
{
public:
    TIterateByCounterThread(TfraLog *AfraLog, const TVdcActionDescription &AActionDescription, int ACount,
        TfraLog::TThreadedIteratorByIndex AIterator, TfraLog::TThreadedObjectNameGetterByIndex ANameGetter,
        TfraLog::TThreadedResultGetter AStart, TfraLog::TThreadedResultGetter AFinish,
        TfraLog::TThreadedStopHandler AStop, TfraLog::TThreadedCloseHandler AClose)
        : TIterateThread(AfraLog, AActionDescription, ACount, std::move(AStart), std::move(AFinish), std::move(AStop),
            std::move(AClose)),
          FThreadedIterator(std::move(AIterator)),
          FThreadedObjectNameGetter(std::move(ANameGetter))
    { }

protected:
    QString ItemName(int AIndex) override
    {
        // The name getter is optional, while the iterator below is called without a check and must
        // be set.
        return FThreadedObjectNameGetter ? FThreadedObjectNameGetter(AIndex) : QString();
    }
    void ProcessItem(int AIndex, QString &AMsg) override { FThreadedIterator(this, AIndex, AMsg); }

private:
    TfraLog::TThreadedIteratorByIndex FThreadedIterator;
    TfraLog::TThreadedObjectNameGetterByIndex FThreadedObjectNameGetter;
};

// The base class counts indexes from 0 to the list's size less one, and this class turns each into
// the id at that place.
class TIterateByUniqueIdListThread final : public TIterateThread
{
public:
    TIterateByUniqueIdListThread(TfraLog *AfraLog, const TVdcActionDescription &AActionDescription,
        const QVector<qint64> &AUniqueIdList, TfraLog::TThreadedIteratorByID AIterator,
        TfraLog::TThreadedObjectNameGetterByID ANameGetter, TfraLog::TThreadedResultGetter AStart,
        TfraLog::TThreadedResultGetter AFinish, TfraLog::TThreadedStopHandler AStop,
        TfraLog::TThreadedCloseHandler AClose)
        : TIterateThread(AfraLog, AActionDescription, int(AUniqueIdList.size()), std::move(AStart), std::move(AFinish),
            std::move(AStop), std::move(AClose)),
          FThreadedIterator(std::move(AIterator)),
          FThreadedObjectNameGetter(std::move(ANameGetter)),
          FUniqueIdList(AUniqueIdList)
    { }

protected:
    QString ItemName(int AIndex) override
    {
        return FThreadedObjectNameGetter ? FThreadedObjectNameGetter(FUniqueIdList.at(AIndex)) : QString();
    }
    void ProcessItem(int AIndex, QString &AMsg) override { FThreadedIterator(this, FUniqueIdList.at(AIndex), AMsg); }

private:
    TfraLog::TThreadedIteratorByID FThreadedIterator;
    TfraLog::TThreadedObjectNameGetterByID FThreadedObjectNameGetter;
    // The thread's own copy, so the caller may change or drop its list during the run.
    QVector<qint64> FUniqueIdList;
};

} // namespace

// ---- The frame -------------------------------------------------------------------------------------

TfraLog::TfraLog(QWidget *AOwner)
    : TfraBase(AOwner), FThreadPool(std::make_unique<TStdThreadPool>(QStringLiteral("FrameLog")))
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    // Stays empty here; CreateInfoPanel uses it as the place for the panel.
    lgDescription = new QFrame(this);
    lgDescription->setObjectName(QStringLiteral("lgDescription"));
    root->addWidget(lgDescription);

    lgProgress = new QGroupBox(QStringLiteral("Progress:"), this);
    lgProgress->setObjectName(QStringLiteral("lgProgress"));
    pbProgress = new QProgressBar(lgProgress);
    pbProgress->setTextVisible(true);
    // The gradient of the original's bar starts in green; the palette keeps that colour.
    QPalette palette = pbProgress->palette();
    palette.setColor(QPalette::Highlight, QColor(0x28, 0xD3, 0x00));
    pbProgress->setPalette(palette);
    (new QVBoxLayout(lgProgress))->addWidget(pbProgress);
    root->addWidget(lgProgress);

    lgButtons = new QWidget(this);
    lgButtons->setObjectName(QStringLiteral("lgButtons"));
    btnStop = new QPushButton(lgButtons);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setFixedHeight(33);
    btnStop->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *buttons = new QVBoxLayout(lgButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(btnStop);
    root->addWidget(lgButtons);
    // Connected once for the frame's lifetime. SetButton swaps the handler, so the same button
    // serves as Abort and as Close.
    connect(btnStop, &QPushButton::clicked, this, [this] {
        if (FButtonHandler)
            FButtonHandler();
    });
    SetButton(AbortImageIndex, QStringLiteral("Abort"), [this] { btnStopClick(); });

    lgLog = new QGroupBox(QStringLiteral("Event log:"), this);
    lgLog->setObjectName(QStringLiteral("lgLog"));
    reLog = new QTextEdit(lgLog);
    reLog->setObjectName(QStringLiteral("reLog"));
    reLog->setReadOnly(true);
    reLog->setLineWrapMode(QTextEdit::NoWrap);
    reLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    (new QVBoxLayout(lgLog))->addWidget(reLog);
    // The stretch of 1 gives the log the height that the other groups leave free.
    root->addWidget(lgLog, 1);

    lgProgress->hide();
    lgButtons->hide();
    SubscribeDpiChanged(true, TDpiChangedHandler(this, &TfraLog::DpiChanged));
}

TfraLog::~TfraLog()
{
    // Done first, so no zoom change reaches the frame while it is being taken apart.
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TfraLog::DpiChanged));
    FThreadPool.reset(); // aborts and waits; a pending finish still runs while the frame is whole
    // Only after the pool has gone, because a pending finish report still writes to the panel.
    FInfoPanel.reset();
}

void TfraLog::CreateInfoPanel(QWidget *AForm)
{
    // The old panel is destroyed before the new one is built; the assignment alone would have both
    // in lgDescription for a moment.
    FInfoPanel.reset();
    FInfoPanel = std::make_unique<TInfoPanel>(AForm, lgDescription);
}

void TfraLog::SetActiveControl(QWidget *AForm)
{
    // Only the first call moves the focus, so later calls do not take it away from the user.
    if (FActiveControlSet)
        return;
    FActiveControlSet = true;
    TVdcMainForm::SetActiveControl(AForm, reLog);
}

void TfraLog::LogClear()
{
    reLog->clear();
}

void TfraLog::Log(const QColor &AColor, const QString &AMsg)
{
    // A separate cursor on the document leaves the user's own cursor and selection alone.
    QTextCursor cursor(reLog->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(AColor);
    format.setFontFamilies(QStringList {QString::fromLatin1(LogFontFace)});
    format.setFontPointSize(LogFontSize * FLogZoomFactor);
    // An empty document already has one block, so the first message uses it and no blank line
    // appears at the top.
    if (!reLog->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(AMsg, format);
    QScrollBar *bar = reLog->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TfraLog::Log(TLogType ALogType, const QString &AMsg)
{
    switch (ALogType) {
    case ltError:
        LogError(AMsg);
        break;
    case ltSuccess:
        LogSuccess(AMsg);
        break;
    default:
        LogStatus(AMsg);
    }
}

TfraLog::TLogger TfraLog::Logger()
{
    // The logger holds a pointer to the frame and writes straight to the widget: use it on the
    // main thread and not beyond the frame's life.
    return [this](TLogType ALogType, const QString &AMsg) { Log(ALogType, AMsg); };
}

void TfraLog::IterateThreaded(const TVdcActionDescription &AActionDescription, int ACount,
    TThreadedIteratorByIndex AThreadedIterator, TThreadedObjectNameGetterByIndex AThreadedObjectNameGetter,
    TThreadedResultGetter AThreadedStartResultGetter, TThreadedResultGetter AThreadedFinishResultGetter,
    TThreadedStopHandler AThreadedStopHandler, TThreadedCloseHandler AThreadedCloseHandler)
{
    // One run at a time: the earlier one, with its finish report, is over before the new one
    // writes its first line.
    FThreadPool->AbortAndWaitForThreads();
    // A negative count becomes an empty run, which starts and finishes without calling the
    // iterator.
    auto *thread = new TIterateByCounterThread(this, AActionDescription, qMax(0, ACount), std::move(AThreadedIterator),
        std::move(AThreadedObjectNameGetter), std::move(AThreadedStartResultGetter),
        std::move(AThreadedFinishResultGetter), std::move(AThreadedStopHandler), std::move(AThreadedCloseHandler));
    // The thread frees itself when done, so the pointer must not be used after this call.
    thread->Start();
}

void TfraLog::IterateThreaded(const TVdcActionDescription &AActionDescription, const QVector<qint64> &AUniqueIdList,
    TThreadedIteratorByID AThreadedIterator, TThreadedObjectNameGetterByID AThreadedObjectNameGetter,
    TThreadedResultGetter AThreadedStartResultGetter, TThreadedResultGetter AThreadedFinishResultGetter,
    TThreadedStopHandler AThreadedStopHandler, TThreadedCloseHandler AThreadedCloseHandler)
{
    FThreadPool->AbortAndWaitForThreads();
    auto *thread = new TIterateByUniqueIdListThread(this, AActionDescription, AUniqueIdList,
        std::move(AThreadedIterator), std::move(AThreadedObjectNameGetter), std::move(AThreadedStartResultGetter),
        std::move(AThreadedFinishResultGetter), std::move(AThreadedStopHandler), std::move(AThreadedCloseHandler));
    thread->Start();
}

bool TfraLog::CanCloseForm() const
{
    // The pool is null once the destructor has dropped it; then nothing can be running.
    return !FThreadPool || FThreadPool->GetChildThreadCount() == 0;
}

void TfraLog::btnStopClick()
{
    FThreadPool->AbortAndWaitForThreads();
}

bool TfraLog::IsProgressShown() const
{
    // Asks for the hidden flag and not isVisible(), which would be false as long as the window
    // itself is not shown.
    return !lgProgress->isHidden();
}

bool TfraLog::IsButtonShown() const
{
    return !lgButtons->isHidden();
}

void TfraLog::SetProgressMax(int AMax)
{
    pbProgress->setMinimum(0);
    pbProgress->setMaximum(AMax);
    // A bar without a value yet reports -1, which is shown as 0. The text holds fixed numbers and
    // not Qt's placeholders, so it has to be rewritten at each change of position or maximum.
    pbProgress->setFormat(QStringLiteral("%1/%2").arg(pbProgress->value() < 0 ? 0 : pbProgress->value()).arg(AMax));
}

void TfraLog::SetProgressPosition(int APosition)
{
    if (pbProgress->value() != APosition)
        pbProgress->setValue(APosition);
    pbProgress->setFormat(QStringLiteral("%1/%2").arg(APosition).arg(pbProgress->maximum()));
}

void TfraLog::ShowProgress()
{
    // The run before may have left the button as Close.
    SetButton(AbortImageIndex, QStringLiteral("Abort"), [this] { btnStopClick(); });
    lgProgress->show();
    lgButtons->show();
}

void TfraLog::HideProgress()
{
    lgProgress->hide();
    lgButtons->hide();
}

void TfraLog::ShowCloseButton(TThreadedCloseHandler AHandler)
{
    SetButton(CloseImageIndex, QStringLiteral("Close"), std::move(AHandler));
    lgButtons->show();
}

void TfraLog::SetButton(int AImageIndex, const QString &ACaption, std::function<void()> AHandler)
{
    FButtonImageIndex = AImageIndex;
    btnStop->setIcon(ProgramIcon(TProgramImageList::LogFrame, AImageIndex));
    btnStop->setText(ACaption);
    FButtonHandler = std::move(AHandler);
}

// A factor of 0 resets the zoom; a factor with a DPI of 0 becomes the new zoom, so (0, 1.5) gives
// 8 * 1.5 = 12 points. With both set the log keeps its size.
void TfraLog::DpiChanged(int ADpi, double AFactor)
{
    if (AFactor == 0)
        FLogZoomFactor = 1.0;
    else if (ADpi == 0)
        FLogZoomFactor = AFactor;
    else
        return;
    ApplyLogZoom();
}

// Every line of the log is written in the same size, so zooming sets that size throughout.
void TfraLog::ApplyLogZoom()
{
    QTextCursor cursor(reLog->document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontPointSize(LogFontSize * FLogZoomFactor);
    // Merging changes the size alone, so each line keeps its colour and font family.
    cursor.mergeCharFormat(format);
}

} // namespace bcv
