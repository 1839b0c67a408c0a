/*
 * Drives the outgoing mail queue against a test database and scripted SMTP servers on this
 * machine, and checks where each mail ends up. A test first points the default settings or an
 * account text at a server, then queues mail directly, through a session's scheduler or by posting
 * an audit record. It pumps the event loop until the queue is empty or an error appears, and reads
 * the outcome from the server's mailbox, the queued record or the tables. A queue record held by a
 * test keeps the sender from starting a cycle, so records are kept in short scopes. Other tests
 * cover the choice of sender, the deletion of send accounts and the settings test mail.
 */
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "mail/engine/ClassDBC_EmailTemplates.h"
#include "mail/engine/ClassDBC_OutgoingEmails.h"
#include "mail/engine/ClassDBC_SendEmailAccounts.h"
#include "mail/engine/ClassDBC_UnsentEmails.h"
#include "mail/engine/ClassSendEmailAccountRecord.h"
#include "mail/engine/ClassSendEmailSystem.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/engine/SystemMessageMail.h"
#include "mail/engine/tests/MailSendDbTestSupport.h"
#include "security/ClassDBC_UserActions.h"
#include "security/ClassDBC_Users.h"
#include "security/DBC_UserActionRecord.h"
#include "security/SystemEmailMessages.h"
#include "sql/session/SQL_FrameWorkSession.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"
#include "testsupport/TestSmtpScript.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Adds the queue and its polling helpers to the connected database fixture. The helpers pump the
// event loop instead of sleeping, and their waits return a bool so that the test body itself can
// assert on them.
class OutgoingEmailsDb : public MailSendDatabase
{
protected:
    void SetUp() override
    {
        MailSendDatabase::SetUp();
        // A failed assertion or a skip in the base set-up only leaves that function, and
        // FFrameWork may then still be null. Without this check the next line would dereference
        // it.
        if (IsSkipped() || HasFatalFailure())
            return;
        FQueue = FFrameWork->GetDBC<TDBC_OutgoingEmails>();
    }

    // Builds a mail to Ann, whose address is that of user 1, so a sent mail can be linked to her.
    // The body is derived from the subject. With no account text the mail depends on the
    // connection's default settings.
    static std::unique_ptr<TExtEmailMessage> Message(const QString &ASubject, const QString &AAccountText = {})
    {
        auto message = std::make_unique<TExtEmailMessage>();
        message->SetSender(0, QStringLiteral("Office"), QStringLiteral("office@example.test"));
        message->SetToRecipients(QStringLiteral("Ann <ann@example.test>"));
        message->SetSubject(ASubject);
        message->SetTextBody(QStringLiteral("Body of ") + ASubject);
        message->SendEmailAccountIniText = AAccountText;
        return message;
    }

