/*
 * Filters by a single number held in FFilterBarButtonTag, which the menu, the grid condition, the
 * SQL condition and the stored layout all read. Values set by code pass through StoreFilterValue,
 * which descendants may replace, and then through ApplyFilterViewValue, the helper that fixes the
 * order of storing, menu update and notice for other kinds of filter view as well. That path does
 * not touch the grid, so Reset, ResetToDefaults and Restore bring the grid condition in line
 * themselves. New views are configured before Build.
 */
#include "gui/inputs/ClassBarMenuFilterView_Ordinal.h"

#include "foundation/files/StreamIo.h"
#include "platform/widgets/GridFilterCriteria.h"
#include "sql/driver/SQL_Parameters.h"

#include <functional>

namespace bcv {

namespace {

// LoadFromStream skips a record with another number and keeps the current value.
constexpr qint32 OrdinalStreamVersion = 1;
// The mark for all items in the stream, whatever FAllItemsBarButtonTag is in the view: a view
// whose all-items tag is 0 also writes -1 and gets 0 back on loading.
constexpr qint64 StoredAllItems = -1;

} // namespace

TBarMenuFilterView_Ordinal::TBarMenuFilterView_Ordinal(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{ }

TBarMenuFilterViewClass TBarMenuFilterView_Ordinal::ViewClass()
{
    // Created once on the first call; the pointer stays valid for later callers.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_Ordinal>(
        QStringLiteral("TBarMenuFilterView_Ordinal"), TBarMenuFilterView::ViewClass());
    return info.get();
}

void ApplyFilterViewValue(TBarMenuFilterView &AView, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent,
    const std::function<void()> &AStore, const std::function<bool()> &AChanged)
{
    AStore();
    // A visible view that has no menu yet ends here. AChanged is not asked, so fceAuto stays
    // silent even when the value is a new one.
    if (!AView.IsHidden() && !AView.MenuBarSubItem()) {
        if (AFireChangedEvent == TBarMenuFilterView::fceYes)
            AView.NotifyFilterChanged();
        return;
    }
    if (!AView.IsHidden()) {
        TBarMenuFilterView *view = &AView;
        // When the update is accepted for later, the notice below goes out before the menu has
        // followed. Otherwise the menu is brought up to date at once. The posted function holds a
        // plain pointer, so the view must still exist when it runs.
        if (!AView.AddDelayedPostToControl([view] { view->SyncMenuToFilterValue(); })) {
            AView.WaitForControl();
            AView.UpdateMenuFromFilter();
        }
    }
    // AChanged is asked only now, because a direct menu update may have replaced the value. If all
    // items was set and 99 has no button, the value falls back to all items and fceAuto gives no
    // notice; coming from 5, the same call notifies.
    if (AFireChangedEvent != TBarMenuFilterView::fceNo
        && (AChanged() || AFireChangedEvent == TBarMenuFilterView::fceYes))
        AView.NotifyFilterChanged();
}

void TBarMenuFilterView_Ordinal::SetFilterValue(qint64 AFilterValue, TFireChangedEvent AFireChangedEvent)
{
    // The change is judged by the stored value, not by the argument: with all items at -1 and
    // already set, passing -5 stores -1 again and counts as no change.
    const qint64 previous = FFilterBarButtonTag;
    ApplyFilterViewValue(
        *this, AFireChangedEvent, [&] { StoreFilterValue(AFilterValue); },
        [&] { return FFilterBarButtonTag != previous; });
}

bool TBarMenuFilterView_Ordinal::EvaluateValue(qint64 AValue) const
{
    // Goes through the virtual IsSet, so a descendant that treats negative numbers as values gets
    // them compared here too.
    return !IsSet() || AValue == FFilterBarButtonTag;
}

void TBarMenuFilterView_Ordinal::AddWhereCondition(
    TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &AFieldName) const
{
    if (IsSet())
        ASQL_SelectQueryBuilder.AddCondition(
            AFieldName, Variant(FFilterBarButtonTag), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
}

void TBarMenuFilterView_Ordinal::ApplyFilterValueToGrid()
{
    // Hidden views and views without a column have no grid condition to keep.
    if (!FGridColumn || !FGridFilterCriteria)
        return;
    if (FFilterBarButtonTag == FAllItemsBarButtonTag)
        RemoveGridFilter();
    else
        ApplyGridFilterValue(FGridFilterCriteria->Root(), foEqual, Variant(FFilterBarButtonTag));
}

void TBarMenuFilterView_Ordinal::StoreFilterValue(qint64 AValue)
{
    // With -1 as the all-items tag, 0 stays 0 and -7 becomes -1.
    FFilterBarButtonTag = AValue > FAllItemsBarButtonTag ? AValue : FAllItemsBarButtonTag;
}

bool TBarMenuFilterView_Ordinal::ApplyGridFilterValue(
    TGridFilterCriteriaItemList *AFilterCriteriaItemList, TGridFilterOperatorKind AOperatorKind, const Variant &AValue)
{
    // The base method runs while FFilterInfo still describes the former condition; it is replaced
    // only afterwards.
    const bool found = TBarMenuFilterView::ApplyGridFilterValue(AFilterCriteriaItemList, AOperatorKind, AValue);
    // The filter information identifies the view's own condition in the grid's filter afterwards.
    FFilterInfo = std::make_unique<TGridColumnFilterInfoItem>(FGridColumn, AValue, AOperatorKind);
    return found;
}

void TBarMenuFilterView_Ordinal::FilterButtonClick(TBarButton *AButton)
{
    // The tag is written directly, not through SetFilterValue: the menu is where the change came
    // from, and listeners are notified even if the same button is clicked again.
    FFilterBarButtonTag = AButton->Tag();
    if (FGridColumn && FGridFilterCriteria) {
        if (FFilterBarButtonTag > FAllItemsBarButtonTag && AButton->Down())
            ApplyGridFilterValue(FGridFilterCriteria->Root(), foEqual, Variant(FFilterBarButtonTag));
        else
            RemoveGridFilter();
    }
    UpdateFilterMenuGlyph();
    NotifyFilterChanged();
}

bool TBarMenuFilterView_Ordinal::UpdateMenuFromFilter()
{
    // Without a menu the value cannot be checked against buttons and is kept.
    if (!FMenuBarSubItem)
        return true;
    const bool found
        = TBarMenuManager::SetBarButtonDownByTag(FMenuBarSubItem, FMenuGroupIndex, FFilterBarButtonTag, true, false);
    // The result of the second call is not used: the answer stays false although the all-items
    // button is pressed, which tells the caller that the value was replaced.
    if (!found) {
        FFilterBarButtonTag = FAllItemsBarButtonTag;
        TBarMenuManager::SetBarButtonDownByTag(FMenuBarSubItem, FMenuGroupIndex, FAllItemsBarButtonTag, true, false);
    }
    UpdateFilterMenuGlyph();
    return found;
}

void TBarMenuFilterView_Ordinal::LoadFromStream(QIODevice &AStream)
{
    qint64 value = StoredAllItems;
    try {
        // Another version returns before anything is assigned, so the current value and the grid
        // condition stay.
        if (StreamReadLE<qint32>(AStream) != OrdinalStreamVersion)
            return;
        value = StreamReadLE<qint64>(AStream);
    } catch (const EStreamError &) {
        // A stored layout cut short reads as no filter rather than failing the window.
        value = StoredAllItems;
    }
    // Turns the stream's mark back into the view's own all-items tag. The value is then passed on
    // to the grid; this method itself neither updates the menu nor notifies.
    FFilterBarButtonTag = value == StoredAllItems ? FAllItemsBarButtonTag : value;
    ApplyFilterValueToGrid();
}

void TBarMenuFilterView_Ordinal::SaveToStream(QIODevice &AStream)
{
    // The base class's part precedes the version, so loading has to start behind it.
    TBarMenuFilterView::SaveToStream(AStream);
    StreamWriteLE<qint32>(AStream, OrdinalStreamVersion);
    StreamWriteLE<qint64>(AStream, FFilterBarButtonTag == FAllItemsBarButtonTag ? StoredAllItems : FFilterBarButtonTag);
}

void TBarMenuFilterView_Ordinal::Reset()
{
    // Storing, menu and notice are covered by this call; the grid condition is not, hence the
    // separate removal.
    SetFilterValue(FAllItemsBarButtonTag, fceAuto);
    if (FGridColumn)
        RemoveGridFilter();
}

void TBarMenuFilterView_Ordinal::ResetToDefaults()
{
    SetFilterValue(FFilterValueDefault, fceAuto);
    ApplyFilterValueToGrid();
}

void TBarMenuFilterView_Ordinal::Restore()
{
    // The base class restores its part first. FFilterBarButtonTagStored is inherited, and this
    // class has no Store of its own. The grid comes last, so it gets the value that is left after
    // SetFilterValue.
    TBarMenuFilterView::Restore();
    SetFilterValue(FFilterBarButtonTagStored, fceAuto);
    ApplyFilterValueToGrid();
}

namespace {

TBarMenuFilterView_Ordinal *AddOrdinal(TBarMenuFilterManager *AManager, TBarMenuFilterViewType AFilterType,
    const QString &ACaption, qint64 AFilterID, TGridColumn *AGridColumn, const QString &AAllItemsText,
    const std::function<void(TBarMenuFilterView_Ordinal *)> &ABeforeBuild)
{
    // The group index -1 places the view in the last group. The class created depends on what is
    // registered for AFilterType, hence the checked cast.
    auto *view = dynamic_cast<TBarMenuFilterView_Ordinal *>(
        AManager->AddFilterByType(AFilterID, AFilterType, AGridColumn, -1));
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    if (!ACaption.isEmpty())
        view->SetMenuCaption(ACaption);
    if (!AAllItemsText.isEmpty())
        view->SetAllItemsText(AAllItemsText);
    // The callback has to run before Build, so that the value is already there when the menu is
    // made. An empty callback is skipped.
    if (ABeforeBuild)
        ABeforeBuild(view);
    view->Build();
    return view;
}

} // namespace

TBarMenuFilterView_Ordinal *AddOrdinalFilterView(TBarMenuFilterManager *AManager, TBarMenuFilterViewType AFilterType,
    const QString &ACaption, qint64 AFilterID, TGridColumn *AGridColumn, const QString &AAllItemsText)
{
    // No callback: the view keeps the value and default it was created with.
    return AddOrdinal(AManager, AFilterType, ACaption, AFilterID, AGridColumn, AAllItemsText, nullptr);
}

TBarMenuFilterView_Ordinal *AddOrdinalFilterViewWithDefault(TBarMenuFilterManager *AManager,
    TBarMenuFilterViewType AFilterType, const QString &ACaption, qint64 AFilterID, TGridColumn *AGridColumn,
    qint64 AValueDefault, qint64 AValue, const QString &AAllItemsText)
{
    // The two numbers are captured by value, and AddOrdinal calls the function before it returns.
    return AddOrdinal(AManager, AFilterType, ACaption, AFilterID, AGridColumn, AAllItemsText,
        [AValueDefault, AValue](TBarMenuFilterView_Ordinal *AView) {
            AView->SetDefaultFilterValue(AValueDefault);
            AView->SetFilterValue(AValue, TBarMenuFilterView::fceNo);
        });
}

} // namespace bcv
