/*
 * Composes the SQL that lists and counts work-time entries, and the record with fields for the
 * joined columns. The schema version, read through the controller's factory, decides which columns
 * and joins appear; the select list, the joins and the record test it separately, so a change to
 * one usually needs the same change in the others. For the list, BuildWorkTimeSelectFields opens
 * the statement, BuildWorkTimeSelectSQL extends it to the last join and BuildWorkTimeSelectQuery
 * adds the filters. The counters use a smaller statement of their own, which the controller runs
 * for a consumer.
 */
#include "gui/grids/WorkTimeQueries.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "sql/driver/SQL_Parameters.h"
#include "sql/rows/ClassSQL_Record.h"

namespace bcv {

namespace {

const char *const kLineBreak = "\r\n";

// Billing descriptions from 179 on, the associate and budgeted rate from 181, billing categories from
// 182, the client's own office column from 192.
constexpr int kBillingDescriptionAbove = 178;
constexpr int kAssociateAndRateAbove = 180;
constexpr int kBillingCategoriesAbove = 181;
// Unlike the limits above, this is the first version that has the column, so it is tested with <:
// 191 still uses CO_ID, 192 does not.
constexpr int kServicedByOfficeFrom = 192;

int TablesVersion(TDBC_Base *AWorkTime)
{
    return AWorkTime->DBC_Factory()->TablesVersionDB();
}

// Every column gets a leading comma, so AText must already hold a first column. For TT_TASKS and
// TASK_INFO it appends CR LF and ", [TT_TASKS].[TASK_INFO]".
void AddColumns(QString &AText, const char *ATable, std::initializer_list<const char *> AColumns)
{
    for (const char *column : AColumns)
        AText += QLatin1String(kLineBreak) + QStringLiteral(", [") + QLatin1String(ATable) + QStringLiteral("].[")
            + QLatin1String(column) + QLatin1Char(']');
}

void AddLine(QString &AText, const QString &ALine)
{
    AText += QLatin1String(kLineBreak) + ALine;
}

// A WHERE clause cannot use an alias from the select list, so older versions must filter on CO_ID
// itself, although BuildWorkTimeSelectSQL returns it under the newer name.
QString OfficeColumn(int ATablesVersion)
{
    return ATablesVersion < kServicedByOfficeFrom ? QStringLiteral("[TT_CUSTOMERS].[CO_ID]")
                                                  : QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_SERVICED_BY_OFFICE_ID]");
}

} // namespace

void AppendWhereCondition(TSQL_WhereQueryBuilder &ABuilder, const QString &ACondition)
{
    // The parentheses keep an OR inside one condition from mixing with the AND between them: "a=1"
    // followed by "b=2 OR c=3" gives "(a=1) AND (b=2 OR c=3)". An empty ACondition would leave
    // "()", which is not valid SQL.
    if (!ABuilder.WhereSQL.isEmpty())
        ABuilder.WhereSQL += QStringLiteral(" AND ");
    ABuilder.WhereSQL += QLatin1Char('(') + ACondition + QLatin1Char(')');
}

void BuildWorkTimeSelectFields(TDBC_Base *AWorkTime, QString &AText)
{
    const int version = TablesVersion(AWorkTime);
    // The assignment discards what AText held, and WT_ID stands here without a comma so that
    // AddColumns can follow.
    AText = QStringLiteral("SELECT [TT_WORK_TIME].[WT_ID]");
    AddColumns(AText, "TT_WORK_TIME",
        {"WT_ENTITY_TYPE", "WT_BILLING_STATUS", "WT_CREATED_TIMESTAMP_UTC", "WT_BEGIN_TIMESTAMP_UTC",
            "WT_END_TIMESTAMP_UTC", "WT_OWNER", "CUSTOMER_ID", "TASK_ID", "TASK_TYPE_ID", "TICKET_ID", "TICKET_TYPE_ID",
            "DOC_ID", "I_ID", "II_ID", "WT_INFO", "WT_COMMENTS", "WT_COMMENTS_RTF", "WT_DELETED", "WT_BILLING_CATEGORY",
            "WT_DURATION", "WT_DATE"});
    // Naming a column that the database does not have yet would make the whole statement fail,
    // hence the separate steps: version 179 gets the description only, 181 the associate and the
    // rate as well.
    if (version > kBillingDescriptionAbove)
        AddColumns(AText, "TT_WORK_TIME", {"WT_BILLING_DESCRIPTION"});
    if (version > kAssociateAndRateAbove)
        AddColumns(AText, "TT_WORK_TIME", {"A_ID", "WT_BUDGETED_RATE"});
}

