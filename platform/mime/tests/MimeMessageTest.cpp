/*
 * Checks the MIME message model from both sides: bytes parsed into a model, and a model written
 * back to bytes. Expected values come from fixture files, from models built in code and from byte
 * strings made in place, including damaged and extremely nested ones. The round-trip tests parse,
 * write and parse again, then compare models rather than bytes, so the writer may fold or encode
 * differently as long as the meaning stays. Written output also goes through one shared check of
 * line ends, line lengths and header bytes. When a comparison fails, PrintTo gives the readable
 * dump of both models.
 */
#include "platform/mime/MimeMessage.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace bcv;

namespace bcv {
// Readable failure output.
void PrintTo(const TMimeMessage &m, std::ostream *os)
{
    *os << "\nFrom " << m.From.Text().toStdString() << " To " << MimeAddressListText(m.To).toStdString() << " Cc "
        << MimeAddressListText(m.Cc).toStdString() << "\nSubject [" << m.Subject.toStdString() << "] Id "
        << m.MessageId.toStdString() << " Date " << m.Date.toString(Qt::ISODate).toStdString() << "\nType "
        << m.ContentType.toStdString() << " " << m.CharSet.toStdString() << " " << m.ContentTransfer.toStdString()
        << "\nBody [" << m.Body.toStdString() << "]";
    for (const TMimeHeader &h : m.ExtraHeaders)
        *os << "\nHeader " << h.Name.toStdString() << ": " << h.Value.toStdString();
    // ParentPart is printed as a number because it is an index into the same Parts list, with -1
    // for a part directly below the message.
    for (const TMimePart &p : m.Parts)
        *os << "\nPart " << int(p.Kind) << " parent " << p.ParentPart << " [" << p.ContentType.toStdString() << "] "
            << p.CharSet.toStdString() << " " << p.ContentTransfer.toStdString() << " disp "
            << p.ContentDisposition.toStdString() << " file " << p.FileName.toStdString() << " id "
            << p.ContentID.toStdString() << " text [" << p.Text.toStdString() << "] data " << p.Data.size();
}
} // namespace bcv

namespace {

// ADD_FAILURE does not end the test, so a missing fixture is first reported by name and an empty
// array is returned. Parsing that array then throws EMimeError, as the damaged-input test expects
// of empty input.
QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(MIME_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

/// The rules every written message keeps: CR LF only, no line over 998 characters, 7-bit headers.
void ExpectWellFormed(const QByteArray &bytes)
{
    // Counts the bytes since the last LF, with the CR included. An empty line therefore stands at
    // 1 when its LF arrives.
    qsizetype line = 0;
    bool inHeader = true;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\n') {
            // A failed ASSERT leaves this helper only; the calling test goes on with its own
            // checks.
            ASSERT_TRUE(i > 0 && bytes.at(i - 1) == '\r') << "bare LF at " << i;
            // The first empty line ends the message header for good. Headers of parts further down
            // count as body here, so their bytes are not held to 7 bits.
            if (line == 1)
                inHeader = false;
            line = 0;
            continue;
        }
        if (c == '\r') {
            // Looks ahead instead of waiting for the next byte, so a CR as the very last byte is
            // caught as well.
            ASSERT_TRUE(i + 1 < bytes.size() && bytes.at(i + 1) == '\n') << "bare CR at " << i;
        }
        ++line;
        // The limit is 999 because the CR is counted: 998 characters and their CR reach 999 and
        // pass, while one more character brings the CR to 1000.
        ASSERT_LE(line, 999) << "line too long";
        if (inHeader) {
            ASSERT_LT(uchar(c), 0x80) << "8-bit header byte at " << i;
        }
    }
}

// Returns the first part of that media type, or null. The pointer goes into m.Parts, so it is
// valid only as long as the message lives and its list is unchanged.
const TMimePart *PartOfType(const TMimeMessage &m, const char *type)
{
    for (const TMimePart &p : m.Parts)
        if (p.MediaType() == QLatin1String(type))
            return &p;
    return nullptr;
}

} // namespace

