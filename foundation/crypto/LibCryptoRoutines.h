// The block cipher and message digests behind the stored settings texts: a family of protection
// objects that can be chained, with the family's own keying from a text and its chaining modes.
#pragma once

#include "foundation/core/Exception.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

class QIODevice;

namespace bcv {

/// What a coding run does to the data it passes through.
enum TPAction : quint8 { paEncode, paDecode, paScramble, paCalc, paWipe };
/// A set of TPAction, bit n standing for the action with ordinal n.
using TPActions = quint8;
inline constexpr TPActions PActionBit(TPAction action)
{
    return TPActions(1u << action);
}
inline constexpr TPActions AllPActions = 0x1F;

enum TCipherMode : quint8 {
    cmCTS, ///< the default: E(P xor F), the feedback accumulating the cipher blocks
    cmCBC,
    cmCFB, ///< 8-bit feedback
    cmOFB, ///< 8-bit output feedback
    cmECB,
};

/// Raised by a cipher used before it was keyed (ErrorCode 3).
class ECipherException : public Exception
{
public:
    ECipherException(const QString &message, int errorCode) : Exception(message), ErrorCode(errorCode) { }
    int ErrorCode;
};

/// Raised when linking a protection object would close a circle.
class EProtection : public Exception
{
public:
    using Exception::Exception;
};

/// The base of ciphers and digests: a coding run passes each buffer along a chain of protection
/// objects, each applying the actions in its Actions set. Objects are counted (std::shared_ptr) when
/// chained; one object is used by one thread at a time. Stream and file coding raise bcv::Exception
/// for files that cannot be opened.
class TProtection
{
public:
    explicit TProtection(std::shared_ptr<TProtection> protection = {});
    virtual ~TProtection();
    TProtection(const TProtection &) = delete;
    TProtection &operator=(const TProtection &) = delete;

    const std::shared_ptr<TProtection> &GetProtection() const { return FProtection; }
    /// Links the next object of the chain; raises EProtection and changes nothing when this object
    /// is already part of the chain that starts at value.
    void SetProtection(std::shared_ptr<TProtection> value);
    TPActions Actions() const { return FActions; }
    void SetActions(TPActions value) { FActions = value; }

    /// The three steps of a coding run; the base passes them to the next object of the chain.
    virtual void CodeInit(TPAction action);
    virtual void CodeDone(TPAction action);
    virtual void CodeBuf(void *buffer, qsizetype size, TPAction action);
    /// Codes dataSize bytes of source (negative: the whole source from position 0) into dest, or in
    /// place without a dest, in chunks of 4096 bytes; source and dest may be the same device.
    virtual void CodeStream(QIODevice *source, QIODevice *dest, qint64 dataSize, TPAction action);
    /// Codes a file into another (names differing and dest not blank, or paCalc) or in place.
    virtual void CodeFile(const QString &source, const QString &dest, TPAction action);
    /// One whole run over a buffer: CodeInit, CodeBuf, and CodeDone also when CodeBuf fails.
    virtual qsizetype CodeBuffer(void *buffer, qsizetype bufferSize, TPAction action);

    /// The class name that messages show ("TCipher_Blowfish").
    virtual QString ClassName() const = 0;

protected:
    bool Applies(TPAction action) const { return (FActions & PActionBit(action)) != 0; }

private:
    std::shared_ptr<TProtection> FProtection;
    TPActions FActions = AllPActions;
};

/// A message digest. Init, any number of Calc, Done; the digest stays readable through DigestKey
/// until the next Init. As a protection object it computes (paCalc), scrambles or key-streams data.
class THash : public TProtection
{
public:
    using TProtection::TProtection;
    ~THash() override;

    virtual void Init() { }
    virtual void Calc(const void *data, qsizetype dataSize) { }
    virtual void Done() { }
    /// The digest bytes (DigestKeySize of them), owned by the digest object; null for THash itself.
    virtual quint8 *DigestKey() { return nullptr; }
    virtual int DigestKeySize() const { return 0; }
    /// A copy of the digest bytes.
    QByteArray Digest();

    void CodeInit(TPAction action) override;
    void CodeDone(TPAction action) override;
    void CodeBuf(void *buffer, qsizetype size, TPAction action) override;
    QString ClassName() const override { return QStringLiteral("THash"); }

protected:
    /// Processes one 64-byte block.
    virtual void CompressBlock(const quint8 *block) { }
};

/// The class of a digest, as a cipher creates it for InitKey.
using THashClass = std::shared_ptr<THash> (*)();

/// MD4 as published (RFC 1320); inputs up to 4 GiB - 1 byte since Init.
class THash_MD4 : public THash
{
public:
    using THash::THash;
    ~THash_MD4() override;
    static std::shared_ptr<THash> New() { return std::make_shared<THash_MD4>(); }

    void Init() override;
    void Calc(const void *data, qsizetype dataSize) override;
    void Done() override;
    quint8 *DigestKey() override { return reinterpret_cast<quint8 *>(FDigest); }
    int DigestKeySize() const override { return 16; }
    QString ClassName() const override { return QStringLiteral("THash_MD4"); }

protected:
    void CompressBlock(const quint8 *block) override;

