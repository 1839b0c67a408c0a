/*
 * Fills a tree widget with the cached document folders and, if wanted, with the sub-folder names
 * found in TT_DOCS. A load rebuilds the whole tree, brings back the former selection or a
 * neighbour of it, and starts a document count when nodes carry TCategoryTreeNodeInfo records. The
 * count's callback writes the numbers into those records and then removes empty nodes if asked to.
 * A node's kind is not stored but derived by GetTreeNodeInfo from its depth, its data and
 * FShowRoot, so whoever adds nodes must keep to that scheme. FQuiet holds back OnChange while the
 * tree is rebuilt or pruned.
 */
#include "screens/documents/ClassViewCategoriesManager.h"

#include "datacache/DBC_Factory.h"
#include "gui/DocumentUploadState.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "sql/driver/SQL_Driver.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace bcv {

namespace {

// Node images: folder 0 (selected 2), hidden folder and sub-folder 1 (selected 3).
QIcon NodeIcon(int AImage)
{
    switch (AImage) {
    case 0:
        return QIcon::fromTheme(QStringLiteral("folder"));
    // An icon theme may lack the grey or the open folder; the plain folder then takes its place.
    case 1:
        return QIcon::fromTheme(QStringLiteral("folder-grey"), QIcon::fromTheme(QStringLiteral("folder")));
    case 2:
        return QIcon::fromTheme(QStringLiteral("folder-open"), QIcon::fromTheme(QStringLiteral("folder")));
    default:
        return QIcon::fromTheme(QStringLiteral("folder-grey"), QIcon::fromTheme(QStringLiteral("folder")));
    }
}

// The selected image is always two above the normal one, so AImage must be 0 or 1: 0 pairs with 2,
// and 1 with 3.
void SetNodeImages(QTreeWidgetItem *ANode, int AImage)
{
    QIcon icon = NodeIcon(AImage);
    icon.addPixmap(NodeIcon(AImage + 2).pixmap(16), QIcon::Selected);
    ANode->setIcon(0, icon);
}

/// Siblings sort by their text, letter case ignored.
class TFolderTreeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // QTreeWidget calls this operator while sorting. It looks at column 0 whichever column the
    // sort names.
    bool operator<(const QTreeWidgetItem &AOther) const override
    {
        return text(0).compare(AOther.text(0), Qt::CaseInsensitive) < 0;
    }
};

/// Every node in display order (each node, then its subtree).
template<class F> void ForEachNode(QTreeWidget *ATree, F AVisit)
{
    // HideEmptyFolderNodes relies on this order: a parent must be visited before its descendants.
    for (QTreeWidgetItemIterator it(ATree); *it; ++it)
        AVisit(*it);
}

} // namespace

void TTreeNodeInfo::Assign(
    TSelectedNodeType ANodeType, qint64 ACategoryID, const QString &ASubCategory, const QString &AFolderInfoSignature)
{
    NodeType = ANodeType;
    CategoryID = ACategoryID;
    SubCategory = ASubCategory;
    FolderInfoSignature = AFolderInfoSignature;
}

TViewCategoriesManager::TViewCategoriesManager(QTreeWidget *ATreeView, TDBC_Factory *ADBC_Factory)
    : FTreeViewCategories(ATreeView), FDBC_Factory(ADBC_Factory)
{
    // The tree serves as both sender and context object, so the connection lives as long as the
    // tree and not as long as this manager. The lambda holds this, which is why the destructor has
    // to disconnect it.
    QObject::connect(FTreeViewCategories, &QTreeWidget::currentItemChanged, FTreeViewCategories,
        [this](QTreeWidgetItem *ACurrent, QTreeWidgetItem *) {
            // ACurrent is null when no node is current any more, so OnChange handlers must expect
            // that.
            if (!FQuiet && OnChange)
                OnChange(ACurrent);
        });
}

TViewCategoriesManager::~TViewCategoriesManager()
{
    // The tree must still exist at this point. Disconnecting comes first so that no selection
    // change reaches a half-destroyed manager, and the threads are then ended because the count
    // callback holds this too.
    QObject::disconnect(FTreeViewCategories, &QTreeWidget::currentItemChanged, FTreeViewCategories, nullptr);
    AbortAndWaitForThreads();
}

