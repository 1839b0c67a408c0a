/*
 * Exercises three layers of tree: the plain node tree, the folder tree that keeps a value per
 * folder, and the tree of folders with items. Deletions are checked through the delete event, the
 * folder count and what a later build shows. Builds run with a creator closure that records each
 * display node instead of making a real one. Error cases compare the complete message text, so
 * rewording a message in the tree breaks these tests.
 */
#include "foundation/containers/StdGenericTree.h"

#include <gtest/gtest.h>

#include <QList>
#include <QMap>

namespace bcv {
namespace {

using TTree = TStdGenericFolderItemTree<int, int>;

// Records the display nodes a build creates: each gets a number, its name and its parent's name.
struct TDisplay {
    QStringList Created; // "name<-parent", "parent" empty for a top-level node
    QMap<quintptr, QString> Names;
    // Starts at 1 because 0 would turn into a null pointer, which means "no parent". Key 0 is
    // therefore never in Names, and a top-level node gets an empty parent name.
    int NextId = 1;

    TStdGenericTree::TBuildNodeCreator Creator()
    {
        // The closure holds this, so the TDisplay has to stay alive and in place while a build
        // uses it.
        return [this](void *AParent, const QString &AName, void *) -> void * {
            Created.append(AName + QStringLiteral("<-") + Names.value(reinterpret_cast<quintptr>(AParent)));
            // The number itself is passed off as the display node's pointer. The tree hands it
            // back as AParent for the children, and it is never dereferenced.
            const auto id = static_cast<quintptr>(NextId++);
            Names.insert(id, AName);
            return reinterpret_cast<void *>(id);
        };
    }
};

// The tree is a(b(b1, b2), c) followed by d. Children are announced before their parent and
// siblings in order, so a handler never meets a node whose parent was announced earlier.
TEST(StdGenericTree, DeleteNodeAnnouncesTheSubtreeDeepestFirst)
{
    TStdGenericTree tree(2);
    QMap<TStdGenericTreeNode *, QString> names;
    const auto add = [&](TStdGenericTreeNode *AParent, const char *AName) {
        TStdGenericTreeNode *node = tree.AddChildAsLast(AParent);
        names.insert(node, QLatin1String(AName));
        return node;
    };
    TStdGenericTreeNode *a = add(nullptr, "a");
    TStdGenericTreeNode *b = add(a, "b");
    add(b, "b1");
    add(b, "b2");
    add(a, "c");
    TStdGenericTreeNode *d = add(nullptr, "d");
    QStringList announced;
    tree.OnDeleteFolderEvent = [&](TStdGenericTreeNode *ANode) { announced.append(names.value(ANode)); };
    tree.DeleteNode(a);
    EXPECT_EQ(announced,
        (QStringList {QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b"), QStringLiteral("c"),
            QStringLiteral("a")}));
    // With a gone, d is the only top-level node, so both ends of the root's list and d's back link
    // must have been updated.
    EXPECT_EQ(tree.RootNode()->First, d);
    EXPECT_EQ(tree.RootNode()->Last, d);
    EXPECT_EQ(d->Prev, nullptr);

    EXPECT_THROW(tree.DeleteNode(a), Exception); // already freed
    EXPECT_THROW(tree.DeleteNode(tree.RootNode()), Exception);
    EXPECT_THROW(tree.DeleteNode(nullptr), Exception);
    // A node that did not come from this tree is refused as well.
    TStdGenericTreeNode foreign;
    EXPECT_THROW(tree.DeleteNode(&foreign), Exception);
    EXPECT_EQ(tree.AddChildAsLast(nullptr), a); // the freed record is handed out again, clean
    EXPECT_EQ(a->First, nullptr);
}

// The folders form one chain, Keep > Top > Middle > Bottom, with an item in Middle and one in
// Keep. Deleting Top must drop three of the four folder entries and the deep item, while Keep and
// its own item stay.
TEST(StdGenericTree, DeletingAFolderRemovesItsSubfoldersAndTheirItems)
{
    TTree tree(4, 4);
    TStdGenericTreeNode *keep = tree.AddFolder(nullptr, QStringLiteral("Keep"), 0);
    TStdGenericTreeNode *top = tree.AddFolder(keep, QStringLiteral("Top"), 1);
    TStdGenericTreeNode *middle = tree.AddFolder(top, QStringLiteral("Middle"), 2);
    tree.AddFolder(middle, QStringLiteral("Bottom"), 3);
    tree.AddItem(middle, QStringLiteral("deep item"), 30);
    tree.AddItem(keep, QStringLiteral("kept item"), 10);
    EXPECT_EQ(tree.Folders().Count(), 4);
    EXPECT_TRUE(tree.HasFolders(keep));

    tree.DeleteFolder(top);
    EXPECT_EQ(tree.Folders().Count(), 1);
    EXPECT_FALSE(tree.HasFolders(keep));
    EXPECT_TRUE(tree.HasItems(keep));
    // The build shows that the deep item is gone too, which the folder count alone would not tell.
    TDisplay display;
    tree.Build(nullptr, nullptr, display.Creator());
    EXPECT_EQ(display.Created, (QStringList {QStringLiteral("Keep<-"), QStringLiteral("kept item<-Keep")}));
}

// A stays because of its item but loses its empty subfolder B. C holds only D, and D holds only E,
// so C counts as empty only once the folders below it are gone.
TEST(StdGenericTree, DeleteEmptyFoldersKeepsFoldersWithItems)
{
    TTree tree(4, 4);
    TStdGenericTreeNode *a = tree.AddFolder(nullptr, QStringLiteral("A"), 0);
    tree.AddFolder(a, QStringLiteral("B"), 0);
    tree.AddItem(a, QStringLiteral("item"), 1);
    TStdGenericTreeNode *c = tree.AddFolder(nullptr, QStringLiteral("C"), 0);
    // The inner call creates D under C and its result is the parent of E.
    tree.AddFolder(tree.AddFolder(c, QStringLiteral("D"), 0), QStringLiteral("E"), 0);
    // A null start folder means the whole tree.
    tree.DeleteEmptyFolders(nullptr);
    EXPECT_EQ(tree.Folders().Count(), 1);
    EXPECT_FALSE(tree.HasFolders(a));
    EXPECT_EQ(tree.GenericTree().RootNode()->First, a);
    EXPECT_EQ(tree.GenericTree().RootNode()->Last, a);
}

TEST(StdGenericTree, BuildCreatesFoldersThenItemsAndFiltersBySearch)
{
    TTree tree(4, 4);
    TStdGenericTreeNode *x = tree.AddFolder(nullptr, QStringLiteral("X"), 0);
    TStdGenericTreeNode *y = tree.AddFolder(x, QStringLiteral("Y"), 0);
    TStdGenericTreeNode *z = tree.AddFolder(nullptr, QStringLiteral("Z"), 0);
    tree.AddItem(y, QStringLiteral("Invoice 1"), 1);
    tree.AddItem(y, QStringLiteral("Notes"), 2);
    tree.AddItem(z, QStringLiteral("Letter"), 3);
    tree.AddItem(nullptr, QStringLiteral("Loose"), 4);

    TDisplay all;
    tree.GenericTree().Build(nullptr, nullptr, all.Creator());
    // Within a folder the subfolders come before the items, and the items appear with the last
    // added first: "Notes" before "Invoice 1". The top level follows the same rule, so "Loose"
    // comes after Z and its content.
    EXPECT_EQ(all.Created,
        (QStringList {QStringLiteral("X<-"), QStringLiteral("Y<-X"), QStringLiteral("Notes<-Y"),
            QStringLiteral("Invoice 1<-Y"), QStringLiteral("Z<-"), QStringLiteral("Letter<-Z"),
            QStringLiteral("Loose<-")}));

    // The search ignores case and matches part of a name. X and Y have no match of their own but
    // are created because they lead to "Invoice 1"; Z, "Letter", "Notes" and "Loose" are left out.
    TDisplay found;
    tree.GenericTree().Build(nullptr, nullptr, found.Creator(), QStringLiteral("inv"));
    EXPECT_EQ(
        found.Created, (QStringList {QStringLiteral("X<-"), QStringLiteral("Y<-X"), QStringLiteral("Invoice 1<-Y")}));

    TDisplay part;
    // A build that starts at a folder creates that folder too, as a top-level display node, so Y
    // has no parent name here.
    tree.Build(y, nullptr, part.Creator());
    EXPECT_EQ(part.Created,
        (QStringList {QStringLiteral("Y<-"), QStringLiteral("Notes<-Y"), QStringLiteral("Invoice 1<-Y")}));
    // A start folder and a search text cannot be combined. ADD_FAILURE is reached only if the call
    // does not throw.
    try {
        tree.Build(y, nullptr, part.Creator(), QStringLiteral("inv"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral(
                "TGenericFolderItemTree<TFolderValue, TItemValue>.Build does not support partial tree search"));
    }
}

TEST(StdGenericTree, NodeDataTellsItemsFromFolders)
{
    TTree tree(4, 4);
    TStdGenericTreeNode *folder = tree.AddFolder(nullptr, QStringLiteral("F"), 0);
    tree.AddItem(folder, QStringLiteral("item"), 42);
    QList<void *> items;
    // The creator is called for the folder as well, so IsItem picks out the item's data pointer.
    // Returning null is enough, since no display nodes are needed here.
    tree.Build(nullptr, nullptr, [&](void *, const QString &, void *AData) -> void * {
        if (tree.IsItem(AData))
            items.append(AData);
        return nullptr;
    });
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(tree.GenericTree().IsItem(items[0]));
    EXPECT_TRUE(tree.IsFolder(folder));
    // True for an item even though the build had no search text.
    EXPECT_TRUE(tree.GenericTree().IsFiltered(items[0]));
    EXPECT_EQ(tree.GetItemValueByNodeData(items[0]), 42);

    const QString notAnItem = QStringLiteral(
        "Node data pointer is not an item in TGenericFolderItemTree<TFolderValue, TItemValue>.GetItemValueByNodeData");
    // One pointer is a real node of the wrong kind, the other lies one byte inside a valid item.
    // The second shows that the address has to match an item exactly.
    for (const void *data :
        {static_cast<const void *>(folder), static_cast<const void *>(static_cast<char *>(items[0]) + 1)}) {
        try {
            tree.GetItemValueByNodeData(data);
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), notAnItem);
        }
    }
    tree.DeleteFolder(folder); // the item goes with its folder; its stale node data is refused
    EXPECT_THROW(tree.GetItemValueByNodeData(items[0]), Exception);
}

// The first part uses a plain tree without handlers, the second a folder tree whose entries no
// longer agree with its nodes.
TEST(StdGenericTree, TreeErrorsCarryTheirExactTexts)
{
    TStdGenericTree bare(4);
    try {
        bare.Build(nullptr, nullptr, [](void *, const QString &, void *) -> void * { return nullptr; });
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Build handler is not assigned in TGenericTree.Build"));
    }
    EXPECT_TRUE(bare.IsItem(nullptr)); // no handler: true

    // A deletion that bypasses the folder tree leaves a stale entry; the next folder reuses that node.
    TStdGenericFolderTree<int> folders(4);
    TStdGenericTreeNode *gone = folders.AddFolder(nullptr, QStringLiteral("gone"), 1);
    // The folder tree learns of deleted nodes through this event. With the handler removed,
    // deleting the node leaves its entry behind, and the next AddFolder gets the same node address
    // and collides with that entry.
    folders.GenericTree().OnDeleteFolderEvent = nullptr;
    folders.DeleteFolder(gone);
    try {
        folders.AddFolder(nullptr, QStringLiteral("new"), 2);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("Failed to add a value to TGenericFolderTree<TValue>.AddFolder: the same "
                           "object already exists, tree is probably corrupt."));
    }
    EXPECT_FALSE(folders.HasFolders(nullptr)); // the refused node was taken back
}

} // namespace
} // namespace bcv