void BuildWorkTimeSelectSQL(TDBC_Base *AWorkTime, QString &AText)
{
    const int version = TablesVersion(AWorkTime);
    BuildWorkTimeSelectFields(AWorkTime, AText);
    AddColumns(AText, "GL_INVOICES2",
        {"INVOICE_ID", "CO_ID", "INVOICE_TYPE", "INVOICE_ISSUED", "INVOICE_STATUS", "INVOICE_PAID", "INVOICE_ITEMS",
            "INVOICE_CREATED_TIMESTAMP_UTC", "INVOICE_DELETED"});
    AddColumns(AText, "TT_CUSTOMERS",
        {"CUSTOMER_NAME", "CUSTOMER_POSITION", "CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_LAST_NAME",
            "CUSTOMER_SP_FIRST_NAME", "CUSTOMER_SP_LAST_NAME"});
    // The alias gives the result the same column name at every version, and keeps the client's
    // CO_ID apart from the invoice's CO_ID selected above.
    if (version < kServicedByOfficeFrom)
        AddLine(AText, QStringLiteral(", [TT_CUSTOMERS].[CO_ID] AS [CUSTOMER_SERVICED_BY_OFFICE_ID]"));
    else
        AddColumns(AText, "TT_CUSTOMERS", {"CUSTOMER_SERVICED_BY_OFFICE_ID"});
    AddColumns(AText, "TT_TICKETS",
        {"TICKET_INFO", "TICKET_OWNER", "TICKET_YEAR", "TICKET_QUARTER", "TICKET_MONTH", "TICKET_WEEK"});
    AddColumns(AText, "TT_TASKS", {"TASK_INFO", "TASK_OWNER"});
    AddColumns(AText, "TT_DOCS", {"DOC_TITLE"});
    // This test must stay the same as the one for the TT_BILLING_CATEGORIES join below, since
    // columns of a table that is not joined are an error.
    if (version > kBillingCategoriesAbove)
        AddColumns(AText, "TT_BILLING_CATEGORIES", {"BC_CATEGORY_NAME", "BC_DELETED"});
    AddLine(AText, QStringLiteral("FROM [TT_WORK_TIME]"));
    // Left joins keep entries without an invoice, project, task, document or client; their joined
    // columns come back null. An inner join would drop those rows from the list.
    AddLine(AText, QStringLiteral("LEFT JOIN [GL_INVOICES2] ON [GL_INVOICES2].[INVOICE_ID]=[TT_WORK_TIME].[I_ID]"));
    AddLine(AText, QStringLiteral("LEFT JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID]=[TT_WORK_TIME].[TICKET_ID]"));
    AddLine(AText, QStringLiteral("LEFT JOIN [TT_TASKS] ON [TT_TASKS].[TASK_ID]=[TT_WORK_TIME].[TASK_ID]"));
    AddLine(AText, QStringLiteral("LEFT JOIN [TT_DOCS] ON [TT_DOCS].[DOC_ID]=[TT_WORK_TIME].[DOC_ID]"));
    AddLine(
        AText, QStringLiteral("LEFT JOIN [TT_CUSTOMERS] ON [TT_CUSTOMERS].[CUSTOMER_ID]=[TT_WORK_TIME].[CUSTOMER_ID]"));
    if (version > kBillingCategoriesAbove)
        AddLine(AText,
            QStringLiteral("LEFT JOIN [TT_BILLING_CATEGORIES] ON "
                           "[TT_BILLING_CATEGORIES].[BC_ID]=[TT_WORK_TIME].[WT_BILLING_CATEGORY]"));
}

