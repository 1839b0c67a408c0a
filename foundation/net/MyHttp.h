// The HTTP client of update checks, downloads and release notes: one synchronous request at a time
// over libcurl, the whole response kept in memory, with its own cookie store and request log.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/net/UrlParts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace bcv {

/// A cookie set by a response.
struct TMyHttpCookie {
    QString Name;
    QString Value;
    QString Path;
    TDateTime Expires = 0; ///< UTC; 0 for a cookie that lasts as long as the store
    QString Domain; ///< lower case, without a leading dot
    bool HostOnly = true; ///< set without a Domain attribute: sent to that host alone
    bool Secure = false; ///< sent over https only
};

/// The cookies of one TMyHttp, kept across its requests. The Path, Domain, Expires, Max-Age and
/// Secure attributes are honoured, other attributes ignored; a cookie goes only to the hosts and paths
/// it matches. Not thread-safe: used by its TMyHttp's thread.
class TMyHttpCookies
{
public:
    void Clear() { FCookies.clear(); }
    qsizetype Count() const { return FCookies.size(); }
    const TMyHttpCookie &Cookie(qsizetype index) const { return FCookies.at(index); }

    /// Takes the cookies of every "Set-Cookie:" line of a response to the given request. A cookie
    /// with the name, domain and path of a stored one replaces it (in place); an expired one deletes it.
    /// A cookie whose Domain does not cover the request's host is dropped, as is a line without "=".
    void UpdateCookiesFromResponseHeader(const QStringList &headers, const TUrlParts &request);
    /// "Cookie: " and the name=value pairs, joined by "; ", of the unexpired cookies that match the
    /// request, in storage order; empty when none does.
    QString GetCookieHeader(const TUrlParts &request) const;
    /// Replaces each "%name%" in text by that cookie's value (case-sensitive).
    QString ReplaceNamesByValues(const QString &text) const;

private:
    QList<TMyHttpCookie> FCookies;
};

using TMyHttpLogEvent = std::function<void(const QString &message)>;
/// Returns true to cancel the download.
using TMyHttpAbortCheckEvent = std::function<bool()>;
/// Bytes received so far and the expected total (the bytes so far when unknown).
using TMyHttpDownloadProgressEvent = std::function<void(qint64 value, qint64 totalValue)>;

/// One HTTP request at a time, blocking the calling thread; the object belongs to the thread that
/// uses it, and its events are called on that thread. TLS is used for "https" URLs with the server's
/// certificate and host name verified against the system's authorities (or the certificates given
/// to SetTrustedCertificates). Redirects are not followed unless SetMaxRedirects allows them: the
/// caller then sees the 3xx response. A status other than 200 is not an error. Every failed request
/// raises bcv::Exception; cookies and request headers stay across requests. A response body larger
/// than MaxResponseSize is refused.
class TMyHttp
{
public:
    TMyHttp();
    ~TMyHttp();
    TMyHttp(const TMyHttp &) = delete;
    TMyHttp &operator=(const TMyHttp &) = delete;

    /// The URL rebuilt from its parts.
    QString GetURL() const { return FUrlParts.Url(); }
    /// Splits the URL with CrackURL (a path beginning with "/" keeps scheme, host and port).
    void SetURL(const QString &url);

    /// Requests the URL with GET (clearing the post content) or POST (the post content as UTF-8).
    /// A "Host" request header replaces the host of the URL set. A GET follows redirects (301, 302, 303,
    /// 307, 308 with a Location) up to MaxRedirects, each as a new GET whose URL GetURL then gives: to
    /// https only, or also to http while no URL of the chain was https. A redirect goes to the host its
    /// target names, without the caller's "Host" header. Raises "Too many redirects …" past the limit and
    /// "Redirect refused …" for a refused target.
    void DoGet();
    void DoPost();
    /// Sends the request with another method (PUT, DELETE, OPTIONS, PROPFIND, REPORT …) and the bytes
    /// as its body (none when empty), with ContentType when set. Redirects are not followed: the
    /// caller sees the 3xx response.
    void DoCustomRequest(const QString &AMethod, const QByteArray &ABody);

    /// The default of MaxResponseSize: 1 GiB.
    static constexpr qint64 kDefaultMaxResponseSize = qint64(1) << 30;
    /// The largest response body kept. A larger "Content-Length" raises "Download refused: the response of
    /// N bytes is larger than the M bytes allowed" before the body is read; a body without one that grows
    /// past it raises "Download stopped: the response is larger than the M bytes allowed". Either way
    /// the body is emptied.
    qint64 MaxResponseSize() const { return FMaxResponseSize; }
    void SetMaxResponseSize(qint64 value) { FMaxResponseSize = qMax<qint64>(0, value); }
    /// Redirects a GET follows; 0 (the default) follows none.
    int MaxRedirects() const { return FMaxRedirects; }
    void SetMaxRedirects(int value) { FMaxRedirects = qMax(0, value); }
    /// Milliseconds allowed for connecting and for a read that receives nothing (whole seconds, at
    /// least one); 0 keeps the default of 60 s.
    void SetTimeouts(int connectMilliseconds, int readMilliseconds);

