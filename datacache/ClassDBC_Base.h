// The base of every entity controller, which stands for one table of the open connection and answers
// requests for its rows on pooled threads, and the row object of the controllers.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/files/VariantArray.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdThreadPool.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/rows/ClassSQL_Record.h"
#include "sql/rows/ClassSQL_Table.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <typeinfo>
#include <vector>

namespace bcv {

class TDBC_Base;
class TDBC_Factory;
class TDBC_Monitor;
class TDBC_Subscribers;
class TStdPooledThread;
class TStdThreadPool;
class TStdUniqueIdList;

/// The row of an entity controller: a TSQL_Record that knows its controller, its change-id column (the
/// id of the row's last change-log row) and its time-stamp columns, and writes itself with the writes
/// that announce the change (NotifyDBC_Insert/Update/Delete). One thread at a time, as every row.
///
/// The writes: the public forms may be called from any thread. The member forms run everything on the
/// calling thread: the caller keeps the row and a failing statement passes on to it after AfterNotifyDBC
/// (nothing is announced). The static forms take the row over (it must not be owned by a table), fork
/// the write onto its controller's pool and return at once; the write frees the row when done (also
/// when the job never runs). A forked write whose statement fails is not announced; its failure goes to
/// the thread error hook. Listeners are never called from the writing thread: the announcement only
/// queues with the monitor.
///
/// Subclasses that override one of the virtual writes add `using TDBC_Record::NotifyDBC_Insert;` (and
/// so on) to keep the public forms visible.
class TDBC_Record : public TSQL_Record
{
public:
    /// A row of the controller's table over the controller's factory; indexes as TSQL_Record's.
    TDBC_Record(TDBC_Base *AParentDBC, const QString &ATableName, const QString &AIdentityName, qint64 AIdentityValue,
        int &AIdentityIndex, const QString &ADeletedName, bool ADeletedValue, int &ADeletedIndex, int AFieldCount);
    /// A copy of the other row (fields, parent, indexes and clock).
    explicit TDBC_Record(const TDBC_Record &ADatabaseRecord);

    TDBC_Base *ParentDBC() const { return FParentDBC; }
    /// The change-id column's value; 0 without the column or for Null.
    qint64 DbcmtId() const;
    /// Stores the value (Null for 0) and marks the field modified; nothing without the column.
    void SetDbcmtId(qint64 AValue);
    int DbcmtIdIndex() const { return ClassValues()[cvDbcmtIdIndex]; }
    void SetTimestampFields(
        int ACreatedFieldIndex, int AUpdatedFieldIndex, TServerTimeManager::TClockType ATimeStampClockType);
    void SetDbcmtGuidField(int ADbcmtIdIndex);
    int CreatedTimestampFieldIndex() const { return ClassValues()[cvCreatedTimestampFieldIndex]; }
    int UpdatedTimestampFieldIndex() const { return ClassValues()[cvUpdatedTimestampFieldIndex]; }
    TServerTimeManager::TClockType TimeStampClockType() const;
    /// True only while one of the virtual writes runs.
    bool IsNotifying() const { return FIsNotifying; }

    /// Copies the two time stamps (where this row has them) from the other row, 0 as Null, and marks
    /// them modified.
    void CopyTimestampsFrom(const TDBC_Record &ADBC_Record);
    /// Stamps the time-stamp columns with the clock's current time for a write of the kind: the created
    /// one for an insert or a row without identity, the updated one always. Nothing without a clock, without
    /// a time-stamp column or for another kind. Raises when the row's connection is not a TDBC_Factory.
    void UpdateTimestamps(TDBC_TransactionType ATransactionType);

    /// With a TDBC_Record source also its parent, indexes and clock; otherwise those are reset.
    void CopyFrom(const TSQL_Record &ADatabaseRecord) override;
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Called on a fresh row before a polled row is read into it.
    virtual void PrepareForPolling() { }

