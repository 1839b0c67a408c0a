// GMime pulls in GLib/GIO headers whose fields are named like Qt's keyword macros: include it first.
#include <gmime/gmime.h>

#include "platform/mime/MimeMessage.h"

#include "foundation/core/AnsiText.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimeZone>
#include <cctype>
#include <memory>
#include <mutex>

namespace bcv {

namespace {

const QString InvalidEml = QStringLiteral("The email message is not in a valid EML format");
// Containers nested deeper than this are read as opaque attachments, so hostile nesting cannot
// exhaust the stack.
constexpr int MaxNesting = 32;
constexpr int FoldWidth = 76;
// GMime's address parser recurses once per group opener (":"), so an address header holding more
// colons than this has the rest blanked before GMime sees it. Groups never nest in valid mail.
constexpr qsizetype MaxAddressColons = 128;

void EnsureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct GObjectDeleter {
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template<typename T> using GPtr = std::unique_ptr<T, GObjectDeleter>;

struct ParserOptions {
    GMimeParserOptions *FOptions;
    ParserOptions()
    {
        EnsureGMime();
        FOptions = g_mime_parser_options_new();
        static const char *charsets[] = {"utf-8", "windows-1252", nullptr};
        g_mime_parser_options_set_fallback_charsets(FOptions, charsets);
        g_mime_parser_options_set_rfc2047_compliance_mode(FOptions, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_address_compliance_mode(FOptions, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(FOptions, GMIME_RFC_COMPLIANCE_LOOSE);
    }
    ~ParserOptions() { g_mime_parser_options_free(FOptions); }
};

struct FormatOptions {
    GMimeFormatOptions *FOptions;
    FormatOptions()
    {
        EnsureGMime();
        FOptions = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(FOptions, GMIME_NEWLINE_FORMAT_DOS);
        g_mime_format_options_set_param_encoding_method(FOptions, GMIME_PARAM_ENCODING_METHOD_RFC2231);
    }
    ~FormatOptions() { g_mime_format_options_free(FOptions); }
};

QString FromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QByteArray StreamBytes(GMimeStream *stream)
{
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char *>(array->data), qsizetype(array->len));
}

/// Line ends of any kind become CR LF.
QString NormaliseLineEnds(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out.append(QLatin1String("\r\n"));
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out.append(QLatin1String("\r\n"));
        } else {
            out.append(c);
        }
    }
    return out;
}

bool IsLatin1Label(const QString &label)
{
    return label == QLatin1String("iso-8859-1") || label == QLatin1String("latin1");
}

/// Whether ISO-8859-1 bytes are really Windows-1252: they use its printable range 0x80 to 0x9F.
bool HoldsWindows1252Bytes(const QByteArray &bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80 && uchar(c) <= 0x9F)
            return true;
    return false;
}

QString DecodeText(const QByteArray &bytes, const QString &charset)
{
    const QString label = charset.trimmed().toLower();
    if (!label.isEmpty() && label != QLatin1String("utf-8") && label != QLatin1String("utf8")
        && label != QLatin1String("us-ascii")) {
        // ISO-8859-1 labels are read as Windows-1252, as mail clients do.
        if (IsLatin1Label(label) || label == QLatin1String("windows-1252") || label == QLatin1String("cp1252"))
            return FromAnsiBytes(bytes);
        QStringDecoder decoder(label.toLatin1().constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromAnsiBytes(bytes);
}

/// The text in the part's character set when that set can hold it; else UTF-8 (and the label says so).
/// An ISO-8859-1 text with characters only Windows-1252 has (the euro sign, dashes, curly quotes) is
/// labelled windows-1252, so that other readers see those characters too.
QByteArray EncodeText(const QString &text, QString &charset)
{
    const QString label = charset.trimmed().toLower();
    if (IsLatin1Label(label) || label == QLatin1String("windows-1252") || label == QLatin1String("cp1252")) {
        const QByteArray bytes = ToAnsiBytes(text);
        if (FromAnsiBytes(bytes) == text) {
            if (IsLatin1Label(label) && HoldsWindows1252Bytes(bytes))
                charset = QStringLiteral("windows-1252");
            return bytes;
        }
    } else if (!label.isEmpty() && label != QLatin1String("utf-8") && label != QLatin1String("utf8")) {
        QStringEncoder encoder(label.toLatin1().constData());
        if (encoder.isValid()) {
            QByteArray bytes = encoder.encode(text);
            if (!encoder.hasError() && DecodeText(bytes, label) == text)
                return bytes;
        }
    }
    charset = QStringLiteral("utf-8");
    return text.toUtf8();
}

QByteArray PartContent(GMimePart *part)
{
    GMimeDataWrapper *wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return {};
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(wrapper, stream.get());
    return StreamBytes(stream.get());
}

/// A text for a header field GMime writes: control characters become blanks so that no line
/// break can enter it.
QString HeaderSafe(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

/// "type/subtype" plus the parameters the model keeps.
QString ContentTypeText(GMimeContentType *type)
{
    if (!type)
        return QStringLiteral("text/plain");
    char *mime = g_mime_content_type_get_mime_type(type);
    QString text = FromUtf8(mime).toLower();
    g_free(mime);
    GMimeParamList *params = g_mime_content_type_get_parameters(type);
    const int count = params ? g_mime_param_list_length(params) : 0;
    for (int i = 0; i < count; ++i) {
        GMimeParam *param = g_mime_param_list_get_parameter_at(params, i);
        const QString name = FromUtf8(g_mime_param_get_name(param)).toLower();
        if (name == QLatin1String("charset") || name == QLatin1String("name") || name == QLatin1String("boundary"))
            continue;
        QString value = HeaderSafe(FromUtf8(g_mime_param_get_value(param)));
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        text += QStringLiteral("; %1=\"%2\"").arg(HeaderSafe(name), value);
    }
    return text;
}

QString ContentTransferText(GMimePart *part)
{
    const GMimeContentEncoding encoding = g_mime_part_get_content_encoding(part);
    return encoding == GMIME_CONTENT_ENCODING_DEFAULT ? QString()
                                                      : FromUtf8(g_mime_content_encoding_to_string(encoding));
}

QString DispositionOf(GMimeObject *object)
{
    const char *disposition = g_mime_object_get_disposition(object);
    return FromUtf8(disposition).trimmed().toLower();
}

QString ContentIdOf(GMimeObject *object)
{
    const char *id = g_mime_object_get_content_id(object);
    return id && *id ? QLatin1Char('<') + FromUtf8(id) + QLatin1Char('>') : QString();
}

/// Header text as one line: a line break before a blank is folding and goes; any other becomes a blank.
QString UnfoldHeaderText(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            out.append(c);
            continue;
        }
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        const bool folded
            = i + 1 < text.size() && (text.at(i + 1) == QLatin1Char(' ') || text.at(i + 1) == QLatin1Char('\t'));
        if (!folded)
            out.append(QLatin1Char(' '));
    }
    return out;
}

/// Header bytes as one line: a line break before a blank is folding and goes; any other becomes a blank.
QByteArray UnfoldHeaderBytes(const QByteArray &bytes)
{
    if (!bytes.contains('\n') && !bytes.contains('\r'))
        return bytes;
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') {
            out.append(c);
            continue;
        }
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        if (!(i + 1 < bytes.size() && (bytes.at(i + 1) == ' ' || bytes.at(i + 1) == '\t')))
            out.append(' ');
    }
    return out;
}

