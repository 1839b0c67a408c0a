/*
 * Keeps the rows of one table in memory and serves reads, listener deliveries and table loads from
 * there. Load starts a pooled thread that fills FRecords; readers wait on FLoadFinishedEvent and
 * raise if a load error was stored. Changes arrive two ways: polled transactions go through
 * ApplyDbcmtTransaction, and a row's own insert, update or delete writes to the database first and
 * then adjusts the cache. Both paths take the FRecords lock, and change ids decide whether a
 * polled version is too old to apply. Cache tables copy matching rows from memory unless an order
 * condition is given, which goes to the inherited load.
 */
#include "datacache/ClassDBC_CacheBase.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DBC_Monitor.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/StdThreadPool.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "sql/driver/ServingWait.h"

#include <QSet>

namespace bcv {

namespace {

/// Field values of a foreign-key condition and of a row agree: Null only with Null, numbers by value
/// whatever their width, anything else as the variant compares.
bool SameValue(const Variant &AKey, const Variant &AValue)
{
    // Null is settled before the other comparisons, so a Null key does not match 0 or an empty
    // text.
    if (AKey.IsNull() || AValue.IsNull())
        return AKey.IsNull() == AValue.IsNull();
    if (AKey == AValue)
        return true;
    // Covers numbers the variant itself holds unequal. If either side is a float both are compared
    // as doubles, so 2 matches 2.0; otherwise both are widened, so a 32-bit 5 matches a 64-bit 5
    // without a detour through double that could round large ids.
    if (AKey.IsNumeric() && AValue.IsNumeric())
        return AKey.IsFloat() || AValue.IsFloat() ? AKey.ToDouble() == AValue.ToDouble()
                                                  : AKey.ToInt64() == AValue.ToInt64();
    return false;
}

} // namespace

// ---- Load thread -------------------------------------------------------------------------------

class TDBC_CacheBase::TLoadThread : public TStdPooledThread
{
public:
    TLoadThread(TStdThreadPool *AThreadPool, TDBC_CacheBase *ADBC_CacheBase)
        : TStdPooledThread(AThreadPool), FDBC_CacheBase(ADBC_CacheBase)
    { }

protected:
    void Execute() override { FDBC_CacheBase->RunLoad(); }

private:
    // Borrowed, not owned: the cache's destructor waits for the pool's threads before its members
    // go away, so the pointer stays valid for the whole of Execute.
    TDBC_CacheBase *FDBC_CacheBase;
};

// ---- Cache -------------------------------------------------------------------------------------

TDBC_CacheBase::TDBC_CacheBase(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType, const QString &ATableName,
    const QString &AIdentityName, const QString &ADeletedFieldName)
    : TDBC_Base(ADBC_Factory, AEntityType), FRecords(this, ATableName, AIdentityName, ADeletedFieldName, QString(), 0)
{ }

TDBC_CacheBase::~TDBC_CacheBase()
{
    RunReportingErrors(QStringLiteral("Cached controller ") + ClassName(), [this] {
        // Must come before the table is cleared, since a load still running writes into FRecords
        // and uses this object.
        FThreadPool->WaitForThreads(); // the load thread among them
        TSQL_TableLock lock(FRecords);
        FRecords.Clear();
    });
}

bool TDBC_CacheBase::IsSupported() const
{
    // A minimum of 0 means no requirement. With a minimum of 12, a database at version 11 is
    // unsupported and one at 12 is supported.
    return FMinimumTablesVersionDB == 0 || TablesVersionDB() >= FMinimumTablesVersionDB;
}

void TDBC_CacheBase::Load()
{
    // Waits for a load already under way and drops its rows and error, so two loads do not fill
    // the table at once.
    Clear();
    // The finished event is not reset on this path, so for an unsupported table readers go
    // straight on and find no rows and no error.
    if (!IsSupported()) {
        CreateDatabaseRecord(); // fixes the index fields
        return;
    }
    // Has to happen before the thread is started. Reset afterwards, it could wipe out the signal
    // of a quick load and leave readers waiting until they time out.
    FLoadFinishedEvent.ResetEvent();
    try {
        CreateDatabaseRecord();
        (new TLoadThread(FThreadPool.get(), this))->Resume();
    } catch (...) {
        {
            std::lock_guard guard(FLoadErrorLock);
            FLoadError = ExceptionMessage(std::current_exception());
        }
        // No thread will signal the event if the start failed, so it is set here. The error is
        // stored first, so a reader released by the event finds it and raises instead of taking
        // the table for an empty one.
        FLoadFinishedEvent.SetEvent();
        throw;
    }
}

void TDBC_CacheBase::RunLoad()
{
    // Lets LoadRecords call methods that wait for the load: WaitForLoadingToComplete recognises
    // this thread and returns at once instead of waiting for itself.
    FLoadingThreadID = GetCurrentThreadID();
    std::exception_ptr failure;
    try {
        TSQL_QueryPtr query = FDBC_Factory->CreateQuery();
        LoadRecords(*query);
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception is kept and handled outside the catch block, so clean-up, error text and
    // report run in a fixed order before the event is set.
    if (failure) {
        // Rows read before the failure are dropped: log-in and permission rules must never trust a
        // partial table.
        RunReportingErrors(QStringLiteral("Cached controller ") + ClassName(), [this] {
            TSQL_TableLock lock(FRecords);
            FRecords.Clear();
        });
        const QString message = ExceptionMessage(failure);
        {
            std::lock_guard guard(FLoadErrorLock);
            // An empty text would read as success, because WaitForLoadedRecords and the change log
            // test the error for emptiness.
            FLoadError = message.isEmpty() ? QStringLiteral("unknown error") : message;
        }
        ReportThreadError(QStringLiteral("Loading the cached data of ") + ClassName(), failure);
    }
    FLoadingThreadID = 0;
    // Comes last: whoever is released by it may read the rows and the error straight away, so both
    // must be final by now.
    FLoadFinishedEvent.SetEvent();
}

void TDBC_CacheBase::LoadRecords(TSQL_Query &AQuery)
{
    FRecords.Load(AQuery);
}

void TDBC_CacheBase::Clear()
{
    // Done before the table is locked, because a failing load takes the same lock to drop its
    // rows; waiting with the lock held would block both threads.
    WaitForLoadingToComplete();
    TDBC_Base::Clear();
    {
        std::lock_guard guard(FLoadErrorLock);
        FLoadError.clear();
    }
    TSQL_TableLock lock(FRecords);
    FRecords.Clear();
    // Frees the rows NotifyDBC_Delete set aside, so a pointer to such a row must not be kept
    // beyond this call.
    FRetiredRecords.clear();
}

void TDBC_CacheBase::WaitForLoadingToComplete() const
{
    if (FLoadFinishedEvent.IsSet() || FLoadingThreadID.load() == GetCurrentThreadID())
        return;
    // A false result means the event was not set within FLoadWaitMsecs. This is raised as a
    // timeout and is not stored as a load error, so a later call can still succeed once the thread
    // finishes.
    if (!WaitForEventServing(FLoadFinishedEvent, quint32(FLoadWaitMsecs.load())))
        throw Exception(QStringLiteral("Timed out waiting for the cached data of %1 to load. Try again in a moment; "
                                       "if it keeps happening, reconnect to the database.")
                            .arg(ClassName()));
}

QString TDBC_CacheBase::LoadError() const
{
    std::lock_guard guard(FLoadErrorLock);
    return FLoadError;
}

// Stricter than WaitForLoadingToComplete, which also returns after a failed load. Readers of rows
// use this one, so that a table emptied by a failure is not mistaken for one without rows.
void TDBC_CacheBase::WaitForLoadedRecords() const
{
    WaitForLoadingToComplete();
    const QString error = LoadError();
    // The closing full stop is added when the stored text lacks one, so that the advice after it
    // starts a new sentence: "disk full" becomes "disk full.".
    if (!error.isEmpty())
        throw Exception(QStringLiteral("The cached data of %1 could not be loaded: %2 Reconnect to the database or "
                                       "reload the data to try again.")
                            .arg(ClassName(), error.endsWith(QLatin1Char('.')) ? error : error + QLatin1Char('.')));
}

int TDBC_CacheBase::GetRecordCount() const
{
    WaitForLoadedRecords();
    TSQL_TableLock lock(FRecords);
    return FRecords.GetCount();
}

QList<qint64> TDBC_CacheBase::FindRecordsWithTextFieldValue(int AFieldIndex, const QString &AFieldValue) const
{
    return FRecords.FindRecordsWithTextFieldValue(AFieldIndex, AFieldValue);
}

// On success the row is returned with the table still locked, and the caller must unlock it when
// done. A null result means the id is not cached and the lock has already been released, so the
// caller must not unlock again.
TSQL_Record *TDBC_CacheBase::LockRecord(qint64 AID) const
{
    WaitForLoadedRecords();
    FRecords.Lock();
    TSQL_Record *record = FRecords.FindRecordByEntityID(AID);
    if (!record)
        FRecords.Unlock();
    return record;
}

// Returns true when the handler asked to stop. The read-only walk goes straight over the table, so
// its handler must not add or remove rows; the other mode allows that at the cost of a lookup by
// id for each row.
bool TDBC_CacheBase::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    WaitForLoadedRecords();
    bool stop = false;
    try {
        if (AIsIteratorReadOnly) {
            FRecords.Iterate(TSQL_Table::fAll, [&](TSQL_Record *ARecord, bool &AStop) {
                AIterateHandler(ARecord, stop);
                AStop = stop;
            });
            return stop;
        }
        // The handler may add, change and remove rows, and a removal moves the last row into the gap, so
        // positions are not stable: walk the ids present at the start and find each one again by its id.
        QList<qint64> ids;
        {
            TSQL_TableLock lock(FRecords);
            ids.reserve(FRecords.GetCount());
            for (int index = 0; index < FRecords.GetCount(); ++index)
                ids.append(FRecords.GetItem(index)->GetIdentityValue());
        }
        // Keeps an id that appears twice in the snapshot from being handled twice: with 7, 9, 7
        // the second 7 is skipped.
        QSet<qint64> visited;
        visited.reserve(qsizetype(ids.size()));
        for (qint64 id : std::as_const(ids)) {
            // Locked anew for each row, so other threads can get in between two rows. A row
            // removed in such a gap is no longer found and is skipped; one added after the
            // snapshot is not visited.
            TSQL_TableLock lock(FRecords);
            TSQL_Record *record = FRecords.FindRecordByEntityID(id);
            if (!record || visited.contains(id))
                continue;
            visited.insert(id);
            AIterateHandler(record, stop);
            if (stop)
                break;
        }
    } catch (...) { }
    return stop;
}

void TDBC_CacheBase::ForEach(TSQL_Table::TRecordFilter ARecordFilter, const TForEachHandler &AForEachHandler)
{
    WaitForLoadedRecords();
    try {
        // One lock spans both passes, so the count given to the handler matches the rows that
        // follow. With three matches it sees indexes 0, 1 and 2, each with a count of 3; with none
        // it is not called.
        TSQL_TableLock lock(FRecords);
        int count = 0;
        FRecords.ForEach(ARecordFilter, [&](TSQL_Record *) { ++count; });
        if (count == 0)
            return;
        int index = 0;
        FRecords.ForEach(ARecordFilter, [&](TSQL_Record *ARecord) { AForEachHandler(ARecord, index++, count); });
    } catch (...) { }
}

void TDBC_CacheBase::SendToConsumer_Counter(const TDBC_ValueConsumer &AConsumer, const TFilterFunction &AFilterFunction)
{
    if (AConsumer.IsEmpty())
        return;
    WaitForLoadedRecords();
    int count = 0;
    {
        TSQL_TableLock lock(FRecords);
        if (!AFilterFunction)
            count = FRecords.GetCount();
        else
            FRecords.ForEach(TSQL_Table::fAll, [&](TSQL_Record *ARecord) {
                if (AFilterFunction(ARecord))
                    ++count;
            });
    }
    // Called after the lock is released, so a slow consumer does not hold up other users of the
    // table.
    RunListenerCall([&] { AConsumer(Variant(qint32(count))); });
}

// ---- Deliveries from memory --------------------------------------------------------------------

void TDBC_CacheBase::SendFrame(
    const TDBC_MonitorListener &AListener, TDBC_MonitorTransaction &AMt, TDBC_TransactionType AType)
{
    // Start and finish frames concern no row, so the ids left in the reused transaction by the
    // last item are cleared.
    AMt.EntityID = 0;
    AMt.DbcmtID = 0;
    AMt.SetType(AType, nullptr);
    RunListenerCall([&] { AListener(AMt); });
}

void TDBC_CacheBase::SendItem(const TDBC_MonitorListener &AListener, TDBC_MonitorTransaction &AMt, TSQL_Record *ARecord)
{
    const auto *row = dynamic_cast<const TDBC_Record *>(ARecord);
    AMt.SetType(ttLoadItem, ARecord);
    AMt.DbcmtID = row ? row->DbcmtId() : 0;
    // While polling, the listener's subscription is given the change id of this version before the
    // listener is called.
    if (FIsPolling.load() && FDBC_Monitor->IsPolling())
        FDBC_Monitor->Subscribers().UpdateDbcmtId(AListener, FEntityType, AMt.EntityID, AMt.DbcmtID);
    RunListenerCall([&] { AListener(AMt); });
}

void TDBC_CacheBase::SendToListener(const TDBC_MonitorListener &AListener, const TFilterFunction &AFilterFunction,
    const TDBC_OnFinishHandler &AOnFinishHandler)
{
    if (AListener.IsEmpty())
        return;
    WaitForLoadedRecords();
    TDBC_MonitorTransaction mt;
    // One transaction object serves the whole delivery: SendFrame and SendItem refill it for each
    // call, so a listener should copy what it needs to keep.
    mt.Init(FEntityType, 0, const_cast<void *>(AListener.Object()), this, 0, false);
    SendFrame(AListener, mt, ttLoadStart);
    {
        TSQL_TableLock lock(FRecords);
        FRecords.ForEach(TSQL_Table::fAll, [&](TSQL_Record *ARecord) {
            // A filter that raises holds that row back; like a failing listener it costs only that call.
            bool passes = !AFilterFunction;
            if (AFilterFunction)
                RunListenerCall([&] { passes = AFilterFunction(ARecord); });
            if (passes)
                SendItem(AListener, mt, ARecord);
        });
    }
    SendFrame(AListener, mt, ttLoadFinish);
    if (AOnFinishHandler)
        RunListenerCall(AOnFinishHandler);
}

void TDBC_CacheBase::SendToListener(const TDBC_MonitorListener &AListener, qint64 AEntityID,
    const QStringList &ASelectableFields, const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    // Id 0 names no cached row and takes a separate path, which does not wait for the load.
    if (AEntityID == 0) {
        SendItemToListener(AListener, AOnFinishHandler, ASkipStartFinishLoading);
        return;
    }
    WaitForLoadedRecords();
    TDBC_MonitorTransaction mt;
    mt.Init(FEntityType, 0, const_cast<void *>(AListener.Object()), this, 0, false);
    if (!ASkipStartFinishLoading)
        SendFrame(AListener, mt, ttLoadStart);
    // The holder lives until SendItem has returned. If the id is not cached, the start and finish
    // frames are still sent with no item between them, and the finish handler still runs.
    if (IDBC_CacheRecord<TSQL_Record> holder = GetRecordHolder<TSQL_Record>(AEntityID))
        SendItem(AListener, mt, holder.GetRecord());
    if (!ASkipStartFinishLoading)
        SendFrame(AListener, mt, ttLoadFinish);
    if (AOnFinishHandler)
        RunListenerCall(AOnFinishHandler);
}

void TDBC_CacheBase::SendToListener(const TDBC_MonitorListener &AListener, std::unique_ptr<TStdUniqueIdList> AEntityIDs,
    bool AIsLoader, const QStringList &ASelectableFields, const QString &AOrderCondition,
    const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    if (!HasEntityIDsToSend(AEntityIDs, AListener, AOnFinishHandler, ASkipStartFinishLoading))
        return;
    WaitForLoadedRecords();
    TDBC_MonitorTransaction mt;
    mt.Init(FEntityType, 0, const_cast<void *>(AListener.Object()), this, 0, false);
    if (!ASkipStartFinishLoading)
        SendFrame(AListener, mt, ttLoadStart);
    // Walks the cache and tests each row against the id list, so rows arrive in cache order, not
    // list order, and ids that are not cached are passed over. The non-read-only walk lets a
    // listener change the table while it is being served.
    Iterate(false, [&](TSQL_Record *ARecord, bool &) {
        if (AEntityIDs->HasKey(ARecord->GetIdentityValue()))
            SendItem(AListener, mt, ARecord);
    });
    if (!ASkipStartFinishLoading)
        SendFrame(AListener, mt, ttLoadFinish);
    if (AOnFinishHandler)
        RunListenerCall(AOnFinishHandler);
}

// ---- The change log ----------------------------------------------------------------------------

void TDBC_CacheBase::StartPolling()
{
    StartPollingAs(true);
}

void TDBC_CacheBase::AddDbcmtTransactions()
{
    if (!FIsPolling.load())
        return;
    WaitForLoadingToComplete();
    // The plain wait is used above so that a failed load ends here quietly instead of raising; its
    // rows were dropped and there is nothing to register.
    if (!LoadError().isEmpty() || !FDBC_Monitor->IsPolling())
        return;
    TSQL_TableLock lock(FRecords);
    FRecords.ForEach(TSQL_Table::fAll, [&](TSQL_Record *ARecord) {
        const auto *row = dynamic_cast<const TDBC_Record *>(ARecord);
        const qint64 dbcmtId = row ? row->DbcmtId() : 0;
        // Registers the cache itself as the subscriber at the version it holds. Rows with change
        // id 0 have no version to report and are left out.
        if (dbcmtId != 0)
            FDBC_Monitor->Subscribers().UpdateDbcmtId(this, FEntityType, ARecord->GetIdentityValue(), dbcmtId);
    });
}

// Returns true when the cache changed and the transaction should go on to the listeners, false
// when there is nothing to tell them. The transaction is rewritten on the way to describe what
// happened to the cache, which can differ from what was polled.
bool TDBC_CacheBase::ApplyDbcmtTransaction(TDBC_MonitorTransaction &ATransaction)
{
    if (ATransaction.EntityID == 0)
        return false;
    // The delivery hands its own queued transaction, which this controller turns into the change the
    // listeners are to see.
    TDBC_MonitorTransaction &mt = ATransaction;
    // Frees the copy made for the previous removal, so the record pointer handed out with that
    // transaction is valid only until the next call that gets this far.
    FDeliveredCopy.reset();
    try {
        WaitForLoadingToComplete();
        if (!LoadError().isEmpty())
            return false; // reported when the load failed; its readers raise
        TSQL_TableLock lock(FRecords);
        TSQL_Record *cached = FRecords.FindRecordByEntityID(mt.EntityID);
        const auto dbcmtIdOf = [](const TSQL_Record *ARecord) {
            const auto *row = dynamic_cast<const TDBC_Record *>(ARecord);
            return row ? row->DbcmtId() : 0;
        };
        switch (mt.TransactionType) {
        case ttInsert:
        case ttUpdate: {
            TSQL_Record *polled = mt.DatabaseRecord;
            if (!polled)
                return false;
            if (cached) {
                // With version 120 cached, a polled 118 is dropped, while 120 or 121 is applied.
                if (dbcmtIdOf(polled) < dbcmtIdOf(cached))
                    return false; // the cache holds a newer version
                cached->CopyFrom(*polled);
                // The type follows the cache, not the log: a polled insert of a row already cached
                // is announced as an update, and an update of an unknown row as an insert.
                mt.TransactionType = ttUpdate;
            } else {
                FRecords.AddRecord(polled->GetCopy().release(), true);
                mt.TransactionType = ttInsert;
            }
            return true;
        }
        case ttDelete: {
            if (!cached)
                return false;
            // Either way the cached row ends up with the delete's change id, so an older insert or
            // update polled later fails the version test above when the row stays in the table as
            // deleted.
            if (mt.DatabaseRecord)
                cached->CopyFrom(*mt.DatabaseRecord);
            else if (auto *row = dynamic_cast<TDBC_Record *>(cached))
                row->SetDbcmtId(mt.DbcmtID);
            if (cached->HasDeletedField())
                cached->SetDeletedValue(true);
            // Without a deleted field the row leaves the table. Listeners still need its last
            // values, so a copy is taken first and put into the transaction before the cached row
            // is deleted.
            if (FRecords.DeletedFieldName().isEmpty()) {
                FDeliveredCopy = cached->GetCopy();
                mt.DatabaseRecord = FDeliveredCopy.get();
                FRecords.DeleteRecordByEntityID(mt.EntityID);
            }
            return true;
        }
        default:
            return false;
        }
    } catch (...) {
        ReportThreadError(
            QStringLiteral("Applying a change to the cached data of ") + ClassName(), std::current_exception());
        return false;
    }
}

// The caller must hold the table lock. Returns true only when the cache has taken ownership of
// ARecord itself; in the other cases the values were copied and the caller still owns its row.
bool TDBC_CacheBase::AddToCache(TSQL_Record *ARecord, bool AAdopt)
{
    const qint64 id = ARecord->GetIdentityValue();
    if (TSQL_Record *cached = FRecords.FindRecordByEntityID(id)) {
        // Already entered (by a polled change or an earlier write): keep one row per id.
        if (cached != ARecord)
            cached->CopyFrom(*ARecord);
        return false;
    }
    // A row that already belongs to a table cannot be adopted, as two owners would free it; it is
    // copied instead.
    if (AAdopt && !ARecord->SQL_Table()) {
        FRecords.AddRecord(ARecord, true);
        return true;
    }
    FRecords.AddRecord(ARecord->GetCopy().release(), true);
    return false;
}

// ---- Cached rows -------------------------------------------------------------------------------

std::unique_ptr<TSQL_Record> TDBC_CacheRecord::GetCopy() const
{
    return std::make_unique<TDBC_CacheRecord>(*this);
}

TDBC_CacheBase *TDBC_CacheRecord::Cache() const
{
    // Null when the row's controller is not a cache; WriteThrough then leaves everything to the
    // inherited write.
    return dynamic_cast<TDBC_CacheBase *>(FParentDBC);
}

// Returns the cache to update, or null when the caller should just return AResult: no cache, a
// failed write on a worker, or a cache whose load failed, where the database write stands but
// there is no table to maintain. AResult true leaves the row for the worker to free.
template<class W> TDBC_CacheBase *TDBC_CacheRecord::WriteThrough(TStdPooledThread *AThread, bool &AResult, W &&AWrite)
{
    TDBC_CacheBase *cache = Cache();
    if (!cache) {
        AResult = AWrite(AThread);
        return nullptr;
    }
    // The inherited write runs as on the caller's thread, so that a failing statement is seen here and
    // the cache is not changed for a write that never happened; on a worker the failure is then reported
    // as the inherited write would.
    try {
        // The load must be over before the write, or the loading thread could still be adding rows
        // when the cache is adjusted.
        cache->WaitForLoadingToComplete();
        AWrite(nullptr);
    } catch (...) {
        FWriteFailed = true; // nothing is announced
        if (!AThread)
            throw;
        ReportThreadError(QStringLiteral("Writing ") + TableName(), std::current_exception());
        AResult = true;
        return nullptr;
    }
    // The write ran with a null thread, so its own result does not reflect the worker; the answer
    // is derived from AThread instead.
    AResult = AThread != nullptr;
    return cache->LoadError().isEmpty() ? cache : nullptr;
}

void TDBC_CacheRecord::KeepNewerDbcmtId(TSQL_Record *ACached, qint64 AWrittenDbcmtId)
{
    auto *row = dynamic_cast<TDBC_Record *>(ACached);
    // With 40 cached and 45 written, both rows move to 45, and a polled 42 is then rejected by
    // ApplyDbcmtTransaction. An equal or lower written id changes neither row.
    if (row && AWrittenDbcmtId > row->DbcmtId()) {
        row->SetDbcmtId(AWrittenDbcmtId);
        SetDbcmtId(AWrittenDbcmtId);
    }
}

bool TDBC_CacheRecord::NotifyDBC_Insert(void *ABroadcaster, TStdPooledThread *AThread)
{
    bool result = false;
    TDBC_CacheBase *cache = WriteThrough(AThread, result,
        [&](TStdPooledThread *AWriteThread) { return TDBC_Record::NotifyDBC_Insert(ABroadcaster, AWriteThread); });
    if (!cache || GetIdentityValue() == 0)
        return result;
    TSQL_TableLock lock(cache->FRecords);
    // The row is the cached one itself, so nothing needs copying, and false keeps a worker from
    // freeing a row the table owns.
    if (SQL_Table() == &cache->FRecords)
        return false;
    // Not adopted: the caller frees the row when it would have (a cached row of that id took its values).
    return cache->AddToCache(this, result) ? false : result;
}

bool TDBC_CacheRecord::NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread)
{
    bool result = false;
    TDBC_CacheBase *cache = WriteThrough(AThread, result,
        [&](TStdPooledThread *AWriteThread) { return TDBC_Record::NotifyDBC_Update(ABroadcaster, AWriteThread); });
    if (!cache)
        return result;
    TSQL_TableLock lock(cache->FRecords);
    if (SQL_Table() == &cache->FRecords)
        return false;
    const qint64 id = GetIdentityValue();
    // Only the modified fields are carried over, so the cached row keeps its values in the others.
    // If the row is not cached, it is not added.
    if (HasModified()) {
        if (TSQL_Record *cached = cache->FRecords.FindRecordByEntityID(id))
            cached->SyncModifiedFieldsFrom(*this);
        SetModified();
        return result;
    }
    // With no fields marked as modified the whole row replaces the cached one. Removing the old
    // row first lets AddToCache adopt or copy this row instead of merging into the old one.
    cache->FRecords.DeleteRecordByEntityID(id);
    return cache->AddToCache(this, result) ? false : result;
}

