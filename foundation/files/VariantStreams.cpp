// Variant streams, byte-array variants and their zlib form, length-prefixed texts and the text to
// variant conversions declared in StdFileRoutines.h.
#include "foundation/core/AnsiText.h"
#include "foundation/files/StdFileRoutines.h"

#include "foundation/containers/StdHashRoutines.h"
#include "foundation/text/Convert.h"
#include "foundation/text/TextRoutines.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <zlib.h>

namespace bcv {

namespace {

// Size of both the input and the output buffer of InflateStream. It bounds the working memory
// whatever the length of the data, and it fits zlib's unsigned int counters.
constexpr qint64 InflatePiece = 256 * 1024;

[[noreturn]] void DecompressError(const QString &reason)
{
    throw Exception(QStringLiteral("Could not decompress data: ") + reason);
}

/// Inflates one zlib stream from source into target. With a stated size the output must come to
/// exactly that many bytes, and no byte beyond it is written. A random-access source is left just
/// after the zlib data.
void InflateStream(QIODevice &source, QIODevice &target, qint64 statedSize, qint64 maxSize = -1)
{
    // The zeroed structure matters: null allocator pointers make zlib use its own allocator, and
    // inflateInit also looks at the input fields.
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        DecompressError(QStringLiteral("zlib could not be initialised"));
    // Declared only after inflateInit has succeeded, so inflateEnd runs for an initialised state
    // on the normal exit and on every throw below.
    struct Guard {
        z_stream &Z;
        ~Guard() { inflateEnd(&Z); }
    } guard {z};

    QByteArray in(InflatePiece, Qt::Uninitialized), out(InflatePiece, Qt::Uninitialized);
    qint64 produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Input is refilled only once zlib has used it up. When the output buffer fills first, the
        // unread input stays in place for the next round.
        if (z.avail_in == 0) {
            const qint64 got = source.read(in.data(), in.size());
            if (got < 0)
                DecompressError(source.errorString());
            // The loop runs only while the end marker of the zlib data is outstanding, so an
            // exhausted source here means truncated data.
            if (got == 0)
                DecompressError(QStringLiteral("unexpected end of data"));
            z.next_in = reinterpret_cast<Bytef *>(in.data());
            z.avail_in = static_cast<uInt>(got);
        }
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR is deliberately not in this list: it reports that no progress was possible,
        // and the next round supplies an empty output buffer and, if needed, new input.
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
            DecompressError(z.msg ? QString::fromLatin1(z.msg) : QStringLiteral("invalid data"));
        // The bytes produced in this round are the buffer size less what zlib left free; it can be
        // 0 when zlib only consumed input.
        const qint64 piece = out.size() - z.avail_out;
        // Both limits are tested before the piece is written, so the target never receives a byte
        // past them. With 300000 stated and 262144 produced, a piece of 37856 is accepted and one
        // of 37857 throws without being written.
        if (statedSize >= 0 && produced + piece > statedSize)
            DecompressError(QStringLiteral("the data inflate to more than the stated %1 bytes").arg(statedSize));
        if (maxSize >= 0 && produced + piece > maxSize)
            throw EDecompressLimitError(
                QStringLiteral("Could not decompress data: the data inflate to more than the %1 bytes allowed")
                    .arg(maxSize));
        StreamWriteBuffer(target, out.constData(), piece);
        produced += piece;
    }
    // The test in the loop catches only too much output; this one catches data that end early.
    if (statedSize >= 0 && produced != statedSize)
        DecompressError(
            QStringLiteral("the data inflate to %1 bytes, not the stated %2").arg(produced).arg(statedSize));
    // The last read may have gone past the zlib data. If the source stands at 1000 and 200 bytes
    // are unused, it is set back to 800, where whatever follows can be read. A sequential device
    // cannot be set back.
    if (!source.isSequential() && z.avail_in > 0)
        source.seek(source.pos() - z.avail_in);
}

[[noreturn]] void InvalidVarType(quint16 type)
{
    throw Exception(QStringLiteral("Invalid var type: ") + QString::number(type));
}

/// A 32-bit count as stored streams carry it; larger values cannot be written without corruption.
qint32 StreamCount(qint64 count)
{
    // Checked before the cast, so a count of 2147483647 passes and the next one throws instead of
    // turning negative.
    if (count > std::numeric_limits<qint32>::max())
        throw Exception(QStringLiteral("Cannot write a value of %1 bytes to a variant stream").arg(count));
    return static_cast<qint32>(count);
}

qint32 ReadCount(QIODevice &stream)
{
    const qint32 count = StreamReadLE<qint32>(stream);
    // A negative count is reported like a stream that ended early, so callers can use the result
    // as a length without testing its sign.
    if (count < 0)
        throw EStreamError(QStringLiteral("Stream read error"));
    return count;
}

// Writes the code units low byte first, with neither count nor terminator; the caller must have
// written the count. On a little-endian machine the memory already has that layout and goes out in
// one call.
void WriteUtf16(QIODevice &stream, const QString &text)
{
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        StreamWriteBuffer(stream, text.constData(), text.size() * qint64(sizeof(QChar)));
    } else {
        for (QChar c : text)
            StreamWriteLE<quint16>(stream, c.unicode());
    }
}

