/*
 * Shows a table view's rows in a tree widget and keeps the two in step. The TGridTableView holds
 * the columns and the TGridViewData the rows: user actions on the header or tree are written to
 * those objects, and their signals bring changes back through SyncFromView and SyncGroups.
 * FSyncing is set while the grid changes its own header or tree, so that the resulting Qt signals
 * are not taken for user input. The footer, the column chooser and the group-by box read the same
 * column objects.
 */
#include "platform/widgets/Grid.h"

#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "platform/widgets/GridViewData.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace bcv {

namespace {

constexpr int CellPadding = 12;

/// Draws data cells through the columns' drawing hooks: a hook may mark a part of the text, which
/// is drawn on the hook's colour.
class TGridItemDelegate : public QStyledItemDelegate
{
public:
    TGridItemDelegate(TGridTableView *AView, QObject *AParent) : QStyledItemDelegate(AParent), FView(AView) { }

    // Group rows, columns without a hook and indexes of another model take the standard painting.
    // For the rest the hook gets the display text and may set a marked range, and the cell is then
    // drawn in pieces.
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        const TGridViewData *data = FView->ViewData();
        TGridColumn *column = FView->ColumnByItemIndex(AIndex.column());
        if (AIndex.model() != data || !column || data->IsGroupRow(AIndex) || !FView->HasCustomDrawCell(column)) {
            QStyledItemDelegate::paint(APainter, AOption, AIndex);
            return;
        }
        QStyleOptionViewItem option = AOption;
        initStyleOption(&option, AIndex);
        TGridCellDrawInfo info;
        info.Text = option.text;
        info.IsTextEditor
            = column->Properties.Kind == TGridEditorKind::Text || column->Properties.Kind == TGridEditorKind::Currency;
        FView->DrawCell(column, info);
        // A hook that marks nothing, or starts beyond the text, gets the standard painting. A
        // length running past the end needs no check, because the match then stops at the end and
        // the tail is empty.
        if (info.SelStart < 0 || info.SelLength <= 0 || info.SelStart >= info.Text.size()) {
            QStyledItemDelegate::paint(APainter, AOption, AIndex);
            return;
        }
        // Background and focus through the style, then the text in three runs.
        const QString text = option.text;
        option.text.clear();
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, option.widget);
        const QRect textRect
            = style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget).adjusted(3, 0, -3, 0);
        const QFontMetrics metrics(option.font);
        const QString before = text.left(info.SelStart);
        const QString match = text.mid(info.SelStart, info.SelLength);
        const QString after = text.mid(info.SelStart + info.SelLength);
        const int total = metrics.horizontalAdvance(text);
        int x = textRect.left();
        // Text wider than the cell starts at the left edge whatever the alignment, so its
        // beginning stays readable and the clip cuts the end.
        if (option.displayAlignment & Qt::AlignRight)
            x = std::max(textRect.left(), textRect.right() - total);
        else if (option.displayAlignment & Qt::AlignHCenter)
            x = textRect.left() + std::max(0, (textRect.width() - total) / 2);
        APainter->save();
        APainter->setClipRect(textRect);
        APainter->setFont(option.font);
        const QColor textColor
            = option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
        // drawText at a point expects the baseline. In a cell 20 high with ascent 12 and descent 4
        // it lies at 14, so the text spans 2 to 18.
        const int baseline = textRect.top() + (textRect.height() + metrics.ascent() - metrics.descent()) / 2;
        APainter->setPen(textColor);
        APainter->drawText(x, baseline, before);
        x += metrics.horizontalAdvance(before);
        const int matchWidth = metrics.horizontalAdvance(match);
        APainter->fillRect(QRect(x, textRect.top() + 1, matchWidth, textRect.height() - 2), info.SelectionColor);
        // The match lies on the hook's colour, not on the selection, so it keeps the normal text
        // colour even in a selected row.
        APainter->setPen(option.palette.color(QPalette::Text));
        APainter->drawText(x, baseline, match);
        x += matchWidth;
        APainter->setPen(textColor);
        APainter->drawText(x, baseline, after);
        APainter->restore();
    }

