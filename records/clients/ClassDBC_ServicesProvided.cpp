/*
 * Keeps the cached list of services and carries out the audited create, rename and delete of a
 * service. A write runs through a record: its fields are set, the notify call of the base class
 * writes the row, and only then is the audit entry posted, so a write that throws leaves no entry.
 * Changes by id work on a copy of the cached record. The controller holds the column indexes
 * through which its records find their values, -1 standing for a column that is not there. The
 * look-ups at the end turn clients' tag sets of ids into names and back.
 */
#include "records/clients/ClassDBC_ServicesProvided.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/containers/StdTagSetRoutines.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "records/CachedRecordHelpers.h"
#include "records/clients/ClassDBC_Customers.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

// ---- Record

const TDBC_ServicesProvided &TDBC_ServicesProvidedRecord::Services() const
{
    // The cast is unchecked: it relies on the record having been built with a
    // TDBC_ServicesProvided as its parent, as CreateDatabaseRecord does.
    return *static_cast<const TDBC_ServicesProvided *>(FParentDBC);
}

std::unique_ptr<TSQL_Record> TDBC_ServicesProvidedRecord::GetCopy() const
{
    return std::make_unique<TDBC_ServicesProvidedRecord>(*this);
}

void TDBC_ServicesProvidedRecord::SetAllValuesToDefault()
{
    const TDBC_ServicesProvided &s = Services();
    SetIdentityValue(0);
    SetValueByIndex(s.IDX_SP_NAME, Variant::Null());
    SetDeletedValue(false);
    // These columns are added only from kPollingTablesVersion on; below it their indexes are still
    // -1 and must be skipped.
    for (int index : {s.IDX_SP_DBCMT_ID, s.IDX_SP_CREATED_TIMESTAMP_UTC, s.IDX_SP_UPDATED_TIMESTAMP_UTC})
        if (index >= 0)
            SetValueByIndex(index, Variant::Null());
}

QString TDBC_ServicesProvidedRecord::GetServicesProvidedName() const
{
    return GetStringByIndex(Services().IDX_SP_NAME);
}

void TDBC_ServicesProvidedRecord::SetServicesProvidedName(const QString &AValue)
{
    SetStringByIndex(Services().IDX_SP_NAME, AValue);
}

QString TDBC_ServicesProvidedRecord::GetServicesProvidedName(TDBC_Factory *ADBC_Factory, qint64 AServicesProvidedID)
{
    // The deleted mark is not tested, so a deleted service that is still cached gives its name
    // too.
    if (IDBC_CacheRecord<TDBC_ServicesProvidedRecord> service
        = ADBC_Factory->GetDBC<TDBC_ServicesProvided>()->GetRecordIntf(AServicesProvidedID))
        return service->GetServicesProvidedName();
    return QString();
}

QString TDBC_ServicesProvidedRecord::GetServicesProvidedDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetServicesProvidedID();
    // A record keeps id 0 until it is inserted, so there is no number or name worth showing yet.
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new service") : QStringLiteral("New service");
    QString text = (APartOfSentence ? QStringLiteral("service #") : QStringLiteral("Service #")) + QString::number(id)
        + QStringLiteral(": \"") + GetServicesProvidedName() + QLatin1Char('"');
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_ServicesProvidedRecord::GetServicesProvidedDescription(
    TDBC_Factory *ADBC_Factory, qint64 AServicesProvidedID, bool APartOfSentence, bool AShowDeleted)
{
    // Tested before the look-up, so that a service not yet stored is not reported as unknown.
    if (AServicesProvidedID == 0)
        return APartOfSentence ? QStringLiteral("new service provided") : QStringLiteral("New service provided");
    if (IDBC_CacheRecord<TDBC_ServicesProvidedRecord> service
        = ADBC_Factory->GetDBC<TDBC_ServicesProvided>()->GetRecordIntf(AServicesProvidedID))
        return service->GetServicesProvidedDescription(APartOfSentence, AShowDeleted);
    return (APartOfSentence ? QStringLiteral("unknown service provided #")
                            : QStringLiteral("Unknown service provided #"))
        + QString::number(AServicesProvidedID);
}

