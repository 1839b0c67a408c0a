/*
 * Carries entity changes from two sources, rows of the DBCMT table and changes reported through
 * FireDBCMT, to the subscribers. A polling thread reads the log after its last position, fetches
 * the affected records and puts each cycle on the shared transaction queue. The broadcaster thread
 * waits until delivery is possible and has BroadcastPending run on the main thread, which hands
 * the queue to the subscribers. Events tie the parts together, and stopping either side waits for
 * its thread before the state they share is reset.
 */
#include "datacache/DBC_Monitor.h"

#include "datacache/ClassDBC_Base.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/AtomicMutexes.h"
#include "foundation/threads/StdClock.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "sql/driver/SQL_Core.h"
#include "sql/driver/ServerTimeManager.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>

namespace bcv {

namespace {

/// Missing ids remembered per jump of the change log; a larger jump is a gap that nobody fills.
constexpr qint64 kMaxMissingDbcmtIDs = 1000;

} // namespace

// ---- Polling thread ----------------------------------------------------------------------------

/// Reads the change log in cycles until aborted. FLastDbcmtID moves only when a cycle has queued its
/// changes, so a failed cycle is read again.
class TDBC_Monitor::TPollingThread final : public TStdPooledThread
{
public:
    TPollingThread(TDBC_Monitor *ADBC_Monitor, qint64 AStartDbcmtID)
        : TStdPooledThread(ADBC_Monitor->FPollingThreadPool.get()),
          FDBC_Monitor(ADBC_Monitor),
          FSQL_Core(ADBC_Monitor->FSQL_Core),
          FStartDbcmtID(AStartDbcmtID)
    { }

protected:
    void Execute() override;

private:
    bool Poll();
    /// Reads the change-log rows after FLastDbcmtID (and the missing ids below it) into the list; the
    /// highest id read goes to ANewLast, the missing ids that appeared to ALateIDs.
    void ReadPollRecords(TDBC_PollRecords &ARecords, qint64 &ANewLast, QList<qint64> &ALateIDs);
    /// After a queued cycle: the read ids are consumed.
    void Commit(qint64 ANewLast, const QList<qint64> &ALateIDs);
    /// Counts a failed read-back; true when the row is now skipped.
    bool NoteFailure(qint64 ADbcmtID, const QString &AMessage);
    QString SelectStatement() const;

