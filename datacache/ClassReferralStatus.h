// The state of a client referral (not referred, pending, cancelled, applied) and its filter.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its integer.
enum TReferralStatus : quint8 {
    rsNotReferred = 0,
    rsPending = 1,
    rsCancelled = 2,
    rsApplied = 3,
};

inline constexpr TEnumerationTexts<4> ReferralStatusTexts {0, {"Not referred", "Pending", "Cancelled", "Applied"}};

/// Pure; any thread. FromInt and ToInt raise bcv::Exception "Invalid referral status value: " and the
/// value for anything outside 0..3.
struct TReferralStatusHelper {
    static TReferralStatus FromInt(qint64 AValue)
    {
        return TReferralStatus(ReferralStatusTexts.Checked(AValue, QStringLiteral("Invalid referral status value: ")));
    }
    static int ToInt(TReferralStatus AStatus)
    {
        return int(ReferralStatusTexts.Checked(AStatus, QStringLiteral("Invalid referral status value: ")));
    }
    /// Empty for a value outside 0..3.
    static QString AsString(TReferralStatus AStatus) { return ReferralStatusTexts.Text(AStatus); }
};

enum TReferralStatusFilter : qint8 {
    rsfAll = -1,
    rsfNotReferred = 0,
    rsfPending = 1,
    rsfCancelled = 2,
    rsfApplied = 3,
};

inline constexpr TFilterEnumerationTable<TReferralStatusFilter, 5, 4> ReferralStatusFilterTable {
    {-1, {"All", "Not referred", "Pending", "Cancelled", "Applied"}},
    {rsfNotReferred, rsfApplied, rsfPending, rsfCancelled},
};

struct TReferralStatusFilterHelper : TFilterEnumerationHelper<ReferralStatusFilterTable> {
    /// rsfAll passes every status, 0..3 only the equal one, anything else nothing.
    static bool ApplyFilterToValues(TReferralStatusFilter AFilter, TReferralStatus AStatus)
    {
        return ApplyEqualFilter(AFilter, AStatus);
    }
};

} // namespace bcv
