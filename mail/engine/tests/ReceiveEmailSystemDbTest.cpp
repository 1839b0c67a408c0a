/*
 * Runs the receiving side of the mail engine against a real database and scripted POP3 and IMAP
 * servers on the local machine. In a typical test a shared description of the mailboxes is filled,
 * a server is started on it, an account row pointing at that server's port is written, and the
 * system is started so that its receive threads poll. The test waits for what the server saw or
 * for reported lines, calls Finish so that nothing changes any more, and then compares the
 * server's record, the reported lines and the stored rows.
 */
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
#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

// Upper limit for one wait, not a delay: WaitUntil returns as soon as its predicate holds, so only
// a failing test takes the full 60 seconds.
constexpr int kWaitMsec = 60000;

// Gives each test a connected workstation, a receive system that is not started yet, and a list of
// the status and error lines it reports. Tests add their accounts themselves because the server's
// port is known only once the server runs.
class ReceiveEmailSystemDb : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        // The tables' classes have to be registered before the base fixture sets up its data
        // cache.
        RegisterMailEngine();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        DataCacheDatabase::SetUp();
        // When the base set-up skipped or failed, the pointers below stay null, which is why
        // TearDown tests FSystem before it uses it.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(
            {QStringLiteral("EE_EMAILS"), QStringLiteral("EE_CUSTOMER_EMAILS"), QStringLiteral("EE_USER_EMAILS"),
                QStringLiteral("TT_USERS"), QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_CUSTOMER_ASSOCIATES"),
                QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS")},
            TablesVersion());
        // The address is the sender of the test messages; the mapping routines find user 3 by it.
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN, USER_EMAIL) VALUES (3, 'Sender', 1, 1, 0, 'sender', 'sender@example.org')"));
        FW = &NewWorkstation();
        FW->Connect();
        // In milliseconds: a pass follows the last one after a tenth of a second, so tests can
        // wait for several passes. The value is static and has to be set before Start and reset in
        // TearDown.
        TReceiveEmailSystemThread::SetSyncIntervalForTesting(100);
        FMapping = std::make_unique<TEmailMappingRoutines>(nullptr, FW);
        // The system gets a bare pointer to the mapping routines, which therefore have to outlive
        // it.
        FSystem = std::make_unique<TMailReceiveEmailSystem>(FW, FMapping.get());
        // The prefixes let a test tell by a line's text which of the two events reported it, for
        // example by searching for "error: ".
        FSystem->SetOnStatusEvent([this](const QString &AMessage) { Report(QStringLiteral("status: ") + AMessage); });
        FSystem->SetOnErrorEvent([this](const QString &AMessage) { Report(QStringLiteral("error: ") + AMessage); });
    }

    void TearDown() override
    {
        // Needed for a test that left early at a failed ASSERT with its threads still running;
        // they have to end before the objects they use are destroyed.
        if (FSystem)
            FSystem->Finish();
        // The system goes before the mapping routines it points to.
        FSystem.reset();
        FMapping.reset();
        // The interval is shared by the whole process, so the test value must not stay behind for
        // other fixtures.
        TReceiveEmailSystemThread::SetSyncIntervalForTesting(0);
        DataCacheDatabase::TearDown();
    }

    void Report(const QString &ALine)
    {
        // Receive threads can report while the main thread reads the lines, so both sides take
        // this lock.
        std::lock_guard guard(FLinesLock);
        FLines.append(ALine);
    }

    // Returns a copy made under the lock, so that a caller can walk through the lines while new
    // ones are still being added.
    QStringList Lines()
    {
        std::lock_guard guard(FLinesLock);
        return FLines;
    }

    // Counts lines, not occurrences: a line that holds the text twice counts once. The search is
    // for a part of the line, so a short text such as "Loaded " also matches every longer form of
    // it.
    int LinesContaining(const QString &AText)
    {
        int count = 0;
        for (const QString &line : Lines())
            count += line.contains(AText) ? 1 : 0;
        return count;
    }

    // Writes an enabled receive account for the local server and returns its id. The scripted
    // servers accept the password "secret", so passing another one produces a refused login.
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
        // The row carries login and password encrypted, so plain text has to go through the
        // settings cipher first.
        account.SetAuthLogin(EncryptSettingsString(QStringLiteral("office")));
        account.SetAuthPassword(EncryptSettingsString(APassword));
        account.SetIsEnabled(true);
        return WriteLocally(*accounts, account, ttInsert, nullptr);
    }

    /// Changes the cached account as the account editor does: a copy of the row written locally.
    void UpdateAccount(qint64 AID, const std::function<void(TDBC_SyncedEmailAccountRecord &)> &AChange)
    {
        // The inner block lets go of the cached row before the change is made and announced; only
        // the copy is altered.
        std::unique_ptr<TSQL_Record> copy;
        {
            IDBC_CacheRecord<TDBC_SyncedEmailAccountRecord> row
                = FW->GetDBC<TDBC_SyncedEmailAccounts>()->GetRecordIntf(AID);
            // A failed ASSERT leaves only this helper, not the calling test, which then goes on
            // with the account unchanged.
            ASSERT_TRUE(row);
            copy = row->GetCopy();
        }
        auto &account = static_cast<TDBC_SyncedEmailAccountRecord &>(*copy);
        AChange(account);
        // This is what makes the running system learn of the change; without it the altered copy
        // would have no effect.
        account.NotifyDBC_Update(nullptr);
    }

    Variant Value(const QString &ASql) { return FW->sqlGetValueOrNull(*FW->CreateQuery(), ASql); }
    qint64 StoredCount() { return Value(QStringLiteral("SELECT COUNT(*) FROM EE_EMAILS")).ToInt64(); }
    // Counts the ids the system holds in memory, unlike StoredCount, which asks the table. New
    // messages are compared with the ids in memory, so a test that depends on a message being
    // known has to wait for this one.
    qint64 StoredCountCached() { return FSystem->SyncedMsgIdList().Count(); }
    // Ordered by row id, so the list also shows in which order the messages were stored.
    QStringList StoredMsgIds()
    {
        QStringList ids;
        FW->sqlIterate(*FW->CreateQuery(), QStringLiteral("SELECT EE_MESSAGE_MSGID FROM EE_EMAILS ORDER BY EE_ID"),
            [&](TSQL_Query &ARow) { ids << ARow.FieldByName(QStringLiteral("EE_MESSAGE_MSGID")).Value().ToString(); });
        return ids;
    }

    /// Serves the main thread (account changes arrive there) until the predicate holds.
    static bool WaitUntil(const std::function<bool()> &APredicate) { return RunEventLoopUntil(APredicate, kWaitMsec); }

    // Points to the workstation returned by NewWorkstation; the fixture does not delete it.
    TDBC_Factory *FW = nullptr;
    std::unique_ptr<TEmailMappingRoutines> FMapping;
    std::unique_ptr<TMailReceiveEmailSystem> FSystem;
    std::mutex FLinesLock;
    QStringList FLines;
};

