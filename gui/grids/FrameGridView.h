// The frame behind every list: a search box, an optional group-by box and one grid with its table
// view; columns from a column manager, data brackets that change the rows in one block, row
// operations by ID, grouping buttons, the information panel and the owner window's caption. Its
// owner fills the rows inside the brackets and when the frame asks it to reload.
#pragma once

#include "foundation/core/Variant.h"
#include "gui/VdcFraBase.h"
#include "gui/grids/ClassGridViewColumnManager.h"
#include "platform/widgets/Grid.h"

#include <QHash>
#include <QModelIndex>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QBuffer;
class QIODevice;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTimer;

namespace bcv {

class TAction;
class TBarButton;
class TBarItem;
class TBarManager;
class TBarMenuFilterView_ID;
class TBarMenuReportManager;
class TBarSubItem;
class TGridColumnFilterInfoList;
class TGridDataController;
class TGridFilterCriteria;
class TGridFilterCriteriaItemList;
class TGridGroupByBox;
class TGridTableView;
class TGridViewColumnGroupManager;
class TGridViewColumnScreenTipManager;
class TGridViewData;
class TGridViewRowPositionManager;
class TInfoPanel;
class TScreenTipRepositoryDataModule;
struct TInfoPanelState;

/// A grid frame. Main thread; owned by its Qt parent; owns its grid, table view, bar manager, report
/// manager and column manager; the behaviour and group catalogues and a given information panel are
/// borrowed. Owners keep every begin paired with its end, also on failure. Errors of owner handlers
/// pass to the caller of the operation that ran them.
class TfraGridViewFrame : public TfraBase
{
    Q_OBJECT

public:
    /// Refills the grid; the sender is the frame's Reload command, or none when code reloads.
    using TGridViewFrameReloadEventHandler = std::function<void(QObject *ASender)>;
    using TCallbackGridViewFrameIterateData
        = std::function<void(TGridDataController *ADataController, int ARecordIndex, bool &AStop)>;
    using TCallbackGridViewFrameIterateView = std::function<void(const QModelIndex &ADataRow, bool &AStop)>;
    /// Whether a record's ID is taken; may end the walk through AStop.
    using TCallbackGridViewFrameIterateFilter
        = std::function<bool(TGridDataController *ADataController, int ARecordIndex, bool &AStop)>;
    /// Offers the searchable columns to the frame's add-column callback.
    using TAddLikeFilterColumnsHandler = std::function<void(const std::function<void(TGridColumn *)> &AAddColumn)>;
    using TFrameEvent = std::function<void(TfraGridViewFrame *ASender)>;
    /// Description, entity name template, ask to select, other filters' description and count.
    using TInfoPanelUpdater = std::function<void(QString &ADescription, QString &AEntityNameTemplate,
        bool &AAskToSelectEntities, QString &ADescriptionOtherFilters, int &ACountOtherFilters)>;
    using TInfoPanelUpdater2 = std::function<void(QString &ADescription, QString &AEntityNameTemplate)>;
    using TInfoPanelUpdater4 = std::function<void(QString &ADescription, QString &AEntityNameTemplate,
        QString &ADescriptionOtherFilters, int &ACountOtherFilters)>;
    using TInfoPanelStateBuilder = std::function<TInfoPanelState()>;
    /// The caption of the owner window: loading flag, the caption text.
    using TFormCaptionBuilder = std::function<void(bool ALoading, QString &ACaption)>;

    explicit TfraGridViewFrame(QWidget *AOwner = nullptr);
    ~TfraGridViewFrame() override;

    // ---- Parts ---------------------------------------------------------------------------------
    TGrid *GetGrid() const { return grGrid; }
    TGridTableView *GetTableView() const { return grtvGridView; }
    TGridDataController *GetDataController() const;
    TGridViewData *GetViewData() const;
    TGridFilterCriteria *GetFilter() const;
    TBarMenuReportManager *GetBarReportManager() const { return FBarReportManager.get(); }
    TBarManager *BarManager() const { return bmGridView; }
    TBarSubItem *PopupMenu() const { return barpmGridView; }
    QLineEdit *SearchEdit() const { return edtText; }
    QPushButton *SearchButton() const { return btnSearch; }
    QPushButton *ClearButton() const { return btnClear; }
    QTimer *AutoSearchTimer() const { return tmrAutoSearch; }
    TGridViewColumnManager *ColumnManager() const { return FColumnManager.get(); }

