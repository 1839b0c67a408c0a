// The money fields of the edit forms: a right-aligned amount box with a fixed number of decimals and
// the input view that binds it to an amount of the edited object, rounds every amount to the box's
// decimals, can refuse a zero amount and tells whether the user typed the amount.
#pragma once

#include "foundation/core/Currency.h"
#include "gui/inputs/TextEditPipeline.h"
#include "platform/widgets/InputEditors.h"

namespace bcv {

/// A text edit for amounts: its posted text is an amount shown with DecimalPlaces() decimals ("0.00" by
/// default), right-aligned. Text that is no number reads as 0. Main thread; owned by its Qt parent.
class TCurrencyEdit : public TTextEdit
{
public:
    explicit TCurrencyEdit(QWidget *AParent = nullptr);

    int DecimalPlaces() const { return FDecimalPlaces; }
    /// The format's text: "0", "0.0", "0.00", "0.000" or "0.0000".
    QString DisplayFormat() const;
    /// 0 to 3 are kept; any other count gives 4. The shown amount is formatted again, silently.
    void SetDecimalPlaces(int ADecimalPlaces);
    /// The posted amount (not rounded); 0 for text that is no number.
    Currency Value() const;
    /// Shows the amount rounded to the decimals as the posted value (SetEditValue).
    void SetValue(Currency AValue);
    /// The amount of a text as the program reads typed amounts: trimmed, 0 when it is no number.
    static Currency TextToAmount(const QString &AText);
    /// Posts the typed text and shows the posted amount in the box's format.
    bool PostEditValue() override;

private:
    int FDecimalPlaces = 2;
};

/// Owned by its manager; main thread; never built on a thread. Every amount read from or written to the
/// box is rounded to its decimals. Typed text counts as pending input until posted. With zero not allowed
/// an enabled, writable box holding 0 is pending input and fails validation with "Please enter a
/// non-zero amount". Exceptions of the getter, setter and handlers pass to the caller.
class TCurrencyEditView : public TTextEditPipeline<Currency>
{
public:
    TCurrencyEditView(QWidget *AForm, TCurrencyEdit *ACurrencyEdit, TInputControlManager *AInputControlManager);

    /// Creates the view with the zero rule, setter and getter and adds it to the manager, which owns it.
    static TCurrencyEditView *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TCurrencyEdit *ACurrencyEdit, bool AAllowZeroValue, TSetter ALinkedObjectSetter = nullptr,
        TGetter ALinkedObjectGetter = nullptr);

    TCurrencyEdit *CurrencyEdit() const { return static_cast<TCurrencyEdit *>(FEdit.data()); }
    /// See TCurrencyEdit::SetDecimalPlaces; answers the view.
    TCurrencyEditView *SetDecimalPlaces(int ADecimalPlaces);
    /// Shows the amount; without ATriggerEvents silently, and queued until the box is built.
    void SetValue(bool ATriggerEvents, Currency AValue);
    /// The posted amount rounded to the decimals.
    Currency GetValue();
    /// CurrencyToText of GetValue.
    QString GetTextValue(int AMinDigits, bool AAddDollarSign);
    /// Shows the amount the evaluator delivers to the consumer it is given; until then "Loading..." in
    /// a disabled box that counts as pending input.
    void EvalValue(const TDBC_Evaluator &ADBC_Evaluator);
    /// When a change handler is set and the owner is ready: calls it with the amount, queued on the
    /// manager's synchroniser when called from the box's own event.
    void FireChangeEvent(bool AFromEventHandler) override;

    void ReadFromLinkedObject(bool ATriggerEvents) override;
    /// Writes 0 while building; otherwise posts pending typing first.
    void WriteToLinkedObject() override;

protected:
    /// A zero amount counts as missing.
    bool IsEmptyValue() override { return CurrencyEdit()->Value() == Currency(); }
    bool IsEmptyDisplayValue(const QString &ADisplayValue) const override;
    QString EmptyValueError() const override { return QStringLiteral("Please enter a non-zero amount"); }

private:
    Currency Rounded(Currency AValue) const;
    void ApplyEvaluatedValue(const Variant &AValue);
};

} // namespace bcv