// A listing reads "INBOX 6": the mailbox and the first UID asked for. The space added to the name
// keeps "INBOX" from matching a longer name that starts with it, and the comparison is
// case-sensitive, so "inbox" is counted apart.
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
    // Each message covers one case: 1 is ordinary, 2 has no Message-ID, 3 has a Delivery-date but
    // no Date, and 4 has no date at all.
    data->Change([](TestPop3Data &d) {
        d.Messages = {{1, TestMailMessage("one", "<one@example.org>")}, {2, TestMailMessage("no id", "")},
            {3,
                "From: sender@example.org\r\nSubject: three\r\nMessage-ID: <three@example.org>\r\n"
                "Delivery-date: Wed, 4 Mar 2026 08:00:00 +0000\r\n\r\nthree\r\n"},
            {4, "From: sender@example.org\r\nSubject: four\r\nMessage-ID: <four@example.org>\r\n\r\nfour\r\n"}};
    });
    TestMailServer server(TestPop3Script(data));
    const qint64 account = AddAccount(TEmailReceiveServerPortType::rptPOP3, server.Port());

    FSystem->Start();
    // One account is polled by one pass after the other, so a third session means that the second
    // has run too and had its chance to fetch something twice.
    ASSERT_TRUE(WaitUntil([&] { return data->Read().Sessions >= 3; })) << Lines().join('\n').toStdString();
    FSystem->Finish();

    EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join('\n').toStdString();
    EXPECT_EQ(data->Read().Retrieved, (QList<int> {1, 2, 3, 4})); // later sessions fetch headers only
    const QStringList ids = StoredMsgIds();
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(ids[0], QStringLiteral("<one@example.org>"));
    // The made-up id depends only on the account, the mailbox (empty for POP3) and the server's id
    // of the message. It therefore comes out the same in each session, and message 2 is recognised
    // without an id of its own.
    EXPECT_EQ(ids[1], StableMessageIdForMessageWithoutId(account, QString(), QStringLiteral("uid-2")));
    EXPECT_EQ(ids[2], QStringLiteral("<three@example.org>"));
    // Exactly one pass may report the four messages as new; the passes after it report 0 new out
    // of the same 4.
    EXPECT_EQ(LinesContaining(QStringLiteral("office@example.org >> EmailAccountID=%1 >> Synced 4 new messages "
                                             "from 4 total emails")
                                  .arg(account)),
        1);
    EXPECT_GE(LinesContaining(QStringLiteral("Synced 0 new messages from 4 total emails")), 1);
    const auto sendTime = [&](const char *AMsgId) {
        return Value(
            QStringLiteral("SELECT DATE_FORMAT(EE_MESSAGE_SEND_TIMESTAMP_UTC, '%Y-%m-%d %H:%i') FROM EE_EMAILS "
                           "WHERE EE_MESSAGE_MSGID='%1'")
                .arg(QLatin1String(AMsgId)));
    };
    EXPECT_EQ(sendTime("<one@example.org>").ToString(), QStringLiteral("2026-03-03 09:15"));
    EXPECT_EQ(sendTime("<three@example.org>").ToString(), QStringLiteral("2026-03-04 08:00")); // Delivery-date
    // Without any date header the time stays NULL; the time of receipt is not put in its place.
    EXPECT_TRUE(sendTime("<four@example.org>").IsNull());
    EXPECT_EQ(Value(QStringLiteral("SELECT EE_SYNC_EMAIL_ACCOUNT_ID FROM EE_EMAILS WHERE EE_MESSAGE_MSGID="
                                   "'<one@example.org>'"))
                  .ToInt64(),
        account);
    // POP3 knows no mailboxes, so the column stays NULL; the IMAP test below expects "INBOX"
    // there.
    EXPECT_TRUE(
        Value(QStringLiteral("SELECT EE_MAILBOX_NAME FROM EE_EMAILS WHERE EE_MESSAGE_MSGID='<one@example.org>'"))
            .IsNull());
    // Mapped to the user whose address sent it.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EE_USER_EMAILS WHERE USER_ID=3")).ToInt64(), 4);
    EXPECT_TRUE(Lines().contains(QStringLiteral("status: Started.")));
    EXPECT_TRUE(Lines().contains(QStringLiteral("status: Email syncing thread aborted.")));
    // Finish reports only after the threads have reported their end, so no line may follow this
    // one.
    EXPECT_EQ(Lines().last(), QStringLiteral("status: Finished."));
}

