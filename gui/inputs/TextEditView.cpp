#include "gui/inputs/TextEditView.h"

#include "foundation/text/TextRoutines.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/InputEditors.h"

namespace bcv {

TTextEditView::TTextEditView(QWidget *AForm, TInputControlManager *AInputControlManager, TTextEdit *ATextEdit)
    : TInputControlViewOf<QString>(AForm, AInputControlManager, ATextEdit, nullptr, ATextEdit->isReadOnly()),
      FTextEdit(ATextEdit)
{
    FToBeEnabled = ATextEdit->isEnabled();
    ATextEdit->SetEditValue(QString());
    if (!ATextEdit->OnChange())
        ATextEdit->SetOnChange(WhileAlive([this] { TextEditChange(); }));
    if (!ATextEdit->OnEditValueChanged())
        ATextEdit->SetOnEditValueChanged(WhileAlive([this] { TextEditValueChanged(); }));
    if (!ATextEdit->OnFocusChanged())
        ATextEdit->SetOnFocusChanged(WhileAlive([this] { PostPendingEdit(); }));
    if (!ATextEdit->OnValidate())
        ATextEdit->SetOnValidate(
            WhileAlive([this](const QString &AValue, QString &AError) { TextEditValidate(AValue, AError); }));
}

TTextEditView *TTextEditView::Link(QWidget *AForm, TInputControlManager *AInputControlManager, TTextEdit *ATextEdit,
    bool AAllowEmptyValue, TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    auto view = std::make_unique<TTextEditView>(AForm, AInputControlManager, ATextEdit);
    view->FAllowEmptyValue = AAllowEmptyValue;
    view->SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return AInputControlManager->Add(std::move(view));
}

void TTextEditView::SetText(const QString &AText, bool ATriggerEvents)
{
    const auto apply = [this, AText, ATriggerEvents] {
        if (!FTextEdit)
            return;
        TChangeEventGuard<TTextEdit> lock(ATriggerEvents ? nullptr : FTextEdit.data());
        FTextEdit->SetEditValue(AText);
        FModifiedByUser = false;
    };
    // Never built on a thread: what is not queued is done at once.
    if (!ATriggerEvents && AddDelayedPostToControl(apply))
        return;
    apply();
}

QString TTextEditView::CurrentText() const
{
    if (!FTextEdit)
        return QString();
    return Trim(FWaitForUserInput ? FTextEdit->EditValue() : FTextEdit->text());
}

QString TTextEditView::GetText()
{
    WaitForControl();
    return CurrentText();
}

QString TTextEditView::GetTextEditValue()
{
    WaitForControl();
    return FTextEdit ? Trim(FTextEdit->EditValue()) : QString();
}

void TTextEditView::SetEnabled(bool AEnabled)
{
    QueueOrPerform([this, AEnabled] {
        if (FTextEdit)
            FTextEdit->setEnabled(AEnabled);
        FToBeEnabled = AEnabled;
    });
}

void TTextEditView::SetReadOnly(bool AReadOnly)
{
    QueueOrPerform([this, AReadOnly] {
        if (FTextEdit)
            FTextEdit->setReadOnly(AReadOnly);
        FToBeReadOnly = AReadOnly;
    });
}

void TTextEditView::SetCanAutoRecalcValue(bool AValue)
{
    FCanAutoRecalcValue = AValue;
    if (AValue)
        FModifiedByUser = false;
}

void TTextEditView::EvalText(const TDBC_Evaluator &ADBC_Evaluator)
{
    if (ADBC_Evaluator(DBCMTValueConsumer([this](const Variant &AValue) { ApplyEvaluatedValue(AValue); })))
        return;
    BeginLoadingValueFromDBCMT();
    SetText(QStringLiteral("Loading..."), false);
    if (FTextEdit)
        FTextEdit->setEnabled(false);
}

void TTextEditView::ApplyEvaluatedValue(const Variant &AValue)
{
    EndLoadingValueFromDBCMT();
    SetText(AValue.ToString(), true);
}

void TTextEditView::PostPendingEdit()
{
    if (!FTextEdit || !FUserInputPending || FValueChanged)
        return;
    FTextEdit->PostEditValue();
    if (FValueChanged)
        return;
    // The edit posted nothing new (or refused the text): the pending typing is reported here, and a
    // late event of the edit is not handled twice.
    TextEditValueChanged();
    FIgnoreEditValueChangedEvent = true;
}

void TTextEditView::FireChangeEvent(bool AFromEventHandler)
{
    FireChangeEventWith(AFromEventHandler, [this] { return FTextEdit ? Trim(FTextEdit->EditValue()) : QString(); });
}

void TTextEditView::PostDataToControl()
{
    if (!FTextEdit || IsComponentDestroying(FTextEdit))
        return;
    TPostLock lock(this);
    // An evaluated value still loading keeps the edit disabled and pending.
    FUserInputPending = FIsLoadingValueFromDBCMT;
    FValueChanged = false;
    {
        TChangeEventGuard<TTextEdit> changeLock(FTextEdit);
        RunDelayedPostToControlProcs();
    }
    FTextEdit->setEnabled(FToBeEnabled && CanLoadData() && !FIsLoadingValueFromDBCMT);
    FTextEdit->setReadOnly(FToBeReadOnly);
    if (FTextEdit->isEnabled() && !FTextEdit->isReadOnly())
        ApplyPendingFocus();
}

void TTextEditView::ReadFromLinkedObject(bool ATriggerEvents)
{
    if (FLinkedObjectGetter)
        SetText(FLinkedObjectGetter(), ATriggerEvents);
}

void TTextEditView::WriteToLinkedObject()
{
    if (!FLinkedObjectSetter)
        return;
    if (IsBuilding()) {
        FLinkedObjectSetter(QString());
        return;
    }
    PostPendingEdit();
    FLinkedObjectSetter(GetText());
}

bool TTextEditView::IsInputPending()
{
    if (TInputControlViewOf<QString>::IsInputPending())
        return true;
    return !FAllowEmptyValue && !FToBeReadOnly && FToBeEnabled && CurrentText().isEmpty();
}

void TTextEditView::TextEditChange()
{
    if (!InputControlManager()->IsOwnerReady())
        return;
    if (FTextEdit->isModified())
        FModifiedByUser = true;
    if (!FTextEdit->IsEditValidated() && !FUserInputPending && FTextEdit->isModified()) {
        FUserInputPending = true;
        FireModifiedEvent(true);
    }
    FValueChanged = false;
    FIgnoreEditValueChangedEvent = false;
}

void TTextEditView::TextEditValueChanged()
{
    FValueChanged = true;
    FUserInputPending = false;
    if (FIgnoreEditValueChangedEvent) {
        FIgnoreEditValueChangedEvent = false;
        return;
    }
    WriteToLinkedObject();
    FireChangeEvent(true);
    FireModifiedEvent(true);
}

void TTextEditView::TextEditValidate(const QString &ADisplayValue, QString &AError)
{
    if (AError.isEmpty() && !FAllowEmptyValue && FToBeEnabled && !FToBeReadOnly && Trim(ADisplayValue).isEmpty())
        AError = QStringLiteral("Please enter a non-empty text value");
    if (!AError.isEmpty())
        InputControlManager()->FireUpdateAllControlsIdle();
}

QWidget *TTextEditView::FocusWidget() const
{
    return FTextEdit;
}

} // namespace bcv
