// What the problem windows and menus need of the program: the workstation, the GUI session's guard and
// the windows of other subsystems they open; and the routines the problem editors share.
#pragma once

#include "records/WorkflowWriteOperation.h"
#include "security/ClassUserActionEntityType.h"

#include <QList>
#include <QString>
#include <functional>

class QTabWidget;
class QTreeWidget;
class QWidget;

namespace bcv {

class TBarMenuFilterView_ID;
class TCounter;
class TDBC_Factory;
class TGridViewFrameManager;
class TfraUserActions;
class TfrmBarManagerInputBase;
struct TExtRichText;

/// The windows of other subsystems the problem screens open; an empty member leaves that step out.
struct TProblemScreenHooks {
    /// Shows a window as a child of the main window; empty: a top-level window. The window frees itself
    /// when closed.
    std::function<void(QWidget *AWindow)> ShowChildWindow;
    /// The client notification e-mail of one problem.
    std::function<void(const QString &AProblemTemplateName, const TExtRichText &AProblemSolution, qint64 AProblemID,
        qint64 ACustomerID)>
        EditProblemEmail;
    /// The client notification e-mail of several problems, with the window's description.
    std::function<void(const QList<qint64> &AProblemIDs, const QString &ADescription, qint64 ACustomerID)>
        EditProblemListEmail;
};

struct TProblemScreensContext {
    TDBC_Factory *Factory = nullptr;
    std::function<ISQL_FrameWorkSessionMutexPtr()> SessionMutex;
    TProblemScreenHooks Hooks;
};

/// The installed workstation; raises "The problem screens are not installed." without one.
TDBC_Factory &ProblemScreensFactory();
/// Installs the context the problem screens use (an empty one removes it). Main thread, at start-up.
void InstallProblemScreens(const TProblemScreensContext &AContext);
/// The installed context. Main thread.
const TProblemScreensContext &ProblemScreensContext();
/// A write frame of the GUI session's guard and the broadcaster, without worker; with the factory's
/// workflow lock taken when asked (held until the frame and its copies are gone). Raises
/// "The problem screens are not installed." without a factory.
TWF_WriteFrame ProblemWriteFrame(void *ABroadcaster, bool AWithWorkflowLock);
/// Shows the window through the ShowChildWindow hook, or as a top-level window that frees itself when
/// closed.
void ShowProblemScreenWindow(QWidget *AWindow);

/// "Instructions to your staff how to solve the problem:" for an internal template, else the client
/// wording.
QString ProblemInstructionsCaption(bool AInternal);
/// The window's caption and icon (an index of the small toolbar images): the creation caption for a
/// new record, else "Edit " and the description cut to 40 characters and "..." when it is longer than 43.
void SetProblemEditorCaption(QWidget &AForm, bool AIsNew, const QString &ACreateCaption, int ACreateIcon,
    const QString &ADescription, int AEditIcon);
/// Fills the editor's content panel with the tab tree beside the pages (a splitter between them).
void CreateProblemEditorTabs(QWidget *AContentPanel, QTreeWidget *&ATabs, QTabWidget *&APages);
/// The save of a problem editor once validated: hourglass and saving state around writing the
/// controls into the record and AWrite; both end also when AWrite raises, which passes on.
void SaveProblemEditor(TfrmBarManagerInputBase &AForm, const std::function<void()> &AWrite);
/// Adds the editor's "History" tab: the audit rows of the record in AEntityFilter (kind AKind, fixed),
/// the frame's info panel and the caption "History (n)" from ACounter (borrowed). The frame belongs to
/// the tab; its grid layout is kept under AGridPath. Main thread, while the window is created.
TfraUserActions *AddProblemEditorHistoryTab(QWidget &AForm, TGridViewFrameManager &AFrames, QTabWidget *APages,
    TBarMenuFilterView_ID *AEntityFilter, TUserActionEntityType AKind, TCounter *ACounter, const QString &AGridPath);

} // namespace bcv