TEST_F(ReceiveEmailSystemDb, Pop3MessageWithAHugeGroupHeaderIsStored)
{
    // 60,000 group openers: 120 KB of "g:" that once nested the address parser beyond the stack.
    const QByteArray hostile = "From: sender@example.org\r\nTo: " + QByteArray(60000 * 2, ':').replace("::", "g:")
        + "\r\nSubject: groups\r\nMessage-ID: <groups@example.org>\r\n\r\nbody\r\n";
    ASSERT_GE(hostile.size(), 120000);
    auto data = std::make_shared<TestShared<TestPop3Data>>();
    data->Change([&](TestPop3Data &d) {
        // The ordinary second message shows that the pass goes on after the large header.
        d.Messages = {{1, hostile}, {2, TestMailMessage("after", "<after@example.org>")}};
    });
    TestMailServer server(TestPop3Script(data));
    AddAccount(TEmailReceiveServerPortType::rptPOP3, server.Port());
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return data->Read().Sessions >= 2; })) << Lines().join('\n').toStdString();
    FSystem->Finish();
    EXPECT_EQ(
        StoredMsgIds(), (QStringList {QStringLiteral("<groups@example.org>"), QStringLiteral("<after@example.org>")}));
    EXPECT_EQ(Value(QStringLiteral("SELECT EE_SUBJECT FROM EE_EMAILS WHERE EE_MESSAGE_MSGID='<groups@example.org>'"))
                  .ToString(),
        QStringLiteral("groups"));
}

TEST_F(ReceiveEmailSystemDb, Pop3MessageThatBreaksTheConnectionBlocksNoOther)
{
    auto data = std::make_shared<TestShared<TestPop3Data>>();
    data->Change([](TestPop3Data &d) {
        d.Messages = {{1, TestMailMessage("poisoned", "<poisoned@example.org>")},
            {2, TestMailMessage("two", "<two@example.org>")}, {3, TestMailMessage("three", "<three@example.org>")},
            {4, TestMailMessage("four", "<four@example.org>")}};
        // The connection breaks whenever message 1 or 3 is retrieved, so messages 2 and 4 each
        // stand behind a breaking one.
        d.BreakingRetr = {1, 3};
    });
    TestMailServer server(TestPop3Script(data));
    const qint64 account = AddAccount(TEmailReceiveServerPortType::rptPOP3, server.Port());
    const auto status = [&](const char *AColumn) {
        return Value(QStringLiteral("SELECT %1 FROM EE_SYNC_EMAIL_ACCOUNTS WHERE EA_ID=%2")
                         .arg(QLatin1String(AColumn))
                         .arg(account));
    };
    FSystem->Start();
    // After three failed passes each is skipped and no longer fetched.
    ASSERT_TRUE(WaitUntil([&] { return LinesContaining(QStringLiteral("; 2 skipped (see the log)")) >= 2; }))
        << Lines().join('\n').toStdString();
    FSystem->Finish();

    EXPECT_EQ(
        StoredMsgIds(), (QStringList {QStringLiteral("<two@example.org>"), QStringLiteral("<four@example.org>")}));
    // The first pass tries all four; 2 and 4 are stored, so the second and third pass try only 1
    // and 3. After that nothing is retrieved any more, although further passes ran.
    EXPECT_EQ(data->Read().Retrieved, (QList<int> {1, 2, 3, 4, 1, 3, 1, 3}));
    EXPECT_EQ(LinesContaining(QStringLiteral("error: office@example.org >> EmailAccountID=%1 >> Synced 2 new messages "
                                             "from 4 total emails; 2 failed (see the log)")
                                  .arg(account)),
        1);
    // Two breaking messages in three passes give 6 lines; a seventh would mean that a skipped
    // message was tried again.
    EXPECT_EQ(LinesContaining(QStringLiteral("Error retrieving email message body: ")), 6);
    EXPECT_EQ(LinesContaining(QStringLiteral("(message <poisoned@example.org>, failed pass 3 of 3)")), 1);
    EXPECT_EQ(LinesContaining(QStringLiteral("error: office@example.org >> EmailAccountID=%1 >> The email message "
                                             "<poisoned@example.org> failed 3 passes and is skipped from now on")
                                  .arg(account)),
        1);
    // The row shows the latest pass. Skipped messages keep the error flag set even though that
    // pass itself had no new failure, so the account does not look complete.
    EXPECT_EQ(status("EA_LAST_SYNCED_STATUS").ToString(),
        QStringLiteral("Synced 0 new messages from 4 total emails; 2 skipped (see the log)"));
    EXPECT_EQ(status("EA_LAST_SYNCED_ERROR").ToInt64(), 1);
    EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join('\n').toStdString();
}

