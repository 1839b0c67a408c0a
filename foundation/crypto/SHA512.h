// The SHA-512 digest that document rows and the folder sync's file cache store, with its text and
// stream forms and the digests of a file and of a stored body.
#pragma once

#include "foundation/core/Variant.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace bcv {

/// One SHA-512 digest: a value type, any thread. v1 to v8 hold the 64 digest bytes in the digest's
/// order as laid out in memory; all zero is the empty value. Raises bcv::Exception with the messages
/// below.
struct TSHA512 {
    quint64 v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0, v6 = 0, v7 = 0, v8 = 0;

    void Clear() { *this = TSHA512(); }
    bool IsEmpty() const { return Equals(TSHA512()); }
    bool Equals(const TSHA512 &value) const;
    friend bool operator==(const TSHA512 &a, const TSHA512 &b) { return a.Equals(b); }

    /// 128 hexadecimal digits in either case, or an empty text for the empty value. Raises
    /// "Invalid SHA-512 hash code length …" or "Invalid SHA-512 hash code character: …".
    void FromString(const QString &hashString);
    /// 128 upper-case digits; empty for the empty value.
    QString AsString() const;
    /// The 64 bytes, as the stream form holds them.
    QByteArray Bytes() const;
    static TSHA512 FromBytes(const QByteArray &bytes); ///< exactly 64 bytes

    /// Reads exactly 64 bytes; a shorter stream raises EStreamError "Stream read error".
    void LoadFromStream(QIODevice *stream);
    void SaveToStream(QIODevice *stream) const;

    /// The text form of the digest of a file's content; raises when the file cannot be opened or read.
    static QString FromFilePathAsString(const QString &filePath);
    /// The text form of the digest of a byte-array variant; raises for any other variant.
    static QString FromFileBodyAsString(const Variant &fileBody);
};

} // namespace bcv
