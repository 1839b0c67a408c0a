// What the column values read of the billing records: currency types, the amounts and counts of the
// item tables a billing row keeps in one binary field, an invoice's description, and the cached
// billing accounts and invoice templates, which the billing records provide through an interface.
#pragma once

#include "datacache/ClassGlInvoiceStatus.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"

#include <optional>

namespace bcv {

enum TGlCurrencyType : quint8 { ctALL = 0, ctUSD = 1, ctGBP = 2, ctEUR = 3, ctCAD = 4 };

/// 0 to 4; any other value raises "Invalid currency type entity value: N". Pure; any thread.
TGlCurrencyType IntToGlCurrencyType(qint64 AValue);
/// "ALL", "USD", "GBP", "EUR", "CAD"; "Unknown" for any other value. Pure; any thread.
QString GlCurrencyTypeToStr(TGlCurrencyType AValue);

/// The product formed on the ten-thousandths and rounded to the nearest count, ties to even. Pure.
Currency GlCurrencyProduct(Currency A, Currency B);

/// The stored tables of billing rows: a 32-bit label, the 16-bit version 1, then an identity table.
inline constexpr quint32 kGlInvoiceItemTableLabel = 0xFAFBFC07;
inline constexpr quint32 kGlDepositPaymentTableLabel = 0xFAFBFC0B;

/// The number of rows of a stored table that are not deleted; 0 for null. Raises "Failed to read table
/// from stream: invalid table label" (or "… version") for a stream of another kind. Any thread.
int GlStoredTableNonDeletedCount(const Variant &ATable, quint32 ALabel);
/// The sum of the non-deleted items' amounts (rate times quantity, rounded to cents halves away from
/// zero) of a stored invoice item table; 0 for null. Raises as GlStoredTableNonDeletedCount, and
/// "Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=N" for an amount of another
/// type. Any thread.
Currency GlInvoiceItemsTotal(const Variant &AItems);

/// An invoice described without its office and client: "Invoice #7: issued on 2026-03-01 with the total
/// amount of $10.00 …" ("new invoice" / "New Invoice" for id 0), "*DELETED* " in front when both
/// AIsDeleted and AShowDeleted. Pure; any thread.
QString GlInvoiceDescription(qint64 AInvoiceID, TGlInvoiceStatus AInvoiceStatus, TDateTime AInvoiceCreatedDate,
    TDateTime AInvoiceIssuedDate, Currency ATotalAmount, Currency APaidAmount, bool AIsDeleted, bool APartOfSentence,
    bool AShowDeleted);

/// The cached billing accounts and invoice templates, provided by the billing records once they are
/// built. Main thread.
class IGridViewBillingRecords
{
public:
    virtual ~IGridViewBillingRecords() = default;
    /// The description of a cached account with the rate given; nullopt when no cached account has the id.
    virtual std::optional<QString> FindAccountDescription(
        qint64 AAccountID, Currency ARate, bool APartOfSentence, bool AShowDeleted)
        = 0;
    /// The office's default invoice template; 0 when there is none.
    virtual qint64 GetDefaultInvoiceTemplateID(qint64 AOfficeID) = 0;
};

/// Borrowed; null until the billing records set theirs (and again when they go). Main thread.
void SetGridViewBillingRecords(IGridViewBillingRecords *ABillingRecords);
IGridViewBillingRecords *GridViewBillingRecords();

/// A billing account's description: "New account" for 0, "Account #N" when no cached account has the
/// id (always, until the billing records are set), otherwise theirs. Main thread.
QString GlAccountDescription(qint64 AAccountID, Currency ARate, bool APartOfSentence, bool AShowDeleted);

} // namespace bcv
