/*
 * Pins the behaviour of the settings cipher and its neighbours: hex text, invitation bodies, line
 * breaking, zlib streams and AES frames. The cipher key is state of the whole process, taken from
 * the environment variable, then the program's setting, then a built-in default, so the fixture
 * resets it around each test. Reversible calls are checked as round trips. Readers that report
 * refusal by a bool are given an output preset to "kept", which shows that a refused input leaves
 * it alone.
 */
#include "foundation/crypto/SettingsCipher.h"

#include "foundation/core/Exception.h"

#include <QCryptographicHash>
#include <QList>
#include <QStringList>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

namespace bcv {
namespace {

const QString OtherKey = QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

// Every test starts and ends with the default key.
class SettingsCipher : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        // Both sources must go: a variable left behind would outrank the setting in the next test,
        // and clearing the setting is what brings the default back.
        qunsetenv("BCV_SETTINGS_CIPHER_KEY");
        SetSettingsCipherKey(QString());
    }
};

TEST_F(SettingsCipher, RoundTripsWithTheDefaultKeyInTheStoredForm)
{
    EXPECT_EQ(SettingsCipherKey(), QByteArray("{7C4D8A12-96E3-4B05-A1F7-3E58C02B6D94}"));
    // The lengths cover nothing, less than a block, a block of eight plus five (13), and several
    // blocks. None has blanks at its ends, since those do not survive the round trip.
    const QString values[] = {
        QString(),
        QStringLiteral("x"),
        QStringLiteral("thirteen char"),
        QStringLiteral("a password longer than one block of eight"),
        QStringLiteral("Grüße, 5 €"),
    };
    for (const QString &value : values) {
        const QString text = EncryptSettingsString(value);
        // Two hex digits for each character, without padding or header: "Grüße, 5 €" has 10
        // characters and gives 20 digits, where its 14 UTF-8 bytes would give 28.
        EXPECT_EQ(text.size(), 2 * value.size()) << qPrintable(value);
        EXPECT_EQ(text, text.toUpper());
        EXPECT_EQ(text, EncryptSettingsString(value)) << "not deterministic";
        EXPECT_EQ(DecryptSettingsString(text), value);
    }
    // Pins the stored form: profiles written by earlier versions must stay readable.
    EXPECT_EQ(EncryptSettingsString(QStringLiteral("thirteen char")), QStringLiteral("EEDC29EC40518FB0499DFED87F"));
    EXPECT_EQ(DecryptSettingsString(EncryptSettingsString(QStringLiteral("  padded \t"))), QStringLiteral("padded"));
    // Characters outside the code page are stored as "?".
    EXPECT_EQ(DecryptSettingsString(EncryptSettingsString(QStringLiteral("a\u4E2Db"))), QStringLiteral("a?b"));
}

TEST_F(SettingsCipher, KeyComesFromTheEnvironmentOrTheProgramSettings)
{
    const QString value = QStringLiteral("secret");
    const QString underDefault = EncryptSettingsString(value);

    SetSettingsCipherKey(OtherKey.toLower().mid(1, 36)); // any usual GUID form
    EXPECT_EQ(SettingsCipherKey(), OtherKey.toLatin1());
    const QString underSetting = EncryptSettingsString(value);
    EXPECT_NE(underSetting, underDefault);
    EXPECT_EQ(DecryptSettingsString(underSetting), value);
    EXPECT_NE(DecryptSettingsString(underDefault), value) << "deciphered with another key";

    const QString third = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    qputenv("BCV_SETTINGS_CIPHER_KEY", third.toLatin1());
    EXPECT_EQ(SettingsCipherKey(), third.toLatin1()) << "the environment wins over the settings";
    const QString underEnvironment = EncryptSettingsString(value);
    EXPECT_EQ(DecryptSettingsString(underEnvironment), value);
    EXPECT_NE(DecryptSettingsString(underSetting), value);

    // The variable is read when the key is needed, so the bad GUID surfaces at the encryption. It
    // is an error although a good key is set in the program; there is no falling back to that one.
    qputenv("BCV_SETTINGS_CIPHER_KEY", "not a guid");
    EXPECT_THROW(EncryptSettingsString(value), Exception);
    qunsetenv("BCV_SETTINGS_CIPHER_KEY");

    EXPECT_THROW(SetSettingsCipherKey(QStringLiteral("{123}")), Exception);
    EXPECT_EQ(SettingsCipherKey(), OtherKey.toLatin1()) << "a refused key changed the key";
    SetSettingsCipherKey(QString());
    EXPECT_EQ(EncryptSettingsString(value), underDefault);
}

