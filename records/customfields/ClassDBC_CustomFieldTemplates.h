// Custom field templates (CF_TEMPLATES): the cached controller, the template row with its value
// encoding and grid helpers, and the name clash test of the template editor.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "records/customfields/ClassCustomFieldType.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

/// Writes the variant into a stream and answers the stream's bytes as a byte-array variant: the stored
/// form of template defaults and instance values.
Variant CustomFieldValueToBlob(const Variant &AValue);
/// Reads that form back; Null for Null. Raises the stream errors of a blob it cannot read.
Variant CustomFieldValueFromBlob(const Variant &ABlob);

/// A template row. Setters mark their field modified. One thread at a time.
class TDBC_CustomFieldTemplateRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::NotifyDBC_Update;
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    void SetAllValuesToDefault() override;
    /// Calls the controller's template change handler with this row first (on the main thread through
    /// the worker when one is given), then writes.
    bool NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread) override;

    qint64 GetTemplateId() const;
    void SetTemplateId(qint64 AValue);
    QString GetName() const;
    /// Trimmed; Null when nothing remains.
    void SetName(const QString &AValue);
    TCustomFieldType GetFieldType() const;
    void SetFieldType(TCustomFieldType AValue);
    Variant GetDefaultValue() const;
    void SetDefaultValue(const Variant &AValue);
    qint64 GetEntityTypeBitMask() const;
    void SetEntityTypeBitMask(qint64 AValue);
    bool GetIsRequired() const;
    void SetIsRequired(bool AValue);
    QString GetValueDictionary() const;
    /// Trimmed; Null when nothing remains.
    void SetValueDictionary(const QString &AValue);
    /// The dictionary with every CR LF replaced by ",".
    QString GetValueDictionaryAsString() const;
    /// 0 when the column is absent or Null.
    qint64 GetChecklistId() const;
    /// Nothing when the column is absent.
    void SetChecklistId(qint64 AValue);
    bool AppliesTo(TCustomFieldEntityType AEntityType) const;

    /// "CF_<template id>_<singular entity caption>_<entity id column>".
    QString GetGridColumnName(TCustomFieldEntityType ACustomFieldEntityType, const QString &AEntityIdColumnName) const;
    /// The name between two "#".
    QString GetGridColumnCaption() const;
    /// False for kinds without a column.
    bool GetDefaultBehavior(TCustomFieldGridValueType &AValueType, int &AWidth, bool &ASearchable) const;
    Variant ConvertValueToGridVariant(const Variant &AValue) const;

private:
    const class TDBC_CustomFieldTemplates &Controller() const;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_CustomFieldTemplates>), entity type 11, supported from
/// schema 176, following the change log from 196. Load, Clear: the factory's thread; readers any
/// thread (each waits for the load). Handlers of the walks run under the table lock.
class TDBC_CustomFieldTemplates : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_CustomFieldTemplateRecord *ARecord)>;
    /// Called with the row before a template update is written, or with null when the cache clears.
    using TTemplateRecordChangeHandler = std::function<void(TDBC_CustomFieldTemplateRecord *ARecord)>;

    static constexpr int kPollingTablesVersion = 196;
    static constexpr int kChecklistTablesVersion = 1003;

    explicit TDBC_CustomFieldTemplates(TDBC_Factory *ADBC_Factory);

    /// Calls the change handler with null and drops it, then empties the cache.
    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// Any thread; the handler is called on the main thread (or the writing thread without a worker).
    void SetOnTemplateRecordChange(const TTemplateRecordChangeHandler &AHandler);
    TTemplateRecordChangeHandler OnTemplateRecordChange() const;

    IDBC_CacheRecord<TDBC_CustomFieldTemplateRecord> GetRecordIntf(qint64 ATemplateId) const;
    /// The first live template, in cache order, other than AExcludeId whose trimmed name equals the
    /// trimmed AName ignoring ASCII case and whose mask shares a bit with AEntityTypeBitMask; 0 when none.
    qint64 FindTemplateId(const QString &AName, qint64 AEntityTypeBitMask, qint64 AExcludeId) const;
    bool ExistsTemplate(const QString &AName, qint64 AEntityTypeBitMask, qint64 AExcludeId) const;
    /// The id of the clashing template, else inserts one on the calling thread and answers its id.
    /// Raises what the insert raises.
    qint64 AddTemplateIfNotExists(const QString &AName, qint64 AEntityTypeBitMask, TCustomFieldType AFieldType,
        const Variant &ADefaultValue, const QString &AValueDictionary);
    /// Every live template that applies to the entity kind, in cache order.
    void IterateForEntityType(TCustomFieldEntityType ACustomFieldEntityType, const TIterateHandler &AIterateHandler);

    int IDX_CFT_ID = -1;
    int IDX_CFT_DELETED = -1;
    int IDX_CFT_NAME = -1;
    int IDX_CFT_DEFAULT = -1;
    int IDX_CFT_FIELD_TYPE = -1;
    int IDX_CFT_REQUIRED = -1;
    int IDX_CFT_VALUE_DICTIONARY = -1;
    int IDX_CFT_ENTITY_TYPE_MASK = -1;
    int IDX_CFT_CHECKLIST_ID = -1;
    int IDX_CFT_CREATED_TIMESTAMP_UTC = -1;
    int IDX_CFT_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_CFT_DBCMT_ID = -1;

private:
    std::mutex FColumnsLock;
    mutable std::mutex FHandlerLock;
    TTemplateRecordChangeHandler FOnTemplateRecordChange; // guarded by FHandlerLock
};

} // namespace bcv
