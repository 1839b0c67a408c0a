// Invoices (GL_INVOICES2): the uncached controller with the column positions, and the invoice row with
// its accessors, status rules, texts and audited writes. The items live in the row's INVOICE_ITEMS blob.
#pragma once

#include "datacache/ClassGlInvoiceStatus.h"
#include "foundation/core/Currency.h"
#include "records/billing/BillingTransaction.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_Factory;
class TDBC_UserActionRecord;
class TDBC_UserActionRecordTable;
class TStdPooledThread;

/// The invoice type: 11 marks an invoice of the services invoice wizard, every other code reads 0.
enum TGlInvoiceType : qint8 { itOrdinary = 0, itServicesWizard = 11 };

/// One invoice row. Not cached: whoever creates it owns it. One thread at a time. Writes run on the
/// calling thread (a database failure passes on and nothing is audited) and post their audit record with
/// ABroadcaster and AThread. Audit records of item changes wait on the record until its next own one.
class TDBC_GlInvoiceRecord : public TDBC_GlRecord
{
public:
    using TDBC_GlRecord::TDBC_GlRecord;
    using TDBC_Record::NotifyDBC_Delete;
    using TDBC_Record::NotifyDBC_Insert;
    using TDBC_Record::NotifyDBC_Update;
    ~TDBC_GlInvoiceRecord() override;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    void CopyFrom(const TSQL_Record &ADatabaseRecord) override;
    void SetAllValuesToDefault() override;
    using TSQL_Record::ExecSelect;
    void ExecSelect(TSQL_Query &AQuery) override;

    qint64 GetInvoiceID() const { return GetIdentityValue(); }
    qint64 GetCustomerID() const;
    /// Stores the value as given, 0 included.
    void SetCustomerID(qint64 ACustomerID);
    qint64 GetOfficeID() const;
    /// Null for 0.
    void SetOfficeID(qint64 AOfficeID);
    /// Raises "Invalid invoice status entity type value: N" for a stored code outside 0..5.
    TGlInvoiceStatus GetInvoiceStatus() const;
    void SetInvoiceStatus(TGlInvoiceStatus AInvoiceStatus);
    TGlInvoiceType GetInvoiceType() const;
    void SetInvoiceType(TGlInvoiceType AInvoiceType);
    /// Above schema 184; empty below.
    QString GetInvoiceNumber() const;
    /// Above schema 184: trimmed, Null when blank; an empty text stores a new code number.
    void SetInvoiceNumber(const QString &AInvoiceNumber);
    /// Above schema 199: the stored template, else the default template of office 0.
    qint64 GetInvoiceTemplateID() const;
    void SetInvoiceTemplateID(qint64 AInvoiceTemplateID);
    /// Above schema 205; False below.
    bool GetPublishedForClientPortal() const;
    void SetPublishedForClientPortal(bool AValue);
    Variant GetInvoiceItemTableVariant() const;
    void SetInvoiceItemTableVariant(const Variant &AInvoiceItemTableVariant);
    TDateTime GetIssuedDate() const;

    Currency GetPaidAmount() const;
    /// The total of the live items (recomputed from the blob on every call).
    Currency GetTotalAmount() const;
    Currency GetDueAmount() const { return GetTotalAmount() - GetPaidAmount(); }
    bool IsDeleted() const;
    bool IsEditable() const;
    bool IsPayable() const;
    bool IsCancellable() const;

    // ---- Texts
    QString GetInvoiceTitle() const;
    static QString GetInvoiceTitle(qint64 AInvoiceID, TGlInvoiceStatus AInvoiceStatus, const QString &AInvoiceNumber,
        TDateTime AInvoiceIssuedDate, TDateTime AInvoiceCreatedDate);
    QString GetInvoiceFormCaption() const;
    QString GetInvoiceDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// Reads the row; the descriptor of etInvoice. Raises "Query returned no rows" for an unknown id.
    static QString GetInvoiceDescription(
        TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, bool APartOfSentence, bool AShowDeleted);
    static QString GetInvoiceDescription(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, TGlInvoiceStatus AInvoiceStatus,
        qint64 AOfficeID, qint64 ACustomerID, TDateTime AInvoiceCreatedDate, TDateTime AInvoiceIssuedDate,
        Currency ATotalAmount, Currency APaidAmount, bool AIsDeleted, bool APartOfSentence, bool AShowDeleted);
    /// The image index 1 to 15 of the invoice grids.
    static int GetIconMask(
        TGlInvoiceStatus AInvoiceStatus, TDateTime AUpdatedTimeStampUTC, TDateTime ASyncedTimeStampUTC);

