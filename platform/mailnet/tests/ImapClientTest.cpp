#include "platform/mailnet/ImapClient.h"
#include "testsupport/TestMailServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

// The defaults, used by ImapScript({}), give UIDs 1 to 3, a UIDNEXT line and no failing fetch.
struct TFakeImap {
    int Messages = 3; ///< UIDs 1..Messages
    // -1 never equals the number of envelopes sent, so the fetch then runs to its end. The count
    // starts again with each FETCH command.
    int FailFetchAfter = -1; ///< answer NO after this many envelopes
    bool SendUidNext = true;
};

// A read-only mailbox; any command that could change it, and any body fetch without PEEK, fails the test.
TestMailServer::Script ImapScript(TFakeImap AFake)
{
    // Captured by value, because the script runs after ImapScript has returned.
    return [AFake](TestMailSession &session) {
        session.WriteLine("* OK fake IMAP ready");
        QByteArray line;
        while (session.ReadLine(line)) {
            const qsizetype space = line.indexOf(' ');
            const QByteArray tag = line.left(space);
            // Upper case makes the comparisons below ignore case, which also means that the login
            // and password are compared in upper case.
            const QByteArray command = line.mid(space + 1).toUpper();
            // The UID forms need entries of their own, since only the start of the command is
            // compared.
            for (const char *forbidden :
                {"STORE", "EXPUNGE", "COPY", "MOVE", "UID STORE", "UID COPY", "UID MOVE", "UID EXPUNGE"}) {
                if (command.startsWith(forbidden))
                    session.Fail(QStringLiteral("mailbox changed: ") + QString::fromLatin1(line));
            }
            // In IMAP, fetching BODY[] may set the \Seen flag, while BODY.PEEK[] leaves the flags
            // alone.
            if (command.contains("BODY[") && !command.contains("BODY.PEEK["))
                session.Fail(QStringLiteral("body fetched without PEEK: ") + QString::fromLatin1(line));
            if (command.startsWith("STARTTLS")) {
                session.WriteLine(tag + " OK begin TLS");
                if (!session.StartTls())
                    return;
            } else if (command.startsWith("LOGIN ")) {
                // Matches only when the client quotes both arguments and puts a backslash before
                // the quote inside the password.
                session.WriteLine(command == "LOGIN \"OFFICE\" \"SE\\\"CRET\""
                        ? tag + " OK logged in"
                        : tag + " NO [AUTHENTICATIONFAILED] invalid");
            } else if (command.startsWith("LIST ")) {
                session.WriteLine("* LIST (\\HasNoChildren) \"/\" INBOX");
                // A \Noselect name cannot be opened as a mailbox; the listing test expects List to
                // leave it out.
                session.WriteLine("* LIST (\\Noselect) \"/\" \"[Gmail]\"");
                // This name comes as a literal: {8} announces the eight bytes of Archive2, and the
                // line end sent after them closes the response.
                session.WriteLine("* LIST () \"/\" {8}");
                session.WriteLine("Archive2");
                session.WriteLine(tag + " OK done");
            } else if (command.startsWith("EXAMINE ") || command.startsWith("SELECT ")) {
                // With three messages this gives 3 EXISTS and, below, UIDNEXT 4, the UID after the
                // last one.
                session.WriteLine("* " + QByteArray::number(AFake.Messages) + " EXISTS");
                session.WriteLine("* OK [UIDVALIDITY 77] ok");
                if (AFake.SendUidNext)
                    session.WriteLine("* OK [UIDNEXT " + QByteArray::number(AFake.Messages + 1) + "] ok");
                session.WriteLine(tag + " OK [READ-ONLY] done");
            } else if (command.startsWith("UID FETCH ") && command.contains("ENVELOPE")) {
                // The range starts after the ten characters of "UID FETCH ", so 2:* gives 2. The
                // end of the range is not read; the loop runs to the last message.
                const int from = command.mid(10, command.indexOf(':') - 10).toInt();
                int sent = 0;
                for (int uid = from; uid <= AFake.Messages; ++uid) {
                    // Leaving here keeps sent equal to the limit, and that is how the tagged line
                    // below knows to answer NO.
                    if (sent == AFake.FailFetchAfter)
                        break;
                    // The parentheses would mislead a parser that looked for the end of the list
                    // inside the literal instead of counting its bytes.
                    const QByteArray subject = "Subject " + QByteArray::number(uid) + " (x)";
                    const QByteArray id = "<" + QByteArray::number(uid) + "@fake>";
                    // The envelope has ten fields: a NIL date, the subject, seven NILs and the
                    // message id. For UID 2 the subject is announced as {13}. The UID serves as
                    // the sequence number too.
                    session.Write("* " + QByteArray::number(uid) + " FETCH (UID " + QByteArray::number(uid)
                        + " FLAGS () ENVELOPE (NIL {" + QByteArray::number(subject.size()) + "}\r\n" + subject
                        + " NIL NIL NIL NIL NIL NIL NIL {" + QByteArray::number(id.size()) + "}\r\n" + id + "))\r\n");
                    ++sent;
                }
                session.WriteLine(sent == AFake.FailFetchAfter ? tag + " NO fetch failed" : tag + " OK done");
            } else if (command.startsWith("UID FETCH ")) {
                // For "1,3 (UID BODY.PEEK[])" the text up to the next space is 1,3, which gives
                // one response for each UID. The UIDs are not checked against Messages.
                for (const QByteArray &uid : command.mid(10, command.indexOf(' ', 10) - 10).split(',')) {
                    const QByteArray body = "Subject: body " + uid + "\r\n\r\ntext\r\n";
                    // The response names the item BODY[] even though PEEK was asked for, as IMAP
                    // servers do. For UID 1 the literal is 25 bytes long.
                    session.Write("* " + uid + " FETCH (UID " + uid + " BODY[] {" + QByteArray::number(body.size())
                        + "}\r\n" + body + ")\r\n");
                }
                session.WriteLine(tag + " OK done");
            } else if (command.startsWith("LOGOUT")) {
                session.WriteLine("* BYE bye");
                session.WriteLine(tag + " OK done");
                return;
            } else {
                session.WriteLine(tag + " BAD unknown");
            }
        }
    };
}

