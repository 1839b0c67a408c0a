#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"
#include "mail/engine/ClassReceiveEmailSystem.h"
#include "mail/engine/ClassSQL_EmailMappingRoutines.h"
#include "mail/engine/ExtEmailMessageUidList.h"
#include "mail/engine/MailEngineRegistration.h"
#include "security/ClassDBC_Users.h"
#include "testsupport/TestMailboxScripts.h"

#include <gtest/gtest.h>

#include <condition_variable>

using namespace bcv;
using namespace bcv::test;

namespace {

constexpr int kWaitMsec = 60000;

class ReceiveEmailSystemDb : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        RegisterMailEngine();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        DataCacheDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables({QStringLiteral("EE_EMAILS"), QStringLiteral("EE_CUSTOMER_EMAILS"),
                                QStringLiteral("EE_USER_EMAILS"), QStringLiteral("TT_USERS"),
                                QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_CUSTOMER_ASSOCIATES"),
                                QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS")},
            TablesVersion());
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN, USER_EMAIL) VALUES (3, 'Sender', 1, 1, 0, 'sender', 'sender@example.org')"));
        FW = &NewWorkstation();
        FW->Connect();
        TReceiveEmailSystemThread::SetSyncIntervalForTesting(100);
        FMapping = std::make_unique<TEmailMappingRoutines>(nullptr, FW);
        FSystem = std::make_unique<TMailReceiveEmailSystem>(FW, FMapping.get());
        FSystem->SetOnStatusEvent([this](const QString &AMessage) { Report(QStringLiteral("status: ") + AMessage); });
        FSystem->SetOnErrorEvent([this](const QString &AMessage) { Report(QStringLiteral("error: ") + AMessage); });
    }

    void TearDown() override
    {
        if (FSystem)
            FSystem->Finish();
        FSystem.reset();
        FMapping.reset();
        TReceiveEmailSystemThread::SetSyncIntervalForTesting(0);
        DataCacheDatabase::TearDown();
    }

    void Report(const QString &ALine)
    {
        std::lock_guard guard(FLinesLock);
        FLines.append(ALine);
    }

    QStringList Lines()
    {
        std::lock_guard guard(FLinesLock);
        return FLines;
    }

    int LinesContaining(const QString &AText)
    {
        int count = 0;
        for (const QString &line : Lines())
            count += line.contains(AText) ? 1 : 0;
        return count;
    }

    qint64 AddAccount(TEmailReceiveServerPortType APortType, quint16 APort, const QString &APassword = "secret")
    {
        auto *accounts = FW->GetDBC<TDBC_SyncedEmailAccounts>();
        std::unique_ptr<TDBC_Record> row = accounts->CreateDatabaseRecord();
        auto &account = static_cast<TDBC_SyncedEmailAccountRecord &>(*row);
        account.SetAllValuesToDefault();
        account.SetAccountUsage(EmailAccountUsageToInt(TEmailAccountUsage::auReceive));
        account.SetEmailAddress(QStringLiteral("Office@Example.org"));
        account.SetReceiveServerPortType(EmailReceiveServerPortTypeToInt(APortType));
        account.SetReceiveServerAddress(QStringLiteral("127.0.0.1"));
        account.SetReceiveServerPort(APort);
        account.SetConnSecurity(csNone);
        account.SetAuthLogin(EncryptSettingsString(QStringLiteral("office")));
        account.SetAuthPassword(EncryptSettingsString(APassword));
        account.SetIsEnabled(true);
        return WriteLocally(*accounts, account, ttInsert, nullptr);
    }

    Variant Value(const QString &ASql) { return FW->sqlGetValueOrNull(*FW->CreateQuery(), ASql); }
    qint64 StoredCount() { return Value(QStringLiteral("SELECT COUNT(*) FROM EE_EMAILS")).ToInt64(); }
    QStringList StoredMsgIds()
    {
        QStringList ids;
        FW->sqlIterate(*FW->CreateQuery(), QStringLiteral("SELECT EE_MESSAGE_MSGID FROM EE_EMAILS ORDER BY EE_ID"),
            [&](TSQL_Query &ARow) { ids << ARow.FieldByName(QStringLiteral("EE_MESSAGE_MSGID")).Value().ToString(); });
        return ids;
    }

    /// Serves the main thread (account changes arrive there) until the predicate holds.
    static bool WaitUntil(const std::function<bool()> &APredicate)
    {
        return RunEventLoopUntil(APredicate, kWaitMsec);
    }

    TDBC_Factory *FW = nullptr;
    std::unique_ptr<TEmailMappingRoutines> FMapping;
    std::unique_ptr<TMailReceiveEmailSystem> FSystem;
    std::mutex FLinesLock;
    QStringList FLines;
};

