/*
 * Holds the work time row and its controller: typed access to the columns, texts for captions and
 * audit records, and the writes that bill an entry, take it off an invoice or delete it. The
 * controller creates each record and notes the column positions as it adds the fields; the records
 * then look those positions up in their controller, where -1 marks a column the database version
 * lacks. Begin and end times are stored in server UTC and converted to local time on access.
 * Writes post an audit record, and changes that may also touch an invoice run in one transaction
 * with the audit after it. Some writes do their work on the thread they are given and fork onto a
 * pool without one.
 */
#include "records/billing/ClassDBC_GlWorkTime.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "records/billing/ClassDBC_GlInvoiceItems.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/documents/ClassDBC_Documents.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "security/ClassDBC_Users.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UserActionUsers.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/ValueTexts.h"

#include <QDate>
#include <cmath>

namespace bcv {

namespace {

const QString kTable = QStringLiteral("TT_WORK_TIME");
// The first schema versions with the columns concerned, tested with >=. CreateDatabaseRecord adds
// columns by them, and Load starts polling from the last one on.
constexpr int kBillingDescriptionVersion = 179;
constexpr int kAccountVersion = 181;
constexpr int kPollingVersion = 200;

// The cast is unchecked, so a record may only have a TDBC_GlWorkTime as its parent;
// CreateDatabaseRecord ensures this by passing itself.
const TDBC_GlWorkTime &WorkTime(const TDBC_Base *AParent)
{
    return *static_cast<const TDBC_GlWorkTime *>(AParent);
}

// An id of 0 means "no link" in this class and is stored as Null. GetIdOrZeroByIndex is used on
// the way back, so callers deal only with 0.
Variant IdOrNull(qint64 AValue)
{
    return AValue == 0 ? Variant::Null() : Variant(AValue);
}

/// "YYYY-MM-DD hh:mm" of a time, to the nearest minute.
QString YmdHm(TDateTime AValue)
{
    // The whole value is rounded before it is split, so 20 seconds before midnight becomes 00:00
    // of the next day and never "24:00". A value of 1.5 gives 2160 minutes, which is day 1 and 720
    // minutes, hence 12:00.
    const qint64 minutes = std::llround(AValue * 1440.0);
    // Integer division truncates towards zero, so negative values need the shift to round down.
    // For -1 minute, (-1 - 1439) / 1440 is day -1 and the rest is 1439, or 23:59; plain division
    // would leave a negative time of day.
    const qint64 day = minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440;
    const qint64 ofDay = minutes - day * 1440;
    return DateToYmdTextOrEmpty(TDateTime(day))
        + QStringLiteral(" %1:%2").arg(ofDay / 60, 2, 10, QLatin1Char('0')).arg(ofDay % 60, 2, 10, QLatin1Char('0'));
}

/// The user name of the owner; empty where the factory has no users cache.
QString OwnerName(TDBC_Factory *ADBC_Factory, qint64 AOwnerID)
{
    // Searches the factory's controllers by type and takes the first match, so a factory without
    // users gives an empty name instead of an error.
    for (TDBC_Base *controller : ADBC_Factory->DBCs())
        if (auto *users = dynamic_cast<TDBC_Users *>(controller))
            return users->GetUserNameByID(AOwnerID);
    return QString();
}

QString NewWorkTimeText(bool APartOfSentence)
{
    return APartOfSentence ? QStringLiteral("new work time") : QStringLiteral("New Work Time");
}

} // namespace

// ---- Filter texts

TGlWorkTimeEntityTypeFilter TGlWorkTimeEntityTypeFilterHelper::FromInt(qint64 AValue)
{
    // Unknown numbers fall back to the unfiltered choice instead of raising. wtefNonCustomer
    // serves as the highest ordinal, so an enumerator added after it must also move this bound.
    return AValue >= 0 && AValue <= wtefNonCustomer ? TGlWorkTimeEntityTypeFilter(AValue) : wfefAll;
}

QString TGlWorkTimeEntityTypeFilterHelper::AsString(TGlWorkTimeEntityTypeFilter AValue)
{
    // Indexed by the ordinal, so the texts must keep the order of the enumerators. Going through
    // FromInt keeps a value cast from a bad number inside the array.
    static const char *const texts[] = {"All", "Assigned to a task", "Assigned to a project", "Assigned to a client",
        "Assigned to a document", "Not assigned to anything", "Not assigned to a client"};
    return QString::fromLatin1(texts[FromInt(AValue)]);
}

void TGlWorkTimeEntityTypeFilterHelper::FillStrings(TStringObjectList &AList)
{
    // The order here is the order of the list, not of the ordinals, so each text carries its
    // ordinal for FromInt to turn back. The entry for "All" is not offered.
    AList.clear();
    for (TGlWorkTimeEntityTypeFilter value :
        {wtefCustomer, wtefTask, wtefProject, wtefDocument, wtefNonCustomer, wtefUnassigned})
        AList.append({AsString(value), qint64(value)});
}

// ---- Record

std::unique_ptr<TSQL_Record> TDBC_GlWorkTimeRecord::GetCopy() const
{
    return std::make_unique<TDBC_GlWorkTimeRecord>(*this);
}

void TDBC_GlWorkTimeRecord::SetAllValuesToDefault()
{
    // The base goes first so that the values set below have the last word.
    TDBC_GlRecord::SetAllValuesToDefault();
    const TDBC_GlWorkTime &w = WorkTime(FParentDBC);
    SetValueByIndex(w.IDX_WT_ENTITY_TYPE, Variant(qint32(wteUnassigned)));
    SetValueByIndex(w.IDX_WT_BILLING_STATUS, Variant(qint32(bsNonBillable)));
    SetValueByIndex(w.IDX_WT_DELETED, Variant(false));
    SetValueByIndex(w.IDX_WT_BILLING_CATEGORY, Variant(qint64(0)));
    SetValueByIndex(w.IDX_WT_DURATION, Variant(qint64(0)));
    SetDateTimeOrZeroByIndex(w.IDX_WT_DATE, 0);
    // The account and rate columns arrive with the same schema version, so one index answers for
    // both.
    if (w.IDX_A_ID >= 0) {
        SetValueByIndex(w.IDX_A_ID, Variant(qint64(0)));
        SetMoneyByIndex(w.IDX_WT_BUDGETED_RATE, Currency());
    }
}

TGlWorkTimeEntityType TDBC_GlWorkTimeRecord::GetEntityType() const
{
    return TGlWorkTimeEntityTypeHelper::FromInt(GetIntegerByIndex(WorkTime(FParentDBC).IDX_WT_ENTITY_TYPE));
}

// Writes a getter and setter pair for a column that exists in every schema version. These setters
// store 0 as 0, unlike the invoice and entity type setters, which turn it into Null; SQL written
// against these columns must expect both forms.
#define BCV_WORK_TIME_ID(Name, Index)                                                                                  \
    qint64 TDBC_GlWorkTimeRecord::Get##Name() const                                                                    \
    {                                                                                                                  \
        return GetIdOrZeroByIndex(WorkTime(FParentDBC).Index);                                                         \
    }                                                                                                                  \
    void TDBC_GlWorkTimeRecord::Set##Name(qint64 AValue)                                                               \
    {                                                                                                                  \
        SetValueByIndex(WorkTime(FParentDBC).Index, Variant(AValue));                                                  \
    }
BCV_WORK_TIME_ID(OwnerID, IDX_WT_OWNER)
BCV_WORK_TIME_ID(CustomerID, IDX_CUSTOMER_ID)
BCV_WORK_TIME_ID(TaskID, IDX_TASK_ID)
BCV_WORK_TIME_ID(TaskTemplateID, IDX_TASK_TEMPLATE_ID)
BCV_WORK_TIME_ID(ProjectID, IDX_PROJECT_ID)
BCV_WORK_TIME_ID(ProjectTemplateID, IDX_PROJECT_TEMPLATE_ID)
BCV_WORK_TIME_ID(BillingCategoryID, IDX_WT_BILLING_CATEGORY)
BCV_WORK_TIME_ID(DurationInMinutes, IDX_WT_DURATION)
#undef BCV_WORK_TIME_ID

qint64 TDBC_GlWorkTimeRecord::GetDocumentID() const
{
    return GetIdOrZeroByIndex(WorkTime(FParentDBC).IDX_DOC_ID);
}

qint64 TDBC_GlWorkTimeRecord::GetInvoiceID() const
{
    return GetIdOrZeroByIndex(WorkTime(FParentDBC).IDX_I_ID);
}

void TDBC_GlWorkTimeRecord::SetInvoiceID(qint64 AInvoiceID)
{
    // Passing 0 clears the link to Null, which is how ChangeWithInvoice takes an entry off its
    // invoice.
    SetValueByIndex(WorkTime(FParentDBC).IDX_I_ID, IdOrNull(AInvoiceID));
}

qint64 TDBC_GlWorkTimeRecord::GetInvoiceItemID() const
{
    return GetIdOrZeroByIndex(WorkTime(FParentDBC).IDX_II_ID);
}

void TDBC_GlWorkTimeRecord::SetInvoiceItemID(qint64 AInvoiceItemID)
{
    SetValueByIndex(WorkTime(FParentDBC).IDX_II_ID, IdOrNull(AInvoiceItemID));
}

qint64 TDBC_GlWorkTimeRecord::GetAccountID() const
{
    const int index = WorkTime(FParentDBC).IDX_A_ID;
    // Below schema 181 there is no such column and the answer is 0, the same as for an entry
    // without an account.
    return index < 0 ? 0 : GetIdOrZeroByIndex(index);
}

void TDBC_GlWorkTimeRecord::SetAccountID(qint64 AAccountID)
{
    // On an older schema the value is dropped without an error, so AddToInvoice can set it without
    // testing the version.
    if (const int index = WorkTime(FParentDBC).IDX_A_ID; index >= 0)
        SetValueByIndex(index, Variant(AAccountID));
}

Currency TDBC_GlWorkTimeRecord::GetBudgetedRate() const
{
    const int index = WorkTime(FParentDBC).IDX_WT_BUDGETED_RATE;
    return index < 0 ? Currency() : GetMoneyByIndex(index);
}

void TDBC_GlWorkTimeRecord::SetBudgetedRate(Currency ARate)
{
    if (const int index = WorkTime(FParentDBC).IDX_WT_BUDGETED_RATE; index >= 0)
        SetMoneyByIndex(index, ARate);
}

TGlBillingStatus TDBC_GlWorkTimeRecord::GetBillingStatus() const
{
    const qint32 value = GetIntegerByIndex(WorkTime(FParentDBC).IDX_WT_BILLING_STATUS);
    // Raises instead of guessing a status. GetWorkTimeDescription and IsInvoiceable read the
    // status through here, so a bad value also stops the audit record that PostAction builds from
    // that description.
    if (value < bsBillable || value > bsBilled)
        throw Exception(QStringLiteral("Invalid work time billing status value: %1").arg(value));
    return TGlBillingStatus(value);
}

void TDBC_GlWorkTimeRecord::SetBillingStatus(TGlBillingStatus AValue)
{
    SetValueByIndex(WorkTime(FParentDBC).IDX_WT_BILLING_STATUS, Variant(qint32(TGlBillingStatusHelper::ToInt(AValue))));
}

QString TDBC_GlWorkTimeRecord::GetBillingDescription() const
{
    const int index = WorkTime(FParentDBC).IDX_WT_BILLING_DESCRIPTION;
    return index < 0 ? QString() : GetStringByIndex(index);
}

void TDBC_GlWorkTimeRecord::SetBillingDescription(const QString &ABillingDescription)
{
    if (const int index = WorkTime(FParentDBC).IDX_WT_BILLING_DESCRIPTION; index >= 0) {
        // Text made only of blanks counts as none and is stored as Null.
        const QString text = Trim(ABillingDescription);
        SetValueByIndex(index, text.isEmpty() ? Variant::Null() : Variant(text));
    }
}

TExtRichText TDBC_GlWorkTimeRecord::GetComments() const
{
    const TDBC_GlWorkTime &w = WorkTime(FParentDBC);
    TExtRichText comments;
    comments.PlainText = GetStringByIndex(w.IDX_WT_COMMENTS);
    comments.RichTextZip = GetValueByIndex(w.IDX_WT_COMMENTS_RTF);
    return comments;
}

void TDBC_GlWorkTimeRecord::SetComments(const TExtRichText &AComments)
{
    const TDBC_GlWorkTime &w = WorkTime(FParentDBC);
    // Only the plain text is trimmed; the rich text is stored exactly as given. Both columns are
    // written together so that they describe the same comment.
    const QString text = Trim(AComments.PlainText);
    SetValueByIndex(w.IDX_WT_COMMENTS, text.isEmpty() ? Variant::Null() : Variant(text));
    SetValueByIndex(w.IDX_WT_COMMENTS_RTF, AComments.RichTextZip);
}

void TDBC_GlWorkTimeRecord::SetDurationInQty(Currency ADurationInQty)
{
    // hours × 60 in ten-thousandths of a minute, to the whole minute with halves to the even one
    const qint64 scaled = ADurationInQty.Raw * 60;
    // With 0.125 hours the raw value 1250 gives 75000, so 7 minutes and a rest of 5000; that is
    // exactly half and 7 is odd, so the result is 8. With 0.375 hours it is 22 and a half, and the
    // even 22 stays.
    qint64 minutes = scaled / Currency::Scale;
    // The remainder takes the sign of the dividend in C++, so negative durations leave a negative
    // rest and need the mirrored test below.
    const qint64 rest = scaled % Currency::Scale;
    const qint64 half = Currency::Scale / 2;
    if (rest > half || (rest == half && (minutes & 1)))
        ++minutes;
    else if (rest < -half || (rest == -half && (minutes & 1)))
        --minutes;
    SetDurationInMinutes(minutes);
}

TDateTime TDBC_GlWorkTimeRecord::GetDate() const
{
    // Cuts off the time of day, so comparing two dates does not depend on what was handed to
    // SetDate.
    return std::floor(GetDateTimeOrZeroByIndex(WorkTime(FParentDBC).IDX_WT_DATE));
}

void TDBC_GlWorkTimeRecord::SetDate(TDateTime ADate)
{
    SetDateTimeOrZeroByIndex(WorkTime(FParentDBC).IDX_WT_DATE, ADate);
}

TDateTime TDBC_GlWorkTimeRecord::StoredToLocal(int AIndex) const
{
    const TDateTime stored = GetDateTimeOrZeroByIndex(AIndex);
    // 0 stands for "no time". Converting it would shift it to some other moment, and callers that
    // test for 0 would take it for a real one.
    if (stored == 0)
        return 0;
    // The delta is the gap between the server's UTC clock and this machine's. With a delta of five
    // minutes a stored 10:00 is 10:05 in this machine's UTC, which then becomes local time.
    // LocalToStored undoes both steps in reverse order.
    const double delta = FParentDBC->DBC_Factory()->ServerTimeManager()->GetServerTimeUtcDelta();
    return TServerTimeManager::GetLocalTimeFromUTC(stored + delta);
}

Variant TDBC_GlWorkTimeRecord::LocalToStored(TDateTime ALocal) const
{
    // A caller clears a begin or end time by setting 0. Null reads back as 0 through
    // StoredToLocal, and HasDurationOnly relies on that.
    if (ALocal == 0)
        return Variant::Null();
    const double delta = FParentDBC->DBC_Factory()->ServerTimeManager()->GetServerTimeUtcDelta();
    const TDateTime stored = TServerTimeManager::GetUTCFromLocalTime(ALocal) - delta;
    // A result of exactly 0 would read back as "no time", so it is stored as Null and only one
    // form of it is written.
    return stored == 0 ? Variant::Null() : Variant::FromDateTime(stored);
}

TDateTime TDBC_GlWorkTimeRecord::GetBeginTimeLocal() const
{
    return StoredToLocal(WorkTime(FParentDBC).IDX_WT_BEGIN_TIMESTAMP_UTC);
}

void TDBC_GlWorkTimeRecord::SetBeginTimeLocal(TDateTime AValue)
{
    SetValueByIndex(WorkTime(FParentDBC).IDX_WT_BEGIN_TIMESTAMP_UTC, LocalToStored(AValue));
}

TDateTime TDBC_GlWorkTimeRecord::GetEndTimeLocal() const
{
    return StoredToLocal(WorkTime(FParentDBC).IDX_WT_END_TIMESTAMP_UTC);
}

void TDBC_GlWorkTimeRecord::SetEndTimeLocal(TDateTime AValue)
{
    SetValueByIndex(WorkTime(FParentDBC).IDX_WT_END_TIMESTAMP_UTC, LocalToStored(AValue));
}

// Sets the type and the task link and leaves the other links alone, because GetEntityDescription
// also uses the client, project and template ids of a task entry. A caller that changes the type
// must clear links that no longer apply. The project, client and document variants work the same
// way.
void TDBC_GlWorkTimeRecord::SetTaskEntityType(qint64 ATaskID)
{
    const TDBC_GlWorkTime &w = WorkTime(FParentDBC);
    SetValueByIndex(w.IDX_WT_ENTITY_TYPE, Variant(qint32(wteTask)));
    SetValueByIndex(w.IDX_TASK_ID, IdOrNull(ATaskID));
}

void TDBC_GlWorkTimeRecord::SetProjectEntityType(qint64 AProjectID)
{
    const TDBC_GlWorkTime &w = WorkTime(FParentDBC);
    SetValueByIndex(w.IDX_WT_ENTITY_TYPE, Variant(qint32(wteProject)));
    SetValueByIndex(w.IDX_PROJECT_ID, IdOrNull(AProjectID));
}

void TDBC_GlWorkTimeRecord::SetCustomerEntityType(qint64 ACustomerID)
{
    const TDBC_GlWorkTime &w = WorkTime(FParentDBC);
    SetValueByIndex(w.IDX_WT_ENTITY_TYPE, Variant(qint32(wteCustomer)));
    SetValueByIndex(w.IDX_CUSTOMER_ID, IdOrNull(ACustomerID));
}

void TDBC_GlWorkTimeRecord::SetDocumentEntityType(qint64 ADocumentID)
{
    const TDBC_GlWorkTime &w = WorkTime(FParentDBC);
    SetValueByIndex(w.IDX_WT_ENTITY_TYPE, Variant(qint32(wteDocument)));
    SetValueByIndex(w.IDX_DOC_ID, IdOrNull(ADocumentID));
}

void TDBC_GlWorkTimeRecord::SetUnassignedEntityType()
{
    const TDBC_GlWorkTime &w = WorkTime(FParentDBC);
    SetValueByIndex(w.IDX_WT_ENTITY_TYPE, Variant(qint32(wteUnassigned)));
    // Clears the four links that the other entity type setters write. The template ids and the
    // invoice links keep their values.
    for (int index : {w.IDX_CUSTOMER_ID, w.IDX_TASK_ID, w.IDX_PROJECT_ID, w.IDX_DOC_ID})
        SetValueByIndex(index, Variant::Null());
}

void TDBC_GlWorkTimeRecord::SetDefaultPeriodAndDuration()
{
    const TDBC_GlWorkTime &w = WorkTime(FParentDBC);
    const double delta = FParentDBC->DBC_Factory()->ServerTimeManager()->GetServerTimeUtcDelta();
    // The source is already UTC, so only the server delta has to come off; LocalToStored would
    // convert from local time once too often. The end is rounded first, which puts the begin
    // exactly 60 minutes before it.
    const TDateTime end = RoundDateTime(2, true, TServerTimeManager::GetLocalTimeNowUTC() - delta);
    const TDateTime begin = end - 60.0 / 1440.0;
    SetValueByIndex(w.IDX_WT_END_TIMESTAMP_UTC, end == 0 ? Variant::Null() : Variant::FromDateTime(end));
    SetValueByIndex(w.IDX_WT_BEGIN_TIMESTAMP_UTC, begin == 0 ? Variant::Null() : Variant::FromDateTime(begin));
    // Must match the 60 minutes between begin and end above; nothing derives one from the other.
    SetDurationInMinutes(60);
    // The day is today on the local calendar, while the period is in UTC. Just after midnight the
    // period can therefore begin on the day before this date.
    SetDate(QDateToDateTime(QDate::currentDate()));
}

QString TDBC_GlWorkTimeRecord::GetEntityDescription() const
{
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    switch (GetEntityType()) {
    case wteTask: {
        // The task text is read through a query passed in from here, so this case needs one of its
        // own while the others pass only the factory.
        TSQL_QueryPtr query = factory->CreateQuery();
        return TDBC_TaskRecord::GetTaskProjectDescriptionForCustomer(factory, *query, GetCustomerID(), GetTaskID(),
            GetTaskTemplateID(), GetProjectID(), GetProjectTemplateID(), true);
    }
    case wteProject:
        return TDBC_ProjectRecord::GetProjectDescriptionForCustomer(
            factory, GetCustomerID(), GetProjectID(), GetProjectTemplateID(), true);
    case wteCustomer:
        return TDBC_Customers::GetCustomerDescription(factory, GetCustomerID(), true, false);
    case wteDocument:
        return TDBC_DocumentRecord::GetDocumentDescriptionForCustomer(
            factory, GetCustomerID(), GetDocumentID(), true, true);
    case wteUnassigned:
        // Leads to the empty text, which SetInfoField takes as the sign to leave out its last "
        // for ".
        break;
    }
    return QString();
}

// Composes the info text from the record's current values: owner, client or non-client, duration
// with date and period, then the entity. The setters do not refresh it, so it has to be called
// after they have run and before the row is written.
void TDBC_GlWorkTimeRecord::SetInfoField()
{
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    QString text = GetUserActionUsers(*factory).GetUserDescription(GetOwnerID(), false, false);
    text += GetCustomerID() != 0 ? QStringLiteral(" accrued client work time")
                                 : QStringLiteral(" accrued non-client work time");
    text += QStringLiteral(" for ")
        + GetDurationText(factory, GetDurationInMinutes(), GetDate(), GetBeginTimeLocal(), GetEndTimeLocal());
    if (const QString entity = GetEntityDescription(); !entity.isEmpty())
        text += QStringLiteral(" for ") + entity;
    text = Trim(text);
    SetValueByIndex(WorkTime(FParentDBC).IDX_WT_INFO, text.isEmpty() ? Variant::Null() : Variant(text));
}

QString TDBC_GlWorkTimeRecord::GetWorkTimeFormCaption() const
{
    const qint64 id = GetWorkTimeID();
    if (id == 0)
        return QStringLiteral("Create Work Time");
    // Tested before the edit caption, because a deleted entry also has an id and may only be
    // viewed.
    if (IsDeleted())
        return QStringLiteral("View Work Time #%1").arg(id) + DeletedMarkerSuffix;
    return QStringLiteral("Edit Work Time #%1").arg(id);
}

QString TDBC_GlWorkTimeRecord::GetDurationText(TDBC_Factory *ADBC_Factory, qint64 ADurationInMinutes, TDateTime ADate,
    TDateTime ABeginLocalTime, TDateTime AEndLocalTime)
{
    Q_UNUSED(ADBC_Factory);
    // DurationToText is given a fraction of a day, so 90 minutes are passed as 0.0625.
    const QString duration = DurationToText(true, double(ADurationInMinutes) / 1440.0);
    const QString date = DateToYmdTextOrEmpty(ADate);
    // The period is shown only when both ends are known; with one missing the text falls back to
    // the duration and the date.
    if (ABeginLocalTime != 0 && AEndLocalTime != 0)
        return QStringLiteral("%1 on %2 (from %3 till %4)")
            .arg(duration, date, YmdHm(ABeginLocalTime), YmdHm(AEndLocalTime));
    return QStringLiteral("%1 on %2").arg(duration, date);
}

QString TDBC_GlWorkTimeRecord::GetWorkTimeDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetWorkTimeID();
    QString text = JoinWithSeparator(TGlBillingStatusHelper::AsString(GetBillingStatus()),
        id != 0 ? QStringLiteral("Work Time #%1").arg(id) : QStringLiteral("New Work Time"), QStringLiteral(" "));
    // Lowercases only the letters A to Z, and does so before the owner's name is added, so that
    // the name keeps its capitals.
    if (APartOfSentence)
        for (QChar &c : text)
            if (c.unicode() >= 'A' && c.unicode() <= 'Z')
                c = QChar(c.unicode() - 'A' + 'a');
    text += QStringLiteral(" accrued by ") + OwnerName(FParentDBC->DBC_Factory(), GetOwnerID());
    const QString duration = GetDurationText(
        FParentDBC->DBC_Factory(), GetDurationInMinutes(), GetDate(), GetBeginTimeLocal(), GetEndTimeLocal());
    if (!duration.isEmpty())
        text += QStringLiteral(" for the period of ") + duration;
    // Placed in front last, so the lowercasing above does not touch the marker.
    if (IsDeleted() && AShowDeleted)
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_GlWorkTimeRecord::GetWorkTimeDescription(
    TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID, bool APartOfSentence, bool AShowDeleted)
{
    if (AWorkTimeID == 0)
        return NewWorkTimeText(APartOfSentence);
    // A missing row, a failed query or an invalid billing status all end in the "new work time"
    // text, so a caller always gets a description. It cannot tell from the text that the entry was
    // not found.
    try {
        TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
        std::unique_ptr<TDBC_GlWorkTimeRecord> record
            = ADBC_Factory->GetDBC<TDBC_GlWorkTime>()->ReadWorkTime(*query, AWorkTimeID);
        if (record)
            return record->GetWorkTimeDescription(APartOfSentence, AShowDeleted);
    } catch (...) { }
    return NewWorkTimeText(APartOfSentence);
}

Currency TDBC_GlWorkTimeRecord::ConvertDurationToQuantity(qint64 ADurationInMinutes)
{
    return GlWorkTimeDurationToQuantity(ADurationInMinutes);
}

bool TDBC_GlWorkTimeRecord::IsInvoiceable() const
{
    const TGlBillingStatus status = GetBillingStatus();
    // Entries already billed count too, so the answer stays true once an entry is on an invoice.
    // Code looking for entries still to be billed must test the status itself.
    return status == bsBillable || status == bsBilled;
}

bool TDBC_GlWorkTimeRecord::HasDurationOnly() const
{
    const TDBC_GlWorkTime &w = WorkTime(FParentDBC);
    // Reads the stored values without conversion, since only their presence matters. A Null and a
    // stored zero time both count as absent.
    return GetDateTimeOrZeroByIndex(w.IDX_WT_BEGIN_TIMESTAMP_UTC) == 0
        && GetDateTimeOrZeroByIndex(w.IDX_WT_END_TIMESTAMP_UTC) == 0;
}

// Collects the entry's owner, links and description as they are at this moment, so the record must
// already carry its id and final values. The description leaves out the deleted marker, so the
// audit of a deletion names the entry in the same way as any other.
void TDBC_GlWorkTimeRecord::PostAction(int AActionCode, const QString &AExtraAction,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), TUserActionType(AActionCode), taeWorkTime, GetWorkTimeID(), ASessionMutex);
    action->ForUserID(GetOwnerID())
        .ForCustomerID(GetCustomerID())
        .ForTaskID(GetTaskID())
        .ForTaskTemplateID(GetTaskTemplateID())
        .ForProjectID(GetProjectID())
        .ForProjectTemplateID(GetProjectTemplateID())
        .ForDocumentID(GetDocumentID())
        .ForObject(GetWorkTimeDescription(true, false));
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

