// The query of the problems grid: problems with their template, category, client, task and project
// columns, narrowed by the grid's filter views, loaded into the grid's listener.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "sql/driver/SQL_Parameters.h"

#include <memory>

namespace bcv {

class TBarMenuFilterView_Deadline;
class TBarMenuFilterView_ID;
class TBarMenuFilterView_RelativeDateRange;
class TDBC_Problems;
class TSQL_Record;

/// The filter views of the problems grid; a null view adds no condition.
struct TProblemsFrameFilters {
    const TBarMenuFilterView_ID *Customer = nullptr;
    const TBarMenuFilterView_ID *Task = nullptr;
    const TBarMenuFilterView_ID *ProblemTrigger = nullptr;
    const TBarMenuFilterView_RelativeDateRange *Occurred = nullptr;
    const TBarMenuFilterView_Deadline *TaskDeadline = nullptr;
    const TBarMenuFilterView_ID *TaskOwner = nullptr;
    const TBarMenuFilterView_ID *ProjectOwner = nullptr;
    const TBarMenuFilterView_ID *ProblemTemplate = nullptr;
    const TBarMenuFilterView_ID *Project = nullptr;
};

/// The problems with the columns of their template, category, client, task and project: only problems
/// of open tasks unless one task is chosen, never those of deleted projects. ARecord receives the
/// merged row the statement fills (the caller owns it). Raises "Failed to locate DBC controller: " for a
/// missing controller. Main thread.
TSQL_SelectQueryBuilder ProblemsFrameQuery(
    TDBC_Problems &AProblems, const TProblemsFrameFilters &AFilters, std::unique_ptr<TSQL_Record> &ARecord);

/// Loads the rows of ProblemsFrameQuery into the listener as its load (replacing an earlier one).
void SendToProblemsFrame(
    TDBC_Problems &AProblems, const TProblemsFrameFilters &AFilters, const TDBC_MonitorListener &AListener);

} // namespace bcv
