/*
 * Implements rows that write themselves and announce the change, and controllers that load rows
 * for listeners. A write runs from a NotifyDBC call, directly or on a pool thread, through
 * RunNotification to the SQL statement, and is then fired through the monitor. Rows with a change
 * id column also read that id back and record it under a lock shared with polling. Loads hand the
 * subscriber registry a function that creates the loader thread. Each controller owns its pool and
 * registry, while rows keep only a plain pointer to their controller, which must outlive their use
 * of it.
 */
#include "datacache/ClassDBC_Base.h"

#include "foundation/core/ClassName.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DBC_Monitor.h"
#include "datacache/DBC_MonitorSubscribers.h"
#include "datacache/DBC_Subscribers.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "sql/rows/SqlNames.h"

#include <cstdlib>

namespace bcv {

// ---- Row ---------------------------------------------------------------------------------------

TDBC_Record::TDBC_Record(TDBC_Base *AParentDBC, const QString &ATableName, const QString &AIdentityName,
    qint64 AIdentityValue, int &AIdentityIndex, const QString &ADeletedName, bool ADeletedValue, int &ADeletedIndex,
    int AFieldCount)
    : TSQL_Record(AParentDBC->DBC_Factory(), ATableName, AIdentityName, AIdentityValue, AIdentityIndex, ADeletedName,
        ADeletedValue, ADeletedIndex, AFieldCount),
      FParentDBC(AParentDBC)
{ }

TDBC_Record::TDBC_Record(const TDBC_Record &ADatabaseRecord)
    : TSQL_Record(ADatabaseRecord), FParentDBC(ADatabaseRecord.FParentDBC)
{
    SetClassValues(ADatabaseRecord.ClassValues());
}

// A negative index means that the row has no change id column: reading then gives 0, and
// SetDbcmtId does nothing.
qint64 TDBC_Record::DbcmtId() const
{
    return DbcmtIdIndex() < 0 ? 0 : GetIdOrZeroByIndex(DbcmtIdIndex());
}

void TDBC_Record::SetDbcmtId(qint64 AValue)
{
    if (DbcmtIdIndex() >= 0)
        SetIdOrZeroByIndex(DbcmtIdIndex(), AValue);
}

// The class values are fetched, changed and set back as a whole, so the other entries keep their
// values. They are integers, and dtvNone is stored as -1, which TimeStampClockType turns back.
void TDBC_Record::SetTimestampFields(
    int ACreatedFieldIndex, int AUpdatedFieldIndex, TServerTimeManager::TClockType ATimeStampClockType)
{
    TSQL_RowClassValues values = ClassValues();
    values[cvCreatedTimestampFieldIndex] = ACreatedFieldIndex;
    values[cvUpdatedTimestampFieldIndex] = AUpdatedFieldIndex;
    values[cvTimeStampClockType] = ATimeStampClockType == TServerTimeManager::dtvNone ? -1 : int(ATimeStampClockType);
    SetClassValues(values);
}

void TDBC_Record::SetDbcmtGuidField(int ADbcmtIdIndex)
{
    TSQL_RowClassValues values = ClassValues();
    values[cvDbcmtIdIndex] = ADbcmtIdIndex;
    SetClassValues(values);
}

TServerTimeManager::TClockType TDBC_Record::TimeStampClockType() const
{
    const int clock = ClassValues()[cvTimeStampClockType];
    return clock < 0 ? TServerTimeManager::dtvNone : TServerTimeManager::TClockType(clock);
}

// A source that is not a TDBC_Record has no controller to pass on. This row then loses its own and
// its class values go back to the defaults, after which RunNotification refuses to write it.
void TDBC_Record::CopyFrom(const TSQL_Record &ADatabaseRecord)
{
    if (const auto *source = dynamic_cast<const TDBC_Record *>(&ADatabaseRecord)) {
        FParentDBC = source->FParentDBC;
        SetClassValues(source->ClassValues());
    } else {
        FParentDBC = nullptr;
        SetClassValues(TSQL_RowShape().ClassValues);
    }
    TSQL_Record::CopyFrom(ADatabaseRecord);
}

// The copy is a plain TDBC_Record with the same controller and class values, so it can be written
// and announced independently of this row.
std::unique_ptr<TSQL_Record> TDBC_Record::GetCopy() const
{
    return std::make_unique<TDBC_Record>(*this);
}

// Uses this row's indexes on both rows, so the two must have the same field layout. An index of 0
// or less counts as no timestamp field, as in UpdateTimestamps.
void TDBC_Record::CopyTimestampsFrom(const TDBC_Record &ADBC_Record)
{
    for (const int index : {CreatedTimestampFieldIndex(), UpdatedTimestampFieldIndex()})
        if (index > 0)
            SetDateTimeOrZeroByIndex(index, ADBC_Record.GetDateTimeOrZeroByIndex(index));
}

// Stamps a row just before it is written. The update time is set for inserts, updates and deletes;
// the creation time only for an insert or while the identity is still 0. Rows without a clock type
// or without timestamp fields are left alone.
void TDBC_Record::UpdateTimestamps(TDBC_TransactionType ATransactionType)
{
    if (TimeStampClockType() == TServerTimeManager::dtvNone
        || (CreatedTimestampFieldIndex() <= 0 && UpdatedTimestampFieldIndex() <= 0)
        || (ATransactionType != ttInsert && ATransactionType != ttUpdate && ATransactionType != ttDelete))
        return;
    // The time comes from the factory's server time manager, so the row must have been created on
    // a TDBC_Factory.
    const auto *factory = dynamic_cast<const TDBC_Factory *>(SQL_Core());
    if (!factory)
        throw Exception(QStringLiteral("Invalid class typecast"));
    // Read once, so that a new row gets the same creation and update time.
    const TDateTime now = factory->ServerTimeManager()->GetNowDateTime(TimeStampClockType());
    if (CreatedTimestampFieldIndex() > 0 && (ATransactionType == ttInsert || GetIdentityValue() == 0))
        SetDateTimeOrZeroByIndex(CreatedTimestampFieldIndex(), now);
    if (UpdatedTimestampFieldIndex() > 0)
        SetDateTimeOrZeroByIndex(UpdatedTimestampFieldIndex(), now);
}

// The change id is handed out through the optional, which tells ExecReadingChangeId that it need
// not read it a second time.
qint64 TDBC_Record::ExecInsert(TSQL_Query &AQuery, bool ASelectIdentity)
{
    if (DbcmtIdIndex() < 0 || !FParentDBC)
        return TSQL_Record::ExecInsert(AQuery, ASelectIdentity);
    return ExecReadingChangeId(AQuery, true, [&](std::optional<qint64> &ADbcmtId) {
        // Read inside the insert's own transaction: read after its commit, a connection lost there
        // would report a stored row as failed, and saving it again would store it twice.
        return ExecInsertFollowedBy(
            AQuery, ASelectIdentity, [&](qint64 AIdentity) { ADbcmtId = ReadDbcmtId(AQuery, AIdentity); });
    });
}

// Leaves the optional empty, so ExecReadingChangeId reads the change id itself once the update has
// run.
qint32 TDBC_Record::ExecUpdate(TSQL_Query &AQuery)
{
    if (DbcmtIdIndex() < 0 || !FParentDBC)
        return TSQL_Record::ExecUpdate(AQuery);
    return qint32(ExecReadingChangeId(
        AQuery, false, [&](std::optional<qint64> &) { return qint64(TSQL_Record::ExecUpdate(AQuery)); }));
}

// A DeletedIndex of 0 or more means that deleting only marks the row, which stays in the table
// with a change id to read.
qint32 TDBC_Record::ExecDelete(TSQL_Query &AQuery)
{
    // A physically deleted row has no change id left to read.
    if (DbcmtIdIndex() < 0 || DeletedIndex() < 0 || !FParentDBC)
        return TSQL_Record::ExecDelete(AQuery);
    return qint32(ExecReadingChangeId(
        AQuery, false, [&](std::optional<qint64> &) { return qint64(TSQL_Record::ExecDelete(AQuery)); }));
}

qint64 TDBC_Record::ReadDbcmtId(TSQL_Query &AQuery, qint64 AIdentity)
{
    const int field = CheckedIndex(DbcmtIdIndex());
    // A field can be named differently from its database column; the field name serves only when
    // no column name is set.
    const QString column = ColumnAt(field).isEmpty() ? NameAt(field) : ColumnAt(field);
    // The triggers set the column on every write, so it names the change-log row of this one.
    const Variant value = Core().sqlGetValue(AQuery,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4")
            .arg(CheckedSqlName(column), CheckedSqlName(TableName()), CheckedSqlName(IdentityName()))
            .arg(AIdentity));
    return value.IsNull() ? 0 : value.ToInt64();
}

// Runs a statement and picks up the change id it caused. The result of an insert is the new
// identity; for other statements it is only tested for zero, and the row's own identity is used.
// So an insert returning 42, and an update of row 42 returning 1, both read the change id of row
// 42. A result of 0 skips the reading.
qint64 TDBC_Record::ExecReadingChangeId(
    TSQL_Query &AQuery, bool AIsInsert, const std::function<qint64(std::optional<qint64> &ADbcmtId)> &AStatement)
{
    // Held from before the statement until the change id is recorded, so that the polling thread never
    // sees the new change-log row without knowing it as this process's own.
    TDBC_Monitor &monitor = *FParentDBC->DBC_Monitor();
    TDBC_MonitorSubscribers &subscribers = monitor.Subscribers();
    subscribers.LockDbcmtIds();
    try {
        std::optional<qint64> read;
        const qint64 result = AStatement(read);
        const qint64 id = AIsInsert ? result : GetIdentityValue();
        if (result != 0 && id != 0) {
            const qint64 dbcmtId = read ? *read : ReadDbcmtId(AQuery, id);
            SetDbcmtId(dbcmtId);
            // FIsNotifying is set only by RunWrite, so a statement executed outside a notification
            // is not recorded as this process's own.
            if (dbcmtId != 0 && FIsNotifying && monitor.IsPolling())
                subscribers.UpdateDbcmtId(FParentDBC, FParentDBC->EntityType(), id, dbcmtId);
        }
        subscribers.UnlockDbcmtIds();
        return result;
    } catch (...) {
        // The lock is not tied to a scope, so each way out, including one added later, has to
        // release it.
        subscribers.UnlockDbcmtIds();
        throw;
    }
}

// This form and its update and delete counterparts run on the caller's thread. The caller keeps
// the row, and a failed write is raised to it.
void TDBC_Record::NotifyDBC_Insert(void *ABroadcaster)
{
    RunNotification(nkInsert, ABroadcaster, nullptr, true, nullptr);
}

void TDBC_Record::NotifyDBC_Update(void *ABroadcaster)
{
    RunNotification(nkUpdate, ABroadcaster, nullptr, true, nullptr);
}

void TDBC_Record::NotifyDBC_Delete(void *ABroadcaster)
{
    RunNotification(nkDelete, ABroadcaster, nullptr, true, nullptr);
}

// The forms that take the row by unique_ptr write it on the controller's pool and return at once.
// The caller gives up the row and is not told about a failed write, which RunWrite reports
// instead.
void TDBC_Record::NotifyDBC_Insert(std::unique_ptr<TDBC_Record> ARecord, void *ABroadcaster)
{
    ForkNotification(nkInsert, std::move(ARecord), ABroadcaster);
}

void TDBC_Record::NotifyDBC_Update(std::unique_ptr<TDBC_Record> ARecord, void *ABroadcaster)
{
    ForkNotification(nkUpdate, std::move(ARecord), ABroadcaster);
}

void TDBC_Record::NotifyDBC_Delete(std::unique_ptr<TDBC_Record> ARecord, void *ABroadcaster)
{
    ForkNotification(nkDelete, std::move(ARecord), ABroadcaster);
}

// A missing row or controller is raised here, on the calling thread, before anything is forked.
void TDBC_Record::ForkNotification(TNotifyKind AKind, std::unique_ptr<TDBC_Record> ARecord, void *ABroadcaster)
{
    if (!ARecord)
        throw Exception(QStringLiteral("Cannot write a row: no row was given"));
    TDBC_Base *parent = ARecord->FParentDBC;
    if (!parent)
        throw Exception(
            QStringLiteral("Cannot write a row of %1: it belongs to no controller").arg(ARecord->TableName()));
    // The job owns the row from here on: a job that never runs (its pool aborted, no thread to be had)
    // frees it with its closure.
    auto owner = std::make_shared<std::unique_ptr<TDBC_Record>>(std::move(ARecord));
    // RunNotification gets the owner as well, so that it can let go of a row that was taken over.
    // The reset below then has nothing left to free.
    parent->ThreadPool()->Fork([owner, AKind, ABroadcaster](TStdPooledThread *AThread) {
        (*owner)->RunNotification(AKind, ABroadcaster, AThread, true, owner.get());
        owner->reset();
    });
}

// Carries out one write with everything around it, in a fixed order: fill in a blank delete,
// BeforeNotifyDBC, timestamps, the write, the announcement, AfterNotifyDBC. AThread is null for a
// direct call, and AOwner is given only for a forked one. The result is that of the write: in a
// forked call, true means the row is still the job's to free.
bool TDBC_Record::RunNotification(TNotifyKind AKind, void *ABroadcaster, TStdPooledThread *AThread,
    bool AReadBlankDelete, std::unique_ptr<TDBC_Record> *AOwner)
{
    if (!FParentDBC)
        throw Exception(QStringLiteral("Cannot write a row of %1: it belongs to no controller").arg(TableName()));
    // A row to be deleted that holds only null values is read first, so that the announcement
    // carries its data. Resetting the modified state keeps the loaded values from counting as
    // changes.
    if (AKind == nkDelete && AReadBlankDelete && !TableName().isEmpty() && HasAllNullValues()) {
        ExecSelect();
        ResetModified();
    }
    // An update of a row whose identity is 0 is treated as an insert, in the kind announced as
    // well as in the call made below.
    const TDBC_TransactionType kind = AKind == nkInsert ? ttInsert
        : AKind == nkDelete                             ? ttDelete
        : GetIdentityValue() != 0                       ? ttUpdate
                                                        : ttInsert;
    BeforeNotifyDBC(kind);
    bool result = false;
    try {
        UpdateTimestamps(kind);
        // The same row can be written again, so a failure from an earlier run must not silence
        // this announcement.
        FWriteFailed = false;
        if (AKind == nkDelete)
            result = NotifyDBC_Delete(ABroadcaster, AThread);
        else if (AKind == nkUpdate && GetIdentityValue() != 0)
            result = NotifyDBC_Update(ABroadcaster, AThread);
        else
            result = NotifyDBC_Insert(ABroadcaster, AThread);
        // False from a forked write: the row was taken over (a cache adopted it), so it is not freed here.
        if (AOwner && !result)
            AOwner->release();
        // A write that failed on a worker changed nothing: announcing it would tell every listener of a
        // row that does not exist.
        if (!FWriteFailed)
            FParentDBC->DBC_Monitor()->FireDBCMT(
                FParentDBC->EntityType(), GetIdentityValue(), kind, ABroadcaster, this, FParentDBC, false, DbcmtId());
    } catch (...) {
        // Matches the BeforeNotifyDBC call when the timestamps, the write or the announcement
        // raises, so whatever was begun there can be ended.
        AfterNotifyDBC(kind);
        throw;
    }
    AfterNotifyDBC(kind);
    return result;
}

// The broadcaster plays no part in the statement; it reaches the listeners through FireDBCMT in
// RunNotification.
bool TDBC_Record::NotifyDBC_Delete(void *ABroadcaster, TStdPooledThread *AThread)
{
    Q_UNUSED(ABroadcaster);
    return RunWrite(AThread, [this](TSQL_Query &AQuery) { ExecDelete(AQuery); });
}

bool TDBC_Record::NotifyDBC_Insert(void *ABroadcaster, TStdPooledThread *AThread)
{
    Q_UNUSED(ABroadcaster);
    return RunWrite(AThread, [this](TSQL_Query &AQuery) { ExecInsert(AQuery, true); });
}

bool TDBC_Record::NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread)
{
    Q_UNUSED(ABroadcaster);
    return RunWrite(AThread, [this](TSQL_Query &AQuery) { ExecUpdateOrInsert(AQuery, true); });
}

