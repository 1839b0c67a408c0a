/*
 * Puts a TGridViewFrameManager over a real tab widget and checks when tab frames load, what
 * captions, tree nodes and bars show, and what a refused tab change leaves behind. TManagerFixture
 * assembles the window; a test then sets the entity filter, switches tabs or delivers a count by
 * hand, and reads load counters and widget state. Tab visibility is read after an explicit
 * UpdateAllControls, while loads follow from the filter or tab change itself.
 */
#include "GridTestSupport.h"

#include "gui/BarMenuFilterManager.h"
#include "gui/RedrawLock.h"
#include "gui/grids/ClassGridViewFrameManager.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "platform/widgets/BarManager.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace bcv::test {
namespace {

/// A frame that counts its loads.
class TCountingFrame : public TfraBase
{
public:
    using TfraBase::TfraBase;
    void Reload() override
    {
        ++Loads;
        TfraBase::Reload();
    }
    int Loads = 0;
};

/// A counter whose count arrives when the test says so.
class TTestCounter : public TCounter
{
public:
    // Plays the part of a finished count: the number goes straight to the caption builder held by
    // the counter, so a test picks the moment, even one after the manager's destruction.
    void Deliver(int ACount) { FCaptionBuilder(ACount); }
};

/// A window with tabs "Grid" (a grid frame with a counter), "Notes" (a plain frame), "Info" (no
/// behaviour) and "Secret" (always invisible).
struct TManagerFixture {
    TGridFixture Grid;
    QWidget Form;
    QTabWidget *Pages = new QTabWidget(&Form);
    // The pages start without a parent; addTab in the constructor hands them to the tab widget,
    // which goes down with Form.
    QWidget *GridTab = new QWidget;
    QWidget *NotesTab = new QWidget;
    QWidget *InfoTab = new QWidget;
    QWidget *SecretTab = new QWidget;
    QTreeWidget *Tree = new QTreeWidget(&Form);
    TCountingFrame *Notes = new TCountingFrame(NotesTab);
    TBarMenuFilterManager Filters;
    TBarMenuFilterView_ID *Entity = TBarMenuFilterView_ID::AddHidden(&Filters);
    TTestCounter Counter;
    // Counts launches, not results: a launched counter yields no number until Deliver is called.
    int CounterRuns = 0;
    int GridLoads = 0;
    // Declared last and so destroyed first, while the counter, the filters and the widgets it was
    // given still exist.
    std::unique_ptr<TGridViewFrameManager> Manager;

