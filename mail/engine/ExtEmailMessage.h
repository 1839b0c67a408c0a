// One e-mail in memory, whether received, stored, composed, queued or shown: the MIME message with
// the row it came from, its owner, send account, template, schedule and last sending error.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"
#include "mail/engine/ClassEmailTableCode.h"
#include "platform/mime/MimeMessage.h"

#include <QIODevice>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace bcv {

class TSmtpClient;
class TStdThreadPool;
class TStdWinSynchronizer;

/// Belongs to one thread at a time; not copyable (GetCopy makes an independent copy). Attachments are
/// always held in memory. The document records reach attachments through GetIdMessage() (parts with
/// Kind Attachment, their FileName, ContentType and Data) and add them by appending such parts.
class TExtEmailMessage
{
public:
    enum class TImageLocation { ilAttachment, ilSource };
    /// Supplies the "cid:" pictures of a conversion into rich text: called with the whole source as
    /// AttachmentId, it fills the content type and bytes and returns true, or returns false for none.
    using TOnCustomGetAttachmentProc
        = std::function<bool(const QString &AttachmentId, QString &ContentType, QByteArray &Data)>;
    /// Called on the picture pool's synchroniser thread with a web picture that arrived.
    using TImageReceivedProc = std::function<void(const QString &ASrc, const QByteArray &AData)>;

    /// An empty message ("text/plain", table code new).
    TExtEmailMessage();
    /// Takes the parsed message over.
    explicit TExtEmailMessage(TMimeMessage AIdMessage);
    TExtEmailMessage(const TExtEmailMessage &) = delete;
    TExtEmailMessage &operator=(const TExtEmailMessage &) = delete;

    /// Aborts and waits for a running picture pool.
    ~TExtEmailMessage();

    /// A new message through one MIME round trip (after the attachment reordering) with the row
    /// identity, owner, error, account, template and times copied. The caller owns it.
    std::unique_ptr<TExtEmailMessage> GetCopy();

    /// Read the message: from a file, from the zipped form, from plain EML bytes. Raise EOSError,
    /// "Could not decompress data: …", or "The email message is not in a valid EML format" (also for
    /// EML bytes holding a zero byte); the message is then left empty.
    void LoadFromEmlFile(const QString &AEmlFileName);
    void LoadFromBlobVariantZipped(const Variant &ABlobVariant);
    void LoadFromBlobVariantUnzippedEml(const Variant &ABlobVariant);

    /// Write the message (all but SaveToEmlFile reorder attachments first).
    void SaveToEmlFile(const QString &AEmlFileName);
    void SaveToEmlStrings(QStringList &AStrings);
    /// A new memory stream (QBuffer) holding the MIME text; the caller owns it.
    std::unique_ptr<QIODevice> SaveToStream();
    /// The zipped form (zlib, best level) as a byte-array variant.
    Variant SaveToBlobVariant();
    /// The same, with the byte counts of the MIME text and of the zipped form.
    Variant SaveToBlobVariant(qint64 &OriginalSize, qint64 &ZippedSize);

    /// With NeedBodyVariant the zipped form and its sizes, else Null and 0; BodyText is the text body,
    /// or the HTML body made plain when that is empty.
    void GetBodies(bool NeedBodyVariant, Variant &Body, QString &BodyText, qint64 &BodySize, qint64 &BodyZippedSize);

    QString GetTextBody() const;
    QString GetHtmlBody(bool AConvertFromTextIfNotAvailable) const;
    void SetTextBody(const QString &s);
    void SetHtmlBody(const QString &s);

    void ClearToRecipients();
    /// Replaces the list with the addresses of an address-list text.
    void SetToRecipients(const QString &AText);
    void SetToRecipient(const QString &AFullName, const QString &AEmailAddress);
    /// Appends every address of AEmailAddress (an address-list text) that is not empty, named by its
    /// own display name or else AFullName.
    void AddToRecipient(const QString &AFullName, const QString &AEmailAddress);
    void AddToRecipients(const QString &AText);
    void AddToRecipients(const TMimeAddressList &AList);
    void ClearCcRecipients();
    void SetCcRecipients(const QString &AText);
    void AddCcRecipient(const QString &AFullName, const QString &AEmailAddress);
    void AddCcRecipients(const QString &AText);
    void AddCcRecipients(const TMimeAddressList &AList);

