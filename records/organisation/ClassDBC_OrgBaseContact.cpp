/*
 * Keeps the URLs, emails, phones and addresses of an entity in four tables that share most of
 * their columns. Each controller describes its table in a column array, whose entries name the
 * controller member holding the column's index; records reach their values through those indexes.
 * A new row gets its entity first and its own values second, and is then inserted. Updates hand
 * their new values to UpdateContact as a callback. Addresses share the entity, type and primary
 * columns but have no VALUE column, so they set their values by a method of their own.
 */
#include "records/organisation/ClassDBC_OrgBaseContact.h"

namespace bcv {

namespace {

// Must stay above the column arrays: objects in one source file are initialised in the order they
// are written, and the arrays take their defaults from this one.
const Variant Null = Variant::Null();

// Each table's row after ID and IS_DELETED, in declaration order; all columns default to Null.
using U = TDBC_OrgUrls;
// Each entry ties a column name to the index member that the record methods use. A name paired
// with the wrong member would send values to another column without a compile error.
const TWF_CachedColumn<U> kUrlColumns[] = {
    {"ORG_ENTITY_ID", ftLargeint, Null, &U::IDX_ORG_ENTITY_ID, 0},
    {"ORG_ENTITY_KIND", ftInteger, Null, &U::IDX_ORG_ENTITY_KIND, 0},
    {"VALUE", ftString, Null, &U::IDX_VALUE, 0},
    {"CONTACT_TYPE", ftInteger, Null, &U::IDX_CONTACT_TYPE, 0},
    {"IS_PRIMARY", ftBoolean, Null, &U::IDX_IS_PRIMARY, 0},
    {"CREATED_TIMESTAMP_UTC", ftDateTime, Null, &U::IDX_CREATED_TIMESTAMP_UTC, 0},
    {"UPDATED_TIMESTAMP_UTC", ftDateTime, Null, &U::IDX_UPDATED_TIMESTAMP_UTC, 0},
};
using E = TDBC_OrgEmails;
// Has the URL columns plus EMAIL_PREFERENCES, which SetContactValues does not write.
const TWF_CachedColumn<E> kEmailColumns[] = {
    {"ORG_ENTITY_ID", ftLargeint, Null, &E::IDX_ORG_ENTITY_ID, 0},
    {"ORG_ENTITY_KIND", ftInteger, Null, &E::IDX_ORG_ENTITY_KIND, 0},
    {"VALUE", ftString, Null, &E::IDX_VALUE, 0},
    {"CONTACT_TYPE", ftInteger, Null, &E::IDX_CONTACT_TYPE, 0},
    {"EMAIL_PREFERENCES", ftInteger, Null, &E::IDX_EMAIL_PREFERENCES, 0},
    {"IS_PRIMARY", ftBoolean, Null, &E::IDX_IS_PRIMARY, 0},
    {"CREATED_TIMESTAMP_UTC", ftDateTime, Null, &E::IDX_CREATED_TIMESTAMP_UTC, 0},
    {"UPDATED_TIMESTAMP_UTC", ftDateTime, Null, &E::IDX_UPDATED_TIMESTAMP_UTC, 0},
};
using H = TDBC_OrgPhones;
// The columns equal those of the URLs, but the entry type is bound to the controller class, so the
// array cannot be shared.
const TWF_CachedColumn<H> kPhoneColumns[] = {
    {"ORG_ENTITY_ID", ftLargeint, Null, &H::IDX_ORG_ENTITY_ID, 0},
    {"ORG_ENTITY_KIND", ftInteger, Null, &H::IDX_ORG_ENTITY_KIND, 0},
    {"VALUE", ftString, Null, &H::IDX_VALUE, 0},
    {"CONTACT_TYPE", ftInteger, Null, &H::IDX_CONTACT_TYPE, 0},
    {"IS_PRIMARY", ftBoolean, Null, &H::IDX_IS_PRIMARY, 0},
    {"CREATED_TIMESTAMP_UTC", ftDateTime, Null, &H::IDX_CREATED_TIMESTAMP_UTC, 0},
    {"UPDATED_TIMESTAMP_UTC", ftDateTime, Null, &H::IDX_UPDATED_TIMESTAMP_UTC, 0},
};
using A = TDBC_OrgAddresses;
// There is no VALUE entry here, and GetValue allows for that. COUNTY has a column but is not
// written by SetAddressValues.
const TWF_CachedColumn<A> kAddressColumns[] = {
    {"ORG_ENTITY_ID", ftLargeint, Null, &A::IDX_ORG_ENTITY_ID, 0},
    {"ORG_ENTITY_KIND", ftInteger, Null, &A::IDX_ORG_ENTITY_KIND, 0},
    {"CONTACT_TYPE", ftInteger, Null, &A::IDX_CONTACT_TYPE, 0},
    {"COUNTRY", ftString, Null, &A::IDX_COUNTRY, 0},
    {"CITY", ftString, Null, &A::IDX_CITY, 0},
    {"STATE", ftString, Null, &A::IDX_STATE, 0},
    {"ZIPCODE", ftString, Null, &A::IDX_ZIPCODE, 0},
    {"LINE1", ftString, Null, &A::IDX_LINE1, 0},
    {"LINE2", ftString, Null, &A::IDX_LINE2, 0},
    {"LINE3", ftString, Null, &A::IDX_LINE3, 0},
    {"COUNTY", ftString, Null, &A::IDX_COUNTY, 0},
    {"MAIL_PREFERENCES", ftInteger, Null, &A::IDX_MAIL_PREFERENCES, 0},
    {"IS_PRIMARY", ftBoolean, Null, &A::IDX_IS_PRIMARY, 0},
    {"CREATED_TIMESTAMP_UTC", ftDateTime, Null, &A::IDX_CREATED_TIMESTAMP_UTC, 0},
    {"UPDATED_TIMESTAMP_UTC", ftDateTime, Null, &A::IDX_UPDATED_TIMESTAMP_UTC, 0},
};

/// A new contact of the entity, filled by ASetValues and inserted; its id.
template<class C, class R, class F>
qint64 InsertContact(
    TDBC_Factory *ADBC_Factory, const TDBC_OrgEntityInfo &AEntityInfo, void *ABroadcaster, const F &ASetValues)
{
    // The entity is set here for all four tables, so ASetValues has to fill just the contact's own
    // columns. The lambda holds references to the arguments and is valid only during this call.
    return InsertNewOrgRow<C, R>(ADBC_Factory, ABroadcaster, [&](R &ARecord) {
        ARecord.SetEntityInfo(AEntityInfo);
        ASetValues(ARecord);
    });
}

} // namespace

// ---- The shared row

TDBC_OrgEntityInfo TDBC_OrgContactRecord::GetEntityInfo() const
{
    // A kind that is Null comes back as 0 and cannot be told from a kind numbered 0;
    // BelongsToEntity makes that distinction.
    return TDBC_OrgEntityInfo::Create(GetIdOrZeroByIndex(Contacts().IDX_ORG_ENTITY_ID),
        TDBC_OrgEntityKind(GetIdOrZeroByIndex(Contacts().IDX_ORG_ENTITY_KIND)));
}

void TDBC_OrgContactRecord::SetEntityInfo(const TDBC_OrgEntityInfo &AOrgEntityInfo)
{
    SetIdOrZeroByIndex(Contacts().IDX_ORG_ENTITY_ID, AOrgEntityInfo.EntityID);
    // The kind is narrowed to 32 bits to suit its integer column, while the entity id keeps 64.
    SetIntegerByIndex(Contacts().IDX_ORG_ENTITY_KIND, qint32(AOrgEntityInfo.EntityKind));
}

bool TDBC_OrgContactRecord::BelongsToEntity(const TDBC_OrgEntityInfo &AOrgEntityInfo) const
{
    // Id and kind must both match, since entities of different kinds may have the same id. Without
    // the Null test, a row that has no kind would read as 0 and match an entity whose kind is
    // numbered 0.
    return GetIdOrZeroByIndex(Contacts().IDX_ORG_ENTITY_ID) == AOrgEntityInfo.EntityID
        && !GetValueByIndex(Contacts().IDX_ORG_ENTITY_KIND).IsNull()
        && GetIdOrZeroByIndex(Contacts().IDX_ORG_ENTITY_KIND) == qint64(AOrgEntityInfo.EntityKind);
}

int TDBC_OrgContactRecord::GetContactType() const
{
    // A plain int, because each table has its own enum of types. The same number can mean
    // different things for a phone and an email, so the caller must know which record it holds. A
    // missing type reads as 0.
    return int(GetIdOrZeroByIndex(Contacts().IDX_CONTACT_TYPE));
}

bool TDBC_OrgContactRecord::GetIsPrimary() const
{
    return GetBoolOrFalseByIndex(Contacts().IDX_IS_PRIMARY);
}

QString TDBC_OrgContactRecord::GetValue() const
{
    // An index below zero means that the table has no VALUE column, as with addresses. The result
    // is then empty text instead of a read at an invalid index.
    return Contacts().IDX_VALUE < 0 ? QString() : GetStringByIndex(Contacts().IDX_VALUE);
}

// Shared by URLs, emails and phones, whose enums all convert to int. Not meant for addresses:
// unlike GetValue, it does not test whether the VALUE column exists.
void TDBC_OrgContactRecord::SetContactValues(int AContactType, const QString &AValue, bool AIsPrimary)
{
    SetIntegerByIndex(Contacts().IDX_CONTACT_TYPE, AContactType);
    SetStringByIndex(Contacts().IDX_VALUE, AValue);
    SetValueByIndex(Contacts().IDX_IS_PRIMARY, Variant(AIsPrimary));
}

// ---- The members

std::unique_ptr<TSQL_Record> TDBC_OrgUrlRecord::GetCopy() const
{
    // Copying the concrete class keeps the copy a URL record even when the caller holds it by its
    // base type.
    return std::make_unique<TDBC_OrgUrlRecord>(*this);
}

qint64 TDBC_OrgUrlRecord::CreateNewUrl(TDBC_Factory *ADBC_Factory, const TDBC_OrgEntityInfo &AEntityInfo,
    TContactUrlType ATypeUrl, const QString &AValue, bool AIsPrimary, void *ABroadcaster)
{
    // Controller and record class must belong together, because the record takes its column
    // indexes from the controller.
    return InsertContact<TDBC_OrgUrls, TDBC_OrgUrlRecord>(ADBC_Factory, AEntityInfo, ABroadcaster,
        [&](TDBC_OrgUrlRecord &ARecord) { ARecord.SetContactValues(ATypeUrl, AValue, AIsPrimary); });
}

void TDBC_OrgUrlRecord::Update(TContactUrlType ATypeUrl, const QString &AValue, bool AIsPrimary, void *ABroadcaster)
{
    // The values are set inside the callback and not beforehand, so UpdateContact can act both
    // before and after the change.
    UpdateContact(ABroadcaster, [&] { SetContactValues(ATypeUrl, AValue, AIsPrimary); });
}

std::unique_ptr<TSQL_Record> TDBC_OrgEmailRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgEmailRecord>(*this);
}

