#include "gui/grids/ClassGridViewColumnGroupManager.h"

#include "gui/columns/GridViewColumnCatalogue.h"
#include "gui/columns/GridViewColumnGroups.h"
#include "platform/widgets/GridTableView.h"

namespace bcv {

TGridViewColumnGroup::TGridViewColumnGroup(
    TGridViewColumnBehaviorManager *AColumnBehaviorManager, int AEstimatedColumnCount, int AGroupCode)
    : FColumnBehaviorManager(AColumnBehaviorManager), FGroupCode(AGroupCode)
{
    FColumns.reserve(size_t(std::max(0, AEstimatedColumnCount)));
}

void TGridViewColumnGroup::AddColumn(const QString &AColumnName, const TGridViewColumnDefaults &ADefaults)
{
    PGridViewColumnBehavior behavior = FColumnBehaviorManager->GetColumnBehavior(AColumnName);
    if (!behavior)
        return;
    for (const TEntry &entry : FColumns)
        if (entry.Behavior == behavior)
            return;
    FColumns.push_back({behavior, ADefaults});
}

void TGridViewColumnGroup::AddColumn(const QString &AColumnName, int ADefaultVisibility, int AAdjustedColumnIndex)
{
    TGridViewColumnDefaults defaults = GridViewColumnDefaults(ADefaultVisibility);
    defaults.AdjustedColumnIndex = FAdjustingColumnOrder ? int(FColumns.size()) : AAdjustedColumnIndex;
    AddColumn(AColumnName, defaults);
}

void TGridViewColumnGroup::CreateColumns(
    TGridViewColumnManager *AColumnManager, const TGridCellHintEvent &ACellHintEvent) const
{
    for (const TEntry &entry : FColumns)
        AColumnManager->AddColumn(entry.Behavior, entry.Defaults, ACellHintEvent);
}

void TGridViewColumnGroup::AdjustColumns(
    TGridViewColumnManager *AColumnManager, const TGridCellHintEvent &ACellHintEvent) const
{
    TGridTableView *view = AColumnManager->GridTableView();
    view->BeginUpdate();
    int position = 1; // 0 is the check column's
    for (const TEntry &entry : FColumns) {
        PGVCColumn column = AColumnManager->GetColumnBehavior(entry.Behavior->ColumnName, false);
        if (column) {
            column->GridColumn->Visible = entry.Defaults.Visible;
            column->GridColumn->VisibleForCustomization = entry.Defaults.VisibleForCustomization;
            column->Defaults = entry.Defaults;
        } else {
            column = AColumnManager->AddColumn(entry.Behavior, entry.Defaults, ACellHintEvent);
        }
        if (entry.Defaults.AdjustedColumnIndex == -1) {
            if (column->GridColumn->Visible)
                view->SetColumnIndex(column->GridColumn, position++);
        } else {
            view->SetColumnIndex(column->GridColumn, entry.Defaults.AdjustedColumnIndex);
            AColumnManager->ChangeColumnIndex(entry.Behavior->ColumnName, entry.Defaults.AdjustedColumnIndex);
        }
    }
    view->NotifyColumnsChanged();
    view->EndUpdate();
}

TGridViewColumnGroupManager::TGridViewColumnGroupManager(
    TGridViewColumnBehaviorManager *AColumnBehaviorManager, int AEstimatedGroupCount)
    : FColumnBehaviorManager(AColumnBehaviorManager)
{
    FColumnGroups.reserve(std::max(0, AEstimatedGroupCount));
}

TGridViewColumnGroupManager::~TGridViewColumnGroupManager()
{
    qDeleteAll(FColumnGroups);
}

TGridViewColumnGroup *TGridViewColumnGroupManager::CreateGroup(int AGroupCode, int AEstimatedColumnCount)
{
    if (TGridViewColumnGroup *group = FColumnGroups.value(AGroupCode, nullptr))
        return group;
    auto *group = new TGridViewColumnGroup(FColumnBehaviorManager, AEstimatedColumnCount, AGroupCode);
    FColumnGroups.insert(AGroupCode, group);
    return group;
}

void TGridViewColumnGroupManager::CreateColumns(
    TGridViewColumnManager *AColumnManager, int AGroupCode, const TGridCellHintEvent &ACellHintEvent) const
{
    if (const TGridViewColumnGroup *group = FColumnGroups.value(AGroupCode, nullptr))
        group->CreateColumns(AColumnManager, ACellHintEvent);
    AColumnManager->SetCheckedColumn(AColumnManager->CheckedColumn());
}

void TGridViewColumnGroupManager::AdjustColumns(
    TGridViewColumnManager *AColumnManager, int AGroupCode, const TGridCellHintEvent &ACellHintEvent) const
{
    if (const TGridViewColumnGroup *group = FColumnGroups.value(AGroupCode, nullptr))
        group->AdjustColumns(AColumnManager, ACellHintEvent);
    AColumnManager->SetCheckedColumn(AColumnManager->CheckedColumn());
}

namespace {

TDefaultColumnsRoutine DefaultColumnsRoutine = AddDefaultColumns;
TDefaultColumnGroupsRoutine DefaultColumnGroupsRoutine = AddDefaultColumnGroups;
TGridViewColumnBehaviorManager *BehaviorManager = nullptr;
TGridViewColumnGroupManager *GroupManager = nullptr;

void EnsureSingletons()
{
    if (!BehaviorManager) {
        BehaviorManager = new TGridViewColumnBehaviorManager(500);
        if (DefaultColumnsRoutine)
            DefaultColumnsRoutine(BehaviorManager);
    }
    if (!GroupManager) {
        GroupManager = new TGridViewColumnGroupManager(BehaviorManager, 30);
        if (DefaultColumnGroupsRoutine)
            DefaultColumnGroupsRoutine(GroupManager);
    }
}

} // namespace

void SetDefaultColumnsRoutine(TDefaultColumnsRoutine ARoutine)
{
    DefaultColumnsRoutine = ARoutine;
}

void SetDefaultColumnGroupsRoutine(TDefaultColumnGroupsRoutine ARoutine)
{
    DefaultColumnGroupsRoutine = ARoutine;
}

TGridViewColumnGroupManager *GetGridViewColumnGroupManager()
{
    EnsureSingletons();
    return GroupManager;
}

TGridViewColumnBehaviorManager *GetGridViewColumnBehaviorManager()
{
    EnsureSingletons();
    return BehaviorManager;
}

} // namespace bcv
