/*
 * Keeps the offices in a cache and writes changes to them back to the database with an audit
 * record. The controller builds rows from two column tables and holds the position of each column;
 * a row reaches its fields through those positions, so it depends on its parent controller.
 * Look-ups scan or fetch cached rows once the load has finished. Most writes mark the changed
 * fields, run one notifying statement and then post the audit. Moving the default invoicing mark
 * touches several rows, so it runs its own transaction, then syncs the cache and announces the
 * rows itself.
 */
#include "records/offices/ClassDBC_Offices.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DBC_Monitor.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "platform/dataaccess/DbConnection.h"
#include "records/CachedRecordHelpers.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

namespace {

/// The columns after the identity and the deleted flag, in declared order, up to the QuickBooks columns.
struct TOfficeColumn {
    // Column name as the database spells it; CreateDatabaseRecord passes it to AddField.
    const char *Name;
    // Pointer to the controller member that holds the column's position, not the position itself.
    // The tables can therefore be constant and shared, while each controller keeps its own
    // numbers.
    int TDBC_Offices::*Index;
    TFieldType Type;
};

// Its 30 entries drive CreateDatabaseRecord, SetAllValuesToDefault and Clear, so a column added
// here is created, defaulted and reset without further code. It still needs its IDX member in the
// controller.
const TOfficeColumn kOfficeColumns[] = {
    {"CO_NAME", &TDBC_Offices::IDX_CO_NAME, ftWideString},
    {"CO_DEFAULT_EXPENSE", &TDBC_Offices::IDX_CO_DEFAULT_EXPENSE, ftBoolean},
    {"CO_DEFAULT_INVOICE", &TDBC_Offices::IDX_CO_DEFAULT_INVOICE, ftBoolean},
    {"CO_PHONE1", &TDBC_Offices::IDX_CO_PHONE1, ftWideString},
    {"CO_PHONE2", &TDBC_Offices::IDX_CO_PHONE2, ftWideString},
    {"CO_FAX", &TDBC_Offices::IDX_CO_FAX, ftWideString},
    {"CO_EMAIL", &TDBC_Offices::IDX_CO_EMAIL, ftWideString},
    {"CO_WEBSITE", &TDBC_Offices::IDX_CO_WEBSITE, ftWideString},
    {"CO_ADDRESS_LINE1", &TDBC_Offices::IDX_CO_ADDRESS_LINE1, ftWideString},
    {"CO_ADDRESS_LINE2", &TDBC_Offices::IDX_CO_ADDRESS_LINE2, ftWideString},
    {"CO_ADDRESS_LINE3", &TDBC_Offices::IDX_CO_ADDRESS_LINE3, ftWideString},
    {"CO_ADDRESS_CITY", &TDBC_Offices::IDX_CO_ADDRESS_CITY, ftWideString},
    {"CO_ADDRESS_STATE", &TDBC_Offices::IDX_CO_ADDRESS_STATE, ftWideString},
    {"CO_ADDRESS_ZIP", &TDBC_Offices::IDX_CO_ADDRESS_ZIP, ftWideString},
    {"CO_ADDRESS_COUNTRY", &TDBC_Offices::IDX_CO_ADDRESS_COUNTRY, ftWideString},
    {"CO_LATITUDE", &TDBC_Offices::IDX_CO_LATITUDE, ftWideString},
    {"CO_LONGITUDE", &TDBC_Offices::IDX_CO_LONGITUDE, ftWideString},
    {"CO_LOCATION_TYPE", &TDBC_Offices::IDX_CO_LOCATION_TYPE, ftWideString},
    {"CO_LOCATION_CODE", &TDBC_Offices::IDX_CO_LOCATION_CODE, ftWideString},
    {"CO_CONTACT_PERSON_PREFIX", &TDBC_Offices::IDX_CO_CONTACT_PERSON_PREFIX, ftWideString},
    {"CO_CONTACT_PERSON_FIRST_NAME", &TDBC_Offices::IDX_CO_CONTACT_PERSON_FIRST_NAME, ftWideString},
    {"CO_CONTACT_PERSON_MIDDLE_NAME", &TDBC_Offices::IDX_CO_CONTACT_PERSON_MIDDLE_NAME, ftWideString},
    {"CO_CONTACT_PERSON_LAST_NAME", &TDBC_Offices::IDX_CO_CONTACT_PERSON_LAST_NAME, ftWideString},
    {"CO_CONTACT_PERSON_SUFFIX", &TDBC_Offices::IDX_CO_CONTACT_PERSON_SUFFIX, ftWideString},
    {"CO_CONTACT_PERSON_POSITION", &TDBC_Offices::IDX_CO_CONTACT_PERSON_POSITION, ftWideString},
    {"CO_ACCESS_DETAIL", &TDBC_Offices::IDX_CO_ACCESS_DETAIL, ftWideString},
    {"CO_QUICKBOOKS_COMPANY_NAME", &TDBC_Offices::IDX_CO_QUICKBOOKS_COMPANY_NAME, ftWideString},
    {"CO_QUICKBOOKS_FILE_NAME", &TDBC_Offices::IDX_CO_QUICKBOOKS_FILE_NAME, ftWideString},
    {"CO_QUICKBOOKS_SYNC_CREATED_TIMESTAMP_UTC", &TDBC_Offices::IDX_CO_QUICKBOOKS_SYNC_CREATED_TIMESTAMP_UTC,
        ftDateTime},
    {"CO_QUICKBOOKS_SYNC_UPDATED_TIMESTAMP_UTC", &TDBC_Offices::IDX_CO_QUICKBOOKS_SYNC_UPDATED_TIMESTAMP_UTC,
        ftDateTime},
};

/// The columns of schema 204, in declared order.
const TOfficeColumn kOfficeChangeLogColumns[] = {
    {"CO_DBCMT_ID", &TDBC_Offices::IDX_CO_DBCMT_ID, ftLargeint},
    {"CO_CREATED_TIMESTAMP_UTC", &TDBC_Offices::IDX_CO_CREATED_TIMESTAMP_UTC, ftDateTime},
    {"CO_UPDATED_TIMESTAMP_UTC", &TDBC_Offices::IDX_CO_UPDATED_TIMESTAMP_UTC, ftDateTime},
};

} // namespace

