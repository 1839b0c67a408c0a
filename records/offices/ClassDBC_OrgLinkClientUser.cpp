/*
 * Stores and checks links between a client, held as the first entity, and a user, held as the
 * second. The static record calls fetch the controller from the factory and hand over to the
 * shared insert and update of the base class. Validation is a separate step that the writes do not
 * run, so callers ask ValidateNewLink before they store. The bulk operations per user first
 * collect the ids of the live links and then write the links one by one.
 */
#include "records/offices/ClassDBC_OrgLinkClientUser.h"

#include "datacache/DBC_Factory.h"
#include "records/CachedRecordHelpers.h"

namespace bcv {

std::unique_ptr<TSQL_Record> TDBC_OrgLinkClientUserRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgLinkClientUserRecord>(*this);
}

// Changes only the value in this record; a NotifyDBC_Update has to follow for it to be stored.
void TDBC_OrgLinkClientUserRecord::SetClientID(qint64 AValue)
{
    SetValueByIndex(Links().IDX_ORG_ENTITY1_ID, Variant(AValue));
}

void TDBC_OrgLinkClientUserRecord::SetUserID(qint64 AValue)
{
    SetValueByIndex(Links().IDX_ORG_ENTITY2_ID, Variant(AValue));
}

qint64 TDBC_OrgLinkClientUserRecord::CreateNewLink(TDBC_Factory *ADBC_Factory, qint64 ALinkTypeID,
    TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster)
{
    return InsertLink(*ADBC_Factory->GetDBC<TDBC_OrgLinkClientUser>(), ALinkTypeID, AValidityFromDate, AValidityToDate,
        AEntity1_ID, AEntity2_ID, ABroadcaster);
}

// Static, unlike the inherited Update, which works on the record it is called on; this one finds
// the link by its id.
void TDBC_OrgLinkClientUserRecord::Update(TDBC_Factory *ADBC_Factory, qint64 AOrgLinkID, qint64 ALinkTypeID,
    TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster)
{
    UpdateCachedLink(*ADBC_Factory->GetDBC<TDBC_OrgLinkClientUser>(), AOrgLinkID, ALinkTypeID, AValidityFromDate,
        AValidityToDate, AEntity1_ID, AEntity2_ID, ABroadcaster);
}

TDBC_OrgLinkClientUser::TDBC_OrgLinkClientUser(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgLinkBase(ADBC_Factory, elkClientUser, QStringLiteral("ORG_LINK_CLIENT_USER"))
{
    // Set in the body because the field belongs to a base class and cannot appear in this
    // initialiser list.
    FMinimumTablesVersionDB = kMinimumTablesVersion;
}

std::unique_ptr<TDBC_Record> TDBC_OrgLinkClientUser::CreateDatabaseRecord()
{
    return NewLinkRecord<TDBC_OrgLinkClientUserRecord>();
}

IDBC_CacheRecord<TDBC_OrgLinkClientUserRecord> TDBC_OrgLinkClientUser::GetRecordIntf(qint64 AOrgLinkID) const
{
    return GetRecordHolder<TDBC_OrgLinkClientUserRecord>(AOrgLinkID);
}

bool TDBC_OrgLinkClientUser::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Waits for the loaded records first, then passes on only rows that are of this record class.
    // Deleted rows are included, unlike in VisitLiveLinks.
    return IterateAs<TDBC_OrgLinkClientUserRecord>(AIsIteratorReadOnly, AIterateHandler);
}

bool TDBC_OrgLinkClientUser::ValidateNewLink(qint64 ANewLinkID, qint64 ANewLinkTypeID, TDateTime ANewValidityFromDate,
    TDateTime ANewValidityToDate, qint64 ANewClientID, qint64 ANewUserID, TErrorType &AErrorType)
{
    Q_UNUSED(ANewValidityFromDate);
    Q_UNUSED(ANewValidityToDate);
    WaitForLoadedRecords();
    TErrorType error = etNone;
    VisitLiveLinks([&](TDBC_OrgLinkBaseRecord &ALink) {
        // The link's own id is skipped so that an edited link does not conflict with its stored
        // self.
        if (ALink.GetLinkID() == ANewLinkID || ALink.GetLinkTypeID() != ANewLinkTypeID
            || ALink.GetEntity1_ID() != ANewClientID)
            return false;
        // If client 7 already has a link of type 3 to user 20, a new one to user 20 is
        // etExactDuplicate and one to user 21 is etRelationshipToAnotherUser. The first such link
        // found decides, and the visit stops.
        error = ALink.GetEntity2_ID() == ANewUserID ? etExactDuplicate : etRelationshipToAnotherUser;
        return true;
    });
    // Written on success too, so a value left from an earlier call is replaced by etNone.
    AErrorType = error;
    return error == etNone;
}

int TDBC_OrgLinkClientUser::GetCustomerLinkCountByUser(qint64 AUserID)
{
    // A Null user reads as 0, so without this guard an id of 0 would count the links that have no
    // user.
    if (AUserID <= 0)
        return 0;
    return int(LiveLinkIDs([AUserID](const TDBC_OrgLinkBaseRecord &ALink) {
        return ALink.GetEntity2_ID() == AUserID;
    }).size());
}

void TDBC_OrgLinkClientUser::DeleteLinksByUser(qint64 ALinkUserID, void *ABroadcaster, TStdPooledThread *AThread)
{
    Q_UNUSED(AThread);
    // Without this exit, 0 would match every live link whose user is Null and delete them all.
    if (ALinkUserID == 0)
        return;
    // One link at a time through a copy, the table unlocked between them: the cache takes each delete
    // once its statement has succeeded.
    for (qint64 id : LiveLinkIDs(
             [ALinkUserID](const TDBC_OrgLinkBaseRecord &ALink) { return ALink.GetEntity2_ID() == ALinkUserID; }))
        if (std::unique_ptr<TDBC_OrgLinkClientUserRecord> link
            = CopyOfCachedRecord<TDBC_OrgLinkClientUserRecord>(*this, id)) {
            // Cleared first so that the deleted flag is the only change marked on the copy. A link
            // no longer cached gives a null copy and is passed over.
            link->ResetModified();
            link->SetDeletedValue(true);
            link->NotifyDBC_Delete(ABroadcaster);
        }
}

void TDBC_OrgLinkClientUser::ReassignLinksByUser(
    qint64 AOldUserID, qint64 ANewUserID, void *ABroadcaster, TStdPooledThread *AThread)
{
    Q_UNUSED(AThread);
    // An old id of 0 would pick up links without a user, a new id of 0 would leave links without
    // one, and equal ids would only cause needless writes.
    if (AOldUserID == 0 || ANewUserID == 0 || AOldUserID == ANewUserID)
        return;
    for (qint64 id :
        LiveLinkIDs([AOldUserID](const TDBC_OrgLinkBaseRecord &ALink) { return ALink.GetEntity2_ID() == AOldUserID; }))
        if (std::unique_ptr<TDBC_OrgLinkClientUserRecord> link
            = CopyOfCachedRecord<TDBC_OrgLinkClientUserRecord>(*this, id)) {
            link->ResetModified();
            // Client, type and dates stay as they are. The limit of one live link per client and
            // type therefore cannot be broken here, as neither of the two changes.
            link->SetUserID(ANewUserID);
            link->NotifyDBC_Update(ABroadcaster);
        }
}

} // namespace bcv
