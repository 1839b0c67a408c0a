// Controls whose content is loaded from data without blocking the window: a data object that owns
// the item list and knows how to fill it (from an entity controller, kept current from the change log
// afterwards), a view that writes the data into one control, and the manager of a window's or frame's
// views that runs the builds on a pool of its own and tells the owner when loading starts and ends.
#pragma once

#include "datacache/ClassDBC_Loader.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdMethodTypes.h"
#include "foundation/threads/StdThreadPool.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace bcv {

class TControlManager;
class TControlView;
class TSQL_Fields;
class TStdWinSynchronizer;

/// "-- All Items --", the caption of the all-items entry when a control sets none.
QString DefaultAllItemsText();

/// The items of a control: texts with 64-bit IDs (0 means no ID), sorted by text without regard to
/// case while Sorted. Main thread (or the thread that loads it). A value-owning list.
class TControlItemList
{
public:
    struct TItem {
        QString Text;
        qint64 ID = 0;
    };

    int Count() const { return int(FItems.size()); }
    const TItem &Item(int AIndex) const { return FItems.at(AIndex); }
    const QString &Text(int AIndex) const { return FItems.at(AIndex).Text; }
    qint64 ID(int AIndex) const { return FItems.at(AIndex).ID; }
    bool Sorted() const { return FSorted; }
    /// Sorting keeps items of equal texts in their order.
    void SetSorted(bool ASorted);
    int IndexOfID(qint64 AID) const;
    /// Compared without regard to case.
    int IndexOfText(const QString &AText) const;
    /// Appends, or inserts at the sorted position while Sorted; returns the index.
    int Add(const QString &AText, qint64 AID);
    void SetText(int AIndex, const QString &AText);
    void Delete(int AIndex);
    void Clear() { FItems.clear(); }
    /// Nested update brackets for a burst of changes.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() { --FUpdateCount; }
    bool IsUpdating() const { return FUpdateCount > 0; }

private:
    void Sort();

    QVector<TItem> FItems;
    bool FSorted = false;
    int FUpdateCount = 0;
};

/// The data of one managed control. Owned by its view; main thread, except Load and CanLoad, which a
/// build thread may run on its worker. Descendants fill the list in AddListItems, or bind the loader
/// to an entity controller in LaunchDBCMT; the loader's listener is ApplyTransaction, which keeps the
/// list and the control current. What descendants raise passes to the caller.
class TControlData
{
public:
    class TControlBuildThread;
    /// A step of a build on its worker, before or after the load.
    using TWaitHandler = std::function<void(TControlBuildThread *AThread)>;

    TControlData();
    virtual ~TControlData();
    TControlData(const TControlData &) = delete;
    TControlData &operator=(const TControlData &) = delete;

    /// The all-items caption: the text set, or GetDefaultAllItemsText when none is.
    QString AllItemsText() const;
    void SetAllItemsText(const QString &AText) { FAllItemsText = AText; }
    TControlItemList &ItemList() { return FItemList; }
    const TControlItemList &ItemList() const { return FItemList; }
    qint64 ToBeSelectedID() const { return FToBeSelectedID; }
    void SetToBeSelectedID(qint64 AID) { FToBeSelectedID = AID; }
    qint64 UnselectedID() const { return FUnselectedID; }
    void SetUnselectedID(qint64 AID) { FUnselectedID = AID; }
    bool HasToBeIgnoredID() const { return FHasToBeIgnoredID; }
    qint64 ToBeIgnoredID() const { return FToBeIgnoredID; }
    void SetToBeIgnoredID(qint64 AID);
    const QString &ToBeIgnoredName() const { return FToBeIgnoredName; }
    void SetToBeIgnoredName(const QString &AName);
    TControlView *ControlView() const { return FControlView; }
    /// Owned; bound to no controller until LaunchDBCMT binds it.
    TDBC_Loader *DBC_Loader() const { return FDBC_Loader.get(); }

    /// A row's identity (0 without an identity field or for Null) and deleted flag (false without the
    /// field or for Null).
    static qint64 RecordID(const TSQL_Fields *ARecord);
    static bool RecordDeleted(const TSQL_Fields *ARecord);