    // ---- Columns -------------------------------------------------------------------------------
    /// Replaces the column manager and installs its default search, default-columns and compare
    /// handlers where the frame has none.
    virtual void CreateColumnManager(TGridViewColumnBehaviorManager *AColumnBehaviorManager,
        TGridViewColumnGroupManager *AColumnGroupManager, int AEstimatedColumnCount);
    /// Columns of a group; nothing without column or group manager.
    void CreateColumns(int AGroupCode);
    void AdjustColumns(int AGroupCode);
    /// Each raises "Column manager has not been initialized in TfraGridViewFrame.<method>" without a
    /// column manager, and the column manager's errors otherwise.
    TGridColumn *CreateColumn(const QString &AColumnName, int AVisibility);
    TGridColumn *GetColumn(const QString &AColumnName) const;
    bool HasColumn(const QString &AColumnName) const;
    PGVCColumn GetColumnBehavior(const QString &AColumnName) const;
    /// The frame's cell-hint handler, for columns added to its column manager from outside.
    TGridCellHintEvent CellHintEvent()
    {
        return [this](int ARecordIndex, const TGridColumn *AColumn) { return CellHint(ARecordIndex, AColumn); };
    }
    /// Columns made by hand (frames without column manager).
    TGridColumn *AddColumn(const QString &ACaption, int AWidth, bool AVisibleForCustomization, bool AVisible);
    TGridColumn *AddColumn(TGridValueType AValueTypeClass, const QString &ACaption, bool AVisibleForCustomization,
        bool AVisible, int AWidth);
    TGridColumn *AddColumn(const QString &ACaption, int AWidth, bool AVisibleForCustomization, bool AVisible,
        TScreenTipRepositoryDataModule *AScreenTipRepositoryDataModule);
    void SetColumnID(TGridColumn *AValue);
    TGridColumn *ColumnID() const { return FColumnID; }
    void SetGridPath(const QString &AGridPath);
    const QString &GridPath() const { return FGridPath; }

    // ---- Brackets ------------------------------------------------------------------------------
    void BeginLoadingFrame(bool AIsBatchLoading = false) override;
    void EndLoadingFrame(bool AIsBatchLoading = false) override;
    void BeginLockingFrame() override;
    void EndLockingFrame() override;
    void BeginBatchLoading() override;
    void EndBatchLoading() override;
    void BeginBatchUpdating() override;
    void EndBatchUpdating() override;
    /// The "please wait" overlay, counted.
    void ShowLockedStateImageText();
    void HideLockedStateImageText();

    // ---- Rows ----------------------------------------------------------------------------------
    virtual int AppendRecord(qint64 ARecordID);
    virtual int InsertRecord(const IGridViewColumnRow &ASQL_Fields, bool AUseBeginEndUpdate,
        const QStringList &AColumnNames, qint64 ARecordID);
    virtual void UpdateRecord(int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames,
        bool AUseBeginEndUpdate);
    virtual void DeleteRecord(int ARecordIndex, bool AUseBeginEndUpdate);
    virtual void DeleteAllRecords();
    virtual void FireChangedRecordCountEvent();
    virtual bool HasRecords() const;
    void DeleteRecordByID(bool ABeginEndUpdate, qint64 ARecordID);
    void DeleteCurrentRow();
    /// Records that pass the filter.
    int GetDataRowCount() const;
    bool HasFocusedDataRow() const;
    /// The focused data row; invalid for none or a group row.
    QModelIndex GetFocusedDataRow() const;
    /// Raises "Frame not initialized. Set property ColumnID." without an ID column.
    qint64 GetFocusedDataRowID() const;
    int GetFocusedDataRowIndex() const;
    void MakeFocusedRecordVisible();
    bool SetFocusedRecordID(qint64 ARecordID);
    void Unselect();
    /// Through the record index map while batch updating, else the first match; -1 when absent.
    /// Raises "Frame not initialized. Set property ColumnID." outside batch updating without ID column.
    int GetRecordIndexByID(qint64 ARecordID) const;
    /// Raise "Frame not initialized. Set the ColumnID property." without an ID column.
    void GetDataIDs(QList<qint64> &AIDs, const TCallbackGridViewFrameIterateFilter &AFilterFunc = {});
    QList<int> GetDataRowIndexes(const QList<qint64> &AIDs);
    void RebuildRecordIndexMap();
    virtual void IterateData(bool ABeginEndUpdate, const TCallbackGridViewFrameIterateData &ACallback);
    virtual void IterateView(bool ABeginEndUpdate, const TCallbackGridViewFrameIterateView &ACallback);

