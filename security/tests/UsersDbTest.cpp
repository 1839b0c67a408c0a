// The users cache and the user record against the real server: seeded TT_USERS rows, two workstations
// on one database, writes with their audit rows, and the credential check on a core of its own.
#include "foundation/crypto/SettingsCipher.h"
#include "security/ClassDBC_Users.h"
#include "security/tests/UserActionTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The relationship types as the owner texts read them: type 7 is "Partner", every other id unknown.
class TTestLinkTypes : public TDBC_Base, public IOrgEntityLinkTypeTexts
{
public:
    // Registers the class under etOrgLinkType, the entity type under which the owner texts are
    // expected to find their relationship names.
    explicit TTestLinkTypes(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etOrgLinkType) { }
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        return std::make_unique<TDBC_Record>(
            this, QStringLiteral("ORG_LINK_TYPES"), QStringLiteral("OLT_ID"), 0, FId, QString(), false, FDeleted, 1);
    }
    // Ids other than 7 give an empty text, which is how NamesProjectAndTaskOwners reaches the
    // "Relationship not found" answers: {4, 7} names "Partner", {4, 8} does not.
    QString GetLinkTypeText(qint64 AID) override { return AID == 7 ? QStringLiteral("Partner") : QString(); }

private:
    int FId = -1, FDeleted = -1;
};

/// Reaches the polling wait of the two-workstation fixture.
struct TPolling : TwoWorkstations {
    using TwoWorkstations::PollUntil;
};

