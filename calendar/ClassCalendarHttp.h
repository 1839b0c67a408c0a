// The authentication every calendar account, calendar and event object carries, and the URL, date,
// time-zone and JSON-answer helpers that the calendar providers share.
#pragma once

#include "foundation/core/DateTime.h"

#include <QJsonObject>
#include <QString>
#include <QTimeZone>

namespace bcv {

enum class TAuthMethod { amNone = 0, amBasic = 1, amToken = 2 };

/// One extra request header.
struct TCalendarHttpHeader {
    QString Name;
    QString Value;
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
    /// Checks the status of a completed JSON request and parses its body into an object.
    static QJsonObject ParseJsonResponse(int AStatus, const QString &AStatusText, const QByteArray &ABody);

private:
    QString FAuthToken;
    TAuthMethod FAuthMethod = TAuthMethod::amNone;
};

} // namespace bcv
