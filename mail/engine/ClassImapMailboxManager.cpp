/*
 * Keeps one mailbox object per name, lends out references to it, walks all of them for a caller
 * and sums their counters into a status line. The three methods share one lock, held for the whole
 * call. A reference from the lookup is used after that lock is released, so it covers the map and
 * not the mailbox's own state.
 */
#include "mail/engine/ClassImapMailboxManager.h"

#include "foundation/text/TextRoutines.h"

namespace bcv {

TImapMailbox &TImapMailboxManager::GetImapMailboxRecord(const QString &AMailBoxName)
{
    std::lock_guard lock(FLock);
    // The first lookup of a name inserts an empty pointer here, which the next lines fill, so a
    // missing mailbox costs one map search.
    std::unique_ptr<TImapMailbox> &mailbox = FMailboxRecords[AMailBoxName];
    if (!mailbox)
        mailbox = std::make_unique<TImapMailbox>(AMailBoxName);
    return *mailbox;
}

void TImapMailboxManager::Iterate(const std::function<void(TImapMailbox &AMailbox)> &AIterateHandler)
{
    std::lock_guard lock(FLock);
    // The lock is not recursive: a handler that calls back into this manager on the same thread
    // would block itself.
    for (auto &[name, mailbox] : FMailboxRecords)
        AIterateHandler(*mailbox);
}

QString TImapMailboxManager::GetEmailCountLog(bool AStartingUp)
{
    std::lock_guard lock(FLock);
    qint64 newEmails = 0;
    qint64 total = 0;
    // With no mailboxes this stays true, so the line about missing folders gets no suffix.
    bool allCompleted = true;
    for (auto &[name, mailbox] : FMailboxRecords) {
        newEmails += mailbox->GetNewEmailCount();
        mailbox->ClearNewEmailCount();
        total += mailbox->GetTotalEmailCount();
        allCompleted &= mailbox->GetFullRetrievalCompleted();
    }
    QString log;
    if (AStartingUp)
        log = QStringLiteral("Syncing is starting...");
    else if (!FMailboxRecords.empty())
        log = FormatPlural(QStringLiteral("Synced %d new {emails|email|emails}"), newEmails) + QLatin1Char(' ')
            + FormatPlural(QStringLiteral("from %d total {emails|email|emails}"), total) + QLatin1Char(' ')
            + FormatPlural(QStringLiteral("in %d email {folders|folder|folders}"), qint64(FMailboxRecords.size()));
    else
        log = QStringLiteral("There are no available email folders to be synced.");
    if (!allCompleted)
        log += QStringLiteral(" (full sync is still in progress)");
    return log;
}

} // namespace bcv
