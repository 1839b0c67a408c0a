// The filter bar of a grid: one drop-down menu per filter (a filter view) under the grid's filters
// menu, the manager that creates views by filter type, batches their change notifications, resets
// them, describes them in words, searches the grid's text columns, and writes and reads the
// stored-filters stream of saved reports.
#pragma once

#include "foundation/containers/Counter.h"
#include "foundation/core/Variant.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "gui/BarMenuManager.h"
#include "gui/CountedFunction.h"
#include "gui/GridColumnFilterInfo.h"
#include "platform/widgets/GridTableView.h"

#include <QBuffer>
#include <QIODevice>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TBarMenuFilterManager;
class TGridTableView;
struct TGridCellDrawInfo;

/// One filter menu of a grid. Its first button is the all-items entry, the others the values of its
/// data object; pressing one sets the filter. The value is the tag of the pressed button
/// (FFilterBarButtonTag; the all-items tag when none is set). A view with filter ID 0 is hidden: it has
/// no menu of its own and is neither stored, described, reset nor counted. Concrete views (ordinal,
/// ID, date range, text, multiple choice) derive from it, link their data object with SetControlData
/// and implement the abstract operations. Main thread; owned by its manager.
class TBarMenuFilterView : public TBarMenuView
{
public:
    /// A counted function: handlers queued while filters load run once per handle.
    using TBarFilterChangedEvent = TCountedFunction<void()>;
    /// When a descendant's SetFilterValue notifies: only on a change, never, or always.
    enum TFireChangedEvent { fceAuto = 0, fceNo = 1, fceYes = 2 };

    /// The constructor the class registry uses.
    TBarMenuFilterView(qint64 AFilterID, TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager,
        TBarSubItem *ABarSubItemRoot, int ABarGroupIndex, TGridColumn *AGridColumn,
        TGridFilterCriteria *AGridFilterCriteria);
    ~TBarMenuFilterView() override;

    /// The abstract base class.
    static TBarMenuFilterViewClass ViewClass();

    qint64 FilterID() const { return FFilterID; }
    TBarMenuFilterViewType FilterType() const { return FFilterType; }
    TGridColumn *GridColumn() const { return FGridColumn; }
    TGridFilterCriteria *GridFilterCriteria() const { return FGridFilterCriteria; }
    TBarMenuFilterManager *BarFilterManager() const { return FBarFilterManager; }
    bool ReloadOnFilterChange() const { return FReloadOnFilterChange; }
    void SetReloadOnFilterChange(bool AValue) { FReloadOnFilterChange = AValue; }
    qint64 FilterBarButtonTag() const { return FFilterBarButtonTag; }
    qint64 AllItemsBarButtonTag() const { return FAllItemsBarButtonTag; }
    TBarButton *AllItemsMenuBarButton() const { return FAllItemsMenuBarButton; }
    const TGridColumnFilterInfoBase *FilterInfo() const { return FFilterInfo.get(); }

    void AddCounter(std::unique_ptr<TCounter> ACounter);
    TCounter &AddCounter(TCounter::TCaptionBuilder ACaptionBuilder, TCounter::TThreadProcedure ACounterLauncher);
    void SetOnFilterChange(const TBarFilterChangedEvent &AHandler) { FFilterChangedEvent = AHandler; }
    const TBarFilterChangedEvent &OnFilterChange() const { return FFilterChangedEvent; }
    bool IsHidden() const { return FFilterID == 0; }
    /// A menu with a value set shows a check mark (see PaintCheckedGlyph); all items, none.
    void UpdateFilterMenuGlyph();
    /// Removes the view's condition from the grid's filter and forgets it.
    void RemoveGridFilter();
    /// Presses the current value's button; when the value is no longer offered, notifies.
    void SyncMenuToFilterValue();
    /// Runs the counters, then the manager's FilterChanged.
    void NotifyFilterChanged();

    /// `<Caption> = "Value"` of the pressed value; false (and empty) for all items or without root.
    virtual bool GetFilterDescription(QString &AText);
    /// Sets the value of the view's condition in the list, answering true; without one adds a
    /// condition on the view's column and answers false (the descendant then records its filter info).
    virtual bool ApplyGridFilterValue(TGridFilterCriteriaItemList *AFilterCriteriaItemList,
        TGridFilterOperatorKind AOperatorKind, const Variant &AValue);
    /// A value button (or the all-items button) was clicked.
    virtual void FilterButtonClick(TBarButton *AButton) = 0;
    /// Presses the current value's button; false when that value is no longer offered.
    virtual bool UpdateMenuFromFilter() = 0;
    /// Reads the view's own value after the common header; empty in the base.
    virtual void LoadFromStream(QIODevice &AStream) { }
    /// Writes the common header (Int32 version 1, Int64 filter ID, UInt8 type); descendants append
    /// their value.
    virtual void SaveToStream(QIODevice &AStream);
    virtual bool IsSet() const { return FFilterBarButtonTag != FAllItemsBarButtonTag; }
    virtual bool IsDefault() const = 0;
    /// Descendants select all items and remove their condition.
    virtual void Reset() { }
    /// Descendants select their default value.
    virtual void ResetToDefaults() { }
    virtual void Store() { FFilterBarButtonTagStored = FFilterBarButtonTag; }
    /// Descendants re-apply the restored value after this.
    virtual void Restore() { FFilterBarButtonTag = FFilterBarButtonTagStored; }

