/*
 * Drives the bookkeeping of an IMAP sync without a server: one mailbox's fetch queue, retry queue
 * and known UIDs, then the manager's status line, built from the mailboxes it hands out by folder
 * name.
 */
#include "mail/engine/ClassImapMailboxManager.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

TIdMessageIdPair Pair(const char *uid, const char *msgId = "")
{
    return {QString::fromLatin1(uid), QString::fromLatin1(msgId), QString(), 0};
}

} // namespace

TEST(ImapMailbox, QueuesKeepFirstEntryPerUidAndUidsAreUnsigned)
{
    TImapMailbox box(QStringLiteral("INBOX"));
    box.AddMessageToRetrieve(Pair("7", "a@x"));
    box.AddMessageToRetrieve(Pair("7", "b@x"));
    const QList<TIdMessageIdPair> listed = {Pair("8"), Pair("9")};
    // The second argument is the index to start from: 2 is past the end and adds nothing, while 1
    // below adds just UID 9.
    box.AddMessagesToRetrieve(listed, listed.size());
    EXPECT_EQ(box.GetMessagesToRetrieveCount(), 1);
    box.AddMessagesToRetrieve(listed, 1);
    TIdMessageIdPair pair;
    ASSERT_TRUE(box.PopMessageToRetrieve(pair));
    EXPECT_EQ(pair.MsgID, QStringLiteral("a@x"));
    ASSERT_TRUE(box.PopMessageToRetrieve(pair));
    EXPECT_EQ(pair.UID, QStringLiteral("9"));
    EXPECT_FALSE(box.PopMessageToRetrieve(pair));
    EXPECT_FALSE(box.HasMessagesToRetry());

    // 4294967295 is the largest 32-bit UID; "0012" and "12" are the same number. The empty, too
    // large and non-numeric entries are dropped, which leaves two.
    box.AddMessageUIDs({Pair("4294967295"), Pair("0012"), Pair("12"), Pair(""), Pair("4294967296"), Pair("x")});
    EXPECT_EQ(box.GetTotalEmailCount(), 2);

    box.AddMessageToRetry(Pair("5"));
    box.SetUIDNext(QStringLiteral("13"));
    box.EndFullRetrieval();
    EXPECT_TRUE(box.GetFullRetrievalCompleted());
    // Restarting clears the completed flag, the next UID and the retry queue, but keeps the known
    // UIDs.
    box.BeginFullRetrieval();
    EXPECT_FALSE(box.GetFullRetrievalCompleted());
    EXPECT_TRUE(box.GetUIDNext().isEmpty());
    EXPECT_FALSE(box.HasMessagesToRetry());
    EXPECT_EQ(box.GetTotalEmailCount(), 2);
}

TEST(ImapMailboxManager, StatusLine)
{
    TImapMailboxManager manager;
    EXPECT_EQ(manager.GetEmailCountLog(false), QStringLiteral("There are no available email folders to be synced."));
    TImapMailbox &inbox = manager.GetImapMailboxRecord(QStringLiteral("INBOX"));
    EXPECT_EQ(&manager.GetImapMailboxRecord(QStringLiteral("INBOX")), &inbox);
    inbox.AddMessageUIDs({Pair("1")});
    inbox.IncreaseNewEmailCount();
    inbox.EndFullRetrieval();
    EXPECT_EQ(
        manager.GetEmailCountLog(false), QStringLiteral("Synced 1 new email from 1 total email in 1 email folder"));
    // Asking for the line resets the new-mail count, so the second call reports 0.
    EXPECT_EQ(
        manager.GetEmailCountLog(false), QStringLiteral("Synced 0 new emails from 1 total email in 1 email folder"));
    inbox.IncreaseNewEmailCount();
    // A folder not yet fully retrieved keeps the full sync in progress.
    manager.GetImapMailboxRecord(QStringLiteral("Sent"));
    EXPECT_EQ(
        manager.GetEmailCountLog(true), QStringLiteral("Syncing is starting... (full sync is still in progress)"));
    EXPECT_EQ(inbox.GetNewEmailCount(), 0);
}
