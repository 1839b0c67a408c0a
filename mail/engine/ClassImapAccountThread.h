// The thread of one IMAP receive account: lists the account's mailboxes, keeps one mailbox thread per
// selectable mailbox, admits them to the server through a fair throttler and writes the status line.
#pragma once

#include "foundation/threads/FairThreadThrottler.h"
#include "mail/engine/ClassEmailAccountThread.h"
#include "mail/engine/ClassImapMailboxManager.h"

#include <QStringList>

namespace bcv {

class TImapClient;

/// Lists the messages of the selected mailbox from AUIDNext on ("1" when empty) by their envelopes.
/// AResult: empty when the listing completed; the completion's code ("NO", "BAD") when the server
/// refused it; else the error. What was listed before is kept either way. A message without a
/// Message-ID is listed under StableMessageIdForMessageWithoutId (account, mailbox, UID).
void UIDRetrieveAllIDs(TImapClient &AClient, const QString &AUIDNext, QList<TIdMessageIdPair> &AMessageList,
    QString &AResult, qint64 AEmailAccountRecordID, const QString &AMailboxName);

/// The listed names without "[Gmail]" (any case) and without repeats (any case; the first stays).
QStringList RemoveExcludedMailboxes(const QStringList &AMailboxNames);

/// A receive thread with its own IMAP connection.
class TImapConnectedThread : public TEmailAccountThread
{
public:
    using TEmailAccountThread::TEmailAccountThread;

protected:
    bool ConnectToServer() override;
    void DisconnectFromServer() override;

    std::shared_ptr<TImapClient> FIMAPClient;
};

/// Made by the account loop for an enabled IMAP receive account.
class TImapAccountThread : public TImapConnectedThread
{
public:
    TImapAccountThread(const QString &AThreadName, TNamedWinThreadPool *AThreadPool,
        std::unique_ptr<TEmailAccountRecord> AEmailAccountRecord, qint64 AEmailAccountRecordID,
        TMailReceiveEmailSystem *AReceiveEmailSystem);
    ~TImapAccountThread() override;

    TImapMailboxManager &ImapMailboxManager() { return FImapMailboxManager; }
    TStdFairThreadThrottler &ThreadThrottler() { return FThreadThrottler; }

protected:
    void Execute() override;

private:
    /// Selects each listed name (or its trimmed form); the names that could be selected. False when the
    /// connection broke and could not be made again.
    bool SelectMailboxes(const QStringList &AListed, QStringList &ASelected);
    /// The wait between passes, with the status line refreshed every minute.
    void WaitForNextPass(bool AStarting);

    TStdFairThreadThrottler FThreadThrottler {1};
    TImapMailboxManager FImapMailboxManager;
};

} // namespace bcv
