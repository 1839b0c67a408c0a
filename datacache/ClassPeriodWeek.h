// The week of the month a period is narrowed to.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

enum TPeriodWeek : quint8 {
    pwNone = 0,
    pwWeek1 = 1,
    pwWeek2 = 2,
    pwWeek3 = 3,
    pwWeek4 = 4,
    pwWeek5 = 5,
};

inline constexpr TEnumerationTexts<6> PeriodWeekTexts {
    0, {"", "1st Week", "2nd Week", "3rd Week", "4th Week", "5th Week"}};

/// Pure; any thread; nothing throws.
struct TPeriodWeekHelper {
    /// Values of the type keep their value; anything else gives pwNone.
    static TPeriodWeek FromInt(qint64 AValue) { return TPeriodWeek(PeriodValueFromInt(PeriodWeekTexts, AValue)); }
    static int ToInt(TPeriodWeek AWeek) { return int(AWeek); }
    /// Empty for pwNone and for values out of range.
    static QString AsString(TPeriodWeek AWeek) { return PeriodWeekTexts.Text(AWeek); }
    /// The first value whose text equals the text ignoring ASCII case; pwNone when none does.
    static TPeriodWeek FromString(const QString &AText)
    {
        return TPeriodWeek(PeriodValueFromString(PeriodWeekTexts, AText));
    }
    /// Replaces the list by the weeks in ascending order; pwNone only when AIncludeNone, AExcluded left out.
    static void FillStrings(TStringObjectList &AStrings, bool AIncludeNone, TPeriodWeek AExcluded = pwNone)
    {
        FillPeriodStrings(PeriodWeekTexts, AStrings, AIncludeNone, AExcluded);
    }
};

} // namespace bcv
