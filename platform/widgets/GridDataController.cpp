#include "platform/widgets/GridDataController.h"

#include "platform/widgets/GridFilterCriteria.h"
#include "platform/widgets/GridTableView.h"

namespace bcv {

namespace {
const Variant EmptyValue;
const QString EmptyText;
} // namespace

TGridDataController::TGridDataController(TGridTableView *AView) : QObject(AView), FView(AView) { }

TGridDataController::~TGridDataController() = default;

int TGridDataController::AppendRecord()
{
    FRecords.emplace_back();
    const int index = int(FRecords.size()) - 1;
    if (FChanges.FirstAppended < 0)
        FChanges.FirstAppended = index;
    Notify();
    return index;
}

void TGridDataController::DeleteRecord(int ARecordIndex)
{
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount())
        return;
    FRecords.erase(FRecords.begin() + ARecordIndex);
    FChanges.Structure = true;
    Notify();
}

void TGridDataController::SetRecordCount(int ACount)
{
    if (ACount < 0)
        ACount = 0;
    if (ACount < RecordCount()) {
        FRecords.resize(size_t(ACount));
        FChanges.Structure = true;
    } else if (ACount > RecordCount()) {
        if (FChanges.FirstAppended < 0)
            FChanges.FirstAppended = RecordCount();
        FRecords.resize(size_t(ACount));
    } else {
        return;
    }
    Notify();
}

const Variant &TGridDataController::GetValue(int ARecordIndex, int AItemIndex) const
{
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || AItemIndex < 0)
        return EmptyValue;
    const TRecord &record = FRecords[size_t(ARecordIndex)];
    return size_t(AItemIndex) < record.Values.size() ? record.Values[size_t(AItemIndex)] : EmptyValue;
}

const QString &TGridDataController::GetDisplayText(int ARecordIndex, int AItemIndex) const
{
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || AItemIndex < 0)
        return EmptyText;
    const TRecord &record = FRecords[size_t(ARecordIndex)];
    return size_t(AItemIndex) < record.Texts.size() ? record.Texts[size_t(AItemIndex)] : EmptyText;
}

void TGridDataController::SetValue(int ARecordIndex, int AItemIndex, const Variant &AValue)
{
    const TGridColumn *column = FView->ColumnByItemIndex(AItemIndex);
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || !column)
        return;
    TRecord &record = FRecords[size_t(ARecordIndex)];
    if (record.Values.size() <= size_t(AItemIndex)) {
        const size_t size = size_t(FView->ItemCount());
        record.Values.resize(size);
        record.Texts.resize(size);
    }
    record.Values[size_t(AItemIndex)] = AValue;
    record.Texts[size_t(AItemIndex)] = GridDisplayText(*column, AValue);
    if (FChanges.FirstAppended < 0 || ARecordIndex < FChanges.FirstAppended) {
        if (FRecordChanged.size() < FRecords.size())
            FRecordChanged.resize(FRecords.size(), 0);
        if (!FRecordChanged[size_t(ARecordIndex)]) {
            FRecordChanged[size_t(ARecordIndex)] = 1;
            FChanges.ChangedRecords.push_back(ARecordIndex);
        }
    }
    if (FChanges.ChangedItems.size() <= size_t(AItemIndex))
        FChanges.ChangedItems.resize(size_t(FView->ItemCount()), false);
    FChanges.ChangedItems[size_t(AItemIndex)] = true;
    Notify();
}

void TGridDataController::BeginUpdate()
{
    ++FLockCount;
}

void TGridDataController::EndUpdate()
{
    if (FLockCount == 0)
        return;
    if (--FLockCount == 0 && FChanges.Any())
        emit Changed();
}

void TGridDataController::SetOnCompare(TCompareHandler AHandler)
{
    FOnCompare = std::move(AHandler);
    InvalidateView();
}

int TGridDataController::CompareValues(const TGridColumn *AColumn, const Variant &A, const Variant &B) const
{
    return FOnCompare ? FOnCompare(AColumn, A, B) : CompareGridValues(A, B);
}

TGridDataController::TChanges TGridDataController::TakeChanges()
{
    TChanges changes = std::move(FChanges);
    FChanges = TChanges();
    FRecordChanged.clear();
    return changes;
}

void TGridDataController::InvalidateView()
{
    FChanges.Structure = true;
    Notify();
}

void TGridDataController::Notify()
{
    if (FLockCount == 0)
        emit Changed();
}

} // namespace bcv
