// The cached controller of the client table TT_CUSTOMERS: every client in memory, kept current from the
// change log, with the look-ups, counts, value lists, portal log-in match and folder mappings the rest of
// the system asks of clients.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "foundation/containers/StdRecordList.h"
#include "foundation/core/Currency.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "records/clients/ClassEmailRecipients.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TSQL_Query;
class TStdUniqueIdList;

/// Declares the columns of a TT_CUSTOMERS row (after its identity and deleted flag) as the database at
/// ATablesVersion has them, filling AIndexes: the referral invoice columns from 179, the change-id column
/// from 196, and below 192 the office field read and written as column "CO_ID". Then names the time-stamp
/// columns (server UTC) and the change-id column. The row must be a fresh TDBC_Record with no other field.
void DeclareCustomerColumns(TDBC_Record &ARecord, int ATablesVersion, TCustomerColumnIndexes &AIndexes);

/// One per factory (TDBC_Factory::GetDBC<TDBC_Customers>). Cached from schema 176; follows the change log
/// from schema 196. Load, Clear: the factory's thread. Look-ups: any thread; each waits for the load and
/// raises what the cache's wait raises. Iteration handlers run under the table lock. Not copyable.
class TDBC_Customers : public TDBC_CacheBase, public TCustomerColumnIndexes
{
public:
    enum TCustomerPersonType { cptUnknown = 0, cptTaxpayer = 1, cptSpouse = 2 };
    using TIterateHandler = std::function<void(TDBC_CustomerRecord *ARecord, bool &AStop)>;
    /// Gets the stored portal password of a candidate row; true when it accepts it.
    using TPasswordCheckProc = std::function<bool(const QString &APassword)>;

    /// The schema version from which the office column has its current name, and the change-id column.
    static constexpr int kOfficeColumnRenameVersion = 192;
    static constexpr int kPollingTablesVersion = 196;
    static constexpr int kReferralInvoiceVersion = 179;

    explicit TDBC_Customers(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    /// A new TDBC_CustomerRecord (owned by the caller) with the columns the open database has.
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    // ---- Look-ups; id 0 or below means no client.

    /// The cached client, or an empty holder.
    IDBC_CacheRecord<TDBC_CustomerRecord> GetRecordIntf(qint64 ACustomerID) const;
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);

    int GetCustomerCountByOffice(qint64 AOfficeID);
    int GetCustomerCountByUser(qint64 AUserID);
    int GetCustomerCountByReferral(qint64 ACustomerID);
    QString GetCustomerReturnType(qint64 ACustomerID) const;
    /// The stored portal password; for the remote API's log-in only, never shown or logged.
    QString GetCustomerWebPassword(qint64 ACustomerID) const;
    qint64 GetCustomerOfficeID(qint64 ACustomerID) const;
    qint64 GetCustomerRepresentativeID(qint64 ACustomerID) const;
    qint64 GetPrimaryCustomerID(qint64 ACustomerID) const;
    /// The decimal ids of the clients whose primary client is ACustomerID, deleted ones included, in
    /// cache order; empty for 0 or below.
    QStringList GetSecondaryCustomerIDs(qint64 ACustomerID);
    /// Whether a client that is not deleted names ACustomerID as its primary client.
    bool HasSecondaryCustomers(qint64 ACustomerID);
    /// The trimmed, non-empty values of the live clients, each once (case-sensitive), in no kept order.
    std::unique_ptr<TStdUniqueStringList> GetFilingStatusList();
    std::unique_ptr<TStdUniqueStringList> GetEntityTypeList();
    std::unique_ptr<TStdUniqueStringList> GetNeighborhoodList();
    std::unique_ptr<TStdUniqueStringList> GetReturnTypeList();
    /// False (and zero values) for 0 or a client not cached.
    bool GetReferralInfo(qint64 ACustomerID, qint64 &AReferralBy, Currency &AReferralCredit, TDateTime &AReferralDate,
        QString &AReferralComments) const;
    /// The sum over the listed services of the clients (deleted ones included) whose tag set holds the
    /// service's tag.
    int GetCustomerServicesProvidedCount(const TStdUniqueIdList &AServicesProvidedIdList);

