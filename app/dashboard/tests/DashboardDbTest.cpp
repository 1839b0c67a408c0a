// The dashboard against the throwaway server, offscreen: opening after log-in, one window with its pages
// made once, rights greying the shortcuts, and the permissions view's rows.
#include "app/FormMainWindow.h"
#include "app/dashboard/DashboardFrameManager.h"
#include "app/dashboard/FlowChart.h"
#include "app/dashboard/FormDashboardMainForm.h"
#include "app/dashboard/FormViewPermissions.h"
#include "app/dashboard/FrameDashboardHosted.h"
#include "app/dashboard/FrameDashboardShortcuts.h"
#include "app/dashboard/ShortcutsController.h"
#include "app/startup/ShellWindowHooks.h"
#include "app/tests/AppTestSupport.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/FormDialogsMenuCustomization.h"
#include "gui/GuiLayoutManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "gui/session/GuiFoundation.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "security/ClassSQL_FrameWork.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Runs the dashboard inside a complete main window, logged in to a database that is made anew for
// each test. The fixture stores a profile and logs in with it, while a message-box hook presses a
// preset button and records the text, so a run needs nobody at the keyboard. Tests open the
// dashboard through the main window's action and find it through its global instance. The
// message-box hook, shortcut hooks and inner frame factories outlive a test unless tear-down
// resets them, and what a log-in depends on is set up before Start.
constexpr int kAdministrator = 1 | 4;
// The two masks share bit 1 and differ in 4 against 8, giving 5 and 9, so a test that compares the
// two users sees the effect of those two bits alone.
constexpr int kOutsourcer = 1 | 8;

/// An inner frame that counts its loads.
class CountingFrame : public TfraBase
{
public:
    using TfraBase::TfraBase;
    // Counts before handing on to the base class, so a load is recorded whatever the base's own
    // work leads to.
    void Reload() override
    {
        ++Loads;
        TfraBase::Reload();
    }
    int Loads = 0;
};

// Owns the framework, session and main window of one log-in. A test adds its users and registers
// its hooks first, then calls Start, which may be repeated for another user.
class DashboardDbTest : public ShellDatabase
{
protected:
    void SetUp() override
    {
        ShellDatabase::SetUp();
        RegisterGuiFoundation();
        RegisterDashboardBehaviors();
        // The lambda captures the fixture, so the earlier hook has to be restored before the
        // fixture goes. FAnswer is read when a box appears, so a test can change the answer
        // between two steps.
        FPrevious = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FShown << ADialog.windowTitle() + QStringLiteral(": ") + ADialog.QuestionLabel()->text();
            ADialog.PressButton(FAnswer);
        });
        CreateDatabase(205);
    }
    void TearDown() override
    {
        // The shell is taken down while the message-box hook is still set, so a box shown during
        // closing or disconnecting still gets its answer.
        Stop();
        TdlgMessageBox::SetHook(FPrevious);
        DashboardShortcutHooks().clear();
        // A factory may capture a test's local variables by reference, as the one for the tasks
        // page does, so none may stay registered for the next test.
        DashboardInnerFrameFactories().clear();
        ShellDatabase::TearDown();
    }

    /// Logs the user in through the program's road, with the shell's window hooks in place.
    void Start(const QString &ALogin)
    {
        // Ends an earlier log-in first, which lets one test start as several users in turn.
        Stop();
        // The password has to match the one given to AddUser; the log-in below takes the stored
        // profile, not arguments.
        StoreProfile(ALogin, QStringLiteral("secret"));
        // Built in order of dependence: the session refers to the framework, and the window refers
        // to both. Stop releases them the other way round.
        FFrameWork = std::make_unique<TSQL_FrameWork>();
        FSession = std::make_unique<TSQL_FrameWorkGuiSession>(*FFrameWork, uioGUI);
        FWindow = std::make_unique<TfrmMainWindow>(*FFrameWork, *FSession);
        // Installed before the log-in, because opening the dashboard for a user who wants it is
        // part of what follows a log-in.
        InstallShellWindowHooks(*FFrameWork, *FWindow);
        FWindow->resize(1400, 1000);
        FWindow->show();
        TCommandLineParameters parameters;
        ASSERT_TRUE(FWindow->TryToLoadTargetConnection(parameters));
        // On failure the texts of the boxes answered so far are printed, since nobody saw them on
        // the screen.
        ASSERT_TRUE(FFrameWork->IsConnectionEstablished()) << Joined(FShown);
    }
    void Stop()
    {
        // The hooks go while the window and framework they were installed with still exist. The
        // test for a window makes a second Stop, or a Stop without any Start, do nothing here.
        if (FWindow)
            RemoveShellWindowHooks();
        FWindow.reset();
        FSession.reset();
        // The connection is closed after the window and session are gone, so neither is left
        // working on a disconnected framework.
        if (FFrameWork) {
            FFrameWork->Disconnect();
            FFrameWork.reset();
        }
    }
    // Takes the result from the global instance, as the action returns nothing. When the dashboard
    // is already open the same window comes back; when opening fails the result is null, so
    // callers assert on it.
    TfrmDashboardMainForm *OpenDashboard()
    {
        FWindow->Action(QStringLiteral("aWorkflowDashboard"))->Execute();
        return TfrmDashboardMainForm::Instance();
    }
    // Gives null when another page is active, so a non-null result also proves that the shortcuts
    // page is in front.
    TfraDashboardShortcuts *Shortcuts(TfrmDashboardMainForm *AWindow)
    {
        return dynamic_cast<TfraDashboardShortcuts *>(AWindow->ActiveFrame());
    }

    TdlgMessageBox::THook FPrevious;
    // Collects "title: question" for each box across all log-ins of a test; a test that expects
    // silence must clear it first.
    QStringList FShown;
    /// The button pressed in message boxes.
    int FAnswer = 3;
    std::unique_ptr<TSQL_FrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkGuiSession> FSession;
    std::unique_ptr<TfrmMainWindow> FWindow;
};

} // namespace