    int QueueCount() { return FQueue->GetRecordCount(); }
    // Cuts each subject out of the raw mail text, in the order the mailbox holds the mails, which
    // the tests take as the order of delivery. It decodes nothing, so it suits short ASCII
    // subjects that stay on one line.
    QStringList Subjects(const TestSmtpMailbox &AMailbox) const
    {
        QStringList subjects;
        for (const TestSmtpMail &mail : AMailbox.Mails()) {
            // The 9 is the length of "Subject: ". With the header at 0 and the subject Third, the
            // line end is found at 14, so the call is mid(9, 14 - 0 - 9), which yields the five
            // letters.
            const qsizetype at = mail.Data.indexOf("Subject: ");
            subjects.append(QString::fromUtf8(mail.Data.mid(at + 9, mail.Data.indexOf("\r\n", at) - at - 9)));
        }
        return subjects;
    }
    /// The queued mail's error, or "-" once it has left the queue.
    QString ErrorOf(qint64 AID)
    {
        // The record is held only for this call. A test can therefore poll this from the event
        // loop without blocking the sender between two looks.
        IDBC_CacheRecord<TDBC_OutgoingEmailRecord> record = FQueue->GetRecordIntf(AID);
        return record ? record->GetErrorMessage() : QStringLiteral("-");
    }
    // Idle does not mean empty: a mail that failed stays in the queue while the sender rests.
    // Tests that expect delivery check QueueCount() or the mailbox as well.
    bool WaitIdle()
    {
        return RunEventLoopUntil([&] { return FQueue->IsIdle(); }, 30000);
    }
    /// Lets a running cycle end, then runs one more and waits for its end.
    bool RunCycle()
    {
        // Waiting first keeps the wake-up apart from a cycle already under way, so what the test
        // sees afterwards comes from a cycle that began after its own changes.
        if (!WaitIdle())
            return false;
        FQueue->WakeUpSender();
        return WaitIdle();
    }
    /// Makes the mail's failure older than the retry age.
    void AgeFailure(qint64 AID)
    {
        // The assertion below ends only this helper, not the calling test. The record is released
        // on return, so the cycle that follows can start.
        IDBC_CacheRecord<TDBC_OutgoingEmailRecord> record = FQueue->GetRecordIntf(AID);
        ASSERT_TRUE(record);
        TExtEmailMessage &message = *record->EmailMessage();
        // Timestamps count in days and a day has 1440 minutes, so 2.0 / 1440 moves the failure
        // back two minutes, past the retry age of one minute. The error text is written back
        // unchanged.
        message.SetErrorMessage(message.GetErrorMessage(), message.GetErrorTimestamp() - 2.0 / 1440);
    }

    // Borrowed from the framework object, which has to outlive its use; null until SetUp has
    // succeeded.
    TDBC_OutgoingEmails *FQueue = nullptr;
};

} // namespace

// Each server has a mailbox of its own, so the mailbox a mail lands in shows which settings were
// used for it. The connection counts show whether mails with the same settings shared a
// connection.
TEST_F(OutgoingEmailsDb, QueuedMailIsSentStoredAndMappedReusingOneConnectionPerSettings)
{
    auto defaultBox = std::make_shared<TestSmtpMailbox>();
    auto accountBox = std::make_shared<TestSmtpMailbox>();
    TestMailServer defaultServer(TestSmtpScript({}, defaultBox));
    TestMailServer accountServer(TestSmtpScript({}, accountBox));
    // The defaults must be in place before the two mails without account text are queued; without
    // usable defaults such a mail goes to the unsent table instead.
    UseDefaultServer(defaultServer.Port());
    TSendEmailAccountRecord account;
    account.FromAddress = QStringLiteral("desk@example.test");
    account.ServerAddress = QStringLiteral("127.0.0.1");
    account.PortSMTP = accountServer.Port();
    account.ConnectionSecurity = csDefault;
    account.AuthenticationLogin = Stored("office");
    account.AuthenticationPassword = Stored("secret");

    qint64 first = 0;
    {
        // The held record keeps the sender from starting its cycle until all three are queued.
        first
            = FQueue->ScheduleEmail(1, Message(QStringLiteral("By account"), SendEmailAccountRecordToIniText(account)));
        IDBC_CacheRecord<TDBC_OutgoingEmailRecord> hold = FQueue->GetRecordIntf(first);
        ASSERT_TRUE(hold);
        EXPECT_EQ(hold->EmailMessage()->EmailTableCode(), TEmailTableCode::etcOutgoing);
        // Queue ids are expected to be consecutive, so nothing else may queue a mail between these
        // calls.
        EXPECT_EQ(FQueue->ScheduleEmail(1, Message(QStringLiteral("Default one"))), first + 1);
        EXPECT_EQ(FQueue->ScheduleEmail(1, Message(QStringLiteral("Default two"))), first + 2);
    }
    // Both conditions are needed. An empty queue alone could be seen before the sender has
    // finished its cycle, and an idle sender alone could be seen before it has started.
    ASSERT_TRUE(RunEventLoopUntil([&] { return QueueCount() == 0 && FQueue->IsIdle(); }, 30000));

    EXPECT_EQ(Subjects(*accountBox), QStringList {QStringLiteral("By account")});
    EXPECT_EQ(Subjects(*defaultBox), (QStringList {QStringLiteral("Default one"), QStringLiteral("Default two")}));
    // The account's connection was dropped before the default one; the two default mails shared theirs.
    EXPECT_EQ(accountServer.Connections(), 1);
    EXPECT_EQ(defaultServer.Connections(), 1);

    // Stored as sent mail with its body and linked to the user whose address it went to.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT EE_SUBJECT FROM EE_EMAILS ORDER BY EE_ID")),
        (QStringList {QStringLiteral("By account"), QStringLiteral("Default one"), QStringLiteral("Default two")}));
    // value(0) gives an empty string when the query returns no row, so a failed query shows as a
    // mismatch instead of an access out of range.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM EE_EMAILS WHERE EE_BODY IS NOT NULL")).value(0),
        QStringLiteral("3"));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM EE_USER_EMAILS WHERE USER_ID=1")).value(0),
        QStringLiteral("3"));
}

