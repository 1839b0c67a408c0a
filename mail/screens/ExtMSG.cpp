/*
 * Turns the bytes of an MSG compound document into a tree of tagged properties and fills a mail
 * message from it. LoadFromStorage walks the storages recursively: a storage becomes a node with
 * sub-properties, a tagged stream becomes a decoded value, and the property stream becomes a node
 * whose children are its fixed-length entries. The getters look tags up in that tree, so a load
 * has to come before them. LoadMsgIntoEmailMessage runs the whole chain: load, headers,
 * attachments, then bodies arranged as MIME parts. Pointers returned by the lookups point into the
 * tree and hold only while it is unchanged.
 */
#include "mail/screens/ExtMSG.h"

#include "foundation/core/AnsiText.h"
#include "mail/engine/ExtEmailMessage.h"
#include "platform/structuredstorage/CompoundFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace bcv {

namespace {

constexpr quint32 TagNameId = 0x00010000;
// Recipient and attachment storages are given these tags by LoadFromStorage. Their identifiers,
// 0x0C00 and 0x3700, lie in the recipient and attachment ranges of GetCategory, which is how
// FindRecipientAddress and ForEachAttachment find them again.
constexpr quint32 TagRecipient = 0x0C000000;
constexpr quint32 TagAttachment = 0x37000000;
// The high word of a tag is the identifier and the low word the type. This tag and the next share
// identifier 0x3701, so a lookup without type finds either an object or plain bytes.
constexpr quint32 TagAttachObject = 0x3701000D;
constexpr quint32 TagAttachBinary = 0x37010102;
constexpr quint32 TagRtfCompressed = 0x10090102;
const QString PropertyStream = QStringLiteral("__properties_version1.0");
// Storages nested deeper than this (only hostile files have them) are not walked.
constexpr int MaxDepth = 32;

/// The tag a name ends in (its last 8 characters as hexadecimal digits).
bool NameTag(const QString &name, quint32 &tag, QString &digits)
{
    // A name shorter than 8 characters is taken whole. The digits are handed back even when they
    // turn out not to be hexadecimal.
    digits = name.right(8);
    if (digits.isEmpty())
        return false;
    for (QChar c : digits)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7F)
            return false;
    bool ok = false;
    // For example "__substg1.0_0037001F" ends in "0037001F", which gives the tag 0x0037001F:
    // identifier 0x0037, type 0x001F.
    tag = digits.toUInt(&ok, 16);
    return ok;
}