// Runs one statement for the notification methods. Without a thread it returns false and raises
// errors to the caller. With one it returns true even after an error, so the job still frees the
// row.
bool TDBC_Record::RunWrite(TStdPooledThread *AThread, const std::function<void(TSQL_Query &AQuery)> &AWrite)
{
    // A row without a table name writes nothing and counts as done, so it is still announced.
    if (TableName().isEmpty())
        return AThread != nullptr;
    // Tells ExecReadingChangeId to record the change id. It is cleared on both paths, since a
    // later statement on this row may run outside a notification.
    FIsNotifying = true;
    try {
        TSQL_QueryPtr query = Core().CreateQuery();
        AWrite(*query);
    } catch (...) {
        FIsNotifying = false;
        FWriteFailed = true;
        if (!AThread)
            throw;
        // On a worker there is no caller to catch the error, so it is reported here, and
        // FWriteFailed makes RunNotification skip the announcement.
        ReportThreadError(QStringLiteral("Writing ") + TableName(), std::current_exception());
        return true;
    }
    FIsNotifying = false;
    return AThread != nullptr;
}

// Cuts off everything up to the last scope mark: in bcv::TDBC_Base the mark is at 3, so the name
// starts at 5 and gives TDBC_Base.
QString TDBC_BaseClass::ClassNameOfType(const std::type_info &AType)
{
    const QString name = ClassNameOf(AType);
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
    return scope < 0 ? name : name.mid(scope + 2);
}