    QString GetToRecipients(const QString &ADelimiter) const;
    QString GetCcRecipients(const QString &ADelimiter) const;
    QString GetBccRecipients(const QString &ADelimiter) const;
    QString GetReplyToRecipients(const QString &ADelimiter) const;
    QString GetToRecipientEmails(const QString &ADelimiter) const;
    QString GetCcRecipientEmails(const QString &ADelimiter) const;
    QString GetBccRecipientEmails(const QString &ADelimiter) const;
    /// The To list's text and the Cc list's text joined with ADelimiter.
    QString GetRecipients(const QString &ADelimiter) const;
    const TMimeAddressList &GetToEmailAddressList() const { return FIdMessage.To; }
    const TMimeAddressList &GetCcEmailAddressList() const { return FIdMessage.Cc; }
    const TMimeAddressList &GetBccEmailAddressList() const { return FIdMessage.Bcc; }
    const TMimeAddressList &GetReplyToEmailAddressList() const { return FIdMessage.ReplyTo; }
    /// The salutation names: "Ann, Bob and Carl", or "Sir/Madam" when no recipient has a name.
    QString GetRecipientNames() const;
    bool HasRecipient(const QString &ARecipient) const;
    bool IsEmailAddressInToList(const QString &AEmailAddress) const;
    bool IsEmailAddressInCcList(const QString &AEmailAddress) const;
    void ExcludeCcRecipient(const QString &AEmailAddress);
    /// Removes the addresses from To and Cc; when To is left empty, Cc moves to To.
    void ExcludeRecipients(const QStringList &EmailAddresses);

    void SetSender(qint64 AOwnerUserID, const QString &AFullName, const QString &AEmailAddress);
    void SetOwnerUserID(qint64 AOwnerUserID) { FOwnerUserID = AOwnerUserID; }
    QString GetSenderEmailAddressText() const;
    QString GetSenderName() const;
    QString GetSenderEmailAddress() const;

    /// Stores the subject with white-space runs made one blank and the ends trimmed.
    void SetSubject(const QString &ASubject);
    QString GetSubject() const;

    void SetEmailMessageID(qint64 AEmailMessageID, TEmailTableCode AEmailTableCode);
    TEmailTableCode EmailTableCode() const { return FEmailTableCode; }
    qint64 EmailMessageID() const { return FEmailMessageID; }
    qint64 OwnerUserID() const { return FOwnerUserID; }

    void ClearErrorMessage();
    /// An empty text clears the time; otherwise the time is AErrorTimeStamp, or now when that is 0.
    void SetErrorMessage(const QString &AErrorText, TDateTime AErrorTimeStamp);
    QString GetErrorMessage() const { return FErrorMessage; }
    bool HasErrorMessage() const { return !FErrorMessage.isEmpty(); }
    TDateTime GetErrorTimestamp() const { return FErrorTimeStamp; }

    /// Sends the message over a connected SMTP client: clears the error, sets SentTimeStampLocal to now
    /// and the message date to 0 (the wire copy is dated as it is sent). Every To, Cc and Bcc address is
    /// a recipient; the Bcc header is never written. Failures pass to the caller.
    void Send(TSmtpClient &ASmtp);
    /// The "Date" written on saving (local time); 0 for none.
    void SetMessageDateTime(TDateTime ADateTime);
    void SetImageLocation(TImageLocation AImageLocation) { FImageLocation = AImageLocation; }
    TImageLocation ImageLocation() const { return FImageLocation; }
    /// Set by the rich-text conversions; the next save or copy moves non-inline attachments last.
    void SetNeedToMoveAttachmentsToEndOfList() { FNeedToMoveAttachmentsToEndOfList = true; }
    bool IsScheduled() const { return ScheduledTimeStampLocal > SentTimeStampLocal; }

