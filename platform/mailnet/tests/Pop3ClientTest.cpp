/*
 * Runs TPop3Client against a scripted maildrop of two messages and compares what it reads with the
 * originals. Pop3Script answers the commands and sends messages through Stuffed, so Top and Retr
 * must undo the dot-stuffing to match Maildrop. The other tests check a refused login, a server
 * without STLS and a listing that never ends.
 */
#include "platform/mailnet/Pop3Client.h"
#include "testsupport/TestMailServer.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// The line that starts with a dot is there to exercise the stuffing. Both messages end in CR LF,
// which Stuffed relies on.
const QList<QByteArray> Maildrop = {
    "Subject: one\r\nMessage-ID: <1@x>\r\n\r\nfirst body\r\n.dot line\r\n",
    "Subject: two\r\n\r\nsecond\r\n",
};

QByteArray Stuffed(const QByteArray &AMessage)
{
    QByteArray out;
    // Splitting at LF leaves the CR on each line, so a blank line is "\r" and is kept; only the
    // piece after the last LF is empty and skipped. ".dot line" goes out as "..dot line".
    for (const QByteArray &line : AMessage.split('\n')) {
        if (line.isEmpty())
            continue;
        out += (line.startsWith('.') ? "." + line : line) + "\n";
    }
    // A dot alone on its line ends a multi-line POP3 answer.
    return out + ".\r\n";
}

// A maildrop of two messages; any DELE fails the test.
TestMailServer::Script Pop3Script(bool AOfferStls)
{
    return [AOfferStls](TestMailSession &session) {
        session.WriteLine("+OK ready");
        QByteArray line;
        while (session.ReadLine(line)) {
            // When STLS is not offered, the command falls through to the -ERR at the end.
            if (line == "STLS" && AOfferStls) {
                session.WriteLine("+OK begin TLS");
                if (!session.StartTls())
                    return;
            } else if (line == "USER office") {
                session.WriteLine("+OK");
            } else if (line.startsWith("PASS ")) {
                session.WriteLine(line == "PASS secret" ? "+OK logged in" : "-ERR [AUTH] invalid login");
            } else if (line == "STAT") {
                // The messages have 58 and 24 bytes, so the answer is "+OK 2 82", counted without
                // the stuffed dots.
                session.WriteLine("+OK 2 " + QByteArray::number(Maildrop[0].size() + Maildrop[1].size()));
            } else if (line == "UIDL") {
                session.Write("+OK\r\n1 uid-a\r\n2 uid-b\r\n.\r\n");
            } else if (line.startsWith("TOP ")) {
                // Message numbers start at 1 and list indexes at 0. value() gives an empty message
                // for a number out of range instead of failing.
                const QByteArray &message = Maildrop.value(line.split(' ').value(1).toInt() - 1);
                session.WriteLine("+OK");
                // Sends the header with the blank line that ends it; the 4 covers CR LF CR LF. The
                // number of body lines asked for is ignored, which suits the test's request for 0.
                session.Write(Stuffed(message.left(message.indexOf("\r\n\r\n") + 4)));
            } else if (line.startsWith("RETR ")) {
                session.WriteLine("+OK");
                session.Write(Stuffed(Maildrop.value(line.mid(5).toInt() - 1)));
            } else if (line.startsWith("DELE")) {
                session.Fail(QStringLiteral("the client deleted mail"));
                session.WriteLine("+OK");
            } else if (line == "QUIT") {
                session.WriteLine("+OK bye");
                return;
            } else {
                session.WriteLine("-ERR unknown");
            }
        }
    };
}

// The trusted certificate is shared by all connections, so it is set before each test and cleared
// after it.
class Pop3ClientTest : public ::testing::Test
{
protected:
    void SetUp() override { TMailConnection::SetTestTrustedCertificatePem(LoopbackTestCertificate().CertificatePem); }
    void TearDown() override { TMailConnection::SetTestTrustedCertificatePem({}); }