// ---- Controller --------------------------------------------------------------------------------

TDBC_Base::TDBC_Base(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType)
    : FDBC_Factory(ADBC_Factory), FEntityType(AEntityType), FDBC_Monitor(ADBC_Factory->DBC_Monitor())
{
    // In the body: the registry reads the factory from this controller.
    FThreadPool = std::make_unique<TStdThreadPool>(ADBC_Factory->Synchronizer());
    FSubscribers = std::make_unique<TDBC_Subscribers>(this, 20);
    // Needs both the pool and the registry, so it comes last. The qualified name makes plain that
    // no derived version runs during construction.
    TDBC_Base::Clear();
}

TDBC_Base::~TDBC_Base()
{
    // Reverses the order of construction: the registry goes while the pool still exists.
    FSubscribers.reset();
    FThreadPool.reset();
}

int TDBC_Base::TablesVersionDB() const
{
    return FDBC_Factory->TablesVersionDB();
}

void TDBC_Base::Unsubscribe(const void *AObject)
{
    FSubscribers->Unsubscribe(AObject);
}

// Delivers one blank row without a loader thread, as the answer to a request for entity id 0. The
// listener sees start, item and finish as in a real load, and then the finish handler runs; the
// start and finish events can be left out.
void TDBC_Base::SendItemToListener(
    const TDBC_MonitorListener &AListener, const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    // The blank row is made first, so that a controller that cannot make one raises before any event.
    std::unique_ptr<TDBC_Record> record = CreateDatabaseRecord();
    TDBC_MonitorTransaction mt;
    mt.Init(FEntityType, 0, const_cast<void *>(AListener.Object()), this, 0, false);
    // One transaction object serves all the events, so each frame sets the id back to 0 and
    // removes the row pointer.
    const auto frame = [&](TDBC_TransactionType AType) {
        mt.EntityID = 0;
        mt.SetType(AType, nullptr);
        RunListenerCall([&] { AListener(mt); });
    };
    if (!ASkipStartFinishLoading)
        frame(ttLoadStart);
    mt.SetType(ttLoadItem, record.get());
    RunListenerCall([&] { AListener(mt); });
    // The row is freed before the finish event, so a listener must take what it needs from it
    // during the item event.
    record.reset();
    if (!ASkipStartFinishLoading)
        frame(ttLoadFinish);
    if (AOnFinishHandler)
        RunListenerCall(AOnFinishHandler);
}

