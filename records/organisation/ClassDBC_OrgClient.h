// Organisation clients (ORG_CLIENTS): the client of the office in the organisation model, to which
// persons and companies are linked and contacts hang.
#pragma once

#include "datacache/ClassDBC_OrgEntityKind.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Currency.h"
#include "records/organisation/ClassDBC_OrgCacheBase.h"

namespace bcv {

/// One client row. One thread at a time.
class TDBC_OrgClientRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    /// The row's id (Null reads 0) with ekClient.
    TDBC_OrgEntityInfo GetEntityInfo() const;
    bool IsDeleted() const { return GetDeletedValue(); }
    /// IS_ACTIVE set (Null reads False).
    bool IsActive() const;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_OrgClient>). Writes run their SQL on the calling thread,
/// with the controller as the change's originator, and post no audit record; a failed write passes on.
class TDBC_OrgClient : public TDBC_OrgCacheBase
{
public:
    /// The values Add and Update write.
    struct TClientValues {
        bool IsDeleted = false;
        bool IsActive = false;
        bool IsProspect = false;
        QString CustomerCode;
        QString Neighborhood;
        qint64 ServicedByOfficeID = 0;
        qint64 ServicedByUserID = 0;
        QString ServicesProvided;
        QString WebPassword;
        qint64 PrimaryID = 0;
        qint32 ReferralsStatus = 0;
        qint64 ReferralsReferredByID = 0;
        TDateTime ReferralsReferredOn = 0;
        TDateTime ReferralsAppliedOn = 0;
        /// Stored, 0 included, in the bigint column as ten-thousandths (the driver's form of every currency
        /// column from schema 97 on), so four decimals survive.
        Currency ReferralsCredit;
        QString ReferralsComments;
    };

    explicit TDBC_OrgClient(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// Inserts a client with the values; the caller owns the returned row, whose ID is the new identity.
    std::unique_ptr<TDBC_OrgClientRecord> Add(const TClientValues &AValues);
    /// Rewrites the row's values (modified flags cleared first).
    void Update(TDBC_OrgClientRecord &ACustomer, const TClientValues &AValues);

    /// The cached client of the id, or an empty holder; does not wait for the load.
    IDBC_CacheRecord<TDBC_OrgClientRecord> GetByClientID(qint64 AClientID) const;
    /// The ID of the first cached row (table order) whose LEGACY_CUSTOMER_ID (Null reads 0) equals the
    /// argument. Raises "Legacy CustomerID N not found" when none does.
    qint64 GetClientIDForLegacyCustomerID(qint64 ALegacyCustomerID);
    /// Replaces the list with the live secondary accounts of a primary client, respectively the live
    /// clients a client referred (a Null deleted flag counts as live).
    void GetClientIDsByPrimaryID(TStdUniqueIdList &AIDs, qint64 ACustomerID);
    void GetClientIDsByReferralID(TStdUniqueIdList &AIDs, qint64 ACustomerID);

    int IDX_LEGACY_CUSTOMER_ID = -1;
    int IDX_CUSTOMER_QUICKBOOKS_LIST_ID = -1;
    int IDX_CUSTOMER_QUICKBOOKS_SYNC_STATUS = -1;
    int IDX_CUSTOMER_QUICKBOOKS_SYNC_DIRECTION = -1;
    int IDX_CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC = -1;
    int IDX_CUSTOMER_SYNC_FOLDER_NAME = -1;
    int IDX_CUSTOMER_CODE = -1;
    int IDX_CUSTOMER_NOTES_RTF = -1;
    int IDX_CUSTOMER_NOTES = -1;
    int IDX_CUSTOMER_SERVICED_BY_USER_ID = -1;
    int IDX_CUSTOMER_SERVICES_PROVIDED = -1;
    int IDX_CUSTOMER_XLS_IMPORT_TIMESTAMP = -1;
    int IDX_CUSTOMER_XLS_IMPORT_SESSION_GUID = -1;
    int IDX_OFFICE_ID = -1;
    int IDX_WEB_PASSWORD = -1;
    int IDX_WEB_APPOINTMENT = -1;
    int IDX_WEB_APPOINTMENT_CONFIRMATION = -1;
    int IDX_WEB_APPOINTMENT_PHONE = -1;
    int IDX_WEB_APPOINTMENT_IS_PHONE = -1;
    int IDX_REFERRAL_CREDIT = -1;
    int IDX_REFERRAL_BY = -1;
    int IDX_REFERRAL_ON = -1;
    int IDX_REFERRAL_COMMENTS = -1;
    int IDX_REFERRAL_STATUS = -1;
    int IDX_REFERRAL_APPLIED = -1;
    int IDX_CUSTOMER_MSCRM_SYNC_STATUS = -1;
    int IDX_CUSTOMER_MSCRM_SYNC_DIRECTION = -1;
    int IDX_CUSTOMER_MSCRM_SYNC_TIMESTAMP_UTC = -1;
    int IDX_CUSTOMER_MSCRM_LIST_ID = -1;
    int IDX_NEIGHBORHOOD = -1;
    int IDX_PRIMARY_CUSTOMER_ID = -1;
    int IDX_IS_ACTIVE = -1;
    int IDX_IS_PROSPECT = -1;

private:
    void SetClientValues(TDBC_OrgClientRecord &ARecord, const TClientValues &AValues) const;
    void CollectClientIDs(TStdUniqueIdList &AIDs, int AIndex, qint64 ACustomerID);
};

} // namespace bcv
