/*
 * Maintains a tree whose nodes come from the FNodes pool and hang under a built-in root through
 * parent, sibling and first/last child pointers. Adding takes a node from the pool and links it;
 * deleting unlinks each node before giving it back. Build passes its work to the assigned handler.
 */
#include "foundation/containers/StdGenericTree.h"

namespace bcv {

void TStdGenericTreeNode::LinkChildAsLast(TStdGenericTreeNode *AChild)
{
    AChild->Prev = Last;
    AChild->Next = nullptr;
    if (Last)
        Last->Next = AChild;
    else
        First = AChild;
    Last = AChild;
    AChild->Parent = this;
}

// Leaves the node's own First and Last alone. Removing an only child sets both ends of the
// parent's list to null, which DeleteNode relies on to see that a parent has become a leaf.
void TStdGenericTreeNode::Unlink()
{
    if (Prev)
        Prev->Next = Next;
    else if (Parent)
        Parent->First = Next;
    if (Next)
        Next->Prev = Prev;
    else if (Parent)
        Parent->Last = Prev;
    Prev = Next = Parent = nullptr;
}

TStdGenericTree::TStdGenericTree(qsizetype ACapacity) : FNodes(ACapacity) { }

void TStdGenericTree::Clear()
{
    FNodes.Clear();
    // The root is held outside the pool, so its child links must be reset too.
    FRootNode.Clear();
}

TStdGenericTreeNode *TStdGenericTree::AddChildAsLast(TStdGenericTreeNode *AParent)
{
    TStdGenericTreeNode *node = FNodes.Allocate();
    node->Clear();
    (AParent ? AParent : &FRootNode)->LinkChildAsLast(node);
    return node;
}

void TStdGenericTree::DeleteNode(TStdGenericTreeNode *ANode)
{
    // A present node always has a parent (the root for top-level nodes); a freed one has none.
    if (!ANode || FNodes.RecordAt(ANode) != ANode || !ANode->Parent)
        throw Exception(QStringLiteral("Node is not a node of this tree in TStdGenericTree.DeleteNode"));
    // Deepest first, children from First along Next: the same order as deleting each child's subtree
    // before its parent, without recursion.
    TStdGenericTreeNode *node = ANode;
    for (;;) {
        while (node->First)
            node = node->First;
        // Must be read before Unlink wipes the links. For X with children A and B the order is A,
        // B, X; the null at X ends the loop before it reaches X's siblings.
        TStdGenericTreeNode *next = node == ANode ? nullptr : (node->Next ? node->Next : node->Parent);
        // The handler sees the node still linked to its parent but already without children.
        if (OnDeleteFolderEvent)
            OnDeleteFolderEvent(node);
        node->Unlink();
        FNodes.Deallocate(node);
        if (!next)
            break;
        node = next;
    }
}

void TStdGenericTree::Build(TStdGenericTreeNode *AStartNode, void *AParentNode, const TBuildNodeCreator &ANodeCreator)
{
    Build(AStartNode, AParentNode, ANodeCreator, QString());
}

void TStdGenericTree::Build(TStdGenericTreeNode *AStartNode, void *AParentNode, const TBuildNodeCreator &ANodeCreator,
    const QString &ASearchText)
{
    if (!FBuildHandler)
        throw Exception(QStringLiteral("Build handler is not assigned in TGenericTree.Build"));
    FBuildHandler(AStartNode, AParentNode, ANodeCreator, ASearchText);
}

} // namespace bcv