/// Little-endian reads bounded by the data.
class TReader
{
public:
    // The reader keeps a reference and copies nothing, so the byte array has to outlive it and
    // must not be a temporary.
    explicit TReader(const QByteArray &data, qsizetype pos = 0) : FData(data), FPos(pos) { }
    bool Has(qsizetype n) const { return n >= 0 && FPos + n <= FData.size(); }
    qsizetype Pos() const { return FPos; }
    // A negative count moves nothing, and the position stops at the end of the data.
    void Skip(qsizetype n) { FPos = qMin(FData.size(), FPos + qMax<qsizetype>(n, 0)); }
    QByteArray Take(qsizetype n)
    {
        // Too large a count is cut to what is left, so the caller gets fewer bytes instead of a
        // failure. Read, by contrast, takes all of its bytes or none.
        n = qBound<qsizetype>(0, n, FData.size() - FPos);
        QByteArray bytes = FData.mid(FPos, n);
        FPos += n;
        return bytes;
    }
    template<typename T> bool Read(T &value)
    {
        // Tested before anything is touched: on failure neither the value nor the position
        // changes.
        if (!Has(sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(FData.constData() + FPos);
        FPos += sizeof(T);
        return true;
    }

private:
    const QByteArray &FData;
    qsizetype FPos;
};

// For example 116444736000000000 divided by 10000 is 11644473600000 milliseconds, which the
// subtraction turns into 0, the start of 1970 in UTC. Anything finer than a millisecond is lost in
// the division. An invalid date gives 0, which the callers also read as no date.
TDateTime FileTimeToLocal(quint64 filetime)
{
    // 100-nanosecond intervals since 1601-01-01 UTC.
    const qint64 msecs = qint64(filetime / 10000) - 11644473600000LL;
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    return utc.isValid() ? QDateTimeToDateTime(utc.toLocalTime()) : 0;
}

double DoubleOf(quint64 bits)
{
    double value;
    // Copying the bits keeps to the language's aliasing rules; reading the integer through a
    // double pointer would not.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

/// Reads one little-endian value of type T into the value as the given kind; nothing when the data ends.
template<typename T> void ReadInto(TReader &r, TMSGValue &v, TMSGValue::TKind AKind)
{
    T x;
    if (!r.Read(x))
        return;
    // The kind is set only after a complete read, so a truncated value does not pass for a real
    // zero.
    v.Kind = AKind;
    // Just the float kind goes into Float. Currency stays an unscaled integer, and a nonzero
    // boolean becomes 1.
    if (AKind == TMSGValue::vkFloat)
        v.Float = double(x);
    else
        v.Integer = AKind == TMSGValue::vkBoolean ? qint64(x != 0) : qint64(x);
}

void ReadSingle(TReader &r, TMSGValue &v)
{
    quint32 bits;
    if (r.Read(bits)) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        v.Kind = TMSGValue::vkFloat;
        v.Float = f;
    }
}

/// The 8 bytes as a double (application times and doubles are stored so).
void ReadDouble(TReader &r, TMSGValue &v, TMSGValue::TKind AKind)
{
    quint64 bits;
    if (r.Read(bits)) {
        v.Kind = AKind;
        v.Float = DoubleOf(bits);
    }
}

void ReadFileTime(TReader &r, TMSGValue &v)
{
    quint64 x;
    if (r.Read(x)) {
        v.Kind = TMSGValue::vkDateTime;
        v.Float = FileTimeToLocal(x);
    }
}

void ReadBytes(TReader &r, TMSGValue &v, qsizetype ACount)
{
    v.Kind = TMSGValue::vkBytes;
    v.Bytes = r.Take(ACount);
}

/// A variable-length value: the whole stream content decoded by the node's type.
void ApplyValue(TMSGProperty &node, const QByteArray &content, TMSGProperties &owner)
{
    TMSGValue &v = node.Value;
    node.ValueLength = qint32(qMin<qsizetype>(content.size(), std::numeric_limits<qint32>::max()));
    // The body format is noted in the collection that holds the stream, so an embedded message
    // gets its own. Plain text counts only while nothing else is known; RTF and HTML overwrite
    // what is there, and between those two the stream met last decides.
    if (node.TagID == 0x1000001F || node.TagID == 0x1000001E) {
        if (owner.MessageFormat == TSMMessageFormat::mfUnknown)
            owner.MessageFormat = TSMMessageFormat::mfText;
    } else if (node.TagID == TagRtfCompressed) {
        owner.MessageFormat = TSMMessageFormat::mfRTF;
    } else if (node.TagID == 0x1013001E) {
        owner.MessageFormat = TSMMessageFormat::mfHTML;
    }
    if (node.TagID == TagRtfCompressed) {
        // The recorded length is the size stated in the compressed header, not the size of the
        // stream. If decompression yields no text, the bytes after the consumed part are kept
        // instead. A stream of 16 bytes or fewer ends up as empty bytes with length 0.
        qint32 size = 0;
        qsizetype consumed = 0;
        const QString text = DecompressRTF(content, size, consumed);
        node.ValueLength = size;
        if (!text.isEmpty()) {
            v.Kind = TMSGValue::vkText;
            v.Text = text;
        } else {
            v.Kind = TMSGValue::vkBytes;
            v.Bytes = content.mid(consumed, size);
        }
        return;
    }
    TReader r(content);
    switch (node.PropertyType()) {
    case 0x0002:
        ReadInto<qint16>(r, v, TMSGValue::vkInteger);
        break;
    case 0x0003:
    case 0x000A:
        ReadInto<qint32>(r, v, TMSGValue::vkInteger);
        break;
    case 0x0004:
        ReadSingle(r, v);
        break;
    case 0x0005:
        ReadDouble(r, v, TMSGValue::vkFloat);
        break;
    case 0x0006:
    case 0x0014:
        ReadInto<qint64>(r, v, TMSGValue::vkFloat);
        break;
    case 0x0007:
        ReadDouble(r, v, TMSGValue::vkDateTime);
        break;
    case 0x000B:
        ReadInto<quint16>(r, v, TMSGValue::vkBoolean);
        break;
    case 0x000D:
    case 0x0102:
        v.Kind = TMSGValue::vkBytes;
        v.Bytes = content;
        break;
    case 0x001E:
    case 0x101E:
    case 0x8008:
    case 0x8013:
        v.Kind = TMSGValue::vkBytes;
        v.Bytes = content;
        // One closing NUL is dropped and the length follows: the four bytes "abc" plus NUL become
        // "abc" with length 3. The bytes stay undecoded until AsString converts them.
        if (v.Bytes.endsWith('\0')) {
            v.Bytes.chop(1);
            --node.ValueLength;
        }
        break;
    case 0x001F:
    case 0x101F:
        v.Kind = TMSGValue::vkText;
        // The size is halved because fromUtf16 counts 16-bit units; an odd last byte is ignored.
        // ValueLength stays in bytes, so "abc" has length 6. NULs are kept here, which is why the
        // header code passes names through WithoutNul.
        v.Text = QString::fromUtf16(reinterpret_cast<const char16_t *>(content.constData()), content.size() / 2);
        break;
    case 0x0040:
        ReadFileTime(r, v);
        break;
    case 0x0048:
        // The first three fields of a GUID are stored little-endian and have to be converted,
        // while the last 8 bytes are taken in order. With fewer than 16 bytes the value stays
        // unset and only the tag and length remain.
        if (content.size() >= 16) {
            quint32 d1 = qFromLittleEndian<quint32>(content.constData());
            quint16 d2 = qFromLittleEndian<quint16>(content.constData() + 4);
            quint16 d3 = qFromLittleEndian<quint16>(content.constData() + 6);
            const auto *d4 = reinterpret_cast<const uchar *>(content.constData() + 8);
            v.Kind = TMSGValue::vkText;
            v.Text = QUuid(d1, d2, d3, d4[0], d4[1], d4[2], d4[3], d4[4], d4[5], d4[6], d4[7])
                         .toString(QUuid::WithBraces)
                         .toUpper();
        }
        break;
    default:
        break;
    }
}

/// A fixed-length entry of a property stream at the reader's position (type, identifier, flags, field).
void ApplyGeneralProperty(TMSGProperty &node, TReader &r, quint16 type, quint16 id)
{
    TMSGValue &v = node.Value;
    // The start is remembered so that the end of the method can tell how much of the 8-byte value
    // field was read.
    const qsizetype start = r.Pos();
    quint16 recorded = 0;
    qint32 length = 0;
    // Each stored type: how it is read, the type it is recorded as and its length.
    switch (type) {
    case 0x0002:
    case 0x0012:
        ReadInto<qint16>(r, v, TMSGValue::vkInteger);
        recorded = 0x0002, length = 2;
        break;
    case 0x0010:
    case 0x0011:
        ReadInto<quint8>(r, v, TMSGValue::vkInteger);
        recorded = 0x0002, length = 2;
        break;
    case 0x0003:
    case 0x0013:
    case 0x0019:
        ReadInto<qint32>(r, v, TMSGValue::vkInteger);
        // Signed and unsigned variants share one recorded type, so lookups need to know only one
        // tag: types 0x0003 and 0x0013 both become 0x0003. Type 0x0019 is kept apart as 0x000A.
        recorded = type == 0x0019 ? 0x000A : 0x0003, length = 4;
        break;
    case 0x0004:
        ReadSingle(r, v);
        // Widened to the double type, although the length still tells the 4 bytes it took in the
        // stream.
        recorded = 0x0005, length = 4;
        break;
    case 0x0005:
        ReadDouble(r, v, TMSGValue::vkFloat);
        recorded = 0x0005, length = 8;
        break;
    case 0x0006:
        ReadInto<qint64>(r, v, TMSGValue::vkCurrency);
        recorded = 0x0006, length = 8;
        break;
    case 0x0007:
        ReadDouble(r, v, TMSGValue::vkDateTime);
        recorded = 0x0007, length = 8;
        break;
    case 0x0008: {
        quint16 n = 0;
        // A 16-bit count comes first and the bytes follow it; the length is what could really be
        // read.
        if (r.Read(n))
            ReadBytes(r, v, n);
        recorded = 0x001F, length = v.Bytes.size();
        break;
    }
    case 0x000B:
        ReadInto<quint8>(r, v, TMSGValue::vkBoolean);
        recorded = 0x000B, length = 1;
        break;
    case 0x000E:
        ReadBytes(r, v, 16);
        recorded = 0x0102, length = 16;
        break;
    case 0x0014:
    case 0x0015:
        ReadInto<qint64>(r, v, TMSGValue::vkFloat);
        recorded = 0x0014, length = 8;
        break;
    case 0x001E:
        ReadBytes(r, v, 4);
        recorded = 0x001E, length = 4;
        break;
    case 0x0040:
        ReadFileTime(r, v);
        recorded = 0x0040, length = 8;
        break;
    case 0x0102:
        ReadBytes(r, v, 8);
        recorded = 0x0102, length = 8;
        break;
    default:
        break;
    }
    // The tag is built from the recorded type, not the stored one. Identifier 0x0E07 with type
    // 0x0013 gives 0x0E070003. A type without a case gives a low word of 0 and length 0, so such
    // an entry is found by identifier but not by a full tag.
    node.TagID = (quint32(id) << 16) | recorded;
    node.ValueLength = length;
    // Each entry has an 8-byte value field, however short the value. A 2-byte integer therefore
    // skips 6 more bytes; without this the next entry would be read from the middle of the current
    // one.
    if (r.Pos() - start < 8)
        r.Skip(8 - (r.Pos() - start));
}

bool IsOleObjectStorage(const TCompoundStorage &storage)
{
    // A single one of these names directly inside the storage is enough; deeper levels are not
    // searched.
    static const QStringList names = {QStringLiteral("\u0001Ole"), QStringLiteral("\u0001CompObj"),
        QStringLiteral("\u0001Ole10Native"), QStringLiteral("\u0002OlePres000"), QStringLiteral("\u0003MailStream"),
        QStringLiteral("\u0005SummaryInformation"), QStringLiteral("\u0005DocumentSummaryInformation")};
    for (const TCompoundStorage::TElement &element : storage.Elements())
        if (names.contains(element.Name))
            return true;
    return false;
}

void LoadFromStorage(const TCompoundStorage &storage, TMSGProperties &properties, TMSGProperty *owner, int depth)
{
    // Nodes are added in the order of the storage's elements, and GetPropertyByTag returns the
    // first match, so this order decides between duplicate tags.
    for (const TCompoundStorage::TElement &element : storage.Elements()) {
        quint32 tag = 0;
        QString digits;
        const bool tagged = NameTag(element.Name, tag, digits);
        if (element.IsStorage) {
            // A storage that cannot be opened is left out, and the walk goes on with the next
            // element.
            std::unique_ptr<TCompoundStorage> sub = storage.OpenStorage(element.Name);
            if (!sub)
                continue;
            TMSGProperty node;
            // These names are tested before the tag, because a name such as
            // "__attach_version1.0_#00000000" also ends in 8 hexadecimal digits and would
            // otherwise get tag 0.
            if (element.Name.contains(QLatin1String("nameid_version")))
                node.TagID = TagNameId;
            else if (element.Name.contains(QLatin1String("recip_version")))
                node.TagID = TagRecipient;
            else if (element.Name.contains(QLatin1String("attach_version")))
                node.TagID = TagAttachment;
            else
                node.TagID = tagged ? tag : 0;
            // An attached object takes one of two ways. An OLE object is rebuilt into bytes and
            // gets no sub-properties; anything else, such as an embedded message, is walked into a
            // subtree. AttachmentKind relies on this difference.
            if (node.TagID == TagAttachObject && IsOleObjectStorage(*sub)) {
                // The object travels as a standalone compound document.
                const QByteArray bytes = BuildCompoundFile(sub->ToNode());
                node.Value.Kind = TMSGValue::vkBytes;
                node.Value.Bytes = bytes;
                node.ValueLength = qint32(bytes.size());
            } else {
                node.Value.Kind = TMSGValue::vkText;
                node.Value.Text = tagged ? digits : element.Name;
                // The node is passed down as owner, so the call below can read its tag and even
                // fill in its value. It must therefore stay in place until the recursion returns,
                // and is moved into the collection only afterwards.
                if (depth < MaxDepth)
                    LoadFromStorage(*sub, node.SubProperties, &node, depth + 1);
            }
            properties.Items.push_back(std::move(node));
            continue;
        }
        if (element.Name == PropertyStream) {
            // The entries become children of this node, not of the collection itself. A lookup
            // without details does not see them, so getters for fixed-length values have to search
            // the sub-properties too.
            TMSGProperty node;
            node.Value.Kind = TMSGValue::vkText;
            node.Value.Text = PropertyStream;
            QByteArray content;
            if (storage.ReadStream(element.Name, content)) {
                const quint32 ownerTag = owner ? owner->TagID : 0;
                // The header before the entries depends on the owner: 24 bytes in an embedded
                // object, 8 in a recipient or attachment, 32 otherwise, the root included. A wrong
                // size would shift each entry that follows. A root stream of 64 bytes holds (64 -
                // 32) / 16 = 2 entries.
                const qsizetype header = ownerTag == TagAttachObject          ? 24
                    : (ownerTag == TagRecipient || ownerTag == TagAttachment) ? 8
                                                                              : 32;
                TReader r(content, header);
                // The 8 bytes tested here are the type, identifier and flags, so those three reads
                // cannot fail. The value behind them may still be cut short, and the readers then
                // leave it unset or shortened.
                while (r.Has(8)) {
                    quint16 type = 0, id = 0;
                    quint32 flags = 0;
                    r.Read(type);
                    r.Read(id);
                    r.Read(flags);
                    TMSGProperty child;
                    child.Reserved1 = flags;
                    ApplyGeneralProperty(child, r, type, id);
                    node.SubProperties.Items.push_back(std::move(child));
                }
            }
            properties.Items.push_back(std::move(node));
            continue;
        }
        if (element.Name == QLatin1String("\u0001Ole10Native") || element.Name == QLatin1String("Workbook")
            || element.Name == QLatin1String("WordDocument")) {
            QByteArray content;
            if (!storage.ReadStream(element.Name, content) || content.isEmpty())
                continue;
            // Inside an attached object the first such stream becomes the object's own data. Its
            // length is then no longer 0, so a later one gets a node of its own. An object that
            // directly holds the Ole10Native stream does not come this way, since it was already
            // rebuilt as a whole.
            const bool intoOwner = owner && owner->TagID == TagAttachObject && owner->ValueLength == 0;
            TMSGProperty fresh;
            TMSGProperty &node = intoOwner ? *owner : fresh;
            node.TagID = TagAttachObject;
            node.Value.Kind = TMSGValue::vkBytes;
            node.Value.Bytes = content;
            node.ValueLength = qint32(content.size());
            if (!intoOwner)
                properties.Items.push_back(std::move(fresh));
            continue;
        }
        // Other streams without a tag in their name are left out of the tree.
        if (!tagged)
            continue;
        TMSGProperty node;
        node.TagID = tag;
        QByteArray content;
        // An empty or unreadable stream still yields a node with its tag but no decoded value.
        // GetSubject and GetBody stop at such a node, while FirstString passes over it.
        if (storage.ReadStream(element.Name, content) && !content.isEmpty())
            ApplyValue(node, content, properties);
        properties.Items.push_back(std::move(node));
    }
}

bool Matches(const TMSGProperty &node, quint32 tag, bool withoutType)
{
    // Without type, 0x10130000 matches both 0x1013001E and 0x10130102, since just the identifiers
    // are compared.
    return withoutType ? node.PropertyId() == (tag >> 16) : node.TagID == tag;
}

bool HasIdBelow(const TMSGProperties &properties, quint16 id)
{
    // The search covers the whole subtree, but not the node that owns the collection; callers test
    // that one themselves.
    for (const TMSGProperty &p : properties.Items)
        if (p.PropertyId() == id || HasIdBelow(p.SubProperties, id))
            return true;
    return false;
}

bool HasTagBelow(const TMSGProperties &properties, quint32 tag)
{
    for (const TMSGProperty &p : properties.Items)
        if (p.TagID == tag || HasTagBelow(p.SubProperties, tag))
            return true;
    return false;
}

QString WithoutNul(QString text)
{
    return text.remove(QChar(0));
}

} // namespace

QString TMSGValue::AsString() const
{
    switch (Kind) {
    case vkText:
        return Text;
    case vkBytes:
        // Bytes are decoded as ANSI text whatever they hold, so this suits strings and HTML;
        // binary data has to be taken from Bytes directly.
        return FromAnsiBytes(Bytes);
    case vkInteger:
    case vkBoolean:
    case vkCurrency:
        return QString::number(Integer);
    case vkFloat:
    case vkDateTime:
        return QString::number(Float);
    default:
        // A value that was never read gives an empty string, the same as a missing property does
        // in GetPropertyAsString.
        return {};
    }
}

TMSGPropertyCategory TMSGProperty::GetCategory() const
{
    struct TRange {
        quint16 Low, High;
        TMSGPropertyCategory Category;
    };
    static const TRange ranges[] = {
        {0x0001, 0x0BFF, TMSGPropertyCategory::mpcEnvelope},
        {0x0C00, 0x0DFF, TMSGPropertyCategory::mpcRecipient},
        {0x0E00, 0x0FFF, TMSGPropertyCategory::mpcNonTransmittable},
        {0x1000, 0x33FF, TMSGPropertyCategory::mpcMessage},
        {0x3400, 0x35FF, TMSGPropertyCategory::mpcMessageStore},
        {0x3600, 0x36FF, TMSGPropertyCategory::mpcFolderABContainer},
        {0x3700, 0x38FF, TMSGPropertyCategory::mpcAttachment},
        {0x3900, 0x39FF, TMSGPropertyCategory::mpcAddressBook},
        {0x3A00, 0x3BFF, TMSGPropertyCategory::mpcUser},
        {0x3C00, 0x3CFF, TMSGPropertyCategory::mpcDistributionList},
        {0x3D00, 0x3DFF, TMSGPropertyCategory::mpcProfile},
        {0x3E00, 0x3FFF, TMSGPropertyCategory::mpcStatus},
        {0x4000, 0x57FF, TMSGPropertyCategory::mpcTransportEnvelope},
        {0x5800, 0x5FFF, TMSGPropertyCategory::mpcTransportRecipient},
        {0x6000, 0x65FF, TMSGPropertyCategory::mpcUserNonTransmittable},
        {0x6600, 0x67FF, TMSGPropertyCategory::mpcProviderNonTransmittable},
        {0x6800, 0x7BFF, TMSGPropertyCategory::mpcMessageClassContent},
        {0x7C00, 0x7FFF, TMSGPropertyCategory::mpcMessageClassNonTransmittable},
        {0x8000, 0xFFFE, TMSGPropertyCategory::mpcUserProperty},
    };
    // The ranges leave out only 0x0000 and 0xFFFF, which fall through to the general category.
    // Storages without a recognised name or tag have identifier 0 and end up there.
    const quint16 id = PropertyId();
    for (const TRange &range : ranges)
        if (id >= range.Low && id <= range.High)
            return range.Category;
    return TMSGPropertyCategory::mpcGeneral;
}

void TSMMSGFile::LoadFromBytes(const QByteArray &ABytes)
{
    // Cleared before the data is opened, so a failed load does not leave the properties of an
    // earlier message behind.
    ClearMessage();
    std::unique_ptr<TCompoundStorage> root = TCompoundStorage::Open(ABytes);
    LoadFromStorage(*root, FProperties, nullptr, 0);
}

void TSMMSGFile::LoadFromFile(const QString &AFileName)
{
    // Cleared here as well, because a missing or unreadable file throws before LoadFromBytes is
    // reached.
    ClearMessage();
    if (!QFileInfo::exists(AFileName))
        throw Exception(QStringLiteral("File %1 is not found.").arg(AFileName));
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("File %1 is not valid file (compound storage)").arg(AFileName));
    try {
        LoadFromBytes(file.readAll());
    } catch (const ECompoundFileError &) {
        // The container's own error is turned into one that names the file, with the same text as
        // for a file that cannot be opened.
        throw Exception(QStringLiteral("File %1 is not valid file (compound storage)").arg(AFileName));
    }
}

