// One group of a navigation bar as a list of users that drives a user filter: "All Users" and every
// user; clicking one filters to that user, and the selected link follows the filter when it changes
// elsewhere.
#pragma once

#include "gui/inputs/ClassVDC_User.h"

#include <QPointer>

namespace bcv {

class TControlView_UserNavBar;
class TNavBar;
class TNavBarGroup;

/// The style item of the bar's style repository that the logged-in user's link takes.
inline const QString UserNavBarCurrentUserStyleName = QStringLiteral("UserNavBarCurrentUser");

/// The users of the group (not hidden), as the user lists have them. Owned by its view.
class TControlData_UserNavBar : public TInputControlData_User
{
public:
    TControlData_UserNavBar() : TInputControlData_User(ctListControl, QString()) { }

    /// The view over the group, added to (and owned by) the manager; the filter is borrowed.
    static TControlView_UserNavBar *Link(TControlManager *AControlManager, TNavBar *ANavBar, TNavBarGroup *ANavBarGroup,
        TBarMenuFilterView_UserID *AFilter);
};

/// Main thread; owned by its manager. The bar, the group and the filter outlive it.
class TControlView_UserNavBar : public TControlView
{
public:
    TControlView_UserNavBar(TControlManager *AControlManager, TNavBar *ANavBar, TNavBarGroup *ANavBarGroup,
        TBarMenuFilterView_UserID *AFilter);

    /// The user selected when the group is first filled; -1 without data.
    qint64 GetToBeSelectedID() const;
    void SetToBeSelectedID(qint64 AID);
    /// Fills the group: "All Users" (tag 0), then every user of the data; the logged-in user's link takes
    /// the highlight style. Keeps the selected user. Raises when the bar lacks the highlight style.
    void PostDataToControl() override;
    /// The link of the filter's user is selected; nothing changes when no link has it.
    void SelectFilteredUser();

private:
    void LinkClick(qint64 ATag);

    QPointer<TNavBar> FNavBar;
    QPointer<TNavBarGroup> FNavBarGroup;
    TBarMenuFilterView_UserID *f_UserID;
};

} // namespace bcv
