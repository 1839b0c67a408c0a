// Input views of radio buttons bound to Boolean values of the edited object, and the group that makes
// the buttons of one choice exclusive and can give them one common width.
#pragma once

#include "gui/InputControlManager.h"

#include <QPointer>
#include <QRect>

namespace bcv {

class TRadioButton;

/// The view of one radio button. Owned by its manager; main thread. The button stays disabled until
/// the view is built. Exceptions of the getter, setter and handlers pass to the caller.
class TRadioButtonView : public TCheckedInputControlView
{
public:
    /// ALayoutControl (may be null) is the container whose updates are bracketed around resizing.
    TRadioButtonView(QWidget *AForm, TInputControlManager *AInputControlManager, TRadioButton *ARadioButton,
        QWidget *ALayoutControl);
    ~TRadioButtonView() override;

    /// Creates the view with the getter and setter and adds it to the manager, which owns it.
    static TRadioButtonView *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TRadioButton *ARadioButton, QWidget *ALayoutControl, TGetter ALinkedObjectGetter = nullptr,
        TSetter ALinkedObjectSetter = nullptr);

    TRadioButton *RadioButton() const { return FRadioButton; }
    /// Without ATriggerEvents the button's click handler does not run, and a value set while the
    /// control is being built is applied by the build.
    void SetChecked(bool AValue, bool ATriggerEvents);
    bool GetChecked();
    QString GetCaption();
    bool GetEnabled();
    void SetEnabled(bool AEnabled) override;
    /// A radio button has no read-only state: a read-only view disables its button.
    void SetReadOnly(bool AReadOnly) override;
    void PostDataToControl() override;
    void ReadFromLinkedObject(bool ATriggerEvents) override;
    /// Writes false while the control is still being built.
    void WriteToLinkedObject() override;

    /// A click routed by the group: changes and reports only when the state differs.
    void ClickEventHandler(bool AChecked);
    /// Check mark and padding scaled by ARatio (unless AScaleBy, the toolkit's DPI, is set) plus the
    /// caption's width.
    int GetWidth(int AScaleBy, double ARatio);
    void SetAutoWidthAndHeight(int AScaleBy, double ARatio);
    void OnDpiChangeEventHandler(int AScaleBy, double ARatio);

protected:
    QWidget *FocusWidget() const override;

private:
    void ApplyChecked(bool AValue, bool ATriggerEvents);

    QPointer<TRadioButton> FRadioButton;
    QRect FRadioButtonRect;
    int FRadioButtonPaddingWidth = 0;
    QPointer<QWidget> FLayoutControl;
};

/// The radio buttons of one choice. Owned by the manager it registers with; main thread. Views are
/// borrowed from the same manager.
class TInputControlGroup_RadioButtons : public TInputControlGroup
{
public:
    TInputControlGroup_RadioButtons(
        QWidget *AForm, TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl);
    ~TInputControlGroup_RadioButtons() override;

    /// Creates a group registered with (and owned by) the manager.
    static TInputControlGroup_RadioButtons *Create(
        QWidget *AForm, TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl);

    /// Routes the button's clicks through the group (unless it has a click handler of its own) and
    /// takes it out of the tab order.
    void Link(TRadioButtonView *ARadioButtonView);
    /// Forgets the view (the caller then deletes it from the manager); its button keeps its click handler.
    void Unlink(TRadioButtonView *ARadioButtonView);
    void SetEnabled(bool AEnabled) override;
    /// Gives the buttons that enable other controls the width of the widest of them, now and after
    /// every DPI change.
    void AlignWidth();
    /// The first checked button in link order, or null.
    TRadioButton *GetCheckedRadioButton() const;
    int Count() const { return int(FRadioButtonViewList.size()); }

private:
    void ClickHandler(TRadioButton *AClicked);
    void OnDpiChangeEventHandler(int AScaleBy, double ARatio);

    bool FAlignWidthOnFontSizeChange = false;
    std::vector<TRadioButtonView *> FRadioButtonViewList;
    QPointer<QWidget> FParentLayoutControl;
};

} // namespace bcv
