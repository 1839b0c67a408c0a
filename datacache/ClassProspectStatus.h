// Whether a client is a prospect, with the filter the client views offer over it.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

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