TEST(MimeMessage, FixturesParseIntoTheModel)
{
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("plain.eml"));
        EXPECT_EQ(m.From, (TMimeAddress {QStringLiteral("Ann Baker"), QStringLiteral("ann@example.com")}));
        ASSERT_EQ(m.To.size(), 1);
        EXPECT_EQ(m.To.at(0).Address, QStringLiteral("bob@example.org"));
        EXPECT_EQ(m.Subject, QStringLiteral("Plain note"));
        EXPECT_EQ(m.MessageId, QStringLiteral("plain-1@example.com"));
        // The expected time is stated in UTC, so it holds whatever offset the Date header is
        // written with.
        EXPECT_EQ(m.Date.toUTC(), QDateTime(QDate(2026, 3, 3), QTime(9, 15), Qt::UTC));
        EXPECT_EQ(m.MediaType(), QStringLiteral("text/plain"));
        // A message that is not a multipart keeps its text in Body and has no parts.
        EXPECT_TRUE(m.Parts.isEmpty());
        EXPECT_EQ(m.Body, QStringLiteral("Hello Bob,\r\nsee you.\r\n"));
    }
    EXPECT_EQ(TMimeMessage::Parse(Fixture("latin1-qp.eml")).Body,
        QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln, 5 \u20ac\r\n"));
    EXPECT_EQ(TMimeMessage::Parse(Fixture("base64-utf8.eml")).Body,
        QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln \u2013 5 \u20ac\r\n"));
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("alternative.eml"));
        EXPECT_EQ(m.MediaType(), QStringLiteral("multipart/alternative"));
        ASSERT_EQ(m.Parts.size(), 2);
        // Part texts carry no final line break, because MIME counts the CR LF before a boundary as
        // part of the boundary. The single-part bodies above do end in one.
        EXPECT_EQ(m.Parts.at(0).Text, QStringLiteral("Plain part"));
        EXPECT_EQ(m.Parts.at(1).Text, QStringLiteral("<p>HTML part</p>"));
        EXPECT_EQ(m.Parts.at(1).ParentPart, -1);
    }
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("related-cid.eml"));
        // ContentType keeps its parameters, while MediaType, checked for the previous fixture, is
        // the bare type.
        EXPECT_EQ(m.ContentType, QStringLiteral("multipart/related; type=\"multipart/alternative\""));
        // The tree of parts is stored as a flat list with each container ahead of its children:
        // index 0 is the inner multipart/alternative, 1 and 2 are its two texts with parent 0, and
        // 3 is the picture, back at the top level.
        ASSERT_EQ(m.Parts.size(), 4);
        EXPECT_EQ(m.Parts.at(0).ContentType, QStringLiteral("multipart/alternative"));
        EXPECT_EQ(m.Parts.at(1).ParentPart, 0);
        EXPECT_EQ(m.Parts.at(2).ParentPart, 0);
        const TMimePart &picture = m.Parts.at(3);
        EXPECT_EQ(picture.ParentPart, -1);
        EXPECT_EQ(picture.Kind, TMimePartKind::Attachment);
        // Content ids keep their angle brackets, unlike MessageId, which is held without them.
        EXPECT_EQ(picture.ContentID, QStringLiteral("<logo@x>"));
        EXPECT_EQ(picture.ContentDisposition, QStringLiteral("inline"));
        // The lone LF in these bytes must survive: attachment data is binary and gets no line-end
        // conversion, in contrast to part texts.
        EXPECT_EQ(picture.Data, QByteArray("\x89PNG\r\n\x1a\nfakepicture"));
    }
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("mixed.eml"));
        const TMimePart *pdf = PartOfType(m, "application/pdf");
        ASSERT_NE(pdf, nullptr);
        EXPECT_EQ(pdf->FileName, QStringLiteral("invoice.pdf"));
        EXPECT_EQ(pdf->ContentDisposition, QStringLiteral("attachment"));
        EXPECT_EQ(pdf->Data, QByteArray("%PDF-1.4 fake"));
    }
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("nested-rfc822.eml"));
        const TMimePart *inner = PartOfType(m, "message/rfc822");
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->Kind, TMimePartKind::Attachment);
        EXPECT_EQ(inner->FileName, QStringLiteral("original.eml"));
        // An enclosed message is held as an attachment whose Data is the raw message, so reading
        // its content takes a second Parse.
        EXPECT_EQ(TMimeMessage::Parse(inner->Data).Body, QStringLiteral("Original text"));
    }
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("encoded-words.eml"));
        EXPECT_EQ(m.From.Name, QStringLiteral("J\u00f6rg M\u00fcller"));
        ASSERT_EQ(m.To.size(), 2);
        EXPECT_EQ(m.To.at(0).Name, QStringLiteral("\u00c4gnos"));
        EXPECT_EQ(m.To.at(1).Name, QStringLiteral("Smith, Jo"));
        EXPECT_EQ(m.Subject, QStringLiteral("Gr\u00fc\u00dfe und K\u00f6ln"));
    }
    // The temporary message lives until the end of the whole expression, which keeps the returned
    // pointer valid for this comparison.
    EXPECT_EQ(PartOfType(TMimeMessage::Parse(Fixture("rfc2231-name.eml")), "application/octet-stream")->FileName,
        QStringLiteral("Bil\u00e4nz 2026.txt"));
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("bare-lf.eml"));
        ASSERT_EQ(m.Parts.size(), 2);
        // Line ends in text are normalised to CR LF, whatever the message itself used.
        EXPECT_EQ(m.Parts.at(0).Text, QStringLiteral("one\r\ntwo"));
    }
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("unlabelled-8bit.eml"));
        EXPECT_EQ(m.From.Name, QStringLiteral("J\u00f6rg M\u00fcller"));
        EXPECT_EQ(m.Subject, QStringLiteral("Gr\u00fc\u00dfe"));
    }
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("no-mime-version.eml"));
        EXPECT_EQ(m.MediaType(), QStringLiteral("text/plain"));
        EXPECT_EQ(m.Body, QStringLiteral("Just text.\r\n"));
    }
}

