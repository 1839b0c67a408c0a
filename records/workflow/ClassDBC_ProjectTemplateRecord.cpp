/*
 * Maps one project template row to typed values and carries out the actions that change such a
 * row. Getters and setters reach their columns through index numbers kept by the parent table, and
 * recurrency, deadline and period are each spread over several integer columns, with the stored
 * recurrency type steering how deadline and period are rebuilt. An action sets fields on the
 * record, passes the change on with a NotifyDBC call and logs it through PostAction. Static
 * overloads that take an ID find the cached record and forward to it. Disabling and deleting also
 * deal with the template's projects and problem triggers before the row itself changes.
 */
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "records/CachedRecordHelpers.h"
#include "records/WorkflowServices.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UserActionUsers.h"

namespace bcv {

// The cast is unchecked, so a record of this class must have a TDBC_ProjectTemplates as its
// parent. Column access in this class depends on it, because the IDX numbers are read from that
// table.
const TDBC_ProjectTemplates &TDBC_ProjectTemplateRecord::Templates() const
{
    return *static_cast<const TDBC_ProjectTemplates *>(FParentDBC);
}

// A negative index means the table has no such column. This one flag column answers for the whole
// completion email group, so the subject and body columns are expected to exist whenever it does.
bool TDBC_ProjectTemplateRecord::HasEmailOnComplete() const
{
    return Templates().IDX_PROJECT_TEMPLATE_IS_EMAIL_ON_COMPLETE >= 0;
}

// The copy is handed out as the base type, so a caller that needs template members has to cast it
// back.
std::unique_ptr<TSQL_Record> TDBC_ProjectTemplateRecord::GetCopy() const
{
    return std::make_unique<TDBC_ProjectTemplateRecord>(*this);
}

void TDBC_ProjectTemplateRecord::SetAllValuesToDefault()
{
    // The base class goes first, so that the template defaults below are the values that remain.
    TDBC_CacheRecord::SetAllValuesToDefault();
    SetIdentityValue(0);
    SetDeletedValue(false);
    SetIsEnabled(true);
    // Owner type 0 together with owner ID 0 leaves a new template without a default owner.
    SetValueByIndex(Templates().IDX_PROJECT_TEMPLATE_OWNER_TYPE, qint32(0));
    SetDefaultProjectOwnerID(0);
    SetInvoiceItemCost(Currency());
    SetRequireCustomer(false);
    SetRequireManagerToClose(false);
    SetIsEmailOnCreate(false);
    // Has no effect on a table without the completion email columns, so defaults can be set in
    // either case.
    SetIsEmailOnComplete(false);
    SetAttachNoteOnClose(false);
    SetAttachNoteOnDeletion(false);
    SetReviewInvoice(false);
    SetCreateWorkTimeOnClose(false);
    SetAutoCreateHelperTask(false);
    // Unlike the other yes/no options around it, this one starts switched on.
    SetAutoCreateFirstTask(true);
    const TDBC_ProjectTemplates &t = Templates();
    // Each of these columns gets an explicit 0. The three custom period columns must be listed
    // here because SetAutoDeadline writes them only for a custom period deadline and would
    // otherwise not give them a starting value.
    for (int index : {t.IDX_PROJECT_TEMPLATE_RECURRENCY_TYPE, t.IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_MONTH,
             t.IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_DAYOFMONTH,
             t.IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_DAYOFWEEK, t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_TYPE,
             t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_MONTH,
             t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_DAYOFMONTH,
             t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_TRANSFER_DIRECTION,
             t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER,
             t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_MONTHS,
             t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_WEEKS,
             t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_DAYS, t.IDX_PROJECT_TEMPLATE_PERIOD_TYPE,
             t.IDX_PROJECT_TEMPLATE_PERIOD_INCREMENT})
        SetIntegerByIndex(index, 0);
    // Kept out of the loop because its default is a named rule and not a plain 0.
    SetRecurrencyCopyRules(rcrProjectTemplate);
}

// ---- Accessors

qint64 TDBC_ProjectTemplateRecord::GetProjectTemplateID() const
{
    return GetIdentityValue();
}

QString TDBC_ProjectTemplateRecord::GetProjectTemplateName() const
{
    return GetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_NAME);
}

void TDBC_ProjectTemplateRecord::SetProjectTemplateName(const QString &AName)
{
    SetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_NAME, AName);
}

// An ID of 0 means that no default owner is set; ChangeDefaultProjectOwner refuses it as a new
// owner.
qint64 TDBC_ProjectTemplateRecord::GetDefaultProjectOwnerID() const
{
    return GetIdOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_DEFAULT_MANAGER_ID);
}

void TDBC_ProjectTemplateRecord::SetDefaultProjectOwnerID(qint64 AValue)
{
    SetIdOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_DEFAULT_MANAGER_ID, AValue);
}

TWF_ProjectOwnerType TDBC_ProjectTemplateRecord::GetDefaultProjectOwnerType() const
{
    return TWF_ProjectOwnerTypeHelper::FromInt(GetIntegerOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_OWNER_TYPE));
}

void TDBC_ProjectTemplateRecord::SetDefaultProjectOwnerType(TWF_ProjectOwnerType AValue)
{
    SetIntegerByIndex(Templates().IDX_PROJECT_TEMPLATE_OWNER_TYPE, TWF_ProjectOwnerTypeHelper::ToInt(AValue));
}

TWF_ProjectOwner TDBC_ProjectTemplateRecord::GetDefaultProjectOwner() const
{
    return {GetDefaultProjectOwnerType(), GetDefaultProjectOwnerID()};
}

