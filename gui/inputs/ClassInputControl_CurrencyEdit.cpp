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
    if (formatted != EditValue()) {
        TChangeEventGuard<TTextEdit> lock(this);
        SetEditValue(formatted);
    }
    return true;
}

// ---- TCurrencyEditView

TCurrencyEditView::TCurrencyEditView(
    QWidget *AForm, TCurrencyEdit *ACurrencyEdit, TInputControlManager *AInputControlManager)
    : TInputControlViewOf<Currency>(AForm, AInputControlManager, ACurrencyEdit, nullptr, ACurrencyEdit->isReadOnly()),
      FCurrencyEdit(ACurrencyEdit)
{
    FToBeEnabled = ACurrencyEdit->isEnabled();
    {
        TChangeEventGuard<TTextEdit> lock(ACurrencyEdit);
        ACurrencyEdit->SetDecimalPlaces(2);
        ACurrencyEdit->SetValue(Currency());
    }
    if (!ACurrencyEdit->OnChange())
        ACurrencyEdit->SetOnChange(WhileAlive([this] { CurrencyEditChange(); }));
    if (!ACurrencyEdit->OnEditValueChanged())
        ACurrencyEdit->SetOnEditValueChanged(WhileAlive([this] { CurrencyEditValueChanged(); }));
    if (!ACurrencyEdit->OnFocusChanged())
        ACurrencyEdit->SetOnFocusChanged(WhileAlive([this] { PostPendingEdit(); }));
    if (!ACurrencyEdit->OnValidate())
        ACurrencyEdit->SetOnValidate(
            WhileAlive([this](const QString &AValue, QString &AError) { CurrencyEditValidate(AValue, AError); }));
}

TCurrencyEditView *TCurrencyEditView::Link(QWidget *AForm, TInputControlManager *AInputControlManager,
    TCurrencyEdit *ACurrencyEdit, bool AAllowZeroValue, TSetter ALinkedObjectSetter, TGetter ALinkedObjectGetter)
{
    auto view = std::make_unique<TCurrencyEditView>(AForm, ACurrencyEdit, AInputControlManager);
    view->FAllowZeroValue = AAllowZeroValue;
    view->SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return AInputControlManager->Add(std::move(view));
}

TCurrencyEditView *TCurrencyEditView::SetDecimalPlaces(int ADecimalPlaces)
{
    if (FCurrencyEdit)
        FCurrencyEdit->SetDecimalPlaces(ADecimalPlaces);
    return this;
}

Currency TCurrencyEditView::Rounded(Currency AValue) const
{
    return FCurrencyEdit ? RoundCurrency(AValue, FCurrencyEdit->DecimalPlaces()) : AValue;
}

void TCurrencyEditView::SetValue(bool ATriggerEvents, Currency AValue)
{
    const auto apply = [this, AValue, ATriggerEvents] {
        if (!FCurrencyEdit)
            return;
        TChangeEventGuard<TTextEdit> lock(ATriggerEvents ? nullptr : FCurrencyEdit.data());
        FCurrencyEdit->SetValue(Rounded(AValue));
        FModifiedByUser = false;
    };
    // Never built on a thread: what is not queued is done at once.
    if (!ATriggerEvents && AddDelayedPostToControl(apply))
        return;
    apply();
}

Currency TCurrencyEditView::GetValue()
{
    WaitForControl();
    return FCurrencyEdit ? Rounded(FCurrencyEdit->Value()) : Currency();
}

QString TCurrencyEditView::GetTextValue(int AMinDigits, bool AAddDollarSign)
{
    return CurrencyToText(GetValue(), AMinDigits, AAddDollarSign);
}

void TCurrencyEditView::EvalValue(const TDBC_Evaluator &ADBC_Evaluator)
{
    if (ADBC_Evaluator(DBCMTValueConsumer([this](const Variant &AValue) { ApplyEvaluatedValue(AValue); })))
        return;
    BeginLoadingValueFromDBCMT();
    if (!FCurrencyEdit)
        return;
    TChangeEventGuard<TTextEdit> lock(FCurrencyEdit);
    FCurrencyEdit->SetEditValue(QStringLiteral("Loading..."));
    FCurrencyEdit->setEnabled(false);
}

