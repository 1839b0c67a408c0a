// The base of every frame: counted loading, locking and batch states, the owner's answers on
// readiness and visibility, an update pass that tells the owner whether controls may be enabled, the
// form the frame sits on (handed to its action manager) and a counted hourglass of its own.
#pragma once

#include "foundation/threads/StdMethodTypes.h"
#include "gui/VdcFraBlank.h"

#include <QPointer>
#include <functional>

namespace bcv {

class TVdcActionManager;

/// A frame embedded in a window or in another frame: its owner, given at creation, installs the
/// handlers, places it and keeps every begin paired with its end (also on failure; the counts are
/// not guarded). Loading begins and ends reach the owner's IBeginEndLoadingForm when it has one, else
/// run UpdateAllControls. Main thread; owned by its Qt parent. An exception of the owner's handler
/// passes to the caller of UpdateAllControls.
class TfraBase : public TfraBlank
{
    Q_OBJECT

public:
    using TActuallyVisibleHandler = std::function<bool()>;
    using TOwnerReadyHandler = std::function<bool()>;
    /// Receives whether the frame's controls may be enabled.
    using TOwnerUpdateAllControlsHandler = std::function<void(bool ACanEnable)>;

    /// AOwner (a window or a frame) is also the first Qt parent.
    explicit TfraBase(QWidget *AOwner = nullptr);
    /// Hides the frame's hourglass if it shows it.
    ~TfraBase() override;

    QWidget *Owner() const { return FOwner; }

    // ---- Owner handshake -----------------------------------------------------------------------
    virtual void SetFrameActuallyVisible(TActuallyVisibleHandler AHandler);
    virtual void SetFrameOwnerReady(TOwnerReadyHandler AHandler);
    void SetFrameAlwaysVisible();
    void SetFrameOwnerAlwaysReady();
    virtual void SetFrameOwnerUAC(TOwnerUpdateAllControlsHandler AHandler);
    /// The method runs only when the frame's controls may be enabled.
    void SetFrameOwnerUAC(const TProcedureOfObject &AMethod);
    /// The same for a Boolean method, whose result is ignored.
    template<class C> void SetFrameOwnerUAC(C *AObject, bool (C::*AMethod)())
    {
        SetFrameOwnerUAC([AObject, AMethod](bool ACanEnable) {
            if (ACanEnable)
                (AObject->*AMethod)();
        });
    }
    /// The owner is still being built or already being destroyed.
    bool IsFrameOwnerCreatingOrDestroying() const;
    bool IsFrameOwnerReady() const;
    bool IsFrameActuallyVisible() const;
    bool CanEnableFrameOwnerControls() const { return IsFrameOwnerReady() && IsFrameActuallyVisible(); }

    // ---- States --------------------------------------------------------------------------------
    virtual void BeginLoadingFrame(bool AIsBatchLoading = false);
    virtual void EndLoadingFrame(bool AIsBatchLoading = false);
    virtual void BeginLockingFrame();
    virtual void EndLockingFrame();
    virtual void BeginBatchLoading() { }
    virtual void EndBatchLoading() { }
    virtual void BeginBatchUpdating();
    virtual void EndBatchUpdating();
    virtual bool IsBatchUpdating() const { return FBatchUpdatingLockCount != 0; }
    bool IsFrameLoading() const { return FLoadingLockCount != 0; }
    int LoadingLockCount() const { return FLoadingLockCount; }
    virtual bool IsFrameLoaded() const { return FIsFrameLoaded; }
    bool LoadingInProgress() const { return FLoadingInProgress; }
    /// The base only marks the frame loaded; descendants reload their data.
    virtual void Reload();

    // ---- Updating ------------------------------------------------------------------------------
    /// False (and nothing else) while the owner is not ready. Otherwise tells the owner's handler, when
    /// it is not already running, whether controls may be enabled (not loading, or inside exactly one
    /// batch load), focuses the preferred control when the parent form has none, and answers that.
    virtual bool UpdateAllControls();
    /// UpdateAllControls, unless the owner's handler is running (an owner reacting to the frame does
    /// not bounce back into it).
    void FireUpdateAllControls();

    // ---- Focus, form and actions ---------------------------------------------------------------
    /// Descendants focus their preferred control and set IsActiveControlSet when that succeeded.
    virtual void SetActiveControl(QWidget *AForm) { }
    bool IsActiveControlSet() const { return FIsActiveControlSet; }
    QWidget *ParentForm() const { return FParentForm; }
    /// Stores the form and makes it the action manager's form.
    virtual void SetParentForm(QWidget *AParentForm);
    /// None in the base; frames with commands return theirs.
    virtual TVdcActionManager *GetActionManager() { return nullptr; }

    // ---- Hourglass -----------------------------------------------------------------------------
    void BeginHourglass();
    void EndHourglass();

protected:
    bool event(QEvent *AEvent) override;

    bool FLoadingInProgress = false;
    bool FIsActiveControlSet = false;

private:
    void ParentChanged();

    QPointer<QWidget> FOwner;
    QPointer<QWidget> FParentForm;
    TActuallyVisibleHandler FActuallyVisibleHandler;
    TOwnerReadyHandler FOwnerReadyHandler;
    TOwnerUpdateAllControlsHandler FOwnerUpdateAllControlsHandler;
    bool FUpdateAllControlsInOwner = false;
    qint32 FLoadingLockCount = 0;
    quint32 FBatchLoadingLockCount = 0;
    quint32 FBatchUpdatingLockCount = 0;
    bool FIsFrameLoaded = false;
    qint32 FHourglassCursorCount = 0;
};

} // namespace bcv
