/*
 * Drives one non-blocking socket, in plain text or through OpenSSL, behind calls that wait for a
 * bounded time. Connect opens the socket and StartTls may then wrap it; the read calls share
 * FBuffer, which holds bytes read ahead, while Write sends straight from the caller's data. When
 * the socket or OpenSSL has to wait, WaitFor polls it together with the wake eventfd, so the step
 * time-out, the overall deadline and Abort all take effect there. Failures go through Fail, which
 * closes everything before it throws, so a new Connect is needed afterwards.
 */
#include "platform/mailnet/MailConnection.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bcv {

namespace {

constexpr qsizetype MaxLineBytes = 1 << 20;

std::mutex TestAuthorityMutex;
QByteArray TestAuthorityPem; // guarded by TestAuthorityMutex

// Takes the oldest queued OpenSSL error and empties the rest, so nothing stale is blamed on a
// later call. An empty queue gives the general text.
QString OpenSslReason()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code)
        return QStringLiteral("TLS failure");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

// OpenSSL writes to the socket without MSG_NOSIGNAL: while a TLS call runs, SIGPIPE is held back on
// this thread and one it raised is consumed, so a server that hangs up gives an error, not a killed process.
class TNoSigPipe
{
public:
    TNoSigPipe()
    {
        sigemptyset(&FPipe);
        sigaddset(&FPipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE that was already pending was not raised by the guarded call; the destructor
        // leaves it pending instead of consuming it.
        FWasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &FPipe, &FOld);
    }
    ~TNoSigPipe()
    {
        // Consuming comes before the old mask returns: unblocking first would deliver the signal.
        // The zero time-out keeps sigtimedwait from blocking if the signal is gone by then.
        if (!FWasPending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec zero {0, 0};
                sigtimedwait(&FPipe, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
    }
    TNoSigPipe(const TNoSigPipe &) = delete;
    TNoSigPipe &operator=(const TNoSigPipe &) = delete;

private:
    sigset_t FPipe;
    sigset_t FOld;
    bool FWasPending = false;
};

} // namespace

TMailConnection::TMailConnection()
{
    FWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TMailConnection::~TMailConnection()
{
    Close();
    if (FWake >= 0)
        ::close(FWake);
}

void TMailConnection::SetTestTrustedCertificatePem(const QByteArray &APem)
{
    std::lock_guard lock(TestAuthorityMutex);
    TestAuthorityPem = APem;
}

// The flag is set before the eventfd is written, so a thread woken by poll already finds it.
// Neither is reset later: the eventfd is not read and stays readable, so later waits end at once,
// and a new Connect fails too.
void TMailConnection::Abort()
{
    FAborted = true;
    const quint64 one = 1;
    if (FWake >= 0)
        (void)::write(FWake, &one, sizeof one);
}

// May be called repeatedly and on a half-built connection, since each handle is cleared once
// released. The SSL object goes first, then its context; SSL_set_fd does not hand over the
// descriptor, so the socket needs its own close. Buffered bytes and the deadline go too and cannot
// carry over into the next connection. The abort flag stays.
void TMailConnection::Close()
{
    if (FSsl) {
        SSL_free(static_cast<SSL *>(FSsl));
        FSsl = nullptr;
    }
    if (FContext) {
        SSL_CTX_free(static_cast<SSL_CTX *>(FContext));
        FContext = nullptr;
    }
    if (FSocket >= 0) {
        ::close(FSocket);
        FSocket = -1;
    }
    FBuffer.clear();
    FHasDeadline = false;
}

void TMailConnection::Fail(const QString &AReason)
{
    Close();
    throw EMailNetError(QStringLiteral("Error connecting to %1:%2: %3").arg(FHost).arg(FPort).arg(AReason));
}

void TMailConnection::SetDeadline(qint64 AMilliseconds)
{
    FHasDeadline = AMilliseconds > 0;
    FDeadlineMsec = std::max<qint64>(AMilliseconds, 0);
    FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FDeadlineMsec);
}

void TMailConnection::ExtendDeadline(qint64 AMilliseconds)
{
    if (!FHasDeadline || AMilliseconds <= 0)
        return;
    FDeadlineMsec += AMilliseconds;
    FDeadline += std::chrono::milliseconds(AMilliseconds);
}

int TMailConnection::CheckDeadline(int ATimeout)
{
    if (!FHasDeadline)
        return ATimeout;
    const qint64 left
        = std::chrono::duration_cast<std::chrono::milliseconds>(FDeadline - std::chrono::steady_clock::now()).count();
    // Seconds are rounded up: 1500 ms gives (1500 + 999) / 1000 = 2 s, and less than a second is
    // not shown as 0 s.
    if (left <= 0)
        Fail(QStringLiteral("the server did not finish its answer within %1 s").arg((FDeadlineMsec + 999) / 1000));
    return int(std::min<qint64>(ATimeout, left));
}

// Returns when the socket has an event, which may also be an error or a hang-up; the caller's next
// socket or TLS call finds out which.
void TMailConnection::WaitFor(TWait AWait, int ATimeout, const char *AWhat)
{
    pollfd fds[2] = {{FSocket, short(AWait == TWait::Read ? POLLIN : POLLOUT), 0}, {FWake, POLLIN, 0}};
    for (;;) {
        if (FAborted)
            Fail(QStringLiteral("the connection was aborted"));
        const int wait = CheckDeadline(ATimeout);
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            Fail(QString::fromLocal8Bit(std::strerror(errno)));
        // The deadline cut this wait short, so it is reported rather than the step time-out. The
        // remaining time is truncated to whole milliseconds: 1500.7 ms left polls for 1500, after
        // which 0.7 ms counts as 0 and CheckDeadline fails.
        if (ready == 0 && wait < ATimeout)
            CheckDeadline(ATimeout);
        if (ready == 0)
            Fail(QStringLiteral("%1 timed out after %2 ms").arg(QLatin1String(AWhat)).arg(ATimeout));
        if (fds[1].revents || FAborted)
            Fail(QStringLiteral("the connection was aborted"));
        return;
    }
}

void TMailConnection::Connect(const QString &AHost, quint16 APort)
{
    Close();
    FHost = AHost;
    FPort = APort;
    if (FAborted)
        Fail(QStringLiteral("the connection was aborted"));
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int lookup = getaddrinfo(AHost.toUtf8().constData(), QByteArray::number(APort).constData(), &hints, &found);
    if (lookup != 0)
        Fail(QString::fromLocal8Bit(gai_strerror(lookup)));
    QString reason;
    // Addresses are tried in the resolver's order until one connects; reason keeps the last
    // connect failure for the message. FSocket is -1 after each failed attempt, which is how the
    // code after the loop tells success from failure.
    for (addrinfo *address = found; address; address = address->ai_next) {
        FSocket
            = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol);
        if (FSocket < 0)
            continue;
        if (::connect(FSocket, address->ai_addr, address->ai_addrlen) == 0)
            break;
        if (errno == EINPROGRESS) {
            try {
                WaitFor(TWait::Write, FConnectTimeout, "connecting");
            } catch (...) {
                // WaitFor throws on failure, so the address list must be released here or it
                // leaks.
                freeaddrinfo(found);
                throw;
            }
            // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(FSocket, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error == 0)
                break;
            reason = QString::fromLocal8Bit(std::strerror(error));
        } else {
            reason = QString::fromLocal8Bit(std::strerror(errno));
        }
        ::close(FSocket);
        FSocket = -1;
    }
    freeaddrinfo(found);
    if (FSocket < 0)
        Fail(reason.isEmpty() ? QStringLiteral("no address") : reason);
}

