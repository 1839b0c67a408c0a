/*
 * Shows a generic tree in a Qt tree widget, as a tree or as a flat list, with a search box, a
 * context menu and drag and drop that is handed to the owner's handlers. Rebuilding goes through
 * Reload: it saves the node states by data pointer, clears the widget, lets FGenericTree->Build
 * create the nodes through CreateNode and puts the states back. Typing starts a timer that ends in
 * ApplyGeneralFilter, which reloads with the search text, while the delegate asks HighlightRange
 * what to mark. FIsLoading silences the focus and selection events during a rebuild. FGenericTree
 * must be set before the first reload, search or change of mode.
 */
#include "gui/grids/FrameTreeList.h"

#include "foundation/core/Exception.h"
#include "gui/BarRoutines.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcMainForm.h"

#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

// CreateNode writes the data pointer under this role and NodeData reads it back, both in column 0;
// they have to stay in step.
constexpr int NodeDataRole = Qt::UserRole + 1;
const QColor HighlightColor(255, 210, 0);

/// Sorted by the user's locale without regard to case.
class TTreeListNode : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &AOther) const override
    {
        // Follows the column the user sorts by; an item outside a tree compares by column 0.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return QString::localeAwareCompare(text(column).toLower(), AOther.text(column).toLower()) < 0;
    }
};

/// Marks the search text in the cells the frame names.
class THighlightDelegate : public QStyledItemDelegate
{
public:
    // The tree is the Qt parent and deletes the delegate; FFrame is only borrowed.
    THighlightDelegate(TfraTreeListFrame *AFrame, QTreeWidget *ATree)
        : QStyledItemDelegate(ATree), FFrame(AFrame), FTree(ATree)
    { }

    // Fills a coloured rectangle behind the match and then lets the base class paint the cell, so
    // the text lies on top of the colour. For the text "Main server" and the search "serv" the
    // range is start 5, length 4: the rectangle begins after the width of "Main " and is as wide
    // as "serv".
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        int start = 0;
        int length = 0;
        if (FFrame->HighlightRange(FTree->itemFromIndex(AIndex), AIndex.column(), start, length)) {
            QStyleOptionViewItem option = AOption;
            // The option passed in does not carry the cell's text yet; the measuring below needs
            // the text and the font of this index.
            initStyleOption(&option, AIndex);
            const QWidget *widget = option.widget;
            const QRect textRect = widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
            const QFontMetrics metrics(option.font);
            // Qt's common style indents item text by this same margin plus one pixel, so the
            // rectangle would sit too far left without it.
            const int margin = widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            const int left = textRect.left() + margin + metrics.horizontalAdvance(option.text.left(start));
            APainter->fillRect(QRect(left, textRect.top(), metrics.horizontalAdvance(option.text.mid(start, length)),
                                   textRect.height()),
                HighlightColor);
        }
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
    }

private:
    TfraTreeListFrame *FFrame;
    QTreeWidget *FTree;
};

/// Runs AWork; AFinally runs afterwards also when AWork raises.
template<class F, class G> void TryFinally(F &&AWork, G &&AFinally)
{
    try {
        AWork();
    } catch (...) {
        AFinally();
        // Rethrown, so the caller still sees the original error after the cleanup.
        throw;
    }
    // Stands outside the try block: if AFinally itself raises here, it is not run a second time by
    // the handler above.
    AFinally();
}

} // namespace

