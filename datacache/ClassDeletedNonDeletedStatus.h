// A row's deleted flag as a status, and the filter offered over it.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its integer.
enum TDeletedNonDeletedStatus : quint8 {
    dnNonDeleted = 0,
    dnDeleted = 1,
};

/// Pure; any thread.
struct TDeletedNonDeletedStatusHelper {
    static TDeletedNonDeletedStatus FromBoolean(bool ADeleted) { return ADeleted ? dnDeleted : dnNonDeleted; }
    static int ToInt(TDeletedNonDeletedStatus AStatus) { return int(AStatus); }
    /// "Deleted" for 1, "Non-Deleted" for every other value.
    static QString AsString(TDeletedNonDeletedStatus AStatus)
    {
        return AStatus == dnDeleted ? QStringLiteral("Deleted") : QStringLiteral("Non-Deleted");
    }
};

enum TDeletedNonDeletedStatusFilter : quint8 {
    dnfAll = 0,
    dnfNonDeleted = 1,
    dnfDeleted = 2,
};

inline constexpr TFilterEnumerationTable<TDeletedNonDeletedStatusFilter, 3, 2> DeletedNonDeletedStatusFilterTable {
    {0, {"All", "Non-Deleted", "Deleted"}},
    {dnfNonDeleted, dnfDeleted},
};

struct TDeletedNonDeletedStatusFilterHelper : TFilterEnumerationHelper<DeletedNonDeletedStatusFilterTable> {
    /// dnfAll passes, dnfNonDeleted needs not deleted, dnfDeleted deleted; any other value nothing.
    static bool ApplyFilterToValues(TDeletedNonDeletedStatusFilter AFilter, bool ADeleted)
    {
        return AFilter == dnfAll || (AFilter == dnfNonDeleted && !ADeleted) || (AFilter == dnfDeleted && ADeleted);
    }
};

inline constexpr TStatusScreenTipItem DeletedNonDeletedStatusScreenTipItems[] = {
    {"stBooleanFalse", "False", ""},
    {"stBooleanTrue", "True", ""},
};
inline constexpr TStatusScreenTips DeletedNonDeletedStatusScreenTips {DeletedNonDeletedStatusScreenTipItems, false};

} // namespace bcv
