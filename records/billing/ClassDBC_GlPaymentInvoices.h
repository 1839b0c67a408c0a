// The invoices a payment pays, each with the amount applied to it: an in-memory table kept in the payment's
// P_INVOICES blob (label 0xFAFBFC08, version 1, then the plain table stream). The invoice id is the row id.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Currency.h"
#include "sql/rows/ClassSQL_Table.h"

#include <functional>
#include <memory>

namespace bcv {

/// One invoice of a payment. One thread at a time; owned by its table or its creator.
class TDBC_GlPaymentInvoiceRecord : public TSQL_Record
{
public:
    enum TColumn : int { PI_INVOICE_ID, PI_DELETED, PI_PAID, PI_CREATED_TIMESTAMP_UTC, PI_UPDATED_TIMESTAMP_UTC };

    explicit TDBC_GlPaymentInvoiceRecord(TSQL_Core *ASQL_Core);
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetInvoiceID() const { return GetIdOrZeroByIndex(PI_INVOICE_ID); }
    bool IsDeleted() const { return GetBoolOrFalseByIndex(PI_DELETED); }
    /// By the money rule.
    Currency GetPaidAmount() const { return GetMoneyByIndex(PI_PAID); }
    void SetPaidAmount(Currency APaidAmount) { SetValueByIndex(PI_PAID, Variant(APaidAmount)); }
};

/// The invoices of one payment. Lives for one call; owns its rows.
class TDBC_GlPaymentInvoiceTable : public TSQL_Table
{
public:
    using TIterateHandler = std::function<void(TDBC_GlPaymentInvoiceRecord *ARecord)>;

    explicit TDBC_GlPaymentInvoiceTable(TSQL_Core *ASQL_Core);

    /// A blank row of this table's class, not yet added. The caller owns it.
    std::unique_ptr<TDBC_GlPaymentInvoiceRecord> CreateDatabaseRecord() const;
    /// Adds a row for the invoice with the amount applied.
    void AddInvoice(qint64 AInvoiceID, Currency APaidAmount);
    /// Raises "Variant is not a byte array in CopyFromBlobVariantToStream" for Null, and the header
    /// messages "Failed to read table from stream: invalid table label" / "… invalid table version".
    void LoadFromVariant(const Variant &AValue);
    Variant SaveToVariant();
    void Iterate(TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler);
    /// The ids of the live rows.
    void PopulateInvoiceIDs(TStdUniqueIdList &AIDs);

    // ---- Class forms on a stored blob; Null is an empty table.
    static void Iterate(TSQL_Core *ASQL_Core, const Variant &APaymentInvoiceTableVariant, TRecordFilter ARecordFilter,
        const TIterateHandler &AIterateHandler);
    static int GetNonDeletedCount(TSQL_Core *ASQL_Core, const Variant &APaymentInvoiceTableVariant);
    static Currency GetTotalPaidAmount(TSQL_Core *ASQL_Core, const Variant &APaymentInvoiceTableVariant);
    /// Every row's invoice id, deleted rows included. The caller owns the list.
    static std::unique_ptr<TStdUniqueIdList> GetInvoiceIDs(
        TSQL_Core *ASQL_Core, const Variant &APaymentInvoiceTableVariant);
};

} // namespace bcv
