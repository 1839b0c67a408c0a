/*
 * Fills a list box with the ID and text pairs of the control data and keeps the wanted ID apart
 * from the widget, so that a rebuild can restore the selection. Setters go through QueueOrPerform,
 * and the reading methods call WaitForControl first. BeforeBuild empties and disables the list;
 * PostDataToControl fills it, selects, runs the delayed calls and sets the enabled state. Clicks
 * and keys arrive through the handlers set in the constructor.
 */
#include "gui/inputs/ListBoxView.h"

#include "foundation/text/TextRoutines.h"
#include "platform/widgets/ComponentState.h"

#include <QApplication>

namespace bcv {

TListBoxView::TListBoxView(QWidget *AForm, TInputControlManager *AInputControlManager, TListBox *AListBox,
    std::unique_ptr<TControlData> AControlData)
    : TListInputControlView(AForm, AInputControlManager, AListBox, std::move(AControlData), AListBox->IsReadOnly()),
      FListBox(AListBox)
{
    FToBeEnabled = TControlView::CanLoadData();
    // The list starts disabled; FToBeEnabled holds the state that PostDataToControl applies once
    // the items are there.
    AListBox->setEnabled(false);
    // A handler already set on the list box stays; the view attaches its own only where there is
    // none.
    if (!AListBox->OnClick())
        AListBox->SetOnClick(WhileAlive([this] { ListBoxClick(); }));
    if (!AListBox->OnDoubleClick())
        AListBox->SetOnDoubleClick(WhileAlive([this] { Call(FOnEditItem); }));
    if (!AListBox->OnKeyDown())
        AListBox->SetOnKeyDown(
            WhileAlive([this](int AKey, Qt::KeyboardModifiers AModifiers) { ListBoxKeyDown(AKey, AModifiers); }));
}

TListBoxView *TListBoxView::Create(QWidget *AForm, TInputControlManager *AInputControlManager, TListBox *AListBox,
    std::unique_ptr<TControlData> AControlData)
{
    return AInputControlManager->Add(
        std::make_unique<TListBoxView>(AForm, AInputControlManager, AListBox, std::move(AControlData)));
}

void TListBoxView::Call(const TItemHandler &AHandler)
{
    if (AHandler)
        AHandler();
}

void TListBoxView::InternalSetID(qint64 AID)
{
    if (!FListBox)
        return;
    // Recorded before the lookup, so that the ID survives when its item is not in the list yet and
    // PostDataToControl can select it later.
    SetToBeSelectedID(AID);
    if (AID < 0) {
        FListBox->setCurrentRow(-1);
        return;
    }
    int index = FListBox->IndexOfID(AID);
    if (index < 0) {
        TControlData *data = ControlData();
        const int added = data ? data->AddMissingListItem(AID) : -1;
        // Without control data, added is -1 and the test ends before data is dereferenced.
        if (added < 0 || added >= data->ItemList().Count())
            return;
        FListBox->AddItemWithID(data->ItemList().Text(added), data->ItemList().ID(added));
        index = FListBox->IndexOfID(AID);
        if (index < 0) {
            // -1 stands for no wanted ID, so the next build does not look for this one again.
            SetToBeSelectedID(-1);
            return;
        }
    }
    FListBox->setCurrentRow(index);
}

void TListBoxView::SetID(qint64 AID, bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, AID] { InternalSetID(AID); });
}

void TListBoxView::SetEnabled(bool AEnabled)
{
    QueueOrPerform([this, AEnabled] {
        if (FListBox)
            FListBox->setEnabled(AEnabled);
        // BeforeBuild disables the widget without touching this field, so the state asked for
        // outlasts a rebuild.
        FToBeEnabled = AEnabled;
    });
}

void TListBoxView::SetReadOnly(bool AReadOnly)
{
    QueueOrPerform([this, AReadOnly] {
        if (FListBox)
            FListBox->SetReadOnly(AReadOnly);
        FToBeReadOnly = AReadOnly;
    });
}

qint64 TListBoxView::GetID(int AItemIndex)
{
    WaitForControl();
    if (!FListBox)
        return 0;
    const int index = AItemIndex == -1 ? FListBox->currentRow() : AItemIndex;
    return index < 0 ? 0 : FListBox->ItemID(index);
}

int TListBoxView::GetItemCount()
{
    WaitForControl();
    return FListBox ? FListBox->count() : 0;
}

int TListBoxView::GetItemIndex()
{
    WaitForControl();
    return FListBox ? FListBox->currentRow() : -1;
}

QString TListBoxView::GetText()
{
    WaitForControl();
    if (!FListBox || !FListBox->currentItem())
        return QString();
    return Trim(FListBox->currentItem()->text());
}

void TListBoxView::BeforeBuild()
{
    if (!FListBox)
        return;
    FListBox->clear();
    FListBox->setEnabled(false);
}

void TListBoxView::PostDataToControl()
{
    if (!FListBox || IsComponentDestroying(FListBox))
        return;
    TPostLock lock(this);
    TControlData *data = ControlData();
    const int itemCount = data ? data->ItemList().Count() : 0;
    bool changeDue = false;
    {
        const QSignalBlocker blocker(FListBox);
        FListBox->clear();
        for (int i = 0; i < itemCount; ++i)
            FListBox->AddItemWithID(data->ItemList().Text(i), data->ItemList().ID(i));
        // A wanted ID goes before the single-item rule. With one item of ID 7 and no wanted ID,
        // FSelectSingleItemAfterBuild selects 7.
        if (ToBeSelectedID() != -1) {
            InternalSetID(ToBeSelectedID());
            changeDue = FFireChangeEventAfterBuild;
        } else if (FSelectSingleItemAfterBuild && itemCount == 1) {
            InternalSetID(data->ItemList().ID(0));
            changeDue = FFireChangeEventAfterBuild;
        }
        // Runs after the filling, when a delayed SetID can find its item, and before the enabling
        // below, which reads the FToBeEnabled that a delayed SetEnabled may change.
        RunDelayedPostToControlProcs();
    }
    if (FDisableSingleItemAfterBuild && ToBeSelectedID() > 0 && itemCount == 1)
        FListBox->setEnabled(false);
    else
        FListBox->setEnabled(FToBeEnabled && CanLoadData());
    if (FListBox->isEnabled())
        ApplyPendingFocus();
    // Outside the blocker's scope and after the enabling, the change is reported once, with the ID
    // as it stands after the delayed calls.
    if (changeDue && ToBeSelectedID() > 0 && FOnChange)
        FOnChange(ToBeSelectedID());
}

void TListBoxView::ListBoxClick()
{
    // The wanted ID follows the click, so a later rebuild selects the same item.
    SetToBeSelectedID(FListBox->currentRow() < 0 ? 0 : FListBox->ItemID(FListBox->currentRow()));
    WriteToLinkedObject();
    FireChangeEvent(true);
    FireModifiedEvent(true);
}

void TListBoxView::ListBoxKeyDown(int AKey, Qt::KeyboardModifiers AModifiers)
{
    // Modifiers matter for Insert alone: Shift+Delete still calls the delete handler.
    switch (AKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Call(FOnEditItem);
        break;
    case Qt::Key_Delete:
        Call(FOnDeleteItem);
        break;
    case Qt::Key_Insert:
        // Only a bare Insert creates: no modifier key and no mouse button held.
        if (AModifiers == Qt::NoModifier && QApplication::mouseButtons() == Qt::NoButton)
            Call(FOnCreateItem);
        break;
    default:
        break;
    }
}

QWidget *TListBoxView::FocusWidget() const
{
    return FListBox;
}

} // namespace bcv
