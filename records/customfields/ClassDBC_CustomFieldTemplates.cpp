/*
 * Holds the rows of CF_TEMPLATES in a cache and turns their stored columns into typed values and
 * back. A row reads and writes its fields through column positions kept by its controller:
 * CreateDatabaseRecord fills them, Clear sets them back to -1, and a column the schema lacks stays
 * at -1. Default values pass through a pair of stream conversions around the blob column. An
 * update shows the row to one change handler, kept under its own lock, before the base class
 * writes it. The name search walks the cache and decides whether AddTemplateIfNotExists inserts
 * anything.
 */
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"

#include "datacache/DBC_Factory.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdThreadPool.h"

#include <QBuffer>

namespace bcv {

namespace {

const QString kTable = QStringLiteral("CF_TEMPLATES");
const QString kIdentity = QStringLiteral("CFT_ID");
const QString kDeleted = QStringLiteral("CFT_DELETED");

} // namespace

// The kind of the variant is stored with the value: integer 42 becomes the bytes 03 00 2A 00 00
// 00, a two-byte type word and then the number, low byte first. Null gets no special path here and
// goes through the stream like other values.
Variant CustomFieldValueToBlob(const Variant &AValue)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    WriteVariantToStream(stream, AValue);
    Variant blob;
    SaveStreamToBlobVariant(stream, blob);
    return blob;
}

Variant CustomFieldValueFromBlob(const Variant &ABlob)
{
    // A column that was never filled has no type word to read, so it is answered before a stream
    // is opened.
    if (ABlob.IsEmptyOrNull())
        return Variant::Null();
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    CopyFromBlobVariantToStream(ABlob, stream);
    // Writing has moved the buffer's position to the end of the bytes; without going back, the
    // read would start behind them.
    stream.seek(0);
    Variant value;
    ReadVariantFromStream(stream, value);
    return value;
}

// ---- Record

const TDBC_CustomFieldTemplates &TDBC_CustomFieldTemplateRecord::Controller() const
{
    // The cast is unchecked. It holds because CreateDatabaseRecord passes the template controller
    // as the parent of the rows it builds.
    return *static_cast<const TDBC_CustomFieldTemplates *>(FParentDBC);
}

std::unique_ptr<TSQL_Record> TDBC_CustomFieldTemplateRecord::GetCopy() const
{
    return std::make_unique<TDBC_CustomFieldTemplateRecord>(*this);
}

void TDBC_CustomFieldTemplateRecord::SetAllValuesToDefault()
{
    const TDBC_CustomFieldTemplates &c = Controller();
    const Variant null = Variant::Null();
    SetValueByIndex(c.IDX_CFT_ID, Variant(qint64(0)));
    SetValueByIndex(c.IDX_CFT_DELETED, Variant(false));
    SetValueByIndex(c.IDX_CFT_NAME, null);
    SetValueByIndex(c.IDX_CFT_DEFAULT, null);
    SetValueByIndex(c.IDX_CFT_FIELD_TYPE, Variant(qint32(0)));
    SetValueByIndex(c.IDX_CFT_ENTITY_TYPE_MASK, Variant(qint64(0)));
    SetValueByIndex(c.IDX_CFT_REQUIRED, Variant(false));
    SetValueByIndex(c.IDX_CFT_VALUE_DICTIONARY, null);
    // Both time columns are added in the same step, so the position of one tells whether the two
    // exist.
    if (c.IDX_CFT_CREATED_TIMESTAMP_UTC >= 0) {
        SetValueByIndex(c.IDX_CFT_CREATED_TIMESTAMP_UTC, null);
        SetValueByIndex(c.IDX_CFT_UPDATED_TIMESTAMP_UTC, null);
    }
    // New rows start with Null in this column instead; GetChecklistId reads either as 0.
    if (c.IDX_CFT_CHECKLIST_ID >= 0)
        SetValueByIndex(c.IDX_CFT_CHECKLIST_ID, Variant(qint64(0)));
}

// The handler sees the new values while the database still has the old ones, so a write that fails
// afterwards has already been shown to it. OnTemplateRecordChange answers a copy, so no lock is
// held during the call and the handler may itself set another handler.
bool TDBC_CustomFieldTemplateRecord::NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread)
{
    if (const auto handler = Controller().OnTemplateRecordChange()) {
        if (AThread)
            AThread->Synchronize([&] { handler(this); });
        else
            handler(this);
    }
    return TDBC_CacheRecord::NotifyDBC_Update(ABroadcaster, AThread);
}