// Type and ID belong together: ChangeDefaultProjectOwner, for one, compares the ID only when the
// type is potUser. Writing both here keeps a new ID from being read under the old type.
void TDBC_ProjectTemplateRecord::SetDefaultProjectOwner(const TWF_ProjectOwner &AValue)
{
    SetIntegerOrZeroByIndex(
        Templates().IDX_PROJECT_TEMPLATE_OWNER_TYPE, TWF_ProjectOwnerTypeHelper::ToInt(AValue.OwnerType));
    SetDefaultProjectOwnerID(AValue.UserID);
}

// The same instructions are held twice, as plain text and as zipped rich text. The braces fill
// TExtRichText in that order, so the two columns must not be swapped.
TExtRichText TDBC_ProjectTemplateRecord::GetDefaultProjectInstructions() const
{
    return {GetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_INSTRUCTIONS),
        GetValueByIndex(Templates().IDX_PROJECT_TEMPLATE_INSTRUCTIONS_RTF)};
}

void TDBC_ProjectTemplateRecord::SetDefaultProjectInstructions(const TExtRichText &AInstructions)
{
    // Both forms are written together; updating just one would leave the plain and the rich text
    // telling different things.
    SetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_INSTRUCTIONS, AInstructions.PlainText);
    SetValueByIndex(Templates().IDX_PROJECT_TEMPLATE_INSTRUCTIONS_RTF, AInstructions.RichTextZip);
}

// The column holds the opposite flag, so the value is turned round: SetIsEnabled(true) stores
// false, and GetIsDisabled then returns false.
void TDBC_ProjectTemplateRecord::SetIsEnabled(bool AValue)
{
    SetValueByIndex(Templates().IDX_PROJECT_TEMPLATE_IS_DISABLED, !AValue);
}

// Falls back to false when the column gives no value, so such a template counts as enabled.
bool TDBC_ProjectTemplateRecord::GetIsDisabled() const
{
    return GetBoolOrFalseByIndex(Templates().IDX_PROJECT_TEMPLATE_IS_DISABLED);
}

TWF_ProjectRecurrencyType TDBC_ProjectTemplateRecord::GetRecurrencyType() const
{
    return TWF_ProjectRecurrencyTypeHelper::FromInt(
        GetIntegerOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_RECURRENCY_TYPE));
}

// Rebuilds the recurrency from its type column and up to three date columns. The type is set
// first, then the Uses checks on ForceDate decide which columns count. A part that is not in use
// is converted from 0, so a leftover number in its column has no influence.
TWF_ProjectRecurrency TDBC_ProjectTemplateRecord::GetRecurrency() const
{
    const TDBC_ProjectTemplates &t = Templates();
    TWF_ProjectRecurrency recurrency;
    recurrency.Init();
    recurrency.SetRecurrencyType(GetRecurrencyType());
    TWF_ProjectForceDate &date = recurrency.ForceDate;
    date.MonthOfYear = TPeriodMonthHelper::FromInt(
        date.UsesMonth() ? GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_MONTH) : 0);
    date.DayOfMonth = TPeriodDayOfMonth::FromInt(
        date.UsesDayOfMonth() ? GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_DAYOFMONTH) : 0);
    // One column holds the weekday or, for the semi-monthly types, the signed days offset.
    const qint32 dayOfWeekOrOffset = GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_DAYOFWEEK);
    // Suppose the column holds 3. For a type that uses weekdays it is converted to a weekday and
    // DaysOffset is 0; for a type that uses an offset it is converted to a days offset and
    // DayOfWeek is pdwNone. For other types the number is ignored.
    date.DayOfWeek = date.UsesDayOfWeek() ? TPeriodDayOfWeekHelper::FromInt(dayOfWeekOrOffset) : pdwNone;
    date.DaysOffset = date.UsesDaysOffset() ? TPeriodDaysOffsetHelper::FromInt(dayOfWeekOrOffset) : 0;
    return recurrency;
}

// The Uses checks are asked of the ForceDate passed in, not of the stored type, so the caller must
// hand over a recurrency whose date already matches its type. Parts not in use are stored as 0,
// which clears values left from an earlier type.
void TDBC_ProjectTemplateRecord::SetRecurrency(const TWF_ProjectRecurrency &ARecurrency)
{
    const TDBC_ProjectTemplates &t = Templates();
    const TWF_ProjectForceDate &date = ARecurrency.ForceDate;
    SetIntegerByIndex(
        t.IDX_PROJECT_TEMPLATE_RECURRENCY_TYPE, TWF_ProjectRecurrencyTypeHelper::ToInt(ARecurrency.RecurrencyType));
    SetIntegerByIndex(t.IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_MONTH, date.UsesMonth() ? int(date.MonthOfYear) : 0);
    SetIntegerByIndex(
        t.IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_DAYOFMONTH, date.UsesDayOfMonth() ? date.DayOfMonth.ToInt() : 0);
    // The weekday and the offset share this column, so just one can be saved. The weekday is
    // tested first, then the offset, and 0 is written if neither applies. GetRecurrency has to
    // test the same conditions to read the number back correctly.
    SetIntegerByIndex(t.IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_DAYOFWEEK,
        date.UsesDayOfWeek()        ? TPeriodDayOfWeekHelper::ToInt(date.DayOfWeek)
            : date.UsesDaysOffset() ? TPeriodDaysOffsetHelper::ToInt(date.DaysOffset)
                                    : 0);
}

