/*
 * Serves HTTP or HTTPS on the loopback address and answers one request per connection through the
 * test's handler. The constructor opens the port and starts a thread; there Run accepts
 * connections one after another, and Serve reads the request, records it, calls the handler and
 * sends the reply. FMutex guards the lists behind Requests and Errors, so the test can read them
 * while the server runs. The handler runs on the server thread without that lock, so state it
 * shares with the test needs its own protection.
 */
#include "testsupport/TestHttpServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace bcv::test {

namespace {

// Applies to each blocking read or write, not to a request as a whole.
constexpr int IoTimeoutSeconds = 5;
// Checked before each read, so a header can pass it by up to one read buffer before it is refused.
constexpr qsizetype MaxHeaderBytes = 64 * 1024;

// Takes the oldest error in OpenSSL's queue for this thread, then throws, so callers need no
// return after it.
[[noreturn]] void Fail(const char *what)
{
    char detail[256] = {};
    ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
    throw std::runtime_error(std::string(what) + ": " + detail);
}

template<class T, void (*Free)(T *)> struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using SslPtr = std::unique_ptr<SSL, Deleter<SSL, SSL_free>>;

// The pointer leads into the BIO's own buffer, so the bytes are copied before the BIO is freed.
QByteArray BioText(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(size));
}

// The certificate is passed as issuer and subject alike, as it signs itself. X509_add_ext stores a
// copy, so the extension is freed here; -1 appends it after the existing ones.
void AddExtension(X509 *certificate, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    if (!extension || !X509_add_ext(certificate, extension, -1))
        Fail("certificate extension");
    X509_EXTENSION_free(extension);
}

// One accepted connection, plain or TLS, with bounded reads and writes.
class Connection
{
public:
    // Borrows the socket and the TLS object; Run closes the one and Serve frees the other.
    Connection(int socket, SSL *ssl) : FSocket(socket), FSsl(ssl) { }
    // End of stream, timeout and error all come back as -1, so a caller's loop cannot spin on 0.
    qsizetype Read(char *buffer, qsizetype size)
    {
        if (FSsl) {
            const int got = SSL_read(FSsl, buffer, int(size));
            return got > 0 ? got : -1;
        }
        const ssize_t got = recv(FSocket, buffer, size_t(size), 0);
        return got > 0 ? qsizetype(got) : -1;
    }
    bool WriteAll(const QByteArray &data)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            const qsizetype chunk = data.size() - done;
            qsizetype sent;
            if (FSsl) {
                // SSL_write takes an int, so large bodies go out in pieces of at most 1 MiB; the
                // outer loop also handles partial sends.
                const int n = SSL_write(FSsl, data.constData() + done, int(std::min<qsizetype>(chunk, 1 << 20)));
                sent = n > 0 ? n : -1;
            } else {
                const ssize_t n = send(FSocket, data.constData() + done, size_t(chunk), MSG_NOSIGNAL);
                sent = n > 0 ? qsizetype(n) : -1;
            }
            if (sent < 0)
                return false; // the client went away, as an aborting client does
            done += sent;
        }
        return true;
    }

private:
    int FSocket;
    SSL *FSsl;
};

