// The custom field tables, the relationship types and the user-user and client-user relationships.
#include "sql/schema/SchemaTableData.h"

namespace bcv {

namespace {

using namespace schemadata;

// Holds the constant descriptions of five tables. Each entry of kTables points at a column array
// and, where the table has indexes, an index array, and CustomFieldSchemaTables hands the entries
// to SchemaTables, which copies them into the common list. The number in a column is the version
// that adds it; together with the order in the array it decides what CREATE TABLE lists.
// CFT_CHECKLIST_ID, at 1003, therefore stays out of a database at 205.
constexpr TSchemaColumn kCfTemplatesColumns[] = {
    Id("CFT_ID", 168),
    Col("CFT_DELETED", Boolean, NotNull, 168),
    Col("CFT_NAME", WideString, NotNull, 168),
    Col("CFT_DEFAULT", Blob, Nullable, 168),
    Col("CFT_FIELD_TYPE", Integer, NotNull, 168),
    Col("CFT_ENTITY_TYPE_MASK", Largeint, NotNull, 168),
    Col("CFT_REQUIRED", Boolean, NotNull, 168, "0"),
    Col("CFT_VALUE_DICTIONARY", WideString, Nullable, 168),
    Col("CFT_DBCMT_ID", Largeint, Nullable, 196),
    Col("CFT_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("CFT_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    // Columns of the unreached steps.
    Col("CFT_CHECKLIST_ID", Largeint, Nullable, 1003),
};
// Both columns arrive with 196, so IndexExistsAt refuses these indexes for versions 168 to 195
// although the table is there.
constexpr TSchemaIndex kCfTemplatesIndexes[] = {
    BuilderIdx("CFT_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("CFT_UPDATED_TIMESTAMP_UTC"),
};

// CFI_DELETED came after the table, as a NOT NULL column; its default 0 gives rows that already
// exist a value when the column is added.
constexpr TSchemaColumn kCfInstancesColumns[] = {
    Id("CFI_ID", 168),
    Col("CFI_TEMPLATE_ID", Largeint, NotNull, 168),
    Col("CFI_ENTITY_ID", Largeint, NotNull, 168),
    Col("CFI_ENTITY_TYPE", Integer, NotNull, 168),
    Col("CFI_VALUE", Blob, Nullable, 168),
    Col("CFI_DELETED", Boolean, NotNull, 196, "0"),
    Col("CFI_DBCMT_ID", Largeint, Nullable, 196),
    Col("CFI_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("CFI_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
};
constexpr TSchemaIndex kCfInstancesIndexes[] = {
    BuilderIdx("CFI_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("CFI_UPDATED_TIMESTAMP_UTC"),
};

// Has eight columns at version 204 and nine at 205, where the RTF column joins.
constexpr TSchemaColumn kOrgLinkTypesColumns[] = {
    Id("ID", 172),
    Col("LINK_KIND", Integer, Nullable, 172),
    Col("LINK_TYPE_TEXT", WideString, Nullable, 172),
    Col("LINK_TYPE_DESCRIPTION", WideString, Nullable, 172),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 172),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 172),
    Col("IS_DELETED", Boolean, NotNull, 172, "0"),
    Col("DBCMT_ID", Largeint, Nullable, 196),
    Col("LINK_TYPE_DESCRIPTION_RTF", Blob, Nullable, 205),
};

// A row inserted without a link type gets 0 rather than Null. The description declares no foreign
// key to ORG_LINK_TYPES.
constexpr TSchemaColumn kOrgLinkUserUserColumns[] = {
    Id("ID", 172),
    Col("IS_DELETED", Boolean, NotNull, 172, "0"),
    Col("LINK_TYPE_ID", Largeint, NotNull, 172, "0"),
    Col("ORG_ENTITY1_ID", Largeint, Nullable, 172),
    Col("ORG_ENTITY2_ID", Largeint, Nullable, 172),
    Col("VALIDITY_FROM_DATE", DateTime, Nullable, 172),
    Col("VALIDITY_TO_DATE", DateTime, Nullable, 172),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 172),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 172),
    Col("DBCMT_ID", Largeint, Nullable, 196),
};
// Idx entries carry their full name, which NameOn returns unchanged; BuilderIdx entries state only
// the column.
constexpr TSchemaIndex kOrgLinkUserUserIndexes[] = {
    Idx("IDX_ORG_LINK_USER_USER_IS_DELETED", "IS_DELETED"),
    Idx("IDX_ORG_LINK_USER_USER_LINK_TYPE_ID", "LINK_TYPE_ID"),
    Idx("IDX_ORG_LINK_USER_USER_VALIDITY_FROM_DATE", "VALIDITY_FROM_DATE"),
    Idx("IDX_ORG_LINK_USER_USER_VALIDITY_TO_DATE", "VALIDITY_TO_DATE"),
    Idx("IDX_ORG_LINK_USER_USER_ORG_ENTITY1_ID", "ORG_ENTITY1_ID"),
    Idx("IDX_ORG_LINK_USER_USER_ORG_ENTITY2_ID", "ORG_ENTITY2_ID"),
    BuilderIdx("CREATED_TIMESTAMP_UTC"),
    BuilderIdx("UPDATED_TIMESTAMP_UTC"),
};

// The same ten column names as in kOrgLinkUserUserColumns, but in another order. CompareSchema
// checks column order, so the two arrays must not be aligned with each other.
constexpr TSchemaColumn kOrgLinkClientUserColumns[] = {
    Id("ID", 180),
    Col("VALIDITY_FROM_DATE", DateTime, Nullable, 180),
    Col("VALIDITY_TO_DATE", DateTime, Nullable, 180),
    Col("ORG_ENTITY1_ID", Largeint, Nullable, 180),
    Col("ORG_ENTITY2_ID", Largeint, Nullable, 180),
    Col("LINK_TYPE_ID", Largeint, NotNull, 180, "0"),
    Col("CREATED_TIMESTAMP_UTC", DateTime, Nullable, 180),
    Col("UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 180),
    Col("IS_DELETED", Boolean, NotNull, 180, "0"),
    Col("DBCMT_ID", Largeint, Nullable, 196),
};
// Covers the same eight columns as the user-user table, but only the two entity columns have
// spelled-out index names here.
constexpr TSchemaIndex kOrgLinkClientUserIndexes[] = {
    Idx("IDX_ORG_LINK_CLIENT_USER_ORG_ENTITY1_ID", "ORG_ENTITY1_ID"),
    Idx("IDX_ORG_LINK_CLIENT_USER_ORG_ENTITY2_ID", "ORG_ENTITY2_ID"),
    BuilderIdx("VALIDITY_FROM_DATE"),
    BuilderIdx("VALIDITY_TO_DATE"),
    BuilderIdx("CREATED_TIMESTAMP_UTC"),
    BuilderIdx("UPDATED_TIMESTAMP_UTC"),
    BuilderIdx("IS_DELETED"),
    BuilderIdx("LINK_TYPE_ID"),
};

// A nullptr key name yields "PK_" plus the table name, as in PK_CF_TEMPLATES; the other three
// state theirs. The first number in Tracked is the entity type written into DBCMT, so changing it
// would part new log rows from those already stored. Tracking starts at 196, the version that also
// brings the change-id columns: at 180 all five tables exist without triggers.
constexpr TSchemaTable kTables[] = {
    {"CF_TEMPLATES", 168, kCfTemplatesColumns, nullptr, kCfTemplatesIndexes, Tracked(11, "CFT_DBCMT_ID", 196)},
    {"CF_INSTANCES", 168, kCfInstancesColumns, nullptr, kCfInstancesIndexes, Tracked(12, "CFI_DBCMT_ID", 196)},
    {"ORG_LINK_TYPES", 172, kOrgLinkTypesColumns, "PK_ORG_LINK_TYPES_ID", NoIndexes, Tracked(22, "DBCMT_ID", 196)},
    {"ORG_LINK_USER_USER", 172, kOrgLinkUserUserColumns, "PK_ORG_LINK_USER_USER_ID", kOrgLinkUserUserIndexes,
        Tracked(36, "DBCMT_ID", 196)},
    {"ORG_LINK_CLIENT_USER", 180, kOrgLinkClientUserColumns, "PK_ORG_LINK_CLIENT_USER_ID", kOrgLinkClientUserIndexes,
        Tracked(50, "DBCMT_ID", 196)},
};

} // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const TSchemaTable> CustomFieldSchemaTables()
{
    return kTables;
}

} // namespace bcv