// The deadline is read in the light of the recurrency stored in the same record. Changing the
// recurrency can therefore change what this returns, even if no deadline column was touched.
TWF_ProjectDeadline TDBC_ProjectTemplateRecord::GetAutoDeadline() const
{
    const TDBC_ProjectTemplates &t = Templates();
    const TWF_ProjectRecurrencyType recurrencyType = GetRecurrency().RecurrencyType;
    TWF_ProjectDeadline deadline;
    deadline.Init(recurrencyType);
    // This must come before the date parts, since the Uses checks and the pdtCustomPeriodEnd test
    // below look at the deadline as it stands after this call.
    deadline.SetDeadlineType(GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_TYPE), recurrencyType);
    deadline.MoveToBusinessDate = IntToWeekendTransferDirection(
        GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_TRANSFER_DIRECTION));
    TWF_ProjectForceDate &date = deadline.ForceDate;
    date.MonthOfYear = TPeriodMonthHelper::FromInt(
        date.UsesMonth() ? GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_MONTH) : 0);
    date.DayOfMonth = TPeriodDayOfMonth::FromInt(
        date.UsesDayOfMonth() ? GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_DAYOFMONTH) : 0);
    date.MonthOfQuarter = TPeriodMonthOfQuarterHelper::FromInt(date.UsesMonthOfQuarter()
            ? GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER)
            : 0);
    // Columns holding 1, 2 and 3 give a period of 1 month, 2 weeks and 3 days. For other deadline
    // types they are not read, and CustomDeadlinePeriod stays as the calls above left it.
    if (deadline.FDeadlineType == pdtCustomPeriodEnd)
        deadline.CustomDeadlinePeriod
            = {GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_MONTHS),
                GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_WEEKS),
                GetIntegerOrZeroByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_DAYS)};
    return deadline;
}

// Stores the parts that GetAutoDeadline reads back. As with SetRecurrency, date parts that the
// given ForceDate does not use are written as 0. The recurrency type is not saved here, so it has
// to be stored through SetRecurrency for the deadline to be read back under the right type.
void TDBC_ProjectTemplateRecord::SetAutoDeadline(const TWF_ProjectDeadline &AAutoDeadline)
{
    const TDBC_ProjectTemplates &t = Templates();
    const TWF_ProjectForceDate &date = AAutoDeadline.ForceDate;
    SetIntegerByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_TYPE, ProjectDeadlineTypeToInt(AAutoDeadline.FDeadlineType));
    SetIntegerByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_TRANSFER_DIRECTION,
        WeekendTransferDirectionToInt(AAutoDeadline.MoveToBusinessDate));
    SetIntegerByIndex(
        t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_MONTH, date.UsesMonth() ? int(date.MonthOfYear) : 0);
    SetIntegerByIndex(
        t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_DAYOFMONTH, date.UsesDayOfMonth() ? date.DayOfMonth.ToInt() : 0);
    SetIntegerByIndex(t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER,
        date.UsesMonthOfQuarter() ? TPeriodMonthOfQuarterHelper::ToInt(date.MonthOfQuarter) : 0);
    // For other deadline types the three columns keep their former numbers. After a change from a
    // custom period of 0 months, 2 weeks and 0 days to another type, the 2 is still in the row,
    // but GetAutoDeadline skips it because it checks the type first.
    if (AAutoDeadline.FDeadlineType == pdtCustomPeriodEnd) {
        SetIntegerByIndex(
            t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_MONTHS, AAutoDeadline.CustomDeadlinePeriod.Months);
        SetIntegerByIndex(
            t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_WEEKS, AAutoDeadline.CustomDeadlinePeriod.Weeks);
        SetIntegerByIndex(
            t.IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_DAYS, AAutoDeadline.CustomDeadlinePeriod.Days);
    }
}

TWF_ProjectPeriod TDBC_ProjectTemplateRecord::GetProjectPeriod() const
{
    TWF_ProjectPeriod period;
    // Init prepares the period for the stored recurrency type, and the two stored values are put
    // in afterwards. In the reverse order Init could overwrite them.
    period.Init(GetRecurrency().RecurrencyType);
    period.PeriodType = IntToProjectPeriodType(GetIntegerOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_PERIOD_TYPE));
    period.IncrementValue = GetIntegerOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_PERIOD_INCREMENT);
    return period;
}

// Just the period type and the increment are stored. Anything else in the period comes from Init
// with the recurrency type when GetProjectPeriod rebuilds it.
void TDBC_ProjectTemplateRecord::SetProjectPeriod(const TWF_ProjectPeriod &AProjectPeriod)
{
    SetIntegerByIndex(Templates().IDX_PROJECT_TEMPLATE_PERIOD_TYPE, ProjectPeriodTypeToInt(AProjectPeriod.PeriodType));
    SetIntegerByIndex(Templates().IDX_PROJECT_TEMPLATE_PERIOD_INCREMENT, AProjectPeriod.IncrementValue);
}

TWF_RecurrencyCopyRules TDBC_ProjectTemplateRecord::GetRecurrencyCopyRules() const
{
    return IntToRecurrencyCopyRules(
        GetIntegerOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_RECURRENCY_INSTRUCTIONS_RULES));
}

// The rules are kept as a single integer, so RecurrencyCopyRulesToInt and IntToRecurrencyCopyRules
// must stay exact opposites for stored rows to keep their meaning.
void TDBC_ProjectTemplateRecord::SetRecurrencyCopyRules(TWF_RecurrencyCopyRules AValue)
{
    SetIntegerByIndex(Templates().IDX_PROJECT_TEMPLATE_RECURRENCY_INSTRUCTIONS_RULES, RecurrencyCopyRulesToInt(AValue));
}

qint64 TDBC_ProjectTemplateRecord::GetInvoiceItemAccountID() const
{
    return GetIdOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_DEFAULT_INVOICE_ITEM_ACCOUNT);
}

