// The e-mail tables: stored mail and its links, the receiving and sending accounts, the outgoing queue, the templates
// and the mail table of version 1.
#include "sql/schema/SchemaTableData.h"

namespace bcv {

namespace {

using namespace schemadata;

// Describes the mail tables as constant data: stored messages, their links to customers and users,
// the accounts, the outgoing queue and the templates. Column and index arrays are declared first,
// and kTables then ties them to a table name and its first schema version, which EmailSchemaTables
// hands out as a read-only view. The version in each column row tells when that column was added,
// so the rows of one table can span many versions, from 1 to 194 in EE_EMAILS. NotNull columns
// added after their table carry a default for the rows already stored.
constexpr TSchemaColumn kEeEmailsColumns[] = {
    Id("EE_ID", 1),
    Col("EE_FROM", WideString, Nullable, 1),
    Col("EE_SUBJECT", WideString, Nullable, 1),
    Col("EE_BODY", Blob, Nullable, 1),
    Col("EE_TIMESTAMP", DateTime, Nullable, 1),
    Col("EE_TO", WideString, Nullable, 1),
    Col("EE_ATTACHMENTS", Boolean, NotNull, 26, "0"),
    Col("EE_BODY_TXT", WideString, Nullable, 33),
    Col("EE_BODY_ZIPPED", Boolean, NotNull, 33, "0"),
    Col("EE_MAILBOX_ID", Largeint, NotNull, 33, "0"),
    Col("EE_MAIL_READ", Boolean, NotNull, 33, "0"),
    Col("EE_MAIL_FLAGS", Integer, NotNull, 33, "0"),
    Col("EE_MAIL_ZIPPED_SIZE", Integer, NotNull, 33, "0"),
    Col("EE_MAIL_SIZE", Integer, NotNull, 33, "0"),
    Col("EE_TICKET_ID", Largeint, Nullable, 33),
    Col("EE_TASK_ID", Largeint, Nullable, 33),
    Col("EE_EXCEPTION_ID", Largeint, Nullable, 33),
    Col("EE_MESSAGE_ID", Text(1024), Nullable, 100),
    Col("EE_MESSAGE_SEND_TIMESTAMP_UTC", DateTime, Nullable, 100),
    Col("EE_MAILBOX_NAME", Text(1024), Nullable, 101),
    Col("EE_MESSAGE_SYNC_TIMESTAMP_UTC", DateTime, Nullable, 101),
    Col("EE_SYNC_EMAIL_ACCOUNT_ADDRESS", Text(1024), Nullable, 101),
    Col("EE_SYNC_EMAIL_ACCOUNT_ID", Largeint, Nullable, 101),
    Col("EE_MESSAGE_MSGID", Text(1024), Nullable, 101),
    Col("EE_IN_REPLY_TO", Text(1024), Nullable, 101),
    Col("EE_CC", WideString, Nullable, 101),
    Col("EE_BCC", WideString, Nullable, 101),
    Col("EE_DELETED", Boolean, NotNull, 101, "0"),
    Col("EE_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 194),
    Col("EE_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 194),
    Col("EE_DBCMT_ID", Largeint, Nullable, 194),
};
// The four text columns here have 1024 characters. At up to four bytes each that is 4096 bytes,
// over the 3072-byte key limit, so NeedsMySqlIndexPrefix answers true and MySQL indexes their
// first 255 characters. Values that differ only after that point share an index key there.
// EE_FROM, EE_TO, EE_CC and EE_BCC are unlimited texts and have no index.
constexpr TSchemaIndex kEeEmailsIndexes[] = {
    Idx("IDX_EE_EMAILS_EE_MESSAGE_SEND_TIMESTAMP_UTC", "EE_MESSAGE_SEND_TIMESTAMP_UTC"),
    Idx("IDX_EE_EMAILS_EE_MESSAGE_SYNC_TIMESTAMP_UTC", "EE_MESSAGE_SYNC_TIMESTAMP_UTC"),
    Idx("IDX_EE_EMAILS_EE_MESSAGE_MSGID", "EE_MESSAGE_MSGID"),
    Idx("IDX_EE_EMAILS_EE_MESSAGE_ID", "EE_MESSAGE_ID"),
    Idx("IDX_EE_EMAILS_EE_EXCEPTION_ID", "EE_EXCEPTION_ID"),
    Idx("IDX_EE_EMAILS_EE_IN_REPLY_TO", "EE_IN_REPLY_TO"),
    Idx("IDX_EE_EMAILS_EE_SYNC_EMAIL_ACCOUNT_ADDRESS", "EE_SYNC_EMAIL_ACCOUNT_ADDRESS"),
    Idx("IDX_EE_EMAILS_EE_SYNC_EMAIL_ACCOUNT_ID", "EE_SYNC_EMAIL_ACCOUNT_ID"),
    Idx("IDX_EE_EMAILS_EE_DELETED", "EE_DELETED"),
    Idx("IDX_EE_EMAILS_EE_TICKET_ID", "EE_TICKET_ID"),
    Idx("IDX_EE_EMAILS_EE_TASK_ID", "EE_TASK_ID"),
    BuilderIdx("EE_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("EE_UPDATED_TIMESTAMP_UTC"),
};

// A link row pairs a customer with a message through EE_ID. It has no Id row of its own, and both
// link columns are Nullable. CE_DELETED marks a single link, separately from EE_DELETED on the
// message.
constexpr TSchemaColumn kEeCustomerEmailsColumns[] = {
    Col("CUSTOMER_ID", Largeint, Nullable, 1),
    Col("EE_ID", Largeint, Nullable, 1),
    Col("CE_DELETED", Boolean, NotNull, 115, "0"),
};
// Only the deletion flag is described as indexed; CUSTOMER_ID and EE_ID have no index row here.
constexpr TSchemaIndex kEeCustomerEmailsIndexes[] = {
    Idx("IDX_EE_CUSTOMER_EMAILS_CE_DELETED", "CE_DELETED"),
};

// The same shape as the customer links, with USER_ID in place of CUSTOMER_ID; keep the two tables
// in step when changing either.
constexpr TSchemaColumn kEeUserEmailsColumns[] = {
    Col("USER_ID", Largeint, Nullable, 1),
    Col("EE_ID", Largeint, Nullable, 1),
    Col("UE_DELETED", Boolean, NotNull, 115, "0"),
};
constexpr TSchemaIndex kEeUserEmailsIndexes[] = {
    Idx("IDX_EE_USER_EMAILS_UE_DELETED", "UE_DELETED"),
};

// The flags are NotNull without a default, unlike EE_DELETED in EE_EMAILS, which is possible
// because they arrive with the table at version 100. The columns of version 198 are Nullable
// instead, so accounts stored earlier remain valid without them.
constexpr TSchemaColumn kEeSyncEmailAccountsColumns[] = {
    Id("EA_ID", 100),
    Col("EA_ACCOUNT_EMAIL", Text(1024), NotNull, 100),
    Col("EA_ACCOUNT_RECORD", WideString, NotNull, 100),
    Col("EA_DELETED", Boolean, NotNull, 100),
    Col("EA_ENABLED", Boolean, NotNull, 100),
    Col("EA_LAST_SYNCED_UTC", DateTime, Nullable, 100),
    Col("EA_LAST_SYNCED_ERROR", Boolean, NotNull, 100),
    Col("EA_LAST_SYNCED_STATUS", WideString, Nullable, 100),
    Col("EA_DBCMT_ID", Largeint, Nullable, 198),
    Col("EA_ACCOUNT_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 198),
    Col("EA_ACCOUNT_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 198),
};
// The index names are derived from table and column. The longer of the two rules in IndexName
// still fits: "IDX_EE_SYNC_EMAIL_ACCOUNTS_EA_ACCOUNT_CREATED_TIMESTAMP_UTC" has 59 characters.
constexpr TSchemaIndex kEeSyncEmailAccountsIndexes[] = {
    BuilderIdx("EA_ACCOUNT_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("EA_ACCOUNT_UPDATED_TIMESTAMP_UTC"),
};

// Parallels the receiving accounts under the SEA_ prefix, with SEA_FROM_NAME in addition. The
// creation and update times came one version later than there, at 199 and not 198.
constexpr TSchemaColumn kEeSendEmailAccountsColumns[] = {
    Id("SEA_ID", 178),
    Col("SEA_ACCOUNT_EMAIL", Text(1024), NotNull, 178),
    Col("SEA_ACCOUNT_RECORD", WideString, NotNull, 178),
    Col("SEA_DELETED", Boolean, NotNull, 178),
    Col("SEA_ENABLED", Boolean, NotNull, 178),
    Col("SEA_LAST_SEND_UTC", DateTime, Nullable, 178),
    Col("SEA_LAST_SEND_ERROR", Boolean, NotNull, 178),
    Col("SEA_LAST_SEND_STATUS", WideString, Nullable, 178),
    Col("SEA_FROM_NAME", Text(1024), Nullable, 178),
    Col("SEA_DBCMT_ID", Largeint, Nullable, 199),
    Col("SEA_ACCOUNT_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 199),
    Col("SEA_ACCOUNT_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 199),
};
// With the table name included these derived names have 60 characters, so five more in the table
// or column name would pass the limit of 64 and drop the table part.
constexpr TSchemaIndex kEeSendEmailAccountsIndexes[] = {
    BuilderIdx("SEA_ACCOUNT_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("SEA_ACCOUNT_UPDATED_TIMESTAMP_UTC"),
};

// The sent, scheduled and error times exist twice: the columns of version 43 and the _UTC ones of
// version 194. The _UTC columns are Nullable, so a reader must expect rows that have only the
// older value. EMAIL_IN_REPLY_TO is an unlimited text and not indexed, while its counterpart
// EE_IN_REPLY_TO is limited to 1024 characters and indexed.
constexpr TSchemaColumn kTtEmailsOutgoingColumns[] = {
    Id("EMAIL_ID", 43),
    Col("EMAIL_TO", WideString, Nullable, 43),
    Col("EMAIL_FROM", WideString, Nullable, 43),
    Col("EMAIL_SUBJECT", WideString, Nullable, 43),
    Col("EMAIL_BODY_EML", Blob, Nullable, 43),
    Col("EMAIL_BODY_TXT", WideString, Nullable, 43),
    Col("EMAIL_SENT_DATETIME", DateTime, NotNull, 43),
    Col("EMAIL_SCHEDULED_DATETIME", DateTime, Nullable, 43),
    Col("EMAIL_SENT_BY_USER_ID", Largeint, Nullable, 43),
    Col("EMAIL_ERROR_TEXT", WideString, Nullable, 43),
    Col("EMAIL_ERROR_DATETIME", DateTime, Nullable, 43),
    Col("EMAIL_TEMPLATE_ID", Largeint, Nullable, 178),
    Col("EMAIL_ACCOUNT_RECORD", WideString, Nullable, 178),
    Col("EMAIL_SENT_DATETIME_UTC", DateTime, Nullable, 194),
    Col("EMAIL_SCHEDULED_DATETIME_UTC", DateTime, Nullable, 194),
    Col("EMAIL_ERROR_DATETIME_UTC", DateTime, Nullable, 194),
    Col("EMAIL_CC", WideString, Nullable, 194),
    Col("EMAIL_BCC", WideString, Nullable, 194),
    Col("EMAIL_IN_REPLY_TO", WideString, Nullable, 194),
    Col("EMAIL_SEND_EMAIL_ACCOUNT_ID", Largeint, Nullable, 194),
    Col("EMAIL_ATTACHMENTS", Boolean, NotNull, 194, "0"),
    Col("EMAIL_SIZE", Integer, Nullable, 194),
    Col("EMAIL_ZIPPED_SIZE", Integer, Nullable, 194),
    Col("EMAIL_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 194),
    Col("EMAIL_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 194),
    Col("EMAIL_DBCMT_ID", Largeint, Nullable, 194),
};
// Both the older and the _UTC forms of the sent and scheduled times are indexed, so queries on
// either can use an index. The error times have none.
constexpr TSchemaIndex kTtEmailsOutgoingIndexes[] = {
    BuilderIdx("EMAIL_SENT_DATETIME"),
    BuilderIdx("EMAIL_SENT_DATETIME_UTC"),
    BuilderIdx("EMAIL_SEND_EMAIL_ACCOUNT_ID"),
    BuilderIdx("EMAIL_SENT_BY_USER_ID"),
    BuilderIdx("EMAIL_SCHEDULED_DATETIME"),
    BuilderIdx("EMAIL_SCHEDULED_DATETIME_UTC"),
    BuilderIdx("EMAIL_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("EMAIL_UPDATED_TIMESTAMP_UTC"),
};

// EMT_DELETED is Nullable and has no default, unlike the other deletion flags of these tables, so
// a query for live templates has to allow for null as well as 0. EMT_BODY is an NText, which gives
// ntext and not nvarchar(max) on SQL Server.
constexpr TSchemaColumn kTtEmailTemplatesColumns[] = {
    Id("EMT_ID", 45),
    Col("EMT_NAME", Text(100), NotNull, 45),
    Col("EMT_SUBJECT", Text(1024), Nullable, 45),
    Col("EMT_BODY", NText, Nullable, 45),
    Col("EMT_BODY_RTF", Blob, Nullable, 45),
    Col("EMT_SYSTEM", Boolean, NotNull, 45, "0"),
    Col("EMT_EMAIL_MASK", Integer, Nullable, 50),
    Col("EMT_DELETED", Boolean, Nullable, 71),
    Col("CO_ID", Largeint, Nullable, 154),
    Col("EMT_SEND_EMAIL_ACCOUNT_ID", Largeint, Nullable, 178),
    Col("EMT_PARENT_ID", Largeint, Nullable, 203),
    Col("EMT_DBCMT_ID", Largeint, Nullable, 203),
    Col("EMT_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 203),
    Col("EMT_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 203),
};
// All three indexes cover columns of version 203, so none of them can exist on a database older
// than that, although the table dates from version 45.
constexpr TSchemaIndex kTtEmailTemplatesIndexes[] = {
    BuilderIdx("EMT_PARENT_ID"),
    BuilderIdx("EMT_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("EMT_UPDATED_TIMESTAMP_UTC"),
};

// Neither column belongs to version 1, although the table does. NVarChar keeps nvarchar(1024) on
// MySQL too, where Text would give varchar(1024).
constexpr TSchemaColumn kTtEmailsColumns[] = {
    Col("EMAIL_ERROR", NVarChar(1024), Nullable, 10),
    Col("EMAIL_BODY_RTF", Blob, Nullable, 37),
};

// Each Tracked column must appear in the column array of its table with the same version, as
// EMT_DBCMT_ID does with 203. The two link tables and TT_EMAILS have no such column and are
// Untracked.
constexpr TSchemaTable kTables[] = {
    {"EE_EMAILS", 1, kEeEmailsColumns, nullptr, kEeEmailsIndexes, Tracked(7, "EE_DBCMT_ID", 194)},
    {"EE_CUSTOMER_EMAILS", 1, kEeCustomerEmailsColumns, nullptr, kEeCustomerEmailsIndexes, Untracked},
    {"EE_USER_EMAILS", 1, kEeUserEmailsColumns, nullptr, kEeUserEmailsIndexes, Untracked},
    {"EE_SYNC_EMAIL_ACCOUNTS", 100, kEeSyncEmailAccountsColumns, nullptr, kEeSyncEmailAccountsIndexes,
        Tracked(6, "EA_DBCMT_ID", 198)},
    {"EE_SEND_EMAIL_ACCOUNTS", 178, kEeSendEmailAccountsColumns, nullptr, kEeSendEmailAccountsIndexes,
        Tracked(49, "SEA_DBCMT_ID", 199)},
    {"TT_EMAILS_OUTGOING", 43, kTtEmailsOutgoingColumns, nullptr, kTtEmailsOutgoingIndexes,
        Tracked(55, "EMAIL_DBCMT_ID", 194)},
    {"TT_EMAIL_TEMPLATES", 45, kTtEmailTemplatesColumns, nullptr, kTtEmailTemplatesIndexes,
        Tracked(71, "EMT_DBCMT_ID", 203)},
    {"TT_EMAILS", 1, kTtEmailsColumns, nullptr, NoIndexes, Untracked},
};

} // namespace

std::span<const TSchemaTable> EmailSchemaTables()
{
    // Points into the static array above, so the view stays valid for the whole run of the
    // program.
    return kTables;
}

} // namespace bcv