void TDBC_Base::StartPolling()
{
    StartPollingAs(false);
}

// Tells whether a loader is needed for these ids. A missing or empty list gives false without any
// event or finish handler. A list of just the id 0 is answered here with a blank row and also
// gives false. In all other cases the caller goes on to load.
bool TDBC_Base::HasEntityIDsToSend(std::unique_ptr<TStdUniqueIdList> &AEntityIDs, const TDBC_MonitorListener &AListener,
    const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    if (!AEntityIDs || AEntityIDs->Count() == 0)
        return false;
    if (AEntityIDs->Count() == 1 && AEntityIDs->GetKeyByIndex(0) == 0) {
        AEntityIDs.reset();
        SendItemToListener(AListener, AOnFinishHandler, ASkipStartFinishLoading);
        return false;
    }
    return true;
}

// Does nothing when polling is already on or when the database's table version is below the one
// polling needs.
void TDBC_Base::StartPollingAs(bool AIsListening)
{
    if (FIsPolling.load() || TablesVersionDB() < TDBC_Monitor::kPollingTablesVersion)
        return;
    FIsPolling = true;
    FDBC_Monitor->Subscribers().SetPollingDBC(FEntityType, this, true, AIsListening);
}

// The exchange lets only the call that finds polling on remove the controller, so stopping twice
// is harmless.
void TDBC_Base::StopPolling()
{
    if (!FIsPolling.exchange(false))
        return;
    FDBC_Monitor->Subscribers().SetPollingDBC(FEntityType, this, false, false);
}

