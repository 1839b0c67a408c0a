/*
 * Loads, edits, serialises and sends one e-mail whose content lives in a single parsed MIME tree,
 * FIdMessage; the body, recipient and subject methods read or change that tree directly. Loading
 * replaces the tree, while saving, copying and sending turn it back into MIME text. A reordering
 * of attachments can be pending as a flag, and MoveAttachmentsToEndOfList settles it before most
 * of these writes, which is why copying and saving are not const. Apart from that, a pool of
 * workers downloads web pictures for a conversion into rich text: the pool is created first,
 * requests put waiting marks into a cache, and finished downloads replace those marks on the
 * synchroniser's thread.
 */
#include "mail/engine/ExtEmailMessage.h"

#include "foundation/core/Exception.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdThreadPool.h"
#include "mail/engine/ExtIndyRoutines.h"
#include "mail/engine/HtmlRoutines.h"
#include "platform/mailnet/SmtpClient.h"

#include <QBuffer>
#include <QFile>

namespace bcv {

namespace {

const QString InvalidEml = QStringLiteral("The email message is not in a valid EML format");

// The delimiter appears only between two non-empty texts, so a list can be built up from an empty
// result without a leading or doubled delimiter.
QString JoinNonEmpty(const QString &a, const QString &b, const QString &delimiter)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + delimiter + b;
}

// With bare set only the address itself is used, otherwise the entry's full text with its display
// name. An entry whose text is empty adds no delimiter either.
QString JoinAddresses(const TMimeAddressList &list, const QString &delimiter, bool bare)
{
    QString result;
    for (const TMimeAddress &address : list)
        result = JoinNonEmpty(result, bare ? address.Address : address.Text(), delimiter);
    return result;
}

// One call can add several entries, because addressText is parsed as a list. With the full name
// "Ann" and two addresses of which only the first carries a name, "Bob", the entries added are
// named "Bob" and "Ann". Duplicates of addresses already in the list are not filtered out.
void AddRecipients(TMimeAddressList &list, const QString &fullName, const QString &addressText)
{
    for (const TMimeAddress &parsed : ParseMimeAddressList(addressText)) {
        const QString address = parsed.Address.trimmed();
        if (address.isEmpty())
            continue;
        const QString name = parsed.Name.trimmed();
        list.append({name.isEmpty() ? fullName.trimmed() : name, address});
    }
}

bool ListHasAddress(const TMimeAddressList &list, const QString &address)
{
    const QString wanted = address.trimmed().toLower();
    // A blank address never counts as present, even when the list holds an entry without an
    // address.
    if (wanted.isEmpty())
        return false;
    for (const TMimeAddress &entry : list)
        if (entry.Address.toLower() == wanted)
            return true;
    return false;
}

// Compares without regard to case and removes repeated entries of an address too. Blank strings
// among the given addresses are skipped, so they cannot remove entries that have no address.
void RemoveAddresses(TMimeAddressList &list, const QStringList &addresses)
{
    // Walks from the end, since removing entry i shifts only the entries after it, which have
    // already been checked.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QString address = list.at(i).Address.toLower();
        for (const QString &given : addresses) {
            const QString wanted = given.trimmed().toLower();
            if (!wanted.isEmpty() && wanted == address) {
                list.removeAt(i);
                // After the removal, index i names another entry or lies past the end, and address
                // belongs to the entry that is gone, so the inner search must stop here.
                break;
            }
        }
    }
}

} // namespace

TExtEmailMessage::TExtEmailMessage() = default;

TExtEmailMessage::TExtEmailMessage(TMimeMessage AIdMessage) : FIdMessage(std::move(AIdMessage)) { }

// Defined here rather than in the header because the header only forward-declares TStdThreadPool,
// and destroying the unique_ptr to it needs the complete type.
TExtEmailMessage::~TExtEmailMessage() = default;

// The returned reference stays valid until FreeImageThreadPool or the destructor frees the pool; a
// second conversion can start only after that.
TStdThreadPool &TExtEmailMessage::CreateImageThreadPool(TStdWinSynchronizer *ASynchronizer)
{
    if (FImageThreadPool)
        throw Exception(QStringLiteral("A picture conversion is already running for this message"));
    FImageThreadPool = std::make_unique<TStdThreadPool>(ASynchronizer);
    return *FImageThreadPool;
}

