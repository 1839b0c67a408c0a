// Filter views whose value is one text: the caption of the menu button the user picked (an entity
// type, a return type, a year …). Descendants register under their own filter types and add their
// own SQL condition.
#pragma once

#include "gui/BarMenuFilterManager.h"

namespace bcv {

/// Set while the text is not empty; texts compare exactly (case matters). Main thread; owned by its
/// manager. The stored value is Int32 version 1, Int32 count of UTF-16 units and the units
/// little-endian; a stream cut short or with a count beyond its bytes reads as all items.
class TBarMenuFilterView_SingleString : public TBarMenuFilterView
{
public:
    TBarMenuFilterView_SingleString(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);

    static TBarMenuFilterViewClass ViewClass();
    /// The view registered for AFilterType, added (group -1) and built. Throws Exception "Invalid class
    /// typecast" when that class is no single-string view. Empty texts leave the view's own.
    static TBarMenuFilterView_SingleString *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        TBarMenuFilterViewType AFilterType, const QString &ANameFilter, TGridColumn *AColumn,
        const QString &AValueDefault, const QString &AValue, const QString &AAllItemsText);
    static TBarMenuFilterView_SingleString *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        TBarMenuFilterViewType AFilterType, const QString &ANameFilter, TGridColumn *AColumn,
        const QString &AAllItemsText);
    /// A hidden view added to (and owned by) the manager.
    static TBarMenuFilterView_SingleString *AddHidden(TBarMenuFilterManager *ABarManager);

    void SetMenuCaption(const QString &ACaption) { FMenuCaption = ACaption; }
    const QString &GetFilterValue() const { return FFilterValue; }
    const QString &FilterValueDefault() const { return FFilterValueDefault; }
    /// Stores the text; the menu follows at once or once it is built (fire modes as the ordinal view).
    void SetFilterValue(const QString &AFilterValue, TFireChangedEvent AFireChangedEvent);
    void SetDefaultFilterValue(const QString &AFilterValueDefault) { FFilterValueDefault = AFilterValueDefault; }
    /// True when the text is empty, else whether AValue equals it exactly.
    bool EvaluateFilter(const QString &AValue) const;
    /// With a grid column: the value as the column's condition, or none for an empty value.
    void ApplyFilterValueToGrid();

    bool IsSet() const override { return TBarMenuFilterView::IsSet() || !FFilterValue.isEmpty(); }
    bool ApplyGridFilterValue(TGridFilterCriteriaItemList *AFilterCriteriaItemList,
        TGridFilterOperatorKind AOperatorKind, const Variant &AValue) override;
    void FilterButtonClick(TBarButton *AButton) override;
    /// Presses the first button captioned with the value; none falls back to all items (false).
    bool UpdateMenuFromFilter() override;
    void LoadFromStream(QIODevice &AStream) override;
    void SaveToStream(QIODevice &AStream) override;
    bool IsDefault() const override { return FFilterValue == FFilterValueDefault; }
    void Reset() override;
    void ResetToDefaults() override;
    void Store() override;
    void Restore() override;

protected:
    QString FFilterValue;
    QString FFilterValueDefault;
    QString FFilterValueStored;
};

/// A LIKE condition "(<field> LIKE :wN)" with the text as a wide-string parameter, joined by AND;
/// nothing for an empty value. The value is a pattern (% and _ match as in LIKE).
void AddSingleStringLikeCondition(
    const TBarMenuFilterView_SingleString *AView, TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName);

} // namespace bcv