bool TDBC_Base::ApplyDbcmtTransaction(TDBC_MonitorTransaction &ATransaction)
{
    return true;
}

// Subscriptions are dropped first, then the threads still running are waited for.
void TDBC_Base::Clear()
{
    FSubscribers->Clear();
    WaitFor();
}

// Blank rows, field value loads, filtered loads and merging all come through here, so a controller
// used for them must supply its own version.
std::unique_ptr<TDBC_Record> TDBC_Base::CreateDatabaseRecord()
{
    throw Exception(QStringLiteral("Cannot call base method TDBC_Base.CreateDatabaseRecord"));
}

// The row is discarded at once. What remains of the call is that a controller unable to create
// rows raises here.
void TDBC_Base::Load()
{
    Clear();
    CreateDatabaseRecord();
}

// Returns whether there was anything to wait for. That has to be determined first, because the
// lines after it empty both the pool and the registry.
bool TDBC_Base::WaitFor()
{
    const bool busy = FThreadPool->GetChildThreadCount() > 0 || FSubscribers->Count() > 0;
    FThreadPool->WaitForThreads();
    FSubscribers->Clear();
    return busy;
}

// ---- Requests ----------------------------------------------------------------------------------

namespace {

/// Moves an owned object into the one call of a copyable thread-creation function.
template<class T> auto Holder(std::unique_ptr<T> AObject)
{
    return std::make_shared<std::unique_ptr<T>>(std::move(AObject));
}

} // namespace

