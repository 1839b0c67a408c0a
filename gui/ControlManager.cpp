/*
 * Loads the item lists behind input controls, in the calling thread or in pooled workers, and
 * posts them to the controls. TControlView::Build asks the data for a build thread and otherwise
 * loads at once. A worker loads, then posts in the main thread, where it also decides whether to
 * load again. Each control object that has been built this way has a ready event, reset when the
 * worker is constructed and set when it is destroyed. Waiting for that event must serve the pool's
 * queue, because the worker needs the main thread to finish. Later record transactions change
 * single items.
 */
#include "gui/ControlManager.h"

#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "sql/rows/ClassSQL_Fields.h"

#include <QElapsedTimer>
#include <algorithm>

namespace bcv {

// ---- TControlItemList -----------------------------------------------------------------------------

void TControlItemList::SetSorted(bool ASorted)
{
    if (FSorted == ASorted)
        return;
    FSorted = ASorted;
    if (ASorted)
        Sort();
}

void TControlItemList::Sort()
{
    // The sort is stable, so items with equal texts keep their order; AddListItem relies on this
    // to find a new item again.
    std::stable_sort(FItems.begin(), FItems.end(),
        [](const TItem &A, const TItem &B) { return QString::compare(A.Text, B.Text, Qt::CaseInsensitive) < 0; });
}

int TControlItemList::IndexOfID(qint64 AID) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems.at(i).ID == AID)
            return i;
    return -1;
}

