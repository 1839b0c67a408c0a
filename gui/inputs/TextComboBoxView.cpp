/*
 * Binds two kinds of drop-down to the input manager: a combo box whose value is its trimmed text,
 * and a box of check items whose value is a string of the checked IDs. Both start disabled.
 * Setters such as SetText and SetValue go through QueueOrPerform; PostDataToControl fills the list
 * from the control data, replays what was queued and only then applies the enabled and read-only
 * states. A user's change runs the other way: the value goes to the linked object first, then the
 * change and modified events fire. SetText and SetValue hold a change-event guard unless the
 * caller asks for events.
 */
#include "gui/inputs/TextComboBoxView.h"

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/containers/StdTagSetRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "gui/inputs/ComboBoxView.h"
#include "platform/widgets/ComponentState.h"
#include "sql/driver/SQL_Core.h"
#include "sql/driver/SQL_Driver.h"

namespace bcv {

// ---- TTextComboBoxView ----------------------------------------------------------------------------

TTextComboBoxView::TTextComboBoxView(QWidget *AForm, TInputControlManager *AInputControlManager,
    TComboBoxEdit *AComboBox, std::unique_ptr<TInputControlData> AInputControlData)
    : TInputControlViewOf<QString>(AForm, AInputControlManager, AComboBox, nullptr, AComboBox->IsReadOnly()),
      FComboBox(AComboBox)
{
    // Read before the move below, which leaves AInputControlData empty. Without data the box is
    // styled as a ctListControl.
    const TControlTarget target = AInputControlData ? AInputControlData->ControlTarget() : ctListControl;
    SetControlData(std::move(AInputControlData));
    // Remembers the form's own enabled state before the next line switches the box off;
    // PostDataToControl applies it after the fill. In the other order the box would be remembered
    // as disabled.
    FToBeEnabled = CanLoadData() && AComboBox->isEnabled();
    AComboBox->setEnabled(false);
    SetComboBoxStyleForTarget(AComboBox, target);
    // A handler the form has already set is kept, neither replaced nor chained.
    if (!AComboBox->OnChange())
        AComboBox->SetOnChange(WhileAlive([this] { ComboBoxChange(); }));
    if (!AComboBox->OnKeyDown())
        AComboBox->SetOnKeyDown(WhileAlive([this](int AKey, Qt::KeyboardModifiers) {
            return HandleComboBoxKey(AKey, [this] { UnselectComboBox(true); });
        }));
    // lineEdit() is null for a box that is not editable. textEdited reports typing only, not text
    // set by code, and it does not pass through OnChange, so the event lock has to be checked in
    // the lambda.
    if (AComboBox->lineEdit())
        QObject::connect(AComboBox->lineEdit(), &QLineEdit::textEdited, AComboBox, WhileAlive([this](const QString &) {
            if (FComboBox && !FComboBox->ChangeEventsLocked())
                ComboBoxChange();
        }));
}

TTextComboBoxView *TTextComboBoxView::Create(QWidget *AForm, TInputControlManager *AInputControlManager,
    TComboBoxEdit *AComboBox, std::unique_ptr<TInputControlData> AInputControlData)
{
    return AInputControlManager->Add(
        std::make_unique<TTextComboBoxView>(AForm, AInputControlManager, AComboBox, std::move(AInputControlData)));
}

TTextComboBoxView *TTextComboBoxView::Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return this;
}

