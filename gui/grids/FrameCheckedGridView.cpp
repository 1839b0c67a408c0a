/*
 * Adds selection by check boxes to a grid frame, keeping the ticks as Boolean values in an extra
 * column. The visibility of that column is itself the mode: while it is hidden, the focused row
 * counts as the selection. User actions, iterations and most bulk changes collect the record
 * indexes whose tick changed and report them to FOnChecked, followed by an update of the controls;
 * SetCheckedIDs and AddCheckedID report nothing. Across a reload the selection travels as record
 * IDs: BeginLoadingFrame stores them, UpdateRecord ticks the matching records and EndLoadingFrame
 * finishes the restore. Methods that load or reset a layout put the mode back afterwards.
 */
#include "gui/grids/FrameCheckedGridView.h"

#include "foundation/core/Exception.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "gui/BarRoutines.h"
#include "gui/UnitDataModule.h"
#include "gui/VdcDlgAlertWindow.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassGridViewRowPositionManager.h"
#include "gui/grids/VdcDlgListBox.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "platform/widgets/GridViewData.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>

namespace bcv {

namespace {

/// The data controller's update bracket, closed also on exceptions.
struct TUpdateBracket {
    // With AUse false the bracket holds no controller and does nothing, so a method with an
    // optional bracket needs no second code path.
    explicit TUpdateBracket(TGridDataController *AController, bool AUse = true)
        : Controller(AUse ? AController : nullptr)
    {
        if (Controller)
            Controller->BeginUpdate();
    }
    ~TUpdateBracket()
    {
        if (Controller)
            Controller->EndUpdate();
    }
    // A copy would close the same update a second time in its destructor, so copying is ruled out.
    TUpdateBracket(const TUpdateBracket &) = delete;
    TUpdateBracket &operator=(const TUpdateBracket &) = delete;
    TGridDataController *Controller;
};

const QString ErrorNoColumnID = QStringLiteral("Frame not initialized. Set the ColumnID property.");

} // namespace

TfraCheckedGridViewFrame::TfraCheckedGridViewFrame(QWidget *AOwner) : TfraGridViewFrame(AOwner)
{
    // The column starts hidden, which means the mode is off. It is kept out of the column
    // customisation because showing it there would switch the mode on past SetCheckedMode and its
    // events.
    FColumnChecked = grtvGridView->CreateColumn(QStringLiteral("grtvGridViewColumnChecked"), QStringLiteral("X"));
    FColumnChecked->ValueType = TGridValueType::Boolean;
    FColumnChecked->Width = 25;
    FColumnChecked->Visible = false;
    FColumnChecked->VisibleForCustomization = false;

    auto button = [this](const char *AName, const QString &ACaption, const QString &AHint, int AImageIndex) {
        return NewBarButton(bmGridView, AName, ACaption, AHint, AImageIndex);
    };
    barbCheckedMode
        = button("barbCheckedMode", QStringLiteral("Multiselect mode"), QStringLiteral("Multiselect mode"), -1);
    barbCheckedMode->SetButtonStyle(bsChecked);
    barbCheckedMode->SetOnClick(TNotifyEvent(this, &TfraCheckedGridViewFrame::barbCheckedModeClick));
    barbCheckAll = button("barbCheckAll", QStringLiteral("Select all"), QStringLiteral("Select all"), 120);
    barbCheckAll->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { CheckAllInView(true); }));
    barbUncheckAll = button("barbUncheckAll", QStringLiteral("Unselect all"), QStringLiteral("Unselect all"), 119);
    barbUncheckAll->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { CheckAllInView(false); }));
    barbImportSelectionFromClipboard = button(
        "barbImportSelectionFromClipboard", QStringLiteral("Import selection from clipboard..."), QString(), 474);
    barbImportSelectionFromClipboard->SetOnClick(
        TNotifyEventHandler::Create(this, [this](QObject *) { barbImportSelectionFromClipboardClick(); }));
    barbExportSelectionToClipboard
        = button("barbExportSelectionToClipboard", QStringLiteral("Export selection to clipboard..."), QString(), 475);
    barbExportSelectionToClipboard->SetOnClick(
        TNotifyEventHandler::Create(this, [this](QObject *) { barbExportSelectionToClipboardClick(); }));

    // The popup menu in its order; a true marks an item that begins a group. Items the grid frame does
    // not have are left out; any other item of the menu follows at the end.
    const std::pair<const char *, bool> order[]
        = {{"barbCreate", false}, {"barbEdit", false}, {"barbDelete", false}, {"barsiExport", true},
            {"barbPrint", true}, {"barbCheckedMode", true}, {"barbCheckAll", false}, {"barbUncheckAll", false},
            {"barbExportSelectionToClipboard", true}, {"barbImportSelectionFromClipboard", false}, {"barbReload", true},
            {"barbFixColumnWidths", false}, {"barbCustomizeColumns", false}, {"barbExpandAll", false},
            {"barbCollapseAll", false}, {"barbSaveTableLayout", false}, {"barbClearTableLayout", false}};
    QVector<TBarItemLink> links;
    bool beginGroup = false;
    for (const auto &[name, group] : order) {
        // A group mark is carried over missing items. If barbCheckedMode were not in the manager,
        // its mark would pass to barbCheckAll and the separator would stay. The first link gets no
        // mark, so the menu does not open with a separator.
        beginGroup = beginGroup || group;
        if (TBarItem *item = bmGridView->FindItemByName(QString::fromLatin1(name))) {
            links.append(TBarItemLink {item, beginGroup && !links.isEmpty(), true});
            beginGroup = false;
        }
    }
    // Assign below replaces the whole list, so links that the order does not name are copied over
    // first, with their own group marks, or they would vanish from the menu.
    for (const TBarItemLink &link : barpmGridView->ItemLinks().Links())
        if (std::none_of(links.begin(), links.end(), [&](const TBarItemLink &L) { return L.Item == link.Item; }))
            links.append(link);
    barpmGridView->ItemLinks().Assign(links);

    grGrid->installEventFilter(this);
    // The index serves only to recognise the check column; the toggle itself works on the focused
    // row.
    connect(grGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex &AIndex) {
        if (CheckedMode() && grtvGridView->ColumnByItemIndex(AIndex.column()) == FColumnChecked)
            ToggleFocusedRecordCheck();
    });
    connect(grtvGridView, &TGridTableView::GroupingChanged, this, &TfraCheckedGridViewFrame::ViewChanged);
    connect(&grtvGridView->Filter(), &TGridFilterCriteria::Changed, this, &TfraCheckedGridViewFrame::ViewChanged);
    connect(grGrid, &TGrid::GroupRowExpanded, this, &TfraCheckedGridViewFrame::ViewChanged);
    connect(grGrid, &TGrid::GroupRowCollapsed, this, &TfraCheckedGridViewFrame::ViewChanged);
}

