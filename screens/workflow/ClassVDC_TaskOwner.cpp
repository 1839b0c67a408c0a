/*
 * Fills a combo with the possible owners of a task and translates between the combo's numeric item
 * ids and owner values. AddListItems appends to FOwners and to the item list in step, so an item's
 * id is its owner's position in FOwners counted from 1. OwnerOf and ItemIDOf are the two
 * directions of that mapping, and the view's GetTaskOwner and SetTaskOwner go through them.
 * LaunchBuildThread holds a build back until the users and relationship types caches have loaded,
 * since the items are read from both.
 */
#include "screens/workflow/ClassVDC_TaskOwner.h"

#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "gui/ValueDescriptorCaches.h"
#include "security/ClassDBC_OrgEntityLinkTypeRecord.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"

#include <algorithm>

namespace bcv {

TInputControlData_TaskOwner::TInputControlData_TaskOwner(TControlTarget AControlTarget)
    : TInputControlData(AControlTarget)
{
    // AddListItems sets the order itself (users by name, then rules, then relationship types), and
    // sorting the items by text would mix these groups.
    FSortItemList = false;
}

TComboBoxView_TaskOwner *TInputControlData_TaskOwner::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_TaskOwner>(
        AForm, AInputControlManager, AComboBox, std::make_unique<TInputControlData_TaskOwner>(ctSelectControl)));
}

TWF_TaskOwner TInputControlData_TaskOwner::OwnerOf(qint64 AItemID) const
{
    // With three owners the ids 1 to 3 are valid; 0 and 4 both give kNoTaskOwner.
    if (AItemID < 1 || AItemID > qint64(FOwners.size()))
        return kNoTaskOwner;
    return FOwners[size_t(AItemID - 1)];
}

qint64 TInputControlData_TaskOwner::ItemIDOf(const TWF_TaskOwner &AOwner) const
{
    const auto it = std::find(FOwners.begin(), FOwners.end(), AOwner);
    // Counting from 1 leaves 0 free to mean "not in the list": the owner at index 0 has id 1.
    return it == FOwners.end() ? 0 : qint64(it - FOwners.begin()) + 1;
}

void TInputControlData_TaskOwner::ClearItemList()
{
    TInputControlData::ClearItemList();
    // Both lists must be emptied together. With five old owners left here, the first item of the
    // next build would get id 6.
    FOwners.clear();
}

bool TInputControlData_TaskOwner::LaunchBuildThread(TControlView *AControlView)
{
    TDBC_Users *users = ValueDescriptorCache<TDBC_Users>();
    TDBC_OrgEntityLinkTypes *types = ValueDescriptorCache<TDBC_OrgEntityLinkTypes>();
    // With both caches loaded there is nothing to wait for, so no build is started on a thread.
    if (users->IsLoadingComplete() && types->IsLoadingComplete())
        return false;
    return StartBuild(
        AControlView, true,
        [users, types](TControlBuildThread *) {
            users->WaitForLoadingToComplete();
            types->WaitForLoadingToComplete();
        },
        nullptr);
}

void TInputControlData_TaskOwner::AddListItems()
{
    struct TEntry {
        QString Text;
        TWF_TaskOwner Owner;
    };
    std::vector<TEntry> entries;
    TDBC_Users *users = ValueDescriptorCache<TDBC_Users>();
    users->Iterate([&](TDBC_UserRecord *AUser) {
        // A task may still belong to a hidden or deleted user; ItemIDOf then returns 0 and
        // SetTaskOwner keeps the selection as it is.
        if (!AUser->GetIsHidden() && !AUser->GetDeletedValue())
            entries.push_back({AUser->GetName(), {totUser, RecordID(AUser)}});
    });
    // Sorting happens before the rules are appended, so it orders the users alone.
    std::stable_sort(entries.begin(), entries.end(),
        [](const TEntry &A, const TEntry &B) { return QString::compare(A.Text, B.Text, Qt::CaseInsensitive) < 0; });
    for (TWF_TaskOwnerType type : {totProjectOwner, totPreviousTaskEmployee, totClientRepresentative}) {
        // The type alone identifies these rules, so their id is 0.
        const TWF_TaskOwner owner {type, 0};
        entries.push_back({users->GetTaskOwnerName(owner), owner});
    }
    ValueDescriptorCache<TDBC_OrgEntityLinkTypes>()->Iterate(true, [&](TDBC_OrgEntityLinkTypeRecord *AType, bool &) {
        if (AType->GetDeletedValue())
            return;
        TWF_TaskOwnerType type;
        switch (AType->GetEntityLinkKind()) {
        case elkUsers:
            type = totRelationshipSuperior;
            break;
        case elkClientUser:
            type = totRelationshipUser;
            break;
        default:
            return;
        }
        // The empty text marks the entry for the loop below, which looks up its name.
        entries.push_back({QString(), {type, AType->GetEntityLinkTypeID()}});
    });
    // The relationship texts are read outside the iteration: the users cache asks the types cache.
    for (TEntry &entry : entries) {
        if (entry.Text.isEmpty() && entry.Owner.OwnerType != totUser)
            entry.Text = users->GetTaskOwnerName(entry.Owner);
        // The owner goes in first, so the size of FOwners is already the id of this item.
        FOwners.push_back(entry.Owner);
        // The item list would refuse an empty text; a position keeps the ids aligned with the owners.
        FItemList.Add(entry.Text.trimmed().isEmpty() ? QStringLiteral("(unnamed)") : entry.Text.trimmed(),
            qint64(FOwners.size()));
    }
}

TWF_TaskOwner TComboBoxView_TaskOwner::GetTaskOwner()
{
    auto *data = dynamic_cast<TInputControlData_TaskOwner *>(ControlData());
    if (!data || !HasID())
        return kNoTaskOwner;
    return data->OwnerOf(GetID());
}

void TComboBoxView_TaskOwner::SetTaskOwner(const TWF_TaskOwner &AOwner)
{
    // The owner is captured by value because the call may be queued and run after the caller's
    // reference is gone.
    QueueOrPerform([this, AOwner] {
        if (AOwner.OwnerType == totNone) {
            UnselectComboBox(false);
            return;
        }
        auto *data = dynamic_cast<TInputControlData_TaskOwner *>(ControlData());
        const qint64 id = data ? data->ItemIDOf(AOwner) : 0;
        if (id != 0)
            SetID(id, false);
    });
}

} // namespace bcv