/// A database at TablesVersion() with TT_USERS and TT_ACTIONS (change-log triggers where tracked) and
/// seeded users, two connected workstations FA and FB with the users cache, and a session acting as
/// user 1 for the writes.
///   1 Ann Admin   login "Admin" password "secret", administrator, active, initialized, office 3
///   2 Bob Old     login "bob"   password "pw2", inactive
///   3 Carl        login "Bob"   password "pw3", active, skin Null
///   4 (no names)  login ""      no password, active
class UsersDatabase : public DataCacheDatabase
{
protected:
    // The order matters: register the cache classes, create the tables, seed the rows, and only
    // then connect the workstations, so that both find the seeded users without waiting for a
    // poll.
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        TDBC_Factory::RegisterClass<TTestLinkTypes>();
        TestUsers::Set({{1, {QStringLiteral("Ann Admin"), QString()}}});
        DataCacheDatabase::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be checked here before any SQL runs. GoogleTest then leaves out the test body but
        // still calls TearDown, with FA and FB null.
        if (IsSkipped() || HasFatalFailure())
            return;
        // TablesVersion() is virtual, so a derived fixture gets an older schema by overriding that
        // one method, as UsersOnSchema188 does.
        CreateTrackedTables({QStringLiteral("TT_USERS"), QStringLiteral("TT_ACTIONS")}, TablesVersion());
        // Role mask 5 contains bit 4, the administrator bit, while the other rows have mask 1, so
        // user 1 is the single administrator. The three-argument arg() replaces all markers in one
        // pass, so a percent sign inside an enciphered password could not be taken for a marker.
        Exec(QStringLiteral(
            "INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_LAST_NAME, USER_EMAIL, USER_ROLE_MASK, USER_ACTIVE, "
            "USER_HIDDEN, USER_LOGIN, USER_PASSWORD, USER_INITIALIZED, USER_COMPANY_ID, USER_SKIN) VALUES "
            "(1, 'Ann', 'Admin', 'ann@example.com', 5, 1, 0, 'Admin', '%1', 1, 3, 'Blue'), "
            "(2, 'Bob', 'Old', NULL, 1, 0, 0, 'bob', '%2', 0, NULL, 'Blue'), "
            "(3, 'Carl', NULL, NULL, 1, 1, 0, 'Bob', '%3', 0, NULL, NULL), "
            "(4, NULL, NULL, NULL, 1, 1, 0, '', NULL, 0, NULL, 'Blue')")
                 .arg(Stored("secret"), Stored("pw2"), Stored("pw3")));
        FA = &NewWorkstation();
        FB = &NewWorkstation();
        FA->Connect();
        FB->Connect();
        // The framework and the session work on workstation A. A test that writes a record of
        // workstation B still passes this session's mutex.
        FFrameWork = std::make_unique<TestFrameWork>(*FA);
        FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
        // User 1 becomes the acting user, which is why the expected audit texts start with User
        // #1: "Ann Admin".
        FSession->SetCurrentUser(1);
    }
    // Releases in the reverse order of creation: the session refers to the framework and the
    // framework to workstation A, so both must be gone before the base class cleans up. After a
    // skipped SetUp the two pointers are empty and reset() does nothing.
    void TearDown() override
    {
        FSession.reset();
        FFrameWork.reset();
        DataCacheDatabase::TearDown();
    }

    // The form in which the password column and the credential calls expect their text.
    // TestUserCredentials takes the login name in this form too, not just the password.
    static QString Stored(const char *APassword) { return EncryptSettingsString(QLatin1String(APassword)); }
    // Dereferences the cache without a check, so TDBC_Users must have been registered before the
    // workstation is asked for it.
    static TDBC_Users &Users(TDBC_Factory *AWorkstation) { return *AWorkstation->GetDBC<TDBC_Users>(); }
    /// The id of the held user, 0 for an empty holder.
    static qint64 IdOf(const IDBC_CacheRecord<TDBC_UserRecord> &AUser) { return AUser ? AUser->GetIdentityValue() : 0; }
    /// A detached copy of a cached user, owned by the caller.
    static std::unique_ptr<TDBC_UserRecord> CopyOf(TDBC_Factory *AWorkstation, qint64 AUserID)
    {
        // The id must belong to a cached user, because the holder is dereferenced unchecked.
        // GetCopy() hands over a base class pointer, so ownership is released and taken up again
        // under the derived type.
        IDBC_CacheRecord<TDBC_UserRecord> user = Users(AWorkstation).GetRecordIntf(AUserID);
        return std::unique_ptr<TDBC_UserRecord>(static_cast<TDBC_UserRecord *>(user->GetCopy().release()));
    }
    std::unique_ptr<TDBC_UserRecord> NewUser() const
    {
        // The record is created by workstation A's cache, so column indexes must be taken from
        // Users(FA) and writes are audited on A's pool, the one WaitForAudit waits for.
        return std::unique_ptr<TDBC_UserRecord>(
            static_cast<TDBC_UserRecord *>(Users(FA).CreateDatabaseRecord().release()));
    }
    /// Waits until workstation A's audit posts are written.
    void WaitForAudit() const { FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads(); }
    QStringList Actions() const
    {
        // Gives one line per audit row, as type|entity type|entity id|text. CONCAT_WS leaves out
        // Null values, so a row without an entity id would have fewer parts instead of an empty
        // one.
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, ACTION_ENTITY_ID, "
                                          "ACTION_INFO) FROM TT_ACTIONS ORDER BY ACTION_ID"));
    }

    // Neither workstation is owned through these pointers, and both stay null when SetUp returns
    // early.
    TDBC_Factory *FA = nullptr;
    TDBC_Factory *FB = nullptr;
    std::unique_ptr<TestFrameWork> FFrameWork;
    // Declared after FFrameWork, so that even without TearDown the session would be destroyed
    // before the framework it refers to.
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
};