// ---- Record

TDBC_Offices &TDBC_OfficeRecord::Offices() const
{
    // Unchecked cast: it holds because CreateDatabaseRecord passes the TDBC_Offices itself as the
    // parent. A row constructed with another kind of controller, or with none, must not reach
    // this, and nearly every accessor does.
    return *static_cast<TDBC_Offices *>(FParentDBC);
}

// The copy keeps its parent controller, so the accessors work on it as on the original.
// MakeDefaultForInvoicing relies on this when it changes the mark on copies.
std::unique_ptr<TSQL_Record> TDBC_OfficeRecord::GetCopy() const
{
    return std::make_unique<TDBC_OfficeRecord>(*this);
}

// Clears everything to Null first and then sets the values that differ, so the order matters: the
// loop placed last would wipe the False flags again.
void TDBC_OfficeRecord::SetAllValuesToDefault()
{
    const TDBC_Offices &o = Offices();
    SetIdentityValue(0);
    SetDeletedValue(false);
    for (const TOfficeColumn &column : kOfficeColumns)
        SetValueByIndex(o.*column.Index, Variant::Null());
    SetOfficeName(QString());
    SetValueByIndex(o.IDX_CO_DEFAULT_EXPENSE, Variant(false));
    SetIsDefaultInvoice(false);
    // Below schema 204 the row is built without these columns and their positions stay -1, so the
    // test keeps SetValueByIndex from being called with -1.
    for (const TOfficeColumn &column : kOfficeChangeLogColumns)
        if (o.*column.Index >= 0)
            SetValueByIndex(o.*column.Index, Variant::Null());
}

// Takes the member pointer rather than a number, so the position is looked up in the parent at the
// moment of the call and not fixed when the accessor is compiled.
QString TDBC_OfficeRecord::GetText(int TDBC_Offices::*AIndex) const
{
    return GetStringByIndex(Offices().*AIndex);
}

void TDBC_OfficeRecord::SetText(int TDBC_Offices::*AIndex, const QString &AValue)
{
    SetStringByIndex(Offices().*AIndex, AValue);
}