// DataAttempts() is a running total over both mails: 1 after the 451, still 1 while the failure is
// young, 2 after ageing, 3 after the 554, still 3 after ageing, and 4 after the refresh.
TEST_F(OutgoingEmailsDb, TransientFailuresAreRetriedPermanentOnesWaitForARefresh)
{
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    TestMailServer server(TestSmtpScript({}, mailbox));
    UseDefaultServer(server.Port());

    // A 4xx: kept with its error, skipped while young, retried once a minute old.
    mailbox->QueueDataReplies({"451 try again later"});
    const qint64 transient = FQueue->ScheduleEmail(1, Message(QStringLiteral("Transient")));
    ASSERT_TRUE(RunEventLoopUntil([&] { return ErrorOf(transient).contains(QStringLiteral("451")); }, 30000));
    // The error can show before the cycle that caused it has ended; RunCycle waits for that end
    // and then runs a full cycle in which the young failure has to be skipped.
    ASSERT_TRUE(RunCycle());
    EXPECT_EQ(mailbox->DataAttempts(), 1);
    AgeFailure(transient);
    ASSERT_TRUE(RunCycle());
    // "-" means that the record has left the queue. The scripted 451 was used up by the first
    // attempt, so the second one was accepted.
    EXPECT_EQ(ErrorOf(transient), QStringLiteral("-"));
    EXPECT_EQ(mailbox->DataAttempts(), 2);
    EXPECT_EQ(Subjects(*mailbox), QStringList {QStringLiteral("Transient")});

    // A 5xx: never retried by age; a settings refresh retries it at once.
    mailbox->QueueDataReplies({"554 rejected for policy reasons"});
    const qint64 permanent = FQueue->ScheduleEmail(1, Message(QStringLiteral("Permanent")));
    ASSERT_TRUE(RunEventLoopUntil([&] { return ErrorOf(permanent).contains(QStringLiteral("554")); }, 30000));
    ASSERT_TRUE(WaitIdle());
    {
        // This scope releases the record before the next cycle is requested; holding it longer
        // would keep the sender from starting.
        IDBC_CacheRecord<TDBC_OutgoingEmailRecord> record = FQueue->GetRecordIntf(permanent);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->IsPermanentFailure());
        // A failed attempt leaves a time on the record too, so a nonzero value here does not mean
        // that the mail was delivered.
        EXPECT_NE(record->GetSentTimeStampLocal(), 0);
    }
    // The same ageing that released the transient failure must have no effect here, which proves
    // that the kind of failure decides and not its age alone.
    AgeFailure(permanent);
    ASSERT_TRUE(RunCycle());
    EXPECT_EQ(mailbox->DataAttempts(), 3);
    EXPECT_TRUE(ErrorOf(permanent).contains(QStringLiteral("554")));
    FQueue->RefreshSmtp();
    ASSERT_TRUE(RunEventLoopUntil([&] { return ErrorOf(permanent) == QStringLiteral("-"); }, 30000));
    EXPECT_EQ(mailbox->DataAttempts(), 4);
}