TfraTreeListFrame::TfraTreeListFrame(QWidget *AOwner) : TfraBase(AOwner)
{
    setObjectName(QStringLiteral("fraTreeList"));
    lgSearch = new QWidget(this);
    edtText = new QLineEdit(lgSearch);
    btnSearch = new QPushButton(QStringLiteral("Search"), lgSearch);
    btnClear = new QPushButton(QStringLiteral("Clear"), lgSearch);
    btnSearch->setFixedWidth(75);
    btnClear->setFixedWidth(75);
    auto *searchLayout = new QHBoxLayout(lgSearch);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(edtText, 1);
    searchLayout->addWidget(btnSearch);
    searchLayout->addWidget(btnClear);

    tlTreeList = new QTreeWidget(this);
    tlTreeList->setObjectName(QStringLiteral("tlTreeList"));
    tlTreeList->setHeaderHidden(true);
    // Starting from zero columns makes the first CreateColumn return index 0.
    tlTreeList->setColumnCount(0);
    tlTreeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlTreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    tlTreeList->setSelectionMode(QAbstractItemView::SingleSelection);
    tlTreeList->setDragEnabled(true);
    tlTreeList->setAcceptDrops(true);
    tlTreeList->setDragDropMode(QAbstractItemView::DragDrop);
    tlTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    tlTreeList->header()->setStretchLastSection(true);
    tlTreeList->setItemDelegate(new THighlightDelegate(this, tlTreeList));
    // Drag and drop events of a scroll area arrive at its viewport, so the filter has to sit there
    // and not on the tree itself.
    tlTreeList->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lgSearch);
    layout->addWidget(tlTreeList, 1);

    tmrAutoSearch = new QTimer(this);
    tmrAutoSearch->setInterval(500);
    // Each change of the text restarts this single shot, so the search runs half a second after
    // the last keystroke and not once per letter.
    tmrAutoSearch->setSingleShot(true);

    bmGridView = new TBarManager(this);
    auto button = [this](const char *AName, const QString &ACaption, const QString &AHint, int AImageIndex) {
        return NewBarButton(bmGridView, AName, ACaption, AHint, AImageIndex);
    };
    barpmGridView = new TBarSubItem(bmGridView);
    barpmGridView->setObjectName(QStringLiteral("barpmGridView"));
    barbCreate = button("barbCreate", QStringLiteral("Add..."), QStringLiteral("Add"), 0);
    barbEdit = button("barbEdit", QStringLiteral("Edit..."), QStringLiteral("Edit"), 2);
    barbDelete = button("barbDelete", QStringLiteral("Delete..."), QStringLiteral("Delete"), 1);
    barsiExport = new TBarSubItem(bmGridView);
    barsiExport->setObjectName(QStringLiteral("barsiExport"));
    barsiExport->SetCaption(QStringLiteral("Export..."));
    barsiExport->SetHint(QStringLiteral("Export"));
    for (const auto &[name, caption] : {std::pair {"barbExportXLSX", "Export to XLSX"},
             {"barbExportXLS", "Export to XLS"}, {"barbExportXML", "Export to XML"}, {"barbExportTXT", "Export to TXT"},
             {"barbExportHTML", "Export to HTML"}})
        barsiExport->ItemLinks().Add(button(name, QString::fromLatin1(caption), QString::fromLatin1(caption), -1));
    barbPrint = button("barbPrint", QStringLiteral("Print..."), QStringLiteral("Print"), 3);
    barbTreeViewMode = button("barbTreeViewMode", QStringLiteral("Tree View"), QString(), -1);
    barbTreeViewMode->SetButtonStyle(bsChecked);
    barbTreeViewMode->SetDown(true);
    barbListViewMode = button("barbListViewMode", QStringLiteral("List View"), QString(), -1);
    barbListViewMode->SetButtonStyle(bsChecked);
    TBarButton *barbReload = button("barbReload", QStringLiteral("Reload"), QString(), 4);
    TBarButton *barbExpandAll = button("barbExpandAll", QStringLiteral("Expand all"), QString(), 6);
    TBarButton *barbCollapseAll = button("barbCollapseAll", QStringLiteral("Collapse all"), QString(), 5);
    TBarItemLinks &links = barpmGridView->ItemLinks();
    links.Add(barbCreate);
    links.Add(barbEdit);
    links.Add(barbDelete);
    links.Add(barsiExport, true);
    links.Add(barbPrint, true);
    links.Add(barbTreeViewMode, true);
    links.Add(barbListViewMode);
    links.Add(barbReload, true);
    links.Add(barbExpandAll);
    links.Add(barbCollapseAll);

    // The states are refreshed before the owner's handler runs, so what the owner sets there is
    // applied last.
    barpmGridView->SetOnPopup(TNotifyEventHandler::Create(this, [this](QObject *ASender) {
        UpdateAllControls();
        if (FOnPopupMenuPopup)
            FOnPopupMenuPopup(ASender);
    }));
    // A check button toggles itself before its handler; SetListMode puts both buttons right.
    barbTreeViewMode->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { SetListMode(false); }));
    barbListViewMode->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { SetListMode(true); }));
    barbReload->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { Reload(this); }));
    barbExpandAll->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { tlTreeList->expandAll(); }));
    barbCollapseAll->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { tlTreeList->collapseAll(); }));

    connect(edtText, &QLineEdit::textChanged, this, &TfraTreeListFrame::SearchTextChanged);
    connect(tmrAutoSearch, &QTimer::timeout, this, &TfraTreeListFrame::AutoSearchTimerFired);
    // Searches at once instead of waiting for the timer; the lambda drops the button's checked
    // argument.
    connect(btnSearch, &QPushButton::clicked, this, [this] { ApplyGeneralFilter(); });
    connect(btnClear, &QPushButton::clicked, this, &TfraTreeListFrame::ClearSearch);
    connect(tlTreeList, &QTreeWidget::currentItemChanged, this, &TfraTreeListFrame::FocusedNodeChanged);
    connect(tlTreeList, &QTreeWidget::itemSelectionChanged, this, &TfraTreeListFrame::SelectionChanged);
    connect(tlTreeList, &QWidget::customContextMenuRequested, this, [this] { ShowPopupMenu(); });

    // Has to come before sortByColumn, which needs the index. As the only column so far it leaves
    // the header hidden.
    FDefaultColumn = CreateColumn(QString(), 0);
    tlTreeList->setSortingEnabled(true);
    tlTreeList->sortByColumn(FDefaultColumn, Qt::AscendingOrder);
    barsiExport->SetEnabled(false);
    barsiExport->SetVisible(ivNever);
    barbPrint->SetEnabled(false);
    barbPrint->SetVisible(ivNever);
    // Add, Edit and Delete start disabled; the owner switches on those it supports.
    SetPopupMenuItemEnabledCreate(false);
    SetPopupMenuItemEnabledEdit(false);
    SetPopupMenuItemEnabledDelete(false);
    SetPopupMenuItemDefault(barbEdit);
    btnClear->setEnabled(false);
    // Comes last, when the menu and the buttons that the handler resizes exist.
    SubscribeDpiChanged(false, TDpiChangedHandler(this, &TfraTreeListFrame::OnDpiChangeEventHandler));
}

