// Shared pieces of the fuzz targets: the input as a read-only stream or text, and a check that fails
// the run (libFuzzer keeps the input) when a property of the reader does not hold.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace bcv::fuzz {

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

inline QString Utf8(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

/// A read-only stream over the bytes (which must outlive it).
class TInput
{
public:
    explicit TInput(const QByteArray &bytes) : FBytes(bytes)
    {
        FBuffer.setBuffer(&FBytes);
        FBuffer.open(QIODevice::ReadOnly);
    }
    QIODevice &Stream() { return FBuffer; }

private:
    QByteArray FBytes;
    QBuffer FBuffer;
};

/// Ends the run with the message when a property fails; libFuzzer saves the input as a crash.
inline void Require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

} // namespace bcv::fuzz