TEST_F(OutgoingEmailsDb, MailThatCannotBeSentHereGoesToTheUnsentTable)
{
    // No usable default settings and no account text: straight to the unsent-mail table.
    EXPECT_EQ(FQueue->ScheduleEmail(1, Message(QStringLiteral("Later"))), 0);
    // The row is written by worker threads, so both pools are drained before the table is read.
    FFrameWork->GetDBC<TDBC_UnsentEmails>()->ThreadPool()->WaitForThreads();
    FQueue->ThreadPool()->WaitForThreads();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT EMAIL_SUBJECT FROM TT_EMAILS_OUTGOING")),
        QStringList {QStringLiteral("Later")});
    EXPECT_EQ(QueueCount(), 0);

    // A server that refuses the connection leaves the mail queued with the reason; Finish(true) saves it,
    // Finish(false) drops it.
    UseDefaultServer(1);
    const qint64 saved = FQueue->ScheduleEmail(1, Message(QStringLiteral("Saved")));
    // Nothing is expected to listen on port 1, so the connection attempt fails at once and not in
    // the middle of an SMTP dialogue. Only the start of the text is compared, as the rest may
    // differ between systems.
    ASSERT_TRUE(
        RunEventLoopUntil([&] { return ErrorOf(saved).startsWith(QStringLiteral("Error connecting to")); }, 30000))
        << ErrorOf(saved).toStdString();
    // A reload of the controllers keeps the queue.
    FFrameWork->ReloadDBCs();
    // FQueue is not fetched again after the reload, so the controller object itself must survive
    // it along with its queued mail.
    EXPECT_EQ(QueueCount(), 1);
    FQueue->Finish(true);
    EXPECT_EQ(QueueCount(), 0);
    EXPECT_FALSE(FQueue->IsRunning());
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT EMAIL_SUBJECT FROM TT_EMAILS_OUTGOING ORDER BY EMAIL_ID")),
        (QStringList {QStringLiteral("Later"), QStringLiteral("Saved")}));

    // The defaults still point at port 1, so this mail cannot be delivered before Finish is
    // called. The table then has to stay at two rows, Later and Saved.
    FQueue->ScheduleEmail(1, Message(QStringLiteral("Dropped")));
    FQueue->Finish(false);
    EXPECT_EQ(QueueCount(), 0);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_EMAILS_OUTGOING")).value(0), QStringLiteral("2"));
}

TEST_F(OutgoingEmailsDb, SessionSchedulesAListFromTheLastMessageToTheFirst)
{
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    TestMailServer server(TestSmtpScript({}, mailbox));
    UseDefaultServer(server.Port());
    TSQL_FrameWorkSession session(*FFrameWork, uioGUI);
    // The cast and the check after it make sure that the session really supplies the mail engine's
    // implementation, whose ScheduleEmailList is not reached through the general interface here.
    auto *sender = dynamic_cast<TMailSendEmailSystem *>(&session.SendEmailSystem());
    ASSERT_NE(sender, nullptr);

    // An empty list is an error and not a silent success; MessageOf catches the exception and
    // returns its text.
    EXPECT_EQ(MessageOf([&] { sender->ScheduleEmailList({}, false, nullptr); }),
        QStringLiteral("There are no emails to send in TSendEmailSystem.SendEmailList"));
    TExtEmailMessageList list;
    for (const char *subject : {"First", "Second", "Third"})
        list.push_back(Message(QLatin1String(subject)));
    // The list is moved, so the mails belong to the scheduler from here on and the test can follow
    // them only through the mailbox and the queue.
    sender->ScheduleEmailList(std::move(list), false, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return mailbox->Mails().size() == 3 && QueueCount() == 0; }, 30000));
    EXPECT_EQ(
        Subjects(*mailbox), (QStringList {QStringLiteral("Third"), QStringLiteral("Second"), QStringLiteral("First")}));
}

