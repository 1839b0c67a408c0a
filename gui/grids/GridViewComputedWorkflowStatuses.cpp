/*
 * Copies computed task and project statuses from the factory's caches into the plain structs that
 * grid columns read. Both lookups go through one template, which answers nothing when caching is
 * off or the record is absent, and marks the cell as pending in the second case. The monitor
 * subscription closes the loop: an update transaction queues one refresh on the event loop, and
 * that refresh has the pending cells computed again, now that their records may be present.
 */
#include "gui/grids/GridViewComputedWorkflowStatuses.h"

#include "datacache/DBC_Factory.h"
#include "gui/grids/ClassGridViewColumnManager.h"
#include "records/workflow/ClassDBC_ProjectStatuses.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"

#include <QTimer>

namespace bcv {

TGridViewComputedWorkflowStatuses::TGridViewComputedWorkflowStatuses(TDBC_Factory *AFactory) : FFactory(AFactory)
{
    T128BitMask mask;
    mask.Init({etTaskStatus, etProjectStatus});
    FFactory->Subscribe(TDBC_MonitorListener(this, &TGridViewComputedWorkflowStatuses::HandleDBCMT), mask);
}

TGridViewComputedWorkflowStatuses::~TGridViewComputedWorkflowStatuses()
{
    *FAlive = false;
    FFactory->Unsubscribe(this);
}

namespace {

/// The cached status of the id read by AMake, or nothing: with caching off a request would read the
/// database here, on the main thread; a miss is queued by the cache and counted as a pending cell.
template<class TStatuses, class TStatus, class TMake>
std::optional<TStatus> FindCached(TDBC_Factory *AFactory, qint64 AEntityID, TMake AMake)
{
    TStatuses &statuses = *AFactory->GetDBC<TStatuses>();
    if (!statuses.IsCaching())
        return std::nullopt;
    auto handle = statuses.GetRecordIntf(AEntityID, false);
    if (!handle) {
        ColumnValues::MarkPending();
        return std::nullopt;
    }
    // The fields are copied while the handle still holds the record, so the caller gets a value
    // that no longer depends on the cache.
    return AMake(*handle.Record());
}

} // namespace

std::optional<TGridViewTaskStatus> TGridViewComputedWorkflowStatuses::FindTaskStatus(qint64 ATaskID)
{
    return FindCached<TDBC_TaskStatuses, TGridViewTaskStatus>(
        FFactory, ATaskID, [](const TDBC_TaskStatusRecord &ARecord) {
            TGridViewTaskStatus status;
            status.ProjectTaskStatus = ProjectTaskStatusToInt(ARecord.GetProjectTaskStatus());
            status.ProjectTaskStatusDescription = ARecord.GetProjectTaskStatusDescription();
            status.IconMask = ARecord.GetIconMask();
            status.TaskProblems = ARecord.GetTaskProblems();
            status.PendingProblemSolutions = ARecord.GetPendingProblemSolutions();
            status.ProblemSolvedCount = ARecord.GetProblemSolvedCount();
            status.ProblemPendingCount = ARecord.GetProblemPendingCount();
            return status;
        });
}

std::optional<TGridViewProjectStatus> TGridViewComputedWorkflowStatuses::FindProjectStatus(qint64 AProjectID)
{
    return FindCached<TDBC_ProjectStatuses, TGridViewProjectStatus>(
        FFactory, AProjectID, [](const TDBC_ProjectStatusRecord &ARecord) {
            TGridViewProjectStatus status;
            status.IconMask = ARecord.GetIconMask();
            status.ProjectProblemSolvedCount = ARecord.GetProblemSolvedCount();
            status.ProjectProblemPendingCount = ARecord.GetProblemPendingCount();
            status.Progress = ARecord.GetProgress();
            status.ProjectStatus = ARecord.GetProjectStatus();
            return status;
        });
}

void TGridViewComputedWorkflowStatuses::HandleDBCMT(const TDBC_MonitorTransaction &AMt)
{
    // While a refresh is queued, further updates need nothing: the queued one runs after them and
    // covers their cells as well.
    if (AMt.TransactionType != ttUpdate || FRefreshQueued)
        return;
    FRefreshQueued = true;
    // One refresh for a burst of arrivals (a batch delivers its statuses one by one).
    QTimer::singleShot(0, [this, alive = FAlive] {
        // The timer has no receiver object that would cancel it, so the callback can run after the
        // destructor. It shares ownership of the flag and can read it then, but must not touch a
        // member before this test.
        if (!*alive)
            return;
        // Reset before the refresh, so an update that arrives while cells are being computed
        // queues another refresh.
        FRefreshQueued = false;
        TGridViewColumnManager::RefreshPendingCellsOfAll();
    });
}

} // namespace bcv