// As in the other overloads, the creation function captures by reference, so it is valid only
// while Subscribe runs and must not be stored. The row is moved out of its holder, so a second
// call would find none.
void TDBC_Base::SendToListener(const TDBC_MonitorListener &AListener,
    const TSQL_SelectQueryBuilder &ASelectQueryBuilder, std::unique_ptr<TSQL_Record> ARecord, bool AIsLoader,
    const TDBC_OnFinishHandler &AOnFinishHandler)
{
    auto record = Holder(std::move(ARecord));
    FSubscribers->Subscribe(AListener, AIsLoader, [&](TStdThreadPool *APool) {
        return new TDBC_SqlLoaderThread(APool, ASelectQueryBuilder, std::move(*record), AOnFinishHandler);
    });
}

// Id 0 stands for a new row and is answered at once on the calling thread; other ids get a loader
// thread.
void TDBC_Base::SendToListener(const TDBC_MonitorListener &AListener, qint64 AEntityID,
    const QStringList &ASelectableFields, const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    if (AEntityID == 0) {
        SendItemToListener(AListener, AOnFinishHandler, ASkipStartFinishLoading);
        return;
    }
    FSubscribers->Subscribe(AListener, false, [&](TStdThreadPool *APool) {
        return new TDBC_ItemLoaderThread(
            APool, AEntityID, ASelectableFields, AOnFinishHandler, ASkipStartFinishLoading);
    });
}

