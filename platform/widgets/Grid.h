// The widget that shows a grid table view: rows and group rows, a footer with the column summaries,
// a "please wait" overlay, header commands for sorting and grouping, a column chooser, best fit, a
// group-by box, and the search highlight drawn through the columns' drawing hooks.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTreeView>

class QLabel;
class QListWidget;

namespace bcv {

class TGridTableView;
struct TGridColumn;
class TGridFooter;

/// A tree view over a table view's view data, kept in step with the columns (order, visibility,
/// widths, sorting) in both directions. Main thread; the table view is borrowed and must outlive it.
class TGrid : public QTreeView
{
    Q_OBJECT

public:
    /// Rows a best fit measures at most.
    static constexpr int BestFitSampleRows = 500;
    /// The widest a best fit makes a column without a maximum of its own, in pixels: one long value
    /// is elided rather than pushing every other column out of sight.
    static constexpr int BestFitDefaultMaxWidth = 480;

    TGrid(TGridTableView *AView, QWidget *AParent = nullptr);
    ~TGrid() override;

    TGridTableView *TableView() const { return FView; }

    /// The overlay over the rows while data is retrieved.
    void ShowLockedState(const QString &AText);
    void HideLockedState();
    bool IsLockedStateShown() const;
    QLabel *LockedStateLabel() const { return FLockedLabel; }

    /// Fits the widths of the visible columns (or of one) to the header and a sample of the rows,
    /// within each column's best-fit maximum (BestFitDefaultMaxWidth for a column without one).
    void ApplyBestFit(TGridColumn *AColumn = nullptr);
    /// The width a best fit gives a column.
    int BestFitWidth(const TGridColumn *AColumn) const;

    void SetColumnMoving(bool AValue);
    void SetSortingEnabled(bool AValue) { FSortingEnabled = AValue; }
    void SetQuickCustomization(bool AValue) { FQuickCustomization = AValue; }
    void SetGroupingEnabled(bool AValue) { FGroupingEnabled = AValue; }
    bool IsGroupingEnabled() const { return FGroupingEnabled; }

    /// The column chooser: a tool window listing the columns offered for customization.
    void ShowColumnChooser(bool AShow);
    bool IsColumnChooserShown() const;
    QDialog *ColumnChooser() const { return FChooser; }

    void ExpandAllGroups();
    void CollapseAllGroups();

    /// The footer strip (shown when a column has a footer summary).
    QWidget *Footer() const;

signals:
    void GroupRowExpanded(const QModelIndex &AIndex);
    void GroupRowCollapsed(const QModelIndex &AIndex);
    /// The column chooser opened or closed.
    void CustomizationChanged(bool AShown);

protected:
    void resizeEvent(QResizeEvent *AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;
    void updateGeometries() override;

private:
    void SyncFromView();
    void SyncGroups();
    void SectionMoved();
    void SectionResized(int ALogical, int AOld, int ANew);
    void SectionClicked(int ALogical);
    void HeaderMenu(const QPoint &APos);
    void PlaceOverlays();

    TGridTableView *FView;
    TGridFooter *FFooter;
    QLabel *FLockedLabel;
    QPointer<QDialog> FChooser;
    QListWidget *FChooserList = nullptr;
    bool FSyncing = false;
    bool FSortingEnabled = true;
    bool FQuickCustomization = true;
    bool FGroupingEnabled = true;
};

/// The strip above a grid that names the grouped columns; a click on one offers to ungroup it.
/// Main thread; the table view is borrowed.
class TGridGroupByBox : public QWidget
{
    Q_OBJECT

public:
    TGridGroupByBox(TGridTableView *AView, QWidget *AParent = nullptr);
    /// The text shown while nothing is grouped.
    static QString EmptyText();

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    QSize sizeHint() const override;

private:
    QVector<QRect> ButtonRects() const;
    TGridTableView *FView;
};

} // namespace bcv
