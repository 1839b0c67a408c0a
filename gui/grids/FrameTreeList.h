// A frame showing the items of a generic tree in a tree list with a search box: the host's tree
// builds the nodes, a search rebuilds them filtered, a "List View" shows the items flat, and each
// node's expanded and selected state survives rebuilds.
#pragma once

#include "foundation/containers/StdGenericTree.h"
#include "gui/VdcFraBase.h"
#include "platform/widgets/BarManager.h"

#include <QHash>
#include <functional>

class QDragMoveEvent;
class QDropEvent;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace bcv {

class TBarButton;
class TBarSubItem;
class TImageList;

/// Main thread; owned by its Qt parent. The generic tree is borrowed and must be set before the first
/// rebuild. Handlers' exceptions pass to the caller of the operation that ran them; a rebuild ends its
/// update and fires its end event also then.
class TfraTreeListFrame : public TfraBase
{
    Q_OBJECT

public:
    struct TNodeState {
        bool Expanded = false;
        bool Selected = false;
    };
    using TFocusedNodeChangedEvent
        = std::function<void(QObject *ASender, QTreeWidgetItem *APrevious, QTreeWidgetItem *AFocused)>;
    using TNodeAddedEvent = std::function<void(QTreeWidget *ATreeList, QTreeWidgetItem *ANode)>;
    /// Sets AAccept to take the drop.
    using TDragOverEvent = std::function<void(QObject *ASender, QDragMoveEvent *AEvent, bool &AAccept)>;
    using TDragDropEvent = std::function<void(QObject *ASender, QDropEvent *AEvent)>;
    using TIterateSelectedItemsHandler = std::function<void(QTreeWidgetItem *ANode)>;
    using TNotifyHandler = std::function<void(QObject *ASender)>;

    explicit TfraTreeListFrame(QWidget *AOwner = nullptr);
    ~TfraTreeListFrame() override;

    void SetGenericTree(TStdGenericTree *AGenericTree) { FGenericTree = AGenericTree; }
    /// Rebuilds the nodes; raises "Field FGenericTree is not initialized in
    /// TfraTreeListFrame.ReloadInternal" without a generic tree, before anything changes.
    void Reload(QObject *ASender);
    void Reload() override { Reload(nullptr); }
    void SetListMode(bool AValue);
    bool IsListMode() const { return FIsListMode; }
    void SetMultiSelect(bool AEnable);
    void SetImageList(TImageList *AImageList) { FImageList = AImageList; }
    TImageList *ImageList() const { return FImageList; }
    /// A new column; returns its index. Headers show once there is more than one column.
    int CreateColumn(const QString &AName, int AWidth);
    int DefaultColumn() const { return FDefaultColumn; }

    void SetSearchText(const QString &AValue);
    void HideSearchControls();
    void ShowSearchControls();
    /// Raises "Field FGenericTree is not initialized in TfraTreeListFrame.ApplyGeneralFilter" without
    /// a generic tree.
    void ApplyGeneralFilter();
    /// The range of the cell's text to highlight for the search text; false when none.
    bool HighlightRange(QTreeWidgetItem *ANode, int AColumn, int &AStart, int &ALength) const;

    void SetPopupMenuItemEnabledCreate(bool AValue);
    void SetPopupMenuItemEnabledEdit(bool AValue);
    void SetPopupMenuItemEnabledDelete(bool AValue);
    void SetPopupMenuItemImageIndexCreate(int AValue);
    void SetPopupMenuItemImageIndexEdit(int AValue);
    void SetPopupMenuItemImageIndexDelete(int AValue);
    void SetPopupMenuItemCaptionCreate(const QString &AValue);
    void SetPopupMenuItemCaptionEdit(const QString &AValue);
    void SetPopupMenuItemCaptionDelete(const QString &AValue);
    void SetPopupMenuItemVisibleExport(TBarItemVisible AValue, const QString &AExportFileName);
    void SetPopupMenuItemVisiblePrint(TBarItemVisible AValue);
    /// The item Enter runs.
    void SetPopupMenuItemDefault(TBarItem *ABarItem);
    /// Inserts a link at AIndex; AIsSeparatedAfter makes the following link (if any) begin a group.
    void AddPopupMenuItem(TBarItem *ABarItem, int AIndex, bool AIsSeparatedBefore, bool AIsSeparatedAfter);
    void ShowPopupMenu();
    void ApplyBestFit();
    void SetActiveControl(QWidget *AForm) override;
    /// Selected nodes below AFromNode (the whole tree when null), parents before children.
    void IterateSelectedNodes(QTreeWidgetItem *AFromNode, const TIterateSelectedItemsHandler &AHandler);
    void OnDpiChangeEventHandler(int AScaleBy, double ARatio);
    /// Key handlers a host may attach: Enter runs the default item, Insert "Add...", Delete "Delete...".
    void grtvGridViewKeyDown(QObject *ASender, int AKey, Qt::KeyboardModifiers AShift);
    void grtvGridViewKeyUp(QObject *, int, Qt::KeyboardModifiers) { }

