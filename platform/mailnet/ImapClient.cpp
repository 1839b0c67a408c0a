/*
 * Runs an IMAP session as a series of tagged commands over one connection. Public calls build a
 * command line and a handler; Command sends the line, reads responses through FSource and passes
 * the untagged ones to the handler until the tagged completion arrives. Connect must come first,
 * and Select before a fetch, because UIDs belong to the selected mailbox. An answer that is left
 * half read makes the stream useless, so such failures close the connection.
 */
#include "platform/mailnet/ImapClient.h"

#include "foundation/files/StdSwapFile.h"

namespace bcv {

TImapClient::TImapClient(TImapSettings ASettings) : FSettings(std::move(ASettings))
{
    FConnection.SetConnectTimeout(FSettings.ConnectTimeout);
    FConnection.SetReadTimeout(FSettings.ReadTimeout);
    // The readers capture this and use FConnection, so they are tied to this object's address.
    // ReadBytesToFile stays unset here, which keeps literals in memory unless FetchBodies sets it.
    FSource.ReadLine = [this] { return FConnection.ReadLine(); };
    FSource.ReadBytes = [this](qsizetype ACount) {
        FConnection.ExtendDeadline(MailTransferAllowance(ACount));
        return FConnection.ReadBytes(ACount);
    };
}

void TImapClient::SpoolLiteral(qint64 ACount, TStdSwapFile &AFile)
{
    FConnection.ExtendDeadline(MailTransferAllowance(ACount));
    FConnection.ReadBytesTo(ACount, [&](const char *AData, qsizetype ASize) {
        while (ASize > 0) {
            // A write may take fewer bytes than offered, so the loop goes on from where it
            // stopped. Zero has to throw, or the loop would never end.
            const quint32 written = AFile.WriteBuffer(AData, quint32(ASize));
            if (written == 0)
                throw EMailNetError(QStringLiteral("A downloaded message could not be written to its temporary file"));
            AData += written;
            ASize -= written;
        }
    });
}

TImapClient::~TImapClient()
{
    Disconnect();
}

TImapResponse TImapClient::Read()
{
    try {
        return ReadImapResponse(FSource);
    } catch (...) {
        // Past a malformed or oversized response the stream cannot be followed any more.
        FConnection.Close();
        throw;
    }
}

QByteArray TImapClient::Quoted(const QString &AText)
{
    const QByteArray text = AText.toUtf8();
    QByteArray out = "\"";
    for (const char c : text) {
        // A line break would end the command early and the server would read the rest as a new
        // command. Quotes and backslashes can be escaped instead: a"b\c is sent as "a\"b\\c".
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
    FConnection.SetDeadline(FSettings.CommandTimeout);
    // The guard lifts the deadline on each way out, including exceptions from Read or from the
    // handler, so that it cannot run into later use of the connection.
    struct TEndDeadline {
        TMailConnection &Connection;
        ~TEndDeadline() { Connection.SetDeadline(0); }
    } endDeadline {FConnection};
    FConnection.Write(tag + ' ' + ACommand + "\r\n");
    for (;;) {
        const TImapResponse response = Read();
        if (response.Tag == tag) {
            if (response.Word(0) == "OK")
                return;
            // Just the first word goes into the message, since the full line of a LOGIN holds the
            // password. UID FETCH 5 is reported as UID.
            const QByteArray verb = ACommand.left(ACommand.indexOf(' ') < 0 ? ACommand.size() : ACommand.indexOf(' '));
            throw EImapError(QStringLiteral("The IMAP server %1 refused %2: %3")
                                 .arg(FSettings.Host, QString::fromLatin1(verb), QString::fromUtf8(response.Trailer)),
                response.Word(0));
        }
        // A server also sends BYE before it completes LOGOUT, so that command normally ends here
        // with an exception, which Disconnect swallows.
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
        FConnection.SetDeadline(FSettings.CommandTimeout);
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
        // After a PREAUTH greeting with implicit TLS no Command has run, so the deadline set for
        // the handshake and greeting is still active and must be cleared here.
        FConnection.SetDeadline(0);
    } catch (...) {
        FConnection.Close();
        throw;
    }
}

QStringList TImapClient::List()
{
    QStringList names;
    Command("LIST \"\" \"*\"", [&](const TImapResponse &AResponse) {
        // A LIST answer holds the word LIST, the flags, the hierarchy delimiter and the name,
        // hence four values with the name at index 3.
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
        // From [UIDNEXT 44] this takes UIDNEXT 44 and splits it into name and number. Codes
        // without a number, such as [READ-ONLY], fail the conversion and are skipped.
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
    qint64 kept = 0;
    try {
        Command("UID FETCH " + QByteArray::number(std::max<quint32>(AFromUid, 1)) + ":* (UID ENVELOPE FLAGS)",
            [&](const TImapResponse &AResponse) {
                TImapFetch fetch;
                // When AFromUid lies above the highest UID, the range n:* still matches the last
                // message: with 40 as the highest, 41:* returns 40. The comparison drops it, so
                // that it is not listed again.
                if (!ParseImapFetch(AResponse, fetch) || fetch.Uid < AFromUid || !fetch.HasEnvelope)
                    return;
                kept += kImapEnvelopeCost + fetch.Date.size() + fetch.Subject.size() + fetch.MessageId.size();
                for (const QByteArray &flag : std::as_const(fetch.Flags))
                    kept += flag.size();
                // The envelope that crosses the limit is not appended. The exception leaves
                // Command with the answer unfinished and is caught below, which keeps the earlier
                // envelopes.
                if (kept > kImapMaxListingBytes)
                    throw EMailNetError(
                        QStringLiteral("The IMAP server %1 listed more than %2 MiB of envelopes in one answer; "
                                       "the listing goes on from the last one")
                            .arg(FSettings.Host)
                            .arg(kImapMaxListingBytes >> 20));
                result.Fetches.append(fetch);
            });
    } catch (const EImapError &e) {
        // EImapError derives from EMailNetError and must be caught first. A refusal is a complete
        // answer, so the connection stays open.
        result.Error = e.Message();
        result.Code = e.Code();
    } catch (const EMailNetError &e) {
        // The answer may still be arriving: the connection cannot carry another command.
        FConnection.Close();
        result.Error = e.Message();
    }
    return result;
}

TMailData TImapClient::FetchBody(quint32 AUid)
{
    TMailData body;
    FetchBodies({AUid}, [&](quint32, const TMailData &AData) { body = AData; });
    return body;
}

void TImapClient::FetchBodies(
    const QList<quint32> &AUids, const std::function<void(quint32, const TMailData &)> &AOnBody)
{
    // An empty UID set is not valid in a FETCH command.
    if (AUids.isEmpty())
        return;
    // Only a message body may be large: other answers keep their literals in memory, within the bound.
    FSource.ReadBytesToFile = [this](qint64 ACount, TStdSwapFile &AFile) { SpoolLiteral(ACount, AFile); };
    // Clears the hook even when the fetch throws, so that later commands keep their literals in
    // memory again.
    struct TEndSpool {
        TImapSource &Source;
        ~TEndSpool() { Source.ReadBytesToFile = nullptr; }
    } endSpool {FSource};
    QByteArray set;
    for (const quint32 uid : AUids)
        set += (set.isEmpty() ? "" : ",") + QByteArray::number(uid);
    Command("UID FETCH " + set + " (UID BODY.PEEK[])", [&](const TImapResponse &AResponse) {
        TImapFetch fetch;
        // Servers may send FETCH responses nobody asked for, such as flag changes of other
        // messages; these are ignored.
        if (!ParseImapFetch(AResponse, fetch) || !AUids.contains(fetch.Uid))
            return;
        try {
            AOnBody(fetch.Uid, fetch.Body);
        } catch (...) {
            // The rest of the answer is still coming: the connection cannot carry another command.
            FConnection.Close();
            throw;
        }
    });
}

void TImapClient::Disconnect()
{
    if (!FConnection.IsOpen())
        return;
    const int commandTimeout = FSettings.CommandTimeout;
    try {
        // Closing should not wait long for a silent server, so both timeouts are capped at 2000.
        // Command takes its deadline from FSettings, which is why the setting itself is lowered.
        // Both are restored afterwards, so the client can connect again with its own values.
        FConnection.SetReadTimeout(std::min(FSettings.ReadTimeout, 2000));
        FSettings.CommandTimeout = std::min(commandTimeout, 2000);
        Command("LOGOUT");
    } catch (...) { }
    FSettings.CommandTimeout = commandTimeout;
    FConnection.SetReadTimeout(FSettings.ReadTimeout);
    FConnection.Close();
}

} // namespace bcv
