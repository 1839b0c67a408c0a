/*
 * Keeps calendar events as rows of one table and carries them between a provider's event objects
 * and the scheduler's. CopyFromCalendarEvent fills a row, IsSameCalendarEvent tells whether a
 * provider's event differs from it, and CreateSchedulerEvent finds or makes the scheduler's event
 * and has CopyToSchedulerEvent fill it. Rows hold no column positions of their own: the accessors
 * ask the controller, whose CreateDatabaseRecord sets the positions and whose Clear drops them,
 * both under FColumnsLock. Times are stored in the event's own zone and turned into UTC on
 * reading. A series must be in the scheduler's storage before its single occurrences can be added.
 */
#include "calendar/ClassDBC_CalendarEvents.h"

#include "calendar/CalendarTime.h"
#include "calendar/ClassICalRecurrence.h"
#include "foundation/containers/StdRecordDictionary.h"

#include <cmath>

namespace bcv {

namespace {

// The table, its identity column and its deleted flag go straight to the record's constructor; the
// other columns are named in the list in CreateDatabaseRecord.
const QString kTable = QStringLiteral("CAL_EVENTS");
const QString kIdentity = QStringLiteral("CE_ID");
const QString kDeleted = QStringLiteral("CE_DELETED");
// A TDateTime counts days, so a second is 1/86400 of one.
constexpr TDateTime OneSecond = 1.0 / 86400;

// Strips every character up to code 32 at both ends, control characters and line breaks included.
// Unlike QString::trimmed it keeps a no-break space (code 160), so the two are not interchangeable
// in comparisons. A text of blanks only gives an empty text.
QString Trimmed(const QString &AText)
{
    qsizetype begin = 0, end = AText.size();
    while (begin < end && AText.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && AText.at(end - 1).unicode() <= 32)
        --end;
    return AText.mid(begin, end - begin);
}

// Tells whether two times are at most one second apart: 10:00:00 and 10:00:01 match, 10:00:00 and
// 10:00:02 do not.
bool SameTime(TDateTime A, TDateTime B)
{
    // Inclusive, with room for the rounding of stored milliseconds.
    return std::fabs(A - B) <= OneSecond + 1e-10;
}

/// The IANA id a stored zone name resolves to; "Etc/UTC" for empty and unknown names.
QString ResolvedZoneId(const QString &AZoneName)
{
    // The name is trimmed first, so a zone stored with blanks around it still resolves.
    return QString::fromUtf8(CalendarTimeZone(Trimmed(AZoneName)).id());
}

} // namespace

// ---- Record

const TDBC_CalendarEvents &TDBC_CalendarEventRecord::Columns() const
{
    // The cast is unchecked and holds because CreateDatabaseRecord passes its own controller as
    // the parent. A row built with any other kind of controller would read its positions from the
    // wrong object.
    return *static_cast<const TDBC_CalendarEvents *>(FParentDBC);
}

std::unique_ptr<TSQL_Record> TDBC_CalendarEventRecord::GetCopy() const
{
    // The copy constructor keeps the row's own type, so the copy still offers the event accessors.
    // A class derived from this one needs its own override, or its copies lose the derived part.
    return std::make_unique<TDBC_CalendarEventRecord>(*this);
}

// Reads a stored ordinal and limits it to 0..AMax, so that the casts in the enum getters yield
// only known values. Null, negative and too large numbers read as 0: with AMax 2, a stored 2 stays
// 2 and a stored 3 becomes 0.
int TDBC_CalendarEventRecord::GetEnumByIndex(int AIndex, int AMax) const
{
    const int value = GetIntegerOrZeroByIndex(AIndex);
    return value >= 0 && value <= AMax ? value : 0;
}

// Combines a time column with its zone column. The shared path of the three UTC getters, so start,
// finish and original start follow the same rules.
TDateTime TDBC_CalendarEventRecord::ZoneTimeToUtcByIndex(int ATimeIndex, int AZoneIndex) const
{
    const TDateTime stored = GetDateTimeOrZeroByIndex(ATimeIndex);
    const QString zone = GetStringByIndex(AZoneIndex);
    // A 0 means that there is no time and must not be shifted by a zone offset. A time without a
    // zone is returned as it is, which means it is taken as UTC already.
    if (stored == 0 || zone.isEmpty())
        return stored;
    return ZoneTimeToUtc(stored, CalendarTimeZone(zone));
}

// These four macros generate a getter and setter pair per column. Each call looks the position up
// in the controller again, so the accessors follow the positions set by the latest
// CreateDatabaseRecord.
#define BCV_TEXT_COLUMN(Getter, Setter, Index)                                                                         \
    QString TDBC_CalendarEventRecord::Getter() const                                                                   \
    {                                                                                                                  \
        return GetStringByIndex(Columns().Index);                                                                      \
    }                                                                                                                  \
    void TDBC_CalendarEventRecord::Setter(const QString &AValue)                                                       \
    {                                                                                                                  \
        SetStringByIndex(Columns().Index, AValue);                                                                     \
    }
// A Null time reads as 0, the value the UTC getters treat as no time. The accessors pass the time
// through without any zone conversion.
#define BCV_TIME_COLUMN(Getter, Setter, Index)                                                                         \
    TDateTime TDBC_CalendarEventRecord::Getter() const                                                                 \
    {                                                                                                                  \
        return GetDateTimeOrZeroByIndex(Columns().Index);                                                              \
    }                                                                                                                  \
    void TDBC_CalendarEventRecord::Setter(TDateTime AValue)                                                            \
    {                                                                                                                  \
        SetDateTimeOrZeroByIndex(Columns().Index, AValue);                                                             \
    }
// A Null flag reads as false, so a caller cannot tell a missing value from a stored false.
#define BCV_BOOL_COLUMN(Getter, Setter, Index)                                                                         \
    bool TDBC_CalendarEventRecord::Getter() const                                                                      \
    {                                                                                                                  \
        return GetBoolOrFalseByIndex(Columns().Index);                                                                 \
    }                                                                                                                  \
    void TDBC_CalendarEventRecord::Setter(bool AValue)                                                                 \
    {                                                                                                                  \
        SetValueByIndex(Columns().Index, Variant(AValue));                                                             \
    }
// The setter stores the ordinal unchecked, while the getter limits it to Max. The ordinals are
// therefore part of the stored data: reordering an enum changes the meaning of existing rows.
#define BCV_ENUM_COLUMN(Type, Getter, Setter, Index, Max)                                                              \
    Type TDBC_CalendarEventRecord::Getter() const                                                                      \
    {                                                                                                                  \
        return static_cast<Type>(GetEnumByIndex(Columns().Index, Max));                                                \
    }                                                                                                                  \
    void TDBC_CalendarEventRecord::Setter(Type AValue)                                                                 \
    {                                                                                                                  \
        SetValueByIndex(Columns().Index, Variant(qint32(AValue)));                                                     \
    }

// The last argument of the enum lines is the highest ordinal that is read back. An enum that gains
// a value needs a higher limit here, or the new value is stored but reads as 0.
BCV_TEXT_COLUMN(GetEventID, SetEventID, IDX_CE_EVENT_ID)
BCV_TEXT_COLUMN(GetRecurringEventID, SetRecurringEventID, IDX_CE_RECURR_EVENT_ID)
BCV_TEXT_COLUMN(GetRecurrenceInfo, SetRecurrenceInfo, IDX_CE_RECURR_INFO)
BCV_TEXT_COLUMN(GetStartTimeZone, SetStartTimeZone, IDX_CE_START_TIME_ZONE)
BCV_TEXT_COLUMN(GetOriStartTimeZone, SetOriStartTimeZone, IDX_CE_ORI_START_TIME_ZONE)
BCV_TEXT_COLUMN(GetFinishTimeZone, SetFinishTimeZone, IDX_CE_FINISH_TIME_ZONE)
BCV_TEXT_COLUMN(GetSummary, SetSummary, IDX_CE_SUMMARY)
BCV_TEXT_COLUMN(GetLocation, SetLocation, IDX_CE_LOCATION)
BCV_TEXT_COLUMN(GetResourceID, SetResourceID, IDX_CE_RESOURCE_ID)
BCV_TEXT_COLUMN(GetRawData, SetRawData, IDX_CE_RAW_DATA)
BCV_TEXT_COLUMN(GetSequence, SetSequence, IDX_CE_SEQUENCE)
BCV_TEXT_COLUMN(GetWebLink, SetWebLink, IDX_CE_WEBLINK)
BCV_TIME_COLUMN(GetOriUpdatedUTC, SetOriUpdatedUTC, IDX_CE_ORI_UPDATED_TIME_UTC)
BCV_TIME_COLUMN(GetOriCreatedUTC, SetOriCreatedUTC, IDX_CE_ORI_CREATED_TIME_UTC)
BCV_TIME_COLUMN(GetStartTime, SetStartTime, IDX_CE_START_TIME)
BCV_TIME_COLUMN(GetFinishTime, SetFinishTime, IDX_CE_FINISH_TIME)
BCV_TIME_COLUMN(GetOriStartTime, SetOriStartTime, IDX_CE_ORI_START_TIME)
BCV_BOOL_COLUMN(GetIsAllDayEvent, SetIsAllDayEvent, IDX_CE_IS_ALL_DAY)
BCV_BOOL_COLUMN(GetHasAttachments, SetHasAttachments, IDX_CE_HAS_ATTACHMENTS)
BCV_ENUM_COLUMN(TCalendarEventType, GetCalendarEventType, SetCalendarEventType, IDX_CE_EVENT_TYPE, 4)
BCV_ENUM_COLUMN(TCalendarAccountType, GetCalendarAccountType, SetCalendarAccountType, IDX_CA_TYPE, 3)
BCV_ENUM_COLUMN(TStatus, GetEventStatus, SetEventStatus, IDX_CE_STATUS, 2)
BCV_ENUM_COLUMN(TTransparency, GetEventTransparency, SetEventTransparency, IDX_CE_TRANSP, 1)
BCV_ENUM_COLUMN(TVisibility, GetEventVisibility, SetEventVisibility, IDX_CE_VISIBILITY, 2)
BCV_ENUM_COLUMN(TSensitivity, GetEventSensitivity, SetEventSensitivity, IDX_CE_SENSITIVITY, 3)

#undef BCV_TEXT_COLUMN
#undef BCV_TIME_COLUMN
#undef BCV_BOOL_COLUMN
#undef BCV_ENUM_COLUMN

QString TDBC_CalendarEventRecord::GetDescription() const
{
    return GetStringByIndex(Columns().IDX_CE_DESCRIPTION);
}

QString TDBC_CalendarEventRecord::GetDescriptionHtml() const
{
    return GetStringByIndex(Columns().IDX_CE_DESCRIPTION_HTML);
}

// Takes the plain and the HTML form together, so that a new text in one cannot leave an old text
// in the other.
void TDBC_CalendarEventRecord::SetDescription(const QString &ADescription, const QString &ADescriptionHTML)
{
    SetStringByIndex(Columns().IDX_CE_DESCRIPTION, ADescription);
    SetStringByIndex(Columns().IDX_CE_DESCRIPTION_HTML, ADescriptionHTML);
}

qint64 TDBC_CalendarEventRecord::GetColor() const
{
    return GetIdOrZeroByIndex(Columns().IDX_CE_COLOR);
}

// Stores the number directly, unlike the id setters below, which go through SetIdOrZeroByIndex; a
// colour of 0 is passed on as the value 0.
void TDBC_CalendarEventRecord::SetColor(qint64 AColor)
{
    SetValueByIndex(Columns().IDX_CE_COLOR, Variant(AColor));
}

qint64 TDBC_CalendarEventRecord::GetCalendarID() const
{
    return GetIdOrZeroByIndex(Columns().IDX_CAL_ID);
}

void TDBC_CalendarEventRecord::SetCalendarID(qint64 ACalendarID)
{
    SetIdOrZeroByIndex(Columns().IDX_CAL_ID, ACalendarID);
}

qint64 TDBC_CalendarEventRecord::GetCalendarAccountID() const
{
    return GetIdOrZeroByIndex(Columns().IDX_CA_ID);
}

void TDBC_CalendarEventRecord::SetCalendarAccountID(qint64 ACalendarAccountID)
{
    SetIdOrZeroByIndex(Columns().IDX_CA_ID, ACalendarAccountID);
}

// For a start of 09:00 with the zone Europe/Berlin in winter this gives 08:00; the same 09:00 with
// an empty zone stays 09:00.
TDateTime TDBC_CalendarEventRecord::GetStartTimeUTC() const
{
    return ZoneTimeToUtcByIndex(Columns().IDX_CE_START_TIME, Columns().IDX_CE_START_TIME_ZONE);
}

TDateTime TDBC_CalendarEventRecord::GetFinishTimeUTC() const
{
    return ZoneTimeToUtcByIndex(Columns().IDX_CE_FINISH_TIME, Columns().IDX_CE_FINISH_TIME_ZONE);
}

// The original start has its own zone column, since an occurrence that was moved may have a start
// in another zone than the one it was planned in.
TDateTime TDBC_CalendarEventRecord::GetOriStartTimeUTC() const
{
    return ZoneTimeToUtcByIndex(Columns().IDX_CE_ORI_START_TIME, Columns().IDX_CE_ORI_START_TIME_ZONE);
}

// Takes over the provider's data field by field and changes only the row in memory. The calendar
// id and the account id are not part of it, so the caller has to set them. A field added here
// usually belongs in IsSameCalendarEvent as well, or a change in it alone will not be noticed
// there.
void TDBC_CalendarEventRecord::CopyFromCalendarEvent(const TCalendarEvent &AEvent)
{
    SetEventID(AEvent.EventID);
    SetCalendarAccountType(AEvent.CalendarAccountType());
    SetCalendarEventType(AEvent.CalendarEventType);
    SetResourceID(AEvent.ResourceID());
    SetRecurringEventID(AEvent.RecurringEventID);
    SetRecurrenceInfo(AEvent.Recurrence);
    SetSummary(AEvent.Summary);
    SetDescription(AEvent.Description, AEvent.DescriptionHTML);
    SetLocation(AEvent.Location);
    SetIsAllDayEvent(AEvent.IsAllDayEvent);
    SetStartTimeZone(AEvent.StartTimeZone);
    SetFinishTimeZone(AEvent.FinishTimeZone);
    SetStartTime(AEvent.StartTime);
    SetFinishTime(AEvent.FinishTime);
    SetColor(AEvent.ColorId);
    SetOriUpdatedUTC(AEvent.UpdatedUTC);
    SetOriCreatedUTC(AEvent.CreatedUTC);
    SetHasAttachments(AEvent.HasAttachments);
    SetRawData(AEvent.RawData);
    SetSequence(AEvent.Sequence);
    SetWebLink(AEvent.WebLink);
    SetEventStatus(AEvent.Status);
    SetEventTransparency(AEvent.Transparency);
    SetEventVisibility(AEvent.Visibility);
    SetEventSensitivity(AEvent.Sensitivity);
    SetOriStartTime(AEvent.OriginalStartTime);
    SetOriStartTimeZone(AEvent.OriginalStartTimeZone);
}

// Compares the row with a provider's event, field by field. The raw data, the account type and the
// row's calendar and account ids take no part, so a difference in those alone still counts as the
// same event.
bool TDBC_CalendarEventRecord::IsSameCalendarEvent(const TCalendarEvent &AEvent, bool ACheckTimeStamps) const
{
    // With the flag set, an updated or created time more than a second off is enough to call the
    // events different, and the longer comparison is skipped.
    if (ACheckTimeStamps
        && (!SameTime(GetOriUpdatedUTC(), AEvent.UpdatedUTC) || !SameTime(GetOriCreatedUTC(), AEvent.CreatedUTC)))
        return false;
    // The event's texts are trimmed but the row's are compared as read, so outer blanks sent by a
    // provider make no difference. Start, finish and original start are compared in their own
    // zones rather than in UTC, next to the zone names, so the same instant expressed in another
    // zone counts as a change.
    return GetEventID() == Trimmed(AEvent.EventID) && GetCalendarEventType() == AEvent.CalendarEventType
        && GetResourceID() == Trimmed(AEvent.ResourceID()) && GetRecurringEventID() == Trimmed(AEvent.RecurringEventID)
        && GetRecurrenceInfo() == Trimmed(AEvent.Recurrence) && GetSummary() == Trimmed(AEvent.Summary)
        && GetDescription() == Trimmed(AEvent.Description) && GetDescriptionHtml() == Trimmed(AEvent.DescriptionHTML)
        && GetLocation() == Trimmed(AEvent.Location) && GetIsAllDayEvent() == AEvent.IsAllDayEvent
        && GetStartTimeZone() == Trimmed(AEvent.StartTimeZone) && GetFinishTimeZone() == Trimmed(AEvent.FinishTimeZone)
        && SameTime(GetStartTime(), AEvent.StartTime) && SameTime(GetFinishTime(), AEvent.FinishTime)
        && GetColor() == AEvent.ColorId && GetHasAttachments() == AEvent.HasAttachments
        && GetSequence() == Trimmed(AEvent.Sequence) && GetWebLink() == Trimmed(AEvent.WebLink)
        && GetEventStatus() == AEvent.Status && GetEventTransparency() == AEvent.Transparency
        && GetEventVisibility() == AEvent.Visibility && GetEventSensitivity() == AEvent.Sensitivity
        && GetOriStartTimeZone() == Trimmed(AEvent.OriginalStartTimeZone)
        && SameTime(GetOriStartTime(), AEvent.OriginalStartTime);
}

// Fills a scheduler event that may be new or already in use, which is why values such as ParentID,
// State and Enabled are set on every path instead of being left at their defaults.
void TDBC_CalendarEventRecord::CopyToSchedulerEvent(TSchedulerEvent *AEvent) const
{
    // CreateSchedulerEvent hands over whatever the storage returned without testing it, and relies
    // on this check for a null event.
    if (!AEvent)
        return;
    AEvent->EventID = GetEventID();
    // The zones must be set before the times, because Start and Finish below are converted into
    // the zones that stand in the event.
    AEvent->StartTimeZone = ResolvedZoneId(GetStartTimeZone());
    AEvent->FinishTimeZone = ResolvedZoneId(GetFinishTimeZone());
    AEvent->Caption = GetSummary();
    AEvent->Message = GetDescription();
    AEvent->FormattedMessage = GetDescriptionHtml();
    AEvent->Location = GetLocation();
    AEvent->WebLink = GetWebLink();
    AEvent->RawData = GetRawData();
    AEvent->CreatedUTC = GetOriCreatedUTC();
    AEvent->UpdatedUTC = GetOriUpdatedUTC();
    if (GetIsAllDayEvent()) {
        AEvent->AllDay = true;
        // An all-day event needs whole days, and floor alone would lose one to rounding. A
        // midnight that arrives as 44999.999999999 would become 44999; with half a millisecond
        // added, about 0.0000000058 of a day, it becomes 45000.
        constexpr TDateTime halfMillisecond = 0.5 / 86400000.0;
        AEvent->Start = std::floor(GetStartTimeUTC() + halfMillisecond);
        AEvent->Finish = std::floor(GetFinishTimeUTC() + halfMillisecond);
    } else {
        AEvent->AllDay = false;
        // The time goes through UTC into the resolved zone, so the time and the zone name in the
        // event always belong together. A row without a zone is taken as UTC and resolves to
        // Etc/UTC, so its time stays the same. Rounding removes the fractions that the conversions
        // on floating-point days can leave.
        AEvent->Start = RoundToSecond(UtcToZoneTime(GetStartTimeUTC(), CalendarTimeZone(AEvent->StartTimeZone)));
        AEvent->Finish = RoundToSecond(UtcToZoneTime(GetFinishTimeUTC(), CalendarTimeZone(AEvent->FinishTimeZone)));
    }
    AEvent->IdentityValue = GetIdentityValue();
    AEvent->EventType = TCalendarEventTypeHelper::ToSchedulerEventType(GetCalendarEventType());
    // The scheduler groups by the id of our calendar row, not by the provider's resource text that
    // GetResourceID returns.
    AEvent->ResourceID = GetCalendarID();
    // A row with a parent is a single occurrence of a series and only gets the link to it. Only a
    // row without a parent has its recurrence text read.
    const QString parent = GetRecurringEventID();
    if (parent.isEmpty()) {
        AEvent->ParentID.clear();
        const QString recurrence = Trimmed(GetRecurrenceInfo());
        const TCalendarAccountType type = GetCalendarAccountType();
        // Office 365 series carry their own recurrence form, read by that provider.
        if (!recurrence.isEmpty()
            && (type == TCalendarAccountType::catGoogle || type == TCalendarAccountType::catCalDAV))
            TICalRecurrence::ToSchedulerEventFromString(recurrence, *AEvent);
    } else {
        AEvent->ParentID = parent;
    }
    // The state starts from the transparency, and the status may then override it: a free event
    // gets 0 and any other 2, but a tentative one gets 1 in both cases. A cancelled event keeps
    // its state and is disabled instead.
    AEvent->State = GetEventTransparency() == TTransparency::trFree ? 0 : 2;
    AEvent->Enabled = true;
    switch (GetEventStatus()) {
    case TStatus::stConfirmed:
        break;
    case TStatus::stTentative:
        AEvent->State = 1;
        break;
    case TStatus::stCancelled:
        AEvent->Enabled = false;
        break;
    }
}

// Returns the storage's event for this row, updating one that is already there rather than adding
// a second, so the same row can be delivered again. The result is null when the row belongs to a
// series that the storage does not have.
TSchedulerEvent *TDBC_CalendarEventRecord::CreateSchedulerEvent(TSchedulerStorage &AStorage) const
{
    TSchedulerEvent *event = AStorage.FindEventByID(GetEventID());
    if (!event) {
        const QString parent = GetRecurringEventID();
        if (parent.isEmpty()) {
            event = AStorage.CreateEvent();
        } else {
            // An occurrence can only be attached to a series that is present and already has its
            // recurrence. The series row must therefore have gone through this method earlier;
            // otherwise the occurrence is skipped and has to be delivered again.
            TSchedulerEvent *series = AStorage.FindEventByID(parent);
            if (!series || !series->IsRecurring())
                return nullptr;
            // The occurrence is identified by the time it was planned for, not by its present
            // start, which may have been moved. That time must be in the series' terms: a whole
            // day for an all-day series, else the time in the series' zone. An original start of
            // 08:00 UTC becomes 09:00 for a series in Europe/Berlin in winter.
            const TDateTime originalUtc = GetOriStartTimeUTC();
            const TDateTime date = series->AllDay ? std::floor(originalUtc)
                                                  : UtcToZoneTime(originalUtc, CalendarTimeZone(series->StartTimeZone));
            event = AStorage.CreateOccurrence(
                series, date, TCalendarEventTypeHelper::ToSchedulerEventType(GetCalendarEventType()));
        }
    }
    // Runs for found and new events alike. It also sets the EventID, by which the next call looks
    // the event up.
    CopyToSchedulerEvent(event);
    return event;
}

// ---- Controller

TDBC_CalendarEvents::TDBC_CalendarEvents(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etCalendarEvent) { }

// Drops the column positions along with the base's state. The -1 in IDX_CAL_ID is also what makes
// SendCalendarsToListener declare the columns again. A new column has to be added to this list as
// well as to the one in CreateDatabaseRecord.
void TDBC_CalendarEvents::Clear()
{
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_CE_ID, &IDX_CE_EVENT_ID, &IDX_CE_EVENT_TYPE, &IDX_CE_START_TIME, &IDX_CE_FINISH_TIME,
             &IDX_CE_START_TIME_ZONE, &IDX_CE_FINISH_TIME_ZONE, &IDX_CE_IS_ALL_DAY, &IDX_CE_COLOR, &IDX_CE_SUMMARY,
             &IDX_CE_DESCRIPTION, &IDX_CE_DESCRIPTION_HTML, &IDX_CE_LOCATION, &IDX_CE_RESOURCE_ID,
             &IDX_CE_ORI_START_TIME, &IDX_CE_ORI_START_TIME_ZONE, &IDX_CE_RECURR_INFO, &IDX_CE_RECURR_EVENT_ID,
             &IDX_CE_CUSTOMER_ID, &IDX_CE_BOOKED_VIA, &IDX_CE_ORI_UPDATED_TIME_UTC, &IDX_CE_ORI_CREATED_TIME_UTC,
             &IDX_CE_HAS_ATTACHMENTS, &IDX_CE_ATTACHMENTS, &IDX_CE_RAW_DATA, &IDX_CE_SEQUENCE, &IDX_CE_WEBLINK,
             &IDX_CE_STATUS, &IDX_CE_TRANSP, &IDX_CE_VISIBILITY, &IDX_CE_SENSITIVITY, &IDX_CAL_ID, &IDX_CA_ID,
             &IDX_CA_TYPE, &IDX_CE_DELETED, &IDX_CE_CREATED_TIMESTAMP_UTC, &IDX_CE_UPDATED_TIMESTAMP_UTC,
             &IDX_CE_DBCMT_ID})
        *index = -1;
}

