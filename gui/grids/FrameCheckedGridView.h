// The grid frame with a check column for choosing several rows: the "Multiselect mode" command of
// its popup menu, a ribbon button or action of the owner window that mirrors it, select and unselect
// all, the checked rows kept across reloads, and the selection exported to and imported from the
// clipboard.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "gui/grids/FrameGridView.h"
#include "platform/widgets/BarManager.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace bcv {

class TAction;
class TBarButton;
class TBarLargeButton;
struct TGridColumn;

/// A grid frame whose rows can be checked. Checked mode is the visibility of the check column (a
/// Boolean column captioned "X", hidden at first). A record is checked when its check value is neither
/// Null nor False. Main thread; owned by its Qt parent; the mirrored ribbon button and action are
/// borrowed and get their handlers back when the frame goes first.
class TfraCheckedGridViewFrame : public TfraGridViewFrame
{
    Q_OBJECT

public:
    /// The record indexes that became checked, then those that became unchecked.
    using TCheckedEvent = std::function<void(const TStdUniqueIdList &AChecked, const TStdUniqueIdList &AUnchecked)>;
    using TValidator = std::function<bool(int ARecordIndex)>;

    explicit TfraCheckedGridViewFrame(QWidget *AOwner = nullptr);
    ~TfraCheckedGridViewFrame() override;

    void CreateColumnManager(TGridViewColumnBehaviorManager *AColumnBehaviorManager,
        TGridViewColumnGroupManager *AColumnGroupManager, int AEstimatedColumnCount) override;

    // ---- Mode ----------------------------------------------------------------------------------
    TGridColumn *GetCheckedColumn() const { return FColumnChecked; }
    int CheckedColumnIndex() const;
    bool CheckedMode() const;
    bool IsCheckedMode() const override { return CheckedMode(); }
    /// Shows or hides the check column. With AFireUAC, when the owner is ready and the filters are
    /// not loading, the mode-changed event fires and the controls are updated.
    void SetCheckedMode(bool AValue, bool AFireUAC);
    /// Mirrors the mode to a check button or action of the owner window: the mode takes its state and
    /// a click on it switches the mode.
    void SetCheckedModeButton(TBarLargeButton *AMultiCheckButton);
    void SetCheckedModeAction(TAction *AMultiCheckAction);
    void SetOnCheckedModeChanged(const TNotifyEvent &AHandler) { FOnCheckedModeChanged = AHandler; }
    void SetOnChecked(TCheckedEvent AHandler) { FOnChecked = std::move(AHandler); }

    /// The popup menu's items.
    TBarButton *CheckedModeBarButton() const { return barbCheckedMode; }
    TBarButton *CheckAllBarButton() const { return barbCheckAll; }
    TBarButton *UncheckAllBarButton() const { return barbUncheckAll; }
    TBarButton *ImportSelectionBarButton() const { return barbImportSelectionFromClipboard; }
    TBarButton *ExportSelectionBarButton() const { return barbExportSelectionToClipboard; }
    void SetPopupMenuItemImageIndexCheckedMode(int AValue);
    void SetPopupMenuItemCaptionCheckedMode(const QString &AValue);
    bool GetPopupMenuItemEnabledCheckedMode() const;
    /// Also the mirrored button and action.
    void SetPopupMenuItemEnabledCheckedMode(bool AValue);
    /// Also the mirrored button.
    void SetPopupMenuItemVisibleCheckedMode(TBarItemVisible AValue);

    // ---- Reading the selection -----------------------------------------------------------------
    /// Whether the record is checked (Null counts as unchecked).
    bool IsRecordChecked(int ARecordIndex) const;
    /// Out of checked mode 1 with a focused data row, else 0; 0 while the data is being updated.
    int GetCheckedCount() const;
    /// 0 out of checked mode and while the data is being updated.
    int GetUncheckedCount() const;
    /// Replaces the list's IDs: in checked mode those of the checked records in data order (no 0, no
    /// repeats), else the focused row's. Raise "Frame not initialized. Set the ColumnID property." without ID column.
    void GetCheckedIDs(QList<qint64> &AIDs) const;
    void GetCheckedIDs(TStdUniqueIdList &AIDs) const;
    std::unique_ptr<TStdUniqueIdList> GetCheckedIDs() const;
    /// The checked record indexes, or the focused one out of checked mode.
    std::unique_ptr<TStdUniqueIdList> GetCheckedIndexes() const;
    /// The checked records from the last to the first, or the focused one out of checked mode.
    void IterateChecked(const TCallbackGridViewFrameIterateData &ACallback);

