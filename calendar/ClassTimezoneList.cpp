/*
 * Builds the lines of a zone picker and finds a zone among them again. Fill fixes one moment in
 * FNow first, because the captions and the sort both take their offsets at it and must agree. The
 * two static lookups work on a list handed in: an index from FindTimeZoneIndex goes into
 * GetSelectedTimeZoneFromList, where -1 ends in the machine's own zone.
 */
#include "calendar/ClassTimezoneList.h"

#include "calendar/CalendarTime.h"
#include "foundation/text/LibWinToIanaMap.h"

#include <algorithm>

namespace bcv {

namespace {
int OffsetAt(const QTimeZone &AZone, TDateTime AUtc)
{
    // The offset depends on the moment, so daylight saving time is included: Berlin gives 3600 in
    // January and 7200 in July.
    return AZone.offsetFromUtc(DateTimeToQDateTime(AUtc, Qt::UTC));
}
} // namespace

QString TTimeZoneList::OffsetText(const QTimeZone &AZone, TDateTime AUtc)
{
    const int offset = OffsetAt(AZone, AUtc);
    // The sign is written apart from the digits, so an offset of -12600 seconds gives 210 minutes
    // and reads "UTC-03:30".
    const int minutes = std::abs(offset) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void TTimeZoneList::Fill(TTimeZoneListType ATimeZoneSourceFilter)
{
    Fill(ATimeZoneSourceFilter, NowUTC());
}

void TTimeZoneList::Fill(TTimeZoneListType ATimeZoneSourceFilter, TDateTime ANowUTC)
{
    FNow = ANowUTC;
    const auto caption = [&](const QTimeZone &AZone, const QString &AName) {
        return QLatin1Char('(') + OffsetText(AZone, FNow) + QStringLiteral(") ") + AName;
    };
    if (ATimeZoneSourceFilter == ltIanaNames) {
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
            const QTimeZone zone(id);
            if (zone.isValid())
                FItems.append({caption(zone, QString::fromUtf8(id)), zone});
        }
    } else {
        const int count = WinToIanaMap::GetWindowsTimezoneCount();
        for (int i = 0; i < count; ++i) {
            const QString windowsName = WinToIanaMap::GetWindowsTimezoneName(i);
            const QString ianaId = WinToIanaMap::TryConvertWindowsTzNameToIanaTzName(windowsName);
            const QTimeZone zone = CalendarTimeZone(ianaId);
            FItems.append({caption(zone, ATimeZoneSourceFilter == ltWindowsNames ? windowsName : ianaId), zone});
        }
    }
    const TDateTime now = FNow;
    // Offsets are compared as numbers because caption text would put "UTC-03:00" before
    // "UTC-05:00".
    std::stable_sort(FItems.begin(), FItems.end(), [now](const TTimeZoneListItem &a, const TTimeZoneListItem &b) {
        const int oa = OffsetAt(a.Zone, now), ob = OffsetAt(b.Zone, now);
        if (oa != ob)
            return oa < ob;
        return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    });
}

int TTimeZoneList::FindTimeZoneIndex(const QList<TTimeZoneListItem> &AItems, const QString &ATimeZoneId)
{
    const QString iana = WinToIanaMap::TryConvertWindowsTzNameToIanaTzName(ATimeZoneId);
    for (qsizetype i = 0; i < AItems.size(); ++i) {
        if (!AItems.at(i).Zone.isValid())
            continue;
        const QString id = QString::fromUtf8(AItems.at(i).Zone.id());
        // The first match wins, so Windows names that share an IANA zone lead to the same line,
        // whichever of them was asked for.
        if (id == ATimeZoneId || id == iana)
            return static_cast<int>(i);
    }
    return -1;
}

QTimeZone TTimeZoneList::GetSelectedTimeZoneFromList(const QList<TTimeZoneListItem> &AItems, int AIndex)
{
    if (AIndex < 0 || AIndex >= AItems.size() || !AItems.at(AIndex).Zone.isValid())
        return WinToIanaMap::LocalIanaZone();
    return AItems.at(AIndex).Zone;
}

} // namespace bcv
