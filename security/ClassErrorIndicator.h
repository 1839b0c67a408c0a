// The error indicator of an audit row (ACTION_ERROR_INDICATOR) and the filter of action lists by it.
#pragma once

#include "datacache/StatusEnumeration.h"

#include <QtGlobal>

namespace bcv {

/// Stored as its integer.
enum TErrorIndicator : quint8 {
    eiClear = 0,
    eiWarning = 1,
    eiError = 2,
};

/// Any thread; pure; throws nothing.
struct TErrorIndicatorHelper {
    static int ToInt(TErrorIndicator AValue) { return int(AValue); }
};

enum TErrorIndicatorFilter : quint8 {
    eifAll = 0,
    eifWarning = 1,
    eifError = 2,
    eifBoth = 3,
};

inline constexpr TFilterEnumerationTable<TErrorIndicatorFilter, 4, 3> ErrorIndicatorFilterTable {
    {0, {"All", "Warning", "Error", "Warning and error"}},
    {eifWarning, eifError, eifBoth},
};

/// FromInt (0 to 3 kept, anything else eifAll), ToInt, AsString (out of range "All") and FillStrings
/// (appends "Warning", "Error" and "Warning and error") over the table above. Pure; any thread.
struct TErrorIndicatorFilterHelper : TFilterEnumerationHelper<ErrorIndicatorFilterTable> {
    /// eifAll passes every indicator, eifWarning and eifError their own, eifBoth warnings and errors;
    /// a clear row passes only eifAll.
    static bool ApplyFilterToValues(TErrorIndicatorFilter AFilter, TErrorIndicator AValue);
};

/// The indicator column shows pictures alone, without descriptions.
inline constexpr TStatusScreenTipItem ErrorIndicatorScreenTipItems[] = {
    {"stClear", "", ""},
    {"stWarning", "Warning", ""},
    {"stError", "Error", ""},
};
inline constexpr TStatusScreenTips ErrorIndicatorScreenTips {ErrorIndicatorScreenTipItems, false};

} // namespace bcv
