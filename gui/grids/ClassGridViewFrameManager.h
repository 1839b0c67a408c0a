// The sub-list tabs of an editor window: each tab's frame loads when its tab becomes active, its
// caption carries a count, its own ribbon bar shows only while it is active, tabs that are not
// wanted are hidden, and an optional tree mirrors the tabs for navigation.
#pragma once

#include "foundation/containers/Counter.h"
#include "foundation/core/Variant.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace bcv {

class TBar;
class TBarManager;
class TBarMenuFilterView_ID;
class TStdWinSynchronizer;
class TVdcActionManager;
class TfraBase;
class TfraGridViewFrame;

/// Runs the tabs of one window. Main thread. Page control, tree view, bar manager, frames, counters
/// and the entity filter are borrowed and must outlive the manager; the behaviours and the action
/// manager are owned. Every flag, cursor and bar-manager update it begins is ended also when a frame
/// raises; the exception then passes to the caller.
class TGridViewFrameManager : public QObject
{
    Q_OBJECT

public:
    using TCaptionBuilder = std::function<void(int ACount, QString &ACaption)>;
    /// Starts a count and hands the counted value to the receiver later (on the main thread).
    using TDBCCounterLauncher = std::function<void(const std::function<void(const Variant &AValue)> &AReceiver)>;
    using TFrameOwnerUACHandler = std::function<void()>;
    using TFrameReloader = std::function<void()>;
    using TFrameShower = std::function<bool()>;
    using TBarShower = std::function<bool()>;
    using TCallbackGetParentTabSheet = std::function<QWidget *(QWidget *ATabSheet)>;
    using TPageChangingEvent = std::function<void(QObject *ASender, QWidget *ANewPage, bool &AAllowChange)>;
    using TOwnerReadyHandler = std::function<bool()>;

    /// One managed tab; configured by chained calls.
    class TFrameBehavior
    {
    public:
        TFrameBehavior(TGridViewFrameManager *AFrameManager, QWidget *AForm, QTabWidget *APageControl,
            TfraBase *ABaseFrame, QWidget *AFrameTab, TBarManager *ABarManager);
        TFrameBehavior(const TFrameBehavior &) = delete;
        TFrameBehavior &operator=(const TFrameBehavior &) = delete;

        /// Formats "%d" or "%0:d" with the count.
        TFrameBehavior &AddCaptionBuilder(const QString &ACaptionFormat);
        TFrameBehavior &AddCaptionBuilder(TCaptionBuilder ACaptionBuilder);
        /// The counter (borrowed) shows its count in the caption; its launcher becomes this tab's.
        TFrameBehavior &AddCounter(TCounter *ACounter);
        /// Kept only for a tab with a grid frame.
        TFrameBehavior &AddCounterLauncher(TCounter::TThreadProcedure ACounterLauncher);
        TFrameBehavior &AddCounterLauncher(const TDBCCounterLauncher &ADBCCounterLauncher);
        TFrameBehavior &RunCounter();
        /// Only with a bar manager; an unknown or empty category name gives no category.
        TFrameBehavior &AddBar(TBar *AFrameBar, const QString &ABarCategoryName);
        TFrameBehavior &AddBar(TBar *AFrameBar, int ABarCategoryIndex);
        TFrameBehavior &SetVisible(TFrameShower AFrameShower);
        TFrameBehavior &SetAlwaysVisible();
        TFrameBehavior &SetAlwaysInvisible();
        /// Accepted for the windows that call it; changes nothing.
        TFrameBehavior &AutoHidePanelControl(QWidget *APanel, QWidget *ALayoutControl, const QString &ANoItemsText);
        /// Applies a counted number to this tab's caption.
        TCounter::TCaptionBuilder GetFilterCounterCaptionBuilder();
        const TCounter::TThreadProcedure &GetCounterLauncher() const { return CounterLauncher; }

        QWidget *Form;
        TBarManager *BarManager;
        QTabWidget *PageControl;
        QWidget *TabSheet;
        TfraGridViewFrame *GridViewFrame = nullptr;
        TfraBase *BaseFrame = nullptr;
        TBar *FrameBar = nullptr;
        int FrameBarCategoryIndex = -1;
        TCaptionBuilder CaptionBuilder;
        TCounter::TThreadProcedure CounterLauncher;
        TFrameReloader FrameReloader;
        TGridViewFrameManager *FrameManager;
        TFrameShower FrameShower;

    private:
        friend class TGridViewFrameManager;
        TfraBase *Frame() const;
        bool IsActive() const;
        bool IsTabWanted() const;
        bool IsShown() const;
        bool IsBarOutOfStep() const;
        bool IsInactiveVisibleTab() const;
        bool NeedsLoading() const;
        void ApplyCount(int ACount);
        void OnGridRecordCountChanged();
        void ShowBar(bool AShow);
        void UpdateBarVisibility() { ShowBar(IsActive()); }
        void LoadIfActive();