    // ---- Changing the selection ----------------------------------------------------------------
    /// Sets AValue on every record the validator accepts.
    void Check(const TValidator &AValidator, bool AValue);
    /// The rows in view ("Select all", "Unselect all").
    void CheckAllInView(bool ACheck);
    /// Every record of the data.
    void CheckAllInData(bool ACheck);
    /// Checks exactly the records whose IDs are listed; nothing for an empty list or while loading.
    void SetCheckedIDs(const TStdUniqueIdList &AIDs);
    void AddCheckedID(qint64 AID);
    /// Unchecks the checked struck-out records and forgets their strike-out.
    void UncheckedAllStrikeOutRecords();
    /// Removes the checked rows from the grid (not from the database).
    void DeleteCheckedRows();

    // ---- Keeping the selection across loads ----------------------------------------------------
    void SetToBeCheckedIDs(const TStdUniqueIdList *AIDs);
    void SetToBeCheckedID(qint64 AID);
    bool HasToBeCheckedIDs() const;
    void BackupCheckedRows();
    void RestoreCheckedRows();
    void MakeFirstCheckedRecordFocusedAndVisible();

    // ---- Grid frame overrides ------------------------------------------------------------------
    void IterateData(bool ABeginEndUpdate, const TCallbackGridViewFrameIterateData &ACallback) override;
    void IterateView(bool ABeginEndUpdate, const TCallbackGridViewFrameIterateView &ACallback) override;
    int AppendRecord(qint64 ARecordID) override;
    void UpdateRecord(int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames,
        bool AUseBeginEndUpdate) override;
    void BeginLoadingFrame(bool AIsBatchLoading = false) override;
    void EndLoadingFrame(bool AIsBatchLoading = false) override;
    /// Keeps the check column's visibility.
    bool LoadGridLayout() override;
    bool SetDefaultGridColumns(bool AReset) override;
    /// Keeps the mode, also when the view cannot be applied.
    void RestoreView(QIODevice *AStream, int AVersion, const QString &ARestoreViewName) override;
    void BuildInfoPanelState(QString &AState) override;
    void BuildFormCaption(const QString &AEntityNameTemplate, bool AAskToSelectEntities, QString &AResult) override;
    bool UpdateAllControls() override;

    /// Toggles the focused row's check after the grid has finished its own handling of the click or
    /// key; nothing for a row with ID 0.
    void ToggleFocusedRecordCheck();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void barbCheckedModeClick(QObject *ASender);
    void barbExportSelectionToClipboardClick();
    void barbImportSelectionFromClipboardClick();
    /// The column to export or import: FColumnID alone, else the user's choice; null when cancelled.
    TGridColumn *ChooseSelectionColumn(const QString &ACaption, const QString &AHeader);
    void CheckRecord(qint64 AID, bool AWasChecked);
    void SetRecordChecked(int ARecordIndex, bool AValue);
    void NotifyChecked(const TStdUniqueIdList &AChecked, const TStdUniqueIdList &AUnchecked);
    void ViewChanged();

    TGridColumn *FColumnChecked;
    int FCheckedNestedLevel = 0;
    std::unique_ptr<TStdUniqueIdList> FCheckedIDs;
    TNotifyEvent FOnCheckedModeChanged;
    TCheckedEvent FOnChecked;
    QPointer<TAction> FMultiCheckAction;
    QPointer<TBarLargeButton> FMultiCheckButton;
    TBarButton *barbCheckedMode;
    TBarButton *barbCheckAll;
    TBarButton *barbUncheckAll;
    TBarButton *barbImportSelectionFromClipboard;
    TBarButton *barbExportSelectionToClipboard;
};

} // namespace bcv
