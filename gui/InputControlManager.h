// Input views: controls of edit windows bound to values of an edited object through getter and setter
// closures, built like every managed control (disabled until their build posts, with values set
// meanwhile queued as delayed posts), and the manager that tells the owner window about changes.
#pragma once

#include "gui/ControlManager.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TInputControlGroup;
class TInputControlManager;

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
    /// True until the build's final post.
    bool IsBuilding() const { return IsDelayedPostToControlAllowed(); }
    void SetFireChangeEventAfterBuild(bool AValue) { FFireChangeEventAfterBuild = AValue; }

    /// A view without a data object always can; otherwise its data decides.
    bool CanLoadData() override;
    /// Closes the delayed posts and posts the data (which runs what was queued).
    void Build() override;

    /// Focuses the control once the build has enabled it.
    void SetFocus();
    /// Focuses the control when a focus request is pending and the window has no focused control.
    virtual void ApplyPendingFocus();
    virtual void ReadFromLinkedObject(bool ATriggerEvents) { }
    virtual void WriteToLinkedObject() { }
    virtual void SetEnabled(bool AEnabled) = 0;
    virtual void SetReadOnly(bool AReadOnly) = 0;
    /// True while the control is being built and will be enabled and writable.
    virtual bool IsInputPending() { return IsBuilding() && FToBeEnabled && !FToBeReadOnly; }
    /// When the owner is ready: the manager's modified event, and the owner's update of all controls
    /// when no handler took it.
    void FireModifiedEvent(bool AFromEventHandler);

protected:
    /// The widget that receives the focus; the control object in the base.
    virtual QWidget *FocusWidget() const { return nullptr; }

    QPointer<QWidget> FForm;
    bool FToBeEnabled = true;
    bool FToBeReadOnly = false;
    bool FToBeFocused = false;
    bool FFireChangeEventAfterBuild = false;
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
    void ClearOnChange() { FOnChange = nullptr; }

protected:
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

/// The input views and groups of one window. Main thread. Owns its views and groups.
class TInputControlManager : public TControlManager
{
public:
    /// Takes the new modified state; answers whether it changed.
    using TOwnerModified = std::function<bool(bool AModified)>;

    explicit TInputControlManager(TStdWinSynchronizer *ASynchronizer = nullptr);
    ~TInputControlManager() override;

    void SetOwnerModified(TOwnerModified AHandler) { FOnOwnerModified = std::move(AHandler); }
    /// Calls the owner's modified handler with true; true when one took it (its answer).
    bool FireModifiedEvent();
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
    std::vector<std::unique_ptr<TInputControlGroup>> FGroups;
    bool FAborted = false;
};

} // namespace bcv