void TExtEmailMessage::FreeImageThreadPool()
{
    if (!FImageThreadPool)
        return;
    // Waiting first lets the downloads finish and deliver their pictures; freeing the pool
    // straight away would abort them.
    FImageThreadPool->WaitForThreads();
    FImageThreadPool.reset();
}

void TExtEmailMessage::RequestImageAsync(const QString &ASrc, TImageReceivedProc AOnReceived)
{
    if (!FImageThreadPool)
        throw Exception(QStringLiteral("Pictures cannot be downloaded: no picture conversion is running"));
    // The mark must be in place before the worker starts: ReplaceCachedImage fills only existing
    // entries, so without it the arriving picture would not be cached. Bytes already cached for
    // this source give way to the mark.
    CacheWaitingImage(ASrc);
    const bool ssl = ASrc.startsWith(QLatin1String("https://"));
    // The worker keeps its own copy of the source and the callback but only a pointer to this
    // message, so the message has to outlive the pool's work. FImageThreadPool being the last
    // member ensures that on destruction.
    FImageThreadPool->Fork([this, ASrc, ssl, AOnReceived = std::move(AOnReceived)](TStdPooledThread *AThread) {
        try {
            if (AThread->IsAborted())
                return;
            QString error;
            const std::unique_ptr<QIODevice> stream = DownloadUrlToMemoryStream(ASrc, ssl, 1000, error);
            // Checked again because the pool may have been aborted while the download was
            // blocking.
            if (!stream || AThread->IsAborted())
                return;
            const QByteArray data = stream->readAll();
            // The cache has no lock, so it is changed only on the synchroniser's thread. The
            // lambda borrows data from the worker's stack and therefore has to run before this
            // call returns.
            AThread->Synchronize([&] {
                // The result is ignored on purpose of the flow: AOnReceived gets the picture even
                // when the source has left the cache meanwhile.
                ReplaceCachedImage(ASrc, data);
                if (AOnReceived)
                    AOnReceived(ASrc, data);
            });
        } catch (...) {
            // A picture that cannot be had keeps its waiting mark; it never fails the conversion.
        }
    });
}

// An empty result has two meanings, not cached or still waiting; IsImageWaiting tells them apart.
// Cached bytes of length zero still count as a value.
std::optional<QByteArray> TExtEmailMessage::GetCachedImage(const QString &ASrc) const
{
    const auto it = FImageCache.constFind(ASrc);
    return it == FImageCache.constEnd() ? std::nullopt : *it;
}

// A source has three states: no entry, an entry without a value (waiting), and an entry with
// bytes. Only the second gives true here, while IsImageCached is true for the last two.
bool TExtEmailMessage::IsImageWaiting(const QString &ASrc) const
{
    const auto it = FImageCache.constFind(ASrc);
    return it != FImageCache.constEnd() && !it->has_value();
}

bool TExtEmailMessage::ReplaceCachedImage(const QString &ASrc, const QByteArray &AData)
{
    const auto it = FImageCache.find(ASrc);
    // A download that ends after ClearImageCache must not bring its entry back, so a missing
    // source is left missing.
    if (it == FImageCache.end())
        return false;
    *it = AData;
    return true;
}

void TExtEmailMessage::CacheImage(const QString &ASrc, const QByteArray &AData)
{
    FImageCache.insert(ASrc, AData);
}

void TExtEmailMessage::CacheWaitingImage(const QString &ASrc)
{
    FImageCache.insert(ASrc, std::nullopt);
}

// Running downloads are not stopped; when they arrive they find no entry and leave the cache
// empty.
void TExtEmailMessage::ClearImageCache()
{
    FImageCache.clear();
    FBadImages.clear();
}

