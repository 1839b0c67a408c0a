/*
 * Base for cached link tables that join two entities under a type and an optional period. The
 * controller holds the column positions that every record reads its values through, so a record is
 * usable only together with its controller. Writes go through a record: values are set, a Notify
 * call stores them, and updates work on a copy of the cached row. Look-ups run the other way,
 * through one visitor that passes over deleted rows, and differ in whether they wait for the load
 * first.
 */
#include "records/offices/ClassDBC_OrgLinkBase.h"

#include "records/CachedRecordHelpers.h"

#include <cmath>

namespace bcv {

bool IsWithinValidityPeriod(TDateTime ADate, TDateTime AFromDate, TDateTime AToDate)
{
    // Without this exit a date of 0 would fail against a set start, since 45000 <= 0 is false.
    if (ADate == 0)
        return true;
    // With a start of 45000 and an end of 0, 45010 passes and 44999 does not. A Null date reads as
    // 0 from the record's getters, so it arrives here as an open bound.
    return (AFromDate == 0 || AFromDate <= ADate) && (AToDate == 0 || ADate <= AToDate);
}

// ---- Record

TDBC_OrgLinkBaseRecord::TDBC_OrgLinkBaseRecord(TDBC_OrgLinkBase *AParentDBC, const QString &ATableName, int AFieldCount)
    : TDBC_CacheRecord(AParentDBC, ATableName, QStringLiteral("ID"), 0, AParentDBC->IDX_ID,
        QStringLiteral("IS_DELETED"), false, AParentDBC->IDX_IS_DELETED, AFieldCount)
{ }

const TDBC_OrgLinkBase &TDBC_OrgLinkBaseRecord::Links() const
{
    // The cast is unchecked: a link record must belong to a controller derived from
    // TDBC_OrgLinkBase, as the constructor's parameter type demands.
    return *static_cast<const TDBC_OrgLinkBase *>(FParentDBC);
}

// Derived records override this with their own class; otherwise the copy would be a plain base
// record and a dynamic_cast to the derived class would fail on it.
std::unique_ptr<TSQL_Record> TDBC_OrgLinkBaseRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgLinkBaseRecord>(*this);
}

qint64 TDBC_OrgLinkBaseRecord::GetLinkTypeID() const
{
    return GetIdOrZeroByIndex(Links().IDX_LINK_TYPE_ID);
}

qint64 TDBC_OrgLinkBaseRecord::GetEntity1_ID() const
{
    return GetIdOrZeroByIndex(Links().IDX_ORG_ENTITY1_ID);
}

qint64 TDBC_OrgLinkBaseRecord::GetEntity2_ID() const
{
    return GetIdOrZeroByIndex(Links().IDX_ORG_ENTITY2_ID);
}

TDateTime TDBC_OrgLinkBaseRecord::GetValidityFromDate() const
{
    return GetDateTimeOrZeroByIndex(Links().IDX_VALIDITY_FROM_DATE);
}

TDateTime TDBC_OrgLinkBaseRecord::GetValidityToDate() const
{
    return GetDateTimeOrZeroByIndex(Links().IDX_VALIDITY_TO_DATE);
}

void TDBC_OrgLinkBaseRecord::SetLinkValues(
    qint64 ALinkTypeID, TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID)
{
    const TDBC_OrgLinkBase &l = Links();
    SetValueByIndex(l.IDX_LINK_TYPE_ID, Variant(ALinkTypeID));
    SetValueByIndex(l.IDX_ORG_ENTITY1_ID, Variant(AEntity1_ID));
    SetValueByIndex(l.IDX_ORG_ENTITY2_ID, Variant(AEntity2_ID));
    // A date of 0 is stored as Null and read back as 0, so an open bound survives the round trip.
    SetDateTimeOrZeroByIndex(l.IDX_VALIDITY_FROM_DATE, AValidityFromDate);
    SetDateTimeOrZeroByIndex(l.IDX_VALIDITY_TO_DATE, AValidityToDate);
    SetDeletedValue(false);
}

void TDBC_OrgLinkBaseRecord::Update(qint64 ALinkTypeID, TDateTime AValidityFromDate, TDateTime AValidityToDate,
    qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster)
{
    // Must come before SetLinkValues: it drops marks carried over from earlier changes, and run
    // afterwards it would also drop the marks of the six fields just set.
    ResetModified();
    SetLinkValues(ALinkTypeID, AValidityFromDate, AValidityToDate, AEntity1_ID, AEntity2_ID);
    NotifyDBC_Update(ABroadcaster);
}