/// The program's own address-list reader: one pass over the bytes, groups flattened by forgetting
/// their names, no recursion. GMime's reader recurses once per group opener and slows down
/// quadratically on long lists of bare words, so the message's own address headers never reach it.
class AddressListReader
{
public:
    AddressListReader(ParserOptions &options, TMimeAddressList &out) : FOptions(options), FOut(out) { }

    void Read(const QByteArray &raw)
    {
        const QByteArray text = UnfoldHeaderBytes(raw);
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = text.at(i);
            if (c == ' ' || c == '\t') {
                FBlank = true;
                ++i;
            } else if (c == '(') {
                i = Comment(text, i);
            } else if (c == '"') {
                i = Quoted(text, i);
            } else if (c == '<') {
                const qsizetype close = text.indexOf('>', i + 1);
                const qsizetype stop = close < 0 ? n : close;
                if (!FHasAngle) {
                    FHasAngle = true;
                    FAngle = text.mid(i + 1, stop - i - 1);
                }
                i = stop + 1;
            } else if (c == ',' || c == ';') {
                Flush();
                ++i;
            } else if (c == ':') {
                // A group's name: its members follow as entries of their own.
                Reset();
                ++i;
            } else if (c == '[') {
                const qsizetype close = text.indexOf(']', i + 1);
                const qsizetype stop = close < 0 ? n : close + 1;
                FBareAddress += text.mid(i, stop - i);
                i = stop;
            } else if (c == '@' || c == '>' || c == ')' || c == ']' || c == '\\') {
                FBareAddress += c;
                FHasAt |= c == '@';
                ++i;
            } else {
                qsizetype stop = i;
                while (stop < n && !IsSpecialOrBlank(text.at(stop)))
                    ++stop;
                Word(text.mid(i, stop - i), text.mid(i, stop - i));
                i = stop;
            }
        }
        Flush();
    }

private:
    static bool IsSpecialOrBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == ':'
            || c == ';' || c == '@' || c == '\\' || c == ',' || c == '"';
    }

    /// A comment, nested ones counted; the first is kept as the name of a bare address.
    qsizetype Comment(const QByteArray &text, qsizetype i)
    {
        int depth = 0;
        const qsizetype start = i + 1;
        for (; i < text.size(); ++i) {
            const char c = text.at(i);
            if (c == '\\') {
                ++i;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                break;
            }
        }
        if (FComment.isEmpty())
            FComment = text.mid(start, std::min(i, text.size()) - start);
        FBlank = true;
        return i + 1;
    }

    qsizetype Quoted(const QByteArray &text, qsizetype i)
    {
        QByteArray content;
        const qsizetype start = i;
        for (++i; i < text.size() && text.at(i) != '"'; ++i) {
            if (text.at(i) == '\\' && i + 1 < text.size())
                ++i;
            content += text.at(i);
        }
        Word(content, text.mid(start, std::min(i + 1, text.size()) - start));
        return i + 1;
    }

    /// A phrase word (quoted strings without their quotes) that is also part of a bare address.
    void Word(const QByteArray &word, const QByteArray &raw)
    {
        if (!FPhrase.isEmpty() && FBlank)
            FPhrase += ' ';
        FPhrase += word;
        FBareAddress += raw;
        ++FWords;
        FBlank = false;
    }

    /// The words with encoded words decoded; 8-bit text that is not UTF-8 is read as Windows-1252.
    QString Decoded(const QByteArray &phrase) const
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(phrase);
        if (utf8.hasError())
            text = FromAnsiBytes(phrase);
        if (!text.contains(QLatin1String("=?")))
            return text;
        char *decoded = g_mime_utils_header_decode_phrase(FOptions.FOptions, text.toUtf8().constData());
        text = FromUtf8(decoded);
        g_free(decoded);
        return text;
    }

    void Flush()
    {
        TMimeAddress entry;
        if (FHasAngle) {
            // A route ("<@relay:a@x>") goes; blanks never belong to an address.
            QByteArray address = FAngle.mid(FAngle.lastIndexOf(':') + 1);
            address.replace(' ', QByteArray()).replace('\t', QByteArray()).replace('<', QByteArray());
            entry.Address = QString::fromUtf8(address);
            entry.Name = Decoded(FPhrase);
        } else if (FHasAt || FWords == 1) {
            entry.Address = QString::fromUtf8(FBareAddress);
            entry.Name = Decoded(FComment);
        } else {
            entry.Name = Decoded(FPhrase);
        }
        entry.Name = UnfoldHeaderText(entry.Name).trimmed();
        entry.Address = entry.Address.trimmed();
        if (!entry.Address.isEmpty() || !entry.Name.isEmpty())
            FOut.append(entry);
        Reset();
    }

    void Reset()
    {
        FPhrase.clear();
        FBareAddress.clear();
        FAngle.clear();
        FComment.clear();
        FHasAngle = FHasAt = FBlank = false;
        FWords = 0;
    }

    ParserOptions &FOptions;
    TMimeAddressList &FOut;
    QByteArray FPhrase; // the display name's words as read
    QByteArray FBareAddress; // the entry without blanks, for an address without angle brackets
    QByteArray FAngle;
    QByteArray FComment;
    bool FHasAngle = false;
    bool FHasAt = false;
    bool FBlank = false;
    int FWords = 0;
};

