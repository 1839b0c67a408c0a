/*
 * Manages the columns of a grid with their grouping, sorting and callbacks, and turns changes into
 * row rebuilds and signals. Setters edit the columns, mark what is pending and call Changed; the
 * outermost EndUpdate invalidates the data controller's view first and emits the signals after it.
 * Filter changes reach the controller by their own connection, not through these pending flags.
 * The view owns its columns through FColumns, in view order, while FItems keeps borrowed pointers
 * by ItemIndex.
 */
#include "platform/widgets/GridTableView.h"

#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridViewData.h"

#include <algorithm>

namespace bcv {

TGridTableView::TGridTableView(QObject *AParent) : QObject(AParent)
{
    FDataController = new TGridDataController(this);
    FViewData = new TGridViewData(this);
    connect(FDataController, &TGridDataController::Changed, FViewData, &TGridViewData::Refresh);
    connect(&FFilter, &TGridFilterCriteria::Changed, FDataController, &TGridDataController::InvalidateView);
}

// The body runs before members such as FColumns are destroyed. QObject deletes its children only
// after that, which would be too late for FViewData.
TGridTableView::~TGridTableView()
{
    // The rows read the columns; they go first.
    delete FViewData;
    FViewData = nullptr;
}

TGridColumn *TGridTableView::CreateColumn(const QString &AName, const QString &ACaption)
{
    auto entry = std::make_unique<TColumnEntry>();
    entry->Column = std::make_unique<TGridColumn>();
    entry->Column->Name = AName;
    entry->Column->Caption = ACaption;
    // ItemIndex is a fixed slot in FItems, untouched by moving columns. After deleting the second
    // of three columns its slot stays null, and the next new column gets 3, not 1.
    entry->Column->ItemIndex = int(FItems.size());
    FItems.push_back(entry->Column.get());
    FColumns.push_back(std::move(entry));
    Changed(true);
    return FColumns.back()->Column.get();
}

void TGridTableView::DeleteColumn(TGridColumn *AColumn)
{
    const int index = IndexOf(AColumn);
    if (index < 0)
        return;
    BeginUpdate();
    // Conditions hold plain pointers to the column, so they must go before it is freed.
    FFilter.RemoveItemsByItemLink(AColumn);
    // Read before the erase below, which destroys the column.
    const bool grouped = AColumn->GroupIndex >= 0;
    const bool sorted = AColumn->SortIndex >= 0;
    FItems[size_t(AColumn->ItemIndex)] = nullptr;
    FColumns.erase(FColumns.begin() + index);
    // Closes the gap: group indexes 0, 1, 2 without the middle one are 0, 2 and become 0, 1.
    if (grouped)
        Renumber(true);
    if (sorted)
        Renumber(false);
    Changed(true);
    EndUpdate();
}

int TGridTableView::IndexOf(const TGridColumn *AColumn) const
{
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i]->Column.get() == AColumn)
            return int(i);
    return -1;
}

// The target is the position after removal: moving A to 2 in A, B, C, D gives B, C, A, D.
// Out-of-range targets are clamped to the ends, and the rows are not rebuilt.
void TGridTableView::SetColumnIndex(TGridColumn *AColumn, int AIndex)
{
    const int from = IndexOf(AColumn);
    if (from < 0)
        return;
    const int to = std::clamp(AIndex, 0, ColumnCount() - 1);
    if (from == to)
        return;
    std::unique_ptr<TColumnEntry> entry = std::move(FColumns[size_t(from)]);
    FColumns.erase(FColumns.begin() + from);
    FColumns.insert(FColumns.begin() + to, std::move(entry));
    Changed(false);
}

QVector<TGridColumn *> TGridTableView::GroupedColumns() const
{
    QVector<TGridColumn *> result;
    for (const auto &entry : FColumns)
        if (entry->Column->GroupIndex >= 0)
            result.append(entry->Column.get());
    std::stable_sort(result.begin(), result.end(),
        [](const TGridColumn *a, const TGridColumn *b) { return a->GroupIndex < b->GroupIndex; });
    return result;
}

QVector<TGridColumn *> TGridTableView::SortedColumns() const
{
    QVector<TGridColumn *> result;
    // A column counts as sorted only with both an index and an order other than soNone.
    for (const auto &entry : FColumns)
        if (entry->Column->SortIndex >= 0 && entry->Column->SortOrder != soNone)
            result.append(entry->Column.get());
    std::stable_sort(result.begin(), result.end(),
        [](const TGridColumn *a, const TGridColumn *b) { return a->SortIndex < b->SortIndex; });
    return result;
}

// Only marks the change as pending; the caller must hold a lock or flush it afterwards.
void TGridTableView::Renumber(bool AGrouping)
{
    const QVector<TGridColumn *> columns = AGrouping ? GroupedColumns() : SortedColumns();
    for (int i = 0; i < columns.size(); ++i)
        (AGrouping ? columns[i]->GroupIndex : columns[i]->SortIndex) = i;
    (AGrouping ? FGroupingPending : FSortingPending) = true;
}

// AGroupIndex is a place among the other grouped columns: with A, B, C grouped, moving A to 1
// gives B, A, C, numbered 0, 1, 2. An index past the end appends, and a negative one ungroups.
void TGridTableView::SetGroupIndex(TGridColumn *AColumn, int AGroupIndex)
{
    if (IndexOf(AColumn) < 0)
        return;
    BeginUpdate();
    QVector<TGridColumn *> grouped = GroupedColumns();
    grouped.removeAll(AColumn);
    if (AGroupIndex >= 0)
        grouped.insert(std::min<qsizetype>(AGroupIndex, grouped.size()), AColumn);
    else
        AColumn->GroupIndex = -1;
    for (int i = 0; i < grouped.size(); ++i)
        grouped[i]->GroupIndex = i;
    FGroupingPending = true;
    Changed(true);
    EndUpdate();
}

