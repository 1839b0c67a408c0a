// The rows a grid shows: the records that pass the filter, sorted, under group rows, with the
// footer summaries; a Qt item model over the data controller's stored values.
#pragma once

#include "platform/widgets/GridDataController.h"

#include <QAbstractItemModel>
#include <QFont>
#include <functional>
#include <vector>

namespace bcv {

class TGridTableView;

/// The view of one table view's records. A group row's children are its sub-groups or its data
/// rows; item column c is the column of item index c. Rebuilt (one model reset) when the filter,
/// grouping or sorting changes or records are deleted; rows appended to an unsorted, ungrouped,
/// unfiltered view arrive as one row insertion and changed cells as cell changes. `data()` only
/// reads values and the controller's cell texts. Main thread; owned by its table view.
class TGridViewData : public QAbstractItemModel
{
    Q_OBJECT

public:
    /// Whether a record is drawn struck out.
    using TRecordPredicate = std::function<bool(int ARecordIndex)>;

    explicit TGridViewData(TGridTableView *AView);
    ~TGridViewData() override;

    QModelIndex index(int ARow, int AColumn, const QModelIndex &AParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &AIndex) const override;
    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;

    /// Data rows of the view: the records that pass the filter.
    int DataRowCount() const { return int(FRows.size()); }
    /// The records of the data rows in view order (groups and sorting applied).
    const std::vector<int> &Rows() const { return FRows; }
    /// The records of the data rows a user can see: rows inside collapsed groups are left out.
    std::vector<int> VisibleRows() const;
    /// The record of a data row, -1 for a group row or an invalid index.
    int RecordIndexOf(const QModelIndex &AIndex) const;
    bool IsGroupRow(const QModelIndex &AIndex) const;
    /// The data row of a record (column 0), invalid when the filter hides it.
    QModelIndex IndexOfRecord(int ARecordIndex) const;
    /// Group rows, every level, in view order.
    QModelIndexList GroupRows() const;
    /// The value and level of a group row.
    Variant GroupValue(const QModelIndex &AIndex) const;
    int GroupLevel(const QModelIndex &AIndex) const;
    /// The record count under a group row.
    int GroupRecordCount(const QModelIndex &AIndex) const;

    bool IsExpanded(const QModelIndex &AGroupRow) const;
    /// Remembered across rebuilds by the group's values; the grid follows ExpansionChanged.
    void SetExpanded(const QModelIndex &AGroupRow, bool AExpanded);
    void SetAllExpanded(bool AExpanded);

    /// The footer text of a column (its footer summary over the data rows); empty without summary.
    QString FooterText(int AItemIndex) const;
    bool HasFooter() const;

    void SetStrikeOut(TRecordPredicate APredicate) { FStrikeOut = std::move(APredicate); }
    void SetFont(const QFont &AFont) { FFont = AFont; }

    /// Takes the controller's changes and brings the rows up to date.
    void Refresh();

signals:
    /// After every refresh that changed rows, groups or summaries.
    void ViewChanged();
    /// After a rebuild or an expansion change: the grid re-reads the expanded groups.
    void ExpansionChanged();

private:
    struct TGroupNode {
        int Parent = -1;
        int Row = 0; ///< position under its parent
        int Level = -1;
        int First = 0; ///< range of FRows
        int Last = 0;
        std::vector<int> Children; ///< sub-groups; empty at the last level
        bool Expanded = false;
        Variant Value;
        QString Text;
        QString Path;
    };
    struct TSortKey {
        const TGridColumn *Column;
        int ItemIndex;
        bool Descending;
        bool operator==(const TSortKey &) const = default;
    };
    void Rebuild();
    /// Brings FSortedRecords up to the keys and the controller's values; sorts only when they changed.
    void SortRecords(const std::vector<TSortKey> &AKeys);
    void BuildGroups(int ANode, const std::vector<const TGridColumn *> &AGroupColumns);
    void BuildInverse();
    void ComputeFooters();
    bool IsGroupItem(const QModelIndex &AIndex) const;
    int NodeOf(const QModelIndex &AIndex) const;
    QModelIndex IndexOfNode(int ANode) const;

    TGridTableView *FView;
    TGridDataController *FController;
    std::vector<int> FRows;
    // Every record in the order of FSortedKeys as of controller value version FSortedVersion: a
    // change of the filter alone picks the passing records out of it instead of sorting again.
    std::vector<int> FSortedRecords;
    std::vector<TSortKey> FSortedKeys;
    quint64 FSortedVersion = 0;
    std::vector<TGroupNode> FNodes; ///< 0 is the root
    std::vector<int> FRecordNode; ///< record -> leaf node, -1 filtered out
    std::vector<int> FRecordRow; ///< record -> row under its leaf node
    std::vector<QString> FFooters; ///< by item index
    QSet<QString> FExpandedPaths;
    bool FAllExpanded = false;
    bool FFlat = true; ///< no filter, grouping or sorting: rows are the records in order
    TRecordPredicate FStrikeOut;
    QFont FFont;
};

} // namespace bcv
