// What the billing columns read of the billing records: the item tables kept inside billing rows, the
// cached billing accounts, invoice templates and billing categories; and the money reading rules.
#pragma once

#include "foundation/core/Currency.h"
#include "foundation/core/Variant.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"

#include <optional>
#include <vector>

namespace bcv {

/// One row of an invoice's item table, the values as stored.
struct TGridViewInvoiceItem {
    qint64 ID = 0; ///< II_ID
    bool Deleted = false; ///< II_DELETED
    Variant Rate; ///< II_RATE
    Variant Quantity; ///< II_QTY
};

/// One cached billing account.
struct TGridViewBillingAccount {
    QString Name; ///< A_NAME
    qint64 OfficeID = 0; ///< CO_ID
};

/// The billing records of the open connection as the value routines read them, without loading: the
/// billing records subsystem provides it. Main thread.
class IGridViewBillingRecords
{
public:
    virtual ~IGridViewBillingRecords() = default;
    /// Every row of an invoice's stored item table (label 0xFAFBFC07, version 1), deleted ones
    /// included. Raises "Failed to read table from stream: invalid table label" / "… invalid table
    /// version" for a damaged stream. Never called with null.
    virtual std::vector<TGridViewInvoiceItem> LoadInvoiceItems(const Variant &AItems) = 0;
    /// The number of rows of a payment's stored invoice table (label 0xFAFBFC08) that are not deleted;
    /// raises as LoadInvoiceItems. Never called with null.
    virtual int GetPaymentInvoicesNonDeletedCount(const Variant &AInvoices) = 0;
    /// The default invoice template of the office (0: of no office); 0 when there is none.
    virtual qint64 GetDefaultInvoiceTemplateID(qint64 AOfficeID) = 0;
    /// IT_NAME of the cached template, deleted or not; nothing when no template has the id.
    virtual std::optional<QString> FindInvoiceTemplateName(qint64 AInvoiceTemplateID) = 0;
    /// The cached billing account, deleted or not; nothing when no account has the id.
    virtual std::optional<TGridViewBillingAccount> FindAccount(qint64 AAccountID) = 0;
    /// BC_CATEGORY_NAME of the cached billing category; empty when no category has the id.
    virtual QString GetBillingCategoryName(qint64 ABillingCategoryID) = 0;
};

namespace ColumnValues {

/// The context's billing records; raises "Failed to locate DBC controller: " and AClassName without.
IGridViewBillingRecords &BillingRecords(const char *AClassName);

/// A money field: null gives 0, currency and doubles convert, any other value only when it equals 0;
/// else raises "Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=" and the type.
Currency Money(const IGridViewColumnRow &ARow, const QString &AName);
/// The product formed on the counts of ten-thousandths, rounded to the nearest count, ties to even.
Currency CurrencyProduct(Currency A, Currency B);
/// Minutes as hours: minutes × 10000 / 60 ten-thousandths, rounded to the nearest, ties to even.
Currency DurationToQuantity(qint64 AMinutes);
/// Rate times quantity (each read as a money value), rounded to cents with halves away from zero.
Currency InvoiceItemAmount(const Variant &ARate, const Variant &AQuantity);
/// The sum of the amounts of the items that are not deleted; 0 for null items.
Currency InvoiceItemsTotalAmount(const Variant &AItems);
/// The number of items that are not deleted; 0 for null items.
int InvoiceItemsNonDeletedCount(const Variant &AItems);

} // namespace ColumnValues

} // namespace bcv
