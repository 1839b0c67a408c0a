#include "gui/InputControlManager.h"

#include "foundation/threads/StdWinSynchronizer.h"

#include <QApplication>

namespace bcv {

// ---- TInputControlView ----------------------------------------------------------------------------

TInputControlView::TInputControlView(QWidget *AForm, TInputControlManager *AInputControlManager,
    const void *AControlObject, std::unique_ptr<TControlData> AControlData, bool AReadOnly)
    : TControlView(AInputControlManager, std::move(AControlData), AControlObject),
      FForm(AForm),
      FToBeReadOnly(AReadOnly)
{
    SetDelayedPostToControlAllowed(true);
}

TInputControlView::~TInputControlView()
{
    *FAlive = false;
}

TInputControlManager *TInputControlView::InputControlManager() const
{
    return static_cast<TInputControlManager *>(ControlManager());
}

bool TInputControlView::CanLoadData()
{
    return !ControlData() || TControlView::CanLoadData();
}

void TInputControlView::Build()
{
    if (InputControlManager()->IsAborted())
        return;
    SetDelayedPostToControlAllowed(false);
    TControlView::Build();
}

void TInputControlView::SetFocus()
{
    FToBeFocused = true;
    if (!IsBuilding())
        ApplyPendingFocus();
}

void TInputControlView::ApplyPendingFocus()
{
    QWidget *control = FocusWidget();
    if (!FToBeFocused || !control || !FForm)
        return;
    QWidget *focused = QApplication::focusWidget();
    if (focused && FForm->isAncestorOf(focused))
        return;
    FToBeFocused = false;
    control->setFocus();
}

void TInputControlView::FireModifiedEvent(bool AFromEventHandler)
{
    TInputControlManager *manager = InputControlManager();
    if (!manager->IsOwnerReady())
        return;
    if (!manager->FireModifiedEvent()) {
        if (AFromEventHandler)
            manager->FireUpdateAllControlsIdle();
        else
            manager->FireUpdateAllControls();
    }
}

// ---- TCheckedInputControlView ---------------------------------------------------------------------

void TCheckedInputControlView::AddEnableOnCheck(TInputControlView *AView)
{
    AddEnableOnCheck([AView](bool AEnabled) { AView->SetEnabled(AEnabled); });
}

void TCheckedInputControlView::AddEnableOnCheck(TInputControlGroup *AGroup)
{
    AddEnableOnCheck([AGroup](bool AEnabled) { AGroup->SetEnabled(AEnabled); });
}

void TCheckedInputControlView::FireEnableOnCheck(bool AChecked)
{
    for (const TEnableOnCheck &enabler : FEnableOnCheck)
        enabler(AChecked && FToBeEnabled);
}

void TCheckedInputControlView::FireChangeEvent(bool AFromEventHandler)
{
    TInputControlManager *manager = InputControlManager();
    if (!FOnChange || !manager->IsOwnerReady())
        return;
    if (!AFromEventHandler) {
        FOnChange(FToBeChecked);
        return;
    }
    // The handler may open dialogs or rebuild the window: it runs after the control's own event.
    manager->Synchronizer()->Sync(TReferenceToProcedure([this, alive = std::weak_ptr<bool>(FAlive)] {
        const std::shared_ptr<bool> isAlive = alive.lock();
        if (isAlive && *isAlive && FOnChange)
            FOnChange(FToBeChecked);
    }));
}

// ---- TInputControlGroup ---------------------------------------------------------------------------

TInputControlGroup::TInputControlGroup(QWidget *AForm, TInputControlManager *AInputControlManager)
    : FForm(AForm), FInputControlManager(AInputControlManager)
{ }

// ---- TInputControlManager -------------------------------------------------------------------------

TInputControlManager::TInputControlManager(TStdWinSynchronizer *ASynchronizer) : TControlManager(ASynchronizer) { }

TInputControlManager::~TInputControlManager()
{
    // Groups refer to views; they go first.
    FGroups.clear();
}

bool TInputControlManager::FireModifiedEvent()
{
    return FOnOwnerModified && FOnOwnerModified(true);
}

TInputControlGroup *TInputControlManager::AddGroup(std::unique_ptr<TInputControlGroup> AGroup)
{
    FGroups.push_back(std::move(AGroup));
    return FGroups.back().get();
}

void TInputControlManager::BuildControls()
{
    for (int i = 0; i < ViewCount(); ++i)
        if (auto *view = dynamic_cast<TInputControlView *>(View(i)); view && view->IsBuilding())
            view->Build();
}

void TInputControlManager::ReadFromLinkedObjects(bool ATriggerEvents)
{
    for (int i = 0; i < ViewCount(); ++i)
        if (auto *view = dynamic_cast<TInputControlView *>(View(i)))
            view->ReadFromLinkedObject(ATriggerEvents);
    for (const auto &group : FGroups)
        group->ReadFromLinkedObjects(ATriggerEvents);
}

void TInputControlManager::WriteToLinkedObjects()
{
    for (int i = 0; i < ViewCount(); ++i)
        if (auto *view = dynamic_cast<TInputControlView *>(View(i)))
            view->WriteToLinkedObject();
    for (const auto &group : FGroups)
        group->WriteToLinkedObjects();
}

} // namespace bcv