qint64 TDBC_CustomFieldTemplateRecord::GetTemplateId() const
{
    return GetIdOrZeroByIndex(Controller().IDX_CFT_ID);
}

void TDBC_CustomFieldTemplateRecord::SetTemplateId(qint64 AValue)
{
    SetValueByIndex(Controller().IDX_CFT_ID, Variant(AValue));
}

QString TDBC_CustomFieldTemplateRecord::GetName() const
{
    return GetStringByIndex(Controller().IDX_CFT_NAME);
}

void TDBC_CustomFieldTemplateRecord::SetName(const QString &AValue)
{
    SetStringByIndex(Controller().IDX_CFT_NAME, AValue);
}

TCustomFieldType TDBC_CustomFieldTemplateRecord::GetFieldType() const
{
    // A stored ordinal outside 0..12 is kept as is, so that it yields no column.
    return TCustomFieldType(GetIntegerOrZeroByIndex(Controller().IDX_CFT_FIELD_TYPE));
}

void TDBC_CustomFieldTemplateRecord::SetFieldType(TCustomFieldType AValue)
{
    SetIntegerByIndex(Controller().IDX_CFT_FIELD_TYPE, qint32(AValue));
}

// Decodes the blob anew on every call, so a caller that needs the value repeatedly should keep the
// result.
Variant TDBC_CustomFieldTemplateRecord::GetDefaultValue() const
{
    return CustomFieldValueFromBlob(GetValueByIndex(Controller().IDX_CFT_DEFAULT));
}

void TDBC_CustomFieldTemplateRecord::SetDefaultValue(const Variant &AValue)
{
    SetValueByIndex(Controller().IDX_CFT_DEFAULT, CustomFieldValueToBlob(AValue));
}

qint64 TDBC_CustomFieldTemplateRecord::GetEntityTypeBitMask() const
{
    return GetIdOrZeroByIndex(Controller().IDX_CFT_ENTITY_TYPE_MASK);
}

void TDBC_CustomFieldTemplateRecord::SetEntityTypeBitMask(qint64 AValue)
{
    SetValueByIndex(Controller().IDX_CFT_ENTITY_TYPE_MASK, Variant(AValue));
}

bool TDBC_CustomFieldTemplateRecord::GetIsRequired() const
{
    return GetBoolOrFalseByIndex(Controller().IDX_CFT_REQUIRED);
}

void TDBC_CustomFieldTemplateRecord::SetIsRequired(bool AValue)
{
    SetValueByIndex(Controller().IDX_CFT_REQUIRED, Variant(AValue));
}

QString TDBC_CustomFieldTemplateRecord::GetValueDictionary() const
{
    return GetStringByIndex(Controller().IDX_CFT_VALUE_DICTIONARY);
}

void TDBC_CustomFieldTemplateRecord::SetValueDictionary(const QString &AValue)
{
    SetStringByIndex(Controller().IDX_CFT_VALUE_DICTIONARY, AValue);
}

// Works on the returned text, so the stored dictionary keeps its line breaks: "a", CR LF, "b"
// gives "a,b". A lone LF stays, and an entry that contains a comma can no longer be told from two
// entries.
QString TDBC_CustomFieldTemplateRecord::GetValueDictionaryAsString() const
{
    return GetValueDictionary().replace(QStringLiteral("\r\n"), QStringLiteral(","));
}

qint64 TDBC_CustomFieldTemplateRecord::GetChecklistId() const
{
    const int index = Controller().IDX_CFT_CHECKLIST_ID;
    return index < 0 ? 0 : GetIdOrZeroByIndex(index);
}

void TDBC_CustomFieldTemplateRecord::SetChecklistId(qint64 AValue)
{
    if (const int index = Controller().IDX_CFT_CHECKLIST_ID; index >= 0)
        SetValueByIndex(index, Variant(AValue));
}

// One shared bit is enough. A mask of 12 (4 for tasks, 8 for projects) applies to tasks, since 12
// & 4 = 4, but not to clients, since 12 & 2 = 0. A mask of 0 applies to no kind.
bool TDBC_CustomFieldTemplateRecord::AppliesTo(TCustomFieldEntityType AEntityType) const
{
    return (GetEntityTypeBitMask() & CustomFieldEntityTypeToBitMask(AEntityType)) != 0;
}

