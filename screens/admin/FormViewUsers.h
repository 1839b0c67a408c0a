// The "View Users" and "User activity" list windows of the administration menu.
#pragma once

#include "gui/grids/FormGridViewBase.h"
#include "screens/admin/FrameUsers.h"
#include "screens/admin/UsersFilterViews.h"

namespace bcv {

class TfraUserActions;
class TBarMenuFilterView_User;
class TBarMenuFilterView_RelativeDateRange;
class TBarMenuFilterView_UserActionEntityType;
class TBarMenuFilterView_UserInputOrigin;
class TBarMenuFilterView_ErrorIndicator;

/// Main thread. A non-modal child window of the main window, freed when closed.
class TfrmViewUsers : public TfrmGridViewBase
{
    Q_OBJECT

public:
    explicit TfrmViewUsers(QWidget *AParent = nullptr);
    ~TfrmViewUsers() override;

    TfraCheckedGridViewFrame *GetFrameGridView() override { return fraUsers; }
    TfraUsers *Users() const { return fraUsers; }
    bool UpdateAllControls() override;

    TBarLargeButton *barlbUsersCreate = nullptr;
    TBarLargeButton *barlbUsersDelete = nullptr;
    TBarLargeButton *barlbUsersEdit = nullptr;
    TBarLargeButton *barlbUsersBulkReassign = nullptr;
    TBarLargeButton *barlbUsersImpersonate = nullptr;
    TBarLargeButton *barlbUsersInvite = nullptr;
    TBarLargeButton *barlbUsersCopyInvitation = nullptr;
    TBarLargeButton *barlbUsersViewPermissions = nullptr;
    TBarButton *barbUsersImpersonate = nullptr;
    TBarButton *barbUsersInvite = nullptr;
    TBarButton *barbUsersCopyInvitation = nullptr;
    TUsersFilterViews FFilters;

private:
    TfraUsers *fraUsers;
    QList<TBarItem *> FLinkedItems;
};

/// Main thread. A non-modal child window of the main window, freed when closed.
class TfrmViewUserActivity : public TfrmGridViewBase
{
    Q_OBJECT

public:
    explicit TfrmViewUserActivity(QWidget *AParent = nullptr);

    TfraCheckedGridViewFrame *GetFrameGridView() override;
    TfraUserActions *Actions() const { return fraUserActions; }

    TBarMenuFilterView_User *f_UserID = nullptr;
    TBarMenuFilterView_RelativeDateRange *f_RelativeDateRange = nullptr;
    TBarMenuFilterView_UserActionEntityType *f_SecondaryEntityType = nullptr;
    TBarMenuFilterView_UserInputOrigin *f_UserInputOrigin = nullptr;
    TBarMenuFilterView_ErrorIndicator *f_ErrorIndicator = nullptr;

private:
    TfraUserActions *fraUserActions;
};

/// Open the windows as children of the main window; each answers its window.
TfrmViewUsers *ShowFormViewUsers();
TfrmViewUserActivity *ShowFormViewUserActivity();

} // namespace bcv
