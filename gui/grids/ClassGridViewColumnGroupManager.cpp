/*
 * Keeps the default columns of each grid kind by group code and applies them to a column manager.
 * Declare parses text listings into groups, whose columns are looked up by name in the shared
 * behaviour catalogue. CreateColumns fills a grid from a group, while AdjustColumns brings
 * existing columns into line with it. The two program-wide catalogues are made on first use, and a
 * replacement routine has to be set before that.
 */
#include "gui/grids/ClassGridViewColumnGroupManager.h"

#include "gui/columns/GridViewColumnCatalogue.h"
#include "gui/columns/GridViewColumnCompanion.h"
#include "gui/columns/GridViewColumnGroups.h"
#include "platform/widgets/GridTableView.h"

namespace bcv {

TGridViewColumnGroup::TGridViewColumnGroup(
    TGridViewColumnBehaviorManager *AColumnBehaviorManager, int AEstimatedColumnCount, int AGroupCode)
    : FColumnBehaviorManager(AColumnBehaviorManager), FGroupCode(AGroupCode)
{
    // A negative estimate turned into size_t would ask for an enormous reservation, so it is
    // raised to 0.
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
    // In adjusting mode the position comes from the count and a passed index is ignored. With two
    // columns in the group the next one gets 2; names that were skipped are not counted, so they
    // leave no gap.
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
    // EndUpdate below has to be reached for each BeginUpdate, so an early return must not be added
    // in between.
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
            // Only visible columns use up a running position: visible, hidden, visible gives 1,
            // none, 2. Columns with a fixed index do not advance it either.
            if (column->GridColumn->Visible)
                view->SetColumnIndex(column->GridColumn, position++);
        } else {
            // A fixed index is applied even to a hidden column, and goes to both the view and the
            // column manager.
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
    // The hash holds plain pointers and would not free the groups itself.
    qDeleteAll(FColumnGroups);
}

TGridViewColumnGroup *TGridViewColumnGroupManager::CreateGroup(int AGroupCode, int AEstimatedColumnCount)
{
    // The estimate matters only for a new group; for a known code it is ignored.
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
    // The positions set above may have displaced the check column, so this has to come last.
    AColumnManager->SetCheckedColumn(AColumnManager->CheckedColumn());
}

namespace {

// Runs are split at "; " and columns at ", ", so the spaces count. "V Name, Size=3; H Owner" makes
// Name visible without a fixed position, Size visible at position 3 and Owner hidden.
void Declare(TGridViewColumnGroupManager *AGroupManager, const TDefaultColumnGroup &AGroup)
{
    const auto invalid
        = [&AGroup] { return Exception(QStringLiteral("Invalid column group listing of group %1").arg(AGroup.Code)); };
    TGridViewColumnGroup *group = AGroupManager->CreateGroup(AGroup.Code, AGroup.Estimate);
    if (AGroup.Order == TColumnGroupOrder::Adjusting)
        group->BeginAdjustingColumnOrder();
    for (const QString &run : QString::fromLatin1(AGroup.Columns).split(QStringLiteral("; "))) {
        const qsizetype space = run.indexOf(u' ');
        const QString kind = run.left(space);
        const int visibility = kind == u"V" ? gvcvVisible : kind == u"H" ? gvcvHidden : kind == u"S" ? gvcvSystem : -1;
        // Without a space indexOf gives -1 and left(-1) returns the whole run, so a lone "V" would
        // pass as a kind; the test on space rejects it.
        if (space <= 0 || visibility < 0)
            throw invalid();
        for (const QString &column : run.mid(space + 1).split(QStringLiteral(", "))) {
            const qsizetype at = column.indexOf(u'=');
            bool ok = true;
            const int index = at < 0 ? -1 : column.mid(at + 1).toInt(&ok);
            // An empty column comes from a stray separator, a false ok from text such as "Size=x"
            // or "Size=".
            if (!ok || column.isEmpty())
                throw invalid();
            group->AddColumn(at < 0 ? column : column.left(at), visibility, index);
        }
    }
    if (AGroup.Order == TColumnGroupOrder::Adjusting)
        group->EndAdjustingColumnOrder();
}

} // namespace

void AddDefaultColumnGroups(TGridViewColumnGroupManager *AGroupManager)
{
    for (const TDefaultColumnGroup &group : DefaultColumnGroups())
        Declare(AGroupManager, group);
}

void AddDefaultColumnGroups(TGridViewColumnGroupManager *AGroupManager, std::span<const int> ACodes)
{
    // Groups are declared in the order of the table, not of ACodes, and a code without an entry in
    // the table is passed over.
    for (const TDefaultColumnGroup &group : DefaultColumnGroups())
        if (std::find(ACodes.begin(), ACodes.end(), group.Code) != ACodes.end())
            Declare(AGroupManager, group);
}

void AddCompanionColumnGroups(TGridViewColumnGroupManager *AGroupManager)
{
    AddDefaultColumnGroups(AGroupManager, CompanionColumnGroupCodes());
}

namespace {

TDefaultColumnsRoutine DefaultColumnsRoutine = AddDefaultColumns;
// The type of the variable selects the overload that takes only the manager.
TDefaultColumnGroupsRoutine DefaultColumnGroupsRoutine = AddDefaultColumnGroups;
TGridViewColumnBehaviorManager *BehaviorManager = nullptr;
TGridViewColumnGroupManager *GroupManager = nullptr;

// The behaviours must be filled in before the groups are declared: AddColumn skips names the
// catalogue lacks, so the reverse order would leave the groups empty. A null routine leaves its
// catalogue empty.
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

// Once the behaviour catalogue exists, a call still changes the pointer, but nothing reads it
// again.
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