qint64 TDBC_OrgEmailRecord::CreateNewEmail(TDBC_Factory *ADBC_Factory, const TDBC_OrgEntityInfo &AEntityInfo,
    TEMailAddressType ATypeEmail, const QString &AValue, bool AIsPrimary, void *ABroadcaster)
{
    return InsertContact<TDBC_OrgEmails, TDBC_OrgEmailRecord>(ADBC_Factory, AEntityInfo, ABroadcaster,
        [&](TDBC_OrgEmailRecord &ARecord) { ARecord.SetContactValues(ATypeEmail, AValue, AIsPrimary); });
}

void TDBC_OrgEmailRecord::Update(
    TEMailAddressType ATypeEmail, const QString &AValue, bool AIsPrimary, void *ABroadcaster)
{
    // EMAIL_PREFERENCES is not among the values set, so an update does not change it.
    UpdateContact(ABroadcaster, [&] { SetContactValues(ATypeEmail, AValue, AIsPrimary); });
}

std::unique_ptr<TSQL_Record> TDBC_OrgPhoneRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgPhoneRecord>(*this);
}

qint64 TDBC_OrgPhoneRecord::CreateNewPhone(TDBC_Factory *ADBC_Factory, const TDBC_OrgEntityInfo &AEntityInfo,
    TPhoneType ATypePhone, const QString &AValue, bool AIsPrimary, void *ABroadcaster)
{
    return InsertContact<TDBC_OrgPhones, TDBC_OrgPhoneRecord>(ADBC_Factory, AEntityInfo, ABroadcaster,
        [&](TDBC_OrgPhoneRecord &ARecord) { ARecord.SetContactValues(ATypePhone, AValue, AIsPrimary); });
}

