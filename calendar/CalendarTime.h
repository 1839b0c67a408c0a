// Time-zone arithmetic of calendar times: wall-clock times of a named zone, UTC and the current moment.
#pragma once

#include "foundation/core/DateTime.h"

#include <QString>
#include <QTimeZone>

namespace bcv {

/// The zone of a calendar zone name: a Windows name is mapped to its IANA id first; an empty name, or
/// one the time-zone database does not know, gives "Etc/UTC". Any thread.
QTimeZone CalendarTimeZone(const QString &AZoneName);

/// The same zone, but a name the time-zone database does not know raises bcv::Exception
/// "Unknown time zone: \"<name>\"". An empty name gives "Etc/UTC".
QTimeZone CalendarTimeZoneStrict(const QString &AZoneName);

/// The IANA id of a zone name (a Windows name mapped, any other name unchanged).
QString CalendarZoneId(const QString &AZoneName);

/// A wall-clock time of the zone as UTC. A repeated time (clocks going back) is its first occurrence; a
/// time in a gap (clocks going forward) takes the offset before the gap.
TDateTime ZoneTimeToUtc(TDateTime ALocal, const QTimeZone &AZone);
/// A UTC time as the zone's wall-clock time.
TDateTime UtcToZoneTime(TDateTime AUtc, const QTimeZone &AZone);

/// The current UTC time, to the millisecond.
TDateTime NowUTC();

/// Rounds a date-time to the nearest whole second, as the stored calendar texts carry seconds only.
TDateTime RoundToSecond(TDateTime AValue);

} // namespace bcv
