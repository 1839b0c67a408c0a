// The main window's road against the real server, offscreen: the schema check at 175, 176 and 206, the
// upgrade with its audit rows, the first administrator, and the choice of connection. Message boxes and
// dialogs are answered through their test hooks.
#include "AppTestSupport.h"
#include "app/ClassDBC_BackgroundJobs.h"
#include "app/FirstAdministrator.h"
#include "app/FormBackgroundJobManagerGUI.h"
#include "app/FormMainWindow.h"
#include "gui/FormEnterLoginPassword.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/FrameGridView.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "gui/session/GuiFoundation.h"
#include "platform/widgets/Action.h"
#include "security/ClassSQL_FrameWork.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Runs the start-up road against a database made by the test. Start builds the framework, session
// and window anew and takes the connection from the stored profile or the argument; the test then
// compares the boxes in FShown, the status text and the rows in the database.
class MainWindowDbTest : public ShellDatabase
{
protected:
    void SetUp() override
    {
        ShellDatabase::SetUp();
        RegisterGuiFoundation();
        FPrevious = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FShown << ADialog.windowTitle() + QStringLiteral(": ") + ADialog.QuestionLabel()->text();
            // Boxes are answered by title, and one without an entry in FAnswers gets button 3. An
            // unexpected question is therefore declined and still shows up in FShown.
            ADialog.PressButton(FAnswers.value(ADialog.windowTitle(), 3));
        });
    }
    void TearDown() override
    {
        FWindow.reset();
        FSession.reset();
        // Some tests drop the objects themselves, so the framework may be gone already.
        if (FFrameWork) {
            FFrameWork->Disconnect();
            FFrameWork.reset();
        }
        TdlgMessageBox::SetHook(FPrevious);
        TdlgFirstAdministrator::SetHook({});
        TfrmEnterLoginPassword::SetHook({});
        ShellDatabase::TearDown();
    }

    /// The program's objects, then the start-up road with the argument.
    bool Start(const QString &AArgument = QString())
    {
        // The window borrows the framework object and the session: it goes first.
        FWindow.reset();
        // On a second call the old framework is still there at this point; it is replaced only
        // after the window and session that refer to it are gone.
        FSession.reset();
        FFrameWork = std::make_unique<TSQL_FrameWork>();
        FSession = std::make_unique<TSQL_FrameWorkGuiSession>(*FFrameWork, uioGUI);
        FWindow = std::make_unique<TfrmMainWindow>(*FFrameWork, *FSession);
        TCommandLineParameters parameters;
        parameters.Parse(AArgument);
        // True does not mean connected: in these tests a declined upgrade, a refused version and a
        // cancelled log-in also give true. False is the answer to an argument that cannot be
        // followed.
        return FWindow->TryToLoadTargetConnection(parameters);
    }
    QString Status() const { return FWindow->StatusBarConnectionInfo()->text(); }
    QStringList Titles() const
    {
        QStringList titles;
        // Cuts at the first ": ", so a text with further colons still gives just its title, such
        // as "Error".
        for (const QString &shown : FShown)
            titles << shown.section(QStringLiteral(": "), 0, 0);
        return titles;
    }

    TdlgMessageBox::THook FPrevious;
    /// The button pressed per box title; 3 (cancel) for any other box.
    QHash<QString, int> FAnswers;
    QStringList FShown;
    std::unique_ptr<TSQL_FrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkGuiSession> FSession;
    std::unique_ptr<TfrmMainWindow> FWindow;
};

} // namespace

TEST_F(MainWindowDbTest, At175TheUpgradeIsAskedBeforeLogInAndDecliningDisconnects)
{
    CreateDatabase(175);
    AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), 5);
    // The profile carries the log-in, so no log-in window is needed and the upgrade question is
    // the first thing shown.
    StoreProfile(QStringLiteral("admin"), QStringLiteral("secret"));
    EXPECT_TRUE(Start());
    ASSERT_EQ(Titles(), QStringList {QStringLiteral("Database Upgrade Required")}) << Joined(FShown);
    EXPECT_TRUE(FShown.first().contains(QLatin1String("Your database version 175 is too old.")));
    EXPECT_FALSE(FFrameWork->IsConnectionEstablished());
    EXPECT_EQ(FSession->GetCurrentUserID(), 0);
    // The question comes before log-in, and declining it leaves no audit row.
    EXPECT_TRUE(ActionCodes().isEmpty()) << Joined(ActionCodes());
    EXPECT_EQ(StoredVersion(), 175);
}

