// The upgrade steps 170 to 205 and those the program holds for later versions (206, 1001 to 1005):
// the move to the new invoices and notes, organisation links, billing categories, electronic
// signatures, and the change-log columns and triggers of the tracked tables.
#include "foundation/threads/StdWinSynchronizer.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/schema/ClassDBC_FactoryUpgradeHelper.h"
#include "sql/schema/UpgradeStepWriter.h"

namespace bcv::upgradesteps {

namespace {

// Server time to UTC in the form both steps 174 and 176 use.
QString ServerTimeToUtc(const TStepWriter &w, const QString &column)
{
    // Returns an SQL expression, not a value; the column text goes in as it is, so an aliased name
    // such as D.DOC_TIMESTAMP works too. On SQL Server the offset is the server's present one in
    // whole hours: if GETDATE() gives 10:00 and GETUTCDATE() 15:00, DATEDIFF yields 5 and five
    // hours are added to each value. MySQL converts from the server's own time zone instead.
    return w.MSSQL() ? QStringLiteral("DATEADD(hh, DATEDIFF(hh, GETDATE(), GETUTCDATE()), %1)").arg(column)
                     : QStringLiteral("CONVERT_TZ(%1, 'SYSTEM', '+00:00')").arg(column);
}

// The organisation link tables began with GUID columns and indexes, which step 197 drops again.
void CreateLinkTableWithGuids(TStepWriter &w, const char *table)
{
    // The GUID columns are spelled out here and passed along with the table name, while the ID
    // columns indexed further down are not, so those must come from the table's own description.
    w.CreateTable(table, {Column("GUID", Guid), Column("ORG_ENTITY1_GUID", Guid), Column("ORG_ENTITY2_GUID", Guid)});
    const QString name = QString::fromLatin1(table);
    // For ORG_LINK_USER_USER this gives UIDX_ORG_LINK_USER_USER_GUID. Step 197 builds the same
    // name from the same pattern to drop the index, so the two patterns must stay equal.
    const QString unique = QStringLiteral("UIDX_%1_GUID").arg(name);
    // The guard and the statement take the table and index from the same two variables, so the
    // check cannot drift from the index it is about. The names go through QuoteName for the
    // statement only; the guard gets them bare.
    w.B.SQL_Guarded({{TDBC_FactoryUpgradeScriptBuilder::goIndex, false, name, unique}},
        {QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3);")
                .arg(QuoteName(w.D, unique), QuoteName(w.D, name), QuoteName(w.D, QStringLiteral("GUID")))});
    // Step 197 drops the two GUID indexes of this list by name and leaves the two ID indexes in
    // place.
    w.Index(table, {"ORG_ENTITY1_ID", "ORG_ENTITY1_GUID", "ORG_ENTITY2_ID", "ORG_ENTITY2_GUID"});
}

// SQL Server: the column's default constraint (named by the server), its index and its type are
// replaced; MySQL changes the column in place.
void WidenBillingCategory(TStepWriter &w, const char *table, const char *column, const char *index)
{
    // MySQL keeps an index and a default that is restated when a column is modified, so one change
    // is enough. SQL Server refuses to change the type of a column while a default constraint or
    // an index depends on it, hence the longer path below: remove both, alter, put both back.
    if (!w.MSSQL()) {
        w.AlterDescribed(table, {column});
        return;
    }
    // The constraint has to be looked up because a default declared without a name gets a
    // generated one that differs between databases. If the column has no default, @DF stays null
    // and nothing is dropped. Dynamic SQL is needed since ALTER TABLE does not take a constraint
    // name from a variable.
    w.Exec(QStringLiteral("DECLARE @DF sysname SELECT @DF = d.name FROM sys.default_constraints d INNER JOIN "
                          "sys.columns c ON c.default_object_id = d.object_id AND c.object_id = d.parent_object_id "
                          "WHERE c.object_id = OBJECT_ID(N'%1') AND c.name = N'%2' IF (@DF IS NOT NULL) "
                          "EXEC(N'ALTER TABLE [%1] DROP CONSTRAINT [' + @DF + N']');")
               .arg(QLatin1String(table), QLatin1String(column)));
    // The index goes before the type change and comes back in the last line of this function.
    w.DropIndex(table, index);
    w.AlterDescribed(table, {column});
    // The new default gets a fixed name, for example DF_TT_WORK_TIME_WT_BILLING_CATEGORY, so it
    // can be found without the catalogue lookup from now on.
    const QString constraint = QStringLiteral("DF_%1_%2").arg(QLatin1String(table), QLatin1String(column));
    // The OBJECT_ID check skips the statement if a constraint of that name is already there, as a
    // second one on the column would be refused. All three texts are filled in by one arg() call,
    // which never reads an inserted name again as a placeholder.
    w.Exec(QStringLiteral("IF (OBJECT_ID(N'%1') IS NULL) ALTER TABLE [%2] ADD CONSTRAINT [%1] DEFAULT ((0)) FOR [%3];")
               .arg(constraint, QLatin1String(table), QLatin1String(column)));
    w.Index(table, {column});
}

// Step 170 works on the framework directly instead of through the step writer. It accepts only a
// database at exactly version 169 and throws before the migration starts for any other, a newer
// one included.
void MigrateInvoices(TSQL_Core &framework)
{
    if (framework.TablesVersionDB() != 169)
        throw Exception(QStringLiteral("Invalid database version: %1").arg(framework.TablesVersionDB()));
    MigrateGlInvoices(framework);
}

// Step 186 also takes the framework instead of the writer. The synchronizer is declared before the
// time manager, which receives its address; locals are destroyed in reverse order, so the
// synchronizer outlives its user. Keep that order.
void NumberInvoices(TSQL_Core &framework)
{
    // The code numbers follow the workstation's clock; the manager hands out rising numbers only.
    TStdWinSynchronizer synchronizer;
    TServerTimeManager serverTime(&synchronizer);
    NumberMigratedInvoices(framework, serverTime);
}

// Documents that hold only a title become notes under the same id; their audit rows follow them.
void DocumentsToNotes(TStepWriter &w)
{
    // The order of the statements matters: actions are relinked, then the notes are inserted, then
    // the documents are deleted. Within the first update NOTE_ID is set before DOC_ID is cleared,
    // because MySQL evaluates assignments from left to right and would otherwise copy the null.
    const bool mssql = w.MSSQL();
    // The two servers mark a document without content differently: SQL Server by a null body,
    // MySQL by a size of 0. The insert and the delete below share this condition so that exactly
    // the copied documents are removed; changing it for one of them alone would lose documents or
    // leave them behind.
    const QString textOnly = mssql ? QStringLiteral("(D.DOC_BODY IS NULL)") : QStringLiteral("(D.DOC_SIZE = 0)");
    // Only rows that still point at a document: a repeated step keeps the notes it linked.
    w.Exec(QStringLiteral("UPDATE TT_ACTIONS SET NOTE_ID = DOC_ID, DOC_ID = NULL WHERE (ACTION_TYPE = 15) AND "
                          "(DOC_ID IS NOT NULL);"));
    // SQL Server rejects an explicit value for an identity column unless this switch is on, and
    // the notes must keep the document ids because the actions were just pointed at them. MySQL
    // takes explicit values for an auto-increment column without a switch.
    if (mssql)
        w.Exec(QStringLiteral("SET IDENTITY_INSERT TT_NOTES ON;"));
    // Created and updated time both come from the document's single timestamp, turned to UTC. A
    // DOC_DELETED of null fails the comparison and gives 0, as does 0 itself; any other value
    // gives 1. NOT EXISTS skips ids that already have a note, so a repeated run does not collide
    // with its own rows.
    w.Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT, NOTE_CREATED_TIMESTAMP_UTC, "
                          "NOTE_UPDATED_TIMESTAMP_UTC, OWNER_ID, TICKET_ID, TASK_ID, CUSTOMER_ID, PAYMENT_ID, "
                          "INVOICE_ID, NOTE_DELETED) SELECT D.DOC_ID, D.DOC_TITLE, %1, %1, D.OWNER_ID, D.TICKET_ID, "
                          "D.TASK_ID, D.CUSTOMER_ID, D.PAYMENT_ID, D.INVOICE_ID, CASE WHEN D.DOC_DELETED <> 0 THEN 1 "
                          "ELSE 0 END FROM TT_DOCS D WHERE %2 AND NOT EXISTS (SELECT 1 FROM TT_NOTES N WHERE "
                          "N.NOTE_ID = D.DOC_ID);")
               .arg(ServerTimeToUtc(w, QStringLiteral("D.DOC_TIMESTAMP")), textOnly));
    // A session may have this switch on for one table only, so it must go off again before another
    // table can use it.
    if (mssql)
        w.Exec(QStringLiteral("SET IDENTITY_INSERT TT_NOTES OFF;"));
    // The DELETE has no table alias, so the prefix is cut out: "(D.DOC_SIZE = 0)" becomes
    // "(DOC_SIZE = 0)". The condition is copied first because replace() changes the string it is
    // called on. By now the notes hold the titles, so the source rows can go.
    w.Exec(QStringLiteral("DELETE FROM TT_DOCS WHERE %1;")
               .arg(QString(textOnly).replace(QStringLiteral("D."), QString())));
}

