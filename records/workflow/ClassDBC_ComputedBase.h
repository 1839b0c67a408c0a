// Computed records: rows that no table stores, read by a SELECT of their own and completed in memory,
// with the controller that answers them at once or from a cache kept while consumers want it, the
// cache itself and its background recomputation.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "datacache/DBC_Subscribers.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdThreadPool.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_ComputedBase;
class TDBC_ComputedRecordsManager;

/// A read-only row completed by Compute after it was read. Its SELECT is the concrete class's own; it is
/// never written: every write raises "TDBC_ComputedRecord.NotifyDBC_<Kind> is not allowed".
class TDBC_ComputedRecord : public TDBC_Record
{
public:
    using TDBC_Record::TDBC_Record;

    /// Sets the computed fields from the loaded ones. Any thread that owns the row.
    virtual void Compute() = 0;

    /// Raises "TDBC_ComputedRecord.CreateSelectQueryBuilder has not been overridden by descendant: "
    /// and the class name; concrete records supply their complete SELECT.
    TSQL_SelectQueryBuilder CreateSelectQueryBuilder() const override;
    using TSQL_Record::CreateSelectQueryBuilder;

    void NotifyDBC_Insert(void *ABroadcaster);
    void NotifyDBC_Update(void *ABroadcaster);
    void NotifyDBC_Delete(void *ABroadcaster);
    bool NotifyDBC_Delete(void *ABroadcaster, TStdPooledThread *AThread) override;
    bool NotifyDBC_Insert(void *ABroadcaster, TStdPooledThread *AThread) override;
    bool NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread) override;
};

/// The handle through which computed records are handed out. Move-only. On a cached record it holds the
/// cache table's lock for its lifetime (release it on the thread that took it, and soon); on a record
/// loaded for the request alone it owns the record. Empty when there is no record.
class TDBC_ComputedRecordHandle
{
public:
    TDBC_ComputedRecordHandle() = default;
    /// Locks the table that owns ARecord until the handle goes.
    static TDBC_ComputedRecordHandle Cached(TDBC_ComputedRecord *ARecord);
    static TDBC_ComputedRecordHandle Owned(std::unique_ptr<TDBC_ComputedRecord> ARecord);
    TDBC_ComputedRecordHandle(TDBC_ComputedRecordHandle &&AOther) noexcept;
    TDBC_ComputedRecordHandle &operator=(TDBC_ComputedRecordHandle &&AOther) noexcept;
    TDBC_ComputedRecordHandle(const TDBC_ComputedRecordHandle &) = delete;
    TDBC_ComputedRecordHandle &operator=(const TDBC_ComputedRecordHandle &) = delete;
    ~TDBC_ComputedRecordHandle();

    TDBC_ComputedRecord *Record() const { return FRecord; }
    explicit operator bool() const { return FRecord != nullptr; }
    /// Whether the handle holds a cache's lock (the record belongs to the cache).
    bool RequiresUnlock() const { return FLockedTable != nullptr; }

private:
    void Release() noexcept;

    TDBC_ComputedRecord *FRecord = nullptr;
    const TSQL_Table *FLockedTable = nullptr;
    bool FOwnsRecord = false;
};

/// The typed form of the handle: IDBC_ComputedRecord<TDBC_TaskStatusRecord> and the like.
template<class T> class IDBC_ComputedRecord
{
public:
    IDBC_ComputedRecord() = default;
    explicit IDBC_ComputedRecord(TDBC_ComputedRecordHandle AHandle) : FHandle(std::move(AHandle)) { }

    T *Record() const { return static_cast<T *>(FHandle.Record()); }
    T *operator->() const { return Record(); }
    explicit operator bool() const { return bool(FHandle); }
    bool RequiresUnlock() const { return FHandle.RequiresUnlock(); }

private:
    TDBC_ComputedRecordHandle FHandle;
};

/// The uncached controller of a computed record. With caching off every request reads and computes the
/// row at once on the calling thread. While consumers keep caching on (BeginCaching/EndCaching,
/// counted) a records manager holds the rows: requests without loading answer from it and queue what
/// is missing, so that grids never wait on the database.
///
/// Locks: FRecordsManagerLock (re-entrant) before the cache table's lock; the recompute queue's lock is
/// never held with either. Caching, batches and deliveries run on the main thread. While caching is
/// on, requests without loading belong on the main thread too (a miss asks the cache to load, and the
/// cache's loads are delivered on the thread of its first request); reads with loading, and every
/// request with caching off, may be made from any thread that serves its synchronisers.
class TDBC_ComputedBase : public TDBC_Base
{
public:
    using TRecordsManagerCreator = std::function<std::unique_ptr<TDBC_ComputedRecordsManager>()>;
    using TRecordsManagerHandler = std::function<void(TDBC_ComputedRecordsManager &AManager)>;

    TDBC_ComputedBase(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType);
    /// Frees the records manager first.
    ~TDBC_ComputedBase() override;

