/*
 * Keeps the wanted state of each input control apart from the widget, so that it can be set while
 * the control is still being built or its value is still loading. Setters queue their work until
 * Build closes the delayed posts; after that they wait for the control and run at once. A change
 * travels from a view to the manager, which calls the owner's modified handler and then refreshes
 * the actions. Those actions ask back through their enablers whether input is pending or the form
 * can be saved. Closures that may run after a view is freed hold a weak reference to its alive
 * flag.
 */
#include "gui/InputControlManager.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcActionView.h"

#include <QApplication>
#include <algorithm>

namespace bcv {

// ---- TInputControlData ----------------------------------------------------------------------------

TInputControlData::TInputControlData(TControlTarget AControlTarget, const QString &ASelectText)
{
    // Set through the setter, so the extra-items flag matches the target from the start and an
    // invalid target makes the construction throw.
    SetControlTarget(AControlTarget);
    FSelectText = ASelectText;
}

void TInputControlData::SetControlTarget(TControlTarget AValue)
{
    switch (AValue) {
    case ctFilterControl:
    case ctListControl:
        FAddExtraListItems = false;
        break;
    case ctSelectControl:
    case ctEditControl:
        FAddExtraListItems = true;
        break;
    default:
        throw Exception(QStringLiteral("Invalid control target in TInputControlData.SetControlTarget"));
    }
    // Assigned last: when the target is invalid, the exception leaves the previous one in place.
    FControlTarget = AValue;
}

QString TInputControlData::SelectText() const
{
    if (!FSelectText.isEmpty())
        return FSelectText;
    switch (FControlTarget) {
    case ctFilterControl:
        return AllItemsText();
    case ctSelectControl:
        return GetSelectPromptText();
    default:
        return QString();
    }
}

// ---- TInputControlView ----------------------------------------------------------------------------

TInputControlView::TInputControlView(QWidget *AForm, TInputControlManager *AInputControlManager,
    const void *AControlObject, std::unique_ptr<TControlData> AControlData, bool AReadOnly)
    : TControlView(AInputControlManager, std::move(AControlData), AControlObject),
      FForm(AForm),
      FToBeReadOnly(AReadOnly)
{
    // From here IsBuilding answers true, until Build closes the delayed posts again.
    SetDelayedPostToControlAllowed(true);
}

TInputControlView::~TInputControlView()
{
    *FAlive = false;
    if (FUsedDBCMT) {
        if (TDBC_Factory *factory = ValueDescriptorFactory())
            factory->Unsubscribe(this);
    }
    // Only the form's loading counter is given back here. EndLoadingValueFromDBCMT would also call
    // SetEnabled and SetReadOnly, which are pure virtual in this class and whose overrides are
    // already gone during this destructor.
    if (FIsLoadingValueFromDBCMT) {
        FIsLoadingValueFromDBCMT = false;
        InputControlManager()->EndLoadingControls();
    }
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
    // Closed before the base build, so setters called from now on wait for the control instead of
    // queueing. After an abort this point is not reached and the view still counts as being built.
    SetDelayedPostToControlAllowed(false);
    TControlView::Build();
}

bool TInputControlView::SetFocus()
{
    if (!FForm || !FocusWidget())
        return false;
    // While the control is being built, true means only that the request is queued; the focus
    // itself moves when ApplyPendingFocus is called after the flag is set.
    if (AddDelayedPostToControl([this] { FToBeFocused = true; }))
        return true;
    WaitForControl();
    FToBeFocused = true;
    return ApplyPendingFocus();
}

bool TInputControlView::ApplyPendingFocus()
{
    if (!FToBeFocused)
        return false;
    // Cleared before the checks, so a request that cannot be met now is dropped and does not take
    // the focus later.
    FToBeFocused = false;
    QWidget *control = FocusWidget();
    if (!control || !FForm)
        return false;
    // A control of this form that already has the focus keeps it, so a slow build does not pull
    // the user out of another field. Focus in another window does not count.
    QWidget *focused = QApplication::focusWidget();
    if (focused && FForm->isAncestorOf(focused))
        return false;
    if (!control->isEnabled() || control->focusPolicy() == Qt::NoFocus)
        return false;
    control->setFocus();
    return true;
}

bool TInputControlView::GetEnabled()
{
    WaitForControl();
    return FToBeEnabled;
}

bool TInputControlView::GetReadOnly()
{
    WaitForControl();
    return FToBeReadOnly;
}

QString TInputControlView::ToBeIgnoredName() const
{
    return ControlData() ? ControlData()->ToBeIgnoredName() : QString();
}

void TInputControlView::SetToBeIgnoredName(const QString &AName)
{
    if (ControlData())
        ControlData()->SetToBeIgnoredName(AName);
}

bool TInputControlView::IsInputPending()
{
    // A control being built counts only if the user will be able to change it: a disabled or
    // read-only one does not hold up saving on that ground.
    return (FUserInputPending && FWaitForUserInput) || (IsBuilding() && FToBeEnabled && !FToBeReadOnly);
}

void TInputControlView::DisableOnPendingInput(const QList<TVdcActionView *> &AActions)
{
    if (AActions.isEmpty())
        return;
    for (TVdcActionView *action : AActions) {
        if (!action)
            continue;
        // The action may outlive the view. Once the alive flag is gone the enabler answers true,
        // so a freed view does not keep the action disabled.
        action->AddOnEnable(TVdcActionView::TEnabler([this, alive = std::weak_ptr<bool>(FAlive)] {
            const std::shared_ptr<bool> isAlive = alive.lock();
            return !isAlive || IsNotInputPending();
        }));
        InputControlManager()->AddControlAction(action);
    }
    FWaitForUserInput = true;
}

void TInputControlView::FireModifiedEvent(bool AFireUAC)
{
    TInputControlManager *manager = InputControlManager();
    if (!FEnableModifyEvent || !manager->IsOwnerReady())
        return;
    // The manager also answers false for an event raised inside the owner's handler, so such a
    // nested event still updates all controls when AFireUAC is set.
    if (!manager->FireModifiedEvent() && AFireUAC)
        manager->FireUpdateAllControls();
}

void TInputControlView::QueueOrPerform(const TReferenceToProcedure &AProc)
{
    if (AddDelayedPostToControl(AProc))
        return;
    WaitForControl();
    AProc();
}

void TInputControlView::QueueOrPerform(bool ATriggerEvents, const TReferenceToProcedure &AProc)
{
    if (!ATriggerEvents && AddDelayedPostToControl(AProc))
        return;
    WaitForControl();
    AProc();
}

void TInputControlView::RunDeferred(TReferenceToProcedure AProc)
{
    InputControlManager()->Synchronizer()->Sync(
        TReferenceToProcedure([alive = std::weak_ptr<bool>(FAlive), proc = std::move(AProc)] {
            const std::shared_ptr<bool> isAlive = alive.lock();
            if (isAlive && *isAlive)
                proc();
        }));
}

void TInputControlView::WaitForControl()
{
    TControlView::WaitForControl();
    if (!FIsLoadingValueFromDBCMT)
        return;
    if (TDBC_Factory *factory = ValueDescriptorFactory())
        factory->WaitForListener(this);
    // Nothing was delivered (the record is gone, the load failed or no workstation is connected): the
    // control is given back as it was.
    EndLoadingValueFromDBCMT();
}

bool TInputControlView::NeedToWaitForControl()
{
    return FIsLoadingValueFromDBCMT || TControlView::NeedToWaitForControl();
}

TDBC_ValueConsumer TInputControlView::DBCMTValueConsumer(std::function<void(const Variant &)> AApply)
{
    // The address of this variable is the same for every view; the view pointer beside it tells
    // the consumers apart.
    static const char key = 0;
    // Set as soon as a consumer is made and not reset afterwards, so the destructor unsubscribes
    // even when the value has long been delivered.
    FUsedDBCMT = true;
    return TDBC_ValueConsumer::Keyed(
        this, &key, [alive = std::weak_ptr<bool>(FAlive), apply = std::move(AApply)](const Variant &AValue) {
            const std::shared_ptr<bool> isAlive = alive.lock();
            if (isAlive && *isAlive)
                apply(AValue);
        });
}

void TInputControlView::BeginLoadingValueFromDBCMT()
{
    if (FIsLoadingValueFromDBCMT)
        return;
    // Raised once per loading phase: a second Begin returns above, so the single lowering in
    // EndLoadingValueFromDBCMT or the destructor balances it.
    InputControlManager()->BeginLoadingControls();
    FIsLoadingValueFromDBCMT = true;
    FUserInputPending = true;
}

void TInputControlView::EndLoadingValueFromDBCMT()
{
    if (!FIsLoadingValueFromDBCMT)
        return;
    // Cleared first: the setters below wait for the control, which must not wait again.
    FIsLoadingValueFromDBCMT = false;
    FUserInputPending = false;
    // The wanted states may have changed during loading, so they are applied again. The form's
    // counter is lowered only afterwards, which keeps saving blocked until the control is ready.
    SetEnabled(FToBeEnabled);
    SetReadOnly(FToBeReadOnly);
    InputControlManager()->EndLoadingControls();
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
    // The state is read when the handler is called. If a box is checked and unchecked before the
    // deferred calls run, both calls receive false.
    FireChangeEventWith(AFromEventHandler, [this] { return FToBeChecked; });
}

// ---- TListInputControlView ------------------------------------------------------------------------

void TListInputControlView::EnableObjectsOnSelect(bool ASelected)
{
    for (TInputControlView *view : FObjectsToEnableOnSelect)
        view->SetEnabled(ASelected && FToBeEnabled);
}

void TListInputControlView::FireChangeEvent(bool AFromEventHandler)
{
    FireChangeEventWith(AFromEventHandler, [this] { return ToBeSelectedID(); });
}

void TListInputControlView::SetToBeSelectedID(qint64 AID)
{
    if (ControlData())
        ControlData()->SetToBeSelectedID(AID);
}

void TListInputControlView::SetUnselectedID(qint64 AID)
{
    if (ControlData())
        ControlData()->SetUnselectedID(AID);
}

qint64 TListInputControlView::ToBeIgnoredID() const
{
    // Without a set ID the answer is 0, so a caller cannot tell an ignored ID of 0 from none.
    return ControlData() && ControlData()->HasToBeIgnoredID() ? ControlData()->ToBeIgnoredID() : 0;
}

void TListInputControlView::SetToBeIgnoredID(qint64 AID)
{
    if (ControlData())
        ControlData()->SetToBeIgnoredID(AID);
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
    // Views freed from here on must not call back into a form that is going.
    SetOwnerUAC(TReferenceToProcedure());
}

bool TInputControlManager::FireModifiedEvent()
{
    // The count before the increment tells the outermost call. It sees 0 and calls the handler; if
    // the handler changes another control, that call sees 1, answers false and lowers the count
    // from 2 to 1 without a refresh. The outermost one then reaches 0 and refreshes the actions
    // once.
    const int outer = FModifiedEventLockCount++;
    bool result = false;
    try {
        if (outer == 0 && FOnOwnerModified)
            result = FOnOwnerModified(true);
    } catch (...) {
        // Without this the count would stay above 0 after an exception, and later modified events
        // and refreshes would do nothing.
        --FModifiedEventLockCount;
        throw;
    }
    if (--FModifiedEventLockCount == 0)
        RefreshActions();
    return result;
}

void TInputControlManager::SetSaveActions(const QList<TVdcActionView *> &ASaveActions, TSaveEnabler ASaveEnabler)
{
    FSaveEnabler = std::move(ASaveEnabler);
    for (TVdcActionView *action : ASaveActions) {
        if (!action)
            continue;
        // The condition is looked up at each evaluation, so an action set earlier follows the save
        // condition given last.
        action->AddOnEnable(TVdcActionView::TEnabler([this] { return IsReadyToSave(); }));
        AddControlAction(action);
    }
}

void TInputControlManager::AddControlAction(TVdcActionView *AAction)
{
    if (AAction && std::find(FControlActions.begin(), FControlActions.end(), AAction) == FControlActions.end())
        FControlActions.push_back(AAction);
}

void TInputControlManager::RefreshActions()
{
    // Skipped while the owner's handler runs; FireModifiedEvent refreshes when the outermost event
    // ends.
    if (FModifiedEventLockCount != 0)
        return;
    const bool ready = IsOwnerReady();
    for (TVdcActionView *action : FControlActions)
        action->UpdateControl(ready, true);
}

bool TInputControlManager::IsInputPending()
{
    // Views that are not input views cannot have pending input and are passed over.
    for (int i = 0; i < ViewCount(); ++i)
        if (auto *view = dynamic_cast<TInputControlView *>(View(i)); view && view->IsInputPending())
            return true;
    return false;
}

bool TInputControlManager::IsReadyToSave()
{
    // The form's own condition comes last, so it is not asked while controls are loading or input
    // is unfinished.
    return !IsLoadingControls() && !IsInputPending() && IsOwnerReady() && (!FSaveEnabler || FSaveEnabler());
}

TInputControlGroup *TInputControlManager::AddGroup(std::unique_ptr<TInputControlGroup> AGroup)
{
    FGroups.push_back(std::move(AGroup));
    return FGroups.back().get();
}

void TInputControlManager::BuildControls()
{
    // Views already built are skipped, so a repeated call builds only those added since.
    for (int i = 0; i < ViewCount(); ++i)
        if (auto *view = dynamic_cast<TInputControlView *>(View(i)); view && view->IsBuilding())
            view->Build();
}

void TInputControlManager::ReadFromLinkedObjects(bool ATriggerEvents)
{
    for (int i = 0; i < ViewCount(); ++i)
        if (auto *view = dynamic_cast<TInputControlView *>(View(i)))
            view->ReadFromLinkedObject(ATriggerEvents);
    // Groups follow the single views, so a group reads its objects after the views have read
    // theirs.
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
