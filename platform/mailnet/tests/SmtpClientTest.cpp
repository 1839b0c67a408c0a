/*
 * Runs TSmtpClient, and once a bare TMailConnection, against scripted servers on the loopback
 * address. The sending tests connect, authenticate and send in that order, then compare the mail
 * that the server script stored in a shared mailbox. The others check that refusals, wrong
 * certificates, silence, hang-ups and endless replies end in the right error and do not expose the
 * password or block the caller. Each test starts with the loopback certificate trusted, and one
 * replaces it for its own purpose.
 */
#include "platform/mailnet/SmtpClient.h"
#include "testsupport/TestSmtpScript.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

class SmtpClientTest : public ::testing::Test
{
protected:
    void SetUp() override { TMailConnection::SetTestTrustedCertificatePem(LoopbackTestCertificate().CertificatePem); }
    // The trusted certificate is static state of TMailConnection, so this also removes one that a
    // test put in place of the first.
    void TearDown() override { TMailConnection::SetTestTrustedCertificatePem({}); }

    static TSmtpSettings Settings(quint16 port, TMailTls tls, const QString &host = QStringLiteral("127.0.0.1"))
    {
        TSmtpSettings settings;
        settings.Host = host;
        settings.Port = port;
        settings.Tls = tls;
        settings.Authenticate = true;
        settings.Login = QStringLiteral("office");
        settings.Password = QStringLiteral("secret");
        return settings;
    }
};

} // namespace

