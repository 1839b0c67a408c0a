/*
 * Turns a relative period such as potToday into a span of date-times and applies it in two ways,
 * as SQL conditions and as a test on a date in memory. GetBounds is the centre: it derives both
 * bounds from one moment with the calendar helpers above it, and 0 stands for an open side.
 * EvaluateFilter and AddWhereCondition settle potAll and potNull themselves, then fetch the bounds
 * for Now, pass them through Convert and compare or emit them. The only shared state that changes
 * is the replaceable clock, which a mutex guards.
 */
#include "gui/inputs/ClassRelativeDateRangeFilter.h"

#include "foundation/core/Exception.h"
#include "sql/driver/SQL_Parameters.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <mutex>

namespace bcv {

namespace {

struct TRangeTexts {
    const char *Caption;
    const char *Hint;
};

// Row order must follow TRelativeDateRangeFilter, since the ordinal is the index: potToday is 20
// and finds the twenty-first row. A new range needs its enum value, its row and a higher count
// together; a missing row would still compile and leave null pointers at the end.
const TRangeTexts RangeTexts[RelativeDateRangeFilterCount] = {
    {"", "All dates"},
    {"", ""},
    {"Past", "All dates until today"},
    {"Since one year ago", "All dates since one year ago"},
    {"Since one quarter ago", "All dates since one quarter ago"},
    {"Since one month ago", "All dates since one month ago"},
    {"Since one week ago", "All dates since one week ago"},
    {"Next week", "Sunday through Saturday of next week"},
    {"Next month", "From the first day through the last day of next month"},
    {"Next quarter", "From the first day through the last day of next quarter"},
    {"Next year", "From the first day through the last day of next year"},
    {"Since today", "All future dates starting from today"},
    {"Since tomorrow", "All future dates starting from tomorrow"},
    {"Until the end of today", "All future dates until the end of today"},
    {"Until the end of tomorrow", "All future dates until the end of tomorrow"},
    {"Until the end of the week", "All future dates until the end of the current week"},
    {"Until the end of the month", "All future dates until the end of the current month"},
    {"Until the end of the quarter", "All future dates until the end of the current quarter"},
    {"Until the end of the year", "All future dates until the end of the current year"},
    {"Future", "All future dates from today"},
    {"Today", "Today only"},
    {"Yesterday", "Yesterday only"},
    {"This calendar week", "Sunday through Saturday of the current week"},
    {"This calendar week-to-date", "From Sunday of the current week through today"},
    {"This calendar month", "From the first day through the last day of the current month"},
    {"This calendar month-to-date", "From the first day of the current month through today"},
    {"This calendar quarter", "From the first day through the last day of the current quarter"},
    {"This calendar quarter-to-date", "From the first day of the current quarter through today"},
    {"This calendar year", "From the first day through the last day of the current year"},
    {"This calendar year-to-last-month", "From the first day of the current year through the last day of last month"},
    {"This calendar year-to-date", "From the first day of the current year through today"},
    {"Past calendar week", "Sunday through Saturday of past week"},
    {"Past calendar week-to-date", "From Sunday of past week through today"},
    {"Past calendar month", "From the first day through the last day of past month"},
    {"Past calendar month-to-date", "From the first day of past month through today"},
    {"Past calendar quarter", "From the first day through the last day of past quarter"},
    {"Past calendar quarter-to-date", "From the first day of past quarter through today"},
    {"Past calendar year", "From the first day through the last day of past year"},
    {"Past calendar year-to-date", "From the first day of past year through today"},
};

// Guards GClock, which one thread may replace while another copies it in Now.
std::mutex GClockLock;
TRelativeDateRangeFilterHelper::TClock GClock;

// A whole day number without a time part; IncMonth relies on that when it adds the time back.
TDateTime Day(const QDate &ADate)
{
    return QDateToDateTime(ADate);
}

// Drops the time first, so 18:00 and 00:00 of one day give the same date.
QDate DateOf(TDateTime AValue)
{
    return DateTimeToQDate(std::floor(AValue));
}

/// Sunday = 1 … Saturday = 7.
int DayOfWeek(const QDate &ADate)
{
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1
    // = 7.
    return ADate.dayOfWeek() % 7 + 1;
}

// The Sunday that starts the week. A Wednesday is day 4, so 1 - 4 goes back three days; a Sunday
// stays where it is.
TDateTime Week(TDateTime AValue)
{
    const QDate date = DateOf(AValue);
    return Day(date.addDays(1 - DayOfWeek(date)));
}

TDateTime Month(TDateTime AValue)
{
    const QDate date = DateOf(AValue);
    return Day(QDate(date.year(), date.month(), 1));
}

TDateTime Quarter(TDateTime AValue)
{
    const QDate date = DateOf(AValue);
    // Integer division groups the months by three: May gives (5 - 1) / 3 * 3 + 1 = 4, so its
    // quarter starts on 1 April.
    return Day(QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1));
}

TDateTime Year(TDateTime AValue)
{
    return Day(QDate(DateOf(AValue).year(), 1, 1));
}

/// Calendar months added; a day beyond the new month's end becomes its last day. Keeps the time.
TDateTime IncMonth(TDateTime AValue, int AMonths)
{
    // The time is split off because the month arithmetic works on whole dates. 31 January 18:00
    // plus one month becomes 28 February (29 in a leap year), and the 0.75 of a day is added
    // afterwards.
    const double day = std::floor(AValue);
    return Day(DateOf(AValue).addMonths(AMonths)) + (AValue - day);
}

// The start of the last day, not its end, so a caller that wants the whole day inside an exclusive
// bound adds 1. For 15 January the steps are 1 January, 1 February and one day back to 31 January.
TDateTime LastDayOfMonth(TDateTime AValue)
{
    return Month(IncMonth(Month(AValue), 1)) - 1;
}

// Starting from the quarter's first day makes the three added months land on a first day too: 20
// May goes to 1 April, 1 July and back to 30 June.
TDateTime LastDayOfQuarter(TDateTime AValue)
{
    return Quarter(IncMonth(Quarter(AValue), 3)) - 1;
}

TDateTime LastDayOfYear(TDateTime AValue)
{
    return Year(IncMonth(Year(AValue), 12)) - 1;
}

// The next Sunday, a full week ahead when the day is itself a Sunday: - 1 + 8 gives 7 days on,
// while a Saturday gives - 7 + 8 = 1.
TDateTime FirstDayOfNextWeek(TDateTime AValue)
{
    return std::floor(AValue) - DayOfWeek(DateOf(AValue)) + 8;
}

} // namespace

