// The three user filters of the users windows: "Active" (on Yes at first), "Hidden" and "Public".
#pragma once

namespace bcv {

class TfraUsers;
class TBarMenuFilterManager;
class TBarMenuFilterView_YesNoStatus;

struct TUsersFilterViews {
    TBarMenuFilterView_YesNoStatus *Active = nullptr;
    TBarMenuFilterView_YesNoStatus *Hidden = nullptr;
    TBarMenuFilterView_YesNoStatus *Public = nullptr;
};

/// Adds the filters (ids 2 to 4) to the manager and hands them to the frame. Main thread.
TUsersFilterViews AddUsersFilterViews(TBarMenuFilterManager *AManager, TfraUsers &AFrame);

} // namespace bcv
