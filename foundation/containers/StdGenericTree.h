// Trees kept in pooled records: a bare tree whose build and node tests its owner supplies, a tree of
// named folders over it, and that tree with named items in its folders, built into display nodes.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/containers/StdRecordMemoryManager.h"

#include <QString>
#include <functional>
#include <utility>

// None of the trees locks: the owner serialises access. None is copyable. Node pointers stay valid until
// the node is deleted or the tree cleared.

namespace bcv {

/// A node of TStdGenericTree: children run from First to Last through Next and Prev.
struct TStdGenericTreeNode {
    TStdGenericTreeNode *Parent = nullptr;
    TStdGenericTreeNode *Next = nullptr;
    TStdGenericTreeNode *Prev = nullptr;
    TStdGenericTreeNode *Last = nullptr;
    TStdGenericTreeNode *First = nullptr;

    /// All five links null.
    void Clear() { *this = TStdGenericTreeNode(); }
    /// Links AChild (unlinked) as the last child of this node.
    void LinkChildAsLast(TStdGenericTreeNode *AChild);
    /// Takes this node out of its parent's children; its Parent, Prev and Next become null.
    void Unlink();
};
using PStdGenericTreeNode = TStdGenericTreeNode *;

/// A tree of nodes from a record pool. Its owner supplies the build handler and the node tests; the
/// folder trees below install theirs. Top-level nodes hang under a root held in the tree, which is never
/// one of the caller's nodes.
class TStdGenericTree
{
public:
    /// Makes a display object for a node under AParentNode and answers it; the builder passes it as the
    /// parent of the nodes below. ANodeData tells the node: a tree node for a folder, a hash record for an
    /// item of TStdGenericFolderItemTree.
    using TBuildNodeCreator = std::function<void *(void *AParentNode, const QString &AName, void *ANodeData)>;
    using TBuildHandler = std::function<void(TStdGenericTreeNode *AStartNode, void *AParentNode,
        const TBuildNodeCreator &ANodeCreator, const QString &ASearchText)>;
    using TNodeDataTest = std::function<bool(void *ANodeData)>;
    /// Announces each node DeleteNode removes, deepest first.
    using TDeleteFolderEvent = std::function<void(TStdGenericTreeNode *AFolder)>;

    /// ACapacity nodes per pool block (less than 1 counts as 1).
    explicit TStdGenericTree(qsizetype ACapacity);
    TStdGenericTree(const TStdGenericTree &) = delete;
    TStdGenericTree &operator=(const TStdGenericTree &) = delete;

    /// Drops every node at once; announces nothing.
    void Clear();
    /// A new node, last child of AParent (of the root when null).
    TStdGenericTreeNode *AddChildAsLast(TStdGenericTreeNode *AParent);
    /// Deletes ANode and its whole subtree, deepest first, announcing each node through
    /// OnDeleteFolderEvent before it goes. Throws when ANode is not a present node of this tree.
    void DeleteNode(TStdGenericTreeNode *ANode);

    /// Runs the build handler; throws "Build handler is not assigned in TGenericTree.Build" without one.
    void Build(TStdGenericTreeNode *AStartNode, void *AParentNode, const TBuildNodeCreator &ANodeCreator);
    void Build(TStdGenericTreeNode *AStartNode, void *AParentNode, const TBuildNodeCreator &ANodeCreator,
        const QString &ASearchText);

    /// The handlers' answers; true when no handler is set.
    bool IsFiltered(void *ANodeData) const { return !FIsFilteredHandler || FIsFilteredHandler(ANodeData); }
    bool IsItem(void *ANodeData) const { return !FIsItemHandler || FIsItemHandler(ANodeData); }
    bool IsFolder(void *ANodeData) const { return !FIsFolderHandler || FIsFolderHandler(ANodeData); }

    void SetBuildHandler(TBuildHandler AHandler) { FBuildHandler = std::move(AHandler); }
    void SetIsFilteredHandler(TNodeDataTest AHandler) { FIsFilteredHandler = std::move(AHandler); }
    void SetIsItemHandler(TNodeDataTest AHandler) { FIsItemHandler = std::move(AHandler); }
    void SetIsFolderHandler(TNodeDataTest AHandler) { FIsFolderHandler = std::move(AHandler); }

    /// The parent of the top-level nodes; not a node to delete.
    TStdGenericTreeNode *RootNode() { return &FRootNode; }
    const TStdGenericTreeNode *RootNode() const { return &FRootNode; }