void TDBC_ProjectTemplateRecord::SetInvoiceItemAccountID(qint64 AValue)
{
    SetIdOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_DEFAULT_INVOICE_ITEM_ACCOUNT, AValue);
}

Currency TDBC_ProjectTemplateRecord::GetInvoiceItemCost() const
{
    return GetMoneyByIndex(Templates().IDX_PROJECT_TEMPLATE_DEFAULT_INVOICE_ITEM_COST);
}

void TDBC_ProjectTemplateRecord::SetInvoiceItemCost(Currency AValue)
{
    SetMoneyByIndex(Templates().IDX_PROJECT_TEMPLATE_DEFAULT_INVOICE_ITEM_COST, AValue);
}

// Generates the getter and setter for a plain yes/no column; the getter falls back to false when
// there is no value. Flags with a special rule are written by hand instead: the disabled flag is
// inverted, and the completion email flag may have no column. A pair added here also needs its
// declarations in the class.
#define BCV_TEMPLATE_BOOL(NAME, INDEX)                                                                                 \
    bool TDBC_ProjectTemplateRecord::Get##NAME() const                                                                 \
    {                                                                                                                  \
        return GetBoolOrFalseByIndex(Templates().INDEX);                                                               \
    }                                                                                                                  \
    void TDBC_ProjectTemplateRecord::Set##NAME(bool AValue)                                                            \
    {                                                                                                                  \
        SetValueByIndex(Templates().INDEX, AValue);                                                                    \
    }

BCV_TEMPLATE_BOOL(ReviewInvoice, IDX_PROJECT_TEMPLATE_IS_REVIEW_INVOICE)
BCV_TEMPLATE_BOOL(RequireCustomer, IDX_PROJECT_TEMPLATE_IS_REQUIRE_CUSTOMER)
BCV_TEMPLATE_BOOL(RequireManagerToClose, IDX_PROJECT_TEMPLATE_IS_REQUIRE_MANAGER_TO_CLOSE)
BCV_TEMPLATE_BOOL(AutoCreateFirstTask, IDX_PROJECT_TEMPLATE_IS_CREATE_FIRST_TASK)
BCV_TEMPLATE_BOOL(AutoCreateHelperTask, IDX_PROJECT_TEMPLATE_IS_AUTOCREATE_HELPER_TASK)
BCV_TEMPLATE_BOOL(AttachNoteOnClose, IDX_PROJECT_TEMPLATE_IS_ATTACH_NOTE_ON_CLOSE)
BCV_TEMPLATE_BOOL(AttachNoteOnDeletion, IDX_PROJECT_TEMPLATE_IS_ATTACH_NOTE_ON_DELETION)
BCV_TEMPLATE_BOOL(CreateWorkTimeOnClose, IDX_PROJECT_TEMPLATE_IS_CREATE_WORKTIME_ON_CLOSE)
BCV_TEMPLATE_BOOL(IsEmailOnCreate, IDX_PROJECT_TEMPLATE_IS_EMAIL_ON_CREATE)
#undef BCV_TEMPLATE_BOOL

qint64 TDBC_ProjectTemplateRecord::GetCreateProjectOnClose() const
{
    return GetIdOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_CLOSE);
}

void TDBC_ProjectTemplateRecord::SetCreateProjectOnClose(qint64 AValue)
{
    SetIdOrZeroByIndex(Templates().IDX_PROJECT_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_CLOSE, AValue);
}

// Trimming happens on reading only. A subject made of blanks comes back empty, while the column
// keeps the text exactly as it was set.
QString TDBC_ProjectTemplateRecord::GetEmailOnCreateSubject() const
{
    return Trim(GetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_SUBJECT_ON_CREATE));
}

void TDBC_ProjectTemplateRecord::SetEmailOnCreateSubject(const QString &AValue)
{
    SetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_SUBJECT_ON_CREATE, AValue);
}

TExtRichText TDBC_ProjectTemplateRecord::GetEmailOnCreateBody() const
{
    return {GetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_BODY_ON_CREATE),
        GetValueByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_BODY_RTF_ON_CREATE)};
}

// Plain and rich text are two columns for one body and are replaced together, as with the project
// instructions.
void TDBC_ProjectTemplateRecord::SetEmailOnCreateBody(const TExtRichText &AValue)
{
    SetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_BODY_ON_CREATE, AValue.PlainText);
    SetValueByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_BODY_RTF_ON_CREATE, AValue.RichTextZip);
}

bool TDBC_ProjectTemplateRecord::GetIsEmailOnComplete() const
{
    // The order matters: when the column is absent, the left side is false and the negative index
    // is never used for a read.
    return HasEmailOnComplete() && GetBoolOrFalseByIndex(Templates().IDX_PROJECT_TEMPLATE_IS_EMAIL_ON_COMPLETE);
}

// On a table without the column the value is dropped and the caller is not told;
// GetIsEmailOnComplete keeps returning false.
void TDBC_ProjectTemplateRecord::SetIsEmailOnComplete(bool AValue)
{
    if (HasEmailOnComplete())
        SetValueByIndex(Templates().IDX_PROJECT_TEMPLATE_IS_EMAIL_ON_COMPLETE, AValue);
}

QString TDBC_ProjectTemplateRecord::GetEmailOnCompleteSubject() const
{
    return HasEmailOnComplete() ? GetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_SUBJECT_ON_COMPLETE)
                                : QString();
}

void TDBC_ProjectTemplateRecord::SetEmailOnCompleteSubject(const QString &AValue)
{
    if (HasEmailOnComplete())
        SetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_SUBJECT_ON_COMPLETE, AValue);
}

