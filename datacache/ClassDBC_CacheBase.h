// The cached entity controller: the whole table in memory, loaded once on a pooled thread, kept current
// from this workstation's writes and from the change log, and answering requests from memory.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "foundation/threads/ThreadID.h"

#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace bcv {

class TDBC_CacheBase;

/// The row of a cached controller. Its writes keep the cache in step with the database: each waits for
/// the cache's load, runs the inherited write and then, under the cache's table lock, enters the row
/// into the cache (insert), merges it into the cached row (update) or marks or removes the cached row
/// (delete). The cache is touched only when the statement succeeded. Threads, ownership and failures as
/// TDBC_Record's; a write also raises the cache's wait failure (time-out) before anything is written.
class TDBC_CacheRecord : public TDBC_Record
{
public:
    using TDBC_Record::TDBC_Record;
    /// A copy of the other row (fields, parent, indexes and clock).
    explicit TDBC_CacheRecord(const TDBC_Record &ADatabaseRecord) : TDBC_Record(ADatabaseRecord) { }

    /// A TDBC_CacheRecord with the same content and no owner; the caller owns it.
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    using TDBC_Record::NotifyDBC_Delete;
    using TDBC_Record::NotifyDBC_Insert;
    using TDBC_Record::NotifyDBC_Update;
    /// Insert: a row that is not the cached object enters the cache (adopted when the caller would free
    /// it and no table owns it, else as a copy). False: the caller never frees the row afterwards.
    bool NotifyDBC_Insert(void *ABroadcaster, TStdPooledThread *AThread) override;
    /// Update of a copy: with modified flags, the cached row takes the modified fields and this row the
    /// cached values of the others, then every field of this row is marked modified (the inherited
    /// result stands); without them the cached row is replaced by this one (false). The cached object
    /// itself: nothing more (false).
    bool NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread) override;
    /// Delete of the cached object: it stays cached (deleted flag) or leaves the cache (forked: true, so
    /// that the write frees it; on the caller's thread the cache keeps it until it is cleared, as the
    /// caller may still be handed it). Of a copy: the cached row is marked deleted or freed; the
    /// inherited result stands.
    bool NotifyDBC_Delete(void *ABroadcaster, TStdPooledThread *AThread) override;

private:
    /// The cache this row belongs to, or null for a row of another controller.
    TDBC_CacheBase *Cache() const;
    /// Runs the inherited write AWrite(thread) as on the caller's thread once the cache has loaded, and
    /// answers the cache to follow it with the table unlocked, or null when there is none to follow (no
    /// cache, a failed write, a failed load). AResult is what the override answers in either case. A
    /// failure on a worker is reported; on the caller's thread it passes on.
    template<class W> TDBC_CacheBase *WriteThrough(TStdPooledThread *AThread, bool &AResult, W &&AWrite);
    /// Gives ACached (and this row) the change id AWrittenDbcmtId of this row's write when it is newer, so
    /// that a change polled before the write is recognised as older than the cached values.
    void KeepNewerDbcmtId(TSQL_Record *ACached, qint64 AWrittenDbcmtId);
};

