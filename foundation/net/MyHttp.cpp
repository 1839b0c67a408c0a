/*
 * Performs HTTP and HTTPS requests over libcurl, keeps the whole response in memory and carries
 * cookies between requests. DoGet, DoPost and DoCustomRequest all go through DoRequest, which
 * configures a new libcurl handle and blocks until the transfer ends. Meanwhile libcurl passes
 * header lines and body chunks to Transfer, which fills FResponseHeaders and FBinaryResponse and
 * updates the cookie store. The getters and save methods read those two fields, so they describe
 * the latest request. FUrlParts must be set first; a Host header or a followed redirect changes
 * it. Transport failures raise exceptions, while an HTTP error status is an ordinary result.
 */
#include "foundation/net/MyHttp.h"

#include "foundation/core/AnsiText.h"
#include "foundation/core/Exception.h"
#include "foundation/files/StreamIo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QUrl>
#include <algorithm>
#include <curl/curl.h>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace bcv {

namespace {

const QString DefaultAgent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2)");
const QString DefaultAccept
    = QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-powerpoint, "
                     "application/vnd.ms-excel, application/msword, application/x-shockwave-flash, */*");
// Longest Host or User-Agent value DoRequest accepts, in characters: 2047 passes, 2048 raises an
// exception.
constexpr qsizetype MaxHeaderValue = 2047;
// The waits the platform client had by default: no request hangs a worker forever.
constexpr long ConnectTimeoutSeconds = 60;
// Fallback for the read timeout. It limits how long a transfer may stand still, not how long it
// may last, so a slow but steady download is not cut off.
constexpr long StalledTransferSeconds = 60;

// ---- Cookies --------------------------------------------------------------------------------

qint64 NowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

TDateTime UnixToDateTime(qint64 seconds)
{
    return double(seconds) / 86400.0 + 25569.0;
}

// An Expires of 0 marks a cookie without an expiry time, which never counts as expired here. A
// cookie whose expiry equals the current second is already expired.
bool Expired(const TMyHttpCookie &cookie, qint64 now)
{
    return cookie.Expires != 0 && cookie.Expires <= UnixToDateTime(now);
}

