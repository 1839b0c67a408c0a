// A modal progress window over the log frame: a long operation iterates its items on a worker while
// the window shows progress, the log and the Stop button.
#pragma once

#include "gui/fraLog.h"
#include "gui/frmBarManagerModalBase.h"

namespace bcv {

/// Main thread. Stays on top without border icons, ribbon and status bar; it closes only when the
/// log frame allows (no iteration running).
class TfrmLongOperation : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    explicit TfrmLongOperation(QWidget *AParent = nullptr);

    TfraLog *LogFrame() const { return fraLog; }
    void LoadInternal() override { }

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    TfraLog *fraLog;
};

/// Shows a TfrmLongOperation over the program's main form while its log frame iterates the indexes
/// 0 to ACount − 1 on a worker; the user closes it when the run has ended. Answers false only when
/// the user stopped the run. The handlers are those of TfraLog::IterateThreaded.
bool ExecuteLongOperation(const TVdcActionDescription &AActionDescription, int ACount,
    TfraLog::TThreadedIteratorByIndex AIterator, TfraLog::TThreadedStopHandler AStopHandler = {},
    TfraLog::TThreadedResultGetter AFinishResultGetter = {}, TfraLog::TThreadedResultGetter AStartResultGetter = {},
    TfraLog::TThreadedObjectNameGetterByIndex AObjectNameGetter = {});

/// Registers the standard behaviours of the window bases: a modal window starts hidden in the normal
/// state and is centred when shown, any other takes the child-window state; every window's menu
/// glyphs are refreshed and its bar manager's customisation window is bound to its menu layout; the
/// progress window gets the standard size. Once, at start-up.
void RegisterBarManagerBaseBehaviors();

} // namespace bcv