    void SetOnFocusedNodeChanged(TFocusedNodeChangedEvent AHandler) { FOnFocusedNodeChanged = std::move(AHandler); }
    void SetOnSelectionChanged(TNotifyHandler AHandler) { FOnSelectionChanged = std::move(AHandler); }
    void SetOnNodeAdded(TNodeAddedEvent AHandler) { FOnNodeAdded = std::move(AHandler); }
    void SetOnBeginLoading(TNotifyHandler AHandler) { FOnBeginLoading = std::move(AHandler); }
    void SetOnEndLoading(TNotifyHandler AHandler) { FOnEndLoading = std::move(AHandler); }
    void SetOnDragOver(TDragOverEvent AHandler) { FOnDragOver = std::move(AHandler); }
    void SetOnDragDrop(TDragDropEvent AHandler) { FOnDragDrop = std::move(AHandler); }
    void SetOnPopupMenuPopup(TNotifyHandler AHandler) { FOnPopupMenuPopup = std::move(AHandler); }
    void SetOnApplyBestFit(TNotifyHandler AHandler) { FOnApplyBestFit = std::move(AHandler); }

    QTreeWidget *TreeList() const { return tlTreeList; }
    QLineEdit *SearchEdit() const { return edtText; }
    QPushButton *ClearButton() const { return btnClear; }
    QWidget *SearchGroup() const { return lgSearch; }
    QTimer *AutoSearchTimer() const { return tmrAutoSearch; }
    TBarManager *BarManager() const { return bmGridView; }
    TBarSubItem *PopupMenu() const { return barpmGridView; }
    TBarButton *CreateItem() const { return barbCreate; }
    TBarButton *EditItem() const { return barbEdit; }
    TBarButton *DeleteItem() const { return barbDelete; }
    TBarButton *TreeViewModeItem() const { return barbTreeViewMode; }
    TBarButton *ListViewModeItem() const { return barbListViewMode; }
    /// The node data of a node.
    static void *NodeData(const QTreeWidgetItem *ANode);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BackupNodeStates();
    void RestoreNodeStates();
    void *CreateNode(void *AParentNode, const QString &AText, void *AData);
    void SearchTextChanged();
    void AutoSearchTimerFired();
    void ClearSearch();
    void FocusedNodeChanged(QTreeWidgetItem *ACurrent, QTreeWidgetItem *APrevious);
    void SelectionChanged();

    QWidget *lgSearch;
    QLineEdit *edtText;
    QPushButton *btnSearch;
    QPushButton *btnClear;
    QTreeWidget *tlTreeList;
    QTimer *tmrAutoSearch;
    TBarManager *bmGridView;
    TBarSubItem *barpmGridView;
    TBarButton *barbCreate;
    TBarButton *barbEdit;
    TBarButton *barbDelete;
    TBarSubItem *barsiExport;
    TBarButton *barbPrint;
    TBarButton *barbTreeViewMode;
    TBarButton *barbListViewMode;

    QString FExportFileName;
    TBarItem *FBarItemDefault = nullptr;
    bool FEnabledCreate = false;
    bool FEnabledEdit = false;
    bool FEnabledDelete = false;
    TStdGenericTree *FGenericTree = nullptr;
    TImageList *FImageList = nullptr;
    QTreeWidgetItem *FLastFocusedNode = nullptr;
    void *FLastFocusedNodeData = nullptr;
    QHash<void *, TNodeState> FNodeStates;
    bool FIsLoading = false;
    bool FIsFiltering = false;
    int FDefaultColumn = 0;
    bool FIsListMode = false;
    bool FIsPreviousListMode = false;
    TFocusedNodeChangedEvent FOnFocusedNodeChanged;
    TNotifyHandler FOnSelectionChanged;
    TNodeAddedEvent FOnNodeAdded;
    TNotifyHandler FOnBeginLoading;
    TNotifyHandler FOnEndLoading;
    TDragOverEvent FOnDragOver;
    TDragDropEvent FOnDragDrop;
    TNotifyHandler FOnPopupMenuPopup;
    TNotifyHandler FOnApplyBestFit;
};

} // namespace bcv
