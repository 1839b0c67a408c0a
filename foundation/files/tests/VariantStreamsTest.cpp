/*
 * Fixes the binary form of variants in streams, the handling of byte-array variants (hashing, zlib
 * packing, copying to and from streams and files) and the conversion of text into typed variants.
 * Streams are in-memory QBuffers, so expected bytes are written as hex and damaged input is easy
 * to build. Many tests give wrong input and compare the exception text that MessageOf returns, or
 * its fixed beginning where the rest comes from a library. Others start a result variable with a
 * value, so that a null afterwards shows the call has reset it.
 */
#include "foundation/containers/StdHashRoutines.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/Convert.h"

#include "FilesTestSupport.h"

#include <QBuffer>
#include <limits>
#include <zlib.h>

namespace bcv {
namespace {

using test::MessageOf;

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray Streamed(const Variant &value)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QBuffer writes straight into the byte array, so the bytes are complete without closing it.
    buffer.open(QIODevice::WriteOnly);
    WriteVariantToStream(buffer, value);
    return bytes;
}

/// Reads one variant from the bytes; fails the test unless the whole input was consumed.
Variant ReadBack(const QByteArray &bytes)
{
    // QBuffer wants a pointer to a non-const array, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Variant value;
    ReadVariantFromStream(buffer, value);
    EXPECT_TRUE(buffer.atEnd());
    return value;
}

TEST(VariantStream, EachTypeStreamsByteExactAndReadsBack)
{
    // A type word comes first, low byte first, then the value: 0300 05000000 is type 3 with the
    // 32-bit value 5. Empty and null have the type word alone. Wide text has a count of
    // characters, so "Ab" is 0800, 02000000 and then 4100 6200; 8-bit text and byte arrays count
    // bytes. True is stored as ffff, and a byte array's type word 1120 is 0x2011, the array flag
    // plus the byte type.
    const struct {
        Variant Value;
        const char *Hex;
    } cases[] = {
        {Variant(), "0000"},
        {Variant::Null(), "0100"},
        {Variant::FromInteger(varSmallint, -2), "0200feff"},
        {Variant(qint32(5)), "030005000000"},
        {Variant::FromSingle(1.5f), "04000000c03f"},
        {Variant(1.5), "0500000000000000f83f"},
        {Variant(Currency::FromRaw(12345)), "06003930000000000000"},
        {Variant::FromDateTime(2.5), "07000000000000000440"},
        {Variant::FromOleStr(QStringLiteral("Ab")),
            "0800020000004100"
            "6200"},
        {Variant(true), "0b00ffff"},
        {Variant(false), "0b000000"},
        {Variant::FromInteger(varShortInt, -1), "1000ff"},
        {Variant::FromInteger(varByte, 200), "1100c8"},
        {Variant::FromInteger(varWord, 65535), "1200ffff"},
        {Variant::FromInteger(varLongWord, 4000000000LL),
            "1300"
            "00286bee"},
        {Variant(qint64(-2)), "1400feffffffffffffff"},
        {Variant::FromAnsiString("hi"), "0001020000006869"},
        {Variant(QString(QChar(0xE9))), "020101000000e900"},
        {Variant(QByteArray("\x01\x02\x03", 3)),
            "1120030000000"
            "10203"},
        {Variant(QByteArray()), "112000000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Variant::TypeName(c.Value.VarType()).toStdString());
        EXPECT_EQ(Streamed(c.Value), Hex(c.Hex));
        // Reads from the expected bytes, not from what was just written, so matching mistakes in
        // writer and reader can't cancel out.
        EXPECT_EQ(ReadBack(Hex(c.Hex)), c.Value);
    }
}

TEST(VariantStream, RefusesUnknownTypesAndNonByteArrays)
{
    Variant value(qint32(1));
    // 0320 is the word 0x2003, an array of integers. Only arrays of bytes have a stream form.
    EXPECT_EQ(MessageOf([&] { ReadBack(Hex("0320")); }),
        QStringLiteral("Cannot read the non-byte variant array to a stream"));
    EXPECT_TRUE(value.IsInteger());
    EXPECT_EQ(MessageOf([&] { ReadBack(Hex("0900")); }), QStringLiteral("Invalid var type: 9"));
}

TEST(VariantStream, TruncatedOrLyingCountsAreRefusedWithNullLeftBehind)
{
    // Each input promises more than it holds or has an impossible count. The result must be the
    // plain read error and not a failed huge allocation, so a count can't be trusted before the
    // data behind it is there.
    const char *streams[] = {
        "1120ffffff7f010203", // byte array claiming 2 GiB - 1 bytes, three present
        "1120ffffffff", // negative byte count
        "0800ffffff3f4100", // OLE text claiming 1 Gi characters
        "0001ffffff7f68", // 8-bit text claiming 2 GiB - 1 bytes
        "03000500", // integer cut short
        "01", // type word cut short
    };
    for (const char *hex : streams) {
        SCOPED_TRACE(hex);
        QByteArray bytes = Hex(hex);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // Starts with 7 so that the null below is the reader's doing: after a failure neither the
        // former value nor a partial one remains.
        Variant value(qint32(7));
        EXPECT_EQ(MessageOf([&] { ReadVariantFromStream(buffer, value); }), QStringLiteral("Stream read error"));
        EXPECT_TRUE(value.IsNull());
    }
}

TEST(VariantStream, LengthPrefixedTextRoundTripsAndRefusesOddCounts)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    WriteTextToStream(out, QStringLiteral("Hé"));
    // The prefix counts bytes, unlike the character count of wide text inside a variant: two
    // characters give 4.
    EXPECT_EQ(bytes, Hex("040000004800e900"));

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadTextFromStream(in), QStringLiteral("Hé"));

