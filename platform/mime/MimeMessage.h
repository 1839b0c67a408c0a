// A mail message as the program holds it: headers, addresses and a flat list of parts in which the
// multipart containers are parts too and every part names its container by index. Read from and
// written to MIME text (RFC 5322 / RFC 2045-2047 / RFC 2231) through GMime.
#pragma once

#include "foundation/core/Exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace bcv {

/// Raised for bytes that do not make a mail message.
class EMimeError : public Exception
{
public:
    using Exception::Exception;
};

/// One mailbox: a display name (decoded) and an address.
struct TMimeAddress {
    QString Name;
    QString Address;

    /// The address as written in a header: the name (quoted when it holds special characters)
    /// followed by the address in angle brackets, or the bare address when the name is empty.
    QString Text() const;
    bool operator==(const TMimeAddress &) const = default;
};
using TMimeAddressList = QList<TMimeAddress>;

/// The mailboxes of an address-list text ("Ann <a@x>, b@y, group: c@z;"), groups flattened, encoded
/// words decoded, folding undone. Linear in the length, without recursion, so any text is safe. Never
/// raises; what does not parse is left out.
TMimeAddressList ParseMimeAddressList(const QString &AText);
/// The entries' Text() joined with ", ".
QString MimeAddressListText(const TMimeAddressList &AList);

enum class TMimePartKind {
    /// A text body part or a multipart container.
    Text,
    /// An attachment held in memory (a named part, one with the disposition "attachment", or any
    /// non-text content).
    Attachment,
};

/// One part of the flat list.
struct TMimePart {
    TMimePartKind Kind = TMimePartKind::Text;
    /// Index of the container part this part belongs to; -1 for a top-level part.
    int ParentPart = -1;
    /// The media type in lower case followed by its parameters other than "charset", "name" and
    /// "boundary" ("multipart/related; type=\"multipart/alternative\"").
    QString ContentType;
    QString CharSet;
    /// "quoted-printable", "base64", "7bit", "8bit", "binary" or empty.
    QString ContentTransfer;
    /// "inline", "attachment" or empty.
    QString ContentDisposition;
    QString FileName;
    /// The Content-ID as written, with its angle brackets.
    QString ContentID;
    /// Text parts: the decoded text, lines ended by CR LF.
    QString Text;
    /// Attachment parts: the decoded bytes.
    QByteArray Data;

    /// ContentType before any ";", trimmed, in lower case.
    QString MediaType() const;
    bool IsContainer() const;
    bool operator==(const TMimePart &) const = default;
};

/// A header other than the ones the message keeps in fields.
struct TMimeHeader {
    QString Name;
    QString Value;
    bool operator==(const TMimeHeader &) const = default;
};

/// The message. A plain value: copyable; one thread at a time.
class TMimeMessage
{
public:
    TMimeAddress From;
    TMimeAddress Sender;
    TMimeAddressList ReplyTo;
    TMimeAddressList To;
    TMimeAddressList Cc;
    TMimeAddressList Bcc;
    QString Subject;
    /// Without angle brackets; empty when none.
    QString MessageId;
    /// Invalid when the message has no date.
    QDateTime Date;
    /// The message's own content type: a multipart type when it has parts, else the body's type.
    QString ContentType = QStringLiteral("text/plain");
    QString CharSet;
    QString ContentTransfer;
    /// The body of a message without parts, lines ended by CR LF.
    QString Body;
    QList<TMimePart> Parts;
    /// Every other header as read, values unfolded and decoded.
    QList<TMimeHeader> ExtraHeaders;

    /// The value of a header by name (any case): From, To, Cc, Bcc, Reply-To, Sender, Subject,
    /// Message-ID and Date from the fields, others from ExtraHeaders; empty when absent.
    QString HeaderValue(const QString &AName) const;
    /// ContentType before any ";", trimmed, in lower case.
    QString MediaType() const;

    /// Parses MIME text. Line ends may be CR LF or bare LF; 8-bit header text that is not UTF-8 is
    /// read as Windows-1252. Address headers of any size or nesting are read in linear time (as
    /// ParseMimeAddressList does); ISO-8859-1 text in Windows-1252's own range gets that label. Raises EMimeError "The
    /// email message is not in a valid EML format" when the bytes hold no message. Any thread.
    static TMimeMessage Parse(const QByteArray &ABytes);
    /// The MIME text: CR LF line ends, no line over 998 characters, header words that need encoding
    /// as "=?utf-8?Q?" words, text parts in their character set when it can hold the text (else
    /// UTF-8) and their transfer encoding when it is safe for the bytes (else quoted-printable).
    QByteArray Write() const;

    bool operator==(const TMimeMessage &) const = default;
};

/// Puts the parts in the order of the old indexes listed (parts not listed are dropped) and renumbers
/// the parent indexes; a part whose container is dropped becomes top-level.
void ReorderMimeParts(TMimeMessage &AMessage, const QList<int> &AOrder);

/// An RFC 5322 date ("Tue, 3 Mar 2026 10:15:00 +0100", zone names too) with its offset; invalid
/// when it does not read.
QDateTime ParseMimeDate(const QString &AText);

/// The text as "=?utf-8?Q?…?=" words of at most 75 characters joined by a blank, or the text itself
/// when it is printable ASCII in words of at most 76 characters.
QString EncodeMimeHeaderWords(const QString &AText);

} // namespace bcv
