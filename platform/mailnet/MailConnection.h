// One client connection to a mail server: TCP with optional TLS (implicit or started later), every wait
// bounded by poll() so the connect and read time-outs hold exactly, and an abort that another thread
// can call to end a blocked connect, read or write at once.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace bcv {

/// A connection, TLS or protocol failure; the message is for the user and never holds a credential.
class EMailNetError : public std::runtime_error
{
public:
    explicit EMailNetError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()), FMessage(AMessage) { }
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};

/// How a mail connection is secured.
enum class TMailTls : quint8 {
    None, ///< plain text throughout
    Implicit, ///< TLS from the first byte
    StartTls, ///< the protocol's STARTTLS/STLS is required; a server that refuses it fails the connection
};

/// Where and as whom a client connects. Login and password are plain text and never logged.
struct TMailServerSettings {
    QString Host;
    quint16 Port = 0;
    TMailTls Tls = TMailTls::None;
    QString Login;
    QString Password;
    int ConnectTimeout = 5000;
    int ReadTimeout = 30000;
    /// How long one command may take in all, besides the time its data allows (kMailMinTransferRate).
    int CommandTimeout = 300000;
};

/// The slowest average rate, in bytes per second, at which a message may arrive or leave: a command
/// that moves n message bytes gets n / rate seconds more than its command time-out.
constexpr qint64 kMailMinTransferRate = 16 * 1024;
/// The time n message bytes add to a command's deadline, in milliseconds.
inline qint64 MailTransferAllowance(qint64 ABytes)
{
    return ABytes * 1000 / kMailMinTransferRate;
}

/// Not copyable. One thread uses the connection; Abort may be called from any thread.
class TMailConnection
{
public:
    TMailConnection();
    ~TMailConnection();
    TMailConnection(const TMailConnection &) = delete;
    TMailConnection &operator=(const TMailConnection &) = delete;

    void SetConnectTimeout(int AMilliseconds) { FConnectTimeout = AMilliseconds; }
    void SetReadTimeout(int AMilliseconds) { FReadTimeout = AMilliseconds; }
    /// Every read and write from now on fails once AMilliseconds have passed ("… did not finish within
    /// n s"), whatever the server sends meanwhile. A value of 0 or less removes the deadline.
    void SetDeadline(qint64 AMilliseconds);
    /// Moves a set deadline AMilliseconds later (no effect without one).
    void ExtendDeadline(qint64 AMilliseconds);

    /// Opens a TCP connection to the host (name or address); throws EMailNetError
    /// "Error connecting to host:port: reason" when it cannot within the connect time-out.
    void Connect(const QString &AHost, quint16 APort);
    /// Starts TLS (1.2 or later) on the open connection. The server's chain is verified against the
    /// system's trusted roots (and the test authority, when one is set) and its name against the host
    /// given to Connect; any failure throws EMailNetError and closes the connection.
    void StartTls();
    bool IsTls() const { return FSsl != nullptr; }
    bool IsOpen() const { return FSocket >= 0; }

    /// One line without its CR LF (a bare LF also ends it). Throws on time-out, abort or a closed
    /// connection; a line longer than 1 MiB is an error too.
    QByteArray ReadLine();
    /// Exactly ACount bytes (an IMAP literal).
    QByteArray ReadBytes(qsizetype ACount);
    /// Exactly ACount bytes handed to ASink in pieces as they arrive (a literal too large for memory).
    void ReadBytesTo(qint64 ACount, const std::function<void(const char *, qsizetype)> &ASink);
    void Write(const QByteArray &AData);

    /// Ends any wait of the connection at once and makes every later call fail. Any thread.
    void Abort();
    void Close();

    /// Test builds trust an extra authority (a PEM certificate) besides the system's roots. Empty
    /// removes it. Certificate and host name checks stay on.
    static void SetTestTrustedCertificatePem(const QByteArray &APem);

private:
    enum class TWait { Read, Write };
    void WaitFor(TWait AWait, int ATimeout, const char *AWhat);
    /// Fails when the deadline has passed; else the time-out to wait with, at most ATimeout.
    int CheckDeadline(int ATimeout);
    qsizetype ReadSome(char *ABuffer, qsizetype ASize);
    [[noreturn]] void Fail(const QString &AReason);

    int FSocket = -1;
    int FWake = -1; // eventfd written by Abort
    std::atomic<bool> FAborted {false};
    void *FContext = nullptr; // SSL_CTX
    void *FSsl = nullptr; // SSL
    QString FHost;
    quint16 FPort = 0;
    int FConnectTimeout = 5000;
    int FReadTimeout = 30000;
    bool FHasDeadline = false;
    std::chrono::steady_clock::time_point FDeadline;
    qint64 FDeadlineMsec = 0; // the allowance the deadline was set with, for the message
    QByteArray FBuffer;
};

} // namespace bcv
