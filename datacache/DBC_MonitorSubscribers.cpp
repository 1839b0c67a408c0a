/*
 * Decides which rows of the change log are worth reading back and hands queued changes to
 * listeners, comparing each change id with the version a listener or polling controller already
 * holds. Both paths share FMyDbcmtIds, where listeners and controllers have separate tables. The
 * polling side passes an entry through CanSkipPollRecord and RetrievePollRecord; Broadcast later
 * applies the change to its controller, picks the receivers from the tables and calls them through
 * CallListener, which records the new version. A listener without a table gets nothing, so after
 * ClearDbcmtIds the tables must be rebuilt with RefreshSubscribers before changes reach anyone
 * again.
 */
#include "datacache/DBC_MonitorSubscribers.h"

#include "datacache/ClassDBC_Base.h"
#include "datacache/DBC_Monitor.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "foundation/threads/ThreadID.h"

#include <optional>

namespace bcv {

namespace {

// The tables of polling controllers are keyed by the controller with this code and no method, which
// tells them from listener tables.
const char kControllerKeyTag = 0;

// Holds the lock for a scope, so early returns and exceptions release it too. Several guards in
// one scope release in reverse order, which keeps the nesting of the lock order intact.
class TAcquired
{
public:
    explicit TAcquired(TStdSynchronizableCriticalSection &ALock) : FLock(ALock) { FLock.Acquire(); }
    ~TAcquired() { FLock.Release(); }
    TAcquired(const TAcquired &) = delete;
    TAcquired &operator=(const TAcquired &) = delete;

private:
    TStdSynchronizableCriticalSection &FLock;
};

// The only thing that tells a vanished row from a failed read is this exact, case-sensitive text.
// If the query layer words the message differently, RetrievePollRecord treats a deleted row as a
// failure and raises.
bool IsRowGone(const Exception &AError)
{
    return AError.Message() == QLatin1String("Query returned no rows");
}

} // namespace

// ---- Batches of one delivery -------------------------------------------------------------------

/// The (listener, entity type) pairs that received ttUpdateBatchStart during one Broadcast, in order.
class TDBC_MonitorSubscribers::TEntityTypeListeners
{
public:
    explicit TEntityTypeListeners(TDBC_MonitorSubscribers &ARegistry) : FRegistry(ARegistry) { }

    void BroadcastUpdateBatchStart(const TDBC_MonitorListener &AListener, TDBC_EntityType AEntityType)
    {
        // One start per pair for the whole Broadcast: ten changes of type 5 to one listener give
        // one start and, at the end, one finish. The search is linear over the pairs seen so far.
        for (const TEntityTypeListener &pair : FItems)
            if (pair.EntityType == AEntityType && pair.Listener == AListener)
                return;
        FItems.push_back({AListener, AEntityType});
        FRegistry.CallListener(AListener, BatchEvent(ttUpdateBatchStart, AEntityType));
    }

    void BroadcastUpdateBatchFinish()
    {
        // Finishes go out in the order of the starts. CallListener checks the subscription again,
        // so a listener that left in the middle of the batch gets no finish.
        for (const TEntityTypeListener &pair : FItems)
            FRegistry.CallListener(pair.Listener, BatchEvent(ttUpdateBatchFinish, pair.EntityType));
        FItems.clear();
    }

private:
    static TDBC_MonitorTransaction BatchEvent(TDBC_TransactionType AType, TDBC_EntityType AEntityType)
    {
        TDBC_MonitorTransaction mt;
        mt.EntityType = AEntityType;
        mt.TransactionType = AType;
        return mt;
    }