TEST_F(MainWindowDbTest, At175TheUpgradeRunsAuditedAndTheUserLogsInAfterwards)
{
    CreateDatabase(175);
    AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), 5);
    StoreProfile(QStringLiteral("admin"), QStringLiteral("secret"));
    // Button 1 for this title alone; the information box after the upgrade gets the default
    // answer.
    FAnswers[QStringLiteral("Database Upgrade Required")] = 1;
    EXPECT_TRUE(Start());
    EXPECT_EQ(StoredVersion(), 205);
    ASSERT_TRUE(FFrameWork->IsConnectionEstablished()) << Joined(FShown);
    EXPECT_EQ(FSession->GetCurrentUserID(), 1);
    EXPECT_TRUE(FShown.contains(QStringLiteral("Information: The database update was successful."))) << Joined(FShown);
    EXPECT_TRUE(Status().startsWith(QLatin1String("Connected to [Office] as admin"))) << Status().toStdString();
    // Audit rows are written on the thread pool of the user action cache; read before it is done,
    // some could be missing.
    FFrameWork->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    const QStringList codes = ActionCodes();
    for (const char *code : {"233", "235", "212"})
        EXPECT_TRUE(codes.contains(QLatin1String(code))) << code << " in " << Joined(codes);
    EXPECT_FALSE(codes.contains(QStringLiteral("234"))) << Joined(codes);
}

TEST_F(MainWindowDbTest, At176OnlyAnAdministratorIsAskedAndDecliningKeepsTheOldSchema)
{
    CreateDatabase(176);
    AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), 5);
    AddUser(2, QStringLiteral("bob"), QStringLiteral("pw2"), 1);
    // At 175 the upgrade is a condition for going on; at 176 it is an offer under another title,
    // made only to admin. Both users end up connected to the old schema.
    const struct {
        const char *Login;
        const char *Password;
        QStringList Titles;
    } cases[] = {
        {"bob", "pw2", {}},
        {"admin", "secret", {QStringLiteral("Database update confirmation")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Login);
        FShown.clear();
        StoreProfile(QLatin1String(c.Login), QLatin1String(c.Password));
        EXPECT_TRUE(Start());
        EXPECT_EQ(Titles(), c.Titles) << Joined(FShown);
        EXPECT_TRUE(FFrameWork->IsConnectionEstablished());
        EXPECT_TRUE(Status().startsWith(QStringLiteral("Connected to [Office] as ") + QLatin1String(c.Login)))
            << Status().toStdString();
        // The schema must still be 176 here, or the second user would start from another state.
        EXPECT_EQ(StoredVersion(), 176);
        FWindow.reset();
        FSession.reset();
        FFrameWork.reset();
    }
}

TEST_F(MainWindowDbTest, ADatabaseNewerThanTheProgramIsRefusedWithTheAdvice)
{
    CreateDatabase(205);
    AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), 5);
    // The upgrade ends at 205, so 206 is one step beyond what the program knows. Only the stored
    // number changes; the tables stay those of 205.
    Exec(QStringLiteral("UPDATE Settings SET VALUE = '206' WHERE Name = 'Tables'"));
    StoreProfile(QStringLiteral("admin"), QStringLiteral("secret"));
    EXPECT_TRUE(Start());
    // Asserted and not just expected, because first() needs a list that is not empty.
    ASSERT_EQ(FShown.size(), 1);
    EXPECT_TRUE(FShown.first().startsWith(QLatin1String(
        "Error: The connection to \"Office\" could not be established:\rThis application version is outdated.\rThe "
        "current database version 206 was created by a newer version of Brindlecove.")))
        << Joined(FShown);
    EXPECT_FALSE(FFrameWork->IsConnectionEstablished());
    // The status text takes only the first line of the reason, while the box goes on with the
    // version numbers.
    EXPECT_EQ(Status(), QStringLiteral("Could not connect to the database: This application version is outdated."));
}