/// A cached row held with its table locked: while the holder lives, the row can neither change nor
/// disappear, and writers, other readers and the application of polled changes wait. Keep it for one
/// expression or one block, and release it on the thread that obtained it (checked: a release on another
/// thread asserts in debug builds and is reported to the thread error hook otherwise). A holder of a row
/// that belongs to no table owns the row and frees it. Move-only; an empty holder locks nothing.
template<class T> class IDBC_CacheRecord
{
public:
    IDBC_CacheRecord() = default;
    /// Locks the row's table until the holder goes (ARecord may be null: nothing is held).
    explicit IDBC_CacheRecord(T *ARecord) : FDBC_CacheRecord(ARecord)
    {
        if (ARecord && ARecord->SQL_Table()) {
            FSQL_LockedTable = ARecord->SQL_Table();
            FSQL_LockedTable->Lock();
            FThreadID = GetCurrentThreadID();
        }
    }
    /// Owns a row that belongs to no table.
    explicit IDBC_CacheRecord(std::unique_ptr<T> ARecord) : FDBC_CacheRecord(ARecord.get()), FOwned(std::move(ARecord))
    { }
    /// Takes over a table lock already held by the calling thread for ARecord (one Lock of its table).
    static IDBC_CacheRecord Adopt(T *ARecord, TSQL_Table *ALockedTable)
    {
        IDBC_CacheRecord holder;
        holder.FDBC_CacheRecord = ARecord;
        holder.FSQL_LockedTable = ALockedTable;
        holder.FThreadID = GetCurrentThreadID();
        return holder;
    }
    IDBC_CacheRecord(IDBC_CacheRecord &&AOther) noexcept { *this = std::move(AOther); }
    IDBC_CacheRecord &operator=(IDBC_CacheRecord &&AOther) noexcept
    {
        if (this != &AOther) {
            Release();
            FDBC_CacheRecord = std::exchange(AOther.FDBC_CacheRecord, nullptr);
            FSQL_LockedTable = std::exchange(AOther.FSQL_LockedTable, nullptr);
            FOwned = std::move(AOther.FOwned);
            FThreadID = std::exchange(AOther.FThreadID, 0);
        }
        return *this;
    }
    IDBC_CacheRecord(const IDBC_CacheRecord &) = delete;
    IDBC_CacheRecord &operator=(const IDBC_CacheRecord &) = delete;
    ~IDBC_CacheRecord() { Release(); }

    /// The held row, or null; it stays the cache's (or the holder's).
    T *GetRecord() const { return FDBC_CacheRecord; }
    T *operator->() const { return FDBC_CacheRecord; }
    explicit operator bool() const { return FDBC_CacheRecord != nullptr; }

private:
    void Release() noexcept
    {
        if (TSQL_Table *table = std::exchange(FSQL_LockedTable, nullptr)) {
            Q_ASSERT_X(FThreadID == GetCurrentThreadID(), "IDBC_CacheRecord",
                "a cached-record holder is released on another thread than the one that obtained it");
            try {
                table->Unlock();
            } catch (...) {
                ReportCacheRecordError(std::current_exception());
            }
        }
        FDBC_CacheRecord = nullptr;
        FOwned.reset();
    }

    T *FDBC_CacheRecord = nullptr;
    TSQL_Table *FSQL_LockedTable = nullptr;
    std::unique_ptr<T> FOwned;
    quint32 FThreadID = 0;

    static void ReportCacheRecordError(std::exception_ptr AError) noexcept;
};

/// A record table of a cached controller: without an order, the foreign-key and id forms of LoadTable
/// fill it with copies of the cached rows instead of querying the database (after the cache's load,
/// raising as its readers do). The where-builder form and ordered loads query the database. The caller's
/// thread; not copyable.
class TDBC_CacheTable : public TDBC_Table
{
public:
    TDBC_CacheTable(TDBC_CacheBase *AParentDBC, const QString &ATableName, const QString &AIdentityName,
        const QString &ADeletedFieldName, const QString &AForeignKeyName, qint64 AForeignKeyValue);

    using TDBC_Table::LoadTable;
    /// From the cache, the rows whose fields equal every (index, value) pair (no pair: every row).
    void LoadTable(const QList<TIndexedVariant> &AForeignKeys, const QString &AOrderCondition,
        const QStringList &ANonSelectableFields) override;
    /// From the cache, the rows whose ids are in the list, in cache order; ids not cached are skipped.
    void LoadTable(
        const TStdUniqueIdList &AIDs, const QString &AOrderCondition, const QStringList &ANonSelectableFields) override;

private:
    TDBC_CacheBase *Cache() const;
};

/// The base of every cached controller. Load reads the whole table on a thread of the controller's
/// pool and returns at once; every reading operation first waits for that load (the loading thread
/// itself never waits; a wait on a thread with synchronisers, such as the main thread, keeps serving
/// them) and raises when the load failed or the wait timed out. Below FMinimumTablesVersionDB the
/// controller stays empty and its waits return at once.
///
/// The rows are kept current by the writes of TDBC_CacheRecord and, as the polling and listening
/// controller of its entity type, by applying each polled change before the listeners hear of it. All
/// access to the rows holds the table's re-entrant lock; handlers of Iterate, ForEach and deliveries run
/// inside it and may read and change the same cache, but must not wait for another thread that needs it.
///
/// Load, Clear, StartPolling and destruction: the factory's thread (the main thread). Readers: any
/// thread. ApplyDbcmtTransaction: the main thread. Rows handed out (holders, iterations, deliveries)
/// stay the cache's. Exceptions of listeners and handlers are swallowed (handlers also end their walk);
/// the load's failure and the wait's time-out reach the reader as bcv::Exception. Not copyable.
class TDBC_CacheBase : public TDBC_Base
{
public:
    using TIterateHandler = std::function<void(TSQL_Record *ARecord, bool &AStop)>;
    using TForEachHandler = std::function<void(TSQL_Record *ARecord, int AIndex, int ACount)>;

