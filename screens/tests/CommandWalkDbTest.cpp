// The whole program's commands as a logged-in administrator with every role reaches them: each command
// of the main window, its menus, its keys and the dashboard's shortcuts page is either disabled with a
// hint or does something a person sees (a window opens, closes or changes, a dialog or message box
// shows, a command or check changes). docs/hooks.md lists exactly the open hooks that are still empty.
#include "app/CommandLineParameters.h"
#include "app/FormEditSettings.h"
#include "app/FormMainWindow.h"
#include "app/FormSelectConnection.h"
#include "app/dashboard/DashboardFrameManager.h"
#include "app/dashboard/FormDashboardMainForm.h"
#include "app/dashboard/FrameDashboardHosted.h"
#include "app/dashboard/FrameDashboardShortcuts.h"
#include "app/startup/ApplicationShell.h"
#include "app/startup/ShellWindowHooks.h"
#include "app/tests/AppTestSupport.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/frmBarManagerBase.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "platform/widgets/Action.h"
#include "screens/ScreensRegistration.h"
#include "security/ClassSQL_FrameWork.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Runs the program's commands one at a time and reports those that are enabled but change nothing.
// Walk resets the windows, then Effect triggers the command and compares Signature, a text picture
// of the windows and commands, from before and after. Message boxes and modal windows are recorded
// through a hook and a timer that also dismiss them, so a command cannot block the run.
// StartLoggedIn must come first, as the rest works on its main window. At the end the hooks found
// empty are compared in both directions with the table in docs/hooks.md.
constexpr qint32 kAllRoles = 1 | 2 | 4 | 16 | 32;
// Tabbed view, maximised windows and the exit question; the dashboard is opened by the walk.
constexpr qint32 kUsability = 1 | 8 | 16;

// EmptyHooks recognises an unfilled hook by this piece of its command's hint. If the wording of
// the hints changes, it must change here too, or empty hooks count as filled and their rows in
// docs/hooks.md are reported as stale.
const QString kNotAvailable = QStringLiteral("is not available in this version of Brindlecove");

// Owns the logged-in program for one test and keeps what it showed in FBoxes and FModals. Effect
// empties both lists before a command, so afterwards they describe that command alone.
class CommandWalkDbTest : public ShellDatabase
{
protected:
    // The program's own registrations, once per process: they cannot be repeated.
    void RegisterControllers() override
    {
        // A static local is initialised on the first call only, which keeps a second test in the
        // same process from registering again.
        static const bool registered = [] {
            RegisterApplication();
            RegisterScreens();
            return true;
        }();
        (void)registered;
    }
    // Deliberately empty: since the registrations are made once, clearing them after one test
    // would leave the next without controllers.
    void ClearControllers() override { }

