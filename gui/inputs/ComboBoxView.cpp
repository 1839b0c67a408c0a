/*
 * Keeps a drop-down list, the ID to be selected, an optional linked object and an optional filter
 * view in step. A build shows a loading entry, then PostDataToControl refills the box from the
 * control data, restores the selection and replays queued requests. Setters go through
 * QueueOrPerform so that they act on the filled list, and getters wait for it. A user's choice
 * arrives in ComboBoxChange, which spreads the new ID; silent changes run under a change guard and
 * therefore update the filter themselves. ToBeSelectedID is the shared state that carries the
 * selection across a rebuild.
 */
#include "gui/inputs/ComboBoxView.h"

#include "foundation/text/TextRoutines.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/InputEditors.h"

namespace bcv {

// A ctListControl target matches neither branch, so the box keeps the editable state it came with.
// The insert policy is set afterwards because it depends on the resulting state, not on the
// target.
void SetComboBoxStyleForTarget(TComboBoxEdit *AComboBox, TControlTarget ATarget)
{
    if (ATarget == ctFilterControl || ATarget == ctSelectControl)
        AComboBox->setEditable(false);
    else if (ATarget == ctEditControl)
        AComboBox->setEditable(true);
    if (AComboBox->isEditable())
        AComboBox->setInsertPolicy(QComboBox::NoInsert);
}

QString ComboBoxPromptText(TControlData *AData)
{
    // Control data that is not input data belongs to a filter menu or the like and has no target,
    // so its all-items text serves as the prompt.
    auto *inputData = dynamic_cast<TInputControlData *>(AData);
    if (!inputData)
        return AData ? AData->AllItemsText() : QString();
    switch (inputData->ControlTarget()) {
    case ctFilterControl:
    case ctSelectControl:
        return inputData->SelectText();
    default:
        return QString();
    }
}

void ShowComboBoxLoading(TComboBoxEdit *AComboBox)
{
    // Without the guard the change handler would run for the loading entry and replace
    // ToBeSelectedID, losing the selection that the build is to restore.
    TChangeEventGuard<TComboBoxEdit> lock(AComboBox);
    AComboBox->clear();
    AComboBox->addItem(QStringLiteral("Loading, please wait..."));
    AComboBox->setCurrentIndex(0);
    AComboBox->setEnabled(false);
}

bool HandleComboBoxKey(int AKey, const std::function<void()> &AUnselect)
{
    switch (AKey) {
    case Qt::Key_Delete:
        AUnselect();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

TComboBoxView::TComboBoxView(QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox,
    std::unique_ptr<TInputControlData> AInputControlData)
    : TListInputControlView(AForm, AInputControlManager, AComboBox, nullptr, AComboBox->IsReadOnly()),
      FComboBox(AComboBox)
{
    // Read before the move on the next line empties the pointer. Missing control data counts as a
    // plain list, which leaves the box's style alone.
    const TControlTarget target = AInputControlData ? AInputControlData->ControlTarget() : ctListControl;
    SetControlData(std::move(AInputControlData));
    // The enabled state must be taken before the box is disabled below; PostDataToControl uses it
    // to enable the box again once the items are there.
    FToBeEnabled = CanLoadData() && AComboBox->isEnabled();
    AComboBox->setEnabled(false);
    SetComboBoxStyleForTarget(AComboBox, target);
    FIsEditList = AComboBox->isEditable();
    // A handler already set on the box is kept, and ComboBoxChange is then not connected here.
    if (!AComboBox->OnChange())
        AComboBox->SetOnChange(WhileAlive([this] { ComboBoxChange(); }));
    if (!AComboBox->OnKeyDown())
        AComboBox->SetOnKeyDown(WhileAlive([this](int AKey, Qt::KeyboardModifiers) {
            return HandleComboBoxKey(AKey, [this] { UnselectComboBox(true); });
        }));
}

TComboBoxView *TComboBoxView::Create(QWidget *AForm, TInputControlManager *AInputControlManager,
    TComboBoxEdit *AComboBox, std::unique_ptr<TInputControlData> AInputControlData)
{
    return AInputControlManager->Add(
        std::make_unique<TComboBoxView>(AForm, AInputControlManager, AComboBox, std::move(AInputControlData)));
}

TComboBoxView *TComboBoxView::Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return this;
}

TComboBoxView *TComboBoxView::Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter, bool AAllowUnselectedID)
{
    FAllowUnselectedID = AAllowUnselectedID;
    return Link(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
}

TComboBoxView *TComboBoxView::LinkInteger(
    TIntegerValueGetter ALinkedObjectGetter, TIntegerValueSetter ALinkedObjectSetter)
{
    TGetter getter;
    TSetter setter;
    if (ALinkedObjectGetter)
        getter = [ALinkedObjectGetter] { return qint64(ALinkedObjectGetter()); };
    // The casts keep the low 32 bits with their sign pattern: -1 arrives as -1, while 4294967297
    // (2^32 + 1) arrives as 1.
    if (ALinkedObjectSetter)
        setter = [ALinkedObjectSetter](qint64 AID) { ALinkedObjectSetter(qint32(quint32(quint64(AID)))); };
    return Link(std::move(getter), std::move(setter));
}

qint64 TComboBoxView::SelectedID() const
{
    // The index is -1 when nothing is selected, for which there is no item to ask for an ID.
    if (!FComboBox || FComboBox->currentIndex() < 0)
        return UnselectedID();
    return FComboBox->ItemID(FComboBox->currentIndex());
}

void TComboBoxView::SyncFilter(qint64 AValue, bool ANotify)
{
    SyncFilterViewValue(f_EntityID, AValue, ANotify);
}

bool TComboBoxView::SelectID(qint64 AID)
{
    // The whole 64-bit ID is matched: comparing only its low 32 bits would select another record.
    const int index = FComboBox->IndexOfID(AID);
    if (index < 0)
        return false;
    FComboBox->setCurrentIndex(index);
    // Objects that depend on a selection stay disabled when the item found is the one carrying the
    // unselected ID.
    EnableObjectsOnSelect(AID != UnselectedID());
    return true;
}

bool TComboBoxView::AddMissingItem(qint64 AID)
{
    TControlData *data = ControlData();
    if (!data)
        return false;
    // The data decides whether and under which text the ID may be listed; a negative index is its
    // refusal, and the box is then left untouched.
    const int index = data->AddMissingListItem(AID);
    if (index < 0 || index >= data->ItemList().Count())
        return false;
    // Item indexes of the list are shifted by the prompt entry.
    const int offset = FComboBox->count() - data->ItemList().Count() + 1;
    // The data already counts the new item and the box does not yet, hence the + 1 in the offset.
    // With a prompt and three items the box has 4 entries and the data now 4, so the offset is 1
    // and list index 2 goes to box index 3. Without a prompt it is 3 - 4 + 1 = 0. The bounds keep
    // the position inside the box.
    FComboBox->InsertItemWithID(qBound(0, index + qMax(offset, 0), FComboBox->count()), data->ItemList().Text(index),
        data->ItemList().ID(index));
    return true;
}

void TComboBoxView::InternalSetID(qint64 AID, bool ATriggerEvents)
{
    if (!FComboBox)
        return;
    SetToBeSelectedID(AID);
    {
        TChangeEventGuard<TComboBoxEdit> lock(ATriggerEvents ? nullptr : FComboBox.data());
        // Three attempts in order: select a listed item, let the data add the missing one and
        // select that, or else unselect. The short circuit keeps AddMissingItem from running for
        // an ID that is already listed.
        if (!SelectID(AID) && !(AddMissingItem(AID) && SelectID(AID)))
            InternalUnselect(ATriggerEvents);
    }
    // Under the guard ComboBoxChange does not run, so the filter has to be updated here, without
    // notification. With events on, ComboBoxChange does it.
    if (!ATriggerEvents)
        SyncFilter(ToBeSelectedID(), false);
}

void TComboBoxView::InternalUnselect(bool ATriggerEvents)
{
    TChangeEventGuard<TComboBoxEdit> lock(ATriggerEvents ? nullptr : FComboBox.data());
    // Set before the index changes, so a handler started by setCurrentIndex already finds the
    // selection cleared.
    SetToBeSelectedID(UnselectedID());
    FComboBox->setCurrentIndex(-1);
    if (!ATriggerEvents)
        SyncFilter(UnselectedID(), false);
    EnableObjectsOnSelect(false);
}

void TComboBoxView::SetID(qint64 AID, bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, AID, ATriggerEvents] { InternalSetID(AID, ATriggerEvents); });
}