// Generates one getter and setter pair for a text column. Column is pasted after IDX_, so CO_FAX
// becomes &TDBC_Offices::IDX_CO_FAX, and a misspelt column fails to compile. Each pair also needs
// its two declarations in the class.
#define BCV_OFFICE_TEXT(Getter, Setter, Column)                                                                        \
    QString TDBC_OfficeRecord::Getter() const                                                                          \
    {                                                                                                                  \
        return GetText(&TDBC_Offices::IDX_##Column);                                                                   \
    }                                                                                                                  \
    void TDBC_OfficeRecord::Setter(const QString &AValue)                                                              \
    {                                                                                                                  \
        SetText(&TDBC_Offices::IDX_##Column, AValue);                                                                  \
    }

// The name parts of the contact person have no pair here; they are read and written together by
// GetContactPerson and SetContactPerson. Only the position has accessors of its own.
BCV_OFFICE_TEXT(GetOfficeName, SetOfficeName, CO_NAME)
BCV_OFFICE_TEXT(GetPhone1, SetPhone1, CO_PHONE1)
BCV_OFFICE_TEXT(GetPhone2, SetPhone2, CO_PHONE2)
BCV_OFFICE_TEXT(GetFax, SetFax, CO_FAX)
BCV_OFFICE_TEXT(GetEmail, SetEmail, CO_EMAIL)
BCV_OFFICE_TEXT(GetWebSite, SetWebSite, CO_WEBSITE)
BCV_OFFICE_TEXT(GetAddressLine1, SetAddressLine1, CO_ADDRESS_LINE1)
BCV_OFFICE_TEXT(GetAddressLine2, SetAddressLine2, CO_ADDRESS_LINE2)
BCV_OFFICE_TEXT(GetAddressLine3, SetAddressLine3, CO_ADDRESS_LINE3)
BCV_OFFICE_TEXT(GetCity, SetCity, CO_ADDRESS_CITY)
BCV_OFFICE_TEXT(GetState, SetState, CO_ADDRESS_STATE)
BCV_OFFICE_TEXT(GetZip, SetZip, CO_ADDRESS_ZIP)
BCV_OFFICE_TEXT(GetCountry, SetCountry, CO_ADDRESS_COUNTRY)
BCV_OFFICE_TEXT(GetLatitude, SetLatitude, CO_LATITUDE)
BCV_OFFICE_TEXT(GetLongitude, SetLongitude, CO_LONGITUDE)
BCV_OFFICE_TEXT(GetLocationType, SetLocationType, CO_LOCATION_TYPE)
BCV_OFFICE_TEXT(GetLocationCode, SetLocationCode, CO_LOCATION_CODE)
BCV_OFFICE_TEXT(GetContactPersonPosition, SetContactPersonPosition, CO_CONTACT_PERSON_POSITION)
BCV_OFFICE_TEXT(GetAccessDetail, SetAccessDetail, CO_ACCESS_DETAIL)
BCV_OFFICE_TEXT(GetQBCompanyName, SetQBCompanyName, CO_QUICKBOOKS_COMPANY_NAME)
BCV_OFFICE_TEXT(GetQBFileName, SetQBFileName, CO_QUICKBOOKS_FILE_NAME)

#undef BCV_OFFICE_TEXT

bool TDBC_OfficeRecord::GetIsDefaultInvoice() const
{
    return GetBoolOrFalseByIndex(Offices().IDX_CO_DEFAULT_INVOICE);
}

void TDBC_OfficeRecord::SetIsDefaultInvoice(bool AValue)
{
    SetValueByIndex(Offices().IDX_CO_DEFAULT_INVOICE, Variant(AValue));
}

// All seven arguments are overwritten, with an empty string where the column is Null, so callers
// need not clear them first.
void TDBC_OfficeRecord::GetAddress(QString &AAddressLine1, QString &AAddressLine2, QString &AAddressLine3,
    QString &ACity, QString &AState, QString &AZip, QString &ACountry) const
{
    AAddressLine1 = GetAddressLine1();
    AAddressLine2 = GetAddressLine2();
    AAddressLine3 = GetAddressLine3();
    ACity = GetCity();
    AState = GetState();
    AZip = GetZip();
    ACountry = GetCountry();
}

// Replaces the whole address: an empty argument stores Null in its column and does not mean "leave
// unchanged". To change one part, use its own setter.
void TDBC_OfficeRecord::SetAddress(const QString &AAddressLine1, const QString &AAddressLine2,
    const QString &AAddressLine3, const QString &ACity, const QString &AState, const QString &AZip,
    const QString &ACountry)
{
    SetAddressLine1(AAddressLine1);
    SetAddressLine2(AAddressLine2);
    SetAddressLine3(AAddressLine3);
    SetCity(ACity);
    SetState(AState);
    SetZip(AZip);
    SetCountry(ACountry);
}

void TDBC_OfficeRecord::GetContactPerson(
    QString &APrefix, QString &AFirstName, QString &AMiddleName, QString &ALastName, QString &ASuffix) const
{
    APrefix = GetText(&TDBC_Offices::IDX_CO_CONTACT_PERSON_PREFIX);
    AFirstName = GetText(&TDBC_Offices::IDX_CO_CONTACT_PERSON_FIRST_NAME);
    AMiddleName = GetText(&TDBC_Offices::IDX_CO_CONTACT_PERSON_MIDDLE_NAME);
    ALastName = GetText(&TDBC_Offices::IDX_CO_CONTACT_PERSON_LAST_NAME);
    ASuffix = GetText(&TDBC_Offices::IDX_CO_CONTACT_PERSON_SUFFIX);
}

// As with SetAddress, every part is overwritten, so an omitted middle name has to be passed as
// empty and erases the stored one.
void TDBC_OfficeRecord::SetContactPerson(const QString &APrefix, const QString &AFirstName, const QString &AMiddleName,
    const QString &ALastName, const QString &ASuffix)
{
    SetText(&TDBC_Offices::IDX_CO_CONTACT_PERSON_PREFIX, APrefix);
    SetText(&TDBC_Offices::IDX_CO_CONTACT_PERSON_FIRST_NAME, AFirstName);
    SetText(&TDBC_Offices::IDX_CO_CONTACT_PERSON_MIDDLE_NAME, AMiddleName);
    SetText(&TDBC_Offices::IDX_CO_CONTACT_PERSON_LAST_NAME, ALastName);
    SetText(&TDBC_Offices::IDX_CO_CONTACT_PERSON_SUFFIX, ASuffix);
}

// Id 0 is answered before the name or the deleted flag is looked at, so a row not yet inserted
// never shows its name or the deleted marker.
QString TDBC_OfficeRecord::GetOfficeDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetOfficeID();
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new office") : QStringLiteral("New office");
    QString text = (APartOfSentence ? QStringLiteral("office #") : QStringLiteral("Office #")) + QString::number(id)
        + QStringLiteral(": \"") + GetOfficeName() + QLatin1Char('"');
    // The marker goes in front of the finished text, so it precedes the word "office" in both the
    // sentence and the stand-alone form.
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

// Works from the id alone, for callers that hold no row. The cached row, deleted or not, supplies
// the text; an id that is not in the cache, say 12, gives "Unknown office #12" so that the number
// is still visible.
QString TDBC_OfficeRecord::GetOfficeDescription(
    TDBC_Factory *ADBC_Factory, qint64 AOfficeID, bool APartOfSentence, bool AShowDeleted)
{
    if (AOfficeID == 0)
        return APartOfSentence ? QStringLiteral("new office") : QStringLiteral("New office");
    if (IDBC_CacheRecord<TDBC_OfficeRecord> office = ADBC_Factory->GetDBC<TDBC_Offices>()->GetRecordIntf(AOfficeID))
        return office->GetOfficeDescription(APartOfSentence, AShowDeleted);
    return (APartOfSentence ? QStringLiteral("unknown office #") : QStringLiteral("Unknown office #"))
        + QString::number(AOfficeID);
}

// Call it after the statement has succeeded: it reads the id from the row, which for an insert is
// known only then, and a failed write must leave no audit.
void TDBC_OfficeRecord::PostAction(TUserActionType AUserActionType, const QString &AExtraAction,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), AUserActionType, taeOffice, GetOfficeID(), ASessionMutex);
    // Sentence form without the deleted marker. After DeleteOffice the flag is already set on this
    // row, yet the audit still names it plainly, as in office #12: "Main Street".
    action->ForObject(GetOfficeDescription(true, false));
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_OfficeRecord::CreateNewOffice(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Both values are overwritten whatever the row held, so a copy of an existing or deleted
    // office can be inserted as a new live one.
    SetDeletedValue(false);
    SetIdentityValue(0); // Null: the database assigns it
    NotifyDBC_Insert(ABroadcaster);
    PostAction(uatCreate, QString(), ASessionMutex, ABroadcaster, AThread);
}

// Starts from an empty row of the controller, so the columns other than the name keep the Null
// they were created with; SetAllValuesToDefault is not called here.
qint64 TDBC_OfficeRecord::CreateNewOffice(TDBC_Factory *ADBC_Factory, const QString &AOfficeName,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<TDBC_Offices>()->CreateDatabaseRecord();
    auto &office = static_cast<TDBC_OfficeRecord &>(*row);
    office.SetOfficeName(AOfficeName);
    office.CreateNewOffice(ASessionMutex, ABroadcaster, AThread);
    // Valid only after the insert, which replaces the 0 with the id the database assigned.
    return office.GetOfficeID();
}

// Does not call ResetModified, unlike the other writes to an existing office: whatever the setters
// have marked since the last reset is what goes out. Callers change the fields first and then call
// this.
void TDBC_OfficeRecord::UpdateOffice(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatUpdate, QString(), ASessionMutex, ABroadcaster, AThread);
}

