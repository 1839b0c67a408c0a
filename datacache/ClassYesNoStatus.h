// A yes/no column value and the filter offered over it.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as 0 (no) or 1 (yes).
using TYesNoStatus = bool;

/// Pure; any thread.
struct TYesNoStatusHelper {
    static TYesNoStatus FromBoolean(bool AValue) { return AValue; }
    static int ToInt(TYesNoStatus AStatus) { return AStatus ? 1 : 0; }
};

enum TYesNoStatusFilter : quint8 {
    ynfAll = 0,
    ynfNo = 1,
    ynfYes = 2,
};

inline constexpr TFilterEnumerationTable<TYesNoStatusFilter, 3, 2> YesNoStatusFilterTable {
    {0, {"All", "No", "Yes"}},
    {ynfYes, ynfNo},
};

struct TYesNoStatusFilterHelper : TFilterEnumerationHelper<YesNoStatusFilterTable> {
    /// ynfAll passes, ynfNo needs false, ynfYes true; any other filter value passes nothing.
    static bool ApplyFilterToValues(TYesNoStatusFilter AFilter, bool AValue)
    {
        return AFilter == ynfAll || (AFilter == ynfNo && !AValue) || (AFilter == ynfYes && AValue);
    }
};

inline constexpr TStatusScreenTipItem YesNoStatusScreenTipItems[] = {
    {"stBooleanFalse", "False", ""},
    {"stBooleanTrue", "True", ""},
};
inline constexpr TStatusScreenTips YesNoStatusScreenTips {YesNoStatusScreenTipItems, false};

} // namespace bcv
