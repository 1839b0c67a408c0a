// The computed task and project statuses as the grid columns read them, refreshing the pending cells
// of every grid when statuses arrive.
#pragma once

#include "gui/columns/GridViewColumnValueContext.h"

#include <memory>
#include <optional>

namespace bcv {

/// The statuses as the computed status caches hold them. A status answers only while its cache is on
/// (a grid or editor keeps caching on) and holds it; a miss asks the cache to load it, counts the cell
/// as pending and nothing more, and when statuses arrive the pending cells of every grid are computed
/// again (once per burst). Created by the GUI session on connect. Main thread.
class TGridViewComputedWorkflowStatuses : public IGridViewWorkflowStatuses
{
public:
    /// Subscribes to the computed status types of the factory, which must outlive the object.
    explicit TGridViewComputedWorkflowStatuses(TDBC_Factory *AFactory);
    ~TGridViewComputedWorkflowStatuses() override;
    TGridViewComputedWorkflowStatuses(const TGridViewComputedWorkflowStatuses &) = delete;
    TGridViewComputedWorkflowStatuses &operator=(const TGridViewComputedWorkflowStatuses &) = delete;

    std::optional<TGridViewTaskStatus> FindTaskStatus(qint64 ATaskID) override;
    std::optional<TGridViewProjectStatus> FindProjectStatus(qint64 AProjectID) override;

private:
    void HandleDBCMT(const TDBC_MonitorTransaction &AMt);

    TDBC_Factory *FFactory;
    bool FRefreshQueued = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace bcv