// Each table passes through the same stages here: columns are added, then indexed, then filled
// where old rows need values, and tracking comes last. Every tracked table must have its DBCMT_ID
// column before its Track call, and the fills run before tracking starts on their tables.
void Step196(TStepWriter &w)
{
    w.AddDescribed("TT_ACTIONS",
        {"ACTION_DBCMT_ID", "ACTION_ENTITY_ID", "ACTION_TIMESTAMP_UTC", "ACTION_ENTITY_TYPE", "DOCUSIGN_TEMPLATE_ID",
            "RIGHTSIGNATURE_TEMPLATE_ID", "USER_ID", "ACTION_INPUT_ORIGIN", "DOCUMENT_FOLDER_ID", "PROBLEM_ID",
            "PROBLEM_TEMPLATE_ID", "PROBLEM_TRIGGER_ID", "BILLING_CATEGORY_ID", "PROBLEM_CATEGORY_ID", "GUI_REPORT_ID",
            "OFFICE_ID", "GL_ACCOUNT_ID", "CAPTURED_IN_WT_ID", "ACTION_ERROR_INDICATOR"});
    // All the columns added above get an index except ACTION_DBCMT_ID. Each list entry makes an
    // index of its own, in contrast to the TT_TASKS entry further down that holds two column
    // names.
    w.Index("TT_ACTIONS",
        {"ACTION_TIMESTAMP_UTC", "ACTION_ENTITY_TYPE", "ACTION_ENTITY_ID", "DOCUSIGN_TEMPLATE_ID",
            "RIGHTSIGNATURE_TEMPLATE_ID", "USER_ID", "DOCUMENT_FOLDER_ID", "ACTION_INPUT_ORIGIN", "PROBLEM_ID",
            "PROBLEM_TEMPLATE_ID", "PROBLEM_TRIGGER_ID", "BILLING_CATEGORY_ID", "PROBLEM_CATEGORY_ID", "GUI_REPORT_ID",
            "OFFICE_ID", "GL_ACCOUNT_ID", "CAPTURED_IN_WT_ID", "ACTION_ERROR_INDICATOR"});
    w.AddDescribed("TT_BILLING_CATEGORIES", {"BC_DBCMT_ID", "BC_CREATED_TIMESTAMP_UTC", "BC_UPDATED_TIMESTAMP_UTC"});
    w.Index("TT_BILLING_CATEGORIES", {"BC_CREATED_TIMESTAMP_UTC", "BC_UPDATED_TIMESTAMP_UTC"});
    w.AddDescribed("TT_EXCEPTION_CATEGORIES", {"EC_DBCMT_ID", "EC_CREATED_TIMESTAMP_UTC", "EC_UPDATED_TIMESTAMP_UTC"});
    w.Index("TT_EXCEPTION_CATEGORIES", {"EC_CREATED_TIMESTAMP_UTC", "EC_UPDATED_TIMESTAMP_UTC"});
    w.AddDescribed("TT_EXCEPTION_TYPES", {"ET_DBCMT_ID", "ET_CREATED_TIMESTAMP_UTC", "ET_UPDATED_TIMESTAMP_UTC"});
    w.Index("TT_EXCEPTION_TYPES", {"ET_CREATED_TIMESTAMP_UTC", "ET_UPDATED_TIMESTAMP_UTC"});
    w.AddDescribed("TT_EXCEPTIONS", {"EX_DBCMT_ID", "EX_CREATED_TIMESTAMP_UTC", "EX_UPDATED_TIMESTAMP_UTC"});
    w.Index("TT_EXCEPTIONS", {"EX_CREATED_TIMESTAMP_UTC", "EX_UPDATED_TIMESTAMP_UTC"});
    w.AddDescribed(
        "TT_GUI_REPORTS", {"REPORT_DBCMT_ID", "REPORT_CREATED_TIMESTAMP_UTC", "REPORT_UPDATED_TIMESTAMP_UTC"});
    w.Index("TT_GUI_REPORTS", {"REPORT_CREATED_TIMESTAMP_UTC", "REPORT_UPDATED_TIMESTAMP_UTC"});
    w.AddDescribed("GL_ACCOUNTS", {"A_DBCMT_ID"});
    w.AddDescribed("TT_NOTES", {"NOTE_DBCMT_ID"});
    w.AddDescribed("TT_TICKET_TYPES",
        {"TICKET_TYPE_DBCMT_ID", "TICKET_TYPE_CREATED_TIMESTAMP_UTC", "TICKET_TYPE_UPDATED_TIMESTAMP_UTC"});
    w.Index("TT_TICKET_TYPES", {"TICKET_TYPE_CREATED_TIMESTAMP_UTC", "TICKET_TYPE_UPDATED_TIMESTAMP_UTC"});
    w.AddDescribed(
        "TT_TASK_TYPES", {"TASK_TYPE_DBCMT_ID", "TASK_TYPE_CREATED_TIMESTAMP_UTC", "TASK_TYPE_UPDATED_TIMESTAMP_UTC"});
    w.Index("TT_TASK_TYPES", {"TASK_TYPE_CREATED_TIMESTAMP_UTC", "TASK_TYPE_UPDATED_TIMESTAMP_UTC"});
    w.AddDescribed(
        "TT_TASKS", {"TASK_CREATOR", "TASK_DBCMT_ID", "TASK_CREATED_TIMESTAMP_UTC", "TASK_UPDATED_TIMESTAMP_UTC"});
    // One index over both columns, named by its column text.
    w.Index("TT_TASKS", {"TASK_CREATED_TIMESTAMP_UTC", "TASK_UPDATED_TIMESTAMP_UTC, TASK_CREATOR"});
    // The creator was not recorded before this column existed, so the task's manager stands in for
    // it. There is no WHERE clause: running this again later would overwrite creators recorded in
    // the meantime.
    w.Exec(QStringLiteral("UPDATE TT_TASKS SET TASK_CREATOR = TASK_MANAGER;"));
    w.AddDescribed("TT_TICKETS",
        {"TICKET_DBCMT_ID", "TICKET_CREATED_TIMESTAMP_UTC", "TICKET_UPDATED_TIMESTAMP_UTC", "TICKET_MANAGER",
            "TICKET_CLOSER"});
    w.Index("TT_TICKETS",
        {"TICKET_CREATED_TIMESTAMP_UTC", "TICKET_UPDATED_TIMESTAMP_UTC", "TICKET_MANAGER", "TICKET_CLOSER"});
    // As with the tasks, the ticket's owner stands in for a manager that older rows never
    // recorded, on all tickets, open or closed.
    w.Exec(QStringLiteral("UPDATE TT_TICKETS SET TICKET_MANAGER = TICKET_OWNER;"));
    // Only closed tickets can have a closer; open ones keep the value the new column was created
    // with.
    w.Exec(QStringLiteral("UPDATE TT_TICKETS SET TICKET_CLOSER = TICKET_OWNER WHERE TICKET_CLOSED <> 0;"));
    w.AddDescribed("ORG_LINK_CLIENT_USER", {"DBCMT_ID"});
    w.AddDescribed("ORG_LINK_USER_USER", {"DBCMT_ID"});
    w.AddDescribed("ORG_LINK_TYPES", {"DBCMT_ID"});
    w.AddDescribed("CF_TEMPLATES", {"CFT_DBCMT_ID", "CFT_CREATED_TIMESTAMP_UTC", "CFT_UPDATED_TIMESTAMP_UTC"});
    w.Index("CF_TEMPLATES", {"CFT_CREATED_TIMESTAMP_UTC", "CFT_UPDATED_TIMESTAMP_UTC"});
    w.AddDescribed(
        "CF_INSTANCES", {"CFI_DELETED", "CFI_DBCMT_ID", "CFI_CREATED_TIMESTAMP_UTC", "CFI_UPDATED_TIMESTAMP_UTC"});
    w.Index("CF_INSTANCES", {"CFI_CREATED_TIMESTAMP_UTC", "CFI_UPDATED_TIMESTAMP_UTC"});
    w.AddDescribed("TT_CUSTOMERS", {"CUSTOMER_DBCMT_ID"});
    for (const char *table : {"TT_ACTIONS", "TT_BILLING_CATEGORIES", "TT_EXCEPTION_CATEGORIES", "TT_EXCEPTION_TYPES",
             "TT_EXCEPTIONS", "TT_GUI_REPORTS", "GL_ACCOUNTS"})
        w.Track(table);
    // This column is added between the two loops and must stay ahead of the second one, which
    // begins by tracking TT_CATEGORIES.
    w.AddDescribed("TT_CATEGORIES", {"CATEGORY_DBCMT_ID"});
    for (const char *table : {"TT_CATEGORIES", "TT_NOTES", "TT_TICKET_TYPES", "TT_TASK_TYPES", "TT_TASKS", "TT_TICKETS",
             "ORG_LINK_CLIENT_USER", "ORG_LINK_USER_USER", "ORG_LINK_TYPES", "CF_TEMPLATES", "CF_INSTANCES",
             "TT_CUSTOMERS"})
        w.Track(table);
}

} // namespace

