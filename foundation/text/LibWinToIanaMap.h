// Translates between Windows time-zone names ("W. Europe Standard Time") and the IANA identifiers
// ("Europe/Berlin") that calendar services and iCalendar data use, and knows the IANA zone of the
// machine's own time zone.
#pragma once

#include <QList>
#include <QString>
#include <QTimeZone>

namespace bcv {

/// One link of a Windows zone: the territory ("001" for the zone's default) and the IANA identifier.
struct TWinToIanaLink {
    QString Territory;
    QString IanaId;
    bool operator==(const TWinToIanaLink &) const = default;
};

/// Class routines over constant tables; any thread. Windows names compare without regard to ASCII
/// case, IANA identifiers exactly, territory codes exactly after upper-casing; an empty territory
/// means "001". An unknown territory raises bcv::Exception "Unknown IANA territory id: \"xx\"".
class WinToIanaMap
{
public:
    /// The Windows zone name at 0 to GetWindowsTimezoneCount() - 1; throws bcv::Exception otherwise.
    static QString GetWindowsTimezoneName(int AIndex);
    static int GetWindowsTimezoneCount();
    /// True for a name of the table and for "tzone://Microsoft/Utc".
    static bool HasWindowsTzName(const QString &AWindowsTimezoneName);
    /// The IANA identifier of the zone for the territory; an unknown Windows name, or a pair without
    /// a link, comes back unchanged ("tzone://Microsoft/Utc" is read as "UTC").
    static QString TryConvertWindowsTzNameToIanaTzName(
        const QString &AWindowsTimezoneName, const QString &ATerritoryId = QString());
    /// The Windows zone of the first link with that identifier and territory, else empty text.
    static QString IanaTzNameToWindowsTzName(const QString &AIanaTzName, const QString &ATerritoryId = QString());
    /// Every link of the zone in table order; throws "Unknown windows timezone name: \"…\"".
    static QList<TWinToIanaLink> GetIanaTzList(const QString &AWindowsTimezoneName);

    /// The machine's zone as an IANA zone, found once on first use from the system's zone identifier;
    /// when the system names no zone that the time-zone database knows, UTC (with a warning in the log).
    static QTimeZone LocalIanaZone();
    /// The system's local zone object when the given zone is the local IANA zone, else the given zone.
    static QTimeZone TryTransformIanaToLocal(const QTimeZone &ABundledTimeZone);
    /// The local IANA zone when the given zone is the system's local zone, else the given zone.
    static QTimeZone TryTransformLocalToIana(const QTimeZone &ATimeZone);
};

} // namespace bcv
