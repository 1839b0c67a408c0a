// Base64 and form-style link coders for bytes and texts that travel inside links and HTML
// attributes ("data:" picture sources, links of the program's own scheme). Stateless; any thread.
#pragma once

#include <QIODevice>
#include <QString>

#include "sql/session/EmailEngineServices.h"

namespace bcv {

/// (ACount + 2) div 3 × 4.
qint64 Base64EncodedLength(qint64 ACount);
/// RFC 4648 Base64 (standard alphabet, "=" padding, no line breaks) of ACount bytes at AData; empty
/// when ACount is 0.
void Base64EncodeBytes(const char *AData, qint64 ACount, QString &AText);
/// The Base64 text of the stream's whole content; the stream is rewound first. EStreamError when it
/// cannot be read.
void Base64EncodeStream(QIODevice &AStream, QString &AText);

/// UrlEncode, the form-style link encoding, is the session layer's (sql/session/EmailEngineServices.h).
/// The reverse: "+" is a blank, "%" and two hexadecimal digits the character of that code. A "%" with
/// fewer than two characters after it stays and the one character after it is dropped; a "%" followed
/// by anything but two hexadecimal digits stays as it is.
QString UrlDecode(const QString &AText);

} // namespace bcv
