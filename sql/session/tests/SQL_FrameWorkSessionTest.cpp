/*
 * Checks how sessions keep their current user or customer, count their guards, post login records
 * and end, and what app sessions add with invitations and temporary files. Each test builds its
 * sessions on the framework object of a fresh harness, which knows user 7 (Jane, active) and user
 * 8 (Old, not active). That object stores a posted record before it decides whether to write it to
 * a database, so Posted shows each post even without a connection. Sessions are locals of the test
 * bodies and so end before TearDown stops the harness.
 */
#include "sql/session/tests/ProfileFixture.h"
#include "sql/session/tests/SessionTestSupport.h"

#include "foundation/files/ClassTempFileManager.h"

#include <QDir>
#include <QSysInfo>
#include <gmock/gmock.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class SessionUnitTest : public ::testing::Test
{
protected:
    // A failed assertion in Start is a fatal failure inside SetUp, so GoogleTest then skips the
    // test body.
    void SetUp() override { FHarness.Start(); }
    // Stop waits for the pool before it restores the previous error handler, so a late failure on
    // a worker still fails this test.
    void TearDown() override { FHarness.Stop(); }

    TestFrameWork &FrameWork() { return FHarness.FFrameWork; }

    SessionHarness FHarness;
};

// Returns a visible marker instead of an empty text when nothing is raised, so a comparison with
// an expected message fails with a clear reason. Other exception types pass through to GoogleTest.
QString MessageOf(const std::function<void()> &AProc)
{
    try {
        AProc();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

TEST_F(SessionUnitTest, GuardsAreCountedOnAnyThreadAndReadTheIdentityOfTheMoment)
{
    // Declared before the guards so that it is destroyed after them: its destructor waits for live
    // guards, and in the opposite order this thread would wait for a guard it holds itself.
    TSQL_FrameWorkSession session(FrameWork(), uioAPI);
    EXPECT_EQ(session.GetSessionMutexCount(), 0);
    ISQL_FrameWorkSessionMutexPtr first = session.GetSessionMutex();
    ISQL_FrameWorkSessionMutexPtr second = session.GetSessionMutex();
    const ISQL_FrameWorkSessionMutexPtr sameAsFirst = first; // another reference, not another guard
    EXPECT_EQ(session.GetSessionMutexCount(), 2);
    EXPECT_EQ(first->GetSessionBase(), &session);
    EXPECT_EQ(first->GetUserInputOrigin(), uioAPI);

    // The guard keeps no copy of the identity: the same object answers 0, then 7, then 0 again as
    // the session changes.
    EXPECT_EQ(first->GetCurrentUserID(), 0);
    session.SetCurrentUser(7);
    EXPECT_EQ(first->GetCurrentUserID(), 7);
    // User and customer exclude each other, so setting customer 42 drops user 7.
    session.SetCurrentCustomer(42);
    EXPECT_EQ(first->GetCurrentUserID(), 0);
    EXPECT_EQ(second->GetCurrentCustomerID(), 42);

    // Released on a worker, as write operations forked onto the pool release them.
    TStdEvent released;
    // Moving the pointer makes the job its sole holder, so the reset really ends the guard. It
    // comes before SetEvent, so the count has already dropped when the wait returns.
    FrameWork().FPool.Fork([guard = std::move(second), &released](TStdPooledThread *) mutable {
        guard.reset();
        released.SetEvent();
    });
    ASSERT_TRUE(released.WaitFor(10000));
    EXPECT_EQ(session.GetSessionMutexCount(), 1);
    // This drops one of two references; sameAsFirst still holds the guard, so the count stays at
    // 1.
    first.reset();
    EXPECT_EQ(session.GetSessionMutexCount(), 1);
}

TEST_F(SessionUnitTest, LoginPostsItsRecordAndAnUnknownUserChangesNothing)
{
    TSQL_FrameWorkSession session(FrameWork(), uioGUI);
    session.LoginUser(7);
    const TSQL_FrameWorkSessionBase::TCurrentUserInfo user = session.GetCurrentUserInfo();
    EXPECT_EQ(user.UserID, 7);
    EXPECT_EQ(user.Account, QStringLiteral("Jane"));
    // Jane's roles are 4 | 16 = 20. One shared bit is enough: 20 & 18 is 16, so the mask 2 | 16
    // matches, while 20 & 2 is 0.
    EXPECT_TRUE(session.CurrentUserHasRole(4));
    EXPECT_TRUE(session.CurrentUserHasRole(2 | 16));
    EXPECT_FALSE(session.CurrentUserHasRole(2));

    session.LoginCustomer(42);
    EXPECT_EQ(session.GetCurrentUserID(), 0);
    EXPECT_EQ(session.GetCurrentCustomerID(), 42);

    // The failed login must leave customer 42 in place and post nothing, hence exactly two records
    // below.
    EXPECT_EQ(MessageOf([&] { session.LoginUser(99); }), QStringLiteral("UserID not found: 99"));
    EXPECT_EQ(session.GetCurrentCustomerID(), 42);

    const std::vector<PostedAction> posted = FrameWork().Posted();
    ASSERT_EQ(posted.size(), 2u);
    const QString workstation = QStringLiteral("workstation ") + QSysInfo::machineHostName().trimmed().toUpper();
    EXPECT_EQ(posted[0].ActionCode, 212);
    EXPECT_EQ(posted[0].EntityType, taeUser);
    EXPECT_EQ(posted[0].EntityID, 7);
    EXPECT_EQ(posted[0].ObjectText, workstation);
    // The guard already names user 7 here, which shows that the identity is set before the record
    // is posted. The customer record likewise no longer shows user 7.
    EXPECT_EQ(posted[0].GuardUserID, 7);
    EXPECT_EQ(posted[0].GuardOrigin, uioGUI);
    EXPECT_EQ(posted[1].ActionCode, 242);
    EXPECT_EQ(posted[1].EntityType, taeCustomer);
    EXPECT_EQ(posted[1].EntityID, 42);
    EXPECT_EQ(posted[1].GuardCustomerID, 42);
    EXPECT_EQ(posted[1].GuardUserID, 0);
}

TEST_F(SessionUnitTest, ImpersonationAndAccountLookUpChangeTheUserOnlyWhenTheyFindAnActiveOne)
{
    TSQL_FrameWorkSession session(FrameWork(), uioGUI);
    EXPECT_TRUE(session.SetCurrentUserByAccount(QStringLiteral("jane")));
    EXPECT_EQ(session.GetCurrentUserInfo().Account, QStringLiteral("Jane")); // as the record spells it
    // The look-up does return Old's record, so this refusal is the session's own check; Nobody
    // fails earlier, with no record at all.
    EXPECT_FALSE(session.SetCurrentUserByAccount(QStringLiteral("Old"))); // not active
    EXPECT_FALSE(session.SetCurrentUserByAccount(QStringLiteral("Nobody")));
    EXPECT_EQ(session.GetCurrentUserID(), 7);

    // An unknown ID raises, whereas an unknown account returns false; both leave the current user
    // as it was.
    EXPECT_EQ(MessageOf([&] { session.SetCurrentUser(99); }), QStringLiteral("UserID not found: 99"));
    EXPECT_EQ(session.GetCurrentUserID(), 7);

    session.SetCurrentCustomer(42);
    session.SetCurrentUser(7);
    EXPECT_EQ(session.GetCurrentCustomerID(), 0);

    session.SetCurrentCustomer(42);
    // ID 0 means nobody and must clear user and customer without reading a record, so the look-up
    // counter may not move.
    const int lookups = FrameWork().FLookups;
    session.SetCurrentUser(0);
    EXPECT_EQ(FrameWork().FLookups, lookups);
    EXPECT_EQ(session.GetCurrentUserID(), 0);
    EXPECT_EQ(session.GetCurrentCustomerID(), 0);
}

TEST_F(SessionUnitTest, ASessionThatNeverConnectedLogsOffWithoutARecord)
{
    {
        TSQL_FrameWorkSession session(FrameWork(), uioGUI);
        session.SetCurrentUser(7);
        session.Logoff();
        EXPECT_EQ(session.GetCurrentUserID(), 0);
        session.SetCurrentCustomer(3);
        session.Logoff();
        EXPECT_EQ(session.GetCurrentCustomerID(), 0);
        session.SetCurrentUser(7);
    } // destroying logs off too
    // Read after the scope has closed, so that the log-off done by the destructor is covered as
    // well as the two explicit ones.
    EXPECT_TRUE(FrameWork().Posted().empty());
}

TEST_F(SessionUnitTest, DestroyingASessionWaitsUntilItsLastGuardIsReleased)
{
    // A guard outliving its session would count down freed memory.
    auto session = std::make_unique<TSQL_FrameWorkSession>(FrameWork(), uioService);
    std::atomic<bool> released {false};
    TStdEvent started;
    // The guard is taken in the capture, on this thread, so it exists before the session can be
    // destroyed. The flag is set before the guard is released: a destructor that really waits must
    // find it true, and one that returned early would meet false during the 100 ms sleep.
    FrameWork().FPool.Fork([guard = session->GetSessionMutex(), &released, &started](TStdPooledThread *) mutable {
        started.SetEvent();
        SleepMsecs(100);
        released = true;
        guard.reset();
    });
    ASSERT_TRUE(started.WaitFor(10000));
    session.reset();
    EXPECT_TRUE(released);
}

TEST_F(SessionUnitTest, TheInputOriginNamesWhereTheSessionWorksFrom)
{
    const QString workstation = QStringLiteral("workstation ") + QSysInfo::machineHostName().trimmed().toUpper();
    // Text and interactivity are separate answers: an unknown origin counts as interactive but
    // names no workstation, while uioPDF is described just like uioGUI.
    const struct {
        TUserInputOrigin Origin;
        QString Text;
        bool Interactive;
    } cases[] = {
        {uioUnknown, QStringLiteral("unknown"), true},
        {uioGUI, workstation, true},
        {uioService, QStringLiteral("server service"), false},
        {uioAPI, QStringLiteral("API"), false},
        {uioPDF, workstation, true},
    };
    for (const auto &c : cases) {
        TSQL_FrameWorkSession session(FrameWork(), c.Origin);
        EXPECT_EQ(session.GetInputOriginText(), c.Text) << int(c.Origin);
        EXPECT_EQ(TUserInputOriginHelper::IsInteractive(c.Origin), c.Interactive) << int(c.Origin);
    }
}

TEST_F(SessionUnitTest, AnAppSessionInvitesAUserWithoutTheInvitersMailAccount)
{
    FrameWork().FSettings = SampleProfile(QStringLiteral("inviter"));
    FrameWork().SetCurrentConnectionName(QStringLiteral("Main Office"));
    TSQL_FrameWorkAppSession session(FrameWork(), uioGUI);

    const QString invitation = session.CreateInvitationStringForUser(7, true, true);
    TSQL_FrameWorkSettings invited;
    QString name;
    ASSERT_TRUE(invited.LoadFromInvitationString(invitation, name));
    EXPECT_EQ(name, QStringLiteral("Main Office"));
    // Comparing encrypted forms relies on the same text encrypting to the same result each time.
    EXPECT_EQ(invited.UserLogin, EncryptSettingsString(QStringLiteral("Jane")));
    EXPECT_EQ(invited.UserPassword, FrameWork().FUsers[7].Password); // stored form, as the users table keeps it
    EXPECT_TRUE(invited.DatabaseConnectionSettings.HasSameDatabaseConnection([] {
        TSQL_DatabaseConnectionSettings db = SampleProfile(QStringLiteral("inviter")).DatabaseConnectionSettings;
        db.DBGUID.clear();
        return db;
    }()));

    // The plain text holds nothing of the inviter's mail account.
    QString body = invitation;
    // The decoder is given the body alone, so both marker lines are cut off first.
    body.remove(QStringLiteral("<-- INVITATION STRING BEGIN -->"))
        .remove(QStringLiteral("<-- INVITATION STRING END -->"));
    QString plain;
    ASSERT_TRUE(DecodeInvitationText(body, plain));
    const TSQL_FrameWorkEmailAccountSettings &mail = FrameWork().FSettings.EmailAccountSettings;
    // A text always contains the empty text, so these checks need a sample profile whose mail
    // login and password are filled in.
    EXPECT_FALSE(plain.contains(mail.AuthenticationLogin));
    EXPECT_FALSE(plain.contains(mail.AuthenticationPassword));
    // Eight bars split the text into nine parts; an added or lost field would change the count.
    EXPECT_EQ(plain.count(QLatin1Char('|')), 8);

    EXPECT_EQ(MessageOf([&] { session.CreateInvitationStringForUser(99, false, false); }),
        QStringLiteral("UserID not found: 99"));
    EXPECT_EQ(MessageOf([&] { session.CreateQrStringForUser(99); }), QStringLiteral("User ID not found: 99"));
}

TEST_F(SessionUnitTest, AnAppSessionOwnsAnInitialisedTemporaryFileManagerForItsLifetime)
{
    QString folder;
    {
        TSQL_FrameWorkAppSession session(FrameWork(), uioGUI);
        folder = session.TempFileManager().CurrentTempFolder();
        // The harness points XDG_RUNTIME_DIR at its own folder, so the session's files must land
        // below it.
        EXPECT_TRUE(folder.startsWith(FHarness.FRuntimeDir.path())) << folder.toStdString();
        EXPECT_TRUE(QDir(folder).exists());
    }
    EXPECT_FALSE(QDir(folder).exists());
}

} // namespace
