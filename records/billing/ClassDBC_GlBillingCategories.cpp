/*
 * Keeps the billing categories in memory and lets a caller describe, filter, create, change and
 * delete them. The controller builds rows, and building one also fills the column indexes held on
 * the controller; every row getter and setter then finds its column through those shared indexes.
 * A write changes the row's fields, hands the row to the base class to store, and afterwards posts
 * an audit record built from the same row. Schemas 182 and 196 divide the behaviour: fixed rows
 * below the first, a loaded table from it on, and polling for changes from the second.
 */
#include "records/billing/ClassDBC_GlBillingCategories.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/text/TextRoutines.h"
#include "records/CachedRecordHelpers.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

namespace {

const QString kTable = QStringLiteral("TT_BILLING_CATEGORIES");
constexpr int kTableVersion = 182;
constexpr int kPollingVersion = 196;

// The cast is unchecked. It holds because CreateDatabaseRecord passes the controller itself as
// parent, so a row of this type must not be built under another controller.
const TDBC_GlBillingCategories &Categories(const TDBC_Base *AParent)
{
    return *static_cast<const TDBC_GlBillingCategories *>(AParent);
}

} // namespace

std::unique_ptr<TSQL_Record> TDBC_GlBillingCategoryRecord::GetCopy() const
{
    return std::make_unique<TDBC_GlBillingCategoryRecord>(*this);
}

// Id 0 marks a category that is not stored yet, which the description texts show as "new billing
// category".
void TDBC_GlBillingCategoryRecord::SetAllValuesToDefault()
{
    const TDBC_GlBillingCategories &c = Categories(FParentDBC);
    SetValueByIndex(c.IDX_BC_ID, Variant(qint64(0)));
    SetValueByIndex(c.IDX_BC_CATEGORY_NAME, Variant::Null());
    SetValueByIndex(c.IDX_BC_BILLING_STATUS_MASK, Variant(qint32(0)));
    SetValueByIndex(c.IDX_BC_DELETED, Variant(false));
}

QString TDBC_GlBillingCategoryRecord::GetBillingCategoryName() const
{
    return GetStringByIndex(Categories(FParentDBC).IDX_BC_CATEGORY_NAME);
}

void TDBC_GlBillingCategoryRecord::SetBillingCategoryName(const QString &AValue)
{
    const QString name = Trim(AValue);
    SetValueByIndex(Categories(FParentDBC).IDX_BC_CATEGORY_NAME, name.isEmpty() ? Variant::Null() : Variant(name));
}

QString TDBC_GlBillingCategoryRecord::GetBillingCategoryName(TDBC_Factory *ADBC_Factory, qint64 ABillingCategoryID)
{
    if (IDBC_CacheRecord<TDBC_GlBillingCategoryRecord> category
        = ADBC_Factory->GetDBC<TDBC_GlBillingCategories>()->GetRecordIntf(ABillingCategoryID))
        return category->GetBillingCategoryName();
    return QString();
}

qint32 TDBC_GlBillingCategoryRecord::GetBillingStatusMask() const
{
    // Null reads as 0, so a mask left Null by AddBillingStatus and one set to 0 by
    // SetAllValuesToDefault both answer False to IsBillable and IsNonBillable.
    return GetIntegerOrZeroByIndex(Categories(FParentDBC).IDX_BC_BILLING_STATUS_MASK);
}

void TDBC_GlBillingCategoryRecord::SetBillingStatusMask(qint32 AValue)
{
    SetValueByIndex(Categories(FParentDBC).IDX_BC_BILLING_STATUS_MASK, Variant(AValue));
}

void TDBC_GlBillingCategoryRecord::AddBillingStatus(qint32 ABillingStatus)
{
    // Bits accumulate over calls: status 0 on an empty mask gives 1, and status 1 after it gives 1
    // | 2 = 3. A status outside 0 to 2 adds no bit, though the field is still written.
    qint32 mask = GetBillingStatusMask();
    if (ABillingStatus == 0 || ABillingStatus == 2)
        mask |= kBillable;
    else if (ABillingStatus == 1)
        mask |= kNonBillable;
    SetValueByIndex(Categories(FParentDBC).IDX_BC_BILLING_STATUS_MASK, mask == 0 ? Variant::Null() : Variant(mask));
}

