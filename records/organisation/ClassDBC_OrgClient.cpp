/*
 * Keeps the client rows of the organisation model: declares their columns, reads and writes them,
 * and searches them in memory. One column table drives both CreateDatabaseRecord, which fixes the
 * controller's index fields, and Clear, which resets them, so a row must have been created before
 * an index is of use. Add and Update pass through the same SetClientValues and differ only in how
 * the row is obtained and which notification follows. The searches walk the cached rows with
 * Iterate and send no SQL of their own.
 */
#include "records/organisation/ClassDBC_OrgClient.h"

#include "foundation/core/Exception.h"

namespace bcv {

namespace {

using C = TDBC_OrgClient;
// Must stay above the table: objects at namespace scope in one source file are initialised in the
// order of their definitions, and the table's initialisers use this value.
const Variant Null = Variant::Null();

// The row after ID and IS_DELETED, in declaration order. The three flags the table declares NOT NULL start
// False, as the table's defaults do: a Null there would refuse every insert.
const TWF_CachedColumn<C> kClientColumns[] = {
    {"LEGACY_CUSTOMER_ID", ftLargeint, Null, &C::IDX_LEGACY_CUSTOMER_ID, 0},
    {"CUSTOMER_QUICKBOOKS_LIST_ID", ftWideString, Null, &C::IDX_CUSTOMER_QUICKBOOKS_LIST_ID, 0},
    {"CUSTOMER_QUICKBOOKS_SYNC_STATUS", ftBoolean, Variant(false), &C::IDX_CUSTOMER_QUICKBOOKS_SYNC_STATUS, 0},
    {"CUSTOMER_QUICKBOOKS_SYNC_DIRECTION", ftInteger, Variant(qint32(0)), &C::IDX_CUSTOMER_QUICKBOOKS_SYNC_DIRECTION,
        0},
    {"CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC", ftDateTime, Null, &C::IDX_CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC, 0},
    {"CUSTOMER_SYNC_FOLDER_NAME", ftWideString, Null, &C::IDX_CUSTOMER_SYNC_FOLDER_NAME, 0},
    {"CUSTOMER_CODE", ftWideString, Null, &C::IDX_CUSTOMER_CODE, 0},
    {"CUSTOMER_NOTES_RTF", ftBlob, Null, &C::IDX_CUSTOMER_NOTES_RTF, 0},
    {"CUSTOMER_NOTES", ftWideString, Null, &C::IDX_CUSTOMER_NOTES, 0},
    {"CUSTOMER_SERVICED_BY_USER_ID", ftLargeint, Null, &C::IDX_CUSTOMER_SERVICED_BY_USER_ID, 0},
    {"CUSTOMER_SERVICES_PROVIDED", ftString, Null, &C::IDX_CUSTOMER_SERVICES_PROVIDED, 0},
    {"CUSTOMER_XLS_IMPORT_TIMESTAMP", ftDateTime, Null, &C::IDX_CUSTOMER_XLS_IMPORT_TIMESTAMP, 0},
    {"CUSTOMER_XLS_IMPORT_SESSION_GUID", ftFixedWideChar, Null, &C::IDX_CUSTOMER_XLS_IMPORT_SESSION_GUID, 0},
    {"OFFICE_ID", ftLargeint, Null, &C::IDX_OFFICE_ID, 0},
    {"WEB_PASSWORD", ftWideString, Null, &C::IDX_WEB_PASSWORD, 0},
    {"WEB_APPOINTMENT", ftWideString, Null, &C::IDX_WEB_APPOINTMENT, 0},
    {"WEB_APPOINTMENT_CONFIRMATION", ftWideString, Null, &C::IDX_WEB_APPOINTMENT_CONFIRMATION, 0},
    {"WEB_APPOINTMENT_PHONE", ftWideString, Null, &C::IDX_WEB_APPOINTMENT_PHONE, 0},
    {"WEB_APPOINTMENT_IS_PHONE", ftBoolean, Variant(false), &C::IDX_WEB_APPOINTMENT_IS_PHONE, 0},
    {"REFERRAL_CREDIT", ftCurrency, Null, &C::IDX_REFERRAL_CREDIT, 0},
    {"REFERRAL_BY", ftLargeint, Null, &C::IDX_REFERRAL_BY, 0},
    {"REFERRAL_ON", ftDateTime, Null, &C::IDX_REFERRAL_ON, 0},
    {"REFERRAL_COMMENTS", ftWideString, Null, &C::IDX_REFERRAL_COMMENTS, 0},
    {"REFERRAL_STATUS", ftInteger, Null, &C::IDX_REFERRAL_STATUS, 0},
    {"REFERRAL_APPLIED", ftDateTime, Null, &C::IDX_REFERRAL_APPLIED, 0},
    {"CUSTOMER_MSCRM_SYNC_STATUS", ftBoolean, Variant(false), &C::IDX_CUSTOMER_MSCRM_SYNC_STATUS, 0},
    {"CUSTOMER_MSCRM_SYNC_DIRECTION", ftInteger, Null, &C::IDX_CUSTOMER_MSCRM_SYNC_DIRECTION, 0},
    {"CUSTOMER_MSCRM_SYNC_TIMESTAMP_UTC", ftDateTime, Null, &C::IDX_CUSTOMER_MSCRM_SYNC_TIMESTAMP_UTC, 0},
    {"CUSTOMER_MSCRM_LIST_ID", ftWideString, Null, &C::IDX_CUSTOMER_MSCRM_LIST_ID, 0},
    {"NEIGHBORHOOD", ftWideString, Null, &C::IDX_NEIGHBORHOOD, 0},
    {"PRIMARY_CUSTOMER_ID", ftLargeint, Null, &C::IDX_PRIMARY_CUSTOMER_ID, 0},
    {"CREATED_TIMESTAMP_UTC", ftDateTime, Null, &C::IDX_CREATED_TIMESTAMP_UTC, 0},
    {"UPDATED_TIMESTAMP_UTC", ftDateTime, Null, &C::IDX_UPDATED_TIMESTAMP_UTC, 0},
    {"IS_ACTIVE", ftBoolean, Variant(false), &C::IDX_IS_ACTIVE, 0},
    {"CUSTOMER_PROSPECT", ftBoolean, Variant(false), &C::IDX_IS_PROSPECT, 0},
};

} // namespace

// Copies through the concrete class, so the result can still be cast to TDBC_OrgClientRecord.
std::unique_ptr<TSQL_Record> TDBC_OrgClientRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgClientRecord>(*this);
}

