// The tables of the steps above the program's schema version (206, 1001 to 1005): described so that the record units
// and those steps agree, never created at version 205.
#include "sql/schema/SchemaTableData.h"

namespace bcv {

namespace {

using namespace schemadata;

// The required columns are the identity and six flags that default to 0, so an insert may leave
// out everything else. IS_ACTIVE is one of them: a client inserted without it is stored as not
// active. The notes exist twice, as a blob and as plain text, and nothing in this description
// keeps the two in step, so a writer has to set both.
constexpr TSchemaColumn kOrgClientsColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("LEGACY_CUSTOMER_ID", Largeint, Nullable, 1001),
    Col("NEIGHBORHOOD", WideString, Nullable, 1001),
    Col("PRIMARY_CUSTOMER_ID", Largeint, Nullable, 1001),
    Col("CUSTOMER_CODE", WideString, Nullable, 1001),
    Col("CUSTOMER_NOTES_RTF", Blob, Nullable, 1001),
    Col("CUSTOMER_NOTES", WideString, Nullable, 1001),
    Col("CUSTOMER_SERVICED_BY_USER_ID", Largeint, Nullable, 1001),
    Col("CUSTOMER_SERVICES_PROVIDED", WideString, Nullable, 1001),
    Col("OFFICE_ID", Largeint, Nullable, 1001),
    Col("WEB_PASSWORD", WideString, Nullable, 1001),
    Col("WEB_APPOINTMENT", WideString, Nullable, 1001),
    Col("WEB_APPOINTMENT_CONFIRMATION", WideString, Nullable, 1001),
    Col("WEB_APPOINTMENT_PHONE", WideString, Nullable, 1001),
    Col("WEB_APPOINTMENT_IS_PHONE", Boolean, NotNull, 1001, "0"),
    Col("REFERRAL_BY", Largeint, Nullable, 1001),
    Col("REFERRAL_ON", DateTime, Nullable, 1001),
    Col("REFERRAL_COMMENTS", WideString, Nullable, 1001),
    Col("REFERRAL_CREDIT", Largeint, Nullable, 1001),
    Col("REFERRAL_STATUS", Largeint, Nullable, 1001),
    Col("REFERRAL_APPLIED", DateTime, Nullable, 1001),
    Col("CUSTOMER_XLS_IMPORT_TIMESTAMP", DateTime, Nullable, 1001),
    Col("CUSTOMER_XLS_IMPORT_SESSION_GUID", WideString, Nullable, 1001),
    Col("CUSTOMER_QUICKBOOKS_LIST_ID", WideString, Nullable, 1001),
    Col("CUSTOMER_SYNC_FOLDER_NAME", WideString, Nullable, 1001),
    Col("CUSTOMER_QUICKBOOKS_SYNC_STATUS", Boolean, NotNull, 1001, "0"),
    Col("CUSTOMER_QUICKBOOKS_SYNC_DIRECTION", Largeint, Nullable, 1001),
    Col("CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("CUSTOMER_MSCRM_SYNC_STATUS", Boolean, NotNull, 1001, "0"),
    Col("CUSTOMER_MSCRM_SYNC_DIRECTION", Largeint, Nullable, 1001),
    Col("CUSTOMER_MSCRM_SYNC_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("CUSTOMER_MSCRM_LIST_ID", WideString, Nullable, 1001),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_ACTIVE", Boolean, NotNull, 1001, "0"),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
    Col("CUSTOMER_PROSPECT", Boolean, NotNull, 1001, "0"),
};
// GUID is nullable and yet unique. In a plain unique index MySQL accepts any number of nulls,
// while SQL Server treats nulls as equal, so rows should be given a GUID when they are inserted.
constexpr TSchemaIndex kOrgClientsIndexes[] = {
    Idx("UIDX_ORG_CLIENTS_GUID", "GUID", ixUnique),
    Idx("IDX_ORG_CLIENTS_OFFICE_ID", "OFFICE_ID"),
};

// Phones, e-mails and addresses have no column here; they are rows of their own tables that refer
// back by entity id and kind. BIRTH_DATE is a date with a time, so comparisons must allow for the
// time part. SALUTATION_TYPE is the one required value besides the identity and the deletion flag,
// and it defaults to 0.
constexpr TSchemaColumn kOrgPersonsColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("PREFERRED_LANGUAGE", WideString, Nullable, 1001),
    Col("SSN", WideString, Nullable, 1001),
    Col("BIRTH_DATE", DateTime, Nullable, 1001),
    Col("PREFIX", WideString, Nullable, 1001),
    Col("SUFFIX", WideString, Nullable, 1001),
    Col("FIRST_NAME", WideString, Nullable, 1001),
    Col("MIDDLE_NAME", WideString, Nullable, 1001),
    Col("LAST_NAME", WideString, Nullable, 1001),
    Col("SALUTATION", WideString, Nullable, 1001),
    Col("SALUTATION_TYPE", Integer, NotNull, 1001, "0"),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// Only the GUID is unique. Two persons with the same SSN or name are accepted, and a search by
// either has no index to use.
constexpr TSchemaIndex kOrgPersonsIndexes[] = {
    Idx("UIDX_ORG_PERSONS_GUID", "GUID", ixUnique),
};

// The language column is PREFFERED_LANGUAGE here but PREFERRED_LANGUAGE in ORG_PERSONS, so a query
// written for one table cannot be reused for the other without changing the name.
constexpr TSchemaColumn kOrgCompaniesColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("NAME", WideString, Nullable, 1001),
    Col("DBA", WideString, Nullable, 1001),
    Col("PREFFERED_LANGUAGE", WideString, Nullable, 1001),
    Col("EIN", WideString, Nullable, 1001),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// As with persons, nothing but the GUID is unique: EIN and NAME may repeat.
constexpr TSchemaIndex kOrgCompaniesIndexes[] = {
    Idx("UIDX_ORG_COMPANIES_GUID", "GUID", ixUnique),
};

// The owner is named by id and kind, or by GUID. The kind matters because each table counts its
// own ids: id 5 can exist in both ORG_PERSONS and ORG_COMPANIES. All three owner columns are
// nullable, so the database also accepts a row without an owner. Nothing here limits an owner to
// one row marked IS_PRIMARY.
constexpr TSchemaColumn kOrgContactUrlsColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("ORG_ENTITY_ID", Largeint, Nullable, 1001),
    Col("VALUE", WideString, Nullable, 1001),
    Col("IS_PRIMARY", Boolean, NotNull, 1001, "0"),
    Col("CONTACT_TYPE", Integer, Nullable, 1001),
    Col("ORG_ENTITY_KIND", Integer, Nullable, 1001),
    Col("ORG_ENTITY_GUID", Guid, Nullable, 1001),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// The first three names begin with IDX_ORG_CONTACT and leave out the URLS of the table name. The
// GUID index is called differently on each server, hence two entries with opposite flags, of which
// one applies.
constexpr TSchemaIndex kOrgContactUrlsIndexes[] = {
    Idx("IDX_ORG_CONTACT_ORG_ENTITY_ID", "ORG_ENTITY_ID"),
    Idx("IDX_ORG_CONTACT_ORG_ENTITY_ID_KIND", "ORG_ENTITY_ID, ORG_ENTITY_KIND"),
    Idx("IDX_ORG_CONTACT_ORG_ENTITY_GUID", "ORG_ENTITY_GUID"),
    Idx("UIDX_ORG_CONTACT_GUID", "GUID", ixUnique | ixMSSQLOnly),
    Idx("UIDX_ORG_CONTACT_URLS_GUID", "GUID", ixUnique | ixMySQLOnly),
};

// Carries the columns of ORG_CONTACT_URLS plus EMAIL_PREFERENCES. That column is nullable and has
// no default, so readers must tell null, nothing recorded, from a stored 0.
constexpr TSchemaColumn kOrgEmailsColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("ORG_ENTITY_ID", Largeint, Nullable, 1001),
    Col("VALUE", WideString, Nullable, 1001),
    Col("IS_PRIMARY", Boolean, NotNull, 1001, "0"),
    Col("CONTACT_TYPE", Integer, Nullable, 1001),
    Col("ORG_ENTITY_KIND", Integer, Nullable, 1001),
    Col("ORG_ENTITY_GUID", Guid, Nullable, 1001),
    Col("EMAIL_PREFERENCES", Integer, Nullable, 1001),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// In the two-column index the id comes first, so it helps a search by id, with or without the
// kind, but not a search by kind alone.
constexpr TSchemaIndex kOrgEmailsIndexes[] = {
    Idx("IDX_ORG_EMAILS_ORG_ENTITY_ID", "ORG_ENTITY_ID"),
    Idx("IDX_ORG_EMAILS_ORG_ENTITY_ID_KIND", "ORG_ENTITY_ID, ORG_ENTITY_KIND"),
    Idx("IDX_ORG_EMAILS_ORG_ENTITY_GUID", "ORG_ENTITY_GUID"),
    Idx("UIDX_ORG_EMAILS_GUID", "GUID", ixUnique),
};

// The columns match those of ORG_CONTACT_URLS one for one, so a change to the shared shape has to
// be made in each contact table. VALUE is free text: the same number written with and without
// dashes counts as two different values.
constexpr TSchemaColumn kOrgPhonesColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("ORG_ENTITY_ID", Largeint, Nullable, 1001),
    Col("VALUE", WideString, Nullable, 1001),
    Col("IS_PRIMARY", Boolean, NotNull, 1001, "0"),
    Col("CONTACT_TYPE", Integer, Nullable, 1001),
    Col("ORG_ENTITY_KIND", Integer, Nullable, 1001),
    Col("ORG_ENTITY_GUID", Guid, Nullable, 1001),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// The index on id and kind is named ..._ID_KIND on SQL Server and ..._ID_TYPE on MySQL, though
// both cover the same two columns. A change to its columns must be made in both entries.
constexpr TSchemaIndex kOrgPhonesIndexes[] = {
    Idx("IDX_ORG_PHONES_ORG_ENTITY_ID", "ORG_ENTITY_ID"),
    Idx("IDX_ORG_PHONES_ORG_ENTITY_ID_KIND", "ORG_ENTITY_ID, ORG_ENTITY_KIND", ixMSSQLOnly),
    Idx("IDX_ORG_PHONES_ORG_ENTITY_GUID", "ORG_ENTITY_GUID"),
    Idx("UIDX_ORG_PHONES_GUID", "GUID", ixUnique),
    Idx("IDX_ORG_PHONES_ORG_ENTITY_ID_TYPE", "ORG_ENTITY_ID, ORG_ENTITY_KIND", ixMySQLOnly),
};

// Has the owner columns of the other contact tables, but separate address parts in place of VALUE.
// ZIPCODE is text, which keeps leading zeros: 02134 stored as a number would come back as 2134.
// MAIL_PREFERENCES may be null, like EMAIL_PREFERENCES in ORG_EMAILS.
constexpr TSchemaColumn kOrgAddressesColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("ORG_ENTITY_ID", Largeint, Nullable, 1001),
    Col("IS_PRIMARY", Boolean, NotNull, 1001, "0"),
    Col("CONTACT_TYPE", Integer, Nullable, 1001),
    Col("ORG_ENTITY_KIND", Integer, Nullable, 1001),
    Col("ORG_ENTITY_GUID", Guid, Nullable, 1001),
    Col("COUNTRY", WideString, Nullable, 1001),
    Col("CITY", WideString, Nullable, 1001),
    Col("STATE", WideString, Nullable, 1001),
    Col("ZIPCODE", WideString, Nullable, 1001),
    Col("COUNTY", WideString, Nullable, 1001),
    Col("LINE1", WideString, Nullable, 1001),
    Col("LINE2", WideString, Nullable, 1001),
    Col("LINE3", WideString, Nullable, 1001),
    Col("MAIL_PREFERENCES", Integer, Nullable, 1001),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// The index on the owner id is IDX_ORG_ADDRESSES_ORG_ENTITY_ID on SQL Server and
// DX_ORG_ADDRESSES_ORG_ENTITY_ID on MySQL. Code that looks up or drops it by name must use the
// name of the server at hand.
constexpr TSchemaIndex kOrgAddressesIndexes[] = {
    Idx("IDX_ORG_ADDRESSES_ORG_ENTITY_ID", "ORG_ENTITY_ID", ixMSSQLOnly),
    Idx("IDX_ORG_ADDRESSES_ORG_ENTITY_ID_KIND", "ORG_ENTITY_ID, ORG_ENTITY_KIND"),
    Idx("IDX_ORG_ADDRESSES_ORG_ENTITY_GUID", "ORG_ENTITY_GUID"),
    Idx("UIDX_ORG_ADDRESSES_GUID", "GUID", ixUnique),
    Idx("DX_ORG_ADDRESSES_ORG_ENTITY_ID", "ORG_ENTITY_ID", ixMySQLOnly),
};

// Each side of the link is held by id and by GUID. There is no kind column as in the contact
// tables, since each pair of kinds has a link table of its own. Either validity date may be null,
// so date filters must handle a missing start or end. A link stored without a type holds 0 in
// LINK_TYPE_ID and not null, so a test for null does not find it.
constexpr TSchemaColumn kOrgLinkClientCompanyColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("VALIDITY_FROM_DATE", DateTime, Nullable, 1001),
    Col("VALIDITY_TO_DATE", DateTime, Nullable, 1001),
    Col("ORG_ENTITY1_ID", Largeint, Nullable, 1001),
    Col("ORG_ENTITY1_GUID", Guid, Nullable, 1001),
    Col("ORG_ENTITY2_ID", Largeint, Nullable, 1001),
    Col("ORG_ENTITY2_GUID", Guid, Nullable, 1001),
    Col("LINK_TYPE_ID", Largeint, NotNull, 1001, "0"),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// Both sides are indexed, by id and by GUID, so a link can be followed from either end. The pair
// itself is not unique: the same two entities can be linked again, for instance with another type
// or period.
constexpr TSchemaIndex kOrgLinkClientCompanyIndexes[] = {
    Idx("IDX_ORG_LINK_CLIENT_COMPANY_ORG_ENTITY1_ID", "ORG_ENTITY1_ID"),
    Idx("IDX_ORG_LINK_CLIENT_COMPANY_ORG_ENTITY1_GUID", "ORG_ENTITY1_GUID"),
    Idx("IDX_ORG_LINK_CLIENT_COMPANY_ORG_ENTITY2_ID", "ORG_ENTITY2_ID"),
    Idx("IDX_ORG_LINK_CLIENT_COMPANY_ORG_ENTITY2_GUID", "ORG_ENTITY2_GUID"),
    Idx("UIDX_ORG_LINK_CLIENT_COMPANY_GUID", "GUID", ixUnique),
};

// Like the client-company link, with JOB_TITLE added. The title belongs to the link and not to the
// person, so one person can have a different title in each link.
constexpr TSchemaColumn kOrgLinkClientPersonColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("VALIDITY_FROM_DATE", DateTime, Nullable, 1001),
    Col("VALIDITY_TO_DATE", DateTime, Nullable, 1001),
    Col("ORG_ENTITY1_ID", Largeint, Nullable, 1001),
    Col("ORG_ENTITY1_GUID", Guid, Nullable, 1001),
    Col("ORG_ENTITY2_ID", Largeint, Nullable, 1001),
    Col("ORG_ENTITY2_GUID", Guid, Nullable, 1001),
    Col("LINK_TYPE_ID", Largeint, NotNull, 1001, "0"),
    Col("JOB_TITLE", WideString, Nullable, 1001),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// The unique GUID is that of the link row, not of either side; the GUIDs of the two sides have
// ordinary indexes, because one client or person may occur in many links.
constexpr TSchemaIndex kOrgLinkClientPersonIndexes[] = {
    Idx("IDX_ORG_LINK_CLIENT_PERSON_ORG_ENTITY1_ID", "ORG_ENTITY1_ID"),
    Idx("IDX_ORG_LINK_CLIENT_PERSON_ORG_ENTITY1_GUID", "ORG_ENTITY1_GUID"),
    Idx("IDX_ORG_LINK_CLIENT_PERSON_ORG_ENTITY2_ID", "ORG_ENTITY2_ID"),
    Idx("IDX_ORG_LINK_CLIENT_PERSON_ORG_ENTITY2_GUID", "ORG_ENTITY2_GUID"),
    Idx("UIDX_ORG_LINK_CLIENT_PERSON_GUID", "GUID", ixUnique),
};

// Both sides are persons, so their order carries meaning: a row with 3 and 7 and a row with 7 and
// 3 are two different links, and the database accepts both. To find every link of person 3, a
// query must look at ORG_ENTITY1_ID and at ORG_ENTITY2_ID.
constexpr TSchemaColumn kOrgLinkPersonPersonColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("VALIDITY_FROM_DATE", DateTime, Nullable, 1001),
    Col("VALIDITY_TO_DATE", DateTime, Nullable, 1001),
    Col("ORG_ENTITY1_ID", Largeint, Nullable, 1001),
    Col("ORG_ENTITY1_GUID", Guid, Nullable, 1001),
    Col("ORG_ENTITY2_ID", Largeint, Nullable, 1001),
    Col("ORG_ENTITY2_GUID", Guid, Nullable, 1001),
    Col("LINK_TYPE_ID", Largeint, NotNull, 1001, "0"),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// A search for one person on both sides needs the index of each id column; with only the first,
// the second half of the search would read the whole table.
constexpr TSchemaIndex kOrgLinkPersonPersonIndexes[] = {
    Idx("IDX_ORG_LINK_PERSON_PERSON_ORG_ENTITY1_ID", "ORG_ENTITY1_ID"),
    Idx("IDX_ORG_LINK_PERSON_PERSON_ORG_ENTITY1_GUID", "ORG_ENTITY1_GUID"),
    Idx("IDX_ORG_LINK_PERSON_PERSON_ORG_ENTITY2_ID", "ORG_ENTITY2_ID"),
    Idx("IDX_ORG_LINK_PERSON_PERSON_ORG_ENTITY2_GUID", "ORG_ENTITY2_GUID"),
    Idx("UIDX_ORG_LINK_PERSON_PERSON_GUID", "GUID", ixUnique),
};

// Has the same columns as ORG_LINK_CLIENT_PERSON, but JOB_TITLE stands before LINK_TYPE_ID here
// and after it there. Code that handles both tables must go by column name and not by position.
constexpr TSchemaColumn kOrgLinkCompanyPersonColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("VALIDITY_FROM_DATE", DateTime, Nullable, 1001),
    Col("VALIDITY_TO_DATE", DateTime, Nullable, 1001),
    Col("ORG_ENTITY1_ID", Largeint, Nullable, 1001),
    Col("ORG_ENTITY1_GUID", Guid, Nullable, 1001),
    Col("ORG_ENTITY2_ID", Largeint, Nullable, 1001),
    Col("ORG_ENTITY2_GUID", Guid, Nullable, 1001),
    Col("JOB_TITLE", WideString, Nullable, 1001),
    Col("LINK_TYPE_ID", Largeint, NotNull, 1001, "0"),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// The validity dates are not indexed, so a query for the links valid on a given day should narrow
// by one side first and then filter by date.
constexpr TSchemaIndex kOrgLinkCompanyPersonIndexes[] = {
    Idx("IDX_ORG_LINK_COMPANY_PERSON_ORG_ENTITY1_ID", "ORG_ENTITY1_ID"),
    Idx("IDX_ORG_LINK_COMPANY_PERSON_ORG_ENTITY1_GUID", "ORG_ENTITY1_GUID"),
    Idx("IDX_ORG_LINK_COMPANY_PERSON_ORG_ENTITY2_ID", "ORG_ENTITY2_ID"),
    Idx("IDX_ORG_LINK_COMPANY_PERSON_ORG_ENTITY2_GUID", "ORG_ENTITY2_GUID"),
    Idx("UIDX_ORG_LINK_COMPANY_PERSON_GUID", "GUID", ixUnique),
};

// The columns equal those of ORG_LINK_PERSON_PERSON, and the order of the sides matters in the
// same way. Nothing in this description stops a company from being linked to itself.
constexpr TSchemaColumn kOrgLinkCompanyCompanyColumns[] = {
    Id("ID", 1001),
    Col("GUID", Guid, Nullable, 1001),
    Col("VALIDITY_FROM_DATE", DateTime, Nullable, 1001),
    Col("VALIDITY_TO_DATE", DateTime, Nullable, 1001),
    Col("ORG_ENTITY1_ID", Largeint, Nullable, 1001),
    Col("ORG_ENTITY1_GUID", Guid, Nullable, 1001),
    Col("ORG_ENTITY2_ID", Largeint, Nullable, 1001),
    Col("ORG_ENTITY2_GUID", Guid, Nullable, 1001),
    Col("LINK_TYPE_ID", Largeint, NotNull, 1001, "0"),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1001),
    Col("IS_DELETED", Boolean, NotNull, 1001, "0"),
};
// No index covers LINK_TYPE_ID here or in the other link tables, so selecting all links of one
// type reads the whole table.
constexpr TSchemaIndex kOrgLinkCompanyCompanyIndexes[] = {
    Idx("IDX_ORG_LINK_COMPANY_COMPANY_ORG_ENTITY1_ID", "ORG_ENTITY1_ID"),
    Idx("IDX_ORG_LINK_COMPANY_COMPANY_ORG_ENTITY1_GUID", "ORG_ENTITY1_GUID"),
    Idx("IDX_ORG_LINK_COMPANY_COMPANY_ORG_ENTITY2_ID", "ORG_ENTITY2_ID"),
    Idx("IDX_ORG_LINK_COMPANY_COMPANY_ORG_ENTITY2_GUID", "ORG_ENTITY2_GUID"),
    Idx("UIDX_ORG_LINK_COMPANY_COMPANY_GUID", "GUID", ixUnique),
};

// Person, both dates and both sequence numbers are required and have no default, so an insert must
// supply these five. Each end of the trip describes its country and its state or province by
// legacy GUID, geo id, name and short name, all nullable. The names are stored in the trip itself,
// so a later change of a place name elsewhere does not alter trips already recorded.
constexpr TSchemaColumn kGeoPersonTripsColumns[] = {
    Id("TRIP_ID", 1002),
    Col("TRIP_GUID", Guid, Nullable, 1002),
    Col("TRIP_DELETED", Boolean, NotNull, 1002, "0"),
    Col("TRIP_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 1002),
    Col("TRIP_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 1002),
    Col("ORG_PERSON_ID", Largeint, NotNull, 1002),
    Col("ORG_PERSON_GUID", Guid, Nullable, 1002),
    Col("TRIP_DEPART_DATE", DateTime, NotNull, 1002),
    Col("TRIP_ARRIVE_DATE", DateTime, NotNull, 1002),
    Col("TRIP_DEPART_SEQUENCE_NUMBER", Integer, NotNull, 1002),
    Col("TRIP_ARRIVE_SEQUENCE_NUMBER", Integer, NotNull, 1002),
    Col("TRIP_ARRIVE_COUNTRY_LEGACY_GUID", Guid, Nullable, 1002),
    Col("TRIP_ARRIVE_COUNTRY_GEO_ID", Integer, Nullable, 1002),
    Col("TRIP_ARRIVE_COUNTRY_NAME", WideString, Nullable, 1002),
    Col("TRIP_ARRIVE_COUNTRY_SHORTNAME", WideString, Nullable, 1002),
    Col("TRIP_ARRIVE_STATEPROVINCE_LEGACY_GUID", Guid, Nullable, 1002),
    Col("TRIP_ARRIVE_STATEPROVINCE_GEO_ID", Integer, Nullable, 1002),
    Col("TRIP_ARRIVE_STATEPROVINCE_NAME", WideString, Nullable, 1002),
    Col("TRIP_ARRIVE_STATEPROVINCE_SHORTNAME", WideString, Nullable, 1002),
    Col("TRIP_DEPART_COUNTRY_LEGACY_GUID", Guid, Nullable, 1002),
    Col("TRIP_DEPART_COUNTRY_GEO_ID", Integer, Nullable, 1002),
    Col("TRIP_DEPART_COUNTRY_NAME", WideString, Nullable, 1002),
    Col("TRIP_DEPART_COUNTRY_SHORTNAME", WideString, Nullable, 1002),
    Col("TRIP_DEPART_STATEPROVINCE_LEGACY_GUID", Guid, Nullable, 1002),
    Col("TRIP_DEPART_STATEPROVINCE_GEO_ID", Integer, Nullable, 1002),
    Col("TRIP_DEPART_STATEPROVINCE_NAME", WideString, Nullable, 1002),
    Col("TRIP_DEPART_STATEPROVINCE_SHORTNAME", WideString, Nullable, 1002),
};
// Unlike the GUID indexes of the ORG tables, this one on TRIP_GUID is not unique, so the database
// would accept two trips with the same GUID. The sequence numbers are in no index; sorting by them
// within a date is extra work for the server.
constexpr TSchemaIndex kGeoPersonTripsIndexes[] = {
    Idx("IDX_GCT_TRIP_GUID", "TRIP_GUID"),
    Idx("IDX_GCT_PERSON_ID", "ORG_PERSON_ID"),
    Idx("IDX_GCT_PERSON_GUID", "ORG_PERSON_GUID"),
    Idx("IDX_GCT_DEPART_DATE", "TRIP_DEPART_DATE"),
    Idx("IDX_GCT_ARRIVE_DATE", "TRIP_ARRIVE_DATE"),
};

// The trip columns are nullable, so a location can be recorded without a trip, but not without a
// person. LOCATION_IS_WORK_DAY is the one flag in these tables without a default: the writer must
// state it, along with the status and the portion of the day. There is no deletion flag as in
// GEO_PERSON_TRIPS, so taking a location back means deleting its row.
constexpr TSchemaColumn kGeoPersonLocationsColumns[] = {
    Id("LOCATION_ID", 1002),
    Col("LOCATION_GUID", Guid, Nullable, 1002),
    Col("LOCATION_DATE", DateTime, NotNull, 1002),
    Col("TRIP_ID", Largeint, Nullable, 1002),
    Col("TRIP_GUID", Guid, Nullable, 1002),
    Col("ORG_PERSON_ID", Largeint, NotNull, 1002),
    Col("ORG_PERSON_GUID", Guid, Nullable, 1002),
    Col("LOCATION_STATUS", Integer, NotNull, 1002),
    Col("LOCATION_COUNTRY_LEGACY_GUID", Guid, Nullable, 1002),
    Col("LOCATION_COUNTRY_GEO_ID", Integer, Nullable, 1002),
    Col("LOCATION_COUNTRY_NAME", WideString, Nullable, 1002),
    Col("LOCATION_COUNTRY_SHORTNAME", WideString, Nullable, 1002),
    Col("LOCATION_STATEPROVINCE_LEGACY_GUID", Guid, Nullable, 1002),
    Col("LOCATION_STATEPROVINCE_GEO_ID", Integer, Nullable, 1002),
    Col("LOCATION_STATEPROVINCE_NAME", WideString, Nullable, 1002),
    Col("LOCATION_STATEPROVINCE_SHORTNAME", WideString, Nullable, 1002),
    Col("LOCATION_IS_WORK_DAY", Boolean, NotNull, 1002),
    Col("LOCATION_PORTION_OF_THE_DAY", Float, NotNull, 1002),
};
// None of these is unique, so one person can have several rows for the same date, each with its
// own portion of the day. Person and date are indexed separately; no index covers the two
// together.
constexpr TSchemaIndex kGeoPersonLocationsIndexes[] = {
    Idx("IDX_GCTD_LOCATION_GUID", "LOCATION_GUID"),
    Idx("IDX_GCTD_LOCATION_DATE", "LOCATION_DATE"),
    Idx("IDX_GCTD_TRIP_ID", "TRIP_ID"),
    Idx("IDX_GCTD_TRIP_GUID", "TRIP_GUID"),
    Idx("IDX_GCTD_PERSON_ID", "ORG_PERSON_ID"),
    Idx("IDX_GCTD_PERSON_GUID", "ORG_PERSON_GUID"),
};

// Name and entity type mask have no default and must be given on insert; the two flags start at 0.
// The mask is a 64-bit number, so code that reads it into a 32-bit variable would lose the upper
// bits.
constexpr TSchemaColumn kCfChecklistsColumns[] = {
    Id("CFCL_ID", 1003),
    Col("CFCL_DELETED", Boolean, NotNull, 1003, "0"),
    Col("CFCL_NAME", WideString, NotNull, 1003),
    Col("CFCL_ENTITY_TYPE_MASK", Largeint, NotNull, 1003),
    Col("CFCL_REQUIRED", Boolean, NotNull, 1003, "0"),
};

// The versions used here are 1001, 1002 and 1003, all above 205, so a comparison with that schema
// version leaves out every table. The twelve ORG tables name their primary key, while the last
// three entries pass null. No entry is tracked, which is why none of the column lists has a change
// id column.
constexpr TSchemaTable kTables[] = {
    {"ORG_CLIENTS", 1001, kOrgClientsColumns, "PK_ORG_CLIENTS_ID", kOrgClientsIndexes, Untracked},
    {"ORG_PERSONS", 1001, kOrgPersonsColumns, "PK_ORG_PERSONS_ID", kOrgPersonsIndexes, Untracked},
    {"ORG_COMPANIES", 1001, kOrgCompaniesColumns, "PK_ORG_COMPANIES_ID", kOrgCompaniesIndexes, Untracked},
    {"ORG_CONTACT_URLS", 1001, kOrgContactUrlsColumns, "PK_ORG_CONTACT_URLS_ID", kOrgContactUrlsIndexes, Untracked},
    {"ORG_EMAILS", 1001, kOrgEmailsColumns, "PK_ORG_EMAILS_ID", kOrgEmailsIndexes, Untracked},
    {"ORG_PHONES", 1001, kOrgPhonesColumns, "PK_ORG_PHONES_ID", kOrgPhonesIndexes, Untracked},
    {"ORG_ADDRESSES", 1001, kOrgAddressesColumns, "PK_ORG_ADDRESSES_ID", kOrgAddressesIndexes, Untracked},
    {"ORG_LINK_CLIENT_COMPANY", 1001, kOrgLinkClientCompanyColumns, "PK_ORG_LINK_CLIENT_COMPANY_ID",
        kOrgLinkClientCompanyIndexes, Untracked},
    {"ORG_LINK_CLIENT_PERSON", 1001, kOrgLinkClientPersonColumns, "PK_ORG_LINK_CLIENT_PERSON_ID",
        kOrgLinkClientPersonIndexes, Untracked},
    {"ORG_LINK_PERSON_PERSON", 1001, kOrgLinkPersonPersonColumns, "PK_ORG_LINK_PERSON_PERSON_ID",
        kOrgLinkPersonPersonIndexes, Untracked},
    {"ORG_LINK_COMPANY_PERSON", 1001, kOrgLinkCompanyPersonColumns, "PK_ORG_LINK_COMPANY_PERSON_ID",
        kOrgLinkCompanyPersonIndexes, Untracked},
    {"ORG_LINK_COMPANY_COMPANY", 1001, kOrgLinkCompanyCompanyColumns, "PK_ORG_LINK_COMPANY_COMPANY_ID",
        kOrgLinkCompanyCompanyIndexes, Untracked},
    {"GEO_PERSON_TRIPS", 1002, kGeoPersonTripsColumns, nullptr, kGeoPersonTripsIndexes, Untracked},
    {"GEO_PERSON_LOCATIONS", 1002, kGeoPersonLocationsColumns, nullptr, kGeoPersonLocationsIndexes, Untracked},
    {"CF_CHECKLISTS", 1003, kCfChecklistsColumns, nullptr, NoIndexes, Untracked},
};

} // namespace

// Returns these tables apart from the other families, with their versions in the entries, so a
// caller that builds a database must compare those versions itself. The span points to static data
// and can be kept.
std::span<const TSchemaTable> UnreachedSchemaTables()
{
    return kTables;
}

} // namespace bcv