int CountListings(const TestImapData &AData, const QByteArray &AMailbox)
{
    int count = 0;
    for (const QByteArray &listing : AData.Listings)
        count += listing.startsWith(AMailbox + " ") ? 1 : 0;
    return count;
}

} // namespace

TEST_F(ReceiveEmailSystemDb, Pop3StoresEachMessageOnceAndNeverDeletes)
{
    auto data = std::make_shared<TestShared<TestPop3Data>>();
    data->Change([](TestPop3Data &d) {
        d.Messages = {{1, TestMailMessage("one", "<one@example.org>")}, {2, TestMailMessage("no id", "")},
            {3, TestMailMessage("three", "<three@example.org>")}};
    });
    TestMailServer server(TestPop3Script(data));
    const qint64 account = AddAccount(TEmailReceiveServerPortType::rptPOP3, server.Port());

    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return data->Read().Sessions >= 3; })) << Lines().join('\n').toStdString();
    FSystem->Finish();

    EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join('\n').toStdString();
    EXPECT_EQ(data->Read().Retrieved, (QList<int> {1, 2, 3})); // later sessions fetch headers only
    const QStringList ids = StoredMsgIds();
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[0], QStringLiteral("<one@example.org>"));
    EXPECT_EQ(ids[1], StableMessageIdForMessageWithoutId(account, QString(), QStringLiteral("uid-2")));
    EXPECT_EQ(ids[2], QStringLiteral("<three@example.org>"));
    EXPECT_EQ(LinesContaining(QStringLiteral("office@example.org >> EmailAccountID=%1 >> Synced 3 new messages "
                                             "from 3 total emails")
                                  .arg(account)),
        1);
    EXPECT_GE(LinesContaining(QStringLiteral("Synced 0 new messages from 3 total emails")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT EE_SYNC_EMAIL_ACCOUNT_ID FROM EE_EMAILS WHERE EE_MESSAGE_MSGID="
                                   "'<one@example.org>'"))
                  .ToInt64(),
        account);
    EXPECT_TRUE(Value(QStringLiteral("SELECT EE_MAILBOX_NAME FROM EE_EMAILS WHERE EE_MESSAGE_MSGID='<one@example.org>'"))
                    .IsNull());
    // Mapped to the user whose address sent it.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EE_USER_EMAILS WHERE USER_ID=3")).ToInt64(), 3);
    EXPECT_TRUE(Lines().contains(QStringLiteral("status: Started.")));
    EXPECT_TRUE(Lines().contains(QStringLiteral("status: Email syncing thread aborted.")));
    EXPECT_EQ(Lines().last(), QStringLiteral("status: Finished."));
}

