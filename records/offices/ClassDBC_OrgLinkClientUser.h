// Client-user links (ORG_LINK_CLIENT_USER): a client and a user under a relationship type, with the
// validation of a link and the per-user count, deletion and reassignment.
#pragma once

#include "records/offices/ClassDBC_OrgLinkBase.h"

#include <functional>

namespace bcv {

class TStdPooledThread;

/// A client-user link: ORG_ENTITY1_ID the client, ORG_ENTITY2_ID the user.
class TDBC_OrgLinkClientUserRecord : public TDBC_OrgLinkBaseRecord
{
public:
    using TDBC_OrgLinkBaseRecord::TDBC_OrgLinkBaseRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetClientID() const { return GetEntity1_ID(); }
    /// Stores the id (0 as 0) and marks it modified.
    void SetClientID(qint64 AValue);
    qint64 GetUserID() const { return GetEntity2_ID(); }
    void SetUserID(qint64 AValue);

    /// As TDBC_OrgLinkUsersRecord's: the client first, the user second.
    static qint64 CreateNewLink(TDBC_Factory *ADBC_Factory, qint64 ALinkTypeID, TDateTime AValidityFromDate,
        TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster);
    static void Update(TDBC_Factory *ADBC_Factory, qint64 AOrgLinkID, qint64 ALinkTypeID, TDateTime AValidityFromDate,
        TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster);
    using TDBC_OrgLinkBaseRecord::Update;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_OrgLinkClientUser>). Cached from schema 180, follows the
/// change log from 196. Look-ups any thread, each after the load; the writes run on the calling thread,
/// post no audit record and pass failures on (links written before a failing one stay written).
class TDBC_OrgLinkClientUser : public TDBC_OrgLinkBase
{
public:
    enum TErrorType { etNone = 0, etExactDuplicate = 1, etRelationshipToAnotherUser = 2 };
    using TIterateHandler = std::function<void(TDBC_OrgLinkClientUserRecord *ARecord, bool &AStop)>;

    static constexpr int kMinimumTablesVersion = 180;

    explicit TDBC_OrgLinkClientUser(TDBC_Factory *ADBC_Factory);

    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_OrgLinkClientUserRecord> GetRecordIntf(qint64 AOrgLinkID) const;
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);

    /// True when the link may be stored: a client has at most one live link per type (periods not
    /// consulted). AErrorType tells the conflict.
    bool ValidateNewLink(qint64 ANewLinkID, qint64 ANewLinkTypeID, TDateTime ANewValidityFromDate,
        TDateTime ANewValidityToDate, qint64 ANewClientID, qint64 ANewUserID, TErrorType &AErrorType);
    /// The user's live links of any type and period; 0 for ids of 0 or below.
    int GetCustomerLinkCountByUser(qint64 AUserID);
    /// Marks the user's live links deleted, one write each; nothing for 0. AThread is not used.
    void DeleteLinksByUser(qint64 ALinkUserID, void *ABroadcaster, TStdPooledThread *AThread);
    /// Moves the old user's live links to the new user without validating them; nothing when either id is
    /// 0 or both are equal. AThread is not used.
    void ReassignLinksByUser(qint64 AOldUserID, qint64 ANewUserID, void *ABroadcaster, TStdPooledThread *AThread);
};

} // namespace bcv
