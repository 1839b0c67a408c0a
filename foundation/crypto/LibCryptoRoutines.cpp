/*
 * Provides hashing, block-cipher coding and a CRC over buffers, streams and files. Hashes and
 * ciphers are links of one protection chain: CodeInit, CodeBuf and CodeDone do a link's own work
 * and pass the call on, and decoding visits the links in the opposite order to encoding. A cipher
 * needs Init or InitKey before it codes; its feedback then carries over from call to call until
 * Done sets it back to the start vector. Key data, digests and work buffers are overwritten when
 * they are no longer needed.
 */
#include "foundation/crypto/LibCryptoRoutines.h"

#include "foundation/files/StreamIo.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "digest words are exposed as little-endian bytes");

namespace bcv {

namespace detail {
extern const quint32 BlowfishInitP[18];
extern const quint32 BlowfishInitS[4][256];
} // namespace detail

namespace {

// A multiple of the 8-byte Blowfish block, so full chunks split no block. The ciphers code the
// leftover bytes of each call as a tail, so a size that is no multiple would change the output.
constexpr qsizetype StreamChunk = 4096;

// Volatile stores so that wiping secrets is not optimised away.
void Fill(void *buffer, qsizetype size, quint8 value)
{
    volatile quint8 *p = static_cast<volatile quint8 *>(buffer);
    for (qsizetype i = 0; i < size; ++i)
        p[i] = value;
}

inline quint32 Rol(quint32 x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// The chunk loop shared by CodeStream and the cipher's stream coding. Positions are tracked
// separately because source and dest may be one device.
void CodeChunks(QIODevice *source, QIODevice *dest, qint64 dataSize, bool readOnly,
    const std::function<void(char *, qsizetype)> &code)
{
    if (!dest)
        dest = source;
    // A negative size means the whole source from its beginning. The positions are taken after
    // this seek, so an in-place run also writes from the start.
    if (dataSize < 0) {
        source->seek(0);
        dataSize = source->size();
    }
    qint64 sourcePos = source->pos();
    qint64 destPos = dest->pos();
    QByteArray buffer(StreamChunk, '\0');
    while (dataSize > 0) {
        const qint64 wanted = std::min<qint64>(dataSize, StreamChunk);
        // When source and dest are one device, the previous write has moved the shared position.
        if (!readOnly && !source->isSequential())
            source->seek(sourcePos);
        const qint64 got = source->read(buffer.data(), wanted);
        // The end of the source stops the loop, so a dataSize beyond it codes just what is there.
        if (got < 1)
            break;
        sourcePos += got;
        dataSize -= got;
        code(buffer.data(), got);
        if (readOnly)
            continue;
        if (!dest->isSequential())
            dest->seek(destPos);
        StreamWriteBuffer(*dest, buffer.constData(), got);
        destPos += got;
    }
    Fill(buffer.data(), buffer.size(), 0);
}

// Opens the files of a file coding run: a separate destination when it names another file or for
// paCalc (which reads only), else the source read and written in place.
void CodeFiles(
    const QString &source, const QString &dest, bool calc, const std::function<void(QIODevice *, QIODevice *)> &code)
{
    // Comparing QFileInfo objects instead of the strings recognises two spellings of one path.
    // Opened as a separate destination, that file would be truncated before it was read.
    const bool separate = calc || (!dest.trimmed().isEmpty() && QFileInfo(source) != QFileInfo(dest));
    QFile in(source);
    if (!in.open(separate ? QIODevice::ReadOnly : QIODevice::ReadWrite))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(source, in.errorString()));
    if (calc) {
        code(&in, nullptr);
        return;
    }
    if (!separate) {
        code(&in, &in);
        return;
    }
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(dest, out.errorString()));
    code(&in, &out);
    out.resize(out.pos());
}

} // namespace

// ---- TProtection ----------------------------------------------------------------------------

TProtection::TProtection(std::shared_ptr<TProtection> protection)
{
    SetProtection(std::move(protection));
}

TProtection::~TProtection() = default;

// Walks the new chain before storing it, so a refused value leaves the old protection in place.
// With A protected by B, giving A to B meets B itself on the second step and throws; a closed ring
// would make the forwarding calls below recurse without end.
void TProtection::SetProtection(std::shared_ptr<TProtection> value)
{
    if (value == FProtection)
        return;
    for (const TProtection *p = value.get(); p; p = p->FProtection.get()) {
        if (p == this)
            throw EProtection(QStringLiteral("Circular Protection detected, Protection Object is invalid."));
    }
    FProtection = std::move(value);
}

