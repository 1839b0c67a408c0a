// The upgrade steps 100 to 169: the synchronised mail, the fixed-point referral credit and project
// cost, the recurrence and deadline settings of projects, documents kept in sync with folders,
// calendars, custom fields, and the payment, deposit and new invoice tables.
#include "sql/schema/UpgradeStepWriter.h"

namespace bcv::upgradesteps {

namespace {

using TGuard = TDBC_FactoryUpgradeScriptBuilder::TGuard;
// The short name keeps the guard lists below readable; the guards this file builds itself are all
// column guards.
constexpr auto goColumn = TDBC_FactoryUpgradeScriptBuilder::goColumn;

// Builds the condition under which a guarded block runs: the `true` asks for the column to be
// present. Several of these in one guard list must hold together, which is how a step recognises
// that its work is already done and can be repeated. The names go in as Latin-1, so they must be
// plain identifiers.
TGuard ColumnExists(const char *table, const char *column)
{
    return {goColumn, true, QString::fromLatin1(table), QString::fromLatin1(column)};
}

// MySQL keeps the index on EE_FROM under whatever name the server gave it; the statistics view
// names it, and a prepared statement drops it (nothing when there is none). Inside the guard's
// procedure, as the client protocol cannot prepare PREPARE.
void DropMySqlIndexOnColumn(TStepWriter &w, const char *table, const char *column)
{
    // The work passes through session variables because MySQL prepares only a literal or a user
    // variable, and DROP INDEX takes no variable for its name. An index called from_idx on
    // EE_EMAILS yields DROP INDEX `from_idx` ON `EE_EMAILS`. With no index the subquery gives NULL
    // and the harmless DO 0 is prepared instead. LIMIT 1 keeps the subquery to one value, so a
    // call drops one index, and a compound index that contains the column counts as a match too.
    w.B.SQL_Guarded({ColumnExists(table, column)},
        {QStringLiteral("SET @BCV_INDEX = (SELECT INDEX_NAME FROM INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA = "
                        "DATABASE() AND TABLE_NAME = '%1' AND COLUMN_NAME = '%2' LIMIT 1);")
                .arg(QLatin1String(table), QLatin1String(column)),
            QStringLiteral("SET @BCV_SQL = IF(@BCV_INDEX IS NULL, 'DO 0', CONCAT('DROP INDEX `', REPLACE(@BCV_INDEX, "
                           "'`', '``'), '` ON `%1`'));")
                .arg(QLatin1String(table)),
            QStringLiteral("PREPARE BCV_STATEMENT FROM @BCV_SQL;"), QStringLiteral("EXECUTE BCV_STATEMENT;"),
            QStringLiteral("DEALLOCATE PREPARE BCV_STATEMENT;")});
}

// Decimal amounts become counts of ten-thousandths, rounded as step 95 does.
void FillFixedPoint(TStepWriter &w, const char *table, const char *target, const char *source)
{
    // An amount of 12.34567 becomes 123456.7 and is stored as 123457. T-SQL demands the length
    // argument of ROUND, hence the extra ", 0" there, while MySQL takes the single argument. Rows
    // with a NULL source are left alone and keep whatever the target column was created with. Both
    // columns must exist, so a repeat after the source has been dropped does nothing instead of
    // failing.
    w.B.SQL_Guarded({ColumnExists(table, source), ColumnExists(table, target)},
        {QStringLiteral("UPDATE %1 SET %2 = ROUND(%3 * 10000%4) WHERE %3 IS NOT NULL;")
                .arg(QLatin1String(table), QLatin1String(target), QLatin1String(source),
                    w.MSSQL() ? QStringLiteral(", 0") : QString())});
}

} // namespace

// Adds the statements of exactly one step to the writer; the caller picks the step by its version
// and must go through them in ascending order, because later steps use columns, names and indexes
// left by earlier ones. Examples are the chain 104 to 107, the column of step 113 that step 136
// renames, and the indexes dropped in 132 and built again in 133.
void BuildSteps100To169(TStepWriter &w, int version)
{
    const bool mssql = w.MSSQL();
    switch (version) {
    case 100:
        w.CreateTable("EE_SYNC_EMAIL_ACCOUNTS");
        // Only names stand here, as the definitions come from the description of the table. A
        // change to that description therefore also changes what this old step creates.
        w.AddDescribed("EE_EMAILS", {"EE_MESSAGE_ID", "EE_MESSAGE_SEND_TIMESTAMP_UTC"});
        w.Rename("EE_EMAILS", "EE_MAIL_ZIPED_SIZE", TStepWriter::Described("EE_EMAILS", "EE_MAIL_ZIPPED_SIZE"));
        // This has to follow the rename, since it addresses the column by its new name.
        if (!mssql)
            w.AlterDescribed("EE_EMAILS", {"EE_MAIL_ZIPPED_SIZE"});
        break;
    case 101:
        w.AddDescribed("EE_EMAILS",
            {"EE_MAILBOX_NAME", "EE_MESSAGE_SYNC_TIMESTAMP_UTC", "EE_SYNC_EMAIL_ACCOUNT_ADDRESS",
                "EE_SYNC_EMAIL_ACCOUNT_ID", "EE_MESSAGE_MSGID", "EE_IN_REPLY_TO"});
        // The index on EE_FROM goes before the column is altered further down, because SQL Server
        // refuses most changes to a column that an index uses. There the index has a known name;
        // on MySQL it must be looked up.
        if (mssql)
            w.B.MSSQL_DropIndex(QStringLiteral("EE_EMAILS"), QStringLiteral("IX_EE_EMAILS_2"));
        else
            DropMySqlIndexOnColumn(w, "EE_EMAILS", "EE_FROM");
        // The sender becomes required; a mail stored without one keeps an empty sender rather than
        // failing the step.
        w.Exec(QStringLiteral("UPDATE EE_EMAILS SET EE_FROM = '' WHERE EE_FROM IS NULL;"));
        // NOT NULL can be set only after the update above has removed the NULLs. EE_FROM is
        // spelled out here instead of being taken from the description; step 124 brings it to the
        // described form.
        w.Alter("EE_EMAILS",
            {Column("EE_FROM", WideString, 0, NotNull), TStepWriter::Described("EE_EMAILS", "EE_SUBJECT"),
                TStepWriter::Described("EE_EMAILS", "EE_TO")});
        w.AddDescribed("EE_EMAILS", {"EE_CC", "EE_BCC", "EE_DELETED"});
        break;
    case 102:
        w.AddDescribed("RADAR_SCRIPTS", {"SCRIPT_LAST_RETURN_CODE"});
        break;
    case 103:
        w.Index("TT_CATEGORIES", {"CATEGORY_NAME", "CATEGORY_PARENT", "CATEGORY_DELETED"});
        // An entry that holds several names separated by commas is one compound index, the others
        // are indexes on a single column. The two lists differ only in DOC_FILENAME and DOC_TITLE,
        // which the SQL Server list leaves out, so any other change belongs in both.
        if (mssql)
            w.Index("TT_DOCS",
                {"CATEGORY_ID", "DOC_SUBCATEGORY", "DOC_TIMESTAMP", "DOC_EXTENSION", "DOC_TYPE", "DOC_DELETED",
                    "DOC_PUBLISHED", "DOC_IMPORT_SESSION_GUID", "CATEGORY_ID, DOC_SUBCATEGORY, DOC_DELETED"});
        else
            w.Index("TT_DOCS",
                {"CATEGORY_ID", "DOC_SUBCATEGORY", "DOC_TIMESTAMP", "DOC_EXTENSION", "DOC_FILENAME", "DOC_TITLE",
                    "DOC_TYPE", "DOC_DELETED", "DOC_PUBLISHED", "DOC_IMPORT_SESSION_GUID",
                    "CATEGORY_ID, DOC_SUBCATEGORY, DOC_DELETED"});
        break;
    // Steps 104 to 107 turn two decimal columns into fixed-point ones without losing data: add the
    // new column, fill it, drop the old one, rename the new one. The order is binding, as dropping
    // before filling would lose the amounts.
    case 104:
        // Under temporary names; step 107 gives them the old ones.
        w.Add("TT_CUSTOMERS",
            {Renamed(TStepWriter::Described("TT_CUSTOMERS", "REFERRAL_CREDIT"), "REFERRAL_CREDIT_INT")});
        // Renamed keeps the described definition and changes just the name, so the column has its
        // final type from the start and step 107 has only the name left to settle.
        w.Add("TT_TICKET_TYPES",
            {Renamed(TStepWriter::Described("TT_TICKET_TYPES", "TICKET_DEFAULT_INVOICE_ITEM_COST"),
                "TICKET_DEFAULT_INVOICE_ITEM_COST_INT")});
        break;
    case 105:
        // A credit of 2.5 becomes 25000. This runs while the old and the temporary column stand
        // side by side, which is the case only between steps 104 and 106.
        FillFixedPoint(w, "TT_CUSTOMERS", "REFERRAL_CREDIT_INT", "REFERRAL_CREDIT");
        FillFixedPoint(
            w, "TT_TICKET_TYPES", "TICKET_DEFAULT_INVOICE_ITEM_COST_INT", "TICKET_DEFAULT_INVOICE_ITEM_COST");
        break;
    // The default constraints go first, because SQL Server will not drop a column while a
    // constraint still depends on it.
    case 106:
        w.DropDefaultConstraint("TT_CUSTOMERS", "DF_TT_CUSTOMERS_REFERRAL_CREDIT");
        w.DropDefaultConstraint("TT_TICKET_TYPES", "DF_TT_TICKET_TYPES_TT_DEFAULT_INVOICE_ITEM_COST");
        // Only while the temporary column exists: a repeated step must not drop the converted one. A
        // database created from the description after version 1 never had the old column.
        w.B.SQL_Guarded(
            {ColumnExists("TT_CUSTOMERS", "REFERRAL_CREDIT"), ColumnExists("TT_CUSTOMERS", "REFERRAL_CREDIT_INT")},
            {mssql ? QStringLiteral("ALTER TABLE [TT_CUSTOMERS] DROP COLUMN [REFERRAL_CREDIT];")
                   : QStringLiteral("ALTER TABLE `TT_CUSTOMERS` DROP COLUMN `REFERRAL_CREDIT`;")});
        w.B.SQL_Guarded({ColumnExists("TT_TICKET_TYPES", "TICKET_DEFAULT_INVOICE_ITEM_COST"),
                            ColumnExists("TT_TICKET_TYPES", "TICKET_DEFAULT_INVOICE_ITEM_COST_INT")},
            {mssql ? QStringLiteral("ALTER TABLE [TT_TICKET_TYPES] DROP COLUMN [TICKET_DEFAULT_INVOICE_ITEM_COST];")
                   : QStringLiteral("ALTER TABLE `TT_TICKET_TYPES` DROP COLUMN `TICKET_DEFAULT_INVOICE_ITEM_COST`;")});
        break;
    // The old names are free only now that step 106 has dropped the decimal columns. From here on
    // the plain names hold ten-thousandths.
    case 107:
        w.Rename("TT_CUSTOMERS", "REFERRAL_CREDIT_INT", TStepWriter::Described("TT_CUSTOMERS", "REFERRAL_CREDIT"));
        w.Rename("TT_TICKET_TYPES", "TICKET_DEFAULT_INVOICE_ITEM_COST_INT",
            TStepWriter::Described("TT_TICKET_TYPES", "TICKET_DEFAULT_INVOICE_ITEM_COST"));
        // The alter uses the final names, so it must come after both renames.
        if (!mssql) {
            w.AlterDescribed("TT_CUSTOMERS", {"REFERRAL_CREDIT"});
            w.AlterDescribed("TT_TICKET_TYPES", {"TICKET_DEFAULT_INVOICE_ITEM_COST"});
        }
        break;
    case 108:
        w.AddDescribed("TT_TASK_TYPES", {"TASK_TYPE_CREATE_WORKTIME_ON_CLOSE"});
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_CREATE_WORKTIME_ON_CLOSE"});
        break;
    case 109:
        w.AddDescribed("TT_GUI_LAYOUTS", {"LT_ORI_HASH"});
        w.DeleteLayouts({"TfrmGlEditInvoiceItem.BarManager"});
        break;
    // The new GUID is made while the step is being built and enters the script as a literal. Once
    // it is stored the WHERE clause no longer matches, so a repeated step leaves the database's
    // own GUID as it is.
    case 110:
        // A GUID that old installers shipped in every database; each database gets one of its own.
        w.Exec(QStringLiteral("UPDATE Settings SET Value = %1 WHERE (Name = 'DatabaseGUID') AND (Value = "
                              "'{7189ABFE-05A8-4DBE-B56F-F213BCC968BB}');")
                   .arg(TStepWriter::Text(TSQL_Core::NewGuid())));
        break;
    case 111:
        w.AddDescribed(
            "TT_TASK_TYPES", {"TASK_TYPE_CREATE_TICKET_ON_FAILURE", "TASK_TYPE_COMPLETE_CURRENT_TICKET_ON_FAILURE"});
        break;
    case 112:
        w.AddDescribed("TT_TICKETS", {"TICKET_PARENT_ID"});
        break;
    case 113:
        // Step 136 gives it its lasting name.
        w.Add("TT_TICKET_TYPES",
            {Renamed(TStepWriter::Described("TT_TICKET_TYPES", "TICKET_TYPE_AUTODEADLINE_TYPE"),
                "TICKET_TYPE_AUTO_EXPIRATION_DATE_TYPE")});
        break;
    case 114:
        w.AddDescribed("TT_CUSTOMERS",
            {"CUSTOMER_TP_SALUTATION", "CUSTOMER_SP_SALUTATION", "CUSTOMER_TP_SALUTATION_TYPE",
                "CUSTOMER_SP_SALUTATION_TYPE"});
        w.DeleteLayouts(
            {"TfrmTicketsEditTicketTypeProperties.BarManager", "TfrmTicketsEditTaskTypeProperties.BarManager"});
        break;
    case 115:
        w.AddDescribed("EE_CUSTOMER_EMAILS", {"CE_DELETED"});
        w.AddDescribed("EE_USER_EMAILS", {"UE_DELETED"});
        break;
    case 116:
        w.AddDescribed("TT_CUSTOMER_ASSOCIATES", {"ASSOC_SALUTATION", "ASSOC_SALUTATION_TYPE"});
        break;
    case 117:
        // Limited to layouts of type 1. The pattern is in capitals, so it finds mixed-case paths
        // such as TfraDashBoardTasksFrame.tvMain only where the collation ignores case.
        w.Exec(QStringLiteral("DELETE FROM TT_GUI_LAYOUTS WHERE (LT_TYPE = 1) AND (LT_PATH LIKE '%DASHBOARD%');"));
        break;
    case 118:
        w.DeleteLayouts({"TfrmTicketsEditUser.BarManager", "TfrmTicketsEditTaskTypeProperties.BarManager"});
        break;
    case 119:
        w.DeleteLayouts({"TfraDashBoardEmailsFrame.tvMain", "TfraDashboardShortcutsFrame.BarManager"});
        break;
    case 120:
        w.DeleteLayouts({"TfrmTicketsEditWorkTime.BarManager"});
        break;
    case 121:
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_AUTOCREATE_HELPER_TASK"});
        w.Index("TT_TASKS", {"TASK_SEQ"});
        break;
    case 122:
        // The pattern takes every layout whose path contains the window's name, whatever control
        // follows it, for instance both .tvMain and .BarManager.
        w.Exec(QStringLiteral("DELETE FROM TT_GUI_LAYOUTS WHERE LT_PATH LIKE '%TfrmTicketsViewExceptions%';"));
        w.DeleteLayouts({"TfrmTicketsEditDocumentCategories.BarManager", "TfrmTicketsViewDocuments.BarManager"});
        break;
    case 124:
        w.AlterDescribed("EE_EMAILS", {"EE_FROM"});
        w.DeleteLayouts({"TfrmTicketsEditWorkTime.BarManager", "TfrmTicketsSelectCompany.BarManager"});
        break;
    case 125:
        w.DeleteLayouts({"TfrmTicketsEditCompany.BarManager", "TfrmTicketsSelectCompany.BarManager"});
        break;
    case 126:
        w.DeleteLayouts({"TfrmTicketsViewExceptions.tvMain", "TfraDashBoardExceptionsFrame.tvMain"});
        break;
    case 127:
        w.DeleteLayouts({"TfrmTicketsViewCustomers.BarManager", "TfraDashboardCustomersFrame.tvMain",
            "TfraDashBoardTasksFrame.tvMain", "TfrmTicketsViewCustomers.tvMain",
            "TfrmTicketsViewTasks.grTasksTableView1"});
        break;
    // Steps 128 and 129 belong together: the first removes the default of the column, the second
    // sets it anew.
    case 128:
        w.DropDefaultConstraint("TT_TICKET_TYPES", "DF_TT_TICKET_TYPES_TICKET_TYPE_AUTOCREATE_HELPER_TASK");
        break;
    case 129:
        // SQL Server keeps a default as a constraint of its own, and OBJECT_ID returns NULL when
        // no object of that name exists, so a repeated step does not try to add it twice. In MySQL
        // the default is part of the column definition, so the column is redefined as a whole.
        if (mssql)
            w.Exec(QStringLiteral(
                "IF (OBJECT_ID(N'DF_TT_TICKET_TYPES_TICKET_TYPE_AUTOCREATE_HELPER_TASK') IS NULL) ALTER TABLE "
                "[TT_TICKET_TYPES] ADD CONSTRAINT [DF_TT_TICKET_TYPES_TICKET_TYPE_AUTOCREATE_HELPER_TASK] DEFAULT "
                "((0)) FOR [TICKET_TYPE_AUTOCREATE_HELPER_TASK];"));
        else
            w.AlterDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_AUTOCREATE_HELPER_TASK"});
        break;
    case 130:
        w.DeleteLayouts({"TfrmTicketsEditWorkTime.BarManager", "TfrmTicketsViewUserWorkTime.BarManager",
            "TfrmGlViewInvoices.BarManager"});
        break;
    // Both versions run the same deletion; step 149 clears what was saved again after step 131.
    case 131:
    case 149:
        w.Exec(QStringLiteral("DELETE FROM TT_GUI_LAYOUTS WHERE LT_PATH LIKE '%TfrmTicketsSelectCustomer%';"));
        break;
    // Both indexes contain DOC_SUBCATEGORY, which step 133 alters, so they have to be out of the
    // way first.
    case 132:
        w.DropIndex("TT_DOCS", "IDX_TT_DOCS_CATEGORY_COMPOUND");
        w.DropIndex("TT_DOCS", "IDX_TT_DOCS_SUBCATEGORY");
        break;
    case 133:
        w.AddDescribed("TT_DOCS",
            {"DOC_ORI_FILE_PATH_REL", "DOC_ORI_FILE_PATH_ABS", "DOC_ORI_FILE_NAME", "DOC_ORI_FILE_TIMESTAMP_UTC",
                "DOC_ORI_FILE_HASH_CODE"});
        w.AlterDescribed("TT_DOCS", {"DOC_SUBCATEGORY"});
        w.AddDescribed("TT_DOCS", {"DOC_SYNC_FILE_TIMESTAMP_UTC"});
        w.AddDescribed("TT_CUSTOMERS", {"CUSTOMER_SYNC_FOLDER_NAME"});
        // Puts back the two indexes that step 132 dropped, now over the altered column.
        w.Index("TT_DOCS", {"DOC_SUBCATEGORY", "CATEGORY_ID, DOC_SUBCATEGORY, DOC_DELETED"});
        break;
    case 134:
        w.AddDescribed("TT_TICKET_TYPES",
            {"TICKET_TYPE_RECURRENCY_FORCESTART_MONTH", "TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFMONTH"});
        break;
    case 135:
        w.DeleteLayouts({"TfrmTicketsViewTasks.BarManager"});
        break;
    case 136:
        // Ends the temporary name from step 113. Step 147 reads the column under its new name, so
        // the rename must have happened by then.
        w.Rename("TT_TICKET_TYPES", "TICKET_TYPE_AUTO_EXPIRATION_DATE_TYPE",
            TStepWriter::Described("TT_TICKET_TYPES", "TICKET_TYPE_AUTODEADLINE_TYPE"));
        w.AddDescribed("TT_TICKET_TYPES",
            {"TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFWEEK", "TICKET_TYPE_AUTODEADLINE_FORCEDATE_MONTH",
                "TICKET_TYPE_AUTODEADLINE_FORCEDATE_DAYOFMONTH", "TICKET_TYPE_AUTODEADLINE_TRANSFER_DIRECTION"});
        if (!mssql)
            w.AlterDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_AUTODEADLINE_TYPE"});
        break;
    case 137:
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_CREATE_TICKET_ON_CLOSE_CUSTOMER_LIST"});
        w.AddDescribed("TT_TASK_TYPES", {"TASK_TYPE_CREATE_TICKET_ON_CLOSE_CUSTOMER_LIST"});
        break;
    case 138:
        w.AddDescribed("TT_CUSTOMERS",
            {"CUSTOMER_QUICKBOOKS_SYNC_STATUS", "CUSTOMER_QUICKBOOKS_SYNC_DIRECTION",
                "CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC"});
        w.AddDescribed("GL_ACCOUNTS",
            {"A_QUICKBOOKS_SYNC_STATUS", "A_QUICKBOOKS_SYNC_DIRECTION", "A_QUICKBOOKS_SYNC_TIMESTAMP_UTC"});
        w.AddDescribed("GL_INVOICES",
            {"I_QUICKBOOKS_SYNC_STATUS", "I_QUICKBOOKS_SYNC_DIRECTION", "I_QUICKBOOKS_SYNC_TIMESTAMP_UTC"});
        break;
    case 139:
        w.CreateTable("CAL_ACCOUNTS");
        w.CreateTable("CAL_CALENDARS");
        break;
    case 140:
        w.AddDescribed("GL_ACCOUNTS", {"A_USER_ID"});
        break;
    case 141:
        w.SeedRows();
        // There is no WHERE clause, so these three columns are emptied in every category, whatever
        // they held.
        w.Exec(QStringLiteral("UPDATE TT_CATEGORIES SET CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE=NULL, "
                              "CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF=NULL, "
                              "CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_SUBJECT=NULL;"));
        break;
    case 142:
        // Apart from EE_EXCEPTION_ID, these columns come from steps 100 and 101.
        w.Index("EE_EMAILS",
            {"EE_MESSAGE_SEND_TIMESTAMP_UTC", "EE_MESSAGE_SYNC_TIMESTAMP_UTC", "EE_MESSAGE_MSGID", "EE_MESSAGE_ID",
                "EE_EXCEPTION_ID", "EE_IN_REPLY_TO", "EE_SYNC_EMAIL_ACCOUNT_ADDRESS", "EE_SYNC_EMAIL_ACCOUNT_ID"});
        break;
    case 143:
        w.CreateTable("TT_USER_NOTIFICATIONS");
        w.Index("TT_USER_NOTIFICATIONS", {"UN_PROCESSED", "USER_ID"});
        break;
    case 144:
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER"});
        break;
    case 145:
        w.DeleteLayouts({"TfraDashboardCustomersFrame.BarManager", "TfraDashBoardEmailsFrame.BarManager",
            "TfraDashBoardExceptionsFrame.BarManager", "TfraDashBoardTasksFrame.BarManager",
            "TfrmTicketsEmailCampaign.BarManager", "TfrmTicketsViewCustomers.BarManager",
            "TfrmTicketsViewReferrals.BarManager", "TfrmTicketsViewTasks.BarManager",
            "TfrmTicketsViewUserActivity.BarManager", "TfrmTicketsViewUserWorkTime.BarManager"});
        break;
    case 146:
        w.DeleteLayouts({"TfrmTicketsEmailCampaign.BarManager"});
        break;
    case 147: {
        // The parts of the names that tickets and ticket types share; the prefix TICKET_ or
        // TICKET_TYPE_ is put in front below. Each entry needs its column among those added to
        // TT_TICKETS next, or the update would name a column that does not exist.
        static const char *const kDeadline[]
            = {"AUTODEADLINE_TYPE", "AUTODEADLINE_FORCEDATE_MONTH", "AUTODEADLINE_FORCEDATE_MONTHOFQUARTER",
                "AUTODEADLINE_FORCEDATE_DAYOFMONTH", "AUTODEADLINE_TRANSFER_DIRECTION"};
        w.AddDescribed("TT_TICKETS",
            {"TICKET_AUTODEADLINE_TYPE", "TICKET_AUTODEADLINE_FORCEDATE_MONTH",
                "TICKET_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER", "TICKET_AUTODEADLINE_FORCEDATE_DAYOFMONTH",
                "TICKET_AUTODEADLINE_TRANSFER_DIRECTION"});
        QStringList set;
        // Both places marked %1 take the same text, so the first entry gives
        // P.TICKET_AUTODEADLINE_TYPE = T.TICKET_TYPE_AUTODEADLINE_TYPE.
        for (const char *column : kDeadline)
            set << QStringLiteral("P.TICKET_%1 = T.TICKET_TYPE_%1").arg(QLatin1String(column));
        // Copies the deadline settings of the type to its existing tickets, but only to those with
        // a recurrence type above 0. The others keep the values their new columns were created
        // with. The type's own columns date from steps 136 and 144.
        w.JoinUpdate("TT_TICKETS", "P", set.join(QStringLiteral(", ")),
            QStringLiteral("INNER JOIN TT_TICKET_TYPES T ON T.TICKET_TYPE_ID = P.TICKET_TYPE_ID"),
            QStringLiteral("P.TICKET_RECURRENCY_TYPE > 0"));
        break;
    }
    case 148:
        w.DeleteLayouts({"TfrmEditCustomer.BarManager"});
        break;
    case 150:
        w.AddDescribed("TT_TICKETS", {"TICKET_RECURRENCY_INSTRUCTIONS_RULES"});
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_RECURRENCY_INSTRUCTIONS_RULES"});
        break;
    case 151:
        w.AddDescribed("TT_CUSTOMERS", {"CUSTOMER_CREATED_TIMESTAMP_UTC", "CUSTOMER_UPDATED_TIMESTAMP_UTC"});
        w.AddDescribed("TT_CUSTOMER_ASSOCIATES", {"ASSOC_CREATED_TIMESTAMP_UTC", "ASSOC_UPDATED_TIMESTAMP_UTC"});
        break;
    case 152:
        // The index is dropped before its column is altered and built again afterwards, together
        // with two new ones on columns from step 133.
        w.DropIndex("TT_DOCS", "IDX_TT_DOCS_EXTENSION");
        w.AlterDescribed("TT_DOCS", {"DOC_EXTENSION"});
        w.Index("TT_DOCS", {"DOC_EXTENSION", "DOC_ORI_FILE_HASH_CODE", "DOC_ORI_FILE_TIMESTAMP_UTC"});
        break;
    case 153:
        w.DeleteLayouts({"TfraDashBoardTasksFrame.tvMain", "TfraDashBoardExceptionsFrame.tvMain",
            "TfrmTicketsViewTasks.grTasksTableView1", "TfrmTicketsViewExceptions.tvMain"});
        break;
    case 154:
        w.AddDescribed("TT_EMAIL_TEMPLATES", {"CO_ID"});
        break;
    case 155:
        w.DeleteLayouts({"TfraDashBoardExceptionsFrame.BarManager"});
        break;
    case 156:
        w.AddDescribed("TT_CUSTOMERS",
            {"CUSTOMER_ACTIVE", "CUSTOMER_MSCRM_SYNC_STATUS", "CUSTOMER_MSCRM_SYNC_DIRECTION",
                "CUSTOMER_MSCRM_SYNC_TIMESTAMP_UTC", "CUSTOMER_MSCRM_LIST_ID"});
        break;
    case 157:
        w.AddDescribed("GL_ACCOUNTS", {"CO_ID", "A_CREATED_TIMESTAMP_UTC", "A_UPDATED_TIMESTAMP_UTC"});
        w.AddDescribed("GL_INVOICE_ITEMS", {"II_CREATED_TIMESTAMP_UTC", "II_UPDATED_TIMESTAMP_UTC"});
        w.AddDescribed("TT_COMPANIES",
            {"CO_QUICKBOOKS_COMPANY_NAME", "CO_QUICKBOOKS_FILE_NAME", "CO_QUICKBOOKS_SYNC_CREATED_TIMESTAMP_UTC",
                "CO_QUICKBOOKS_SYNC_UPDATED_TIMESTAMP_UTC"});
        break;
    case 158:
        w.Exec(QStringLiteral("DELETE FROM TT_GUI_LAYOUTS WHERE LT_PATH LIKE '%TfrmTicketsRaiseException%';"));
        break;
    case 159:
        w.AddDescribed("TT_TICKET_INSTRUCTIONS", {"TT_TASK_OWNER_TYPE"});
        break;
    case 160:
        // Fills the column added in step 159, only for instructions whose TT_TASK_OWNER is 0 and
        // whose task type has an owner type other than NULL and 0. With owner 0 and owner type 2
        // the instruction gets 2; with owner 15 it stays as it is.
        w.JoinUpdate("TT_TICKET_INSTRUCTIONS", "I", QStringLiteral("I.TT_TASK_OWNER_TYPE = T.TASK_TYPE_OWNER_TYPE"),
            QStringLiteral("INNER JOIN TT_TASK_TYPES T ON T.TASK_TYPE_ID = I.TT_TASK_TYPE_ID"),
            QStringLiteral("(I.TT_TASK_OWNER = 0) AND (T.TASK_TYPE_OWNER_TYPE IS NOT NULL) AND "
                           "(T.TASK_TYPE_OWNER_TYPE <> 0)"));
        break;
    case 161:
        // Relies on CUSTOMER_ACTIVE from step 156. A NULL in CUSTOMER_DELETED does not satisfy
        // <>0, so such customers are not touched.
        w.Exec(QStringLiteral("UPDATE TT_CUSTOMERS SET CUSTOMER_ACTIVE=0 WHERE CUSTOMER_DELETED<>0;"));
        w.AddDescribed("TT_TICKETS", {"TICKET_DELETED"});
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_ATTACH_NOTE_ON_DELETION"});
        w.DeleteLayouts({"TfrmTicketsEditCustomer.fraTasks", "TfrmTicketsEditCustomer.fraTickets",
            "TfrmTicketsViewTickets.fraTickets"});
        break;
    case 162:
        w.AddDescribed("TT_TICKET_TYPES",
            {"TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_MONTHS", "TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_WEEKS",
                "TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_DAYS"});
        w.AddDescribed("TT_TICKETS",
            {"TICKET_AUTODEADLINE_CUSTOMPERIOD_MONTHS", "TICKET_AUTODEADLINE_CUSTOMPERIOD_WEEKS",
                "TICKET_AUTODEADLINE_CUSTOMPERIOD_DAYS"});
        // Afterwards no ticket with TICKET_CLOSED=0 carries the deletion flag from step 161;
        // closed tickets keep theirs.
        w.Exec(
            QStringLiteral("UPDATE TT_TICKETS SET TICKET_DELETED=0 WHERE (TICKET_CLOSED=0) AND (TICKET_DELETED<>0);"));
        break;
    case 163:
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_PERIOD_TYPE", "TICKET_TYPE_PERIOD_INCREMENT"});
        w.AddDescribed("TT_TICKETS", {"TICKET_PERIOD_TYPE", "TICKET_PERIOD_INCREMENT"});
        // The new columns must exist before these updates, which give existing recurring types and
        // tickets their period settings. Rows with a recurrence type of 0 or NULL keep what the
        // columns were created with.
        w.Exec(QStringLiteral(
            "UPDATE TT_TICKET_TYPES SET TICKET_TYPE_PERIOD_TYPE=1 WHERE TICKET_TYPE_RECURRENCY_TYPE>0;"));
        w.Exec(QStringLiteral(
            "UPDATE TT_TICKET_TYPES SET TICKET_TYPE_PERIOD_INCREMENT=-1 WHERE TICKET_TYPE_RECURRENCY_TYPE>0;"));
        w.Exec(QStringLiteral("UPDATE TT_TICKETS SET TICKET_PERIOD_TYPE=1 WHERE TICKET_RECURRENCY_TYPE>0;"));
        w.Exec(QStringLiteral("UPDATE TT_TICKETS SET TICKET_PERIOD_INCREMENT=-1 WHERE TICKET_RECURRENCY_TYPE=6;"));
        break;
    case 164:
        // In '%%1%' the first and last percent signs are SQL wildcards and only the middle %1 is
        // replaced, giving '%TfraDashBoardTasksFrame%'.
        for (const char *frame :
            {"TfraDashBoardExceptionsFrame", "TfraDashBoardTasksFrame", "TfraDashBoardTicketsFrame"})
            w.Exec(QStringLiteral("DELETE FROM TT_GUI_LAYOUTS WHERE LT_PATH LIKE '%%1%';").arg(QLatin1String(frame)));
        // These paths have no "Frame" in them, so the patterns above do not catch them.
        w.DeleteLayouts(
            {"TfraDashboardExceptions.BarManager", "TfraDashboardTasks.BarManager", "TfraDashboardTickets.BarManager"});
        break;
    case 165:
        w.DeleteLayouts({"TfrmTicketsViewCustomers.BarManager", "TfrmTicketsViewCustomers.tvMain"});
        break;
    case 166:
        w.DeleteLayouts({"TfraDashboardCustomersFrame.BarManager", "TfraDashboardCustomersFrame.tvMain"});
        break;
    case 167:
        w.AddDescribed("CAL_ACCOUNTS", {"CA_OWNER", "CA_PASSWORD"});
        break;
    case 168:
        w.CreateTable("CF_TEMPLATES");
        w.CreateTable("CF_INSTANCES");
        w.IndexOnOldColumn("TT_CUSTOMERS", "CO_ID");
        w.Index("TT_CUSTOMERS", {"CUSTOMER_DELETED"});
        // The three deletion flags indexed here were added in steps 101 and 115.
        w.Index("EE_EMAILS", {"EE_DELETED"});
        w.Index("EE_CUSTOMER_EMAILS", {"CE_DELETED"});
        w.Index("EE_USER_EMAILS", {"UE_DELETED"});
        break;
    case 169:
        // Throughout this step a table or column is created before the index that uses it, which
        // is why TT_DOCS and TT_ACTIONS come up several times. Keep each pair in that order when
        // moving lines.
        w.CreateTable("GL_PAYMENTS");
        w.Index("GL_PAYMENTS", {"CUSTOMER_ID"});
        w.CreateTable("GL_DEPOSITS");
        w.Index("GL_DEPOSITS", {"DEPOSIT_STATUS", "CUSTOMER_ID", "CO_ID", "DEPOSIT_DATE", "PAYMENT_ID"});
        w.AddDescribed("TT_ACTIONS", {"PAYMENT_ID", "DEPOSIT_ID"});
        w.Index("TT_ACTIONS", {"PAYMENT_ID", "DEPOSIT_ID"});
        w.AddDescribed("TT_DOCS", {"PAYMENT_ID"});
        w.Index("TT_DOCS", {"PAYMENT_ID"});
        // A second invoice table beside GL_INVOICES; no rows are copied into it here.
        w.CreateTable("GL_INVOICES2");
        w.Index("GL_INVOICES2", {"CUSTOMER_ID", "CO_ID", "INVOICE_ISSUED"});
        w.AddDescribed("TT_ACTIONS", {"INVOICE_ID"});
        w.Index("TT_ACTIONS", {"INVOICE_ID"});
        w.AddDescribed("TT_DOCS", {"INVOICE_ID"});
        w.Index("TT_DOCS", {"INVOICE_ID"});
        w.AddDescribed("TT_DOCS", {"DEPOSIT_ID"});
        w.Index("TT_DOCS", {"DEPOSIT_ID"});
        w.AddDescribed("GL_ACCOUNTS", {"A_BILLING_DESCRIPTION"});
        // Existing accounts start with their name as the billing description. The copy is made
        // before A_NAME itself is redefined below.
        w.Exec(mssql ? QStringLiteral("UPDATE [GL_ACCOUNTS] SET [A_BILLING_DESCRIPTION]=[A_NAME];")
                     : QStringLiteral("UPDATE `GL_ACCOUNTS` SET `A_BILLING_DESCRIPTION`=`A_NAME`;"));
        w.AlterDescribed("GL_ACCOUNTS", {"A_NAME"});
        w.AddDescribed("GL_ACCOUNTS", {"A_PARENT_ID"});
        // This comes last because A_PARENT_ID has only just been added; A_USER_ID and CO_ID are
        // there since steps 140 and 157.
        w.Index("GL_ACCOUNTS", {"A_TYPE", "A_INVOICEABLE", "A_DELETED", "A_USER_ID", "CO_ID", "A_PARENT_ID"});
        break;
    // A version without a case adds nothing and reports no error, and that includes numbers
    // outside 100 to 169.
    default:
        break; // 123 has no step of its own
    }
}

} // namespace bcv::upgradesteps
