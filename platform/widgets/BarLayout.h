// The stored form of a bar manager's layout (which bars are shown and which entries each bar and
// sub-item holds, in what order), kept per user so that menu customisations survive.
#pragma once

#include <QByteArray>

namespace bcv {

class TBarManager;

/// Writes and reads the program's own versioned layout form:
///
///     UInt32 signature 0x4C425642 ("BVBL" little-endian), Int32 version 1,
///     Int32 number of entries; per entry:
///       UInt8 kind (0 bar, 1 sub-item), text name, UInt8 bar visible (sub-items: 1),
///       Int32 number of links; per link: text item name, UInt8 flags (1 visible, 2 begins a group)
///
/// little-endian, texts as a 4-byte byte count and UTF-16 code units. Bars and items are found by
/// their object names; unnamed ones (made at run time) are neither written nor touched. Main thread.
class TBarLayout
{
public:
    TBarLayout() = delete;

    static QByteArray Save(const TBarManager &ABarManager);
    /// Applies a stored layout inside one update of the manager and answers true. A container's
    /// links become the stored ones (entries of items that no longer exist are skipped), followed by
    /// its links to unnamed items and to named items the stored form lacks (commands added since),
    /// in their current order, so nothing the program offers is lost. Before the first load the
    /// current links are kept as the default layout that bar resets restore. An empty, truncated or
    /// foreign stream, or another version, answers false and changes nothing. Never throws.
    static bool Load(TBarManager &ABarManager, const QByteArray &ALayout);
};

} // namespace bcv