// The base versions of the three coding calls do nothing but forward to the next link; subclasses
// add their own work before or after calling them.
void TProtection::CodeInit(TPAction action)
{
    if (FProtection)
        FProtection->CodeInit(action);
}

void TProtection::CodeDone(TPAction action)
{
    if (FProtection)
        FProtection->CodeDone(action);
}

void TProtection::CodeBuf(void *buffer, qsizetype size, TPAction action)
{
    if (FProtection)
        FProtection->CodeBuf(buffer, size, action);
}

// With paCalc the data is read but not written back. If CodeInit throws, nothing has been coded
// and CodeDone is not called.
void TProtection::CodeStream(QIODevice *source, QIODevice *dest, qint64 dataSize, TPAction action)
{
    if (!source)
        return;
    CodeInit(action);
    try {
        CodeChunks(source, dest, dataSize, action == paCalc,
            [&](char *buffer, qsizetype size) { CodeBuf(buffer, size, action); });
    } catch (...) {
        // CodeDone still runs after a failure, so that the links reset their state; an exception
        // from it is dropped to let the original one reach the caller.
        try {
            CodeDone(action);
        } catch (...) { }
        throw;
    }
    CodeDone(action);
}

void TProtection::CodeFile(const QString &source, const QString &dest, TPAction action)
{
    CodeFiles(source, dest, action == paCalc, [&](QIODevice *in, QIODevice *out) { CodeStream(in, out, -1, action); });
}

// The same sequence as CodeStream for memory, coding the buffer in place and returning its size
// unchanged.
qsizetype TProtection::CodeBuffer(void *buffer, qsizetype bufferSize, TPAction action)
{
    CodeInit(action);
    try {
        CodeBuf(buffer, bufferSize, action);
    } catch (...) {
        try {
            CodeDone(action);
        } catch (...) { }
        throw;
    }
    CodeDone(action);
    return bufferSize;
}

// ---- THash ----------------------------------------------------------------------------------

THash::~THash() = default;

// Returns a copy, so the result survives a later Init; without a digest key it is empty.
QByteArray THash::Digest()
{
    const quint8 *key = DigestKey();
    return key ? QByteArray(reinterpret_cast<const char *>(key), DigestKeySize()) : QByteArray();
}

void THash::CodeInit(TPAction action)
{
    if (Applies(action)) {
        Init();
        // Wiping starts from a zeroed digest instead of the initial words that Init has just set.
        if (action == paWipe && DigestKey())
            Fill(DigestKey(), DigestKeySize(), 0);
    }
    TProtection::CodeInit(action);
}

void THash::CodeDone(TPAction action)
{
    TProtection::CodeDone(action);
    if (!Applies(action))
        return;
    // After paCalc the digest is the result and has to be completed; for the other actions it was
    // working state, so it is set back.
    if (action == paCalc)
        Done();
    else
        Init();
}

void THash::CodeBuf(void *buffer, qsizetype size, TPAction action)
{
    // The hash's own share: paCalc absorbs the data, paScramble and paWipe replace it with digests
    // of itself, and the remaining actions XOR it with a stream of digests. Buffers are handled in
    // digest-sized pieces, the last one possibly shorter.
    const auto ownWork = [&] {
        if (!Applies(action))
            return;
        if (action == paCalc) {
            Calc(buffer, size);
            return;
        }
        const int n = DigestKeySize();
        if (n <= 0)
            return;
        quint8 *data = static_cast<quint8 *>(buffer);
        // Holds one whole digest, so DigestKeySize() must not exceed 64.
        std::array<quint8, 64> previous {};
        for (qsizetype pos = 0; pos < size; pos += n) {
            const qsizetype len = std::min<qsizetype>(n, size - pos);
            if (action == paScramble || action == paWipe) {
                // Init is not called between pieces, so the digest carries on and each piece
                // depends on those before it.
                Calc(data + pos, len);
                Done();
                std::memcpy(data + pos, DigestKey(), len);
            } else {
                // The digest is its own input: copy it first, since compressing rewrites it.
                std::memcpy(previous.data(), DigestKey(), n);
                // Hashing the digest again yields the next key piece independently of the data.
                // The same start state therefore gives the same stream, and a second XOR restores
                // the original.
                Calc(previous.data(), n);
                Done();
                const quint8 *key = DigestKey();
                for (qsizetype i = 0; i < len; ++i)
                    data[pos + i] ^= key[i];
            }
        }
        Fill(previous.data(), previous.size(), 0);
    };
    // Decoding peels the layers off in reverse: encoding lets the protection go first and this
    // hash last, so here this hash goes first.
    if (action == paDecode) {
        ownWork();
        TProtection::CodeBuf(buffer, size, action);
    } else {
        TProtection::CodeBuf(buffer, size, action);
        ownWork();
    }
}

