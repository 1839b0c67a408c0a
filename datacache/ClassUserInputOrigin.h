// Where a piece of user input came from (the desktop program, the service, its remote API or the
// virtual printer), with the filter the user-action views offer over it and its screen tips.
#pragma once

#include "datacache/StatusEnumeration.h"
#include "sql/session/SessionServices.h"

namespace bcv {

// TUserInputOrigin (stored in ACTION_INPUT_ORIGIN) and TUserInputOriginHelper::IsInteractive are
// declared with the sessions in sql/session/SessionServices.h, which stamp every audit record with them.

/// The filter over input origins; the ordinals match those of TUserInputOrigin.
enum TUserInputOriginFilter : quint8 {
    uiofAll = 0,
    uiofGUI = 1,
    uiofService = 2,
    uiofAPI = 3,
    uiofPDF = 4,
};

inline constexpr TFilterEnumerationTable<TUserInputOriginFilter, 5, 4> UserInputOriginFilterTable {
    {0, {"All", "GUI", "Service", "API", "PDF Printer"}},
    {uiofGUI, uiofPDF, uiofAPI, uiofService},
};

/// FromInt, ToInt, AsString and FillStrings over the table above. Pure; any thread.
struct TUserInputOriginFilterHelper : TFilterEnumerationHelper<UserInputOriginFilterTable> {
    /// "All" passes every origin; each other filter only the origin of the same name; any other
    /// filter value passes nothing.
    static bool ApplyFilterToValues(TUserInputOriginFilter AFilter, TUserInputOrigin AOrigin)
    {
        return ApplyEqualFilter(AFilter, AOrigin);
    }
};

inline constexpr TStatusScreenTipItem UserInputOriginScreenTipItems[] = {
    {"stUnknown", "", ""},
    {"stGUI", "GUI", ""},
    {"stService", "Service", ""},
    {"stAPI", "API", ""},
    {"stPDF", "PDF Printer", ""},
};
inline constexpr TStatusScreenTips UserInputOriginScreenTips {UserInputOriginScreenTipItems, true};

} // namespace bcv