// Sends the same message for each pairing of security and login mechanism and expects the same
// stored mail.
TEST_F(SmtpClientTest, SendsOverEachSecurityAndMechanism)
{
    struct Case {
        const char *Name;
        TMailTls Tls;
        bool ImplicitServer;
        bool OfferStartTls;
        QByteArray Mechanisms;
        QByteArray ExpectedAuthLine;
    };
    // PLAIN is expected whenever it is offered, whatever its place in the list: "LOGIN PLAIN" must
    // still give AUTH PLAIN. LOGIN is used when it stands alone.
    const Case cases[] = {
        {"plain, PLAIN", TMailTls::None, false, false, "PLAIN LOGIN", "AUTH PLAIN"},
        {"plain, LOGIN only", TMailTls::None, false, false, "LOGIN", "AUTH LOGIN"},
        {"implicit TLS", TMailTls::Implicit, true, false, "LOGIN PLAIN", "AUTH PLAIN"},
        {"STARTTLS", TMailTls::StartTls, false, true, "LOGIN", "AUTH LOGIN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Shared, because the script fills the mailbox while the test keeps it to read afterwards.
        auto mailbox = std::make_shared<TestSmtpMailbox>();
        TestSmtpOptions options;
        options.AuthMechanisms = c.Mechanisms;
        options.OfferStartTls = c.OfferStartTls;
        TestMailServer server(TestSmtpScript(options, mailbox), &LoopbackTestCertificate(), c.ImplicitServer);
        TSmtpClient client(Settings(server.Port(), c.Tls));
        client.Connect();
        client.Authenticate();
        // The text mixes LF and CR LF, has lines that start with one and two dots, and lacks a
        // final line end, so it needs every change that DotStuffed makes.
        client.SendMail(QStringLiteral("office@example.test"),
            {QStringLiteral("to@example.test"), QStringLiteral("hidden@example.test")},
            "Subject: x\r\n\r\n.starts with a dot\n..two\r\nend");
        client.Disconnect();
        ASSERT_EQ(mailbox->Mails().size(), 1);
        const TestSmtpMail mail = mailbox->Mails().first();
        EXPECT_EQ(mail.From, "<office@example.test>");
        // Both addresses arrive as envelope recipients although the message text names neither.
        EXPECT_EQ(mail.Recipients, (QList<QByteArray> {"<to@example.test>", "<hidden@example.test>"}));
        // The stored data has its extra dots removed again, so the dots match the input, while the
        // line ends are now all CR LF and a last one has been added.
        EXPECT_EQ(mail.Data, "Subject: x\r\n\r\n.starts with a dot\r\n..two\r\nend\r\n");
        bool sawAuth = false;
        for (const QByteArray &line : server.Transcript()) {
            sawAuth = sawAuth || line.startsWith(c.ExpectedAuthLine);
            // Both mechanisms send the password in base64, so the plain word must not occur in any
            // line.
            EXPECT_FALSE(line.contains("secret")) << line.constData();
        }
        EXPECT_TRUE(sawAuth);
        EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join(u'\n').toStdString();
    }
}

TEST_F(SmtpClientTest, DotStuffingDoublesLeadingDotsAndEndsWithADot)
{
    // The bare LF becomes CR LF, and the line with a single dot becomes "..", since it would
    // otherwise end the message early.
    EXPECT_EQ(TSmtpClient::DotStuffed(".a\r\nb\n.\r\n"), "..a\r\nb\r\n..\r\n.\r\n");
    // A last line without an end gets its CR LF first, so that the final dot stands on a line of
    // its own.
    EXPECT_EQ(TSmtpClient::DotStuffed("x"), "x\r\n.\r\n");
}

TEST_F(SmtpClientTest, RefusalsCarryTheirCodeAndStartTlsIsNeverSkipped)
{
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    TestSmtpOptions options;
    // Differs from the password in Settings, so the login is refused.
    options.Password = "other";
    TestMailServer server(TestSmtpScript(options, mailbox), &LoopbackTestCertificate());
    {
        TSmtpClient client(Settings(server.Port(), TMailTls::None));
        client.Connect();
        try {
            client.Authenticate();
            FAIL() << "authentication passed";
        } catch (const ESmtpReplyError &e) {
            // 535 is the SMTP code for rejected credentials; being 500 or more, it counts as
            // permanent.
            EXPECT_EQ(e.Code(), 535);
            EXPECT_TRUE(e.IsPermanent());
            EXPECT_FALSE(e.Message().contains(QStringLiteral("secret")));
        }
    }
    // The server does not offer STARTTLS: the client must not go on in plain text.
    TSmtpClient client(Settings(server.Port(), TMailTls::StartTls));
    EXPECT_THROW(client.Connect(), EMailNetError);
    // A Connect that fails while securing the connection must not leave it open.
    EXPECT_FALSE(client.IsConnected());
    for (const QByteArray &line : server.Transcript())
        EXPECT_FALSE(line.startsWith("AUTH") && line.contains(QByteArray("secret").toBase64()));
}

// Put between the angle brackets of RCPT TO, this address would close them and add a second RCPT
// command. It has to be refused, and the next mail on the same connection must still go through,
// which leaves exactly one in the mailbox.
TEST_F(SmtpClientTest, AddressesThatWouldChangeTheCommandAreRefused)
{
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    TestMailServer server(TestSmtpScript({}, mailbox));
    TSmtpClient client(Settings(server.Port(), TMailTls::None));
    client.Connect();
    client.Authenticate();
    EXPECT_THROW(client.SendMail(QStringLiteral("a@b.test"), {QStringLiteral("x@y.test>\r\nRCPT TO:<z@y.test")}, "x"),
        ESmtpReplyError);
    client.SendMail(QStringLiteral("a@b.test"), {QStringLiteral("x@y.test")}, "x");
    EXPECT_EQ(mailbox->Mails().size(), 1);
}

TEST_F(SmtpClientTest, CertificateForAnotherHostFails)
{
    const TestCertificate other = TestCertificate::SelfSigned({QStringLiteral("mail.other.test")}, {});
    // Trusts the certificate itself, so that the only thing wrong with it is the host name.
    TMailConnection::SetTestTrustedCertificatePem(other.CertificatePem);
    auto mailbox = std::make_shared<TestSmtpMailbox>();
    TestMailServer server(TestSmtpScript({}, mailbox), &other, true);
    TSmtpClient client(Settings(server.Port(), TMailTls::Implicit));
    try {
        client.Connect();
        FAIL() << "connected";
    } catch (const EMailNetError &e) {
        // The error must say which host and port failed.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error connecting to 127.0.0.1:%1").arg(server.Port())))
            << e.Message().toStdString();
    }
    // An untrusted authority fails as well, even for the right host.
    TMailConnection::SetTestTrustedCertificatePem({});
    // The same certificate passes in the tests that trust it, so here the missing trust is what
    // makes Connect fail.
    TestMailServer local(TestSmtpScript({}, mailbox), &LoopbackTestCertificate(), true);
    TSmtpClient second(Settings(local.Port(), TMailTls::Implicit));
    EXPECT_THROW(second.Connect(), EMailNetError);
}

TEST_F(SmtpClientTest, SilentServerEndsAtTheReadTimeoutAndAbortEndsABlockedRead)
{
    // Atomic, because the test sets it while the server's script reads it.
    std::atomic<bool> release {false};
    TestMailServer server([&](TestMailSession &) {
        // Sends nothing, not even a greeting. The loop ends by itself after about 10 s, so the
        // script also stops when the test returns early without setting release.
        for (int i = 0; i < 1000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    {
        TSmtpSettings settings = Settings(server.Port(), TMailTls::None);
        // Short enough to end the wait for the greeting quickly; the error is expected to name the
        // value.
        settings.ReadTimeout = 200;
        TSmtpClient client(settings);
        try {
            client.Connect();
            FAIL() << "connected";
        } catch (const EMailNetError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("timed out after 200 ms"))) << e.Message().toStdString();
        }
    }
    // With a 30 s read time-out, only the abort can end the wait early.
    TSmtpClient client(Settings(server.Port(), TMailTls::None));
    std::atomic<bool> failed {false};
    QElapsedTimer timer;
    timer.start();
    // Connect blocks while it waits for the greeting, so it needs a thread of its own for Abort to
    // be called from this one. The exception must be caught inside, since one that leaves a
    // thread's function ends the program.
    std::thread reader([&] {
        try {
            client.Connect();
        } catch (const EMailNetError &) {
            failed = true;
        }
    });
    // Gives the reader time to connect and start waiting before the abort.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client.Abort();
    // Joined before release is set, so it is not the release that ends the blocked read.
    reader.join();
    release = true;
    EXPECT_TRUE(failed);
    EXPECT_LT(timer.elapsed(), 20000);
}

TEST_F(SmtpClientTest, AServerThatHangsUpDuringATlsWriteGivesAnError)
{
    // The script returns at once, so the server is done with the session as soon as TLS is up.
    TestMailServer server([](TestMailSession &) {}, &LoopbackTestCertificate(), true);
    TMailConnection connection;
    connection.Connect(QStringLiteral("127.0.0.1"), server.Port());
    connection.StartTls();
    // The first writes can succeed because the system buffers them. 64 MiB is far more than such
    // buffers usually hold, so a later write has to meet the closed connection, and it must throw.
    const QByteArray chunk(1 << 20, 'x');
    EXPECT_THROW(
        {
            for (int i = 0; i < 64; ++i)
                connection.Write(chunk);
        },
        EMailNetError);
}

// A hyphen after the code means that more lines follow. These servers send nothing else, so the
// reply never ends and one of the client's bounds has to stop it.
TEST_F(SmtpClientTest, EndlessOrTricklingRepliesEndWithAClearError)
{
    struct Case {
        const char *Name;
        std::function<void(TestMailSession &)> Answer; ///< to EHLO, after a greeting
        const char *Error;
    };
    const Case cases[] = {
        {"endless 250- lines",
            [](TestMailSession &session) {
                // These lines have at most 18 bytes, so 1000 of them stay far below 256 KiB and
                // the line bound is reached first, long before the 400,000 lines are through.
                QByteArray lines;
                for (int i = 0; i < 1000; ++i)
                    lines += "250-EXTENSION" + QByteArray::number(i) + "\r\n";
                for (int i = 0; i < 400; ++i)
                    session.Write(lines);
            },
            "more than 1000 lines"},
        {"few long lines",
            [](TestMailSession &session) {
                // 300 lines are well under the line bound, but at 1004 bytes each without the line
                // end they pass 262,144 bytes after about 260 lines.
                for (int i = 0; i < 300; ++i)
                    session.WriteLine("250-" + QByteArray(1000, 'x'));
            },
            "more than 1000 lines or 256 KiB"},
        {"trickling lines",
            [](TestMailSession &session) {
                // The lines come 50 ms apart for about 2 s, so each single read succeeds in time
                // and only the 1 s limit on the whole command can end it.
                for (int i = 0; i < 40; ++i) {
                    session.WriteLine("250-still here");
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            },
            "did not finish its answer within 1 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TestMailServer server([&](TestMailSession &session) {
            session.WriteLine("220 ready");
            QByteArray line;
            // Waits for the client's first command, so that the answer is read as the reply to
            // EHLO and not as part of the greeting.
            if (session.ReadLine(line))
                c.Answer(session);
        });
        TSmtpSettings settings = Settings(server.Port(), TMailTls::None);
        settings.CommandTimeout = 1000;
        TSmtpClient client(settings);
        try {
            client.Connect();
            // Does not leave the test, so the other cases still run.
            ADD_FAILURE() << "connected";
        } catch (const EMailNetError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Error))) << e.Message().toStdString();
        }
    }
}
