// The billing status of a work-time entry (billable, non-billable, billed), masks of such statuses
// and the filter offered over it.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its integer; a set of statuses is a mask with bit (1 << status).
enum TGlBillingStatus : quint8 {
    bsBillable = 0,
    bsNonBillable = 1,
    bsBilled = 2,
};

enum TGlBillingStatusFilter : qint8 {
    bsfAll = -1,
    bsfBillable = 0,
    bsfNonBillable = 1,
    bsfBilled = 2,
};

inline constexpr TEnumerationTexts<3> GlBillingStatusTexts {0, {"Billable", "Non-billable", "Billed"}};

/// Pure; any thread. FromInt, ToInt and AsString raise bcv::Exception "Invalid work time billing
/// status value: " and the value outside 0..2.
struct TGlBillingStatusHelper {
    static TGlBillingStatus FromInt(qint64 AValue) { return TGlBillingStatus(Checked(AValue)); }
    static int ToInt(TGlBillingStatus AStatus) { return int(Checked(AStatus)); }
    static QString AsString(TGlBillingStatus AStatus) { return GlBillingStatusTexts.Text(Checked(AStatus)); }
    /// The filter that passes only this status; bsfAll for a value outside 0..2.
    static TGlBillingStatusFilter ToFilterValue(TGlBillingStatus AStatus)
    {
        return GlBillingStatusTexts.Contains(AStatus) ? TGlBillingStatusFilter(AStatus) : bsfAll;
    }
    /// The texts of the statuses whose bit is set, in status order, joined by ", "; other bits are ignored.
    static QString MaskToString(qint64 AMask);

private:
    static qint64 Checked(qint64 AValue)
    {
        return GlBillingStatusTexts.Checked(AValue, QStringLiteral("Invalid work time billing status value: "));
    }
};

inline constexpr TFilterEnumerationTable<TGlBillingStatusFilter, 4, 3> GlBillingStatusFilterTable {
    {-1, {"All", "Billable", "Non-billable", "Billed"}},
    {bsfBillable, bsfNonBillable, bsfBilled},
};

struct TGlBillingStatusFilterHelper : TFilterEnumerationHelper<GlBillingStatusFilterTable> {
    /// bsfAll passes every status, 0..2 only the equal one, anything else nothing.
    static bool ApplyFilterToValues(TGlBillingStatusFilter AFilter, TGlBillingStatus AStatus)
    {
        return ApplyEqualFilter(AFilter, AStatus);
    }
};

} // namespace bcv
