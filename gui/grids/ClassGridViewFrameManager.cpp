/*
 * Keeps the tabs of a page control in step with their frames, ribbon bars, captions and an
 * optional tree. Both tab clicks and tree clicks end in PageControlChanged, which records the new
 * page and lets UpdateFrames load its frame and switch the bars. FPageControlActivePage is the
 * shared notion of the active tab, and each behaviour compares its own tab with it. The first
 * UpdateAllControls makes a full pass; until then a page change only records the page and moves
 * the focus. Counts arrive separately through ApplyCount, which rewrites the caption, the tab
 * width and the tree node.
 */
#include "gui/grids/ClassGridViewFrameManager.h"

#include "foundation/core/Exception.h"
#include "foundation/text/Format.h"
#include "gui/RedrawLock.h"
#include "gui/VdcActionView.h"
#include "gui/VdcDpiManager.h"
#include "gui/grids/FrameGridView.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Hourglass.h"

#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace bcv {

namespace {

/// Runs AWork with AFlag set, clearing it also when AWork raises.
template<class F> void WithFlag(bool &AFlag, F &&AWork)
{
    // The flag is plain, not a counter: when AWork returns it is false, whatever it was before the
    // call.
    AFlag = true;
    try {
        AWork();
    } catch (...) {
        AFlag = false;
        throw;
    }
    AFlag = false;
}

// A link counts only if it is visible itself and its item exists and is set to ivAlways, so a
// visible link to a hidden item does not count.
bool IsItemActuallyVisible(const TBarItemLink &ALink)
{
    return ALink.Visible && ALink.Item && ALink.Item->Visible() == ivAlways;
}

int CountVisibleItemLinks(const TBar *ABar)
{
    int count = 0;
    for (const TBarItemLink &link : ABar->ItemLinks().Links())
        count += IsItemActuallyVisible(link) ? 1 : 0;
    return count;
}

} // namespace

// ---- TFrameBehavior -------------------------------------------------------------------------------

TGridViewFrameManager::TFrameBehavior::TFrameBehavior(TGridViewFrameManager *AFrameManager, QWidget *AForm,
    QTabWidget *APageControl, TfraBase *ABaseFrame, QWidget *AFrameTab, TBarManager *ABarManager)
    : Form(AForm), BarManager(ABarManager), PageControl(APageControl), TabSheet(AFrameTab), FrameManager(AFrameManager)
{
    // The guards become null when the tab or grid is deleted, which lets the manager's destructor
    // tell what it may still touch; the plain pointers cannot tell.
    FTabGuard = AFrameTab;
    // A grid goes to GridViewFrame and any other frame to BaseFrame, so at most one of them is set
    // here. With a null frame both stay null and Frame() returns null.
    if (auto *grid = qobject_cast<TfraGridViewFrame *>(ABaseFrame)) {
        GridViewFrame = grid;
        FGridGuard = grid;
        grid->SetOnChangedRecordCount([this](TfraGridViewFrame *) { OnGridRecordCountChanged(); });
    } else {
        BaseFrame = ABaseFrame;
    }
    // The filter is the manager, since a behaviour is no QObject; its eventFilter finds the
    // behaviour again by TabSheet.
    if (TabSheet)
        TabSheet->installEventFilter(FrameManager);
}

TfraBase *TGridViewFrameManager::TFrameBehavior::Frame() const
{
    return GridViewFrame ? static_cast<TfraBase *>(GridViewFrame) : BaseFrame;
}

// Compares with the manager's recorded page, not with the tab widget's current one. During a page
// change the two differ until PageControlChanged accepts the new page. A behaviour without a tab
// is not active, even when no page is recorded.
bool TGridViewFrameManager::TFrameBehavior::IsActive() const
{
    return TabSheet && TabSheet == FrameManager->FPageControlActivePage;
}