// The button and the action belong to the owner and can outlive the frame, so they must not keep a
// handler that points here. The button's handler is removed only if it is still this one; a
// handler someone else has set since stays.
TfraCheckedGridViewFrame::~TfraCheckedGridViewFrame()
{
    const TNotifyEvent click(this, &TfraCheckedGridViewFrame::barbCheckedModeClick);
    if (FMultiCheckButton && FMultiCheckButton->OnClick() == click)
        FMultiCheckButton->SetOnClick(TNotifyEvent());
    if (FMultiCheckAction)
        FMultiCheckAction->ClearOnExecute(this);
}

void TfraCheckedGridViewFrame::CreateColumnManager(TGridViewColumnBehaviorManager *AColumnBehaviorManager,
    TGridViewColumnGroupManager *AColumnGroupManager, int AEstimatedColumnCount)
{
    TfraGridViewFrame::CreateColumnManager(AColumnBehaviorManager, AColumnGroupManager, AEstimatedColumnCount);
    if (ColumnManager())
        ColumnManager()->SetCheckedColumn(FColumnChecked);
}

// ---- Mode ---------------------------------------------------------------------------------------

int TfraCheckedGridViewFrame::CheckedColumnIndex() const
{
    return FColumnChecked->ItemIndex;
}

bool TfraCheckedGridViewFrame::CheckedMode() const
{
    return FColumnChecked->Visible;
}

// Shows or hides the check column and, if asked, tells the rest of the program. The column changes
// in any case; the event, the focused-record filter and the control update follow only with
// AFireUAC, a ready owner and no filters being loaded. The ticks themselves stay in the data, so
// switching off and on again brings them back.
void TfraCheckedGridViewFrame::SetCheckedMode(bool AValue, bool AFireUAC)
{
    if (FColumnChecked->Visible != AValue) {
        FColumnChecked->Visible = AValue;
        grtvGridView->NotifyColumnsChanged();
    }
    if (!AFireUAC || !IsFrameOwnerReady() || GetBarReportManager()->IsLoadingFilters())
        return;
    if (FOnCheckedModeChanged)
        FOnCheckedModeChanged(this);
    // Views that follow the focused row follow none while several rows can be chosen.
    if (TBarMenuFilterView_ID *focused = GetFilter_FocusedRecordID()) {
        // ID 0 stands for no record. Switching the mode on sends 0; switching it off sends the
        // focused row's ID, or 0 when no row is focused or no ID column is set.
        qint64 id = 0;
        if (!AValue && ColumnID())
            if (const int index = GetFocusedDataRowIndex(); index >= 0)
                id = RecordID(index);
        focused->SetFilterValue(id, TBarMenuFilterView::fceAuto);
    }
    FireUpdateAllControls();
}

void TfraCheckedGridViewFrame::SetCheckedModeButton(TBarLargeButton *AMultiCheckButton)
{
    // The button's state wins over the frame's at the moment of binding, and it is taken over
    // without events because the owner is still being set up.
    SetCheckedMode(AMultiCheckButton->Down(), false);
    FMultiCheckButton = AMultiCheckButton;
    AMultiCheckButton->SetOnClick(TNotifyEvent(this, &TfraCheckedGridViewFrame::barbCheckedModeClick));
}

void TfraCheckedGridViewFrame::SetCheckedModeAction(TAction *AMultiCheckAction)
{
    SetCheckedMode(AMultiCheckAction->isChecked(), false);
    FMultiCheckAction = AMultiCheckAction;
    // The frame is passed as the owner of the handler, which lets the destructor remove it with
    // ClearOnExecute(this).
    AMultiCheckAction->SetOnExecute([this] { barbCheckedModeClick(FMultiCheckAction); }, this);
}