    virtual void ClearItemList();
    /// Fills the list; empty in the base.
    virtual void AddListItems() { }
    /// Adds fixed extra items; true when the list is to be unique from then on.
    virtual bool AddExtraListItems() { return false; }
    /// "-- All Items --".
    virtual QString GetDefaultAllItemsText() const;
    /// False stops Load and Build.
    virtual bool CanLoad() { return true; }
    /// A descendant that builds on a thread starts it and answers true; the base builds in place.
    virtual bool LaunchBuildThread(TControlView *AControlView) { return false; }
    /// A cache-bound descendant binds the loader to its controller, starts the loader and answers
    /// true; without a controller it unloads the loader and answers false. False in the base.
    virtual bool LaunchDBCMT() { return false; }
    /// "Item #" and the row's identity.
    virtual QString GetRecordItemText(const TSQL_Fields *ARecord);
    virtual void LoadRecordItem(const TSQL_Fields *ARecord);
    virtual void InsertRecordItem(const TSQL_Fields *ARecord);
    virtual void DeleteRecordItem(const TSQL_Fields *ARecord);
    /// A deletion that arrives without its record; removes the item of the ID.
    virtual void DeleteMissingRecordItem(qint64 AID) { DeleteListItem(AID); }
    /// Replaces the item's text, adding the item when missing.
    virtual void UpdateRecordItem(const TSQL_Fields *ARecord);
    /// Run when a load stream begins and ends.
    virtual void LoadStarted() { }
    virtual void LoadFinished() { }
    /// The row of the to-be-selected ID always; otherwise a row not marked deleted.
    virtual bool AcceptRecord(const TSQL_Fields *ARecord);
    /// Fills the item list: cleared first (unless told not to), sorted when asked; then either the
    /// controller's rows through LaunchDBCMT (waited for here) or AddListItems, with the extra items.
    /// AControlBuildThread is the build's worker, or none.
    virtual void Load(TControlBuildThread *AControlBuildThread = nullptr);
    /// Adds the item of an ID that is not in the list and returns its index; -1 in the base.
    virtual int AddMissingListItem(qint64 AID) { return -1; }

    /// Trims the text (codes up to 32); an empty text, the ignored ID or the ignored name adds
    /// nothing (-1), as does a text already present in a unique list. An existing non-zero ID has its
    /// text replaced. Returns the item's index (after sorting).
    int AddListItem(const QString &AText, qint64 AID);
    /// Replaces the text of the ID's item as given, or adds it with AddListItem; returns its index
    /// before the list is sorted again.
    int SetListItem(const QString &AText, qint64 AID);
    /// Returns the former index of the deleted item, or -1.
    int DeleteListItem(qint64 AID);

    /// When CanLoad: starts a build thread for the view (main thread) and answers true. The handlers
    /// run on the worker; ALoadInMainThread runs Load on the main thread.
    bool StartBuild(TControlView *AControlView, bool ALoadInMainThread, TWaitHandler ABeforeLoadWaitHandler,
        TWaitHandler AAfterLoadWaitHandler);
    /// The loader's listener (main thread): applies the load stream and, once loaded, the changes of
    /// the controller's rows to the list, and posts changes to the control.
    void ApplyTransaction(const TDBC_MonitorTransaction &ATransaction);

protected:
    friend class TControlView;

    /// The usual LaunchBuildThread of a cache-bound descendant: when CanLoad and LaunchDBCMT succeed,
    /// a build that loads on the main thread and whose worker then waits for the loader's whole stream.
    bool LaunchDBCMTBuildThread(TControlView *AControlView);

    QString FAllItemsText;
    TControlItemList FItemList;
    bool FAddExtraListItems = false;
    bool FClearItemList = true;
    bool FSortItemList = true;
    bool FUniqueList = false;
    qint64 FToBeSelectedID = 0;
    qint64 FUnselectedID = 0;
    bool FHasToBeIgnoredID = false;
    qint64 FToBeIgnoredID = 0;
    bool FHasToBeIgnoredName = false;
    QString FToBeIgnoredName;
    TControlView *FControlView = nullptr;
    std::unique_ptr<TDBC_Loader> FDBC_Loader;
};

/// The worker of one build: loads the data (on the main thread when asked) and posts it to the
/// control on the main thread. Created and resumed on the main thread by StartBuild; it frees itself
/// when done and sets the control's ready event then, also when the build ended early or raised. A
/// Build of the control asked for during the final post runs on this worker again (load and post),
/// unless the build is aborted. A build that ends without its final post still closes the
/// view's delayed posts and runs them, so that nothing queued is lost. What the load raises goes to the
/// thread error hook.
class TControlData::TControlBuildThread final : public TStdPooledThread
{
public:
    /// Waits for an earlier build of the same control first.
    TControlBuildThread(TControlView *AControlView, bool ALoadInMainThread, TWaitHandler ABeforeLoadWaitHandler,
        TWaitHandler AAfterLoadWaitHandler);

