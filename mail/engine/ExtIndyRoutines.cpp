/*
 * Reads and writes the bodies of a MIME message, counts its attachments, and moves messages and
 * web replies between memory, streams and files. The body getters and setters share one test for a
 * fitting part, so a setter overwrites the same part that the getter finds. An attachment count
 * first looks at the message's media type, then sets the body parts aside and judges each other
 * part, searching the HTML body for content ids where needed. No state is kept between calls:
 * results travel through return values and reference arguments.
 */
#include "mail/engine/ExtIndyRoutines.h"

#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/net/MyHttp.h"
#include "mail/engine/HtmlRoutines.h"

#include <QBuffer>

namespace bcv {

namespace {

const QString TextPlain = QStringLiteral("text/plain");
const QString TextHtml = QStringLiteral("text/html");

// The disposition is compared as stored, so a part with "inline; filename=a.txt" is not taken as a
// body. Containers are left out because their content lies in other parts of the list.
bool IsBodyCandidate(const TMimePart &part, const QString &mediaType)
{
    return part.Kind == TMimePartKind::Text && !part.IsContainer() && part.MediaType() == mediaType
        && (part.ContentDisposition.isEmpty() || part.ContentDisposition == QLatin1String("inline"));
}

QString GetBody(const TMimeMessage &message, const QString &mediaType)
{
    // A message whose own type matches answers with its own body even when that is empty; the
    // parts are not searched then.
    if (message.MediaType() == mediaType)
        return message.Body;
    for (const TMimePart &part : message.Parts)
        if (IsBodyCandidate(part, mediaType))
            return part.Text;
    return {};
}

// The order of calls shapes the message. Setting the text and then the HTML on an empty message
// first makes it "text/plain" with its own body; the second call moves that body into part 0,
// makes the message "multipart/alternative" and appends the HTML as part 1. MIME ranks the last
// alternative highest, so the text should be set before the HTML.
void SetBody(TMimeMessage &message, const QString &mediaType, const QString &body)
{
    const QString utf8 = QStringLiteral("utf-8");
    const QString qp = QStringLiteral("quoted-printable");
    const bool multipart = message.MediaType().startsWith(QLatin1String("multipart/"));
    // The second half lets an empty message of another type, such as a new one, take over the
    // wanted type. A multipart message is excluded, since its content belongs in parts.
    if (message.MediaType() == mediaType || (!multipart && message.Parts.isEmpty() && message.Body.isEmpty())) {
        if (message.MediaType() != mediaType)
            message.ContentType = mediaType;
        message.Body = body;
        message.CharSet = utf8;
        message.ContentTransfer = qp;
        return;
    }
    for (TMimePart &part : message.Parts) {
        if (IsBodyCandidate(part, mediaType)) {
            part.Text = body;
            part.CharSet = utf8;
            part.ContentTransfer = qp;
            return;
        }
    }
    // A message that already has parts, or is multipart without any yet, skips this step and just
    // gets one more part.
    if (message.Parts.isEmpty() && !multipart) {
        // The single body becomes the first part so that it is not lost beside the new one.
        TMimePart first;
        first.ContentType = message.ContentType;
        first.CharSet = message.CharSet;
        first.ContentTransfer = message.ContentTransfer;
        first.Text = message.Body;
        message.Parts.append(first);
        message.Body.clear();
        message.CharSet.clear();
        message.ContentTransfer.clear();
        // Two texts are versions of the same content, hence "alternative"; a body of another type,
        // say "application/pdf", stands beside the new text, hence "mixed".
        message.ContentType = first.MediaType().startsWith(QLatin1String("text/"))
            ? QStringLiteral("multipart/alternative")
            : QStringLiteral("multipart/mixed");
    }
    TMimePart part;
    part.ContentType = mediaType;
    part.CharSet = utf8;
    part.ContentTransfer = qp;
    part.Text = body;
    message.Parts.append(part);
}

QString JoinEntries(const TMimeAddressList &list, const QString &delimiter)
{
    QStringList texts;
    for (const TMimeAddress &address : list)
        texts.append(address.Text());
    return texts.join(delimiter);
}

} // namespace

QString GetIdMessageTextBody(const TMimeMessage &AMessage)
{
    return GetBody(AMessage, TextPlain);
}

QString GetIdMessageHtmlBody(const TMimeMessage &AMessage, bool AConvertFromText)
{
    const QString html = GetBody(AMessage, TextHtml);
    // An HTML body that exists but is empty also falls back to the text. With no text either, the
    // result is still the page frame of PlainTextToHtml, not an empty string.
    if (html.isEmpty() && AConvertFromText)
        return PlainTextToHtml(GetIdMessageTextBody(AMessage));
    return html;
}

void SetIdMessageTextBody(TMimeMessage &AMessage, const QString &ABody)
{
    SetBody(AMessage, TextPlain, ABody);
}

void SetIdMessageHtmlBody(TMimeMessage &AMessage, const QString &ABody)
{
    SetBody(AMessage, TextHtml, ABody);
}

QString GetIdMessageToRecipients(const TMimeMessage &AMessage, const QString &ADelimiter)
{
    return JoinEntries(AMessage.To, ADelimiter);
}

QString GetIdMessageCcRecipients(const TMimeMessage &AMessage, const QString &ADelimiter)
{
    return JoinEntries(AMessage.Cc, ADelimiter);
}

QString GetIdMessageBccRecipients(const TMimeMessage &AMessage, const QString &ADelimiter)
{
    return JoinEntries(AMessage.Bcc, ADelimiter);
}

bool IdMessageHasAttachmentContentType(const TMimeMessage &AMessage)
{
    const QString type = AMessage.MediaType();
    return type != QLatin1String("multipart/alternative") && type != QLatin1String("multipart/related")
        && type != TextPlain && type != TextHtml;
}

// Walks the parts in order until both bodies are found or a part ends the search. With the parts
// text/plain, multipart/related, text/html (child of part 1) and an image, it returns TextPart 0
// and HtmlPart 2 and does not look at the image.
TIdMessageBodyParts FindIdMessageBodyParts(const TMimeMessage &AMessage)
{
    TIdMessageBodyParts result;
    // A body held by the message itself counts as found while its index stays -1, since no part
    // carries it.
    bool htmlFound = AMessage.MediaType() == TextHtml;
    bool textFound = AMessage.MediaType() == TextPlain;
    bool insideRelated = false;
    for (int i = 0; i < AMessage.Parts.size() && !(htmlFound && textFound); ++i) {
        const TMimePart &part = AMessage.Parts.at(i);
        // Nested parts are skipped unless a "multipart/related" container came before and no body
        // has been found since. A file name marks a text part as a file rather than a body.
        if (part.Kind != TMimePartKind::Text || !(part.ParentPart < 0 || insideRelated) || !part.FileName.isEmpty()
            || !(part.ContentDisposition.isEmpty() || part.ContentDisposition == QLatin1String("inline")))
            continue;
        const QString type = part.MediaType();
        if (type == TextPlain) {
            // A second part of a kind already found ends the search, so the first one stays the
            // body.
            if (textFound)
                break;
            result.TextPart = i;
            textFound = true;
            insideRelated = false;
        } else if (type == TextHtml) {
            if (htmlFound)
                break;
            result.HtmlPart = i;
            htmlFound = true;
            insideRelated = false;
        } else if (type == QLatin1String("multipart/related")) {
            insideRelated = true;
        } else {
            break;
        }
    }
    return result;
}

bool IsAttachmentReferencedByHtml(const TMimeMessage &AMessage, int APart)
{
    QString id = AMessage.Parts.at(APart).ContentID.trimmed();
    // Content-ID headers carry angle brackets but "cid:" references do not, so they must go before
    // the search.
    if (id.startsWith(QLatin1Char('<')))
        id.remove(0, 1);
    if (id.endsWith(QLatin1Char('>')))
        id.chop(1);
    // The HTML is asked for without conversion; otherwise a "cid:" in a plain text body would
    // count as a reference.
    return !id.isEmpty() && GetIdMessageHtmlBody(AMessage, false).contains(QLatin1String("cid:") + id);
}

bool IsCountableAttachment(const TMimeMessage &AMessage, int APart, bool AShowAll)
{
    const TMimePart &part = AMessage.Parts.at(APart);
    const QString disposition = part.ContentDisposition.toLower();
    const bool inMemory = part.Kind == TMimePartKind::Attachment;
    const bool attachment
        = disposition == QLatin1String("attachment") || disposition.startsWith(QLatin1String("attachment;"));
    // Showing all accepts either sign, the header or the part's kind, and includes nested parts
    // and those the HTML refers to.
    if (AShowAll)
        return attachment || inMemory;
    if (part.ParentPart >= 0)
        return false;
    const bool inline_ = disposition == QLatin1String("inline") || disposition.startsWith(QLatin1String("inline;"));
    if (inline_ || attachment)
        return inMemory && !IsAttachmentReferencedByHtml(AMessage, APart);
    // Reached with no disposition or an unknown one; the HTML is not searched in this case.
    return inMemory;
}

int GetIdMessageAttachmentCount(const TMimeMessage &AMessage, bool AShowAll)
{
    // Leaves before looking at any part, so the media type alone decides here.
    if (!AShowAll && !IdMessageHasAttachmentContentType(AMessage))
        return 0;
    const TIdMessageBodyParts bodies = FindIdMessageBodyParts(AMessage);
    int count = 0;
    // A missing body has index -1, which equals no i, so it excludes nothing.
    for (int i = 0; i < AMessage.Parts.size(); ++i)
        if (i != bodies.HtmlPart && i != bodies.TextPart && IsCountableAttachment(AMessage, i, AShowAll))
            ++count;
    return count;
}

void SaveIdMessageToStream(const TMimeMessage &AMessage, QIODevice &AStream)
{
    const QByteArray bytes = AMessage.Write();
    Variant value(bytes);
    CopyFromBlobVariantToStream(value, AStream);
}

void SaveIdMessageToFile(const TMimeMessage &AMessage, const QString &AFileName)
{
    SaveBytesToFile(ToLongPathName(AFileName), AMessage.Write());
}

TMimeMessage LoadIdMessageFromZippedBlob(const Variant &AVariant)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CopyFromBlobVariantToStreamEx(AVariant, buffer, true);
    buffer.close();
    return TMimeMessage::Parse(bytes);
}