// ---- THash_MD4 ------------------------------------------------------------------------------

THash_MD4::~THash_MD4()
{
    Fill(FDigest, sizeof FDigest, 0);
    Fill(FBuffer, sizeof FBuffer, 0);
}

// Has to run before each new message, because Done leaves the byte count and the chaining words as
// they are.
void THash_MD4::Init()
{
    Fill(FBuffer, sizeof FBuffer, 0);
    Fill(FDigest, sizeof FDigest, 0);
    FDigest[0] = 0x67452301;
    FDigest[1] = 0xEFCDAB89;
    FDigest[2] = 0x98BADCFE;
    FDigest[3] = 0x10325476;
    // MD4's compression uses four words; THash_RipeMD256::Init overwrites this fifth one.
    FDigest[4] = 0xC3D2E1F0;
    FCount = 0;
}

// Accepts data in pieces of any length and keeps an incomplete block in FBuffer. With 60 bytes
// pending and 10 new ones, 4 complete the block, which is compressed, and the other 6 start the
// next.
void THash_MD4::Calc(const void *data, qsizetype dataSize)
{
    const quint8 *p = static_cast<const quint8 *>(data);
    qsizetype index = FCount & 0x3F;
    FCount += quint32(dataSize);
    if (index > 0) {
        const qsizetype take = std::min<qsizetype>(64 - index, dataSize);
        std::memcpy(FBuffer + index, p, take);
        p += take;
        dataSize -= take;
        if (index + take < 64)
            return;
        CompressBlock(FBuffer);
    }
    // Whole blocks are compressed straight from the input, without a copy through FBuffer.
    for (; dataSize >= 64; p += 64, dataSize -= 64)
        CompressBlock(p);
    if (dataSize > 0)
        std::memcpy(FBuffer, p, dataSize);
}

// Pads with 0x80, zeros and the length in bits. The length takes the last 8 bytes: a 55-byte rest
// still fits one block (index 56), while a 56-byte rest gives index 57 and needs a second one.
void THash_MD4::Done()
{
    qsizetype index = FCount & 0x3F;
    FBuffer[index++] = 0x80;
    std::memset(FBuffer + index, 0, 64 - index);
    if (index > 56) {
        CompressBlock(FBuffer);
        std::memset(FBuffer, 0, 64);
    }
    qToLittleEndian<quint64>(quint64(FCount) * 8, FBuffer + 56);
    CompressBlock(FBuffer);
    Fill(FBuffer, sizeof FBuffer, 0);
    // A protection object scrambles the finished digest in place, so the result then depends on
    // that object too.
    if (GetProtection())
        GetProtection()->CodeBuffer(DigestKey(), DigestKeySize(), paScramble);
}

void THash_MD4::CompressBlock(const quint8 *block)
{
    quint32 x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = qFromLittleEndian<quint32>(block + 4 * i);
    quint32 a = FDigest[0], b = FDigest[1], c = FDigest[2], d = FDigest[3];

    const auto f = [](quint32 x, quint32 y, quint32 z) { return (x & y) | (~x & z); };
    const auto g = [](quint32 x, quint32 y, quint32 z) { return (x & y) | (x & z) | (y & z); };
    const auto h = [](quint32 x, quint32 y, quint32 z) { return x ^ y ^ z; };
    static constexpr int order2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static constexpr int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    static constexpr int shift1[4] = {3, 7, 11, 19};
    static constexpr int shift2[4] = {3, 5, 9, 13};
    static constexpr int shift3[4] = {3, 9, 11, 15};

    // Each step updates one word and the roles rotate: a, d, c, b.
    const auto round = [&](auto fn, const int *order, const int *shifts, quint32 k) {
        for (int i = 0; i < 16; ++i) {
            // A null order means the words are taken in sequence, as the first round does.
            const int w = order ? order[i] : i;
            switch (i & 3) {
            case 0:
                a = Rol(a + fn(b, c, d) + x[w] + k, shifts[0]);
                break;
            case 1:
                d = Rol(d + fn(a, b, c) + x[w] + k, shifts[1]);
                break;
            case 2:
                c = Rol(c + fn(d, a, b) + x[w] + k, shifts[2]);
                break;
            case 3:
                b = Rol(b + fn(c, d, a) + x[w] + k, shifts[3]);
                break;
            }
        }
    };
    round(f, nullptr, shift1, 0);
    round(g, order2, shift2, 0x5A827999);
    round(h, order3, shift3, 0x6ED9EBA1);

    // The result is added to the old chaining words instead of replacing them, which links the
    // blocks and keeps the compression from being simply run backwards.
    FDigest[0] += a;
    FDigest[1] += b;
    FDigest[2] += c;
    FDigest[3] += d;
    Fill(x, sizeof x, 0);
}

