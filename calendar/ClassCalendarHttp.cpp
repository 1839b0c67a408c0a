/*
 * Sends the HTTP requests of the calendar objects and turns their answers into headers, XML trees
 * or JSON objects. The DAV, PUT and DELETE methods all go through HttpsRequest, which adds the
 * stored authentication, follows redirects and turns error statuses into exceptions. JSON answers
 * are checked by ParseJsonResponse, and both paths take the server's own error text from
 * JsonErrorText. The authentication must be set or copied before a request, since each hop reads
 * it from the object. The remaining static helpers for URLs, dates and zones share no state.
 */
#include "calendar/ClassCalendarHttp.h"

#include "calendar/CalendarTime.h"
#include "foundation/core/Exception.h"
#include "foundation/net/MyHttp.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace bcv {

namespace {
const QString ClassName = QStringLiteral("TCalendarHttp");

// Renders a JSON value of whatever type for an error message, because servers send members such as
// "code" as a number or as text. Fifteen significant digits keep a number like 404 as "404"; null
// and undefined values both give "null".
QString JsonText(const QJsonValue &AValue)
{
    if (AValue.isString())
        return AValue.toString();
    if (AValue.isDouble())
        return QString::number(AValue.toDouble(), 'g', 15);
    if (AValue.isBool())
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (AValue.isObject())
        return QString::fromUtf8(QJsonDocument(AValue.toObject()).toJson(QJsonDocument::Compact));
    if (AValue.isArray())
        return QString::fromUtf8(QJsonDocument(AValue.toArray()).toJson(QJsonDocument::Compact));
    return QStringLiteral("null");
}
} // namespace

TCalendarHttp::TCalendarHttp(const TCalendarHttp *AOther)
{
    if (AOther)
        CopyAuthInfo(*AOther);
}

void TCalendarHttp::SetBasicAuth(const QString &AUserName, const QString &APassword)
{
    // Base64 output is plain ASCII, so the Latin-1 conversion loses nothing. User "a" with
    // password "b" gives "a:b" and then "YTpi".
    FAuthToken = QString::fromLatin1((AUserName + QLatin1Char(':') + APassword).toUtf8().toBase64());
    FAuthMethod = TAuthMethod::amBasic;
}

void TCalendarHttp::SetTokenAuth(const QString &AToken)
{
    FAuthToken = AToken;
    FAuthMethod = TAuthMethod::amToken;
}

// Forgets the method and token but keeps the plain-http permission and the certificates, which
// belong to the connection rather than to one login.
void TCalendarHttp::ResetAuth()
{
    FAuthToken.clear();
    FAuthMethod = TAuthMethod::amNone;
}

void TCalendarHttp::CopyAuthInfo(const TCalendarHttp &AOther)
{
    FAuthToken = AOther.FAuthToken;
    FAuthMethod = AOther.FAuthMethod;
    FAllowBasicOverHttp = AOther.FAllowBasicOverHttp;
    FTrustedCertificates = AOther.FTrustedCertificates;
}

QString TCalendarHttpResponse::Header(const QString &AName) const
{
    QString value;
    // The colon is part of the prefix, so a longer header name that merely begins with AName does
    // not match. The loop runs on after a hit, which is how the last matching line wins.
    const QString prefix = AName + QLatin1Char(':');
    for (const QString &line : Headers)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            value = line.mid(prefix.size()).trimmed();
    return value;
}

namespace {
constexpr int RequestTimeoutMs = 30000;
constexpr int MaxRedirects = 5;
// Calendar answers are text; a whole calendar of many years stays far below this.
constexpr qint64 MaxResponseBytes = qint64(256) << 20;

bool IsLoopbackHost(const QString &AHost)
{
    const QString host = AHost.toLower();
    return host == QLatin1String("localhost") || host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1")
        || host == QLatin1String("[::1]");
}

// Decides whether a redirect target may receive the credentials. A missing port counts as the
// scheme's default, so https without a port and https with port 443 are the same origin, while
// http and https on one host are not.
bool SameOrigin(const QUrl &A, const QUrl &B)
{
    return A.scheme().compare(B.scheme(), Qt::CaseInsensitive) == 0
        && A.host().compare(B.host(), Qt::CaseInsensitive) == 0
        && A.port(A.scheme() == QLatin1String("https") ? 443 : 80)
        == B.port(B.scheme() == QLatin1String("https") ? 443 : 80);
}
} // namespace

