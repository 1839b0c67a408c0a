/*
 * Sets up an ordinal filter captioned "ID" in which 0 is both the tag of all items and the default
 * value; the filtering itself is inherited.
 */
#include "gui/inputs/ClassBarMenuFilterView_ID.h"

namespace bcv {

TBarMenuFilterView_ID::TBarMenuFilterView_ID(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_Ordinal(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // Assigned in the body, after the base constructor, so these values win over any it has set.
    FAllItemsBarButtonTag = 0;
    FFilterBarButtonTag = 0;
    FFilterBarButtonTagStored = 0;
    FFilterValueDefault = 0;
    FMenuCaption = QStringLiteral("ID");
}

TBarMenuFilterViewClass TBarMenuFilterView_ID::ViewClass()
{
    // Built on the first call and kept until the program ends, so the returned raw pointer stays
    // valid.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_ID>(
        QStringLiteral("TBarMenuFilterView_ID"), TBarMenuFilterView_Ordinal::ViewClass());
    return info.get();
}

TBarMenuFilterView_ID *TBarMenuFilterView_ID::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(
        std::make_unique<TBarMenuFilterView_ID>(0, tbgmfUnknown, ABarManager, nullptr, 0, nullptr, nullptr));
}

} // namespace bcv
