/*
 * Shows the document folders as a tree with painted counts and a context menu, leaving loading,
 * counting and node lookup to a TViewCategoriesManager. The checkable actions hold the user's
 * options; Load and UpdateDocumentCount copy the counting options to the manager just before it
 * works. FLoading drops further loads and counts until the manager reports the end of the running
 * load. FInitializing silences the toggle handlers while an Init method sets an action from code.
 * Windows for adding, editing and exporting are reached through shared hooks, and the owner
 * follows the frame through its On... callbacks.
 */
#include "screens/documents/FrameDocumentFolders.h"

#include "datacache/DBC_Factory.h"
#include "datacache/UserRoleMask.h"
#include "security/PermissionFacts.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace bcv {

// One set of hooks, created on first use, serves all frames in the program. A hook may be left
// empty: callers here test it before the call, and UpdatePopupActions disables the matching
// action.
TDocumentFoldersFrameHooks &DocumentFoldersFrameHooks()
{
    static TDocumentFoldersFrameHooks hooks;
    return hooks;
}

namespace {

/// Draws "(n)" after a counted folder's name in grey, "(...)" while it is being counted.
class TFolderCountDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class paints the row first; the count is then added to the right of the caption, so
    // the item text itself stays the bare folder name.
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
        const QVariant data = AIndex.data(TViewCategoriesManager::kNodeDataRole);
        // Nodes that carry no folder record get no suffix.
        if (data.typeId() != qMetaTypeId<TCategoryTreeNodeInfo>())
            return;
        // A negative count means no result yet: -1 gives "(...)", while 0 gives "(0)" and 12 gives
        // "(12)".
        const qint64 count = data.value<TCategoryTreeNodeInfo>().DocumentCount;
        const QString suffix = count < 0 ? QStringLiteral("(...)") : QStringLiteral("(%1)").arg(count);
        QStyleOptionViewItem option = AOption;
        // The option passed in does not yet hold the item's text; this fills the copy, which the
        // style and the width measurement below depend on.
        initStyleOption(&option, AIndex);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : nullptr;
        const QRect textRect
            = style ? style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget) : option.rect;
        const int captionWidth = option.fontMetrics.horizontalAdvance(option.text);
        // The painter is shared with the rows drawn next, so the grey pen must not outlive this
        // call.
        APainter->save();
        APainter->setPen(QColor(176, 176, 176));
        // Starts 10 pixels after the caption: with the text area at x 40 and a caption 80 wide,
        // the count begins at x 130.
        APainter->drawText(QRect(textRect.left() + captionWidth + 10, textRect.top() + 1, 200, textRect.height()),
            Qt::AlignLeft | Qt::AlignVCenter, suffix);
        APainter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
        // Reserves room for a six-digit count plus the 10 pixel gap that paint leaves. The column
        // is sized from this hint, so without it the suffix could be cut off; being fixed, it
        // keeps the width steady when counts arrive.
        size.rwidth() += AOption.fontMetrics.horizontalAdvance(QStringLiteral("(000000)")) + 10;
        return size;
    }
};

QAction *NewAction(QObject *AParent, const QString &ACaption, const char *AIcon, bool ACheckable = false)
{
    auto *action = new QAction(QIcon::fromTheme(QLatin1String(AIcon)), ACaption, AParent);
    action->setCheckable(ACheckable);
    return action;
}

} // namespace

