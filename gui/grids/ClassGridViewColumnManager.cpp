/*
 * Turns column behaviours into grid columns, fills grid records through them, and stores and
 * restores the grid's layout. FColumns owns the entries and FIndex finds the same entries by name,
 * so both must change together; the order of FColumns is separate from the display positions kept
 * by the table view. UpdateRecord runs the behaviours' value routines on a row and writes to the
 * data controller, where the typed getters read. Cells computed from data that was not ready are
 * queued with their raw fields and a record hash, and RefreshPendingCells sends them through
 * UpdateRecord again. Layouts travel as TGridColumnLayout records, which ApplyColumnLayouts puts
 * into effect.
 */
#include "gui/grids/ClassGridViewColumnManager.h"

#include "foundation/core/Exception.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StreamIo.h"
#include "gui/GridViewColumnScreenTipManager.h"
#include "gui/columns/GridViewColumnSqlRow.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "platform/widgets/GridViewData.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <map>

namespace bcv {

namespace {

Q_LOGGING_CATEGORY(lcGrids, "bcv.grids")

/// The column managers alive, for the refresh of pending cells. Main thread.
QSet<TGridViewColumnManager *> &LiveColumnManagers()
{
    // Built on first use, so a manager can register itself at any moment without depending on the
    // order of static initialisation.
    static QSet<TGridViewColumnManager *> managers;
    return managers;
}

/// Forwards every read to a row and keeps the raw value of each field read.
class TKeepingRow : public IGridViewColumnRow
{
public:
    // Only a reference is held, so the wrapped row must outlive this object. Kept() returns copies
    // of the values, which may be used after the row is gone.
    explicit TKeepingRow(const IGridViewColumnRow &ARow) : FRow(ARow) { }

    QString TryStringByName(const QString &AName, const QString &ADefault) const override
    {
        Keep(AName);
        return FRow.TryStringByName(AName, ADefault);
    }
    qint64 TryIdByName(const QString &AName, qint64 ADefault) const override
    {
        Keep(AName);
        return FRow.TryIdByName(AName, ADefault);
    }
    qint32 TryIntegerByName(const QString &AName, qint32 ADefault) const override
    {
        Keep(AName);
        return FRow.TryIntegerByName(AName, ADefault);
    }
    bool TryBoolByName(const QString &AName, bool ADefault) const override
    {
        Keep(AName);
        return FRow.TryBoolByName(AName, ADefault);
    }
    Currency TryMoneyByName(const QString &AName, Currency ADefault) const override
    {
        Keep(AName);
        return FRow.TryMoneyByName(AName, ADefault);
    }
    double TryDoubleByName(const QString &AName, double ADefault) const override
    {
        Keep(AName);
        return FRow.TryDoubleByName(AName, ADefault);
    }
    TDateTime TryDateTimeByName(const QString &AName, TDateTime ADefault) const override
    {
        Keep(AName);
        return FRow.TryDateTimeByName(AName, ADefault);
    }
    Variant TryValueByName(const QString &AName, const Variant &ADefault) const override
    {
        Keep(AName);
        return FRow.TryValueByName(AName, ADefault);
    }