    static TPop3Settings Settings(quint16 APort, TMailTls ATls, const QString &APassword = QStringLiteral("secret"))
    {
        TPop3Settings settings;
        settings.Host = QStringLiteral("127.0.0.1");
        settings.Port = APort;
        settings.Tls = ATls;
        settings.Login = QStringLiteral("office");
        settings.Password = APassword;
        return settings;
    }
};

} // namespace

TEST_F(Pop3ClientTest, ReadsTheMaildropOverEachSecurity)
{
    struct Case {
        const char *Name;
        TMailTls Tls;
        bool Implicit;
    };
    for (const Case &c : {Case {"plain", TMailTls::None, false}, Case {"implicit", TMailTls::Implicit, true},
             Case {"STLS", TMailTls::StartTls, false}}) {
        SCOPED_TRACE(c.Name);
        // STLS is offered in every case, but the client is expected to use it only when its
        // settings ask for it.
        TestMailServer server(Pop3Script(true), &LoopbackTestCertificate(), c.Implicit);
        TPop3Client client(Settings(server.Port(), c.Tls));
        client.Connect();
        EXPECT_EQ(client.Stat(), (QPair<int, qint64>(2, Maildrop[0].size() + Maildrop[1].size())));
        EXPECT_EQ(
            client.Uidl(), (QList<QPair<int, QString>> {{1, QStringLiteral("uid-a")}, {2, QStringLiteral("uid-b")}}));
        EXPECT_EQ(client.Top(1, 0), "Subject: one\r\nMessage-ID: <1@x>\r\n\r\n");
        // With 0 body lines only the header and its blank line come back, without the final dot.
        EXPECT_EQ(client.Retr(1), Maildrop[0]);
        EXPECT_EQ(client.Retr(2), Maildrop[1]);
        client.Disconnect();
        EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join(u'\n').toStdString();
    }
}

// One server without STLS serves two clients: the first logs in with a wrong password, the second
// insists on STLS.
TEST_F(Pop3ClientTest, RefusedLoginAndMissingStlsFail)
{
    TestMailServer server(Pop3Script(false), &LoopbackTestCertificate());
    {
        TPop3Client client(Settings(server.Port(), TMailTls::None, QStringLiteral("wrong")));
        try {
            client.Connect();
            FAIL() << "logged in";
        } catch (const EPop3Error &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("invalid login"))) << e.Message().toStdString();
            // The error must quote the server's reason but not the password that was tried.
            EXPECT_FALSE(e.Message().contains(QStringLiteral("wrong")));
        }
    }
    // Without STLS the client never logs in over plain text.
    TPop3Client client(Settings(server.Port(), TMailTls::StartTls));
    EXPECT_THROW(client.Connect(), EPop3Error);
    // The transcript holds the lines of both clients. The first sent a different password, so a
    // match here could only come from the second.
    for (const QByteArray &line : server.Transcript())
        EXPECT_FALSE(line.startsWith("PASS secret"));
}

// The listing has no closing dot, so only the client's own bound can end it.
TEST_F(Pop3ClientTest, AnEndlessUidListEndsAtItsBound)
{
    TestMailServer server([](TestMailSession &session) {
        session.WriteLine("+OK ready");
        QByteArray line;
        while (session.ReadLine(line)) {
            // Everything but UIDL gets a plain +OK, which is enough for the login to pass.
            if (line != "UIDL") {
                session.WriteLine("+OK");
                continue;
            }
            session.WriteLine("+OK");
            QByteArray lines;
            // A line has 33 bytes, so this block is 1,081,344 bytes; sent 80 times it makes about
            // 82 MiB, well over the 64 MiB bound.
            for (int i = 0; i < 32768; ++i)
                lines += "1 uid-" + QByteArray::number(i).rightJustified(25, '0') + "\r\n";
            for (int i = 0; i < 80; ++i)
                session.Write(lines);
            return;
        }
    });
    TPop3Client client(Settings(server.Port(), TMailTls::None));
    client.Connect();
    try {
        client.Uidl();
        FAIL() << "no error";
    } catch (const EMailNetError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("more than 64 MiB"))) << e.Message().toStdString();
    }
}