std::unique_ptr<TExtEmailMessage> TExtEmailMessage::GetCopy()
{
    // Reorders this message as well, so both end up with the same part order and the copy needs no
    // pending flag.
    MoveAttachmentsToEndOfList();
    // Writing and parsing again gives the copy a MIME tree of its own, sharing nothing that a
    // later edit could change in both.
    auto copy = std::make_unique<TExtEmailMessage>(TMimeMessage::Parse(FIdMessage.Write()));
    // These values are not part of the MIME text and are carried over one by one; a new field of
    // this kind must be added here or copies lose it.
    copy->FOwnerUserID = FOwnerUserID;
    copy->FImageLocation = FImageLocation;
    copy->FErrorMessage = FErrorMessage;
    copy->FErrorTimeStamp = FErrorTimeStamp;
    copy->FEmailMessageID = FEmailMessageID;
    copy->FEmailTableCode = FEmailTableCode;
    copy->SendEmailAccountIniText = SendEmailAccountIniText;
    copy->EmailTemplateID = EmailTemplateID;
    copy->SendEmailAccountID = SendEmailAccountID;
    copy->ScheduledTimeStampLocal = ScheduledTimeStampLocal;
    copy->SentTimeStampLocal = SentTimeStampLocal;
    return copy;
}

// Replaces only the MIME content. The row identity, owner, error and times keep their values, so a
// caller reusing the object sets them itself.
void TExtEmailMessage::LoadBytes(const QByteArray &ABytes)
{
    // Emptied first so that a parse that raises leaves an empty message and not the previous one.
    FIdMessage = TMimeMessage();
    FIdMessage = TMimeMessage::Parse(ABytes);
}

void TExtEmailMessage::LoadFromEmlFile(const QString &AEmlFileName)
{
    QFile file(AEmlFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(AEmlFileName, file.errorString()));
    LoadBytes(file.readAll());
}

void TExtEmailMessage::LoadFromBlobVariantZipped(const Variant &ABlobVariant)
{
    // Emptied before unpacking for the same reason as in LoadBytes: a failure must not leave the
    // old content behind.
    FIdMessage = TMimeMessage();
    FIdMessage = LoadIdMessageFromZippedBlob(ABlobVariant);
}

void TExtEmailMessage::LoadFromBlobVariantUnzippedEml(const Variant &ABlobVariant)
{
    // The zero-byte check below raises before LoadBytes and its own reset are reached, so the
    // message is emptied here as well.
    FIdMessage = TMimeMessage();
    const QByteArray bytes = ABlobVariant.ToByteArray();
    // EML is text; a zero byte shows that the value is something else, such as binary data, and it
    // is refused before parsing.
    if (bytes.contains('\0'))
        throw EMimeError(InvalidEml);
    LoadBytes(bytes);
}

void TExtEmailMessage::SaveToEmlFile(const QString &AEmlFileName)
{
    SaveIdMessageToFile(FIdMessage, AEmlFileName);
}

void TExtEmailMessage::SaveToEmlStrings(QStringList &AStrings)
{
    MoveAttachmentsToEndOfList();
    AStrings = SplitTextLines(QString::fromUtf8(FIdMessage.Write()));
}

std::unique_ptr<QIODevice> TExtEmailMessage::SaveToStream()
{
    MoveAttachmentsToEndOfList();
    auto stream = std::make_unique<QBuffer>();
    // The data must be set before opening, as QBuffer ignores setData while it is open. After
    // opening, the position is 0 and the reader starts at the first byte.
    stream->setData(FIdMessage.Write());
    stream->open(QIODevice::ReadWrite);
    return stream;
}

Variant TExtEmailMessage::SaveToBlobVariant()
{
    qint64 original = 0;
    qint64 zipped = 0;
    return SaveToBlobVariant(original, zipped);
}

// OriginalSize is measured after the reordering, on exactly the bytes that are compressed. Both
// sizes are assigned last, so they stay untouched when an earlier step raises.
Variant TExtEmailMessage::SaveToBlobVariant(qint64 &OriginalSize, qint64 &ZippedSize)
{
    MoveAttachmentsToEndOfList();
    const QByteArray bytes = FIdMessage.Write();
    Variant zipped;
    SaveBlobVariantToBlobVariantZipped(Variant(bytes), zipped);
    OriginalSize = bytes.size();
    ZippedSize = zipped.ToByteArray().size();
    return zipped;
}

