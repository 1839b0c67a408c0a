// The records of a grid: every record holds its cell values, set once when a record arrives or
// changes. A text value shown as it is needs no second copy; any other cell's text is made from its
// value the first time it is asked for and kept until the value or the column's display settings
// change.
#pragma once

#include "foundation/core/Variant.h"
#include "platform/widgets/GridColumn.h"

#include <QObject>
#include <QString>
#include <functional>
#include <unordered_map>
#include <vector>

namespace bcv {

class TGridTableView;

/// Records addressed by record index (stable until a record before it is deleted) and column item
/// index. Changes between BeginUpdate and the outermost EndUpdate reach the view as one block: one
/// row insertion, one set of cell changes or one reset. Main thread; owned by its table view.
class TGridDataController : public QObject
{
    Q_OBJECT

public:
    /// Orders two values of a column; returns <0, 0 or >0.
    using TCompareHandler = std::function<int(const TGridColumn *AColumn, const Variant &A, const Variant &B)>;

    /// What changed since the view last took the changes.
    struct TChanges {
        bool Structure = false; ///< records deleted or emptied: the view is rebuilt
        int FirstAppended = -1; ///< first record appended, -1 none
        std::vector<int> ChangedRecords; ///< earlier records whose values changed, each once
        std::vector<bool> ChangedItems; ///< by item index: a value of that column changed
        bool Any() const { return Structure || FirstAppended >= 0 || !ChangedRecords.empty(); }
    };

    explicit TGridDataController(TGridTableView *AView);
    ~TGridDataController() override;

    int RecordCount() const { return FRecordCount; }
    /// A new empty record at the end; returns its index.
    int AppendRecord();
    /// Removes a record; the indexes behind it move down by one. Nothing for an index out of range.
    void DeleteRecord(int ARecordIndex);
    /// Empties the controller (0) or appends empty records up to the count.
    void SetRecordCount(int ACount);

    /// The value, or Empty for a record or item out of range.
    const Variant &GetValue(int ARecordIndex, int AItemIndex) const;
    /// The text the cell shows (GridDisplayText of its value): a text value shown unchanged is its
    /// value's own (shared) string, any other text is made on first request and kept. Drawing,
    /// searching, filtering, best fit, export and group captions all read it here. Empty for a record
    /// or item out of range or an item without column.
    QString GetDisplayText(int ARecordIndex, int AItemIndex) const;
    /// Stores the value and drops its text. Nothing for a record out of range or an item without
    /// column.
    void SetValue(int ARecordIndex, int AItemIndex, const Variant &AValue);
    void SetValue(int ARecordIndex, int AItemIndex, Variant &&AValue);
    /// Drops the kept texts of every column whose display settings (value type, editor kind,
    /// display format, image combo items) changed since the last call; the view calls it whenever
    /// column fields were changed directly. True when texts of existing records changed.
    bool SyncTextSettings();

    void BeginUpdate();
    void EndUpdate();
    /// The same bracket; kept apart for callers that mean a rebuild of the view.
    void BeginFullUpdate() { BeginUpdate(); }
    void EndFullUpdate() { EndUpdate(); }
    bool IsLocked() const { return FLockCount > 0; }

    TGridDataControllerOptions Options() const { return FOptions; }
    void SetOptions(TGridDataControllerOptions AOptions)
    {
        FOptions = AOptions;
        ++FValueVersion;
    }
    void SetOnCompare(TCompareHandler AHandler);
    const TCompareHandler &OnCompare() const { return FOnCompare; }
    /// Compares through the compare handler, else CompareGridValues.
    int CompareValues(const TGridColumn *AColumn, const Variant &A, const Variant &B) const;

    /// Changes whenever a value, a record, the compare handler, the options or a column's display
    /// settings change: an order computed at one version holds while the version is the same.
    quint64 ValueVersion() const { return FValueVersion; }

    /// Hands the pending changes over and forgets them.
    TChanges TakeChanges();
    /// Marks the whole view for a rebuild at the next notification (filter, grouping, sorting).
    void InvalidateView();

signals:
    /// After the outermost EndUpdate that changed something, or after a change outside an update.
    void Changed();

private:
    /// What a column's texts are made from.
    struct TTextSettings {
        TGridValueType ValueType = TGridValueType::None;
        TGridEditorKind Kind = TGridEditorKind::Text;
        QString DisplayFormat;
        QVector<TImageComboItem> Items;
        bool Known = false; ///< set by the first SyncTextSettings that saw the column
        bool Matches(const TGridColumn &AColumn) const;
    };
    void Notify();
    /// Widens every record to the view's item count.
    void EnsureStride();
    Variant &Cell(int ARecordIndex, int AItemIndex)
    {
        return FBlocks[size_t(ARecordIndex) / BlockRecords]
                      [(size_t(ARecordIndex) % BlockRecords) * size_t(FStride) + size_t(AItemIndex)];
    }
    const Variant &Cell(int ARecordIndex, int AItemIndex) const
    {
        return const_cast<TGridDataController *>(this)->Cell(ARecordIndex, AItemIndex);
    }
    quint64 CellKey(int ARecordIndex, int AItemIndex) const
    {
        return quint64(ARecordIndex) * quint64(FStride) + quint64(AItemIndex);
    }
    template<class TValue> void StoreValue(int ARecordIndex, int AItemIndex, TValue &&AValue);
    /// Resizes the blocks to the record count; new cells are Empty.
    void ResizeBlocks(int ACount);

    static constexpr size_t BlockRecords = 1024;
    TGridTableView *FView;
    // The cells in blocks of BlockRecords records, record after record, FStride cells per record.
    // A growing grid never moves the records it has, and wastes at most one block; the first block
    // grows with the records, so a small grid stays small. Emptying keeps the blocks' capacity.
    std::vector<std::vector<Variant>> FBlocks;
    // Texts made from values, by CellKey; a text value shown unchanged is never kept here.
    mutable std::unordered_map<quint64, QString> FTexts;
    std::vector<TTextSettings> FTextSettings; ///< by item index, as of the last SyncTextSettings
    int FStride = 0;
    int FRecordCount = 0;
    quint64 FValueVersion = 0;
    TChanges FChanges;
    std::vector<char> FRecordChanged;
    int FLockCount = 0;
    TGridDataControllerOptions FOptions = 0;
    TCompareHandler FOnCompare;
};

} // namespace bcv