    /// All-items button, then (with items) a separator, the value buttons and the queued delayed posts.
    void PostDataToControl() override;
    /// Posts and then synchronises the menu with the value.
    bool TryPostDataToControl() override;
    /// Builds, then synchronises the menu with the value once the build posted.
    void Build() override;

protected:
    TBarMenuFilterManager *FBarFilterManager;
    qint64 FFilterID;
    TBarMenuFilterViewType FFilterType;
    TGridColumn *FGridColumn;
    TGridFilterCriteria *FGridFilterCriteria;
    std::unique_ptr<TGridColumnFilterInfoBase> FFilterInfo;
    QPointer<TBarButton> FAllItemsMenuBarButton;
    qint64 FFilterBarButtonTag = -1;
    qint64 FFilterBarButtonTagStored = -1;
    qint64 FAllItemsBarButtonTag = -1;
    TBarFilterChangedEvent FFilterChangedEvent;
    std::vector<std::unique_ptr<TCounter>> FCounters;
    bool FReloadOnFilterChange = true;

private:
    void ButtonClick(QObject *ASender);
};

/// The filter bar of one grid view. Main thread; the grid view, its filter and the bar items are
/// borrowed; views go with the manager. Filter changes made between BeginLoadingFilters and the
/// outermost EndLoadingFilters run each pending handler once, at the end. Raises "Filters controls
/// not initialized. Set property Grid or Frame." when filters are reset before a grid view was set,
/// and the class registry's messages for unknown filter types.
class TBarMenuFilterManager : public TBarMenuManager
{
public:
    using TBarFilterChangedEvent = TBarMenuFilterView::TBarFilterChangedEvent;

    explicit TBarMenuFilterManager(TStdWinSynchronizer *ASynchronizer = nullptr);
    ~TBarMenuFilterManager() override;

    using TBarMenuManager::Add;
    /// The inherited Add; a filter view also joins the filter list.
    TControlView *Add(std::unique_ptr<TControlView> AControlView) override;

    /// Follows the view's filter and its user changes (GridViewChanged after each).
    void SetGridView(TGridTableView *AGridView);
    TGridTableView *GridView() const { return FGridView; }
    TGridFilterCriteria *GridFilterCriteria() const { return FGridFilterCriteria; }
    TBar *FiltersBar() const { return FFiltersBar; }
    void SetFiltersBar(TBar *AFiltersBar) { FFiltersBar = AFiltersBar; }
    TBarSubItem *FiltersBarSubItem() const { return FFiltersBarSubItem; }
    /// Fills the menu with "Reset to defaults" and a separator, enables that button on opening only
    /// when something is to reset, and after a user reset of the filters bar puts the button, the
    /// separator and every visible view's menu back.
    void SetFiltersBarSubItem(TBarSubItem *AFiltersBarSubItem);
    TBarButton *ResetToDefaultsBarButton() const { return FResetToDefaultsBarButton; }
    /// The filter views in order of addition.
    const QVector<TBarMenuFilterView *> &Filters() const { return FFilterList; }

    /// A view of the class registered for the type under the filters menu. AGroupIndex -1 takes
    /// LastBarButtonsGroupIndex.
    TBarMenuFilterView *AddFilterByType(
        qint64 AFilterID, TBarMenuFilterViewType AFilterType, TGridColumn *AGridColumn, int AGroupIndex = -1);
    /// The first visible view with that ID; none for 0.
    TBarMenuFilterView *GetFilterByID(qint32 AFilterID) const;
    /// The node of the list (searched through nested lists) that the info recognises, or none.
    static TGridFilterCriteriaNode *GetFilterByInfo(
        TGridFilterCriteriaItemList *AFilterCriteriaItemList, const TGridColumnFilterInfoBase *AFilterInfo);
    /// The descriptions of the set filters joined with " and ", optionally after "1 filter: " or
    /// "N filters: ".
    void GetFilterCountAndDescription(int &ACount, QString &ADescription, bool AWithFiltersCount) const;