// Tells addresses from names without parsing them: a colon is taken as IPv6, and digits and dots
// alone as IPv4. It only has to keep DomainMatch from treating part of an address as a parent
// domain.
bool IsIpAddress(const QString &host)
{
    if (host.contains(QLatin1Char(':')))
        return true;
    for (QChar c : host) {
        if (!c.isDigit() && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

bool DomainMatch(const QString &host, const QString &domain)
{
    if (host == domain)
        return true;
    return !IsIpAddress(host) && host.endsWith(QLatin1Char('.') + domain);
}

// The folder of the request's path, the path a cookie gets without a Path attribute.
QString DefaultPath(const QString &requestPath)
{
    if (!requestPath.startsWith(QLatin1Char('/')))
        return QStringLiteral("/");
    const qsizetype slash = requestPath.lastIndexOf(QLatin1Char('/'));
    // "/shop/cart" gives "/shop", and "/cart" has its only slash at position 0, so it gives "/"
    // rather than an empty path.
    return slash <= 0 ? QStringLiteral("/") : requestPath.left(slash);
}

bool PathMatch(const QString &requestPath, const QString &cookiePath)
{
    const QString path = requestPath.isEmpty() ? QStringLiteral("/") : requestPath;
    if (path == cookiePath)
        return true;
    // A prefix counts only when it ends at a folder boundary: "/shop" covers "/shop/cart" but not
    // "/shopping", where the character at index 5 is "p". Equal paths have returned already, so a
    // path that starts with cookiePath is longer and the index is in range.
    return path.startsWith(cookiePath)
        && (cookiePath.endsWith(QLatin1Char('/')) || path.at(cookiePath.size()) == QLatin1Char('/'));
}

// ---- Request headers ------------------------------------------------------------------------

QString WithColon(const QString &name)
{
    // Accepts a name with or without its colon. The header lookups compare against the result, and
    // the colon keeps "Accept" from matching an "Accept-Language" line.
    const QString trimmed = name.trimmed();
    return trimmed.endsWith(QLatin1Char(':')) ? trimmed : trimmed + QLatin1Char(':');
}

// "Name: value", or empty when either part is blank.
QString HeaderLine(const QString &name, const QString &value)
{
    if (name.trimmed().isEmpty() || value.trimmed().isEmpty())
        return QString();
    return WithColon(name) + QLatin1Char(' ') + value;
}

// The request log never holds a credential: cookie and authorization values are replaced.
QString Redacted(const QString &line)
{
    static const QLatin1String secretHeaders[] = {QLatin1String("Cookie"), QLatin1String("Set-Cookie"),
        QLatin1String("Authorization"), QLatin1String("Proxy-Authorization")};
    // Splits at the first colon and compares the whole name, ignoring case. "Cookie: a=1" becomes
    // "Cookie: [redacted]"; a line without a colon, such as the status line, is returned
    // unchanged.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return line;
    const QString name = line.left(colon).trimmed();
    for (const QLatin1String &secret : secretHeaders) {
        if (name.compare(secret, Qt::CaseInsensitive) == 0)
            return line.left(colon + 1) + QStringLiteral(" [redacted]");
    }
    return line;
}

// ---- libcurl --------------------------------------------------------------------------------

void InitCurlOnce()
{
    // The global setup of libcurl belongs to the whole process, so concurrent first requests must
    // not run it twice. Threads that arrive during the call wait until it has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets std::unique_ptr own both libcurl types; the overload is picked by pointer type. This
// releases the handle and the header list on every exit from DoRequest, exceptions included.
struct CurlDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// The client's numbered errors for libcurl's codes; certificate failures by their cause.
int WinInetCodeOf(CURLcode code, const QString &reason)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return 12006;
    case CURLE_URL_MALFORMAT:
        return 12005;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return 12007;
    case CURLE_COULDNT_CONNECT:
        return 12029;
    case CURLE_OPERATION_TIMEDOUT:
        return 12002;
    case CURLE_SEND_ERROR:
        return 12030;
    case CURLE_RECV_ERROR:
        return 12031;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return 12152;
    case CURLE_TOO_MANY_REDIRECTS:
        return 12156;
    case CURLE_LOGIN_DENIED:
        return 12015;
    case CURLE_ABORTED_BY_CALLBACK:
        return 12017;
    case CURLE_SSL_CACERT_BADFILE:
        return 12045;
    case CURLE_PEER_FAILED_VERIFICATION:
        // libcurl reports different certificate problems under one code, so the cause is searched
        // for in its message text. The order matters: a message containing both "name" and
        // "expired" yields 12038. Text that matches none of the phrases falls through to 12045.
        if (reason.contains(QLatin1String("name"), Qt::CaseInsensitive))
            return 12038;
        if (reason.contains(QLatin1String("expired"), Qt::CaseInsensitive)
            || reason.contains(QLatin1String("not yet valid"), Qt::CaseInsensitive))
            return 12035;
        return 12045;
    default:
        // Zero means there is no counterpart; CurlErrorMessage then reports the libcurl code
        // itself.
        return 0;
    }
}

QString CurlErrorMessage(CURLcode code, const char *errorBuffer, const QString &host)
{
    // The error buffer holds the more specific text but may be left empty, in which case the
    // general text for the code stands in. WinInetCodeOf needs this text too, so it has to be
    // settled before the mapping.
    QString reason = QString::fromUtf8(errorBuffer).trimmed();
    if (reason.isEmpty())
        reason = QString::fromUtf8(curl_easy_strerror(code));
    const QString detail = host + QStringLiteral(": ") + reason;
    const int winInet = WinInetCodeOf(code, reason);
    if (winInet)
        return WinInetErrorMessage(winInet, detail);
    return QStringLiteral("libcurl Error #%1: \"%2\" (%3)")
        .arg(int(code))
        .arg(QString::fromUtf8(curl_easy_strerror(code)), detail);
}

// "HTTP/1.1 404 Not Found" gives 404. For a line with fewer than two words, value(1) returns an
// empty string, so ok becomes false and nothing is read out of range.
int StatusOf(const QString &statusLine, bool *ok)
{
    const QStringList words = statusLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.value(1).toInt(ok);
}

} // namespace

// ---- TMyHttpCookies -------------------------------------------------------------------------

void TMyHttpCookies::UpdateCookiesFromResponseHeader(const QStringList &headers, const TUrlParts &request)
{
    // Stored domains are lower case, because host and the Domain attribute are both lowered here;
    // DomainMatch and the comparison with stored cookies depend on it.
    const QString host = request.HostName.toLower();
    const qint64 now = NowSeconds();
    for (const QString &line : headers) {
        if (!line.startsWith(QLatin1String("SET-COOKIE:"), Qt::CaseInsensitive))
            continue;
        // The first part is the name and value, the rest are attributes. Only the first "="
        // separates name from value, so "id=a=b" stores the value "a=b".
        const QStringList parts = line.mid(11).trimmed().split(QLatin1Char(';'));
        const QString pair = parts.first().trimmed();
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue; // no name: not a cookie
        TMyHttpCookie cookie;
        cookie.Name = pair.left(equals).trimmed();
        cookie.Value = pair.mid(equals + 1).trimmed();
        // Defaults that the attributes below may replace: the folder of the request path and the
        // exact host.
        cookie.Path = DefaultPath(request.UrlPath);
        cookie.Domain = host;
        // Both lifetimes are collected first and weighed after the loop, so Max-Age wins over
        // Expires whichever comes first in the line.
        std::optional<qint64> maxAge, expires;
        QString domain;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString part = parts[i].trimmed();
            const qsizetype eq = part.indexOf(QLatin1Char('='));
            const QString name = (eq < 0 ? part : part.left(eq)).trimmed();
            const QString value = eq < 0 ? QString() : part.mid(eq + 1).trimmed();
            if (name.compare(QLatin1String("Path"), Qt::CaseInsensitive) == 0) {
                // A Path that does not start with a slash is ignored and the path set so far
                // stays.
                if (value.startsWith(QLatin1Char('/')))
                    cookie.Path = value;
            } else if (name.compare(QLatin1String("Domain"), Qt::CaseInsensitive) == 0) {
                // A leading dot is dropped, so ".example.com" and "example.com" are stored alike
                // and count as the same domain when a cookie is replaced.
                domain = value.startsWith(QLatin1Char('.')) ? value.mid(1).toLower() : value.toLower();
            } else if (name.compare(QLatin1String("Expires"), Qt::CaseInsensitive) == 0) {
                // curl_getdate returns -1 for a date it cannot read. The attribute is then
                // ignored, and without a usable Max-Age the cookie is kept with no expiry time.
                const time_t when = curl_getdate(value.toLatin1().constData(), nullptr);
                if (when != -1)
                    expires = qint64(when);
            } else if (name.compare(QLatin1String("Max-Age"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const qint64 seconds = value.toLongLong(&ok);
                if (ok)
                    maxAge = seconds;
            } else if (name.compare(QLatin1String("Secure"), Qt::CaseInsensitive) == 0) {
                cookie.Secure = true;
            }
            // HttpOnly, SameSite and the attributes to come do not concern this client.
        }
        if (!domain.isEmpty()) {
            if (!DomainMatch(host, domain))
                continue; // a host may not set cookies for another
            cookie.Domain = domain;
            // With HostOnly cleared, GetCookieHeader also sends the cookie to subdomains of this
            // domain.
            cookie.HostOnly = false;
        }
        // A lifetime that has already run out is a server's way to delete a cookie. "Max-Age=0"
        // therefore removes the stored entry below instead of adding one.
        bool expired = false;
        if (maxAge) {
            expired = *maxAge <= 0;
            cookie.Expires = UnixToDateTime(now + *maxAge);
        } else if (expires) {
            expired = *expires <= now;
            cookie.Expires = UnixToDateTime(*expires);
        }

        // Name, domain and path together identify a cookie; the name is compared without regard to
        // case. Cookies with the same name but different paths are stored side by side.
        const auto same = [&](const TMyHttpCookie &stored) {
            return stored.Name.compare(cookie.Name, Qt::CaseInsensitive) == 0 && stored.Domain == cookie.Domain
                && stored.Path == cookie.Path;
        };
        const auto found = std::find_if(FCookies.begin(), FCookies.end(), same);
        if (expired) {
            if (found != FCookies.end())
                FCookies.erase(found);
        } else if (found != FCookies.end()) {
            *found = cookie;
        } else {
            FCookies.append(cookie);
        }
    }
}

// Builds one "Cookie: a=1; b=2" line from the cookies that fit the request, in the order they are
// stored. Expired cookies are skipped but stay in the list. Without a match the result is empty,
// and DoRequest then adds no header.
QString TMyHttpCookies::GetCookieHeader(const TUrlParts &request) const
{
    const QString host = request.HostName.toLower();
    const qint64 now = NowSeconds();
    QStringList pairs;
    for (const TMyHttpCookie &cookie : FCookies) {
        if (Expired(cookie, now))
            continue;
        // A host-only cookie needs the exact host; the others also go to subdomains of their
        // domain.
        if (cookie.HostOnly ? host != cookie.Domain : !DomainMatch(host, cookie.Domain))
            continue;
        if (!PathMatch(request.UrlPath, cookie.Path))
            continue;
        if (cookie.Secure && request.Scheme != QLatin1String("https"))
            continue;
        pairs.append(cookie.Name + QLatin1Char('=') + cookie.Value);
    }
    return pairs.isEmpty() ? QString() : QStringLiteral("Cookie: ") + pairs.join(QLatin1String("; "));
}

// Replaces each "%name%" with the value of that cookie, matching case. The cookies are applied one
// after the other to the growing result, so a placeholder contained in an inserted value is
// replaced as well if its cookie comes later.
QString TMyHttpCookies::ReplaceNamesByValues(const QString &text) const
{
    QString result = text;
    for (const TMyHttpCookie &cookie : FCookies)
        result.replace(QLatin1Char('%') + cookie.Name + QLatin1Char('%'), cookie.Value, Qt::CaseSensitive);
    return result;
}

// ---- TMyHttp --------------------------------------------------------------------------------

// The state of one transfer, seen by libcurl's callbacks. A failure inside a callback is kept and
// raised once libcurl has returned, never thrown through it.
struct TMyHttp::Transfer {
    // Not owned; DoRequest sets it before the transfer starts, and the callbacks use it without a
    // null check.
    TMyHttp *Http = nullptr;
    // Lines of the response head being received, status line first. A new status line starts it
    // afresh.
    QStringList Block;
    // Set once a final response head is complete. DoRequest uses it to tell a broken download from
    // a request that got no response.
    bool HeadersDone = false;
    // Stays -1 until a Content-Length with a readable number arrives.
    qint64 ContentLength = -1;
    qint64 Received = 0;
    bool Aborted = false;
    // Holds the exception caught in a callback until DoRequest rethrows it after
    // curl_easy_perform.
    std::exception_ptr Error;

    // Runs at the blank line that closes a response head. It publishes the headers before it
    // checks the size, so they can still be read after a refused download. Cookies are stored at
    // this point too, which lets a redirect response set a cookie for the request that follows it.
    void EndOfHeaders()
    {
        bool ok = false;
        const int status = StatusOf(Block.value(0), &ok);
        // A status that cannot be read counts as final; only a readable 1xx status is dropped.
        if (ok && status >= 100 && status < 200) {
            Block.clear(); // an interim response; the final one follows
            return;
        }
        HeadersDone = true;
        Http->FResponseHeaders = Block;
        for (const QString &line : Block)
            Http->Log(Redacted(line));
        Http->FMyHttpCookies.UpdateCookiesFromResponseHeader(Block, Http->FUrlParts);
        for (const QString &line : Block) {
            if (!line.startsWith(QLatin1String("Content-Length:"), Qt::CaseInsensitive))
                continue;
            const QString value = line.mid(15).trimmed();
            bool number = false;
            const qint64 length = value.toLongLong(&number);
            if (number) {
                ContentLength = length;
                // Refused before any of it is read: the whole body would be kept in memory.
                if (length > Http->FMaxResponseSize)
                    throw Exception(QStringLiteral("Download refused: the response of %1 bytes is larger than the "
                                                   "%2 bytes allowed")
                                        .arg(length)
                                        .arg(Http->FMaxResponseSize));
                if (Http->FOnLogEvent)
                    Http->FOnLogEvent(QStringLiteral("Downloading %1 bytes...").arg(length));
            } else if (Http->FOnLogEvent) {
                Http->FOnLogEvent(QStringLiteral("Downloading unknown file size..."));
            }
        }
    }

    // libcurl calls this once per header line. Returning any number other than the bytes it was
    // given makes libcurl stop the transfer, which is how the catch block ends it.
    static size_t OnHeader(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Transfer *>(user);
        const size_t total = size * count;
        try {
            // Trimming removes the line ending, so the line that closes the head arrives here as
            // an empty string.
            const QString line = QString::fromLatin1(data, qsizetype(total)).trimmed();
            if (line.startsWith(QLatin1String("HTTP/"))) {
                self->Block = QStringList {line};
            } else if (line.isEmpty()) {
                if (!self->Block.isEmpty())
                    self->EndOfHeaders();
            } else {
                self->Block.append(line);
            }
            return total;
        } catch (...) {
            self->Error = std::current_exception();
            return 0;
        }
    }

    static size_t OnBody(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Transfer *>(user);
        const size_t total = size * count;
        // Zero equals the number of bytes given, so this return is a success and not a stop.
        if (total == 0)
            return 0;
        try {
            // Content-Length may be absent or too small, so the limit is checked again on the
            // bytes that really arrive, before they are stored. With a limit of 1000 and 900
            // received, a chunk of 100 is accepted and one of 101 stops the download.
            if (self->Received + qint64(total) > self->Http->FMaxResponseSize) {
                self->Http->FBinaryResponse.clear();
                throw Exception(QStringLiteral("Download stopped: the response is larger than the %1 bytes allowed")
                                    .arg(self->Http->FMaxResponseSize));
            }
            self->Http->FBinaryResponse.append(data, qsizetype(total));
            self->Received += qint64(total);
            // With no known length the bytes received serve as the total too, so the listener
            // never gets a negative or zero total.
            if (self->Http->FOnDownloadProgressEvent)
                self->Http->FOnDownloadProgressEvent(
                    self->Received, self->ContentLength > 0 ? self->ContentLength : self->Received);
            // Asked after each chunk is stored, so data received up to the abort stays in
            // FBinaryResponse. Returning 0 makes libcurl fail, and the flag lets DoRequest name
            // the real cause.
            if (self->Http->FOnAbortCheckEvent && self->Http->FOnAbortCheckEvent()) {
                self->Aborted = true;
                return 0;
            }
            return total;
        } catch (...) {
            self->Error = std::current_exception();
            return 0;
        }
    }
};

TMyHttp::TMyHttp() = default;

TMyHttp::~TMyHttp() = default;

void TMyHttp::SetURL(const QString &url)
{
    CrackURL(url, FUrlParts);
}

// Sends a GET and follows redirects itself, one DoRequest per hop. Afterwards FUrlParts holds the
// URL that gave the final response. With FMaxRedirects at 0 a redirect response is returned to the
// caller as it is.
void TMyHttp::DoGet()
{
    FRequestMethod = QStringLiteral("GET");
    FPostContent.clear();
    DoRequest();
    if (FMaxRedirects == 0)
        return;
    bool secure = FUrlParts.Scheme == QLatin1String("https");
    // With FMaxRedirects at 2, the redirects seen at 0 and 1 are followed and a third one raises
    // the exception.
    for (int followed = 0;; ++followed) {
        const QString location = RedirectLocation();
        if (location.isEmpty())
            return;
        const QString from = FUrlParts.Url();
        if (followed >= FMaxRedirects)
            throw Exception(
                QStringLiteral("Too many redirects (more than %1) from \"%2\"").arg(FMaxRedirects).arg(from));
        const QUrl target = QUrl(from).resolved(QUrl(location, QUrl::TolerantMode));
        const QString scheme = target.scheme().toLower();
        if (!target.isValid() || !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && !secure)))
            throw Exception(QStringLiteral("Redirect refused from \"%1\" to \"%2\": a download is redirected to https "
                                           "only, or to http while it has not used https")
                                .arg(from, location));
        // Once true it stays true, so a chain that has used https at any hop cannot go back to
        // http later.
        secure = secure || scheme == QLatin1String("https");
        const QString next = target.toString(QUrl::FullyEncoded);
        Log(QStringLiteral("Redirected to ") + next);
        CrackURL(next, FUrlParts);
        DoRequest(true);
    }
}

