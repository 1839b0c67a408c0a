// The log-in window and the GUI session against the real server with seeded users: what the window
// refuses and hands back, the three authentication modes with what they store in the profile, domain
// log-in, the audit rows, impersonation and the current user's settings. The window and the message boxes
// are answered through their test hooks, offscreen.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/FormEnterLoginPassword.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "gui/session/GuiFoundation.h"
#include "platform/widgets/Action.h"
#include "security/LocalSystemQueries.h"
#include "security/UnitPermissions.h"
#include "security/tests/FrameWorkDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// What a person does in one showing of the log-in window: types each pair in turn and accepts, until
/// the window takes one; cancels when none was taken.
struct TAttempts {
    // Empty means that the window is cancelled at once.
    QList<QPair<QString, QString>> Credentials;
};

/// Answers the log-in window and every message box while it lives, and records what they showed.
class TUserAtKeyboard
{
public:
    // Puts its own hooks in place of the current ones and keeps those for the destructor. Each
    // showing of the window takes the next entry of AShowings, while every message box gets the
    // same answer, mrCancel unless a test passes another. One object can therefore cover several
    // log-ins in a row, and the counters add up over all of them.
    explicit TUserAtKeyboard(QList<TAttempts> AShowings, TModalResult AMessageAnswer = mrCancel)
        : FShowings(std::move(AShowings))
    {
        FPreviousForm = TfrmEnterLoginPassword::SetHook([this](TfrmEnterLoginPassword &AForm) {
            ++Showings;
            PrefilledLogins << AForm.LoginEdit()->text();
            // A showing beyond the prepared ones has no attempts and is cancelled, so an
            // unexpected window still gets an answer and is seen in Showings.
            const TAttempts attempts = FShowings.isEmpty() ? TAttempts() : FShowings.takeFirst();
            for (const auto &[login, password] : attempts.Credentials) {
                AForm.LoginEdit()->setText(login);
                AForm.PasswordEdit()->setText(password);
                AForm.AcceptAction()->Execute();
                // A refused entry shows a message box, which the other hook answers, and leaves a
                // result other than mrOk, so the next pair is typed into the same window.
                if (AForm.result() == mrOk)
                    return;
            }
            AForm.CancelAction()->Execute();
        });
        FPreviousBox = TdlgMessageBox::SetHook([this, AMessageAnswer](TdlgMessageBox &ADialog) {
            Messages << ADialog.QuestionLabel()->text();
            ADialog.done(AMessageAnswer);
        });
    }
    // The installed lambdas hold this, so they must be gone before the object is. Objects that
    // overlap have to end in reverse order, or an older one's hooks would come back after it has
    // died.
    ~TUserAtKeyboard()
    {
        TfrmEnterLoginPassword::SetHook(FPreviousForm);
        TdlgMessageBox::SetHook(FPreviousBox);
    }
    TUserAtKeyboard(const TUserAtKeyboard &) = delete;
    TUserAtKeyboard &operator=(const TUserAtKeyboard &) = delete;

    int Showings = 0;
    QStringList PrefilledLogins;
    QStringList Messages;

private:
    QList<TAttempts> FShowings;
    TfrmEnterLoginPassword::THook FPreviousForm;
    TdlgMessageBox::THook FPreviousBox;
};