void TfraCheckedGridViewFrame::barbCheckedModeClick(QObject *)
{
    // The new mode is the reverse of the column's, not the state of the sender, so the popup item,
    // the ribbon button and the action can share this handler.
    SetCheckedMode(!CheckedMode(), true);
    // A check button toggles itself before its click handler; every mirror ends on the mode.
    barbCheckedMode->SetDown(CheckedMode());
    if (FMultiCheckAction)
        FMultiCheckAction->setChecked(CheckedMode());
    if (FMultiCheckButton)
        FMultiCheckButton->SetDown(CheckedMode());
}

void TfraCheckedGridViewFrame::SetPopupMenuItemImageIndexCheckedMode(int AValue)
{
    barbCheckedMode->SetImageIndex(AValue);
}

void TfraCheckedGridViewFrame::SetPopupMenuItemCaptionCheckedMode(const QString &AValue)
{
    barbCheckedMode->SetCaption(AValue);
}

bool TfraCheckedGridViewFrame::GetPopupMenuItemEnabledCheckedMode() const
{
    return barbCheckedMode->Enabled();
}

void TfraCheckedGridViewFrame::SetPopupMenuItemEnabledCheckedMode(bool AValue)
{
    // The three controls that switch the mode are enabled and disabled together, so that none of
    // them offers what another refuses.
    barbCheckedMode->SetEnabled(AValue);
    if (FMultiCheckButton)
        FMultiCheckButton->SetEnabled(AValue);
    if (FMultiCheckAction)
        FMultiCheckAction->setEnabled(AValue);
}

void TfraCheckedGridViewFrame::SetPopupMenuItemVisibleCheckedMode(TBarItemVisible AValue)
{
    barbCheckedMode->SetVisible(AValue);
    if (FMultiCheckButton)
        FMultiCheckButton->SetVisible(AValue);
}

// ---- Check states -------------------------------------------------------------------------------

bool TfraCheckedGridViewFrame::IsRecordChecked(int ARecordIndex) const
{
    // A record whose check value is empty or null counts as unchecked.
    const Variant &value = GetDataController()->GetValue(ARecordIndex, FColumnChecked->ItemIndex);
    return !value.IsEmptyOrNull() && value.ToBool();
}

void TfraCheckedGridViewFrame::SetRecordChecked(int ARecordIndex, bool AValue)
{
    GetDataController()->SetValue(ARecordIndex, FColumnChecked->ItemIndex, Variant(AValue));
}

// Both lists carry record indexes, although their type is a list of IDs. An index holds only while
// no record is added, removed or moved, so a handler should use it at once and not keep it.
void TfraCheckedGridViewFrame::NotifyChecked(const TStdUniqueIdList &AChecked, const TStdUniqueIdList &AUnchecked)
{
    if (FOnChecked)
        FOnChecked(AChecked, AUnchecked);
    FireUpdateAllControls();
}

int TfraCheckedGridViewFrame::GetCheckedCount() const
{
    // Outside the mode the focused row is the whole selection, so the answer is 1 or 0, whatever
    // ticks the hidden column still holds.
    if (!CheckedMode())
        return HasFocusedDataRow() ? 1 : 0;
    // A locked controller is not counted, and the answer is 0 even if records are ticked.
    if (GetDataController()->IsLocked())
        return 0;
    int count = 0;
    for (int r = 0; r < GetDataController()->RecordCount(); ++r)
        count += IsRecordChecked(r) ? 1 : 0;
    return count;
}

int TfraCheckedGridViewFrame::GetUncheckedCount() const
{
    // Outside the mode the answer is 0, not the number of unfocused rows. In the mode, 10 records
    // with 3 ticks give 7.
    if (!CheckedMode() || GetDataController()->IsLocked())
        return 0;
    return GetDataController()->RecordCount() - GetCheckedCount();
}

// Gives the selection in record order, without ID 0 and with repeated IDs once: ticked records
// with the IDs 5, 0, 7 and 5 give 5 and 7. The caller's list is emptied first, and the call raises
// when no ID column is set, in either mode.
void TfraCheckedGridViewFrame::GetCheckedIDs(QList<qint64> &AIDs) const
{
    AIDs.clear();
    if (!ColumnID())
        throw Exception(ErrorNoColumnID);
    if (!CheckedMode()) {
        const int focused = GetFocusedDataRowIndex();
        if (focused >= 0 && RecordID(focused) != 0)
            AIDs.append(RecordID(focused));
        return;
    }
    QSet<qint64> seen;
    for (int r = 0; r < GetDataController()->RecordCount(); ++r) {
        const qint64 id = RecordID(r);
        if (id != 0 && IsRecordChecked(r) && !seen.contains(id)) {
            seen.insert(id);
            AIDs.append(id);
        }
    }
}

void TfraCheckedGridViewFrame::GetCheckedIDs(TStdUniqueIdList &AIDs) const
{
    // Collected in a local list first, so if the ID column is missing and the call raises, AIDs
    // still has its old content.
    QList<qint64> ids;
    GetCheckedIDs(ids);
    AIDs.Clear();
    for (const qint64 id : std::as_const(ids))
        AIDs.TryAdd(id);
}

std::unique_ptr<TStdUniqueIdList> TfraCheckedGridViewFrame::GetCheckedIDs() const
{
    auto result = std::make_unique<TStdUniqueIdList>(std::max(1, GetDataRowCount()), true);
    GetCheckedIDs(*result);
    return result;
}

