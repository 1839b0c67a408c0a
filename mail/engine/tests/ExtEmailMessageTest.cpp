/*
 * Runs GoogleTest cases over the mail message class and the routines around it: MIME bodies and
 * attachments, stored forms, recipients, account settings as INI text, HTML conversion, image
 * embedding and HTTP downloads. The message cases share a helper that makes MIME parts, whose
 * parent is an index into the message's part list. The download cases run a local HTTP server and
 * clear the proxy variables first, so that requests reach it directly. The picture case depends on
 * its order of calls: a pool must exist before a request, and freeing the pool is what brings the
 * results in.
 */
#include "mail/engine/ExtEmailMessage.h"
#include "foundation/threads/StdThreadPool.h"
#include "mail/engine/ClassEmailTableCode.h"
#include "mail/engine/ClassSendEmailAccountRecord.h"
#include "mail/engine/ExtIndyRoutines.h"
#include "mail/engine/HtmlRoutines.h"
#include "testsupport/TestHelpers.h"
#include "testsupport/TestHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <zlib.h>

using namespace bcv;

namespace {

// An attachment gets bytes, a leaf part gets its own content type as text, and a container gets
// neither. A body read back later therefore names the part it came from: a text/plain part answers
// "text/plain".
TMimePart Part(const QString &type, TMimePartKind kind, int parent = -1, const QString &disposition = QString())
{
    TMimePart part;
    part.ContentType = type;
    part.Kind = kind;
    part.ParentPart = parent;
    part.ContentDisposition = disposition;
    if (kind == TMimePartKind::Attachment)
        part.Data = "bytes";
    else if (!part.IsContainer())
        part.Text = type;
    return part;
}

} // namespace

TEST(ExtEmailMessage, BodiesOfPlainMessageAndAttachedText)
{
    TExtEmailMessage plain;
    plain.SetTextBody(QStringLiteral("a < b"));
    EXPECT_EQ(plain.GetTextBody(), QStringLiteral("a < b"));
    // With true, a missing HTML body is built from the text body, escaped and wrapped in a pre
    // element. With false, only a real HTML part counts, so the next call returns an empty string.
    EXPECT_EQ(plain.GetHtmlBody(true), QStringLiteral("<html><body><pre>\r\na &lt; b\r\n</pre></body></html>"));
    EXPECT_EQ(plain.GetHtmlBody(false), QString());
    EXPECT_EQ(plain.GetIdMessage().CharSet, QStringLiteral("utf-8"));
    EXPECT_EQ(plain.GetIdMessage().ContentTransfer, QStringLiteral("quoted-printable"));

    // A text part with the disposition "attachment" is no body: writing one adds a new part.
    TMimeMessage mixed;
    mixed.ContentType = QStringLiteral("multipart/mixed");
    mixed.Parts = {Part(QStringLiteral("text/plain"), TMimePartKind::Text, -1, QStringLiteral("attachment"))};
    TExtEmailMessage m(mixed);
    EXPECT_EQ(m.GetTextBody(), QString());
    m.SetTextBody(QStringLiteral("body"));
    // Two parts: the attached text, which stays untouched, and the new body. The size is asserted
    // because the test is about the part being added and not overwritten.
    ASSERT_EQ(m.GetIdMessage().Parts.size(), 2);
    EXPECT_EQ(m.GetTextBody(), QStringLiteral("body"));

    // A second body beside a single one turns the message into parts without losing the first.
    TExtEmailMessage both;
    both.SetTextBody(QStringLiteral("text"));
    both.SetHtmlBody(QStringLiteral("<p>html</p>"));
    EXPECT_EQ(both.GetTextBody(), QStringLiteral("text"));
    EXPECT_EQ(both.GetHtmlBody(false), QStringLiteral("<p>html</p>"));
    EXPECT_EQ(both.GetIdMessage().MediaType(), QStringLiteral("multipart/alternative"));
}

