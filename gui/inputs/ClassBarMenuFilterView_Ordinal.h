// Filter views whose value is one ordinal of a small fixed set (a status, a kind): the value is the
// tag of the pressed menu button, -1 (the all-items tag) for no filter. They give an SQL condition, an
// in-memory test, the grid's own filter and the stored form of the value.
#pragma once

#include "gui/BarMenuFilterManager.h"

namespace bcv {

struct TSQL_SelectQueryBuilder;

/// An ordinal filter: set while the value is above the all-items tag; a value at or below it is
/// stored as the all-items tag. Main thread; owned by its manager. Descendants give the data object
/// of the menu and register under their own filter type.
class TBarMenuFilterView_Ordinal : public TBarMenuFilterView
{
public:
    TBarMenuFilterView_Ordinal(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);

    static TBarMenuFilterViewClass ViewClass();

    void SetMenuCaption(const QString &ACaption) { FMenuCaption = ACaption; }
    qint64 GetFilterValue() const { return FFilterBarButtonTag; }
    qint64 FilterValueDefault() const { return FFilterValueDefault; }
    /// Stores the value; the menu follows at once or once it is built. AFireChangedEvent decides
    /// whether the change is notified (a visible view without its menu yet notifies only for fceYes).
    void SetFilterValue(qint64 AFilterValue, TFireChangedEvent AFireChangedEvent);
    void SetDefaultFilterValue(qint64 AValueDefault) { FFilterValueDefault = AValueDefault; }
    /// True when the filter is not set, else whether AValue is the value.
    bool EvaluateValue(qint64 AValue) const;
    /// "([field] = :wN)" with the value as a 64-bit parameter, joined by AND; nothing when not set.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName) const;
    /// With a grid column: removes the view's grid condition for all items, else sets it.
    void ApplyFilterValueToGrid();
    /// The current value becomes AValue when above the all-items tag, else the all-items tag.
    virtual void StoreFilterValue(qint64 AValue);

    bool IsSet() const override { return FFilterBarButtonTag > FAllItemsBarButtonTag; }
    bool ApplyGridFilterValue(TGridFilterCriteriaItemList *AFilterCriteriaItemList,
        TGridFilterOperatorKind AOperatorKind, const Variant &AValue) override;
    /// The button's tag becomes the value; always notifies.
    void FilterButtonClick(TBarButton *AButton) override;
    /// Presses the value's button; a value no button carries becomes all items (answering false).
    bool UpdateMenuFromFilter() override;
    /// Int32 version 1, Int64 value (-1 for all items). A stream that ends early reads as all items.
    void LoadFromStream(QIODevice &AStream) override;
    void SaveToStream(QIODevice &AStream) override;
    bool IsDefault() const override { return FFilterBarButtonTag == FFilterValueDefault; }
    void Reset() override;
    void ResetToDefaults() override;
    void Restore() override;

protected:
    qint64 FFilterValueDefault = 0;
};

/// Sets a filter view's value the way every filter view does: AStore stores it; a visible view whose
/// menu is not built yet then notifies only for fceYes; otherwise the menu follows (at once, or once
/// it is built) and the change is notified when AChanged answers true afterwards, or always for fceYes.
void ApplyFilterViewValue(TBarMenuFilterView &AView, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent,
    const std::function<void()> &AStore, const std::function<bool()> &AChanged);

/// A view of the type registered for AFilterType, added to the manager under its filters menu (last
/// group), captioned and built. Throws Exception "Invalid class typecast" when that class is no
/// ordinal view.
TBarMenuFilterView_Ordinal *AddOrdinalFilterView(TBarMenuFilterManager *AManager, TBarMenuFilterViewType AFilterType,
    const QString &ACaption, qint64 AFilterID, TGridColumn *AGridColumn, const QString &AAllItemsText);
/// The same with a default and a value set (without notice) before the build.
TBarMenuFilterView_Ordinal *AddOrdinalFilterViewWithDefault(TBarMenuFilterManager *AManager,
    TBarMenuFilterViewType AFilterType, const QString &ACaption, qint64 AFilterID, TGridColumn *AGridColumn,
    qint64 AValueDefault, qint64 AValue, const QString &AAllItemsText);

} // namespace bcv
