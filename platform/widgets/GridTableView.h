// The table view of a grid as the code around it sees it: its columns, its filter conditions, the
// hook through which columns draw their cells, and the changes a user makes to it.
#pragma once

#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridFilterCriteria.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TGridDataController;
class TGridViewData;

/// What the painter of a cell passes to a column's drawing hook: the cell's text and whether a text
/// editor draws it; the hook may mark a part of the text (start and length in UTF-16 units) to be
/// drawn on a background colour.
struct TGridCellDrawInfo {
    QString Text;
    bool IsTextEditor = true;
    int SelStart = -1;
    int SelLength = 0;
    QColor SelectionColor;
};

/// Columns (at stable addresses, owned by the view) in display order, the records (data controller),
/// the rows the view shows (view data), the filter of the view's rows and per-column drawing hooks.
/// Grouping, sorting and filter changes rebuild the view data once, at the end of the outermost
/// BeginUpdate/EndUpdate. The widget that draws the rows emits the change signals when the user
/// resizes or moves a column or changes sorting or grouping, and calls `DrawCell` for each cell.
/// Main thread.
class TGridTableView : public QObject
{
    Q_OBJECT

public:
    using TCustomDrawCellHandler = std::function<void(TGridColumn *AColumn, TGridCellDrawInfo &AInfo)>;

    explicit TGridTableView(QObject *AParent = nullptr);
    ~TGridTableView() override;

    /// A new column at the end, with the next item index.
    TGridColumn *CreateColumn(const QString &AName, const QString &ACaption = QString());
    /// Removes and frees a column; its item index is not reused.
    void DeleteColumn(TGridColumn *AColumn);
    int ColumnCount() const { return int(FColumns.size()); }
    /// The column at a display position.
    TGridColumn *Column(int AIndex) const { return FColumns.at(size_t(AIndex))->Column.get(); }
    /// The display position of a column, -1 for none of this view.
    int IndexOf(const TGridColumn *AColumn) const;
    /// Moves a column to a display position (clamped).
    void SetColumnIndex(TGridColumn *AColumn, int AIndex);
    /// Item indexes ever given out; the column of one, or nullptr for a deleted one.
    int ItemCount() const { return int(FItems.size()); }
    TGridColumn *ColumnByItemIndex(int AItemIndex) const
    {
        return AItemIndex >= 0 && AItemIndex < ItemCount() ? FItems[size_t(AItemIndex)] : nullptr;
    }

    TGridDataController *DataController() const { return FDataController; }
    TGridViewData *ViewData() const { return FViewData; }

    /// Grouped columns by grouping level.
    QVector<TGridColumn *> GroupedColumns() const;
    int GroupedColumnCount() const { return int(GroupedColumns().size()); }
    /// Groups by the column at a level (clamped; others move down), or ungroups it with -1.
    void SetGroupIndex(TGridColumn *AColumn, int AGroupIndex);
    void ClearGrouping();
    /// Sorted columns by sort priority.
    QVector<TGridColumn *> SortedColumns() const;
    /// Sorts by the column; without AKeepOthers it becomes the only sorted column. soNone unsorts it.
    void SetSortOrder(TGridColumn *AColumn, TGridSortOrder AOrder, bool AKeepOthers = false);
    void ClearSorting();

    /// Column, grouping and sorting changes between these reach the rows and the widget once.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdateLocked() const { return FLockCount > 0; }
    /// Tells the widget and the rows that column fields were changed directly (visibility, width,
    /// grouping or sort fields; ARowsChanged then, so that the rows are rebuilt).
    void NotifyColumnsChanged(bool ARowsChanged = false);

    TGridFilterCriteria &Filter() { return FFilter; }

    /// Installs (or with an empty handler removes) the drawing hook of a column of this view.
    void SetOnCustomDrawCell(const TGridColumn *AColumn, TCustomDrawCellHandler AHandler);
    bool HasCustomDrawCell(const TGridColumn *AColumn) const;
    /// Runs the column's hook on the cell, if it has one.
    void DrawCell(TGridColumn *AColumn, TGridCellDrawInfo &AInfo) const;

    using TGetCellHintHandler = std::function<QString(int ARecordIndex, const TGridColumn *AColumn)>;
    /// Installs (or removes) the hint of a column's cells.
    void SetOnGetCellHint(const TGridColumn *AColumn, TGetCellHintHandler AHandler);
    /// The column's hint for a record; empty without a handler.
    QString CellHint(int ARecordIndex, const TGridColumn *AColumn) const;

signals:
    /// Columns were added, removed, moved, shown, hidden or resized by code.
    void ColumnsChanged();
    void ColumnSizeChanged(TGridColumn *AColumn);
    void ColumnPosChanged(TGridColumn *AColumn);
    void SortingChanged();
    void GroupingChanged();

private:
    struct TColumnEntry {
        std::unique_ptr<TGridColumn> Column;
        TCustomDrawCellHandler OnCustomDrawCell;
        TGetCellHintHandler OnGetCellHint;
    };
    TColumnEntry *Entry(const TGridColumn *AColumn) const;
    void Renumber(bool AGrouping);
    void Changed(bool ARows);

    std::vector<std::unique_ptr<TColumnEntry>> FColumns;
    std::vector<TGridColumn *> FItems;
    TGridFilterCriteria FFilter;
    TGridDataController *FDataController;
    TGridViewData *FViewData;
    int FLockCount = 0;
    bool FColumnsPending = false;
    bool FRowsPending = false;
    bool FGroupingPending = false;
    bool FSortingPending = false;
};

} // namespace bcv
