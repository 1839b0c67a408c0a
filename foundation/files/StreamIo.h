// Exact reads and writes on a QIODevice, the stream type of the whole system: every count read
// from a stream is checked against what the stream still holds before memory is allocated for it.
#pragma once

#include "foundation/core/Exception.h"

#include <QByteArray>
#include <QIODevice>

namespace bcv {

/// A stream that ended early or refused a write: "Stream read error" / "Stream write error".
class EStreamError : public Exception
{
public:
    using Exception::Exception;
};

/// Reads exactly count bytes into buffer; throws EStreamError when the stream holds fewer.
void StreamReadBuffer(QIODevice &stream, void *buffer, qint64 count);
/// Writes exactly count bytes; throws EStreamError with the device's error text when it cannot.
void StreamWriteBuffer(QIODevice &stream, const void *buffer, qint64 count);
/// Reads exactly count bytes into a new array. A random-access stream that holds fewer bytes is
/// refused before anything is allocated; a sequential one is read in pieces, so a lying count
/// costs no more memory than the bytes that really arrive. Throws EStreamError.
QByteArray StreamReadBytes(QIODevice &stream, qint64 count);

/// Little-endian integers, the byte order of every stored stream.
template<typename T> T StreamReadLE(QIODevice &stream)
{
    unsigned char bytes[sizeof(T)];
    StreamReadBuffer(stream, bytes, sizeof(T));
    std::make_unsigned_t<T> value = 0;
    for (int i = int(sizeof(T)) - 1; i >= 0; --i)
        value = static_cast<std::make_unsigned_t<T>>((value << 8) | bytes[i]);
    return static_cast<T>(value);
}

template<typename T> void StreamWriteLE(QIODevice &stream, T value)
{
    unsigned char bytes[sizeof(T)];
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<unsigned char>(v & 0xFF);
        v = static_cast<std::make_unsigned_t<T>>(v >> 8);
    }
    StreamWriteBuffer(stream, bytes, sizeof(T));
}

} // namespace bcv