    TDeleteFolderEvent OnDeleteFolderEvent;

private:
    TStdRecordMemoryManager<TStdGenericTreeNode> FNodes;
    TStdGenericTreeNode FRootNode;
    TBuildHandler FBuildHandler;
    TNodeDataTest FIsFilteredHandler;
    TNodeDataTest FIsItemHandler;
    TNodeDataTest FIsFolderHandler;
};

/// A tree of named folders, each with a value. A null folder stands for the root.
template<typename TValue> class TStdGenericFolderTree
{
public:
    struct TFolderNameValuePair {
        QString Name;
        TValue Value {};
    };
    using TFolders = TStdUniquePointerKeyRefDictionary<TFolderNameValuePair>;

    explicit TStdGenericFolderTree(qsizetype ACapacity) : FGenericTree(ACapacity), FFolders(ACapacity, false)
    {
        FGenericTree.OnDeleteFolderEvent = [this](TStdGenericTreeNode *AFolder) { RemoveFolderEntry(AFolder); };
    }
    virtual ~TStdGenericFolderTree() = default;
    TStdGenericFolderTree(const TStdGenericFolderTree &) = delete;
    TStdGenericFolderTree &operator=(const TStdGenericFolderTree &) = delete;

    /// A new folder, last child of AParent. Throws "Failed to add a value to TGenericFolderTree<TValue>.
    /// AddFolder: ..." when the new node is already registered (the tree is corrupt); the node is then
    /// taken back.
    TStdGenericTreeNode *AddFolder(TStdGenericTreeNode *AParent, const QString &AFolderName, const TValue &AFolderValue)
    {
        TStdGenericTreeNode *folder = FGenericTree.AddChildAsLast(AParent);
        TFolderNameValuePair *pair = FFolders.TryAppend(folder);
        if (!pair) {
            // Taken back without announcing it: the registered entry belongs to whoever holds it.
            const auto event = std::exchange(FGenericTree.OnDeleteFolderEvent, nullptr);
            FGenericTree.DeleteNode(folder);
            FGenericTree.OnDeleteFolderEvent = event;
            throw Exception(QStringLiteral("Failed to add a value to TGenericFolderTree<TValue>.AddFolder: the same "
                                           "object already exists, tree is probably corrupt."));
        }
        pair->Name = AFolderName;
        pair->Value = AFolderValue;
        return folder;
    }

    /// Deletes the folder with all its subfolders. Throws when AFolder is not a folder of this tree.
    void DeleteFolder(TStdGenericTreeNode *AFolder) { FGenericTree.DeleteNode(AFolder); }

    /// Whether the folder (the root when null) has a subfolder.
    bool HasFolders(const TStdGenericTreeNode *AFolder) const
    {
        return (AFolder ? AFolder : FGenericTree.RootNode())->First != nullptr;
    }

    /// Drops every folder at once.
    virtual void Clear()
    {
        FGenericTree.Clear();
        FFolders.Clear();
    }

    /// Folder names and values by folder node.
    const TFolders &Folders() const { return FFolders; }
    TStdGenericTree &GenericTree() { return FGenericTree; }

protected:
    void RemoveFolderEntry(TStdGenericTreeNode *AFolder) { FFolders.TryDeleteByKey(AFolder); }

    TStdGenericTree FGenericTree;
    TFolders FFolders;
};

/// A folder tree with named items in its folders (several per folder), built into display nodes through
/// a node creator, optionally only along the items whose names contain a search text. Deleting a folder
/// deletes the items of every folder removed with it.
template<typename TFolderValue, typename TItemValue>
class TStdGenericFolderItemTree : public TStdGenericFolderTree<TFolderValue>
{
    using TBase = TStdGenericFolderTree<TFolderValue>;

public:
    struct TItemNameValuePair {
        QString Name;
        TItemValue Value {};
    };
    using TItems = TStdNonUniquePointerKeyDictionary<TItemNameValuePair>;
    using TBuildNodeCreator = TStdGenericTree::TBuildNodeCreator;

    TStdGenericFolderItemTree(qsizetype AFolderCapacity, qsizetype AItemCapacity)
        : TBase(AFolderCapacity), FItems(AItemCapacity, false)
    {
        TStdGenericTree &tree = this->FGenericTree;
        tree.OnDeleteFolderEvent = [this](TStdGenericTreeNode *AFolder) {
            FItems.DeleteByKey(AFolder);
            this->RemoveFolderEntry(AFolder);
        };
        tree.SetBuildHandler(
            [this](TStdGenericTreeNode *AStartNode, void *AParentNode, const TBuildNodeCreator &ANodeCreator,
                const QString &ASearchText) { Build(AStartNode, AParentNode, ANodeCreator, ASearchText); });
        tree.SetIsFilteredHandler([this](void *ANodeData) { return IsItem(ANodeData); });
        tree.SetIsItemHandler([this](void *ANodeData) { return IsItem(ANodeData); });
        tree.SetIsFolderHandler([this](void *ANodeData) { return IsFolder(ANodeData); });
    }

    /// Adds an item to the folder (the root when null).
    void AddItem(TStdGenericTreeNode *AParentFolder, const QString &AItemName, const TItemValue &AItemValue)
    {
        FItems.Add(FolderOrRoot(AParentFolder), TItemNameValuePair {AItemName, AItemValue});
    }

    /// Whether the folder (the root when null) holds an item.
    bool HasItems(const TStdGenericTreeNode *AFolder) const
    {
        return FItems.HasKey(const_cast<TStdGenericTreeNode *>(AFolder ? AFolder : this->FGenericTree.RootNode()));
    }

