/*
 * Writes and checks the six-byte header before a stored object's content; reader and writer must
 * keep the same order, label first.
 */
#include "sql/rows/RowModelStream.h"

#include "foundation/core/Exception.h"
#include "foundation/files/StreamIo.h"

#include <algorithm>

namespace bcv {

void WriteRowModelStreamHeader(QIODevice &AStream, quint32 ALabel, quint16 AVersion)
{
    StreamWriteLE<quint32>(AStream, ALabel);
    StreamWriteLE<quint16>(AStream, AVersion);
}

quint16 ReadRowModelStreamHeader(
    QIODevice &AStream, quint32 ALabel, std::initializer_list<quint16> AVersions, const char *AWhat)
{
    const QString what = QLatin1String(AWhat);
    // A wrong label raises before the version is read, leaving a sequential stream four bytes
    // further on.
    if (StreamReadLE<quint32>(AStream) != ALabel)
        throw Exception(QStringLiteral("Failed to read %1 from stream: invalid %1 label").arg(what));
    const quint16 version = StreamReadLE<quint16>(AStream);
    // Only listed versions pass, so an empty list refuses every stream.
    if (std::find(AVersions.begin(), AVersions.end(), version) == AVersions.end())
        throw Exception(QStringLiteral("Failed to read %1 from stream: invalid %1 version").arg(what));
    return version;
}

} // namespace bcv
