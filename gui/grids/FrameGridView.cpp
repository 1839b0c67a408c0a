/*
 * Implements a grid frame that combines a table view with a search box, grouping buttons, a
 * context menu, stored layouts and an information panel. Loads and in-place changes run inside
 * nested brackets that share FDataLockCount; the outermost bracket locks the data controller, and
 * its end fires the record count event, settles the layout and starts a reload that was put off.
 * The view's filter is a shared tree in which the search text and the active grouping button each
 * own a branch next to the user's conditions, so code that saves or replaces the filter takes
 * those branches out and puts them back. Row identity rests on the ID column: ID lookups,
 * struck-out rows and the focused ID read it through RecordID.
 */
#include "gui/grids/FrameGridView.h"

#include "gui/GuiLayoutManager.h"

#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "gui/ClassInfoPanelState.h"
#include "gui/GridColumnFilterInfo.h"
#include "gui/GridExportRoutines.h"
#include "gui/GridViewColumnScreenTipManager.h"
#include "gui/InfoPanel.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassDBC_GuiReports.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewRowPositionManager.h"
#include "gui/grids/GridValueComparers.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridTableView.h"
#include "platform/widgets/GridViewData.h"
#include "security/PermissionFacts.h"

#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace bcv {

namespace {

const QString LockedStateText = QStringLiteral("Please wait while data is retrieved...");
const QString LoadingSuffix = QStringLiteral(" (loading...)");

/// Holds a filter criteria update for a scope.
struct TFilterUpdate {
    // A reference, so the criteria must outlive the holder. Holders nest: GroupingButtonClick
    // keeps one open while ApplySearch opens its own on the same criteria. The destructor ends the
    // update on an exception too, which keeps the begin and end calls paired.
    TGridFilterCriteria &Filter;
    explicit TFilterUpdate(TGridFilterCriteria &AFilter) : Filter(AFilter) { Filter.BeginUpdate(); }
    ~TFilterUpdate() { Filter.EndUpdate(); }
};

/// Holds a data controller update for a scope, when asked to.
struct TControllerUpdate {
    // Null when no update was asked for. The choice is made once in the constructor, so the
    // destructor ends an update exactly when one was begun.
    TGridDataController *Controller;
    TControllerUpdate(TGridDataController *AController, bool AUse) : Controller(AUse ? AController : nullptr)
    {
        if (Controller)
            Controller->BeginUpdate();
    }
    ~TControllerUpdate()
    {
        if (Controller)
            Controller->EndUpdate();
    }
};

// Holds a table view update for a scope and ends it on an exception too. Where it is declared
// after a TFilterUpdate, the view update ends first, because locals are destroyed in reverse
// order.
struct TViewUpdate {
    TGridTableView &View;
    explicit TViewUpdate(TGridTableView &AView) : View(AView) { View.BeginUpdate(); }
    ~TViewUpdate() { View.EndUpdate(); }
};

/// Replaces the target's operator by the source's and appends copies of the source's nodes.
void CopyFilterList(const TGridFilterCriteriaItemList &AFrom, TGridFilterCriteriaItemList &ATo)
{
    // Nothing already in ATo is removed, so a caller that wants an exact copy clears the target
    // first, as the restoring step in WithoutViewFilters does.
    ATo.SetBoolOperatorKind(AFrom.BoolOperatorKind());
    for (int i = 0; i < AFrom.Count(); ++i) {
        const TGridFilterCriteriaNode *node = AFrom.Items(i);
        if (node->IsItemList()) {
            const auto *list = static_cast<const TGridFilterCriteriaItemList *>(node);
            // Recursion keeps the nesting and the order of the nodes. A root "A and (B or C)"
            // gives the target an "and" operator, a copy of A, and a new "or" list that the inner
            // call fills with B and C.
            CopyFilterList(*list, *ATo.AddItemList(list->BoolOperatorKind()));
        } else {
            const auto *item = static_cast<const TGridFilterCriteriaItem *>(node);
            ATo.AddItem(item->ItemLink(), item->OperatorKind(), item->Value(), item->DisplayValue());
        }
    }
}

// Used for the display text of filter items; the value that is compared is passed separately and
// stays unquoted. An empty text becomes a pair of quotes, which is how a grouping filter on a null
// value is shown.
QString Quote(const QString &AText)
{
    return QStringLiteral("\"") + AText + QStringLiteral("\"");
}

} // namespace

// The order matters in several places: the export and print items must exist before their
// visibility is set, the two layout buttons before SetGridPath, and the table view before the
// report manager and the signal connections that use it.
TfraGridViewFrame::TfraGridViewFrame(QWidget *AOwner) : TfraBase(AOwner)
{
    setObjectName(QStringLiteral("fraGridView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    lgSearch = new QWidget(this);
    lgSearch->setObjectName(QStringLiteral("lgSearch"));
    auto *searchLayout = new QHBoxLayout(lgSearch);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    edtText = new QLineEdit(lgSearch);
    edtText->setObjectName(QStringLiteral("edtText"));
    btnSearch = new QPushButton(QStringLiteral("Search"), lgSearch);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnClear = new QPushButton(QStringLiteral("Clear"), lgSearch);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnSearch->setFixedWidth(75);
    btnClear->setFixedWidth(75);
    searchLayout->addWidget(edtText, 1);
    searchLayout->addWidget(btnSearch);
    searchLayout->addWidget(btnClear);
    layout->addWidget(lgSearch);

    grtvGridView = new TGridTableView(this);
    grtvGridView->setObjectName(QStringLiteral("grtvGridView"));
    grGroupByBox = new TGridGroupByBox(grtvGridView, this);
    grGroupByBox->setObjectName(QStringLiteral("grGroupByBox"));
    layout->addWidget(grGroupByBox);
    grGrid = new TGrid(grtvGridView, this);
    grGrid->setObjectName(QStringLiteral("grGrid"));
    // Qt emits customContextMenuRequested only under this policy; without it GridContextMenu would
    // not be called.
    grGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grGrid, 1);

    tmrAutoSearch = new QTimer(this);
    tmrAutoSearch->setObjectName(QStringLiteral("tmrAutoSearch"));
    // With the single shot below, the interval is a typing pause: SearchTextChanged restarts the
    // timer on every change. Keystrokes at 0, 200 and 400 ms lead to one search at about 900 ms.
    tmrAutoSearch->setInterval(500);
    tmrAutoSearch->setSingleShot(true);

    bmGridView = new TBarManager(this);
    barpmGridView = new TBarSubItem(bmGridView);
    barpmGridView->setObjectName(QStringLiteral("barpmGridView"));
    connect(grGrid, &QWidget::customContextMenuRequested, this, &TfraGridViewFrame::GridContextMenu);
    // Builds an action, wraps it in a bar button and links that into the context menu. The button
    // is returned so that the items whose visibility changes later can be kept in fields.
    auto popupItem = [this](const char *AName, const QString &ACaption, bool ABeginGroup, std::function<void()> AProc) {
        auto *action = new TAction(this);
        action->SetCaption(ACaption);
        action->SetOnExecute(std::move(AProc), this);
        auto *button = new TBarButton(bmGridView);
        button->setObjectName(QString::fromLatin1(AName));
        button->SetAction(action);
        barpmGridView->ItemLinks().Add(button, ABeginGroup);
        return button;
    };
    barsiExport = new TBarSubItem(bmGridView);
    barsiExport->setObjectName(QStringLiteral("barsiExport"));
    barsiExport->SetCaption(QStringLiteral("Export..."));
    barpmGridView->ItemLinks().Add(barsiExport);
    // The position in this array is the export kind: the loop uses one index for the object name,
    // the file extension and the button's tag. A new kind needs its name at the matching position.
    const char *const exportNames[GridExportKindCount]
        = {"barbExportXLSX", "barbExportXLS", "barbExportXML", "barbExportTXT", "barbExportHTML"};
    for (int kind = 0; kind < GridExportKindCount; ++kind) {
        auto *button = new TBarButton(bmGridView);
        button->setObjectName(QString::fromLatin1(exportNames[kind]));
        button->SetCaption(QStringLiteral("Export to ") + GridExportExtension(kind).toUpper());
        // The tag carries the kind to the click handler, which reads it back from the sender.
        // Changing a button's tag changes the format it exports.
        button->SetTag(kind);
        button->SetOnClick(TNotifyEventHandler::Create(
            this, [this](QObject *ASender) { ExportGrid(int(static_cast<TBarItem *>(ASender)->Tag())); }));
        barsiExport->ItemLinks().Add(button);
    }
    barbPrint = popupItem("barbPrint", QStringLiteral("Print..."), true, [this] { PrintGrid(); });
    // Export and print start hidden and the owner turns them on. Export also needs the file name
    // passed with the call, since ExportGrid does nothing while it is empty.
    SetPopupMenuItemVisibleExport(false, QString());
    SetPopupMenuItemVisiblePrint(false);
    popupItem("barbReload", QStringLiteral("Reload"), true, [this] { ReloadData(nullptr); });
    popupItem("barbFixColumnWidths", QStringLiteral("Fix column widths"), true, [this] { ApplyBestFit(); });
    barbCustomizeColumns = new TBarButton(bmGridView);
    barbCustomizeColumns->setObjectName(QStringLiteral("barbCustomizeColumns"));
    barbCustomizeColumns->SetCaption(QStringLiteral("Customize columns"));
    barbCustomizeColumns->SetButtonStyle(bsChecked);
    // The button and the column chooser are tied both ways: a click shows or hides the chooser,
    // and CustomizationChanged below sets the button's state from the grid, so the check mark
    // follows when the chooser is closed by other means.
    barbCustomizeColumns->SetOnClick(TNotifyEventHandler::Create(
        this, [this](QObject *) { grGrid->ShowColumnChooser(barbCustomizeColumns->Down()); }));
    barpmGridView->ItemLinks().Add(barbCustomizeColumns);
    connect(grGrid, &TGrid::CustomizationChanged, this, [this](bool AShown) { barbCustomizeColumns->SetDown(AShown); });
    popupItem("barbExpandAll", QStringLiteral("Expand all"), true, [this] { ExpandAll(); });
    popupItem("barbCollapseAll", QStringLiteral("Collapse all"), false, [this] { CollapseAll(); });
    barbSaveTableLayout
        = popupItem("barbSaveTableLayout", QStringLiteral("Save table layout"), true, [this] { SaveGridLayout(true); });
    // This goes further than the stored layout: with true, SetDefaultGridColumns also drops
    // sorting, grouping and the filters, then applies the search text again.
    barbClearTableLayout = popupItem(
        "barbClearTableLayout", QStringLiteral("Clear table layout"), false, [this] { SetDefaultGridColumns(true); });
    // An empty path hides the two layout commands until the owner names a place to store the
    // layout.
    SetGridPath(QString());

    FBarReportManager = std::make_unique<TBarMenuReportManager>();
    FBarReportManager->SetOwnerUAC([this] { FireUpdateAllControls(); });
    FBarReportManager->SetOwnerReady([this] { return IsFrameOwnerReady(); });
    // A filter change goes through Reload, not ReloadData, so a change made while records are
    // being updated in place is put off until that bracket has ended.
    FBarReportManager->SetOnFilterChangeReload(TBarMenuFilterManager::TBarFilterChangedEvent([this] { Reload(); }));
    FBarReportManager->SetGridView(grtvGridView);
    FBarReportManager->SetGridSaver(
        [this](std::unique_ptr<QBuffer> &AStream, const QString &AName) { SaveViewToStream(AStream, AName); });
    FBarReportManager->SetGridLoader(
        [this](QIODevice *AStream, int AVersion, const QString &AName) { RestoreView(AStream, AVersion, AName); });
    FGridViewColumnScreenTipManager = std::make_unique<TGridViewColumnScreenTipManager>();
    FGridViewRowPositionManager = std::make_unique<TGridViewRowPositionManager>(grGrid);

    // Rows are struck out by record ID, not by index, so the mark stays with the record when
    // indexes shift. The test for an empty set comes first and spares unmarked grids the ID
    // lookup; FColumnID is tested because RecordID dereferences it.
    grtvGridView->ViewData()->SetStrikeOut([this](int ARecordIndex) {
        return !FStrikeOutIDs.isEmpty() && FColumnID && FStrikeOutIDs.contains(RecordID(ARecordIndex));
    });
    connect(edtText, &QLineEdit::textChanged, this, &TfraGridViewFrame::SearchTextChanged);
    connect(tmrAutoSearch, &QTimer::timeout, this, &TfraGridViewFrame::AutoSearchTimerFired);
    connect(btnSearch, &QPushButton::clicked, this, [this] { ApplySearch(); });
    // Clearing the text starts the search timer through textChanged. ApplySearch then searches at
    // once and stops the timer, so the same search does not run a second time half a second later.
    connect(btnClear, &QPushButton::clicked, this, [this] {
        edtText->clear();
        ApplySearch();
    });
    connect(grGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &AIndex) {
        // Rows with children are group rows; a double click on them runs no command.
        if (!AIndex.isValid() || grGrid->model()->hasChildren(AIndex))
            return;
        // The default menu item takes precedence over the edit action. While one is set but
        // disabled, a double click does nothing; it does not fall through to the edit action.
        if (FBarItemDefault) {
            if (FBarItemDefault->Enabled())
                RunCommand([this] { FBarItemDefault->Click(); });
        } else if (FEditActionForDoubleClick && FEditActionForDoubleClick->isEnabled())
            RunCommand([this] { FEditActionForDoubleClick->Execute(); });
    });
    connect(grtvGridView, &TGridTableView::GroupingChanged, this, &TfraGridViewFrame::GridGroupingChanged);
    connect(&grtvGridView->Filter(), &TGridFilterCriteria::Changed, this, &TfraGridViewFrame::GridFilterChanged);
    connect(
        grGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfraGridViewFrame::FocusedRowChanged);
    connect(grtvGridView->ViewData(), &QAbstractItemModel::modelReset, this, [this] {
        // The grid may hold a different selection model after a reset, so the signal is connected
        // again. UniqueConnection refuses a second identical connection, which keeps
        // FocusedRowChanged from running twice per change. Qt supports that check for member
        // function pointers but not for lambdas, so the slot has to stay a member function.
        connect(grGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfraGridViewFrame::FocusedRowChanged, Qt::UniqueConnection);
    });
    UpdateClearButton();
}