TEST_F(ReceiveEmailSystemDb, Pop3RefusedLoginShowsOnTheAccountRow)
{
    auto data = std::make_shared<TestShared<TestPop3Data>>();
    TestMailServer server(TestPop3Script(data));
    // The system starts normally with the wrong password; the refusal shows only when the receive
    // thread connects.
    const qint64 account = AddAccount(TEmailReceiveServerPortType::rptPOP3, server.Port(), QStringLiteral("wrong"));
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return LinesContaining(QStringLiteral("Error connecting to POP3")) >= 1; }));
    FSystem->Finish();
    const QString status
        = Value(QStringLiteral("SELECT EA_LAST_SYNCED_STATUS FROM EE_SYNC_EMAIL_ACCOUNTS WHERE EA_ID=%1").arg(account))
              .ToString();
    EXPECT_TRUE(
        status.startsWith(QStringLiteral("Error connecting to POP3 server for account \"office@example.org\": ")))
        << status.toStdString();
    // The status is readable in the account row, so the password must not appear in it.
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
            {"Archive", 3, true, {{9, TestMailMessage("one again", "<one@example.org>")}}, "Archive "}};
    });
    TestMailServer server(TestImapScript(data));
    const qint64 account = AddAccount(TEmailReceiveServerPortType::rptIMAP4, server.Port());

    FSystem->Start();
    // Both mailboxes have to reach three listings, so that each has been through at least one
    // later pass before the first ids are compared.
    ASSERT_TRUE(WaitUntil([&] {
        const TestImapData now = data->Read();
        return CountListings(now, "INBOX") >= 3 && CountListings(now, "Archive") >= 3;
    })) << Lines().join('\n').toStdString();
    const QStringList firstIds = StoredMsgIds();
    // Four messages on the server, but two share an id: "one", the one without an id, and "five"
    // remain.
    EXPECT_EQ(firstIds.size(), 3);
    // For IMAP the made-up id is built from the mailbox name and the UID, here INBOX and 2.
    EXPECT_TRUE(firstIds.contains(StableMessageIdForMessageWithoutId(account, "INBOX", "2")));

    // UIDVALIDITY changes: the mailbox is listed from its start again, and only the new message is fetched.
    const int bodiesBefore = data->Read().BodyFetches.size();
    const int listingsBefore = CountListings(data->Read(), "INBOX");
    data->Change([](TestImapData &d) {
        d.Mailboxes[0].UidValidity = 8;
        // Message "one" moves from UID 1 to 3 and has to be recognised by its Message-ID. The
        // message without an id keeps UID 2, so its made-up id stays the same as well.
        d.Mailboxes[0].Messages[0].Uid = 3;
        d.Mailboxes[0].Messages.append({6, TestMailMessage("six", "<six@example.org>")});
    });
    // Three more listings, since one may already have been under way with the old UIDVALIDITY when
    // the data changed.
    ASSERT_TRUE(WaitUntil([&] { return CountListings(data->Read(), "INBOX") >= listingsBefore + 3; }));
    FSystem->Finish();

    const TestImapData seen = data->Read();
    EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join('\n').toStdString();
    EXPECT_EQ(seen.BodyFetches.size(), bodiesBefore + 1);
    EXPECT_EQ(seen.BodyFetches.last(), QByteArray("INBOX 6"));
    // Full listing, incremental ones from UIDNEXT 6; after the change a full one again, then from 7.
    QList<QByteArray> inbox;
    // Repeated equal listings are folded into one, because their number depends on timing; what
    // counts is the sequence of starting UIDs.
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
        // The third value is false here: the server announces no UIDNEXT, so there is no point
        // from which a later pass could go on.
        d.Mailboxes = {
            {"INBOX", 7, false, {{1, TestMailMessage("one", "<one@example.org>")}, {2, TestMailMessage("no id", "")}}}};
    });
    TestMailServer server(TestImapScript(data));
    AddAccount(TEmailReceiveServerPortType::rptIMAP4, server.Port());
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return CountListings(data->Read(), "INBOX") >= 3; }));
    FSystem->Finish();
    const TestImapData seen = data->Read();
    // Every listing starts at UID 1, yet the two bodies are fetched only once, because the listed
    // messages are recognised as stored.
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
            d.Mailboxes[0].Messages.append(
                {uid, TestMailMessage("m", "<" + QByteArray::number(uid) + "@example.org>")});
        // Only the first listing is refused, and only after it has returned two of the four
        // messages.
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
    // UID 2 is listed a second time, being the start of the second listing, but its body is not
    // fetched again.
    EXPECT_EQ(seen.BodyFetches, (QList<QByteArray> {"INBOX 1", "INBOX 2", "INBOX 3", "INBOX 4"}));
    EXPECT_EQ(StoredCount(), 4);
}