TEST(ExtEmailMessage, AttachmentCountFollowsTypeDispositionAndCid)
{
    TMimeMessage alt;
    alt.ContentType = QStringLiteral("multipart/alternative");
    alt.Parts = {Part(QStringLiteral("text/plain"), TMimePartKind::Text),
        Part(QStringLiteral("application/pdf"), TMimePartKind::Attachment, -1, QStringLiteral("attachment"))};
    // Inside multipart/alternative the pdf counts only when the second argument is true, even
    // though its disposition says attachment.
    EXPECT_EQ(GetIdMessageAttachmentCount(alt, false), 0);
    EXPECT_EQ(GetIdMessageAttachmentCount(alt, true), 1);

    TMimeMessage mixed;
    mixed.ContentType = QStringLiteral("multipart/mixed");
    TMimePart html = Part(QStringLiteral("text/html"), TMimePartKind::Text);
    // The HTML refers to the picture without angle brackets, while the part's ContentID below
    // carries them. Matching the two has to allow for that.
    html.Text = QStringLiteral("<img src=\"cid:pic@1\">");
    TMimePart picture = Part(QStringLiteral("image/png"), TMimePartKind::Attachment, -1, QStringLiteral("inline"));
    picture.ContentID = QStringLiteral("<pic@1>");
    mixed.Parts = {html, picture};
    EXPECT_EQ(GetIdMessageAttachmentCount(mixed, false), 0);
    // The HTML still refers to the picture, yet without the inline disposition it counts as an
    // attachment. A cid reference alone does not hide a part from the count.
    mixed.Parts[1].ContentDisposition.clear();
    EXPECT_EQ(GetIdMessageAttachmentCount(mixed, false), 1);
    ASSERT_TRUE(GetIdMessageAttachmentByContentID(mixed, QStringLiteral("<pic@1>")).has_value());
    // The lookup compares the id as stored, brackets included, so the bare form used in HTML finds
    // nothing.
    EXPECT_FALSE(GetIdMessageAttachmentByContentID(mixed, QStringLiteral("pic@1")).has_value());
}

TEST(ExtEmailMessage, AttachmentsMoveLastAndContainersKeepTheirChildren)
{
    TMimeMessage source;
    source.ContentType = QStringLiteral("multipart/mixed");
    // The indexes matter here: 0 is the pdf, 1 the container, 2 and 3 its children, 4 the inline
    // picture. The children name their container by index 1.
    source.Parts
        = {Part(QStringLiteral("application/pdf"), TMimePartKind::Attachment, -1, QStringLiteral("attachment")),
            Part(QStringLiteral("multipart/alternative"), TMimePartKind::Text),
            Part(QStringLiteral("text/plain"), TMimePartKind::Text, 1),
            Part(QStringLiteral("text/html"), TMimePartKind::Text, 1),
            Part(QStringLiteral("image/png"), TMimePartKind::Attachment, -1, QStringLiteral("inline"))};
    TExtEmailMessage m(source);
    m.SetNeedToMoveAttachmentsToEndOfList();
    const auto copy = m.GetCopy();
    const QList<TMimePart> &parts = copy->GetIdMessage().Parts;
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts.at(0).MediaType(), QStringLiteral("multipart/alternative"));
    // The container moved from index 1 to 0, so its children must be renumbered as well. A parent
    // index left at 1 would point at the text part.
    EXPECT_EQ(parts.at(1).ParentPart, 0);
    EXPECT_EQ(parts.at(2).ParentPart, 0);
    EXPECT_EQ(parts.at(3).MediaType(), QStringLiteral("image/png"));
    // The attachment goes behind the inline picture too, not just behind the bodies.
    EXPECT_EQ(parts.at(4).MediaType(), QStringLiteral("application/pdf"));
    EXPECT_EQ(copy->GetTextBody(), QStringLiteral("text/plain"));

    m.ClearFileAttachments();
    // Only the pdf goes and the inline picture stays, which leaves four of five. Removing a part
    // has to renumber the parent indexes just as moving does: the HTML part at index 2 must name
    // the container at 0.
    EXPECT_EQ(m.GetIdMessage().Parts.size(), 4);
    EXPECT_EQ(m.GetIdMessage().Parts.at(2).ParentPart, 0);
}

