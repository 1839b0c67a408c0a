// The subscriber registry of the change-log monitor: who listens to which entity types, which
// controller polls each type, which row versions every listener and controller already holds, how a
// polled change-log row is read back, and the delivery of the queue on the main thread.
#pragma once

#include "datacache/DBC_MonitorTransactions.h"
#include "datacache/DBC_MonitorTypes.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/containers/StdRecordList.h"
#include "foundation/threads/SynchronizableCriticalSection.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace bcv {

class TDBC_Base;
class TSQL_Query;

/// Any thread may subscribe, unsubscribe and record row versions; RetrievePollRecord runs on the polling
/// thread, Broadcast on the main thread (the thread of the factory's synchroniser), which is where
/// listeners are called.
///
/// Locks, in this order: the queue lock of the monitor, then the subscribers lock, then either the
/// entity-type-mask lock or the change-id lock (never both). No lock is held while a listener runs;
/// instead a listener is called only while it is subscribed (checked just before each call), and
/// Unsubscribe made on another thread returns only after a call to that object in progress has ended, so
/// the caller may free the object afterwards. The change-id lock is re-entrant and serves the waiting
/// thread's synchronisers: record writes hold it across their statement (LockDbcmtIds).
///
/// Exceptions of listeners are swallowed (logged); those of controllers (ApplyDbcmtTransaction,
/// UpdateForeignKeys) drop that change and go to the thread error hook. Not copyable.
class TDBC_MonitorSubscribers
{
public:
    /// The row versions one listener or controller holds: per entity type, entity id to change id.
    class TSubscriberDbcmtIds
    {
    public:
        using TIds = TStdUniqueIdKeyValDictionary<qint64>;
        explicit TSubscriberDbcmtIds(TIds::TRecords *ARecords) : FRecords(ARecords) { }
        /// The dictionary of the type, or null.
        TIds *Get(int AEntityType) const { return FTypes[size_t(AEntityType)].get(); }
        /// Adds an empty dictionary for the type unless it has one.
        void Add(int AEntityType);

    private:
        TIds::TRecords *FRecords;
        std::array<std::unique_ptr<TIds>, kDbcEntityTypeMax + 1> FTypes;
    };

    TDBC_MonitorSubscribers();
    ~TDBC_MonitorSubscribers();
    TDBC_MonitorSubscribers(const TDBC_MonitorSubscribers &) = delete;
    TDBC_MonitorSubscribers &operator=(const TDBC_MonitorSubscribers &) = delete;

    /// Adds the listener for the entity types of the mask (types it already had stay). Its change-id
    /// table gains the mask's types at once, so further types reach it from this call on. An empty mask
    /// gives nothing.
    void Subscribe(const TDBC_MonitorListener &AListener, const T128BitMask &AEntityTypeMask);
    /// Removes every listener of the object and their tables; true when one was subscribed.
    bool Unsubscribe(const void *AObject);
    bool IsSubscribed(const TDBC_MonitorListener &AListener) const;

    /// Records that the listener holds version ADbcmtId of the row (0: holds the row, version unknown). Nothing when
    /// AEntityId is 0 or no polling controller is registered for the type, or the listener has no table
    /// for it.
    void UpdateDbcmtId(
        const TDBC_MonitorListener &AListener, TDBC_EntityType AEntityType, qint64 AEntityId, qint64 ADbcmtId);
    /// The same for a polling controller's own table.
    void UpdateDbcmtId(TDBC_Base *AListenerObject, TDBC_EntityType AEntityType, qint64 AEntityId, qint64 ADbcmtId);
    /// Taken by record writes from before their statement until their change id is recorded, so that the
    /// polling thread never judges a half-recorded write. Re-entrant; released by the thread that took it.
    void LockDbcmtIds() { FMyDbcmtIdsLock.Acquire(); }
    void UnlockDbcmtIds() { FMyDbcmtIdsLock.Release(); }
    /// Forgets every change-id table.
    void ClearDbcmtIds();

