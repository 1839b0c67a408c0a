// The billing tables: accounts, invoices, payments, deposits, invoice templates, work time, billing categories and the
// older invoice tables.
#include "sql/schema/SchemaTableData.h"

namespace bcv {

namespace {

using namespace schemadata;

// Entries stand in rising order of step number, the argument after the null rule, with the Id
// column first; a new column goes at the end with its own step. A NotNull column whose step is
// later than the table's needs a default, because rows already stored must get a value: A_DELETED
// came in step 69 to a table of step 1, so older rows take 0. A_NAME can do without one because it
// dates from step 1, and an insert has to supply it.
constexpr TSchemaColumn kGlAccountsColumns[] = {
    Id("A_ID", 1),
    Col("A_NAME", WideString, NotNull, 1),
    Col("A_TYPE", Integer, Nullable, 1),
    Col("A_INVOICEABLE", Boolean, Nullable, 1),
    Col("A_QUICKBOOKS_LIST_ID", Text(100), Nullable, 62),
    Col("A_DELETED", Boolean, NotNull, 69, "0"),
    Col("A_COST", Largeint, NotNull, 94, "0"),
    Col("A_QUICKBOOKS_SYNC_STATUS", Boolean, NotNull, 138, "0"),
    Col("A_QUICKBOOKS_SYNC_DIRECTION", Integer, NotNull, 138, "0"),
    Col("A_QUICKBOOKS_SYNC_TIMESTAMP_UTC", DateTime, Nullable, 138),
    Col("A_USER_ID", Largeint, NotNull, 140, "0"),
    Col("CO_ID", Largeint, NotNull, 157, "0"),
    Col("A_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 157),
    Col("A_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 157),
    Col("A_BILLING_DESCRIPTION", WideString, Nullable, 169),
    Col("A_PARENT_ID", Largeint, Nullable, 169),
    Col("A_BILLING_CATEGORY", Largeint, NotNull, 181, "0"),
    Col("A_DBCMT_ID", Largeint, Nullable, 196),
};
// Idx pairs a literal index name with its column. The names here drop the column's A_ prefix,
// while the payments list keeps P_, so a later drop must use the text written here. No index list
// in this file covers a WideString or Blob column.
constexpr TSchemaIndex kGlAccountsIndexes[] = {
    Idx("IDX_GL_ACCOUNTS_TYPE", "A_TYPE"),
    Idx("IDX_GL_ACCOUNTS_INVOICEABLE", "A_INVOICEABLE"),
    Idx("IDX_GL_ACCOUNTS_DELETED", "A_DELETED"),
    Idx("IDX_GL_ACCOUNTS_USER_ID", "A_USER_ID"),
    Idx("IDX_GL_ACCOUNTS_CO_ID", "CO_ID"),
    Idx("IDX_GL_ACCOUNTS_PARENT_ID", "A_PARENT_ID"),
    Idx("IDX_GL_ACCOUNTS_BILLING_CATEGORY", "A_BILLING_CATEGORY"),
};

// The items of an invoice sit in its own row as one Blob, INVOICE_ITEMS, where the older
// GL_INVOICES has them as rows of GL_INVOICE_ITEMS joined by I_ID; SQL can't filter or index a
// single item here. The currency defaults to 1 while type, status and paid amount default to 0.
// CUSTOMER_ID and the created and updated times are NotNull without a default, so an insert must
// set all three.
constexpr TSchemaColumn kGlInvoices2Columns[] = {
    Id("INVOICE_ID", 169),
    Col("CUSTOMER_ID", Largeint, NotNull, 169),
    Col("CO_ID", Largeint, Nullable, 169),
    Col("INVOICE_CURRENCY_ID", Integer, NotNull, 169, "1"),
    Col("INVOICE_TYPE", Integer, NotNull, 169, "0"),
    Col("INVOICE_ISSUED", DateTime, Nullable, 169),
    Col("INVOICE_STATUS", Integer, NotNull, 169, "0"),
    Col("INVOICE_PAID", Largeint, NotNull, 169, "0"),
    Col("INVOICE_ITEMS", Blob, Nullable, 169),
    Col("INVOICE_COMMENTS", WideString, Nullable, 169),
    Col("INVOICE_COMMENTS_RTF", Blob, Nullable, 169),
    Col("INVOICE_CREATED_TIMESTAMP_UTC", DateTime, NotNull, 169),
    Col("INVOICE_UPDATED_TIMESTAMP_UTC", DateTime, NotNull, 169),
    Col("INVOICE_DELETED", Boolean, NotNull, 169, "0"),
    Col("INVOICE_QUICKBOOKS_LIST_ID", Text(100), Nullable, 169),
    Col("INVOICE_QUICKBOOKS_SYNC_STATUS", Boolean, NotNull, 169, "0"),
    Col("INVOICE_QUICKBOOKS_SYNC_DIRECTION", Integer, NotNull, 169, "0"),
    Col("INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC", DateTime, Nullable, 169),
    Col("INVOICE_NUMBER", WideString, Nullable, 185),
    Col("INVOICE_FOR", WideString, Nullable, 185),
    Col("INVOICE_DBCMT_ID", Largeint, Nullable, 200),
    Col("INVOICE_TEMPLATE_ID", Largeint, Nullable, 200),
    Col("INVOICE_PAYMENT_LINK", WideString, Nullable, 200),
    // Columns of the unreached steps.
    Col("INVOICE_PUBLISHED", Boolean, NotNull, 206, "0"),
};
// These names follow no single rule: INVOICE_ISSUED becomes ISSUED, INVOICE_TYPE stays whole and
// CO_ID becomes COMPANY_ID, which is why each is spelled out. BuilderIdx gives only the column,
// leaving the name to be derived from table and column. Throughout this file the literal names
// cover columns up to step 188 and BuilderIdx those from step 196 on.
constexpr TSchemaIndex kGlInvoices2Indexes[] = {
    Idx("IDX_GL_INVOICES2_CUSTOMER_ID", "CUSTOMER_ID"),
    Idx("IDX_GL_INVOICES2_COMPANY_ID", "CO_ID"),
    Idx("IDX_GL_INVOICES2_ISSUED", "INVOICE_ISSUED"),
    Idx("IDX_GL_INVOICES2_INVOICE_CURRENCY_ID", "INVOICE_CURRENCY_ID"),
    Idx("IDX_GL_INVOICES2_INVOICE_TYPE", "INVOICE_TYPE"),
    Idx("IDX_GL_INVOICES2_INVOICE_STATUS", "INVOICE_STATUS"),
    Idx("IDX_GL_INVOICES2_INVOICE_CREATED_TIMESTAMP_UTC", "INVOICE_CREATED_TIMESTAMP_UTC"),
    Idx("IDX_GL_INVOICES2_INVOICE_UPDATED_TIMESTAMP_UTC", "INVOICE_UPDATED_TIMESTAMP_UTC"),
    Idx("IDX_GL_INVOICES2_INVOICE_DELETED", "INVOICE_DELETED"),
    Idx("IDX_GL_INVOICES2_INVOICE_PAID", "INVOICE_PAID"),
    BuilderIdx("INVOICE_TEMPLATE_ID"),
    BuilderIdx("INVOICE_PUBLISHED"),
};

// Amounts are NotNull with default 0, so they can be added up without null handling. An applied
// deposit needs both of its columns read together: a payment older than step 188 has a null
// P_APPLIED_DEPOSIT_ID and an amount of 0. The sync columns came in step 176, seven steps after
// the table, so earlier payments start with status 0, direction 0 and a null timestamp.
constexpr TSchemaColumn kGlPaymentsColumns[] = {
    Id("P_ID", 169),
    Col("P_DATE", DateTime, NotNull, 169),
    Col("CUSTOMER_ID", Largeint, NotNull, 169),
    Col("CO_ID", Largeint, Nullable, 169),
    Col("P_CURRENCY_ID", Integer, NotNull, 169, "1"),
    Col("P_TYPE_ID", Integer, NotNull, 169, "1"),
    Col("P_NET_PAYMENT", Largeint, NotNull, 169, "0"),
    Col("P_SERVICE_CHARGES", Largeint, NotNull, 169, "0"),
    Col("P_GROSS_PAYMENT", Largeint, NotNull, 169, "0"),
    Col("P_REFERENCE", WideString, Nullable, 169),
    Col("P_STATUS", Integer, NotNull, 169, "0"),
    Col("P_DEPOSIT", Largeint, NotNull, 169, "0"),
    Col("P_REFUND", Largeint, NotNull, 169, "0"),
    Col("P_UNDER_PAYMENT", Largeint, NotNull, 169, "0"),
    Col("P_WRITE_OFF", Largeint, NotNull, 169, "0"),
    Col("P_COMMENTS", WideString, Nullable, 169),
    Col("P_COMMENTS_RTF", Blob, Nullable, 169),
    Col("P_INVOICES", Blob, Nullable, 169),
    Col("P_DELETED", Boolean, NotNull, 169, "0"),
    Col("P_CREATED_TIMESTAMP_UTC", DateTime, NotNull, 169),
    Col("P_UPDATED_TIMESTAMP_UTC", DateTime, NotNull, 169),
    Col("P_QUICKBOOKS_LIST_ID", Text(100), Nullable, 176),
    Col("P_QUICKBOOKS_SYNC_STATUS", Boolean, NotNull, 176, "0"),
    Col("P_QUICKBOOKS_SYNC_DIRECTION", Integer, NotNull, 176, "0"),
    Col("P_QUICKBOOKS_SYNC_TIMESTAMP_UTC", DateTime, Nullable, 176),
    Col("P_APPLIED_DEPOSIT_ID", Largeint, Nullable, 188),
    Col("P_APPLIED_DEPOSIT_AMOUNT", Largeint, NotNull, 188, "0"),
    Col("P_DBCMT_ID", Largeint, Nullable, 200),
    // Columns of the unreached steps.
    Col("P_PUBLISHED", Boolean, NotNull, 206, "0"),
};
// Each amount column has its own index, so inserting one payment updates all nineteen indexes of
// this list. The text, Blob, sync and change-id columns are left out.
constexpr TSchemaIndex kGlPaymentsIndexes[] = {
    Idx("IDX_GL_PAYMENTS_CUSTOMER_ID", "CUSTOMER_ID"),
    Idx("IDX_GL_PAYMENTS_P_DATE", "P_DATE"),
    Idx("IDX_GL_PAYMENTS_CO_ID", "CO_ID"),
    Idx("IDX_GL_PAYMENTS_P_CURRENCY_ID", "P_CURRENCY_ID"),
    Idx("IDX_GL_PAYMENTS_P_TYPE_ID", "P_TYPE_ID"),
    Idx("IDX_GL_PAYMENTS_P_NET_PAYMENT", "P_NET_PAYMENT"),
    Idx("IDX_GL_PAYMENTS_P_SERVICE_CHARGES", "P_SERVICE_CHARGES"),
    Idx("IDX_GL_PAYMENTS_P_GROSS_PAYMENT", "P_GROSS_PAYMENT"),
    Idx("IDX_GL_PAYMENTS_P_STATUS", "P_STATUS"),
    Idx("IDX_GL_PAYMENTS_P_DEPOSIT", "P_DEPOSIT"),
    Idx("IDX_GL_PAYMENTS_P_REFUND", "P_REFUND"),
    Idx("IDX_GL_PAYMENTS_P_UNDER_PAYMENT", "P_UNDER_PAYMENT"),
    Idx("IDX_GL_PAYMENTS_P_WRITE_OFF", "P_WRITE_OFF"),
    Idx("IDX_GL_PAYMENTS_P_DELETED", "P_DELETED"),
    Idx("IDX_GL_PAYMENTS_P_CREATED_TIMESTAMP_UTC", "P_CREATED_TIMESTAMP_UTC"),
    Idx("IDX_GL_PAYMENTS_P_UPDATED_TIMESTAMP_UTC", "P_UPDATED_TIMESTAMP_UTC"),
    Idx("IDX_GL_PAYMENTS_P_APPLIED_DEPOSIT_ID", "P_APPLIED_DEPOSIT_ID"),
    Idx("IDX_GL_PAYMENTS_P_APPLIED_DEPOSIT_AMOUNT", "P_APPLIED_DEPOSIT_AMOUNT"),
    BuilderIdx("P_PUBLISHED"),
};

// PAYMENT_ID is NotNull without a default, so a deposit can't be stored without naming a payment,
// while INVOICE_ID may stay null. DEPOSIT_STATUS starts at 1, unlike the invoice and payment
// status, which start at 0. The refund, write-off and merged amounts came in step 188 with default
// 0, so a deposit from step 169 counts as having none of them, and its DEPOSIT_MERGED_DEPOSIT_ID
// is null.
constexpr TSchemaColumn kGlDepositsColumns[] = {
    Id("DEPOSIT_ID", 169),
    Col("DEPOSIT_AMOUNT", Largeint, NotNull, 169, "0"),
    Col("DEPOSIT_PAID", Largeint, NotNull, 169, "0"),
    Col("DEPOSIT_STATUS", Integer, NotNull, 169, "1"),
    Col("DEPOSIT_CURRENCY_ID", Integer, NotNull, 169, "1"),
    Col("DEPOSIT_DATE", DateTime, NotNull, 169),
    Col("PAYMENT_ID", Largeint, NotNull, 169),
    Col("CUSTOMER_ID", Largeint, NotNull, 169),
    Col("CO_ID", Largeint, Nullable, 169),
    Col("DEPOSIT_DELETED", Boolean, NotNull, 169, "0"),
    Col("DEPOSIT_CREATED_TIMESTAMP_UTC", DateTime, NotNull, 169),
    Col("DEPOSIT_UPDATED_TIMESTAMP_UTC", DateTime, NotNull, 169),
    Col("DEPOSIT_PAYMENTS", Blob, Nullable, 169),
    Col("INVOICE_ID", Largeint, Nullable, 188),
    Col("DEPOSIT_REFUND_AMOUNT", Largeint, NotNull, 188, "0"),
    Col("DEPOSIT_WRITE_OFF_AMOUNT", Largeint, NotNull, 188, "0"),
    Col("DEPOSIT_MERGED_AMOUNT", Largeint, NotNull, 188, "0"),
    Col("DEPOSIT_MERGED_DEPOSIT_ID", Largeint, Nullable, 188),
    Col("DEPOSIT_COMMENTS", WideString, Nullable, 188),
    Col("DEPOSIT_COMMENTS_RTF", Blob, Nullable, 188),
    Col("DEPOSIT_QUICKBOOKS_LIST_ID", Text(100), Nullable, 188),
    Col("DEPOSIT_QUICKBOOKS_SYNC_STATUS", Boolean, NotNull, 188, "0"),
    Col("DEPOSIT_QUICKBOOKS_SYNC_DIRECTION", Integer, NotNull, 188, "0"),
    Col("DEPOSIT_QUICKBOOKS_SYNC_TIMESTAMP_UTC", DateTime, Nullable, 188),
    Col("DEPOSIT_DBCMT_ID", Largeint, Nullable, 200),
};
// Unlike the payments list, this one leaves the refund, write-off and merged amounts without an
// index, so a filter on them alone has none to use. The index on CO_ID is named COMPANY_ID here
// but CO_ID for payments.
constexpr TSchemaIndex kGlDepositsIndexes[] = {
    Idx("IDX_GL_DEPOSITS_STATUS", "DEPOSIT_STATUS"),
    Idx("IDX_GL_DEPOSITS_CUSTOMER_ID", "CUSTOMER_ID"),
    Idx("IDX_GL_DEPOSITS_COMPANY_ID", "CO_ID"),
    Idx("IDX_GL_DEPOSITS_DATE", "DEPOSIT_DATE"),
    Idx("IDX_GL_DEPOSITS_PAYMENT_ID", "PAYMENT_ID"),
    Idx("IDX_GL_DEPOSITS_DEPOSIT_AMOUNT", "DEPOSIT_AMOUNT"),
    Idx("IDX_GL_DEPOSITS_DEPOSIT_PAID", "DEPOSIT_PAID"),
    Idx("IDX_GL_DEPOSITS_DEPOSIT_CURRENCY_ID", "DEPOSIT_CURRENCY_ID"),
    Idx("IDX_GL_DEPOSITS_DEPOSIT_DELETED", "DEPOSIT_DELETED"),
    Idx("IDX_GL_DEPOSITS_DEPOSIT_CREATED_TIMESTAMP_UTC", "DEPOSIT_CREATED_TIMESTAMP_UTC"),
    Idx("IDX_GL_DEPOSITS_DEPOSIT_UPDATED_TIMESTAMP_UTC", "DEPOSIT_UPDATED_TIMESTAMP_UTC"),
    Idx("IDX_GL_DEPOSITS_INVOICE_ID", "INVOICE_ID"),
    Idx("IDX_GL_DEPOSITS_MERGED_DEPOSIT_ID", "DEPOSIT_MERGED_DEPOSIT_ID"),
};

// The created and updated times came sixteen steps after the table and are nullable, so templates
// stored before step 200 have null there and readers must allow for it. IT_IS_DEFAULT is a
// nullable flag with three states: a test for 0 misses the null rows, whereas IT_DELETED is
// NotNull and can be compared directly.
constexpr TSchemaColumn kGlInvoiceTemplatesColumns[] = {
    Id("IT_ID", 184),
    Col("IT_NAME", WideString, NotNull, 184),
    Col("CO_ID", Largeint, Nullable, 184),
    Col("IT_BODY", Blob, Nullable, 184),
    Col("IT_DELETED", Boolean, NotNull, 184, "0"),
    Col("IT_DBCMT_ID", Largeint, Nullable, 200),
    Col("IT_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 200),
    Col("IT_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 200),
    Col("IT_IS_DEFAULT", Boolean, Nullable, 200),
    Col("IT_PARENT_ID", Largeint, Nullable, 200),
};
// IT_PARENT_ID and IT_IS_DEFAULT have no index, although they came in the same step as the two
// timestamps that do.
constexpr TSchemaIndex kGlInvoiceTemplatesIndexes[] = {
    Idx("IDX_GL_INVOICE_TEMPLATES_CO_ID", "CO_ID"),
    Idx("IDX_GL_INVOICE_TEMPLATES_DELETED", "IT_DELETED"),
    BuilderIdx("IT_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("IT_UPDATED_TIMESTAMP_UTC"),
};

// WT_DELETED has no default, unlike the deleted flag of the other tables here, so an insert must
// state it. The duration is stored apart from the nullable begin and end times, and rows older
// than step 173 hold 0 until it is filled. WT_DATE is the one DateTime column in this file with a
// default, needed because it joined a table of step 98 as NotNull. A row without an account has 0
// in A_ID, while the customer, task and ticket references use null.
constexpr TSchemaColumn kTtWorkTimeColumns[] = {
    Id("WT_ID", 98),
    Col("WT_ENTITY_TYPE", Integer, NotNull, 98),
    Col("WT_BILLING_STATUS", Integer, NotNull, 98),
    Col("WT_CREATED_TIMESTAMP_UTC", DateTime, NotNull, 98),
    Col("WT_BEGIN_TIMESTAMP_UTC", DateTime, Nullable, 98),
    Col("WT_END_TIMESTAMP_UTC", DateTime, Nullable, 98),
    Col("WT_OWNER", Largeint, NotNull, 98),
    Col("CUSTOMER_ID", Largeint, Nullable, 98),
    Col("TASK_ID", Largeint, Nullable, 98),
    Col("TASK_TYPE_ID", Largeint, Nullable, 98),
    Col("TICKET_ID", Largeint, Nullable, 98),
    Col("TICKET_TYPE_ID", Largeint, Nullable, 98),
    Col("DOC_ID", Largeint, Nullable, 98),
    Col("I_ID", Largeint, Nullable, 98),
    Col("II_ID", Largeint, Nullable, 98),
    Col("WT_INFO", WideString, Nullable, 98),
    Col("WT_COMMENTS", WideString, Nullable, 98),
    Col("WT_COMMENTS_RTF", Blob, Nullable, 98),
    Col("WT_DELETED", Boolean, NotNull, 98),
    Col("WT_BILLING_CATEGORY", Largeint, NotNull, 173, "0"),
    Col("WT_DURATION", Largeint, NotNull, 173, "0"),
    Col("WT_DATE", DateTime, NotNull, 173, "0"),
    Col("WT_BILLING_DESCRIPTION", WideString, Nullable, 179),
    Col("A_ID", Largeint, NotNull, 181, "0"),
    Col("WT_BUDGETED_RATE", Largeint, NotNull, 181, "0"),
    Col("WT_DBCMT_ID", Largeint, Nullable, 200),
};
// IDX_TT_WORK_TIME_DURATION_DATE covers WT_DATE alone; the duration has its own index just above
// it. A_ID is indexed under the name ACCOUNT_ID.
constexpr TSchemaIndex kTtWorkTimeIndexes[] = {
    Idx("IDX_TT_WORK_TIME_WT_ENTITY_TYPE", "WT_ENTITY_TYPE"),
    Idx("IDX_TT_WORK_TIME_WT_BILLING_STATUS", "WT_BILLING_STATUS"),
    Idx("IDX_TT_WORK_TIME_WT_CREATED_TIMESTAMP_UTC", "WT_CREATED_TIMESTAMP_UTC"),
    Idx("IDX_TT_WORK_TIME_WT_BEGIN_TIMESTAMP_UTC", "WT_BEGIN_TIMESTAMP_UTC"),
    Idx("IDX_TT_WORK_TIME_WT_END_TIMESTAMP_UTC", "WT_END_TIMESTAMP_UTC"),
    Idx("IDX_TT_WORK_TIME_WT_OWNER", "WT_OWNER"),
    Idx("IDX_TT_WORK_TIME_CUSTOMER_ID", "CUSTOMER_ID"),
    Idx("IDX_TT_WORK_TIME_TASK_ID", "TASK_ID"),
    Idx("IDX_TT_WORK_TIME_TASK_TYPE_ID", "TASK_TYPE_ID"),
    Idx("IDX_TT_WORK_TIME_TICKET_ID", "TICKET_ID"),
    Idx("IDX_TT_WORK_TIME_TICKET_TYPE_ID", "TICKET_TYPE_ID"),
    Idx("IDX_TT_WORK_TIME_DOC_ID", "DOC_ID"),
    Idx("IDX_TT_WORK_TIME_I_ID", "I_ID"),
    Idx("IDX_TT_WORK_TIME_II_ID", "II_ID"),
    Idx("IDX_TT_WORK_TIME_WT_DELETED", "WT_DELETED"),
    Idx("IDX_TT_WORK_TIME_BILLING_CATEGORY", "WT_BILLING_CATEGORY"),
    Idx("IDX_TT_WORK_TIME_DURATION", "WT_DURATION"),
    Idx("IDX_TT_WORK_TIME_DURATION_DATE", "WT_DATE"),
    Idx("IDX_TT_WORK_TIME_ACCOUNT_ID", "A_ID"),
    Idx("IDX_TT_WORK_TIME_BUDGETED_RATE", "WT_BUDGETED_RATE"),
};

// The category columns of work time (step 173) and accounts (step 181) are older than this table
// of step 182. Both default to 0, so a join from them must expect rows that match no category. The
// schema entries declare no foreign key that would prevent this.
constexpr TSchemaColumn kTtBillingCategoriesColumns[] = {
    Id("BC_ID", 182),
    Col("BC_CATEGORY_NAME", WideString, NotNull, 182),
    Col("BC_BILLING_STATUS_MASK", Integer, NotNull, 182, "0"),
    Col("BC_DELETED", Boolean, NotNull, 182, "0"),
    Col("BC_DBCMT_ID", Largeint, Nullable, 196),
    Col("BC_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
    Col("BC_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 196),
};
// The name of the first index leaves out the MASK ending of its column, so a search for the column
// name alone won't find it in the database's index list.
constexpr TSchemaIndex kTtBillingCategoriesIndexes[] = {
    Idx("IDX_TT_BILLING_CATEGORIES_BILLING_STATUS", "BC_BILLING_STATUS_MASK"),
    Idx("IDX_TT_BILLING_CATEGORIES_DELETED", "BC_DELETED"),
    BuilderIdx("BC_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("BC_UPDATED_TIMESTAMP_UTC"),
};

// The columns of step 1 are all nullable apart from the Id, so old invoices may lack even a
// customer or a status. The later NotNull columns bring a default of 0. I_TYPE came in step 69 as
// nullable, so earlier invoices have no type rather than type 0.
constexpr TSchemaColumn kGlInvoicesColumns[] = {
    Id("I_ID", 1),
    Col("CUSTOMER_ID", Largeint, Nullable, 1),
    Col("CO_ID", Largeint, Nullable, 1),
    Col("I_ISSUED", DateTime, Nullable, 1),
    Col("I_STATUS", Integer, Nullable, 1),
    Col("I_COMMENTS", WideString, Nullable, 1),
    Col("I_CREATED", DateTime, Nullable, 1),
    Col("I_UPDATED", DateTime, Nullable, 1),
    Col("I_QUICKBOOKS_LIST_ID", Text(100), Nullable, 62),
    Col("I_DELETED", Boolean, NotNull, 66, "0"),
    Col("I_TYPE", Integer, Nullable, 69),
    Col("I_PAID", Largeint, NotNull, 94, "0"),
    Col("I_QUICKBOOKS_SYNC_STATUS", Boolean, NotNull, 138, "0"),
    Col("I_QUICKBOOKS_SYNC_DIRECTION", Integer, NotNull, 138, "0"),
    Col("I_QUICKBOOKS_SYNC_TIMESTAMP_UTC", DateTime, Nullable, 138),
};

// II_QTY defaults to 10000 where the other defaults here are 0. An item stored before step 94
// therefore gets rate 0 and quantity 10000; setting the default to 0 to match its neighbours would
// change what such rows hold.
constexpr TSchemaColumn kGlInvoiceItemsColumns[] = {
    Id("II_ID", 1),
    Col("I_ID", Largeint, Nullable, 1),
    Col("A_ID", Integer, Nullable, 1),
    Col("II_YEAR", Integer, Nullable, 1),
    Col("II_SERVICED", DateTime, Nullable, 1),
    Col("II_COMMENTS", WideString, Nullable, 1),
    Col("II_MONTH", Integer, NotNull, 53, "0"),
    Col("II_QUARTER", Integer, NotNull, 53, "0"),
    Col("II_DELETED", Boolean, NotNull, 66, "0"),
    Col("II_WEEK", Integer, NotNull, 85, "0"),
    Col("II_RATE", Largeint, NotNull, 94, "0"),
    Col("II_QTY", Largeint, NotNull, 94, "10000"),
    Col("II_CREATED_TIMESTAMP_UTC", DateTime, Nullable, 157),
    Col("II_UPDATED_TIMESTAMP_UTC", DateTime, Nullable, 157),
};

// This is the one list without an Id entry, so code that walks the tables can't take the first
// column for the identity. T_COST has step 94 although its table has step 1.
constexpr TSchemaColumn kGlTransactionsColumns[] = {
    Col("T_COST", Largeint, NotNull, 94, "0"),
};

// Each row gives the name, first step, columns, primary key name or nullptr, indexes and tracking,
// by position. The first step equals that of the table's Id column where one is listed. In
// Tracked, the entity type differs for each table, and the column and step must repeat the entry
// in the column list: A_DBCMT_ID has 196 in both places. The two primary key names given leave out
// the GL_ or TT_ prefix of their table.
constexpr TSchemaTable kTables[] = {
    {"GL_ACCOUNTS", 1, kGlAccountsColumns, nullptr, kGlAccountsIndexes, Tracked(4, "A_DBCMT_ID", 196)},
    {"GL_INVOICES2", 169, kGlInvoices2Columns, nullptr, kGlInvoices2Indexes, Tracked(33, "INVOICE_DBCMT_ID", 200)},
    {"GL_PAYMENTS", 169, kGlPaymentsColumns, nullptr, kGlPaymentsIndexes, Tracked(13, "P_DBCMT_ID", 200)},
    {"GL_DEPOSITS", 169, kGlDepositsColumns, nullptr, kGlDepositsIndexes, Tracked(32, "DEPOSIT_DBCMT_ID", 200)},
    {"GL_INVOICE_TEMPLATES", 184, kGlInvoiceTemplatesColumns, "PK_INVOICE_TEMPLATES", kGlInvoiceTemplatesIndexes,
        Tracked(61, "IT_DBCMT_ID", 200)},
    {"TT_WORK_TIME", 98, kTtWorkTimeColumns, nullptr, kTtWorkTimeIndexes, Tracked(5, "WT_DBCMT_ID", 200)},
    {"TT_BILLING_CATEGORIES", 182, kTtBillingCategoriesColumns, "PK_BILLING_CATEGORIES", kTtBillingCategoriesIndexes,
        Tracked(60, "BC_DBCMT_ID", 196)},
    {"GL_INVOICES", 1, kGlInvoicesColumns, nullptr, NoIndexes, Untracked},
    {"GL_INVOICE_ITEMS", 1, kGlInvoiceItemsColumns, nullptr, NoIndexes, Untracked},
    {"GL_TRANSACTIONS", 1, kGlTransactionsColumns, nullptr, NoIndexes, Untracked},
};

} // namespace

// The only way to these tables from outside, since the arrays above are local to this source file.
std::span<const TSchemaTable> BillingSchemaTables()
{
    // The span refers to the array without copying it. The array has static storage, so the view
    // stays valid for the whole run, and it keeps the order of the rows.
    return kTables;
}

} // namespace bcv