void TMailConnection::StartTls()
{
    if (FSocket < 0)
        Fail(QStringLiteral("not connected"));
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    // Stored in the member before the check, so that any later Fail releases it through Close.
    FContext = context;
    if (!context)
        Fail(OpenSslReason());
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(context);
    {
        std::lock_guard lock(TestAuthorityMutex);
        if (!TestAuthorityPem.isEmpty()) {
            BIO *bio = BIO_new_mem_buf(TestAuthorityPem.constData(), int(TestAuthorityPem.size()));
            X509 *authority = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
            BIO_free(bio);
            if (authority) {
                X509_STORE_add_cert(SSL_CTX_get_cert_store(context), authority);
                X509_free(authority);
            }
        }
    }
    SSL *ssl = SSL_new(context);
    FSsl = ssl;
    if (!ssl)
        Fail(OpenSslReason());
    const QByteArray host = FHost.toUtf8();
    X509_VERIFY_PARAM *param = SSL_get0_param(ssl);
    in6_addr probe;
    // An IP address is matched against the certificate's IP entries and sent without SNI, which
    // carries only DNS names. probe just receives the parsed bytes; in6_addr is large enough for
    // both families.
    if (inet_pton(AF_INET, host.constData(), &probe) == 1 || inet_pton(AF_INET6, host.constData(), &probe) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(param, host.constData());
    } else {
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(param, host.constData(), 0);
        SSL_set_tlsext_host_name(ssl, host.constData());
    }
    SSL_set_fd(ssl, FSocket);
    ERR_clear_error();
    for (;;) {
        int done;
        {
            TNoSigPipe noSigPipe;
            done = SSL_connect(ssl);
        }
        if (done == 1)
            break;
        const int error = SSL_get_error(ssl, done);
        if (error == SSL_ERROR_WANT_READ)
            WaitFor(TWait::Read, FReadTimeout, "the TLS handshake");
        else if (error == SSL_ERROR_WANT_WRITE)
            WaitFor(TWait::Write, FReadTimeout, "the TLS handshake");
        else {
            const long verify = SSL_get_verify_result(ssl);
            Fail(verify != X509_V_OK ? QStringLiteral("certificate verification failed: %1")
                                           .arg(QString::fromLatin1(X509_verify_cert_error_string(verify)))
                                     : OpenSslReason());
        }
    }
    // Plain-text bytes buffered before the handshake are dropped, so they cannot be read as
    // answers that came over TLS.
    FBuffer.clear();
}

