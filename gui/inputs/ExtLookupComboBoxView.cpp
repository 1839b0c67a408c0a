/*
 * Shows records as rows of several columns in a drop-down tree and binds the key of the chosen row
 * to an ID. The data object owns the row model: it defines the columns once, refills the rows when
 * a load starts and then applies inserted, updated and deleted records to it. The view detaches
 * the box from that model in BeforeBuild and attaches it again in PostDataToControl; afterwards
 * row changes show up directly and the view is told to fix its selection. Key 0 stands for the
 * prompt or custom text row and for no selection. ToBeSelectedID links the two sides and may name
 * a row that has not arrived yet.
 */
#include "gui/inputs/ExtLookupComboBoxView.h"

#include "foundation/core/Currency.h"
#include "foundation/text/TextRoutines.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/InputEditors.h"
#include "sql/rows/ClassSQL_Fields.h"

#include <QHeaderView>
#include <QTreeView>

namespace bcv {

namespace {

// Keeps the typed value beside the display text, so FieldValue does not have to parse a formatted
// text.
constexpr int ValueRole = Qt::UserRole + 1;

QVariant ToStoredValue(const Variant &AValue, TFieldType AType)
{
    if (AValue.IsEmptyOrNull())
        return QVariant();
    // The currency test comes before the integer test, so a whole amount such as 5 is stored as
    // the double 5.0. FromStoredValue turns a currency field back only from a stored double.
    if (AType == ftCurrency || AValue.IsFloat())
        return QVariant(AValue.ToDouble());
    if (AValue.IsInteger())
        return QVariant(AValue.ToInt64());
    return QVariant(AValue.ToString());
}

Variant FromStoredValue(const QVariant &AValue, TFieldType AType)
{
    // An invalid QVariant is how ToStoredValue writes empty and null, and also what a cell never
    // set returns; both read as null.
    if (!AValue.isValid())
        return Variant::Null();
    switch (AValue.typeId()) {
    case QMetaType::Double:
        return AType == ftCurrency ? Variant(Currency::FromDouble(AValue.toDouble())) : Variant(AValue.toDouble());
    case QMetaType::LongLong:
        return Variant(AValue.toLongLong());
    default:
        return Variant(AValue.toString());
    }
}

/// The rows and the combo box's selection change without the box's own change event.
class TRowChange
{
public:
    explicit TRowChange(TComboBoxEdit *ACombo) : FGuard(ACombo) { }

private:
    TChangeEventGuard<TComboBoxEdit> FGuard;
};

} // namespace

// ---- TExtLookupComboBoxData -----------------------------------------------------------------------

TExtLookupComboBoxData::TExtLookupComboBoxData(TControlTarget AControlTarget, const QString &ASelectText)
    : TInputControlData(AControlTarget, ASelectText)
{ }

int TExtLookupComboBoxData::AddColumn(const QString &AName, TFieldType ADataType, const QString &ACaption, int AWidth)
{
    // Adding a known name again returns its column and leaves type, caption and width as they
    // were.
    const int existing = FieldIndex(AName);
    if (existing >= 0)
        return existing;
    FFieldNames << AName;
    FFieldTypes << ADataType;
    FColumnWidths << AWidth;
    const int index = int(FFieldNames.size()) - 1;
    // The column count has to grow before the caption is set, since the model refuses header data
    // for a column it does not have. The third column gets index 2 with a count of 3. Names, types
    // and widths are parallel lists read with this same index.
    FDataSet.setColumnCount(int(FFieldNames.size()));
    FDataSet.setHeaderData(index, Qt::Horizontal, ACaption);
    return index;
}

void TExtLookupComboBoxData::SetFieldValue(int ARow, const QString &AFieldName, const Variant &AValue)
{
    const int field = FieldIndex(AFieldName);
    // An unknown field or a row outside the model is ignored, so records may carry fields for
    // which no column was added.
    if (field < 0 || ARow < 0 || ARow >= FDataSet.rowCount())
        return;
    auto *item = new QStandardItem;
    const TFieldType type = FFieldTypes.at(field);
    item->setData(ToStoredValue(AValue, type), ValueRole);
    if (type == ftCurrency && !AValue.IsEmptyOrNull()) {
        // Only the display is rounded: 12.345 keeps its value under ValueRole while the cell shows
        // two decimals.
        item->setText(QString::number(AValue.ToDouble(), 'f', 2));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        item->setText(AValue.IsEmptyOrNull() ? QString() : AValue.ToString());
    }
    // The model takes ownership of the item and deletes the one it replaces.
    FDataSet.setItem(ARow, field, item);
}

Variant TExtLookupComboBoxData::FieldValue(int ARow, const QString &AFieldName) const
{
    const int field = FieldIndex(AFieldName);
    if (field < 0 || ARow < 0 || ARow >= FDataSet.rowCount())
        return Variant::Null();
    return FromStoredValue(FDataSet.index(ARow, field).data(ValueRole), FFieldTypes.at(field));
}

qint64 TExtLookupComboBoxData::RowKey(int ARow) const
{
    const Variant key = FieldValue(ARow, GetKeyFieldName());
    // A row without a key reads as 0, the same as the prompt row, so FindKey(0) can find either.
    return key.IsEmptyOrNull() ? 0 : key.ToInt64();
}

int TExtLookupComboBoxData::FindKey(qint64 AKey) const
{
    // A linear search that returns the first match; the row is valid until rows are next inserted
    // or removed.
    for (int row = 0; row < FDataSet.rowCount(); ++row)
        if (RowKey(row) == AKey)
            return row;
    return -1;
}

TExtLookupComboBoxView *TExtLookupComboBoxData::LookupView() const
{
    // Null when no view is set or it is of another type; callers have to test for it.
    return dynamic_cast<TExtLookupComboBoxView *>(ControlView());
}

void TExtLookupComboBoxData::EnsureFields()
{
    if (FFieldsCreated)
        return;
    // Set before the call, so a nested EnsureFields made by CreateFields returns at once instead
    // of recursing.
    FFieldsCreated = true;
    CreateFields();
}

void TExtLookupComboBoxData::Load(TControlBuildThread *)
{
    EnsureFields();
    // A loader that is running or finished is not started a second time.
    if (!DBC_Loader()->IsLoading() && !DBC_Loader()->IsLoaded())
        LaunchDBCMT();
}

void TExtLookupComboBoxData::AddSelectPromptRow()
{
    const QString text = SelectText();
    // The prompt needs both the key and the list column. Without one of them the row could not be
    // recognized by key 0 or would show no text.
    if (text.isEmpty() || FieldIndex(GetKeyFieldName()) < 0 || FieldIndex(GetListFieldName()) < 0)
        return;
    // Appended at the end, but LoadStarted calls this right after emptying the model, so the
    // prompt becomes row 0 there.
    const int row = FDataSet.rowCount();
    FDataSet.insertRow(row);
    SetFieldValue(row, GetKeyFieldName(), Variant(qint64(0)));
    SetFieldValue(row, GetListFieldName(), Variant(text));
}

void TExtLookupComboBoxData::LoadStarted()
{
    TExtLookupComboBoxView *view = LookupView();
    // Removing rows can move the box's current index; the guard keeps that from being taken for a
    // choice by the user. Without a view it gets null.
    TRowChange change(view ? view->ComboBox() : nullptr);
    EnsureFields();
    // Only rows are removed. The columns stay, as EnsureFields creates them once.
    FDataSet.removeRows(0, FDataSet.rowCount());
    AddSelectPromptRow();
}

void TExtLookupComboBoxData::LoadRecordItem(const TSQL_Fields *ARecord)
{
    const int row = FDataSet.rowCount();
    FDataSet.insertRow(row);
    SetRowFromRecord(row, ARecord);
}

void TExtLookupComboBoxData::InsertRecordItem(const TSQL_Fields *ARecord)
{
    // Inserting a key that is already there would give two rows with one key, of which FindKey
    // would see just the first; the existing row is updated instead.
    if (FindKey(RecordID(ARecord)) >= 0) {
        UpdateRecordItem(ARecord);
        return;
    }
    TExtLookupComboBoxView *view = LookupView();
    {
        TRowChange change(view ? view->ComboBox() : nullptr);
        LoadRecordItem(ARecord);
    }
    // A kept ID whose row has just arrived is selected now.
    if (view && view->ToBeSelectedID() == RecordID(ARecord))
        view->RowUpdated();
}

void TExtLookupComboBoxData::UpdateRecordItem(const TSQL_Fields *ARecord)
{
    const int row = FindKey(RecordID(ARecord));
    // A record without a row is ignored here; InsertRecordItem is the one that adds rows.
    if (row < 0)
        return;
    TExtLookupComboBoxView *view = LookupView();
    {
        TRowChange change(view ? view->ComboBox() : nullptr);
        SetRowFromRecord(row, ARecord);
    }
    // Called after the inner block has released its guard; RowUpdated takes one of its own and
    // then fires the change event outside it.
    if (view)
        view->RowUpdated();
}

void TExtLookupComboBoxData::DeleteRecordItem(const TSQL_Fields *ARecord)
{
    DeleteMissingRecordItem(RecordID(ARecord));
}

void TExtLookupComboBoxData::DeleteMissingRecordItem(qint64 AID)
{
    const qint64 key = AID;
    const int row = FindKey(key);
    if (row < 0)
        return;
    TExtLookupComboBoxView *view = LookupView();
    {
        // The box may choose another current row when its own is removed. Without the guard
        // ComboBoxChange would store that row's key, and RowDeleted could no longer tell that the
        // selected key was the one deleted.
        TRowChange change(view ? view->ComboBox() : nullptr);
        FDataSet.removeRow(row);
    }
    if (view)
        view->RowDeleted(key);
}

// ---- TExtLookupComboBoxView -----------------------------------------------------------------------

TExtLookupComboBoxView::TExtLookupComboBoxView(QWidget *AForm, TInputControlManager *AInputControlManager,
    TComboBoxEdit *AComboBox, std::unique_ptr<TExtLookupComboBoxData> AControlData)
    : TListInputControlView(AForm, AInputControlManager, AComboBox, nullptr, AComboBox->IsReadOnly()),
      FComboBox(AComboBox)
{
    SetControlData(std::move(AControlData));
    // Taken before the box is disabled below, as PostDataToControl enables it again from this
    // value.
    FToBeEnabled = CanLoadData() && AComboBox->isEnabled();
    SetToBeSelectedID(0);
    AComboBox->setEditable(false);
    AComboBox->setEnabled(false);
    if (!AComboBox->OnChange())
        AComboBox->SetOnChange(WhileAlive([this] { ComboBoxChange(); }));
    if (!AComboBox->OnKeyDown())
        AComboBox->SetOnKeyDown(WhileAlive([this](int AKey, Qt::KeyboardModifiers) {
            // Delete clears the selection and is consumed; other keys are left to the box.
            if (AKey != Qt::Key_Delete)
                return false;
            UnselectComboBox(true);
            return true;
        }));
}

TExtLookupComboBoxView *TExtLookupComboBoxView::Create(QWidget *AForm, TInputControlManager *AInputControlManager,
    TComboBoxEdit *AComboBox, std::unique_ptr<TExtLookupComboBoxData> AControlData)
{
    return AInputControlManager->Add(
        std::make_unique<TExtLookupComboBoxView>(AForm, AInputControlManager, AComboBox, std::move(AControlData)));
}

TExtLookupComboBoxView *TExtLookupComboBoxView::Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return this;
}

