/*
 * Keeps a deposit's withdrawals as a small table packed into a variant, and reads or changes them
 * there. The static methods unpack the variant into a temporary table, work on its rows and, for a
 * change, pack it again and return the result. The variant passed in is left as it was, so a
 * caller has to store the returned one for the change to last. Deletion sets a flag, and the row
 * stays in the table.
 */
#include "records/billing/ClassDBC_GlDepositPayments.h"

#include "foundation/core/Exception.h"
#include "records/billing/GlTableStreams.h"

namespace bcv {

TDBC_GlDepositPaymentRecord::TDBC_GlDepositPaymentRecord(TSQL_Core *ASQL_Core)
    : TSQL_Record(ASQL_Core, QString(), QStringLiteral("DI_ID"), 0, GlFixedIdentityIndex(),
        QStringLiteral("DI_DELETED"), false, GlFixedDeletedIndex(), 7)
{
    const std::pair<const char *, TFieldType> columns[] = {{"DI_PAYMENT_ID", ftLargeint}, {"DI_AMOUNT", ftCurrency},
        {"DI_CREATED_TIMESTAMP_UTC", ftDateTime}, {"DI_UPDATED_TIMESTAMP_UTC", ftDateTime}};
    // Id and deleted flag come from the base constructor, so the list starts at 2: payment 2,
    // amount 3, created 4, updated 5. Its order must match TColumn, because the getters use those
    // numbers directly.
    int index = DI_PAYMENT_ID;
    for (const auto &[name, type] : columns) {
        int position = index++;
        AddField(QString::fromLatin1(name), type, Variant::Null(), position);
    }
    // Adding the fields is not an edit; a fresh row starts with nothing marked as modified.
    ResetModified();
}

std::unique_ptr<TSQL_Record> TDBC_GlDepositPaymentRecord::GetCopy() const
{
    auto copy = std::make_unique<TDBC_GlDepositPaymentRecord>(SQL_Core());
    copy->CopyFrom(*this);
    return copy;
}

TDBC_GlDepositPaymentTable::TDBC_GlDepositPaymentTable(TSQL_Core *ASQL_Core)
    : TSQL_IdentityTable(
        ASQL_Core,
        [ASQL_Core]() -> std::unique_ptr<TSQL_Record> {
            // The table makes its rows through this function, which keeps the core pointer, so the
            // core must outlive the table.
            return std::make_unique<TDBC_GlDepositPaymentRecord>(ASQL_Core);
        },
        QString(), QStringLiteral("DI_ID"), QString(), QStringLiteral("DI_DELETED"), false, 0)
{ }

std::unique_ptr<TDBC_GlDepositPaymentRecord> TDBC_GlDepositPaymentTable::CreateDatabaseRecord() const
{
    return std::make_unique<TDBC_GlDepositPaymentRecord>(SQL_Core());
}

void TDBC_GlDepositPaymentTable::LoadFromVariant(const Variant &AValue)
{
    if (!AValue.IsNull())
        LoadGlTableFromVariant(*this, kGlDepositPaymentTableLabel, AValue);
}

Variant TDBC_GlDepositPaymentTable::SaveToVariant()
{
    return SaveGlTableToVariant(*this, kGlDepositPaymentTableLabel);
}

void TDBC_GlDepositPaymentTable::IterateRows(TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler)
{
    if (ARecordFilter < fAll || ARecordFilter > fDeleted)
        throw Exception(QStringLiteral("Invalid record filter value: %1").arg(int(ARecordFilter)));
    // Walks all rows and filters here. For fDeleted the left side of the comparison is true and
    // flagged rows pass; for fNonDeleted it is false and live rows pass.
    ForEach(fAll, [&](TSQL_Record *ARecord) {
        auto *row = static_cast<TDBC_GlDepositPaymentRecord *>(ARecord);
        if (ARecordFilter == fAll || (ARecordFilter == fDeleted) == row->IsDeleted())
            AIterateHandler(row);
    });
}

void TDBC_GlDepositPaymentTable::DeletePaymentRecord(qint64 APaymentID)
{
    // One payment may have several rows, so the walk goes on after a match. With no match the
    // table is unchanged.
    IterateRows(fNonDeleted, [&](TDBC_GlDepositPaymentRecord *ARow) {
        if (ARow->GetPaymentID() == APaymentID)
            ARow->SetValueByIndex(TDBC_GlDepositPaymentRecord::DI_DELETED, Variant(true));
    });
}

void TDBC_GlDepositPaymentTable::Iterate(TSQL_Core *ASQL_Core, const Variant &ADepositPaymentTableVariant,
    TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler)
{
    if (ADepositPaymentTableVariant.IsEmptyOrNull())
        return;
    // The rows die with this local table when the call returns, so a handler must copy what it
    // needs and not keep the pointer.
    TDBC_GlDepositPaymentTable table(ASQL_Core);
    table.LoadFromVariant(ADepositPaymentTableVariant);
    table.IterateRows(ARecordFilter, AIterateHandler);
}

Variant TDBC_GlDepositPaymentTable::AddDepositPaymentRecord(
    TSQL_Core *ASQL_Core, const Variant &ADepositPaymentTableVariant, qint64 APaymentID, Currency AWithdrawnAmount)
{
    TDBC_GlDepositPaymentTable table(ASQL_Core);
    table.LoadFromVariant(ADepositPaymentTableVariant);
    std::unique_ptr<TDBC_GlDepositPaymentRecord> row = table.CreateDatabaseRecord();
    row->SetValueByIndex(
        TDBC_GlDepositPaymentRecord::DI_PAYMENT_ID, APaymentID == 0 ? Variant::Null() : Variant(APaymentID));
    row->SetValueByIndex(TDBC_GlDepositPaymentRecord::DI_AMOUNT, Variant(AWithdrawnAmount));
    // The table owns the row from here on, hence the release.
    table.AddRecord(row.release(), true);
    return table.SaveToVariant();
}

Variant TDBC_GlDepositPaymentTable::DeleteDepositPaymentRecord(
    TSQL_Core *ASQL_Core, const Variant &ADepositPaymentTableVariant, qint64 APaymentID)
{
    TDBC_GlDepositPaymentTable table(ASQL_Core);
    table.LoadFromVariant(ADepositPaymentTableVariant);
    table.DeletePaymentRecord(APaymentID);
    return table.SaveToVariant();
}

int TDBC_GlDepositPaymentTable::GetNonDeletedCount(TSQL_Core *ASQL_Core, const Variant &ADepositPaymentTableVariant)
{
    int count = 0;
    // Of three stored rows with one flagged deleted, this counts 2; a Null variant gives 0.
    Iterate(ASQL_Core, ADepositPaymentTableVariant, fNonDeleted, [&](TDBC_GlDepositPaymentRecord *) { ++count; });
    return count;
}

} // namespace bcv