// The tab's own rule wins over the entity filter: after SetAlwaysVisible the tab stays wanted even
// while the filter is unset. With neither a rule nor a filter the tab is wanted.
bool TGridViewFrameManager::TFrameBehavior::IsTabWanted() const
{
    if (FrameShower)
        return FrameShower();
    if (FrameManager->FEntityFilter)
        return FrameManager->FEntityFilter->IsSet();
    return true;
}

bool TGridViewFrameManager::TFrameBehavior::IsShown() const
{
    const TfraBase *frame = Frame();
    return (!frame || frame->IsFrameActuallyVisible()) && IsTabWanted();
}

// Tells UpdateFrames that a bar still reflects an earlier page, for example the bar of the tab
// just left, which is visible though its tab is no longer active.
bool TGridViewFrameManager::TFrameBehavior::IsBarOutOfStep() const
{
    return FrameBar && FrameBar->Visible() != IsActive();
}

bool TGridViewFrameManager::TFrameBehavior::IsInactiveVisibleTab() const
{
    if (!TabSheet || IsActive())
        return false;
    const int index = PageControl->indexOf(TabSheet);
    return index >= 0 && PageControl->isTabVisible(index);
}

// True only for the active tab, with a reloader, a set or absent entity filter, and a frame
// neither loaded nor loading. A tab with a reloader but no frame has no loaded state, so it needs
// loading on each pass while active.
bool TGridViewFrameManager::TFrameBehavior::NeedsLoading() const
{
    const TfraBase *frame = Frame();
    if (!FrameReloader || (frame && (frame->IsFrameLoaded() || frame->LoadingInProgress())))
        return false;
    return !FrameManager->IsEntityFilterUnset() && IsActive();
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::AddCaptionBuilder(
    const QString &ACaptionFormat)
{
    // The format is copied into the lambda because the lambda outlives the argument. With "Rows
    // (%d)" and a count of 3 the caption becomes "Rows (3)".
    CaptionBuilder = [ACaptionFormat](int ACount, QString &ACaption) { ACaption = Format(ACaptionFormat, {ACount}); };
    return *this;
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::AddCaptionBuilder(
    TCaptionBuilder ACaptionBuilder)
{
    CaptionBuilder = std::move(ACaptionBuilder);
    return *this;
}

// Common end of all count sources: the grid's own row count, a TCounter and a launcher's receiver.
// Without a caption builder or a tab the count is ignored.
void TGridViewFrameManager::TFrameBehavior::ApplyCount(int ACount)
{
    if (!CaptionBuilder || !TabSheet)
        return;
    QString caption;
    CaptionBuilder(ACount, caption);
    // The tab text must be set before the two calls below, because FitTabWidth measures it and
    // UpdateTreeNodeText copies it. A page that is not in the control has index -1 and gets no
    // text.
    const int index = PageControl->indexOf(TabSheet);
    if (index >= 0)
        PageControl->setTabText(index, caption);
    FrameManager->FitTabWidth();
    FrameManager->UpdateTreeNodeText(TabSheet);
}

void TGridViewFrameManager::TFrameBehavior::OnGridRecordCountChanged()
{
    ApplyCount(GridViewFrame->GetDataRowCount());
}

TCounter::TCaptionBuilder TGridViewFrameManager::TFrameBehavior::GetFilterCounterCaptionBuilder()
{
    // A count that arrives after the behaviour went is dropped.
    return [this, alive = std::weak_ptr<int>(FAlive)](int ACount) {
        if (alive.lock())
            ApplyCount(ACount);
    };
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::AddCounter(TCounter *ACounter)
{
    // The counter reports into this behaviour, while its launcher is also kept here so that Reload
    // and RunCounter can start it.
    ACounter->SetCaptionBuilder(GetFilterCounterCaptionBuilder());
    CounterLauncher = ACounter->CounterLauncher();
    return *this;
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::AddCounterLauncher(
    TCounter::TThreadProcedure ACounterLauncher)
{
    if (GridViewFrame)
        CounterLauncher = std::move(ACounterLauncher);
    return *this;
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::AddCounterLauncher(
    const TDBCCounterLauncher &ADBCCounterLauncher)
{
    // Wraps the launcher as a plain procedure, so both kinds are started alike. The receiver holds
    // only a weak reference to FAlive, so a late value does not touch a destroyed behaviour. An
    // empty or null value shows as 0, and a value of 12 shows as 12.
    return AddCounterLauncher(TCounter::TThreadProcedure([this, ADBCCounterLauncher] {
        ADBCCounterLauncher([this, alive = std::weak_ptr<int>(FAlive)](const Variant &AValue) {
            if (alive.lock())
                ApplyCount(AValue.IsEmptyOrNull() ? 0 : AValue.ToInt32());
        });
    }));
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::RunCounter()
{
    if (CounterLauncher)
        CounterLauncher();
    return *this;
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::AddBar(
    TBar *AFrameBar, const QString &ABarCategoryName)
{
    const int index
        = BarManager && !ABarCategoryName.isEmpty() ? int(BarManager->Categories().indexOf(ABarCategoryName)) : -1;
    return AddBar(AFrameBar, index);
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::AddBar(
    TBar *AFrameBar, int ABarCategoryIndex)
{
    if (!BarManager)
        return *this;
    FrameBar = AFrameBar;
    FrameBarCategoryIndex = ABarCategoryIndex;
    // The bar starts hidden, even for the active tab, until UpdateFrames calls
    // UpdateBarVisibility.
    ShowBar(false);
    return *this;
}

void TGridViewFrameManager::TFrameBehavior::ShowBar(bool AShow)
{
    if (!BarManager || !FrameBar)
        return;
    // An active tab is not enough: a bar whose links are all hidden, or lead to hidden items,
    // stays hidden rather than showing empty. The category, if there is one, follows the same
    // result.
    const bool visible = AShow && CountVisibleItemLinks(FrameBar) > 0;
    FrameBar->SetVisible(visible);
    if (FrameBarCategoryIndex != -1)
        BarManager->SetCategoryVisible(FrameBarCategoryIndex, visible);
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::SetVisible(TFrameShower AFrameShower)
{
    FrameShower = std::move(AFrameShower);
    return *this;
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::SetAlwaysVisible()
{
    return SetVisible([] { return true; });
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::SetAlwaysInvisible()
{
    return SetVisible([] { return false; });
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::TFrameBehavior::AutoHidePanelControl(
    QWidget *, QWidget *, const QString &)
{
    return *this;
}

// Does nothing for an inactive tab. An active frame that is already loaded only refreshes its
// controls; otherwise the reloader runs, unless a load is under way, the entity filter is unset or
// there is no reloader.
void TGridViewFrameManager::TFrameBehavior::LoadIfActive()
{
    if (!IsActive())
        return;
    TfraBase *frame = Frame();
    if (frame && frame->IsFrameLoaded()) {
        frame->FireUpdateAllControls();
        return;
    }
    if ((frame && frame->LoadingInProgress()) || FrameManager->IsEntityFilterUnset() || !FrameReloader)
        return;
    // The cursor is shown only around the reloader and is hidden on both ways out, so the calls
    // stay paired when loading raises.
    ShowHourglassCursor();
    try {
        FrameReloader();
    } catch (...) {
        HideHourglassCursor();
        throw;
    }
    HideHourglassCursor();
}

// ---- TGridViewFrameManager ------------------------------------------------------------------------

TGridViewFrameManager::TGridViewFrameManager(QWidget *AForm, TStdWinSynchronizer *ASynchronizer,
    QTabWidget *APageControl, QWidget *APageControlLayoutItem, QWidget *APageControlActivePage,
    TBarManager *ABarManager, QTreeWidget *ATreeView)
    : FForm(AForm),
      FSynchronizer(ASynchronizer),
      FBarManager(ABarManager),
      FTreeView(ATreeView),
      FPageControl(APageControl),
      FPageControlLayoutItem(APageControlLayoutItem),
      FPageControlActivePage(APageControlActivePage)
{
    // The base width for later DPI changes, taken before any scaling is applied here.
    FTreeViewWidth = ATreeView ? ATreeView->width() : 150;
    // The page is selected before currentChanged is connected, so this first selection does not
    // run PageControlChanged on a half-built manager.
    if (APageControlActivePage)
        FPageControl->setCurrentWidget(APageControlActivePage);
    connect(FPageControl, &QTabWidget::currentChanged, this, &TGridViewFrameManager::PageControlChanged);
    // Without a bar manager there is no action manager either, so ActionManager() returns null and
    // UpdateFrames skips the bar updates.
    if (ABarManager) {
        FActionManager = std::make_unique<TVdcActionManager>(AForm);
        FActionManager->AddBarManager(ABarManager);
    }
    if (ATreeView) {
        ATreeView->setSelectionMode(QAbstractItemView::SingleSelection);
        ATreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
        ATreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ATreeView->setHeaderHidden(true);
        ATreeView->setFocusPolicy(Qt::ClickFocus);
        FPageControl->setAutoFillBackground(true);
        // With the tab bar hidden, FitTabWidth also returns at once.
        FPageControl->tabBar()->hide();
    }
    SubscribeDpiChanged(true, TDpiChangedHandler(this, &TGridViewFrameManager::OnDpiChangeEventHandler));
}

TGridViewFrameManager::~TGridViewFrameManager()
{
    // Names the same object and method as the subscription in the constructor, so that no DPI
    // change reaches a destroyed manager.
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TGridViewFrameManager::OnDpiChangeEventHandler));
    if (FTreeView)
        FTreeView->disconnect(this);
    if (FPageControl)
        FPageControl->disconnect(this);
    // The bar manager is taken out of the action manager while both still exist; the guarded
    // pointer is null if the bar manager went first.
    if (FActionManager && FBarManager)
        FActionManager->DeleteBarManager(FBarManager);
    FActionManager.reset();
    // Frames and tabs that went before the manager are left alone.
    for (const auto &behavior : FFrameBehaviors) {
        // The grid's callback captured the behaviour's address, so it must be emptied before the
        // behaviours are destroyed below.
        if (behavior->FGridGuard)
            behavior->FGridGuard->SetOnChangedRecordCount({});
        if (behavior->FTabGuard)
            behavior->FTabGuard->removeEventFilter(this);
    }
    FFrameBehaviors.clear();
}

void TGridViewFrameManager::SetEntityFilter(TBarMenuFilterView_ID *AEntityFilter)
{
    FEntityFilter = AEntityFilter;
    if (!AEntityFilter)
        return;
    AEntityFilter->SetOnFilterChange(TBarMenuFilterView::TBarFilterChangedEvent([this] { Reload(); }));
    AEntityFilter->SetReloadOnFilterChange(false);
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::AddBehavior(
    TfraBase *ABaseFrame, TfraBase *ABehaviorFrame, QWidget *AFrameTab)
{
    // Each behaviour has its own allocation, so the returned reference and the addresses captured
    // in callbacks stay valid when the vector grows.
    FFrameBehaviors.push_back(
        std::make_unique<TFrameBehavior>(this, FForm, FPageControl, ABehaviorFrame, AFrameTab, FBarManager));
    TFrameBehavior &behavior = *FFrameBehaviors.back();
    // Loading goes through ABaseFrame even when the behaviour's own frame is a grid inside it. A
    // tab added without a frame gets no reloader here and is managed only for caption, bar and
    // visibility.
    if (ABaseFrame) {
        SetFrameOwners(ABaseFrame, AFrameTab);
        behavior.FrameReloader = [ABaseFrame] { ABaseFrame->Reload(); };
    }
    return behavior;
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::Add(TfraBase *ABaseFrame, QWidget *AFrameTab)
{
    return AddBehavior(ABaseFrame, ABaseFrame, AFrameTab);
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::Add(
    TfraBase *ABaseFrame, TfraGridViewFrame *AGridViewFrame, QWidget *AFrameTab)
{
    return AddBehavior(ABaseFrame, AGridViewFrame, AFrameTab);
}

TGridViewFrameManager::TFrameBehavior &TGridViewFrameManager::Add(QWidget *AFrameTab)
{
    return AddBehavior(nullptr, nullptr, AFrameTab);
}

void TGridViewFrameManager::Add(TBar *ABar, TBarShower ABarShower)
{
    // Checked first because QHash::insert would silently replace the rule already stored for the
    // bar.
    if (FUnmanagedBarShowers.contains(ABar))
        throw Exception(QStringLiteral("Duplicates not allowed"));
    FUnmanagedBarShowers.insert(ABar, std::move(ABarShower));
}

void TGridViewFrameManager::SetFrameOwners(TfraBase *AFrame, QWidget *AFrameTab)
{
    AFrame->SetFrameOwnerReady([this] { return IsOwnerReady(); });
    QPointer<QWidget> tab(AFrameTab);
    // The frame counts as visible while its tab is the recorded active page and the layout item,
    // if any, is visible. The guarded tab pointer is tested too, because a deleted tab would
    // otherwise equal a null active page.
    AFrame->SetFrameActuallyVisible([this, tab] {
        return (!FPageControlLayoutItem || FPageControlLayoutItem->isVisible()) && tab && tab == FPageControlActivePage;
    });
    // The owner is not called while the manager itself is refreshing frames, so a refresh cannot
    // run back into the owner and start another.
    AFrame->SetFrameOwnerUAC([this](bool ACanEnable) {
        if (ACanEnable && FFrameOwnerUACHandler && !FUpdateAllControlsInOwner)
            FFrameOwnerUACHandler();
    });
}

bool TGridViewFrameManager::IsOwnerReady() const
{
    return !FFrameOwnerReadyHandler || FFrameOwnerReadyHandler();
}

// An absent filter is not an unset one: without a filter, loading is not held back.
bool TGridViewFrameManager::IsEntityFilterUnset() const
{
    return FEntityFilter && !FEntityFilter->IsSet();
}

// Several behaviours may share a page, and one that wants it is enough. With two of them, one
// refusing and one wanting, the page shows; if both refuse, it hides. A page no behaviour manages
// is wanted.
bool TGridViewFrameManager::IsPageWanted(QWidget *APage) const
{
    bool found = false;
    for (const auto &behavior : FFrameBehaviors) {
        if (behavior->TabSheet != APage)
            continue;
        if (behavior->IsTabWanted())
            return true;
        found = true;
    }
    return !found;
}

void TGridViewFrameManager::FireUpdateAllControlsOf(TFrameBehavior &ABehavior)
{
    if (TfraBase *frame = ABehavior.Frame())
        WithFlag(FUpdateAllControlsInOwner, [frame] { frame->FireUpdateAllControls(); });
}

// Has two ways through. A full pass, a bar out of step or a frame to load takes the first,
// provided there is an action manager; otherwise the shorter one at the end refreshes inactive
// tabs and the active frame. On the first way a full pass refreshes all frames but runs no
// reloader.
void TGridViewFrameManager::UpdateFrames(bool AFull)
{
    // The state is gathered before anything is changed, because the loading and refreshing below
    // alter what these questions answer.
    bool anyBarOutOfStep = false;
    bool anyInactiveVisibleTab = false;
    bool anyNeedsLoading = false;
    for (const auto &behavior : FFrameBehaviors) {
        anyBarOutOfStep = anyBarOutOfStep || behavior->IsBarOutOfStep();
        anyInactiveVisibleTab = anyInactiveVisibleTab || behavior->IsInactiveVisibleTab();
        anyNeedsLoading = anyNeedsLoading || behavior->NeedsLoading();
    }
    if ((AFull || anyBarOutOfStep || anyNeedsLoading) && FActionManager) {
        FActionManager->BarManagerBeginFullUpdate();
        bool loadingStarted = false;
        // The bar update must be ended once on either way out. The full end is used only if the
        // owner is ready and no frame began loading in this pass; otherwise the update is closed
        // with EndUpdate(false).
        auto finish = [this, &loadingStarted] {
            if (IsOwnerReady() && !loadingStarted)
                FActionManager->BarManagerEndFullUpdate();
            else
                FActionManager->BarManagerEndUpdate(false);
        };
        try {
            if (AFull) {
                WithFlag(FUpdateAllControlsInOwner, [this] {
                    for (const auto &behavior : FFrameBehaviors)
                        if (TfraBase *frame = behavior->Frame())
                            frame->FireUpdateAllControls();
                });
            } else {
                for (const auto &behavior : FFrameBehaviors) {
                    if (behavior->NeedsLoading()) {
                        // A reloader may return while its frame is still loading, so the loading
                        // state is asked for afterwards and remembered for finish.
                        behavior->LoadIfActive();
                        if (const TfraBase *frame = behavior->Frame())
                            loadingStarted = loadingStarted || frame->IsFrameLoading();
                    } else if (behavior->IsInactiveVisibleTab() || behavior->IsBarOutOfStep()) {
                        FireUpdateAllControlsOf(*behavior);
                    }
                }
            }
            // Bars follow once the frames have been handled, since a refresh can change which
            // items are visible.
            for (const auto &behavior : FFrameBehaviors) {
                behavior->UpdateBarVisibility();
                // A behaviour that still needs loading was already tried above, so it is not
                // started a second time in this pass. For the others LoadIfActive only refreshes
                // an active, loaded frame.
                if (!AFull && !behavior->NeedsLoading())
                    behavior->LoadIfActive();
            }
            if (AFull || anyInactiveVisibleTab)
                UpdateUnmanagedBars();
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return;
    }
    // Remembered because the owner's readiness may change during the work; the end calls below
    // must match the begin that was or was not made.
    const bool began = FActionManager && IsOwnerReady();
    if (began)
        FActionManager->BarManagerBeginFullUpdate();
    try {
        for (const auto &behavior : FFrameBehaviors) {
            if (behavior->IsInactiveVisibleTab())
                FireUpdateAllControlsOf(*behavior);
            behavior->LoadIfActive();
        }
        UpdateUnmanagedBars();
    } catch (...) {
        if (began)
            FActionManager->BarManagerEndFullUpdate();
        throw;
    }
    if (began)
        FActionManager->BarManagerEndFullUpdate();
}

void TGridViewFrameManager::UpdateUnmanagedBars()
{
    if (!FBarManager)
        return;
    for (int i = 0; i < FBarManager->BarCount(); ++i) {
        TBar *bar = FBarManager->Bar(i);
        // Bars owned by a tab are left to ShowBar; applying the rules here as well would undo its
        // choice.
        const bool owned = std::any_of(FFrameBehaviors.begin(), FFrameBehaviors.end(),
            [bar](const auto &ABehavior) { return ABehavior->FrameBar == bar; });
        if (owned)
            continue;
        const auto rule = FUnmanagedBarShowers.constFind(bar);
        // A bar without a rule, or with an empty one, is wanted. The empty case is tested first
        // because calling an empty std::function raises.
        const bool wanted = rule == FUnmanagedBarShowers.constEnd() || !*rule || (*rule)();
        bar->SetVisible(wanted && CountVisibleItemLinks(bar) > 0);
    }
}

void TGridViewFrameManager::UpdateTabVisibility()
{
    for (int i = 0; i < FPageControl->count(); ++i)
        FPageControl->setTabVisible(i, IsPageWanted(FPageControl->widget(i)));
}

void TGridViewFrameManager::UpdateAllControls()
{
    if (!FBarManagerInitialized) {
        UpdateFrames(true);
        // Set only after the full pass succeeded, so a pass that raised is repeated by the next
        // call.
        FBarManagerInitialized = true;
        // Grid tabs that are not shown and have no counter get their caption from the current row
        // count here, since no count will be launched for them.
        for (const auto &behavior : FFrameBehaviors)
            if (behavior->GridViewFrame && behavior->CaptionBuilder && !behavior->CounterLauncher
                && !behavior->IsShown())
                behavior->OnGridRecordCountChanged();
    } else {
        // A call that arrives while frames are being refreshed returns at once, which ends the
        // recursion; the outer call does the rest.
        if (FUpdateAllControlsInOwner)
            return;
        // An owner that is not ready skips the refresh, but the tab visibility below is still
        // brought up to date.
        if (IsOwnerReady()) {
            WithFlag(FUpdateAllControlsInOwner, [this] {
                for (const auto &behavior : FFrameBehaviors)
                    if (TfraBase *frame = behavior->Frame())
                        frame->FireUpdateAllControls();
                UpdateUnmanagedBars();
                if (FActionManager)
                    FActionManager->UpdateAllControls(true, true);
            });
        }
    }
    UpdateTabVisibility();
}

// Each tab takes one of two ways. A shown tab runs its reloader unless the entity filter is unset;
// a tab not shown runs its counter if it has one and the owner is ready. With an unset filter and
// no rule of its own, a tab is not wanted, so it only recounts.
void TGridViewFrameManager::Reload()
{
    for (const auto &behavior : FFrameBehaviors) {
        if (behavior->IsShown()) {
            if (behavior->FrameReloader && !IsEntityFilterUnset())
                behavior->FrameReloader();
        } else if (behavior->CounterLauncher && IsOwnerReady()) {
            behavior->CounterLauncher();
        }
    }
}

void TGridViewFrameManager::SaveGridLayout(bool AForceSave)
{
    for (const auto &behavior : FFrameBehaviors)
        if (behavior->GridViewFrame)
            behavior->GridViewFrame->SaveGridLayout(AForceSave);
}

void TGridViewFrameManager::PageControlChanged(int AIndex)
{
    // Putting back a refused page emits currentChanged again; the flag keeps that signal from
    // being treated as a new change.
    if (FInPageChange)
        return;
    // An index of -1, as when the last page is removed, gives a null page, and then no behaviour
    // is active.
    QWidget *newPage = FPageControl->widget(AIndex);
    if (newPage == FPageControlActivePage)
        return;
    bool allow = true;
    if (FOnPageControlPageChanging)
        FOnPageControlPageChanging(this, newPage, allow);
    if (!allow) {
        // The tab widget has switched already; a refused change puts the previous page back.
        WithFlag(FInPageChange, [this] { FPageControl->setCurrentWidget(FPageControlActivePage); });
        // The tree may already stand on the refused page, so its selection is moved back as well.
        SelectTreeNodeOfTab(FPageControlActivePage);
        return;
    }
    // Must be recorded before UpdateFrames, because IsActive and the frames' visibility callbacks
    // read it to decide what to load and which bar to show.
    FPageControlActivePage = newPage;
    if (FBarManagerInitialized) {
        UpdateFrames(false);
        SelectTreeNodeOfTab(FPageControlActivePage);
    }
    // The focus moves last, after the frame had its chance to load and refresh.
    for (const auto &behavior : FFrameBehaviors)
        if (behavior->IsActive())
            if (TfraBase *frame = behavior->Frame())
                frame->SetActiveControl(FForm);
}

bool TGridViewFrameManager::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A right click on a tab's page, released without Shift, Ctrl or Alt, opens the menu of the
    // grid on that page. The event is not consumed and goes on to the page.
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(AEvent);
        const Qt::KeyboardModifiers keys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        if (mouse->button() == Qt::RightButton && !(mouse->modifiers() & keys))
            for (const auto &behavior : FFrameBehaviors)
                if (behavior->GridViewFrame && behavior->TabSheet == AWatched)
                    behavior->GridViewFrame->ShowPopupMenu();
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TGridViewFrameManager::FitTabWidth()
{
    if (FPageControl->tabBar()->isHidden() || FPageControl->tabPosition() != QTabWidget::West)
        return;
    const QFontMetrics metrics = FPageControl->tabBar()->fontMetrics();
    // Starts from the present width, so tabs grow but do not shrink when a count gets shorter. At
    // a width of 120, a caption measuring 110 needs 134 and widens the tabs, while one measuring
    // 80 needs 104 and changes nothing.
    int width = GetPageControlTabWidth(FPageControl);
    for (int i = 0; i < FPageControl->count(); ++i)
        width = std::max(width, metrics.horizontalAdvance(FPageControl->tabText(i)) + 24);
    if (width != GetPageControlTabWidth(FPageControl))
        SetPageControlTabWidth(FForm, FPageControl, width);
}

void TGridViewFrameManager::BuildTreeView(const TCallbackGetParentTabSheet &ACallbackGetParentTabSheet)
{
    if (!FTreeView)
        return;
    // Disconnected while the tree is rebuilt, because clearing and filling it can change the
    // current item and so switch the page. It also keeps a second build from connecting twice.
    FTreeView->disconnect(this);
    FTreeView->setUpdatesEnabled(false);
    FTreeView->clear();
    for (int i = 0; i < FPageControl->count(); ++i) {
        QWidget *page = FPageControl->widget(i);
        if (!IsPageWanted(page) || FindTreeNode(page))
            continue;
        // A parent is found only if its node already exists, so parent pages must come earlier in
        // the tab order. A page whose parent comes later, is not wanted or is null becomes a
        // top-level node.
        QTreeWidgetItem *parent = ACallbackGetParentTabSheet ? FindTreeNode(ACallbackGetParentTabSheet(page)) : nullptr;
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTreeView);
        node->setText(0, FPageControl->tabText(i));
        node->setIcon(0, FPageControl->tabIcon(i));
        // The page itself is the node's key: FindTreeNode searches by it and TreeViewChange reads
        // it to know where to go.
        node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<QObject *>(page)));
    }
    FTreeView->expandAll();
    FTreeView->setUpdatesEnabled(true);
    connect(FTreeView, &QTreeWidget::currentItemChanged, this, &TGridViewFrameManager::TreeViewChange);
    SelectTreeNodeOfTab(FPageControl->currentWidget());
}

void TGridViewFrameManager::TreeViewChange(QTreeWidgetItem *ACurrent)
{
    if (!ACurrent)
        return;
    // Goes through the page control rather than changing the active page directly, so the
    // page-changing handler can refuse a tree click just as it can a tab click.
    if (auto *page = qobject_cast<QWidget *>(ACurrent->data(0, Qt::UserRole).value<QObject *>()))
        FPageControl->setCurrentWidget(page);
}

QTreeWidgetItem *TGridViewFrameManager::FindTreeNode(QWidget *ATabSheet) const
{
    if (!FTreeView || !ATabSheet)
        return nullptr;
    for (QTreeWidgetItemIterator it(FTreeView); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).value<QObject *>() == ATabSheet)
            return *it;
    return nullptr;
}

void TGridViewFrameManager::SelectTreeNodeOfTab(QWidget *ATabSheet)
{
    if (!FTreeView)
        return;
    // The selection only follows a page already chosen; without the blocker it would come back
    // through TreeViewChange. A page without a node clears the current item.
    const QSignalBlocker blocker(FTreeView);
    FTreeView->setCurrentItem(FindTreeNode(ATabSheet));
}

void TGridViewFrameManager::UpdateTreeNodeText(QWidget *ATabSheet)
{
    if (QTreeWidgetItem *node = FindTreeNode(ATabSheet))
        node->setText(0, FPageControl->tabText(FPageControl->indexOf(ATabSheet)));
}

void TGridViewFrameManager::OnDpiChangeEventHandler(int AScaleBy, double ARatio)
{
    // Scales the width taken at construction, not the present one, so repeated DPI changes do not
    // add up. A ratio of 0 is ignored.
    if (ARatio != 0 && FTreeView)
        FTreeView->setFixedWidth(ScaleByFactor(AScaleBy != 0, FTreeViewWidth, ARatio));
}

} // namespace bcv