qint64 TDBC_OrgLinkBaseRecord::InsertLink(TDBC_OrgLinkBase &ALinks, qint64 ALinkTypeID, TDateTime AValidityFromDate,
    TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster)
{
    // CreateDatabaseRecord is virtual, so the row has the derived class and its columns. The cast
    // below relies on each link controller creating a TDBC_OrgLinkBaseRecord or a descendant.
    std::unique_ptr<TDBC_Record> row = ALinks.CreateDatabaseRecord();
    auto &link = static_cast<TDBC_OrgLinkBaseRecord &>(*row);
    link.SetLinkValues(ALinkTypeID, AValidityFromDate, AValidityToDate, AEntity1_ID, AEntity2_ID);
    link.NotifyDBC_Insert(ABroadcaster);
    // The identity starts at 0, so it is read only after the insert has gone through.
    return link.GetLinkID();
}

void TDBC_OrgLinkBaseRecord::UpdateCachedLink(TDBC_OrgLinkBase &ALinks, qint64 AOrgLinkID, qint64 ALinkTypeID,
    TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster)
{
    // Working on a copy leaves the cached row unchanged if the write fails. An id that is not
    // cached gives a null pointer, and the caller is not told that nothing was written.
    if (std::unique_ptr<TDBC_OrgLinkBaseRecord> link = CopyOfCachedRecord<TDBC_OrgLinkBaseRecord>(ALinks, AOrgLinkID))
        link->Update(ALinkTypeID, AValidityFromDate, AValidityToDate, AEntity1_ID, AEntity2_ID, ABroadcaster);
}

// ---- Controller

TDBC_OrgLinkBase::TDBC_OrgLinkBase(
    TDBC_Factory *ADBC_Factory, TDBC_OrgEntityLinkKind AEntityLinkKind, const QString &ATableName)
    : TDBC_CacheBase(ADBC_Factory, TDBC_OrgEntityLinkKindHelper::GetLinkEntityType(AEntityLinkKind), ATableName,
        QStringLiteral("ID"), QStringLiteral("IS_DELETED")),
      FEntityLinkKind(AEntityLinkKind),
      FTableName(ATableName)
{ }

void TDBC_OrgLinkBase::Load()
{
    TDBC_CacheBase::Load();
    // Polling starts only once the inherited load has returned. HasChangeIdColumn is virtual, so a
    // derived table without that column is loaded but not polled.
    if (IsSupported() && HasChangeIdColumn())
        StartPolling();
}

void TDBC_OrgLinkBase::Clear()
{
    TDBC_CacheBase::Clear();
    // Taken only after the inherited Clear has returned. NewLinkRecord declares its columns under
    // the same mutex, so it cannot run while the positions are half reset.
    std::lock_guard guard(FColumnsLock);
    for (int *index :
        {&IDX_ID, &IDX_VALIDITY_FROM_DATE, &IDX_VALIDITY_TO_DATE, &IDX_ORG_ENTITY1_ID, &IDX_ORG_ENTITY2_ID,
            &IDX_LINK_TYPE_ID, &IDX_CREATED_TIMESTAMP_UTC, &IDX_UPDATED_TIMESTAMP_UTC, &IDX_IS_DELETED, &IDX_DBCMT_ID})
        *index = -1;
}