TfraGridViewFrame::~TfraGridViewFrame()
{
    tmrAutoSearch->stop();
    // The report manager follows the table view and the bar items; it goes while they still exist.
    FBarReportManager.reset();
    // The column manager was given a plain pointer to the screen tip manager, so it is destroyed
    // here, while that object still exists.
    FColumnManager.reset();
}

TGridDataController *TfraGridViewFrame::GetDataController() const
{
    return grtvGridView->DataController();
}

TGridViewData *TfraGridViewFrame::GetViewData() const
{
    return grtvGridView->ViewData();
}

TGridFilterCriteria *TfraGridViewFrame::GetFilter() const
{
    return &grtvGridView->Filter();
}

// ---- Columns ------------------------------------------------------------------------------------

void TfraGridViewFrame::CreateColumnManager(TGridViewColumnBehaviorManager *AColumnBehaviorManager,
    TGridViewColumnGroupManager *AColumnGroupManager, int AEstimatedColumnCount)
{
    // The old manager is destroyed before the new one is built on the same table view, so the two
    // never work on it at the same time.
    FColumnManager.reset();
    FColumnBehaviorManager = AColumnBehaviorManager;
    FColumnGroupManager = AColumnGroupManager;
    FColumnManager = std::make_unique<TGridViewColumnManager>(
        grtvGridView, AEstimatedColumnCount, FGridViewColumnScreenTipManager.get(), AColumnBehaviorManager);
    // The handlers below are installed only where the owner has not set its own. They look up
    // FColumnManager when they run instead of capturing the manager, so they stay valid if
    // CreateColumnManager is called again, and they test it for null.
    if (!FOnAddLikeFilterColumns)
        FOnAddLikeFilterColumns = [this](const std::function<void(TGridColumn *)> &AAdd) {
            if (FColumnManager)
                FColumnManager->DoAddLikeFilterColumns(AAdd);
        };
    if (!FOnSetDefaultGridColumns)
        FOnSetDefaultGridColumns = [this](TfraGridViewFrame *ASender) {
            if (FColumnManager)
                FColumnManager->DoSetDefaultGridColumns(ASender);
        };
    if (!GetDataController()->OnCompare())
        GetDataController()->SetOnCompare([this](const TGridColumn *, const Variant &A, const Variant &B) {
            // Without a column manager the values are still compared, by the general comparer, so
            // sorting does not depend on a manager being present.
            return FColumnManager ? FColumnManager->DoCompare(A, B) : CompareGridValues(A, B);
        });
}

void TfraGridViewFrame::CreateColumns(int AGroupCode)
{
    // Does nothing when either manager is missing, unlike CreateColumn, which throws. The hint
    // callback is what lets cells of these columns show the error text of struck-out rows.
    if (FColumnManager && FColumnGroupManager)
        FColumnGroupManager->CreateColumns(FColumnManager.get(), AGroupCode,
            [this](int ARecordIndex, const TGridColumn *AColumn) { return CellHint(ARecordIndex, AColumn); });
}

void TfraGridViewFrame::AdjustColumns(int AGroupCode)
{
    if (FColumnManager && FColumnGroupManager)
        FColumnGroupManager->AdjustColumns(FColumnManager.get(), AGroupCode,
            [this](int ARecordIndex, const TGridColumn *AColumn) { return CellHint(ARecordIndex, AColumn); });
}

TGridColumn *TfraGridViewFrame::CreateColumn(const QString &AColumnName, int AVisibility)
{
    if (!FColumnManager)
        throw Exception(QStringLiteral("Column manager has not been initialized in TfraGridViewFrame.CreateColumn"));
    return FColumnManager
        ->CreateColumn(AColumnName, AVisibility,
            [this](int ARecordIndex, const TGridColumn *AColumn) { return CellHint(ARecordIndex, AColumn); })
        ->GridColumn;
}

TGridColumn *TfraGridViewFrame::GetColumn(const QString &AColumnName) const
{
    if (!FColumnManager)
        throw Exception(QStringLiteral("Column manager has not been initialized in TfraGridViewFrame.GetColumn"));
    return FColumnManager->GetColumn(AColumnName);
}

// Throws when there is no column manager instead of answering false, so it cannot be used to find
// out whether the columns have been set up.
bool TfraGridViewFrame::HasColumn(const QString &AColumnName) const
{
    if (!FColumnManager)
        throw Exception(QStringLiteral("Column manager has not been initialized in TfraGridViewFrame.GetColumn"));
    return FColumnManager->HasColumn(AColumnName);
}

PGVCColumn TfraGridViewFrame::GetColumnBehavior(const QString &AColumnName) const
{
    if (!FColumnManager)
        throw Exception(
            QStringLiteral("Column manager has not been initialized in TfraGridViewFrame.GetColumnBehavior"));
    return FColumnManager->GetColumnBehavior(AColumnName, true);
}

TGridColumn *TfraGridViewFrame::AddColumn(
    const QString &ACaption, int AWidth, bool AVisibleForCustomization, bool AVisible)
{
    // Makes the column directly on the view, without the column manager. The name takes its number
    // from the item count before the call: with ItemCount() at 3 the column is named
    // grtvGridViewColumn3.
    TGridColumn *column = grtvGridView->CreateColumn(
        QStringLiteral("grtvGridViewColumn") + QString::number(grtvGridView->ItemCount()), ACaption);
    column->Width = AWidth;
    column->BestFitMaxWidth = 0;
    column->Visible = AVisible;
    column->VisibleForCustomization = AVisibleForCustomization;
    column->ValueType = TGridValueType::String;
    grtvGridView->SetOnGetCellHint(
        column, [this](int ARecordIndex, const TGridColumn *AColumn) { return CellHint(ARecordIndex, AColumn); });
    // Width, visibility and the other settings above are plain assignments, so the view is told
    // about them once, after they are in place.
    grtvGridView->NotifyColumnsChanged();
    return column;
}

// The width comes last here but second in the overload this calls. Integers and booleans convert
// into each other silently, so arguments in the wrong order would still compile.
TGridColumn *TfraGridViewFrame::AddColumn(
    TGridValueType AValueTypeClass, const QString &ACaption, bool AVisibleForCustomization, bool AVisible, int AWidth)
{
    TGridColumn *column = AddColumn(ACaption, AWidth, AVisibleForCustomization, AVisible);
    column->ValueType = AValueTypeClass;
    return column;
}

// Makes an Integer column whose best-fit maximum equals its given width, where the plain overload
// leaves that limit at 0. The column is also registered with the screen tip manager, with a flag
// that is true when it has a caption.
TGridColumn *TfraGridViewFrame::AddColumn(const QString &ACaption, int AWidth, bool AVisibleForCustomization,
    bool AVisible, TScreenTipRepositoryDataModule *AScreenTipRepositoryDataModule)
{
    TGridColumn *column = AddColumn(TGridValueType::Integer, ACaption, AVisibleForCustomization, AVisible, AWidth);
    column->BestFitMaxWidth = AWidth;
    FGridViewColumnScreenTipManager->AddColumn(column, AScreenTipRepositoryDataModule, !ACaption.isEmpty());
    return column;
}

// The frame and the row position manager must identify records by the same column, so both are set
// here. Until this is called, ID lookups throw, struck-out rows are ignored and no record index
// map is built.
void TfraGridViewFrame::SetColumnID(TGridColumn *AValue)
{
    FColumnID = AValue;
    FGridViewRowPositionManager->SetColumnID(AValue);
}

QString TfraGridViewFrame::CellHint(int ARecordIndex, const TGridColumn *AColumn) const
{
    // The text of a struck-out row wins over the column's own screen tip. That holds for an empty
    // text as well: rows marked by ID alone get an empty hint, not the usual one.
    if (!FStrikeOutIDs.isEmpty() && FColumnID) {
        const auto it = FStrikeOutIDs.constFind(RecordID(ARecordIndex));
        if (it != FStrikeOutIDs.constEnd())
            return it.value();
    }
    return FGridViewColumnScreenTipManager->GetHintText(
        const_cast<TGridColumn *>(AColumn), GetDataController()->GetValue(ARecordIndex, AColumn->ItemIndex));
}

