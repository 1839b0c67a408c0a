// Project template columns: status, owner, mails, schedule and completion actions of TT_TICKET_TYPES rows.
#include "datacache/ClassEnabledOrDeletedStatus.h"
#include "datacache/ClassPeriodMonth.h"
#include "datacache/ClassPeriodMonthOfQuarter.h"
#include "datacache/ClassWF_ProjectOwner.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/StdStringCutter.h"
#include "gui/columns/GridViewColumnBilling.h"
#include "gui/columns/GridViewColumnBillingRecords.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "gui/columns/GridViewColumnValueShapes.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassWF_ProjectRecurrency.h"
#include "records/workflow/ClassWF_ProjectRecurrencyType.h"
#include "security/ClassDBC_Users.h"

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// Computes display values for project template rows: status, manager, mail texts, schedule,
// deadline and the actions tied to completion. Most columns are a single field read and shaped,
// while the deadline and forced start texts are built by filling workflow objects from several
// fields and letting those objects write the sentence. The recurrency type drives both of these
// texts and must be set before the dependent fields are read. Two database versions matter: one
// for the completion mail fields, a later one for the UTC stamps. The results leave the file
// through one constant table, exposed as a span.
constexpr int kCompletionMailVersion = 187;
constexpr int kStampVersion = 196;

// One instance per flag column, usable in the table as a plain function. The field name is a
// template argument, which is why the names below are arrays and not literals.
template<const char *AField> Variant YesNoOf(const TRow &ARow)
{
    return YesNo(Flag(ARow, QString::fromLatin1(AField)));
}

constexpr char kRequireClient[] = "TICKET_TYPE_REQUIRE_CUSTOMER";
constexpr char kMailOnCreate[] = "TICKET_TYPE_EMAIL_ON_CREATE";
constexpr char kRequireAdmin[] = "TICKET_REQUIRE_MANAGER_TO_CLOSE";
constexpr char kFirstTask[] = "TICKET_TYPE_CREATE_FIRST_TASK";
constexpr char kNoteOnClose[] = "TICKET_TYPE_ATTACH_NOTE_ON_CLOSE";
constexpr char kNoteOnDelete[] = "TICKET_TYPE_ATTACH_NOTE_ON_DELETION";
constexpr char kReviewInvoice[] = "TICKET_TYPE_REVIEW_INVOICE";
constexpr char kWorkTime[] = "TICKET_TYPE_CREATE_WORKTIME_ON_CLOSE";
constexpr char kHelperTask[] = "TICKET_TYPE_AUTOCREATE_HELPER_TASK";

// Guards the five completion mail columns. Version 187 itself passes; at 186 they show their
// blanks without reading the fields.
bool HasCompletionMail()
{
    return TablesVersionDB() >= kCompletionMailVersion;
}

// The one place that turns the stored number into the type, so the type column, the deadline text
// and the forced start text agree.
TWF_ProjectRecurrencyType RecurrencyType(const TRow &ARow)
{
    return TWF_ProjectRecurrencyTypeHelper::FromInt(Integer(ARow, QStringLiteral("TICKET_TYPE_RECURRENCY_TYPE")));
}

// Skips the row read when the schedule kind does not use the field and hands 0 to the converter
// instead. A leftover month 7 in a row whose kind has no month is thus passed on as 0 and cannot
// show up in the text.
qint32 IntegerIf(bool AUsed, const TRow &ARow, const char *AField)
{
    return AUsed ? Integer(ARow, QString::fromLatin1(AField)) : 0;
}

QString SentenceCase(const QString &AText)
{
    return TStdStringCutter::ToSentenceCase(AText, true);
}

