#include "screens/workflow/ProblemScreensContext.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"

#include <QWidget>

namespace bcv {

namespace {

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

const TProblemScreensContext &ProblemScreensContext()
{
    return Installed();
}

TWF_WriteFrame ProblemWriteFrame(void *ABroadcaster, bool AWithWorkflowLock)
{
    const TProblemScreensContext &context = Installed();
    if (!context.Factory)
        throw Exception(QStringLiteral("The problem screens are not installed."));
    TWF_WriteFrame frame;
    frame.SessionMutex = context.SessionMutex ? context.SessionMutex() : nullptr;
    frame.Broadcaster = ABroadcaster;
    if (AWithWorkflowLock)
        frame.AtomicMutex = context.Factory->GetWorkFlowAtomicMutex();
    return frame;
}

void ShowProblemScreenWindow(QWidget *AWindow)
{
    const TProblemScreensContext &context = Installed();
    if (context.Hooks.ShowChildWindow) {
        context.Hooks.ShowChildWindow(AWindow);
        return;
    }
    AWindow->setAttribute(Qt::WA_DeleteOnClose);
    AWindow->show();
}

} // namespace bcv
