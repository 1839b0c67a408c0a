// The calendar events table (CAL_EVENTS): the uncached controller and the event row with its
// conversions from a provider's event, the comparison with one, and the conversion into a model event.
#pragma once

#include "calendar/ClassCalendarAccount.h"
#include "datacache/ClassDBC_Base.h"
#include "datacache/DBC_MonitorTypes.h"

#include <memory>
#include <mutex>

namespace bcv {

class TDBC_CalendarEvents;
class TStdUniqueIdList;

/// One event row. Text setters trim and store Null for nothing; time setters store Null for 0; id
/// setters store Null for 0; enumerations read their first member for Null and out-of-range values.
class TDBC_CalendarEventRecord : public TDBC_Record
{
public:
    using TDBC_Record::TDBC_Record;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    QString GetEventID() const;
    void SetEventID(const QString &AEventID);
    TCalendarEventType GetCalendarEventType() const;
    void SetCalendarEventType(TCalendarEventType ACalendarEventType);
    TCalendarAccountType GetCalendarAccountType() const;
    void SetCalendarAccountType(TCalendarAccountType ACalendarAccountType);
    QString GetRecurringEventID() const;
    void SetRecurringEventID(const QString &ARecurrenceEventID);
    QString GetRecurrenceInfo() const;
    void SetRecurrenceInfo(const QString &ARecurrenceInfo);
    QString GetStartTimeZone() const;
    void SetStartTimeZone(const QString &AStartTimeZone);
    QString GetOriStartTimeZone() const;
    void SetOriStartTimeZone(const QString &AStartTimeZone);
    QString GetFinishTimeZone() const;
    void SetFinishTimeZone(const QString &AFinishTimeZone);
    QString GetSummary() const;
    void SetSummary(const QString &ASummary);
    QString GetDescription() const;
    QString GetDescriptionHtml() const;
    void SetDescription(const QString &ADescription, const QString &ADescriptionHTML);
    QString GetLocation() const;
    void SetLocation(const QString &ALocation);
    QString GetResourceID() const;
    void SetResourceID(const QString &AResourceID);
    bool GetIsAllDayEvent() const;
    void SetIsAllDayEvent(bool AIsAllDay);
    qint64 GetColor() const;
    void SetColor(qint64 AColor);
    qint64 GetCalendarID() const;
    void SetCalendarID(qint64 ACalendarID);
    qint64 GetCalendarAccountID() const;
    void SetCalendarAccountID(qint64 ACalendarAccountID);
    TDateTime GetOriUpdatedUTC() const;
    void SetOriUpdatedUTC(TDateTime AUpdatedTimeUTC);
    TDateTime GetOriCreatedUTC() const;
    void SetOriCreatedUTC(TDateTime ACreatedTimeUTC);
    bool GetHasAttachments() const;
    void SetHasAttachments(bool ABooleanValue);
    TDateTime GetStartTime() const;
    TDateTime GetStartTimeUTC() const;
    void SetStartTime(TDateTime AStartTime);
    TDateTime GetFinishTime() const;
    TDateTime GetFinishTimeUTC() const;
    void SetFinishTime(TDateTime AFinishTime);
    TDateTime GetOriStartTime() const;
    TDateTime GetOriStartTimeUTC() const;
    void SetOriStartTime(TDateTime AStartTime);
    QString GetRawData() const;
    void SetRawData(const QString &ARawData);
    QString GetSequence() const;
    void SetSequence(const QString &ASequence);
    QString GetWebLink() const;
    void SetWebLink(const QString &AWebLink);
    TStatus GetEventStatus() const;
    void SetEventStatus(TStatus AEventStatus);
    TTransparency GetEventTransparency() const;
    void SetEventTransparency(TTransparency AEventTransparency);
    TVisibility GetEventVisibility() const;
    void SetEventVisibility(TVisibility AEventVisibility);
    TSensitivity GetEventSensitivity() const;
    void SetEventSensitivity(TSensitivity AEventSensitivity);

    /// Fills the row from a provider's event; the calendar and account ids are the caller's.
    void CopyFromCalendarEvent(const TCalendarEvent &ACalendarEvent);
    /// Whether the row holds what the provider's event holds (times within one second).
    bool IsSameCalendarEvent(const TCalendarEvent &ACalendarEvent, bool ACheckTimeStamps) const;
    /// Fills a model event from the row, applying the recurrence of a series row.
    void CopyToSchedulerEvent(TSchedulerEvent *ASchedulerEvent) const;
    /// The model event of the row in the storage: the one with its event id, a new one, or for an
    /// occurrence the one its series makes at the original date; none when the series is missing.
    TSchedulerEvent *CreateSchedulerEvent(TSchedulerStorage &AStorage) const;

private:
    const TDBC_CalendarEvents &Columns() const;
    int GetEnumByIndex(int AIndex, int AMax) const;
    TDateTime ZoneTimeToUtcByIndex(int ATimeIndex, int AZoneIndex) const;
};

/// Reads on demand; nothing is kept in memory. One per factory.
class TDBC_CalendarEvents : public TDBC_Base
{
public:
    static constexpr int kPollingTablesVersion = 190;

    explicit TDBC_CalendarEvents(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// Delivers, from a loader thread, the live events of the calendars: series first, then the
    /// occurrences of each series together. Nothing for an empty list.
    void SendCalendarsToListener(const TStdUniqueIdList &ACalendarIDs, const TDBC_MonitorListener &AListener,
        const TDBC_OnFinishHandler &AOnFinishHandler = {});

    int IDX_CE_ID = -1, IDX_CE_EVENT_ID = -1, IDX_CE_EVENT_TYPE = -1, IDX_CE_START_TIME = -1, IDX_CE_FINISH_TIME = -1,
        IDX_CE_START_TIME_ZONE = -1, IDX_CE_FINISH_TIME_ZONE = -1, IDX_CE_IS_ALL_DAY = -1, IDX_CE_COLOR = -1,
        IDX_CE_SUMMARY = -1, IDX_CE_DESCRIPTION = -1, IDX_CE_DESCRIPTION_HTML = -1, IDX_CE_LOCATION = -1,
        IDX_CE_RESOURCE_ID = -1, IDX_CE_ORI_START_TIME = -1, IDX_CE_ORI_START_TIME_ZONE = -1, IDX_CE_RECURR_INFO = -1,
        IDX_CE_RECURR_EVENT_ID = -1, IDX_CE_CUSTOMER_ID = -1, IDX_CE_BOOKED_VIA = -1, IDX_CE_ORI_UPDATED_TIME_UTC = -1,
        IDX_CE_ORI_CREATED_TIME_UTC = -1, IDX_CE_HAS_ATTACHMENTS = -1, IDX_CE_ATTACHMENTS = -1, IDX_CE_RAW_DATA = -1,
        IDX_CE_SEQUENCE = -1, IDX_CE_WEBLINK = -1, IDX_CE_STATUS = -1, IDX_CE_TRANSP = -1, IDX_CE_VISIBILITY = -1,
        IDX_CE_SENSITIVITY = -1, IDX_CAL_ID = -1, IDX_CA_ID = -1, IDX_CA_TYPE = -1, IDX_CE_DELETED = -1,
        IDX_CE_CREATED_TIMESTAMP_UTC = -1, IDX_CE_UPDATED_TIMESTAMP_UTC = -1, IDX_CE_DBCMT_ID = -1;

private:
    std::mutex FColumnsLock;
};

} // namespace bcv
