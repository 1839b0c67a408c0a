// Invoice templates (GL_INVOICE_TEMPLATES): the cached controller with the system template, the parent
// links of office templates and the default family, and the template row with its audited writes.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "records/billing/BillingTransaction.h"
#include "sql/session/SessionServices.h"

#include <functional>
#include <mutex>

namespace bcv {

class TStdPooledThread;
class TStdUniqueIdList;

/// One template. A general template has no office; from schema 200 an office's template names its general
/// template as parent and carries its name. Writes run on the calling thread; a failure of the own row's
/// write passes on with nothing audited, and so does a failure while its children are written.
class TDBC_GlInvoiceTemplateRecord : public TGlTransactionalRecord<TDBC_CacheRecord>
{
public:
    using TGlTransactionalRecord<TDBC_CacheRecord>::TGlTransactionalRecord;
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    void SetAllValuesToDefault() override;

    qint64 GetTemplateID() const { return GetIdentityValue(); }
    QString GetTemplateName() const;
    /// Trimmed; Null when nothing is left.
    void SetTemplateName(const QString &AValue);
    /// The name, " (office)" when the template has a named office, "*DELETED* " in front when asked.
    QString GetDisplayTemplateName(bool AShowDeleted) const;
    qint64 GetOfficeID() const;
    void SetOfficeID(qint64 AValue);
    Variant GetTemplateBody() const;
    void SetTemplateBody(const Variant &AValue);
    /// From schema 200; 0 and nothing below.
    qint64 GetParentInvoiceTemplateID() const;
    void SetParentInvoiceTemplateID(qint64 AValue);
    /// From schema 200 the flag; below, whether it is its office's default.
    bool GetIsDefault() const;
    void SetIsDefault(bool AValue);
    bool IsSpecialized() const { return GetOfficeID() != 0 || GetParentInvoiceTemplateID() != 0; }

    /// "Invoice template #12: Standard (Main)", "new invoice template" for id 0.
    QString GetInvoiceTemplateDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// The descriptor of etInvoiceTemplate: "unknown invoice template #N" for ids not cached.
    static QString GetInvoiceTemplateDescription(
        TDBC_Factory *ADBC_Factory, qint64 AInvoiceTemplateID, bool APartOfSentence, bool AShowDeleted);

    void CreateNewInvoiceTemplate(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes the row, then renames the children whose name differs.
    void UpdateInvoiceTemplate(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Deletes the row and its live children.
    void DeleteInvoiceTemplate(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    static void DeleteInvoiceTemplate(TDBC_Factory *ADBC_Factory, qint64 AInvoiceTemplateID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// A general template not yet default becomes the default family with its live children, and every
    /// other template loses the flag: all in one transaction, so there is never no or two defaults.
    void MakeDefault(const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

private:
    void PostAction(int AActionCode, const QString &AExtra, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread) const;
    void InitializeIsDefault();
    int Version() const;
};

/// One per factory (from schema 184). Keeps the table in memory, creates the system template in an empty
/// table and repairs missing parent links after each load; follows the change log from schema 200.
class TDBC_GlInvoiceTemplates : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_GlInvoiceTemplateRecord *ARecord, bool &AStop)>;

    explicit TDBC_GlInvoiceTemplates(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    void LoadRecords(TSQL_Query &AQuery) override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_GlInvoiceTemplateRecord> GetRecordIntf(qint64 AInvoiceTemplateID) const;
    /// The first live template of the office (0: general) with exactly that name; failing that, with
    /// AUseParentOfficeIfNotFound and an office, the general one.
    IDBC_CacheRecord<TDBC_GlInvoiceTemplateRecord> GetRecordIntf(
        const QString &AName, qint64 AOfficeID, bool AUseParentOfficeIfNotFound);
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);
    bool HasDuplicateInvoiceTemplateName(qint64 AIgnoreID, const QString &AInvoiceTemplateName, bool &AIsDeleted);
    bool HasSpecializedOfficeTemplate(qint64 AParentInvoiceTemplateID, qint64 AOfficeID, qint64 AIgnoreID);
    /// The system workbook (inflated from the program's resource) as a byte array.
    static Variant GetSystemInvoiceTemplateBody();
    /// The template an invoice of the office uses when it names none; 0 for none.
    qint64 GetDefaultInvoiceTemplateID(qint64 AOfficeID);

    /// Puts written copies into the cache after their transaction committed.
    void TakeWrittenCopies(const std::vector<TDBC_GlInvoiceTemplateRecord *> &ACopies);

    int IDX_IT_ID = -1;
    int IDX_IT_DELETED = -1;
    int IDX_IT_NAME = -1;
    int IDX_CO_ID = -1;
    int IDX_IT_BODY = -1;
    int IDX_IT_DBCMT_ID = -1;
    int IDX_IT_CREATED_TIMESTAMP_UTC = -1;
    int IDX_IT_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_IT_PARENT_ID = -1;
    int IDX_IT_IS_DEFAULT = -1;

private:
    void CreateSystemInvoiceTemplateIfEmpty();
    void FixParentChildRelationship();

    std::mutex FColumnsLock;
};

} // namespace bcv
