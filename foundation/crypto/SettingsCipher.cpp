/*
 * Turns settings secrets and invitation bodies into printable text and back. A settings string
 * passes through ANSI bytes, Blowfish and hexadecimal; decryption takes the same steps in reverse
 * and trims the result. The Blowfish key is looked up anew at each call, so a changed key takes
 * effect at once, and texts stored under the former key no longer decipher to their values.
 * Invitations use no key: their UTF-16LE bytes are deflated and spelled in six-bit characters. The
 * AES reader at the end stands apart and takes its key from the caller.
 */
#include "foundation/crypto/SettingsCipher.h"

#include "foundation/core/AnsiText.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/LibCryptoRoutines.h"

#include <QStringList>
#include <QUuid>
#include <memory>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zlib.h>

namespace bcv {

namespace {

// The one place of the default: changing it makes every stored text unreadable.
constexpr char DefaultSettingsCipherKey[] = "{7C4D8A12-96E3-4B05-A1F7-3E58C02B6D94}";
constexpr char SettingsCipherKeyVariable[] = "BCV_SETTINGS_CIPHER_KEY";

std::mutex KeyMutex;
QByteArray ConfiguredKey; // guarded by KeyMutex; empty: none

// The key text of a GUID in any of its usual forms, or empty when it is none.
QByteArray NormalisedKeyText(const QString &key)
{
    // A null QUuid stands both for text that does not parse and for the GUID of zeros, so neither
    // is accepted as a key.
    const QUuid uuid = QUuid::fromString(QStringView(key).trimmed());
    if (uuid.isNull())
        return {};
    // The cipher is keyed from these characters, not from the GUID's 16 bytes, so spelling
    // matters: one fixed form makes "7c4d…" without braces and "{7C4D…}" the same key.
    return uuid.toString(QUuid::WithBraces).toUpper().toLatin1();
}

QString NotAGuidMessage(const QString &where)
{
    return QStringLiteral("The settings cipher key %1 is not a GUID of the form "
                          "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}; correct it or remove it to use the default key.")
        .arg(where);
}

int HexValue(QChar c)
{
    // Compares UTF-16 code units, so digits of other scripts give -1 as well.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QString TrimControls(const QString &text)
{
    // Control characters such as NUL go too, which QString::trimmed would keep. For a text of
    // nothing but blanks the first loop meets last, and the result is empty.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

// The invitation alphabet: the Base64 characters, in Base64's order.
constexpr char SixBitAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SixBitValue(char16_t c)
{
    // Must stay the exact inverse of SixBitAlphabet: letters give 0 to 51, digits 52 to 61. A
    // Base64 "=" gives -1, so the decoder skips it.
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

QString EncodeSixBitText(const QByteArray &bytes)
{
    QString result;
    // Rounds up to whole characters: 1 byte needs (8 + 5) / 6 = 2, 3 bytes need 29 / 6 = 4.
    result.reserve((bytes.size() * 8 + 5) / 6);
    quint32 bits = 0;
    int count = 0;
    for (char b : bytes) {
        // At most 4 bits wait here before a byte comes in. Bits already written stay above count,
        // where the 0x3F mask hides them until they are shifted out.
        bits = (bits << 8) | quint8(b);
        count += 8;
        while (count >= 6) {
            count -= 6;
            result.append(QLatin1Char(SixBitAlphabet[(bits >> count) & 0x3F]));
        }
    }
    // The 2 or 4 bits left over are filled with zeros on the right and no "=" follows. The byte
    // 0x4D gives 010011 and 01, the latter widened to 010000: "TQ".
    if (count > 0)
        result.append(QLatin1Char(SixBitAlphabet[(bits << (6 - count)) & 0x3F]));
    return result;
}

QByteArray DecodeSixBitText(const QString &text)
{
    QByteArray result;
    quint32 bits = 0;
    int count = 0;
    for (QChar c : text) {
        const int v = SixBitValue(c.unicode());
        // Skipping other characters lets a body broken by BreakIntoEvenLines decode unchanged.
        if (v < 0)
            continue;
        bits = (bits << 6) | quint32(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            result.append(char((bits >> count) & 0xFF));
        }
    }
    // Fewer than 8 remaining bits are the encoder's zero fill and are dropped: "TQ" holds 12 bits,
    // giving 0x4D and 4 unused ones.
    return result;
}

QByteArray ZCompress(const QByteArray &bytes, int level)
{
    // compressBound is the worst case, so the output always has room. compress2 takes size as the
    // capacity and returns the real length in it, which the truncation needs.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
            uLong(bytes.size()), level)
        != Z_OK)
        throw Exception(QStringLiteral("Failed to compress data"));
    out.truncate(qsizetype(size));
    return out;
}

// Inflates a zlib stream; false when it is damaged or unpacks to more than maxSize bytes, which is
// found out before more than one chunk beyond the limit is held.
bool ZDecompress(const QByteArray &bytes, QByteArray &out, qsizetype maxSize)
{
    // Zeroed allocator fields make zlib use its own default allocation.
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    out.clear();
    char chunk[16384];
    int status;
    // Goes on while input is left or the chunk came out full, since a full chunk may mean more
    // output is pending. A stream cut short ends the loop with Z_OK, which counts as failure
    // below.
    do {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        if (out.size() > maxSize) {
            // Overrides even Z_STREAM_END, so a stream that ends just past the limit is refused
            // too.
            status = Z_DATA_ERROR;
            break;
        }
    } while (status != Z_STREAM_END && (stream.avail_in > 0 || stream.avail_out == 0));
    // Reached from both breaks as well, so the inflate state is released whatever the outcome.
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        out.clear();
    return status == Z_STREAM_END;
}

} // namespace

// ---- Application key ------------------------------------------------------------------------

QByteArray SettingsCipherKey()
{
    // A blank variable counts as unset. A malformed one raises instead of falling through to
    // another key, under which the stored texts would come out wrong.
    const QString fromEnvironment = qEnvironmentVariable(SettingsCipherKeyVariable);
    if (!fromEnvironment.trimmed().isEmpty()) {
        QByteArray key = NormalisedKeyText(fromEnvironment);
        if (key.isEmpty())
            throw Exception(NotAGuidMessage(
                QStringLiteral("in the environment variable %1").arg(QLatin1String(SettingsCipherKeyVariable))));
        return key;
    }
    {
        // The copy to return is made while the lock is still held.
        std::lock_guard lock(KeyMutex);
        if (!ConfiguredKey.isEmpty())
            return ConfiguredKey;
    }
    return QByteArray(DefaultSettingsCipherKey);
}

void SetSettingsCipherKey(const QString &key)
{
    // Stays empty for a blank key, which SettingsCipherKey takes as none configured. The check
    // comes before the assignment, so a refused text leaves the former key in place.
    QByteArray text;
    if (!key.trimmed().isEmpty()) {
        text = NormalisedKeyText(key);
        if (text.isEmpty())
            throw Exception(NotAGuidMessage(QStringLiteral("in the program settings")));
    }
    std::lock_guard lock(KeyMutex);
    ConfiguredKey = text;
}

// ---- Settings strings -----------------------------------------------------------------------

QString EncryptSettingsString(const QString &value)
{
    return BytesToHexText(BlowfishEncodeText(SettingsCipherKey(), ToAnsiBytes(value)));
}

QString DecryptSettingsString(const QString &text)
{
    return TrimControls(FromAnsiBytes(BlowfishDecodeText(SettingsCipherKey(), HexTextToBytes(text))));
}

bool TryDecryptSettingsString(const QString &text, QString &value)
{
    // Bytes go to a local first, so value changes only after the whole text has been read. True
    // means well-formed hexadecimal, not the right key: Blowfish has no check of its own.
    QByteArray bytes;
    if (!TryHexTextToBytes(text, bytes))
        return false;
    value = TrimControls(FromAnsiBytes(BlowfishDecodeText(SettingsCipherKey(), bytes)));
    return true;
}

QString BytesToHexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray HexTextToBytes(const QString &text)
{
    QByteArray result;
    result.reserve(text.size() / 2);
    bool prefixSeen = false;
    // High nibble waiting for its partner; -1 when none waits.
    int high = -1;
    for (QChar c : text) {
        const QChar upper = c.unicode() >= 'a' && c.unicode() <= 'z' ? QChar(c.unicode() - 32) : c;
        if (upper == QLatin1Char('X') || upper == QLatin1Char('$')) {
            // In "0x4A" the "0" is first taken as a nibble; the "x" then discards it, and 4A gives
            // the single byte 0x4A. Later markers are skipped like other non-digits.
            if (!prefixSeen) {
                prefixSeen = true;
                result.clear();
                high = -1;
            }
            continue;
        }
        const int v = HexValue(upper);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            result.append(char((high << 4) | v));
            high = -1;
        }
    }
    return result;
}

bool TryHexTextToBytes(const QString &text, QByteArray &bytes)
{
    QStringView view = QStringView(text).trimmed();
    if (view.startsWith(QLatin1Char('$')))
        view = view.mid(1);
    else if (view.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        view = view.mid(2);
    QByteArray result;
    result.reserve(view.size() / 2);
    int high = -1;
    for (QChar c : view) {
        const int v = HexValue(c);
        if (v < 0) {
            // The waiting nibble survives a separator, so "4-A" still reads as 0x4A.
            if (c.unicode() <= 32 || c == QLatin1Char('-'))
                continue;
            return false;
        }
        if (high < 0) {
            high = v;
        } else {
            result.append(char((high << 4) | v));
            high = -1;
        }
    }
    // An odd number of digits is refused, and bytes is written only after this check. An empty
    // text passes and gives no bytes.
    if (high >= 0)
        return false;
    bytes = result;
    return true;
}

QByteArray BlowfishEncodeText(const QByteArray &keyText, const QByteArray &bytes)
{
    // A new cipher for each call starts from the vector InitKey derives. Chaining state would
    // carry over in a shared one, and equal values would no longer give equal texts.
    TCipher_Blowfish cipher;
    cipher.InitKey(keyText, nullptr);
    return cipher.EncodeAnsiString(bytes);
}

QByteArray BlowfishDecodeText(const QByteArray &keyText, const QByteArray &bytes)
{
    TCipher_Blowfish cipher;
    cipher.InitKey(keyText, nullptr);
    return cipher.DecodeAnsiString(bytes);
}

// ---- Invitation bodies ----------------------------------------------------------------------

QString EncodeInvitationText(const QString &text)
{
    QByteArray utf16;
    utf16.reserve(text.size() * 2);
    for (QChar c : text) {
        // Low byte first on every platform: "|" becomes 7C 00.
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    return EncodeSixBitText(ZCompress(utf16, Z_DEFAULT_COMPRESSION));
}

bool DecodeInvitationText(const QString &body, QString &text)
{
    QByteArray utf16;
    if (!ZDecompress(DecodeSixBitText(body), utf16, MaxInvitationTextBytes) || utf16.size() % 2 != 0)
        return false;
    QString result(utf16.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < result.size(); ++i) {
        // The quint8 casts keep bytes from 0x80 up from being sign-extended into the other half.
        const char16_t c = char16_t(quint8(utf16[2 * i]) | (quint8(utf16[2 * i + 1]) << 8));
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-' || c == '|';
        if (!allowed)
            return false;
        // Characters collect in a local result, so a refused body leaves text untouched.
        result[i] = QChar(c);
    }
    text = result;
    return true;
}

QString BreakIntoEvenLines(const QString &text)
{
    const qsizetype length = text.size();
    qsizetype lineLength = 30;
    const auto lineCount = [&] { return length / lineLength + (length % lineLength ? 1 : 0); };
    qsizetype count = lineCount();
    // Grow the lines until the last one is not a stub of 1 to 9 characters.
    while (count > 1) {
        // With 65 characters, widths 30, 31 and 32 leave last lines of 5, 3 and 1; width 33 gives
        // lines of 33 and 32. The loop ends at a single line at the latest, and an empty text has
        // none.
        const qsizetype last = length - (count - 1) * lineLength;
        if (last >= 10)
            break;
        ++lineLength;
        count = lineCount();
    }
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i)
        lines.append(text.mid(i * lineLength, lineLength));
    return lines.join(QLatin1String("\r\n"));
}

QByteArray ZCompressBytes(const QByteArray &bytes)
{
    return ZCompress(bytes, Z_BEST_COMPRESSION);
}

// ---- AES values -----------------------------------------------------------------------------

QString DecryptBytesToText(const QByteArray &cipherBytes, const QByteArray &keyBytes)
{
    // Checked before the empty value, so a short key raises even when there is nothing to
    // decipher.
    if (keyBytes.size() < 8)
        throw Exception(QStringLiteral("Encryption key too short"));
    if (cipherBytes.isEmpty())
        return QString();

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (!EVP_Digest(keyBytes.constData(), size_t(keyBytes.size()), digest, &digestSize, EVP_sha256(), nullptr))
        throw Exception(QStringLiteral("Failed to decrypt stream"));
    const unsigned char vector[16] = {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // EVP_DecryptUpdate may write up to one block more than it is given.
    QByteArray frame(cipherBytes.size() + 16, Qt::Uninitialized);
    int written = 0, last = 0;
    // An AES-128 key is the first 16 bytes of a SHA-2 digest, as the stored values were made.
    const bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, digest, vector)
        && EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(frame.data()), &written,
            reinterpret_cast<const unsigned char *>(cipherBytes.constData()), int(cipherBytes.size()))
        && EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(frame.data()) + written, &last);
    // Done before ok is tested, so the key material is overwritten on success and failure alike.
    OPENSSL_cleanse(digest, sizeof digest);
    if (!ok) {
        OPENSSL_cleanse(frame.data(), size_t(frame.size()));
        throw Exception(QStringLiteral("Failed to decrypt stream"));
    }
    frame.truncate(written + last);
    // The last byte counts the filler bytes at the start of the frame.
    const qsizetype filler = frame.isEmpty() ? 0 : quint8(frame.back());
    // The filler and its count byte must both fit in the frame, or the length taken below would be
    // negative.
    if (frame.isEmpty() || filler > frame.size() - 1) {
        OPENSSL_cleanse(frame.data(), size_t(frame.size()));
        throw Exception(QStringLiteral("Failed to decrypt stream"));
    }
    // A frame of 3 filler bytes, "abc" and a final 3 is 7 bytes long, so 7 - 1 - 3 = 3 bytes are
    // taken from offset 3. The text is built before the frame is overwritten.
    const QString value = FromAnsiBytes(frame.mid(filler, frame.size() - 1 - filler));
    OPENSSL_cleanse(frame.data(), size_t(frame.size()));
    return value;
}

} // namespace bcv
