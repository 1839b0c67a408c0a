// The shape every cache of the organisation model shares: rows with ID, IS_DELETED and server-UTC time
// stamps, declared from a column table, and the schema version from which the model exists.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/DBC_Factory.h"
#include "records/workflow/WorkflowColumns.h"

#include <mutex>

namespace bcv {

/// A cached controller of the organisation model. Below kOrganisationTablesVersion the database has no
/// such table: IsSupported is false, the cache stays empty and callers take the client path over
/// TT_CUSTOMERS. Look-ups: any thread; Load, Clear: the factory's thread. Not copyable.
class TDBC_OrgCacheBase : public TDBC_CacheBase
{
public:
    /// The schema version that creates the organisation tables; above the program's own (205).
    static constexpr int kOrganisationTablesVersion = 1001;

    TDBC_OrgCacheBase(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType, const QString &ATableName);

    const QString &TableName() const { return FTableName; }

    int IDX_ID = -1;
    int IDX_IS_DELETED = -1;
    int IDX_CREATED_TIMESTAMP_UTC = -1;
    int IDX_UPDATED_TIMESTAMP_UTC = -1;

protected:
    /// A new row of class R (owned by the caller) with ID, IS_DELETED, the table's columns in order and its
    /// time stamps from the server's UTC clock; the index fields are fixed on the way.
    template<class R, class C, std::size_t N>
    std::unique_ptr<TDBC_Record> NewOrgRecord(C &AController, const TWF_CachedColumn<C> (&AColumns)[N])
    {
        std::lock_guard guard(FColumnsLock);
        auto record = std::make_unique<R>(this, FTableName, QStringLiteral("ID"), 0, IDX_ID,
            QStringLiteral("IS_DELETED"), false, IDX_IS_DELETED, int(N) + 2);
        DeclareColumns(*record, AController, AColumns, 0);
        record->SetTimestampFields(
            IDX_CREATED_TIMESTAMP_UTC, IDX_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        return record;
    }
    /// The inherited Clear, then every index field of the table and the shared ones -1.
    template<class C, std::size_t N> void ClearOrgColumns(C &AController, const TWF_CachedColumn<C> (&AColumns)[N])
    {
        TDBC_CacheBase::Clear();
        std::lock_guard guard(FColumnsLock);
        ClearColumnIndexes(AController, AColumns);
        IDX_ID = IDX_IS_DELETED = -1;
    }

private:
    std::mutex FColumnsLock;
    const QString FTableName;
};

/// Creates a row of the factory's controller C as an R, lets ASetValues fill it, inserts it on the calling
/// thread with ABroadcaster as originator and answers its id (Null reads 0); the row is freed in every
/// case. The create operations of the organisation records.
template<class C, class R, class F>
qint64 InsertNewOrgRow(TDBC_Factory *ADBC_Factory, void *ABroadcaster, const F &ASetValues)
{
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<C>()->CreateDatabaseRecord();
    auto &record = static_cast<R &>(*row);
    ASetValues(record);
    record.NotifyDBC_Insert(ABroadcaster);
    return record.GetIdentityValue();
}

} // namespace bcv
