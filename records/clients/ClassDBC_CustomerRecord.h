// One client of TT_CUSTOMERS: its typed accessors, the texts by which it is named everywhere, its e-mail
// recipients, and its audited writes; and the uncached table of such rows.
#pragma once

#include "datacache/ClassCustomerStatus.h"
#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/ClassReferralStatus.h"
#include "foundation/core/Currency.h"
#include "records/clients/ClassEmailRecipients.h"
#include "records/clients/CustomerColumns.h"
#include "records/clients/RecordWrites.h"
#include "records/clients/RichTextMacros.h"
#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TDBC_Customers;
class TDBC_Factory;
class TSQL_Fields;
class TSQL_Query;
class TDBC_UserActionRecord;

/// A client row. Accessors reach their column through the parent controller's index fields (always a
/// TDBC_Customers); a column the open database lacks reads as empty or 0. NULL text reads as empty, NULL
/// ids as 0.
///
/// Writes: the instance forms reset the modified flags, set their fields, write on the calling thread
/// (a failure passes on and nothing is audited) and then post their audit record with ABroadcaster and
/// AThread. The class forms do nothing for id 0; without AThread they fork onto the client controller's
/// pool and return at once (a failure goes to the thread error hook and to AOnFailed); with a thread they
/// read a fresh row by id and run the instance form on it. One thread at a time. Not copyable: GetCopy.
class TDBC_CustomerRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    using TDBC_CacheRecord::ExecDelete;
    /// The soft delete of a client: the deleted flag set and the active flag cleared in one UPDATE.
    qint32 ExecDelete(TSQL_Query &AQuery) override;

    // ---- Accessors

    qint64 GetCustomerID() const { return GetIdentityValue(); }
    // The plain accessors of the column list (CustomerColumns.h): GetCustomerCompany, GetTPFirstName, ...,
    // GetCustomerOfficeID and SetCustomerOfficeID (Null for 0), GetCustomerServicesProvided and
    // SetCustomerServicesProvided (trimmed; Null when empty), GetReferralCredit (raises "Variant is not of
    // type currency in GetVarNullOrZeroCurrency: VarType=…" for a value that is neither Null, a number nor
    // 0). A column the open database lacks reads as empty or 0: GetReferralInvoiceID below schema 179.
    BCV_CUSTOMER_COLUMNS(BCV_COLUMN_ACCESSOR_DECL)
    /// Null reads rsNotReferred; a stored value outside 0 to 3 raises the status's own error.
    TReferralStatus GetReferralStatus() const;
    bool GetCustomerActive() const;
    TCustomerStatus GetCustomerStatus() const;
    bool HasQuickBooksSyncInfo() const;

    // ---- Names (the row's own columns)

    QString GetConsolidatedName() const;
    QString GetCustomerDescription(bool APartOfSentence, bool ADeleted) const;
    QString GetTaxpayerName() const;
    QString GetSpouseName() const;
    QString GetShortTPName() const;
    QString GetShortSPName() const;
    /// The trimmed named columns (an empty name: none): "first last", the one present, or "Client".
    QString GetCustomerFirstAndLastName(const QString &AFirstNameField, const QString &ALastNameField) const;
    QString GetCustomerAddress(const QString &ADelimiter) const;
    QString GetCustomerEmailText(TEmailRecipients AEmailRecipients) const;
    /// Unless AIgnoreEmailListType, an address whose send permission is 2 or more is left out.
    void GetCustomerEmailRecipients(
        TEmailRecipients &AEmailRecipients, QString &AEmailText, bool AIgnoreEmailListType) const;

    // ---- Names from any field set with the TT_CUSTOMERS column names (grid and query rows too)

    static QString GetConsolidatedName(const TSQL_Fields &AFields, bool AIncludeIdIfEmpty);
    static QString GetConsolidatedName(qint64 ACustomerID, const QString &ACustomerName, const QString &APosition,
        const QString &ATPFirstName, const QString &ATPLastName, const QString &ASPFirstName,
        const QString &ASPLastName);
    static QString GetCustomerDescription(const TSQL_Fields &AFields, bool APartOfSentence, bool ADeleted);
    static QString GetTaxpayerName(const TSQL_Fields &AFields);
    static QString GetTaxpayerName(const QString &fn, const QString &ln, const QString &po, const QString &cn);
    static QString GetSpouseName(const TSQL_Fields &AFields);
    static QString GetSpouseName(const QString &fn, const QString &ln, const QString &cn);
    static QString GetShortTPName(const TSQL_Fields &AFields);
    static QString GetShortSPName(const TSQL_Fields &AFields);
    static QString GetTPNameWithPrefixAndSuffix(const TSQL_Fields &AFields);
    static QString GetSPNameWithPrefixAndSuffix(const TSQL_Fields &AFields);
    static QString GetTPSalutation(const TSQL_Fields &AFields);
    static QString GetSPSalutation(const TSQL_Fields &AFields);
    static QString GetCustomerAddress(const TSQL_Fields &AFields, const QString &ADelimiter);
    /// Ignores the send permissions; empty for rcpNone or a row without client id.
    static QString GetCustomerEmailText(const TSQL_Fields &ACustomerRecord, TEmailRecipients AEmailRecipients);
    /// The folder name of a client's exported documents, e.g. "Client #12 - Acme - Smith, John & Jane".
    static QString GetCustomerFolderName(const TSQL_Fields &AFields);
    static QString GetQuickBooksCustomerNameFromValues(
        const QString &fn, const QString &ln, const QString &cn, const QString &sfn, const QString &sln);
    static QString GetQuickBooksCustomerNameFromRecord(const TSQL_Fields &ACustomerRecord);
    /// The consolidated name from the six trimmed name fields of a query row; raises the query's error for
    /// a missing field (CUSTOMER_ID is optional).
    static QString GetCustomerNameFromQuery(TSQL_Query &AQuery);
    static QString GetCustomerIDAndNameFromQuery(TSQL_Query &AQuery);
    static QString DB_GetSalutationFromFields(const QString &AFieldPrefix, const QString &AFieldFirstName,
        const QString &AFieldLastName, const QString &AFieldSuffix, const Variant &AFieldSalutationType,
        const QString &AFieldSalutation);
    /// The name without one corporate ending (", INC.", " LLC" …), the rest in its own letter case.
    static QString RemoveCorporateNameSuffix(const QString &s);

    // ---- Text macros of e-mail and document templates

    /// The client macros with their descriptions, for template editors (no WEB_PASSWORD).
    static void AddEmptyCustomerMacros(IRichTextMacroManager &ARichTextMacroManager);
    /// The client macros from given values (no WEB_PASSWORD).
    static void AddCustomerMacros(IRichTextMacroManager &ARichTextMacroManager, const QString &AClientName,
        const QString &AFirstName, const QString &ALastName, const QString &AEmail, const QString &ASalutation,
        const QString &ACompanyName, const QString &AAddressLines, const QString &AAddressCity,
        const QString &AAddressState, const QString &AAddressZIP, const QString &AAddressCountry,
        const QString &ACustomerCode, const QString &ACustomerId);
    /// The client macros from the row: the taxpayer's and the spouse's, then the client's own, the stored
    /// portal password included (the message sends it to the client).
    void AddCustomerMacros(IRichTextMacroManager &ARichTextMacroManager) const;

    // ---- Writes (see the class comment)

    void DeleteCustomer(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void UndeleteCustomer(bool ASetActive, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    void ActivateCustomer(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void InactivateCustomer(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Stores the trimmed password in its stored form; never logged or shown.
    void ChangeClientPortalPassword(const QString &ANewPassword, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// A new 12-character password of letters and digits, stored and returned.
    QString CreateNewClientPortalPassword(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Nothing when the client already has that representative.
    void ReassignClientRepresentative(qint64 ANewUserID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Nothing unless HasQuickBooksSyncInfo.
    void DeleteQuickBooksSyncInfo(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void DeleteServicedByOffice(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Nothing when the client's tag set lacks the service.
    void DeleteServicesProvided(qint64 AServicesProvidedID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    void ChangeCustomerCode(const QString &ANewCustomerCode, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);

    static void DeleteCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});
    static void UndeleteCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID, bool ASetActive,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});
    static void ActivateCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});
    static void InactivateCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});
    static void ChangeClientPortalPassword(TDBC_Factory *ADBC_Factory, qint64 ACustomerID, const QString &ANewPassword,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});

    /// The length of generated portal passwords.
    static constexpr int kPortalPasswordLength = 12;

private:
    const TDBC_Customers &Customers() const;
    const TCustomerColumnIndexes &ColumnIndexes() const;
    QString StringAt(int AIndex) const;
    void SetValueAt(int AIndex, const Variant &AValue);
    /// Prepares the client's audit record of the code (with the extra text when given) and posts it.
    void PostAction(TUserActionType AUserActionType, const QString &AExtraAction,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const;
    /// The class forms' common shape: fork or read the row by id and run AInstanceWrite on it.
    static void RunClassForm(TDBC_Factory *ADBC_Factory, qint64 ACustomerID, TStdPooledThread *AThread,
        const QString &AWhere, const TRecordWriteFailed &AOnFailed,
        const std::function<void(TDBC_CustomerRecord &ARecord, TStdPooledThread *AThread)> &AInstanceWrite);
};

/// An uncached result set of client rows over the client controller of a factory. The caller's thread.
class TDBC_CustomerRecordTable : public TDBC_Table
{
public:
    using TIterateHandler = std::function<void(TDBC_CustomerRecord *ARecord, bool &AStop)>;

    explicit TDBC_CustomerRecordTable(TDBC_Factory *ADBC_Factory);

    /// Every row (deleted ones included) until the handler stops; the result is the stop flag.
    bool Iterate(const TIterateHandler &AIterateHandler);

    /// Reassigns every client (deleted ones included) of the old user to the new one, each with its own
    /// write and audit record, on one worker (forked when AThread is none). Equal ids do nothing.
    static void ChangeClientRepresentativeByUser(TDBC_Factory *ADBC_Factory, qint64 AOldUserID, qint64 ANewUserID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});
};

} // namespace bcv
