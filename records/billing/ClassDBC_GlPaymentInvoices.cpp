/*
 * Builds and reads the table of invoice rows that travels inside a payment's blob. The instance
 * methods work on a table in memory, with LoadFromVariant and SaveToVariant as the way in and out
 * of the blob. The static forms load a temporary table for one call and run a handler over its
 * rows, so the count, the total and the id list share one treatment of an empty blob. Nothing here
 * stores a changed table in the payment: the caller saves it and sets the variant itself.
 */
#include "records/billing/ClassDBC_GlPaymentInvoices.h"

#include "records/billing/GlTableStreams.h"

namespace bcv {

TDBC_GlPaymentInvoiceRecord::TDBC_GlPaymentInvoiceRecord(TSQL_Core *ASQL_Core)
    : TSQL_Record(ASQL_Core, QString(), QStringLiteral("PI_INVOICE_ID"), 0, GlFixedIdentityIndex(),
        QStringLiteral("PI_DELETED"), false, GlFixedDeletedIndex(), 5)
{
    // Each field is added under its TColumn position, because the accessors address columns by
    // that enum and not by name.
    int index = PI_PAID;
    AddField(QStringLiteral("PI_PAID"), ftCurrency, Variant::Null(), index);
    index = PI_CREATED_TIMESTAMP_UTC;
    AddField(QStringLiteral("PI_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), index);
    index = PI_UPDATED_TIMESTAMP_UTC;
    AddField(QStringLiteral("PI_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), index);
    ResetModified();
}

std::unique_ptr<TSQL_Record> TDBC_GlPaymentInvoiceRecord::GetCopy() const
{
    auto copy = std::make_unique<TDBC_GlPaymentInvoiceRecord>(SQL_Core());
    copy->CopyFrom(*this);
    return copy;
}

TDBC_GlPaymentInvoiceTable::TDBC_GlPaymentInvoiceTable(TSQL_Core *ASQL_Core)
    : TSQL_Table(
        ASQL_Core,
        [ASQL_Core]() -> std::unique_ptr<TSQL_Record> {
            return std::make_unique<TDBC_GlPaymentInvoiceRecord>(ASQL_Core);
        },
        QString(), QStringLiteral("PI_INVOICE_ID"), QStringLiteral("PI_DELETED"), QString(), 0)
{ }

std::unique_ptr<TDBC_GlPaymentInvoiceRecord> TDBC_GlPaymentInvoiceTable::CreateDatabaseRecord() const
{
    return std::make_unique<TDBC_GlPaymentInvoiceRecord>(SQL_Core());
}

void TDBC_GlPaymentInvoiceTable::AddInvoice(qint64 AInvoiceID, Currency APaidAmount)
{
    std::unique_ptr<TDBC_GlPaymentInvoiceRecord> row = CreateDatabaseRecord();
    row->SetIdentityValue(AInvoiceID);
    row->SetPaidAmount(APaidAmount);
    // release() hands the row over to the table, which owns it from here on.
    AddRecord(row.release(), true);
}

void TDBC_GlPaymentInvoiceTable::LoadFromVariant(const Variant &AValue)
{
    LoadGlTableFromVariant(*this, kGlPaymentInvoiceTableLabel, AValue);
}

Variant TDBC_GlPaymentInvoiceTable::SaveToVariant()
{
    return SaveGlTableToVariant(*this, kGlPaymentInvoiceTableLabel);
}

void TDBC_GlPaymentInvoiceTable::Iterate(TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler)
{
    ForEach(ARecordFilter,
        [&](TSQL_Record *ARecord) { AIterateHandler(static_cast<TDBC_GlPaymentInvoiceRecord *>(ARecord)); });
}

void TDBC_GlPaymentInvoiceTable::PopulateInvoiceIDs(TStdUniqueIdList &AIDs)
{
    AIDs.Clear();
    Iterate(fNonDeleted, [&](TDBC_GlPaymentInvoiceRecord *ARow) { AIDs.TryAdd(ARow->GetInvoiceID()); });
}

void TDBC_GlPaymentInvoiceTable::Iterate(TSQL_Core *ASQL_Core, const Variant &APaymentInvoiceTableVariant,
    TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler)
{
    // LoadFromVariant raises for Null, so a payment without invoices ends here: the handler is not
    // called, the count stays 0 and the total zero.
    if (APaymentInvoiceTableVariant.IsEmptyOrNull())
        return;
    // The table and its rows die when this call returns, so a handler must copy what it needs and
    // not keep the row pointer.
    TDBC_GlPaymentInvoiceTable table(ASQL_Core);
    table.LoadFromVariant(APaymentInvoiceTableVariant);
    table.Iterate(ARecordFilter, AIterateHandler);
}

int TDBC_GlPaymentInvoiceTable::GetNonDeletedCount(TSQL_Core *ASQL_Core, const Variant &APaymentInvoiceTableVariant)
{
    int count = 0;
    Iterate(ASQL_Core, APaymentInvoiceTableVariant, fNonDeleted, [&](TDBC_GlPaymentInvoiceRecord *) { ++count; });
    return count;
}

Currency TDBC_GlPaymentInvoiceTable::GetTotalPaidAmount(
    TSQL_Core *ASQL_Core, const Variant &APaymentInvoiceTableVariant)
{
    // Live rows of 100.00 and 50.00 with a deleted row of 25.00 give 150.00.
    Currency total;
    Iterate(ASQL_Core, APaymentInvoiceTableVariant, fNonDeleted,
        [&](TDBC_GlPaymentInvoiceRecord *ARow) { total += ARow->GetPaidAmount(); });
    return total;
}

std::unique_ptr<TStdUniqueIdList> TDBC_GlPaymentInvoiceTable::GetInvoiceIDs(
    TSQL_Core *ASQL_Core, const Variant &APaymentInvoiceTableVariant)
{
    auto ids = std::make_unique<TStdUniqueIdList>(10, true);
    // With invoice 7 live and invoice 9 deleted this lists both, while PopulateInvoiceIDs lists
    // just 7.
    Iterate(ASQL_Core, APaymentInvoiceTableVariant, fAll,
        [&](TDBC_GlPaymentInvoiceRecord *ARow) { ids->TryAdd(ARow->GetInvoiceID()); });
    return ids;
}

} // namespace bcv
