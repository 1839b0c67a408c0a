/*
 * Translates time-zone names between Windows and IANA and finds the machine's own IANA zone. Names
 * and territories are first turned into indices into the data tables; the rows of Links then join
 * a Windows zone, a territory and an IANA id by those indices, and each lookup scans them in table
 * order. The local zone is detected once and shared by the two transform methods.
 */
#include "foundation/text/LibWinToIanaMap.h"

#include "foundation/core/Exception.h"
#include "foundation/text/LibWinToIanaMapData.h"
#include "foundation/text/TextRoutines.h"

#include <QtGlobal>

namespace bcv {

namespace {

using namespace WinToIanaData;

// Compared exactly, case included, unlike the names in the table.
const QString MicrosoftUtc = QStringLiteral("tzone://Microsoft/Utc");

int WindowsIndex(const QString &name)
{
    // Only ASCII letters fold: Qt's own case-insensitive compare would also match "ſ" with "s".
    const QString upper = AsciiUpperCase(name);
    for (std::size_t i = 0; i < WindowsNameCount; ++i)
        if (upper == AsciiUpperCase(QLatin1String(WindowsNames[i])))
            return static_cast<int>(i);
    return -1;
}

// An empty territory stands for "001". An unknown one throws, so callers always get a usable
// index.
int TerritoryIndex(const QString &territory)
{
    const QString code = territory.isEmpty() ? QStringLiteral("001") : territory.toUpper();
    for (std::size_t i = 0; i < TerritoryCount; ++i)
        if (code == QLatin1String(Territories[i]))
            return static_cast<int>(i);
    throw Exception(QStringLiteral("Unknown IANA territory id: \"%1\"").arg(territory));
}

QTimeZone DetectLocalIanaZone()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    // isTimeZoneIdAvailable() lists only the zones of zone.tab, which leaves out "Etc/UTC".
    const QTimeZone zone(id);
    if (!id.isEmpty() && zone.isValid())
        return zone;
    // A machine without a recognisable zone still runs: times are then taken as UTC.
    qWarning("Cannot recognize the local time zone identifier \"%s\"; using UTC", id.constData());
    return QTimeZone(QByteArrayLiteral("UTC"));
}

} // namespace

QString WinToIanaMap::GetWindowsTimezoneName(int AIndex)
{
    if (AIndex < 0 || AIndex >= GetWindowsTimezoneCount())
        throw Exception(QStringLiteral("Windows time-zone index out of range: %1").arg(AIndex));
    return QLatin1String(WindowsNames[AIndex]);
}

int WinToIanaMap::GetWindowsTimezoneCount()
{
    return static_cast<int>(WindowsNameCount);
}

bool WinToIanaMap::HasWindowsTzName(const QString &AWindowsTimezoneName)
{
    return AWindowsTimezoneName == MicrosoftUtc || WindowsIndex(AWindowsTimezoneName) >= 0;
}

// Returns the given name unchanged when the zone is unknown or has no link for the territory; it
// does not fall back to "001". The zone is looked up first, so a bad territory throws just for a
// known zone.
QString WinToIanaMap::TryConvertWindowsTzNameToIanaTzName(
    const QString &AWindowsTimezoneName, const QString &ATerritoryId)
{
    const QString name = AWindowsTimezoneName == MicrosoftUtc ? QStringLiteral("UTC") : AWindowsTimezoneName;
    const int zone = WindowsIndex(name);
    if (zone < 0)
        return AWindowsTimezoneName;
    const int territory = TerritoryIndex(ATerritoryId);
    for (const TLink &link : Links)
        if (link.WindowsZone == zone && link.Territory == territory)
            return QLatin1String(IanaIds[link.IanaId]);
    return AWindowsTimezoneName;
}

// The IANA name must match exactly, case included, and under the given territory: a zone linked
// just for "US" is not found with an empty territory. No match gives an empty string.
QString WinToIanaMap::IanaTzNameToWindowsTzName(const QString &AIanaTzName, const QString &ATerritoryId)
{
    const int territory = TerritoryIndex(ATerritoryId);
    for (const TLink &link : Links)
        if (link.Territory == territory && AIanaTzName == QLatin1String(IanaIds[link.IanaId]))
            return QLatin1String(WindowsNames[link.WindowsZone]);
    return QString();
}

// Unlike the Try conversion, an unknown name throws here.
QList<TWinToIanaLink> WinToIanaMap::GetIanaTzList(const QString &AWindowsTimezoneName)
{
    const int zone = WindowsIndex(AWindowsTimezoneName);
    if (zone < 0)
        throw Exception(QStringLiteral("Unknown windows timezone name: \"%1\"").arg(AWindowsTimezoneName));
    QList<TWinToIanaLink> list;
    for (const TLink &link : Links)
        if (link.WindowsZone == zone)
            list.append({QLatin1String(Territories[link.Territory]), QLatin1String(IanaIds[link.IanaId])});
    return list;
}

QTimeZone WinToIanaMap::LocalIanaZone()
{
    // Initialised on the first call, thread-safely, so a change of the system zone during the run
    // goes unnoticed and the UTC warning appears once at most.
    static const QTimeZone zone = DetectLocalIanaZone();
    return zone;
}

// Swaps a zone with the local id for Qt's system zone; others pass through.
QTimeZone WinToIanaMap::TryTransformIanaToLocal(const QTimeZone &ABundledTimeZone)
{
    const QTimeZone local = LocalIanaZone();
    if (!local.isValid())
        return QTimeZone();
    return ABundledTimeZone.id() == local.id() ? QTimeZone::systemTimeZone() : ABundledTimeZone;
}

// The reverse way. The system id is read afresh on each call while LocalIanaZone is cached; if
// detection fell back, the system zone turns into UTC here.
QTimeZone WinToIanaMap::TryTransformLocalToIana(const QTimeZone &ATimeZone)
{
    return ATimeZone.id() == QTimeZone::systemTimeZoneId() ? LocalIanaZone() : ATimeZone;
}

} // namespace bcv
