/*
 * Checks the text coders against fixed strings, against Qt's own Base64 and by round trip. B64
 * wraps the byte encoder so that the cases can compare plain return values; the stream cases call
 * their encoder directly.
 */
#include "mail/engine/TextCoders.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

QString B64(const QByteArray &bytes)
{
    QString text;
    Base64EncodeBytes(bytes.constData(), bytes.size(), text);
    return text;
}

} // namespace

TEST(TextCoders, Base64PadsAndMatchesQt)
{
    EXPECT_EQ(B64("abc"), QStringLiteral("YWJj"));
    EXPECT_EQ(B64("ab"), QStringLiteral("YWI="));
    EXPECT_EQ(B64("a"), QStringLiteral("YQ=="));
    EXPECT_EQ(B64(""), QString());
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // Lengths 1, 2 and 3 leave two, one and no padding characters, and 0 covers empty input.
    for (int n : {0, 1, 2, 3, 100, 256}) {
        const QString text = B64(all.left(n));
        EXPECT_EQ(text, QString::fromLatin1(all.left(n).toBase64()));
        EXPECT_EQ(text.size(), Base64EncodedLength(n));
    }
}

TEST(TextCoders, Base64StreamRewindsBufferAndFile)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The stream is left at byte 5, yet all 8 bytes are expected, so encoding has to start from
    // the beginning.
    buffer.seek(5);
    QString text;
    Base64EncodeStream(buffer, text);
    EXPECT_EQ(text, QString::fromLatin1(bytes.toBase64()));

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(bytes);
    // The text still holds the first result, so the encoder must replace it, not append.
    Base64EncodeStream(file, text);
    EXPECT_EQ(text, QString::fromLatin1(bytes.toBase64()));
}

TEST(TextCoders, UrlEncodeAndDecode)
{
    EXPECT_EQ(UrlEncode(QStringLiteral("a b/c")), QStringLiteral("a+b%2Fc"));
    EXPECT_EQ(UrlEncode(QStringLiteral("Az09_*-.+=")), QStringLiteral("Az09_*-.%2B%3D"));
    // One byte per character: U+00E9 gives %E9, not the UTF-8 pair %C3%A9.
    EXPECT_EQ(UrlEncode(QStringLiteral("\u00e9")), QStringLiteral("%E9"));

    QString all;
    for (int i = 1; i < 256; ++i)
        all.append(QChar(i));
    EXPECT_EQ(UrlDecode(UrlEncode(all)), all);

    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"a+b%2fc%2F", "a b/c/"}, {"50%4", "50%"}, // "%" and one digit at the end: the digit is dropped
        {"50%", "50%"}, {"%zz1", "%zz1"}, // not hexadecimal: left as it is
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrlDecode(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}