// Handles exactly one version per call, so the caller has to go through the versions in rising
// order; later steps rely on tables, columns and indexes left by earlier ones. Columns are mostly
// taken from the schema description by name. Where a column had another type at the time of its
// step, as in steps 173 and 181, it is spelled out instead.
void BuildSteps170To1005(TSQL_Core &framework, TStepWriter &w, int version)
{
    const bool mssql = w.MSSQL();
    switch (version) {
    case 170:
        MigrateInvoices(framework);
        break;
    case 171:
        // Step 171 only adds indexes; it changes no columns and no rows.
        w.Index("TT_EXCEPTIONS", {"EX_CLEARED"});
        w.Index("TT_TICKETS",
            {"TICKET_DELETED", "TICKET_RECURRENCY_TYPE", "TICKET_AUTODEADLINE_TYPE", "TICKET_PERIOD_TYPE",
                "TICKET_PARENT_ID", "TICKET_RECURRENT_SEQN", "TICKET_RECURRENT_PREV", "TICKET_RECURRENT_NEXT",
                "TICKET_RECURRENT_BASE", "TICKET_DUEBY"});
        // CO_ID of this table is renamed in step 192, so it is an old column here and needs the
        // separate call. The CO_ID of GL_PAYMENTS further down keeps its name and goes through the
        // ordinary one.
        w.IndexOnOldColumn("TT_TICKETS", "CO_ID");
        w.Index("TT_TICKETS", {"TICKET_CLOSED"});
        w.Index("TT_TASKS", {"TASK_DUEPERIOD", "TASK_ACTIVE"});
        w.IndexOnOldColumn("TT_TASKS", "CO_ID");
        w.Index("TT_TASKS", {"TASK_CLOSER"});
        w.Index("TT_INTERRUPTS",
            {"INT_ENABLED", "INT_SOURCE_THIS_ONLY", "INT_SOURCE_MASTER_ONLY", "INT_SOURCE_SLAVE_ONLY", "CUSTOMER_ID",
                "ET_ID", "TASK_TYPE_ID", "EXPIRATION_YEAR", "INT_DELETED"});
        w.Index("TT_EXCEPTION_TYPES", {"ET_INTERNAL", "ET_SORT", "ET_DELETED"});
        w.Index("TT_EXCEPTION_CATEGORIES", {"EC_DELETED"});
        w.Index("TT_CUSTOMERS",
            {"PRIMARY_CUSTOMER_ID", "CUSTOMER_PROSPECT", "CUSTOMER_ACTIVE", "CUSTOMER_UPDATED_TIMESTAMP_UTC",
                "CUSTOMER_CREATED_TIMESTAMP_UTC"});
        w.Index("TT_WORK_TIME",
            {"WT_ENTITY_TYPE", "WT_BILLING_STATUS", "WT_CREATED_TIMESTAMP_UTC", "WT_BEGIN_TIMESTAMP_UTC",
                "WT_END_TIMESTAMP_UTC", "WT_OWNER", "CUSTOMER_ID", "TASK_ID", "TASK_TYPE_ID", "TICKET_ID",
                "TICKET_TYPE_ID", "DOC_ID", "I_ID", "II_ID", "WT_DELETED"});
        w.Index("GL_INVOICES2",
            {"INVOICE_CURRENCY_ID", "INVOICE_TYPE", "INVOICE_STATUS", "INVOICE_CREATED_TIMESTAMP_UTC",
                "INVOICE_UPDATED_TIMESTAMP_UTC", "INVOICE_DELETED", "INVOICE_PAID"});
        w.Index("GL_PAYMENTS",
            {"P_DATE", "CO_ID", "P_CURRENCY_ID", "P_TYPE_ID", "P_NET_PAYMENT", "P_SERVICE_CHARGES", "P_GROSS_PAYMENT",
                "P_STATUS", "P_DEPOSIT", "P_REFUND", "P_UNDER_PAYMENT", "P_WRITE_OFF", "P_DELETED",
                "P_CREATED_TIMESTAMP_UTC", "P_UPDATED_TIMESTAMP_UTC"});
        w.Index("GL_DEPOSITS",
            {"DEPOSIT_AMOUNT", "DEPOSIT_PAID", "DEPOSIT_CURRENCY_ID", "DEPOSIT_DELETED",
                "DEPOSIT_CREATED_TIMESTAMP_UTC", "DEPOSIT_UPDATED_TIMESTAMP_UTC"});
        w.Index("EE_EMAILS", {"EE_TICKET_ID", "EE_TASK_ID"});
        break;
    case 172:
        w.CreateTable("ORG_LINK_TYPES");
        CreateLinkTableWithGuids(w, "ORG_LINK_USER_USER");
        w.Index("ORG_LINK_USER_USER", {"IS_DELETED", "LINK_TYPE_ID", "VALIDITY_FROM_DATE", "VALIDITY_TO_DATE"});
        // SeedRows takes no table name, so it is called once the new tables of a step exist; steps
        // 180 and 182 do the same.
        w.SeedRows();
        break;
    case 173:
        // This step gives work time rows a duration in minutes and a date of their own. A row from
        // 09:00 to 10:30 gets a WT_DURATION of 90. The new columns are added first because the
        // updates below write to them.
        w.AlterDescribed("TT_WORK_TIME", {"WT_BEGIN_TIMESTAMP_UTC", "WT_END_TIMESTAMP_UTC"});
        // 32-bit until step 182 widens it.
        w.Add("TT_WORK_TIME",
            {Column("WT_BILLING_CATEGORY", Integer, 0, NotNull, "0"),
                TStepWriter::Described("TT_WORK_TIME", "WT_DURATION"),
                TStepWriter::Described("TT_WORK_TIME", "WT_DATE")});
        w.Index("TT_WORK_TIME", {"WT_BILLING_CATEGORY", "WT_DURATION", "WT_DATE"});
        w.Index("TT_DOCS", {"DOC_SIZE"});
        // Rows without times keep the defaults: the date may not be null.
        w.Exec(mssql ? QStringLiteral("UPDATE TT_WORK_TIME SET WT_DURATION = DATEDIFF(mi, WT_BEGIN_TIMESTAMP_UTC, "
                                      "WT_END_TIMESTAMP_UTC) WHERE (WT_BEGIN_TIMESTAMP_UTC IS NOT NULL) AND "
                                      "(WT_END_TIMESTAMP_UTC IS NOT NULL);")
                     : QStringLiteral("UPDATE TT_WORK_TIME SET WT_DURATION = TIMESTAMPDIFF(MINUTE, "
                                      "WT_BEGIN_TIMESTAMP_UTC, WT_END_TIMESTAMP_UTC) WHERE (WT_BEGIN_TIMESTAMP_UTC IS "
                                      "NOT NULL) AND (WT_END_TIMESTAMP_UTC IS NOT NULL);"));
        // The date is taken from the UTC begin time without a shift to local time, so work begun
        // at 23:30 in a zone five hours behind UTC falls on the next day.
        w.Exec(QStringLiteral(
            "UPDATE TT_WORK_TIME SET WT_DATE = WT_BEGIN_TIMESTAMP_UTC WHERE WT_BEGIN_TIMESTAMP_UTC IS NOT NULL;"));
        break;
    case 174:
        w.AddDescribed("TT_TASKS", {"TASK_COMPLETED_TIMESTAMP_UTC"});
        w.Index("TT_TASKS", {"TASK_COMPLETED_TIMESTAMP_UTC"});
        w.AddDescribed("TT_TICKETS", {"TICKET_COMPLETED_TIMESTAMP_UTC"});
        w.Index("TT_TICKETS", {"TICKET_COMPLETED_TIMESTAMP_UTC"});
        // No completion time was kept before this step, so the time of the last update serves as
        // the nearest known value. It is stored in server time and needs converting. Tasks not
        // completed are left alone.
        w.Exec(QStringLiteral("UPDATE TT_TASKS SET TASK_COMPLETED_TIMESTAMP_UTC = %1 WHERE TASK_COMPLETED <> 0;")
                   .arg(ServerTimeToUtc(w, QStringLiteral("TASK_UPDATED"))));
        // Tickets follow the same rule as tasks, with TICKET_CLOSED as the flag that marks them
        // complete.
        w.Exec(QStringLiteral("UPDATE TT_TICKETS SET TICKET_COMPLETED_TIMESTAMP_UTC = %1 WHERE TICKET_CLOSED <> 0;")
                   .arg(ServerTimeToUtc(w, QStringLiteral("TICKET_UPDATED"))));
        break;
    case 175:
        w.CreateTable("TT_GUI_REPORTS");
        w.Index("TT_GUI_REPORTS", {"REPORT_DELETED", "USER_ID", "REPORT_FORM_NAME"});
        break;
    case 176:
        w.AddDescribed("TT_USERS", {"USER_FILE_ASSOCIATIONS"});
        w.AddDescribed("GL_PAYMENTS",
            {"P_QUICKBOOKS_LIST_ID", "P_QUICKBOOKS_SYNC_STATUS", "P_QUICKBOOKS_SYNC_DIRECTION",
                "P_QUICKBOOKS_SYNC_TIMESTAMP_UTC"});
        // The notes table and the NOTE_ID column of the actions must both exist before
        // DocumentsToNotes runs, as it writes to both.
        w.CreateTable("TT_NOTES");
        w.AddDescribed("TT_ACTIONS", {"NOTE_ID"});
        w.Index("TT_ACTIONS", {"NOTE_ID"});
        DocumentsToNotes(w);
        break;
    case 177:
        w.AddDescribed("TT_GUI_REPORTS", {"REPORT_VERSION"});
        break;
    case 178:
        w.CreateTable("EE_SEND_EMAIL_ACCOUNTS");
        w.AddDescribed("TT_EMAIL_TEMPLATES", {"EMT_SEND_EMAIL_ACCOUNT_ID"});
        w.AddDescribed("TT_EMAILS_OUTGOING", {"EMAIL_TEMPLATE_ID", "EMAIL_ACCOUNT_RECORD"});
        // Removes rows whose task no longer exists. While TT_TASKS holds any rows, a null TASK_ID
        // is not deleted: the IN test then gives unknown, and NOT leaves it unknown.
        w.Exec(QStringLiteral("DELETE FROM TT_EXCEPTIONS WHERE NOT (TASK_ID IN (SELECT TASK_ID FROM TT_TASKS));"));
        // Only the system template is renamed; a user's own template of the same name keeps it. A
        // second run finds no row with the old name and changes nothing.
        w.Exec(QStringLiteral("UPDATE TT_EMAIL_TEMPLATES SET EMT_NAME='ProblemEmailTemplate' WHERE "
                              "(EMT_NAME='ExceptionEmailTemplate') AND (EMT_SYSTEM<>0);"));
        break;
    case 179:
        w.AddDescribed("TT_CUSTOMERS", {"REFERRAL_I_ID", "REFERRAL_II_ID"});
        w.Index("TT_CUSTOMERS", {"REFERRAL_I_ID", "REFERRAL_II_ID"});
        // The role update that follows sets a bit and leaves the others: a mask of 16 becomes 48,
        // 17 becomes 49, and 48 stays 48, so repeating it does no harm.
        w.AddDescribed("TT_WORK_TIME", {"WT_BILLING_DESCRIPTION"});
        // Billing (16) brings work time (32) with it.
        w.Exec(QStringLiteral(
            "UPDATE TT_USERS SET USER_ROLE_MASK = USER_ROLE_MASK | 32 WHERE (USER_ROLE_MASK & 16) <> 0;"));
        break;
    case 180:
        // The client link table starts out with the ID and GUID indexes only. Its validity, type
        // and deletion indexes, which the user link table got in step 172, follow in step 197.
        CreateLinkTableWithGuids(w, "ORG_LINK_CLIENT_USER");
        w.SeedRows();
        break;
    case 181:
        // 32-bit until step 182 widens it.
        w.Add("GL_ACCOUNTS", {Column("A_BILLING_CATEGORY", Integer, 0, NotNull, "0")});
        w.AddDescribed("TT_WORK_TIME", {"A_ID", "WT_BUDGETED_RATE"});
        w.Index("GL_ACCOUNTS", {"A_BILLING_CATEGORY"});
        w.Index("TT_WORK_TIME", {"A_ID", "WT_BUDGETED_RATE"});
        break;
    case 182:
        // The categories are created and seeded before the two columns that go by them are
        // widened.
        w.CreateTable("TT_BILLING_CATEGORIES");
        w.SeedRows();
        // The index name is passed in full because it leaves out the column's own prefix: the
        // column is WT_BILLING_CATEGORY, the index ends in BILLING_CATEGORY. The same holds for
        // A_BILLING_CATEGORY in the next call.
        WidenBillingCategory(w, "TT_WORK_TIME", "WT_BILLING_CATEGORY", "IDX_TT_WORK_TIME_BILLING_CATEGORY");
        WidenBillingCategory(w, "GL_ACCOUNTS", "A_BILLING_CATEGORY", "IDX_GL_ACCOUNTS_BILLING_CATEGORY");
        break;
    case 183:
        w.AddDescribed("TT_TASK_TYPES",
            {"TASK_TYPE_IS_EMAIL_ON_COMPLETE", "TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT",
                "TASK_TYPE_EMAIL_ON_COMPLETE_BODY", "TASK_TYPE_EMAIL_ON_COMPLETE_BODY_RTF"});
        break;
    case 184:
        w.CreateTable("GL_INVOICE_TEMPLATES");
        w.Index("GL_INVOICE_TEMPLATES", {"CO_ID", "IT_DELETED"});
        break;
    case 185:
        w.AddDescribed("GL_INVOICES2", {"INVOICE_NUMBER", "INVOICE_FOR"});
        break;
    case 186:
        // Runs as a step of its own after step 185 has added INVOICE_NUMBER.
        NumberInvoices(framework);
        break;
    case 187:
        w.AddDescribed("TT_TICKET_TYPES",
            {"TICKET_TYPE_IS_EMAIL_ON_COMPLETE", "TICKET_TYPE_EMAIL_ON_COMPLETE_SUBJECT",
                "TICKET_TYPE_EMAIL_ON_COMPLETE_BODY", "TICKET_TYPE_EMAIL_ON_COMPLETE_BODY_RTF"});
        break;
    case 188:
        w.AddDescribed("GL_PAYMENTS", {"P_APPLIED_DEPOSIT_ID", "P_APPLIED_DEPOSIT_AMOUNT"});
        w.Index("GL_PAYMENTS", {"P_APPLIED_DEPOSIT_ID", "P_APPLIED_DEPOSIT_AMOUNT"});
        // A rename keeps the values already stored, which dropping and adding the column would
        // not. The old name is plain text, while the new one comes with its whole description.
        w.Rename("GL_DEPOSITS", "DEPOSIT_INVOICES", TStepWriter::Described("GL_DEPOSITS", "DEPOSIT_PAYMENTS"));
        w.AddDescribed("GL_DEPOSITS",
            {"INVOICE_ID", "DEPOSIT_REFUND_AMOUNT", "DEPOSIT_WRITE_OFF_AMOUNT", "DEPOSIT_MERGED_AMOUNT",
                "DEPOSIT_MERGED_DEPOSIT_ID", "DEPOSIT_COMMENTS", "DEPOSIT_COMMENTS_RTF"});
        w.Index("GL_DEPOSITS", {"INVOICE_ID", "DEPOSIT_MERGED_DEPOSIT_ID"});
        w.AddDescribed("GL_DEPOSITS",
            {"DEPOSIT_QUICKBOOKS_LIST_ID", "DEPOSIT_QUICKBOOKS_SYNC_STATUS", "DEPOSIT_QUICKBOOKS_SYNC_DIRECTION",
                "DEPOSIT_QUICKBOOKS_SYNC_TIMESTAMP_UTC"});
        w.AddDescribed("TT_ACTIONS", {"WT_ID"});
        w.Index("TT_ACTIONS", {"WT_ID"});
        break;
    case 189:
        w.CreateTable("TT_DOCUSIGN_TEMPLATES");
        w.Index("TT_DOCUSIGN_TEMPLATES",
            {"DST_TEMPLATE_ID", "DST_TEMPLATE_CREATED_TIMESTAMP_UTC", "DST_TEMPLATE_UPDATED_TIMESTAMP_UTC",
                "DST_USER_ID", "DST_TEMPLATE_ENABLED", "DST_TEMPLATE_IS_DEFAULT", "DST_TEMPLATE_DELETED"});
        w.AddDescribed("TT_DOCS",
            {"DOC_DOCUSIGN_PUBLISHED", "DOC_DOCUSIGN_USER_ID", "DOC_DOCUSIGN_TEMPLATE_ID", "DOC_DOCUSIGN_SIGNED",
                "DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC", "DOC_DOCUSIGN_SIGNED_BODY", "DOC_DOCUSIGN_SIGNED_TOKEN"});
        w.Index("TT_DOCS",
            {"DOC_DOCUSIGN_PUBLISHED", "DOC_DOCUSIGN_USER_ID", "DOC_DOCUSIGN_SIGNED",
                "DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC"});
        w.AddDescribed("TT_USERS",
            {"USER_DOCUSIGN_INTEGRATOR_KEY", "USER_DOCUSIGN_PRIVATE_KEY", "USER_DOCUSIGN_USER_GUID",
                "USER_DOCUSIGN_ENABLED"});
        break;
    case 190:
        // The old table goes together with its rows; nothing is carried over to DBCMT. DBCMT is
        // created before the first Track call of these steps, further down in this one.
        w.B.SQL_DropTable(QStringLiteral("DBC_TRANSACTIONS"));
        w.CreateTable("DBCMT");
        w.Index("DBCMT", {"DBCMT_TIMESTAMP_UTC"});
        w.CreateTable("CAL_EVENTS");
        w.Index("CAL_EVENTS",
            {"CE_ID", "CE_CREATED_TIMESTAMP_UTC", "CE_UPDATED_TIMESTAMP_UTC", "CE_EVENT_TYPE", "CE_START_TIME",
                "CE_FINISH_TIME", "CE_CUSTOMER_ID", "CE_USER_ID", "CE_BOOKED_VIA", "CE_DELETED",
                "CE_ORI_UPDATED_TIME_UTC", "CE_ORI_CREATED_TIME_UTC", "CAL_ID", "CA_ID"});
        // The DBCMT_ID column has to be present before Track is called; the two calendar tables
        // below follow the same order.
        w.AddDescribed("CAL_EVENTS", {"CE_DBCMT_ID"});
        w.Track("CAL_EVENTS");
        w.CreateTable("CAL_SYNC_LOG");
        w.Index("CAL_SYNC_LOG",
            {"CSL_LAST_SYNCED_UTC", "CSL_LAST_SYNCED_ERROR", "CSL_LAST_SYNCED_CODE", "CAL_ID", "CA_ID"});
        w.AddDescribed("CAL_ACCOUNTS", {"CA_CALENDAR_COLORS", "CA_EVENT_COLORS", "CA_DBCMT_ID"});
        w.Track("CAL_ACCOUNTS");
        w.AddDescribed("CAL_CALENDARS",
            {"CAL_DISPLAY_NAME", "CAL_DISPLAY_COLOR", "CAL_COLOR", "CAL_USER_ID", "CAL_OFFICE_ID", "CAL_READ_ONLY",
                "CAL_DBCMT_ID"});
        w.Track("CAL_CALENDARS");
        break;
    case 191:
        w.AddDescribed("TT_USERS", {"USER_DBCMT_ID"});
        w.Track("TT_USERS");
        break;
    case 192:
        // The index is dropped before the rename because SQL Server would otherwise keep it on the
        // renamed column under its old name. Step 193 builds the replacement under the new column
        // name, so the column has no such index between the two steps.
        w.DropIndex("TT_CUSTOMERS", "IDX_TT_CUSTOMERS_CO_ID");
        w.Rename("TT_CUSTOMERS", "CO_ID", TStepWriter::Described("TT_CUSTOMERS", "CUSTOMER_SERVICED_BY_OFFICE_ID"));
        w.DropIndex("TT_TASKS", "IDX_TT_TASKS_CO_ID");
        w.Rename("TT_TASKS", "CO_ID", TStepWriter::Described("TT_TASKS", "TASK_SERVICED_BY_OFFICE_ID"));
        w.DropIndex("TT_TICKETS", "IDX_TT_TICKETS_CO_ID");
        w.Rename("TT_TICKETS", "CO_ID", TStepWriter::Described("TT_TICKETS", "TICKET_SERVICED_BY_OFFICE_ID"));
        break;
    case 193:
        w.Index("TT_CUSTOMERS", {"CUSTOMER_SERVICED_BY_OFFICE_ID"});
        w.Index("TT_TASKS", {"TASK_SERVICED_BY_OFFICE_ID"});
        w.Index("TT_TICKETS", {"TICKET_SERVICED_BY_OFFICE_ID"});
        w.AddDescribed("TT_DOCS",
            {"DOC_RIGHTSIGNATURE_PUBLISHED", "DOC_RIGHTSIGNATURE_SIGNED", "DOC_RIGHTSIGNATURE_USER_ID",
                "DOC_RIGHTSIGNATURE_TEMPLATE_ID", "DOC_RIGHTSIGNATURE_SIGNED_TIMESTAMP_UTC",
                "DOC_RIGHTSIGNATURE_SIGNED_BODY", "DOC_RIGHTSIGNATURE_SIGNED_TOKEN"});
        w.Index("TT_DOCS",
            {"DOC_RIGHTSIGNATURE_PUBLISHED", "DOC_RIGHTSIGNATURE_SIGNED", "DOC_RIGHTSIGNATURE_SIGNED_TIMESTAMP_UTC"});
        w.CreateTable("TT_RIGHTSIGNATURE_TEMPLATES");
        w.Index("TT_RIGHTSIGNATURE_TEMPLATES",
            {"RST_TEMPLATE_ID", "RST_TEMPLATE_CREATED_TIMESTAMP_UTC", "RST_TEMPLATE_UPDATED_TIMESTAMP_UTC",
                "RST_USER_ID", "RST_TEMPLATE_ENABLED", "RST_TEMPLATE_IS_DEFAULT", "RST_TEMPLATE_DELETED"});
        w.AddDescribed("TT_USERS",
            {"USER_RIGHTSIGNATURE_CLIENT_ID", "USER_RIGHTSIGNATURE_CLIENT_SECRET",
                "USER_RIGHTSIGNATURE_PRIVATE_API_TOKEN", "USER_RIGHTSIGNATURE_ENABLED"});
        break;
    case 194:
        w.AddDescribed("TT_EMAILS_OUTGOING",
            {"EMAIL_SENT_DATETIME_UTC", "EMAIL_SCHEDULED_DATETIME_UTC", "EMAIL_ERROR_DATETIME_UTC", "EMAIL_CC",
                "EMAIL_BCC", "EMAIL_IN_REPLY_TO", "EMAIL_SEND_EMAIL_ACCOUNT_ID", "EMAIL_ATTACHMENTS", "EMAIL_SIZE",
                "EMAIL_ZIPPED_SIZE", "EMAIL_CREATED_TIMESTAMP_UTC", "EMAIL_UPDATED_TIMESTAMP_UTC", "EMAIL_DBCMT_ID"});
        // The list also covers columns that this step does not add, such as EMAIL_SENT_DATETIME
        // and EMAIL_SCHEDULED_DATETIME, which must already be in the table.
        w.Index("TT_EMAILS_OUTGOING",
            {"EMAIL_SENT_DATETIME", "EMAIL_SENT_DATETIME_UTC", "EMAIL_SEND_EMAIL_ACCOUNT_ID", "EMAIL_SENT_BY_USER_ID",
                "EMAIL_SCHEDULED_DATETIME", "EMAIL_SCHEDULED_DATETIME_UTC", "EMAIL_CREATED_TIMESTAMP_UTC",
                "EMAIL_UPDATED_TIMESTAMP_UTC"});
        w.AddDescribed("EE_EMAILS", {"EE_CREATED_TIMESTAMP_UTC", "EE_UPDATED_TIMESTAMP_UTC"});
        w.Index("EE_EMAILS", {"EE_CREATED_TIMESTAMP_UTC", "EE_UPDATED_TIMESTAMP_UTC"});
        // Emails already stored have no creation or update time, so both take the time of their
        // synchronisation. This runs before EE_EMAILS is tracked, so the mass update comes ahead
        // of any change logging on the table.
        w.Exec(QStringLiteral("UPDATE EE_EMAILS SET EE_CREATED_TIMESTAMP_UTC = EE_MESSAGE_SYNC_TIMESTAMP_UTC, "
                              "EE_UPDATED_TIMESTAMP_UTC = EE_MESSAGE_SYNC_TIMESTAMP_UTC;"));
        w.Track("TT_EMAILS_OUTGOING");
        w.AddDescribed("EE_EMAILS", {"EE_DBCMT_ID"});
        w.Track("EE_EMAILS");
        break;
    case 195:
        w.AddDescribed("TT_DOCS", {"DOC_NTFS_ID", "DOC_DBCMT_ID"});
        w.AddDescribed("TT_DOCUSIGN_TEMPLATES", {"DST_DBCMT_ID"});
        w.AddDescribed("TT_RIGHTSIGNATURE_TEMPLATES", {"RST_DBCMT_ID"});
        w.Track("TT_DOCS");
        w.Track("TT_DOCUSIGN_TEMPLATES");
        w.Track("TT_RIGHTSIGNATURE_TEMPLATES");
        break;
    case 196:
        Step196(w);
        break;
    case 197:
        // Undoes the GUID part of CreateLinkTableWithGuids for both tables. The index names are
        // the ones that function leads to, for example IDX_ORG_LINK_CLIENT_USER_ORG_ENTITY1_GUID.
        for (const char *table : {"ORG_LINK_USER_USER", "ORG_LINK_CLIENT_USER"}) {
            const QString name = QString::fromLatin1(table);
            for (const QString &index : {QStringLiteral("UIDX_%1_GUID"), QStringLiteral("IDX_%1_ORG_ENTITY1_GUID"),
                     QStringLiteral("IDX_%1_ORG_ENTITY2_GUID")})
                w.B.SQL_DropIndex(name, index.arg(name));
            // The indexes had to go first, since SQL Server refuses to drop a column that an index
            // still uses. The ID columns stay and carry the links alone from here on.
            w.Drop(table, {"GUID", "ORG_ENTITY1_GUID", "ORG_ENTITY2_GUID"});
        }
        // The client table catches up with the indexes the user table has had since step 172; for
        // the user table only the two timestamp indexes are new.
        w.Index("ORG_LINK_CLIENT_USER",
            {"VALIDITY_FROM_DATE", "VALIDITY_TO_DATE", "CREATED_TIMESTAMP_UTC", "UPDATED_TIMESTAMP_UTC", "IS_DELETED",
                "LINK_TYPE_ID"});
        w.Index("ORG_LINK_USER_USER", {"CREATED_TIMESTAMP_UTC", "UPDATED_TIMESTAMP_UTC"});
        break;
    case 198:
        w.AddDescribed("EE_SYNC_EMAIL_ACCOUNTS",
            {"EA_DBCMT_ID", "EA_ACCOUNT_CREATED_TIMESTAMP_UTC", "EA_ACCOUNT_UPDATED_TIMESTAMP_UTC"});
        w.Index("EE_SYNC_EMAIL_ACCOUNTS", {"EA_ACCOUNT_CREATED_TIMESTAMP_UTC", "EA_ACCOUNT_UPDATED_TIMESTAMP_UTC"});
        w.Track("EE_SYNC_EMAIL_ACCOUNTS");
        break;
    case 199:
        w.AddDescribed("EE_SEND_EMAIL_ACCOUNTS",
            {"SEA_DBCMT_ID", "SEA_ACCOUNT_CREATED_TIMESTAMP_UTC", "SEA_ACCOUNT_UPDATED_TIMESTAMP_UTC"});
        w.Index("EE_SEND_EMAIL_ACCOUNTS", {"SEA_ACCOUNT_CREATED_TIMESTAMP_UTC", "SEA_ACCOUNT_UPDATED_TIMESTAMP_UTC"});
        w.Track("EE_SEND_EMAIL_ACCOUNTS");
        break;
    case 200:
        w.AddDescribed("GL_INVOICES2", {"INVOICE_DBCMT_ID"});
        w.Track("GL_INVOICES2");
        w.AddDescribed("GL_PAYMENTS", {"P_DBCMT_ID"});
        w.Track("GL_PAYMENTS");
        w.AddDescribed("GL_DEPOSITS", {"DEPOSIT_DBCMT_ID"});
        w.Track("GL_DEPOSITS");
        w.AddDescribed("TT_WORK_TIME", {"WT_DBCMT_ID"});
        w.Track("TT_WORK_TIME");
        w.AddDescribed("GL_INVOICE_TEMPLATES", {"IT_DBCMT_ID", "IT_CREATED_TIMESTAMP_UTC", "IT_UPDATED_TIMESTAMP_UTC"});
        w.Index("GL_INVOICE_TEMPLATES", {"IT_CREATED_TIMESTAMP_UTC", "IT_UPDATED_TIMESTAMP_UTC"});
        // These columns are added ahead of the Track call for GL_INVOICE_TEMPLATES below, so
        // tracking starts on the table's full set of columns for this step.
        w.AddDescribed("GL_INVOICE_TEMPLATES", {"IT_IS_DEFAULT", "IT_PARENT_ID"});
        w.AddDescribed("GL_INVOICES2", {"INVOICE_TEMPLATE_ID", "INVOICE_PAYMENT_LINK"});
        w.Index("GL_INVOICES2", {"INVOICE_TEMPLATE_ID"});
        w.Track("GL_INVOICE_TEMPLATES");
        // TT_ACTIONS gains a reference column for the newly tracked table, with an index of its
        // own. Steps 201 and 203 do the same for the tables they start to track.
        w.AddDescribed("TT_ACTIONS", {"INVOICE_TEMPLATE_ID"});
        w.Index("TT_ACTIONS", {"INVOICE_TEMPLATE_ID"});
        break;
    case 201:
        w.AddDescribed(
            "TT_RETURN_TYPES", {"RT_DELETED", "RT_DBCMT_ID", "RT_CREATED_TIMESTAMP_UTC", "RT_UPDATED_TIMESTAMP_UTC"});
        w.Index("TT_RETURN_TYPES", {"RT_CREATED_TIMESTAMP_UTC", "RT_UPDATED_TIMESTAMP_UTC", "RT_DELETED"});
        w.Track("TT_RETURN_TYPES");
        w.AddDescribed("TT_SERVICES_PROVIDED", {"SP_DBCMT_ID", "SP_CREATED_TIMESTAMP_UTC", "SP_UPDATED_TIMESTAMP_UTC"});
        w.Index("TT_SERVICES_PROVIDED", {"SP_CREATED_TIMESTAMP_UTC", "SP_UPDATED_TIMESTAMP_UTC"});
        w.Track("TT_SERVICES_PROVIDED");
        w.AddDescribed("TT_ACTIONS", {"RETURN_TYPE_ID", "SERVICES_PROVIDED_ID"});
        w.Index("TT_ACTIONS", {"RETURN_TYPE_ID", "SERVICES_PROVIDED_ID"});
        break;
    case 202:
        // These references belong to the two email account tables that steps 198 and 199 began to
        // track.
        w.AddDescribed("TT_ACTIONS", {"SEND_EMAIL_ACCOUNT_ID", "SYNC_EMAIL_ACCOUNT_ID"});
        w.Index("TT_ACTIONS", {"SEND_EMAIL_ACCOUNT_ID", "SYNC_EMAIL_ACCOUNT_ID"});
        break;
    case 203:
        w.AddDescribed("TT_EMAIL_TEMPLATES",
            {"EMT_PARENT_ID", "EMT_DBCMT_ID", "EMT_CREATED_TIMESTAMP_UTC", "EMT_UPDATED_TIMESTAMP_UTC"});
        w.Index("TT_EMAIL_TEMPLATES", {"EMT_PARENT_ID", "EMT_CREATED_TIMESTAMP_UTC", "EMT_UPDATED_TIMESTAMP_UTC"});
        w.Track("TT_EMAIL_TEMPLATES");
        w.AddDescribed("TT_ACTIONS", {"EMAIL_TEMPLATE_ID"});
        w.Index("TT_ACTIONS", {"EMAIL_TEMPLATE_ID"});
        break;
    case 204:
        w.AddDescribed("TT_COMPANIES", {"CO_DBCMT_ID", "CO_CREATED_TIMESTAMP_UTC", "CO_UPDATED_TIMESTAMP_UTC"});
        w.Index("TT_COMPANIES", {"CO_CREATED_TIMESTAMP_UTC", "CO_UPDATED_TIMESTAMP_UTC"});
        w.Track("TT_COMPANIES");
        break;
    case 205:
        w.AddDescribed("ORG_LINK_TYPES", {"LINK_TYPE_DESCRIPTION_RTF"});
        w.AddDescribed("TT_ACTIONS", {"ORG_ENTITY_LINK_TYPE_ID"});
        w.Index("TT_ACTIONS", {"ORG_ENTITY_LINK_TYPE_ID"});
        break;
    // Held for databases beyond the program's version; the runner never reaches them.
    case 206:
        w.AddDescribed("GL_INVOICES2", {"INVOICE_PUBLISHED"});
        w.AddDescribed("GL_PAYMENTS", {"P_PUBLISHED"});
        w.Index("GL_INVOICES2", {"INVOICE_PUBLISHED"});
        w.Index("GL_PAYMENTS", {"P_PUBLISHED"});
        break;
    case 1001:
        // These tables are created with their GUID columns as described, unlike the two link
        // tables of steps 172 and 180, whose GUID columns were added by hand and later dropped.
        for (const char *table : {"ORG_CLIENTS", "ORG_CONTACT_URLS", "ORG_EMAILS", "ORG_PHONES", "ORG_ADDRESSES",
                 "ORG_PERSONS", "ORG_COMPANIES", "ORG_LINK_CLIENT_COMPANY", "ORG_LINK_CLIENT_PERSON",
                 "ORG_LINK_PERSON_PERSON", "ORG_LINK_COMPANY_PERSON", "ORG_LINK_COMPANY_COMPANY"})
            w.CreateTable(table); // with the described indexes, the unique GUID ones included
        break;
    case 1002:
        // Trips come before locations, whose TRIP_ID and TRIP_GUID columns point back to them.
        w.CreateTable("GEO_PERSON_TRIPS");
        w.Index("GEO_PERSON_TRIPS",
            {"TRIP_GUID", "ORG_PERSON_ID", "ORG_PERSON_GUID", "TRIP_DEPART_DATE", "TRIP_ARRIVE_DATE"});
        w.CreateTable("GEO_PERSON_LOCATIONS");
        w.Index("GEO_PERSON_LOCATIONS",
            {"LOCATION_GUID", "LOCATION_DATE", "TRIP_ID", "TRIP_GUID", "ORG_PERSON_ID", "ORG_PERSON_GUID"});
        break;
    case 1003:
        w.CreateTable("CF_CHECKLISTS");
        w.AddDescribed("CF_TEMPLATES", {"CFT_CHECKLIST_ID"});
        break;
    case 1004:
        w.AddDescribed("TT_CUSTOMERS", {"REFERRAL_COMMENTS_RTF"});
        break;
    case 1005:
        w.AddDescribed("TT_USERS",
            {"USER_DISABLE_ACCESS_CLIENTS", "USER_DISABLE_ACCESS_DOCUMENTS", "USER_DISABLE_ACCESS_EMAILS",
                "USER_DISABLE_ACCESS_TICKETS_AND_TASKS"});
        break;
    default:
        // Versions below 170, the gap from 207 to 1000 and anything above 1005 end here. Throwing
        // keeps a version without a step from passing silently as if its changes had been made.
        throw Exception(QStringLiteral("Upgrade step %1 is not available in this build.").arg(version));
    }
}

} // namespace bcv::upgradesteps