std::unique_ptr<TStdUniqueIdList> TfraCheckedGridViewFrame::GetCheckedIndexes() const
{
    // These are record indexes and need no ID column, so this works where GetCheckedIDs would
    // raise.
    auto result = std::make_unique<TStdUniqueIdList>(std::max(1, GetDataRowCount()), true);
    if (CheckedMode()) {
        for (int r = 0; r < GetDataController()->RecordCount(); ++r)
            if (IsRecordChecked(r))
                result->TryAdd(r);
    } else {
        const int focused = GetFocusedDataRowIndex();
        if (focused >= 0 && focused < GetDataController()->RecordCount())
            result->TryAdd(focused);
    }
    return result;
}

// In the mode this runs through IterateData, so ticks changed by the callback are reported.
// Outside it the callback gets the focused record directly: there is no report, and its stop flag
// has no effect because nothing follows.
void TfraCheckedGridViewFrame::IterateChecked(const TCallbackGridViewFrameIterateData &ACallback)
{
    if (CheckedMode()) {
        IterateData(false, [&](TGridDataController *AController, int ARecordIndex, bool &AStop) {
            if (IsRecordChecked(ARecordIndex))
                ACallback(AController, ARecordIndex, AStop);
        });
        return;
    }
    const int focused = GetFocusedDataRowIndex();
    if (focused >= 0) {
        bool stop = false;
        ACallback(GetDataController(), focused, stop);
    }
}

// ---- Iteration with change tracking -------------------------------------------------------------

void TfraCheckedGridViewFrame::IterateData(bool ABeginEndUpdate, const TCallbackGridViewFrameIterateData &ACallback)
{
    // Until the owner is ready there is nobody to report to, so the base iterates without the
    // comparison.
    if (!IsFrameOwnerReady()) {
        TfraGridViewFrame::IterateData(ABeginEndUpdate, ACallback);
        return;
    }
    const int count = GetDataController()->RecordCount();
    TStdUniqueIdList checked(std::max(1, count), true);
    TStdUniqueIdList unchecked(std::max(1, count), true);
    {
        // The inner block closes the bracket before the report below, so FOnChecked runs when the
        // controller's update has ended.
        TUpdateBracket update(GetDataController(), ABeginEndUpdate);
        bool stop = false;
        // Records are visited from the last to the first and the tick is compared around each
        // callback. A callback that unticks a record and ticks it again therefore reports nothing
        // for it. Setting the stop flag ends the loop after the current record, whose change is
        // still noted.
        for (int r = count - 1; r >= 0 && !stop; --r) {
            const bool before = IsRecordChecked(r);
            ACallback(GetDataController(), r, stop);
            const bool after = IsRecordChecked(r);
            if (after != before)
                (after ? checked : unchecked).TryAdd(r);
        }
    }
    if (checked.Count() > 0 || unchecked.Count() > 0)
        NotifyChecked(checked, unchecked);
}

void TfraCheckedGridViewFrame::IterateView(bool ABeginEndUpdate, const TCallbackGridViewFrameIterateView &ACallback)
{
    if (!IsFrameOwnerReady()) {
        TfraGridViewFrame::IterateView(ABeginEndUpdate, ACallback);
        return;
    }
    // While the frame loads, nothing is visited and the callback does not run, unlike in
    // IterateData.
    if (IsFrameLoading())
        return;
    const int count = GetDataController()->RecordCount();
    TStdUniqueIdList checked(std::max(1, count), true);
    TStdUniqueIdList unchecked(std::max(1, count), true);
    TfraGridViewFrame::IterateView(ABeginEndUpdate, [&](const QModelIndex &ADataRow, bool &AStop) {
        const int r = GetViewData()->RecordIndexOf(ADataRow);
        // A view row that stands for no record has no tick to compare, so it is passed over and
        // the callback does not see it.
        if (r < 0)
            return;
        const bool before = IsRecordChecked(r);
        ACallback(ADataRow, AStop);
        const bool after = IsRecordChecked(r);
        if (after != before)
            (after ? checked : unchecked).TryAdd(r);
    });
    if (checked.Count() > 0 || unchecked.Count() > 0)
        NotifyChecked(checked, unchecked);
}

// ---- Bulk changes -------------------------------------------------------------------------------

void TfraCheckedGridViewFrame::CheckAllInView(bool ACheck)
{
    // Works on the rows that the view iteration visits, while CheckAllInData goes through the
    // controller's records. With a ready owner, rows already in the wanted state are not reported,
    // because IterateView compares before and after.
    IterateView(true,
        [&](const QModelIndex &ADataRow, bool &) { SetRecordChecked(GetViewData()->RecordIndexOf(ADataRow), ACheck); });
}

void TfraCheckedGridViewFrame::CheckAllInData(bool ACheck)
{
    IterateData(true, [&](TGridDataController *, int ARecordIndex, bool &) { SetRecordChecked(ARecordIndex, ACheck); });
}

