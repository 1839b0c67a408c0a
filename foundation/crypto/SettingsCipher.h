// The settings-string cipher: every stored secret (connection, mail and calendar credentials,
// user passwords, the PDF password choice) kept as hexadecimal text under one application key,
// and the compressed body of connection invitations.
#pragma once

#include <QByteArray>
#include <QString>

namespace bcv {

/// The application key as its 38-byte key text ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper
/// case): the environment variable BCV_SETTINGS_CIPHER_KEY when set (the service), else the value the
/// program settings gave SetSettingsCipherKey, else the default every deliverable shares. Any thread.
/// Raises bcv::Exception when the environment holds something other than a GUID.
QByteArray SettingsCipherKey();
/// Sets the key read from the program settings; an empty text returns to the default. Raises
/// bcv::Exception, keeping the key as it was, for a text that is not a GUID. Any thread.
void SetSettingsCipherKey(const QString &key);

/// The stored text of a value: its Windows-1252 bytes enciphered (Blowfish keyed from the application
/// key, same length) as upper-case hexadecimal. Deterministic, so stored texts can be compared.
/// Raises only for a malformed key setting (see SettingsCipherKey).
QString EncryptSettingsString(const QString &value);
/// The value of a stored text, read leniently (HexTextToBytes) and trimmed of characters up to
/// U+0020 at both ends. No text makes it raise (a wrong text or key gives a wrong value); only a
/// malformed key setting does.
QString DecryptSettingsString(const QString &text);
/// As DecryptSettingsString, but false (value untouched) for a text that is not hexadecimal digits
/// in pairs, optionally behind a "$" or "0x" prefix and broken by blanks, line breaks or dashes.
bool TryDecryptSettingsString(const QString &text, QString &value);

/// Two upper-case digits per byte, high nibble first.
QString BytesToHexText(const QByteArray &bytes);
/// Reads digits leniently: either case, other characters skipped, the first "X" or "$" restarts the
/// output (so a prefix is ignored), a last unpaired digit is dropped.
QByteArray HexTextToBytes(const QString &text);
/// The strict reader behind TryDecryptSettingsString.
bool TryHexTextToBytes(const QString &text, QByteArray &bytes);

/// Blowfish in its default chaining keyed with InitKey(keyText): as many bytes out as in.
QByteArray BlowfishEncodeText(const QByteArray &keyText, const QByteArray &bytes);
QByteArray BlowfishDecodeText(const QByteArray &keyText, const QByteArray &bytes);

/// The body of an invitation: the UTF-16LE text compressed with zlib and written six bits per
/// character, on one line.
QString EncodeInvitationText(const QString &text);
/// The largest unpacked invitation text in bytes (UTF-16LE); real ones hold a few hundred.
inline constexpr qsizetype MaxInvitationTextBytes = 64 * 1024;
/// Reads a body (characters outside its alphabet, line breaks included, are ignored). False when it
/// does not decode, unpacks to more than MaxInvitationTextBytes (a body can come from any web page, so
/// it is never inflated beyond that) or the text holds anything but "0"-"9", "A"-"F", "-" and "|".
bool DecodeInvitationText(const QString &body, QString &text);
/// Breaks a body into lines of about 30 characters joined by CR LF, none of them shorter than ten
/// unless the body is.
QString BreakIntoEvenLines(const QString &text);
/// A zlib stream at the highest compression level.
QByteArray ZCompressBytes(const QByteArray &bytes);

/// Opens a value enciphered with AES-128-CBC (key: the first 16 bytes of the SHA-256 of keyBytes,
/// zero vector, PKCS #5 padding, a frame whose last byte counts the filler bytes at its start), read
/// as Windows-1252. Raises bcv::Exception "Encryption key too short" for a key under 8 bytes and
/// "Failed to decrypt stream" for a text that does not decipher.
QString DecryptBytesToText(const QByteArray &cipherBytes, const QByteArray &keyBytes);

} // namespace bcv