// Takes a number of 16-bit units, not bytes. Since units is 64-bit, doubling the largest count
// ReadCount can return does not overflow.
QString ReadUtf16(QIODevice &stream, qint64 units)
{
    const QByteArray bytes = StreamReadBytes(stream, units * 2);
    QString text(units, Qt::Uninitialized);
    // The bytes 0x41 0x00 give 0x0041. The casts to uchar are needed where char is signed: a byte
    // such as 0xE9 would otherwise extend its sign into the upper half of the unit.
    for (qint64 i = 0; i < units; ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    return text;
}

// Reads as many bytes as WriteVariantToStream wrote for the same type code, with the matching
// signedness. The caller admits only integer codes, so the default branch is reached by varInt64
// alone.
Variant ReadIntegerOfType(QIODevice &stream, quint16 type)
{
    switch (type) {
    case varShortInt:
        return Variant::FromInteger(type, StreamReadLE<qint8>(stream));
    case varByte:
        return Variant::FromInteger(type, StreamReadLE<quint8>(stream));
    case varSmallint:
        return Variant::FromInteger(type, StreamReadLE<qint16>(stream));
    case varWord:
        return Variant::FromInteger(type, StreamReadLE<quint16>(stream));
    case varInteger:
        return Variant::FromInteger(type, StreamReadLE<qint32>(stream));
    case varLongWord:
        return Variant::FromInteger(type, StreamReadLE<quint32>(stream));
    default:
        return Variant::FromInteger(varInt64, StreamReadLE<qint64>(stream));
    }
}

/// The whole file created or replaced by bytes; EOSError when it cannot be created, the error
/// text of writeContext when the bytes cannot be written.
void WriteWholeFile(const QString &fileName, const QByteArray &bytes, const QString &writeContext)
{
    // An existing file is emptied at this point, so callers must finish checking their input
    // before they come here. The mode 0666 is narrowed by the process's umask, and O_CLOEXEC keeps
    // the descriptor out of programs started later.
    const int fd = ::open(
        QFile::encodeName(ToLongPathName(fileName)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        RaiseLastOSError(QStringLiteral("Cannot create file \"%1\".").arg(fileName));
    QFile file;
    // AutoCloseHandle hands the descriptor to the QFile, whose destructor closes it on every way
    // out, exceptions included.
    file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    try {
        StreamWriteBuffer(file, bytes.constData(), bytes.size());
        // QFile buffers its writes, so an error such as a full disk may first show here. Without
        // the explicit flush it would surface only at the close in the destructor, where nobody
        // could report it.
        if (!file.flush())
            throw EStreamError(QStringLiteral("Stream write error: ") + file.errorString());
    } catch (const Exception &e) {
        // Without a context the original exception goes on with its own type, EStreamError; with
        // one it becomes a plain Exception with the prefixed text.
        if (writeContext.isEmpty())
            throw;
        throw Exception(writeContext + e.Message());
    }
}

/// The integer range of a type code; 64-bit unsigned values are held as Int64, so its range ends there.
void IntegerWidth(quint16 type, qint64 &min, qint64 &max)
{
    switch (type) {
    case varSmallint:
        min = std::numeric_limits<qint16>::min(), max = std::numeric_limits<qint16>::max();
        return;
    case varInteger:
        min = std::numeric_limits<qint32>::min(), max = std::numeric_limits<qint32>::max();
        return;
    case varWord:
        min = 0, max = std::numeric_limits<quint16>::max();
        return;
    case varLongWord:
        min = 0, max = std::numeric_limits<quint32>::max();
        return;
    case varInt64:
        min = std::numeric_limits<qint64>::min(), max = std::numeric_limits<qint64>::max();
        return;
    default:
        min = 0, max = std::numeric_limits<qint64>::max();
        return;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

void WriteVariantToStream(QIODevice &stream, const Variant &value)
{
    // The stored form is a 16-bit type code followed by a payload whose form that code determines.
    // ReadVariantFromStream depends on the same pairing, so a change to a case here needs the same
    // change there.
    const quint16 type = value.VarType();
    if (type & varByRef)
        throw Exception(QStringLiteral("Cannot write the variant ref to a stream"));
    if ((type & varArray) && type != varByteArray)
        throw Exception(QStringLiteral("Cannot write the non-byte variant array to a stream"));
    switch (type) {
    case varEmpty:
    case varNull:
        StreamWriteLE<quint16>(stream, type);
        return;
    case varSmallint:
    case varWord:
        StreamWriteLE<quint16>(stream, type);
        // The cast keeps the low 16 bits, which serves both types: a varSmallint of -2 is stored
        // as 0xFFFE and the reader, taking it as signed, gets -2 back.
        StreamWriteLE<quint16>(stream, static_cast<quint16>(value.ToInt64()));
        return;
    case varBoolean:
        StreamWriteLE<quint16>(stream, type);
        // True is stored as -1, all 16 bits set, in the manner of OLE booleans. The reader accepts
        // any nonzero word as true.
        StreamWriteLE<qint16>(stream, value.ToBool() ? -1 : 0);
        return;
    case varInteger:
    case varLongWord:
        StreamWriteLE<quint16>(stream, type);
        StreamWriteLE<quint32>(stream, static_cast<quint32>(value.ToInt64()));
        return;
    case varSingle: {
        const float f = static_cast<float>(value.ToDouble());
        quint32 bits;
        // Copying the bits avoids a pointer cast that would break the aliasing rules, and lets the
        // integer writer settle the byte order.
        std::memcpy(&bits, &f, sizeof bits);
        StreamWriteLE<quint16>(stream, type);
        StreamWriteLE<quint32>(stream, bits);
        return;
    }
    case varDouble:
    case varDate: {
        // A date travels as the same eight bytes as a double; only the type code tells the reader
        // which of the two to rebuild.
        const double d = type == varDate ? value.ToDateTime() : value.ToDouble();
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        StreamWriteLE<quint16>(stream, type);
        StreamWriteLE<quint64>(stream, bits);
        return;
    }
    case varCurrency:
        StreamWriteLE<quint16>(stream, type);
        // The raw integer is stored, so the amount is not rounded through a floating point form.
        StreamWriteLE<qint64>(stream, value.ToCurrency().Raw);
        return;
    case varInt64:
        StreamWriteLE<quint16>(stream, type);
        StreamWriteLE<qint64>(stream, value.ToInt64());
        return;
    case varShortInt:
    case varByte:
        StreamWriteLE<quint16>(stream, type);
        StreamWriteLE<quint8>(stream, static_cast<quint8>(value.ToInt64()));
        return;
    case varByteArray:
    case varString: {
        const QByteArray bytes = value.ToByteArray();
        // The count is checked before the type code is written, so an oversized value throws
        // without leaving half a record in the stream.
        const qint32 count = StreamCount(bytes.size());
        StreamWriteLE<quint16>(stream, type);
        StreamWriteLE<qint32>(stream, count);
        StreamWriteBuffer(stream, bytes.constData(), bytes.size());
        return;
    }
    case varOleStr:
    case varUString: {
        const QString text = value.ToString();
        // The limit applies to the byte length, but the stored count is in code units: "ab" is
        // checked as 4 and stored as 2. WriteTextToStream stores the byte length instead, so the
        // two forms cannot be read by each other's reader.
        const qint32 count = StreamCount(text.size() * 2) / 2;
        StreamWriteLE<quint16>(stream, type);
        StreamWriteLE<qint32>(stream, count);
        WriteUtf16(stream, text);
        return;
    }
    default:
        InvalidVarType(type);
    }
}

void ReadVariantFromStream(QIODevice &stream, Variant &value)
{
    // Set first so that a read that throws leaves Null and not the caller's previous value.
    value = Variant::Null();
    const quint16 word = StreamReadLE<quint16>(stream);
    const quint16 type = word & varTypeMask;
    // Masking has removed the flag bits, so an array is recognised by its flag and its element
    // type separately; bytes are the only element type accepted.
    if ((word & varArray) && type != varByte)
        throw Exception(QStringLiteral("Cannot read the non-byte variant array to a stream"));
    if (word & varArray) {
        const qint32 count = ReadCount(stream);
        value = Variant(StreamReadBytes(stream, count));
        return;
    }
    switch (type) {
    case varEmpty:
        value = Variant();
        return;
    case varNull:
        return;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
        value = ReadIntegerOfType(stream, type);
        return;
    case varBoolean:
        value = Variant(StreamReadLE<qint16>(stream) != 0);
        return;
    case varSingle: {
        const quint32 bits = StreamReadLE<quint32>(stream);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        value = Variant::FromSingle(f);
        return;
    }
    case varDouble:
    case varDate: {
        const quint64 bits = StreamReadLE<quint64>(stream);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        value = type == varDate ? Variant::FromDateTime(d) : Variant(d);
        return;
    }
    case varCurrency:
        value = Variant(Currency::FromRaw(StreamReadLE<qint64>(stream)));
        return;
    case varOleStr:
    case varUString: {
        // The count is in code units, so a count of 3 takes 6 bytes from the stream.
        const QString text = ReadUtf16(stream, ReadCount(stream));
        // The two string types share one stored form but are rebuilt apart, so the value keeps its
        // type code.
        value = type == varOleStr ? Variant::FromOleStr(text) : Variant(text);
        return;
    }
    case varString:
        value = Variant::FromAnsiString(StreamReadBytes(stream, ReadCount(stream)));
        return;
    default:
        InvalidVarType(type);
    }
}

void CreateBlobVariant(Variant &value, qint64 size)
{
    auto failed = [size]() {
        return Exception(QStringLiteral("Failed to allocate %1 bytes, only 0 bytes are available").arg(size));
    };
    // Impossible sizes are turned away before any allocation and raise the same error as a failed
    // one. In both cases value is left as it was.
    if (size < 0 || size > std::numeric_limits<qsizetype>::max() / 2)
        throw failed();
    try {
        // The bytes are uninitialised; the caller has to overwrite all of them before the content
        // means anything.
        value = Variant(QByteArray(size, Qt::Uninitialized));
    } catch (const std::bad_alloc &) {
        throw failed();
    }
}

void CreateBlobOleVariant(Variant &value, qint64 size)
{
    CreateBlobVariant(value, size);
}

quint32 BlobVariantHashCode(const Variant &value)
{
    // A result of 0 is also what every value that is not a byte array gets, so it does not
    // identify a content.
    if (!value.IsByteArray())
        return 0;
    const QByteArray bytes = value.ToByteArray();
    return Crc32c(static_cast<quint32>(bytes.size()), bytes.constData(), static_cast<quint32>(bytes.size()));
}

void SaveStreamToBlobVariant(QIODevice &stream, Variant &value)
{
    try {
        CreateBlobVariant(value, stream.size());
        // The whole stream is taken, wherever it stood on entry; after success it stands at the
        // end of the bytes read.
        if (!stream.seek(0))
            throw EStreamError(QStringLiteral("Stream read error"));
        QByteArray bytes = value.ToByteArray();
        // Letting go of the variant's array first means that data() need not make a detached copy
        // if the two share their storage.
        value = Variant::Null();
        StreamReadBuffer(stream, bytes.data(), bytes.size());
        value = Variant(bytes);
    } catch (const Exception &e) {
        // The partly filled array is dropped: after any failure caught here, allocation included,
        // the caller finds Null.
        value = Variant::Null();
        throw Exception(
            QStringLiteral("Could not read stream in SaveStreamToBlobVariant. Error returned: ") + e.Message());
    }
}

void CopyFromBlobVariantToStream(const Variant &value, QIODevice &stream)
{
    if (!value.IsByteArray())
        throw Exception(QStringLiteral("Variant is not a byte array in CopyFromBlobVariantToStream"));
    const QByteArray bytes = value.ToByteArray();
    try {
        StreamWriteBuffer(stream, bytes.constData(), bytes.size());
    } catch (const Exception &e) {
        throw Exception(
            QStringLiteral("Could not write stream in CopyFromBlobVariantToStream. Error returned: ") + e.Message());
    }
}

void CopyFromBlobVariantToStreamEx(const Variant &value, QIODevice &stream, bool compressed)
{
    if (!compressed) {
        CopyFromBlobVariantToStream(value, stream);
        return;
    }
    if (!value.IsByteArray())
        throw Exception(QStringLiteral("Variant is not a byte array in CopyFromBlobVariantToStream"));
    QByteArray bytes = value.ToByteArray();
    QBuffer memory(&bytes);
    memory.open(QIODevice::ReadOnly);
    // Errors from inflating pass on as they are, without the "Could not write stream" prefix that
    // the uncompressed path adds.
    InflateStream(memory, stream, -1);
}

void SaveBlobVariantToBlobVariantZipped(const Variant &value, Variant &zipped)
{
    // Null stays Null, so a missing value is not turned into a compressed empty one.
    if (value.IsNull()) {
        zipped = Variant::Null();
        return;
    }
    if (!value.IsByteArray())
        throw Exception(QStringLiteral("Variant is not a byte array in SaveBlobVariantToBlobVariantZipped"));
    const QByteArray bytes = value.ToByteArray();
    // compressBound gives the worst-case length, so compress2 cannot run out of room. compress2
    // then replaces size with the real length, which the truncation below relies on.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray packed(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
        reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    if (rc != Z_OK)
        throw Exception(QStringLiteral("Could not compress data: zlib error %1").arg(rc));
    packed.truncate(static_cast<qsizetype>(size));
    // The result is bare zlib data with no size in front: CopyFromBlobVariantToStreamEx can expand
    // it, whereas UnzipSizedStream expects eight size bytes first.
    zipped = Variant(packed);
}

void SaveBlobVariantToFile(const Variant &value, const QString &fileName)
{
    // Tested before the file is opened, so a value of the wrong type leaves an existing file
    // untouched.
    if (!value.IsByteArray())
        throw Exception(QStringLiteral("Variant is not a byte array in SaveBlobVariantToFile: type = ")
            + QString::number(value.VarType()));
    WriteWholeFile(fileName, value.ToByteArray(),
        QStringLiteral("Could not write stream in CopyFromBlobVariantToStream. Error returned: "));
}

void UnzipSizedStream(QIODevice &source, QIODevice &target, qint64 maxSize)
{
    const quint64 stated = StreamReadLE<quint64>(source);
    // The comparison is unsigned, with a negative maxSize counted as 0. A limit of 1000 admits a
    // stated 1000 and refuses 1001 before anything is inflated. Whatever passes fits in qint64, so
    // the cast below loses nothing.
    if (stated > quint64(std::max<qint64>(maxSize, 0)))
        throw EDecompressLimitError(
            QStringLiteral("Could not decompress data: the stated size of %1 bytes is more than the %2 bytes allowed")
                .arg(stated)
                .arg(maxSize));
    // The stated size is binding: InflateStream throws if the data come to more or fewer bytes.
    InflateStream(source, target, static_cast<qint64>(stated));
}

QByteArray InflateBytes(const QByteArray &zlibData, qint64 maxSize)
{
    // QBuffer wants a pointer to a modifiable array; this copy shares its data with the argument.
    QByteArray packed = zlibData;
    QBuffer source(&packed);
    source.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer target(&result);
    target.open(QIODevice::WriteOnly);
    // The -1 says that no exact size is known, so only maxSize limits the output, and a negative
    // maxSize means no limit. On an error the partial result is discarded with the local array.
    InflateStream(source, target, -1, maxSize);
    return result;
}

// Stores the length in bytes, then the units: "ab" becomes the count 4 followed by 61 00 62 00 in
// hexadecimal. ReadTextFromStream halves that count again.
void WriteTextToStream(QIODevice &stream, const QString &text)
{
    StreamWriteLE<qint32>(stream, StreamCount(text.size() * 2));
    WriteUtf16(stream, text);
}

QString ReadTextFromStream(QIODevice &stream)
{
    const qint32 bytes = ReadCount(stream);
    // An odd count is no UTF-16 text: its last byte would have nowhere to go.
    if (bytes % 2 != 0)
        throw EStreamError(QStringLiteral("Stream read error"));
    return ReadUtf16(stream, bytes / 2);
}

// Every line gets a CR LF, the last one too: "a\nb" is written as "a\r\nb\r\n", and an empty text
// gives an empty file.
void SaveTextToFile(const QString &fileName, const QString &text)
{
    QByteArray bytes;
    for (const QString &line : SplitTextLines(text))
        bytes += ToAnsiBytes(line) + "\r\n";
    WriteWholeFile(fileName, bytes, QString());
}

QStringList SplitTextLines(const QString &text)
{
    QString normalized = text;
    // The pair has to be replaced before the single CR; in the other order each CR LF would become
    // two line breaks.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // A closing line break ends the last line and does not start another: "a\n" gives one line and
    // "a\n\n" gives two, the second empty. Splitting an empty text yields one empty string, which
    // is removed so that it has no lines.
    if (normalized.isEmpty() || normalized.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

void SaveBytesToFile(const QString &fileName, const QByteArray &bytes)
{
    WriteWholeFile(fileName, bytes, QString());
}

void TextToBooleanVariant(const QString &text, const Variant &defaultValue, Variant &value)
{
    // Only the first character after trimming decides: "no" and "0.5" give false, "yes" and "10"
    // give true, and "off" gives the default.
    const QString trimmed = Trim(text);
    if (!trimmed.isEmpty() && QStringView(u"0FNfn").contains(trimmed[0]))
        value = Variant(false);
    else if (!trimmed.isEmpty() && QStringView(u"1TYty").contains(trimmed[0]))
        value = Variant(true);
    else
        value = defaultValue;
}

void TextToBooleanVariantEx(const QString &text, const Variant &defaultValue, const QStringList &trueWords,
    const QStringList &falseWords, Variant &value)
{
    // Here the whole word must match, unlike in TextToBooleanVariant. The list entries are
    // lower-cased for the comparison but not trimmed, so an entry with outer blanks never matches.
    const QString word = Trim(AsciiLowerCase(text));
    value = defaultValue;
    if (word.isEmpty())
        return;
    // The true words are searched first, so a word found in both lists counts as true.
    for (const QString &w : trueWords)
        if (AsciiLowerCase(w) == word) {
            value = Variant(true);
            return;
        }
    for (const QString &w : falseWords)
        if (AsciiLowerCase(w) == word) {
            value = Variant(false);
            return;
        }
}

QString BooleanVariantToYesNo(const Variant &value)
{
    if (value.IsNull())
        return QString();
    return value.ToBool() ? QStringLiteral("Yes") : QStringLiteral("No");
}

void TextToVariantOfType(const QString &text, quint16 varType, Variant &value)
{
    switch (varType) {
    case varNull:
        throw Exception(QStringLiteral("Can not determine string type (target type is NULL)"));
    case varSmallint:
    case varInteger:
    case varWord:
    case varLongWord:
    case varInt64:
    case 21: { // unsigned 64-bit
        qint64 number = 0, min = 0, max = 0;
        IntegerWidth(varType, min, max);
        // Parsing covers the full 64-bit range, so the type's own range is tested afterwards:
        // "70000" parses but exceeds the 65535 of varWord and throws.
        if (!TryStrToInt64(text, number) || number < min || number > max)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        // Type 21 has no variant of its own here and is stored as varInt64; its range from
        // IntegerWidth starts at 0, so "-1" is refused.
        value = Variant::FromInteger(varType == 21 ? quint16(varInt64) : varType, number);
        return;
    }
    case varDouble: {
        bool ok = false;
        const double d = Trim(text).toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        value = Variant(d);
        return;
    }
    case varOleStr:
        value = Variant::FromOleStr(Trim(text));
        return;
    case varString:
        value = Variant::FromAnsiString(ToAnsiBytes(Trim(text)));
        return;
    case varUString:
        value = Variant(Trim(text));
        return;
    case varBoolean:
        // Null as the default marks text that was not recognised, so "maybe" throws just as an
        // empty text does; value is then already Null.
        TextToBooleanVariant(text, Variant::Null(), value);
        if (value.IsNull())
            throw Exception(QStringLiteral("Can not convert empty string into a boolean value"));
        return;
    // Types that streams can carry, such as varDate, varCurrency, varSingle and varByte, also end
    // here, so a dictionary entry of such a type cannot be updated through SetValue with
    // AUpdateExisting.
    default:
        throw Exception(QStringLiteral("Can not convert string: invalid target var type (") + QString::number(varType)
            + QLatin1Char(')'));
    }
}

} // namespace bcv
