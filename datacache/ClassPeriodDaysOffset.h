// A number of days before (negative) or after (positive) a reference date, -15 to 15; -16 for none.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

using TPeriodDaysOffset = qint8;
inline constexpr TPeriodDaysOffset pdoNone = -16;

/// Pure; any thread.
struct TPeriodDaysOffsetHelper {
    /// -16..15 keep their value; anything else gives pdoNone.
    static TPeriodDaysOffset FromInt(qint64 AValue)
    {
        return AValue >= pdoNone && AValue <= 15 ? TPeriodDaysOffset(AValue) : pdoNone;
    }
    static int ToInt(TPeriodDaysOffset AValue) { return AValue; }
    /// AZeroText for 0, "3 days before the start date" and the like otherwise, empty for pdoNone.
    /// Raises bcv::Exception "Invalid days offset: " and the value outside -16..15.
    static QString AsString(qint64 AValue, const QString &AZeroText, const QString &AReferenceText);
    /// Replaces the list by the offsets -15..15 relative to the start date, each with its value.
    static void FillStrings(TStringObjectList &AStrings);
};

} // namespace bcv
