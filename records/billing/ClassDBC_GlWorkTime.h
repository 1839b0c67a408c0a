// Work time (TT_WORK_TIME): what an entry is recorded against, the uncached controller, and the entry with
// its accessors, texts and the writes that bill it on an invoice, take it off again and delete it.
#pragma once

#include "datacache/ClassGlBillingStatus.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "platform/richtext/ExtRichText.h"
#include "records/billing/BillingTransaction.h"
#include "records/billing/ClassDBC_GlInvoices.h"
#include "sql/session/SessionServices.h"

#include <functional>
#include <mutex>

namespace bcv {

class TStdPooledThread;
class TStdUniqueIdList;

/// What an entry is recorded against; stored as the ordinal.
enum TGlWorkTimeEntityType : quint8 { wteTask, wteProject, wteCustomer, wteDocument, wteUnassigned };

/// Pure; any thread.
struct TGlWorkTimeEntityTypeHelper {
    /// Anything outside 0..4 is unassigned.
    static TGlWorkTimeEntityType FromInt(qint64 AValue)
    {
        return AValue >= 0 && AValue <= wteUnassigned ? TGlWorkTimeEntityType(AValue) : wteUnassigned;
    }
    static int ToInt(TGlWorkTimeEntityType AValue) { return int(AValue); }
};

/// The work-time list's filter by what entries are recorded against.
enum TGlWorkTimeEntityTypeFilter : quint8 {
    wfefAll,
    wtefTask,
    wtefProject,
    wtefCustomer,
    wtefDocument,
    wtefUnassigned,
    wtefNonCustomer
};

/// Pure; any thread.
struct TGlWorkTimeEntityTypeFilterHelper {
    /// Anything outside 0..6 is wfefAll.
    static TGlWorkTimeEntityTypeFilter FromInt(qint64 AValue);
    static int ToInt(TGlWorkTimeEntityTypeFilter AValue) { return int(AValue); }
    /// "All", "Assigned to a task", … "Not assigned to a client".
    static QString AsString(TGlWorkTimeEntityTypeFilter AValue);
    /// Replaces the list by the texts with their values, in display order, without wfefAll.
    static void FillStrings(TStringObjectList &AList);
};

/// One entry. Made by the controller; one thread at a time. Begin and end are stored as server UTC and
/// handled as the workstation's local time (0: none).
class TDBC_GlWorkTimeRecord : public TDBC_GlRecord
{
public:
    /// Fills a new or fresh record before it is written.
    using TUpdateHandler = std::function<void(TDBC_GlWorkTimeRecord &ARecord)>;

    using TDBC_GlRecord::TDBC_GlRecord;
    using TDBC_Record::NotifyDBC_Delete;
    using TDBC_Record::NotifyDBC_Insert;
    using TDBC_Record::NotifyDBC_Update;
    using TSQL_Record::ExecSelect;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Unassigned and non-billable; the account and rate 0 where the schema has them.
    void SetAllValuesToDefault() override;

