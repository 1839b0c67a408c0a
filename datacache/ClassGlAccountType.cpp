/*
 * Keeps the account types in one table and answers conversions, texts, list entries and the rename
 * rule from it.
 */
#include "datacache/ClassGlAccountType.h"

namespace bcv {

namespace {

struct TAccountTypeRow {
    TGlAccountType Type;
    const char *Text;
    bool Common; ///< offered also when only the common types are listed
    bool System; ///< made by the program: not renamed, deleted or made invoiceable
};

// The order of the rows is the order FillStrings lists them in within each group.
constexpr TAccountTypeRow AccountTypeRows[] = {
    {atExpense, "Expense", true, false},
    {atIncome, "Income", true, false},
    {atNegativeIncome, "Negative income", false, true},
    {atWorkTime, "Work time", true, false},
    {atInvoiceWizard, "Invoice wizard", false, true},
    {atQuickBooks, "QuickBooks", false, true},
};

// Searches by code because the codes have gaps (3 is followed by 11); null for a code without a
// row, atUnknown included.
const TAccountTypeRow *FindRow(qint64 ACode)
{
    for (const TAccountTypeRow &row : AccountTypeRows)
        if (row.Type == ACode)
            return &row;
    return nullptr;
}

} // namespace

TGlAccountType TGlAccountTypeHelper::FromInt(qint64 AValue)
{
    const TAccountTypeRow *row = FindRow(AValue);
    return row ? row->Type : atUnknown;
}

QString TGlAccountTypeHelper::AsString(TGlAccountType AType)
{
    // atUnknown has no row either, so without this test it would read "Unknown" instead of empty.
    if (AType == atUnknown)
        return QString();
    const TAccountTypeRow *row = FindRow(AType);
    return row ? QString::fromUtf8(row->Text) : QStringLiteral("Unknown");
}

void TGlAccountTypeHelper::FillStrings(TStringObjectList &AStrings, bool AOnlyCommonTypes)
{
    AStrings.clear();
    // The first pass takes the common types and the second the rest, so "Work time" comes before
    // "Negative income" although its row stands later.
    for (bool common : {true, false}) {
        if (!common && AOnlyCommonTypes)
            break;
        for (const TAccountTypeRow &row : AccountTypeRows)
            if (row.Common == common)
                AStrings.append({QString::fromUtf8(row.Text), qint64(row.Type)});
    }
}

bool TGlAccountTypeHelper::CanRename(qint64 ACode)
{
    const TAccountTypeRow *row = FindRow(ACode);
    // A code without a row, such as 7, counts as renameable.
    return !row || !row->System;
}

} // namespace bcv
