/*
 * Reads the TT_RETURN_TYPES rows into the cache and writes, audits and describes single rows. A
 * write works on a new row or on a copy of the cached one, sends its statement through a NotifyDBC
 * call and then posts a user action worded by the row's description. The record's accessors find
 * their columns through index members of the controller, which CreateDatabaseRecord hands over to
 * be filled while it lays out a row. Schema version 201 decides the layout, the kind of delete and
 * whether polling starts. The two office-wide settings come from TT_COMPANY_SETTINGS and are
 * mirrored in atomic flags.
 */
#include "records/offices/ClassDBC_ReturnTypes.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/text/TextRoutines.h"
#include "records/CachedRecordHelpers.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

namespace {

// The names are row keys in TT_COMPANY_SETTINGS, shared by the load and SetReturnTypeSettings.
// Under a changed name the load would find no row and read False, and the UPDATE would match
// nothing.
const QString kAllowOnlyServicedReturnTypes = QStringLiteral("AllowOnlyServicedReturnTypes");
const QString kAllowOptionalReturnType = QStringLiteral("AllowOptionalReturnType");

// Settings are stored as text, so flags too are bound as strings ("1" or "0") and not as booleans.
TSQL_Parameter TextParameter(const QString &AName, const QString &AValue)
{
    return {AName, Variant(AValue), ftWideString, {}};
}

} // namespace

// ---- Record

const TDBC_ReturnTypes &TDBC_ReturnTypeRecord::ReturnTypes() const
{
    // The cast is unchecked: it relies on the record having been built with a TDBC_ReturnTypes as
    // parent, as CreateDatabaseRecord does by passing this.
    return *static_cast<const TDBC_ReturnTypes *>(FParentDBC);
}

// The copy keeps the record's own type, which lets a caller change and write it while the cached
// row stays as it is.
std::unique_ptr<TSQL_Record> TDBC_ReturnTypeRecord::GetCopy() const
{
    return std::make_unique<TDBC_ReturnTypeRecord>(*this);
}

void TDBC_ReturnTypeRecord::SetAllValuesToDefault()
{
    const TDBC_ReturnTypes &r = ReturnTypes();
    SetIdentityValue(0);
    SetReturnTypeName(QString());
    SetDeletedValue(false);
    // Below schema 201 these columns are not added and their indexes stay -1, so the guard keeps
    // the loop from addressing fields the row does not have.
    for (int index : {r.IDX_RT_DBCMT_ID, r.IDX_RT_CREATED_TIMESTAMP_UTC, r.IDX_RT_UPDATED_TIMESTAMP_UTC})
        if (index >= 0)
            SetValueByIndex(index, Variant::Null());
}

QString TDBC_ReturnTypeRecord::GetReturnTypeName() const
{
    return GetStringByIndex(ReturnTypes().IDX_RT_NAME);
}

void TDBC_ReturnTypeRecord::SetReturnTypeName(const QString &AValue)
{
    SetStringByIndex(ReturnTypes().IDX_RT_NAME, AValue);
}

QString TDBC_ReturnTypeRecord::GetReturnTypeName(TDBC_Factory *ADBC_Factory, qint64 AReturnTypeID)
{
    if (IDBC_CacheRecord<TDBC_ReturnTypeRecord> returnType
        = ADBC_Factory->GetDBC<TDBC_ReturnTypes>()->GetRecordIntf(AReturnTypeID))
        return returnType->GetReturnTypeName();
    return QString();
}

