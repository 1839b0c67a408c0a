// The status of a payment (how it settled its invoices) and its filter.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as a signed integer; -1 for a payment whose status is not computed yet.
enum TGlPaymentStatus : qint8 {
    psUnknown = -1,
    psPaidInFull = 0,
    psPaidAndCreatedDeposit = 1,
    psRefunded = 2,
    psPaidInPart = 3,
    psWrittenOff = 4,
    psVoid = 5,
};

inline constexpr TEnumerationTexts<7> GlPaymentStatusTexts {
    -1, {"Unknown", "Paid in Full", "Paid and Created Deposit", "Refunded", "Pain In Part", "Written Off", "Void"}};

/// Pure; any thread.
struct TGlPaymentStatusHelper {
    /// Raises bcv::Exception "Invalid payment status entity type value: " and the value outside -1..5.
    static TGlPaymentStatus FromInt(qint64 AValue)
    {
        return TGlPaymentStatus(
            GlPaymentStatusTexts.Checked(AValue, QStringLiteral("Invalid payment status entity type value: ")));
    }
    /// ToInt and AsString raise bcv::Exception "Invalid payment status value: " and the value outside -1..5.
    static int ToInt(TGlPaymentStatus AStatus) { return int(Checked(AStatus)); }
    static QString AsString(TGlPaymentStatus AStatus) { return GlPaymentStatusTexts.Text(Checked(AStatus)); }

private:
    static qint64 Checked(qint64 AValue)
    {
        return GlPaymentStatusTexts.Checked(AValue, QStringLiteral("Invalid payment status value: "));
    }
};

enum TGlPaymentStatusFilter : qint8 {
    pmsfAll = -1,
    pmsfPaidInFull = 0,
    pmsfPaidAndCreatedDeposit = 1,
    pmsfRefunded = 2,
    pmsfPaidInPart = 3,
    pmsfWrittenOff = 4,
    pmsfVoid = 5,
};

inline constexpr TFilterEnumerationTable<TGlPaymentStatusFilter, 7, 6> GlPaymentStatusFilterTable {
    {-1,
        {"All", "Paid in Full", "Paid in Full (Deposited Overpayment)", "Paid in Full (Refunded Overpayment)",
            "Paid in Part (Underpayment Still Due)", "Paid in Part (Underpayment Written Off)", "Voided"}},
    {pmsfPaidInFull, pmsfPaidAndCreatedDeposit, pmsfRefunded, pmsfPaidInPart, pmsfWrittenOff, pmsfVoid},
};

struct TGlPaymentStatusFilterHelper : TFilterEnumerationHelper<GlPaymentStatusFilterTable> {
};

} // namespace bcv
