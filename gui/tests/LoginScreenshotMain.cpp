// Draws the log-in window into docs/screenshots/login.png; run it under Xvfb:
// `xvfb-run -a -s "-screen 0 1280x1024x24" gui_login_screenshot docs/screenshots`.
#include "gui/FormEnterLoginPassword.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "gui/session/GuiFoundation.h"
#include "gui/tests/ScreenshotSupport.h"
#include "security/ClassSQL_FrameWork.h"

#include <QApplication>
#include <QLineEdit>

using namespace bcv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir target = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);
    RegisterGuiFoundation();
    // The window only reads the framework object when it checks what was typed; an unconnected one does.
    TSQL_FrameWork frameWork;
    TfrmEnterLoginPassword form(frameWork);
    form.SetPrompt(TSQL_FrameWorkGuiSession::LoginPrompt());
    form.LoginEdit()->setText(QStringLiteral("jsmith"));
    form.PasswordEdit()->setText(QStringLiteral("example"));
    form.show();
    return test::SaveScreenshot(form, target.filePath(QStringLiteral("login.png"))) ? 0 : 1;
}
