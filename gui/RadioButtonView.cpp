/*
 * Binds radio buttons to Boolean values and keeps the buttons of one group exclusive. A click goes
 * to the group's ClickHandler, which hands each linked view its new state through
 * ClickEventHandler; a view whose state differs updates its button, writes the linked object and
 * fires its change event. FToBeChecked is the state a view last accepted, so it shows what a click
 * has changed. Views and groups also subscribe to DPI changes, to resize their buttons and to
 * renew the common width.
 */
#include "gui/RadioButtonView.h"

#include "gui/VdcDpiManager.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/RadioButton.h"

#include <QFontMetrics>
#include <cmath>

namespace bcv {

namespace {

/// Brackets changes of a container so that it repaints once.
class TLayoutUpdate
{
public:
    explicit TLayoutUpdate(QWidget *ALayoutControl) : FLayoutControl(ALayoutControl)
    {
        if (FLayoutControl) {
            // The earlier state is kept and restored, so a bracket inside another one does not
            // turn updates on too early.
            FWasEnabled = FLayoutControl->updatesEnabled();
            FLayoutControl->setUpdatesEnabled(false);
        }
    }
    ~TLayoutUpdate()
    {
        if (FLayoutControl)
            FLayoutControl->setUpdatesEnabled(FWasEnabled);
    }
    TLayoutUpdate(const TLayoutUpdate &) = delete;
    TLayoutUpdate &operator=(const TLayoutUpdate &) = delete;

private:
    QWidget *FLayoutControl;
    bool FWasEnabled = true;
};

/// Detaches a button's click handler for the guard's lifetime.
class TClickHandlerDetach
{
public:
    // With ADetach false the guard holds null and does nothing. Guards may nest: the inner one
    // saves and restores an empty handler, and the outer one brings back the real one. A handler
    // set in between is overwritten by the restore.
    TClickHandlerDetach(TRadioButton *AButton, bool ADetach) : FButton(ADetach ? AButton : nullptr)
    {
        if (FButton) {
            FHandler = FButton->OnClick();
            FButton->SetOnClick(nullptr);
        }
    }
    ~TClickHandlerDetach()
    {
        if (FButton)
            FButton->SetOnClick(FHandler);
    }
    TClickHandlerDetach(const TClickHandlerDetach &) = delete;
    TClickHandlerDetach &operator=(const TClickHandlerDetach &) = delete;

private:
    TRadioButton *FButton;
    TRadioButton::TClickHandler FHandler;
};

// Gives the caption as drawn, without mnemonic marks: "&Save" becomes "Save" and "A && B" becomes
// "A & B". An ampersand at the very end is kept.
QString VisibleCaption(const QAbstractButton *AButton)
{
    QString text = AButton->text();
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        result.append(text.at(i));
    }
    return result;
}

} // namespace

// ---- TRadioButtonView -----------------------------------------------------------------------------

TRadioButtonView::TRadioButtonView(
    QWidget *AForm, TInputControlManager *AInputControlManager, TRadioButton *ARadioButton, QWidget *ALayoutControl)
    : TCheckedInputControlView(AForm, AInputControlManager, ARadioButton, nullptr, !ARadioButton->isEnabled()),
      FRadioButton(ARadioButton),
      FLayoutControl(ALayoutControl)
{
    // Read before the button is disabled below, so that the build can restore the state the form
    // gave it.
    FToBeEnabled = ARadioButton->isEnabled();
    ARadioButton->setEnabled(false);
    FToBeChecked = ARadioButton->isChecked();
    FRadioButtonRect = ARadioButton->CheckMarkRect();
    FRadioButtonPaddingWidth = FRadioButtonRect.width();
    SubscribeDpiChanged(true, TDpiChangedHandler(this, &TRadioButtonView::OnDpiChangeEventHandler));
}

TRadioButtonView::~TRadioButtonView()
{
    // The subscription refers to this view and must end with it; the handler is built from the
    // same object and method as in the constructor.
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TRadioButtonView::OnDpiChangeEventHandler));
}

TRadioButtonView *TRadioButtonView::Link(QWidget *AForm, TInputControlManager *AInputControlManager,
    TRadioButton *ARadioButton, QWidget *ALayoutControl, TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    auto view = std::make_unique<TRadioButtonView>(AForm, AInputControlManager, ARadioButton, ALayoutControl);
    view->SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return AInputControlManager->Add(std::move(view));
}

// Dependent controls are updated through FireEnableOnCheck even without ATriggerEvents, which
// silences only the click handler. With the button gone, FToBeChecked stays as it was.
void TRadioButtonView::ApplyChecked(bool AValue, bool ATriggerEvents)
{
    if (!FRadioButton)
        return;
    FToBeChecked = AValue;
    TClickHandlerDetach detach(FRadioButton, !ATriggerEvents);
    FRadioButton->setChecked(AValue);
    FireEnableOnCheck(AValue);
}