    // ---- Reload --------------------------------------------------------------------------------
    void SetOnReload(TGridViewFrameReloadEventHandler AHandler) { FOnReload = std::move(AHandler); }
    /// True while the reload handler runs.
    bool IsReloading() const { return FLoading; }
    /// Runs the reload handler now; while a locking is open, once when the outermost bracket closes;
    /// nothing while a reload runs or without a handler.
    void Reload() override;
    // ---- Layouts (per user, under the grid path, through the registered layout manager) -----------
    /// Applies the stored layout; true when one was applied (then widths count as fitted).
    virtual bool LoadGridLayout();
    /// Stores the layout: nothing without a grid path, nor for an empty grid unless forced. The search
    /// and grouping-button filters are left out of the stored filter and put back afterwards.
    virtual void SaveGridLayout(bool AForceSave);
    /// The default columns (with AReset also no sorting, grouping or filter, and the grouping buttons
    /// as they started); deletes the stored layout and fits the widths. Answers whether the grid has
    /// records.
    virtual bool SetDefaultGridColumns(bool AReset);
    /// At the end of a loading: expands when asked and, until a layout has been applied, applies the
    /// stored one or else the default columns.
    void UpdateGridLayout(bool AExpand);
    bool IsGridLayoutLoaded() const { return FGridLayoutLoaded; }
    /// The grid saver of saved reports: replaces the stream by a new one holding the column manager's
    /// layout (none without a column manager), the search, grouping-button and filter-bar column
    /// filters left out and put back also on failure; on failure the stream is none.
    void SaveViewToStream(std::unique_ptr<QBuffer> &AStream, const QString &ASaveViewName);
    /// The grid loader of saved reports: applies a stream of SaveViewToStream (nothing for none), with
    /// its filter when the report's version is above 0 on a database of schema 177 or later, else
    /// without; the search and grouping-button filters are applied again afterwards.
    virtual void RestoreView(QIODevice *AStream, int AVersion, const QString &ARestoreViewName);
    virtual bool IsCheckedMode() const { return false; }

    // ---- Popup menu ----------------------------------------------------------------------------
    /// Shows or hides "Export..." and stores the file name the export offers (empty: no export).
    void SetPopupMenuItemVisibleExport(bool AValue, const QString &AExportFileName);
    const QString &ExportFileName() const { return FExportFileName; }
    void SetPopupMenuItemVisiblePrint(bool AValue);
    /// The item drawn bold and run by a double click on a row; none clears it.
    void SetPopupMenuItemDefault(TBarItem *ABarItem);
    TBarItem *PopupMenuItemDefault() const;
    /// The frame's edit action: a double click on a row without a default item runs it when enabled.
    void SetEditActionForDoubleClick(TAction *AAction);
    /// Links the item at AIndex, a separator before it when asked; the separator before the link that
    /// follows (if any) becomes AIsSeparatedAfter.
    void AddPopupMenuItem(TBarItem *ABarItem, int AIndex, bool AIsSeparatedBefore, bool AIsSeparatedAfter);
    /// Writes the whole grid in the kind (0 XLSX, 1 XLS, 2 XML, 3 TXT, 4 HTML), offering the export
    /// file name; nothing without one.
    void ExportGrid(int AKind);
    /// The whole grid as a table shrunk to the page width, through the print dialog.
    void PrintGrid();
    /// The same onto a printer set up by the caller.
    void PrintGridTo(QPrinter &APrinter);

    // ---- Value comparers (with the data controller's options) ----------------------------------
    int CompareVariantsDefault(const Variant &AValue1, const Variant &AValue2) const;
    int CompareVariantsAsCurrency(const Variant &AValue1, const Variant &AValue2) const;
    int CompareVariantsAsPercent(const Variant &AValue1, const Variant &AValue2) const;
    int CompareVariantsAsAge(const Variant &AValue1, const Variant &AValue2) const;