TEST_F(DashboardDbTest, TheDashboardOpensAfterLogInOnlyWhenTheUserAsksForIt)
{
    AddUser(1, QStringLiteral("eager"), QStringLiteral("secret"), kAdministrator);
    AddUser(2, QStringLiteral("calm"), QStringLiteral("secret"), kAdministrator);
    // The two users are alike except for this column, so the value 32 against 0 alone accounts for
    // the dashboard opening.
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 32 WHERE USER_ID = 1"));
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 0 WHERE USER_ID = 2"));

    // The user without the setting comes first, when no earlier log-in of this test could have
    // left a dashboard behind.
    Start(QStringLiteral("calm"));
    // Two passes also run calls that were queued during the first, so the absence checked next is
    // not just a matter of looking too early.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(TfrmDashboardMainForm::Instance(), nullptr);

    Start(QStringLiteral("eager"));
    // The opening happens some time after Start returns, hence the wait of up to 30 seconds
    // instead of a direct check.
    ASSERT_TRUE(QTest::qWaitFor([] { return TfrmDashboardMainForm::Instance() != nullptr; }, 30000));
    TfrmDashboardMainForm *dashboard = TfrmDashboardMainForm::Instance();
    EXPECT_EQ(dashboard->windowTitle(), QStringLiteral("Dashboard -- Shortcuts"));
    ASSERT_NE(Shortcuts(dashboard), nullptr);
    EXPECT_EQ(dashboard->FrameManager().FrameCount(), 1);
    EXPECT_EQ(dashboard->NavBar()->currentIndex(), 0);
    // Clamped to the screen.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Start made the main window 1400 by 1000, which may exceed the offscreen display. With a
    // screen 800 wide the dashboard may be at most 780.
    EXPECT_LE(dashboard->width(), screen.width() - 20);
    EXPECT_LE(dashboard->height(), screen.height() - 20);
    // The page's bars are on the ribbon: "Actions" before "System".
    ASSERT_NE(dashboard->Ribbon(), nullptr);
    ASSERT_EQ(dashboard->Ribbon()->TabCount(), 1);
    TRibbonTab *tab = dashboard->Ribbon()->Tab(0);
    ASSERT_EQ(tab->GroupCount(), 2);
    EXPECT_EQ(tab->Group(0)->Caption(), QStringLiteral("Actions"));
    EXPECT_EQ(tab->Group(1)->Caption(), QStringLiteral("System"));
}

