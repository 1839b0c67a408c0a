// The month of a quarter a recurrence falls in (start, second or end month).
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

enum TPeriodMonthOfQuarter : quint8 {
    pmqNone = 0,
    pmqStart = 1,
    pmqSecond = 2,
    pmqEnd = 3,
};

inline constexpr TEnumerationTexts<4> PeriodMonthOfQuarterTexts {0, {"", "Start month", "2nd month", "End month"}};

/// Pure; any thread; nothing throws.
struct TPeriodMonthOfQuarterHelper {
    static TPeriodMonthOfQuarter FromInt(qint64 AValue)
    {
        return TPeriodMonthOfQuarter(PeriodValueFromInt(PeriodMonthOfQuarterTexts, AValue));
    }
    static int ToInt(TPeriodMonthOfQuarter AValue) { return int(AValue); }
    static bool IsDefined(TPeriodMonthOfQuarter AValue) { return AValue != pmqNone; }
    static QString AsString(TPeriodMonthOfQuarter AValue) { return PeriodMonthOfQuarterTexts.Text(AValue); }
    /// Replaces the list by the values 1..3.
    static void FillStrings(TStringObjectList &AStrings)
    {
        FillPeriodStrings(PeriodMonthOfQuarterTexts, AStrings, false, 0);
    }
};

} // namespace bcv