void TViewCategoriesManager::SetViewCategoriesMode(TViewCategoriesMode AMode)
{
    // Any other mode is refused before the field changes, so the previous mode stays in force
    // after the exception.
    if (AMode != cmCategories)
        throw Exception(QStringLiteral("Invalid folder view mode in TViewCategoriesManager.GetTreeNodeInfo"));
    FViewCategoriesMode = AMode;
}

// ---- Node data

bool TViewCategoriesManager::HasData(const QTreeWidgetItem *ANode)
{
    // True for either form of node data, the record or the plain ID. The root node has none.
    return ANode && ANode->data(0, kNodeDataRole).isValid();
}

bool TViewCategoriesManager::GetNodeRecord(const QTreeWidgetItem *ANode, TCategoryTreeNodeInfo &ARecord)
{
    if (!ANode)
        return false;
    const QVariant data = ANode->data(0, kNodeDataRole);
    // The exact type is checked as well, because canConvert alone would also accept a different
    // type that Qt knows how to convert. A node with a plain ID must fail here so that
    // GetCategoryID reads it the other way.
    if (!data.canConvert<TCategoryTreeNodeInfo>() || data.typeId() != qMetaTypeId<TCategoryTreeNodeInfo>())
        return false;
    ARecord = data.value<TCategoryTreeNodeInfo>();
    return true;
}

void TViewCategoriesManager::SetNodeRecord(QTreeWidgetItem *ANode, const TCategoryTreeNodeInfo &ARecord)
{
    ANode->setData(0, kNodeDataRole, QVariant::fromValue(ARecord));
}

// Stores the ID in one of two forms, depending on UseCategoryTreeNodeInfo. The plain form leaves
// the node without data for an ID of 0, and HasData then reports false.
void TViewCategoriesManager::SetNodeData(QTreeWidgetItem *ANode, qint64 ACategoryID) const
{
    if (UseCategoryTreeNodeInfo) {
        TCategoryTreeNodeInfo record;
        record.CategoryID = ACategoryID;
        SetNodeRecord(ANode, record);
    } else if (ACategoryID != 0) {
        ANode->setData(0, kNodeDataRole, QVariant::fromValue(ACategoryID));
    }
}

// Reads both forms of node data: the record first, then the plain ID. A null node or one without
// data gives 0.
qint64 TViewCategoriesManager::GetCategoryID(QTreeWidgetItem *ANode) const
{
    TCategoryTreeNodeInfo record;
    if (GetNodeRecord(ANode, record))
        return record.CategoryID;
    return ANode ? ANode->data(0, kNodeDataRole).toLongLong() : 0;
}

qint64 TViewCategoriesManager::GetCategoryID() const
{
    // For a selected sub-folder this is the ID of the folder that contains it, since the
    // description takes it from the parent node.
    return GetTreeNodeInfo().CategoryID;
}

QString TViewCategoriesManager::GetTreeNodeTextPath(const QTreeWidgetItem *ANode)
{
    QString path;
    // Climbs to the top and puts each text in front, so the path starts with a backslash: a node
    // "Leases" below "Contracts" gives \Contracts\Leases when "Contracts" is at the top level.
    for (const QTreeWidgetItem *node = ANode; node; node = node->parent())
        path = QLatin1Char('\\') + node->text(0) + path;
    return path;
}

QTreeWidgetItem *TViewCategoriesManager::FindTreeNodeByTextPath(QTreeWidget *ATree, const QString &APath)
{
    // Paths are compared exactly, letter case included. Siblings with the same text share a path,
    // and the first in display order is returned.
    for (QTreeWidgetItemIterator it(ATree); *it; ++it)
        if (GetTreeNodeTextPath(*it) == APath)
            return *it;
    return nullptr;
}

// The new item belongs to its parent, or to the tree when AParent is null. A negative AImage
// leaves it without an icon.
QTreeWidgetItem *TViewCategoriesManager::NewNode(QTreeWidgetItem *AParent, const QString &AText, int AImage)
{
    auto *node = AParent ? new TFolderTreeItem(AParent) : new TFolderTreeItem(FTreeViewCategories);
    node->setText(0, AText);
    if (AImage >= 0)
        SetNodeImages(node, AImage);
    return node;
}

