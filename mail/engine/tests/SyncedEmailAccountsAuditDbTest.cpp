// Receive accounts' descriptions and deletes with their audit rows, against the real server.
#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"
#include "mail/engine/MailEngineRegistration.h"
#include "security/tests/UserActionTestSupport.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Fixture for deletes that leave an audit trail. Besides the tables it needs a current user and a
// session, since the delete call takes the session's mutex and the audit rows are written by a
// second controller.
class MailAccountsDb : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TDBC_Factory::RegisterClass<TDBC_TestUsers>();
        RegisterMailEngine();
        TestUsers::Set({{7, {QStringLiteral("Jane"), QString()}}});
        DataCacheDatabase::SetUp();
        // The base SetUp may have skipped or failed; the workstation and session can only be built
        // on a prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(
            {QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("EE_EMAILS")},
            TablesVersion());
        FA = &NewWorkstation();
        FA->Connect();
        FFrameWork = std::make_unique<TestFrameWork>(*FA);
        // The session is built on the framework object, and that on the workstation, which fixes
        // the order of creation here and of release in TearDown.
        FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
        FSession->SetCurrentUser(7);
    }
    void TearDown() override
    {
        // Released in reverse order and before the base class cleans up. Left to the fixture's
        // destructor, both would outlive that cleanup.
        FSession.reset();
        FFrameWork.reset();
        DataCacheDatabase::TearDown();
    }

    qint64 AddAccount(const QString &AAddress)
    {
        auto *accounts = FA->GetDBC<TDBC_SyncedEmailAccounts>();
        std::unique_ptr<TDBC_Record> row = accounts->CreateDatabaseRecord();
        auto &account = static_cast<TDBC_SyncedEmailAccountRecord &>(*row);
        account.SetAllValuesToDefault();
        account.SetAccountUsage(2);
        account.SetEmailAddress(AAddress);
        account.SetIsEnabled(true);
        return WriteLocally(*accounts, account, ttInsert, nullptr);
    }
    QString Describe(bool APartOfSentence, bool AShowDeleted, qint64 AID)
    {
        return TDBC_SyncedEmailAccountRecord::GetSyncedEmailAccountDescription(FA, APartOfSentence, AShowDeleted, AID);
    }

    TDBC_Factory *FA = nullptr;
    std::unique_ptr<TestFrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
};

} // namespace

TEST_F(MailAccountsDb, DescriptionsAndDeletesWithTheirAuditRows)
{
    const qint64 first = AddAccount(QStringLiteral("Ünï@Example.ORG"));
    const qint64 second = AddAccount(QStringLiteral("keep@example.org"));
    // The first letter is left out because its case depends on whether the text opens a sentence.
    // The domain is expected in lower case while the capital Ü stays, so lowercasing the whole
    // address by Unicode rules would fail here.
    const QString described = QStringLiteral("ynced email account #%1: \"Ünï@example.org\"").arg(first);
    EXPECT_EQ(Describe(false, true, first), QLatin1Char('S') + described);
    EXPECT_EQ(Describe(true, false, first), QLatin1Char('s') + described);
    // An id without a row is described as a new account rather than raising an error.
    EXPECT_EQ(Describe(false, false, 999), QStringLiteral("New synced email account"));
    EXPECT_EQ(Describe(true, false, 999), QStringLiteral("new synced email account"));

    // A null list must be accepted and do nothing: the single audit row expected below leaves no
    // room for one from this call.
    TDBC_SyncedEmailAccounts::DeleteSyncedEmailAccounts(FA, nullptr, FSession->GetSessionMutex(), nullptr, this);
    TStdUniqueIdList ids(4, true);
    ids.TryAdd(first);
    // This id has no account. It must neither stop the delete of the other one nor produce an
    // audit row.
    ids.TryAdd(12345);
    TDBC_SyncedEmailAccounts::DeleteSyncedEmailAccounts(FA, &ids, FSession->GetSessionMutex(), nullptr, this);
    // Deletes and audit rows are written on pool threads, so both pools must finish before the
    // tables are read. The accounts come first, so an audit write started by that work is waited
    // for as well.
    FA->GetDBC<TDBC_SyncedEmailAccounts>()->ThreadPool()->WaitForThreads();
    FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();

    // The deleted account keeps its row and only its flag turns to 1; the second account must stay
    // at 0.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT(EA_ID, ':', EA_DELETED) FROM EE_SYNC_EMAIL_ACCOUNTS ORDER BY EA_ID")),
        (QStringList {QStringLiteral("%1:1").arg(first), QStringLiteral("%1:0").arg(second)}));
    EXPECT_EQ(Describe(false, true, first), QStringLiteral("*DELETED* S") + described);
    const QStringList actions = QueryColumn(
        QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, ACTION_ENTITY_ID) FROM TT_ACTIONS"));
    EXPECT_EQ(actions, (QStringList {QStringLiteral("103|28|%1").arg(first)}));
    // The audit text quotes the description in its mid-sentence form, with a small first letter.
    EXPECT_TRUE(QueryColumn(QStringLiteral("SELECT ACTION_INFO FROM TT_ACTIONS"))
                    .value(0)
                    .contains(QLatin1Char('s') + described));
}