TEST_F(SettingsCipher, StoredTextIsReadLenientlyAndStrictlyByTheTryForm)
{
    const QString value = QStringLiteral("database password");
    const QString text = EncryptSettingsString(value);
    QString spaced, dashed;
    // The 17 characters make 34 digits. A break follows each fourth pair (i = 6, 14, 22, 30) and a
    // space the others; the dashes stand only between pairs.
    for (qsizetype i = 0; i < text.size(); i += 2) {
        spaced += text.mid(i, 2) + (i % 8 == 6 ? QStringLiteral("\r\n") : QStringLiteral(" "));
        dashed += (i ? QStringLiteral("-") : QString()) + text.mid(i, 2);
    }
    const QString equivalent[] = {text.toLower(), spaced, dashed, QStringLiteral("$") + text,
        QStringLiteral("0x") + text, QStringLiteral(" 0X") + text.toLower() + QStringLiteral("\n")};
    for (const QString &form : equivalent) {
        EXPECT_EQ(DecryptSettingsString(form), value) << qPrintable(form);
        QString strict;
        EXPECT_TRUE(TryDecryptSettingsString(form, strict)) << qPrintable(form);
        EXPECT_EQ(strict, value);
    }

    const QString malformed[] = {text + QStringLiteral("A"), text.left(10) + QStringLiteral("G") + text.mid(10),
        QStringLiteral("password in the clear")};
    for (const QString &form : malformed) {
        QString untouched = QStringLiteral("kept");
        EXPECT_FALSE(TryDecryptSettingsString(form, untouched)) << qPrintable(form);
        EXPECT_EQ(untouched, QStringLiteral("kept"));
        EXPECT_NO_THROW(DecryptSettingsString(form));
    }

    // In "12x34" the x throws away 12 and leaves 34. In "$12$34" the first $ comes before any
    // digit, so restarting costs nothing, and the second is passed over. In "zz 4 g 1" the digits
    // 4 and 1 pair up across the junk and give 0x41.
    const struct {
        const char *text;
        QByteArray bytes;
    } lenient[] = {
        {"0a1B", QByteArray("\x0a\x1b", 2)},
        {"12x34", QByteArray("\x34", 1)}, // the first marker restarts the output
        {"$12$34", QByteArray("\x12\x34", 2)}, // later markers are skipped
        {"123", QByteArray("\x12", 1)}, // an unpaired digit is dropped
        {"zz 4 g 1", QByteArray("\x41", 1)},
    };
    for (const auto &c : lenient)
        EXPECT_EQ(HexTextToBytes(QLatin1String(c.text)).toHex(), c.bytes.toHex()) << c.text;
    EXPECT_EQ(BytesToHexText(QByteArray("\x00\xAB\x7f", 3)), QStringLiteral("00AB7F"));
}

TEST_F(SettingsCipher, InvitationBodiesSurviveLineBreaksAndStrayCharacters)
{
    const QString text = QStringLiteral("5A0B8C7D-1234|0|FFEE00|9A9A9A9A9A9A9A9A-0001|BEEF");
    const QString body = EncodeInvitationText(text);
    EXPECT_FALSE(body.contains(QLatin1Char('\n')));
    const QString broken = BreakIntoEvenLines(body);
    QString decoded;
    for (const QString &form : {body, broken, QStringLiteral("  *") + broken + QStringLiteral("!\r\n=")}) {
        decoded.clear();
        EXPECT_TRUE(DecodeInvitationText(form, decoded)) << qPrintable(form);
        EXPECT_EQ(decoded, text);
    }

    QString untouched = QStringLiteral("kept");
    // The encoder does not object to this text; the refusal comes from the decoder.
    EXPECT_FALSE(DecodeInvitationText(EncodeInvitationText(QStringLiteral("lower case is not allowed")), untouched));
    EXPECT_FALSE(DecodeInvitationText(QStringLiteral("not an invitation"), untouched));
    EXPECT_FALSE(DecodeInvitationText(body.left(body.size() / 2), untouched));
    EXPECT_FALSE(DecodeInvitationText(QString(), untouched));
    EXPECT_EQ(untouched, QStringLiteral("kept"));
}

TEST_F(SettingsCipher, InvitationBodiesInflateOnlyUpToTheLimit)
{
    // A valid text right at the limit still reads; one character more, and a bomb of zeros, do not.
    const QString atLimit(MaxInvitationTextBytes / 2, QLatin1Char('A'));
    QString decoded;
    // A character takes two bytes when packed, so MaxInvitationTextBytes / 2 of them fill the
    // limit exactly, and the limit itself is still allowed.
    EXPECT_TRUE(DecodeInvitationText(EncodeInvitationText(atLimit), decoded));
    EXPECT_EQ(decoded.size(), atLimit.size());
    QString untouched = QStringLiteral("kept");
    EXPECT_FALSE(DecodeInvitationText(EncodeInvitationText(atLimit + QLatin1Char('A')), untouched));
    // The 33,554,432 characters take 67,108,864 bytes unpacked but fewer than 204,800 characters
    // as a body, a ratio above 327. The body's size therefore says little about what it inflates
    // to.
    const QString bomb = EncodeInvitationText(QString(32 * 1024 * 1024, QLatin1Char('0'))); // 64 MiB unpacked
    EXPECT_LT(bomb.size(), 200 * 1024);
    EXPECT_FALSE(DecodeInvitationText(bomb, untouched));
    EXPECT_EQ(untouched, QStringLiteral("kept"));
}

