// Draws the main window with a tabbed child window into docs/screenshots/main-window.png and the
// connection list and the connection settings into docs/screenshots/connection-list.png and
// connection-settings.png; run it under Xvfb:
// `xvfb-run -a -s "-screen 0 1280x1024x24" app_screenshots docs/screenshots`.
#include "app/FormBackgroundJobManagerGUI.h"
#include "app/FormEditSettings.h"
#include "app/FormMainWindow.h"
#include "app/FormSelectConnection.h"
#include "app/startup/ApplicationShell.h"
#include "foundation/crypto/SettingsCipher.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/registry/Registry.h"
#include "security/ClassSQL_FrameWork.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>

using namespace bcv;

namespace {

// The data source and the catalogue are put into the settings in encrypted form, so plain text
// must pass through EncryptSettingsString first. Names under .test are reserved and never belong
// to a real host.
void StoreConnection(const QString &AName, const QString &ACatalogue)
{
    TSQL_FrameWorkSettings settings;
    settings.DatabaseConnectionSettings.DBDriver = sdtMySql;
    settings.DatabaseConnectionSettings.DBDataSource = EncryptSettingsString(QStringLiteral("db.example.test"));
    settings.DatabaseConnectionSettings.DBCatalogue = EncryptSettingsString(ACatalogue);
    settings.SaveToRegistry(AName);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir target = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);
    RegisterApplication();
    // Connections of a registry of the program's own, not the user's.
    QTemporaryDir registry;
    TRegistry::SetStorageFolder(registry.path());
    // The names are used again below: Office is the default and current connection, Branch office
    // the one selected and edited. Rename them in all places together.
    StoreConnection(QStringLiteral("Office"), QStringLiteral("practice"));
    StoreConnection(QStringLiteral("Branch office"), QStringLiteral("branch"));
    StoreConnection(QStringLiteral("Training"), QStringLiteral("training"));
    TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(QStringLiteral("Office"));

    TSQL_FrameWork frameWork;
    TSQL_FrameWorkGuiSession session(frameWork, uioGUI);
    bool ok = true;
    {
        // The inner block destroys the window and both dialogs before the registry folder is reset
        // below.
        TfrmMainWindow window(frameWork, session);
        window.resize(1200, 760);
        window.show();
        auto *jobs = new TfrmBackgroundJobManagerGUI(frameWork);
        jobs->InitializeForm();
        window.ShowChildWindow(jobs);
        jobs->Reload();
        // The call stands before "&& ok" on purpose: the other way round, one failed picture would
        // short-circuit the expression and the later ones would not be drawn.
        ok = test::SaveScreenshot(window, target.filePath(QStringLiteral("main-window.png"))) && ok;

        // Office is current while Branch office gets selected, so the two roles fall on different
        // entries of the list.
        frameWork.SetCurrentConnectionName(QStringLiteral("Office"));
        TfrmSelectConnection connections(frameWork, window);
        connections.PrepareForEditing();
        connections.Reload();
        connections.SelectConnection(QStringLiteral("Branch office"));
        connections.show();
        ok = test::SaveScreenshot(connections, target.filePath(QStringLiteral("connection-list.png"))) && ok;
        connections.hide();

        TfrmEditSettings settings(frameWork, &window);
        // LoadConnection takes no argument, so the name has to be set before it.
        settings.SetConnectionName(QStringLiteral("Branch office"));
        settings.LoadConnection();
        settings.SetActiveTab(TfrmEditSettings::tabDatabase);
        settings.show();
        ok = test::SaveScreenshot(settings, target.filePath(QStringLiteral("connection-settings.png"))) && ok;
        window.CloseAllWindows();
    }
    // Reset while the temporary folder still exists; it is deleted only when main returns.
    TRegistry::SetStorageFolder({});
    // One failed picture is enough for exit code 1, even if the other two were saved.
    return ok ? 0 : 1;
}