// ---- Writes

qint64 TDBC_GlWorkTimeRecord::CreateNewWorkTime(TDBC_Factory *ADBC_Factory,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TUpdateHandler &AUpdateHandler)
{
    std::unique_ptr<TDBC_Record> created = ADBC_Factory->GetDBC<TDBC_GlWorkTime>()->CreateDatabaseRecord();
    auto &record = static_cast<TDBC_GlWorkTimeRecord &>(*created);
    AUpdateHandler(record);
    // Comes after the handler so that an id it may have set, for instance by copying another
    // entry, cannot survive into the insert.
    record.SetIdentityValue(0);
    record.NotifyDBC_Insert(ABroadcaster);
    // Follows the insert because the audit record needs the new id, and because an insert that
    // raises must not leave an audit entry behind.
    record.PostAction(101, QString(), ASessionMutex, ABroadcaster, AThread);
    return record.GetWorkTimeID();
}

void TDBC_GlWorkTimeRecord::UpdateWorkTime(TDBC_Factory *ADBC_Factory,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TUpdateHandler &AUpdateHandler)
{
    // Starts from an empty record, not from the stored row, so the handler must set the identity
    // and each column it wants written. It should also set the owner, links and status, because
    // the audit record is built from this same object.
    std::unique_ptr<TDBC_Record> created = ADBC_Factory->GetDBC<TDBC_GlWorkTime>()->CreateDatabaseRecord();
    auto &record = static_cast<TDBC_GlWorkTimeRecord &>(*created);
    // Clears the change marks left by building the record, so that what counts as modified
    // afterwards comes from the handler.
    record.ResetModified();
    AUpdateHandler(record);
    // Has to read the record before it is moved away below; after that the reference must not be
    // used.
    record.PostAction(102, QString(), ASessionMutex, ABroadcaster, AThread);
    // The forked update takes the record over and frees it once written.
    TDBC_Record::NotifyDBC_Update(std::move(created), ABroadcaster);
}

