// Whether a row is enabled, disabled or deleted, and the filter offered over it.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its integer.
enum TEnabledOrDeletedStatus : quint8 {
    edEnabled = 0,
    edDisabled = 1,
    edDeleted = 2,
};

inline constexpr TEnumerationTexts<3> EnabledOrDeletedStatusTexts {0, {"Enabled", "Disabled", "Deleted"}};

/// Pure; any thread.
struct TEnabledOrDeletedStatusHelper {
    /// Deleted wins over the enabled flag.
    static TEnabledOrDeletedStatus FromFlags(bool ADeleted, bool AEnabled)
    {
        if (ADeleted)
            return edDeleted;
        return AEnabled ? edEnabled : edDisabled;
    }
    /// Raises bcv::Exception "Invalid TEnabledOrDeletedStatus code: " and the value outside 0..2.
    static TEnabledOrDeletedStatus FromInt(qint64 AValue)
    {
        return TEnabledOrDeletedStatus(
            EnabledOrDeletedStatusTexts.Checked(AValue, QStringLiteral("Invalid TEnabledOrDeletedStatus code: ")));
    }
    static int ToInt(TEnabledOrDeletedStatus AStatus) { return int(AStatus); }
    /// Empty for a value outside 0..2.
    static QString AsString(TEnabledOrDeletedStatus AStatus) { return EnabledOrDeletedStatusTexts.Text(AStatus); }
};

enum TEnabledOrDeletedStatusFilter : quint8 {
    edfAll = 0,
    edfEnabled = 1,
    edfDisabled = 2,
    edfDeleted = 3,
    edfNonDeleted = 4,
};

inline constexpr TFilterEnumerationTable<TEnabledOrDeletedStatusFilter, 5, 4> EnabledOrDeletedStatusFilterTable {
    {0, {"All", "Enabled", "Disabled", "Deleted", "Non-Deleted"}},
    {edfEnabled, edfDisabled, edfNonDeleted, edfDeleted},
};

struct TEnabledOrDeletedStatusFilterHelper : TFilterEnumerationHelper<EnabledOrDeletedStatusFilterTable> {
    /// Whether a row with these flags passes. A filter value outside 0..4 raises bcv::Exception
    /// "Invalid filter entity status type in TEnabledOrDeletedStatusFilterHelper.ApplyFilterToValues".
    static bool ApplyFilterToValues(TEnabledOrDeletedStatusFilter AFilter, bool ADeleted, bool AEnabled);
};

inline constexpr TStatusScreenTipItem EnabledOrDeletedStatusScreenTipItems[] = {
    {"stTripletEnabled", "Enabled", ""},
    {"stTripletDisabled", "Disabled", ""},
    {"stTripletDeleted", "Deleted", ""},
};
inline constexpr TStatusScreenTips EnabledOrDeletedStatusScreenTips {EnabledOrDeletedStatusScreenTipItems, true};

} // namespace bcv