    const QHash<QString, Variant> &Kept() const { return FKept; }

private:
    // The value is taken in raw form whichever typed reader was called, so a later run can read
    // the field through another type. The first read of a name wins, and a field the row lacks is
    // kept as Null. The readers are const, hence the mutable hash.
    void Keep(const QString &AName) const
    {
        if (!FKept.contains(AName))
            FKept.insert(AName, FRow.TryValueByName(AName, Variant::Null()));
    }
    const IGridViewColumnRow &FRow;
    mutable QHash<QString, Variant> FKept;
};

QString Quoted(const QString &AName)
{
    return QStringLiteral("\"") + AName + QStringLiteral("\"");
}

Exception ColumnNotFound(const QString &AName)
{
    return Exception(QStringLiteral("Column not found: ") + Quoted(AName));
}

qint64 NullOrInt64(const Variant &AValue)
{
    return AValue.IsEmptyOrNull() ? 0 : AValue.ToInt64();
}

TDateTime NullOrDateTime(const Variant &AValue)
{
    return AValue.IsEmptyOrNull() ? 0 : AValue.ToDateTime();
}

// Accepts currency and double as they are and any other type only when it equals zero. An integer
// 0 gives an empty Currency, while an integer 5 reaches the throw at the end instead of being
// converted.
Currency NullOrZeroCurrency(const Variant &AValue)
{
    if (AValue.IsEmptyOrNull())
        return Currency();
    if (AValue.VarType() == varCurrency)
        return AValue.ToCurrency();
    if (AValue.VarType() == varDouble)
        return Currency::FromDouble(AValue.ToDouble());
    // A conversion error here is swallowed on purpose, so that the caller gets the one message
    // below, which names the variant type.
    try {
        if (AValue.IsNumeric() && AValue.ToDouble() == 0)
            return Currency();
    } catch (const Exception &) { }
    throw Exception(QStringLiteral("Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=")
        + QString::number(AValue.VarType()));
}

// A value that has no boolean form counts as true, because it is at least not Null; callers never
// see the conversion error.
bool NullOrBoolean(const Variant &AValue)
{
    if (AValue.IsEmptyOrNull())
        return false;
    try {
        return AValue.ToBool();
    } catch (const Exception &) {
        return true;
    }
}

} // namespace

// Takes a plain int, not the enum, so out-of-range numbers can arrive and end in the exception.
// Only gvcvSystem clears VisibleForCustomization, and ApplyColumnLayouts relies on that flag to
// keep such columns hidden.
TGridViewColumnDefaults GridViewColumnDefaults(int AVisibility)
{
    switch (AVisibility) {
    case gvcvVisible:
        return {true, true, -1};
    case gvcvHidden:
        return {false, true, -1};
    case gvcvSystem:
        return {false, false, -1};
    default:
        throw Exception(QStringLiteral("Invalid visibility value in TGridViewColumnManager.VR"));
    }
}

// ---- Layout records -----------------------------------------------------------------------------

void TGridColumnLayout::CopyFrom(const TGridTableView &AView, const TGridColumn &AColumn)
{
    // The index is the display position in the view, not the place in the manager's own order. The
    // two differ as soon as the user drags a column.
    Name = AColumn.Name;
    Index = AView.IndexOf(&AColumn);
    GroupIndex = AColumn.GroupIndex;
    SortIndex = AColumn.SortIndex;
    Width = AColumn.Width;
    Visible = AColumn.Visible;
    SortOrder = AColumn.SortOrder;
}

// Name and Index are not applied here: ApplyColumnLayouts uses them to find and place the column.
// A sort order outside soNone to soDescending, as a damaged stream may hold, becomes soNone before
// the cast to the enum.
void TGridColumnLayout::CopyTo(TGridColumn &AColumn) const
{
    AColumn.GroupIndex = GroupIndex;
    AColumn.SortIndex = SortIndex;
    AColumn.Width = Width;
    AColumn.Visible = Visible;
    AColumn.SortOrder = (SortOrder >= soNone && SortOrder <= soDescending) ? TGridSortOrder(SortOrder) : soNone;
}

// The order and widths of these writes are the stored format and must match LoadFrom exactly.
// After the name come five 4-byte integers and one byte, 21 bytes in all, so a change here makes
// stored layouts unreadable unless the version number changes too.
void TGridColumnLayout::SaveTo(QIODevice &AStream) const
{
    WriteTextToStream(AStream, Name);
    StreamWriteLE<qint32>(AStream, Index);
    StreamWriteLE<qint32>(AStream, GroupIndex);
    StreamWriteLE<qint32>(AStream, SortIndex);
    StreamWriteLE<qint32>(AStream, Width);
    StreamWriteLE<quint8>(AStream, Visible ? 1 : 0);
    StreamWriteLE<qint32>(AStream, SortOrder);
}

// Fields are filled one by one, so an error midway leaves the record half read.
// LoadLayoutFromStream therefore loads into a local record and keeps it only after success.
void TGridColumnLayout::LoadFrom(QIODevice &AStream)
{
    Name = ReadTextFromStream(AStream);
    Index = StreamReadLE<qint32>(AStream);
    GroupIndex = StreamReadLE<qint32>(AStream);
    SortIndex = StreamReadLE<qint32>(AStream);
    Width = StreamReadLE<qint32>(AStream);
    Visible = StreamReadLE<quint8>(AStream) != 0;
    SortOrder = StreamReadLE<qint32>(AStream);
}

// ---- Value getters ------------------------------------------------------------------------------

Variant TGridViewColumnManager::TGVCColumn::GetValueAsVariant(int ARecordIndex) const
{
    // Column values are addressed by ItemIndex and not by display position, so moving a column
    // does not change which value is read.
    return View->DataController()->GetValue(ARecordIndex, GridColumn->ItemIndex);
}
qint32 TGridViewColumnManager::TGVCColumn::GetValueAsInt32(int ARecordIndex) const
{
    // The value is read as 64 bits and then narrowed, so anything outside the 32-bit range loses
    // its high bits: 4294967297 reads as 1. Use GetValueAsInt64 for identifiers.
    return qint32(NullOrInt64(GetValueAsVariant(ARecordIndex)));
}
qint64 TGridViewColumnManager::TGVCColumn::GetValueAsInt64(int ARecordIndex) const
{
    return NullOrInt64(GetValueAsVariant(ARecordIndex));
}
TDateTime TGridViewColumnManager::TGVCColumn::GetValueAsDateTime(int ARecordIndex) const
{
    return NullOrDateTime(GetValueAsVariant(ARecordIndex));
}
TDateTime TGridViewColumnManager::TGVCColumn::GetValueAsDate(int ARecordIndex) const
{
    // A date is a count of days with the time as the fraction, so 45000.75 gives 45000.
    return std::floor(GetValueAsDateTime(ARecordIndex));
}
Currency TGridViewColumnManager::TGVCColumn::GetValueAsCurrency(int ARecordIndex) const
{
    return NullOrZeroCurrency(GetValueAsVariant(ARecordIndex));
}
bool TGridViewColumnManager::TGVCColumn::GetValueAsBoolean(int ARecordIndex) const
{
    return NullOrBoolean(GetValueAsVariant(ARecordIndex));
}
QString TGridViewColumnManager::TGVCColumn::GetValueAsString(int ARecordIndex) const
{
    const Variant value = GetValueAsVariant(ARecordIndex);
    return value.IsEmptyOrNull() ? QString() : value.ToString();
}
int TGridViewColumnManager::TGVCColumn::RecordOf(const QModelIndex &ADataRow) const
{
    return View->ViewData()->RecordIndexOf(ADataRow);
}
Variant TGridViewColumnManager::TGVCColumn::GetValueAsVariant(const QModelIndex &ADataRow) const
{
    // A row without a record, such as a group row, has a negative record index. It must be caught
    // here, before the index reaches the data controller; the typed getters for data rows all pass
    // through this check.
    const int record = RecordOf(ADataRow);
    return record < 0 ? Variant::Null() : GetValueAsVariant(record);
}
qint32 TGridViewColumnManager::TGVCColumn::GetValueAsInt32(const QModelIndex &ADataRow) const
{
    return qint32(NullOrInt64(GetValueAsVariant(ADataRow)));
}
qint64 TGridViewColumnManager::TGVCColumn::GetValueAsInt64(const QModelIndex &ADataRow) const
{
    return NullOrInt64(GetValueAsVariant(ADataRow));
}
TDateTime TGridViewColumnManager::TGVCColumn::GetValueAsDateTime(const QModelIndex &ADataRow) const
{
    return NullOrDateTime(GetValueAsVariant(ADataRow));
}
TDateTime TGridViewColumnManager::TGVCColumn::GetValueAsDate(const QModelIndex &ADataRow) const
{
    return std::floor(GetValueAsDateTime(ADataRow));
}
Currency TGridViewColumnManager::TGVCColumn::GetValueAsCurrency(const QModelIndex &ADataRow) const
{
    return NullOrZeroCurrency(GetValueAsVariant(ADataRow));
}
bool TGridViewColumnManager::TGVCColumn::GetValueAsBoolean(const QModelIndex &ADataRow) const
{
    return NullOrBoolean(GetValueAsVariant(ADataRow));
}
QString TGridViewColumnManager::TGVCColumn::GetValueAsString(const QModelIndex &ADataRow) const
{
    const Variant value = GetValueAsVariant(ADataRow);
    return value.IsEmptyOrNull() ? QString() : value.ToString();
}

// ---- Manager ------------------------------------------------------------------------------------

TGridViewColumnManager::TGridViewColumnManager(TGridTableView *AGridTableView, int AEstimatedColumnCount,
    TGridViewColumnScreenTipManager *AGridViewColumnScreenTipManager,
    TGridViewColumnBehaviorManager *AColumnBehaviorManager)
    : FGridTableView(AGridTableView),
      FColumnBehaviorManager(AColumnBehaviorManager),
      FGridViewColumnScreenTipManager(AGridViewColumnScreenTipManager)
{
    // The estimate only reserves memory. A negative one counts as 0, and a wrong one does no harm
    // beyond a reallocation.
    FColumns.reserve(size_t(std::max(0, AEstimatedColumnCount)));
    FIndex.reserve(std::max(0, AEstimatedColumnCount));
    LiveColumnManagers().insert(this);
}

TGridViewColumnManager::~TGridViewColumnManager()
{
    // Must happen before the object goes away, because RefreshPendingCellsOfAll calls into
    // whatever this set contains.
    LiveColumnManagers().remove(this);
}

TGridViewColumnManager::PGVCColumn TGridViewColumnManager::Find(const QString &AColumnName) const
{
    // The lookup is case-sensitive, and an unknown name gives nullptr. The pointer found belongs
    // to FColumns.
    return FIndex.value(AColumnName, nullptr);
}

PGVCColumn TGridViewColumnManager::CreateColumn(
    const QString &AColumnName, int ADefaultVisibility, TGridCellHintEvent ACellHintEvent)
{
    // The catalogue is asked before the grid is touched, so an unknown name raises with nothing to
    // undo.
    PGridViewColumnBehavior behavior = FColumnBehaviorManager->GetColumnBehavior(AColumnName);
    if (!behavior)
        throw Exception(QStringLiteral("Column name ") + Quoted(AColumnName)
            + QStringLiteral(" not found in ColumnBehaviorManager"));
    return AddColumnByVisibility(behavior, ADefaultVisibility, std::move(ACellHintEvent));
}

PGVCColumn TGridViewColumnManager::AddColumnByVisibility(
    PGridViewColumnBehavior ABehavior, int ADefaultVisibility, TGridCellHintEvent ACellHintEvent)
{
    return AddColumn(ABehavior, GridViewColumnDefaults(ADefaultVisibility), std::move(ACellHintEvent));
}

PGVCColumn TGridViewColumnManager::AddColumn(
    PGridViewColumnBehavior ABehavior, const TGridViewColumnDefaults &ADefaults, TGridCellHintEvent ACellHintEvent)
{
    PGVCColumn entry = Find(ABehavior->ColumnName);
    if (entry) {
        // Behaviours are compared by address, so an equal copy from another catalogue also counts
        // as different. The check comes before any change to the existing column.
        if (entry->Behavior != ABehavior)
            throw Exception(QStringLiteral("The new column ") + Quoted(ABehavior->ColumnName)
                + QStringLiteral(" has a different behavior than the old column"));
    } else {
        TGridColumn *column = FGridTableView->CreateColumn(ABehavior->ColumnName);
        // The entry is registered in FColumns and FIndex only after the behaviour was applied. On
        // failure, therefore, only the screen tip and the grid column need removing, the tip first
        // because it is looked up by the column pointer.
        try {
            ABehavior->SetGridColumnBehavior(FGridViewColumnScreenTipManager, *column, true);
        } catch (...) {
            if (FGridViewColumnScreenTipManager)
                FGridViewColumnScreenTipManager->DeleteColumn(column);
            FGridTableView->DeleteColumn(column);
            throw;
        }
        // Each entry is allocated separately, so its address stays the same when the vector grows
        // or is reordered. FIndex, the pending cells and the callers all hold that raw pointer.
        auto record = std::make_unique<TGVCColumn>();
        record->GridColumn = column;
        record->Behavior = ABehavior;
        record->View = FGridTableView;
        entry = record.get();
        FColumns.push_back(std::move(record));
        FIndex.insert(ABehavior->ColumnName, entry);
    }
    // From here on new and reused columns are treated alike: adding an existing column again
    // resets its visibility and replaces its hint handler, but leaves its place in the manager's
    // order.
    entry->GridColumn->Visible = ADefaults.Visible;
    entry->GridColumn->VisibleForCustomization = ADefaults.VisibleForCustomization;
    FGridTableView->SetOnGetCellHint(entry->GridColumn, std::move(ACellHintEvent));
    entry->Defaults = ADefaults;
    FGridTableView->NotifyColumnsChanged();
    return entry;
}

TGridColumn *TGridViewColumnManager::GetColumn(const QString &AColumnName) const
{
    if (PGVCColumn entry = Find(AColumnName))
        return entry->GridColumn;
    throw ColumnNotFound(AColumnName);
}

int TGridViewColumnManager::GetColumnIndex(const QString &AColumnName) const
{
    PGVCColumn entry = Find(AColumnName);
    return entry ? FGridTableView->IndexOf(entry->GridColumn) : -1;
}

bool TGridViewColumnManager::HasColumn(const QString &AColumnName) const
{
    return Find(AColumnName) != nullptr;
}

PGVCColumn TGridViewColumnManager::GetColumnBehavior(const QString &AColumnName, bool ARaiseExceptionIfNotFound) const
{
    PGVCColumn entry = Find(AColumnName);
    if (!entry && ARaiseExceptionIfNotFound)
        throw ColumnNotFound(AColumnName);
    return entry;
}

bool TGridViewColumnManager::DeleteColumn(const QString &AColumnName)
{
    PGVCColumn entry = Find(AColumnName);
    if (!entry)
        return false;
    // Copied first because erasing the entry from FColumns destroys it, and the grid column is
    // still needed for the cleanup below.
    TGridColumn *column = entry->GridColumn;
    FIndex.remove(AColumnName);
    FColumns.erase(std::find_if(FColumns.begin(), FColumns.end(), [entry](const auto &c) { return c.get() == entry; }));
    // Without this the check column pointer would dangle and the next MoveCheckedColumnFirst would
    // use it. Pending cells of the column may remain queued; RefreshPendingCells drops them by
    // address.
    if (FCheckedColumn == column)
        FCheckedColumn = nullptr;
    if (FGridViewColumnScreenTipManager)
        FGridViewColumnScreenTipManager->DeleteColumn(column);
    FGridTableView->DeleteColumn(column);
    return true;
}

void TGridViewColumnManager::ChangeColumnIndex(const QString &AColumnName, int ANewIndex)
{
    PGVCColumn entry = Find(AColumnName);
    if (!entry)
        return;
    auto it = std::find_if(FColumns.begin(), FColumns.end(), [entry](const auto &c) { return c.get() == entry; });
    // Ownership is taken out before the erase, which would otherwise destroy the column. The new
    // index counts positions after the removal: with A B C D, moving A to 2 gives B C A D, and an
    // index of 9 is clamped to 3, the end. The display order does not change until
    // DoSetDefaultGridColumns runs.
    std::unique_ptr<TGVCColumn> owned = std::move(*it);
    FColumns.erase(it);
    const int index = std::clamp(ANewIndex, 0, int(FColumns.size()));
    FColumns.insert(FColumns.begin() + index, std::move(owned));
}

void TGridViewColumnManager::SetCheckedColumn(TGridColumn *ACheckedColumn)
{
    if (!ACheckedColumn)
        return;
    FCheckedColumn = ACheckedColumn;
    MoveCheckedColumnFirst();
}

void TGridViewColumnManager::MoveCheckedColumnFirst()
{
    // An index of 0 needs no move, and a negative index means there is nothing to move.
    if (FCheckedColumn && FGridTableView->IndexOf(FCheckedColumn) > 0)
        FGridTableView->SetColumnIndex(FCheckedColumn, 0);
}

void TGridViewColumnManager::UpdateRecord(
    int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames)
{
    TGridDataController *controller = FGridTableView->DataController();
    std::vector<TPendingCell> pending;
    const auto write = [&](TGVCColumn &AColumn) {
        // Returns before any write, so the cell keeps the value it already has.
        if (AColumn.Behavior->ReadOnly)
            return;
        Variant value;
        try {
            // The counter is read anew for each cell, so a fallback is charged to the column whose
            // routine raised it and not to its neighbours.
            const quint64 fallbacks = ColumnValues::PendingFallbackCount();
            value = AColumn.Behavior->ValueOf(ASQL_Fields);
            if (AColumn.Behavior->ValueConvertor && ColumnValues::PendingFallbackCount() != fallbacks) {
                // Rare: run the routine once more to learn the fields it reads, and keep them.
                const TKeepingRow keeping(ASQL_Fields);
                // The result is dropped on purpose: this run only fills the keeping row, and the
                // cell shows the value of the first run. Should it raise, the cell is not queued
                // and shows empty.
                AColumn.Behavior->ValueOf(keeping);
                pending.push_back({ARecordIndex, &AColumn, keeping.Kept(), 0});
            }
        } catch (const std::exception &e) {
            // One failing cell shows empty; the rest of the row and the list go on.
            if (!FLoggedFailures.contains(AColumn.Behavior->ColumnName)) {
                FLoggedFailures.insert(AColumn.Behavior->ColumnName);
                const Exception *own = dynamic_cast<const Exception *>(&e);
                qCWarning(lcGrids).noquote()
                    << QStringLiteral("The value of column %1 failed: %2")
                           .arg(AColumn.Behavior->ColumnName, own ? own->Message() : QString::fromLocal8Bit(e.what()));
            }
            value = Variant::Null();
        }
        controller->SetValue(ARecordIndex, AColumn.GridColumn->ItemIndex, std::move(value));
    };
    if (!AColumnNames.isEmpty()) {
        for (const QString &name : AColumnNames)
            if (PGVCColumn entry = Find(name))
                write(*entry);
    } else {
        for (const auto &entry : FColumns)
            write(*entry);
    }
    if (pending.empty())
        return;
    // Taken after the whole write loop, because the hash covers the other columns too and would
    // not match later if some of them still held their old values.
    const size_t fingerprint = RecordFingerprint(ARecordIndex);
    for (TPendingCell &cell : pending) {
        cell.RecordFingerprint = fingerprint;
        FPendingCells.push_back(std::move(cell));
    }
}

// Chains type and text of each managed column's value, in the manager's order. The type is
// included so that Null differs from an empty text and the number 1 from the text "1".
size_t TGridViewColumnManager::RecordFingerprint(int ARecordIndex) const
{
    const TGridDataController *controller = FGridTableView->DataController();
    size_t seed = 0;
    for (const auto &entry : FColumns) {
        const Variant &value = controller->GetValue(ARecordIndex, entry->GridColumn->ItemIndex);
        seed = qHashMulti(seed, value.VarType());
        if (value.IsEmptyOrNull())
            continue;
        try {
            seed = qHashMulti(seed, value.ToString());
        } catch (const Exception &) {
            // a value without a text form counts by its type alone
        }
    }
    return seed;
}

void TGridViewColumnManager::RefreshPendingCells()
{
    if (FPendingCells.empty())
        return;
    // The queue is emptied before the loop because UpdateRecord appends to it: a cell whose data
    // is still not ready is queued again for the next refresh, without disturbing this iteration.
    std::vector<TPendingCell> cells = std::exchange(FPendingCells, {});
    TGridDataController *controller = FGridTableView->DataController();
    controller->BeginUpdate();
    for (const TPendingCell &cell : cells) {
        // A record deleted or changed since keeps what it shows: its own update brought its values.
        if (cell.RecordIndex >= controller->RecordCount()
            || RecordFingerprint(cell.RecordIndex) != cell.RecordFingerprint)
            continue;
        // The column may have been deleted since it was queued, so its pointer is only compared
        // here and not followed until it is found among the living entries.
        const bool stillPresent = std::any_of(
            FColumns.begin(), FColumns.end(), [&cell](const auto &AEntry) { return AEntry.get() == cell.Column; });
        if (stillPresent)
            UpdateRecord(cell.RecordIndex, TGridViewColumnValuesRow(cell.Fields), {cell.Column->Behavior->ColumnName});
    }
    controller->EndUpdate();
}

void TGridViewColumnManager::RefreshPendingCellsOfAll()
{
    // Works on a copy, since a refresh may create or destroy managers and so change the live set
    // during the loop. The test against the live set comes before each call, because a manager in
    // the copy may be gone by then.
    const QSet<TGridViewColumnManager *> managers = LiveColumnManagers();
    for (TGridViewColumnManager *manager : managers)
        if (LiveColumnManagers().contains(manager))
            manager->RefreshPendingCells();
}

void TGridViewColumnManager::DoSetDefaultGridColumns(QObject *)
{
    MoveCheckedColumnFirst();
    TGridDataController *controller = FGridTableView->DataController();
    controller->BeginFullUpdate();
    FGridTableView->BeginUpdate();
    // The check column holds position 0, so the managed columns start at 1: three of them go to 1,
    // 2 and 3, or to 0, 1 and 2 without a check column. Widths, sorting and grouping are not
    // reset.
    const int offset = FCheckedColumn ? 1 : 0;
    for (size_t i = 0; i < FColumns.size(); ++i) {
        TGridColumn *column = FColumns[i]->GridColumn;
        column->Visible = FColumns[i]->Defaults.Visible;
        column->VisibleForCustomization = FColumns[i]->Defaults.VisibleForCustomization;
        FGridTableView->SetColumnIndex(column, int(i) + offset);
    }
    FGridTableView->NotifyColumnsChanged();
    FGridTableView->EndUpdate();
    controller->EndFullUpdate();
}

void TGridViewColumnManager::DoAddLikeFilterColumns(const std::function<void(TGridColumn *AColumn)> &AHandler) const
{
    for (const auto &entry : FColumns)
        if (entry->Behavior->Searchable)
            AHandler(entry->GridColumn);
}

int TGridViewColumnManager::DoCompare(const Variant &AValue1, const Variant &AValue2) const
{
    return CompareGridValues(AValue1, AValue2);
}

void TGridViewColumnManager::SaveLayoutToStream(QIODevice &AStream) const
{
    StreamWriteLE<qint32>(AStream, 2);
    StreamWriteLE<qint32>(AStream, FGridTableView->GroupedColumnCount());
    StreamWriteLE<qint32>(AStream, qint32(FColumns.size()));
    for (const auto &entry : FColumns) {
        TGridColumnLayout layout;
        layout.CopyFrom(*FGridTableView, *entry->GridColumn);
        layout.SaveTo(AStream);
    }
    // The filter comes last and has no length in front, because the reader takes all remaining
    // bytes as the filter. Nothing may be written to the stream after it.
    FGridTableView->Filter().SaveToStream(AStream);
}

void TGridViewColumnManager::LoadLayoutFromStream(QIODevice &AStream, bool AIsReport, const QString &)
{
    const qint32 version = StreamReadLE<qint32>(AStream);
    if (version != 1 && version != 2) {
        // The grid's older stored views name their columns by number; their reader is not available
        // here, so such a view leaves the grid unchanged.
        return;
    }
    StreamReadLE<qint32>(AStream); // grouping count, recomputed from the records
    const qint32 count = StreamReadLE<qint32>(AStream);
    if (count < 0)
        throw EStreamError(QStringLiteral("Stream read error"));
    std::vector<TGridColumnLayout> layouts;
    // The count comes from the stream and is not used to reserve memory, so a damaged, huge count
    // ends in a short-read error instead of a huge allocation.
    for (qint32 i = 0; i < count; ++i) {
        TGridColumnLayout layout;
        layout.LoadFrom(AStream);
        layouts.push_back(std::move(layout));
    }
    // The whole stream is read before anything changes, so a damaged filter leaves the grid as it was.
    const bool readFilter = (version >= 2 || AIsReport) && AStream.bytesAvailable() > 0;
    QByteArray filter;
    if (readFilter)
        filter = AStream.readAll();
    FGridTableView->BeginUpdate();
    try {
        // The filter goes before the columns, so an error in it skips ApplyColumnLayouts. Names
        // that are no longer managed resolve to nullptr. When the stream holds no filter bytes,
        // the present filter stays.
        if (readFilter) {
            QBuffer buffer(&filter);
            buffer.open(QIODevice::ReadOnly);
            FGridTableView->Filter().LoadFromStream(
                buffer, [this](const QString &AName) { return HasColumn(AName) ? GetColumn(AName) : nullptr; });
        }
        // Both this call and the filter run inside the outer update begun above; the handler ends
        // that update before passing the error on, or the view would stay locked.
        ApplyColumnLayouts(layouts);
    } catch (...) {
        FGridTableView->EndUpdate();
        throw;
    }
    FGridTableView->EndUpdate();
}

void TGridViewColumnManager::ApplyColumnLayouts(const std::vector<TGridColumnLayout> &ALayouts)
{
    const int n = int(ALayouts.size());
    FGridTableView->BeginUpdate();
    // Placement order: stored positions 0..n-1, then the positions above, each with ties in stream order.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    // With four records whose stored indexes are 7, -1, 0 and 0, the order is the third, the
    // fourth, the second, then the first. The loop below skips the -1 and places the others at 0,
    // 1 and 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const qint32 ia = ALayouts[size_t(a)].Index;
        const qint32 ib = ALayouts[size_t(b)].Index;
        const bool lowA = ia >= 0 && ia < n;
        const bool lowB = ib >= 0 && ib < n;
        if (lowA != lowB)
            return lowA;
        return ia < ib;
    });
    int position = 0;
    for (int i : order) {
        const TGridColumnLayout &layout = ALayouts[size_t(i)];
        if (layout.Index < 0)
            continue;
        if (layout.Name.isEmpty() || !HasColumn(layout.Name))
            continue;
        // The position advances only when a column is really placed, so skipped records leave no
        // gaps.
        FGridTableView->SetColumnIndex(GetColumn(layout.Name), position++);
    }
    // A separate pass, so that records skipped for a negative index still get their settings
    // applied. When a name occurs twice, the later record wins.
    for (const TGridColumnLayout &layout : ALayouts)
        if (PGVCColumn entry = Find(layout.Name))
            layout.CopyTo(*entry->GridColumn);
    // A stored layout may mark a system column as visible, for example if it was saved when the
    // column had other defaults. The current defaults win over the stream.
    for (const auto &entry : FColumns)
        if (entry->GridColumn->Visible && !entry->GridColumn->VisibleForCustomization)
            entry->GridColumn->Visible = false;
    // The placement above counts from 0 and pushes the check column to the right, so it has to be
    // moved back afterwards.
    MoveCheckedColumnFirst();
    FGridTableView->NotifyColumnsChanged(true);
    FGridTableView->EndUpdate();
}

} // namespace bcv
