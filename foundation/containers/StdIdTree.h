// A tree of 64-bit ids with a value per node, found by id: the document-folder hierarchy and its users.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"

#include <QList>
#include <QString>
#include <functional>

namespace bcv {

/// A node of TStdIdTree: its id, its links (children from First to Last through Next and Prev) and its
/// value.
template<typename TValue> struct TStdIdTreeNode {
    qint64 ID = 0;
    TStdIdTreeNode *Parent = nullptr;
    TStdIdTreeNode *Next = nullptr;
    TStdIdTreeNode *Prev = nullptr;
    TStdIdTreeNode *Last = nullptr;
    TStdIdTreeNode *First = nullptr;
    TValue Value {};

    /// The links null.
    void Clear() { Parent = Next = Prev = Last = First = nullptr; }

    /// Links AChild (unlinked) as the last child.
    void AddChild(TStdIdTreeNode *AChild)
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

    /// Takes the node out of its parent's children; its Parent, Prev and Next become null.
    void Remove()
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

    /// The number of children, or with ARecursively of all descendants.
    int GetCount(bool ARecursively) const
    {
        int count = 0;
        for (const TStdIdTreeNode *child = First; child; child = child->Next)
            count += 1 + (ARecursively ? child->GetCount(true) : 0);
        return count;
    }
};

/// A tree of ids, each node found by its id through a dictionary whose records hold the nodes in place.
/// An id 0 given as a start node id stands for the root, which holds the top-level nodes and is never
/// handed to consumers. Not thread-safe; not copyable. Consumers must not change the tree.
template<typename TValue> class TStdIdTree
{
public:
    using TIdTreeNode = TStdIdTreeNode<TValue>;
    using PIdTreeNode = TIdTreeNode *;
    struct TIdTreeParentChildPair {
        qint64 ParentID = 0;
        qint64 ChildID = 0;
        TValue ChildValue {};
    };
    using TIdTreeNodeConsumer = std::function<void(qint64 AID, const TValue &AValue)>;

    TStdIdTree(qsizetype ACapacity, bool AKeepIndexOrder) : FTreeNodes(ACapacity, AKeepIndexOrder) { }
    TStdIdTree(const TStdIdTree &) = delete;
    TStdIdTree &operator=(const TStdIdTree &) = delete;

    void Clear()
    {
        FTreeNodes.Clear();
        FRootNode.Clear();
    }

    /// The node of AID, or null.
    TIdTreeNode *FindNode(qint64 AID) { return FTreeNodes.GetValueByKeyOrNIL(AID); }

    /// A new node AID, last child of AParent (the root when null). Throws when AID is already in the tree.
    TIdTreeNode *AddChild(TIdTreeNode *AParent, qint64 AID, const TValue &AValue)
    {
        TIdTreeNode *node = FTreeNodes.TryAppend(AID);
        if (!node)
            throw Exception(
                QStringLiteral("Failed to add a value to TStdIdTree.AddChild: the same value already exists"));
        node->ID = AID;
        node->Value = AValue;
        (AParent ? AParent : &FRootNode)->AddChild(node);
        return node;
    }
    /// As above under the node of AParentID; an id no node has puts the new node at the top level.
    TIdTreeNode *AddChild(qint64 AParentID, qint64 AID, const TValue &AValue)
    {
        return AddChild(FindNode(AParentID), AID, AValue);
    }

    /// Builds the tree from (parent, child) pairs in any order: a parent not yet met waits at the top level
    /// until a pair names it as a child. Throws, keeping the pairs before, when a child already has another
    /// parent ("Multiple parents are not allowed: ...") or the pair would make a node its own ancestor.
    void CopyFrom(const QList<TIdTreeParentChildPair> &AIdChildPairList)
    {
        const qsizetype count = AIdChildPairList.size();
        for (qsizetype i = 0; i < count; ++i) {
            const TIdTreeParentChildPair &pair = AIdChildPairList[i];
            TIdTreeNode *child = FindOrAppend(pair.ChildID);
            child->Value = pair.ChildValue;
            TIdTreeNode *parent = FTreeNodes.GetValueByKeyOrNIL(pair.ParentID);
            if (!parent) {
                parent = FindOrAppend(pair.ParentID);
                FRootNode.AddChild(parent);
            }
            if (child->Parent == parent)
                continue;
            if (child->Parent && child->Parent != &FRootNode)
                throw Exception(QStringLiteral("Multiple parents are not allowed: parent=%1, root=%2, i=%3, c=%4")
                                    .arg(PointerText(child->Parent), PointerText(&FRootNode))
                                    .arg(i)
                                    .arg(count));
            if (IsSelfOrAncestor(child, parent)) {
                if (!child->Parent)
                    FRootNode.AddChild(child);
                throw Exception(QStringLiteral("Cyclic parents are not allowed: parent=%1, child=%2, i=%3, c=%4")
                                    .arg(pair.ParentID)
                                    .arg(pair.ChildID)
                                    .arg(i)
                                    .arg(count));
            }
            if (child->Parent)
                child->Remove();
            parent->AddChild(child);
        }
    }

    /// Gives AStartNode (the root when null; the root itself is skipped) and each of its following siblings
    /// to the consumer, each followed by its descendants (depth first, pre-order).
    void Iterate(const TIdTreeNode *AStartNode, const TIdTreeNodeConsumer &AIdConsumer) const
    {
        const TIdTreeNode *start = AStartNode ? AStartNode : &FRootNode;
        const TIdTreeNode *stop = start->Parent;
        for (const TIdTreeNode *node = start; node;) {
            if (node != &FRootNode)
                AIdConsumer(node->ID, node->Value);
            if (node->First) {
                node = node->First;
                continue;
            }
            while (node && !node->Next) {
                node = node->Parent;
                if (node == stop)
                    node = nullptr;
            }
            if (node)
                node = node->Next;
        }
    }

    /// Every descendant of the node (the root when null), pre-order.
    void IterateChildren(const TIdTreeNode *AStartNode, const TIdTreeNodeConsumer &AIdConsumer) const
    {
        const TIdTreeNode *start = AStartNode ? AStartNode : &FRootNode;
        if (start->First)
            Iterate(start->First, AIdConsumer);
    }
    /// As above for the node of the id (the root for 0); nothing for an unknown id.
    void IterateChildren(qint64 AStartNodeID, const TIdTreeNodeConsumer &AIdConsumer) const
    {
        if (const TIdTreeNode *start = NodeOrRoot(AStartNodeID))
            IterateChildren(start, AIdConsumer);
    }

    /// The node and its following siblings, without descending; nothing for null or the root.
    void IterateSiblings(const TIdTreeNode *AStartNode, const TIdTreeNodeConsumer &AIdConsumer) const
    {
        if (!AStartNode || AStartNode == &FRootNode)
            return;
        for (const TIdTreeNode *node = AStartNode; node; node = node->Next)
            AIdConsumer(node->ID, node->Value);
    }
    /// As above for the node of the id; nothing for 0 or an unknown id.
    void IterateSiblings(qint64 AStartNodeID, const TIdTreeNodeConsumer &AIdConsumer) const
    {
        if (AStartNodeID != 0)
            IterateSiblings(FTreeNodes.GetValueByKeyOrNIL(AStartNodeID), AIdConsumer);
    }

    /// The number of children (with ARecursively of all descendants) of the node of the id (the root for
    /// 0); 0 for an unknown id.
    int CountChildren(qint64 AStartNodeID, bool ARecursively) const
    {
        const TIdTreeNode *start = NodeOrRoot(AStartNodeID);
        return start ? start->GetCount(ARecursively) : 0;
    }

private:
    const TIdTreeNode *NodeOrRoot(qint64 AID) const
    {
        return AID == 0 ? &FRootNode : FTreeNodes.GetValueByKeyOrNIL(AID);
    }

    TIdTreeNode *FindOrAppend(qint64 AID)
    {
        TIdTreeNode *node = FTreeNodes.TryAppend(AID);
        if (!node)
            return FTreeNodes.GetValueByKeyOrNIL(AID);
        node->ID = AID;
        return node;
    }

    static bool IsSelfOrAncestor(const TIdTreeNode *ANode, const TIdTreeNode *AOf)
    {
        for (const TIdTreeNode *p = AOf; p; p = p->Parent)
            if (p == ANode)
                return true;
        return false;
    }

    static QString PointerText(const void *APointer)
    {
        return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(APointer), 16, 16, QLatin1Char('0')).toUpper();
    }

    TStdUniqueIdKeyRefDictionary<TIdTreeNode> FTreeNodes;
    TIdTreeNode FRootNode;
};

} // namespace bcv