    void ResetFilters();
    void ResetFiltersToDefaults();
    bool HasAllDefaultFilters() const;
    /// Around layout operations: column filters are kept out of a stored layout.
    void DeleteGridColumnFilters();
    void RestoreGridColumnFilters();
    void UpdateMenuGlyphs() override;

    /// Searches the searched columns for the text (a LIKE condition per visible column in one OR
    /// list, case-insensitive, with the matches highlighted). True when a non-empty search was
    /// applied; false and nothing done while a search runs, for the current text, or without columns.
    bool SearchGrid(const QString &AText);
    /// Raises "Grid column "<caption>" already added." for a column searched already.
    void AddSearchGridColumn(TGridColumn *AGridColumn);
    const QString &GridTextSearch() const { return FGridTextSearch; }

    void BeginLoadingFilters();
    void EndLoadingFilters(bool AForceFireUpdateAllControls);
    bool IsLoadingFilters() const { return FBatchFilterChangeLockCount > 0; }

    void SetOnFilterChangeReload(const TBarFilterChangedEvent &AHandler) { FOnFilterChangeReload = AHandler; }
    void SetOnFilterChangeReload(const TProcedureOfObject &AHandler);
    /// A Boolean method; its result is ignored.
    template<class C> void SetOnFilterChangeReload(C *AObject, bool (C::*AMethod)())
    {
        SetOnFilterChangeReload(TBarFilterChangedEvent([AObject, AMethod] { (AObject->*AMethod)(); }));
    }

    /// Replaces the stream by a new memory stream holding the count of visible views and each one's
    /// record; on an error the stream is none and the error passes on.
    void SaveFiltersToStream(std::unique_ptr<QBuffer> &AStream);
    /// Reads the records from the start (nothing for none): each found view reads its value and
    /// synchronises its menu (queued while it builds); a record of a view the grid no longer has is
    /// read through a temporary view of its type and dropped. Reading stops at a record whose version
    /// is not 1 and where the stream ends between records. Raises for unknown types and for a stream
    /// that ends inside a record (the records before it stay applied).
    void LoadFiltersFromStream(QIODevice *AStream);

    /// The filter of a column in the list: unless the operator is LIKE, an existing condition of the
    /// column gets the value and is returned; otherwise a new condition is added and none returned.
    static TGridFilterCriteriaItem *AddFilterGridColumn(TGridFilterCriteria *AFilter,
        TGridFilterCriteriaItemList *AFilterList, TGridColumn *AColumn, TGridFilterOperatorKind AOperatorKind,
        const Variant &AValue);
    static void DeleteFilterGridColumn(TGridFilterCriteria *AFilter, TGridColumn *AColumn);

    /// A view's value changed.
    virtual void FilterChanged(TBarMenuFilterView *AView);
    /// After every column size or position change and every sorting, grouping or filter change of the
    /// grid; empty here.
    virtual void GridViewChanged() { }

private:
    TBarMenuFilterView *FindVisibleFilter(qint64 AFilterID) const;
    void RaiseIfNoCriteria() const;
    void CallOrQueue(const TBarFilterChangedEvent &AEvent);
    void FiltersMenuPopup(QObject *ASender);
    void ResetToDefaultsClick(QObject *ASender);
    void BarAfterReset(TBar *ABar);
    void HighlightCell(TGridCellDrawInfo &AInfo) const;
    void DisconnectGridView();
    void RestoreBarManagerHandlers();

    QVector<TBarMenuFilterView *> FFilterList;
    QPointer<TBar> FFiltersBar;
    QPointer<TBarSubItem> FFiltersBarSubItem;
    QPointer<TBarButton> FResetToDefaultsBarButton;
    QPointer<TBarSeparator> FFiltersBarSeparator;
    QPointer<TGridTableView> FGridView;
    TGridFilterCriteria *FGridFilterCriteria = nullptr;
    bool FGridLockSearch = false;
    QString FGridTextSearch;
    QVector<TGridColumn *> FListGridColumnsSearch;
    std::unique_ptr<TGridColumnFilterInfoList> FFilterInfoSearch;
    QPointer<TBarManager> FResetHandlersBarManager;
    TBarManager::TBarResetHandler FDoBarBeforeReset;
    TBarManager::TBarResetHandler FDoBarAfterReset;
    QList<QMetaObject::Connection> FGridViewConnections;
    int FBatchFilterChangeLockCount = 0;
    /// Pending handlers in order of first arrival, each once.
    QVector<TBarFilterChangedEvent> FBatchFilterChangedEvents;
    TBarFilterChangedEvent FOnFilterChangeReload;
};

} // namespace bcv
