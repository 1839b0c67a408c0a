/*
 * Counts nested loading and locking on a frame and turns the first begin and the last end into an
 * update, made either by the owner's form or by UpdateAllControls. That pass asks whether the
 * owner is ready, passes it the enable decision, and then sees to the focus. The parent form is
 * found by walking up the widget tree at construction and after each parent change, and goes
 * through SetParentForm to the action manager. Owner and form are guarded pointers, so a deleted
 * one reads as null.
 */
#include "gui/VdcFraBase.h"

#include "gui/VdcActionView.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/Hourglass.h"

#include <QEvent>
#include <QMdiSubWindow>

namespace bcv {

namespace {

// A form is a window of its own or the widget of an MDI child window.
bool IsForm(const QWidget *AWidget)
{
    return AWidget->isWindow() || qobject_cast<const QMdiSubWindow *>(AWidget->parentWidget());
}

} // namespace

TfraBase::TfraBase(QWidget *AOwner) : TfraBlank(AOwner), FOwner(AOwner)
{
    // Qt parents a widget at construction without telling it; the parent form is found now and
    // handed again to the action manager when the frame is polished, after descendants made theirs.
    ParentChanged();
}

TfraBase::~TfraBase()
{
    // Marked first, so that ParentChanged does nothing from here on. One hide is enough below,
    // because only the first BeginHourglass shows the cursor.
    SetComponentDestroying(this);
    if (FHourglassCursorCount > 0)
        HideHourglassCursor();
}

void TfraBase::SetFrameActuallyVisible(TActuallyVisibleHandler AHandler)
{
    FActuallyVisibleHandler = std::move(AHandler);
}

void TfraBase::SetFrameOwnerReady(TOwnerReadyHandler AHandler)
{
    FOwnerReadyHandler = std::move(AHandler);
}

void TfraBase::SetFrameAlwaysVisible()
{
    SetFrameActuallyVisible([] { return true; });
}

void TfraBase::SetFrameOwnerAlwaysReady()
{
    SetFrameOwnerReady([] { return true; });
}

void TfraBase::SetFrameOwnerUAC(TOwnerUpdateAllControlsHandler AHandler)
{
    FOwnerUpdateAllControlsHandler = std::move(AHandler);
}

void TfraBase::SetFrameOwnerUAC(const TProcedureOfObject &AMethod)
{
    SetFrameOwnerUAC([AMethod](bool ACanEnable) {
        if (ACanEnable && AMethod)
            AMethod();
    });
}

bool TfraBase::IsFrameOwnerCreatingOrDestroying() const
{
    // A frame without an owner, or whose owner is gone, answers false here and so can still be
    // ready.
    return FOwner && (IsComponentLoading(FOwner) || IsComponentDestroying(FOwner));
}

bool TfraBase::IsFrameOwnerReady() const
{
    if (IsFrameOwnerCreatingOrDestroying())
        return false;
    return !FOwnerReadyHandler || FOwnerReadyHandler();
}

bool TfraBase::IsFrameActuallyVisible() const
{
    return !FActuallyVisibleHandler || FActuallyVisibleHandler();
}

void TfraBase::BeginLoadingFrame(bool AIsBatchLoading)
{
    ++FLoadingLockCount;
    if (AIsBatchLoading)
        ++FBatchLoadingLockCount;
    // Only the outermost begin notifies. Locks share this counter, so a load begun inside a lock
    // stays silent too.
    if (FLoadingLockCount != 1)
        return;
    if (auto *owner = dynamic_cast<IBeginEndLoadingForm *>(FOwner.data()))
        owner->BeginLoadingForm();
    else
        UpdateAllControls();
}

void TfraBase::EndLoadingFrame(bool AIsBatchLoading)
{
    --FLoadingLockCount;
    if (AIsBatchLoading)
        --FBatchLoadingLockCount;
    if (FLoadingLockCount != 0)
        return;
    // Set before the notification, so that the owner's form and handler already see the frame as
    // loaded.
    FIsFrameLoaded = true;
    if (auto *owner = dynamic_cast<IBeginEndLoadingForm *>(FOwner.data()))
        owner->EndLoadingForm();
    else
        UpdateAllControls();
}

void TfraBase::BeginLockingFrame()
{
    // The batch count is left alone: a lock inside a batch load gives counts of 2 and 1, which
    // disables the controls until the lock ends.
    if (++FLoadingLockCount == 1)
        UpdateAllControls();
}

void TfraBase::EndLockingFrame()
{
    if (--FLoadingLockCount == 0)
        UpdateAllControls();
}

void TfraBase::BeginBatchUpdating()
{
    ++FBatchUpdatingLockCount;
}

void TfraBase::EndBatchUpdating()
{
    --FBatchUpdatingLockCount;
}

void TfraBase::Reload()
{
    FIsFrameLoaded = true;
}

bool TfraBase::UpdateAllControls()
{
    if (!IsFrameOwnerReady())
        return false;
    // A single batch load keeps the controls usable; anything more disables them.
    const bool canEnable = FLoadingLockCount == 0 || (FLoadingLockCount == 1 && FBatchLoadingLockCount == 1);
    if (FOwnerUpdateAllControlsHandler && !FUpdateAllControlsInOwner) {
        // A handler that calls UpdateAllControls again still gets its answer but is not entered
        // twice. The flag must also be cleared on an exception, or the handler would never be
        // called again.
        FUpdateAllControlsInOwner = true;
        try {
            FOwnerUpdateAllControlsHandler(canEnable);
        } catch (...) {
            FUpdateAllControlsInOwner = false;
            throw;
        }
        FUpdateAllControlsInOwner = false;
    }
    if (FParentForm && !FParentForm->focusWidget()) {
        FIsActiveControlSet = false;
        SetActiveControl(FParentForm);
    }
    return canEnable;
}

void TfraBase::FireUpdateAllControls()
{
    if (!FUpdateAllControlsInOwner)
        UpdateAllControls();
}

void TfraBase::SetParentForm(QWidget *AParentForm)
{
    FParentForm = AParentForm;
    if (TVdcActionManager *actionManager = GetActionManager())
        actionManager->SetForm(AParentForm);
}

void TfraBase::BeginHourglass()
{
    if (FHourglassCursorCount++ == 0)
        ShowHourglassCursor();
}

void TfraBase::EndHourglass()
{
    // An end without a begin is ignored, so the count cannot go negative.
    if (FHourglassCursorCount == 0)
        return;
    if (--FHourglassCursorCount == 0)
        HideHourglassCursor();
}

bool TfraBase::event(QEvent *AEvent)
{
    const bool result = TfraBlank::event(AEvent);
    // In the constructor, virtual calls reach only the base GetActionManager, which returns null.
    // Passing the same form again at Polish lets a descendant's manager receive it.
    if (AEvent->type() == QEvent::ParentChange)
        ParentChanged();
    else if (AEvent->type() == QEvent::Polish)
        SetParentForm(FParentForm);
    return result;
}

void TfraBase::ParentChanged()
{
    if (IsComponentDestroying(this) || !FOwner || IsComponentDestroying(FOwner))
        return;
    // Cleared first, so that a frame moved to a place without a form does not keep the old one.
    // The walk stops at the nearest form, which for an MDI child is its content widget, not the
    // main window.
    SetParentForm(nullptr);
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (IsForm(widget)) {
            SetParentForm(widget);
            break;
        }
    }
}

} // namespace bcv
