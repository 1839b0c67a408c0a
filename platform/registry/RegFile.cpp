/*
 * Turns a registry sub-tree into the text of a registry file and such a text back into a list of
 * changes. Writing walks the tree recursively, each key followed by its values and then its
 * sub-keys, and encodes the finished text at the end. Reading decodes the bytes, checks the
 * heading and goes line by line, with value lines belonging to the last key line. Helpers report a
 * defect as ELineError without a position; ParseRegFile adds file name and line and throws
 * ERegistryException. Parsing touches no tree: the changes take effect only through
 * ApplyRegFileChange, one by one and in file order.
 */
#include "platform/registry/RegFile.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace bcv {

namespace {

const QString Header = QStringLiteral("Windows Registry Editor Version 5.00");
const QString LineEnd = QStringLiteral("\r\n");
// Hex data lines end at this column, a backslash following, as the registry editor writes them.
constexpr qsizetype HexLineWidth = 77;

// The roots an import accepts. A key line whose root is not in this list is refused, so a further
// root has to be added here too.
const TRegRoot AllRoots[]
    = {TRegRoot::HKEY_CLASSES_ROOT, TRegRoot::HKEY_CURRENT_USER, TRegRoot::HKEY_LOCAL_MACHINE, TRegRoot::HKEY_USERS};

// Backslashes are doubled before quotes are escaped; the other way round, the backslash put before
// a quote would itself be doubled. The text a"b\c becomes "a\"b\\c", which ReadQuoted turns back.
QString Quote(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

bool HasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// `line` comes in holding the name and the type prefix, and it counts towards the width. With no
// bytes, just that prefix is written, which ParseHexBytes reads back as empty data.
void AppendHexData(QString &out, QString line, const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QString item = QStringLiteral("%1").arg(quint8(bytes[i]), 2, 16, QLatin1Char('0'));
        if (i + 1 < bytes.size())
            item += QLatin1Char(',');
        // The comma is part of the item, so no line starts with one, and the backslash comes on
        // top of the width. A continuation line takes 2 spaces and 25 items of 3 characters,
        // exactly 77; the next byte starts a new line.
        if (line.size() + item.size() > HexLineWidth) {
            out += line + QLatin1Char('\\') + LineEnd;
            line = QStringLiteral("  ");
        }
        line += item;
    }
    out += line + LineEnd;
}

void AppendValue(QString &out, const TRegValue &value, const QString &where)
{
    if (HasLineBreak(value.Name))
        throw ERegistryException(
            QStringLiteral("The value name \"%1\" of key \"%2\" holds a line break and cannot be exported.")
                .arg(value.Name, where));
    // The empty name is the key's default value, written as a bare @. A value really named @ is
    // quoted and so stays distinct.
    const QString name = value.Name.isEmpty() ? QStringLiteral("@") : Quote(value.Name);
    switch (value.Type) {
    case TRegDataType::rdString:
        if (HasLineBreak(value.Text) || value.Text.contains(QChar(0))) {
            // A line break cannot stand inside a quoted string: the text goes as UTF-16LE with its
            // terminating zero, which reads back unchanged.
            QByteArray bytes(reinterpret_cast<const char *>(value.Text.utf16()), value.Text.size() * 2);
            // ParseData takes exactly one zero character off again. A text that itself ends in a
            // zero thus survives: "a" and a zero go out as 61 00 00 00 00 00 and come back as two
            // characters.
            bytes.append(2, '\0');
            AppendHexData(out, name + QStringLiteral("=hex(1):"), bytes);
        } else {
            out += name + QLatin1Char('=') + Quote(value.Text) + LineEnd;
        }
        break;
    case TRegDataType::rdInteger:
        // The cast to unsigned gives negative numbers their 8 digits: -1 is written as ffffffff,
        // and ParseData casts it back.
        out += name + QStringLiteral("=dword:%1").arg(quint32(value.Integer), 8, 16, QLatin1Char('0')) + LineEnd;
        break;
    case TRegDataType::rdBinary:
        AppendHexData(out, name + QStringLiteral("=hex:"), value.Bytes);
        break;
    }
}

// The key line must come before its values, and the values before the sub-keys, because on reading
// a value belongs to the nearest key line above it. An exception from any depth ends the whole
// export, so no partial text is returned.
void AppendKey(QString &out, TRegRoot root, const QStringList &path, const TRegNode &node)
{
    const QString where = FullRegPath(root, path);
    if (HasLineBreak(node.Name()))
        throw ERegistryException(
            QStringLiteral("The key \"%1\" holds a line break in its name and cannot be exported.").arg(where));
    out += QLatin1Char('[') + where + QLatin1Char(']') + LineEnd;
    for (const TRegValue &value : node.Values())
        AppendValue(out, value, where);
    out += LineEnd;
    for (const TRegNode &key : node.Keys())
        AppendKey(out, root, path + QStringList {key.Name()}, key);
}

/// A defect of the file at a line.
class ELineError
{
public:
    explicit ELineError(const QString &message) : Message(message) { }
    QString Message;
};

// The byte-order mark selects the encoding; without one the bytes are taken as UTF-8. Bytes that
// are invalid in that encoding give nullopt rather than a text with replacement characters.
std::optional<QString> Decode(const QByteArray &bytes)
{
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    qsizetype skip = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        skip = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    }
    // Stateless tells the decoder that this is the entire input, so a sequence cut off at the end
    // counts as an error instead of being kept for a later call.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoding. Holding the result in an `auto`
    // variable would let hasError() be asked before anything was decoded.
    QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

/// Reads a quoted text starting at `pos` (on the opening quote); leaves `pos` after the closing quote.
QString ReadQuoted(const QString &line, qsizetype &pos)
{
    QString result;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return result;
        }
        if (c == QLatin1Char('\\')) {
            if (pos + 1 >= line.size() || (line[pos + 1] != QLatin1Char('\\') && line[pos + 1] != QLatin1Char('"')))
                throw ELineError(QStringLiteral("a backslash in a quoted text must be followed by \\ or \""));
            // Steps onto the escaped character, so it is appended as it is and an escaped quote
            // does not end the text. For "a\"b" the result is a"b and pos ends at 6.
            ++pos;
        }
        result += line[pos];
    }
    throw ELineError(QStringLiteral("a quoted text is not closed"));
}