void TDBC_CalendarEvents::Load()
{
    TDBC_Base::Load();
    // Polling starts only after the base has loaded, and only on a database whose tables version
    // is high enough; on an older one the events are loaded but not polled.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

// Builds an empty row and, as a side effect, sets the controller's column positions that all row
// accessors use. The lock keeps this from running at the same time as Clear or another call that
// writes the same members.
std::unique_ptr<TDBC_Record> TDBC_CalendarEvents::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_CalendarEventRecord>(
        this, kTable, kIdentity, 0, IDX_CE_ID, kDeleted, false, IDX_CE_DELETED, 38);
    struct Column {
        const char *Name;
        TFieldType Type;
        int *Index;
    };
    // Each entry ties a column name and type to the member that receives its position. The
    // identity and deleted columns are absent because the constructor above has already been given
    // them.
    const Column columns[] = {
        {"CE_EVENT_ID", ftWideString, &IDX_CE_EVENT_ID},
        {"CE_EVENT_TYPE", ftInteger, &IDX_CE_EVENT_TYPE},
        {"CE_START_TIME", ftDateTime, &IDX_CE_START_TIME},
        {"CE_FINISH_TIME", ftDateTime, &IDX_CE_FINISH_TIME},
        {"CE_START_TIME_ZONE", ftWideString, &IDX_CE_START_TIME_ZONE},
        {"CE_FINISH_TIME_ZONE", ftWideString, &IDX_CE_FINISH_TIME_ZONE},
        {"CE_IS_ALL_DAY", ftBoolean, &IDX_CE_IS_ALL_DAY},
        {"CE_COLOR", ftLargeint, &IDX_CE_COLOR},
        {"CE_SUMMARY", ftWideString, &IDX_CE_SUMMARY},
        {"CE_DESCRIPTION", ftWideString, &IDX_CE_DESCRIPTION},
        {"CE_DESCRIPTION_HTML", ftWideString, &IDX_CE_DESCRIPTION_HTML},
        {"CE_LOCATION", ftWideString, &IDX_CE_LOCATION},
        {"CE_RESOURCE_ID", ftWideString, &IDX_CE_RESOURCE_ID},
        {"CE_ORI_START_TIME", ftDateTime, &IDX_CE_ORI_START_TIME},
        {"CE_ORI_START_TIME_ZONE", ftWideString, &IDX_CE_ORI_START_TIME_ZONE},
        {"CE_RECURR_INFO", ftWideString, &IDX_CE_RECURR_INFO},
        {"CE_RECURR_EVENT_ID", ftWideString, &IDX_CE_RECURR_EVENT_ID},
        {"CE_CUSTOMER_ID", ftLargeint, &IDX_CE_CUSTOMER_ID},
        {"CE_BOOKED_VIA", ftInteger, &IDX_CE_BOOKED_VIA},
        {"CE_ORI_UPDATED_TIME_UTC", ftDateTime, &IDX_CE_ORI_UPDATED_TIME_UTC},
        {"CE_ORI_CREATED_TIME_UTC", ftDateTime, &IDX_CE_ORI_CREATED_TIME_UTC},
        {"CE_HAS_ATTACHMENTS", ftBoolean, &IDX_CE_HAS_ATTACHMENTS},
        {"CE_ATTACHMENTS", ftBlob, &IDX_CE_ATTACHMENTS},
        {"CE_RAW_DATA", ftWideString, &IDX_CE_RAW_DATA},
        {"CE_SEQUENCE", ftWideString, &IDX_CE_SEQUENCE},
        {"CE_WEBLINK", ftWideString, &IDX_CE_WEBLINK},
        {"CE_STATUS", ftInteger, &IDX_CE_STATUS},
        {"CE_TRANSP", ftInteger, &IDX_CE_TRANSP},
        {"CE_VISIBILITY", ftInteger, &IDX_CE_VISIBILITY},
        {"CE_SENSITIVITY", ftInteger, &IDX_CE_SENSITIVITY},
        {"CAL_ID", ftLargeint, &IDX_CAL_ID},
        {"CA_ID", ftLargeint, &IDX_CA_ID},
        {"CA_TYPE", ftInteger, &IDX_CA_TYPE},
        {"CE_CREATED_TIMESTAMP_UTC", ftDateTime, &IDX_CE_CREATED_TIMESTAMP_UTC},
        {"CE_UPDATED_TIMESTAMP_UTC", ftDateTime, &IDX_CE_UPDATED_TIMESTAMP_UTC},
        {"CE_DBCMT_ID", ftLargeint, &IDX_CE_DBCMT_ID},
    };
    // Columns start as Null except two: the all-day flag starts as false and CE_BOOKED_VIA as 0.
    // They are recognised by the address of their index member, so renaming a column does not
    // affect its default.
    for (const Column &c : columns) {
        const bool defaultFalse = c.Index == &IDX_CE_IS_ALL_DAY;
        const bool defaultZero = c.Index == &IDX_CE_BOOKED_VIA;
        record->AddField(QString::fromLatin1(c.Name), c.Type,
            defaultFalse      ? Variant(false)
                : defaultZero ? Variant(qint32(0))
                              : Variant::Null(),
            *c.Index);
    }
    // Has to follow the loop, since the positions passed here and to SetDbcmtGuidField are set by
    // the AddField calls.
    record->SetTimestampFields(
        IDX_CE_CREATED_TIMESTAMP_UTC, IDX_CE_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
    record->SetDbcmtGuidField(IDX_CE_DBCMT_ID);
    return record;
}

// Requests the undeleted events of the given calendars for the listener.
void TDBC_CalendarEvents::SendCalendarsToListener(const TStdUniqueIdList &ACalendarIDs,
    const TDBC_MonitorListener &AListener, const TDBC_OnFinishHandler &AOnFinishHandler)
{
    // The conditions below are built on column positions, which are -1 until a record has been
    // created. The record itself is not needed and is dropped at once.
    if (IDX_CAL_ID < 0)
        CreateDatabaseRecord(); // declares the columns
    QList<TIndexedVariant> conditions;
    ACalendarIDs.ForEachKey([&](qint64 AID) { conditions.append(TIndexedVariant::Create(IDX_CAL_ID, Variant(AID))); });
    // Tested before the deleted condition is added: with that one alone, the request would no
    // longer be limited to any calendar. For an empty id list nothing is requested, and the finish
    // handler is not passed on either.
    if (conditions.isEmpty())
        return;
    conditions.append(TIndexedVariant::Create(IDX_CE_DELETED, Variant(qint64(0))));
    // Descending order puts rows with a recurrence text ahead of rows with an empty one. This
    // serves CreateSchedulerEvent, which can only add an occurrence once its series is in the
    // storage. The identity comes last to give rows that are otherwise equal a fixed order.
    SendToListener(AListener, conditions, QStringList(),
        QStringLiteral("CE_RECURR_INFO DESC, CE_RECURR_EVENT_ID ASC, CE_ID ASC"), AOnFinishHandler);
}

} // namespace bcv