    TControlView *ControlView() const { return FControlView; }

protected:
    void Execute() override;
    void BeforeDestruction() override;

private:
    static TStdThreadPool *PoolAfterPreviousBuild(TControlView *AControlView);
    /// Loads and posts once; true when the post ran. AAgain: a Build was asked for during the post, and
    /// the next load has begun.
    bool LoadAndPost(bool &AAgain);
    void CloseDelayedPosts();

    TStdEvent *FReadyEvent = nullptr;
    TControlView *FControlView;
    bool FLoadInMainThread;
    TWaitHandler FBeforeLoadWaitHandler;
    TWaitHandler FAfterLoadWaitHandler;
};

/// Writes a data object into one control. Owned by its manager; owns its data object. Main thread.
/// While the view writes to its control (lock count above 0), or while its control is being built,
/// TryPostDataToControl does nothing (Build: see there). Setters of descendants follow the delayed-post pattern: wrap
/// the operation; when AddDelayedPostToControl accepts it, it runs after the control's build writes the data; otherwise
/// WaitForControl and run it now.
class TControlView
{
public:
    using TReferenceToProcedure = bcv::TReferenceToProcedure;

    /// AControlObject identifies the control in the manager (any pointer; a view may be its own).
    TControlView(
        TControlManager *AControlManager, std::unique_ptr<TControlData> AControlData, const void *AControlObject);
    virtual ~TControlView();
    TControlView(const TControlView &) = delete;
    TControlView &operator=(const TControlView &) = delete;

    TControlManager *ControlManager() const { return FControlManager; }
    TControlData *ControlData() const { return FControlData.get(); }
    const void *ControlObject() const { return FControlObject; }
    /// Takes a new data object and hands the previous one back.
    std::unique_ptr<TControlData> SetControlData(std::unique_ptr<TControlData> AControlData);

    /// Queues the procedure while the control's build may still post, answering true; false otherwise.
    bool AddDelayedPostToControl(TReferenceToProcedure AProc);
    /// Runs the queued procedures in order until none is left (one queued meanwhile runs too).
    void RunDelayedPostToControlProcs();
    bool IsDelayedPostToControlAllowed() const { return FDelayedPostToControlAllowed; }
    int DelayedPostToControlCount() const { return int(FDelayedPostToControlProcs.size()); }

    virtual void PostDataToControl() = 0;
    /// False while writing or while the control is being built; otherwise posts and answers true.
    virtual bool TryPostDataToControl();
    virtual bool CanLoadData();
    /// Runs on the main thread when a build of the control starts.
    virtual void BeforeBuild() { }
    /// Runs on the main thread right before a build's final post.
    virtual void AfterBuild() { }
    /// Loads the data (unless a build thread takes over or the data cannot load) and posts it. While a
    /// build of the control runs: before its final post nothing more is needed (that post shows the
    /// data and choice of then); during the post (outside the view's own lock) the running build loads
    /// and posts again; after the post, this waits for the ending worker and builds anew.
    virtual void Build();
    virtual void WaitForControl();
    virtual bool NeedToWaitForControl();

protected:
    friend class TControlData::TControlBuildThread;

    /// Marks the view as writing to its control for the lifetime of the guard.
    class TPostLock
    {
    public:
        explicit TPostLock(TControlView *AView) : FView(AView) { ++FView->FPostDataToControlLockCount; }
        ~TPostLock() { --FView->FPostDataToControlLockCount; }
        TPostLock(const TPostLock &) = delete;
        TPostLock &operator=(const TPostLock &) = delete;

    private:
        TControlView *FView;
    };
    /// Opened when a build that posts later starts and closed right before its final post.
    void SetDelayedPostToControlAllowed(bool AAllowed) { FDelayedPostToControlAllowed = AAllowed; }
    int PostDataToControlLockCount() const { return FPostDataToControlLockCount; }

private:
    /// Where the running build thread of the view is; main thread. Meaningful only while the manager's
    /// ready event of the control is reset.
    enum class TBuildStage { Loading, Posting, Ending };

    std::unique_ptr<TControlData> FControlData;
    TControlManager *FControlManager;
    const void *FControlObject;
    TBuildStage FBuildStage = TBuildStage::Ending;
    bool FBuildAgain = false;
    bool FDelayedPostToControlAllowed = false;
    std::vector<TReferenceToProcedure> FDelayedPostToControlProcs;
    int FPostDataToControlLockCount = 0;
};