private:
    TGridTableView *FView;
};

} // namespace

/// The footer strip: each visible column's footer text under its header section.
class TGridFooter : public QWidget
{
public:
    TGridFooter(TGrid *AGrid) : QWidget(AGrid), FGrid(AGrid) { setAutoFillBackground(true); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(palette().color(QPalette::ButtonText));
        const QHeaderView *header = FGrid->header();
        const TGridViewData *data = FGrid->TableView()->ViewData();
        // Section positions count from the header's viewport, which lines up with the grid's; the
        // offset turns them into footer coordinates and is 0 once PlaceOverlays has aligned the
        // strip.
        const int offset = FGrid->viewport()->x() - x();
        for (int logical = 0; logical < header->count(); ++logical) {
            if (header->isSectionHidden(logical))
                continue;
            const TGridColumn *column = FGrid->TableView()->ColumnByItemIndex(logical);
            const QString text = data->FooterText(logical);
            if (!column || text.isEmpty())
                continue;
            const QRect cell(offset + header->sectionViewportPosition(logical) + 3, 1, header->sectionSize(logical) - 6,
                height() - 2);
            painter.drawText(cell, int(column->FooterSummary.Alignment | Qt::AlignVCenter), text);
        }
    }

private:
    TGrid *FGrid;
};

TGrid::TGrid(TGridTableView *AView, QWidget *AParent) : QTreeView(AParent), FView(AView)
{
    setModel(AView->ViewData());
    setItemDelegate(new TGridItemDelegate(AView, this));
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setExpandsOnDoubleClick(true);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);

    FFooter = new TGridFooter(this);
    FFooter->hide();
    FLockedLabel = new QLabel(viewport());
    FLockedLabel->setAlignment(Qt::AlignCenter);
    QFont bold = FLockedLabel->font();
    bold.setBold(true);
    FLockedLabel->setFont(bold);
    FLockedLabel->setAutoFillBackground(true);
    FLockedLabel->setFrameShape(QFrame::StyledPanel);
    FLockedLabel->hide();

    connect(AView, &TGridTableView::ColumnsChanged, this, &TGrid::SyncFromView);
    connect(AView->ViewData(), &TGridViewData::ExpansionChanged, this, &TGrid::SyncGroups);
    connect(AView->ViewData(), &TGridViewData::ViewChanged, FFooter, qOverload<>(&QWidget::update));
    connect(header(), &QHeaderView::sectionMoved, this, &TGrid::SectionMoved);
    connect(header(), &QHeaderView::sectionResized, this, &TGrid::SectionResized);
    connect(header(), &QHeaderView::sectionClicked, this, &TGrid::SectionClicked);
    connect(header(), &QWidget::customContextMenuRequested, this, &TGrid::HeaderMenu);
    // Expanding by the user is recorded in the view data, which holds the expansion state, before
    // the signal goes out. While SyncGroups drives the tree the state came from there, so writing
    // it back is skipped.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &AIndex) {
        if (FSyncing)
            return;
        FView->ViewData()->SetExpanded(AIndex, true);
        emit GroupRowExpanded(AIndex);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &AIndex) {
        if (FSyncing)
            return;
        FView->ViewData()->SetExpanded(AIndex, false);
        emit GroupRowCollapsed(AIndex);
    });
    SyncFromView();
}

TGrid::~TGrid()
{
    // The chooser's Qt parent is the top-level window, so it would otherwise outlive the grid.
    delete FChooser;
}

