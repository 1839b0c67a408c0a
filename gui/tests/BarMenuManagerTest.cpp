/*
 * Checks how TBarMenuManager and its views turn menu data into bar buttons, and how the item lists
 * behind them behave. A view is added to the manager with its data, and Build then fills its menu
 * below Root; until then there are no buttons. Entries writes a menu as a list of strings, so a
 * whole menu can be compared at once, and the shared Click handler records the captions of clicked
 * buttons. The last test works on TControlData alone, without a menu.
 */
#include "gui/BarMenuManager.h"
#include "foundation/core/Exception.h"
#include "platform/widgets/Action.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Menu data given as a table.
class TListData : public TBarMenuData
{
public:
    struct TEntry {
        QString Text;
        qint64 ID;
    };
    QVector<TEntry> Entries;
    // Runs after the entries were added and gets the data object itself. It can add more items or
    // fill the hint and action lists, which have to match the number of items.
    std::function<void(TListData &)> Extra;
    void AddListItems() override
    {
        for (const TEntry &entry : Entries)
            AddListItem(entry.Text, entry.ID);
        if (Extra)
            Extra(*this);
    }
};

// A button is written as its caption, "#" and its tag, then "*" if it is down and " (disabled)" if
// it is not enabled. A pressed button with tag 7 ends in "#7*". A separator is "-", and a nested
// menu is its caption alone.
QStringList Entries(const TBarSubItem *ASubItem)
{
    QStringList entries;
    for (const TBarItemLink &link : ASubItem->ItemLinks().Links()) {
        if (qobject_cast<TBarSeparator *>(link.Item)) {
            entries.append(QStringLiteral("-"));
            continue;
        }
        QString entry = link.Item->Caption();
        if (auto *button = qobject_cast<TBarButton *>(link.Item)) {
            entry += QStringLiteral("#%1").arg(button->Tag());
            if (button->Down())
                entry += QStringLiteral("*");
            if (!button->Enabled())
                entry += QStringLiteral(" (disabled)");
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace

class BarMenuManagerTest : public testing::Test
{
protected:
    TBarManager Bars;
    TBarSubItem *Root = new TBarSubItem(&Bars);
    TBarMenuManager Manager;
    QStringList Clicks;
    TNotifyEvent Click = TNotifyEventHandler::Create(
        &Bars, [this](QObject *ASender) { Clicks.append(static_cast<TBarItem *>(ASender)->Caption()); });

    // Adds the view without building it, so a test can still look at its group or change the data.
    // The -1 leaves the choice of the button group to the manager.
    TBarMenuView *AddView(std::unique_ptr<TListData> AData, const QString &ACaption = QStringLiteral("Templates"))
    {
        return Manager.Add(
            std::make_unique<TBarMenuView>(&Manager, Root, ACaption, -1, Click, std::move(AData), false));
    }
};

TEST_F(BarMenuManagerTest, DataBecomesCheckButtonsOfTheViewsGroup)
{
    TAction print;
    print.SetCaption(QStringLiteral("Print"));
    auto data = std::make_unique<TListData>();
    data->Entries = {{QStringLiteral("Smith & Sons"), 7}, {QStringLiteral("  Harbour Bakery "), 9}};
    data->Extra = [&print](TListData &AData) {
        AData.AddListItem(QStringLiteral("Print"), 11);
        // The three hints and three actions stand for the two table entries and the item added
        // here. A null action leaves the item a check button with the Click handler; the print
        // action at index 2 gives a default-style button.
        AData.HintList() = QStringList {QStringLiteral("first"), QString(), QString()};
        AData.ActionList() = {nullptr, nullptr, &print};
    };
    TBarMenuView *first = AddView(std::move(data));
    TBarMenuView *second = AddView(std::make_unique<TListData>(), QStringLiteral("Folders"));
    EXPECT_EQ(first->MenuGroupIndex(), 1);
    EXPECT_EQ(second->MenuGroupIndex(), 2);
    // The number is one past the groups handed out: after 1 and 2 it is 3.
    EXPECT_EQ(Manager.LastBarButtonsGroupIndex(), 3);

    first->Build();
    TBarSubItem *menu = first->MenuBarSubItem();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Root->ItemLinks().Item(0), menu);
    EXPECT_EQ(menu->Caption(), QStringLiteral("Templates"));
    EXPECT_EQ(Entries(menu),
        (QStringList {
            QStringLiteral("Smith && Sons#7"), QStringLiteral("Harbour Bakery#9"), QStringLiteral("Print#11")}));
    auto *smith = qobject_cast<TBarButton *>(menu->ItemLinks().Item(0));
    EXPECT_EQ(smith->DisplayAction()->text(), QStringLiteral("Smith && Sons")); // shown as "Smith & Sons"
    EXPECT_EQ(smith->Hint(), QStringLiteral("first"));
    EXPECT_EQ(smith->ButtonStyle(), bsChecked);
    EXPECT_EQ(smith->GroupIndex(), 1);
    auto *printButton = qobject_cast<TBarButton *>(menu->ItemLinks().Item(2));
    EXPECT_EQ(printButton->Action(), &print);
    EXPECT_EQ(printButton->ButtonStyle(), bsDefault);

    smith->DisplayAction()->trigger();
    // The handler reads the caption of the item, which keeps the doubled ampersand that the menu
    // needs to show a single one.
    EXPECT_EQ(Clicks, QStringList {QStringLiteral("Smith && Sons")});
    EXPECT_TRUE(smith->Down());

    // A rebuild replaces the buttons.
    first->Build();
    // The count stays at 3; buttons left over from the first build would make it 6.
    EXPECT_EQ(menu->ItemLinks().Count(), 3);
    EXPECT_EQ(Root->ItemLinks().Count(), 1);
}

TEST_F(BarMenuManagerTest, EmptyMenusShowAPlaceholderOnlyWhereOneIsWanted)
{
    class TEmptyTextView : public TBarMenuView
    {
    public:
        using TBarMenuView::TBarMenuView;
        QString GetEmptyMenuText() override { return QStringLiteral("<<< There are no saved reports >>>"); }
    };
    TBarMenuView *plain = AddView(std::make_unique<TListData>());
    plain->Build();
    EXPECT_TRUE(Entries(plain->MenuBarSubItem()).isEmpty());

    auto *reports = Manager.Add(std::make_unique<TEmptyTextView>(
        &Manager, Root, QStringLiteral("Reports"), -1, Click, std::make_unique<TListData>(), false));
    reports->Build();
    EXPECT_EQ(Entries(reports->MenuBarSubItem()), QStringList {QStringLiteral("<<< There are no saved reports >>>#0")});

    // Below a separator the placeholder is always there; entries above the separator stay.
    auto *menu = new TBarSubItem(&Bars);
    TBarMenuManager::CreateBarButton(menu, QStringLiteral("Manage"), QString(), bsDefault, 0, false, 0, Click, -1, -1);
    TBarSeparator *separator = TBarMenuManager::CreateBarSeparator(menu);
    auto *below = Manager.Add(
        std::make_unique<TBarMenuView>(&Manager, menu, separator, -1, Click, std::make_unique<TListData>(), false));
    // The second build has to remove the placeholder of the first, or there would be two. "Manage"
    // and the separator were not created by the view and must stay.
    below->Build();
    below->Build();
    EXPECT_EQ(Entries(menu), (QStringList {QStringLiteral("Manage#0"), QStringLiteral("-"), QStringLiteral("#0")}));
}

TEST_F(BarMenuManagerTest, ButtonRoutinesSetEnabledStateAndFindButtonsByTag)
{
    auto *menu = new TBarSubItem(&Bars);
    TBarButton *withHandler
        = TBarMenuManager::CreateBarButton(menu, QStringLiteral("A"), QString(), bsChecked, 0, false, 1, Click, -1, -1);
    TBarButton *withoutHandler = TBarMenuManager::CreateBarButton(
        menu, QStringLiteral("B"), QString(), bsChecked, 4, false, 2, TNotifyEvent(), -1, -1);
    // The cast picks the overload that takes an action. A null action leaves the button enabled,
    // while the empty event handler above disables its button.
    TBarButton *placeholder = TBarMenuManager::CreateBarButton(
        menu, QStringLiteral("C"), QString(), bsDefault, 4, false, 3, static_cast<TAction *>(nullptr), -1, -1);
    EXPECT_TRUE(withHandler->Enabled());
    EXPECT_EQ(withHandler->UserData(), menu) << "group 0 points back to its menu";
    EXPECT_FALSE(withoutHandler->Enabled());
    EXPECT_TRUE(placeholder->Enabled());

    // A nested menu is searched before a later button of the outer one.
    TBarSubItem *nested = TBarMenuManager::CreateBarSubItem(menu, QStringLiteral("Nested"), 0);
    TBarButton *inner = TBarMenuManager::CreateBarButton(
        nested, QStringLiteral("Inner"), QString(), bsChecked, 5, false, 9, Click, -1, -1);
    TBarButton *outer = TBarMenuManager::CreateBarButton(
        menu, QStringLiteral("Outer"), QString(), bsChecked, 5, false, 9, Click, -1, -1);
    // Both buttons have group 5 and tag 9, and the nested menu stands before the outer button.
    // With true as the last argument nested menus are searched, so the inner button is found
    // first; with false the outer one is.
    EXPECT_TRUE(TBarMenuManager::SetBarButtonDownByTag(menu, 5, 9, true, true));
    EXPECT_TRUE(inner->Down());
    EXPECT_FALSE(outer->Down());
    EXPECT_TRUE(TBarMenuManager::SetBarButtonDownByTag(menu, 5, 9, true, false));
    EXPECT_TRUE(outer->Down());
    EXPECT_FALSE(TBarMenuManager::SetBarButtonDownByTag(menu, 5, 10, true, true));
    EXPECT_EQ(TBarMenuManager::GetSubItemByChildrenGroupIndex(menu, 5), nested);
    // The outer menu has buttons of group 4 itself but is not returned. The search covers the
    // menus below it, and none of those holds group 4.
    EXPECT_EQ(TBarMenuManager::GetSubItemByChildrenGroupIndex(menu, 4), nullptr);

    TBarMenuManager::ClearAllSubItems(menu);
    EXPECT_EQ(menu->ItemLinks().Count(), 0);
    EXPECT_EQ(Bars.Items().size(), 2) << "the root and the cleared menu are left";
}

TEST_F(BarMenuManagerTest, MismatchedParallelListsAreRefusedBeforeTheMenuChanges)
{
    auto data = std::make_unique<TListData>();
    data->Entries = {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}};
    // The data moves into the view, which owns it from then on. The raw pointer stays usable as
    // long as the view exists and lets the test change the data between two builds.
    TListData *raw = data.get();
    TBarMenuView *view = AddView(std::move(data));
    view->Build();
    raw->Extra = [](TListData &AData) { AData.HintList() = QStringList {QStringLiteral("only one")}; };
    try {
        view->Build();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The hint list of the menu holds 1 entries for 2 items."));
    }
    EXPECT_EQ(Entries(view->MenuBarSubItem()), (QStringList {QStringLiteral("A#1"), QStringLiteral("B#2")}));
    // A build that fails must not leave the parent menu disabled, or the old entries could no
    // longer be reached.
    EXPECT_TRUE(Root->Enabled());
}

TEST_F(BarMenuManagerTest, LoadingPlaceholderAndRestoreAfterABarReset)
{
    TBar *bar = Bars.AddBar(QStringLiteral("Menus"));
    bar->ItemLinks().Add(Root);
    // The layout is stored before the view's menu is added to Root. ResetBar therefore takes that
    // menu out again, and RestoreBarItem has to link it once more.
    Bars.StoreDefaultLayout();
    auto data = std::make_unique<TListData>();
    data->Entries = {{QStringLiteral("A"), 1}};
    TBarMenuView *view = AddView(std::move(data), QStringLiteral("Smith & Sons"));
    // This creates the menu with a waiting entry before the data is there. The later Build
    // replaces that entry.
    view->BeforeBuild();
    EXPECT_EQ(Entries(view->MenuBarSubItem()), QStringList {QStringLiteral("Please wait while loading...#0")});
    view->Build();

    Bars.ResetBar(bar);
    EXPECT_FALSE(Root->ItemLinks().Contains(view->MenuBarSubItem()));
    view->MenuBarSubItem()->SetCaption(QStringLiteral("changed"));
    view->RestoreBarItem();
    EXPECT_TRUE(Root->ItemLinks().Contains(view->MenuBarSubItem()));
    // RestoreBarItem sets the caption from the view's own text, again with the ampersand doubled,
    // and so overwrites "changed".
    EXPECT_EQ(view->MenuBarSubItem()->Caption(), QStringLiteral("Smith && Sons"));
}

TEST_F(BarMenuManagerTest, ItemListRules)
{
    TControlData data;
    data.ItemList().SetSorted(true);
    data.SetToBeIgnoredID(13);
    data.SetToBeIgnoredName(QStringLiteral("Archive"));
    // The rows run in order on the same list, so each index depends on the rows before it. Zeta
    // goes to 0, Alpha then takes 0 and moves Zeta to 1, and the two Betas go in at 1 and 2. Omega
    // replaces Zeta at index 3. An index of -1 means that nothing was added.
    const struct {
        const char *Text;
        qint64 ID;
        int Index;
    } cases[] = {
        {"  Zeta ", 5, 0}, {"Alpha", 6, 0}, {" \t ", 7, -1}, // blank
        {"Ignored", 13, -1}, {"Archive", 14, -1}, {"Beta", 0, 1}, {"Beta", 0, 2}, // ID 0 never matches: appended again
        {"Omega", 5, 3}, // ID 5 exists: its text is replaced, and it sorts before Zeta no more
    };
    for (const auto &c : cases)
        EXPECT_EQ(data.AddListItem(QString::fromUtf8(c.Text), c.ID), c.Index) << c.Text;
    QStringList texts;
    for (int i = 0; i < data.ItemList().Count(); ++i)
        texts.append(data.ItemList().Text(i));
    EXPECT_EQ(texts,
        (QStringList {
            QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Beta"), QStringLiteral("Omega")}));
    // The result is the index the item had, 0 for Alpha. The second call no longer finds ID 6 and
    // returns -1 without an error.
    EXPECT_EQ(data.DeleteListItem(6), 0);
    EXPECT_EQ(data.DeleteListItem(6), -1);
    EXPECT_EQ(data.AllItemsText(), QStringLiteral("-- All Items --"));
}
