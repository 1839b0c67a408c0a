// Input views: controls of edit windows bound to values of an edited object through getter and setter
// closures, built like every managed control (disabled until their build posts, with values set
// meanwhile queued as delayed posts), and the manager that tells the owner window about changes.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "gui/ControlManager.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace bcv {

class TInputControlGroup;
class TInputControlManager;
class TVdcActionView;

/// What a control is used for: a filter on a list, the choice of one entity, an editable value, or
/// a plain list.
enum TControlTarget { ctFilterControl, ctSelectControl, ctEditControl, ctListControl };

/// The data of an input control: its target decides whether the list gets its extra items and which
/// prompt entry the control shows. Owned by its view; as TControlData otherwise.
class TInputControlData : public TControlData
{
public:
    explicit TInputControlData(TControlTarget AControlTarget = ctListControl, const QString &ASelectText = QString());

    TControlTarget ControlTarget() const { return FControlTarget; }
    /// Select and edit targets ask for the extra list items. Throws Exception "Invalid control target
    /// in TInputControlData.SetControlTarget" for a value outside the enumeration.
    void SetControlTarget(TControlTarget AValue);
    /// The text set; else the all-items text for a filter, the prompt for a select control, or empty.
    QString SelectText() const;
    void SetSelectText(const QString &AValue) { FSelectText = AValue; }
    /// The prompt entry of a select control; empty here.
    virtual QString GetSelectPromptText() const { return QString(); }

private:
    TControlTarget FControlTarget = ctListControl;
    QString FSelectText;
};

/// The view of one input control. Owned by its manager; main thread. The control counts as being
/// built from the view's creation until its Build posts: setters queue their work until then.
class TInputControlView : public TControlView
{
public:
    TInputControlView(QWidget *AForm, TInputControlManager *AInputControlManager, const void *AControlObject,
        std::unique_ptr<TControlData> AControlData, bool AReadOnly);
    ~TInputControlView() override;

    QWidget *Form() const { return FForm; }
    TInputControlManager *InputControlManager() const;
    bool ToBeEnabled() const { return FToBeEnabled; }
    bool ToBeReadOnly() const { return FToBeReadOnly; }
    bool ToBeFocused() const { return FToBeFocused; }
    /// The state the control is to have, after waiting for its build.
    bool GetEnabled();
    bool GetReadOnly();
    /// The data's name to leave out of the list; empty and ignored without data.
    QString ToBeIgnoredName() const;
    void SetToBeIgnoredName(const QString &AName);
    /// Whether the user's changes mark the form modified (true by default).
    void EnableModifyEvent(bool AEnable) { FEnableModifyEvent = AEnable; }
    void SetWaitForUserInput(bool AWaitForUserInput) { FWaitForUserInput = AWaitForUserInput; }
    bool IsUserInputPending() const { return FUserInputPending; }
    /// True until the build's final post.
    bool IsBuilding() const { return IsDelayedPostToControlAllowed(); }
    void SetFireChangeEventAfterBuild(bool AValue) { FFireChangeEventAfterBuild = AValue; }

    /// A view without a data object always can; otherwise its data decides.
    bool CanLoadData() override;
    /// Closes the delayed posts and posts the data (which runs what was queued).
    void Build() override;
    /// The base wait; then, while a value evaluated from the data cache is loading, waits for its
    /// delivery (serving the synchronisers) and ends the loading state if nothing was delivered.
    void WaitForControl() override;
    /// True while such a value is loading or the base says the control is still being built.
    bool NeedToWaitForControl() override;
    bool IsLoadingValueFromDBCMT() const { return FIsLoadingValueFromDBCMT; }