// Takes effect for filters already in use as well, because EvaluateFilter and AddWhereCondition
// ask Now when they are called.
void TRelativeDateRangeFilterHelper::SetClock(TClock AClock)
{
    std::lock_guard lock(GClockLock);
    GClock = std::move(AClock);
}

TDateTime TRelativeDateRangeFilterHelper::Now()
{
    TClock clock;
    {
        // Only the copy is made under the lock. Calling the clock while holding it would make
        // other threads wait for it, and a clock that called SetClock would lock the same mutex
        // twice.
        std::lock_guard lock(GClockLock);
        clock = GClock;
    }
    return clock ? clock() : QDateTimeToDateTime(QDateTime::currentDateTime());
}

// The ordinal is unsigned, so one comparison covers both ends of the table. A value beyond it
// gives an empty text here, whereas GetBounds throws.
QString TRelativeDateRangeFilterHelper::GetCaption(TRelativeDateRangeFilter AFilter)
{
    return AFilter < RelativeDateRangeFilterCount ? QString::fromLatin1(RangeTexts[AFilter].Caption) : QString();
}

QString TRelativeDateRangeFilterHelper::GetHint(TRelativeDateRangeFilter AFilter)
{
    return AFilter < RelativeDateRangeFilterCount ? QString::fromLatin1(RangeTexts[AFilter].Hint) : QString();
}

