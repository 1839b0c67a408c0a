// The "View Tasks" list window: the open tasks of the office in the tasks grid under the list ribbon
// (Select Multiple, export, filters and reports); "Show closed tasks" of the grid's menu switches to the
// closed ones.
#pragma once

#include "gui/grids/FormGridViewBase.h"
#include "screens/workflow/FrameTasks.h"

namespace bcv {

/// Main thread. A non-modal child window of the main window, freed when closed.
class TfrmViewTasks : public TfrmGridViewBase
{
    Q_OBJECT

public:
    explicit TfrmViewTasks(const TWorkflowScreensContext &AContext, QWidget *AParent = nullptr);

    TfraCheckedGridViewFrame *GetFrameGridView() override { return fraTasks; }
    TfraTasks *Tasks() const { return fraTasks; }
    bool UpdateAllControls() override;

private:
    TfraTasks *fraTasks;
};

/// Opens "View Tasks" of the main window's workstation as its child window; none while disconnected.
TfrmViewTasks *ShowFormViewTasks(const TWorkflowScreensContext &AContext);

} // namespace bcv