    bool IsCaching() const;
    /// Whether caching is on and the cache holds the id; false with caching off.
    bool HasRecord(qint64 AEntityID) const;
    /// Under the manager lock: creates the manager with ACreator when no consumer keeps caching on,
    /// hands it to AHandler (when given), then counts one more consumer. Main thread.
    void BeginCaching(const TRecordsManagerCreator &ACreator, const TRecordsManagerHandler &AHandler = {});
    /// Hands the manager to AHandler (when caching), then counts one consumer less; the last one frees
    /// the manager. Nothing when no consumer is counted. Main thread.
    void EndCaching(const TRecordsManagerHandler &AHandler = {});
    /// Brackets the loading of a grid's rows: the missing records they ask for are loaded with one
    /// request per batch. Nothing with caching off. Main thread.
    void BeginLoadingFromCache();
    void EndLoadingFromCache();

    /// The record of the id. Caching on: the cached record; when missing, an asynchronous load into the
    /// cache is requested and the handle is empty unless ALoadIfNotInCache, which reads the record now
    /// (not cached). Caching off: the record read and computed now. A read of an id without a row raises
    /// "Query returned no rows".
    TDBC_ComputedRecordHandle GetRecord(bool ALoadIfNotInCache, qint64 AEntityID);

    // ---- Overrides of the controller
    void SendItemToListener(const TDBC_MonitorListener &AListener, const TDBC_OnFinishHandler &AOnFinishHandler,
        bool ASkipStartFinishLoading) override;
    /// Id 0: a blank computed record. A record at hand (cached, or read now with caching off) is
    /// delivered on the calling thread; otherwise a loader reads and computes it on a pool thread.
    void SendToListener(const TDBC_MonitorListener &AListener, qint64 AEntityID, const QStringList &ASelectableFields,
        const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading) override;
    /// The records of the ids, read with one SELECT per batch and computed on a pool thread.
    void SendToListener(const TDBC_MonitorListener &AListener, std::unique_ptr<TStdUniqueIdList> AEntityIDs,
        bool AIsLoader, const QStringList &ASelectableFields, const QString &AOrderCondition,
        const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading) override;
    using TDBC_Base::SendToListener;
    /// Clears the controller, frees the manager and forgets every consumer.
    void Clear() override;

protected:
    /// Whether the record of the id is computed from a blank record alone, without its SELECT (rows that
    /// do not exist yet). None here.
    virtual bool IsComputedWithoutQuery(qint64 AEntityID) const { return false; }
    /// A record of the controller with the id, read by its SELECT when ASelect, computed; the caller owns
    /// it.
    std::unique_ptr<TDBC_ComputedRecord> CreateComputedRecord(qint64 AEntityID, bool ASelect);
    /// On the calling thread: ttLoadStart, one blank record per id (its identity set, 0 as null) computed
    /// and sent with ttLoadItem, ttLoadFinish (the frame unless skipped), then the handler. What the
    /// listener or the handler raises is swallowed.
    void SendComputedBlankRecords(const TDBC_MonitorListener &AListener, const QList<qint64> &AEntityIDs,
        const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading);

private:
    std::unique_ptr<TDBC_ComputedRecordsManager> FRecordsManager; // guarded by FRecordsManagerLock
    qint32 FCachingLockCount = 0; // guarded by FRecordsManagerLock
    mutable std::recursive_mutex FRecordsManagerLock;
};

/// A computed controller of one record class: the typed lookups.
template<class TRecord> class TDBC_ComputedController : public TDBC_ComputedBase
{
public:
    using TDBC_ComputedBase::TDBC_ComputedBase;

    /// The lookup of GetRecord, typed.
    IDBC_ComputedRecord<TRecord> GetRecordIntf(qint64 AEntityID, bool ALoadIfNotInCache)
    {
        return IDBC_ComputedRecord<TRecord>(GetRecord(ALoadIfNotInCache, AEntityID));
    }
    /// Calls the handler once with the record (nullptr when there is none) while the handle is held.
    void WithRecord(qint64 AEntityID, bool ALoadIfNotInCache, const std::function<void(TRecord *ARecord)> &AHandler)
    {
        IDBC_ComputedRecord<TRecord> handle = GetRecordIntf(AEntityID, ALoadIfNotInCache);
        AHandler(handle.Record());
    }
};

/// The cache of a computed controller while caching is on: loads missing records in batches, takes the
/// concrete manager's change handling and recomputes queued ids through its TRecomputeThread.
/// Created and freed on the main thread; Recompute from any thread. Concrete managers implement
/// HandleDBCMT, the listener of their subscriptions and of every load they request, and call
/// Shutdown first in their destructor.
class TDBC_ComputedRecordsManager
{
public:
    static constexpr int kListCapacity = 1024;
    static constexpr quint32 kRecomputeWaitMsecs = 1000;

