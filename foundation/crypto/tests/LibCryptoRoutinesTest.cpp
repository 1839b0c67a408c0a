/*
 * Checks the digests, the Blowfish cipher, the protection chain and the CRC, either against
 * published vectors or against expectations rebuilt from simpler calls. DigestOf drives a hash
 * through one full run, while E and Xor assemble the chaining modes by hand from single ECB
 * blocks. Cipher objects carry chaining state from call to call, so tests that expect a fresh
 * start call Done or construct a new object.
 */
#include "foundation/crypto/LibCryptoRoutines.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bcv {
namespace {

QByteArray Hex(const char *text)
{
    // fromHex skips characters that are not digits, so a mistyped vector comes out short instead
    // of failing here.
    return QByteArray::fromHex(text);
}

QByteArray DigestOf(THash &hash, const QByteArray &data, qsizetype piece = 0)
{
    // Init starts each run anew, which lets the tests use one hash object for many inputs.
    hash.Init();
    // No piece size means all data in one Calc. Empty data makes no Calc call at all, so its
    // digest comes from Init and Done alone.
    if (piece <= 0)
        piece = qMax<qsizetype>(1, data.size());
    // The last piece may be shorter: 26 bytes in pieces of 7 go in as 7, 7, 7 and 5.
    for (qsizetype pos = 0; pos < data.size(); pos += piece)
        hash.Calc(data.constData() + pos, qMin(piece, data.size() - pos));
    hash.Done();
    return hash.Digest();
}

// Expected digests are lower-case hexadecimal, because they are compared with the output of toHex.
struct DigestCase {
    QByteArray input;
    const char *md4;
    const char *ripemd256;
};

// RFC 1320 for MD4; the RIPEMD family's published set for RIPEMD-256.
const DigestCase DigestCases[] = {
    {"", "31d6cfe0d16ae931b73c59d7e0c089c0", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
    {"a", "bde52cb31de33e46245e05fbdbd6fb24", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
    {"abc", "a448017aaf21d8525fc10ae87aa6729d", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
    {"message digest", "d9130a8164549fe818874806e1c7014b",
        "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
    {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9",
        "649d3034751ea216776bf9a18acc81bc7896118a5197968782dd1fd97d8d5133"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4",
        "5740a408ac16b720b84424ae931cbb1fe363d1d0bf4017f1a89f7ea6de77a0b8"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
        "e33b4ddc9c38f2199c3e7b164fcc0536", "06fdcc7a409548aaf91368c06a6275b553e3f099bf0ea4edfd6778df89a890dd"},
};

TEST(HashDigests, MatchThePublishedVectorsWholeAndInPieces)
{
    THash_MD4 md4;
    THash_RipeMD256 ripemd;
    for (const DigestCase &c : DigestCases) {
        EXPECT_EQ(DigestOf(md4, c.input).toHex(), c.md4) << c.input.constData();
        EXPECT_EQ(DigestOf(ripemd, c.input).toHex(), c.ripemd256) << c.input.constData();
        // Odd pieces cross the 64-byte block boundary at every offset.
        EXPECT_EQ(DigestOf(ripemd, c.input, 7).toHex(), c.ripemd256) << c.input.constData();
    }
    // 997 shares no factor with the 64-byte block, so the block buffer is met at changing fill
    // levels; the last piece holds 9 bytes.
    const QByteArray million(1000000, 'a');
    EXPECT_EQ(
        DigestOf(ripemd, million, 997).toHex(), "ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978");
    EXPECT_EQ(md4.DigestKeySize(), 16);
    EXPECT_EQ(ripemd.DigestKeySize(), 32);
}

// Eric Young's Blowfish vectors: key, plaintext, ciphertext.
TEST(Blowfish, MatchesThePublishedVectors)
{
    const struct {
        const char *key, *plain, *cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
        {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
        {"0131d9619dc1376e", "5cd54ca83def57da", "b1b8cc0b250f09a0"},
        // Keys of 1 to 24 bytes from the variable-key set.
        {"f0", "fedcba9876543210", "f9ad597c49db005e"},
        {"f0e1d2c3b4a59687", "fedcba9876543210", "e87a244e2cc85e82"},
        {"f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677", "fedcba9876543210", "05044b62fa52d080"},
    };
    for (const auto &c : cases) {
        TCipher_Blowfish cipher;
        const QByteArray key = Hex(c.key);
        // Init takes the raw key bytes. InitKey would hash them first, and the published vectors
        // would not match.
        cipher.Init(key.constData(), int(key.size()), nullptr);
        // With ECB a single block shows the bare cipher, with no vector mixed in. It also lets the
        // decode below follow without Done, as no feedback carries over.
        cipher.SetMode(cmECB);
        const QByteArray encoded = cipher.EncodeAnsiString(Hex(c.plain));
        EXPECT_EQ(encoded.toHex(), c.cipher) << c.key;
        EXPECT_EQ(cipher.DecodeAnsiString(encoded).toHex(), c.plain) << c.key;
    }
}

// One block under the key, for the chaining expectations below.
QByteArray E(TCipher_Blowfish &ecb, QByteArray block)
{
    // Puts the cipher back to its starting state, so each block is coded on its own.
    ecb.Done();
    return ecb.EncodeAnsiString(block);
}

QByteArray Xor(const QByteArray &a, const QByteArray &b)
{
    // The shorter operand sets the length, so a 5-byte tail takes just the first 5 bytes of an
    // 8-byte key stream block.
    QByteArray r(qMin(a.size(), b.size()), '\0');
    for (qsizetype i = 0; i < r.size(); ++i)
        r[i] = char(a[i] ^ b[i]);
    return r;
}

TEST(Blowfish, InitKeyDerivesKeyAndVectorFromTheRipeMD256OfTheText)
{
    const QByteArray keyText = "{7C4D8A12-96E3-4B05-A1F7-3E58C02B6D94}";
    TCipher_Blowfish keyed(keyText);
    EXPECT_TRUE(keyed.Initialized());
    EXPECT_TRUE(keyed.HasHashKey());

    // Repeats by hand what InitKey is expected to do: the 32-byte digest of the text becomes the
    // key, and eight 0xFF bytes enciphered under it become the vector.
    THash_RipeMD256 ripemd;
    const QByteArray key = DigestOf(ripemd, keyText);
    TCipher_Blowfish ecb;
    ecb.Init(key.constData(), 32, QByteArray(8, '\0').constData());
    ecb.SetMode(cmECB);
    EXPECT_EQ(keyed.Vector(), E(ecb, QByteArray(8, '\xFF')));
    // Before any coding the feedback register must stand at the vector, or the first block would
    // chain from something else.
    EXPECT_EQ(keyed.Feedback(), keyed.Vector());
    // The digest object no longer holds the key.
    EXPECT_NE(keyed.GetHash()->Digest(), key);

    // Two objects with the same key text must code alike; settings texts are compared in stored
    // form and depend on it.
    TCipher_Blowfish again(keyText);
    const QByteArray plain = "thirteen char";
    EXPECT_EQ(keyed.EncodeAnsiString(plain), again.EncodeAnsiString(plain));
}

TEST(Blowfish, ChainingModesFollowTheirRules)
{
    const QByteArray keyText = "chaining";
    const QByteArray plain = "0123456789ABC"; // one block and a 5-byte tail
    // Raw cipher under the key InitKey derives for the same text. The expectations below are built
    // from it, independently of the mode code under test.
    TCipher_Blowfish ecb;
    {
        THash_RipeMD256 ripemd;
        const QByteArray key = DigestOf(ripemd, keyText);
        ecb.Init(key.constData(), 32, QByteArray(8, '\0').constData());
        ecb.SetMode(cmECB);
    }
    // Only lends its vector, which the raw cipher above does not have.
    TCipher_Blowfish probe(keyText);
    const QByteArray iv = probe.Vector();
    const QByteArray p1 = plain.left(8), tail = plain.mid(8);

    // CTS and CBC share this first block and part only in what they feed forward.
    const QByteArray c1 = E(ecb, Xor(p1, iv));
    // CTS keeps the old feedback XOR the new cipher block, CBC the cipher block alone. The short
    // tail is XORed with that feedback enciphered, so it needs no padding.
    const QByteArray ctsTail = Xor(tail, E(ecb, Xor(iv, c1)));
    const QByteArray cbcTail = Xor(tail, E(ecb, c1));
    const QByteArray k0 = E(ecb, iv);
    const QByteArray cfb0 = Xor(plain.left(1), k0);
    // CFB works a byte at a time: the register drops its first byte and takes in the cipher byte
    // just made.
    const QByteArray cfb1 = Xor(plain.mid(1, 1), E(ecb, iv.mid(1) + cfb0));
    // OFB shifts in the key stream byte instead of the cipher byte. Its first output therefore
    // equals cfb0, and the two modes differ from the second byte on.
    const QByteArray ofb1 = Xor(plain.mid(1, 1), E(ecb, iv.mid(1) + k0.left(1)));

    const struct {
        TCipherMode mode;
        QByteArray expectedPrefix;
    } cases[] = {
        {cmCTS, c1 + ctsTail},
        {cmCBC, c1 + cbcTail},
        {cmCFB, cfb0 + cfb1},
        {cmOFB, cfb0 + ofb1},
        {cmECB, E(ecb, p1)},
    };
    for (const auto &c : cases) {
        TCipher_Blowfish cipher(keyText);
        cipher.SetMode(c.mode);
        const QByteArray encoded = cipher.EncodeAnsiString(plain);
        // Stored texts depend on this: no mode may lengthen the data, tail included.
        EXPECT_EQ(encoded.size(), plain.size()) << int(c.mode);
        EXPECT_EQ(encoded.left(c.expectedPrefix.size()).toHex(), c.expectedPrefix.toHex()) << int(c.mode);

        // The state carries across calls until Done, so a block-aligned split codes alike.
        cipher.Done();
        // The split falls on the 8-byte block boundary. Done before it returns the state to the
        // vector, where the whole encoding began.
        QByteArray split = cipher.EncodeAnsiString(p1);
        split += cipher.EncodeAnsiString(tail);
        EXPECT_EQ(split, encoded) << int(c.mode);

        // Empty, a lone byte, both sides of one block, a block with a tail, two whole blocks, and
        // 512 blocks plus one byte.
        for (int size : {0, 1, 7, 8, 13, 16, 4097}) {
            QByteArray data(size, '\0');
            for (int i = 0; i < size; ++i)
                data[i] = char(i * 31 + 7);
            cipher.Done();
            const QByteArray coded = cipher.EncodeAnsiString(data);
            // Decoding must start from the same state as encoding, otherwise the first block comes
            // out wrong.
            cipher.Done();
            EXPECT_EQ(cipher.DecodeAnsiString(coded), data) << int(c.mode) << " size " << size;
        }
    }
}

TEST(Blowfish, RefusesToCodeBeforeItIsKeyed)
{
    TCipher_Blowfish cipher;
    // Caught by hand because both the error code and the message text are checked, not just the
    // type.
    try {
        cipher.EncodeAnsiString("x");
        FAIL() << "coded without a key";
    } catch (const ECipherException &e) {
        EXPECT_EQ(e.ErrorCode, 3);
        EXPECT_EQ(e.Message(), QStringLiteral("TCipher_Blowfish is not initialized call Init() or InitKey() before."));
    }
    cipher.InitKey("k", nullptr);
    cipher.Protect();
    EXPECT_FALSE(cipher.Initialized());
    // Even a null buffer of no bytes must raise, so the key check has to come before any look at
    // the data.
    EXPECT_THROW(cipher.CodeBuffer(nullptr, 0, paEncode), ECipherException);
}

TEST(ProtectionChain, CircularChainIsRefusedAndLeavesTheChainAsItWas)
{
    // The links run from c to b to a, so protecting a with c would close the circle.
    auto a = std::make_shared<TCipher_Blowfish>("a");
    auto b = std::make_shared<TCipher_Blowfish>("b", a);
    auto c = std::make_shared<TCipher_Blowfish>("c", b);
    try {
        a->SetProtection(c);
        FAIL() << "circle accepted";
    } catch (const EProtection &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Circular Protection detected, Protection Object is invalid."));
    }
    // The refused call must neither link a nor disturb the existing links.
    EXPECT_EQ(a->GetProtection(), nullptr);
    EXPECT_EQ(c->GetProtection(), b);
    // An object protecting itself is the shortest circle.
    EXPECT_THROW(a->SetProtection(a), EProtection);
}

TEST(ProtectionChain, ChainCodesBuffersStreamsAndFilesAndDecodesInReverse)
{
    // 55 characters repeated 100 times make 5500 bytes, which is 687 blocks and a 4-byte tail.
    const QByteArray plain = QByteArray("a chain of two ciphers over more than one stream chunk ").repeated(100);
    auto inner = std::make_shared<TCipher_Blowfish>("inner");
    TCipher_Blowfish outer("outer", inner);

    QByteArray buffer = plain;
    outer.CodeBuffer(buffer.data(), buffer.size(), paEncode);
    // When encoding, the inner protection works first and the outer cipher codes its result;
    // decoding must peel them off the other way round.
    EXPECT_EQ(buffer, TCipher_Blowfish("outer").EncodeAnsiString(TCipher_Blowfish("inner").EncodeAnsiString(plain)));
    outer.CodeBuffer(buffer.data(), buffer.size(), paDecode);
    EXPECT_EQ(buffer, plain);

    // Without a destination the stream is coded in place; a negative size means all of it from 0.
    QByteArray streamBytes = plain;
    QBuffer stream(&streamBytes);
    ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
    // Moves off the start to show that a negative size rewinds instead of coding from the current
    // position.
    stream.seek(100);
    outer.CodeStream(&stream, nullptr, -1, paEncode);
    EXPECT_EQ(streamBytes.size(), plain.size());
    EXPECT_EQ(
        streamBytes, TCipher_Blowfish("outer").EncodeAnsiString(TCipher_Blowfish("inner").EncodeAnsiString(plain)));
    outer.CodeStream(&stream, nullptr, -1, paDecode);
    EXPECT_EQ(streamBytes, plain);

    // An action left out of Actions passes through the object untouched.
    inner->SetActions(PActionBit(paDecode));
    QByteArray partly = plain;
    outer.CodeBuffer(partly.data(), partly.size(), paEncode);
    EXPECT_EQ(partly, TCipher_Blowfish("outer").EncodeAnsiString(plain));
    // Needed before the file round trip: with the inner cipher left out of encoding but active in
    // decoding, the plain text would not return.
    inner->SetActions(AllPActions);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("plain.bin"));
    const QString coded = dir.filePath(QStringLiteral("coded.bin"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(plain);
    file.close();
    outer.CodeFile(source, coded, paEncode);
    outer.CodeFile(coded, QString(), paDecode); // in place
    QFile back(coded);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), plain);

    TCipher_Blowfish single("file");
    single.EncodeFile(source, coded);
    // Returns the state to the vector, so decoding starts where encoding started.
    single.Done();
    // Source and destination are the same path, which must work in place.
    single.DecodeFile(coded, coded);
    // The file is still open and was read to its end, so it has to be rewound to see the new
    // content.
    back.seek(0);
    EXPECT_EQ(back.readAll(), plain);
    EXPECT_THROW(single.EncodeFile(dir.filePath(QStringLiteral("missing")), coded), Exception);
}

TEST(ProtectionChain, DigestCalculatesThroughCodingRuns)
{
    const QByteArray data = QByteArray("digest of a stream ").repeated(500);
    THash_RipeMD256 direct;
    const QByteArray expected = DigestOf(direct, data);

    THash_RipeMD256 hash;
    QByteArray copy = data;
    // No Init or Done is called here: the coding run has to start and finish the digest itself.
    // Calculating must also leave the buffer as it was.
    hash.CodeBuffer(copy.data(), copy.size(), paCalc);
    EXPECT_EQ(hash.Digest(), expected);
    EXPECT_EQ(copy, data);

    QByteArray streamBytes = data;
    QBuffer stream(&streamBytes);
    // Opened for reading only, since calculating has no need to write back.
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    hash.CodeStream(&stream, nullptr, -1, paCalc);
    EXPECT_EQ(hash.Digest(), expected);

    // The digest as a key stream: encoding and decoding undo each other.
    QByteArray keyed = data;
    hash.CodeBuffer(keyed.data(), keyed.size(), paEncode);
    EXPECT_NE(keyed, data);
    hash.CodeBuffer(keyed.data(), keyed.size(), paDecode);
    EXPECT_EQ(keyed, data);
}

TEST(UpdateCrc32, UsesTheReflectedPolynomialWithoutInversion)
{
    // The caller supplies the starting value and inverts the end result; inverted, 0x340BC6D9 is
    // 0xCBF43926, the usual CRC-32 check value for these nine digits.
    EXPECT_EQ(UpdateCrc32(0xFFFFFFFF, "123456789", 9), 0x340BC6D9u);
    EXPECT_EQ(~UpdateCrc32(0xFFFFFFFF, "123456789", 9), 0xCBF43926u);
    // No input returns the starting value, so a sum can be continued piece by piece.
    EXPECT_EQ(UpdateCrc32(0x1234, "", 0), 0x1234u);
}

} // namespace
} // namespace bcv
