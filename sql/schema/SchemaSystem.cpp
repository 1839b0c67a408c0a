// The system tables: the change log, the audit table, the settings, the stored layouts and reports, and the beacon
// tables of the older steps.
#include "sql/schema/SchemaTableData.h"

namespace bcv {

namespace {

using namespace schemadata;

// The entity type is required but the entity id is not, so an entry can name a kind of entity
// without pointing to a single row. All columns date from 190, the version of the table itself.
constexpr TSchemaColumn kDbcmtColumns[] = {
    Id("DBCMT_ID", 190),
    Col("DBCMT_TIMESTAMP_UTC", DateTime, NotNull, 190),
    Col("DBCMT_TRANSACTION_TYPE", Integer, NotNull, 190),
    Col("DBCMT_ENTITY_TYPE", Integer, NotNull, 190),
    Col("DBCMT_ENTITY_ID", Largeint, Nullable, 190),
};
// Neither entry carries a name; the builder derives it from the column text, so changing that text
// also changes the index name.
constexpr TSchemaIndex kDbcmtIndexes[] = {
    BuilderIdx("DBCMT_ID"),
    BuilderIdx("DBCMT_TIMESTAMP_UTC"),
};

// Columns stand in the order of the steps that add them, so a new one goes at the end with its own
// version. The references are nullable, since one action concerns only some of them and older rows
// have no value for later columns. The three NOT NULL columns of step 196 have the default 0,
// which gives the rows already present a value.
constexpr TSchemaColumn kTtActionsColumns[] = {
    Id("ACTION_ID", 1),
    Col("ACTION_TYPE", Integer, Nullable, 1),
    Col("ACTION_TIMESTAMP", DateTime, Nullable, 1),
    Col("ACTION_OWNER", Largeint, Nullable, 1),
    Col("CUSTOMER_ID", Largeint, Nullable, 1),
    Col("TASK_ID", Largeint, Nullable, 1),
    Col("TASK_TYPE_ID", Largeint, Nullable, 1),
    Col("TICKET_ID", Largeint, Nullable, 1),
    Col("TICKET_TYPE_ID", Largeint, Nullable, 1),
    Col("ACTION_INFO", WideString, Nullable, 1),
    Col("DOC_ID", Largeint, Nullable, 1),
    Col("PAYMENT_ID", Largeint, Nullable, 169),
    Col("DEPOSIT_ID", Largeint, Nullable, 169),
    Col("INVOICE_ID", Largeint, Nullable, 169),
    Col("NOTE_ID", Largeint, Nullable, 176),
    Col("WT_ID", Largeint, Nullable, 188),
    Col("ACTION_DBCMT_ID", Largeint, Nullable, 196),
    Col("ACTION_ENTITY_ID", Largeint, Nullable, 196),
    Col("ACTION_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("ACTION_ENTITY_TYPE", Integer, NotNull, 196, "0"),
    Col("DOCUSIGN_TEMPLATE_ID", Largeint, Nullable, 196),
    Col("RIGHTSIGNATURE_TEMPLATE_ID", Largeint, Nullable, 196),
    Col("USER_ID", Largeint, Nullable, 196),
    Col("ACTION_INPUT_ORIGIN", Integer, NotNull, 196, "0"),
    Col("DOCUMENT_FOLDER_ID", Largeint, Nullable, 196),
    Col("PROBLEM_ID", Largeint, Nullable, 196),
    Col("PROBLEM_TEMPLATE_ID", Largeint, Nullable, 196),
    Col("PROBLEM_TRIGGER_ID", Largeint, Nullable, 196),
    Col("BILLING_CATEGORY_ID", Largeint, Nullable, 196),
    Col("PROBLEM_CATEGORY_ID", Largeint, Nullable, 196),
    Col("GUI_REPORT_ID", Largeint, Nullable, 196),
    Col("OFFICE_ID", Largeint, Nullable, 196),
    Col("GL_ACCOUNT_ID", Largeint, Nullable, 196),
    Col("CAPTURED_IN_WT_ID", Largeint, Nullable, 196),
    Col("ACTION_ERROR_INDICATOR", Integer, NotNull, 196, "0"),
    Col("INVOICE_TEMPLATE_ID", Largeint, Nullable, 200),
    Col("RETURN_TYPE_ID", Largeint, Nullable, 201),
    Col("SERVICES_PROVIDED_ID", Largeint, Nullable, 201),
    Col("SEND_EMAIL_ACCOUNT_ID", Largeint, Nullable, 202),
    Col("SYNC_EMAIL_ACCOUNT_ID", Largeint, Nullable, 202),
    Col("EMAIL_TEMPLATE_ID", Largeint, Nullable, 203),
    Col("ORG_ENTITY_LINK_TYPE_ID", Largeint, Nullable, 205),
};
// The five indexes on columns of steps 169 to 188 have fixed names; those on columns from 196 on
// are named by the builder. ACTION_DBCMT_ID is the only column from 196 on without an index, and
// the version 1 columns have none here.
constexpr TSchemaIndex kTtActionsIndexes[] = {
    Idx("IDX_TT_ACTIONS_PAYMENT_ID", "PAYMENT_ID"),
    Idx("IDX_TT_ACTIONS_DEPOSIT_ID", "DEPOSIT_ID"),
    Idx("IDX_TT_ACTIONS_INVOICE_ID", "INVOICE_ID"),
    Idx("IDX_TT_ACTIONS_NOTE_ID", "NOTE_ID"),
    Idx("IDX_TT_ACTIONS_WT_ID", "WT_ID"),
    BuilderIdx("ACTION_TIMESTAMP_UTC"),
    BuilderIdx("ACTION_ENTITY_TYPE"),
    BuilderIdx("ACTION_ENTITY_ID"),
    BuilderIdx("DOCUSIGN_TEMPLATE_ID"),
    BuilderIdx("RIGHTSIGNATURE_TEMPLATE_ID"),
    BuilderIdx("USER_ID"),
    BuilderIdx("DOCUMENT_FOLDER_ID"),
    BuilderIdx("ACTION_INPUT_ORIGIN"),
    BuilderIdx("PROBLEM_ID"),
    BuilderIdx("PROBLEM_TEMPLATE_ID"),
    BuilderIdx("PROBLEM_TRIGGER_ID"),
    BuilderIdx("BILLING_CATEGORY_ID"),
    BuilderIdx("PROBLEM_CATEGORY_ID"),
    BuilderIdx("GUI_REPORT_ID"),
    BuilderIdx("OFFICE_ID"),
    BuilderIdx("GL_ACCOUNT_ID"),
    BuilderIdx("CAPTURED_IN_WT_ID"),
    BuilderIdx("ACTION_ERROR_INDICATOR"),
    BuilderIdx("INVOICE_TEMPLATE_ID"),
    BuilderIdx("RETURN_TYPE_ID"),
    BuilderIdx("SERVICES_PROVIDED_ID"),
    BuilderIdx("SEND_EMAIL_ACCOUNT_ID"),
    BuilderIdx("SYNC_EMAIL_ACCOUNT_ID"),
    BuilderIdx("EMAIL_TEMPLATE_ID"),
    BuilderIdx("ORG_ENTITY_LINK_TYPE_ID"),
};

// The only table of this group without an identity column. Nothing here makes Name unique, so the
// seed rows rely on their own NOT EXISTS test to avoid a second row of the same name.
constexpr TSchemaColumn kSettingsColumns[] = {
    // Long enough for every settings key.
    Col("Name", Text(100), Nullable, 1),
    Col("VALUE", Text(1024), Nullable, 1),
};

// The last three columns came at 87, 88 and 109. Their default 0 is what a layout stored before
// those steps shows, so readers must accept 0 in each.
constexpr TSchemaColumn kTtGuiLayoutsColumns[] = {
    Id("LT_ID", 32),
    Col("LT_PATH", Text(100), NotNull, 32),
    Col("LT_DATA", Blob, Nullable, 32),
    Col("USER_ID", Largeint, NotNull, 32),
    Col("LT_VERSION", Integer, NotNull, 87, "0"),
    Col("LT_TYPE", Integer, NotNull, 88, "0"),
    Col("LT_ORI_HASH", Integer, NotNull, 109, "0"),
};

// A new report must supply the user, the name and the form name, which are required and have no
// default. The change id and both time stamps came at 196 and may be null in reports that were
// stored between 175 and 195.
constexpr TSchemaColumn kTtGuiReportsColumns[] = {
    Id("REPORT_ID", 175),
    Col("REPORT_DELETED", Boolean, NotNull, 175, "0"),
    Col("USER_ID", Largeint, NotNull, 175),
    Col("REPORT_NAME", WideString, NotNull, 175),
    Col("REPORT_DESCRIPTION", WideString, Nullable, 175),
    Col("REPORT_FORM_NAME", Text(100), NotNull, 175),
    Col("REPORT_DATA_GRID_VIEW", Blob, Nullable, 175),
    Col("REPORT_DATA_FILTERS", Blob, Nullable, 175),
    Col("REPORT_VERSION", Integer, NotNull, 177, "0"),
    Col("REPORT_DBCMT_ID", Largeint, Nullable, 196),
    Col("REPORT_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("REPORT_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
};
// The first three indexes cover columns of step 175 under fixed names; the two on the time stamps
// of step 196 leave the name to the builder.
constexpr TSchemaIndex kTtGuiReportsIndexes[] = {
    Idx("IDX_TT_GUI_REPORTS_REPORT_DELETED", "REPORT_DELETED"),
    Idx("IDX_TT_GUI_REPORTS_USER_ID", "USER_ID"),
    Idx("IDX_TT_GUI_REPORTS_REPORT_FORM_NAME", "REPORT_FORM_NAME"),
    BuilderIdx("REPORT_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("REPORT_UPDATED_TIMESTAMP_UTC"),
};

// The in and out times are separate and both nullable, so a row can hold one without the other.
// User, beacon and CO_ID are required, but as plain numbers: this description declares no foreign
// key.
constexpr TSchemaColumn kRadarEventsColumns[] = {
    Id("EVENT_ID", 63),
    Col("USER_ID", Largeint, NotNull, 63),
    Col("IBEACON_ID", Largeint, NotNull, 63),
    Col("CO_ID", Largeint, NotNull, 63),
    Col("EVENT_IN_TIMESTAMP", DateTime, Nullable, 63),
    Col("EVENT_OUT_TIMESTAMP", DateTime, Nullable, 63),
    Col("EVENT_CREATED_TIMESTAMP", DateTime, Nullable, 63),
    Col("EVENT_IS_OFFLINE", Boolean, Nullable, 63),
};

// An iBeacon is told apart by UUID, major and minor together. The two numbers arrived only at 82,
// so a beacon stored earlier may have them null. Forty characters hold a UUID in its usual
// 36-character form, or 38 with braces.
constexpr TSchemaColumn kRadarIbeaconsColumns[] = {
    Id("IBEACON_ID", 63),
    Col("CO_ID", Largeint, Nullable, 63),
    Col("IBEACON_NAME", WideString, Nullable, 63),
    Col("IBEACON_UUID", Text(40), Nullable, 63),
    Col("IBEACON_MOUNT_TIMESTAMP", DateTime, Nullable, 63),
    Col("IBEACON_MAJOR", Integer, Nullable, 82),
    Col("IBEACON_MINOR", Integer, Nullable, 82),
};

// Every column is required and none has a default, so a row cannot be stored without a user, a
// time and a full position.
constexpr TSchemaColumn kRadarUserLocationsColumns[] = {
    Id("UL_ID", 63),
    Col("USER_ID", Largeint, NotNull, 63),
    Col("UL_TIMESTAMP", DateTime, NotNull, 63),
    Col("UL_LATITUDE", Float, NotNull, 63),
    Col("UL_LONGITUDE", Float, NotNull, 63),
};

// The description column is SCRIPT_DECRIPTION on SQL Server and SCRIPT_DESCRIPTION on MySQL; SQL
// text that names it has to follow the server. SCRIPT_NAME has a bounded length, unlike the path,
// because a unique index is built on it.
constexpr TSchemaColumn kRadarScriptsColumns[] = {
    Id("SCRIPT_ID", 65),
    Col("SCRIPT_TITLE", Text(255), NotNull, 65),
    ColNamed("SCRIPT_DECRIPTION", "SCRIPT_DESCRIPTION", WideString, Nullable, 65),
    Col("SCRIPT_PATH", WideString, NotNull, 65),
    Col("SCRIPT_NAME", Text(150), NotNull, 65),
    Col("SCRIPT_LAST_EXECUTE_TIME", DateTime, Nullable, 65),
    Col("SCRIPT_LAST_EXECUTOR", Largeint, Nullable, 65),
    Col("SCRIPT_EXECUTION_COMMAND", WideString, Nullable, 65),
    Col("SCRIPT_STATE", ByteFlag, NotNull, 65, "0"),
    Col("SCRIPT_STATUS", ByteFlag, NotNull, 65, "0"),
    Col("SCRIPT_LAST_RESULT", WideString, Nullable, 65),
    Col("SCRIPT_LAST_EXECUTE_BEGIN_TIME", DateTime, Nullable, 67),
    Col("SCRIPT_MACHINE_ID", AnsiText(255), Nullable, 70),
    Col("SCRIPT_LAST_RETURN_CODE", Integer, NotNull, 102, "0"),
};
// Both entries state one rule, that a script name occurs once. SQL Server gets it as a named
// constraint and MySQL as a unique index called SCRIPT_NAME; the flags let just one apply on each
// server, so change them as a pair.
constexpr TSchemaIndex kRadarScriptsIndexes[] = {
    Idx("UC_TT_RADAR_SCRIPTS_SCRIPT_NAME", "SCRIPT_NAME", ixUnique | ixConstraint | ixMSSQLOnly),
    Idx("SCRIPT_NAME", "SCRIPT_NAME", ixUnique | ixMySQLOnly),
};

// Message, success and end time are all required, so a row can be written only once the outcome of
// a run is known. The begin time belongs to step 78 and is absent from the table at versions 68 to
// 77.
constexpr TSchemaColumn kRadarScriptsHistoryColumns[] = {
    Id("SCRIPTS_HISTORY_ID", 68),
    Col("SH_EXECUTOR", Largeint, NotNull, 68),
    Col("SH_MESSAGE", WideString, NotNull, 68),
    Col("SH_SUCCESS", Boolean, NotNull, 68),
    Col("SH_SCRIPT_ID", Integer, NotNull, 68),
    Col("SH_END_TIMESTAMP", DateTime, NotNull, 68),
    Col("SH_BEGIN_TIMESTAMP", DateTime, NotNull, 78),
};

// Each entry gives the table name, the version that creates it, its columns, the name of its
// primary key or null, its indexes and its change log data. The table version equals that of its
// identity column or, for Settings, of its first column. The 196 in both Tracked entries matches
// the version of the change id column they name, and the two must move together.
constexpr TSchemaTable kTables[] = {
    {"DBCMT", 190, kDbcmtColumns, nullptr, kDbcmtIndexes, Untracked},
    {"TT_ACTIONS", 1, kTtActionsColumns, nullptr, kTtActionsIndexes, Tracked(1, "ACTION_DBCMT_ID", 196)},
    {"Settings", 1, kSettingsColumns, nullptr, NoIndexes, Untracked},
    {"TT_GUI_LAYOUTS", 32, kTtGuiLayoutsColumns, nullptr, NoIndexes, Untracked},
    {"TT_GUI_REPORTS", 175, kTtGuiReportsColumns, "PK_TT_GUI_REPORTS_REPORT_ID", kTtGuiReportsIndexes,
        Tracked(48, "REPORT_DBCMT_ID", 196)},
    {"RADAR_EVENTS", 63, kRadarEventsColumns, nullptr, NoIndexes, Untracked},
    {"RADAR_IBEACONS", 63, kRadarIbeaconsColumns, nullptr, NoIndexes, Untracked},
    {"RADAR_USER_LOCATIONS", 63, kRadarUserLocationsColumns, nullptr, NoIndexes, Untracked},
    {"RADAR_SCRIPTS", 65, kRadarScriptsColumns, nullptr, kRadarScriptsIndexes, Untracked},
    {"RADAR_SCRIPTS_HISTORY", 68, kRadarScriptsHistoryColumns, nullptr, NoIndexes, Untracked},
};

} // namespace

// The span takes its length from the array, so a new entry in kTables is enough to publish a
// table. The array is static, so the span stays valid for the whole run.
std::span<const TSchemaTable> SystemSchemaTables()
{
    return kTables;
}

} // namespace bcv
