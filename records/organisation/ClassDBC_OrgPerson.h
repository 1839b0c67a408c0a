// Organisation persons (ORG_PERSONS) and companies (ORG_COMPANIES): the people and firms linked to
// organisation clients.
#pragma once

#include "datacache/ClassDBC_OrgEntityKind.h"
#include "datacache/ClassPersonSalutation.h"
#include "records/organisation/ClassDBC_OrgCacheBase.h"

namespace bcv {

/// One person row. One thread at a time.
class TDBC_OrgPersonRecord : public TDBC_CacheRecord
{
public:
    /// The values a person write stores.
    struct TPersonValues {
        TDateTime BirthDate = 0;
        QString Prefix;
        QString FirstName;
        QString MiddleName;
        QString LastName;
        QString Suffix;
        QString SSN;
        TPersonSalutation PersonSalutation = psaFullName;
        /// Kept only with psaCustom.
        QString CustomSalutationText;
        QString PreferredLanguage;
    };

    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    TDBC_OrgEntityInfo GetEntityInfo() const;
    /// The columns as text; Null reads empty.
    QString GetFirstName() const;
    QString GetMiddleName() const;
    QString GetLastName() const;
    QString GetPrefix() const;
    QString GetSuffix() const;
    QString GetSalutationText() const;
    /// First and last name joined by a blank (none when either is empty).
    QString GetFirstLastName() const;
    /// The greeting the stored salutation kind builds for the kind of person (SALUTATION_TYPE Null reads
    /// psaCustom, values outside 0..3 psaFullName).
    QString GetDefaultSalutationText(TPersonSalutationKind APersonSalutationKind) const;

    /// Inserts a person on the calling thread with ABroadcaster as originator and answers its id.
    static qint64 CreateNewPerson(TDBC_Factory *ADBC_Factory, const TPersonValues &AValues, void *ABroadcaster);
    /// Rewrites the person's values (modified flags cleared first) on the calling thread.
    void Update(const TPersonValues &AValues, void *ABroadcaster);

private:
    void SetPersonValues(const TPersonValues &AValues);
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_OrgPerson>). Not copyable.
class TDBC_OrgPerson : public TDBC_OrgCacheBase
{
public:
    explicit TDBC_OrgPerson(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    /// Waits for the load; an empty holder for an id not cached.
    IDBC_CacheRecord<TDBC_OrgPersonRecord> GetRecordIntf(qint64 APersonID) const;

    int IDX_BIRTH_DATE = -1;
    int IDX_PREFIX = -1;
    int IDX_SUFFIX = -1;
    int IDX_FIRST_NAME = -1;
    int IDX_MIDDLE_NAME = -1;
    int IDX_LAST_NAME = -1;
    int IDX_SALUTATION = -1;
    int IDX_SALUTATION_TYPE = -1;
    int IDX_PREFERRED_LANGUAGE = -1;
    int IDX_SSN = -1;
};

/// One company row. One thread at a time.
class TDBC_OrgCompanyRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    TDBC_OrgEntityInfo GetEntityInfo() const;
    QString GetCompanyName() const;
    QString GetCompanyEIN() const;
    QString GetCompanyPreferredLanguage() const;

    /// Inserts a company on the calling thread with ABroadcaster as originator and answers its id. DBA is
    /// never written.
    static qint64 CreateNewCompany(TDBC_Factory *ADBC_Factory, const QString &AName, const QString &AEIN,
        const QString &APreferredLanguage, void *ABroadcaster);
    void Update(const QString &AName, const QString &AEIN, const QString &APreferredLanguage, void *ABroadcaster);

private:
    void SetCompanyValues(const QString &AName, const QString &AEIN, const QString &APreferredLanguage);
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_OrgCompany>). Not copyable.
class TDBC_OrgCompany : public TDBC_OrgCacheBase
{
public:
    explicit TDBC_OrgCompany(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    IDBC_CacheRecord<TDBC_OrgCompanyRecord> GetRecordIntf(qint64 ACompanyID) const;

    int IDX_EIN = -1;
    int IDX_NAME = -1;
    int IDX_DBA = -1;
    /// The column is spelled PREFFERED_LANGUAGE.
    int IDX_PREFERRED_LANGUAGE = -1;
};

} // namespace bcv