// Separates three cases that must not be mixed up: a cached user with missing values, id 0 as the
// system user, and an id that nobody has.
TEST_F(UsersDatabase, LooksUsersUpByIdWithNeutralAnswersForUnknownIds)
{
    TDBC_Users &users = Users(FA);
    EXPECT_EQ(users.GetRecordCount(), 4);
    EXPECT_TRUE(users.HasUserID(3));
    EXPECT_FALSE(users.HasUserID(99));
    EXPECT_FALSE(users.GetRecordIntf(99));

    EXPECT_EQ(users.GetUserNameByID(1), QStringLiteral("Ann Admin"));
    // User 4 exists but has no name parts, so the answer differs from the "Unknown User" given for
    // the missing id 99.
    EXPECT_EQ(users.GetUserNameByID(4), QStringLiteral("(unnamed)"));
    EXPECT_EQ(users.GetUserNameByID(0), QStringLiteral("System User"));
    EXPECT_EQ(users.GetUserNameByID(99), QStringLiteral("Unknown User"));
    // Here the system user has an empty name instead of "System User". GetName does the same for
    // id 0 when its last argument is true.
    EXPECT_EQ(users.GetNameOrEmptyByID(0), QString());
    EXPECT_EQ(TDBC_UserRecord::GetName(FA, 0, true), QString());
    EXPECT_EQ(TDBC_UserRecord::GetName(FA, 99, false), QStringLiteral("Unknown User"));

    // The third argument selects a small first letter for use inside a sentence: for user 1, true
    // gives "user #1" and false gives "User #1".
    EXPECT_EQ(TDBC_UserRecord::GetUserDescription(FA, 0, true, false), QStringLiteral("system user"));
    EXPECT_EQ(TDBC_UserRecord::GetUserDescription(FA, 99, false, true), QStringLiteral("Unknown user"));
    EXPECT_EQ(TDBC_UserRecord::GetUserDescription(FA, 1, true, false), QStringLiteral("user #1: \"Ann Admin\""));
    EXPECT_EQ(TDBC_UserRecord::GetUserDescription(FA, 1, false, false), QStringLiteral("User #1: \"Ann Admin\""));

    EXPECT_EQ(users.GetOfficeIDByID(1), 3);
    // User 2 has a Null office in the table, which reads as 0.
    EXPECT_EQ(users.GetOfficeIDByID(2), 0);
    EXPECT_EQ(users.GetEmailByID(1), QStringLiteral("ann@example.com"));
    EXPECT_EQ(users.GetEmailByID(99), QString());
    EXPECT_EQ(users.GetSkinNameByID(1), QStringLiteral("Blue"));
    // A user whose skin is Null gets an empty name. The default "Whiteprint" is the answer for ids
    // without a user, 0 and 99.
    EXPECT_EQ(users.GetSkinNameByID(3), QString());
    EXPECT_EQ(users.GetSkinNameByID(0), QStringLiteral("Whiteprint"));
    EXPECT_EQ(users.GetSkinNameByID(99), QStringLiteral("Whiteprint"));

    // Default usability 57 (seeded rows have Null: no switch), then a set mask.
    EXPECT_FALSE(users.GetUsabilityValueByID(16, 1));
    // 57 is 32 + 16 + 8 + 1, so switch 16 is on and switch 64 is off. 4611686018427387904 is 2 to
    // the power of 62, which would be lost if the mask were cut to 32 bits on its way into the
    // cache.
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_USABILITY = 57, USER_FILE_ASSOCIATIONS = 4611686018427387904 "
                        "WHERE USER_ID = 1"));
    // The change is made directly in the table, so A learns of it by polling. Both masks are set
    // by one UPDATE, so once the first has arrived the second can be checked without another wait.
    ASSERT_TRUE(TPolling::PollUntil(*FA, [&] { return users.GetUsabilityValueByID(16, 1); }));
    EXPECT_FALSE(users.GetUsabilityValueByID(64, 1));
    EXPECT_TRUE(users.GetFileAssociationsValueByID(qint64(1) << 62, 1));
    EXPECT_FALSE(users.GetFileAssociationsValueByID(1, 1));
    // Id 0 gets false even though switch 16 is part of the default mask 57: the default is not
    // applied where there is no user.
    EXPECT_FALSE(users.GetUsabilityValueByID(16, 0));
}