TEST_F(ReceiveEmailSystemDb, ImapDownloadsThatBreakOffAreFetchedAgainWhileTheRestIsStored)
{
    auto data = std::make_shared<TestShared<TestImapData>>();
    data->Change([](TestImapData &d) {
        d.Mailboxes = {{"INBOX", 7, true, {}}};
        for (quint32 uid = 1; uid <= 4; ++uid)
            d.Mailboxes[0].Messages.append(
                {uid, TestMailMessage("m", "<" + QByteArray::number(uid) + "@example.org>")});
        // UID 2 breaks off in a batch, alone at once after it, and at the next pass; UID 4 always.
        d.CutBodyFetches = {{2, 3}, {4, 1000}};
    });
    TestMailServer server(TestImapScript(data));
    AddAccount(TEmailReceiveServerPortType::rptIMAP4, server.Port());
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] {
        return StoredCount() == 3 && LinesContaining(QStringLiteral("message UID 4 (<4@example.org>)")) >= 3;
    })) << Lines().join('\n').toStdString();
    FSystem->Finish();

    // UID 2 comes last because it is stored only in the third pass; 1 and 3 were already stored in
    // the first.
    EXPECT_EQ(StoredMsgIds(), (QStringList {"<1@example.org>", "<3@example.org>", "<2@example.org>"}));
    const TestImapData seen = data->Read();
    // Fetched whole at the third pass; the one that always breaks off keeps being tried.
    EXPECT_EQ(seen.BodyFetches.count("INBOX 2"), 4);
    EXPECT_GE(seen.BodyFetches.count("INBOX 4"), 3);
    // One line for each failed pass, not for each cut: the two cuts of the first pass share a line
    // and the second pass adds the other.
    EXPECT_EQ(LinesContaining(QStringLiteral("message UID 2 (<2@example.org>)")), 2);
    // Reported once, at the third pass, although the message goes on failing.
    EXPECT_EQ(
        LinesContaining(QStringLiteral("message UID 4 (<4@example.org>) of mailbox \"INBOX\" broke off in 3 passes")),
        1);
    EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join('\n').toStdString();
}

TEST_F(ReceiveEmailSystemDb, ImapStoresAMessageOfAHundredMegabytes)
{
    QByteArray raw
        = "From: Sender <sender@example.org>\r\nTo: office@example.org\r\nSubject: large\r\n"
          "Message-ID: <large@example.org>\r\nDate: Tue, 3 Mar 2026 10:15:00 +0100\r\nMIME-Version: 1.0\r\n"
          "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
          "See the attachment.\r\n--b\r\nContent-Type: application/octet-stream\r\n"
          "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"large.bin\"\r\n\r\n";
    // A full base64 line of 76 characters, which stand for 57 bytes, plus the line end: 78 bytes
    // at a time.
    const QByteArray line = QByteArray(76, 'A') + "\r\n";
    // Reserving 105 MB up front keeps the loop from copying the growing array again and again.
    raw.reserve(105 << 20);
    while (raw.size() < (100 << 20))
        raw += line;
    raw += "--b--\r\n";
    auto data = std::make_shared<TestShared<TestImapData>>();
    data->Change([&](TestImapData &d) { d.Mailboxes = {{"INBOX", 7, true, {{1, raw}}}}; });
    raw.clear();
    TestMailServer server(TestImapScript(data));
    AddAccount(TEmailReceiveServerPortType::rptIMAP4, server.Port());
    FSystem->Start();
    // Also stops at the first error, so that a failure shows its lines at once instead of after
    // the full wait.
    ASSERT_TRUE(WaitUntil([&] { return StoredCount() == 1 || LinesContaining(QStringLiteral("error:")) > 0; }))
        << Lines().join('\n').toStdString();
    FSystem->Finish();
    EXPECT_EQ(StoredMsgIds(), QStringList {"<large@example.org>"}) << Lines().join('\n').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT EE_SUBJECT FROM EE_EMAILS")).ToString(), QStringLiteral("large"));
}

