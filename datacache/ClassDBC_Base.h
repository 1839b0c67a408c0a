// The base of every entity controller, which stands for one table of the open connection and answers
// requests for its rows on pooled threads, and the row object of the controllers.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "foundation/files/VariantArray.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/rows/ClassSQL_Record.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <typeinfo>
#include <vector>

namespace bcv {

class TDBC_Base;
class TDBC_Factory;
class TDBC_Monitor;
class TDBC_Subscribers;
class TStdThreadPool;
class TStdUniqueIdList;

/// The row of an entity controller: a TSQL_Record that knows its controller, its change-id column (the
/// id of the row's last change-log row) and its time-stamp columns. One thread at a time, as every row.
/// The writes that announce changes build on it.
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
    int DbcmtIdIndex() const { return FDbcmtIdIndex; }
    void SetTimestampFields(
        int ACreatedFieldIndex, int AUpdatedFieldIndex, TServerTimeManager::TClockType ATimeStampClockType);
    void SetDbcmtGuidField(int ADbcmtIdIndex) { FDbcmtIdIndex = ADbcmtIdIndex; }
    int CreatedTimestampFieldIndex() const { return FCreatedTimestampFieldIndex; }
    int UpdatedTimestampFieldIndex() const { return FUpdatedTimestampFieldIndex; }
    TServerTimeManager::TClockType TimeStampClockType() const { return FTimeStampClockType; }

    /// With a TDBC_Record source also its parent, indexes and clock; otherwise those are reset.
    void CopyFrom(const TSQL_Record &ADatabaseRecord) override;
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Called on a fresh row before a polled row is read into it.
    virtual void PrepareForPolling() { }

protected:
    TDBC_Base *FParentDBC;
    int FCreatedTimestampFieldIndex = -1;
    int FUpdatedTimestampFieldIndex = -1;
    TServerTimeManager::TClockType FTimeStampClockType = TServerTimeManager::dtvNone;
    int FDbcmtIdIndex = -1;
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
    /// false keeps the change from the listeners. True here.
    virtual bool ApplyDbcmtTransaction(const TDBC_MonitorTransaction &ATransaction);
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

    std::unique_ptr<TStdThreadPool> FThreadPool;
    std::unique_ptr<TDBC_Subscribers> FSubscribers;
    TDBC_Factory *FDBC_Factory;
    TDBC_EntityType FEntityType;
    TDBC_Monitor *FDBC_Monitor;
    std::atomic<bool> FIsPolling {false};
};

} // namespace bcv