TfraTreeListFrame::~TfraTreeListFrame()
{
    // Must name the same object and method as the subscription in the constructor, so that no
    // change of scaling calls a destroyed frame.
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TfraTreeListFrame::OnDpiChangeEventHandler));
}

// Answers null both for a null node and for a node without data, as the missing value converts to
// 0.
void *TfraTreeListFrame::NodeData(const QTreeWidgetItem *ANode)
{
    return ANode ? reinterpret_cast<void *>(ANode->data(0, NodeDataRole).value<quintptr>()) : nullptr;
}

// Appends a column and returns its index, which is the old column count: the first call gives 0,
// the second gives 1 and also shows the header.
int TfraTreeListFrame::CreateColumn(const QString &AName, int AWidth)
{
    const int column = tlTreeList->columnCount();
    tlTreeList->setColumnCount(column + 1);
    // An empty name is written too, because QTreeWidget labels a new column with its number until
    // a text is set.
    if (!AName.isEmpty())
        tlTreeList->headerItem()->setText(column, AName);
    else
        tlTreeList->headerItem()->setText(column, QString());
    // A width of 0 keeps the width Qt gave the column.
    if (AWidth != 0)
        tlTreeList->setColumnWidth(column, AWidth);
    if (tlTreeList->columnCount() > 1)
        tlTreeList->setHeaderHidden(false);
    return column;
}