TEST_F(ReceiveEmailSystemDb, FinishCutsABlockedReadAtOnce)
{
    // Declared before the server, so they are destroyed after it; its session still uses them
    // through the references it captured.
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    // Never greets: the client blocks in its first read (read time-out 300 s).
    TestMailServer server([&](TestMailSession &session) {
        std::unique_lock guard(lock);
        // The limit of 120 seconds lets the session end by itself if the test leaves early and
        // never sets the flag.
        released.wait_for(guard, std::chrono::seconds(120), [&] { return release; });
    });
    AddAccount(TEmailReceiveServerPortType::rptPOP3, server.Port());
    FSystem->Start();
    // Finish must meet a thread that is already connected; called earlier, it would not test the
    // blocked read.
    ASSERT_TRUE(WaitUntil([&] { return server.Connections() >= 1; }));
    FSystem->Finish(); // returns only once every receive thread has ended
    {
        std::lock_guard guard(lock);
        EXPECT_FALSE(release); // the server was still silent: the abort, not a time-out, ended the read
        release = true;
    }
    // Lets the server's session end at once instead of running out its 120 seconds.
    released.notify_all();
    EXPECT_EQ(Lines().last(), QStringLiteral("status: Finished."));
}

TEST_F(ReceiveEmailSystemDb, StartTwiceRunsOneLoopAndFinishWithoutStartIsSilent)
{
    TMailReceiveEmailSystem idle(FW, nullptr);
    QStringList idleLines;
    idle.SetOnStatusEvent([&](const QString &AMessage) { idleLines << AMessage; });
    // Nothing was started, so there is no end to report either.
    idle.Finish();
    EXPECT_TRUE(idleLines.isEmpty());

    FSystem->Start();
    // The second call must neither report a start nor load the stored ids again.
    FSystem->Start();
    // With no account there is nothing to poll, so the loading of the ids is the sign that the
    // loop runs.
    ASSERT_TRUE(WaitUntil([&] { return LinesContaining(QStringLiteral("Loaded 0 messages in 00:00:")) == 1; }));
    FSystem->Finish();
    EXPECT_EQ(LinesContaining(QStringLiteral("Started.")), 1);
    EXPECT_EQ(LinesContaining(QStringLiteral("Loaded ")), 1);
}

TEST_F(ReceiveEmailSystemDb, TestConnectionOutcomes)
{
    auto data = std::make_shared<TestShared<TestPop3Data>>();
    TestMailServer pop3(TestPop3Script(data));
    auto imapData = std::make_shared<TestShared<TestImapData>>();
    TestMailServer imap(TestImapScript(imapData));
    // One row for each outcome: accepted and refused logins for both protocols, where the refusal
    // has to carry the server's own words, and a port type that names no protocol.
    struct TCase {
        TEmailReceiveServerPortType Type;
        quint16 Port;
        const char *Password;
        bool Result;
        const char *Message;
    } cases[] = {
        {TEmailReceiveServerPortType::rptPOP3, pop3.Port(), "secret", true, "Your email account settings are correct."},
        {TEmailReceiveServerPortType::rptIMAP4, imap.Port(), "secret", true,
            "Your email account settings are correct."},
        {TEmailReceiveServerPortType::rptPOP3, pop3.Port(), "wrong", false, "invalid login"},
        {TEmailReceiveServerPortType::rptIMAP4, imap.Port(), "wrong", false, "AUTHENTICATIONFAILED"},
        {TEmailReceiveServerPortType::rptNone, pop3.Port(), "secret", false, "Invalid receive server port type: 0"},
    };
    auto *accounts = FW->GetDBC<TDBC_SyncedEmailAccounts>();
    for (const TCase &c : cases) {
        // The record is never written: TestConnection is static and works on the values it is
        // handed, so unsaved settings can be tried without a running system.
        std::unique_ptr<TDBC_Record> row = accounts->CreateDatabaseRecord();
        auto &account = static_cast<TDBC_SyncedEmailAccountRecord &>(*row);
        account.SetAllValuesToDefault();
        account.SetReceiveServerPortType(EmailReceiveServerPortTypeToInt(c.Type));
        account.SetReceiveServerAddress(QStringLiteral("127.0.0.1"));
        account.SetReceiveServerPort(c.Port);
        account.SetConnSecurity(csNone);
        account.SetAuthLogin(EncryptSettingsString(QStringLiteral("office")));
        account.SetAuthPassword(EncryptSettingsString(QLatin1String(c.Password)));
        QString message;
        EXPECT_EQ(TMailReceiveEmailSystem::TestConnection(account, message), c.Result) << c.Message;
        EXPECT_TRUE(message.contains(QLatin1String(c.Message))) << message.toStdString();
        // The refused password must not turn up in the message shown to the user.
        EXPECT_FALSE(message.contains(QLatin1String("wrong"))) << message.toStdString();
    }
}

