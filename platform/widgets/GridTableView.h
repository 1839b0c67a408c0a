// The table view of a grid as the code around it sees it: its columns, its filter conditions, the
// hook through which columns draw their cells, and the changes a user makes to it.
#pragma once

#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridFilterCriteria.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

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

/// Columns (at stable addresses, owned by the view), the filter of the view's rows and per-column
/// drawing hooks. The widget that draws the rows emits the change signals when the user resizes or
/// moves a column or changes sorting or grouping, and calls `DrawCell` for each cell. Main thread.
class TGridTableView : public QObject
{
    Q_OBJECT

public:
    using TCustomDrawCellHandler = std::function<void(TGridColumn *AColumn, TGridCellDrawInfo &AInfo)>;

    explicit TGridTableView(QObject *AParent = nullptr);
    ~TGridTableView() override;

    /// A new column at the end.
    TGridColumn *CreateColumn(const QString &AName, const QString &ACaption = QString());
    int ColumnCount() const { return int(FColumns.size()); }
    TGridColumn *Column(int AIndex) const { return FColumns.at(size_t(AIndex))->Column.get(); }

    TGridFilterCriteria &Filter() { return FFilter; }

    /// Installs (or with an empty handler removes) the drawing hook of a column of this view.
    void SetOnCustomDrawCell(const TGridColumn *AColumn, TCustomDrawCellHandler AHandler);
    bool HasCustomDrawCell(const TGridColumn *AColumn) const;
    /// Runs the column's hook on the cell, if it has one.
    void DrawCell(TGridColumn *AColumn, TGridCellDrawInfo &AInfo) const;

signals:
    void ColumnSizeChanged(TGridColumn *AColumn);
    void ColumnPosChanged(TGridColumn *AColumn);
    void SortingChanged();
    void GroupingChanged();

private:
    struct TColumnEntry {
        std::unique_ptr<TGridColumn> Column;
        TCustomDrawCellHandler OnCustomDrawCell;
    };
    TColumnEntry *Entry(const TGridColumn *AColumn) const;

    std::vector<std::unique_ptr<TColumnEntry>> FColumns;
    TGridFilterCriteria FFilter;
};

} // namespace bcv