void TDBC_GlWorkTimeRecord::AddToInvoice(qint64 AInvoiceID, qint64 AInvoiceItemID, bool AUpdateInvoiceRecord,
    Currency ANewBudgetedRate, qint64 ANewAccountID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    Q_UNUSED(AUpdateInvoiceRecord);
    // Confines the update to the billing columns set below, so other columns changed meanwhile by
    // someone else are not overwritten with the values this record was read with.
    ResetModified();
    SetBillingStatus(bsBilled);
    SetInvoiceID(AInvoiceID);
    SetInvoiceItemID(AInvoiceItemID);
    SetAccountID(ANewAccountID);
    SetBudgetedRate(ANewBudgetedRate);
    // Written before the audit is posted, so a failed update raises first and leaves no record of
    // a billing that did not happen.
    NotifyDBC_Update(ABroadcaster);
    PostAction(218,
        QStringLiteral("to ")
            + TDBC_GlInvoiceRecord::GetInvoiceDescription(FParentDBC->DBC_Factory(), AInvoiceID, true, true),
        ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlWorkTimeRecord::AddToInvoice(TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID, qint64 AInvoiceID,
    qint64 AInvoiceItemID, bool AUpdateInvoiceRecord, Currency ANewBudgetedRate, qint64 ANewAccountID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    TDBC_GlWorkTime &controller = *ADBC_Factory->GetDBC<TDBC_GlWorkTime>();
    // With a thread the work is done right here and errors reach the caller. Without one the
    // method forks and calls itself with the worker, which then takes this branch.
    if (AThread) {
        TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
        std::unique_ptr<TDBC_GlWorkTimeRecord> record = controller.ReadWorkTime(*query, AWorkTimeID);
        // ReadWorkTime answers null for an unknown id, and the entry may have been removed since
        // the user loaded the list.
        if (!record)
            throw Exception(
                QStringLiteral("Work time #%1 no longer exists. Reload the list and try again.").arg(AWorkTimeID));
        record->AddToInvoice(AInvoiceID, AInvoiceItemID, AUpdateInvoiceRecord, ANewBudgetedRate, ANewAccountID,
            ASessionMutex, ABroadcaster, AThread);
        return;
    }
    // Everything is captured by value because this call returns before the worker runs. The
    // factory and the broadcaster are raw pointers and must outlive the job.
    controller.ThreadPool()->Fork([=](TStdPooledThread *AWorker) {
        try {
            AddToInvoice(ADBC_Factory, AWorkTimeID, AInvoiceID, AInvoiceItemID, AUpdateInvoiceRecord, ANewBudgetedRate,
                ANewAccountID, ASessionMutex, ABroadcaster, AWorker);
        } catch (...) {
            // No caller is left to catch an exception on the worker, so it is reported here
            // instead of leaving the job.
            ReportThreadError(QStringLiteral("Billing work time"), std::current_exception());
        }
    });
}

// Common core of deleting an entry and of taking it off its invoice. It runs on the calling
// thread; the first function changes the rows inside the transaction, the second posts the audit
// records once that has succeeded.
void TDBC_GlWorkTimeRecord::ChangeWithInvoice(TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID, bool ADelete,
    bool AChangeItem, bool AUnlinkOnly, TGlInvoiceStatus AInvoiceStatus, bool AInvoiceDeleted,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    TDBC_GlWorkTime &controller = *ADBC_Factory->GetDBC<TDBC_GlWorkTime>();
    // Declared outside both functions because the announcements keep plain pointers to these
    // records, and the second function still reads them.
    std::unique_ptr<TDBC_GlWorkTimeRecord> record;
    std::unique_ptr<TDBC_GlInvoiceRecord> invoice;
    QString invoiceExtra;
    QString extra;
    GlWriteInOneTransaction(
        ADBC_Factory, ABroadcaster,
        [&](TSQL_Query &AQuery, std::vector<TGlAnnouncement> &AAnnounce) {
            // Locked before it is read, so the invoice links found below cannot change between the
            // read and the write.
            GlLockRows(ADBC_Factory, AQuery, kTable, QStringLiteral("WT_ID"), {AWorkTimeID});
            record = controller.ReadWorkTime(AQuery, AWorkTimeID);
            if (!record)
                return;
            // Copied before the setters below clear the links; the invoice step and the audit text
            // still need both ids.
            const qint64 invoiceID = record->GetInvoiceID();
            const qint64 itemID = record->GetInvoiceItemID();
            // An entry without both links is on no invoice, so there is nothing to take off.
            // Dropping the record also keeps the second function from posting an audit entry.
            if (!ADelete && (invoiceID == 0 || itemID == 0)) {
                record.reset();
                return;
            }
            if (!ADelete)
                extra = QStringLiteral("from ")
                    + TDBC_GlInvoiceRecord::GetInvoiceDescription(ADBC_Factory, invoiceID, true, true);
            record->ResetModified();
            if (ADelete) {
                // A deletion only sets the mark; the row, its billing status and its invoice links
                // stay.
                record->SetDeletedValue(true);
            } else {
                // Returns the entry to billable, so it can be put on another invoice.
                record->SetBillingStatus(bsBillable);
                record->SetInvoiceID(0);
                record->SetInvoiceItemID(0);
            }
            GlStep(ADelete ? QStringLiteral("delete work time") : QStringLiteral("take work time off invoice"));
            record->ExecInTransaction(AQuery, ttUpdate);
            AAnnounce.push_back({record.get(), ADelete ? ttDelete : ttUpdate});
            // Needs both links, so a deletion of an entry that was never billed leaves the
            // invoices alone.
            if (AChangeItem && invoiceID != 0 && itemID != 0) {
                // The item is deleted only from a draft that is itself not deleted. With an issued
                // invoice, or with AUnlinkOnly, the flag is false and the item is changed without
                // asking for its deletion.
                const bool deleteItem = !AUnlinkOnly && AInvoiceStatus == isDraft && !AInvoiceDeleted;
                invoiceExtra = TDBC_GlInvoiceRecord::ChangeItemInTransaction(ADBC_Factory, AQuery, invoiceID, itemID,
                    deleteItem, invoice, AAnnounce, ASessionMutex, ABroadcaster, AThread);
            }
        },
        [&] {
            // Empty when the row was missing or was not on an invoice, so nothing was written and
            // nothing is audited.
            if (!record)
                return;
            record->PostAction(ADelete ? 103 : 109, extra, ASessionMutex, ABroadcaster, AThread);
            // The text is filled only by the invoice step, so testing it also guards the use of
            // the invoice record, which stays null otherwise.
            if (!invoiceExtra.isEmpty()) {
                std::unique_ptr<TDBC_UserActionRecord> action = invoice->PrepareUserAction(102, ASessionMutex);
                action->ExtraAction(invoiceExtra);
                TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
            }
        });
}

void TDBC_GlWorkTimeRecord::DeleteFromInvoice(TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID, bool ADeleteInvoiceItem,
    bool AUnlinkInvoiceItem, TGlInvoiceStatus AInvoiceStatus, bool AInvoiceDeleted,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (AWorkTimeID == 0)
        return;
    // Deleting wins over unlinking: with both flags set, AChangeItem is true and AUnlinkOnly
    // false. With only unlink set both are true, and with neither the entry leaves the invoice
    // while the item is not touched.
    ChangeWithInvoice(ADBC_Factory, AWorkTimeID, false, ADeleteInvoiceItem || AUnlinkInvoiceItem, !ADeleteInvoiceItem,
        AInvoiceStatus, AInvoiceDeleted, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlWorkTimeRecord::DeleteWorkTimeItem(TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID,
    bool ADeleteInvoiceItemFromDraftInvoice, TGlInvoiceStatus AInvoiceStatus, bool AInvoiceDeleted,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (AThread) {
        // Without ADeleteInvoiceItemFromDraftInvoice the invoice is left as it is. With it, the
        // draft test in ChangeWithInvoice decides whether the item may go.
        ChangeWithInvoice(ADBC_Factory, AWorkTimeID, true, ADeleteInvoiceItemFromDraftInvoice, false, AInvoiceStatus,
            AInvoiceDeleted, ASessionMutex, ABroadcaster, AThread);
        return;
    }
    // Runs on the invoices pool, where AddToInvoice uses the pool of the work time controller. The
    // worker calls back with itself as the thread, so the fork happens once.
    ADBC_Factory->GetDBC<TDBC_GlInvoices>()->ThreadPool()->Fork([=](TStdPooledThread *AWorker) {
        try {
            DeleteWorkTimeItem(ADBC_Factory, AWorkTimeID, ADeleteInvoiceItemFromDraftInvoice, AInvoiceStatus,
                AInvoiceDeleted, ASessionMutex, ABroadcaster, AWorker);
        } catch (...) {
            ReportThreadError(QStringLiteral("Deleting work time"), std::current_exception());
        }
    });
}

qint64 TDBC_GlWorkTimeRecord::GetWorkTimeOwnerID(TDBC_Factory *ADBC_Factory, qint64 AWorkTimeID)
{
    // Answers 0 for a missing row, for an entry without an owner and for any failure, so 0 cannot
    // be read as proof that the entry does not exist.
    try {
        const Variant owner = ADBC_Factory->sqlGetValueOrNull(*ADBC_Factory->CreateQuery(),
            QStringLiteral("SELECT [WT_OWNER] AS [RESULT] FROM [TT_WORK_TIME] WHERE [WT_ID]=%1").arg(AWorkTimeID));
        return owner.IsEmptyOrNull() ? 0 : owner.ToInt64();
    } catch (...) {
        return 0;
    }
}

void TDBC_GlWorkTimeRecord::TryAddWorkTimeOwnerIDs(
    TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &AWorkTimeIDs, TStdUniqueIdList *AOwnerIDs)
{
    const QString ids = AWorkTimeIDs.GetListOfIDs(QStringLiteral(","));
    // An empty list would produce "IN ()", which is invalid SQL.
    if (ids.isEmpty() || !AOwnerIDs)
        return;
    ADBC_Factory->sqlIterate(
        QStringLiteral("SELECT [WT_OWNER] FROM [TT_WORK_TIME] WHERE [WT_ID] IN (%1)").arg(ids), [&](TSQL_Query &ARow) {
            const Variant owner = ARow.Field(0).Value();
            // Entries without an owner are skipped. Several entries may share one, so the same id
            // can be offered more than once. Unlike in GetWorkTimeOwnerID, a failing query is not
            // caught here.
            if (!owner.IsEmptyOrNull() && owner.ToInt64() != 0)
                AOwnerIDs->TryAdd(owner.ToInt64());
        });
}

// ---- Controller

TDBC_GlWorkTime::TDBC_GlWorkTime(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etWorkTime) { }

void TDBC_GlWorkTime::Clear()
{
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    // Every column position has to be listed, since one left out would keep pointing at a field of
    // an earlier schema. The positions are filled again by the next CreateDatabaseRecord under the
    // same lock.
    for (int *index : {&IDX_WT_ID, &IDX_WT_ENTITY_TYPE, &IDX_WT_BILLING_STATUS, &IDX_WT_CREATED_TIMESTAMP_UTC,
             &IDX_WT_BEGIN_TIMESTAMP_UTC, &IDX_WT_END_TIMESTAMP_UTC, &IDX_WT_OWNER, &IDX_CUSTOMER_ID, &IDX_TASK_ID,
             &IDX_TASK_TEMPLATE_ID, &IDX_PROJECT_ID, &IDX_PROJECT_TEMPLATE_ID, &IDX_DOC_ID, &IDX_I_ID, &IDX_II_ID,
             &IDX_WT_INFO, &IDX_WT_COMMENTS, &IDX_WT_COMMENTS_RTF, &IDX_WT_DELETED, &IDX_WT_BILLING_CATEGORY,
             &IDX_WT_DURATION, &IDX_WT_DATE, &IDX_WT_BILLING_DESCRIPTION, &IDX_A_ID, &IDX_WT_BUDGETED_RATE,
             &IDX_WT_DBCMT_ID})
        *index = -1;
}

void TDBC_GlWorkTime::Load()
{
    TDBC_Base::Load();
    // Older databases lack the WT_DBCMT_ID column, so polling starts only from the version that
    // adds it, and after the base has loaded.
    if (TablesVersionDB() >= kPollingVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_GlWorkTime::CreateDatabaseRecord()
{
    // Creating a record also writes the shared position members, because AddField receives them by
    // reference; the lock keeps threads that create records, or call Clear, from mixing their
    // writes.
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_GlWorkTimeRecord>(
        this, kTable, QStringLiteral("WT_ID"), 0, IDX_WT_ID, QStringLiteral("WT_DELETED"), false, IDX_WT_DELETED, 28);
    const auto add = [&](const char *AName, TFieldType AType, const Variant &ADefault, int &AIndex) {
        record->AddField(QString::fromLatin1(AName), AType, ADefault, AIndex);
    };
    // The default for the time columns is 0, which StoredToLocal and HasDurationOnly take as "no
    // time".
    const Variant zeroTime = Variant::FromDateTime(0);
    add("WT_ENTITY_TYPE", ftInteger, Variant(qint32(0)), IDX_WT_ENTITY_TYPE);
    add("WT_BILLING_STATUS", ftInteger, Variant(qint32(0)), IDX_WT_BILLING_STATUS);
    add("WT_CREATED_TIMESTAMP_UTC", ftDateTime, zeroTime, IDX_WT_CREATED_TIMESTAMP_UTC);
    add("WT_BEGIN_TIMESTAMP_UTC", ftDateTime, zeroTime, IDX_WT_BEGIN_TIMESTAMP_UTC);
    add("WT_END_TIMESTAMP_UTC", ftDateTime, zeroTime, IDX_WT_END_TIMESTAMP_UTC);
    add("WT_OWNER", ftLargeint, Variant(qint64(0)), IDX_WT_OWNER);
    add("CUSTOMER_ID", ftLargeint, Variant::Null(), IDX_CUSTOMER_ID);
    add("TASK_ID", ftLargeint, Variant::Null(), IDX_TASK_ID);
    // The project and template positions belong to columns with older-looking names: TASK_TYPE_ID
    // for the task template, TICKET_ID for the project and TICKET_TYPE_ID for its template. SQL
    // text has to use the column names.
    add("TASK_TYPE_ID", ftLargeint, Variant::Null(), IDX_TASK_TEMPLATE_ID);
    add("TICKET_ID", ftLargeint, Variant::Null(), IDX_PROJECT_ID);
    add("TICKET_TYPE_ID", ftLargeint, Variant::Null(), IDX_PROJECT_TEMPLATE_ID);
    add("DOC_ID", ftLargeint, Variant::Null(), IDX_DOC_ID);
    add("I_ID", ftLargeint, Variant::Null(), IDX_I_ID);
    add("II_ID", ftLargeint, Variant::Null(), IDX_II_ID);
    add("WT_INFO", ftWideString, Variant::Null(), IDX_WT_INFO);
    add("WT_COMMENTS", ftWideString, Variant::Null(), IDX_WT_COMMENTS);
    add("WT_COMMENTS_RTF", ftBlob, Variant::Null(), IDX_WT_COMMENTS_RTF);
    add("WT_BILLING_CATEGORY", ftLargeint, Variant(qint64(0)), IDX_WT_BILLING_CATEGORY);
    add("WT_DURATION", ftLargeint, Variant(qint64(0)), IDX_WT_DURATION);
    add("WT_DATE", ftDate, zeroTime, IDX_WT_DATE);
    const int version = TablesVersionDB();
    // Columns that depend on the version come last, so the positions before them are the same on
    // every schema. A skipped column keeps the -1 that its accessors test for.
    if (version >= kBillingDescriptionVersion)
        add("WT_BILLING_DESCRIPTION", ftWideString, Variant::Null(), IDX_WT_BILLING_DESCRIPTION);
    if (version >= kAccountVersion) {
        add("A_ID", ftLargeint, Variant(qint64(0)), IDX_A_ID);
        add("WT_BUDGETED_RATE", ftCurrency, Variant(Currency()), IDX_WT_BUDGETED_RATE);
    }
    if (version >= kPollingVersion)
        add("WT_DBCMT_ID", ftLargeint, Variant::Null(), IDX_WT_DBCMT_ID);
    // Comes after the fields are added, because the positions are known only then. Only the
    // created column is handed over; begin and end are ordinary values that callers set.
    record->SetTimestampFields(IDX_WT_CREATED_TIMESTAMP_UTC, -1, TServerTimeManager::dtvServerUTC);
    if (version >= kPollingVersion)
        record->SetDbcmtGuidField(IDX_WT_DBCMT_ID);
    return record;
}

std::unique_ptr<TDBC_GlWorkTimeRecord> TDBC_GlWorkTime::ReadWorkTime(TSQL_Query &AQuery, qint64 AWorkTimeID)
{
    // Passes ownership on without a copy. The cast holds because CreateDatabaseRecord builds
    // exactly this type.
    std::unique_ptr<TDBC_GlWorkTimeRecord> record(
        static_cast<TDBC_GlWorkTimeRecord *>(CreateDatabaseRecord().release()));
    // Set before the select, which takes no id of its own and so depends on the record carrying
    // it.
    record->SetIdentityValue(AWorkTimeID);
    // A missing row reads as none; any other failure passes on.
    if (AWorkTimeID == 0
        || DBC_Factory()
               ->sqlGetValueOrNull(
                   AQuery, QStringLiteral("SELECT [WT_ID] FROM [TT_WORK_TIME] WHERE [WT_ID]=%1").arg(AWorkTimeID))
               .IsEmptyOrNull())
        return nullptr;
    // Reached only for a row that was just found. Callers must handle the null answer above:
    // AddToInvoice raises, the description falls back to its "new" text and ChangeWithInvoice does
    // nothing.
    record->ExecSelect(AQuery);
    return record;
}

} // namespace bcv
