// A small SMTP client over TMailConnection: greeting, EHLO (HELO when refused), implicit TLS or
// STARTTLS, AUTH PLAIN or LOGIN as the server offers, and sending with dot-stuffing.
#pragma once

#include "platform/mailnet/MailConnection.h"

#include <QStringList>
#include <functional>

namespace bcv {

/// A reply the server refused with; Code is the three-digit reply code (4xx transient, 5xx permanent).
class ESmtpReplyError : public EMailNetError
{
public:
    ESmtpReplyError(int ACode, const QString &AMessage) : EMailNetError(AMessage), FCode(ACode) { }
    int Code() const { return FCode; }
    bool IsPermanent() const { return FCode >= 500; }

private:
    int FCode;
};

/// One reply: its code and the text of each line.
struct TSmtpReply {
    int Code = 0;
    QStringList Lines;
};

/// Bounds of one reply: an EHLO answer of a few dozen lines fits many times over.
constexpr int kSmtpMaxReplyLines = 1000;
constexpr qint64 kSmtpMaxReplyBytes = 256 << 10;

/// Reads one reply from the lines AReadLine gives (without CR LF); the code is the last line's. Throws
/// EMailNetError for an unreadable line or a reply over kSmtpMaxReplyLines lines or kSmtpMaxReplyBytes
/// bytes; passes AReadLine's failures on.
TSmtpReply ReadSmtpReply(const std::function<QByteArray()> &AReadLine, const QString &AHost);

struct TSmtpSettings : TMailServerSettings {
    bool Authenticate = false;
};

/// Not copyable. One thread at a time; Abort from any thread.
class TSmtpClient
{
public:
    explicit TSmtpClient(TSmtpSettings ASettings);
    ~TSmtpClient();
    TSmtpClient(const TSmtpClient &) = delete;
    TSmtpClient &operator=(const TSmtpClient &) = delete;

    const TSmtpSettings &Settings() const { return FSettings; }

    /// Connects, says EHLO and secures the connection as set. Throws EMailNetError.
    void Connect();
    /// Authenticates with PLAIN or LOGIN, whichever the server offers (PLAIN first). Throws
    /// ESmtpReplyError when the server refuses the credentials, EMailNetError when it offers neither.
    void Authenticate();
    bool IsConnected() const { return FConnection.IsOpen(); }
    /// Sends one message: MAIL FROM, one RCPT TO for each recipient, DATA with the dot-stuffed bytes.
    /// Throws ESmtpReplyError on a refusal (the connection stays usable after RSET), EMailNetError
    /// when the connection fails.
    void SendMail(const QString &AFrom, const QStringList &ARecipients, const QByteArray &AMessage);
    /// QUIT and close; never throws.
    void Disconnect();
    void Abort() { FConnection.Abort(); }

    /// The message bytes as DATA carries them: CR LF line ends, a leading dot doubled, ending ".".
    static QByteArray DotStuffed(const QByteArray &AMessage);

private:
    TSmtpReply ReadReply();
    /// Sends the line (none: only reads) and reads the reply within the command time-out.
    TSmtpReply Command(const QByteArray &ALine, int AExpectedClass);
    void Hello();

    TSmtpSettings FSettings;
    TMailConnection FConnection;
    QStringList FExtensions; // EHLO lines after the first, upper case
};

} // namespace bcv
