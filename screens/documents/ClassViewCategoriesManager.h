// Fills one tree control with the document folders: an optional root node, the folder tree of the folder
// cache and, when asked, the private client sub-folders stored on the documents. Keeps the selection across
// reloads, translates nodes into node descriptions and back, and counts documents on a worker.
#pragma once

#include "documents/folders/UnitDocumentCountThread.h"
#include "foundation/threads/StdThreadPool.h"

#include <QMetaType>
#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace bcv {

class TDBC_Factory;
struct TDocumentUploadState;

enum TSelectedNodeType { ntNoSelection, ntRoot, ntCategory, ntSubCategory };
enum TViewCategoriesMode { cmCategories, cmFolders, cmReconcile };

/// The data record of a folder-tree node while node records are in use; the node owns it.
struct TCategoryTreeNodeInfo {
    qint64 CategoryID = 0; ///< 0 on sub-folder nodes
    qint64 DocumentCount = -1; ///< -1 until counted
    QString FolderInfoSignature;
};

/// The description of one node that screens pass around instead of the node.
struct TTreeNodeInfo {
    TSelectedNodeType NodeType = ntNoSelection;
    qint64 CategoryID = 0; ///< 0 for the root and for nothing selected
    QString SubCategory;
    QString FolderInfoSignature;

    void Assign(TSelectedNodeType ANodeType, qint64 ACategoryID, const QString &ASubCategory,
        const QString &AFolderInfoSignature = QString());
};

/// Main thread only. One per tree; the tree must outlive it.
class TViewCategoriesManager
{
public:
    using TNotify = std::function<void(TViewCategoriesManager *ASender)>;
    using TChangeHandler = std::function<void(QTreeWidgetItem *ANode)>;

    static constexpr int kNodeDataRole = Qt::UserRole + 1;
    static inline const QString kRootText = QStringLiteral("ROOT");

    TViewCategoriesManager(QTreeWidget *ATreeView, TDBC_Factory *ADBC_Factory);
    /// Aborts the count run and waits for it.
    ~TViewCategoriesManager();

    QTreeWidget *TreeView() const { return FTreeViewCategories; }
    /// Only the folder tree of the database is offered here; the other modes raise.
    void SetViewCategoriesMode(TViewCategoriesMode AMode);
    TViewCategoriesMode GetViewCategoriesMode() const { return FViewCategoriesMode; }
    void SetShowRoot(bool AValue) { FShowRoot = AValue; }
    void SetShowHidden(bool AValue) { FShowHidden = AValue; }
    bool GetShowHidden() const { return FShowHidden; }
    void SetCalcCountDocsRecursively(bool AValue) { FCalcCountDocsRecursively = AValue; }
    bool GetCalcCountDocsRecursively() const { return FCalcCountDocsRecursively; }
    void SetCalcCountHiddenDocs(bool AValue) { FCalcCountHiddenDocs = AValue; }
    void SetCustomerID(qint64 AValue) { FCustomerID = AValue; }
    qint64 GetCustomerID() const { return FCustomerID; }
    void SetUserID(qint64 AValue) { FUserID = AValue; }
    void SetExcludedCategoryID(qint64 AValue) { FExcludedCategoryID = AValue; }
    QTreeWidgetItem *GetRootNode() const { return FRootNode; }

    bool ShowSubcategories = false;
    bool HideEmptyFolders = false;
    bool UseCategoryTreeNodeInfo = false;
    TNotify OnFinishLoad;
    /// The tree's change handler: detached while the tree is rebuilt, called with the selection after.
    TChangeHandler OnChange;

    /// Rebuilds the tree and returns the node it selected (may be none).
    QTreeWidgetItem *LoadCategories();
    TTreeNodeInfo GetTreeNodeInfo(QTreeWidgetItem *ANode) const;
    TTreeNodeInfo GetTreeNodeInfo() const;
    /// The folder id in the node's data; the caller makes sure the node has data.
    qint64 GetCategoryID(QTreeWidgetItem *ANode) const;
    /// The selected node's folder id, 0 when nothing is selected.
    qint64 GetCategoryID() const;
    QString GetCategoryPath(QTreeWidgetItem *ANode) const;
    QTreeWidgetItem *FindTreeNode(const TTreeNodeInfo &AInfo) const;
    QTreeWidgetItem *FindTreeNode(TSelectedNodeType ANodeType, const QString &ASubCategory, qint64 ACategoryID) const;
    QTreeWidgetItem *AddCategory(QTreeWidgetItem *AParentNode, bool AAsChild, qint64 ACategoryID, const QString &AName);
    QTreeWidgetItem *AddCategoryToTreeViewIfNotExists(qint64 ACategoryID, const QString &ASubCategory);
    /// Prepares an upload into the folder of the drop target (during a drag) or of the selection.
    void InitDocumentUploadState(TDocumentUploadState &AState);
    void SetDropTarget(QTreeWidgetItem *ANode) { FDropTarget = ANode; }
    QTreeWidgetItem *DropTarget() const { return FDropTarget; }

    void UpdateDocumentCount();
    void AbortAndWaitForThreads();
    bool IsCounting() const;

    // ---- Node data

    static bool HasData(const QTreeWidgetItem *ANode);
    /// The node's record, or none (bare ids, no data).
    static bool GetNodeRecord(const QTreeWidgetItem *ANode, TCategoryTreeNodeInfo &ARecord);
    static void SetNodeRecord(QTreeWidgetItem *ANode, const TCategoryTreeNodeInfo &ARecord);
    /// The texts from the top-level node down, each preceded by "\".
    static QString GetTreeNodeTextPath(const QTreeWidgetItem *ANode);
    static QTreeWidgetItem *FindTreeNodeByTextPath(QTreeWidget *ATree, const QString &APath);

private:
    void PopulateTreeView();
    void SetNodeData(QTreeWidgetItem *ANode, qint64 ACategoryID) const;
    QTreeWidgetItem *FindCategoryTreeNode(qint64 ACategoryID) const;
    QTreeWidgetItem *NewNode(QTreeWidgetItem *AParent, const QString &AText, int AImage);
    void PopulateDocCountSafe(const TDocumentCounts &ACounts);
    void HideEmptyFolderNodes();
    void SelectQuietly(QTreeWidgetItem *ANode);

    QTreeWidget *FTreeViewCategories;
    TDBC_Factory *FDBC_Factory;
    TViewCategoriesMode FViewCategoriesMode = cmCategories;
    bool FShowRoot = true;
    bool FShowHidden = false;
    bool FCalcCountDocsRecursively = true;
    bool FCalcCountHiddenDocs = false;
    qint64 FCustomerID = 0;
    qint64 FUserID = 0;
    qint64 FExcludedCategoryID = -1;
    QTreeWidgetItem *FRootNode = nullptr;
    QTreeWidgetItem *FDropTarget = nullptr;
    bool FQuiet = false;
    TStdThreadPool FDocCountThreadPool {QStringLiteral("ViewCategoriesManager")};
};

} // namespace bcv

Q_DECLARE_METATYPE(bcv::TCategoryTreeNodeInfo)