// Sets the tick on the records the validator accepts; it is given the record index. Records it
// refuses keep their tick, and an accepted record already in the wanted state is neither written
// nor reported. An empty validator changes nothing.
void TfraCheckedGridViewFrame::Check(const TValidator &AValidator, bool AValue)
{
    if (!AValidator)
        return;
    const int count = GetDataController()->RecordCount();
    TStdUniqueIdList checked(std::max(1, count), true);
    TStdUniqueIdList unchecked(std::max(1, count), true);
    {
        TUpdateBracket update(GetDataController());
        for (int r = 0; r < count; ++r)
            if (AValidator(r) && IsRecordChecked(r) != AValue) {
                SetRecordChecked(r, AValue);
                (AValue ? checked : unchecked).TryAdd(r);
            }
    }
    if (IsFrameOwnerReady() && (checked.Count() > 0 || unchecked.Count() > 0))
        NotifyChecked(checked, unchecked);
}

// Replaces the whole selection: with the list 5 and 7, a ticked record with ID 9 loses its tick.
// An empty list leaves the ticks as they are instead of clearing them. The call sends no event and
// updates no controls, so a caller that needs either has to do it.
void TfraCheckedGridViewFrame::SetCheckedIDs(const TStdUniqueIdList &AIDs)
{
    if (AIDs.Count() == 0 || IsFrameLoading() || !ColumnID())
        return;
    TUpdateBracket update(GetDataController());
    for (int r = 0; r < GetDataController()->RecordCount(); ++r)
        SetRecordChecked(r, AIDs.HasKey(RecordID(r)));
}

// Adds to the selection and leaves the other ticks alone. If several records carry the ID, they
// are all ticked. As in SetCheckedIDs, nothing is reported.
void TfraCheckedGridViewFrame::AddCheckedID(qint64 AID)
{
    if (IsFrameLoading() || !ColumnID())
        return;
    TUpdateBracket update(GetDataController());
    for (int r = 0; r < GetDataController()->RecordCount(); ++r)
        if (RecordID(r) == AID)
            SetRecordChecked(r, true);
}

void TfraCheckedGridViewFrame::UncheckedAllStrikeOutRecords()
{
    // Taken by reference, since the loop removes IDs from the frame's own map: a struck-out record
    // that gets unticked is no longer struck out. Struck-out records without a tick keep their
    // entry.
    QHash<qint64, QString> &strikeOut = StrikeOutIDs();
    if (strikeOut.isEmpty() || !ColumnID())
        return;
    const int count = GetDataController()->RecordCount();
    TStdUniqueIdList unchecked(std::max(1, count), true);
    {
        TUpdateBracket update(GetDataController());
        for (int r = 0; r < count; ++r) {
            const qint64 id = RecordID(r);
            if (strikeOut.contains(id) && IsRecordChecked(r)) {
                SetRecordChecked(r, false);
                strikeOut.remove(id);
                unchecked.TryAdd(r);
            }
        }
    }
    if (unchecked.Count() == 0)
        return;
    // The strike-out map is not part of the grid's data, so the change in it needs a repaint of
    // its own.
    grGrid->viewport()->update();
    if (IsFrameOwnerReady())
        NotifyChecked(TStdUniqueIdList(1, true), unchecked);
}

// The selection is held as IDs because deleting a record shifts the indexes behind it: once record
// 2 is gone, the former record 5 is record 4. IDs that are not found are skipped. Outside the mode
// this deletes the focused row.
void TfraCheckedGridViewFrame::DeleteCheckedRows()
{
    QList<qint64> ids;
    GetCheckedIDs(ids);
    if (ids.isEmpty())
        return;
    RowPositionManager()->StoreCurrentRowPosition();
    int deleted = 0;
    try {
        // The bracket lies inside the try block, so it has closed before the row position is
        // restored, both after success and after an exception.
        TUpdateBracket update(GetDataController());
        for (const qint64 id : std::as_const(ids)) {
            const int index = GetRecordIndexByID(id);
            if (index >= 0) {
                GetDataController()->DeleteRecord(index);
                ++deleted;
            }
        }
    } catch (...) {
        RowPositionManager()->RestoreCurrentRowPosition();
        throw;
    }
    RowPositionManager()->RestoreCurrentRowPosition();
    if (deleted == 0)
        return;
    if (IsFrameOwnerReady()) {
        FireChangedRecordCountEvent();
        FireUpdateAllControls();
    }
    if (HasRecordIndexMap())
        RebuildRecordIndexMap();
}

// ---- Toggling one row ---------------------------------------------------------------------------

bool TfraCheckedGridViewFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The space key is not consumed here; the event goes on to the base filter, whose answer
    // decides.
    if (AWatched == grGrid && AEvent->type() == QEvent::KeyPress && CheckedMode()
        && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Space)
        ToggleFocusedRecordCheck();
    return TfraGridViewFrame::eventFilter(AWatched, AEvent);
}

void TfraCheckedGridViewFrame::ToggleFocusedRecordCheck()
{
    // Toggling needs a writable grid, a focused row and an ID column, because the queued
    // CheckRecord finds the row again by its ID. A row with ID 0 could not be found and is left
    // alone.
    const int index = GetFocusedDataRowIndex();
    if (GetGridReadOnly() || index < 0 || !ColumnID())
        return;
    const qint64 id = RecordID(index);
    if (id == 0)
        return;
    // Applied after the grid has finished with the click or key, as a posted message would be.
    const bool wasChecked = IsRecordChecked(index);
    // The ID is passed instead of the index, as records may move before the queued call runs. With
    // the frame as its context, the call is dropped if the frame is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, id, wasChecked] { CheckRecord(id, wasChecked); }, Qt::QueuedConnection);
}

