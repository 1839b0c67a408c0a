#include "gui/ControlManager.h"

#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdWinSynchronizer.h"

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
    FItems[AIndex].Text = AText;
    if (FSorted)
        Sort();
}

void TControlItemList::Delete(int AIndex)
{
    FItems.removeAt(AIndex);
}

// ---- TControlData ---------------------------------------------------------------------------------

TControlData::TControlData() = default;

TControlData::~TControlData()
{
    ClearItemList();
}

QString TControlData::AllItemsText() const
{
    return FAllItemsText.isEmpty() ? GetDefaultAllItemsText() : FAllItemsText;
}

void TControlData::SetToBeIgnoredID(qint64 AID)
{
    FToBeIgnoredID = AID;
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
    struct TEnd {
        TControlItemList &List;
        ~TEnd() { List.EndUpdate(); }
    } end {FItemList};
    if (FClearItemList)
        ClearItemList();
    if (!CanLoad())
        return;
    if (FSortItemList)
        FItemList.SetSorted(true);
    FUniqueList = false;
    if (FAddExtraListItems && AddExtraListItems())
        FUniqueList = true;
    AddListItems();
}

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
    WaitForControl();
    if (FControlData)
        FControlData->FControlView = nullptr;
}

std::unique_ptr<TControlData> TControlView::SetControlData(std::unique_ptr<TControlData> AControlData)
{
    std::unique_ptr<TControlData> previous = std::move(FControlData);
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
        const TReferenceToProcedure proc = FDelayedPostToControlProcs.front();
        FDelayedPostToControlProcs.erase(FDelayedPostToControlProcs.begin());
        proc();
    }
}

bool TControlView::TryPostDataToControl()
{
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
    if (FPostDataToControlLockCount > 0 || FControlManager->NeedToWaitForControl(FControlObject))
        return;
    if (FControlData) {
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
}

TControlManager::~TControlManager()
{
    FControls.clear();
    FLinks.clear();
}

TControlView *TControlManager::Add(std::unique_ptr<TControlView> AControlView)
{
    TControlView *view = AControlView.get();
    FControls.push_back(std::move(AControlView));
    FLinks.insert(view->ControlObject(), view);
    return view;
}

void TControlManager::Delete(TControlView *AControlView)
{
    FLinks.remove(AControlView->ControlObject());
    const auto found = std::find_if(FControls.begin(), FControls.end(),
        [AControlView](const std::unique_ptr<TControlView> &AView) { return AView.get() == AControlView; });
    if (found != FControls.end())
        FControls.erase(found);
}

void TControlManager::WaitForControl(const void *) { }

bool TControlManager::NeedToWaitForControl(const void *)
{
    return false;
}

void TControlManager::BeginLoadingControls()
{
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