// ---- THash_RipeMD256 ------------------------------------------------------------------------

void THash_RipeMD256::Init()
{
    // Resets the buffer, the count and the first four words; the second half of the state is then
    // set here, and the fifth word MD4 has written is replaced.
    THash_MD4::Init();
    FDigest[4] = 0x76543210;
    FDigest[5] = 0xFEDCBA98;
    FDigest[6] = 0x89ABCDEF;
    FDigest[7] = 0x01234567;
}

void THash_RipeMD256::CompressBlock(const quint8 *block)
{
    static constexpr quint8 wordLeft[64] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, //
        7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8, //
        3, 10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12, //
        1, 9, 11, 10, 0, 8, 12, 4, 13, 3, 7, 15, 14, 5, 6, 2};
    static constexpr quint8 wordRight[64] = {5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12, //
        6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12, 4, 9, 1, 2, //
        15, 5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13, //
        8, 6, 4, 1, 3, 11, 15, 0, 5, 12, 2, 13, 9, 7, 10, 14};
    static constexpr quint8 shiftLeft[64] = {11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8, //
        7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9, 11, 7, 13, 12, //
        11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5, //
        11, 12, 14, 15, 14, 15, 9, 8, 9, 14, 5, 6, 8, 6, 5, 12};
    static constexpr quint8 shiftRight[64] = {8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6, //
        9, 13, 15, 7, 12, 8, 9, 11, 7, 7, 12, 7, 6, 15, 13, 11, //
        9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5, //
        15, 5, 8, 11, 14, 14, 6, 14, 6, 9, 12, 9, 12, 5, 15, 8};
    static constexpr quint32 constLeft[4] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
    static constexpr quint32 constRight[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000};

    // The left line uses these functions in the order 0 to 3, the right line in the order 3 to 0,
    // by passing 3 - round.
    const auto fn = [](int j, quint32 x, quint32 y, quint32 z) -> quint32 {
        switch (j) {
        case 0:
            return x ^ y ^ z;
        case 1:
            return (x & y) | (~x & z);
        case 2:
            return (x | ~y) ^ z;
        default:
            return (x & z) | (y & ~z);
        }
    };

    quint32 x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = qFromLittleEndian<quint32>(block + 4 * i);
    quint32 a = FDigest[0], b = FDigest[1], c = FDigest[2], d = FDigest[3];
    quint32 aa = FDigest[4], bb = FDigest[5], cc = FDigest[6], dd = FDigest[7];

    // Both lines read the same block but with their own word orders, shifts and constants. The
    // exchange at the end of each round is what mixes them; without it the two halves would be
    // independent 128-bit digests.
    for (int round = 0; round < 4; ++round) {
        for (int step = round * 16; step < round * 16 + 16; ++step) {
            quint32 t = Rol(a + fn(round, b, c, d) + x[wordLeft[step]] + constLeft[round], shiftLeft[step]);
            a = d;
            d = c;
            c = b;
            b = t;
            t = Rol(aa + fn(3 - round, bb, cc, dd) + x[wordRight[step]] + constRight[round], shiftRight[step]);
            aa = dd;
            dd = cc;
            cc = bb;
            bb = t;
        }
        // The two lines exchange one chaining word after each round.
        switch (round) {
        case 0:
            std::swap(a, aa);
            break;
        case 1:
            std::swap(b, bb);
            break;
        case 2:
            std::swap(c, cc);
            break;
        case 3:
            std::swap(d, dd);
            break;
        }
    }

    FDigest[0] += a;
    FDigest[1] += b;
    FDigest[2] += c;
    FDigest[3] += d;
    FDigest[4] += aa;
    FDigest[5] += bb;
    FDigest[6] += cc;
    FDigest[7] += dd;
    Fill(x, sizeof x, 0);
}

// ---- TCipher --------------------------------------------------------------------------------

TCipher::TCipher(int bufSize, int keySize, int userSize, std::shared_ptr<TProtection> protection)
    : TProtection(std::move(protection)),
      FHashClass(&THash_RipeMD256::New),
      FKeySize(keySize),
      FBufSize(bufSize),
      FUserSize(userSize),
      FBuffer(new quint8[bufSize]),
      FVector(new quint8[bufSize]),
      FFeedback(new quint8[bufSize]),
      FUser(new quint32[(userSize + 3) / 4])
{
    // The upper limit matches the 64-byte block copy in DecodeBuffer.
    Q_ASSERT(bufSize > 0 && bufSize <= 64);
    // Gives the freshly allocated buffers a defined content and marks the cipher as having no key.
    TCipher::Protect();
}