TExtLookupComboBoxData *TExtLookupComboBoxView::LookupData() const
{
    // The unchecked cast relies on the control data being the TExtLookupComboBoxData given to the
    // constructor. Null stays null.
    return static_cast<TExtLookupComboBoxData *>(ControlData());
}

bool TExtLookupComboBoxView::IsAttached() const
{
    // Compares models, so it is false from BeforeBuild, which puts an empty model in place, until
    // PostDataToControl attaches the data set.
    return FComboBox && LookupData() && FComboBox->model() == LookupData()->DataSet();
}

void TExtLookupComboBoxView::SyncFilter(qint64 AValue, bool ANotify)
{
    SyncFilterViewValue(f_EntityID, AValue, ANotify);
}

bool TExtLookupComboBoxView::LocateKey(qint64 AID)
{
    // Row numbers of the data set mean nothing to a box that shows another model.
    if (!IsAttached() || LookupData()->FieldIndex(LookupData()->GetKeyFieldName()) < 0)
        return false;
    const int row = LookupData()->FindKey(AID);
    if (row >= 0) {
        FComboBox->setCurrentIndex(row);
        return true;
    }
    // ID 0 can always be satisfied: without a prompt row the selection is cleared and that counts
    // as found. For another ID the current index is left alone and the caller decides.
    if (AID != 0)
        return false;
    FComboBox->setCurrentIndex(-1);
    return true;
}

