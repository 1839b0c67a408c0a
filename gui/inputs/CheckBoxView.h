// The input view of a check box bound to a yes/no value of the edited object.
#pragma once

#include "gui/InputControlManager.h"
#include "platform/widgets/InputEditors.h"

#include <QPointer>

namespace bcv {

/// Owned by its manager; main thread. The box stays disabled until built; a state set meanwhile
/// without events is applied by the build. Checking enables or disables the dependent views and
/// groups. Exceptions of the getter, setter and handlers pass to the caller.
class TCheckBoxView : public TCheckedInputControlView
{
public:
    TCheckBoxView(QWidget *AForm, TInputControlManager *AInputControlManager, TCheckBox *ACheckBox);

    /// Creates the view with the getter and setter and adds it to the manager, which owns it.
    static TCheckBoxView *Link(QWidget *AForm, TInputControlManager *AInputControlManager, TCheckBox *ACheckBox,
        TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter);
    TCheckBoxView *Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter);

    TCheckBox *CheckBox() const { return FCheckBox; }
    /// Without ATriggerEvents queued while building and silent; with it, waits and lets the box's
    /// change handler run.
    void SetChecked(bool AValue, bool ATriggerEvents);
    bool GetChecked();
    QString GetCaption();
    bool GetEnabled();
    /// Also enables or disables the dependent views according to the state.
    void SetEnabled(bool AEnabled) override;
    void SetReadOnly(bool AReadOnly) override;
    void PostDataToControl() override;
    void ReadFromLinkedObject(bool ATriggerEvents) override;
    /// Writes false while the box is still being built.
    void WriteToLinkedObject() override;

protected:
    QWidget *FocusWidget() const override;

    QPointer<TCheckBox> FCheckBox;

private:
    void InternalSetChecked(bool AValue, bool ATriggerEvents);
    void CheckBoxChange();
};

/// A check box view over a toggle switch inside a layout container: a switch whose state indicator
/// the form left unset shows "Yes" and "No". Its caption is read at once and can be changed.
class TToggleSwitchView : public TCheckBoxView
{
public:
    /// ALayoutControl (may be null) is re-laid out after a caption change.
    TToggleSwitchView(QWidget *AForm, TInputControlManager *AInputControlManager, TToggleSwitch *AToggleSwitch,
        QWidget *ALayoutControl);

    static TToggleSwitchView *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TToggleSwitch *AToggleSwitch, QWidget *ALayoutControl, TGetter ALinkedObjectGetter,
        TSetter ALinkedObjectSetter);

    TToggleSwitch *ToggleSwitch() const { return static_cast<TToggleSwitch *>(CheckBox()); }
    QString GetCaption();
    /// Does nothing for the current caption.
    void SetCaption(const QString &AValue);

private:
    QPointer<QWidget> FLayoutControl;
};

} // namespace bcv