TEST_F(MainWindowDbTest, ADatabaseWithoutUsersGetsItsFirstAdministratorFromTheDialog)
{
    CreateDatabase(205);
    // No log-in is stored in this profile, and the database has no user who could log in.
    StoreProfile();
    QStringList refusals;
    TdlgFirstAdministrator::SetHook([&refusals](TdlgFirstAdministrator &ADialog) {
        ADialog.LoginEdit()->setText(QStringLiteral("Boss"));
        // The first is too short with 6 characters and the second holds a space. The third is
        // accepted without a special character, so this dialog asks for less than
        // TfrmEnterNewPassword::CheckPassword.
        for (const char *password : {"Short1", "Long enough1", "Longenough1"}) {
            ADialog.PasswordEdit()->setText(QLatin1String(password));
            ADialog.RepeatEdit()->setText(QLatin1String(password));
            ADialog.accept();
            // When accept() refuses, the result is not Accepted, so the loop tries the next
            // password in the same dialog.
            if (ADialog.result() == QDialog::Accepted)
                return;
            refusals << ADialog.ErrorLabel()->text();
        }
    });
    EXPECT_TRUE(Start());
    EXPECT_EQ(refusals.size(), 2) << Joined(refusals);
    ASSERT_TRUE(FFrameWork->IsConnectionEstablished()) << Joined(FShown);
    EXPECT_TRUE(Status().startsWith(QLatin1String("Connected to [Office] as Boss"))) << Status().toStdString();
    // One text per user row: login, role mask, active flag and 1 if the stored password equals the
    // enciphered one. A list of exactly one entry also shows that a single account was made.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', USER_LOGIN, USER_ROLE_MASK, USER_ACTIVE, "
                                         "USER_PASSWORD = '%1') FROM TT_USERS")
                              .arg(EncryptSettingsString(QStringLiteral("Longenough1")))),
        QStringList {QStringLiteral("Boss|5|1|1")});
}

TEST_F(MainWindowDbTest, CancellingTheFirstAdministratorLeavesTheProgramUnconnected)
{
    CreateDatabase(205);
    StoreProfile();
    TdlgFirstAdministrator::SetHook([](TdlgFirstAdministrator &ADialog) { ADialog.reject(); });
    EXPECT_TRUE(Start());
    EXPECT_FALSE(FFrameWork->IsConnectionEstablished());
    ASSERT_EQ(FShown.size(), 1);
    EXPECT_TRUE(FShown.first().contains(QLatin1String("An administrator account is needed"))) << Joined(FShown);
    EXPECT_TRUE(QueryColumn(QStringLiteral("SELECT USER_ID FROM TT_USERS")).isEmpty());
}

TEST_F(MainWindowDbTest, WithoutAnyConnectionTheInvitationIsOfferedAndAnUnknownGuidStopsStartUp)
{
    EXPECT_TRUE(Start());
    QSignalSpy invitation(FWindow.get(), &TfrmMainWindow::AcceptInvitationRequested);
    // The spy is attached after Start, so the signal must come later, from the event loop that
    // wait runs.
    EXPECT_TRUE(invitation.wait(5000));
    EXPECT_EQ(Status(), QStringLiteral("No connections found"));
    EXPECT_TRUE(FShown.isEmpty()) << Joined(FShown);

    FWindow.reset();
    FSession.reset();
    FFrameWork.reset();
    StoreProfile();
    // A profile is stored by now, yet an argument naming an unknown database must stop the start
    // and not fall back to it.
    EXPECT_FALSE(Start(QStringLiteral("bcx:TaskID=1|DatabaseGUID={NONE}")));
    EXPECT_EQ(FShown,
        QStringList {QStringLiteral("Error: Connection GUID is not found in the registry: {NONE}. Please add "
                                    "this connection into the registry to be able to connect to it.")});
    FShown.clear();
    // The switch is there but no name follows it, which is an error and not the same as leaving
    // the switch out.
    EXPECT_FALSE(Start(QStringLiteral("/CONNECTION=")));
    EXPECT_EQ(
        FShown, QStringList {QStringLiteral("Error: Invalid /CONNECTION switch: the connection name is required.")});
}