    /// The schema version below which a cached table does not exist, unless a controller sets another.
    static constexpr int kDefaultMinimumTablesVersionDB = 176;
    /// How long a reader waits for a running load before it gives up.
    static constexpr int kLoadWaitMsecs = 120000;

    /// The empty cache of the table (identity and deleted-flag column names; an empty deleted name for
    /// a table whose rows are deleted for good), idle and supported from schema version 176.
    TDBC_CacheBase(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType, const QString &ATableName,
        const QString &AIdentityName, const QString &ADeletedFieldName);
    /// Waits for the controller's threads and the load, then frees the rows.
    ~TDBC_CacheBase() override;

    /// True when the open database has this table (FMinimumTablesVersionDB 0 or reached).
    bool IsSupported() const;
    /// Clear, then starts the load on the controller's pool and returns; an unsupported controller stays
    /// empty (its index fields are still fixed). Raises when the load thread cannot be started (the
    /// controller is then marked failed).
    void Load() override;
    /// Fills FRecords from the query (the whole table). Descendants override it to load differently; it
    /// runs on the load thread, where the cache's own operations do not wait.
    virtual void LoadRecords(TSQL_Query &AQuery);
    /// Waits for a running load, drops the listener threads and writes (TDBC_Base::Clear) and empties the
    /// cache; the failure of an earlier load is forgotten.
    void Clear() override;

    /// Returns at once on the loading thread and while no load runs; elsewhere waits for the load, at most
    /// LoadWaitMsecs. Raises "Timed out waiting for the cached data of C to load. Try again in a moment;
    /// if it keeps happening, reconnect to the database." on time-out.
    void WaitForLoadingToComplete() const;
    bool IsLoadingComplete() const { return FLoadFinishedEvent.IsSet(); }
    /// The message of the last load's failure, empty when it succeeded (or none ran).
    QString LoadError() const;
    /// The limit of WaitForLoadingToComplete (kLoadWaitMsecs); a setting for tests.
    void SetLoadWaitMsecs(int AMsecs) { FLoadWaitMsecs = AMsecs; }
    int LoadWaitMsecs() const { return FLoadWaitMsecs; }