TEST_F(UsersDatabase, FindsTheFirstUserOfALogInNameRegardlessOfCase)
{
    TDBC_Users &users = Users(FA);
    // An ExcludeID of 0 excludes nobody. The logins "bob" of user 2 and "Bob" of user 3 count as
    // the same name, so leaving out user 2 moves the answer on to user 3.
    const struct {
        const char *Account;
        qint64 ExcludeID;
        qint64 Expected;
    } cases[] = {
        {"admin", 0, 1},
        {"ADMIN", 0, 1},
        {"bob", 0, 2}, // two users named so: the first in cache order
        {"bob", 2, 3},
        {"  ", 0, 0}, // blank finds nothing, even though user 4 has an empty name
        {"", 0, 0},
        {" admin", 0, 0}, // compared as given
        {"nobody", 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IdOf(users.GetRecordIntfByAccount(QLatin1String(c.Account), c.ExcludeID)), c.Expected)
            << c.Account << " excluding " << c.ExcludeID;

    // The login name ignores case but the password does not: "ADMIN" with "secret" finds user 1,
    // while "admin" with "Secret" finds nobody.
    EXPECT_EQ(IdOf(users.GetRecordIntfByAccountAndPassword(QStringLiteral("ADMIN"), Stored("secret"))), 1);
    EXPECT_EQ(IdOf(users.GetRecordIntfByAccountAndPassword(QStringLiteral("admin"), Stored("Secret"))), 0);
    EXPECT_EQ(IdOf(users.GetRecordIntfByAccountAndPassword(QStringLiteral("admin"), QStringLiteral("secret"))), 0)
        << "a plain password never matches the stored form";
    // Login name and password both fit user 2, so the inactive flag alone is what turns this match
    // away.
    EXPECT_EQ(IdOf(users.GetRecordIntfByAccountAndPassword(QStringLiteral("bob"), Stored("pw2"))), 0)
        << "inactive user";
}

TEST_F(UsersDatabase, FindsUsersByExactDisplayNameAndIteratesInCacheOrder)
{
    TDBC_Users &users = Users(FA);
    EXPECT_EQ(users.GetUserIDByName(QStringLiteral("Bob Old")), 2);
    try {
        // Display names are compared with case, unlike login names, and a miss throws instead of
        // returning 0. The try block is used so that the message can be compared as well.
        users.GetUserIDByName(QStringLiteral("bob old"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("User not found for UserName=\"bob old\"."));
    }

    QList<qint64> visited;
    // Setting AStop while user 2 is visited ends the walk after that user, so the list holds 1 and
    // 2, and the stopped walk returns true.
    EXPECT_TRUE(users.Iterate([&](TDBC_UserRecord *AUser, bool &AStop) {
        visited << AUser->GetIdentityValue();
        AStop = AUser->GetIdentityValue() == 2;
    }));
    EXPECT_EQ(visited, (QList<qint64> {1, 2}));
    visited.clear();
    // A callback without the stop parameter selects the other overload, which visits all four
    // users.
    users.Iterate([&](TDBC_UserRecord *AUser) { visited << AUser->GetIdentityValue(); });
    EXPECT_EQ(visited, (QList<qint64> {1, 2, 3, 4}));
}

TEST_F(UsersDatabase, CountsAdministratorsWhateverTheirStatus)
{
    TDBC_Users &users = Users(FA);
    // The argument is the id of a user to leave out, with 0 leaving out nobody. Without user 1 no
    // administrator remains, because the other seeded rows have role mask 1.
    EXPECT_TRUE(users.AdminExists(0));
    EXPECT_FALSE(users.AdminExists(1));
    EXPECT_TRUE(users.InitializedAdminExists());

    // Another program adds an inactive, hidden, uninitialized administrator.
    RunClientProcess(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, "
                                    "USER_HIDDEN, USER_INITIALIZED) VALUES (5, 'Gone', 4, 0, 1, 0)"));
    // The row was inserted outside both workstations, so A sees it only after a poll. The
    // assertion stops the test here because the next check depends on user 5.
    ASSERT_TRUE(TPolling::PollUntil(*FA, [&] { return users.HasUserID(5); }));
    // Role mask 4 is enough for user 5 to count, although the user is inactive, hidden and not
    // initialized.
    EXPECT_TRUE(users.AdminExists(1));
    // User 5 was never initialized, so clearing the flag of user 1 leaves no initialized
    // administrator. User 5 alone does not satisfy InitializedAdminExists().
    Exec(QStringLiteral("UPDATE TT_USERS SET USER_INITIALIZED = 0 WHERE USER_ID = 1"));
    ASSERT_TRUE(TPolling::PollUntil(*FA, [&] { return !users.InitializedAdminExists(); }));
}

TEST_F(UsersDatabase, ChangesOfAnotherWorkstationReachTheCache)
{
    // The change is made on a detached copy, so B's cache shows the new name because of the write
    // and not because the cached record itself was edited.
    std::unique_ptr<TDBC_UserRecord> carl = CopyOf(FB, 3);
    // Clears the modification marks of the copy, so that the last name is the one change
    // UpdateUser has to write.
    carl->ResetModified();
    carl->SetLastName(QStringLiteral("Changed"));
    carl->UpdateUser(FSession->GetSessionMutex(), this, nullptr);
    EXPECT_EQ(Users(FB).GetUserNameByID(3), QStringLiteral("Carl Changed")) << "the writer's cache at once";
    ASSERT_TRUE(
        TPolling::PollUntil(*FA, [&] { return Users(FA).GetUserNameByID(3) == QLatin1String("Carl Changed"); }));
    // The record belongs to B, so its audit post runs on B's pool, which WaitForAudit does not
    // cover. Waiting here keeps the post from running into the teardown.
    FB->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
}

TEST_F(UsersDatabase, WritesAuditThemselvesAfterTheWriteSucceeded)
{
    std::unique_ptr<TDBC_UserRecord> user = NewUser();
    user->SetFirstName(QStringLiteral("Dora"));
    // The blanks around the login name are deliberate: the row read back below holds "dora"
    // without them.
    user->SetAccount(QStringLiteral("  dora  "));
    user->SetPassword(Stored("pw5"));
    user->SetIsActive(true);
    user->CreateNewUser(FSession->GetSessionMutex(), this, nullptr);
    const qint64 id = user->GetIdentityValue();
    // The seeded ids end at 4, so a greater id shows that the new record took over the id given by
    // the insert.
    ASSERT_GT(id, 4);
    // No polling is needed: the workstation that wrote the user has it in its own cache as soon as
    // CreateNewUser returns.
    EXPECT_EQ(IdOf(Users(FA).GetRecordIntfByAccountAndPassword(QStringLiteral("Dora"), Stored("pw5"))), id);
    // Skin and usability were never set on the record, so "Whiteprint" and 57 are the defaults of
    // a new record, and they are written to the table too.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', USER_LOGIN, USER_SKIN, USER_USABILITY) FROM TT_USERS "
                                         "WHERE USER_ID = %1")
                              .arg(id)),
        QStringList {QStringLiteral("dora|Whiteprint|57")});

    // Other unsaved changes of the cached user are not written with the status columns.
    Users(FA).GetRecordIntf(3)->SetLastName(QStringLiteral("Unsaved"));
    // The unsaved last name does show up in the audit text, "Carl Unsaved", because that text is
    // built from the cached record, while the table keeps its Null.
    TDBC_UserRecord::HideAndInactivate(FA, 3, FSession->GetSessionMutex(), this, nullptr);
    TDBC_UserRecord::HideAndInactivate(FA, 99, FSession->GetSessionMutex(), this, nullptr); // nobody: nothing
    // COALESCE turns the Null last name into a dash. CONCAT_WS would otherwise drop it, and the
    // check could not tell a Null from a missing part.
    EXPECT_EQ(QueryColumn(QStringLiteral(
                  "SELECT CONCAT_WS('|', USER_ACTIVE, USER_HIDDEN, COALESCE(USER_LAST_NAME, '-')) FROM TT_USERS "
                  "WHERE USER_ID = 3")),
        QStringList {QStringLiteral("0|1|-")});
    EXPECT_TRUE(Users(FA).GetRecordIntf(3)->GetIsDeleted());

    std::unique_ptr<TDBC_UserRecord> ann = CopyOf(FA, 1);
    ann->ResetModified();
    ann->SetUsabilityValue(64, true);
    ann->UpdateUsabilitySettings(FSession->GetSessionMutex(), this, nullptr);
    // With the marks cleared there is nothing to write, and UpdateUser must throw. The audit list
    // below has no line for this attempt, which shows that a failed write is not audited.
    ann->ResetModified();
    try {
        ann->UpdateUser(FSession->GetSessionMutex(), this, nullptr);
        ADD_FAILURE() << "an update without a modified column went through";
    } catch (const Exception &) { }
    // Works on the cached record itself and not on a copy, so the next line can read the new state
    // from the cache at once.
    Users(FA).GetRecordIntf(2)->CompleteStartupWizard(FSession->GetSessionMutex(), this, nullptr);
    EXPECT_TRUE(Users(FA).GetRecordIntf(2)->GetIsInitialized());

    WaitForAudit();
    // Posts without a worker are forked onto the audit controller's pool, so separate actions may land in
    // either order.
    const QString created = QStringLiteral("101|1|%1|User #1: \"Ann Admin\" created user #%1: \"Dora\"").arg(id);
    QStringList actions = Actions();
    // Sorting as text gives a fixed order because the action types 101, 214, 216 and 217 differ
    // and have the same number of digits. The four lines also show that hiding the unknown user 99
    // left no audit row.
    actions.sort();
    EXPECT_EQ(actions,
        (QStringList {created,
            QStringLiteral("214|1|3|User #1: \"Ann Admin\" disabled and hid user #3: \"Carl Unsaved\""),
            QStringLiteral("216|1|1|User #1: \"Ann Admin\" updated usability settings"),
            QStringLiteral("217|1|2|User #1: \"Ann Admin\" completed startup wizard")}));
}

