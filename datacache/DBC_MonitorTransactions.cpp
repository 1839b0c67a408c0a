/*
 * Queues changes in arrival order for delivery and spots those that a later change of the same row
 * makes redundant. Add builds an entry and appends it; Remove hands the oldest to the caller, who
 * may then ask CanIgnoreMyTransaction whether a queued update can stand in for it. The second
 * class applies a similar rule to the rows of one polling cycle. Both tests may rewrite the later
 * entry, so they are not plain queries.
 */
#include "datacache/DBC_MonitorTransactions.h"

namespace bcv {

TDBC_MonitorTransactions::~TDBC_MonitorTransactions()
{
    Clear();
}

void TDBC_MonitorTransactions::Add(TDBC_EntityType AEntityType, qint64 AEntityID, TDBC_TransactionType ATransactionType,
    void *ABroadcaster, TSQL_Record *ADatabaseRecord, void *AFiringDBC, bool ATakeRecordOwnership, qint64 ADbcmtID,
    bool AIsPolled)
{
    TDBC_QueuedTransaction entry;
    if (ADatabaseRecord)
        entry.Record
            = ATakeRecordOwnership ? std::unique_ptr<TSQL_Record>(ADatabaseRecord) : ADatabaseRecord->GetCopy();
    TDBC_MonitorTransaction &mt = entry.Transaction;
    mt.Init(AEntityType, AEntityID, ABroadcaster, AFiringDBC, ADbcmtID, AIsPolled);
    mt.TransactionType = ATransactionType;
    // The pointer stays valid when the entry is moved, because the record itself keeps its place
    // on the heap.
    mt.DatabaseRecord = entry.Record.get();
    TDBC_MonitorTransactionsLock lock(*this);
    FEventList.push_back(std::move(entry));
}

bool TDBC_MonitorTransactions::Remove(TDBC_QueuedTransaction &AEntry)
{
    TDBC_MonitorTransactionsLock lock(*this);
    if (FEventList.empty())
        return false;
    AEntry = std::move(FEventList.front());
    FEventList.pop_front();
    return true;
}

int TDBC_MonitorTransactions::GetCount() const
{
    // The scoped lock needs a non-const queue, so this const method takes the mutable lock
    // directly.
    FEventListLock.Acquire();
    const int count = int(FEventList.size());
    FEventListLock.Release();
    return count;
}

void TDBC_MonitorTransactions::Clear()
{
    std::deque<TDBC_QueuedTransaction> dropped;
    {
        TDBC_MonitorTransactionsLock lock(*this);
        dropped.swap(FEventList);
    }
    // Records go newest first, outside the lock.
    while (!dropped.empty())
        dropped.pop_back();
}

bool TDBC_MonitorTransactions::CanIgnoreMyTransaction(const TDBC_MonitorTransaction &AMt)
{
    if (AMt.IsPolled || (AMt.TransactionType != ttInsert && AMt.TransactionType != ttUpdate) || AMt.EntityID == 0)
        return false;
    TDBC_MonitorTransactionsLock lock(*this);
    // The first queued change of the row decides. If an insert of row 7 was taken out and an
    // update of row 7 from the same source waits, that update becomes the insert; a delete waiting
    // first gives false.
    for (TDBC_QueuedTransaction &pending : FEventList) {
        TDBC_MonitorTransaction &p = pending.Transaction;
        if (p.EntityType != AMt.EntityType || p.EntityID != AMt.EntityID)
            continue;
        const bool sameIdKind = (p.DbcmtID != 0) == (AMt.DbcmtID != 0);
        if (sameIdKind && p.TransactionType == ttUpdate && p.FiringDBC == AMt.FiringDBC
            && p.Broadcaster == AMt.Broadcaster) {
            if (AMt.TransactionType == ttInsert)
                p.TransactionType = ttInsert;
            return true;
        }
        return false;
    }
    return false;
}

bool TDBC_PollRecords::CanIgnorePollRecord(int ARecordIndex)
{
    const TDBC_PollRecord &r = FItems[size_t(ARecordIndex)];
    const auto sameRowLater = [&](const TDBC_PollRecord &ALater) {
        return ALater.EntityID == r.EntityID && ALater.EntityType == r.EntityType && ALater.DbcmtID >= r.DbcmtID;
    };
    switch (r.TransactionType) {
    case ttUpdate:
        for (size_t i = size_t(ARecordIndex) + 1; i < FItems.size(); ++i)
            if (sameRowLater(FItems[i]))
                return true;
        return false;
    case ttInsert:
        for (size_t i = size_t(ARecordIndex) + 1; i < FItems.size(); ++i) {
            TDBC_PollRecord &later = FItems[i];
            if (!sameRowLater(later))
                continue;
            // With insert 5 and update 8 of one row, 8 becomes the insert; a delete 8 stays a
            // delete.
            if (later.TransactionType != ttDelete)
                later.TransactionType = ttInsert;
            return true;
        }
        return false;
    case ttDelete:
        return false;
    default:
        return true;
    }
}

} // namespace bcv