TImapSettings Settings(quint16 APort, TMailTls ATls)
{
    TImapSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = APort;
    settings.Tls = ATls;
    settings.Login = QStringLiteral("office");
    // The quote makes every login with these settings a test of the escaping as well.
    settings.Password = QStringLiteral("se\"cret");
    return settings;
}

// The trusted certificate belongs to the TMailConnection class and not to one client, so it must
// be set before Connect and is cleared afterwards, or the next test would inherit it.
class ImapClientTest : public ::testing::Test
{
protected:
    void SetUp() override { TMailConnection::SetTestTrustedCertificatePem(LoopbackTestCertificate().CertificatePem); }
    void TearDown() override { TMailConnection::SetTestTrustedCertificatePem({}); }
};

} // namespace

// Runs the same session with each kind of security and expects the same results, so a case that
// differs points to the connection and not to the IMAP commands.
TEST_F(ImapClientTest, ListsSelectsAndReadsWithoutChangingTheMailbox)
{
    for (const TMailTls tls : {TMailTls::None, TMailTls::Implicit, TMailTls::StartTls}) {
        SCOPED_TRACE(int(tls));
        // Only with implicit TLS does the server begin with the handshake; for StartTls the script
        // starts it when the command arrives.
        TestMailServer server(ImapScript({}), &LoopbackTestCertificate(), tls == TMailTls::Implicit);
        TImapClient client(Settings(server.Port(), tls));
        client.Connect();
        EXPECT_EQ(client.List(), (QStringList {QStringLiteral("INBOX"), QStringLiteral("Archive2")}));
        const TImapMailboxStatus status = client.Select(QStringLiteral("INBOX"));
        EXPECT_EQ(status.UidValidity, 77u);
        EXPECT_EQ(status.UidNext, 4u);
        EXPECT_EQ(status.Exists, 3u);
        // Starts at UID 2, so two of the three messages come back, UIDs 2 and 3.
        const TImapFetchResult result = client.FetchEnvelopes(2);
        EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
        EXPECT_TRUE(result.Code.isEmpty());
        ASSERT_EQ(result.Fetches.size(), 2);
        EXPECT_EQ(result.Fetches[0].Subject, "Subject 2 (x)");
        EXPECT_EQ(result.Fetches[1].MessageId, "<3@fake>");
        const TMailData body = client.FetchBody(3);
        EXPECT_FALSE(body.IsOnDisk());
        EXPECT_EQ(body.ToByteArray(), "Subject: body 3\r\n\r\ntext\r\n");
        QList<QByteArray> bodies;
        client.FetchBodies({1, 3}, [&](quint32 AUid, const TMailData &AData) {
            bodies << QByteArray::number(AUid) + ": " + AData.ToByteArray();
        });
        EXPECT_EQ(
            bodies, (QList<QByteArray> {"1: Subject: body 1\r\n\r\ntext\r\n", "3: Subject: body 3\r\n\r\ntext\r\n"}));
        // One round trip for both.
        EXPECT_TRUE(server.Transcript().last().endsWith(" UID FETCH 1,3 (UID BODY.PEEK[])"))
            << server.Transcript().last().constData();
        // Must come after the transcript check, since LOGOUT would otherwise be the last line
        // there.
        client.Disconnect();
        EXPECT_TRUE(server.Errors().isEmpty()) << server.Errors().join(u'\n').toStdString();
    }
}

