#include "foundation/core/DateTime.h"

#include <cmath>

namespace bcv {

namespace {
constexpr qint64 MsPerDay = 86400000;
// Far beyond any calendar date (about 27 million years) yet well inside qint64 day arithmetic.
constexpr double MaxDays = 1e10;

bool InRange(TDateTime value)
{
    return std::isfinite(value) && std::fabs(value) < MaxDays;
}

// Splits a TDateTime into whole days and milliseconds of the day. Values before day 0 store the
// day negatively and the time positively (-1.25 is 1899-12-29 06:00), so the two parts are
// taken apart by absolute value.
void Split(TDateTime value, qint64 &day, qint64 &ms)
{
    const double whole = std::trunc(value);
    day = static_cast<qint64>(whole);
    ms = std::llround(std::fabs(value - whole) * MsPerDay);
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        day += value < 0 ? -1 : 1;
    }
}
} // namespace

QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec timeSpec)
{
    if (!InRange(value))
        return QDateTime();
    qint64 day = 0, ms = 0;
    Split(value, day, ms);
    const QDate date = QDate::fromJulianDay(DateTimeEpochJulianDay + day);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), timeSpec);
}

TDateTime QDateTimeToDateTime(const QDateTime &value)
{
    if (!value.date().isValid())
        return 0;
    const qint64 day = value.date().toJulianDay() - DateTimeEpochJulianDay;
    const double fraction = static_cast<double>(value.time().msecsSinceStartOfDay()) / MsPerDay;
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

TDateTime QDateToDateTime(const QDate &value)
{
    if (!value.isValid())
        return 0;
    return static_cast<double>(value.toJulianDay() - DateTimeEpochJulianDay);
}

QDate DateTimeToQDate(TDateTime value)
{
    if (!InRange(value))
        return QDate();
    qint64 day = 0, ms = 0;
    Split(value, day, ms);
    return QDate::fromJulianDay(DateTimeEpochJulianDay + day);
}

} // namespace bcv