// Reads the id and the name from the record as they are now, so it has to follow the write: before
// an insert the id would still be 0, and before a failed write the entry would report something
// that did not happen.
void TDBC_ServicesProvidedRecord::PostAction(TUserActionType AUserActionType,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), AUserActionType, taeServicesProvided, GetServicesProvidedID(), ASessionMutex);
    // The deleted mark is left out of the text: for a delete it is already set here, and the
    // action type tells as much.
    action->ForObject(GetServicesProvidedDescription(true, false));
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

namespace {

/// SP_NAME may not be NULL, and a name of blanks is stored as NULL: refused before the write.
void CheckServicesProvidedName(const QString &AServicesProvidedName)
{
    if (Trim(AServicesProvidedName).isEmpty())
        throw Exception(QStringLiteral("Empty service name is not allowed."));
}

} // namespace

qint64 TDBC_ServicesProvidedRecord::CreateNewServicesProvided(TDBC_Factory *ADBC_Factory,
    const QString &AServicesProvidedName, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    CheckServicesProvidedName(AServicesProvidedName);
    // The new record starts with id 0 and a Null name, with its fields laid out for the schema
    // version of the database.
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<TDBC_ServicesProvided>()->CreateDatabaseRecord();
    auto &service = static_cast<TDBC_ServicesProvidedRecord &>(*row);
    service.SetServicesProvidedName(AServicesProvidedName);
    // The insert comes before the audit entry and the return, since both need the id it gives the
    // record.
    service.NotifyDBC_Insert(ABroadcaster);
    service.PostAction(uatCreate, ASessionMutex, ABroadcaster, AThread);
    return service.GetServicesProvidedID();
}

void TDBC_ServicesProvidedRecord::ChangeServicesProvidedName(const QString &AServicesProvidedName,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    CheckServicesProvidedName(AServicesProvidedName);
    // Earlier modification marks are dropped first, so that the name set next is the change this
    // update carries. The name check stands before this, so a refused name leaves the record as it
    // was.
    ResetModified();
    SetServicesProvidedName(AServicesProvidedName);
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatUpdate, ASessionMutex, ABroadcaster, AThread);
}

namespace {

// Gives the caller a record of its own to modify while other threads may read the cached one.
// Callers take a null result as an id that is not cached.
std::unique_ptr<TDBC_ServicesProvidedRecord> CopyOfCached(TDBC_Factory *ADBC_Factory, qint64 AServicesProvidedID)
{
    return CopyOfCachedRecord<TDBC_ServicesProvidedRecord>(
        *ADBC_Factory->GetDBC<TDBC_ServicesProvided>(), AServicesProvidedID);
}

} // namespace

void TDBC_ServicesProvidedRecord::ChangeServicesProvidedName(TDBC_Factory *ADBC_Factory, qint64 AServicesProvidedID,
    const QString &AServicesProvidedName, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // The name is checked inside the record's method, so for an id that is not cached even a blank
    // name raises nothing.
    if (std::unique_ptr<TDBC_ServicesProvidedRecord> service = CopyOfCached(ADBC_Factory, AServicesProvidedID))
        service->ChangeServicesProvidedName(AServicesProvidedName, ASessionMutex, ABroadcaster, AThread);
}