    using TSQL_Record::ExecDelete;
    using TSQL_Record::ExecInsert;
    using TSQL_Record::ExecUpdate;
    /// The row model's statements; with a change-id column they run under the monitor's own-change-id
    /// lock, read the row's new change id back into the row and, inside a NotifyDBC_ write of a polling
    /// monitor, record it as this process's own so that the poll does not deliver it again.
    qint64 ExecInsert(TSQL_Query &AQuery, bool ASelectIdentity) override;
    qint32 ExecUpdate(TSQL_Query &AQuery) override;
    qint32 ExecDelete(TSQL_Query &AQuery) override;

    /// Writes the row on the calling thread and announces the change (see the class comment). Update
    /// inserts a row without identity. Delete reads a row that holds only its identity first, so that
    /// listeners get all of it.
    void NotifyDBC_Insert(void *ABroadcaster);
    void NotifyDBC_Update(void *ABroadcaster);
    void NotifyDBC_Delete(void *ABroadcaster);
    /// The same forked onto the row's controller's pool; the write owns ARecord. Raises for no row or a
    /// row of no controller (the row is then freed).
    static void NotifyDBC_Insert(std::unique_ptr<TDBC_Record> ARecord, void *ABroadcaster);
    static void NotifyDBC_Update(std::unique_ptr<TDBC_Record> ARecord, void *ABroadcaster);
    static void NotifyDBC_Delete(std::unique_ptr<TDBC_Record> ARecord, void *ABroadcaster);

    /// The write itself on a query of its own; nothing without a table name. True when AThread is
    /// given (the forked case; the caller then frees the row). A failure passes on when AThread is none;
    /// with a worker it is reported to the thread error hook and the row's identity and change id are left
    /// as they were.
    virtual bool NotifyDBC_Delete(void *ABroadcaster, TStdPooledThread *AThread);
    virtual bool NotifyDBC_Insert(void *ABroadcaster, TStdPooledThread *AThread);
    virtual bool NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread);
    /// Run around every write of the row, on the writing thread; AfterNotifyDBC also when it failed.
    virtual void AfterNotifyDBC(TDBC_TransactionType ATransactionType) { }
    virtual void BeforeNotifyDBC(TDBC_TransactionType ATransactionType) { }

protected:
    TDBC_Base *FParentDBC;
    bool FIsNotifying = false;
    /// Set by this class's virtual write when its statement failed; the change is then not announced.
    bool FWriteFailed = false;

private:
    friend class TDBC_Table;
    enum TNotifyKind { nkInsert, nkUpdate, nkDelete };
    // The time-stamp and change-id columns and the clock are the same for every row of a class: they are
    // kept in the row's shared class values (-1: none; the clock -1 for dtvNone).
    enum TClassValue {
        cvCreatedTimestampFieldIndex,
        cvUpdatedTimestampFieldIndex,
        cvTimeStampClockType,
        cvDbcmtIdIndex
    };

    /// Forks the notification of the row; the job owns it.
    static void ForkNotification(TNotifyKind AKind, std::unique_ptr<TDBC_Record> ARecord, void *ABroadcaster);
    /// One notification: hooks, time stamps, the virtual write, the announcement. AReadBlankDelete reads
    /// a delete's row that holds only its identity first. AOwner (forked single rows) gives the row up
    /// when the virtual write took it over. Answers the virtual write's result.
    bool RunNotification(TNotifyKind AKind, void *ABroadcaster, TStdPooledThread *AThread, bool AReadBlankDelete,
        std::unique_ptr<TDBC_Record> *AOwner);
    /// The virtual writes' body: AWrite on a query of its own with FIsNotifying set.
    bool RunWrite(TStdPooledThread *AThread, const std::function<void(TSQL_Query &AQuery)> &AWrite);
    /// AStatement under the own-change-id lock, then the change-id read-back (unless AStatement has set
    /// its argument to the value it read) and its recording.
    qint64 ExecReadingChangeId(
        TSQL_Query &AQuery, bool AIsInsert, const std::function<qint64(std::optional<qint64> &ADbcmtId)> &AStatement);
    /// The change-id column of the row with AIdentity, 0 for Null.
    qint64 ReadDbcmtId(TSQL_Query &AQuery, qint64 AIdentity);
};