void TDBC_Base::SendToListener(const TDBC_MonitorListener &AListener, std::unique_ptr<TStdUniqueIdList> AEntityIDs,
    bool AIsLoader, const QStringList &ASelectableFields, const QString &AOrderCondition,
    const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading)
{
    if (!HasEntityIDsToSend(AEntityIDs, AListener, AOnFinishHandler, ASkipStartFinishLoading))
        return;
    auto ids = Holder(std::move(AEntityIDs));
    FSubscribers->Subscribe(AListener, AIsLoader, [&](TStdThreadPool *APool) {
        return new TDBC_ItemsLoaderThread(
            APool, std::move(*ids), ASelectableFields, AOrderCondition, AOnFinishHandler, ASkipStartFinishLoading);
    });
}

// A foreign key request always subscribes as a loader and always sends the start and finish
// events.
void TDBC_Base::SendToListener(const TDBC_MonitorListener &AListener, const QList<TIndexedVariant> &AForeignKeys,
    const QStringList &ASelectableFields, const QString &AOrderCondition, const TDBC_OnFinishHandler &AOnFinishHandler)
{
    FSubscribers->Subscribe(AListener, true, [&](TStdThreadPool *APool) {
        return new TDBC_ItemsLoaderThread(
            APool, AForeignKeys, ASelectableFields, AOrderCondition, AOnFinishHandler, false);
    });
}

void TDBC_Base::SendToListener(const TDBC_MonitorListener &AListener, const TFilterFunction &AFilterFunction,
    const TDBC_OnFinishHandler &AOnFinishHandler)
{
    std::unique_ptr<TDBC_Record> record = CreateDatabaseRecord();
    TSQL_SelectQueryBuilder builder = record->CreateSelectQueryBuilder();
    // Leaves out rows marked as deleted. The column is qualified with its table, so it stays
    // unambiguous if the query joins others. Tables without such a column are loaded whole.
    if (!record->DeletedName().isEmpty())
        builder.AddCondition(
            BracketedSqlName(record->TableName()) + QLatin1Char('.') + BracketedSqlName(record->DeletedName()),
            Variant(false), ftBoolean, QStringLiteral("="), QStringLiteral("AND"));
    SendToListener(AListener, builder, std::move(record), true, AOnFinishHandler);
}

void TDBC_Base::SendToConsumer(const TDBC_ValueConsumer &AConsumer, const TSQL_SelectQueryBuilder &ASelectQueryBuilder,
    const TDBC_OnFinishHandler &AOnFinishHandler)
{
    FSubscribers->Subscribe(AConsumer, [&](TStdThreadPool *APool) {
        return new TDBC_ValueLoaderThread(APool, ASelectQueryBuilder, AOnFinishHandler);
    });
}

// The blank row is created on the calling thread, so a controller that cannot make one raises here
// and not in the loader.
bool TDBC_Base::SendToConsumer(const TDBC_ValueConsumer &AConsumer, qint64 ARecordID, int AFieldIndex,
    const TDBC_ValueProcessor &ADBC_ValueProcessor)
{
    auto record = Holder(CreateDatabaseRecord());
    FSubscribers->Subscribe(AConsumer, [&](TStdThreadPool *APool) {
        return new TDBC_RecordFieldValueLoaderThread(
            APool, std::move(*record), ARecordID, AFieldIndex, ADBC_ValueProcessor);
    });
    return true;
}

// Packs a field request to be made later for a consumer of the caller's choice. The function holds
// a plain pointer to this controller and must not be called after it is gone.
TDBC_Evaluator TDBC_Base::GetEvaluator(
    qint64 ARecordID, int AFieldIndex, const TDBC_ValueProcessor &ADBC_ValueProcessor)
{
    return [this, ARecordID, AFieldIndex, ADBC_ValueProcessor](const TDBC_ValueConsumer &AConsumer) {
        SendToConsumer(AConsumer, ARecordID, AFieldIndex, ADBC_ValueProcessor);
        return false;
    };
}

