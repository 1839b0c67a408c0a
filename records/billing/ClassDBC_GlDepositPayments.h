// The withdrawals made from a deposit, one row per payment that drew on it: an identity table kept in the
// deposit's DEPOSIT_PAYMENTS blob (label 0xFAFBFC0B, version 1, then the identity-table stream). Stored
// tables carry DI_DELETED in the foreign-key slot of the header and no deleted name; this table keeps that.
#pragma once

#include "foundation/core/Currency.h"
#include "sql/rows/ClassSQL_Table.h"

#include <functional>
#include <memory>

namespace bcv {

/// One withdrawal. One thread at a time; owned by its table or its creator.
class TDBC_GlDepositPaymentRecord : public TSQL_Record
{
public:
    enum TColumn : int {
        DI_ID,
        DI_DELETED,
        DI_PAYMENT_ID,
        DI_AMOUNT,
        DI_CREATED_TIMESTAMP_UTC,
        DI_UPDATED_TIMESTAMP_UTC
    };

    explicit TDBC_GlDepositPaymentRecord(TSQL_Core *ASQL_Core);
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetDepositPaymentID() const { return GetIdOrZeroByIndex(DI_ID); }
    bool IsDeleted() const { return GetBoolOrFalseByIndex(DI_DELETED); }
    qint64 GetPaymentID() const { return GetIdOrZeroByIndex(DI_PAYMENT_ID); }
    /// By the money rule.
    Currency GetAmount() const { return GetMoneyByIndex(DI_AMOUNT); }
};

/// The withdrawals of one deposit. Lives for one call; owns its rows. The table has no deleted name, so
/// the filters here read DI_DELETED of each row themselves.
class TDBC_GlDepositPaymentTable : public TSQL_IdentityTable
{
public:
    using TIterateHandler = std::function<void(TDBC_GlDepositPaymentRecord *ARecord)>;

    explicit TDBC_GlDepositPaymentTable(TSQL_Core *ASQL_Core);

    std::unique_ptr<TDBC_GlDepositPaymentRecord> CreateDatabaseRecord() const;
    /// Null leaves the table empty. Raises the header messages "Failed to read table from stream:
    /// invalid table label" / "… invalid table version" and the inner streams' messages.
    void LoadFromVariant(const Variant &AValue);
    Variant SaveToVariant();
    /// Marks every live row of the payment deleted (a Null payment reads 0).
    void DeletePaymentRecord(qint64 APaymentID);
    void IterateRows(TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler);

    // ---- Class forms on a stored blob; Null is an empty table.
    static void Iterate(TSQL_Core *ASQL_Core, const Variant &ADepositPaymentTableVariant, TRecordFilter ARecordFilter,
        const TIterateHandler &AIterateHandler);
    /// The blob with one more row (next id): the payment (Null for 0) and the amount withdrawn.
    static Variant AddDepositPaymentRecord(
        TSQL_Core *ASQL_Core, const Variant &ADepositPaymentTableVariant, qint64 APaymentID, Currency AWithdrawnAmount);
    static Variant DeleteDepositPaymentRecord(
        TSQL_Core *ASQL_Core, const Variant &ADepositPaymentTableVariant, qint64 APaymentID);
    static int GetNonDeletedCount(TSQL_Core *ASQL_Core, const Variant &ADepositPaymentTableVariant);
    static bool HasDepositPayments(TSQL_Core *ASQL_Core, const Variant &ADepositPaymentTableVariant)
    {
        return GetNonDeletedCount(ASQL_Core, ADepositPaymentTableVariant) > 0;
    }
};

} // namespace bcv