// A fetch that ends in NO does not throw: Error and Code report it, and the envelopes that came
// before stay in Fetches. The script stops after 120 of the 150 messages, so the last UID kept is
// 120.
TEST_F(ImapClientTest, AFetchThatEndsNoKeepsWhatWasParsedAndUidNextMayBeMissing)
{
    TFakeImap fake;
    fake.Messages = 150;
    fake.FailFetchAfter = 120;
    fake.SendUidNext = false;
    TestMailServer server(ImapScript(fake));
    TImapClient client(Settings(server.Port(), TMailTls::None));
    client.Connect();
    EXPECT_FALSE(client.Select(QStringLiteral("INBOX")).UidNext.has_value());
    const TImapFetchResult result = client.FetchEnvelopes(1);
    ASSERT_EQ(result.Fetches.size(), 120);
    EXPECT_EQ(result.Fetches.last().Uid, 120u);
    EXPECT_TRUE(result.Error.contains(QStringLiteral("fetch failed"))) << result.Error.toStdString();
    EXPECT_EQ(result.Code, "NO");
    EXPECT_EQ(client.FetchEnvelopes(151).Fetches.size(), 0); // "151:*" past the end gives nothing new
}

// Connect logs in by itself, so the refusal comes out of it. The message must carry the server's
// text but never the password.
TEST_F(ImapClientTest, ARefusedLoginRaisesWithoutThePassword)
{
    TestMailServer server(ImapScript({}));
    TImapSettings settings = Settings(server.Port(), TMailTls::None);
    settings.Password = QStringLiteral("wrong");
    TImapClient client(settings);
    try {
        client.Connect();
        FAIL() << "logged in";
    } catch (const EImapError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("AUTHENTICATIONFAILED")));
        EXPECT_FALSE(e.Message().contains(QStringLiteral("wrong")));
    }
}

namespace {

// Logs in, answers EXAMINE, then answers the first FETCH with AAnswer(session, tag).
TestMailServer::Script HostileScript(std::function<void(TestMailSession &, const QByteArray &)> AAnswer)
{
    // Commands before the FETCH get a bare tagged OK, so a login with any password passes. After
    // AAnswer the script ends and reads no more commands.
    return [AAnswer](TestMailSession &session) {
        session.WriteLine("* OK ready");
        QByteArray line;
        while (session.ReadLine(line)) {
            const QByteArray tag = line.left(line.indexOf(' '));
            if (line.contains(" FETCH ")) {
                AAnswer(session, tag);
                return;
            }
            // The CR LF inside the LOGOUT answer makes one WriteLine send two lines, the untagged
            // BYE and the tagged OK.
            session.WriteLine(line.contains("LOGOUT") ? "* BYE bye\r\n" + tag + " OK done" : tag + " OK done");
        }
    };
}

// The bytes of a large test message: numbered lines, so that a lost or doubled piece shows.
QByteArray LargeMessagePiece(int AIndex)
{
    QByteArray piece;
    // A line has 36 bytes: 5 of "Line ", 10 digits, 19 of text and CR LF. 32768 of them make
    // 1,179,648 bytes, a little over 1 MiB.
    piece.reserve(36 * 32768);
    for (int i = 0; i < 32768; ++i)
        piece += "Line " + QByteArray::number(AIndex * 32768 + i).rightJustified(10, '0') + " of a large message\r\n";
    // Cut to exactly 1 MiB, so that the pieces add up to the announced literal size. The cut
    // leaves 29,127 whole lines and the first four bytes of the next. The following piece starts
    // at the next multiple of 32768, so no number occurs in two pieces.
    return piece.left(1 << 20);
}

} // namespace