TEST(MimeMessage, MoreShapesParseIntoTheModel)
{
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("html-only.eml"));
        EXPECT_EQ(m.MediaType(), QStringLiteral("text/html"));
        EXPECT_EQ(m.Body,
            QStringLiteral("<p>Sehr geehrte Damen und Herren, dies ist eine lange Zeile, die weich umbrochen "
                           "wurde, mit K\u00f6ln.</p>\r\n"));
    }
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("folded-headers.eml"));
        // The comma belongs to the name; a reader that split the list at every comma would get two
        // addresses here.
        EXPECT_EQ(m.From, (TMimeAddress {QStringLiteral("Baker, Ann"), QStringLiteral("ann@example.com")}));
        EXPECT_EQ(m.To.size(), 2);
        EXPECT_EQ(m.Subject, QStringLiteral("A subject that was folded over two lines"));
        EXPECT_EQ(m.HeaderValue(QStringLiteral("x-priority")), QStringLiteral("3"));
    }
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("preamble-epilogue.eml"));
        ASSERT_EQ(m.Parts.size(), 2);
        EXPECT_EQ(m.Parts.at(0).Text, QStringLiteral("Body"));
        EXPECT_EQ(m.Parts.at(1).Kind, TMimePartKind::Attachment);
        EXPECT_EQ(m.Parts.at(1).FileName, QStringLiteral("list.csv"));
        EXPECT_EQ(m.Parts.at(1).Data, QByteArray("a;b\r\n1;2"));
    }
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("related-no-disposition.eml"));
        ASSERT_EQ(m.Parts.size(), 2);
        EXPECT_EQ(m.Parts.at(1).ContentID, QStringLiteral("<logo2@x>"));
        // A missing disposition stays empty instead of being filled with a default, so writing the
        // message does not have to invent one.
        EXPECT_TRUE(m.Parts.at(1).ContentDisposition.isEmpty());
    }
    {
        const TMimeMessage m = TMimeMessage::Parse(Fixture("windows-1252-body.eml"));
        EXPECT_EQ(m.Subject, QStringLiteral("Preis \u20ac 5"));
        EXPECT_EQ(m.Body, QStringLiteral("Preis \u20ac 5 \u2013 fertig\r\n"));
    }
}

