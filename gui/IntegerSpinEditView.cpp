/*
 * Ties an integer spin editor to a getter and a setter. ReadFromLinkedObject passes the getter's
 * value to SetValue, while a change made in the editor arrives in EditorChanged, which stores it
 * and then reports it. PostDataToControl finishes the build: it runs the calls that were deferred
 * until then, with change events locked, and afterwards sets the enabled and read-only state.
 * FToBeEnabled and FToBeReadOnly carry that state up to this last step.
 */
#include "gui/IntegerSpinEditView.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/SpinEdit.h"

namespace bcv {

namespace {

// Locks the editor's change events for the guard's lifetime, also when an exception ends the
// scope. A null editor makes the guard do nothing; SetValue passes null when events are wanted.
class TChangeLock
{
public:
    explicit TChangeLock(TSpinEdit *AEdit) : FEdit(AEdit)
    {
        if (FEdit)
            FEdit->LockChangeEvents();
    }
    ~TChangeLock()
    {
        if (FEdit)
            FEdit->UnlockChangeEvents();
    }
    TChangeLock(const TChangeLock &) = delete;
    TChangeLock &operator=(const TChangeLock &) = delete;

private:
    TSpinEdit *FEdit;
};

} // namespace

TIntegerSpinEditView::TIntegerSpinEditView(
    QWidget *AForm, TInputControlManager *AInputControlManager, TSpinEdit *ASpinEdit)
    : TInputControlViewOf<int>(AForm, AInputControlManager, ASpinEdit, nullptr, ASpinEdit->isReadOnly()),
      FSpinEdit(ASpinEdit)
{
    // Must be read before the next line disables the editor, or the build would leave every editor
    // disabled.
    FToBeEnabled = ASpinEdit->isEnabled();
    ASpinEdit->setEnabled(false);
    ASpinEdit->setFocusPolicy(Qt::StrongFocus);
    // A handler the editor already has is kept; edits then do not reach EditorChanged from here.
    if (!ASpinEdit->OnChange())
        ASpinEdit->SetOnChange(WhileAlive([this] { EditorChanged(); }));
}

TIntegerSpinEditView *TIntegerSpinEditView::Link(QWidget *AForm, TInputControlManager *AInputControlManager,
    TSpinEdit *ASpinEdit, TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    auto view = std::make_unique<TIntegerSpinEditView>(AForm, AInputControlManager, ASpinEdit);
    view->SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return AInputControlManager->Add(std::move(view));
}

TIntegerSpinEditView *TIntegerSpinEditView::Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return this;
}

void TIntegerSpinEditView::SetValue(int AValue, bool ATriggerEvents)
{
    const auto apply = [this, AValue, ATriggerEvents] {
        // Tested inside the step, because the editor may be gone by the time a queued step runs.
        if (!FSpinEdit)
            return;
        TChangeLock lock(ATriggerEvents ? nullptr : FSpinEdit.data());
        FSpinEdit->setValue(AValue);
    };
    QueueOrPerform(ATriggerEvents, apply);
}

int TIntegerSpinEditView::GetValue()
{
    WaitForControl();
    return FSpinEdit ? FSpinEdit->value() : 0;
}

bool TIntegerSpinEditView::GetEnabled()
{
    WaitForControl();
    return FSpinEdit && FSpinEdit->isEnabled();
}

void TIntegerSpinEditView::SetEnabled(bool AEnabled)
{
    QueueOrPerform([this, AEnabled] {
        if (FSpinEdit)
            FSpinEdit->setEnabled(AEnabled);
        FToBeEnabled = AEnabled;
    });
}

void TIntegerSpinEditView::SetReadOnly(bool AReadOnly)
{
    QueueOrPerform([this, AReadOnly] {
        if (FSpinEdit)
            FSpinEdit->setReadOnly(AReadOnly);
        FToBeReadOnly = AReadOnly;
    });
}

void TIntegerSpinEditView::FireChangeEvent(bool AFromEventHandler)
{
    // Read when it runs: the handler sees the value after the whole edit, not the keystroke's.
    FireChangeEventWith(AFromEventHandler, [this] { return FSpinEdit ? FSpinEdit->value() : 0; });
}

void TIntegerSpinEditView::PostDataToControl()
{
    if (!FSpinEdit || IsComponentDestroying(FSpinEdit))
        return;
    TPostLock lock(this);
    {
        TChangeLock changeLock(FSpinEdit);
        RunDelayedPostToControlProcs();
    }
    // Comes after the queued steps, since a deferred SetEnabled or SetReadOnly changes these two
    // fields when it runs.
    FSpinEdit->setEnabled(FToBeEnabled && CanLoadData());
    FSpinEdit->setReadOnly(FToBeReadOnly);
    // A disabled widget cannot take the focus, so a pending focus request is applied only once the
    // final state is set.
    if (FSpinEdit->isEnabled() && !FSpinEdit->isReadOnly())
        ApplyPendingFocus();
}

void TIntegerSpinEditView::ReadFromLinkedObject(bool ATriggerEvents)
{
    if (FLinkedObjectGetter)
        SetValue(FLinkedObjectGetter(), ATriggerEvents);
}

void TIntegerSpinEditView::WriteToLinkedObject()
{
    if (FLinkedObjectSetter)
        FLinkedObjectSetter(IsBuilding() ? 0 : GetValue());
}

void TIntegerSpinEditView::EditorChanged()
{
    // The value is stored before the change and modified handlers are told.
    WriteToLinkedObject();
    FireChangeEvent(true);
    FireModifiedEvent(true);
}

QWidget *TIntegerSpinEditView::FocusWidget() const
{
    return FSpinEdit;
}

} // namespace bcv