// Turns the outcome into a text to compare. A call that raises nothing gives the phrase in
// brackets, which then shows in the failed comparison; exceptions of other types pass through.
QString MessageOf(const std::function<void()> &AProc)
{
    try {
        AProc();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

/// Serves the main thread's synchronisers until the predicate holds or 15 s have passed.
bool ServeUntil(const std::function<bool()> &APredicate)
{
    QElapsedTimer timer;
    timer.start();
    // Waits 5 ms only after a pass that had nothing to serve, so queued work is drained without
    // pauses.
    while (!APredicate() && timer.elapsed() < 15000)
        if (!TStdWinSynchronizer::ProcessThreadQueues())
            QTest::qWait(5);
    // Asked once more, because the loop can also end by timeout.
    return APredicate();
}

class LoginDialogDbTest : public FrameWorkDatabase
{
protected:
    void SetUp() override
    {
        FrameWorkDatabase::SetUp();
        RegisterGuiFoundation();
    }

    // Mode 0 offers to save login and password, 1 saves the login only and 2 prompts at each
    // log-in; a number outside these, such as 7, behaves like 0.
    void SetMode(int AMode)
    {
        FFrameWork->DatabaseSettings().SetValue(
            QStringLiteral("UserAuthenticationMode"), Variant(qint32(AMode)), false);
    }
    TSQL_FrameWorkSettings &Profile() { return FFrameWork->FrameWorkSettings; }
    // Loads a fresh copy from the registry, so a test can tell what was written from what only
    // changed in memory, which Profile() shows.
    static TSQL_FrameWorkSettings StoredProfile()
    {
        TSQL_FrameWorkSettings stored;
        stored.LoadFromRegistry(QStringLiteral("Office"));
        return stored;
    }
    /// The audit rows with the description of the input origin cut off.
    QStringList Codes() const
    {
        QStringList codes;
        // Keeps the first six fields, so a row that begins with 212|1|1|1|-|0| is cut to
        // 212|1|1|1|-|0.
        for (const QString &row : Actions())
            codes << row.section(QLatin1Char('|'), 0, 5);
        return codes;
    }
};

} // namespace

TEST_F(LoginDialogDbTest, TheWindowRefusesEachWrongEntryWithItsMessageAndHandsBackTheStoredForm)
{
    // The login is trimmed and compared without regard to case, so "  admin " finds Admin. The
    // password is taken exactly as typed: "Secret" does not pass for "secret", and carl's password
    // includes the spaces around pw3.
    const struct {
        const char *Login;
        const char *Password;
        const char *Refusal; // empty: accepted
    } cases[] = {
        {"  ", "secret", "Please enter your login."},
        {"Admin", "", "Empty passwords are not allowed."},
        {"ghost", "x", "User account \"ghost\" not found."},
        {"Admin", "Secret", "Login or password you entered is incorrect."},
        {"carl", "pw3", "Login or password you entered is incorrect."},
        {"bob", "pw2", "User account \"bob\" is inactive."},
        {"  admin ", "secret", ""},
        {"carl", " pw3 ", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Login + std::string("/") + c.Password);
        // One pair per case: a refusal is followed by a cancel, so the dialog returns false
        // instead of waiting for another entry.
        TUserAtKeyboard user({TAttempts {{{QLatin1String(c.Login), QLatin1String(c.Password)}}}});
        QString login = QStringLiteral("before"), password = QStringLiteral("before");
        const bool accepted = ShowEnterLoginPasswordDialog(*FFrameWork, login, password, QString());
        if (*c.Refusal) {
            EXPECT_FALSE(accepted);
            EXPECT_EQ(user.Messages, QStringList {QLatin1String(c.Refusal)});
            EXPECT_EQ(login, QStringLiteral("before"));
            EXPECT_EQ(password, QStringLiteral("before"));
        } else {
            EXPECT_TRUE(accepted);
            EXPECT_EQ(user.Messages, QStringList());
            // The login comes back as typed apart from the spaces, admin rather than Admin; the
            // password comes back only in its stored form.
            EXPECT_EQ(login, QLatin1String(c.Login).trimmed());
            EXPECT_EQ(password, Stored(c.Password));
        }
    }
}

TEST_F(LoginDialogDbTest, AnEmptyPasswordPassesOnlyWhenTheOfficeAllowsItAndTheUserHasNone)
{
    FFrameWork->DatabaseSettings().SetValue(QStringLiteral("AllowEmptyUserPassword"), Variant(true), false);
    // Both pairs go into one showing. Admin has a password, so the empty one is refused there even
    // with the setting on; nora has none and gets in.
    TUserAtKeyboard user({TAttempts {{{"Admin", ""}, {"nora", ""}}}});
    QString login, password;
    EXPECT_TRUE(ShowEnterLoginPasswordDialog(*FFrameWork, login, password, QString()));
    EXPECT_EQ(user.Messages, QStringList {"Login or password you entered is incorrect."});
    EXPECT_EQ(login, QStringLiteral("nora"));
    EXPECT_EQ(password, Stored(""));
}

TEST_F(LoginDialogDbTest, EnterMovesToThePasswordThenAcceptsAndEscapeCancels)
{
    // An empty prompt gives the default text; others are trimmed and get a full stop, unless they
    // end in a mark such as the one in "Ready?".
    EXPECT_EQ(TfrmEnterLoginPassword::PromptText(QString()), QStringLiteral("Please enter your login and password."));
    EXPECT_EQ(TfrmEnterLoginPassword::PromptText(QStringLiteral("  Ready? ")), QStringLiteral("Ready?"));
    EXPECT_EQ(TfrmEnterLoginPassword::PromptText(QStringLiteral("Sign in")), QStringLiteral("Sign in."));

    // No hook answers this window: it is shown without a modal loop and driven by key events, and
    // it has to be exposed before its focus can be checked.
    TfrmEnterLoginPassword form(*FFrameWork);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Authentication"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.focusWidget(), form.LoginEdit()) << "an empty login takes the focus";
    form.LoginEdit()->setText(QStringLiteral("Admin"));
    QTest::keyClick(form.LoginEdit(), Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.PasswordEdit());
    EXPECT_TRUE(form.isVisible()) << "Enter in the login field only moves the focus";
    form.PasswordEdit()->setText(QStringLiteral("secret"));
    QTest::keyClick(form.PasswordEdit(), Qt::Key_Return);
    EXPECT_EQ(form.result(), mrOk);

    TfrmEnterLoginPassword again(*FFrameWork);
    // Filled in before show, since the first focus depends on whether the login is empty.
    again.LoginEdit()->setText(QStringLiteral("Admin"));
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.focusWidget(), again.PasswordEdit()) << "a given login sends the focus to the password";
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_EQ(again.result(), mrCancel);
    EXPECT_FALSE(again.isVisible());
}

