/*
 * Ties a check box or toggle switch to a yes/no value reached through a getter and a setter. The
 * wanted state is kept in the FToBe fields, so it can be set before the control is ready;
 * PostDataToControl then puts it on the box. A change by the user travels the other way, through
 * CheckBoxChange to the linked object and then to the event handlers. The box is held by a
 * QPointer, so methods test it before use in case the form has already deleted it.
 */
#include "gui/inputs/CheckBoxView.h"

#include "platform/widgets/ComponentState.h"
#include "platform/widgets/InputEditors.h"

#include <QLayout>

namespace bcv {

TCheckBoxView::TCheckBoxView(QWidget *AForm, TInputControlManager *AInputControlManager, TCheckBox *ACheckBox)
    : TCheckedInputControlView(AForm, AInputControlManager, ACheckBox, nullptr, ACheckBox->IsReadOnly()),
      FCheckBox(ACheckBox)
{
    // Both states must be read before the box is disabled below; otherwise the build would find
    // FToBeEnabled false and leave the box disabled.
    FToBeEnabled = ACheckBox->isEnabled();
    FToBeChecked = ACheckBox->isChecked();
    ACheckBox->setEnabled(false);
    // A handler set by the form is kept. CheckBoxChange is then not connected here, and user
    // changes reach the view only if that handler passes them on.
    if (!ACheckBox->OnChange())
        ACheckBox->SetOnChange(WhileAlive([this] { CheckBoxChange(); }));
}

TCheckBoxView *TCheckBoxView::Link(QWidget *AForm, TInputControlManager *AInputControlManager, TCheckBox *ACheckBox,
    TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    auto view = std::make_unique<TCheckBoxView>(AForm, AInputControlManager, ACheckBox);
    view->SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return AInputControlManager->Add(std::move(view));
}

TCheckBoxView *TCheckBoxView::Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return this;
}

// A null guard target lets the box's change handler run; otherwise it is held back while the state
// is set. The dependent views are updated in both cases, even when the box is gone.
void TCheckBoxView::InternalSetChecked(bool AValue, bool ATriggerEvents)
{
    FToBeChecked = AValue;
    if (FCheckBox) {
        TChangeEventGuard<TCheckBox> lock(ATriggerEvents ? nullptr : FCheckBox.data());
        FCheckBox->setChecked(AValue);
    }
    FireEnableOnCheck(AValue);
}

void TCheckBoxView::SetChecked(bool AValue, bool ATriggerEvents)
{
    QueueOrPerform(ATriggerEvents, [this, AValue, ATriggerEvents] { InternalSetChecked(AValue, ATriggerEvents); });
}

bool TCheckBoxView::GetChecked()
{
    // Waits for the build first, since until then the box may not show the wanted state. A deleted
    // box reads as unchecked.
    WaitForControl();
    return FCheckBox && FCheckBox->isChecked();
}

QString TCheckBoxView::GetCaption()
{
    WaitForControl();
    return FCheckBox ? FCheckBox->text() : QString();
}

bool TCheckBoxView::GetEnabled()
{
    WaitForControl();
    return FCheckBox && FCheckBox->isEnabled();
}

void TCheckBoxView::SetEnabled(bool AEnabled)
{
    QueueOrPerform([this, AEnabled] {
        if (FCheckBox)
            FCheckBox->setEnabled(AEnabled);
        // Kept for PostDataToControl, which sets the enabled state again from this field.
        FToBeEnabled = AEnabled;
        FireEnableOnCheck(FToBeChecked);
    });
}

void TCheckBoxView::SetReadOnly(bool AReadOnly)
{
    QueueOrPerform([this, AReadOnly] {
        if (FCheckBox)
            FCheckBox->SetReadOnly(AReadOnly);
        FToBeReadOnly = AReadOnly;
    });
}

// Applies the wanted state in a fixed order: checked state and delayed calls with the change
// handler held back, then enabling, focus and read-only. Focus comes after enabling because a
// disabled widget cannot take it.
void TCheckBoxView::PostDataToControl()
{
    if (!FCheckBox || IsComponentDestroying(FCheckBox))
        return;
    TPostLock lock(this);
    {
        TChangeEventGuard<TCheckBox> changeLock(FCheckBox);
        InternalSetChecked(FToBeChecked, false);
        RunDelayedPostToControlProcs();
    }
    FCheckBox->setEnabled(FToBeEnabled && CanLoadData());
    if (FCheckBox->isEnabled())
        ApplyPendingFocus();
    FCheckBox->SetReadOnly(FToBeReadOnly);
    if (FFireChangeEventAfterBuild && FOnChange) {
        // The linked object is written before the handler is called.
        WriteToLinkedObject();
        FOnChange(FToBeChecked);
    }
}

void TCheckBoxView::ReadFromLinkedObject(bool ATriggerEvents)
{
    if (FLinkedObjectGetter)
        SetChecked(FLinkedObjectGetter(), ATriggerEvents);
}

void TCheckBoxView::WriteToLinkedObject()
{
    // GetChecked waits for the control, so it is not called during the build.
    if (FLinkedObjectSetter)
        FLinkedObjectSetter(IsBuilding() ? false : GetChecked());
}

// The order matters: the field, the dependent views and the linked object are up to date before
// the events fire, so handlers that read them see the new state.
void TCheckBoxView::CheckBoxChange()
{
    FToBeChecked = FCheckBox->isChecked();
    FireEnableOnCheck(FToBeChecked);
    WriteToLinkedObject();
    FireChangeEvent(true);
    FireModifiedEvent(true);
}

QWidget *TCheckBoxView::FocusWidget() const
{
    return FCheckBox;
}

// ---- TToggleSwitchView ----------------------------------------------------------------------------

TToggleSwitchView::TToggleSwitchView(
    QWidget *AForm, TInputControlManager *AInputControlManager, TToggleSwitch *AToggleSwitch, QWidget *ALayoutControl)
    : TCheckBoxView(AForm, AInputControlManager, AToggleSwitch), FLayoutControl(ALayoutControl)
{
    if (!AToggleSwitch->HasStateIndicator())
        AToggleSwitch->SetStateIndicator(TToggleSwitch::sikText, QStringLiteral("No"), QStringLiteral("Yes"));
}

TToggleSwitchView *TToggleSwitchView::Link(QWidget *AForm, TInputControlManager *AInputControlManager,
    TToggleSwitch *AToggleSwitch, QWidget *ALayoutControl, TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    auto view = std::make_unique<TToggleSwitchView>(AForm, AInputControlManager, AToggleSwitch, ALayoutControl);
    view->SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return AInputControlManager->Add(std::move(view));
}

QString TToggleSwitchView::GetCaption()
{
    return FCheckBox ? ToggleSwitch()->Caption() : QString();
}

void TToggleSwitchView::SetCaption(const QString &AValue)
{
    if (!FCheckBox || ToggleSwitch()->Caption() == AValue)
        return;
    // Painting of the container is paused while the caption changes.
    if (FLayoutControl)
        FLayoutControl->setUpdatesEnabled(false);
    ToggleSwitch()->SetCaption(AValue);
    if (FLayoutControl) {
        FLayoutControl->setUpdatesEnabled(true);
        // activate() redoes the layout now instead of at a later pass of the event loop.
        if (FLayoutControl->layout())
            FLayoutControl->layout()->activate();
    }
}

} // namespace bcv