QString TDBC_ReturnTypeRecord::GetReturnTypeDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetReturnTypeID();
    // Id 0 marks a row that is not stored yet, so the text carries neither number nor name.
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new return type") : QStringLiteral("New return type");
    QString text = (APartOfSentence ? QStringLiteral("return type #") : QStringLiteral("Return type #"))
        + QString::number(id) + QStringLiteral(": \"") + GetReturnTypeName() + QLatin1Char('"');
    // The marker goes in front of the finished text in both forms: a deleted row 5 named 1040
    // gives *DELETED* return type #5: "1040" inside a sentence.
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_ReturnTypeRecord::GetReturnTypeDescription(
    TDBC_Factory *ADBC_Factory, qint64 AReturnTypeID, bool APartOfSentence, bool AShowDeleted)
{
    // Answered before the cache is asked, so describing a new row does not have to wait for the
    // load.
    if (AReturnTypeID == 0)
        return APartOfSentence ? QStringLiteral("new return type") : QStringLiteral("New return type");
    if (IDBC_CacheRecord<TDBC_ReturnTypeRecord> returnType
        = ADBC_Factory->GetDBC<TDBC_ReturnTypes>()->GetRecordIntf(AReturnTypeID))
        return returnType->GetReturnTypeDescription(APartOfSentence, AShowDeleted);
    return (APartOfSentence ? QStringLiteral("unknown return type #") : QStringLiteral("Unknown return type #"))
        + QString::number(AReturnTypeID);
}