    /// From AStartNode (the root when null) along its following siblings, depth first: deletes every folder
    /// that holds no items and has no subfolders left, so item-less branches go bottom-up in one call.
    void DeleteEmptyFolders(TStdGenericTreeNode *AStartNode)
    {
        TStdGenericTreeNode *root = this->FGenericTree.RootNode();
        for (TStdGenericTreeNode *node = AStartNode ? AStartNode : root; node;) {
            if (node->First)
                DeleteEmptyFolders(node->First);
            TStdGenericTreeNode *next = node->Next;
            if (node != root && !node->First && !HasItems(node))
                this->DeleteFolder(node);
            node = next;
        }
    }

    /// Creates a display node for each folder and item from AStartNode (the root when null) and its
    /// following siblings down, folders before their items, each folder's items most recently added first.
    /// The root gets no display node: its folders and items get a null parent. With a search text only the
    /// items whose upper-cased names contain it and the folders leading to them are created; a search must
    /// start at the root (AStartNode and AParentNode null), else it throws.
    void Build(TStdGenericTreeNode *AStartNode, void *AParentNode, const TBuildNodeCreator &ANodeCreator,
        const QString &ASearchText = QString())
    {
        TStdGenericTreeNode *root = this->FGenericTree.RootNode();
        if (ASearchText.isEmpty()) {
            BuildNodes(AStartNode ? AStartNode : root, AParentNode, ANodeCreator, nullptr, nullptr);
            return;
        }
        if (AStartNode || AParentNode)
            throw Exception(QStringLiteral(
                "TGenericFolderItemTree<TFolderValue, TItemValue>.Build does not support partial tree search"));
        const QString searchText = ASearchText.toUpper();
        TStdUniquePointerList folders(100, false);
        TStdUniquePointerList items(100, false);
        NoteMatches(root, searchText, folders, items);
        BuildNodes(root, nullptr, ANodeCreator, &folders, &items);
    }

    /// Whether the node data is an item (a record of the item dictionary) rather than a folder.
    bool IsItem(const void *ANodeData) const { return FItems.Contains(ANodeData); }
    bool IsFolder(const void *ANodeData) const { return !IsItem(ANodeData); }

    /// The value of the item whose node data this is. Throws for a pointer that is no present item.
    TItemValue GetItemValueByNodeData(const void *ANodeData) const
    {
        if (auto *record = FItems.FindHashRecordByAddress(ANodeData))
            return record->Value.Value;
        throw Exception(QStringLiteral("Node data pointer is not an item in TGenericFolderItemTree<TFolderValue, "
                                       "TItemValue>.GetItemValueByNodeData"));
    }

    /// Drops every item and folder at once.
    void Clear() override
    {
        FItems.Clear();
        TBase::Clear();
    }

private:
    TStdGenericTreeNode *FolderOrRoot(TStdGenericTreeNode *AFolder)
    {
        return AFolder ? AFolder : this->FGenericTree.RootNode();
    }

    /// Notes each item under ANode whose upper-cased name contains ASearchText, and the folders from its
    /// folder up to (not including) the root.
    void NoteMatches(TStdGenericTreeNode *ANode, const QString &ASearchText, TStdUniquePointerList &AFolders,
        TStdUniquePointerList &AItems)
    {
        TStdGenericTreeNode *root = this->FGenericTree.RootNode();
        typename TItems::PHashRecord item = nullptr;
        while (FItems.Iterate(ANode, item)) {
            if (!item->Value.Name.toUpper().contains(ASearchText))
                continue;
            AItems.TryAdd(item);
            for (TStdGenericTreeNode *folder = ANode; folder && folder != root; folder = folder->Parent)
                if (!AFolders.TryAdd(folder))
                    break;
        }
        for (TStdGenericTreeNode *child = ANode->First; child; child = child->Next)
            NoteMatches(child, ASearchText, AFolders, AItems);
    }

    void BuildNodes(TStdGenericTreeNode *AStartNode, void *AParentNode, const TBuildNodeCreator &ANodeCreator,
        const TStdUniquePointerList *AFolders, const TStdUniquePointerList *AItems)
    {
        TStdGenericTreeNode *root = this->FGenericTree.RootNode();
        for (TStdGenericTreeNode *node = AStartNode; node; node = node->Next) {
            void *display = nullptr;
            if (node != root) {
                if (AFolders && !AFolders->HasKey(node))
                    continue;
                if (const auto *folder = this->FFolders.GetValueByKeyOrNIL(node))
                    display = ANodeCreator(AParentNode, folder->Name, node);
            }
            if (node->First)
                BuildNodes(node->First, display, ANodeCreator, AFolders, AItems);
            typename TItems::PHashRecord item = nullptr;
            while (FItems.Iterate(node, item))
                if (!AItems || AItems->HasKey(item))
                    ANodeCreator(display, item->Value.Name, item);
        }
    }

    TItems FItems;
};

} // namespace bcv