    /// Focuses the control, or (answering true) once its build has enabled it. False without a form
    /// or a focusable control.
    bool SetFocus();
    /// Clears a pending focus request and, when the window has no focused control and the control is
    /// enabled, focuses it; answers whether it did.
    virtual bool ApplyPendingFocus();
    virtual void ReadFromLinkedObject(bool ATriggerEvents) { }
    virtual void WriteToLinkedObject() { }
    virtual void SetEnabled(bool AEnabled) = 0;
    virtual void SetReadOnly(bool AReadOnly) = 0;
    /// True while typed input is not posted and the view waits for it, or while the control is being
    /// built and will be enabled and writable.
    virtual bool IsInputPending();
    bool IsNotInputPending() { return !IsInputPending(); }
    /// The actions stay disabled while this view's input is pending; nothing for an empty list. The
    /// actions are borrowed and join the manager's control actions.
    void DisableOnPendingInput(const QList<TVdcActionView *> &AActions);
    /// When modify events are enabled and the owner is ready: the manager's modified event and, when
    /// no handler took it and AFireUAC is set, the owner's update of all controls.
    void FireModifiedEvent(bool AFireUAC);

protected:
    /// The widget that receives the focus; the control object in the base.
    virtual QWidget *FocusWidget() const { return nullptr; }
    /// Queues AProc while the control is being built; otherwise waits for the control and runs it.
    void QueueOrPerform(const TReferenceToProcedure &AProc);
    /// Queues AProc while the control is being built unless ATriggerEvents; otherwise waits for the
    /// control and runs it, so that the events it fires see a built control.
    void QueueOrPerform(bool ATriggerEvents, const TReferenceToProcedure &AProc);
    /// AHandler as an event handler of the view's control that does nothing once the view is freed: the
    /// control may outlive its view (a form's widgets go after its manager, and closing them still fires
    /// focus events). A handler with a result gives a value-initialised one then (false: not handled).
    template<class F> auto WhileAlive(F AHandler) const
    {
        return [alive = std::weak_ptr<bool>(FAlive), AHandler = std::move(AHandler)](auto &&...AArgs) {
            using R = std::invoke_result_t<const F &, decltype(AArgs)...>;
            const std::shared_ptr<bool> flag = alive.lock();
            if constexpr (std::is_void_v<R>) {
                if (flag && *flag)
                    AHandler(std::forward<decltype(AArgs)>(AArgs)...);
            } else {
                if (flag && *flag)
                    return AHandler(std::forward<decltype(AArgs)>(AArgs)...);
                return R {};
            }
        };
    }
    /// Runs AProc later on the main thread through the manager's synchroniser, unless the view is
    /// freed by then: a change handler must not run inside the control's own event.
    void RunDeferred(TReferenceToProcedure AProc);
    /// A consumer of a value evaluated from the data cache, keyed by this view (so that the view's waits
    /// and unsubscription find it), that calls AApply only while the view lives. Marks the view as
    /// subscribed to the workstation's controllers: it unsubscribes when freed.
    TDBC_ValueConsumer DBCMTValueConsumer(std::function<void(const Variant &)> AApply);
    /// Enters the loading state of such a value: the form's loading counter is raised (no saving) and
    /// the view counts as pending input.
    void BeginLoadingValueFromDBCMT();
    /// Leaves it, if on: flags cleared, the enabled and read-only states the view is to have applied,
    /// the form's loading counter lowered.
    void EndLoadingValueFromDBCMT();