    int GetAttachmentCount(bool AShowAllAttachments) const;
    /// Removes every attachment part that is not inline (inline pictures stay).
    void ClearFileAttachments();
    QString GetHeaderByName(const QString &AName) const;

    // ---- Pictures of one conversion into rich text: a pool for web downloads and a cache of picture
    // bytes by source text, with the sources that could not be loaded. The cache and the list are used
    // on the pool's synchroniser thread only (the main thread); a copy of the message gets neither.

    /// Creates the picture pool on the calling thread with ASynchronizer (see TStdThreadPool). Raises
    /// "A picture conversion is already running for this message" when a pool exists.
    TStdThreadPool &CreateImageThreadPool(TStdWinSynchronizer *ASynchronizer);
    TStdThreadPool *ImageThreadPool() const { return FImageThreadPool.get(); }
    /// Waits for the pool's downloads, serving their hand-overs meanwhile, and frees it. Nothing without one.
    void FreeImageThreadPool();
    /// Marks the source as waiting and downloads it on a worker of the pool (connect and read time-outs
    /// of 1000 ms, TLS for "https://"). Unless the pool is aborted, the picture then replaces the mark in
    /// the cache, when the source is still cached, and goes to AOnReceived (may be empty) on the
    /// synchroniser's thread. A failed download leaves the mark. Raises without a pool.
    void RequestImageAsync(const QString &ASrc, TImageReceivedProc AOnReceived);

    /// The bytes cached for the source; none when it is not cached or still waiting for its download.
    std::optional<QByteArray> GetCachedImage(const QString &ASrc) const;
    /// The source has an entry, bytes or the waiting mark.
    bool IsImageCached(const QString &ASrc) const { return FImageCache.contains(ASrc); }
    bool IsImageWaiting(const QString &ASrc) const;
    /// Puts the bytes in place of the source's entry; false (and nothing cached) when it had none.
    bool ReplaceCachedImage(const QString &ASrc, const QByteArray &AData);
    /// Adds or replaces the entry of the source.
    void CacheImage(const QString &ASrc, const QByteArray &AData);
    /// Caches the waiting mark of a download under the source.
    void CacheWaitingImage(const QString &ASrc);
    bool IsBadImage(const QString &ASrc) const { return FBadImages.contains(ASrc); }
    void AddBadImage(const QString &ASrc) { FBadImages.insert(ASrc); }
    void RemoveBadImage(const QString &ASrc) { FBadImages.remove(ASrc); }
    /// Empties the cache and the list of bad sources.
    void ClearImageCache();

    /// Optional supplier of "cid:" pictures; not copied by GetCopy.
    TOnCustomGetAttachmentProc OnGetAttachment;

    TMimeMessage &GetIdMessage() { return FIdMessage; }
    const TMimeMessage &GetIdMessage() const { return FIdMessage; }

    QString SendEmailAccountIniText;
    qint64 EmailTemplateID = 0;
    qint64 SendEmailAccountID = 0;
    TDateTime ScheduledTimeStampLocal = 0;
    TDateTime SentTimeStampLocal = 0;

private:
    void MoveAttachmentsToEndOfList();
    void LoadBytes(const QByteArray &ABytes);

    TMimeMessage FIdMessage;
    QString FErrorMessage;
    TDateTime FErrorTimeStamp = 0;
    qint64 FOwnerUserID = 0;
    TImageLocation FImageLocation = TImageLocation::ilAttachment;
    bool FNeedToMoveAttachmentsToEndOfList = false;
    TEmailTableCode FEmailTableCode = TEmailTableCode::etcNew;
    qint64 FEmailMessageID = 0;
    // Source text to bytes; none marks a download still running.
    QMap<QString, std::optional<QByteArray>> FImageCache;
    QSet<QString> FBadImages;
    // Last: freed (aborted and waited for) before the cache its workers hand pictures to.
    std::unique_ptr<TStdThreadPool> FImageThreadPool;
};

} // namespace bcv
