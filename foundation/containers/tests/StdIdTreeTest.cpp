/*
 * Checks a tree whose nodes are found by id and which can be filled from parent and child pairs or
 * node by node. A pre-order walk turned into "id:value" texts makes structure and values
 * comparable in one step. The error tests also look at the tree after the exception, because a
 * refused pair must leave it connected.
 */
#include "foundation/containers/StdIdTree.h"

#include <gtest/gtest.h>

#include <QList>

namespace bcv {
namespace {

using TTree = TStdIdTree<QString>;
using TPair = TTree::TIdTreeParentChildPair;

// "id:value" of every node from the root down, pre-order.
QStringList Walk(const TTree &ATree, qint64 AStartID = 0)
{
    // Id 0 stands for the root. The start node itself is not reported, only what lies below it.
    QStringList seen;
    ATree.IterateChildren(AStartID,
        [&](qint64 AID, const QString &AValue) { seen.append(QString::number(AID) + QLatin1Char(':') + AValue); });
    return seen;
}

// The value is the child's id as text, so a node that has only appeared as a parent can be told by
// its empty value.
TPair Pair(qint64 AParent, qint64 AChild)
{
    return TPair {AParent, AChild, QString::number(AChild)};
}

TEST(StdIdTree, CopyFromTakesPairsInAnyOrder)
{
    TTree tree(4, false);
    // Node 1 is first named as a parent and only later placed under 5 with its value "1". Node 5
    // is never a child, so it stays at the top level with an empty value and shows as "5:".
    tree.CopyFrom({Pair(1, 2), Pair(5, 1), Pair(5, 6)});
    EXPECT_EQ(Walk(tree),
        (QStringList {QStringLiteral("5:"), QStringLiteral("1:1"), QStringLiteral("2:2"), QStringLiteral("6:6")}));
    // The flag chooses between direct children and the whole subtree: 5 has the children 1 and 6,
    // and with 2 below 1 the subtree counts 3. An unknown id counts 0.
    EXPECT_EQ(tree.CountChildren(0, false), 1);
    EXPECT_EQ(tree.CountChildren(5, false), 2);
    EXPECT_EQ(tree.CountChildren(5, true), 3);
    EXPECT_EQ(tree.CountChildren(77, true), 0);
    EXPECT_EQ(Walk(tree, 1), QStringList {QStringLiteral("2:2")});

    try {
        // Node 2 already lies under 1, so a second parent is refused. In the message i is the
        // index of the failing pair and c the number of pairs passed.
        tree.CopyFrom({Pair(3, 2)});
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Multiple parents are not allowed: parent=")));
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(", i=0, c=1")));
    }
    // The refused pair has not moved node 2.
    EXPECT_EQ(tree.FindNode(2)->Parent, tree.FindNode(1));
    tree.CopyFrom({Pair(1, 2)}); // the same pair again changes nothing
    EXPECT_EQ(tree.CountChildren(5, true), 3);
}

// In each case the last pair closes the circle, so i in the message is the last index. The third
// case is the shortest circle, a node that is its own parent.
TEST(StdIdTree, CopyFromRefusesCycles)
{
    struct Case {
        QList<TPair> Pairs;
        const char *Message;
    } cases[] = {
        {{Pair(1, 2), Pair(2, 1)}, "Cyclic parents are not allowed: parent=2, child=1, i=1, c=2"},
        {{Pair(1, 2), Pair(2, 3), Pair(3, 1)}, "Cyclic parents are not allowed: parent=3, child=1, i=2, c=3"},
        {{Pair(5, 5)}, "Cyclic parents are not allowed: parent=5, child=5, i=0, c=1"},
    };
    for (const Case &c : cases) {
        TTree tree(4, true);
        try {
            tree.CopyFrom(c.Pairs);
            ADD_FAILURE() << c.Message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QLatin1String(c.Message));
        }
        // Every node is still reachable from the root exactly once.
        QList<qint64> ids;
        // A circle cut off from the root would not be visited here and its ids would be missing,
        // while a node linked in twice would make the list longer than its unique copy.
        tree.IterateChildren(qint64(0), [&](qint64 AID, const QString &) { ids.append(AID); });
        QList<qint64> unique = ids;
        std::sort(unique.begin(), unique.end());
        unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
        EXPECT_EQ(ids.size(), unique.size());
        for (const TPair &pair : c.Pairs)
            EXPECT_TRUE(ids.contains(pair.ChildID)) << pair.ChildID;
    }
}

TEST(StdIdTree, AddChildAndIterate)
{
    TTree tree(2, false);
    EXPECT_TRUE(Walk(tree).isEmpty());
    auto *a = tree.AddChild(nullptr, 1, QStringLiteral("a"));
    tree.AddChild(a, 2, QStringLiteral("b"));
    // This overload looks the parent up by id; the calls above pass the parent node itself.
    tree.AddChild(qint64(1), 3, QStringLiteral("c"));
    tree.AddChild(qint64(999), 4, QStringLiteral("top")); // unknown parent: top level
    EXPECT_EQ(Walk(tree),
        (QStringList {QStringLiteral("1:a"), QStringLiteral("2:b"), QStringLiteral("3:c"), QStringLiteral("4:top")}));
    try {
        // The id is what must be unique: 2 is refused although the parent and the value differ
        // from the first time.
        tree.AddChild(nullptr, 2, QString());
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(), QStringLiteral("Failed to add a value to TStdIdTree.AddChild: the same value already exists"));
    }

    QList<qint64> siblings;
    const auto collect = [&](qint64 AID, const QString &) { siblings.append(AID); };
    tree.IterateSiblings(qint64(2), collect);
    EXPECT_EQ(siblings, (QList<qint64> {2, 3}));
    siblings.clear();
    // Neither the root's id nor an unknown id calls the handler.
    tree.IterateSiblings(qint64(0), collect);
    tree.IterateSiblings(qint64(77), collect);
    EXPECT_TRUE(siblings.isEmpty());

    QList<qint64> fromNode;
    tree.Iterate(a, [&](qint64 AID, const QString &) { fromNode.append(AID); });
    EXPECT_EQ(fromNode, (QList<qint64> {1, 2, 3, 4})); // the node, its subtree, then its following siblings

    // Clear must empty the id lookup as well as the links, or FindNode would return a node that is
    // gone.
    tree.Clear();
    EXPECT_TRUE(Walk(tree).isEmpty());
    EXPECT_EQ(tree.FindNode(1), nullptr);
}

} // namespace
} // namespace bcv
