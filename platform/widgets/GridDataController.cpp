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

void TGridDataController::EnsureStride()
{
    const int stride = FView->ItemCount();
    if (stride <= FStride)
        return;
    std::vector<Variant> values(size_t(FRecordCount) * size_t(stride));
    std::vector<QString> texts(size_t(FRecordCount) * size_t(stride));
    for (int r = 0; r < FRecordCount; ++r)
        for (int c = 0; c < FStride; ++c) {
            values[size_t(r) * size_t(stride) + size_t(c)]
                = std::move(FValues[size_t(r) * size_t(FStride) + size_t(c)]);
            texts[size_t(r) * size_t(stride) + size_t(c)] = std::move(FTexts[size_t(r) * size_t(FStride) + size_t(c)]);
        }
    FValues = std::move(values);
    FTexts = std::move(texts);
    FStride = stride;
}

int TGridDataController::AppendRecord()
{
    EnsureStride();
    ++FRecordCount;
    FValues.resize(size_t(FRecordCount) * size_t(FStride));
    FTexts.resize(size_t(FRecordCount) * size_t(FStride));
    const int index = FRecordCount - 1;
    if (FChanges.FirstAppended < 0)
        FChanges.FirstAppended = index;
    Notify();
    return index;
}

void TGridDataController::DeleteRecord(int ARecordIndex)
{
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount())
        return;
    const auto first = ptrdiff_t(ARecordIndex) * FStride;
    FValues.erase(FValues.begin() + first, FValues.begin() + first + FStride);
    FTexts.erase(FTexts.begin() + first, FTexts.begin() + first + FStride);
    --FRecordCount;
    FChanges.Structure = true;
    Notify();
}

void TGridDataController::SetRecordCount(int ACount)
{
    if (ACount < 0)
        ACount = 0;
    if (ACount == RecordCount())
        return;
    EnsureStride();
    if (ACount < RecordCount())
        FChanges.Structure = true;
    else if (FChanges.FirstAppended < 0)
        FChanges.FirstAppended = RecordCount();
    FRecordCount = ACount;
    if (ACount == 0) {
        // Keep the blocks' capacity: a reload fills them again.
        FValues.clear();
        FTexts.clear();
    } else {
        FValues.resize(size_t(ACount) * size_t(FStride));
        FTexts.resize(size_t(ACount) * size_t(FStride));
    }
    Notify();
}

const Variant &TGridDataController::GetValue(int ARecordIndex, int AItemIndex) const
{
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || AItemIndex < 0 || AItemIndex >= FStride)
        return EmptyValue;
    return FValues[size_t(ARecordIndex) * size_t(FStride) + size_t(AItemIndex)];
}

const QString &TGridDataController::GetDisplayText(int ARecordIndex, int AItemIndex) const
{
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || AItemIndex < 0 || AItemIndex >= FStride)
        return EmptyText;
    return FTexts[size_t(ARecordIndex) * size_t(FStride) + size_t(AItemIndex)];
}

void TGridDataController::SetValue(int ARecordIndex, int AItemIndex, const Variant &AValue)
{
    const TGridColumn *column = FView->ColumnByItemIndex(AItemIndex);
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || !column)
        return;
    if (AItemIndex >= FStride)
        EnsureStride();
    const size_t cell = size_t(ARecordIndex) * size_t(FStride) + size_t(AItemIndex);
    FValues[cell] = AValue;
    FTexts[cell] = GridDisplayText(*column, AValue);
    if (FChanges.FirstAppended < 0 || ARecordIndex < FChanges.FirstAppended) {
        if (FRecordChanged.size() < size_t(FRecordCount))
            FRecordChanged.resize(size_t(FRecordCount), 0);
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
