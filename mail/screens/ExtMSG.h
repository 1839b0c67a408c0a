// Reader of stored-message (.msg) files: the compound file turned into a tree of message properties,
// and the headers, bodies and attachments handed to a mail message. Reads only.
#pragma once

#include "foundation/core/DateTime.h"
#include "platform/mime/MimeMessage.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace bcv {

class TExtEmailMessage;

enum class TMSGPropertyCategory {
    mpcGeneral,
    mpcEnvelope,
    mpcRecipient,
    mpcNonTransmittable,
    mpcMessage,
    mpcTransportEnvelope,
    mpcTransportRecipient,
    mpcUserNonTransmittable,
    mpcProviderNonTransmittable,
    mpcMessageClassContent,
    mpcMessageClassNonTransmittable,
    mpcUserProperty,
    mpcMessageStore,
    mpcFolderABContainer,
    mpcAttachment,
    mpcAddressBook,
    mpcUser,
    mpcDistributionList,
    mpcProfile,
    mpcStatus,
};
enum class TSMMessageFormat { mfUnknown, mfText, mfRTF, mfHTML };
enum class TMSGAttachmentKind { akUnknown, akAttachment, akMessage, akOLEObject };

/// A decoded property value.
struct TMSGValue {
    enum TKind { vkEmpty, vkInteger, vkFloat, vkCurrency, vkDateTime, vkBoolean, vkText, vkBytes };
    TKind Kind = vkEmpty;
    qint64 Integer = 0;
    double Float = 0;
    QString Text;
    QByteArray Bytes;

    /// The value as text; byte strings in the system code page.
    QString AsString() const;
};

struct TMSGProperty;

/// The properties of one level, in the order they were met.
struct TMSGProperties {
    std::vector<TMSGProperty> Items;
    TSMMessageFormat MessageFormat = TSMMessageFormat::mfUnknown;
};

/// One node: a tag (identifier in the high 16 bits, type in the low), its value and its children.
struct TMSGProperty {
    quint32 TagID = 0;
    TMSGValue Value;
    qint32 ValueLength = 0;
    quint32 Reserved1 = 0;
    TMSGProperties SubProperties;

    quint16 PropertyId() const { return quint16(TagID >> 16); }
    quint16 PropertyType() const { return quint16(TagID & 0xFFFF); }
    TMSGPropertyCategory GetCategory() const;
};

/// One loaded file. Not copyable; one thread at a time.
class TSMMSGFile
{
public:
    TSMMSGFile() = default;
    TSMMSGFile(const TSMMSGFile &) = delete;
    TSMMSGFile &operator=(const TSMMSGFile &) = delete;

    /// Rebuilds the tree from the bytes of a compound file; ECompoundFileError when they are none (the
    /// tree is then empty). Every read is bounded by the bytes given.
    void LoadFromBytes(const QByteArray &ABytes);
    /// "File %s is not found." / "File %s is not valid file (compound storage)".
    void LoadFromFile(const QString &AFileName);
    void ClearMessage() { FProperties = TMSGProperties(); }
    const TMSGProperties &Properties() const { return FProperties; }

    QString GetSubject() const;
    QString GetBody() const;
    QString GetHTMLBody() const;
    QString GetRTFBody() const;
    QString GetMessageID() const;
    /// Local time; 0 when none.
    TDateTime GetMessageDate() const;
    QString GetSenderAddress() const;

    /// The first node of the tag (or of its identifier WithoutType); nested levels only with IncludeDetails
    /// and only when this level has no match.
    static const TMSGProperty *GetPropertyByTag(
        const TMSGProperties &AProperties, quint32 ATag, bool AWithoutType, bool AIncludeDetails);
    static QString GetPropertyAsString(
        const TMSGProperties &AProperties, quint32 ATag, bool AWithoutType, bool AIncludeDetails);

    int GetAttachmentCount() const;
    /// The attachment node of that number (from 0); none when out of range.
    const TMSGProperty *GetAttachment(int AIndex) const;
    static TMSGAttachmentKind AttachmentKind(const TMSGProperty &AAttachment);
    /// ATTACH_LONG_FILENAME, ATTACH_FILENAME, else "Attachment " and the node's position from 1.
    QString GetAttachmentFileName(const TMSGProperty &AAttachment) const;

    /// Clears the message and sets From, To, Cc, Bcc, Subject, Date and Message-ID.
    void SaveHeadersToIdMessage(TMimeMessage &AMessage) const;
    /// Appends every attachment but embedded messages as in-memory attachment parts.
    void SaveAttachmentsToIdMessage(TMimeMessage &AMessage) const;

private:
    QString FindRecipientAddress(const QString &AName) const;
    void AddAddressList(const QString &AList, TMimeAddressList &AAddresses) const;
    QString FirstString(std::initializer_list<quint32> ATags) const;

    TMSGProperties FProperties;
};

/// Decompression of a compressed RTF stream (LZFu): the text in the system code page; empty for
/// 16 bytes or less. AUncompressedSize takes the header's size, AConsumed the input bytes used.
QString DecompressRTF(const QByteArray &AData, qint32 &AUncompressedSize, qsizetype &AConsumed);

/// Loads a .msg file's bytes into the message: headers, text and HTML bodies, attachments. Raises
/// "The email message is not in a valid MSG format" for damaged bytes and leaves the message empty.
void LoadMsgIntoEmailMessage(const QByteArray &ABytes, TExtEmailMessage &AMessage);

} // namespace bcv
