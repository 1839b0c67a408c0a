/*
 * Maps the rows of two tables, persons and companies, to typed records and writes them back. A
 * static column table per controller ties each column name to the index member that the record's
 * getters and setters use, and both CreateDatabaseRecord and Clear work from it. A record finds
 * those indices through its parent controller, so it is usable only with a parent of the matching
 * class. Insert and update share one private setter per record type, so both store values by the
 * same rules.
 */
#include "records/organisation/ClassDBC_OrgPerson.h"

#include "foundation/text/TextRoutines.h"

namespace bcv {

namespace {

const Variant Null = Variant::Null();

using P = TDBC_OrgPerson;
// NewOrgRecord and ClearOrgColumns both take this table, so a new column needs one row here and an
// index member in the controller. SALUTATION_TYPE alone carries 0 instead of Null, and 0 is the
// stored value of psaCustom. The two timestamp members come from the base class.
const TWF_CachedColumn<P> kPersonColumns[] = {
    {"BIRTH_DATE", ftDateTime, Null, &P::IDX_BIRTH_DATE, 0},
    {"PREFIX", ftString, Null, &P::IDX_PREFIX, 0},
    {"SUFFIX", ftString, Null, &P::IDX_SUFFIX, 0},
    {"FIRST_NAME", ftString, Null, &P::IDX_FIRST_NAME, 0},
    {"MIDDLE_NAME", ftString, Null, &P::IDX_MIDDLE_NAME, 0},
    {"LAST_NAME", ftString, Null, &P::IDX_LAST_NAME, 0},
    {"SALUTATION", ftString, Null, &P::IDX_SALUTATION, 0},
    {"SALUTATION_TYPE", ftInteger, Variant(qint32(0)), &P::IDX_SALUTATION_TYPE, 0},
    {"PREFERRED_LANGUAGE", ftString, Null, &P::IDX_PREFERRED_LANGUAGE, 0},
    {"SSN", ftString, Null, &P::IDX_SSN, 0},
    {"CREATED_TIMESTAMP_UTC", ftDateTime, Null, &P::IDX_CREATED_TIMESTAMP_UTC, 0},
    {"UPDATED_TIMESTAMP_UTC", ftDateTime, Null, &P::IDX_UPDATED_TIMESTAMP_UTC, 0},
};

using K = TDBC_OrgCompany;
// The names must match the database letter for letter, so PREFFERED_LANGUAGE has to keep its
// spelling although the member beside it is spelled differently. DBA is mapped for reading, while
// SetCompanyValues leaves it out.
const TWF_CachedColumn<K> kCompanyColumns[] = {
    {"EIN", ftString, Null, &K::IDX_EIN, 0},
    {"NAME", ftString, Null, &K::IDX_NAME, 0},
    {"DBA", ftString, Null, &K::IDX_DBA, 0},
    {"PREFFERED_LANGUAGE", ftString, Null, &K::IDX_PREFERRED_LANGUAGE, 0},
    {"CREATED_TIMESTAMP_UTC", ftDateTime, Null, &K::IDX_CREATED_TIMESTAMP_UTC, 0},
    {"UPDATED_TIMESTAMP_UTC", ftDateTime, Null, &K::IDX_UPDATED_TIMESTAMP_UTC, 0},
};

} // namespace

// ---- Persons

std::unique_ptr<TSQL_Record> TDBC_OrgPersonRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgPersonRecord>(*this);
}

TDBC_OrgEntityInfo TDBC_OrgPersonRecord::GetEntityInfo() const
{
    return TDBC_OrgEntityInfo::Create(GetIdentityValue(), ekPerson);
}

// The cast is unchecked: the parent must really be a TDBC_OrgPerson, which holds for records made
// by its CreateDatabaseRecord. With another controller the indices read here would be meaningless.
static const TDBC_OrgPerson &Persons(const TDBC_Base *AParent)
{
    return *static_cast<const TDBC_OrgPerson *>(AParent);
}

QString TDBC_OrgPersonRecord::GetFirstName() const
{
    return GetStringByIndex(Persons(FParentDBC).IDX_FIRST_NAME);
}