    // ---- Names and e-mail (by id; a client not cached gives the texts of an unknown client)

    /// "Client #" + id for a client not cached.
    QString GetConsolidatedName(qint64 ACustomerID) const;
    /// "Client #" + id for a client not cached.
    QString GetCustomerFolderName(qint64 ACustomerID) const;
    /// rcpNone and an empty text for 0 or a client not cached.
    void GetCustomerEmailRecipientsForCustomer(
        qint64 ACustomerID, TEmailRecipients &AEmailRecipients, QString &AEmailText) const;
    /// The document's client read from TT_DOCS (any failure: no client), then as above.
    void GetCustomerEmailRecipientsForDocument(
        qint64 ADocID, qint64 &ACustomerID, TEmailRecipients &AEmailRecipients, QString &AEmailText) const;
    bool CanEmailToCustomer(qint64 ACustomerID) const;
    bool CanEmailToCustomer(qint64 ACustomerID, TEmailRecipients AEmailRecipients) const;
    /// The factory's descriptor of etCustomer: the client's description, "Client #" + id when not cached.
    static QString GetCustomerDescription(
        TDBC_Factory *ADBC_Factory, qint64 ACustomerID, bool APartOfSentence, bool AShowDeleted);

    // ---- Client-portal log-in match (the remote API). Runs on the calling thread on AQueryOrNil or a
    // query of its own; raises what the statement raises. The password stays in its stored form.

    /// The one live client whose taxpayer's or spouse's e-mail equals the login (lower-cased, trimmed)
    /// and whose security code equals that person's last four SSN characters or the EIN's; 0 with an
    /// empty password and cptUnknown when none or more than one client matches. With APasswordCheckProc
    /// only clients with a portal password it accepts are candidates.
    qint64 SOA_MatchCustomer(TSQL_Query *AQueryOrNil, const QString &ALogin, const QString &ASecurityCode,
        QString &APassword, TCustomerPersonType &ACustomerPersonType, const TPasswordCheckProc &APasswordCheckProc);
    qint64 SOA_GetCustomerPassword(TSQL_Query *AQueryOrNil, const QString &ALogin, const QString &ASecurityCode,
        QString &APassword, const TPasswordCheckProc &APasswordCheckProc);

    // ---- Document-sync folder mapping: direct statements on the calling thread, without change
    // notification or audit record; errors pass to the caller.

    void CreateFolderMapping(qint64 ACustomerID, const QString &ATargetFolderName);
    void ClearFolderMappingForCustomer(qint64 ACustomerID);
    /// Clears the mapping of every client (deleted ones included) mapped to the folder (trimmed, case
    /// ignored), in batches of 50 (the last up to 74) per statement.
    void ClearFolderMappingForFolder(const QString &ATargetFolderName);
    /// "CO_ID" below schema 192, else "CUSTOMER_SERVICED_BY_OFFICE_ID".
    QString FN_CUSTOMER_SERVICED_BY_OFFICE_ID() const;

    // ---- Office-wide writes, on the given worker (or forked row by row as the row writes do).

    void DeleteQuickBooksSyncInfoForOffice(qint64 AOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    void DeleteServicedByOffice(qint64 AOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);

private:
    std::unique_ptr<TStdUniqueStringList> GetValueList(int TCustomerColumnIndexes::*AColumn);
    int CountLive(const std::function<bool(TDBC_CustomerRecord *ARecord)> &APredicate);

    // Guards the column indexes between a clear and a declaration on another thread.
    mutable std::mutex FColumnsLock;
    int FIdentityIndex = -1;
    int FDeletedIndex = -1;
};

} // namespace bcv
