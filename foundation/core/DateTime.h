// The date-time value of stored data: days since 1899-12-30 as a double, the fraction being the
// time of day, with conversions to and from Qt's types.
#pragma once

#include <QDate>
#include <QDateTime>

namespace bcv {

/// Days since 1899-12-30; the fractional part is the time of day (0.5 = noon). Time-zone free.
using TDateTime = double;

/// The day 0 of TDateTime.
inline constexpr qint64 DateTimeEpochJulianDay = 2415019; // QDate(1899, 12, 30).toJulianDay()

/// Values beyond any calendar date (or not finite) give an invalid QDate/QDateTime, and an invalid
/// QDate/QDateTime gives 0, so that no conversion overflows.
/// Converts a local-clock TDateTime into a QDateTime of the given time kind (local by default);
/// milliseconds are rounded to the nearest. Negative values count days backwards with a positive
/// time of day, as stored values do.
QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec timeSpec = Qt::LocalTime);
/// The TDateTime of a QDateTime's own clock reading (its date and time as shown, not converted).
TDateTime QDateTimeToDateTime(const QDateTime &value);
TDateTime QDateToDateTime(const QDate &value);
QDate DateTimeToQDate(TDateTime value);

} // namespace bcv