void TDBC_OrgPhoneRecord::Update(TPhoneType ATypePhone, const QString &AValue, bool AIsPrimary, void *ABroadcaster)
{
    // Type, number and primary flag are replaced together. A caller who wants to change one of
    // them has to pass the current values of the other two.
    UpdateContact(ABroadcaster, [&] { SetContactValues(ATypePhone, AValue, AIsPrimary); });
}

std::unique_ptr<TSQL_Record> TDBC_OrgAddressRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgAddressRecord>(*this);
}

// Writes the fields of AValues and leaves COUNTY alone: it keeps its Null default in a new row and
// its stored text in an existing one.
void TDBC_OrgAddressRecord::SetAddressValues(const TAddressValues &AValues)
{
    // The street, city and similar indexes exist only in the address controller, hence the cast.
    // It is unchecked, so an address record must belong to a TDBC_OrgAddresses.
    const auto &a = static_cast<const TDBC_OrgAddresses &>(Contacts());
    SetIntegerByIndex(a.IDX_CONTACT_TYPE, AValues.TypeAddress);
    SetStringByIndex(a.IDX_LINE1, AValues.Line1);
    SetStringByIndex(a.IDX_LINE2, AValues.Line2);
    SetStringByIndex(a.IDX_LINE3, AValues.Line3);
    SetStringByIndex(a.IDX_CITY, AValues.City);
    SetStringByIndex(a.IDX_STATE, AValues.State);
    SetStringByIndex(a.IDX_ZIPCODE, AValues.ZIPCode);
    SetStringByIndex(a.IDX_COUNTRY, AValues.Country);
    SetIntegerByIndex(a.IDX_MAIL_PREFERENCES, AValues.MailPreferences);
    SetValueByIndex(a.IDX_IS_PRIMARY, Variant(AValues.IsPrimary));
}

