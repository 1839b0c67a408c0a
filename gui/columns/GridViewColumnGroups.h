// The default column groups the grid frames open with: per group code the catalogue columns in order,
// each visible, hidden or system, declared once at start-up into the program-wide group manager.
#pragma once

#include <QtGlobal>
#include <span>

namespace bcv {

/// How a group gives its columns their positions: none fixed, or each its position in the group.
enum class TColumnGroupOrder : quint8 { Fixed, Adjusting };

/// One group as data. Columns is a list of runs "V A, B; H C; S D" (visible, hidden, system), in
/// declaration order; "A=0" gives a column the explicit index 0.
struct TDefaultColumnGroup {
    int Code;
    const char *DeclaredBy;
    int Estimate;
    TColumnGroupOrder Order;
    const char *Columns;
};

/// Every default group of the program, in ascending code. Any thread.
std::span<const TDefaultColumnGroup> DefaultColumnGroups();

} // namespace bcv
