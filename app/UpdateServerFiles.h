// Files fetched from a connection's update server: their addresses and their download over libcurl with
// the certificate checks on. Nothing fetched here is ever run.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace bcv {

class TStdPooledThread;

/// The address of a file below the server's "/release/": the server text as configured, with "https://"
/// put in front when it names neither "http://" nor "https://". Pure.
QString UpdateServerFileUrl(const QString &AUpdateServer, const QString &AFileName);

/// Progress of a download: received and total bytes (total 0 or less when unknown). Worker thread.
using TUpdateServerProgress = std::function<void(qint64 AReceived, qint64 ATotal)>;

/// GETs the address on the calling worker thread and returns the body. Raises "Server returned an
/// error: " and the status line for a status other than 200 (the status is given back in AStatus when
/// asked), "Downloading aborted by user." when the worker is aborted, and the client's transport errors.
QByteArray DownloadUpdateServerFile(const QString &AUrl, TStdPooledThread *AThread,
    const TUpdateServerProgress &AProgress = {}, int *AStatus = nullptr);

/// "Downloaded 1.2 MB" when the whole file arrived, else "Downloaded 0.5 MB of 1.2 MB"; and the percent.
QString DownloadProgressText(const QString &APrefix, qint64 AReceived, qint64 ATotal, int &APercent);

} // namespace bcv