    QPointer<QWidget> FForm;
    bool FToBeEnabled = true;
    bool FToBeReadOnly = false;
    bool FToBeFocused = false;
    bool FFireChangeEventAfterBuild = false;
    bool FEnableModifyEvent = true;
    bool FUserInputPending = false;
    bool FWaitForUserInput = false;
    bool FIsLoadingValueFromDBCMT = false;
    bool FUsedDBCMT = false;
    /// Cleared at destruction, so that queued calls of a freed view do nothing.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

/// An input view of a value of type T with its linked-object getter and setter and change handler.
template<class T> class TInputControlViewOf : public TInputControlView
{
public:
    using TGetter = std::function<T()>;
    using TSetter = std::function<void(T)>;
    using TOnChange = std::function<void(T)>;

    using TInputControlView::TInputControlView;

    void SetLinkedObject(TGetter AGetter, TSetter ASetter)
    {
        FLinkedObjectGetter = std::move(AGetter);
        FLinkedObjectSetter = std::move(ASetter);
    }
    bool HasObjectGettersOrSetters() const { return FLinkedObjectGetter || FLinkedObjectSetter; }
    void SetOnChange(TOnChange AOnChange) { FOnChange = std::move(AOnChange); }
    /// A handler that does not take the value.
    void SetOnChange(const TReferenceToProcedure &AHandler)
    {
        FOnChange = [AHandler](T) { AHandler(); };
    }
    void ClearOnChange() { FOnChange = nullptr; }
    bool HasOnChange() const { return static_cast<bool>(FOnChange); }

protected:
    /// When a change handler is set and the owner is ready: calls it with AValue(), deferred to the
    /// main thread's queue (and the value read then) when called from the control's own event.
    void FireChangeEventWith(bool AFromEventHandler, std::function<T()> AValue)
    {
        if (!FOnChange || !InputControlManager()->IsOwnerReady())
            return;
        if (!AFromEventHandler) {
            FOnChange(AValue());
            return;
        }
        RunDeferred([this, AValue] {
            if (FOnChange)
                FOnChange(AValue());
        });
    }

    TGetter FLinkedObjectGetter;
    TSetter FLinkedObjectSetter;
    TOnChange FOnChange;
};

/// A view of a checked state (check boxes, radio buttons) that can enable other controls while it
/// is checked.
class TCheckedInputControlView : public TInputControlViewOf<bool>
{
public:
    /// Receives whether its target is to be enabled.
    using TEnableOnCheck = std::function<void(bool AEnabled)>;

    using TInputControlViewOf<bool>::TInputControlViewOf;

    bool ToBeChecked() const { return FToBeChecked; }
    void AddEnableOnCheck(TEnableOnCheck AEnabler) { FEnableOnCheck.push_back(std::move(AEnabler)); }
    void AddEnableOnCheck(TInputControlView *AView);
    void AddEnableOnCheck(TInputControlGroup *AGroup);
    bool HasEnableOnCheck() const { return !FEnableOnCheck.empty(); }
    /// Calls every enabler with (AChecked and to be enabled).
    void FireEnableOnCheck(bool AChecked);
    /// When a change handler is set and the owner is ready: calls it with the checked state, through
    /// the manager's synchroniser when called from a control's event handler.
    void FireChangeEvent(bool AFromEventHandler);

protected:
    bool FToBeChecked = false;
    std::vector<TEnableOnCheck> FEnableOnCheck;
};

/// A view whose value is the ID of one item of a list. The selection state lives in the control data:
/// without data the IDs read 0 and writes are dropped. Owned by its manager; main thread.
class TListInputControlView : public TInputControlViewOf<qint64>
{
public:
    using TInputControlViewOf<qint64>::TInputControlViewOf;

    /// With nothing to select and exactly one item, the build selects it.
    void SetSelectSingleItemAfterBuild(bool AValue) { FSelectSingleItemAfterBuild = AValue; }
    /// With a selection and exactly one item, the build leaves the control disabled.
    void SetDisableSingleItemAfterBuild(bool AValue) { FDisableSingleItemAfterBuild = AValue; }
    /// The view (borrowed) is enabled only while an item is selected.
    void AddEnableOnSelect(TInputControlView *AObject) { FObjectsToEnableOnSelect.push_back(AObject); }
    /// Each dependent view gets SetEnabled(ASelected and to be enabled).
    void EnableObjectsOnSelect(bool ASelected);
    /// As FireChangeEventWith, passing ToBeSelectedID.
    void FireChangeEvent(bool AFromEventHandler);