void TGridTableView::ClearGrouping()
{
    BeginUpdate();
    // GroupedColumns returns a separate vector, so resetting the indexes does not disturb the
    // loop.
    for (TGridColumn *column : GroupedColumns())
        column->GroupIndex = -1;
    FGroupingPending = true;
    Changed(true);
    EndUpdate();
}

// With AKeepOthers, a column already sorted keeps its place when its order changes, and a new one
// goes last: C joins A and B as 2. Without it, A and B are reset and C becomes 0.
void TGridTableView::SetSortOrder(TGridColumn *AColumn, TGridSortOrder AOrder, bool AKeepOthers)
{
    if (IndexOf(AColumn) < 0)
        return;
    BeginUpdate();
    QVector<TGridColumn *> sorted = SortedColumns();
    if (!AKeepOthers) {
        for (TGridColumn *column : sorted)
            if (column != AColumn) {
                column->SortIndex = -1;
                column->SortOrder = soNone;
            }
        sorted.clear();
        if (AColumn->SortIndex >= 0)
            sorted.append(AColumn);
    }
    if (AOrder == soNone) {
        sorted.removeAll(AColumn);
        // The column has left the list, so the renumbering loop below no longer reaches it.
        AColumn->SortIndex = -1;
    } else if (!sorted.contains(AColumn)) {
        sorted.append(AColumn);
    }
    AColumn->SortOrder = AOrder;
    for (int i = 0; i < sorted.size(); ++i)
        sorted[i]->SortIndex = i;
    FSortingPending = true;
    Changed(true);
    EndUpdate();
}

void TGridTableView::ClearSorting()
{
    BeginUpdate();
    for (TGridColumn *column : SortedColumns()) {
        column->SortIndex = -1;
        column->SortOrder = soNone;
    }
    FSortingPending = true;
    Changed(true);
    EndUpdate();
}

void TGridTableView::BeginUpdate()
{
    ++FLockCount;
}

void TGridTableView::EndUpdate()
{
    if (FLockCount == 0 || --FLockCount > 0)
        return;
    // The flags are copied and cleared before anything is called, since a slot may change the view
    // again and run its own update cycle.
    const bool rows = FRowsPending;
    const bool columns = FColumnsPending;
    const bool grouping = FGroupingPending;
    const bool sorting = FSortingPending;
    FRowsPending = FColumnsPending = FGroupingPending = FSortingPending = false;
    if (rows)
        FDataController->InvalidateView();
    if (columns)
        emit ColumnsChanged();
    if (grouping)
        emit GroupingChanged();
    if (sorting)
        emit SortingChanged();
}

// SyncTextSettings stands first in the condition so that it runs even when ARowsChanged is true;
// with the operands swapped, short-circuiting would skip it.
void TGridTableView::NotifyColumnsChanged(bool ARowsChanged)
{
    BeginUpdate();
    if (ARowsChanged)
        FGroupingPending = FSortingPending = true;
    // Rows are rebuilt when cell texts change, so that filters and group captions read the new ones.
    Changed(FDataController->SyncTextSettings() || ARowsChanged);
    EndUpdate();
}

void TGridTableView::Changed(bool ARows)
{
    FColumnsPending = true;
    FRowsPending = FRowsPending || ARows;
    // Outside a lock, the empty pair flushes the flags at once through EndUpdate, so both cases
    // share one path.
    if (FLockCount == 0) {
        BeginUpdate();
        EndUpdate();
    }
}

// Matches by address and gives null for a column not in this view; the handler setters then do
// nothing.
TGridTableView::TColumnEntry *TGridTableView::Entry(const TGridColumn *AColumn) const
{
    for (const auto &entry : FColumns)
        if (entry->Column.get() == AColumn)
            return entry.get();
    return nullptr;
}

// The handler lives in the column's entry, so it moves with the column and goes when the column is
// deleted. Setting it raises no change signal.
void TGridTableView::SetOnCustomDrawCell(const TGridColumn *AColumn, TCustomDrawCellHandler AHandler)
{
    if (TColumnEntry *entry = Entry(AColumn))
        entry->OnCustomDrawCell = std::move(AHandler);
}

bool TGridTableView::HasCustomDrawCell(const TGridColumn *AColumn) const
{
    const TColumnEntry *entry = Entry(AColumn);
    return entry && entry->OnCustomDrawCell;
}

void TGridTableView::SetOnGetCellHint(const TGridColumn *AColumn, TGetCellHintHandler AHandler)
{
    if (TColumnEntry *entry = Entry(AColumn))
        entry->OnGetCellHint = std::move(AHandler);
}

QString TGridTableView::CellHint(int ARecordIndex, const TGridColumn *AColumn) const
{
    const TColumnEntry *entry = Entry(AColumn);
    return entry && entry->OnGetCellHint ? entry->OnGetCellHint(ARecordIndex, AColumn) : QString();
}

// Without a handler AInfo is left as it came.
void TGridTableView::DrawCell(TGridColumn *AColumn, TGridCellDrawInfo &AInfo) const
{
    if (const TColumnEntry *entry = Entry(AColumn); entry && entry->OnCustomDrawCell)
        entry->OnCustomDrawCell(AColumn, AInfo);
}

} // namespace bcv
