/*
 * Keeps the rows of CF_INSTANCES in a cache, each holding the value one entity has for one
 * template, and writes such values to the database. Lookups use an index by entity id or by
 * template id and run under the lock of the record table. A write deletes the live rows when the
 * value is empty. Otherwise it inserts or updates inside a transaction that locks the template's
 * row, and only after the commit changes the cache and tells the monitor. The column positions
 * belong to the controller and are filled in when a record is created, so the records read them
 * from there.
 */
#include "records/customfields/ClassDBC_CustomFieldInstances.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DBC_Monitor.h"
#include "records/CachedRecordHelpers.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"

namespace bcv {

namespace {

const QString kTable = QStringLiteral("CF_INSTANCES");
const QString kIdentity = QStringLiteral("CFI_ID");

// Tests the bit of the row's entity type: a task (ordinal 2, bit 4) is in mask 6 but not in mask
// 10.
bool InMask(const TDBC_CustomFieldInstanceRecord &ARecord, qint64 AEntityTypeBitMask)
{
    return (CustomFieldEntityTypeToBitMask(ARecord.GetEntityType()) & AEntityTypeBitMask) != 0;
}

// In -1 every bit is set, so the mask test lets each entity type through.
constexpr qint64 kAllEntityTypes = -1;

} // namespace

// ---- Record

const TDBC_CustomFieldInstances &TDBC_CustomFieldInstanceRecord::Controller() const
{
    // The cast relies on the parent being this controller class, which holds because
    // CreateDatabaseRecord passes itself as the parent.
    return *static_cast<const TDBC_CustomFieldInstances *>(FParentDBC);
}

std::unique_ptr<TSQL_Record> TDBC_CustomFieldInstanceRecord::GetCopy() const
{
    // Copies as the concrete class, so code that holds the copy by its base pointer may still cast
    // it to this record type.
    return std::make_unique<TDBC_CustomFieldInstanceRecord>(*this);
}

void TDBC_CustomFieldInstanceRecord::SetAllValuesToDefault()
{
    const TDBC_CustomFieldInstances &c = Controller();
    SetValueByIndex(c.IDX_CFI_ID, Variant(qint64(0)));
    SetValueByIndex(c.IDX_CFI_ENTITY_TYPE, Variant(qint32(0)));
    SetValueByIndex(c.IDX_CFI_ENTITY_ID, Variant(qint64(0)));
    SetValueByIndex(c.IDX_CFI_TEMPLATE_ID, Variant(qint64(0)));
    SetValueByIndex(c.IDX_CFI_VALUE, Variant::Null());
    // The deleted flag and the timestamps exist only from a certain table version on and are added
    // together. A position of -1 means that the table has none of them.
    if (c.IDX_CFI_DELETED >= 0) {
        SetValueByIndex(c.IDX_CFI_CREATED_TIMESTAMP_UTC, Variant::Null());
        SetValueByIndex(c.IDX_CFI_UPDATED_TIMESTAMP_UTC, Variant::Null());
        SetValueByIndex(c.IDX_CFI_DELETED, Variant(false));
    }
}

qint64 TDBC_CustomFieldInstanceRecord::GetInstanceId() const
{
    return GetIdOrZeroByIndex(Controller().IDX_CFI_ID);
}

void TDBC_CustomFieldInstanceRecord::SetInstanceId(qint64 AValue)
{
    SetValueByIndex(Controller().IDX_CFI_ID, Variant(AValue));
}

TCustomFieldEntityType TDBC_CustomFieldInstanceRecord::GetEntityType() const
{
    // A Null column reads as 0, which is the unknown entity type. The number is cast as stored,
    // without a range check.
    return TCustomFieldEntityType(GetIntegerOrZeroByIndex(Controller().IDX_CFI_ENTITY_TYPE));
}

void TDBC_CustomFieldInstanceRecord::SetEntityType(TCustomFieldEntityType AValue)
{
    SetIntegerByIndex(Controller().IDX_CFI_ENTITY_TYPE, qint32(AValue));
}

qint64 TDBC_CustomFieldInstanceRecord::GetEntityId() const
{
    return GetIdOrZeroByIndex(Controller().IDX_CFI_ENTITY_ID);
}

void TDBC_CustomFieldInstanceRecord::SetEntityId(qint64 AValue)
{
    SetValueByIndex(Controller().IDX_CFI_ENTITY_ID, Variant(AValue));
}

qint64 TDBC_CustomFieldInstanceRecord::GetTemplateId() const
{
    return GetIdOrZeroByIndex(Controller().IDX_CFI_TEMPLATE_ID);
}

void TDBC_CustomFieldInstanceRecord::SetTemplateId(qint64 AValue)
{
    SetValueByIndex(Controller().IDX_CFI_TEMPLATE_ID, Variant(AValue));
}

Variant TDBC_CustomFieldInstanceRecord::GetValue() const
{
    // The column holds the value in a blob form, so it must be read and written through this pair
    // of methods to keep its type.
    return CustomFieldValueFromBlob(GetValueByIndex(Controller().IDX_CFI_VALUE));
}

void TDBC_CustomFieldInstanceRecord::SetValue(const Variant &AValue)
{
    // Null bypasses the conversion and is stored as a real Null, not as a blob that describes one.
    SetValueByIndex(Controller().IDX_CFI_VALUE, AValue.IsNull() ? Variant::Null() : CustomFieldValueToBlob(AValue));
}

// Writes the row through the caller's query and therefore inside the caller's transaction. It
// touches neither the cache nor the monitor, which is left to the caller once the commit has
// succeeded.
void TDBC_CustomFieldInstanceRecord::ExecAsOwnWrite(TSQL_Query &AQuery, TDBC_TransactionType AKind)
{
    // The times are columns of the row itself, so they have to be set before the statement is
    // built.
    UpdateTimestamps(AKind);
    FIsNotifying = true;
    try {
        if (AKind == ttInsert)
            ExecInsert(AQuery, true);
        else
            ExecUpdate(AQuery);
    } catch (...) {
        // The flag must not outlive the statement, so it is taken back on failure as well before
        // the error goes on.
        FIsNotifying = false;
        throw;
    }
    FIsNotifying = false;
}

// ---- Controller

TDBC_CustomFieldInstances::TDBC_CustomFieldInstances(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etCustomFieldInstance, kTable, kIdentity, QString())
{
    // Neither index can be unique: an entity has one row for each template it has a value for, and
    // a template has one for each entity.
    FEntityIdTableIndex = FRecords.TableIndexes().CreateNonUniqueIdTableIndex(QStringLiteral("CFI_ENTITY_ID"));
    FTemplateIdTableIndex = FRecords.TableIndexes().CreateNonUniqueIdTableIndex(QStringLiteral("CFI_TEMPLATE_ID"));
}

void TDBC_CustomFieldInstances::Clear()
{
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    // The positions go back to -1, the mark for a missing column, because the next table may be of
    // another version. They are assigned again when the next record is created.
    for (int *index : {&IDX_CFI_ID, &IDX_CFI_ENTITY_TYPE, &IDX_CFI_ENTITY_ID, &IDX_CFI_TEMPLATE_ID, &IDX_CFI_VALUE,
             &IDX_CFI_DELETED, &IDX_CFI_CREATED_TIMESTAMP_UTC, &IDX_CFI_UPDATED_TIMESTAMP_UTC, &IDX_CFI_DBCMT_ID})
        *index = -1;
}

void TDBC_CustomFieldInstances::Load()
{
    TDBC_CacheBase::Load();
    // Polling starts from the same version that brings the timestamp columns, which
    // CreateDatabaseRecord adds under the same condition.
    if (IsSupported() && TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_CustomFieldInstances::CreateDatabaseRecord()
{
    // AddField writes the position of each column into a member that all records share, so only
    // one thread at a time may lay out a record.
    std::lock_guard guard(FColumnsLock);
    const bool tracked = TablesVersionDB() >= kPollingTablesVersion;
    // Without tracking, the record gets an empty name for the deleted column. The reset makes sure
    // that -1 remains, which other methods test to see whether the column exists.
    IDX_CFI_DELETED = -1;
    auto record = std::make_unique<TDBC_CustomFieldInstanceRecord>(this, kTable, kIdentity, 0, IDX_CFI_ID,
        tracked ? QStringLiteral("CFI_DELETED") : QString(), false, IDX_CFI_DELETED, 10);
    const Variant null = Variant::Null();
    record->AddField(QStringLiteral("CFI_ENTITY_TYPE"), ftInteger, Variant(qint32(0)), IDX_CFI_ENTITY_TYPE);
    record->AddField(QStringLiteral("CFI_ENTITY_ID"), ftLargeint, null, IDX_CFI_ENTITY_ID);
    record->AddField(QStringLiteral("CFI_TEMPLATE_ID"), ftLargeint, null, IDX_CFI_TEMPLATE_ID);
    record->AddField(QStringLiteral("CFI_VALUE"), ftBlob, null, IDX_CFI_VALUE);
    if (tracked) {
        record->AddField(QStringLiteral("CFI_DBCMT_ID"), ftLargeint, null, IDX_CFI_DBCMT_ID);
        record->AddField(QStringLiteral("CFI_CREATED_TIMESTAMP_UTC"), ftDateTime, null, IDX_CFI_CREATED_TIMESTAMP_UTC);
        record->AddField(QStringLiteral("CFI_UPDATED_TIMESTAMP_UTC"), ftDateTime, null, IDX_CFI_UPDATED_TIMESTAMP_UTC);
        // Has to follow the AddField calls above, as they fill in the positions that are passed
        // here.
        record->SetTimestampFields(
            IDX_CFI_CREATED_TIMESTAMP_UTC, IDX_CFI_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_CFI_DBCMT_ID);
    }
    return record;
}

IDBC_CacheRecord<TDBC_CustomFieldInstanceRecord> TDBC_CustomFieldInstances::GetRecordIntf(qint64 AInstanceId) const
{
    return GetRecordHolder<TDBC_CustomFieldInstanceRecord>(AInstanceId);
}

// Finds the live row of one entity and template in the cache. The result is empty if there is
// none. Otherwise it holds the table's lock together with the record, so callers should let go of
// it soon.
IDBC_CacheRecord<TDBC_CustomFieldInstanceRecord> TDBC_CustomFieldInstances::GetCustomFieldInstanceRecord(
    TCustomFieldEntityType AEntityType, qint64 AEntityID, qint64 ATemplateId) const
{
    WaitForLoadedRecords();
    // Locked by hand and not by a scoped lock, because on success the lock is not released here
    // but passed on to the returned holder. Each of the other ways out unlocks first.
    FRecords.Lock();
    TDBC_CustomFieldInstanceRecord *found = nullptr;
    try {
        FEntityIdTableIndex->Iterate(AEntityID, [&](TSQL_Record *ARecord) {
            auto *row = static_cast<TDBC_CustomFieldInstanceRecord *>(ARecord);
            // The index knows only the id, and client 5 and task 5 share it, so the entity type
            // must be compared too. The first match is kept while the iteration runs to its end.
            if (!found && !row->GetDeletedValue() && row->GetTemplateId() == ATemplateId
                && row->GetEntityType() == AEntityType)
                found = row;
        });
    } catch (...) {
        FRecords.Unlock();
        throw;
    }
    if (!found) {
        FRecords.Unlock();
        return {};
    }
    return IDBC_CacheRecord<TDBC_CustomFieldInstanceRecord>::Adopt(found, &FRecords);
}

// The handler runs with the table locked and gets the cached rows themselves, so it should be
// short and must not keep the pointers. There is no wait for the load here; the counting and
// deleting callers do that first.
void TDBC_CustomFieldInstances::ForEachLiveOfTemplate(qint64 ATemplateId, qint64 AEntityTypeBitMask,
    const std::function<void(TDBC_CustomFieldInstanceRecord *ARecord)> &AHandler) const
{
    TSQL_TableLock lock(FRecords);
    FTemplateIdTableIndex->Iterate(ATemplateId, [&](TSQL_Record *ARecord) {
        auto *row = static_cast<TDBC_CustomFieldInstanceRecord *>(ARecord);
        if (!row->GetDeletedValue() && InMask(*row, AEntityTypeBitMask))
            AHandler(row);
    });
}

void TDBC_CustomFieldInstances::IterateByTemplateId(qint64 ATemplateId, const TIterateHandler &AIterateHandler) const
{
    ForEachLiveOfTemplate(ATemplateId, kAllEntityTypes, AIterateHandler);
}

int TDBC_CustomFieldInstances::GetInstanceCountForTemplateId(qint64 ATemplateId) const
{
    return GetInstanceCountForTemplateIdAndEntityTypeBitMask(ATemplateId, kAllEntityTypes);
}

int TDBC_CustomFieldInstances::GetInstanceCountForTemplateIdAndEntityTypeBitMask(
    qint64 ATemplateId, qint64 AEntityTypeBitMask) const
{
    WaitForLoadedRecords();
    int count = 0;
    ForEachLiveOfTemplate(ATemplateId, AEntityTypeBitMask, [&](TDBC_CustomFieldInstanceRecord *) { ++count; });
    return count;
}

void TDBC_CustomFieldInstances::DeleteLiveOfTemplate(qint64 ATemplateId, qint64 AEntityTypeBitMask, void *ABroadcaster)
{
    WaitForLoadedRecords();
    // Deleted one by one through copies, so that no statement runs with the table locked.
    std::vector<qint64> ids;
    ForEachLiveOfTemplate(ATemplateId, AEntityTypeBitMask,
        [&](TDBC_CustomFieldInstanceRecord *ARecord) { ids.push_back(ARecord->GetInstanceId()); });
    // The lock is free between collecting and deleting, so a row may have left the cache by now.
    // Its copy is then null and the id is skipped.
    for (qint64 id : ids)
        if (std::unique_ptr<TDBC_CustomFieldInstanceRecord> row
            = CopyOfCachedRecord<TDBC_CustomFieldInstanceRecord>(*this, id))
            row->NotifyDBC_Delete(ABroadcaster);
}

void TDBC_CustomFieldInstances::DeleteInstancesByTemplateId(qint64 ATemplateId, void *ABroadcaster)
{
    DeleteLiveOfTemplate(ATemplateId, kAllEntityTypes, ABroadcaster);
}

void TDBC_CustomFieldInstances::DeleteInstancesByTemplateIdAndEntityTypeBitMask(
    qint64 ATemplateId, qint64 AEntityTypeBitMask, void *ABroadcaster)
{
    DeleteLiveOfTemplate(ATemplateId, AEntityTypeBitMask, ABroadcaster);
}

void TDBC_CustomFieldInstances::SendToListener(
    TCustomFieldEntityType AEntityType, qint64 AEntityID, const TDBC_MonitorListener &AListener)
{
    WaitForLoadedRecords();
    TDBC_CacheBase::SendToListener(
        AListener,
        [&](TSQL_Record *ARecord) {
            auto *row = static_cast<TDBC_CustomFieldInstanceRecord *>(ARecord);
            // The entity id alone is not enough, as entities of different types can have the same
            // number.
            return !row->GetDeletedValue() && row->GetEntityId() == AEntityID && row->GetEntityType() == AEntityType;
        },
        nullptr);
}

// Sets the value one entity has for one template and returns the id of its row, or 0 when an empty
// value has removed it. Errors inside the transaction roll it back and go on to the caller, with
// the cache unchanged and no message sent.
qint64 TDBC_CustomFieldInstances::WriteInstanceValue(
    TCustomFieldEntityType AEntityType, qint64 AEntityID, qint64 ATemplateId, const Variant &AValue, void *ABroadcaster)
{
    WaitForLoadedRecords();
    const QString key = QStringLiteral("[CFI_TEMPLATE_ID]=%1 AND [CFI_ENTITY_TYPE]=%2 AND [CFI_ENTITY_ID]=%3")
                            .arg(ATemplateId)
                            .arg(qint32(AEntityType))
                            .arg(AEntityID);
    // A Null flag counts as live, just like 0. Tables without the column have no soft-deleted rows
    // to leave out, so the condition is dropped.
    const QString live
        = IDX_CFI_DELETED >= 0 ? QStringLiteral(" AND ([CFI_DELETED] IS NULL OR [CFI_DELETED]=0)") : QString();
    if (AValue.IsEmptyOrNull()) {
        // Deletes cannot create duplicates: each live row of the key goes its ordinary way.
        const QList<qint64> ids = [&] {
            // The ids are collected first, so the deletes start only after the reading query has
            // finished.
            QList<qint64> result;
            DBC_Factory()->sqlIterate(QStringLiteral("SELECT [CFI_ID] FROM [CF_INSTANCES] WHERE ") + key + live
                    + QStringLiteral(" ORDER BY [CFI_ID]"),
                [&](TSQL_Query &ARow) { result.append(ARow.Field(0).Value().ToInt64()); });
            return result;
        }();
        for (qint64 id : ids) {
            std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
            // The identity is enough for a delete. The ids come from the database, so rows that
            // the cache has not seen yet are removed as well.
            row->SetIdentityValue(id);
            row->NotifyDBC_Delete(ABroadcaster);
        }
        return 0;
    }

    qint64 cachedId = 0;
    // The holder lives only as long as this if statement, so the table's lock is released before
    // the transaction begins and no statement waits on the server while the cache is blocked.
    if (auto cached = GetCustomFieldInstanceRecord(AEntityType, AEntityID, ATemplateId))
        cachedId = cached->GetInstanceId();

    std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
    auto &record = static_cast<TDBC_CustomFieldInstanceRecord &>(*row);
    TDBC_TransactionType kind = ttInsert;
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    TDbConnection &connection = *query->Connection();
    connection.StartTransaction();
    try {
        // The template row's lock serialises the writers of its instances: without a unique key on
        // (template, kind, entity) this is what keeps a second row of the key out.
        const QString lockTemplate = DBC_Factory()->GetSqlDriverType() == sdtMySql
            ? QStringLiteral("SELECT [CFT_ID] FROM [CF_TEMPLATES] WHERE [CFT_ID]=%1 FOR UPDATE")
            : QStringLiteral("SELECT [CFT_ID] FROM [CF_TEMPLATES] WITH (UPDLOCK, HOLDLOCK) WHERE [CFT_ID]=%1");
        // Without a template row there is nothing to lock, and the new value would belong to a
        // field that is gone. The exception ends in the rollback below.
        if (DBC_Factory()->sqlGetValue(*query, lockTemplate.arg(ATemplateId)).IsNull())
            throw Exception(QStringLiteral(
                "The custom field #%1 no longer exists. Reopen the window to see the current custom fields.")
                                .arg(ATemplateId));
        qint64 existingId = 0;
        DBC_Factory()->sqlIterate(*query,
            QStringLiteral("SELECT [CFI_ID] FROM [CF_INSTANCES] WHERE ") + key + live
                + QStringLiteral(" ORDER BY [CFI_ID]"),
            [&](TSQL_Query &ARow) {
                const qint64 id = ARow.Field(0).Value().ToInt64();
                // Takes the lowest id unless the cached row is among the matches. With rows 7 and
                // 9 and 9 in the cache, 9 is chosen; with nothing cached it is 7. The row that
                // users already see is thus the one updated.
                if (existingId == 0 || id == cachedId)
                    existingId = id;
            });
        if (existingId != 0) {
            record.SetIdentityValue(existingId);
            // Reads the row inside the transaction, so the update starts from its current columns.
            // Clearing the modified marks afterwards leaves the value set below as the change to
            // write.
            record.ExecSelect(*query);
            record.ResetModified();
            kind = ttUpdate;
        } else {
            record.SetEntityType(AEntityType);
            record.SetEntityId(AEntityID);
            record.SetTemplateId(ATemplateId);
        }
        record.SetValue(AValue);
        // Uses the query that holds the template's lock, so the check for an existing row and this
        // write cannot be separated by another writer.
        record.ExecAsOwnWrite(*query, kind);
        connection.Commit();
    } catch (...) {
        connection.Rollback();
        throw;
    }
    {
        // Done after the commit, so the cache never shows a value that was rolled back.
        TSQL_TableLock lock(FRecords);
        AddToCache(&record, false);
    }
    // Sent after the cache holds the row and its lock is released, so a listener that asks the
    // cache finds the new value.
    DBC_Monitor()->FireDBCMT(
        etCustomFieldInstance, record.GetInstanceId(), kind, ABroadcaster, &record, this, false, record.DbcmtId());
    return record.GetInstanceId();
}

} // namespace bcv