TCipher::~TCipher()
{
    // Overwrites the key data and buffers before their memory is released.
    TCipher::Protect();
}

std::shared_ptr<THash> TCipher::GetHash()
{
    // Created on first use, so a cipher keyed through Init alone needs no hash object.
    if (!FHash)
        FHash = FHashClass();
    return FHash;
}

// Null selects the default digest. Another class drops the current hash object, but a key already
// set stays in force; the change takes effect at the next InitKey.
void TCipher::SetHashClass(THashClass value)
{
    if (!value)
        value = &THash_RipeMD256::New;
    if (value == FHashClass)
        return;
    FHashClass = value;
    FHash.reset();
}

QByteArray TCipher::Vector() const
{
    return QByteArray(reinterpret_cast<const char *>(FVector.get()), FBufSize);
}

QByteArray TCipher::Feedback() const
{
    return QByteArray(reinterpret_cast<const char *>(FFeedback.get()), FBufSize);
}

// Bit 1 marks a completed Init and bit 0 a key set through InitKey; Protect clears both.
void TCipher::SetStateFlag(int index, bool on)
{
    if (on)
        FFlags |= quint8(1u << index);
    else
        FFlags &= quint8(~(1u << index));
}

// Forgets the key by overwriting the buffers with several patterns. The final 0xFF in FVector is
// more than wiping: FinishInit derives the default start vector from it.
void TCipher::Protect()
{
    SetStateFlag(0, false);
    SetStateFlag(1, false);
    for (quint8 value : {quint8(0xAA), quint8(0x55)}) {
        Fill(FVector.get(), FBufSize, value);
        Fill(FFeedback.get(), FBufSize, value);
        Fill(FBuffer.get(), FBufSize, value);
    }
    Fill(FVector.get(), FBufSize, 0xFF);
    Fill(FFeedback.get(), FBufSize, 0xFF);
    Fill(FBuffer.get(), FBufSize, 0x00);
    for (quint8 value : {quint8(0xAA), quint8(0x55), quint8(0x00)})
        Fill(FUser.get(), qsizetype((FUserSize + 3) / 4) * 4, value);
}

// Opens a cipher's Init: it erases the previous key, so the new key schedule must be written
// afterwards. The returned size is limited to the key size; of a 60-byte Blowfish key, 56 bytes
// are used.
int TCipher::StartInit(int size)
{
    SetStateFlag(1, false);
    Protect();
    return std::clamp(size, 0, FKeySize);
}

// Closes a cipher's Init and must follow the key schedule, because without a given vector it
// enciphers a block with the new key. A given vector must hold FBufSize bytes.
void TCipher::FinishInit(const void *iVector)
{
    if (iVector)
        std::memcpy(FVector.get(), iVector, FBufSize);
    else
        EncipherBlock(FVector.get()); // all 0xFF after Protect
    std::memcpy(FFeedback.get(), FVector.get(), FBufSize);
    SetStateFlag(1, true);
}

// Uses the digest of the text as the key, cut to the key size if it is longer, so texts of any
// length work.
void TCipher::InitKey(const QByteArray &keyText, const void *iVector)
{
    const std::shared_ptr<THash> hash = GetHash();
    hash->Init();
    hash->Calc(keyText.constData(), keyText.size());
    hash->Done();
    const int size = std::min(FKeySize, hash->DigestKeySize());
    Init(hash->DigestKey(), size, iVector);
    // Enciphering the digest in place leaves no copy of the key in the digest object.
    EncodeBuffer(hash->DigestKey(), hash->DigestKey(), hash->DigestKeySize());
    // Enciphering the digest moved the feedback; this sets it back so that the first real data
    // starts from the vector.
    Done();
    // Comes last because Init clears both state bits through StartInit.
    SetStateFlag(0, true);
}

// Ends a message: the feedback returns to the start vector, so the next message codes as if it
// were the first. The last feedback is kept in FBuffer; if nothing has moved it, FBuffer stays as
// it was.
void TCipher::Done()
{
    if (std::memcmp(FFeedback.get(), FVector.get(), FBufSize) != 0) {
        std::memcpy(FBuffer.get(), FFeedback.get(), FBufSize);
        std::memcpy(FFeedback.get(), FVector.get(), FBufSize);
    }
}

