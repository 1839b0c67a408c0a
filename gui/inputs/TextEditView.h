// The input view of a single-line text edit bound to a text of the edited object, with an optional
// rule that the text must not be empty.
#pragma once

#include "gui/inputs/TextEditPipeline.h"

namespace bcv {

/// Owned by its manager; main thread; never built on a thread. Typed text counts as pending input
/// until the edit posts it (Enter, leaving the field, or before the linked object is written). A
/// required edit (AllowEmptyValue false) that is empty is pending and fails validation with "Please
/// enter a non-empty text value". Exceptions of the getter, setter and handlers pass to the caller.
class TTextEditView : public TTextEditPipeline<QString>
{
public:
    TTextEditView(QWidget *AForm, TInputControlManager *AInputControlManager, TTextEdit *ATextEdit);

    /// Creates the view with the rule, getter and setter and adds it to the manager, which owns it.
    static TTextEditView *Link(QWidget *AForm, TInputControlManager *AInputControlManager, TTextEdit *ATextEdit,
        bool AAllowEmptyValue, TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter);

    TTextEdit *TextEdit() const { return FEdit; }
    /// Puts the text into the edit value unchanged (untrimmed); queued while building unless
    /// ATriggerEvents, else done at once.
    void SetText(const QString &AText, bool ATriggerEvents);
    /// Trimmed: the edit value when the view waits for user input, else the shown text.
    QString GetText();
    QString GetTextEditValue();
    /// Shows the value the evaluator delivers to the consumer it is given. When it does not deliver at
    /// once (answers false) the edit shows "Loading..." disabled, counts as pending input and keeps the
    /// form from saving until the value arrives; readers wait for it.
    void EvalText(const TDBC_Evaluator &ADBC_Evaluator);
    /// As FireChangeEventWith, passing the trimmed edit value.
    void FireChangeEvent(bool AFromEventHandler) override;

    void ReadFromLinkedObject(bool ATriggerEvents) override;
    /// Writes the empty text while building; otherwise posts pending typing first.
    void WriteToLinkedObject() override;

protected:
    bool IsEmptyValue() override { return CurrentText().isEmpty(); }
    bool IsEmptyDisplayValue(const QString &ADisplayValue) const override;
    QString EmptyValueError() const override { return QStringLiteral("Please enter a non-empty text value"); }

private:
    QString CurrentText() const;
    void ApplyEvaluatedValue(const Variant &AValue);
};

} // namespace bcv