TEST(ExtEmailMessage, StoredFormsRoundTripAndRejectDamage)
{
    TExtEmailMessage m;
    m.SetSender(7, QStringLiteral(" Ann "), QStringLiteral(" ann@example.com "));
    m.SetToRecipient(QStringLiteral("Bob"), QStringLiteral("bob@example.org"));
    // Runs of blanks, tabs and line breaks shrink to one space and the ends are trimmed. A line
    // break left in the subject would end its header line early.
    m.SetSubject(QStringLiteral("  Quarterly \t\treturn\r\n due  "));
    m.SetTextBody(QStringLiteral("Gr\u00fc\u00dfe"));
    m.SetEmailMessageID(12, TEmailTableCode::etcSynced);
    EXPECT_EQ(m.GetSubject(), QStringLiteral("Quarterly return due"));

    qint64 original = 0;
    qint64 zipped = 0;
    // Returns the compressed message and sets both sizes through the references. The zlib format
    // does not record the unpacked length, so the first size is what lets a reader allocate its
    // buffer.
    const Variant blob = m.SaveToBlobVariant(original, zipped);
    const QByteArray z = blob.ToByteArray();
    ASSERT_EQ(z.size(), zipped);
    EXPECT_EQ(uchar(z.at(0)), 0x78);
    EXPECT_EQ(uchar(z.at(1)), 0xDA); // zlib header of the best level
    // On entry this is the capacity of the buffer; uncompress overwrites it with the number of
    // bytes it wrote.
    uLongf size = uLongf(original);
    QByteArray plain(original, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(plain.data()), &size, reinterpret_cast<const Bytef *>(z.constData()),
                  uLong(z.size())),
        Z_OK);
    EXPECT_TRUE(
        plain.contains("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable"));

    TExtEmailMessage back;
    back.LoadFromBlobVariantZipped(blob);
    // Compares the whole MIME structure, so any field lost on the way through the blob shows up
    // here.
    EXPECT_EQ(back.GetIdMessage(), m.GetIdMessage());
    EXPECT_EQ(back.GetSenderEmailAddressText(), QStringLiteral("Ann <ann@example.com>"));

    TExtEmailMessage eml;
    eml.LoadFromBlobVariantUnzippedEml(Variant(plain));
    EXPECT_EQ(eml.GetTextBody(), QStringLiteral("Gr\u00fc\u00dfe"));
    try {
        // The length is given because the text holds a NUL byte, at which a plain C string would
        // end: 14 bytes up to the blank line, then a, NUL and b make 17.
        eml.LoadFromBlobVariantUnzippedEml(Variant(QByteArray("Subject: x\r\n\r\na\0b", 17)));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The email message is not in a valid EML format"));
    }
    // A failed load leaves the message empty; the body from the successful load before it must not
    // survive.
    EXPECT_TRUE(eml.GetTextBody().isEmpty());
    EXPECT_THROW(eml.LoadFromBlobVariantZipped(Variant(QByteArray("not zlib"))), Exception);
}

