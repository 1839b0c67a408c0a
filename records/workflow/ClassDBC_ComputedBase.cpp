/*
 * Delivers records whose values are computed after their row is read, either made on demand or
 * kept in a cache that lives while callers hold it open with BeginCaching and EndCaching. A
 * request goes to the cache first; a missing record is computed on the spot or loaded by a loader
 * thread, and StoreLoadedRecord merges the result into the cache. Changed ids are queued by
 * Recompute, and a background thread has them reloaded in batches. The controller's lock guards
 * the cache manager and its count, while the lock of the cache table guards the records and the
 * load bookkeeping.
 */
#include "records/workflow/ClassDBC_ComputedBase.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DBC_Monitor.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/AtomicMutexes.h"

namespace bcv {

namespace {

// Being noreturn, it lets the bool overrides below end without a return value.
[[noreturn]] void RaiseNotAllowed(const char *AOperation)
{
    throw Exception(QStringLiteral("TDBC_ComputedRecord.%1 is not allowed").arg(QLatin1String(AOperation)));
}

} // namespace

// ---- TDBC_ComputedRecord -------------------------------------------------------------------------

TSQL_SelectQueryBuilder TDBC_ComputedRecord::CreateSelectQueryBuilder() const
{
    // typeid on the object gives its run-time class, so the message names the descendant that
    // lacks the override.
    throw Exception(
        QStringLiteral("TDBC_ComputedRecord.CreateSelectQueryBuilder has not been overridden by descendant: ")
        + TDBC_BaseClass::ClassNameOfType(typeid(*this)));
}

void TDBC_ComputedRecord::NotifyDBC_Insert(void *)
{
    RaiseNotAllowed("NotifyDBC_Insert");
}

void TDBC_ComputedRecord::NotifyDBC_Update(void *)
{
    RaiseNotAllowed("NotifyDBC_Update");
}

void TDBC_ComputedRecord::NotifyDBC_Delete(void *)
{
    RaiseNotAllowed("NotifyDBC_Delete");
}

bool TDBC_ComputedRecord::NotifyDBC_Delete(void *, TStdPooledThread *)
{
    RaiseNotAllowed("NotifyDBC_Delete");
}

bool TDBC_ComputedRecord::NotifyDBC_Insert(void *, TStdPooledThread *)
{
    RaiseNotAllowed("NotifyDBC_Insert");
}

bool TDBC_ComputedRecord::NotifyDBC_Update(void *, TStdPooledThread *)
{
    RaiseNotAllowed("NotifyDBC_Update");
}

// ---- TDBC_ComputedRecordHandle -------------------------------------------------------------------

TDBC_ComputedRecordHandle TDBC_ComputedRecordHandle::Cached(TDBC_ComputedRecord *ARecord)
{
    // A null record gives an empty handle that holds no lock, so callers can test the handle
    // instead of the pointer.
    TDBC_ComputedRecordHandle handle;
    if (!ARecord)
        return handle;
    handle.FRecord = ARecord;
    // The lock taken here lasts until Release, so the cached record stays under its table's lock
    // for the life of the handle. A long-lived handle therefore blocks other threads that need the
    // table.
    if (const TSQL_Table *table = ARecord->SQL_Table()) {
        table->Lock();
        handle.FLockedTable = table;
    }
    return handle;
}

TDBC_ComputedRecordHandle TDBC_ComputedRecordHandle::Owned(std::unique_ptr<TDBC_ComputedRecord> ARecord)
{
    TDBC_ComputedRecordHandle handle;
    handle.FRecord = ARecord.release();
    // A null pointer is not marked as owned, which makes the handle the same as an empty one.
    handle.FOwnsRecord = handle.FRecord != nullptr;
    return handle;
}

// The source is emptied as its fields are taken; otherwise both destructors would unlock the table
// or delete the record.
TDBC_ComputedRecordHandle::TDBC_ComputedRecordHandle(TDBC_ComputedRecordHandle &&AOther) noexcept
    : FRecord(std::exchange(AOther.FRecord, nullptr)),
      FLockedTable(std::exchange(AOther.FLockedTable, nullptr)),
      FOwnsRecord(std::exchange(AOther.FOwnsRecord, false))
{ }

TDBC_ComputedRecordHandle &TDBC_ComputedRecordHandle::operator=(TDBC_ComputedRecordHandle &&AOther) noexcept
{
    // Without the self check, Release would drop the very record that is about to be taken over.
    // For another source, Release first gives up the lock or record held so far.
    if (this != &AOther) {
        Release();
        FRecord = std::exchange(AOther.FRecord, nullptr);
        FLockedTable = std::exchange(AOther.FLockedTable, nullptr);
        FOwnsRecord = std::exchange(AOther.FOwnsRecord, false);
    }
    return *this;
}

TDBC_ComputedRecordHandle::~TDBC_ComputedRecordHandle()
{
    Release();
}

// A handle from Cached has at most a lock, and one from Owned at most a record to delete. Clearing
// the fields makes a repeated call, such as the destructor's after a move, do nothing.
void TDBC_ComputedRecordHandle::Release() noexcept
{
    if (FLockedTable)
        FLockedTable->Unlock();
    if (FOwnsRecord)
        delete FRecord;
    FRecord = nullptr;
    FLockedTable = nullptr;
    FOwnsRecord = false;
}

// ---- TDBC_ComputedBase ---------------------------------------------------------------------------

TDBC_ComputedBase::TDBC_ComputedBase(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType)
    : TDBC_Base(ADBC_Factory, AEntityType)
{ }

TDBC_ComputedBase::~TDBC_ComputedBase()
{
    // Declared outside the block, the manager is destroyed after the lock is released but still
    // inside the destructor body, while the base part it uses to unsubscribe exists.
    std::unique_ptr<TDBC_ComputedRecordsManager> manager;
    {
        std::lock_guard guard(FRecordsManagerLock);
        manager = std::move(FRecordsManager);
        FCachingLockCount = 0;
    }
}

bool TDBC_ComputedBase::IsCaching() const
{
    std::lock_guard guard(FRecordsManagerLock);
    return FCachingLockCount > 0 && FRecordsManager;
}

bool TDBC_ComputedBase::HasRecord(qint64 AEntityID) const
{
    std::lock_guard guard(FRecordsManagerLock);
    return FCachingLockCount > 0 && FRecordsManager && FRecordsManager->HasRecord(AEntityID);
}

void TDBC_ComputedBase::BeginCaching(const TRecordsManagerCreator &ACreator, const TRecordsManagerHandler &AHandler)
{
    std::lock_guard guard(FRecordsManagerLock);
    // Only the first holder creates the manager; later calls share it and ignore their ACreator.
    // Two calls give a count of 2, so the first EndCaching leaves the cache in place and the
    // second frees it.
    if (FCachingLockCount == 0 || !FRecordsManager) {
        FRecordsManager = ACreator();
        if (!FRecordsManager)
            throw Exception(QStringLiteral("No records manager for ") + ClassName());
    }
    if (AHandler)
        AHandler(*FRecordsManager);
    // Counted last, so an exception from the creator or the handler leaves the count as it was and
    // needs no matching EndCaching.
    ++FCachingLockCount;
}

void TDBC_ComputedBase::EndCaching(const TRecordsManagerHandler &AHandler)
{
    std::unique_ptr<TDBC_ComputedRecordsManager> freed;
    {
        std::lock_guard guard(FRecordsManagerLock);
        // A surplus call is ignored, which also covers holders whose cache was already dropped by
        // Clear.
        if (FCachingLockCount <= 0)
            return;
        // The handler runs before the count drops, so even the last holder still gets the manager
        // to undo what it set up.
        if (AHandler && FRecordsManager)
            AHandler(*FRecordsManager);
        if (--FCachingLockCount == 0)
            freed = std::move(FRecordsManager);
    }
    // Freed outside the lock: stopping the manager serves the main thread's queue, whose calls may ask
    // this controller for records.
}

void TDBC_ComputedBase::BeginLoadingFromCache()
{
    std::lock_guard guard(FRecordsManagerLock);
    // Without a cache there is nothing to collect, and the call does nothing. If the manager is
    // replaced before the matching end call, the new one finds its own count at 0 and ignores that
    // call.
    if (FCachingLockCount > 0 && FRecordsManager)
        FRecordsManager->BeginLoadingFromCache();
}

void TDBC_ComputedBase::EndLoadingFromCache()
{
    std::lock_guard guard(FRecordsManagerLock);
    if (FCachingLockCount > 0 && FRecordsManager)
        FRecordsManager->EndLoadingFromCache();
}

TDBC_ComputedRecordHandle TDBC_ComputedBase::GetRecord(bool ALoadIfNotInCache, qint64 AEntityID)
{
    {
        std::lock_guard guard(FRecordsManagerLock);
        if (FCachingLockCount > 0 && FRecordsManager) {
            // The flag is inverted on purpose. A caller that wants the record now only looks in
            // the cache and, on a miss, has it computed below. A caller that does not want to wait
            // gets an empty handle, while the manager may start a background load. This lock is
            // entered again on the same thread when that load passes through SendToListener.
            TDBC_ComputedRecordHandle handle = FRecordsManager->GetRecord(!ALoadIfNotInCache, AEntityID);
            if (handle || !ALoadIfNotInCache)
                return handle;
        }
    }
    // Reached on a cache miss with ALoadIfNotInCache set, and with either value when no cache is
    // active. The record is then read on the calling thread and belongs to the handle, not to a
    // table.
    return TDBC_ComputedRecordHandle::Owned(CreateComputedRecord(AEntityID, !IsComputedWithoutQuery(AEntityID)));
}

std::unique_ptr<TDBC_ComputedRecord> TDBC_ComputedBase::CreateComputedRecord(qint64 AEntityID, bool ASelect)
{
    std::unique_ptr<TDBC_Record> created = CreateDatabaseRecord();
    // The first pointer keeps ownership until the cast has succeeded, so a record of the wrong
    // class is freed when the exception leaves.
    auto *computed = dynamic_cast<TDBC_ComputedRecord *>(created.get());
    if (!computed)
        throw Exception(QStringLiteral("Invalid class typecast"));
    std::unique_ptr<TDBC_ComputedRecord> record(computed);
    created.release();
    // The order matters: the id identifies the row to select, and Compute has to see the selected
    // values. Without a select it works from the id alone.
    record->SetIdentityValue(AEntityID);
    if (ASelect)
        record->ExecSelect();
    record->Compute();
    return record;
}

void TDBC_ComputedBase::SendItemToListener(
    const TDBC_MonitorListener &AListener, const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    // Id 0 stands for a blank record, sent without a query.
    SendComputedBlankRecords(AListener, {0}, AOnFinishHandler, ASkipStartFinishLoading);
}

void TDBC_ComputedBase::SendComputedBlankRecords(const TDBC_MonitorListener &AListener, const QList<qint64> &AEntityIDs,
    const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    // The record is made first, so that a controller that cannot make one raises before any event.
    std::unique_ptr<TDBC_ComputedRecord> record = CreateComputedRecord(0, false);
    // One transaction and one record serve all the events, so a listener that keeps an item must
    // copy it. For ids 3 and 4 it receives start, item 3, item 4 and finish.
    TDBC_MonitorTransaction mt;
    mt.Init(FEntityType, 0, const_cast<void *>(AListener.Object()), this, 0, false);
    const auto frame = [&](TDBC_TransactionType AType) {
        // The item events have used the same transaction, so the id is set back to 0 for the start
        // and finish events.
        mt.EntityID = 0;
        mt.SetType(AType, nullptr);
        RunListenerCall([&] { AListener(mt); });
    };
    if (!ASkipStartFinishLoading)
        frame(ttLoadStart);
    for (qint64 id : AEntityIDs)
        RunListenerCall([&] {
            // Compute runs again for each id because the record still holds the values of the one
            // before.
            record->SetIdentityValue(id);
            record->Compute();
            mt.SetType(ttLoadItem, record.get());
            AListener(mt);
        });
    if (!ASkipStartFinishLoading)
        frame(ttLoadFinish);
    if (AOnFinishHandler)
        RunListenerCall(AOnFinishHandler);
}

void TDBC_ComputedBase::SendToListener(const TDBC_MonitorListener &AListener, qint64 AEntityID,
    const QStringList &ASelectableFields, const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    if (AEntityID == 0) {
        SendItemToListener(AListener, AOnFinishHandler, ASkipStartFinishLoading);
        return;
    }
    // The handle is empty only when a cache is active and lacks the record; without a cache the
    // record is computed right here. It lives to the end of the block, so a cached record's table
    // stays locked during the listener calls and the finish handler.
    if (TDBC_ComputedRecordHandle handle = GetRecord(false, AEntityID)) {
        TDBC_MonitorTransaction mt;
        mt.Init(FEntityType, AEntityID, const_cast<void *>(AListener.Object()), this, 0, false);
        const auto send = [&](TDBC_TransactionType AType, TSQL_Record *ARecord) {
            mt.SetType(AType, ARecord);
            if (!ARecord)
                mt.EntityID = AEntityID;
            RunListenerCall([&] { AListener(mt); });
        };
        if (!ASkipStartFinishLoading)
            send(ttLoadStart, nullptr);
        send(ttLoadItem, handle.Record());
        if (!ASkipStartFinishLoading)
            send(ttLoadFinish, nullptr);
        if (AOnFinishHandler)
            RunListenerCall(AOnFinishHandler);
        return;
    }
    // The record is not cached yet, so a loader thread reads it and sends the events later.
    FSubscribers->Subscribe(AListener, false, [&](TStdThreadPool *APool) {
        return new TDBC_ComputedItemLoaderThread(
            APool, AEntityID, ASelectableFields, AOnFinishHandler, ASkipStartFinishLoading);
    });
}

void TDBC_ComputedBase::SendToListener(const TDBC_MonitorListener &AListener,
    std::unique_ptr<TStdUniqueIdList> AEntityIDs, bool AIsLoader, const QStringList &ASelectableFields,
    const QString &AOrderCondition, const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    if (!HasEntityIDsToSend(AEntityIDs, AListener, AOnFinishHandler, ASkipStartFinishLoading))
        return;
    auto ids = std::make_shared<std::unique_ptr<TStdUniqueIdList>>(std::move(AEntityIDs));
    // The lambda refers to local variables and moves the id list out, so it has to run before
    // Subscribe returns, and a second run would pass on a null list.
    FSubscribers->Subscribe(AListener, AIsLoader, [&](TStdThreadPool *APool) {
        return new TDBC_ComputedItemsLoaderThread(
            APool, std::move(*ids), ASelectableFields, AOrderCondition, AOnFinishHandler, ASkipStartFinishLoading);
    });
}

void TDBC_ComputedBase::Clear()
{
    TDBC_Base::Clear();
    // Declared before the guard, so it is destroyed after it: the manager shuts down with the lock
    // already released. With the count at 0, outstanding EndCaching calls do nothing and the next
    // BeginCaching creates a new manager.
    std::unique_ptr<TDBC_ComputedRecordsManager> freed;
    std::lock_guard guard(FRecordsManagerLock);
    freed = std::move(FRecordsManager);
    FCachingLockCount = 0;
}

// ---- TDBC_ComputedRecordsManager -----------------------------------------------------------------

TDBC_ComputedRecordsManager::TDBC_ComputedRecordsManager(
    TDBC_ComputedBase *AParentDBC, const QString &ADeletedFieldName, const QString &AIdentityFieldName)
    : FParentDBC(AParentDBC), FRecomputeQueue(std::make_unique<TStdUniqueIdList>(kListCapacity, true))
{
    // A temporary record is created just to learn the table name. The table, the queue and the
    // pool must all exist before the thread starts, since it works on this object at once.
    const QString table = AParentDBC->CreateDatabaseRecord()->TableName();
    FRecords = std::make_unique<TDBC_Table>(AParentDBC, table, AIdentityFieldName, ADeletedFieldName, QString(), 0);
    FRecomputeThreadPool = std::make_unique<TStdThreadPool>(AParentDBC->DBC_Factory()->Synchronizer());
    (new TRecomputeThread(FRecomputeThreadPool.get(), this))->Resume();
}

TDBC_ComputedRecordsManager::~TDBC_ComputedRecordsManager()
{
    Shutdown();
}

void TDBC_ComputedRecordsManager::Shutdown()
{
    if (FShutDown)
        return;
    // Set first, so that no further single load or recompute batch starts. The recompute thread is
    // then ended before unsubscribing, since a batch begun later would subscribe this manager
    // again.
    FShutDown = true;
    FRecomputeThreadPool.reset();
    // Loads still running for the manager end here; their finish events reach HandleDBCMT.
    FParentDBC->Subscribers()->Unsubscribe(this);
    FParentDBC->DBC_Factory()->Unsubscribe(this);
}

// Only queues the id and wakes the thread. An id queued twice before the next batch is loaded
// once. The event is set after the lock is released, so the woken thread does not run into it.
void TDBC_ComputedRecordsManager::Recompute(qint64 AEntityID)
{
    {
        std::lock_guard guard(FRecomputeLock);
        FRecomputeQueue->TryAdd(AEntityID);
    }
    FRecomputeSignal.SetEvent();
}

bool TDBC_ComputedRecordsManager::HasQueuedRecomputations()
{
    std::lock_guard guard(FRecomputeLock);
    return FRecomputeQueue->Count() > 0;
}

void TDBC_ComputedRecordsManager::RunRecomputeBatch()
{
    std::unique_ptr<TStdUniqueIdList> batch;
    {
        std::lock_guard guard(FRecomputeLock);
        if (FShutDown || FRecomputeQueue->Count() == 0)
            return;
        // The whole queue is swapped for an empty one, so ids that arrive during the load go into
        // the next batch instead of being lost.
        batch = std::exchange(FRecomputeQueue, std::make_unique<TStdUniqueIdList>(kListCapacity, true));
    }
    ++FRecomputeBatchCount;
    {
        // Counted before the load is started, so that a change made from now on is noticed by
        // NoteCachedRecordChanged.
        TSQL_TableLock lock(*FRecords);
        CountLoadsUnderWay(*batch);
    }
    FParentDBC->SendToListener(Listener(), std::move(batch), false, {}, QString(), {}, false);
}

bool TDBC_ComputedRecordsManager::HasRecord(qint64 AEntityID) const
{
    TSQL_TableLock lock(*FRecords);
    return FRecords->HasRecordByEntityID(AEntityID);
}

void TDBC_ComputedRecordsManager::BeginLoadingFromCache()
{
    TSQL_TableLock lock(*FRecords);
    // Only the outermost call clears the list; a nested one must keep the ids already collected.
    if (FLoadingLockCount == 0)
        FLoadingEntityIDs.Clear();
    ++FLoadingLockCount;
}

void TDBC_ComputedRecordsManager::EndLoadingFromCache()
{
    std::unique_ptr<TStdUniqueIdList> batch;
    {
        TSQL_TableLock lock(*FRecords);
        if (FLoadingLockCount <= 0)
            return;
        // Only the outermost end call starts a load. Requests for 7, 9 and again 7 between the two
        // calls become one load of 7 and 9.
        if (--FLoadingLockCount > 0 || FLoadingEntityIDs.Count() == 0)
            return;
        batch = FLoadingEntityIDs.GetCopy();
        FLoadingEntityIDs.Clear();
        CountLoadsUnderWay(*batch);
    }
    // Sent after the table lock is released, so subscribing does not hold up readers of the cache.
    FParentDBC->SendToListener(Listener(), std::move(batch), true, {}, QString(), {}, false);
}

TDBC_ComputedRecordHandle TDBC_ComputedRecordsManager::GetRecord(bool ALoadIfMissing, qint64 AEntityID)
{
    TSQL_TableLock lock(*FRecords);
    auto *record = static_cast<TDBC_ComputedRecord *>(FRecords->FindRecordByEntityID(AEntityID));
    if (!record && ALoadIfMissing && !FShutDown) {
        // Between the begin and end calls a missing id is only collected. Otherwise it is loaded
        // at once, unless it is already listed, so repeated requests do not start parallel loads.
        if (FLoadingLockCount > 0) {
            FLoadingEntityIDs.TryAdd(AEntityID);
        } else if (!FLoadingIfNotInCache && FLoadingEntityIDs.TryAdd(AEntityID)) {
            // SendToListener first asks the controller for the record, which leads back into this
            // method. The flag makes that inner call return an empty handle, and the outer one
            // then goes on to the loader thread.
            FLoadingIfNotInCache = true;
            ++FLoadsUnderWay[AEntityID];
            try {
                FParentDBC->SendToListener(Listener(), AEntityID, QStringList(), {}, false);
            } catch (...) {
                // Left set after an exception, the flag would keep every later single load from
                // starting.
                FLoadingIfNotInCache = false;
                throw;
            }
            FLoadingIfNotInCache = false;
        }
    }
    // The handle takes its own lock before the local one ends, so the record is never unlocked in
    // between. The table lock must therefore allow nesting on one thread.
    return TDBC_ComputedRecordHandle::Cached(record);
}

void TDBC_ComputedRecordsManager::CountLoadsUnderWay(const TStdUniqueIdList &AEntityIDs)
{
    // A count instead of a mark, because an id can be in a batch and a single load at once.
    // Callers hold the table lock.
    AEntityIDs.ForEachKey([this](const qint64 &AID) { ++FLoadsUnderWay[AID]; });
}

void TDBC_ComputedRecordsManager::NoteCachedRecordChanged(qint64 AEntityID)
{
    TSQL_TableLock lock(*FRecords);
    // A change matters only while a load is under way, since a load started later reads the new
    // values anyway.
    if (FLoadsUnderWay.contains(AEntityID))
        FChangedWhileLoading.insert(AEntityID);
}

// Returns the cached record that now holds the values, or null if the loaded ones were discarded.
// It takes no lock itself, so the caller must hold the table lock that guards these maps.
TDBC_ComputedRecord *TDBC_ComputedRecordsManager::StoreLoadedRecord(TDBC_ComputedRecord *ARecord, qint64 AEntityID)
{
    // The event was served from the cache itself, so there is nothing to merge.
    if (ARecord->SQL_Table() == FRecords.get())
        return ARecord;
    const auto underWay = FLoadsUnderWay.find(AEntityID);
    // With two loads of an id under way, the first arrival leaves 1 and the second removes the
    // entry.
    if (underWay != FLoadsUnderWay.end() && --*underWay <= 0)
        FLoadsUnderWay.erase(underWay);
    auto *cached = static_cast<TDBC_ComputedRecord *>(FRecords->FindRecordByEntityID(AEntityID));
    // Removing the mark as it is tested lets the repeated load be stored, unless another change
    // comes in between.
    if (cached && FChangedWhileLoading.remove(AEntityID)) {
        // Read before the change that updated the cached record may have been written: read it again.
        Recompute(AEntityID);
        return nullptr;
    }
    if (cached) {
        // Updated in place, so pointers to the cached record remain valid.
        cached->CopyFrom(*ARecord);
        return cached;
    }
    // The loaded record stays with its sender, so the table gets a copy. The pointer to return is
    // taken before release hands the copy over.
    std::unique_ptr<TSQL_Record> copy = ARecord->GetCopy();
    auto *added = static_cast<TDBC_ComputedRecord *>(copy.get());
    FRecords->AddRecord(copy.release(), true);
    return added;
}

void TDBC_ComputedRecordsManager::NotifyRecordUpdated(TDBC_ComputedRecord *ARecord)
{
    const qint64 id = ARecord->GetIdentityValue();
    // The event carries a copy, so its receivers do not depend on the cached record, which may
    // change in the meantime.
    std::unique_ptr<TSQL_Record> copy = ARecord->GetCopy();
    FParentDBC->DBC_Monitor()->FireDBCMT(
        FParentDBC->EntityType(), id, ttUpdate, FParentDBC, copy.release(), FParentDBC, true, 0);
}

// ---- TRecomputeThread ----------------------------------------------------------------------------

TRecomputeThread::TRecomputeThread(TStdThreadPool *AThreadPool, TDBC_ComputedRecordsManager *ARecordsManager)
    : TStdPooledThread(AThreadPool), FRecordsManager(ARecordsManager)
{ }

void TRecomputeThread::Execute()
{
    TDBC_Factory *factory = FRecordsManager->ParentDBC()->DBC_Factory();
    TStdEvent *workflowIdle = &factory->AtomicMutexes()->FIdleSignal;
    TStdEvent *broadcasterIdle = &factory->DBC_Monitor()->BroadcasterIdleSignal();
    for (;;) {
        const TEventWaitResult result = WaitForAbortOrEvents(TDBC_ComputedRecordsManager::kRecomputeWaitMsecs,
            &FRecordsManager->FRecomputeSignal, workflowIdle, broadcasterIdle);
        if (result == ewrAbort || IsAborted())
            return;
        // A timeout starts no batch even if ids are waiting; they stay queued for a later pass. A
        // wake-up with an empty queue is passed over too.
        if (result == ewrTimeOut || !FRecordsManager->HasQueuedRecomputations())
            continue;
        TDBC_ComputedRecordsManager *manager = FRecordsManager;
        // The batch is started through Synchronize, so subscribing to the load does not happen on
        // this worker thread.
        Synchronize([manager] { manager->RunRecomputeBatch(); });
    }
}

// ---- Loader threads ------------------------------------------------------------------------------

void TDBC_ComputedItemLoaderThread::PrepareLoadedRecord(TSQL_Record *ARecord)
{
    // Rows read by a loader do not pass through CreateComputedRecord, so the computing that
    // follows its select is done here.
    if (auto *computed = dynamic_cast<TDBC_ComputedRecord *>(ARecord))
        computed->Compute();
}

void TDBC_ComputedItemsLoaderThread::PrepareLoadedRecord(TSQL_Record *ARecord)
{
    // The same step for lists, applied to each record; one of another class passes unchanged.
    if (auto *computed = dynamic_cast<TDBC_ComputedRecord *>(ARecord))
        computed->Compute();
}

} // namespace bcv
