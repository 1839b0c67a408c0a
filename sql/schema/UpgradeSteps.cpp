// The step routine and the upgrade steps 2 to 99 (the later ones are in UpgradeSteps100.cpp and
// UpgradeSteps170.cpp). Each step is written for both dialects: the
// schema changes through the builder's guarded operations, columns and tables with the definitions
// of the schema description (so that a database upgraded to a version matches one created at it),
// the step's own statements in the form each server needs. Seed rows are inserted only where they
// are missing, so that a step whose script ran in part can run again.
#include "sql/schema/ClassDBC_FactoryUpgradeHelper.h"

#include "sql/schema/UpgradeStepWriter.h"

namespace bcv {

namespace upgradesteps {

namespace {

// Problems whose task, template, project or trigger is gone or done are cleared.
void ClearSettledProblems(TStepWriter &w)
{
    // Steps 74 and 77 both run this. The inner join leaves alone a problem that has no task. The
    // left joins keep problems whose template, project or trigger row is missing; such a side
    // yields NULL, and NULL <> 0 is not true, so a missing row never clears a problem by itself.
    // The first condition takes only problems not yet cleared, NULL counting as not cleared, so
    // another run changes nothing that is already settled.
    w.JoinUpdate("TT_EXCEPTIONS", "E", QStringLiteral("E.EX_CLEARED = 1"),
        QStringLiteral("INNER JOIN TT_TASKS T ON T.TASK_ID = E.TASK_ID "
                       "LEFT JOIN TT_TASK_TYPES TT ON TT.TASK_TYPE_ID = T.TASK_TYPE_ID "
                       "LEFT JOIN TT_TICKET_TYPES PT ON PT.TICKET_TYPE_ID = TT.TICKET_TYPE_ID "
                       "LEFT JOIN TT_TICKETS P ON P.TICKET_ID = T.TICKET_ID "
                       "LEFT JOIN TT_INTERRUPTS I ON I.INT_ID = E.INT_ID"),
        QStringLiteral("((E.EX_CLEARED IS NULL) OR (E.EX_CLEARED = 0)) AND ((TT.TASK_TYPE_DELETED <> 0) OR "
                       "(PT.TICKET_TYPE_DELETED <> 0) OR (T.TASK_COMPLETED <> 0) OR (P.TICKET_CLOSED <> 0) OR "
                       "(I.INT_DELETED <> 0))"));
}

} // namespace

// Writes the statements of exactly one version: no case falls through into the next version's
// work, and a version without a case writes nothing. The steps build on one another, since a
// column added in one is filled, altered, renamed or dropped in a later one, so a change to one
// case has to be checked against the later cases that name the same column.
void BuildSteps2To99(TStepWriter &w, int version)
{
    const bool mssql = w.MSSQL();
    switch (version) {
    case 2:
        // The described column supplies both the new name and, for MySQL, the full definition that
        // a rename there has to restate. Described throws if the description does not hold the
        // column, so a misspelt name stops the building of the script instead of reaching the
        // server.
        w.Rename("TT_USERS", "USER_REQUIRE_ADMIN_TO_COMPLETE_TASKS",
            TStepWriter::Described("TT_USERS", "DISABLE_TICKETS_TASKS_COMPLETION"));
        break;
    case 4:
        // SeedRows passes the writer's own version to the seed data, so this same call in steps
        // 40, 41 or 55 asks for the rows of those versions, not for these again.
        w.SeedRows();
        break;
    case 5:
        // Only CATEGORY_HIDDEN is taken from the description. The other two are spelled out
        // because step 48 drops USE_DEFAULT_EMAIL_TEMPLATE and renames CATEGORY_EMAIL_TEMPLATE to
        // CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE.
        w.Add("TT_CATEGORIES",
            {TStepWriter::Described("TT_CATEGORIES", "CATEGORY_HIDDEN"), Column("USE_DEFAULT_EMAIL_TEMPLATE", Bit),
                Column("CATEGORY_EMAIL_TEMPLATE", NText)});
        break;
    case 6:
        // No WHERE clause: the rows that existed before step 5 all get a value, and running the
        // step again sets the same values over whatever is there.
        w.Exec(QStringLiteral("UPDATE TT_CATEGORIES SET CATEGORY_HIDDEN = 0;"));
        w.Exec(QStringLiteral("UPDATE TT_CATEGORIES SET USE_DEFAULT_EMAIL_TEMPLATE = 1;"));
        break;
    case 7:
        w.AddDescribed("TT_INTERRUPTS", {"EXPIRATION_YEAR"});
        break;
    case 8:
        w.Exec(QStringLiteral("UPDATE TT_INTERRUPTS SET EXPIRATION_YEAR = 9999;"));
        break;
    case 9:
        w.Add("TT_CUSTOMERS", {Column("CUSTOMER_CODE", Text, 100)});
        break;
    case 10:
        w.AddDescribed("TT_EMAILS", {"EMAIL_ERROR"});
        break;
    case 11:
        w.Add("TT_CUSTOMERS",
            {Column("CUSTOMER_LANGUAGE", Text, 200), TStepWriter::Described("TT_CUSTOMERS", "CUSTOMER_TAX_YEAR_END")});
        break;
    case 12:
        w.AddDescribed("TT_TASK_TYPES", {"TASK_TYPE_DELETED"});
        break;
    case 13:
        w.Exec(QStringLiteral("UPDATE TT_TASK_TYPES SET TASK_TYPE_DELETED = 0;"));
        break;
    case 14:
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_DELETED"});
        break;
    case 15:
        w.Exec(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_DELETED = 0;"));
        break;
    case 16:
        w.AddDescribed("TT_INTERRUPTS", {"INT_DELETED"});
        break;
    case 17:
        w.Exec(QStringLiteral("UPDATE TT_INTERRUPTS SET INT_DELETED = 0;"));
        break;
    case 18:
        w.AddDescribed("TT_EXCEPTION_TYPES", {"ET_DELETED"});
        break;
    case 19:
        w.Exec(QStringLiteral("UPDATE TT_EXCEPTION_TYPES SET ET_DELETED = 0;"));
        break;
    case 20:
        w.AddDescribed("TT_EXCEPTION_CATEGORIES", {"EC_DELETED"});
        break;
    case 21:
        w.Exec(QStringLiteral("UPDATE TT_EXCEPTION_CATEGORIES SET EC_DELETED = 0;"));
        break;
    case 22:
        w.AddDescribed("TT_COMPANIES",
            {"CO_PHONE1", "CO_PHONE2", "CO_FAX", "CO_EMAIL", "CO_WEBSITE", "CO_ADDRESS_LINE1", "CO_ADDRESS_LINE2",
                "CO_ADDRESS_LINE3", "CO_ADDRESS_CITY", "CO_ADDRESS_STATE", "CO_ADDRESS_ZIP", "CO_ADDRESS_COUNTRY",
                "CO_DELETED"});
        break;
    case 23:
        w.Exec(QStringLiteral("UPDATE TT_COMPANIES SET CO_DELETED = 0;"));
        break;
    case 24:
        // A deleted project template takes its task templates with it. Task templates already
        // marked are left out, and NULL is tested on its own because a comparison with 0 would not
        // match it.
        w.JoinUpdate("TT_TASK_TYPES", "T", QStringLiteral("T.TASK_TYPE_DELETED = 1"),
            QStringLiteral("INNER JOIN TT_TICKET_TYPES P ON P.TICKET_TYPE_ID = T.TICKET_TYPE_ID"),
            QStringLiteral(
                "(P.TICKET_TYPE_DELETED <> 0) AND ((T.TASK_TYPE_DELETED IS NULL) OR (T.TASK_TYPE_DELETED = 0))"));
        break;
    case 25:
        // Any other non-zero value is brought down to 1 while the columns still have their old
        // type: 5 becomes 1, while 0 and NULL stay as they are. This has to come before the
        // AlterDescribed below, which changes the columns to their described form.
        w.Exec(QStringLiteral("UPDATE TT_CUSTOMERS SET CUSTOMER_TP_EMAIL_LIST = 1 WHERE CUSTOMER_TP_EMAIL_LIST <> 0;"));
        w.Exec(QStringLiteral("UPDATE TT_CUSTOMERS SET CUSTOMER_SP_EMAIL_LIST = 1 WHERE CUSTOMER_SP_EMAIL_LIST <> 0;"));
        w.DropDefaultConstraint("TT_CUSTOMERS", "DF_TT_CUSTOMERS_CUSTOMER_TP_EMAIL_LIST");
        w.DropDefaultConstraint("TT_CUSTOMERS", "DF_TT_CUSTOMERS_CUSTOMER_SP_EMAIL_LIST");
        w.AlterDescribed("TT_CUSTOMERS", {"CUSTOMER_TP_EMAIL_LIST", "CUSTOMER_SP_EMAIL_LIST"});
        break;
    case 26:
        // The column starts without a NOT NULL so that it can be added to a table with rows. Step
        // 27 fills it, step 34 fills rows that have come in without a value since, and step 35
        // makes it required.
        w.Add("EE_EMAILS", {Column("EE_ATTACHMENTS", Bit)});
        break;
    case 27:
        w.Exec(QStringLiteral("UPDATE EE_EMAILS SET EE_ATTACHMENTS = 0;"));
        break;
    case 28:
        w.Add("TT_USERS", {Column("USER_SUBSCRIBE_NOTIFICATIONS", Bit)});
        break;
    case 29:
        w.Exec(QStringLiteral("UPDATE TT_USERS SET USER_SUBSCRIBE_NOTIFICATIONS = 1;"));
        break;
    case 30:
        // These rich text columns, and the one step 36 adds to TT_CATEGORIES, are text only until
        // step 37, which replaces each with a binary column of the same name. A column added here
        // needs its pair in the list there too.
        w.Add("TT_CUSTOMERS", {Column("CUSTOMER_NOTES_RTF", NText)});
        w.Add("TT_EXCEPTION_TYPES", {Column("ET_INFO_RTF", NText)});
        w.Add("TT_EXCEPTIONS", {Column("EX_INFO_RTF", NText)});
        w.Add("TT_EMAILS", {Column("EMAIL_BODY_RTF", NText)});
        w.Add("TT_TASK_TYPES", {Column("TASK_TYPE_INSTRUCTIONS_RTF", NText)});
        w.Add("TT_TASKS", {Column("TASK_INFO_RTF", NText)});
        w.Add("TT_TICKET_INSTRUCTIONS", {Column("TT_TASK_INSTRUCTIONS_RTF", NText)});
        w.Add("TT_TICKET_TYPES", {Column("TICKET_TYPE_INSTRUCTIONS_RTF", NText)});
        w.Add("TT_TICKETS", {Column("TICKET_INFO_RTF", NText)});
        break;
    case 31:
        // Both with defaults for the existing users; SQL Server names the constraints, which step 47 drops.
        if (mssql)
            w.B.SQL_AddTableColumns(QStringLiteral("TT_USERS"),
                {QStringLiteral("[USER_USABILITY] int NOT NULL CONSTRAINT [DF_TT_USERS_USER_USABILITY] DEFAULT ((57))"),
                    QStringLiteral("[USER_SKIN] nvarchar(100) NOT NULL CONSTRAINT [DF_TT_USERS_USER_SKIN] DEFAULT "
                                   "(N'Whiteprint')")});
        else
            w.B.SQL_AddTableColumns(QStringLiteral("TT_USERS"),
                {QStringLiteral("`USER_USABILITY` int NOT NULL DEFAULT 57"),
                    QStringLiteral("`USER_SKIN` varchar(100) NOT NULL DEFAULT 'Whiteprint'")});
        break;
    case 32:
        // The table is created in its form at version 32. Steps 87 and 88 add LT_VERSION and
        // LT_TYPE to it, so nothing between here and there may rely on those two columns.
        w.CreateTable("TT_GUI_LAYOUTS");
        break;
    case 33:
        // One column is created under the name EE_MAIL_ZIPED_SIZE although the description calls
        // it EE_MAIL_ZIPPED_SIZE. Renamed keeps the described type and nullability, changes the
        // name and clears the separate MySQL name, so both dialects get the name given here.
        w.Add("EE_EMAILS",
            {TStepWriter::Described("EE_EMAILS", "EE_BODY_TXT"), TStepWriter::Described("EE_EMAILS", "EE_BODY_ZIPPED"),
                TStepWriter::Described("EE_EMAILS", "EE_MAILBOX_ID"),
                TStepWriter::Described("EE_EMAILS", "EE_MAIL_READ"),
                TStepWriter::Described("EE_EMAILS", "EE_MAIL_FLAGS"),
                Renamed(TStepWriter::Described("EE_EMAILS", "EE_MAIL_ZIPPED_SIZE"), "EE_MAIL_ZIPED_SIZE"),
                TStepWriter::Described("EE_EMAILS", "EE_MAIL_SIZE"),
                TStepWriter::Described("EE_EMAILS", "EE_TICKET_ID"), TStepWriter::Described("EE_EMAILS", "EE_TASK_ID"),
                TStepWriter::Described("EE_EMAILS", "EE_EXCEPTION_ID")});
        break;
    case 34:
        // Step 27 could fill only the rows present at that time, and the column still allowed NULL
        // afterwards. Rows that have arrived since must have a value before step 35 forbids NULL.
        w.Exec(QStringLiteral("UPDATE EE_EMAILS SET EE_ATTACHMENTS = 0 WHERE EE_ATTACHMENTS IS NULL;"));
        break;
    case 35:
        // SQL Server's ALTER COLUMN cannot set a default, so the default is added as a constraint
        // of its own, and only if no object of that name exists, which lets the step run twice. On
        // MySQL the MODIFY COLUMN that Alter writes carries nullability and default together.
        if (mssql) {
            w.Exec(QStringLiteral("ALTER TABLE [EE_EMAILS] ALTER COLUMN [EE_ATTACHMENTS] bit NOT NULL;"));
            w.Exec(QStringLiteral("IF (OBJECT_ID(N'DF_EE_EMAILS_EE_ATTACHMENTS') IS NULL) ALTER TABLE [EE_EMAILS] ADD "
                                  "CONSTRAINT [DF_EE_EMAILS_EE_ATTACHMENTS] DEFAULT ((0)) FOR [EE_ATTACHMENTS];"));
        } else {
            w.AlterDescribed("EE_EMAILS", {"EE_ATTACHMENTS"});
            // Written for MySQL only; the SQL Server branch leaves this column in the form step 28
            // gave it. Step 29 has set a value in the users that existed then.
            w.AlterDescribed("TT_USERS", {"USER_SUBSCRIBE_NOTIFICATIONS"});
        }
        break;
    case 36:
        w.Add("TT_CATEGORIES", {Column("CATEGORY_EMAIL_TEMPLATE_RTF", NText)});
        break;
    case 37: {
        // The rich texts become binary: dropped and added again.
        static const char *const kRichTexts[][2] = {
            {"TT_CUSTOMERS", "CUSTOMER_NOTES_RTF"},
            {"TT_EXCEPTION_TYPES", "ET_INFO_RTF"},
            {"TT_EXCEPTIONS", "EX_INFO_RTF"},
            {"TT_EMAILS", "EMAIL_BODY_RTF"},
            {"TT_TASK_TYPES", "TASK_TYPE_INSTRUCTIONS_RTF"},
            {"TT_TASKS", "TASK_INFO_RTF"},
            {"TT_TICKET_INSTRUCTIONS", "TT_TASK_INSTRUCTIONS_RTF"},
            {"TT_TICKET_TYPES", "TICKET_TYPE_INSTRUCTIONS_RTF"},
            {"TT_TICKETS", "TICKET_INFO_RTF"},
            {"TT_CATEGORIES", "CATEGORY_EMAIL_TEMPLATE_RTF"},
        };
        // The old contents are not converted: whatever the text columns held goes with them. The
        // drops are all written before the first add, because a column cannot be added while one
        // of the same name is still in the table.
        for (const auto &column : kRichTexts)
            w.Drop(column[0], {column[1]});
        // The name comes from the same list as the drop and the type is given here, so the binary
        // columns start empty and allow NULL.
        for (const auto &column : kRichTexts)
            w.Add(column[0], {Column(column[1], Blob)});
        break;
    }
    case 38:
        // Until now TICKET_TYPE_EMAIL_ON_CREATE held the body of the mail. Renaming it first keeps
        // the text and frees the name, which the next call uses for a new column that says whether
        // a mail is sent. In the other order the name would still be taken.
        w.Rename("TT_TICKET_TYPES", "TICKET_TYPE_EMAIL_ON_CREATE",
            TStepWriter::Described("TT_TICKET_TYPES", "TICKET_TYPE_EMAIL_ON_CREATE_BODY"));
        w.AddDescribed("TT_TICKET_TYPES",
            {"TICKET_TYPE_EMAIL_ON_CREATE", "TICKET_TYPE_EMAIL_ON_CREATE_BODY_RTF",
                "TICKET_TYPE_EMAIL_ON_CREATE_SUBJECT"});
        // Templates that had a body keep sending their mail: a row whose text moved to the body
        // column gets 1, and a row with NULL there is not touched.
        w.Exec(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_EMAIL_ON_CREATE = 1 WHERE "
                              "TICKET_TYPE_EMAIL_ON_CREATE_BODY IS NOT NULL;"));
        break;
    case 39:
        w.CreateTable("TT_RETURN_TYPES");
        w.CreateTable("TT_COMPANY_SETTINGS");
        break;
    case 40:
        w.SeedRows();
        break;
    case 41:
        w.SeedRows();
        // An empty return type is stored as NULL from here on, so that no value has a single form.
        // Rows with a real value do not match.
        w.Exec(QStringLiteral("UPDATE TT_CUSTOMERS SET CUSTOMER_RETURN_TYPE = NULL WHERE CUSTOMER_RETURN_TYPE = '';"));
        break;
    case 42:
    case 46:
        // The procedure text is asked for with the step's version, so the two steps share this
        // call and can still give different bodies. On SQL Server it becomes an ALTER and needs
        // the procedure to exist already; on MySQL the old one is dropped if present and created
        // again, between DELIMITER lines because the body holds semicolons of its own.
        w.ReplaceTicketStatusProcedure();
        break;
    case 43:
        w.CreateTable("TT_EMAILS_OUTGOING");
        break;
    case 44:
        w.AddDescribed("TT_CUSTOMERS", {"CUSTOMER_SERVICED_BY_USER_ID"});
        break;
    case 45:
        w.CreateTable("TT_EMAIL_TEMPLATES");
        break;
    case 47:
        // These are the two constraints step 31 named when it added the columns. On MySQL the
        // calls write nothing, and the AlterDescribed below restates the default along with the
        // rest of the definition.
        w.DropDefaultConstraint("TT_USERS", "DF_TT_USERS_USER_SKIN");
        w.DropDefaultConstraint("TT_USERS", "DF_TT_USERS_USER_USABILITY");
        w.AlterDescribed("TT_USERS", {"USER_SKIN", "USER_USABILITY"});
        break;
    case 48: {
        w.AddDescribed("TT_CATEGORIES", {"CATEGORY_ASSIGN_DOC_TO_CUSTOMER"});
        // Each pair is the old name and then the new one. The new name is looked up in the
        // description, so it must be spelled as there.
        static const char *const kRenames[][2] = {
            {"CATEGORY_AUTOPUBLISH", "CUSTOMER_AUTOPUBLISH"},
            {"CATEGORY_CUSTOMERNOTIFY", "CUSTOMER_AUTOPUBLISHNOTIFY"},
            {"CATEGORY_EMAIL_TEMPLATE", "CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE"},
            {"CATEGORY_EMAIL_TEMPLATE_RTF", "CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF"},
        };
        for (const auto &rename : kRenames) {
            // Renamed with nulls allowed; the flags become not null on MySQL below, once filled.
            TSchemaColumn column = TStepWriter::Described("TT_CATEGORIES", rename[1]);
            column.Null = TSchemaNull::Nullable;
            // On MySQL the rename also applies the definition it is given. With the described NOT
            // NULL, rows that still hold NULL would be in its way, hence the copy with nulls
            // allowed.
            w.Rename("TT_CATEGORIES", rename[0], column);
        }
        w.AddDescribed("TT_CATEGORIES",
            {"CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_SUBJECT", "CUSTOMER_AUTOSEND_AS_ATTACHMENT",
                "CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE", "CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE_RTF",
                "CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_SUBJECT"});
        // Step 5 added this column and step 6 set it. The description no longer supplies it, so
        // after this line no step may refer to it.
        w.Drop("TT_CATEGORIES", {"USE_DEFAULT_EMAIL_TEMPLATE"});
        if (!mssql) {
            // Rows without a value read as off.
            w.Exec(QStringLiteral(
                "UPDATE TT_CATEGORIES SET CUSTOMER_AUTOPUBLISH = 0 WHERE CUSTOMER_AUTOPUBLISH IS NULL;"));
            w.Exec(QStringLiteral(
                "UPDATE TT_CATEGORIES SET CUSTOMER_AUTOPUBLISHNOTIFY = 0 WHERE CUSTOMER_AUTOPUBLISHNOTIFY IS NULL;"));
            // The flags are filled by the two updates above, so they can take their described
            // form. The two template columns are listed as well because the rename loop overrode
            // the nullability of all four, and this puts back what the description says.
            w.AlterDescribed("TT_CATEGORIES",
                {"CUSTOMER_AUTOPUBLISH", "CUSTOMER_AUTOPUBLISHNOTIFY", "CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE",
                    "CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF"});
        }
        break;
    }
    case 49:
        w.AddDescribed("TT_USERS",
            {"USER_TITLE", "USER_WORK_PHONE", "USER_CELL_PHONE", "USER_HOME_PHONE", "USER_OTHER_PHONE", "USER_FAX",
                "USER_ADDRESS_LINE1", "USER_ADDRESS_LINE2", "USER_ADDRESS_LINE3", "USER_ADDRESS_CITY",
                "USER_ADDRESS_STATE", "USER_ADDRESS_ZIP", "USER_ADDRESS_COUNTRY"});
        break;
    case 50:
        w.AddDescribed("TT_EMAIL_TEMPLATES", {"EMT_EMAIL_MASK"});
        break;
    case 51:
        w.AddDescribed("TT_DOCS", {"DOC_TYPE"});
        break;
    case 52:
        // A new GUID each time the script is built; a database that has one keeps it.
        w.Setting("DatabaseGUID", TSQL_Core::NewGuid());
        break;
    case 53:
        w.AddDescribed("TT_TASK_TYPES", {"TASK_TYPE_DISABLED"});
        w.AddDescribed("TT_CATEGORIES", {"CATEGORY_DELETED"});
        w.AddDescribed("TT_TICKETS", {"TICKET_MONTH", "TICKET_QUARTER"});
        w.AddDescribed("GL_INVOICE_ITEMS", {"II_MONTH", "II_QUARTER"});
        break;
    case 54: {
        // The table is renamed only while the old name exists and the new one does not. When the
        // step runs again after the rename, the guard is not met and the work goes on with the
        // columns.
        w.B.SQL_Guarded(
            {{TDBC_FactoryUpgradeScriptBuilder::goTable, true, QStringLiteral("TT_CUSTOMER_EMAILS"), {}},
                {TDBC_FactoryUpgradeScriptBuilder::goTable, false, QStringLiteral("TT_CUSTOMER_ASSOCIATES"), {}}},
            {mssql ? QStringLiteral("EXEC SP_RENAME 'TT_CUSTOMER_EMAILS', 'TT_CUSTOMER_ASSOCIATES';")
                   : QStringLiteral("RENAME TABLE `TT_CUSTOMER_EMAILS` TO `TT_CUSTOMER_ASSOCIATES`;")});
        const TSchemaColumn id = TStepWriter::Described("TT_CUSTOMER_ASSOCIATES", "ASSOC_ID");
        // The identity keeps its auto-increment on MySQL: the associates are inserted without an id.
        w.B.SQL_RenameColumn(QStringLiteral("TT_CUSTOMER_ASSOCIATES"), QStringLiteral("E_ID"),
            QStringLiteral("ASSOC_ID"), QStringLiteral("bigint NOT NULL AUTO_INCREMENT"));
        // A rename on SQL Server changes only the name, so the Alter below is what sets the length
        // of 256 there. On MySQL the rename restates the definition already, and the Alter repeats
        // the same form.
        w.Rename("TT_CUSTOMER_ASSOCIATES", "E_EMAIL", Column("ASSOC_EMAIL", Text, 256));
        w.Alter("TT_CUSTOMER_ASSOCIATES", {Column("ASSOC_EMAIL", Text, 256)});
        // The lengths given through this helper are those of this version; step 72 later alters
        // the same columns to their described form. Columns that go through the other helper take
        // the described form at once.
        const auto text = [](const char *name, int length) { return Column(name, Text, length); };
        const auto described = [](const char *name) { return TStepWriter::Described("TT_CUSTOMER_ASSOCIATES", name); };
        // The definitions are collected in order and added by one call. ASSOC_SSN4 has to be a
        // fixed-length text in each dialect, so it is written out by hand between the two loops,
        // which keeps its place among the columns.
        QStringList definitions;
        for (const TSchemaColumn &column : {text("ASSOC_NAME", 200), text("ASSOC_ENTITY_TYPE", 200),
                 text("ASSOC_LAST_NAME", 200), text("ASSOC_FIRST_NAME", 200), text("ASSOC_WORK_PHONE", 50),
                 text("ASSOC_CELL_PHONE", 50), text("ASSOC_HOME_PHONE", 50), text("ASSOC_OTHER_PHONE", 50),
                 text("ASSOC_FAX", 50), described("ASSOC_BIRTH_DATE")})
            definitions << ColumnDefinition(w.D, column);
        definitions << (mssql ? QStringLiteral("[ASSOC_SSN4] nchar(4) NULL")
                              : QStringLiteral("`ASSOC_SSN4` char(4) NULL"));
        for (const TSchemaColumn &column : {described("ASSOC_MAIL_LIST"), described("ASSOC_EMAIL_LIST"),
                 text("ASSOC_MIDDLE_NAME", 200), text("ASSOC_PREFIX", 50), text("ASSOC_SUFFIX", 50),
                 text("ASSOC_POSITION", 200), text("ASSOC_ADDRESS_LINE1", 200), text("ASSOC_ADDRESS_LINE2", 200),
                 text("ASSOC_ADDRESS_LINE3", 200), text("ASSOC_ADDRESS_CITY", 200), text("ASSOC_ADDRESS_STATE", 50),
                 text("ASSOC_ADDRESS_ZIP", 16), text("ASSOC_ADDRESS_COUNTRY", 200), text("ASSOC_LANGUAGE", 200),
                 described("ASSOC_NOTES"), described("ASSOC_NOTES_RTF"), described("ASSOC_DELETED")})
            definitions << ColumnDefinition(w.D, column);
        w.B.SQL_AddTableColumns(QStringLiteral("TT_CUSTOMER_ASSOCIATES"), definitions);
        // On MySQL the identity is restated once more, this time with the definition from the
        // description in place of the plain one used during the rename.
        if (!mssql)
            w.Exec(QStringLiteral("ALTER TABLE `TT_CUSTOMER_ASSOCIATES` MODIFY COLUMN %1;")
                       .arg(ColumnDefinition(w.D, id)));
        break;
    }
    case 55:
        w.CreateTable("TT_SERVICES_PROVIDED");
        w.AddDescribed("TT_CUSTOMERS", {"CUSTOMER_SERVICES_PROVIDED"});
        // The empty text matters for step 56, which appends to this column: on both servers NULL
        // joined with a text gives NULL, so a client left at NULL would lose the added service.
        // Only clients with one of the two flags set are prepared, the same ones step 56 appends
        // to.
        w.Exec(
            QStringLiteral("UPDATE TT_CUSTOMERS SET CUSTOMER_SERVICES_PROVIDED = '' WHERE (CUSTOMER_SALES_TAX <> 0) OR "
                           "(CUSTOMER_RETAIL <> 0);"));
        w.SeedRows();
        // The session column gets a length of 100 for now. Step 72 changes its type, and step 88
        // brings it to its described form.
        w.Add("TT_CUSTOMERS",
            {TStepWriter::Described("TT_CUSTOMERS", "CUSTOMER_XLS_IMPORT_TIMESTAMP"),
                Column("CUSTOMER_XLS_IMPORT_SESSION_GUID", Text, 100)});
        break;
    case 56: {
        // The two old flags become services of the clients; a missing service changes nothing. Guarded,
        // because the flags go at the end of the step.
        QStringList statements;
        // Appends the tag of one service to the clients that have the flag set. If 'Walk-in
        // Services' has SP_ID 7 and 'Sales Tax' has 12, a client with both flags goes from '' to
        // '<7>' and then to '<7><12>'. If the service has no row, the tag stays NULL and the
        // update matches no client.
        const auto tagClients = [&](const char *service, const char *flag) {
            // The tag is set back to NULL before each lookup because a SELECT that finds no row
            // leaves the variable as it was. Without this, a missing second service would hand out
            // the tag of the first.
            if (mssql)
                statements << QStringLiteral("SET @SP_TAG = NULL;")
                           << QStringLiteral("SELECT @SP_TAG = '<' + CAST(SP_ID AS nvarchar(3)) + '>' FROM "
                                             "TT_SERVICES_PROVIDED WHERE SP_NAME = '%1';")
                                  .arg(QLatin1String(service))
                           << QStringLiteral(
                                  "UPDATE TT_CUSTOMERS SET CUSTOMER_SERVICES_PROVIDED = "
                                  "CUSTOMER_SERVICES_PROVIDED + @SP_TAG WHERE (%1 <> 0) AND (@SP_TAG IS NOT NULL);")
                                  .arg(QLatin1String(flag));
            else
                statements << QStringLiteral("SET @SP_TAG = NULL;")
                           << QStringLiteral("SELECT CONCAT('<', SP_ID, '>') INTO @SP_TAG FROM TT_SERVICES_PROVIDED "
                                             "WHERE SP_NAME = '%1' LIMIT 1;")
                                  .arg(QLatin1String(service))
                           << QStringLiteral(
                                  "UPDATE TT_CUSTOMERS SET CUSTOMER_SERVICES_PROVIDED = "
                                  "CONCAT(CUSTOMER_SERVICES_PROVIDED, @SP_TAG) WHERE (%1 <> 0) AND (@SP_TAG IS "
                                  "NOT NULL);")
                                  .arg(QLatin1String(flag));
        };
        // Declared once, ahead of both calls, since a SQL Server variable cannot be declared twice
        // in one batch. Five characters are enough for the two brackets and the at most three
        // digits the cast allows, as in '<999>'. A MySQL user variable needs no declaration.
        if (mssql)
            statements << QStringLiteral("DECLARE @SP_TAG nvarchar(5);");
        tagClients("Walk-in Services", "CUSTOMER_RETAIL");
        tagClients("Sales Tax", "CUSTOMER_SALES_TAX");
        // The check looks at CUSTOMER_RETAIL alone, which leaves the table in the same Drop as
        // CUSTOMER_SALES_TAX below. Once the flags are gone the whole block is skipped, so the
        // tags are not appended a second time and no statement names a column that no longer
        // exists.
        w.B.SQL_Guarded({{TDBC_FactoryUpgradeScriptBuilder::goColumn, true, QStringLiteral("TT_CUSTOMERS"),
                            QStringLiteral("CUSTOMER_RETAIL")}},
            statements);
        w.DropDefaultConstraint("TT_CUSTOMERS", "DF_TT_CUSTOMERS_CUSTOMER_RETAIL");
        w.Drop("TT_CUSTOMERS", {"CUSTOMER_SALES_TAX", "CUSTOMER_RETAIL"});
        break;
    }
    case 57:
        w.Add("TT_CUSTOMERS", {Column("CUSTOMER_NEIGHBORHOOD", Text, 200)});
        break;
    case 58:
        w.AddDescribed("TT_DOCS", {"DOC_IMPORT_SESSION_GUID"});
        break;
    case 59:
        w.Add("TT_CUSTOMERS", {Column("CUSTOMER_QUICKBOOKS_LIST_ID", Text, 100)});
        break;
    case 60:
        // Seed rows are inserted only where they are missing, so an existing account would keep
        // its old values. Deleting the accounts of type 11 first lets the seed data put them in
        // anew. Step 93 does the same for the accounts of the other types.
        w.Exec(QStringLiteral("DELETE FROM GL_ACCOUNTS WHERE A_TYPE = 11;"));
        w.SeedRows();
        break;
    case 61:
        w.AlterDescribed("GL_INVOICE_ITEMS", {"II_COMMENTS"});
        break;
    case 62:
        w.AddDescribed("GL_ACCOUNTS", {"A_QUICKBOOKS_LIST_ID"});
        w.AddDescribed("GL_INVOICES", {"I_QUICKBOOKS_LIST_ID"});
        break;
    case 63:
        w.CreateTable("RADAR_EVENTS");
        // Both columns replace their described forms for this version only. Step 68 alters CO_ID
        // and step 82 alters IBEACON_UUID to what the description says, so a change to either has
        // to fit those steps too.
        w.CreateTable("RADAR_IBEACONS", {Column("CO_ID", Integer), Column("IBEACON_UUID", Text, 100)});
        w.CreateTable("RADAR_USER_LOCATIONS");
        break;
    case 64:
        w.AddDescribed("TT_USERS", {"USER_IPHONE_UUID"});
        w.AddDescribed("TT_COMPANIES", {"CO_LATITUDE", "CO_LONGITUDE", "CO_LOCATION_TYPE", "CO_LOCATION_CODE"});
        w.Add("TT_TASKS", {Column("CO_ID", Largeint)});
        w.Add("TT_TICKETS", {Column("CO_ID", Largeint)});
        w.Add("TT_CUSTOMERS",
            {TStepWriter::Described("TT_CUSTOMERS", "CUSTOMER_URL"), Column("CUSTOMER_TP_TWITTER", Text, 200),
                Column("CUSTOMER_TP_FACEBOOK", Text, 200), Column("CUSTOMER_TP_LINKEDIN", Text, 200)});
        w.DeleteLayouts({"TfraDashBoardTasksFrame.BarManager", "TfrmTicketsViewTasks.BarManager"});
        break;
    case 65:
        w.CreateTable("RADAR_SCRIPTS");
        break;
    case 66:
        w.AddDescribed("GL_INVOICES", {"I_DELETED"});
        w.AddDescribed("GL_INVOICE_ITEMS", {"II_DELETED"});
        w.AddDescribed("TT_CUSTOMER_ASSOCIATES", {"ASSOC_URL"});
        w.AddDescribed("TT_CUSTOMERS", {"CUSTOMER_SP_TWITTER", "CUSTOMER_SP_FACEBOOK", "CUSTOMER_SP_LINKEDIN"});
        break;
    case 67:
        w.AddDescribed("RADAR_SCRIPTS", {"SCRIPT_LAST_EXECUTE_BEGIN_TIME"});
        break;
    case 68:
        w.AlterDescribed("RADAR_IBEACONS", {"CO_ID"});
        // The begin time was a number on MySQL until step 78 made it a date and time.
        w.CreateTable("RADAR_SCRIPTS_HISTORY", {Column("SH_BEGIN_TIMESTAMP", mssql ? DateTime : Largeint)});
        break;
    case 69:
        w.AddDescribed("GL_ACCOUNTS", {"A_DELETED"});
        w.AddDescribed("GL_INVOICES", {"I_TYPE"});
        break;
    case 70:
        w.AddDescribed("RADAR_SCRIPTS", {"SCRIPT_MACHINE_ID"});
        w.SeedRows();
        break;
    case 71:
        w.AddDescribed("TT_EMAIL_TEMPLATES", {"EMT_DELETED"});
        w.AddDescribed("TT_USERS", {"USER_PRIMARY_ACCOUNT_HOLDER", "USER_COMPANY_ID"});
        break;
    case 72: {
        // The indexes go before the columns are altered, since SQL Server refuses type changes to
        // a column that an index uses. This step does not create them again.
        for (const char *index :
            {"IX_TT_CUSTOMERS", "IX_TT_CUSTOMERS_1", "IX_TT_CUSTOMERS_2", "IX_TT_CUSTOMERS_3", "IX_TT_CUSTOMERS_6"})
            w.DropIndex("TT_CUSTOMERS", index);
        QList<TSchemaColumn> customers;
        for (const char *name :
            {"CUSTOMER_NAME", "CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_LAST_NAME", "CUSTOMER_SP_FIRST_NAME",
                "CUSTOMER_SP_LAST_NAME", "CUSTOMER_TP_SSN4", "CUSTOMER_SP_SSN4", "CUSTOMER_TP_WORK_PHONE",
                "CUSTOMER_TP_CELL_PHONE", "CUSTOMER_TP_HOME_PHONE", "CUSTOMER_TP_OTHER_PHONE", "CUSTOMER_SP_WORK_PHONE",
                "CUSTOMER_SP_CELL_PHONE", "CUSTOMER_SP_HOME_PHONE", "CUSTOMER_SP_OTHER_PHONE", "CUSTOMER_TP_FAX",
                "CUSTOMER_SP_FAX", "CUSTOMER_SP_EMAIL", "CUSTOMER_TP_EMAIL", "CUSTOMER_RETURN_TYPE",
                "CUSTOMER_TP_PREFIX", "CUSTOMER_SP_PREFIX", "CUSTOMER_TP_MIDDLE_NAME", "CUSTOMER_SP_MIDDLE_NAME",
                "CUSTOMER_TP_SUFFIX", "CUSTOMER_SP_SUFFIX", "CUSTOMER_POSITION", "CUSTOMER_ENTITY_TYPE",
                "CUSTOMER_ADDRESS_LINE1", "CUSTOMER_ADDRESS_LINE2", "CUSTOMER_ADDRESS_LINE3", "CUSTOMER_ADDRESS_CITY",
                "CUSTOMER_ADDRESS_STATE", "CUSTOMER_ADDRESS_ZIP", "CUSTOMER_ADDRESS_COUNTRY", "CUSTOMER_NOTES",
                "CUSTOMER_EIN", "CUSTOMER_FILING_STATUS", "WEB_PASSWORD", "REFERRAL_COMMENTS", "WEB_APPOINTMENT_PHONE",
                "CUSTOMER_CODE", "CUSTOMER_LANGUAGE", "CUSTOMER_NEIGHBORHOOD", "CUSTOMER_QUICKBOOKS_LIST_ID",
                "CUSTOMER_TP_TWITTER", "CUSTOMER_TP_FACEBOOK", "CUSTOMER_TP_LINKEDIN", "CUSTOMER_SP_TWITTER",
                "CUSTOMER_SP_FACEBOOK", "CUSTOMER_SP_LINKEDIN"})
            customers << TStepWriter::Described("TT_CUSTOMERS", name);
        // Step 88 gives it its lasting length.
        customers << Column("CUSTOMER_XLS_IMPORT_SESSION_GUID", WideString);
        // On MySQL all the columns go into a single ALTER TABLE statement, on SQL Server each into
        // its own. Nothing guards these statements: a second run sets the same forms again. Every
        // name in the list above must be in the description, or building the step throws.
        w.Alter("TT_CUSTOMERS", customers);
        QList<TSchemaColumn> associates;
        for (const char *name : {"ASSOC_EMAIL", "ASSOC_NAME", "ASSOC_ENTITY_TYPE", "ASSOC_LAST_NAME",
                 "ASSOC_FIRST_NAME", "ASSOC_WORK_PHONE", "ASSOC_CELL_PHONE", "ASSOC_HOME_PHONE", "ASSOC_OTHER_PHONE",
                 "ASSOC_FAX", "ASSOC_SSN4", "ASSOC_MIDDLE_NAME", "ASSOC_PREFIX", "ASSOC_SUFFIX", "ASSOC_POSITION",
                 "ASSOC_ADDRESS_LINE1", "ASSOC_ADDRESS_LINE2", "ASSOC_ADDRESS_LINE3", "ASSOC_ADDRESS_CITY",
                 "ASSOC_ADDRESS_STATE", "ASSOC_ADDRESS_ZIP", "ASSOC_ADDRESS_COUNTRY", "ASSOC_LANGUAGE"})
            associates << TStepWriter::Described("TT_CUSTOMER_ASSOCIATES", name);
        w.Alter("TT_CUSTOMER_ASSOCIATES", associates);
        break;
    }
    case 73:
        // A trigger counts as deleted when its task template or that template's project template
        // is. The left join lets the task template's own flag decide when there is no project
        // template. Step 74 tests INT_DELETED, so this has to run first for its problems to be
        // cleared.
        w.JoinUpdate("TT_INTERRUPTS", "I", QStringLiteral("I.INT_DELETED = 1"),
            QStringLiteral("INNER JOIN TT_TASK_TYPES T ON T.TASK_TYPE_ID = I.TASK_TYPE_ID "
                           "LEFT JOIN TT_TICKET_TYPES P ON P.TICKET_TYPE_ID = T.TICKET_TYPE_ID"),
            QStringLiteral("((I.INT_DELETED IS NULL) OR (I.INT_DELETED = 0)) AND ((T.TASK_TYPE_DELETED <> 0) OR "
                           "(P.TICKET_TYPE_DELETED <> 0))"));
        break;
    case 74:
        ClearSettledProblems(w);
        break;
    case 75:
        w.AddDescribed("TT_TASK_TYPES", {"TASK_TYPE_OWNER_TYPE"});
        // The task template to go to on failure is reset to 0 when it is deleted, disabled, the
        // template itself or part of another project template. For example, template 5 that names
        // 5 as its own follow-up ends with 0. The table is joined to itself, which MySQL allows in
        // an UPDATE with joins.
        w.JoinUpdate("TT_TASK_TYPES", "T", QStringLiteral("T.TASK_TYPE_ON_FAILURE = 0"),
            QStringLiteral("INNER JOIN TT_TASK_TYPES F ON F.TASK_TYPE_ID = T.TASK_TYPE_ON_FAILURE"),
            QStringLiteral(
                "(F.TASK_TYPE_DELETED <> 0) OR (F.TASK_TYPE_DISABLED <> 0) OR (F.TASK_TYPE_ID = T.TASK_TYPE_ID) "
                "OR (F.TICKET_TYPE_ID <> T.TICKET_TYPE_ID)"));
        // The same for the project template to create on closing: a deleted or disabled one is
        // reset, and so is the one the task template itself belongs to. A number that matches no
        // project template is left as it is, because of the inner join.
        w.JoinUpdate("TT_TASK_TYPES", "T", QStringLiteral("T.TASK_TYPE_CREATE_TICKET_ON_CLOSE = 0"),
            QStringLiteral("INNER JOIN TT_TICKET_TYPES P ON P.TICKET_TYPE_ID = T.TASK_TYPE_CREATE_TICKET_ON_CLOSE"),
            QStringLiteral("(P.TICKET_TYPE_DELETED <> 0) OR (P.TICKET_TYPE_DISABLED <> 0) OR "
                           "(P.TICKET_TYPE_ID = T.TICKET_TYPE_ID)"));
        break;
    case 76:
        w.AddDescribed("TT_TASKS", {"TASK_CLOSER"});
        // Fills the new column for tasks completed before it existed, from the owner of an action
        // of type 2. Completed tasks without such an action keep the value they were added with.
        // Where a task has several, the join does not determine whose owner is kept.
        w.JoinUpdate("TT_TASKS", "T", QStringLiteral("T.TASK_CLOSER = A.ACTION_OWNER"),
            QStringLiteral("INNER JOIN TT_ACTIONS A ON A.TASK_ID = T.TASK_ID"),
            QStringLiteral("(A.ACTION_TYPE = 2) AND (T.TASK_COMPLETED IS NOT NULL) AND (T.TASK_COMPLETED <> 0)"));
        break;
    case 77:
        // Applies to every project template, so the mail settings that step 38 moved and switched
        // on are emptied here, the body text included.
        w.Exec(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_CREATE_TICKET_ON_CLOSE = 0, "
                              "TICKET_TYPE_EMAIL_ON_CREATE = 0, TICKET_TYPE_EMAIL_ON_CREATE_SUBJECT = NULL, "
                              "TICKET_TYPE_EMAIL_ON_CREATE_BODY = NULL, TICKET_TYPE_EMAIL_ON_CREATE_BODY_RTF = NULL;"));
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_OWNER_TYPE"});
        // Run again after step 74 to catch what has been completed, closed or deleted since;
        // problems cleared then are not touched.
        ClearSettledProblems(w);
        break;
    case 78:
        // On MySQL the begin time was a number that is not converted, so the history is emptied
        // instead. With no rows left, the new column needs no value for old entries. SQL Server
        // goes through the same drop and add, which leaves both dialects with the described
        // column.
        w.Exec(QStringLiteral("DELETE FROM RADAR_SCRIPTS_HISTORY;"));
        w.Drop("RADAR_SCRIPTS_HISTORY", {"SH_BEGIN_TIMESTAMP"});
        w.AddDescribed("RADAR_SCRIPTS_HISTORY", {"SH_BEGIN_TIMESTAMP"});
        break;
    case 79: {
        w.AddDescribed("TT_USERS", {"USER_INITIALIZED"});
        // A change table of its time; step 190 drops it again.
        const TDBC_FactoryUpgradeScriptBuilder &b = w.B;
        // The columns are spelled out through the builder's own helpers instead of coming from the
        // description, and step 81 adds DBCT_FOREIGN_ENTITY_ID in the same way.
        w.B.SQL_CreateTable(QStringLiteral("DBC_TRANSACTIONS"), QStringLiteral("DBCT_ID"),
            {b.SQL_NotNullColumn(QStringLiteral("DBCT_TIMESTAMP"), ftDateTime),
                b.SQL_NotNullColumn(QStringLiteral("DBCT_TRANSACTION_TYPE"), ftInteger),
                b.SQL_NotNullColumn(QStringLiteral("DBCT_ENTITY_TYPE"), ftInteger),
                b.SQL_NullColumn(QStringLiteral("DBCT_ENTITY_ID"), ftLargeint),
                b.SQL_NullColumn(QStringLiteral("DBCT_USER_ID"), ftLargeint),
                b.SQL_NullColumn(QStringLiteral("DBCT_ENTITY_DATA"), ftBlob),
                b.SQL_NullColumn(QStringLiteral("DBCT_MACHINE_NAME"), ftWideString)});
        break;
    }
    case 80:
        // The subquery does not refer to the user, so all users get the same value: 1 if
        // TT_ACTIONS holds at least one row, meaning the database is already in use, and 0 if it
        // is empty.
        w.Exec(
            QStringLiteral("UPDATE TT_USERS SET USER_INITIALIZED = CASE WHEN EXISTS (SELECT 1 FROM TT_ACTIONS) THEN 1 "
                           "ELSE 0 END;"));
        break;
    case 81:
        w.B.SQL_AddTableColumns(QStringLiteral("DBC_TRANSACTIONS"),
            {w.B.SQL_NullColumn(QStringLiteral("DBCT_FOREIGN_ENTITY_ID"), ftLargeint)});
        break;
    case 82:
        w.AlterDescribed("RADAR_IBEACONS", {"IBEACON_UUID"});
        w.AddDescribed("RADAR_IBEACONS", {"IBEACON_MAJOR", "IBEACON_MINOR"});
        break;
    case 83:
        w.AddDescribed("TT_TASK_TYPES", {"TASK_TYPE_ATTACH_NOTE_ON_CLOSE"});
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_ATTACH_NOTE_ON_CLOSE"});
        w.DeleteLayouts({"TfrmEditCustomer.BarManager", "TfrmViewEmail.BarManager"});
        break;
    case 84:
        w.AddDescribed("TT_USERS", {"USER_SUFFIX"});
        break;
    case 85:
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_RECURRENCY_TYPE"});
        w.AddDescribed("TT_TICKETS",
            {"TICKET_RECURRENCY_TYPE", "TICKET_WEEK", "TICKET_RECURRENT_SEQN", "TICKET_RECURRENT_PREV",
                "TICKET_RECURRENT_NEXT", "TICKET_RECURRENT_BASE"});
        w.AddDescribed("GL_INVOICE_ITEMS", {"II_WEEK"});
        break;
    case 86:
        w.AddDescribed("TT_COMPANIES",
            {"CO_CONTACT_PERSON_PREFIX", "CO_CONTACT_PERSON_FIRST_NAME", "CO_CONTACT_PERSON_MIDDLE_NAME",
                "CO_CONTACT_PERSON_LAST_NAME", "CO_CONTACT_PERSON_SUFFIX", "CO_CONTACT_PERSON_POSITION",
                "CO_ACCESS_DETAIL"});
        w.DeleteLayouts({"TfrmTicketsEditExceptionTypes.gvExceptionTypes"});
        break;
    case 87:
        w.AddDescribed("TT_GUI_LAYOUTS", {"LT_VERSION"});
        break;
    case 88:
        w.AddDescribed("TT_GUI_LAYOUTS", {"LT_TYPE"});
        w.AlterDescribed("TT_CUSTOMERS", {"CUSTOMER_XLS_IMPORT_SESSION_GUID"});
        break;
    case 89:
        // Sorts the stored layouts by their path. One ending in '.BarManager' gets 1; one with
        // '.gv' or '.tv' in it, such as 'TfrmTicketsEditExceptionTypes.gvExceptionTypes', gets 2
        // from the next statement, as do four paths named in full because they fit neither
        // pattern. If a path matched both statements, the later one would decide.
        w.Exec(QStringLiteral("UPDATE TT_GUI_LAYOUTS SET LT_TYPE = 1 WHERE LT_PATH LIKE '%.BarManager';"));
        w.Exec(QStringLiteral("UPDATE TT_GUI_LAYOUTS SET LT_TYPE = 2 WHERE (LT_PATH LIKE '%.gv%') OR (LT_PATH LIKE "
                              "'%.tv%') OR (LT_PATH IN ('TfrmTicketsEmailCampaign.frmListCustomers', "
                              "'TfrmTicketsViewTasks.grTasksTableView1', 'TfrmGlViewInvoices.cxGridInvoicesTable', "
                              "'TfrmGlEditInvoice.cxGridInvoicesItemsTable'));"));
        break;
    case 90:
        // Depends on step 89 having run: layouts it gave 1 or 2 stay, and those still at 0 are
        // removed.
        w.Exec(QStringLiteral("DELETE FROM TT_GUI_LAYOUTS WHERE LT_TYPE = 0;"));
        break;
    case 91:
        w.AddDescribed("TT_TICKET_TYPES", {"TICKET_TYPE_REVIEW_INVOICE"});
        break;
    case 92:
        w.AlterDescribed("Settings", {"VALUE"});
        break;
    case 93:
        // The counterpart of step 60: the accounts of type 11 stay and the others are deleted, so
        // that the seed rows are inserted with their current values. An account without a type is
        // not matched by the comparison and stays too.
        w.Exec(QStringLiteral("DELETE FROM GL_ACCOUNTS WHERE A_TYPE <> 11;"));
        w.SeedRows();
        break;
    case 94:
        // The fixed-point columns under temporary names; step 97 gives them the old names.
        w.Add("GL_ACCOUNTS", {Renamed(TStepWriter::Described("GL_ACCOUNTS", "A_COST"), "A_COST_INT")});
        w.Add("GL_INVOICES", {Renamed(TStepWriter::Described("GL_INVOICES", "I_PAID"), "I_PAID_INT")});
        w.Add("GL_INVOICE_ITEMS",
            {Renamed(TStepWriter::Described("GL_INVOICE_ITEMS", "II_RATE"), "II_RATE_INT"),
                Renamed(TStepWriter::Described("GL_INVOICE_ITEMS", "II_QTY"), "II_QTY_INT")});
        w.Add("GL_TRANSACTIONS", {Renamed(TStepWriter::Described("GL_TRANSACTIONS", "T_COST"), "T_COST_INT")});
        break;
    case 95: {
        // Each row gives the table, the new column to fill and the old column to read.
        static const char *const kAmounts[][3] = {
            {"GL_ACCOUNTS", "A_COST_INT", "A_COST"},
            {"GL_INVOICES", "I_PAID_INT", "I_PAID"},
            {"GL_INVOICE_ITEMS", "II_RATE_INT", "II_RATE"},
            {"GL_INVOICE_ITEMS", "II_QTY_INT", "II_QTY"},
            {"GL_TRANSACTIONS", "T_COST_INT", "T_COST"},
        };
        // Amounts are stored as whole ten-thousandths: 19.99 becomes 199900 and a quantity of 1.5
        // becomes 15000. SQL Server's ROUND demands the number of places, hence the ', 0' put in
        // for it, while MySQL's does without. Rows with NULL are skipped and stay NULL. The old
        // column is only read, so a second run gives the same result.
        for (const auto &amount : kAmounts)
            w.Exec(QStringLiteral("UPDATE %1 SET %2 = ROUND(%3 * 10000%4) WHERE %3 IS NOT NULL;")
                       .arg(QLatin1String(amount[0]), QLatin1String(amount[1]), QLatin1String(amount[2]),
                           mssql ? QStringLiteral(", 0") : QString()));
        break;
    }
    case 96:
        // Three of the old columns carry a named default on SQL Server, which would block their
        // removal. On MySQL these calls write nothing.
        w.DropDefaultConstraint("GL_ACCOUNTS", "DF_GL_ACCOUNTS_A_COST");
        w.DropDefaultConstraint("GL_INVOICES", "DF_GL_INVOICES_I_PAID");
        w.DropDefaultConstraint("GL_INVOICE_ITEMS", "DF_GL_INVOICE_ITEMS_II_QTY");
        w.Drop("GL_ACCOUNTS", {"A_COST"});
        w.Drop("GL_INVOICES", {"I_PAID"});
        w.Drop("GL_INVOICE_ITEMS", {"II_RATE", "II_QTY"});
        w.Drop("GL_TRANSACTIONS", {"T_COST"});
        break;
    case 97:
        // The old names are free only since step 96. The described form passed here is the one
        // step 94 created the columns with, so on MySQL the rename restates the same type.
        w.Rename("GL_ACCOUNTS", "A_COST_INT", TStepWriter::Described("GL_ACCOUNTS", "A_COST"));
        w.Rename("GL_INVOICES", "I_PAID_INT", TStepWriter::Described("GL_INVOICES", "I_PAID"));
        w.Rename("GL_INVOICE_ITEMS", "II_RATE_INT", TStepWriter::Described("GL_INVOICE_ITEMS", "II_RATE"));
        w.Rename("GL_INVOICE_ITEMS", "II_QTY_INT", TStepWriter::Described("GL_INVOICE_ITEMS", "II_QTY"));
        w.Rename("GL_TRANSACTIONS", "T_COST_INT", TStepWriter::Described("GL_TRANSACTIONS", "T_COST"));
        break;
    case 98:
        w.CreateTable("TT_WORK_TIME");
        break;
    case 99:
        w.SeedRows();
        break;
    default:
        break; // 3 has no step of its own
    }
}

} // namespace upgradesteps