// ---- Loading

QTreeWidgetItem *TViewCategoriesManager::LoadCategories()
{
    // The selection is kept as descriptions, since clear() deletes the items themselves. They are
    // tried in order: the node, its next sibling, its previous sibling.
    TTreeNodeInfo remembered[3];
    if (QTreeWidgetItem *selected = FTreeViewCategories->currentItem()) {
        remembered[0] = GetTreeNodeInfo(selected);
        QTreeWidgetItem *parent = selected->parent();
        const int index = parent ? parent->indexOfChild(selected) : FTreeViewCategories->indexOfTopLevelItem(selected);
        auto sibling = [&](int AIndex) -> QTreeWidgetItem * {
            if (AIndex < 0)
                return nullptr;
            return parent ? parent->child(AIndex) : FTreeViewCategories->topLevelItem(AIndex);
        };
        remembered[1] = GetTreeNodeInfo(sibling(index + 1));
        remembered[2] = GetTreeNodeInfo(sibling(index - 1));
        // An only child has no neighbours to fall back on, so its parent takes the second place.
        // If the only sub-folder of folder 5 has vanished after the reload, folder 5 gets
        // selected.
        if (remembered[1].NodeType == ntNoSelection && remembered[2].NodeType == ntNoSelection)
            remembered[1] = GetTreeNodeInfo(parent);
    }

    QTreeWidgetItem *found = nullptr;
    // Clearing and refilling changes the current item several times; OnChange must not see these
    // passing states.
    FQuiet = true;
    FTreeViewCategories->setUpdatesEnabled(false);
    // With sorting off, nodes stay where they are inserted, and the tree is sorted once when it is
    // complete.
    FTreeViewCategories->setSortingEnabled(false);
    // It may point to a node that clear() is about to delete.
    FDropTarget = nullptr;
    try {
        FTreeViewCategories->clear();
        // Without a root FRootNode is null, and NewNode then puts the first folder level at the
        // top of the tree. The root gets no node data.
        FRootNode = FShowRoot ? NewNode(nullptr, kRootText, -1) : nullptr;
        PopulateTreeView();
        // The value -1 means that nothing is excluded. Deleting the item takes its whole subtree
        // with it.
        if (FExcludedCategoryID != -1)
            if (QTreeWidgetItem *excluded = FindCategoryTreeNode(FExcludedCategoryID))
                delete excluded;
        FTreeViewCategories->expandAll();
    } catch (...) {
        // Updates and notifications must be switched on again before the exception leaves, or the
        // tree would stay frozen and silent. Nodes added so far remain, and the old selection is
        // not restored.
        FTreeViewCategories->sortItems(0, Qt::AscendingOrder);
        FTreeViewCategories->setUpdatesEnabled(true);
        FQuiet = false;
        throw;
    }
    FTreeViewCategories->sortItems(0, Qt::AscendingOrder);
    FTreeViewCategories->setUpdatesEnabled(true);

    // An unused place holds ntNoSelection, for which FindTreeNode returns null, so the search
    // moves on to the next.
    for (const TTreeNodeInfo &info : remembered)
        if ((found = FindTreeNode(info)))
            break;
    if (found)
        FTreeViewCategories->scrollToItem(found);
    // Lifted before the selection is set, so that OnChange hears of the restored node.
    FQuiet = false;
    FTreeViewCategories->setCurrentItem(found);
    if (!found)
        FTreeViewCategories->clearSelection();
    // Without records the nodes have nowhere to keep a count.
    if (UseCategoryTreeNodeInfo)
        UpdateDocumentCount();
    // This reports the finished tree. When a count was started, OnFinishLoad is called once more
    // after its numbers are in, so a handler must cope with repeated calls.
    if (OnFinishLoad)
        OnFinishLoad(this);
    return found;
}