TEST_F(DashboardDbTest, OneWindowWhosePagesAreMadeOnceAndLoadedWhenIdle)
{
    AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), kAdministrator);
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 0 WHERE USER_ID = 1"));
    CountingFrame *tasks = nullptr;
    // Registered before the dashboard exists, so the tasks page finds it when first shown. The new
    // frame is parented to AParent, and the last member supplies the item count text checked
    // further down.
    DashboardInnerFrameFactories().insert(dfTasks, [&tasks](TfraDashboardHosted &, QWidget *AParent) {
        tasks = new CountingFrame(AParent);
        return TDashboardInnerFrame {tasks, {}, [] { return QStringLiteral("Items: 3"); }};
    });
    Start(QStringLiteral("admin"));
    TfrmDashboardMainForm *dashboard = OpenDashboard();
    ASSERT_NE(dashboard, nullptr);
    TfraDashboardShortcuts *shortcuts = Shortcuts(dashboard);
    ASSERT_NE(shortcuts, nullptr);
    EXPECT_EQ(OpenDashboard(), dashboard);
    EXPECT_EQ(FWindow->MdiArea()->subWindowList().size(), 1);

    // The tasks page hosts its subsystem's frame: shown first, loaded once the main thread is idle.
    dashboard->SelectPage(dfTasks);
    // The pointer is set inside the factory, so this proves that the frame is made during
    // SelectPage itself and not at idle time.
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(dashboard->windowTitle(), QStringLiteral("Dashboard -- Tasks"));
    EXPECT_EQ(tasks->Loads, 0);
    // Idle calls run when the event loop is about to block.
    EXPECT_TRUE(RunEventLoopUntil([&] { return tasks->Loads == 1; }, 30000));
    EXPECT_EQ(dashboard->ItemsCountInfo()->text(), QStringLiteral("Items: 3"));
    EXPECT_FALSE(shortcuts->SidePanel()->isVisible());

    // A page without its subsystem says so.
    dashboard->SelectPage(dfCalendar);
    auto *calendar = dynamic_cast<TfraDashboardHosted *>(dashboard->ActiveFrame());
    ASSERT_NE(calendar, nullptr);
    ASSERT_NE(calendar->UnavailableLabel(), nullptr);
    EXPECT_EQ(calendar->UnavailableLabel()->text(),
        QStringLiteral("The Calendar page is not available in this version of Brindlecove."));

    // Back to the shortcuts: the same frame, its side panel docked again; nothing made twice.
    dashboard->SelectPage(dfShortcuts);
    EXPECT_EQ(dashboard->ActiveFrame(), shortcuts);
    EXPECT_EQ(dashboard->ItemsCountInfo()->text(), QStringLiteral("Items:"));
    // Three pages have been visited: shortcuts, tasks and calendar. Returning to the shortcuts
    // adds no fourth frame.
    EXPECT_EQ(dashboard->FrameManager().FrameCount(), 3);
    EXPECT_EQ(shortcuts->SidePanel()->parentWidget(), dashboard->GroupControl(dfShortcuts));
    dashboard->SelectPage(dfTasks);
    // Gives a second load the chance to happen before the counter is checked; a return to a loaded
    // page must leave it at 1.
    QApplication::processEvents();
    EXPECT_EQ(tasks->Loads, 1);
    dashboard->SelectPage(dfShortcuts);

    // "Clear layout" of the customisation forgets the active page's bar layout only; "Save layout" stores it.
    TGuiLayoutManager *layouts = GuiLayoutManager();
    ASSERT_NE(layouts, nullptr);
    const QString shortcutsPath = shortcuts->LayoutBarManagerPath();
    const QString tasksPath = QStringLiteral("TfraDashboardTasksFrame.BarManager");
    // Both pages need a stored layout before the clearing, or the later check that the tasks
    // layout survives would prove nothing.
    shortcuts->SaveMenuLayout();
    dashboard->FrameManager().GetFrame(1)->SaveMenuLayout();
    ASSERT_TRUE(layouts->CachedRecord(tasksPath).has_value());
    TdlgMenuCustomization *customization = dashboard->CustomizeActivePage();
    ASSERT_NE(customization, nullptr);
    // Clearing asks for confirmation, and button 1 lets it go through. The default answer is put
    // back at once so that later boxes are not confirmed by accident.
    FAnswer = 1;
    customization->ClearLayout();
    FAnswer = 3;
    EXPECT_FALSE(layouts->CachedRecord(shortcutsPath).has_value());
    EXPECT_TRUE(layouts->CachedRecord(tasksPath).has_value());
    customization->SaveLayout();
    EXPECT_TRUE(layouts->CachedRecord(shortcutsPath).has_value());
    customization->close();
    // Drops the confirmation text, so the check at the end covers just the steps from here on.
    FShown.clear();

    // An id without a class leaves no page active and the ribbon unbound.
    dashboard->FrameManager().ShowFrame(9, dashboard->ActiveFrame()->parentWidget());
    EXPECT_EQ(dashboard->ActiveFrame(), nullptr);
    EXPECT_EQ(dashboard->RibbonBarManager(), nullptr);

    // Closing frees the window and its frames.
    QPointer<TfraDashboardShortcuts> guard(shortcuts);
    dashboard->CloseWindow();
    QApplication::processEvents();
    EXPECT_EQ(TfrmDashboardMainForm::Instance(), nullptr);
    // QPointer turns null by itself when its object is destroyed, so the frame's end can be seen
    // without touching freed memory.
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(FShown.isEmpty()) << Joined(FShown);
}