qint64 TDBC_OrgAddressRecord::CreateNewAddress(TDBC_Factory *ADBC_Factory, const TDBC_OrgEntityInfo &AEntityInfo,
    const TAddressValues &AValues, void *ABroadcaster)
{
    // The entity columns are part of the shared row, so InsertContact works for addresses too,
    // although the other values differ.
    return InsertContact<TDBC_OrgAddresses, TDBC_OrgAddressRecord>(ADBC_Factory, AEntityInfo, ABroadcaster,
        [&](TDBC_OrgAddressRecord &ARecord) { ARecord.SetAddressValues(AValues); });
}

void TDBC_OrgAddressRecord::Update(const TAddressValues &AValues, void *ABroadcaster)
{
    // Replaces the whole address: a line left empty in AValues overwrites the stored one.
    UpdateContact(ABroadcaster, [&] { SetAddressValues(AValues); });
}

// ---- The controllers

TDBC_OrgUrls::TDBC_OrgUrls(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgContactBase(ADBC_Factory, etOrgContactUrl, QStringLiteral("ORG_CONTACT_URLS"))
{ }

void TDBC_OrgUrls::Clear()
{
    // Takes the same array as CreateDatabaseRecord, so both deal with the same set of columns and
    // index members. A new column needs one entry there and no change here.
    ClearOrgColumns(*this, kUrlColumns);
}

std::unique_ptr<TDBC_Record> TDBC_OrgUrls::CreateDatabaseRecord()
{
    return NewOrgRecord<TDBC_OrgUrlRecord>(*this, kUrlColumns);
}

IDBC_CacheRecord<TDBC_OrgUrlRecord> TDBC_OrgUrls::GetRecordIntf(qint64 AOrgContactUrlID) const
{
    // The class named here must be the one CreateDatabaseRecord makes, since the holder is handed
    // out as that type.
    return GetRecordHolder<TDBC_OrgUrlRecord>(AOrgContactUrlID);
}

TDBC_OrgEmails::TDBC_OrgEmails(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgContactBase(ADBC_Factory, etOrgEmail, QStringLiteral("ORG_EMAILS"))
{ }

void TDBC_OrgEmails::Clear()
{
    ClearOrgColumns(*this, kEmailColumns);
}

std::unique_ptr<TDBC_Record> TDBC_OrgEmails::CreateDatabaseRecord()
{
    // Passing the controller itself gives the new record access to the indexes that Contacts() is
    // asked for.
    return NewOrgRecord<TDBC_OrgEmailRecord>(*this, kEmailColumns);
}

IDBC_CacheRecord<TDBC_OrgEmailRecord> TDBC_OrgEmails::GetRecordIntf(qint64 AOrgEmailID) const
{
    return GetRecordHolder<TDBC_OrgEmailRecord>(AOrgEmailID);
}

TDBC_OrgPhones::TDBC_OrgPhones(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgContactBase(ADBC_Factory, etOrgPhone, QStringLiteral("ORG_PHONES"))
{ }

void TDBC_OrgPhones::Clear()
{
    ClearOrgColumns(*this, kPhoneColumns);
}

std::unique_ptr<TDBC_Record> TDBC_OrgPhones::CreateDatabaseRecord()
{
    // The phone array must go with the phone record: its index members belong to this controller.
    return NewOrgRecord<TDBC_OrgPhoneRecord>(*this, kPhoneColumns);
}

IDBC_CacheRecord<TDBC_OrgPhoneRecord> TDBC_OrgPhones::GetRecordIntf(qint64 AOrgPhoneID) const
{
    return GetRecordHolder<TDBC_OrgPhoneRecord>(AOrgPhoneID);
}

TDBC_OrgAddresses::TDBC_OrgAddresses(TDBC_Factory *ADBC_Factory)
    : TDBC_OrgContactBase(ADBC_Factory, etOrgAddress, QStringLiteral("ORG_ADDRESSES"))
{ }

void TDBC_OrgAddresses::Clear()
{
    // The address array has no entry for IDX_VALUE, so this call is given nothing to set it with,
    // and GetValue goes on returning empty text.
    ClearOrgColumns(*this, kAddressColumns);
}

std::unique_ptr<TDBC_Record> TDBC_OrgAddresses::CreateDatabaseRecord()
{
    // SetAddressValues relies on this pairing when it casts its controller to TDBC_OrgAddresses.
    return NewOrgRecord<TDBC_OrgAddressRecord>(*this, kAddressColumns);
}

IDBC_CacheRecord<TDBC_OrgAddressRecord> TDBC_OrgAddresses::GetRecordIntf(qint64 AOrgAddressID) const
{
    return GetRecordHolder<TDBC_OrgAddressRecord>(AOrgAddressID);
}

} // namespace bcv