void BuildWorkTimeSelectQuery(TDBC_Base *AWorkTime, TSQL_SelectQueryBuilder &ABuilder,
    const TBarMenuFilterView_UserID *AOwner, const TStdUniqueIdList *AIDList,
    const TBarMenuFilterView_OfficeID *AOffice, const IWorkTimeFilterView *ABillingStatus,
    const TBarMenuFilterView_TaskID *ATask, const TBarMenuFilterView_ProjectID *AProject,
    const TBarMenuFilterView_CustomerID *ACustomer, const TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatus,
    const IWorkTimeFilterView *AEntityType, const TBarMenuFilterView_RelativeDateRange *ADateRange)
{
    // AddWhereCondition and AppendWhereCondition add to what is there, so conditions left from an
    // earlier use of the builder would narrow the new query.
    ABuilder = TSQL_SelectQueryBuilder();
    BuildWorkTimeSelectSQL(AWorkTime, ABuilder.SelectSQL);
    if (AOwner)
        AOwner->AddWhereCondition(ABuilder, QStringLiteral("[TT_WORK_TIME].[WT_OWNER]"));
    if (AOffice)
        AOffice->AddWhereCondition(ABuilder, OfficeColumn(TablesVersion(AWorkTime)));
    if (ADateRange)
        ADateRange->AddWhereCondition(ABuilder, QStringLiteral("[TT_WORK_TIME].[WT_DATE]"),
            AWorkTime->DBC_Factory()->ServerTimeManager(), TServerTimeManager::tzcDoNotConvert);
    // The empty name leaves the column to the view itself, whereas the billing-status view below
    // is told which one to use.
    if (AEntityType)
        AEntityType->AddWhereCondition(ABuilder, QString());
    if (ACustomer)
        ACustomer->AddWhereCondition(ABuilder, QStringLiteral("[TT_WORK_TIME].[CUSTOMER_ID]"));
    if (AProject)
        AProject->AddWhereCondition(ABuilder, QStringLiteral("[TT_WORK_TIME].[TICKET_ID]"));
    if (ATask)
        ATask->AddWhereCondition(ABuilder, QStringLiteral("[TT_WORK_TIME].[TASK_ID]"));
    if (ADeletedStatus)
        ADeletedStatus->AddWhereCondition(ABuilder, QStringLiteral("[TT_WORK_TIME].[WT_DELETED]"));
    if (ABillingStatus)
        ABillingStatus->AddWhereCondition(ABuilder, QStringLiteral("[TT_WORK_TIME].[WT_BILLING_STATUS]"));
    // The ids are the list's own 64-bit integers, never text from outside.
    if (AIDList && AIDList->Count() > 0)
        AppendWhereCondition(
            ABuilder, QStringLiteral("[TT_WORK_TIME].[WT_ID] IN (") + AIDList->GetListOfIDs(QStringLiteral(",")) + ')');
}

// Starts from the controller's own record and adds the joined columns as non-updateable fields,
// because they belong to other tables and must not be written back with the work-time row. The
// names have to match the result columns of BuildWorkTimeSelectSQL, including the
// CUSTOMER_SERVICED_BY_OFFICE_ID alias.
std::unique_ptr<TSQL_Record> CreateWorkTimeListFields(TDBC_Base *AWorkTime)
{
    std::unique_ptr<TSQL_Record> record = AWorkTime->CreateDatabaseRecord();
    const struct {
        const char *Name;
        TFieldType Type;
        // The invoice type and status start at 0 and the deleted flag at false; the remaining
        // entries of the table start as null.
        Variant Default;
    } joined[] = {
        {"INVOICE_ID", ftLargeint, Variant::Null()},
        {"CO_ID", ftLargeint, Variant::Null()},
        {"INVOICE_TYPE", ftInteger, Variant(qint32(0))},
        {"INVOICE_ISSUED", ftDate, Variant::Null()},
        {"INVOICE_STATUS", ftInteger, Variant(qint32(0))},
        {"INVOICE_PAID", ftCurrency, Variant::Null()},
        {"INVOICE_ITEMS", ftBlob, Variant::Null()},
        {"INVOICE_CREATED_TIMESTAMP_UTC", ftDateTime, Variant::Null()},
        {"INVOICE_DELETED", ftBoolean, Variant(false)},
        {"TICKET_INFO", ftWideString, Variant::Null()},
        {"TICKET_OWNER", ftLargeint, Variant::Null()},
        {"TASK_INFO", ftWideString, Variant::Null()},
        {"TASK_OWNER", ftLargeint, Variant::Null()},
        {"TaskOwnerType", ftLargeint, Variant::Null()},
        {"DOC_TITLE", ftWideString, Variant::Null()},
        {"TICKET_YEAR", ftInteger, Variant::Null()},
        {"TICKET_QUARTER", ftInteger, Variant::Null()},
        {"TICKET_MONTH", ftInteger, Variant::Null()},
        {"TICKET_WEEK", ftInteger, Variant::Null()},
        {"CUSTOMER_NAME", ftWideString, Variant::Null()},
        {"CUSTOMER_POSITION", ftWideString, Variant::Null()},
        {"CUSTOMER_TP_FIRST_NAME", ftWideString, Variant::Null()},
        {"CUSTOMER_TP_LAST_NAME", ftWideString, Variant::Null()},
        {"CUSTOMER_SP_FIRST_NAME", ftWideString, Variant::Null()},
        {"CUSTOMER_SP_LAST_NAME", ftWideString, Variant::Null()},
        {"CUSTOMER_SERVICED_BY_OFFICE_ID", ftLargeint, Variant::Null()},
    };
    for (const auto &field : joined)
        record->AddNonUpdateableField(QLatin1String(field.Name), field.Type, field.Default);
    // These two fields follow the same version limit as their columns in the select, so the record
    // has no category fields at 181 and has them from 182.
    if (TablesVersion(AWorkTime) > kBillingCategoriesAbove) {
        record->AddNonUpdateableField(QStringLiteral("BC_CATEGORY_NAME"), ftWideString, Variant::Null());
        record->AddNonUpdateableField(QStringLiteral("BC_DELETED"), ftBoolean, Variant(false));
    }
    return record;
}

