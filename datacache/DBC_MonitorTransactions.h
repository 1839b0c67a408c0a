// The queue of changes waiting for delivery to the listeners, and the change-log rows of one polling
// cycle while their entity rows are read back.
#pragma once

#include "foundation/threads/SynchronizableCriticalSection.h"
#include "sql/rows/ClassDBC_MonitorDeclarations.h"
#include "sql/rows/ClassSQL_Record.h"

#include <deque>
#include <memory>
#include <vector>

namespace bcv {

/// One queued change with the record it owns (Transaction.DatabaseRecord points into Record).
struct TDBC_QueuedTransaction {
    TDBC_MonitorTransaction Transaction;
    std::unique_ptr<TSQL_Record> Record;

    TDBC_QueuedTransaction() = default;
    TDBC_QueuedTransaction(TDBC_QueuedTransaction &&) = default;
    TDBC_QueuedTransaction &operator=(TDBC_QueuedTransaction &&) = default;
};

/// The first-in, first-out queue of changes of one monitor. Any thread; every operation takes the queue
/// lock, which is re-entrant and keeps serving the waiting thread's synchronisers, so a caller may hold
/// it (Lock/Unlock) around several operations: the polling thread adds a cycle's changes as one block,
/// the delivery removes one change and decides its receivers. Not copyable.
class TDBC_MonitorTransactions
{
public:
    TDBC_MonitorTransactions() = default;
    ~TDBC_MonitorTransactions();
    TDBC_MonitorTransactions(const TDBC_MonitorTransactions &) = delete;
    TDBC_MonitorTransactions &operator=(const TDBC_MonitorTransactions &) = delete;

    /// Appends a change. The queue takes ADatabaseRecord over with ATakeRecordOwnership, else stores a
    /// copy (GetCopy); no record when it is null. Raises what GetCopy raises (nothing is queued then).
    void Add(TDBC_EntityType AEntityType, qint64 AEntityID, TDBC_TransactionType ATransactionType, void *ABroadcaster,
        TSQL_Record *ADatabaseRecord, void *AFiringDBC, bool ATakeRecordOwnership, qint64 ADbcmtID, bool AIsPolled);
    /// Takes the oldest change out; false when the queue is empty.
    bool Remove(TDBC_QueuedTransaction &AEntry);
    int GetCount() const;
    /// Frees every queued change, newest first.
    void Clear();
    void Lock() { FEventListLock.Acquire(); }
    void Unlock() { FEventListLock.Release(); }

    /// Whether a local insert or update taken out of the queue can give way to a later queued update of
    /// the same row from the same controller and broadcaster (an insert then turns that update into an
    /// insert, so listeners still see the row appear).
    bool CanIgnoreMyTransaction(const TDBC_MonitorTransaction &AMt);

private:
    std::deque<TDBC_QueuedTransaction> FEventList; // guarded by FEventListLock
    mutable TStdSynchronizableCriticalSection FEventListLock;
};

/// Holds the queue lock for a scope.
class TDBC_MonitorTransactionsLock
{
public:
    explicit TDBC_MonitorTransactionsLock(TDBC_MonitorTransactions &ATransactions) : FTransactions(ATransactions)
    {
        FTransactions.Lock();
    }
    ~TDBC_MonitorTransactionsLock() { FTransactions.Unlock(); }
    TDBC_MonitorTransactionsLock(const TDBC_MonitorTransactionsLock &) = delete;
    TDBC_MonitorTransactionsLock &operator=(const TDBC_MonitorTransactionsLock &) = delete;

private:
    TDBC_MonitorTransactions &FTransactions;
};

/// One change-log row during a polling cycle, with its entity row once read back.
struct TDBC_PollRecord {
    qint64 EntityID = 0;
    qint64 DbcmtID = 0;
    std::unique_ptr<TSQL_Record> DatabaseRecord; ///< the row read back; null until retrieved
    TDBC_EntityType EntityType = etUnknown;
    TDBC_TransactionType TransactionType = ttUnknown;
    bool Retrieved = false;
};

/// The rows of one polling cycle in change-log order; owns their records. Used by the polling thread
/// only.
class TDBC_PollRecords
{
public:
    int Count() const { return int(FItems.size()); }
    TDBC_PollRecord &operator[](int AIndex) { return FItems[size_t(AIndex)]; }
    const TDBC_PollRecord &operator[](int AIndex) const { return FItems[size_t(AIndex)]; }
    void Append(TDBC_PollRecord ARecord) { FItems.push_back(std::move(ARecord)); }
    /// Removes the entry and frees its record.
    void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
    void Clear() { FItems.clear(); }

    /// Whether a later entry of the list supersedes the entry at the index: an update by a later change of
    /// the same row, an insert by a later delete (the row came and went) or by a later change, which then
    /// becomes the insert. Other types than insert, update and delete are always superseded; a delete
    /// never is.
    bool CanIgnorePollRecord(int ARecordIndex);

private:
    std::vector<TDBC_PollRecord> FItems;
};

} // namespace bcv
