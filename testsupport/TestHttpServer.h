// A small HTTP(S) server on the loopback address for tests of HTTP clients, run in-process on its
// own thread, with a self-signed certificate made at run time for TLS.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace bcv::test {

using TestHttpHeaders = QList<QPair<QByteArray, QByteArray>>;

/// A certificate and its private key in PEM form, made in memory; nothing is written to disk.
struct TestCertificate {
    QByteArray CertificatePem;
    QByteArray PrivateKeyPem;

    /// A self-signed P-256 certificate valid from a minute ago for one day, naming the given DNS
    /// names and IP addresses as its subject alternative names. Throws std::runtime_error on failure.
    static TestCertificate SelfSigned(const QStringList &dnsNames, const QStringList &ipAddresses);
};

/// A new server SSL_CTX serving the certificate; the caller frees it with SSL_CTX_free. Throws
/// std::runtime_error on failure.
void *NewServerTlsContext(const TestCertificate &tls);

/// One request as the server read it.
struct TestHttpRequest {
    QByteArray Method;
    QByteArray Target; ///< path and query as sent
    QByteArray Version; ///< "HTTP/1.0" or "HTTP/1.1"
    TestHttpHeaders Headers; ///< in the order sent
    QByteArray Body;

    /// The value of the first header of that name (compared without regard to case), or empty.
    QByteArray Header(const QByteArray &name) const;
    bool HasHeader(const QByteArray &name) const;
};

/// What the handler answers. The server closes the connection after every response.
struct TestHttpResponse {
    int Status = 200;
    QByteArray Reason = "OK";
    TestHttpHeaders Headers;
    QByteArray Body;
    /// Without Content-Length the end of the connection ends the body.
    bool SendContentLength = true;
};

/// Listens on 127.0.0.1 on a free port from construction to destruction and answers one connection
/// at a time on its own thread through the handler, which therefore runs on that thread. Every
/// socket wait is bounded (5 s), so a stuck client cannot hang a test. Not copyable.
class TestHttpServer
{
public:
    using Handler = std::function<TestHttpResponse(const TestHttpRequest &)>;

    /// Plain HTTP, or HTTPS with the given certificate. Throws std::runtime_error when the socket
    /// or the TLS context cannot be set up.
    explicit TestHttpServer(Handler handler, const TestCertificate *tls = nullptr);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    quint16 Port() const { return FPort; }
    /// "http://host:port/path" (https with TLS); the host defaults to the loopback address.
    QString Url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const;
    /// The requests answered so far, oldest first. Any thread.
    QList<TestHttpRequest> Requests() const;
    /// Connections that failed on the server's side (unreadable requests, refused handshakes).
    QStringList Errors() const;

private:
    void Run();
    void Serve(int socket);

    Handler FHandler;
    void *FTls = nullptr; // SSL_CTX
    int FListener = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop {false};
    mutable std::mutex FMutex;
    QList<TestHttpRequest> FRequests; // guarded by FMutex
    QStringList FErrors; // guarded by FMutex
    std::thread FThread;
};

} // namespace bcv::test