bool TDBC_GlBillingCategoryRecord::EvaluateFilter(qint32 ABillingStatusFilter) const
{
    // A category with mask 3 passes filters 0, 1 and 2; one with mask 0 passes -1 alone.
    switch (ABillingStatusFilter) {
    case -1:
        return true;
    case 0:
    case 2:
        return IsBillable();
    case 1:
        return IsNonBillable();
    default:
        return false;
    }
}

QString TDBC_GlBillingCategoryRecord::GetBillingCategoryDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetBillingCategoryID();
    // Id 0 returns before the deleted marker is considered, so a new category carries neither
    // number, name nor marker.
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new billing category") : QStringLiteral("New billing category");
    // The name is filled in last, so a name that itself contains "%1" or "%2" is not taken for a
    // placeholder.
    QString text = QStringLiteral("%1 #%2: \"%3\"")
                       .arg(APartOfSentence ? QStringLiteral("billing category") : QStringLiteral("Billing category"))
                       .arg(id)
                       .arg(GetBillingCategoryName());
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_GlBillingCategoryRecord::GetBillingCategoryDescription(
    TDBC_Factory *ADBC_Factory, qint64 ABillingCategoryID, bool APartOfSentence, bool AShowDeleted)
{
    if (IDBC_CacheRecord<TDBC_GlBillingCategoryRecord> category
        = ADBC_Factory->GetDBC<TDBC_GlBillingCategories>()->GetRecordIntf(ABillingCategoryID))
        return category->GetBillingCategoryDescription(APartOfSentence, AShowDeleted);
    return APartOfSentence ? QStringLiteral("new billing category") : QStringLiteral("New billing category");
}