    qint64 GetWorkTimeID() const { return GetIdentityValue(); }
    TGlWorkTimeEntityType GetEntityType() const;
    qint64 GetOwnerID() const;
    void SetOwnerID(qint64 AOwnerID);
    qint64 GetCustomerID() const;
    void SetCustomerID(qint64 ACustomerID);
    qint64 GetTaskID() const;
    void SetTaskID(qint64 ATaskID);
    qint64 GetTaskTemplateID() const;
    void SetTaskTemplateID(qint64 ATaskTemplateID);
    qint64 GetProjectID() const;
    void SetProjectID(qint64 AProjectID);
    qint64 GetProjectTemplateID() const;
    void SetProjectTemplateID(qint64 AProjectTemplateID);
    qint64 GetDocumentID() const;
    qint64 GetInvoiceID() const;
    void SetInvoiceID(qint64 AInvoiceID);
    qint64 GetInvoiceItemID() const;
    void SetInvoiceItemID(qint64 AInvoiceItemID);
    /// 0 below schema 181, where the setters change nothing.
    qint64 GetAccountID() const;
    void SetAccountID(qint64 AAccountID);
    Currency GetBudgetedRate() const;
    void SetBudgetedRate(Currency ARate);
    /// Raises "Invalid work time billing status value: N" for a stored value outside 0..2.
    TGlBillingStatus GetBillingStatus() const;
    void SetBillingStatus(TGlBillingStatus AValue);
    qint64 GetBillingCategoryID() const;
    void SetBillingCategoryID(qint64 ABillingCategoryID);
    /// Empty below schema 179, where the setter changes nothing.
    QString GetBillingDescription() const;
    void SetBillingDescription(const QString &ABillingDescription);
    TExtRichText GetComments() const;
    void SetComments(const TExtRichText &AComments);
    qint64 GetDurationInMinutes() const;
    void SetDurationInMinutes(qint64 ADurationInMinutes);
    /// Hours × 60, to the nearest minute with halves to the even minute.
    void SetDurationInQty(Currency ADurationInQty);
    /// The day without its time.
    TDateTime GetDate() const;
    void SetDate(TDateTime ADate);
    TDateTime GetBeginTimeLocal() const;
    void SetBeginTimeLocal(TDateTime AValue);
    TDateTime GetEndTimeLocal() const;
    void SetEndTimeLocal(TDateTime AValue);

    /// The kind and its id column (0 as Null); the other id columns stay.
    void SetTaskEntityType(qint64 ATaskID);
    void SetProjectEntityType(qint64 AProjectID);
    void SetCustomerEntityType(qint64 ACustomerID);
    void SetDocumentEntityType(qint64 ADocumentID);
    /// Unassigned, with client, task, project and document cleared; the template ids stay.
    void SetUnassignedEntityType();

    /// The hour that ends now (server UTC, to the minute), 60 minutes, today.
    void SetDefaultPeriodAndDuration();
    /// The summary line of WT_INFO: owner, kind of work, duration text and what it is recorded against.
    void SetInfoField();
    QString GetEntityDescription() const;
    /// "Create Work Time", "Edit Work Time #N" or "View Work Time #N *DELETED*".
    QString GetWorkTimeFormCaption() const;
    /// "Billed Work Time #7 accrued by Jane for the period of 1 hour 30 minutes on 2024-03-05".
    QString GetWorkTimeDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// From the database; "new work time" / "New Work Time" for id 0 and on any error. The descriptor of
    /// etWorkTime.
    static QString GetWorkTimeDescription(
        TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID, bool APartOfSentence, bool AShowDeleted);
    /// "DURATION on YYYY-MM-DD", with " (from … till …)" when both times are given.
    static QString GetDurationText(TDBC_Factory *ADBC_Factory, qint64 ADurationInMinutes, TDateTime ADate,
        TDateTime ABeginLocalTime, TDateTime AEndLocalTime);
    static Currency ConvertDurationToQuantity(qint64 ADurationInMinutes);

    bool IsInvoiceable() const;
    bool IsDeleted() const { return GetDeletedValue(); }
    bool HasDurationOnly() const;