// Fills the request, or returns false with a reason in error. It reads until the blank line,
// splits the header, then reads on until the body has its declared length.
bool ReadRequest(Connection &connection, TestHttpRequest &request, QString &error)
{
    QByteArray data;
    char buffer[16384];
    qsizetype headerEnd = -1;
    while ((headerEnd = data.indexOf("\r\n\r\n")) < 0) {
        if (data.size() > MaxHeaderBytes) {
            error = QStringLiteral("request header too long");
            return false;
        }
        const qsizetype got = connection.Read(buffer, sizeof buffer);
        if (got < 0) {
            error = QStringLiteral("connection closed or timed out before the request was complete");
            return false;
        }
        data.append(buffer, got);
    }
    // Splitting at the line feed leaves a carriage return on each line, which trimmed removes.
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // "GET /a HTTP/1.1" gives exactly three parts; a doubled space gives an empty fourth one and
    // is refused.
    if (requestLine.size() != 3) {
        error = QStringLiteral("malformed request line");
        return false;
    }
    request.Method = requestLine[0];
    request.Target = requestLine[1];
    request.Version = requestLine[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped without an error.
        if (colon > 0)
            request.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // The read that brought the blank line may have brought part of the body too; 4 is the length
    // of the separator.
    request.Body = data.mid(headerEnd + 4);
    // A missing or unreadable length gives 0, so no body is waited for.
    const qsizetype length = request.Header("Content-Length").toLongLong();
    while (request.Body.size() < length) {
        // Asks for no more than what is missing: with length 10 and 4 bytes present, at most 6.
        const qsizetype got = connection.Read(buffer, std::min<qsizetype>(sizeof buffer, length - request.Body.size()));
        if (got < 0) {
            error = QStringLiteral("connection closed or timed out before the request body was complete");
            return false;
        }
        request.Body.append(buffer, got);
    }
    return true;
}

QByteArray ResponseBytes(const TestHttpResponse &response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + response.Reason + "\r\n";
    for (const auto &[name, value] : response.Headers)
        out += name + ": " + value + "\r\n";
    // Without the length the client finds the end of the body by the connection closing.
    if (response.SendContentLength)
        out += "Content-Length: " + QByteArray::number(response.Body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + response.Body;
}

} // namespace

// Builds a key and a certificate that signs itself, valid for a day, and returns both as PEM. The
// order matters: the key must be set before the key identifier is hashed from it, and signing
// comes last because it covers everything set before.
TestCertificate TestCertificate::SelfSigned(const QStringList &dnsNames, const QStringList &ipAddresses)
{
    KeyPtr key(EVP_EC_gen("P-256"));
    X509Ptr certificate(X509_new());
    if (!key || !certificate)
        Fail("certificate key");
    quint64 serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char *>(&serial), sizeof serial);
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    // The shift clears the top bit, which leaves a random 63-bit serial.
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate.get()), serial >> 1);
    // Starts a minute in the past, so a slightly slower clock still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Test server"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    QStringList alternatives;
    for (const QString &dns : dnsNames)
        alternatives.append(QStringLiteral("DNS:") + dns);
    for (const QString &ip : ipAddresses)
        alternatives.append(QStringLiteral("IP:") + ip);
    if (!alternatives.isEmpty())
        AddExtension(certificate.get(), NID_subject_alt_name, alternatives.join(QLatin1Char(',')).toLatin1());
    // Marked as an authority, so a client can take this one certificate as its trusted root and
    // verify the server with it.
    AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(certificate.get(), NID_subject_key_identifier, "hash");
    if (!X509_sign(certificate.get(), key.get(), EVP_sha256()))
        Fail("certificate signature");

    TestCertificate result;
    BioPtr certificateBio(BIO_new(BIO_s_mem()));
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_X509(certificateBio.get(), certificate.get())
        || !PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        Fail("certificate PEM");
    result.CertificatePem = BioText(certificateBio.get());
    result.PrivateKeyPem = BioText(keyBio.get());
    return result;
}