// Address headers of enclosed messages still reach GMime's reader. Longer ones than this (or with
// more than MaxAddressColons colons) are rewritten from the program's own reading as plain
// "name" <address> entries, which GMime reads in linear time and without recursion.
constexpr qsizetype MaxRawEnclosedAddressHeader = 1024;

/// Where the value of an address header starts when the line [line, end) opens one ("To:", "cc :",
/// "Resent-From:" …); else -1. ATopField tells the headers the message keeps in its fields.
qsizetype AddressHeaderValue(const QByteArray &bytes, qsizetype line, qsizetype end, bool *ATopField = nullptr)
{
    qsizetype i = line;
    while (i < end && (std::isalnum(uchar(bytes.at(i))) || bytes.at(i) == '-'))
        ++i;
    if (i == line || i - line > 24)
        return -1;
    const QByteArray name = bytes.mid(line, i - line).toLower();
    while (i < end && (bytes.at(i) == ' ' || bytes.at(i) == '\t'))
        ++i;
    if (i == end || bytes.at(i) != ':')
        return -1;
    static const QByteArrayList fields = {"from", "sender", "reply-to", "to", "cc", "bcc"};
    const bool field = fields.contains(name);
    if (ATopField)
        *ATopField = field;
    return field || name.startsWith("resent-") ? i + 1 : -1;
}

/// An address header the message's own header block held, read by AddressListReader.
struct TakenAddressHeader {
    QByteArray Name; // lower case
    QByteArray Value;
};

/// An address header value as plain entries: ' "name" <address>, <address>, …', control characters
/// blanked, groups flattened.
QByteArray PlainAddressValue(const QByteArray &value, ParserOptions &options);

/// The bytes GMime may parse: the message's own address headers emptied (their values go into
/// ATaken), and every other line that opens an address header (enclosed messages have headers further
/// down) rewritten as plain entries when long or full of group openers. Linear in the size.
QByteArray PrepareForGMime(const QByteArray &bytes, QList<TakenAddressHeader> &ATaken, ParserOptions &options)
{
    const qsizetype n = bytes.size();
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype at = bytes.indexOf('\n', from);
        return at < 0 ? n : at;
    };
    QByteArray out;
    out.reserve(n);
    qsizetype copied = 0; // bytes before this are in out
    bool inTopHeader = true;
    qsizetype line = 0;
    while (line < n) {
        qsizetype end = lineEnd(line);
        bool topField = false;
        const qsizetype value = AddressHeaderValue(bytes, line, end, &topField);
        // The message's header block ends at the empty line, or at a line that is no header.
        if (inTopHeader && value < 0) {
            const QByteArray text = bytes.mid(line, end - line);
            const bool continued = text.startsWith(' ') || text.startsWith('\t');
            if (text.isEmpty() || text == "\r" || (!continued && !text.contains(':')))
                inTopHeader = false;
        }
        if (value >= 0) {
            // Folded lines start with a blank.
            while (end + 1 < n && (bytes.at(end + 1) == ' ' || bytes.at(end + 1) == '\t'))
                end = lineEnd(end + 1);
            const QByteArray raw = bytes.mid(value, end - value);
            if (inTopHeader && topField) {
                // The header stays, empty, so that a message of headers only still reads.
                out += bytes.mid(copied, value - copied);
                ATaken.append({bytes.mid(line, bytes.indexOf(':', line) - line).trimmed().toLower(), raw});
                copied = end;
            } else if (raw.size() > MaxRawEnclosedAddressHeader || raw.count(':') > MaxAddressColons) {
                out += bytes.mid(copied, value - copied);
                out += PlainAddressValue(raw, options);
                copied = end;
            }
        }
        line = end + 1;
    }
    out += bytes.mid(copied);
    return out;
}

QByteArray PlainAddressValue(const QByteArray &value, ParserOptions &options)
{
    TMimeAddressList list;
    AddressListReader(options, list).Read(value);
    QByteArray out;
    for (const TMimeAddress &address : std::as_const(list)) {
        QString name = HeaderSafe(address.Name);
        name.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        QString mailbox = HeaderSafe(address.Address);
        mailbox.remove(QLatin1Char(' ')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        out += (out.isEmpty() ? " " : ", ") + (name.isEmpty() ? QByteArray() : '"' + name.toUtf8() + "\" ") + '<'
            + mailbox.toUtf8() + '>';
    }
    return out;
}

void AppendMailboxes(InternetAddressList *list, TMimeAddressList &out, int depth = 0)
{
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            TMimeAddress entry;
            // A name folded inside its quotes keeps the line break in GMime's text.
            entry.Name = UnfoldHeaderText(FromUtf8(internet_address_get_name(address))).trimmed();
            entry.Address
                = UnfoldHeaderText(FromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))))
                      .trimmed();
            if (!entry.Address.isEmpty() || !entry.Name.isEmpty())
                out.append(entry);
        } else if (INTERNET_ADDRESS_IS_GROUP(address) && depth < MaxNesting) {
            AppendMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out, depth + 1);
        }
    }
}