// Works in a fixed order: recurrency type, deadline type, forced date parts, weekend transfer,
// custom period, then the text. Later steps ask the objects filled by earlier ones which parts
// they use, so moving a read upwards could make it consult a type that is not set yet.
QString DeadlineText(const TRow &ARow)
{
    TWF_ProjectRecurrency recurrency;
    recurrency.Init();
    recurrency.SetRecurrencyType(RecurrencyType(ARow));
    // Read back from the object, not taken from the row again, so the deadline is built on the
    // type the recurrency object actually holds.
    const TWF_ProjectRecurrencyType type = recurrency.RecurrencyType;
    TWF_ProjectDeadline deadline;
    // Init gives the deadline its starting state for this recurrency type and has to precede the
    // setter; run afterwards, it could undo the deadline type.
    deadline.Init(type);
    deadline.SetDeadlineType(
        IntToProjectDeadlineType(Integer(ARow, QStringLiteral("TICKET_TYPE_AUTODEADLINE_TYPE"))), type);
    // A reference into the deadline, not a copy. The assignments below must land in the object
    // whose AsString is called at the end; with a copy they would be lost.
    TWF_ProjectForceDate &date = deadline.ForceDate;
    date.MonthOfYear
        = TPeriodMonthHelper::FromInt(IntegerIf(date.UsesMonth(), ARow, "TICKET_TYPE_AUTODEADLINE_FORCEDATE_MONTH"));
    date.DayOfMonth = TPeriodDayOfMonth::FromInt(
        IntegerIf(date.UsesDayOfMonth(), ARow, "TICKET_TYPE_AUTODEADLINE_FORCEDATE_DAYOFMONTH"));
    deadline.MoveToBusinessDate
        = IntToWeekendTransferDirection(Integer(ARow, QStringLiteral("TICKET_TYPE_AUTODEADLINE_TRANSFER_DIRECTION")));
    // Month of quarter and month of year are separate parts with separate tests, each read from
    // its own field.
    date.MonthOfQuarter = TPeriodMonthOfQuarterHelper::FromInt(
        IntegerIf(date.UsesMonthOfQuarter(), ARow, "TICKET_TYPE_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER"));
    // Only a custom period end reads these three fields. The braces fill the period by position,
    // as months, weeks, days, so fields holding 1, 2 and 0 mean one month and two weeks; changing
    // the order would still compile.
    if (deadline.FDeadlineType == pdtCustomPeriodEnd)
        deadline.CustomDeadlinePeriod = {Integer(ARow, QStringLiteral("TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_MONTHS")),
            Integer(ARow, QStringLiteral("TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_WEEKS")),
            Integer(ARow, QStringLiteral("TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_DAYS"))};
    // The type is passed again because the wording depends on the recurrency as well as on the
    // deadline.
    return SentenceCase(deadline.AsString(true, type));
}

// Parallel to DeadlineText, but the forced date belongs to the recurrency object itself and no
// deadline is involved.
QString ForceStartText(const TRow &ARow)
{
    TWF_ProjectRecurrency recurrency;
    recurrency.Init();
    recurrency.SetRecurrencyType(RecurrencyType(ARow));
    // Bound after the type is set and by reference, so the Uses... questions below are answered by
    // the recurrency's own date.
    TWF_ProjectForceDate &date = recurrency.ForceDate;
    date.MonthOfYear
        = TPeriodMonthHelper::FromInt(IntegerIf(date.UsesMonth(), ARow, "TICKET_TYPE_RECURRENCY_FORCESTART_MONTH"));
    date.DayOfMonth = TPeriodDayOfMonth::FromInt(
        IntegerIf(date.UsesDayOfMonth(), ARow, "TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFMONTH"));
    // One field holds the weekday or, for the kinds that shift by days, the days offset.
    if (date.UsesDayOfWeek())
        date.DayOfWeek = TPeriodDayOfWeekHelper::FromInt(
            Integer(ARow, QStringLiteral("TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFWEEK")));
    else if (date.UsesDaysOffset())
        date.DaysOffset = TPeriodDaysOffsetHelper::FromInt(
            Integer(ARow, QStringLiteral("TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFWEEK")));
    // Only the date is put into words here; the recurrency object serves to prepare it.
    return SentenceCase(date.AsString(true));
}