// Returns as soon as some bytes are there, at most ASize of them; the end of the stream is a
// failure, not a result of 0.
qsizetype TMailConnection::ReadSome(char *ABuffer, qsizetype ASize)
{
    for (;;) {
        if (FSocket < 0 || FAborted)
            Fail(QStringLiteral("the connection was aborted"));
        // Also when data keeps coming: a server that never ends its answer meets the deadline.
        CheckDeadline(FReadTimeout);
        if (FSsl) {
            SSL *ssl = static_cast<SSL *>(FSsl);
            // SSL_get_error also looks at this thread's error queue, so an old entry could turn a
            // plain wait into a failure.
            ERR_clear_error();
            int got;
            {
                TNoSigPipe noSigPipe;
                got = SSL_read(ssl, ABuffer, int(std::min<qsizetype>(ASize, 1 << 20)));
            }
            if (got > 0)
                return got;
            // TLS may need to write in order to read, so the wait follows what OpenSSL asks for
            // and not the direction of the call.
            const int error = SSL_get_error(ssl, got);
            if (error == SSL_ERROR_WANT_READ)
                WaitFor(TWait::Read, FReadTimeout, "reading");
            else if (error == SSL_ERROR_WANT_WRITE)
                WaitFor(TWait::Write, FReadTimeout, "reading");
            else if (error == SSL_ERROR_ZERO_RETURN)
                Fail(QStringLiteral("the server closed the connection"));
            else
                Fail(OpenSslReason());
        } else {
            const ssize_t got = ::recv(FSocket, ABuffer, size_t(ASize), 0);
            if (got > 0)
                return got;
            if (got == 0)
                Fail(QStringLiteral("the server closed the connection"));
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                WaitFor(TWait::Read, FReadTimeout, "reading");
            else if (errno != EINTR)
                Fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
}

QByteArray TMailConnection::ReadLine()
{
    for (;;) {
        const qsizetype end = FBuffer.indexOf('\n');
        if (end >= 0) {
            QByteArray line = FBuffer.left(end);
            FBuffer.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
        // Reached only without an LF in the buffer, so many short lines waiting there do not count
        // as one long line.
        if (FBuffer.size() > MaxLineBytes)
            Fail(QStringLiteral("the server sent a line longer than 1 MiB"));
        char chunk[16384];
        FBuffer.append(chunk, ReadSome(chunk, sizeof chunk));
    }
}

QByteArray TMailConnection::ReadBytes(qsizetype ACount)
{
    while (FBuffer.size() < ACount) {
        char chunk[16384];
        FBuffer.append(chunk, ReadSome(chunk, std::min<qsizetype>(sizeof chunk, ACount - FBuffer.size())));
    }
    QByteArray bytes = FBuffer.left(ACount);
    FBuffer.remove(0, ACount);
    return bytes;
}

void TMailConnection::ReadBytesTo(qint64 ACount, const std::function<void(const char *, qsizetype)> &ASink)
{
    // Bytes that an earlier ReadLine read ahead come first in the stream, so they go to the sink
    // before the socket is read.
    const qsizetype buffered = qsizetype(std::min<qint64>(ACount, FBuffer.size()));
    if (buffered > 0) {
        ASink(FBuffer.constData(), buffered);
        FBuffer.remove(0, buffered);
    }
    qint64 left = ACount - buffered;
    char chunk[65536];
    while (left > 0) {
        const qsizetype got = ReadSome(chunk, qsizetype(std::min<qint64>(sizeof chunk, left)));
        ASink(chunk, got);
        left -= got;
    }
}

void TMailConnection::Write(const QByteArray &AData)
{
    qsizetype done = 0;
    while (done < AData.size()) {
        if (FSocket < 0 || FAborted)
            Fail(QStringLiteral("the connection was aborted"));
        CheckDeadline(FReadTimeout);
        // After a wait, done has not moved, so the retry passes the same pointer and length, as
        // OpenSSL requires of a repeated SSL_write. The cap of 1 MiB also keeps the length within
        // int.
        const qsizetype chunk = std::min<qsizetype>(AData.size() - done, 1 << 20);
        if (FSsl) {
            SSL *ssl = static_cast<SSL *>(FSsl);
            ERR_clear_error();
            int sent;
            {
                TNoSigPipe noSigPipe;
                sent = SSL_write(ssl, AData.constData() + done, int(chunk));
            }
            if (sent > 0) {
                done += sent;
                continue;
            }
            const int error = SSL_get_error(ssl, sent);
            if (error == SSL_ERROR_WANT_WRITE)
                WaitFor(TWait::Write, FReadTimeout, "writing");
            else if (error == SSL_ERROR_WANT_READ)
                WaitFor(TWait::Read, FReadTimeout, "writing");
            else
                Fail(OpenSslReason());
        } else {
            const ssize_t sent = ::send(FSocket, AData.constData() + done, size_t(chunk), MSG_NOSIGNAL);
            if (sent > 0)
                done += sent;
            else if (errno == EAGAIN || errno == EWOULDBLOCK)
                WaitFor(TWait::Write, FReadTimeout, "writing");
            else if (errno != EINTR)
                Fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
}

} // namespace bcv