TEST(ExtEmailMessage, RecipientsNamesAndExclusion)
{
    TExtEmailMessage m;
    // The name passed in is only a fallback for addresses without their own. The first address
    // becomes "Office", while the second keeps "Bea".
    m.AddToRecipient(QStringLiteral("Office"), QStringLiteral("a@x.org, Bea <b@x.org>"));
    ASSERT_EQ(m.GetToEmailAddressList().size(), 2);
    EXPECT_EQ(m.GetToEmailAddressList().at(0).Name, QStringLiteral("Office"));
    EXPECT_EQ(m.GetToEmailAddressList().at(1).Name, QStringLiteral("Bea"));
    // A blank address adds no entry, even when a name comes with it.
    m.AddToRecipient(QStringLiteral("Office"), QStringLiteral("   "));
    EXPECT_EQ(m.GetToEmailAddressList().size(), 2);
    EXPECT_EQ(m.GetToRecipientEmails(QStringLiteral("; ")), QStringLiteral("a@x.org; b@x.org"));

    TExtEmailMessage names;
    names.SetToRecipients(QStringLiteral("Ann <a@x.org>, Bob <b@x.org>"));
    // This name differs from "Ann" only in case, and it must not show up as a third name in the
    // joined text.
    names.SetCcRecipients(QStringLiteral("ann <c@x.org>"));
    EXPECT_EQ(names.GetRecipientNames(), QStringLiteral("Ann and Bob"));
    // The address is taken out of the display form, compared without regard to case, and found in
    // the Cc list as well.
    EXPECT_TRUE(names.HasRecipient(QStringLiteral("Someone <C@X.org>")));
    EXPECT_FALSE(names.IsEmailAddressInToList(QString()));
    EXPECT_EQ(TExtEmailMessage().GetRecipientNames(), QStringLiteral("Sir/Madam"));

    TExtEmailMessage ex;
    ex.SetToRecipients(QStringLiteral("a@x.org"));
    ex.SetCcRecipients(QStringLiteral("b@x.org, c@x.org"));
    ex.ExcludeRecipients({QStringLiteral(" A@X.org "), QString()});
    EXPECT_EQ(ex.GetToRecipientEmails(QStringLiteral(",")), QStringLiteral("b@x.org,c@x.org"));
    EXPECT_TRUE(ex.GetCcEmailAddressList().isEmpty());
}

TEST(ExtEmailMessage, ErrorsScheduleAndTableCodes)
{
    TExtEmailMessage m;
    // Without an error text the timestamp is dropped, whatever value is passed, so a nonzero
    // timestamp goes together with an actual error.
    m.SetErrorMessage(QString(), 45000.5);
    EXPECT_EQ(m.GetErrorTimestamp(), 0);
    // The reverse case: a text with timestamp 0 gets a nonzero timestamp filled in.
    m.SetErrorMessage(QStringLiteral("refused"), 0);
    EXPECT_GT(m.GetErrorTimestamp(), 0);
    EXPECT_FALSE(m.IsScheduled());
    m.ScheduledTimeStampLocal = 46000;
    EXPECT_TRUE(m.IsScheduled());

    EXPECT_EQ(EmailTableCodeToText(IntToEmailTableCode(3), true), QStringLiteral("Unsent"));
    try {
        // Numbers outside the known codes throw instead of being cast; the message carries the
        // number that was rejected.
        IntToEmailTableCode(5);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid email table code value: 5"));
    }
}

TEST(SendEmailAccountRecord, IniTextRoundTripAndDefaults)
{
    TSendEmailAccountRecord r;
    r.FromAddress = QStringLiteral("office@example.com");
    r.ServerAddress = QStringLiteral("smtp.example.com");
    r.PortSMTP = 587;
    r.ConnectionSecurity = TEmailConnSecurity::csSSL_ETLS;
    r.AuthenticationMethod = TEmailAuthMethod::amNTLM;
    r.AuthenticationLogin = QStringLiteral("0A1B");
    r.AuthenticationPassword = QStringLiteral("2C3D");
    const QString text = SendEmailAccountRecordToIniText(r);
    // The order of the keys in the text is part of the format: the login comes before the
    // authentication method.
    EXPECT_LT(text.indexOf(QLatin1String("Login=")), text.indexOf(QLatin1String("AuthMethod=")));
    const TSendEmailAccountRecord back = SendEmailAccountRecordFromIniText(text);
    // Writing the loaded record again must give identical text, which covers all the fields that
    // are written without comparing them one by one.
    EXPECT_EQ(SendEmailAccountRecordToIniText(back), text);
    EXPECT_EQ(back.PortSMTP, 587);
    EXPECT_EQ(back.AuthenticationPassword, QStringLiteral("2C3D"));

    // Loading does not fail on bad settings. A port that is no number becomes 465, an unknown
    // method becomes the normal password, and the security mode, absent here, becomes implicit
    // TLS.
    const TSendEmailAccountRecord odd
        = SendEmailAccountRecordFromIniText(QStringLiteral("[Email]\r\nPort=abc\r\nAuthMethod=7\r\n"));
    EXPECT_EQ(odd.PortSMTP, 465);
    EXPECT_EQ(odd.ConnectionSecurity, TEmailConnSecurity::csSSL_ITLS);
    EXPECT_EQ(odd.AuthenticationMethod, TEmailAuthMethod::amNormalPassword);
}