// Carries column order, widths, visibility and sorting from the view to the header, never back. It
// compares before it moves or resizes, so a repeated call leaves sections that already fit where
// they are.
void TGrid::SyncFromView()
{
    if (model() != FView->ViewData())
        return;
    FSyncing = true;
    QHeaderView *h = header();
    // Display order: the view's columns first in their order, dead item slots after them.
    int visual = 0;
    for (int i = 0; i < FView->ColumnCount(); ++i) {
        const TGridColumn *column = FView->Column(i);
        const int logical = column->ItemIndex;
        // A column whose item has no section in the header is passed over without using up a
        // visual position.
        if (logical >= h->count())
            continue;
        // With sections 0, 1, 2 on screen and the view order 2, 0, 1, section 2 moves to the front
        // and the other two are then already in place.
        if (h->visualIndex(logical) != visual)
            h->moveSection(h->visualIndex(logical), visual);
        ++visual;
        h->setSectionHidden(logical, !column->Visible);
        if (h->sectionSize(logical) != column->Width && column->Visible)
            h->resizeSection(logical, column->Width);
    }
    for (int logical = 0; logical < h->count(); ++logical)
        if (!FView->ColumnByItemIndex(logical))
            h->setSectionHidden(logical, true);
    // The tree lines and the group rows' text go in the first visible column.
    for (int i = 0; i < FView->ColumnCount(); ++i)
        if (FView->Column(i)->Visible) {
            if (treePosition() != FView->Column(i)->ItemIndex && FView->Column(i)->ItemIndex < h->count())
                setTreePosition(FView->Column(i)->ItemIndex);
            break;
        }
    const QVector<TGridColumn *> sorted = FView->SortedColumns();
    if (!sorted.isEmpty()) {
        h->setSortIndicatorShown(true);
        h->setSortIndicator(sorted.first()->ItemIndex,
            sorted.first()->SortOrder == soDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        h->setSortIndicatorShown(false);
    }
    FFooter->setVisible(FView->ViewData()->HasFooter());
    FSyncing = false;
    updateGeometries();
    FFooter->update();
    if (FChooserList) {
        // Without the block, setting a check state would run the itemChanged handler, which
        // notifies the view of changed columns again.
        FChooserList->blockSignals(true);
        for (int i = 0; i < FChooserList->count(); ++i) {
            QListWidgetItem *item = FChooserList->item(i);
            if (const TGridColumn *column = FView->ColumnByItemIndex(item->data(Qt::UserRole).toInt()))
                item->setCheckState(column->Visible ? Qt::Checked : Qt::Unchecked);
        }
        FChooserList->blockSignals(false);
    }
}

// Brings the tree's open and closed rows in line with the view data, then refreshes the columns.
// The root decoration, which carries the expand marks of top-level rows, shows only while there
// are group rows.
void TGrid::SyncGroups()
{
    if (model() != FView->ViewData())
        return;
    TGridViewData *data = FView->ViewData();
    FSyncing = true;
    const QModelIndexList groups = data->GroupRows();
    setRootIsDecorated(!groups.isEmpty());
    setUpdatesEnabled(false);
    // True only if there is a group and all are open; then a single expandAll replaces one
    // setExpanded per group.
    bool all = !groups.isEmpty();
    for (const QModelIndex &group : groups)
        all = all && data->IsExpanded(group);
    if (all) {
        expandAll();
    } else {
        collapseAll();
        for (const QModelIndex &group : groups)
            if (data->IsExpanded(group))
                setExpanded(group, true);
    }
    setUpdatesEnabled(true);
    FSyncing = false;
    // Called after the flag is cleared, since SyncFromView sets and clears FSyncing itself and
    // would end the guard early.
    SyncFromView();
}

// Reads the whole visual order after a drag and writes it to the view as column indexes 0, 1, 2
// and so on; sections without a column are skipped and take no index.
void TGrid::SectionMoved()
{
    if (FSyncing)
        return;
    QVector<TGridColumn *> order;
    for (int visual = 0; visual < header()->count(); ++visual)
        if (TGridColumn *column = FView->ColumnByItemIndex(header()->logicalIndex(visual)))
            order.append(column);
    FSyncing = true;
    FView->BeginUpdate();
    for (int i = 0; i < order.size(); ++i)
        FView->SetColumnIndex(order[i], i);
    FView->EndUpdate();
    FSyncing = false;
    // Sent for each column rather than just the dragged one, since a move shifts its neighbours,
    // and only after all indexes have been set.
    for (TGridColumn *column : order)
        emit FView->ColumnPosChanged(column);
}

void TGrid::SectionResized(int ALogical, int, int ANew)
{
    if (FSyncing)
        return;
    // A header reports size 0 when a section is hidden; storing that would lose the width the
    // column should have when it returns.
    if (TGridColumn *column = FView->ColumnByItemIndex(ALogical); column && ANew > 0) {
        column->Width = ANew;
        emit FView->ColumnSizeChanged(column);
    }
    FFooter->update();
}

// An unsorted or descending column becomes ascending, an ascending one descending; clearing is
// left to the header menu. Shift passes the keep flag along with the order.
void TGrid::SectionClicked(int ALogical)
{
    TGridColumn *column = FView->ColumnByItemIndex(ALogical);
    if (!FSortingEnabled || !column)
        return;
    const bool keep = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    FView->SetSortOrder(column, column->SortOrder == soAscending ? soDescending : soAscending, keep);
}

// Builds the menu anew for the column under the cursor. exec returns only once the menu has
// closed, so the local menu and the column captured by its actions are used within this call. Away
// from any column just the commands for the whole grid remain.
void TGrid::HeaderMenu(const QPoint &APos)
{
    TGridColumn *column = FView->ColumnByItemIndex(header()->logicalIndexAt(APos));
    QMenu menu(this);
    if (column && FSortingEnabled) {
        menu.addAction(tr("Sort Ascending"), this, [this, column] { FView->SetSortOrder(column, soAscending); });
        menu.addAction(tr("Sort Descending"), this, [this, column] { FView->SetSortOrder(column, soDescending); });
        menu.addAction(tr("Clear Sorting"), this, [this] { FView->ClearSorting(); });
        menu.addSeparator();
    }
    if (column && FGroupingEnabled) {
        // A new group goes below the existing ones: with two columns grouped already, it gets
        // index 2.
        if (column->GroupIndex < 0)
            menu.addAction(tr("Group By This Column"), this,
                [this, column] { FView->SetGroupIndex(column, FView->GroupedColumnCount()); });
        else
            menu.addAction(tr("Remove from Grouping"), this, [this, column] { FView->SetGroupIndex(column, -1); });
        menu.addSeparator();
    }
    if (column)
        menu.addAction(tr("Best Fit"), this, [this, column] { ApplyBestFit(column); });
    menu.addAction(tr("Best Fit (all columns)"), this, [this] { ApplyBestFit(); });
    if (FQuickCustomization) {
        menu.addSeparator();
        menu.addAction(tr("Column Chooser"), this, [this] { ShowColumnChooser(true); });
    }
    menu.exec(header()->viewport()->mapToGlobal(APos));
}

// The wider of caption and sampled cell text, then limited. A caption of 60 gives 84, sorted 100;
// a widest value of 110 gives 122; a BestFitMaxWidth of 100 cuts that to 100, and a MinWidth of
// 120 raises it to 120, because the minimum is applied last.
int TGrid::BestFitWidth(const TGridColumn *AColumn) const
{
    const QFontMetrics body(font());
    const QFontMetrics head(header()->font());
    int width = head.horizontalAdvance(AColumn->ShowCaption ? AColumn->Caption : QString()) + 2 * CellPadding;
    if (AColumn->SortOrder != soNone)
        width += 16;
    const TGridViewData *data = FView->ViewData();
    const TGridDataController *controller = FView->DataController();
    const std::vector<int> &rows = data->Rows();
    // Just the first BestFitSampleRows rows are measured, which bounds the cost on large tables; a
    // longer value further down does not count.
    const size_t sample = std::min<size_t>(rows.size(), BestFitSampleRows);
    int extra = CellPadding;
    if (AColumn->ValueType == TGridValueType::Boolean || AColumn->Properties.Kind == TGridEditorKind::ImageComboBox)
        extra += 20;
    for (size_t i = 0; i < sample; ++i)
        width
            = std::max(width, body.horizontalAdvance(controller->GetDisplayText(rows[i], AColumn->ItemIndex)) + extra);
    if (AColumn->ItemIndex == treePosition())
        width += indentation() * FView->GroupedColumnCount();
    width = std::min(width, AColumn->BestFitMaxWidth > 0 ? AColumn->BestFitMaxWidth : BestFitDefaultMaxWidth);
    return std::max(width, AColumn->MinWidth);
}

// Fits one column, or every visible column for null. The widths are written to the column objects
// alone; the header takes them over in SyncFromView, so no ColumnSizeChanged is emitted from here.
void TGrid::ApplyBestFit(TGridColumn *AColumn)
{
    FView->BeginUpdate();
    for (int i = 0; i < FView->ColumnCount(); ++i) {
        TGridColumn *column = FView->Column(i);
        if ((AColumn && column != AColumn) || !column->Visible)
            continue;
        column->Width = BestFitWidth(column);
    }
    FView->NotifyColumnsChanged();
    FView->EndUpdate();
}

void TGrid::SetColumnMoving(bool AValue)
{
    header()->setSectionsMovable(AValue);
}

void TGrid::ShowColumnChooser(bool AShow)
{
    if (!AShow) {
        if (FChooser && FChooser->isVisible())
            FChooser->hide();
        return;
    }
    // Built on first use and then kept; the list is refilled at each opening, as the columns may
    // have changed meanwhile.
    if (!FChooser) {
        FChooser = new QDialog(window(), Qt::Tool);
        FChooser->setWindowTitle(tr("Customize"));
        auto *layout = new QVBoxLayout(FChooser);
        FChooserList = new QListWidget(FChooser);
        layout->addWidget(FChooserList);
        connect(FChooser, &QDialog::finished, this, [this] { emit CustomizationChanged(false); });
        connect(FChooserList, &QListWidget::itemChanged, this, [this](QListWidgetItem *AItem) {
            // The entry holds an item index, not a pointer, so an entry whose column has gone
            // finds nothing and is ignored.
            if (TGridColumn *column = FView->ColumnByItemIndex(AItem->data(Qt::UserRole).toInt())) {
                column->Visible = AItem->checkState() == Qt::Checked;
                FView->NotifyColumnsChanged();
            }
        });
    }
    FChooserList->blockSignals(true);
    FChooserList->clear();
    for (int i = 0; i < FView->ColumnCount(); ++i) {
        const TGridColumn *column = FView->Column(i);
        if (!column->VisibleForCustomization || column->Caption.isEmpty())
            continue;
        auto *item = new QListWidgetItem(column->Caption, FChooserList);
        item->setData(Qt::UserRole, column->ItemIndex);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(column->Visible ? Qt::Checked : Qt::Unchecked);
    }
    FChooserList->blockSignals(false);
    FChooser->show();
    emit CustomizationChanged(true);
}

bool TGrid::IsColumnChooserShown() const
{
    return FChooser && FChooser->isVisible();
}

// Changes the view data alone; the tree follows when ExpansionChanged reaches SyncGroups.
void TGrid::ExpandAllGroups()
{
    FView->ViewData()->SetAllExpanded(true);
}

void TGrid::CollapseAllGroups()
{
    FView->ViewData()->SetAllExpanded(false);
}

QWidget *TGrid::Footer() const
{
    return FFooter;
}

void TGrid::ShowLockedState(const QString &AText)
{
    FLockedLabel->setText(QStringLiteral("  ") + AText + QStringLiteral("  "));
    FLockedLabel->adjustSize();
    PlaceOverlays();
    FLockedLabel->show();
    FLockedLabel->raise();
}

void TGrid::HideLockedState()
{
    FLockedLabel->hide();
}

bool TGrid::IsLockedStateShown() const
{
    // isHidden tells the label's own state, so the answer holds even while the grid itself is not
    // on screen.
    return !FLockedLabel->isHidden();
}

void TGrid::resizeEvent(QResizeEvent *AEvent)
{
    QTreeView::resizeEvent(AEvent);
    PlaceOverlays();
}

void TGrid::scrollContentsBy(int ADx, int ADy)
{
    QTreeView::scrollContentsBy(ADx, ADy);
    // Vertical scrolling does not shift the columns, so the footer needs no repaint then.
    if (ADx)
        FFooter->update();
}

void TGrid::updateGeometries()
{
    // isVisibleTo counts the footer as present even before the grid is on screen. The null test
    // covers calls that come before the constructor has made it.
    const int footerHeight = FFooter && FFooter->isVisibleTo(this) ? fontMetrics().height() + 8 : 0;
    setViewportMargins(0, header()->isHidden() ? 0 : header()->sizeHint().height(), 0, footerHeight);
    QTreeView::updateGeometries();
    PlaceOverlays();
}

void TGrid::PlaceOverlays()
{
    if (FFooter && FFooter->isVisibleTo(this)) {
        const QRect vp = viewport()->geometry();
        // Must match the height reckoned in updateGeometries.
        const int footerHeight = fontMetrics().height() + 8;
        // The footer is a child of the grid, so these are grid coordinates: a viewport from 24
        // with height 200 ends at 223, and the strip starts at 224.
        FFooter->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), footerHeight);
    }
    if (FLockedLabel) {
        const QSize size = FLockedLabel->sizeHint().expandedTo(QSize(0, 32));
        FLockedLabel->setGeometry((viewport()->width() - size.width()) / 2, (viewport()->height() - size.height()) / 2,
            size.width(), size.height());
    }
}