TEST_F(ReceiveEmailSystemDb, Pop3RefusedLoginShowsOnTheAccountRow)
{
    auto data = std::make_shared<TestShared<TestPop3Data>>();
    TestMailServer server(TestPop3Script(data));
    const qint64 account = AddAccount(TEmailReceiveServerPortType::rptPOP3, server.Port(), QStringLiteral("wrong"));
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return LinesContaining(QStringLiteral("Error connecting to POP3")) >= 1; }));
    FSystem->Finish();
    const QString status
        = Value(QStringLiteral("SELECT EA_LAST_SYNCED_STATUS FROM EE_SYNC_EMAIL_ACCOUNTS WHERE EA_ID=%1").arg(account))
              .ToString();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Error connecting to POP3 server for account \"office@example.org\": ")))
        << status.toStdString();
    EXPECT_FALSE(status.contains(QLatin1String("wrong")));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT EA_LAST_SYNCED_ERROR FROM EE_SYNC_EMAIL_ACCOUNTS WHERE EA_ID=%1").arg(account))
            .ToInt64(),
        1);
    EXPECT_EQ(StoredCount(), 0);
}

TEST_F(ReceiveEmailSystemDb, ImapStoresOnceAcrossMailboxesAndPolls)
{
    auto data = std::make_shared<TestShared<TestImapData>>();
    data->Change([](TestImapData &d) {
        d.Mailboxes = {{"INBOX", 7, true,
                           {{1, TestMailMessage("one", "<one@example.org>")}, {2, TestMailMessage("no id", "")},
                               {5, TestMailMessage("five", "<five@example.org>")}}},
            {"[Gmail]", 1, true, {}}, {"inbox", 1, true, {}},
            {"Archive", 3, true, {{9, TestMailMessage("one again", "<one@example.org>")}}}};
    });
    TestMailServer server(TestImapScript(data));
    const qint64 account = AddAccount(TEmailReceiveServerPortType::rptIMAP4, server.Port());

    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] {
        const TestImapData now = data->Read();
        return CountListings(now, "INBOX") >= 3 && CountListings(now, "Archive") >= 3;
    })) << Lines().join('\n').toStdString();
    const QStringList firstIds = StoredMsgIds();
    EXPECT_EQ(firstIds.size(), 3);
    EXPECT_TRUE(firstIds.contains(StableMessageIdForMessageWithoutId(account, "INBOX", "2")));

    // UIDVALIDITY changes: the mailbox is listed from its start again, and only the new message is fetched.
    const int bodiesBefore = data->Read().BodyFetches.size();
    const int listingsBefore = CountListings(data->Read(), "INBOX");
    data->Change([](TestImapData &d) {
        d.Mailboxes[0].UidValidity = 8;
        d.Mailboxes[0].Messages[0].Uid = 3;
        d.Mailboxes[0].Messages.append({6, TestMailMessage("six", "<six@example.org>")});
    });
    ASSERT_TRUE(WaitUntil([&] { return CountListings(data->Read(), "INBOX") >= listingsBefore + 3; }));
    FSystem->Finish();

    const TestImapData seen = data->Read();
    EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join('\n').toStdString();
    EXPECT_EQ(seen.BodyFetches.size(), bodiesBefore + 1);
    EXPECT_EQ(seen.BodyFetches.last(), QByteArray("INBOX 6"));
    // Full listing, incremental ones from UIDNEXT 6; after the change a full one again, then from 7.
    QList<QByteArray> inbox;
    for (const QByteArray &listing : seen.Listings)
        if (listing.startsWith("INBOX ") && (inbox.isEmpty() || inbox.last() != listing))
            inbox.append(listing);
    EXPECT_EQ(inbox, (QList<QByteArray> {"INBOX 1", "INBOX 6", "INBOX 1", "INBOX 7"}));
    EXPECT_EQ(CountListings(seen, "inbox"), 0);
    EXPECT_EQ(CountListings(seen, "[Gmail]"), 0);
    EXPECT_EQ(StoredCount(), 4);
    EXPECT_EQ(Value(QStringLiteral("SELECT EE_MAILBOX_NAME FROM EE_EMAILS WHERE EE_MESSAGE_MSGID='<six@example.org>'"))
                  .ToString(),
        QStringLiteral("INBOX"));
}