TEST_F(SettingsCipher, BreakIntoEvenLinesAvoidsAShortLastLine)
{
    // A remainder of 10 is kept as a line of its own (40 gives 30 and 10), but one of 1 or 5 is
    // spread evenly: 61 becomes 31 + 30, 65 becomes 33 + 32, and 95 becomes 32 + 32 + 31. Longer
    // lines come first.
    const struct {
        int length;
        QList<int> lines;
    } cases[] = {
        {0, {}},
        {25, {25}},
        {30, {30}},
        {40, {30, 10}},
        {61, {31, 30}},
        {65, {33, 32}},
        {95, {32, 32, 31}},
    };
    for (const auto &c : cases) {
        QString text;
        for (int i = 0; i < c.length; ++i)
            text += QChar(u'A' + i % 26);
        const QString broken = BreakIntoEvenLines(text);
        QList<int> lengths;
        // Splitting an empty string gives one empty part, which would be counted as a line of
        // length 0.
        if (!broken.isEmpty()) {
            for (const QString &line : broken.split(QStringLiteral("\r\n")))
                lengths.append(int(line.size()));
        }
        EXPECT_EQ(lengths, c.lines) << c.length;
        EXPECT_EQ(QString(broken).remove(QStringLiteral("\r\n")), text);
    }
}

TEST_F(SettingsCipher, ZCompressBytesWritesAZlibStream)
{
    const QByteArray data = QByteArray("QR text of a user ").repeated(20);
    const QByteArray stream = ZCompressBytes(data);
    EXPECT_LT(stream.size(), data.size());
    // The zlib header comes first, with no length in front as qCompress would write. Read
    // together, 0x78DA is 30938, a multiple of 31 as zlib requires.
    EXPECT_EQ(quint8(stream[0]), 0x78);
    EXPECT_EQ(quint8(stream[1]), 0xDA); // the highest level
    QByteArray back(data.size(), '\0');
    uLongf size = uLongf(back.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(back.data()), &size,
                  reinterpret_cast<const Bytef *>(stream.constData()), uLong(stream.size())),
        Z_OK);
    EXPECT_EQ(back, data);
}

// Enciphers a frame as stored values hold it: filler bytes, the value, the filler count.
QByteArray AesFrame(const QByteArray &value, const QByteArray &key, int filler, int counted)
{
    // The filler and its count are separate arguments so that a frame can misstate its filler;
    // well-formed frames pass the same number twice.
    QByteArray frame = QByteArray(filler, 'f') + value + char(counted);
    const QByteArray aesKey = QCryptographicHash::hash(key, QCryptographicHash::Sha256).left(16);
    const unsigned char vector[16] = {};
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    // Padding adds 1 to 16 bytes, so 32 spare ones suffice: 15 bytes of value with 5 of filler and
    // the count make 21, which become 32.
    QByteArray out(frame.size() + 32, '\0');
    int written = 0, last = 0;
    EVP_EncryptInit_ex(
        context, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char *>(aesKey.constData()), vector);
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char *>(out.data()), &written,
        reinterpret_cast<const unsigned char *>(frame.constData()), int(frame.size()));
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char *>(out.data()) + written, &last);
    EVP_CIPHER_CTX_free(context);
    return out.left(written + last);
}

TEST_F(SettingsCipher, DecryptBytesToTextOpensAesFrames)
{
    const QByteArray key = "application key";
    EXPECT_EQ(DecryptBytesToText(AesFrame("client secret \xE9", key, 5, 5), key), QStringLiteral("client secret é"));
    EXPECT_EQ(DecryptBytesToText(AesFrame("", key, 0, 0), key), QString());
    EXPECT_EQ(DecryptBytesToText(QByteArray(), key), QString());

    // The frame of "v" with filler 1 has 3 bytes: a count of 9 exceeds it, and a count of 3 would
    // take in the count byte itself. The 15 bytes are no whole number of AES blocks of 16.
    const struct {
        QByteArray cipher, key;
        const char *message;
    } failures[] = {
        {AesFrame("v", key, 1, 1), "short", "Encryption key too short"},
        {AesFrame("value", key, 2, 2), "another key entirely", "Failed to decrypt stream"},
        {AesFrame("v", key, 1, 9), key, "Failed to decrypt stream"}, // counts more filler than there is
        {AesFrame("v", key, 1, 3), key, "Failed to decrypt stream"}, // counts the whole frame as filler
        {QByteArray(15, 'x'), key, "Failed to decrypt stream"},
    };
    for (const auto &f : failures) {
        try {
            DecryptBytesToText(f.cipher, f.key);
            ADD_FAILURE() << "no failure for " << f.message;
        } catch (const Exception &e) {
            // The failures share one exception type, so the message is what tells a short key from
            // unreadable data.
            EXPECT_EQ(e.Message(), QLatin1String(f.message));
        }
    }
}

} // namespace
} // namespace bcv
