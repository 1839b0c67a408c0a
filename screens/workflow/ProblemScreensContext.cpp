/*
 * Keeps one process-wide context for the problem screens and offers the routines their editors
 * share. The program installs the context first; the factory access, the write frame, the window
 * display and the history tab then read it at each call. The factory, the write frame and the
 * history tab raise without an installed factory, while showing a window only falls back to a
 * plain one. The caption, tab and save helpers work on what they are passed and do not touch the
 * context.
 */
#include "screens/workflow/ProblemScreensContext.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"

#include "foundation/text/TextRoutines.h"
#include "gui/UnitDataModule.h"
#include "gui/grids/ClassGridViewFrameManager.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "platform/widgets/Hourglass.h"
#include "screens/clients/FrameUserActions.h"

#include <QFrame>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace bcv {

namespace {

// The static is built on the first call, so reading before an installation gives a null Factory
// and empty functions, not an undefined object. Installing assigns into this same object, so
// references handed out earlier stay valid and show the new values.
TProblemScreensContext &Installed()
{
    static TProblemScreensContext context;
    return context;
}

} // namespace

void InstallProblemScreens(const TProblemScreensContext &AContext)
{
    Installed() = AContext;
}

TDBC_Factory &ProblemScreensFactory()
{
    TDBC_Factory *factory = Installed().Factory;
    if (!factory)
        throw Exception(QStringLiteral("The problem screens are not installed."));
    return *factory;
}

const TProblemScreensContext &ProblemScreensContext()
{
    return Installed();
}

TWF_WriteFrame ProblemWriteFrame(void *ABroadcaster, bool AWithWorkflowLock)
{
    const TProblemScreensContext &context = Installed();
    // Resolved even when no lock is asked for, so a missing factory raises before the session
    // mutex is requested.
    TDBC_Factory &factory = ProblemScreensFactory();
    TWF_WriteFrame frame;
    // Calling an empty std::function would throw, so a context without this member yields a null
    // session mutex.
    frame.SessionMutex = context.SessionMutex ? context.SessionMutex() : nullptr;
    frame.Broadcaster = ABroadcaster;
    if (AWithWorkflowLock)
        frame.AtomicMutex = factory.GetWorkFlowAtomicMutex();
    return frame;
}

void ShowProblemScreenWindow(QWidget *AWindow)
{
    const TProblemScreensContext &context = Installed();
    if (context.Hooks.ShowChildWindow) {
        context.Hooks.ShowChildWindow(AWindow);
        return;
    }
    // Applies only without a hook. Qt deletes the window once it closes, so the caller must not
    // use the pointer after that.
    AWindow->setAttribute(Qt::WA_DeleteOnClose);
    AWindow->show();
}

QString ProblemInstructionsCaption(bool AInternal)
{
    return AInternal ? QStringLiteral("Instructions to your staff how to solve the problem:")
                     : QStringLiteral("Instructions to your client how to solve the problem:");
}

void SetProblemEditorCaption(QWidget &AForm, bool AIsNew, const QString &ACreateCaption, int ACreateIcon,
    const QString &ADescription, int AEditIcon)
{
    AForm.setWindowTitle(AIsNew ? ACreateCaption : QStringLiteral("Edit ") + TruncateWithEllipsis(ADescription, 40));
    // Without the data module the form gets an empty icon.
    AForm.setWindowIcon(DM() ? DM()->ilToolbarsSmall.GetIcon(AIsNew ? ACreateIcon : AEditIcon) : QIcon());
}

void CreateProblemEditorTabs(QWidget *AContentPanel, QTreeWidget *&ATabs, QTabWidget *&APages)
{
    auto *layout = new QVBoxLayout(AContentPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, AContentPanel);
    layout->addWidget(splitter);
    ATabs = new QTreeWidget(splitter);
    ATabs->setObjectName(QStringLiteral("tvTabs"));
    APages = new QTabWidget(splitter);
    APages->setObjectName(QStringLiteral("pcBase"));
    // Widgets join the splitter in the order they are constructed, so index 1 is the page widget.
    // The tree keeps factor 0, which leaves extra width to the pages.
    splitter->setStretchFactor(1, 1);
}

void SaveProblemEditor(TfrmBarManagerInputBase &AForm, const std::function<void()> &AWrite)
{
    ShowHourglassCursor();
    AForm.BeginSaving();
    try {
        // Runs before AWrite so that AWrite finds the control values in the record, and inside the
        // try so that a failure here also ends the saving state.
        AForm.WriteToLinkedObjects();
        AWrite();
    } catch (...) {
        AForm.EndSaving();
        HideHourglassCursor();
        throw;
    }
    AForm.EndSaving();
    HideHourglassCursor();
}

TfraUserActions *AddProblemEditorHistoryTab(QWidget &AForm, TGridViewFrameManager &AFrames, QTabWidget *APages,
    TBarMenuFilterView_ID *AEntityFilter, TUserActionEntityType AKind, TCounter *ACounter, const QString &AGridPath)
{
    // Created without a parent; addTab below hands it to the page widget, and the layout, panel
    // and frame go with it.
    auto *tab = new QWidget();
    tab->setObjectName(QStringLiteral("tsHistory"));
    auto *layout = new QVBoxLayout(tab);
    auto *infoPanel = new QFrame(tab);
    layout->addWidget(infoPanel);
    auto *frame = new TfraUserActions(ProblemScreensFactory(), tab);
    frame->setObjectName(QStringLiteral("fraHistory"));
    layout->addWidget(frame, 1);
    frame->SetGridPath(AGridPath);
    frame->SetFilterValue_PrimaryEntityType(AKind, TBarMenuFilterView::fceNo);
    frame->SetFilter_PrimaryEntityID(AEntityFilter);
    frame->CreateInfoPanel(&AForm, infoPanel);
    APages->addTab(tab, QStringLiteral("History"));
    AFrames.Add(frame, tab).AddCaptionBuilder(QStringLiteral("History (%0:d)")).AddCounter(ACounter);
    return frame;
}

} // namespace bcv
