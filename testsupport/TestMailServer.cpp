/*
 * Runs scripted conversations with mail clients, one connection at a time, on a background thread
 * owned by the server object. Run polls the listener, wraps an accepted socket in a session and
 * passes that to the script, which pulls lines with ReadLine and answers with Write. Once a
 * handshake has set FSsl, both directions go through TLS instead of the bare socket. Transcript
 * and error lists belong to the server and are locked by FMutex, so a test may read them while a
 * script is running.
 */
#include "testsupport/TestMailServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace bcv::test {

const TestCertificate &LoopbackTestCertificate()
{
    static const TestCertificate certificate
        = TestCertificate::SelfSigned({QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")});
    return certificate;
}

// Folds a closed connection, a timeout and an error into -1, so ReadLine has one failure case to
// handle.
qsizetype TestMailSession::Read(char *buffer, qsizetype size)
{
    if (FSsl) {
        const int got = SSL_read(static_cast<SSL *>(FSsl), buffer, int(size));
        return got > 0 ? got : -1;
    }
    const ssize_t got = recv(FSocket, buffer, size_t(size), 0);
    return got > 0 ? qsizetype(got) : -1;
}

bool TestMailSession::ReadLine(QByteArray &line)
{
    for (;;) {
        // A chunk may hold part of a line or several. With "A\r\nB" buffered, this call returns
        // "A" and "B" waits in FBuffer for its line feed.
        const qsizetype end = FBuffer.indexOf('\n');
        if (end >= 0) {
            line = FBuffer.left(end);
            FBuffer.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            std::lock_guard lock(FServer.FMutex);
            FServer.FTranscript.append(line);
            return true;
        }
        char chunk[4096];
        const qsizetype got = Read(chunk, sizeof chunk);
        if (got <= 0)
            return false;
        FBuffer.append(chunk, got);
    }
}

void TestMailSession::Write(const QByteArray &data)
{
    if (FSsl)
        SSL_write(static_cast<SSL *>(FSsl), data.constData(), int(data.size()));
    else
        send(FSocket, data.constData(), size_t(data.size()), MSG_NOSIGNAL);
}

bool TestMailSession::StartTls()
{
    if (!FServer.FTls)
        return false;
    SSL *ssl = SSL_new(static_cast<SSL_CTX *>(FServer.FTls));
    SSL_set_fd(ssl, FSocket);
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        // The error queue belongs to the thread, so entries left here could confuse TLS calls on
        // the next connection.
        ERR_clear_error();
        return false;
    }
    FSsl = ssl;
    // Drops plaintext that arrived before the handshake, so it cannot be read as a command sent
    // under TLS.
    FBuffer.clear();
    return true;
}

void TestMailSession::Fail(const QString &message)
{
    std::lock_guard lock(FServer.FMutex);
    FServer.FErrors.append(message);
}

TestMailServer::TestMailServer(Script script, const TestCertificate *tls, bool implicitTls)
    : FScript(std::move(script)), FImplicitTls(implicitTls && tls)
{
    if (tls)
        FTls = NewServerTlsContext(*tls);
    FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose a free port; getsockname then writes the chosen one back into
    // this structure.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (FListener < 0 || bind(FListener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(FListener, 16) != 0 || getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // Copied first because close may overwrite errno. The destructor does not run when a
        // constructor throws, so the cleanup happens here.
        const std::string reason = std::strerror(errno);
        if (FListener >= 0)
            close(FListener);
        SSL_CTX_free(static_cast<SSL_CTX *>(FTls));
        throw std::runtime_error("test mail server cannot listen on the loopback address: " + reason);
    }
    FPort = ntohs(address.sin_port);
    // Started last, since Run uses the listener and TLS context at once.
    FThread = std::thread([this] { Run(); });
}

TestMailServer::~TestMailServer()
{
    // Join must come before the listener and context are released, because Run still uses them. An
    // idle loop notices the flag within about 50 ms; a running script finishes first.
    FStop = true;
    FThread.join();
    close(FListener);
    SSL_CTX_free(static_cast<SSL_CTX *>(FTls));
}

QList<QByteArray> TestMailServer::Transcript() const
{
    std::lock_guard lock(FMutex);
    return FTranscript;
}

QStringList TestMailServer::Errors() const
{
    std::lock_guard lock(FMutex);
    return FErrors;
}

void TestMailServer::Run()
{
    // OpenSSL writes to the socket without MSG_NOSIGNAL, so a client that has gone could otherwise
    // end the test process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    while (!FStop) {
        pollfd listener {FListener, POLLIN, 0};
        if (poll(&listener, 1, 50) <= 0)
            continue;
        const int socket = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        timeval timeout {5, 0};
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        TestMailSession session(*this, socket, FConnections++);
        if (!FImplicitTls || session.StartTls()) {
            try {
                FScript(session);
            } catch (const std::exception &e) {
                // An exception leaving the thread function would terminate the process; recording
                // it lets the loop go on.
                session.Fail(QStringLiteral("script failed: ") + QString::fromUtf8(e.what()));
            }
        }
        if (session.FSsl) {
            SSL_shutdown(static_cast<SSL *>(session.FSsl));
            SSL_free(static_cast<SSL *>(session.FSsl));
        }
        close(socket);
    }
}

} // namespace bcv::test
