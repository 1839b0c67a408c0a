// Receiving and sending over the wire: against real servers (Dovecot and aiosmtpd) started by
// scripts/mailservers.sh, and a receive account whose server shows a certificate for another host.
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "mail/engine/ClassDBC_OutgoingEmails.h"
#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"
#include "mail/engine/ClassReceiveEmailSystem.h"
#include "mail/engine/ClassSendEmailAccountRecord.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/engine/tests/MailSendDbTestSupport.h"
#include "platform/mailnet/MailConnection.h"
#include "platform/mailnet/Pop3Client.h"
#include "testsupport/TestMailboxScripts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace bcv;
using namespace bcv::test;

namespace {

// Upper limit for a wait on the servers; the waits end earlier once their condition holds.
constexpr int kWaitMsec = 60000;

// A file that cannot be opened reads as empty, so polling a log that does not exist yet simply
// finds no lines.
QByteArray ReadAll(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Accounts and the receive system on the framework object of the sending side's fixture.
class ReceiveOnFrameWorkDb : public MailSendDatabase
{
protected:
    // The receive system holds a plain pointer to the framework object, so it is finished and
    // destroyed before the base class tears its fixture down. A test may already have called
    // Finish itself; the order here also covers a test that left early on a failed assertion.
    void TearDown() override
    {
        if (FReceiver)
            FReceiver->Finish();
        FReceiver.reset();
        // The interval is set through a static function and would otherwise carry over into later
        // tests.
        TReceiveEmailSystemThread::SetSyncIntervalForTesting(0);
        MailSendDatabase::TearDown();
    }

    // Inserts an enabled receive account through the framework's own table class and returns the
    // id of the new row. Call it before StartReceiving, as the tests here do, so that the first
    // pass already finds the account.
    qint64 AddReceiveAccount(TEmailReceiveServerPortType AType, const QString &AHost, quint16 APort,
        TEmailConnSecurity ASecurity, const QString &ALogin, const QString &APassword)
    {
        auto *accounts = FFrameWork->GetDBC<TDBC_SyncedEmailAccounts>();
        std::unique_ptr<TDBC_Record> row = accounts->CreateDatabaseRecord();
        auto &account = static_cast<TDBC_SyncedEmailAccountRecord &>(*row);
        // Must come before the setters, because it would overwrite what they set.
        account.SetAllValuesToDefault();
        account.SetAccountUsage(EmailAccountUsageToInt(TEmailAccountUsage::auReceive));
        account.SetEmailAddress(QStringLiteral("office@example.test"));
        account.SetReceiveServerPortType(EmailReceiveServerPortTypeToInt(AType));
        account.SetReceiveServerAddress(AHost);
        account.SetReceiveServerPort(APort);
        account.SetConnSecurity(ASecurity);
        // Login and password go into the row encrypted, never as plain text.
        account.SetAuthLogin(EncryptSettingsString(ALogin));
        account.SetAuthPassword(EncryptSettingsString(APassword));
        account.SetIsEnabled(true);
        // The insert comes before the id is read, since the id returned below is that of the
        // inserted row.
        account.NotifyDBC_Insert(nullptr);
        return account.GetEmailAccountID();
    }

    // Sets a short sync interval so that several passes fit into one test; the tests rely on later
    // passes to show that nothing is stored twice. Interval and handlers are set before Start, so
    // that no early line is lost.
    void StartReceiving()
    {
        TReceiveEmailSystemThread::SetSyncIntervalForTesting(100);
        FReceiver = std::make_unique<TMailReceiveEmailSystem>(FFrameWork.get());
        FReceiver->SetOnStatusEvent([this](const QString &ALine) { Report(ALine); });
        // The prefix puts errors into the same list as status lines while still letting a test
        // count them apart.
        FReceiver->SetOnErrorEvent([this](const QString &ALine) { Report(QStringLiteral("error: ") + ALine); });
        FReceiver->Start();
    }

    void Report(const QString &ALine)
    {
        // The receive system may report from its own threads while the test reads the list, so
        // both sides take the lock.
        std::lock_guard guard(FLinesLock);
        FLines.append(ALine);
    }
    QStringList Lines()
    {
        // Returns a copy made under the lock, so callers can walk through the lines without
        // holding it.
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

    // Its handlers write to the two members below, which is one more reason for TearDown to
    // destroy it while they still exist.
    std::unique_ptr<TMailReceiveEmailSystem> FReceiver;
    std::mutex FLinesLock;
    QStringList FLines;
};

// Starts real mail servers for each test in a fresh temporary folder and reads their ports, paths
// and login from the env file the start script leaves there. The servers' certificate authority is
// trusted for the length of the test only.
class MailServersSmokeDb : public ReceiveOnFrameWorkDb
{
protected:
    void SetUp() override
    {
        ReceiveOnFrameWorkDb::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked again here before the servers are started.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(FServerDir.isValid());
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral(BCV_MAILSERVERS_SCRIPT), {QStringLiteral("start"), ServerDir()});
        ASSERT_TRUE(script.waitForFinished(60000)) << "scripts/mailservers.sh start did not end";
        // Set before the exit code is looked at, so that a start that failed halfway is stopped as
        // well.
        FStarted = true;
        const QString output = QString::fromUtf8(script.readAll());
        // Exit code 3 skips the test on a developer's machine. With CI set to "true" it falls
        // through to the assertion and fails, so the test cannot silently drop out there.
        if (script.exitCode() == 3 && qEnvironmentVariable("CI") != QLatin1String("true"))
            GTEST_SKIP() << output.toStdString();
        ASSERT_EQ(script.exitCode(), 0) << output.toStdString();
        for (const QByteArray &line : ReadAll(ServerDir() + QStringLiteral("/env")).split('\n')) {
            // Splits at the first "=", so a value may contain more of them. Lines without a name
            // are passed over.
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                FEnv.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        ASSERT_FALSE(Env("MAIL_CA").isEmpty());
        TMailConnection::SetTestTrustedCertificatePem(ReadAll(Env("MAIL_CA")));
    }

    // The receiver ends before the servers do; otherwise it would run into broken connections. The
    // trusted certificate is process-wide and is taken back before the next test.
    void TearDown() override
    {
        if (FReceiver)
            FReceiver->Finish();
        StopServers();
        TMailConnection::SetTestTrustedCertificatePem({});
        ReceiveOnFrameWorkDb::TearDown();
    }

    // Does nothing when TearDown has already stopped the servers. The destructor body runs before
    // the members are destroyed, so the temporary folder still exists when the stop script needs
    // it.
    ~MailServersSmokeDb() override { StopServers(); }

    /// Ends the servers' process group, on every path out of the test.
    void StopServers()
    {
        if (!FStarted)
            return;
        // Cleared before the script runs, so a second call returns at once.
        FStarted = false;
        QProcess::execute(QStringLiteral(BCV_MAILSERVERS_SCRIPT), {QStringLiteral("stop"), ServerDir()});
    }

    QString ServerDir() const { return FServerDir.path() + QStringLiteral("/servers"); }
    QString Env(const char *AName) const { return FEnv.value(QLatin1String(AName)); }
    // A missing or unreadable entry gives port 0.
    quint16 Port(const char *AName) const { return quint16(Env(AName).toUInt()); }

    /// A message file in the maildir's new/ or cur/ folder, written by the test as a delivery agent would.
    void Plant(const char *AFolder, const QString &AFileName, const QByteArray &AMessage)
    {
        const QString dir = Env("MAIL_MAILDIR") + QLatin1Char('/') + QLatin1String(AFolder);
        // Written under a name with a leading dot, which a maildir reader passes over, and renamed
        // once complete. The server thus never picks up half a message.
        QFile file(dir + QStringLiteral("/.") + AFileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        file.write(AMessage);
        file.close();
        ASSERT_TRUE(file.rename(dir + QLatin1Char('/') + AFileName));
    }

    // An empty id leaves the Message-ID header out altogether, which is how the tests get a mail
    // that needs a made-up id.
    static QByteArray Message(const QByteArray &ASubject, const QByteArray &AMsgId)
    {
        QByteArray text = "From: Client <client@example.test>\r\nTo: office@example.test\r\nSubject: " + ASubject
            + "\r\nDate: Tue, 3 Mar 2026 10:15:00 +0100\r\n";
        if (!AMsgId.isEmpty())
            text += "Message-ID: " + AMsgId + "\r\n";
        return text + "\r\nBody of " + ASubject + "\r\n";
    }

    /// The three planted mails: two in new/, one already moved to cur/ without flags, one without a
    /// Message-ID.
    void PlantMail()
    {
        Plant("new", QStringLiteral("1767000000.M1P1.test"), Message("First", "<first@example.test>"));
        // Planted second by file name; the IMAP test counts on this when it expects UID 2 for it.
        Plant("new", QStringLiteral("1767000001.M2P1.test"), Message("No id", {}));
        Plant("cur", QStringLiteral("1767000002.M3P1.test:2,"), Message("Third", "<third@example.test>"));
    }

    /// The maildir's file names (new/ and cur/).
    QStringList MaildirFiles() const
    {
        // The folder name is kept in front, as in "cur/1767000002.M3P1.test:2,", so a failure
        // shows where the file lies.
        QStringList names;
        for (const char *folder : {"new", "cur"})
            for (const QString &name : QDir(Env("MAIL_MAILDIR") + QLatin1Char('/') + QLatin1String(folder))
                                           .entryList(QDir::Files | QDir::NoDotAndDotDot))
                names.append(QLatin1String(folder) + QLatin1Char('/') + name);
        return names;
    }

    /// Lines of Dovecot's log that contain the text.
    QStringList DovecotLog(const QString &AText) const
    {
        // Reads the whole log again on each call, so a wait condition can use it to poll.
        QStringList lines;
        for (const QString &line : QString::fromUtf8(ReadAll(Env("MAIL_DOVECOT_LOG"))).split(QLatin1Char('\n')))
            if (line.contains(AText))
                lines.append(line);
        return lines;
    }

    qint64 AddReceiveAccount(TEmailReceiveServerPortType AType, quint16 APort, TEmailConnSecurity ASecurity)
    {
        // This overload hides the base function of the same name, hence the qualified call.
        return ReceiveOnFrameWorkDb::AddReceiveAccount(
            AType, QStringLiteral("127.0.0.1"), APort, ASecurity, Env("MAIL_LOGIN"), Env("MAIL_PASSWORD"));
    }

    qint64 StoredCount() { return QueryColumn(QStringLiteral("SELECT COUNT(*) FROM EE_EMAILS")).value(0).toLongLong(); }

    /// The planted mail is stored once with its ids; the maildir still holds every file, none trashed and,
    /// unless ASeenByServer, none seen.
    void ExpectStoredOnceAndMailboxUntouched(
        qint64 AAccount, const QString &AMailbox, const QString &ANoIdUid, bool ASeenByServer = false)
    {
        // A mail without a Message-ID is stored under an id worked out from the account, the
        // mailbox and the server's uid, so the expected value is computed the same way.
        QStringList expected {QStringLiteral("<first@example.test>"), QStringLiteral("<third@example.test>"),
            StableMessageIdForMessageWithoutId(AAccount, AMailbox, ANoIdUid)};
        // The query orders by id, and the place of the computed id among the others is not known
        // beforehand.
        expected.sort();
        EXPECT_EQ(
            QueryColumn(QStringLiteral("SELECT EE_MESSAGE_MSGID FROM EE_EMAILS ORDER BY EE_MESSAGE_MSGID")), expected);
        EXPECT_EQ(QueryColumn(QStringLiteral("SELECT EE_SUBJECT FROM EE_EMAILS ORDER BY EE_SUBJECT")),
            (QStringList {QStringLiteral("First"), QStringLiteral("No id"), QStringLiteral("Third")}));
        const QStringList files = MaildirFiles();
        // As many files as were planted: nothing was deleted from the mailbox.
        EXPECT_EQ(files.size(), 3) << files.join(' ').toStdString();
        for (const QString &name : files) {
            // A maildir keeps its flags after ":2,", so "cur/x:2,S" gives "S". A file in new/
            // without that marker gives an empty string and passes both checks. T stands for
            // trashed and S for seen.
            const QString flags = name.section(QStringLiteral(":2,"), 1);
            EXPECT_FALSE(flags.contains(QLatin1Char('T'))) << name.toStdString();
            if (!ASeenByServer)
                EXPECT_FALSE(flags.contains(QLatin1Char('S'))) << name.toStdString();
        }
    }

    QTemporaryDir FServerDir;
    bool FStarted = false;
    QHash<QString, QString> FEnv;
};

// Matches the command that lists a folder, whatever UID it starts from, but not the one that
// fetches message bodies. Counting these lines tells how many passes have run.
const QRegularExpression kListing(QStringLiteral("Command finished: UID FETCH \\d+:\\* \\(UID ENVELOPE FLAGS\\)"));

} // namespace

TEST_F(MailServersSmokeDb, ImapOverImplicitTlsStoresPlantedMailOnceAndOnlyReads)
{
    PlantMail();
    const qint64 account
        = AddReceiveAccount(TEmailReceiveServerPortType::rptIMAP4, Port("MAIL_IMAPS_PORT"), csSSL_ITLS);
    StartReceiving();
    // Three listings of INBOX: the first pass fetched the mail, the later ones found nothing new.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return DovecotLog(QStringLiteral("Command finished: UID FETCH")).filter(kListing).size() >= 3; },
        kWaitMsec))
        << Lines().join('\n').toStdString();
    // Stops the passes first, so that the log and the table no longer change during the checks.
    FReceiver->Finish();

    EXPECT_EQ(LinesContaining(QStringLiteral("error: ")), 0) << Lines().join('\n').toStdString();
    // The three planted messages in one round trip.
    EXPECT_EQ(
        DovecotLog(QStringLiteral("Command finished: UID FETCH")).filter(QStringLiteral("BODY.PEEK[]")).size(), 1);
    // SELECT is in the list because it opens a folder for writing; a client that only reads opens
    // it with EXAMINE. The others change, add or remove mail or folders.
    for (const char *command : {"STORE", "EXPUNGE", "COPY", "MOVE", "SELECT", "APPEND", "DELETE"})
        EXPECT_EQ(DovecotLog(QStringLiteral("Command finished: ") + QLatin1String(command)).size(), 0) << command;
    ExpectStoredOnceAndMailboxUntouched(account, QStringLiteral("INBOX"), QStringLiteral("2"));
}

TEST_F(MailServersSmokeDb, Pop3OverStartTlsStoresPlantedMailOnceAndDeletesNothing)
{
    PlantMail();
    const qint64 account = AddReceiveAccount(TEmailReceiveServerPortType::rptPOP3, Port("MAIL_POP3_PORT"), csSSL_ETLS);
    StartReceiving();
    // Waits for a line that only a later pass can write: all three mails are on the server and
    // none of them is new any more. The first pass has then been completed and its result
    // recognised.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return LinesContaining(QStringLiteral("Synced 0 new messages from 3 total emails")) >= 1; }, kWaitMsec))
        << Lines().join('\n').toStdString();
    FReceiver->Finish();

    EXPECT_EQ(LinesContaining(QStringLiteral("Synced 3 new messages from 3 total emails")), 1)
        << Lines().join('\n').toStdString();
    EXPECT_EQ(LinesContaining(QStringLiteral("error: ")), 0) << Lines().join('\n').toStdString();
    // Dovecot's POP3 logout line counts the deletions: none in any session.
    const QStringList logouts = DovecotLog(QStringLiteral("pop3(")).filter(QStringLiteral("Disconnected"));
    // Without at least one logout line the loop below would check nothing and still pass.
    EXPECT_GE(logouts.size(), 1);
    for (const QString &line : logouts)
        EXPECT_TRUE(line.contains(QStringLiteral("del=0/"))) << line.toStdString();
    // The mail without a Message-ID is stored under its server's UIDL.
    const QString stored
        = QueryColumn(QStringLiteral("SELECT EE_MESSAGE_MSGID FROM EE_EMAILS WHERE EE_SUBJECT='No id'")).value(0);
    // Opened only after the receiver has finished, because a POP3 session locks the mailbox for
    // itself.
    TPop3Client pop3({QStringLiteral("127.0.0.1"), Port("MAIL_POP3S_PORT"), TMailTls::Implicit, Env("MAIL_LOGIN"),
        Env("MAIL_PASSWORD")});
    pop3.Connect();
    // Stays in place when no uid fits. The id computed from it then differs from the stored one,
    // and the final check fails.
    QString noIdUid = QStringLiteral("(none matches)");
    // The stored id is not turned back into a uid; instead the id is computed for each uid the
    // server lists and compared.
    for (const auto &[number, uid] : pop3.Uidl())
        if (stored == StableMessageIdForMessageWithoutId(account, QString(), uid))
            noIdUid = uid;
    pop3.Disconnect();
    // POP3 has no flag command; Dovecot itself marks what a session retrieved as seen when it ends.
    ExpectStoredOnceAndMailboxUntouched(account, QString(), noIdUid, true);
}

TEST_F(MailServersSmokeDb, QueuedMailArrivesOnceOverEverySecurityMode)
{
    auto *queue = FFrameWork->GetDBC<TDBC_OutgoingEmails>();
    // Each case pairs a security mode with the port that speaks it and the folder in which that
    // server drops its mail. The first two share a port and a folder.
    struct TCase {
        const char *Subject;
        TEmailConnSecurity Security;
        const char *Port;
        const char *Sink;
    } cases[] = {
        {"Plain", csNone, "MAIL_SMTP_PORT", "plain"},
        {"Plain with login", csDefault, "MAIL_SMTP_PORT", "plain"},
        {"Implicit TLS", csSSL_ITLS, "MAIL_SMTPS_PORT", "implicit"},
        {"STARTTLS", csSSL_ETLS, "MAIL_SMTP_STARTTLS_PORT", "starttls"},
    };
    QList<qint64> ids;
    for (const TCase &c : cases) {
        TSendEmailAccountRecord account;
        account.FromAddress = QStringLiteral("office@example.test");
        account.ServerAddress = QStringLiteral("127.0.0.1");
        account.PortSMTP = Port(c.Port);
        account.ConnectionSecurity = c.Security;
        account.AuthenticationLogin = EncryptSettingsString(Env("MAIL_LOGIN"));
        account.AuthenticationPassword = EncryptSettingsString(Env("MAIL_PASSWORD"));
        auto message = std::make_unique<TExtEmailMessage>();
        message->SetSender(0, QStringLiteral("Office"), QStringLiteral("office@example.test"));
        message->SetToRecipients(QStringLiteral("Ann <ann@example.test>"));
        message->SetSubject(QLatin1String(c.Subject));
        message->SetTextBody(QStringLiteral("Sent over ") + QLatin1String(c.Subject));
        // Every message carries its own account settings as text, so the four queued mails go out
        // through different ports and security modes.
        message->SendEmailAccountIniText = SendEmailAccountRecordToIniText(account);
        // The queue takes over the message, which must not be used after this line.
        ids.append(queue->ScheduleEmail(1, std::move(message)));
        ASSERT_NE(ids.last(), 0) << c.Subject;
    }
    // Called only when the wait below fails; it lists what the records still in the queue say
    // about their errors. Records that are already gone are passed over.
    const auto errors = [&] {
        QStringList lines;
        for (qint64 id : ids)
            if (IDBC_CacheRecord<TDBC_OutgoingEmailRecord> record = queue->GetRecordIntf(id))
                lines.append(QString::number(id) + QStringLiteral(": ") + record->GetErrorMessage());
        return lines.join('\n').toStdString();
    };
    // An empty queue is not enough: the sender must also be idle, so that no work is left running
    // when the checks start.
    ASSERT_TRUE(RunEventLoopUntil([&] { return queue->GetRecordCount() == 0 && queue->IsIdle(); }, kWaitMsec))
        << errors();

    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Subject);
        const QString dir = Env("MAIL_SMTP_DIR") + QLatin1Char('/') + QLatin1String(c.Sink);
        int arrived = 0;
        for (const QString &name : QDir(dir).entryList({QStringLiteral("*.eml")}, QDir::Files)) {
            const QByteArray data = ReadAll(dir + QLatin1Char('/') + name);
            // The subject may be the first header or follow another one. The line break at the end
            // is needed because "Plain" is also the beginning of "Plain with login", and both
            // arrive in the same folder.
            if (!data.contains("\r\nSubject: " + QByteArray(c.Subject) + "\r\n")
                && !data.startsWith("Subject: " + QByteArray(c.Subject) + "\r\n"))
                continue;
            ++arrived;
            // The server writes the envelope recipients beside the mail under the same base name,
            // so 1.eml would go with 1.rcpt.
            const QByteArray recipients
                = ReadAll(dir + QLatin1Char('/') + name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".rcpt"));
            EXPECT_EQ(recipients, QByteArray("ann@example.test\n"));
        }
        // Exactly one: a mail sent twice fails here just like a lost one.
        EXPECT_EQ(arrived, 1);
    }
    // One stored copy for each of the four cases.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM EE_EMAILS")).value(0), QStringLiteral("4"));
}

