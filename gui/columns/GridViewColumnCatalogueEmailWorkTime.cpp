// Synced e-mail and work-time columns.
#include "gui/columns/GridViewColumnCatalogueEntries.h"

namespace bcv {

// Gives the synced e-mail and work-time rows as a span over a constexpr table that lives as long
// as the program, so callers may keep pointers to rows. Row order is registration order, and the
// companion program takes all rows from EE_Attributes through WT_ID, so a row moved across WT_ID
// joins or leaves its share. Each version gate covers the whole field list before it:
// WorkTimeBillingCategoryName reads BC_CATEGORY_NAME at schema 182 and WT_BILLING_CATEGORY at 181,
// while WorkTimeActualAmount has no fields at 180. WorkTimeDuration is text; the sum footer sits
// on its Float counterpart, WorkTimeDurationForExcel. EE_Timestamp and EE_TIMESTAMP are two
// separate rows.
std::span<const TColumnCatalogueEntry> EmailWorkTimeColumns()
{
    using namespace GridViewColumnCatalogueNotation;
    // clang-format off
    static constexpr TColumnCatalogueEntry entries[] = {
        Img("EE_Attributes", "Associated With", 100, "TdmSyncedEmails", "EE_ATTACHMENTS, EE_TICKET_ID, EE_TASK_ID, EE_EXCEPTION_ID"),
        Col("EE_ID", "ID", tLInt, 75, kSearchable),
        Col("EE_TICKET_ID", "", tLInt, 1, 0),
        Col("EE_TASK_ID", "", tLInt, 1, 0),
        Col("EE_EXCEPTION_ID", "", tLInt, 1, 0),
        Col("EE_ATTACHMENTS", "", tBool, 1, 0),
        Col("EE_Timestamp", "Timestamp", tStr, 150, kSearchable | kCalculated, "EE_MESSAGE_SEND_TIMESTAMP_UTC"),
        Col("EE_MESSAGE_SEND_TIMESTAMP_UTC", "", tDate, 1, 0),
        Col("EE_TIMESTAMP", "", tDate, 1, 0),
        Col("EE_FROM", "From", tStr, 200, kSearchable),
        Col("EE_TO", "To", tStr, 200, 0),
        Col("EE_CC", "CC", tStr, 200, 0),
        Col("EE_BCC", "BCC", tStr, 200, 0),
        Col("EE_Recipients", "Recipients", tStr, 200, kCalculated, "EE_TO, EE_CC, EE_BCC"),
        Col("EE_SUBJECT", "Subject", tStr, 300, kSearchable),
        Col("EE_Body", "Body", tStr, 300, kSearchable | kCalculated, "EE_BODY_TXT"),
        Col("EE_BODY_TXT", "", tStr, 1, 0),
        Col("WT_ENTITY_TYPE", "", tInt, 1, 0),
        Fmt("WT_ID", "Work Time ID", tLInt, 100, taRightJustify, "0", kSearchable).Footer(kCount, "Records = 0", "Records = 0"),
        Img("WorkTimeEntityTypeIcon", "Applies To", 120, "TdmGlWorkTimeEntityType", "WT_ENTITY_TYPE"),
        Col("WT_DATE", "Work Time Date", tStr, 150, kCalculated, "WT_DATE"),
        Col("WT_OWNER", "", tLInt, 1, 0),
        Col("WT_BUDGETED_RATE", "", tCurr, 1, 0),
        Col("WorkTimeOwnerName", "Employee Name", tStr, 200, kSearchable | kCalculated, "WT_OWNER"),
        Col("WT_CREATED_TIMESTAMP_UTC", "Work Time Created", tStr, 150, kCalculated, "WT_CREATED_TIMESTAMP_UTC"),
        Col("WT_BEGIN_TIMESTAMP_UTC", "Begin Time", tStr, 150, kCalculated, "WT_BEGIN_TIMESTAMP_UTC"),
        Col("WT_END_TIMESTAMP_UTC", "End Time", tStr, 150, kCalculated, "WT_END_TIMESTAMP_UTC"),
        Col("WorkTimeDurationValue", "", tLInt, 1, kCalculated, "WT_DURATION"),
        Fmt("WorkTimeDuration", "Actual Duration", tStr, 100, taRightJustify, "", kCalculated, "WT_DURATION, WT_DATE"),
        Fmt("WorkTimeDurationForExcel", "Actual Duration", tFloat, 100, taRightJustify, "0.00 hours", kCalculated, "WT_DURATION").Footer(kSum, "0.00 hours;-0.00 hours", "0.00 hours;-0.00 hours"),
        Col("WT_BILLING_STATUS", "", tInt, 1, 0),
        Col("WT_DURATION", "", tInt, 1, 0),
        Col("WorkTimeBillingStatusName", "Billing Status", tStr, 100, kCalculated, "WT_BILLING_STATUS"),
        Col("WT_BILLING_CATEGORY", "", tLInt, 1, kCalculated, "WT_BILLING_CATEGORY"),
        Col("WorkTimeBillingCategoryName", "Billing Category", tStr, 150, kCalculated, "BC_CATEGORY_NAME from 182; WT_BILLING_CATEGORY"),
        Col("WT_INFO", "Info", tStr, 500, kSearchable | kCalculated, "WT_INFO"),
        Col("WT_COMMENTS_RTF", "", tVar, 1, 0),
        Col("WT_COMMENTS", "Comments", tStr, 1, 0),
        Col("WorkTimeComments", "Comments", tStr, 350, kSearchable | kCalculated, "WT_COMMENTS"),
        Fmt("WorkTimeAmount", "Invoiced Amount", tCurr, 50, taRightJustify, "0.00", kCalculated, "WT_BILLING_STATUS, I_ID, II_ID, INVOICE_ITEMS").Footer(kSum, "Total = 0.00;Total = -0.00", "Subtotal = 0.00;Subtotal = -0.00"),
        Fmt("WorkTimeActualAmount", "Actual Amount", tCurr, 50, taRightJustify, "0.00", kCalculated, "A_ID, WT_BUDGETED_RATE, WT_DURATION from 181").Footer(kSum, "Total = 0.00;Total = -0.00", "Subtotal = 0.00;Subtotal = -0.00"),
        Col("WT_BILLING_DESCRIPTION", "Billing Description", tStr, 250, kSearchable | kCalculated, "WT_BILLING_DESCRIPTION from 179"),
        Col("WorkTimeAccountID", "", tLInt, 1, kCalculated, "A_ID from 181"),
        Col("WorkTimeAccountName", "Work Time Account", tStr, 150, kSearchable | kCalculated, "A_ID from 181"),
        Fmt("WorkTimeBudgetedRate", "Budgeted Rate", tCurr, 100, taRightJustify, "0.00", kSearchable | kCalculated, "A_ID, WT_BUDGETED_RATE from 181"),
        Fmt("WorkTimeBilledRate", "Invoiced Rate", tCurr, 100, taRightJustify, "0.00", kSearchable | kCalculated, "WT_BILLING_STATUS, I_ID, II_ID, INVOICE_ITEMS"),
        Fmt("WorkTimeBilledDuration", "Invoiced Duration", tCurr, 100, taRightJustify, "0.00", kSearchable | kCalculated, "WT_BILLING_STATUS, I_ID, II_ID, INVOICE_ITEMS").Footer(kSum, "0.00 hours;-0.00 hours", "0.00 hours;-0.00 hours"),
        Col("WorkTimeDateValue", "", tDate, 1, kCalculated, "WT_DATE"),
        Col("WT_DELETED", "Deleted?", tBool, 75, 0),
    };
    // clang-format on
    return entries;
}

} // namespace bcv