bool TExtLookupComboBoxView::AddMissingItem(qint64 AID)
{
    return LookupData() && LookupData()->AddMissingListItem(AID) >= 0;
}

void TExtLookupComboBoxView::InternalSetID(qint64 AID, bool ATriggerEvents)
{
    // Stored before the search, so an ID without a row is not lost; InsertRecordItem compares with
    // it when a record arrives, and PostDataToControl tries it again.
    SetToBeSelectedID(AID);
    {
        TChangeEventGuard<TComboBoxEdit> lock(ATriggerEvents ? nullptr : FComboBox.data());
        // Not found and not addable: the ID is kept and selected once its row arrives.
        if (!LocateKey(AID) && AddMissingItem(AID) && !LocateKey(AID)) {
            // Reached when the data reported the item as added but its key still cannot be
            // located; keeping the ID would then have no row to wait for.
            SetToBeSelectedID(0);
            InternalUnselect(ATriggerEvents, true);
        }
    }
    if (!ATriggerEvents)
        SyncFilter(ToBeSelectedID(), false);
}

void TExtLookupComboBoxView::InternalUnselect(bool ATriggerEvents, bool AAlways)
{
    // With nothing selected there is nothing to undo, which spares a needless filter update.
    // AAlways skips this test.
    if (!AAlways && ToBeSelectedID() == 0 && (!IsAttached() || FComboBox->currentIndex() < 0))
        return;
    // Cleared even when detached, so the next build does not bring the old selection back.
    SetToBeSelectedID(0);
    if (!IsAttached())
        return;
    TChangeEventGuard<TComboBoxEdit> lock(ATriggerEvents ? nullptr : FComboBox.data());
    FComboBox->setCurrentIndex(-1);
    if (!ATriggerEvents)
        SyncFilter(0, false);
}

