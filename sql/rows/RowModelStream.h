// The framing every stored row-model object begins with: a 32-bit label 0xFAFBFCnn and a 16-bit
// version, both little-endian. The billing item tables frame their identity-table streams with
// labels of their own in the same way.
#pragma once

#include <QIODevice>
#include <QtGlobal>
#include <initializer_list>

namespace bcv {

inline constexpr quint32 kSqlRecordStreamLabel = 0xFAFBFC02;
inline constexpr quint32 kSqlTableStreamLabel = 0xFAFBFC03;
inline constexpr quint32 kSqlIdentityTableStreamLabel = 0xFAFBFC06;
inline constexpr quint32 kSqlFieldStreamLabel = 0xFAFBFC09;
inline constexpr quint32 kSqlFieldsStreamLabel = 0xFAFBFC0A;

/// Writes the label and the version. EStreamError when the stream refuses the bytes.
void WriteRowModelStreamHeader(QIODevice &AStream, quint32 ALabel, quint16 AVersion);
/// Reads the label and the version and answers the version. A different label raises "Failed to read
/// <AWhat> from stream: invalid <AWhat> label", a version not among AVersions "… invalid <AWhat>
/// version"; EStreamError for a short stream. Pure apart from the stream; any thread.
quint16 ReadRowModelStreamHeader(
    QIODevice &AStream, quint32 ALabel, std::initializer_list<quint16> AVersions, const char *AWhat);

} // namespace bcv