QString TDBC_CustomFieldTemplateRecord::GetGridColumnName(
    TCustomFieldEntityType ACustomFieldEntityType, const QString &AEntityIdColumnName) const
{
    // The template id keeps the columns of two templates with the same name apart. Both texts go
    // in with one call, so a percent sign and digit inside the first is not taken as the place of
    // the second.
    return QStringLiteral("CF_%1_%2_%3")
        .arg(GetTemplateId())
        .arg(CustomFieldEntityTypeToSingularText(ACustomFieldEntityType), AEntityIdColumnName);
}

QString TDBC_CustomFieldTemplateRecord::GetGridColumnCaption() const
{
    return QLatin1Char('#') + GetName() + QLatin1Char('#');
}

bool TDBC_CustomFieldTemplateRecord::GetDefaultBehavior(
    TCustomFieldGridValueType &AValueType, int &AWidth, bool &ASearchable) const
{
    return CustomFieldDefaultBehavior(GetFieldType(), AValueType, AWidth, ASearchable);
}

Variant TDBC_CustomFieldTemplateRecord::ConvertValueToGridVariant(const Variant &AValue) const
{
    return CustomFieldValueToGridVariant(GetFieldType(), AValue);
}

// ---- Controller

TDBC_CustomFieldTemplates::TDBC_CustomFieldTemplates(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etCustomFieldTemplate, kTable, kIdentity, kDeleted)
{ }

// The order matters: the handler is told while the rows are still cached, then the rows go, then
// the column positions they are read through.
void TDBC_CustomFieldTemplates::Clear()
{
    TTemplateRecordChangeHandler handler;
    {
        // Taken out under the lock but called after it is released, because a handler that sets a
        // new one would otherwise block on this same mutex. The exchange also means that a second
        // Clear does not call it again.
        std::lock_guard guard(FHandlerLock);
        handler = std::exchange(FOnTemplateRecordChange, nullptr);
    }
    if (handler)
        handler(nullptr);
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    // The next load may meet another schema version; a position left over from this one would make
    // an absent column look present.
    for (int *index : {&IDX_CFT_ID, &IDX_CFT_DELETED, &IDX_CFT_NAME, &IDX_CFT_DEFAULT, &IDX_CFT_FIELD_TYPE,
             &IDX_CFT_REQUIRED, &IDX_CFT_VALUE_DICTIONARY, &IDX_CFT_ENTITY_TYPE_MASK, &IDX_CFT_CHECKLIST_ID,
             &IDX_CFT_CREATED_TIMESTAMP_UTC, &IDX_CFT_UPDATED_TIMESTAMP_UTC, &IDX_CFT_DBCMT_ID})
        *index = -1;
}