void TfraTreeListFrame::SetMultiSelect(bool AEnable)
{
    tlTreeList->setSelectionMode(AEnable ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// ---- Rebuilding ---------------------------------------------------------------------------------

void TfraTreeListFrame::Reload(QObject *ASender)
{
    // Checked before the begin event, so a frame without a tree raises without having announced
    // any loading.
    if (!FGenericTree)
        throw Exception(QStringLiteral("Field FGenericTree is not initialized in TfraTreeListFrame.ReloadInternal"));
    // The handlers see who asked: the frame itself for the menu's Reload, the tree widget when the
    // caller passed null, as the filter and the mode change do.
    QObject *sender = ASender ? ASender : tlTreeList;
    if (FOnBeginLoading)
        FOnBeginLoading(sender);
    // From here on the end event follows whether the rebuild succeeds or raises.
    TryFinally(
        [&] {
            // Reads the old items, so it has to run before clear().
            BackupNodeStates();
            tlTreeList->setUpdatesEnabled(false);
            // With sorting on, the widget would sort while nodes are being inserted; it is sorted
            // once when sorting is switched on again.
            tlTreeList->setSortingEnabled(false);
            // Keeps clear() from reaching FocusedNodeChanged, which would overwrite
            // FLastFocusedNodeData, the key by which RestoreNodeStates finds the node again.
            FIsLoading = true;
            TryFinally(
                [&] {
                    // Deletes the items, so FLastFocusedNode must not be used until
                    // RestoreNodeStates has looked it up anew.
                    tlTreeList->clear();
                    // The search text goes into Build, so the filtering happens there; CreateNode
                    // adds whatever node it is called for, apart from its own check in list mode.
                    FGenericTree->Build(
                        nullptr, nullptr,
                        [this](void *AParentNode, const QString &AText, void *AData) {
                            return CreateNode(AParentNode, AText, AData);
                        },
                        edtText->text());
                    RestoreNodeStates();
                    // While searching, this overrides the restored states so that matches below
                    // collapsed parents can be seen.
                    if (!edtText->text().isEmpty())
                        tlTreeList->expandAll();
                },
                [&] {
                    // Runs on errors as well; otherwise the tree would stay frozen and its events
                    // muted.
                    tlTreeList->setSortingEnabled(true);
                    tlTreeList->setUpdatesEnabled(true);
                    FIsLoading = false;
                });
            // Done after the sort, when the node has its final place; it is null when no new node
            // carries the remembered data.
            if (FLastFocusedNode)
                tlTreeList->scrollToItem(FLastFocusedNode);
            // A stretched last column fills the width by itself, so the columns are fitted only
            // without it.
            if (!tlTreeList->header()->stretchLastSection())
                ApplyBestFit();
        },
        [&] {
            if (FOnEndLoading)
                FOnEndLoading(sender);
        });
}

// The result is the handle that comes back as AParentNode for the children. In list mode the
// parent is ignored and everything hangs at the top level; data that is not an item gets no node
// and the answer is null.
void *TfraTreeListFrame::CreateNode(void *AParentNode, const QString &AText, void *AData)
{
    QTreeWidgetItem *node;
    if (FIsListMode) {
        if (!FGenericTree->IsItem(AData))
            return nullptr;
        node = new TTreeListNode(tlTreeList);
    } else if (AParentNode) {
        node = new TTreeListNode(static_cast<QTreeWidgetItem *>(AParentNode));
    } else {
        node = new TTreeListNode(tlTreeList);
    }
    // Stored in column 0 whatever the default column is, since NodeData looks there.
    node->setData(0, NodeDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(AData)));
    node->setText(FDefaultColumn, AText);
    // Called when the data and the default text are in place, so the handler can read both and
    // fill further columns.
    if (FOnNodeAdded)
        FOnNodeAdded(tlTreeList, node);
    return node;
}

// Records expansion and selection per data pointer. A state is found again only if the rebuilt
// tree carries the same pointers.
void TfraTreeListFrame::BackupNodeStates()
{
    // Both flags describe the tree still on screen. If it shows all nodes and the mode stays, old
    // entries are dropped. If it is filtered or the mode changes, they are kept: a node hidden by
    // the search is not visited below, and its earlier expansion returns once the search is
    // cleared.
    if (!FIsFiltering && FIsListMode == FIsPreviousListMode) {
        FNodeStates.clear();
    } else if (!tlTreeList->selectedItems().isEmpty()) {
        // Something visible is selected now, so the selection remembered for hidden nodes is
        // outdated and must not come back beside it.
        for (TNodeState &state : FNodeStates)
            state.Selected = false;
    }
    for (QTreeWidgetItemIterator it(tlTreeList); *it; ++it) {
        void *data = NodeData(*it);
        // Without data there is no key to find the node by.
        if (!data)
            continue;
        TNodeState &state = FNodeStates[data];
        // In a flat list nothing is expanded; recording that would wipe out the expansion saved
        // from the tree view.
        if (!FIsPreviousListMode)
            state.Expanded = (*it)->isExpanded();
        state.Selected = (*it)->isSelected();
    }
}

// Finds the focused node by its data, then applies the saved states. If several nodes share the
// data, the last one found becomes FLastFocusedNode.
void TfraTreeListFrame::RestoreNodeStates()
{
    FLastFocusedNode = nullptr;
    for (QTreeWidgetItemIterator it(tlTreeList); *it; ++it)
        if (FLastFocusedNodeData && NodeData(*it) == FLastFocusedNodeData)
            FLastFocusedNode = *it;
    if (FNodeStates.isEmpty())
        return;
    for (QTreeWidgetItemIterator it(tlTreeList); *it; ++it) {
        const auto state = FNodeStates.constFind(NodeData(*it));
        if (state == FNodeStates.constEnd())
            continue;
        if (!FIsListMode) {
            (*it)->setExpanded(state->Expanded);
            // Opens all ancestors too, even one saved as collapsed. The iterator visits parents
            // first: with A collapsed and its child B expanded, A is closed at its own turn and
            // opened again at B's.
            if (state->Expanded)
                for (QTreeWidgetItem *parent = (*it)->parent(); parent; parent = parent->parent())
                    parent->setExpanded(true);
        }
        (*it)->setSelected(state->Selected);
    }
}

void TfraTreeListFrame::SetListMode(bool AValue)
{
    if (AValue != FIsListMode) {
        FIsListMode = AValue;
        tlTreeList->setRootIsDecorated(!AValue);
        // Tells BackupNodeStates that the nodes on screen still belong to the other mode, so it
        // keeps the saved states.
        FIsPreviousListMode = !AValue;
        // Afterwards both flags are equal again, also when the reload raises, so the next plain
        // reload is not taken for a change of mode.
        TryFinally([&] { Reload(nullptr); }, [&] { FIsPreviousListMode = AValue; });
    }
    barbTreeViewMode->SetDown(!AValue);
    barbListViewMode->SetDown(AValue);
}

// ---- Search -------------------------------------------------------------------------------------

void TfraTreeListFrame::SetSearchText(const QString &AValue)
{
    // Acts like typing: the filter follows through the timer, not within this call, and an
    // unchanged text triggers nothing.
    edtText->setText(AValue);
}

void TfraTreeListFrame::HideSearchControls()
{
    lgSearch->hide();
}

void TfraTreeListFrame::ShowSearchControls()
{
    lgSearch->show();
}

void TfraTreeListFrame::SearchTextChanged()
{
    tmrAutoSearch->start();
    btnClear->setEnabled(!edtText->text().isEmpty());
}

void TfraTreeListFrame::AutoSearchTimerFired()
{
    // Text of blanks only counts as no search and is removed from the box.
    if (!edtText->text().trimmed().isEmpty())
        ApplyGeneralFilter();
    else
        ClearSearch();
}

void TfraTreeListFrame::ClearSearch()
{
    edtText->clear();
    // Reloads at once and also stops the timer that clear() has just started through textChanged.
    ApplyGeneralFilter();
}

void TfraTreeListFrame::ApplyGeneralFilter()
{
    if (!FGenericTree)
        throw Exception(
            QStringLiteral("Field FGenericTree is not initialized in TfraTreeListFrame.ApplyGeneralFilter"));
    Reload(nullptr);
    // Set only after the reload, because BackupNodeStates needs to know whether the old nodes were
    // filtered, not the new ones.
    FIsFiltering = !edtText->text().isEmpty();
    // The text has just been applied, so a search still pending from typing would only repeat it.
    tmrAutoSearch->stop();
    tlTreeList->expandAll();
}

// Finds the first match without regard to case: "SERV" in "Main server" gives start 5 and length
// 4. AStart and ALength are written only when the answer is true. Blanks around the search text
// count as part of it; trimming serves only to detect a blank search.
bool TfraTreeListFrame::HighlightRange(QTreeWidgetItem *ANode, int AColumn, int &AStart, int &ALength) const
{
    const QString search = edtText->text();
    if (!ANode || AColumn != FDefaultColumn || search.trimmed().isEmpty())
        return false;
    if (FGenericTree && !FGenericTree->IsFiltered(NodeData(ANode)))
        return false;
    const int position = ANode->text(AColumn).toUpper().indexOf(search.toUpper());
    if (position < 0)
        return false;
    AStart = position;
    ALength = int(search.size());
    return true;
}

// ---- Events -------------------------------------------------------------------------------------

void TfraTreeListFrame::FocusedNodeChanged(QTreeWidgetItem *ACurrent, QTreeWidgetItem *APrevious)
{
    // The remembered focus has to survive the clearing of the tree, so changes during a reload are
    // ignored.
    if (FIsLoading)
        return;
    FLastFocusedNode = ACurrent;
    FLastFocusedNodeData = NodeData(ACurrent);
    // The handler takes the previous node first and then the current one, the reverse of this
    // slot's order.
    if (FOnFocusedNodeChanged)
        FOnFocusedNodeChanged(tlTreeList, APrevious, ACurrent);
}

void TfraTreeListFrame::SelectionChanged()
{
    // The selection that a reload clears and restores is not reported to the owner.
    if (!FIsLoading && FOnSelectionChanged)
        FOnSelectionChanged(tlTreeList);
}

bool TfraTreeListFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == tlTreeList->viewport()) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
        if (AEvent->type() == QEvent::DragMove || AEvent->type() == QEvent::DragEnter) {
            auto *event = static_cast<QDragMoveEvent *>(AEvent);
            // Without a handler the drag is refused.
            bool accept = false;
            if (FOnDragOver)
                FOnDragOver(tlTreeList, event, accept);
            event->setAccepted(accept);
            if (accept)
                event->acceptProposedAction();
            // Ends the handling here, so the tree widget's own drag logic cannot change the
            // decision.
            return true;
        }
        if (AEvent->type() == QEvent::Drop) {
            if (FOnDragDrop)
                FOnDragDrop(tlTreeList, static_cast<QDropEvent *>(AEvent));
            // Swallowed even without a handler; otherwise QTreeWidget would insert or move items
            // itself, past FGenericTree.
            return true;
        }
    }
    return TfraBase::eventFilter(AWatched, AEvent);
}