// Empty means there is nothing to follow: either the status is not one of these redirects or it
// came without a Location. If the header is repeated, the last one wins.
QString TMyHttp::RedirectLocation() const
{
    const int code = GetResponseCode();
    if (code != 301 && code != 302 && code != 303 && code != 307 && code != 308)
        return QString();
    QString location;
    for (const QString &line : FResponseHeaders) {
        if (line.startsWith(QLatin1String("Location:"), Qt::CaseInsensitive))
            location = line.mid(9).trimmed();
    }
    return location;
}

// Zero or a negative value selects the default wait in DoRequest. The read timeout is rounded up
// to whole seconds, because libcurl takes this limit in seconds: 1500 ms becomes 2, and 1 ms
// becomes 1 instead of 0, which would mean the default.
void TMyHttp::SetTimeouts(int connectMilliseconds, int readMilliseconds)
{
    FConnectTimeoutMs = qMax(0, connectMilliseconds);
    FReadTimeoutSeconds = readMilliseconds > 0 ? qMax(1, (readMilliseconds + 999) / 1000) : 0;
}

// Sends FPostContent. Redirects are not followed here; the caller gets the redirect response
// itself.
void TMyHttp::DoPost()
{
    FRequestMethod = QStringLiteral("POST");
    DoRequest();
}