TEST_F(ImapClientTest, AMessageOfAHundredMegabytesIsHeldOnDisk)
{
    constexpr int Pieces = 100;
    // Hashing piece by piece avoids building a second copy of the whole message just to compare
    // with.
    QCryptographicHash sent(QCryptographicHash::Sha256);
    for (int i = 0; i < Pieces; ++i)
        sent.addData(LargeMessagePiece(i));
    TestMailServer server(HostileScript([](TestMailSession &session, const QByteArray &tag) {
        // 100 << 20 is 104,857,600, exactly the sum of the pieces. If the two differed, the client
        // would read message bytes as syntax or the closing parenthesis as data.
        session.Write("* 1 FETCH (UID 5 BODY[] {" + QByteArray::number(qint64(Pieces) << 20) + "}\r\n");
        for (int i = 0; i < Pieces; ++i)
            session.Write(LargeMessagePiece(i));
        session.WriteLine(")");
        session.WriteLine(tag + " OK done");
    }));
    TImapClient client(Settings(server.Port(), TMailTls::None));
    client.Connect();
    // This server sends neither EXISTS nor UIDVALIDITY, and Select has to accept that.
    client.Select(QStringLiteral("INBOX"));
    const TMailData body = client.FetchBody(5);
    EXPECT_TRUE(body.IsOnDisk());
    ASSERT_EQ(body.Size(), qint64(Pieces) << 20);
    EXPECT_EQ(QCryptographicHash::hash(body.ToByteArray(), QCryptographicHash::Sha256), sent.result());
}

// Each case crosses one bound, and the error must name that bound. The 1 s command time-out is set
// for all of them, though only the last case is meant to reach it.
TEST_F(ImapClientTest, HostileAnswersEndWithAClearErrorAtTheirBound)
{
    struct Case {
        const char *Name;
        std::function<void(TestMailSession &, const QByteArray &)> Answer;
        const char *Error;
    };
    const QByteArray literal(8 << 20, 'x');
    const QByteArray small(512 << 10, 'y');
    const Case cases[] = {
        {"many large literals",
            [&](TestMailSession &session, const QByteArray &) {
                // Each round delivers the 8 MiB promised before it and announces another 8 MiB, so
                // a second large literal is announced as soon as the first has been read.
                session.Write("* 1 FETCH (UID 5 BODY[] {" + QByteArray::number(literal.size()) + "}\r\n");
                for (int i = 0; i < 6; ++i)
                    session.Write(literal + " X {" + QByteArray::number(literal.size()) + "}\r\n");
            },
            "more than one literal over 1 MiB"},
        {"many literals kept in memory",
            [&](TestMailSession &session, const QByteArray &) {
                // 80 literals of 512 KiB make 40 MiB. None is over 1 MiB, so the rule about large
                // literals does not apply and the total for one response is what ends it.
                session.Write("* 1 FETCH (UID 5");
                for (int i = 0; i < 80; ++i)
                    session.Write(" X {" + QByteArray::number(small.size()) + "}\r\n" + small);
            },
            "response larger than 32 MiB"},
        {"untagged lines trickling in",
            [](TestMailSession &session, const QByteArray &) {
                // The lines take about 2 s in all but come only 50 ms apart, so a time-out on
                // single reads would not notice; the limit on the whole command must.
                for (int i = 0; i < 40; ++i) {
                    session.WriteLine("* OK still here");
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            },
            "did not finish its answer within 1 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TestMailServer server(HostileScript(c.Answer));
        TImapSettings settings = Settings(server.Port(), TMailTls::None);
        settings.CommandTimeout = 1000;
        TImapClient client(settings);
        client.Connect();
        try {
            client.FetchBody(5);
            // Unlike FAIL, this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const EMailNetError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Error))) << e.Message().toStdString();
        }
    }
}

// At this bound FetchEnvelopes does not throw but returns what it has, with the reason in Error.
TEST_F(ImapClientTest, AnEndlessListingEndsAtItsBoundKeepingWhatItListed)
{
    const QByteArray subject(1 << 20, 's');
    TestMailServer server(HostileScript([&](TestMailSession &session, const QByteArray &) {
        // 64 subjects of 1 MiB already fill the 64 MiB, and the bytes around them go over it, so
        // 63 envelopes are kept. Each is a response of its own and stays well under the 32 MiB
        // allowed for one.
        for (int uid = 1; uid <= 80; ++uid)
            session.Write("* " + QByteArray::number(uid) + " FETCH (UID " + QByteArray::number(uid) + " ENVELOPE (NIL {"
                + QByteArray::number(subject.size()) + "}\r\n" + subject + " NIL NIL NIL NIL NIL NIL NIL \"<"
                + QByteArray::number(uid) + "@x>\"))\r\n");
    }));
    TImapClient client(Settings(server.Port(), TMailTls::None));
    client.Connect();
    const TImapFetchResult result = client.FetchEnvelopes(1);
    EXPECT_TRUE(result.Error.contains(QLatin1String("more than 64 MiB of envelopes"))) << result.Error.toStdString();
    // No tagged line ended the fetch, so there is no status word to report.
    EXPECT_TRUE(result.Code.isEmpty());
    EXPECT_EQ(result.Fetches.size(), 63);
    EXPECT_EQ(result.Fetches.last().MessageId, "<63@x>");
}
