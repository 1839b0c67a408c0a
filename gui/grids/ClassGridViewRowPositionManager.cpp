/*
 * Remembers which grid row has the focus and puts the focus back after the rows have changed. A
 * store writes the ID and group path of the focused row, with those of a next and a previous
 * candidate, into fields; the matching restore tries them in the order current, next, previous.
 * Positions come from a flat list of the rows in view, rebuilt whenever it is needed. A nesting
 * counter shared by store and restore decides which pair acts, so the calls have to be balanced.
 */
#include "gui/grids/ClassGridViewRowPositionManager.h"

#include "platform/widgets/Grid.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "platform/widgets/GridViewData.h"

namespace bcv {

void TGridViewRowPositionManager::StoreCurrentRowPosition()
{
    if (!FColumnID)
        return;
    // The counter rises before the test: the first store makes it 1 and records, a nested one
    // makes it 2 and leaves the outer record alone.
    if (++FStoreCurrentRowNestedLevel <= 1) {
        // UpdateCurrentRowPosition returns without clearing when no row in view has the focus, so
        // an older record would survive without this call.
        ClearPosition();
        UpdateCurrentRowPosition();
    }
}

void TGridViewRowPositionManager::ClearPosition()
{
    FRowPositionTypeCurrentGridRow = tcgrUnknown;
    FRowPositionCurrentID = FRowPositionPrevID = FRowPositionNextID = -1;
    FRowPositionCurrentName.clear();
    FRowPositionPrevName.clear();
    FRowPositionNextName.clear();
}

std::vector<QModelIndex> TGridViewRowPositionManager::ViewRows() const
{
    const TGridViewData *data = FGrid->TableView()->ViewData();
    std::vector<QModelIndex> rows;
    rows.reserve(size_t(data->DataRowCount()));
    // The lambda gets itself as a parameter because a lambda has no name to call itself by.
    // Children follow their group directly, and those of a collapsed group are left out.
    const auto walk = [&](const auto &ASelf, const QModelIndex &AParent) -> void {
        for (int r = 0, n = data->rowCount(AParent); r < n; ++r) {
            const QModelIndex row = data->index(r, 0, AParent);
            rows.push_back(row);
            if (data->IsGroupRow(row) && data->IsExpanded(row))
                ASelf(ASelf, row);
        }
    };
    walk(walk, QModelIndex());
    return rows;
}

// For data rows only, as a group row has no record to read. An empty value gives 0, which stays
// distinct from -1 for no row.
qint64 TGridViewRowPositionManager::RowID(const QModelIndex &ARow) const
{
    const int record = FGrid->TableView()->ViewData()->RecordIndexOf(ARow);
    const Variant &value = FGrid->TableView()->DataController()->GetValue(record, FColumnID->ItemIndex);
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

bool TGridViewRowPositionManager::IsDataRow(const QModelIndex &ARow) const
{
    return FGrid->TableView()->ViewData()->RecordIndexOf(ARow) >= 0;
}

bool TGridViewRowPositionManager::IsGroupRow(const QModelIndex &ARow) const
{
    return FGrid->TableView()->ViewData()->IsGroupRow(ARow);
}

// Comparing whole paths keeps equal values apart: "Open" under "North" gives Open, North, while
// "Open" under "South" gives Open, South.
QStringList TGridViewRowPositionManager::GroupPath(const QModelIndex &ARow) const
{
    QStringList path;
    const TGridViewData *data = FGrid->TableView()->ViewData();
    for (QModelIndex row = ARow; row.isValid() && data->IsGroupRow(row); row = row.parent())
        path.append(data->GroupValue(row).ToString());
    return path;
}

void TGridViewRowPositionManager::UpdateCurrentRowPosition()
{
    if (!FColumnID)
        return;
    // The row list holds indexes of column 0, and index equality includes the column, so a focus
    // in column 3 would not be found without this step.
    const QModelIndex focused = FGrid->currentIndex().siblingAtColumn(0);
    if (!focused.isValid())
        return;
    const std::vector<QModelIndex> rows = ViewRows();
    const auto at = std::find(rows.begin(), rows.end(), focused);
    if (at == rows.end())
        return;
    // Cleared only once the focused row is found; the early returns above keep the earlier record.
    ClearPosition();
    const int count = int(rows.size());
    // Row positions at or beyond the record count are never searched.
    const int bound = std::min(count, FGrid->TableView()->DataController()->RecordCount());
    const int position = int(at - rows.begin());
    const auto findDown = [&](int AFrom, int ATo, bool AData) {
        for (int p = AFrom; p < ATo; ++p)
            if (IsDataRow(rows[size_t(p)]) == AData)
                return p;
        return -1;
    };
    // The neighbour searches stay below the bound, while the searches for the current row's
    // counterpart pass false and may use the whole list. A start of -1 skips the loop and gives
    // -1.
    const auto findUp = [&](int AFrom, bool AData, bool ABounded = true) {
        for (int p = std::min(AFrom, ABounded ? bound - 1 : count - 1); p >= 0; --p)
            if (IsDataRow(rows[size_t(p)]) == AData)
                return p;
        return -1;
    };

    int reference = position;
    int groupReference = position;
    // Ungrouped rows with IDs 11, 12, 13 and the focus on 12 give current 12, next 13 and previous
    // 11. No group row is found, so groupReference is -1 and the names stay empty.
    if (IsDataRow(focused)) {
        FRowPositionTypeCurrentGridRow = tcgrData;
        FRowPositionCurrentID = RowID(focused);
        groupReference = findUp(position - 1, false, false);
        if (groupReference < 0)
            groupReference = findDown(position + 1, count, false);
        if (groupReference >= 0)
            FRowPositionCurrentName = GroupPath(rows[size_t(groupReference)]);
    } else {
        FRowPositionTypeCurrentGridRow = tcgrGroup;
        FRowPositionCurrentName = GroupPath(focused);
        // A focused group borrows the ID of the first data row below it, or else of the nearest
        // above, so that a restore has a record to fall back on. The ID neighbours are then
        // counted from that row.
        int data = findDown(position + 1, count, true);
        if (data < 0)
            data = findUp(position - 1, true, false);
        if (data >= 0) {
            FRowPositionCurrentID = RowID(rows[size_t(data)]);
            reference = data;
        }
    }
    if (const int next = findDown(reference + 1, bound, true); next >= 0)
        FRowPositionNextID = RowID(rows[size_t(next)]);
    if (const int previous = findUp(reference - 1, true); previous >= 0)
        FRowPositionPrevID = RowID(rows[size_t(previous)]);
    if (groupReference >= 0) {
        if (const int next = findDown(groupReference + 1, bound, false); next >= 0)
            FRowPositionNextName = GroupPath(rows[size_t(next)]);
        if (const int previous = findUp(groupReference - 1, false); previous >= 0)
            FRowPositionPrevName = GroupPath(rows[size_t(previous)]);
    }
}

void TGridViewRowPositionManager::RestoreCurrentRowPosition()
{
    if (!FColumnID)
        return;
    if (--FStoreCurrentRowNestedLevel > 0)
        return;
    // An unmatched restore takes the counter to -1. Without the reset, the next store would make
    // it 0 and a nested one 1, and both would record.
    FStoreCurrentRowNestedLevel = 0;
    const QModelIndex focused = FGrid->currentIndex().siblingAtColumn(0);
    switch (FRowPositionTypeCurrentGridRow) {
    case tcgrData:
        // A focus still on the stored ID is left as it is. The record index is checked against the
        // count before RowID reads with it.
        if (focused.isValid() && IsDataRow(focused)
            && FGrid->TableView()->ViewData()->RecordIndexOf(focused)
                < FGrid->TableView()->DataController()->RecordCount()
            && RowID(focused) == FRowPositionCurrentID)
            return;
        if (!FocusByIDs())
            FocusByGroupPaths();
        return;
    // The reverse of the data case: paths are tried first and IDs are the fallback.
    case tcgrGroup:
        if (focused.isValid() && IsGroupRow(focused) && GroupPath(focused) == FRowPositionCurrentName)
            return;
        if (!FocusByGroupPaths())
            FocusByIDs();
        return;
    case tcgrUnknown:
        return;
    }
}

// Stops at the first candidate that takes the focus. The next row comes before the previous one,
// so deleting 12 from 11, 12, 13 focuses 13.
bool TGridViewRowPositionManager::FocusByIDs() const
{
    return FocusRecordByID(FRowPositionCurrentID) || FocusRecordByID(FRowPositionNextID)
        || FocusRecordByID(FRowPositionPrevID);
}

bool TGridViewRowPositionManager::FocusByGroupPaths() const
{
    return FocusGroupRowByPath(FRowPositionCurrentName) || FocusGroupRowByPath(FRowPositionNextName)
        || FocusGroupRowByPath(FRowPositionPrevName);
}

bool TGridViewRowPositionManager::FocusRecordByID(qint64 AID) const
{
    if (AID == -1)
        return false;
    const TGridDataController *controller = FGrid->TableView()->DataController();
    for (int r = 0; r < controller->RecordCount(); ++r) {
        const Variant &value = controller->GetValue(r, FColumnID->ItemIndex);
        // Maps empty values to 0 just as RowID does; otherwise a stored 0 would not match its
        // record.
        if ((value.IsEmptyOrNull() ? 0 : value.ToInt64()) != AID)
            continue;
        // A record the filter hides cannot take the focus.
        const QModelIndex row = FGrid->TableView()->ViewData()->IndexOfRecord(r);
        // The search ends at the first record with this ID, and false makes FocusByIDs try its
        // next candidate.
        if (!row.isValid())
            return false;
        FGrid->setCurrentIndex(row);
        return true;
    }
    return false;
}

// An empty path means that none was stored. Only rows in view are searched, so a group inside a
// collapsed one is not found.
bool TGridViewRowPositionManager::FocusGroupRowByPath(const QStringList &APath) const
{
    if (APath.isEmpty())
        return false;
    for (const QModelIndex &row : ViewRows())
        if (IsGroupRow(row) && GroupPath(row) == APath) {
            FGrid->setCurrentIndex(row);
            return true;
        }
    return false;
}

} // namespace bcv