void TCipher::CheckInitialized() const
{
    if (!Initialized())
        throw ECipherException(
            QStringLiteral("%1 is not initialized call Init() or InitKey() before.").arg(ClassName()), 3);
}

// A final partial block: XOR with the encipherment of the feedback, which then absorbs that key
// block. The same in both directions, and used for every block mode so no mode loses bytes.
void TCipher::EncipherFeedbackTail(const quint8 *source, quint8 *dest, qsizetype n)
{
    // Needs n below the block size. The key stream lets the output keep the length of the input,
    // so no padding is added.
    quint8 *k = FBuffer.get();
    std::memcpy(k, FFeedback.get(), FBufSize);
    EncipherBlock(k);
    for (qsizetype i = 0; i < n; ++i)
        dest[i] = source[i] ^ k[i];
    for (int i = 0; i < FBufSize; ++i)
        FFeedback[i] ^= k[i];
}

// Source and dest may be the same buffer, since each block or byte is read before its place is
// written. The feedback is not reset, so consecutive calls continue one message.
void TCipher::EncodeBuffer(const void *source, void *dest, qsizetype size)
{
    CheckInitialized();
    const quint8 *s = static_cast<const quint8 *>(source);
    quint8 *d = static_cast<quint8 *>(dest);
    const int b = FBufSize;
    quint8 *f = FFeedback.get();
    quint8 *w = FBuffer.get();
    switch (FMode) {
    case cmCTS:
    case cmCBC:
    case cmECB: {
        // Rounds down to whole blocks: 20 bytes with 8-byte blocks give 16 here and a tail of 4.
        const qsizetype full = size / b * b;
        for (qsizetype pos = 0; pos < full; pos += b) {
            for (int i = 0; i < b; ++i)
                w[i] = FMode == cmECB ? s[pos + i] : quint8(s[pos + i] ^ f[i]);
            EncipherBlock(w);
            // The chaining modes differ in what they keep: cmCTS XORs the cipher block into the
            // feedback, cmCBC replaces the feedback with it, and cmECB leaves it alone, so that
            // equal blocks encode equally.
            if (FMode == cmCTS) {
                for (int i = 0; i < b; ++i)
                    f[i] ^= w[i];
            } else if (FMode == cmCBC) {
                std::memcpy(f, w, b);
            }
            std::memcpy(d + pos, w, b);
        }
        if (size > full)
            EncipherFeedbackTail(s + full, d + full, size - full);
        break;
    }
    case cmCFB:
    case cmOFB:
        // Works byte by byte: the feedback is enciphered, its first byte masks the data byte, and
        // the feedback shifts left by one. cmCFB appends the cipher byte, cmOFB the mask byte, so
        // an OFB mask does not depend on the data.
        for (qsizetype pos = 0; pos < size; ++pos) {
            std::memcpy(w, f, b);
            EncipherBlock(w);
            const quint8 out = s[pos] ^ w[0];
            d[pos] = out;
            std::memmove(f, f + 1, b - 1);
            f[b - 1] = FMode == cmCFB ? out : w[0];
        }
        break;
    }
}

void TCipher::DecodeBuffer(const void *source, void *dest, qsizetype size)
{
    CheckInitialized();
    const quint8 *s = static_cast<const quint8 *>(source);
    quint8 *d = static_cast<quint8 *>(dest);
    const int b = FBufSize;
    quint8 *f = FFeedback.get();
    quint8 *w = FBuffer.get();
    quint8 c[64];
    switch (FMode) {
    case cmCTS:
    case cmCBC:
    case cmECB: {
        const qsizetype full = size / b * b;
        for (qsizetype pos = 0; pos < full; pos += b) {
            // The cipher block is copied first because chaining needs it after the plaintext may
            // have overwritten it in place.
            std::memcpy(c, s + pos, b);
            std::memcpy(w, c, b);
            DecipherBlock(w);
            if (FMode != cmECB) {
                for (int i = 0; i < b; ++i)
                    w[i] ^= f[i];
                if (FMode == cmCTS) {
                    for (int i = 0; i < b; ++i)
                        f[i] ^= c[i];
                } else {
                    std::memcpy(f, c, b);
                }
            }
            std::memcpy(d + pos, w, b);
        }
        if (size > full)
            EncipherFeedbackTail(s + full, d + full, size - full);
        break;
    }
    case cmCFB:
    case cmOFB:
        for (qsizetype pos = 0; pos < size; ++pos) {
            std::memcpy(w, f, b);
            // These modes encipher the feedback when decoding too, since both directions need the
            // same mask; DecipherBlock is not used.
            EncipherBlock(w);
            // Read before the output is stored, because cmCFB has to append the cipher byte, not
            // the plaintext.
            const quint8 in = s[pos];
            d[pos] = in ^ w[0];
            std::memmove(f, f + 1, b - 1);
            f[b - 1] = FMode == cmCFB ? in : w[0];
        }
        break;
    }
    Fill(c, sizeof c, 0);
}