// The caller passes one moment for both bounds, so a range cannot be torn apart by midnight
// falling between two clock readings. The upper bound is the first moment outside: on 10 May
// potToday gives 10 May 00:00 and 11 May 00:00, and 23:59:59 is still in.
void TRelativeDateRangeFilterHelper::GetBounds(
    TRelativeDateRangeFilter AFilter, TDateTime ANow, TDateTime &ALower, TDateTime &AUpper)
{
    const TDateTime today = std::floor(ANow);
    const TDateTime tomorrow = today + 1;
    const TDateTime yesterday = today - 1;
    // Both sides start open, so a case sets only the side it limits.
    ALower = 0;
    AUpper = 0;
    switch (AFilter) {
    case potAll:
    case potNull:
        return;
    case potPast:
        AUpper = today;
        return;
    // The rolling ranges count back from today, not from the start of a calendar period. One month
    // before 31 March is the last day of February, as IncMonth shortens the day to fit.
    case potLastRollingYear:
        ALower = IncMonth(today, -12);
        return;
    case potLastRollingQuarter:
        ALower = IncMonth(today, -3);
        return;
    case potLastRollingMonth:
        ALower = IncMonth(today, -1);
        return;
    case potLastRollingWeek:
        ALower = today - 7;
        return;
    case potNextWeek:
        AUpper = today + 7;
        return;
    case potNextMonth:
        AUpper = IncMonth(today, 1);
        return;
    case potNextQuarter:
        AUpper = IncMonth(today, 3);
        return;
    case potNextYear:
        AUpper = IncMonth(today, 12);
        return;
    case potBeginOfToday:
    case potFuture:
        ALower = today;
        return;
    case potBeginOfTomorrow:
        ALower = tomorrow;
        return;
    case potEndOfToday:
        AUpper = today + 1;
        return;
    case potEndOfTomorrow:
        AUpper = tomorrow + 1;
        return;
    case potEndOfWeek:
        AUpper = FirstDayOfNextWeek(today) + 1;
        return;
    // LastDayOfMonth is the start of that day, so adding 1 takes the whole day in: on 10 May it
    // gives 31 May, and the bound becomes 1 June.
    case potEndOfMonth:
        AUpper = LastDayOfMonth(today) + 1;
        return;
    case potEndOfQuarter:
        AUpper = LastDayOfQuarter(today) + 1;
        return;
    case potEndOfYear:
        AUpper = LastDayOfYear(today) + 1;
        return;
    case potToday:
        ALower = today;
        AUpper = tomorrow;
        return;
    case potYesterday:
        ALower = yesterday;
        AUpper = today;
        return;
    // Week ignores the time of ANow, so both bounds are Sundays at the start of the day, seven
    // days apart.
    case potThisCalendarWeek:
        ALower = Week(ANow);
        AUpper = Week(ANow + 7);
        return;
    case potThisCalendarWeekToDate:
        ALower = Week(ANow);
        AUpper = tomorrow;
        return;
    // Moving ANow first and then going to the month's start works at the month's end too: 31
    // January becomes 28 or 29 February and then 1 February. The quarter and year ranges below use
    // the same two steps.
    case potThisCalendarMonth:
        ALower = Month(ANow);
        AUpper = Month(IncMonth(ANow, 1));
        return;
    case potThisCalendarMonthToDate:
        ALower = Month(ANow);
        AUpper = tomorrow;
        return;
    case potThisCalendarQuarter:
        ALower = Quarter(ANow);
        AUpper = Quarter(IncMonth(ANow, 3));
        return;
    case potThisCalendarQuarterToDate:
        ALower = Quarter(ANow);
        AUpper = tomorrow;
        return;
    case potThisCalendarYear:
        ALower = Year(ANow);
        AUpper = Year(IncMonth(ANow, 12));
        return;
    // Ends where the current month begins. In January both bounds are 1 January, so the range is
    // empty.
    case potThisCalendarYearToLastMonth:
        ALower = Year(ANow);
        AUpper = Month(ANow);
        return;
    case potThisCalendarYearToDate:
        ALower = Year(ANow);
        AUpper = tomorrow;
        return;
    case potPastCalendarWeek:
        ALower = Week(ANow - 7);
        AUpper = Week(ANow);
        return;
    case potPastCalendarWeekToDate:
        ALower = Week(ANow - 7);
        AUpper = tomorrow;
        return;
    case potPastCalendarMonth:
        ALower = Month(IncMonth(ANow, -1));
        AUpper = Month(ANow);
        return;
    case potPastCalendarMonthToDate:
        ALower = Month(IncMonth(ANow, -1));
        AUpper = tomorrow;
        return;
    // On 15 February three months back is 15 November, so the range runs from 1 October up to, but
    // not including, 1 January.
    case potPastCalendarQuarter:
        ALower = Quarter(IncMonth(ANow, -3));
        AUpper = Quarter(ANow);
        return;
    case potPastCalendarQuarterToDate:
        ALower = Quarter(IncMonth(ANow, -3));
        AUpper = tomorrow;
        return;
    case potPastCalendarYear:
        ALower = Year(IncMonth(ANow, -12));
        AUpper = Year(ANow);
        return;
    case potPastCalendarYearToDate:
        ALower = Year(IncMonth(ANow, -12));
        AUpper = tomorrow;
        return;
    }
    // The cases above all return, so only a value without a case gets here.
    throw Exception(QStringLiteral("Invalid index in TRelativeDateRangeFilterHelper.AddWhereCondition"));
}

