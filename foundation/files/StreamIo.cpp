/*
 * Turns the partial reads and writes of a QIODevice into transfers that either move the full count
 * or throw EStreamError. StreamReadBytes decides how much memory to commit and leaves the filling
 * to StreamReadBuffer, so a short stream is detected in one place.
 */
#include "foundation/files/StreamIo.h"

namespace bcv {

namespace {

constexpr qint64 SequentialPiece = 1024 * 1024;

[[noreturn]] void ReadError()
{
    throw EStreamError(QStringLiteral("Stream read error"));
}

} // namespace

void StreamReadBuffer(QIODevice &stream, void *buffer, qint64 count)
{
    if (count < 0)
        ReadError();
    char *out = static_cast<char *>(buffer);
    while (count > 0) {
        const qint64 got = stream.read(out, count);
        // A result of 0 counts as failure as well; retrying it could loop forever on an exhausted
        // device.
        if (got <= 0)
            ReadError();
        out += got;
        count -= got;
    }
}

void StreamWriteBuffer(QIODevice &stream, const void *buffer, qint64 count)
{
    const char *in = static_cast<const char *>(buffer);
    while (count > 0) {
        // The device may take fewer bytes than offered; the loop then offers the rest. Bytes
        // accepted before a failure stay written.
        const qint64 put = stream.write(in, count);
        if (put <= 0) {
            const QString reason = stream.errorString();
            throw EStreamError(reason.isEmpty() || reason == QLatin1String("Unknown error")
                    ? QStringLiteral("Stream write error")
                    : QStringLiteral("Stream write error: ") + reason);
        }
        in += put;
        count -= put;
    }
}

QByteArray StreamReadBytes(QIODevice &stream, qint64 count)
{
    if (count < 0)
        ReadError();
    if (!stream.isSequential()) {
        if (count > stream.size() - stream.pos())
            ReadError();
        QByteArray bytes(count, Qt::Uninitialized);
        StreamReadBuffer(stream, bytes.data(), count);
        return bytes;
    }
    QByteArray bytes;
    while (bytes.size() < count) {
        const qint64 piece = qMin(SequentialPiece, count - bytes.size());
        // The old size is noted before resize, and data() is fetched after it because resizing may
        // move the array.
        const qsizetype at = bytes.size();
        bytes.resize(at + piece);
        StreamReadBuffer(stream, bytes.data() + at, piece);
    }
    return bytes;
}

} // namespace bcv