    void SetUp() override
    {
        ShellDatabase::SetUp();
        FPrevious = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            // Nothing pressed: the box is cancelled.
            FBoxes << ADialog.windowTitle() + QStringLiteral(": ") + ADialog.QuestionLabel()->text();
        });
        // Modal windows are noted and closed as soon as they run.
        QObject::connect(&FModalWatch, &QTimer::timeout, [this] {
            // The timer also fires inside the nested event loop of a modal window. That is how a
            // dialog opened by Execute gets closed while Execute is still waiting for it.
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // The class name is noted before closing, as the window may be gone afterwards. A
            // dialog is rejected, so nothing in it is accepted; another modal window that refuses
            // to close is hidden to end its hold on the program.
            FModals << QLatin1String(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            else if (!modal->close())
                modal->hide();
        });
        FModalWatch.start(20);
    }
    void TearDown() override
    {
        FModalWatch.stop();
        // The order matters. The windows close while the connection still exists, the shell hooks
        // go before the window they were installed with, and the session goes before the framework
        // it was built on. The message box hook is restored late, so a box shown during closing is
        // still answered.
        if (FWindow)
            FWindow->CloseAllWindows();
        RemoveShellWindowHooks();
        FWindow.reset();
        FSession.reset();
        if (FFrameWork) {
            FFrameWork->Disconnect();
            FFrameWork.reset();
        }
        TdlgMessageBox::SetHook(FPrevious);
        ShellDatabase::TearDown();
    }

    void StartLoggedIn()
    {
        // The user's row must exist before its usability can be updated, and both must be stored
        // before the window connects, since the log-in works from them.
        CreateDatabase(205);
        AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), kAllRoles);
        Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = %1 WHERE USER_ID = 1").arg(kUsability));
        StoreProfile(QStringLiteral("admin"), QStringLiteral("secret"));
        FFrameWork = std::make_unique<TSQL_FrameWork>();
        FSession = std::make_unique<TSQL_FrameWorkGuiSession>(*FFrameWork, uioGUI);
        FWindow = std::make_unique<TfrmMainWindow>(*FFrameWork, *FSession);
        InstallShellWindowHooks(*FFrameWork, *FWindow);
        ASSERT_TRUE(FWindow->TryToLoadTargetConnection(TCommandLineParameters()));
        ASSERT_TRUE(FFrameWork->IsConnectionEstablished()) << Joined(FBoxes);
        FWindow->resize(1200, 900);
        FWindow->show();
        // Key presses are matched to shortcuts of the active window, and offscreen no window
        // manager activates it.
        QApplication::setActiveWindow(FWindow.get());
        FWindow->EnableMenus();
        Settle();
        FBoxes.clear();
    }

    /// A real event loop for a moment: the synchronisers serve their idle calls in it.
    static void Settle()
    {
        // The condition is never true, so the loop always runs its full 80 milliseconds.
        RunEventLoopUntil([] { return false; }, 80);
    }

    /// What a person sees of the program: the child windows, other windows, the commands' states.
    QStringList Signature() const
    {
        QStringList parts;
        QMdiArea *area = FWindow->MdiArea();
        parts << QStringLiteral("mode %1").arg(int(area->viewMode()));
        for (QMdiSubWindow *frame : area->subWindowList()) {
            const QRect g = frame->geometry();
            parts << QStringLiteral("child %1 %2 %3,%4 %5x%6 state %7 visible %8")
                         .arg(QLatin1String(frame->widget() ? frame->widget()->metaObject()->className() : ""),
                             frame->windowTitle())
                         .arg(g.x())
                         .arg(g.y())
                         .arg(g.width())
                         .arg(g.height())
                         .arg(int(frame->windowState()))
                         .arg(frame->isVisible());
        }
        // Catches commands whose only effect is to activate the other child window.
        if (QMdiSubWindow *active = area->activeSubWindow())
            parts << QStringLiteral("active ") + active->windowTitle();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != FWindow.get() && top->isVisible())
                parts << QStringLiteral("window ") + QLatin1String(top->metaObject()->className()) + top->windowTitle();
        // The three digits are enabled, visible and checked: 110 is a command that can be used and
        // is not checked. The search goes through all descendants, so actions inside child windows
        // count too.
        for (const TAction *action : FWindow->findChildren<TAction *>())
            parts << QStringLiteral("%1 %2%3%4")
                         .arg(action->objectName())
                         .arg(action->isEnabled())
                         .arg(action->isVisible())
                         .arg(action->isChecked());
        if (TfrmDashboardMainForm *dashboard = TfrmDashboardMainForm::Instance())
            parts << QStringLiteral("dashboard page %1").arg(dashboard->NavBar()->currentIndex());
        return parts;
    }

    /// Runs the action (through its key when it has one) and tells what it did; empty: nothing.
    QString Effect(TAction *AAction, bool AByKey)
    {
        // Taken before the command runs; Reset has already settled the windows, so a later
        // difference comes from the command.
        const QStringList before = Signature();
        FBoxes.clear();
        FModals.clear();
        if (AByKey) {
            // The key path tests the shortcut as well as the command: a key that is ambiguous or
            // not connected leaves no effect. Execute is used only for actions without a key.
            QApplication::setActiveWindow(FWindow.get());
            FWindow->activateWindow();
            QTest::keySequence(FWindow.get(), AAction->shortcut());
        } else {
            AAction->Execute();
        }
        Settle();
        // The windows it opened finish loading before anything else happens to them.
        RunEventLoopUntil(
            [] {
                // Looks at visible forms wherever they are, as child windows or on their own.
                // Closing a form in the next Reset while it still loads would disturb the
                // following command. The wait ends after ten seconds at the latest.
                for (QWidget *widget : QApplication::allWidgets())
                    if (auto *form = qobject_cast<TfrmBarManagerBase *>(widget))
                        if (form->isVisible() && (form->IsLoading() || !form->IsFormLoaded()))
                            return false;
                return true;
            },
            10000);
        // A box or modal window counts as an effect even if the windows look as before, for
        // instance after a cancelled question.
        QStringList effects = FBoxes + FModals;
        if (Signature() != before)
            effects << QStringLiteral("the windows changed");
        return effects.join(QStringLiteral("; "));
    }

    /// Child and other windows closed, two plain child windows open for the Window menu.
    void Reset(bool AKeepDashboard)
    {
        // Null when the dashboard is not to be kept or is not open; the loop then closes every
        // child window.
        TfrmDashboardMainForm *dashboard = AKeepDashboard ? TfrmDashboardMainForm::Instance() : nullptr;
        for (QMdiSubWindow *frame : FWindow->MdiArea()->subWindowList())
            if (!dashboard || frame->widget() != dashboard) {
                // Closing alone would only hide the content. With this attribute it is deleted,
                // and the frame follows through deleteLater once Settle runs the event loop.
                frame->widget()->setAttribute(Qt::WA_DeleteOnClose);
                frame->close();
                frame->deleteLater();
            }
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != FWindow.get() && top->isVisible() && !qobject_cast<QMdiSubWindow *>(top))
                top->close();
        Settle();
        // Commands that arrange, switch or close windows need something to act on. With two
        // windows, even moving to the next one is a visible change.
        for (const char *title : {"First", "Second"}) {
            auto *child = new QLabel(QLatin1String(title));
            child->setWindowTitle(QLatin1String(title));
            FWindow->ShowChildWindow(child);
        }
        Settle();
    }

    /// The enabled commands that did nothing visible, as "name: why".
    void Walk(const QList<TAction *> &AActions, bool AKeepDashboard, QStringList &AInert, QStringList &AErrors)
    {
        for (TAction *action : AActions) {
            // The reset comes before the enabled check, because some commands are enabled
            // according to which windows are open.
            Reset(AKeepDashboard);
            const QString name = action->objectName();
            if (!action->isEnabled()) {
                // A disabled command must explain itself only where a person can see it; hidden
                // ones are passed over.
                if (action->isVisible() && action->Hint().isEmpty())
                    AInert << name + QStringLiteral(": disabled without a hint");
                continue;
            }
            const bool byKey = !action->shortcut().isEmpty();
            const QString effect = Effect(action, byKey);
            if (effect.isEmpty())
                AInert << name + (byKey ? QStringLiteral(" (by its key)") : QString());
            // FBoxes still holds this command's boxes as "title: text". A box titled Error
            // therefore begins with "Error:"; it counts as an effect above but is reported as an
            // error here.
            for (const QString &box : std::as_const(FBoxes))
                if (box.startsWith(QLatin1String("Error:")))
                    AErrors << name + QStringLiteral(": ") + box;
        }
    }

    /// "table/member" of every row of docs/hooks.md.
    static QSet<QString> ListedHooks()
    {
        // The path starts from the source folder fixed at build time, so the working directory
        // does not matter. If the file cannot be opened the expectation fails and the set stays
        // empty.
        QFile file(QStringLiteral(BCV_SOURCE_DIR "/docs/hooks.md"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        QSet<QString> listed;
        // A row starting with | `CommandLineOpenHooks` | `OpenTask` | becomes
        // CommandLineOpenHooks/OpenTask. Headings and the separator row have no backquoted names
        // in the first two cells and are skipped.
        const QRegularExpression row(QStringLiteral("^\\| `(\\w+)` \\| `(\\w+)` \\|"));
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = row.match(line);
            if (match.hasMatch())
                listed << match.captured(1) + QLatin1Char('/') + match.captured(2);
        }
        return listed;
    }

    /// "table/member" of every open hook that is empty in the running program.
    QSet<QString> EmptyHooks(TfraDashboardShortcuts &AShortcuts) const
    {
        QSet<QString> empty;
        for (const TMainMenuCommand &command : MainMenuCommands())
            if (FWindow->Action(QLatin1String(command.Name))->Hint().contains(kNotAvailable))
                empty << QStringLiteral("MainWindowOpenHooks/") + QLatin1String(command.Name);
        // An action counts as empty only if no hook is registered under its name and its hint says
        // so too; having no hook is not enough, since an action may work without one.
        for (TAction *action : AShortcuts.findChildren<TAction *>())
            if (!DashboardShortcutHooks().contains(action->objectName()) && action->Hint().contains(kNotAvailable)
                && action->objectName() != QLatin1String("actViewEmails"))
                empty << QStringLiteral("DashboardShortcutHooks/") + action->objectName();
        // Indexed by page number, so the names must stay in the order of the enumeration; the
        // blank entry fills index 0, below the first page asked for. A new page needs a name here.
        const char *const pages[]
            = {"", "dfCustomers", "dfTasks", "dfProjects", "dfProblems", "dfEmails", "dfCalendar"};
        for (int page = dfCustomers; page <= dfCalendar; ++page)
            if (!DashboardInnerFrameFactories().contains(page))
                empty << QStringLiteral("DashboardInnerFrameFactories/") + QLatin1String(pages[page]);
        // These hooks have no command whose hint could be read, so the callable itself is tested
        // for being set.
        const TCommandLineOpenHooks &links = CommandLineOpenHooks();
        const std::pair<const char *, bool> linkHooks[]
            = {{"OpenClient", bool(links.OpenClient)}, {"OpenTask", bool(links.OpenTask)},
                {"OpenProject", bool(links.OpenProject)}, {"OpenNote", bool(links.OpenNote)}};
        for (const auto &[member, filled] : linkHooks)
            if (!filled)
                empty << QStringLiteral("CommandLineOpenHooks/") + QLatin1String(member);
        if (!ConnectionSettingsHooks().ShowNewConnectionSettings)
            empty << QStringLiteral("ConnectionSettingsHooks/ShowNewConnectionSettings");
        if (!SettingsTestEmailSender())
            empty << QStringLiteral("SettingsTestEmailSender/SettingsTestEmailSender");
        return empty;
    }

    TdlgMessageBox::THook FPrevious;
    QStringList FBoxes;
    QStringList FModals;
    QTimer FModalWatch;
    // Declared in the order of dependence: members are destroyed in reverse, so window, session
    // and framework go in that order even when TearDown did not reset them.
    std::unique_ptr<TSQL_FrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkGuiSession> FSession;
    std::unique_ptr<TfrmMainWindow> FWindow;
};

} // namespace