void TViewCategoriesManager::PopulateTreeView()
{
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    std::vector<qint64> ids;
    // The order matters: a folder is attached through the nodes map, so its parent must come
    // earlier in the list or the folder would be dropped.
    folders->IterateTree([&](qint64 AID, const qint32 &) { ids.push_back(AID); });

    QHash<qint64, QTreeWidgetItem *> nodes;
    for (const qint64 id : ids) {
        qint64 parentId = 0;
        QString name;
        bool hidden = false;
        {
            // The needed values are copied out so that the record is released at the end of this
            // block, before any node is built.
            IDBC_CacheRecord<TDBC_DocumentFolderRecord> folder = folders->GetRecordIntf(id);
            if (!folder || folder->GetDeletedValue())
                continue;
            hidden = folder->GetHidden();
            // A hidden folder that is skipped gets no entry in nodes, which makes its children
            // drop out too.
            if (hidden && !FShowHidden)
                continue;
            parentId = folder->GetParentID();
            name = folder->GetName();
        }
        // A parent ID of 0 marks a folder of the first level; it goes below the root node or, if
        // that is null, to the top of the tree.
        QTreeWidgetItem *parentNode = FRootNode;
        if (parentId != 0) {
            parentNode = nodes.value(parentId);
            if (!parentNode)
                continue; // a skipped parent hides its whole subtree
        }
        QTreeWidgetItem *node = NewNode(parentNode, name, hidden ? 1 : 0);
        SetNodeData(node, id);
        nodes.insert(id, node);
    }

    if (!ShowSubcategories)
        return;
    // DISTINCT works on the pair of name and folder, so a name used in two folders yields two rows
    // and a node in each. A sub-folder has no record of its own: it exists as long as some
    // undeleted document carries its name.
    QString sql = QStringLiteral(
        "SELECT DISTINCT [DOC_SUBCATEGORY], [CATEGORY_ID] FROM [TT_DOCS] WHERE ([DOC_DELETED] = 0) AND (NOT "
        "([DOC_SUBCATEGORY] IS NULL)) AND ([DOC_SUBCATEGORY]<>'')");
    // A client or user ID of 0 means no restriction.
    if (FCustomerID != 0)
        sql += QStringLiteral(" AND ([CUSTOMER_ID]=%1)").arg(FCustomerID);
    if (FUserID != 0)
        sql += QStringLiteral(" AND ([OWNER_ID]=%1)").arg(FUserID);
    sql += QStringLiteral(" ORDER BY [DOC_SUBCATEGORY]");
    TSQL_QueryPtr query = FDBC_Factory->CreateQuery();
    FDBC_Factory->sqlIterate(*query, sql, [&](TSQL_Query &AQuery) {
        const Variant folderValue = AQuery.FieldByName(QStringLiteral("CATEGORY_ID")).Value();
        const qint64 folderId = folderValue.IsNull() ? 0 : folderValue.ToInt64();
        // This test covers the whole branch and does not look at FShowHidden.
        if (folders->BranchIsHidden(folderId, true) || folders->BranchIsDeleted(folderId, true))
            return;
        QTreeWidgetItem *folderNode = nodes.value(folderId);
        // A name made only of white space is empty after trimming and gets no node, and neither
        // does one whose folder was not loaded above.
        const QString name = AQuery.FieldByName(QStringLiteral("DOC_SUBCATEGORY")).Value().ToString().trimmed();
        if (!folderNode || name.isEmpty())
            return;
        QTreeWidgetItem *node = NewNode(folderNode, name, 1);
        // The record keeps a category ID of 0, which is how the counting code and GetTreeNodeInfo
        // tell a sub-folder from a folder.
        if (UseCategoryTreeNodeInfo)
            SetNodeRecord(node, TCategoryTreeNodeInfo());
    });
}

// ---- Descriptions