TEST(MimeMessage, WritingThenParsingKeepsTheModel)
{
    // The fixtures are listed by hand: a new file takes part in the round trip only once its name
    // is added here.
    for (const char *name : {"plain.eml", "latin1-qp.eml", "base64-utf8.eml", "alternative.eml", "related-cid.eml",
             "mixed.eml", "nested-rfc822.eml", "encoded-words.eml", "rfc2231-name.eml", "bare-lf.eml",
             "unlabelled-8bit.eml", "no-mime-version.eml", "html-only.eml", "folded-headers.eml",
             "preamble-epilogue.eml", "related-no-disposition.eml", "windows-1252-body.eml"}) {
        SCOPED_TRACE(name);
        const TMimeMessage m = TMimeMessage::Parse(Fixture(name));
        const QByteArray written = m.Write();
        ExpectWellFormed(written);
        const TMimeMessage again = TMimeMessage::Parse(written);
        // Equality of the two models is the whole demand. On failure the written bytes are shown
        // too, which tells a writing error from a reading error.
        EXPECT_EQ(again, m) << written.constData();
    }
}

TEST(MimeMessage, ComposedMessageIsUtf8QuotedPrintableWithQWords)
{
    TMimeMessage m;
    m.From = {QStringLiteral("J\u00f6rg M\u00fcller"), QStringLiteral("joerg@example.com")};
    m.To = {{QStringLiteral("Smith, Jo"), QStringLiteral("jo@example.org")}};
    // The 200 letters make the subject far too long for one encoded word, so the writer has to
    // split it. Only its beginning is checked literally below; the final comparison covers the
    // rest.
    m.Subject = QStringLiteral("Gr\u00fc\u00dfe ") + QString(200, QLatin1Char('x'));
    m.ContentType = QStringLiteral("multipart/alternative");
    TMimePart text;
    text.ContentType = QStringLiteral("text/plain");
    text.CharSet = QStringLiteral("utf-8");
    text.ContentTransfer = QStringLiteral("quoted-printable");
    // More than 2000 characters without a break would go over the 998-character limit, so this
    // text passes ExpectWellFormed only if quoted-printable soft line breaks are put in.
    text.Text = QStringLiteral("K\u00f6ln ") + QString(2000, QLatin1Char('y')) + QStringLiteral("\r\nend");
    TMimePart html = text;
    html.ContentType = QStringLiteral("text/html");
    html.Text = QStringLiteral("<p>K\u00f6ln</p>");
    m.Parts = {text, html};

    const QByteArray written = m.Write();
    ExpectWellFormed(written);
    EXPECT_TRUE(written.contains("From: =?utf-8?Q?J=C3=B6rg_M=C3=BCller?= <joerg@example.com>\r\n"))
        << written.constData();
    EXPECT_TRUE(written.contains("\"Smith, Jo\" <jo@example.org>"));
    EXPECT_TRUE(written.contains("Subject: =?utf-8?Q?Gr=C3=BC=C3=9Fe_"));
    EXPECT_EQ(written.count("Content-Type: text/plain; charset=utf-8"), 1);
    EXPECT_EQ(written.count("Content-Transfer-Encoding: quoted-printable"), 2);
    // Both spellings of the charset are looked for, so that a base64 encoded word cannot slip by
    // through its letter case.
    EXPECT_FALSE(written.contains("=?utf-8?B?"));
    EXPECT_FALSE(written.contains("=?UTF-8?B?"));
    EXPECT_EQ(TMimeMessage::Parse(written), m);
}