TEST_F(UsersDatabase, ChecksSavedCredentialsAgainstTheTable)
{
    // The check needs just a connected core and no users cache, so it reads the table itself.
    TSQL_Core core(&FSettings, 205);
    core.Connect();
    // Accepted credentials give no text. The cases fix the order of the checks: first the user by
    // name, then the password, then the active flag, so a wrong password never reveals that an
    // account is disabled.
    const struct {
        const char *Login;
        const char *Password; // nullptr: an empty stored form
        const char *Expected;
    } cases[] = {
        {"admin", "secret", ""}, {" ADMIN ", "secret", ""}, // the deciphered name is trimmed
        {"admin", "Secret", "Invalid user credentials"}, {"nobody", "secret", "Invalid user credentials"},
        {"bob", "pw2", "User is disabled by administrator."}, // user 2, the first "bob"
        {"bob", "pw3", "Invalid user credentials"}, // user 3 is never looked at
        {"bob", "wrong", "Invalid user credentials"}, // password before the active flag
        {"", nullptr, "Invalid user credentials"}, // a blank name names nobody
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            TDBC_UserRecord::TestUserCredentials(core, Stored(c.Login), c.Password ? Stored(c.Password) : QString()),
            QString::fromLatin1(c.Expected))
            << c.Login << " / " << (c.Password ? c.Password : "(none)");

    // Renaming the table makes the query fail on a working connection. The failure must come back
    // as text like the other refusals, not as an exception.
    Exec(QStringLiteral("RENAME TABLE TT_USERS TO TT_USERS_GONE"));
    const QString failure = TDBC_UserRecord::TestUserCredentials(core, Stored("admin"), Stored("secret"));
    // The wording comes from the server, so just the table name is looked for, and without regard
    // to case.
    EXPECT_TRUE(failure.contains(QLatin1String("tt_users"), Qt::CaseInsensitive)) << failure.toStdString();
    Exec(QStringLiteral("RENAME TABLE TT_USERS_GONE TO TT_USERS"));
    core.Disconnect();
}

