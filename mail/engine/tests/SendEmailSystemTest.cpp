/*
 * Drives the SMTP sending code against scripted servers on the loopback address, with no database
 * involved. An account record, or its ini text, is turned into a connected client, a mail goes
 * through it, and the shared mailbox and the server transcript show what really travelled. Other
 * tests check the messages of the settings check, the split between envelope and headers, and the
 * date arithmetic for the next business day. The connection tests share a fixture that installs
 * the test certificate as trusted for the length of each test.
 */
#include "foundation/crypto/SettingsCipher.h"
#include "mail/engine/ClassSendEmailAccountRecord.h"
#include "mail/engine/ClassSendEmailSystem.h"
#include "mail/engine/ExtEmailMessage.h"
#include "testsupport/TestSmtpScript.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Login and password are enciphered because the account record carries them in that form. An empty
// password stays an empty string instead of being enciphered, so that the "no password" case can
// be recognised by the code under test.
TSendEmailAccountRecord Account(quint16 port, TEmailConnSecurity security, const QString &password)
{
    TSendEmailAccountRecord record;
    record.FromAddress = QStringLiteral("office@example.test");
    record.ServerAddress = QStringLiteral("127.0.0.1");
    record.PortSMTP = port;
    record.ConnectionSecurity = security;
    record.AuthenticationLogin = EncryptSettingsString(QStringLiteral("office"));
    record.AuthenticationPassword = password.isEmpty() ? QString() : EncryptSettingsString(password);
    return record;
}

class SendEmailSystemTest : public ::testing::Test
{
protected:
    // The trusted certificate is static state of the connection class, so TearDown clears it
    // again; otherwise it would stay in force for later tests in the same process.
    void SetUp() override { TMailConnection::SetTestTrustedCertificatePem(LoopbackTestCertificate().CertificatePem); }
    void TearDown() override { TMailConnection::SetTestTrustedCertificatePem({}); }
};

} // namespace