// The first match wins, in any letter case. A missing header and an empty one both give an empty
// result; HasHeader tells them apart.
QByteArray TestHttpRequest::Header(const QByteArray &name) const
{
    for (const auto &[key, value] : Headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool TestHttpRequest::HasHeader(const QByteArray &name) const
{
    for (const auto &header : Headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The caller owns the returned SSL_CTX and must free it with SSL_CTX_free. The context takes its
// own references to certificate and key, so the local pointers may release theirs.
void *NewServerTlsContext(const TestCertificate &tls)
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    BioPtr certificateBio(BIO_new_mem_buf(tls.CertificatePem.constData(), int(tls.CertificatePem.size())));
    BioPtr keyBio(BIO_new_mem_buf(tls.PrivateKeyPem.constData(), int(tls.PrivateKeyPem.size())));
    X509Ptr certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    KeyPtr key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    if (!context || !certificate || !key || SSL_CTX_use_certificate(context, certificate.get()) != 1
        || SSL_CTX_use_PrivateKey(context, key.get()) != 1) {
        // SSL_CTX_free accepts null, so this also serves when creating the context was what
        // failed.
        SSL_CTX_free(context);
        Fail("TLS context");
    }
    return context;
}

TestHttpServer::TestHttpServer(Handler handler, const TestCertificate *tls) : FHandler(std::move(handler))
{
    if (tls)
        FTls = NewServerTlsContext(*tls);

    FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so parallel test runs do not collide; getsockname
    // then reads the choice back into address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (FListener < 0 || bind(FListener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(FListener, 16) != 0 || getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // Saved first, because close may overwrite errno.
        const std::string reason = std::strerror(errno);
        if (FListener >= 0)
            close(FListener);
        // The destructor does not run when the constructor throws, so the context is freed here.
        SSL_CTX_free(static_cast<SSL_CTX *>(FTls));
        throw std::runtime_error("test HTTP server cannot listen on the loopback address: " + reason);
    }
    FPort = ntohs(address.sin_port);
    // Started last, because Run uses the listener, the TLS context and the handler at once.
    FThread = std::thread([this] { Run(); });
}

TestHttpServer::~TestHttpServer()
{
    // An idle Run notices the flag within 50 ms, a busy one after its current connection. The
    // listener and the context are released after the join, since the thread uses them until then.
    FStop = true;
    FThread.join();
    close(FListener);
    SSL_CTX_free(static_cast<SSL_CTX *>(FTls));
}

QString TestHttpServer::Url(const QString &path, const QString &host) const
{
    // The path is filled in last, so percent codes in it, as in "/a%20b", are not taken for
    // placeholders.
    return QStringLiteral("%1://%2:%3%4")
        .arg(FTls ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(FPort)
        .arg(path);
}

// Returns a copy made under the lock, so the caller can walk it while new requests arrive.
QList<TestHttpRequest> TestHttpServer::Requests() const
{
    std::lock_guard lock(FMutex);
    return FRequests;
}

QStringList TestHttpServer::Errors() const
{
    std::lock_guard lock(FMutex);
    return FErrors;
}

void TestHttpServer::Run()
{
    // A client that hangs up mid-response must not kill the test process through SIGPIPE (TLS
    // writes cannot pass MSG_NOSIGNAL), so the signal stays pending on this thread instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    while (!FStop) {
        pollfd listener {FListener, POLLIN, 0};
        // A timeout and an error both lead back to the check of FStop.
        if (poll(&listener, 1, 50) <= 0)
            continue;
        const int socket = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        timeval timeout {IoTimeoutSeconds, 0};
        // Connections are served one at a time, so without these limits a silent client would
        // block the later ones and the destructor's join.
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        Serve(socket);
        close(socket);
    }
}

void TestHttpServer::Serve(int socket)
{
    SslPtr ssl;
    if (FTls) {
        // Freed when Serve returns, before Run closes the socket; SSL_set_fd leaves the socket's
        // ownership with Run.
        ssl.reset(SSL_new(static_cast<SSL_CTX *>(FTls)));
        SSL_set_fd(ssl.get(), socket);
        // A client that rejects the certificate ends up here; the failure is kept in Errors, and
        // neither a request is recorded nor the handler called.
        if (SSL_accept(ssl.get()) != 1) {
            char detail[256] = {};
            ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
            std::lock_guard lock(FMutex);
            FErrors.append(QStringLiteral("TLS handshake failed: ") + QString::fromLatin1(detail));
            return;
        }
    }
    Connection connection(socket, ssl.get());
    TestHttpRequest request;
    QString error;
    if (!ReadRequest(connection, request, error)) {
        std::lock_guard lock(FMutex);
        FErrors.append(error);
        return;
    }
    {
        std::lock_guard lock(FMutex);
        // Recorded before the handler runs, so a client that has its reply already finds its
        // request in Requests.
        FRequests.append(request);
    }
    TestHttpResponse response;
    // An exception must not leave the thread function, as that would end the process; the client
    // gets it as a 500 reply with the message in the body.
    try {
        response = FHandler(request);
    } catch (const std::exception &e) {
        response = TestHttpResponse {500, "Internal Server Error", {}, QByteArray("handler failed: ") + e.what()};
    }
    // The result is ignored because some clients hang up on purpose.
    connection.WriteAll(ResponseBytes(response));
    if (ssl)
        SSL_shutdown(ssl.get());
    // Half-close and wait for the client to hang up, so no unread byte turns the close into a reset.
    shutdown(socket, SHUT_WR);
    // Shortens the read limit to one second, so a client that keeps its side open delays the next
    // connection only briefly.
    timeval drain {1, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &drain, sizeof drain);
    char sink[4096];
    // Ends at 0 when the client has closed, or at -1 on a timeout or error.
    while (recv(socket, sink, sizeof sink, 0) > 0) { }
}

} // namespace bcv::test