void TfraCheckedGridViewFrame::CheckRecord(qint64 AID, bool AWasChecked)
{
    // The target comes from the tick as it was before the click or key. If the grid has meanwhile
    // flipped the value itself, AWasChecked is false, the target is true, the record already holds
    // true, and the check below ends the call instead of flipping it back.
    const bool wanted = !AWasChecked;
    int index = GetFocusedDataRowIndex();
    if (index < 0 || RecordID(index) != AID) {
        // Locate the record whose ID column shows the ID and focus it.
        index = -1;
        // The ID is compared as text, so record 1042 is found only if its ID cell shows exactly
        // "1042"; a digit separator in the column's display would hide it. The search ends at the
        // first match that could also be focused.
        const QString text = QString::number(AID);
        for (int r = 0; r < GetDataController()->RecordCount() && index < 0; ++r)
            if (GetDataController()->GetDisplayText(r, ColumnID()->ItemIndex) == text && SetFocusedRecordID(AID))
                index = GetFocusedDataRowIndex();
    }
    if (index < 0 || IsRecordChecked(index) == wanted)
        return;
    SetRecordChecked(index, wanted);
    if (!IsFrameOwnerReady())
        return;
    if (FOnChecked) {
        TStdUniqueIdList checked(1, true);
        TStdUniqueIdList unchecked(1, true);
        (wanted ? checked : unchecked).TryAdd(index);
        FOnChecked(checked, unchecked);
    }
    FireUpdateAllControls();
}

// ---- Keeping the selection across loads ---------------------------------------------------------

void TfraCheckedGridViewFrame::SetToBeCheckedIDs(const TStdUniqueIdList *AIDs)
{
    FCheckedIDs.reset();
    if (AIDs && AIDs->Count() > 0)
        FCheckedIDs = AIDs->GetCopy();
}

void TfraCheckedGridViewFrame::SetToBeCheckedID(qint64 AID)
{
    FCheckedIDs = std::make_unique<TStdUniqueIdList>(1, true);
    FCheckedIDs->TryAdd(AID);
}

bool TfraCheckedGridViewFrame::HasToBeCheckedIDs() const
{
    return FCheckedIDs && FCheckedIDs->Count() > 0;
}

// Stores the ticked IDs at the outermost level only, where the counter goes from 0 to 1. IDs
// already waiting from SetToBeCheckedIDs take precedence over the present ticks. The counter rises
// even when nothing is stored, so each call needs its RestoreCheckedRows.
void TfraCheckedGridViewFrame::BackupCheckedRows()
{
    ++FCheckedNestedLevel;
    if (CheckedMode() && FCheckedNestedLevel <= 1 && !FCheckedIDs) {
        FCheckedIDs = std::make_unique<TStdUniqueIdList>(std::max(1, GetDataRowCount()), true);
        GetCheckedIDs(*FCheckedIDs);
    }
}

void TfraCheckedGridViewFrame::RestoreCheckedRows()
{
    --FCheckedNestedLevel;
    // An inner level, for example from 2 down to 1, leaves the IDs waiting for the outermost one.
    if (FCheckedNestedLevel >= 1 || !FCheckedIDs)
        return;
    // The list is moved out of the field first. The steps below can run event handlers, and those
    // must not find the same IDs still waiting.
    const std::unique_ptr<TStdUniqueIdList> ids = std::move(FCheckedIDs);
    // A single ID outside the mode is a plain row choice: the row is focused and the mode stays
    // off.
    if (ids->Count() == 1 && !CheckedMode()) {
        SetFocusedRecordID(ids->GetKeyByIndex(0));
        if (!IsFrameLoaded())
            MakeFocusedRecordVisible();
    } else if (ids->Count() > 0) {
        // Several IDs outside the mode need the check boxes. The ticks are set before the click
        // turns the mode on, so the handlers it runs already see the selection.
        SetCheckedIDs(*ids);
        if (!CheckedMode())
            barbCheckedMode->Click();
        if (!IsFrameLoaded())
            MakeFirstCheckedRecordFocusedAndVisible();
    }
}

void TfraCheckedGridViewFrame::MakeFirstCheckedRecordFocusedAndVisible()
{
    const int recordCount = GetDataController()->RecordCount();
    // Goes by the rows of the view instead of the record order, so with a sorted grid the first
    // ticked row of the view is focused, not the one with the lowest index.
    for (const int r : GetViewData()->VisibleRows()) {
        if (r >= recordCount)
            break;
        if (IsRecordChecked(r)) {
            grGrid->setCurrentIndex(GetViewData()->IndexOfRecord(r));
            MakeFocusedRecordVisible();
            return;
        }
    }
}

void TfraCheckedGridViewFrame::BeginLoadingFrame(bool AIsBatchLoading)
{
    // The ticks are read before the base begins loading, while the old records are still there,
    // and only for the outermost load.
    if (LoadingLockCount() == 0)
        BackupCheckedRows();
    TfraGridViewFrame::BeginLoadingFrame(AIsBatchLoading);
}

void TfraCheckedGridViewFrame::EndLoadingFrame(bool AIsBatchLoading)
{
    // In the mode the restore runs before the base gives up the last lock; outside it the restore
    // comes after, when the lock count is 0, since a row is then focused or the mode switched on.
    // Ending an inner load, with a count of 2 before the call, restores nothing.
    if (CheckedMode() && LoadingLockCount() == 1)
        RestoreCheckedRows();
    TfraGridViewFrame::EndLoadingFrame(AIsBatchLoading);
    if (!CheckedMode() && LoadingLockCount() == 0)
        RestoreCheckedRows();
}

