/*
 * Lists the possible owners of a project and maps each combo item to an owner type and user. A
 * combo item carries a single number, so FOwners holds the owners and an item's ID is its position
 * there plus one. Building waits for the users cache, sorts the users by name and puts the client
 * representative last. The view's getter and setter translate through the same vector, and the
 * setter appends an owner the list lacks.
 */
#include "screens/workflow/ClassVDC_ProjectOwner.h"

#include "gui/ValueDescriptorCaches.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"

#include <algorithm>

namespace bcv {

TInputControlData_ProjectOwner::TInputControlData_ProjectOwner(TControlTarget AControlTarget)
    : TInputControlData(AControlTarget)
{
    // AddListItems sorts the users itself; sorting the whole list would move the client
    // representative entry from the end.
    FSortItemList = false;
}

TComboBoxView_ProjectOwner *TInputControlData_ProjectOwner::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_ProjectOwner>(
        AForm, AInputControlManager, AComboBox, std::make_unique<TInputControlData_ProjectOwner>(ctSelectControl)));
}

TWF_ProjectOwner TInputControlData_ProjectOwner::OwnerOf(qint64 AItemID) const
{
    // IDs run from 1 to the size: with three owners, 3 is the last valid ID and reads index 2.
    if (AItemID < 1 || AItemID > qint64(FOwners.size()))
        return kNoProjectOwner;
    return FOwners[size_t(AItemID - 1)];
}

qint64 TInputControlData_ProjectOwner::ItemIDOf(const TWF_ProjectOwner &AOwner) const
{
    const auto it = std::find(FOwners.begin(), FOwners.end(), AOwner);
    return it == FOwners.end() ? 0 : qint64(it - FOwners.begin()) + 1;
}

qint64 TInputControlData_ProjectOwner::AppendOwner(const TWF_ProjectOwner &AOwner)
{
    FOwners.push_back(AOwner);
    return qint64(FOwners.size());
}

void TInputControlData_ProjectOwner::ClearItemList()
{
    TInputControlData::ClearItemList();
    // Both lists must empty together, or new item IDs would no longer match positions in FOwners.
    FOwners.clear();
}

bool TInputControlData_ProjectOwner::LaunchBuildThread(TControlView *AControlView)
{
    TDBC_Users *users = ValueDescriptorCache<TDBC_Users>();
    if (users->IsLoadingComplete())
        return false;
    return StartBuild(
        AControlView, true, [users](TControlBuildThread *) { users->WaitForLoadingToComplete(); }, nullptr);
}

void TInputControlData_ProjectOwner::AddListItems()
{
    struct TEntry {
        QString Text;
        TWF_ProjectOwner Owner;
    };
    std::vector<TEntry> entries;
    TDBC_Users *users = ValueDescriptorCache<TDBC_Users>();
    users->Iterate([&](TDBC_UserRecord *AUser) {
        if (!AUser->GetIsHidden() && !AUser->GetDeletedValue())
            entries.push_back({QString(), {potUser, RecordID(AUser)}});
    });
    // Names are read outside the iteration, which holds the cache.
    for (TEntry &entry : entries)
        entry.Text = users->GetProjectOwnerName(entry.Owner).trimmed();
    // Ignores case, so adam comes before Bob; unnamed users sort first, since their text is still
    // empty here.
    std::stable_sort(entries.begin(), entries.end(),
        [](const TEntry &A, const TEntry &B) { return QString::compare(A.Text, B.Text, Qt::CaseInsensitive) < 0; });
    entries.push_back(
        {QStringLiteral("Client representative or current user if not available"), {potClientRepresentative, 0}});
    for (const TEntry &entry : entries)
        FItemList.Add(entry.Text.isEmpty() ? QStringLiteral("(unnamed)") : entry.Text, AppendOwner(entry.Owner));
}

TWF_ProjectOwner TComboBoxView_ProjectOwner::GetProjectOwner()
{
    auto *data = dynamic_cast<TInputControlData_ProjectOwner *>(ControlData());
    if (!data || !HasID())
        return kNoProjectOwner;
    return data->OwnerOf(GetID());
}

void TComboBoxView_ProjectOwner::SetProjectOwner(const TWF_ProjectOwner &AOwner, bool ATriggerEvents)
{
    // AOwner is captured by copy, as the caller's object may be gone when a queued call runs.
    QueueOrPerform([this, AOwner, ATriggerEvents] {
        if (AOwner.OwnerType == potNone) {
            UnselectComboBox(ATriggerEvents);
            return;
        }
        auto *data = dynamic_cast<TInputControlData_ProjectOwner *>(ControlData());
        if (!data)
            return;
        // Looked up inside the lambda, because a build that ran meanwhile may have renumbered the
        // owners.
        qint64 id = data->ItemIDOf(AOwner);
        if (id == 0) {
            id = data->AppendOwner(AOwner);
            const QString name = ValueDescriptorCache<TDBC_Users>()->GetProjectOwnerName(AOwner).trimmed();
            AddListItem(name.isEmpty() ? QStringLiteral("(unnamed)") : name, id);
        }
        SetID(id, ATriggerEvents);
    });
}

} // namespace bcv