bool TDBC_CacheRecord::NotifyDBC_Delete(void *ABroadcaster, TStdPooledThread *AThread)
{
    bool result = false;
    TDBC_CacheBase *cache = WriteThrough(AThread, result,
        [&](TStdPooledThread *AWriteThread) { return TDBC_Record::NotifyDBC_Delete(ABroadcaster, AWriteThread); });
    if (!cache)
        return result;
    TSQL_TableLock lock(cache->FRecords);
    const bool softDelete = !cache->FRecords.DeletedFieldName().isEmpty();
    const qint64 id = GetIdentityValue();
    if (SQL_Table() == &cache->FRecords) {
        if (softDelete)
            return false;
        // The caller may still be inside a holder or a walk that hands this row out, and the public
        // write does not free the row on the caller's thread: the cache keeps it until it is cleared.
        cache->FRecords.RemoveRecordByEntityID(id);
        // On a worker the row, now out of the table, is handed back to be freed there. On the
        // caller's thread FRetiredRecords takes it over.
        if (AThread)
            return true;
        cache->FRetiredRecords.emplace_back(this);
        return false;
    }
    if (softDelete) {
        if (TSQL_Record *cached = cache->FRecords.FindRecordByEntityID(id)) {
            cached->SetDeletedValue(true);
            // The delete's change id: a change polled before it must not bring the row back.
            KeepNewerDbcmtId(cached, DbcmtId());
        }
    } else {
        cache->FRecords.DeleteRecordByEntityID(id);
    }
    return result;
}

