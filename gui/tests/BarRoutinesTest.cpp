/*
 * Exercises moving a child window's bar into the ribbon of the form around it, and taking it out
 * again. The fixture builds both sides: a ribbon tab that starts with one group, System, and a
 * child widget whose own bar manager holds a bar with five links. A merge takes the bar either
 * whole, as one group, or split, as one group per command. The results are read back from the
 * captions of the tab's groups and from the bars left in the two managers, since an unmerge has to
 * clean up in both.
 */
#include "gui/BarRoutines.h"

#include "foundation/core/Exception.h"

#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "testsupport/PrintQt.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

class BarRoutinesTest : public ::testing::Test
{
protected:
    BarRoutinesTest()
    {
        // The tab starts with System at index 0, so a merge at 1 lands behind it and a merge at 0
        // in front.
        tab = ribbon->AddTab("Home");
        tab->AddGroup(ribbonBars->AddBar("System"));
        clients = childBars->AddBar("Clients", "barClients");
        auto *add = new TBarLargeButton(childBars);
        add->SetCaption("&New");
        auto *edit = new TBarButton(childBars);
        // A doubled ampersand stands for a real one, so the group made from this button is
        // captioned "Edit & copy", while "&New" gives just "New".
        edit->SetCaption("Edit && copy");
        auto *more = new TBarSubItem(childBars);
        more->SetCaption("More");
        auto *a = new TBarButton(childBars);
        a->SetCaption("A");
        auto *b = new TBarButton(childBars);
        b->SetCaption("B");
        more->ItemLinks().Add(a);
        more->ItemLinks().Add(new TBarSeparator(childBars));
        more->ItemLinks().Add(b);
        print = new TBarSubItem(childBars);
        print->SetCaption("Print");
        // The tag is what sets this menu apart from More: a split merge keeps a tagged menu as one
        // item and spreads an untagged one out into its entries.
        print->SetTag(1);
        clients->ItemLinks().Add(add);
        clients->ItemLinks().Add(new TBarSeparator(childBars));
        clients->ItemLinks().Add(edit);
        clients->ItemLinks().Add(more);
        clients->ItemLinks().Add(print);
    }

    // Captions come in tab order, so comparing the list checks the position of each group as well
    // as its name.
    QStringList GroupCaptions() const
    {
        QStringList captions;
        for (int i = 0; i < tab->GroupCount(); ++i)
            captions.append(tab->Group(i)->ToolBar()->Caption());
        return captions;
    }

    // The members below are initialised in this order, and the later ones take pointers to the
    // earlier ones, so the order of declaration must stay.
    QWidget form;
    TBarManager *ribbonBars = new TBarManager(&form);
    TRibbon *ribbon = new TRibbon(ribbonBars, &form);
    TRibbonTab *tab = nullptr;
    QWidget *child = new QWidget(&form);
    TBarManager *childBars = new TBarManager(child);
    TBar *clients = nullptr;
    TBarSubItem *print = nullptr;
};

} // namespace

TEST_F(BarRoutinesTest, AWholeBarBecomesOneGroupWithAUniqueCaptionAndGoesBackOut)
{
    TBar *own = ribbonBars->AddBar("Clients"); // the window's own bar keeps its caption
    // The ribbon's manager already has a bar captioned Clients, so the new group's bar gets the
    // suffix _1.
    MergeBarIntoRibbon(clients, 1, false);
    EXPECT_EQ(GroupCaptions(), QStringList({"System", "Clients_1"}));
    TBar *target = tab->Group(1)->ToolBar();
    EXPECT_EQ(clients->MergedInto(), target);
    EXPECT_TRUE(target->LargeItems());

    // The caption look-up finds the window's own bar, which is not the merge target: both stay.
    UnmergeBarFromRibbon(clients);
    EXPECT_EQ(ribbonBars->FindBarByCaption("Clients"), own);
    EXPECT_NE(ribbonBars->FindBarByCaption("Clients_1"), nullptr);
    EXPECT_TRUE(clients->Visible());

    // Both bars are removed by hand to free the caption. The next merge then gets plain "Clients",
    // and its unmerge finds the right bar and removes group and bar together.
    ribbonBars->DeleteBar(own);
    TBar *left = ribbonBars->FindBarByCaption("Clients_1");
    tab->RemoveGroup(tab->FindGroup(left));
    ribbonBars->DeleteBar(left);
    MergeBarIntoRibbon(clients, 0, false);
    EXPECT_EQ(GroupCaptions(), QStringList({"Clients", "System"}));
    UnmergeBarFromRibbon(clients);
    EXPECT_EQ(GroupCaptions(), QStringList({"System"}));
    EXPECT_EQ(ribbonBars->FindBarByCaption("Clients"), nullptr);
    EXPECT_EQ(clients->MergedInto(), nullptr);
}