/// Whether the header name is one the message keeps in a field or writes itself.
bool IsFieldHeader(const QString &name)
{
    static const QSet<QString> names = {QStringLiteral("from"), QStringLiteral("sender"), QStringLiteral("reply-to"),
        QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"), QStringLiteral("subject"),
        QStringLiteral("message-id"), QStringLiteral("date"), QStringLiteral("mime-version")};
    const QString lower = name.toLower();
    return names.contains(lower) || lower.startsWith(QLatin1String("content-"));
}

// Messages enclosed in messages deeper than this travel as opaque attachments.
constexpr int MaxEnclosedMessages = 8;

TMimeMessage MessageFromGMime(GMimeMessage *message, int depth);
QByteArray WriteMessage(const TMimeMessage &message, int depth);
TMimeMessage ParseMessage(const QByteArray &bytes, int depth);

class Reader
{
public:
    Reader(TMimeMessage &message, int depth) : FMessage(message), FDepth(depth) { }

    /// Reads the message's own MIME object.
    void ReadTop(GMimeObject *object)
    {
        if (GMIME_IS_MULTIPART(object)) {
            FMessage.ContentType = ContentTypeText(g_mime_object_get_content_type(object));
            ReadChildren(GMIME_MULTIPART(object), -1, 1);
            return;
        }
        if (GMIME_IS_PART(object) && IsTextBody(object)) {
            GMimePart *part = GMIME_PART(object);
            FMessage.ContentType = ContentTypeText(g_mime_object_get_content_type(object));
            FMessage.CharSet = FromUtf8(g_mime_object_get_content_type_parameter(object, "charset"));
            FMessage.ContentTransfer = ContentTransferText(part);
            FMessage.Body = ReadText(PartContent(part), FMessage.CharSet);
            return;
        }
        // A message that is one attachment becomes a mixed message holding it.
        FMessage.ContentType = QStringLiteral("multipart/mixed");
        ReadLeaf(object, -1, 1);
    }

private:
    /// The decoded text; an ISO-8859-1 label on Windows-1252 bytes is corrected to what they are.
    static QString ReadText(const QByteArray &bytes, QString &charset)
    {
        if (IsLatin1Label(charset.trimmed().toLower()) && HoldsWindows1252Bytes(bytes))
            charset = QStringLiteral("windows-1252");
        return NormaliseLineEnds(DecodeText(bytes, charset));
    }

    static bool IsTextBody(GMimeObject *object)
    {
        GMimeContentType *type = g_mime_object_get_content_type(object);
        return type && g_mime_content_type_is_type(type, "text", "*") && !g_mime_part_get_filename(GMIME_PART(object))
            && DispositionOf(object) != QLatin1String("attachment");
    }

    void ReadChildren(GMimeMultipart *multipart, int parent, int depth)
    {
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            ReadObject(g_mime_multipart_get_part(multipart, i), parent, depth);
    }

    void ReadObject(GMimeObject *object, int parent, int depth)
    {
        if (GMIME_IS_MULTIPART(object) && depth < MaxNesting) {
            TMimePart container;
            container.ParentPart = parent;
            container.ContentType = ContentTypeText(g_mime_object_get_content_type(object));
            container.ContentDisposition = DispositionOf(object);
            FMessage.Parts.append(container);
            ReadChildren(GMIME_MULTIPART(object), int(FMessage.Parts.size() - 1), depth + 1);
            return;
        }
        ReadLeaf(object, parent, depth);
    }

    void ReadLeaf(GMimeObject *object, int parent, int depth)
    {
        TMimePart part;
        part.ParentPart = parent;
        part.ContentType = ContentTypeText(g_mime_object_get_content_type(object));
        part.ContentDisposition = DispositionOf(object);
        part.ContentID = ContentIdOf(object);
        part.Kind = TMimePartKind::Attachment;
        if (GMIME_IS_PART(object)) {
            GMimePart *leaf = GMIME_PART(object);
            part.FileName = FromUtf8(g_mime_part_get_filename(leaf));
            part.ContentTransfer = ContentTransferText(leaf);
            part.CharSet = FromUtf8(g_mime_object_get_content_type_parameter(object, "charset"));
            const QByteArray bytes = PartContent(leaf);
            if (IsTextBody(object)) {
                part.Kind = TMimePartKind::Text;
                part.Text = ReadText(bytes, part.CharSet);
            } else {
                part.Data = bytes;
            }
        } else {
            // An enclosed message: its MIME text as this model writes it, so that writing and reading
            // again keeps it; deeper than the limit (or a container nested too deep) as GMime wrote it.
            GMimeMessage *inner
                = GMIME_IS_MESSAGE_PART(object) ? g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)) : nullptr;
            if (inner && FDepth + 1 < MaxEnclosedMessages)
                part.Data = WriteMessage(MessageFromGMime(inner, FDepth + 1), FDepth + 1);
            else
                part.Data = WriteObject(inner ? GMIME_OBJECT(inner) : object);
            GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
            if (disposition)
                part.FileName = FromUtf8(g_mime_content_disposition_get_parameter(disposition, "filename"));
        }
        FMessage.Parts.append(part);
        Q_UNUSED(depth);
    }

    static QByteArray WriteObject(GMimeObject *object)
    {
        FormatOptions format;
        GPtr<GMimeStream> stream(g_mime_stream_mem_new());
        g_mime_object_write_to_stream(object, format.FOptions, stream.get());
        return StreamBytes(stream.get());
    }

    TMimeMessage &FMessage;
    int FDepth;
};

// ---- writing