QString TDBC_OrgPersonRecord::GetMiddleName() const
{
    return GetStringByIndex(Persons(FParentDBC).IDX_MIDDLE_NAME);
}

QString TDBC_OrgPersonRecord::GetLastName() const
{
    return GetStringByIndex(Persons(FParentDBC).IDX_LAST_NAME);
}

QString TDBC_OrgPersonRecord::GetPrefix() const
{
    return GetStringByIndex(Persons(FParentDBC).IDX_PREFIX);
}

QString TDBC_OrgPersonRecord::GetSuffix() const
{
    return GetStringByIndex(Persons(FParentDBC).IDX_SUFFIX);
}

QString TDBC_OrgPersonRecord::GetSalutationText() const
{
    return GetStringByIndex(Persons(FParentDBC).IDX_SALUTATION);
}

QString TDBC_OrgPersonRecord::GetFirstLastName() const
{
    return JoinWithSeparator(GetFirstName(), GetLastName(), QStringLiteral(" "));
}

QString TDBC_OrgPersonRecord::GetDefaultSalutationText(TPersonSalutationKind APersonSalutationKind) const
{
    // A Null kind arrives as 0 and so selects the custom text, while a stored 2 selects
    // psaFirstName. The middle name is not among the parts handed on below.
    const TPersonSalutation kind
        = TPersonSalutationHelper::FromInt(GetIdOrZeroByIndex(Persons(FParentDBC).IDX_SALUTATION_TYPE));
    return TPersonSalutationHelper::BuildSalutationText(
        kind, APersonSalutationKind, GetSalutationText(), GetPrefix(), GetFirstName(), GetLastName(), GetSuffix());
}

// Rewrites all ten value columns, so a field the caller leaves at its default replaces what was
// stored. To change one value, fill the whole structure first.
void TDBC_OrgPersonRecord::SetPersonValues(const TPersonValues &AValues)
{
    const TDBC_OrgPerson &p = Persons(FParentDBC);
    SetDateTimeOrZeroByIndex(p.IDX_BIRTH_DATE, AValues.BirthDate);
    SetStringByIndex(p.IDX_PREFIX, AValues.Prefix);
    SetStringByIndex(p.IDX_FIRST_NAME, AValues.FirstName);
    SetStringByIndex(p.IDX_MIDDLE_NAME, AValues.MiddleName);
    SetStringByIndex(p.IDX_LAST_NAME, AValues.LastName);
    SetStringByIndex(p.IDX_SUFFIX, AValues.Suffix);
    SetStringByIndex(p.IDX_SSN, AValues.SSN);
    SetIntegerByIndex(p.IDX_SALUTATION_TYPE, TPersonSalutationHelper::ToInt(AValues.PersonSalutation));
    // Any kind other than psaCustom stores an empty text, so moving a person from a custom
    // greeting to another kind also drops the old wording.
    SetStringByIndex(
        p.IDX_SALUTATION, AValues.PersonSalutation == psaCustom ? AValues.CustomSalutationText : QString());
    SetStringByIndex(p.IDX_PREFERRED_LANGUAGE, AValues.PreferredLanguage);
}

qint64 TDBC_OrgPersonRecord::CreateNewPerson(
    TDBC_Factory *ADBC_Factory, const TPersonValues &AValues, void *ABroadcaster)
{
    // The callback holds AValues by reference. That works because the insert is finished, and the
    // id known, before this method returns.
    return InsertNewOrgRow<TDBC_OrgPerson, TDBC_OrgPersonRecord>(
        ADBC_Factory, ABroadcaster, [&](TDBC_OrgPersonRecord &ARecord) { ARecord.SetPersonValues(AValues); });
}

void TDBC_OrgPersonRecord::Update(const TPersonValues &AValues, void *ABroadcaster)
{
    // Flags are cleared before the values are set, so the update carries the marks of this call
    // and none left from earlier edits. Clearing them after SetPersonValues would lose the marks
    // for the new values.
    ResetModified();
    SetPersonValues(AValues);
    NotifyDBC_Update(ABroadcaster);
}