const TMSGProperty *TSMMSGFile::GetPropertyByTag(
    const TMSGProperties &AProperties, quint32 ATag, bool AWithoutType, bool AIncludeDetails)
{
    // This level is searched completely before any sub-properties, so a direct property wins over
    // a nested one even if it comes later. Below that the search goes depth first, in order.
    for (const TMSGProperty &p : AProperties.Items)
        if (Matches(p, ATag, AWithoutType))
            return &p;
    if (!AIncludeDetails)
        return nullptr;
    for (const TMSGProperty &p : AProperties.Items)
        if (!p.SubProperties.Items.empty())
            if (const TMSGProperty *hit = GetPropertyByTag(p.SubProperties, ATag, AWithoutType, true))
                return hit;
    return nullptr;
}

QString TSMMSGFile::GetPropertyAsString(
    const TMSGProperties &AProperties, quint32 ATag, bool AWithoutType, bool AIncludeDetails)
{
    const TMSGProperty *p = GetPropertyByTag(AProperties, ATag, AWithoutType, AIncludeDetails);
    return p ? p->Value.AsString() : QString();
}

QString TSMMSGFile::FirstString(std::initializer_list<quint32> ATags) const
{
    // The order of the tags is the order of preference. A present but empty property does not end
    // the search, unlike in GetSubject and GetBody.
    for (quint32 tag : ATags) {
        const QString text = GetPropertyAsString(FProperties, tag, false, false);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString TSMMSGFile::GetSubject() const
{
    // The UTF-16 form is asked for before the ANSI one. The first tag that exists decides, even if
    // its text is empty.
    for (quint32 tag : {0x0037001Fu, 0x0037001Eu, 0x0070001Eu})
        if (GetPropertyByTag(FProperties, tag, false, false))
            return GetPropertyAsString(FProperties, tag, false, false);
    return {};
}

QString TSMMSGFile::GetBody() const
{
    for (quint32 tag : {0x1000001Fu, 0x1000001Eu})
        if (GetPropertyByTag(FProperties, tag, false, false))
            return GetPropertyAsString(FProperties, tag, false, false);
    return {};
}

QString TSMMSGFile::GetHTMLBody() const
{
    // Matched without type, so HTML stored as a string and HTML stored as bytes are both found.
    return GetPropertyAsString(FProperties, 0x10130000, true, false);
}

QString TSMMSGFile::GetRTFBody() const
{
    return GetPropertyAsString(FProperties, 0x10090000, true, false);
}

QString TSMMSGFile::GetMessageID() const
{
    return GetPropertyAsString(FProperties, 0x10350000, true, false);
}

TDateTime TSMMSGFile::GetMessageDate() const
{
    // The tags are in order of preference. Details are searched because dates are fixed-length
    // values and sit below the property stream node. The first tag found decides: if its value
    // could not be read as a date, the result is 0 and later tags are not tried.
    for (quint32 tag :
        {0x00390040u, 0x004E0040u, 0x0E060040u, 0x00550040u, 0x00480040u, 0x30080040u, 0x30070040u, 0x000F0040u})
        if (const TMSGProperty *p = GetPropertyByTag(FProperties, tag, false, true))
            return p->Value.Kind == TMSGValue::vkDateTime ? p->Value.Float : 0;
    return 0;
}

QString TSMMSGFile::GetSenderAddress() const
{
    return FirstString({0x0C1F001E, 0x0C1F001F, 0x0065001E, 0x0065001F});
}

QString TSMMSGFile::FindRecipientAddress(const QString &AName) const
{
    for (const TMSGProperty &p : FProperties.Items) {
        if (p.GetCategory() != TMSGPropertyCategory::mpcRecipient)
            continue;
        // The display name has to match exactly, case included, and is looked for only among the
        // recipient's direct properties.
        if (GetPropertyAsString(p.SubProperties, 0x30010000, true, false) != AName)
            continue;
        for (quint32 tag : {0x39FE0000u, 0x403E0000u, 0x30030000u}) {
            const QString address = GetPropertyAsString(p.SubProperties, tag, true, false);
            if (!address.isEmpty()) {
                // An address that merely repeats the name says nothing new. It ends the search in
                // this recipient, and the next recipient with the same name is tried.
                if (address != AName)
                    return address;
                break;
            }
        }
    }
    return {};
}

void TSMMSGFile::AddAddressList(const QString &AList, TMimeAddressList &AAddresses) const
{
    QString rest = AList;
    // "Ann; Bob" gives "Ann" and then "Bob". After a closing semicolon the rest is empty, so
    // "Ann;" gives just one entry. A name without a matching recipient is still added, with an
    // empty address.
    while (!rest.isEmpty()) {
        QString name;
        const qsizetype semicolon = rest.indexOf(QLatin1Char(';'));
        if (semicolon >= 0) {
            name = rest.left(semicolon).trimmed();
            rest = rest.mid(semicolon + 1).trimmed();
        } else {
            name = rest;
            rest.clear();
        }
        name = WithoutNul(name);
        AAddresses.append({name, WithoutNul(FindRecipientAddress(name))});
    }
}

void TSMMSGFile::SaveHeadersToIdMessage(TMimeMessage &AMessage) const
{
    // The whole message is reset, so this has to run before bodies or attachments are put into it.
    AMessage = TMimeMessage();
    const QString name = WithoutNul(FirstString({0x0042001E, 0x0042001F}));
    QString address = WithoutNul(GetSenderAddress());
    // The recipient table serves as a second source for the sender: if someone of that display
    // name is listed there, the address is taken over.
    if (address.isEmpty() && !name.isEmpty())
        address = FindRecipientAddress(name);
    AMessage.From = {name, address};
    // Each list tries one identifier in its ANSI and UTF-16 forms before the next, and the first
    // text that is not empty is used whole; lists are not merged.
    AddAddressList(FirstString({0x0044001E, 0x0044001F, 0x0E04001E, 0x0E04001F}), AMessage.To);
    AddAddressList(FirstString({0x0073001E, 0x0073001F, 0x0E03001E, 0x0E03001F}), AMessage.Cc);
    AddAddressList(FirstString({0x0072001E, 0x0072001F, 0x0E02001E, 0x0E02001F}), AMessage.Bcc);
    AMessage.Subject = GetSubject();
    const TDateTime date = GetMessageDate();
    AMessage.Date = date == 0 ? QDateTime() : DateTimeToQDateTime(date);
    QString id = GetMessageID().trimmed();
    // The identifier is kept without its angle brackets: "<a@b>" becomes "a@b". They are removed
    // only as a pair.
    if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
        id = id.mid(1, id.size() - 2);
    AMessage.MessageId = id;
}

namespace {

/// Visits the attachment hits of the top collection in order; the visitor answers true to stop.
template<typename F> void ForEachAttachment(const TMSGProperties &properties, F visit)
{
    for (const TMSGProperty &p : properties.Items) {
        if (p.GetCategory() != TMSGPropertyCategory::mpcAttachment)
            continue;
        // A top-level property can itself be the data. Usually it is the attachment storage,
        // tagged 0x3700, whose direct child holds identifier 0x3701; then the storage is visited,
        // not the child. A storage without such a child is passed over.
        if (p.PropertyId() == 0x3701 && visit(p))
            return;
        for (const TMSGProperty &child : p.SubProperties.Items)
            if (child.PropertyId() == 0x3701 && visit(p))
                return;
    }
}

} // namespace

int TSMMSGFile::GetAttachmentCount() const
{
    int count = 0;
    // Counting uses the same walk as GetAttachment, so the indexes 0 to count - 1 are exactly
    // those that it accepts.
    ForEachAttachment(FProperties, [&](const TMSGProperty &) {
        ++count;
        return false;
    });
    return count;
}

const TMSGProperty *TSMMSGFile::GetAttachment(int AIndex) const
{
    const TMSGProperty *found = nullptr;
    int index = 0;
    ForEachAttachment(FProperties, [&](const TMSGProperty &p) {
        // An index that is negative or too large never matches, and the result stays null.
        if (index++ == AIndex) {
            found = &p;
            return true;
        }
        return false;
    });
    return found;
}

TMSGAttachmentKind TSMMSGFile::AttachmentKind(const TMSGProperty &AAttachment)
{
    // The message test has to come first: an embedded message also sits under 0x3701000D and would
    // otherwise be reported as an OLE object. A rebuilt OLE object has no sub-properties, so it
    // does not pass the second test.
    if (HasTagBelow(AAttachment.SubProperties, 0x001A001E))
        return TMSGAttachmentKind::akMessage;
    if (const TMSGProperty *object = GetPropertyByTag(AAttachment.SubProperties, TagAttachObject, false, true))
        if (HasIdBelow(object->SubProperties, 0x001A))
            return TMSGAttachmentKind::akMessage;
    // Direct children are matched first, so the real data is preferred to an entry of the same
    // identifier in the property stream.
    const TMSGProperty *data = GetPropertyByTag(AAttachment.SubProperties, 0x37010000, true, true);
    if (!data)
        return TMSGAttachmentKind::akUnknown;
    if (data->TagID == TagAttachObject)
        return TMSGAttachmentKind::akOLEObject;
    return data->TagID == TagAttachBinary ? TMSGAttachmentKind::akAttachment : TMSGAttachmentKind::akUnknown;
}

QString TSMMSGFile::GetAttachmentFileName(const TMSGProperty &AAttachment) const
{
    for (quint32 tag : {0x37070000u, 0x37040000u}) {
        const QString name = GetPropertyAsString(AAttachment.SubProperties, tag, true, false);
        // Blank names are passed over, but a usable one is returned untrimmed.
        if (!name.trimmed().isEmpty())
            return name;
    }
    qsizetype position = 0;
    // The fallback compares addresses, so the argument has to be the element inside FProperties; a
    // copy would give "Attachment 0". The number is the place among all top-level properties: an
    // attachment at index 4 is called "Attachment 5".
    for (std::size_t i = 0; i < FProperties.Items.size(); ++i)
        if (&FProperties.Items[i] == &AAttachment)
            position = qsizetype(i) + 1;
    return QStringLiteral("Attachment ") + QString::number(position);
}

void TSMMSGFile::SaveAttachmentsToIdMessage(TMimeMessage &AMessage) const
{
    const int count = GetAttachmentCount();
    for (int i = 0; i < count; ++i) {
        const TMSGProperty *attachment = GetAttachment(i);
        // Embedded messages are not exported as parts.
        if (!attachment || AttachmentKind(*attachment) == TMSGAttachmentKind::akMessage)
            continue;
        const TMSGProperty *data = GetPropertyByTag(attachment->SubProperties, 0x37010000, true, true);
        if (!data || data->ValueLength == 0)
            continue;
        // One attachment whose data is not bytes stops the export. Parts appended before it stay
        // in the message, and LoadMsgIntoEmailMessage resets its own message when this happens.
        if (data->Value.Kind != TMSGValue::vkBytes)
            throw Exception(
                QStringLiteral("Invalid vartype of MSG attachment: ") + QString::number(int(data->Value.Kind)));
        TMimePart part;
        part.Kind = TMimePartKind::Attachment;
        part.Data = data->Value.Bytes;
        part.ContentTransfer = QStringLiteral("base64");
        QString type = GetPropertyAsString(attachment->SubProperties, 0x370E001E, false, true);
        if (type.isEmpty())
            type = GetPropertyAsString(attachment->SubProperties, 0x370E001F, false, true);
        part.ContentType = type.trimmed().isEmpty() ? QStringLiteral("application/octet-stream") : type.trimmed();
        part.FileName = GetAttachmentFileName(*attachment);
        part.ContentDisposition = QStringLiteral("attachment");
        QString id = GetPropertyAsString(attachment->SubProperties, 0x3712001E, false, false);
        if (id.isEmpty())
            id = GetPropertyAsString(attachment->SubProperties, 0x3712001F, false, false);
        if (!id.isEmpty()) {
            // An identifier without an opening bracket gets both: "img1" becomes "<img1>". Its
            // presence also marks the part as inline, as body text can refer to it.
            part.ContentID = id.startsWith(QLatin1Char('<')) ? id : QLatin1Char('<') + id + QLatin1Char('>');
            part.ContentDisposition = QStringLiteral("inline");
        }
        AMessage.Parts.append(part);
    }
}

QString DecompressRTF(const QByteArray &AData, qint32 &AUncompressedSize, qsizetype &AConsumed)
{
    AUncompressedSize = 0;
    AConsumed = 0;
    // The first 16 bytes are the header, so there has to be at least one byte after them. Both
    // results are already 0 for this early return.
    if (AData.size() <= 16)
        return {};
    static const char initial[]
        = "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern \\fscript "
          "\\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0\\blue0\r\n\\par "
          "\\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
    constexpr int initialSize = sizeof(initial) - 1; // 207
    static_assert(initialSize == 207);
    AUncompressedSize = qFromLittleEndian<qint32>(AData.constData() + 4);
    // A negative size counts as 0, so the loop does not start and the text is empty.
    const qint64 target = qMax<qint32>(AUncompressedSize, 0);
    uchar dictionary[4096] = {};
    // Compressed data can refer to this text before any output exists, so both its content and the
    // starting position 207 have to be exact. A single changed character would spoil the
    // references to it.
    std::memcpy(dictionary, initial, initialSize);
    int write = initialSize;
    QByteArray out;
    const auto *in = reinterpret_cast<const uchar *>(AData.constData());
    qsizetype pos = 16;
    const qsizetype end = AData.size();
    while (out.size() < target && pos < end) {
        const uchar control = in[pos++];
        // Each control byte describes up to 8 items, lowest bit first: 0 stands for a literal
        // byte, 1 for a two-byte reference into the dictionary.
        for (int bit = 0; bit < 8 && out.size() < target && pos < end; ++bit) {
            if (!(control & (1 << bit))) {
                const uchar c = in[pos++];
                out.append(char(c));
                dictionary[write] = c;
                // The dictionary is a ring of 4096 bytes: after position 4095 writing goes on at
                // 0.
                write = (write + 1) % 4096;
                continue;
            }
            if (pos + 2 > end) {
                // Half a reference at the end of the data cannot be used; moving to the end stops
                // the outer loop as well.
                pos = end;
                break;
            }
            // The high byte comes first, unlike in the header. The upper 12 bits are the offset,
            // the lower 4 the length less 2, so lengths run from 2 to 17. For example 0x0063 means
            // offset 6 and length 5, which in the initial dictionary is "\ansi".
            const int reference = (in[pos] << 8) | in[pos + 1];
            pos += 2;
            const int offset = reference >> 4;
            const int length = (reference & 0xF) + 2;
            if (offset == write)
                break; // the end marker
            for (int i = 0; i < length && out.size() < target; ++i) {
                // Copied byte by byte because the source may overlap what is being written. With
                // an offset one behind the write position, a length of 5 repeats the last byte
                // five times; a block copy would miss that.
                const uchar c = dictionary[(offset + i) % 4096];
                out.append(char(c));
                dictionary[write] = c;
                write = (write + 1) % 4096;
            }
        }
    }
    // Tells the caller where reading stopped, counted from the start of the data with the header
    // included.
    AConsumed = pos;
    return FromAnsiBytes(out);
}

void LoadMsgIntoEmailMessage(const QByteArray &ABytes, TExtEmailMessage &AMessage)
{
    TMimeMessage &message = AMessage.GetIdMessage();
    try {
        TSMMSGFile file;
        file.LoadFromBytes(ABytes);
        // Headers go first because this call resets the message. Attachments are gathered in a
        // separate message, so that the body parts can be placed before them and their presence
        // can be tested.
        file.SaveHeadersToIdMessage(message);
        TMimeMessage attachments;
        file.SaveAttachmentsToIdMessage(attachments);
        const QString text = file.GetBody();
        const QString html = file.GetHTMLBody();
        auto body = [](const QString &type, const QString &content, int parent) {
            TMimePart part;
            part.ContentType = type;
            part.CharSet = QStringLiteral("utf-8");
            part.ContentTransfer = QStringLiteral("quoted-printable");
            part.Text = content;
            part.ParentPart = parent;
            return part;
        };
        if (!text.isEmpty() && !html.isEmpty()) {
            TMimePart alternative;
            alternative.ContentType = QStringLiteral("multipart/alternative");
            // Both bodies name part 0, the alternative, as their parent, so it has to stay first
            // in the list.
            message.Parts = {
                alternative, body(QStringLiteral("text/plain"), text, 0), body(QStringLiteral("text/html"), html, 0)};
            message.ContentType = QStringLiteral("multipart/alternative");
        } else if (!text.isEmpty() || !html.isEmpty()) {
            const QString type = html.isEmpty() ? QStringLiteral("text/plain") : QStringLiteral("text/html");
            // A single body without attachments is stored in the message itself. With attachments
            // it becomes a part without a parent, marked by -1.
            if (attachments.Parts.isEmpty()) {
                message.ContentType = type;
                message.CharSet = QStringLiteral("utf-8");
                message.ContentTransfer = QStringLiteral("quoted-printable");
                message.Body = html.isEmpty() ? text : html;
            } else {
                message.Parts = {body(type, html.isEmpty() ? text : html, -1)};
            }
        }
        if (!attachments.Parts.isEmpty()) {
            // Appending leaves the indexes of the body parts as they are, so their parent numbers
            // stay right. The outer type then changes to mixed, also where it was alternative
            // before.
            message.Parts += attachments.Parts;
            message.ContentType = QStringLiteral("multipart/mixed");
        }
    } catch (const Exception &) {
        // Headers may already have been filled in when the failure comes, so the message is
        // emptied before the error is passed on under one common text.
        message = TMimeMessage();
        throw Exception(QStringLiteral("The email message is not in a valid MSG format"));
    }
}

} // namespace bcv