void TExtLookupComboBoxView::SetID(qint64 AID, bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, AID, ATriggerEvents] { InternalSetID(AID, ATriggerEvents); });
}

void TExtLookupComboBoxView::UnselectComboBox(bool ATriggerEvents)
{
    // A queued request always runs silently.
    if (!ATriggerEvents && AddDelayedPostToControl([this] { InternalUnselect(false, false); }))
        return;
    // With events on, or when the request was not queued, the list is waited for and the change
    // made at once.
    WaitForControl();
    InternalUnselect(ATriggerEvents, false);
}

void TExtLookupComboBoxView::SetCustomText(const QString &AText, bool ATriggerEvents)
{
    // ATriggerEvents goes to QueueOrPerform alone; the change itself is made under the guard and
    // without events.
    QueueOrPerform(ATriggerEvents, [this, AText] {
        TExtLookupComboBoxData *data = LookupData();
        if (!IsAttached() || data->FieldIndex(data->GetKeyFieldName()) < 0)
            return;
        TChangeEventGuard<TComboBoxEdit> lock(FComboBox);
        // The prompt and the custom text share the row of key 0, so a second call replaces the
        // text instead of adding a row. A missing row is inserted at the top and moves the others
        // down by one.
        int row = data->FindKey(0);
        if (row < 0) {
            row = 0;
            data->DataSet()->insertRow(0);
            data->SetFieldValue(0, data->GetKeyFieldName(), Variant(qint64(0)));
        }
        data->SetFieldValue(row, data->GetListFieldName(), Variant(Trim(AText)));
        InternalSetID(0, false);
        FComboBox->setCurrentIndex(row);
    });
}

void TExtLookupComboBoxView::RemoveCustomText(bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this] {
        if (!IsAttached())
            return;
        TChangeEventGuard<TComboBoxEdit> lock(FComboBox);
        const int row = LookupData()->FindKey(0);
        // This is the row of key 0, so it takes away a select prompt as well as a text set by
        // SetCustomText.
        if (row >= 0)
            LookupData()->DataSet()->removeRow(row);
    });
}

void TExtLookupComboBoxView::SetItemIndex(int AItemIndex, bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, AItemIndex, ATriggerEvents] {
        if (!FComboBox)
            return;
        {
            TChangeEventGuard<TComboBoxEdit> lock(ATriggerEvents ? nullptr : FComboBox.data());
            FComboBox->setCurrentIndex(AItemIndex);
            // Under the guard ComboBoxChange does not run, so the ID is taken from the row here.
            // Index -1 gives 0.
            SetToBeSelectedID(IsAttached() && AItemIndex >= 0 ? LookupData()->RowKey(AItemIndex) : 0);
        }
        if (!ATriggerEvents)
            SyncFilter(ToBeSelectedID(), false);
    });
}

