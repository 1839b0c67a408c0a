// The status of an invoice, the statuses for which each invoice command is not valid, and its filter.
#pragma once

#include "datacache/StatusEnumeration.h"

#include <initializer_list>

namespace bcv {

/// Stored as its integer.
enum TGlInvoiceStatus : quint8 {
    isUnknown = 0,
    isDraft = 1,
    isIssued = 2,
    isPaidInPart = 3,
    isPaidInFull = 4,
    isCancelled = 5,
};

/// A set of invoice statuses, bit (1 << status).
class TGlInvoiceStatuses
{
public:
    constexpr TGlInvoiceStatuses(std::initializer_list<TGlInvoiceStatus> AStatuses)
    {
        for (TGlInvoiceStatus status : AStatuses)
            FMask |= 1u << status;
    }
    constexpr bool Contains(TGlInvoiceStatus AStatus) const { return AStatus < 32 && (FMask >> AStatus & 1u) != 0; }

private:
    quint32 FMask = 0;
};

inline constexpr TEnumerationTexts<6> GlInvoiceStatusTexts {
    0, {"Unknown", "Draft invoice", "Issued invoice", "Paid in part", "Paid in full", "Cancelled"}};

/// Pure; any thread. FromInt, ToInt and AsString raise bcv::Exception "Invalid invoice status entity
/// type value: " and the value outside 0..5.
struct TGlInvoiceStatusHelper {
    static TGlInvoiceStatus FromInt(qint64 AValue) { return TGlInvoiceStatus(Checked(AValue)); }
    static int ToInt(TGlInvoiceStatus AStatus) { return int(Checked(AStatus)); }
    static QString AsString(TGlInvoiceStatus AStatus) { return GlInvoiceStatusTexts.Text(Checked(AStatus)); }
    static bool IsPaid(TGlInvoiceStatus AStatus) { return AStatus == isPaidInPart || AStatus == isPaidInFull; }

    /// The statuses for which paying, cancelling, issuing, reversing to draft and publishing are not valid.
    static constexpr TGlInvoiceStatuses NotPayableStatuses {isUnknown, isPaidInFull, isCancelled};
    static constexpr TGlInvoiceStatuses NotCancellableStatuses {isUnknown, isCancelled};
    static constexpr TGlInvoiceStatuses NotIssuableStatuses {
        isUnknown, isCancelled, isPaidInFull, isPaidInPart, isIssued};
    static constexpr TGlInvoiceStatuses NotReversibleStatuses {
        isUnknown, isCancelled, isPaidInFull, isPaidInPart, isDraft};
    static constexpr TGlInvoiceStatuses NotPublishableStatuses {isUnknown, isCancelled, isDraft};

private:
    static qint64 Checked(qint64 AValue)
    {
        return GlInvoiceStatusTexts.Checked(AValue, QStringLiteral("Invalid invoice status entity type value: "));
    }
};

enum TGlInvoiceStatusFilter : quint8 {
    isfAll = 0,
    isfDraft = 1,
    isfIssued = 2,
    isfPaidInPart = 3,
    isfPaidInFull = 4,
    isfCancelled = 5,
};

inline constexpr TFilterEnumerationTable<TGlInvoiceStatusFilter, 6, 5> GlInvoiceStatusFilterTable {
    {0, {"All", "Draft", "Issued", "Paid in part", "Paid in full", "Cancelled"}},
    {isfDraft, isfIssued, isfPaidInPart, isfPaidInFull, isfCancelled},
};

struct TGlInvoiceStatusFilterHelper : TFilterEnumerationHelper<GlInvoiceStatusFilterTable> {
};

} // namespace bcv