// Puts one version into the builder: its own step, if it has one, and then the statement that
// records the version. The framework supplies the driver type and is passed on only to the steps
// from 170 up. The range of the version picks the function that holds its step.
void BuildUpgradeStep(TSQL_Core &AFramework, quint32 AVersion, TDBC_FactoryUpgradeScriptBuilder &ABuilder)
{
    // Set before the writer is constructed, because the writer reads the builder's dialect once
    // and keeps it for the whole step.
    ABuilder.FSqlDriverType = static_cast<quint8>(AFramework.GetSqlDriverType());
    // Each way out below ends this with one EndUpdate, the normal one and the one through an
    // exception, so the builder is not left in its updating state.
    ABuilder.BeginUpdate();
    try {
        // Versions outside these two ranges, such as 1 or 300, have no step and get only the
        // version statement at the end. A new step needs its number included here as well as a
        // case in its function.
        const bool ownStep = (AVersion >= 2 && AVersion <= 206) || (AVersion >= 1001 && AVersion <= 1005);
        // Step 1005 writes nothing, without an error, for a server it has no statements for.
        const bool silentStep = AVersion == 1005 && ABuilder.FSqlDriverType > 1;
        // Versions 3 and 123 lie inside the range but have no statements of their own, so for
        // version 3 the script consists of the Settings update alone.
        if (ownStep && AVersion != 3 && AVersion != 123 && !silentStep) {
            upgradesteps::TStepWriter writer(ABuilder, int(AVersion));
            if (AVersion < 100)
                upgradesteps::BuildSteps2To99(writer, int(AVersion));
            else if (AVersion < 170)
                upgradesteps::BuildSteps100To169(writer, int(AVersion));
            else
                upgradesteps::BuildSteps170To1005(AFramework, writer, int(AVersion));
        }
        // Comes last, after the step's own statements, so a script that stops partway leaves the
        // former version recorded and the step can be run again. For step 47 it sets Value to
        // '47'. It is an UPDATE and expects the 'Tables' row to be there already.
        ABuilder.Add(QStringLiteral("UPDATE Settings SET Value='%1' WHERE Name='Tables';").arg(AVersion));
    } catch (...) {
        // An unknown table or column name in a step throws out of the writer and arrives here
        // before the version statement has been added. The same exception goes on to the caller,
        // who must not use what the builder holds as a finished step.
        ABuilder.EndUpdate();
        throw;
    }
    ABuilder.EndUpdate();
}

} // namespace bcv