TDateTime TRelativeDateRangeFilterHelper::Convert(
    const TServerTimeManager *AServerTimeManager, TTimeZoneConversion ATimeZoneConversion, TDateTime ADate)
{
    // The manager is tested first, so a caller without one may pass whatever conversion it has.
    if (!AServerTimeManager || ATimeZoneConversion == TServerTimeManager::tzcDoNotConvert)
        return ADate;
    return AServerTimeManager->ConvertDateTime(ADate, ATimeZoneConversion);
}

bool TRelativeDateRangeFilterHelper::EvaluateFilter(TRelativeDateRangeFilter AFilter,
    const TServerTimeManager *AServerTimeManager, TTimeZoneConversion ATimeZoneConversion, TDateTime ADate)
{
    // Unlike AddWhereCondition, this test makes no exception for the ordinal 255.
    if (AFilter >= RelativeDateRangeFilterCount)
        throw Exception(QStringLiteral(
            "Invalid index in TBarMenuFilterView_CustomTimePeriod.TRelativeDateRangeFilterHelper.EvaluateFilter"));
    if (AFilter == potAll)
        return true;
    // 0 stands for a missing date, the counterpart in memory of the IS NULL condition.
    if (AFilter == potNull)
        return ADate == 0;
    TDateTime lower, upper;
    GetBounds(AFilter, Now(), lower, upper);
    if (lower == 0 && upper == 0)
        return true;
    // A missing date fails a bounded range, as NULL fails a comparison in SQL. Without this test 0
    // would lie below an upper bound and pass the ranges that have no lower one.
    if (ADate == 0)
        return false;
    const TDateTime date = Convert(AServerTimeManager, ATimeZoneConversion, ADate);
    // Inclusive: a date equal to the lower bound stays in. Converting only one of the two sides
    // would shift dates across the bound.
    if (lower != 0 && Convert(AServerTimeManager, ATimeZoneConversion, lower) > date)
        return false;
    // Exclusive: for potYesterday a date of exactly 00:00 today is already out.
    if (upper != 0)
        return date < Convert(AServerTimeManager, ATimeZoneConversion, upper);
    return true;
}

void TRelativeDateRangeFilterHelper::AddWhereCondition(TRelativeDateRangeFilter AFilter, const QString &AFieldName,
    TSQL_WhereQueryBuilder &ABuilder, TTimeZoneConversion ATimeZoneConversion,
    const TServerTimeManager *AServerTimeManager)
{
    // 255 is what IntToRelativeDateRangeFilter makes of -1, since its cast keeps the low eight
    // bits. It has to be tested before the range check, which would throw for it.
    if (AFilter == 255 || AFilter == potAll)
        return;
    if (AFilter >= RelativeDateRangeFilterCount)
        throw Exception(QStringLiteral("Invalid index in TRelativeDateRangeFilterHelper.AddWhereCondition"));
    if (AFilter == potNull) {
        // This condition has no value to bind, so it is written straight into the text and must
        // supply its own AND when other conditions precede it.
        if (!ABuilder.WhereSQL.isEmpty())
            ABuilder.WhereSQL += QStringLiteral(" AND ");
        ABuilder.WhereSQL += QLatin1Char('(') + AFieldName + QStringLiteral(" IS NULL") + QLatin1Char(')');
        return;
    }
    // The bounds are fixed when the query is built; one kept past midnight still holds the
    // previous day's bounds.
    TDateTime lower, upper;
    GetBounds(AFilter, Now(), lower, upper);
    // Here only the bound is converted, and the field is compared as stored. An open side adds
    // nothing, so potFuture yields one condition and potToday two.
    if (lower != 0)
        ABuilder.AddCondition(AFieldName,
            Variant::FromDateTime(Convert(AServerTimeManager, ATimeZoneConversion, lower)), ftDateTime,
            QStringLiteral(">="), QStringLiteral("AND"));
    if (upper != 0)
        ABuilder.AddCondition(AFieldName,
            Variant::FromDateTime(Convert(AServerTimeManager, ATimeZoneConversion, upper)), ftDateTime,
            QStringLiteral("<"), QStringLiteral("AND"));
}

} // namespace bcv