/// Header words that may stand unencoded in a phrase or unstructured text.
bool IsPlainHeaderText(const QString &text)
{
    qsizetype word = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E)
            return false;
        word = u == ' ' ? 0 : word + 1;
        if (word > FoldWidth)
            return false;
    }
    return !text.contains(QLatin1String("=?"));
}

bool IsQSafe(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' || c == '*'
        || c == '+' || c == '-' || c == '/';
}

/// Folds header tokens (each to stay whole) into "Name: token token" lines of at most 78 characters
/// where the tokens allow, ended by CR LF.
QByteArray FoldHeader(const QString &name, const QStringList &tokens, const QString &separator)
{
    QByteArray out = name.toLatin1() + ':';
    qsizetype line = out.size();
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        QByteArray token = tokens.at(i).toUtf8();
        if (i + 1 < tokens.size())
            token += separator.toUtf8();
        if (i > 0 && line + 1 + token.size() > 78) {
            out += "\r\n ";
            line = 1;
        } else {
            out += ' ';
            ++line;
        }
        out += token;
        line += token.size();
    }
    return out + "\r\n";
}

QStringList UnstructuredTokens(const QString &text)
{
    if (IsPlainHeaderText(text))
        return text.split(QLatin1Char(' '));
    return EncodeMimeHeaderWords(text).split(QLatin1Char(' '));
}

QString PhraseText(const QString &name)
{
    if (!IsPlainHeaderText(name))
        return EncodeMimeHeaderWords(name);
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    for (QChar c : name)
        if (specials.contains(c))
            return QLatin1Char('"')
                + QString(name)
                      .replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                      .replace(QLatin1Char('"'), QLatin1String("\\\""))
                + QLatin1Char('"');
    return name;
}

QStringList AddressTokens(const TMimeAddressList &list)
{
    QStringList tokens;
    for (const TMimeAddress &address : list) {
        if (address.Address.isEmpty() && address.Name.isEmpty())
            continue;
        if (address.Name.isEmpty()) {
            tokens.append(HeaderSafe(address.Address).remove(QLatin1Char(' ')));
            continue;
        }
        // The phrase's words fold apart; the address stays with the last one.
        QStringList words = PhraseText(address.Name).split(QLatin1Char(' '));
        words.last() += QStringLiteral(" <%1>").arg(HeaderSafe(address.Address).remove(QLatin1Char(' ')));
        tokens.append(words.join(QLatin1Char('\x01')));
    }
    return tokens;
}

QByteArray AddressHeader(const QString &name, const TMimeAddressList &list)
{
    const QStringList entries = AddressTokens(list);
    if (entries.isEmpty())
        return {};
    // Split each entry back into its words, the separator "," going after an entry's last word.
    QStringList tokens;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QStringList words = entries.at(i).split(QLatin1Char('\x01'));
        if (i + 1 < entries.size())
            words.last() += QLatin1Char(',');
        tokens += words;
    }
    return FoldHeader(name, tokens, QString());
}

/// The transfer encoding a text part is written with: its own when safe for the bytes.
GMimeContentEncoding TextEncoding(const QString &transfer, const QByteArray &bytes)
{
    const QString label = transfer.trimmed().toLower();
    if (label == QLatin1String("base64"))
        return GMIME_CONTENT_ENCODING_BASE64;
    if (label == QLatin1String("quoted-printable"))
        return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    bool eightBit = false;
    qsizetype line = 0;
    for (char c : bytes) {
        if (c == '\n') {
            line = 0;
            continue;
        }
        if (c == '\0' || c == '\r' || ++line > 998)
            return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
        eightBit |= uchar(c) > 0x7F;
    }
    if (label.isEmpty())
        return eightBit ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE : GMIME_CONTENT_ENCODING_DEFAULT;
    if (label == QLatin1String("7bit") && !eightBit)
        return GMIME_CONTENT_ENCODING_7BIT;
    if (label == QLatin1String("8bit") || label == QLatin1String("binary"))
        return GMIME_CONTENT_ENCODING_8BIT;
    return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
}

void SetContentType(GMimeObject *object, const QString &contentType, ParserOptions &options)
{
    GPtr<GMimeContentType> type(g_mime_content_type_parse(options.FOptions, contentType.toUtf8().constData()));
    if (type)
        g_mime_object_set_content_type(object, type.get());
    // A new type drops the boundary: make a fresh one.
    if (GMIME_IS_MULTIPART(object))
        g_mime_multipart_set_boundary(GMIME_MULTIPART(object), nullptr);
}

void SetContent(GMimePart *part, const QByteArray &bytes)
{
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    GPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
}

/// A text body as GMime content: UTF-8 (or its own set) with LF line ends, the DOS newline format
/// turning them into CR LF on output.
GMimePart *NewTextPart(
    const QString &contentType, QString charset, const QString &transfer, const QString &text, ParserOptions &options)
{
    GMimePart *part = g_mime_part_new();
    SetContentType(GMIME_OBJECT(part), contentType, options);
    QString lf = text;
    lf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    bool ascii = true;
    for (QChar c : lf)
        ascii &= c.unicode() < 0x80;
    // An unlabelled ASCII text stays unlabelled; anything else says its character set.
    const QByteArray bytes = charset.isEmpty() && ascii ? lf.toLatin1() : EncodeText(lf, charset);
    if (!charset.isEmpty())
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", charset.toUtf8().constData());
    SetContent(part, bytes);
    g_mime_part_set_content_encoding(part, TextEncoding(transfer, bytes));
    return part;
}

