#include "platform/mailnet/ImapClient.h"

namespace bcv {

TImapClient::TImapClient(TImapSettings ASettings) : FSettings(std::move(ASettings))
{
    FConnection.SetConnectTimeout(FSettings.ConnectTimeout);
    FConnection.SetReadTimeout(FSettings.ReadTimeout);
    FSource.ReadLine = [this] { return FConnection.ReadLine(); };
    FSource.ReadBytes = [this](qsizetype ACount) { return FConnection.ReadBytes(ACount); };
}

TImapClient::~TImapClient()
{
    Disconnect();
}

TImapResponse TImapClient::Read()
{
    return ReadImapResponse(FSource);
}

QByteArray TImapClient::Quoted(const QString &AText)
{
    const QByteArray text = AText.toUtf8();
    QByteArray out = "\"";
    for (const char c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            throw EImapError(QStringLiteral("An IMAP name, login or password holds a line break"));
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

void TImapClient::Command(const QByteArray &ACommand, const std::function<void(const TImapResponse &)> &AUntagged)
{
    const QByteArray tag = 'a' + QByteArray::number(++FTag);
    FConnection.Write(tag + ' ' + ACommand + "\r\n");
    for (;;) {
        const TImapResponse response = Read();
        if (response.Tag == tag) {
            if (response.Word(0) == "OK")
                return;
            const QByteArray verb = ACommand.left(ACommand.indexOf(' ') < 0 ? ACommand.size() : ACommand.indexOf(' '));
            throw EImapError(QStringLiteral("The IMAP server %1 refused %2: %3")
                                 .arg(FSettings.Host, QString::fromLatin1(verb), QString::fromUtf8(response.Trailer)),
                response.Word(0));
        }
        if (response.Tag == "*" && response.Word(0) == "BYE")
            throw EMailNetError(QStringLiteral("The IMAP server %1 closed the connection: %2")
                                    .arg(FSettings.Host, QString::fromUtf8(response.Trailer)));
        if (response.Tag == "*" && AUntagged)
            AUntagged(response);
    }
}

void TImapClient::Connect()
{
    FConnection.Connect(FSettings.Host, FSettings.Port);
    try {
        if (FSettings.Tls == TMailTls::Implicit)
            FConnection.StartTls();
        const TImapResponse greeting = Read();
        if (greeting.Tag != "*" || (greeting.Word(0) != "OK" && greeting.Word(0) != "PREAUTH"))
            throw EImapError(QStringLiteral("The IMAP server %1 refused the connection").arg(FSettings.Host));
        if (FSettings.Tls == TMailTls::StartTls) {
            Command("STARTTLS");
            FConnection.StartTls();
        }
        if (greeting.Word(0) != "PREAUTH")
            Command("LOGIN " + Quoted(FSettings.Login) + ' ' + Quoted(FSettings.Password));
    } catch (...) {
        FConnection.Close();
        throw;
    }
}

QStringList TImapClient::List()
{
    QStringList names;
    Command("LIST \"\" \"*\"", [&](const TImapResponse &AResponse) {
        if (AResponse.Values.size() < 4 || !AResponse.Values[0].IsAtom("LIST"))
            return;
        for (const TImapValue &flag : AResponse.Values[1].Items) {
            if (flag.IsAtom("\\Noselect") || flag.IsAtom("\\NonExistent"))
                return;
        }
        names.append(QString::fromUtf8(AResponse.Values[3].AsText()));
    });
    return names;
}

TImapMailboxStatus TImapClient::Select(const QString &AMailbox)
{
    TImapMailboxStatus status;
    Command("EXAMINE " + Quoted(AMailbox), [&](const TImapResponse &AResponse) {
        if (AResponse.Values.size() >= 2 && AResponse.Values[1].IsAtom("EXISTS")) {
            status.Exists = AResponse.Values[0].Text.toUInt();
            return;
        }
        if (AResponse.Word(0) != "OK" || !AResponse.Trailer.startsWith('['))
            return;
        const QList<QByteArray> code = AResponse.Trailer.mid(1, AResponse.Trailer.indexOf(']') - 1).split(' ');
        bool ok = false;
        const quint32 number = code.value(1).toUInt(&ok);
        if (!ok)
            return;
        if (code[0].toUpper() == "UIDVALIDITY")
            status.UidValidity = number;
        else if (code[0].toUpper() == "UIDNEXT")
            status.UidNext = number;
    });
    return status;
}

TImapFetchResult TImapClient::FetchEnvelopes(quint32 AFromUid)
{
    TImapFetchResult result;
    try {
        Command("UID FETCH " + QByteArray::number(std::max<quint32>(AFromUid, 1)) + ":* (UID ENVELOPE FLAGS)",
            [&](const TImapResponse &AResponse) {
                TImapFetch fetch;
                if (ParseImapFetch(AResponse, fetch) && fetch.Uid >= AFromUid && fetch.HasEnvelope)
                    result.Fetches.append(fetch);
            });
    } catch (const EImapError &e) {
        result.Error = e.Message();
        result.Code = e.Code();
    } catch (const EMailNetError &e) {
        result.Error = e.Message();
    }
    return result;
}

QByteArray TImapClient::FetchBody(quint32 AUid)
{
    QByteArray body;
    Command("UID FETCH " + QByteArray::number(AUid) + " (UID BODY.PEEK[])", [&](const TImapResponse &AResponse) {
        TImapFetch fetch;
        if (ParseImapFetch(AResponse, fetch) && fetch.Uid == AUid)
            body = fetch.Body;
    });
    return body;
}

void TImapClient::Disconnect()
{
    if (!FConnection.IsOpen())
        return;
    try {
        FConnection.SetReadTimeout(std::min(FSettings.ReadTimeout, 2000));
        Command("LOGOUT");
    } catch (...) {
    }
    FConnection.Close();
}

} // namespace bcv
