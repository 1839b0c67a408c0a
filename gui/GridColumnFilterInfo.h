// Descriptions of the conditions that a filter menu or the search box added to a grid's filter, kept
// instead of pointers so that the condition is found again after the user edited the filter.
#pragma once

#include "foundation/core/Variant.h"
#include "platform/widgets/GridFilterCriteria.h"

#include <memory>
#include <vector>

namespace bcv {

struct TGridColumn;

/// Recognises one filter node. Any thread that owns it; columns are borrowed identities.
class TGridColumnFilterInfoBase
{
public:
    virtual ~TGridColumnFilterInfoBase() = default;
    virtual bool IsEqual(const TGridFilterCriteriaNode *AGridFilterItem) const = 0;
};

/// One condition: column, operator and value (compared as the variant values they are: numbers by
/// value whatever their width, texts exactly, Null equal to Null).
class TGridColumnFilterInfoItem : public TGridColumnFilterInfoBase
{
public:
    TGridColumnFilterInfoItem(TGridColumn *AGridColumn, const Variant &AValue, TGridFilterOperatorKind AOperatorKind);

    TGridColumn *GridColumn() const { return FGridColumn; }
    TGridFilterOperatorKind OperatorKind() const { return FOperatorKind; }
    const Variant &Value() const { return FValue; }
    /// A single condition with the same operator, column and value; never a list.
    bool IsEqual(const TGridFilterCriteriaNode *AGridFilterItem) const override;

private:
    TGridColumn *FGridColumn;
    TGridFilterOperatorKind FOperatorKind;
    Variant FValue;
};

/// An AND/OR list of conditions, matched position by position.
class TGridColumnFilterInfoList : public TGridColumnFilterInfoBase
{
public:
    explicit TGridColumnFilterInfoList(TGridFilterBoolOperatorKind ABoolOperatorKind);

    TGridFilterBoolOperatorKind BoolOperatorKind() const { return FBoolOperatorKind; }
    int GetItemCount() const { return int(FListFilterInfos.size()); }
    /// Takes the item.
    void AddItemInfo(std::unique_ptr<TGridColumnFilterInfoItem> AItem);
    /// Removes every item with that column, operator and value.
    void DeleteItemInfo(const TGridColumn *AGridColumn, TGridFilterOperatorKind AOperatorKind, const Variant &AValue);
    /// A list with the same operator and as many children, each equal to the item at its position.
    bool IsEqual(const TGridFilterCriteriaNode *AGridFilterItem) const override;

private:
    TGridFilterBoolOperatorKind FBoolOperatorKind;
    std::vector<std::unique_ptr<TGridColumnFilterInfoItem>> FListFilterInfos;
};

/// Variant equality as filter values compare: numbers (integers, floats, currency) by value, texts
/// exactly, otherwise same type and value. Never throws.
bool FilterValuesEqual(const Variant &A, const Variant &B);

} // namespace bcv