void TTextComboBoxView::SetText(const QString &AText, bool ATriggerEvents)
{
    // The text is captured by value because the lambda may run later, when the caller's string is
    // gone.
    QueueOrPerform(ATriggerEvents, [this, AText, ATriggerEvents] {
        if (!FComboBox)
            return;
        // A null guard target leaves the events on, so ComboBoxChange can run when ATriggerEvents
        // is set.
        TChangeEventGuard<TComboBoxEdit> lock(ATriggerEvents ? nullptr : FComboBox.data());
        const QString text = Trim(AText);
        // MatchFixedString compares whole texts without regard to case: " blue " is trimmed and
        // selects an item "Blue", and the box then shows the item's spelling.
        const int index = FComboBox->findText(text, Qt::MatchFixedString);
        // A text no item has is kept as free text in an editable box; a fixed list cannot show it,
        // so there the selection is dropped.
        if (index >= 0)
            FComboBox->setCurrentIndex(index);
        else if (FComboBox->isEditable())
            FComboBox->setEditText(text);
        else
            FComboBox->setCurrentIndex(-1);
    });
}

void TTextComboBoxView::UnselectComboBox(bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, ATriggerEvents] {
        if (!FComboBox)
            return;
        TChangeEventGuard<TComboBoxEdit> lock(ATriggerEvents ? nullptr : FComboBox.data());
        FComboBox->setCurrentIndex(-1);
        // Typed text need not belong to an item, so it is cleared separately from the index.
        FComboBox->clearEditText();
    });
}

void TTextComboBoxView::Clear()
{
    QueueOrPerform([this] {
        if (!FComboBox)
            return;
        // Clearing raises no change event here, so the linked object keeps its value.
        TChangeEventGuard<TComboBoxEdit> lock(FComboBox);
        FComboBox->clear();
        // The data's list goes too, or the next PostDataToControl would fill the box with the old
        // items again.
        if (ControlData())
            ControlData()->ClearItemList();
    });
}

void TTextComboBoxView::SetEnabled(bool AEnabled)
{
    QueueOrPerform([this, AEnabled] {
        if (FComboBox)
            FComboBox->setEnabled(AEnabled);
        // Kept for PostDataToControl, which sets the enabled state from this field after the
        // queued calls have run.
        FToBeEnabled = AEnabled;
    });
}

void TTextComboBoxView::SetReadOnly(bool AReadOnly)
{
    QueueOrPerform([this, AReadOnly] {
        if (FComboBox)
            FComboBox->SetReadOnly(AReadOnly);
        FToBeReadOnly = AReadOnly;
    });
}

QString TTextComboBoxView::GetText()
{
    WaitForControl();
    return FComboBox ? Trim(FComboBox->currentText()) : QString();
}

// Counts the prompt entry as well: a prompt and three suggestions give 4.
int TTextComboBoxView::GetItemCount()
{
    WaitForControl();
    return FComboBox ? FComboBox->count() : 0;
}

void TTextComboBoxView::FireChangeEvent(bool AFromEventHandler)
{
    // The text is read when the lambda runs, not when it is created, so the box may be gone by
    // then and is checked again.
    FireChangeEventWith(AFromEventHandler, [this] { return FComboBox ? Trim(FComboBox->currentText()) : QString(); });
}

void TTextComboBoxView::BeforeBuild()
{
    if (FComboBox)
        ShowComboBoxLoading(FComboBox);
}

// Rebuilds the list from the control data. The inner block keeps the whole refill silent; the
// enabled state, focus and the optional change event follow once its lock is released.
void TTextComboBoxView::PostDataToControl()
{
    if (!FComboBox || IsComponentDestroying(FComboBox))
        return;
    TPostLock lock(this);
    {
        TChangeEventGuard<TComboBoxEdit> changeLock(FComboBox);
        FComboBox->clear();
        FComboBox->clearEditText();
        TControlData *data = ControlData();
        const QString prompt = ComboBoxPromptText(data);
        if (!prompt.isEmpty())
            FComboBox->addItem(prompt);
        // Takes back the automatic selection of the prompt. Without a prompt it is the first
        // suggestion that gets selected, which the reset after the loop undoes.
        FComboBox->setCurrentIndex(-1);
        for (int i = 0; data && i < data->ItemList().Count(); ++i)
            FComboBox->AddItemWithID(data->ItemList().Text(i), data->ItemList().ID(i));
        // The first item added to an empty list becomes current by itself; the text stays empty until set.
        FComboBox->setCurrentIndex(-1);
        // Runs after the items are in, so that a queued SetText can find its item, and before the
        // states below, so that a queued SetEnabled or SetReadOnly still counts.
        RunDelayedPostToControlProcs();
    }
    FComboBox->setEnabled(FToBeEnabled && CanLoadData());
    if (FComboBox->isEnabled())
        ApplyPendingFocus();
    FComboBox->SetReadOnly(FToBeReadOnly);
    // The linked object is written before the handler is called, so a handler that reads the
    // object finds the new text.
    if (FFireChangeEventAfterBuild && FOnChange) {
        WriteToLinkedObject();
        FOnChange(Trim(FComboBox->currentText()));
    }
}

