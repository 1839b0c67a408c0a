// The quarter of the year a period is narrowed to.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

enum TPeriodQuarter : quint8 {
    pqNone = 0,
    pqQuarter1 = 1,
    pqQuarter2 = 2,
    pqQuarter3 = 3,
    pqQuarter4 = 4,
};

inline constexpr TEnumerationTexts<5> PeriodQuarterTexts {
    0, {"", "1st Quarter", "2nd Quarter", "3rd Quarter", "4th Quarter"}};

/// Pure; any thread; nothing throws. The same rules as TPeriodWeekHelper.
struct TPeriodQuarterHelper {
    static TPeriodQuarter FromInt(qint64 AValue)
    {
        return TPeriodQuarter(PeriodValueFromInt(PeriodQuarterTexts, AValue));
    }
    static int ToInt(TPeriodQuarter AQuarter) { return int(AQuarter); }
    static QString AsString(TPeriodQuarter AQuarter) { return PeriodQuarterTexts.Text(AQuarter); }
    static TPeriodQuarter FromString(const QString &AText)
    {
        return TPeriodQuarter(PeriodValueFromString(PeriodQuarterTexts, AText));
    }
    static void FillStrings(TStringObjectList &AStrings, bool AIncludeNone, TPeriodQuarter AExcluded = pqNone)
    {
        FillPeriodStrings(PeriodQuarterTexts, AStrings, AIncludeNone, AExcluded);
    }
};

} // namespace bcv