TEST_F(LoginDialogDbTest, ValidSavedCredentialsLogInWithoutAWindowAlsoForAnUnknownMode)
{
    for (const int mode : {0, 7}) {
        SCOPED_TRACE(mode);
        SetMode(mode);
        // The saved login differs in case from the account, which is still found; the session then
        // reports it as Admin.
        Profile().UserLogin = EncryptSettingsString(QStringLiteral("ADMIN"));
        Profile().UserPassword = Stored("secret");
        {
            TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
            // Declared after the session, so the hooks are restored before the session ends. No
            // showing is prepared, so a window would be cancelled at once and counted.
            TUserAtKeyboard user({});
            session.LoginCurrentUser();
            EXPECT_EQ(user.Showings, 0);
            EXPECT_EQ(user.Messages, QStringList());
            EXPECT_EQ(session.GetCurrentUserInfo().Account, QStringLiteral("Admin"));
            EXPECT_EQ(session.GetCurrentUserInfo().RoleMask, 5);
            EXPECT_FALSE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Office")));
        } // an interactive session closes the connection when it ends
        EXPECT_FALSE(FFrameWork->IsConnectionEstablished());
        // The session took the connection down with it; the next pass and the reading of the audit
        // rows need it again.
        FFrameWork->Connect();
    }
    // Posts of one session run side by side on the audit pool: their rows may come in either order.
    QStringList codes = Codes();
    codes.sort();
    EXPECT_EQ(codes, QStringList({"212|1|1|1|-|0", "212|1|1|1|-|0", "213|1|1|1|-|0", "213|1|1|1|-|0"}));
}