TEST_F(SendEmailSystemTest, CreateSmtpConnectionFollowsTheAccount)
{
    QString error;
    TSendEmailAccountRecord noServer = Account(25, csNone, QStringLiteral("secret"));
    // A server address of blanks only must count as not set, and the reason comes back through the
    // error argument.
    noServer.ServerAddress = QStringLiteral("  ");
    EXPECT_EQ(TMailSendEmailSystem::CreateSmtpConnection(noServer, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("The outgoing SMTP server address is not set"));

    // Implicit TLS with authentication, through the ini text a queued message carries.
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    {
        TestMailServer server(TestSmtpScript({}, mailbox), &LoopbackTestCertificate(), true);
        auto smtp = TMailSendEmailSystem::CreateSmtpConnection(
            SendEmailAccountRecordToIniText(Account(server.Port(), csSSL_ITLS, QStringLiteral("secret"))), error);
        ASSERT_NE(smtp, nullptr) << error.toStdString();
        smtp->SendMail(QStringLiteral("office@example.test"), {QStringLiteral("a@example.test")}, "x");
        // Destroying takes the pointer by reference and leaves it null, which the next line
        // checks.
        TMailSendEmailSystem::DestroySmtpConnection(smtp);
        EXPECT_EQ(smtp, nullptr);
        // The mailbox is shared with the later plain server, so it is counted here, before the
        // second mail is sent.
        EXPECT_EQ(mailbox->Mails().size(), 1);
    }
    // Without a password: plain text and no authentication, whatever the security setting.
    TestSmtpOptions open;
    // The server must accept mail without a login, since the client is expected not to offer one.
    open.RequireAuth = false;
    TestMailServer plain(TestSmtpScript(open, mailbox), &LoopbackTestCertificate());
    // Implicit TLS is requested on purpose although the server speaks plain text: the missing
    // password has to override the setting, or the connection would fail.
    auto smtp = TMailSendEmailSystem::CreateSmtpConnection(Account(plain.Port(), csSSL_ITLS, {}), error);
    ASSERT_NE(smtp, nullptr) << error.toStdString();
    EXPECT_FALSE(smtp->Settings().Authenticate);
    smtp->SendMail(QStringLiteral("office@example.test"), {QStringLiteral("a@example.test")}, "x");
    TMailSendEmailSystem::DestroySmtpConnection(smtp);
    // The transcript proves it from the server's side: neither a login nor a switch to TLS was
    // attempted.
    for (const QByteArray &line : plain.Transcript())
        EXPECT_FALSE(line.startsWith("AUTH") || line.startsWith("STARTTLS")) << line.constData();

    // A failed TLS handshake (the server speaks plain text) gives no client and the reason.
    EXPECT_EQ(
        TMailSendEmailSystem::CreateSmtpConnection(Account(plain.Port(), csSSL_ITLS, QStringLiteral("secret")), error),
        nullptr);
    // Only the start is compared, because the port and the reason that follow can differ between
    // runs and platforms.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error connecting to 127.0.0.1:"))) << error.toStdString();
}

TEST_F(SendEmailSystemTest, TestSmtpConnectionReportsEachOutcome)
{
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    TestSmtpOptions options;
    // The check below asks for explicit TLS, which needs a server that offers STARTTLS after a
    // plain greeting.
    options.OfferStartTls = true;
    TestMailServer server(TestSmtpScript(options, mailbox), &LoopbackTestCertificate());
    const QString login = EncryptSettingsString(QStringLiteral("office"));
    // Login and Password hold enciphered text, as the settings check expects; an empty string
    // means the field was left blank.
    struct Case {
        QString Host;
        QString Login;
        QString Password;
        bool Result;
        QString Message;
    };
    // Each of the first three rows leaves one field blank, so its message must come from checking
    // the fields. The last two are complete and differ only in the password, so the server's
    // answer decides.
    const Case cases[] = {
        {{}, login, EncryptSettingsString(QStringLiteral("secret")), false,
            QStringLiteral("Server address field is empty.")},
        {QStringLiteral("127.0.0.1"), {}, EncryptSettingsString(QStringLiteral("secret")), false,
            QStringLiteral("Login field is empty.")},
        {QStringLiteral("127.0.0.1"), login, {}, false, QStringLiteral("Password field is empty")},
        {QStringLiteral("127.0.0.1"), login, EncryptSettingsString(QStringLiteral("wrong")), false,
            QStringLiteral("Authentication failed.")},
        {QStringLiteral("127.0.0.1"), login, EncryptSettingsString(QStringLiteral("secret")), true,
            QStringLiteral("Your outgoing connection settings are correct.")},
    };
    for (const Case &c : cases) {
        // Adds the expected message to a failure report, which shows the row of the table that
        // failed.
        SCOPED_TRACE(c.Message.toStdString());
        QString message;
        EXPECT_EQ(
            TMailSendEmailSystem::TestSmtpConnection(c.Host, c.Login, c.Password, csSSL_ETLS, server.Port(), message),
            c.Result);
        EXPECT_EQ(message, c.Message);
    }
    // The first three never reached the server.
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(SendEmailSystemTest, MessageSendPutsBccOnlyIntoTheEnvelope)
{
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    TestMailServer server(TestSmtpScript({}, mailbox));
    QString error;
    auto smtp = TMailSendEmailSystem::CreateSmtpConnection(
        Account(server.Port(), csDefault, QStringLiteral("secret")), error);
    ASSERT_NE(smtp, nullptr) << error.toStdString();

    TExtEmailMessage message;
    message.SetSender(0, QStringLiteral("Office"), QStringLiteral("office@example.test"));
    message.SetToRecipients(QStringLiteral("Ann <ann@example.test>"));
    message.SetCcRecipients(QStringLiteral("cc@example.test"));
    // The Bcc entry is added straight to the underlying message. It must reach the server as a
    // recipient but not show up in the transmitted text.
    message.GetIdMessage().Bcc.append(TMimeAddress {QStringLiteral("Hidden"), QStringLiteral("hidden@example.test")});
    message.SetSubject(QStringLiteral("Return"));
    // An old error is planted so that the check after sending proves that a successful Send clears
    // it.
    message.SetErrorMessage(QStringLiteral("old failure"), 0);
    message.Send(*smtp);
    TMailSendEmailSystem::DestroySmtpConnection(smtp);

    EXPECT_FALSE(message.HasErrorMessage());
    EXPECT_NE(message.SentTimeStampLocal, 0);
    ASSERT_EQ(mailbox->Mails().size(), 1);
    const TestSmtpMail mail = mailbox->Mails().first();
    EXPECT_EQ(mail.From, "<office@example.test>");
    // The envelope lists To, then Cc, then Bcc, as bare addresses in angle brackets without
    // display names.
    EXPECT_EQ(
        mail.Recipients, (QList<QByteArray> {"<ann@example.test>", "<cc@example.test>", "<hidden@example.test>"}));
    EXPECT_FALSE(mail.Data.contains("hidden@example.test"));
    // A header starts a line, so Date is looked for after a line break or at the very beginning; a
    // plain search could match inside another header's text.
    EXPECT_TRUE(mail.Data.contains("\r\nDate: ") || mail.Data.startsWith("Date: "));
}

TEST(SendEmailScheduling, NextBusinessDayIsNineOclockSkippingTheWeekend)
{
    // 2026-12-16 is a Wednesday.
    const struct {
        // The time of day in Now must not matter. Friday 18 December at 15:30 goes to Monday the
        // 21st at 9:00, and so do Saturday at 8:00 and Sunday at 23:59; Wednesday at 10:00 simply
        // goes to Thursday.
        QDateTime Now;
        QDateTime Expected;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 16), QTime(10, 0)), QDateTime(QDate(2026, 12, 17), QTime(9, 0))},
        {QDateTime(QDate(2026, 12, 18), QTime(15, 30)), QDateTime(QDate(2026, 12, 21), QTime(9, 0))}, // Friday
        {QDateTime(QDate(2026, 12, 19), QTime(8, 0)), QDateTime(QDate(2026, 12, 21), QTime(9, 0))}, // Saturday
        {QDateTime(QDate(2026, 12, 20), QTime(23, 59)), QDateTime(QDate(2026, 12, 21), QTime(9, 0))}, // Sunday
    };
    // The values are converted to the engine's date type and back, then compared for equality, so
    // the round trip has to land exactly on nine o'clock.
    for (const auto &c : cases)
        EXPECT_EQ(
            DateTimeToQDateTime(TMailSendEmailSystem::GetNextBusinessDayLocalDateTime(QDateTimeToDateTime(c.Now))),
            c.Expected)
            << c.Now.toString(Qt::ISODate).toStdString();
}