int TfraCheckedGridViewFrame::AppendRecord(qint64 ARecordID)
{
    const int index = TfraGridViewFrame::AppendRecord(ARecordID);
    // Gives the new record a real false instead of an empty value. A tick that is waiting for it
    // comes later, in UpdateRecord.
    SetRecordChecked(index, false);
    return index;
}

void TfraCheckedGridViewFrame::UpdateRecord(
    int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames, bool AUseBeginEndUpdate)
{
    TUpdateBracket update(GetDataController(), AUseBeginEndUpdate);
    // Read before the base writes the new values, which may touch the check column too. The base
    // is told false because the bracket above already covers its work.
    const bool wasChecked = IsRecordChecked(ARecordIndex);
    TfraGridViewFrame::UpdateRecord(ARecordIndex, ASQL_Fields, AColumnNames, false);
    bool checked = wasChecked;
    // A ticked record stays ticked through an update, whether or not its ID is waiting. With 7
    // waiting, an unticked record with ID 7 becomes ticked and one with ID 8 stays unticked.
    if (!checked && FCheckedIDs) {
        // A row that cannot answer its identity is known by the ID its values wrote into the ID column.
        qint64 id = ASQL_Fields.GetIdentityValue();
        if (id == 0 && ColumnID())
            id = RecordID(ARecordIndex);
        checked = FCheckedIDs->HasKey(id);
    }
    SetRecordChecked(ARecordIndex, checked);
}

// ---- Layouts, information panel, caption, controls ----------------------------------------------

bool TfraCheckedGridViewFrame::LoadGridLayout()
{
    // Loading a layout can change column visibility, and for the check column that would change
    // the mode. The mode is noted before and set again after, without events.
    const bool mode = CheckedMode();
    const bool result = TfraGridViewFrame::LoadGridLayout();
    SetCheckedMode(mode, false);
    return result;
}

void TfraCheckedGridViewFrame::RestoreView(QIODevice *AStream, int AVersion, const QString &ARestoreViewName)
{
    const bool mode = CheckedMode();
    try {
        TfraGridViewFrame::RestoreView(AStream, AVersion, ARestoreViewName);
    } catch (...) {
        // A restore that fails halfway may already have changed the columns, so the mode is put
        // back before the exception goes on.
        SetCheckedMode(mode, false);
        throw;
    }
    SetCheckedMode(mode, false);
}

bool TfraCheckedGridViewFrame::SetDefaultGridColumns(bool AReset)
{
    const bool mode = CheckedMode();
    const bool result = TfraGridViewFrame::SetDefaultGridColumns(AReset);
    SetCheckedMode(mode, false);
    return result;
}

void TfraCheckedGridViewFrame::BuildInfoPanelState(QString &AState)
{
    TfraGridViewFrame::BuildInfoPanelState(AState);
    // The mode and the count go in as two more lines, so a change of either gives a different
    // state text. In the mode with 3 ticks, the lines "True" and "3" follow what the base has
    // written.
    for (const QString &part :
        {CheckedMode() ? QStringLiteral("True") : QStringLiteral("False"), QString::number(GetCheckedCount())})
        AState = AState.isEmpty() ? part : AState + QStringLiteral("\r\n") + part;
}

void TfraCheckedGridViewFrame::BuildFormCaption(
    const QString &AEntityNameTemplate, bool AAskToSelectEntities, QString &AResult)
{
    TfraGridViewFrame::BuildFormCaption(AEntityNameTemplate, AAskToSelectEntities, AResult);
    if (AEntityNameTemplate.isEmpty())
        return;
    const int count = GetCheckedCount();
    // The noun is resolved for the same count as the sentence. Outside the mode a focused row
    // makes the count 1, but the first branch also asks for the mode, so a focused row is not
    // announced as a selection.
    const QString noun = ResolvePluralBlocks(AEntityNameTemplate, {count});
    QString sentence;
    if (CheckedMode() && count > 0)
        sentence
            = QStringLiteral("You selected ") + QString::number(count) + QLatin1Char(' ') + noun + QLatin1Char('.');
    else if (AAskToSelectEntities && !CheckedMode())
        sentence = QStringLiteral("You can select the ") + noun + QStringLiteral(" from the list below.");
    else if (AAskToSelectEntities)
        sentence = QStringLiteral("You can select multiple ") + noun + QStringLiteral(" using checkboxes.");
    if (!sentence.isEmpty())
        AResult = JoinSentences(AResult, sentence, QStringLiteral(" "));
}

bool TfraCheckedGridViewFrame::UpdateAllControls()
{
    const bool result = TfraGridViewFrame::UpdateAllControls();
    barbCheckedMode->SetDown(CheckedMode());
    // Export only reads the ticks and needs just the mode. The other three commands change ticks,
    // so a read-only grid disables them as well.
    const bool changeable = CheckedMode() && !GetGridReadOnly();
    barbCheckAll->SetEnabled(changeable);
    barbUncheckAll->SetEnabled(changeable);
    barbImportSelectionFromClipboard->SetEnabled(changeable);
    barbExportSelectionToClipboard->SetEnabled(CheckedMode());
    return result;
}