// The result has the length of the source and may hold any byte, zero included. Decoding it needs
// the same key, mode and starting feedback, so call Done between separate strings.
QByteArray TCipher::EncodeAnsiString(const QByteArray &source)
{
    QByteArray result(source.size(), Qt::Uninitialized);
    EncodeBuffer(source.constData(), result.data(), source.size());
    return result;
}

QByteArray TCipher::DecodeAnsiString(const QByteArray &source)
{
    QByteArray result(source.size(), Qt::Uninitialized);
    DecodeBuffer(source.constData(), result.data(), source.size());
    return result;
}

void TCipher::EncodeStream(QIODevice *source, QIODevice *dest, qint64 dataSize)
{
    // Unlike CodeStream this leaves out CodeInit, CodeDone and the protection chain: the data
    // passes through this cipher alone and continues from the current feedback.
    if (source)
        CodeChunks(source, dest, dataSize, false,
            [this](char *buffer, qsizetype size) { EncodeBuffer(buffer, buffer, size); });
}

void TCipher::DecodeStream(QIODevice *source, QIODevice *dest, qint64 dataSize)
{
    if (source)
        CodeChunks(source, dest, dataSize, false,
            [this](char *buffer, qsizetype size) { DecodeBuffer(buffer, buffer, size); });
}

void TCipher::EncodeFile(const QString &source, const QString &dest)
{
    CodeFiles(source, dest, false, [this](QIODevice *in, QIODevice *out) { EncodeStream(in, out, -1); });
}

void TCipher::DecodeFile(const QString &source, const QString &dest)
{
    CodeFiles(source, dest, false, [this](QIODevice *in, QIODevice *out) { DecodeStream(in, out, -1); });
}

// Hashing leaves the feedback alone, wiping starts from a zeroed one, and the other actions return
// to the start vector.
void TCipher::ResetForAction(TPAction action)
{
    if (action == paCalc)
        return;
    if (action == paWipe)
        Fill(FFeedback.get(), FBufSize, 0);
    else
        Done();
}

void TCipher::CodeInit(TPAction action)
{
    if (Applies(action)) {
        // Checked before the call is passed on, so a cipher without a key throws before its
        // protection is touched.
        CheckInitialized();
        ResetForAction(action);
    }
    TProtection::CodeInit(action);
}

void TCipher::CodeDone(TPAction action)
{
    TProtection::CodeDone(action);
    if (Applies(action))
        ResetForAction(action);
}

// Encoding runs the protection first and this cipher last; decoding reverses that. Actions other
// than paDecode that apply to the cipher encipher the data.
void TCipher::CodeBuf(void *buffer, qsizetype size, TPAction action)
{
    if (action == paDecode) {
        if (Applies(action))
            DecodeBuffer(buffer, buffer, size);
        TProtection::CodeBuf(buffer, size, action);
    } else {
        TProtection::CodeBuf(buffer, size, action);
        if (Applies(action))
            EncodeBuffer(buffer, buffer, size);
    }
}

// ---- TCipher_Blowfish -----------------------------------------------------------------------

namespace {
constexpr int BlowfishBufSize = 8;
constexpr int BlowfishKeySize = 56;
// 1024 box words and 18 subkeys make 1042 words, or 4168 bytes.
constexpr int BlowfishUserSize = (4 * 256 + 18) * 4;

// The key-schedule data: the four boxes of 256 words, then the 18 subkeys.
constexpr int BlowfishP = 4 * 256;

// Each byte of x picks a word from its own box: 0x01020304 reads k[1], k[256 + 2], k[512 + 3] and
// k[768 + 4]. Addition wraps at 32 bits, and the order of add, XOR, add matters.
inline quint32 BlowfishF(const quint32 *k, quint32 x)
{
    return ((k[x >> 24] + k[256 + ((x >> 16) & 0xFF)]) ^ k[512 + ((x >> 8) & 0xFF)]) + k[768 + (x & 0xFF)];
}
} // namespace

TCipher_Blowfish::TCipher_Blowfish(const QByteArray &password, std::shared_ptr<TProtection> protection)
    : TCipher(BlowfishBufSize, BlowfishKeySize, BlowfishUserSize, std::move(protection))
{
    // With an empty password the cipher stays without a key and refuses to code until Init or
    // InitKey is called. The keying belongs in this constructor because the base constructor could
    // not yet reach this class's Init.
    if (!password.isEmpty())
        InitKey(password, nullptr);
}