TfraDocumentFolders::TfraDocumentFolders(TDBC_Factory *ADBC_Factory, QWidget *AOwner)
    : TfraBase(AOwner), FDBC_Factory(ADBC_Factory)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tvFolders = new QTreeWidget(this);
    tvFolders->setObjectName(QStringLiteral("tvFolders"));
    tvFolders->setHeaderHidden(true);
    tvFolders->setColumnCount(1);
    tvFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvFolders->setSelectionMode(QAbstractItemView::SingleSelection);
    tvFolders->setFocusPolicy(Qt::ClickFocus);
    tvFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets Qt measure one row for all, which requires that the delegates give every row the same
    // height.
    tvFolders->setUniformRowHeights(true);
    tvFolders->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(tvFolders);

    FViewFoldersManager = std::make_unique<TViewCategoriesManager>(tvFolders, FDBC_Factory);
    // Must precede the lines below, which read the initial options from the checked state of the
    // new actions.
    BuildActions();
    // At creation: empty folders shown, counts direct, private client folders shown.
    FViewFoldersManager->HideEmptyFolders = actFoldersHideEmptyFolders->isChecked();
    FViewFoldersManager->SetCalcCountDocsRecursively(actFoldersCountRecursively->isChecked());
    FViewFoldersManager->ShowSubcategories = !actFoldersHidePrivateClientFolders->isChecked();
    FViewFoldersManager->OnFinishLoad = [this](TViewCategoriesManager *) {
        // Cleared before the owner is told, so that its handler may call Load or
        // UpdateDocumentCount without being turned away.
        FLoading = false;
        if (OnFinishLoad)
            OnFinishLoad(this);
    };
    FViewFoldersManager->OnChange = [this](QTreeWidgetItem *ANode) {
        // The owner reacts first; the controls are then refreshed with whatever its handler
        // changed.
        if (OnChange)
            OnChange(this, ANode);
        UpdateAllControls();
    };
    connect(tvFolders, &QWidget::customContextMenuRequested, this, &TfraDocumentFolders::ShowPopup);
}

TfraDocumentFolders::~TfraDocumentFolders()
{
    // The manager's callbacks capture this frame and its work concerns the tree, so the threads
    // are ended while both still exist.
    FViewFoldersManager->AbortAndWaitForThreads();
}

void TfraDocumentFolders::BuildActions()
{
    actDocumentsAdd = NewAction(this, QStringLiteral("Add document..."), "document-new");
    actDocumentsCreatePdfDocument = NewAction(this, QStringLiteral("Create a new PDF document..."), "application-pdf");
    actFoldersEdit = NewAction(this, QStringLiteral("Edit folder..."), "document-edit");
    actFoldersCountRecursively
        = NewAction(this, QStringLiteral("Count documents including subfolders"), "view-list-tree", true);
    actFoldersHidePrivateClientFolders
        = NewAction(this, QStringLiteral("Hide private client folders"), "folder-grey", true);
    actFoldersHideEmptyFolders = NewAction(this, QStringLiteral("Hide empty folders"), "view-hidden", true);
    actFoldersShowAllDocuments
        = NewAction(this, QStringLiteral("Show all documents in all folders"), "view-list-details");
    actExpandAll = NewAction(this, QStringLiteral("Expand all"), "expand-all");
    actCollapseAll = NewAction(this, QStringLiteral("Collapse all"), "collapse-all");
    actFoldersExport = NewAction(this, QStringLiteral("Export documents..."), "document-export");
    actFoldersReload = NewAction(this, QStringLiteral("Reload"), "view-refresh");
    // The PDF creation window is not part of this program yet.
    actDocumentsCreatePdfDocument->setEnabled(false);
    actDocumentsCreatePdfDocument->setToolTip(
        QStringLiteral("“Create a new PDF document...” is not available in this version of Brindlecove."));

    barpmBase = new QMenu(this);
    barpmBase->addAction(actDocumentsAdd);
    barpmBase->addAction(actDocumentsCreatePdfDocument);
    barpmBase->addSeparator();
    barpmBase->addAction(actFoldersEdit);
    barpmBase->addSeparator();
    barpmBase->addAction(actFoldersCountRecursively);
    barpmBase->addAction(actFoldersHidePrivateClientFolders);
    barpmBase->addAction(actFoldersHideEmptyFolders);
    barpmBase->addSeparator();
    barpmBase->addAction(actFoldersShowAllDocuments);
    barpmBase->addAction(actExpandAll);
    barpmBase->addAction(actCollapseAll);
    barpmBase->addSeparator();
    barpmBase->addAction(actFoldersExport);
    barpmBase->addSeparator();
    barpmBase->addAction(actFoldersReload);

    connect(actDocumentsAdd, &QAction::triggered, this, [this] {
        if (!DocumentFoldersFrameHooks().AddDocument)
            return;
        // The upload state is prepared anew on each trigger, before the hook receives it.
        FViewFoldersManager->InitDocumentUploadState(FDocumentUploadState);
        DocumentFoldersFrameHooks().AddDocument(this, FDocumentUploadState);
    });
    connect(actFoldersEdit, &QAction::triggered, this, [this] {
        const qint64 id = GetSelectedFolderID();
        // Id 0 stands for no selection, the root or a private client sub-folder, none of which can
        // be edited as a folder.
        if (id != 0 && DocumentFoldersFrameHooks().EditFolder)
            DocumentFoldersFrameHooks().EditFolder(this, id);
    });
    // The toggled signal also fires when code changes the check mark, so
    // SetCalcCountDocsRecursively and ToggleRecursiveFoldersCount get their recount from here.
    connect(actFoldersCountRecursively, &QAction::toggled, this, [this] {
        if (FInitializing)
            return;
        UpdateDocumentCount();
        UpdateAllControls();
    });
    connect(actFoldersHidePrivateClientFolders, &QAction::toggled, this, [this](bool AChecked) {
        if (FInitializing)
            return;
        FViewFoldersManager->ShowSubcategories = !AChecked;
        Load();
        // Returns at once if the load just started is still running, because FLoading is then set.
        UpdateDocumentCount();
        if (OnDocumentsReload)
            OnDocumentsReload(this);
        UpdateAllControls();
    });
    connect(actFoldersHideEmptyFolders, &QAction::toggled, this, [this](bool AChecked) {
        if (FInitializing)
            return;
        FViewFoldersManager->HideEmptyFolders = AChecked;
        if (!AChecked)
            Load(); // brings the removed nodes back
        UpdateDocumentCount(); // empty nodes go when the counts arrive
    });
    connect(actFoldersShowAllDocuments, &QAction::triggered, this, [this] {
        if (!tvFolders->currentItem())
            return;
        // Having no current item stands for all folders: GetSelectedFolderID then gives 0, and the
        // owner is asked to reload its documents on that basis.
        tvFolders->setCurrentItem(nullptr);
        tvFolders->clearSelection();
        if (OnDocumentsReload)
            OnDocumentsReload(this);
        UpdateAllControls();
    });
    connect(actExpandAll, &QAction::triggered, this, &TfraDocumentFolders::ExpandAll);
    connect(actCollapseAll, &QAction::triggered, this, &TfraDocumentFolders::CollapseAll);
    connect(actFoldersExport, &QAction::triggered, this, &TfraDocumentFolders::ExportDocuments);
    connect(actFoldersReload, &QAction::triggered, this, &TfraDocumentFolders::Load);
    UpdatePopupActions();
}