TEST_F(MainWindowDbTest, WithoutAUserTheAppearanceButtonsShowTheDefaultsAndDatabaseCommandsAreOff)
{
    EXPECT_TRUE(Start());
    // No user is logged in, so there is no stored choice to read and the buttons show built-in
    // values.
    const struct {
        const char *Action;
        bool Checked;
    } defaults[] = {{"actTabbedView", true}, {"actRecentMenusFirst", false}, {"actMaximizeWindows", true},
        {"actConfirmOnExit", true}, {"actLaunchDashboard", true}, {"actAutosaveLayout", false}};
    for (const auto &d : defaults)
        EXPECT_EQ(FWindow->Action(QLatin1String(d.Action))->isChecked(), d.Checked) << d.Action;
    EXPECT_EQ(FWindow->MdiArea()->viewMode(), QMdiArea::TabbedView);
    EXPECT_FALSE(FWindow->Action(QStringLiteral("aFileConnectionSettings"))->isEnabled());
    EXPECT_FALSE(FWindow->Action(QStringLiteral("aCustomersViewCustomers"))->isEnabled());
    // Editing the connections must work without a database, or a first connection could not be
    // added.
    EXPECT_TRUE(FWindow->Action(QStringLiteral("aFileEditConnections"))->isEnabled());
    EXPECT_TRUE(FWindow->windowTitle().startsWith(QLatin1String("Brindlecove Application Build ")));

    // The user guide beside the program is missing here: the user is told where it was looked for.
    FWindow->Action(QStringLiteral("actHelpUserGuide"))->Execute();
    ASSERT_EQ(FShown.size(), 1);
    EXPECT_TRUE(FShown.first().startsWith(QLatin1String("Information: File \"")));
    EXPECT_TRUE(FShown.first().endsWith(QLatin1String("/Brindlecove User Guide.pdf\" not found."))) << Joined(FShown);
}

TEST_F(MainWindowDbTest, ALoggedInAdministratorRunsCommandsInTabbedChildWindows)
{
    TDBC_Factory::RegisterClass<TDBC_BackgroundJobs>();
    CreateDatabase(205);
    AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), 5);
    // Tabbed view and maximised windows on, the rest off.
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 9 WHERE USER_ID = 1"));
    StoreProfile(QStringLiteral("admin"), QStringLiteral("secret"));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(FFrameWork->IsConnectionEstablished()) << Joined(FShown);
    // The default seen without a user is on; here the stored usability value wins.
    EXPECT_FALSE(FWindow->Action(QStringLiteral("actConfirmOnExit"))->isChecked());
    FWindow->show();
    // A shortcut reaches its action only in the active window, and Ctrl+Alt+A is pressed further
    // down.
    QApplication::setActiveWindow(FWindow.get());

    // A window of a subsystem not built yet: disabled with a hint until its open hook is filled.
    TAction *viewUsers = FWindow->Action(QStringLiteral("actAdminViewUsers"));
    EXPECT_FALSE(viewUsers->isEnabled());
    EXPECT_EQ(viewUsers->Hint(), QStringLiteral("\"View users...\" is not available in this version of Brindlecove."));
    MainWindowOpenHooks().insert(QStringLiteral("actAdminViewUsers"), [this] {
        auto *users = new QWidget;
        users->setWindowTitle(QStringLiteral("Users"));
        FWindow->ShowChildWindow(users);
    });
    // Filling the hook does not touch the action; EnableMenus works out the states again.
    FWindow->EnableMenus();
    EXPECT_TRUE(viewUsers->isEnabled());
    viewUsers->Execute();
    // The hook table is shared and the lambda holds this fixture, so the entry must not outlive
    // the test.
    MainWindowOpenHooks().clear();

    // The background job window opens as a second tab with an empty grid and no error.
    FWindow->Action(QStringLiteral("actShowBackgroundTaskStatus"))->Execute();
    const QList<QMdiSubWindow *> windows = FWindow->MdiArea()->subWindowList();
    // Two windows are needed for at(1); subWindowList gives them in the order of creation, so the
    // job window is the second.
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(FWindow->MdiArea()->viewMode(), QMdiArea::TabbedView);
    auto *jobs = qobject_cast<TfrmBackgroundJobManagerGUI *>(windows.at(1)->widget());
    ASSERT_NE(jobs, nullptr);
    EXPECT_EQ(jobs->windowTitle(), QStringLiteral("Background Job Manager"));
    jobs->Reload();
    EXPECT_EQ(jobs->Frame()->GetDataRowCount(), 0);
    EXPECT_TRUE(FShown.isEmpty()) << Joined(FShown);

    // Clearing the menu layouts asks first and names the user afterwards.
    FAnswers[QStringLiteral("Confirmation")] = 1;
    // Button 1 has to be set for this question, since the default answer would decline it and
    // nothing would be cleared.
    FWindow->Action(QStringLiteral("aAppearanceClearAllMenuLayouts"))->Execute();
    EXPECT_EQ(FShown,
        (QStringList {QStringLiteral("Confirmation: Are you sure to clear all menu layouts?"),
            QStringLiteral("Information: Menu statistics and layouts were succesfully cleared for admin.")}));

    // Ctrl+Alt+A shows the sync wizard to an administrator, a second press hides it again.
    TAction *syncWizard = FWindow->Action(QStringLiteral("aDocumentsSyncWizard"));
    // The role alone does not show the wizard; the key turns on the administration mode that it
    // also needs.
    EXPECT_FALSE(syncWizard->isVisible());
    QTest::keyClick(FWindow.get(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(syncWizard->isVisible());
    QTest::keyClick(FWindow.get(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(syncWizard->isVisible());

    // Switching the tabbed view off shows sub-windows and is stored for the user; the saved user
    // record refreshes the status text.
    FWindow->StatusBarConnectionInfo()->setText(QStringLiteral("stale"));
    FWindow->Action(QStringLiteral("actTabbedView"))->Execute();
    EXPECT_EQ(FWindow->MdiArea()->viewMode(), QMdiArea::SubWindowView);
    EXPECT_FALSE(FSession->GetUsabilityValueOrDefault(1));
    // Usability is a bit mask: 9 is 8 + 1, and switching off the tabbed view clears the 1 and
    // leaves 8 for the maximised windows.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT USER_USABILITY FROM TT_USERS WHERE USER_ID = 1")).value(0).toInt(), 8);
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            // The saved record comes back through the broadcast, which is woken on each pass; the
            // text "stale" gives way once it arrives.
            FFrameWork->WakeUpBroadcasting();
            return Status().startsWith(QLatin1String("Connected to [Office]"));
        },
        60000))
        << Status().toStdString();
    FWindow->CloseAllWindows();
}