    // ---- Writes
    void CreateNewInvoice(const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    void UpdateInvoice(const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Same status: nothing. Without id only the record in memory changes. Audit 219.
    void ChangeInvoiceStatus(TGlInvoiceStatus AInvoiceStatus, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// From schema 200; same template: nothing. Audit 247.
    void ChangeInvoiceTemplate(qint64 AInvoiceTemplateID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    // ---- Money moving between invoices, payments and deposits. The class forms fork onto the invoices
    // pool without a thread; each runs in one transaction that locks the rows it changes, and announces
    // and audits only after the commit, so a failure leaves the database as it was.

    /// Adds the amount to INVOICE_PAID; paid in full when nothing stays due, else paid in part. Audit 220.
    static void PayInvoice(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, Currency APaidAmount, qint64 APaymentID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Takes the amount back (never below 0); paid in part while something stays paid, else issued; a
    /// cancelled invoice stays cancelled. Audit 221.
    static void UnpayInvoice(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, Currency APaidAmount, qint64 APaymentID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Marks the invoice deleted; with ACreateDeposit a paid amount becomes a withdrawable deposit and the
    /// payments of the invoice move their amounts to their deposit side. Audit 103 after the write.
    /// Rolling back work time and referral credits is refused ("not available") until work time exists here.
    static void DeleteInvoice(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, bool ACreateDeposit,
        bool ARollBackWorkTimeAndReferrals, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    /// Marks one live item deleted (its audit record travels with the invoice's) and writes the invoice with
    /// "by deleting " and the item; nothing for an id of 0, an unknown or an already deleted item. One
    /// transaction; forks onto the invoices pool without a thread.
    static void DeleteInvoiceItem(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, qint64 AInvoiceItemID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Detaches the work time from one item (the item stays, its audit 230) and writes the invoice with "by
    /// detaching " and both descriptions; nothing for an id of 0, an unknown item or one without work time.
    /// One transaction; forks onto the invoices pool without a thread.
    static void UnlinkWorkTimeInvoiceItem(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, qint64 AInvoiceItemID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The body of both inside a caller's transaction: locks and reads the invoice into AInvoice, deletes
    /// the live item (ADelete) or detaches its work time, writes the invoice and lists it in AAnnounce.
    /// Answers the extra text of the invoice's audit record (102, posted by the caller after the commit
    /// with the item's own), empty when nothing changed.
    static QString ChangeItemInTransaction(TDBC_Factory *ADBC_Factory, TSQL_Query &AQuery, qint64 AInvoiceID,
        qint64 AInvoiceItemID, bool ADelete, std::unique_ptr<TDBC_GlInvoiceRecord> &AInvoice,
        std::vector<TGlAnnouncement> &AAnnounce, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    /// When the project template names an invoice-item account: a draft invoice for the client with one item
    /// of the template's cost, in the project's office (else the client's, else the default invoice office).
    /// Calling thread; nothing when template, client or account is missing.
    static void CreateInvoiceOnCreateProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 AProjectTemplateID,
        qint64 ACustomerID, qint64 AYear, qint64 AQuarter, qint64 AMonth, qint64 AWeek, qint64 AProjectOfficeID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The amount and status rules of paying and unpaying, in memory; answer the audit's extra text.
    QString ApplyPayment(Currency APaidAmount);
    QString RevertPayment(Currency APaidAmount);
    /// Whether every live item may be duplicated.
    bool CanBeDuplicated() const;

    // ---- QuickBooks sync information and bulk changes
    /// Whether any of the four QuickBooks sync columns is set.
    bool HasQuickBooksSyncInfo() const;
    /// Clears them when set, writes and audits (102 "by clearing the QuickBooks sync").
    void DeleteQuickBooksSyncInfo(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// ChangeInvoiceStatus / ChangeInvoiceTemplate on each listed live invoice, on the calling thread.
    static void ChangeInvoiceStatuses(TDBC_Factory *ADBC_Factory, const QList<qint64> &AInvoiceIDs,
        TGlInvoiceStatus AInvoiceStatus, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    static void ChangeInvoiceTemplates(TDBC_Factory *ADBC_Factory, const QList<qint64> &AInvoiceIDs,
        qint64 AInvoiceTemplateID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);

    /// Keeps an item's audit record until the invoice's next own audit record writes it.
    void PushUserAction(std::unique_ptr<TDBC_UserActionRecord> ADBC_UserActionRecord);
    /// How many item audit records wait on the record.
    int PendingUserActionCount() const;
    /// The invoice's audit record (entity kind invoice) carrying the pending item records.
    std::unique_ptr<TDBC_UserActionRecord> PrepareUserAction(
        int AActionCode, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex);

protected:
    /// The issue-date rule: an issued or paid invoice written without issue date gets the update stamp,
    /// a draft loses its issue date.
    bool NotifyDBC_Update(void *ABroadcaster, TStdPooledThread *AThread) override;
    void AfterStamped(TDBC_TransactionType ATransactionType) override;

private:
    int Version() const;
    void DropPendingUserActions();

    mutable std::mutex FPendingLock;
    std::unique_ptr<TDBC_UserActionRecordTable> FUserActionRecords;
};

/// The invoices controller (entity etInvoice). One per factory; keeps no rows. Follows the change log
/// above schema 199. Load, Clear: the factory's thread; the rest any thread once loaded.
class TDBC_GlInvoices : public TDBC_Base
{
public:
    explicit TDBC_GlInvoices(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    /// A new row of this controller, or the stored row read by id ("Query returned no rows").
    std::unique_ptr<TDBC_GlInvoiceRecord> NewInvoice();
    std::unique_ptr<TDBC_GlInvoiceRecord> ReadInvoice(qint64 AInvoiceID);
    std::unique_ptr<TDBC_GlInvoiceRecord> ReadInvoice(TSQL_Query &AQuery, qint64 AInvoiceID);

    /// Clears the QuickBooks sync columns of every live invoice of the office, each written and audited on
    /// its own. Calling thread.
    void DeleteQuickBooksSyncInfoForOffice(qint64 AOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// The client and office all the invoices share; 0 where they differ or for an empty list.
    void EvaluateCommonOfficeAndCustomerID(
        const QList<qint64> &AInvoiceIDs, qint64 &ACustomerID, qint64 &AOfficeID) const;

    int IDX_INVOICE_ID = -1;
    int IDX_CUSTOMER_ID = -1;
    int IDX_CO_ID = -1;
    int IDX_INVOICE_CURRENCY_ID = -1;
    int IDX_INVOICE_TYPE = -1;
    int IDX_INVOICE_ISSUED = -1;
    int IDX_INVOICE_STATUS = -1;
    int IDX_INVOICE_PAID = -1;
    int IDX_INVOICE_ITEMS = -1;
    int IDX_INVOICE_COMMENTS = -1;
    int IDX_INVOICE_COMMENTS_RTF = -1;
    int IDX_INVOICE_CREATED_TIMESTAMP_UTC = -1;
    int IDX_INVOICE_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_INVOICE_DELETED = -1;
    int IDX_INVOICE_QUICKBOOKS_LIST_ID = -1;
    int IDX_INVOICE_QUICKBOOKS_SYNC_STATUS = -1;
    int IDX_INVOICE_QUICKBOOKS_SYNC_DIRECTION = -1;
    int IDX_INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC = -1;
    int IDX_INVOICE_NUMBER = -1;
    int IDX_INVOICE_FOR = -1;
    int IDX_INVOICE_DBCMT_ID = -1;
    int IDX_INVOICE_TEMPLATE_ID = -1;
    int IDX_INVOICE_PAYMENT_LINK = -1;
    int IDX_INVOICE_PUBLISHED = -1;

private:
    std::mutex FColumnsLock;
};

/// The default invoice template of the office (0: general), from the templates cache; 0 for none.
qint64 GlDefaultInvoiceTemplateID(TDBC_Factory *ADBC_Factory, qint64 AOfficeID);

} // namespace bcv