/// A registered controller class: its type, its name for messages and its virtual constructor.
struct TDBC_BaseClass {
    TClass Class = nullptr;
    QString ClassName;
    std::function<std::unique_ptr<TDBC_Base>(TDBC_Factory *ADBC_Factory)> Create;

    template<class T> static TDBC_BaseClass Of()
    {
        return {&typeid(T), ClassNameOfType(typeid(T)),
            [](TDBC_Factory *ADBC_Factory) -> std::unique_ptr<TDBC_Base> { return std::make_unique<T>(ADBC_Factory); }};
    }
    /// The demangled name without the program's namespace.
    static QString ClassNameOfType(const std::type_info &AType);
};

/// The uncached entity controller: every request for rows queries the database on a thread of the
/// requesting listener's own pool (see TDBC_Subscribers) and reaches the listener on the thread of its
/// first request. Subclasses declare their table in CreateDatabaseRecord, hold one IDX_ field per column
/// (-1 while the open database lacks it) and take their entity type in the constructor.
///
/// Created, loaded, cleared, waited for and freed on the factory's synchroniser thread (the main
/// thread); the requests may be made on any thread that serves its synchronisers. Not copyable.
class TDBC_Base
{
public:
    /// Decides whether a row passes; applied by the cached controller.
    using TFilterFunction = std::function<bool(TSQL_Record *ARecord)>;

    /// Creates the write pool over the factory's synchroniser and the listener registry.
    TDBC_Base(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType);
    /// Aborts and waits for every listener thread, then for the writes.
    virtual ~TDBC_Base();
    TDBC_Base(const TDBC_Base &) = delete;
    TDBC_Base &operator=(const TDBC_Base &) = delete;

    TDBC_Factory *DBC_Factory() const { return FDBC_Factory; }
    TDBC_Monitor *DBC_Monitor() const { return FDBC_Monitor; }
    TStdThreadPool *ThreadPool() const { return FThreadPool.get(); }
    TDBC_Subscribers *Subscribers() const { return FSubscribers.get(); }
    TDBC_EntityType EntityType() const { return FEntityType; }
    bool IsPolling() const { return FIsPolling.load(); }
    /// The controller's class name for messages.
    QString ClassName() const { return TDBC_BaseClass::ClassNameOfType(typeid(*this)); }

    // ---- Virtual slots

    /// Drops the requests of every listener of the object and of the objects it owns.
    virtual void Unsubscribe(const void *AObject);
    /// Sends ttLoadStart, one blank row (ttLoadItem), ttLoadFinish and the finish handler to the listener
    /// on the calling thread (the framing events unless skipped). Exceptions of the listener and the
    /// handler are swallowed; the sequence goes on.
    virtual void SendItemToListener(const TDBC_MonitorListener &AListener, const TDBC_OnFinishHandler &AOnFinishHandler,
        bool ASkipStartFinishLoading);
    /// Registers as the polling (not listening) controller of the type when the open database is at schema
    /// version 190 or higher; once.
    virtual void StartPolling();
    virtual void StopPolling();
    /// Called for every polled change of the type before delivery when the controller polls and listens;
    /// false keeps the change from the listeners. The controller may rewrite the transaction (its type and
    /// row) into the change the listeners are to see. True here.
    virtual bool ApplyDbcmtTransaction(TDBC_MonitorTransaction &ATransaction);
    /// Registers the versions of the rows the controller holds, before the first polling cycle. Nothing here.
    virtual void AddDbcmtTransactions() { }
    /// Receives the row of every delivered change of the type. Nothing here.
    virtual void UpdateForeignKeys(TSQL_Record *ARecord) { }
    /// Aborts and drops every listener thread and waits for the writes.
    virtual void Clear();
    /// A new, empty row of the table, owned by the caller. Raises "Cannot call base method
    /// TDBC_Base.CreateDatabaseRecord" unless overridden.
    virtual std::unique_ptr<TDBC_Record> CreateDatabaseRecord();
    /// Clear, then builds one row so that every IDX_ field is fixed. Overrides start polling after it.
    virtual void Load();
    /// True when writes were running or listeners registered at the call; then waits for the writes and
    /// clears the listener registry.
    virtual bool WaitFor();