void TMyHttp::DoCustomRequest(const QString &AMethod, const QByteArray &ABody)
{
    // Only capital letters and hyphens pass, so blanks or line breaks cannot reach the request
    // line. Characters outside Latin-1 turn into "?" in the conversion and are refused as well.
    const QByteArray method = AMethod.toLatin1();
    if (method.isEmpty()
        || !std::all_of(method.begin(), method.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '-'; }))
        throw Exception(QStringLiteral("Invalid HTTP method: \"%1\"").arg(AMethod));
    FRequestMethod = AMethod;
    FCustomBody = ABody;
    // The body belongs to this one call, so it is cleared on success and on failure alike.
    try {
        DoRequest();
    } catch (...) {
        FCustomBody.clear();
        throw;
    }
    FCustomBody.clear();
}

// Returns the first matching line's value, or an empty string when the header is absent.
QString TMyHttp::RequestHeaderValue(const QString &name) const
{
    const QString prefix = WithColon(name);
    for (const QString &line : FRequestHeaders) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}

// Sets, replaces or removes a header. A blank value removes every line of that name; otherwise
// each existing line is rewritten in place, and a new one is appended only if none matched.
void TMyHttp::AddRequestHeader(const QString &name, const QString &value)
{
    const QString prefix = WithColon(name);
    const bool remove = value.trimmed().isEmpty();
    bool matched = false;
    // Runs backwards so that removing an entry does not shift the ones still to be visited.
    for (qsizetype i = FRequestHeaders.size() - 1; i >= 0; --i) {
        if (!FRequestHeaders[i].startsWith(prefix, Qt::CaseInsensitive))
            continue;
        matched = true;
        if (remove)
            FRequestHeaders.removeAt(i);
        else
            FRequestHeaders[i] = prefix + QLatin1Char(' ') + value;
    }
    if (!matched && !remove)
        FRequestHeaders.append(prefix + QLatin1Char(' ') + value);
}