void TExtLookupComboBoxView::SetEnabled(bool AEnabled)
{
    QueueOrPerform([this, AEnabled] {
        if (FComboBox)
            FComboBox->setEnabled(AEnabled);
        // Kept for PostDataToControl, which sets the box's state from it after a build.
        FToBeEnabled = AEnabled;
    });
}

void TExtLookupComboBoxView::EvalComboBoxEnabled(const std::function<bool()> &AEnabled, bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, AEnabled] {
        // Evaluated when the request runs and not when it is made, so the function can depend on
        // the filled list.
        const bool enabled = AEnabled();
        if (FComboBox)
            FComboBox->setEnabled(enabled);
        FToBeEnabled = enabled;
    });
}

void TExtLookupComboBoxView::SetReadOnly(bool AReadOnly)
{
    QueueOrPerform([this, AReadOnly] {
        if (FComboBox)
            FComboBox->SetReadOnly(AReadOnly);
        FToBeReadOnly = AReadOnly;
    });
}

qint64 TExtLookupComboBoxView::GetID(int AItemIndex)
{
    WaitForControl();
    if (!IsAttached())
        return 0;
    const int row = AItemIndex == -1 ? FComboBox->currentIndex() : AItemIndex;
    // The upper bound also covers an index passed by a caller who counted rows before some were
    // deleted.
    if (row < 0 || row >= LookupData()->DataSet()->rowCount())
        return 0;
    return LookupData()->RowKey(row);
}

QString TExtLookupComboBoxView::GetText()
{
    WaitForControl();
    return FComboBox ? Trim(FComboBox->currentText()) : QString();
}

int TExtLookupComboBoxView::GetItemCount()
{
    WaitForControl();
    return IsAttached() ? LookupData()->DataSet()->rowCount() : 0;
}

bool TExtLookupComboBoxView::IsBuilt()
{
    WaitForControl();
    return IsAttached();
}

Variant TExtLookupComboBoxView::GetComboBoxFieldValue(const QString &AFieldName)
{
    WaitForControl();
    if (!IsAttached())
        return Variant::Null();
    const int row = FComboBox->currentIndex();
    // The prompt or custom text row has key 0 and is not an entity, so its fields read as null.
    if (row < 0 || LookupData()->RowKey(row) <= 0)
        return Variant::Null();
    return LookupData()->FieldValue(row, AFieldName);
}

void TExtLookupComboBoxView::BeforeBuild()
{
    if (!FComboBox)
        return;
    // Swapping the model resets the current index; guarded, this leaves ToBeSelectedID for
    // PostDataToControl to restore.
    TChangeEventGuard<TComboBoxEdit> lock(FComboBox);
    // Detached from the rows, which the load is about to refill.
    FComboBox->setModel(new QStandardItemModel(FComboBox));
    FComboBox->setEnabled(false);
}