/// The managed controls of one window or frame. Main thread. Owns its views, their ready events and
/// the pool of build threads (run one step above normal priority, reaching this thread through a
/// queue of the pool's own); uses the given synchroniser (borrowed) for idle calls or, with none, one
/// of its own named "InputControlManager". The pool's first worker
/// starting and last ending arrive as BeginLoadingControls and EndLoadingControls. Callbacks may
/// throw; their exceptions pass to the caller. Owners call AbortAndWaitForControls before they close.
class TControlManager
{
public:
    using TReferenceToProcedure = bcv::TReferenceToProcedure;
    using TReferenceToBooleanFunction = std::function<bool()>;

    explicit TControlManager(TStdWinSynchronizer *ASynchronizer = nullptr);
    virtual ~TControlManager();
    TControlManager(const TControlManager &) = delete;
    TControlManager &operator=(const TControlManager &) = delete;

    TStdWinSynchronizer *Synchronizer() const { return FSynchronizer; }
    TStdThreadPool *ControlsThreadPool() const { return FControlsThreadPool.get(); }

    /// Takes the view and maps its control object to it.
    virtual TControlView *Add(std::unique_ptr<TControlView> AControlView);
    template<class TView> TView *Add(std::unique_ptr<TView> AControlView)
    {
        return static_cast<TView *>(Add(std::unique_ptr<TControlView>(std::move(AControlView))));
    }
    /// Waits for the control's build, then frees the view and its data object.
    void Delete(TControlView *AControlView);
    TControlView *FindView(const void *AControlObject) const { return FLinks.value(AControlObject); }
    int ViewCount() const { return int(FControls.size()); }
    TControlView *View(int AIndex) const { return FControls.at(size_t(AIndex)).get(); }

    /// Returns once the control's build has ended (at once for a control never built), serving the
    /// pool's synchroniser meanwhile, and every synchroniser of the thread once 250 ms pass without a
    /// call: the build's main-thread steps run in this wait. Every wait of a build ends on an abort, so
    /// the wait is bounded by the build; ATimeOutMsec bounds it further (false when it passed).
    bool WaitForControl(const void *AControl, quint32 ATimeOutMsec = INFINITE);
    /// True while a build of the control runs.
    bool NeedToWaitForControl(const void *AControl);
    /// Waits until no build runs, serving the synchroniser.
    void WaitForControls();
    /// Aborts the builds, waits for them, then clears the abort.
    void AbortAndWaitForControls();

    void BeginLoadingControls();
    void EndLoadingControls();
    bool IsLoadingControls() const { return FLoadingControlLockCount > 0; }

    /// The owner-ready callback's answer; true without one.
    bool IsOwnerReady() const;
    bool HasOwnerReady() const { return static_cast<bool>(FOnOwnerReady); }
    /// Calls the owner's update routine when the owner is ready.
    void FireUpdateAllControls();
    /// FireUpdateAllControls as an idle call of the synchroniser.
    void FireUpdateAllControlsIdle();
    void SetOwnerUAC(TReferenceToProcedure AHandler);
    void SetOwnerUAC(const TProcedureOfObject &AHandler);
    /// A Boolean method; its result is ignored.
    template<class C> void SetOwnerUAC(C *AObject, bool (C::*AMethod)())
    {
        SetOwnerUAC(TReferenceToProcedure([AObject, AMethod] { (AObject->*AMethod)(); }));
    }
    void SetOwnerReady(TReferenceToBooleanFunction AHandler);
    template<class C> void SetOwnerReady(C *AObject, bool (C::*AMethod)())
    {
        SetOwnerReady(TReferenceToBooleanFunction([AObject, AMethod] { return (AObject->*AMethod)(); }));
    }
    void SetOwnerAbortLoading(TReferenceToProcedure AHandler) { FOnOwnerAbortLoading = std::move(AHandler); }
    const TReferenceToProcedure &OnOwnerAbortLoading() const { return FOnOwnerAbortLoading; }

private:
    friend class TControlData::TControlBuildThread;
    /// The control's ready event, reset, or created unsignalled and registered. Owned by the manager.
    TStdEvent *ResetReadyEvent(const void *AControl);

    std::unordered_map<const void *, std::unique_ptr<TStdEvent>> FReadyEvents;
    std::unique_ptr<TStdThreadPool> FControlsThreadPool;
    QHash<const void *, TControlView *> FLinks;
    std::vector<std::unique_ptr<TControlView>> FControls;
    TStdWinSynchronizer *FSynchronizer;
    std::unique_ptr<TStdWinSynchronizer> FOwnedSynchronizer;
    TReferenceToProcedure FOnOwnerUAC;
    TReferenceToBooleanFunction FOnOwnerReady;
    TReferenceToProcedure FOnOwnerAbortLoading;
    int FLoadingControlLockCount = 0;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace bcv
