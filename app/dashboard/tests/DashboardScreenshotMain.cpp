// Draws the dashboard on its shortcuts page into docs/screenshots/dashboard.png, logged in to a throwaway
// database on the test server; run by `./bcv screenshots` under Xvfb.
#include "app/startup/StartupRegistrations.h"
#include "app/FormMainWindow.h"
#include "app/startup/ShellWindowHooks.h"
#include "app/dashboard/FormDashboardMainForm.h"
#include "app/tests/AppTestSupport.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/widgets/Action.h"
#include "security/ClassSQL_FrameWork.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Logs in to a fresh database, opens the dashboard in a main window and saves a picture of that
// window. The main function prepares the folder, look and window behaviours that the single test
// relies on, and the folder reaches the test through this variable.
QDir GTarget;

class DashboardScreenshot : public test::ShellDatabase
{
};

TEST_F(DashboardScreenshot, Draw)
{
    CreateDatabase(205);
    // The mask is 55: the bits from 1 to 32 without 8.
    AddUser(1, QStringLiteral("ann"), QStringLiteral("secret"), 1 | 2 | 4 | 16 | 32);
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 8 WHERE USER_ID = 1"));
    StoreProfile(QStringLiteral("ann"), QStringLiteral("secret"));
    TSQL_FrameWork frameWork;
    TSQL_FrameWorkGuiSession session(frameWork, uioGUI);
    {
        // The inner scope destroys the window before the disconnect and before the session and
        // framework it refers to.
        TfrmMainWindow window(frameWork, session);
        InstallShellWindowHooks(frameWork, window);
        window.resize(1280, 860);
        window.show();
        ASSERT_TRUE(window.TryToLoadTargetConnection(TCommandLineParameters()));
        ASSERT_TRUE(frameWork.IsConnectionEstablished());
        window.Action(QStringLiteral("aWorkflowDashboard"))->Execute();
        ASSERT_NE(TfrmDashboardMainForm::Instance(), nullptr);
        // Lets delayed loading and painting take place before the picture is taken.
        QTest::qWait(200);
        EXPECT_TRUE(test::SaveScreenshot(window, GTarget.filePath(QStringLiteral("dashboard.png"))));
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
    // Read after GoogleTest has removed its own flags from the arguments.
    GTarget = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);
    RegisterShellWindowBehaviors();
    return RUN_ALL_TESTS();
}