// Reads id and name from the row at the time of the call, so callers run it once the write has
// returned; an exception from the write skips it. The text is asked for without the deleted
// marker, so the record of a deletion names the category plainly.
void TDBC_GlBillingCategoryRecord::PostAction(int AActionCode, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(FParentDBC->DBC_Factory(),
        TUserActionType(AActionCode), taeBillingCategory, GetBillingCategoryID(), ASessionMutex);
    action->ForBillingCategoryID(GetBillingCategoryID()).ForObject(GetBillingCategoryDescription(true, false));
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_GlBillingCategoryRecord::CreateNewBillingCategory(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Both the identity and the id column are emptied before the insert, so a row that still
    // carries the id of an existing category goes in as a new one.
    SetIdentityValue(0);
    SetValueByIndex(Categories(FParentDBC).IDX_BC_ID, Variant::Null());
    NotifyDBC_Insert(ABroadcaster);
    PostAction(101, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlBillingCategoryRecord::UpdateBillingCategory(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    NotifyDBC_Update(ABroadcaster);
    PostAction(102, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlBillingCategoryRecord::DeleteBillingCategory(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Clears the marks of earlier edits before the flag is set, leaving the deletion as the one
    // change marked for the write. In the reverse order the flag's own mark would be lost.
    ResetModified();
    SetDeletedValue(true);
    NotifyDBC_Delete(ABroadcaster);
    PostAction(103, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlBillingCategoryRecord::DeleteBillingCategory(TDBC_Factory *ADBC_Factory, qint64 ABillingCategoryID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // A copy, so that the cache takes the change only once the write has succeeded.
    std::unique_ptr<TDBC_GlBillingCategoryRecord> category = CopyOfCachedRecord<TDBC_GlBillingCategoryRecord>(
        *ADBC_Factory->GetDBC<TDBC_GlBillingCategories>(), ABillingCategoryID);
    if (category)
        category->DeleteBillingCategory(ASessionMutex, ABroadcaster, AThread);
}

// ---- Controller

TDBC_GlBillingCategories::TDBC_GlBillingCategories(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etBillingCategory, kTable, QStringLiteral("BC_ID"), QStringLiteral("BC_DELETED"))
{
    FMinimumTablesVersionDB = kTableVersion;
}

void TDBC_GlBillingCategories::Clear()
{
    // The base is cleared before the indexes, because cached rows find their columns through them.
    // The lock is the one CreateDatabaseRecord holds while it fills the same indexes.
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_BC_ID, &IDX_BC_DELETED, &IDX_BC_CATEGORY_NAME, &IDX_BC_BILLING_STATUS_MASK,
             &IDX_BC_DBCMT_ID, &IDX_BC_CREATED_TIMESTAMP_UTC, &IDX_BC_UPDATED_TIMESTAMP_UTC})
        *index = -1;
}

void TDBC_GlBillingCategories::Load()
{
    // Schema 190, for example, loads the table but does not poll; 196 does both; 181 goes on to
    // the fixed rows below.
    TDBC_CacheBase::Load();
    const int version = TablesVersionDB();
    if (version >= kPollingVersion)
        StartPolling();
    if (version >= kTableVersion)
        return;
    // Older databases have no table: the categories they knew are fixed.
    const struct {
        // The ids are part of the data, since look-ups go by them. The statuses become masks
        // through AddBillingStatus: {0} gives 1, {1} gives 2, and {0, 1} for "Administrative"
        // gives 3.
        qint64 ID;
        const char *Name;
        std::initializer_list<qint32> Statuses;
    } fixed[] = {{1, "Regular work", {0}}, {2, "Vacation", {1}}, {3, "Sick time", {1}}, {4, "Jury", {1}},
        {5, "Holiday", {1}}, {6, "Administrative", {0, 1}}};
    // Held across the whole loop, so the rows go in under a single lock of the table.
    TSQL_TableLock lock(FRecords);
    for (const auto &category : fixed) {
        std::unique_ptr<TDBC_Record> record = CreateDatabaseRecord();
        auto &typed = static_cast<TDBC_GlBillingCategoryRecord &>(*record);
        typed.SetIdentityValue(category.ID);
        typed.SetBillingCategoryName(QString::fromLatin1(category.Name));
        for (qint32 status : category.Statuses)
            typed.AddBillingStatus(status);
        // The cache owns the row once it has accepted it, hence the release. A refused row stays
        // with the unique_ptr and is freed at the end of the pass.
        if (AddToCache(record.get(), true))
            record.release();
    }
}

std::unique_ptr<TDBC_Record> TDBC_GlBillingCategories::CreateDatabaseRecord()
{
    // Building a row passes the shared index members on to be filled, so two threads creating rows
    // must not do so at once.
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_GlBillingCategoryRecord>(
        this, kTable, QStringLiteral("BC_ID"), 0, IDX_BC_ID, QStringLiteral("BC_DELETED"), false, IDX_BC_DELETED, 10);
    record->AddField(QStringLiteral("BC_CATEGORY_NAME"), ftWideString, Variant::Null(), IDX_BC_CATEGORY_NAME);
    record->AddField(
        QStringLiteral("BC_BILLING_STATUS_MASK"), ftInteger, Variant(qint32(0)), IDX_BC_BILLING_STATUS_MASK);
    // These columns belong to schema 196 and later. Below it they are not added and their indexes
    // stay -1, so code that uses them has to check the version first.
    if (TablesVersionDB() >= kPollingVersion) {
        record->AddField(QStringLiteral("BC_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_BC_DBCMT_ID);
        record->AddField(
            QStringLiteral("BC_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_BC_CREATED_TIMESTAMP_UTC);
        record->AddField(
            QStringLiteral("BC_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_BC_UPDATED_TIMESTAMP_UTC);
        // Must follow the AddField calls above, which settle the index values passed here.
        record->SetTimestampFields(
            IDX_BC_CREATED_TIMESTAMP_UTC, IDX_BC_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_BC_DBCMT_ID);
    }
    return record;
}

IDBC_CacheRecord<TDBC_GlBillingCategoryRecord> TDBC_GlBillingCategories::GetRecordIntf(qint64 ABillingCategoryID) const
{
    return GetRecordHolder<TDBC_GlBillingCategoryRecord>(ABillingCategoryID);
}

bool TDBC_GlBillingCategories::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Without the wait, a walk begun during the load could miss categories.
    WaitForLoadedRecords();
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        // A row of another type is passed over without calling the handler. AStop goes through by
        // reference, so the handler itself ends the walk.
        if (auto *category = dynamic_cast<TDBC_GlBillingCategoryRecord *>(ARecord))
            AIterateHandler(category, AStop);
    });
}

bool TDBC_GlBillingCategories::HasDuplicateBillingCategoryName(
    qint64 AIgnoreID, const QString &ABillingCategoryName, bool &AIsDeleted)
{
    // A name checked before the load is complete could be reported as free although a category has
    // it.
    WaitForLoadedRecords();
    return HasDuplicateCachedName<TDBC_GlBillingCategoryRecord>(*this, AIgnoreID, ABillingCategoryName, AIsDeleted,
        [](const TDBC_GlBillingCategoryRecord &ARecord) { return ARecord.GetBillingCategoryName(); });
}

} // namespace bcv