    QString PostContent() const { return FPostContent; }
    void SetPostContent(const QString &value) { FPostContent = value; }
    /// The content type of a POST; "application/x-www-form-urlencoded" when empty.
    QString ContentType() const { return FContentType; }
    void SetContentType(const QString &value) { FContentType = value; }
    /// Sent as "Referer" when not empty.
    QString Referer() const { return FReferer; }
    void SetReferer(const QString &value) { FReferer = value; }
    /// Request header lines ("Name: value") sent with every request.
    QStringList &RequestHeaders() { return FRequestHeaders; }
    /// Sets, replaces (every line of that name, case-insensitive) or, for an empty value, removes a line.
    void AddRequestHeader(const QString &name, const QString &value);
    /// Replaces the request header lines by the non-empty ones given, leaving out cookie lines.
    void CopyRequestHeadersFrom(const QStringList &headers);
    TMyHttpCookies &Cookies() { return FMyHttpCookies; }

    /// PEM certificates of the authorities trusted for https in place of the system's; empty
    /// returns to the system's. For servers with a certificate of their own.
    void SetTrustedCertificates(const QByteArray &pem) { FTrustedCertificates = pem; }

    /// The status code of the last response, or 0 without one. Raises for a status that is not a number.
    int GetResponseCode() const;
    /// The status line, trimmed; empty without a response.
    QString GetResponseText() const;
    /// The header lines of the last response, the status line first.
    const QStringList &ResponseHeaders() const { return FResponseHeaders; }
    /// The value of the last line "name: …" (name compared case-sensitively), or empty.
    QString GetResponseHeaderValue(const QString &name) const;
    qint64 GetContentSize() const { return FBinaryResponse.size(); }
    /// The body read as Windows-1252 text.
    QString GetHtmlContent() const;
    /// Writes the whole body. Raises EStreamError when the stream takes less.
    void SaveResponseToStream(QIODevice *stream) const;
    /// Writes the whole body to a file (nothing for an empty name), replacing an existing file and
    /// creating a missing folder. Raises "Cannot delete file: " + name, or the file's write error.
    void SaveResponseToFile(const QString &fileName) const;

    /// The request log: appended to on every request when set; failures to write it are ignored.
    /// Cookie, Set-Cookie and authorization values and request bodies are never written to it.
    QString LogFile() const { return FLogFile; }
    void SetLogFile(const QString &fileName) { FLogFile = fileName; }
    QString ErrorFile() const { return FErrorFile; }
    void SetErrorFile(const QString &fileName) { FErrorFile = fileName; }

    void SetOnLogEvent(TMyHttpLogEvent event) { FOnLogEvent = std::move(event); }
    void SetOnAbortCheckEvent(TMyHttpAbortCheckEvent event) { FOnAbortCheckEvent = std::move(event); }
    void SetOnDownloadProgressEvent(TMyHttpDownloadProgressEvent event) { FOnDownloadProgressEvent = std::move(event); }

private:
    struct Transfer;

    /// ARedirected: the request goes to a redirect target, which the "Host" header does not change.
    void DoRequest(bool ARedirected = false);
    /// The redirect target of the last response, or empty when it is not a redirect.
    QString RedirectLocation() const;
    void Log(const QString &message) const;
    QString RequestHeaderValue(const QString &name) const;

    QString FAgentString;
    QString FReferer;
    QString FRequestMethod = QStringLiteral("GET");
    QString FContentType;
    TUrlParts FUrlParts;
    QString FPostContent;
    QByteArray FCustomBody;
    QStringList FResponseHeaders;
    QStringList FRequestHeaders;
    TMyHttpCookies FMyHttpCookies;
    QByteArray FBinaryResponse;
    QByteArray FTrustedCertificates;
    QString FLogFile;
    QString FErrorFile;
    TMyHttpLogEvent FOnLogEvent;
    TMyHttpAbortCheckEvent FOnAbortCheckEvent;
    TMyHttpDownloadProgressEvent FOnDownloadProgressEvent;
    int FMaxRedirects = 0;
    qint64 FMaxResponseSize = kDefaultMaxResponseSize;
    long FConnectTimeoutMs = 0;
    long FReadTimeoutSeconds = 0;
};

} // namespace bcv