/// Up to 8 hexadecimal digits, nothing else.
bool ParseHex(const QString &text, quint32 *value)
{
    // The length test is needed besides toUInt, which would accept 000000001 with its 9 digits.
    // *value is written even when the result is false, so callers must look at the result first.
    bool ok = false;
    *value = text.toUInt(&ok, 16);
    return ok && IsHexText(text) && !text.isEmpty() && text.size() <= 8;
}

QByteArray ParseHexBytes(const QString &text)
{
    QByteArray bytes;
    const QString list = text.trimmed();
    if (list.isEmpty())
        return bytes;
    // Each item needs one or two digits, so "0a, f" gives the bytes 0A and 0F. A doubled or
    // trailing comma leaves an empty item, which is an error; only a wholly empty list is allowed.
    for (const QString &item : list.split(QLatin1Char(','))) {
        quint32 byte = 0;
        if (!ParseHex(item.trimmed(), &byte) || item.trimmed().size() > 2)
            throw ELineError(QStringLiteral("\"%1\" is not a byte in hexadecimal").arg(item.trimmed()));
        bytes.append(char(byte));
    }
    return bytes;
}

/// Reads the data after "name=" (continuation lines already joined).
TRegFileChange ParseData(const QString &name, const QString &data)
{
    // Root and Path stay at their defaults here; ParseRegFile fills them in from the current key.
    TRegFileChange change;
    change.Kind = TRegFileChange::SetValue;
    // Only the bare minus deletes. A quoted "-" starts with a quote and is read as a string below.
    if (data == QLatin1String("-")) {
        change.Kind = TRegFileChange::DeleteValue;
        change.Value.Name = name;
        return change;
    }
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        const QString text = ReadQuoted(data, pos);
        // Only white space may follow the closing quote, so a comment on the same line is an error
        // as well.
        if (!data.mid(pos).trimmed().isEmpty())
            throw ELineError(QStringLiteral("unexpected text after the quoted value"));
        change.Value = TRegValue::String(name, text);
        return change;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        quint32 number = 0;
        if (!ParseHex(data.mid(6).trimmed(), &number))
            throw ELineError(QStringLiteral("\"%1\" is not a dword of up to 8 hexadecimal digits").arg(data.mid(6)));
        change.Value = TRegValue::Integer32(name, qint32(number));
        return change;
    }
    const qsizetype colon = data.indexOf(QLatin1Char(':'));
    const QString kind = data.left(colon).trimmed().toLower();
    quint32 type = 0;
    // For "hex(4)" the middle part is "4", read as a hexadecimal type number. Plain "hex" leaves
    // type at 0 and is therefore recognised by its name below. Without a colon, left(-1) returns
    // the whole text, so the colon test has to stay.
    if (colon < 0
        || !(kind == QLatin1String("hex")
            || (kind.startsWith(QLatin1String("hex(")) && kind.endsWith(QLatin1Char(')'))
                && ParseHex(kind.mid(4, kind.size() - 5), &type))))
        throw ELineError(QStringLiteral("the value's data is not a quoted text, dword: or hex:"));
    // The bytes are read before the type is judged, so a bad byte is reported ahead of an
    // unsupported type.
    const QByteArray bytes = ParseHexBytes(data.mid(colon + 1));
    if (kind == QLatin1String("hex") || type == quint32(TRegDataType::rdBinary)) {
        change.Value = TRegValue::Binary(name, bytes);
    } else if (type == quint32(TRegDataType::rdInteger)) {
        // qFromLittleEndian reads 4 bytes without knowing the array's size, so the size must be
        // checked first. The bytes 01 00 00 00 give 1.
        if (bytes.size() != 4)
            throw ELineError(QStringLiteral("a hex(4) value must have 4 bytes"));
        change.Value = TRegValue::Integer32(name, qFromLittleEndian<qint32>(bytes.constData()));
    } else if (type == quint32(TRegDataType::rdString)) {
        // Each character takes two bytes; an odd count would leave half a character over.
        if (bytes.size() % 2 != 0)
            throw ELineError(QStringLiteral("a hex(1) value must have an even number of bytes"));
        QString text(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
        // The stored form ends in a zero character; older writers sometimes left it off.
        if (text.endsWith(QChar(0)))
            text.chop(1);
        change.Value = TRegValue::String(name, text);
    } else {
        // Reached by well-formed type numbers that the model has no value for, such as hex(7) or
        // hex(0).
        throw ELineError(QStringLiteral("values of type %1 are not supported").arg(kind));
    }
    return change;
}

