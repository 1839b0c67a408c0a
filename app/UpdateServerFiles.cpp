/*
 * Builds the address of a file on an update server, fetches it with a blocking GET and words how
 * far the transfer has come. The functions share no state: the address made by the first is what
 * the second takes, and the counts its progress callback receives are what the third expects.
 */
#include "app/UpdateServerFiles.h"

#include "foundation/core/Exception.h"
#include "foundation/net/MyHttp.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/threads/StdThreadPool.h"

#include <QBuffer>

namespace bcv {

QString UpdateServerFileUrl(const QString &AUpdateServer, const QString &AFileName)
{
    QString server = AUpdateServer.trimmed();
    if (!server.contains(QLatin1String("http://"), Qt::CaseInsensitive)
        && !server.contains(QLatin1String("https://"), Qt::CaseInsensitive))
        server.prepend(QStringLiteral("https://"));
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server + QStringLiteral("/release/") + AFileName;
}

QByteArray DownloadUpdateServerFile(
    const QString &AUrl, TStdPooledThread *AThread, const TUpdateServerProgress &AProgress, int *AStatus)
{
    TMyHttp http;
    if (AProgress)
        http.SetOnDownloadProgressEvent(AProgress);
    if (AThread)
        http.SetOnAbortCheckEvent([AThread] { return AThread->IsAborted(); });
    http.SetURL(AUrl);
    http.DoGet();
    const int status = http.GetResponseCode();
    // Handed back before the check, so the caller has the status even when the exception is
    // raised.
    if (AStatus)
        *AStatus = status;
    if (status != 200)
        throw Exception(QStringLiteral("Server returned an error: ") + http.GetResponseText());
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    http.SaveResponseToStream(&buffer);
    return body;
}

QString DownloadProgressText(const QString &APrefix, qint64 AReceived, qint64 ATotal, int &APercent)
{
    // 512 of 2048 gives 25; an unknown total gives 100 and is never divided by.
    APercent = ATotal > 0 ? int(AReceived * 100 / ATotal) : 100;
    if (AReceived == ATotal || ATotal <= 0)
        return APrefix + ByteSizeToText(false, AReceived);
    return APrefix + ByteSizeToText(false, AReceived) + QStringLiteral(" of ") + ByteSizeToText(false, ATotal);
}

} // namespace bcv