        QPointer<TfraGridViewFrame> FGridGuard;
        QPointer<QWidget> FTabGuard;
        /// Expires with the behaviour; counts delivered later are dropped.
        std::shared_ptr<int> FAlive = std::make_shared<int>(0);
    };

    /// AActivePage becomes the page control's active page. With a tree view the tabs are hidden and the
    /// tree is the only navigation.
    TGridViewFrameManager(QWidget *AForm, TStdWinSynchronizer *ASynchronizer, QTabWidget *APageControl,
        QWidget *APageControlLayoutItem, QWidget *APageControlActivePage, TBarManager *ABarManager,
        QTreeWidget *ATreeView);
    ~TGridViewFrameManager() override;

    void SetFrameOwnerReady(TOwnerReadyHandler AFrameOwnerReadyHandler)
    {
        FFrameOwnerReadyHandler = std::move(AFrameOwnerReadyHandler);
    }
    void SetFrameOwnerUAC(TFrameOwnerUACHandler AFrameOwnerUACHandler)
    {
        FFrameOwnerUACHandler = std::move(AFrameOwnerUACHandler);
    }
    /// The edited record's filter: its changes reload the manager instead of the grid.
    void SetEntityFilter(TBarMenuFilterView_ID *AEntityFilter);

    TFrameBehavior &Add(TfraBase *ABaseFrame, QWidget *AFrameTab);
    /// A grid inside a composite frame: counts and layouts from the grid, loading through the frame.
    TFrameBehavior &Add(TfraBase *ABaseFrame, TfraGridViewFrame *AGridViewFrame, QWidget *AFrameTab);
    TFrameBehavior &Add(QWidget *AFrameTab);
    /// A visibility rule for a bar no tab owns; raises "Duplicate bar in TGridViewFrameManager.Add" for
    /// a bar already registered.
    void Add(TBar *ABar, TBarShower ABarShower);

    /// Reloads the shown frames; hidden tabs only recount.
    void Reload();
    void UpdateAllControls();
    void SaveGridLayout(bool AForceSave);
    void BuildTreeView(const TCallbackGetParentTabSheet &ACallbackGetParentTabSheet = {});
    void OnDpiChangeEventHandler(int AScaleBy, double ARatio);

    TVdcActionManager *ActionManager() const { return FActionManager.get(); }
    QWidget *PageControlActivePage() const { return FPageControlActivePage; }
    void SetOnPageControlPageChanging(TPageChangingEvent AHandler) { FOnPageControlPageChanging = std::move(AHandler); }
    int BehaviorCount() const { return int(FFrameBehaviors.size()); }
    TFrameBehavior &Behavior(int AIndex) const { return *FFrameBehaviors.at(size_t(AIndex)); }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    TFrameBehavior &AddBehavior(TfraBase *ABaseFrame, TfraBase *ABehaviorFrame, QWidget *AFrameTab);
    void SetFrameOwners(TfraBase *AFrame, QWidget *AFrameTab);
    bool IsOwnerReady() const;
    bool IsEntityFilterUnset() const;
    bool IsPageWanted(QWidget *APage) const;
    void FireUpdateAllControlsOf(TFrameBehavior &ABehavior);
    void UpdateFrames(bool AFull);
    void UpdateUnmanagedBars();
    void UpdateTabVisibility();
    void PageControlChanged(int AIndex);
    void TreeViewChange(QTreeWidgetItem *ACurrent);
    void SelectTreeNodeOfTab(QWidget *ATabSheet);
    QTreeWidgetItem *FindTreeNode(QWidget *ATabSheet) const;
    void UpdateTreeNodeText(QWidget *ATabSheet);
    void FitTabWidth();

    QPointer<QWidget> FForm;
    TStdWinSynchronizer *FSynchronizer;
    std::unique_ptr<TVdcActionManager> FActionManager;
    QPointer<TBarManager> FBarManager;
    int FTreeViewWidth = 150;
    QPointer<QTreeWidget> FTreeView;
    bool FBarManagerInitialized = false;
    QPointer<QTabWidget> FPageControl;
    QPointer<QWidget> FPageControlLayoutItem;
    TFrameOwnerUACHandler FFrameOwnerUACHandler;
    TOwnerReadyHandler FFrameOwnerReadyHandler;
    bool FUpdateAllControlsInOwner = false;
    QPointer<QWidget> FPageControlActivePage;
    TBarMenuFilterView_ID *FEntityFilter = nullptr;
    std::vector<std::unique_ptr<TFrameBehavior>> FFrameBehaviors;
    QHash<TBar *, TBarShower> FUnmanagedBarShowers;
    TPageChangingEvent FOnPageControlPageChanging;
    bool FTreeChangeConnected = false;
    bool FInPageChange = false;
};

} // namespace bcv