TEST(HtmlRoutines, PlainTextOfParagraphsBreaksAndPre)
{
    // The cases fix these rules: paragraphs are separated by an empty line and br by one line
    // break; head, style, script and comments vanish, even with a stray "<" in a script; white
    // space collapses except inside pre; known entities are decoded and unknown ones stay as
    // written; inline tags add no break.
    struct Case {
        const char *html;
        const char *text;
    } cases[] = {
        {"<p>First one</p><p>word<br>last</p>", "First one\r\n\r\nword\r\nlast"},
        {"<html><head><style>p{}</style><script>x<y</script></head><body>  a   &amp;\n b </body>", "a & b"},
        {"<pre>  keep\n  this</pre>after", "  keep\n  this\r\n\r\nafter"},
        {"x<!-- hidden -->y &#8364; &#x41; &bogus;", "xy \u20ac A &bogus;"},
        {"a <b>bold</b> word", "a bold word"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlToPlainText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

TEST(ExtIndyRoutines, DateTextToUtc)
{
    // Empty and unreadable dates give a null Variant, which callers can tell apart from a real
    // date.
    EXPECT_TRUE(InternetDateTextToUtc(QString()).IsNull());
    EXPECT_TRUE(InternetDateTextToUtc(QStringLiteral("not a date")).IsNull());
    const Variant v = InternetDateTextToUtc(QStringLiteral("Tue, 03 Mar 2026 10:15:00 +0100"));
    // 10:15 at an offset of +0100 is 09:15 in UTC.
    EXPECT_EQ(DateTimeToQDateTime(v.ToDouble(), Qt::UTC), QDateTime(QDate(2026, 3, 3), QTime(9, 15), Qt::UTC));
}

TEST(HtmlRoutines, EmbedImagesRewritesOnlyImageSources)
{
    // The img tags inside the comment and the script are text, not elements, and must come out
    // unchanged.
    const QString html
        = QStringLiteral("<p class='a'>x</p><!-- <img src=\"c\"> --><script>var s = '<img src=\"d\">';</script>"
                         "<IMG alt=\"pic\" SRC=\"cid:one&amp;two\" /><img src=keep.png><img alt=none>");
    QStringList seen;
    // The provider may change the source or supply a stream. True means the tag is rewritten from
    // what it set; false leaves the tag as it was.
    const THtmlImageProvider provider
        = [&](QString &ASource, QString &AContentType, bool &AOwnsStream, QIODevice *&AStream) {
              seen.append(ASource);
              // The source arrives with its entities decoded: the markup says "&amp;" and the
              // provider sees "&".
              if (ASource == QLatin1String("cid:one&two")) {
                  auto *buffer = new QBuffer;
                  buffer->setData(QByteArray("\xfb\xff", 2)); // Base64 "+/8="
                  buffer->open(QIODevice::ReadOnly);
                  AStream = buffer;
                  // Hands the buffer over to the caller for deletion; the test keeps no pointer to
                  // free it with.
                  AOwnsStream = true;
                  AContentType = QStringLiteral("image/png");
                  return true;
              }
              // An img without a src is offered with an empty source. A value set here is added as
              // a new attribute, with "&" escaped again.
              if (ASource.isEmpty()) {
                  ASource = QStringLiteral("https://example.com/a?b=1&c=2");
                  return true;
              }
              return false;
          };
    // Everything outside the rewritten src values stays as typed, including the upper-case names
    // and the unquoted attribute. The Base64 characters "+", "/" and "=" are percent-encoded in
    // the data URL.
    EXPECT_EQ(EmbedHtmlImagesToString(html, provider),
        QStringLiteral("<p class='a'>x</p><!-- <img src=\"c\"> --><script>var s = '<img src=\"d\">';</script>"
                       "<IMG alt=\"pic\" SRC=\"data:image/png;base64,%2B%2F8%3D\" /><img src=keep.png>"
                       "<img alt=none src=\"https://example.com/a?b=1&amp;c=2\">"));
    // Sources come in document order, and neither "c" nor "d" was ever offered.
    EXPECT_EQ(seen, QStringList({QStringLiteral("cid:one&two"), QStringLiteral("keep.png"), QString()}));

    // A declared character set decodes the source; the output is UTF-8.
    QByteArray latin1("<meta charset=\"iso-8859-1\"><p>K\xf6ln</p>");
    QBuffer source(&latin1);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dest(&out);
    dest.open(QIODevice::WriteOnly);
    // Without a provider no source changes and only the encoding does: the single byte F6 comes
    // out as the two UTF-8 bytes of the same letter.
    EmbedHtmlImages(source, dest, nullptr);
    EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("<meta charset=\"iso-8859-1\"><p>K\u00f6ln</p>"));

    try {
        EmbedHtmlImagesToFile(html, QStringLiteral("/nonexistent-folder/x.html"), provider);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to create a new file: /nonexistent-folder/x.html"));
    }
}

TEST(ExtIndyRoutines, DownloadFollowsRedirectsAndReportsEveryFailureAsText)
{
    // A proxy set in the environment could take the requests away from the local server. Both
    // spellings are cleared because names are case-sensitive on Unix.
    for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    // The length is explicit because the ninth byte is NUL.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\x01", 10);
    test::TestHttpServer server([&](const test::TestHttpRequest &request) {
        // The redirect gives only a path, so the client has to resolve it against the address of
        // the first request.
        if (request.Target == "/logo")
            return test::TestHttpResponse {302, "Found", {{"Location", "/img/logo.png"}}, {}};
        if (request.Target == "/img/logo.png")
            return test::TestHttpResponse {200, "OK", {{"Content-Type", "image/png"}}, picture};
        return test::TestHttpResponse {404, "Not Found", {}, "missing"};
    });

    // Starts out filled, so the check below proves that a successful download clears it.
    QString error = QStringLiteral("stale");
    std::unique_ptr<QIODevice> stream
        = DownloadUrlToMemoryStream(server.Url(QStringLiteral("/logo")), false, 5000, error);
    ASSERT_TRUE(stream);
    EXPECT_TRUE(error.isEmpty());
    // Reading without a seek shows that the stream is returned at its start.
    EXPECT_EQ(stream->readAll(), picture);

    // The certificate names the right host but no known authority signed it, so the connection
    // fails over the issuer and not over the name.
    const test::TestCertificate certificate = test::TestCertificate::SelfSigned({}, {QStringLiteral("127.0.0.1")});
    test::TestHttpServer untrusted(
        [](const test::TestHttpRequest &) { return test::TestHttpResponse {}; }, &certificate);
    const struct {
        QString Url;
        const char *Expected;
    } failures[] = {
        {server.Url(QStringLiteral("/gone.png")), "HTTP/1.1 404 Not Found"},
        {untrusted.Url(QStringLiteral("/x.png")), "WinInet Error #12045"},
        {QStringLiteral("ftp://127.0.0.1/x.png"), "WinInet Error"},
    };
    // Both entry points run against each address. The first reports through the error text alone
    // and must leave the target empty, so that the body of the 404 reply, "missing", is not taken
    // for a picture. The second also returns null.
    for (const auto &c : failures) {
        QBuffer target;
        target.open(QIODevice::ReadWrite);
        DownloadUrlToStream(c.Url, true, 5000, error, target);
        EXPECT_TRUE(error.startsWith(QLatin1String(c.Expected))) << error.toStdString();
        EXPECT_EQ(target.size(), 0) << c.Url.toStdString();
        EXPECT_FALSE(DownloadUrlToMemoryStream(c.Url, true, 5000, error)) << c.Url.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ExtEmailMessage, PicturePoolDownloadsIntoTheCacheOnTheSynchronisersThread)
{
    for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    test::TestHttpServer server([](const test::TestHttpRequest &request) {
        if (request.Target == "/a.png")
            return test::TestHttpResponse {200, "OK", {}, "picture-a"};
        return test::TestHttpResponse {404, "Not Found", {}, {}};
    });
    const QString a = server.Url(QStringLiteral("/a.png"));
    const QString missing = server.Url(QStringLiteral("/missing.png"));
    // Declared before the message, so it is destroyed after it and outlives a pool the message
    // might still hold.
    TStdWinSynchronizer sync;
    TExtEmailMessage message;
    QStringList received;
    // Runs on the application's thread, as it checks itself; that is why the list needs no lock.
    const auto onReceived = [&](const QString &ASrc, const QByteArray &AData) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        received.append(ASrc + QLatin1Char('=') + QString::fromLatin1(AData));
    };

    EXPECT_EQ(test::MessageOf([&] { message.RequestImageAsync(a, onReceived); }),
        QStringLiteral("Pictures cannot be downloaded: no picture conversion is running"));
    message.CreateImageThreadPool(&sync);
    EXPECT_EQ(test::MessageOf([&] { message.CreateImageThreadPool(&sync); }),
        QStringLiteral("A picture conversion is already running for this message"));
    message.RequestImageAsync(a, onReceived);
    message.RequestImageAsync(missing, onReceived);
    // The mark is set by the request itself, before any download ends.
    EXPECT_TRUE(message.IsImageWaiting(a));
    // Nothing is cached yet, as the results come in on this thread and it has not waited for them
    // so far.
    EXPECT_FALSE(message.GetCachedImage(a));
    // Waits for the outstanding downloads and delivers their results before it returns, so the
    // checks below need no event loop.
    message.FreeImageThreadPool();
    EXPECT_EQ(message.ImageThreadPool(), nullptr);
    EXPECT_EQ(message.GetCachedImage(a), QByteArray("picture-a"));
    EXPECT_TRUE(message.IsImageWaiting(missing)) << "a failed download keeps its mark";
    // Just the successful download reaches the receiver; the failed one leaves nothing but its
    // waiting mark.
    EXPECT_EQ(received, QStringList {a + QStringLiteral("=picture-a")});

    // A source that left the cache meanwhile still reaches the receiver but is not cached again.
    message.CreateImageThreadPool(&sync);
    message.RequestImageAsync(a, onReceived);
    message.AddBadImage(missing);
    // Clearing while the download is under way also drops the bad-picture marks, and the late
    // result must not fill the cache again.
    message.ClearImageCache();
    message.FreeImageThreadPool();
    EXPECT_EQ(received.size(), 2);
    EXPECT_FALSE(message.IsImageCached(a));
    EXPECT_FALSE(message.IsBadImage(missing));
    // Replacing works only on an entry that is there; otherwise it returns false and adds nothing.
    EXPECT_FALSE(message.ReplaceCachedImage(a, "x"));
    EXPECT_FALSE(message.IsImageCached(a));

    message.CacheImage(QStringLiteral("cid:logo"), "bytes");
    message.AddBadImage(QStringLiteral("file:///gone.png"));
    message.OnGetAttachment = [](const QString &, QString &, QByteArray &) { return true; };
    const std::unique_ptr<TExtEmailMessage> copy = message.GetCopy();
    // The caches and the handler belong to the one message object, not to its content, so a copy
    // starts without them.
    EXPECT_FALSE(copy->IsImageCached(QStringLiteral("cid:logo")));
    EXPECT_FALSE(copy->IsBadImage(QStringLiteral("file:///gone.png")));
    EXPECT_FALSE(copy->OnGetAttachment);
}