void TTextComboBoxView::ReadFromLinkedObject(bool ATriggerEvents)
{
    if (FLinkedObjectGetter)
        SetText(FLinkedObjectGetter(), ATriggerEvents);
}

void TTextComboBoxView::WriteToLinkedObject()
{
    if (FLinkedObjectSetter)
        FLinkedObjectSetter(GetText());
}

// Entry point for a change by the user, from the list or by typing. The linked object comes first
// so that the handlers see it up to date.
void TTextComboBoxView::ComboBoxChange()
{
    WriteToLinkedObject();
    FireChangeEvent(true);
    FireModifiedEvent(true);
}

QWidget *TTextComboBoxView::FocusWidget() const
{
    return FComboBox;
}

void LoadTextComboItemsFromSql(
    TControlData *AControlData, TSQL_Core &ACore, const QString &ASQLString, const QString &AFieldName)
{
    TSQL_QueryPtr query = ACore.CreateQuery();
    ACore.sqlOpen(*query, ASQLString);
    for (; !query->Eof(); query->Next()) {
        const Variant value = query->FieldByName(AFieldName).Value();
        // A null field is added as an empty text rather than skipped. The 0 stands for no ID.
        AControlData->AddListItem(value.IsEmptyOrNull() ? QString() : value.ToString(), 0);
    }
}

// ---- TCheckComboBoxView ---------------------------------------------------------------------------

TCheckComboBoxView::TCheckComboBoxView(QWidget *AForm, TInputControlManager *AInputControlManager,
    TCheckComboBox *ACheckComboBox, std::unique_ptr<TControlData> AControlData)
    : TInputControlViewOf<QString>(
        AForm, AInputControlManager, ACheckComboBox, std::move(AControlData), ACheckComboBox->IsReadOnly()),
      FCheckComboBox(ACheckComboBox)
{
    // Taken before the box is disabled below, for PostDataToControl to apply after the fill.
    FToBeEnabled = CanLoadData() && ACheckComboBox->isEnabled();
    ACheckComboBox->setEnabled(false);
    ACheckComboBox->SetDelimiter(QStringLiteral(", "));
    ACheckComboBox->SetEmptySelectionText(QStringLiteral(" "));
    if (!ACheckComboBox->OnChange())
        ACheckComboBox->SetOnChange(WhileAlive([this] { CheckComboBoxChange(); }));
}

TCheckComboBoxView *TCheckComboBoxView::Create(QWidget *AForm, TInputControlManager *AInputControlManager,
    TCheckComboBox *ACheckComboBox, std::unique_ptr<TControlData> AControlData)
{
    return AInputControlManager->Add(
        std::make_unique<TCheckComboBoxView>(AForm, AInputControlManager, ACheckComboBox, std::move(AControlData)));
}

TCheckComboBoxView *TCheckComboBoxView::Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return this;
}

