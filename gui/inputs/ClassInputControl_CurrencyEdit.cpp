/*
 * Provides a text edit for amounts of money and the view that ties it to a getter and setter of a
 * linked object. The edit's text is its value: it is parsed when read and rounded when written.
 * The view can queue silent writes for a control that is not ready, and GetValue waits for the
 * control before reading.
 */
#include "gui/inputs/ClassInputControl_CurrencyEdit.h"

#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "platform/widgets/ComponentState.h"

namespace bcv {

// ---- TCurrencyEdit

TCurrencyEdit::TCurrencyEdit(QWidget *AParent) : TTextEdit(AParent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(Currency());
}

QString TCurrencyEdit::DisplayFormat() const
{
    return FDecimalPlaces == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(FDecimalPlaces, QLatin1Char('0'));
}

// Places outside 0 to 3 become 4. The text is rewritten from its own value, so digits lost to
// fewer places do not return when the number is raised again.
void TCurrencyEdit::SetDecimalPlaces(int ADecimalPlaces)
{
    FDecimalPlaces = ADecimalPlaces >= 0 && ADecimalPlaces <= 3 ? ADecimalPlaces : 4;
    TChangeEventGuard<TTextEdit> lock(this);
    SetValue(Value());
}

Currency TCurrencyEdit::Value() const
{
    return TextToAmount(EditValue());
}

void TCurrencyEdit::SetValue(Currency AValue)
{
    SetEditValue(CurrencyToText(RoundCurrency(AValue, FDecimalPlaces), FDecimalPlaces, false));
}

// Text that fails to convert counts as zero, so callers cannot tell it from a typed zero.
Currency TCurrencyEdit::TextToAmount(const QString &AText)
{
    try {
        return TextToCurrency(Trim(AText));
    } catch (const Exception &) {
        return Currency();
    }
}

bool TCurrencyEdit::PostEditValue()
{
    if (!TTextEdit::PostEditValue())
        return false;
    // Typed "12.5" reads back as "12.50"; the value itself was posted above.
    const QString formatted = CurrencyToText(RoundCurrency(Value(), FDecimalPlaces), FDecimalPlaces, false);
    // Writes only on a difference, and under the guard, so tidying the text does not report a
    // second change.
    if (formatted != EditValue()) {
        TChangeEventGuard<TTextEdit> lock(this);
        SetEditValue(formatted);
    }
    return true;
}

// ---- TCurrencyEditView

TCurrencyEditView::TCurrencyEditView(
    QWidget *AForm, TCurrencyEdit *ACurrencyEdit, TInputControlManager *AInputControlManager)
    : TTextEditPipeline<Currency>(AForm, AInputControlManager, ACurrencyEdit)
{
    {
        // The inner block ends the guard before the events are hooked; by then the starting values
        // are in place.
        TChangeEventGuard<TTextEdit> lock(ACurrencyEdit);
        ACurrencyEdit->SetDecimalPlaces(2);
        ACurrencyEdit->SetValue(Currency());
    }
    HookEditEvents();
}

TCurrencyEditView *TCurrencyEditView::Link(QWidget *AForm, TInputControlManager *AInputControlManager,
    TCurrencyEdit *ACurrencyEdit, bool AAllowZeroValue, TSetter ALinkedObjectSetter, TGetter ALinkedObjectGetter)
{
    auto view = std::make_unique<TCurrencyEditView>(AForm, ACurrencyEdit, AInputControlManager);
    // Zero is what this view treats as empty, see IsEmptyDisplayValue.
    view->FAllowEmptyValue = AAllowZeroValue;
    view->SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    // The manager takes ownership; the returned pointer is for further setup calls only while the
    // manager keeps the view.
    return AInputControlManager->Add(std::move(view));
}

TCurrencyEditView *TCurrencyEditView::SetDecimalPlaces(int ADecimalPlaces)
{
    if (FEdit)
        CurrencyEdit()->SetDecimalPlaces(ADecimalPlaces);
    return this;
}

Currency TCurrencyEditView::Rounded(Currency AValue) const
{
    return FEdit ? RoundCurrency(AValue, CurrencyEdit()->DecimalPlaces()) : AValue;
}

void TCurrencyEditView::SetValue(bool ATriggerEvents, Currency AValue)
{
    // Captures the arguments by value because the lambda may run after this call has returned;
    // FEdit is therefore checked when it runs.
    const auto apply = [this, AValue, ATriggerEvents] {
        if (!FEdit)
            return;
        TChangeEventGuard<TTextEdit> lock(ATriggerEvents ? nullptr : CurrencyEdit());
        CurrencyEdit()->SetValue(Rounded(AValue));
        ResetModifiedByUser();
    };
    // Never built on a thread: what is not queued is done at once.
    if (!ATriggerEvents && AddDelayedPostToControl(apply))
        return;
    apply();
}

Currency TCurrencyEditView::GetValue()
{
    WaitForControl();
    return FEdit ? Rounded(CurrencyEdit()->Value()) : Currency();
}

QString TCurrencyEditView::GetTextValue(int AMinDigits, bool AAddDollarSign)
{
    return CurrencyToText(GetValue(), AMinDigits, AAddDollarSign);
}

void TCurrencyEditView::EvalValue(const TDBC_Evaluator &ADBC_Evaluator)
{
    if (ADBC_Evaluator(DBCMTValueConsumer([this](const Variant &AValue) { ApplyEvaluatedValue(AValue); })))
        return;
    // Reached when the evaluator returns false. The value then comes through the consumer above,
    // and ApplyEvaluatedValue replaces the placeholder text.
    BeginLoadingValueFromDBCMT();
    if (!FEdit)
        return;
    TChangeEventGuard<TTextEdit> lock(FEdit);
    CurrencyEdit()->SetEditValue(QStringLiteral("Loading..."));
    CurrencyEdit()->setEnabled(false);
}

void TCurrencyEditView::ApplyEvaluatedValue(const Variant &AValue)
{
    EndLoadingValueFromDBCMT();
    SetValue(true, AValue.IsEmptyOrNull() ? Currency() : AValue.ToCurrency());
}

void TCurrencyEditView::FireChangeEvent(bool AFromEventHandler)
{
    // Reads the edit directly, since GetValue would wait for the control.
    FireChangeEventWith(AFromEventHandler, [this] { return FEdit ? Rounded(CurrencyEdit()->Value()) : Currency(); });
}

void TCurrencyEditView::ReadFromLinkedObject(bool ATriggerEvents)
{
    if (FLinkedObjectGetter)
        SetValue(ATriggerEvents, FLinkedObjectGetter());
}

void TCurrencyEditView::WriteToLinkedObject()
{
    if (!FLinkedObjectSetter)
        return;
    // While the control is being built the object gets zero at once, without the wait in GetValue.
    if (IsBuilding()) {
        FLinkedObjectSetter(Currency());
        return;
    }
    // Must precede GetValue, so that text still being typed is included.
    PostPendingEdit();
    FLinkedObjectSetter(GetValue());
}

bool TCurrencyEditView::IsEmptyDisplayValue(const QString &ADisplayValue) const
{
    return TCurrencyEdit::TextToAmount(ADisplayValue) == Currency();
}

} // namespace bcv