TTreeNodeInfo TViewCategoriesManager::GetTreeNodeInfo(QTreeWidgetItem *ANode) const
{
    TTreeNodeInfo info;
    if (!ANode)
        return info;
    // While the root is shown it is the sole top-level node, so depth alone identifies it.
    if (FShowRoot && !ANode->parent()) {
        info.Assign(ntRoot, 0, QString());
        return info;
    }
    const qint64 id = HasData(ANode) ? GetCategoryID(ANode) : 0;
    // Without a root every top-level node is a folder, even one whose ID reads as 0. Deeper down a
    // non-zero ID is what makes a folder.
    if ((!FShowRoot && !ANode->parent()) || id != 0) {
        info.Assign(ntCategory, id, QString());
        return info;
    }
    // Both kinds of top-level node have returned above, so a parent exists. For "Leases" below
    // folder 12 the result is ntSubCategory, 12 and "Leases".
    QTreeWidgetItem *parent = ANode->parent();
    info.Assign(ntSubCategory, HasData(parent) ? GetCategoryID(parent) : 0, ANode->text(0));
    return info;
}

TTreeNodeInfo TViewCategoriesManager::GetTreeNodeInfo() const
{
    return GetTreeNodeInfo(FTreeViewCategories->currentItem());
}

QString TViewCategoriesManager::GetCategoryPath(QTreeWidgetItem *ANode) const
{
    // The path is put together from the folder cache and not from node texts, and it begins with
    // the root text even when the tree shows no root.
    const TTreeNodeInfo info = GetTreeNodeInfo(ANode);
    const QString separator = QStringLiteral(" \\ ");
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    switch (info.NodeType) {
    case ntNoSelection:
        return QStringLiteral("Select folder to show its documents");
    case ntRoot:
        return kRootText;
    case ntCategory:
        return kRootText + separator + folders->GetFolderPath(info.CategoryID, separator, -1);
    case ntSubCategory:
        return kRootText + separator + folders->GetFolderPath(info.CategoryID, separator, -1) + separator
            + info.SubCategory;
    }
    // Reached only by a value that none of the cases handles.
    throw Exception(QStringLiteral("Invalid node type: %1").arg(int(info.NodeType)));
}

QTreeWidgetItem *TViewCategoriesManager::FindTreeNode(const TTreeNodeInfo &AInfo) const
{
    return FindTreeNode(AInfo.NodeType, AInfo.SubCategory, AInfo.CategoryID);
}

QTreeWidgetItem *TViewCategoriesManager::FindTreeNode(
    TSelectedNodeType ANodeType, const QString &ASubCategory, qint64 ACategoryID) const
{
    switch (ANodeType) {
    case ntNoSelection:
        return nullptr;
    case ntRoot: {
        QTreeWidgetItem *first = FTreeViewCategories->topLevelItem(0);
        if (!first)
            return nullptr;
        // Only the first top-level node can be the root. In a tree without one, that node normally
        // carries a folder ID and null is returned.
        if (first->text(0) == kRootText || GetCategoryID(first) == 0)
            return first;
        return nullptr;
    }
    case ntCategory:
        return FindCategoryTreeNode(ACategoryID);
    case ntSubCategory:
        // A sub-folder has no ID to search for, so it is found by its parent's ID together with
        // its own text, letter case included.
        for (QTreeWidgetItemIterator it(FTreeViewCategories); *it; ++it) {
            QTreeWidgetItem *parent = (*it)->parent();
            if (HasData(parent) && GetCategoryID(parent) == ACategoryID && (*it)->text(0) == ASubCategory)
                return *it;
        }
        return nullptr;
    }
    throw Exception(QStringLiteral("Invalid node type: %1").arg(int(ANodeType)));
}

QTreeWidgetItem *TViewCategoriesManager::FindCategoryTreeNode(qint64 ACategoryID) const
{
    // HasData comes first because GetCategoryID gives 0 for a node without data, which would
    // otherwise match a search for 0.
    for (QTreeWidgetItemIterator it(FTreeViewCategories); *it; ++it)
        if (HasData(*it) && GetCategoryID(*it) == ACategoryID)
            return *it;
    return nullptr;
}

QTreeWidgetItem *TViewCategoriesManager::AddCategory(
    QTreeWidgetItem *AParentNode, bool AAsChild, qint64 ACategoryID, const QString &AName)
{
    // Places the folder either below AParentNode or beside it. A null parent in either case means
    // the top level.
    QTreeWidgetItem *parent = AAsChild ? AParentNode : (AParentNode ? AParentNode->parent() : nullptr);
    QTreeWidgetItem *node = NewNode(parent, AName, 0);
    SetNodeData(node, ACategoryID);
    return node;
}

