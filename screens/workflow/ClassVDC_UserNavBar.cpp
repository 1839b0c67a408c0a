/*
 * Keeps a group of navigation bar links and a user filter in step. The constructor hooks both
 * sides: a filter change runs SelectFilteredUser, and a click on a link runs LinkClick, which sets
 * or resets the filter. PostDataToControl rebuilds the links from the loaded users, and each
 * link's tag holds its user id, with 0 for "All Users", so both directions compare tags with
 * filter values.
 */
#include "screens/workflow/ClassVDC_UserNavBar.h"

#include "platform/widgets/NavBar.h"
#include "security/PermissionFacts.h"

namespace bcv {

namespace {

constexpr int AllUsersImage = 99;
constexpr int UserImage = 149;

} // namespace

TControlView_UserNavBar *TControlData_UserNavBar::Link(
    TControlManager *AControlManager, TNavBar *ANavBar, TNavBarGroup *ANavBarGroup, TBarMenuFilterView_UserID *AFilter)
{
    return AControlManager->Add(
        std::make_unique<TControlView_UserNavBar>(AControlManager, ANavBar, ANavBarGroup, AFilter));
}

TControlView_UserNavBar::TControlView_UserNavBar(
    TControlManager *AControlManager, TNavBar *ANavBar, TNavBarGroup *ANavBarGroup, TBarMenuFilterView_UserID *AFilter)
    : TControlView(AControlManager, std::make_unique<TControlData_UserNavBar>(), ANavBarGroup),
      FNavBar(ANavBar),
      FNavBarGroup(ANavBarGroup),
      f_UserID(AFilter)
{
    if (f_UserID) {
        // The filter has a single change handler, so the one already there is kept and called
        // first; replacing it outright would cut off its owner.
        const TBarMenuFilterView::TBarFilterChangedEvent previous = f_UserID->OnFilterChange();
        f_UserID->SetOnFilterChange(TBarMenuFilterView::TBarFilterChangedEvent([this, previous] {
            if (previous)
                previous();
            SelectFilteredUser();
        }));
    }
    if (FNavBarGroup)
        FNavBarGroup->SetOnLinkClick([this](TNavBarItem *ALink) { LinkClick(ALink->Tag()); });
}

qint64 TControlView_UserNavBar::GetToBeSelectedID() const
{
    return ControlData() ? ControlData()->ToBeSelectedID() : -1;
}

void TControlView_UserNavBar::SetToBeSelectedID(qint64 AID)
{
    if (ControlData())
        ControlData()->SetToBeSelectedID(AID);
}

void TControlView_UserNavBar::PostDataToControl()
{
    if (!FNavBar || !FNavBarGroup)
        return;
    // While the lock is held LinkClick does nothing, so selecting links during the fill cannot
    // change the filter.
    TPostLock lock(this);
    qint64 selected = GetToBeSelectedID();
    // Once the group has links, the selection on screen wins over the preset id. Without a
    // selected link the value is -1, which differs from the 0 of "All Users", so that link is not
    // selected either.
    if (FNavBarGroup->LinkCount() > 0) {
        TNavBarItem *link = FNavBarGroup->SelectedLink();
        selected = link ? link->Tag() : -1;
    }
    auto *style = qobject_cast<TNavBarStyleItem *>(FNavBar->FindStyle(UserNavBarCurrentUserStyleName));
    // Thrown before the links are cleared, so the group keeps its old content.
    if (!style)
        throw Exception(QStringLiteral("The navigation bar has no style item \"%1\" in "
                                       "TControlView_UserNavBar.PostDataToControl")
                            .arg(UserNavBarCurrentUserStyleName));
    const std::shared_ptr<const IPermissionFacts> facts = GetPermissionFacts();
    const qint64 currentUser = facts ? facts->GetCurrentUserID() : 0;
    FNavBar->BeginUpdate();
    // The destructor ends the update on every way out, including an exception while links are
    // added.
    struct TEnd {
        TNavBar *Bar;
        ~TEnd() { Bar->EndUpdate(); }
    } end {FNavBar};
    FNavBarGroup->ClearLinks();
    TNavBarItem *all = FNavBarGroup->InsertLink(0, QStringLiteral("All Users"));
    all->SetSmallImageIndex(AllUsersImage);
    all->SetTag(0);
    if (selected == 0)
        FNavBarGroup->SetSelectedLink(all);
    const TControlItemList &users = ControlData()->ItemList();
    for (int i = 0; i < users.Count(); ++i) {
        // Position 0 belongs to "All Users", so user i goes to i + 1.
        TNavBarItem *link = FNavBarGroup->InsertLink(i + 1, users.Text(i));
        link->SetSmallImageIndex(UserImage);
        link->SetTag(users.ID(i));
        link->SetHint(QString());
        if (users.ID(i) == currentUser)
            link->SetStyles(style, style, style);
        if (users.ID(i) == selected)
            FNavBarGroup->SetSelectedLink(link);
    }
    RunDelayedPostToControlProcs();
}

void TControlView_UserNavBar::SelectFilteredUser()
{
    if (!FNavBarGroup || !f_UserID)
        return;
    const qint64 value = f_UserID->GetFilterValue();
    // A filter value of 0 matches the "All Users" link through its tag.
    for (int i = 0; i < FNavBarGroup->LinkCount(); ++i)
        if (FNavBarGroup->Link(i)->Tag() == value) {
            FNavBarGroup->SetSelectedLink(FNavBarGroup->Link(i));
            return;
        }
}

void TControlView_UserNavBar::LinkClick(qint64 ATag)
{
    if (!f_UserID || PostDataToControlLockCount() > 0)
        return;
    // Tag 0 stands for everyone, so the filter is reset instead of being set to user 0.
    if (ATag != 0)
        f_UserID->SetFilterValue(ATag, TBarMenuFilterView::fceYes);
    else
        f_UserID->Reset();
}

} // namespace bcv