    // The three promised bytes are present, so the refusal is due to the odd count: UTF-16 units
    // take two bytes each.
    QByteArray odd = Hex("030000004800e9");
    QBuffer oddIn(&odd);
    oddIn.open(QIODevice::ReadOnly);
    EXPECT_EQ(MessageOf([&] { ReadTextFromStream(oddIn); }), QStringLiteral("Stream read error"));
}

TEST(BlobVariant, HashCodeIsSeededCrcOfTheBytesAndZeroForOtherKinds)
{
    EXPECT_EQ(BlobVariantHashCode(Variant::Null()), 0u);
    EXPECT_EQ(BlobVariantHashCode(Variant(qint32(5))), 0u);
    // The literal pins seed and polynomial together; a change to either would alter the hash.
    EXPECT_EQ(BlobVariantHashCode(Variant(QByteArray("abc"))), 0xDC65FFC4u);
    // Two separate arrays with equal content must agree, so the hash can't depend on the buffer's
    // address.
    EXPECT_EQ(BlobVariantHashCode(Variant(QByteArray("abc"))), BlobVariantHashCode(Variant(QByteArray("abc"))));
    EXPECT_NE(BlobVariantHashCode(Variant(QByteArray("abd"))), BlobVariantHashCode(Variant(QByteArray("abc"))));
}

TEST(BlobVariant, CreateRefusesImpossibleSizes)
{
    Variant value;
    CreateBlobVariant(value, 4);
    EXPECT_TRUE(value.IsByteArray());
    EXPECT_EQ(value.ToByteArray().size(), 4);
    // A negative size is refused with an exception that names the requested size.
    EXPECT_EQ(MessageOf([&] { CreateBlobVariant(value, -1); }),
        QStringLiteral("Failed to allocate -1 bytes, only 0 bytes are available"));
}

TEST(BlobVariant, ZippedFormIsZlibAtBestLevelAndRoundTrips)
{
    QByteArray raw;
    // The bytes 0 to 250 over and over, which is known content of 100000 bytes.
    for (int i = 0; i < 100000; ++i)
        raw += char(i % 251);
    Variant zipped;
    SaveBlobVariantToBlobVariantZipped(Variant(raw), zipped);
    const QByteArray packed = zipped.ToByteArray();
    // Two header bytes and a four-byte checksum are the least the checks below index into, so stop
    // here if they are missing.
    ASSERT_GE(packed.size(), 6);
    // RFC 1950: CMF 0x78 (deflate, 32 KiB window), FLG 0xDA (best compression, check bits).
    EXPECT_EQ(uchar(packed[0]), 0x78);
    EXPECT_EQ(uchar(packed[1]), 0xDA);
    // The inner call with a null pointer returns Adler-32's starting value, as zlib defines it.
    const quint32 adler
        = quint32(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(raw.constData()), uInt(raw.size())));
    // The checksum ends the data with its high byte first. Hex output drops leading zeros, so it
    // is padded to eight digits; without that, a small checksum would give fewer than four bytes.
    EXPECT_EQ(packed.right(4), QByteArray::fromHex(QByteArray::number(adler, 16).rightJustified(8, '0')));

    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    // The final true asks for the data to be inflated on the way to the target.
    CopyFromBlobVariantToStreamEx(zipped, target, true);
    EXPECT_EQ(out, raw);

    // Begins as an integer to show that null input overwrites the result with null instead of
    // leaving it alone or packing an empty array.
    Variant nullZipped(qint32(1));
    SaveBlobVariantToBlobVariantZipped(Variant::Null(), nullZipped);
    EXPECT_TRUE(nullZipped.IsNull());
    EXPECT_EQ(MessageOf([&] { SaveBlobVariantToBlobVariantZipped(Variant(qint32(1)), nullZipped); }),
        QStringLiteral("Variant is not a byte array in SaveBlobVariantToBlobVariantZipped"));
}

