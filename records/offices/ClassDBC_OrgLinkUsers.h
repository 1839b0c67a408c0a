// User links (ORG_LINK_USER_USER): a superior and a subordinate user under a relationship type, with the
// validation of a new or edited link.
#pragma once

#include "records/offices/ClassDBC_OrgLinkBase.h"

#include <functional>

namespace bcv {

class TDBC_OrgLinkUsers;

/// A user link: ORG_ENTITY1_ID the superior, ORG_ENTITY2_ID the subordinate.
class TDBC_OrgLinkUsersRecord : public TDBC_OrgLinkBaseRecord
{
public:
    using TDBC_OrgLinkBaseRecord::TDBC_OrgLinkBaseRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetFirstUserID() const { return GetEntity1_ID(); }
    qint64 GetSecondUserID() const { return GetEntity2_ID(); }

    /// Inserts a link without validating it or auditing it; the cache holds it on return. Its id.
    static qint64 CreateNewLink(TDBC_Factory *ADBC_Factory, qint64 ALinkTypeID, TDateTime AValidityFromDate,
        TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster);
    /// Rewrites the cached link's values (a deleted link lives again); an id not cached does nothing.
    static void Update(TDBC_Factory *ADBC_Factory, qint64 AOrgLinkID, qint64 ALinkTypeID, TDateTime AValidityFromDate,
        TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster);
    using TDBC_OrgLinkBaseRecord::Update;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_OrgLinkUsers>). Cached from schema 176, follows the change
/// log from 196. Look-ups any thread, each after the load. Not copyable.
class TDBC_OrgLinkUsers : public TDBC_OrgLinkBase
{
public:
    enum TErrorType { etNone = 0, etDuplicate = 1, etMirrorDuplicate = 2, etHasSuperior = 3, etShortCircuit = 4 };
    using TIterateHandler = std::function<void(TDBC_OrgLinkUsersRecord *ARecord, bool &AStop)>;

    explicit TDBC_OrgLinkUsers(TDBC_Factory *ADBC_Factory);

    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_OrgLinkUsersRecord> GetRecordIntf(qint64 AOrgLinkID) const;
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);

    /// True when the link (ANewLinkID: the link edited, 0 for a new one) may be stored. A user cannot be
    /// their own superior; among the other live links of the type (their periods not consulted) the first
    /// that joins the same pair, the pair mirrored, or gives the subordinate a superior sets AErrorType.
    bool ValidateNewLink(qint64 ANewLinkID, qint64 ANewLinkTypeID, TDateTime ANewValidityFromDate,
        TDateTime ANewValidityToDate, qint64 ANewFirstUserID, qint64 ANewSecondUserID, TErrorType &AErrorType);
};

} // namespace bcv
