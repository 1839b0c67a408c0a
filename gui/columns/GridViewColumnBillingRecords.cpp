/*
 * Reads money values and works out invoice item amounts on integer counts of ten-thousandths. Item
 * totals and counts come from the billing records of the current value context, which raises when
 * it has none; null items return before it is asked for.
 */
#include "gui/columns/GridViewColumnBillingRecords.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "sql/driver/SQL_Core.h"

namespace bcv::ColumnValues {

IGridViewBillingRecords &BillingRecords(const char *AClassName)
{
    IGridViewBillingRecords *records = GridViewColumnValueContext().BillingRecords;
    if (!records)
        throw Exception(QStringLiteral("Failed to locate DBC controller: ") + QLatin1String(AClassName));
    return *records;
}

Currency Money(const IGridViewColumnRow &ARow, const QString &AName)
{
    return GetVarNullOrZeroCurrency(ARow.TryValueByName(AName, Variant::Null()));
}

namespace {

/// ANumerator / ADenominator (positive) rounded to the nearest integer, ties to even.
qint64 DivideTiesToEven(__int128 ANumerator, qint64 ADenominator)
{
    __int128 quotient = ANumerator / ADenominator;
    const __int128 remainder = ANumerator % ADenominator;
    const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    // Division truncates towards zero, so rounding up means one step away from zero. 125 / 50
    // gives 2 remainder 25, a tie, and stays at the even 2; 175 / 50 gives 3 and becomes 4.
    if (twice > ADenominator || (twice == ADenominator && (quotient & 1)))
        quotient += ANumerator < 0 ? -1 : 1;
    return qint64(quotient);
}

} // namespace

Currency CurrencyProduct(Currency A, Currency B)
{
    // The raw product carries the scale twice, so one division removes it: 1.5 × 2 is 15000 ×
    // 20000 / 10000 = 30000. The 128-bit product cannot overflow.
    return Currency::FromRaw(DivideTiesToEven(__int128(A.Raw) * B.Raw, Currency::Scale));
}

Currency DurationToQuantity(qint64 AMinutes)
{
    // 50 minutes give 500000 / 60, rounded to 8333, which is 0.8333 hours.
    return Currency::FromRaw(DivideTiesToEven(__int128(AMinutes) * Currency::Scale, 60));
}

Currency InvoiceItemAmount(const Variant &ARate, const Variant &AQuantity)
{
    const Currency rate = GetVarNullOrZeroCurrency(ARate);
    return RoundCurrency(CurrencyProduct(rate, GetVarNullOrZeroCurrency(AQuantity)), 2);
}

Currency InvoiceItemsTotalAmount(const Variant &AItems)
{
    Currency total;
    if (AItems.IsEmptyOrNull())
        return total;
    // Each item is rounded to cents before it is added, so the total equals the sum of the single
    // amounts.
    for (const TGridViewInvoiceItem &item : BillingRecords("TDBC_GlInvoiceItemTable").LoadInvoiceItems(AItems))
        if (!item.Deleted)
            total += InvoiceItemAmount(item.Rate, item.Quantity);
    return total;
}

int InvoiceItemsNonDeletedCount(const Variant &AItems)
{
    if (AItems.IsEmptyOrNull())
        return 0;
    int count = 0;
    for (const TGridViewInvoiceItem &item : BillingRecords("TDBC_GlInvoiceItemTable").LoadInvoiceItems(AItems))
        count += item.Deleted ? 0 : 1;
    return count;
}

} // namespace bcv::ColumnValues