const TGridViewColumnValueRoutine kRoutines[] = {
    {"ProjectTemplateStatus",
        [](const TRow &r) -> Variant {
            // The row stores "disabled" while the helper expects "enabled", hence the negation of
            // the second flag. A row with deleted 0 and disabled 1 is passed as (false, false),
            // one with both 0 as (false, true).
            return qint32(TEnabledOrDeletedStatusHelper::FromFlags(
                Flag(r, QStringLiteral("TICKET_TYPE_DELETED")), !Flag(r, QStringLiteral("TICKET_TYPE_DISABLED"))));
        },
        {}},
    {"ProjectTemplateManager",
        [](const TRow &r) -> Variant {
            // The manager is a pair of user ID and owner type. Both parts must be filled before
            // the name lookup, since the type can affect how the ID is understood.
            TWF_ProjectOwner owner;
            owner.UserID = Id(r, QStringLiteral("TICKET_TYPE_DEFAULT_MANAGER"));
            owner.OwnerType = TWF_ProjectOwnerTypeHelper::FromInt(Integer(r, QStringLiteral("TICKET_TYPE_OWNER_TYPE")));
            return Factory().GetDBC<TDBC_Users>()->GetProjectOwnerName(owner);
        },
        {}},
    {"ProjectTemplateInstructions",
        [](const TRow &r) -> Variant { return CompactText(r, QStringLiteral("TICKET_TYPE_INSTRUCTIONS")); }, {}},
    {"ProjectTemplateRequireClient", YesNoOf<kRequireClient>, {}},
    {"ProjectTemplateTasksCount",
        [](const TRow &r) -> Variant {
            // The count comes from the task template records by template ID, not from a field of
            // the row.
            return Factory().GetDBC<TDBC_TaskTemplates>()->GetTaskTemplateCountForProjectTemplateID(
                Id(r, QStringLiteral("TICKET_TYPE_ID")));
        },
        {}},
    {"ProjectTemplateIsEmailOnProjectCreation", YesNoOf<kMailOnCreate>, {}},
    {"ProjectTemplateEmailOnProjectCreationSubject",
        [](const TRow &r) -> Variant { return Text(r, QStringLiteral("TICKET_TYPE_EMAIL_ON_CREATE_SUBJECT")); }, {}},
    {"ProjectTemplateEmailOnProjectCreationBody",
        [](const TRow &r) -> Variant { return CompactText(r, QStringLiteral("TICKET_TYPE_EMAIL_ON_CREATE_BODY")); },
        {}},
    {"ProjectTemplateEmailOnProjectCreationBodyPlain",
        [](const TRow &r) -> Variant { return Text(r, QStringLiteral("TICKET_TYPE_EMAIL_ON_CREATE_BODY")); }, {}},
    {"ProjectTemplateEmailOnProjectCreationBodyRTF",
        [](const TRow &r) -> Variant {
            // Passed on as the raw variant, with no text conversion or compacting that might
            // disturb the markup; a missing field gives Null.
            return r.TryValueByName(QStringLiteral("TICKET_TYPE_EMAIL_ON_CREATE_BODY_RTF"), Variant::Null());
        },
        {}},
    {"ProjectTemplateIsEmailOnProjectCompletion",
        [](const TRow &r) -> Variant {
            // The version is tested first, and && then skips the field read on databases that
            // predate the field.
            return YesNo(HasCompletionMail() && Flag(r, QStringLiteral("TICKET_TYPE_IS_EMAIL_ON_COMPLETE")));
        },
        {}},
    {"ProjectTemplateEmailOnProjectCompletionSubject",
        [](const TRow &r) -> Variant {
            return HasCompletionMail() ? Text(r, QStringLiteral("TICKET_TYPE_EMAIL_ON_COMPLETE_SUBJECT")) : QString();
        },
        {}},
    {"ProjectTemplateEmailOnProjectCompletionBody",
        [](const TRow &r) -> Variant {
            // This column compacts the body for a grid cell, while the Plain column further down
            // returns the same field uncompacted.
            return HasCompletionMail() ? CompactText(r, QStringLiteral("TICKET_TYPE_EMAIL_ON_COMPLETE_BODY"))
                                       : QString();
        },
        {}},
    {"ProjectTemplateEmailOnProjectCompletionBodyPlain",
        [](const TRow &r) -> Variant {
            return HasCompletionMail() ? Text(r, QStringLiteral("TICKET_TYPE_EMAIL_ON_COMPLETE_BODY")) : QString();
        },
        {}},
    {"ProjectTemplateEmailOnProjectCompletionBodyRTF",
        [](const TRow &r) -> Variant {
            // Two blanks are possible: an older database gives an empty text, a newer one without
            // the field gives Null.
            if (!HasCompletionMail())
                return QString();
            return r.TryValueByName(QStringLiteral("TICKET_TYPE_EMAIL_ON_COMPLETE_BODY_RTF"), Variant::Null());
        },
        {}},
    {"ProjectTemplateRequireAdminToComplete", YesNoOf<kRequireAdmin>, {}},
    {"ProjectTemplateAutoLaunchFirstTask", YesNoOf<kFirstTask>, {}},
    {"ProjectTemplateCreateProjectOnComplete",
        [](const TRow &r) -> Variant {
            return ProjectTemplateNameOf(r, QStringLiteral("TICKET_TYPE_CREATE_TICKET_ON_CLOSE"));
        },
        {}},
    {"ProjectTemplateRecurrenceType",
        [](const TRow &r) -> Variant { return TWF_ProjectRecurrencyTypeHelper::AsString(RecurrencyType(r), false); },
        {}},
    {"ProjectTemplateDeadlineType", [](const TRow &r) -> Variant { return DeadlineText(r); }, {}},
    {"ProjectTemplateInvoiceItemOnCreate",
        [](const TRow &r) -> Variant {
            const qint64 account = Id(r, QStringLiteral("TICKET_DEFAULT_INVOICE_ITEM_ACCOUNT"));
            // Zero and negative accounts mean that no invoice item is set, so the cell stays empty
            // and the cost is not read.
            if (account <= 0)
                return QString();
            return GlAccountDescription(
                account, Money(r, QStringLiteral("TICKET_DEFAULT_INVOICE_ITEM_COST")), false, true);
        },
        {}},
    {"ProjectTemplateAttachNoteOnComplete", YesNoOf<kNoteOnClose>, {}},
    {"ProjectTemplateAttachNoteOnDelete", YesNoOf<kNoteOnDelete>, {}},
    {"ProjectTemplateReviewInvoiceOnComplete", YesNoOf<kReviewInvoice>, {}},
    {"ProjectTemplateCreateWorkTimeOnComplete", YesNoOf<kWorkTime>, {}},
    {"ProjectTemplateAutoCreateHelperTask", YesNoOf<kHelperTask>, {}},
    {"ProjectTemplateForceStartDate", [](const TRow &r) -> Variant { return ForceStartText(r); }, {}},
    {"ProjectTemplateTransferDeadline",
        [](const TRow &r) -> Variant {
            // Shows the same field that DeadlineText builds into its sentence, here alone and
            // without the sentence case step.
            return WeekendTransferDirectionIntToStr(
                Integer(r, QStringLiteral("TICKET_TYPE_AUTODEADLINE_TRANSFER_DIRECTION")));
        },
        {}},
    {"ProjectTemplateRecurrencyCopyRules",
        [](const TRow &r) -> Variant {
            // The same rule as for projects: below 1 there is no recurrency, so stored copy rules
            // are ignored.
            if (Integer(r, QStringLiteral("TICKET_TYPE_RECURRENCY_TYPE")) < 1)
                return QString();
            return SentenceCase(
                RecurrencyCopyRulesIntToStr(Id(r, QStringLiteral("TICKET_TYPE_RECURRENCY_INSTRUCTIONS_RULES"))));
        },
        {}},
    {"TICKET_TYPE_CREATED_TIMESTAMP_UTC",
        [](const TRow &r) -> Variant {
            // Gated by the later version, so a database at 190 shows completion mails but not
            // these two stamps.
            return GatedUtcDateText(r, QStringLiteral("TICKET_TYPE_CREATED_TIMESTAMP_UTC"), kStampVersion);
        },
        {}},
    {"TICKET_TYPE_UPDATED_TIMESTAMP_UTC",
        [](const TRow &r) -> Variant {
            return GatedUtcDateText(r, QStringLiteral("TICKET_TYPE_UPDATED_TIMESTAMP_UTC"), kStampVersion);
        },
        {}},
};

} // namespace

std::span<const TGridViewColumnValueRoutine> ProjectTemplateColumnValueRoutines()
{
    // Refers to the static table without copying it, so the result outlives the call.
    return kRoutines;
}

} // namespace bcv
