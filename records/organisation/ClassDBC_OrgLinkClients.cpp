/*
 * Ties clients to persons and to companies, with one table and one controller for each kind of
 * link. The client is always entity 1 and the person or company entity 2; the shared link base
 * supplies those columns and the insert. Creation goes from the static CreateNewLink through the
 * factory's controller to InsertLink. Only the person link adds a column of its own, the job
 * title, whose index is fixed when a row is created and reset by Clear.
 */
#include "records/organisation/ClassDBC_OrgLinkClients.h"

#include "datacache/DBC_Factory.h"
#include "records/organisation/ClassDBC_OrgCacheBase.h"

namespace bcv {

// ---- Client-person links

std::unique_ptr<TSQL_Record> TDBC_OrgLinkClientPersonRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgLinkClientPersonRecord>(*this);
}

void TDBC_OrgLinkClientPersonRecord::SetClientID(qint64 AValue)
{
    SetValueByIndex(Links().IDX_ORG_ENTITY1_ID, Variant(AValue));
}

void TDBC_OrgLinkClientPersonRecord::SetPersonID(qint64 AValue)
{
    SetValueByIndex(Links().IDX_ORG_ENTITY2_ID, Variant(AValue));
}

QString TDBC_OrgLinkClientPersonRecord::GetJobTitle() const
{
    // Links() gives the shared base, which does not know the job title, hence the cast to the
    // person controller.
    return GetStringByIndex(static_cast<const TDBC_OrgLinkClientPerson &>(Links()).IDX_JOB_TITLE);
}

// Both ids have the same type, so the compiler does not notice a swap: client 12 and person 40
// must be passed as 12, 40.
qint64 TDBC_OrgLinkClientPersonRecord::CreateNewLink(TDBC_Factory *ADBC_Factory, qint64 ALinkTypeID,
    TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster)
{
    return InsertLink(*ADBC_Factory->GetDBC<TDBC_OrgLinkClientPerson>(), ALinkTypeID, AValidityFromDate,
        AValidityToDate, AEntity1_ID, AEntity2_ID, ABroadcaster);
}

TDBC_OrgLinkClientPerson::TDBC_OrgLinkClientPerson(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgLinkBase(ADBC_Factory, elkClientPerson, QStringLiteral("ORG_LINK_CLIENT_PERSON"))
{
    // The link controllers do not descend from TDBC_OrgCacheBase, whose constructor sets this
    // limit, so each sets it itself.
    FMinimumTablesVersionDB = TDBC_OrgCacheBase::kOrganisationTablesVersion;
}

void TDBC_OrgLinkClientPerson::Clear()
{
    TDBC_OrgLinkBase::Clear();
    // Taken after the inherited Clear has returned, so it covers only the index reset here.
    std::lock_guard guard(FColumnsLock);
    IDX_JOB_TITLE = -1;
}

std::unique_ptr<TDBC_Record> TDBC_OrgLinkClientPerson::CreateDatabaseRecord()
{
    std::unique_ptr<TDBC_Record> record = NewLinkRecord<TDBC_OrgLinkClientPersonRecord>();
    std::lock_guard guard(FColumnsLock);
    // Added after the fields of the shared link shape, so the title follows them in the row. This
    // call gives IDX_JOB_TITLE the position that GetJobTitle reads.
    record->AddField(QStringLiteral("JOB_TITLE"), ftString, Variant::Null(), IDX_JOB_TITLE);
    return record;
}

IDBC_CacheRecord<TDBC_OrgLinkClientPersonRecord> TDBC_OrgLinkClientPerson::GetRecordIntf(qint64 AOrgLinkID) const
{
    return GetRecordHolder<TDBC_OrgLinkClientPersonRecord>(AOrgLinkID);
}

// ---- Client-company links

std::unique_ptr<TSQL_Record> TDBC_OrgLinkClientCompanyRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgLinkClientCompanyRecord>(*this);
}

void TDBC_OrgLinkClientCompanyRecord::SetClientID(qint64 AValue)
{
    SetValueByIndex(Links().IDX_ORG_ENTITY1_ID, Variant(AValue));
}

void TDBC_OrgLinkClientCompanyRecord::SetCompanyID(qint64 AValue)
{
    // Same column as the person's id in the other link table; only the table tells which kind of
    // entity it means.
    SetValueByIndex(Links().IDX_ORG_ENTITY2_ID, Variant(AValue));
}

qint64 TDBC_OrgLinkClientCompanyRecord::CreateNewLink(TDBC_Factory *ADBC_Factory, qint64 ALinkTypeID,
    TDateTime AValidityFromDate, TDateTime AValidityToDate, qint64 AEntity1_ID, qint64 AEntity2_ID, void *ABroadcaster)
{
    return InsertLink(*ADBC_Factory->GetDBC<TDBC_OrgLinkClientCompany>(), ALinkTypeID, AValidityFromDate,
        AValidityToDate, AEntity1_ID, AEntity2_ID, ABroadcaster);
}

TDBC_OrgLinkClientCompany::TDBC_OrgLinkClientCompany(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgLinkBase(ADBC_Factory, elkClientCompany, QStringLiteral("ORG_LINK_CLIENT_COMPANY"))
{
    FMinimumTablesVersionDB = TDBC_OrgCacheBase::kOrganisationTablesVersion;
}

std::unique_ptr<TDBC_Record> TDBC_OrgLinkClientCompany::CreateDatabaseRecord()
{
    // Company links have no column beyond the shared shape, so there is no further index to fix
    // under the lock.
    return NewLinkRecord<TDBC_OrgLinkClientCompanyRecord>();
}

IDBC_CacheRecord<TDBC_OrgLinkClientCompanyRecord> TDBC_OrgLinkClientCompany::GetRecordIntf(qint64 AOrgLinkID) const
{
    return GetRecordHolder<TDBC_OrgLinkClientCompanyRecord>(AOrgLinkID);
}

} // namespace bcv
