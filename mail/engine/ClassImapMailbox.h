// What the receive threads remember about one IMAP mailbox between runs: UIDVALIDITY and UIDNEXT,
// whether a full listing completed, the retrieval and retry queues, the UIDs seen and the count of
// newly stored messages. Held in memory only.
#pragma once

#include "foundation/core/DateTime.h"

#include <QList>
#include <QSet>
#include <QString>
#include <mutex>

namespace bcv {

/// One listed message.
struct TIdMessageIdPair {
    /// The message's UID as the server wrote it.
    QString UID;
    /// The envelope's Message-ID, unquoted and trimmed.
    QString MsgID;
    QString DateStr;
    /// DateStr in UTC; 0 until converted or when it does not read.
    TDateTime Date = 0;
};

/// Every operation is atomic under the mailbox's lock; queue entries are handed out by value.
class TImapMailbox
{
public:
    explicit TImapMailbox(const QString &AMailboxName);
    TImapMailbox(const TImapMailbox &) = delete;
    TImapMailbox &operator=(const TImapMailbox &) = delete;

    QString MailboxName() const { return FMailboxName; }

    /// Starts over: not completed, UIDVALIDITY and UIDNEXT empty, both queues emptied. The UIDs seen and
    /// the new-message count stay.
    void BeginFullRetrieval();
    /// Marks the first completed full listing; later calls change nothing.
    void EndFullRetrieval();
    bool GetFullRetrievalCompleted() const;
    QString GetUIDValidity() const;
    void SetUIDValidity(const QString &AValue);
    /// Empty while a full listing is pending.
    QString GetUIDNext() const;
    void SetUIDNext(const QString &AValue);

    /// Appends unless a queued pair has the same UID text.
    void AddMessageToRetrieve(const TIdMessageIdPair &AMessageToRetrieve);
    void AddMessagesToRetrieve(const QList<TIdMessageIdPair> &AMessagesToRetrieve, qsizetype AStartFromIndex);
    bool PopMessageToRetrieve(TIdMessageIdPair &AMessageToRetrieve);
    bool HasMessagesToRetrieve() const;
    qsizetype GetMessagesToRetrieveCount() const;
    void AddMessageToRetry(const TIdMessageIdPair &AMessageToRetry);
    bool PopMessageToRetry(TIdMessageIdPair &AMessageToRetry);
    bool HasMessagesToRetry() const;
    qsizetype GetMessagesToRetryCount() const;

    /// Adds the UIDs that read as unsigned 32-bit decimal numbers (IMAP UIDs run to 4,294,967,295).
    void AddMessageUIDs(const QList<TIdMessageIdPair> &AMessageList);
    void IncreaseNewEmailCount();
    qint32 GetNewEmailCount() const;
    void ClearNewEmailCount();
    qsizetype GetTotalEmailCount() const;

private:
    mutable std::mutex FLock;
    const QString FMailboxName;
    qint32 FNewEmailCount = 0;
    bool FFullRetrievalCompleted = false;
    QString FUIDValidity;
    QString FUIDNext;
    QList<TIdMessageIdPair> FMessagesToRetrieve;
    QList<TIdMessageIdPair> FMessagesToRetry;
    QSet<quint32> FMessageUIDs;
};

} // namespace bcv
