/*
 * Binds a line edit to a text: values from the linked object or an evaluator go into the edit
 * value, and typed text is posted and handed back trimmed. Event handling comes from the pipeline
 * base. A value that arrives late is bridged by a disabled "Loading..." state.
 */
#include "gui/inputs/TextEditView.h"

#include "foundation/text/TextRoutines.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/InputEditors.h"

namespace bcv {

TTextEditView::TTextEditView(QWidget *AForm, TInputControlManager *AInputControlManager, TTextEdit *ATextEdit)
    : TTextEditPipeline<QString>(AForm, AInputControlManager, ATextEdit)
{
    // Done before the hooks are set, so this view's handlers do not take the initial empty value
    // for a change.
    ATextEdit->SetEditValue(QString());
    HookEditEvents();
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
        if (!FEdit)
            return;
        TChangeEventGuard<TTextEdit> lock(ATriggerEvents ? nullptr : FEdit.data());
        FEdit->SetEditValue(AText);
        // Text set by code does not count as typing, so the form may go on recalculating the
        // value.
        ResetModifiedByUser();
    };
    // Never built on a thread: what is not queued is done at once.
    if (!ATriggerEvents && AddDelayedPostToControl(apply))
        return;
    apply();
}

QString TTextEditView::CurrentText() const
{
    if (!FEdit)
        return QString();
    return Trim(FWaitForUserInput ? FEdit->EditValue() : FEdit->text());
}

QString TTextEditView::GetText()
{
    WaitForControl();
    return CurrentText();
}

QString TTextEditView::GetTextEditValue()
{
    WaitForControl();
    return FEdit ? Trim(FEdit->EditValue()) : QString();
}

void TTextEditView::EvalText(const TDBC_Evaluator &ADBC_Evaluator)
{
    // True means the consumer has already been called and the value is shown.
    if (ADBC_Evaluator(DBCMTValueConsumer([this](const Variant &AValue) { ApplyEvaluatedValue(AValue); })))
        return;
    BeginLoadingValueFromDBCMT();
    // Set without events, so the placeholder is not announced as a value.
    SetText(QStringLiteral("Loading..."), false);
    if (FEdit)
        FEdit->setEnabled(false);
}

void TTextEditView::ApplyEvaluatedValue(const Variant &AValue)
{
    // Loading ends before the text is set, since that step triggers the events.
    EndLoadingValueFromDBCMT();
    SetText(AValue.ToString(), true);
}

void TTextEditView::FireChangeEvent(bool AFromEventHandler)
{
    FireChangeEventWith(AFromEventHandler, [this] { return FEdit ? Trim(FEdit->EditValue()) : QString(); });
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
    // Posting can call this method again through EditValueChanged. That stops at once, because
    // FUserInputPending is cleared before the nested call.
    PostPendingEdit();
    FLinkedObjectSetter(GetText());
}

bool TTextEditView::IsEmptyDisplayValue(const QString &ADisplayValue) const
{
    return Trim(ADisplayValue).isEmpty();
}

} // namespace bcv
