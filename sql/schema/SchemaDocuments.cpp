// The document tables: documents, document folders and e-signature templates.
#include "sql/schema/SchemaTableData.h"

namespace bcv {

namespace {

using namespace schemadata;

// Describes the document, category and signature template tables as constant data that other
// schema code reads through DocumentSchemaTables. Each table has a column array and an index
// array, and kTables joins the two under the table name and the schema version that introduced it.
// The number in a column row is the version that column belongs to, so one array covers the whole
// history of a table. A NotNull column newer than its table carries a default, as DOC_TYPE does
// with "0" at version 51, because rows that already exist need a value when the column is added.
constexpr TSchemaColumn kTtDocsColumns[] = {
    Id("DOC_ID", 1),
    Col("DOC_TITLE", WideString, Nullable, 1),
    Col("DOC_FILENAME", WideString, Nullable, 1),
    Col("DOC_EXTENSION", Text(4000), Nullable, 1),
    Col("DOC_TIMESTAMP", DateTime, Nullable, 1),
    Col("OWNER_ID", Largeint, Nullable, 1),
    Col("TICKET_ID", Largeint, Nullable, 1),
    Col("TASK_ID", Largeint, Nullable, 1),
    Col("CUSTOMER_ID", Largeint, Nullable, 1),
    Col("DOC_SIZE", Largeint, Nullable, 1),
    Col("CATEGORY_ID", Largeint, Nullable, 1),
    Col("DOC_PUBLISHED", Boolean, Nullable, 1),
    Col("DOC_SUBCATEGORY", Text(4000), Nullable, 1),
    Col("DOC_BODY", Blob, Nullable, 1),
    Col("DOC_DELETED", Boolean, Nullable, 1),
    Col("DOC_TYPE", Integer, NotNull, 51, "0"),
    Col("DOC_IMPORT_SESSION_GUID", Text(100), Nullable, 58),
    Col("DOC_ORI_FILE_PATH_REL", WideString, Nullable, 133),
    Col("DOC_ORI_FILE_PATH_ABS", WideString, Nullable, 133),
    Col("DOC_ORI_FILE_NAME", WideString, Nullable, 133),
    Col("DOC_ORI_FILE_TIMESTAMP_UTC", DateTime, Nullable, 133),
    Col("DOC_ORI_FILE_HASH_CODE", AnsiText(1024), Nullable, 133),
    Col("DOC_SYNC_FILE_TIMESTAMP_UTC", DateTime, Nullable, 133),
    Col("PAYMENT_ID", Largeint, Nullable, 169),
    Col("INVOICE_ID", Largeint, Nullable, 169),
    Col("DEPOSIT_ID", Largeint, Nullable, 169),
    Col("DOC_DOCUSIGN_PUBLISHED", Boolean, NotNull, 189, "0"),
    Col("DOC_DOCUSIGN_USER_ID", Largeint, Nullable, 189),
    Col("DOC_DOCUSIGN_TEMPLATE_ID", Largeint, Nullable, 189),
    Col("DOC_DOCUSIGN_SIGNED", Boolean, NotNull, 189, "0"),
    Col("DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC", DateTime, Nullable, 189),
    Col("DOC_DOCUSIGN_SIGNED_BODY", Blob, Nullable, 189),
    Col("DOC_DOCUSIGN_SIGNED_TOKEN", WideString, Nullable, 189),
    Col("DOC_RIGHTSIGNATURE_PUBLISHED", Boolean, NotNull, 193, "0"),
    Col("DOC_RIGHTSIGNATURE_SIGNED", Boolean, NotNull, 193, "0"),
    Col("DOC_RIGHTSIGNATURE_USER_ID", Largeint, Nullable, 193),
    Col("DOC_RIGHTSIGNATURE_TEMPLATE_ID", Largeint, Nullable, 193),
    Col("DOC_RIGHTSIGNATURE_SIGNED_TIMESTAMP_UTC", DateTime, Nullable, 193),
    Col("DOC_RIGHTSIGNATURE_SIGNED_BODY", Blob, Nullable, 193),
    Col("DOC_RIGHTSIGNATURE_SIGNED_TOKEN", WideString, Nullable, 193),
    Col("DOC_NTFS_ID", Guid, Nullable, 195),
    Col("DOC_DBCMT_ID", Largeint, Nullable, 195),
};
// Index availability differs by dialect. DOC_FILENAME and DOC_TITLE are nvarchar(max) on SQL
// Server, which cannot be an index key, so they are indexed on MySQL only, by prefix. PAYMENT_ID
// is indexed on both, but under a different name on each, hence its two rows. By
// NeedsMySqlIndexPrefix, DOC_EXTENSION with 4000 characters is indexed by its first 255 on MySQL,
// while DOC_IMPORT_SESSION_GUID with 100 is indexed whole. The column order of the compound index
// matters: it helps searches that fix CATEGORY_ID first.
constexpr TSchemaIndex kTtDocsIndexes[] = {
    Idx("IDX_TT_DOCS_CATEGORY_ID", "CATEGORY_ID"),
    Idx("IDX_TT_DOCS_SUBCATEGORY", "DOC_SUBCATEGORY"),
    Idx("IDX_TT_DOCS_TIMESTAMP", "DOC_TIMESTAMP"),
    Idx("IDX_TT_DOCS_EXTENSION", "DOC_EXTENSION"),
    Idx("IDX_TT_DOCS_TYPE", "DOC_TYPE"),
    Idx("IDX_TT_DOCS_DELETED", "DOC_DELETED"),
    Idx("IDX_TT_DOCS_PUBLISHED", "DOC_PUBLISHED"),
    Idx("IDX_TT_DOCS_IMPORT_SESSION_GUID", "DOC_IMPORT_SESSION_GUID"),
    Idx("IDX_TT_DOCS_CATEGORY_COMPOUND", "CATEGORY_ID, DOC_SUBCATEGORY, DOC_DELETED"),
    Idx("IDX_TT_DOCS_DOC_ORI_FILE_HASH_CODE", "DOC_ORI_FILE_HASH_CODE"),
    Idx("IDX_TT_DOCS_DOC_ORI_FILE_TIMESTAMP_UTC", "DOC_ORI_FILE_TIMESTAMP_UTC"),
    Idx("IDX_TT_DOCS_PAYMENT_ID", "PAYMENT_ID", ixMSSQLOnly),
    Idx("IDX_TT_DOCS_INVOICE_ID", "INVOICE_ID"),
    Idx("IDX_TT_DOCS_DEPOSIT_ID", "DEPOSIT_ID"),
    Idx("IDX_TT_DOCS_DOC_SIZE", "DOC_SIZE"),
    Idx("IDX_TT_DOCS_DOC_DOCUSIGN_PUBLISHED", "DOC_DOCUSIGN_PUBLISHED"),
    Idx("IDX_TT_DOCS_DOC_DOCUSIGN_USER_ID", "DOC_DOCUSIGN_USER_ID"),
    Idx("IDX_TT_DOCS_DOC_DOCUSIGN_SIGNED", "DOC_DOCUSIGN_SIGNED"),
    Idx("IDX_TT_DOCS_DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC", "DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC"),
    BuilderIdx("DOC_RIGHTSIGNATURE_PUBLISHED"),
    BuilderIdx("DOC_RIGHTSIGNATURE_SIGNED"),
    BuilderIdx("DOC_RIGHTSIGNATURE_SIGNED_TIMESTAMP_UTC"),
    Idx("IDX_TT_DOCS_FILENAME", "DOC_FILENAME", ixMySQLOnly),
    Idx("IDX_TT_DOCS_TITLE", "DOC_TITLE", ixMySQLOnly),
    Idx("IX_TT_DOCS_PAYMENT_ID", "PAYMENT_ID", ixMySQLOnly),
    StepIdx("TASK_ID"),
    StepIdx("TICKET_ID"),
    StepIdx("CUSTOMER_ID"),
};

// The rows are not in version order: a version 48 column stands before ones of versions 5 and 37,
// so read the version from the row and not from its position. CATEGORY_HIDDEN uses Bit, which
// stays bit on MySQL, whereas the Boolean columns become tinyint(1) there; exchanging the two
// types would change the described MySQL column.
constexpr TSchemaColumn kTtCategoriesColumns[] = {
    Id("CATEGORY_ID", 1),
    Col("CATEGORY_PARENT", Largeint, Nullable, 1),
    // Limited, unlike the other version-1 texts, because SQL Server cannot index an unlimited text.
    Col("CATEGORY_NAME", Text(255), Nullable, 1),
    // Made not null on MySQL by the upgrade that renamed them.
    Col("CUSTOMER_AUTOPUBLISH", Boolean, NullableOnMSSQL, 1),
    Col("CUSTOMER_AUTOPUBLISHNOTIFY", Boolean, NullableOnMSSQL, 1),
    Col("CATEGORY_HIDDEN", Bit, Nullable, 5),
    Col("CATEGORY_ASSIGN_DOC_TO_CUSTOMER", Boolean, NotNull, 48, "1"),
    Col("CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE", NText, Nullable, 5),
    Col("CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF", Blob, Nullable, 37),
    Col("CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_SUBJECT", Text(1024), Nullable, 48),
    Col("CUSTOMER_AUTOSEND_AS_ATTACHMENT", Boolean, NotNull, 48, "0"),
    Col("CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE", NText, Nullable, 48),
    Col("CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE_RTF", Blob, Nullable, 48),
    Col("CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_SUBJECT", Text(1024), Nullable, 48),
    Col("CATEGORY_DELETED", Boolean, NotNull, 53, "0"),
    Col("CATEGORY_DBCMT_ID", Largeint, Nullable, 196),
};
// CATEGORY_NAME has exactly 255 characters, which is not above kMySqlIndexPrefix, so MySQL indexes
// the whole name. Lengthening the column would turn this into a prefix index there.
constexpr TSchemaIndex kTtCategoriesIndexes[] = {
    Idx("IDX_TT_CATEGORIES_NAME", "CATEGORY_NAME"),
    Idx("IDX_TT_CATEGORIES_PARENT", "CATEGORY_PARENT"),
    Idx("IDX_TT_CATEGORIES_DELETED", "CATEGORY_DELETED"),
};

// DST_TEMPLATE_GUID is a WideString and not a Guid, so it is nvarchar(max) or longtext and not
// uniqueidentifier or varchar(38). The two timestamps are NotNull without a default, which works
// because they arrive with the table itself at version 189.
constexpr TSchemaColumn kTtDocusignTemplatesColumns[] = {
    Id("DST_TEMPLATE_ID", 189),
    Col("DST_TEMPLATE_GUID", WideString, Nullable, 189),
    Col("DST_TEMPLATE_NAME", WideString, Nullable, 189),
    Col("DST_USER_ID", Largeint, Nullable, 189),
    Col("DST_TEMPLATE_ENABLED", Boolean, NotNull, 189, "1"),
    Col("DST_TEMPLATE_DELETED", Boolean, NotNull, 189, "0"),
    Col("DST_TEMPLATE_IS_DEFAULT", Boolean, NotNull, 189, "0"),
    Col("DST_TEMPLATE_CREATED_TIMESTAMP_UTC", DateTime, NotNull, 189),
    Col("DST_TEMPLATE_UPDATED_TIMESTAMP_UTC", DateTime, NotNull, 189),
    Col("DST_DBCMT_ID", Largeint, Nullable, 195),
};
// These names are written out in full. The longest, on the created and updated timestamps, have 60
// characters and so stay within the 64 that IndexName allows.
constexpr TSchemaIndex kTtDocusignTemplatesIndexes[] = {
    Idx("IDX_TT_DOCUSIGN_TEMPLATES_DST_TEMPLATE_ID", "DST_TEMPLATE_ID"),
    Idx("IDX_TT_DOCUSIGN_TEMPLATES_DST_TEMPLATE_CREATED_TIMESTAMP_UTC", "DST_TEMPLATE_CREATED_TIMESTAMP_UTC"),
    Idx("IDX_TT_DOCUSIGN_TEMPLATES_DST_TEMPLATE_UPDATED_TIMESTAMP_UTC", "DST_TEMPLATE_UPDATED_TIMESTAMP_UTC"),
    Idx("IDX_TT_DOCUSIGN_TEMPLATES_DST_USER_ID", "DST_USER_ID"),
    Idx("IDX_TT_DOCUSIGN_TEMPLATES_DST_TEMPLATE_ENABLED", "DST_TEMPLATE_ENABLED"),
    Idx("IDX_TT_DOCUSIGN_TEMPLATES_DST_TEMPLATE_IS_DEFAULT", "DST_TEMPLATE_IS_DEFAULT"),
    Idx("IDX_TT_DOCUSIGN_TEMPLATES_DST_TEMPLATE_DELETED", "DST_TEMPLATE_DELETED"),
};

// Mirrors the columns of TT_DOCUSIGN_TEMPLATES with the RST_ prefix, from version 193.
// RST_DBCMT_ID came later, at 195, and is Nullable, so rows that are already there need no value
// for it.
constexpr TSchemaColumn kTtRightsignatureTemplatesColumns[] = {
    Id("RST_TEMPLATE_ID", 193),
    Col("RST_TEMPLATE_GUID", WideString, Nullable, 193),
    Col("RST_TEMPLATE_NAME", WideString, Nullable, 193),
    Col("RST_USER_ID", Largeint, Nullable, 193),
    Col("RST_TEMPLATE_ENABLED", Boolean, NotNull, 193, "1", "-1"),
    Col("RST_TEMPLATE_DELETED", Boolean, NotNull, 193, "0"),
    Col("RST_TEMPLATE_IS_DEFAULT", Boolean, NotNull, 193, "0"),
    Col("RST_TEMPLATE_CREATED_TIMESTAMP_UTC", DateTime, NotNull, 193),
    Col("RST_TEMPLATE_UPDATED_TIMESTAMP_UTC", DateTime, NotNull, 193),
    Col("RST_DBCMT_ID", Largeint, Nullable, 195),
};
// These rows give only the column and leave the index name to be derived. Under the rule of
// IndexName, RST_USER_ID keeps the table name in its index name, but the created and updated
// timestamps would reach 66 characters and shrink to "IDX_" plus the column. Renaming a column or
// the table therefore changes index names too, and can move one across the limit.
constexpr TSchemaIndex kTtRightsignatureTemplatesIndexes[] = {
    BuilderIdx("RST_TEMPLATE_ID"),
    BuilderIdx("RST_TEMPLATE_CREATED_TIMESTAMP_UTC"),
    BuilderIdx("RST_TEMPLATE_UPDATED_TIMESTAMP_UTC"),
    BuilderIdx("RST_USER_ID"),
    BuilderIdx("RST_TEMPLATE_ENABLED"),
    BuilderIdx("RST_TEMPLATE_IS_DEFAULT"),
    BuilderIdx("RST_TEMPLATE_DELETED"),
};

// The column named in Tracked must also be listed in the column array of the table, with the same
// version: DOC_DBCMT_ID is at 195 in both places and CATEGORY_DBCMT_ID at 196. Change both
// together.
constexpr TSchemaTable kTables[] = {
    {"TT_DOCS", 1, kTtDocsColumns, nullptr, kTtDocsIndexes, Tracked(56, "DOC_DBCMT_ID", 195)},
    {"TT_CATEGORIES", 1, kTtCategoriesColumns, nullptr, kTtCategoriesIndexes, Tracked(57, "CATEGORY_DBCMT_ID", 196)},
    {"TT_DOCUSIGN_TEMPLATES", 189, kTtDocusignTemplatesColumns, nullptr, kTtDocusignTemplatesIndexes,
        Tracked(62, "DST_DBCMT_ID", 195)},
    {"TT_RIGHTSIGNATURE_TEMPLATES", 193, kTtRightsignatureTemplatesColumns, nullptr, kTtRightsignatureTemplatesIndexes,
        Tracked(65, "RST_DBCMT_ID", 195)},
};

} // namespace

std::span<const TSchemaTable> DocumentSchemaTables()
{
    // The span refers to a constant array with static lifetime, so callers may keep it and must
    // not free anything.
    return kTables;
}

} // namespace bcv