    // ---- Requests for rows. The listener receives ttLoadStart, ttLoadItem per row and ttLoadFinish, then
    // the finish handler, on the thread of its first request. A request whose thread cannot be started
    // raises and leaves no entry for the listener.

    /// Runs the builder's query and delivers every row in ARecord (taken over; built from the controller
    /// when null). AIsLoader cancels and waits for the listener's earlier request first.
    virtual void SendToListener(const TDBC_MonitorListener &AListener,
        const TSQL_SelectQueryBuilder &ASelectQueryBuilder, std::unique_ptr<TSQL_Record> ARecord, bool AIsLoader,
        const TDBC_OnFinishHandler &AOnFinishHandler);
    /// One row by id, only ASelectableFields when given; id 0 sends a blank row on the calling thread.
    virtual void SendToListener(const TDBC_MonitorListener &AListener, qint64 AEntityID,
        const QStringList &ASelectableFields, const TDBC_OnFinishHandler &AOnFinishHandler,
        bool ASkipStartFinishLoading);
    /// The rows of the ids (the list is taken over), in batches of 500 ordered by AOrderCondition. No list
    /// or an empty one sends nothing; the list {0} sends a blank row on the calling thread.
    virtual void SendToListener(const TDBC_MonitorListener &AListener, std::unique_ptr<TStdUniqueIdList> AEntityIDs,
        bool AIsLoader, const QStringList &ASelectableFields, const QString &AOrderCondition,
        const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading);
    /// The rows matching the column conditions, as a loader.
    virtual void SendToListener(const TDBC_MonitorListener &AListener, const QList<TIndexedVariant> &AForeignKeys,
        const QStringList &ASelectableFields, const QString &AOrderCondition,
        const TDBC_OnFinishHandler &AOnFinishHandler);
    /// Every row not marked deleted, as a loader; the uncached controller does not apply the filter.
    virtual void SendToListener(const TDBC_MonitorListener &AListener, const TFilterFunction &AFilterFunction,
        const TDBC_OnFinishHandler &AOnFinishHandler);

    /// Delivers the first column of the query's only row to the consumer on its thread; nothing for no
    /// row or several.
    void SendToConsumer(const TDBC_ValueConsumer &AConsumer, const TSQL_SelectQueryBuilder &ASelectQueryBuilder,
        const TDBC_OnFinishHandler &AOnFinishHandler);
    /// Delivers one column of one row, passed through the processor when given. True.
    bool SendToConsumer(const TDBC_ValueConsumer &AConsumer, qint64 ARecordID, int AFieldIndex,
        const TDBC_ValueProcessor &ADBC_ValueProcessor);
    /// An evaluator that makes the previous request for the consumer it is given and answers false.
    TDBC_Evaluator GetEvaluator(qint64 ARecordID, int AFieldIndex, const TDBC_ValueProcessor &ADBC_ValueProcessor);

    void WaitForListener(const TDBC_MonitorListener &AListener);
    void WaitForListener(const void *AObject);
    bool IsWaitingForListener(const TDBC_MonitorListener &AListener);
    void AbortAndWaitForListener(const TDBC_MonitorListener &AListener);

    /// A new row (owned by the caller) with this controller's columns and, where their names are new,
    /// those of the other controllers; writes the matching select list and FROM into the builder. The
    /// caller adds the joins.
    std::unique_ptr<TSQL_Record> MergeDatabaseRecords(
        TSQL_SelectQueryBuilder &ASelectQueryBuilder, const std::vector<TDBC_Base *> &AFromDBCs);
    /// CreateDatabaseRecord as a record creator for record tables.
    std::function<std::unique_ptr<TSQL_Record>()> DatabaseRecordCreator();
    static QString NewGuid();

protected:
    /// The schema version of the open database.
    int TablesVersionDB() const;
    /// StartPolling with the listening flag of the monitor's registration: once, from schema 190 on.
    void StartPollingAs(bool AIsListening);
    /// The start both id-list forms of SendToListener share: nothing for no list or an empty one, the
    /// blank row of SendItemToListener for the list {0} (the list is freed). True when the ids remain
    /// to be sent.
    bool HasEntityIDsToSend(std::unique_ptr<TStdUniqueIdList> &AEntityIDs, const TDBC_MonitorListener &AListener,
        const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading);

