/*
 * Gives the document windows the factory and session guard they work with, and hooks those windows
 * into the main window's commands, the folder frame and the dashboard. An installed context wins;
 * otherwise every request derives one afresh from the main window.
 */
#include "screens/documents/DocumentScreensRegistration.h"

#include "app/FormMainWindow.h"
#include "app/MainMenuCommands.h"
#include "app/dashboard/FrameDashboardShortcuts.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcMainForm.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "screens/documents/FormClientDocumentFolders.h"
#include "screens/documents/FormEditDocumentFolders.h"
#include "screens/documents/FormExportDocuments.h"
#include "screens/documents/FrameDocumentFolders.h"

namespace bcv {

namespace {

TDocumentScreensContext &InstalledContext()
{
    static TDocumentScreensContext context;
    return context;
}

} // namespace

void InstallDocumentScreensContext(const TDocumentScreensContext &AContext)
{
    InstalledContext() = AContext;
}

TDocumentScreensContext DocumentScreensContext()
{
    if (InstalledContext().Factory)
        return InstalledContext();
    auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm());
    TDBC_Factory *factory = ValueDescriptorFactory();
    // Either one missing gives the empty context, whose null Factory ShowEditDocumentFolders turns
    // into an exception.
    if (!main || !factory)
        return {};
    TSQL_FrameWorkGuiSession *session = &main->Session();
    // The function holds a bare session pointer, so it must not be called once that session is
    // gone.
    return {factory, [session] { return session->GetSessionMutex(); }};
}

void RegisterDocumentScreens()
{
    MainWindowOpenHooks()[QStringLiteral("aCustomersDocuments")] = [] { ShowFormClientDocumentFolders(); };
    MainWindowOpenHooks()[QStringLiteral("actAdminEditDocumentCategories")] = [] { ShowEditDocumentFolders(0); };
    DocumentFoldersFrameHooks().EditFolder = [](QWidget *, qint64 AFolderID) { ShowEditDocumentFolders(AFolderID); };
    // The hook passes the folder before its parent, while ShowExportDocuments takes the parent
    // first; both are plain ids, so the compiler would not notice a swap.
    DocumentFoldersFrameHooks().Export = [](QWidget *, const QString &AName, qint64 AFolderID, qint64 AParentID) {
        ShowExportDocuments(AName, AParentID, AFolderID);
    };
    DashboardShortcutHooks()[QStringLiteral("actExportDocuments")]
        = [] { ShowExportDocuments(QStringLiteral("ROOT"), 0, 0); };
}

} // namespace bcv