// Runs after the write in each caller, so a statement that raises leaves no audit record behind,
// and a created row is described with the id it has after the insert.
void TDBC_ReturnTypeRecord::PostAction(TUserActionType AUserActionType,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), AUserActionType, taeReturnType, GetReturnTypeID(), ASessionMutex);
    // The marker is left out on purpose of the call: DeleteReturnType has set the flag by now, and
    // the audit text names the row without it.
    action->ForObject(GetReturnTypeDescription(true, false));
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_ReturnTypeRecord::CreateNewReturnType(TDBC_Factory *ADBC_Factory, const QString &AReturnTypeName,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<TDBC_ReturnTypes>()->CreateDatabaseRecord();
    // The cast holds because this controller's CreateDatabaseRecord builds a TDBC_ReturnTypeRecord
    // for both layouts.
    auto &returnType = static_cast<TDBC_ReturnTypeRecord &>(*row);
    returnType.SetReturnTypeName(AReturnTypeName);
    returnType.NotifyDBC_Insert(ABroadcaster);
    returnType.PostAction(uatCreate, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_ReturnTypeRecord::ChangeReturnTypeName(const QString &AReturnTypeName,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The marks are cleared before the name is set, so the update carries the name alone. Clearing
    // them afterwards would drop the name's own mark as well.
    ResetModified();
    SetReturnTypeName(AReturnTypeName);
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatUpdate, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_ReturnTypeRecord::ChangeReturnTypeName(TDBC_Factory *ADBC_Factory, qint64 AReturnTypeID,
    const QString &AReturnTypeName, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // The name is set before the statement runs. Because that happens on a copy, a failing write
    // leaves the cached row with its old name.
    if (std::unique_ptr<TDBC_ReturnTypeRecord> returnType
        = CopyOfCachedRecord<TDBC_ReturnTypeRecord>(*ADBC_Factory->GetDBC<TDBC_ReturnTypes>(), AReturnTypeID))
        returnType->ChangeReturnTypeName(AReturnTypeName, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_ReturnTypeRecord::DeleteReturnType(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    SetDeletedValue(true); // nothing below schema 201: the delete then removes the row
    NotifyDBC_Delete(ABroadcaster);
    PostAction(uatDelete, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_ReturnTypeRecord::DeleteReturnType(TDBC_Factory *ADBC_Factory, qint64 AReturnTypeID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // An unsaved row has nothing to delete, so the factory is not even asked for the controller.
    if (AReturnTypeID == 0)
        return;
    if (std::unique_ptr<TDBC_ReturnTypeRecord> returnType
        = CopyOfCachedRecord<TDBC_ReturnTypeRecord>(*ADBC_Factory->GetDBC<TDBC_ReturnTypes>(), AReturnTypeID))
        returnType->DeleteReturnType(ASessionMutex, ABroadcaster, AThread);
}

// ---- Controller

TDBC_ReturnTypes::TDBC_ReturnTypes(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etReturnType, QStringLiteral("TT_RETURN_TYPES"), QStringLiteral("RT_ID"),
        QStringLiteral("RT_DELETED"))
{ }

void TDBC_ReturnTypes::Clear()
{
    TDBC_CacheBase::Clear();
    // CreateDatabaseRecord fills the same members under this lock, so a reset cannot mix with a
    // row being laid out. The value -1 stands for a column that is not there.
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_RT_ID, &IDX_RT_NAME, &IDX_RT_DELETED, &IDX_RT_CREATED_TIMESTAMP_UTC,
             &IDX_RT_UPDATED_TIMESTAMP_UTC, &IDX_RT_DBCMT_ID})
        *index = -1;
}

void TDBC_ReturnTypes::Load()
{
    {
        // Before schema 201 the table has no deleted flag: a delete removes the cached row too.
        TSQL_TableLock lock(FRecords);
        // The constructor names RT_DELETED whatever the schema is, so the name is settled here on
        // each load, before the base class reads any row.
        FRecords.SetDeletedFieldName(
            TablesVersionDB() >= kPollingTablesVersion ? QStringLiteral("RT_DELETED") : QString());
    }
    TDBC_CacheBase::Load();
    // Polling starts once the rows are loaded. An older table has no RT_DBCMT_ID to follow, so
    // there other workstations' changes arrive with the next load.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

// Anything not recognised as off counts as on: "false" becomes "FALSE" and reads False, while
// "no", "00" or "0" with a space beside it reads True.
bool TDBC_ReturnTypes::SettingValueToBool(const Variant &AValue)
{
    const QString text = AValue.IsNull() ? QString() : AsciiUpperCase(AValue.ToString());
    return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("FALSE"));
}

void TDBC_ReturnTypes::LoadRecords(TSQL_Query &AQuery)
{
    // The rows come first because the same query object is used again for the two settings below.
    TDBC_CacheBase::LoadRecords(AQuery);
    const QString sql = QStringLiteral("SELECT [Value] AS [RESULT] FROM [TT_COMPANY_SETTINGS] WHERE [Name]=:Name");
    FAllowOnlyServicedReturnTypes = SettingValueToBool(DBC_Factory()->sqlGetValue(
        AQuery, sql, {TextParameter(QStringLiteral("Name"), kAllowOnlyServicedReturnTypes)}));
    FAllowOptionalReturnType = SettingValueToBool(
        DBC_Factory()->sqlGetValue(AQuery, sql, {TextParameter(QStringLiteral("Name"), kAllowOptionalReturnType)}));
}

std::unique_ptr<TDBC_Record> TDBC_ReturnTypes::CreateDatabaseRecord()
{
    // The calls below take the shared index members to fill them, so two threads laying out rows
    // at once must not overlap.
    std::lock_guard guard(FColumnsLock);
    const bool tracked = TablesVersionDB() >= kPollingTablesVersion;
    std::unique_ptr<TDBC_ReturnTypeRecord> record;
    if (tracked) {
        // The closing 6 matches the row's columns: id, deleted flag, name, change id and two time
        // stamps. The 2 in the other branch matches id and name. Adding a column means adjusting
        // the number.
        record = std::make_unique<TDBC_ReturnTypeRecord>(this, QStringLiteral("TT_RETURN_TYPES"),
            QStringLiteral("RT_ID"), 0, IDX_RT_ID, QStringLiteral("RT_DELETED"), false, IDX_RT_DELETED, 6);
    } else {
        // Before schema 201 the table has no deleted flag: deletes remove the row.
        int noDeleted = -1;
        // A local takes the place of the index member, so IDX_RT_DELETED is not touched for a
        // table without the flag.
        record = std::make_unique<TDBC_ReturnTypeRecord>(this, QStringLiteral("TT_RETURN_TYPES"),
            QStringLiteral("RT_ID"), 0, IDX_RT_ID, QString(), false, noDeleted, 2);
    }
    record->AddField(QStringLiteral("RT_NAME"), ftWideString, Variant::Null(), IDX_RT_NAME);
    if (tracked) {
        record->AddField(QStringLiteral("RT_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_RT_DBCMT_ID);
        record->AddField(
            QStringLiteral("RT_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_RT_CREATED_TIMESTAMP_UTC);
        record->AddField(
            QStringLiteral("RT_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_RT_UPDATED_TIMESTAMP_UTC);
        // Has to follow the AddField calls, since it passes on the indexes they have just filled;
        // the same goes for the change id below.
        record->SetTimestampFields(
            IDX_RT_CREATED_TIMESTAMP_UTC, IDX_RT_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_RT_DBCMT_ID);
    }
    return record;
}

IDBC_CacheRecord<TDBC_ReturnTypeRecord> TDBC_ReturnTypes::GetRecordIntf(qint64 AReturnTypeID) const
{
    return GetRecordHolder<TDBC_ReturnTypeRecord>(AReturnTypeID);
}

bool TDBC_ReturnTypes::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Without the wait a call made during the load could walk a partly filled cache.
    WaitForLoadedRecords();
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        // A record of another type is passed over and the walk goes on; the handler is not called
        // for it.
        if (auto *returnType = dynamic_cast<TDBC_ReturnTypeRecord *>(ARecord))
            AIterateHandler(returnType, AStop);
    });
}

bool TDBC_ReturnTypes::HasDuplicateReturnTypeName(qint64 AIgnoreID, const QString &AReturnTypeName, bool &AIsDeleted)
{
    // A name checked against a cache still loading could be reported as free although a later row
    // bears it.
    WaitForLoadedRecords();
    return HasDuplicateCachedName<TDBC_ReturnTypeRecord>(*this, AIgnoreID, AReturnTypeName, AIsDeleted,
        [](const TDBC_ReturnTypeRecord &ARecord) { return ARecord.GetReturnTypeName(); });
}

bool TDBC_ReturnTypes::SetReturnTypeSettings(bool AAllowOnlyServicedReturnTypes, bool AAllowOptionalReturnType)
{
    // With nothing to change the call ends before a query is created.
    if (AAllowOnlyServicedReturnTypes == FAllowOnlyServicedReturnTypes
        && AAllowOptionalReturnType == FAllowOptionalReturnType)
        return false;
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    const auto write = [&](const QString &AName, bool AValue, std::atomic<bool> &AFlag) {
        // Compared again for each setting: going from False/False to True/False runs one UPDATE,
        // writing "1" for the first name, and leaves the second row alone.
        if (AValue == AFlag)
            return;
        DBC_Factory()->sqlExec(*query,
            QStringLiteral("UPDATE TT_COMPANY_SETTINGS SET [Value]=:Value WHERE [Name]=:Name;"),
            {TextParameter(QStringLiteral("Value"), AValue ? QStringLiteral("1") : QStringLiteral("0")),
                TextParameter(QStringLiteral("Name"), AName)});
        // The flag follows the statement, so if that raises, the flag keeps its old value and a
        // repeated call tries the write again.
        AFlag = AValue;
    };
    write(kAllowOnlyServicedReturnTypes, AAllowOnlyServicedReturnTypes, FAllowOnlyServicedReturnTypes);
    write(kAllowOptionalReturnType, AAllowOptionalReturnType, FAllowOptionalReturnType);
    return true;
}

void TDBC_ReturnTypes::PopulateStrings(TStringObjectList &AStrings)
{
    // Collected aside and moved over at the end: if the wait or the walk raises, the caller's list
    // keeps its former items.
    TStringObjectList items;
    Iterate(true, [&](TDBC_ReturnTypeRecord *ARecord, bool &) {
        if (!ARecord->GetDeletedValue())
            items.append({ARecord->GetReturnTypeName(), ARecord->GetReturnTypeID()});
    });
    AStrings = std::move(items);
}

} // namespace bcv
