#include "gui/grids/ClassGridViewRowPositionManager.h"

#include "platform/widgets/Grid.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "platform/widgets/GridViewData.h"

namespace bcv {

namespace {
constexpr int NeighbourCount = 3;
}

void TGridViewRowPositionManager::StoreCurrentRowPosition()
{
    if (FStoreCount++ == 0)
        UpdateCurrentRowPosition();
}

void TGridViewRowPositionManager::UpdateCurrentRowPosition()
{
    FIDs.clear();
    if (!FColumnID)
        return;
    TGridTableView *view = FGrid->TableView();
    const int record = view->ViewData()->RecordIndexOf(FGrid->currentIndex());
    if (record < 0)
        return;
    const std::vector<int> &rows = view->ViewData()->Rows();
    const auto it = std::find(rows.begin(), rows.end(), record);
    const auto idOf = [&](int ARecord) {
        const Variant &value = view->DataController()->GetValue(ARecord, FColumnID->ItemIndex);
        return value.IsEmptyOrNull() ? qint64(0) : value.ToInt64();
    };
    FIDs.push_back(idOf(record));
    if (it == rows.end())
        return;
    const qsizetype pos = it - rows.begin();
    for (int d = 1; d <= NeighbourCount; ++d) {
        if (pos + d < qsizetype(rows.size()))
            FIDs.push_back(idOf(rows[size_t(pos + d)]));
        if (pos - d >= 0)
            FIDs.push_back(idOf(rows[size_t(pos - d)]));
    }
}

void TGridViewRowPositionManager::RestoreCurrentRowPosition()
{
    if (FStoreCount == 0 || --FStoreCount > 0 || !FColumnID || FIDs.empty())
        return;
    TGridTableView *view = FGrid->TableView();
    const TGridDataController *controller = view->DataController();
    for (qint64 id : FIDs) {
        if (id == 0)
            continue;
        for (int r = 0; r < controller->RecordCount(); ++r) {
            const Variant &value = controller->GetValue(r, FColumnID->ItemIndex);
            if (!value.IsEmptyOrNull() && value.ToInt64() == id) {
                const QModelIndex index = view->ViewData()->IndexOfRecord(r);
                if (!index.isValid())
                    break;
                FGrid->setCurrentIndex(index);
                return;
            }
        }
    }
}

} // namespace bcv