// Contact rows refer to their owner by this same pair. The kind keeps equal numbers of different
// entity tables apart: client 7 is (7, ekClient).
TDBC_OrgEntityInfo TDBC_OrgClientRecord::GetEntityInfo() const
{
    return TDBC_OrgEntityInfo::Create(GetIdentityValue(), ekClient);
}

bool TDBC_OrgClientRecord::IsActive() const
{
    // Column positions live in the controller, not in the row. The cast is unchecked, so the row
    // must have been created by a TDBC_OrgClient.
    return GetBoolOrFalseByIndex(static_cast<const TDBC_OrgClient *>(FParentDBC)->IDX_IS_ACTIVE);
}

TDBC_OrgClient::TDBC_OrgClient(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgCacheBase(ADBC_Factory, etOrgClient, QStringLiteral("ORG_CLIENTS"))
{ }

void TDBC_OrgClient::Clear()
{
    // The same table has to be given here as in CreateDatabaseRecord, otherwise some index fields
    // would keep positions of rows that are gone.
    ClearOrgColumns(*this, kClientColumns);
}

std::unique_ptr<TDBC_Record> TDBC_OrgClient::CreateDatabaseRecord()
{
    // The field count follows from the table: its 35 columns plus ID and IS_DELETED make 37. A
    // column added to the table is therefore declared and counted without a change here.
    return NewOrgRecord<TDBC_OrgClientRecord>(*this, kClientColumns);
}

// Writes the complete set of values, with no test for what the caller left untouched: a member of
// AValues still at its default replaces what the row held. Columns without a member there, such as
// LEGACY_CUSTOMER_ID, the notes and the synchronisation columns, are not touched, so a new row
// keeps their initial values from the table.
void TDBC_OrgClient::SetClientValues(TDBC_OrgClientRecord &ARecord, const TClientValues &AValues) const
{
    // IsDeleted defaults to False, so an Update of a deleted client brings it back unless the
    // caller sets the member.
    ARecord.SetDeletedValue(AValues.IsDeleted);
    ARecord.SetValueByIndex(IDX_IS_ACTIVE, Variant(AValues.IsActive));
    ARecord.SetValueByIndex(IDX_IS_PROSPECT, Variant(AValues.IsProspect));
    ARecord.SetStringByIndex(IDX_CUSTOMER_CODE, AValues.CustomerCode);
    ARecord.SetStringByIndex(IDX_NEIGHBORHOOD, AValues.Neighborhood);
    ARecord.SetIdOrZeroByIndex(IDX_OFFICE_ID, AValues.ServicedByOfficeID);
    ARecord.SetIdOrZeroByIndex(IDX_CUSTOMER_SERVICED_BY_USER_ID, AValues.ServicedByUserID);
    ARecord.SetStringByIndex(IDX_CUSTOMER_SERVICES_PROVIDED, AValues.ServicesProvided);
    ARecord.SetStringByIndex(IDX_WEB_PASSWORD, AValues.WebPassword);
    ARecord.SetIdOrZeroByIndex(IDX_PRIMARY_CUSTOMER_ID, AValues.PrimaryID);
    ARecord.SetIntegerOrZeroByIndex(IDX_REFERRAL_STATUS, AValues.ReferralsStatus);
    ARecord.SetIdOrZeroByIndex(IDX_REFERRAL_BY, AValues.ReferralsReferredByID);
    ARecord.SetDateTimeOrZeroByIndex(IDX_REFERRAL_ON, AValues.ReferralsReferredOn);
    ARecord.SetDateTimeOrZeroByIndex(IDX_REFERRAL_APPLIED, AValues.ReferralsAppliedOn);
    // Counted in ten-thousandths, a credit of 12.5 is stored as 125000; a credit of 0 is stored as
    // 0, not as Null.
    ARecord.SetMoneyByIndex(IDX_REFERRAL_CREDIT, AValues.ReferralsCredit);
    ARecord.SetStringByIndex(IDX_REFERRAL_COMMENTS, AValues.ReferralsComments);
}

std::unique_ptr<TDBC_OrgClientRecord> TDBC_OrgClient::Add(const TClientValues &AValues)
{
    std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
    // CreateDatabaseRecord answers the base type but builds a TDBC_OrgClientRecord, which makes
    // the static cast valid. Ownership moves straight into the new pointer, so a failing insert
    // below still frees the row.
    auto record = std::unique_ptr<TDBC_OrgClientRecord>(static_cast<TDBC_OrgClientRecord *>(row.release()));
    SetClientValues(*record, AValues);
    record->NotifyDBC_Insert(this);
    return record;
}

void TDBC_OrgClient::Update(TDBC_OrgClientRecord &ACustomer, const TClientValues &AValues)
{
    // Has to come before the values are set; afterwards it would wipe the modified marks they have
    // just left for the update.
    ACustomer.ResetModified();
    SetClientValues(ACustomer, AValues);
    ACustomer.NotifyDBC_Update(this);
}

IDBC_CacheRecord<TDBC_OrgClientRecord> TDBC_OrgClient::GetByClientID(qint64 AClientID) const
{
    // Returns at once while the cache is still loading. An empty holder thus means either "not
    // loaded yet" or "no such id", and a caller who needs to tell them apart must ask
    // IsLoadingComplete itself.
    if (!IsLoadingComplete())
        return {};
    return GetRecordHolder<TDBC_OrgClientRecord>(AClientID);
}

// A linear walk that ends at the first match. Unlike CollectClientIDs it does not test the deleted
// mark, so a deleted client can be the answer. An argument of 0 matches the first row without a
// legacy id, which includes rows made by Add.
qint64 TDBC_OrgClient::GetClientIDForLegacyCustomerID(qint64 ALegacyCustomerID)
{
    qint64 found = 0;
    const bool stopped = Iterate(true, [&](TSQL_Record *ARecord, bool &AStop) {
        if (ARecord->GetIdOrZeroByIndex(IDX_LEGACY_CUSTOMER_ID) == ALegacyCustomerID) {
            found = ARecord->GetIdentityValue();
            AStop = true;
        }
    });
    // Success is judged by the early stop, not by the value of found, so the initial 0 is never
    // returned as if it were a match.
    if (!stopped)
        throw Exception(QStringLiteral("Legacy CustomerID %1 not found").arg(ALegacyCustomerID));
    return found;
}

// Shared by both list queries; AIndex chooses the column that is compared. If clients 11 and 12
// both hold 5 in that column and 12 is deleted, a call with 5 leaves just 11 in the list. Since
// Null reads 0, a call with 0 collects the live clients that have no reference at all.
void TDBC_OrgClient::CollectClientIDs(TStdUniqueIdList &AIDs, int AIndex, qint64 ACustomerID)
{
    AIDs.Clear();
    Iterate(true, [&](TSQL_Record *ARecord, bool &) {
        if (ARecord->GetIdOrZeroByIndex(AIndex) == ACustomerID && !ARecord->GetDeletedValue())
            AIDs.TryAdd(ARecord->GetIdentityValue());
    });
}

void TDBC_OrgClient::GetClientIDsByPrimaryID(TStdUniqueIdList &AIDs, qint64 ACustomerID)
{
    // The primary client itself is not added, unless its own row names it as primary.
    CollectClientIDs(AIDs, IDX_PRIMARY_CUSTOMER_ID, ACustomerID);
}

void TDBC_OrgClient::GetClientIDsByReferralID(TStdUniqueIdList &AIDs, qint64 ACustomerID)
{
    // REFERRAL_BY holds the referring client, written from ReferralsReferredByID; the ids
    // collected are those of the referred clients.
    CollectClientIDs(AIDs, IDX_REFERRAL_BY, ACustomerID);
}

} // namespace bcv
