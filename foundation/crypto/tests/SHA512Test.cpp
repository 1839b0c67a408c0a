/*
 * Checks the text, stream, file and body forms of TSHA512 against the known digests of empty input
 * and of "abc". Most cases parse a digest text, pass it through one form and compare; the failing
 * cases also check the exact message. Hashing nothing gives a real digest, which is not the same
 * as the empty value.
 */
#include "foundation/crypto/SHA512.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bcv {
namespace {

const QString EmptyDigest = QStringLiteral("CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE"
                                           "47D0D13C5D85F2B0FF8318D2877EEC2F63B931BD47417A81A538327AF927DA3E");
const QString AbcDigest = QStringLiteral("DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
                                         "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F");

TEST(SHA512, TextFormReadsEitherCaseAndWritesUpperCase)
{
    TSHA512 value;
    // An empty text stands for the empty value in both directions.
    value.FromString(QString());
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_TRUE(value.AsString().isEmpty());

    value.FromString(AbcDigest.toLower());
    EXPECT_FALSE(value.IsEmpty());
    EXPECT_EQ(value.AsString(), AbcDigest);
    // Bytes follow the order of the text, so the leading digits DDAF are the first two bytes.
    EXPECT_EQ(value.Bytes().left(2), QByteArray("\xDD\xAF"));
    TSHA512 upper;
    upper.FromString(AbcDigest);
    EXPECT_TRUE(value.Equals(upper));
    upper.Clear();
    EXPECT_TRUE(upper.IsEmpty());

    const QString shortText = AbcDigest.left(127);
    // Full length, so that the length check passes and the bad last character is what gets
    // reported.
    const QString badText = AbcDigest.left(127) + QLatin1Char('g');
    const struct {
        QString text, message;
    } errors[] = {
        {shortText, QStringLiteral("Invalid SHA-512 hash code length 127 in value \"%1\"").arg(shortText)},
        {badText, QStringLiteral("Invalid SHA-512 hash code character: \"g\" in value \"%1\"").arg(badText)},
    };
    for (const auto &e : errors) {
        // Holds a digest beforehand, to show that a refused text leaves the old value whole.
        TSHA512 kept;
        kept.FromString(AbcDigest);
        try {
            kept.FromString(e.text);
            ADD_FAILURE() << "accepted " << qPrintable(e.text);
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), e.message);
        }
        EXPECT_EQ(kept.AsString(), AbcDigest);
    }
}

TEST(SHA512, StreamFormIsTheSixtyFourBytes)
{
    TSHA512 value;
    value.FromString(AbcDigest);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    value.SaveToStream(&buffer);
    EXPECT_EQ(buffer.size(), 64);
    buffer.seek(0);
    TSHA512 read;
    read.LoadFromStream(&buffer);
    EXPECT_TRUE(read == value);

    // From here only 63 of the 64 bytes remain.
    buffer.seek(1);
    try {
        read.LoadFromStream(&buffer);
        FAIL() << "short stream read";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream read error"));
    }
}

TEST(SHA512, DigestsOfFilesAndBodies)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString abc = dir.filePath(QStringLiteral("abc"));
    for (const auto &[path, content] : {std::pair {empty, QByteArray()}, std::pair {abc, QByteArray("abc")}}) {
        // Closed at the end of each round, which writes the content out before it is hashed.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    EXPECT_EQ(TSHA512::FromFilePathAsString(empty), EmptyDigest);
    // Blanks around the path are expected to be ignored.
    EXPECT_EQ(TSHA512::FromFilePathAsString(QStringLiteral(" ") + abc + QStringLiteral(" ")), AbcDigest);
    EXPECT_THROW(TSHA512::FromFilePathAsString(dir.filePath(QStringLiteral("missing"))), Exception);

    EXPECT_EQ(TSHA512::FromFileBodyAsString(Variant(QByteArray("abc"))), AbcDigest);
    // An empty body still has a digest, while Null is no byte array and must raise.
    EXPECT_EQ(TSHA512::FromFileBodyAsString(Variant(QByteArray())), EmptyDigest);
    try {
        TSHA512::FromFileBodyAsString(Variant::Null());
        FAIL() << "Null hashed";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(), QStringLiteral("Variant is not a byte array in TSHA512.FromFileBodyAsString: type = Null"));
    }
}

} // namespace
} // namespace bcv