TEST_F(ReceiveEmailSystemDb, AMessageThatCannotBeStoredIsNotFetchedAgain)
{
    // The id is 1,114 characters long (1,100 plus 14 for the rest), which makes storing the
    // message fail.
    const QByteArray longId = "<" + QByteArray(1100, 'x') + "@example.org>";
    auto data = std::make_shared<TestShared<TestImapData>>();
    data->Change([&](TestImapData &d) {
        // Without UIDNEXT each pass lists both messages again, so only the list of bad ids keeps
        // the first from being fetched every time.
        d.Mailboxes = {{"INBOX", 7, false,
            {{1, TestMailMessage("too long", longId)}, {2, TestMailMessage("fine", "<fine@example.org>")}}}};
    });
    TestMailServer server(TestImapScript(data));
    AddAccount(TEmailReceiveServerPortType::rptIMAP4, server.Port());
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return CountListings(data->Read(), "INBOX") >= 3; }));
    FSystem->Finish();
    EXPECT_EQ(data->Read().BodyFetches, (QList<QByteArray> {"INBOX 1", "INBOX 2"}));
    EXPECT_EQ(StoredMsgIds(), QStringList {QStringLiteral("<fine@example.org>")});
    EXPECT_TRUE(FSystem->BadMsgIdList().Has(QString::fromLatin1(longId)));
    // The failure is reported in the first pass only; the later ones pass over the message
    // silently.
    EXPECT_EQ(LinesContaining(QStringLiteral("error: Error processing the email message with MsgID=") + longId), 1);
    EXPECT_EQ(LinesContaining(QStringLiteral(" Saved=0, Mapped=0")), 1);
}

TEST_F(ReceiveEmailSystemDb, NothingIsFetchedWhileTheStoredIdsCannotBeLoaded)
{
    auto data = std::make_shared<TestShared<TestPop3Data>>();
    data->Change([](TestPop3Data &d) { d.Messages = {{1, TestMailMessage("one", "<one@example.org>")}}; });
    TestMailServer server(TestPop3Script(data));
    AddAccount(TEmailReceiveServerPortType::rptPOP3, server.Port());
    // With the table gone, the ids of the stored messages cannot be read, and without them every
    // message would look new.
    Exec(QStringLiteral("RENAME TABLE EE_EMAILS TO EE_EMAILS_AWAY"));
    FSystem->Start();
    // The second error shows that loading is tried again rather than given up.
    ASSERT_TRUE(WaitUntil([&] { return LinesContaining(QStringLiteral("error: ")) >= 2; }));
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(LinesContaining(QStringLiteral("Loaded ")), 0);
    Exec(QStringLiteral("RENAME TABLE EE_EMAILS_AWAY TO EE_EMAILS"));
    // The system recovers by itself once the table is back; it is not started again.
    ASSERT_TRUE(WaitUntil([&] { return data->Read().Sessions >= 2; }));
    FSystem->Finish();
    EXPECT_EQ(LinesContaining(QStringLiteral("Loaded 0 messages in ")), 1);
    EXPECT_EQ(StoredCount(), 1);
}

TEST_F(ReceiveEmailSystemDb, AccountTurnedFromPop3ToImapGetsAnImapThread)
{
    auto pop3Data = std::make_shared<TestShared<TestPop3Data>>();
    pop3Data->Change([](TestPop3Data &d) { d.Messages = {{1, TestMailMessage("one", "<one@example.org>")}}; });
    TestMailServer pop3(TestPop3Script(pop3Data));
    auto imapData = std::make_shared<TestShared<TestImapData>>();
    imapData->Change([](TestImapData &d) {
        d.Mailboxes = {{"INBOX", 7, true,
            {{1, TestMailMessage("one", "<one@example.org>")}, {2, TestMailMessage("two", "<two@example.org>")}}}};
    });
    TestMailServer imap(TestImapScript(imapData));
    const qint64 id = AddAccount(TEmailReceiveServerPortType::rptPOP3, pop3.Port());
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return pop3Data->Read().Sessions >= 1 && StoredCountCached() >= 1; }));

    // Type and port change in one write, so no thread sees the new protocol with the old port.
    UpdateAccount(id, [&](TDBC_SyncedEmailAccountRecord &AAccount) {
        AAccount.SetReceiveServerPortType(EmailReceiveServerPortTypeToInt(TEmailReceiveServerPortType::rptIMAP4));
        AAccount.SetReceiveServerPort(imap.Port());
    });

    ASSERT_TRUE(WaitUntil([&] { return CountListings(imapData->Read(), "INBOX") >= 2; }))
        << Lines().join('\n').toStdString();
    FSystem->Finish();
    // The POP3 thread ends itself when it finds the changed type; the text has to match the
    // reported line letter for letter.
    EXPECT_EQ(LinesContaining(QStringLiteral("EmailAccountID=%1 >> Account is not POP3 - exitting").arg(id)), 1);
    EXPECT_EQ(imapData->Read().BodyFetches, QList<QByteArray> {"INBOX 2"}); // one@ was stored over POP3
    EXPECT_EQ(StoredCount(), 2);
}