// Polling starts after the base load and needs the change-log column CFT_DBCMT_ID, which rows have
// from version 196 on.
void TDBC_CustomFieldTemplates::Load()
{
    TDBC_CacheBase::Load();
    if (IsSupported() && TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_CustomFieldTemplates::CreateDatabaseRecord()
{
    // Building a row also writes the controller's shared column positions, so two threads must not
    // build at once.
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_CustomFieldTemplateRecord>(
        this, kTable, kIdentity, 0, IDX_CFT_ID, kDeleted, false, IDX_CFT_DELETED, 15);
    const Variant null = Variant::Null();
    record->AddField(QStringLiteral("CFT_NAME"), ftWideString, null, IDX_CFT_NAME);
    record->AddField(QStringLiteral("CFT_DEFAULT"), ftBlob, null, IDX_CFT_DEFAULT);
    record->AddField(QStringLiteral("CFT_FIELD_TYPE"), ftInteger, Variant(qint32(0)), IDX_CFT_FIELD_TYPE);
    record->AddField(QStringLiteral("CFT_ENTITY_TYPE_MASK"), ftLargeint, Variant(qint64(0)), IDX_CFT_ENTITY_TYPE_MASK);
    record->AddField(QStringLiteral("CFT_REQUIRED"), ftBoolean, Variant(false), IDX_CFT_REQUIRED);
    record->AddField(QStringLiteral("CFT_VALUE_DICTIONARY"), ftWideString, null, IDX_CFT_VALUE_DICTIONARY);
    // Columns the schema lacks must not be added. On schema 195 neither test below passes, and the
    // positions of the change-log, time and checklist columns stay -1, which the accessors check
    // for.
    const int version = TablesVersionDB();
    if (version >= kPollingTablesVersion) {
        record->AddField(QStringLiteral("CFT_DBCMT_ID"), ftLargeint, null, IDX_CFT_DBCMT_ID);
        record->AddField(QStringLiteral("CFT_CREATED_TIMESTAMP_UTC"), ftDateTime, null, IDX_CFT_CREATED_TIMESTAMP_UTC);
        record->AddField(QStringLiteral("CFT_UPDATED_TIMESTAMP_UTC"), ftDateTime, null, IDX_CFT_UPDATED_TIMESTAMP_UTC);
    }
    if (version >= kChecklistTablesVersion)
        record->AddField(QStringLiteral("CFT_CHECKLIST_ID"), ftLargeint, null, IDX_CFT_CHECKLIST_ID);
    // Has to follow the AddField calls above, which supply the positions passed here.
    if (version >= kPollingTablesVersion) {
        record->SetTimestampFields(
            IDX_CFT_CREATED_TIMESTAMP_UTC, IDX_CFT_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_CFT_DBCMT_ID);
    }
    return record;
}

// Replaces the handler without telling the earlier one, which gets no call with null. An update
// already under way may still call the copy it took.
void TDBC_CustomFieldTemplates::SetOnTemplateRecordChange(const TTemplateRecordChangeHandler &AHandler)
{
    std::lock_guard guard(FHandlerLock);
    FOnTemplateRecordChange = AHandler;
}

TDBC_CustomFieldTemplates::TTemplateRecordChangeHandler TDBC_CustomFieldTemplates::OnTemplateRecordChange() const
{
    std::lock_guard guard(FHandlerLock);
    return FOnTemplateRecordChange;
}

IDBC_CacheRecord<TDBC_CustomFieldTemplateRecord> TDBC_CustomFieldTemplates::GetRecordIntf(qint64 ATemplateId) const
{
    return GetRecordHolder<TDBC_CustomFieldTemplateRecord>(ATemplateId);
}

// Goes through the whole cache until the first match. An empty name can match too: a live template
// without a name clashes with it when the masks share a bit.
qint64 TDBC_CustomFieldTemplates::FindTemplateId(
    const QString &AName, qint64 AEntityTypeBitMask, qint64 AExcludeId) const
{
    const QString name = Trim(AName);
    // Searching a cache that is still filling could miss a clash, and AddTemplateIfNotExists would
    // then insert a duplicate.
    WaitForLoadedRecords();
    qint64 found = 0;
    const_cast<TDBC_CustomFieldTemplates *>(this)->TDBC_CacheBase::Iterate(
        true, [&](TSQL_Record *ARecord, bool &AStop) {
            auto *row = static_cast<TDBC_CustomFieldTemplateRecord *>(ARecord);
            // Leaving out AExcludeId lets a template be tested under its own name without clashing
            // with itself; deleted templates free their name.
            if (row->GetTemplateId() == AExcludeId || row->GetDeletedValue())
                return;
            if (SameTextFast(row->GetName(), name) && (row->GetEntityTypeBitMask() & AEntityTypeBitMask) != 0) {
                found = row->GetTemplateId();
                AStop = true;
            }
        });
    return found;
}

bool TDBC_CustomFieldTemplates::ExistsTemplate(const QString &AName, qint64 AEntityTypeBitMask, qint64 AExcludeId) const
{
    return FindTemplateId(AName, AEntityTypeBitMask, AExcludeId) != 0;
}

// When a clash is found, the type, default and dictionary passed in are ignored and the existing
// template keeps its own.
qint64 TDBC_CustomFieldTemplates::AddTemplateIfNotExists(const QString &AName, qint64 AEntityTypeBitMask,
    TCustomFieldType AFieldType, const Variant &ADefaultValue, const QString &AValueDictionary)
{
    if (const qint64 id = FindTemplateId(AName, AEntityTypeBitMask, -1))
        return id;
    std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
    auto &record = static_cast<TDBC_CustomFieldTemplateRecord &>(*row);
    record.SetName(AName);
    record.SetEntityTypeBitMask(AEntityTypeBitMask);
    record.SetFieldType(AFieldType);
    record.SetDefaultValue(ADefaultValue);
    record.SetValueDictionary(AValueDictionary);
    // The row is created with id 0, so the id can be read only after the insert.
    record.NotifyDBC_Insert(this);
    return record.GetTemplateId();
}

void TDBC_CustomFieldTemplates::IterateForEntityType(
    TCustomFieldEntityType ACustomFieldEntityType, const TIterateHandler &AIterateHandler)
{
    WaitForLoadedRecords();
    TDBC_CacheBase::Iterate(true, [&](TSQL_Record *ARecord, bool &) {
        auto *row = static_cast<TDBC_CustomFieldTemplateRecord *>(ARecord);
        if (!row->GetDeletedValue() && row->AppliesTo(ACustomFieldEntityType))
            AIterateHandler(row);
    });
}

} // namespace bcv