    qint64 ToBeSelectedID() const { return ControlData() ? ControlData()->ToBeSelectedID() : 0; }
    /// Chooses the item a later build selects; changes nothing visible on a built control.
    void SetToBeSelectedID(qint64 AID);
    qint64 UnselectedID() const { return ControlData() ? ControlData()->UnselectedID() : 0; }
    void SetUnselectedID(qint64 AID);
    /// 0 while none is set.
    qint64 ToBeIgnoredID() const;
    /// The build leaves that item out.
    void SetToBeIgnoredID(qint64 AID);

protected:
    bool FSelectSingleItemAfterBuild = false;
    bool FDisableSingleItemAfterBuild = false;
    std::vector<TInputControlView *> FObjectsToEnableOnSelect;
};

/// Views of one window that belong together. Owned by the manager it registers with; main thread.
class TInputControlGroup
{
public:
    TInputControlGroup(QWidget *AForm, TInputControlManager *AInputControlManager);
    virtual ~TInputControlGroup() = default;
    TInputControlGroup(const TInputControlGroup &) = delete;
    TInputControlGroup &operator=(const TInputControlGroup &) = delete;

    QWidget *Form() const { return FForm; }
    TInputControlManager *InputControlManager() const { return FInputControlManager; }
    virtual void ReadFromLinkedObjects(bool ATriggerEvents) { }
    virtual void WriteToLinkedObjects() { }
    virtual void SetEnabled(bool AEnabled) = 0;

protected:
    QPointer<QWidget> FForm;
    TInputControlManager *FInputControlManager;
};

/// The input views and groups of one window. Main thread. Owns its views and groups; the actions are
/// borrowed and must outlive the manager's use of them.
class TInputControlManager : public TControlManager
{
public:
    /// Takes the new modified state; answers whether it handled it.
    using TOwnerModified = std::function<bool(bool AModified)>;
    /// The form's own condition for saving.
    using TSaveEnabler = std::function<bool()>;

    explicit TInputControlManager(TStdWinSynchronizer *ASynchronizer = nullptr);
    ~TInputControlManager() override;

    void SetOwnerModified(TOwnerModified AHandler) { FOnOwnerModified = std::move(AHandler); }
    /// Calls the owner's modified handler with true and answers what it answered; a modified event
    /// raised while the handler runs answers false and calls nothing. The outermost one refreshes the
    /// actions afterwards (not when the handler threw).
    bool FireModifiedEvent();
    /// Replaces the save condition; each action is enabled only while IsReadyToSave.
    void SetSaveActions(const QList<TVdcActionView *> &ASaveActions, TSaveEnabler ASaveEnabler);
    /// Appends unless null or present.
    void AddControlAction(TVdcActionView *AAction);
    /// Outside modified events: re-evaluates every control action's enablers.
    void RefreshActions();
    /// The first view whose input is pending decides.
    bool IsInputPending();
    /// No build runs, no input is pending, the owner is ready and the save condition holds (asked
    /// last).
    bool IsReadyToSave();
    /// Takes the group.
    TInputControlGroup *AddGroup(std::unique_ptr<TInputControlGroup> AGroup);
    template<class TGroup> TGroup *AddGroup(std::unique_ptr<TGroup> AGroup)
    {
        return static_cast<TGroup *>(AddGroup(std::unique_ptr<TInputControlGroup>(std::move(AGroup))));
    }
    /// Builds every view that is still being built, in the order of linking.
    void BuildControls();
    void ReadFromLinkedObjects(bool ATriggerEvents);
    void WriteToLinkedObjects();
    /// Stops control builds and waits for them before the owner is destroyed; later builds are refused.
    void AbortAndWaitForControls()
    {
        FAborted = true;
        TControlManager::AbortAndWaitForControls();
    }
    bool IsAborted() const { return FAborted; }

private:
    TOwnerModified FOnOwnerModified;
    TSaveEnabler FSaveEnabler;
    int FModifiedEventLockCount = 0;
    std::vector<TVdcActionView *> FControlActions;
    std::vector<std::unique_ptr<TInputControlGroup>> FGroups;
    bool FAborted = false;
};

} // namespace bcv
