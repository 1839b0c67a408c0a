// The status of a client deposit (how much of it has been withdrawn, refunded or written off) and its filter.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its integer.
enum TGlDepositStatus : quint8 {
    dsUnknown = 0,
    dsWithdrawable = 1,
    dsWithdrawnInPart = 2,
    dsWithdrawnInFull = 3,
    dsRefundedInFull = 4,
    dsWrittenOffInFull = 5,
};

inline constexpr TEnumerationTexts<6> GlDepositStatusTexts {0,
    {"Unknown", "Withdrawable", "Withdrawn In Part", "Withdrawn In Full", "Refunded In Full", "Written Off In Full"}};

/// Pure; any thread. FromInt, ToInt and AsString raise bcv::Exception "Invalid deposit status entity
/// type value: " and the value outside 0..5.
struct TGlDepositStatusHelper {
    static TGlDepositStatus FromInt(qint64 AValue) { return TGlDepositStatus(Checked(AValue)); }
    static int ToInt(TGlDepositStatus AStatus) { return int(Checked(AStatus)); }
    static QString AsString(TGlDepositStatus AStatus) { return GlDepositStatusTexts.Text(Checked(AStatus)); }

private:
    static qint64 Checked(qint64 AValue)
    {
        return GlDepositStatusTexts.Checked(AValue, QStringLiteral("Invalid deposit status entity type value: "));
    }
};

enum TGlDepositStatusFilter : quint8 {
    dsfAll = 0,
    dsfWithdrawable = 1,
    dsfWithdrawnInPart = 2,
    dsfWithdrawnInFull = 3,
    dsfRefundedInFull = 4,
    dsfWrittenOffInFull = 5,
};

inline constexpr TFilterEnumerationTable<TGlDepositStatusFilter, 6, 5> GlDepositStatusFilterTable {
    {0, {"All", "Withdrawable", "Withdrawn in part", "Withdrawn in full", "Refunded in full", "Written off in full"}},
    {dsfWithdrawable, dsfWithdrawnInPart, dsfWithdrawnInFull, dsfRefundedInFull, dsfWrittenOffInFull},
};

struct TGlDepositStatusFilterHelper : TFilterEnumerationHelper<GlDepositStatusFilterTable> {
};

} // namespace bcv