TEST(BlobVariant, DamagedZlibDataIsRefused)
{
    Variant zipped;
    SaveBlobVariantToBlobVariantZipped(Variant(QByteArray(5000, 'a')), zipped);
    QByteArray damaged = zipped.ToByteArray();
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0xFF); // Adler-32 no longer fits
    // Removes the four checksum bytes and one byte of compressed data, so the stream ends before
    // the inflater is finished.
    const QByteArray cut = zipped.ToByteArray().left(zipped.ToByteArray().size() - 5);
    // Three kinds of damage: a checksum that doesn't fit, a stream cut short, and data without a
    // zlib header. Only the common beginning of the message is compared, since the reason behind
    // it may differ.
    for (const QByteArray &bad : {damaged, cut, QByteArray("plain text")}) {
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        EXPECT_TRUE(MessageOf([&] {
            CopyFromBlobVariantToStreamEx(Variant(bad), target, true);
        }).startsWith(QStringLiteral("Could not decompress data: ")));
    }
}

// Builds input for UnzipSizedStream: the size in eight bytes, low byte first, followed by the zlib
// data. The size is written as given and not taken from raw, so tests can state a wrong one. For
// example, 1000 is 0x3E8 and starts with E8 03, then six zero bytes.
QByteArray SizedStream(quint64 statedSize, const QByteArray &raw)
{
    Variant zipped;
    SaveBlobVariantToBlobVariantZipped(Variant(raw), zipped);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    for (int i = 0; i < 8; ++i)
        bytes += char((statedSize >> (8 * i)) & 0xFF);
    return bytes + zipped.ToByteArray();
}

TEST(UnzipSizedStream, InflatesToTheStatedSizeAndLeavesTheSourceAfterTheData)
{
    const QByteArray raw(300000, 'q');
    // The four extra bytes stand for whatever follows in a larger stream. They must still be
    // unread afterwards, so input read ahead while inflating has to be given back.
    QByteArray source = SizedStream(raw.size(), raw) + "tail";
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    UnzipSizedStream(in, target);
    EXPECT_EQ(out, raw);
    EXPECT_EQ(in.readAll(), QByteArray("tail"));
}

TEST(UnzipSizedStream, RefusesDataThatInflateToAnotherSize)
{
    const QByteArray raw(300000, 'q');
    // One size far too small and one too large by a single byte. The first must stop the output
    // early; the second is noticed only when the data end at 300000 of 300001 bytes.
    for (quint64 stated : {quint64(1000), quint64(raw.size() + 1)}) {
        QByteArray source = SizedStream(stated, raw);
        QBuffer in(&source);
        in.open(QIODevice::ReadOnly);
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        EXPECT_TRUE(
            MessageOf([&] { UnzipSizedStream(in, target); }).startsWith(QStringLiteral("Could not decompress data: ")));
        EXPECT_LE(out.size(), qsizetype(stated)); // never more than stated reaches the target
    }
}

