/*
 * Converts text to integers, and calendar or clock parts to day counts and back. The throwing
 * forms call a Try form, which reports failure through its result, and turn false into
 * EConvertError. A date is a whole number of days and a time a fraction of one day, so values with
 * both parts are split by DateOf and TimeOf and joined again by CombineDateTime.
 */
#include "foundation/text/Convert.h"

#include <cmath>
#include <limits>

namespace bcv {

namespace {
constexpr qint64 MsPerDay = 86400000;
}

bool TryStrToInt64(const QString &text, qint64 &value)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The prefix must be the first character after trimming: "$1F" and "0x1F" both give 31, while
    // "-$1F" goes to the decimal branch and fails. A failed conversion leaves 0 in value.
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    return ok;
}

qint64 StrToInt64(const QString &text)
{
    qint64 value = 0;
    if (!TryStrToInt64(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

qint32 StrToInt(const QString &text)
{
    qint64 value = 0;
    // The range is tested on the 64-bit value before the cast, so 2147483648 is refused instead of
    // wrapping to a negative number.
    if (!TryStrToInt64(text, value) || value < std::numeric_limits<qint32>::min()
        || value > std::numeric_limits<qint32>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return static_cast<qint32>(value);
}

bool TryEncodeDate(int year, int month, int day, TDateTime &value)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    value = QDateToDateTime(QDate(year, month, day));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return value;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &value)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // 06:00 is 21600000 ms, and divided by 86400000 that gives 0.25. The largest count, 86399999,
    // still fits an int.
    value = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / MsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime value = 0;
    if (!TryEncodeTime(hour, minute, second, msec, value))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return value;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    DateTimeToQDate(value).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    const QTime t = DateTimeToQDateTime(value, Qt::UTC).time(); // UTC: no daylight-saving gaps
    hour = t.hour();
    minute = t.minute();
    second = t.second();
    msec = t.msec();
}

TDateTime DateOf(TDateTime value)
{
    return QDateToDateTime(DateTimeToQDate(value));
}

TDateTime TimeOf(TDateTime value)
{
    return static_cast<double>(DateTimeToQDateTime(value, Qt::UTC).time().msecsSinceStartOfDay()) / MsPerDay;
}

TDateTime CombineDateTime(TDateTime date, TDateTime time)
{
    // Days before day 0 count backwards with a positive time of day: -1 + 06:00 is -1.25.
    return date >= 0 ? date + time : date - time;
}

TDateTime IncDay(TDateTime value, qint64 days)
{
    // Adding days straight to a negative value would shift the clock: -1.25 is 06:00, but -1.25 +
    // 2 is 0.75, or 18:00. Splitting first gives day 1 and 0.25, so 1.25.
    return CombineDateTime(DateOf(value) + static_cast<double>(days), TimeOf(value));
}

int DayOfTheWeek(TDateTime value)
{
    return DateTimeToQDate(value).dayOfWeek();
}

} // namespace bcv
