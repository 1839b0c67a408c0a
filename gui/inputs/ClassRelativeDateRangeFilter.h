// The relative date ranges of the date filters ("Today", "This calendar month-to-date" …): captions,
// hints, the bounds each stands for on a given clock, their SQL condition and their in-memory test.
// Weeks run Sunday to Saturday whatever the process locale.
#pragma once

#include "foundation/core/DateTime.h"
#include "sql/driver/ServerTimeManager.h"

#include <QString>
#include <functional>

namespace bcv {

struct TSQL_WhereQueryBuilder;

/// Stored as its ordinal.
enum TRelativeDateRangeFilter : quint8 {
    potAll,
    potNull,
    potPast,
    potLastRollingYear,
    potLastRollingQuarter,
    potLastRollingMonth,
    potLastRollingWeek,
    potNextWeek,
    potNextMonth,
    potNextQuarter,
    potNextYear,
    potBeginOfToday,
    potBeginOfTomorrow,
    potEndOfToday,
    potEndOfTomorrow,
    potEndOfWeek,
    potEndOfMonth,
    potEndOfQuarter,
    potEndOfYear,
    potFuture,
    potToday,
    potYesterday,
    potThisCalendarWeek,
    potThisCalendarWeekToDate,
    potThisCalendarMonth,
    potThisCalendarMonthToDate,
    potThisCalendarQuarter,
    potThisCalendarQuarterToDate,
    potThisCalendarYear,
    potThisCalendarYearToLastMonth,
    potThisCalendarYearToDate,
    potPastCalendarWeek,
    potPastCalendarWeekToDate,
    potPastCalendarMonth,
    potPastCalendarMonthToDate,
    potPastCalendarQuarter,
    potPastCalendarQuarterToDate,
    potPastCalendarYear,
    potPastCalendarYearToDate,
};

inline constexpr int RelativeDateRangeFilterCount = 39;

/// Pure except for the clock, which is process-wide (the local clock unless replaced). Any thread; the
/// server-time manager may be none, which converts nothing.
struct TRelativeDateRangeFilterHelper {
    using TClock = std::function<TDateTime()>;
    using TTimeZoneConversion = TServerTimeManager::TTimeZoneConversion;

    /// Replaces the clock of "now" (local date and time); none restores the local clock. For tests.
    static void SetClock(TClock AClock);
    static TDateTime Now();

    static QString GetCaption(TRelativeDateRangeFilter AFilter);
    static QString GetHint(TRelativeDateRangeFilter AFilter);
    /// The lower bound (the date must be at or after it) and the upper bound (before it) at ANow; 0 for
    /// no bound. potAll and potNull have none. Throws Exception "Invalid index in
    /// TRelativeDateRangeFilterHelper.AddWhereCondition" for an ordinal beyond the table.
    static void GetBounds(TRelativeDateRangeFilter AFilter, TDateTime ANow, TDateTime &ALower, TDateTime &AUpper);
    /// Whether the date (0: none) lies in the range now; both converted alike. Throws Exception
    /// "Invalid index in TBarMenuFilterView_CustomTimePeriod.TRelativeDateRangeFilterHelper.EvaluateFilter"
    /// for an ordinal beyond the table.
    static bool EvaluateFilter(TRelativeDateRangeFilter AFilter, const TServerTimeManager *AServerTimeManager,
        TTimeZoneConversion ATimeZoneConversion, TDateTime ADate);
    /// "([field] >= :wN)" and "([field] < :wM)" with the converted bounds as date-time parameters, joined by
    /// AND; "(field IS NULL)" for potNull; nothing for potAll and the ordinal 255. Throws for an ordinal
    /// from 39 to 254.
    static void AddWhereCondition(TRelativeDateRangeFilter AFilter, const QString &AFieldName,
        TSQL_WhereQueryBuilder &ABuilder, TTimeZoneConversion ATimeZoneConversion,
        const TServerTimeManager *AServerTimeManager);
    static int RelativeDateRangeFilterToInt(TRelativeDateRangeFilter AFilter) { return int(AFilter); }
    static TRelativeDateRangeFilter IntToRelativeDateRangeFilter(qint64 AValue)
    {
        return TRelativeDateRangeFilter(quint8(AValue));
    }
    /// The date converted as told (unchanged without a manager).
    static TDateTime Convert(
        const TServerTimeManager *AServerTimeManager, TTimeZoneConversion ATimeZoneConversion, TDateTime ADate);
};

} // namespace bcv
