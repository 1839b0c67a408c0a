/*
 * Stores and checks links between two users, where the second user may have only one live link per
 * type. Creating and updating go through the factory's controller to the shared base code and
 * perform no validation. ValidateNewLink is therefore the caller's step before a write.
 */
#include "records/offices/ClassDBC_OrgLinkUsers.h"

#include "datacache/DBC_Factory.h"

namespace bcv {

// Keeps the copy in this class, which IterateAs requires of the rows it hands on.
std::unique_ptr<TSQL_Record> TDBC_OrgLinkUsersRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgLinkUsersRecord>(*this);
}

qint64 TDBC_OrgLinkUsersRecord::CreateNewLink(TDBC_Factory *ADBC_Factory, qint64 ALinkTypeID,
    TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster)
{
    return InsertLink(*ADBC_Factory->GetDBC<TDBC_OrgLinkUsers>(), ALinkTypeID, AValidityFromDate, AValidityToDate,
        AEntity1_ID, AEntity2_ID, ABroadcaster);
}

void TDBC_OrgLinkUsersRecord::Update(TDBC_Factory *ADBC_Factory, qint64 AOrgLinkID, qint64 ALinkTypeID,
    TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster)
{
    UpdateCachedLink(*ADBC_Factory->GetDBC<TDBC_OrgLinkUsers>(), AOrgLinkID, ALinkTypeID, AValidityFromDate,
        AValidityToDate, AEntity1_ID, AEntity2_ID, ABroadcaster);
}

TDBC_OrgLinkUsers::TDBC_OrgLinkUsers(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgLinkBase(ADBC_Factory, elkUsers, QStringLiteral("ORG_LINK_USER_USER"))
{ }

std::unique_ptr<TDBC_Record> TDBC_OrgLinkUsers::CreateDatabaseRecord()
{
    return NewLinkRecord<TDBC_OrgLinkUsersRecord>();
}

IDBC_CacheRecord<TDBC_OrgLinkUsersRecord> TDBC_OrgLinkUsers::GetRecordIntf(qint64 AOrgLinkID) const
{
    return GetRecordHolder<TDBC_OrgLinkUsersRecord>(AOrgLinkID);
}

bool TDBC_OrgLinkUsers::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    return IterateAs<TDBC_OrgLinkUsersRecord>(AIsIteratorReadOnly, AIterateHandler);
}

bool TDBC_OrgLinkUsers::ValidateNewLink(qint64 ANewLinkID, qint64 ANewLinkTypeID, TDateTime ANewValidityFromDate,
    TDateTime ANewValidityToDate, qint64 ANewFirstUserID, qint64 ANewSecondUserID, TErrorType &AErrorType)
{
    Q_UNUSED(ANewValidityFromDate);
    Q_UNUSED(ANewValidityToDate);
    // Decided from the arguments alone, before any wait for the load. Two ids of 0 are also
    // refused here.
    if (ANewFirstUserID == ANewSecondUserID) {
        AErrorType = etShortCircuit;
        return false;
    }
    WaitForLoadedRecords();
    TErrorType error = etNone;
    VisitLiveLinks([&](TDBC_OrgLinkBaseRecord &ALink) {
        // The link being edited is left out, as it would otherwise be reported as its own
        // duplicate.
        if (ALink.GetLinkID() == ANewLinkID || ALink.GetLinkTypeID() != ANewLinkTypeID)
            return false;
        const qint64 e1 = ALink.GetEntity1_ID();
        const qint64 e2 = ALink.GetEntity2_ID();
        // The order matters: an exact duplicate also shares the second user, so testing
        // etHasSuperior first would hide it. With 10 to 20 stored, a new 10 to 20 is etDuplicate,
        // 20 to 10 is etMirrorDuplicate, 11 to 20 is etHasSuperior, and 10 to 21 passes.
        if (ANewFirstUserID == e1 && ANewSecondUserID == e2)
            error = etDuplicate;
        else if (ANewSecondUserID == e1 && ANewFirstUserID == e2)
            error = etMirrorDuplicate;
        else if (ANewSecondUserID == e2)
            error = etHasSuperior;
        // Stops at the first conflicting row, so when several links conflict, table order decides
        // which error is reported.
        return error != etNone;
    });
    AErrorType = error;
    return error == etNone;
}

} // namespace bcv
