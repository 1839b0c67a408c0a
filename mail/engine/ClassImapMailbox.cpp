/*
 * Remembers the state of one mailbox from pass to pass. A listing records its UIDs and queues what
 * could not be fetched, failed downloads go to the retry queue, and the next pass pops both queues
 * from the front. The lock covers one call at a time, so a sequence of calls is not atomic as a
 * whole.
 */
#include "mail/engine/ClassImapMailbox.h"

namespace bcv {

namespace {

// The caller must hold FLock, which is not recursive. The pair already queued wins, and UIDs are
// compared as text.
void AddUnlessQueued(QList<TIdMessageIdPair> &AQueue, const TIdMessageIdPair &APair)
{
    for (const TIdMessageIdPair &queued : AQueue)
        if (queued.UID == APair.UID)
            return;
    AQueue.append(APair);
}

// Leaves APair untouched when the queue is empty. The caller holds FLock.
bool PopFirst(QList<TIdMessageIdPair> &AQueue, TIdMessageIdPair &APair)
{
    if (AQueue.isEmpty())
        return false;
    APair = AQueue.takeFirst();
    return true;
}

} // namespace

TImapMailbox::TImapMailbox(const QString &AMailboxName) : FMailboxName(AMailboxName)
{
    FMessageUIDs.reserve(1024);
}

// UIDs are valid only under one UIDVALIDITY, so after a change the queued ones could name other
// messages. RunPass stores the new UIDVALIDITY after this call, which would otherwise clear it.
void TImapMailbox::BeginFullRetrieval()
{
    std::lock_guard lock(FLock);
    FFullRetrievalCompleted = false;
    FUIDValidity.clear();
    FUIDNext.clear();
    FMessagesToRetrieve.clear();
    FMessagesToRetry.clear();
}

void TImapMailbox::EndFullRetrieval()
{
    std::lock_guard lock(FLock);
    FFullRetrievalCompleted = true;
}

bool TImapMailbox::GetFullRetrievalCompleted() const
{
    std::lock_guard lock(FLock);
    return FFullRetrievalCompleted;
}

QString TImapMailbox::GetUIDValidity() const
{
    std::lock_guard lock(FLock);
    return FUIDValidity;
}

void TImapMailbox::SetUIDValidity(const QString &AValue)
{
    std::lock_guard lock(FLock);
    FUIDValidity = AValue;
}

QString TImapMailbox::GetUIDNext() const
{
    std::lock_guard lock(FLock);
    return FUIDNext;
}

// An empty value makes the next listing start at UID 1.
void TImapMailbox::SetUIDNext(const QString &AValue)
{
    std::lock_guard lock(FLock);
    FUIDNext = AValue;
}

void TImapMailbox::AddMessageToRetrieve(const TIdMessageIdPair &AMessageToRetrieve)
{
    std::lock_guard lock(FLock);
    AddUnlessQueued(FMessagesToRetrieve, AMessageToRetrieve);
}

void TImapMailbox::AddMessagesToRetrieve(const QList<TIdMessageIdPair> &AMessagesToRetrieve, qsizetype AStartFromIndex)
{
    std::lock_guard lock(FLock);
    // A negative start counts as 0 and one past the end adds nothing; with five pairs, a start of
    // 3 adds the last two.
    for (qsizetype i = qMax<qsizetype>(AStartFromIndex, 0); i < AMessagesToRetrieve.size(); ++i)
        AddUnlessQueued(FMessagesToRetrieve, AMessagesToRetrieve.at(i));
}

// The pair leaves the queue at once, so a caller that cannot finish it must add it again, at the
// end.
bool TImapMailbox::PopMessageToRetrieve(TIdMessageIdPair &AMessageToRetrieve)
{
    std::lock_guard lock(FLock);
    return PopFirst(FMessagesToRetrieve, AMessageToRetrieve);
}

bool TImapMailbox::HasMessagesToRetrieve() const
{
    std::lock_guard lock(FLock);
    return !FMessagesToRetrieve.isEmpty();
}

qsizetype TImapMailbox::GetMessagesToRetrieveCount() const
{
    std::lock_guard lock(FLock);
    return FMessagesToRetrieve.size();
}

void TImapMailbox::AddMessageToRetry(const TIdMessageIdPair &AMessageToRetry)
{
    std::lock_guard lock(FLock);
    AddUnlessQueued(FMessagesToRetry, AMessageToRetry);
}

bool TImapMailbox::PopMessageToRetry(TIdMessageIdPair &AMessageToRetry)
{
    std::lock_guard lock(FLock);
    return PopFirst(FMessagesToRetry, AMessageToRetry);
}

bool TImapMailbox::HasMessagesToRetry() const
{
    std::lock_guard lock(FLock);
    return !FMessagesToRetry.isEmpty();
}

// RetrieveQueuedMessages reads this before draining, so that pairs added meanwhile wait for the
// next pass.
qsizetype TImapMailbox::GetMessagesToRetryCount() const
{
    std::lock_guard lock(FLock);
    return FMessagesToRetry.size();
}

void TImapMailbox::AddMessageUIDs(const QList<TIdMessageIdPair> &AMessageList)
{
    std::lock_guard lock(FLock);
    for (const TIdMessageIdPair &pair : AMessageList) {
        bool ok = false;
        const quint32 uid = pair.UID.toUInt(&ok, 10);
        // Being a set, it counts a UID listed again only once; text such as "4294967296" is out of
        // range and skipped.
        if (ok)
            FMessageUIDs.insert(uid);
    }
}

void TImapMailbox::IncreaseNewEmailCount()
{
    std::lock_guard lock(FLock);
    ++FNewEmailCount;
}

qint32 TImapMailbox::GetNewEmailCount() const
{
    std::lock_guard lock(FLock);
    return FNewEmailCount;
}

void TImapMailbox::ClearNewEmailCount()
{
    std::lock_guard lock(FLock);
    FNewEmailCount = 0;
}

// Counts the distinct UIDs ever listed, including those of messages deleted since.
qsizetype TImapMailbox::GetTotalEmailCount() const
{
    std::lock_guard lock(FLock);
    return FMessageUIDs.size();
}

} // namespace bcv