    /// Inserts an entry the handler fills and answers its id (audit 101). Calling thread.
    static qint64 CreateNewWorkTime(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread, const TUpdateHandler &AUpdateHandler);
    /// Writes the fields the handler sets on a fresh record (it sets the identity too); audit 102. The
    /// write is forked onto the work-time pool; its failure goes to the thread error hook.
    static void UpdateWorkTime(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread, const TUpdateHandler &AUpdateHandler);
    /// Marks the entry billed on the invoice item with the account and rate (audit 218). Without a thread
    /// forked onto the work-time pool.
    static void AddToInvoice(TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID, qint64 AInvoiceID, qint64 AInvoiceItemID,
        bool AUpdateInvoiceRecord, Currency ANewBudgetedRate, qint64 ANewAccountID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void AddToInvoice(qint64 AInvoiceID, qint64 AInvoiceItemID, bool AUpdateInvoiceRecord, Currency ANewBudgetedRate,
        qint64 ANewAccountID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    /// Takes a billed entry off its invoice: billable again, invoice and item cleared, and (as asked) the
    /// item deleted from a live draft invoice or detached from the entry, all in one transaction; audit 109
    /// after the commit. Nothing without both invoice and item. Calling thread.
    static void DeleteFromInvoice(TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID, bool ADeleteInvoiceItem,
        bool AUnlinkInvoiceItem, TGlInvoiceStatus AInvoiceStatus, bool AInvoiceDeleted,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Marks the entry deleted and, when asked, deletes its item from a live draft invoice or detaches it,
    /// in one transaction; audit 103 after the commit. Without a thread forked onto the invoices pool.
    static void DeleteWorkTimeItem(TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID,
        bool ADeleteInvoiceItemFromDraftInvoice, TGlInvoiceStatus AInvoiceStatus, bool AInvoiceDeleted,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

    /// WT_OWNER of the entry; 0 on any error.
    static qint64 GetWorkTimeOwnerID(TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID);
    /// Adds the non-zero owners of the entries (deleted ones too) to AOwnerIDs; no query for no ids or no
    /// list. Raises what the query raises.
    static void TryAddWorkTimeOwnerIDs(
        TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &AWorkTimeIDs, TStdUniqueIdList *AOwnerIDs);

private:
    Variant LocalToStored(TDateTime ALocal) const;
    TDateTime StoredToLocal(int AIndex) const;
    void PostAction(int AActionCode, const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread) const;
    /// The common body of taking off and deleting: one transaction over the entry and its invoice.
    static void ChangeWithInvoice(TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID, bool ADelete, bool AChangeItem,
        bool AUnlinkOnly, TGlInvoiceStatus AInvoiceStatus, bool AInvoiceDeleted,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
};

/// The uncached controller; every read goes to the database. Follows the change log from schema 200.
class TDBC_GlWorkTime : public TDBC_Base
{
public:
    explicit TDBC_GlWorkTime(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    /// A new record of the entry read from the database; null when there is no such row.
    std::unique_ptr<TDBC_GlWorkTimeRecord> ReadWorkTime(TSQL_Query &AQuery, qint64 AWorkTimeID);

    int IDX_WT_ID = -1;
    int IDX_WT_ENTITY_TYPE = -1;
    int IDX_WT_BILLING_STATUS = -1;
    int IDX_WT_CREATED_TIMESTAMP_UTC = -1;
    int IDX_WT_BEGIN_TIMESTAMP_UTC = -1;
    int IDX_WT_END_TIMESTAMP_UTC = -1;
    int IDX_WT_OWNER = -1;
    int IDX_CUSTOMER_ID = -1;
    int IDX_TASK_ID = -1;
    int IDX_TASK_TEMPLATE_ID = -1;
    int IDX_PROJECT_ID = -1;
    int IDX_PROJECT_TEMPLATE_ID = -1;
    int IDX_DOC_ID = -1;
    int IDX_I_ID = -1;
    int IDX_II_ID = -1;
    int IDX_WT_INFO = -1;
    int IDX_WT_COMMENTS = -1;
    int IDX_WT_COMMENTS_RTF = -1;
    int IDX_WT_DELETED = -1;
    int IDX_WT_BILLING_CATEGORY = -1;
    int IDX_WT_DURATION = -1;
    int IDX_WT_DATE = -1;
    int IDX_WT_BILLING_DESCRIPTION = -1;
    int IDX_A_ID = -1;
    int IDX_WT_BUDGETED_RATE = -1;
    int IDX_WT_DBCMT_ID = -1;

private:
    std::mutex FColumnsLock;
};

} // namespace bcv
