// The columns of one grid that are made from column behaviours: their defaults, filling a record from
// a row, lookups by name, and the grid's layout stream (columns, grouping, sorting, widths, filter).
#pragma once

#include "gui/ClassGridViewColumnBehaviorManager.h"

#include <QHash>
#include <QIODevice>
#include <QModelIndex>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TGridTableView;
class TGridViewColumnScreenTipManager;

/// How a column starts: visible and offered, hidden and offered, or hidden and never offered.
enum TGridViewColumnVisibility : quint8 { gvcvVisible = 0, gvcvHidden = 1, gvcvSystem = 2 };

/// A column's defaults: visibility, whether the column chooser offers it, fixed position (-1 none).
struct TGridViewColumnDefaults {
    bool Visible = true;
    bool VisibleForCustomization = true;
    qint32 AdjustedColumnIndex = -1;
};

/// The defaults of a visibility; raises "Invalid visibility value in TGridViewColumnManager.VR" for
/// any other value.
TGridViewColumnDefaults GridViewColumnDefaults(int AVisibility);

/// The hint of a cell: the record and the column.
using TGridCellHintEvent = std::function<QString(int ARecordIndex, const TGridColumn *AColumn)>;

/// One column record of the layout stream.
struct TGridColumnLayout {
    QString Name;
    qint32 Index = 0;
    qint32 GroupIndex = -1;
    qint32 SortIndex = -1;
    qint32 Width = 0;
    bool Visible = true;
    qint32 SortOrder = 0;

    void CopyFrom(const TGridTableView &AView, const TGridColumn &AColumn);
    /// Grouping level, sort priority, width, visibility and sort order, in this order.
    void CopyTo(TGridColumn &AColumn) const;
    void SaveTo(QIODevice &AStream) const;
    /// Raises EStreamError for a short stream or a damaged text.
    void LoadFrom(QIODevice &AStream);
};

/// The managed columns of one table view, in the manager's order (insertion order unless moved by
/// ChangeColumnIndex). Main thread; the table view, the behaviour catalogue and the screen-tip
/// manager are borrowed; the grid columns belong to the table view.
class TGridViewColumnManager
{
public:
    /// One managed column. Owned by its manager; pointers stay valid until the column is deleted.
    struct TGVCColumn {
        TGridColumn *GridColumn = nullptr;
        PGridViewColumnBehavior Behavior = nullptr;
        TGridViewColumnDefaults Defaults;
        TGridTableView *View = nullptr;

        /// The value of a record; Null gives 0, False or "" in the typed getters.
        Variant GetValueAsVariant(int ARecordIndex) const;
        qint32 GetValueAsInt32(int ARecordIndex) const;
        qint64 GetValueAsInt64(int ARecordIndex) const;
        TDateTime GetValueAsDateTime(int ARecordIndex) const;
        /// The day without the time.
        TDateTime GetValueAsDate(int ARecordIndex) const;
        /// Raises "Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=<n>" for a
        /// value that is neither currency, double nor equal to 0.
        Currency GetValueAsCurrency(int ARecordIndex) const;
        /// True for any non-Null value not equal to False.
        bool GetValueAsBoolean(int ARecordIndex) const;
        QString GetValueAsString(int ARecordIndex) const;
        /// The same for a data row of the view (a group row reads as Null).
        Variant GetValueAsVariant(const QModelIndex &ADataRow) const;
        qint32 GetValueAsInt32(const QModelIndex &ADataRow) const;
        qint64 GetValueAsInt64(const QModelIndex &ADataRow) const;
        TDateTime GetValueAsDateTime(const QModelIndex &ADataRow) const;
        TDateTime GetValueAsDate(const QModelIndex &ADataRow) const;
        Currency GetValueAsCurrency(const QModelIndex &ADataRow) const;
        bool GetValueAsBoolean(const QModelIndex &ADataRow) const;
        QString GetValueAsString(const QModelIndex &ADataRow) const;

    private:
        int RecordOf(const QModelIndex &ADataRow) const;
    };
    using PGVCColumn = TGVCColumn *;

    TGridViewColumnManager(TGridTableView *AGridTableView, int AEstimatedColumnCount,
        TGridViewColumnScreenTipManager *AGridViewColumnScreenTipManager,
        TGridViewColumnBehaviorManager *AColumnBehaviorManager);
    ~TGridViewColumnManager();
    TGridViewColumnManager(const TGridViewColumnManager &) = delete;
    TGridViewColumnManager &operator=(const TGridViewColumnManager &) = delete;

    TGridViewColumnBehaviorManager *ColumnBehaviorManager() const { return FColumnBehaviorManager; }