// ---- Menu and keys ------------------------------------------------------------------------------

void TfraTreeListFrame::SetPopupMenuItemEnabledCreate(bool AValue)
{
    FEnabledCreate = AValue;
    barbCreate->SetEnabled(AValue);
}

void TfraTreeListFrame::SetPopupMenuItemEnabledEdit(bool AValue)
{
    FEnabledEdit = AValue;
    barbEdit->SetEnabled(AValue);
}

void TfraTreeListFrame::SetPopupMenuItemEnabledDelete(bool AValue)
{
    FEnabledDelete = AValue;
    barbDelete->SetEnabled(AValue);
}

void TfraTreeListFrame::SetPopupMenuItemImageIndexCreate(int AValue)
{
    barbCreate->SetImageIndex(AValue);
}

void TfraTreeListFrame::SetPopupMenuItemImageIndexEdit(int AValue)
{
    barbEdit->SetImageIndex(AValue);
}

void TfraTreeListFrame::SetPopupMenuItemImageIndexDelete(int AValue)
{
    barbDelete->SetImageIndex(AValue);
}

void TfraTreeListFrame::SetPopupMenuItemCaptionCreate(const QString &AValue)
{
    barbCreate->SetCaption(AValue);
}

void TfraTreeListFrame::SetPopupMenuItemCaptionEdit(const QString &AValue)
{
    barbEdit->SetCaption(AValue);
}