void TDBC_OfficeRecord::UpdateInOneTransaction(
    TDBC_Offices &AOffices, const std::vector<TDBC_OfficeRecord *> &ARows, void *ABroadcaster)
{
    // The query is held to the end of the function because the connection used for the transaction
    // is reached through it, and every update must run on that same connection.
    TSQL_QueryPtr query = AOffices.DBC_Factory()->CreateQuery();
    TDbConnection &connection = *query->Connection();
    // Outside the try block: if the transaction cannot be started there is nothing to roll back.
    connection.StartTransaction();
    try {
        for (TDBC_OfficeRecord *row : ARows) {
            row->UpdateTimestamps(ttUpdate);
            // Marks the change ids as this process's own, as the notifying writes do.
            row->FIsNotifying = true;
            row->ExecUpdate(*query);
            row->FIsNotifying = false;
        }
        // Inside the try block, so a failing commit takes the same path as a failing update and
        // the cache is not touched.
        connection.Commit();
    } catch (...) {
        // The failing row still has its flag set, and which row that was is not recorded, so all
        // are reset. This comes before the rollback so that the flags are restored even if the
        // rollback throws.
        for (TDBC_OfficeRecord *row : ARows)
            row->FIsNotifying = false;
        connection.Rollback();
        throw;
    }
    // Only after the commit, and before the announcements, so that the cache already holds the new
    // values when the changes are made known.
    AOffices.SyncCachedRows(ARows);
    for (TDBC_OfficeRecord *row : ARows)
        AOffices.DBC_Monitor()->FireDBCMT(
            etOffice, row->GetOfficeID(), ttUpdate, ABroadcaster, row, &AOffices, false, row->DbcmtId());
}