    quint32 FCount = 0;
    quint8 FBuffer[64] = {};
    quint32 FDigest[10] = {};
};

/// RIPEMD-256 as published; shares the block buffering and padding of THash_MD4.
class THash_RipeMD256 : public THash_MD4
{
public:
    using THash_MD4::THash_MD4;
    static std::shared_ptr<THash> New() { return std::make_shared<THash_RipeMD256>(); }

    void Init() override;
    int DigestKeySize() const override { return 32; }
    QString ClassName() const override { return QStringLiteral("THash_RipeMD256"); }

protected:
    void CompressBlock(const quint8 *block) override;
};

/// A block cipher with the family's keying and chaining. Coding without padding: every output has
/// the length of its input; the chaining state carries from call to call until Done. Not keyed,
/// the coding operations raise ECipherException. Owns its buffers and wipes them when freed.
class TCipher : public TProtection
{
public:
    ~TCipher() override;

    TCipherMode Mode() const { return FMode; }
    void SetMode(TCipherMode value) { FMode = value; }
    /// The digest that InitKey uses, created from HashClass on first use and kept.
    std::shared_ptr<THash> GetHash();
    THashClass HashClass() const { return FHashClass; }
    /// Null selects THash_RipeMD256; another class drops the digest object made so far.
    void SetHashClass(THashClass value);
    int KeySize() const { return FKeySize; }
    int BufSize() const { return FBufSize; }
    bool Initialized() const { return (FFlags & 2) != 0; }
    bool HasHashKey() const { return (FFlags & 1) != 0; }
    QByteArray Vector() const;
    QByteArray Feedback() const;

    /// Keys the cipher with size key bytes (cut to KeySize) and the initial vector (BufSize bytes),
    /// or without one the encipherment of a block of 0xFF bytes under the key.
    virtual void Init(const void *key, int size, const void *iVector) { }
    /// Keys the cipher with the digest of keyText, then wipes that digest by enciphering it.
    void InitKey(const QByteArray &keyText, const void *iVector);
    /// Restarts the chaining from the initial vector.
    virtual void Done();
    /// Wipes the key, vector and buffers and clears both flags.
    virtual void Protect();

    /// Source and dest may be the same memory.
    void EncodeBuffer(const void *source, void *dest, qsizetype size);
    void DecodeBuffer(const void *source, void *dest, qsizetype size);
    QByteArray EncodeAnsiString(const QByteArray &source);
    QByteArray DecodeAnsiString(const QByteArray &source);
    void EncodeStream(QIODevice *source, QIODevice *dest, qint64 dataSize);
    void DecodeStream(QIODevice *source, QIODevice *dest, qint64 dataSize);
    void EncodeFile(const QString &source, const QString &dest);
    void DecodeFile(const QString &source, const QString &dest);

    void CodeInit(TPAction action) override;
    void CodeDone(TPAction action) override;
    void CodeBuf(void *buffer, qsizetype size, TPAction action) override;

protected:
    TCipher(int bufSize, int keySize, int userSize, std::shared_ptr<TProtection> protection);

    virtual void SetStateFlag(int index, bool on);
    virtual void FinishInit(const void *iVector);
    /// Both work on one block of BufSize bytes in place.
    virtual void EncipherBlock(quint8 *block) { }
    virtual void DecipherBlock(quint8 *block) { }
    /// The common start of Init: clears Initialized, wipes, and clamps the key size to [0, KeySize].
    int StartInit(int size);
    /// The key-schedule data as 32-bit words.
    quint32 *User() { return FUser.get(); }
    const quint32 *User() const { return FUser.get(); }

private:
    void CheckInitialized() const;
    void ResetForAction(TPAction action);
    void EncipherFeedbackTail(const quint8 *source, quint8 *dest, qsizetype n);

    TCipherMode FMode = cmCTS;
    std::shared_ptr<THash> FHash;
    THashClass FHashClass;
    int FKeySize;
    int FBufSize;
    int FUserSize;
    std::unique_ptr<quint8[]> FBuffer;
    std::unique_ptr<quint8[]> FVector;
    std::unique_ptr<quint8[]> FFeedback;
    std::unique_ptr<quint32[]> FUser;
    quint8 FFlags = 0;
};

/// Blowfish as published (64-bit block, 16 rounds, key of 1 to 56 bytes), each half of a block
/// read and written big-endian.
class TCipher_Blowfish : public TCipher
{
public:
    /// Keys the cipher with InitKey when password is not empty.
    explicit TCipher_Blowfish(const QByteArray &password = {}, std::shared_ptr<TProtection> protection = {});
    ~TCipher_Blowfish() override;

    static void GetCipherSizes(int &bufSize, int &keySize, int &userSize);
    /// A key of 0 bytes leaves the subkeys as the initial constants.
    void Init(const void *key, int size, const void *iVector) override;
    QString ClassName() const override { return QStringLiteral("TCipher_Blowfish"); }

protected:
    void EncipherBlock(quint8 *block) override;
    void DecipherBlock(quint8 *block) override;

private:
    void EncipherHalves(quint32 &left, quint32 &right) const;
};

/// Adds count bytes to a reflected CRC-32 (polynomial 0xEDB88320) without inverting at either
/// end; the caller chooses the start value.
quint32 UpdateCrc32(quint32 crc, const void *data, qsizetype count);

} // namespace bcv
