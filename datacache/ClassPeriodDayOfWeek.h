// The day of the week a recurrence falls on.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

enum TPeriodDayOfWeek : quint8 {
    pdwNone = 0,
    pdwMonday,
    pdwTuesday,
    pdwWednesday,
    pdwThursday,
    pdwFriday,
    pdwSaturday,
    pdwSunday,
};

inline constexpr TEnumerationTexts<8> PeriodDayOfWeekTexts {
    0, {"", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}};

/// Pure; any thread; nothing throws.
struct TPeriodDayOfWeekHelper {
    static TPeriodDayOfWeek FromInt(qint64 AValue)
    {
        return TPeriodDayOfWeek(PeriodValueFromInt(PeriodDayOfWeekTexts, AValue));
    }
    static int ToInt(TPeriodDayOfWeek AValue) { return int(AValue); }
    static bool IsDefined(TPeriodDayOfWeek AValue) { return AValue != pdwNone; }
    static QString AsString(TPeriodDayOfWeek AValue) { return PeriodDayOfWeekTexts.Text(AValue); }
    /// Replaces the list by the values 1..7.
    static void FillStrings(TStringObjectList &AStrings)
    {
        FillPeriodStrings(PeriodDayOfWeekTexts, AStrings, false, 0);
    }
};

} // namespace bcv