TEST_F(DashboardDbTest, RightsDecideWhichShortcutsAreEnabled)
{
    AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), kAdministrator);
    AddUser(2, QStringLiteral("outsourcer"), QStringLiteral("secret"), kOutsourcer);
    // Without a WHERE clause this covers both users, so the dashboard appears when the test opens
    // it and not by itself.
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 0"));
    // A shortcut without a hook stays disabled whatever the rights are. Empty hooks remove that
    // cause, leaving the user's rights to decide.
    for (const char *name : {"actActionsNewReferral", "actActionsNewDocument", "actExportDocuments", "actAddUser",
             "actCreateInvoice", "actCreatePayment", "actCreateDeposit", "actCreateWorkTime"})
        DashboardShortcutHooks().insert(QString::fromLatin1(name), [] {});
    struct {
        const char *Login;
        bool NonOutsourcer;
        bool Administrator;
    } const cases[] = {{"admin", true, true}, {"outsourcer", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Login);
        Start(QString::fromLatin1(c.Login));
        TfrmDashboardMainForm *dashboard = OpenDashboard();
        ASSERT_NE(dashboard, nullptr);
        TfraDashboardShortcuts *shortcuts = Shortcuts(dashboard);
        ASSERT_NE(shortcuts, nullptr);
        for (const char *name : {"actActionsNewReferral", "actActionsNewDocument", "actExportDocuments"})
            EXPECT_EQ(shortcuts->Action(QString::fromLatin1(name))->isEnabled(), c.NonOutsourcer) << name;
        EXPECT_EQ(shortcuts->Action(QStringLiteral("actAddUser"))->isEnabled(), c.Administrator);
        // No billing or work-time role: those buttons are hidden.
        EXPECT_FALSE(shortcuts->Action(QStringLiteral("actCreateInvoice"))->isVisible());
        EXPECT_FALSE(shortcuts->Action(QStringLiteral("actCreateWorkTime"))->isVisible());
        // The boxes grey out with their actions.
        TShortcutsController &controller = shortcuts->Controller();
        for (const char *box : {"Add Referral", "Add Document", "Export Documents", "Add User"}) {
            TFlowChartShape *shape = controller.FindShortcut(QString::fromLatin1(box));
            ASSERT_NE(shape, nullptr) << box;
            // "Add User" hangs on the administrator right and the other three on not being an
            // outsourcer. For the outsourcer both are false, so all four boxes are expected grey.
            const bool expected = qstrcmp(box, "Add User") == 0 ? c.Administrator : c.NonOutsourcer;
            EXPECT_EQ(controller.IsObjectEnabled(shape), expected) << box;
            EXPECT_EQ(shape->TextColor(),
                expected ? controller.EnabledObjectTextColor() : controller.DisabledObjectTextColor())
                << box;
        }
        // Always-available boxes stay enabled; those of windows not built yet are grey.
        EXPECT_TRUE(controller.IsObjectEnabled(controller.FindShortcut(QStringLiteral("Select Connection"))));
        EXPECT_FALSE(controller.IsObjectEnabled(controller.FindShortcut(QStringLiteral("View Invoices"))));
    }

    // A saved change of the user's own row re-evaluates the shortcuts shortly afterwards.
    TfraDashboardShortcuts *shortcuts = Shortcuts(TfrmDashboardMainForm::Instance());
    TAction *invite = shortcuts->Action(QStringLiteral("actInviteUser"));
    // The last case logged in the outsourcer, and that session is still running. This action has
    // no hook yet, which keeps it disabled.
    EXPECT_FALSE(invite->isEnabled());
    // Adding the hook does not refresh the action; the re-evaluation set off by the next step has
    // to pick it up.
    DashboardShortcutHooks().insert(QStringLiteral("actInviteUser"), [] {});
    FWindow->Action(QStringLiteral("actTabbedView"))->Execute();
    EXPECT_TRUE(RunEventLoopUntil(
        [&] {
            // Runs at each try of the condition, so the waiting itself pushes the notice of the
            // saved row along.
            FFrameWork->WakeUpBroadcasting();
            return invite->isEnabled();
        },
        30000));
}