TEST_F(LoginDialogDbTest, SavingLoginAndPasswordAfterTheWindowStoresTheirStoredFormsOnlyOnYes)
{
    SetMode(0);
    Profile().UserLogin = EncryptSettingsString(QStringLiteral("admin"));
    // The saved password does not match, so the window opens, with the saved login already filled
    // in.
    Profile().UserPassword = Stored("outdated");
    {
        TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
        // mrCancel answers the question whether to save; declining leaves the registry without an
        // entry and the outdated password in memory.
        TUserAtKeyboard user({TAttempts {{{"admin", "secret"}}}}, mrCancel);
        session.LoginCurrentUser();
        EXPECT_EQ(user.PrefilledLogins, QStringList {"admin"});
        EXPECT_EQ(user.Messages, QStringList {"Save your login and password?"});
        EXPECT_FALSE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Office")));
        EXPECT_EQ(Profile().UserPassword, Stored("outdated"));
    }
    FFrameWork->Connect();
    {
        TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
        TUserAtKeyboard user({TAttempts {{{"admin", "secret"}}}}, mrYes);
        session.LoginCurrentUser();
        // The account as the users table spells it, the password as the table stores it.
        EXPECT_EQ(Profile().UserLogin, EncryptSettingsString(QStringLiteral("Admin")));
        EXPECT_EQ(Profile().UserPassword, Stored("secret"));
        EXPECT_EQ(StoredProfile().UserLogin, Profile().UserLogin);
        EXPECT_EQ(StoredProfile().UserPassword, Stored("secret"));
    }
}

TEST_F(LoginDialogDbTest, SaveLoginOnlyStoresTheAccountWithoutPasswordAndWritesOnlyChanges)
{
    SetMode(1);
    Profile().UserLogin = EncryptSettingsString(QStringLiteral("carl"));
    // Even a correct saved password does not get past the window in this mode. The first log-in
    // drops it from the profile, and that is the change that gets written.
    Profile().UserPassword = Stored(" pw3 ");
    TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
    TUserAtKeyboard user({TAttempts {{{"carl", " pw3 "}}}, TAttempts {{{"carl", " pw3 "}}}});
    session.LoginCurrentUser();
    EXPECT_EQ(user.PrefilledLogins, QStringList {"carl"});
    EXPECT_EQ(StoredProfile().UserLogin, EncryptSettingsString(QStringLiteral("carl")));
    EXPECT_EQ(StoredProfile().UserPassword, QString());

    // With the entry removed, a second write would bring it back, so its absence afterwards shows
    // that nothing was saved.
    TSQL_FrameWorkSettings::DeleteConnectionInRegistry(QStringLiteral("Office"));
    session.LoginCurrentUser();
    EXPECT_FALSE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Office")))
        << "nothing changed, nothing written";
    EXPECT_EQ(user.Messages, QStringList());
}

TEST_F(LoginDialogDbTest, AlwaysPromptForgetsStoredCredentialsAndWritesOnlyWhenThereWereAny)
{
    SetMode(2);
    TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
    // One showing for each of the two log-ins. The first finds no credentials in the profile and
    // leaves the registry alone; the second finds some, clears them and saves the emptied profile.
    TUserAtKeyboard user({TAttempts {{{"Admin", "secret"}}}, TAttempts {{{"Admin", "secret"}}}});
    session.LoginCurrentUser();
    EXPECT_FALSE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Office")));

    Profile().UserLogin = EncryptSettingsString(QStringLiteral("Admin"));
    Profile().UserPassword = Stored("secret");
    session.LoginCurrentUser();
    EXPECT_EQ(user.Showings, 2) << "stored credentials are not used in this mode";
    EXPECT_EQ(user.PrefilledLogins, QStringList({"", ""}));
    EXPECT_EQ(StoredProfile().UserLogin, QString());
    EXPECT_EQ(StoredProfile().UserPassword, QString());
}

TEST_F(LoginDialogDbTest, ACancelledLogInIsAuditedAsFailedAndRaises)
{
    SetMode(1);
    TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
    TUserAtKeyboard user({TAttempts {{{"Admin", "wrong"}}}});
    EXPECT_EQ(MessageOf([&] { session.LoginCurrentUser(); }), QStringLiteral("User authentication failed."));
    EXPECT_EQ(session.GetCurrentUserID(), 0);
    const QStringList actions = Actions();
    ASSERT_EQ(actions.size(), 1);
    // The dashes stand where the row of a successful log-in carries user ids; the reason comes in
    // the text after the sixth field.
    EXPECT_TRUE(actions[0].startsWith(QStringLiteral("231|1|-|-|-|2|"))) << actions[0].toStdString();
    EXPECT_TRUE(actions[0].contains(QStringLiteral("invalid user credentials"))) << actions[0].toStdString();
}

