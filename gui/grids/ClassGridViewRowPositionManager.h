// Keeps the focused row of a grid across reloads and deletions: the focused row's ID and group path
// and those of its nearest neighbours are stored before the rows change; afterwards the focus goes back
// to the same row or to its nearest surviving neighbour.
#pragma once

#include <QModelIndex>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace bcv {

class TGrid;
struct TGridColumn;

/// Store and restore nest; only the outermost pair acts. Nothing happens without an ID column. Rows
/// are addressed by their position among the rows in view (data and group rows, inside expanded groups
/// only). An ID of -1 means no such row. Main thread; the grid and the column are borrowed.
class TGridViewRowPositionManager
{
public:
    enum TTypeCurrentGridRow { tcgrUnknown, tcgrData, tcgrGroup };

    explicit TGridViewRowPositionManager(TGrid *AGrid) : FGrid(AGrid) { }

    void SetColumnID(TGridColumn *AColumnID) { FColumnID = AColumnID; }
    void StoreCurrentRowPosition();
    /// Records the focused row again, whatever the nesting (a user's choice during a load).
    void UpdateCurrentRowPosition();
    void RestoreCurrentRowPosition();

    TTypeCurrentGridRow TypeCurrentGridRow() const { return FRowPositionTypeCurrentGridRow; }

private:
    void ClearPosition();
    /// The rows in view, in order: group rows, and their children when expanded.
    std::vector<QModelIndex> ViewRows() const;
    qint64 RowID(const QModelIndex &ARow) const;
    bool IsDataRow(const QModelIndex &ARow) const;
    bool IsGroupRow(const QModelIndex &ARow) const;
    /// The group row's value, then those of its enclosing groups; empty for a data row.
    QStringList GroupPath(const QModelIndex &ARow) const;
    bool FocusByIDs() const;
    bool FocusByGroupPaths() const;
    bool FocusRecordByID(qint64 AID) const;
    bool FocusGroupRowByPath(const QStringList &APath) const;

    TGrid *FGrid;
    TGridColumn *FColumnID = nullptr;
    qint64 FRowPositionCurrentID = -1;
    qint64 FRowPositionPrevID = -1;
    qint64 FRowPositionNextID = -1;
    QStringList FRowPositionCurrentName;
    QStringList FRowPositionPrevName;
    QStringList FRowPositionNextName;
    int FStoreCurrentRowNestedLevel = 0;
    TTypeCurrentGridRow FRowPositionTypeCurrentGridRow = tcgrUnknown;
};

} // namespace bcv