TEST(UnzipSizedStream, RefusesAStatedSizeAboveTheLimitBeforeInflating)
{
    const QByteArray raw(1000, 'q');
    // The data are a harmless 1000 bytes in each case, so the refusal rests on the stated size
    // alone. 5 << 30 is 5368709120. The second size is 1000 + 7 * 4294967296 = 30064772072, which
    // would pass as 1000 if cut to 32 bits. The third exceeds its limit by one.
    const struct {
        const char *Name;
        quint64 Stated;
        qint64 Limit;
        QString Message;
    } cases[] = {
        {"5 GB", quint64(5) << 30, kMaxUnzipSizedStreamBytes,
            QStringLiteral("Could not decompress data: the stated size of 5368709120 bytes is more than the "
                           "1073741824 bytes allowed")},
        // The high half counts: this is no 1000-byte stream.
        {"high bits set", quint64(raw.size()) | (quint64(7) << 32), kMaxUnzipSizedStreamBytes,
            QStringLiteral("Could not decompress data: the stated size of 30064772072 bytes is more than the "
                           "1073741824 bytes allowed")},
        {"a smaller limit", quint64(raw.size()), 999,
            QStringLiteral("Could not decompress data: the stated size of 1000 bytes is more than the 999 bytes "
                           "allowed")},
    };
    for (const auto &c : cases) {
        QByteArray source = SizedStream(c.Stated, raw);
        QBuffer in(&source);
        in.open(QIODevice::ReadOnly);
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        EXPECT_EQ(MessageOf([&] { UnzipSizedStream(in, target, c.Limit); }), c.Message) << c.Name;
        // An empty target shows that the check comes before the first output, not after the limit
        // has been reached.
        EXPECT_TRUE(out.isEmpty()) << c.Name;
    }
}

TEST(BlobVariant, StreamCopiesReportTheirFailures)
{
    QByteArray source("0123456789");
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    // Moves away from the start on purpose: the save must rewind by itself and not take just
    // "456789".
    in.seek(4);
    Variant value;
    SaveStreamToBlobVariant(in, value);
    EXPECT_EQ(value.ToByteArray(), source); // from position 0

    QBuffer writeOnly;
    writeOnly.open(QIODevice::WriteOnly);
    // Gives the buffer three bytes, so there is something to read and the attempt can fail.
    writeOnly.write("abc");
    EXPECT_TRUE(MessageOf([&] {
        SaveStreamToBlobVariant(writeOnly, value);
    }).startsWith(QStringLiteral("Could not read stream in SaveStreamToBlobVariant. Error returned: ")));
    // The ten bytes from the successful save are gone; a failed read doesn't leave old content
    // behind.
    EXPECT_TRUE(value.IsNull());

    EXPECT_EQ(MessageOf([&] { CopyFromBlobVariantToStream(Variant::Null(), writeOnly); }),
        QStringLiteral("Variant is not a byte array in CopyFromBlobVariantToStream"));
    QBuffer readOnly(&source);
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_TRUE(MessageOf([&] {
        CopyFromBlobVariantToStream(Variant(QByteArray("x")), readOnly);
    }).startsWith(QStringLiteral("Could not write stream in CopyFromBlobVariantToStream. Error returned: ")));
}

TEST(BlobVariant, SavesToFilesAndNamesTheWrongType)
{
    test::ScratchFolder folder;
    const QString name = folder.Path(QStringLiteral("blob.bin"));
    // Longer than the new content on purpose: if the file were overwritten without being emptied,
    // the old tail would remain behind "new".
    folder.Write(QStringLiteral("blob.bin"), "old content that is longer");
    SaveBlobVariantToFile(Variant(QByteArray("new")), name);
    EXPECT_EQ(test::ScratchFolder::Read(name), QByteArray("new"));
    EXPECT_EQ(MessageOf([&] { SaveBlobVariantToFile(Variant(qint32(1)), name); }),
        QStringLiteral("Variant is not a byte array in SaveBlobVariantToFile: type = 3"));
    // Missing parent folders aren't created. The test asks just for some message, as its wording
    // isn't fixed here.
    EXPECT_FALSE(MessageOf([&] {
        SaveBlobVariantToFile(Variant(QByteArray("x")), folder.Path(QStringLiteral("no/such/file")));
    }).isEmpty());

    SaveTextToFile(name, QStringLiteral("one\ntwo\r\nthree"));
    // Single line feeds become CR LF, an existing CR LF isn't doubled, and the last line gets an
    // ending although the text had none.
    EXPECT_EQ(test::ScratchFolder::Read(name), QByteArray("one\r\ntwo\r\nthree\r\n"));
}