void TfraDocumentFolders::UpdatePopupActions()
{
    const auto facts = GetPermissionFacts();
    // Without permission facts the user counts as no administrator, so editing stays disabled.
    const bool admin = facts && RoleMaskHasAdministrator(facts->GetCurrentUserRoles());
    const bool folderSelected = GetSelectedFolderID() != 0;
    const auto &hooks = DocumentFoldersFrameHooks();
    actFoldersEdit->setEnabled(admin && folderSelected && bool(hooks.EditFolder));
    // Disabling blocks the menu entry alone; setChecked from code still works.
    actFoldersCountRecursively->setEnabled(folderSelected);
    actFoldersExport->setEnabled(bool(hooks.Export));
    actDocumentsAdd->setEnabled(bool(hooks.AddDocument));
}

void TfraDocumentFolders::ShowPopup(const QPoint &APos)
{
    // Selects the node under the pointer first, so that the actions are enabled for that node. A
    // click on empty space keeps the current selection.
    if (QTreeWidgetItem *node = tvFolders->itemAt(APos))
        tvFolders->setCurrentItem(node);
    UpdatePopupActions();
    // The position arrives in viewport coordinates, hence the mapping through the viewport and not
    // the tree widget.
    barpmBase->popup(tvFolders->viewport()->mapToGlobal(APos));
}

void TfraDocumentFolders::ExportDocuments()
{
    if (!DocumentFoldersFrameHooks().Export)
        return;
    QTreeWidgetItem *node = tvFolders->currentItem();
    if (!node) {
        // With nothing selected the export covers the root.
        DocumentFoldersFrameHooks().Export(this, TViewCategoriesManager::kRootText, 0, 0);
        return;
    }
    const qint64 id = GetFolderID(node);
    // The hook takes the folder id before the parent id, the reverse of ShowExportDocuments.
    // Folder 42 is sent as 42, 0; a sub-folder of it has no id of its own and is sent as its name
    // with 0, 42.
    if (id != 0)
        DocumentFoldersFrameHooks().Export(this, node->text(0), id, 0);
    else
        DocumentFoldersFrameHooks().Export(this, node->text(0), 0, GetFolderID(node->parent()));
}

