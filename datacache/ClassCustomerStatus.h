// A client's activity status (active, inactive, deleted) and prospect flag as grids, filters and records
// show them.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its integer.
enum TCustomerStatus : quint8 {
    csActive = 0,
    csInactive = 1,
    csDeleted = 2,
};

/// Conversions between the status, its stored integer, its text and a row's deleted and active flags.
/// Pure; any thread; nothing throws.
struct TCustomerStatusHelper {
    /// Deleted wins over the active flag.
    static TCustomerStatus FromFlags(bool ADeleted, bool AActive)
    {
        if (ADeleted)
            return csDeleted;
        return AActive ? csActive : csInactive;
    }
    /// csDeleted gives deleted and not active; otherwise not deleted and active unless csInactive.
    static void ToFlags(TCustomerStatus AStatus, bool &ADeleted, bool &AActive)
    {
        ADeleted = AStatus == csDeleted;
        AActive = !ADeleted && AStatus != csInactive;
    }
    /// 0..2 keep their value; anything else reads as csActive.
    static TCustomerStatus FromInt(qint64 AValue)
    {
        return AValue >= csActive && AValue <= csDeleted ? TCustomerStatus(AValue) : csActive;
    }
    static int ToInt(TCustomerStatus AStatus) { return int(AStatus); }
    /// "Inactive", "Deleted", and "Active" for every other value.
    static QString AsString(TCustomerStatus AStatus);
};

enum TCustomerStatusFilter : quint8 {
    csfAll = 0,
    csfActive = 1,
    csfInactive = 2,
    csfDeleted = 3,
    csfNonDeleted = 4,
};

inline constexpr TFilterEnumerationTable<TCustomerStatusFilter, 5, 4> CustomerStatusFilterTable {
    {0, {"All", "Active", "Inactive", "Deleted", "Non-Deleted"}},
    {csfActive, csfInactive, csfNonDeleted, csfDeleted},
};

struct TCustomerStatusFilterHelper : TFilterEnumerationHelper<CustomerStatusFilterTable> {
    /// Whether a row with these flags passes; csfAll and values outside the filter pass every row.
    static bool ApplyFilterToValues(TCustomerStatusFilter AFilter, bool ADeleted, bool AActive);
};

inline constexpr TStatusScreenTipItem CustomerStatusScreenTipItems[] = {
    {"stCustomerStatusActive", "Active", ""},
    {"stCustomerStatusInactive", "Inactive", ""},
    {"stCustomerStatusDeleted", "Deleted", ""},
};
inline constexpr TStatusScreenTips CustomerStatusScreenTips {CustomerStatusScreenTipItems, true};

// ---- Whether a client is a prospect, with the filter the client views offer over it.

/// The prospect flag of a client: true for a prospect.
using TProspectStatus = bool;

/// Pure; any thread.
struct TProspectStatusHelper {
    static TProspectStatus FromBoolean(bool AIsProspect) { return AIsProspect; }
    /// 1 for a prospect, else 0.
    static int ToInt(TProspectStatus AStatus) { return AStatus ? 1 : 0; }
};

enum TProspectStatusFilter : quint8 {
    psfAll = 0,
    psfIsNotProspect = 1,
    psfIsProspect = 2,
};

inline constexpr TFilterEnumerationTable<TProspectStatusFilter, 3, 2> ProspectStatusFilterTable {
    {0, {"All", "Not a prospect", "Prospect"}},
    {psfIsProspect, psfIsNotProspect},
};

struct TProspectStatusFilterHelper : TFilterEnumerationHelper<ProspectStatusFilterTable> {
    /// psfIsNotProspect needs false, psfIsProspect true; any other value passes.
    static bool ApplyFilterToValues(TProspectStatusFilter AFilter, bool AIsProspect)
    {
        switch (AFilter) {
        case psfIsNotProspect:
            return !AIsProspect;
        case psfIsProspect:
            return AIsProspect;
        default:
            return true;
        }
    }
};

inline constexpr TStatusScreenTipItem ProspectStatusScreenTipItems[] = {
    {"stBooleanFalse", "Client", ""},
    {"stBooleanTrue", "Prospect", ""},
};
inline constexpr TStatusScreenTips ProspectStatusScreenTips {ProspectStatusScreenTipItems, true};

} // namespace bcv
