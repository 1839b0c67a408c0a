// The default column sets of the grid kinds by group code, and the two program-wide catalogues:
// the column behaviours and the column groups.
#pragma once

#include "gui/grids/ClassGridViewColumnManager.h"

#include <QHash>

#include <memory>
#include <span>
#include <vector>

namespace bcv {

/// The default columns of one grid kind, in the order of adding. Main thread; built at start-up and
/// only read afterwards; the behaviour catalogue is borrowed.
class TGridViewColumnGroup
{
public:
    TGridViewColumnGroup(
        TGridViewColumnBehaviorManager *AColumnBehaviorManager, int AEstimatedColumnCount, int AGroupCode);

    /// Adds a catalogued behaviour with its defaults; a name the catalogue lacks is ignored and a
    /// behaviour already in the group keeps its first defaults.
    void AddColumn(const QString &AColumnName, const TGridViewColumnDefaults &ADefaults);
    /// The same from a visibility; while the column order is being adjusted the fixed position is the
    /// number of columns already in the group. Raises "Invalid visibility value in
    /// TGridViewColumnManager.VR" for an unknown visibility.
    void AddColumn(const QString &AColumnName, int ADefaultVisibility, int AAdjustedColumnIndex = -1);
    void BeginAdjustingColumnOrder() { FAdjustingColumnOrder = true; }
    void EndAdjustingColumnOrder() { FAdjustingColumnOrder = false; }

    /// Adds every column of the group to the manager, in the order of adding.
    void CreateColumns(TGridViewColumnManager *AColumnManager, const TGridCellHintEvent &ACellHintEvent) const;
    /// Makes the manager's columns match the group, keeping the columns the group does not name.
    void AdjustColumns(TGridViewColumnManager *AColumnManager, const TGridCellHintEvent &ACellHintEvent) const;

    int GroupCode() const { return FGroupCode; }
    int ColumnCount() const { return int(FColumns.size()); }

private:
    struct TEntry {
        PGridViewColumnBehavior Behavior;
        TGridViewColumnDefaults Defaults;
    };
    TGridViewColumnBehaviorManager *FColumnBehaviorManager;
    std::vector<TEntry> FColumns;
    int FGroupCode;
    bool FAdjustingColumnOrder = false;
};

/// The groups by code; owns them. Main thread.
class TGridViewColumnGroupManager
{
public:
    TGridViewColumnGroupManager(TGridViewColumnBehaviorManager *AColumnBehaviorManager, int AEstimatedGroupCount);
    ~TGridViewColumnGroupManager();
    TGridViewColumnGroupManager(const TGridViewColumnGroupManager &) = delete;
    TGridViewColumnGroupManager &operator=(const TGridViewColumnGroupManager &) = delete;

    /// The group of the code, created when new; a code declared twice adds to the same group.
    TGridViewColumnGroup *CreateGroup(int AGroupCode, int AEstimatedColumnCount);
    bool HasGroup(int AGroupCode) const { return FColumnGroups.contains(AGroupCode); }
    /// Create or adjust the manager's columns from the group of the code (nothing without one), then
    /// put the check column first.
    void CreateColumns(
        TGridViewColumnManager *AColumnManager, int AGroupCode, const TGridCellHintEvent &ACellHintEvent) const;
    void AdjustColumns(
        TGridViewColumnManager *AColumnManager, int AGroupCode, const TGridCellHintEvent &ACellHintEvent) const;

private:
    TGridViewColumnBehaviorManager *FColumnBehaviorManager;
    QHash<qint64, TGridViewColumnGroup *> FColumnGroups;
};

/// Fills the behaviour catalogue with every column of the program: the column catalogue's
/// AddDefaultColumns unless another routine is set before the first use of the singletons.
using TDefaultColumnsRoutine = void (*)(TGridViewColumnBehaviorManager *AColumnBehaviorManager);
void SetDefaultColumnsRoutine(TDefaultColumnsRoutine ARoutine);
/// Declares the default column groups into the group manager when it is made: the column groups'
/// AddDefaultColumnGroups unless another routine is set before the first use of the singletons.
using TDefaultColumnGroupsRoutine = void (*)(TGridViewColumnGroupManager *AGroupManager);
void SetDefaultColumnGroupsRoutine(TDefaultColumnGroupsRoutine ARoutine);

/// Declares every default group of the column groups' table into the manager: CreateGroup with the
/// estimate, then AddColumn per column (names the catalogue lacks are skipped, as AddColumn does).
/// Raises "Invalid column group listing of group N" for a malformed listing. Main thread, once, before
/// any frame.
void AddDefaultColumnGroups(TGridViewColumnGroupManager *AGroupManager);
/// The same for the groups of the codes given only.
void AddDefaultColumnGroups(TGridViewColumnGroupManager *AGroupManager, std::span<const int> ACodes);
/// The virtual-printer companion's group declarations, for SetDefaultColumnGroupsRoutine. Main thread.
void AddCompanionColumnGroups(TGridViewColumnGroupManager *AGroupManager);

/// The program-wide behaviour catalogue (capacity 500, filled by the default-columns routine) and
/// column group manager (capacity 30), made together on first use and kept until the process ends.
/// Main thread.
TGridViewColumnGroupManager *GetGridViewColumnGroupManager();
TGridViewColumnBehaviorManager *GetGridViewColumnBehaviorManager();

} // namespace bcv