void TDBC_OfficeRecord::MakeDefaultForInvoicing(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (GetIsDefaultInvoice())
        return;
    TDBC_Offices &offices = Offices();
    const qint64 id = GetOfficeID();
    // The other marked offices are written through copies, so that the cache changes only after the commit.
    std::vector<std::unique_ptr<TSQL_Record>> others;
    offices.Iterate(true, [&](TDBC_OfficeRecord *ARecord, bool &) {
        if (ARecord->GetOfficeID() != id && ARecord->GetIsDefaultInvoice())
            others.push_back(ARecord->GetCopy());
    });
    // Taken before the first change, so that a failure can put back this row exactly as the caller
    // passed it. The other rows need no such copy, being copies themselves.
    const std::unique_ptr<TSQL_Record> before = GetCopy();
    // Drops the modified marks of earlier unsaved edits, so that this action writes the mark and
    // not a half-finished edit of other columns.
    ResetModified();
    SetIsDefaultInvoice(true);
    std::vector<TDBC_OfficeRecord *> rows {this};
    for (std::unique_ptr<TSQL_Record> &other : others) {
        auto *office = static_cast<TDBC_OfficeRecord *>(other.get());
        office->ResetModified();
        office->SetIsDefaultInvoice(false);
        rows.push_back(office);
    }
    // The copies in others are discarded on failure; only this row, which may be the caller's or
    // the cached one, has to be restored. The audits below are not reached then.
    try {
        UpdateInOneTransaction(offices, rows, ABroadcaster);
    } catch (...) {
        CopyFrom(*before);
        throw;
    }
    PostAction(
        uatUpdate, QStringLiteral("by making this office default for invoicing"), ASessionMutex, ABroadcaster, AThread);
    for (std::unique_ptr<TSQL_Record> &other : others) {
        const auto &office = static_cast<const TDBC_OfficeRecord &>(*other);
        if (!office.GetDeletedValue())
            office.PostAction(uatUpdate, QStringLiteral("by making this office non-default for invoicing"),
                ASessionMutex, ABroadcaster, AThread);
    }
}

