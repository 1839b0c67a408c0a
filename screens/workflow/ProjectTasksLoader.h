// The rows of a project's task list (its tasks and the steps its template still foresees), assembled on
// a pool thread and handed to the listener like any other load.
#pragma once

#include "datacache/DBC_Subscribers.h"

namespace bcv {

class TBarMenuFilterView_ID;
class TDBC_Factory;
class TDBC_Tasks;

/// Assembles the project's task list (TDBC_TaskRecordTable::LoadProjectTasks) on the requester's pool,
/// then, in one step on the listener's thread, sends ttLoadStart, every row as ttLoadItem and
/// ttLoadFinish. An abort during the assembly delivers nothing.
class TDBC_ProjectTaskLoaderThread : public TDBC_SubscriberThread
{
public:
    TDBC_ProjectTaskLoaderThread(TStdThreadPool *AThreadPool, qint64 AProjectID, TDBC_Factory *ADBC_Factory);

protected:
    void Execute() override;

private:
    TDBC_Factory *FDBC_Factory;
    qint64 FProjectID;
};

/// Loads the task list of the project chosen in the filter into the listener (as its load, replacing an
/// earlier one); a filter of 0 (or none) loads nothing and sends no event. Main thread.
void SendToTaskFrame_Project(
    TDBC_Tasks &ATasks, const TBarMenuFilterView_ID *AProjectIDFilter, const TDBC_MonitorListener &AListener);
/// The same for a project id (0 loads nothing).
void SendToTaskFrame_Project(TDBC_Tasks &ATasks, qint64 AProjectID, const TDBC_MonitorListener &AListener);

} // namespace bcv
