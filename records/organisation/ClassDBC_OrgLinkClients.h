// Client links of the organisation model: a person (ORG_LINK_CLIENT_PERSON) or a company
// (ORG_LINK_CLIENT_COMPANY) tied to an organisation client under a relationship type.
#pragma once

#include "records/offices/ClassDBC_OrgLinkBase.h"

namespace bcv {

/// A client-person link: ORG_ENTITY1_ID the client, ORG_ENTITY2_ID the person.
class TDBC_OrgLinkClientPersonRecord : public TDBC_OrgLinkBaseRecord
{
public:
    using TDBC_OrgLinkBaseRecord::TDBC_OrgLinkBaseRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetClientID() const { return GetEntity1_ID(); }
    /// Stores the id (0 as 0).
    void SetClientID(qint64 AValue);
    qint64 GetPersonID() const { return GetEntity2_ID(); }
    void SetPersonID(qint64 AValue);
    /// JOB_TITLE; Null reads empty. No operation writes it.
    QString GetJobTitle() const;

    /// Inserts a link on the calling thread (no validation, no audit record) and answers its id.
    static qint64 CreateNewLink(TDBC_Factory *ADBC_Factory, qint64 ALinkTypeID, TDateTime AValidityFromDate,
        TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster);
};

/// A client-company link: ORG_ENTITY1_ID the client, ORG_ENTITY2_ID the company.
class TDBC_OrgLinkClientCompanyRecord : public TDBC_OrgLinkBaseRecord
{
public:
    using TDBC_OrgLinkBaseRecord::TDBC_OrgLinkBaseRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetClientID() const { return GetEntity1_ID(); }
    void SetClientID(qint64 AValue);
    qint64 GetCompanyID() const { return GetEntity2_ID(); }
    void SetCompanyID(qint64 AValue);

    static qint64 CreateNewLink(TDBC_Factory *ADBC_Factory, qint64 ALinkTypeID, TDateTime AValidityFromDate,
        TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster);
};

/// One per factory each (TDBC_Factory::GetDBC<T>). Cached from schema 1001 (the organisation model); the
/// tables have no change-id column, so the caches follow only the changes announced on this workstation.
/// GetRecordIntf waits for the load; an empty holder for an id not cached.
class TDBC_OrgLinkClientPerson : public TDBC_OrgLinkBase
{
public:
    explicit TDBC_OrgLinkClientPerson(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    bool HasChangeIdColumn() const override { return false; }
    IDBC_CacheRecord<TDBC_OrgLinkClientPersonRecord> GetRecordIntf(qint64 AOrgLinkID) const;

    int IDX_JOB_TITLE = -1;
};

class TDBC_OrgLinkClientCompany : public TDBC_OrgLinkBase
{
public:
    explicit TDBC_OrgLinkClientCompany(TDBC_Factory *ADBC_Factory);

    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    bool HasChangeIdColumn() const override { return false; }
    IDBC_CacheRecord<TDBC_OrgLinkClientCompanyRecord> GetRecordIntf(qint64 AOrgLinkID) const;
};

} // namespace bcv