void TDBC_OfficeRecord::DeleteOffice(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Clears earlier modified marks so that pending edits of other columns are not written along
    // with the deletion.
    ResetModified();
    SetDeletedValue(true);
    NotifyDBC_Delete(ABroadcaster);
    PostAction(uatDelete, QString(), ASessionMutex, ABroadcaster, AThread);
}

void TDBC_OfficeRecord::DeleteOffice(TDBC_Factory *ADBC_Factory, qint64 AOfficeID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // 0 stands for an office not yet inserted, so there is no row to delete.
    if (AOfficeID == 0)
        return;
    // The deleted flag is set on a detached copy; set on the cached row, it would show the office
    // as deleted even if the statement then failed.
    if (std::unique_ptr<TDBC_OfficeRecord> office
        = CopyOfCachedRecord<TDBC_OfficeRecord>(*ADBC_Factory->GetDBC<TDBC_Offices>(), AOfficeID))
        office->DeleteOffice(ASessionMutex, ABroadcaster, AThread);
}

// Afterwards HasQuickBooksSyncInfo is False, and since the first-sync time is Null too, the next
// UpdateQuickBooksSyncInfo starts it afresh.
void TDBC_OfficeRecord::DeleteQuickBooksSyncInfo(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    const TDBC_Offices &o = Offices();
    ResetModified();
    for (int index : {o.IDX_CO_QUICKBOOKS_COMPANY_NAME, o.IDX_CO_QUICKBOOKS_FILE_NAME,
             o.IDX_CO_QUICKBOOKS_SYNC_CREATED_TIMESTAMP_UTC, o.IDX_CO_QUICKBOOKS_SYNC_UPDATED_TIMESTAMP_UTC})
        SetValueByIndex(index, Variant::Null());
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatUpdate, QStringLiteral("by deleting the QuickBooks sync info"), ASessionMutex, ABroadcaster, AThread);
}

bool TDBC_OfficeRecord::HasQuickBooksSyncInfo() const
{
    return !GetQBFileName().isEmpty();
}