// The service itself is deleted and audited before any client is touched. If a client's write
// throws, the service stays deleted and the clients not yet reached keep its tag.
void TDBC_ServicesProvidedRecord::DeleteServicesProvided(bool ARemoveFromClientRecords,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    SetDeletedValue(true);
    NotifyDBC_Delete(ABroadcaster);
    PostAction(uatDelete, ASessionMutex, ABroadcaster, AThread);
    if (!ARemoveFromClientRecords)
        return;
    // The angle brackets belong to the search text: id 1 in brackets is not found in a set holding
    // 11 and 21, where a bare 1 would be.
    const qint64 id = GetServicesProvidedID();
    // The clients are written through copies, outside the cache's lock: a client write waits for the
    // audit pool and must not hold the cache while it does.
    const QString tag = QLatin1Char('<') + QString::number(id) + QLatin1Char('>');
    TDBC_Customers &customers = *FParentDBC->DBC_Factory()->GetDBC<TDBC_Customers>();
    std::vector<std::unique_ptr<TSQL_Record>> holders;
    customers.Iterate(true, [&](TDBC_CustomerRecord *ARecord, bool &) {
        if (ARecord->GetCustomerServicesProvided().contains(tag))
            holders.push_back(ARecord->GetCopy());
    });
    // The cast holds because each entry was copied from a TDBC_CustomerRecord above. Each client
    // is written and audited by its own record's method.
    for (std::unique_ptr<TSQL_Record> &client : holders)
        static_cast<TDBC_CustomerRecord &>(*client).DeleteServicesProvided(id, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_ServicesProvidedRecord::DeleteServicesProvided(TDBC_Factory *ADBC_Factory, qint64 AServicesProvidedID,
    bool ARemoveFromClientRecords, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // An id that is not cached does nothing at all, so clients' tag sets are not searched for it
    // either.
    if (std::unique_ptr<TDBC_ServicesProvidedRecord> service = CopyOfCached(ADBC_Factory, AServicesProvidedID))
        service->DeleteServicesProvided(ARemoveFromClientRecords, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_ServicesProvidedRecordTable::DeleteServicesProvided(TDBC_Factory *ADBC_Factory,
    const TStdUniqueIdList &AServicesProvidedIDs, bool ARemoveFromClientRecords,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TRecordWriteFailed &AOnFailed)
{
    if (AServicesProvidedIDs.Count() == 0)
        return;
    // The work may outlast this call, so it shares ownership of a copy and the caller may change
    // or free its own list.
    std::shared_ptr<TStdUniqueIdList> ids = AServicesProvidedIDs.GetCopy();
    // The factory and the broadcaster are captured as plain pointers and must stay valid until the
    // work has ended.
    RunOnWorker(
        *ADBC_Factory->GetDBC<TDBC_ServicesProvided>(), AThread, QStringLiteral("Deleting services provided"),
        [ADBC_Factory, ids, ARemoveFromClientRecords, ASessionMutex, ABroadcaster](TStdPooledThread *AWorker) {
            // One id at a time, each through a copy: a failure stops here and is reported, never swallowed.
            ids->ForEachKey([&](const qint64 &AID) {
                // AWorker is the thread the work really runs on; AThread may be null here.
                TDBC_ServicesProvidedRecord::DeleteServicesProvided(
                    ADBC_Factory, AID, ARemoveFromClientRecords, ASessionMutex, ABroadcaster, AWorker);
            });
        },
        AOnFailed);
}

// ---- Controller

TDBC_ServicesProvided::TDBC_ServicesProvided(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etServicesProvided, QStringLiteral("TT_SERVICES_PROVIDED"), QStringLiteral("SP_ID"),
        QStringLiteral("SP_DELETED"))
{ }

void TDBC_ServicesProvided::Clear()
{
    // The cached records go first, because their getters read values through the indexes reset
    // below.
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_SP_ID, &IDX_SP_NAME, &IDX_SP_DELETED, &IDX_SP_CREATED_TIMESTAMP_UTC,
             &IDX_SP_UPDATED_TIMESTAMP_UTC, &IDX_SP_DBCMT_ID})
        *index = -1;
}

void TDBC_ServicesProvided::Load()
{
    // The base load comes first, and polling starts only where the table has the change id column
    // it follows.
    TDBC_CacheBase::Load();
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_ServicesProvided::CreateDatabaseRecord()
{
    // AddField and the record's constructor are handed the shared index members, which Clear
    // resets under the same lock.
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_ServicesProvidedRecord>(this, QStringLiteral("TT_SERVICES_PROVIDED"),
        QStringLiteral("SP_ID"), 0, IDX_SP_ID, QStringLiteral("SP_DELETED"), false, IDX_SP_DELETED, 6);
    record->AddField(QStringLiteral("SP_NAME"), ftWideString, Variant::Null(), IDX_SP_NAME);
    if (TablesVersionDB() >= kPollingTablesVersion) {
        record->AddField(QStringLiteral("SP_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_SP_DBCMT_ID);
        record->AddField(
            QStringLiteral("SP_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_SP_CREATED_TIMESTAMP_UTC);
        record->AddField(
            QStringLiteral("SP_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_SP_UPDATED_TIMESTAMP_UTC);
    }
    // Has to follow the AddField calls, which settle the indexes passed here. Below
    // kPollingTablesVersion they are still -1 and are handed on as such.
    record->SetTimestampFields(
        IDX_SP_CREATED_TIMESTAMP_UTC, IDX_SP_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
    record->SetDbcmtGuidField(IDX_SP_DBCMT_ID);
    return record;
}

IDBC_CacheRecord<TDBC_ServicesProvidedRecord> TDBC_ServicesProvided::GetRecordIntf(qint64 AServicesProvidedID) const
{
    return GetRecordHolder<TDBC_ServicesProvidedRecord>(AServicesProvidedID);
}

bool TDBC_ServicesProvided::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Waiting first means the handler sees the loaded list and not a partly filled one.
    WaitForLoadedRecords();
    // Adapts the typed handler to the base class's untyped one: records of another type are passed
    // over, and AStop goes straight through, so the handler can end the loop.
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        if (auto *service = dynamic_cast<TDBC_ServicesProvidedRecord *>(ARecord))
            AIterateHandler(service, AStop);
    });
}

bool TDBC_ServicesProvided::HasDuplicateServicesProvidedName(
    const QString &AServicesProvidedName, qint64 AIgnoreID, bool &AIsDeleted)
{
    // AIgnoreID lets a service being renamed keep its own name without counting as its own
    // duplicate.
    return HasDuplicateCachedName<TDBC_ServicesProvidedRecord>(*this, AIgnoreID, AServicesProvidedName, AIsDeleted,
        [](const TDBC_ServicesProvidedRecord &ARecord) { return ARecord.GetServicesProvidedName(); });
}

void TDBC_ServicesProvided::PopulateStrings(TStringObjectList &AStrings)
{
    // Filled aside and moved over at the end, so AStrings keeps its old content if the iteration
    // throws and is replaced, not extended, if it succeeds.
    TStringObjectList items;
    Iterate(true, [&](TDBC_ServicesProvidedRecord *ARecord, bool &) {
        if (!ARecord->GetDeletedValue())
            items.append({ARecord->GetServicesProvidedName(), ARecord->GetServicesProvidedID()});
    });
    AStrings = std::move(items);
}

QString TDBC_ServicesProvided::ResolveServicesProvidedName(qint64 AServicesProvidedID) const
{
    // Deleted services resolve as well, so a client that still carries the tag of one keeps
    // showing its name.
    if (IDBC_CacheRecord<TDBC_ServicesProvidedRecord> service = GetRecordIntf(AServicesProvidedID))
        return service->GetServicesProvidedName();
    return QString();
}

QString TDBC_ServicesProvided::GetServicesProvidedNames(const QString &ATagSet, const QString &ADelimiter)
{
    // With 2 named Payroll and 5 named Audit, a set of both and the delimiter ", " gives "Audit,
    // Payroll": the order follows the names, not the ids.
    return ResolveTagSetToText(ATagSet, ADelimiter, [this](qint64 AID) { return ResolveServicesProvidedName(AID); });
}

QStringList TDBC_ServicesProvided::GetServicesProvidedNameArray(const QString &ATagSet)
{
    return TagSetToSortedNameArray(ATagSet, [this](qint64 AID) { return ResolveServicesProvidedName(AID); });
}

QString TDBC_ServicesProvided::GetServicesProvidedTagSet(const QStringList &ANameArray)
{
    TStdUniqueStringKeyValDictionary<qint64> nameToId(GetRecordCount() + 1, false);
    Iterate(true, [&](TDBC_ServicesProvidedRecord *ARecord, bool &) {
        // Only live services with a name enter the map, so a deleted namesake cannot claim a name.
        // If live services 4 and 9 are both called Audit and 4 comes first in the cache, Audit
        // gives the tag of 4.
        const QString name = Trim(ARecord->GetServicesProvidedName());
        if (!ARecord->GetDeletedValue() && !name.isEmpty())
            nameToId.TryAdd(name, ARecord->GetServicesProvidedID()); // the first of a name keeps it
    });
    return TagSetFromNameArray(ANameArray, nameToId);
}

} // namespace bcv
