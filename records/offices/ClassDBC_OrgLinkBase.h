// The common shape of the organisation link tables (a first and a second entity joined under a
// relationship type, optionally for a period): the cached controller base with its date and count
// look-ups, and the link record.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "foundation/core/DateTime.h"

#include <mutex>

namespace bcv {

class TDBC_OrgLinkBase;

/// True when ADate lies in [AFromDate, AToDate], both bounds inclusive, a bound of 0 open; an ADate of 0
/// is always within. Pure; any thread.
bool IsWithinValidityPeriod(TDateTime ADate, TDateTime AFromDate, TDateTime AToDate);

/// One link row: ID, IS_DELETED, the two validity dates, the two entity ids, the link type and the two
/// server-UTC time stamps, then the derived table's own columns. One thread at a time; not copyable:
/// GetCopy.
class TDBC_OrgLinkBaseRecord : public TDBC_CacheRecord
{
public:
    /// The row of ATableName with identity ID (0) and deleted flag IS_DELETED (False); AFieldCount is the
    /// expected number of fields. The controller declares the remaining columns (AddLinkFields).
    TDBC_OrgLinkBaseRecord(TDBC_OrgLinkBase *AParentDBC, const QString &ATableName, int AFieldCount);
    explicit TDBC_OrgLinkBaseRecord(const TDBC_Record &ADatabaseRecord) : TDBC_CacheRecord(ADatabaseRecord) { }

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetLinkID() const { return GetIdentityValue(); }
    /// 0 for Null.
    qint64 GetLinkTypeID() const;
    qint64 GetEntity1_ID() const;
    qint64 GetEntity2_ID() const;
    TDateTime GetValidityFromDate() const;
    TDateTime GetValidityToDate() const;

    /// Stores the type and both entity ids as given (0 as 0), each date or Null for 0, and IS_DELETED
    /// False (a deleted link lives again); the six fields are marked modified.
    void SetLinkValues(qint64 ALinkTypeID, TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID,
        qint64 AEntity2_ID);
    /// SetLinkValues on a clean row and NotifyDBC_Update on the calling thread; no audit record. A failure
    /// passes on.
    void Update(qint64 ALinkTypeID, TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID,
        qint64 AEntity2_ID, void *ABroadcaster);

protected:
    const TDBC_OrgLinkBase &Links() const;
    /// The class forms of the derived records: insert a link of the controller (no validation, no audit
    /// record) on the calling thread and return its id, the cache holding it when the call returns;
    /// update the cached link through a copy (the cache follows a successful write; an id not cached does
    /// nothing).
    static qint64 InsertLink(TDBC_OrgLinkBase &ALinks, qint64 ALinkTypeID, TDateTime AValidityFromDate,
        TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster);
    static void UpdateCachedLink(TDBC_OrgLinkBase &ALinks, qint64 AOrgLinkID, qint64 ALinkTypeID,
        TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID,
        void *ABroadcaster);
};

/// The cached controller base of the link tables: the whole table in memory, kept current from the change
/// log by the derived controllers that poll. Only derived controllers are created. Look-ups: any thread;
/// Load, Clear: the factory's thread. Not copyable.
class TDBC_OrgLinkBase : public TDBC_CacheBase
{
public:
    TDBC_OrgLinkBase(TDBC_Factory *ADBC_Factory, TDBC_OrgEntityLinkKind AEntityLinkKind, const QString &ATableName);

    /// The inherited Clear, then every column position back to -1.
    void Clear() override;
    /// The inherited load; then, when supported and the table has its change-id column, follows the change log.
    void Load() override;
    /// Declares the seven common columns after ID and IS_DELETED on a fresh record and its server-UTC
    /// time stamps. Derived CreateDatabaseRecord calls it before declaring their own columns.
    virtual void AddLinkFields(TDBC_OrgLinkBaseRecord &ARecord);

    TDBC_OrgEntityLinkKind EntityLinkKind() const { return FEntityLinkKind; }

    /// Hands the consumer, on the calling thread, the number of live links of the first entity.
    void SendToConsumer_CounterByFirstEntityID(const TDBC_ValueConsumer &AConsumer, qint64 AEntityID);
    /// The first entity of the only live link of the type to the second entity that holds on AAsOfDate
    /// (validity dates cut to whole days); 0 for none and for several. Waits for the load.
    qint64 FindUniqueEntity1_ID(qint64 ALinkTypeID, qint64 AEntity2_ID, TDateTime AAsOfDate);
    /// The same with the two entities exchanged.
    qint64 FindUniqueEntity2_ID(qint64 ALinkTypeID, qint64 AEntity1_ID, TDateTime AAsOfDate);
    /// The number of live links of the type; counts what is in memory without waiting for the load.
    int GetEntityLinkTypeCount(qint64 ALinkTypeID);

    int IDX_ID = -1;
    int IDX_VALIDITY_FROM_DATE = -1;
    int IDX_VALIDITY_TO_DATE = -1;
    int IDX_ORG_ENTITY1_ID = -1;
    int IDX_ORG_ENTITY2_ID = -1;
    int IDX_LINK_TYPE_ID = -1;
    int IDX_CREATED_TIMESTAMP_UTC = -1;
    int IDX_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_IS_DELETED = -1;
    int IDX_DBCMT_ID = -1;

protected:
    /// The schema version from which the link tables have DBCMT_ID and follow the change log.
    static constexpr int kPollingTablesVersion = 196;
    /// Whether the table has DBCMT_ID and follows the change log: from kPollingTablesVersion on. The link
    /// tables of the organisation model have no change-id column at any version.
    virtual bool HasChangeIdColumn() const { return TablesVersionDB() >= kPollingTablesVersion; }

    /// A new link row of class R with the common columns and, from schema 196 on, DBCMT_ID (an ordinary
    /// column); the caller owns it.
    template<class R> std::unique_ptr<TDBC_Record> NewLinkRecord()
    {
        std::lock_guard guard(FColumnsLock);
        auto record = std::make_unique<R>(this, FTableName, kLinkFieldCount);
        AddLinkFields(*record);
        if (HasChangeIdColumn())
            record->AddField(QStringLiteral("DBCMT_ID"), ftLargeint, Variant::Null(), IDX_DBCMT_ID);
        // Writes read the change id back, so a change polled before them never replaces newer cached values.
        record->SetDbcmtGuidField(IDX_DBCMT_ID);
        return record;
    }
    /// The cached link as an R, in the iteration of the derived controllers.
    template<class R, class H> bool IterateAs(bool AIsIteratorReadOnly, const H &AIterateHandler)
    {
        WaitForLoadedRecords();
        return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
            if (auto *link = dynamic_cast<R *>(ARecord))
                AIterateHandler(link, AStop);
        });
    }
    /// Runs the read-only visit of the live links under the table's lock; the handler returns whether to
    /// stop.
    bool VisitLiveLinks(const std::function<bool(TDBC_OrgLinkBaseRecord &ALink)> &AVisit);
    /// The ids of the live links for which the predicate holds, in table order, after the load.
    QList<qint64> LiveLinkIDs(const std::function<bool(const TDBC_OrgLinkBaseRecord &ALink)> &APredicate);

    TDBC_OrgEntityLinkKind FEntityLinkKind;
    mutable std::mutex FColumnsLock;

private:
    static constexpr int kLinkFieldCount = 20;
    const QString FTableName;
    qint64 FindUniquePartner(qint64 ALinkTypeID, qint64 AEntityID, TDateTime AAsOfDate, bool AFindFirst);
};

} // namespace bcv
