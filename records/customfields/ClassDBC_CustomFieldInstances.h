// Custom field instances (CF_INSTANCES): the value one template has for one client, task or project.
// The cached controller with its lookups by entity and by template, the bulk deletes of the template
// editor, and the one write of a value by its key.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "records/customfields/ClassCustomFieldType.h"

#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

/// An instance row. Setters mark their field modified. One thread at a time.
class TDBC_CustomFieldInstanceRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    void SetAllValuesToDefault() override;

    qint64 GetInstanceId() const;
    void SetInstanceId(qint64 AValue);
    TCustomFieldEntityType GetEntityType() const;
    void SetEntityType(TCustomFieldEntityType AValue);
    qint64 GetEntityId() const;
    void SetEntityId(qint64 AValue);
    qint64 GetTemplateId() const;
    void SetTemplateId(qint64 AValue);
    /// The stored variant; Null for a Null blob.
    Variant GetValue() const;
    void SetValue(const Variant &AValue);

private:
    friend class TDBC_CustomFieldInstances;
    const class TDBC_CustomFieldInstances &Controller() const;
    /// Runs the statement on the query as a notifying write does, so that its change id is this
    /// process's own.
    void ExecAsOwnWrite(TSQL_Query &AQuery, TDBC_TransactionType AKind);
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_CustomFieldInstances>), entity type 12, supported from
/// schema 176, following the change log from 196 (below it rows have no deleted flag and a delete
/// removes them). Load, Clear: the factory's thread; readers any thread. A returned holder keeps the
/// table locked until released.
class TDBC_CustomFieldInstances : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_CustomFieldInstanceRecord *ARecord)>;

    static constexpr int kPollingTablesVersion = 196;

    explicit TDBC_CustomFieldInstances(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_CustomFieldInstanceRecord> GetRecordIntf(qint64 AInstanceId) const;
    /// The first live instance of the template for the entity, or an empty holder.
    IDBC_CacheRecord<TDBC_CustomFieldInstanceRecord> GetCustomFieldInstanceRecord(
        TCustomFieldEntityType AEntityType, qint64 AEntityID, qint64 ATemplateId) const;
    /// Every live instance of the template; does not wait for the load. The handler runs under the lock.
    void IterateByTemplateId(qint64 ATemplateId, const TIterateHandler &AIterateHandler) const;
    int GetInstanceCountForTemplateId(qint64 ATemplateId) const;
    /// Live instances of the template whose entity kind's bit is in the mask.
    int GetInstanceCountForTemplateIdAndEntityTypeBitMask(qint64 ATemplateId, qint64 AEntityTypeBitMask) const;
    /// Deletes each such instance at once on the calling thread and announces it. The first failing
    /// delete ends the walk with its error; earlier deletes stay.
    void DeleteInstancesByTemplateId(qint64 ATemplateId, void *ABroadcaster);
    void DeleteInstancesByTemplateIdAndEntityTypeBitMask(
        qint64 ATemplateId, qint64 AEntityTypeBitMask, void *ABroadcaster);
    /// The live instances of one entity as a load sequence (ttLoadStart, items, ttLoadFinish); listener
    /// errors are swallowed.
    void SendToListener(TCustomFieldEntityType AEntityType, qint64 AEntityID, const TDBC_MonitorListener &AListener);
    using TDBC_CacheBase::SendToListener;

    /// Stores the value of the template for the entity: in one transaction that holds the template row
    /// locked, updates the first live row of the key or inserts one, or with Null deletes the rows of
    /// the key; then the cache follows and the change is announced. So two workstations never create
    /// two rows for one key. Calling thread; raises what the database raises (nothing is then changed).
    /// Answers the id of the written row (0 after a delete).
    qint64 WriteInstanceValue(TCustomFieldEntityType AEntityType, qint64 AEntityID, qint64 ATemplateId,
        const Variant &AValue, void *ABroadcaster);

    int IDX_CFI_ID = -1;
    int IDX_CFI_ENTITY_TYPE = -1;
    int IDX_CFI_ENTITY_ID = -1;
    int IDX_CFI_TEMPLATE_ID = -1;
    int IDX_CFI_VALUE = -1;
    int IDX_CFI_DELETED = -1;
    int IDX_CFI_CREATED_TIMESTAMP_UTC = -1;
    int IDX_CFI_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_CFI_DBCMT_ID = -1;

private:
    /// Live rows of the template (of the mask's entity kinds), under the table lock.
    void ForEachLiveOfTemplate(qint64 ATemplateId, qint64 AEntityTypeBitMask,
        const std::function<void(TDBC_CustomFieldInstanceRecord *ARecord)> &AHandler) const;
    void DeleteLiveOfTemplate(qint64 ATemplateId, qint64 AEntityTypeBitMask, void *ABroadcaster);

    std::mutex FColumnsLock;
    TSQL_NonUniqueIdTableIndex *FEntityIdTableIndex = nullptr;
    TSQL_NonUniqueIdTableIndex *FTemplateIdTableIndex = nullptr;
};

} // namespace bcv