TEST_F(LoginDialogDbTest, DomainLogInTakesTheAccountOfTheProcessAndNeedsAnActiveUser)
{
    const QString local = GetLocalUserName();
    ASSERT_FALSE(local.isEmpty());
    // The account of the process is stored in upper case and inactive. The first log-in fails
    // because of the flag, and the second succeeds with nothing but the flag changed, whatever the
    // case of the local name.
    Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                        "USER_LOGIN) VALUES (5, 'Local', 1, 0, 0, '%1')")
             .arg(local.toUpper()));
    // Rows written straight with SQL reach the cached tables only after a reload; the same holds
    // for the update below.
    FFrameWork->ReloadDBCs();
    Profile().DomainAuthentication = true;
    TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
    TUserAtKeyboard user({});
    EXPECT_EQ(MessageOf([&] { session.LoginCurrentUser(); }), QStringLiteral("User authentication failed."));

    Exec(QStringLiteral("UPDATE TT_USERS SET USER_ACTIVE = 1 WHERE USER_ID = 5"));
    FFrameWork->ReloadDBCs();
    session.LoginCurrentUser();
    EXPECT_EQ(session.GetCurrentUserID(), 5);
    EXPECT_EQ(user.Showings, 0);
    QStringList codes = Codes();
    codes.sort();
    EXPECT_EQ(codes, QStringList({"212|1|5|5|-|0", "231|1|-|-|-|2"}));
}

TEST_F(LoginDialogDbTest, OnlyAnAdministratorImpersonatesAndBothUsersAreAnnouncedAndAudited)
{
    Profile().UserLogin = EncryptSettingsString(QStringLiteral("carl"));
    Profile().UserPassword = Stored(" pw3 ");
    TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
    session.LoginCurrentUser();
    EXPECT_EQ(MessageOf([&] { session.ImpersonateUser(1, nullptr, nullptr); }), CanImpersonateUserReason(1));
    EXPECT_EQ(session.GetCurrentUserID(), 3);

    // SetCurrentUser switches without the administrator check that refused carl above, which is
    // how the test gets to user 1.
    session.SetCurrentUser(1);
    // The id is looked up before the switch, so an unknown one leaves the current user in place.
    EXPECT_EQ(
        MessageOf([&] { session.ImpersonateUser(99, nullptr, nullptr); }), QStringLiteral("UserID not found: 99"));
    EXPECT_EQ(session.GetCurrentUserID(), 1);

    TRecordingListener listener;
    // Subscribed just before the call under test, so that the switches above are not counted among
    // the announcements.
    FFrameWork->Subscribe(listener.Listener(), Mask({etUser}));
    // One impersonation announces two users, the one left and the one taken over; the notices
    // arrive through the queues, hence the wait below.
    session.ImpersonateUser(3, nullptr, nullptr);
    EXPECT_EQ(session.GetCurrentUserInfo().Account, QStringLiteral("carl"));
    ASSERT_TRUE(GuiReportHooks().CurrentUserID);
    EXPECT_EQ(GuiReportHooks().CurrentUserID(), 3) << "the Reports menus list the current user's reports";
    EXPECT_TRUE(GuiReportHooks().CreateReport) << "the create dialog is installed with the session";
    ASSERT_TRUE(ServeUntil([&] { return listener.Lines().filter(QStringLiteral("update User")).size() >= 2; }))
        << listener.Lines().join(',').toStdString();
    EXPECT_EQ(listener.Lines().filter(QStringLiteral("update User")), QStringList({"update User 1", "update User 3"}));
    FFrameWork->Unsubscribe(&listener);
    // The old user is the record's entity and its owner; the new one is the user it names.
    EXPECT_TRUE(Codes().contains(QStringLiteral("211|1|1|1|3|0"))) << Actions().join('\n').toStdString();
}