// FColumnID must be set, as it is dereferenced without a test; callers check it first. An empty or
// null cell gives 0, which GetDataIDs and GetFocusedDataRowID treat as "no ID".
qint64 TfraGridViewFrame::RecordID(int ARecordIndex) const
{
    const Variant &value = GetDataController()->GetValue(ARecordIndex, FColumnID->ItemIndex);
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

// ---- Brackets -----------------------------------------------------------------------------------

void TfraGridViewFrame::BeginDataLock(bool AIsLoading, bool AIsBatch)
{
    // The count is kept so that EndDataLock can tell whether the bracket changed it, and the kind
    // of bracket is kept because EndDataLock chooses its way of unlocking by FLoadingInProgress.
    FLockedRecordCount = GetDataController()->RecordCount();
    FLoadingInProgress = AIsLoading;
    if (!AIsLoading) {
        GetDataController()->BeginUpdate();
        return;
    }
    // The position has to be stored before the record count is set to 0, since after that there is
    // no focused row left to remember.
    FGridViewRowPositionManager->StoreCurrentRowPosition();
    if (isVisible() && !AIsBatch)
        ShowLockedStateImageText();
    GetDataController()->BeginFullUpdate();
    GetDataController()->SetRecordCount(0);
    // A batch load closes the full update at once, so the emptied grid is not held locked while
    // batches arrive under their own BeginBatchLoading brackets. Any other load keeps it open
    // until EndDataLock, which is why both calls must get the same AIsBatch value.
    if (AIsBatch)
        GetDataController()->EndFullUpdate();
}

void TfraGridViewFrame::EndDataLock(bool AIsBatch)
{
    if (FLoadingInProgress) {
        if (!AIsBatch)
            GetDataController()->EndFullUpdate();
        if (isVisible() && !AIsBatch)
            HideLockedStateImageText();
        // The row position is restored after the full update has ended, when the new rows are in
        // the view. The loading flag is cleared before the count is compared below, because
        // FireChangedRecordCountEvent returns early while it is set.
        FGridViewRowPositionManager->RestoreCurrentRowPosition();
        FLoadingInProgress = false;
    } else {
        GetDataController()->EndUpdate();
    }
    if (GetDataController()->RecordCount() != FLockedRecordCount)
        FireChangedRecordCountEvent();
}

void TfraGridViewFrame::BeginLoadingFrame(bool AIsBatchLoading)
{
    // The hourglass depends on the argument and not on the nesting level. EndLoadingFrame decides
    // in the same way, so a begin and its end must be given the same value.
    if (!AIsBatchLoading)
        BeginHourglass();
    if (FDataLockCount > 0) {
        // Inside a plain locking bracket the old records are still there and are removed before
        // the load fills the grid. Inside another load they were removed when that load began, and
        // emptying again would drop rows it has already added.
        if (!FLoadingInProgress)
            GetDataController()->SetRecordCount(0);
        ++FDataLockCount;
        // A nested load is recorded as non-batch whatever was asked for, since it did not raise
        // FBatchLoadingCount. EndLoadingFrame pops this value to know what to undo.
        FLoadingLevelBatch.push_back(false);
        TfraBase::BeginLoadingFrame(false);
        return;
    }
    if (FOnLoadStart)
        FOnLoadStart(this);
    ++FDataLockCount;
    FLoadingLevelBatch.push_back(AIsBatchLoading);
    if (AIsBatchLoading)
        ++FBatchLoadingCount;
    TfraBase::BeginLoadingFrame(AIsBatchLoading);
    BeginDataLock(true, AIsBatchLoading);
    // No real count equals -1, so the comparison in EndDataLock sees a change and the event is
    // fired after a load even if the number of records is the same as before.
    FLockedRecordCount = -1;
    if (AIsBatchLoading)
        UpdateFormCaption();
}

void TfraGridViewFrame::EndLoadingFrame(bool AIsBatchLoading)
{
    if (FDataLockCount == 0)
        return;
    // What the level raised can differ from the argument. With BeginLockingFrame followed by
    // BeginLoadingFrame(true), the stack holds false for the load, so EndLoadingFrame(true) leaves
    // FBatchLoadingCount alone and reports a non-batch end to the base.
    const bool raisedBatch = FLoadingLevelBatch.empty() ? false : FLoadingLevelBatch.back();
    if (!FLoadingLevelBatch.empty())
        FLoadingLevelBatch.pop_back();
    if (FDataLockCount == 1) {
        // FDataLockCount is still 1 during these steps while the loading flag is already cleared,
        // so a Reload called from FOnLoadFinish is marked as pending and handed to
        // RunPendingReload below.
        EndDataLock(AIsBatchLoading);
        // Frames without a grid path keep the columns their owner set up.
        if (!FGridPath.isEmpty())
            UpdateGridLayout(false);
        if (FOnLoadFinish)
            FOnLoadFinish();
    }
    --FDataLockCount;
    if (raisedBatch)
        --FBatchLoadingCount;
    // The base counts what this level raised: a loading nested in a bracket raised it as non-batch.
    TfraBase::EndLoadingFrame(raisedBatch);
    if (!AIsBatchLoading)
        EndHourglass();
    if (FDataLockCount == 0)
        RunPendingReload();
}

void TfraGridViewFrame::BeginLockingFrame()
{
    // A locking bracket leaves the records in place and takes a plain update on the controller; it
    // neither empties the grid nor stores the row position. Further levels only count, and the
    // lock is released when the count returns to its first level.
    if (FDataLockCount == 0)
        BeginDataLock(false, false);
    ++FDataLockCount;
    FLoadingLevelBatch.push_back(false);
    TfraBase::BeginLockingFrame();
}

void TfraGridViewFrame::EndLockingFrame()
{
    if (FDataLockCount == 0)
        return;
    if (FDataLockCount == 1)
        EndDataLock(false);
    --FDataLockCount;
    if (!FLoadingLevelBatch.empty())
        FLoadingLevelBatch.pop_back();
    TfraBase::EndLockingFrame();
    if (FDataLockCount == 0)
        RunPendingReload();
}

void TfraGridViewFrame::BeginBatchLoading()
{
    GetDataController()->BeginUpdate();
}

void TfraGridViewFrame::EndBatchLoading()
{
    GetDataController()->EndUpdate();
    FireChangedRecordCountEvent();
    // The best fit runs after the first batch and sets FBestFitApplied, so later batches do not
    // resize columns the user is already looking at. A loaded layout keeps its own widths.
    if (!FGridLayoutLoaded && !FBestFitApplied)
        ApplyBestFit();
}

void TfraGridViewFrame::BeginBatchUpdating()
{
    // The outermost call locks the controller and builds the index map, which turns
    // GetRecordIndexByID from a scan into a hash lookup for the length of the batch. AppendRecord,
    // UpdateRecord and DeleteRecord keep the map in step.
    if (FBatchUpdatingCount++ == 0) {
        GetDataController()->BeginUpdate();
        CreateRecordIndexMap();
        FUpdatedRecordCount = GetDataController()->RecordCount();
    }
    TfraBase::BeginBatchUpdating();
}

void TfraGridViewFrame::EndBatchUpdating()
{
    if (FBatchUpdatingCount == 0)
        return;
    if (--FBatchUpdatingCount == 0) {
        // The map is valid only during the batch. Once it is gone, ID lookups go back to scanning
        // the records.
        FRecordIndexMap.reset();
        GetDataController()->EndUpdate();
        const bool changed = GetDataController()->RecordCount() != FUpdatedRecordCount;
        if (FDataLockCount == 0 && FBatchLoadingCount == 0 && !FLoadingInProgress && !GetDataController()->IsLocked()) {
            if (changed)
                FireChangedRecordCountEvent();
            UpdateAllControls();
        } else if (changed) {
            // Another bracket is still open, so the event is left to it. Say the batch began with
            // 10 records, grew to 12, and a lock was opened at 12: EndDataLock would compare 12
            // with 12 and miss the change. With -1 it sees a difference and fires.
            FLockedRecordCount = -1;
        }
    }
    TfraBase::EndBatchUpdating();
}

void TfraGridViewFrame::ShowLockedStateImageText()
{
    // Calls may nest; the first one shows the text and the matching last hide removes it.
    if (FLockedStateImageTextCount++ == 0)
        grGrid->ShowLockedState(LockedStateText);
}

void TfraGridViewFrame::HideLockedStateImageText()
{
    if (FLockedStateImageTextCount == 0)
        return;
    if (--FLockedStateImageTextCount == 0) {
        // Hiding the text can move the focus while a load is still marked as in progress. The flag
        // stops FocusedRowChanged from taking that move as the user's and overwriting the row
        // position that is about to be restored.
        FIgnoreFocusedRecordChangedEvent = true;
        grGrid->HideLockedState();
        FIgnoreFocusedRecordChangedEvent = false;
    }
}

// ---- Record operations --------------------------------------------------------------------------

int TfraGridViewFrame::AppendRecord(qint64 ARecordID)
{
    const int index = GetDataController()->AppendRecord();
    // A map exists only when FColumnID is set. The ID is written to the cell at once so that the
    // map and the data agree; an UpdateRecord that then writes the same ID sees no change and does
    // not rebuild the map for each inserted row.
    if (FRecordIndexMap) {
        FRecordIndexMap->insert(ARecordID, index);
        GetDataController()->SetValue(index, FColumnID->ItemIndex, Variant(ARecordID));
    }
    return index;
}

int TfraGridViewFrame::InsertRecord(
    const IGridViewColumnRow &ASQL_Fields, bool AUseBeginEndUpdate, const QStringList &AColumnNames, qint64 ARecordID)
{
    // Without the bracket, the caller is responsible for locking the controller and for announcing
    // the new record count.
    if (!AUseBeginEndUpdate) {
        const int index = AppendRecord(ARecordID);
        UpdateRecord(index, ASQL_Fields, AColumnNames, false);
        return index;
    }
    GetDataController()->BeginFullUpdate();
    int index = -1;
    try {
        index = AppendRecord(ARecordID);
        UpdateRecord(index, ASQL_Fields, AColumnNames, false);
    } catch (...) {
        // A row that was appended before the failure stays in the grid, so the count event is
        // fired here as well. It must follow EndFullUpdate, because the event is suppressed while
        // the controller is locked.
        GetDataController()->EndFullUpdate();
        FireChangedRecordCountEvent();
        throw;
    }
    GetDataController()->EndFullUpdate();
    FireChangedRecordCountEvent();
    return index;
}

void TfraGridViewFrame::UpdateRecord(
    int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames, bool AUseBeginEndUpdate)
{
    if (!FColumnManager)
        return;
    // Within a batch update the controller is already locked, so no further bracket is opened.
    // Otherwise the closing EndLockingFrame may start a reload that was put off, and after this
    // call ARecordIndex need not mean the same record.
    const bool lock = AUseBeginEndUpdate && FBatchUpdatingCount == 0;
    if (lock)
        BeginLockingFrame();
    try {
        // The ID is read before and after the update. If record 4 goes from 0 to 17, the map holds
        // an entry for the old ID and none for 17, so it is rebuilt; otherwise the cost of a
        // rebuild is saved.
        const qint64 before = FRecordIndexMap ? RecordID(ARecordIndex) : 0;
        FColumnManager->UpdateRecord(ARecordIndex, ASQL_Fields, AColumnNames);
        if (FRecordIndexMap && RecordID(ARecordIndex) != before)
            RebuildRecordIndexMap();
    } catch (...) {
        if (lock)
            EndLockingFrame();
        throw;
    }
    if (lock)
        EndLockingFrame();
}

void TfraGridViewFrame::DeleteRecord(int ARecordIndex, bool AUseBeginEndUpdate)
{
    if (!AUseBeginEndUpdate) {
        GetDataController()->DeleteRecord(ARecordIndex);
        // Removing a record moves the ones behind it to lower indexes, so the whole map is rebuilt
        // and not just one entry erased.
        if (FRecordIndexMap)
            RebuildRecordIndexMap();
        return;
    }
    FGridViewRowPositionManager->StoreCurrentRowPosition();
    GetDataController()->BeginFullUpdate();
    // Runs after success and after failure alike. The update ends first, so that the row can be
    // found again and the event is not suppressed by the lock.
    const auto finish = [this] {
        GetDataController()->EndFullUpdate();
        FGridViewRowPositionManager->RestoreCurrentRowPosition();
        FireChangedRecordCountEvent();
    };
    try {
        GetDataController()->DeleteRecord(ARecordIndex);
        if (FRecordIndexMap)
            RebuildRecordIndexMap();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TfraGridViewFrame::DeleteRecordByID(bool ABeginEndUpdate, qint64 ARecordID)
{
    // An ID that is not in the grid gives -1 and the call does nothing. Without a map and without
    // an ID column the lookup throws.
    const int index = GetRecordIndexByID(ARecordID);
    if (index >= 0)
        DeleteRecord(index, ABeginEndUpdate);
}

void TfraGridViewFrame::DeleteCurrentRow()
{
    const int index = GetFocusedDataRowIndex();
    if (index >= 0)
        DeleteRecord(index, true);
}

void TfraGridViewFrame::DeleteAllRecords()
{
    GetDataController()->BeginFullUpdate();
    GetDataController()->SetRecordCount(0);
    GetDataController()->EndFullUpdate();
    FireChangedRecordCountEvent();
}

void TfraGridViewFrame::FireChangedRecordCountEvent()
{
    // Silent during a load or while the controller is locked. The code that ends the bracket is
    // expected to call this again afterwards, as EndDataLock does when the count differs.
    if (FLoadingInProgress || GetDataController()->IsLocked())
        return;
    if (FOnChangedRecordCount)
        FOnChangedRecordCount(this);
    UpdateInfoPanel();
    UpdateFormCaption();
}

bool TfraGridViewFrame::HasRecords() const
{
    return GetDataController()->RecordCount() > 0;
}

// ---- IDs and rows -------------------------------------------------------------------------------

void TfraGridViewFrame::CreateRecordIndexMap()
{
    if (!FColumnID)
        return;
    FRecordIndexMap = std::make_unique<QHash<qint64, int>>();
    RebuildRecordIndexMap();
}

void TfraGridViewFrame::RebuildRecordIndexMap()
{
    if (!FColumnID || !FRecordIndexMap)
        return;
    FRecordIndexMap->clear();
    const int count = GetDataController()->RecordCount();
    FRecordIndexMap->reserve(count);
    // If an ID occurs more than once, the later record replaces the earlier one in the map.
    // Records without an ID share the key 0.
    for (int r = 0; r < count; ++r)
        FRecordIndexMap->insert(RecordID(r), r);
}

int TfraGridViewFrame::GetRecordIndexByID(qint64 ARecordID) const
{
    if (FRecordIndexMap)
        return FRecordIndexMap->value(ARecordID, -1);
    if (!FColumnID)
        throw Exception(QStringLiteral("Frame not initialized. Set property ColumnID."));
    const int count = GetDataController()->RecordCount();
    for (int r = 0; r < count; ++r)
        if (RecordID(r) == ARecordID)
            return r;
    return -1;
}

// The IDs come out in reverse record order, because IterateData walks from the last record to the
// first. Records with IDs 7, 0, 9, 7 give 7, 9: the 0 is skipped and the second 7 is already
// known. An ID the filter rejects is not remembered, so another record with the same ID is offered
// to the filter again.
void TfraGridViewFrame::GetDataIDs(QList<qint64> &AIDs, const TCallbackGridViewFrameIterateFilter &AFilterFunc)
{
    if (!FColumnID)
        throw Exception(QStringLiteral("Frame not initialized. Set the ColumnID property."));
    AIDs.clear();
    QSet<qint64> seen;
    IterateData(false, [&](TGridDataController *AController, int ARecordIndex, bool &AStop) {
        const qint64 id = RecordID(ARecordIndex);
        if (id == 0 || seen.contains(id))
            return;
        if (AFilterFunc && !AFilterFunc(AController, ARecordIndex, AStop))
            return;
        seen.insert(id);
        AIDs.append(id);
    });
}

// The result follows the record order, not the order of AIDs. IDs that are not found are left out,
// and an ID held by several records yields several indexes.
QList<int> TfraGridViewFrame::GetDataRowIndexes(const QList<qint64> &AIDs)
{
    if (!FColumnID)
        throw Exception(QStringLiteral("Frame not initialized. Set the ColumnID property."));
    const QSet<qint64> ids(AIDs.begin(), AIDs.end());
    QList<int> result;
    result.reserve(AIDs.size());
    for (int r = 0; r < GetDataController()->RecordCount(); ++r)
        if (ids.contains(RecordID(r)))
            result.append(r);
    return result;
}

void TfraGridViewFrame::IterateData(bool ABeginEndUpdate, const TCallbackGridViewFrameIterateData &ACallback)
{
    TControllerUpdate update(GetDataController(), ABeginEndUpdate);
    bool stop = false;
    // Going backwards lets the callback delete the record it was given: the records still to be
    // visited have lower indexes and do not move. Setting the stop argument ends the walk after
    // the current call.
    for (int r = GetDataController()->RecordCount() - 1; r >= 0 && !stop; --r)
        ACallback(GetDataController(), r, stop);
}

void TfraGridViewFrame::IterateView(bool ABeginEndUpdate, const TCallbackGridViewFrameIterateView &ACallback)
{
    // The view need not match the data while a bracket is open, so the callback is not called at
    // all then.
    if (FDataLockCount > 0)
        return;
    // The list of rows is taken before the first callback, so changes the callback makes to the
    // view do not disturb the loop. Each record is turned into a model index only when its turn
    // comes.
    const std::vector<int> rows = GetViewData()->VisibleRows();
    TControllerUpdate update(GetDataController(), ABeginEndUpdate);
    bool stop = false;
    for (auto it = rows.rbegin(); it != rows.rend() && !stop; ++it)
        ACallback(GetViewData()->IndexOfRecord(*it), stop);
}

int TfraGridViewFrame::GetDataRowCount() const
{
    return GetViewData()->DataRowCount();
}

QModelIndex TfraGridViewFrame::GetFocusedDataRow() const
{
    const QModelIndex current = grGrid->currentIndex();
    // Group rows have no record index and count as no data row. The result is moved to column 0,
    // so it does not depend on which cell of the row has the focus.
    if (GetDataController()->RecordCount() == 0 || GetViewData()->RecordIndexOf(current) < 0)
        return QModelIndex();
    return current.siblingAtColumn(0);
}

bool TfraGridViewFrame::HasFocusedDataRow() const
{
    return GetFocusedDataRow().isValid();
}

qint64 TfraGridViewFrame::GetFocusedDataRowID() const
{
    if (!FColumnID)
        throw Exception(QStringLiteral("Frame not initialized. Set property ColumnID."));
    const int record = GetViewData()->RecordIndexOf(GetFocusedDataRow());
    // Gives 0 both when no data row is focused and when the focused record has no ID;
    // HasFocusedDataRow tells the two apart.
    return record < 0 ? 0 : RecordID(record);
}

int TfraGridViewFrame::GetFocusedDataRowIndex() const
{
    const int record = GetViewData()->RecordIndexOf(grGrid->currentIndex());
    // An index at or beyond the record count becomes -1, so DeleteCurrentRow does not act on a row
    // the controller no longer holds. A group row also ends up negative.
    return record < GetDataController()->RecordCount() ? record : -1;
}

void TfraGridViewFrame::MakeFocusedRecordVisible()
{
    if (grGrid->currentIndex().isValid())
        grGrid->scrollTo(grGrid->currentIndex());
}

bool TfraGridViewFrame::SetFocusedRecordID(qint64 ARecordID)
{
    // The value -1 stands for "no record" and is refused before the search. The result is also
    // false when the record exists but has no row in the view; the focus then stays where it was.
    if (ARecordID == -1 || !FColumnID)
        return false;
    for (int r = 0; r < GetDataController()->RecordCount(); ++r)
        if (RecordID(r) == ARecordID) {
            const QModelIndex index = GetViewData()->IndexOfRecord(r);
            if (!index.isValid())
                return false;
            grGrid->setCurrentIndex(index);
            return true;
        }
    return false;
}

void TfraGridViewFrame::Unselect()
{
    grGrid->setCurrentIndex(QModelIndex());
    grGrid->clearSelection();
}

// ---- Reload -------------------------------------------------------------------------------------

void TfraGridViewFrame::Reload()
{
    // A reload asked for while rows are being changed in place runs once that change is complete.
    if (FDataLockCount > 0 && !FLoadingInProgress) {
        FReloadPending = true;
        return;
    }
    // During a load the call goes straight on. ReloadData itself ignores it if the load was
    // started from there.
    ReloadData(nullptr);
}

void TfraGridViewFrame::RunPendingReload()
{
    if (!FReloadPending)
        return;
    // The flag is cleared before the reload starts. The reload opens and closes brackets of its
    // own, and the end of the outermost one comes back here; with the flag still set it would ask
    // for another reload.
    FReloadPending = false;
    ReloadData(nullptr);
}

void TfraGridViewFrame::ReloadData(QObject *ASender)
{
    // FLoading blocks a second reload started from within FOnReload. The position is stored around
    // the whole handler and restored after a failure too, and the flag is cleared before the
    // exception goes on, so that the next reload is not refused.
    if (FLoading || !FOnReload)
        return;
    ClearStrikeOutRows();
    FLoading = true;
    FGridViewRowPositionManager->StoreCurrentRowPosition();
    try {
        FOnReload(ASender);
    } catch (...) {
        FGridViewRowPositionManager->RestoreCurrentRowPosition();
        FLoading = false;
        throw;
    }
    FGridViewRowPositionManager->RestoreCurrentRowPosition();
    FLoading = false;
}

// ---- Search -------------------------------------------------------------------------------------

void TfraGridViewFrame::SetSearchText(const QString &AValue)
{
    // Setting a different text emits textChanged, so the search follows by itself when the timer
    // fires; no call to ApplySearch is needed.
    edtText->setText(AValue);
}

void TfraGridViewFrame::SearchTextChanged()
{
    tmrAutoSearch->stop();
    tmrAutoSearch->start();
    UpdateClearButton();
}

void TfraGridViewFrame::UpdateClearButton()
{
    btnClear->setEnabled(!edtText->text().isEmpty());
}

void TfraGridViewFrame::AutoSearchTimerFired()
{
    if (!Trim(edtText->text()).isEmpty()) {
        ApplySearch();
    } else {
        // A text of blanks is emptied in the box as well. That change restarts the timer, and
        // ApplySearch stops it again, so the handler does not keep triggering itself.
        edtText->clear();
        ApplySearch();
    }
}

void TfraGridViewFrame::StopAutoSearch()
{
    tmrAutoSearch->stop();
}

void TfraGridViewFrame::ApplySearch()
{
    // The count is raised by this method and by WithoutViewFilters, which has taken the search out
    // on purpose; a call that arrives in either case must not rebuild the filter underneath it.
    if (FFilterLockCount > 0)
        return;
    ++FFilterLockCount;
    try {
        TFilterUpdate update(grtvGridView->Filter());
        // The old branches are removed before the new ones are added, otherwise the previous
        // search would stay in the filter and narrow the result further. Passing false keeps the
        // grouping columns and values, from which AddGroupingFilter builds its branch again. The
        // filter update ends inside the try block, while the lock count is still raised.
        ClearLikeFilter();
        ClearGroupingFilter(false);
        AddLikeFilter();
        AddGroupingFilter();
        grtvGridView->Filter().SetActive(true);
    } catch (...) {
        --FFilterLockCount;
        throw;
    }
    --FFilterLockCount;
    StopAutoSearch();
    ExpandAll();
}

void TfraGridViewFrame::AddLikeFilter()
{
    const QString text = Trim(edtText->text());
    if (text.isEmpty() || !FOnAddLikeFilterColumns)
        return;
    TGridFilterCriteria &filter = grtvGridView->Filter();
    // Two structures are built side by side: the list of conditions in the filter and a
    // description of it in FLikeFilterInfo. ClearLikeFilter later finds the list by that
    // description, so whatever is added to one must be added to the other in the same form.
    FLikeFilterInfo = std::make_unique<TGridColumnFilterInfoList>(fboOr);
    FLikeFilterItemList = filter.Root()->AddItemList(fboOr);
    filter.SetIgnoreCase(true);
    FLikeFilterText = text;
    FOnAddLikeFilterColumns([this](TGridColumn *AColumn) { AddLikeFilterColumn(AColumn); });
    // These two exist only while the callback runs. AddLikeFilterColumn ignores calls made at any
    // other time, because the list pointer is null then.
    FLikeFilterItemList = nullptr;
    FLikeFilterText.clear();
}

void TfraGridViewFrame::AddLikeFilterColumn(TGridColumn *AColumn)
{
    if (!FLikeFilterItemList || !AColumn)
        return;
    // Hidden columns are not searched, since a match there would show a row with no visible
    // reason. Their highlight handler is removed too, as it may remain from a search made while
    // the column was shown.
    if (!AColumn->Visible) {
        grtvGridView->SetOnCustomDrawCell(AColumn, nullptr);
        return;
    }
    // The typed text is matched literally: "%" and "_" a user types stand for themselves.
    const Variant value(FLikeFilterText);
    FLikeFilterItemList->AddItem(AColumn, foContains, value, Quote(FLikeFilterText));
    FLikeFilterInfo->AddItemInfo(std::make_unique<TGridColumnFilterInfoItem>(AColumn, value, foContains));
    // Marks the first match in a cell, ignoring case: for the text "port" in "North Port" the
    // start is 6 and the length 4. The handler reads the search box each time it draws, so the
    // mark follows the typing even before the timer applies the filter.
    grtvGridView->SetOnCustomDrawCell(AColumn, [this](TGridColumn *, TGridCellDrawInfo &AInfo) {
        const QString text = edtText->text();
        if (Trim(text).isEmpty() || !AInfo.IsTextEditor)
            return;
        const qsizetype position = AInfo.Text.toLower().indexOf(text.toLower());
        if (position < 0)
            return;
        AInfo.SelStart = int(position);
        AInfo.SelLength = int(text.size());
        AInfo.SelectionColor = QColor(255, 210, 0);
    });
}

void TfraGridViewFrame::ClearLikeFilter()
{
    if (!FLikeFilterInfo)
        return;
    // The branch is looked up by its description because no pointer to it is kept; the filter may
    // have been cleared or replaced in the meantime. If it is not found there is nothing to free,
    // and only the description is dropped.
    if (TGridFilterCriteriaNode *node
        = TBarMenuFilterManager::GetFilterByInfo(grtvGridView->Filter().Root(), FLikeFilterInfo.get()))
        grtvGridView->Filter().FreeNode(node);
    FLikeFilterInfo.reset();
}

void TfraGridViewFrame::AddGroupingFilter()
{
    // The second column counts only if there is a first. With both set, the branch reads "column 1
    // = value 1 and column 2 = value 2", and the same two conditions are recorded in
    // FGroupingFilterInfo so that ClearGroupingFilter can find the branch.
    if (!FGroupingFilterColumn1)
        return;
    TGridFilterCriteriaItemList *list = grtvGridView->Filter().Root()->AddItemList(fboAnd);
    FGroupingFilterInfo = std::make_unique<TGridColumnFilterInfoList>(fboAnd);
    const auto add = [&](TGridColumn *AColumn, const Variant &AValue) {
        const QString text = AValue.IsEmptyOrNull() ? QString() : AValue.ToString();
        list->AddItem(AColumn, foEqual, AValue, Quote(text));
        FGroupingFilterInfo->AddItemInfo(std::make_unique<TGridColumnFilterInfoItem>(AColumn, AValue, foEqual));
    };
    add(FGroupingFilterColumn1, FGroupingFilterValue1);
    if (FGroupingFilterColumn2)
        add(FGroupingFilterColumn2, FGroupingFilterValue2);
}

void TfraGridViewFrame::ClearGroupingFilter(bool AResetValues)
{
    if (FGroupingFilterInfo) {
        TFilterUpdate update(grtvGridView->Filter());
        if (TGridFilterCriteriaNode *node
            = TBarMenuFilterManager::GetFilterByInfo(grtvGridView->Filter().Root(), FGroupingFilterInfo.get()))
            grtvGridView->Filter().FreeNode(node);
        FGroupingFilterInfo.reset();
    }
    // Without the reset only the branch goes and can be rebuilt from the stored columns and
    // values, as ApplySearch and WithoutViewFilters do. With it the grouping filter is given up
    // for good.
    if (AResetValues) {
        FGroupingFilterColumn1 = FGroupingFilterColumn2 = nullptr;
        FGroupingFilterValue1 = FGroupingFilterValue2 = Variant::Null();
    }
}

void TfraGridViewFrame::HideSearchControls()
{
    lgSearch->hide();
}

void TfraGridViewFrame::ShowSearchControls()
{
    lgSearch->show();
}

void TfraGridViewFrame::HideGrouping()
{
    grGroupByBox->hide();
}

void TfraGridViewFrame::ExpandAll()
{
    grGrid->ExpandAllGroups();
}

void TfraGridViewFrame::CollapseAll()
{
    grGrid->CollapseAllGroups();
}

void TfraGridViewFrame::ApplyBestFit()
{
    grGrid->ApplyBestFit();
    FBestFitApplied = true;
}

// ---- Grouping buttons ---------------------------------------------------------------------------

void TfraGridViewFrame::TGroupingButtonInfo::SetDown(bool ADown)
{
    if (BarLargeButton)
        BarLargeButton->SetDown(ADown);
    // Releasing an AutoHide button hides the column that GroupingButtonClick had made visible for
    // the grouping.
    if (!ADown && AutoHide && GroupColumn && GroupColumn->Visible) {
        GroupColumn->Visible = false;
    }
}

void TfraGridViewFrame::RegisterGroupingButton(const TGroupingButtonInfo &AInfo)
{
    AInfo.BarLargeButton->SetButtonStyle(bsChecked);
    // A button without a group column stands for "no grouping", which is the state the grid starts
    // in, so it starts pressed.
    if (!AInfo.GroupColumn)
        AInfo.BarLargeButton->SetDown(true);
    FGroupingButtons.push_back(AInfo);
}

void TfraGridViewFrame::AddGroupingButton(TBarButton *ABarLargeButton, TGridColumn *AGridColumn, bool AAutoHide)
{
    // The click handler keeps the button's position in FGroupingButtons. The entry is appended
    // right after this, so the positions match as long as entries are not removed or reordered.
    const int index = int(FGroupingButtons.size());
    ABarLargeButton->SetOnClick(TNotifyEvent::Keyed(
        ABarLargeButton, this, [this, index](QObject *) { GroupingButtonClick(index, 0, {}, {}); }));
    RegisterGroupingButton({ABarLargeButton, AGridColumn, nullptr, nullptr, AAutoHide});
}

void TfraGridViewFrame::AddGroupingButtonWithFilter(TBarButton *ABarLargeButton, TGridColumn *AGroupColumn,
    bool AAutoHide, TGridColumn *AFilterColumn1, const Variant &AFilterValue1)
{
    const int index = int(FGroupingButtons.size());
    ABarLargeButton->SetOnClick(TNotifyEvent::Keyed(ABarLargeButton, this,
        [this, index, AFilterValue1](QObject *) { GroupingButtonClick(index, 1, AFilterValue1, {}); }));
    RegisterGroupingButton({ABarLargeButton, AGroupColumn, AFilterColumn1, nullptr, AAutoHide});
}

void TfraGridViewFrame::AddGroupingButtonWithFilters(TBarButton *ABarLargeButton, TGridColumn *AGroupColumn,
    bool AAutoHide, TGridColumn *AFilterColumn1, const Variant &AFilterValue1, TGridColumn *AFilterColumn2,
    const Variant &AFilterValue2)
{
    const int index = int(FGroupingButtons.size());
    ABarLargeButton->SetOnClick(
        TNotifyEvent::Keyed(ABarLargeButton, this, [this, index, AFilterValue1, AFilterValue2](QObject *) {
            GroupingButtonClick(index, 2, AFilterValue1, AFilterValue2);
        }));
    RegisterGroupingButton({ABarLargeButton, AGroupColumn, AFilterColumn1, AFilterColumn2, AAutoHide});
}

void TfraGridViewFrame::GroupingButtonClick(
    int AButton, int AFilterCount, const Variant &AValue1, const Variant &AValue2)
{
    const TGroupingButtonInfo info = FGroupingButtons[size_t(AButton)];
    {
        // Both updates stay open over the whole change, so the grouping and the filter of the
        // previous button and those of the new one are exchanged inside one bracket.
        TFilterUpdate filterUpdate(grtvGridView->Filter());
        TViewUpdate viewUpdate(*grtvGridView);
        grtvGridView->ClearGrouping();
        ClearGroupingFilter(true);
        if (AFilterCount >= 1) {
            FGroupingFilterColumn1 = info.FilterColumn1;
            FGroupingFilterValue1 = AValue1;
        }
        if (AFilterCount == 2) {
            FGroupingFilterColumn2 = info.FilterColumn2;
            FGroupingFilterValue2 = AValue2;
        }
        // Must come after the filter fields are set, because it builds the grouping branch from
        // them, together with the current search text.
        ApplySearch();
        if (info.GroupColumn) {
            info.GroupColumn->Visible = true;
            grtvGridView->SetGroupIndex(info.GroupColumn, 0);
        }
    }
    // ApplySearch has already expanded the rows, but before the new grouping was set, so the new
    // groups are expanded here.
    ExpandAll();
}

void TfraGridViewFrame::SyncGroupingButtons()
{
    const QVector<TGridColumn *> grouped = grtvGridView->GroupedColumns();
    bool keepFilter = false;
    // Without grouping, the buttons that have no group column are pressed. With one grouped
    // column, a button is pressed if it groups by that column and its filter columns are the
    // active ones. With two or more grouped columns, none is pressed.
    for (TGroupingButtonInfo &button : FGroupingButtons) {
        bool down = false;
        if (grouped.isEmpty()) {
            down = !button.GroupColumn;
        } else if (grouped.size() == 1 && button.GroupColumn) {
            down = button.GroupColumn == grouped.first() && button.FilterColumn1 == FGroupingFilterColumn1
                && button.FilterColumn2 == FGroupingFilterColumn2;
            if (down && button.FilterColumn1)
                keepFilter = true;
        }
        button.SetDown(down);
    }
    // When the user has regrouped by hand and no button with a filter is pressed any more, its
    // filter goes too; otherwise rows would stay hidden with no button to show why.
    if (!keepFilter && (FGroupingFilterInfo || FGroupingFilterColumn1))
        ClearGroupingFilter(true);
    // Releasing a button may have hidden its group column by a plain assignment, so the view is
    // told to take up the columns again.
    grtvGridView->NotifyColumnsChanged();
}

void TfraGridViewFrame::ResetGroupingAndFiltering()
{
    {
        // Removes the grouping and the filter that belongs to a grouping button. The search text
        // and the user's own column filters remain.
        TFilterUpdate filterUpdate(grtvGridView->Filter());
        TViewUpdate viewUpdate(*grtvGridView);
        grtvGridView->ClearGrouping();
        ClearGroupingFilter(true);
    }
    for (TGroupingButtonInfo &button : FGroupingButtons)
        button.SetDown(!button.GroupColumn);
}

void TfraGridViewFrame::SetGroupingByColumn(TGridColumn *AColumn)
{
    // Held around the reset and the new grouping, so both fall into one view update. A null column
    // leaves the grid ungrouped.
    TViewUpdate viewUpdate(*grtvGridView);
    ResetGroupingAndFiltering();
    if (AColumn)
        grtvGridView->SetGroupIndex(AColumn, 0);
}

bool TfraGridViewFrame::GroupedByColumn(TGridColumn *AColumn) const
{
    const QVector<TGridColumn *> grouped = grtvGridView->GroupedColumns();
    return grouped.size() == 1 && grouped.first() == AColumn;
}

void TfraGridViewFrame::GridGroupingChanged()
{
    if (!IsFrameOwnerReady())
        return;
    SyncGroupingButtons();
    if (FOnGroupingChanged)
        FOnGroupingChanged(this);
}

void TfraGridViewFrame::GridFilterChanged()
{
    // While the report manager loads a set of filters, the filter passes through half-finished
    // states; the controls are not updated for those.
    if (!IsFrameOwnerReady() || FBarReportManager->IsLoadingFilters())
        return;
    if (FOnChangedRecordCount)
        FOnChangedRecordCount(this);
    UpdateAllControls();
}

void TfraGridViewFrame::FocusedRowChanged()
{
    // A focus move during a load replaces the stored position, so that the later restore goes to
    // the newer row. It is recorded even when the owner is not ready, which is why it comes before
    // the test below.
    if (FLoadingInProgress && !FIgnoreFocusedRecordChangedEvent)
        FGridViewRowPositionManager->UpdateCurrentRowPosition();
    if (!IsFrameOwnerReady() || FBarReportManager->IsLoadingFilters())
        return;
    const QModelIndex row = GetFocusedDataRow();
    if (f_FocusedRecordID) {
        const int record = row.isValid() ? GetViewData()->RecordIndexOf(row) : -1;
        // The linked filter gets 0 when no data row is focused, when rows are chosen by check
        // marks, or when there is no ID column.
        const qint64 id = record < 0 || IsCheckedMode() || !FColumnID ? 0 : RecordID(record);
        f_FocusedRecordID->SetFilterValue(id, TBarMenuFilterView::fceAuto);
    }
    if (FOnDataRowFocus)
        FOnDataRowFocus(row);
    UpdateAllControls();
}

// ---- Information panel and caption --------------------------------------------------------------

void TfraGridViewFrame::SetInfoPanel(
    TInfoPanel *AInfoPanel, TInfoPanelUpdater AHandler, TInfoPanelStateBuilder AStateBuilder)
{
    FInfoPanel = AInfoPanel;
    FInfoPanelUpdater = std::move(AHandler);
    FInfoPanelStateBuilder = std::move(AStateBuilder);
}

void TfraGridViewFrame::SetInfoPanel(
    TInfoPanel *AInfoPanel, const QString &ADescription, const QString &AEntityNameTemplate)
{
    // The shorter forms are wrapped step by step into the five-argument updater. The explicit type
    // picks the right overload, and the two texts are captured by value because the updater is
    // called long after this returns.
    SetInfoPanel(AInfoPanel, TInfoPanelUpdater2([ADescription, AEntityNameTemplate](QString &D, QString &T) {
        D = ADescription;
        T = AEntityNameTemplate;
    }));
}

void TfraGridViewFrame::SetInfoPanel(TInfoPanel *AInfoPanel, TInfoPanelUpdater2 AHandler)
{
    SetInfoPanel(AInfoPanel, TInfoPanelUpdater([AHandler](QString &D, QString &T, bool &A, QString &OD, int &OC) {
        // The handler cannot supply these values, so they are set to "nothing to select, no other
        // filters" for UpdateInfoPanel, which adds the count to that of the filter bar.
        A = false;
        OD.clear();
        OC = 0;
        AHandler(D, T);
    }),
        nullptr);
}

void TfraGridViewFrame::SetInfoPanel(TInfoPanel *AInfoPanel, TInfoPanelUpdater4 AHandler)
{
    SetInfoPanel(AInfoPanel, TInfoPanelUpdater([AHandler](QString &D, QString &T, bool &A, QString &OD, int &OC) {
        A = false;
        AHandler(D, T, OD, OC);
    }),
        nullptr);
}

void TfraGridViewFrame::BuildInfoPanelState(QString &AState)
{
    // Becomes one line of the state that UpdateInfoPanel compares, so showing or hiding the frame
    // counts as a change and the panel is rebuilt.
    AState = isVisible() ? QStringLiteral("True") : QStringLiteral("False");
}

void TfraGridViewFrame::BuildFormCaption(const QString &, bool, QString &AResult)
{
    AResult.clear();
}

void TfraGridViewFrame::GetColumnFiltersDescription(int &ACount, QString &AText) const
{
    ACount = 0;
    AText.clear();
    QStringList captions;
    const TGridFilterCriteria &filter = grtvGridView->Filter();
    // Searches a list and its nested lists for a condition on the column and stops at the first
    // one. Columns are counted, not conditions: two conditions on Name and one on City give 2 and
    // "You also have column filters for: Name, City."
    std::function<bool(const TGridFilterCriteriaItemList *, const TGridColumn *)> names
        = [&](const TGridFilterCriteriaItemList *AList, const TGridColumn *AColumn) {
              for (int i = 0; i < AList->Count(); ++i) {
                  const TGridFilterCriteriaNode *node = AList->Items(i);
                  if (node->IsItemList() ? names(static_cast<const TGridFilterCriteriaItemList *>(node), AColumn)
                                         : static_cast<const TGridFilterCriteriaItem *>(node)->ItemLink() == AColumn)
                      return true;
              }
              return false;
          };
    for (int i = 0; i < grtvGridView->ColumnCount(); ++i) {
        const TGridColumn *column = grtvGridView->Column(i);
        if (!column->VisibleForCustomization || column->Caption.isEmpty())
            continue;
        // The search and grouping filters are the frame's own, not column filters.
        bool own = false;
        for (const auto *info : {FLikeFilterInfo.get(), FGroupingFilterInfo.get()})
            if (info)
                if (const TGridFilterCriteriaNode *node = TBarMenuFilterManager::GetFilterByInfo(filter.Root(), info))
                    own = own || names(static_cast<const TGridFilterCriteriaItemList *>(node), column);
        if (!own && names(filter.Root(), column))
            captions.append(column->Caption);
    }
    ACount = int(captions.size());
    if (ACount > 0)
        AText = QStringLiteral("You also have column filters for: ") + captions.join(QStringLiteral(", "))
            + QStringLiteral(".");
}

void TfraGridViewFrame::UpdateInfoPanel()
{
    if (!FInfoPanel || !FInfoPanelUpdater || IsFrameOwnerCreatingOrDestroying())
        return;
    // A saved report stands for its filters: they are neither counted nor described.
    const QString reportName = FBarReportManager->ReportName();
    const QString reportDescription = FBarReportManager->GetReportDescription();
    const bool hasReport = !reportName.isEmpty();
    const bool hasDefaultFilters = !hasReport && FBarReportManager->HasAllDefaultFilters();
    int barCount = 0, columnCount = 0;
    QString barDescription, columnDescription;
    if (!hasReport) {
        FBarReportManager->GetFilterCountAndDescription(barCount, barDescription, false);
        GetColumnFiltersDescription(columnCount, columnDescription);
    }
    QString state;
    BuildInfoPanelState(state);
    // The panel is rebuilt only when this joined text differs from the last one. Whatever
    // influences the wording below must therefore appear here, or a change to it would not reach
    // the screen.
    QStringList lines {state, reportName, hasDefaultFilters ? QStringLiteral("True") : QStringLiteral("False"),
        QString::number(columnCount), columnDescription, QString::number(barCount), barDescription};
    QString description, entityNameTemplate, otherDescription, infoPanelDescription;
    bool askToSelect = false;
    int otherCount = 0;
    // A state builder supplies the state without running the updater, which is then called only if
    // the text really has to be built. Without a builder the updater runs every time, since its
    // results are the state.
    if (FInfoPanelStateBuilder) {
        lines.append(FInfoPanelStateBuilder().FStateString);
    } else {
        FInfoPanelUpdater(description, entityNameTemplate, askToSelect, otherDescription, otherCount);
        // An empty template means the handler has nothing to say yet; the panel keeps its present
        // text.
        if (entityNameTemplate.isEmpty())
            return;
        BuildFormCaption(entityNameTemplate, askToSelect, infoPanelDescription);
        lines << infoPanelDescription << (askToSelect ? QStringLiteral("True") : QStringLiteral("False"))
              << otherDescription << QString::number(otherCount) << description;
    }
    TInfoPanelState panelState;
    panelState.FStateString = lines.join(QStringLiteral("\r\n"));
    if (!FInfoPanel->IsStateChanged(panelState))
        return;
    const bool wasVisible = isVisible();
    FInfoPanel->BuildText(panelState,
        [this, hasReport, reportDescription, hasDefaultFilters, barCount, barDescription, columnCount,
            columnDescription, description, entityNameTemplate, askToSelect, otherDescription, otherCount,
            infoPanelDescription](TInfoPanel *APanel) mutable {
            APanel->BeginUpdate();
            APanel->Clear(false);
            APanel->SetGlyphType(TInfoPanel::gtInfo);
            // With a state builder the captured texts are still empty at this point and are filled
            // now, which is why the lambda is mutable.
            if (FInfoPanelStateBuilder) {
                FInfoPanelUpdater(description, entityNameTemplate, askToSelect, otherDescription, otherCount);
                BuildFormCaption(entityNameTemplate, askToSelect, infoPanelDescription);
            }
            TBarMenuReportManager *reports = FBarReportManager.get();
            // The links hold a plain pointer to the report manager, which the frame owns, so they
            // are usable only as long as the frame exists.
            const TReferenceToProcedure clear = [reports] { reports->ResetFilters(); };
            const TReferenceToProcedure reset = [reports] { reports->ResetFiltersToDefaults(); };
            if (hasReport) {
                APanel->AddText(reportDescription + QStringLiteral(" You can "));
                APanel->AddText(QStringLiteral("reset all filters to defaults"), reset);
                APanel->AddText(QStringLiteral(" to return to the default view."));
            } else {
                QString sentence = description;
                // Filters of the bar and those reported by the handler are counted together: 2 and
                // 1 are announced as 3, with the handler's description placed before that of the
                // bar.
                if (barCount + otherCount > 0)
                    sentence += QStringLiteral(" after running ")
                        + CountToText(barCount + otherCount, QStringLiteral("filter"), QStringLiteral("filters"))
                        + QStringLiteral(": ")
                        + JoinWithSeparator(otherDescription, barDescription, QStringLiteral(" and "));
                sentence = EnsureSentenceEnd(sentence);
                if (columnCount > 0)
                    sentence += QStringLiteral(" ") + columnDescription;
                APanel->AddText(sentence);
                const bool filtersSet = barCount > 0 || columnCount > 0;
                // Four cases: filters set that equal the defaults offer only clearing; other
                // filters offer clearing and resetting; no filters where defaults exist offer only
                // resetting; no filters where that is also the default add no sentence.
                if (filtersSet || !hasDefaultFilters) {
                    APanel->AddText(QStringLiteral("You can "));
                    if (hasDefaultFilters) {
                        APanel->AddText(QStringLiteral("clear all filters."), clear);
                    } else if (filtersSet) {
                        APanel->AddText(QStringLiteral("clear all filters"), clear);
                        APanel->AddText(QStringLiteral(" or "));
                        APanel->AddText(QStringLiteral("reset all filters to defaults."), reset);
                    } else {
                        APanel->AddText(QStringLiteral("reset all filters to defaults."), reset);
                    }
                }
            }
            APanel->AddText(infoPanelDescription);
            APanel->EndUpdate();
        });
    // If building the text has changed the frame's own visibility, the earlier state is put back.
    if (isVisible() != wasVisible)
        setVisible(wasVisible);
}

void TfraGridViewFrame::SetFormCaptionBuilder(
    const QString &AFormCaption, const QString &ARecordNameSingle, const QString &ARecordNamePlural)
{
    // The builder runs each time a caption is needed, so the row count is the current one. During
    // a load the count is replaced by the loading suffix, for example "Orders (loading...)".
    FFormCaptionBuilder = [this, AFormCaption, ARecordNameSingle, ARecordNamePlural](bool ALoading, QString &ACaption) {
        ACaption = ALoading
            ? AFormCaption + LoadingSuffix
            : TVdcMainForm::BuildFormCaption(AFormCaption, GetDataRowCount(), ARecordNameSingle, ARecordNamePlural);
    };
}

void TfraGridViewFrame::SetFormCaptionBuilder(
    TFormCaptionBuilder AFormCaptionBuilder, const QString &ARecordNameSingle, const QString &ARecordNamePlural)
{
    FFormCaptionBuilder
        = [this, AFormCaptionBuilder, ARecordNameSingle, ARecordNamePlural](bool ALoading, QString &ACaption) {
              QString caption;
              AFormCaptionBuilder(ALoading, caption);
              ACaption = ALoading
                  ? caption + LoadingSuffix
                  : TVdcMainForm::BuildFormCaption(caption, GetDataRowCount(), ARecordNameSingle, ARecordNamePlural);
          };
}

// Here the plural name comes before the singular one, the reverse of the overloads above. Both are
// strings, so swapped arguments compile without a warning.
void TfraGridViewFrame::SetFormCaptionBuilder(const QString &AFormCaption, std::function<qint64()> AUserID,
    const QString &ARecordNamePlural, const QString &ARecordNameSingle)
{
    FFormCaptionBuilder
        = [this, AFormCaption, AUserID, ARecordNamePlural, ARecordNameSingle](bool ALoading, QString &ACaption) {
              // The user is asked for on each call, so the caption follows a changed selection.
              // Without a positive ID, a caption of "Tasks" becomes "Tasks all users" before the
              // count or the loading suffix is added.
              const qint64 userID = AUserID ? AUserID() : 0;
              QString who = QStringLiteral("all users");
              if (userID > 0)
                  if (const auto facts = GetPermissionFacts())
                      who = facts->GetUserNameByID(userID);
              const QString caption = AFormCaption + QStringLiteral(" ") + who;
              ACaption = ALoading
                  ? caption + LoadingSuffix
                  : TVdcMainForm::BuildFormCaption(caption, GetDataRowCount(), ARecordNameSingle, ARecordNamePlural);
          };
}

void TfraGridViewFrame::SetStandardGridViewBehavior(const QString &)
{
    grGrid->LockedStateLabel()->setText(LockedStateText);
}

void TfraGridViewFrame::SetStandardGridViewBehavior(
    const QString &AFormCaption, const QString &ARecordNameSingle, const QString &ARecordNamePlural)
{
    SetStandardGridViewBehavior(ARecordNamePlural);
    SetFormCaptionBuilder(AFormCaption, ARecordNameSingle, ARecordNamePlural);
}

void TfraGridViewFrame::SetStandardGridViewBehavior(
    TFormCaptionBuilder AFormCaptionBuilder, const QString &ARecordNameSingle, const QString &ARecordNamePlural)
{
    SetStandardGridViewBehavior(ARecordNamePlural);
    SetFormCaptionBuilder(std::move(AFormCaptionBuilder), ARecordNameSingle, ARecordNamePlural);
}

void TfraGridViewFrame::SetStandardGridViewBehavior(const QString &AFormCaption, std::function<qint64()> AUserID,
    const QString &ARecordNamePlural, const QString &ARecordNameSingle)
{
    SetStandardGridViewBehavior(ARecordNamePlural);
    SetFormCaptionBuilder(AFormCaption, std::move(AUserID), ARecordNamePlural, ARecordNameSingle);
}

QString TfraGridViewFrame::FormCaptionText() const
{
    QString caption;
    if (FFormCaptionBuilder)
        FFormCaptionBuilder(FLoadingInProgress, caption);
    return caption;
}

void TfraGridViewFrame::UpdateFormCaption()
{
    if (!FFormCaptionBuilder)
        return;
    QWidget *control = this;
    // Climbs to the topmost widget, whose title is to be set. A hidden frame on the way means that
    // this grid is not the one being shown, so it must not overwrite the title.
    while (control->parentWidget()) {
        if (control != this && qobject_cast<TfraBase *>(control) && control->isHidden())
            return;
        control = control->parentWidget();
    }
    // A frame that has no parent yet, or whose topmost widget is not a window, has no title to
    // set.
    if (control == this || !control->isWindow())
        return;
    // The loading caption needs no row count and is shown even though the controller is locked.
    // Otherwise the title waits until the lock is gone, because the count may still change.
    if (FLoadingInProgress)
        control->setWindowTitle(FormCaptionText());
    else if (!GetDataController()->IsLocked())
        control->setWindowTitle(FormCaptionText());
}

// ---- Struck-out rows ----------------------------------------------------------------------------

void TfraGridViewFrame::ClearStrikeOutRows()
{
    FStrikeOutIDs.clear();
    grGrid->viewport()->update();
}

void TfraGridViewFrame::AddStrikeOutRecordIndexes(const QList<QPair<int, QString>> &AErrorListWithIndexes)
{
    if (!FColumnID)
        return;
    QList<QPair<qint64, QString>> list;
    // Indexes are turned into IDs at once, so the marks stay with their records when rows are
    // later added or removed.
    for (const auto &[index, text] : AErrorListWithIndexes)
        list.append({RecordID(index), text});
    AddStrikeOutRecordIDs(list);
}

void TfraGridViewFrame::AddStrikeOutRecordIDs(const QList<QPair<qint64, QString>> &AErrorListWithIDs)
{
    if (!FColumnID)
        return;
    // The given list replaces the earlier marks, whereas AddStrikeOutRecordID adds to them. If an
    // ID appears twice in the list, its last text stays.
    FStrikeOutIDs.clear();
    for (const auto &[id, text] : AErrorListWithIDs)
        FStrikeOutIDs.insert(id, text);
    grGrid->viewport()->update();
}

void TfraGridViewFrame::AddStrikeOutRecordIDs(const QList<qint64> &AIDs)
{
    QList<QPair<qint64, QString>> list;
    for (qint64 id : AIDs)
        list.append({id, QString()});
    AddStrikeOutRecordIDs(list);
}

void TfraGridViewFrame::AddStrikeOutRecordIndex(int ARecordIndex, const QString &AErrorText)
{
    if (FColumnID)
        AddStrikeOutRecordID(RecordID(ARecordIndex), AErrorText);
}

void TfraGridViewFrame::AddStrikeOutRecordID(qint64 ARecordID, const QString &AErrorText)
{
    // An ID that is already marked keeps its first text.
    if (!FColumnID || FStrikeOutIDs.contains(ARecordID))
        return;
    FStrikeOutIDs.insert(ARecordID, AErrorText);
    grGrid->viewport()->update();
}

QString TfraGridViewFrame::StrikeOutText(int ARecordIndex) const
{
    // An empty result means either that the row is not struck out or that it was marked without a
    // text.
    return FColumnID ? FStrikeOutIDs.value(RecordID(ARecordIndex)) : QString();
}

// ---- Layouts ------------------------------------------------------------------------------------

void TfraGridViewFrame::SetGridPath(const QString &AGridPath)
{
    FGridPath = AGridPath;
    // The layout commands exist only for a grid whose layout is stored.
    const TBarItemVisible visible = FGridPath.isEmpty() ? ivNever : ivAlways;
    barbSaveTableLayout->SetVisible(visible);
    barbClearTableLayout->SetVisible(visible);
}

bool TfraGridViewFrame::LoadGridLayout()
{
    TGuiLayoutManager *manager = GuiLayoutManager();
    // The tests run from left to right, so the layout is read only when there is a manager, a
    // column manager and a path. A missing one counts as "no layout", and UpdateGridLayout then
    // falls back to the default columns.
    FGridLayoutLoaded = manager && FColumnManager && !FGridPath.isEmpty()
        && manager->LoadGridLayout(
            [this](QIODevice &AStream) { FColumnManager->LoadLayoutFromStream(AStream, false, QString()); }, FGridPath);
    if (FGridLayoutLoaded) {
        FBestFitApplied = true;
        // The loaded layout may bring its own grouping, so the buttons are matched to it.
        SyncGroupingButtons();
    }
    return FGridLayoutLoaded;
}

void TfraGridViewFrame::WithoutViewFilters(bool AFilterBar, const std::function<void()> &AWork)
{
    TGridFilterCriteria &filter = grtvGridView->Filter();
    // Keeps ApplySearch from putting the search back while AWork runs. The count is lowered on
    // every way out, including an exception from the work.
    ++FFilterLockCount;
    try {
        TFilterUpdate update(filter);
        ClearLikeFilter();
        ClearGroupingFilter(false);
        // The filter bar's conditions go out and come back as they stand: resetting and restoring the
        // filter views would announce two filter changes and reload the grid.
        TGridFilterCriteria kept;
        if (AFilterBar) {
            // The copy is taken after the search and grouping branches are gone, so they are not
            // in it and do not end up twice when they are added again below.
            CopyFilterList(*filter.Root(), *kept.Root());
            for (TBarMenuFilterView *view : FBarReportManager->Filters())
                if (!view->IsHidden() && view->GridColumn() && view->FilterInfo())
                    while (TGridFilterCriteriaNode *node
                        = TBarMenuFilterManager::GetFilterByInfo(filter.Root(), view->FilterInfo()))
                        filter.FreeNode(node);
        }
        const auto putBack = [&] {
            if (AFilterBar) {
                // Clearing first makes the copy exact. Without AFilterBar the filter is left as
                // the work has made it, and only the search and grouping branches are added.
                filter.Root()->Clear();
                CopyFilterList(*kept.Root(), *filter.Root());
            }
            AddLikeFilter();
            AddGroupingFilter();
        };
        try {
            AWork();
        } catch (...) {
            // A failed save or load must not cost the user the active filters, so they are put
            // back before the exception goes on.
            putBack();
            throw;
        }
        putBack();
    } catch (...) {
        --FFilterLockCount;
        throw;
    }
    --FFilterLockCount;
}

void TfraGridViewFrame::SaveGridLayout(bool AForceSave)
{
    TGuiLayoutManager *manager = GuiLayoutManager();
    // Unless forced, a grid without records is not saved, so an empty view does not replace the
    // stored layout. The menu command passes true and saves regardless.
    if (FGridPath.isEmpty() || !manager || !FColumnManager || (!AForceSave && !HasRecords()))
        return;
    // Only the user's own column filters are stored.
    WithoutViewFilters(true, [&] {
        manager->SaveGridLayout([this](QIODevice &AStream) { FColumnManager->SaveLayoutToStream(AStream); }, FGridPath);
    });
}

void TfraGridViewFrame::SaveViewToStream(std::unique_ptr<QBuffer> &AStream, const QString &)
{
    AStream.reset();
    if (!FColumnManager)
        return;
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    WithoutViewFilters(true, [&] { FColumnManager->SaveLayoutToStream(*stream); });
    // Handed over only after the layout has been written. If there is no column manager or the
    // writing throws, the caller is left with a null stream and not with half a layout.
    AStream = std::move(stream);
}

void TfraGridViewFrame::RestoreView(QIODevice *AStream, int AVersion, const QString &ARestoreViewName)
{
    if (!AStream || !FColumnManager)
        return;
    AStream->seek(0);
    // Reports written before the version column existed are applied without their filter.
    const bool withFilter = AVersion > 0 && GuiReportsTablesVersion() >= TDBC_GuiReports::VersionColumnTablesVersion;
    // The layout replaces the filter; the search and grouping-button parts are applied again after it.
    WithoutViewFilters(false, [&] {
        FColumnManager->LoadLayoutFromStream(*AStream, withFilter, ARestoreViewName);
        // The layout was applied without a filter, so the conditions of the previous view are
        // still there and have to go. The search and grouping branches are added again after this
        // step.
        if (!withFilter)
            grtvGridView->Filter().Root()->Clear();
    });
    // The report's columns stand: the end of the next loading must not put the defaults over them.
    FGridLayoutLoaded = true;
    FBestFitApplied = true;
    SyncGroupingButtons();
}

bool TfraGridViewFrame::SetDefaultGridColumns(bool AReset)
{
    if (FOnSetDefaultGridColumns)
        FOnSetDefaultGridColumns(this);
    if (AReset) {
        {
            TFilterUpdate filterUpdate(grtvGridView->Filter());
            TViewUpdate viewUpdate(*grtvGridView);
            // The frame's own branches are removed through their methods before the whole filter
            // is cleared, so that their descriptions do not outlive them.
            ClearLikeFilter();
            ClearGroupingFilter(true);
            grtvGridView->ClearSorting();
            grtvGridView->ClearGrouping();
            grtvGridView->Filter().Clear();
        }
        for (TGroupingButtonInfo &button : FGroupingButtons)
            button.SetDown(!button.GroupColumn);
        // The text in the search box survives the reset, so its filter is built again.
        ApplySearch();
    }
    if (TGuiLayoutManager *manager = GuiLayoutManager(); manager && !FGridPath.isEmpty())
        manager->ClearGridLayout(FGridPath);
    ApplyBestFit();
    // With no rows there was nothing to measure for the widths, so the flag stays false and
    // UpdateGridLayout tries again after the next load. With rows the layout counts as settled.
    FGridLayoutLoaded = HasRecords();
    return FGridLayoutLoaded;
}

void TfraGridViewFrame::UpdateGridLayout(bool AExpand)
{
    if (AExpand)
        ExpandAll();
    if (!FGridLayoutLoaded && !LoadGridLayout())
        SetDefaultGridColumns(false);
}

// ---- Controls -----------------------------------------------------------------------------------

bool TfraGridViewFrame::UpdateAllControls()
{
    const bool canEnable = TfraBase::UpdateAllControls();
    if (canEnable) {
        // The panel's counts are unreliable while the controller is locked, so it is skipped then.
        // UpdateFormCaption makes its own test for loading and locking.
        if (!GetDataController()->IsLocked())
            UpdateInfoPanel();
        UpdateFormCaption();
    }
    return canEnable;
}

void TfraGridViewFrame::SetActiveControl(QWidget *AForm)
{
    // Tried again on later calls until the main form reports success; after that the focus is left
    // to the user. The search box is preferred, and the grid is used when the search controls are
    // hidden.
    if (!FIsActiveControlSet)
        FIsActiveControlSet
            = TVdcMainForm::SetActiveControl(AForm, lgSearch->isVisible() ? static_cast<QWidget *>(edtText) : grGrid);
}

void TfraGridViewFrame::SetParentForm(QWidget *AParentForm)
{
    TfraBase::SetParentForm(AParentForm);
    if (FBarReportManager)
        FBarReportManager->SetParentForm(AParentForm);
}

// ---- Popup menu --------------------------------------------------------------------------------

void TfraGridViewFrame::SetPopupMenuItemVisibleExport(bool AValue, const QString &AExportFileName)
{
    FExportFileName = AExportFileName;
    barsiExport->SetVisible(AValue ? ivAlways : ivNever);
}

void TfraGridViewFrame::SetPopupMenuItemVisiblePrint(bool AValue)
{
    barbPrint->SetVisible(AValue ? ivAlways : ivNever);
}

void TfraGridViewFrame::SetPopupMenuItemDefault(TBarItem *ABarItem)
{
    const auto setBold = [](TBarItem *AItem, bool ABold) {
        QFont font = AItem->DisplayAction()->font();
        font.setBold(ABold);
        AItem->DisplayAction()->setFont(font);
    };
    // The former default loses its bold font before the new one gets it. Passing null leaves no
    // default, and a double click then uses the edit action.
    if (FBarItemDefault)
        setBold(FBarItemDefault, false);
    FBarItemDefault = ABarItem;
    if (ABarItem)
        setBold(ABarItem, true);
}

TBarItem *TfraGridViewFrame::PopupMenuItemDefault() const
{
    return FBarItemDefault;
}

void TfraGridViewFrame::SetEditActionForDoubleClick(TAction *AAction)
{
    FEditActionForDoubleClick = AAction;
}

void TfraGridViewFrame::AddPopupMenuItem(
    TBarItem *ABarItem, int AIndex, bool AIsSeparatedBefore, bool AIsSeparatedAfter)
{
    TBarItemLinks &links = barpmGridView->ItemLinks();
    links.Insert(AIndex, ABarItem, AIsSeparatedBefore);
    // A separator is stored on the link that follows it, so the one after the new item belongs to
    // the next link. Inserting at 2 into a menu of 5 sets it on link 3; an item added at the end
    // has no next link. Passing false removes a separator that link had before.
    if (AIndex + 1 < links.Count())
        links.SetBeginGroup(AIndex + 1, AIsSeparatedAfter);
}

void TfraGridViewFrame::ExportGrid(int AKind)
{
    if (!FExportFileName.isEmpty())
        ExportGridToFile(AKind, grGrid, FExportFileName);
}

void TfraGridViewFrame::PrintGrid()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintGridTo(printer);
}

void TfraGridViewFrame::PrintGridTo(QPrinter &APrinter)
{
    // The grid goes through the HTML export, so every row is printed, groups expanded, and the
    // table is laid out to the page width.
    QTemporaryDir folder;
    // The folder is deleted when this method returns. The file object is declared after it and so
    // is closed first, and the document is filled from memory, so printing does not depend on the
    // file.
    if (!folder.isValid())
        throw Exception(QStringLiteral("Could not create a temporary folder for printing."));
    const QString fileName = folder.filePath(QStringLiteral("grid.html"));
    ExportGridModel(*grGrid->model(), gekHTML, fileName, window()->windowTitle(), ShownGridColumns(grGrid));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Could not read the grid for printing: ") + file.errorString());
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    document.print(&APrinter);
}

// ---- Value comparers ------------------------------------------------------------------------------

int TfraGridViewFrame::CompareVariantsDefault(const Variant &AValue1, const Variant &AValue2) const
{
    // The qualification is needed in these four methods: inside the class the bare name finds the
    // member, which takes two arguments and hides the free function of the same name.
    return bcv::CompareVariantsDefault(AValue1, AValue2, GetDataController()->Options());
}

int TfraGridViewFrame::CompareVariantsAsCurrency(const Variant &AValue1, const Variant &AValue2) const
{
    return bcv::CompareVariantsAsCurrency(AValue1, AValue2, GetDataController()->Options());
}

int TfraGridViewFrame::CompareVariantsAsPercent(const Variant &AValue1, const Variant &AValue2) const
{
    return bcv::CompareVariantsAsPercent(AValue1, AValue2, GetDataController()->Options());
}

int TfraGridViewFrame::CompareVariantsAsAge(const Variant &AValue1, const Variant &AValue2) const
{
    return bcv::CompareVariantsAsAge(AValue1, AValue2, GetDataController()->Options());
}

void TfraGridViewFrame::ShowPopupMenu()
{
    barpmGridView->Popup();
    barpmGridView->Menu()->popup(QCursor::pos());
}

void TfraGridViewFrame::GridContextMenu(const QPoint &APos)
{
    RunCommand([&] {
        barpmGridView->Popup();
        // Scroll areas report the position relative to the viewport and not to the widget, so it
        // is mapped from there; mapping from the grid itself would shift the menu by the size of
        // the headers.
        barpmGridView->Menu()->popup(grGrid->viewport()->mapToGlobal(APos));
    });
}

} // namespace bcv
