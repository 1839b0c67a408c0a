/*
 * Loads a project's task list on a pool thread and replays it to a listener. The send functions
 * subscribe the listener with a callback that creates the loader; the loader assembles the table
 * first and only then enters the listener's thread to send the events.
 */
#include "screens/workflow/ProjectTasksLoader.h"

#include "datacache/DBC_Factory.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"

namespace bcv {

TDBC_ProjectTaskLoaderThread::TDBC_ProjectTaskLoaderThread(
    TStdThreadPool *AThreadPool, qint64 AProjectID, TDBC_Factory *ADBC_Factory)
    : TDBC_SubscriberThread(AThreadPool, {}, false), FDBC_Factory(ADBC_Factory), FProjectID(AProjectID)
{ }

void TDBC_ProjectTaskLoaderThread::Execute()
{
    TDBC_TaskRecordTable table(FDBC_Factory);
    // The callback lets the load notice an abort while it runs; the check after it discards a
    // table that may be incomplete.
    table.LoadProjectTasks(FProjectID, [this] { return IsAborted(); });
    if (IsAborted())
        return;
    Synchronize([&] {
        SendLoadStartEvent(false);
        // Keeps an error from the iteration so that the finish event still follows the start event
        // and carries the failure.
        std::exception_ptr failure;
        try {
            table.Iterate(
                [&](TDBC_TaskRecord *ARecord, bool &) { SendEvent(ttLoadItem, ARecord, true, ARecord->GetTaskID()); });
        } catch (...) {
            failure = std::current_exception();
        }
        SendLoadFinishEvent(false, failure);
    });
}

void SendToTaskFrame_Project(
    TDBC_Tasks &ATasks, const TBarMenuFilterView_ID *AProjectIDFilter, const TDBC_MonitorListener &AListener)
{
    SendToTaskFrame_Project(ATasks, AProjectIDFilter ? AProjectIDFilter->GetFilterValue() : 0, AListener);
}

void SendToTaskFrame_Project(TDBC_Tasks &ATasks, qint64 AProjectID, const TDBC_MonitorListener &AListener)
{
    const qint64 project = AProjectID;
    if (project == 0)
        return;
    TDBC_Factory *factory = ATasks.DBC_Factory();
    // The ID and the factory are captured by value, so the callback does not depend on this
    // function's locals.
    ATasks.Subscribers()->Subscribe(AListener, true, [project, factory](TStdThreadPool *APool) {
        return new TDBC_ProjectTaskLoaderThread(APool, project, factory);
    });
}

} // namespace bcv
