// The IMAP mailboxes of one receive account by name, and the account's status line.
#pragma once

#include "mail/engine/ClassImapMailbox.h"

#include <functional>
#include <map>
#include <memory>

namespace bcv {

/// Any thread. Locks are taken manager first, mailbox second.
class TImapMailboxManager
{
public:
    TImapMailboxManager() = default;
    TImapMailboxManager(const TImapMailboxManager &) = delete;
    TImapMailboxManager &operator=(const TImapMailboxManager &) = delete;

    /// The mailbox of exactly that name, made when missing; the manager owns it for its whole life.
    TImapMailbox &GetImapMailboxRecord(const QString &AMailBoxName);
    /// Calls the handler with every mailbox under the manager's lock.
    void Iterate(const std::function<void(TImapMailbox &AMailbox)> &AIterateHandler);
    /// "Synced N new emails from T total emails in F email folders" (clearing the new counts), "Syncing
    /// is starting..." when AStartingUp, or "There are no available email folders to be synced.";
    /// " (full sync is still in progress)" while a mailbox has not completed a full listing.
    QString GetEmailCountLog(bool AStartingUp);

private:
    std::mutex FLock;
    std::map<QString, std::unique_ptr<TImapMailbox>> FMailboxRecords;
};

} // namespace bcv