TEST_F(CommandWalkDbTest, EveryReachableCommandIsDisabledWithAHintOrDoesSomethingAndEveryEmptyHookIsListed)
{
    StartLoggedIn();

    // The main window's commands and appearance checks, by key where they have one; the Window menu
    // also with windows that are not tabs.
    QList<TAction *> commands;
    for (const TMainMenuCommand &command : MainMenuCommands())
        commands << FWindow->Action(QLatin1String(command.Name));
    for (const char *check : {"actTabbedView", "actRecentMenusFirst", "actMaximizeWindows", "actConfirmOnExit",
             "actLaunchDashboard", "actAutosaveLayout", "actScaleIcons"})
        commands << FWindow->Action(QLatin1String(check));
    QStringList inert, errors;
    Walk(commands, false, inert, errors);
    // The walk has run the tabbed view check itself, so the current mode is asked for instead of
    // assumed. Executing it in the wrong state would switch back to tabs.
    if (FWindow->MdiArea()->viewMode() == QMdiArea::TabbedView)
        FWindow->Action(QStringLiteral("actTabbedView"))->Execute();
    ASSERT_EQ(FWindow->MdiArea()->viewMode(), QMdiArea::SubWindowView);
    QList<TAction *> windowCommands;
    for (const TMainMenuCommand &command : MainMenuCommands())
        if (qstrcmp(command.Category, "Window") == 0)
            windowCommands << FWindow->Action(QLatin1String(command.Name));
    Walk(windowCommands, false, inert, errors);
    // Toggles back to tabs for the dashboard part.
    FWindow->Action(QStringLiteral("actTabbedView"))->Execute();

    // The dashboard's shortcuts page: its own actions (the diagram boxes run these or the commands above).
    Reset(false);
    FWindow->Action(QStringLiteral("aWorkflowDashboard"))->Execute();
    Settle();
    TfrmDashboardMainForm *dashboard = TfrmDashboardMainForm::Instance();
    ASSERT_NE(dashboard, nullptr);
    auto *shortcuts = qobject_cast<TfraDashboardShortcuts *>(dashboard->FrameManager().ActiveFrame());
    ASSERT_NE(shortcuts, nullptr);
    // Brings the page's actions up to date, so that the walk sees their real enabled states and
    // hints.
    shortcuts->FireUpdateAllControls();
    Settle();
    QList<TAction *> pageActions;
    // The search also finds actions of nested widgets. Only those that the page itself returns
    // under their name are its own.
    for (TAction *action : shortcuts->findChildren<TAction *>())
        if (shortcuts->Action(action->objectName()) == action)
            pageActions << action;
    // Guards against a walk over an empty or shortened list, which would pass without testing
    // anything.
    ASSERT_GE(pageActions.size(), 20);
    // The dashboard must stay open, because these actions belong to it and would be deleted with
    // it during the first reset.
    Walk(pageActions, true, inert, errors);
    for (int page = dfCustomers; page <= dfCalendar; ++page)
        EXPECT_EQ(dashboard->NavBar()->isItemEnabled(page), DashboardInnerFrameFactories().contains(page)) << page;

    EXPECT_TRUE(inert.isEmpty()) << "enabled and inert: " << Joined(inert);
    EXPECT_TRUE(errors.isEmpty()) << Joined(errors);

    const QSet<QString> empty = EmptyHooks(*shortcuts);
    const QSet<QString> listed = ListedHooks();
    // The differences go both ways: missing holds empty hooks the document does not name, stale
    // holds rows whose hook has been filled or no longer exists. They are sorted because a QSet
    // has no fixed order.
    QStringList missing = (empty - listed).values(), stale = (listed - empty).values();
    missing.sort();
    stale.sort();
    EXPECT_TRUE(missing.isEmpty()) << "empty hooks missing from docs/hooks.md: " << Joined(missing);
    EXPECT_TRUE(stale.isEmpty()) << "docs/hooks.md lists filled hooks: " << Joined(stale);
}