TEST_F(MainWindowDbTest, AChildWindowKeepsTheSizeItsRegisteredBehaviourGives)
{
    CreateDatabase(205);
    AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), 5);
    // Neither tabbed view nor maximised windows.
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 0 WHERE USER_ID = 1"));
    StoreProfile(QStringLiteral("admin"), QStringLiteral("secret"));
    ASSERT_TRUE(Start());
    // Large enough for 640 x 480 to fit, so the limit to the area does not come into play yet.
    FWindow->resize(1400, 1100);
    FWindow->show();
    // The behaviour is tied to the class of the window, so QFrame and QLabel, though one derives
    // from the other, can be given different sizes.
    TVdcMainForm::RegisterStandardFormBehavior<QFrame>([](QWidget *AForm) { AForm->resize(640, 480); });
    QMdiSubWindow *frame = FWindow->ShowChildWindow(new QFrame);
    EXPECT_EQ(frame->widget()->size(), QSize(640, 480));

    // A window larger than the area is held within it.
    TVdcMainForm::RegisterStandardFormBehavior<QLabel>([](QWidget *AForm) { AForm->resize(5000, 5000); });
    frame = FWindow->ShowChildWindow(new QLabel);
    // The frame counts here, border included, since it is what must fit into the viewport.
    EXPECT_LE(frame->width(), FWindow->MdiArea()->viewport()->width());
    EXPECT_LE(frame->height(), FWindow->MdiArea()->viewport()->height());
    FWindow->CloseAllWindows();
}