// Shows how far macros are filled. SYSTEM_MESSAGE is put into the body, and the #NOTE# it brings
// along is replaced by the NOTE value. The #NOTE# inside that value stays as text, so filling does
// not run on endlessly.
TEST_F(OutgoingEmailsDb, AuditMailsAreQueuedThroughTheSessionsSchedulerAndDelivered)
{
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    TestMailServer server(TestSmtpScript({}, mailbox));
    UseDefaultServer(server.Port());
    TSQL_FrameWorkSession session(*FFrameWork, uioGUI);
    auto *scheduler = dynamic_cast<ISendEmailScheduler *>(&session.SendEmailSystem());
    ASSERT_NE(scheduler, nullptr);
    // The templates load in the background, and the mail below is composed from one of them, so
    // the load must have ended first.
    FFrameWork->GetDBC<TDBC_EmailTemplates>()->WaitForLoadingToComplete();

    // Composed as the audit records compose their notifications; the scheduler fills the macros.
    std::unique_ptr<TSystemEmailMessage> audit = TSendEmailSystemHelper::CreateEmailMessageBasedOnTemplate(
        *FFrameWork, QStringLiteral("SystemMessageEmailTemplate"), QStringLiteral("Bob Brown <bob@example.test>"));
    audit->AddMacro(TSystemEmailMacro::Create(
        QStringLiteral("SYSTEM_MESSAGE"), QStringLiteral("Ann closed <b>task #7</b>. #NOTE#"), {}));
    audit->AddMacro(TSystemEmailMacro::Create(QStringLiteral("NOTE"), QStringLiteral("Call &lt;them&gt; #NOTE#"), {}));
    audit->SetSubject(QStringLiteral("Ann closed task #7 #NOTE#"));
    TSystemEmailMessageList list;
    list.push_back(std::move(audit));
    scheduler->ScheduleSystemEmailList(std::move(list), false, nullptr);

    ASSERT_TRUE(RunEventLoopUntil([&] { return mailbox->Mails().size() == 1 && QueueCount() == 0; }, 30000));
    const TestSmtpMail mail = mailbox->Mails().at(0);
    // The envelope carries the bare address; the display name Bob Brown is not part of it.
    EXPECT_EQ(mail.Recipients, (QList<QByteArray> {"<bob@example.test>"}));
    TExtEmailMessage delivered;
    delivered.LoadFromBlobVariantUnzippedEml(Variant(mail.Data));
    // The subject keeps its #NOTE#, as macros are filled in the body only.
    EXPECT_EQ(delivered.GetSubject(), QStringLiteral("Ann closed task #7 #NOTE#"));
    EXPECT_EQ(delivered.GetToRecipientEmails(QStringLiteral(";")), QStringLiteral("bob@example.test"));
    const QString html = delivered.GetHtmlBody(false);
    EXPECT_TRUE(html.contains(QStringLiteral("Ann closed <b>task #7</b>. Call &lt;them&gt; #NOTE#")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("#SYSTEM_MESSAGE#"))) << html.toStdString();
    // The test never sets a sender. This address comes from the default settings and is put in on
    // the way to the queue.
    EXPECT_EQ(delivered.GetSenderEmailAddress(), QStringLiteral("office@example.test"));
}

