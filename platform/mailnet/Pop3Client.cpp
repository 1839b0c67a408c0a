/*
 * Speaks POP3 one command at a time: Command sends a line and checks the status line, after which
 * ReadMultiLine collects the body for the commands that have one. Command sets the deadline, and
 * ReadMultiLine extends it and finally removes it, so the two run back to back. Connect must
 * succeed before the queries, and Disconnect, also run by the destructor, says QUIT and closes.
 */
#include "platform/mailnet/Pop3Client.h"

namespace bcv {

TPop3Client::TPop3Client(TPop3Settings ASettings) : FSettings(std::move(ASettings))
{
    FConnection.SetConnectTimeout(FSettings.ConnectTimeout);
    FConnection.SetReadTimeout(FSettings.ReadTimeout);
}

TPop3Client::~TPop3Client()
{
    Disconnect();
}

QByteArray TPop3Client::Command(const QByteArray &ALine)
{
    FConnection.SetDeadline(FSettings.CommandTimeout);
    if (!ALine.isEmpty())
        FConnection.Write(ALine + "\r\n");
    const QByteArray reply = FConnection.ReadLine();
    if (reply.startsWith("+OK"))
        return reply.mid(3).trimmed();
    // Only the verb is quoted: "PASS secret" is reported as PASS, so the password stays out of the
    // message.
    const QByteArray verb = ALine.left(ALine.indexOf(' ') < 0 ? ALine.size() : ALine.indexOf(' '));
    throw EPop3Error(
        QStringLiteral("The POP3 server %1 refused %2: %3")
            .arg(FSettings.Host, verb.isEmpty() ? QStringLiteral("the connection") : QString::fromLatin1(verb),
                QString::fromUtf8(reply.startsWith("-ERR") ? reply.mid(4).trimmed() : reply)));
}

QByteArray TPop3Client::ReadMultiLine(qint64 AMaxBytes)
{
    QByteArray body;
    for (;;) {
        const QByteArray line = FConnection.ReadLine();
        // The end mark is tested before unstuffing: "." ends the answer, while ".." is a content
        // line and becomes ".".
        if (line == ".") {
            FConnection.SetDeadline(0);
            return body;
        }
        // The 2 stands for the CR LF that ReadLine removed. The allowance rounds down: 80 bytes
        // give 80 * 1000 / 16384 = 4 ms.
        FConnection.ExtendDeadline(MailTransferAllowance(line.size() + 2));
        body += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
        if (AMaxBytes > 0 && body.size() > AMaxBytes) {
            // The rest of the answer is still coming: the connection cannot carry another command.
            FConnection.Close();
            throw EMailNetError(QStringLiteral("The POP3 server %1 sent a listing or header of more than %2 MiB")
                                    .arg(FSettings.Host)
                                    .arg(AMaxBytes >> 20));
        }
    }
}

void TPop3Client::Connect()
{
    FConnection.Connect(FSettings.Host, FSettings.Port);
    try {
        if (FSettings.Tls == TMailTls::Implicit)
            FConnection.StartTls();
        // An empty command only reads, here the greeting. With implicit TLS it already comes
        // encrypted; after STLS no second greeting follows.
        Command({});
        if (FSettings.Tls == TMailTls::StartTls) {
            Command("STLS");
            FConnection.StartTls();
        }
        // Both are checked before either is sent; a line break would end the command early and
        // send the rest as another one.
        for (const QString &value : {FSettings.Login, FSettings.Password}) {
            if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
                throw EPop3Error(QStringLiteral("The POP3 login or password holds a line break"));
        }
        Command("USER " + FSettings.Login.toUtf8());
        Command("PASS " + FSettings.Password.toUtf8());
    } catch (...) {
        FConnection.Close();
        throw;
    }
}

QPair<int, qint64> TPop3Client::Stat()
{
    const QList<QByteArray> words = Command("STAT").split(' ');
    bool countOk = false, sizeOk = false;
    const int count = words.value(0).toInt(&countOk);
    const qint64 size = words.value(1).toLongLong(&sizeOk);
    // "2 320" gives 2 messages and 320 bytes; a missing word reads as empty and fails the
    // conversion.
    if (!countOk || !sizeOk || count < 0)
        throw EMailNetError(QStringLiteral("The POP3 server %1 sent an unreadable STAT answer").arg(FSettings.Host));
    return {count, size};
}

QList<QPair<int, QString>> TPop3Client::Uidl()
{
    Command("UIDL");
    QList<QPair<int, QString>> ids;
    for (const QByteArray &line : ReadMultiLine(kPop3MaxListingBytes).split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        bool ok = false;
        const int number = words.value(0).toInt(&ok);
        // Skips the empty piece after the last line break, and lines that lack a number or an id.
        if (ok && words.size() >= 2 && !words[1].isEmpty())
            ids.append({number, QString::fromLatin1(words[1])});
    }
    return ids;
}

QByteArray TPop3Client::Top(int AMessageNumber, int ALines)
{
    Command("TOP " + QByteArray::number(AMessageNumber) + ' ' + QByteArray::number(std::max(ALines, 0)));
    return ReadMultiLine(kPop3MaxListingBytes);
}

QByteArray TPop3Client::Retr(int AMessageNumber)
{
    Command("RETR " + QByteArray::number(AMessageNumber));
    return ReadMultiLine();
}

void TPop3Client::Disconnect()
{
    if (!FConnection.IsOpen())
        return;
    const int commandTimeout = FSettings.CommandTimeout;
    try {
        // Both limits drop to 2 s at most, so a silent server cannot hold up the close for long;
        // they are restored for a later Connect.
        FConnection.SetReadTimeout(std::min(FSettings.ReadTimeout, 2000));
        FSettings.CommandTimeout = std::min(commandTimeout, 2000);
        Command("QUIT");
    } catch (...) { }
    FSettings.CommandTimeout = commandTimeout;
    FConnection.SetReadTimeout(FSettings.ReadTimeout);
    FConnection.Close();
}

} // namespace bcv