void TComboBoxView::UnselectComboBox(bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, ATriggerEvents] {
        if (FComboBox)
            InternalUnselect(ATriggerEvents);
    });
}

void TComboBoxView::Clear()
{
    QueueOrPerform([this] {
        if (!FComboBox)
            return;
        TChangeEventGuard<TComboBoxEdit> lock(FComboBox);
        FComboBox->clear();
        // The data's items go together with the box's, otherwise the next post would bring them
        // back.
        if (ControlData())
            ControlData()->ClearItemList();
        SetToBeSelectedID(UnselectedID());
        FComboBox->setCurrentIndex(-1);
    });
}

void TComboBoxView::SetText(const QString &AText, bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, AText, ATriggerEvents] {
        if (!FComboBox)
            return;
        {
            TChangeEventGuard<TComboBoxEdit> lock(ATriggerEvents ? nullptr : FComboBox.data());
            const QString text = Trim(AText);
            // MatchFixedString compares whole texts without regard to case, so "abc" finds "ABC"
            // but not "ABCD".
            int index = FComboBox->findText(text, Qt::MatchFixedString);
            if (index < 0 && FIsEditList && !text.isEmpty() && ControlData()) {
                // An editable list gets a second chance through the data's own text search; the
                // hit is carried over by ID because a prompt entry makes the two indexes differ.
                const int item = ControlData()->ItemList().IndexOfText(text);
                if (item >= 0)
                    index = FComboBox->IndexOfID(ControlData()->ItemList().ID(item));
            }
            FComboBox->setCurrentIndex(index);
            // Follows setCurrentIndex, which replaces the edit text. An unmatched text thus stays
            // visible while the index is -1 and the ID reads as unselected.
            if (FIsEditList)
                FComboBox->setEditText(text);
            SetToBeSelectedID(SelectedID());
        }
        if (!ATriggerEvents)
            SyncFilter(ToBeSelectedID(), false);
    });
}