    // Without AWithTree the manager gets a null tree. Without AWithManager only the window is
    // built, and Manager stays null.
    explicit TManagerFixture(bool AWithTree = false, bool AWithManager = true)
    {
        Grid.Frame->setParent(GridTab);
        Pages->addTab(GridTab, QStringLiteral("Grid"));
        Pages->addTab(NotesTab, QStringLiteral("Notes"));
        Pages->addTab(InfoTab, QStringLiteral("Info"));
        Pages->addTab(SecretTab, QStringLiteral("Secret"));
        // Every reload brings three rows, so a loaded grid is recognised by "Grid (3)", distinct
        // from the counts 17, 98 and 99 that the tests deliver by hand.
        Grid.Frame->SetOnReload([this](QObject *) {
            ++GridLoads;
            Grid.Load({{1, "a", "x", 0}, {2, "b", "y", 0}, {3, "c", "z", 0}});
        });
        Counter.SetCounterLauncher([this] { ++CounterRuns; });
        if (!AWithManager)
            return;
        // NotesTab is passed as the starting page: the tree test finds it current without having
        // switched to it.
        Manager = std::make_unique<TGridViewFrameManager>(
            &Form, nullptr, Pages, nullptr, NotesTab, nullptr, AWithTree ? Tree : nullptr);
        Manager->SetEntityFilter(Entity);
        // Behaviours are numbered in the order of Add, so Behavior(0) is the grid tab in the tests
        // below. The count takes the place of %0:d: 17 gives "Grid (17)".
        Manager->Add(Grid.Frame, GridTab).AddCaptionBuilder(QStringLiteral("Grid (%0:d)")).AddCounter(&Counter);
        Manager->Add(Notes, NotesTab);
        Manager->Add(SecretTab).SetAlwaysInvisible();
    }
    bool TabVisible(QWidget *ATab) const { return Pages->isTabVisible(Pages->indexOf(ATab)); }
};

TEST(GridViewFrameManager, NothingLoadsUntilTheEntityIsSetThenShownFramesLoadAndHiddenOnesCount)
{
    TManagerFixture f;
    f.Manager->UpdateAllControls();
    // Both tabs become active once while the entity is unset, so a load on activation would show
    // in the counters. Notes ends up active, which makes it the frame that loads once the entity
    // arrives.
    f.Pages->setCurrentWidget(f.GridTab);
    f.Pages->setCurrentWidget(f.NotesTab);
    EXPECT_EQ(f.Notes->Loads, 0);
    EXPECT_EQ(f.GridLoads, 0);
    EXPECT_FALSE(f.TabVisible(f.GridTab));
    EXPECT_FALSE(f.TabVisible(f.NotesTab));
    EXPECT_TRUE(f.TabVisible(f.InfoTab)) << "a page without behaviour is always shown";
    EXPECT_FALSE(f.TabVisible(f.SecretTab));

    // With fceAuto the change of the filter is enough to start the work: no refresh is called
    // before the loads and counter runs are checked.
    f.Entity->SetFilterValue(42, TBarMenuFilterView::fceAuto);
    EXPECT_EQ(f.Notes->Loads, 1) << "the active tab's frame loads";
    EXPECT_EQ(f.GridLoads, 0) << "a hidden grid only counts";
    EXPECT_EQ(f.CounterRuns, 1);
    f.Manager->UpdateAllControls();
    EXPECT_TRUE(f.TabVisible(f.GridTab));
    EXPECT_TRUE(f.TabVisible(f.NotesTab));
    EXPECT_FALSE(f.TabVisible(f.SecretTab));
}

TEST(GridViewFrameManager, CounterFillsTheCaptionUntilTheLoadedGridTakesOver)
{
    TManagerFixture f;
    f.Entity->SetFilterValue(42, TBarMenuFilterView::fceNo);
    f.Manager->UpdateAllControls();
    // The grid tab is not active, so the number reaches its caption without a single row being
    // loaded.
    f.Counter.Deliver(17);
    EXPECT_EQ(f.Pages->tabText(0), QStringLiteral("Grid (17)"));
    EXPECT_EQ(f.GridLoads, 0);

    // First activation loads the three rows, and the grid's own count replaces the 17 from the
    // counter.
    f.Pages->setCurrentWidget(f.GridTab);
    EXPECT_EQ(f.GridLoads, 1) << "the tab loads when it becomes active";
    EXPECT_EQ(f.Pages->tabText(0), QStringLiteral("Grid (3)"));
    f.Pages->setCurrentWidget(f.NotesTab);
    f.Pages->setCurrentWidget(f.GridTab);
    EXPECT_EQ(f.GridLoads, 1) << "a loaded frame is not loaded again by a tab change";

    // A count that arrives after the manager went changes nothing.
    std::function<void(const Variant &)> late;
    // This launcher only keeps the receiver, so the count can be handed over after the manager is
    // destroyed. Both late numbers, 99 through the receiver and 98 through the counter, would be
    // visible in the caption if they got through.
    f.Manager->Behavior(0).AddCounterLauncher(
        TGridViewFrameManager::TDBCCounterLauncher([&](const auto &AReceiver) { late = AReceiver; }));
    f.Manager->Behavior(0).RunCounter();
    f.Manager.reset();
    late(Variant(99));
    f.Counter.Deliver(98);
    EXPECT_EQ(f.Pages->tabText(0), QStringLiteral("Grid (3)"));
}

TEST(GridViewFrameManager, VetoedTabChangeKeepsPageAndTreeSelection)
{
    TManagerFixture f(true);
    f.Entity->SetFilterValue(42, TBarMenuFilterView::fceNo);
    f.Manager->BuildTreeView();
    f.Manager->UpdateAllControls();
    ASSERT_EQ(f.Tree->topLevelItemCount(), 3) << "Grid, Notes and Info; the invisible tab has no node";
    EXPECT_EQ(f.Tree->currentItem()->text(0), QStringLiteral("Notes"));

    bool allow = false;
    // The handler reads allow by reference, so the veto is lifted later without registering
    // another handler.
    f.Manager->SetOnPageControlPageChanging([&](QObject *, QWidget *, bool &AAllow) { AAllow = allow; });
    // Item 2 is Info. Qt has already moved the current item when the tree reports the change, so a
    // refusal has to put the tree back on Notes as well as keep the page.
    f.Tree->setCurrentItem(f.Tree->topLevelItem(2));
    EXPECT_EQ(f.Pages->currentWidget(), f.NotesTab);
    EXPECT_EQ(f.Manager->PageControlActivePage(), f.NotesTab);
    EXPECT_EQ(f.Tree->currentItem()->text(0), QStringLiteral("Notes"));

    allow = true;
    f.Tree->setCurrentItem(f.Tree->topLevelItem(0));
    EXPECT_EQ(f.Pages->currentWidget(), f.GridTab);
    EXPECT_EQ(f.GridLoads, 1);
    EXPECT_EQ(f.Tree->topLevelItem(0)->text(0), QStringLiteral("Grid (3)")) << "the node follows the caption";
}

TEST(GridViewFrameManager, FrameBarShowsOnlyOnItsActiveTabAndOnlyWithVisibleItems)
{
    // The fixture's manager is left out, so the one built below is the only manager acting on
    // these pages.
    TManagerFixture f(false, false);
    TBarManager bars;
    bars.AddCategory(QStringLiteral("Grid"));
    const int category = bars.AddCategory(QStringLiteral("Notes"));
    TBar *notesBar = bars.AddBar(QStringLiteral("Notes"));
    TBar *gridBar = bars.AddBar(QStringLiteral("Grid"));
    TBar *otherBar = bars.AddBar(QStringLiteral("Other"));
    auto *noteButton = new TBarButton(&bars);
    auto *hiddenButton = new TBarButton(&bars);
    hiddenButton->SetVisible(ivNever);
    notesBar->ItemLinks().Add(noteButton);
    gridBar->ItemLinks().Add(hiddenButton);
    otherBar->ItemLinks().Add(new TBarButton(&bars));

    TGridViewFrameManager manager(&f.Form, nullptr, f.Pages, nullptr, f.NotesTab, &bars, nullptr);
    auto *notes = new TCountingFrame(f.NotesTab);
    manager.Add(notes, f.NotesTab).AddBar(notesBar, QStringLiteral("Notes"));
    manager.Add(f.GridTab).AddBar(gridBar, 0);
    bool otherWanted = false;
    manager.Add(otherBar, [&] { return otherWanted; });
    // A bar can be registered only once; a second Add throws even when it comes with another
    // condition.
    EXPECT_THROW(manager.Add(otherBar, [] { return true; }), Exception);
    manager.UpdateAllControls();
    EXPECT_TRUE(notesBar->Visible());
    EXPECT_TRUE(bars.CategoryVisible(category));
    EXPECT_FALSE(otherBar->Visible());
    EXPECT_EQ(notes->Loads, 0) << "the first full refresh loads nothing";

    // Notes is already the active page, so it has to be left and entered again to become active
    // and load.
    f.Pages->setCurrentWidget(f.GridTab);
    f.Pages->setCurrentWidget(f.NotesTab);
    EXPECT_EQ(notes->Loads, 1) << "without entity filter a tab loads when it becomes active";
    f.Pages->setCurrentWidget(f.GridTab);
    // No UpdateAllControls is called before this check: the tab change alone hides the bar and its
    // category.
    EXPECT_FALSE(notesBar->Visible());
    EXPECT_FALSE(bars.CategoryVisible(category));
    EXPECT_FALSE(gridBar->Visible()) << "a bar whose items are all invisible stays hidden";
    // The condition is a callback reading this variable, and the refresh that follows evaluates it
    // anew.
    otherWanted = true;
    manager.UpdateAllControls();
    EXPECT_TRUE(otherBar->Visible());
}

TEST(GridViewFrameManager, RotatedTabsWidenForLongerCaptionsAndNeverNarrow)
{
    TManagerFixture f;
    f.Pages->setTabPosition(QTabWidget::West);
    f.Form.show();
    TGridViewFrameManager::TFrameBehavior &grid = f.Manager->Behavior(0);
    // Calling the builder directly sets the caption as a counter would: 5 gives "Grid (5)", the
    // narrow starting point.
    grid.GetFilterCounterCaptionBuilder()(5);
    const int narrow = GetPageControlTabWidth(f.Pages);
    EXPECT_GT(narrow, 0);
    grid.AddCaptionBuilder(QStringLiteral("A much longer caption of the grid tab (%d)"));
    grid.GetFilterCounterCaptionBuilder()(123456);
    const int wide = GetPageControlTabWidth(f.Pages);
    EXPECT_GT(wide, narrow);
    // The caption shrinks to "G 1", yet the width stays at the one reached for the long caption,
    // so the tab column does not jump as counts change.
    grid.AddCaptionBuilder(QStringLiteral("G %d"));
    grid.GetFilterCounterCaptionBuilder()(1);
    EXPECT_EQ(GetPageControlTabWidth(f.Pages), wide);
}

} // namespace
} // namespace bcv::test