// Sets the manager's flag and mirrors it, negated, in the "Hide" action. The raised FInitializing
// keeps the toggle handler from reloading, so the change shows at the next Load.
void TfraDocumentFolders::InitShowSubFolders(bool AValue)
{
    FViewFoldersManager->ShowSubcategories = AValue;
    ++FInitializing;
    actFoldersHidePrivateClientFolders->setChecked(!AValue);
    --FInitializing;
}

// Works like InitShowSubFolders: flag and action are changed together, without a reload or
// recount.
void TfraDocumentFolders::InitShowEmptyFolders(bool AValue)
{
    FViewFoldersManager->HideEmptyFolders = !AValue;
    ++FInitializing;
    actFoldersHideEmptyFolders->setChecked(!AValue);
    --FInitializing;
}

void TfraDocumentFolders::SetShowDocumentCount(bool AValue)
{
    if (AValue == FShowDocumentCount)
        return;
    FShowDocumentCount = AValue;
    QAbstractItemDelegate *old = tvFolders->itemDelegate();
    // The view does not take ownership of a delegate, so the previous one is deleted by hand, and
    // not before its replacement is installed.
    tvFolders->setItemDelegate(AValue ? static_cast<QAbstractItemDelegate *>(new TFolderCountDelegate(tvFolders))
                                      : new QStyledItemDelegate(tvFolders));
    delete old;
}

void TfraDocumentFolders::SetCalcCountDocsRecursively(bool AValue)
{
    // While a load runs, the handler's recount is dropped, but the check mark stays and is read by
    // the next Load or count.
    if (actFoldersCountRecursively->isChecked() != AValue)
        actFoldersCountRecursively->setChecked(AValue); // runs the action's handler
}

bool TfraDocumentFolders::GetCalcCountDocsRecursively() const
{
    return actFoldersCountRecursively->isChecked();
}

void TfraDocumentFolders::ToggleRecursiveFoldersCount()
{
    actFoldersCountRecursively->setChecked(!actFoldersCountRecursively->isChecked());
}

void TfraDocumentFolders::Load()
{
    // A call during a running load is dropped, not queued. FLoading stays set until the manager
    // calls OnFinishLoad.
    if (FLoading)
        return;
    FLoading = true;
    FViewFoldersManager->SetCalcCountDocsRecursively(actFoldersCountRecursively->isChecked());
    FViewFoldersManager->SetCalcCountHiddenDocs(FCalcCountHiddenDocs);
    // In this frame 0 means that nothing is excluded, which the manager is told as -1; folder 42
    // is passed on as 42.
    FViewFoldersManager->SetExcludedCategoryID(FExcludedFolderID == 0 ? -1 : FExcludedFolderID);
    FViewFoldersManager->LoadCategories();
}

void TfraDocumentFolders::UpdateDocumentCount()
{
    if (FLoading)
        return;
    // The options are copied again because they may have changed since the last load.
    FViewFoldersManager->SetCalcCountDocsRecursively(actFoldersCountRecursively->isChecked());
    FViewFoldersManager->SetCalcCountHiddenDocs(FCalcCountHiddenDocs);
    FViewFoldersManager->UpdateDocumentCount();
}

void TfraDocumentFolders::UpdateCategoriesDocumentCount(qint64 AFolderID, const QString &ASubFolderName)
{
    UpdateDocumentCount();
    // An id of -1 with an empty name leaves the selection alone. Id 0 selects the root, and 42
    // with "Letters" selects that sub-folder of folder 42.
    if (AFolderID != -1 || !ASubFolderName.isEmpty())
        SelectFolder(AFolderID, ASubFolderName);
    UpdateAllControls();
}

qint64 TfraDocumentFolders::GetFolderID(QTreeWidgetItem *ANode) const
{
    // Nodes without data have no category id to ask for and count as 0.
    return TViewCategoriesManager::HasData(ANode) ? FViewFoldersManager->GetCategoryID(ANode) : 0;
}

qint64 TfraDocumentFolders::GetSelectedFolderID() const
{
    return GetFolderID(tvFolders->currentItem());
}

void TfraDocumentFolders::SetSelectedFolderID(qint64 AFolderID)
{
    // An unknown id leaves the selection unchanged, whereas SelectFolder clears it.
    if (QTreeWidgetItem *node = GetTreeNodeByFolderID(AFolderID))
        tvFolders->setCurrentItem(node);
}