TExtRichText TDBC_ProjectTemplateRecord::GetEmailOnCompleteBody() const
{
    // Without the columns the body is empty, which a caller cannot tell from a body that was never
    // filled in.
    if (!HasEmailOnComplete())
        return TExtRichText();
    return {GetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_BODY_ON_COMPLETE),
        GetValueByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_BODY_RTF_ON_COMPLETE)};
}

void TDBC_ProjectTemplateRecord::SetEmailOnCompleteBody(const TExtRichText &AValue)
{
    if (!HasEmailOnComplete())
        return;
    SetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_BODY_ON_COMPLETE, AValue.PlainText);
    SetValueByIndex(Templates().IDX_PROJECT_TEMPLATE_EMAIL_BODY_RTF_ON_COMPLETE, AValue.RichTextZip);
}

// The list is passed on as text and not split or checked here. Blanks around it are cut off, so a
// list of nothing but blanks reads as empty.
QString TDBC_ProjectTemplateRecord::GetCreateProjectOnCloseCustomerList() const
{
    return Trim(GetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_CREATE_PROJECT_CUSTOMER_LIST_ON_CLOSE));
}

void TDBC_ProjectTemplateRecord::SetCreateProjectOnCloseCustomerList(const QString &AListAsString)
{
    SetStringByIndex(Templates().IDX_PROJECT_TEMPLATE_CREATE_PROJECT_CUSTOMER_LIST_ON_CLOSE, AListAsString);
}

// ---- Descriptions and built names

QString TDBC_ProjectTemplateRecord::GetProjectTemplateDescription(bool APartOfSentence, bool) const
{
    // With ID 12 and the name Audit the result is: project template #12: "Audit". The first word
    // is capitalised when the text does not continue a sentence. ID 0 marks a template that has
    // not been inserted yet, so neither number nor name is shown. The second parameter has no name
    // and does not affect the text.
    const qint64 id = GetProjectTemplateID();
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new project template") : QStringLiteral("New project template");
    QString text = (APartOfSentence ? QStringLiteral("project template #") : QStringLiteral("Project template #"))
        + QString::number(id);
    // The name is trimmed before the test, so a name made of blanks leaves the text at the number,
    // without an empty pair of quotes.
    const QString name = Trim(GetProjectTemplateName());
    if (!name.isEmpty())
        text += QStringLiteral(": \"") + name + QLatin1Char('"');
    return text;
}

// Looks the template up in the cache and lets the record describe itself. ID 0 is answered before
// the lookup because no stored row stands behind it. An ID that is not found, say 12, still gives
// a usable text: unknown project template #12.
QString TDBC_ProjectTemplateRecord::GetProjectTemplateDescription(
    TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, bool APartOfSentence, bool AShowDeleted)
{
    if (AProjectTemplateID == 0)
        return APartOfSentence ? QStringLiteral("new project template") : QStringLiteral("New project template");
    if (IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate
        = ADBC_Factory->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(AProjectTemplateID))
        return projectTemplate->GetProjectTemplateDescription(APartOfSentence, AShowDeleted);
    return (APartOfSentence ? QStringLiteral("unknown project template #")
                            : QStringLiteral("Unknown project template #"))
        + QString::number(AProjectTemplateID);
}

// Audit and Plan become: Audit >> Plan. The overload that takes a task template ID ends here after
// finding both names.
QString TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskTemplateName(
    const QString &AProjectTemplateName, const QString &ATaskTemplateName)
{
    return JoinWithSeparator(AProjectTemplateName, ATaskTemplateName, QStringLiteral(" >> "));
}

QString TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskOrderTaskTemplateName(
    const QString &AProjectTemplateName, const QString &ATaskTemplateName, qint32 ATaskOrder)
{
    // Padding to two digits lets names sort as text in task order: 3 becomes 03 and comes before
    // 12. This holds for orders 0 to 99; 100 stays as it is and would sort before 11.
    const QString order = (ATaskOrder < 10 ? QStringLiteral("0") : QString()) + QString::number(ATaskOrder);
    // Joined from the left, so order 3 of Audit with the task Plan gives: Audit >> 03 >> Plan.
    return JoinWithSeparator(JoinWithSeparator(AProjectTemplateName, order, QStringLiteral(" >> ")), ATaskTemplateName,
        QStringLiteral(" >> "));
}

namespace {

// Stands in for the project template name, both for a task template that belongs to none and for
// one whose project template is not in the cache.
const QString kCustomTask = QStringLiteral("Custom task");

// Holds plain values taken from the two cache records, so the name builders can work after the
// records have been let go.
struct TTaskTemplateNames {
    // Stays false when the task template is not in the cache; the other fields then keep their
    // defaults and must not be used for a name.
    bool Found = false;
    qint64 ProjectTemplateID = 0;
    QString TaskTemplateName;
    qint32 Order = 0;
    QString ProjectTemplateName; ///< "Custom task" without a cached project template
};

// Collects what both name builders need. The inner block ends the hold on the task template record
// before the project template is looked up, so the two cache records are not held at the same
// time.
TTaskTemplateNames TaskTemplateNames(TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID)
{
    TTaskTemplateNames names;
    {
        IDBC_CacheRecord<TDBC_TaskTemplateRecord> taskTemplate
            = ADBC_Factory->GetDBC<TDBC_TaskTemplates>()->GetRecordIntf(ATaskTemplateID);
        if (!taskTemplate)
            return names;
        names.Found = true;
        names.ProjectTemplateID = taskTemplate->GetProjectTemplateID();
        names.TaskTemplateName = taskTemplate->GetTaskTemplateName();
        names.Order = taskTemplate->GetTaskTemplateOrder();
    }
    // The fallback is put in first and replaced only if the project template is found.
    // ProjectTemplateID keeps its value either way, so a caller can still tell a custom task from
    // a template that was not found.
    names.ProjectTemplateName = kCustomTask;
    if (names.ProjectTemplateID != 0)
        if (IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate
            = ADBC_Factory->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(names.ProjectTemplateID))
            names.ProjectTemplateName = projectTemplate->GetProjectTemplateName();
    return names;
}

} // namespace

