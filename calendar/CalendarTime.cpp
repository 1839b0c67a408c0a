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
    const QByteArray id = CalendarZoneId(trimmed).toUtf8();
    if (QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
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
    if (!clock.isValid())
        return ALocal;
    const QDateTime zoned(clock.date(), clock.time(), AZone);
    return QDateTimeToDateTime(zoned.toUTC());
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