void TExtEmailMessage::GetBodies(
    bool NeedBodyVariant, Variant &Body, QString &BodyText, qint64 &BodySize, qint64 &BodyZippedSize)
{
    if (NeedBodyVariant) {
        Body = SaveToBlobVariant(BodySize, BodyZippedSize);
    } else {
        Body = Variant::Null();
        BodySize = 0;
        BodyZippedSize = 0;
    }
    BodyText = GetTextBody();
    // The HTML body is asked for without conversion from text, since the text body is already
    // known to be empty. A message with neither body gives an empty BodyText if the plain
    // conversion of nothing is empty.
    if (BodyText.isEmpty())
        BodyText = HtmlToPlainText(GetHtmlBody(false));
}

QString TExtEmailMessage::GetTextBody() const
{
    return GetIdMessageTextBody(FIdMessage);
}

QString TExtEmailMessage::GetHtmlBody(bool AConvertFromTextIfNotAvailable) const
{
    return GetIdMessageHtmlBody(FIdMessage, AConvertFromTextIfNotAvailable);
}

void TExtEmailMessage::SetTextBody(const QString &s)
{
    SetIdMessageTextBody(FIdMessage, s);
}

void TExtEmailMessage::SetHtmlBody(const QString &s)
{
    SetIdMessageHtmlBody(FIdMessage, s);
}

void TExtEmailMessage::ClearToRecipients()
{
    FIdMessage.To.clear();
}

void TExtEmailMessage::SetToRecipients(const QString &AText)
{
    FIdMessage.To = ParseMimeAddressList(AText);
}

// The old list is cleared before the new text is parsed, so a blank address leaves To empty.
void TExtEmailMessage::SetToRecipient(const QString &AFullName, const QString &AEmailAddress)
{
    ClearToRecipients();
    AddToRecipient(AFullName, AEmailAddress);
}

void TExtEmailMessage::AddToRecipient(const QString &AFullName, const QString &AEmailAddress)
{
    AddRecipients(FIdMessage.To, AFullName, AEmailAddress);
}

void TExtEmailMessage::AddToRecipients(const QString &AText)
{
    if (!AText.isEmpty())
        FIdMessage.To += ParseMimeAddressList(AText);
}

void TExtEmailMessage::AddToRecipients(const TMimeAddressList &AList)
{
    FIdMessage.To += AList;
}

void TExtEmailMessage::ClearCcRecipients()
{
    FIdMessage.Cc.clear();
}

void TExtEmailMessage::SetCcRecipients(const QString &AText)
{
    FIdMessage.Cc = ParseMimeAddressList(AText);
}

void TExtEmailMessage::AddCcRecipient(const QString &AFullName, const QString &AEmailAddress)
{
    AddRecipients(FIdMessage.Cc, AFullName, AEmailAddress);
}

void TExtEmailMessage::AddCcRecipients(const QString &AText)
{
    if (!AText.isEmpty())
        FIdMessage.Cc += ParseMimeAddressList(AText);
}

void TExtEmailMessage::AddCcRecipients(const TMimeAddressList &AList)
{
    FIdMessage.Cc += AList;
}

QString TExtEmailMessage::GetToRecipients(const QString &ADelimiter) const
{
    return JoinAddresses(FIdMessage.To, ADelimiter, false);
}

QString TExtEmailMessage::GetCcRecipients(const QString &ADelimiter) const
{
    return JoinAddresses(FIdMessage.Cc, ADelimiter, false);
}

QString TExtEmailMessage::GetBccRecipients(const QString &ADelimiter) const
{
    return JoinAddresses(FIdMessage.Bcc, ADelimiter, false);
}

QString TExtEmailMessage::GetReplyToRecipients(const QString &ADelimiter) const
{
    return JoinAddresses(FIdMessage.ReplyTo, ADelimiter, false);
}

// Unlike GetToRecipients, leaves the display names out and returns the addresses alone.
QString TExtEmailMessage::GetToRecipientEmails(const QString &ADelimiter) const
{
    return JoinAddresses(FIdMessage.To, ADelimiter, true);
}

QString TExtEmailMessage::GetCcRecipientEmails(const QString &ADelimiter) const
{
    return JoinAddresses(FIdMessage.Cc, ADelimiter, true);
}

QString TExtEmailMessage::GetBccRecipientEmails(const QString &ADelimiter) const
{
    return JoinAddresses(FIdMessage.Bcc, ADelimiter, true);
}

