// The filter over a row's default flag (the default one of its kind or not).
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

enum TDefaultStatusFilter : qint8 {
    dfsAll = -1,
    dfsNonDefault = 0,
    dfsDefault = 1,
};

inline constexpr TFilterEnumerationTable<TDefaultStatusFilter, 3, 2> DefaultStatusFilterTable {
    {-1, {"All", "Non-Default", "Default"}},
    {dfsNonDefault, dfsDefault},
};

/// FromInt, signed ToInt, AsString ("All" outside -1..1) and FillStrings. Pure; any thread.
struct TDefaultStatusFilterHelper : TFilterEnumerationHelper<DefaultStatusFilterTable> {
};

inline constexpr TStatusScreenTipItem DefaultStatusScreenTipItems[] = {
    {"stBooleanFalse", "False", ""},
    {"stBooleanTrue", "True", ""},
};
inline constexpr TStatusScreenTips DefaultStatusScreenTips {DefaultStatusScreenTipItems, false};

} // namespace bcv