TCipher_Blowfish::~TCipher_Blowfish() = default;

void TCipher_Blowfish::GetCipherSizes(int &bufSize, int &keySize, int &userSize)
{
    bufSize = BlowfishBufSize;
    keySize = BlowfishKeySize;
    userSize = BlowfishUserSize;
}

void TCipher_Blowfish::EncipherHalves(quint32 &left, quint32 &right) const
{
    const quint32 *k = User();
    const quint32 *p = k + BlowfishP;
    quint32 l = left, r = right;
    // Each pass does two of the 16 rounds with the halves in alternating roles, which saves the
    // swap after each round; the crossed assignment at the end makes up for it.
    for (int i = 0; i < 16; i += 2) {
        l ^= p[i];
        r ^= BlowfishF(k, l);
        r ^= p[i + 1];
        l ^= BlowfishF(k, r);
    }
    left = r ^ p[17];
    right = l ^ p[16];
}

void TCipher_Blowfish::EncipherBlock(quint8 *block)
{
    // The halves are read and written big-endian, which keeps the output independent of the
    // machine's byte order.
    quint32 l = qFromBigEndian<quint32>(block);
    quint32 r = qFromBigEndian<quint32>(block + 4);
    EncipherHalves(l, r);
    qToBigEndian(l, block);
    qToBigEndian(r, block + 4);
}

void TCipher_Blowfish::DecipherBlock(quint8 *block)
{
    const quint32 *k = User();
    const quint32 *p = k + BlowfishP;
    quint32 l = qFromBigEndian<quint32>(block);
    quint32 r = qFromBigEndian<quint32>(block + 4);
    // The same network with the subkeys from 17 down to 2; the last two, 0 and 1, are applied
    // while the crossed halves are written out.
    for (int i = 17; i > 1; i -= 2) {
        l ^= p[i];
        r ^= BlowfishF(k, l);
        r ^= p[i - 1];
        l ^= BlowfishF(k, r);
    }
    qToBigEndian(r ^ p[0], block);
    qToBigEndian(l ^ p[1], block + 4);
}

void TCipher_Blowfish::Init(const void *key, int size, const void *iVector)
{
    size = StartInit(size);
    quint32 *k = User();
    quint32 *p = k + BlowfishP;
    // Restores the fixed starting tables on each call, since the previous key schedule has
    // replaced them and StartInit has erased that.
    std::memcpy(k, detail::BlowfishInitS, sizeof detail::BlowfishInitS);
    std::memcpy(p, detail::BlowfishInitP, sizeof detail::BlowfishInitP);
    const quint8 *bytes = static_cast<const quint8 *>(key);
    // The 18 subkeys take 72 bytes, more than the longest key, so the key repeats: a 3-byte key
    // "abc" gives the words "abca", "bcab", "cabc". The test also keeps the modulo from dividing
    // by zero.
    if (size > 0) {
        int pos = 0;
        for (int n = 0; n < 18; ++n) {
            quint32 word = 0;
            for (int i = 0; i < 4; ++i) {
                word = (word << 8) | bytes[pos];
                pos = (pos + 1) % size;
            }
            p[n] ^= word;
        }
    }
    // Subkeys first, then the boxes in order, each replaced by the running encipherment.
    quint32 l = 0, r = 0;
    // EncipherHalves reads the tables that these loops are replacing, so each result depends on
    // the entries already written. The order and the carried l and r are part of the algorithm.
    for (int i = 0; i < 18; i += 2) {
        EncipherHalves(l, r);
        p[i] = l;
        p[i + 1] = r;
    }
    for (int i = 0; i < BlowfishP; i += 2) {
        EncipherHalves(l, r);
        k[i] = l;
        k[i + 1] = r;
    }
    FinishInit(iVector);
}

// ---- CRC-32 ---------------------------------------------------------------------------------

quint32 UpdateCrc32(quint32 crc, const void *data, qsizetype count)
{
    // Built at compile time, one entry per byte value, by eight shifts with the bit-reversed
    // polynomial. Entry 128 reaches 1 after seven shifts, and the eighth turns it into 0xEDB88320.
    static constexpr auto table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    const quint8 *p = static_cast<const quint8 *>(data);
    // Carries the running value on without inverting it at either end, so data may come in pieces:
    // passing the result of one call to the next equals a single call over both. The customary
    // CRC-32 needs the caller to start with 0xFFFFFFFF and invert the result.
    for (qsizetype i = 0; i < count; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

} // namespace bcv
