// The workflow tables: projects, project templates and their task instructions, tasks, task templates, problems with
// their templates, categories and triggers, notes and user notifications.
#include "sql/schema/SchemaTableData.h"

#include <QStringList>

namespace bcv {

namespace {

using namespace schemadata;

// Describes the workflow tables as constant data and builds the SQL text of one stored procedure
// over two of them. Each table has a column array, nearly all have an index array too, and kTables
// joins these into one row per table, which WorkflowSchemaTables hands out as a read-only view.
// TicketStatusProcedure takes nothing from those arrays: it spells the table and column names
// again inside its SQL strings. Renaming a column of TT_TICKETS or TT_TASKS therefore means
// changing both places, since the compiler cannot notice a mismatch. Nothing here runs SQL;
// callers get descriptions and text.
constexpr TSchemaColumn kTtTicketsColumns[] = {
    Id("TICKET_ID", 1),
    Col("TICKET_INFO", WideString, Nullable, 1),
    Col("TICKET_TYPE_ID", Largeint, Nullable, 1),
    Col("TICKET_CLOSED", Boolean, Nullable, 1),
    Col("TICKET_CREATOR", Largeint, Nullable, 1),
    Col("TICKET_OWNER", Largeint, Nullable, 1),
    Col("CUSTOMER_ID", Largeint, Nullable, 1),
    Col("TICKET_CREATED", DateTime, Nullable, 1),
    Col("TICKET_UPDATED", DateTime, Nullable, 1),
    Col("TICKET_DUEBY", DateTime, Nullable, 1),
    Col("TICKET_YEAR", Integer, Nullable, 1),
    Col("TICKET_INFO_RTF", Blob, Nullable, 37),
    Col("TICKET_MONTH", Integer, NotNull, 53, "0"),
    Col("TICKET_QUARTER", Integer, NotNull, 53, "0"),
    Col("TICKET_RECURRENCY_TYPE", Integer, NotNull, 85, "0"),
    Col("TICKET_WEEK", Integer, NotNull, 85, "0"),
    Col("TICKET_RECURRENT_SEQN", Integer, NotNull, 85, "0"),
    Col("TICKET_RECURRENT_PREV", Largeint, Nullable, 85),
    Col("TICKET_RECURRENT_NEXT", Largeint, Nullable, 85),
    Col("TICKET_RECURRENT_BASE", Largeint, Nullable, 85),
    Col("TICKET_PARENT_ID", Largeint, Nullable, 112),
    Col("TICKET_AUTODEADLINE_TYPE", Integer, NotNull, 147, "0"),
    Col("TICKET_AUTODEADLINE_FORCEDATE_MONTH", Integer, NotNull, 147, "0"),
    Col("TICKET_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER", Integer, NotNull, 147, "0"),
    Col("TICKET_AUTODEADLINE_FORCEDATE_DAYOFMONTH", Integer, NotNull, 147, "0"),
    Col("TICKET_AUTODEADLINE_TRANSFER_DIRECTION", Integer, NotNull, 147, "0"),
    Col("TICKET_RECURRENCY_INSTRUCTIONS_RULES", Integer, NotNull, 150, "1"),
    Col("TICKET_DELETED", Boolean, NotNull, 161, "0"),
    Col("TICKET_AUTODEADLINE_CUSTOMPERIOD_MONTHS", Integer, NotNull, 162, "0"),
    Col("TICKET_AUTODEADLINE_CUSTOMPERIOD_WEEKS", Integer, NotNull, 162, "0"),
    Col("TICKET_AUTODEADLINE_CUSTOMPERIOD_DAYS", Integer, NotNull, 162, "0"),
    Col("TICKET_PERIOD_TYPE", Integer, NotNull, 163, "0"),
    Col("TICKET_PERIOD_INCREMENT", Integer, NotNull, 163, "0"),
    Col("TICKET_SERVICED_BY_OFFICE_ID", Largeint, Nullable, 64),
    Col("TICKET_COMPLETED_TIMESTAMP_UTC", DateTime, Nullable, 174),
    Col("TICKET_DBCMT_ID", Largeint, Nullable, 196),
    Col("TICKET_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("TICKET_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("TICKET_MANAGER", Largeint, Nullable, 196),
    Col("TICKET_CLOSER", Largeint, Nullable, 196),
};
// Index entries refer to columns by plain string, so each name must match an entry of the column
// array above exactly. Idx receives an explicit index name, while BuilderIdx and StepIdx receive
// only the column text. Changing an entry from one form to another can therefore change what the
// index is called in the database.
constexpr TSchemaIndex kTtTicketsIndexes[] = {
    Idx("IDX_TT_TICKETS_TICKET_DELETED", "TICKET_DELETED"),
    Idx("IDX_TT_TICKETS_TICKET_RECURRENCY_TYPE", "TICKET_RECURRENCY_TYPE"),
    Idx("IDX_TT_TICKETS_TICKET_AUTODEADLINE_TYPE", "TICKET_AUTODEADLINE_TYPE"),
    Idx("IDX_TT_TICKETS_TICKET_PERIOD_TYPE", "TICKET_PERIOD_TYPE"),
    Idx("IDX_TT_TICKETS_TICKET_PARENT_ID", "TICKET_PARENT_ID"),
    Idx("IDX_TT_TICKETS_TICKET_RECURRENT_SEQN", "TICKET_RECURRENT_SEQN"),
    Idx("IDX_TT_TICKETS_TICKET_RECURRENT_PREV", "TICKET_RECURRENT_PREV"),
    Idx("IDX_TT_TICKETS_TICKET_RECURRENT_NEXT", "TICKET_RECURRENT_NEXT"),
    Idx("IDX_TT_TICKETS_TICKET_RECURRENT_BASE", "TICKET_RECURRENT_BASE"),
    Idx("IDX_TT_TICKETS_TICKET_DUEBY", "TICKET_DUEBY"),
    Idx("IDX_TT_TICKETS_TICKET_CLOSED", "TICKET_CLOSED"),
    Idx("IDX_TT_TICKETS_TICKET_COMPLETED_TIMESTAMP_UTC", "TICKET_COMPLETED_TIMESTAMP_UTC"),
    BuilderIdx("TICKET_SERVICED_BY_OFFICE_ID"),
    BuilderIdx("TICKET_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("TICKET_UPDATED_TIMESTAMP_UTC"),
    BuilderIdx("TICKET_MANAGER"),
    BuilderIdx("TICKET_CLOSER"),
    StepIdx("CUSTOMER_ID"),
};

// Several columns lack the TICKET_TYPE_ prefix although they belong to the template, such as
// TICKET_REQUIRE_MANAGER_TO_CLOSE and TICKET_DEFAULT_INVOICE_ITEM_COST; do not look for them in
// TT_TICKETS. The TICKET_TYPE_CREATE_TICKET_ON_CLOSE column is a Largeint, not a flag like its
// Boolean neighbours. TICKET_TYPE_DELETED is a nullable Bit with no default, unlike TICKET_DELETED
// on the project, so a filter of "= 0" would skip rows where it is null.
constexpr TSchemaColumn kTtTicketTypesColumns[] = {
    Id("TICKET_TYPE_ID", 1),
    Col("TICKET_TYPE_NAME", WideString, Nullable, 1),
    Col("TICKET_TYPE_DEFAULT_MANAGER", Largeint, Nullable, 1),
    Col("TICKET_TYPE_REQUIRE_CUSTOMER", Boolean, Nullable, 1),
    Col("TICKET_TYPE_CREATE_FIRST_TASK", Boolean, Nullable, 1),
    Col("TICKET_TYPE_CREATE_TICKET_ON_CLOSE", Largeint, Nullable, 1),
    Col("TICKET_TYPE_INSTRUCTIONS", WideString, Nullable, 1),
    Col("TICKET_TYPE_DISABLED", Boolean, Nullable, 1),
    Col("TICKET_REQUIRE_MANAGER_TO_CLOSE", Boolean, Nullable, 1),
    Col("TICKET_DEFAULT_INVOICE_ITEM_ACCOUNT", Largeint, Nullable, 1),
    Col("TICKET_TYPE_EMAIL_ON_CREATE_BODY", WideString, Nullable, 1),
    Col("TICKET_TYPE_DELETED", Bit, Nullable, 14),
    Col("TICKET_TYPE_INSTRUCTIONS_RTF", Blob, Nullable, 37),
    Col("TICKET_TYPE_EMAIL_ON_CREATE", Boolean, NotNull, 38, "0"),
    Col("TICKET_TYPE_EMAIL_ON_CREATE_BODY_RTF", Blob, Nullable, 38),
    Col("TICKET_TYPE_EMAIL_ON_CREATE_SUBJECT", WideString, Nullable, 38),
    Col("TICKET_TYPE_OWNER_TYPE", Integer, Nullable, 77),
    Col("TICKET_TYPE_ATTACH_NOTE_ON_CLOSE", Boolean, NotNull, 83, "0"),
    Col("TICKET_TYPE_RECURRENCY_TYPE", Integer, NotNull, 85, "0"),
    Col("TICKET_TYPE_REVIEW_INVOICE", Boolean, NotNull, 91, "0"),
    Col("TICKET_DEFAULT_INVOICE_ITEM_COST", Largeint, NotNull, 104, "0"),
    Col("TICKET_TYPE_CREATE_WORKTIME_ON_CLOSE", Boolean, NotNull, 108, "0"),
    Col("TICKET_TYPE_AUTODEADLINE_TYPE", Integer, NotNull, 113, "0"),
    Col("TICKET_TYPE_AUTOCREATE_HELPER_TASK", Boolean, NotNull, 121, "0"),
    Col("TICKET_TYPE_RECURRENCY_FORCESTART_MONTH", Integer, NotNull, 134, "0"),
    Col("TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFMONTH", Integer, NotNull, 134, "0"),
    Col("TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFWEEK", Integer, NotNull, 136, "0"),
    Col("TICKET_TYPE_AUTODEADLINE_FORCEDATE_MONTH", Integer, NotNull, 136, "0"),
    Col("TICKET_TYPE_AUTODEADLINE_FORCEDATE_DAYOFMONTH", Integer, NotNull, 136, "0"),
    Col("TICKET_TYPE_AUTODEADLINE_TRANSFER_DIRECTION", Integer, NotNull, 136, "0"),
    Col("TICKET_TYPE_CREATE_TICKET_ON_CLOSE_CUSTOMER_LIST", WideString, Nullable, 137),
    Col("TICKET_TYPE_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER", Integer, NotNull, 144, "0"),
    Col("TICKET_TYPE_RECURRENCY_INSTRUCTIONS_RULES", Integer, NotNull, 150, "1"),
    Col("TICKET_TYPE_ATTACH_NOTE_ON_DELETION", Boolean, NotNull, 161, "0"),
    Col("TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_MONTHS", Integer, NotNull, 162, "0"),
    Col("TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_WEEKS", Integer, NotNull, 162, "0"),
    Col("TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_DAYS", Integer, NotNull, 162, "0"),
    Col("TICKET_TYPE_PERIOD_TYPE", Integer, NotNull, 163, "0"),
    Col("TICKET_TYPE_PERIOD_INCREMENT", Integer, NotNull, 163, "0"),
    Col("TICKET_TYPE_IS_EMAIL_ON_COMPLETE", Boolean, NotNull, 187, "0"),
    Col("TICKET_TYPE_EMAIL_ON_COMPLETE_SUBJECT", WideString, Nullable, 187),
    Col("TICKET_TYPE_EMAIL_ON_COMPLETE_BODY", WideString, Nullable, 187),
    Col("TICKET_TYPE_EMAIL_ON_COMPLETE_BODY_RTF", Blob, Nullable, 187),
    Col("TICKET_TYPE_DBCMT_ID", Largeint, Nullable, 196),
    Col("TICKET_TYPE_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("TICKET_TYPE_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
};
constexpr TSchemaIndex kTtTicketTypesIndexes[] = {
    BuilderIdx("TICKET_TYPE_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("TICKET_TYPE_UPDATED_TIMESTAMP_UTC"),
};

// The links carry a TT_ prefix here: TT_TICKET_ID and TT_TASK_TYPE_ID, where other tables use
// TICKET_ID and TASK_TYPE_ID, so a join has to spell both names. The text is held twice, as plain
// WideString and as an RTF Blob, and code that edits one form has to write the other to keep them
// equal.
constexpr TSchemaColumn kTtTicketInstructionsColumns[] = {
    Id("TT_INSTRUCTION_ID", 1),
    Col("TT_TICKET_ID", Largeint, Nullable, 1),
    Col("TT_TASK_TYPE_ID", Largeint, Nullable, 1),
    Col("TT_TASK_INSTRUCTIONS", WideString, Nullable, 1),
    Col("TT_TASK_OWNER", Largeint, Nullable, 1),
    Col("TT_TASK_INSTRUCTIONS_RTF", Blob, Nullable, 37),
    Col("TT_TASK_OWNER_TYPE", Integer, NotNull, 159, "0"),
};

// CUSTOMER_ID and TICKET_TYPE_ID are stored on the task as well as on its project, so the two rows
// can hold different values. TASK_COMPLETED, TASK_ACTIVE, TASK_TYPE_ID, TASK_CREATED and
// TASK_UPDATED feed the status procedure below, which reads the plain date columns and not the
// _UTC ones. TASK_COMPLETED is nullable, and this matters there: null equals neither 0 nor any
// other value.
constexpr TSchemaColumn kTtTasksColumns[] = {
    Id("TASK_ID", 1),
    Col("TASK_INFO", WideString, Nullable, 1),
    Col("TASK_TYPE_ID", Largeint, Nullable, 1),
    Col("TASK_OWNER", Largeint, Nullable, 1),
    Col("TASK_DUEBY", DateTime, Nullable, 1),
    Col("TASK_DUEPERIOD", Float, Nullable, 1),
    Col("CUSTOMER_ID", Largeint, Nullable, 1),
    Col("TASK_MANAGER", Largeint, Nullable, 1),
    Col("TASK_CREATED", DateTime, Nullable, 1),
    Col("TASK_UPDATED", DateTime, Nullable, 1),
    Col("TICKET_ID", Largeint, Nullable, 1),
    Col("TICKET_TYPE_ID", Largeint, Nullable, 1),
    Col("TASK_COMPLETED", Boolean, Nullable, 1),
    Col("TASK_ACTIVE", Boolean, Nullable, 1),
    Col("TASK_PROGRESS", Float, Nullable, 1),
    Col("TASK_SEQ", Largeint, Nullable, 1),
    Col("TASK_INFO_RTF", Blob, Nullable, 37),
    Col("TASK_CLOSER", Largeint, Nullable, 76),
    Col("TASK_SERVICED_BY_OFFICE_ID", Largeint, Nullable, 64),
    Col("TASK_COMPLETED_TIMESTAMP_UTC", DateTime, Nullable, 174),
    Col("TASK_CREATOR", Largeint, Nullable, 196),
    Col("TASK_DBCMT_ID", Largeint, Nullable, 196),
    Col("TASK_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("TASK_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
};
// One entry covers two columns in a single string, TASK_UPDATED_TIMESTAMP_UTC followed by
// TASK_CREATOR. The order counts: such an index helps a search on the timestamp, or on both, but
// gives little to a search on the creator alone. The TICKET_ID entry matches the filter that the
// status procedure uses for its counts and for finding the last task.
constexpr TSchemaIndex kTtTasksIndexes[] = {
    Idx("IDX_TT_TASKS_TASK_SEQ", "TASK_SEQ"),
    Idx("IDX_TT_TASKS_TASK_DUEPERIOD", "TASK_DUEPERIOD"),
    Idx("IDX_TT_TASKS_TASK_ACTIVE", "TASK_ACTIVE"),
    Idx("IDX_TT_TASKS_TASK_CLOSER", "TASK_CLOSER"),
    Idx("IDX_TT_TASKS_TASK_COMPLETED_TIMESTAMP_UTC", "TASK_COMPLETED_TIMESTAMP_UTC"),
    BuilderIdx("TASK_SERVICED_BY_OFFICE_ID"),
    BuilderIdx("TASK_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("TASK_UPDATED_TIMESTAMP_UTC, TASK_CREATOR"),
    StepIdx("TICKET_ID"),
    StepIdx("CUSTOMER_ID"),
};

// As with the project templates, some names miss the prefix: TASK_REQUIRE_MANAGER_TO_CLOSE and
// TASK_REVIEW_INVOICE are template columns. TASK_REVIEW_INVOICE is a Largeint, while the similar
// TICKET_TYPE_REVIEW_INVOICE is a Boolean, so code cannot treat the two alike.
// TASK_TYPE_OWNER_TYPE may be null, whereas TT_TASK_OWNER_TYPE in the instructions table is NOT
// NULL with default 0.
constexpr TSchemaColumn kTtTaskTypesColumns[] = {
    Id("TASK_TYPE_ID", 1),
    Col("TASK_TYPE_NAME", WideString, Nullable, 1),
    Col("TASK_TYPE_DUETIME", DateTime, Nullable, 1),
    Col("TICKET_TYPE_ID", Largeint, Nullable, 1),
    Col("TASK_TYPE_ORDER", Integer, Nullable, 1),
    Col("TASK_TYPE_DEFAULT_MANAGER", Largeint, Nullable, 1),
    Col("TASK_TYPE_INSTRUCTIONS", WideString, Nullable, 1),
    Col("TASK_TYPE_UPGRADE_TICKET_ON_CLOSE", Boolean, Nullable, 1),
    Col("TASK_TYPE_ATTACH_FILE_ON_CLOSE", Boolean, Nullable, 1),
    Col("TASK_TYPE_CREATE_TICKET_ON_CLOSE", Largeint, Nullable, 1),
    Col("TASK_TYPE_ON_FAILURE", Largeint, Nullable, 1),
    Col("TASK_REQUIRE_MANAGER_TO_CLOSE", Boolean, Nullable, 1),
    Col("TASK_REVIEW_INVOICE", Largeint, Nullable, 1),
    Col("TASK_TYPE_DELETED", Bit, Nullable, 12),
    Col("TASK_TYPE_INSTRUCTIONS_RTF", Blob, Nullable, 37),
    Col("TASK_TYPE_DISABLED", Boolean, NotNull, 53, "0"),
    Col("TASK_TYPE_OWNER_TYPE", Integer, Nullable, 75),
    Col("TASK_TYPE_ATTACH_NOTE_ON_CLOSE", Boolean, NotNull, 83, "0"),
    Col("TASK_TYPE_CREATE_WORKTIME_ON_CLOSE", Boolean, NotNull, 108, "0"),
    Col("TASK_TYPE_CREATE_TICKET_ON_FAILURE", Largeint, Nullable, 111),
    Col("TASK_TYPE_COMPLETE_CURRENT_TICKET_ON_FAILURE", Boolean, NotNull, 111, "0"),
    Col("TASK_TYPE_CREATE_TICKET_ON_CLOSE_CUSTOMER_LIST", WideString, Nullable, 137),
    Col("TASK_TYPE_IS_EMAIL_ON_COMPLETE", Boolean, NotNull, 183, "0"),
    Col("TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT", WideString, Nullable, 183),
    Col("TASK_TYPE_EMAIL_ON_COMPLETE_BODY", WideString, Nullable, 183),
    Col("TASK_TYPE_EMAIL_ON_COMPLETE_BODY_RTF", Blob, Nullable, 183),
    Col("TASK_TYPE_DBCMT_ID", Largeint, Nullable, 196),
    Col("TASK_TYPE_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("TASK_TYPE_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
};
constexpr TSchemaIndex kTtTaskTypesIndexes[] = {
    BuilderIdx("TASK_TYPE_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("TASK_TYPE_UPDATED_TIMESTAMP_UTC"),
};

// EX_NOTIFIED is a DateTime although it reads like a flag, so it is tested for null rather than
// for 0 or 1; EX_CLEARED next to it is a real Boolean. INT_ID has the same name as the key of
// TT_INTERRUPTS and may be null, so a row can exist without one.
constexpr TSchemaColumn kTtExceptionsColumns[] = {
    Id("EX_ID", 1),
    Col("EX_INFO", WideString, Nullable, 1),
    Col("EX_TYPE", Largeint, Nullable, 1),
    Col("EX_TIMESTAMP", DateTime, Nullable, 1),
    Col("CUSTOMER_ID", Largeint, Nullable, 1),
    Col("TASK_ID", Largeint, Nullable, 1),
    Col("OWNER_ID", Largeint, Nullable, 1),
    Col("EX_CLEARED", Boolean, Nullable, 1),
    Col("EX_NOTIFIED", DateTime, Nullable, 1),
    Col("INT_ID", Largeint, Nullable, 1),
    Col("EX_INFO_RTF", Blob, Nullable, 37),
    Col("EX_DBCMT_ID", Largeint, Nullable, 196),
    Col("EX_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("EX_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
};
constexpr TSchemaIndex kTtExceptionsIndexes[] = {
    Idx("IDX_TT_EXCEPTIONS_EX_CLEARED", "EX_CLEARED"),
    BuilderIdx("EX_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("EX_UPDATED_TIMESTAMP_UTC"),
    StepIdx("TASK_ID"),
    StepIdx("CUSTOMER_ID"),
};

// ET_DELETED and ET_INTERNAL are nullable and have no default, so a row inserted without them
// holds null. Queries that want the rows not marked deleted have to allow for null as well as 0.
constexpr TSchemaColumn kTtExceptionTypesColumns[] = {
    Id("ET_ID", 1),
    Col("ET_CATEGORY", Largeint, Nullable, 1),
    Col("ET_NAME", WideString, Nullable, 1),
    Col("ET_INTERNAL", Boolean, Nullable, 1),
    Col("ET_SORT", Integer, Nullable, 1),
    Col("ET_INFO", WideString, Nullable, 1),
    Col("ET_DELETED", Bit, Nullable, 18),
    Col("ET_INFO_RTF", Blob, Nullable, 37),
    Col("ET_DBCMT_ID", Largeint, Nullable, 196),
    Col("ET_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("ET_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
};
constexpr TSchemaIndex kTtExceptionTypesIndexes[] = {
    Idx("IDX_TT_EXCEPTION_TYPES_ET_INTERNAL", "ET_INTERNAL"),
    Idx("IDX_TT_EXCEPTION_TYPES_ET_SORT", "ET_SORT"),
    Idx("IDX_TT_EXCEPTION_TYPES_ET_DELETED", "ET_DELETED"),
    BuilderIdx("ET_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("ET_UPDATED_TIMESTAMP_UTC"),
};

constexpr TSchemaColumn kTtExceptionCategoriesColumns[] = {
    Id("EC_ID", 1),
    Col("EC_NAME", WideString, Nullable, 1),
    Col("EC_DELETED", Bit, Nullable, 20),
    Col("EC_DBCMT_ID", Largeint, Nullable, 196),
    Col("EC_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("EC_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
};
constexpr TSchemaIndex kTtExceptionCategoriesIndexes[] = {
    Idx("IDX_TT_EXCEPTION_CATEGORIES_EC_DELETED", "EC_DELETED"),
    BuilderIdx("EC_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("EC_UPDATED_TIMESTAMP_UTC"),
};

// The three INT_SOURCE_ flags are separate nullable columns, so the table itself does not stop two
// of them being set at once or all three being null. Unlike the other problem tables, this one has
// no DBCMT column and no created or updated timestamps, which agrees with its Untracked entry in
// kTables.
constexpr TSchemaColumn kTtInterruptsColumns[] = {
    Id("INT_ID", 1),
    Col("INT_NAME", WideString, Nullable, 1),
    Col("INT_ENABLED", Boolean, Nullable, 1),
    Col("CUSTOMER_ID", Largeint, Nullable, 1),
    Col("TASK_TYPE_ID", Largeint, Nullable, 1),
    Col("ET_ID", Largeint, Nullable, 1),
    Col("INT_SOURCE_THIS_ONLY", Boolean, Nullable, 1),
    Col("INT_SOURCE_MASTER_ONLY", Boolean, Nullable, 1),
    Col("INT_SOURCE_SLAVE_ONLY", Boolean, Nullable, 1),
    Col("CUSTOMER_RETURN_TYPE", WideString, Nullable, 1),
    Col("EXPIRATION_YEAR", Integer, Nullable, 7),
    Col("INT_DELETED", Bit, Nullable, 16),
};
// Covers each column except the key, INT_NAME and CUSTOMER_RETURN_TYPE. A new column that is used
// for filtering needs its own entry, as nothing derives this list from the columns.
constexpr TSchemaIndex kTtInterruptsIndexes[] = {
    Idx("IDX_TT_INTERRUPTS_INT_ENABLED", "INT_ENABLED"),
    Idx("IDX_TT_INTERRUPTS_INT_SOURCE_THIS_ONLY", "INT_SOURCE_THIS_ONLY"),
    Idx("IDX_TT_INTERRUPTS_INT_SOURCE_MASTER_ONLY", "INT_SOURCE_MASTER_ONLY"),
    Idx("IDX_TT_INTERRUPTS_INT_SOURCE_SLAVE_ONLY", "INT_SOURCE_SLAVE_ONLY"),
    Idx("IDX_TT_INTERRUPTS_CUSTOMER_ID", "CUSTOMER_ID"),
    Idx("IDX_TT_INTERRUPTS_ET_ID", "ET_ID"),
    Idx("IDX_TT_INTERRUPTS_TASK_TYPE_ID", "TASK_TYPE_ID"),
    Idx("IDX_TT_INTERRUPTS_EXPIRATION_YEAR", "EXPIRATION_YEAR"),
    Idx("IDX_TT_INTERRUPTS_INT_DELETED", "INT_DELETED"),
};

// One note row has room for many kinds of parent, from project and task to payment, invoice,
// deposit and document. All these links are nullable, so the columns alone do not force a note to
// have a parent, or only one. NOTE_ENTITY_TYPE is NOT NULL and falls back to 0 when an insert
// leaves it out.
constexpr TSchemaColumn kTtNotesColumns[] = {
    Id("NOTE_ID", 176),
    Col("NOTE_TEXT", WideString, Nullable, 176),
    Col("NOTE_TEXT_RTF", Blob, Nullable, 176),
    Col("NOTE_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 176),
    Col("NOTE_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 176),
    Col("NOTE_DELETED", Boolean, NotNull, 176, "0"),
    Col("OWNER_ID", Largeint, Nullable, 176),
    Col("TICKET_ID", Largeint, Nullable, 176),
    Col("TASK_ID", Largeint, Nullable, 176),
    Col("TICKET_TYPE_ID", Largeint, Nullable, 176),
    Col("TASK_TYPE_ID", Largeint, Nullable, 176),
    Col("CUSTOMER_ID", Largeint, Nullable, 176),
    Col("PAYMENT_ID", Largeint, Nullable, 176),
    Col("INVOICE_ID", Largeint, Nullable, 176),
    Col("DEPOSIT_ID", Largeint, Nullable, 176),
    Col("DOC_ID", Largeint, Nullable, 176),
    Col("NOTE_ENTITY_TYPE", Integer, NotNull, 176, "0"),
    Col("NOTE_DBCMT_ID", Largeint, Nullable, 196),
};
// The first two index names drop the NOTE_ part of their column, for example
// IDX_TT_NOTES_CREATED_TIMESTAMP_UTC on NOTE_CREATED_TIMESTAMP_UTC. The name can therefore not be
// worked out from table and column by rule, and code that looks for an index must use the literal
// name. TICKET_TYPE_ID and TASK_TYPE_ID are the parent links without an entry.
constexpr TSchemaIndex kTtNotesIndexes[] = {
    Idx("IDX_TT_NOTES_CREATED_TIMESTAMP_UTC", "NOTE_CREATED_TIMESTAMP_UTC"),
    Idx("IDX_TT_NOTES_UPDATED_TIMESTAMP_UTC", "NOTE_UPDATED_TIMESTAMP_UTC"),
    Idx("IDX_TT_NOTES_NOTE_DELETED", "NOTE_DELETED"),
    Idx("IDX_TT_NOTES_OWNER_ID", "OWNER_ID"),
    Idx("IDX_TT_NOTES_TICKET_ID", "TICKET_ID"),
    Idx("IDX_TT_NOTES_TASK_ID", "TASK_ID"),
    Idx("IDX_TT_NOTES_CUSTOMER_ID", "CUSTOMER_ID"),
    Idx("IDX_TT_NOTES_PAYMENT_ID", "PAYMENT_ID"),
    Idx("IDX_TT_NOTES_INVOICE_ID", "INVOICE_ID"),
    Idx("IDX_TT_NOTES_DEPOSIT_ID", "DEPOSIT_ID"),
    Idx("IDX_TT_NOTES_DOC_ID", "DOC_ID"),
    Idx("IDX_TT_NOTES_NOTE_ENTITY_TYPE", "NOTE_ENTITY_TYPE"),
};

// UN_TIMESTAMP_UTC, UN_TYPE, UN_INFO and USER_ID are NOT NULL without a default, so an insert has
// to supply them; only UN_PROCESSED may be left out and then starts at 0. Adding another such
// column to a table that already holds rows would be refused by SQL Server, which is why a later
// NOT NULL column needs a default.
constexpr TSchemaColumn kTtUserNotificationsColumns[] = {
    Id("UN_ID", 143),
    Col("UN_TIMESTAMP_UTC", DateTime, NotNull, 143),
    Col("UN_PROCESSED", Boolean, NotNull, 143, "0"),
    Col("UN_TYPE", Integer, NotNull, 143),
    Col("UN_INFO", WideString, NotNull, 143),
    Col("USER_ID", Largeint, NotNull, 143),
};
constexpr TSchemaIndex kTtUserNotificationsIndexes[] = {
    Idx("IDX_TT_USER_NOTIFICATIONS_UN_PROCESSED", "UN_PROCESSED"),
    Idx("IDX_TT_USER_NOTIFICATIONS_USER_ID", "USER_ID"),
};

// The number after the table name equals the one in the table's Id entry, and no column of that
// table has a lower one: TT_NOTES has 176 in both places, and its columns have 176 or 196. Keep
// this when adding a table. For tracked tables, the column name and the last number given to
// Tracked must agree with the column array, as with TICKET_DBCMT_ID and 196. The first number
// differs from table to table, so a copied row needs its own.
constexpr TSchemaTable kTables[] = {
    {"TT_TICKETS", 1, kTtTicketsColumns, nullptr, kTtTicketsIndexes, Tracked(41, "TICKET_DBCMT_ID", 196)},
    {"TT_TICKET_TYPES", 1, kTtTicketTypesColumns, nullptr, kTtTicketTypesIndexes,
        Tracked(40, "TICKET_TYPE_DBCMT_ID", 196)},
    {"TT_TICKET_INSTRUCTIONS", 1, kTtTicketInstructionsColumns, nullptr, NoIndexes, Untracked},
    {"TT_TASKS", 1, kTtTasksColumns, nullptr, kTtTasksIndexes, Tracked(39, "TASK_DBCMT_ID", 196)},
    {"TT_TASK_TYPES", 1, kTtTaskTypesColumns, nullptr, kTtTaskTypesIndexes, Tracked(38, "TASK_TYPE_DBCMT_ID", 196)},
    {"TT_EXCEPTIONS", 1, kTtExceptionsColumns, nullptr, kTtExceptionsIndexes, Tracked(44, "EX_DBCMT_ID", 196)},
    {"TT_EXCEPTION_TYPES", 1, kTtExceptionTypesColumns, nullptr, kTtExceptionTypesIndexes,
        Tracked(43, "ET_DBCMT_ID", 196)},
    {"TT_EXCEPTION_CATEGORIES", 1, kTtExceptionCategoriesColumns, nullptr, kTtExceptionCategoriesIndexes,
        Tracked(42, "EC_DBCMT_ID", 196)},
    {"TT_INTERRUPTS", 1, kTtInterruptsColumns, nullptr, kTtInterruptsIndexes, Untracked},
    {"TT_NOTES", 176, kTtNotesColumns, nullptr, kTtNotesIndexes, Tracked(34, "NOTE_DBCMT_ID", 196)},
    {"TT_USER_NOTIFICATIONS", 143, kTtUserNotificationsColumns, nullptr, kTtUserNotificationsIndexes, Untracked},
};

} // namespace

// The span points straight at kTables and copies nothing. That array has static storage, so the
// view stays valid for the whole run, and callers can neither change the rows nor need to free
// them.
std::span<const TSchemaTable> WorkflowSchemaTables()
{
    return kTables;
}

// Returns the CREATE PROCEDURE text for TT_GetTicketStatus, with one input, the project id, and
// ten outputs. kOutputs declares the parameters and kAssignments fills them, matched by name
// alone, so a new value needs an entry in both. The order of kAssignments matters: LastTaskID must
// be set before the four entries that look up a task by it. A task whose TASK_COMPLETED is null
// enters none of the three counts, because null passes neither "= 0" nor "<> 0".
QString TicketStatusProcedure(TSchemaDialect dialect, int version)
{
    // Each value by its own sub-select, so that a project without tasks gives counts of 0 and nulls
    // for its last task; tasks without a template never count as the last task.
    static const char *const kAssignments[][2] = {
        {"TicketTypeID", "SELECT TICKET_TYPE_ID FROM TT_TICKETS WHERE TICKET_ID = %1TicketID"},
        {"OpenTasks", "SELECT COUNT(*) FROM TT_TASKS WHERE TICKET_ID = %1TicketID AND TASK_COMPLETED = 0"},
        {"ClosedTasks", "SELECT COUNT(*) FROM TT_TASKS WHERE TICKET_ID = %1TicketID AND TASK_COMPLETED <> 0"},
        {"ActiveTasks",
            "SELECT COUNT(*) FROM TT_TASKS WHERE TICKET_ID = %1TicketID AND TASK_ACTIVE <> 0 AND TASK_COMPLETED = 0"},
        {"Closed", "SELECT TICKET_CLOSED FROM TT_TICKETS WHERE TICKET_ID = %1TicketID"},
        {"LastTaskID", "SELECT MAX(TASK_ID) FROM TT_TASKS WHERE TICKET_ID = %1TicketID AND TASK_TYPE_ID <> 0"},
        {"LastTaskTypeID", "SELECT TASK_TYPE_ID FROM TT_TASKS WHERE TASK_ID = %1LastTaskID"},
        {"LastTaskCreated", "SELECT TASK_CREATED FROM TT_TASKS WHERE TASK_ID = %1LastTaskID"},
        {"LastTaskUpdated", "SELECT TASK_UPDATED FROM TT_TASKS WHERE TASK_ID = %1LastTaskID"},
        {"LastTaskClosed", "SELECT TASK_COMPLETED FROM TT_TASKS WHERE TASK_ID = %1LastTaskID"},
    };
    // This order becomes the parameter order after TicketID, and MySQL passes procedure arguments
    // by position, so moving or inserting an entry breaks callers that were written for the old
    // order. The types are written for SQL Server, and only bit is translated for the other
    // dialect.
    static const char *const kOutputs[][2] = {
        {"TicketTypeID", "bigint"},
        {"OpenTasks", "int"},
        {"ClosedTasks", "int"},
        {"ActiveTasks", "int"},
        {"Closed", "bit"},
        {"LastTaskID", "bigint"},
        {"LastTaskTypeID", "bigint"},
        {"LastTaskCreated", "datetime"},
        {"LastTaskUpdated", "datetime"},
        {"LastTaskClosed", "bit"},
    };
    // Only MSSQL is tested for; any other dialect value gets the MySQL form.
    const bool mssql = dialect == TSchemaDialect::MSSQL;
    // SQL Server requires parameter names to start with @, whereas in MySQL @ marks a session
    // variable and cannot begin a parameter name, hence v_. The same prefix has to be used in the
    // declarations and in the body, or the SET statements would refer to undeclared names.
    const QString prefix = mssql ? QStringLiteral("@") : QStringLiteral("v_");
    QStringList parameters {mssql ? QStringLiteral("@TicketID bigint") : QStringLiteral("IN v_TicketID bigint")};
    for (const auto &output : kOutputs) {
        QString type = QString::fromLatin1(output[1]);
        // In MySQL, bit is a bit-field type that clients may receive as raw bytes, while BOOLEAN
        // is another word for a one-digit TINYINT and arrives as an ordinary number.
        if (!mssql && type == QLatin1String("bit"))
            type = QStringLiteral("BOOLEAN");
        // OpenTasks becomes "@OpenTasks int OUTPUT" for SQL Server and "OUT v_OpenTasks int" for
        // MySQL: the direction word comes last in one dialect and first in the other.
        parameters << (mssql ? QStringLiteral("@%1 %2 OUTPUT") : QStringLiteral("OUT v_%1 %2"))
                          .arg(QString::fromLatin1(output[0]), type);
    }
    QStringList lines;
    if (mssql) {
        // SQL Server accepts the parameter list without parentheses, but needs AS before the body.
        // NOCOUNT keeps row-count messages from reaching the client along with the output values.
        lines << QStringLiteral("CREATE PROCEDURE [TT_GetTicketStatus]") << parameters.join(QStringLiteral(",\n"))
              << QStringLiteral("AS") << QStringLiteral("BEGIN") << QStringLiteral("SET NOCOUNT ON;");
    } else {
        // MySQL requires the parentheses around the parameters and takes no AS before BEGIN.
        lines << QStringLiteral("CREATE PROCEDURE `TT_GetTicketStatus`(") + parameters.join(QStringLiteral(", "))
                + QLatin1Char(')')
              << QStringLiteral("BEGIN");
    }
    for (const auto &assignment : kAssignments) {
        // Puts the prefix into the one %1 of each select, so "%1TicketID" becomes "@TicketID" or
        // "v_TicketID".
        QString select = QString::fromLatin1(assignment[1]).arg(prefix);
        // Only the LastTaskID select contains this text, so the others pass through unchanged.
        // With version 45 the last task is the highest TASK_ID of the project, whatever its
        // template; from 46 on, tasks whose TASK_TYPE_ID is 0 or null are skipped. The removed
        // string must match the literal in kAssignments to the character, including the leading
        // space, because remove does nothing when it finds no match.
        if (version < 46)
            select.remove(QStringLiteral(" AND TASK_TYPE_ID <> 0"));
        // All three values go into one arg call, which fills the placeholders in a single pass and
        // so never reads a percent sign inside an inserted value as a new placeholder. ClosedTasks
        // gives "SET @ClosedTasks = (SELECT COUNT(*) ... AND TASK_COMPLETED <> 0);". The
        // parentheses are needed for a select to serve as a single value.
        lines << QStringLiteral("SET %1%2 = (%3);").arg(prefix, QString::fromLatin1(assignment[0]), select);
    }
    lines << QStringLiteral("END");
    // The result is one CREATE statement whose body has semicolons inside it, so it must be sent
    // to the server whole; splitting it at semicolons would cut the procedure apart.
    return lines.join(QLatin1Char('\n'));
}

} // namespace bcv