    /// The column of a catalogued behaviour; raises "Column name "<name>" not found in
    /// ColumnBehaviorManager" for a name the catalogue lacks.
    PGVCColumn CreateColumn(const QString &AColumnName, int ADefaultVisibility, TGridCellHintEvent ACellHintEvent);
    /// Adds (or reuses) the behaviour's column and applies the defaults; raises "The new column
    /// "<name>" has a different behavior than the old column" for a managed name with another
    /// behaviour. A column whose behaviour cannot be applied is removed again and the error passes on.
    PGVCColumn AddColumn(
        PGridViewColumnBehavior ABehavior, const TGridViewColumnDefaults &ADefaults, TGridCellHintEvent ACellHintEvent);
    PGVCColumn AddColumnByVisibility(
        PGridViewColumnBehavior ABehavior, int ADefaultVisibility, TGridCellHintEvent ACellHintEvent);

    /// Raises "Column not found: "<name>"" for a name that is not managed.
    TGridColumn *GetColumn(const QString &AColumnName) const;
    /// The display position; -1 for a name that is not managed.
    int GetColumnIndex(const QString &AColumnName) const;
    bool HasColumn(const QString &AColumnName) const;
    /// The record, or nullptr (or the "Column not found" error when asked to raise).
    PGVCColumn GetColumnBehavior(const QString &AColumnName, bool ARaiseExceptionIfNotFound = true) const;
    /// Removes the entry and frees the grid column; false for a name that is not managed.
    bool DeleteColumn(const QString &AColumnName);
    /// Moves the entry to a position of the manager's order (clamped); nothing for an unknown name.
    void ChangeColumnIndex(const QString &AColumnName, int ANewIndex);
    /// The check column, kept at display position 0; nullptr is ignored.
    void SetCheckedColumn(TGridColumn *ACheckedColumn);
    TGridColumn *CheckedColumn() const { return FCheckedColumn; }
    /// The columns in the manager's order.
    const std::vector<std::unique_ptr<TGVCColumn>> &Columns() const { return FColumns; }

    /// Writes the values of the named columns (every column without names) from the row into the
    /// record; read-only behaviours and unknown names are skipped. A value routine that raises leaves
    /// its cell empty; the first failure of each column is logged.
    /// A cell whose routine showed its fallback because data was not ready (the value context's
    /// PendingFallbackCount moved) keeps the fields the routine read, for RefreshPendingCells.
    void UpdateRecord(int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames = {});
    /// Computes again every cell that showed a fallback, from the fields it read then, when its
    /// record still holds the values it held after that update (otherwise the cell is left). Main thread.
    void RefreshPendingCells();
    /// RefreshPendingCells of every column manager alive. Main thread.
    static void RefreshPendingCellsOfAll();

    /// Default visibility and order of every column, the check column first.
    void DoSetDefaultGridColumns(QObject *ASender);
    /// Calls the handler with the column of every searchable behaviour, in the manager's order.
    void DoAddLikeFilterColumns(const std::function<void(TGridColumn *AColumn)> &AHandler) const;
    /// The default comparison of two values.
    int DoCompare(const Variant &AValue1, const Variant &AValue2) const;

    /// Version 2: grouping count, the managed columns' records in the manager's order, the filter.
    void SaveLayoutToStream(QIODevice &AStream) const;
    /// Applies a version 1 or 2 stream (a report also reads a version 1 filter); a stream in the
    /// grid's older numbered form is left unconverted and changes nothing. Raises EStreamError for a
    /// short or damaged version 1 or 2 stream.
    void LoadLayoutFromStream(QIODevice &AStream, bool AIsReport, const QString &AReportFormName);
    /// Places the records (stream positions first, ties in stream order, then unnamed columns in
    /// their order) and applies their settings; system columns stay hidden.
    void ApplyColumnLayouts(const std::vector<TGridColumnLayout> &ALayouts);

    TGridTableView *GridTableView() const { return FGridTableView; }

private:
    PGVCColumn Find(const QString &AColumnName) const;
    void MoveCheckedColumnFirst();
    /// A hash of the record's values of the managed columns.
    size_t RecordFingerprint(int ARecordIndex) const;

    std::vector<std::unique_ptr<TGVCColumn>> FColumns;
    QHash<QString, TGVCColumn *> FIndex;
    TGridTableView *FGridTableView;
    TGridViewColumnBehaviorManager *FColumnBehaviorManager;
    TGridViewColumnScreenTipManager *FGridViewColumnScreenTipManager;
    TGridColumn *FCheckedColumn = nullptr;
    QSet<QString> FLoggedFailures;
    struct TPendingCell {
        int RecordIndex;
        TGVCColumn *Column;
        QHash<QString, Variant> Fields; ///< the raw values the routine read
        size_t RecordFingerprint; ///< of the record after the update, to tell it is still the same
    };
    std::vector<TPendingCell> FPendingCells;
};

using PGVCColumn = TGridViewColumnManager::PGVCColumn;

} // namespace bcv
