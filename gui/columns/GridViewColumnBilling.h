// What the reference columns read of the billing records beside IGridViewBillingRecords: currency
// types, the deposit payment tables kept in deposit rows, an invoice's description and billing
// accounts' descriptions.
#pragma once

#include "datacache/ClassGlInvoiceStatus.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"

#include <functional>
#include <optional>

namespace bcv {

enum TGlCurrencyType : quint8 { ctALL = 0, ctUSD = 1, ctGBP = 2, ctEUR = 3, ctCAD = 4 };

/// 0 to 4; any other value raises "Invalid currency type entity value: N". Pure; any thread.
TGlCurrencyType IntToGlCurrencyType(qint64 AValue);
/// "ALL", "USD", "GBP", "EUR", "CAD"; "Unknown" for any other value. Pure; any thread.
QString GlCurrencyTypeToStr(TGlCurrencyType AValue);

/// A deposit's stored payment table: the label, the 16-bit version 1, then an identity table.
inline constexpr quint32 kGlDepositPaymentTableLabel = 0xFAFBFC0B;

/// The number of rows of a stored table that are not deleted; 0 for null. Raises "Failed to read table
/// from stream: invalid table label" (or "… version") for a stream of another kind. Any thread.
int GlStoredTableNonDeletedCount(const Variant &ATable, quint32 ALabel);

/// An invoice described without its office and client: "Invoice #7: issued on 2026-03-01 with the total
/// amount of $10.00 …" ("new invoice" / "New Invoice" for id 0), "*DELETED* " in front when both
/// AIsDeleted and AShowDeleted. Pure; any thread.
QString GlInvoiceDescription(qint64 AInvoiceID, TGlInvoiceStatus AInvoiceStatus, TDateTime AInvoiceCreatedDate,
    TDateTime AInvoiceIssuedDate, Currency ATotalAmount, Currency APaidAmount, bool AIsDeleted, bool APartOfSentence,
    bool AShowDeleted);

/// The billing records' description of a cached account with the rate given; nothing when no cached
/// account has the id.
using TGlAccountDescriber
    = std::function<std::optional<QString>(qint64 AAccountID, Currency ARate, bool APartOfSentence, bool AShowDeleted)>;
/// Set by the billing records (empty until then, and again when they go). Main thread.
void SetGlAccountDescriber(TGlAccountDescriber ADescriber);

/// A billing account's description: "New account" for 0, "Account #N" when no cached account has the
/// id (always, until the billing records set their describer), otherwise theirs. Main thread.
QString GlAccountDescription(qint64 AAccountID, Currency ARate, bool APartOfSentence, bool AShowDeleted);

} // namespace bcv