void TComboBoxView::DeleteItem(qint64 AItemID, bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, AItemID, ATriggerEvents] {
        if (!FComboBox)
            return;
        TChangeEventGuard<TComboBoxEdit> lock(ATriggerEvents ? nullptr : FComboBox.data());
        const int index = FComboBox->IndexOfID(AItemID);
        if (index < 0)
            return;
        // Moved away before the removal, so the box does not pick a new current item by itself.
        // Deleting index 2 selects index 1; deleting index 0 gives -1, which is no selection.
        FComboBox->setCurrentIndex(index - 1);
        FComboBox->removeItem(index);
        SetToBeSelectedID(SelectedID());
    });
}

void TComboBoxView::UpdateItem(const QString &AItemText, qint64 AItemID, bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, AItemText, AItemID, ATriggerEvents] {
        if (!FComboBox)
            return;
        TChangeEventGuard<TComboBoxEdit> lock(ATriggerEvents ? nullptr : FComboBox.data());
        const int index = FComboBox->IndexOfID(AItemID);
        if (index < 0) {
            // An ID not in the box is appended instead, and the selection is not changed.
            FComboBox->AddItemWithID(AItemText, AItemID);
            return;
        }
        FComboBox->setItemText(index, AItemText);
        if (FComboBox->currentIndex() == index) {
            // Setting the index it already has would raise no change; going through -1 makes the
            // box take the new text as a real change.
            FComboBox->setCurrentIndex(-1);
            FComboBox->setCurrentIndex(index);
        }
    });
}

void TComboBoxView::SetEnabled(bool AEnabled)
{
    QueueOrPerform([this, AEnabled] {
        if (FComboBox)
            FComboBox->setEnabled(AEnabled);
        // Remembered besides the box's own state, because a build disables the box and
        // PostDataToControl restores it from this field.
        FToBeEnabled = AEnabled;
        if (ToBeSelectedID() != UnselectedID())
            EnableObjectsOnSelect(true);
    });
}