void TfraTreeListFrame::SetPopupMenuItemCaptionDelete(const QString &AValue)
{
    barbDelete->SetCaption(AValue);
}

void TfraTreeListFrame::SetPopupMenuItemVisibleExport(TBarItemVisible AValue, const QString &AExportFileName)
{
    FExportFileName = AExportFileName;
    barsiExport->SetVisible(AValue);
}

void TfraTreeListFrame::SetPopupMenuItemVisiblePrint(TBarItemVisible AValue)
{
    barbPrint->SetVisible(AValue);
}

// Chooses what the Enter key clicks; after null, grtvGridViewKeyDown falls back to barbEdit.
void TfraTreeListFrame::SetPopupMenuItemDefault(TBarItem *ABarItem)
{
    if (ABarItem != FBarItemDefault)
        FBarItemDefault = ABarItem;
}

void TfraTreeListFrame::AddPopupMenuItem(
    TBarItem *ABarItem, int AIndex, bool AIsSeparatedBefore, bool AIsSeparatedAfter)
{
    TBarItemLinks &links = barpmGridView->ItemLinks();
    links.Insert(AIndex, ABarItem, AIsSeparatedBefore);
    // A separator after the item is the group start of the next link, so an item added at the end
    // gets none. The flag is overwritten either way: inserting at index 3 of the initial menu with
    // AIsSeparatedAfter false moves the export entry to 4 and takes its separator away.
    if (AIndex + 1 < links.Count())
        links.SetBeginGroup(AIndex + 1, AIsSeparatedAfter);
}