TEST_F(UsersDatabase, AccessorsNormaliseWhatTheyStore)
{
    // A record that was never saved already carries its defaults: the standard skin, usability 57
    // and no roles.
    std::unique_ptr<TDBC_UserRecord> user = NewUser();
    EXPECT_EQ(user->GetSkinName(), QStringLiteral("Whiteprint"));
    EXPECT_EQ(user->GetUsabilityMask(), 57);
    EXPECT_EQ(user->GetRoleMask(), 0);

    // The setters differ: a blank title becomes Null, a blank first name is kept as given, office
    // 0 is stored as Null and reads back as 0, and the email loses its surrounding white space.
    user->SetTitle(QStringLiteral("  "));
    user->SetFirstName(QStringLiteral("  "));
    user->SetOfficeID(0);
    user->SetEmail(QStringLiteral(" a@b.c\t"));
    const TDBC_Users &users = Users(FA);
    EXPECT_TRUE(user->GetValueByIndex(users.IDX_USER_TITLE).IsNull());
    EXPECT_EQ(user->GetFirstName(), QStringLiteral("  "));
    EXPECT_TRUE(user->GetValueByIndex(users.IDX_USER_COMPANY_ID).IsNull());
    EXPECT_EQ(user->GetOfficeID(), 0);
    EXPECT_EQ(user->GetEmail(), QStringLiteral("a@b.c"));

    // The suffix follows a comma and empty parts leave no stray blanks: "Ann" with "Jr." gives
    // "Ann, Jr.", not a double space where the last name would be.
    const struct {
        const char *First, *Last, *Suffix, *Expected;
    } names[] = {
        {"Ann", "", "Jr.", "Ann, Jr."},
        {"", "Lee", "", "Lee"},
        {"Ann", "Lee", "Sr.", "Ann Lee, Sr."},
        {"", "", "", "(unnamed)"},
    };
    // One record serves all the cases, so each round sets all three parts; otherwise a part of the
    // previous case would remain.
    for (const auto &n : names) {
        user->SetFirstName(QLatin1String(n.First));
        user->SetLastName(QLatin1String(n.Last));
        user->SetSuffix(QLatin1String(n.Suffix));
        EXPECT_EQ(user->GetName(), QString::fromLatin1(n.Expected));
    }

    // A user counts as deleted only when inactive and hidden at once, the state HideAndInactivate
    // produces. A hidden but active user is not deleted.
    const struct {
        bool Active, Hidden, Deleted;
    } statuses[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, false}};
    for (const auto &s : statuses) {
        user->SetIsActive(s.Active);
        user->SetIsHidden(s.Hidden);
        EXPECT_EQ(user->GetIsDeleted(), s.Deleted) << s.Active << s.Hidden;
    }
    // The default mask 57 is 32 + 16 + 8 + 1: it contains 16 but not 64.
    EXPECT_TRUE(TDBC_UserRecord::GetUsabilityDefault(16));
    EXPECT_FALSE(TDBC_UserRecord::GetUsabilityDefault(64));
    // Several switches can be changed in one call. 0b1010 turns on 8 and 2, then 0b0010 turns off
    // 2 alone, which leaves 8.
    user->SetFileAssociationsValue(0b1010, true);
    user->SetFileAssociationsValue(0b0010, false);
    EXPECT_EQ(user->GetFileAssociationsMask(), 0b1000);
}

