/*
 * Computes SHA-512 digests with OpenSSL and converts the 64-byte value between raw bytes,
 * hexadecimal text and streams. The two digest functions each create a local run, feed it the data
 * and finish it once, so no digest state is shared between calls. The finished digest passes
 * through FromBytes and AsString, which gives computed and stored hashes the same text form. Bad
 * input and failures to open or read a file are raised as Exception.
 */
#include "foundation/crypto/SHA512.h"

#include "foundation/files/StreamIo.h"

#include <QFile>
#include <QIODevice>
#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <type_traits>

namespace bcv {

// Equals, Bytes and FromBytes treat the whole object as 64 raw bytes (512 bits / 8), so an added
// field or a non-trivial member must fail to compile here.
static_assert(sizeof(TSHA512) == 64 && std::is_trivially_copyable_v<TSHA512>);

namespace {

using MdPtr = std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)>;
using MdContextPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// A digest run; raises when the provider offers no SHA-512.
class Sha512Run
{
public:
    Sha512Run() : FMd(EVP_MD_fetch(nullptr, "SHA512", nullptr), &EVP_MD_free), FContext(nullptr, &EVP_MD_CTX_free)
    {
        // When the constructor throws, the destructor of Sha512Run does not run, but the two smart
        // pointers still free what was acquired so far.
        if (!FMd)
            throw Exception(QStringLiteral("Failed to load the SHA512 hash function"));
        FContext.reset(EVP_MD_CTX_new());
        if (!FContext || !EVP_DigestInit_ex(FContext.get(), FMd.get(), nullptr))
            throw Exception(QStringLiteral("Failed to load the SHA512 hash function"));
    }
    void Add(const char *data, qsizetype size) { EVP_DigestUpdate(FContext.get(), data, size_t(size)); }
    QString Finish()
    {
        unsigned char digest[64];
        unsigned int size = 0;
        EVP_DigestFinal_ex(FContext.get(), digest, &size);
        return TSHA512::FromBytes(QByteArray(reinterpret_cast<const char *>(digest), 64)).AsString();
    }

private:
    // Declared before the context so that it is destroyed after it.
    MdPtr FMd;
    MdContextPtr FContext;
};

} // namespace

bool TSHA512::Equals(const TSHA512 &value) const
{
    return std::memcmp(this, &value, sizeof(TSHA512)) == 0;
}

QByteArray TSHA512::Bytes() const
{
    return QByteArray(reinterpret_cast<const char *>(this), sizeof(TSHA512));
}

TSHA512 TSHA512::FromBytes(const QByteArray &bytes)
{
    Q_ASSERT(bytes.size() == 64);
    TSHA512 result;
    // The minimum keeps the copy inside both buffers in builds where the assertion is compiled
    // out.
    std::memcpy(&result, bytes.constData(), std::min<size_t>(sizeof result, size_t(bytes.size())));
    return result;
}

void TSHA512::FromString(const QString &hashString)
{
    if (hashString.isEmpty()) {
        Clear();
        return;
    }
    const QString quoted = QLatin1Char('"') + hashString + QLatin1Char('"');
    if (hashString.size() != 128)
        throw Exception(
            QStringLiteral("Invalid SHA-512 hash code length %1 in value %2").arg(hashString.size()).arg(quoted));
    // QByteArray::fromHex skips characters that are not hex digits, so one bad character among 128
    // would yield fewer than 64 bytes instead of an error. Both checks precede the assignment, so
    // a rejected text leaves the old value in place.
    for (QChar c : hashString) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            throw Exception(
                QStringLiteral("Invalid SHA-512 hash code character: \"%1\" in value %2").arg(c).arg(quoted));
    }
    *this = FromBytes(QByteArray::fromHex(hashString.toLatin1()));
}

QString TSHA512::AsString() const
{
    return IsEmpty() ? QString() : QString::fromLatin1(Bytes().toHex().toUpper());
}

void TSHA512::LoadFromStream(QIODevice *stream)
{
    QByteArray bytes(64, Qt::Uninitialized);
    StreamReadBuffer(*stream, bytes.data(), bytes.size());
    *this = FromBytes(bytes);
}

// Writes 64 raw bytes with no length prefix, for an empty hash too, matching the fixed-size read
// in LoadFromStream.
void TSHA512::SaveToStream(QIODevice *stream) const
{
    const QByteArray bytes = Bytes();
    StreamWriteBuffer(*stream, bytes.constData(), bytes.size());
}

QString TSHA512::FromFilePathAsString(const QString &filePath)
{
    Sha512Run run;
    const QString path = filePath.trimmed();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // Reading in chunks keeps memory use constant: with full reads, a file of 150000 bytes arrives
    // as 65536, 65536 and 18928 bytes, then 0 ends the loop.
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
        if (got == 0)
            break;
        run.Add(chunk.constData(), got);
    }
    return run.Finish();
}

QString TSHA512::FromFileBodyAsString(const Variant &fileBody)
{
    Sha512Run run;
    if (!fileBody.IsByteArray())
        throw Exception(QStringLiteral("Variant is not a byte array in TSHA512.FromFileBodyAsString: type = ")
            + Variant::TypeName(fileBody.VarType()));
    const QByteArray body = fileBody.ToByteArray();
    run.Add(body.constData(), body.size());
    return run.Finish();
}

} // namespace bcv