/// Attachment bytes in their own transfer encoding when it is quoted-printable, or a 7/8-bit one that
/// the bytes fit (CR LF lines of at most 998 characters, no lone CR or LF, no zero byte); else base64.
void SetAttachmentContent(GMimePart *leaf, const TMimePart &part)
{
    const QString label = part.ContentTransfer.trimmed().toLower();
    if (label == QLatin1String("quoted-printable")) {
        SetContent(leaf, part.Data);
        g_mime_part_set_content_encoding(leaf, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
        return;
    }
    if (label.isEmpty() || label == QLatin1String("7bit") || label == QLatin1String("8bit")) {
        const QByteArray &d = part.Data;
        bool fits = true;
        bool eightBit = false;
        qsizetype line = 0;
        for (qsizetype i = 0; i < d.size() && fits; ++i) {
            const char c = d.at(i);
            if (c == '\r') {
                fits = i + 1 < d.size() && d.at(i + 1) == '\n';
                line = 0;
                ++i;
            } else {
                fits = c != '\n' && c != '\0' && ++line <= 998;
                eightBit |= uchar(c) > 0x7F;
            }
        }
        if (fits && !(eightBit && label == QLatin1String("7bit"))) {
            // The DOS newline format writes the line ends back as CR LF.
            QByteArray lf = d;
            lf.replace("\r\n", "\n");
            SetContent(leaf, lf);
            GMimeContentEncoding encoding = eightBit ? GMIME_CONTENT_ENCODING_8BIT : GMIME_CONTENT_ENCODING_7BIT;
            if (label == QLatin1String("8bit"))
                encoding = GMIME_CONTENT_ENCODING_8BIT;
            else if (label.isEmpty() && !eightBit)
                encoding = GMIME_CONTENT_ENCODING_DEFAULT;
            g_mime_part_set_content_encoding(leaf, encoding);
            return;
        }
    }
    SetContent(leaf, part.Data);
    g_mime_part_set_content_encoding(leaf, GMIME_CONTENT_ENCODING_BASE64);
}

class Writer
{
public:
    Writer(const TMimeMessage &message, int depth) : FMessage(message), FDepth(depth) { }

    GMimeObject *Build()
    {
        if (FMessage.Parts.isEmpty()) {
            return GMIME_OBJECT(
                NewTextPart(FMessage.ContentType.isEmpty() ? QStringLiteral("text/plain") : FMessage.ContentType,
                    FMessage.CharSet, FMessage.ContentTransfer, FMessage.Body, FOptions));
        }
        const qsizetype n = FMessage.Parts.size();
        FChildren.resize(n + 1);
        FDone.fill(false, n);
        for (qsizetype i = 0; i < n; ++i) {
            const int parent = FMessage.Parts.at(i).ParentPart;
            const bool valid = parent >= 0 && parent < n && parent != i && FMessage.Parts.at(parent).IsContainer();
            FChildren[valid ? parent + 1 : 0].append(int(i));
        }
        QString top = FMessage.ContentType;
        if (!top.trimmed().toLower().startsWith(QLatin1String("multipart/")))
            top = QStringLiteral("multipart/mixed");
        GMimeMultipart *root = g_mime_multipart_new();
        SetContentType(GMIME_OBJECT(root), top, FOptions);
        AddChildren(root, 0, 0);
        // Parts cut off by a loop of containers are kept at the top.
        for (qsizetype i = 0; i < n; ++i)
            if (!FDone.at(i))
                AddPart(root, int(i), 0);
        return GMIME_OBJECT(root);
    }

private:
    void AddChildren(GMimeMultipart *multipart, int slot, int depth)
    {
        for (int index : FChildren.at(slot))
            if (!FDone.at(index))
                AddPart(multipart, index, depth);
    }

    void AddPart(GMimeMultipart *multipart, int index, int depth)
    {
        FDone[index] = true;
        const TMimePart &part = FMessage.Parts.at(index);
        GMimeObject *object = nullptr;
        if (part.IsContainer()) {
            GMimeMultipart *container = g_mime_multipart_new();
            SetContentType(GMIME_OBJECT(container), part.ContentType, FOptions);
            if (depth < MaxNesting)
                AddChildren(container, index + 1, depth + 1);
            object = GMIME_OBJECT(container);
        } else if (part.Kind == TMimePartKind::Text) {
            object
                = GMIME_OBJECT(NewTextPart(part.ContentType.isEmpty() ? QStringLiteral("text/plain") : part.ContentType,
                    part.CharSet, part.ContentTransfer, part.Text, FOptions));
        } else if (part.MediaType() == QLatin1String("message/rfc822")) {
            object = EnclosedMessage(part);
        } else {
            GMimePart *leaf = g_mime_part_new();
            SetContentType(GMIME_OBJECT(leaf),
                part.ContentType.isEmpty() ? QStringLiteral("application/octet-stream") : part.ContentType, FOptions);
            if (!part.CharSet.isEmpty())
                g_mime_object_set_content_type_parameter(
                    GMIME_OBJECT(leaf), "charset", part.CharSet.toUtf8().constData());
            SetAttachmentContent(leaf, part);
            object = GMIME_OBJECT(leaf);
        }
        const QString disposition = HeaderSafe(part.ContentDisposition).trimmed();
        const QString fileName = HeaderSafe(part.FileName);
        if (!disposition.isEmpty())
            g_mime_object_set_disposition(object, disposition.toUtf8().constData());
        if (!fileName.isEmpty()) {
            // Without a disposition the name goes into the content type, as such parts came.
            if (disposition.isEmpty())
                g_mime_object_set_content_type_parameter(object, "name", fileName.toUtf8().constData());
            else if (GMIME_IS_PART(object))
                g_mime_part_set_filename(GMIME_PART(object), fileName.toUtf8().constData());
            else
                g_mime_object_set_content_disposition_parameter(object, "filename", fileName.toUtf8().constData());
        }
        const QString id
            = HeaderSafe(part.ContentID).remove(QLatin1Char(' ')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        if (!id.isEmpty())
            g_mime_object_set_content_id(object, id.toUtf8().constData());
        g_mime_multipart_add(multipart, object);
        g_object_unref(object);
    }

    /// An enclosed message travels as this model writes it (7- or 8-bit MIME text); bytes that hold no
    /// message, or messages enclosed too deep, go as an opaque attachment.
    GMimeObject *EnclosedMessage(const TMimePart &part)
    {
        if (FDepth + 1 < MaxEnclosedMessages) {
            try {
                QByteArray bytes = WriteMessage(ParseMessage(part.Data, FDepth + 1), FDepth + 1);
                bytes.replace("\r\n", "\n");
                GMimePart *leaf = g_mime_part_new_with_type("message", "rfc822");
                SetContent(leaf, bytes);
                bool ascii = true;
                for (char c : std::as_const(bytes))
                    ascii &= uchar(c) < 0x80;
                g_mime_part_set_content_encoding(
                    leaf, ascii ? GMIME_CONTENT_ENCODING_7BIT : GMIME_CONTENT_ENCODING_8BIT);
                return GMIME_OBJECT(leaf);
            } catch (const EMimeError &) { }
        }
        GMimePart *leaf = g_mime_part_new_with_type("application", "octet-stream");
        SetContent(leaf, part.Data);
        g_mime_part_set_content_encoding(leaf, GMIME_CONTENT_ENCODING_BASE64);
        return GMIME_OBJECT(leaf);
    }

    const TMimeMessage &FMessage;
    ParserOptions FOptions;
    QList<QList<int>> FChildren; // slot 0: top level; slot i + 1: children of part i
    QList<bool> FDone;
    int FDepth;
};

} // namespace

// ---- addresses

QString TMimeAddress::Text() const
{
    if (Name.isEmpty())
        return Address;
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool quote = false;
    for (QChar c : Name)
        quote |= specials.contains(c);
    const QString name = quote
        ? QLatin1Char('"') + QString(Name).replace(QLatin1Char('"'), QLatin1String("\\\"")) + QLatin1Char('"')
        : Name;
    return QStringLiteral("%1 <%2>").arg(name, Address);
}

TMimeAddressList ParseMimeAddressList(const QString &AText)
{
    TMimeAddressList result;
    if (AText.trimmed().isEmpty())
        return result;
    ParserOptions options;
    AddressListReader(options, result).Read(AText.toUtf8());
    return result;
}

QString MimeAddressListText(const TMimeAddressList &AList)
{
    QStringList texts;
    for (const TMimeAddress &address : AList)
        texts.append(address.Text());
    return texts.join(QLatin1String(", "));
}

QString TMimePart::MediaType() const
{
    return ContentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

bool TMimePart::IsContainer() const
{
    return MediaType().startsWith(QLatin1String("multipart/"));
}

QString TMimeMessage::MediaType() const
{
    return ContentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

QString TMimeMessage::HeaderValue(const QString &AName) const
{
    const QString name = AName.trimmed().toLower();
    if (name == QLatin1String("from"))
        return From.Text();
    if (name == QLatin1String("sender"))
        return Sender.Text();
    if (name == QLatin1String("to"))
        return MimeAddressListText(To);
    if (name == QLatin1String("cc"))
        return MimeAddressListText(Cc);
    if (name == QLatin1String("bcc"))
        return MimeAddressListText(Bcc);
    if (name == QLatin1String("reply-to"))
        return MimeAddressListText(ReplyTo);
    if (name == QLatin1String("subject"))
        return Subject;
    if (name == QLatin1String("message-id"))
        return MessageId.isEmpty() ? QString() : QLatin1Char('<') + MessageId + QLatin1Char('>');
    if (name == QLatin1String("date"))
        return Date.isValid() ? Date.toString(Qt::RFC2822Date) : QString();
    if (name == QLatin1String("content-type"))
        return ContentType;
    for (const TMimeHeader &header : ExtraHeaders)
        if (header.Name.compare(name, Qt::CaseInsensitive) == 0)
            return header.Value;
    return {};
}

// ---- parse

namespace {

TMimeMessage ParseMessage(const QByteArray &bytes, int depth)
{
    ParserOptions options;
    QList<TakenAddressHeader> taken;
    const QByteArray prepared = PrepareForGMime(bytes, taken, options);
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(prepared.constData(), size_t(prepared.size())));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options.FOptions));
    if (!message)
        throw EMimeError(InvalidEml);
    TMimeMessage result = MessageFromGMime(message.get(), depth);
    // Repeated list headers add up; of repeated From and Sender headers the first counts.
    for (const TakenAddressHeader &header : std::as_const(taken)) {
        TMimeAddressList list;
        AddressListReader(options, list).Read(header.Value);
        if (header.Name == "from" || header.Name == "sender") {
            TMimeAddress &single = header.Name == "from" ? result.From : result.Sender;
            if (single == TMimeAddress() && !list.isEmpty())
                single = list.first();
            continue;
        }
        TMimeAddressList &target = header.Name == "to" ? result.To
            : header.Name == "cc"                      ? result.Cc
            : header.Name == "bcc"                     ? result.Bcc
                                                       : result.ReplyTo;
        target += list;
    }
    return result;
}

TMimeMessage MessageFromGMime(GMimeMessage *gmessage, int depth)
{
    GMimeMessage *message = gmessage;
    TMimeMessage result;
    result.ContentType.clear();
    TMimeAddressList single;
    AppendMailboxes(g_mime_message_get_from(message), single);
    if (!single.isEmpty())
        result.From = single.first();
    single.clear();
    AppendMailboxes(g_mime_message_get_sender(message), single);
    if (!single.isEmpty())
        result.Sender = single.first();
    AppendMailboxes(g_mime_message_get_reply_to(message), result.ReplyTo);
    AppendMailboxes(g_mime_message_get_to(message), result.To);
    AppendMailboxes(g_mime_message_get_cc(message), result.Cc);
    AppendMailboxes(g_mime_message_get_bcc(message), result.Bcc);
    result.Subject = FromUtf8(g_mime_message_get_subject(message));
    result.MessageId = FromUtf8(g_mime_message_get_message_id(message));
    result.Date = ParseMimeDate(FromUtf8(g_mime_object_get_header(GMIME_OBJECT(message), "Date")));

    GMimeHeaderList *headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    const int count = headers ? g_mime_header_list_get_count(headers) : 0;
    for (int i = 0; i < count; ++i) {
        GMimeHeader *header = g_mime_header_list_get_header_at(headers, i);
        const QString name = FromUtf8(g_mime_header_get_name(header));
        if (name.isEmpty() || IsFieldHeader(name))
            continue;
        result.ExtraHeaders.append({name, FromUtf8(g_mime_header_get_value(header)).trimmed()});
    }

    GMimeObject *body = g_mime_message_get_mime_part(message);
    if (body) {
        Reader(result, depth).ReadTop(body);
    } else {
        result.ContentType = QStringLiteral("text/plain");
    }
    return result;
}

} // namespace