    std::unique_ptr<TStdThreadPool> FThreadPool;
    std::unique_ptr<TDBC_Subscribers> FSubscribers;
    TDBC_Factory *FDBC_Factory;
    TDBC_EntityType FEntityType;
    TDBC_Monitor *FDBC_Monitor;
    std::atomic<bool> FIsPolling {false};
};

/// An in-memory set of rows of one controller, filled from the database by the LoadTable forms and
/// written with announcements by the bulk writes. The rows are the table's (TSQL_Table's ownership and
/// re-entrant lock). Loads run on the calling thread.
///
/// Bulk writes: the member forms run on the calling thread and the caller keeps the table; the first
/// failing row stops the loop (the rows before it are written and announced, AfterNotifyDBC runs for the
/// failing one) and the failure passes on. The static forms take the table over, fork the write onto the
/// controller's pool and return at once; the write frees the table with its rows when done (also when
/// the job never runs), and goes on past failing rows, which are not announced and are reported to the
/// thread error hook. The table's lock is held for the whole loop.
class TDBC_Table : public TSQL_Table
{
public:
    TDBC_Table(TDBC_Base *AParentDBC, const QString &ATableName, const QString &AIdentityName,
        const QString &ADeletedFieldName, const QString &AForeignKeyName, qint64 AForeignKeyValue);

    TDBC_Base *ParentDBC() const { return FParentDBC; }

    /// A new TDBC_Table of the same parent, names and foreign key; the caller owns it.
    std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords) override;

    /// Writes every row held on the calling thread (see the class comment).
    void NotifyDBC_Insert(void *ABroadcaster);
    void NotifyDBC_Update(void *ABroadcaster);
    void NotifyDBC_Delete(void *ABroadcaster);
    /// The same forked onto the controller's pool; the write owns ATable. Raises for no table.
    static void NotifyDBC_Insert(std::unique_ptr<TDBC_Table> ATable, void *ABroadcaster);
    static void NotifyDBC_Update(std::unique_ptr<TDBC_Table> ATable, void *ABroadcaster);
    static void NotifyDBC_Delete(std::unique_ptr<TDBC_Table> ATable, void *ABroadcaster);

    /// The bulk write itself; AThread is the worker when forked, else nullptr.
    virtual void NotifyDBC_Delete(void *ABroadcaster, TStdPooledThread *AThread);
    virtual void NotifyDBC_Insert(void *ABroadcaster, TStdPooledThread *AThread);
    virtual void NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread);

    /// Adds the rows matching the column conditions (field index and value, Null as 0), ordered by
    /// AOrderCondition (the program's own SQL). ANonSelectableFields are not read and stay Null.
    virtual void LoadTable(const QList<TIndexedVariant> &AForeignKeys, const QString &AOrderCondition,
        const QStringList &ANonSelectableFields);
    /// Adds the rows of the ids (the caller keeps the list) in batches of 50 (a remainder under 25 joins
    /// the last batch), each ordered by the row's order and then AOrderCondition. No id: no statement.
    virtual void LoadTable(
        const TStdUniqueIdList &AIDs, const QString &AOrderCondition, const QStringList &ANonSelectableFields);
    /// Adds the rows matching the where builder, ordered by AOrderCondition.
    virtual void LoadTable(const TSQL_WhereQueryBuilder &AWhereQueryBuilder, const QString &AOrderCondition,
        const QStringList &ANonSelectableFields);
    /// Adds the rows of the ids in batches of 50, in the row's own order.
    void AddRecords(const TStdUniqueIdList &AIDs);

protected:
    TDBC_Base *FParentDBC;

