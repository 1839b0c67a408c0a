/*
 * Turns one component of a binary component stream into indented text. TComponentTextWriter walks
 * the whole object tree recursively, because nested data carries no total size that would let it
 * skip ahead, and appends text to FOut only while FOutputEnabled is set. The first object whose
 * names match turns output on, and its end turns it off again. ComponentStreamToText runs one
 * writer per call, and DesignedComponentText feeds it the design resource of a window's class.
 */
#include "foundation/text/ComponentStreamText.h"

#include "foundation/core/Currency.h"
#include "foundation/text/Format.h"

#include <QBuffer>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <cmath>
#include <cstring>
#include <limits>

namespace bcv {

namespace {

// The tag byte in front of each property value, which decides how the bytes after it are read. The
// numbers belong to the stream format, so existing ones must not change.
enum TValueType : quint8 {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

// Bits in the low half of the optional byte in front of an object.
constexpr quint8 ffInherited = 1, ffChildPos = 2, ffInline = 4;
constexpr int StringLineLength = 64;
constexpr int BinaryBytesPerLine = 32;

// The 80-bit extended format: sign and 15-bit exponent over a 64-bit mantissa with explicit
// integer bit.
double ExtendedToDouble(const quint8 *b)
{
    // Bytes 0 to 7 are the mantissa, low byte first; bytes 8 and 9 hold the exponent with the sign
    // in the top bit.
    quint64 mantissa = 0;
    std::memcpy(&mantissa, b, 8);
    const int exponent = (b[8] | (b[9] << 8)) & 0x7FFF;
    const bool negative = (b[9] & 0x80) != 0;
    double value = 0;
    // The shift drops the explicit integer bit, so the fraction bits alone tell NaN from infinity.
    // Otherwise the mantissa counts as an integer, hence the extra 63: 1.0 is stored as mantissa
    // 2^63 with exponent 16383, and 2^63 scaled by -63 gives 1.
    if (exponent == 0x7FFF)
        value = (mantissa << 1) ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    else if (mantissa != 0)
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

// Good for one Run: the input position, FFound and FOut are not reset. It keeps a reference to the
// device, which must outlive it.
class TComponentTextWriter
{
public:
    TComponentTextWriter(QIODevice &input, const QString &objectName, const QString &className)
        : FInput(input), FObjectName(objectName), FClassName(className)
    { }

    QByteArray Run()
    {
        if (Read(4) != QByteArrayLiteral("TPF0"))
            throw EReadError(QStringLiteral("Invalid stream format"));
        // The root object is at level 0. Reading stops after its end, so bytes that follow it stay
        // unread.
        ConvertObject(0);
        if (FNonAscii)
            return QByteArrayLiteral("\xEF\xBB\xBF") + FOut;
        return FOut;
    }

private:
    // ---- reading ----
    QByteArray Read(qint64 count)
    {
        // A damaged length must not make the reader allocate more than the stream holds.
        if (count < 0 || (!FInput.isSequential() && count > FInput.bytesAvailable()))
            throw EReadError(QStringLiteral("Stream read error"));
        // A sequential device skips the size check above, so a short read is caught by comparing
        // the sizes here.
        const QByteArray data = FInput.read(count);
        if (data.size() != count)
            throw EReadError(QStringLiteral("Stream read error"));
        return data;
    }
    quint8 ReadByte() { return static_cast<quint8>(Read(1).at(0)); }
    template<typename T> T ReadRaw()
    {
        const QByteArray data = Read(sizeof(T));
        T value;
        std::memcpy(&value, data.constData(), sizeof(T));
        return value; // the stream is little-endian, as this platform
    }
    // Looks at the next byte without consuming it; at the end of the stream it raises the same
    // error as Read.
    quint8 PeekByte()
    {
        char c = 0;
        if (FInput.peek(&c, 1) != 1)
            throw EReadError(QStringLiteral("Stream read error"));
        return static_cast<quint8>(c);
    }
    // Consumes the zero byte only when it is there; otherwise the byte stays for the next reader.
    // It also ends property and object lists, where a zero would be the length of an empty name.
    bool EndOfList()
    {
        if (PeekByte() != vaNull)
            return false;
        ReadByte();
        return true;
    }
    QByteArray ReadShortString() { return Read(ReadByte()); }
    // Reads the tag itself, so callers must not have consumed it. Smaller sizes are sign-extended;
    // a 64-bit value is rejected here and handled in ConvertValue.
    qint64 ReadInteger()
    {
        switch (ReadByte()) {
        case vaInt8:
            return ReadRaw<qint8>();
        case vaInt16:
            return ReadRaw<qint16>();
        case vaInt32:
            return ReadRaw<qint32>();
        default:
            throw EReadError(QStringLiteral("Invalid property value"));
        }
    }

    // ---- writing ----
    void Write(const QByteArray &bytes)
    {
        // Returning before the scan keeps characters of unselected components from setting
        // FNonAscii and so adding a byte-order mark.
        if (!FOutputEnabled)
            return;
        for (const char c : bytes)
            FNonAscii = FNonAscii || static_cast<quint8>(c) > 127;
        FOut += bytes;
    }
    void Write(const char *text) { Write(QByteArray(text)); }
    void Write(const QString &text) { Write(text.toUtf8()); }
    // Indentation is relative to the selected object, so its text does not depend on how deep it
    // sits. The floor of 0 covers the enclosing objects, which end at lower levels after it.
    void Indent() { Write(QByteArray(2 * std::max(FLevel - FSelectedLevel, 0), ' ')); }
    void NewLine()
    {
        Write("\r\n");
        Indent();
    }

    // Objects, lists and collections nest; real designs stay a few dozen levels deep, and a bound
    // keeps a hostile stream from exhausting the stack.
    static constexpr int MaxNesting = 200;
    // Counts one level for the lifetime of a scope, so the depth is also restored when an
    // exception leaves it.
    class TNesting
    {
    public:
        explicit TNesting(int &depth) : FDepth(depth)
        {
            if (++FDepth > MaxNesting) {
                // The destructor does not run when the constructor throws, so the count is taken
                // back here.
                --FDepth;
                throw EReadError(QStringLiteral("Component stream nested too deeply"));
            }
        }
        ~TNesting() { --FDepth; }
        Q_DISABLE_COPY_MOVE(TNesting)

    private:
        int &FDepth;
    };

    // Reads the optional flags, the class name, the object name, the properties up to a zero byte,
    // then the child objects up to another. This order is fixed by the stream.
    void ConvertObject(int level)
    {
        const TNesting nesting(FDepth);
        quint8 flags = 0;
        qint64 position = 0;
        // The flags byte stands where the length of the class name would be, so a first byte of
        // 0xF0 or more is taken as flags.
        if ((PeekByte() & 0xF0) == 0xF0) {
            flags = ReadByte() & 0x0F;
            if (flags & ffChildPos)
                position = ReadInteger();
        }
        const QString className = QString::fromUtf8(ReadShortString());
        const QString objectName = QString::fromUtf8(ReadShortString());
        // Case-sensitive, and only the first match counts: a later or nested object with the same
        // names does not restart the output.
        const bool selected = !FFound && className == FClassName && objectName == FObjectName;
        if (selected) {
            FFound = true;
            FOutputEnabled = true;
            FSelectedLevel = level;
        }
        FLevel = level;
        Indent();
        Write((flags & ffInherited) ? "inherited " : (flags & ffInline) ? "inline " : "object ");
        if (!objectName.isEmpty())
            Write(objectName + QStringLiteral(": "));
        Write(className);
        if (flags & ffChildPos)
            Write(QStringLiteral(" [%1]").arg(position));
        Write("\r\n");
        while (!EndOfList())
            ConvertProperty(level + 1, objectName);
        while (!EndOfList())
            ConvertObject(level + 1);
        // Properties and children have left FLevel deeper, so it is set back before "end" is
        // indented.
        FLevel = level;
        Indent();
        Write("end\r\n");
        // Only the selected object switches output off; the ends of its children leave it on.
        if (selected)
            FOutputEnabled = false;
    }

    // The object name is passed down just for the error text of ConvertValue.
    void ConvertProperty(int level, const QString &objectName)
    {
        const QString name = QString::fromUtf8(ReadShortString());
        FLevel = level;
        Indent();
        Write(name + QStringLiteral(" = "));
        ConvertValue(objectName, name);
        Write("\r\n");
    }

    void ConvertValue(const QString &objectName, const QString &propertyName)
    {
        // Values share the depth counter with objects, since lists and collections recurse through
        // here too.
        const TNesting nesting(FDepth);
        // Only peeked, because ReadInteger needs the tag; the other known cases consume it
        // themselves.
        const quint8 type = PeekByte();
        switch (type) {
        case vaList: {
            ReadByte();
            Write("(");
            ++FLevel;
            while (!EndOfList()) {
                NewLine();
                ConvertValue(objectName, propertyName);
            }
            --FLevel;
            Write(")");
            return;
        }
        case vaInt8:
        case vaInt16:
        case vaInt32:
            Write(QString::number(ReadInteger()));
            return;
        case vaInt64:
            ReadByte();
            Write(QString::number(ReadRaw<qint64>()));
            return;
        case vaExtended: {
            ReadByte();
            const QByteArray b = Read(10);
            // The value passes through a double, so mantissa digits beyond double precision are
            // lost.
            Write(FloatToStrF(
                ExtendedToDouble(reinterpret_cast<const quint8 *>(b.constData())), TFloatFormat::Fixed, 16, 18));
            return;
        }
        case vaDouble:
            ReadByte();
            Write(FloatToStrF(ReadRaw<double>(), TFloatFormat::Fixed, 16, 18));
            return;
        case vaSingle:
            ReadByte();
            // The suffixes s, c and d keep single, currency and date values apart from plain
            // floating-point ones in the text.
            Write(FloatToStr(ReadRaw<float>()) + QLatin1Char('s'));
            return;
        case vaCurrency:
            ReadByte();
            Write(Variant(Currency::FromRaw(ReadRaw<qint64>())).ToString() + QLatin1Char('c'));
            return;
        case vaDate:
            ReadByte();
            Write(FloatToStr(ReadRaw<double>()) + QLatin1Char('d'));
            return;
        case vaString:
        case vaLString: {
            ReadByte();
            // The two kinds differ only in the length field: one byte for vaString, four for
            // vaLString.
            const QByteArray bytes = type == vaString ? ReadShortString() : Read(ReadRaw<quint32>());
            QList<uint> codes;
            for (const char c : bytes)
                codes.append(static_cast<quint8>(c));
            ConvertString(codes, false);
            return;
        }
        case vaWString:
        case vaUTF8String: {
            ReadByte();
            const quint32 length = ReadRaw<quint32>();
            // The length counts 16-bit units for vaWString but bytes for vaUTF8String. It is
            // widened before doubling so that a large value cannot wrap around in 32 bits.
            const QString text = type == vaWString
                ? QString::fromUtf16(reinterpret_cast<const char16_t *>(Read(qint64(length) * 2).constData()), length)
                : QString::fromUtf8(Read(length));
            // The codes are UTF-16 units, so a character beyond U+FFFF gives two of them: U+1F600
            // becomes #55357#56832.
            QList<uint> codes;
            for (const QChar c : text)
                codes.append(c.unicode());
            ConvertString(codes, true);
            return;
        }
        case vaIdent:
            ReadByte();
            Write(ReadShortString());
            return;
        case vaFalse:
            ReadByte();
            Write("False");
            return;
        case vaTrue:
            ReadByte();
            Write("True");
            return;
        case vaNil:
            ReadByte();
            Write("nil");
            return;
        case vaNull:
            ReadByte();
            Write("Null");
            return;
        case vaBinary: {
            ReadByte();
            QByteArray data = Read(ReadRaw<quint32>());
            // Exactly 32 bytes already go on a line of their own, while 31 stay between the
            // braces. 40 bytes give one line of 64 hex digits and one of 16.
            const bool multiLine = data.size() >= BinaryBytesPerLine;
            Write("{");
            ++FLevel;
            for (qsizetype at = 0; at < data.size(); at += BinaryBytesPerLine) {
                if (multiLine)
                    NewLine();
                Write(data.mid(at, BinaryBytesPerLine).toHex().toUpper());
            }
            --FLevel;
            Write("}");
            return;
        }
        case vaSet: {
            ReadByte();
            QByteArray names;
            // The element names have no count in front; an empty name ends the set.
            for (QByteArray name = ReadShortString(); !name.isEmpty(); name = ReadShortString())
                names += (names.isEmpty() ? QByteArray() : QByteArrayLiteral(", ")) + name;
            Write("[" + names + "]");
            return;
        }
        case vaCollection: {
            ReadByte();
            Write("<");
            ++FLevel;
            while (!EndOfList()) {
                NewLine();
                Write("item");
                // An item may start with an integer, written in brackets after "item"; without one
                // the vaList tag follows directly.
                const quint8 next = PeekByte();
                if (next == vaInt8 || next == vaInt16 || next == vaInt32)
                    Write(QStringLiteral(" [%1]").arg(ReadInteger()));
                Write("\r\n");
                if (ReadByte() != vaList)
                    throw EReadError(QStringLiteral("Invalid property value"));
                const int itemLevel = FLevel;
                while (!EndOfList())
                    ConvertProperty(itemLevel + 1, objectName);
                // ConvertProperty sets FLevel to its own level, so the item's level is restored
                // for "end" and for the next item.
                FLevel = itemLevel;
                Indent();
                Write("end");
            }
            --FLevel;
            Write(">");
            return;
        }
        default:
            // The length of an unknown value cannot be told, so the reader cannot step over it and
            // gives up.
            throw EReadError(Format(QStringLiteral("Error reading %s%s%s: %s"),
                {objectName, QStringLiteral("."), propertyName, QString::number(type)}));
        }
    }

    // Printable runs in apostrophes, other characters as #code; a string longer than one line starts
    // on a new line one level deeper and goes on with " +" after each 64 characters.
    void ConvertString(const QList<uint> &codes, bool wide)
    {
        if (codes.isEmpty()) {
            Write("''");
            return;
        }
        // 64 characters still fit on the property's line; 65 give a line of 64 followed by " +"
        // and a second line with one.
        const bool multiLine = codes.size() > StringLineLength;
        if (multiLine)
            ++FLevel;
        // The apostrophe counts as unprintable and is never doubled: don't becomes 'don'#39't'. In
        // byte strings, values above 127 are copied as they are; in wide ones they become codes.
        auto printable = [wide](uint c) { return c >= 32 && c != '\'' && (!wide || c <= 127); };
        qsizetype i = 0;
        while (i < codes.size()) {
            if (multiLine)
                NewLine();
            const qsizetype lineStart = i;
            // The limit counts source characters, not written ones, so a line full of # codes
            // comes out longer than 64.
            while (i < codes.size() && i - lineStart < StringLineLength) {
                if (printable(codes.at(i))) {
                    QByteArray run;
                    // The limit is tested here as well, or a long printable run would go past the
                    // end of its line.
                    while (i < codes.size() && printable(codes.at(i)) && i - lineStart < StringLineLength)
                        run += static_cast<char>(codes.at(i++)); // one byte per character
                    Write("'" + run + "'");
                } else {
                    Write("#" + QByteArray::number(codes.at(i++)));
                }
            }
            if (i < codes.size())
                Write(" +");
        }
        if (multiLine)
            --FLevel;
    }

    QIODevice &FInput;
    const QString FObjectName;
    const QString FClassName;
    QByteArray FOut;
    bool FOutputEnabled = false;
    bool FFound = false;
    bool FNonAscii = false;
    int FLevel = 0;
    // Level of the selected object in the whole tree, subtracted by Indent.
    int FSelectedLevel = 0;
    int FDepth = 0;
};

} // namespace

void ComponentStreamToText(QIODevice &input, QIODevice &output, const QString &objectName, const QString &className)
{
    // Run finishes before anything is written, so a read error leaves the output untouched, even
    // when the damage lies after the selected component.
    output.write(TComponentTextWriter(input, objectName, className).Run());
}

QString DesignedComponentText(const QString &componentName, const QString &componentClassName, const QObject *window)
{
    if (!window)
        return QString();
    // The class name without its namespace, as the design was stored under.
    const QString windowClass
        = QString::fromLatin1(window->metaObject()->className()).section(QStringLiteral("::"), -1);
    QFile design(QStringLiteral(":/designs/") + windowClass);
    if (!design.open(QIODevice::ReadOnly))
        return QString();
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    ComponentStreamToText(design, text, componentName, componentClassName);
    QByteArray bytes = text.data();
    // The mark is meant for the byte form; the returned string goes without it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

} // namespace bcv