TEST_F(UsersDatabase, KeepsESignatureSecretsEncipheredAndReadsOldPlainValues)
{
    std::unique_ptr<TDBC_UserRecord> user = NewUser();
    const TDBC_Users &users = Users(FA);
    user->SetIsDocuSignEnabled(true);
    user->SetDocuSignIntegratorKey(QStringLiteral("integrator"));
    user->SetDocuSignUserGuid(QStringLiteral("{guid}"));
    // The other settings are already filled in, so the blank key is the one thing that prevents
    // publishing.
    user->SetDocuSignPrivateKey(QStringLiteral(" "));
    EXPECT_FALSE(user->CanPublishToDocuSign()) << "blank private key";
    // The Cyrillic letters show that the key survives enciphering and deciphering without loss of
    // characters outside Latin-1.
    user->SetDocuSignPrivateKey(QStringLiteral("-----BEGIN KEY----- ключ"));
    EXPECT_TRUE(user->CanPublishToDocuSign());
    EXPECT_EQ(user->GetDocuSignPrivateKey(), QStringLiteral("-----BEGIN KEY----- ключ"));
    // Reads the raw column value, where the plain text must not appear; the getter above deciphers
    // the same column.
    EXPECT_FALSE(user->GetStringByIndex(users.IDX_USER_DOCUSIGN_PRIVATE_KEY).contains(QLatin1String("KEY")));

    user->SetRightSignatureClientSecret(QStringLiteral("cs"));
    EXPECT_NE(user->GetStringByIndex(users.IDX_USER_RIGHTSIGNATURE_CLIENT_SECRET), QStringLiteral("cs"));
    EXPECT_EQ(user->GetRightSignatureClientSecret(), QStringLiteral("cs"));
    // Puts a plain value into the column past the enciphering setter, as an older row would hold
    // it. The getter must return it unchanged.
    user->SetValueByIndex(users.IDX_USER_RIGHTSIGNATURE_PRIVATE_API_TOKEN, Variant(QStringLiteral("plain-token")));
    EXPECT_EQ(user->GetRightSignaturePrivateApiToken(), QStringLiteral("plain-token"));

    // Through the database and back into another workstation's cache.
    user->SetFirstName(QStringLiteral("Eve"));
    user->CreateNewUser(FSession->GetSessionMutex(), this, nullptr);
    const qint64 id = user->GetIdentityValue();
    // The user was created on A, so B must poll before it can read the row. What B deciphers then
    // comes from the database alone, not from A's record.
    ASSERT_TRUE(TPolling::PollUntil(*FB, [&] { return Users(FB).HasUserID(id); }));
    EXPECT_EQ(Users(FB).GetRecordIntf(id)->GetDocuSignPrivateKey(), QStringLiteral("-----BEGIN KEY----- ключ"));
    WaitForAudit();
}

