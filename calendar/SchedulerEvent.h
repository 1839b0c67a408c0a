// The widget-free event model of the calendars: events, recurring series with their changed and
// deleted occurrences, the store that holds them, and the expander that computes a series' occurrences.
#pragma once

#include "foundation/core/DateTime.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace bcv {

enum class TSchedulerEventType { etNone = 0, etPattern = 1, etOccurrence = 2, etException = 3, etCustom = 4 };

enum class TRecurrenceType { rtDaily, rtWeekly, rtMonthly, rtYearly };

/// Which days of a month a monthly or yearly rule picks: the day number itself (dtDay), or the
/// DayNumber-th day of the month of a kind (every day, weekday, weekend day or one weekday).
enum class TDayType {
    dtDay,
    dtEveryDay,
    dtWeekDay,
    dtWeekEndDay,
    dtSunday,
    dtMonday,
    dtTuesday,
    dtWednesday,
    dtThursday,
    dtFriday,
    dtSaturday
};

/// A set of weekdays: bit 0 Sunday to bit 6 Saturday.
using TWeekDays = unsigned;
inline constexpr TWeekDays WeekDayBit(int ADay)
{
    return 1u << ADay;
}
/// 0 Sunday to 6 Saturday of a date.
int WeekDayOf(const QDate &ADate);

/// How a series repeats. Times are wall-clock times of the series' start zone.
struct TRecurrenceInfo {
    TRecurrenceType Recurrence = TRecurrenceType::rtDaily;
    /// Days, weeks or months between repeats (yearly rules: the month).
    int Periodicity = 1;
    /// Years between repeats of a yearly rule.
    int YearPeriodicity = 1;
    TDayType DayType = TDayType::dtDay;
    /// The day of the month (dtDay) or which day of the kind: 1 first, -1 last, 0 every such day.
    int DayNumber = 1;
    /// Weekly rules: the days of the week; daily rules: when not empty, the only days that count.
    TWeekDays OccurDays = 0;
    /// Above 0 the number of occurrences; 0 ends on Finish; -1 never ends.
    int Count = -1;
    TDateTime Start = 0;
    TDateTime Finish = 0;
};

class TSchedulerStorage;

/// One event of the model. Times are wall-clock times of their zone (empty zone: UTC); all-day events
/// hold whole days. Owned by its storage; not copyable.
class TSchedulerEvent
{
public:
    TSchedulerEvent() = default;
    TSchedulerEvent(const TSchedulerEvent &) = delete;
    TSchedulerEvent &operator=(const TSchedulerEvent &) = delete;

    QString EventID;
    /// The series' EventID for occurrences, empty otherwise.
    QString ParentID;
    TSchedulerEventType EventType = TSchedulerEventType::etNone;
    TDateTime Start = 0;
    TDateTime Finish = 0;
    QString StartTimeZone;
    QString FinishTimeZone;
    bool AllDay = false;
    QString Caption;
    QString Message;
    QString FormattedMessage;
    QString Location;
    QString WebLink;
    QString RawData;
    /// The entity tag of the event's resource at the server when known (empty otherwise).
    QString ETag;
    qint64 IdentityValue = 0;
    /// Resource id: the id of the calendar the event belongs to.
    qint64 ResourceID = 0;
    /// The number of an occurrence in its series, counting from 0; -1 for a date outside the series.
    int RecurrenceIndex = -1;
    TRecurrenceInfo RecurrenceInfo;
    TDateTime CreatedUTC = 0;
    TDateTime UpdatedUTC = 0;
    /// 0 free, 1 tentative, 2 busy.
    int State = 2;
    /// False for a cancelled event.
    bool Enabled = true;

    /// The message to show is the formatted (HTML) one.
    bool MessageIsHtml() const { return !FormattedMessage.isEmpty(); }
    bool IsRecurring() const { return EventType == TSchedulerEventType::etPattern; }
    TDateTime UtcStart() const;
    TDateTime UtcFinish() const;
    /// The storage that holds the event, or none.
    TSchedulerStorage *Storage() const { return FStorage; }
    /// The series of an occurrence, looked up by ParentID in the storage; none when missing.
    TSchedulerEvent *Pattern() const;

private:
    friend class TSchedulerStorage;
    TSchedulerStorage *FStorage = nullptr;
};

/// One occurrence of a series as the expander computes it.
struct TOccurrence {
    int Index = 0;
    TDateTime Start = 0;
    TDateTime Finish = 0;
};

/// Steps through the occurrences of a series in order, from the series' start, up to an end time
/// (wall clock of the series' zone). Changed and deleted occurrences are not consulted: it computes
/// the rule alone. Bounded: it stops after MaxOccurrences or beyond year 9999.
class TOccurrenceCalculator
{
public:
    static constexpr int MaxOccurrences = 100000;

    TOccurrenceCalculator(const TSchedulerEvent &APattern, TDateTime AEnd);
    /// Moves to the next occurrence; false when there is none before the end.
    bool GetNextOccurrence();
    const TOccurrence &Current() const { return FCurrent; }

private:
    bool NextDate(QDate &ADate);
    void FillPeriod();

    TRecurrenceInfo FInfo;
    QDate FStartDate;
    QTime FStartTime;
    TDateTime FDuration = 0;
    TDateTime FEnd = 0;
    int FPeriod = 0;
    std::vector<QDate> FPending;
    size_t FPendingPos = 0;
    int FProduced = 0;
    int FStepsWithout = 0;
    bool FDone = false;
    TOccurrence FCurrent;
};

/// The events of one scheduler, owning them. Finds events by id and makes occurrences of series.
/// Not thread-safe: one owner thread.
class TSchedulerStorage
{
public:
    TSchedulerStorage() = default;
    TSchedulerStorage(const TSchedulerStorage &) = delete;
    TSchedulerStorage &operator=(const TSchedulerStorage &) = delete;

    /// A new empty event owned by the storage.
    TSchedulerEvent *CreateEvent();
    /// Frees the event (and, for a series, its changed and deleted occurrences).
    void DeleteEvent(TSchedulerEvent *AEvent);
    /// The first event with that id, else none.
    TSchedulerEvent *FindEventByID(const QString &AEventID) const;
    /// The changed and deleted occurrences of a series, in storage order.
    QList<TSchedulerEvent *> OccurrencesOf(const TSchedulerEvent *APattern) const;
    /// The occurrence of the series at that date (the occurrence starting within four hours of it, else
    /// one on the day of a date without time): an existing changed or deleted occurrence, else a new event of the type
    /// with the occurrence's times and recurrence index (-1 for a date the rule does not give).
    TSchedulerEvent *CreateOccurrence(TSchedulerEvent *APattern, TDateTime ADate, TSchedulerEventType AType);
    /// The occurrences of a series that start before AEnd (wall clock of its zone): computed ones
    /// without deleted ones, changed ones in their place, and changed ones outside the rule.
    /// Each entry is the shown event's start, finish and index; AEvents, when given, receives the
    /// changed event of an entry or none.
    QList<TOccurrence> GetOccurrences(
        const TSchedulerEvent *APattern, TDateTime AEnd, QList<const TSchedulerEvent *> *AEvents = nullptr) const;
    int Count() const { return static_cast<int>(FEvents.size()); }
    TSchedulerEvent *Event(int AIndex) const { return FEvents.at(AIndex).get(); }

private:
    std::vector<std::unique_ptr<TSchedulerEvent>> FEvents;
};

} // namespace bcv