QString TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskTemplateName(
    TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID)
{
    const TTaskTemplateNames names = TaskTemplateNames(ADBC_Factory, ATaskTemplateID);
    // Without a cached task template there are no names to join, so the task template's own
    // description for that ID is used.
    if (!names.Found)
        return TDBC_TaskTemplateRecord::GetTaskTemplateDescription(ADBC_Factory, ATaskTemplateID, false, false);
    return BuildProjectTemplateTaskTemplateName(names.ProjectTemplateName, names.TaskTemplateName);
}

QString TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskOrderTaskTemplateName(
    TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID)
{
    const TTaskTemplateNames names = TaskTemplateNames(ADBC_Factory, ATaskTemplateID);
    if (!names.Found)
        return TDBC_TaskTemplateRecord::GetTaskTemplateDescription(ADBC_Factory, ATaskTemplateID, false, false);
    // A custom task has no project template to be ordered in, so the number is left out: Custom
    // task >> Plan. With a project template ID that is not in the cache the number stays, as in:
    // Custom task >> 03 >> Plan.
    if (names.ProjectTemplateID == 0)
        return BuildProjectTemplateTaskTemplateName(kCustomTask, names.TaskTemplateName);
    return BuildProjectTemplateTaskOrderTaskTemplateName(
        names.ProjectTemplateName, names.TaskTemplateName, names.Order);
}

// Fills in an action for this template but does not post it; the caller owns the result and may
// add to it, as PostAction does. Owner, ID and name are read at the moment of the call, so the
// action shows the record as it is then.
std::unique_ptr<TDBC_UserActionRecord> TDBC_ProjectTemplateRecord::PrepareUserAction(
    quint16 AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(FParentDBC->DBC_Factory(),
        TUserActionType(AUserActionType), taeProjectTemplate, GetProjectTemplateID(), ASessionMutex);
    action->ForUserID(GetDefaultProjectOwnerID()).ForObject(GetProjectTemplateDescription(true, false));
    return action;
}

// ---- Operations

namespace {

// Shared by the static enable, disable and delete calls. An ID of 0 or one that is not in the
// cache ends without any effect or message. The operation works on the cached record itself, not
// on a copy, and the reference is held only for the length of the call, so it must not be kept.
void RunOnCachedProjectTemplate(TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID,
    const std::function<void(TDBC_ProjectTemplateRecord &ARecord)> &AOperation)
{
    if (AProjectTemplateID == 0)
        return;
    IDBC_CacheRecord<TDBC_ProjectTemplateRecord> cached
        = ADBC_Factory->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(AProjectTemplateID);
    if (cached)
        AOperation(*cached.operator->());
}

} // namespace

// Call it at the point where the record has the state to be logged. After an insert the new ID is
// in place; after a change of owner the action refers to the new one. Post takes over ownership of
// the action.
void TDBC_ProjectTemplateRecord::PostAction(
    quint16 AUserActionType, const QString &AExtraAction, const TWF_WriteFrame &AFrame) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareUserAction(AUserActionType, AFrame.SessionMutex);
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
}

// Returns an empty string if no rule refers to the template, otherwise a message for the user.
// DisableProjectTemplate and DeleteProjectTemplate do not call it, so the check is up to whoever
// starts them. Task templates are looked at first and only the first hit is reported, so another
// message may follow once that rule has been removed.
QString TDBC_ProjectTemplateRecord::ValidateProjectTemplateDeleteOrDisable(TDBC_Factory *ADBC_Factory,
    const QString &AActionName, qint64 AProjectTemplateID, const QString &AProjectTemplateName)
{
    // All five texts go into one arg call, which fills the places in a single pass. With chained
    // calls, a template name containing %2 would itself be filled in by the next call. AActionName
    // lands in the middle of a sentence, so it has to be a verb such as delete.
    const auto reason = [&](const QString &AKind, const QString &AName, const QString &ARule) {
        return QStringLiteral("The project template \"%1\" is assigned to %2 \"%3\" by rule \"%4\".\r\nPlease "
                              "remove this rule to be able to %5 this project template.")
            .arg(AProjectTemplateName, AKind, AName, ARule, AActionName);
    };
    QString assigned;
    if (ADBC_Factory->GetDBC<TDBC_TaskTemplates>()->GetIsAssignedToOnTaskClose(AProjectTemplateID, assigned))
        return reason(QStringLiteral("task template"), assigned,
            QStringLiteral("Create the following non-recurrent project upon task completion"));
    if (ADBC_Factory->GetDBC<TDBC_ProjectTemplates>()->GetIsAssignedToOnProjectClose(AProjectTemplateID, assigned))
        return reason(QStringLiteral("project template"), assigned,
            QStringLiteral("Create a new non-recurrent project on project completion"));
    return QString();
}

// Inserts the record as a new row, whatever it held before. Clearing the ID and the deleted flag
// is what lets DuplicateProjectTemplate pass in a copy of an existing row.
void TDBC_ProjectTemplateRecord::CreateNewProjectTemplate(const TWF_WriteFrame &AFrame)
{
    SetIdentityValue(0);
    SetDeletedValue(false);
    NotifyDBC_Insert(AFrame.Broadcaster);
    // Logged after the insert, so that the action carries the ID of the new row and not 0.
    PostAction(101, QString(), AFrame);
}