void TRadioButtonView::SetChecked(bool AValue, bool ATriggerEvents)
{
    // A silent change is finished here if the build queue accepts it. A change with events is not
    // queued but waits for the control, so its handlers run within this call.
    if (!ATriggerEvents && AddDelayedPostToControl([this, AValue] { ApplyChecked(AValue, false); }))
        return;
    WaitForControl();
    ApplyChecked(AValue, ATriggerEvents);
}

bool TRadioButtonView::GetChecked()
{
    WaitForControl();
    // The pointer is tested after the wait; a destroyed button counts as unchecked.
    return FRadioButton && FRadioButton->isChecked();
}

QString TRadioButtonView::GetCaption()
{
    WaitForControl();
    return FRadioButton ? FRadioButton->text() : QString();
}

bool TRadioButtonView::GetEnabled()
{
    WaitForControl();
    return FRadioButton && FRadioButton->isEnabled();
}

void TRadioButtonView::SetEnabled(bool AEnabled)
{
    const auto apply = [this, AEnabled] {
        if (FRadioButton)
            FRadioButton->setEnabled(AEnabled);
        FToBeEnabled = AEnabled;
        // Controls that depend on this button are updated again, as its enabled state has changed
        // although its check has not.
        FireEnableOnCheck(FToBeChecked);
    };
    if (AddDelayedPostToControl(apply))
        return;
    WaitForControl();
    apply();
}

void TRadioButtonView::SetReadOnly(bool AReadOnly)
{
    FToBeReadOnly = AReadOnly;
    // Both setters drive the same enabled flag, so the later call wins: SetReadOnly(false) also
    // enables a button that SetEnabled(false) had disabled.
    SetEnabled(!AReadOnly);
}

void TRadioButtonView::PostDataToControl()
{
    if (!FRadioButton || IsComponentDestroying(FRadioButton))
        return;
    TPostLock lock(this);
    {
        TClickHandlerDetach detach(FRadioButton, true);
        // The stored state goes in first, so a SetChecked queued during the build overrides it.
        ApplyChecked(FToBeChecked, false);
        RunDelayedPostToControlProcs();
    }
    // Uses FToBeEnabled only after the queued steps, which may have changed it.
    FRadioButton->setEnabled(FToBeEnabled && CanLoadData());
    if (FRadioButton->isEnabled())
        ApplyPendingFocus();
    if (FFireChangeEventAfterBuild && FOnChange) {
        WriteToLinkedObject();
        FOnChange(FToBeChecked);
    }
}

void TRadioButtonView::ReadFromLinkedObject(bool ATriggerEvents)
{
    if (FLinkedObjectGetter)
        SetChecked(FLinkedObjectGetter(), ATriggerEvents);
}

void TRadioButtonView::WriteToLinkedObject()
{
    if (FLinkedObjectSetter)
        FLinkedObjectSetter(IsBuilding() ? false : GetChecked());
}

void TRadioButtonView::ClickEventHandler(bool AChecked)
{
    // Compares with the stored state, not the button's own, which the click may already have
    // changed.
    if (AChecked == FToBeChecked)
        return;
    SetChecked(AChecked, false);
    WriteToLinkedObject();
    FireChangeEvent(true);
}

int TRadioButtonView::GetWidth(int AScaleBy, double ARatio)
{
    if (!FRadioButton)
        return 0;
    // The padding equals the mark's width, so a 16-pixel mark counts as 32 pixels, or 48 at a
    // ratio of 1.5 when AScaleBy is 0.
    const int mark = ScaleByFactor(AScaleBy != 0, FRadioButtonRect.width() + FRadioButtonPaddingWidth, ARatio);
    return mark + QFontMetrics(FRadioButton->font()).horizontalAdvance(VisibleCaption(FRadioButton));
}

void TRadioButtonView::SetAutoWidthAndHeight(int AScaleBy, double ARatio)
{
    if (!FRadioButton)
        return;
    const int width = GetWidth(AScaleBy, ARatio);
    const QFontMetrics metrics(FRadioButton->font());
    int height;
    if (FRadioButton->WordWrap()) {
        const int textWidth = qMax(1, FRadioButton->width() - FRadioButtonRect.width() - FRadioButtonPaddingWidth);
        const QRect bounds
            = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, VisibleCaption(FRadioButton));
        // Rounds up to whole lines: a text 45 pixels high with a line spacing of 16 gives (45 +
        // 15) / 16 = 3 lines, so the height is 48.
        const int lines = qMax(1, (bounds.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing());
        height = lines * metrics.lineSpacing();
    } else {
        height = ScaleByFactor(AScaleBy != 0, 4, ARatio) + metrics.height();
    }
    if (width == FRadioButton->width() && height == FRadioButton->height())
        return;
    TLayoutUpdate update(FLayoutControl);
    FRadioButton->setFixedSize(width, height);
}