// Example: a first sync at 10:00 stores both names, sets both times to 10:00 and is audited. A
// second at 11:00 with the same names moves only the last-sync time to 11:00; the row is written,
// but no audit is posted, so routine syncs do not fill the audit trail.
void TDBC_OfficeRecord::UpdateQuickBooksSyncInfo(TDateTime AServerTimeNowUTC, const QString &AQuickBooksCompanyName,
    const QString &AQuickBooksFileName, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    const TDBC_Offices &o = Offices();
    ResetModified();
    bool changed = false;
    if (GetQBFileName() != AQuickBooksFileName) {
        SetQBFileName(AQuickBooksFileName);
        changed = true;
    }
    if (GetQBCompanyName() != AQuickBooksCompanyName) {
        SetQBCompanyName(AQuickBooksCompanyName);
        changed = true;
    }
    // A Null time reads as 0, which marks an office that has not been synced yet; an existing
    // first-sync time is left alone.
    if (GetDateTimeOrZeroByIndex(o.IDX_CO_QUICKBOOKS_SYNC_CREATED_TIMESTAMP_UTC) == 0)
        SetValueByIndex(o.IDX_CO_QUICKBOOKS_SYNC_CREATED_TIMESTAMP_UTC, Variant::FromDateTime(AServerTimeNowUTC));
    SetValueByIndex(o.IDX_CO_QUICKBOOKS_SYNC_UPDATED_TIMESTAMP_UTC, Variant::FromDateTime(AServerTimeNowUTC));
    NotifyDBC_Update(ABroadcaster);
    if (changed)
        PostAction(uatUpdate,
            QStringLiteral("by updating the QuickBooks sync info for Company Name \"%1\", File Name \"%2\"")
                .arg(AQuickBooksCompanyName, AQuickBooksFileName),
            ASessionMutex, ABroadcaster, AThread);
}

// ---- Controller

TDBC_Offices::TDBC_Offices(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(
        ADBC_Factory, etOffice, QStringLiteral("TT_COMPANIES"), QStringLiteral("CO_ID"), QStringLiteral("CO_DELETED"))
{ }

// Positions return to -1, the value that SetAllValuesToDefault takes as "column not present".
// Without this, change-log positions from an earlier schema would still look valid.
void TDBC_Offices::Clear()
{
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    IDX_CO_ID = -1;
    IDX_CO_DELETED = -1;
    for (const TOfficeColumn &column : kOfficeColumns)
        this->*column.Index = -1;
    for (const TOfficeColumn &column : kOfficeChangeLogColumns)
        this->*column.Index = -1;
}

// Polling reads the change log, which the table supports only from this version on, and it starts
// after the base load has been called.
void TDBC_Offices::Load()
{
    TDBC_CacheBase::Load();
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_Offices::CreateDatabaseRecord()
{
    // Building a row touches the shared positions, so concurrent calls and Clear are kept apart.
    // The mutex is not recursive: nothing called while it is held may create another office row or
    // call Clear.
    std::lock_guard guard(FColumnsLock);
    const bool tracked = TablesVersionDB() >= kPollingTablesVersion;
    // The 2 stands for the identity and the deleted flag, which the constructor takes itself. That
    // gives 2 + 30 = 32 fields below schema 204 and 35 from it on; the number must match the
    // AddField calls that follow.
    const int count = 2 + int(std::size(kOfficeColumns)) + (tracked ? int(std::size(kOfficeChangeLogColumns)) : 0);
    auto record = std::make_unique<TDBC_OfficeRecord>(this, QStringLiteral("TT_COMPANIES"), QStringLiteral("CO_ID"), 0,
        IDX_CO_ID, QStringLiteral("CO_DELETED"), false, IDX_CO_DELETED, count);
    for (const TOfficeColumn &column : kOfficeColumns)
        record->AddField(QLatin1String(column.Name), column.Type, Variant::Null(), this->*column.Index);
    if (tracked) {
        for (const TOfficeColumn &column : kOfficeChangeLogColumns)
            record->AddField(QLatin1String(column.Name), column.Type, Variant::Null(), this->*column.Index);
        // Must follow the loop, because the positions handed over here are those of the fields
        // just added.
        record->SetTimestampFields(
            IDX_CO_CREATED_TIMESTAMP_UTC, IDX_CO_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_CO_DBCMT_ID);
    }
    return record;
}

IDBC_CacheRecord<TDBC_OfficeRecord> TDBC_Offices::GetRecordIntf(qint64 AOfficeID) const
{
    return GetRecordHolder<TDBC_OfficeRecord>(AOfficeID);
}

// The handler sees deleted offices too and has to filter them itself. The result tells whether the
// handler stopped the scan, which HasOffices and GetDefaultInvoiceOfficeID use as their answer.
bool TDBC_Offices::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Without the wait, a table still loading would look empty or incomplete.
    WaitForLoadedRecords();
    // Keep the base class qualification: a lambda that takes a TSQL_Record * also fits
    // TIterateHandler, because an office pointer converts to it, so a plain call could pick this
    // very overload.
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        if (auto *office = dynamic_cast<TDBC_OfficeRecord *>(ARecord))
            AIterateHandler(office, AStop);
    });
}