    /// Registers (AIsPolling) or removes the polling controller of a type; types 0 and above 72 are
    /// ignored. A listening controller applies polled changes to itself before they are delivered.
    void SetPollingDBC(TDBC_EntityType AEntityType, TDBC_Base *APollingDBC, bool AIsPolling, bool AIsListening);
    TDBC_Base *GetPollingDBC(TDBC_EntityType AEntityType) const;
    void ClearPollingDBCs();

    /// Rebuilds the union mask and the missing tables of the listeners (before a polling thread starts).
    void RefreshSubscribers();
    /// Lets every polling controller register the versions of the rows it holds (polling thread).
    void RefreshPollingDBCs();

    /// Whether nobody needs the change-log row: the polling controller or every listener of its type
    /// already holds this version or a newer one, or nobody watches the type. Polling thread.
    bool CanSkipPollRecord(const TDBC_PollRecord &APollRecord);
    /// Decides whether the entry at the index is needed and reads its row back on the query; true when the
    /// entry stays (retrieved), false when it was deleted from the list. A row that no longer exists drops
    /// its entry; any other failure of the read raises (the cycle fails and is read again).
    bool RetrievePollRecord(TSQL_Query &ASQL_Query, TDBC_PollRecords &ARecords, int ARecordIndex);

    /// Delivers and empties the queue, changes queued meanwhile included, on the main thread: each change
    /// to every subscribed listener of its type that lacks its version, the changes of one type to one
    /// listener framed by ttUpdateBatchStart and, once the queue is empty, ttUpdateBatchFinish. A polled
    /// insert reaches a listener that already holds the row as ttUpdate.
    void Broadcast(TDBC_MonitorTransactions &ATransactions);

private:
    struct TEntityTypeListener {
        TDBC_MonitorListener Listener;
        TDBC_EntityType EntityType;
    };
    class TEntityTypeListeners;

    static TDBC_MonitorListener ControllerKey(const TDBC_Base *AController);
    bool IsValidType(int AEntityType) const { return AEntityType > 0 && AEntityType <= kDbcEntityTypeMax; }
    void AddSubscriberDbcmtIds(const TDBC_MonitorListener &AListener, const T128BitMask &AMask); // ids lock held
    void UpdateDbcmtIdOf(
        const TDBC_MonitorListener &AKey, TDBC_EntityType AEntityType, qint64 AEntityId, qint64 ADbcmtId);
    bool IsListening(TDBC_EntityType AEntityType) const;
    /// Calls the listener unless it left; marks the call so that Unsubscribe on another thread waits.
    void CallListener(const TDBC_MonitorListener &AListener, const TDBC_MonitorTransaction &AMt);

    TStdUniqueMethodList<TDBC_MonitorListener> FSubscribers; // guarded by FSubscribersLock
    mutable TStdSynchronizableCriticalSection FSubscribersLock;
    TStdUniqueMethodKeyRefDictionary<TDBC_MonitorListener, T128BitMask> FEntityTypes; // FEntityTypeMaskLock
    T128BitMask FEntityTypeMask; // guarded by FEntityTypeMaskLock
    mutable std::mutex FEntityTypeMaskLock;
    TSubscriberDbcmtIds::TIds::TRecords FMyDbcmtIdsMemoryManager {128};
    TStdUniqueMethodKeyObjDictionary<TDBC_MonitorListener, TSubscriberDbcmtIds> FMyDbcmtIds; // FMyDbcmtIdsLock
    TStdSynchronizableCriticalSection FMyDbcmtIdsLock;
    std::array<std::atomic<TDBC_Base *>, kDbcEntityTypeMax + 1> FPollingDBCs {};
    std::array<std::atomic<bool>, kDbcEntityTypeMax + 1> FListeningDBCs {};

    // The call in progress, so that Unsubscribe on another thread can wait for it to end.
    std::mutex FCallLock;
    std::condition_variable FCallEnded;
    const void *FCallObject = nullptr; // guarded by FCallLock
    quint32 FCallThreadID = 0; // guarded by FCallLock
};

} // namespace bcv
