// The recurrence of an Office 365 series as its event JSON carries it (a pattern and a range), read
// and written in the stored form ("Pattern", "Type", "Daily" …) and turned into and out of the
// scheduler's recurrence. GraphNamesFromStored/StoredNamesFromGraph map that form to the service's
// camelCase members and values and back through one table.
#pragma once

#include "calendar/SchedulerEvent.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace bcv {

enum class TRecurrencePatternType { Daily, Weekly, AbsoluteMonthly, RelativeMonthly, AbsoluteYearly, RelativeYearly };
enum class TDayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
/// Bit 0 Sunday to bit 6 Saturday, as TWeekDays.
using TDaysOfWeek = unsigned;
enum class TRecurrenceRangeType { EndDate, NoEnd, Numbered };
enum class TWeekIndex { First, Second, Third, Fourth, Last };

struct TRecurrencePattern {
    TRecurrencePatternType PatternType = TRecurrencePatternType::Daily;
    int Interval = 0;
    int DayOfMonth = 0;
    int Month = 0;
    TDaysOfWeek DaysOfWeek = 0;
    TDayOfWeek FirstDayOfWeek = TDayOfWeek::Sunday;
    TWeekIndex Index = TWeekIndex::First;
};

struct TRecurrenceRange {
    TRecurrenceRangeType RangeType = TRecurrenceRangeType::EndDate;
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
    /// A Windows zone name.
    QString RecurrenceTimeZone;
    int NumberOfOccurrences = 0;
};

class TOffice365Recurrence
{
public:
    TRecurrencePattern &Pattern() { return FPattern; }
    TRecurrenceRange &Range() { return FRange; }
    bool Enabled() const { return FEnabled; }

    void Clear();
    /// Empty, "null", unparsable text and objects without "Pattern" and "Range" objects give a disabled
    /// recurrence; an unknown name or a missing member raises bcv::Exception (the object then stays
    /// enabled with what was read).
    void FromJsonString(const QString &AJsonString);
    /// None when not enabled. Numbers are written as texts; the zone is not written.
    std::optional<QJsonObject> ToJson() const;
    QString ToJsonString() const;
    /// Writes the recurrence into the event's recurrence information (its start is the event's start).
    void ToSchedulerEvent(TSchedulerEvent &AEvent) const;
    void FromSchedulerEvent(const TSchedulerEvent &AEvent);

    static void ToSchedulerEventFromJsonString(const QString &AJsonString, TSchedulerEvent &AEvent);
    static QString FromSchedulerEventAsJsonString(const TSchedulerEvent &AEvent);
    static std::optional<QJsonObject> FromSchedulerEventAsJson(const TSchedulerEvent &AEvent);
    static bool IsValidJsonString(const QString &AJsonString);

private:
    TRecurrencePattern FPattern;
    TRecurrenceRange FRange;
    bool FEnabled = false;
};

/// The stored form's members renamed to the service's (first letter small: "Pattern" → "pattern"),
/// enumeration values likewise ("RelativeMonthly" → "relativeMonthly") and numbers written as numbers.
QJsonObject GraphNamesFromStored(const QJsonObject &AStored);
/// The service's form back to the stored one.
QJsonObject StoredNamesFromGraph(const QJsonObject &AGraph);

} // namespace bcv