    TDBC_MonitorSubscribers &FRegistry;
    std::vector<TEntityTypeListener> FItems;
};

// ---- Tables ------------------------------------------------------------------------------------

void TDBC_MonitorSubscribers::TSubscriberDbcmtIds::Add(int AEntityType)
{
    // The type indexes the array directly, so it must lie in 0..kDbcEntityTypeMax. An existing
    // dictionary is kept with its versions, so subscribing again to a type does not make the
    // listener forget its rows.
    std::unique_ptr<TIds> &ids = FTypes[size_t(AEntityType)];
    if (!ids)
        ids = std::make_unique<TIds>(32, false, FRecords);
}

TDBC_MonitorSubscribers::TDBC_MonitorSubscribers()
    : FSubscribers(128, true), FEntityTypes(128, true), FMyDbcmtIds(128, true)
{ }

TDBC_MonitorSubscribers::~TDBC_MonitorSubscribers()
{
    // The tables take their records from FMyDbcmtIdsMemoryManager and must go before it does. The
    // member order keeps the same rule, as the manager is declared ahead of the dictionary and so
    // destroyed after it.
    FMyDbcmtIds.Clear();
}

TDBC_MonitorListener TDBC_MonitorSubscribers::ControllerKey(const TDBC_Base *AController)
{
    // A controller that also subscribes as a listener has two tables: one under this key for
    // polling, one under its listener key for delivery.
    return TDBC_MonitorListener::Keyed(AController, &kControllerKeyTag, {});
}

// ---- Subscriptions -----------------------------------------------------------------------------

void TDBC_MonitorSubscribers::Subscribe(const TDBC_MonitorListener &AListener, const T128BitMask &AEntityTypeMask)
{
    TAcquired subscribers(FSubscribersLock);
    FSubscribers.TryAdd(AListener);
    {
        // The scope ends before the change-id lock is taken, since these two locks are never held
        // together.
        std::lock_guard mask(FEntityTypeMaskLock);
        T128BitMask *listenerMask = FEntityTypes.GetValueByKeyOrNIL(AListener);
        if (!listenerMask)
            listenerMask = FEntityTypes.TryAppend(AListener);
        // Masks only grow here: a listener subscribed to type 3 that subscribes again with type 5
        // is registered for both.
        listenerMask->Include(AEntityTypeMask);
        FEntityTypeMask.Include(AEntityTypeMask);
    }
    TAcquired ids(FMyDbcmtIdsLock);
    AddSubscriberDbcmtIds(AListener, AEntityTypeMask);
}

void TDBC_MonitorSubscribers::AddSubscriberDbcmtIds(const TDBC_MonitorListener &AListener, const T128BitMask &AMask)
{
    // Without types there is no table, and Broadcast finds receivers through tables only, so such
    // a listener is subscribed but receives nothing.
    if (AMask.Count() == 0)
        return;
    TSubscriberDbcmtIds *table = nullptr;
    if (!FMyDbcmtIds.TryGetValueByKey(AListener, table)) {
        auto created = std::make_unique<TSubscriberDbcmtIds>(&FMyDbcmtIdsMemoryManager);
        table = created.get();
        // The dictionary takes the table over. It starts empty, which means the listener holds no
        // row yet and every change of its types counts as new to it.
        FMyDbcmtIds.Add(AListener, created.release());
    }
    // A listener that subscribes to further types gets their tables at once, so it is served from now on.
    for (int type = 0; type <= kDbcEntityTypeMax; ++type)
        if (AMask.Has(type))
            table->Add(type);
}

bool TDBC_MonitorSubscribers::Unsubscribe(const void *AObject)
{
    bool removed = false;
    {
        TAcquired subscribers(FSubscribersLock);
        removed = FSubscribers.TryDeleteByMethodObject(AObject);
        if (removed) {
            std::lock_guard mask(FEntityTypeMaskLock);
            if (FEntityTypes.TryDeleteByMethodObject(AObject)) {
                // A type cannot simply be taken out of the union, because another listener may
                // still want it. The union is therefore rebuilt from the masks that remain.
                FEntityTypeMask.Clear();
                FEntityTypes.ForEach(
                    [this](const TDBC_MonitorListener &, const T128BitMask &AMask) { FEntityTypeMask.Include(AMask); });
            }
        }
        TAcquired ids(FMyDbcmtIdsLock);
        // Keys are collected first and deleted afterwards, so the dictionary is not changed while
        // ForEach walks it. Controller keys are passed over: an object that stops listening keeps
        // its polling table until SetPollingDBC or ClearDbcmtIds removes it.
        std::vector<TDBC_MonitorListener> keys;
        FMyDbcmtIds.ForEach([&](const TDBC_MonitorListener &AKey, TSubscriberDbcmtIds *) {
            if (!AKey.IsEmpty() && AKey.Object() == AObject)
                keys.push_back(AKey);
        });
        for (const TDBC_MonitorListener &key : keys)
            FMyDbcmtIds.TryDeleteByKey(key);
    }
    // A call to the object in progress on the delivering thread ends before the caller may free it.
    std::unique_lock call(FCallLock);
    // A listener that unsubscribes its own object from within its call runs on the delivering
    // thread and would wait for itself forever, so that thread does not wait. Other threads must
    // not hold a lock the running listener needs, or the wait never ends.
    if (FCallThreadID != GetCurrentThreadID())
        FCallEnded.wait(call, [&] { return FCallObject != AObject; });
    return removed;
}

bool TDBC_MonitorSubscribers::IsSubscribed(const TDBC_MonitorListener &AListener) const
{
    // The answer can be outdated as soon as the lock is released, which is why CallListener looks
    // again under the lock before it marks its call.
    TAcquired subscribers(FSubscribersLock);
    return FSubscribers.GetIndexByKey(AListener, false) >= 0;
}

// ---- Row versions ------------------------------------------------------------------------------

void TDBC_MonitorSubscribers::UpdateDbcmtId(
    const TDBC_MonitorListener &AListener, TDBC_EntityType AEntityType, qint64 AEntityId, qint64 ADbcmtId)
{
    if (AEntityId == 0 || !IsValidType(AEntityType))
        return;
    // Callers recording rows they loaded go through this test. CallListener bypasses it and uses
    // UpdateDbcmtIdOf directly, so delivered versions are recorded even when the type is not being
    // polled.
    TDBC_Base *controller = GetPollingDBC(AEntityType);
    if (!controller || !controller->IsPolling())
        return;
    UpdateDbcmtIdOf(AListener, AEntityType, AEntityId, ADbcmtId);
}

void TDBC_MonitorSubscribers::UpdateDbcmtId(
    TDBC_Base *AListenerObject, TDBC_EntityType AEntityType, qint64 AEntityId, qint64 ADbcmtId)
{
    UpdateDbcmtId(ControllerKey(AListenerObject), AEntityType, AEntityId, ADbcmtId);
}

void TDBC_MonitorSubscribers::UpdateDbcmtIdOf(
    const TDBC_MonitorListener &AKey, TDBC_EntityType AEntityType, qint64 AEntityId, qint64 ADbcmtId)
{
    // The value is stored as given, without comparing it with the old one: recording 0 over
    // version 120 makes the version unknown again. A key or type without a table is ignored, not
    // created.
    TAcquired ids(FMyDbcmtIdsLock);
    TSubscriberDbcmtIds *table = nullptr;
    if (!FMyDbcmtIds.TryGetValueByKey(AKey, table))
        return;
    TSubscriberDbcmtIds::TIds *versions = table->Get(AEntityType);
    if (!versions)
        return;
    // 0 keeps the row known to the listener with its version unknown: every later change still reaches
    // it, and a polled insert of the row reaches it as an update.
    versions->AddOrSetValue(AEntityId, ADbcmtId);
}

void TDBC_MonitorSubscribers::ClearDbcmtIds()
{
    // Controller tables go as well. RefreshSubscribers restores only those of the listeners; a
    // controller gets a new one when SetPollingDBC registers it.
    TAcquired ids(FMyDbcmtIdsLock);
    FMyDbcmtIds.Clear();
}

// ---- Polling controllers -----------------------------------------------------------------------

void TDBC_MonitorSubscribers::SetPollingDBC(
    TDBC_EntityType AEntityType, TDBC_Base *APollingDBC, bool AIsPolling, bool AIsListening)
{
    if (!IsValidType(AEntityType))
        return;
    const size_t slot = size_t(AEntityType);
    // The slots are atomic, so GetPollingDBC and IsListening read them without this lock. It is
    // held here because the controller's table changes along with the slot.
    TAcquired ids(FMyDbcmtIdsLock);
    if (AIsPolling) {
        FPollingDBCs[slot] = APollingDBC;
        FListeningDBCs[slot] = AIsListening;
        const TDBC_MonitorListener key = ControllerKey(APollingDBC);
        // Registration starts from an empty table for just this type, so versions from an earlier
        // registration cannot cause a change to be skipped. RefreshPollingDBCs then lets the
        // controller enter the rows it holds.
        FMyDbcmtIds.TryDeleteByKey(key);
        auto table = std::make_unique<TSubscriberDbcmtIds>(&FMyDbcmtIdsMemoryManager);
        table->Add(AEntityType);
        FMyDbcmtIds.Add(key, table.release());
    } else {
        // The slot is cleared even when the controller is null, but then there is no key by which
        // to find and delete a table.
        if (APollingDBC)
            FMyDbcmtIds.TryDeleteByKey(ControllerKey(APollingDBC));
        FPollingDBCs[slot] = nullptr;
        FListeningDBCs[slot] = false;
    }
}

TDBC_Base *TDBC_MonitorSubscribers::GetPollingDBC(TDBC_EntityType AEntityType) const
{
    if (AEntityType < 0 || AEntityType > kDbcEntityTypeMax)
        return nullptr;
    return FPollingDBCs[size_t(AEntityType)].load();
}

bool TDBC_MonitorSubscribers::IsListening(TDBC_EntityType AEntityType) const
{
    return AEntityType >= 0 && AEntityType <= kDbcEntityTypeMax && FListeningDBCs[size_t(AEntityType)].load();
}

void TDBC_MonitorSubscribers::ClearPollingDBCs()
{
    // Only the slots are emptied. The controllers' tables stay in FMyDbcmtIds until ClearDbcmtIds.
    for (size_t slot = 0; slot < FPollingDBCs.size(); ++slot) {
        FPollingDBCs[slot] = nullptr;
        FListeningDBCs[slot] = false;
    }
}

void TDBC_MonitorSubscribers::RefreshSubscribers()
{
    TAcquired subscribers(FSubscribersLock);
    // The masks are copied so that the mask lock can be released before the change-id lock is
    // taken. Listeners that still have a table keep it, versions included.
    std::vector<std::pair<TDBC_MonitorListener, T128BitMask>> masks;
    {
        std::lock_guard mask(FEntityTypeMaskLock);
        FEntityTypes.ForEach([&](const TDBC_MonitorListener &AListener, const T128BitMask &AMask) {
            FEntityTypeMask.Include(AMask);
            masks.emplace_back(AListener, AMask);
        });
    }
    TAcquired ids(FMyDbcmtIdsLock);
    for (const auto &[listener, mask] : masks)
        if (!FMyDbcmtIds.HasKey(listener))
            AddSubscriberDbcmtIds(listener, mask);
}

void TDBC_MonitorSubscribers::RefreshPollingDBCs()
{
    // Slot 0 is left out because SetPollingDBC never fills it. No registry lock is held during the
    // call, so a controller can record its rows through UpdateDbcmtId.
    for (int type = 1; type <= kDbcEntityTypeMax; ++type)
        if (TDBC_Base *controller = FPollingDBCs[size_t(type)].load())
            controller->AddDbcmtTransactions();
}

// ---- Polled rows -------------------------------------------------------------------------------

bool TDBC_MonitorSubscribers::CanSkipPollRecord(const TDBC_PollRecord &APollRecord)
{
    const TDBC_EntityType type = APollRecord.EntityType;
    // With version 500 stored for a row, log entries 480 and 500 are already held and 501 is not.
    // A row that is absent or stored with version 0 does not count as held for any positive change
    // id.
    const auto holdsVersion = [&](const TSubscriberDbcmtIds::TIds &AVersions) {
        qint64 version = 0;
        return AVersions.TryGetValueByKey(APollRecord.EntityID, version) && version >= APollRecord.DbcmtID;
    };
    // The controller's table is asked first and can settle the matter for the listeners too: if it
    // holds the version, or has no dictionary for the type, the entry is skipped. A listening
    // controller that lacks the version needs the row even when nobody subscribes to the type.
    if (TDBC_Base *controller = GetPollingDBC(type)) {
        TAcquired ids(FMyDbcmtIdsLock);
        TSubscriberDbcmtIds *table = nullptr;
        if (FMyDbcmtIds.TryGetValueByKey(ControllerKey(controller), table)) {
            const TSubscriberDbcmtIds::TIds *versions = table->Get(type);
            if (!versions || holdsVersion(*versions))
                return true;
            if (IsListening(type))
                return false;
        }
    }
    {
        std::lock_guard mask(FEntityTypeMaskLock);
        if (!FEntityTypeMask.Has(type))
            return true;
    }
    // A delete needs no read from the database, so it is kept whenever the type is watched, and
    // Broadcast sorts out who lacks it.
    if (APollRecord.TransactionType == ttDelete)
        return false;
    TAcquired ids(FMyDbcmtIdsLock);
    bool needed = false;
    // One listener lacking the version is enough. ForEach has no early exit here, so the flag
    // turns the remaining visits into quick returns.
    FMyDbcmtIds.ForEach([&](const TDBC_MonitorListener &AKey, TSubscriberDbcmtIds *ATable) {
        if (needed || AKey.IsEmpty())
            return;
        const TSubscriberDbcmtIds::TIds *versions = ATable->Get(type);
        if (versions && !holdsVersion(*versions))
            needed = true;
    });
    return !needed;
}

bool TDBC_MonitorSubscribers::RetrievePollRecord(TSQL_Query &ASQL_Query, TDBC_PollRecords &ARecords, int ARecordIndex)
{
    // The reference points into the list, so every Delete below is followed at once by a return
    // and the entry is not touched again.
    TDBC_PollRecord &entry = ARecords[ARecordIndex];
    if (entry.Retrieved)
        return true;
    TDBC_Base *controller = GetPollingDBC(entry.EntityType);
    if (entry.EntityID == 0 || entry.DbcmtID == 0 || !controller || !controller->IsPolling()
        || ARecords.CanIgnorePollRecord(ARecordIndex) || CanSkipPollRecord(entry)) {
        ARecords.Delete(ARecordIndex);
        return false;
    }
    std::unique_ptr<TDBC_Record> record = controller->CreateDatabaseRecord();
    record->PrepareForPolling();
    record->SetIdentityValue(entry.EntityID);
    switch (entry.TransactionType) {
    case ttInsert:
    case ttUpdate: {
        try {
            // An EAbort is passed on before the row-gone test, so a cancelled read is not mistaken
            // for a deleted row.
            record->ExecSelect(ASQL_Query);
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            // A row deleted meanwhile: its delete is logged and delivered instead. Any other failure
            // fails the cycle, which reads the row again.
            if (!IsRowGone(e))
                throw;
            ARecords.Delete(ARecordIndex);
            return false;
        }
        // The row already carries a later change than this entry: for log entry 700 and a row at
        // 705, the update is dropped as outdated. An insert is exempt, since it may stand for
        // those later changes itself.
        if (entry.TransactionType == ttUpdate && entry.DbcmtID < record->DbcmtId()) {
            ARecords.Delete(ARecordIndex);
            return false;
        }
        // An insert can stand for later updates of its cycle (see CanIgnorePollRecord), the one that marked
        // the row deleted among them: listeners must not see a deleted row appear.
        if (record->GetDeletedValue())
            entry.TransactionType = ttDelete;
        break;
    }
    case ttDelete:
        // There is no row left to read, so listeners get a record with nothing but its identity.
        // Clearing all values wipes the identity set above, which is why it is set a second time.
        record->SetAllValuesToNull();
        record->SetIdentityValue(entry.EntityID);
        break;
    default:
        ARecords.Delete(ARecordIndex);
        return false;
    }
    entry.DatabaseRecord = std::move(record);
    // A second call for the same entry returns true at once, without another read.
    entry.Retrieved = true;
    return true;
}

// ---- Delivery ----------------------------------------------------------------------------------

void TDBC_MonitorSubscribers::CallListener(const TDBC_MonitorListener &AListener, const TDBC_MonitorTransaction &AMt)
{
    const void *previousObject = nullptr;
    quint32 previousThread = 0;
    {
        // The subscription check and the marking of the call happen under one lock. Unsubscribe
        // either removes the listener first, and no call is made, or finds the call marked and
        // waits. Marking after the release would leave a gap in which the object could be freed.
        TAcquired subscribers(FSubscribersLock);
        if (FSubscribers.GetIndexByKey(AListener, false) < 0)
            return;
        // The version is recorded before the listener runs, so a later queue entry with the same
        // or a lower change id no longer selects it.
        if (AMt.DbcmtID != 0 && AMt.EntityID != 0)
            UpdateDbcmtIdOf(AListener, AMt.EntityType, AMt.EntityID, AMt.DbcmtID);
        std::lock_guard call(FCallLock);
        // The previous mark is saved and put back because a listener may cause another listener
        // call on this thread. The outer call is then marked again once the inner one ends.
        previousObject = FCallObject;
        previousThread = FCallThreadID;
        FCallObject = AListener.Object();
        FCallThreadID = GetCurrentThreadID();
    }
    RunListenerCall([&] { AListener(AMt); });
    {
        std::lock_guard call(FCallLock);
        FCallObject = previousObject;
        FCallThreadID = previousThread;
    }
    FCallEnded.notify_all();
}

void TDBC_MonitorSubscribers::Broadcast(TDBC_MonitorTransactions &ATransactions)
{
    TEntityTypeListeners batches(*this);
    struct TReceiver {
        TDBC_MonitorListener Listener;
        bool HoldsRow = false;
    };
    std::vector<TReceiver> receivers;
    for (;;) {
        TDBC_QueuedTransaction entry; // frees the queue's record when the change is done
        bool skip = false;
        receivers.clear();
        {
            // The queue lock covers taking the change, applying it to the controller and choosing
            // the receivers, and ends before any listener runs, so listeners can queue changes
            // themselves. The loop picks those up too.
            TDBC_MonitorTransactionsLock queue(ATransactions);
            if (!ATransactions.Remove(entry))
                break;
            TDBC_MonitorTransaction &mt = entry.Transaction;
            TDBC_Base *controller = GetPollingDBC(mt.EntityType);
            // An exception from the controller leaves applied false and drops this change only;
            // the loop goes on with the next one.
            const bool applied = RunReportingErrors(QStringLiteral("Change delivery"), [&] {
                if (!mt.IsPolled) {
                    skip = ATransactions.CanIgnoreMyTransaction(mt);
                    if (!skip && controller)
                        controller->UpdateForeignKeys(mt.DatabaseRecord);
                } else if (controller) {
                    // A listening controller updates itself before its listeners are told, so they
                    // find it current. When it returns false, nobody receives the change.
                    if (IsListening(mt.EntityType) && controller->IsPolling())
                        skip = !controller->ApplyDbcmtTransaction(mt);
                    if (!skip)
                        controller->UpdateForeignKeys(mt.DatabaseRecord);
                }
            });
            if (!applied)
                skip = true;
            if (!skip) {
                TAcquired ids(FMyDbcmtIdsLock);
                FMyDbcmtIds.ForEach([&](const TDBC_MonitorListener &AKey, TSubscriberDbcmtIds *ATable) {
                    if (AKey.IsEmpty())
                        return;
                    const TSubscriberDbcmtIds::TIds *versions = ATable->Get(mt.EntityType);
                    if (!versions)
                        return;
                    qint64 version = 0;
                    const bool holdsRow = mt.EntityID != 0 && versions->TryGetValueByKey(mt.EntityID, version);
                    // For change 105, a listener at version 103 or without the row receives it,
                    // and one at 105 does not. A change with id 0 cannot be compared and goes to
                    // every listener with a dictionary for the type. HoldsRow is noted now because
                    // CallListener records the version, after which each receiver would seem to
                    // have held the row.
                    if (mt.DbcmtID == 0 || !holdsRow || version < mt.DbcmtID)
                        receivers.push_back({AKey, holdsRow});
                });
                skip = receivers.empty();
            }
        }
        if (skip)
            continue;
        const TDBC_MonitorTransaction &mt = entry.Transaction;
        // All starts are sent before the change itself. The check keeps a listener that has left
        // since the selection out of the batch list.
        for (const TReceiver &receiver : receivers)
            if (IsSubscribed(receiver.Listener))
                batches.BroadcastUpdateBatchStart(receiver.Listener, mt.EntityType);
        // A polled insert stands for the row's later changes of its cycle too (CanIgnorePollRecord), and
        // this workstation may hold the row already: its own insert, or a load between the insert and the
        // cycle. A listener holding the row must see those changes as an update of it.
        std::optional<TDBC_MonitorTransaction> asUpdate;
        if (mt.IsPolled && mt.TransactionType == ttInsert) {
            asUpdate = mt;
            asUpdate->TransactionType = ttUpdate;
        }
        for (const TReceiver &receiver : receivers)
            CallListener(receiver.Listener, asUpdate && receiver.HoldsRow ? *asUpdate : mt);
    }
    // Reached only when the queue was found empty, so a batch can span many changes, including
    // those queued during the delivery.
    batches.BroadcastUpdateBatchFinish();
}

} // namespace bcv