// ---- Cache tables ------------------------------------------------------------------------------

TDBC_CacheTable::TDBC_CacheTable(TDBC_CacheBase *AParentDBC, const QString &ATableName, const QString &AIdentityName,
    const QString &ADeletedFieldName, const QString &AForeignKeyName, qint64 AForeignKeyValue)
    : TDBC_Table(AParentDBC, ATableName, AIdentityName, ADeletedFieldName, AForeignKeyName, AForeignKeyValue)
{ }

TDBC_CacheBase *TDBC_CacheTable::Cache() const
{
    // A static cast is enough because the constructor accepts only a TDBC_CacheBase as parent.
    return static_cast<TDBC_CacheBase *>(FParentDBC);
}

void TDBC_CacheTable::LoadTable(
    const QList<TIndexedVariant> &AForeignKeys, const QString &AOrderCondition, const QStringList &ANonSelectableFields)
{
    if (!AOrderCondition.isEmpty()) {
        TDBC_Table::LoadTable(AForeignKeys, AOrderCondition, ANonSelectableFields);
        return;
    }
    Cache()->Iterate(true, [&](TSQL_Record *ARecord, bool &) {
        // A row must match every key, so an empty key list copies all rows. A key index outside
        // the row's fields rules the row out, and the return skips just this row, not the rest of
        // the walk.
        for (const TIndexedVariant &key : AForeignKeys)
            if (key.Index < 0 || key.Index >= ARecord->GetFieldCount()
                || !SameValue(key.Value, ARecord->GetValueByIndex(key.Index)))
                return;
        // The table receives its own copies, so changing or freeing them does not touch the cached
        // rows.
        AddRecord(ARecord->GetCopy().release(), true);
    });
}

void TDBC_CacheTable::LoadTable(
    const TStdUniqueIdList &AIDs, const QString &AOrderCondition, const QStringList &ANonSelectableFields)
{
    if (!AOrderCondition.isEmpty()) {
        TDBC_Table::LoadTable(AIDs, AOrderCondition, ANonSelectableFields);
        return;
    }
    // Ids that are not in the cache add nothing, and rows come in cache order whatever the order
    // of the list.
    Cache()->Iterate(true, [&](TSQL_Record *ARecord, bool &) {
        if (AIDs.HasKey(ARecord->GetIdentityValue()))
            AddRecord(ARecord->GetCopy().release(), true);
    });
}

} // namespace bcv