TEST(MimeMessage, DamagedInputIsBoundedAndAddressListsAreLenient)
{
    // Truncated or odd input parses into what it holds, never beyond the bytes.
    const QByteArray related = Fixture("related-cid.eml");
    // Empty input is refused with an exception; the cut messages below must still give a model.
    EXPECT_THROW(TMimeMessage::Parse(QByteArray()), EMimeError);
    for (qsizetype cut : {10, 200, 400, 600})
        EXPECT_NO_THROW(TMimeMessage::Parse(related.left(cut)));
    // Each round opens a multipart and at once its first part, so the next round's header lies
    // inside it. The result is 200 nested levels, none of them closed, and Write has to cope with
    // the model as well.
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) + "\"\r\n\r\n--b"
            + QByteArray::number(i) + "\r\n";
    EXPECT_NO_THROW(TMimeMessage::Parse(deep).Write());

    // Covers a named address, a bare one, a group whose member joins the flat list, and trailing
    // junk. The size is checked with "at least", because the junk may or may not yield an entry.
    const TMimeAddressList list = ParseMimeAddressList(QStringLiteral("Ann <a@x.org>, b@y.org, team: c@z.org;, <<<"));
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list.at(0), (TMimeAddress {QStringLiteral("Ann"), QStringLiteral("a@x.org")}));
    EXPECT_EQ(list.at(1).Address, QStringLiteral("b@y.org"));
    EXPECT_EQ(list.at(2).Address, QStringLiteral("c@z.org"));
    EXPECT_TRUE(ParseMimeAddressList(QStringLiteral("  ")).isEmpty());
}

