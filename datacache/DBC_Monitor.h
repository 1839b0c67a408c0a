// The change-log monitor of one connection: the queue of changes made here and read from the change
// log DBCMT (which the database's triggers fill on every write of a tracked table), the polling thread
// that reads the log, and the broadcaster thread that hands the queue to the main thread for delivery.
#pragma once

#include "datacache/DBC_MonitorSubscribers.h"
#include "datacache/DBC_MonitorTransactions.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdThreadPool.h"

#include <QString>
#include <atomic>
#include <memory>

namespace bcv {

class TAtomicMutexes;
class TSQL_Core;
class TStdWinSynchronizer;

/// Turns the change log and this process's writes into one ordered stream of changes delivered to the
/// subscribers on the synchroniser's thread (the main thread).
///
/// Polling runs only for databases at schema version 190 or higher; below it the monitor delivers local
/// changes only. A polling cycle reads the new change-log rows in id order, reads back the rows that some
/// listener or the polling controller needs and queues the cycle's changes as one block. A cycle that
/// fails (lost connection, failed read) queues nothing and consumes nothing: the same rows are read again
/// after a back-off; a row whose read-back fails on every one of kMaxPollTries cycles is skipped with a
/// log line. Change ids that were skipped over because their writes committed later than higher ids are
/// read when they appear, for kLateDbcmtIdMsecs.
///
/// Start, finish, WakeUpBroadcasting on the main thread, BroadcastPending and WaitFor: the synchroniser's
/// thread. FireDBCMT and WakeUpPolling: any thread. Polling failures are logged (category
/// bcv.datacache); they never raise. Not copyable.
class TDBC_Monitor
{
public:
    /// The wait between cycles that found nothing, unless woken.
    static constexpr int kPollIntervalMsecs = 5000;
    /// Cycles that may fail on the same change-log row before it is skipped.
    static constexpr int kMaxPollTries = 5;
    /// The first back-off after a failed cycle; it doubles up to kPollIntervalMsecs.
    static constexpr int kPollRetryMsecs = 250;
    /// How long a change id missing below the highest one read is still looked for.
    static constexpr int kLateDbcmtIdMsecs = 60000;
    /// The schema version from which the change log exists.
    static constexpr int kPollingTablesVersion = 190;

    /// The connection, the synchroniser and the atomic mutexes are borrowed and must outlive the monitor.
    TDBC_Monitor(TSQL_Core *ASQL_Core, TStdWinSynchronizer *ASynchronizer, TAtomicMutexes *AAtomicMutexes);
    /// FinishPolling, FinishBroadcasting.
    ~TDBC_Monitor();
    TDBC_Monitor(const TDBC_Monitor &) = delete;
    TDBC_Monitor &operator=(const TDBC_Monitor &) = delete;

    /// Starts the broadcaster thread with an empty queue; nothing while one runs.
    void StartBroadcasting();
    /// Ends the broadcaster thread and frees the queued changes.
    void FinishBroadcasting();
    /// Reads the highest change id of the log as the start of the next polling thread, so that changes
    /// logged from now on are delivered even when they are written while the controllers load. Call it
    /// before loading; without it the polling thread starts at the highest id it finds itself. A failure
    /// is logged and leaves that fallback.
    void MarkPollingStart();
    /// Starts the polling thread (rebuilding the listeners' change-id tables first); below schema version
    /// 190, or when already polling, only lets local changes flow.
    void StartPolling();
    /// Ends the polling thread and forgets every change-id table and polling controller.
    void FinishPolling();
    bool IsPolling() const { return FIsPolling.load(); }

    /// The polling thread starts its next cycle at once.
    void WakeUpPolling();
    /// Delivers queued changes at once: on the main thread directly unless a delivery is running, on
    /// another thread by waking the broadcaster.
    void WakeUpBroadcasting();
    /// Queues a change made by this process and wakes the broadcaster. The queue takes ADatabaseRecord
    /// over with ATakeRecordOwnership, else keeps a copy. Raises what the copy raises.
    void FireDBCMT(TDBC_EntityType AEntityType, qint64 AEntityID, TDBC_TransactionType ATransactionType,
        void *ABroadcaster, TSQL_Record *ADatabaseRecord, void *AFiringDBC, bool ATakeRecordOwnership, qint64 ADbcmtID);
    /// Delivers the queue (main thread); nothing while a delivery runs. Never raises.
    void BroadcastPending();
    /// True when there was work: queued changes (delivered here when possible) or queued synchroniser
    /// calls of this thread (run here). Loop on it until false before disconnecting.
    bool WaitFor();

    /// Deletes the change-log rows older than seven days (by this computer's UTC clock) and returns
    /// "Cleaned N old DBCMT records." (empty when none was deleted, or below schema version 190), or the
    /// message of a failure.
    QString PurgeOldDbcmtsFromTable();

    TDBC_MonitorSubscribers &Subscribers() { return *FSubscribers; }
    TDBC_MonitorTransactions &Transactions() { return *FTransactions; }
    TSQL_Core *SQL_Core() const { return FSQL_Core; }
    /// Signalled while the broadcaster is not delivering; wait on it together with other events (never
    /// reset it).
    TStdEvent &BroadcasterIdleSignal() { return FBroadcasterIdleSignal; }
    /// Whether the open database has the change log.
    bool HasChangeLog() const;

private:
    class TPollingThread;
    class TBroadcasterThread;
    friend class TPollingThread;
    friend class TBroadcasterThread;

    TStdWinSynchronizer *FSynchronizer;
    TSQL_Core *FSQL_Core;
    std::unique_ptr<TDBC_MonitorTransactions> FTransactions;
    std::unique_ptr<TDBC_MonitorSubscribers> FSubscribers;
    std::unique_ptr<TStdThreadPool> FBroadcasterThreadPool;
    std::unique_ptr<TStdThreadPool> FPollingThreadPool;
    TStdEvent FBroadcasterSignal {false, false};
    TStdEvent FBroadcasterIdleSignal {true, true};
    std::atomic<bool> FIsPolling {false};
    TStdEvent FPollingSignal {false, false};
    TStdEvent FPollingDbcsReadySignal {true, false};
    TAtomicMutexes *FAtomicMutexes;
    std::atomic<qint64> FPollingStartDbcmtID {-1};
};

} // namespace bcv
