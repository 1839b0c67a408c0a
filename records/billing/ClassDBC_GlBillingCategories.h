// Billing categories (TT_BILLING_CATEGORIES): the cached controller and the category row with its billing-
// status mask, descriptions and audited writes. Databases below schema 182 get six fixed categories.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "sql/session/SessionServices.h"

#include <functional>
#include <mutex>

namespace bcv {

class TStdPooledThread;

/// One category. The name is stored trimmed, an empty one as Null. Writes run on the calling thread and
/// post their audit record (after the write) with the broadcaster and worker. One thread at a time.
class TDBC_GlBillingCategoryRecord : public TDBC_CacheRecord
{
public:
    /// Mask bits: work time of the category may be billable / non-billable.
    static constexpr qint32 kBillable = 1;
    static constexpr qint32 kNonBillable = 2;

    using TDBC_CacheRecord::TDBC_CacheRecord;
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    void SetAllValuesToDefault() override;

    qint64 GetBillingCategoryID() const { return GetIdentityValue(); }
    QString GetBillingCategoryName() const;
    void SetBillingCategoryName(const QString &AValue);
    /// Empty for ids not cached.
    static QString GetBillingCategoryName(TDBC_Factory *ADBC_Factory, qint64 ABillingCategoryID);
    qint32 GetBillingStatusMask() const;
    void SetBillingStatusMask(qint32 AValue);
    bool IsBillable() const { return (GetBillingStatusMask() & kBillable) != 0; }
    bool IsNonBillable() const { return (GetBillingStatusMask() & kNonBillable) != 0; }
    /// Billable (0) and billed (2) set the billable bit, non-billable (1) the other; a mask left 0 is Null.
    void AddBillingStatus(qint32 ABillingStatus);
    /// -1 all; 0 and 2 billable; 1 non-billable; anything else False.
    bool EvaluateFilter(qint32 ABillingStatusFilter) const;

    /// "Billing category #3: \"Vacation\"", "new billing category" for id 0, "*DELETED* " when asked.
    QString GetBillingCategoryDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// From the cache; an unknown id reads as a new category. The descriptor of etBillingCategory.
    static QString GetBillingCategoryDescription(
        TDBC_Factory *ADBC_Factory, qint64 ABillingCategoryID, bool APartOfSentence, bool AShowDeleted);

    void CreateNewBillingCategory(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void UpdateBillingCategory(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void DeleteBillingCategory(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Deletes the cached category of the id on the calling thread; nothing when there is none.
    static void DeleteBillingCategory(TDBC_Factory *ADBC_Factory, qint64 ABillingCategoryID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

private:
    void PostAction(int AActionCode, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread) const;
};

/// One per factory. Reads the table from schema 182 and follows the change log from 196; below 182 it
/// holds the fixed categories and writes nothing. Load, Clear: the factory's thread; look-ups any thread.
class TDBC_GlBillingCategories : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_GlBillingCategoryRecord *ARecord, bool &AStop)>;

    explicit TDBC_GlBillingCategories(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    IDBC_CacheRecord<TDBC_GlBillingCategoryRecord> GetRecordIntf(qint64 ABillingCategoryID) const;
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);
    /// A live category other than AIgnoreID with the name regardless of case (AIsDeleted False), else a
    /// deleted one (AIsDeleted True, also when none).
    bool HasDuplicateBillingCategoryName(qint64 AIgnoreID, const QString &ABillingCategoryName, bool &AIsDeleted);

    int IDX_BC_ID = -1;
    int IDX_BC_DELETED = -1;
    int IDX_BC_CATEGORY_NAME = -1;
    int IDX_BC_BILLING_STATUS_MASK = -1;
    int IDX_BC_DBCMT_ID = -1;
    int IDX_BC_CREATED_TIMESTAMP_UTC = -1;
    int IDX_BC_UPDATED_TIMESTAMP_UTC = -1;

private:
    std::mutex FColumnsLock;
};

} // namespace bcv
