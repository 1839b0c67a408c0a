// A small read-only IMAP client over TMailConnection: LOGIN, LIST, SELECT, UID FETCH of envelopes and
// bodies by BODY.PEEK[] only. It never sends STORE, EXPUNGE, COPY or MOVE: mail is only read.
#pragma once

#include "platform/mailnet/ImapResponse.h"

#include <QStringList>
#include <optional>

namespace bcv {

/// A NO or BAD answer to a command; the message holds the server's text (never the password).
class EImapError : public EMailNetError
{
public:
    using EMailNetError::EMailNetError;
    EImapError(const QString &AMessage, const QByteArray &ACode) : EMailNetError(AMessage), FCode(ACode) { }
    /// The completion's code ("NO" or "BAD") of a refused command; empty otherwise.
    const QByteArray &Code() const { return FCode; }

private:
    QByteArray FCode;
};

using TImapSettings = TMailServerSettings;

/// What one envelope listing keeps at most: its envelopes' text plus kImapEnvelopeCost bytes each.
constexpr qint64 kImapMaxListingBytes = 64 << 20;
constexpr qint64 kImapEnvelopeCost = 256;

struct TImapMailboxStatus {
    std::optional<quint32> UidValidity; ///< absent when the server sent none
    std::optional<quint32> UidNext; ///< absent when the server sent none
    quint32 Exists = 0;
};

/// What a UID FETCH gave: every envelope parsed before the command ended, and the error that ended it
/// early (NO, BAD or a broken connection), empty when it completed.
struct TImapFetchResult {
    QList<TImapFetch> Fetches;
    QString Error;
    /// "NO" or "BAD" when the server refused the command; empty when it completed or the connection broke.
    QByteArray Code;
};

/// Not copyable. One thread at a time; Abort from any thread.
class TImapClient
{
public:
    explicit TImapClient(TImapSettings ASettings);
    ~TImapClient();
    TImapClient(const TImapClient &) = delete;
    TImapClient &operator=(const TImapClient &) = delete;

    /// Connects, secures the connection as set and logs in. Throws EMailNetError (EImapError for a refusal).
    void Connect();
    /// The names of all mailboxes (LIST "" "*"), without those marked \Noselect.
    QStringList List();
    /// Selects the mailbox read-only (EXAMINE) and gives its UIDVALIDITY, UIDNEXT and message count.
    TImapMailboxStatus Select(const QString &AMailbox);
    /// UID FETCH AFromUid:* (UID ENVELOPE FLAGS). Keeps what was parsed when the command fails; a
    /// listing over kImapMaxListingBytes ends as a broken connection (closed) after what it kept.
    TImapFetchResult FetchEnvelopes(quint32 AFromUid);
    /// The whole message by BODY.PEEK[] (the \Seen flag is not set); empty when the UID is gone. A
    /// message over kImapSpoolThreshold is held in a swap file, whatever its size. Throws EImapError when
    /// the server refuses the fetch, EMailNetError when the connection breaks or the response is out of
    /// bounds (ReadImapResponse), EOSError when the swap file cannot be written.
    TMailData FetchBody(quint32 AUid);
    /// Several messages in one round trip (UID FETCH u1,u2,… (UID BODY.PEEK[])): each body goes to AOnBody
    /// as its response arrives, in the server's order, so one is held at a time; a UID without an answer
    /// is gone. Throws as FetchBody; what AOnBody got before stays got. An exception from AOnBody closes
    /// the connection and passes on.
    void FetchBodies(const QList<quint32> &AUids, const std::function<void(quint32, const TMailData &)> &AOnBody);
    /// LOGOUT and close; never throws.
    void Disconnect();
    void Abort() { FConnection.Abort(); }

private:
    /// Sends a tagged command and hands every untagged response to AUntagged; throws EImapError for NO or
    /// BAD. The command must end within the settings' CommandTimeout plus the time its literals allow.
    void Command(const QByteArray &ACommand, const std::function<void(const TImapResponse &)> &AUntagged = {});
    TImapResponse Read();
    /// Reads a literal of ACount bytes into the file (a message body), within the command's deadline.
    void SpoolLiteral(qint64 ACount, TStdSwapFile &AFile);
    static QByteArray Quoted(const QString &AText);

    TImapSettings FSettings;
    TMailConnection FConnection;
    TImapSource FSource;
    int FTag = 0;
};

} // namespace bcv