    TDBC_Monitor *FDBC_Monitor;
    TSQL_Core *FSQL_Core;
    TSQL_QueryPtr FSQL_Query;
    // The position marked before the controllers were loaded; -1 means none was marked, and 0 an
    // empty log that is read from its beginning.
    qint64 FStartDbcmtID;
    qint64 FLastDbcmtID = -1;
    // Set when a row with a null or zero id ended a read, so that the next read passes over such
    // rows instead of stopping again.
    bool FIsBadDbcmtId = false;
    TStdStopwatch FClock;
    std::map<qint64, qint64> FMissingDbcmtIDs; // id -> clock msecs when it was found missing
    QList<qint64> FNewMissingDbcmtIDs; // of the cycle being read
    qint64 FFailingDbcmtID = 0;
    int FFailCount = 0;
    QSet<qint64> FSkippedDbcmtIDs;
    bool FSkippedInCycle = false;
};

void TDBC_Monitor::TPollingThread::Execute()
{
    FClock.Start();
    RunReportingErrors(
        QStringLiteral("Change-log polling"), [this] { FDBC_Monitor->FSubscribers->RefreshPollingDBCs(); });
    // The broadcaster delivers nothing, local changes included, until this event is set, so it is
    // raised before the first read and not after it.
    FDBC_Monitor->FPollingDbcsReadySignal.SetEvent();
    int backOffMsecs = 0;
    while (!IsAborted()) {
        bool found = false;
        FSkippedInCycle = false;
        try {
            if (!FSQL_Query)
                FSQL_Query = FSQL_Core->CreateQuery();
            found = Poll();
            backOffMsecs = 0;
        } catch (const EAbort &) {
            break;
        } catch (...) {
            // The next pass creates a fresh query instead of reusing one that has failed. The
            // pause starts at kPollRetryMsecs, doubles with each further failure up to
            // kPollIntervalMsecs and returns to zero after a good cycle.
            FSQL_Query.reset();
            // After a skip the rest of the cycle has not failed yet: read it again at once.
            backOffMsecs = FSkippedInCycle ? 0
                : backOffMsecs == 0        ? kPollRetryMsecs
                                           : std::min(2 * backOffMsecs, kPollIntervalMsecs);
            qCWarning(lcDataCache).noquote()
                << QStringLiteral("Reading the change log failed; trying again in %1 ms: %2")
                       .arg(backOffMsecs)
                       .arg(ExceptionMessage(std::current_exception()));
            if (backOffMsecs > 0 && IsAborted(backOffMsecs))
                break;
            continue;
        }
        // A cycle that read changes is followed by another at once; the wait, which WakeUpPolling
        // can cut short, comes only when there was nothing to deliver.
        if (found)
            continue;
        if (WaitForAbortOrEvent(kPollIntervalMsecs, &FDBC_Monitor->FPollingSignal) == ewrAbort)
            break;
    }
    FSQL_Query.reset();
}

QString TDBC_Monitor::TPollingThread::SelectStatement() const
{
    // With 120 as the last id and 115 and 118 missing, the filter is [DBCMT_ID]>120 OR [DBCMT_ID]
    // IN (115,118). Ascending order is required, as ReadPollRecords finds gaps by comparing each
    // id with the highest before it.
    QString sql
        = QStringLiteral("SELECT DBCMT_ID,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE,DBCMT_ENTITY_ID FROM [DBCMT] "
                         "WHERE [DBCMT_ID]>")
        + QString::number(FLastDbcmtID);
    if (!FMissingDbcmtIDs.empty()) {
        QStringList ids;
        for (const auto &[id, since] : FMissingDbcmtIDs)
            ids << QString::number(id);
        sql += QStringLiteral(" OR [DBCMT_ID] IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return sql + QStringLiteral(" ORDER BY DBCMT_ID ASC");
}

void TDBC_Monitor::TPollingThread::ReadPollRecords(
    TDBC_PollRecords &ARecords, qint64 &ANewLast, QList<qint64> &ALateIDs)
{
    FNewMissingDbcmtIDs.clear();
    if (!FDBC_Monitor->IsPolling())
        return;
    TSQL_Query &query = *FSQL_Query;
    FSQL_Core->sqlOpen(query, SelectStatement());
    try {
        for (; !query.Eof() && !IsAborted(); query.Next()) {
            const auto valueOf = [&](int AIndex) {
                const Variant value = query.Field(AIndex).Value();
                return value.IsNull() ? qint64(0) : value.ToInt64();
            };
            const qint64 id = valueOf(0);
            if (id == 0) {
                if (FIsBadDbcmtId)
                    continue;
                FIsBadDbcmtId = true;
                break;
            }
            FIsBadDbcmtId = false;
            if (id <= FLastDbcmtID) {
                if (FMissingDbcmtIDs.count(id) == 0)
                    continue;
                ALateIDs << id; // committed after higher ids had been read
            } else {
                // A row with a lower id can be committed after one with a higher id, so gaps are
                // remembered. After 10, reading 14 notes 11, 12 and 13; reading 5000 notes only
                // 4000 to 4999, because the start is the larger of 11 and 5000 - 1000.
                for (qint64 missing = std::max(ANewLast + 1, id - kMaxMissingDbcmtIDs); missing < id; ++missing)
                    FNewMissingDbcmtIDs << missing;
                ANewLast = id;
            }
            const qint64 transactionType = valueOf(1);
            const qint64 entityType = valueOf(2);
            // Rows with unknown types and skipped rows produce no record, yet they already count
            // as read, so they do not hold up the position.
            if (entityType < 1 || entityType > kDbcEntityTypeMax || transactionType < ttInsert
                || transactionType > ttDelete || FSkippedDbcmtIDs.contains(id))
                continue;
            TDBC_PollRecord record;
            record.EntityID = valueOf(3);
            record.DbcmtID = id;
            record.EntityType = TDBC_EntityType(entityType);
            record.TransactionType = TDBC_TransactionType(transactionType);
            ARecords.Append(std::move(record));
        }
    } catch (...) {
        query.Close();
        throw;
    }
    query.Close();
}

// Called only once the cycle's changes are queued, or when it had none. Until then an abort or
// failure must leave the position and the missing ids untouched, so that the same rows are read
// again.
void TDBC_Monitor::TPollingThread::Commit(qint64 ANewLast, const QList<qint64> &ALateIDs)
{
    const qint64 now = FClock.ElapsedMsecs();
    for (qint64 id : ALateIDs)
        FMissingDbcmtIDs.erase(id);
    for (qint64 id : std::as_const(FNewMissingDbcmtIDs))
        FMissingDbcmtIDs.emplace(id, now);
    FNewMissingDbcmtIDs.clear();
    // Ids that stay missing beyond kLateDbcmtIdMsecs are given up, for instance those of
    // rolled-back inserts. If more than 1000 remain, the lowest go first, which also bounds the IN
    // list of the next query.
    for (auto it = FMissingDbcmtIDs.begin(); it != FMissingDbcmtIDs.end();)
        it = now - it->second > kLateDbcmtIdMsecs ? FMissingDbcmtIDs.erase(it) : std::next(it);
    while (qint64(FMissingDbcmtIDs.size()) > kMaxMissingDbcmtIDs)
        FMissingDbcmtIDs.erase(FMissingDbcmtIDs.begin());
    FLastDbcmtID = ANewLast;
    // A skipped id is forgotten only when no later query can return it: it lies at or below the
    // new position and is no longer among the missing.
    for (auto it = FSkippedDbcmtIDs.begin(); it != FSkippedDbcmtIDs.end();)
        it = *it <= FLastDbcmtID && FMissingDbcmtIDs.count(*it) == 0 ? FSkippedDbcmtIDs.erase(it) : std::next(it);
    FFailingDbcmtID = 0;
    FFailCount = 0;
}

bool TDBC_Monitor::TPollingThread::NoteFailure(qint64 ADbcmtID, const QString &AMessage)
{
    // Only consecutive failures of one row add up; a failure of another row starts the count
    // afresh. At kMaxPollTries the row joins the skipped ids, so the next read leaves it out and
    // the rows behind it get through.
    if (ADbcmtID != FFailingDbcmtID) {
        FFailingDbcmtID = ADbcmtID;
        FFailCount = 0;
    }
    if (++FFailCount < kMaxPollTries)
        return false;
    qCWarning(lcDataCache).noquote() << QStringLiteral(
        "Skipping change-log row %1: its row could not be read after %2 tries: %3")
                                            .arg(ADbcmtID)
                                            .arg(FFailCount)
                                            .arg(AMessage);
    FSkippedDbcmtIDs.insert(ADbcmtID);
    FFailingDbcmtID = 0;
    FFailCount = 0;
    return true;
}

bool TDBC_Monitor::TPollingThread::Poll()
{
    if (FLastDbcmtID < 0) {
        // No position was marked, so the current end of the log becomes the start and the rows
        // already there are passed over.
        if (FStartDbcmtID < 0) {
            const Variant last
                = FSQL_Core->sqlGetValue(*FSQL_Query, QStringLiteral("SELECT MAX(DBCMT_ID) FROM [DBCMT]"));
            FLastDbcmtID = last.IsNull() ? 0 : last.ToInt64();
            return false;
        }
        FLastDbcmtID = FStartDbcmtID;
    }
    TDBC_PollRecords records;
    qint64 newLast = FLastDbcmtID;
    QList<qint64> lateIDs;
    ReadPollRecords(records, newLast, lateIDs);
    if (IsAborted())
        return false;
    const bool found = records.Count() > 0;
    if (!found) {
        Commit(newLast, lateIDs);
        return false;
    }
    TDBC_MonitorSubscribers &registry = *FDBC_Monitor->FSubscribers;
    // The index advances only when RetrievePollRecord returns true; after false the same position
    // is examined again against the current count.
    for (int index = 0; index < records.Count();) {
        if (!FDBC_Monitor->IsPolling() || IsAborted())
            return found; // nothing queued, nothing consumed
        const qint64 dbcmtID = records[index].DbcmtID;
        try {
            if (registry.RetrievePollRecord(*FSQL_Query, records, index))
                ++index;
        } catch (const EAbort &) {
            throw;
        } catch (...) {
            FSkippedInCycle = NoteFailure(dbcmtID, ExceptionMessage(std::current_exception()));
            throw;
        }
    }
    if (records.Count() > 0) {
        TDBC_MonitorTransactions &queue = *FDBC_Monitor->FTransactions;
        // One block in change-log order: a delivery never sees half a cycle.
        TDBC_MonitorTransactionsLock lock(queue);
        for (int index = 0; index < records.Count(); ++index) {
            // Ownership of the database record passes to the queue: release gives up the pointer
            // and the first true tells the queue to take it. The last argument is true for polled
            // changes and false for those from FireDBCMT.
            TDBC_PollRecord &r = records[index];
            TDBC_Base *controller = registry.GetPollingDBC(r.EntityType);
            queue.Add(r.EntityType, r.EntityID, r.TransactionType, controller, r.DatabaseRecord.release(), controller,
                true, r.DbcmtID, true);
        }
    }
    Commit(newLast, lateIDs);
    FDBC_Monitor->FBroadcasterSignal.SetEvent();
    return found;
}

// ---- Broadcaster thread ------------------------------------------------------------------------

/// Hands the queue to the main thread whenever polling is ready, something was queued and no workflow
/// mutex is held.
class TDBC_Monitor::TBroadcasterThread final : public TStdPooledThread
{
public:
    explicit TBroadcasterThread(TDBC_Monitor *ADBC_Monitor)
        : TStdPooledThread(ADBC_Monitor->FBroadcasterThreadPool.get()), FDBC_Monitor(ADBC_Monitor)
    { }

protected:
    void Execute() override
    {
        TDBC_Monitor &m = *FDBC_Monitor;
        TStdEvent *mutexesIdle = &m.FAtomicMutexes->FIdleSignal;
        for (;;) {
            const TEventWaitResult ready
                = WaitForAbortOrEvents(1000, &m.FPollingDbcsReadySignal, &m.FBroadcasterSignal, mutexesIdle);
            if (ready == ewrAbort)
                return;
            if (ready == ewrTimeOut)
                continue;
            while (m.FTransactions->GetCount() > 0) {
                Synchronize(TProcedureOfObject(&m, &TDBC_Monitor::BroadcastPending), false, true);
                if (IsAborted())
                    return;
                if (m.FTransactions->GetCount() == 0)
                    break;
                // Dropped, or a delivery was running, or a workflow mutex is held: try again when free.
                if (WaitForAbortOrEvents(5000, mutexesIdle, &m.FBroadcasterIdleSignal) == ewrAbort)
                    return;
            }
        }
    }

private:
    TDBC_Monitor *FDBC_Monitor;
};

// ---- Monitor -----------------------------------------------------------------------------------

TDBC_Monitor::TDBC_Monitor(TSQL_Core *ASQL_Core, TStdWinSynchronizer *ASynchronizer, TAtomicMutexes *AAtomicMutexes)
    : FSynchronizer(ASynchronizer),
      FSQL_Core(ASQL_Core),
      FTransactions(std::make_unique<TDBC_MonitorTransactions>()),
      FSubscribers(std::make_unique<TDBC_MonitorSubscribers>()),
      FBroadcasterThreadPool(std::make_unique<TStdThreadPool>(ASynchronizer)),
      FPollingThreadPool(std::make_unique<TStdThreadPool>(ASynchronizer)),
      FAtomicMutexes(AAtomicMutexes)
{
    FSubscribers->ClearPollingDBCs();
}

TDBC_Monitor::~TDBC_Monitor()
{
    // Both threads use this object's members, so they end before anything is destroyed. FSQL_Core
    // must still exist here, because FinishPolling may ask it for the table version.
    FinishPolling();
    FinishBroadcasting();
}

bool TDBC_Monitor::HasChangeLog() const
{
    return FSQL_Core->TablesVersionDB() >= kPollingTablesVersion;
}

void TDBC_Monitor::StartBroadcasting()
{
    if (FBroadcasterThreadPool->GetChildThreadCount() > 0)
        return;
    FBroadcasterSignal.ResetEvent();
    FTransactions->Clear();
    (new TBroadcasterThread(this))->Resume();
}

void TDBC_Monitor::FinishBroadcasting()
{
    FBroadcasterThreadPool->AbortAndWaitForThreads();
    FTransactions->Clear();
}

void TDBC_Monitor::MarkPollingStart()
{
    FPollingStartDbcmtID = -1;
    if (!HasChangeLog())
        return;
    try {
        // An empty table gives 0, so every later row is read. If the query fails the mark stays
        // -1, and the first poll takes the end of the log at that moment instead.
        const Variant last = FSQL_Core->sqlGetValue(QStringLiteral("SELECT MAX(DBCMT_ID) FROM [DBCMT]"));
        FPollingStartDbcmtID = last.IsNull() ? 0 : last.ToInt64();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        qCWarning(lcDataCache).noquote() << QStringLiteral(
            "Could not read where the change log ends; polling starts where it ends when it starts: %1")
                                                .arg(QString::fromUtf8(e.what()));
    }
}

void TDBC_Monitor::StartPolling()
{
    // Without a change log no polling thread will set the ready event, so it is set here;
    // otherwise local changes would stay in the queue undelivered.
    if (FIsPolling.load() || !HasChangeLog()) {
        FPollingDbcsReadySignal.SetEvent();
        return;
    }
    // The flag goes up before the thread starts, because ReadPollRecords returns nothing while it
    // is down. The exchange below uses the mark once: a later start without a new MarkPollingStart
    // begins at the end of the log.
    FIsPolling = true;
    FPollingThreadPool->AbortAndWaitForThreads();
    FSubscribers->RefreshSubscribers();
    (new TPollingThread(this, FPollingStartDbcmtID.exchange(-1)))->Resume();
}

void TDBC_Monitor::FinishPolling()
{
    // The thread is gone before the flag falls and the polling state is cleared, so no cycle runs
    // against half-cleared data. Resetting the ready event also holds back the broadcaster until
    // polling starts again.
    FPollingThreadPool->AbortAndWaitForThreads();
    const bool wasPolling = FIsPolling.exchange(false);
    if (!wasPolling && !HasChangeLog())
        return;
    FPollingDbcsReadySignal.ResetEvent();
    FSubscribers->ClearDbcmtIds();
    FSubscribers->ClearPollingDBCs();
}

void TDBC_Monitor::WakeUpPolling()
{
    if (FIsPolling.load())
        FPollingSignal.SetEvent();
}

void TDBC_Monitor::WakeUpBroadcasting()
{
    if (FTransactions->GetCount() == 0)
        return;
    if (!FSynchronizer->IsOwnThread())
        FBroadcasterSignal.SetEvent();
    else if (FBroadcasterIdleSignal.IsSet())
        BroadcastPending();
}

void TDBC_Monitor::FireDBCMT(TDBC_EntityType AEntityType, qint64 AEntityID, TDBC_TransactionType ATransactionType,
    void *ABroadcaster, TSQL_Record *ADatabaseRecord, void *AFiringDBC, bool ATakeRecordOwnership, qint64 ADbcmtID)
{
    // Queue first, signal second: the other way round the broadcaster could wake, find nothing and
    // go back to waiting.
    FTransactions->Add(AEntityType, AEntityID, ATransactionType, ABroadcaster, ADatabaseRecord, AFiringDBC,
        ATakeRecordOwnership, ADbcmtID, false);
    FBroadcasterSignal.SetEvent();
}

void TDBC_Monitor::BroadcastPending()
{
    // A listener that serves the queue while it waits must not start a nested delivery.
    if (!FBroadcasterIdleSignal.IsSet() || FTransactions->GetCount() == 0)
        return;
    // While this event is down a delivery is running and BroadcastPending returns at once, so it
    // must be set again afterwards or nothing more would be delivered.
    FBroadcasterIdleSignal.ResetEvent();
    RunReportingErrors(QStringLiteral("Change delivery"), [this] { FSubscribers->Broadcast(*FTransactions); });
    FBroadcasterIdleSignal.SetEvent();
}

bool TDBC_Monitor::WaitFor()
{
    // Measured before the delivery, so a pass that had work returns true and
    // TDBC_Factory::WaitForDBCs makes another pass to pick up what the listeners caused.
    const bool queued = FTransactions->GetCount() > 0;
    const bool work = queued || FSynchronizer->HasQueue();
    if (queued && FSynchronizer->IsOwnThread())
        BroadcastPending();
    TStdWinSynchronizer::ProcessThreadQueues();
    return work;
}

QString TDBC_Monitor::PurgeOldDbcmtsFromTable()
{
    if (!HasChangeLog())
        return QString();
    // The outcome is returned as text, either the number of deleted rows or the message of an
    // Exception, while EAbort passes through to the caller. An empty result means that nothing was
    // deleted or that there is no change log.
    try {
        TSQL_Parameter cutOff;
        cutOff.Name = QStringLiteral("p");
        cutOff.Value = Variant::FromDateTime(TServerTimeManager::GetLocalTimeNowUTC() - 7.0);
        cutOff.DataType = ftDateTime;
        const qint64 deleted
            = FSQL_Core->sqlExec(QStringLiteral("DELETE FROM [DBCMT] WHERE [DBCMT_TIMESTAMP_UTC]<:p"), {cutOff});
        if (deleted > 0)
            return FormatPlural(QStringLiteral("Cleaned %d old DBCMT {records|record|records}."), deleted);
        return QString();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        return e.Message();
    }
}

} // namespace bcv
