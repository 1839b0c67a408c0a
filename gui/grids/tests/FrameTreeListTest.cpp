/*
 * Drives a tree list frame over a seven-entry tree held in memory and checks how it switches
 * between tree and flat list, searches, reloads and reports errors. The fixture hands the generic
 * tree its handlers, attaches it to the frame and loads once, so a test starts with a filled tree.
 * A reload runs the build handler, which creates the nodes that fit the search text. The tests
 * look nodes up by their text at the point of use, and a new test should do the same instead of
 * holding a node pointer across a rebuild.
 */
#include "GridTestSupport.h"
#include "testsupport/PrintQt.h"

#include "gui/grids/FrameTreeList.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace bcv::test {
namespace {

/// Folders "Clients" (with "Anna", "Bob" and the folder "Old" holding "Carl") and "Offices" (with
/// "Berlin"); the build keeps folders that hold a match of the search text.
struct TTreeFixture {
    // Parent is an index into Entries, with -1 for the top level: Carl's 3 points to Old, whose
    // own 0 points to Clients.
    struct TEntry {
        QString Name;
        int Parent;
        bool IsItem;
    };
    // The positions matter beyond the parent links: node data is the index plus one, and a test
    // expects 7 for Berlin at index 6. New entries belong at the end.
    std::vector<TEntry> Entries {{"Clients", -1, false}, {"Anna", 0, true}, {"Bob", 0, true}, {"Old", 0, false},
        {"Carl", 3, true}, {"Offices", -1, false}, {"Berlin", 5, true}};
    // Declared before Frame, which keeps a pointer to it: members are destroyed in reverse order,
    // so the frame goes first.
    TStdGenericTree Tree {8};
    TfraTreeListFrame Frame;
    int Begins = 0;
    int Ends = 0;