// Expects a trimmed line that starts with "[", as ParseRegFile passes it.
TRegFileChange ParseKeyLine(const QString &line)
{
    if (!line.endsWith(QLatin1Char(']')))
        throw ELineError(QStringLiteral("a key line must end with \"]\""));
    TRegFileChange change;
    // Only the outermost brackets go, so a key name may contain "]" itself: [HKEY_USERS\a]b] names
    // the key a]b.
    QString full = line.mid(1, line.size() - 2);
    change.Kind = TRegFileChange::CreateKey;
    if (full.startsWith(QLatin1Char('-'))) {
        change.Kind = TRegFileChange::DeleteKey;
        full.remove(0, 1);
    }
    const QString rootName = full.section(QLatin1Char('\\'), 0, 0);
    const auto root = std::find_if(std::begin(AllRoots), std::end(AllRoots),
        [&](TRegRoot r) { return RegRootName(r).compare(rootName, Qt::CaseInsensitive) == 0; });
    if (root == std::end(AllRoots))
        throw ELineError(QStringLiteral("\"%1\" is not a root key").arg(rootName));
    change.Root = *root;
    // The exception is turned into ELineError so that the caller can add the file name and the
    // line number.
    try {
        change.Path = SplitRegPath(full.mid(rootName.size()));
    } catch (const ERegistryException &) {
        throw ELineError(QStringLiteral("the key path holds an empty key name"));
    }
    // Without this check, [-HKEY_USERS] would become a deletion with an empty path, aimed at the
    // root itself.
    if (change.Kind == TRegFileChange::DeleteKey && change.Path.isEmpty())
        throw ELineError(QStringLiteral("a root key cannot be deleted"));
    return change;
}

} // namespace

QByteArray FormatRegFile(TRegRoot root, const QStringList &path, const TRegNode &node)
{
    QString out = Header + LineEnd + LineEnd;
    AppendKey(out, root, path, node);
    QByteArray bytes("\xFF\xFE");
    // size() counts 16-bit units, hence twice as many bytes.
    bytes.append(reinterpret_cast<const char *>(out.utf16()), out.size() * 2);
    return bytes;
}

