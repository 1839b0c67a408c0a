// The log frame of long operations over many items: an information panel, a progress bar with an
// Abort button and a coloured event log, and the loop that paces the items on a pooled thread while
// each item is processed on the main thread.
#pragma once

#include "foundation/threads/StdThreadPool.h"
#include "gui/InfoPanel.h"
#include "gui/VdcActionDescription.h"
#include "gui/VdcFraBase.h"

#include <QColor>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace bcv {

class TIterateThread;

/// Main thread: every method, every callback except the name getters (which run on the pooled thread)
/// and every change of the log, progress, panel and button. The frame owns its pool ("FrameLog") and
/// information panel; freeing the frame aborts and waits for a running iteration. An exception of an
/// item's iterator that is a bcv::Exception is logged in red and the run goes on; any other passes to
/// the synchroniser's error hook and ends the run.
class TfraLog : public TfraBase
{
    Q_OBJECT

public:
    enum TLogType { ltStatus = 0, ltError = 1, ltSuccess = 2 };
    using TLogger = std::function<void(TLogType ALogType, const QString &AMsg)>;

    /// Processes one item; may set AMsg, which is logged as a sentence after the item.
    using TThreadedIteratorByIndex = std::function<void(TStdPooledThread *AThread, int AIndex, QString &AMsg)>;
    using TThreadedIteratorByID = std::function<void(TStdPooledThread *AThread, qint64 AID, QString &AMsg)>;
    /// The display name of an item; called on the pooled thread.
    using TThreadedObjectNameGetterByIndex = std::function<QString(int AIndex)>;
    using TThreadedObjectNameGetterByID = std::function<QString(qint64 AID)>;
    using TThreadedResultGetter = std::function<QString()>;
    using TThreadedStopHandler = std::function<void(bool AAborted)>;
    /// What the button does once it reads "Close".
    using TThreadedCloseHandler = std::function<void()>;

    /// Image indexes of the button (TProgramImageList::LogFrame).
    static constexpr int AbortImageIndex = 5;
    static constexpr int CloseImageIndex = 6;

    explicit TfraLog(QWidget *AOwner = nullptr);
    ~TfraLog() override;

    TInfoPanel *InfoPanel() const { return FInfoPanel.get(); }
    bool IsAborted() const { return FIsAborted; }
    TStdThreadPool &ThreadPool() const { return *FThreadPool; }
    /// Frees any previous panel and builds a new one in the description group.
    void CreateInfoPanel(QWidget *AForm);
    /// Once per frame: makes the log the form's active control.
    void SetActiveControl(QWidget *AForm) override;

    void LogClear();
    /// Appends one line in the colour, in "Tahoma" 8 pt, and scrolls to it.
    void Log(const QColor &AColor, const QString &AMsg);
    void LogStatus(const QString &AMsg) { Log(QColor(Qt::black), AMsg); }
    void LogError(const QString &AMsg) { Log(QColor(0xFF, 0, 0), AMsg); }
    void LogSuccess(const QString &AMsg) { Log(QColor(0, 0x80, 0), AMsg); }
    void Log(TLogType ALogType, const QString &AMsg);
    /// A logger that writes into this frame; valid while the frame lives.
    TLogger Logger();

    /// Aborts and waits for a running iteration, then iterates over the indexes 0 to ACount − 1.
    void IterateThreaded(const TVdcActionDescription &AActionDescription, int ACount,
        TThreadedIteratorByIndex AThreadedIterator, TThreadedObjectNameGetterByIndex AThreadedObjectNameGetter = {},
        TThreadedResultGetter AThreadedStartResultGetter = {}, TThreadedResultGetter AThreadedFinishResultGetter = {},
        TThreadedStopHandler AThreadedStopHandler = {}, TThreadedCloseHandler AThreadedCloseHandler = {});
    /// The same over a copy of the id list, in its order.
    void IterateThreaded(const TVdcActionDescription &AActionDescription, const QVector<qint64> &AUniqueIdList,
        TThreadedIteratorByID AThreadedIterator, TThreadedObjectNameGetterByID AThreadedObjectNameGetter = {},
        TThreadedResultGetter AThreadedStartResultGetter = {}, TThreadedResultGetter AThreadedFinishResultGetter = {},
        TThreadedStopHandler AThreadedStopHandler = {}, TThreadedCloseHandler AThreadedCloseHandler = {});

    /// No iteration is running; the owner form must not close otherwise.
    bool CanCloseForm() const;
    /// The Abort button: aborts the pool's threads and waits for them.
    void btnStopClick();

    // What the frame shows, for its owner and tests.
    QTextEdit *LogEditor() const { return reLog; }
    QProgressBar *ProgressBar() const { return pbProgress; }
    QPushButton *Button() const { return btnStop; }
    int ButtonImageIndex() const { return FButtonImageIndex; }
    bool IsProgressShown() const;
    bool IsButtonShown() const;
    double LogZoomFactor() const { return FLogZoomFactor; }

private:
    friend class TIterateThread;
    void SetProgressMax(int AMax);
    void SetProgressPosition(int APosition);
    void ShowProgress();
    void HideProgress();
    void ShowCloseButton(TThreadedCloseHandler AHandler);
    void SetButton(int AImageIndex, const QString &ACaption, std::function<void()> AHandler);
    void DpiChanged(int ADpi, double AFactor);
    void ApplyLogZoom();

    std::unique_ptr<TStdThreadPool> FThreadPool;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    bool FIsAborted = false;
    bool FActiveControlSet = false;
    int FButtonImageIndex = AbortImageIndex;
    std::function<void()> FButtonHandler;
    double FLogZoomFactor = 1.0;
    QFrame *lgDescription;
    QGroupBox *lgProgress;
    QWidget *lgButtons;
    QGroupBox *lgLog;
    QProgressBar *pbProgress;
    QPushButton *btnStop;
    QTextEdit *reLog;
};

} // namespace bcv