TEST_F(ReceiveEmailSystemDb, DisabledAccountLosesItsThreadAtOnce)
{
    auto data = std::make_shared<TestShared<TestPop3Data>>();
    TestMailServer server(TestPop3Script(data));
    const qint64 id = AddAccount(TEmailReceiveServerPortType::rptPOP3, server.Port());
    // Overrides the short interval from SetUp and has to come before Start, so that the thread
    // goes into its first wait with the long one.
    TReceiveEmailSystemThread::SetSyncIntervalForTesting(600000);
    FSystem->Start();
    ASSERT_TRUE(WaitUntil([&] { return data->Read().Sessions >= 1; }));
    UpdateAccount(id, [](TDBC_SyncedEmailAccountRecord &AAccount) {
        // Only the usage changes; the row's enabled flag stays true, so the usage alone has to be
        // enough to end the thread.
        AAccount.SetAccountUsage(EmailAccountUsageToInt(TEmailAccountUsage::auDisabled));
    });
    // The thread waits 10 minutes between passes: only the change listener can end it before that.
    ASSERT_TRUE(WaitUntil([&] { return FSystem->ReceiveThreadCount() == 0; }));
    FSystem->Finish();
    EXPECT_EQ(data->Read().Sessions, 1);
}

namespace {

// Builds the same kind of database but gives its tables version 100, which the receive system
// refuses to work with.
class ReceiveEmailSystemOldDb : public DataCacheDatabase
{
protected:
    int TablesVersion() const override { return 100; }
};

} // namespace

TEST_F(ReceiveEmailSystemOldDb, DatabaseAtVersion100StartsNoThread)
{
    // The mail engine is registered in the test because this fixture has no set-up of its own.
    RegisterMailEngine();
    TDBC_Factory &factory = NewWorkstation();
    factory.Connect();
    QStringList lines;
    TMailReceiveEmailSystem system(&factory, nullptr);
    system.SetOnStatusEvent([&](const QString &AMessage) { lines << AMessage; });
    system.Start();
    EXPECT_EQ(system.ReceiveThreadCount(), 0);
    system.Finish();
    // Start was called, so Finish reports its end even though no thread ran; a system that was
    // never started stays silent.
    EXPECT_EQ(lines,
        (QStringList {QStringLiteral("Failed to run - database version too old: 100"), QStringLiteral("Finished.")}));
}

// The system is not started here: the test calls the claiming methods directly, as receive threads
// that meet the same message at the same time would.
TEST_F(ReceiveEmailSystemDb, OneThreadAtATimeMayStoreAMessageId)
{
    const QString id = QStringLiteral("<shared@example.org>");
    // As long as the stored ids are unknown, no claim is granted, since the message might already
    // be in the table.
    EXPECT_FALSE(FSystem->ClaimMsgId(id)); // the stored ids are not loaded yet
    FSystem->LoadSyncedMsgIdList(false);

    std::atomic<int> winners {0};
    std::vector<std::thread> threads;
    // Eight threads ask for the same id and nobody releases it meanwhile, so exactly one may win
    // whatever the order.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { winners += FSystem->ClaimMsgId(id) ? 1 : 0; });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(winners.load(), 1);

    // The id joins the stored ones before the claim is released; the other way round, another
    // thread could claim it in between and store the message twice.
    FSystem->AddToSyncedMsgIdList(id, 5);
    FSystem->ReleaseMsgId(id);
    EXPECT_FALSE(FSystem->ClaimMsgId(id)); // stored
    // An id that failed for good is refused in the same way as a stored one.
    FSystem->AddToBadMsgIdList(QStringLiteral("<bad@example.org>"));
    EXPECT_FALSE(FSystem->ClaimMsgId(QStringLiteral("<bad@example.org>")));
    // A fresh id is still granted, so the refusals above come from the lists and not from a system
    // that refuses everything.
    EXPECT_TRUE(FSystem->ClaimMsgId(QStringLiteral("<new@example.org>")));
}
