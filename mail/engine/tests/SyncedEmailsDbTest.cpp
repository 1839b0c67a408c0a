/*
 * Tests stored and unsent e-mails, their links to customers and users, and the receive accounts,
 * against real tables. Messages are built in memory by one helper, turned into records and
 * inserted; the tests then compare raw SQL values with what the controllers return. Links are
 * flagged as removed rather than erased, and several tests depend on the difference between a
 * flagged, a missing and a purged link. Some writes run on pool threads, so those tests wait for
 * the controller before reading. The listing test needs a running event loop to receive its rows.
 */
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"
#include "mail/engine/ClassDBC_UnsentEmails.h"
#include "mail/engine/ClassSQL_EmailMappingRoutines.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/engine/MailEngineRegistration.h"
#include "security/ClassDBC_Users.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Each test starts with its own set of tables, so counts without a WHERE clause see only rows the
// test, or SetUp, has put there.
class SyncedEmailsDb : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        RegisterMailEngine();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        DataCacheDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(
            {QStringLiteral("EE_EMAILS"), QStringLiteral("EE_CUSTOMER_EMAILS"), QStringLiteral("EE_USER_EMAILS"),
                QStringLiteral("TT_USERS"), QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_CUSTOMER_ASSOCIATES"),
                QStringLiteral("TT_EMAILS_OUTGOING"), QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS"),
                QStringLiteral("EE_SEND_EMAIL_ACCOUNTS")},
            TablesVersion());
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN, USER_EMAIL) VALUES (3, 'Carl', 1, 1, 0, 'carl', ' Carl@Example.org '), "
                            "(4, 'Other', 1, 1, 0, 'other', NULL)"));
        FW = &NewWorkstation();
        FW->Connect();
        FEmails = FW->GetDBC<TDBC_SyncedEmails>();
    }

    // Builds the row from the message and inserts it. With AddBody false the body column stays
    // NULL, which gives the body test its failing case.
    qint64 Store(TExtEmailMessage &AMessage, bool AddBody = true)
    {
        std::unique_ptr<TDBC_SyncedEmailRecord> row
            = TDBC_SyncedEmailRecord::CreateFromEmailMessage(*FW, AMessage, AddBody);
        // Times are counted in days, so .5 is noon. A fixed value keeps the rows independent of
        // the clock.
        row->SetSendTimeStamps(46000.5, 46000.5);
        return WriteLocally(*FEmails, *row, ttInsert, nullptr);
    }

    Variant Value(const QString &ASql) { return FW->sqlGetValueOrNull(*FW->CreateQuery(), ASql); }

    // Returns an owning pointer because the link and delete calls take over the list they are
    // given.
    static std::unique_ptr<TStdUniqueIdList> IdList(std::initializer_list<qint64> AIds)
    {
        auto list = std::make_unique<TStdUniqueIdList>(8, true);
        for (qint64 id : AIds)
            list->TryAdd(id);
        return list;
    }

    // Shows every link of a customer, including removed ones, as "id:flag" pairs, for example "1:0
    // 2:1" when mail 1 is linked and mail 2 was removed. Sorting by id makes the text comparable;
    // no links at all gives an empty string.
    QString CustomerLinks(qint64 ACustomerID)
    {
        QStringList rows;
        FW->sqlIterate(*FW->CreateQuery(),
            QStringLiteral("SELECT EE_ID, CE_DELETED FROM EE_CUSTOMER_EMAILS WHERE CUSTOMER_ID=%1 ORDER BY EE_ID")
                .arg(ACustomerID),
            [&](TSQL_Query &ARow) {
                rows.append(QStringLiteral("%1:%2")
                                .arg(ARow.FieldByName(QStringLiteral("EE_ID")).Value().ToInt64())
                                .arg(ARow.FieldByName(QStringLiteral("CE_DELETED")).Value().ToInt64()));
            });
        return rows.join(QLatin1Char(' '));
    }

    TDBC_Factory *FW = nullptr;
    TDBC_SyncedEmails *FEmails = nullptr;
};