// Rebuilds FValue from the check marks. The tags follow item order, not the order of checking:
// with items 7, 3, 5 in the list and 3 and 7 checked, the value is "<7><3>". Without a box it is
// empty.
void TCheckComboBoxView::UpdateValue()
{
    FValue.clear();
    for (int i = 0; FCheckComboBox && i < FCheckComboBox->count(); ++i)
        if (FCheckComboBox->IsItemChecked(i))
            FValue += QLatin1Char('<') + QString::number(FCheckComboBox->ItemTag(i)) + QLatin1Char('>');
}

// Looks for the item, and if there is none asks the data for it, adds it and looks again. It does
// not rebuild FValue itself; InternalSetValue and SetCheckedByID call UpdateValue afterwards.
bool TCheckComboBoxView::CheckID(qint64 AID)
{
    if (!FCheckComboBox)
        return false;
    for (int i = 0; i < FCheckComboBox->count(); ++i)
        if (FCheckComboBox->ItemTag(i) == AID) {
            FCheckComboBox->SetItemChecked(i, true);
            return true;
        }
    TControlData *data = ControlData();
    const int index = data ? data->AddMissingListItem(AID) : -1;
    if (index < 0 || index >= data->ItemList().Count())
        return false;
    {
        // Adding and sorting stay silent, so that only the check mark set below can raise a change
        // event.
        TChangeEventGuard<TCheckComboBox> lock(FCheckComboBox);
        FCheckComboBox->AddCheckItem(data->ItemList().Text(index), data->ItemList().ID(index));
        FCheckComboBox->SortItems();
    }
    // Sorting may have moved the new item, so it is searched by ID instead of taken from the end.
    for (int i = 0; i < FCheckComboBox->count(); ++i)
        if (FCheckComboBox->ItemTag(i) == AID) {
            FCheckComboBox->SetItemChecked(i, true);
            return true;
        }
    return false;
}

// Adds check marks for the IDs in the set and leaves the others alone: with 3 checked, "<7>" leads
// to "<3><7>".
void TCheckComboBoxView::InternalSetValue(const QString &ATagSet, bool ATriggerEvents)
{
    TChangeEventGuard<TCheckComboBox> lock(ATriggerEvents ? nullptr : FCheckComboBox.data());
    // The destructor rebuilds FValue on every way out, also when an exception leaves the method.
    // Being declared after the lock, it runs while the lock is still held.
    struct TUpdateValue {
        TCheckComboBoxView *View;
        ~TUpdateValue() { View->UpdateValue(); }
    } update {this};
    TStdUniqueIdList ids(0, true);
    std::exception_ptr error;
    try {
        ParseTagSetToIdList(ATagSet, ids);
    } catch (...) {
        // The IDs before the bad tag are still checked.
        error = std::current_exception();
    }
    for (qsizetype i = 0; i < ids.Count(); ++i)
        CheckID(ids.GetKeyByIndex(i));
    // Raised only after the good IDs are checked; FValue is rebuilt during the unwinding and so
    // matches the check marks.
    if (error)
        std::rethrow_exception(error);
}

void TCheckComboBoxView::SetValue(const QString &ATagSet, bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, ATagSet, ATriggerEvents] { InternalSetValue(ATagSet, ATriggerEvents); });
}

QString TCheckComboBoxView::GetValue()
{
    WaitForControl();
    return FValue;
}

QString TCheckComboBoxView::GetText()
{
    WaitForControl();
    return FCheckComboBox ? FCheckComboBox->DisplayText() : QString();
}

// An ID no item has gives the same false as an unchecked one.
bool TCheckComboBoxView::GetCheckedByID(qint64 AID)
{
    WaitForControl();
    for (int i = 0; FCheckComboBox && i < FCheckComboBox->count(); ++i)
        if (FCheckComboBox->ItemTag(i) == AID)
            return FCheckComboBox->IsItemChecked(i);
    return false;
}

bool TCheckComboBoxView::SetCheckedByID(qint64 AID)
{
    WaitForControl();
    TChangeEventGuard<TCheckComboBox> lock(FCheckComboBox.data());
    const bool result = CheckID(AID);
    // The lock keeps CheckComboBoxChange from running, so the value is rebuilt by hand. The linked
    // object is not written and no event fires.
    UpdateValue();
    return result;
}