QTreeWidgetItem *TViewCategoriesManager::AddCategoryToTreeViewIfNotExists(
    qint64 ACategoryID, const QString &ASubCategory)
{
    QTreeWidgetItem *folderNode = FindCategoryTreeNode(ACategoryID);
    // The sub-folder name is ignored while sub-folders are not shown; the folder node itself is
    // the result then.
    const bool wantsSub = !ASubCategory.isEmpty() && ShowSubcategories;
    if (folderNode) {
        if (!wantsSub)
            return folderNode;
        for (int i = 0; i < folderNode->childCount(); ++i)
            if (folderNode->child(i)->text(0) == ASubCategory)
                return folderNode->child(i);
    } else {
        auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
        // Missing ancestors are added first by recursion, which stops at a folder already in the
        // tree or at parent ID 0. If folder 7 lies in folder 5 and neither is shown, the call for
        // 7 first adds 5 below the root and then 7 below 5. The empty name makes the inner call
        // return the folder node.
        const qint64 parentId = folders->GetParentFolderID(ACategoryID);
        QTreeWidgetItem *parentNode = parentId != 0 ? AddCategoryToTreeViewIfNotExists(parentId, QString()) : FRootNode;
        folderNode = AddCategory(parentNode, parentNode != nullptr, ACategoryID, folders->GetFolderName(ACategoryID));
        if (!wantsSub)
            return folderNode;
    }
    QTreeWidgetItem *node = NewNode(folderNode, ASubCategory, UseCategoryTreeNodeInfo ? 1 : -1);
    if (UseCategoryTreeNodeInfo)
        SetNodeRecord(node, TCategoryTreeNodeInfo());
    else
        node->setData(0, kNodeDataRole, QVariant::fromValue(ACategoryID));
    return node;
}

void TViewCategoriesManager::InitDocumentUploadState(TDocumentUploadState &AState)
{
    AState.Clear();
    AState.CustomerID = FCustomerID;
    AState.Description
        = QStringLiteral("You are uploading a document from local computer to the document management system.");
    // A manager bound to one client fixes the upload to that client; otherwise it may be chosen.
    AState.AssignCustomerMode
        = FCustomerID == 0 ? TDocumentUploadState::acmAllowed : TDocumentUploadState::acmFixedCustomer;
    // A node the files were dropped on takes precedence over the selected one. The root, or no
    // node at all, gives folder 0 and an empty sub-folder name.
    const TTreeNodeInfo info = GetTreeNodeInfo(FDropTarget ? FDropTarget : FTreeViewCategories->currentItem());
    AState.FolderID = info.CategoryID;
    AState.SubFolderName = info.SubCategory;
    // The callback holds this, so the manager must still exist when the upload ends. It adds the
    // target node first, as the folder may be new or may have been removed as empty, and the
    // recount then gives it a number.
    AState.OnAfterUpload = [this](TDocumentUploadState &AUsed) {
        AddCategoryToTreeViewIfNotExists(AUsed.FolderID, AUsed.SubFolderName);
        UpdateDocumentCount();
    };
}

// ---- Counting

void TViewCategoriesManager::AbortAndWaitForThreads()
{
    FDocCountThreadPool.AbortAndWaitForThreads();
}

bool TViewCategoriesManager::IsCounting() const
{
    return const_cast<TStdThreadPool &>(FDocCountThreadPool).GetChildThreadCount() > 0;
}

void TViewCategoriesManager::UpdateDocumentCount()
{
    // A count still running would report on outdated options, so it is ended before anything else,
    // even when the mode then allows no new one.
    AbortAndWaitForThreads();
    if (FViewCategoriesMode != cmCategories)
        return;
    TDocumentCounts::TOptions options;
    options.CountSubcategories = ShowSubcategories;
    options.CustomerID = FCustomerID;
    options.CountRecursively = FCalcCountDocsRecursively;
    options.CountInHiddenCategories = FCalcCountHiddenDocs;
    // The order in the callback matters: HideEmptyFolderNodes decides by the numbers that
    // PopulateDocCountSafe has just stored. Both change widgets, which Qt allows only on the GUI
    // thread.
    TDocumentCountThread::Start(FDocCountThreadPool, FDBC_Factory, options, [this](const TDocumentCounts &ACounts) {
        PopulateDocCountSafe(ACounts);
        HideEmptyFolderNodes();
        if (OnFinishLoad)
            OnFinishLoad(this);
    });
}

