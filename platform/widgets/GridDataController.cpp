/*
 * Stores grid cells record by record in blocks and answers reads of values and of the text a cell
 * shows. A write updates the blocks, drops kept texts it makes stale, raises the value version,
 * notes the change in FChanges and then notifies. While an update is open the notes only gather;
 * the outermost EndUpdate emits Changed once, and the receiver collects them with TakeChanges.
 * Kept texts are keyed by record index and stride, so code that moves cells or widens records must
 * clear them too.
 */
#include "platform/widgets/GridDataController.h"

#include "platform/widgets/GridFilterCriteria.h"
#include "platform/widgets/GridTableView.h"

#include <algorithm>

namespace bcv {

namespace {
// GetValue returns a reference, so an out-of-range read needs an object that outlives the call.
const Variant EmptyValue;
const QString EmptyText;
} // namespace

TGridDataController::TGridDataController(TGridTableView *AView) : QObject(AView), FView(AView) { }

TGridDataController::~TGridDataController() = default;

namespace {

/// Whether the cell shows its text value unchanged (GridDisplayText returns the value's text).
bool ShowsValueText(const TGridColumn &AColumn, const Variant &AValue)
{
    if (AValue.VarType() != varUString && AValue.VarType() != varOleStr)
        return false;
    if (AColumn.Properties.Kind == TGridEditorKind::ImageComboBox)
        return false;
    // A string stored in a column of one of these types still goes through GridDisplayText,
    // because the text shown may differ from the text stored.
    switch (AColumn.ValueType) {
    case TGridValueType::Boolean:
    case TGridValueType::Currency:
    case TGridValueType::Float:
    case TGridValueType::DateTime:
    case TGridValueType::Integer:
    case TGridValueType::LargeInt:
        return false;
    default:
        return true;
    }
}

} // namespace

// Fits each block to its share of ACount. With 1500 records and a stride of 4, two blocks are
// needed: the first holds 1024 * 4 = 4096 cells, the second 476 * 4 = 1904 with room reserved for
// 4096. Blocks past the count are cleared but stay in FBlocks, so FBlocks.size() may exceed the
// number in use.
void TGridDataController::ResizeBlocks(int ACount)
{
    const size_t blockCells = BlockRecords * size_t(FStride);
    const size_t needed = (size_t(ACount) + BlockRecords - 1) / BlockRecords;
    for (size_t b = 0; b < FBlocks.size(); ++b) {
        const size_t first = b * BlockRecords;
        const size_t records = size_t(ACount) > first ? std::min(BlockRecords, size_t(ACount) - first) : 0;
        if (records == 0)
            FBlocks[b].clear();
        else if (FBlocks[b].size() != records * size_t(FStride))
            FBlocks[b].resize(records * size_t(FStride));
    }
    while (FBlocks.size() < needed) {
        const size_t first = FBlocks.size() * BlockRecords;
        std::vector<Variant> block;
        // A grid past its first block is a large one: later blocks are allocated whole at once.
        if (first > 0)
            block.reserve(blockCells);
        block.resize(std::min(BlockRecords, size_t(ACount) - first) * size_t(FStride));
        FBlocks.push_back(std::move(block));
    }
}

// Records only ever widen; a smaller item count leaves the stride alone. Each cell moves to its
// place under the new stride: going from 3 to 5, item 1 of record 2 moves from position 7 to 11.
void TGridDataController::EnsureStride()
{
    const int stride = FView->ItemCount();
    if (stride <= FStride)
        return;
    std::vector<std::vector<Variant>> blocks(FBlocks.size());
    for (size_t b = 0; b < FBlocks.size(); ++b) {
        const size_t records = FStride > 0 ? FBlocks[b].size() / size_t(FStride) : 0;
        blocks[b].resize(records * size_t(stride));
        for (size_t r = 0; r < records; ++r)
            for (int c = 0; c < FStride; ++c)
                blocks[b][r * size_t(stride) + size_t(c)] = std::move(FBlocks[b][r * size_t(FStride) + size_t(c)]);
    }
    FBlocks = std::move(blocks);
    FStride = stride;
    // CellKey multiplies by the stride, so keys made with the old one would now name other cells.
    FTexts.clear();
    // With a stride of 0 the blocks hold no cells even though records are counted, so the cells of
    // those records are created here.
    ResizeBlocks(FRecordCount);
}

int TGridDataController::AppendRecord()
{
    EnsureStride();
    ++FRecordCount;
    ResizeBlocks(FRecordCount);
    ++FValueVersion;
    const int index = FRecordCount - 1;
    // Only the first append since the last TakeChanges sets this; later ones lie behind it and are
    // covered by the same index.
    if (FChanges.FirstAppended < 0)
        FChanges.FirstAppended = index;
    Notify();
    return index;
}

void TGridDataController::DeleteRecord(int ARecordIndex)
{
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount())
        return;
    // Closes the gap by moving each later record up one place, so the cost grows with the number
    // of records behind the deleted one. The last record's cells are left over and ResizeBlocks
    // cuts them off.
    for (int r = ARecordIndex + 1; r < FRecordCount; ++r)
        for (int c = 0; c < FStride; ++c)
            Cell(r - 1, c) = std::move(Cell(r, c));
    --FRecordCount;
    ResizeBlocks(FRecordCount);
    // Kept texts are keyed by cell position, which moved.
    FTexts.clear();
    ++FValueVersion;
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
    if (ACount < RecordCount()) {
        FChanges.Structure = true;
        FTexts.clear();
    } else if (FChanges.FirstAppended < 0)
        FChanges.FirstAppended = RecordCount();
    FRecordCount = ACount;
    // Emptying keeps the blocks' capacity: a reload fills them again.
    ResizeBlocks(ACount);
    ++FValueVersion;
    Notify();
}

