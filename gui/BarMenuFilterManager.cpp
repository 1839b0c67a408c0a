/*
 * Keeps a grid's filter menus, the conditions in its filter and the change handlers in step. A
 * changed view runs its counters and calls the manager's FilterChanged, which runs the handlers at
 * once or, between BeginLoadingFilters and EndLoadingFilters, queues them. A view finds its own
 * condition again by searching the criteria tree with its filter info. A menu may still be
 * building when a value arrives, so synchronising it is queued where possible. SetGridView and
 * SetFiltersBarSubItem belong before AddFilterByType, which hands the current criteria and menu to
 * the new view.
 */
#include "gui/BarMenuFilterManager.h"

#include "foundation/core/Exception.h"
#include "foundation/files/StreamIo.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/GridTableView.h"

namespace bcv {

namespace {

// Stands at the head of each filter's record, not once per stream; loading stops at the first
// record with another number.
constexpr qint32 FilterRecordVersion = 1;
// The colour of search matches in grid cells (red 255, green 210, blue 0).
const QColor SearchHighlightColor(255, 210, 0);

// The text a condition carries beside its value. Empty and null values, and values whose
// conversion raises, give an empty text, so a filter can still be set with them.
QString VariantDisplayText(const Variant &AValue)
{
    if (AValue.IsEmptyOrNull())
        return QString();
    try {
        return AValue.ToString();
    } catch (const Exception &) {
        return QString();
    }
}

/// One update of a filter, which is active afterwards.
class TCriteriaUpdate
{
public:
    // A null criteria is accepted and makes the whole bracket do nothing.
    explicit TCriteriaUpdate(TGridFilterCriteria *ACriteria) : FCriteria(ACriteria)
    {
        if (FCriteria)
            FCriteria->BeginUpdate();
    }
    // Runs on every way out of the scope, exceptions included, so BeginUpdate is matched. The
    // filter is activated before EndUpdate, so activation belongs to the same update as the
    // changes.
    ~TCriteriaUpdate()
    {
        if (FCriteria) {
            FCriteria->SetActive(true);
            FCriteria->EndUpdate();
        }
    }
    // A copy would call EndUpdate a second time for one BeginUpdate.
    TCriteriaUpdate(const TCriteriaUpdate &) = delete;
    TCriteriaUpdate &operator=(const TCriteriaUpdate &) = delete;

private:
    TGridFilterCriteria *FCriteria;
};

} // namespace

// ---- TBarMenuFilterView ---------------------------------------------------------------------------

TBarMenuFilterView::TBarMenuFilterView(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuView(ABarFilterManager, ABarSubItemRoot, QString(), ABarGroupIndex,
        TNotifyEvent(this, &TBarMenuFilterView::ButtonClick), nullptr, false),
      FBarFilterManager(ABarFilterManager),
      FFilterID(AFilterID),
      FFilterType(AFilterType),
      FGridColumn(AGridColumn),
      FGridFilterCriteria(AGridFilterCriteria)
{ }

TBarMenuFilterView::~TBarMenuFilterView() = default;

TBarMenuFilterViewClass TBarMenuFilterView::ViewClass()
{
    // One static object, so each call answers the same pointer and the class can be identified by
    // it.
    static const TBarMenuFilterViewClassInfo info(QStringLiteral("TBarMenuFilterView"), nullptr, nullptr);
    return &info;
}

void TBarMenuFilterView::ButtonClick(QObject *ASender)
{
    if (auto *button = qobject_cast<TBarButton *>(ASender))
        FilterButtonClick(button);
}

void TBarMenuFilterView::AddCounter(std::unique_ptr<TCounter> ACounter)
{
    FCounters.push_back(std::move(ACounter));
}

// The returned reference stays valid when more counters are added: the vector may move its
// pointers, but the counter itself stays where it was allocated.
TCounter &TBarMenuFilterView::AddCounter(
    TCounter::TCaptionBuilder ACaptionBuilder, TCounter::TThreadProcedure ACounterLauncher)
{
    auto counter = std::make_unique<TCounter>();
    counter->SetCaptionBuilder(std::move(ACaptionBuilder)).SetCounterLauncher(std::move(ACounterLauncher));
    TCounter &result = *counter;
    FCounters.push_back(std::move(counter));
    return result;
}

// Relies on PostDataToControl creating the all-items button before the value buttons. If link 0 is
// pressed, no value is set and the glyph is cleared; otherwise the check mark is painted. An empty
// menu is left as it is.
void TBarMenuFilterView::UpdateFilterMenuGlyph()
{
    if (!FMenuBarSubItem || FMenuBarSubItem->ItemLinks().Count() == 0)
        return;
    auto *first = qobject_cast<TBarButton *>(FMenuBarSubItem->ItemLinks().Item(0));
    if (first && first->Down())
        FMenuBarSubItem->SetGlyph(QPixmap());
    else
        TBarMenuManager::PaintCheckedGlyph(FMenuBarSubItem);
}

void TBarMenuFilterView::RemoveGridFilter()
{
    if (FFilterInfo && FGridFilterCriteria) {
        // The node is looked up before the update bracket opens, because closing a bracket
        // activates the filter; without a condition to remove, the filter is not touched.
        if (TGridFilterCriteriaNode *node
            = TBarMenuFilterManager::GetFilterByInfo(FGridFilterCriteria->Root(), FFilterInfo.get())) {
            TCriteriaUpdate update(FGridFilterCriteria);
            FGridFilterCriteria->FreeNode(node);
        }
    }
    // The info is dropped even if its node was already gone, for example after the criteria were
    // cleared as a whole.
    FFilterInfo.reset();
}

// A value that is no longer offered counts as a change, since the view then no longer stands for
// what was filtered before. When the button is found, nothing is notified from here.
void TBarMenuFilterView::SyncMenuToFilterValue()
{
    if (!UpdateMenuFromFilter())
        NotifyFilterChanged();
}

void TBarMenuFilterView::NotifyFilterChanged()
{
    for (const std::unique_ptr<TCounter> &counter : FCounters)
        counter->RunCounter();
    FBarFilterManager->FilterChanged(this);
}

bool TBarMenuFilterView::GetFilterDescription(QString &AText)
{
    AText.clear();
    if (!FRootBarSubItem)
        return false;
    // The root menu is shared by the filter views, so the view's own submenu is picked out by its
    // group index.
    TBarSubItem *subItem = TBarMenuManager::GetSubItemByChildrenGroupIndex(FRootBarSubItem, FMenuGroupIndex);
    if (!subItem)
        return false;
    const TBarItemLinks &links = subItem->ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
        auto *button = qobject_cast<TBarButton *>(links.Item(i));
        // The first pressed button other than all-items decides. With the caption Status and the
        // pressed button Open the text is <Status> = "Open".
        if (button && button->Down() && button->Tag() != FAllItemsBarButtonTag) {
            AText = Format(QStringLiteral("<%0:s> = \"%1:s\""),
                {UndoubleChar(subItem->Caption(), QLatin1Char('&')),
                    UndoubleChar(button->Caption(), QLatin1Char('&'))});
            return true;
        }
    }
    return false;
}

// The list must not be null, as its criteria are used at once. The operator matters only for a new
// condition: one found through FFilterInfo keeps its own and just gets the value. Without a filter
// info the lookup finds nothing, so a condition is added.
bool TBarMenuFilterView::ApplyGridFilterValue(
    TGridFilterCriteriaItemList *AFilterCriteriaItemList, TGridFilterOperatorKind AOperatorKind, const Variant &AValue)
{
    TCriteriaUpdate update(AFilterCriteriaItemList->Criteria());
    TGridFilterCriteriaNode *node = TBarMenuFilterManager::GetFilterByInfo(AFilterCriteriaItemList, FFilterInfo.get());
    if (node && !node->IsItemList()) {
        static_cast<TGridFilterCriteriaItem *>(node)->SetValue(AValue);
        return true;
    }
    AFilterCriteriaItemList->AddItem(FGridColumn, AOperatorKind, AValue, VariantDisplayText(AValue));
    return false;
}

void TBarMenuFilterView::SaveToStream(QIODevice &AStream)
{
    // The header takes 4 + 8 + 1 = 13 bytes. LoadFiltersFromStream reads these fields itself, in
    // this order and with these widths, before it calls LoadFromStream, so both sides must change
    // together.
    StreamWriteLE<qint32>(AStream, FilterRecordVersion);
    StreamWriteLE<qint64>(AStream, FFilterID);
    StreamWriteLE<quint8>(AStream, quint8(FFilterType));
}

void TBarMenuFilterView::PostDataToControl()
{
    if (!FRootBarSubItem)
        return;
    // The lists are checked before the old menu items are reset, so an exception raised here
    // leaves the present menu standing.
    CheckDataLists();
    TPostBracket bracket(this);
    ResetMenuItems();
    TControlData *data = ControlData();
    // Created pressed and ahead of the values: UpdateFilterMenuGlyph reads the first link as the
    // all-items button.
    FAllItemsMenuBarButton
        = TBarMenuManager::CreateBarButton(FMenuBarSubItem, data ? data->AllItemsText() : DefaultAllItemsText(),
            QString(), bsChecked, FMenuGroupIndex, true, FAllItemsBarButtonTag, FMenuClickEvent, -1, -1);
    // Without items the queued posts wait for a post that has them.
    if (!data || data->ItemList().Count() == 0)
        return;
    TBarMenuManager::CreateBarSeparator(FMenuBarSubItem);
    AddDataItems();
    // Comes after the value buttons, because a queued synchronisation has to find the button it
    // presses.
    RunDelayedPostToControlProcs();
}

bool TBarMenuFilterView::TryPostDataToControl()
{
    if (!TBarMenuView::TryPostDataToControl())
        return false;
    SyncMenuToFilterValue();
    return true;
}

void TBarMenuFilterView::Build()
{
    TBarMenuView::Build();
    // If the post can be queued, the synchronisation runs with the delayed posts. If not, Build
    // waits for the control and synchronises here, so it happens in both cases.
    TReferenceToProcedure sync = [this] { SyncMenuToFilterValue(); };
    if (!AddDelayedPostToControl(sync)) {
        WaitForControl();
        sync();
    }
}

// ---- TBarMenuFilterManager ------------------------------------------------------------------------

TBarMenuFilterManager::TBarMenuFilterManager(TStdWinSynchronizer *ASynchronizer) : TBarMenuManager(ASynchronizer) { }

// The handlers set on the bar manager, the menu, the button and the grid's columns all lead back
// to this object, so they are taken off before it goes. The targets are held by QPointer and may
// have been destroyed earlier, hence the checks.
TBarMenuFilterManager::~TBarMenuFilterManager()
{
    RestoreBarManagerHandlers();
    if (FFiltersBarSubItem)
        FFiltersBarSubItem->SetOnPopup(TNotifyEvent());
    if (FResetToDefaultsBarButton)
        FResetToDefaultsBarButton->SetOnClick(TNotifyEvent());
    if (FGridView)
        for (TGridColumn *column : std::as_const(FListGridColumnsSearch))
            FGridView->SetOnCustomDrawCell(column, nullptr);
    DisconnectGridView();
}

TControlView *TBarMenuFilterManager::Add(std::unique_ptr<TControlView> AControlView)
{
    // The cast must precede the move, which leaves AControlView empty. FFilterList holds plain
    // pointers; ownership goes to the inherited Add.
    auto *filterView = dynamic_cast<TBarMenuFilterView *>(AControlView.get());
    TControlView *view = TBarMenuManager::Add(std::move(AControlView));
    if (filterView)
        FFilterList.append(filterView);
    return view;
}

void TBarMenuFilterManager::DisconnectGridView()
{
    for (const QMetaObject::Connection &connection : std::as_const(FGridViewConnections))
        QObject::disconnect(connection);
    FGridViewConnections.clear();
}

// The old view's connections are cut first, so only one grid reports to this manager. With null
// the criteria become null as well: SearchGrid then answers false and the resets raise.
void TBarMenuFilterManager::SetGridView(TGridTableView *AGridView)
{
    DisconnectGridView();
    FGridView = AGridView;
    FGridFilterCriteria = AGridView ? &AGridView->Filter() : nullptr;
    if (!AGridView)
        return;
    // The connections have the grid view as their context, not the manager, so they do not end
    // with the manager by themselves. The stored handles let DisconnectGridView end them.
    auto changed = [this] { GridViewChanged(); };
    FGridViewConnections = {
        QObject::connect(AGridView, &TGridTableView::ColumnSizeChanged, AGridView, changed),
        QObject::connect(AGridView, &TGridTableView::ColumnPosChanged, AGridView, changed),
        QObject::connect(AGridView, &TGridTableView::SortingChanged, AGridView, changed),
        QObject::connect(AGridView, &TGridTableView::GroupingChanged, AGridView, changed),
        QObject::connect(&AGridView->Filter(), &TGridFilterCriteria::Changed, AGridView, changed),
    };
}

// Puts back the handlers found by SetFiltersBarSubItem, unless the bar manager is already gone.
// The fields are cleared in any case, so a second call does nothing.
void TBarMenuFilterManager::RestoreBarManagerHandlers()
{
    if (FResetHandlersBarManager) {
        FResetHandlersBarManager->SetOnBarBeforeReset(FDoBarBeforeReset);
        FResetHandlersBarManager->SetOnBarAfterReset(FDoBarAfterReset);
    }
    FResetHandlersBarManager = nullptr;
    FDoBarBeforeReset = nullptr;
    FDoBarAfterReset = nullptr;
}

void TBarMenuFilterManager::SetFiltersBarSubItem(TBarSubItem *AFiltersBarSubItem)
{
    if (FFiltersBarSubItem == AFiltersBarSubItem)
        return;
    // Must run before the handlers are read below. If the new menu has the same bar manager, its
    // current handlers are the lambdas set here; saved as the earlier ones, they would call
    // themselves without end.
    RestoreBarManagerHandlers();
    if (FFiltersBarSubItem)
        FFiltersBarSubItem->SetOnPopup(TNotifyEvent());
    FFiltersBarSubItem = AFiltersBarSubItem;
    if (!AFiltersBarSubItem)
        return;
    TBarManager *barManager = AFiltersBarSubItem->BarManager();
    FResetHandlersBarManager = barManager;
    FDoBarBeforeReset = barManager->OnBarBeforeReset();
    FDoBarAfterReset = barManager->OnBarAfterReset();
    barManager->SetOnBarBeforeReset([this](TBarManager *ASender, TBar *ABar) {
        if (FDoBarBeforeReset)
            FDoBarBeforeReset(ASender, ABar);
    });
    barManager->SetOnBarAfterReset([this](TBarManager *ASender, TBar *ABar) {
        // The menus are put back first, so the earlier handler already sees the filters bar
        // complete.
        BarAfterReset(ABar);
        if (FDoBarAfterReset)
            FDoBarAfterReset(ASender, ABar);
    });
    barManager->BeginUpdate();
    try {
        ClearAllSubItems(AFiltersBarSubItem);
        FResetToDefaultsBarButton = CreateBarButton(AFiltersBarSubItem, QStringLiteral("Reset to defaults"), QString(),
            bsDefault, 0, false, 0, TNotifyEvent(this, &TBarMenuFilterManager::ResetToDefaultsClick), -1, -1);
        FFiltersBarSeparator = CreateBarSeparator(AFiltersBarSubItem);
        AFiltersBarSubItem->SetOnPopup(TNotifyEvent(this, &TBarMenuFilterManager::FiltersMenuPopup));
    } catch (...) {
        barManager->EndUpdate();
        throw;
    }
    barManager->EndUpdate();
}

// Resets of other bars are ignored. Items still linked are not inserted twice. The button goes to
// position 0 and the separator right behind it, at 1, before the visible views restore their
// menus.
void TBarMenuFilterManager::BarAfterReset(TBar *ABar)
{
    if (!ABar || ABar != FFiltersBar || !FFiltersBarSubItem)
        return;
    TBarItemLinks &links = FFiltersBarSubItem->ItemLinks();
    if (FResetToDefaultsBarButton && !links.Contains(FResetToDefaultsBarButton))
        links.Insert(0, FResetToDefaultsBarButton);
    if (FFiltersBarSeparator && !links.Contains(FFiltersBarSeparator))
        links.Insert(links.IndexOf(FResetToDefaultsBarButton) + 1, FFiltersBarSeparator);
    for (TBarMenuFilterView *view : std::as_const(FFilterList))
        if (!view->IsHidden())
            view->RestoreBarItem();
}

void TBarMenuFilterManager::ResetToDefaultsClick(QObject *)
{
    ResetFiltersToDefaults();
}

void TBarMenuFilterManager::FiltersMenuPopup(QObject *)
{
    if (!FResetToDefaultsBarButton)
        return;
    // Conditions in the grid's filter count even when each view has its default, since a search or
    // a condition set in the grid itself is also cleared by the reset.
    bool canReset = FGridFilterCriteria && FGridFilterCriteria->HasItemLinks();
    for (TBarMenuFilterView *view : std::as_const(FFilterList))
        if (!view->IsHidden() && !view->IsDefault())
            canReset = true;
    FResetToDefaultsBarButton->SetEnabled(canReset);
}

TBarMenuFilterView *TBarMenuFilterManager::AddFilterByType(
    qint64 AFilterID, TBarMenuFilterViewType AFilterType, TGridColumn *AGridColumn, int AGroupIndex)
{
    // The view receives the criteria and root menu as they are now; a later SetGridView or
    // SetFiltersBarSubItem does not pass new ones to existing views.
    const int group = AGroupIndex == -1 ? LastBarButtonsGroupIndex() : AGroupIndex;
    TBarMenuFilterViewClass cls = TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(AFilterType);
    return Add(cls->Create(AFilterID, AFilterType, this, FFiltersBarSubItem, group, AGridColumn, FGridFilterCriteria));
}

TBarMenuFilterView *TBarMenuFilterManager::FindVisibleFilter(qint64 AFilterID) const
{
    // ID 0 marks hidden views, and several of them may exist, so it identifies none.
    if (AFilterID == 0)
        return nullptr;
    for (TBarMenuFilterView *view : FFilterList)
        if (!view->IsHidden() && view->FilterID() == AFilterID)
            return view;
    return nullptr;
}

TBarMenuFilterView *TBarMenuFilterManager::GetFilterByID(qint32 AFilterID) const
{
    return FindVisibleFilter(qint64(AFilterID));
}

// Searches depth first and answers the first match. A node is tested before its children, so a
// list recognised as a whole is returned itself, not one of its members; the OR list of SearchGrid
// is looked up this way. A null list or info gives none.
TGridFilterCriteriaNode *TBarMenuFilterManager::GetFilterByInfo(
    TGridFilterCriteriaItemList *AFilterCriteriaItemList, const TGridColumnFilterInfoBase *AFilterInfo)
{
    if (!AFilterCriteriaItemList || !AFilterInfo)
        return nullptr;
    for (int i = 0; i < AFilterCriteriaItemList->Count(); ++i) {
        TGridFilterCriteriaNode *node = AFilterCriteriaItemList->Items(i);
        if (AFilterInfo->IsEqual(node))
            return node;
        if (node->IsItemList())
            if (TGridFilterCriteriaNode *found
                = GetFilterByInfo(static_cast<TGridFilterCriteriaItemList *>(node), AFilterInfo))
                return found;
    }
    return nullptr;
}

void TBarMenuFilterManager::GetFilterCountAndDescription(
    int &ACount, QString &ADescription, bool AWithFiltersCount) const
{
    ACount = 0;
    ADescription.clear();
    // Only views that give a description are counted, so the number fits the text. Two set filters
    // may give: 2 filters: <Status> = "Open" and <Kind> = "Order".
    for (TBarMenuFilterView *view : FFilterList) {
        QString text;
        if (view->IsHidden() || !view->GetFilterDescription(text))
            continue;
        ++ACount;
        ADescription = JoinWithSeparator(ADescription, text, QStringLiteral(" and "));
    }
    if (AWithFiltersCount && ACount > 0)
        ADescription = QString::number(ACount)
            + (ACount == 1 ? QStringLiteral(" filter: ") : QStringLiteral(" filters: ")) + ADescription;
}

void TBarMenuFilterManager::RaiseIfNoCriteria() const
{
    if (!FGridFilterCriteria)
        throw Exception(QStringLiteral("Filters controls not initialized. Set property Grid or Frame."));
}

void TBarMenuFilterManager::ResetFilters()
{
    RaiseIfNoCriteria();
    BeginLoadingFilters();
    try {
        // Goes through a copy of the list, so the loop stays valid if a reset leads to views being
        // added.
        for (TBarMenuFilterView *view : QVector<TBarMenuFilterView *>(FFilterList))
            if (!view->IsHidden() && view->IsSet())
                view->Reset();
    } catch (...) {
        // The failing path must lower the lock count as well, or handlers would stay queued for
        // good.
        EndLoadingFilters(false);
        throw;
    }
    EndLoadingFilters(false);
    // Removes what belongs to no view, such as the search condition. It can come last because no
    // view is meant to keep a condition here.
    FGridFilterCriteria->Clear();
}

void TBarMenuFilterManager::ResetFiltersToDefaults()
{
    RaiseIfNoCriteria();
    // Cleared before the views take their defaults, the reverse of ResetFilters: a default value
    // may put its own condition into the filter, and clearing afterwards would remove it.
    FGridFilterCriteria->Clear();
    BeginLoadingFilters();
    try {
        for (TBarMenuFilterView *view : QVector<TBarMenuFilterView *>(FFilterList))
            if (!view->IsHidden() && !view->IsDefault())
                view->ResetToDefaults();
    } catch (...) {
        EndLoadingFilters(false);
        throw;
    }
    EndLoadingFilters(false);
}

// A manager without visible views answers true.
bool TBarMenuFilterManager::HasAllDefaultFilters() const
{
    for (TBarMenuFilterView *view : FFilterList)
        if (!view->IsHidden() && !view->IsDefault())
            return false;
    return true;
}

void TBarMenuFilterManager::DeleteGridColumnFilters()
{
    for (TBarMenuFilterView *view : std::as_const(FFilterList)) {
        if (!view->IsHidden() && view->GridColumn()) {
            // Store must come before Reset, which gives up the value that RestoreGridColumnFilters
            // brings back later.
            view->Store();
            view->Reset();
        }
    }
}

void TBarMenuFilterManager::RestoreGridColumnFilters()
{
    if (IsParentFormDestroying())
        return;
    for (TBarMenuFilterView *view : std::as_const(FFilterList))
        if (!view->IsHidden() && view->GridColumn())
            view->Restore();
}

void TBarMenuFilterManager::UpdateMenuGlyphs()
{
    for (TBarMenuFilterView *view : std::as_const(FFilterList))
        if (!view->IsHidden())
            view->UpdateFilterMenuGlyph();
}

void TBarMenuFilterManager::AddSearchGridColumn(TGridColumn *AGridColumn)
{
    if (FListGridColumnsSearch.contains(AGridColumn))
        throw Exception(QStringLiteral("Grid column \"") + AGridColumn->Caption + QStringLiteral("\" already added."));
    FListGridColumnsSearch.append(AGridColumn);
}

bool TBarMenuFilterManager::SearchGrid(const QString &AText)
{
    if (FGridLockSearch || AText == FGridTextSearch || FListGridColumnsSearch.isEmpty() || !FGridFilterCriteria)
        return false;
    FGridLockSearch = true;
    // Declared before the update bracket and therefore destroyed after it: when EndUpdate reports
    // the change, the lock is still set and a search started from there is refused.
    struct TUnlock {
        bool &Lock;
        ~TUnlock() { Lock = false; }
    } unlock {FGridLockSearch};
    const std::shared_ptr<IAutoHourglass> hourglass = TVdcMainForm::AutoHourglass();
    TCriteriaUpdate update(FGridFilterCriteria);
    // Set before the columns are handled, since HighlightCell reads the text from this field when
    // a cell is drawn.
    FGridTextSearch = AText;
    if (FFilterInfoSearch) {
        if (TGridFilterCriteriaNode *node = GetFilterByInfo(FGridFilterCriteria->Root(), FFilterInfoSearch.get()))
            FGridFilterCriteria->FreeNode(node);
        FFilterInfoSearch.reset();
    }
    // An empty text only takes the previous search out of the filter and answers false. Draw
    // handlers left on the columns do nothing, as HighlightCell skips an empty text.
    if (AText.isEmpty())
        return false;
    TGridFilterCriteriaItemList *list = FGridFilterCriteria->Root()->AddItemList(fboOr);
    FGridFilterCriteria->SetIgnoreCase(true);
    FFilterInfoSearch = std::make_unique<TGridColumnFilterInfoList>(fboOr);
    // The percent signs let LIKE match anywhere in the cell: a search for abc uses %abc%.
    const Variant value(QStringLiteral("%") + AText + QStringLiteral("%"));
    for (TGridColumn *column : std::as_const(FListGridColumnsSearch)) {
        if (!column->Visible) {
            if (FGridView)
                FGridView->SetOnCustomDrawCell(column, nullptr);
            continue;
        }
        list->AddItem(column, foLike, value, QStringLiteral("\"") + AText + QStringLiteral("\""));
        // The info gets the same column, value and operator as the condition, item by item, so
        // that the next search can recognise this list and free it.
        FFilterInfoSearch->AddItemInfo(std::make_unique<TGridColumnFilterInfoItem>(column, value, foLike));
        if (FGridView)
            FGridView->SetOnCustomDrawCell(
                column, [this](TGridColumn *, TGridCellDrawInfo &AInfo) { HighlightCell(AInfo); });
    }
    return true;
}

// Marks the first occurrence in the cell, ignoring case like the filter. Searching DER in "Order
// 12" gives start 2 and length 3. A text of blanks alone marks nothing.
void TBarMenuFilterManager::HighlightCell(TGridCellDrawInfo &AInfo) const
{
    if (Trim(FGridTextSearch).isEmpty() || !AInfo.IsTextEditor)
        return;
    const qsizetype position = AInfo.Text.indexOf(FGridTextSearch, 0, Qt::CaseInsensitive);
    if (position < 0)
        return;
    AInfo.SelStart = int(position);
    AInfo.SelLength = int(FGridTextSearch.size());
    AInfo.SelectionColor = SearchHighlightColor;
}

void TBarMenuFilterManager::BeginLoadingFilters()
{
    // Only the outermost call starts with an empty queue; a nested one must keep the handlers
    // already waiting.
    if (FBatchFilterChangeLockCount == 0)
        FBatchFilterChangedEvents.clear();
    ++FBatchFilterChangeLockCount;
}

void TBarMenuFilterManager::EndLoadingFilters(bool AForceFireUpdateAllControls)
{
    // After two Begin calls the first End lowers the count from 2 to 1 and returns, and the second
    // reaches 0 and goes on. An End without a Begin is ignored, so the count never becomes
    // negative.
    if (FBatchFilterChangeLockCount == 0 || --FBatchFilterChangeLockCount > 0)
        return;
    if (FBatchFilterChangedEvents.isEmpty()) {
        if (AForceFireUpdateAllControls)
            FireUpdateAllControls();
        return;
    }
    // Copied and cleared before anything runs, because a handler may itself open a new loading
    // bracket and queue into the same list. If the owner is not ready, the waiting handlers are
    // dropped.
    const QVector<TBarFilterChangedEvent> events = FBatchFilterChangedEvents;
    FBatchFilterChangedEvents.clear();
    if (!IsOwnerReady())
        return;
    for (const TBarFilterChangedEvent &event : events)
        event();
    FireUpdateAllControls();
}

void TBarMenuFilterManager::SetOnFilterChangeReload(const TProcedureOfObject &AHandler)
{
    SetOnFilterChangeReload(TBarFilterChangedEvent([AHandler] {
        if (AHandler)
            AHandler();
    }));
}

void TBarMenuFilterManager::CallOrQueue(const TBarFilterChangedEvent &AEvent)
{
    if (FBatchFilterChangeLockCount > 0) {
        // Equality is that of the counted function's handle. If five views sharing one reload
        // handler change during loading, the handler is queued once and runs once.
        if (!FBatchFilterChangedEvents.contains(AEvent))
            FBatchFilterChangedEvents.append(AEvent);
        return;
    }
    AEvent();
}

void TBarMenuFilterManager::FilterChanged(TBarMenuFilterView *AView)
{
    // While the owner is still loading, that load is aborted first, as it works with the old
    // filter value. Without an abort handler, or if the owner is still not ready afterwards, the
    // change is not reported.
    if (HasOwnerReady() && !IsOwnerReady()) {
        if (!OnOwnerAbortLoading())
            return;
        OnOwnerAbortLoading()();
        if (!IsOwnerReady())
            return;
    }
    // The view's own handler comes before the common reload, so what it prepares is in place when
    // data is read again. Both keep this order in the queue.
    if (AView->OnFilterChange())
        CallOrQueue(AView->OnFilterChange());
    if (AView->ReloadOnFilterChange() && FOnFilterChangeReload)
        CallOrQueue(FOnFilterChangeReload);
    // Inside a loading bracket EndLoadingFilters does this once for all changes.
    if (FBatchFilterChangeLockCount == 0)
        FireUpdateAllControls();
}

void TBarMenuFilterManager::SaveFiltersToStream(std::unique_ptr<QBuffer> &AStream)
{
    AStream.reset();
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    // Collected first because the count stands in front of the records and must cover exactly the
    // views written; hidden ones are left out.
    QVector<TBarMenuFilterView *> visible;
    for (TBarMenuFilterView *view : std::as_const(FFilterList))
        if (!view->IsHidden())
            visible.append(view);
    StreamWriteLE<qint32>(*stream, qint32(visible.size()));
    for (TBarMenuFilterView *view : std::as_const(visible))
        view->SaveToStream(*stream);
    // Handed over only when complete. As AStream was emptied at the start, an exception on the way
    // leaves the caller with none, not with half a stream.
    AStream = std::move(stream);
}

void TBarMenuFilterManager::LoadFiltersFromStream(QIODevice *AStream)
{
    if (!AStream)
        return;
    AStream->seek(0);
    // A count of zero or less reads no records.
    const qint32 count = StreamReadLE<qint32>(*AStream);
    for (qint32 i = 0; i < count; ++i) {
        // A stream that ends after a whole record (its count says more) keeps what was read.
        if (AStream->atEnd())
            break;
        // Records carry no length, so one with an unknown layout cannot be skipped to reach the
        // next.
        if (StreamReadLE<qint32>(*AStream) != FilterRecordVersion)
            break;
        const qint64 filterID = StreamReadLE<qint64>(*AStream);
        const auto filterType = TBarMenuFilterViewType(StreamReadLE<quint8>(*AStream));
        TBarMenuFilterView *view = FindVisibleFilter(filterID);
        if (!view) {
            // The grid no longer has this filter: its value is read and dropped, and reading goes on.
            TBarMenuFilterViewClass cls = TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(filterType);
            // Only a view of the right type knows how many bytes its value takes. This one gets no
            // menu, column or criteria, never joins the filter list, and is destroyed at the end
            // of this pass.
            std::unique_ptr<TBarMenuFilterView> temporary
                = cls->Create(filterID, filterType, this, nullptr, -1, nullptr, nullptr);
            temporary->LoadFromStream(*AStream);
            continue;
        }
        view->LoadFromStream(*AStream);
        // The value is already loaded; only pressing its button has to wait for the menu, in the
        // same way as in Build.
        const TReferenceToProcedure sync = [view] { view->SyncMenuToFilterValue(); };
        if (!view->AddDelayedPostToControl(sync)) {
            view->WaitForControl();
            sync();
        }
    }
}

TGridFilterCriteriaItem *TBarMenuFilterManager::AddFilterGridColumn(TGridFilterCriteria *AFilter,
    TGridFilterCriteriaItemList *AFilterList, TGridColumn *AColumn, TGridFilterOperatorKind AOperatorKind,
    const Variant &AValue)
{
    TCriteriaUpdate update(AFilter);
    // LIKE conditions are not merged, so a column may have several. For other operators only the
    // list's own items are compared, not nested lists, and the item found keeps its operator: an
    // existing condition on the column with value 5 simply gets the new value 7.
    if (AOperatorKind != foLike) {
        for (int i = 0; i < AFilterList->Count(); ++i) {
            TGridFilterCriteriaNode *node = AFilterList->Items(i);
            if (node->IsItemList())
                continue;
            auto *item = static_cast<TGridFilterCriteriaItem *>(node);
            if (item->ItemLink() == AColumn) {
                item->SetValue(AValue);
                return item;
            }
        }
    }
    AFilterList->AddItem(AColumn, AOperatorKind, AValue, VariantDisplayText(AValue));
    // None tells the caller that a condition was added, not that adding failed.
    return nullptr;
}

void TBarMenuFilterManager::DeleteFilterGridColumn(TGridFilterCriteria *AFilter, TGridColumn *AColumn)
{
    if (AFilter)
        AFilter->RemoveItemsByItemLink(AColumn);
}

} // namespace bcv