TEST_F(UsersDatabase, NamesProjectAndTaskOwners)
{
    const TDBC_Users &users = Users(FA);
    // An owner is a pair of type and user id. For id 0 the name is empty here, not "System User"
    // as GetUserNameByID would answer.
    EXPECT_EQ(users.GetProjectOwnerName({potUser, 1}), QStringLiteral("Ann Admin"));
    EXPECT_EQ(users.GetProjectOwnerName({potUser, 0}), QString());
    EXPECT_EQ(users.GetProjectOwnerName({potClientRepresentative, 0}),
        QStringLiteral("Client representative or current user if not available"));
    try {
        // The cast forces a value beyond the two types used above. It must throw and name the
        // value, whereas an unknown task owner type below just gives a text.
        users.GetProjectOwnerName({TWF_ProjectOwnerType(2), 0});
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid project owner type value: 2"));
    }

    // Type 0 names the user, types 1 to 3 give fixed texts, and types 4 and 5 ask TTestLinkTypes
    // for the relationship. With the unknown relationship 8 the two differ in their fallback: type
    // 4 mentions the client representative or project owner, type 5 the project owner alone.
    const struct {
        int Type;
        qint64 ValueID;
        const char *Expected;
    } tasks[] = {
        {0, 1, "Ann Admin"},
        {1, 0, "Project owner"},
        {2, 0, "Employee who completed the task before"},
        {3, 0, "Client representative"},
        {4, 7, "\"Partner\" superior of the client representative"},
        {4, 8, "Relationship not found - the client representative or project owner will be the task owner"},
        {5, 7, "The user with \"Partner\" client relationship"},
        {5, 8, "Relationship not found - the project owner will be the task owner"},
        {9, 0, "Unknown user"},
    };
    for (const auto &t : tasks)
        EXPECT_EQ(users.GetTaskOwnerName({TWF_TaskOwnerType(t.Type), t.ValueID}), QString::fromLatin1(t.Expected))
            << t.Type << " " << t.ValueID;
}

/// A database below the e-signature and change-log columns.
class UsersOnSchema188 : public UsersDatabase
{
protected:
    // SetUp passes this value to CreateTrackedTables, so it is all that is needed to run the
    // fixture on the older tables.
    int TablesVersion() const override { return 188; }
};

TEST_F(UsersOnSchema188, LacksTheLaterColumnsAndDoesNotPoll)
{
    TDBC_Users &users = Users(FA);
    EXPECT_EQ(users.GetUserNameByID(1), QStringLiteral("Ann Admin"));
    // Polling depends on the change-log columns. Without them the cache still loads its users but
    // does not follow the changes of others.
    EXPECT_FALSE(users.IsPolling());
    std::unique_ptr<TDBC_UserRecord> user = NewUser();
    // An index of -1 marks a column the connected schema does not have.
    EXPECT_EQ(users.IDX_USER_DOCUSIGN_ENABLED, -1);
    EXPECT_EQ(users.IDX_USER_DBCMT_ID, -1);
    EXPECT_EQ(user->GetFieldCount(), 34);
    // Setting a field without a column must be silently ignored: nothing is marked as modified, so
    // a later write cannot name a missing column, and the getters answer as if the value had never
    // been set.
    user->ResetModified();
    user->SetIsDocuSignEnabled(true);
    user->SetDocuSignPrivateKey(QStringLiteral("key"));
    EXPECT_FALSE(user->HasModified());
    EXPECT_FALSE(user->GetIsDocuSignEnabled());
    EXPECT_FALSE(user->CanPublishToDocuSign());
    // The login check must still work on the older tables. Workstation A serves as the core here.
    EXPECT_EQ(TDBC_UserRecord::TestUserCredentials(*FA, Stored("admin"), Stored("secret")), QString());
}

} // namespace
