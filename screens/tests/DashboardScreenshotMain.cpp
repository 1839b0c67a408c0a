// Draws the dashboard on its shortcuts page into docs/screenshots/dashboard.png, logged in to a throwaway
// database on the test server, then runs itself again at QT_SCALE_FACTOR 1.5 for dashboard-1.5x.png; run
// by `./bcv screenshots` under Xvfb.
#include "app/FormMainWindow.h"
#include "app/dashboard/FormDashboardMainForm.h"
#include "app/startup/ApplicationShell.h"
#include "app/startup/ShellWindowHooks.h"
#include "app/tests/AppTestSupport.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/widgets/Action.h"
#include "screens/ScreensRegistration.h"
#include "security/ClassSQL_FrameWork.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Logs in to a new database, opens the dashboard in the main window and saves a picture of that
// window in this folder. main sets the folder before the test runs, since Draw reads it. After a
// successful first run main starts the same program again with a scale factor in the environment,
// and that run draws the larger picture.
QDir GTarget;

/// The whole program's registrations, as the program makes them, once.
class DashboardScreenshot : public test::ShellDatabase
{
protected:
    void RegisterControllers() override
    {
        static const bool registered = [] {
            RegisterApplication();
            RegisterScreens();
            return true;
        }();
        (void)registered;
    }
    void ClearControllers() override { }
};

TEST_F(DashboardScreenshot, Draw)
{
    CreateDatabase(205);
    AddUser(1, QStringLiteral("ann"), QStringLiteral("secret"), 1 | 2 | 4 | 16 | 32);
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 8 WHERE USER_ID = 1"));
    StoreProfile(QStringLiteral("ann"), QStringLiteral("secret"));
    // Framework and session stand outside the block so that the window is destroyed before the
    // connection is closed.
    TSQL_FrameWork frameWork;
    TSQL_FrameWorkGuiSession session(frameWork, uioGUI);
    {
        TfrmMainWindow window(frameWork, session);
        InstallShellWindowHooks(frameWork, window);
        window.resize(1280, 860);
        window.show();
        ASSERT_TRUE(window.TryToLoadTargetConnection(TCommandLineParameters()));
        ASSERT_TRUE(frameWork.IsConnectionEstablished());
        window.Action(QStringLiteral("aWorkflowDashboard"))->Execute();
        ASSERT_NE(TfrmDashboardMainForm::Instance(), nullptr);
        // Lets the event loop load and paint the page before the picture is taken.
        QTest::qWait(200);
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
        // Without a scale the name is dashboard.png; with "1.5" it becomes dashboard-1.5x.png, so
        // the second run does not overwrite the first picture.
        const QString name
            = scale.isEmpty() ? QStringLiteral("dashboard.png") : QStringLiteral("dashboard-%1x.png").arg(scale);
        EXPECT_TRUE(test::SaveScreenshot(window, GTarget.filePath(name)));
        window.CloseAllWindows();
        RemoveShellWindowHooks();
    }
    frameWork.Disconnect();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own options from argv, which leaves the folder
    // argument.
    GTarget = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);
    const int result = RUN_ALL_TESTS();
    // The variable also marks the second run: it stops here, otherwise each run would start
    // another.
    if (result != 0 || qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return result;
    // The same picture on a screen scaled by one and a half.
    QProcess scaled;
    // Qt reads the scale when the application object is created, so a new process is needed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    scaled.setProcessEnvironment(environment);
    scaled.setProcessChannelMode(QProcess::ForwardedChannels);
    // The absolute path makes both runs write to the same folder.
    scaled.start(QCoreApplication::applicationFilePath(), {GTarget.absolutePath()});
    // A failed start, a crash or more than two minutes gives 1; otherwise the second run's own
    // result is passed on.
    return scaled.waitForFinished(120000) && scaled.exitStatus() == QProcess::NormalExit ? scaled.exitCode() : 1;
}