TDBC_OrgPerson::TDBC_OrgPerson(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgCacheBase(ADBC_Factory, etOrgPerson, QStringLiteral("ORG_PERSONS"))
{ }

void TDBC_OrgPerson::Clear()
{
    ClearOrgColumns(*this, kPersonColumns);
}

std::unique_ptr<TDBC_Record> TDBC_OrgPerson::CreateDatabaseRecord()
{
    return NewOrgRecord<TDBC_OrgPersonRecord>(*this, kPersonColumns);
}

IDBC_CacheRecord<TDBC_OrgPersonRecord> TDBC_OrgPerson::GetRecordIntf(qint64 APersonID) const
{
    return GetRecordHolder<TDBC_OrgPersonRecord>(APersonID);
}

// ---- Companies

std::unique_ptr<TSQL_Record> TDBC_OrgCompanyRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgCompanyRecord>(*this);
}

// Same rule as Persons: the parent has to be a TDBC_OrgCompany, as nothing checks the cast.
static const TDBC_OrgCompany &Companies(const TDBC_Base *AParent)
{
    return *static_cast<const TDBC_OrgCompany *>(AParent);
}

TDBC_OrgEntityInfo TDBC_OrgCompanyRecord::GetEntityInfo() const
{
    return TDBC_OrgEntityInfo::Create(GetIdentityValue(), ekCompany);
}

QString TDBC_OrgCompanyRecord::GetCompanyName() const
{
    return GetStringByIndex(Companies(FParentDBC).IDX_NAME);
}

QString TDBC_OrgCompanyRecord::GetCompanyEIN() const
{
    return GetStringByIndex(Companies(FParentDBC).IDX_EIN);
}

QString TDBC_OrgCompanyRecord::GetCompanyPreferredLanguage() const
{
    return GetStringByIndex(Companies(FParentDBC).IDX_PREFERRED_LANGUAGE);
}

// All three values are replaced together, so an empty argument clears its column instead of
// keeping the old value.
void TDBC_OrgCompanyRecord::SetCompanyValues(
    const QString &AName, const QString &AEIN, const QString &APreferredLanguage)
{
    const TDBC_OrgCompany &c = Companies(FParentDBC);
    SetStringByIndex(c.IDX_NAME, AName);
    SetStringByIndex(c.IDX_EIN, AEIN);
    SetStringByIndex(c.IDX_PREFERRED_LANGUAGE, APreferredLanguage);
}

qint64 TDBC_OrgCompanyRecord::CreateNewCompany(TDBC_Factory *ADBC_Factory, const QString &AName, const QString &AEIN,
    const QString &APreferredLanguage, void *ABroadcaster)
{
    return InsertNewOrgRow<TDBC_OrgCompany, TDBC_OrgCompanyRecord>(ADBC_Factory, ABroadcaster,
        [&](TDBC_OrgCompanyRecord &ARecord) { ARecord.SetCompanyValues(AName, AEIN, APreferredLanguage); });
}

void TDBC_OrgCompanyRecord::Update(
    const QString &AName, const QString &AEIN, const QString &APreferredLanguage, void *ABroadcaster)
{
    // The order matters as in the person's Update: clear the flags, set the values, then send the
    // update.
    ResetModified();
    SetCompanyValues(AName, AEIN, APreferredLanguage);
    NotifyDBC_Update(ABroadcaster);
}

TDBC_OrgCompany::TDBC_OrgCompany(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgCacheBase(ADBC_Factory, etOrgCompany, QStringLiteral("ORG_COMPANIES"))
{ }

void TDBC_OrgCompany::Clear()
{
    // Has to use the same table as CreateDatabaseRecord, so that both cover the same index
    // members.
    ClearOrgColumns(*this, kCompanyColumns);
}

std::unique_ptr<TDBC_Record> TDBC_OrgCompany::CreateDatabaseRecord()
{
    return NewOrgRecord<TDBC_OrgCompanyRecord>(*this, kCompanyColumns);
}

IDBC_CacheRecord<TDBC_OrgCompanyRecord> TDBC_OrgCompany::GetRecordIntf(qint64 ACompanyID) const
{
    return GetRecordHolder<TDBC_OrgCompanyRecord>(ACompanyID);
}

} // namespace bcv