void TRadioButtonView::OnDpiChangeEventHandler(int AScaleBy, double ARatio)
{
    if (ARatio == 0 && AScaleBy != 0)
        return;
    if (!FRadioButton)
        return;
    // Two zeros reset the scale to 1. A ratio without a DPI is rounded to three decimals, so
    // 1.33333 is set as 1.333. When both are given, the scale factor is left alone and only the
    // size is computed anew.
    if (AScaleBy == 0 && ARatio == 0)
        FRadioButton->SetScaleFactor(1.0);
    else if (AScaleBy == 0 || ARatio == 0)
        FRadioButton->SetScaleFactor(std::round(ARatio * 1000) / 1000);
    SetAutoWidthAndHeight(AScaleBy, ARatio);
}

QWidget *TRadioButtonView::FocusWidget() const
{
    return FRadioButton;
}

// ---- TInputControlGroup_RadioButtons --------------------------------------------------------------

TInputControlGroup_RadioButtons::TInputControlGroup_RadioButtons(
    QWidget *AForm, TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl)
    : TInputControlGroup(AForm, AInputControlManager), FParentLayoutControl(AParentLayoutControl)
{
    TLayoutUpdate update(FParentLayoutControl);
    SubscribeDpiChanged(true, TDpiChangedHandler(this, &TInputControlGroup_RadioButtons::OnDpiChangeEventHandler));
}

TInputControlGroup_RadioButtons::~TInputControlGroup_RadioButtons()
{
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TInputControlGroup_RadioButtons::OnDpiChangeEventHandler));
}

TInputControlGroup_RadioButtons *TInputControlGroup_RadioButtons::Create(
    QWidget *AForm, TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl)
{
    return AInputControlManager->AddGroup(
        std::make_unique<TInputControlGroup_RadioButtons>(AForm, AInputControlManager, AParentLayoutControl));
}

void TInputControlGroup_RadioButtons::Link(TRadioButtonView *ARadioButtonView)
{
    TRadioButton *button = ARadioButtonView->RadioButton();
    if (button && !button->OnClick())
        button->SetOnClick([this, button] { ClickHandler(button); });
    if (button)
        button->setFocusPolicy(Qt::ClickFocus);
    FRadioButtonViewList.push_back(ARadioButtonView);
}

void TInputControlGroup_RadioButtons::Unlink(TRadioButtonView *ARadioButtonView)
{
    // Removes every entry for the view; a view that was not linked changes nothing.
    std::erase(FRadioButtonViewList, ARadioButtonView);
}

void TInputControlGroup_RadioButtons::SetEnabled(bool AEnabled)
{
    for (TRadioButtonView *view : FRadioButtonViewList)
        view->SetEnabled(AEnabled);
}

void TInputControlGroup_RadioButtons::AlignWidth()
{
    // Makes each later DPI change call this method again.
    FAlignWidthOnFontSizeChange = true;
    // A nonzero value tells GetWidth to leave the check mark unscaled; the factor then has no
    // effect.
    const int dpi = GetScaleIcons() ? GetCurrentDpi() : 0;
    const double factor = double(GetCurrentDpi()) / BaseDpi;
    int width = 0;
    // The widest button must be known before any width is set, hence two passes. Views without
    // dependent controls neither count nor change.
    for (TRadioButtonView *view : FRadioButtonViewList)
        if (view->HasEnableOnCheck())
            width = qMax(width, view->GetWidth(dpi, factor));
    if (width <= 0)
        return;
    TLayoutUpdate update(FParentLayoutControl);
    for (TRadioButtonView *view : FRadioButtonViewList)
        if (view->HasEnableOnCheck() && view->RadioButton())
            view->RadioButton()->setFixedWidth(width);
}

TRadioButton *TInputControlGroup_RadioButtons::GetCheckedRadioButton() const
{
    // Asks the buttons directly and does not wait for a build, unlike the views' GetChecked.
    for (TRadioButtonView *view : FRadioButtonViewList)
        if (view->RadioButton() && view->RadioButton()->isChecked())
            return view->RadioButton();
    return nullptr;
}

void TInputControlGroup_RadioButtons::ClickHandler(TRadioButton *AClicked)
{
    // If A is checked and B is clicked, A gets false and B gets true, and both write and report. A
    // third button C gets false, which it already has, and stays silent.
    for (TRadioButtonView *view : FRadioButtonViewList)
        view->ClickEventHandler(view->RadioButton() == AClicked);
    // Told once per click, after all views have their new state. The update of all controls runs
    // only if FireModifiedEvent returns false.
    TInputControlManager *manager = InputControlManager();
    if (manager->IsOwnerReady() && !manager->FireModifiedEvent())
        manager->FireUpdateAllControls();
}

void TInputControlGroup_RadioButtons::OnDpiChangeEventHandler(int, double)
{
    if (FAlignWidthOnFontSizeChange)
        AlignWidth();
}

} // namespace bcv
