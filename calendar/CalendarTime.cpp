#include "calendar/CalendarTime.h"

#include "foundation/core/Exception.h"
#include "foundation/text/LibWinToIanaMap.h"

#include <cmath>

namespace bcv {

namespace {
QTimeZone UtcZone()
{
    return QTimeZone(QByteArrayLiteral("Etc/UTC"));
}

QTimeZone ZoneOf(const QString &AZoneName, bool AStrict)
{
    const QString trimmed = AZoneName.trimmed();
    if (trimmed.isEmpty())
        return UtcZone();
    // Not isTimeZoneIdAvailable: that list leaves out valid ids such as "Etc/UTC".
    const QTimeZone zone(CalendarZoneId(trimmed).toUtf8());
    if (zone.isValid())
        return zone;
    if (AStrict)
        throw Exception(QStringLiteral("Unknown time zone: \"%1\"").arg(AZoneName));
    return UtcZone();
}
} // namespace

QString CalendarZoneId(const QString &AZoneName)
{
    return WinToIanaMap::TryConvertWindowsTzNameToIanaTzName(AZoneName.trimmed());
}

QTimeZone CalendarTimeZone(const QString &AZoneName)
{
    return ZoneOf(AZoneName, false);
}

QTimeZone CalendarTimeZoneStrict(const QString &AZoneName)
{
    return ZoneOf(AZoneName, true);
}

TDateTime ZoneTimeToUtc(TDateTime ALocal, const QTimeZone &AZone)
{
    const QDateTime clock = DateTimeToQDateTime(ALocal, Qt::UTC);
    if (!clock.isValid() || !AZone.isValid())
        return ALocal;
    // The offsets in force a day before and a day after: a time that exists once has one of them; a
    // repeated time (clocks going back) takes its first occurrence, and a time in a gap (clocks going
    // forward) the offset before the gap, as iCalendar reads such times.
    const qint64 msecs = clock.toMSecsSinceEpoch();
    constexpr qint64 day = 86400000;
    const int before = AZone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs - day, Qt::UTC));
    const int after = AZone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs + day, Qt::UTC));
    int offset = before;
    for (const int candidate : {before, after}) {
        const qint64 utc = msecs - qint64(candidate) * 1000;
        if (AZone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC)) == candidate) {
            offset = candidate;
            break;
        }
    }
    return QDateTimeToDateTime(QDateTime::fromMSecsSinceEpoch(msecs - qint64(offset) * 1000, Qt::UTC));
}

TDateTime UtcToZoneTime(TDateTime AUtc, const QTimeZone &AZone)
{
    const QDateTime utc = DateTimeToQDateTime(AUtc, Qt::UTC);
    if (!utc.isValid())
        return AUtc;
    return QDateTimeToDateTime(utc.toTimeZone(AZone));
}

TDateTime NowUTC()
{
    return QDateTimeToDateTime(QDateTime::currentDateTimeUtc());
}

TDateTime RoundToSecond(TDateTime AValue)
{
    return std::round(AValue * 86400.0) / 86400.0;
}

} // namespace bcv