    // The handlers capture this, so a copied fixture would still call into the original. They are
    // set before Reload because that call already builds, and it also counts in Begins and Ends.
    TTreeFixture()
    {
        Tree.SetIsItemHandler([this](void *AData) { return Entry(AData).IsItem; });
        // Gives the same answer for each node, so what a search leaves out is decided by Matches
        // in Build.
        Tree.SetIsFilteredHandler([](void *) { return true; });
        Tree.SetBuildHandler([this](TStdGenericTreeNode *, void *, const TStdGenericTree::TBuildNodeCreator &ACreate,
                                 const QString &ASearch) { Build(-1, nullptr, ACreate, ASearch); });
        Frame.SetGenericTree(&Tree);
        Frame.SetOnBeginLoading([this](QObject *) { ++Begins; });
        Frame.SetOnEndLoading([this](QObject *) { ++Ends; });
        Frame.Reload(nullptr);
    }
    // Undoes the plus one applied in Build. Null must not be passed: it would wrap to a huge
    // index.
    const TEntry &Entry(void *AData) const { return Entries[size_t(reinterpret_cast<quintptr>(AData) - 1)]; }
    // An entry fits if its own name or that of a descendant does. With "ar", Carl matches and
    // thereby keeps Old and Clients, while Anna and Bob drop out. The recursion ends only because
    // the parent links form no cycle.
    bool Matches(int AIndex, const QString &ASearch) const
    {
        // Text that is empty after trimming is contained in each name, so a blank search builds
        // the whole tree.
        if (Entries[size_t(AIndex)].Name.contains(ASearch.trimmed(), Qt::CaseInsensitive))
            return true;
        for (int i = 0; i < int(Entries.size()); ++i)
            if (Entries[size_t(i)].Parent == AIndex && Matches(i, ASearch))
                return true;
        return false;
    }
    void Build(
        int AParent, void *AParentNode, const TStdGenericTree::TBuildNodeCreator &ACreate, const QString &ASearch)
    {
        for (int i = 0; i < int(Entries.size()); ++i)
            if (Entries[size_t(i)].Parent == AParent && Matches(i, ASearch)) {
                // The plus one keeps the first entry's data from being a null pointer.
                void *node = ACreate(AParentNode, Entries[size_t(i)].Name, reinterpret_cast<void *>(quintptr(i + 1)));
                // When the creator returns no node for an entry, its children are hung on the
                // nearest ancestor that has one, or on the top level, instead of being lost.
                Build(i, node ? node : AParentNode, ACreate, ASearch);
            }
    }
    // Returns null when no node has the text, which the search test uses to show that Anna is
    // gone.
    QTreeWidgetItem *Node(const QString &AName) const
    {
        const auto found = Frame.TreeList()->findItems(AName, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    QStringList Expanded() const
    {
        QStringList names;
        // Goes from parent to child in display order, so Clients comes before Old whichever was
        // expanded first. Nodes without children are skipped, since their expanded flag shows
        // nothing.
        for (QTreeWidgetItemIterator it(Frame.TreeList()); *it; ++it)
            if ((*it)->isExpanded() && (*it)->childCount() > 0)
                names.append((*it)->text(0));
        return names;
    }
    QStringList Selected()
    {
        QStringList names;
        Frame.IterateSelectedNodes(nullptr, [&](QTreeWidgetItem *ANode) { names.append(ANode->text(0)); });
        return names;
    }
    QStringList TopLevel() const
    {
        QStringList names;
        for (int i = 0; i < Frame.TreeList()->topLevelItemCount(); ++i)
            names.append(Frame.TreeList()->topLevelItem(i)->text(0));
        return names;
    }
};

TEST(FrameTreeList, ListViewAndBackKeepExpandedAndSelectedNodes)
{
    TTreeFixture f;
    EXPECT_EQ(f.TopLevel(), QStringList({"Clients", "Offices"}));
    f.Node("Old")->setExpanded(true);
    f.Node("Clients")->setExpanded(true);
    f.Node("Carl")->setSelected(true);

    f.Frame.ListViewModeItem()->Click();
    EXPECT_TRUE(f.Frame.IsListMode());
    EXPECT_TRUE(f.Frame.ListViewModeItem()->Down());
    EXPECT_FALSE(f.Frame.TreeViewModeItem()->Down());
    EXPECT_EQ(f.TopLevel(), QStringList({"Anna", "Berlin", "Bob", "Carl"})) << "only items, sorted, flat";
    EXPECT_EQ(f.Selected(), QStringList({"Carl"}));
    // Moves the selection while the list is shown, so the switch back must bring Bob and not the
    // Carl selected in the tree earlier.
    f.Node("Carl")->setSelected(false);
    f.Node("Bob")->setSelected(true);

    f.Frame.TreeViewModeItem()->Click();
    EXPECT_FALSE(f.Frame.IsListMode());
    // The flat list has no folders to carry this state, so the frame must have remembered it from
    // before the first switch.
    EXPECT_EQ(f.Expanded(), QStringList({"Clients", "Old"}));
    EXPECT_EQ(f.Selected(), QStringList({"Bob"})) << "the list view's selection carries over";
}

TEST(FrameTreeList, SearchExpandsEverythingAndClearingRestoresTheTree)
{
    TTreeFixture f;
    f.Node("Clients")->setExpanded(true);
    f.Frame.SetSearchText(QStringLiteral("ar"));
    EXPECT_TRUE(f.Frame.ClearButton()->isEnabled());
    EXPECT_TRUE(f.Frame.AutoSearchTimer()->isActive());
    // Applies the search at once instead of waiting for the timer that SetSearchText started, and
    // must leave no tick pending.
    f.Frame.ApplyGeneralFilter();
    EXPECT_FALSE(f.Frame.AutoSearchTimer()->isActive());
    EXPECT_EQ(f.TopLevel(), QStringList({"Clients"}));
    EXPECT_EQ(f.Expanded(), QStringList({"Clients", "Old"}));
    EXPECT_NE(f.Node("Carl"), nullptr);
    EXPECT_EQ(f.Node("Anna"), nullptr);

    int start = -1;
    int length = -1;
    // In "Carl" the text "ar" begins at index 1 and is 2 characters long.
    EXPECT_TRUE(f.Frame.HighlightRange(f.Node("Carl"), 0, start, length));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 2);
    EXPECT_FALSE(f.Frame.HighlightRange(f.Node("Carl"), 1, start, length)) << "other columns are never marked";
    // With signals blocked the text changes without the frame hearing of it, so the tree keeps the
    // nodes found for "ar" and Carl can still be asked about.
    f.Frame.SearchEdit()->blockSignals(true);
    f.Frame.SearchEdit()->setText(QStringLiteral(" ar"));
    EXPECT_FALSE(f.Frame.HighlightRange(f.Node("Carl"), 0, start, length)) << "leading spaces are part of the search";
    f.Frame.SearchEdit()->setText(QStringLiteral("   "));
    EXPECT_FALSE(f.Frame.HighlightRange(f.Node("Carl"), 0, start, length));
    f.Frame.SearchEdit()->blockSignals(false);

    f.Frame.ClearButton()->click();
    EXPECT_TRUE(f.Frame.SearchEdit()->text().isEmpty());
    EXPECT_EQ(f.TopLevel(), QStringList({"Clients", "Offices"}));
    EXPECT_TRUE(f.Node("Clients")->isExpanded()) << "nodes expanded before the search stay expanded";
}

TEST(FrameTreeList, RebuildErrorsAndTheFocusedNode)
{
    TTreeFixture f;
    f.Frame.TreeList()->setCurrentItem(f.Node("Berlin"));
    f.Frame.Reload(nullptr);
    EXPECT_EQ(f.Frame.TreeList()->currentItem(), nullptr);
    EXPECT_EQ(TfraTreeListFrame::NodeData(f.Node("Berlin")), reinterpret_cast<void *>(quintptr(7)));

    f.Tree.SetBuildHandler({});
    // Earlier loads have already raised the counter, so the failed one is measured against this
    // snapshot.
    const int begins = f.Begins;
    EXPECT_EQ(ErrorMessage([&] { f.Frame.Reload(nullptr); }),
        QStringLiteral("Build handler is not assigned in TGenericTree.Build"));
    EXPECT_EQ(f.Frame.TreeList()->topLevelItemCount(), 0);
    EXPECT_EQ(f.Begins, begins + 1);
    EXPECT_EQ(f.Ends, f.Begins) << "the end event fires also after a failure";

    // Without a tree the reload fails before the begin event, unlike the missing build handler
    // above, where both events fire.
    TfraTreeListFrame empty;
    int events = 0;
    empty.SetOnBeginLoading([&](QObject *) { ++events; });
    EXPECT_EQ(ErrorMessage([&] { empty.Reload(nullptr); }),
        QStringLiteral("Field FGenericTree is not initialized in TfraTreeListFrame.ReloadInternal"));
    EXPECT_EQ(ErrorMessage([&] { empty.ApplyGeneralFilter(); }),
        QStringLiteral("Field FGenericTree is not initialized in TfraTreeListFrame.ApplyGeneralFilter"));
    EXPECT_EQ(events, 0);
}

TEST(FrameTreeList, PopupItemsAndKeys)
{
    TTreeFixture f;
    TBarItemLinks &links = f.Frame.PopupMenu()->ItemLinks();
    auto *extra = new TBarButton(f.Frame.BarManager());
    // The flags ask for a separator before the new item and before the one that follows it, hence
    // links 1 and 2.
    f.Frame.AddPopupMenuItem(extra, 1, true, true);
    EXPECT_TRUE(links.Link(1).BeginGroup);
    EXPECT_TRUE(links.Link(2).BeginGroup);
    auto *last = new TBarButton(f.Frame.BarManager());
    // An index equal to the count appends. No item follows, so the last flag has nothing to mark
    // and must do no harm.
    f.Frame.AddPopupMenuItem(last, links.Count(), false, true);
    EXPECT_EQ(links.Item(links.Count() - 1), last);

    int edits = 0;
    int creates = 0;
    f.Frame.EditItem()->SetOnClick(TNotifyEventHandler::Create(&f.Frame, [&](QObject *) { ++edits; }));
    f.Frame.CreateItem()->SetOnClick(TNotifyEventHandler::Create(&f.Frame, [&](QObject *) { ++creates; }));
    f.Frame.grtvGridViewKeyDown(nullptr, Qt::Key_Return, Qt::NoModifier);
    // Of the two Insert presses, one with Ctrl and one plain, just one may reach the create item,
    // so creates ends at 1.
    f.Frame.grtvGridViewKeyDown(nullptr, Qt::Key_Insert, Qt::ControlModifier);
    f.Frame.grtvGridViewKeyDown(nullptr, Qt::Key_Insert, Qt::NoModifier);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(creates, 1);
}

} // namespace
} // namespace bcv::test