// The new values must already be set on the record. The three flags do not decide what is saved;
// they only add words to the logged action. With the first and third set, the text names
// recurrency and start date; with none set, no extra text is logged.
void TDBC_ProjectTemplateRecord::UpdateProjectTemplate(
    bool ARecurrencyTypeChanged, bool ADeadlineChanged, bool AForceStartDateChanged, const TWF_WriteFrame &AFrame)
{
    NotifyDBC_Update(AFrame.Broadcaster);
    const QString changed = FlagsToEnglishList({ARecurrencyTypeChanged, ADeadlineChanged, AForceStartDateChanged},
        {QStringLiteral("recurrency"), QStringLiteral("deadline"), QStringLiteral("start date")});
    PostAction(102, changed.isEmpty() ? QString() : QStringLiteral("and changed ") + changed, AFrame);
}

// Works in two passes. The first inserts the new template and copies of its task templates, noting
// which old ID became which new one. The second corrects the on-failure links, which still hold
// old IDs. If task 5 pointed to 7 and the copies are 21 and 22, task 21 first points to 7 and ends
// up pointing to 22.
void TDBC_ProjectTemplateRecord::DuplicateProjectTemplate(TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID,
    const QString &ANewProjectTemplateName, bool ACopyDisabledTaskTemplates, const TWF_WriteFrame &AFrame)
{
    // A copy is changed and inserted, so the cached source template stays untouched.
    std::unique_ptr<TDBC_ProjectTemplateRecord> copy = CopyOfCachedRecord<TDBC_ProjectTemplateRecord>(
        *ADBC_Factory->GetDBC<TDBC_ProjectTemplates>(), AProjectTemplateID);
    if (AProjectTemplateID == 0 || !copy)
        return;
    // The values came along with the copy and not through setters, so the record is marked as
    // modified for the insert.
    copy->SetModified();
    copy->SetProjectTemplateName(ANewProjectTemplateName);
    copy->CreateNewProjectTemplate(AFrame);
    // Can only be read after the insert, since CreateNewProjectTemplate starts by setting the ID
    // to 0.
    const qint64 newID = copy->GetProjectTemplateID();
    auto &tasks = *ADBC_Factory->GetDBC<TDBC_TaskTemplates>();
    TStdUniqueIdKeyValDictionary<qint64> ids(32, false);
    // Copies made during the walk join the cache; they belong to the new template and are passed over.
    std::vector<std::unique_ptr<TSQL_Record>> sources;
    // The walk only gathers copies and the inserts come later, so the table does not grow while it
    // is being walked. Deleted task templates are left out, and disabled ones are taken only on
    // request.
    tasks.Iterate(false, [&](TDBC_TaskTemplateRecord *ARecord, bool &) {
        if (!ARecord->GetDeletedValue() && ARecord->GetProjectTemplateID() == AProjectTemplateID
            && (!ARecord->GetIsDisabled() || ACopyDisabledTaskTemplates))
            sources.push_back(ARecord->GetCopy());
    });
    for (std::unique_ptr<TSQL_Record> &source : sources) {
        auto &taskTemplate = static_cast<TDBC_TaskTemplateRecord &>(*source);
        // The old ID has to be saved before the insert gives the copy a new one, as it is the key
        // for the link correction.
        const qint64 oldID = taskTemplate.GetTaskTemplateID();
        taskTemplate.SetModified();
        taskTemplate.SetProjectTemplateID(newID);
        taskTemplate.CreateNewTaskTemplate(AFrame);
        ids.TryAdd(oldID, taskTemplate.GetTaskTemplateID());
    }
    // Links are corrected only now because a task may point to one that is copied after it; the ID
    // pairs are complete only when the loop above has ended.
    std::vector<std::unique_ptr<TSQL_Record>> remapped;
    tasks.Iterate(true, [&](TDBC_TaskTemplateRecord *ARecord, bool &) {
        if (ARecord->GetProjectTemplateID() == newID && ARecord->GetTaskTemplateOnFailure() != 0)
            remapped.push_back(ARecord->GetCopy());
    });
    for (std::unique_ptr<TSQL_Record> &row : remapped) {
        auto &taskTemplate = static_cast<TDBC_TaskTemplateRecord &>(*row);
        // Stays 0 when the linked task was not copied, for example because it was disabled. The
        // link is then cleared, so that the new template does not point into the old one.
        qint64 target = 0;
        ids.TryGetValueByKey(taskTemplate.GetTaskTemplateOnFailure(), target);
        // Earlier change marks are dropped, so that the on-failure link is the one field marked
        // for this update.
        taskTemplate.ResetModified();
        taskTemplate.SetTaskTemplateOnFailure(target);
        taskTemplate.NotifyDBC_Update(AFrame.Broadcaster);
    }
}

void TDBC_ProjectTemplateRecord::EnableProjectTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame)
{
    RunOnCachedProjectTemplate(ADBC_Factory, AProjectTemplateID,
        [&](TDBC_ProjectTemplateRecord &ARecord) { ARecord.EnableProjectTemplate(AFrame); });
}

// Also clears the deleted flag, so it brings back a deleted template as well. It changes this row
// alone: projects completed and triggers switched off by DisableProjectTemplate stay that way.
void TDBC_ProjectTemplateRecord::EnableProjectTemplate(const TWF_WriteFrame &AFrame)
{
    // Must come before the setters; placed after them, it would wipe the marks for the two flags
    // that are to be saved.
    ResetModified();
    SetIsEnabled(true);
    SetDeletedValue(false);
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(104, QString(), AFrame);
}

