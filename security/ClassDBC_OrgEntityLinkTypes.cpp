/*
 * Holds the relationship types in a cache and answers questions about them by id or by scanning
 * the whole table. CreateDatabaseRecord lays out the row for the open schema version and passes
 * the IDX_ fields along with the columns; the records later reach their values through these
 * fields, and Clear invalidates them. FindOrAdd, Populate and the duplicate check all go through
 * the typed Iterate, which waits for the load before it scans.
 */
#include "security/ClassDBC_OrgEntityLinkTypes.h"

#include "datacache/DBC_Factory.h"
#include "foundation/files/StdFileRoutines.h"

namespace bcv {

TDBC_OrgEntityLinkTypes::TDBC_OrgEntityLinkTypes(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etOrgLinkType, QStringLiteral("ORG_LINK_TYPES"), QStringLiteral("ID"),
        QStringLiteral("IS_DELETED"))
{ }

void TDBC_OrgEntityLinkTypes::Clear()
{
    TDBC_CacheBase::Clear();
    // -1 is what the records test for to see that a column is absent. A position kept from a newer
    // database would make an older one appear to have the column.
    for (int *index :
        {&IDX_ID, &IDX_LINK_KIND, &IDX_LINK_TYPE_TEXT, &IDX_LINK_TYPE_DESCRIPTION, &IDX_LINK_TYPE_DESCRIPTION_RTF,
            &IDX_CREATED_TIMESTAMP_UTC, &IDX_UPDATED_TIMESTAMP_UTC, &IDX_IS_DELETED, &IDX_DBCMT_ID})
        *index = -1;
}

void TDBC_OrgEntityLinkTypes::Load()
{
    TDBC_CacheBase::Load();
    // Polling relies on the change id, and CreateDatabaseRecord adds DBCMT_ID under the same
    // constant; the two tests have to stay in step.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_OrgEntityLinkTypes::CreateDatabaseRecord()
{
    auto record = std::make_unique<TDBC_OrgEntityLinkTypeRecord>(this, QStringLiteral("ORG_LINK_TYPES"),
        QStringLiteral("ID"), 0, IDX_ID, QStringLiteral("IS_DELETED"), false, IDX_IS_DELETED, 10);
    const int version = TablesVersionDB();
    record->AddField(QStringLiteral("LINK_KIND"), ftInteger, Variant::Null(), IDX_LINK_KIND);
    record->AddField(QStringLiteral("LINK_TYPE_TEXT"), ftString, Variant::Null(), IDX_LINK_TYPE_TEXT);
    record->AddField(QStringLiteral("LINK_TYPE_DESCRIPTION"), ftString, Variant::Null(), IDX_LINK_TYPE_DESCRIPTION);
    record->AddField(QStringLiteral("CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_CREATED_TIMESTAMP_UTC);
    record->AddField(QStringLiteral("UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_UPDATED_TIMESTAMP_UTC);
    // The two optional columns are tested separately: schema 195 has neither, 200 has DBCMT_ID
    // only, and 205 has both. The position of a column that is left out is not touched here.
    if (version >= kPollingTablesVersion)
        record->AddField(QStringLiteral("DBCMT_ID"), ftLargeint, Variant::Null(), IDX_DBCMT_ID);
    if (version >= kRichTextTablesVersion)
        record->AddField(
            QStringLiteral("LINK_TYPE_DESCRIPTION_RTF"), ftBlob, Variant::Null(), IDX_LINK_TYPE_DESCRIPTION_RTF);
    record->SetTimestampFields(IDX_CREATED_TIMESTAMP_UTC, IDX_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
    // Writes read the change id back, so a change polled before them never replaces newer cached values.
    record->SetDbcmtGuidField(IDX_DBCMT_ID);
    return record;
}

IDBC_CacheRecord<TDBC_OrgEntityLinkTypeRecord> TDBC_OrgEntityLinkTypes::GetRecordIntf(qint64 AOrgLinkTypeID) const
{
    return GetRecordHolder<TDBC_OrgEntityLinkTypeRecord>(AOrgLinkTypeID);
}

QString TDBC_OrgEntityLinkTypes::GetLinkTypeText(qint64 AOrgLinkTypeID)
{
    // The name is returned by value, so it outlives the holder and the table lock that goes with
    // it.
    if (IDBC_CacheRecord<TDBC_OrgEntityLinkTypeRecord> type = GetRecordIntf(AOrgLinkTypeID))
        return type->GetEntityLinkTypeName();
    return QString();
}

bool TDBC_OrgEntityLinkTypes::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Scanning a cache that is still loading would miss rows, and FindOrAdd would then insert a
    // type that already exists.
    WaitForLoadedRecords();
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        // A row of another class is skipped, so handlers can use the pointer without a null test.
        // AStop is passed through by reference, which lets the handler end the base class's loop.
        if (auto *type = dynamic_cast<TDBC_OrgEntityLinkTypeRecord *>(ARecord))
            AIterateHandler(type, AStop);
    });
}

qint64 TDBC_OrgEntityLinkTypes::FindOrAdd(TDBC_OrgEntityLinkKind ALinkKind, const QString &ALinkTypeText)
{
    const qint64 kind = TDBC_OrgEntityLinkKindHelper::ToInt(ALinkKind);
    qint64 found = 0;
    Iterate(true, [&](TDBC_OrgEntityLinkTypeRecord *ARecord, bool &AStop) {
        // Both sides compare kinds as numbers with Null read as 0, so elkUnknown finds the types
        // without a kind. The name comparison is case-sensitive: "spouse" does not find "Spouse".
        // A deleted type of the same name is passed over, not revived.
        if (!ARecord->GetDeletedValue() && ARecord->GetEntityLinkKindID() == kind
            && ARecord->GetEntityLinkTypeName() == ALinkTypeText) {
            found = ARecord->GetEntityLinkTypeID();
            AStop = true;
        }
    });
    if (found != 0)
        return found;
    // The insert starts only after the scan has returned, so no statement runs inside a handler
    // that holds the table lock.
    std::unique_ptr<TDBC_Record> record = CreateDatabaseRecord();
    auto &type = static_cast<TDBC_OrgEntityLinkTypeRecord &>(*record);
    type.SetEntityLinkKind(ALinkKind);
    type.SetEntityLinkTypeName(ALinkTypeText);
    type.NotifyDBC_Insert(this);
    // The database assigns the id during the insert, so it can be read only now; the local record
    // is freed on return.
    return type.GetEntityLinkTypeID();
}

void TDBC_OrgEntityLinkTypes::Populate(TStringObjectList &AStrings, TDBC_OrgEntityLinkKind ALinkKind)
{
    const qint64 kind = TDBC_OrgEntityLinkKindHelper::ToInt(ALinkKind);
    // Collected in a local list first: if waiting for the load raises, the caller's list keeps its
    // former content.
    TStringObjectList items;
    Iterate(true, [&](TDBC_OrgEntityLinkTypeRecord *ARecord, bool &) {
        if (!ARecord->GetDeletedValue() && ARecord->GetEntityLinkKindID() == kind)
            items.append({ARecord->GetEntityLinkTypeName(), ARecord->GetEntityLinkTypeID()});
    });
    AStrings = std::move(items);
}

bool TDBC_OrgEntityLinkTypes::HasDuplicateEntityLinkTypeName(
    const QString &AEntityLinkTypeName, bool &AIsDeleted, qint64 AEntityLinkKindID, qint64 AIgnoreID)
{
    AIsDeleted = false;
    const auto sameName = [&AEntityLinkTypeName](TDBC_OrgEntityLinkTypeRecord *ARecord) {
        return SameTextFast(ARecord->GetEntityLinkTypeName(), AEntityLinkTypeName);
    };
    const auto ignored = [AIgnoreID](TDBC_OrgEntityLinkTypeRecord *ARecord) {
        // A type not yet saved has id 0 and nothing to exclude; an existing type passes its own id
        // so that it does not collide with itself.
        return AIgnoreID != 0 && ARecord->GetEntityLinkTypeID() == AIgnoreID;
    };
    if (Iterate(true, [&](TDBC_OrgEntityLinkTypeRecord *ARecord, bool &AStop) {
            // Assigned for each row, so the scan ends at the first match and Iterate's result
            // tells whether there was one.
            AStop = !ignored(ARecord) && !ARecord->GetDeletedValue()
                && ARecord->GetEntityLinkKindID() == AEntityLinkKindID && sameName(ARecord);
        }))
        return true;
    // Set before the second scan whatever that finds. With a live "Spouse" of kind 1 and a
    // question about kind 2, the first scan fails on the kind and the second on the deleted flag:
    // the result is False while AIsDeleted is True. Read AIsDeleted only when the result is True.
    AIsDeleted = true;
    return Iterate(true, [&](TDBC_OrgEntityLinkTypeRecord *ARecord, bool &AStop) {
        AStop = !ignored(ARecord) && ARecord->GetDeletedValue() && sameName(ARecord);
    });
}

QString TDBC_OrgEntityLinkTypes::DuplicateNameMessage(const QString &AEntityLinkTypeName)
{
    return QStringLiteral("The relationship type \"") + AEntityLinkTypeName
        + QStringLiteral("\" already exists. Please enter a different name of the relationship type.");
}

} // namespace bcv
