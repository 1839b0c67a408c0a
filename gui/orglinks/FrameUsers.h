// The grid of the users that can be picked: every user of the workstation's cache that is not deleted,
// by name, with one user left out on request.
#pragma once

#include "gui/grids/FrameCheckedGridView.h"

namespace bcv {

class TDBC_Factory;

/// Main thread. The factory is borrowed and must outlive the frame. The list is read from the users
/// cache on each reload (waiting for its load).
class TfraOrgLinkUsers : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    TfraOrgLinkUsers(QWidget *AOwner, TDBC_Factory *ADBC_Factory);

    /// The user the list leaves out from the next reload on; 0 leaves nobody out.
    void SetNotShowUserID(qint64 AUserID) { FNotShowUserID = AUserID; }
    TGridColumn *ColumnUserName() const { return FColumnUserName; }

private:
    void LoadUsers();

    TDBC_Factory *FDBC_Factory;
    qint64 FNotShowUserID = 0;
    TGridColumn *FColumnUserName;
};

} // namespace bcv