// Replaces the whole header list. Cookie lines are left out because DoRequest adds its own from
// the cookie store.
void TMyHttp::CopyRequestHeadersFrom(const QStringList &headers)
{
    FRequestHeaders.clear();
    for (const QString &header : headers) {
        const QString line = header.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1String("COOKIE:"), Qt::CaseInsensitive))
            FRequestHeaders.append(line);
    }
}

// Opens and closes the file for each line, so the log is up to date even if a request fails
// halfway. If the file cannot be opened the line is dropped silently, since logging must not make
// a request fail.
void TMyHttp::Log(const QString &message) const
{
    if (FLogFile.isEmpty())
        return;
    const QFileInfo info(FLogFile);
    if (!info.exists())
        QDir().mkpath(info.absolutePath());
    QFile file(FLogFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(ToAnsiBytes(message) + "\r\n");
}

// Carries out one exchange for FRequestMethod and FUrlParts, both set beforehand. The previous
// response is cleared first, so a failure cannot leave old data looking like the new answer.
// ARedirected is true only for the later hops of DoGet.
void TMyHttp::DoRequest(bool ARedirected)
{
    Log(QStringLiteral("Starting new request"));
    Log(QStringLiteral("===================="));
    Log(QString());
    FBinaryResponse.clear();
    FResponseHeaders.clear();

    // The caller's "Host" names the host of the URL it set; a redirect target names its own.
    const QString host = ARedirected ? QString() : RequestHeaderValue(QStringLiteral("Host"));
    if (host.size() > MaxHeaderValue)
        throw Exception(QStringLiteral("\"Host\" header too long: \"%1\"").arg(host));
    // Stored in FUrlParts, so the URL, the cookie match and the error text all use this host from
    // here on.
    if (!host.isEmpty())
        FUrlParts.HostName = host;
    const QString agent = RequestHeaderValue(QStringLiteral("User-Agent"));
    if (agent.size() > MaxHeaderValue)
        throw Exception(QStringLiteral("\"User-Agent\" header is too long: \"%1\"").arg(agent));
    FAgentString = agent.isEmpty() ? DefaultAgent : agent;
    // Checked after the Host header was applied, because that header alone can supply the host
    // name.
    if (FUrlParts.HostName.isEmpty())
        throw Exception(WinInetErrorMessage(12005, QStringLiteral("no URL was set")));

    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw Exception(WinInetErrorMessage(12001));
    CURL *handle = curl.get();

    const QString url = FUrlParts.Url();
    Log(FRequestMethod + QLatin1Char(' ') + FUrlParts.UrlPath);
    Log(url);

    std::unique_ptr<curl_slist, CurlDeleter> headers;
    // curl_slist_append copies the text, so the temporary bytes may go. It returns the same head
    // once a list exists, which is why the owner is set only for the first line; resetting it each
    // time would free the list in use. Blank lines, such as a Referer that was not set, are
    // skipped.
    const auto add = [&](const QString &line) {
        if (line.trimmed().isEmpty())
            return;
        curl_slist *head = curl_slist_append(headers.get(), line.toUtf8().constData());
        if (!head)
            throw Exception(WinInetErrorMessage(12001));
        if (!headers)
            headers.reset(head);
        Log(Redacted(line));
    };
    const bool post = FRequestMethod == QLatin1String("POST");
    // Covers the methods other than GET and POST; their body comes from FCustomBody instead of
    // FPostContent.
    const bool custom = !post && FRequestMethod != QLatin1String("GET");
    if (custom && !FContentType.isEmpty())
        add(HeaderLine(QStringLiteral("Content-Type"), FContentType));
    if (post)
        add(HeaderLine(QStringLiteral("Content-Type"),
            FContentType.isEmpty() ? QStringLiteral("application/x-www-form-urlencoded") : FContentType));
    add(HeaderLine(QStringLiteral("Referer"), FReferer));
    const auto hasRequestHeader = [&](const QString &name) {
        return std::any_of(FRequestHeaders.begin(), FRequestHeaders.end(),
            [&](const QString &line) { return line.startsWith(name, Qt::CaseInsensitive); });
    };
    // Defaults are added only if the caller has no such header, otherwise it would be sent twice.
    if (!hasRequestHeader(QStringLiteral("Accept:")))
        add(HeaderLine(QStringLiteral("Accept"), DefaultAccept));
    if (!hasRequestHeader(QStringLiteral("Accept-Language:")))
        add(HeaderLine(QStringLiteral("Accept-Language"), QStringLiteral("en-us")));
    for (const QString &line : FRequestHeaders)
        if (!ARedirected || !line.startsWith(QLatin1String("Host:"), Qt::CaseInsensitive))
            add(line);
    add(FMyHttpCookies.GetCookieHeader(FUrlParts));

    // libcurl does not copy the post body, the header list or the error buffer, so these locals
    // must live until curl_easy_perform has returned.
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agentBytes = FAgentString.toUtf8();
    const QByteArray body = custom ? FCustomBody : FPostContent.toUtf8();
    const QByteArray methodBytes = FRequestMethod.toLatin1();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transfer transfer;
    transfer.Http = this;

    curl_easy_setopt(handle, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    // Redirects are left to DoGet, so that its scheme rule, the hop limit, the cookies and the log
    // apply to each hop.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agentBytes.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // Keeps libcurl from using signals for its timeouts, which would not suit a process with
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L); // a proxy's answer is not the response
    // Requires a valid certificate chain; the next option also requires the certificate to name
    // the host.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // The given certificates take the place of the default ones; clearing CAPATH keeps a default
    // certificate folder from adding more. CURL_BLOB_COPY is needed because blob goes out of scope
    // before the transfer.
    if (!FTrustedCertificates.isEmpty()) {
        curl_blob blob {
            const_cast<char *>(FTrustedCertificates.constData()), size_t(FTrustedCertificates.size()), CURL_BLOB_COPY};
        curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(
        handle, CURLOPT_CONNECTTIMEOUT_MS, FConnectTimeoutMs > 0 ? FConnectTimeoutMs : ConnectTimeoutSeconds * 1000);
    // Together with the next option this ends a transfer that stays below one byte per second for
    // the given number of seconds.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(
        handle, CURLOPT_LOW_SPEED_TIME, FReadTimeoutSeconds > 0 ? FReadTimeoutSeconds : StalledTransferSeconds);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // A body needs libcurl's POST mode; CURLOPT_CUSTOMREQUEST then changes only the method word
    // that is sent. The explicit size allows zero bytes inside the body and makes an empty POST
    // valid.
    if (post || (custom && !body.isEmpty())) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.constData());
        if (custom)
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, methodBytes.constData());
    } else if (custom) {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, methodBytes.constData());
        // A HEAD response has no body even if it states a length, so libcurl must be told not to
        // wait for one.
        if (FRequestMethod == QLatin1String("HEAD"))
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }

    if (!body.isEmpty()) {
        // A form body may carry a password: only its size goes into the log.
        Log(QString());
        Log(QStringLiteral("[%1 bytes of request content not logged]").arg(body.size()));
    }
    Log(QString());
    Log(QString());
    Log(QStringLiteral("Receiving response"));
    Log(QStringLiteral("=================="));
    Log(QString());

    const CURLcode result = curl_easy_perform(handle);
    // The order of these checks decides the message. A callback that stops the transfer also makes
    // libcurl return an error, so the kept exception and the abort flag come first, or both would
    // appear as a failed download.
    if (transfer.Error)
        std::rethrow_exception(transfer.Error);
    if (transfer.Aborted)
        throw Exception(QStringLiteral("Downloading aborted by user."));
    if (result != CURLE_OK) {
        // After the headers have arrived, the part of the body received so far stays in
        // FBinaryResponse; before that point there is no response and the buffer is cleared.
        if (transfer.HeadersDone)
            throw Exception(QStringLiteral("Failed to download file"));
        FBinaryResponse.clear();
        throw Exception(CurlErrorMessage(result, errorBuffer, FUrlParts.HostName));
    }

    if (FOnLogEvent)
        FOnLogEvent(QStringLiteral("Downloaded %1 bytes.").arg(FBinaryResponse.size()));
    Log(QStringLiteral("Content Size: %1").arg(FBinaryResponse.size()));
    Log(QString());
    Log(QString());
    Log(QStringLiteral("*** Request / Response Finished ***"));
    Log(QString());
    Log(QString());
}