TMimeMessage TMimeMessage::Parse(const QByteArray &ABytes)
{
    return ParseMessage(ABytes, 0);
}

void ReorderMimeParts(TMimeMessage &AMessage, const QList<int> &AOrder)
{
    QList<int> newIndex(AMessage.Parts.size(), -1);
    for (int i = 0; i < AOrder.size(); ++i)
        newIndex[AOrder.at(i)] = i;
    QList<TMimePart> parts;
    parts.reserve(AOrder.size());
    for (int old : AOrder) {
        TMimePart part = AMessage.Parts.at(old);
        const int parent = part.ParentPart;
        part.ParentPart = parent >= 0 && parent < newIndex.size() ? newIndex.at(parent) : -1;
        parts.append(part);
    }
    AMessage.Parts = parts;
}

QDateTime ParseMimeDate(const QString &AText)
{
    EnsureGMime();
    const QByteArray text = AText.trimmed().toUtf8();
    if (text.isEmpty())
        return {};
    GDateTime *date = g_mime_utils_header_decode_date(text.constData());
    if (!date)
        return {};
    const qint64 seconds = g_date_time_to_unix(date);
    const int offset = int(g_date_time_get_utc_offset(date) / G_TIME_SPAN_SECOND);
    g_date_time_unref(date);
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone(offset));
}