/// Records a load of rows and a counted value.
struct TUnsentListener {
    void OnChange(const TDBC_MonitorTransaction &AMt)
    {
        if (AMt.TransactionType == ttLoadItem) {
            // A record of another type would give a null pointer here; it is listed as "?" so that
            // the comparison of subjects fails instead of the test crashing.
            auto *row = dynamic_cast<TDBC_UnsentEmailRecord *>(AMt.DatabaseRecord);
            Subjects << (row ? row->GetEmailSubject() : QStringLiteral("?"));
            // The condition as a whole selects 1 or 0, so this counts rows that arrived with a
            // body.
            BodiesLoaded += row && !row->GetEmailBody().IsNull() ? 1 : 0;
        } else if (AMt.TransactionType == ttLoadFinish) {
            // Marks the end of the load. Without it an early check could mistake a partial list
            // for the full one.
            Finished = true;
        }
    }
    void OnCount(const Variant &AValue) { Count = AValue.ToInt64(); }

    QStringList Subjects;
    int BodiesLoaded = 0;
    bool Finished = false;
    // A count of 0 is a valid answer, so -1 stands for "no value received yet".
    qint64 Count = -1;
};

// The holder owns the message and the returned pointer is valid only as long as the holder keeps
// it; reusing a holder destroys the previous message. The subject becomes part of the message id,
// so different subjects give different ids.
TExtEmailMessage *NewMessage(std::unique_ptr<TExtEmailMessage> &AHolder, const QString &ASubject)
{
    AHolder = std::make_unique<TExtEmailMessage>();
    AHolder->SetSender(0, QStringLiteral("Ann"), QStringLiteral("ann@example.com"));
    AHolder->SetToRecipients(QStringLiteral("Bob <bob@example.org>, carl@example.org"));
    AHolder->SetSubject(ASubject);
    AHolder->SetHtmlBody(QStringLiteral("<p>Dear Bob,</p><p>the return is filed.</p>"));
    AHolder->GetIdMessage().MessageId = QStringLiteral("id-") + ASubject + QStringLiteral("@example.com");
    return AHolder.get();
}

} // namespace

