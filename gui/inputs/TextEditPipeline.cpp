/*
 * Tracks typed text in a line edit from the first keystroke until it is posted. EditChange marks
 * the input as pending, and EditValueChanged ends that state, writes the linked object and fires
 * the events. PostPendingEdit forces this step when focus changes or a subclass needs the value.
 * The flags FUserInputPending, FValueChanged and FIgnoreEditValueChangedEvent are shared by these
 * methods and keep one piece of typing from being reported twice.
 */
#include "gui/inputs/TextEditPipeline.h"

#include "foundation/core/Currency.h"
#include "platform/widgets/ComponentState.h"

namespace bcv {

// Hooks no events: the subclass calls HookEditEvents once its edit is prepared.
template<class T>
TTextEditPipeline<T>::TTextEditPipeline(QWidget *AForm, TInputControlManager *AInputControlManager, TTextEdit *AEdit)
    : TBase(AForm, AInputControlManager, AEdit, nullptr, AEdit->isReadOnly()), FEdit(AEdit)
{
    FToBeEnabled = AEdit->isEnabled();
}

template<class T> void TTextEditPipeline<T>::HookEditEvents()
{
    if (!FEdit->OnChange())
        FEdit->SetOnChange(this->WhileAlive([this] { EditChange(); }));
    if (!FEdit->OnEditValueChanged())
        FEdit->SetOnEditValueChanged(this->WhileAlive([this] { EditValueChanged(); }));
    if (!FEdit->OnFocusChanged())
        FEdit->SetOnFocusChanged(this->WhileAlive([this] { PostPendingEdit(); }));
    if (!FEdit->OnValidate())
        FEdit->SetOnValidate(
            this->WhileAlive([this](const QString &AValue, QString &AError) { EditValidate(AValue, AError); }));
}

template<class T> void TTextEditPipeline<T>::SetEnabled(bool AEnabled)
{
    this->QueueOrPerform([this, AEnabled] {
        if (FEdit)
            FEdit->setEnabled(AEnabled);
        FToBeEnabled = AEnabled;
    });
}

template<class T> void TTextEditPipeline<T>::SetReadOnly(bool AReadOnly)
{
    this->QueueOrPerform([this, AReadOnly] {
        if (FEdit)
            FEdit->setReadOnly(AReadOnly);
        FToBeReadOnly = AReadOnly;
    });
}

// Allowing recalculation again also forgets earlier typing, which would otherwise still block it.
template<class T> void TTextEditPipeline<T>::SetCanAutoRecalcValue(bool AValue)
{
    FCanAutoRecalcValue = AValue;
    if (AValue)
        FModifiedByUser = false;
}

template<class T> void TTextEditPipeline<T>::PostPendingEdit()
{
    // FValueChanged means the typing has already been reported.
    if (!FEdit || !FUserInputPending || FValueChanged)
        return;
    FEdit->PostEditValue();
    // Set by EditValueChanged if PostEditValue raised the event during the call.
    if (FValueChanged)
        return;
    // The edit posted nothing new (or refused the text): the pending typing is reported here, and a
    // late event of the edit is not handled twice.
    EditValueChanged();
    FIgnoreEditValueChangedEvent = true;
}

template<class T> void TTextEditPipeline<T>::PostDataToControl()
{
    if (!FEdit || IsComponentDestroying(FEdit))
        return;
    typename TBase::TPostLock lock(this);
    // A value still loading keeps the edit disabled and pending.
    FUserInputPending = FIsLoadingValueFromDBCMT;
    FValueChanged = false;
    {
        TChangeEventGuard<TTextEdit> changeLock(FEdit);
        this->RunDelayedPostToControlProcs();
    }
    FEdit->setEnabled(FToBeEnabled && CanLoadData() && !FIsLoadingValueFromDBCMT);
    FEdit->setReadOnly(FToBeReadOnly);
    if (FEdit->isEnabled() && !FEdit->isReadOnly())
        this->ApplyPendingFocus();
}

template<class T> bool TTextEditPipeline<T>::IsInputPending()
{
    if (TBase::IsInputPending())
        return true;
    // A missing required value keeps the form from saving.
    return RequiresValue() && FEdit && IsEmptyValue();
}

template<class T> void TTextEditPipeline<T>::EditChange()
{
    if (!this->InputControlManager()->IsOwnerReady())
        return;
    if (FEdit->isModified())
        FModifiedByUser = true;
    // Fires once per stretch of typing: after the first keystroke FUserInputPending is set, and
    // later ones skip this.
    if (!FEdit->IsEditValidated() && !FUserInputPending && FEdit->isModified()) {
        FUserInputPending = true;
        this->FireModifiedEvent(true);
    }
    // New typing must be reported again, so both the report and any event still to be ignored are
    // forgotten.
    FValueChanged = false;
    FIgnoreEditValueChangedEvent = false;
}

template<class T> void TTextEditPipeline<T>::EditValueChanged()
{
    FValueChanged = true;
    FUserInputPending = false;
    // The flag swallows a single event, the late one PostPendingEdit has already accounted for.
    if (FIgnoreEditValueChangedEvent) {
        FIgnoreEditValueChangedEvent = false;
        return;
    }
    this->WriteToLinkedObject();
    this->FireChangeEvent(true);
    this->FireModifiedEvent(true);
}

template<class T> void TTextEditPipeline<T>::EditValidate(const QString &ADisplayValue, QString &AError)
{
    // An error already found is kept; the missing-value rule only fills an empty one.
    if (AError.isEmpty() && RequiresValue() && IsEmptyDisplayValue(ADisplayValue))
        AError = EmptyValueError();
    if (!AError.isEmpty())
        this->InputControlManager()->FireUpdateAllControlsIdle();
}

// The member templates are defined in this source file, so a view for another value type needs its
// own instantiation here.
template class TTextEditPipeline<QString>;
template class TTextEditPipeline<Currency>;

} // namespace bcv