std::optional<TIdMessageAttachment> GetIdMessageAttachmentByContentID(
    const TMimeMessage &AMessage, const QString &AContentID)
{
    for (const TMimePart &part : AMessage.Parts)
        if (part.Kind == TMimePartKind::Attachment && part.ContentID == AContentID)
            return TIdMessageAttachment {part.Data, part.ContentType};
    return std::nullopt;
}

void DownloadUrlToStream(const QString &AUrl, bool ASSL, int ATimeout, QString &AError, QIODevice &AStream)
{
    Q_UNUSED(ASSL);
    AError.clear();
    try {
        TMyHttp http;
        http.SetTimeouts(ATimeout, ATimeout);
        http.SetMaxRedirects(kDownloadMaxRedirects);
        http.SetURL(AUrl);
        http.DoGet();
        const int status = http.GetResponseCode();
        // Checked before anything is written, so the page sent with a 404, for example, does not
        // reach the stream.
        if (status < 200 || status > 299) {
            AError = http.GetResponseText();
            return;
        }
        http.SaveResponseToStream(&AStream);
    } catch (...) {
        AError = ExceptionMessage(std::current_exception());
        // An empty AError means success to callers, so an exception without a message needs a text
        // of its own.
        if (AError.isEmpty())
            AError = QStringLiteral("Failed to download ") + AUrl;
    }
}

std::unique_ptr<QIODevice> DownloadUrlToMemoryStream(const QString &AUrl, bool ASSL, int ATimeout, QString &AError)
{
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    DownloadUrlToStream(AUrl, ASSL, ATimeout, AError, *stream);
    if (!AError.isEmpty())
        return nullptr;
    // Writing left the position at the end; without the rewind the caller would read nothing.
    stream->seek(0);
    return stream;
}

Variant InternetDateTextToUtc(const QString &AText)
{
    const QDateTime date = ParseMimeDate(AText);
    if (!date.isValid())
        return Variant::Null();
    // The offset in the header is applied here: 10:00 +0200 becomes 08:00.
    return Variant::FromDateTime(QDateTimeToDateTime(date.toUTC()));
}

} // namespace bcv
