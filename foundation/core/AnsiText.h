// Conversion between text and the single-byte ANSI code page of stored values (Windows-1252), for
// byte-exact ciphers and digests over the texts that stored settings already hold.
#pragma once

#include <QByteArray>
#include <QString>

namespace bcv {

/// Text as Windows-1252 bytes; a character the code page lacks becomes "?" (one per code point).
/// Pure functions, any thread.
QByteArray ToAnsiBytes(const QString &text);
/// Windows-1252 bytes as text; every byte maps to a character (the five unassigned ones to the
/// control characters of the same number).
QString FromAnsiBytes(const QByteArray &bytes);

} // namespace bcv