// The step shared by disabling and deleting: the template's projects are completed and their
// recurrency is stopped, with the same explanation given to both calls. The projects are found by
// this record's ID.
void TDBC_ProjectTemplateRecord::CloseProjectsOfTemplate(const QString &AExplanation, const TWF_WriteFrame &AFrame)
{
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    TDBC_ProjectRecordTable::CompleteProjectsOfTemplate(factory, GetProjectTemplateID(), AExplanation, AFrame);
    TDBC_ProjectRecordTable::StopRecurrencyByProjectTemplate(factory, GetProjectTemplateID(), AExplanation, AFrame);
}

void TDBC_ProjectTemplateRecord::DisableProjectTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame)
{
    RunOnCachedProjectTemplate(ADBC_Factory, AProjectTemplateID,
        [&](TDBC_ProjectTemplateRecord &ARecord) { ARecord.DisableProjectTemplate(AFrame); });
}

// Projects and problem triggers are dealt with while the template is still enabled, and the row is
// changed last. The deleted flag is cleared, so the result is a disabled template and not a
// deleted one.
void TDBC_ProjectTemplateRecord::DisableProjectTemplate(const TWF_WriteFrame &AFrame)
{
    CloseProjectsOfTemplate(QStringLiteral("project template was disabled"), AFrame);
    TWF_Services::NotesAndProblems().DisableProblemTriggersByProjectTemplate(
        FParentDBC->DBC_Factory(), GetProjectTemplateID(), false, AFrame);
    ResetModified();
    SetIsEnabled(false);
    SetDeletedValue(false);
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(105, QString(), AFrame);
}

void TDBC_ProjectTemplateRecord::DeleteProjectTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame)
{
    RunOnCachedProjectTemplate(ADBC_Factory, AProjectTemplateID,
        [&](TDBC_ProjectTemplateRecord &ARecord) { ARecord.DeleteProjectTemplate(AFrame); });
}

// Goes further than disabling: the problem triggers are deleted instead of switched off. The row
// is written in two steps, an update for the disabled flag and then the delete.
void TDBC_ProjectTemplateRecord::DeleteProjectTemplate(const TWF_WriteFrame &AFrame)
{
    CloseProjectsOfTemplate(QStringLiteral("project template was deleted"), AFrame);
    TWF_Services::NotesAndProblems().DeleteProblemTriggersByProjectTemplate(
        FParentDBC->DBC_Factory(), GetProjectTemplateID(), AFrame);
    // Logged before the row changes, unlike in the other actions, so the description is taken from
    // the template as it was before the delete.
    PostAction(103, QString(), AFrame);
    // The delete writes only the deleted flag: the disabled flag goes first.
    ResetModified();
    SetIsEnabled(false);
    NotifyDBC_Update(AFrame.Broadcaster);
    NotifyDBC_Delete(AFrame.Broadcaster);
}

// Replaces one default owner by another across the cached templates. A new ID of 0 raises an
// exception before any template is touched. An old ID of 0 is allowed and picks the templates of
// owner type potUser that have no owner yet.
void TDBC_ProjectTemplateRecord::ChangeDefaultProjectOwner(TDBC_Factory *ADBC_Factory, qint64 AOldDefaultProjectOwnerID,
    qint64 ANewDefaultProjectOwnerID, const TWF_WriteFrame &AFrame)
{
    if (ANewDefaultProjectOwnerID == 0)
        throw Exception(QStringLiteral("Cannot set the new default project owner to nobody."));
    ADBC_Factory->GetDBC<TDBC_ProjectTemplates>()->Iterate(true, [&](TDBC_ProjectTemplateRecord *ARecord, bool &) {
        // The type is tested as well, because an equal ID under another owner type does not refer
        // to the user being replaced. Deleted templates keep their old owner.
        if (!ARecord->GetDeletedValue() && ARecord->GetDefaultProjectOwnerType() == potUser
            && ARecord->GetDefaultProjectOwnerID() == AOldDefaultProjectOwnerID)
            ARecord->ChangeDefaultProjectOwner(AOldDefaultProjectOwnerID, ANewDefaultProjectOwnerID, AFrame);
    });
}

// The old ID is used for the log text only and is not compared with the stored owner. The new ID
// is not checked for 0 here; the static overload does that.
void TDBC_ProjectTemplateRecord::ChangeDefaultProjectOwner(
    qint64 AOldDefaultProjectOwnerID, qint64 ANewDefaultProjectOwnerID, const TWF_WriteFrame &AFrame)
{
    ResetModified();
    SetDefaultProjectOwnerID(ANewDefaultProjectOwnerID);
    // Type and ID are both set after ResetModified, so the update carries the pair.
    SetValueByIndex(Templates().IDX_PROJECT_TEMPLATE_OWNER_TYPE, qint32(0));
    NotifyDBC_Update(AFrame.Broadcaster);
    IUserActionUsers &users = GetUserActionUsers(*FParentDBC->DBC_Factory());
    // Without a former owner there is nobody to name, so an old ID of 0 switches to the shorter
    // text that mentions only the new owner.
    PostAction(102,
        AOldDefaultProjectOwnerID != 0 ? QStringLiteral("by changing the default project owner from %1 to %2")
                                             .arg(users.GetUserDescription(AOldDefaultProjectOwnerID, true, false),
                                                 users.GetUserDescription(ANewDefaultProjectOwnerID, true, false))
                                       : QStringLiteral("by setting the default project owner to %1")
                                             .arg(users.GetUserDescription(ANewDefaultProjectOwnerID, true, false)),
        AFrame);
}

} // namespace bcv