// ADelimiter stands only between the To text and the Cc text; inside each list MimeAddressListText
// chooses the separator. With one list empty no delimiter is written, and Bcc is not included.
QString TExtEmailMessage::GetRecipients(const QString &ADelimiter) const
{
    return JoinNonEmpty(
        MimeAddressListText(FIdMessage.To).trimmed(), MimeAddressListText(FIdMessage.Cc).trimmed(), ADelimiter);
}

QString TExtEmailMessage::GetRecipientNames() const
{
    QStringList names;
    for (const TMimeAddressList *list : {&FIdMessage.To, &FIdMessage.Cc}) {
        for (const TMimeAddress &entry : *list) {
            const QString name = entry.Name.trimmed();
            // Names that differ only in case are listed once, in the spelling met first, with To
            // ahead of Cc.
            if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
    }
    if (names.isEmpty())
        return QStringLiteral("Sir/Madam");
    // The last name is taken off so that it can follow " and ". With one name nothing remains and
    // it is returned alone; two names give "Ann and Bob".
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QLatin1String(", ")) + QLatin1String(" and ") + last;
}

// Only the first address of the text is looked up, and Bcc is not searched.
bool TExtEmailMessage::HasRecipient(const QString &ARecipient) const
{
    const TMimeAddressList parsed = ParseMimeAddressList(ARecipient);
    if (parsed.isEmpty())
        return false;
    return IsEmailAddressInToList(parsed.first().Address) || IsEmailAddressInCcList(parsed.first().Address);
}

bool TExtEmailMessage::IsEmailAddressInToList(const QString &AEmailAddress) const
{
    return ListHasAddress(FIdMessage.To, AEmailAddress);
}

bool TExtEmailMessage::IsEmailAddressInCcList(const QString &AEmailAddress) const
{
    return ListHasAddress(FIdMessage.Cc, AEmailAddress);
}

// Touches Cc only, and removes repeated entries of the address too. The argument is compared
// without trimming, unlike in ExcludeRecipients.
void TExtEmailMessage::ExcludeCcRecipient(const QString &AEmailAddress)
{
    const QString wanted = AEmailAddress.toLower();
    FIdMessage.Cc.removeIf([&](const TMimeAddress &entry) { return entry.Address.toLower() == wanted; });
}

void TExtEmailMessage::ExcludeRecipients(const QStringList &EmailAddresses)
{
    RemoveAddresses(FIdMessage.To, EmailAddresses);
    RemoveAddresses(FIdMessage.Cc, EmailAddresses);
    // Keeps a message with remaining recipients from having an empty To list. With A in To and B
    // and C in Cc, excluding A leaves B and C in To and nobody in Cc.
    if (FIdMessage.To.isEmpty() && !FIdMessage.Cc.isEmpty()) {
        FIdMessage.To = FIdMessage.Cc;
        FIdMessage.Cc.clear();
    }
}

void TExtEmailMessage::SetSender(qint64 AOwnerUserID, const QString &AFullName, const QString &AEmailAddress)
{
    FOwnerUserID = AOwnerUserID;
    FIdMessage.From = {AFullName.trimmed(), AEmailAddress.trimmed()};
    // Sender follows From, and Reply-To is emptied, so that replies go to the new sender and not
    // to an address left from an earlier one.
    FIdMessage.Sender = FIdMessage.From;
    FIdMessage.ReplyTo.clear();
}

QString TExtEmailMessage::GetSenderEmailAddressText() const
{
    return FIdMessage.From.Text();
}

QString TExtEmailMessage::GetSenderName() const
{
    return FIdMessage.From.Name;
}

QString TExtEmailMessage::GetSenderEmailAddress() const
{
    return FIdMessage.From.Address;
}

void TExtEmailMessage::SetSubject(const QString &ASubject)
{
    FIdMessage.Subject = CompactWhiteSpace(ASubject);
}

QString TExtEmailMessage::GetSubject() const
{
    return FIdMessage.Subject;
}

void TExtEmailMessage::SetEmailMessageID(qint64 AEmailMessageID, TEmailTableCode AEmailTableCode)
{
    FEmailMessageID = AEmailMessageID;
    FEmailTableCode = AEmailTableCode;
}