void TCurrencyEditView::ApplyEvaluatedValue(const Variant &AValue)
{
    EndLoadingValueFromDBCMT();
    SetValue(true, AValue.IsEmptyOrNull() ? Currency() : AValue.ToCurrency());
}

void TCurrencyEditView::FireChangeEvent(bool AFromEventHandler)
{
    FireChangeEventWith(
        AFromEventHandler, [this] { return FCurrencyEdit ? Rounded(FCurrencyEdit->Value()) : Currency(); });
}

void TCurrencyEditView::SetEnabled(bool AEnabled)
{
    QueueOrPerform([this, AEnabled] {
        if (FCurrencyEdit)
            FCurrencyEdit->setEnabled(AEnabled);
        FToBeEnabled = AEnabled;
    });
}

void TCurrencyEditView::SetReadOnly(bool AReadOnly)
{
    QueueOrPerform([this, AReadOnly] {
        if (FCurrencyEdit)
            FCurrencyEdit->setReadOnly(AReadOnly);
        FToBeReadOnly = AReadOnly;
    });
}

void TCurrencyEditView::SetCanAutoRecalcValue(bool AValue)
{
    FCanAutoRecalcValue = AValue;
    if (AValue)
        FModifiedByUser = false;
}

void TCurrencyEditView::PostPendingEdit()
{
    if (!FCurrencyEdit || !FUserInputPending || FValueChanged)
        return;
    FCurrencyEdit->PostEditValue();
    if (FValueChanged)
        return;
    // The box posted nothing new (or refused the text): the pending typing is reported here, and a
    // late event of the box is not handled twice.
    CurrencyEditValueChanged();
    FIgnoreEditValueChangedEvent = true;
}

void TCurrencyEditView::PostDataToControl()
{
    if (!FCurrencyEdit || IsComponentDestroying(FCurrencyEdit))
        return;
    TPostLock lock(this);
    // A value still loading keeps the box disabled and pending.
    FUserInputPending = FIsLoadingValueFromDBCMT;
    FValueChanged = false;
    {
        TChangeEventGuard<TTextEdit> changeLock(FCurrencyEdit);
        RunDelayedPostToControlProcs();
    }
    FCurrencyEdit->setEnabled(FToBeEnabled && CanLoadData() && !FIsLoadingValueFromDBCMT);
    FCurrencyEdit->setReadOnly(FToBeReadOnly);
    if (FCurrencyEdit->isEnabled() && !FCurrencyEdit->isReadOnly())
        ApplyPendingFocus();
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
    if (IsBuilding()) {
        FLinkedObjectSetter(Currency());
        return;
    }
    PostPendingEdit();
    FLinkedObjectSetter(GetValue());
}

bool TCurrencyEditView::IsInputPending()
{
    if (TInputControlViewOf<Currency>::IsInputPending())
        return true;
    // A zero amount where none is allowed keeps the form from saving.
    return !FAllowZeroValue && !FToBeReadOnly && FToBeEnabled && FCurrencyEdit && FCurrencyEdit->Value() == Currency();
}

void TCurrencyEditView::CurrencyEditChange()
{
    if (!InputControlManager()->IsOwnerReady())
        return;
    if (FCurrencyEdit->isModified())
        FModifiedByUser = true;
    if (!FCurrencyEdit->IsEditValidated() && !FUserInputPending && FCurrencyEdit->isModified()) {
        FUserInputPending = true;
        FireModifiedEvent(true);
    }
    FValueChanged = false;
    FIgnoreEditValueChangedEvent = false;
}

void TCurrencyEditView::CurrencyEditValueChanged()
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

void TCurrencyEditView::CurrencyEditValidate(const QString &ADisplayValue, QString &AError)
{
    if (AError.isEmpty() && !FAllowZeroValue && !FToBeReadOnly && FToBeEnabled
        && TCurrencyEdit::TextToAmount(ADisplayValue) == Currency())
        AError = QStringLiteral("Please enter a non-zero amount");
    if (!AError.isEmpty())
        InputControlManager()->FireUpdateAllControlsIdle();
}

QWidget *TCurrencyEditView::FocusWidget() const
{
    return FCurrencyEdit;
}

} // namespace bcv