TEST_F(DashboardDbTest, ThePermissionsViewListsTheRulesOfEachObject)
{
    AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), kAdministrator);
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 0"));
    Start(QStringLiteral("admin"));
    QStringList captions, infos;
    QList<int> counts;
    // The hook runs for each form shown and appends one entry per list, so an index in the lists
    // is the position of the call. It captures locals and is therefore replaced before the test
    // ends.
    const TfrmViewPermissions::THook previous = TfrmViewPermissions::SetHook([&](TfrmViewPermissions &AForm) {
        counts << AForm.RowCount();
        captions << AForm.windowTitle();
        infos << AForm.InfoText();
        AForm.close();
    });
    TTaskPermissionState task;
    task.ObjectText = QStringLiteral("the task \"Review\"");
    // User 1 is the one logged in, so these are the rules for the owner of the task.
    task.TaskOwnerID = 1;
    // A copy with the same text and owner, so the difference of 12 against 16 rows comes from the
    // project alone.
    TTaskPermissionState projectTask = task;
    projectTask.ProjectID = 12;
    TProjectPermissionState project;
    project.ProjectID = 12;
    project.ObjectText = QStringLiteral("project");

    ShowFormViewPermissionsForShortcuts(0);
    ShowFormViewPermissionsForShortcuts(1);
    ShowFormViewPermissionsForShortcuts(2);
    ShowFormViewPermissionsForUser(0);
    ShowFormViewPermissionsForUser(5);
    ShowFormViewPermissionsForOffice();
    ShowFormViewPermissionsForTask(task);
    ShowFormViewPermissionsForTask(projectTask);
    ShowFormViewPermissionsForTask(projectTask, true, 1);
    ShowFormViewPermissionsForFutureTask(false, false, 1);
    ShowFormViewPermissionsForProject(project);
    ShowFormViewPermissionsForNote(QStringLiteral("the note"), 1);
    // In call order: shortcuts 0, 1 and 2 give 20, 22 and 0 rows, the users 3 and 6, the office 2,
    // the tasks 12, 16 and 17, the future task 2, the project 15 and the note 2. A view with no
    // rows is still shown, or the list would be shorter.
    EXPECT_EQ(counts, (QList<int> {20, 22, 0, 3, 6, 2, 12, 16, 17, 2, 15, 2}));
    EXPECT_EQ(captions.value(3), QStringLiteral("View permissions (3 permissions are displayed)"));
    EXPECT_EQ(infos.value(0), QStringLiteral("Your shortcuts permissions:"));
    // The object text is placed into the sentence, so the quotes around Review come from the state
    // and not from the form.
    EXPECT_EQ(infos.value(6), QStringLiteral("Your permissions for the task \"Review\""));
    EXPECT_EQ(infos.value(11), QStringLiteral("Your permissions for the note."));

    // From the shortcuts page: the diagram tab now selected.
    TfrmDashboardMainForm *dashboard = OpenDashboard();
    TfraDashboardShortcuts *shortcuts = Shortcuts(dashboard);
    ASSERT_NE(shortcuts, nullptr);
    shortcuts->DiagramTabs()->setCurrentIndex(1);
    counts.clear();
    shortcuts->Action(QStringLiteral("actViewPermissions"))->Execute();
    // The same 22 rows as the direct call with 1 above, which shows that the selected tab index is
    // what the action passes on.
    EXPECT_EQ(counts, QList<int> {22});

    // Grouping: by category at first; choosing it again returns to the plain list.
    TfrmViewPermissions::SetHook([](TfrmViewPermissions &AForm) {
        EXPECT_EQ(AForm.Grouping(), TfrmViewPermissions::grCategory);
        EXPECT_EQ(AForm.Grid()->topLevelItemCount(), 1);
        // Action 1 belongs to the grouping already in force, so executing it switches grouping off
        // and checks action 0.
        AForm.GroupingAction(1)->Execute();
        EXPECT_EQ(AForm.Grouping(), TfrmViewPermissions::grNone);
        EXPECT_TRUE(AForm.GroupingAction(0)->isChecked());
        // Ungrouped, the top level holds the rules themselves: the two that the office call
        // counted earlier.
        EXPECT_EQ(AForm.Grid()->topLevelItemCount(), 2);
        AForm.GroupingAction(2)->Execute();
        EXPECT_EQ(AForm.Grid()->topLevelItemCount(), 1); // an administrator may do both
        AForm.close();
    });
    // The expectations in the hook above run during this call; nothing of the form is left to
    // check afterwards.
    ShowFormViewPermissionsForOffice();
    TfrmViewPermissions::SetHook(previous);
}
