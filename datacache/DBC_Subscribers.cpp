/*
 * Loads rows and values on pooled worker threads and delivers them to the listener or consumer
 * that asked for them. The registry keeps one pool per listener or consumer; SubscribeEntry has
 * the caller's function create a worker, fills in its target and resumes it. The worker's Execute
 * runs the query and passes results over through Synchronize, reusing one transaction object for
 * its start, item and finish events. Removal takes entries out under FLock and waits for their
 * workers after releasing it, because deliveries can run during the wait.
 */
#include "datacache/DBC_Subscribers.h"

#include "datacache/ClassDBC_Base.h"
#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "sql/rows/SqlNames.h"

#include <algorithm>

namespace bcv {

namespace {

// Both callbacks are copied out under this lock and called after its release, so a callback may
// install another one without blocking on a mutex its own thread holds.
std::mutex GOwnerResolverLock;
TDBC_Subscribers::TOwnerResolver GOwnerResolver; // guarded by GOwnerResolverLock
TDBC_Subscribers::TLoadFailureHandler GLoadFailureHandler; // guarded by GOwnerResolverLock

/// Tells the installed handler (or the log) of a failed load; never throws.
void ReportLoadFailure(const void *AListenerObject, const QString &AMessage)
{
    TDBC_Subscribers::TLoadFailureHandler handler;
    {
        std::lock_guard guard(GOwnerResolverLock);
        handler = GLoadFailureHandler;
    }
    if (handler)
        RunListenerCall([&] { handler(AListenerObject, AMessage); });
    else
        qCWarning(lcDataCache).noquote() << QStringLiteral("Loading failed: %1").arg(AMessage);
}

/// Reads the row whose identity the record holds; false when there is none. Other failures pass on.
bool ReadRow(TSQL_Record &ARecord, TSQL_Query &AQuery)
{
    try {
        ARecord.ExecSelect(AQuery);
        return true;
    } catch (const EAbort &) {
        // An abort is passed on before the message test, so it never counts as a missing row.
        throw;
    } catch (const Exception &e) {
        // A missing row is recognised by this exact text alone. If the wording raised by
        // ExecSelect changes, a missing row turns into a failed load.
        if (e.Message() == QLatin1String("Query returned no rows"))
            return false;
        throw;
    }
}

/// ReadRow for a consumer, which has no finish event to carry a failure: other failures are logged and
/// answer false, as if the row were gone.
bool ReadRowOrLog(TSQL_Record &ARecord, TSQL_Query &AQuery)
{
    try {
        return ReadRow(ARecord, AQuery);
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        qCWarning(lcDataCache).noquote() << QStringLiteral("Reading row %1 of %2 failed: %3")
                                                .arg(ARecord.GetIdentityValue())
                                                .arg(ARecord.TableName(), e.Message());
        return false;
    }
}

/// "[TABLE].[IDENTITY]" of the row.
QString QualifiedIdentity(const TSQL_Record &ARecord)
{
    return BracketedSqlName(ARecord.TableName()) + QLatin1Char('.') + BracketedSqlName(ARecord.IdentityName());
}

} // namespace

// ---- Registry ----------------------------------------------------------------------------------

TDBC_Subscribers::TDBC_Subscribers(TDBC_Base *AParentDBC, int AEstimatedSubscriberCount)
    : FParentDBC(AParentDBC), FDBC_Factory(AParentDBC->DBC_Factory())
{
    // A negative estimate would become a huge size_t, so -1 or 0 reserves room for one entry.
    FSubscribers.reserve(size_t(std::max(AEstimatedSubscriberCount, 1)));
}

TDBC_Subscribers::TDBC_Subscribers(TDBC_Factory *ADBC_Factory, int AEstimatedSubscriberCount)
    : FDBC_Factory(ADBC_Factory)
{
    FSubscribers.reserve(size_t(std::max(AEstimatedSubscriberCount, 1)));
}

TDBC_Subscribers::~TDBC_Subscribers()
{
    // Workers keep a plain pointer to this registry, so they must have ended before its members
    // go. The wrapper is there because an exception leaving a destructor ends the program.
    RunReportingErrors(QStringLiteral("Listener registry"), [this] { Clear(); });
}

void TDBC_Subscribers::SetOwnerResolver(TOwnerResolver AResolver)
{
    std::lock_guard guard(GOwnerResolverLock);
    GOwnerResolver = std::move(AResolver);
}

TDBC_Subscribers::TLoadFailureHandler TDBC_Subscribers::SetLoadFailureHandler(TLoadFailureHandler AHandler)
{
    std::lock_guard guard(GOwnerResolverLock);
    // After the swap the parameter holds the previous handler, which the caller can put back
    // later.
    std::swap(GLoadFailureHandler, AHandler);
    return AHandler;
}

bool TDBC_Subscribers::IsOwnedBy(const void *AObject, const void *AOwner)
{
    // The walk begins with the object itself, so an object counts as its own owner. If the
    // resolver answers B for A and C for B, IsOwnedBy(A, C) compares A, B and C and succeeds on
    // the third pass. Without a resolver only identity counts, and a null object gives false.
    TOwnerResolver resolver;
    {
        std::lock_guard guard(GOwnerResolverLock);
        resolver = GOwnerResolver;
    }
    // The depth bound keeps a resolver that answers a cycle from hanging the walk.
    for (int depth = 0; AObject && depth < 64; ++depth) {
        if (AObject == AOwner)
            return true;
        if (!resolver)
            return false;
        AObject = resolver(AObject);
    }
    return false;
}

int TDBC_Subscribers::IndexOf(const TEntry &AKey) const
{
    // The key has either a listener or a consumer set, and that choice decides which field is
    // compared. Two methods of one object are therefore separate entries. Callers hold FLock, and
    // the index is valid only until they release it.
    for (size_t i = 0; i < FSubscribers.size(); ++i) {
        const TEntry &e = FSubscribers[i];
        if (AKey.Listener ? (e.Listener && e.Listener == AKey.Listener) : (e.Consumer && e.Consumer == AKey.Consumer))
            return int(i);
    }
    return -1;
}

void TDBC_Subscribers::Subscribe(
    const TDBC_MonitorListener &AListener, bool AIsLoader, const TThreadCreationFunc &AThreadCreator)
{
    TEntry key;
    key.Listener = AListener;
    SubscribeEntry(key, AIsLoader, AThreadCreator);
}

void TDBC_Subscribers::Subscribe(const TDBC_ValueConsumer &AConsumer, const TThreadCreationFunc &AThreadCreator)
{
    TEntry key;
    // Consumers are not loaders here: a second subscription of the same consumer leaves the
    // earlier load running and adds its worker to the same pool.
    key.Consumer = AConsumer;
    SubscribeEntry(key, false, AThreadCreator);
}

void TDBC_Subscribers::SubscribeEntry(const TEntry &AKey, bool AIsLoader, const TThreadCreationFunc &AThreadCreator)
{
    if (!AThreadCreator)
        return;
    // The shared pointer keeps the pool alive through the wait below, even if the entry is
    // unsubscribed meanwhile. That wait happens without FLock, so the registry can change and the
    // index found here must not be reused; the entry is looked up again afterwards.
    std::shared_ptr<TStdThreadPool> earlier;
    {
        std::lock_guard guard(FLock);
        const int index = IndexOf(AKey);
        if (index >= 0 && !FSubscribers[size_t(index)].Pool)
            FSubscribers.erase(FSubscribers.begin() + index);
        else if (index >= 0)
            earlier = FSubscribers[size_t(index)].Pool;
    }
    // A new load replaces the earlier one; the wait serves this thread, so the earlier load still ends
    // with its ttLoadFinish before the new one starts.
    if (earlier && AIsLoader)
        earlier->AbortAndWaitForThreads();
    // If the entry was removed during the wait, this may be the last reference, and the pool is
    // then destroyed here rather than under the lock.
    earlier.reset();

    std::shared_ptr<TStdThreadPool> pool; // dropped outside the lock when it is not kept
    TDBC_SubscriberThread *worker = nullptr;
    try {
        {
            std::lock_guard guard(FLock);
            const int index = IndexOf(AKey);
            const bool created = index < 0;
            // The pool's synchroniser belongs to this thread: every delivery to the requester runs here.
            pool = created ? std::make_shared<TStdThreadPool>(QStringLiteral("Listener"))
                           : FSubscribers[size_t(index)].Pool;
            worker = AThreadCreator(pool.get());
            // A null worker means there is nothing to run. As the entry is added further down, a
            // new requester is then not registered at all.
            if (!worker)
                return;
            // These fields must be complete before Resume, since Execute reads them on another
            // thread. FBroadcaster has to come before InitTransaction, which copies it into the
            // transaction.
            worker->FSubscribers = this;
            worker->FMethod = AKey.Listener;
            worker->FConsumer = AKey.Consumer;
            worker->FBroadcaster = const_cast<void *>(AKey.Object());
            worker->InitTransaction(FParentDBC);
            if (created)
                FSubscribers.push_back({AKey.Listener, AKey.Consumer, pool});
        }
        // Sent before the worker starts, so it precedes every row, but outside the lock.
        if (worker->SendsLoadStartOnSubscribe())
            worker->SendLoadStartEvent(false);
        TDBC_SubscriberThread *started = worker;
        // Cleared before the call, so that the catch block deletes only a worker that was not yet
        // handed to Resume.
        worker = nullptr;
        started->Resume();
    } catch (...) {
        delete worker; // never resumed
        std::shared_ptr<TStdThreadPool> removed;
        {
            std::lock_guard guard(FLock);
            const int index = IndexOf(AKey);
            // A failed subscription takes the whole entry with it, also one that existed before
            // this call, and the workers still in its pool are aborted.
            if (index >= 0) {
                removed = FSubscribers[size_t(index)].Pool;
                FSubscribers.erase(FSubscribers.begin() + index);
            }
        }
        if (removed)
            removed->AbortAndWaitForThreads();
        throw;
    }
}

std::shared_ptr<TStdThreadPool> TDBC_Subscribers::PoolOf(const TDBC_MonitorListener &AListener) const
{
    TEntry key;
    key.Listener = AListener;
    // The caller gets its own reference under the lock and can wait on the pool after release,
    // even when another thread erases the entry. An unknown listener gives null, and the waiting
    // methods then return at once.
    std::lock_guard guard(FLock);
    const int index = IndexOf(key);
    return index < 0 ? nullptr : FSubscribers[size_t(index)].Pool;
}

void TDBC_Subscribers::WaitForListener(const TDBC_MonitorListener &AListener)
{
    if (std::shared_ptr<TStdThreadPool> pool = PoolOf(AListener))
        pool->WaitForThreads();
}

void TDBC_Subscribers::AbortAndWaitForListener(const TDBC_MonitorListener &AListener)
{
    if (std::shared_ptr<TStdThreadPool> pool = PoolOf(AListener))
        pool->AbortAndWaitForThreads();
}

bool TDBC_Subscribers::IsWaitingForListener(const TDBC_MonitorListener &AListener)
{
    std::shared_ptr<TStdThreadPool> pool = PoolOf(AListener);
    // The entry outlives its finished loads, so having a pool is not enough; at least one worker
    // must still be in it.
    return pool && pool->GetChildThreadCount() > 0;
}

std::vector<std::shared_ptr<TStdThreadPool>> TDBC_Subscribers::PoolsOf(const void *AObject, bool ARemove)
{
    std::vector<std::shared_ptr<TStdThreadPool>> pools;
    std::lock_guard guard(FLock);
    // The first pass collects the entries of the object itself, the second those of objects it
    // owns, so its own loads are aborted first. IsOwnedBy is also true for the object itself; the
    // inequality test keeps the second pass from listing its pools twice when nothing is removed.
    // The owner resolver runs under FLock here.
    for (const bool owned : {false, true}) {
        for (size_t i = 0; i < FSubscribers.size();) {
            const void *object = FSubscribers[i].Object();
            const bool match = owned ? object != AObject && IsOwnedBy(object, AObject) : object == AObject;
            if (!match) {
                ++i;
                continue;
            }
            if (FSubscribers[i].Pool)
                pools.push_back(FSubscribers[i].Pool);
            // After an erase the next entry has moved to index i, so i advances only when the
            // entry stays.
            if (ARemove)
                FSubscribers.erase(FSubscribers.begin() + qsizetype(i));
            else
                ++i;
        }
    }
    return pools;
}

void TDBC_Subscribers::AbortAndWait(const std::vector<std::shared_ptr<TStdThreadPool>> &APools)
{
    for (const std::shared_ptr<TStdThreadPool> &pool : APools)
        pool->AbortAndWaitForThreads();
}

void TDBC_Subscribers::WaitForListener(const void *AObject)
{
    for (const std::shared_ptr<TStdThreadPool> &pool : PoolsOf(AObject, false))
        pool->WaitForThreads();
}

void TDBC_Subscribers::Unsubscribe(const void *AObject)
{
    // The entries are gone before the wait starts, so a subscription made during it gets a new
    // pool and is not aborted along with the old ones.
    AbortAndWait(PoolsOf(AObject, true));
}

void TDBC_Subscribers::Clear()
{
    // The swap empties the registry at once, and the local vector keeps the pools alive through
    // the waits. An entry added while these waits run is not touched by this call.
    std::vector<TEntry> entries;
    {
        std::lock_guard guard(FLock);
        entries.swap(FSubscribers);
    }
    for (const TEntry &entry : entries)
        if (entry.Pool)
            entry.Pool->AbortAndWaitForThreads();
}

int TDBC_Subscribers::Count() const
{
    std::lock_guard guard(FLock);
    return int(FSubscribers.size());
}

// ---- Worker base -------------------------------------------------------------------------------

TDBC_SubscriberThread::TDBC_SubscriberThread(
    TStdThreadPool *AThreadPool, TDBC_OnFinishHandler AOnFinishHandler, bool ASkipStartFinishLoading)
    : TStdPooledThread(AThreadPool),
      FOnFinishHandler(std::move(AOnFinishHandler)),
      FSkipStartFinishLoading(ASkipStartFinishLoading)
{ }

TDBC_Base *TDBC_SubscriberThread::ParentDBC() const
{
    return FSubscribers ? FSubscribers->ParentDBC() : nullptr;
}

void TDBC_SubscriberThread::InitTransaction(TDBC_Base *AParentDBC)
{
    // The entity ID starts at 0 and SendEvent sets it for each event. Without a parent controller
    // the entity type is etUnknown.
    FTransaction.Init(AParentDBC ? AParentDBC->EntityType() : etUnknown, 0, FBroadcaster, AParentDBC, 0, false);
}

void TDBC_SubscriberThread::SendEvent(
    TDBC_TransactionType ATransactionType, TSQL_Record *ADatabaseRecord, bool AWithDbcmtId, qint64 AEntityID)
{
    FTransaction.EntityID = AEntityID;
    FTransaction.TransactionType = ATransactionType;
    FTransaction.DatabaseRecord = ADatabaseRecord;
    TDBC_Base *controller = ParentDBC();
    // The monitor gets the row's version before the listener gets the row. Start and finish events
    // carry ID 0 and skip this. For row 12 read with version 340 the call passes 12 and 340; when
    // the version is not requested, or the record is no TDBC_Record, it passes 12 and 0.
    if (AEntityID != 0 && controller && controller->IsPolling() && controller->DBC_Monitor()->IsPolling()) {
        const auto *record = AWithDbcmtId ? dynamic_cast<const TDBC_Record *>(ADatabaseRecord) : nullptr;
        controller->DBC_Monitor()->Subscribers().UpdateDbcmtId(
            FMethod, controller->EntityType(), AEntityID, record ? record->DbcmtId() : 0);
    }
    RunListenerCall([this] { FMethod(FTransaction); });
    // The record belongs to the sender and may be reused or freed next, so the transaction must
    // not keep pointing to it.
    FTransaction.DatabaseRecord = nullptr;
}

void TDBC_SubscriberThread::SendValue(const Variant &AValue)
{
    RunListenerCall([&] { FConsumer(AValue); });
}

void TDBC_SubscriberThread::SendLoadStartEvent(bool ASynchronize)
{
    if (FSkipStartFinishLoading || !FMethod)
        return;
    // ASynchronize is false when the caller already runs on the receiving thread, as
    // SubscribeEntry does; the event is then sent directly.
    const TReferenceToProcedure send = [this] { SendEvent(ttLoadStart, nullptr, false, 0); };
    if (ASynchronize)
        Synchronize(send, true);
    else
        send();
}

void TDBC_SubscriberThread::SendLoadFinishEvent(bool ASynchronize, const std::exception_ptr &AFailure)
{
    // The event goes out at most once. Loaders rely on this: they send it together with the last
    // rows and call again at the end of Execute, where the second call does nothing unless the
    // first was not reached. A skipped finish event still lets the finish handler run.
    if (FLoadFinishSent || ((FSkipStartFinishLoading || !FMethod) && !FOnFinishHandler))
        return;
    // Set before the delivery, so a call made while the listener is still handling the event does
    // not send a second one.
    FLoadFinishSent = true;
    bool aborted = false;
    QString failure = AFailure ? ExceptionMessage(AFailure, &aborted) : QString();
    // A failure without a message is a failure all the same.
    if (AFailure && !aborted && failure.isEmpty())
        failure = QStringLiteral("The load failed for an unknown reason.");
    // The listener hears first, then the finish handler, then the failure report. An aborted load
    // takes the same path but with an empty LoadError and no report.
    const TReferenceToProcedure send = [this, failure, aborted] {
        const bool failed = !failure.isEmpty() && !aborted;
        if (!FSkipStartFinishLoading && FMethod) {
            FTransaction.LoadError = failed ? failure : QString();
            SendEvent(ttLoadFinish, nullptr, false, 0);
            FTransaction.LoadError.clear();
        }
        if (FOnFinishHandler)
            RunListenerCall(FOnFinishHandler);
        if (failed)
            ReportLoadFailure(FMethod ? FMethod.Object() : nullptr, failure);
    };
    if (ASynchronize)
        Synchronize(send, true);
    else
        send();
}

// ---- SQL loader --------------------------------------------------------------------------------

TDBC_SqlLoaderThread::TDBC_SqlLoaderThread(TStdThreadPool *AThreadPool, const TSQL_SelectQueryBuilder &ASqlQueryBuilder,
    std::unique_ptr<TSQL_Record> ARecord, TDBC_OnFinishHandler AOnFinishHandler)
    : TDBC_SubscriberThread(AThreadPool, std::move(AOnFinishHandler), false),
      FSqlQueryBuilder(ASqlQueryBuilder),
      FRecord(std::move(ARecord))
{ }

void TDBC_SqlLoaderThread::Execute()
{
    std::exception_ptr failure;
    try {
        TDBC_Factory *factory = FSubscribers->DBC_Factory();
        TSQL_QueryPtr query = factory->CreateQuery();
        TSQL_Parameters parameters;
        FSqlQueryBuilder.GetParameters(parameters);
        factory->sqlOpen(*query, parameters);
        // An abort during the open skips the fetch, yet the listener still gets its finish event.
        if (IsAborted()) {
            query->Close();
            SendLoadFinishEvent(true);
            return;
        }
        // The rows are fetched on the listener's thread, inside one call.
        const bool ran = Synchronize([&] {
            try {
                for (; !query->Eof(); query->Next()) {
                    if (IsAborted())
                        break;
                    if (!FRecord)
                        FRecord = ParentDBC()->CreateDatabaseRecord();
                    // One record serves all rows, so a field not set by this row's read would
                    // otherwise keep the value of the row before.
                    FRecord->SetAllValuesToNull();
                    FRecord->ReadFields(*query);
                    SendEvent(ttLoadItem, FRecord.get(), false, FRecord->GetIdentityValue());
                }
            } catch (...) {
                // The exception is kept rather than thrown through Synchronize, so the finish
                // event can carry it within the same call, directly after the last row. The worker
                // rethrows it at the end of Execute.
                failure = std::current_exception();
            }
            SendLoadFinishEvent(false, failure);
        });
        query->Close();
        // Synchronize did not run the block, so the finish event inside it was not sent and is
        // still due.
        if (!ran)
            SendLoadFinishEvent(true);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed load still ends for its listener, which learns of the failure; so does the error hook.
    SendLoadFinishEvent(true, failure);
    if (failure)
        std::rethrow_exception(failure);
}

// ---- Item loader -------------------------------------------------------------------------------

TDBC_ItemLoaderThread::TDBC_ItemLoaderThread(TStdThreadPool *AThreadPool, qint64 AEntityID,
    const QStringList &ASelectableFields, TDBC_OnFinishHandler AOnFinishHandler, bool ASkipStartFinishLoading)
    : TDBC_SubscriberThread(AThreadPool, std::move(AOnFinishHandler), ASkipStartFinishLoading),
      FEntityID(AEntityID),
      FSelectableFields(ASelectableFields)
{ }

void TDBC_ItemLoaderThread::Execute()
{
    std::exception_ptr failure;
    try {
        std::unique_ptr<TDBC_Record> record = ParentDBC()->CreateDatabaseRecord();
        record->SetIdentityValue(FEntityID);
        if (!FSelectableFields.isEmpty())
            record->SetOtherFieldsNonSelectable(FSelectableFields);
        TSQL_QueryPtr query = FSubscribers->DBC_Factory()->CreateQuery();
        // A missing row is no failure: no item is sent, and the call at the end of Execute sends a
        // finish event without an error text.
        if (ReadRow(*record, *query) && !IsAborted()) {
            const bool ran = Synchronize([&] {
                try {
                    PrepareLoadedRecord(record.get());
                    SendEvent(ttLoadItem, record.get(), true, record->GetIdentityValue());
                } catch (...) {
                    failure = std::current_exception();
                }
                SendLoadFinishEvent(false, failure);
            });
            if (!ran)
                SendLoadFinishEvent(true);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    SendLoadFinishEvent(true, failure);
    if (failure)
        std::rethrow_exception(failure);
}

// ---- Items loader ------------------------------------------------------------------------------

TDBC_ItemsLoaderThread::TDBC_ItemsLoaderThread(TStdThreadPool *AThreadPool,
    std::unique_ptr<TStdUniqueIdList> AEntityIDs, const QStringList &ASelectableFields, const QString &AOrderCondition,
    TDBC_OnFinishHandler AOnFinishHandler, bool ASkipStartFinishLoading)
    : TDBC_SubscriberThread(AThreadPool, std::move(AOnFinishHandler), ASkipStartFinishLoading),
      FEntityIDs(std::move(AEntityIDs)),
      FSelectableFields(ASelectableFields),
      FOrderCondition(AOrderCondition)
{ }

TDBC_ItemsLoaderThread::TDBC_ItemsLoaderThread(TStdThreadPool *AThreadPool, const QList<TIndexedVariant> &AForeignKeys,
    const QStringList &ASelectableFields, const QString &AOrderCondition, TDBC_OnFinishHandler AOnFinishHandler,
    bool ASkipStartFinishLoading)
    : TDBC_SubscriberThread(AThreadPool, std::move(AOnFinishHandler), ASkipStartFinishLoading),
      FForeignKeys(AForeignKeys),
      FSelectableFields(ASelectableFields),
      FOrderCondition(AOrderCondition)
{ }

TDBC_ItemsLoaderThread::~TDBC_ItemsLoaderThread() = default;

void TDBC_ItemsLoaderThread::Execute()
{
    // Returning here still ends the load for the listener, because BeforeDestruction sends the
    // finish event.
    if (IsAborted())
        return;
    try {
        TSQL_QueryPtr query = FSubscribers->DBC_Factory()->CreateQuery();
        std::unique_ptr<TDBC_Record> record = ParentDBC()->CreateDatabaseRecord();
        if (!FSelectableFields.isEmpty())
            record->SetOtherFieldsNonSelectable(FSelectableFields);
        // A row's version is only known when the whole row is read.
        const bool withDbcmtId = FSelectableFields.isEmpty();
        // The constructor used decides the path: one stores an ID list, the other foreign keys and
        // leaves the list null.
        if (FEntityIDs)
            LoadIds(*query, *record, withDbcmtId);
        else
            LoadForeignKeys(*query, *record, withDbcmtId);
    } catch (...) {
        // The finish event in BeforeDestruction tells the listener; the error hook hears of it too.
        FLoadFailure = std::current_exception();
        throw;
    }
}

void TDBC_ItemsLoaderThread::LoadIds(TSQL_Query &AQuery, TDBC_Record &ARecord, bool AWithDbcmtId)
{
    TDBC_Factory *factory = FSubscribers->DBC_Factory();
    // ID 0 is taken out of the list and answered without a query: the record, into which no row
    // has been read yet, is prepared and sent first. For the IDs 0, 5 and 9 the listener gets that
    // record, and only 5 and 9 go into the condition.
    if (FEntityIDs->TryDeleteByKey(0)) {
        Synchronize([&] {
            PrepareLoadedRecord(&ARecord);
            SendEvent(ttLoadItem, &ARecord, AWithDbcmtId, ARecord.GetIdentityValue());
        });
        if (IsAborted())
            return;
    }
    const QString identity = QualifiedIdentity(ARecord);
    const QString conditionTable = ARecord.CreateSelectQueryBuilder().TableName;
    // Each batch gets its own query and its own delivery. After an abort the remaining batches
    // return at once without touching the database.
    FEntityIDs->Batch(kBatchCount, [&](const TStdUniqueIdList &ABatch) {
        if (IsAborted())
            return;
        TSQL_WhereQueryBuilder where;
        // A row whose SELECT names its rows otherwise (a common table expression) gives that name.
        where.TableName = conditionTable;
        where.AddIdListCondition(identity, ABatch);
        TSQL_Parameters parameters;
        ARecord.CreateSelectQueryBuilder(where, FOrderCondition).GetParameters(parameters);
        std::vector<std::unique_ptr<TSQL_Record>> rows;
        factory->sqlOpen(AQuery, parameters);
        try {
            for (; !AQuery.Eof(); AQuery.Next()) {
                ARecord.ReadFields(AQuery);
                // This runs on the worker thread, whereas the other calls of PrepareLoadedRecord
                // run inside Synchronize, so its code must suit both.
                PrepareLoadedRecord(&ARecord);
                // ARecord is overwritten by the next row, so each row is copied. The batch is
                // delivered only after the query is closed, and a slow listener does not hold it
                // open.
                rows.push_back(ARecord.GetCopy());
                if (IsAborted()) {
                    // An abort drops the whole batch read so far, not just the rest of it.
                    rows.clear();
                    break;
                }
            }
        } catch (...) {
            // The same query object serves the next use, so it is closed on the failure path as
            // well.
            AQuery.Close();
            throw;
        }
        AQuery.Close();
        if (!rows.empty())
            Synchronize([&] {
                for (const std::unique_ptr<TSQL_Record> &row : rows)
                    SendEvent(ttLoadItem, row.get(), AWithDbcmtId, row->GetIdentityValue());
            });
    });
}

void TDBC_ItemsLoaderThread::LoadForeignKeys(TSQL_Query &AQuery, TDBC_Record &ARecord, bool AWithDbcmtId)
{
    TDBC_Factory *factory = FSubscribers->DBC_Factory();
    factory->sqlOpen(AQuery, ARecord.CreateSelectSQL(FForeignKeys, FOrderCondition));
    std::exception_ptr failure;
    // Here the rows are read on the listener's thread and sent from one reused record, so a
    // listener must copy what it wants to keep beyond the call. If the load was aborted during the
    // open, only the close below remains.
    if (!IsAborted())
        Synchronize([&] {
            try {
                for (; !AQuery.Eof(); AQuery.Next()) {
                    if (IsAborted())
                        break;
                    ARecord.ReadFields(AQuery);
                    PrepareLoadedRecord(&ARecord);
                    SendEvent(ttLoadItem, &ARecord, AWithDbcmtId, ARecord.GetIdentityValue());
                }
            } catch (...) {
                // Carried out of the call so that the query is closed first and the worker, not
                // the listener's thread, raises the failure.
                failure = std::current_exception();
            }
        });
    AQuery.Close();
    if (failure)
        std::rethrow_exception(failure);
}

void TDBC_ItemsLoaderThread::BeforeDestruction()
{
    // The finish event follows the last delivery, also after a failure or an abort.
    RunReportingErrors(QStringLiteral("Items loader"), [this] { SendLoadFinishEvent(true, FLoadFailure); });
    TDBC_SubscriberThread::BeforeDestruction();
}

// ---- Value loaders -----------------------------------------------------------------------------

TDBC_ValueLoaderThread::TDBC_ValueLoaderThread(
    TStdThreadPool *AThreadPool, const TSQL_SelectQueryBuilder &ASqlQueryBuilder, TDBC_OnFinishHandler AOnFinishHandler)
    : TDBC_SubscriberThread(AThreadPool, std::move(AOnFinishHandler), true), FSqlQueryBuilder(ASqlQueryBuilder)
{ }

void TDBC_ValueLoaderThread::Execute()
{
    TDBC_Factory *factory = FSubscribers->DBC_Factory();
    TSQL_QueryPtr query = factory->CreateQuery();
    if (IsAborted())
        return;
    TSQL_Parameters parameters;
    FSqlQueryBuilder.GetParameters(parameters);
    factory->sqlOpen(*query, parameters);
    Variant value;
    bool single = false;
    if (!query->Eof()) {
        value = query->Field(0).Value();
        query->Next();
        // The value counts only when the query gives exactly one row. No row leaves single false,
        // one row sets it to true, and a second row makes Eof false again, so the consumer hears
        // nothing.
        single = query->Eof();
    }
    query->Close();
    if (single && !IsAborted())
        Synchronize([&] { SendValue(value); });
}

TDBC_RecordFieldValueLoaderThread::TDBC_RecordFieldValueLoaderThread(TStdThreadPool *AThreadPool,
    std::unique_ptr<TDBC_Record> ADBC_Record, qint64 AIdentityValue, int AFieldIndex,
    TDBC_ValueProcessor ADBC_ValueProcessor)
    : TDBC_SubscriberThread(AThreadPool, {}, true),
      FDBC_Record(std::move(ADBC_Record)),
      FIdentityValue(AIdentityValue),
      FFieldIndex(AFieldIndex),
      FDBC_ValueProcessor(std::move(ADBC_ValueProcessor))
{ }

TDBC_RecordFieldValueLoaderThread::~TDBC_RecordFieldValueLoaderThread() = default;

void TDBC_RecordFieldValueLoaderThread::Execute()
{
    if (IsAborted())
        return;
    FDBC_Record->SetIdentityValue(FIdentityValue);
    // Only the wanted field is read, so the value processor below gets the value of that field and
    // no others.
    FDBC_Record->SetOtherFieldsNonSelectable(FFieldIndex);
    TSQL_QueryPtr query = FSubscribers->DBC_Factory()->CreateQuery();
    // A missing row and a logged failure end alike: the consumer is not called.
    if (!ReadRowOrLog(*FDBC_Record, *query))
        return;
    Variant value = FDBC_Record->GetValueByIndex(FFieldIndex);
    // The processor runs on the worker thread, before the delivery, so it must not rely on the
    // consumer's thread. If it throws, no value is sent.
    if (FDBC_ValueProcessor)
        value = FDBC_ValueProcessor(value);
    if (!IsAborted())
        Synchronize([&] { SendValue(value); });
}

} // namespace bcv
