// The program's side of a calendar sign-in: the system browser shows the provider's page, and a
// listener on 127.0.0.1 catches the one redirect that carries the code.
#pragma once

#include "calendar/ClassOAuthCalendarAccount.h"

#include <QUrl>
#include <memory>

class QTcpServer;

namespace bcv {

/// Opens a page in a browser; the program's one opens the system browser, tests script their own.
class TBrowserLauncher
{
public:
    virtual ~TBrowserLauncher() = default;
    virtual bool OpenUrl(const QUrl &AUrl) = 0;
};

/// QDesktopServices::openUrl.
class TSystemBrowserLauncher : public TBrowserLauncher
{
public:
    bool OpenUrl(const QUrl &AUrl) override;
};

/// Listens on 127.0.0.1 on a port chosen at Start, opens the authorisation page in the browser and
/// serves the event loop until one redirect to "/" arrives (other paths get 404), or the time-out.
/// The redirect must carry the expected state; the browser gets a short page either way and the
/// listener closes. Main thread only.
class TOAuthLoopbackReceiver : public TOAuthRedirectReceiver
{
public:
    explicit TOAuthLoopbackReceiver(TBrowserLauncher &ABrowser, int ATimeoutMs = 5 * 60 * 1000);
    ~TOAuthLoopbackReceiver() override;

    QString Start() override;
    TOAuthRedirectResult WaitForRedirect(const QString &AAuthorizationUrl, const QString &AState) override;

private:
    TBrowserLauncher &FBrowser;
    int FTimeoutMs;
    std::unique_ptr<QTcpServer> FServer;
};

} // namespace bcv