int TControlItemList::IndexOfText(const QString &AText) const
{
    for (int i = 0; i < Count(); ++i)
        if (QString::compare(FItems.at(i).Text, AText, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TControlItemList::Add(const QString &AText, qint64 AID)
{
    if (!FSorted) {
        FItems.append({AText, AID});
        return Count() - 1;
    }
    // The binary search needs the order made by Sort, hence the same case-insensitive comparison.
    // A new item goes behind its equals: adding "B" to "a", "B", "b", "c" gives index 3.
    const auto position
        = std::upper_bound(FItems.begin(), FItems.end(), AText, [](const QString &AValue, const TItem &AItem) {
              return QString::compare(AValue, AItem.Text, Qt::CaseInsensitive) < 0;
          });
    const int index = int(position - FItems.begin());
    FItems.insert(index, {AText, AID});
    return index;
}

void TControlItemList::SetText(int AIndex, const QString &AText)
{
    // In a sorted list the item may move, so AIndex need not point to it afterwards.
    FItems[AIndex].Text = AText;
    if (FSorted)
        Sort();
}

void TControlItemList::Delete(int AIndex)
{
    FItems.removeAt(AIndex);
}

// ---- TControlData ---------------------------------------------------------------------------------

TControlData::TControlData()
    : FDBC_Loader(std::make_unique<TDBC_Loader>(TDBC_MonitorListener(this, &TControlData::ApplyTransaction), nullptr))
{ }

TControlData::~TControlData()
{
    ClearItemList();
}

qint64 TControlData::RecordID(const TSQL_Fields *ARecord)
{
    // A record without an identity field gives 0, which AddListItem treats as having no ID.
    if (!ARecord || (ARecord->IdentityIndex() < 0 && !ARecord->HasField(ARecord->IdentityName())))
        return 0;
    return ARecord->GetIdentityValue();
}

bool TControlData::RecordDeleted(const TSQL_Fields *ARecord)
{
    if (!ARecord || (ARecord->DeletedIndex() < 0 && !ARecord->HasField(ARecord->DeletedName())))
        return false;
    return ARecord->GetDeletedValue();
}

QString TControlData::AllItemsText() const
{
    return FAllItemsText.isEmpty() ? GetDefaultAllItemsText() : FAllItemsText;
}

void TControlData::SetToBeIgnoredID(qint64 AID)
{
    FToBeIgnoredID = AID;
    // The flag is separate from the value so that 0 can be ignored too.
    FHasToBeIgnoredID = true;
}

void TControlData::SetToBeIgnoredName(const QString &AName)
{
    FToBeIgnoredName = AName;
    FHasToBeIgnoredName = true;
}

void TControlData::ClearItemList()
{
    FItemList.Clear();
}

QString DefaultAllItemsText()
{
    return QStringLiteral("-- All Items --");
}

QString TControlData::GetDefaultAllItemsText() const
{
    return DefaultAllItemsText();
}

void TControlData::Load(TControlBuildThread *)
{
    FItemList.BeginUpdate();
    // The guard ends the update on each way out, the early returns and exceptions included.
    struct TEnd {
        TControlItemList &List;
        ~TEnd() { List.EndUpdate(); }
    } end {FItemList};
    // Clearing comes before the CanLoad test, so data that cannot load leaves an empty list and
    // not the old items.
    if (FClearItemList)
        ClearItemList();
    if (!CanLoad())
        return;
    if (FSortItemList)
        FItemList.SetSorted(true);
    FUniqueList = false;
    // With a loader the items arrive through ApplyTransaction during the wait. Its ttLoadStart
    // clears the list, so extra items added before the wait would be lost.
    if (LaunchDBCMT()) {
        FDBC_Loader->Wait_();
        if (FAddExtraListItems && AddExtraListItems())
            FUniqueList = true;
        return;
    }
    // Here the extra items come first. When AddExtraListItems returns true, AddListItem then
    // refuses texts that are already listed.
    if (FAddExtraListItems && AddExtraListItems())
        FUniqueList = true;
    AddListItems();
}

QString TControlData::GetRecordItemText(const TSQL_Fields *ARecord)
{
    return QStringLiteral("Item #") + QString::number(RecordID(ARecord));
}

void TControlData::LoadRecordItem(const TSQL_Fields *ARecord)
{
    AddListItem(GetRecordItemText(ARecord), RecordID(ARecord));
}

void TControlData::InsertRecordItem(const TSQL_Fields *ARecord)
{
    AddListItem(GetRecordItemText(ARecord), RecordID(ARecord));
}

void TControlData::DeleteRecordItem(const TSQL_Fields *ARecord)
{
    DeleteListItem(RecordID(ARecord));
}

void TControlData::UpdateRecordItem(const TSQL_Fields *ARecord)
{
    SetListItem(GetRecordItemText(ARecord), RecordID(ARecord));
}

bool TControlData::AcceptRecord(const TSQL_Fields *ARecord)
{
    // A deleted record still counts as accepted while its ID is the one to be selected. An
    // FToBeSelectedID of 0 or less switches this exception off.
    if (FToBeSelectedID > 0 && RecordID(ARecord) == FToBeSelectedID)
        return true;
    return !RecordDeleted(ARecord);
}

// Load transactions rebuild the list without posting it; the build or the caller of Load does
// that. Insert, update and delete change one item and try to post at once, and they do nothing
// when no view is attached.
void TControlData::ApplyTransaction(const TDBC_MonitorTransaction &ATransaction)
{
    if (!FDBC_Loader->AllowTransaction(ATransaction))
        return;
    const TSQL_Fields *record = ATransaction.DatabaseRecord;
    switch (ATransaction.TransactionType) {
    case ttInsert:
        if (!FControlView)
            return;
        if (AcceptRecord(record)) {
            InsertRecordItem(record);
            FControlView->TryPostDataToControl();
        }
        return;
    case ttUpdate:
        if (!FControlView)
            return;
        // An update can change whether a record belongs in the list. One no longer accepted is
        // removed, one accepted but not listed (for example restored after deletion) is inserted,
        // and otherwise only its text is replaced.
        if (!AcceptRecord(record))
            DeleteRecordItem(record);
        else if (FItemList.IndexOfID(ATransaction.EntityID) < 0)
            InsertRecordItem(record);
        else
            UpdateRecordItem(record);
        FControlView->TryPostDataToControl();
        return;
    case ttDelete:
        if (!FControlView)
            return;
        // Without a record only the entity ID is known, so the removal goes through a method that
        // takes just the ID.
        if (record)
            DeleteRecordItem(record);
        else
            DeleteMissingRecordItem(ATransaction.EntityID);
        FControlView->TryPostDataToControl();
        return;
    case ttLoadStart:
        LoadStarted();
        // Stays open until ttLoadFinish ends it, across separate calls of this method. When Load
        // started the loader, this pair is nested in the one of Load.
        FItemList.BeginUpdate();
        FItemList.Clear();
        return;
    case ttLoadItem:
        if (AcceptRecord(record))
            LoadRecordItem(record);
        return;
    case ttLoadFinish:
        FItemList.EndUpdate();
        LoadFinished();
        return;
    default:
        return;
    }
}

bool TControlData::StartBuild(TControlView *AControlView, bool ALoadInMainThread, TWaitHandler ABeforeLoadWaitHandler,
    TWaitHandler AAfterLoadWaitHandler)
{
    if (!CanLoad())
        return false;
    auto *thread = new TControlBuildThread(
        AControlView, ALoadInMainThread, std::move(ABeforeLoadWaitHandler), std::move(AAfterLoadWaitHandler));
    // The constructor has already marked the control as building, so a NeedToWaitForControl right
    // after this call answers true even if the worker has not begun.
    thread->Resume();
    return true;
}

bool TControlData::LaunchDBCMTBuildThread(TControlView *AControlView)
{
    if (!CanLoad() || !LaunchDBCMT())
        return false;
    // The worker waits for the whole load stream, which the main thread applies meanwhile; an abort of
    // the build ends the wait.
    return StartBuild(
        AControlView, true, nullptr, [this](TControlBuildThread *AThread) { FDBC_Loader->Wait(AThread); });
}

// ---- TControlData::TControlBuildThread ------------------------------------------------------------

TStdThreadPool *TControlData::TControlBuildThread::PoolAfterPreviousBuild(TControlView *AControlView)
{
    // Runs while the base class is being initialised, so the control's previous build has ended
    // before the new thread joins the pool and before the shared ready event is reset.
    TControlManager *manager = AControlView->ControlManager();
    manager->WaitForControl(AControlView->ControlObject());
    return manager->ControlsThreadPool();
}

TControlData::TControlBuildThread::TControlBuildThread(TControlView *AControlView, bool ALoadInMainThread,
    TWaitHandler ABeforeLoadWaitHandler, TWaitHandler AAfterLoadWaitHandler)
    : TStdPooledThread(PoolAfterPreviousBuild(AControlView)),
      FControlView(AControlView),
      FLoadInMainThread(ALoadInMainThread),
      FBeforeLoadWaitHandler(std::move(ABeforeLoadWaitHandler)),
      FAfterLoadWaitHandler(std::move(AAfterLoadWaitHandler))
{
    // From here on the control counts as building, until BeforeDestruction sets the event.
    FReadyEvent = AControlView->ControlManager()->ResetReadyEvent(AControlView->ControlObject());
    try {
        SetHighPriority(false);
        FControlView->BeforeBuild();
    } catch (...) {
        // This worker never runs: the control must not stay marked as building.
        FReadyEvent->SetEvent();
        throw;
    }
    // Set before StartBuild resumes the worker, so Execute finds the stage and the open queue for
    // delayed posts in place.
    FControlView->FBuildStage = TControlView::TBuildStage::Loading;
    FControlView->FBuildAgain = false;
    FControlView->SetDelayedPostToControlAllowed(true);
}

void TControlData::TControlBuildThread::Execute()
{
    bool posted = false;
    try {
        bool again = false;
        // Each round loads and posts once. A further round runs in the same thread, so the ready
        // event stays unset between rounds and waiters see one build.
        do
            posted = LoadAndPost(again);
        while (posted && again);
    } catch (...) {
        CloseDelayedPosts();
        throw;
    }
    // Without a post the queue for delayed procedures would stay open and its contents would never
    // run.
    if (!posted)
        CloseDelayedPosts();
}

bool TControlData::TControlBuildThread::LoadAndPost(bool &AAgain)
{
    TControlView *view = FControlView;
    TControlData *data = view->ControlData();
    if (!data || !data->CanLoad())
        return false;
    if (FBeforeLoadWaitHandler)
        FBeforeLoadWaitHandler(this);
    // The data is read again because SetControlData may have replaced or removed it during the
    // wait. With no data left the load is skipped, but the post below still takes place.
    if ((data = view->ControlData())) {
        if (FLoadInMainThread)
            Synchronize([this, data] { data->Load(this); }, true);
        else
            data->Load(this);
    }
    if (FAfterLoadWaitHandler)
        FAfterLoadWaitHandler(this);
    AAgain = false;
    // The result becomes Execute's posted flag, and AAgain is written through a reference, so this
    // call has to be complete before LoadAndPost returns.
    return Synchronize(
        [this, view, &AAgain] {
            view->AfterBuild();
            // Closed before the post, so a procedure offered from within PostDataToControl is
            // refused and its caller learns that from the false result.
            view->SetDelayedPostToControlAllowed(false);
            view->FBuildStage = TControlView::TBuildStage::Posting;
            // Build sets this flag only in the Posting stage, so after this reset it can only stem
            // from a call made during the post below.
            view->FBuildAgain = false;
            try {
                view->PostDataToControl();
            } catch (...) {
                // After a failed post nothing reads FBuildAgain any more. In the Ending stage a
                // later Build waits for this thread and starts afresh; in Posting its request
                // would be lost.
                view->FBuildStage = TControlView::TBuildStage::Ending;
                throw;
            }
            // Decided within this call: past it the worker needs the main thread no more, so a Build then
            // may wait for its end.
            AAgain = view->FBuildAgain && !IsAborted();
            view->FBuildAgain = false;
            view->FBuildStage = AAgain ? TControlView::TBuildStage::Loading : TControlView::TBuildStage::Ending;
            if (!AAgain)
                return;
            // Another round begins as the constructor began the first: the queue is open and
            // BeforeBuild has been called.
            view->SetDelayedPostToControlAllowed(true);
            view->BeforeBuild();
        },
        QStringLiteral("TControlData.TControlBuildThread.Execute"), true, true);
}

void TControlData::TControlBuildThread::CloseDelayedPosts()
{
    TControlView *view = FControlView;
    Synchronize(
        [view] {
            // The flag is still true only if this round did not reach its post. Closing the queue
            // before running it keeps a procedure that offers itself again from being queued
            // endlessly.
            if (view->IsDelayedPostToControlAllowed()) {
                view->SetDelayedPostToControlAllowed(false);
                view->RunDelayedPostToControlProcs();
            }
            view->FBuildStage = TControlView::TBuildStage::Ending;
        },
        true);
}

void TControlData::TControlBuildThread::BeforeDestruction()
{
    // Waiters are released only here, after Execute has made its last call into the view. Setting
    // the event earlier would let a waiter destroy the view while the worker still uses it.
    FReadyEvent->SetEvent();
    TStdPooledThread::BeforeDestruction();
}

// Returns the item's index, or -1 when the text is blank, ignored or a duplicate in a unique list.
// A nonzero ID already listed gets the new text instead of a second item; ID 0 appends each time.
int TControlData::AddListItem(const QString &AText, qint64 AID)
{
    const QString text = Trim(AText);
    if (text.isEmpty())
        return -1;
    if ((FHasToBeIgnoredID && AID == FToBeIgnoredID) || (FHasToBeIgnoredName && AText == FToBeIgnoredName))
        return -1;
    if (FUniqueList && FItemList.IndexOfText(text) >= 0)
        return -1;
    // The change is made unsorted, so that a replaced text keeps its item, then sorted again.
    const bool sorted = FItemList.Sorted();
    FItemList.SetSorted(false);
    // ID 0 is not looked up, since several items may carry it.
    int index = AID != 0 ? FItemList.IndexOfID(AID) : -1;
    if (index >= 0)
        FItemList.SetText(index, text);
    else
        index = FItemList.Add(text, AID);
    if (sorted) {
        FItemList.SetSorted(true);
        if (AID != 0) {
            index = FItemList.IndexOfID(AID);
        } else {
            // The stable sort keeps an appended item after the equal texts before it.
            for (index = FItemList.Count() - 1; index >= 0; --index)
                if (FItemList.ID(index) == 0 && QString::compare(FItemList.Text(index), text, Qt::CaseInsensitive) == 0)
                    break;
        }
    }
    return index;
}

int TControlData::SetListItem(const QString &AText, qint64 AID)
{
    const bool sorted = FItemList.Sorted();
    // Sorting is off during the change and restored once at the end. An ID not in the list goes
    // through AddListItem and so through its filters for blank, ignored and duplicate texts.
    FItemList.SetSorted(false);
    int index = FItemList.IndexOfID(AID);
    if (index >= 0)
        FItemList.SetText(index, AText);
    else
        index = AddListItem(AText, AID);
    if (sorted)
        FItemList.SetSorted(true);
    return index;
}

int TControlData::DeleteListItem(qint64 AID)
{
    const int index = FItemList.IndexOfID(AID);
    if (index >= 0)
        FItemList.Delete(index);
    return index;
}

// ---- TControlView ---------------------------------------------------------------------------------

TControlView::TControlView(
    TControlManager *AControlManager, std::unique_ptr<TControlData> AControlData, const void *AControlObject)
    : FControlData(std::move(AControlData)), FControlManager(AControlManager), FControlObject(AControlObject)
{
    if (FControlData)
        FControlData->FControlView = this;
}

TControlView::~TControlView()
{
    // A running build holds a plain pointer to this view, so it has to end before the members go.
    WaitForControl();
    if (FControlData)
        FControlData->FControlView = nullptr;
}

std::unique_ptr<TControlData> TControlView::SetControlData(std::unique_ptr<TControlData> AControlData)
{
    std::unique_ptr<TControlData> previous = std::move(FControlData);
    // The data passes to the caller without its link to this view; record transactions it still
    // receives then return early and no longer touch the view.
    if (previous)
        previous->FControlView = nullptr;
    FControlData = std::move(AControlData);
    if (FControlData)
        FControlData->FControlView = this;
    return previous;
}

bool TControlView::AddDelayedPostToControl(TReferenceToProcedure AProc)
{
    if (!FDelayedPostToControlAllowed)
        return false;
    FDelayedPostToControlProcs.push_back(std::move(AProc));
    return true;
}

void TControlView::RunDelayedPostToControlProcs()
{
    while (!FDelayedPostToControlProcs.empty()) {
        // The procedure is copied and taken out before it runs. It may therefore queue others,
        // which run in turn, and if it throws it is not run a second time.
        const TReferenceToProcedure proc = FDelayedPostToControlProcs.front();
        FDelayedPostToControlProcs.erase(FDelayedPostToControlProcs.begin());
        proc();
    }
}

bool TControlView::TryPostDataToControl()
{
    // During a build nothing is posted from here: the change is already in the item list, which
    // the build posts when it is done.
    if (FPostDataToControlLockCount > 0 || FControlManager->NeedToWaitForControl(FControlObject))
        return false;
    PostDataToControl();
    return true;
}

bool TControlView::CanLoadData()
{
    return FControlData && FControlData->CanLoad();
}

void TControlView::Build()
{
    if (FPostDataToControlLockCount > 0)
        return;
    if (FControlManager->NeedToWaitForControl(FControlObject)) {
        // In Loading the build's post is still to come, so this request is covered. In Posting the
        // list may already be partly shown, so another round is asked for. In Ending no post will
        // follow, so the old thread is waited for and a new build starts below.
        switch (FBuildStage) {
        case TBuildStage::Loading:
            return;
        case TBuildStage::Posting:
            FBuildAgain = true;
            return;
        case TBuildStage::Ending:
            FControlManager->WaitForControl(FControlObject);
            break;
        }
    }
    if (FControlData) {
        // True means that a worker has taken over loading and posting. Otherwise both happen here,
        // before Build returns; a null thread tells Load that no worker is involved.
        if (FControlData->LaunchBuildThread(this))
            return;
        if (!CanLoadData())
            return;
        FControlData->Load(nullptr);
    }
    PostDataToControl();
}

void TControlView::WaitForControl()
{
    // While posting is locked this returns at once, even if a build is running.
    if (FPostDataToControlLockCount == 0)
        FControlManager->WaitForControl(FControlObject);
}

bool TControlView::NeedToWaitForControl()
{
    return FPostDataToControlLockCount < 1 && FControlManager->NeedToWaitForControl(FControlObject);
}

// ---- TControlManager ------------------------------------------------------------------------------

TControlManager::TControlManager(TStdWinSynchronizer *ASynchronizer) : FSynchronizer(ASynchronizer)
{
    if (!FSynchronizer) {
        FOwnedSynchronizer = std::make_unique<TStdWinSynchronizer>(QStringLiteral("InputControlManager"));
        FSynchronizer = FOwnedSynchronizer.get();
    }
    // The builds reach the main thread through a queue of the pool's own, so that waiting for them (and
    // freeing the pool) serves only their calls, never what others queued on the owner's synchroniser.
    FControlsThreadPool = std::make_unique<TStdThreadPool>(QStringLiteral("ControlManager"));
    // The pool hands these over through the synchroniser, which may run them after the manager is gone.
    FControlsThreadPool->SetOnThreadsStart([alive = std::weak_ptr<bool>(FAlive), this] {
        if (alive.lock())
            BeginLoadingControls();
    });
    FControlsThreadPool->SetOnThreadsFinish([alive = std::weak_ptr<bool>(FAlive), this] {
        if (alive.lock())
            EndLoadingControls();
    });
}

TControlManager::~TControlManager()
{
    // Goes first: the handlers and idle calls already queued hold a weak pointer to this flag and
    // do nothing once it is gone.
    FAlive.reset();
    // Unhooking waits for the builds: abort them first, so that none holds the destructor up.
    FControlsThreadPool->AbortAndWaitForThreads();
    FControlsThreadPool->SetOnThreadsStart(nullptr);
    FControlsThreadPool->SetOnThreadsFinish(nullptr);
    FControlsThreadPool.reset();
    // A view's destructor may still look up its ready event, so the views go before FReadyEvents.
    // The builds have ended and set their events, so that lookup returns without using the pool,
    // which is already freed.
    FControls.clear();
    FLinks.clear();
    FReadyEvents.clear();
    FOwnedSynchronizer.reset();
}

TControlView *TControlManager::Add(std::unique_ptr<TControlView> AControlView)
{
    TControlView *view = AControlView.get();
    FControls.push_back(std::move(AControlView));
    // FControls owns the view; FLinks only maps its control object to it, which is why Delete
    // clears both.
    FLinks.insert(view->ControlObject(), view);
    return view;
}

void TControlManager::Delete(TControlView *AControlView)
{
    // The build's final post calls the view's overrides, which must still be whole.
    WaitForControl(AControlView->ControlObject());
    FLinks.remove(AControlView->ControlObject());
    const auto found = std::find_if(FControls.begin(), FControls.end(),
        [AControlView](const std::unique_ptr<TControlView> &AView) { return AView.get() == AControlView; });
    if (found != FControls.end())
        FControls.erase(found);
}

TStdEvent *TControlManager::ResetReadyEvent(const void *AControl)
{
    // An existing event is reset and not replaced, so pointers to it held by a waiting call stay
    // valid from one build to the next.
    std::unique_ptr<TStdEvent> &event = FReadyEvents[AControl];
    if (event)
        event->ResetEvent();
    else
        event = std::make_unique<TStdEvent>(true, false);
    return event.get();
}

bool TControlManager::WaitForControl(const void *AControl, quint32 ATimeOutMsec)
{
    const auto found = FReadyEvents.find(AControl);
    // A control never built by a worker has no event and counts as ready.
    if (found == FReadyEvents.end())
        return true;
    TStdEvent *event = found->second.get();
    QElapsedTimer total;
    total.start();
    QElapsedTimer sinceLastCall;
    sinceLastCall.start();
    // The first check does not block, so a finished build returns true at once even with a timeout
    // of 0. Later checks wait 1 ms each.
    quint32 slice = 0;
    // A plain blocking wait would never end here: the worker's synchronised load and post run in
    // this thread, through the queue served below.
    while (!event->WaitFor(slice)) {
        slice = 1;
        if (ATimeOutMsec != INFINITE && total.elapsed() >= qint64(ATimeOutMsec))
            return false;
        // Deliveries to the build (a controller's load stream) may come through another synchroniser
        // of this thread: serve those too once the pool's own queue has been quiet for a while.
        if (FControlsThreadPool->ProcessQueue(sinceLastCall.elapsed() > 250))
            sinceLastCall.restart();
    }
    return true;
}

bool TControlManager::NeedToWaitForControl(const void *AControl)
{
    const auto found = FReadyEvents.find(AControl);
    // Only polls the event and serves no queue, so it starts no pending calls and can be used
    // within a post.
    return found != FReadyEvents.end() && !found->second->WaitFor(0);
}

void TControlManager::WaitForControls()
{
    FControlsThreadPool->WaitForThreads();
}

void TControlManager::AbortAndWaitForControls()
{
    FControlsThreadPool->AbortAndWaitForThreads();
}

void TControlManager::BeginLoadingControls()
{
    // The count makes overlapping loads fire once at the first start and once at the last end:
    // begin, begin, end, end gives two updates, not four.
    if (FLoadingControlLockCount++ == 0)
        FireUpdateAllControls();
}

void TControlManager::EndLoadingControls()
{
    if (--FLoadingControlLockCount == 0)
        FireUpdateAllControls();
}

bool TControlManager::IsOwnerReady() const
{
    // Without a handler the owner counts as ready.
    return !FOnOwnerReady || FOnOwnerReady();
}

void TControlManager::FireUpdateAllControls()
{
    if (FOnOwnerUAC && IsOwnerReady())
        FOnOwnerUAC();
}

void TControlManager::FireUpdateAllControlsIdle()
{
    // A borrowed synchroniser may outlive the manager; the keyed closure still supersedes an earlier
    // identical idle call.
    static const char key = 0;
    FSynchronizer->Idle(TProcedureOfObject::Keyed(this, &key, [alive = std::weak_ptr<bool>(FAlive), this] {
        if (alive.lock())
            FireUpdateAllControls();
    }));
}

void TControlManager::SetOwnerUAC(TReferenceToProcedure AHandler)
{
    FOnOwnerUAC = std::move(AHandler);
}

void TControlManager::SetOwnerUAC(const TProcedureOfObject &AHandler)
{
    // The wrapper is never empty itself, so an empty AHandler is tested at each call and then does
    // nothing.
    SetOwnerUAC(TReferenceToProcedure([AHandler] {
        if (AHandler)
            AHandler();
    }));
}

void TControlManager::SetOwnerReady(TReferenceToBooleanFunction AHandler)
{
    FOnOwnerReady = std::move(AHandler);
}

} // namespace bcv