TEST_F(ReceiveOnFrameWorkDb, CertificateForAnotherHostShowsOnTheAccountRow)
{
    const TestCertificate other = TestCertificate::SelfSigned({QStringLiteral("mail.other.test")}, {});
    // The certificate itself is trusted, so the name is what remains to fail: it is issued for
    // mail.other.test, while the account connects to 127.0.0.1.
    TMailConnection::SetTestTrustedCertificatePem(other.CertificatePem);
    // Shared between the server's script and the test, which reads at the end what the client
    // asked for.
    auto data = std::make_shared<TestShared<TestImapData>>();
    data->Change([](TestImapData &d) { d.Mailboxes = {{"INBOX", 7, true, {}}}; });
    TestMailServer server(TestImapScript(data), &other, true);
    const qint64 account = AddReceiveAccount(TEmailReceiveServerPortType::rptIMAP4, QStringLiteral("127.0.0.1"),
        server.Port(), csSSL_ITLS, QStringLiteral("office"), QStringLiteral("secret"));
    StartReceiving();
    // The result is kept and asserted only after the cleanup below, because a failed ASSERT
    // returns at once and would leave the certificate trusted for later tests.
    const bool reported = RunEventLoopUntil(
        [&] { return LinesContaining(QStringLiteral("Error connecting to IMAP")) >= 1; }, kWaitMsec);
    FReceiver->Finish();
    TMailConnection::SetTestTrustedCertificatePem({});
    ASSERT_TRUE(reported) << Lines().join('\n').toStdString();
    const QString status = QueryColumn(
        QStringLiteral("SELECT EA_LAST_SYNCED_STATUS FROM EE_SYNC_EMAIL_ACCOUNTS WHERE EA_ID=%1").arg(account))
                               .value(0);
    // Only the beginning is compared; the text after the colon gives the cause and is left open.
    EXPECT_TRUE(
        status.startsWith(QStringLiteral("Error connecting to IMAP4 server for account \"office@example.test\": ")))
        << status.toStdString();
    // The error flag is set together with the status text, so the row shows the failure by itself.
    EXPECT_EQ(QueryColumn(
                  QStringLiteral("SELECT EA_LAST_SYNCED_ERROR FROM EE_SYNC_EMAIL_ACCOUNTS WHERE EA_ID=%1").arg(account))
                  .value(0),
        QStringLiteral("1"));
    EXPECT_TRUE(data->Read().Listings.isEmpty()) << "nothing is read over a connection that failed its check";
}
