/*
 * Describes filter conditions by value, so that a node of a grid's filter can be recognised
 * without a stored pointer to it. An item compares operator, column and value; a list compares its
 * own operator and child count, then hands each child to the item at the same position. Matching
 * and deletion both compare values through FilterValuesEqual, so they agree on what counts as
 * equal.
 */
#include "gui/GridColumnFilterInfo.h"

namespace bcv {

bool FilterValuesEqual(const Variant &A, const Variant &B)
{
    try {
        // Integers go before the general numeric case because a double cannot hold every 64-bit
        // value: 9007199254740993 and 9007199254740992 would compare equal there.
        if (A.IsInteger() && B.IsInteger())
            return A.ToInt64() == B.ToInt64();
        if (A.IsNumeric() && B.IsNumeric())
            return A.ToDouble() == B.ToDouble();
        if (A.IsText() && B.IsText())
            return A.ToString() == B.ToString();
    } catch (const Exception &) {
        // A value that fails to convert counts as different.
        return false;
    }
    return A == B;
}

TGridColumnFilterInfoItem::TGridColumnFilterInfoItem(
    TGridColumn *AGridColumn, const Variant &AValue, TGridFilterOperatorKind AOperatorKind)
    : FGridColumn(AGridColumn), FOperatorKind(AOperatorKind), FValue(AValue)
{ }

bool TGridColumnFilterInfoItem::IsEqual(const TGridFilterCriteriaNode *AGridFilterItem) const
{
    if (!AGridFilterItem || AGridFilterItem->IsItemList())
        return false;
    const auto *item = static_cast<const TGridFilterCriteriaItem *>(AGridFilterItem);
    return item->OperatorKind() == FOperatorKind && item->ItemLink() == FGridColumn
        && FilterValuesEqual(item->Value(), FValue);
}

TGridColumnFilterInfoList::TGridColumnFilterInfoList(TGridFilterBoolOperatorKind ABoolOperatorKind)
    : FBoolOperatorKind(ABoolOperatorKind)
{ }

void TGridColumnFilterInfoList::AddItemInfo(std::unique_ptr<TGridColumnFilterInfoItem> AItem)
{
    FListFilterInfos.push_back(std::move(AItem));
}

void TGridColumnFilterInfoList::DeleteItemInfo(
    const TGridColumn *AGridColumn, TGridFilterOperatorKind AOperatorKind, const Variant &AValue)
{
    // Runs from the end because erase moves later items down: removing index 1 of three moves
    // index 2, already checked, to 1.
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        const TGridColumnFilterInfoItem &item = *FListFilterInfos[size_t(i)];
        if (item.GridColumn() == AGridColumn && item.OperatorKind() == AOperatorKind
            && FilterValuesEqual(item.Value(), AValue))
            FListFilterInfos.erase(FListFilterInfos.begin() + i);
    }
}

bool TGridColumnFilterInfoList::IsEqual(const TGridFilterCriteriaNode *AGridFilterItem) const
{
    if (!AGridFilterItem || !AGridFilterItem->IsItemList())
        return false;
    const auto *list = static_cast<const TGridFilterCriteriaItemList *>(AGridFilterItem);
    if (list->BoolOperatorKind() != FBoolOperatorKind || list->Count() != GetItemCount())
        return false;
    // The equal counts checked above keep Items(i) in range. Order matters: A, B does not match B,
    // A.
    for (int i = 0; i < GetItemCount(); ++i)
        if (!FListFilterInfos[size_t(i)]->IsEqual(list->Items(i)))
            return false;
    return true;
}

} // namespace bcv