    // ---- Search and grouping -------------------------------------------------------------------
    void SetSearchText(const QString &AValue);
    /// Rebuilds the search and grouping filters in one filter update; ignored while one runs.
    void ApplySearch();
    void StopAutoSearch();
    void HideSearchControls();
    void ShowSearchControls();
    void HideGrouping();
    void SetOnAddLikeFilterColumns(TAddLikeFilterColumnsHandler AHandler)
    {
        FOnAddLikeFilterColumns = std::move(AHandler);
    }
    void AddGroupingButton(TBarButton *ABarLargeButton, TGridColumn *AGridColumn, bool AAutoHide);
    void AddGroupingButtonWithFilter(TBarButton *ABarLargeButton, TGridColumn *AGroupColumn, bool AAutoHide,
        TGridColumn *AFilterColumn1, const Variant &AFilterValue1);
    void AddGroupingButtonWithFilters(TBarButton *ABarLargeButton, TGridColumn *AGroupColumn, bool AAutoHide,
        TGridColumn *AFilterColumn1, const Variant &AFilterValue1, TGridColumn *AFilterColumn2,
        const Variant &AFilterValue2);
    void ResetGroupingAndFiltering();
    void SetGroupingByColumn(TGridColumn *AColumn);
    bool GroupedByColumn(TGridColumn *AColumn) const;
    void SyncGroupingButtons();
    TGridColumn *GroupingFilterColumn1() const { return FGroupingFilterColumn1; }
    TGridColumn *GroupingFilterColumn2() const { return FGroupingFilterColumn2; }
    bool HasLikeFilter() const { return FLikeFilterInfo != nullptr; }
    bool HasGroupingFilter() const { return FGroupingFilterInfo != nullptr; }
    void ExpandAll();
    void CollapseAll();
    void ApplyBestFit();
    /// Opens the popup menu at the mouse cursor.
    void ShowPopupMenu();

    // ---- Information panel and caption ---------------------------------------------------------
    void SetInfoPanel(TInfoPanel *AInfoPanel, TInfoPanelUpdater AHandler, TInfoPanelStateBuilder AStateBuilder);
    void SetInfoPanel(TInfoPanel *AInfoPanel, const QString &ADescription, const QString &AEntityNameTemplate);
    void SetInfoPanel(TInfoPanel *AInfoPanel, TInfoPanelUpdater2 AHandler);
    void SetInfoPanel(TInfoPanel *AInfoPanel, TInfoPanelUpdater4 AHandler);
    void UpdateInfoPanel();
    void UpdateFormCaption();
    virtual void BuildInfoPanelState(QString &AState);
    virtual void BuildFormCaption(const QString &AEntityNameTemplate, bool AAskToSelectEntities, QString &AResult);
    void SetFormCaptionBuilder(TFormCaptionBuilder ABuilder) { FFormCaptionBuilder = std::move(ABuilder); }
    void SetFormCaptionBuilder(
        const QString &AFormCaption, const QString &ARecordNameSingle, const QString &ARecordNamePlural);
    void SetFormCaptionBuilder(
        TFormCaptionBuilder AFormCaptionBuilder, const QString &ARecordNameSingle, const QString &ARecordNamePlural);
    /// AUserID gives the user whose records are shown (0: all users).
    void SetFormCaptionBuilder(const QString &AFormCaption, std::function<qint64()> AUserID,
        const QString &ARecordNamePlural, const QString &ARecordNameSingle);
    /// The standard look (the overlay text) and, in the longer forms, the caption builder.
    void SetStandardGridViewBehavior(const QString &ARecordNamePlural);
    void SetStandardGridViewBehavior(
        const QString &AFormCaption, const QString &ARecordNameSingle, const QString &ARecordNamePlural);
    void SetStandardGridViewBehavior(
        TFormCaptionBuilder AFormCaptionBuilder, const QString &ARecordNameSingle, const QString &ARecordNamePlural);
    void SetStandardGridViewBehavior(const QString &AFormCaption, std::function<qint64()> AUserID,
        const QString &ARecordNamePlural, const QString &ARecordNameSingle);
    /// The captions of the filtered, offered, captioned columns and the sentence about them.
    void GetColumnFiltersDescription(int &ACount, QString &AText) const;
    /// The caption of the owner window for the current state; empty without builder.
    QString FormCaptionText() const;