    TDBC_ComputedRecordsManager(
        TDBC_ComputedBase *AParentDBC, const QString &ADeletedFieldName, const QString &AIdentityFieldName);
    virtual ~TDBC_ComputedRecordsManager();
    TDBC_ComputedRecordsManager(const TDBC_ComputedRecordsManager &) = delete;
    TDBC_ComputedRecordsManager &operator=(const TDBC_ComputedRecordsManager &) = delete;

    /// Queues the id for recomputation (once however often it is asked) and wakes the worker. Any thread.
    void Recompute(qint64 AEntityID);
    bool HasRecord(qint64 AEntityID) const;
    void BeginLoadingFromCache();
    void EndLoadingFromCache();
    /// The cached record, or an empty handle; a missing id is collected for the batch or requested once.
    TDBC_ComputedRecordHandle GetRecord(bool ALoadIfMissing, qint64 AEntityID);
    /// Announces the record in this process only: a ttUpdate of the controller's entity type with a copy
    /// of the record, never written to the change log.
    void NotifyRecordUpdated(TDBC_ComputedRecord *ARecord);

    /// The listener of the subscriptions and loads. Main thread.
    virtual void HandleDBCMT(const TDBC_MonitorTransaction &AMt) = 0;

    TDBC_ComputedBase *ParentDBC() const { return FParentDBC; }
    TDBC_Table &Records() { return *FRecords; }
    /// How many recompute batches have been handed to the controller (tests).
    int RecomputeBatchCount() const { return FRecomputeBatchCount.load(); }

protected:
    TDBC_MonitorListener Listener() { return TDBC_MonitorListener(this, &TDBC_ComputedRecordsManager::HandleDBCMT); }
    /// Stops the worker and every load and subscription of the manager; idempotent. Concrete managers
    /// call it first in their destructor, while their HandleDBCMT still exists.
    void Shutdown();
    /// The cached record of a delivered one: the record itself when the cache owns it, else the cached
    /// record of its id refreshed from it, else a new cached copy. Nullptr when the cached record was
    /// changed in place while this load was under way (see NoteCachedRecordChanged): the delivered record
    /// may be older than that change, so it is dropped and the id queued for recomputation. Cache lock
    /// held by the caller.
    TDBC_ComputedRecord *StoreLoadedRecord(TDBC_ComputedRecord *ARecord, qint64 AEntityID);
    /// Tells the manager that the cached record of the id was changed in place from a notification.
    void NoteCachedRecordChanged(qint64 AEntityID);

private:
    friend class TRecomputeThread;
    /// Main thread: takes the queue and loads its ids back through HandleDBCMT.
    void RunRecomputeBatch();
    bool HasQueuedRecomputations();

    std::unique_ptr<TDBC_Table> FRecords;
    TDBC_ComputedBase *FParentDBC;
    TStdUniqueIdList FLoadingEntityIDs {kListCapacity, true}; // guarded by the cache lock
    qint32 FLoadingLockCount = 0; // guarded by the cache lock
    bool FLoadingIfNotInCache = false; // guarded by the cache lock
    /// Requests under way per id, and the ids changed in place meanwhile. Guarded by the cache lock.
    QHash<qint64, int> FLoadsUnderWay;
    QSet<qint64> FChangedWhileLoading;
    void CountLoadsUnderWay(const TStdUniqueIdList &AEntityIDs);
    std::mutex FRecomputeLock;
    std::unique_ptr<TStdUniqueIdList> FRecomputeQueue; // guarded by FRecomputeLock
    TStdEvent FRecomputeSignal {false, false};
    std::unique_ptr<TStdThreadPool> FRecomputeThreadPool;
    std::atomic<int> FRecomputeBatchCount {0};
    bool FShutDown = false;
};

/// The worker of a records manager: waits until ids are queued, no workflow operation holds its mutex
/// and the broadcaster is idle, then hands the queue to the main thread.
class TRecomputeThread : public TStdPooledThread
{
public:
    TRecomputeThread(TStdThreadPool *AThreadPool, TDBC_ComputedRecordsManager *ARecordsManager);

protected:
    void Execute() override;

private:
    TDBC_ComputedRecordsManager *FRecordsManager;
};

/// The single-row loader of computed records: computes the row before it is delivered.
class TDBC_ComputedItemLoaderThread : public TDBC_ItemLoaderThread
{
public:
    using TDBC_ItemLoaderThread::TDBC_ItemLoaderThread;

protected:
    void PrepareLoadedRecord(TSQL_Record *ARecord) override;
};

/// The id-list loader of computed records: computes each row before it is delivered.
class TDBC_ComputedItemsLoaderThread : public TDBC_ItemsLoaderThread
{
public:
    using TDBC_ItemsLoaderThread::TDBC_ItemsLoaderThread;

protected:
    void PrepareLoadedRecord(TSQL_Record *ARecord) override;
};

} // namespace bcv