TEST_F(ReceiveEmailSystemDb, ImapWithoutUidNextListsWholeMailboxEachPass)
{
    auto data = std::make_shared<TestShared<TestImapData>>();
    data->Change([](TestImapData &d) {
        d.Mailboxes = {{"INBOX", 7, false,
            {{1, TestMailMessage("one", "<one@example.org>")}, {2, TestMailMessage("no id", "")}}}};
    });
    TestMailServer server(TestImapScript(data));
    AddAccount(TEmailReceiveServerPortType::rptIMAP4, server.Port());
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return CountListings(data->Read(), "INBOX") >= 3; }));
    FSystem->Finish();
    const TestImapData seen = data->Read();
    EXPECT_EQ(seen.Listings.count("INBOX 1"), seen.Listings.count());
    EXPECT_EQ(seen.BodyFetches.size(), 2);
    EXPECT_EQ(StoredCount(), 2);
}

TEST_F(ReceiveEmailSystemDb, ImapListingRefusedMidwayQueuesWhatItListed)
{
    auto data = std::make_shared<TestShared<TestImapData>>();
    data->Change([](TestImapData &d) {
        d.Mailboxes = {{"INBOX", 7, true, {}}};
        for (quint32 uid = 1; uid <= 4; ++uid)
            d.Mailboxes[0].Messages.append({uid, TestMailMessage("m", "<" + QByteArray::number(uid) + "@example.org>")});
        d.FailListings = 1;
        d.FailListingAfter = 2;
    });
    TestMailServer server(TestImapScript(data));
    AddAccount(TEmailReceiveServerPortType::rptIMAP4, server.Port());
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return CountListings(data->Read(), "INBOX") >= 3; }));
    FSystem->Finish();
    const TestImapData seen = data->Read();
    // The refused full listing queued UIDs 1 and 2; the next pass fetched them first, then listed from 2 on.
    ASSERT_GE(seen.Listings.size(), 2);
    EXPECT_EQ(seen.Listings[0], QByteArray("INBOX 1"));
    EXPECT_EQ(seen.Listings[1], QByteArray("INBOX 2"));
    EXPECT_EQ(seen.BodyFetches, (QList<QByteArray> {"INBOX 1", "INBOX 2", "INBOX 3", "INBOX 4"}));
    EXPECT_EQ(StoredCount(), 4);
}

TEST_F(ReceiveEmailSystemDb, FinishCutsABlockedReadAtOnce)
{
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    // Never greets: the client blocks in its first read (read time-out 300 s).
    TestMailServer server([&](TestMailSession &session) {
        std::unique_lock guard(lock);
        released.wait_for(guard, std::chrono::seconds(120), [&] { return release; });
    });
    AddAccount(TEmailReceiveServerPortType::rptPOP3, server.Port());
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return server.Connections() >= 1; }));
    FSystem->Finish(); // returns only once every receive thread has ended
    {
        std::lock_guard guard(lock);
        EXPECT_FALSE(release); // the server was still silent: the abort, not a time-out, ended the read
        release = true;
    }
    released.notify_all();
    EXPECT_EQ(Lines().last(), QStringLiteral("status: Finished."));
}

TEST_F(ReceiveEmailSystemDb, StartTwiceRunsOneLoopAndFinishWithoutStartIsSilent)
{
    TMailReceiveEmailSystem idle(FW, nullptr);
    QStringList idleLines;
    idle.SetOnStatusEvent([&](const QString &AMessage) { idleLines << AMessage; });
    idle.Finish();
    EXPECT_TRUE(idleLines.isEmpty());

    FSystem->Start();
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return LinesContaining(QStringLiteral("Loaded 0 messages in 00:00:")) == 1; }));
    FSystem->Finish();
    EXPECT_EQ(LinesContaining(QStringLiteral("Started.")), 1);
    EXPECT_EQ(LinesContaining(QStringLiteral("Loaded ")), 1);
}