    /// Readers: each waits for the load first and raises when it failed ("The cached data of C could not
    /// be loaded: …").
    int GetRecordCount() const;
    /// Ids of the live rows whose text field at the index equals the value (ignoring case). Does not wait
    /// for the load.
    QList<qint64> FindRecordsWithTextFieldValue(int AFieldIndex, const QString &AFieldValue) const;
    /// The cached row of the id, held with the table locked; an empty holder when it is not cached (or
    /// is not a T).
    template<class T = TDBC_CacheRecord> IDBC_CacheRecord<T> GetRecordHolder(qint64 AID) const
    {
        TSQL_Record *record = LockRecord(AID);
        if (!record)
            return {};
        if (T *typed = dynamic_cast<T *>(record))
            return IDBC_CacheRecord<T>::Adopt(typed, &FRecords);
        FRecords.Unlock();
        return {};
    }
    /// Calls the handler for the rows in table order until it sets AStop; the result is that flag.
    /// Read-only: the whole walk under the lock. Otherwise the handler may add, change and remove rows:
    /// each row present from the start to its turn is visited once, each call under the lock. An
    /// exception of the handler ends the walk silently.
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);
    /// The rows that pass the filter, each with its index among them and their count; nothing for none.
    /// One lock for both passes; an exception of the handler ends the walk silently.
    void ForEach(TSQL_Table::TRecordFilter ARecordFilter, const TForEachHandler &AForEachHandler);
    /// Hands the consumer, on the calling thread and outside the lock, the number of rows that pass the
    /// filter (all without one) as an integer. Nothing without a consumer.
    void SendToConsumer_Counter(const TDBC_ValueConsumer &AConsumer, const TFilterFunction &AFilterFunction);

    // ---- Requests for rows, answered from memory on the calling thread. An item carries the cached row
    // itself (valid during the call only), its id and change id. While this controller and the monitor
    // poll, the change id of every item sent is recorded for the listener. Exceptions of the listener and
    // the finish handler are swallowed, each call on its own.

    using TDBC_Base::SendToListener;
    /// ttLoadStart, the rows that pass the filter (all without one) under one lock, ttLoadFinish, then the
    /// finish handler. Nothing without a listener.
    void SendToListener(const TDBC_MonitorListener &AListener, const TFilterFunction &AFilterFunction,
        const TDBC_OnFinishHandler &AOnFinishHandler) override;
    /// Id 0: the blank row of SendItemToListener. Otherwise the framing (unless skipped) around the row
    /// when it is cached, then the finish handler. ASelectableFields is not used.
    void SendToListener(const TDBC_MonitorListener &AListener, qint64 AEntityID, const QStringList &ASelectableFields,
        const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading) override;
    /// The list is taken over. None or empty: nothing at all. Only id 0: the blank row. Otherwise the
    /// framing (unless skipped) around the cached rows of the ids in table order, then the finish
    /// handler. AIsLoader, ASelectableFields and AOrderCondition are not used.
    void SendToListener(const TDBC_MonitorListener &AListener, std::unique_ptr<TStdUniqueIdList> AEntityIDs,
        bool AIsLoader, const QStringList &ASelectableFields, const QString &AOrderCondition,
        const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading) override;

    // ---- The change log

    /// Registers as the polling and listening controller of the entity type (schema 190 and up), once.
    void StartPolling() override;
    /// Records the change id of every cached row as this controller's version (polling thread, before the
    /// first cycle), so that only newer change-log rows are read back. Nothing when the load failed.
    void AddDbcmtTransactions() override;
    /// Applies a polled change to the cached rows (main thread) and answers whether listeners receive it:
    /// an insert or update replaces or adds the row unless the cache holds a newer version (and becomes
    /// ttUpdate or ttInsert accordingly); a delete marks the cached row deleted or, without a deleted-flag
    /// column, removes it and hands the listeners a copy of it. False for anything it cannot apply.
    bool ApplyDbcmtTransaction(TDBC_MonitorTransaction &ATransaction) override;

protected:
    /// Raises the load's failure or the wait's time-out; used by every reader.
    void WaitForLoadedRecords() const;
    /// Adds ARecord to the cache (lock held): adopted when AAdopt and no table owns it, else as a copy;
    /// a cached row of the same id takes its values instead. True when the row was adopted.
    bool AddToCache(TSQL_Record *ARecord, bool AAdopt);

    /// The cached rows, keyed by identity.
    mutable TDBC_Table FRecords;
    int FMinimumTablesVersionDB = kDefaultMinimumTablesVersionDB;

private:
    friend class TDBC_CacheRecord;
    friend class TDBC_CacheTable;
    class TLoadThread;

    /// The cached row of the id with the table locked once for the caller; null (nothing locked) when
    /// absent. Waits for the load.
    TSQL_Record *LockRecord(qint64 AID) const;
    /// The frame and item calls of the in-memory deliveries.
    void SendItem(const TDBC_MonitorListener &AListener, TDBC_MonitorTransaction &AMt, TSQL_Record *ARecord);
    void SendFrame(const TDBC_MonitorListener &AListener, TDBC_MonitorTransaction &AMt, TDBC_TransactionType AType);
    void RunLoad();

    mutable TStdEvent FLoadFinishedEvent {true, true};
    std::atomic<quint32> FLoadingThreadID {0};
    std::atomic<int> FLoadWaitMsecs {kLoadWaitMsecs};
    mutable std::mutex FLoadErrorLock;
    QString FLoadError; // guarded by FLoadErrorLock
    // The copy of a removed row that the current polled delete hands to the listeners (main thread).
    std::unique_ptr<TSQL_Record> FDeliveredCopy;
    // Cached rows deleted for good through themselves on the caller's thread; freed by Clear (table lock).
    std::vector<std::unique_ptr<TSQL_Record>> FRetiredRecords;
};

template<class T> void IDBC_CacheRecord<T>::ReportCacheRecordError(std::exception_ptr AError) noexcept
{
    ReportThreadError(QStringLiteral("Cached record holder"), AError);
}

} // namespace bcv