TEST_F(SyncedEmailsDb, StoredMessageReadsBackWithItsColumns)
{
    std::unique_ptr<TExtEmailMessage> holder;
    TExtEmailMessage &message = *NewMessage(holder, QStringLiteral("Return"));
    const qint64 id = Store(message);
    ASSERT_GT(id, 0);

    EXPECT_EQ(Value(QStringLiteral("SELECT EE_FROM FROM EE_EMAILS WHERE EE_ID=%1").arg(id)).ToString(),
        QStringLiteral("Ann <ann@example.com>"));
    // Several recipients end up in one column, separated by a comma and a blank, with the display
    // name kept where there is one.
    EXPECT_EQ(Value(QStringLiteral("SELECT EE_TO FROM EE_EMAILS WHERE EE_ID=%1").arg(id)).ToString(),
        QStringLiteral("Bob <bob@example.org>, carl@example.org"));
    // A message without Cc recipients stores NULL, not an empty string.
    EXPECT_TRUE(Value(QStringLiteral("SELECT EE_CC FROM EE_EMAILS WHERE EE_ID=%1").arg(id)).IsNull());
    // The text column is derived from the HTML body: the two paragraphs become two lines with an
    // empty line between them.
    EXPECT_EQ(Value(QStringLiteral("SELECT EE_BODY_TXT FROM EE_EMAILS WHERE EE_ID=%1").arg(id)).ToString(),
        QStringLiteral("Dear Bob,\r\n\r\nthe return is filed."));
    // The id was set without angle brackets; the stored column has them.
    EXPECT_EQ(Value(QStringLiteral("SELECT EE_MESSAGE_ID FROM EE_EMAILS WHERE EE_ID=%1").arg(id)).ToString(),
        QStringLiteral("<id-Return@example.com>"));

    Variant body;
    bool zipped = false;
    // The body comes back as a variant together with a flag telling whether it is zipped, and the
    // loader has to match that flag.
    FEmails->GetEmailBody(id, true, body, zipped);
    ASSERT_TRUE(zipped);
    TExtEmailMessage back;
    back.LoadFromBlobVariantZipped(body);
    // Comparing the whole inner message shows that zipping, storing and loading lose nothing that
    // its equality covers.
    EXPECT_EQ(back.GetIdMessage(), message.GetIdMessage());

    std::unique_ptr<TExtEmailMessage> second;
    const qint64 noBody = Store(*NewMessage(second, QStringLiteral("Empty")), false);
    // Without the require flag a NULL body is an acceptable answer and no exception is raised.
    FEmails->GetEmailBody(noBody, false, body, zipped);
    EXPECT_TRUE(body.IsNull());
    // The two failures differ: a NULL body is an error only when a body is required, while an
    // unknown id is an error even when it is not.
    struct Case {
        qint64 Id;
        bool Require;
        const char *Message;
    } cases[] = {
        {noBody, true, "Cannot retrieve email from database: Email body is NULL in TDBC_SyncedEmails.GetEmailBody"},
        {999, false, "Cannot retrieve email from database: Email not found by EmailID=999"},
    };
    for (const Case &c : cases) {
        try {
            FEmails->GetEmailBody(c.Id, c.Require, body, zipped);
            // Reached only if no exception was thrown, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.Message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
    }
}

TEST_F(SyncedEmailsDb, LinksAreRevivedInsertedRemovedAndPurged)
{
    std::unique_ptr<TExtEmailMessage> h1, h2, h3;
    const qint64 a = Store(*NewMessage(h1, QStringLiteral("a")));
    const qint64 b = Store(*NewMessage(h2, QStringLiteral("b")));
    const qint64 c = Store(*NewMessage(h3, QStringLiteral("c")));

    // Mails a and b are linked to customer 5, then b is unlinked. Its row stays with the flag set
    // to 1, which is what the next link call has to revive.
    FEmails->LinkEmailsToCustomer(IdList({a, b}), nullptr, 5);
    FEmails->UnlinkEmailsFromCustomer(IdList({b}), nullptr, 5);
    EXPECT_EQ(CustomerLinks(5), QStringLiteral("%1:0 %2:1").arg(a).arg(b));
    // One linked, one removed, one new: nothing, revived, inserted.
    FEmails->LinkEmailsToCustomer(IdList({a, b, c}), nullptr, 5);
    EXPECT_EQ(CustomerLinks(5), QStringLiteral("%1:0 %2:0 %3:0").arg(a).arg(b).arg(c));
    // Customer 0 asks whether the mail is linked to any customer, whereas 6 asks for that one
    // only; b belongs to 5, so the answers differ.
    EXPECT_TRUE(FEmails->IsCustomerEmail(b, 0));
    EXPECT_FALSE(FEmails->IsCustomerEmail(b, 6));

    // Linking to another customer moves the mail: the link to 5 is flagged as removed and a live
    // one to 6 appears.
    FEmails->LinkEmailsToAnotherCustomer(IdList({a}), nullptr, 6);
    EXPECT_EQ(CustomerLinks(5), QStringLiteral("%1:1 %2:0 %3:0").arg(a).arg(b).arg(c));
    EXPECT_TRUE(FEmails->IsCustomerEmail(a, 6));

    // The user links are inserted by hand, among them one to mail 999, which does not exist, to
    // give the purge a link with no mail behind it.
    FW->sqlExec(QStringLiteral(
        "INSERT INTO EE_USER_EMAILS (USER_ID, EE_ID, UE_DELETED) VALUES (7, %1, 0), (7, %2, 0), (7, 999, 0)")
                    .arg(b)
                    .arg(c));
    EXPECT_TRUE(FEmails->IsUserEmail(c, 7));
    // The mails are only flagged as deleted, as the count by flag shows, but their links stop
    // counting at once for users and customers alike.
    FEmails->DeleteEmails(IdList({b, c}), nullptr);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EE_EMAILS WHERE EE_DELETED=1")).ToInt64(), 2);
    EXPECT_FALSE(FEmails->IsUserEmail(c, 7));
    EXPECT_FALSE(FEmails->IsCustomerEmail(b, 5));

    // Customer links of b and c make 2; user links of b, c and the nonexistent 999 make 3. The
    // links of a are kept because its mail is live.
    EXPECT_EQ(FEmails->DeleteOrphanLinks(),
        QStringLiteral("Cleaned 2 orphaned client email links and 3 orphaned user email links."));
    // A second run finds nothing and returns an empty text, not a sentence with zeros.
    EXPECT_EQ(FEmails->DeleteOrphanLinks(), QString());
    // The removed link of a survives the purge: what decides is the state of the mail, not the
    // flag on the link.
    EXPECT_EQ(CustomerLinks(5), QStringLiteral("%1:1").arg(a));
}

TEST_F(SyncedEmailsDb, MappingLinksClientsAndUsersByAddressOnce)
{
    // Each customer covers one way of matching: 10 has a list with a blank and other case, 11 the
    // plain address, 14 an address with a display name in the second column. Customer 12 is
    // deleted and must be passed over. Customer 13 is flagged as deleted too, but has no address
    // of its own and is reached through an associate.
    Exec(QStringLiteral(
        "INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_DELETED, CUSTOMER_TP_EMAIL, CUSTOMER_SP_EMAIL) VALUES "
        "(10, 0, ' BOB@example.org, other@x.org', NULL), (11, 0, 'bob@example.org', ''), "
        "(12, 1, 'carl@example.org', NULL), (13, 1, NULL, NULL), (14, 0, NULL, 'Dora <dora@x.org>')"));
    Exec(
        QStringLiteral("INSERT INTO TT_CUSTOMER_ASSOCIATES (CUSTOMER_ID, ASSOC_EMAIL) VALUES (13, 'ann@example.com')"));
    std::unique_ptr<TExtEmailMessage> holder;
    TExtEmailMessage &message = *NewMessage(holder, QStringLiteral("Mapped"));
    // Dora appears only as Bcc, so customer 14 can be found only if blind recipients are mapped as
    // well.
    message.GetIdMessage().Bcc = {{QString(), QStringLiteral("dora@x.org")}};
    const qint64 id = Store(message);

    TEmailMappingRoutines mapping(nullptr, FW);
    mapping.MapEmailMessage(&message); // table code new: nothing
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EE_CUSTOMER_EMAILS")).ToInt64(), 0);

    // Gives the message the id and table of its stored row, which the links need; before this the
    // same call did nothing.
    message.SetEmailMessageID(id, TEmailTableCode::etcSynced);
    mapping.MapEmailMessage(&message);
    // Bob's address leads to 10 and 11, the sender's to 13 through the associate, and the Bcc to
    // 14. Exactly one live link is expected for each.
    for (qint64 customer : {10, 11, 13, 14})
        EXPECT_EQ(CustomerLinks(customer), QStringLiteral("%1:0").arg(id)) << customer;
    EXPECT_EQ(CustomerLinks(12), QString());
    // Carl matches although his stored address has blanks and a capital letter. The count of 1
    // below shows that the user without an address was not linked.
    EXPECT_TRUE(FEmails->IsUserEmail(id, 3));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EE_USER_EMAILS")).ToInt64(), 1);

    // A link staff removed stays removed when the mail is mapped again.
    FEmails->UnlinkEmailFromCustomer(nullptr, 10, id);
    mapping.MapEmailMessage(&message);
    EXPECT_EQ(CustomerLinks(10), QStringLiteral("%1:1").arg(id));
    // Four links before and four after: mapping again must not add a second row, neither for the
    // live links nor for the removed one.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EE_CUSTOMER_EMAILS")).ToInt64(), 4);
}

TEST_F(SyncedEmailsDb, UnsentMailKeepsMessageSettingsAndTimes)
{
    auto *unsent = FW->GetDBC<TDBC_UnsentEmails>();
    std::unique_ptr<TExtEmailMessage> holder;
    TExtEmailMessage &message = *NewMessage(holder, QStringLiteral("Later"));
    message.SetOwnerUserID(3);
    message.EmailTemplateID = 8;
    message.SendEmailAccountID = 2;
    // The text ends with a line break here but is expected back without it, so trailing line ends
    // do not survive the round trip.
    message.SendEmailAccountIniText = QStringLiteral("[Email]\r\nServer=smtp.example.com\r\n");
    // The fractions are times of day: .375 is 9:00, .5 is noon and .25 is 6:00. Three different
    // values would reveal columns that were swapped.
    message.ScheduledTimeStampLocal = 46010.375;
    message.SentTimeStampLocal = 46009.5;
    message.SetErrorMessage(QStringLiteral("Connection refused"), 46009.25);

    std::unique_ptr<TDBC_Record> row = unsent->CreateDatabaseRecord();
    auto &record = static_cast<TDBC_UnsentEmailRecord &>(*row);
    record.ReadFromEmailMessage(message, true);
    const qint64 id = WriteLocally(*unsent, record, ttInsert, nullptr);
    EXPECT_EQ(unsent->GetUnsentEmailCount(), 1);
    EXPECT_TRUE(Value(QStringLiteral("SELECT EMAIL_CC FROM TT_EMAILS_OUTGOING")).IsNull());

    const std::unique_ptr<TExtEmailMessage> back = unsent->GetUnsentEmail(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetIdMessage(), message.GetIdMessage());
    // Table code and id are not part of the message as built here; they are set on loading so that
    // the message knows its row.
    EXPECT_EQ(back->EmailTableCode(), TEmailTableCode::etcUnsent);
    EXPECT_EQ(back->EmailMessageID(), id);
    EXPECT_EQ(back->OwnerUserID(), 3);
    EXPECT_EQ(back->EmailTemplateID, 8);
    EXPECT_EQ(back->SendEmailAccountID, 2);
    EXPECT_EQ(back->SendEmailAccountIniText, QStringLiteral("[Email]\r\nServer=smtp.example.com"));
    EXPECT_EQ(back->GetErrorMessage(), QStringLiteral("Connection refused"));
    // Times go through the server's zone with the measured clock delta: equal within seconds.
    constexpr double seconds = 5.0 / 86400;
    EXPECT_NEAR(back->ScheduledTimeStampLocal, 46010.375, seconds);
    EXPECT_NEAR(back->SentTimeStampLocal, 46009.5, seconds);
    EXPECT_TRUE(back->IsScheduled());
    // An unknown id gives a null pointer, not an exception, so callers have to test the result.
    EXPECT_FALSE(unsent->GetUnsentEmail(999));

    // An unsent row can be turned into a stored-mail record without being written as one; the
    // empty Cc stays NULL and the body is marked as zipped.
    const std::unique_ptr<TDBC_SyncedEmailRecord> shown = record.CreateSyncedEmailRecord();
    EXPECT_TRUE(shown->GetValueByIndex(FEmails->IDX_EE_CC).IsNull());
    EXPECT_TRUE(shown->GetBoolOrFalseByIndex(FEmails->IDX_EE_BODY_ZIPPED));
    EXPECT_EQ(shown->GetSubject(), QStringLiteral("Later"));

    // The result tells whether there was something to remove.
    EXPECT_FALSE(unsent->RemoveUnsentEmail(nullptr, 999));
    EXPECT_TRUE(unsent->RemoveUnsentEmail(nullptr, id));
    // The row may still be going away on another thread, so the count is read only after the
    // controller has finished.
    unsent->WaitFor();
    EXPECT_EQ(unsent->GetUnsentEmailCount(), 0);
}

TEST_F(SyncedEmailsDb, TaskProjectAndProblemLinksKeepTheBody)
{
    std::unique_ptr<TExtEmailMessage> holder;
    const qint64 id = Store(*NewMessage(holder, QStringLiteral("Linked")));
    // The body is taken as hex text before the links change. The last check compares it again,
    // because an update of a link column must leave the rest of the row as it was.
    const QString body = Value(QStringLiteral("SELECT HEX(EE_BODY) FROM EE_EMAILS WHERE EE_ID=%1").arg(id)).ToString();

    TDBC_SyncedEmailRecord::SetEmailProjectID(*FW, id, 4, nullptr, nullptr); // forked
    FEmails->WaitFor();
    EXPECT_EQ(FEmails->GetEmailProjectID(id), 4);
    // The function argument supplies the task that goes with the problem: it returns 9, and the
    // mail then reports problem 6 and task 9.
    TDBC_SyncedEmailRecord::SetEmailProblemID(
        *FW, id, 6, [] { return quint64(9); }, nullptr, nullptr);
    FEmails->WaitFor();
    EXPECT_EQ(FEmails->GetEmailProblemID(id), 6);
    EXPECT_EQ(FEmails->GetEmailTaskID(id), 9);
    // Setting 0 removes the link, and the column has to become NULL rather than hold a zero. The
    // project set earlier must not be affected.
    TDBC_SyncedEmailRecord::SetEmailTaskID(*FW, id, 0, nullptr, nullptr);
    FEmails->WaitFor();
    EXPECT_TRUE(Value(QStringLiteral("SELECT EE_TASK_ID FROM EE_EMAILS WHERE EE_ID=%1").arg(id)).IsNull());
    EXPECT_EQ(FEmails->GetEmailProjectID(id), 4);
    EXPECT_EQ(Value(QStringLiteral("SELECT HEX(EE_BODY) FROM EE_EMAILS WHERE EE_ID=%1").arg(id)).ToString(), body);
}

TEST_F(SyncedEmailsDb, ReceiveAccountsKeepEncipheredSettingsInTheirText)
{
    auto *accounts = FW->GetDBC<TDBC_SyncedEmailAccounts>();
    // Both accounts are switched on and differ only in usage and address, so a difference in the
    // stored rows comes from those two values.
    auto write = [&](qint32 AUsage, const QString &AAddress) {
        std::unique_ptr<TDBC_Record> row = accounts->CreateDatabaseRecord();
        auto &account = static_cast<TDBC_SyncedEmailAccountRecord &>(*row);
        account.SetAllValuesToDefault();
        account.SetAccountUsage(AUsage);
        account.SetEmailAddress(AAddress);
        account.SetReceiveServerAddress(QStringLiteral("imap.example.com"));
        account.SetAuthLogin(EncryptSettingsString(QStringLiteral("inbox")));
        account.SetAuthPassword(EncryptSettingsString(QStringLiteral("s3cret")));
        account.SetIsEnabled(true);
        return WriteLocally(*accounts, account, ttInsert, nullptr);
    };
    const qint64 receive = write(2, QStringLiteral("  Inbox@Example.com "));
    // Usage 0 overrides the enabled flag set in the lambda: the column is expected to hold 0.
    const qint64 disabled = write(0, QString());
    EXPECT_EQ(Value(QStringLiteral("SELECT EA_ACCOUNT_EMAIL FROM EE_SYNC_EMAIL_ACCOUNTS WHERE EA_ID=%1").arg(receive))
                  .ToString(),
        QStringLiteral("Inbox@Example.com"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT EA_ENABLED FROM EE_SYNC_EMAIL_ACCOUNTS WHERE EA_ID=%1").arg(disabled)).ToInt64(),
        0);
    const QString text
        = Value(QStringLiteral("SELECT EA_ACCOUNT_RECORD FROM EE_SYNC_EMAIL_ACCOUNTS WHERE EA_ID=%1").arg(receive))
              .ToString();
    // The password is enciphered a second time for the comparison, which works only as long as the
    // same input gives the same text. A cipher with a random part would need another check here.
    EXPECT_TRUE(text.contains(QLatin1String("AuthPassword=") + EncryptSettingsString(QStringLiteral("s3cret"))));
    EXPECT_FALSE(text.contains(QLatin1String("s3cret")));

    // Only one of the two accounts is listed, since the one with usage 0 does not receive.
    const std::unique_ptr<TSQL_Table> list = accounts->GetSyncedEmailAccountList(TEmailAccountUsage::auReceive);
    ASSERT_EQ(list->GetCount(), 1);
    auto *copy = dynamic_cast<TDBC_SyncedEmailAccountRecord *>(list->GetItem(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetEmailAccountID(), receive);
    // The list item has to carry the whole settings record, not just the id, as the clear password
    // can be obtained from it.
    EXPECT_EQ(copy->RecordBody().GetAuthPasswordDecrypted(), QStringLiteral("s3cret"));
    EXPECT_TRUE(copy->CanReceive());
    EXPECT_FALSE(copy->CanSend());

    // The status is reduced to one line with single blanks. The false marks this as no error.
    accounts->UpdateAccountStatus(QStringLiteral("  Synced\r\n 3   new "), false, receive);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT EA_LAST_SYNCED_STATUS FROM EE_SYNC_EMAIL_ACCOUNTS WHERE EA_ID=%1").arg(receive))
            .ToString(),
        QStringLiteral("Synced 3 new"));
}

TEST(SyncedEmailRecord, IconMask)
{
    // The result combines bits: 11 is 8 + 2 + 1. The second argument, which is 0 here, accounts
    // for the missing 4, as the next line shows by setting only that one.
    EXPECT_EQ(TDBC_SyncedEmailRecord::GetIconMask(true, 0, 3, 4), 11);
    EXPECT_EQ(TDBC_SyncedEmailRecord::GetIconMask(false, 1, 0, 0), 4);
}

TEST_F(SyncedEmailsDb, UnsentMailListsWithoutBodiesAndCounts)
{
    auto *unsent = FW->GetDBC<TDBC_UnsentEmails>();
    for (const QString &subject : {QStringLiteral("First"), QStringLiteral("Second")}) {
        TExtEmailMessage message;
        message.SetSubject(subject);
        message.SetTextBody(QStringLiteral("body of ") + subject);
        // These messages have no sender and no recipients, so the list must cope with rows that
        // are mostly empty.
        message.SentTimeStampLocal = 46009.5;
        std::unique_ptr<TDBC_Record> row = unsent->CreateDatabaseRecord();
        static_cast<TDBC_UnsentEmailRecord &>(*row).ReadFromEmailMessage(message, true);
        WriteLocally(*unsent, *row, ttInsert, nullptr);
    }
    TUnsentListener listener;
    // Rows and count arrive through callbacks later on, in no order the test relies on, which is
    // why the wait below asks for both.
    unsent->SendToListener(TDBC_MonitorListener(&listener, &TUnsentListener::OnChange));
    unsent->SendToConsumer_Counter(TDBC_ValueConsumer(&listener, &TUnsentListener::OnCount));
    ASSERT_TRUE(RunEventLoopUntil([&] { return listener.Finished && listener.Count >= 0; }, 30000));
    // The listener lives on the stack and the callbacks point to it, so it is unsubscribed before
    // it goes out of scope.
    FW->Unsubscribe(&listener);
    // Sorted because the order of arrival is not part of what is tested.
    listener.Subjects.sort();
    EXPECT_EQ(listener.Subjects, (QStringList {QStringLiteral("First"), QStringLiteral("Second")}));
    // Both messages have a text body, so 0 means that the list load left the bodies out.
    EXPECT_EQ(listener.BodiesLoaded, 0);
    EXPECT_EQ(listener.Count, 2);
}