TEST(MimeMessage, HostileAddressHeadersParseWithoutExhaustingTheStack)
{
    // 50,000 group openers nest GMime's address parser once each; bounded, they parse as far as they go.
    QByteArray groups;
    for (int i = 0; i < 50000; ++i)
        groups += "g:";
    QByteArray foldedGroups;
    // Spreads 100,000 openers over as many continuation lines, so no single line is long. A limit
    // that looked at one line at a time would not notice this nesting.
    for (int i = 0; i < 100000; ++i)
        foldedGroups += ",\r\n g:";
    // The cases place the nesting in different headers: To, a copy header in capitals with a space
    // before its colon, and Reply-To of an enclosed message. Each keeps a plain From, which shows
    // that the rest of the message is still read.
    const struct {
        const char *Name;
        QByteArray Message;
    } cases[] = {
        {"one line", "From: a@example.org\r\nTo: " + groups + " b@example.org;\r\nSubject: s\r\n\r\nbody\r\n"},
        {"folded over many lines", "From: a@example.org\r\nCC : x@example.org" + foldedGroups + "\r\n\r\nbody\r\n"},
        {"in an enclosed message",
            "From: a@example.org\r\nContent-Type: message/rfc822\r\n\r\nFrom: b@example.org\r\nReply-To: " + groups
                + "\r\n\r\ninner\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TMimeMessage m = TMimeMessage::Parse(c.Message);
        EXPECT_EQ(m.From.Address, QStringLiteral("a@example.org"));
        const TMimeMessage again = TMimeMessage::Parse(m.Write());
        // Only From is compared after the second parse, since a bounded address list need not come
        // back in full.
        EXPECT_EQ(again.From, m.From);
    }
    // The address behind 50,000 openers is still found, with an empty name: bounding the nesting
    // must not lose the group's member.
    EXPECT_TRUE(
        TMimeMessage::Parse(cases[0].Message).To.contains(TMimeAddress {QString(), QStringLiteral("b@example.org")}));
    // The same texts go straight to the list parser, without a message around them. Running out of
    // stack would end the test process rather than throw, so reaching the end is part of the
    // check.
    EXPECT_NO_THROW(ParseMimeAddressList(QString::fromLatin1(groups)));
    EXPECT_NO_THROW(ParseMimeAddressList(QString::fromLatin1(foldedGroups)));
}

TEST(MimeMessage, FoldedQuotedDisplayNameReadsBackUnfolded)
{
    const QString name = QStringLiteral("Doe, Jane");
    EXPECT_EQ(TMimeMessage::Parse("From: a@example.org\r\nTo: \"Doe,\r\n Jane\" <jane@example.org>\r\n\r\nx\r\n").To,
        (TMimeAddressList {{name, QStringLiteral("jane@example.org")}}));
    // Unfolding removes only the line break and keeps the white space after it: CR LF and a space
    // leave a space, LF and a tab leave a tab.
    EXPECT_EQ(ParseMimeAddressList(QStringLiteral("\"Doe,\r\n Jane\" <jane@example.org>, \"Roe,\n\tRay\" <r@x.org>")),
        (TMimeAddressList {
            {name, QStringLiteral("jane@example.org")}, {QStringLiteral("Roe,\tRay"), QStringLiteral("r@x.org")}}));

    // A message the program wrote: the long quoted name folds inside its quotes.
    TMimeMessage m;
    m.From = {QStringLiteral("Sender"), QStringLiteral("a@example.org")};
    // The name has 72 characters, so with its address it cannot fit on a usual 78-character header
    // line and has to be folded.
    const QString longName = QStringLiteral("Worthington-Smythe, Jane Alexandra Theodora Maria of the Accounts Office");
    m.To = {{longName, QStringLiteral("jane@example.org")}, {name, QStringLiteral("doe@example.org")}};
    m.Body = QStringLiteral("x");
    const QByteArray written = m.Write();
    // Makes sure that the fold really falls inside the quotes. Otherwise the last comparison could
    // pass without testing the unfolding.
    ASSERT_TRUE(written.contains("Accounts\r\n Office\" <jane@example.org>")) << written.constData();
    EXPECT_EQ(TMimeMessage::Parse(written).To, m.To);
}

TEST(MimeMessage, Latin1TextWithWindowsCharactersIsLabelledWindows1252)
{
    const struct {
        const char *Name;
        QString Text;
        const char *Label;
    } cases[] = {
        {"euro and dash", QStringLiteral("Preis 5 \u20ac \u2013 fertig"), "windows-1252"},
        {"Latin-1 only", QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln"), "iso-8859-1"},
        {"beyond both", QStringLiteral("\u20ac \u4e2d"), "utf-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TMimeMessage m;
        m.From = {QString(), QStringLiteral("a@example.org")};
        m.ContentType = QStringLiteral("multipart/mixed");
        TMimePart part;
        part.ContentType = QStringLiteral("text/plain");
        part.CharSet = QStringLiteral("iso-8859-1");
        part.ContentTransfer = QStringLiteral("8bit");
        part.Text = c.Text;
        m.Parts = {part};
        const QByteArray written = m.Write();
        EXPECT_TRUE(written.contains(QByteArray("charset=") + c.Label)) << written.constData();
        const TMimeMessage again = TMimeMessage::Parse(written);
        ASSERT_EQ(again.Parts.size(), 1);
        EXPECT_EQ(again.Parts.at(0).Text, c.Text);
        // The reread charset is the label written, not the iso-8859-1 set above. That is why this
        // test compares single fields instead of whole models.
        EXPECT_EQ(again.Parts.at(0).CharSet, QLatin1String(c.Label));
    }
    // Received ISO-8859-1 with Windows-1252 bytes still reads; the model names what the bytes are.
    const TMimeMessage received = TMimeMessage::Parse(Fixture("latin1-qp.eml"));
    EXPECT_EQ(received.CharSet, QStringLiteral("windows-1252"));
    EXPECT_TRUE(received.Write().contains("charset=windows-1252"));
}
