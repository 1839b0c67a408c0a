// Routines over the MIME message model: finding and writing the text and HTML bodies, counting
// attachments, the stored zipped form, saving, fetching a part by Content-ID, web downloads and "Date"
// texts.
// All are plain functions; the message belongs to the calling thread.
#pragma once

#include "foundation/core/Variant.h"
#include "platform/mime/MimeMessage.h"

#include <QIODevice>
#include <memory>
#include <optional>

namespace bcv {

/// The text body: the message's own body when its type is "text/plain", else the first body part of
/// that type (a text part with no disposition or "inline"), else empty.
QString GetIdMessageTextBody(const TMimeMessage &AMessage);
/// The same for "text/html"; when none and AConvertFromText, the text body through PlainTextToHtml.
QString GetIdMessageHtmlBody(const TMimeMessage &AMessage, bool AConvertFromText);
/// Write a body as "utf-8" quoted-printable: the message's own body when its type matches (or it has
/// neither parts nor a body yet), else the first body part of that type, else a new text part.
void SetIdMessageTextBody(TMimeMessage &AMessage, const QString &ABody);
void SetIdMessageHtmlBody(TMimeMessage &AMessage, const QString &ABody);

/// The list's entry texts ("Name <address>") joined with ADelimiter.
QString GetIdMessageToRecipients(const TMimeMessage &AMessage, const QString &ADelimiter);
QString GetIdMessageCcRecipients(const TMimeMessage &AMessage, const QString &ADelimiter);
QString GetIdMessageBccRecipients(const TMimeMessage &AMessage, const QString &ADelimiter);

/// False for "multipart/alternative", "multipart/related", "text/plain" and "text/html".
bool IdMessageHasAttachmentContentType(const TMimeMessage &AMessage);
/// Indexes of the parts carrying the HTML and the text body (-1 when none).
struct TIdMessageBodyParts {
    int HtmlPart = -1;
    int TextPart = -1;
};
TIdMessageBodyParts FindIdMessageBodyParts(const TMimeMessage &AMessage);
/// True when the part's Content-ID, without "<" and ">", is not empty and the HTML body holds "cid:"
/// followed by it.
bool IsAttachmentReferencedByHtml(const TMimeMessage &AMessage, int APart);
bool IsCountableAttachment(const TMimeMessage &AMessage, int APart, bool AShowAll);
/// The attachments a list shows: without AShowAll only top-level ones that the HTML does not show.
int GetIdMessageAttachmentCount(const TMimeMessage &AMessage, bool AShowAll);

/// The MIME text of the message (every part, CR LF lines).
void SaveIdMessageToStream(const TMimeMessage &AMessage, QIODevice &AStream);
/// The same into a file (name trimmed first); EOSError when the file cannot be written.
void SaveIdMessageToFile(const TMimeMessage &AMessage, const QString &AFileName);
/// Parses the zlib form; "Could not decompress data: …" or EMimeError.
TMimeMessage LoadIdMessageFromZippedBlob(const Variant &AVariant);

/// The first attachment part whose Content-ID is exactly AContentID.
struct TIdMessageAttachment {
    QByteArray Data;
    QString ContentType;
};
std::optional<TIdMessageAttachment> GetIdMessageAttachmentByContentID(
    const TMimeMessage &AMessage, const QString &AContentID);

/// Redirects a web download follows.
inline constexpr int kDownloadMaxRedirects = 15;
/// A web GET of AUrl into AStream with connect and read time-outs of ATimeout milliseconds, following up
/// to kDownloadMaxRedirects redirects (to https only, or to http while no URL of the chain was https).
/// TLS follows each URL's scheme, with the certificate chain and host name verified; ASSL is accepted
/// for callers that state it. AError is empty on success, else the failure's message (a final status
/// outside 2xx is a failure, its status line the message); the stream then holds nothing of it.
/// Never raises for a failed transfer. Blocks the calling thread.
void DownloadUrlToStream(const QString &AUrl, bool ASSL, int ATimeout, QString &AError, QIODevice &AStream);
/// The same into a new memory stream owned by the caller; null with AError set on any failure.
std::unique_ptr<QIODevice> DownloadUrlToMemoryStream(const QString &AUrl, bool ASSL, int ATimeout, QString &AError);

/// A "Date" header value as a UTC date-time variant; Null for an empty or unreadable text. Never raises.
Variant InternetDateTextToUtc(const QString &AText);

} // namespace bcv