// Runs one request per loop pass until an answer is neither a followed redirect nor an error.
// Address, Basic-over-http and redirect refusals raise a plain Exception without a status; an
// answer of 400 and above raises ECalendarHttpError, so callers can tell the two apart by type.
TCalendarHttpResponse TCalendarHttp::HttpsRequest(const QString &AMethod, const QString &AUrl,
    const QList<TCalendarHttpHeader> &AHeaders, const QByteArray &ABody) const
{
    const QUrl first(AUrl);
    if (!first.isValid() || first.host().isEmpty())
        throw Exception(QStringLiteral("The calendar address \"%1\" is not valid.").arg(AUrl));
    QUrl url = first;
    for (int redirects = 0;; ++redirects) {
        // The hop is compared with the first address, not with the previous hop: the credentials
        // drop out on a foreign host and come back if a later redirect returns to the original
        // origin.
        const bool sendAuth = SameOrigin(url, first) && FAuthMethod != TAuthMethod::amNone;
        if (sendAuth && FAuthMethod == TAuthMethod::amBasic && url.scheme().toLower() != QLatin1String("https")
            && !IsLoopbackHost(url.host()) && !FAllowBasicOverHttp)
            throw Exception(QStringLiteral("The password for %1 would be sent unencrypted. Use an https address, "
                                           "or allow unencrypted connections for this account.")
                                .arg(url.host()));
        // A new connection object for each hop starts without headers, so an Authorization header
        // added for the first origin cannot carry over to another one.
        TMyHttp http;
        http.SetTimeouts(RequestTimeoutMs, RequestTimeoutMs);
        http.SetMaxResponseSize(MaxResponseBytes);
        if (!FTrustedCertificates.isEmpty())
            http.SetTrustedCertificates(FTrustedCertificates);
        http.SetURL(url.toString(QUrl::FullyEncoded));
        if (sendAuth)
            http.AddRequestHeader(QStringLiteral("Authorization"), AuthorizationValue());
        for (const TCalendarHttpHeader &header : AHeaders) {
            // The content type has its own setter on the connection, so it is picked out of the
            // list here instead of being added as an ordinary header.
            if (header.Name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
                http.SetContentType(header.Value);
            else
                http.AddRequestHeader(header.Name, header.Value);
        }
        // The connection layer sends a POST body from its post content only.
        if (AMethod == QLatin1String("POST")) {
            // The post content is text, so a POST body has to be valid UTF-8; the other branch
            // hands over the raw bytes.
            http.SetPostContent(QString::fromUtf8(ABody));
            http.DoPost();
        } else {
            http.DoCustomRequest(AMethod, ABody);
        }
        TCalendarHttpResponse response;
        response.Status = http.GetResponseCode();
        response.StatusLine = http.GetResponseText();
        response.Headers = http.ResponseHeaders();
        QBuffer buffer(&response.Body);
        buffer.open(QIODevice::WriteOnly);
        http.SaveResponseToStream(&buffer);
        const QString location = response.Header(QStringLiteral("Location"));
        const bool redirect = response.Status == 301 || response.Status == 302 || response.Status == 303
            || response.Status == 307 || response.Status == 308;
        // A redirect status without a Location header is not followed: it falls through, and being
        // below 400 it is returned to the caller as a normal answer.
        if (redirect && !location.isEmpty()) {
            // The counter holds the redirects already followed. Requests run with 0 to 5, so five
            // redirects are followed and a sixth redirect answer throws.
            if (redirects >= MaxRedirects)
                throw Exception(
                    QStringLiteral("Too many redirects (more than %1) from \"%2\"").arg(MaxRedirects).arg(AUrl));
            // A relative Location is resolved against the current hop, not the first address: from
            // path "/a/b", the location "c" leads to "/a/c".
            const QUrl target = url.resolved(QUrl(location));
            const QString scheme = target.scheme().toLower();
            // Going from https down to http is refused, as are schemes other than these two;
            // moving up from http to https is allowed.
            if (!target.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
                || (url.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https")))
                throw Exception(QStringLiteral("Redirect refused from \"%1\" to \"%2\"").arg(url.toString(), location));
            url = target;
            continue;
        }
        if (response.Status >= 400) {
            // With no status line, status 404 and an error object with code 404 and message "Not
            // Found", the text becomes "HTTP error 404 (Server returned an error: code=404;
            // message=Not Found)".
            QString message = response.StatusLine.isEmpty() ? QStringLiteral("HTTP error %1").arg(response.Status)
                                                            : response.StatusLine;
            const QString jsonError = JsonErrorText(response.Body);
            if (!jsonError.isEmpty())
                message += QStringLiteral(" (") + jsonError + QLatin1Char(')');
            throw ECalendarHttpError(response.Status, message);
        }
        return response;
    }
}

QStringList TCalendarHttp::HttpsDavOptions(const QString &AUrl, const QList<TCalendarHttpHeader> &AHeaders) const
{
    QList<TCalendarHttpHeader> headers = AHeaders;
    headers.append({QStringLiteral("Accept-Charset"), QStringLiteral("UTF-8")});
    return HttpsRequest(QStringLiteral("OPTIONS"), AUrl, headers).Headers;
}

// In WebDAV a depth of 0 asks for the resource itself and 1 adds its direct children. The header
// is written from a number, so "infinity" cannot be requested through this method.
std::unique_ptr<TDavXmlNode> TCalendarHttp::HttpsDavPropFindXml(
    const QString &AUrl, const QString &AXmlQuery, int ADepth) const
{
    const QList<TCalendarHttpHeader> headers {
        {QStringLiteral("Content-Type"), QStringLiteral("text/xml; charset=utf-8")},
        {QStringLiteral("Accept-Charset"), QStringLiteral("UTF-8")},
        {QStringLiteral("Accept"), QStringLiteral("text/xml")}, {QStringLiteral("Depth"), QString::number(ADepth)}};
    return TDavXmlReader::Parse(HttpsRequest(QStringLiteral("PROPFIND"), AUrl, headers, AXmlQuery.toUtf8()).Body);
}

// Unlike PROPFIND, no Depth header is sent; WebDAV defines a REPORT without one as depth 0.
std::unique_ptr<TDavXmlNode> TCalendarHttp::HttpsDavReportXml(const QString &AUrl, const QString &AXmlQuery) const
{
    const QList<TCalendarHttpHeader> headers {
        {QStringLiteral("Content-Type"), QStringLiteral("text/xml; charset=utf-8")},
        {QStringLiteral("Accept-Charset"), QStringLiteral("UTF-8")},
        {QStringLiteral("Accept"), QStringLiteral("text/xml")}};
    return TDavXmlReader::Parse(HttpsRequest(QStringLiteral("REPORT"), AUrl, headers, AXmlQuery.toUtf8()).Body);
}

TCalendarHttpResponse TCalendarHttp::HttpsPut(
    const QString &AUrl, const QList<TCalendarHttpHeader> &AHeaders, const QByteArray &ABody) const
{
    return HttpsRequest(QStringLiteral("PUT"), AUrl, AHeaders, ABody);
}

void TCalendarHttp::HttpsDelete(const QString &AUrl) const
{
    // The answer is dropped because failure arrives as an exception, including a 404 for a
    // resource that is already gone.
    HttpsRequest(QStringLiteral("DELETE"), AUrl, {});
}

QString TCalendarHttp::AuthorizationValue() const
{
    switch (FAuthMethod) {
    case TAuthMethod::amBasic:
        return QStringLiteral("Basic ") + FAuthToken;
    case TAuthMethod::amToken:
        return QStringLiteral("Bearer ") + FAuthToken;
    case TAuthMethod::amNone:
        break;
    }
    return QString();
}

// Meant for one path segment or parameter value, not a whole URL, because separators are encoded
// too: "a b/c" becomes "a%20b%2Fc".
QString TCalendarHttp::URLEncode(const QString &AText)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(AText));
}

QString TCalendarHttp::URLDecode(const QString &AText)
{
    // Percent sequences are read as UTF-8. A "+" stays a plus sign, so form-encoded text with "+"
    // for blanks needs its own treatment.
    return QUrl::fromPercentEncoding(AText.toUtf8());
}

QString TCalendarHttp::BuildActionUrl(const QString &AServerName, const QString &AActionURL, const QString &AParams)
{
    if (AServerName.isEmpty())
        throw Exception(QStringLiteral("API Server Name is not initialized for ") + ClassName);
    if (AActionURL.isEmpty())
        throw Exception(QStringLiteral("Action URL is not initialized for ") + ClassName);
    if (!AActionURL.startsWith(QLatin1Char('/')))
        throw Exception(QStringLiteral("Action URL does not start with \"/\" for ") + ClassName);
    // The parameters are appended as they stand, so AParams has to bring its own "?" and be
    // percent-encoded already.
    return QStringLiteral("https://") + AServerName + AActionURL + AParams;
}

QString TCalendarHttp::IncludeTrailingForwardSlash(const QString &AText)
{
    return AText.isEmpty() || AText.endsWith(QLatin1Char('/')) ? AText : AText + QLatin1Char('/');
}

QString TCalendarHttp::MergeUrl(const QString &ABaseUrl, const QString &ARelativeUrl)
{
    const QUrl base(ABaseUrl);
    QUrl merged(ARelativeUrl);
    if (merged.scheme().isEmpty())
        merged.setScheme(base.scheme());
    if (merged.host().isEmpty())
        merged.setHost(base.host());
    if (merged.port() < 0 && base.port() >= 0)
        merged.setPort(base.port());
    if (merged.userName().isEmpty())
        merged.setUserName(base.userName());
    if (merged.password().isEmpty())
        merged.setPassword(base.password());
    QString path = merged.path();
    const QString basePath = base.path();
    if (path.isEmpty()) {
        path = basePath;
    } else if (path.startsWith(QLatin1String("../"))) {
        // Finds where the last segment of the base path begins, ignoring a trailing slash. For
        // base "/a/b/" and "../c" the cut moves from 4 to 2, which gives "/a" plus "/c"; base
        // "/a/b" gives the same "/a/c".
        qsizetype cut = basePath.lastIndexOf(QLatin1Char('/'));
        if (cut > 0 && cut == basePath.size() - 1)
            cut = basePath.lastIndexOf(QLatin1Char('/'), cut - 1);
        path = basePath.left(std::max<qsizetype>(0, cut)) + path.mid(2);
    } else if (path.startsWith(QLatin1String("./"))) {
        path = path.mid(2);
    }
    merged.setPath(path);
    // The base query is taken over just for an entirely empty relative URL; one that names a path
    // of its own must not inherit the parameters of another resource.
    if (merged.query().isEmpty() && ARelativeUrl.isEmpty())
        merged.setQuery(base.query());
    return merged.toString(QUrl::FullyEncoded);
}

bool TCalendarHttp::IsoToDateTime(const QString &AText, TDateTime &AValue)
{
    AValue = 0;
    if (AText.isEmpty())
        return false;
    bool zoneGiven = false;
    // The reader counts positions from 1 and returns the one after the last character it used. A
    // 20-character text read in full gives 21; a result of 20 or less means that characters are
    // left over.
    const qsizetype end = ReadIso8601DateTime(1, AText, QChar(0), zoneGiven, AValue);
    if (end <= AText.size())
        throw Exception(QStringLiteral("Invalid ISO 8601 date/time: \"%1\"").arg(AText));
    return zoneGiven;
}

TDateTime TCalendarHttp::IsoToDate(const QString &AText)
{
    bool ok1 = false, ok2 = false, ok3 = false;
    // Reads fixed positions without checking the separators. A text cut off after the month has no
    // day digits and so gives 0, while "00" for month and day gives 1 January.
    int year = AText.mid(0, 4).toInt(&ok1), month = AText.mid(5, 2).toInt(&ok2), day = AText.mid(8, 2).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return 0;
    const QDate date(year == 0 ? 1 : year, month == 0 ? 1 : month, day == 0 ? 1 : day);
    return QDateToDateTime(date);
}

// Writes the date as midnight UTC without converting from a zone, so the caller passes the
// calendar day it wants to see in the text.
QString TCalendarHttp::DateToWL(TDateTime ADate)
{
    const QDate d = DateTimeToQDate(ADate);
    return QStringLiteral("%1-%2-%3T00:00:00Z")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString TCalendarHttp::DateTimeToWDTime(TDateTime ADateTime)
{
    // A TDateTime is a fraction of a day, so a full second may be held as slightly less; without
    // rounding, 10:00:00 could print as 095959. The value must already be UTC, as Qt::UTC labels
    // it and shifts nothing.
    return DateTimeToQDateTime(RoundToSecond(ADateTime), Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QTimeZone TCalendarHttp::GetTimeZone(const QString &ATimeZone)
{
    return CalendarTimeZone(ATimeZone);
}

// Goes through UTC so that the offset rules of both zones apply at that moment: 12:00 in a zone at
// +2 is 10:00 UTC and becomes 05:00 in a zone at -5.
TDateTime TCalendarHttp::ConvertTimeZone(const QString &AToTimeZone, const QString &AFromTimeZone, TDateTime ADateTime)
{
    if (ADateTime == 0 || AToTimeZone == AFromTimeZone)
        return ADateTime;
    const QTimeZone from = GetTimeZone(AFromTimeZone);
    const QTimeZone to = GetTimeZone(AToTimeZone);
    // Different names can lead to one zone, for example two unknown names that both fall back to
    // UTC; the value is then returned without a round trip.
    if (from == to)
        return ADateTime;
    return UtcToZoneTime(ZoneTimeToUtc(ADateTime, from), to);
}

// Handles the two usual shapes of an error answer: an object with "code" and "message", and the
// OAuth form with a text in "error" and an optional "error_description". Server text is put on one
// line before it enters the message.
void TCalendarHttp::CheckJsonError(const QJsonObject *AObject)
{
    if (!AObject)
        throw Exception(QStringLiteral("Server failed to return a valid JSON object"));
    if (!AObject->contains(QLatin1String("error")))
        return;
    const QJsonValue error = AObject->value(QLatin1String("error"));
    if (error.isObject()) {
        const QJsonObject object = error.toObject();
        QString message = QStringLiteral("Server returned an error");
        if (object.contains(QLatin1String("code")))
            message += QStringLiteral(": code=") + TextToSingleLine(JsonText(object.value(QLatin1String("code"))));
        if (object.contains(QLatin1String("message")))
            message
                += QStringLiteral("; message=") + TextToSingleLine(JsonText(object.value(QLatin1String("message"))));
        throw Exception(message);
    }
    if (error.isString()) {
        QString message = QStringLiteral("Server returned an error: code=") + TextToSingleLine(error.toString());
        if (AObject->contains(QLatin1String("error_description")))
            message += QStringLiteral("; message=")
                + TextToSingleLine(JsonText(AObject->value(QLatin1String("error_description"))));
        throw Exception(message);
    }
    // Numbers, booleans, arrays and null end up here: the presence of the member counts as an
    // error, whatever its value.
    throw Exception(QStringLiteral("Server returned a JSON error: ") + JsonText(error));
}

QJsonObject TCalendarHttp::ParseJsonResponse(int AStatus, const QString &AStatusText, const QByteArray &ABody)
{
    // Error statuses come before the check for an empty or malformed body, since an error page
    // need not be JSON and its status must still reach the caller.
    if (AStatus >= 400) {
        const QString jsonError = JsonErrorText(ABody);
        throw ECalendarHttpError(AStatus,
            !jsonError.isEmpty() ? jsonError
                                 : QStringLiteral("Server returned an invalid HTTP response code (%1): \"%2\"")
                                       .arg(AStatus)
                                       .arg(AStatusText));
    }
    // Other statuses below 400, such as 204, are refused as well, because the callers expect an
    // object in the body.
    if (AStatus != 200 && AStatus != 201)
        throw Exception(
            QStringLiteral("Server returned an invalid HTTP response code (%1): \"%2\"").arg(AStatus).arg(AStatusText));
    if (ABody.isEmpty())
        throw Exception(QStringLiteral("Server returned an invalid empty JSON object as a response"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(ABody, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Exception(QStringLiteral("Server returned an invalid JSON object: ") + parseError.errorString());
    const QJsonObject object = document.object();
    // Valid JSON that is an array has no object, so the null pointer makes CheckJsonError report
    // it. An "error" member in a 200 answer raises a plain Exception without a status.
    CheckJsonError(document.isObject() ? &object : nullptr);
    return object;
}

// Gets the text by letting CheckJsonError throw and catching the message, which keeps the wording
// the same for both users. A body that is not JSON gives an empty text, so it is fit for HTML
// error pages.
QString TCalendarHttp::JsonErrorText(const QByteArray &ABody)
{
    const QJsonDocument document = QJsonDocument::fromJson(ABody);
    if (!document.isObject() || !document.object().contains(QLatin1String("error")))
        return QString();
    const QJsonObject object = document.object();
    try {
        CheckJsonError(&object);
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

} // namespace bcv
