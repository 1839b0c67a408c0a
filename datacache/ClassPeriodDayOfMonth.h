// The day of the month a recurrence falls on: none, a day 1 to 28, or the last day of the month.
#pragma once

#include "datacache/ClassPeriodMonth.h"
#include "datacache/ClassPeriodMonthOfQuarter.h"

namespace bcv {

enum TPeriodDayOfMonthType : quint8 {
    domNone = 0,
    domNumeric = 1,
    domLastDay = 2,
};

/// A value record; any thread. Its integer form, as records store it: 0 none, 1..28 that day, 31 the
/// last day of the month.
struct TPeriodDayOfMonth {
    TPeriodDayOfMonthType DayOfMonthType = domNone;
    qint32 DayValue = 0; ///< 1..28 for domNumeric

    bool IsDefined() const { return (DayOfMonthType == domNumeric && DayValue > 0) || DayOfMonthType == domLastDay; }
    /// Two numeric values compare their days; otherwise the types are compared.
    bool IsEqual(const TPeriodDayOfMonth &AOther) const;

    /// Raises bcv::Exception "Invalid day of month value: " and the day for a numeric day outside
    /// 1..28, and "Invalid day of month type value: " and the type's number for an unknown type.
    qint32 ToInt() const;
    /// Raises bcv::Exception "Invalid day of month type value: " and the value for anything but 0,
    /// 1..28 and 31.
    static TPeriodDayOfMonth FromInt(qint64 AValue);

    /// "15th day of the month", "March 15th" (short) or "15th of March", "last day of March" or "last
    /// day of the month"; empty for none. The month is named only when it is a real month.
    QString AsString(TPeriodMonth AMonth, bool AShortFormat) const;
    static QString AsString(qint64 AValue, TPeriodMonth AMonth, bool AShortFormat)
    {
        return FromInt(AValue).AsString(AMonth, AShortFormat);
    }
    /// "15th day of the end month of quarter", "last day of the start month of quarter"; without a
    /// month of quarter as for no month.
    QString AsString(TPeriodMonthOfQuarter AMonthOfQuarter) const;

    [[noreturn]] static void RaiseInvalidDayOfMonthNumericValueException(qint64 ADay);
    [[noreturn]] static void RaiseInvalidDayOfMonthTypeException(qint64 AValue);
};

} // namespace bcv
