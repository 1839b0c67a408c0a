// Filter views whose value is the identity of one record; 0 means no record, that is all items.
#pragma once

#include "gui/inputs/ClassBarMenuFilterView_Ordinal.h"

namespace bcv {

/// Set while the value differs from 0; every value, negative ones included, is kept unchanged.
/// Captioned "ID". Main thread; owned by its manager. A hidden view (filter ID 0, see AddHidden) only
/// holds a value set by code.
class TBarMenuFilterView_ID : public TBarMenuFilterView_Ordinal
{
public:
    TBarMenuFilterView_ID(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);

    static TBarMenuFilterViewClass ViewClass();
    /// A hidden view added to (and owned by) the manager.
    static TBarMenuFilterView_ID *AddHidden(TBarMenuFilterManager *ABarManager);

    /// True for all items (0), else whether AValue is the value.
    bool EvaluateFilter(qint64 AValue) const { return EvaluateValue(AValue); }
    bool IsSet() const override { return FFilterBarButtonTag != FAllItemsBarButtonTag; }
    void StoreFilterValue(qint64 AValue) override { FFilterBarButtonTag = AValue; }
};

/// The value of a filter view kept in step with a list (none: nothing): ANotify notifies a change
/// (fceAuto), otherwise silently (fceNo).
inline void SyncFilterViewValue(TBarMenuFilterView_ID *AFilter, qint64 AValue, bool ANotify)
{
    if (AFilter)
        AFilter->SetFilterValue(AValue, ANotify ? TBarMenuFilterView::fceAuto : TBarMenuFilterView::fceNo);
}

} // namespace bcv