// ---- write

QString EncodeMimeHeaderWords(const QString &AText)
{
    if (IsPlainHeaderText(AText))
        return AText;
    // Each word holds whole characters and stays within 75 characters.
    static const char hex[] = "0123456789ABCDEF";
    const QString prefix = QStringLiteral("=?utf-8?Q?");
    QStringList words;
    QString word;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        qsizetype take = AText.at(i).isHighSurrogate() && i + 1 < AText.size() ? 2 : 1;
        const QByteArray bytes = AText.mid(i, take).toUtf8();
        i += take - 1;
        QString encoded;
        for (char b : bytes) {
            const uchar u = uchar(b);
            if (u == ' ')
                encoded += QLatin1Char('_');
            else if (IsQSafe(u))
                encoded += QLatin1Char(char(u));
            else {
                encoded += QLatin1Char('=');
                encoded += QLatin1Char(hex[u >> 4]);
                encoded += QLatin1Char(hex[u & 15]);
            }
        }
        if (prefix.size() + word.size() + encoded.size() + 2 > 75) {
            words.append(prefix + word + QLatin1String("?="));
            word.clear();
        }
        word += encoded;
    }
    if (!word.isEmpty() || words.isEmpty())
        words.append(prefix + word + QLatin1String("?="));
    return words.join(QLatin1Char(' '));
}

QByteArray TMimeMessage::Write() const
{
    return WriteMessage(*this, 0);
}

namespace {

QByteArray WriteMessage(const TMimeMessage &m, int depth)
{
    const TMimeAddress &From = m.From;
    const TMimeAddress &Sender = m.Sender;
    QByteArray out;
    if (!From.Address.isEmpty() || !From.Name.isEmpty())
        out += AddressHeader(QStringLiteral("From"), {From});
    if (!Sender.Address.isEmpty() || !Sender.Name.isEmpty())
        out += AddressHeader(QStringLiteral("Sender"), {Sender});
    out += AddressHeader(QStringLiteral("Reply-To"), m.ReplyTo);
    out += AddressHeader(QStringLiteral("To"), m.To);
    out += AddressHeader(QStringLiteral("Cc"), m.Cc);
    out += AddressHeader(QStringLiteral("Bcc"), m.Bcc);
    if (!m.Subject.isEmpty())
        out += FoldHeader(QStringLiteral("Subject"), UnstructuredTokens(m.Subject), QString());
    if (m.Date.isValid())
        out += "Date: " + m.Date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    if (!m.MessageId.isEmpty()) {
        // An id too long for one header line (only hostile input has one) is left out.
        const QByteArray id = HeaderSafe(m.MessageId).remove(QLatin1Char(' ')).toUtf8();
        if (id.size() < 900)
            out += "Message-ID: <" + id + ">\r\n";
    }
    for (const TMimeHeader &header : m.ExtraHeaders) {
        if (header.Name.isEmpty() || IsFieldHeader(header.Name))
            continue;
        QString name;
        for (QChar c : header.Name)
            if (c.unicode() > 0x20 && c.unicode() < 0x7F && c != QLatin1Char(':'))
                name += c;
        if (!name.isEmpty())
            out += FoldHeader(name, UnstructuredTokens(header.Value), QString());
    }
    out += "MIME-Version: 1.0\r\n";

    FormatOptions format;
    GPtr<GMimeObject> body(Writer(m, depth).Build());
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(body.get(), format.FOptions, stream.get());
    out += StreamBytes(stream.get());
    return out;
}

} // namespace

} // namespace bcv
