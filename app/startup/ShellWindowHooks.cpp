/*
 * Connects commands of the main window and the connection list with the windows that serve them.
 * The install function stores closures in two shared hook tables and makes one signal connection;
 * the closures refer to the framework and the main window without owning them. The remove function
 * must therefore run while both still exist.
 */
#include "app/startup/ShellWindowHooks.h"

#include "app/FormAcceptInvitation.h"
#include "app/FormEditSettings.h"
#include "app/FormInstallOCRLanguages.h"
#include "app/FormMainWindow.h"
#include "app/FormSelectConnection.h"
#include "app/FormUpdateApplication.h"
#include "app/MainMenuCommands.h"
#include "app/dashboard/FormDashboardMainForm.h"
#include "security/ClassSQL_FrameWork.h"

namespace bcv {

namespace {

// The names under which the install function inserts its hooks. A hook added there must be named
// here too, or it would stay in the table with a reference to a destroyed window.
const char *const kOpenHooks[] = {"aFileConnectionSettings", "aFileAcceptInvitation", "aFileUpdateApplication",
    "actFileInstallOCRLanguages", "aWorkflowDashboard"};

} // namespace

void InstallShellWindowHooks(TSQL_FrameWork &AFrameWork, TfrmMainWindow &AMainWindow)
{
    TConnectionSettingsHooks &hooks = ConnectionSettingsHooks();
    hooks.ShowNewConnectionSettings
        = [&AFrameWork, &AMainWindow] { return TfrmEditSettings::ShowNewConnectionSettings(AFrameWork, &AMainWindow); };
    hooks.ShowEditSettings = [&AFrameWork, &AMainWindow](const QString &AName, int ATab) {
        // The tab number is reduced to a yes or no: only tabOutgoingEmail gives true, any other
        // tab gives false.
        return TfrmEditSettings::ShowEditSettings(
            AFrameWork, &AMainWindow, AName, ATab == TfrmEditSettings::tabOutgoingEmail);
    };
    MainWindowOpenHooks().insert(QStringLiteral("aFileConnectionSettings"), [&AFrameWork, &AMainWindow] {
        const QString name = AFrameWork.GetCurrentConnectionName();
        // An empty name means there is no current connection to edit, so the window for a new one
        // is shown.
        if (name.isEmpty())
            TfrmEditSettings::ShowNewConnectionSettings(AFrameWork, &AMainWindow);
        else
            TfrmEditSettings::ShowEditSettings(AFrameWork, &AMainWindow, name, false);
    });
    MainWindowOpenHooks().insert(
        QStringLiteral("aFileAcceptInvitation"), [&AMainWindow] { ShowAcceptInvitation(AMainWindow); });
    MainWindowOpenHooks().insert(QStringLiteral("aFileUpdateApplication"),
        [&AFrameWork, &AMainWindow] { ShowUpdateApplication(AFrameWork, &AMainWindow); });
    MainWindowOpenHooks().insert(QStringLiteral("actFileInstallOCRLanguages"),
        [&AFrameWork, &AMainWindow] { ShowInstallOCRLanguages(AFrameWork, &AMainWindow); });
    MainWindowOpenHooks().insert(QStringLiteral("aWorkflowDashboard"),
        [&AFrameWork, &AMainWindow] { TfrmDashboardMainForm::ShowDashboard(AFrameWork, AMainWindow); });
    // The main window is both sender and context, so this connection ends with it and needs no
    // removal.
    QObject::connect(&AMainWindow, &TfrmMainWindow::AcceptInvitationRequested, &AMainWindow,
        [&AMainWindow] { ShowAcceptInvitation(AMainWindow); });
}

void RemoveShellWindowHooks()
{
    ConnectionSettingsHooks() = {};
    for (const char *name : kOpenHooks)
        MainWindowOpenHooks().remove(QLatin1String(name));
}

} // namespace bcv