TEST_F(OutgoingEmailsDb, APostedAuditRecordMailsItsSubscribersThroughTheQueue)
{
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    TestMailServer server(TestSmtpScript({}, mailbox));
    UseDefaultServer(server.Port());
    FFrameWork->GetDBC<TDBC_EmailTemplates>()->WaitForLoadingToComplete();
    {
        // The subscription is set through the cached user record before the action is posted,
        // because the recipients depend on it.
        IDBC_CacheRecord<TDBC_UserRecord> ann = FFrameWork->GetDBC<TDBC_Users>()->GetRecordIntf(1);
        ASSERT_TRUE(ann);
        ann->ResetModified();
        ann->SetIsSubscribeNotifications(true);
        ann->NotifyDBC_Update(nullptr);
    }
    TSQL_FrameWorkSession session(*FFrameWork, uioGUI); // nobody logged in: Ann is not the actor

    // The callback ignores its arguments and returns a fixed word, which makes the reason for the
    // mail easy to find in the delivered text. No customer 5 has to exist for this.
    TDBC_UserActionRecord::Post(
        TDBC_UserActionRecord::Prepare(FFrameWork.get(), TUserActionType::uatCreate, taeCustomer, 5,
            session.GetSessionMutex(),
            [](TUserActionType, TUserActionEntityType, qint64) { return QStringLiteral("Watcher"); }),
        nullptr, nullptr);
    // The record is handled on the controller's worker threads; once they are done, the mail still
    // has to pass through the queue, hence the second wait below.
    FFrameWork->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();

    ASSERT_TRUE(RunEventLoopUntil([&] { return mailbox->Mails().size() == 1 && QueueCount() == 0; }, 30000));
    const TestSmtpMail mail = mailbox->Mails().at(0);
    EXPECT_EQ(mail.Recipients, (QList<QByteArray> {"<ann@example.test>"}));
    TExtEmailMessage delivered;
    delivered.LoadFromBlobVariantUnzippedEml(Variant(mail.Data));
    const QString html = delivered.GetHtmlBody(false);
    EXPECT_TRUE(html.contains(QStringLiteral("Watcher and subscribed to email notifications."))) << html.toStdString();
}

namespace {

/// Writes a send account row through the cache; its id.
qint64 WriteAccount(TDBC_SendEmailAccounts &AAccounts, qint32 AUsage, const QString &AAddress, const QString &AFromName)
{
    std::unique_ptr<TDBC_Record> row = AAccounts.CreateDatabaseRecord();
    auto &account = static_cast<TDBC_SendEmailAccountRecord &>(*row);
    // Defaults come first, since they would otherwise overwrite the values set below.
    account.SetAllValuesToDefault();
    // In these tests a usage of 1 makes an account that can send and 0 a disabled one.
    account.SetAccountUsage(AUsage);
    account.SetEmailAddress(AAddress);
    account.SetSendServerAddress(QStringLiteral("smtp.example.test"));
    account.SetSendServerPort(587);
    // Login and password are stored encrypted, so plain text must not be passed to these setters.
    account.SetAuthLogin(EncryptSettingsString(QStringLiteral("desk")));
    account.SetAuthPassword(EncryptSettingsString(QStringLiteral("pw")));
    account.SetFromName(AFromName);
    account.NotifyDBC_Insert(nullptr);
    // The id is read after the insert, which is what makes it usable for the caller, and before
    // the row object is destroyed.
    return account.GetEmailAccountID();
}

} // namespace

