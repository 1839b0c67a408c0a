// The input view of an integer spin editor bound to a whole-number value of the edited object.
#pragma once

#include "gui/InputControlManager.h"

#include <QPointer>

namespace bcv {

class TSpinEdit;

/// Owned by its manager; main thread. The editor stays disabled until the view is built; values set
/// meanwhile are applied by the build without change events. Exceptions of the getter, setter and
/// handlers pass to the caller.
class TIntegerSpinEditView : public TInputControlViewOf<int>
{
public:
    TIntegerSpinEditView(QWidget *AForm, TInputControlManager *AInputControlManager, TSpinEdit *ASpinEdit);

    /// Creates the view with the getter and setter and adds it to the manager, which owns it.
    static TIntegerSpinEditView *Link(QWidget *AForm, TInputControlManager *AInputControlManager, TSpinEdit *ASpinEdit,
        TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter);
    /// Stores another getter and setter on this view.
    TIntegerSpinEditView *Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter);

    TSpinEdit *SpinEdit() const { return FSpinEdit; }
    /// Without ATriggerEvents the editor's change handler does not run.
    void SetValue(int AValue, bool ATriggerEvents);
    int GetValue();
    bool GetEnabled();
    void SetEnabled(bool AEnabled) override;
    void SetReadOnly(bool AReadOnly) override;
    /// When a change handler is set and the owner is ready: calls it with the editor's value, queued
    /// on the manager's synchroniser when called from the editor's own event.
    void FireChangeEvent(bool AFromEventHandler);
    void PostDataToControl() override;
    bool CanLoadData() override { return true; }
    void ReadFromLinkedObject(bool ATriggerEvents) override;
    /// Writes 0 while the control is still being built.
    void WriteToLinkedObject() override;

protected:
    QWidget *FocusWidget() const override;

private:
    void EditorChanged();

    QPointer<TSpinEdit> FSpinEdit;
};

} // namespace bcv