QString TfraDocumentFolders::GetSelectedFolderPath() const
{
    return FViewFoldersManager->GetCategoryPath(tvFolders->currentItem());
}

QTreeWidgetItem *TfraDocumentFolders::GetSelectedFolderNode() const
{
    return tvFolders->currentItem();
}

int TfraDocumentFolders::GetFoldersCount() const
{
    int count = 0;
    // Counts every node of the tree, collapsed ones, the root and sub-folders included.
    for (QTreeWidgetItemIterator it(tvFolders); *it; ++it)
        ++count;
    return count;
}

QTreeWidgetItem *TfraDocumentFolders::GetTreeNodeByFolderID(qint64 AFolderID) const
{
    return FViewFoldersManager->FindTreeNode(ntCategory, QString(), AFolderID);
}

bool TfraDocumentFolders::SelectFolder(qint64 AFolderID, const QString &ASubFolderName)
{
    QTreeWidgetItem *node = nullptr;
    // Id 0 is tested first, so it selects the root even if a sub-folder name is given.
    if (AFolderID == 0)
        node = FViewFoldersManager->FindTreeNode(ntRoot, QString(), 0);
    else if (!ASubFolderName.isEmpty())
        node = FViewFoldersManager->FindTreeNode(ntSubCategory, ASubFolderName, AFolderID);
    else
        node = GetTreeNodeByFolderID(AFolderID);
    // If no node was found this removes the current item, and clearSelection then drops the
    // highlight too; the result is false.
    tvFolders->setCurrentItem(node);
    if (!node)
        tvFolders->clearSelection();
    return node != nullptr;
}

void TfraDocumentFolders::RenameFolder(qint64 AFolderID, const QString &AName)
{
    QTreeWidgetItem *node = GetTreeNodeByFolderID(AFolderID);
    if (!node || node->text(0) == AName)
        return;
    node->setText(0, AName);
    // The new name may belong elsewhere in the order, so the tree is sorted again. An unchanged
    // name has already returned above.
    tvFolders->sortItems(0, Qt::AscendingOrder);
    UpdateAllControls();
}

bool TfraDocumentFolders::IsSelectedFolderDocumentExists() const
{
    TCategoryTreeNodeInfo record;
    QTreeWidgetItem *selected = tvFolders->currentItem();
    if (!TViewCategoriesManager::GetNodeRecord(selected, record))
        return false;
    // A recursive count already includes the folders below, so the node's own number settles it. A
    // count still pending is negative and gives false.
    if (GetCalcCountDocsRecursively())
        return record.DocumentCount > 0;
    // The iterator starts at the selected node but would run on to the end of the tree. It visits
    // parents before children, so a subtree comes in one piece and the first node without the
    // selected one among its ancestors ends the search. With A selected, children B (0) and C (3)
    // give true at C; if C had 0, A's next sibling D would stop the loop and the answer is false.
    for (QTreeWidgetItemIterator it(selected); *it; ++it) {
        if (*it != selected) {
            bool inside = false;
            for (QTreeWidgetItem *p = (*it)->parent(); p && !inside; p = p->parent())
                inside = p == selected;
            if (!inside)
                break;
        }
        TCategoryTreeNodeInfo inner;
        if (TViewCategoriesManager::GetNodeRecord(*it, inner) && inner.DocumentCount > 0)
            return true;
    }
    return false;
}

void TfraDocumentFolders::ExpandAll()
{
    // Repainting is held back until all nodes are open.
    tvFolders->setUpdatesEnabled(false);
    tvFolders->expandAll();
    tvFolders->setUpdatesEnabled(true);
}

void TfraDocumentFolders::CollapseAll()
{
    tvFolders->setUpdatesEnabled(false);
    QTreeWidgetItem *selected = tvFolders->currentItem();
    for (QTreeWidgetItemIterator it(tvFolders); *it; ++it) {
        bool holdsSelection = false;
        // The climb starts at the parent, so the ancestors of the current node stay open, or are
        // opened, while the node itself is collapsed. With 20 current inside 10 under the root,
        // the root and 10 are open and 20 is closed; with no current node everything closes.
        for (QTreeWidgetItem *p = selected ? selected->parent() : nullptr; p && !holdsSelection; p = p->parent())
            holdsSelection = p == *it;
        (*it)->setExpanded(holdsSelection);
    }
    tvFolders->setUpdatesEnabled(true);
}

} // namespace bcv