TEST(TextToVariant, BooleansByFirstCharacterOrWordList)
{
    const Variant def = Variant::Null();
    // After trimming, the first character decides, so "Yesterday" is true and "Nope" false. Blank
    // text and other first letters give the caller's default, which is null here.
    const struct {
        const char *Text;
        Variant Expected;
    } cases[] = {
        {"Yesterday", Variant(true)},
        {"Nope", Variant(false)},
        {"  t", Variant(true)},
        {"0", Variant(false)},
        {"", def},
        {"   ", def},
        {"maybe", def},
    };
    for (const auto &c : cases) {
        Variant value;
        TextToBooleanVariant(QString::fromUtf8(c.Text), def, value);
        EXPECT_EQ(value, c.Expected) << c.Text;
    }

    // With word lists the whole trimmed word must match, ignoring case. The given lists replace
    // the built-in rule, so "yes" isn't recognised below.
    const QStringList yes {QStringLiteral("Ja"), QStringLiteral("oui")}, no {QStringLiteral("Nein")};
    Variant value;
    TextToBooleanVariantEx(QStringLiteral(" JA "), def, yes, no, value);
    EXPECT_EQ(value, Variant(true));
    TextToBooleanVariantEx(QStringLiteral("nein"), def, yes, no, value);
    EXPECT_EQ(value, Variant(false));
    TextToBooleanVariantEx(QStringLiteral("yes"), def, yes, no, value);
    // The variable held false from the call before, so the null shows that the default is written
    // and not skipped.
    EXPECT_TRUE(value.IsNull());

    EXPECT_EQ(BooleanVariantToYesNo(Variant(true)), QStringLiteral("Yes"));
    EXPECT_EQ(BooleanVariantToYesNo(Variant(false)), QStringLiteral("No"));
    // Null gives empty text, which keeps "unknown" apart from "No".
    EXPECT_EQ(BooleanVariantToYesNo(Variant::Null()), QString());
}

TEST(TextToVariant, EachTypeParsesByItsOwnWidth)
{
    // Mostly the outermost values each type accepts, to show that the limits themselves are
    // allowed. Text types keep their own variant type but lose the outer blanks. Type 21 yields a
    // qint64 variant.
    const struct {
        const char *Text;
        quint16 Type;
        Variant Expected;
    } good[] = {
        {" 12 ", varOleStr, Variant::FromOleStr(QStringLiteral("12"))},
        {" 12 ", varUString, Variant(QStringLiteral("12"))},
        {" 12 ", varString, Variant::FromAnsiString("12")},
        {"-32768", varSmallint, Variant::FromInteger(varSmallint, -32768)},
        {"65535", varWord, Variant::FromInteger(varWord, 65535)},
        {"4294967295", varLongWord, Variant::FromInteger(varLongWord, 4294967295LL)},
        {"-2147483648", varInteger, Variant(std::numeric_limits<qint32>::min())},
        {"9223372036854775807", varInt64, Variant(std::numeric_limits<qint64>::max())},
        {"9223372036854775807", 21, Variant(std::numeric_limits<qint64>::max())},
        {"1.5", varDouble, Variant(1.5)},
        {"yes", varBoolean, Variant(true)},
    };
    for (const auto &c : good) {
        Variant value;
        TextToVariantOfType(QString::fromUtf8(c.Text), c.Type, value);
        EXPECT_EQ(value, c.Expected) << c.Text << " as " << c.Type;
    }

    // Values outside a type's range are refused, not wrapped: 40000 fits 32 bits but exceeds
    // 32767, and cutting it to 16 bits would give -25536. Type 21 takes no negative numbers,
    // unlike varInt64. A decimal comma isn't accepted, and varCurrency has a stream form but no
    // conversion from text.
    const struct {
        const char *Text;
        quint16 Type;
        const char *Message;
    } bad[] = {
        {"40000", varSmallint, "'40000' is not a valid integer value"},
        {"3000000000", varInteger, "'3000000000' is not a valid integer value"},
        {"-1", varLongWord, "'-1' is not a valid integer value"},
        {"70000", varWord, "'70000' is not a valid integer value"},
        {"-1", 21, "'-1' is not a valid integer value"},
        {"abc", varInt64, "'abc' is not a valid integer value"},
        {"1,5", varDouble, "'1,5' is not a valid floating point value"},
        {"x", varBoolean, "Can not convert empty string into a boolean value"},
        {"x", varNull, "Can not determine string type (target type is NULL)"},
        {"1", varCurrency, "Can not convert string: invalid target var type (6)"},
    };
    for (const auto &c : bad) {
        Variant value;
        EXPECT_EQ(MessageOf([&] { TextToVariantOfType(QString::fromUtf8(c.Text), c.Type, value); }),
            QString::fromUtf8(c.Message));
    }
}

} // namespace
} // namespace bcv