void TViewCategoriesManager::PopulateDocCountSafe(const TDocumentCounts &ACounts)
{
    FTreeViewCategories->setUpdatesEnabled(false);
    ForEachNode(FTreeViewCategories, [&](QTreeWidgetItem *ANode) {
        TCategoryTreeNodeInfo record;
        // Nodes without a record, such as the root, show no count and are passed over.
        if (!GetNodeRecord(ANode, record))
            return;
        // A folder is counted by its ID with an empty name. An ID of 0 marks a sub-folder, which
        // is counted by its text within the parent's ID.
        if (record.CategoryID != 0) {
            record.DocumentCount = ACounts.GetDocCount(QString(), record.CategoryID);
        } else {
            TCategoryTreeNodeInfo parent;
            if (!GetNodeRecord(ANode->parent(), parent))
                return;
            record.DocumentCount = ACounts.GetDocCount(ANode->text(0), parent.CategoryID);
        }
        // The record is a copy of the node's data, so the new count has to be written back.
        SetNodeRecord(ANode, record);
    });
    FTreeViewCategories->setUpdatesEnabled(true);
}

void TViewCategoriesManager::HideEmptyFolderNodes()
{
    if (!HideEmptyFolders || FTreeViewCategories->topLevelItemCount() == 0)
        return;
    // The pointer stays valid throughout, because neither this node nor any of its ancestors is
    // ever deleted below.
    QTreeWidgetItem *selected = FTreeViewCategories->currentItem();
    FQuiet = true;
    FTreeViewCategories->setUpdatesEnabled(false);
    bool removedAny = false;
    bool removed = true;
    // With recursive counts 0 means that the whole subtree is empty, so one pass is enough.
    // Otherwise a count covers only the folder itself and each pass removes just the empty leaves.
    // For three nested empty folders A, B and C the passes remove C, then B, then A, and a fourth
    // finds nothing and ends the loop.
    while (removed) {
        removed = false;
        std::vector<QTreeWidgetItem *> empty;
        ForEachNode(FTreeViewCategories, [&](QTreeWidgetItem *ANode) {
            TCategoryTreeNodeInfo record;
            // The root has no record, so it is never collected.
            if (GetNodeRecord(ANode, record) && record.DocumentCount == 0)
                empty.push_back(ANode);
        });
        // Decide first, then delete: a node removed with an ancestor must not be touched afterwards.
        QSet<QTreeWidgetItem *> doomed;
        for (QTreeWidgetItem *node : empty) {
            bool skip = node == selected;
            // The selected node stays, and so does the path down to it.
            for (QTreeWidgetItem *p = selected ? selected->parent() : nullptr; p && !skip; p = p->parent())
                skip = p == node;
            // Parents come before their descendants in empty, so a doomed ancestor is already in
            // the set. Deleting an item also deletes its children, and listing them too would
            // delete them twice.
            for (QTreeWidgetItem *p = node->parent(); p && !skip; p = p->parent())
                skip = doomed.contains(p);
            // Without recursive counts a folder with no documents of its own may still contain
            // filled ones, so it must have lost all its children before it can go.
            if (!skip && (FCalcCountDocsRecursively || node->childCount() == 0))
                doomed.insert(node);
        }
        for (QTreeWidgetItem *node : std::as_const(doomed))
            delete node;
        removed = !doomed.isEmpty();
        removedAny = removedAny || removed;
        if (FCalcCountDocsRecursively)
            break;
    }
    FTreeViewCategories->setUpdatesEnabled(true);
    // Set while FQuiet is still on: the selection has not changed for the user, so OnChange has
    // nothing to report.
    if (selected)
        FTreeViewCategories->setCurrentItem(selected);
    FQuiet = false;
    if (removedAny && selected)
        FTreeViewCategories->scrollToItem(selected);
}

} // namespace bcv