TEST_F(LoginDialogDbTest, UsabilityAndSkinFollowTheCurrentUserWithDefaultsWithoutOne)
{
    TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
    // Without a connection there is no current user, and the lookups fall back to their defaults:
    // false for value 2, true for value 8.
    FFrameWork->Disconnect();
    EXPECT_FALSE(session.GetUsabilityValueOrDefault(2));
    EXPECT_TRUE(session.GetUsabilityValueOrDefault(8));
    EXPECT_FALSE(session.CanAutoSaveLayout());
    EXPECT_EQ(session.GetUsabilitySkinName(), QStringLiteral("Whiteprint"));
    EXPECT_EQ(session.ColumnDependencies(), nullptr);
    FFrameWork->Connect();
    EXPECT_NE(session.ColumnDependencies(), nullptr);

    session.SetCurrentUser(3); // usability 66: bits 2 and 64
    EXPECT_TRUE(session.GetUsabilityValueOrDefault(2));
    // The user's own setting counts over the default: 8 is on without a user, but it is not part
    // of 66.
    EXPECT_FALSE(session.GetUsabilityValueOrDefault(8));
    EXPECT_TRUE(session.CanAutoSaveLayout());

    session.SetCurrentUser(1);
    session.SetUsabilitySkinName(QStringLiteral("Blue"), nullptr, nullptr);
    EXPECT_EQ(Actions(), QStringList()) << "the same skin writes nothing";
    session.SetUsabilitySkinName(QStringLiteral("Dark"), nullptr, nullptr);
    // Sets one bit and keeps the others: the 121 read back below is 57 plus 64.
    session.SetUsabilityValue(64, true, nullptr, nullptr);
    EXPECT_EQ(Codes(), QStringList({"216|1|1|1|-|0", "216|1|1|1|-|0"}));
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT(USER_SKIN, '|', USER_USABILITY) FROM TT_USERS WHERE USER_ID = 1")),
        QStringList {"Dark|121"});
    EXPECT_TRUE(session.CanAutoSaveLayout());
}

TEST_F(LoginDialogDbTest, TheConnectionStatusDoublesEveryAmpersand)
{
    // Qt takes a single ampersand in a menu or label text as the mark of a shortcut key, so a name
    // that contains one has to double it to be displayed as written. The role mask 5 appears as
    // UA.
    EXPECT_EQ(TSQL_FrameWorkGuiSession::GetSuccessfulConnectionStatus(
                  QStringLiteral("R&D"), QStringLiteral("a&b"), QStringLiteral("Ann"), 5),
        QStringLiteral("Connected to [R&&D] as a&&b [Ann] (UA)"));
    TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
    session.SetCurrentUser(3);
    EXPECT_EQ(
        session.GetSuccessfulConnectionStatus(), QStringLiteral("Connected to [Office] as carl [Carl && Co] (U)"));
}

TEST_F(LoginDialogDbTest, AMissingOutgoingAccountAsksBeforeTheMailEditorOpens)
{
    TSQL_FrameWorkGuiSession session(*FFrameWork, uioGUI);
    session.SetCurrentUser(1);
    {
        TUserAtKeyboard user({}, mrYes);
        EXPECT_TRUE(session.ShowNoOutgoingAccountWarning());
        EXPECT_EQ(user.Messages,
            QStringList {"You have not defined your outgoing email account.\r\nYou will not be able to send out "
                         "email.\r\nUse menu File / Edit Connection / Outgoing Email to set it up.\r\nDo you want to "
                         "continue?"});
    }
    session.UpdateCurrentUser(QStringLiteral("Admin"), 8);
    TUserAtKeyboard user({}, mrYes);
    // The answer mrYes gave true above, so false with no message means that the question was not
    // put at all.
    EXPECT_FALSE(session.ShowNoOutgoingAccountWarning()) << "an outsourcer is not asked";
    EXPECT_EQ(user.Messages, QStringList());
}
