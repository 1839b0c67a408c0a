// Whether a client problem is solved or pending, and its filter.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its integer.
enum TProblemStatus : quint8 {
    prsSolved = 0,
    prsPending = 1,
};

inline constexpr TEnumerationTexts<2> ProblemStatusTexts {0, {"Solved", "Pending"}};

/// Pure; any thread.
struct TProblemStatusHelper {
    static int ToInt(TProblemStatus AStatus) { return int(AStatus); }
    /// Raises bcv::Exception "Invalid problem status value: " and the value outside 0..1.
    static QString AsString(TProblemStatus AStatus)
    {
        return ProblemStatusTexts.Text(
            ProblemStatusTexts.Checked(AStatus, QStringLiteral("Invalid problem status value: ")));
    }
};

enum TProblemStatusFilter : qint8 {
    prsfAll = -1,
    prsfSolved = 0,
    prsfPending = 1,
};

inline constexpr TFilterEnumerationTable<TProblemStatusFilter, 3, 2> ProblemStatusFilterTable {
    {-1, {"All", "Solved", "Pending"}},
    {prsfSolved, prsfPending},
};

struct TProblemStatusFilterHelper : TFilterEnumerationHelper<ProblemStatusFilterTable> {
    /// prsfAll passes every status, 0..1 only the equal one, anything else nothing.
    static bool ApplyFilterToValues(TProblemStatusFilter AFilter, TProblemStatus AStatus)
    {
        return ApplyEqualFilter(AFilter, AStatus);
    }
};

} // namespace bcv
