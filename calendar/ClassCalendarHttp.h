// The authentication every calendar account, calendar and event object carries, and the URL, date,
// time-zone and JSON-answer helpers that the calendar providers share.
#pragma once

#include "foundation/core/DateTime.h"

#include "calendar/CalDavXml.h"
#include "foundation/core/Exception.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <memory>

namespace bcv {

enum class TAuthMethod { amNone = 0, amBasic = 1, amToken = 2 };

/// One extra request header.
struct TCalendarHttpHeader {
    QString Name;
    QString Value;
};

/// An HTTP error answer (status 400 and above); the message is the status line.
class ECalendarHttpError : public Exception
{
public:
    ECalendarHttpError(int AStatus, const QString &AMessage) : Exception(AMessage), Status(AStatus) { }
    int Status;
};

/// A completed request: status, status line, response header lines and body.
struct TCalendarHttpResponse {
    int Status = 0;
    QString StatusLine;
    QStringList Headers;
    QByteArray Body;
    /// The value of the last header line of that name (compared without regard to case), else empty.
    QString Header(const QString &AName) const;
};

/// The base of the calendar objects: one authentication (none, Basic or a bearer token). The token is a
/// secret: it goes into the Authorization header only, never into a log or message. Not thread-safe.
class TCalendarHttp
{
public:
    /// Copies the method and token of AOther when given.
    explicit TCalendarHttp(const TCalendarHttp *AOther = nullptr);
    virtual ~TCalendarHttp() = default;
    TCalendarHttp(const TCalendarHttp &) = delete;
    TCalendarHttp &operator=(const TCalendarHttp &) = delete;

    TAuthMethod AuthMethod() const { return FAuthMethod; }
    /// Basic: Base64 of the UTF-8 bytes of user, ":" and password, on one line.
    void SetBasicAuth(const QString &AUserName, const QString &APassword);
    void SetTokenAuth(const QString &AToken);
    void ResetAuth();
    void CopyAuthInfo(const TCalendarHttp &AOther);
    /// The value of the Authorization header ("Basic …", "Bearer …"), empty for amNone.
    QString AuthorizationValue() const;
    /// Whether Basic credentials may go to a host other than the machine itself over plain http; off
    /// unless the account allows it. Copied with the authentication.
    bool AllowBasicOverHttp() const { return FAllowBasicOverHttp; }
    void SetAllowBasicOverHttp(bool AValue) { FAllowBasicOverHttp = AValue; }
    /// Authorities (PEM) that replace the system's for the certificate check; copied with the
    /// authentication. Empty: the system's store.
    QByteArray TrustedCertificates() const { return FTrustedCertificates; }
    void SetTrustedCertificates(const QByteArray &APem) { FTrustedCertificates = APem; }

    /// Sends one request with the authentication and the headers, 30 s time-outs, certificates
    /// checked. Redirects are followed up to five times, the Authorization header only to the same
    /// scheme, host and port. Throws ECalendarHttpError with the status line (and the JSON error text
    /// when the body carries one) for a status of 400 and above, and for Basic credentials that would travel in the
    /// clear (see AllowBasicOverHttp).
    TCalendarHttpResponse HttpsRequest(const QString &AMethod, const QString &AUrl,
        const QList<TCalendarHttpHeader> &AHeaders, const QByteArray &ABody = QByteArray()) const;
    /// OPTIONS with "Accept-Charset: UTF-8"; the response header lines.
    QStringList HttpsDavOptions(const QString &AUrl, const QList<TCalendarHttpHeader> &AHeaders) const;
    /// PROPFIND with the XML query and the depth; the answer's element tree.
    std::unique_ptr<TDavXmlNode> HttpsDavPropFindXml(const QString &AUrl, const QString &AXmlQuery, int ADepth) const;
    /// REPORT with the XML query; the answer's element tree.
    std::unique_ptr<TDavXmlNode> HttpsDavReportXml(const QString &AUrl, const QString &AXmlQuery) const;
    TCalendarHttpResponse HttpsPut(
        const QString &AUrl, const QList<TCalendarHttpHeader> &AHeaders, const QByteArray &ABody) const;
    void HttpsDelete(const QString &AUrl) const;

    static QString URLEncode(const QString &AText);
    static QString URLDecode(const QString &AText);
    /// "https://" + server + action + params; throws when the server or action is empty or the action
    /// does not begin with "/".
    static QString BuildActionUrl(const QString &AServerName, const QString &AActionURL, const QString &AParams);
    static QString IncludeTrailingForwardSlash(const QString &AText);
    /// The relative URL completed from the base: missing scheme, host, port and credentials, a missing
    /// path, and "../" and "./" paths.
    static QString MergeUrl(const QString &ABaseUrl, const QString &ARelativeUrl);

    /// Reads an ISO 8601 text; true when it named a zone (the value is then UTC). An empty text gives 0
    /// and false; a text that does not end where the date-time does throws.
    static bool IsoToDateTime(const QString &AText, TDateTime &AValue);
    /// The date of "yyyy-mm-dd…"; a part that reads 0 counts as 1; a part that is no number gives 0.
    static TDateTime IsoToDate(const QString &AText);
    static QString DateToWL(TDateTime ADate);
    static QString DateTimeToWDTime(TDateTime ADateTime);

    /// The zone of a name: empty gives "Etc/UTC"; a Windows name is mapped first; an unknown name
    /// gives "Etc/UTC".
    static QTimeZone GetTimeZone(const QString &ATimeZone);
    /// A wall-clock time of one zone as the wall-clock time of another; 0 stays 0.
    static TDateTime ConvertTimeZone(const QString &AToTimeZone, const QString &AFromTimeZone, TDateTime ADateTime);

    /// Raises the error an answer object carries ("error" field); nothing without one.
    static void CheckJsonError(const QJsonObject *AObject);
    /// The message CheckJsonError raises for a JSON body with an "error" member, else empty.
    static QString JsonErrorText(const QByteArray &ABody);
    /// Checks the status of a completed JSON request and parses its body into an object. Any status of
    /// 400 and above raises ECalendarHttpError: the JSON error text when the body carries one, else the status.
    static QJsonObject ParseJsonResponse(int AStatus, const QString &AStatusText, const QByteArray &ABody);

private:
    QString FAuthToken;
    TAuthMethod FAuthMethod = TAuthMethod::amNone;
    bool FAllowBasicOverHttp = false;
    QByteArray FTrustedCertificates;
};

} // namespace bcv