TEST_F(MainWindowDbTest, PeopleLogInWithTheirOwnPasswordAndNothingIsSavedUnasked)
{
    CreateDatabase(205);
    StoreProfile();
    TdlgFirstAdministrator::SetHook([](TdlgFirstAdministrator &ADialog) {
        ADialog.LoginEdit()->setText(QStringLiteral("Boss"));
        ADialog.PasswordEdit()->setText(QStringLiteral("Longenough1"));
        ADialog.RepeatEdit()->setText(QStringLiteral("Longenough1"));
        ADialog.accept();
    });
    // Each log-in window gets the attempts in turn: the login, the password, and whether to accept.
    struct TAttempt {
        QString Login, Password;
        bool Accept;
    };
    QList<TAttempt> attempts;
    // Counts log-in windows, not attempts: a wrong and a right password in one window count once.
    int dialogs = 0;
    TfrmEnterLoginPassword::SetHook([&attempts, &dialogs](TfrmEnterLoginPassword &AForm) {
        ++dialogs;
        // A refused attempt leaves the window open, so the next is tried in the same one; an
        // accepted attempt ends the loop and keeps the rest for a later window.
        while (!attempts.isEmpty() && AForm.result() != QDialog::Accepted) {
            const TAttempt attempt = attempts.takeFirst();
            AForm.LoginEdit()->setText(attempt.Login);
            AForm.PasswordEdit()->setText(attempt.Password);
            if (!attempt.Accept)
                return;
            AForm.AcceptAction()->Execute();
        }
    });
    const auto savedLogin = [] {
        TSQL_FrameWorkSettings profile;
        profile.LoadFromRegistry(QStringLiteral("Office"));
        // The two texts are joined, so an empty result means that neither was saved.
        return profile.UserLogin + profile.UserPassword;
    };
    // Ends the program's objects in their order and starts again on the same registry and
    // database, with FShown holding only the boxes of the new start.
    const auto restart = [this] {
        FWindow.reset();
        FSession.reset();
        FFrameWork->Disconnect();
        FFrameWork.reset();
        FShown.clear();
        return Start();
    };

    // The first administrator is the only account made without a log-in; nothing is saved for it.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(FFrameWork->IsConnectionEstablished()) << Joined(FShown);
    EXPECT_TRUE(Status().startsWith(QLatin1String("Connected to [Office] as Boss"))) << Status().toStdString();
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(savedLogin().isEmpty());

    // Logged out, the next start asks; declining to save keeps the profile without the log-in.
    ASSERT_TRUE(FWindow->Disconnect());
    EXPECT_FALSE(FFrameWork->IsConnectionEstablished());
    attempts = {{QStringLiteral("Boss"), QStringLiteral("Longenough1"), true}};
    ASSERT_TRUE(restart());
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(Status().startsWith(QLatin1String("Connected to [Office] as Boss"))) << Status().toStdString();
    // FAnswers has no entry for this title, so the hook declines, which is why nothing is saved.
    EXPECT_TRUE(FShown.contains(QStringLiteral("Confirmation: Save your login and password?"))) << Joined(FShown);
    EXPECT_TRUE(savedLogin().isEmpty());

    // A user added by SQL logs in after a wrong password was refused in the window.
    AddUser(2, QStringLiteral("clerk"), QStringLiteral("Clerk12345"), 1);
    attempts = {{QStringLiteral("clerk"), QStringLiteral("wrong"), true},
        {QStringLiteral("clerk"), QStringLiteral("Clerk12345"), true}};
    ASSERT_TRUE(restart());
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(FShown.contains(QStringLiteral("Error: Login or password you entered is incorrect.")))
        << Joined(FShown);
    EXPECT_TRUE(Status().startsWith(QLatin1String("Connected to [Office] as clerk"))) << Status().toStdString();
    EXPECT_EQ(FSession->GetCurrentUserID(), 2);

    // A wrong password and a cancel: nobody is logged in and the failure is audited.
    attempts = {{QStringLiteral("Boss"), QStringLiteral("Wrongpass1"), true}, {QString(), QString(), false}};
    // Start succeeds although nobody is logged in; the program runs on unconnected.
    ASSERT_TRUE(restart());
    EXPECT_FALSE(FFrameWork->IsConnectionEstablished());
    EXPECT_EQ(FSession->GetCurrentUserID(), 0);
    EXPECT_TRUE(FShown.last().contains(QLatin1String("User authentication failed."))) << Joined(FShown);
    // The audit row is read only after the program's objects are gone, since such rows are written
    // on a thread pool.
    FWindow.reset();
    FSession.reset();
    FFrameWork.reset();
    EXPECT_TRUE(ActionCodes().contains(QStringLiteral("231"))) << Joined(ActionCodes());
}
