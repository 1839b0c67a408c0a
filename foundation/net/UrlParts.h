// The URL splitter of the HTTP client and the error texts its failures are reported with.
#pragma once

#include <QString>

namespace bcv {

/// A URL as the HTTP client requests it. Texts keep their escape sequences, so the request goes out
/// as it was written.
struct TUrlParts {
    QString Scheme = QStringLiteral("http"); ///< "http" or "https"; TLS follows it
    QString HostName; ///< IPv6 addresses without brackets
    int Port = 80;
    QString UrlPath; ///< "/" at least
    QString ExtraInfo; ///< the query with its "?", or empty

    /// The URL rebuilt from its parts, the port only where it is not the scheme's own.
    QString Url() const;
    /// The host and port as a URL writes them ("[::1]:8080").
    QString Authority() const;
};

/// Splits url into parts. An absolute URL ("http://" or "https://") replaces all of them; one that
/// begins with "/" is a path on the current host and replaces only path and query. User name and
/// password in a URL are dropped, never sent. Raises bcv::Exception: "Empty URL in CrackURL",
/// "URL too long in CrackURL" (any part over 2047 characters), or the "Invalid URL" and
/// "Unrecognized Scheme" errors of WinInetErrorMessage.
void CrackURL(const QString &url, TUrlParts &parts);

/// The text of a numbered client error (12001 "Out of handles" …), or empty for an unknown number.
QString WinInetErrorText(int code);
/// "WinInet Error #12029: \"Cannot connect\"", followed by " (" detail ")" when detail is given.
QString WinInetErrorMessage(int code, const QString &detail = QString());

} // namespace bcv
