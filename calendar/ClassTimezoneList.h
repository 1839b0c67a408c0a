// The list of time zones a calendar offers in the zone pickers of its editors: one line per zone,
// captioned with the zone's current offset from UTC and sorted by that offset.
#pragma once

#include "foundation/core/DateTime.h"

#include <QList>
#include <QString>
#include <QTimeZone>

namespace bcv {

/// One line: the caption and the zone. Windows names that share an IANA zone give separate lines.
struct TTimeZoneListItem {
    QString Caption;
    QTimeZone Zone;
};

/// The zone lines of one calendar. Not thread-safe; owned by its calendar.
class TTimeZoneList
{
public:
    enum TTimeZoneListType { ltIanaNames = 0, ltWindowsNames = 1, ltWindowsWithIanaNames = 2 };

    /// Appends one line per zone of the source and sorts the whole list by offset at the current
    /// moment, then caption without regard to case. Nothing is cleared first.
    void Fill(TTimeZoneListType ATimeZoneSourceFilter);
    /// Fill at a given UTC moment instead of now.
    void Fill(TTimeZoneListType ATimeZoneSourceFilter, TDateTime ANowUTC);

    int Count() const { return static_cast<int>(FItems.size()); }
    const TTimeZoneListItem &Item(int AIndex) const { return FItems.at(AIndex); }
    const QList<TTimeZoneListItem> &Items() const { return FItems; }
    TDateTime Now() const { return FNow; }

    /// "UTC+05:30", "UTC-03:00", "UTC+00:00": the zone's offset at the UTC moment.
    static QString OffsetText(const QTimeZone &AZone, TDateTime AUtc);
    /// The index of the first line whose zone id equals the zone's id, or else its IANA form (a
    /// Windows name mapped); -1 when none. Lines without a zone are skipped.
    static int FindTimeZoneIndex(const QList<TTimeZoneListItem> &AItems, const QString &ATimeZoneId);
    /// The zone of the line at the index; the machine's zone when the index selects no line.
    static QTimeZone GetSelectedTimeZoneFromList(const QList<TTimeZoneListItem> &AItems, int AIndex);

private:
    QList<TTimeZoneListItem> FItems;
    TDateTime FNow = 0;
};

} // namespace bcv