TSQL_SelectQueryBuilder WorkTimeCountQuery(
    TWorkTimeCountKind AKind, const TBarMenuFilterView_ID *AView, qint64 AOwnerID)
{
    // Indexed by the value of TWorkTimeCountKind, so the order must follow the enumerators:
    // ByProject is 2 and picks TICKET_ID. A new kind needs its column at the same position.
    static const char *const kColumns[]
        = {"[TT_WORK_TIME].[CUSTOMER_ID]", "[TT_WORK_TIME].[TASK_ID]", "[TT_WORK_TIME].[TICKET_ID]"};
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral("SELECT Count(*)");
    // The FROM has its own part here, while the list query carries it inside SelectSQL.
    builder.FromSQL = QStringLiteral("FROM [TT_WORK_TIME]");
    if (AView)
        AView->AddWhereCondition(builder, QLatin1String(kColumns[int(AKind)]));
    // Deleted entries are left out whatever the view. Without a view and with owner 7 the WHERE
    // becomes "([TT_WORK_TIME].[WT_DELETED]=0) AND ([TT_WORK_TIME].[WT_OWNER]=7)".
    AppendWhereCondition(builder, QStringLiteral("[TT_WORK_TIME].[WT_DELETED]=0"));
    if (AOwnerID != 0)
        AppendWhereCondition(builder, QStringLiteral("[TT_WORK_TIME].[WT_OWNER]=") + QString::number(AOwnerID));
    return builder;
}

// This and the next two forms tie each view type to its count kind, so a caller cannot filter the
// task column with a customer view.
void SendToConsumer_CounterForCustomer(TDBC_Base *AWorkTime, const TBarMenuFilterView_CustomerID *AView,
    qint64 AOwnerID, const TDBC_ValueConsumer &AConsumer)
{
    AWorkTime->SendToConsumer(AConsumer, WorkTimeCountQuery(TWorkTimeCountKind::ByCustomer, AView, AOwnerID), {});
}

void SendToConsumer_CounterForTask(
    TDBC_Base *AWorkTime, const TBarMenuFilterView_TaskID *AView, qint64 AOwnerID, const TDBC_ValueConsumer &AConsumer)
{
    AWorkTime->SendToConsumer(AConsumer, WorkTimeCountQuery(TWorkTimeCountKind::ByTask, AView, AOwnerID), {});
}

void SendToConsumer_CounterForProject(TDBC_Base *AWorkTime, const TBarMenuFilterView_ProjectID *AView, qint64 AOwnerID,
    const TDBC_ValueConsumer &AConsumer)
{
    AWorkTime->SendToConsumer(AConsumer, WorkTimeCountQuery(TWorkTimeCountKind::ByProject, AView, AOwnerID), {});
}

} // namespace bcv