// Runs with FColumnsLock already held by NewLinkRecord. An override must not lock it again,
// because std::mutex is not recursive.
void TDBC_OrgLinkBase::AddLinkFields(TDBC_OrgLinkBaseRecord &ARecord)
{
    ARecord.AddField(QStringLiteral("VALIDITY_FROM_DATE"), ftDateTime, Variant::Null(), IDX_VALIDITY_FROM_DATE);
    ARecord.AddField(QStringLiteral("VALIDITY_TO_DATE"), ftDateTime, Variant::Null(), IDX_VALIDITY_TO_DATE);
    ARecord.AddField(QStringLiteral("ORG_ENTITY1_ID"), ftLargeint, Variant::Null(), IDX_ORG_ENTITY1_ID);
    ARecord.AddField(QStringLiteral("ORG_ENTITY2_ID"), ftLargeint, Variant::Null(), IDX_ORG_ENTITY2_ID);
    // The column is 64-bit in every schema, so the type id is kept whole.
    ARecord.AddField(QStringLiteral("LINK_TYPE_ID"), ftLargeint, Variant::Null(), IDX_LINK_TYPE_ID);
    ARecord.AddField(QStringLiteral("CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_CREATED_TIMESTAMP_UTC);
    ARecord.AddField(QStringLiteral("UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_UPDATED_TIMESTAMP_UTC);
    // Follows the AddField calls because it uses the positions of the two time stamp columns
    // declared there.
    ARecord.SetTimestampFields(IDX_CREATED_TIMESTAMP_UTC, IDX_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
}

// Does not wait for the load; callers that need the full table wait beforehand. Rows of another
// class and deleted rows are skipped without touching AStop.
bool TDBC_OrgLinkBase::VisitLiveLinks(const std::function<bool(TDBC_OrgLinkBaseRecord &ALink)> &AVisit)
{
    return Iterate(true, [&](TSQL_Record *ARecord, bool &AStop) {
        auto *link = dynamic_cast<TDBC_OrgLinkBaseRecord *>(ARecord);
        if (link && !link->GetDeletedValue())
            AStop = AVisit(*link);
    });
}

// Collects ids rather than records, so callers can write to the links after the visit has ended
// and the table's lock is free again.
QList<qint64> TDBC_OrgLinkBase::LiveLinkIDs(const std::function<bool(const TDBC_OrgLinkBaseRecord &ALink)> &APredicate)
{
    WaitForLoadedRecords();
    QList<qint64> ids;
    VisitLiveLinks([&](TDBC_OrgLinkBaseRecord &ALink) {
        if (APredicate(ALink))
            ids.append(ALink.GetLinkID());
        return false;
    });
    return ids;
}

void TDBC_OrgLinkBase::SendToConsumer_CounterByFirstEntityID(const TDBC_ValueConsumer &AConsumer, qint64 AEntityID)
{
    SendToConsumer_Counter(AConsumer, [AEntityID](TSQL_Record *ARecord) {
        auto *link = dynamic_cast<TDBC_OrgLinkBaseRecord *>(ARecord);
        // The deleted check is repeated here because this count does not pass through
        // VisitLiveLinks.
        return link && !link->GetDeletedValue() && link->GetEntity1_ID() == AEntityID;
    });
}

// AFindFirst true matches AEntityID against the second entity and returns the first; false does
// the reverse.
qint64 TDBC_OrgLinkBase::FindUniquePartner(qint64 ALinkTypeID, qint64 AEntityID, TDateTime AAsOfDate, bool AFindFirst)
{
    WaitForLoadingToComplete();
    const qint64 linkTypeID = qint32(ALinkTypeID);
    qint64 result = 0;
    int matches = 0;
    VisitLiveLinks([&](TDBC_OrgLinkBaseRecord &ALink) {
        const qint64 known = AFindFirst ? ALink.GetEntity2_ID() : ALink.GetEntity1_ID();
        // Flooring lets a link starting at 45000.75 count for the whole of day 45000. AAsOfDate is
        // compared as passed, and 0 accepts links of any period.
        if (ALink.GetLinkTypeID() == linkTypeID && known == AEntityID
            && IsWithinValidityPeriod(
                AAsOfDate, std::floor(ALink.GetValidityFromDate()), std::floor(ALink.GetValidityToDate())))
            result = ++matches == 1 ? (AFindFirst ? ALink.GetEntity1_ID() : ALink.GetEntity2_ID()) : -1;
        // The visit never stops early, since a later row may still turn a single match into an
        // ambiguous one. One match keeps the partner's id; the second and later ones set -1, even
        // when they name the same partner.
        return false;
    });
    // Turns the -1 for several matches into 0, so callers cannot tell "none" from "several".
    return result > 0 ? result : 0;
}

qint64 TDBC_OrgLinkBase::FindUniqueEntity1_ID(qint64 ALinkTypeID, qint64 AEntity2_ID, TDateTime AAsOfDate)
{
    return FindUniquePartner(ALinkTypeID, AEntity2_ID, AAsOfDate, true);
}

qint64 TDBC_OrgLinkBase::FindUniqueEntity2_ID(qint64 ALinkTypeID, qint64 AEntity1_ID, TDateTime AAsOfDate)
{
    return FindUniquePartner(ALinkTypeID, AEntity1_ID, AAsOfDate, false);
}

int TDBC_OrgLinkBase::GetEntityLinkTypeCount(qint64 ALinkTypeID)
{
    const qint64 linkTypeID = qint32(ALinkTypeID);
    int count = 0;
    // Before the load is complete the count may come out too low, so 0 does not prove that the
    // table has no such link.
    VisitLiveLinks([&](TDBC_OrgLinkBaseRecord &ALink) {
        if (ALink.GetLinkTypeID() == linkTypeID)
            ++count;
        return false;
    });
    return count;
}

} // namespace bcv
