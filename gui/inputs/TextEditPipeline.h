// The input pipeline every view of a single-line text edit shares: typed text stays pending input until
// the edit posts it, a posted value is written to the linked object and announced, a required value
// that is missing keeps the form from saving. The text view and the amount view build on it.
#pragma once

#include "gui/InputControlManager.h"
#include "platform/widgets/InputEditors.h"

#include <QPointer>

namespace bcv {

/// Owned by its manager; main thread; never built on a thread. T is the value the view binds (a text,
/// an amount). A subclass prepares its edit, then calls HookEditEvents, and says what an empty value is
/// and which error a required one gives. Exceptions of the getter, setter and handlers pass to the caller.
template<class T> class TTextEditPipeline : public TInputControlViewOf<T>
{
public:
    TTextEdit *Edit() const { return FEdit; }
    void SetEnabled(bool AEnabled) override;
    void SetReadOnly(bool AReadOnly) override;
    /// Whether the form may overwrite the value with a computed one: not after the user typed.
    bool CanAutoRecalcValue() const { return FCanAutoRecalcValue && !FModifiedByUser; }
    void SetCanAutoRecalcValue(bool AValue);
    /// Posts typed text the edit has not posted yet.
    void PostPendingEdit();
    /// When a change handler is set and the owner is ready: calls it with the value, queued on the
    /// manager's synchroniser when called from the edit's own event.
    virtual void FireChangeEvent(bool AFromEventHandler) = 0;

    bool CanLoadData() override { return true; }
    void PostDataToControl() override;
    bool IsInputPending() override;

protected:
    using TBase = TInputControlViewOf<T>;
    using TBase::FIsLoadingValueFromDBCMT;
    using TBase::FToBeEnabled;
    using TBase::FToBeReadOnly;
    using TBase::FUserInputPending;

    TTextEditPipeline(QWidget *AForm, TInputControlManager *AInputControlManager, TTextEdit *AEdit);
    /// Takes the edit's change, post, focus and validation events (those not handled already).
    void HookEditEvents();
    QWidget *FocusWidget() const override { return FEdit; }
    /// Whether a required value is missing: the shown value, or the display text being validated.
    virtual bool IsEmptyValue() = 0;
    virtual bool IsEmptyDisplayValue(const QString &ADisplayValue) const = 0;
    /// The validation error of a required value that is missing.
    virtual QString EmptyValueError() const = 0;
    /// Marks the shown value as not typed by the user.
    void ResetModifiedByUser() { FModifiedByUser = false; }

    QPointer<TTextEdit> FEdit;
    bool FAllowEmptyValue = true;

private:
    void EditChange();
    void EditValueChanged();
    void EditValidate(const QString &ADisplayValue, QString &AError);
    /// Whether the missing-value rule applies now: required, enabled and writable.
    bool RequiresValue() const { return !FAllowEmptyValue && FToBeEnabled && !FToBeReadOnly; }

    bool FValueChanged = false;
    bool FCanAutoRecalcValue = true;
    bool FModifiedByUser = false;
    bool FIgnoreEditValueChangedEvent = false;
};

} // namespace bcv