// ---- Group-by box -------------------------------------------------------------------------------

TGridGroupByBox::TGridGroupByBox(TGridTableView *AView, QWidget *AParent) : QWidget(AParent), FView(AView)
{
    connect(AView, &TGridTableView::GroupingChanged, this, qOverload<>(&QWidget::update));
    connect(AView, &TGridTableView::ColumnsChanged, this, qOverload<>(&QWidget::update));
}

QString TGridGroupByBox::EmptyText()
{
    return tr("Use the column header menu to group by a column");
}

QSize TGridGroupByBox::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 14);
}

// One rectangle per grouped column in grouping order; painting and mouse hits both use it, so they
// cannot drift apart. A caption 40 wide gives a button 56 wide at 6 and puts the next at 70.
QVector<QRect> TGridGroupByBox::ButtonRects() const
{
    QVector<QRect> rects;
    int x = 6;
    for (const TGridColumn *column : FView->GroupedColumns()) {
        const int w = fontMetrics().horizontalAdvance(column->Caption) + 16;
        rects.append(QRect(x, 3, w, height() - 6));
        x += w + 8;
    }
    return rects;
}

void TGridGroupByBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(104));
    const QVector<TGridColumn *> grouped = FView->GroupedColumns();
    if (grouped.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, EmptyText());
        return;
    }
    const QVector<QRect> rects = ButtonRects();
    for (int i = 0; i < grouped.size(); ++i) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Button));
        painter.drawRect(rects[i]);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rects[i], Qt::AlignCenter, grouped[i]->Caption);
    }
}

// Opens the menu on any mouse button. Columns and rectangles are indexed alike, and the loop ends
// after the menu, because ungrouping makes both lists out of date.
void TGridGroupByBox::mousePressEvent(QMouseEvent *AEvent)
{
    const QVector<TGridColumn *> grouped = FView->GroupedColumns();
    const QVector<QRect> rects = ButtonRects();
    for (int i = 0; i < grouped.size(); ++i)
        if (rects[i].contains(AEvent->pos())) {
            QMenu menu(this);
            TGridColumn *column = grouped[i];
            menu.addAction(tr("Remove from Grouping"), this, [this, column] { FView->SetGroupIndex(column, -1); });
            menu.exec(mapToGlobal(AEvent->pos()));
            return;
        }
}

} // namespace bcv
