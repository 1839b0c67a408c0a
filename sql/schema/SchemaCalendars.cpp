// The calendar tables: accounts, calendars, events and the sync log.
#include "sql/schema/SchemaTableData.h"

namespace bcv {

namespace {

using namespace schemadata;

// The number after the nullability is the schema version that brought the column in, and the text
// after it is the default. At version 150 the table has the first ten columns, at 167 it gains
// CA_OWNER and CA_PASSWORD, and at 190 it has all fifteen. Keep the order, because the schema
// comparison checks that live columns stand in the order listed here.
constexpr TSchemaColumn kCalAccountsColumns[] = {
    Id("CA_ID", 139),
    Col("CA_TYPE", Integer, NotNull, 139, "0"),
    Col("CA_URL", WideString, Nullable, 139),
    Col("CA_LOGIN", WideString, Nullable, 139),
    Col("CA_SECURITY_TOKENS", WideString, Nullable, 139),
    Col("CA_ENABLED", Boolean, NotNull, 139, "1"),
    Col("CA_DELETED", Boolean, NotNull, 139, "0"),
    Col("CA_LAST_SYNCED_UTC", DateTime, Nullable, 139),
    Col("CA_LAST_SYNCED_ERROR", Boolean, NotNull, 139, "0"),
    Col("CA_LAST_SYNCED_STATUS", WideString, Nullable, 139),
    Col("CA_OWNER", WideString, Nullable, 167),
    Col("CA_PASSWORD", WideString, Nullable, 167),
    Col("CA_CALENDAR_COLORS", WideString, Nullable, 190),
    Col("CA_EVENT_COLORS", WideString, Nullable, 190),
    Col("CA_DBCMT_ID", Largeint, Nullable, 190),
};

// CA_ID carries the key of CAL_ACCOUNTS; it is not null and has no default, so an insert has to
// supply it. The later not-null columns from version 190 have the default 0, which gives rows that
// existed before the upgrade a value.
constexpr TSchemaColumn kCalCalendarsColumns[] = {
    Id("CAL_ID", 139),
    Col("CA_ID", Largeint, NotNull, 139),
    Col("CAL_URL", WideString, Nullable, 139),
    Col("CAL_SOURCE_ID", WideString, Nullable, 139),
    Col("CAL_NAME", WideString, Nullable, 139),
    Col("CAL_ENABLED", Boolean, NotNull, 139, "1"),
    Col("CAL_DELETED", Boolean, NotNull, 139, "0"),
    Col("CAL_DISPLAY_NAME", WideString, Nullable, 190),
    Col("CAL_DISPLAY_COLOR", Largeint, NotNull, 190, "0"),
    Col("CAL_COLOR", Largeint, NotNull, 190, "0"),
    Col("CAL_USER_ID", Largeint, Nullable, 190),
    Col("CAL_OFFICE_ID", Largeint, Nullable, 190),
    Col("CAL_READ_ONLY", Boolean, NotNull, 190, "0"),
    Col("CAL_DBCMT_ID", Largeint, Nullable, 190),
};

// The whole table arrives at version 190. Apart from the id, each not-null column has the default
// 0. CAL_ID and CA_ID may be null here, unlike CA_ID in CAL_CALENDARS, so queries that join on
// them must allow for events without a calendar or account. The time zone columns are the only
// ones with a bounded length, 64.
constexpr TSchemaColumn kCalEventsColumns[] = {
    Id("CE_ID", 190),
    Col("CE_EVENT_ID", WideString, Nullable, 190),
    Col("CE_EVENT_TYPE", Integer, NotNull, 190, "0"),
    Col("CE_START_TIME", DateTime, Nullable, 190),
    Col("CE_FINISH_TIME", DateTime, Nullable, 190),
    Col("CE_START_TIME_ZONE", Text(64), Nullable, 190),
    Col("CE_FINISH_TIME_ZONE", Text(64), Nullable, 190),
    Col("CE_IS_ALL_DAY", Boolean, NotNull, 190, "0"),
    Col("CE_COLOR", Largeint, Nullable, 190),
    Col("CE_SUMMARY", WideString, Nullable, 190),
    Col("CE_DESCRIPTION", WideString, Nullable, 190),
    Col("CE_DESCRIPTION_HTML", WideString, Nullable, 190),
    Col("CE_LOCATION", WideString, Nullable, 190),
    Col("CE_RESOURCE_ID", WideString, Nullable, 190),
    Col("CE_ORI_START_TIME", DateTime, Nullable, 190),
    Col("CE_ORI_START_TIME_ZONE", Text(64), Nullable, 190),
    Col("CE_RECURR_INFO", WideString, Nullable, 190),
    Col("CE_RECURR_EVENT_ID", WideString, Nullable, 190),
    Col("CE_CUSTOMER_ID", Largeint, Nullable, 190),
    Col("CE_USER_ID", Largeint, Nullable, 190),
    Col("CE_BOOKED_VIA", Integer, NotNull, 190, "0"),
    Col("CE_ORI_UPDATED_TIME_UTC", DateTime, Nullable, 190),
    Col("CE_ORI_CREATED_TIME_UTC", DateTime, Nullable, 190),
    Col("CE_HAS_ATTACHMENTS", Boolean, NotNull, 190, "0"),
    Col("CE_ATTACHMENTS", Blob, Nullable, 190),
    Col("CE_RAW_DATA", WideString, Nullable, 190),
    Col("CE_SEQUENCE", WideString, Nullable, 190),
    Col("CE_WEBLINK", WideString, Nullable, 190),
    Col("CE_STATUS", Integer, NotNull, 190, "0"),
    Col("CE_TRANSP", Integer, NotNull, 190, "0"),
    Col("CE_VISIBILITY", Integer, NotNull, 190, "0"),
    Col("CE_SENSITIVITY", Integer, NotNull, 190, "0"),
    Col("CAL_ID", Largeint, Nullable, 190),
    Col("CA_ID", Largeint, Nullable, 190),
    Col("CA_TYPE", Integer, NotNull, 190, "0"),
    Col("CE_DELETED", Boolean, NotNull, 190, "0"),
    Col("CE_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 190),
    Col("CE_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 190),
    Col("CE_DBCMT_ID", Largeint, Nullable, 190),
};
// Each entry covers a single column and has to match a name in kCalEventsColumns, because the
// comparison looks the column up by that name. The indexed columns are ids, integers, booleans and
// dates; no text column is among them.
constexpr TSchemaIndex kCalEventsIndexes[] = {
    BuilderIdx("CE_ID"),
    BuilderIdx("CE_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("CE_UPDATED_TIMESTAMP_UTC"),
    BuilderIdx("CE_EVENT_TYPE"),
    BuilderIdx("CE_START_TIME"),
    BuilderIdx("CE_FINISH_TIME"),
    BuilderIdx("CE_CUSTOMER_ID"),
    BuilderIdx("CE_USER_ID"),
    BuilderIdx("CE_BOOKED_VIA"),
    BuilderIdx("CE_DELETED"),
    BuilderIdx("CE_ORI_UPDATED_TIME_UTC"),
    BuilderIdx("CE_ORI_CREATED_TIME_UTC"),
    BuilderIdx("CAL_ID"),
    BuilderIdx("CA_ID"),
};

// CE_EVENT_ID is the text id, of the same type as in CAL_EVENTS, and not the numeric CE_ID. There
// is no DBCMT column, which fits the Untracked entry in kTables.
constexpr TSchemaColumn kCalSyncLogColumns[] = {
    Id("CSL_ID", 190),
    Col("CSL_LAST_SYNCED_UTC", DateTime, Nullable, 190),
    Col("CSL_LAST_SYNCED_ERROR", Boolean, NotNull, 190, "0"),
    Col("CSL_LAST_SYNCED_STATUS", WideString, Nullable, 190),
    Col("CSL_LAST_SYNCED_CODE", Integer, NotNull, 190, "0"),
    Col("CAL_ID", Largeint, Nullable, 190),
    Col("CA_ID", Largeint, Nullable, 190),
    Col("CE_EVENT_ID", WideString, Nullable, 190),
    Col("CE_EVENT_DATA", WideString, Nullable, 190),
};
// CE_EVENT_ID is not indexed, so looking up the log by event id alone gets no help from these
// entries.
constexpr TSchemaIndex kCalSyncLogIndexes[] = {
    BuilderIdx("CSL_ID"),
    BuilderIdx("CSL_LAST_SYNCED_UTC"),
    BuilderIdx("CSL_LAST_SYNCED_ERROR"),
    BuilderIdx("CSL_LAST_SYNCED_CODE"),
    BuilderIdx("CAL_ID"),
    BuilderIdx("CA_ID"),
};

// The number after the name is the version that introduces the table. Tracked takes the entity
// type for the change log triggers, the column that holds the change id, and the version from
// which tracking applies. That column must exist by then: CA_DBCMT_ID and the tracking of
// CAL_ACCOUNTS both start at 190, so at version 150 the table exists without triggers.
constexpr TSchemaTable kTables[] = {
    {"CAL_ACCOUNTS", 139, kCalAccountsColumns, nullptr, NoIndexes, Tracked(8, "CA_DBCMT_ID", 190)},
    {"CAL_CALENDARS", 139, kCalCalendarsColumns, nullptr, NoIndexes, Tracked(9, "CAL_DBCMT_ID", 190)},
    {"CAL_EVENTS", 190, kCalEventsColumns, nullptr, kCalEventsIndexes, Tracked(63, "CE_DBCMT_ID", 190)},
    {"CAL_SYNC_LOG", 190, kCalSyncLogColumns, nullptr, kCalSyncLogIndexes, Untracked},
};

} // namespace

// The span refers to a constant array with static lifetime, so callers may keep it and need not
// copy the entries.
std::span<const TSchemaTable> CalendarSchemaTables()
{
    return kTables;
}

} // namespace bcv
