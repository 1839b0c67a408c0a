// Keeps the focused row of a grid across reloads: the row's ID and its neighbours' IDs are stored
// before the rows change and focused again afterwards.
#pragma once

#include <QtGlobal>
#include <vector>

namespace bcv {

class TGrid;
struct TGridColumn;

/// Store and restore nest; only the outermost pair acts. Nothing happens without an ID column.
/// Main thread; the grid and the column are borrowed.
class TGridViewRowPositionManager
{
public:
    explicit TGridViewRowPositionManager(TGrid *AGrid) : FGrid(AGrid) { }

    void SetColumnID(TGridColumn *AColumnID) { FColumnID = AColumnID; }
    void StoreCurrentRowPosition();
    /// Records the focused row again (a user's choice during a load).
    void UpdateCurrentRowPosition();
    void RestoreCurrentRowPosition();

private:
    TGrid *FGrid;
    TGridColumn *FColumnID = nullptr;
    int FStoreCount = 0;
    std::vector<qint64> FIDs; ///< the focused row's ID first, then its neighbours, nearest first
};

} // namespace bcv
