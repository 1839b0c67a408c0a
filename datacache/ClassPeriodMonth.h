// The month a period is narrowed to, with its short ("03 - Mar") and long ("March") texts.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

enum TPeriodMonth : quint8 {
    pmNone = 0,
    pmJanuary,
    pmFebruary,
    pmMarch,
    pmApril,
    pmMay,
    pmJune,
    pmJuly,
    pmAugust,
    pmSeptember,
    pmOctober,
    pmNovember,
    pmDecember,
};

inline constexpr TEnumerationTexts<13> PeriodMonthShortTexts {0,
    {"", "01 - Jan", "02 - Feb", "03 - Mar", "04 - Apr", "05 - May", "06 - Jun", "07 - Jul", "08 - Aug", "09 - Sep",
        "10 - Oct", "11 - Nov", "12 - Dec"}};
inline constexpr TEnumerationTexts<13> PeriodMonthLongTexts {0,
    {"", "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
        "December"}};

/// Pure; any thread; nothing throws. The same rules as TPeriodWeekHelper; AsString and FromString use
/// the short texts.
struct TPeriodMonthHelper {
    static TPeriodMonth FromInt(qint64 AValue)
    {
        return TPeriodMonth(PeriodValueFromInt(PeriodMonthShortTexts, AValue));
    }
    static int ToInt(TPeriodMonth AMonth) { return int(AMonth); }
    static bool IsDefined(TPeriodMonth AMonth) { return AMonth != pmNone; }
    static QString AsString(TPeriodMonth AMonth) { return PeriodMonthShortTexts.Text(AMonth); }
    /// "January" .. "December"; empty for pmNone and values out of range.
    static QString AsLongString(TPeriodMonth AMonth) { return PeriodMonthLongTexts.Text(AMonth); }
    static TPeriodMonth FromString(const QString &AText)
    {
        return TPeriodMonth(PeriodValueFromString(PeriodMonthShortTexts, AText));
    }
    static void FillStrings(
        TStringObjectList &AStrings, bool AIncludeNone, TPeriodMonth AExcluded = pmNone, bool AShortFormat = true)
    {
        FillPeriodStrings(
            AShortFormat ? PeriodMonthShortTexts : PeriodMonthLongTexts, AStrings, AIncludeNone, AExcluded);
    }
};

} // namespace bcv
