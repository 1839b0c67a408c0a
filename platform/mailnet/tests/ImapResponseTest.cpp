/*
 * Feeds fixed bytes to ReadImapResponse and checks the parsed responses, and what ParseImapFetch
 * takes from them, without a network. TBytes stands in for the connection: its source hands out
 * lines and counted bytes from one shared position, so successive reads go on where the last one
 * stopped. The tests cover literals, quoted strings, status lines and input that must be refused.
 */
#include "platform/mailnet/ImapResponse.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Reads responses from bytes as a connection would deliver them.
class TBytes
{
public:
    explicit TBytes(QByteArray AData) : FData(std::move(AData)) { }
    TImapSource Source()
    {
        // Both functions hold a pointer to this object, so it must outlive the source. They move
        // the same FPos: after a line that ends in {13}, the next 13 bytes are the literal and the
        // line after them continues the response.
        return {[this] {
                    const qsizetype end = FData.indexOf("\r\n", FPos);
                    // Running out of data raises the mail error, like a connection that closes in
                    // the middle of a response.
                    if (end < 0)
                        throw EMailNetError(QStringLiteral("closed"));
                    const QByteArray line = FData.mid(FPos, end - FPos);
                    FPos = end + 2;
                    return line;
                },
            [this](qsizetype ACount) {
                if (FPos + ACount > FData.size())
                    throw EMailNetError(QStringLiteral("closed"));
                const QByteArray bytes = FData.mid(FPos, ACount);
                FPos += ACount;
                return bytes;
            },
            {}};
    }

private:
    QByteArray FData;
    qsizetype FPos = 0;
};

} // namespace

TEST(ImapResponse, EnvelopeFieldsSentAsLiteralsAreKept)
{
    // The UID is the largest 32-bit value and would not fit a signed int. The 13-byte subject
    // holds a parenthesis pair and a quote, which must be taken as they are because a literal is
    // read by its length.
    TBytes bytes("* 7 FETCH (UID 4294967295 FLAGS (\\Seen $Label) ENVELOPE (\"Mon, 1 Jan 2024 10:00:00 +0000\" {13}\r\n"
                 "Subject (x)\"y NIL NIL NIL NIL NIL NIL NIL {12}\r\n<id@example>))\r\n"
                 "a1 OK [READ-ONLY] done\r\n");
    TImapSource source = bytes.Source();
    TImapFetch fetch;
    ASSERT_TRUE(ParseImapFetch(ReadImapResponse(source), fetch));
    EXPECT_EQ(fetch.SequenceNumber, 7u);
    EXPECT_EQ(fetch.Uid, 4294967295u);
    EXPECT_EQ(fetch.Flags, (QList<QByteArray> {"\\Seen", "$Label"}));
    EXPECT_EQ(fetch.Subject, "Subject (x)\"y");
    EXPECT_EQ(fetch.MessageId, "<id@example>");
    const TImapResponse done = ReadImapResponse(source);
    EXPECT_EQ(done.Tag, "a1");
    EXPECT_EQ(done.Word(0), "OK");
    EXPECT_EQ(done.Trailer, "[READ-ONLY] done");
}

TEST(ImapResponse, BodiesQuotedStringsAndStatusLines)
{
    TBytes bytes("* 1 FETCH (UID 9 BODY[] {5}\r\nab\r\nc)\r\n* OK [UIDVALIDITY 42] ok\r\n+ go on\r\n"
                 "* 2 FETCH (ENVELOPE (NIL \"a \\\"q\\\" \\\\ b\" NIL NIL NIL NIL NIL NIL NIL NIL))\r\n");
    TImapSource source = bytes.Source();
    TImapFetch fetch;
    ASSERT_TRUE(ParseImapFetch(ReadImapResponse(source), fetch));
    EXPECT_EQ(fetch.Body.ToByteArray(), "ab\r\nc");
    EXPECT_EQ(fetch.Uid, 9u);
    const TImapResponse ok = ReadImapResponse(source);
    // A response that is no FETCH makes the parser return false instead of raising.
    EXPECT_FALSE(ParseImapFetch(ok, fetch));
    EXPECT_EQ(ok.Trailer, "[UIDVALIDITY 42] ok");
    EXPECT_EQ(ReadImapResponse(source).Tag, "+");
    ASSERT_TRUE(ParseImapFetch(ReadImapResponse(source), fetch));
    EXPECT_EQ(fetch.Subject, "a \"q\" \\ b");
    EXPECT_TRUE(fetch.MessageId.isEmpty());
}

TEST(ImapResponse, MalformedResponsesRaise)
{
    // In order: a list left open, an open quote, a literal size beyond 32 bits, text after a
    // literal's size, a parenthesis closed but never opened, and 100 nested lists. The last takes
    // only 2.4 MB on the wire, so it passes 32 MiB only if each NIL counts for at least 56 bytes.
    const QByteArray cases[] = {
        "* 1 FETCH (UID 1\r\n",
        "* 1 FETCH (X \"open\r\n",
        "* 1 FETCH (X {99999999999}\r\n",
        "* 1 FETCH (X {3} trailing\r\n",
        "* 1 FETCH X)\r\n",
        "* " + QByteArray(100, '(') + "\r\n",
        // Tiny values count too: 600,000 of them are over the 32 MiB a response may take in memory.
        "* 1 FETCH (" + QByteArray("NIL ").repeated(600000) + ")\r\n",
    };
    for (const QByteArray &data : cases) {
        SCOPED_TRACE(data.constData());
        TBytes bytes(data);
        EXPECT_THROW(ReadImapResponse(bytes.Source()), EMailNetError);
    }
}