    // ---- Events --------------------------------------------------------------------------------
    void SetOnChangedRecordCount(TFrameEvent AHandler) { FOnChangedRecordCount = std::move(AHandler); }
    void SetOnLoadStart(TFrameEvent AHandler) { FOnLoadStart = std::move(AHandler); }
    void SetOnLoadFinish(std::function<void()> AHandler) { FOnLoadFinish = std::move(AHandler); }
    void SetOnGroupingChanged(TFrameEvent AHandler) { FOnGroupingChanged = std::move(AHandler); }
    void SetOnSetDefaultGridColumns(TFrameEvent AHandler) { FOnSetDefaultGridColumns = std::move(AHandler); }
    void SetOnDataRowFocus(std::function<void(const QModelIndex &ADataRow)> AHandler)
    {
        FOnDataRowFocus = std::move(AHandler);
    }
    /// A filter view kept at the focused row's ID for views that follow it (0 in checked mode, for no
    /// row or a group row). Borrowed: it must outlive the frame or be set back to none first.
    void SetFilter_FocusedRecordID(TBarMenuFilterView_ID *AFilter_FocusedRecordID)
    {
        f_FocusedRecordID = AFilter_FocusedRecordID;
    }
    TBarMenuFilterView_ID *GetFilter_FocusedRecordID() const { return f_FocusedRecordID; }

    /// Kept for owners; a checked frame takes no check changes by the user while it is set.
    bool GetGridReadOnly() const { return FGridReadOnly; }
    void SetGridReadOnly(bool AValue) { FGridReadOnly = AValue; }

    // ---- Struck-out rows -----------------------------------------------------------------------
    /// Each change repaints the grid. The list forms replace the set; the single forms add a row,
    /// and a row already struck out keeps its first text. Nothing without an ID column.
    void ClearStrikeOutRows();
    void AddStrikeOutRecordIndexes(const QList<QPair<int, QString>> &AErrorListWithIndexes);
    void AddStrikeOutRecordIDs(const QList<QPair<qint64, QString>> &AErrorListWithIDs);
    void AddStrikeOutRecordIDs(const QList<qint64> &AIDs);
    void AddStrikeOutRecordIndex(int ARecordIndex, const QString &AErrorText);
    void AddStrikeOutRecordID(qint64 ARecordID, const QString &AErrorText);
    /// The error text of a struck-out row; empty for any other.
    QString StrikeOutText(int ARecordIndex) const;
    bool HasStruckOutRecords() const { return !FStrikeOutIDs.isEmpty(); }

    bool UpdateAllControls() override;
    void SetActiveControl(QWidget *AForm) override;
    void SetParentForm(QWidget *AParentForm) override;

protected:
    /// Calls the reload handler with the sender unless it runs already; the running mark is cleared
    /// and the row position restored also when the handler fails.
    void ReloadData(QObject *ASender);
    QString CellHint(int ARecordIndex, const TGridColumn *AColumn) const;
    /// The value of the ID column as a 64-bit integer; Null gives 0.
    qint64 RecordID(int ARecordIndex) const;
    TGridViewRowPositionManager *RowPositionManager() const { return FGridViewRowPositionManager.get(); }
    bool HasRecordIndexMap() const { return FRecordIndexMap != nullptr; }
    /// Record ID to reason text of the struck-out rows.
    QHash<qint64, QString> &StrikeOutIDs() { return FStrikeOutIDs; }

