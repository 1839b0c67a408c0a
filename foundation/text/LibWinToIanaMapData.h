// The constant tables of the Windows-to-IANA time-zone map.
#pragma once

#include <QtGlobal>
#include <cstddef>
#include <iterator>

namespace bcv::WinToIanaData {

/// One mapping: indexes into WindowsNames, Territories and IanaIds.
struct TLink {
    qint32 WindowsZone;
    qint32 Territory;
    qint32 IanaId;
};

inline constexpr std::size_t WindowsNameCount = 129;
inline constexpr std::size_t TerritoryCount = 249;
inline constexpr std::size_t IanaIdCount = 456;
inline constexpr std::size_t LinkCount = 585;

/// Windows zone key names in table order; Territories starts with "001" and "ZZ"; links are grouped by
/// Windows zone in name order, within a zone by territory ("001", the region codes, "ZZ").
extern const char *const WindowsNames[WindowsNameCount];
extern const char *const Territories[TerritoryCount];
extern const char *const IanaIds[IanaIdCount];
extern const TLink Links[LinkCount];

} // namespace bcv::WinToIanaData