// Reads the number after the first blank: "HTTP/1.1 200 OK" gives 200. Without a response, or with
// a status line that has no second word, the result is 0, while a second word that is not a number
// raises an exception.
int TMyHttp::GetResponseCode() const
{
    const QString status = GetResponseText();
    const qsizetype blank = status.indexOf(QLatin1Char(' '));
    if (!status.startsWith(QLatin1String("HTTP/")) || blank < 0)
        return 0;
    QString code = status.mid(blank + 1).trimmed();
    const qsizetype next = code.indexOf(QLatin1Char(' '));
    if (next >= 0)
        code.truncate(next);
    bool ok = false;
    const int value = code.toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(code));
    return value;
}

QString TMyHttp::GetResponseText() const
{
    return FResponseHeaders.isEmpty() ? QString() : FResponseHeaders.first().trimmed();
}

// Matches the name with its exact case and needs a blank after the colon. The last matching line
// wins, and an absent header gives an empty string.
QString TMyHttp::GetResponseHeaderValue(const QString &name) const
{
    const QString prefix = name + QStringLiteral(": ");
    QString value;
    for (const QString &line : FResponseHeaders) {
        if (line.startsWith(prefix, Qt::CaseSensitive))
            value = line.mid(prefix.size());
    }
    return value;
}

// Decodes the body as ANSI text whatever character set the response headers state; FBinaryResponse
// keeps the raw bytes.
QString TMyHttp::GetHtmlContent() const
{
    return FromAnsiBytes(FBinaryResponse);
}

// The stream must not be null; it remains the caller's.
void TMyHttp::SaveResponseToStream(QIODevice *stream) const
{
    StreamWriteBuffer(*stream, FBinaryResponse.constData(), FBinaryResponse.size());
}

// Writes the body to a new file. An empty name does nothing, an existing file is deleted first,
// and missing folders are created.
void TMyHttp::SaveResponseToFile(const QString &fileName) const
{
    if (fileName.isEmpty())
        return;
    if (QFileInfo::exists(fileName)) {
        if (!QFile::remove(fileName))
            throw Exception(QStringLiteral("Cannot delete file: ") + fileName);
    } else {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // Flushing here brings a late write error, such as a full disk, to light while it can still be
    // raised; the destructor that closes the file could not report it.
    if (file.write(FBinaryResponse) != FBinaryResponse.size() || !file.flush())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

} // namespace bcv