void TCheckComboBoxView::SetEnabled(bool AEnabled)
{
    QueueOrPerform([this, AEnabled] {
        if (FCheckComboBox)
            FCheckComboBox->setEnabled(AEnabled);
        FToBeEnabled = AEnabled;
    });
}

void TCheckComboBoxView::SetReadOnly(bool AReadOnly)
{
    QueueOrPerform([this, AReadOnly] {
        if (FCheckComboBox) {
            FCheckComboBox->SetReadOnly(AReadOnly);
            // A read-only check box is also disabled, unlike the text combo box. PostDataToControl
            // applies the same rule.
            FCheckComboBox->setEnabled(FToBeEnabled && CanLoadData() && !AReadOnly);
        }
        FToBeReadOnly = AReadOnly;
    });
}

void TCheckComboBoxView::FireChangeEvent(bool AFromEventHandler)
{
    FireChangeEventWith(AFromEventHandler, [this] { return FValue; });
}

void TCheckComboBoxView::PostDataToControl()
{
    if (!FCheckComboBox || IsComponentDestroying(FCheckComboBox))
        return;
    TPostLock lock(this);
    {
        TChangeEventGuard<TCheckComboBox> changeLock(FCheckComboBox);
        // Sorts once at the end of the block, after the queued calls, even if one of them throws.
        // Declared after changeLock, it is destroyed first, so the sort is still silent.
        struct TSort {
            TCheckComboBox *Box;
            ~TSort() { Box->SortItems(); }
        } sort {FCheckComboBox};
        FCheckComboBox->clear();
        TControlData *data = ControlData();
        for (int i = 0; data && i < data->ItemList().Count(); ++i)
            FCheckComboBox->AddCheckItem(data->ItemList().Text(i), data->ItemList().ID(i));
        RunDelayedPostToControlProcs();
    }
    // Clearing the box did not touch FValue, so the earlier check marks are set again from it. An
    // ID missing from the new list is requested through CheckID and drops out of the value if the
    // data has none. The argument is FValue itself, which works because it is parsed completely
    // before UpdateValue clears it.
    InternalSetValue(FValue, false);
    // Events were locked during the fill, so CheckComboBoxChange has not refreshed the tooltip.
    FCheckComboBox->setToolTip(FCheckComboBox->DisplayText());
    FCheckComboBox->SetReadOnly(FToBeReadOnly);
    FCheckComboBox->setEnabled(FToBeEnabled && CanLoadData() && !FToBeReadOnly);
    if (FCheckComboBox->isEnabled())
        ApplyPendingFocus();
    if (FFireChangeEventAfterBuild && FOnChange) {
        WriteToLinkedObject();
        FOnChange(FValue);
    }
}

void TCheckComboBoxView::ReadFromLinkedObject(bool ATriggerEvents)
{
    if (FLinkedObjectGetter)
        SetValue(FLinkedObjectGetter(), ATriggerEvents);
}

void TCheckComboBoxView::WriteToLinkedObject()
{
    // Either condition gives the empty text. Unlike the text combo box, which goes through
    // GetText, this does not wait for the control.
    if (FLinkedObjectSetter)
        FLinkedObjectSetter(IsBuilding() || NeedToWaitForControl() ? QString() : FValue);
}

void TCheckComboBoxView::CheckComboBoxChange()
{
    FCheckComboBox->setToolTip(FCheckComboBox->DisplayText());
    // Must come before the next two calls, which both pass on FValue.
    UpdateValue();
    WriteToLinkedObject();
    FireChangeEvent(true);
    FireModifiedEvent(true);
}

QWidget *TCheckComboBoxView::FocusWidget() const
{
    return FCheckComboBox;
}

} // namespace bcv