void TComboBoxView::SetReadOnly(bool AReadOnly)
{
    QueueOrPerform([this, AReadOnly] {
        if (FComboBox) {
            FComboBox->SetReadOnly(AReadOnly);
            // A read-only list is also disabled. Leaving read-only restores the wish kept in
            // FToBeEnabled, so a list disabled by SetEnabled(false) stays disabled.
            FComboBox->setEnabled(FToBeEnabled && CanLoadData() && !AReadOnly);
        }
        FToBeReadOnly = AReadOnly;
    });
}

qint64 TComboBoxView::GetID(int AItemIndex)
{
    // Waiting first makes the index refer to the filled list and not to the loading entry.
    WaitForControl();
    if (!FComboBox)
        return UnselectedID();
    const int index = AItemIndex == -1 ? FComboBox->currentIndex() : AItemIndex;
    return index < 0 ? UnselectedID() : FComboBox->ItemID(index);
}

bool TComboBoxView::HasID()
{
    return !IsInputPending() && GetID(-1) != UnselectedID();
}

QString TComboBoxView::GetText()
{
    WaitForControl();
    return FComboBox ? Trim(FComboBox->currentText()) : QString();
}

bool TComboBoxView::GetEnabled()
{
    WaitForControl();
    return FComboBox && FComboBox->isEnabled();
}

int TComboBoxView::GetItemCount()
{
    WaitForControl();
    return FComboBox ? FComboBox->count() : 0;
}

int TComboBoxView::GetItemIndex()
{
    WaitForControl();
    return FComboBox ? FComboBox->currentIndex() : -1;
}

void TComboBoxView::SetItemIndex(int AItemIndex)
{
    WaitForControl();
    if (!FComboBox)
        return;
    FComboBox->setCurrentIndex(AItemIndex);
    // Repeats what ComboBoxChange stores, for the case that the change handler did not run, such
    // as when the index was already current.
    SetToBeSelectedID(SelectedID());
}

void TComboBoxView::AddListItem(const QString &AItemText, qint64 AItemID)
{
    WaitForControl();
    TControlData *data = ControlData();
    if (!FComboBox || !data)
        return;
    const int index = data->AddListItem(AItemText, AItemID);
    // Text and ID are read back from the data, so the box shows what the data stored rather than
    // what was passed in.
    if (index >= 0)
        FComboBox->AddItemWithID(data->ItemList().Text(index), data->ItemList().ID(index));
}

void TComboBoxView::InsertItem(const QString &AItemText, qint64 AItemID)
{
    WaitForControl();
    if (!FComboBox)
        return;
    TChangeEventGuard<TComboBoxEdit> lock(FComboBox);
    // Sorting moves rows, so the selection is remembered by ID and looked up again afterwards; an
    // index would point to another item.
    const qint64 selected = SelectedID();
    FComboBox->AddItemWithID(AItemText, AItemID);
    FComboBox->model()->sort(0);
    if (FComboBox->currentIndex() >= 0)
        FComboBox->setCurrentIndex(FComboBox->IndexOfID(selected));
}

void TComboBoxView::BeforeBuild()
{
    if (FComboBox)
        ShowComboBoxLoading(FComboBox);
}

