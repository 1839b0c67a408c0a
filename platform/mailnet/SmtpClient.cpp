/*
 * Sends mail over SMTP in lock step: Command writes one line, reads the whole reply through
 * ReadSmtpReply and throws when the first digit of its code is not the expected one. Connect has
 * Hello fill FExtensions, which Authenticate searches for its mechanisms, so Connect comes first.
 * SendMail checks its addresses before it sends anything, then runs one transaction and resets the
 * session if the server refuses a step. Disconnect, also run by the destructor, says QUIT and
 * closes.
 */
#include "platform/mailnet/SmtpClient.h"

#include <unistd.h>

namespace bcv {

TSmtpClient::TSmtpClient(TSmtpSettings ASettings) : FSettings(std::move(ASettings))
{
    FConnection.SetConnectTimeout(FSettings.ConnectTimeout);
    FConnection.SetReadTimeout(FSettings.ReadTimeout);
}

TSmtpClient::~TSmtpClient()
{
    Disconnect();
}

// Joins the lines of one reply: "250-SIZE" has a hyphen after the code and goes on, "250 OK" or a
// bare "250" ends it. The code returned is that of the last line.
TSmtpReply ReadSmtpReply(const std::function<QByteArray()> &AReadLine, const QString &AHost)
{
    TSmtpReply reply;
    qint64 bytes = 0;
    for (;;) {
        const QByteArray line = AReadLine();
        bool ok = false;
        const int code = line.left(3).toInt(&ok);
        if (!ok || line.size() < 3 || (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
            throw EMailNetError(QStringLiteral("The SMTP server %1 sent an unreadable reply").arg(AHost));
        bytes += line.size();
        if (reply.Lines.size() >= kSmtpMaxReplyLines || bytes > kSmtpMaxReplyBytes)
            throw EMailNetError(QStringLiteral("The SMTP server %1 sent a reply of more than %2 lines or %3 KiB")
                                    .arg(AHost)
                                    .arg(kSmtpMaxReplyLines)
                                    .arg(kSmtpMaxReplyBytes >> 10));
        reply.Code = code;
        reply.Lines << QString::fromUtf8(line.mid(4));
        if (line.size() == 3 || line[3] == ' ')
            return reply;
    }
}

TSmtpReply TSmtpClient::ReadReply()
{
    return ReadSmtpReply([this] { return FConnection.ReadLine(); }, FSettings.Host);
}

TSmtpReply TSmtpClient::Command(const QByteArray &ALine, int AExpectedClass)
{
    FConnection.SetDeadline(FSettings.CommandTimeout);
    // Removes the deadline on return and on a throw alike, so it does not run on while the
    // connection is idle.
    struct TEndDeadline {
        TMailConnection &Connection;
        ~TEndDeadline() { Connection.SetDeadline(0); }
    } endDeadline {FConnection};
    if (!ALine.isEmpty())
        FConnection.Write(ALine + "\r\n");
    TSmtpReply reply = ReadReply();
    if (reply.Code / 100 != AExpectedClass)
        throw ESmtpReplyError(
            reply.Code, QStringLiteral("%1 %2").arg(reply.Code).arg(reply.Lines.join(QLatin1Char(' '))));
    return reply;
}

void TSmtpClient::Hello()
{
    char host[256] = {};
    QByteArray name = gethostname(host, sizeof host - 1) == 0 ? QByteArray(host) : QByteArray();
    if (name.isEmpty() || name.contains(' '))
        name = "localhost";
    FExtensions.clear();
    try {
        const TSmtpReply reply = Command("EHLO " + name, 2);
        for (qsizetype i = 1; i < reply.Lines.size(); ++i)
            FExtensions << reply.Lines[i].toUpper();
    } catch (const ESmtpReplyError &) {
        // HELO lists no extensions, so FExtensions stays empty and neither STARTTLS nor an AUTH
        // mechanism will be found.
        Command("HELO " + name, 2);
    }
}

void TSmtpClient::Connect()
{
    FConnection.Connect(FSettings.Host, FSettings.Port);
    try {
        if (FSettings.Tls == TMailTls::Implicit)
            FConnection.StartTls();
        Command({}, 2);
        Hello();
        if (FSettings.Tls == TMailTls::StartTls) {
            if (!FExtensions.contains(QStringLiteral("STARTTLS")))
                throw EMailNetError(QStringLiteral("The SMTP server %1 does not offer STARTTLS").arg(FSettings.Host));
            Command("STARTTLS", 2);
            FConnection.StartTls();
            // What the server offered in plain text no longer counts: Hello clears the list and
            // asks again over TLS, where the AUTH mechanisms may differ.
            Hello();
        }
    } catch (...) {
        FConnection.Close();
        throw;
    }
}

void TSmtpClient::Authenticate()
{
    QStringList mechanisms;
    for (const QString &extension : std::as_const(FExtensions)) {
        if (extension.startsWith(QStringLiteral("AUTH ")) || extension.startsWith(QStringLiteral("AUTH=")))
            mechanisms << extension.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    const QByteArray login = FSettings.Login.toUtf8();
    const QByteArray password = FSettings.Password.toUtf8();
    if (mechanisms.contains(QStringLiteral("PLAIN"))) {
        // The empty part before the first NUL is the authorization identity, so the server derives
        // it from the login. Base64 also keeps a line break in a credential from ending the
        // command.
        Command("AUTH PLAIN " + (QByteArray(1, '\0') + login + QByteArray(1, '\0') + password).toBase64(), 2);
    } else if (mechanisms.contains(QStringLiteral("LOGIN"))) {
        Command("AUTH LOGIN", 3);
        Command(login.toBase64(), 3);
        Command(password.toBase64(), 2);
    } else {
        throw EMailNetError(
            QStringLiteral("The SMTP server %1 offers neither PLAIN nor LOGIN authentication").arg(FSettings.Host));
    }
}

// Makes every line end CR LF, doubles a leading dot and adds the end mark: ".a\nb" becomes "..a",
// "b" and ".", each followed by CR LF. An empty message gives just the end mark.
QByteArray TSmtpClient::DotStuffed(const QByteArray &AMessage)
{
    QByteArray out;
    out.reserve(AMessage.size() + AMessage.size() / 50 + 8);
    bool lineStart = true;
    for (qsizetype i = 0; i < AMessage.size(); ++i) {
        const char c = AMessage[i];
        if (lineStart && c == '.')
            out += '.';
        if (c == '\n') {
            if (!out.endsWith('\r'))
                out += '\r';
            out += '\n';
            lineStart = true;
            continue;
        }
        // A lone CR becomes a full line end, so a dot after it is doubled too. A CR before an LF
        // passes through, and the LF branch then adds no second one.
        if (c == '\r' && (i + 1 >= AMessage.size() || AMessage[i + 1] != '\n')) {
            out += "\r\n";
            lineStart = true;
            continue;
        }
        out += c;
        lineStart = false;
    }
    if (!out.isEmpty() && !out.endsWith("\r\n"))
        out += "\r\n";
    out += ".\r\n";
    return out;
}

namespace {

// An address as a MAIL or RCPT argument; one that could end or change the command is refused.
QByteArray Path(const QString &AAddress)
{
    const QByteArray address = AAddress.trimmed().toUtf8();
    for (const char c : address) {
        if (c == '\r' || c == '\n' || c == '<' || c == '>' || c == '\0')
            throw ESmtpReplyError(553, QStringLiteral("The address \"%1\" is not valid").arg(AAddress.trimmed()));
    }
    return '<' + address + '>';
}

} // namespace

void TSmtpClient::SendMail(const QString &AFrom, const QStringList &ARecipients, const QByteArray &AMessage)
{
    const QByteArray from = Path(AFrom);
    QList<QByteArray> recipients;
    for (const QString &recipient : ARecipients)
        recipients << Path(recipient);
    if (recipients.isEmpty())
        throw ESmtpReplyError(554, QStringLiteral("The message has no recipient"));
    try {
        Command("MAIL FROM:" + from, 2);
        for (const QByteArray &recipient : std::as_const(recipients))
            Command("RCPT TO:" + recipient, 2);
        Command("DATA", 3);
        const QByteArray data = DotStuffed(AMessage);
        // Covers the write alone; the Command call after it starts a fresh command time-out for
        // the server's final answer.
        FConnection.SetDeadline(FSettings.CommandTimeout + MailTransferAllowance(data.size()));
        FConnection.Write(data);
        Command({}, 2);
    } catch (const ESmtpReplyError &) {
        // RSET drops the half-finished transaction so that the connection can carry another
        // message; if that fails, the connection is closed. The throw below still passes on the
        // original refusal, not an error from RSET.
        try {
            Command("RSET", 2);
        } catch (...) {
            FConnection.Close();
        }
        throw;
    }
}

void TSmtpClient::Disconnect()
{
    if (!FConnection.IsOpen())
        return;
    const int commandTimeout = FSettings.CommandTimeout;
    try {
        // Command takes its deadline from FSettings, so the shorter limit is put there for QUIT
        // and the saved value is written back afterwards.
        FConnection.SetReadTimeout(std::min(FSettings.ReadTimeout, 2000));
        FSettings.CommandTimeout = std::min(commandTimeout, 2000);
        Command("QUIT", 2);
    } catch (...) { }
    FSettings.CommandTimeout = commandTimeout;
    FConnection.SetReadTimeout(FSettings.ReadTimeout);
    FConnection.Close();
}

} // namespace bcv
