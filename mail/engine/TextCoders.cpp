/*
 * Turns bytes into Base64 text and form-style link text back into plain characters.
 * Base64EncodeStream only fetches the bytes and leaves the coding to Base64EncodeBytes, which
 * sizes its output beforehand with Base64EncodedLength. UrlDecode works alone, in one pass from
 * left to right.
 */
#include "mail/engine/TextCoders.h"

#include "foundation/files/StreamIo.h"

#include <QBuffer>

namespace bcv {

namespace {

const char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives 0 to 15, or -1 for anything that is not a hexadecimal digit; UrlDecode relies on the
// negative value to tell a real code from a stray "%".
int HexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

qint64 Base64EncodedLength(qint64 ACount)
{
    // The division must come before the multiplication, as it rounds up to whole groups of three:
    // 4 bytes give 6 / 3 * 4 = 8 characters.
    return (ACount + 2) / 3 * 4;
}

void Base64EncodeBytes(const char *AData, qint64 ACount, QString &AText)
{
    AText.clear();
    if (ACount <= 0)
        return;
    // The writes below go through a bare pointer without a bounds check, so this length must match
    // exactly what the loop and the padding write.
    AText.resize(Base64EncodedLength(ACount));
    QChar *out = AText.data();
    // Unsigned, because a plain char may be negative from 0x80 up and the shifts would then give
    // negative alphabet indexes.
    const auto *in = reinterpret_cast<const unsigned char *>(AData);
    qint64 i = 0;
    // Three bytes make four 6-bit indexes: "Man" (4D 61 6E) gives 19, 22, 5, 46, which is "TWFu".
    for (; i + 3 <= ACount; i += 3) {
        *out++ = QLatin1Char(Base64Alphabet[in[i] >> 2]);
        *out++ = QLatin1Char(Base64Alphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)]);
        *out++ = QLatin1Char(Base64Alphabet[((in[i + 1] & 15) << 2) | (in[i + 2] >> 6)]);
        *out++ = QLatin1Char(Base64Alphabet[in[i + 2] & 63]);
    }
    const qint64 rest = ACount - i;
    // The missing low bits are filled with zeros and "=" completes the group: "M" gives "TQ==",
    // "Ma" gives "TWE=".
    if (rest == 1) {
        *out++ = QLatin1Char(Base64Alphabet[in[i] >> 2]);
        *out++ = QLatin1Char(Base64Alphabet[(in[i] & 3) << 4]);
        *out++ = QLatin1Char('=');
        *out++ = QLatin1Char('=');
    } else if (rest == 2) {
        *out++ = QLatin1Char(Base64Alphabet[in[i] >> 2]);
        *out++ = QLatin1Char(Base64Alphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)]);
        *out++ = QLatin1Char(Base64Alphabet[(in[i + 1] & 15) << 2]);
        *out++ = QLatin1Char('=');
    }
}

void Base64EncodeStream(QIODevice &AStream, QString &AText)
{
    // A memory buffer already holds all its bytes, so they are encoded in place instead of being
    // read into a second array.
    if (auto *buffer = qobject_cast<QBuffer *>(&AStream)) {
        const QByteArray &bytes = buffer->data();
        buffer->seek(0);
        Base64EncodeBytes(bytes.constData(), bytes.size(), AText);
        return;
    }
    AStream.seek(0);
    const QByteArray bytes = StreamReadBytes(AStream, AStream.size());
    Base64EncodeBytes(bytes.constData(), bytes.size(), AText);
}

QString UrlDecode(const QString &AText)
{
    QString result;
    result.reserve(AText.size());
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        if (c == QLatin1Char('+')) {
            result.append(QLatin1Char(' '));
        } else if (c == QLatin1Char('%')) {
            if (i + 2 >= n) {
                // Too short for a code: keep the "%" and drop the one character after it.
                result.append(c);
                i = n;
                break;
            }
            const int hi = HexValue(AText.at(i + 1).unicode());
            const int lo = HexValue(AText.at(i + 2).unicode());
            if (hi < 0 || lo < 0) {
                // Only the "%" is consumed; the characters after it go through the loop as usual,
                // so "%+1" becomes "% 1".
                result.append(c);
                continue;
            }
            // One code makes one character from 0 to 255: "%41" gives 4 * 16 + 1 = 65, "A". The
            // loop's own step then passes the "%", and the two added below pass the digits.
            result.append(QChar(char16_t(hi * 16 + lo)));
            i += 2;
        } else {
            result.append(c);
        }
    }
    return result;
}

} // namespace bcv