void TExtLookupComboBoxView::PostDataToControl()
{
    if (!FComboBox || IsComponentDestroying(FComboBox) || !LookupData())
        return;
    TPostLock lock(this);
    TExtLookupComboBoxData *data = LookupData();
    bool singleItem = false;
    {
        TChangeEventGuard<TComboBoxEdit> changeLock(FComboBox);
        // Attached boxes skip this step, so a repeated post does not create another tree view.
        if (!IsAttached()) {
            auto *grid = new QTreeView(FComboBox);
            grid->setRootIsDecorated(false);
            grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            grid->setAllColumnsShowFocus(true);
            // The box deletes a replaced model whose parent it is, which disposes of the
            // placeholder from BeforeBuild. The data set belongs to the control data and outlives
            // the detaching.
            FComboBox->setModel(data->DataSet());
            FComboBox->setView(grid);
            // Done after setView, when the header has the sections of the data set. A width of 0
            // or less leaves the default.
            for (int field = 0; field < data->DataSet()->columnCount(); ++field)
                if (data->ColumnWidth(field) > 0)
                    grid->header()->resizeSection(field, data->ColumnWidth(field));
        }
        // FieldIndex gives a negative value for an unknown list field; column 0 is shown then.
        FComboBox->setModelColumn(qMax(0, data->FieldIndex(data->GetListFieldName())));
        // With one entity row besides the prompt, the single-item options apply to that row.
        const int entityRow
            = data->DataSet()->rowCount() == (data->FindKey(0) >= 0 ? 2 : 1) ? (data->FindKey(0) == 0 ? 1 : 0) : -1;
        // For the prompt at row 0 and one record the count is 2 and entityRow is 1; for one record
        // without a prompt it is 0. A prompt alone (1 row, 2 expected) or a prompt with three
        // records (4 rows) gives -1.
        if (ToBeSelectedID() <= 0 && FSelectSingleItemAfterBuild && entityRow >= 0) {
            FComboBox->setCurrentIndex(entityRow);
            SetToBeSelectedID(data->RowKey(entityRow));
        } else if (ToBeSelectedID() <= 0 || !LocateKey(ToBeSelectedID())) {
            // After a full load an ID without a row is given up: the prompt row is selected, or
            // nothing if there is none. An ID set later through InternalSetID is kept instead.
            LocateKey(0);
            SetToBeSelectedID(0);
        }
        singleItem = entityRow >= 0;
        // Runs after the default selection, so queued requests override it, and inside the guard,
        // so they raise no change event of the box.
        RunDelayedPostToControlProcs();
    }
    // Tested after the queued requests, which may have selected or cleared the row.
    const bool singleDisabled = FDisableSingleItemAfterBuild && ToBeSelectedID() > 0 && singleItem;
    FComboBox->setEnabled(!singleDisabled && FToBeEnabled && CanLoadData());
    if (FComboBox->isEnabled())
        ApplyPendingFocus();
    FComboBox->SetReadOnly(FToBeReadOnly);
    if (FFireChangeEventAfterBuild) {
        if (FOnChange) {
            // Written before the handler runs, so the handler finds the new ID in the linked
            // object.
            WriteToLinkedObject();
            FOnChange(ToBeSelectedID());
        }
        SyncFilter(ToBeSelectedID(), true);
    } else {
        SyncFilter(ToBeSelectedID(), false);
    }
}

bool TExtLookupComboBoxView::TryPostDataToControl()
{
    // An attached box shows the data set itself, so nothing needs to be posted again; the answer
    // is just whether the wait is over.
    if (IsAttached())
        return !NeedToWaitForControl();
    return TListInputControlView::TryPostDataToControl();
}

void TExtLookupComboBoxView::RowUpdated()
{
    if (!IsAttached())
        return;
    {
        TChangeEventGuard<TComboBoxEdit> lock(FComboBox);
        // Rows may have been added or changed, so the kept ID is located anew. An ID that has no
        // row and cannot be added stays kept, as in InternalSetID.
        const qint64 id = ToBeSelectedID();
        if (!LocateKey(id) && AddMissingItem(id) && !LocateKey(id))
            SetToBeSelectedID(0);
    }
    FireChangeEvent(false);
}

void TExtLookupComboBoxView::RowDeleted(qint64 AKey)
{
    // Deleting some other row leaves the selected ID as it is, so no event is due.
    if (!IsAttached() || AKey != ToBeSelectedID())
        return;
    InternalUnselect(false, true);
    FireChangeEvent(false);
}

void TExtLookupComboBoxView::ReadFromLinkedObject(bool ATriggerEvents)
{
    if (FLinkedObjectGetter)
        SetID(FLinkedObjectGetter(), ATriggerEvents);
}

void TExtLookupComboBoxView::WriteToLinkedObject()
{
    // Tested before GetID, which would wait for the list; during a build the linked object
    // receives 0.
    if (FLinkedObjectSetter)
        FLinkedObjectSetter(IsBuilding() || NeedToWaitForControl() ? 0 : GetID(-1));
}

void TExtLookupComboBoxView::ComboBoxChange()
{
    // Index changes during a build or on the placeholder model are not choices; taking them would
    // overwrite the ID to be restored and write 0 to the linked object.
    if (IsBuilding() || NeedToWaitForControl() || !IsAttached())
        return;
    const int row = FComboBox->currentIndex();
    // The ID comes first because the later steps use it, and the linked object is written before
    // the events so that handlers read the new value.
    SetToBeSelectedID(row < 0 ? 0 : LookupData()->RowKey(row));
    WriteToLinkedObject();
    FireChangeEvent(true);
    SyncFilter(ToBeSelectedID(), true);
    FireModifiedEvent(true);
}

QWidget *TExtLookupComboBoxView::FocusWidget() const
{
    return FComboBox;
}

} // namespace bcv