void TDBC_Base::WaitForListener(const TDBC_MonitorListener &AListener)
{
    FSubscribers->WaitForListener(AListener);
}

void TDBC_Base::WaitForListener(const void *AObject)
{
    FSubscribers->WaitForListener(AObject);
}

bool TDBC_Base::IsWaitingForListener(const TDBC_MonitorListener &AListener)
{
    return FSubscribers->IsWaitingForListener(AListener);
}

void TDBC_Base::AbortAndWaitForListener(const TDBC_MonitorListener &AListener)
{
    FSubscribers->AbortAndWaitForListener(AListener);
}

// ---- Other -------------------------------------------------------------------------------------

std::unique_ptr<TSQL_Record> TDBC_Base::MergeDatabaseRecords(
    TSQL_SelectQueryBuilder &ASelectQueryBuilder, const std::vector<TDBC_Base *> &AFromDBCs)
{
    // Builds a row with the fields of several controllers and the SELECT that fills it. This
    // controller's fields come first; the others add only names not yet present, in the order
    // given. The FROM clause names only this controller's table, so the other tables have to be
    // joined through the builder.
    const QString crLf = QStringLiteral("\r\n");
    // A reference into the builder: the text it held before is replaced.
    QString &select = ASelectQueryBuilder.SelectSQL;
    select = QStringLiteral("SELECT") + crLf;
    std::unique_ptr<TDBC_Record> own = CreateDatabaseRecord();
    const QString ownTable = own->TableName();
    auto merged
        = std::make_unique<TSQL_Record>(FDBC_Factory, ownTable, own->IdentityName(), 0, own->DeletedName(), false, 256);
    bool firstItem = true;
    const auto mergeFields = [&](const TSQL_Record &ARecord, bool AOwnRecord) {
        const QString table = BracketedSqlName(ARecord.TableName());
        for (int index = 0; index < ARecord.GetFieldCount(); ++index) {
            const TSQL_Field &field = *ARecord.GetField(index);
            // The merged row is constructed with the identity and deleted names and may already
            // hold those fields. A known field of this controller must therefore still get its
            // SELECT item, while one from another controller is skipped.
            const bool known = merged->HasField(field.Name);
            if (known && !AOwnRecord)
                continue; // the first controller's field wins
            if (!known)
                merged->AddField(field.Name, field.DataType, Variant::Null());
            // The field stays in the merged row but is not queried, so it keeps its null value.
            if (!field.Selectable) {
                merged->SetNonSelectable(field.Name);
                continue;
            }
            // A field Name stored in column ClientName of table Clients becomes Clients.ClientName
            // AS Name, each part bracketed, so the result carries the field's name.
            QString item = field.ColumnName.isEmpty() ? table + QLatin1Char('.') + BracketedSqlName(field.Name)
                                                      : table + QLatin1Char('.') + BracketedSqlName(field.ColumnName)
                    + QLatin1String(" AS ") + BracketedSqlName(field.Name);
            // The separator goes before every item but the first one written, so that a first field that
            // is not selectable leaves no stray comma.
            select += QLatin1Char(' ') + (firstItem ? QString() : crLf + QLatin1String(", ")) + item;
            firstItem = false;
        }
    };
    mergeFields(*own, true);
    own.reset();
    for (TDBC_Base *other : AFromDBCs) {
        std::unique_ptr<TDBC_Record> record = other->CreateDatabaseRecord();
        mergeFields(*record, false);
    }
    select += QLatin1Char(' ') + crLf + QStringLiteral("FROM ") + BracketedSqlName(ownTable);
    return merged;
}

// The returned function uses this controller each time it is called, so it must not outlive it.
std::function<std::unique_ptr<TSQL_Record>()> TDBC_Base::DatabaseRecordCreator()
{
    return [this]() -> std::unique_ptr<TSQL_Record> { return CreateDatabaseRecord(); };
}

QString TDBC_Base::NewGuid()
{
    return TSQL_Core::NewGuid();
}

} // namespace bcv
