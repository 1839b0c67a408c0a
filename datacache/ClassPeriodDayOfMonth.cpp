/*
 * Converts a recurrence's day of the month between its stored integer and a type plus day pair,
 * and words it for display. FromInt and ToInt share the codes 0, 1 to 28 and 31 and raise on what
 * they can't map. The two AsString overloads name either a calendar month or a month of the
 * quarter, the latter handing over to the former when no month of the quarter is set.
 */
#include "datacache/ClassPeriodDayOfMonth.h"

#include "foundation/text/CommonRoutines.h"

namespace bcv {

namespace {

constexpr qint32 LastNumericDay = 28;
constexpr qint32 LastDayValue = 31;

} // namespace

void TPeriodDayOfMonth::RaiseInvalidDayOfMonthNumericValueException(qint64 ADay)
{
    RaiseInvalidEnumerationValue(QStringLiteral("Invalid day of month value: "), ADay);
}

void TPeriodDayOfMonth::RaiseInvalidDayOfMonthTypeException(qint64 AValue)
{
    RaiseInvalidEnumerationValue(QStringLiteral("Invalid day of month type value: "), AValue);
}

// DayValue counts only between two numeric days, so two last-day values are equal even if their
// DayValue differs.
bool TPeriodDayOfMonth::IsEqual(const TPeriodDayOfMonth &AOther) const
{
    if (DayOfMonthType == domNumeric && AOther.DayOfMonthType == domNumeric)
        return DayValue == AOther.DayValue;
    return DayOfMonthType == AOther.DayOfMonthType;
}

qint32 TPeriodDayOfMonth::ToInt() const
{
    switch (DayOfMonthType) {
    case domNone:
        return 0;
    case domNumeric:
        // The fields are public, so a numeric day can be set without FromInt; this check keeps a 0
        // or 31 from being stored as "none" or "last day".
        if (DayValue < 1 || DayValue > LastNumericDay)
            RaiseInvalidDayOfMonthNumericValueException(DayValue);
        return DayValue;
    case domLastDay:
        return LastDayValue;
    }
    // Reached only when the type holds a number outside the three enumerators, since each case
    // above returns or raises.
    RaiseInvalidDayOfMonthTypeException(DayOfMonthType);
}

TPeriodDayOfMonth TPeriodDayOfMonth::FromInt(qint64 AValue)
{
    if (AValue == 0)
        return TPeriodDayOfMonth();
    // The range test comes before the cast, so narrowing to qint32 can't change the value. 29 and
    // 30 match no branch and raise below.
    if (AValue >= 1 && AValue <= LastNumericDay)
        return TPeriodDayOfMonth {domNumeric, qint32(AValue)};
    if (AValue == LastDayValue)
        return TPeriodDayOfMonth {domLastDay, 0};
    RaiseInvalidDayOfMonthTypeException(AValue);
}

QString TPeriodDayOfMonth::AsString(TPeriodMonth AMonth, bool AShortFormat) const
{
    const QString month = TPeriodMonthHelper::AsLongString(AMonth);
    switch (DayOfMonthType) {
    case domNumeric: {
        const QString day = OrdinalNumberText(DayValue);
        if (month.isEmpty())
            return day + QStringLiteral(" day of the month");
        return AShortFormat ? month + QLatin1Char(' ') + day : day + QStringLiteral(" of ") + month;
    }
    case domLastDay:
        return month.isEmpty() ? QStringLiteral("last day of the month") : QStringLiteral("last day of ") + month;
    default:
        return QString();
    }
}

QString TPeriodDayOfMonth::AsString(TPeriodMonthOfQuarter AMonthOfQuarter) const
{
    // With pmNone the month name is empty, so the short format flag passed here has no effect.
    if (!TPeriodMonthOfQuarterHelper::IsDefined(AMonthOfQuarter))
        return AsString(pmNone, false);
    const QString monthOfQuarter = TPeriodMonthOfQuarterHelper::AsString(AMonthOfQuarter).toLower();
    switch (DayOfMonthType) {
    case domNumeric:
        return OrdinalNumberText(DayValue) + QStringLiteral(" day of the ") + monthOfQuarter
            + QStringLiteral(" of quarter");
    case domLastDay:
        return QStringLiteral("last day of the ") + monthOfQuarter + QStringLiteral(" of quarter");
    default:
        return QString();
    }
}

} // namespace bcv