    QWidget *lgSearch;
    QLineEdit *edtText;
    QPushButton *btnSearch;
    QPushButton *btnClear;
    QTimer *tmrAutoSearch;
    TGridGroupByBox *grGroupByBox;
    TGrid *grGrid;
    TGridTableView *grtvGridView;
    TBarManager *bmGridView;
    TBarSubItem *barpmGridView;

private:
    struct TGroupingButtonInfo {
        QPointer<TBarButton> BarLargeButton;
        TGridColumn *GroupColumn = nullptr;
        TGridColumn *FilterColumn1 = nullptr;
        TGridColumn *FilterColumn2 = nullptr;
        bool AutoHide = false;
        void SetDown(bool ADown);
    };
    /// Runs the work with the search and grouping-button filters (and with AFilterBar the filter
    /// bar's column conditions) out of the grid filter, and puts them back whatever happens.
    void WithoutViewFilters(bool AFilterBar, const std::function<void()> &AWork);
    void BeginDataLock(bool AIsLoading, bool AIsBatch);
    void EndDataLock(bool AIsBatch);
    void CreateRecordIndexMap();
    void AddLikeFilter();
    void ClearLikeFilter();
    void AddLikeFilterColumn(TGridColumn *AColumn);
    void AddGroupingFilter();
    void ClearGroupingFilter(bool AResetValues);
    void RegisterGroupingButton(const TGroupingButtonInfo &AInfo);
    void GroupingButtonClick(int AButton, int AFilterCount, const Variant &AValue1, const Variant &AValue2);
    void UpdateClearButton();
    void SearchTextChanged();
    void AutoSearchTimerFired();
    void GridGroupingChanged();
    void GridFilterChanged();
    void FocusedRowChanged();
    void GridContextMenu(const QPoint &APos);
    void RunPendingReload();

    std::unique_ptr<TBarMenuReportManager> FBarReportManager;
    std::unique_ptr<TGridViewColumnScreenTipManager> FGridViewColumnScreenTipManager;
    std::unique_ptr<TGridViewColumnManager> FColumnManager;
    std::unique_ptr<TGridViewRowPositionManager> FGridViewRowPositionManager;
    TGridViewColumnBehaviorManager *FColumnBehaviorManager = nullptr;
    TGridViewColumnGroupManager *FColumnGroupManager = nullptr;
    TGridViewFrameReloadEventHandler FOnReload;
    TAddLikeFilterColumnsHandler FOnAddLikeFilterColumns;
    TFrameEvent FOnChangedRecordCount;
    TFrameEvent FOnLoadStart;
    std::function<void()> FOnLoadFinish;
    TFrameEvent FOnGroupingChanged;
    TFrameEvent FOnSetDefaultGridColumns;
    std::function<void(const QModelIndex &)> FOnDataRowFocus;
    TBarMenuFilterView_ID *f_FocusedRecordID = nullptr;
    bool FGridReadOnly = false;
    bool FLoading = false;
    bool FReloadPending = false;
    int FFilterLockCount = 0;
    bool FGridLayoutLoaded = false;
    bool FBestFitApplied = false;
    QString FGridPath;
    TBarSubItem *barsiExport = nullptr;
    TBarButton *barbPrint = nullptr;
    TBarButton *barbCustomizeColumns = nullptr;
    QString FExportFileName;
    QPointer<TBarItem> FBarItemDefault;
    QPointer<TAction> FEditActionForDoubleClick;
    TBarButton *barbSaveTableLayout = nullptr;
    TBarButton *barbClearTableLayout = nullptr;
    int FLockedStateImageTextCount = 0;
    int FLockedRecordCount = 0;
    int FUpdatedRecordCount = 0;
    bool FIgnoreFocusedRecordChangedEvent = false;
    int FDataLockCount = 0; ///< loadings and lockings open
    std::vector<bool> FLoadingLevelBatch; ///< per open loading level: whether it raised the batch count
    int FBatchLoadingCount = 0;
    int FBatchUpdatingCount = 0;
    std::vector<TGroupingButtonInfo> FGroupingButtons;
    QString FLikeFilterText;
    std::unique_ptr<TGridColumnFilterInfoList> FLikeFilterInfo;
    TGridFilterCriteriaItemList *FLikeFilterItemList = nullptr;
    std::unique_ptr<TGridColumnFilterInfoList> FGroupingFilterInfo;
    TGridColumn *FGroupingFilterColumn1 = nullptr;
    Variant FGroupingFilterValue1 = Variant::Null();
    TGridColumn *FGroupingFilterColumn2 = nullptr;
    Variant FGroupingFilterValue2 = Variant::Null();
    TInfoPanel *FInfoPanel = nullptr;
    TInfoPanelUpdater FInfoPanelUpdater;
    TInfoPanelStateBuilder FInfoPanelStateBuilder;
    TFormCaptionBuilder FFormCaptionBuilder;
    QHash<qint64, QString> FStrikeOutIDs;
    TGridColumn *FColumnID = nullptr;
    std::unique_ptr<QHash<qint64, int>> FRecordIndexMap;
};

} // namespace bcv
