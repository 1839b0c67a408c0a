/*
 * Catches the redirect that ends a browser sign-in by listening on the local computer for it.
 * Start has to come first: it opens the port and returns the redirect address, which the caller
 * builds into the authorisation URL. WaitForRedirect opens that URL and runs a local event loop
 * until a redirect has been judged or the timer fires; its lambdas share the result, the done flag
 * and the loop. The server is dropped when the wait ends, so a further sign-in needs a new Start.
 */
#include "screens/calendar/OAuthLoopbackReceiver.h"

#include "foundation/core/Exception.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace bcv {

namespace {
// Compared with the bytes waiting in the socket before the request line is read: 16384 bytes still
// pass, 16385 are refused.
constexpr qsizetype MaxRequestBytes = 16 * 1024;

// The text is escaped and turned into UTF-8 before its size is taken, because Content-Length
// counts bytes: "é" counts as two. disconnectFromHost closes only after pending data is written,
// and the disconnected signal then deletes the socket.
void Answer(QTcpSocket *ASocket, int AStatus, const QByteArray &AReason, const QString &AText)
{
    const QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Brindlecove</title></head>"
                            "<body><p>"
        + AText.toHtmlEscaped().toUtf8() + "</p></body></html>";
    ASocket->write("HTTP/1.1 " + QByteArray::number(AStatus) + ' ' + AReason
        + "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nCache-Control: no-store\r\n"
          "Content-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    ASocket->flush();
    ASocket->disconnectFromHost();
}
} // namespace

bool TSystemBrowserLauncher::OpenUrl(const QUrl &AUrl)
{
    return QDesktopServices::openUrl(AUrl);
}

TOAuthLoopbackReceiver::TOAuthLoopbackReceiver(TBrowserLauncher &ABrowser, int ATimeoutMs)
    : FBrowser(ABrowser), FTimeoutMs(ATimeoutMs)
{ }

TOAuthLoopbackReceiver::~TOAuthLoopbackReceiver() = default;

QString TOAuthLoopbackReceiver::Start()
{
    FServer = std::make_unique<QTcpServer>();
    if (!FServer->listen(QHostAddress::LocalHost, 0))
        throw Exception(QStringLiteral("The sign-in could not listen on this computer (%1). Try again.")
                            .arg(FServer->errorString()));
    return QStringLiteral("http://127.0.0.1:%1/").arg(FServer->serverPort());
}

TOAuthRedirectResult TOAuthLoopbackReceiver::WaitForRedirect(const QString &AAuthorizationUrl, const QString &AState)
{
    if (!FServer || !FServer->isListening())
        throw Exception(QStringLiteral("The sign-in listener is not running."));
    TOAuthRedirectResult result;
    if (!FBrowser.OpenUrl(QUrl(AAuthorizationUrl))) {
        FServer.reset();
        result.Error = QStringLiteral("The browser could not be opened for the sign-in. Check the default browser.");
        return result;
    }
    QEventLoop loop;
    bool done = false;
    auto finish = [&] {
        done = true;
        loop.quit();
    };
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        result.Error = QStringLiteral("The sign-in timed out. Sign in again.");
        finish();
    });
    // The loop is the context object of these connections, so they end with it and no lambda can
    // run later on references to locals that are gone.
    QObject::connect(FServer.get(), &QTcpServer::newConnection, &loop, [&] {
        // One signal may stand for several connections, so the queue is emptied each time.
        while (QTcpSocket *socket = FServer->nextPendingConnection()) {
            // Outlives the listener until its answer is out.
            socket->setParent(nullptr);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, &loop, [&, socket] {
                // readyRead may come with half a line; the data stays in the socket until a line
                // break arrives. Once a result is set, later requests are ignored.
                if (done || !socket->canReadLine())
                    return;
                if (socket->bytesAvailable() > MaxRequestBytes) {
                    Answer(socket, 400, "Bad Request", QStringLiteral("The request is too long."));
                    return;
                }
                const QList<QByteArray> parts = socket->readLine().trimmed().split(' ');
                // "GET /?code=c-1 HTTP/1.1" splits into three parts, the second being the target.
                // This refusal returns without finish, so the wait goes on.
                if (parts.size() < 2 || parts[0] != "GET") {
                    Answer(socket, 400, "Bad Request", QStringLiteral("Not a sign-in answer."));
                    return;
                }
                const QUrl target(QString::fromLatin1(parts[1]));
                if (target.path() != QLatin1String("/")) {
                    Answer(socket, 404, "Not Found", QStringLiteral("Not found."));
                    return;
                }
                const QUrlQuery query(target);
                const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
                const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
                const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
                // The state is compared first, so neither the code nor the error text of a foreign
                // answer gets into the result.
                if (state != AState) {
                    result.Error = QStringLiteral("The sign-in answer did not belong to this sign-in. Sign in again.");
                    Answer(socket, 400, "Bad Request", QStringLiteral("Sign-in failed. Return to Brindlecove."));
                } else if (!error.isEmpty() || code.isEmpty()) {
                    result.Error = QStringLiteral("The calendar service refused the sign-in (%1).")
                                       .arg(error.isEmpty() ? QStringLiteral("no code") : error.left(100));
                    Answer(socket, 200, "OK", QStringLiteral("Sign-in refused. Return to Brindlecove."));
                } else {
                    result.Received = true;
                    result.Code = code;
                    Answer(socket, 200, "OK",
                        QStringLiteral("Signed in. You can close this page and return to Brindlecove."));
                }
                finish();
            });
        }
    });
    // The time-out starts after the browser was opened. A redirect that comes before the loop runs
    // is not lost, since the server has been listening since Start.
    timer.start(FTimeoutMs);
    if (!done)
        loop.exec();
    FServer->close();
    // Let the answer reach the browser before the listener goes.
    FServer.reset();
    return result;
}

} // namespace bcv