TEST_F(BarRoutinesTest, GroupIndexesAndMissingRibbonsAreChecked)
{
    // An index equal to the group count is valid and appends. With one group, 1 is accepted and 2
    // is the first index too high.
    EXPECT_NO_THROW(MergeBarIntoRibbon(clients, tab->GroupCount(), false));
    EXPECT_EQ(GroupCaptions().last(), "Clients");
    UnmergeBarFromRibbon(clients);

    const struct {
        int Index;
        QString Message;
    } cases[] = {
        {2, "Group index 2 for \"barClients\" is invalid."},
        {-1, "Group index -1 for \"barClients\" is invalid."},
    };
    for (const auto &tc : cases) {
        try {
            MergeBarIntoRibbon(clients, tc.Index, false);
            // Without this line a merge that throws nothing would pass unnoticed.
            ADD_FAILURE() << tc.Index;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), tc.Message);
        }
    }
    EXPECT_EQ(ribbonBars->BarCount(), 1); // nothing left behind

    QWidget lonely;
    TBarManager bars(&lonely);
    TBar *bar = bars.AddBar("Tasks");
    // The link is needed to reach the ribbon check, because a bar without links returns before it.
    bar->ItemLinks().Add(new TBarButton(&bars));
    try {
        MergeBarIntoRibbon(bar, 0, false);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Form Ribbon for \"Tasks\" not found.");
    }
    TBar *empty = bars.AddBar("Empty");
    EXPECT_NO_THROW(MergeBarIntoRibbon(empty, 0, false)); // a bar without links does nothing
}

TEST_F(BarRoutinesTest, ASplitBarGivesOneGroupPerCommandAndExplodesUntaggedMenus)
{
    MergeBarIntoRibbon(clients, 1, true);
    // Five links give four groups, as the separator makes none. They follow the order of the
    // links, starting at the requested index 1.
    EXPECT_EQ(GroupCaptions(), QStringList({"System", "New", "Edit & copy", "More", "Print"}));
    EXPECT_FALSE(clients->Visible());

    TBar *more = ribbonBars->FindBarByCaption("More");
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->LargeItems());
    QStringList shown;
    for (const TBarItemLink &link : more->DisplayLinks())
        shown.append(link.Item->Caption());
    EXPECT_EQ(shown, QStringList({"A", "B"})); // the menu's separator is left out

    TBar *printBar = ribbonBars->FindBarByCaption("Print");
    ASSERT_EQ(printBar->DisplayLinks().size(), 1);
    EXPECT_EQ(printBar->DisplayLinks().first().Item, print);
    EXPECT_FALSE(printBar->LargeItems());

    // Counted while merged, so the difference of 4 is one helper bar for each of the four
    // commands.
    const int childBarCount = childBars->BarCount();
    UnmergeBarFromRibbon(clients);
    EXPECT_EQ(GroupCaptions(), QStringList({"System"}));
    EXPECT_EQ(ribbonBars->BarCount(), 1);
    EXPECT_EQ(childBars->BarCount(), childBarCount - 4); // the helper bars went too
    EXPECT_TRUE(clients->Visible());
}

TEST_F(BarRoutinesTest, UnmergingABarThatWasNeverMergedOnlyShowsIt)
{
    // Hidden first, so that the visible bar afterwards can only come from the unmerge call.
    clients->SetVisible(false);
    UnmergeBarFromRibbon(clients);
    EXPECT_TRUE(clients->Visible());
    EXPECT_EQ(GroupCaptions(), QStringList({"System"}));
    EXPECT_EQ(StripAccelerator("&Save && close"), "Save & close");
}