void TExtEmailMessage::ClearErrorMessage()
{
    FErrorMessage.clear();
    FErrorTimeStamp = 0;
}

void TExtEmailMessage::SetErrorMessage(const QString &AErrorText, TDateTime AErrorTimeStamp)
{
    FErrorMessage = AErrorText;
    // Keeps text and time in step: without a text the time is 0, and with one a passed time of 0
    // is replaced by the current time.
    if (AErrorText.isEmpty())
        FErrorTimeStamp = 0;
    else
        FErrorTimeStamp = AErrorTimeStamp != 0 ? AErrorTimeStamp : QDateTimeToDateTime(QDateTime::currentDateTime());
}

// Needs a client that is already connected. An exception from SendMail is not stored as this
// message's error; the caller does that with SetErrorMessage if it wants it kept.
void TExtEmailMessage::Send(TSmtpClient &ASmtp)
{
    ClearErrorMessage();
    const QDateTime now = QDateTime::currentDateTime();
    // Set before the SMTP call, so it also records an attempt that raises. IsScheduled compares
    // against this time.
    SentTimeStampLocal = QDateTimeToDateTime(now);
    SetMessageDateTime(0);
    MoveAttachmentsToEndOfList();
    // These are the envelope recipients that decide delivery, gathered separately from the
    // headers. Blank addresses are skipped; an address present in two lists is passed twice.
    QStringList recipients;
    for (const TMimeAddressList *list : {&FIdMessage.To, &FIdMessage.Cc, &FIdMessage.Bcc}) {
        for (const TMimeAddress &address : *list) {
            if (!address.Address.trimmed().isEmpty())
                recipients.append(address.Address.trimmed());
        }
    }
    // Works on a copy so that this message keeps its Bcc list and stays undated. Bcc can be
    // cleared from the copy because its addresses are already among the recipients.
    TMimeMessage wire = FIdMessage;
    wire.Bcc.clear();
    wire.Date = now;
    ASmtp.SendMail(GetSenderEmailAddress(), recipients, wire.Write());
}

void TExtEmailMessage::SetMessageDateTime(TDateTime ADateTime)
{
    // An invalid QDateTime stands for no date.
    FIdMessage.Date = ADateTime == 0 ? QDateTime() : DateTimeToQDateTime(ADateTime);
}

int TExtEmailMessage::GetAttachmentCount(bool AShowAllAttachments) const
{
    return GetIdMessageAttachmentCount(FIdMessage, AShowAllAttachments);
}

namespace {

// The one test shared by ClearFileAttachments and MoveAttachmentsToEndOfList, so both treat body
// parts and inline pictures alike: neither removes them nor moves them behind the files.
bool IsFileAttachment(const TMimePart &part)
{
    return part.Kind == TMimePartKind::Attachment && part.ContentDisposition != QLatin1String("inline");
}

} // namespace

void TExtEmailMessage::ClearFileAttachments()
{
    QList<int> keep;
    for (int i = 0; i < FIdMessage.Parts.size(); ++i)
        if (!IsFileAttachment(FIdMessage.Parts.at(i)))
            keep.append(i);
    // Parts whose index is not in the list are dropped; the others keep their relative order.
    ReorderMimeParts(FIdMessage, keep);
}

QString TExtEmailMessage::GetHeaderByName(const QString &AName) const
{
    return FIdMessage.HeaderValue(AName);
}

void TExtEmailMessage::MoveAttachmentsToEndOfList()
{
    // Without a request from SetNeedToMoveAttachmentsToEndOfList the part order is left as it is,
    // so repeated saves do no extra work.
    if (!FNeedToMoveAttachmentsToEndOfList)
        return;
    FNeedToMoveAttachmentsToEndOfList = false;
    // A stable move of the non-inline attachments to the end; parent indexes follow their parts.
    QList<int> order;
    QList<int> attachments;
    for (int i = 0; i < FIdMessage.Parts.size(); ++i)
        (IsFileAttachment(FIdMessage.Parts.at(i)) ? attachments : order).append(i);
    // For body, file, inline picture, file at indexes 0 to 3, order is 0, 2 and attachments is 1,
    // 3, which gives the new sequence 0, 2, 1, 3.
    ReorderMimeParts(FIdMessage, order + attachments);
}

} // namespace bcv
