// The thread of one mailbox of an IMAP receive account: selects it read-only, lists the messages from the
// UID it reached last and stores every message whose Message-ID is not known yet.
#pragma once

#include "mail/engine/ClassImapAccountThread.h"

#include <QHash>
#include <QSet>

namespace bcv {

/// Made by its account thread, which outlives it; uses the account thread's throttler and mailbox state.
class TImapAccountMailBoxThread : public TImapConnectedThread
{
public:
    /// AThreadName is the mailbox's name.
    TImapAccountMailBoxThread(
        const QString &AThreadName, TNamedWinThreadPool *AThreadPool, TImapAccountThread *AImapAccountThread);
    ~TImapAccountMailBoxThread() override;

    /// False without UID or Message-ID; else converts the date and tells whether the Message-ID is new.
    bool IsMessageToRetrieve(TIdMessageIdPair &AMessageIdPair);

protected:
    void Execute() override;
    /// Lists from the stored UIDNEXT on and fetches the new messages.
    void RetrieveNewMessages();
    /// Fetches the retrieval queue, then the retry queue; false when it stopped early.
    bool RetrieveQueuedMessages();

private:
    enum class TSource { Listing, Queue, Retry };
    /// Pops up to ACount pairs of one queue: known ids are passed over, the rest fetched; a pair that
    /// cannot be fetched now goes back and ends it with false.
    bool DrainQueue(bool (TImapMailbox::*APop)(TIdMessageIdPair &),
        void (TImapMailbox::*APutBack)(const TIdMessageIdPair &), TSource ASource, qsizetype ACount);
    /// Fetches and stores one message; false when the fetching must end (the caller gives the pair back).
    /// A refused message is retried once; a download that broke off goes to the retry queue every time
    /// (reconnected), so the rest go on and it is fetched again at the next pass.
    bool FetchAndStore(const TIdMessageIdPair &AMessageIdPair, TSource ASource);
    /// Fetches and stores the listed messages at the positions of ABatch in one round trip; when that
    /// breaks, reconnects and fetches the rest one by one (FetchAndStore). The count of batch entries
    /// done in order: less than ABatch's size when the fetching must end at that entry.
    qsizetype FetchAndStoreBatch(const QList<TIdMessageIdPair> &AListed, const QList<qsizetype> &ABatch);
    /// Logs a broken download with the passes it failed in; from kFailedPassesReported passes on also
    /// as the account's status with the error flag.
    void ReportFailedDownload(const TIdMessageIdPair &AMessageIdPair, const QString &AReason);
    /// Connects and selects the mailbox; on failure disconnected and false.
    bool ConnectAndSelect();
    /// One admitted pass: connect, select, list and fetch, disconnect. False when the thread ends.
    bool RunPass();

    TImapAccountThread *FImapAccountThread;
    TImapMailbox &FImapMailbox;
    QString FServerUIDNext; // what the last selection reported, empty when nothing
    QHash<QString, int> FFailedPasses; // UID -> passes its download broke off in, until it arrives
    QSet<QString> FFailedThisPass;
};

} // namespace bcv