// The reference points into a block, so it must not be kept across a call that adds, deletes or
// widens records.
const Variant &TGridDataController::GetValue(int ARecordIndex, int AItemIndex) const
{
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || AItemIndex < 0 || AItemIndex >= FStride)
        return EmptyValue;
    return Cell(ARecordIndex, AItemIndex);
}

QString TGridDataController::GetDisplayText(int ARecordIndex, int AItemIndex) const
{
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || AItemIndex < 0 || AItemIndex >= FStride)
        return EmptyText;
    const TGridColumn *column = FView->ColumnByItemIndex(AItemIndex);
    if (!column)
        return EmptyText;
    const Variant &value = Cell(ARecordIndex, AItemIndex);
    if (value.IsEmptyOrNull())
        return EmptyText;
    if (ShowsValueText(*column, value))
        return value.ToString();
    // One lookup serves both cases: try_emplace finds the kept text or inserts an empty one, which
    // is filled only when newly made.
    const auto [text, made] = FTexts.try_emplace(CellKey(ARecordIndex, AItemIndex));
    if (made)
        text->second = GridDisplayText(*column, value);
    return text->second;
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
        // The settings are recorded even when there are no cells to refresh, so the next call
        // compares against the current ones.
        settings = {column->ValueType, column->Properties.Kind, column->Properties.DisplayFormat,
            column->Properties.Items, true};
        if (item >= FStride || FRecordCount == 0)
            continue;
        changed = true;
        // The key modulo the stride gives back the item index: with a stride of 5, item 2 of
        // record 3 has key 17, and 17 % 5 = 2. Only this column's texts are dropped.
        for (auto text = FTexts.begin(); text != FTexts.end();)
            text = text->first % quint64(FStride) == quint64(item) ? FTexts.erase(text) : std::next(text);
    }
    if (changed)
        ++FValueVersion;
    return changed;
}

template<class TValue> void TGridDataController::StoreValue(int ARecordIndex, int AItemIndex, TValue &&AValue)
{
    const TGridColumn *column = FView->ColumnByItemIndex(AItemIndex);
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || !column)
        return;
    // A column added after the records were made has no cells until they are widened.
    if (AItemIndex >= FStride)
        EnsureStride();
    Cell(ARecordIndex, AItemIndex) = std::forward<TValue>(AValue);
    if (!FTexts.empty())
        FTexts.erase(CellKey(ARecordIndex, AItemIndex));
    ++FValueVersion;
    // Appended records are reported through FirstAppended, so only earlier ones are listed. The
    // flag in FRecordChanged keeps a record from being listed twice without searching the list.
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

void TGridDataController::SetValue(int ARecordIndex, int AItemIndex, const Variant &AValue)
{
    StoreValue(ARecordIndex, AItemIndex, AValue);
}

void TGridDataController::SetValue(int ARecordIndex, int AItemIndex, Variant &&AValue)
{
    StoreValue(ARecordIndex, AItemIndex, std::move(AValue));
}

void TGridDataController::BeginUpdate()
{
    ++FLockCount;
}

void TGridDataController::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never drops below zero.
    if (FLockCount == 0)
        return;
    if (--FLockCount == 0 && FChanges.Any())
        emit Changed();
}

void TGridDataController::SetOnCompare(TCompareHandler AHandler)
{
    FOnCompare = std::move(AHandler);
    // Raised before InvalidateView, which may emit Changed at once; a directly connected slot then
    // already sees the new version.
    ++FValueVersion;
    InvalidateView();
}

int TGridDataController::CompareValues(const TGridColumn *AColumn, const Variant &A, const Variant &B) const
{
    return FOnCompare ? FOnCompare(AColumn, A, B) : CompareGridValues(A, B);
}

TGridDataController::TChanges TGridDataController::TakeChanges()
{
    TChanges changes = std::move(FChanges);
    // Moving the struct empties its vectors but leaves the flag and the index as they were, so
    // both need this reset.
    FChanges = TChanges();
    // Must be cleared together with ChangedRecords, or a record already flagged would not be
    // listed again.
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