std::vector<TRegFileChange> ParseRegFile(const QByteArray &bytes, const QString &fileName)
{
    // Bytes that cannot be decoded give an empty list and so end in the same error as a wrong
    // heading.
    const std::optional<QString> text = Decode(bytes);
    QStringList lines = text ? text->split(QLatin1Char('\n')) : QStringList();
    // Splitting at LF and then dropping one CR accepts both CR LF and plain LF files.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (lines.isEmpty() || lines.first().trimmed() != Header)
        throw ERegistryException(QStringLiteral("The registry file \"%1\" cannot be imported: it is not a text of the "
                                                "form \"%2\".")
                                     .arg(fileName, Header));
    std::vector<TRegFileChange> changes;
    std::optional<TRegFileChange> key; // the key that value lines belong to
    // Starts behind the heading and counts from 0, so the message adds 1. It is declared outside
    // the try block because the handler reports it.
    qsizetype index = 1;
    try {
        for (; index < lines.size(); ++index) {
            const QString line = lines[index].trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('['))) {
                changes.push_back(ParseKeyLine(line));
                // After a "[-key]" line no key is current, so a value below it is an error instead
                // of bringing the deleted key back.
                key.reset();
                if (changes.back().Kind == TRegFileChange::CreateKey)
                    key = changes.back();
                continue;
            }
            if (!line.startsWith(QLatin1Char('"')) && !line.startsWith(QLatin1Char('@')))
                throw ELineError(QStringLiteral("expected a key in brackets or a value"));
            if (!key)
                throw ELineError(QStringLiteral("a value stands outside a key"));
            QString name;
            qsizetype pos = 0;
            if (line.startsWith(QLatin1Char('@')))
                pos = 1;
            else
                name = ReadQuoted(line, pos);
            // The search starts behind the name, so an equals sign inside the quotes is passed
            // over: for "a=b"="c" it begins at position 5. Anything but white space in between is
            // an error.
            const qsizetype equals = line.indexOf(QLatin1Char('='), pos);
            if (equals < 0 || !line.mid(pos, equals - pos).trimmed().isEmpty())
                throw ELineError(QStringLiteral("expected \"=\" after the value name"));
            QString data = line.mid(equals + 1).trimmed();
            const qsizetype first = index;
            if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
                // Only hex data continues over lines. Moving index here makes the outer loop skip
                // the joined lines. A backslash on the file's last line stays in the data and is
                // then refused as a byte.
                while (data.endsWith(QLatin1Char('\\')) && index + 1 < lines.size()) {
                    data.chop(1);
                    data += lines[++index].trimmed();
                }
            }
            try {
                TRegFileChange change = ParseData(name, data);
                change.Root = key->Root;
                change.Path = key->Path;
                changes.push_back(change);
            } catch (const ELineError &) {
                index = first;
                throw;
            }
        }
    } catch (const ELineError &e) {
        throw ERegistryException(QStringLiteral("The registry file \"%1\" cannot be imported: line %2: %3.")
                                     .arg(fileName)
                                     .arg(index + 1)
                                     .arg(e.Message));
    }
    return changes;
}

// change.Root is not looked at here: the caller must pick the tree that belongs to it. A list from
// one file has to be applied in order, since a key may be deleted and then built anew.
void ApplyRegFileChange(TRegNode &tree, const TRegFileChange &change)
{
    switch (change.Kind) {
    case TRegFileChange::CreateKey:
        tree.CreateKey(change.Path);
        break;
    case TRegFileChange::DeleteKey:
        tree.RemoveKey(change.Path);
        break;
    case TRegFileChange::SetValue:
        // Every SetValue carries the full path, so CreateKey runs again for a key that its key
        // line has already made.
        tree.CreateKey(change.Path).SetValue(change.Value);
        break;
    case TRegFileChange::DeleteValue:
        // Looks the key up without creating it, so deleting a value of an absent key leaves the
        // tree as it was.
        if (TRegNode *node = tree.FindKey(change.Path))
            node->RemoveValue(change.Value.Name);
        break;
    }
}

} // namespace bcv
