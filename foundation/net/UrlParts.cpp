#include "foundation/net/UrlParts.h"

#include "foundation/core/Exception.h"

#include <QUrl>

namespace bcv {

namespace {

constexpr qsizetype MaxUrlPart = 2047; // the parts once lived in buffers of 2048 characters

struct TWinInetErrorRecord {
    int ErrorCode;
    const char *ErrorMessage;
};

constexpr TWinInetErrorRecord WinInetErrors[] = {
    {12001, "Out of handles"},
    {12002, "Timeout"},
    {12004, "Internal Error"},
    {12005, "Invalid URL"},
    {12006, "Unrecognized Scheme"},
    {12007, "Service Name Not Resolved"},
    {12008, "Protocol Not Found"},
    {12013, "Incorrect User Name"},
    {12014, "Incorrect Password"},
    {12015, "Login Failure"},
    {12016, "Invalid Operation"},
    {12017, "Operation Canceled"},
    {12020, "Not Proxy Request"},
    {12023, "No Direct Access"},
    {12026, "Request Pending"},
    {12027, "Incorrect Format"},
    {12028, "Item not found"},
    {12029, "Cannot connect"},
    {12030, "Connection Aborted"},
    {12031, "Connection Reset"},
    {12033, "Invalid Proxy Request"},
    {12034, "Need UI"},
    {12035, "Sec Cert Date Invalid"},
    {12038, "Sec Cert CN Invalid"},
    {12044, "Client Auth Cert Needed"},
    {12045, "Invalid CA Cert"},
    {12046, "Client Auth Not Setup"},
    {12150, "HTTP Header Not Found"},
    {12152, "Invalid HTTP Server Response"},
    {12153, "Invalid HTTP Header"},
    {12154, "Invalid Query Request"},
    {12156, "Redirect Failed"},
    {12159, "TCP/IP not installed"},
};

int DefaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

void CheckLength(const QString &part)
{
    if (part.size() > MaxUrlPart)
        throw Exception(QStringLiteral("URL too long in CrackURL"));
}

} // namespace

QString TUrlParts::Authority() const
{
    const QString host
        = HostName.contains(QLatin1Char(':')) ? QLatin1Char('[') + HostName + QLatin1Char(']') : HostName;
    return Port == DefaultPort(Scheme) ? host : host + QLatin1Char(':') + QString::number(Port);
}

QString TUrlParts::Url() const
{
    return Scheme + QLatin1String("://") + Authority() + UrlPath + ExtraInfo;
}

void CrackURL(const QString &url, TUrlParts &parts)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        throw Exception(QStringLiteral("Empty URL in CrackURL"));

    if (text.startsWith(QLatin1Char('/'))) {
        CheckLength(text);
        const qsizetype query = text.indexOf(QLatin1Char('?'));
        parts.UrlPath = query < 0 ? text : text.left(query);
        parts.ExtraInfo = query < 0 ? QString() : text.mid(query);
        return;
    }

    const QUrl parsed(text, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        if (parsed.isValid() && !scheme.isEmpty() && scheme != QLatin1String("http")
            && scheme != QLatin1String("https"))
            throw Exception(WinInetErrorMessage(12006));
        throw Exception(WinInetErrorMessage(12005));
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw Exception(WinInetErrorMessage(12006));

    TUrlParts result;
    result.Scheme = scheme;
    result.HostName = parsed.host(QUrl::FullyEncoded);
    result.Port = parsed.port(DefaultPort(scheme));
    result.UrlPath = parsed.path(QUrl::FullyEncoded);
    if (result.UrlPath.isEmpty())
        result.UrlPath = QStringLiteral("/");
    if (parsed.hasQuery())
        result.ExtraInfo = QLatin1Char('?') + parsed.query(QUrl::FullyEncoded);
    CheckLength(result.HostName);
    CheckLength(result.UrlPath);
    CheckLength(result.ExtraInfo);
    parts = result;
}

QString WinInetErrorText(int code)
{
    for (const TWinInetErrorRecord &record : WinInetErrors) {
        if (record.ErrorCode == code)
            return QLatin1String(record.ErrorMessage);
    }
    return QString();
}

QString WinInetErrorMessage(int code, const QString &detail)
{
    QString message = QStringLiteral("WinInet Error #%1: \"%2\"").arg(code).arg(WinInetErrorText(code));
    if (!detail.isEmpty())
        message += QStringLiteral(" (") + detail + QLatin1Char(')');
    return message;
}

} // namespace bcv