void TComboBoxView::PostDataToControl()
{
    // A post can arrive when the form is being torn down; a box in destruction must not be filled.
    if (!FComboBox || IsComponentDestroying(FComboBox))
        return;
    TPostLock lock(this);
    TControlData *data = ControlData();
    const int itemCount = data ? data->ItemList().Count() : 0;
    {
        TChangeEventGuard<TComboBoxEdit> changeLock(FComboBox);
        FComboBox->clear();
        FComboBox->clearEditText();
        const QString prompt = ComboBoxPromptText(data);
        if (!prompt.isEmpty()) {
            FComboBox->addItem(prompt);
            FComboBox->setCurrentIndex(0);
        } else {
            FComboBox->setCurrentIndex(-1);
        }
        for (int i = 0; i < itemCount; ++i)
            FComboBox->AddItemWithID(data->ItemList().Text(i), data->ItemList().ID(i));
        // The first item added to an empty list becomes current by itself; without a prompt nothing is
        // selected until chosen.
        if (prompt.isEmpty())
            FComboBox->setCurrentIndex(-1);
        // A kept ID takes precedence over selecting a single item. Both go through InternalSetID
        // silently, so an ID missing from the new items can still be added by the data.
        if (ToBeSelectedID() != UnselectedID())
            InternalSetID(ToBeSelectedID(), false);
        else if (FSelectSingleItemAfterBuild && itemCount == 1)
            InternalSetID(data->ItemList().ID(0), false);
        else
            EnableObjectsOnSelect(false);
        // Requests queued during the build run after the default selection and so override it: a
        // SetID(7) made while loading wins over the restored ID. They are still inside the change
        // guard.
        RunDelayedPostToControlProcs();
    }
    FComboBox->SetReadOnly(FToBeReadOnly);
    // Evaluated after the queued requests, which may have changed ToBeSelectedID. itemCount leaves
    // out the prompt entry.
    if (FDisableSingleItemAfterBuild && ToBeSelectedID() != UnselectedID() && itemCount == 1)
        FComboBox->setEnabled(false);
    else
        FComboBox->setEnabled(FToBeEnabled && CanLoadData() && !FToBeReadOnly);
    // Focus asked for during the build is given now, since a disabled box cannot take it.
    if (FComboBox->isEnabled() && !FComboBox->IsReadOnly())
        ApplyPendingFocus();
    if (FFireChangeEventAfterBuild) {
        if (FOnChange) {
            // The linked object is written first, so the handler reads the new value from it.
            WriteToLinkedObject();
            FOnChange(ToBeSelectedID());
        }
        SyncFilter(ToBeSelectedID(), true);
    } else {
        SyncFilter(ToBeSelectedID(), false);
    }
}

void TComboBoxView::ReadFromLinkedObject(bool ATriggerEvents)
{
    if (FLinkedObjectGetter)
        SetID(FLinkedObjectGetter(), ATriggerEvents);
}

void TComboBoxView::WriteToLinkedObject()
{
    // The building test comes first and keeps GetID, which waits for the list, from being called
    // during a build.
    if (FLinkedObjectSetter)
        FLinkedObjectSetter(IsBuilding() || NeedToWaitForControl() ? UnselectedID() : GetID(-1));
}

bool TComboBoxView::IsInputPending()
{
    if (TListInputControlView::IsInputPending())
        return true;
    // With unselected not allowed, an empty choice counts as pending only if the user could make
    // one; a disabled or read-only list does not hold up the form.
    return !FAllowUnselectedID && !FToBeReadOnly && FToBeEnabled && GetID(-1) == UnselectedID();
}

void TComboBoxView::ComboBoxChange()
{
    // The order matters: the ID and the linked object are updated before the change event, so
    // handlers see the new state. The filter is notified next and the modified event comes last.
    SetToBeSelectedID(SelectedID());
    EnableObjectsOnSelect(ToBeSelectedID() != UnselectedID());
    WriteToLinkedObject();
    FireChangeEvent(true);
    SyncFilter(ToBeSelectedID(), true);
    FireModifiedEvent(true);
}

QWidget *TComboBoxView::FocusWidget() const
{
    return FComboBox;
}

int TInputControlManagerHelper::GetComboBoxItemIndex(TInputControlManager *AManager, TComboBoxEdit *ACombo)
{
    AManager->WaitForControl(ACombo);
    return ACombo->currentIndex();
}

qint64 TInputControlManagerHelper::GetComboBoxItemID(
    TInputControlManager *AManager, TComboBoxEdit *ACombo, int AItemIndex)
{
    AManager->WaitForControl(ACombo);
    const int index = AItemIndex == -1 ? ACombo->currentIndex() : AItemIndex;
    // Works on the bare box without its view, so no selection gives a plain 0 here and not the
    // view's UnselectedID.
    return index < 0 ? 0 : ACombo->ItemID(index);
}

} // namespace bcv