void TDBC_Offices::ForEach(TSQL_Table::TRecordFilter ARecordFilter, const TForEachHandler &AForEachHandler)
{
    WaitForLoadedRecords();
    TDBC_CacheBase::ForEach(ARecordFilter, [&AForEachHandler](TSQL_Record *ARecord, int AIndex, int ACount) {
        if (auto *office = dynamic_cast<TDBC_OfficeRecord *>(ARecord))
            AForEachHandler(office, AIndex, ACount);
    });
}

// Stops at the first live office, so the scan's "stopped" result is the answer; an empty table or
// one with only deleted offices runs to the end and gives False.
bool TDBC_Offices::HasOffices()
{
    return Iterate(true, [](TDBC_OfficeRecord *ARecord, bool &AStop) { AStop = !ARecord->GetDeletedValue(); });
}

QString TDBC_Offices::GetOfficeNameOrEmpty(qint64 AOfficeID)
{
    if (AOfficeID == 0)
        return QString();
    if (IDBC_CacheRecord<TDBC_OfficeRecord> office = GetRecordIntf(AOfficeID))
        return office->GetOfficeName();
    return QString();
}

qint64 TDBC_Offices::GetOfficeIDByQBFilename(const QString &AQBFileName)
{
    // An office without QuickBooks data reads its file name as empty, so an empty argument would
    // otherwise match the first such office.
    if (Trim(AQBFileName).isEmpty())
        return 0;
    qint64 result = 0;
    Iterate(true, [&](TDBC_OfficeRecord *ARecord, bool &AStop) {
        if (!ARecord->GetDeletedValue() && SameTextFast(ARecord->GetQBFileName(), AQBFileName)) {
            result = ARecord->GetOfficeID();
            AStop = true;
        }
    });
    return result;
}

bool TDBC_Offices::HasDuplicateOfficeName(qint64 AIgnoreID, const QString &AOfficeName, bool &AIsDeleted)
{
    WaitForLoadedRecords();
    return HasDuplicateCachedName<TDBC_OfficeRecord>(*this, AIgnoreID, AOfficeName, AIsDeleted,
        [](const TDBC_OfficeRecord &ARecord) { return ARecord.GetOfficeName(); });
}

// Two scans. The first looks for a marked live office. The second runs only without one and
// accepts an office just when it is the single live one: with live offices 4 and 7 it notes 4,
// stops at 7 and returns 0; with only 4 it reaches the end and returns 4.
qint64 TDBC_Offices::GetDefaultInvoiceOfficeID()
{
    qint64 result = 0;
    if (Iterate(true, [&](TDBC_OfficeRecord *ARecord, bool &AStop) {
            if (!ARecord->GetDeletedValue() && ARecord->GetIsDefaultInvoice()) {
                result = ARecord->GetOfficeID();
                AStop = true;
            }
        }))
        return result;
    result = 0;
    const bool several = Iterate(true, [&](TDBC_OfficeRecord *ARecord, bool &AStop) {
        if (ARecord->GetDeletedValue())
            return;
        if (result != 0)
            AStop = true;
        else
            result = ARecord->GetOfficeID();
    });
    // Stopping means a second live office was met, so result holds merely the first of several and
    // must not be returned as a default. With no live office it is still 0.
    return several ? 0 : result;
}

void TDBC_Offices::SyncCachedRows(const std::vector<TDBC_OfficeRecord *> &ARows)
{
    // Held over the whole loop, so that other users of the table lock do not see the mark moved on
    // one office but not yet on the other.
    TSQL_TableLock lock(FRecords);
    for (TDBC_OfficeRecord *row : ARows) {
        // The row is itself the cached one and already has the new values; only detached copies
        // need their changes carried over.
        if (row->SQL_Table() == &FRecords)
            continue;
        // A row whose id is no longer in the cache is passed over; its change is in the database
        // already.
        if (TSQL_Record *cached = FRecords.FindRecordByEntityID(row->GetOfficeID()))
            cached->SyncModifiedFieldsFrom(*row);
    }
}

} // namespace bcv