private:
    /// Runs the bulk write on AThread (the calling thread for none).
    void RunBulkWrite(int AKind, void *ABroadcaster, TStdPooledThread *AThread);
    /// Forks the bulk write of the table; the job owns it.
    static void ForkBulkWrite(int AKind, std::unique_ptr<TDBC_Table> ATable, void *ABroadcaster);
    /// The bulk write's loop under the table's lock.
    void WriteAll(int AKind, void *ABroadcaster, TStdPooledThread *AThread);
    /// The controller's row with the non-selectable fields marked; the caller owns it.
    std::unique_ptr<TDBC_Record> CreatePrototype(const QStringList &ANonSelectableFields) const;
    /// Adds a copy of APrototype read from every row of the statement.
    void AddRows(TSQL_Query &AQuery, const TSQL_Parameters &AParameters, TDBC_Record &APrototype);
    /// The same for the ids, in batches on one query.
    void AddRowsByIds(const TStdUniqueIdList &AIDs, TDBC_Record &APrototype, const QString &AOrderCondition);
};

class TDBC_ForeignKeys;

/// The worker that fills a foreign-key map; runs on the controller's pool and frees itself.
class TDBC_ForeignKeysLoadThread : public TStdPooledThread
{
public:
    TDBC_ForeignKeysLoadThread(TStdThreadPool *AThreadPool, TDBC_ForeignKeys *AForeignKeys);

protected:
    void Execute() override;

private:
    TDBC_ForeignKeys *FForeignKeys;
};

/// The value of one foreign-key column for every row of an uncached controller's table, so that "does
/// row R point to F" needs no query. Loaded in the background by Reload and kept current from changed
/// rows by UpdateKeys. Any thread. HasKeyPair, UpdateKeys and the destructor wait while a load runs (on a
/// thread with synchronisers they keep serving them); the destructor aborts the load first. Not copyable.
class TDBC_ForeignKeys
{
public:
    /// An empty map; no load is started. AParentDBC is borrowed and must outlive the map.
    TDBC_ForeignKeys(TDBC_Base *AParentDBC, const QString &AForeignKeyFieldName, bool ATrackNullForeignKeys);
    /// Aborts and waits for a running load.
    ~TDBC_ForeignKeys();
    TDBC_ForeignKeys(const TDBC_ForeignKeys &) = delete;
    TDBC_ForeignKeys &operator=(const TDBC_ForeignKeys &) = delete;

    /// Empties the map and starts a load in the background; nothing while one runs. Raises "Field "X" not
    /// found" when the controller's row lacks the identity or the foreign-key column (the identity is
    /// looked up first), and what starting the worker raises. A failing load ends silently (logged),
    /// keeping what it read.
    void Reload();
    /// Sets row id -> foreign key from a changed row of the controller. A row whose key is 0 or Null
    /// (when those are not tracked) is dropped from the map. Never raises.
    void UpdateKeys(TSQL_Record *ASQL_Record) noexcept;
    /// Whether the map holds the row with that foreign key.
    bool HasKeyPair(qint64 APrimaryKeyID, qint64 AForeignKeyID);
    /// A load is running.
    bool IsLoading() const;

private:
    friend class TDBC_ForeignKeysLoadThread;

    /// Returns once no load runs, serving the calling thread's synchronisers meanwhile.
    void WaitForLoad();
    /// The worker's end: counts the load as finished and releases the waiters.
    void LoadFinished();

    TStdUniqueIdKeyValDictionary<qint64> FForeignKeys; // guarded by FForeignKeysLock
    mutable std::mutex FForeignKeysLock;
    TDBC_Base *FParentDBC;
    QString FTableName;
    QString FPrimaryKeyFieldName;
    QString FForeignKeyFieldName;
    int FPrimaryKeyIndex = -1;
    int FForeignKeyIndex = -1;
    bool FTrackNullForeignKeys;
    int FLoadingLockCount = 0; // guarded by FForeignKeysLock
    TStdEvent FLoadedEvent {true, true}; // set while no load runs
    TDBC_ForeignKeysLoadThread *FLoadThread = nullptr; // guarded by FForeignKeysLock; frees itself
};

} // namespace bcv
