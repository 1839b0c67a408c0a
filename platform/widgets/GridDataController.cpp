#include "platform/widgets/GridDataController.h"

#include "platform/widgets/GridFilterCriteria.h"
#include "platform/widgets/GridTableView.h"

#include <algorithm>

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
    std::vector<char> valid(size_t(FRecordCount) * size_t(stride), 0);
    for (int r = 0; r < FRecordCount; ++r)
        for (int c = 0; c < FStride; ++c) {
            const size_t from = size_t(r) * size_t(FStride) + size_t(c);
            const size_t to = size_t(r) * size_t(stride) + size_t(c);
            values[to] = std::move(FValues[from]);
            texts[to] = std::move(FTexts[from]);
            valid[to] = FTextValid[from];
        }
    FValues = std::move(values);
    FTexts = std::move(texts);
    FTextValid = std::move(valid);
    FStride = stride;
}

int TGridDataController::AppendRecord()
{
    EnsureStride();
    ++FRecordCount;
    FValues.resize(size_t(FRecordCount) * size_t(FStride));
    FTexts.resize(size_t(FRecordCount) * size_t(FStride));
    FTextValid.resize(size_t(FRecordCount) * size_t(FStride), 0);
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
    FTextValid.erase(FTextValid.begin() + first, FTextValid.begin() + first + FStride);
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
        FTextValid.clear();
    } else {
        FValues.resize(size_t(ACount) * size_t(FStride));
        FTexts.resize(size_t(ACount) * size_t(FStride));
        FTextValid.resize(size_t(ACount) * size_t(FStride), 0);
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
    const size_t cell = size_t(ARecordIndex) * size_t(FStride) + size_t(AItemIndex);
    if (!FTextValid[cell]) {
        const TGridColumn *column = FView->ColumnByItemIndex(AItemIndex);
        if (!column)
            return EmptyText;
        FTexts[cell] = GridDisplayText(*column, FValues[cell]);
        FTextValid[cell] = 1;
    }
    return FTexts[cell];
}

bool TGridDataController::TTextSettings::Matches(const TGridColumn &AColumn) const
{
    const TGridEditorProperties &p = AColumn.Properties;
    return Known && ValueType == AColumn.ValueType && Kind == p.Kind && DisplayFormat == p.DisplayFormat
        && std::equal(Items.begin(), Items.end(), p.Items.begin(), p.Items.end(),
            [](const TImageComboItem &A, const TImageComboItem &B) {
                return A.Value == B.Value && A.Description == B.Description;
            });
}

bool TGridDataController::SyncTextSettings()
{
    bool changed = false;
    FTextSettings.resize(size_t(FView->ItemCount()));
    for (int item = 0; item < FView->ItemCount(); ++item) {
        const TGridColumn *column = FView->ColumnByItemIndex(item);
        TTextSettings &settings = FTextSettings[size_t(item)];
        if (!column || settings.Matches(*column))
            continue;
        settings = {column->ValueType, column->Properties.Kind, column->Properties.DisplayFormat,
            column->Properties.Items, true};
        if (item >= FStride || FRecordCount == 0)
            continue;
        changed = true;
        for (size_t cell = size_t(item); cell < FTextValid.size(); cell += size_t(FStride))
            if (FTextValid[cell]) {
                FTextValid[cell] = 0;
                FTexts[cell] = QString();
            }
    }
    return changed;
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
    if (FTextValid[cell]) {
        FTextValid[cell] = 0;
        FTexts[cell] = QString();
    }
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