void TfraCheckedGridViewFrame::ViewChanged()
{
    // Grouping, filter and expansion changes alter no tick, so the controls are updated but
    // FOnChecked is not called. Changes made while the filters are loading are passed over, as in
    // SetCheckedMode.
    if (!GetBarReportManager()->IsLoadingFilters() && IsFrameOwnerReady())
        FireUpdateAllControls();
}

// ---- Clipboard ----------------------------------------------------------------------------------

TGridColumn *TfraCheckedGridViewFrame::ChooseSelectionColumn(const QString &ACaption, const QString &AHeader)
{
    // Offers the visible columns that hold data, and the ID column even when it is hidden, but not
    // the check column. With no candidate the ID column is answered unasked. That can be null, so
    // callers must test the result.
    QList<QPair<QString, void *>> candidates;
    for (int i = 0; i < grtvGridView->ColumnCount(); ++i)
        if (TGridColumn *column = grtvGridView->Column(i);
            column->ItemIndex >= 0 && (column->Visible || column == ColumnID()) && column != FColumnChecked)
            candidates.append({column->Caption, column});
    if (candidates.isEmpty())
        return ColumnID();
    return static_cast<TGridColumn *>(SelectObjectFromListBox(candidates, ACaption, AHeader, QString(), ColumnID()));
}

void TfraCheckedGridViewFrame::barbExportSelectionToClipboardClick()
{
    if (!CheckedMode())
        return;
    if (GetCheckedCount() == 0) {
        ShowInformationMessage(QStringLiteral("Please check the rows you would like to export."));
        return;
    }
    TGridColumn *column = ChooseSelectionColumn(QStringLiteral("Clipboard Selection Export"),
        QStringLiteral("Please choose the column to export the selected values for."));
    if (!column)
        return;
    QString text;
    int lines = 0;
    for (int r = 0; r < GetDataController()->RecordCount(); ++r) {
        if (!IsRecordChecked(r))
            continue;
        const Variant &value = GetDataController()->GetValue(r, column->ItemIndex);
        const qint64 number = value.IsEmptyOrNull() ? 0 : value.ToInt64();
        if (number != 0) {
            text += QString::number(number) + QStringLiteral("\r\n");
            ++lines;
        }
    }
    QApplication::clipboard()->setText(text);
    ShowDesktopAlert(QStringLiteral("Export To Clipboard"),
        FormatPlural(QStringLiteral("Exported %d selected {values|value|values} to clipboard."), lines),
        DM() ? &DM()->ilToolbarsLarge : nullptr, 470);
}

void TfraCheckedGridViewFrame::barbImportSelectionFromClipboardClick()
{
    if (!CheckedMode())
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) {
        ShowInformationMessage(
            QStringLiteral("The clipboard does not have a text list of to-be selected column values to select."));
        return;
    }
    // The pair "\r\n" has to come first in the pattern, or one such line end would split twice and
    // leave empty lines. The lines are also taken before the column dialog opens, as the clipboard
    // can change while it is shown.
    QStringList lines = data->text().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A text that ends with a line end splits into one empty part too many: "5\r\n7\r\n" gives
    // "5", "7" and "". Dropping it keeps the reported number of values at 2.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    TGridColumn *column = ChooseSelectionColumn(QStringLiteral("Clipboard Selection Import"),
        QStringLiteral("Please choose the column that contains values to be selected."));
    if (!column)
        return;
    QStringList wanted;
    wanted.reserve(lines.size());
    for (const QString &line : lines)
        wanted.append(Trim(line));
    const int count = GetDataController()->RecordCount();
    TStdUniqueIdList checked(std::max(1, count), true);
    int matched = 0;
    {
        TUpdateBracket update(GetDataController());
        for (int r = 0; r < count; ++r) {
            const Variant &value = GetDataController()->GetValue(r, column->ItemIndex);
            const QString text = Trim(value.IsEmptyOrNull() ? QString() : value.ToString());
            // Both sides are trimmed and lowered, so case and outer blanks do not matter. Each
            // record is compared with the lines until one fits, so one line can tick several
            // records and the row count in the message can exceed the value count.
            const bool match = std::any_of(wanted.begin(), wanted.end(), [&](const QString &ALine) {
                return QString::localeAwareCompare(ALine.toLower(), text.toLower()) == 0;
            });
            if (!match)
                continue;
            // Counts the matching rows, including those ticked before, while the list takes only
            // the newly ticked ones. With 5 matches of which 3 were ticked, the message says 5 and
            // the event carries 2. Import adds ticks and removes none.
            ++matched;
            if (!IsRecordChecked(r)) {
                SetRecordChecked(r, true);
                checked.TryAdd(r);
            }
        }
    }
    if (matched == 0) {
        ShowErrorMessage(
            QStringLiteral("Failed to match up any values for column ") + column->Caption + QLatin1Char('.'));
        return;
    }
    if (IsFrameOwnerReady())
        NotifyChecked(checked, TStdUniqueIdList(1, true));
    ShowDesktopAlert(QStringLiteral("Import From Clipboard"),
        Format(QStringLiteral("Imported %s and matched them with %s."),
            {FormatPlural(QStringLiteral("%d {values|value|values}"), lines.size()),
                FormatPlural(QStringLiteral("%d {rows|row|rows}"), matched)}),
        DM() ? &DM()->ilToolbarsLarge : nullptr, 471);
}

} // namespace bcv