void TfraTreeListFrame::ShowPopupMenu()
{
    barpmGridView->Popup();
    // QMenu::popup does not wait for a choice; the handler of the chosen entry runs after this
    // method has returned.
    barpmGridView->Menu()->popup(QCursor::pos());
}

void TfraTreeListFrame::ApplyBestFit()
{
    for (int i = 0; i < tlTreeList->columnCount(); ++i)
        tlTreeList->resizeColumnToContents(i);
    // Comes after the columns are fitted, so the owner can correct the widths.
    if (FOnApplyBestFit)
        FOnApplyBestFit(this);
}

void TfraTreeListFrame::SetActiveControl(QWidget *AForm)
{
    // Tries again on later calls until it has succeeded once; from then on the focus is left where
    // the user puts it.
    if (!FIsActiveControlSet)
        FIsActiveControlSet = TVdcMainForm::SetActiveControl(AForm, edtText);
}

// Visits a node before its children, collapsed branches included; null starts at the top level.
// The child count is read before the loop, so the handler must not add or remove nodes.
void TfraTreeListFrame::IterateSelectedNodes(QTreeWidgetItem *AFromNode, const TIterateSelectedItemsHandler &AHandler)
{
    if (AFromNode && AFromNode->isSelected())
        AHandler(AFromNode);
    const int count = AFromNode ? AFromNode->childCount() : tlTreeList->topLevelItemCount();
    for (int i = 0; i < count; ++i)
        IterateSelectedNodes(AFromNode ? AFromNode->child(i) : tlTreeList->topLevelItem(i), AHandler);
}

void TfraTreeListFrame::grtvGridViewKeyDown(QObject *, int AKey, Qt::KeyboardModifiers AShift)
{
    // Only Insert checks these modifiers; Enter and Delete act with any of them. The keypad
    // modifier is left out, so Insert on the numeric keypad works too.
    const Qt::KeyboardModifiers keys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter) {
        // Refreshes the states before the click, as the menu does before it opens, since a key can
        // arrive without the menu ever having been shown.
        UpdateAllControls();
        (FBarItemDefault ? FBarItemDefault : barbEdit)->Click();
    } else if (AKey == Qt::Key_Insert && !(AShift & keys)) {
        UpdateAllControls();
        barbCreate->Click();
    } else if (AKey == Qt::Key_Delete) {
        UpdateAllControls();
        barbDelete->Click();
    }
}

void TfraTreeListFrame::OnDpiChangeEventHandler(int AScaleBy, double ARatio)
{
    // A ratio of 0 gives no usable size, so the present sizes stay.
    if (ARatio == 0)
        return;
    QFont font = barpmGridView->Menu()->font();
    font.setPointSize(GetFontSizeForScaleFactor(AScaleBy != 0, ARatio));
    barpmGridView->Menu()->setFont(font);
    // Scales from the constructor's width of 75 and not from the current width, so repeated
    // changes do not add up.
    btnSearch->setFixedWidth(ScaleByFactor(AScaleBy != 0, 75, ARatio));
    btnClear->setFixedWidth(btnSearch->width());
}

} // namespace bcv