TEST_F(OutgoingEmailsDb, SenderComesFromTheAccountOrFromUserAndDefaults)
{
    auto *accounts = FFrameWork->GetDBC<TDBC_SendEmailAccounts>();
    const qint64 desk = WriteAccount(*accounts, 1, QStringLiteral("desk@example.test"), QStringLiteral("Front Desk"));
    const qint64 off = WriteAccount(*accounts, 0, QStringLiteral("off@example.test"), QStringLiteral("Off"));

    // One way of choosing the sender per entry. DefaultText tells whether the account text is
    // expected to be filled from the default settings; the account's own text is recognised by its
    // id instead.
    struct Case {
        const char *Name;
        qint64 Account;
        bool Defaults;
        QString SenderName;
        QString Address;
        bool DefaultText;
    };
    const Case cases[] = {
        {"account that can send", desk, true, QStringLiteral("Front Desk"), QStringLiteral("desk@example.test"), false},
        {"disabled account, defaults usable", off, true, QStringLiteral("Ann Admin"),
            QStringLiteral("office@example.test"), true},
        {"no account, no defaults: the user's own address", 0, false, QStringLiteral("Ann Admin"),
            QStringLiteral("ann@example.test"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FFrameWork->FrameWorkSettings.EmailAccountSettings
            = c.Defaults ? DefaultSettings(2525) : TSQL_FrameWorkEmailAccountSettings();
        // The queue has to be told of the changed settings in each round, or it could go on with
        // those of the round before. Nothing connects to port 2525, as SetSender only fills in the
        // message.
        FQueue->RefreshSmtp();
        TExtEmailMessage message;
        // A marker that is no valid account text: if it is still there afterwards, SetSender left
        // the field alone, as the case without account and defaults requires.
        message.SendEmailAccountIniText = QStringLiteral("kept");
        FQueue->SetSender(c.Account, 1, message);
        EXPECT_EQ(message.GetSenderName(), c.SenderName);
        EXPECT_EQ(message.GetSenderEmailAddress(), c.Address);
        EXPECT_EQ(message.OwnerUserID(), 1);
        const TSendEmailAccountRecord text = SendEmailAccountRecordFromIniText(message.SendEmailAccountIniText);
        if (c.Account == desk) {
            EXPECT_EQ(text.ServerAddress, QStringLiteral("smtp.example.test"));
            EXPECT_EQ(text.PortSMTP, 587);
        } else if (c.DefaultText) {
            EXPECT_EQ(text.PortSMTP, 2525);
        } else {
            EXPECT_EQ(message.SendEmailAccountIniText, QStringLiteral("kept"));
        }
    }
}

TEST_F(OutgoingEmailsDb, SendAccountsAreDeletedWithTheirAuditRecord)
{
    auto *accounts = FFrameWork->GetDBC<TDBC_SendEmailAccounts>();
    // The capital O is deliberate input: the audit text below is expected to show the address in
    // lower case.
    const qint64 one = WriteAccount(*accounts, 1, QStringLiteral("One@example.test"), {});
    const qint64 two = WriteAccount(*accounts, 1, QStringLiteral("two@example.test"), {});
    const qint64 three = WriteAccount(*accounts, 1, QStringLiteral("three@example.test"), {});
    TSQL_FrameWorkSession session(*FFrameWork, uioGUI);
    session.LoginUser(1);

    TDBC_SendEmailAccountRecord::DeleteSendEmailAccount(*FFrameWork, one, session.GetSessionMutex(), nullptr, nullptr);
    // An unknown id is accepted without an exception and leaves no audit row, which the comparison
    // with exactly three actions confirms.
    TDBC_SendEmailAccountRecord::DeleteSendEmailAccount(*FFrameWork, 9999, session.GetSessionMutex(), nullptr, nullptr);
    TStdUniqueIdList ids(4, true);
    ids.TryAdd(two);
    ids.TryAdd(three);
    // The list is passed by pointer and lives until the end of the test, so it outlasts the work
    // awaited below.
    TDBC_SendEmailAccountRecordTable::DeleteSendEmailAccounts(
        *FFrameWork, &ids, session.GetSessionMutex(), nullptr, nullptr);
    accounts->ThreadPool()->WaitForThreads();
    FFrameWork->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();

    // Deleting only sets a flag: all three rows are still in the table.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT SEA_DELETED FROM EE_SEND_EMAIL_ACCOUNTS ORDER BY SEA_ID")),
        (QStringList {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    QStringList expected;
    for (const auto &[id, address] : {std::pair {one, "one"}, {two, "two"}, {three, "three"}})
        expected.append(
            QStringLiteral("103|27|%1|User #1: \"Ann Admin\" deleted outgoing email account #%1: \"%2@example.test\"")
                .arg(id)
                .arg(QLatin1String(address)));
    QStringList actions
        = QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, ACTION_ENTITY_ID, "
                                     "ACTION_INFO) FROM TT_ACTIONS WHERE ACTION_TYPE=103 ORDER BY ACTION_ENTITY_ID"));
    EXPECT_EQ(actions, expected);
    {
        IDBC_CacheRecord<TDBC_SendEmailAccountRecord> record = accounts->GetRecordIntf(one);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->GetIsDeleted());
        // An account that has never sent anything shows an empty text and not some zero date.
        EXPECT_EQ(record->GetLastSendTimestampAsLocalString(), QString());
    }
    IDBC_CacheRecord<TDBC_SendEmailAccountRecord> record = accounts->GetRecordIntf(two);
    ASSERT_TRUE(record);
    // The send time is set on a copy, so the cached record stays as it is.
    std::unique_ptr<TSQL_Record> copy = record->GetCopy();
    auto &sent = static_cast<TDBC_SendEmailAccountRecord &>(*copy);
    const QDateTime utc(QDate(2026, 6, 1), QTime(12, 0, 0, 250), Qt::UTC);
    // A stored UTC time is the bare date and time of the UTC clock.
    sent.SetValueByIndex(
        accounts->IDX_SEA_LAST_SEND_UTC, Variant::FromDateTime(QDateTimeToDateTime(QDateTime(utc.date(), utc.time()))));
    // The server clock is read to the second, so the workstation's offset from it may shift the text by one.
    const QDateTime shown
        = QDateTime::fromString(sent.GetLastSendTimestampAsLocalString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // fromString gives an invalid value when the text does not match the pattern, so this also
    // checks the format.
    ASSERT_TRUE(shown.isValid());
    // The text drops the 250 milliseconds and the clock offset may add a second, so two seconds
    // are allowed. Comparing with the local time keeps the test independent of the time zone.
    EXPECT_LE(std::abs(shown.secsTo(utc.toLocalTime())), 2);
}

TEST_F(OutgoingEmailsDb, SettingsTestMailUsesTheSystemMessageTemplate)
{
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    TestMailServer server(TestSmtpScript({}, mailbox));
    FFrameWork->FrameWorkSettings.EmailAccountSettings = DefaultSettings(1); // the open connection's: named only
    FFrameWork->FrameWorkSettings.EmailAccountSettings.ServerAddress = QStringLiteral("mail.office.test");
    FFrameWork->GetDBC<TDBC_EmailTemplates>()->WaitForLoadingToComplete();

    // The settings passed here decide the server that is used, while the open connection's
    // settings only supply the name shown in the text. The mail is sent before the call returns,
    // so no event loop is needed.
    SendSettingsTestEmail(*FFrameWork, 1, DefaultSettings(server.Port()), QStringLiteral("office@example.test"),
        QStringLiteral("it@example.test"), QStringLiteral("Your settings are correct!"),
        QStringLiteral("This is a test <email>\r\n\r\nThank you"));
    // This has to be an assertion that stops the test, because first() must not be called on an
    // empty list.
    ASSERT_EQ(mailbox->Mails().size(), 1);
    const TestSmtpMail mail = mailbox->Mails().first();
    EXPECT_EQ(mail.Recipients, QList<QByteArray> {"<it@example.test>"});
    EXPECT_EQ(Subjects(*mailbox), QStringList {QStringLiteral("Your settings are correct!")});
    TExtEmailMessage received;
    received.LoadFromBlobVariantUnzippedEml(Variant(mail.Data));
    EXPECT_EQ(received.GetSenderName(), QStringLiteral("Ann Admin"));
    const QString html = received.GetHtmlBody(false);
    // The plain text is escaped for HTML and each line break becomes one br tag, so the blank line
    // in the input gives two in a row.
    EXPECT_TRUE(html.contains(QStringLiteral("This is a test &lt;email&gt;<br><br>Thank you"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("via mail.office.test by Brindlecove Application"))) << html.toStdString();
    // A leftover # would point to a macro that was not filled. The check covers the whole HTML, so
    // a colour code such as #fff in the template would fail it too.
    EXPECT_FALSE(html.contains(QLatin1Char('#'))) << html.toStdString();
}
